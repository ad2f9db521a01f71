/*
 * Builds a form for editing one database connection, with a name, status and refresh controls, a
 * remote or local type, the settings for both types and a delete button. The constructor creates
 * the widgets through the build functions, which store them in members that the later steps read.
 * It then fills the WireGuard list and registers callbacks that renew texts set outside the
 * caption helper. The WireGuard combo box is itself the store of the chosen profile: its item data
 * is read back before a refill and passed in again, so the choice survives language changes and
 * repeated showing.
 */
#include "velto/app/projects/database_connection_editor.h"

#include "velto/app/live_ui_text.h"
#include "velto/app/widgets/group_box_collapsible.h"

#include <velto/tunnel/wireguard_profile_list.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto::app {

namespace {

// Looks the text up at call time in the "ProjectsWidget" context, while the captions below are
// marked for "LiveUiText". Without a matching translation, Qt returns the source text itself.
QString projectsText(const char* source) {
  return QCoreApplication::translate("ProjectsWidget", source);
}

// Lets a long text wrap to whatever width the panel has. The Ignored horizontal policy keeps the
// label's size hint from widening the panel, and height-for-width must be switched on by hand
// because a newly built policy has it off; without it the layout could not reserve height for the
// wrapped lines.
void setWrappingPolicy(QLabel* label) {
  label->setWordWrap(true);
  label->setMinimumWidth(0);
  QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  label->setSizePolicy(policy);
}

QLabel* connectionNote(const char* source, QWidget* parent) {
  auto* note = velto::app::LiveUiText::caption<QLabel>(source, parent);
  setWrappingPolicy(note);
  return note;
}

// Constructing the layout with the host installs it there, so the host must not have a layout yet
// and owns this one afterwards. Wrapping all rows puts each label above its field, which suits a
// narrow panel.
QFormLayout* connectionForm(QWidget* host) {
  auto* form = new QFormLayout(host);
  form->setContentsMargins(0, 0, 0, 0);
  form->setRowWrapPolicy(QFormLayout::WrapAllRows);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  return form;
}

QPushButton* connectionButton(const char* source, const char* objectName, QWidget* parent) {
  auto* button = velto::app::LiveUiText::caption<QPushButton>(source, parent);
  button->setObjectName(QString::fromLatin1(objectName));
  return button;
}

}  // namespace

// The order matters: optionsWidget must exist before the build functions run, because they use it
// as parent, and the callbacks are registered last because they dereference widgets made earlier.
DatabaseInspectorConnection::DatabaseInspectorConnection(const QString& localPathPlaceholder, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("projectsInspectorConnection"));
  setMinimumWidth(0);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 12, 0, 4);

  nameEdit = new QLineEdit(this);
  nameEdit->setObjectName(QStringLiteral("projectsNewSourceName"));
  outer->addWidget(nameEdit);

  optionsWidget = new QWidget(this);
  optionsWidget->setObjectName(QStringLiteral("projectServerOptions"));
  auto* options = new QVBoxLayout(optionsWidget);
  options->setContentsMargins(0, 0, 0, 0);
  statusLabel = new QLabel(optionsWidget);
  statusLabel->setObjectName(QStringLiteral("serversPreviewStatus"));
  setWrappingPolicy(statusLabel);
  options->addWidget(statusLabel);
  refreshButton = connectionButton(QT_TRANSLATE_NOOP("LiveUiText", "Refresh catalogue"),
                                   "projectsSourceRefreshButton", optionsWidget);
  refreshButton->setMinimumHeight(28);
  options->addWidget(refreshButton);
  personalCheck = velto::app::LiveUiText::caption<QCheckBox>(
      QT_TRANSLATE_NOOP("LiveUiText", "Use as my personal working database"), optionsWidget);
  personalCheck->setObjectName(QStringLiteral("projectsPersonalServerCheckbox"));
  options->addWidget(personalCheck);

  options->addWidget(buildKindRow());
  options->addWidget(buildRemoteOptions());
  options->addWidget(buildLocalOptions(localPathPlaceholder));

  outer->addWidget(optionsWidget);
  outer->addStretch(1);
  deleteButton = connectionButton(QT_TRANSLATE_NOOP("LiveUiText", "Delete connection"),
                                  "projectsDeleteConnectionButton", this);
  // An explicit hide() persists when the parent is shown, so the button appears only after an
  // explicit show or setVisible(true).
  deleteButton->hide();
  outer->addWidget(deleteButton, 0, Qt::AlignLeft);

  reloadWireGuardProfiles(QString());
  velto::app::LiveUiText::bind(this, [this] { retranslate(); });
  // The WireGuard combo box needs its own callback because retranslate() leaves it alone. Its
  // fixed entries are translated while the list is filled, so a new language means a refill with
  // the current id.
  velto::app::LiveUiText::bind(wireGuardCombo, [this] {
    wireGuardCombo->setToolTip(projectsText("WireGuard profiles are managed in Settings → WireGuard VPN"));
    reloadWireGuardProfiles(wireguardProfileId());
  });
}

// The connection type: a remote server or a local data directory.
QWidget* DatabaseInspectorConnection::buildKindRow() {
  auto* kindHost = new QWidget(optionsWidget);
  QFormLayout* kindForm = connectionForm(kindHost);
  kindCombo = new QComboBox(kindHost);
  kindCombo->setObjectName(QStringLiteral("projectSourceKind"));
  // The visible texts start empty and are set by position in retranslate(), so the order here must
  // match it. The item data "remote" and "local" does not change with the language and is what
  // identifies the choice.
  kindCombo->addItem(QString(), QStringLiteral("remote"));
  kindCombo->addItem(QString(), QStringLiteral("local"));
  kindForm->addRow(
      velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Connection type"), kindHost),
      kindCombo);
  return kindHost;
}

// A remote server's endpoint, authentication and WireGuard profile.
QWidget* DatabaseInspectorConnection::buildRemoteOptions() {
  remoteWidget = new QWidget(optionsWidget);
  QFormLayout* remoteForm = connectionForm(remoteWidget);
  endpointEdit = new QLineEdit(remoteWidget);
  endpointEdit->setObjectName(QStringLiteral("projectServerEndpoint"));
  remoteForm->addRow(
      velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "REST endpoint"), remoteWidget),
      endpointEdit);
  authCombo = new QComboBox(remoteWidget);
  authCombo->setObjectName(QStringLiteral("projectServerAuthMode"));
  // The English mode is stored as item data and the text stays empty until retranslate() sets
  // positions 0 to 2. Adding or reordering a mode means changing both places.
  for (const char* mode : {"None", "API token", "User login"})
    authCombo->addItem(QString(), QString::fromLatin1(mode));
  remoteForm->addRow(velto::app::LiveUiText::caption<QLabel>(
                         QT_TRANSLATE_NOOP("LiveUiText", "Authentication (future)"), remoteWidget),
                     authCombo);
  remoteForm->addRow(
      connectionNote(QT_TRANSLATE_NOOP("LiveUiText",
                                       "Automatically monitored and loaded. REST authentication is "
                                       "not yet supported; credentials and tokens are not stored."),
                     remoteWidget));
  remoteForm->addRow(buildWireGuardGroup());
  // buildWireGuardGroup() assigns this member, so the call has to come after it.
  wireGuardGroup->setCollapsed(true);
  return remoteWidget;
}

QWidget* DatabaseInspectorConnection::buildWireGuardGroup() {
  wireGuardGroup = new GroupBoxCollapsible(QStringLiteral("WireGuard"), remoteWidget);
  wireGuardGroup->setObjectName(QStringLiteral("projectWireGuardGroup"));
  auto* wireGuardLayout = new QVBoxLayout(wireGuardGroup);
  wireGuardCombo = new QComboBox(wireGuardGroup);
  wireGuardCombo->setObjectName(QStringLiteral("projectWireGuardProfile"));
  wireGuardCombo->setMinimumWidth(0);
  // Takes the width hint from the minimum contents length and not from the longest item, so a long
  // profile name cannot stretch the panel.
  wireGuardCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  wireGuardLayout->addWidget(wireGuardCombo);
  importWireGuardButton = connectionButton(QT_TRANSLATE_NOOP("LiveUiText", "Import WireGuard profile…"),
                                           "projectImportWireGuardProfile", wireGuardGroup);
  wireGuardLayout->addWidget(importWireGuardButton);
  verifyButton = connectionButton(QT_TRANSLATE_NOOP("LiveUiText", "Verify repository"),
                                  "projectsVerifyRepository", wireGuardGroup);
  wireGuardLayout->addWidget(verifyButton);
  wireGuardLayout->addWidget(connectionNote(
      QT_TRANSLATE_NOOP(
          "LiveUiText",
          "All traffic to this server uses WireGuard: catalogue, metadata writes, private checkouts "
          "and, for a personal server, drafts and saves. It never falls back to a direct connection."),
      wireGuardGroup));
  return wireGuardGroup;
}

// A local database's data directory.
QWidget* DatabaseInspectorConnection::buildLocalOptions(const QString& localPathPlaceholder) {
  localWidget = new QWidget(optionsWidget);
  QFormLayout* localForm = connectionForm(localWidget);
  // Created without a parent; addRow() below hands the layout to the form.
  auto* pathRow = new QHBoxLayout;
  pathEdit = new QLineEdit(localWidget);
  pathEdit->setObjectName(QStringLiteral("projectLocalZoftaPath"));
  pathEdit->setMinimumWidth(0);
  pathEdit->setPlaceholderText(localPathPlaceholder);
  browseButton =
      connectionButton(QT_TRANSLATE_NOOP("LiveUiText", "Browse…"), "projectLocalBrowseButton", localWidget);
  browseButton->setMinimumHeight(28);
  pathRow->addWidget(pathEdit, 1);
  pathRow->addWidget(browseButton);
  localForm->addRow(
      velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Data directory"), localWidget),
      pathRow);
  localForm->addRow(connectionNote(
      QT_TRANSLATE_NOOP(
          "LiveUiText",
          "A local ZOFTA database runs in the embedded database library inside the application, "
          "without a server process. Choose a dedicated data directory, not a directory used by "
          "a running HTTP server."),
      localWidget));
  return localWidget;
}

// Nothing is released by hand, since the child widgets have Qt parents and are deleted with this
// one.
DatabaseInspectorConnection::~DatabaseInspectorConnection() = default;

void DatabaseInspectorConnection::retranslate() {
  // By position, with the choices' signals blocked: a language change is no user choice.
  const QSignalBlocker kindBlocker(kindCombo);
  const QSignalBlocker authBlocker(authCombo);
  kindCombo->setItemText(0, projectsText("Remote database (REST)"));
  kindCombo->setItemText(1, projectsText("Local database (embedded)"));
  authCombo->setItemText(0, projectsText("None"));
  authCombo->setItemText(1, projectsText("API token"));
  authCombo->setItemText(2, projectsText("User login"));
  nameEdit->setPlaceholderText(projectsText("Database name"));
  endpointEdit->setPlaceholderText(QStringLiteral("https://zofta.example.org"));
  refreshButton->setToolTip(projectsText(
      "Reload this database now; automatic loading and health checks continue in the background"));
  personalCheck->setToolTip(
      projectsText("Only one database can be personal. Its identity is discovered automatically; no UUID "
                   "input is needed."));
  browseButton->setToolTip(projectsText("Choose a local ZOFTA data directory"));
  deleteButton->setToolTip(
      projectsText("Remove this connection from VELTO without deleting the ZOFTA repository"));
}

// Refills the list and selects the entry whose data equals selectedId; an empty id selects the
// direct connection at index 0. With profiles "a" and "b", the id "b" gives index 2. Signals are
// blocked throughout, so listeners on the combo box hear nothing of the refill or the resulting
// selection.
void DatabaseInspectorConnection::reloadWireGuardProfiles(const QString& selectedId) {
  const QSignalBlocker blocker(wireGuardCombo);
  wireGuardCombo->clear();
  wireGuardCombo->addItem(projectsText("Direct connection"), QString());
  // -1 means that an id was requested but has not been found yet.
  int index = selectedId.isEmpty() ? 0 : -1;
  for (const network::WireGuardProfileEntry& entry : network::listWireGuardProfiles()) {
    wireGuardCombo->addItem(entry.name, entry.id);
    if (!selectedId.isEmpty() && entry.id == selectedId)
      index = wireGuardCombo->count() - 1;
  }
  // An unknown id gets an entry of its own and does not drop to the direct connection. With
  // profiles "a" and "b", the id "c" is added at index 3 with "c" as data, so wireguardProfileId()
  // still returns it and a later reload can match it if the profile is back.
  if (index < 0) {
    wireGuardCombo->addItem(projectsText("Missing profile (not usable)"), selectedId);
    index = wireGuardCombo->count() - 1;
  }
  wireGuardCombo->setCurrentIndex(index);
}

// Empty for the direct connection, and also when no item is current. The id may belong to a
// missing profile, so a non-empty result does not prove that the profile exists.
QString DatabaseInspectorConnection::wireguardProfileId() const {
  return wireGuardCombo->currentData().toString();
}

void DatabaseInspectorConnection::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Picks up profiles added or removed since the last fill. The id is read into a temporary string
  // before the call, so clearing the list inside does not lose it.
  reloadWireGuardProfiles(wireguardProfileId());
}

}  // namespace velto::app
