/*
 * Lets the user manage stored WireGuard profiles and watch the tunnel of the selected one.
 * Profiles are read from the store into an in-memory list, unsaved drafts are kept beside them,
 * and the selected profile is copied into the edit fields with its keys masked. Saving, deleting
 * and cleaning up go back to the store, after which the list is read again. Runtime state arrives
 * by signal, and a timer polls telemetry while a running tunnel is on screen. Two flags keep
 * programmatic changes to the list and the fields from being taken for user input.
 */
#include "velto/app/tunnel/wireguard_vpn_settings_widget.h"

#include <velto/app/projects_client/map_server_client_configuration.h>
#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/config/wireguard_profiles.h>
#include <velto/map_server/map_upstream_wireguard_references.h>
#include <velto/tunnel/wireguard_conf.h>
#include <velto/tunnel/wireguard_profile_list.h>
#include <velto/tunnel/wireguard_runtime_status.h>
#include <velto/tunnel/wireguard_tunnel_pool.h>

#include <QDateTime>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QShowEvent>
#include <QSplitter>
#include <QStringDecoder>
#include <QSyntaxHighlighter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velto::app {

using network::WireGuardRuntimeStatus;

namespace {

// 128 KiB, the figure the import error message quotes. It limits files read by
// importProfileFromPath; text typed or pasted into the editor is bound by the separate limit in
// configurationValidation.
constexpr qint64 kVpnImportLimitBytes = 131072;

QLabel* wrappedLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  return label;
}

// Connection records and the map server connection that name a profile, counted inside the lock
// the store's erase holds, and the stored map cascade upstreams that name it (their store is
// another owner's). A cascade that cannot be read might name the profile: the count fails.
velto::config::Result<std::uint64_t> countProfileReferences(const velto::config::OwnerSession& session,
                                                            const velto::config::ObjectId& id) {
  // Both sources store the profile id as text, so the id is converted once and compared as a
  // string.
  const QString profileId = QString::fromStdString(id.text());
  auto connections = countConnectionsUsingWireGuardProfile(session, profileId);
  if (!connections) {
    return connections;
  }
  QList<map_server::MapUpstreamWireGuardReference> upstreams;
  QString error;
  // A failed read becomes an error instead of a count of zero, because zero would tell the erase
  // that nothing refers to the profile.
  if (!map_server::readMapUpstreamWireGuardReferences(&upstreams, &error)) {
    return velto::config::makeError(velto::config::ErrorCode::ReferenceCheckRequired, error.toStdString());
  }
  const auto named = std::count_if(upstreams.cbegin(), upstreams.cend(),
                                   [&](const map_server::MapUpstreamWireGuardReference& upstream) {
                                     return upstream.profileId == profileId;
                                   });
  // Two connections and one upstream that name the profile give 3. An upstream list without a
  // match adds 0 and leaves the connection count as it is.
  return *connections + static_cast<std::uint64_t>(named);
}

bool vpnIsWhiteSpace(QChar c) {
  return c.isSpace();
}

}  // namespace

// Colours the configuration text line by line. The block state carries the current section from
// one line to the next: 1 inside [Interface], 2 inside [Peer], 0 after an unknown or broken
// header, and Qt's initial -1 before the first header. A key counts as known only in its own
// section, so PublicKey under [Interface] gets the unknown colour. This is display only;
// configurationValidation decides what can be saved.
class WireGuardSyntaxHighlighter : public QSyntaxHighlighter {
public:
  explicit WireGuardSyntaxHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

  // Rebuilds the formats for a dark or a light background, judged by whether the base colour's
  // lightness is below 128. The formats are plain defaults until the first call, so the owner
  // calls this right after construction and again when the palette changes. The closing
  // rehighlight recolours text that is already in the document.
  void updatePalette(const QPalette& palette) {
    const bool dark = palette.color(QPalette::Base).lightness() < 128;
    auto colour = [dark](const char* darkColour, const char* lightColour) {
      return QColor(QString::fromLatin1(dark ? darkColour : lightColour));
    };
    // Each format is reset before it is filled, so no property from the previous palette survives.
    section_ = QTextCharFormat();
    section_.setForeground(colour("#c5adff", "#7035a7"));
    section_.setFontWeight(700);
    knownKey_ = QTextCharFormat();
    knownKey_.setForeground(colour("#86bcff", "#0755a5"));
    knownKey_.setFontWeight(600);
    unknown_ = QTextCharFormat();
    unknown_.setForeground(colour("#edcb8d", "#865619"));
    value_ = QTextCharFormat();
    value_.setForeground(colour("#8dd6b2", "#176c4b"));
    separator_ = QTextCharFormat();
    separator_.setForeground(colour("#b5c1d1", "#657082"));
    comment_ = QTextCharFormat();
    comment_.setForeground(colour("#9daabb", "#687587"));
    comment_.setFontItalic(true);
    error_ = QTextCharFormat();
    const QColor errorColour = colour("#ff9999", "#ad2828");
    error_.setForeground(errorColour);
    error_.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    error_.setUnderlineColor(errorColour);
    rehighlight();
  }

protected:
  void highlightBlock(const QString& line) override {
    static const QSet<QString> interface_keys = {"PrivateKey", "Address",  "ListenPort", "DNS",
                                                 "MTU",        "Table",    "PreUp",      "PostUp",
                                                 "PreDown",    "PostDown", "SaveConfig", "FwMark"};
    static const QSet<QString> peer_keys = {"PublicKey", "PresharedKey", "AllowedIPs", "Endpoint",
                                            "PersistentKeepalive"};
    int state = previousBlockState();
    // The inherited state is stored before the early returns below, so blank lines and comment
    // lines pass the section on. Without this, keys after an empty line would lose their section
    // and be coloured as unknown.
    setCurrentBlockState(state);
    const int length = static_cast<int>(line.size());
    int i = 0;
    while (i < length && vpnIsWhiteSpace(line[i])) {
      ++i;
    }
    if (i == length) {
      return;
    }
    if (line[i] == '#' || line[i] == ';') {
      setFormat(i, length - i, comment_);
      return;
    }
    if (line[i] == '[') {
      const int j = static_cast<int>(line.indexOf(QLatin1Char(']'), i + 1));
      if (j < 0) {
        // A header without its closing bracket ends the previous section. The keys after it are
        // coloured as unknown until a complete header follows.
        setCurrentBlockState(0);
        setFormat(i, length - i, error_);
        return;
      }
      const QString name = line.mid(i + 1, j - i - 1).trimmed();
      // The name is compared exactly after trimming: "[ Peer ]" gives state 2, while "[peer]"
      // gives 0 and the unknown colour.
      const int newState = name == QLatin1String("Interface") ? 1 : name == QLatin1String("Peer") ? 2 : 0;
      setCurrentBlockState(newState);
      setFormat(i, j - i + 1, newState != 0 ? section_ : unknown_);
      // After the bracket only a comment may follow. In "[Peer] # office" the tail is coloured as
      // a comment, in "[Peer] office" as an error.
      int k = j + 1;
      while (k < length && vpnIsWhiteSpace(line[k])) {
        ++k;
      }
      if (k < length) {
        setFormat(k, length - k, line[k] == '#' || line[k] == ';' ? comment_ : error_);
      }
      return;
    }
    const int e = static_cast<int>(line.indexOf(QLatin1Char('='), i));
    // A line with no equals sign, or with nothing before it, has no key, so the whole of it is
    // marked as an error. The section state stays as inherited.
    if (e < 0 || e == i) {
      setFormat(i, length - i, error_);
      return;
    }
    int keyEnd = e;
    while (keyEnd > i && vpnIsWhiteSpace(line[keyEnd - 1])) {
      --keyEnd;
    }
    const QString key = line.mid(i, keyEnd - i);
    // Key names are matched case-sensitively here, and in states 0 and -1 no key is known.
    const bool known =
        (state == 1 && interface_keys.contains(key)) || (state == 2 && peer_keys.contains(key));
    setFormat(i, keyEnd - i, known ? knownKey_ : unknown_);
    setFormat(e, 1, separator_);
    int valueStart = e + 1;
    while (valueStart < length && vpnIsWhiteSpace(line[valueStart])) {
      ++valueStart;
    }
    int commentStart = -1;
    for (int k = valueStart; k < length; ++k) {
      // A comment sign counts only at the start of the value or after white space. In "Endpoint =
      // host#1" the sign belongs to the value, while in "Endpoint = host #1" the comment starts at
      // the sign.
      if ((line[k] == '#' || line[k] == ';') && (k == valueStart || vpnIsWhiteSpace(line[k - 1]))) {
        commentStart = k;
        break;
      }
    }
    int valueEnd = commentStart < 0 ? length : commentStart;
    while (valueEnd > valueStart && vpnIsWhiteSpace(line[valueEnd - 1])) {
      --valueEnd;
    }
    // Nothing is left of the value, as in "DNS =" or "DNS = # later". The equals sign was already
    // given the separator format, and this later call replaces it with the error format to give
    // the user something visible.
    if (valueEnd <= valueStart) {
      setFormat(e, 1, error_);
    } else {
      setFormat(valueStart, valueEnd - valueStart, value_);
    }
    if (commentStart >= 0) {
      setFormat(commentStart, length - commentStart, comment_);
    }
  }

private:
  // These formats are written by updatePalette and read by highlightBlock.
  QTextCharFormat section_;
  QTextCharFormat knownKey_;
  QTextCharFormat unknown_;
  QTextCharFormat value_;
  QTextCharFormat separator_;
  QTextCharFormat comment_;
  QTextCharFormat error_;
};

// The order matters. The widgets must exist before they are connected and given texts, and the
// clock callback must be set before the first status refresh can reach refreshTelemetry. Reading
// the store comes last and selects the first profile if there is one.
WireGuardVpnSettingsWidget::WireGuardVpnSettingsWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("wireguardVpnSettings"));
  // Gives Unix time in milliseconds, the unit of the telemetry timestamps, so that
  // refreshTelemetry can turn them into ages.
  wallClockMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
  buildPage();
  connectPage();
  retranslate();
  refreshFromStorage();
  loadSelection();
}

WireGuardVpnSettingsWidget::~WireGuardVpnSettingsWidget() = default;

// Creates the widget tree without visible texts; retranslate supplies them, so it has to run
// before the page is shown. Qt parents own the widgets, and the members are plain pointers for
// later access.
void WireGuardVpnSettingsWidget::buildPage() {
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(24, 20, 24, 20);
  page->setSpacing(12);
  buildPageHeader(page);
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setChildrenCollapsible(false);
  page->addWidget(splitter, 1);
  QWidget* left = buildProfileList(splitter);
  auto* right = new QWidget(splitter);
  right->setMinimumWidth(340);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(8, 0, 0, 0);
  emptySelection_ = wrappedLabel(right);
  rightLayout->addWidget(emptySelection_);
  details_ = new QTabWidget(right);
  details_->setObjectName(QStringLiteral("wireguardVpnDetails"));
  rightLayout->addWidget(details_, 1);

  auto* statusPage = new QWidget(details_);
  auto* statusLayout = new QVBoxLayout(statusPage);
  statusLayout->addWidget(buildTunnelSection(statusPage), 0);
  statusLayout->addWidget(buildUsageSection(statusPage), 1);
  QWidget* configurationPage = buildConfigurationPage();

  // The tab order is relied on elsewhere: retranslate names tab 0 as status and tab 1 as
  // configuration, and deleteProfile and showProfileStatus jump to index 0.
  details_->addTab(statusPage, QString());
  details_->addTab(configurationPage, QString());
  // Both panes already have the splitter as parent. Adding them explicitly fixes their order,
  // which the stretch factors below address by index: the list gets 1 part and the details 2.
  splitter->addWidget(left);
  splitter->addWidget(right);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 2);

  refreshTimer_ = new QTimer(this);
  // The timer is only configured here. refreshStatus starts it when the selected tunnel runs and
  // the page is visible, and stops it otherwise.
  refreshTimer_->setInterval(1000);
  // Starts the elapsed-time clock that refreshTelemetry uses for measuring transfer rates, apart
  // from the wall clock used for ages.
  clock_.start();
}

// The title, the introduction and the notices above the profiles.
void WireGuardVpnSettingsWidget::buildPageHeader(QVBoxLayout* page) {
  title_ = new QLabel(this);
  QFont titleFont = title_->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() + 2);
  titleFont.setWeight(QFont::Bold);
  title_->setFont(titleFont);
  page->addWidget(title_);
  introduction_ = wrappedLabel(this);
  page->addWidget(introduction_);
  storageNotice_ = wrappedLabel(this);
  storageNotice_->setObjectName(QStringLiteral("wireguardVpnStorageNotice"));
  page->addWidget(storageNotice_);
  auto* damagedRow = new QHBoxLayout;
  damagedNotice_ = wrappedLabel(this);
  damagedNotice_->setObjectName(QStringLiteral("wireguardVpnDamagedNotice"));
  // The notice and its button stay hidden until refreshFromStorage has found a store error or
  // unreadable profiles.
  damagedNotice_->hide();
  removeDamaged_ = new QPushButton(this);
  removeDamaged_->setObjectName(QStringLiteral("wireguardVpnRemoveDamaged"));
  removeDamaged_->hide();
  damagedRow->addWidget(damagedNotice_, 1);
  damagedRow->addWidget(removeDamaged_);
  page->addLayout(damagedRow);
}

// The profiles' list with its buttons.
QWidget* WireGuardVpnSettingsWidget::buildProfileList(QSplitter* splitter) {
  auto* left = new QWidget(splitter);
  left->setMinimumWidth(220);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 8, 0);
  auto* buttons = new QHBoxLayout;
  newButton_ = new QPushButton(left);
  newButton_->setObjectName(QStringLiteral("wireguardVpnNew"));
  importButton_ = new QPushButton(left);
  importButton_->setObjectName(QStringLiteral("wireguardVpnImport"));
  deleteButton_ = new QPushButton(left);
  deleteButton_->setObjectName(QStringLiteral("wireguardVpnDelete"));
  buttons->addWidget(newButton_);
  buttons->addWidget(importButton_);
  buttons->addWidget(deleteButton_);
  leftLayout->addLayout(buttons);
  list_ = new QListWidget(left);
  list_->setObjectName(QStringLiteral("wireguardVpnProfileList"));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Takes the remaining height, so the button row above keeps its natural size.
  leftLayout->addWidget(list_, 1);
  return left;
}

// The tunnel's state, telemetry and switch.
QGroupBox* WireGuardVpnSettingsWidget::buildTunnelSection(QWidget* statusPage) {
  tunnelSection_ = new QGroupBox(statusPage);
  tunnelSection_->setObjectName(QStringLiteral("wireguardVpnTunnelSection"));
  auto* tunnelLayout = new QVBoxLayout(tunnelSection_);
  statusInfo_ = wrappedLabel(tunnelSection_);
  statusInfo_->setObjectName(QStringLiteral("wireguardVpnStatusInfo"));
  tunnelLayout->addWidget(statusInfo_);
  telemetryNotice_ = wrappedLabel(tunnelSection_);
  telemetryNotice_->setObjectName(QStringLiteral("wireguardVpnPeerTelemetryNotice"));
  telemetryNotice_->hide();
  tunnelLayout->addWidget(telemetryNotice_);
  auto* rows = new QFormLayout;
  // Each pair holds the object names of a caption and its value label. retranslate looks up the
  // captions and refreshStatus and refreshTelemetry look up the values by these strings, using the
  // result directly, so a renamed or added row has to be changed there too.
  static const char* const rowNames[][2] = {
      {"wireguardVpnStateCaption", "wireguardVpnTunnelState"},
      {"wireguardVpnConsumersCaption", "wireguardVpnActiveConsumers"},
      {"wireguardVpnHandshakeCaption", "wireguardVpnLastHandshake"},
      {"wireguardVpnTrafficCaption", "wireguardVpnTraffic"},
      {"wireguardVpnThroughputCaption", "wireguardVpnThroughput"},
      {"wireguardVpnPeerEndpointCaption", "wireguardVpnPeerEndpoint"},
      {"wireguardVpnKeepaliveCaption", "wireguardVpnKeepalive"},
      {"wireguardVpnUptimeCaption", "wireguardVpnUptime"},
      {"wireguardVpnRelaysCaption", "wireguardVpnRelays"},
  };
  for (const auto& names : rowNames) {
    auto* caption = new QLabel(tunnelSection_);
    caption->setObjectName(QString::fromLatin1(names[0]));
    auto* value = wrappedLabel(tunnelSection_);
    value->setObjectName(QString::fromLatin1(names[1]));
    // Lets the user copy values such as the peer endpoint.
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rows->addRow(caption, value);
  }
  tunnelLayout->addLayout(rows);
  auto* toggleRow = new QHBoxLayout;
  tunnelToggle_ = new QPushButton(tunnelSection_);
  tunnelToggle_->setObjectName(QStringLiteral("wireguardVpnTunnelToggle"));
  toggleRow->addWidget(tunnelToggle_);
  toggleRow->addStretch();
  tunnelLayout->addLayout(toggleRow);
  errorLine_ = wrappedLabel(tunnelSection_);
  tunnelLayout->addWidget(errorLine_);
  return tunnelSection_;
}

// Which connections use the profile.
QGroupBox* WireGuardVpnSettingsWidget::buildUsageSection(QWidget* statusPage) {
  usageSection_ = new QGroupBox(statusPage);
  usageSection_->setObjectName(QStringLiteral("wireguardVpnUsageSection"));
  auto* usageLayout = new QVBoxLayout(usageSection_);
  usageLine_ = wrappedLabel(usageSection_);
  usageLayout->addWidget(usageLine_);
  usedBy_ = new QTreeWidget(usageSection_);
  usedBy_->setObjectName(QStringLiteral("wireguardVpnUsedBy"));
  usedBy_->setColumnCount(3);
  usedBy_->setRootIsDecorated(false);
  usedBy_->setAlternatingRowColors(true);
  usedBy_->setMinimumHeight(120);
  // The service and endpoint columns share the free width, while the type column in the middle is
  // as wide as its content.
  usedBy_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  usedBy_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  usedBy_->header()->setSectionResizeMode(2, QHeaderView::Stretch);
  usageLayout->addWidget(usedBy_, 1);
  return usageSection_;
}

// The profile's name, description and configuration text with its save buttons.
QWidget* WireGuardVpnSettingsWidget::buildConfigurationPage() {
  auto* configurationPage = new QWidget(details_);
  auto* configurationLayout = new QVBoxLayout(configurationPage);
  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  auto* nameCaption = new QLabel(configurationPage);
  // This caption has no member of its own; retranslate finds it by its object name, as it does the
  // description caption.
  nameCaption->setObjectName(QStringLiteral("wireguardVpnNameCaption"));
  nameEdit_ = new QLineEdit(configurationPage);
  nameEdit_->setObjectName(QStringLiteral("wireguardVpnName"));
  form->addRow(nameCaption, nameEdit_);
  auto* descriptionCaption = new QLabel(configurationPage);
  descriptionCaption->setObjectName(QStringLiteral("wireguardVpnDescriptionCaption"));
  descriptionEdit_ = new QPlainTextEdit(configurationPage);
  descriptionEdit_->setObjectName(QStringLiteral("wireguardVpnDescription"));
  descriptionEdit_->setMaximumHeight(70);
  form->addRow(descriptionCaption, descriptionEdit_);
  configurationLayout->addLayout(form);
  auto* captionRow = new QHBoxLayout;
  editorCaption_ = wrappedLabel(configurationPage);
  editorCaption_->setObjectName(QStringLiteral("wireguardVpnEditorCaption"));
  showPrivateKey_ = new QPushButton(configurationPage);
  showPrivateKey_->setObjectName(QStringLiteral("wireguardVpnShowPrivateKey"));
  // Being checkable, the button emits toggled with the wanted visibility, which
  // setPrivateKeyVisible takes as its argument.
  showPrivateKey_->setCheckable(true);
  captionRow->addWidget(editorCaption_, 1);
  captionRow->addWidget(showPrivateKey_);
  configurationLayout->addLayout(captionRow);
  editor_ = new QPlainTextEdit(configurationPage);
  editor_->setObjectName(QStringLiteral("wireguardVpnEditor"));
  editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont mono = editor_->font();
  mono.setStyleHint(QFont::Monospace);
  mono.setFamily(QStringLiteral("monospace"));
  editor_->setFont(mono);
  // The highlighter belongs to the editor's document, which deletes it; the member is only a
  // reference for palette updates.
  highlighter_ = new WireGuardSyntaxHighlighter(editor_->document());
  highlighter_->updatePalette(editor_->palette());
  // Lets eventFilter see the editor's own palette events, which do not reach this widget's
  // changeEvent.
  editor_->installEventFilter(this);
  configurationLayout->addWidget(editor_, 1);
  validation_ = wrappedLabel(configurationPage);
  validation_->setObjectName(QStringLiteral("wireguardVpnValidation"));
  configurationLayout->addWidget(validation_);
  auto* saveRow = new QHBoxLayout;
  saveRow->addStretch();
  revertButton_ = new QPushButton(configurationPage);
  revertButton_->setObjectName(QStringLiteral("wireguardVpnRevert"));
  saveButton_ = new QPushButton(configurationPage);
  saveButton_->setObjectName(QStringLiteral("wireguardVpnSave"));
  saveRow->addWidget(revertButton_);
  saveRow->addWidget(saveButton_);
  configurationLayout->addLayout(saveRow);
  return configurationPage;
}

// Wires user actions and runtime signals to the handlers. It runs after buildPage, since the
// senders must exist, and uses this widget as the context object, so the connections end with it.
void WireGuardVpnSettingsWidget::connectPage() {
  connect(tunnelToggle_, &QPushButton::clicked, this, [this] {
    if (selectedId_.isEmpty()) {
      return;
    }
    // The button works as a switch on the suspended state: a tunnel the user has stopped is
    // started, and in the other states it is stopped. refreshStatus then updates the button text
    // at once.
    if (WireGuardRuntimeStatus::instance()->isSuspended(selectedId_)) {
      network::startWireGuardTunnel(selectedId_);
    } else {
      network::stopWireGuardTunnel(selectedId_);
    }
    refreshStatus();
  });
  connect(refreshTimer_, &QTimer::timeout, this, &WireGuardVpnSettingsWidget::refreshStatus);
  connect(newButton_, &QPushButton::clicked, this, [this] {
    // Creating a profile replaces the contents of the edit fields, so unsaved changes must be
    // given up first. If the user cancels, nothing happens.
    if (leaveCurrentProfile()) {
      createProfile(tr("New profile"), QString());
    }
  });
  connect(importButton_, &QPushButton::clicked, this, &WireGuardVpnSettingsWidget::importProfile);
  connect(deleteButton_, &QPushButton::clicked, this, &WireGuardVpnSettingsWidget::deleteProfile);
  connect(removeDamaged_, &QPushButton::clicked, this, &WireGuardVpnSettingsWidget::removeDamagedProfiles);
  connect(saveButton_, &QPushButton::clicked, this, &WireGuardVpnSettingsWidget::saveProfile);
  connect(revertButton_, &QPushButton::clicked, this, &WireGuardVpnSettingsWidget::revertProfile);
  connect(list_, &QListWidget::currentItemChanged, this, &WireGuardVpnSettingsWidget::onSelectionChanged);
  // The three edit fields share one handler, which compares and validates again on each change.
  // loadSelection mutes it through loading_ while it fills the fields.
  connect(nameEdit_, &QLineEdit::textChanged, this, &WireGuardVpnSettingsWidget::refreshControls);
  connect(descriptionEdit_, &QPlainTextEdit::textChanged, this, &WireGuardVpnSettingsWidget::refreshControls);
  connect(editor_, &QPlainTextEdit::textChanged, this, &WireGuardVpnSettingsWidget::refreshControls);
  connect(showPrivateKey_, &QPushButton::toggled, this, &WireGuardVpnSettingsWidget::setPrivateKeyVisible);
  connect(usedBy_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    if (item != nullptr) {
      // Sends the id that refreshUsage stored on the row: a repository id, "map-server", or
      // "map-upstream:" followed by the upstream's name.
      emit serviceActivated(item->data(0, Qt::UserRole).toString());
    }
  });
  connect(WireGuardRuntimeStatus::instance(), &WireGuardRuntimeStatus::statusChanged, this,
          [this](const QString& profileId) {
            // Status changes for ids that are not listed here are ignored. For a listed profile
            // the list is rebuilt, because each row contains the state word, and the detail pane
            // is refreshed only if that profile is selected.
            if (findProfile(profileId) == nullptr) {
              return;
            }
            refreshProfileList();
            if (profileId == selectedId_) {
              refreshStatus();
            }
          });
}

// --- Data and selection ---

const WireGuardVpnSettingsWidget::Profile* WireGuardVpnSettingsWidget::findProfile(const QString& id) const {
  // A linear search that returns a pointer into profiles_, or null for an unknown or empty
  // selection. Adding, removing or reloading profiles can invalidate the pointer, which is why the
  // callers copy the id before they do so.
  for (const Profile& profile : profiles_) {
    if (profile.id == id) {
      return &profile;
    }
  }
  return nullptr;
}

WireGuardVpnSettingsWidget::Profile* WireGuardVpnSettingsWidget::findProfile(const QString& id) {
  // Reuses the search of the const overload; the same limit on the pointer's lifetime applies.
  return const_cast<Profile*>(std::as_const(*this).findProfile(id));
}

QStringList WireGuardVpnSettingsWidget::profileIds() const {
  // The ids come in list order, stored profiles sorted by name first and drafts after them. Draft
  // ids start with "draft:" and are not known to the store.
  QStringList ids;
  for (const Profile& profile : profiles_) {
    ids << profile.id;
  }
  return ids;
}

QString WireGuardVpnSettingsWidget::profileIdForName(const QString& name) const {
  // The comparison is exact and case-sensitive, the first match wins, and drafts are searched too.
  // An empty result means no profile has that name.
  for (const Profile& profile : profiles_) {
    if (profile.name == name) {
      return profile.id;
    }
  }
  return {};
}

QString WireGuardVpnSettingsWidget::profileConfig(const QString& id) const {
  // Returns the text as last loaded or imported, with its real keys and without edits still in the
  // editor. An unknown id gives the same empty string as a profile with empty text.
  const Profile* profile = findProfile(id);
  return profile != nullptr ? profile->configuration : QString();
}

void WireGuardVpnSettingsWidget::reportStorageError(const QString& title, const QString& text) {
  // Blocks until the user closes the box, so code after a call runs only once the message has been
  // read.
  QMessageBox::warning(this, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

// Rebuilds the profiles, their usage and the notices from storage while keeping drafts and unsaved
// edits. The steps depend on each other: edits are judged against the old list, usage needs the
// new stored list, and the selection is settled before the views are refreshed. Profiles changed
// by other windows become visible through this method.
void WireGuardVpnSettingsWidget::refreshFromStorage() {
  // Must be asked before profiles_ is replaced, because hasChanges compares the edit fields with
  // the old copy.
  const bool hadChanges = hasChanges();
  QList<Profile> drafts;
  for (const Profile& profile : profiles_) {
    if (profile.draft) {
      drafts << profile;
    }
  }
  // Unsaved edits of a stored profile that is gone now belong to no stored profile: they become a
  // draft of their own, so that Save never writes them over another profile.
  std::optional<Profile> orphanedEdits;
  if (hadChanges) {
    if (const Profile* selected = findProfile(selectedId_); selected != nullptr && !selected->draft) {
      // The edits are collected now, while the old entry still exists, but used only if the
      // profile turns out to be missing below. currentConfiguration puts the real keys back, so
      // the new draft does not contain the mask.
      orphanedEdits = Profile{QStringLiteral("draft:") + QUuid::createUuid().toString(QUuid::WithoutBraces),
                              QString(),
                              nameEdit_->text(),
                              descriptionEdit_->toPlainText(),
                              currentConfiguration(),
                              true};
    }
  }
  unreadableCount_ = 0;
  QString error;
  QList<Profile> stored;
  // A null store or a failed listing leaves a text in error and the stored list empty. The notice
  // code below uses that text to tell this case from unreadable single profiles.
  if (const velto::config::WireGuardProfiles* store = network::guiWireGuardProfiles(&error)) {
    auto listing = store->list();
    if (!listing) {
      error = QString::fromStdString(listing.error().message);
    } else {
      unreadableCount_ = static_cast<int>(listing->unreadable.size());
      for (const auto& summary : listing->profiles) {
        auto read = store->read(summary.id);
        if (!read) {
          // A profile can be listed and still fail to be read in full. It is then counted with the
          // unreadable ones and the loop goes on with the rest.
          ++unreadableCount_;
          continue;
        }
        // The revision is kept with the profile and handed back on update and erase, which is how
        // the store can detect a change made in the meantime.
        stored << Profile{
            QString::fromStdString(summary.id.text()),   QString::fromStdString(read->revision),
            QString::fromStdString(read->name),          QString::fromStdString(read->description),
            QString::fromStdString(read->configuration), false};
      }
    }
  }
  // Sorts by name regardless of case, with the id as tie-break, so that names the comparison
  // treats as equal keep the same order on each reload.
  std::sort(stored.begin(), stored.end(), [](const Profile& a, const Profile& b) {
    const int byName = QString::compare(a.name, b.name, Qt::CaseInsensitive);
    return byName != 0 ? byName < 0 : a.id < b.id;
  });
  const bool selectedStillStored =
      std::any_of(stored.begin(), stored.end(), [this](const Profile& p) { return p.id == selectedId_; });
  profiles_ = stored + drafts;
  usage_.clear();
  // Each stored profile gets an entry, even an empty one, and drafts get none. refreshUsage and
  // refreshProfileList read a missing entry as "not saved yet" and an empty one as "not used".
  for (const Profile& profile : stored) {
    usage_.insert(profile.id, {});
  }
  for (const ProjectServerProfile& record : loadProjectServerProfiles()) {
    // A record without a profile, or with one that is not stored any more, finds no entry and is
    // skipped.
    const auto entry = usage_.find(record.wireGuardProfileId);
    if (entry != usage_.end()) {
      entry->append({record.repositoryId, record.name, QStringLiteral("ZOFTA"),
                     record.connectionType == QLatin1String("local") ? record.localPath : record.endpoint});
    }
  }
  const MapServerClientConfiguration mapServer = readMapServerClientConfiguration();
  if (const auto entry = usage_.find(mapServer.wireGuardProfileId); entry != usage_.end()) {
    entry->append({QStringLiteral("map-server"), tr("Map server"), tr("Map server"), mapServer.baseUrl});
  }
  QList<map_server::MapUpstreamWireGuardReference> mapUpstreams;
  QString mapUpstreamError;
  if (map_server::readMapUpstreamWireGuardReferences(&mapUpstreams, &mapUpstreamError)) {
    for (const map_server::MapUpstreamWireGuardReference& upstream : mapUpstreams) {
      if (const auto entry = usage_.find(upstream.profileId); entry != usage_.end()) {
        entry->append({QStringLiteral("map-upstream:") + upstream.name, upstream.name, tr("MAP upstream"),
                       upstream.url});
      }
    }
  } else {
    // The page stays usable without the upstreams, so a failure here is only logged and they are
    // missing from the usage shown. Deletion does not depend on this list alone:
    // countProfileReferences reads them again and refuses if it cannot.
    qWarning().noquote() << "MAP upstream connections cannot be read:" << mapUpstreamError;
  }
  // Switching the selection to the new draft has to come before the fallback below, which would
  // otherwise select another profile while the edit fields still hold these edits.
  if (orphanedEdits && !selectedStillStored) {
    profiles_.append(*orphanedEdits);
    selectedId_ = orphanedEdits->id;
  }
  // The earlier selection can be gone after a deletion or be empty on the first load. The first
  // profile takes over, or nothing if the list is empty.
  if (findProfile(selectedId_) == nullptr) {
    selectedId_ = profiles_.isEmpty() ? QString() : profiles_.first().id;
  }
  // A store that cannot be loaded takes precedence over unreadable profiles, and then removal is
  // not offered, since there is no listing to remove from.
  if (!error.isEmpty()) {
    damagedNotice_->setText(tr("WireGuard profiles cannot be loaded: %1").arg(error));
    damagedNotice_->show();
    removeDamaged_->hide();
  } else if (unreadableCount_ > 0) {
    damagedNotice_->setText(
        tr("%n stored WireGuard profile(s) cannot be read and are not listed.", nullptr, unreadableCount_));
    damagedNotice_->show();
    removeDamaged_->show();
  } else {
    damagedNotice_->hide();
    removeDamaged_->hide();
  }
  refreshProfileList();
  // With unsaved edits only the surrounding views are refreshed, because loadSelection would
  // overwrite the fields. Without edits the fields are reloaded and show the stored version.
  if (hadChanges) {
    refreshUsage();
    refreshStatus();
    refreshControls();
  } else {
    loadSelection();
  }
}

// Copies the selected profile into the edit fields and refreshes what depends on it. Whatever the
// fields held is lost, so the callers deal with unsaved changes first. With no profile selected
// the fields are cleared and a hint replaces the tabs.
void WireGuardVpnSettingsWidget::loadSelection() {
  const Profile* profile = findProfile(selectedId_);
  // Setting the texts emits change signals one field at a time. Without the flag, refreshControls
  // would compare and validate a mix of the old and the new profile.
  loading_ = true;
  nameEdit_->setText(profile != nullptr ? profile->name : QString());
  descriptionEdit_->setPlainText(profile != nullptr ? profile->description : QString());
  // Keys are hidden again on each load. The flag must be reset before showConfiguration, which
  // reads it to decide whether to mask.
  privateKeyShown_ = false;
  showConfiguration(profile != nullptr ? profile->configuration : QString());
  loading_ = false;
  refreshPrivateKeyControls();
  details_->setVisible(profile != nullptr);
  emptySelection_->setVisible(profile == nullptr);
  refreshUsage();
  refreshStatus();
  refreshControls();
}

// Asks whether unsaved changes may be dropped and returns true if the caller may go on. It does
// not reset the edit fields, so after true the caller has to select and load something else.
bool WireGuardVpnSettingsWidget::leaveCurrentProfile() {
  if (!hasChanges()) {
    return true;
  }
  QMessageBox question(QMessageBox::Question, tr("Discard changes?"),
                       tr("This profile has unsaved changes. Discard them?"),
                       QMessageBox::Discard | QMessageBox::Cancel, this);
  question.setObjectName(QStringLiteral("wireguardVpnDiscardQuestion"));
  // Cancel is the default button, so pressing Enter by habit keeps the edits.
  question.setDefaultButton(QMessageBox::Cancel);
  if (question.exec() != QMessageBox::Discard) {
    return false;
  }
  // A draft exists only in memory, so discarding it means removing it from the list. selectedId_
  // then names no profile until the caller sets a new one.
  if (const Profile* selected = findProfile(selectedId_); selected != nullptr && selected->draft) {
    // The id is copied because selected points into the list that removeIf is about to change.
    const QString id = selected->id;
    profiles_.removeIf([&id](const Profile& p) { return p.id == id; });
    usage_.remove(id);
  }
  return true;
}

void WireGuardVpnSettingsWidget::onSelectionChanged() {
  // Rebuilding the list or putting the old row back also moves the current item. Those moves are
  // not choices by the user and must not trigger the question about unsaved changes.
  if (rebuildingList_) {
    return;
  }
  QListWidgetItem* current = list_->currentItem();
  const QString id = current != nullptr ? current->data(Qt::UserRole).toString() : QString();
  if (id == selectedId_) {
    return;
  }
  if (leaveCurrentProfile()) {
    selectedId_ = id;
    // Leaving may have removed a draft, so the rows are rebuilt before the new profile is loaded.
    refreshProfileList();
    loadSelection();
    return;
  }
  // The user chose to stay, but the list has already moved to the clicked row. The old row is made
  // current again under the guard, otherwise the same question would appear a second time.
  rebuildingList_ = true;
  for (int row = 0; row < list_->count(); ++row) {
    if (list_->item(row)->data(Qt::UserRole).toString() == selectedId_) {
      list_->setCurrentRow(row);
      break;
    }
  }
  rebuildingList_ = false;
}

// --- Commands ---

QString WireGuardVpnSettingsWidget::currentConfiguration() const {
  // Returns the editor's text with the real keys in it. While keys are hidden, the first line that
  // still shows the complete mask gets the first hidden key, the second such line the second key,
  // and so on. With a private key A and a preshared key B hidden in that order, the two masked
  // lines turn back into A and B. A key line with other content is taken as typed.
  const QString text = editor_->toPlainText();
  if (privateKeyShown_) {
    return text;
  }
  QStringList lines = text.split(QLatin1Char('\n'));
  qsizetype hidden = 0;
  for (QString& line : lines) {
    // Once the hidden keys are used up, the remaining lines need no check.
    if (hidden >= hiddenPrivateKeys_.size()) {
      break;
    }
    qint64 start = 0;
    qint64 end = 0;
    if (privateKeyValueSpan(line, start, end) && line.mid(start, end - start) == privateKeyMask()) {
      line.replace(start, end - start, hiddenPrivateKeys_[hidden]);
      ++hidden;
    }
  }
  return lines.join(QLatin1Char('\n'));
}

bool WireGuardVpnSettingsWidget::hasChanges() const {
  // Compares the edit fields with the loaded copy, not with the store. A draft counts as changed
  // even if nobody has touched it, because it has yet to be saved; no selection counts as
  // unchanged. The keys are compared unmasked, so hiding or showing them is not a change.
  const Profile* profile = findProfile(selectedId_);
  if (profile == nullptr) {
    return false;
  }
  if (profile->draft) {
    return true;
  }
  if (nameEdit_->text() != profile->name || descriptionEdit_->toPlainText() != profile->description) {
    return true;
  }
  return currentConfiguration() != profile->configuration;
}

// Adds an unsaved draft, selects it and loads it into the fields. Nothing is written to the store
// until saveProfile runs. Since the fields are overwritten, callers go through leaveCurrentProfile
// first. The name may still clash with another profile here; saving checks that.
void WireGuardVpnSettingsWidget::createProfile(const QString& name, const QString& configuration) {
  // The prefix marks a temporary id. The store assigns the real one on the first save.
  const QString id = QStringLiteral("draft:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  profiles_.append(Profile{id, QString(), name, QString(), configuration, true});
  selectedId_ = id;
  refreshProfileList();
  loadSelection();
  // The name is focused and selected, so typing replaces the suggestion straight away.
  nameEdit_->setFocus();
  nameEdit_->selectAll();
}

void WireGuardVpnSettingsWidget::importProfile() {
  const QString path = QFileDialog::getOpenFileName(this, tr("Import WireGuard configuration"), QString(),
                                                    tr("WireGuard configurations (*.conf);;All files (*)"));
  // An empty path means the dialog was cancelled.
  if (!path.isEmpty()) {
    importProfileFromPath(path);
  }
}

// Reads a configuration file and turns it into a draft. A file that is too large, unreadable or
// not plain UTF-8 text is refused before the current profile is touched. The WireGuard syntax is
// not checked here, so a faulty file can still be opened and corrected in the editor.
void WireGuardVpnSettingsWidget::importProfileFromPath(const QString& path) {
  QFile file(path);
  // The size is checked before reading, so a huge file is not loaded into memory just to be
  // refused.
  if (!file.open(QIODevice::ReadOnly) || file.size() > kVpnImportLimitBytes) {
    reportStorageError(tr("Import failed"),
                       tr("Cannot read configuration, or the file is larger than 128 KiB."));
    return;
  }
  const QByteArray bytes = file.readAll();
  const bool readFailed = file.error() != QFileDevice::NoError;
  const QString text = QString::fromUtf8(bytes);
  // The size is tested again on the bytes actually read, since the reported size need not match
  // them. Converting the text back to UTF-8 must give the same bytes: an invalid byte such as 0xFF
  // decodes to a replacement character, which encodes as three other bytes, and the file is
  // refused.
  if (readFailed || (!bytes.isEmpty() && (bytes.contains('\0') || bytes.size() > kVpnImportLimitBytes)) ||
      text.toUtf8() != bytes) {
    reportStorageError(tr("Import failed"),
                       tr("The selected file is not a plain-text WireGuard configuration."));
    return;
  }
  // Asked only after the file has proved readable, so a failed import does not cost the user their
  // edits.
  if (!leaveCurrentProfile()) {
    return;
  }
  // The suggested name drops only the last suffix: "office.west.conf" becomes "office.west".
  createProfile(QFileInfo(path).completeBaseName(), text);
}

// Checks the name and the configuration, then either creates a stored profile from a draft or
// updates an existing one. On a refused check or a general store error the edit fields stay as
// they are, so the user can correct them and try again.
void WireGuardVpnSettingsWidget::saveProfile() {
  Profile* profile = findProfile(selectedId_);
  if (profile == nullptr) {
    return;
  }
  const QString name = nameEdit_->text().trimmed();
  if (name.isEmpty()) {
    reportStorageError(tr("Invalid profile"), tr("Enter a profile name."));
    return;
  }
  for (const Profile& other : profiles_) {
    // Names must be unique regardless of case, among drafts as well as stored profiles, so
    // "Office" clashes with "office". The profile's own entry is skipped, which allows changing
    // only the case of its name.
    if (other.id != profile->id && QString::compare(other.name, name, Qt::CaseInsensitive) == 0) {
      reportStorageError(tr("Invalid profile"), tr("Another profile already uses this name."));
      return;
    }
  }
  // Uses the text with the real keys. Saving the editor's visible text would write the mask in
  // their place.
  const QString configuration = currentConfiguration();
  if (const QString reason = configurationValidation(configuration); !reason.isEmpty()) {
    reportStorageError(tr("Invalid configuration"), reason);
    return;
  }
  QString error;
  const velto::config::WireGuardProfiles* store = network::guiWireGuardProfiles(&error);
  if (store == nullptr) {
    reportStorageError(tr("Profile not saved"), error);
    return;
  }
  const velto::config::WireGuardProfileInput input{
      name.toStdString(), descriptionEdit_->toPlainText().toStdString(), configuration.toStdString()};
  // A copy, because the entry that profile points to is removed or replaced below.
  const QString id = profile->id;
  if (profile->draft) {
    auto stored = store->importText(input);
    if (!stored) {
      reportStorageError(tr("Profile not saved"), QString::fromStdString(stored.error().message));
      return;
    }
    // The draft is dropped and the new id selected before the reload. hasChanges then finds no
    // matching entry, so refreshFromStorage does not treat the just saved text as unsaved edits
    // and the draft does not stay beside the stored profile.
    profiles_.removeIf([&id](const Profile& p) { return p.id == id; });
    selectedId_ = QString::fromStdString(stored->id.text());
    refreshFromStorage();
    loadSelection();
    return;
  }
  auto objectId = velto::config::ObjectId::parse(id.toStdString());
  if (!objectId) {
    return;
  }
  // Worked out before the reload replaces the old copy. A new name or description alone leaves a
  // tunnel running; only a changed configuration restarts it.
  const bool configurationChanged = configuration != profile->configuration;
  // The revision from the last load goes along, and if the stored one differs the update fails
  // with Conflict instead of overwriting the other change.
  auto updated = store->update(*objectId, profile->revision.toStdString(), input);
  if (updated) {
    if (configurationChanged) {
      network::restartWireGuardTunnel(id);
    }
    selectedId_ = id;
    refreshFromStorage();
    // Needed although refreshFromStorage has just run: that call still compared the fields with
    // the old copy, saw changes and left the fields alone. This loads the stored version, with the
    // trimmed name and the keys masked again.
    loadSelection();
    return;
  }
  if (updated.error().code == velto::config::ErrorCode::Conflict) {
    reportStorageError(
        tr("Profile changed elsewhere"),
        tr("This profile was changed by another VELTO window. Your edits were not saved; the stored "
           "version is shown."));
    // Removing the outdated copy makes hasChanges false, so the reload neither keeps the rejected
    // edits nor turns them into a draft. The stored version is then shown, as the message says.
    profiles_.removeIf([&id](const Profile& p) { return p.id == id; });
    selectedId_ = id;
    refreshFromStorage();
    loadSelection();
    return;
  }
  reportStorageError(tr("Profile not saved"), QString::fromStdString(updated.error().message));
}

// Gives up the edits without asking. A stored profile is loaded again from the in-memory copy. A
// draft has no earlier version, so it is removed and no profile is selected afterwards.
void WireGuardVpnSettingsWidget::revertProfile() {
  const Profile* profile = findProfile(selectedId_);
  if (profile == nullptr) {
    return;
  }
  if (profile->draft) {
    const QString id = profile->id;
    profiles_.removeIf([&id](const Profile& p) { return p.id == id; });
    selectedId_.clear();
    refreshProfileList();
    loadSelection();
    return;
  }
  loadSelection();
}

// Deletes the selected profile after checking its usage and asking the user. A draft is simply
// dropped. The usage is checked twice: here, to explain the refusal and show the connections, and
// again during the erase, because a connection may be added while the question is open.
void WireGuardVpnSettingsWidget::deleteProfile() {
  const Profile* profile = findProfile(selectedId_);
  if (profile == nullptr) {
    return;
  }
  if (profile->draft) {
    revertProfile();
    return;
  }
  // The reload rebuilds the list, so the entry has to be looked up again by this copied id. If the
  // profile has disappeared in the meantime there is nothing left to delete.
  const QString id = profile->id;
  refreshFromStorage();
  profile = findProfile(id);
  if (profile == nullptr) {
    return;
  }
  if (!usage_.value(id).isEmpty()) {
    reportStorageError(tr("Profile in use"),
                       tr("This profile is used by configured connections. Change those connections before "
                          "deleting it."));
    // Tab 0 contains the usage table, so the user sees at once which connections have to be
    // changed.
    details_->setCurrentIndex(0);
    return;
  }
  QMessageBox question(
      QMessageBox::Question, tr("Delete WireGuard profile?"),
      tr("Delete '%1'? Its stored configuration, including the private key, is removed.").arg(profile->name),
      QMessageBox::Yes | QMessageBox::Cancel, this);
  question.setDefaultButton(QMessageBox::Cancel);
  if (question.exec() != QMessageBox::Yes) {
    return;
  }
  QString error;
  const velto::config::WireGuardProfiles* store = network::guiWireGuardProfiles(&error);
  auto objectId = velto::config::ObjectId::parse(id.toStdString());
  if (store == nullptr || !objectId) {
    reportStorageError(tr("Profile not deleted"), error);
    return;
  }
  // The loaded revision and the reference count are both conditions of the erase. The count runs
  // as a callback inside it, so its answer is current when the profile goes.
  auto erased = store->erase(*objectId, profile->revision.toStdString(), countProfileReferences);
  if (erased) {
    // Clearing the selection first makes hasChanges false, so edits of the deleted profile do not
    // come back as a draft, and the reload selects the first remaining profile.
    selectedId_.clear();
    refreshFromStorage();
    loadSelection();
    return;
  }
  if (erased.error().code == velto::config::ErrorCode::InUse) {
    reportStorageError(tr("Profile in use"), tr("A configured connection now uses this profile."));
  } else {
    reportStorageError(tr("Profile not deleted"), QString::fromStdString(erased.error().message));
  }
  // The refusal suggests that the loaded data is out of date, so the list and the usage are read
  // again.
  refreshFromStorage();
}

void WireGuardVpnSettingsWidget::removeDamagedProfiles() {
  QMessageBox question(
      QMessageBox::Question, tr("Remove damaged profiles?"),
      tr("Remove stored WireGuard profiles that cannot be read? Profiles written by a newer VELTO "
         "version are kept."),
      QMessageBox::Yes | QMessageBox::Cancel, this);
  question.setDefaultButton(QMessageBox::Cancel);
  if (question.exec() != QMessageBox::Yes) {
    return;
  }
  QString error;
  const velto::config::WireGuardProfiles* store = network::guiWireGuardProfiles(&error);
  if (store == nullptr) {
    reportStorageError(tr("Profiles not removed"), error);
    return;
  }
  // Lists the store afresh instead of using the count from the last load. If the listing fails
  // nothing is removed, and the reload at the end shows the error.
  if (auto listing = store->list()) {
    int kept = 0;
    for (const velto::config::UnreadableObject& entry : listing->unreadable) {
      // An entry whose id is unknown cannot be addressed and is kept. For the others the reference
      // count applies as it does for a normal deletion, so a damaged profile that is still named
      // by a connection stays.
      if (!entry.id || !store->eraseUnreadable(*entry.id, countProfileReferences)) {
        ++kept;
      }
    }
    if (kept > 0) {
      reportStorageError(
          tr("Profiles not removed"),
          tr("%n damaged profile(s) were kept: they are used by connections, written by a newer "
             "VELTO version, or not removable.",
             nullptr, kept));
    }
  }
  refreshFromStorage();
}

// --- Status and telemetry ---

QString WireGuardVpnSettingsWidget::stateWord(int state) const {
  // The state is passed as an int that the callers cast from the runtime enumeration. A value
  // outside the enumeration gives an empty string.
  switch (static_cast<WireGuardRuntimeStatus::State>(state)) {
    case WireGuardRuntimeStatus::State::NotStarted:
      return tr("Not started");
    case WireGuardRuntimeStatus::State::Stopped:
      return tr("Stopped");
    case WireGuardRuntimeStatus::State::Starting:
      return tr("Starting");
    case WireGuardRuntimeStatus::State::Running:
      return tr("Running");
    case WireGuardRuntimeStatus::State::Failed:
      return tr("Error");
    case WireGuardRuntimeStatus::State::Suspended:
      return tr("Stopped by you");
  }
  return {};
}

QLabel* WireGuardVpnSettingsWidget::valueLabel(const char* objectName) const {
  // Finds a value label by the object name given in buildTunnelSection. Callers use the result
  // without a check, so the name must be one from that table.
  return findChild<QLabel*>(QString::fromLatin1(objectName));
}

// Shows the runtime state of the selected profile: state text, active connections, error, switch
// and telemetry. It also decides whether the polling timer runs, so it must be called after
// changes to the selection, the tunnel state or the visibility of the page.
void WireGuardVpnSettingsWidget::refreshStatus() {
  WireGuardRuntimeStatus* status = WireGuardRuntimeStatus::instance();
  const WireGuardRuntimeStatus::Snapshot snapshot = status->snapshot(selectedId_);
  errorLine_->setText(snapshot.error);
  errorLine_->setVisible(!snapshot.error.isEmpty());
  QStringList names = status->connections(selectedId_);
  for (QString& name : names) {
    if (name.isEmpty()) {
      name = tr("Unnamed connection");
    }
  }
  valueLabel("wireguardVpnActiveConsumers")
      ->setText(names.isEmpty() ? tr("None") : names.join(QLatin1Char('\n')));
  QLabel* stateRow = valueLabel("wireguardVpnTunnelState");
  stateRow->setText(stateWord(static_cast<int>(snapshot.state)));
  using State = WireGuardRuntimeStatus::State;
  switch (snapshot.state) {
    case State::NotStarted:
      statusInfo_->setText(tr("No tunnel has been started for this profile."));
      break;
    case State::Stopped:
      statusInfo_->setText(tr("No tunnel is currently running for this profile."));
      break;
    case State::Starting:
      statusInfo_->setText(tr("A WireGuard tunnel is starting. Peer reachability is not yet confirmed."));
      break;
    case State::Running:
      // Running says only that the local tunnel is up. Reaching the peer is claimed once at least
      // one connection has had an HTTP response; refreshTelemetry may refine the text when a
      // handshake is known.
      statusInfo_->setText(
          snapshot.reachableConnections >= 1
              ? tr("An HTTP response was received through WireGuard.")
              : tr("The local WireGuard tunnel is running. Peer reachability is not yet confirmed."));
      break;
    case State::Failed:
      statusInfo_->setText(tr("The last WireGuard tunnel attempt failed."));
      break;
    case State::Suspended: {
      const QStringList refused = status->refusedConnections(selectedId_);
      statusInfo_->setText(refused.isEmpty()
                               ? tr("The tunnel is stopped until you start it again. Connections that use "
                                    "this profile fail with a "
                                    "notice instead of starting it; none fell back to a direct connection.")
                               : tr("The tunnel is stopped until you start it again. These connections could "
                                    "not connect and did not "
                                    "fall back to a direct connection:\n%1")
                                     .arg(refused.join(QLatin1Char('\n'))));
      // Overrides the visibility set at the top of the method: the tunnel was stopped on purpose,
      // so an error from before is not shown beside that explanation.
      errorLine_->hide();
      break;
    }
  }
  const Profile* profile = findProfile(selectedId_);
  // A draft is unknown outside this page, so there is no tunnel to switch for it.
  tunnelToggle_->setEnabled(profile != nullptr && !profile->draft);
  // States other than Suspended offer "Stop", even when no tunnel runs, because stopping also
  // keeps connections from starting one later in the session.
  if (snapshot.state == State::Suspended) {
    tunnelToggle_->setText(tr("Start tunnel"));
    tunnelToggle_->setToolTip(
        tr("Allow connections to start this profile's tunnel again; they reconnect at once."));
  } else {
    tunnelToggle_->setText(tr("Stop tunnel"));
    tunnelToggle_->setToolTip(
        tr("Stop this profile's tunnel and keep it stopped for this session. Connections that "
           "use it fail with a notice; none falls back to a direct connection."));
  }
  const bool running = snapshot.state == State::Running;
  // Called after the switch above, because it may replace the status text with the one about a
  // completed handshake.
  refreshTelemetry(running);
  if (running && isVisible()) {
    // Starting an active timer would begin its interval again, so frequent status signals could
    // keep postponing the next poll.
    if (!refreshTimer_->isActive()) {
      refreshTimer_->start();
    }
  } else {
    refreshTimer_->stop();
  }
}

// Fills the telemetry rows and collects notices about likely problems. When the tunnel is not
// running or reports nothing, the rows show a dash and the rate measurement is reset. Rates come
// from the difference between two samples, so the first call for a tunnel can only say that it is
// measuring.
void WireGuardVpnSettingsWidget::refreshTelemetry(bool running) {
  static const char* const telemetryRows[] = {"wireguardVpnLastHandshake", "wireguardVpnTraffic",
                                              "wireguardVpnThroughput",    "wireguardVpnPeerEndpoint",
                                              "wireguardVpnKeepalive",     "wireguardVpnUptime",
                                              "wireguardVpnRelays"};
  QStringList notices;
  WireGuardRuntimeStatus::TunnelTelemetry telemetry;
  if (!running || !WireGuardRuntimeStatus::instance()->telemetry(selectedId_, telemetry)) {
    for (const char* row : telemetryRows) {
      valueLabel(row)->setText(QStringLiteral("\u2014"));
    }
    valueLabel("wireguardVpnLastHandshake")->setToolTip(QString());
    valueLabel("wireguardVpnTraffic")->setToolTip(QString());
    // Forgetting the sample makes the next measurement start afresh instead of averaging over the
    // pause.
    sample_ = TelemetrySample();
    if (running) {
      notices << tr("The embedded WireGuard engine did not report telemetry.");
    }
  } else {
    const qint64 now = wallClockMs();
    // Rates use the elapsed clock and ages use the wall clock, because telemetry timestamps are
    // Unix times while a rate needs only the distance between two samples.
    const qint64 t = clock_.elapsed();
    const qint64 sinceStart = now - telemetry.startedUnixMs;
    // Whole seconds, rounded down: 1500 ms gives 1. Less than a second, or a negative value after
    // the system clock was set back, gives 0.
    const qint64 uptime = sinceStart >= 1000 ? sinceStart / 1000 : 0;
    // The old sample is comparable only for the same profile and the same tunnel start. After a
    // restart the counters begin again, so a new base is taken.
    if (sample_.valid && sample_.profileId == selectedId_ &&
        sample_.startedUnixMs == telemetry.startedUnixMs) {
      // At least 500 ms must lie between samples. A status signal shortly after a timer tick would
      // otherwise give a jumpy rate from a tiny interval; in that case the old base and the last
      // rate stay. For example, 20480 more bytes after 1000 ms give 20480 bytes per second, shown
      // as 20.0 KiB/s.
      if (t - sample_.sampleMs > 499) {
        const double interval = static_cast<double>(t - sample_.sampleMs) / 1000.0;
        // A counter that has gone down gives a rate of 0, so the subtraction does not run below
        // zero.
        sample_.rxRate = telemetry.rxBytes >= sample_.rxBytes
                             ? static_cast<double>(telemetry.rxBytes - sample_.rxBytes) / interval
                             : 0.0;
        sample_.txRate = telemetry.txBytes >= sample_.txBytes
                             ? static_cast<double>(telemetry.txBytes - sample_.txBytes) / interval
                             : 0.0;
        sample_.rxBytes = telemetry.rxBytes;
        sample_.txBytes = telemetry.txBytes;
        sample_.sampleMs = t;
        sample_.rateValid = true;
      }
    } else {
      // The first sample sets the base only. The last two values mark the sample as valid and the
      // rate as not yet known, and their position must match the member order of the struct.
      sample_ = TelemetrySample{
          selectedId_, telemetry.startedUnixMs, t, telemetry.rxBytes, telemetry.txBytes, 0.0, 0.0, true,
          false};
    }
    QLabel* handshake = valueLabel("wireguardVpnLastHandshake");
    // A timestamp below 1 stands for no handshake so far, not for a date in 1970.
    if (telemetry.lastHandshakeUnixMs < 1) {
      handshake->setText(tr("None yet"));
      handshake->setToolTip(QString());
      // For the first 14 seconds the page only says it is waiting; from 15 seconds on it suggests
      // what to check.
      notices << (uptime > 14
                      ? tr("No WireGuard handshake has completed. Check the peer endpoint and both public "
                           "keys, and that outgoing UDP to the peer is not blocked by a firewall.")
                      : tr("Waiting for the first WireGuard handshake\u2026"));
    } else {
      const qint64 sinceHandshake = now - telemetry.lastHandshakeUnixMs;
      const qint64 age = sinceHandshake >= 1000 ? sinceHandshake / 1000 : 0;
      handshake->setText(tr("%1 ago").arg(durationText(age)));
      handshake->setToolTip(locale().toString(QDateTime::fromMSecsSinceEpoch(telemetry.lastHandshakeUnixMs),
                                              QLocale::LongFormat));
      // Exactly 180 seconds is still accepted. Beyond that the keepalive setting decides the
      // meaning: with keepalive on, traffic should have renewed the session, so the peer is
      // probably gone, while an idle tunnel without keepalive is normal.
      if (age > 180) {
        notices
            << (telemetry.persistentKeepalive != 0
                    ? tr("The last handshake is older than 3 minutes although keepalive is enabled. "
                         "WireGuard "
                         "renews sessions every 2 minutes, so the peer has probably become unreachable.")
                    : tr("No recent handshake: keepalive is off, so WireGuard only renews the session while "
                         "traffic flows. This is normal for an idle tunnel."));
      }
    }
    QLabel* traffic = valueLabel("wireguardVpnTraffic");
    traffic->setText(
        tr("%1 received \u00b7 %2 sent")
            .arg(dataSizeText(telemetry.rxBytes, locale()), dataSizeText(telemetry.txBytes, locale())));
    traffic->setToolTip(
        tr("Encrypted WireGuard traffic of this tunnel since it started (%1), including WireGuard and TCP/IP "
           "overhead. Only connections that use this profile are counted. Map tiles and terrain a map server "
           "downloads from the internet itself, and data served from caches, do not pass through the tunnel "
           "and "
           "are not counted. Stopping or restarting the tunnel resets the counters.")
            .arg(locale().toString(QDateTime::fromMSecsSinceEpoch(telemetry.startedUnixMs),
                                   QLocale::ShortFormat)));
    valueLabel("wireguardVpnThroughput")
        ->setText(sample_.rateValid
                      ? tr("%1 in \u00b7 %2 out").arg(rateText(sample_.rxRate), rateText(sample_.txRate))
                      : tr("Measuring\u2026"));
    valueLabel("wireguardVpnPeerEndpoint")
        ->setText(telemetry.endpoint.isEmpty() ? QStringLiteral("\u2014") : telemetry.endpoint);
    valueLabel("wireguardVpnKeepalive")
        ->setText(telemetry.persistentKeepalive == 0
                      ? tr("Off")
                      : tr("Every %1").arg(durationText(static_cast<qint64>(telemetry.persistentKeepalive))));
    valueLabel("wireguardVpnUptime")->setText(durationText(uptime));
    valueLabel("wireguardVpnRelays")
        ->setText(tr("%1 open \u00b7 %2 total \u00b7 %3 failed")
                      .arg(QString::number(telemetry.activeProxyConnections),
                           QString::number(telemetry.acceptedProxyConnections),
                           QString::number(telemetry.failedProxyDials)));
    if (telemetry.failedProxyDials != 0) {
      notices << tr("Connections through the tunnel failed: %1. The peer did not route them to the service, "
                    "or the "
                    "service refused them. Check AllowedIPs and the service address.")
                     .arg(QString::number(telemetry.failedProxyDials));
    }
    // Replaces the text set by refreshStatus in the case between its two versions: the peer has
    // answered the handshake, but no HTTP response has come through yet.
    if (WireGuardRuntimeStatus::instance()->snapshot(selectedId_).reachableConnections == 0 &&
        telemetry.lastHandshakeUnixMs > 0) {
      statusInfo_->setText(
          tr("The WireGuard peer completed a handshake. No HTTP response has been received through it yet."));
    }
  }
  telemetryNotice_->setText(notices.join(QLatin1Char('\n')));
  telemetryNotice_->setVisible(!notices.isEmpty());
}

// Shows the two largest units and drops the rest: 59 gives "59 s", 60 gives "1 min 0 s", 3725
// gives "1 h 2 min" and 90000 gives "1 d 1 h". Callers clamp their values, so negative input is
// not expected.
QString WireGuardVpnSettingsWidget::durationText(qint64 seconds) const {
  if (seconds <= 59) {
    return tr("%1 s").arg(seconds);
  }
  if (seconds <= 3599) {
    return tr("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
  }
  if (seconds <= 86399) {
    return tr("%1 h %2 min").arg(seconds / 3600).arg((seconds % 3600) / 60);
  }
  return tr("%1 d %2 h").arg(seconds / 86400).arg((seconds % 86400) / 3600);
}

QString WireGuardVpnSettingsWidget::dataSizeText(quint64 bytes, const QLocale& locale) {
  // The macro marks the strings for the translation tools, as tr is called below with a variable
  // they cannot read. The context must match the class name for the lookup to succeed. The order
  // gives the power of 1024.
  static const char* const units[] = {
      QT_TRANSLATE_NOOP("velto::app::WireGuardVpnSettingsWidget", "%1 B"),
      QT_TRANSLATE_NOOP("velto::app::WireGuardVpnSettingsWidget", "%1 KiB"),
      QT_TRANSLATE_NOOP("velto::app::WireGuardVpnSettingsWidget", "%1 MiB"),
      QT_TRANSLATE_NOOP("velto::app::WireGuardVpnSettingsWidget", "%1 GiB"),
      QT_TRANSLATE_NOOP("velto::app::WireGuardVpnSettingsWidget", "%1 TiB"),
      QT_TRANSLATE_NOOP("velto::app::WireGuardVpnSettingsWidget", "%1 PiB"),
      QT_TRANSLATE_NOOP("velto::app::WireGuardVpnSettingsWidget", "%1 EiB"),
  };
  QLocale plain = locale;
  // Without this, values from 1000 to 1023 would get a thousands separator in many languages.
  plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
  if (bytes <= 1023) {
    return tr(units[0]).arg(plain.toString(bytes));
  }
  double value = static_cast<double>(bytes);
  int unit = 0;
  // Stops at index 6, the last unit. The largest 64-bit count is just under 16 EiB, so that unit
  // is enough.
  while (value >= 1024.0 && unit < 6) {
    value /= 1024.0;
    ++unit;
  }
  // Keeps about three significant digits: 1536 bytes give 1.50 KiB, 10240 give 10.0 KiB and 204800
  // give 200 KiB.
  int decimals = value < 10 ? 2 : value < 100 ? 1 : 0;
  if (unit < 6) {
    const double scale = std::pow(10.0, decimals);
    // Rounding for display can reach the next unit. 1048575 bytes are 1023.999 KiB and would be
    // shown as 1024 KiB; moving up one unit shows 1.00 MiB instead.
    if (std::round(value * scale) / scale >= 1024.0) {
      value /= 1024.0;
      ++unit;
      decimals = 2;
    }
  }
  return tr(units[unit]).arg(plain.toString(value, 'f', decimals));
}

QString WireGuardVpnSettingsWidget::rateText(double bytesPerSecond) const {
  // Negative rates count as 0, since the value is converted to an unsigned number. Adding 0.5
  // rounds to the nearest byte, so 1023.6 becomes 1024 and is shown as 1.00 KiB/s.
  const double rate = bytesPerSecond < 0 ? 0.0 : bytesPerSecond;
  return tr("%1/s").arg(dataSizeText(static_cast<quint64>(rate + 0.5), locale()));
}

void WireGuardVpnSettingsWidget::refreshUsage() {
  // Cleared before the early returns, so that rows of the previous profile do not stay for a draft
  // or an empty selection.
  usedBy_->clear();
  if (selectedId_.isEmpty()) {
    return;
  }
  const auto entry = usage_.constFind(selectedId_);
  // No entry means the profile is a draft, as refreshFromStorage creates entries only for stored
  // ones. Connections can refer only to a stored id.
  if (entry == usage_.constEnd()) {
    usageLine_->setText(tr("Save the profile before connections can use it."));
    return;
  }
  const qsizetype count = entry->size();
  usageLine_->setText(
      count == 0
          ? tr("No configured connection uses this profile. Choose it as the connection of a ZOFTA source "
               "(Projects) or of a MAP connection (Settings \u2192 Map Settings).")
      : count == 1
          ? tr("Used by 1 configured connection. This does not imply an active tunnel.")
          : tr("Used by %1 configured connections. This does not imply an active tunnel.").arg(count));
  for (const ServiceReference& reference : *entry) {
    auto* item =
        new QTreeWidgetItem(usedBy_, QStringList{reference.name, reference.type, reference.endpoint});
    // The id is kept in the first column, where the itemActivated handler reads it.
    item->setData(0, Qt::UserRole, reference.serviceId);
  }
}

// Rebuilds the rows from the in-memory profiles, their usage and the current tunnel states, and
// marks the row of selectedId_ again. It reads nothing from storage, so it is cheap enough for
// each status signal.
void WireGuardVpnSettingsWidget::refreshProfileList() {
  // Clearing the list and setting the row emit currentItemChanged. Without the guard,
  // onSelectionChanged would take the emptied list for a new choice.
  rebuildingList_ = true;
  list_->clear();
  // Stays -1 if the selected id is not in the list, which leaves the list without a current row.
  int current = -1;
  for (const Profile& profile : profiles_) {
    QString usage;
    const auto entry = usage_.constFind(profile.id);
    if (entry == usage_.constEnd()) {
      usage = tr("Not saved yet");
    } else if (entry->isEmpty()) {
      usage = tr("Not used");
    } else if (entry->size() == 1) {
      usage = tr("Used by 1 connection");
    } else {
      usage = tr("Used by %1 connections").arg(entry->size());
    }
    const QString state =
        stateWord(static_cast<int>(WireGuardRuntimeStatus::instance()->snapshot(profile.id).state));
    // The four values go into a single arg call, which fills the places in one pass, so a profile
    // name containing "%1" is not mistaken for a placeholder.
    auto* item =
        new QListWidgetItem(QStringLiteral("%1%2\n%3 \u00b7 %4")
                                .arg(profile.name, profile.draft ? tr(" (draft)") : QString(), usage, state),
                            list_);
    item->setData(Qt::UserRole, profile.id);
    item->setToolTip(profile.description);
    if (profile.id == selectedId_) {
      // The constructor has just appended the item, so its row is the last one.
      current = list_->count() - 1;
    }
  }
  list_->setCurrentRow(current);
  rebuildingList_ = false;
}

// Enables the buttons and updates the validation text from the edit fields. It runs on each change
// and parses the whole configuration each time. A name that is empty or taken disables saving
// without a message here; the message below concerns the configuration alone.
void WireGuardVpnSettingsWidget::refreshControls() {
  if (loading_) {
    return;
  }
  const Profile* profile = findProfile(selectedId_);
  deleteButton_->setEnabled(profile != nullptr);
  if (profile == nullptr) {
    revertButton_->setEnabled(false);
    saveButton_->setEnabled(false);
    validation_->clear();
    return;
  }
  const bool changed = hasChanges();
  revertButton_->setEnabled(changed);
  QString warnings;
  const QString error = configurationValidation(currentConfiguration(), &warnings);
  const QString name = nameEdit_->text().trimmed();
  bool nameAcceptable = !name.isEmpty();
  for (const Profile& other : profiles_) {
    // The same rule as in saveProfile, which checks again before it writes.
    if (other.id != profile->id && QString::compare(other.name, name, Qt::CaseInsensitive) == 0) {
      nameAcceptable = false;
    }
  }
  saveButton_->setEnabled(nameAcceptable && changed && error.isEmpty());
  if (!error.isEmpty()) {
    validation_->setText(error);
  } else {
    QString text =
        tr("The embedded WireGuard client can use this profile. This is not a connectivity check.");
    // Warnings do not prevent saving; they are added under the confirmation. When there is an
    // error, only the error is shown.
    if (!warnings.isEmpty()) {
      text += QLatin1Char('\n') + warnings;
    }
    validation_->setText(text);
  }
}

void WireGuardVpnSettingsWidget::showProfileStatus(const QString& profileId) {
  for (int row = 0; row < list_->count(); ++row) {
    if (list_->item(row)->data(Qt::UserRole).toString() == profileId) {
      // Goes through the normal selection change, including the question about unsaved changes. An
      // id that is not listed changes nothing.
      list_->setCurrentRow(row);
      break;
    }
  }
  // True only if the change of selection went through. If the user chose to keep editing, the tab
  // is left alone as well.
  if (profileId == selectedId_) {
    details_->setCurrentIndex(0);
  }
}

// --- The configuration editor ---

const QString& WireGuardVpnSettingsWidget::privateKeyMask() {
  // The mask has a fixed length whatever the length of the real value, so it does not give that
  // away. showConfiguration writes it and currentConfiguration looks for exactly this string, so
  // both must use this one definition. Base64 has no bullet character, so a real key cannot equal
  // it.
  static const QString mask(44, QChar(0x2022));
  return mask;
}

// Finds the value of a secret key line as a half-open range and returns false for other lines,
// leaving start and end untouched. In "PrivateKey = abc # x" the comment sign is at 17 and the
// equals sign at 11, so trimming gives start 13 and end 16. A key line without a value returns
// true with start equal to end.
bool WireGuardVpnSettingsWidget::privateKeyValueSpan(const QString& line, qint64& start, qint64& end) {
  const qsizetype hash = line.indexOf(QLatin1Char('#'));
  const qsizetype contentEnd = hash < 0 ? line.size() : hash;
  // The first equals sign separates key and value; later ones, such as the padding at the end of a
  // base64 key, stay in the value. An equals sign after the comment sign belongs to the comment.
  const qsizetype equals = line.indexOf(QLatin1Char('='));
  if (equals < 0 || equals >= contentEnd) {
    return false;
  }
  // Both keys of a profile are secrets: the interface's private key and a peer's preshared key.
  const QString key = line.left(equals).trimmed();
  // Case is ignored here, so a key spelled "privatekey" is masked too, although the highlighter
  // colours it as unknown.
  if (QString::compare(key, QLatin1String("PrivateKey"), Qt::CaseInsensitive) != 0 &&
      QString::compare(key, QLatin1String("PresharedKey"), Qt::CaseInsensitive) != 0) {
    return false;
  }
  qsizetype s = equals + 1;
  while (s < contentEnd && line[s].isSpace()) {
    ++s;
  }
  qsizetype e = contentEnd;
  while (e > s && line[e - 1].isSpace()) {
    --e;
  }
  start = s;
  end = e;
  return true;
}

// Puts the text into the editor, masked unless keys are shown, and remembers the masked values in
// line order for currentConfiguration. The text passed in must contain the real keys, and
// privateKeyShown_ must already have its new value.
void WireGuardVpnSettingsWidget::showConfiguration(const QString& text) {
  hiddenPrivateKeys_.clear();
  if (privateKeyShown_) {
    editor_->setPlainText(text);
    return;
  }
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& line : lines) {
    qint64 start = 0;
    qint64 end = 0;
    // An empty value stays visible as empty, so the user can see that the key is missing.
    if (privateKeyValueSpan(line, start, end) && end > start) {
      hiddenPrivateKeys_ << line.mid(start, end - start);
      line.replace(start, end - start, privateKeyMask());
    }
  }
  editor_->setPlainText(lines.join(QLatin1Char('\n')));
}

void WireGuardVpnSettingsWidget::setPrivateKeyVisible(bool visible) {
  if (privateKeyShown_ == visible) {
    return;
  }
  // Read before the flag changes, because currentConfiguration uses the flag to decide whether
  // keys have to be put back. Read afterwards, the mask itself would be taken for the key.
  const QString text = currentConfiguration();
  const QTextCursor cursor = editor_->textCursor();
  const int blockNumber = cursor.blockNumber();
  const int column = cursor.positionInBlock();
  const int scroll = editor_->verticalScrollBar()->value();
  // The earlier value is restored instead of false, so a call made during loading would not end
  // the muting too soon.
  const bool wasLoading = loading_;
  loading_ = true;
  privateKeyShown_ = visible;
  // Replacing the text resets the cursor, the scroll position and the undo history. The first two
  // are restored below.
  showConfiguration(text);
  loading_ = wasLoading;
  // Masking changes the length of lines but not their number, so the block number still points to
  // the same line. The column may now lie beyond the end and is limited; a block's length includes
  // its separator, so a length of 21 allows columns up to 20.
  const QTextBlock block = editor_->document()->findBlockByNumber(blockNumber);
  if (block.isValid()) {
    QTextCursor restored(block);
    restored.setPosition(block.position() + std::max(0, std::min(column, block.length() - 1)));
    editor_->setTextCursor(restored);
  }
  // Set after the cursor, because moving the cursor can scroll the editor to make it visible.
  editor_->verticalScrollBar()->setValue(scroll);
  refreshPrivateKeyControls();
  refreshControls();
}

void WireGuardVpnSettingsWidget::refreshPrivateKeyControls() {
  {
    // The button follows privateKeyShown_ here, not the other way round, so its toggled signal is
    // held back for this change.
    const QSignalBlocker blocker(showPrivateKey_);
    showPrivateKey_->setChecked(privateKeyShown_);
  }
  showPrivateKey_->setText(privateKeyShown_ ? tr("Hide private key") : tr("Show/edit private key"));
  editorCaption_->setText(
      privateKeyShown_ ? tr("WireGuard .conf (the private key is visible)")
                       : tr("WireGuard .conf (the private key is hidden and kept unchanged when you save)"));
}

// Returns an empty string if the configuration can be used, otherwise the reason to show. Simple
// checks come first, so the parser does not see empty or oversized text. If warnings is given, it
// is cleared at the start and filled only when the parser has run.
QString WireGuardVpnSettingsWidget::configurationValidation(const QString& text, QString* warnings) const {
  if (warnings != nullptr) {
    warnings->clear();
  }
  const QByteArray bytes = text.toUtf8();
  if (bytes.trimmed().isEmpty()) {
    return tr("Enter or import a WireGuard configuration.");
  }
  // The limit counts UTF-8 bytes, not characters, so text with non-ASCII comments reaches it
  // earlier.
  if (bytes.size() > network::wireGuardConfMaxBytes) {
    return tr("The configuration exceeds the 2 MiB limit.");
  }
  if (bytes.contains('\0')) {
    return tr("The configuration must not contain NUL characters.");
  }
  const network::WireGuardConfParseResult parsed = network::parseWireGuardConf(bytes);
  QString reason;
  QStringList collected;
  for (const network::WireGuardConfDiagnostic& finding : parsed.diagnostics) {
    const QString findingText = finding.line != 0
                                    ? tr("Line %1: %2").arg(QString::number(finding.line), finding.message)
                                    : finding.message;
    // Only the first error is reported, while up to five other findings are collected, which keeps
    // the message under the editor short.
    if (finding.severity == network::WireGuardConfSeverity::Error) {
      if (reason.isEmpty()) {
        reason = findingText;
      }
    } else if (collected.size() < 5) {
      collected << findingText;
    }
  }
  if (warnings != nullptr) {
    *warnings = collected.join(QLatin1Char('\n'));
  }
  // The parser's flag decides, not the collected text, so a failure without an error finding still
  // blocks saving and gets a general reason.
  if (parsed.hasErrors) {
    return reason.isEmpty() ? tr("The embedded WireGuard client cannot use this profile.") : reason;
  }
  return {};
}

// Sets the texts in the current language, both at construction and after a language change. Labels
// without a member are found by object name. It does not reload the edit fields, so unsaved edits
// survive a change of language.
void WireGuardVpnSettingsWidget::retranslate() {
  title_->setText(tr("WireGuard VPN"));
  introduction_->setText(
      tr("Import and manage reusable WireGuard profiles. Services can share a profile without "
         "creating separate configurations."));
  storageNotice_->setText(
      tr("Profiles are stored in your VELTO configuration, including their private keys. The "
         "files are readable only by your user account but are not encrypted; treat backups of "
         "the configuration as secret."));
  removeDamaged_->setText(tr("Remove damaged\u2026"));
  emptySelection_->setText(tr("No profile selected. Import a .conf file or create a new profile."));
  newButton_->setText(tr("New"));
  importButton_->setText(tr("Import\u2026"));
  deleteButton_->setText(tr("Delete"));
  saveButton_->setText(tr("Save changes"));
  revertButton_->setText(tr("Revert"));
  details_->setTabText(0, tr("Status"));
  details_->setTabText(1, tr("Configuration"));
  tunnelSection_->setTitle(tr("Tunnel status"));
  usageSection_->setTitle(tr("Used by"));
  findChild<QLabel*>(QStringLiteral("wireguardVpnNameCaption"))->setText(tr("Profile name"));
  findChild<QLabel*>(QStringLiteral("wireguardVpnDescriptionCaption"))->setText(tr("Description"));
  // The button and caption texts depend on whether keys are shown, so they are set where that
  // state is known.
  refreshPrivateKeyControls();
  const std::pair<const char*, QString> captions[] = {
      {"wireguardVpnStateCaption", tr("Tunnel")},
      {"wireguardVpnConsumersCaption", tr("Used by now")},
      {"wireguardVpnHandshakeCaption", tr("Last handshake")},
      {"wireguardVpnTrafficCaption", tr("Traffic")},
      {"wireguardVpnThroughputCaption", tr("Throughput")},
      {"wireguardVpnPeerEndpointCaption", tr("Peer endpoint")},
      {"wireguardVpnKeepaliveCaption", tr("Keepalive")},
      {"wireguardVpnUptimeCaption", tr("Uptime")},
      {"wireguardVpnRelaysCaption", tr("Relayed connections")},
  };
  for (const auto& [objectName, text] : captions) {
    findChild<QLabel*>(QString::fromLatin1(objectName))->setText(text);
  }
  usedBy_->setHeaderLabels({tr("Service"), tr("Type"), tr("Endpoint")});
  // These views build their texts from data, so they are filled again instead of being given fixed
  // strings.
  refreshProfileList();
  refreshUsage();
  refreshStatus();
  refreshControls();
}

// --- Events ---

bool WireGuardVpnSettingsWidget::eventFilter(QObject* watched, QEvent* event) {
  // Recolours the text when the editor's palette changes, for example between a light and a dark
  // theme. The event is passed on in either case, so the editor still handles it.
  if (watched == editor_ && highlighter_ != nullptr &&
      (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)) {
    highlighter_->updatePalette(editor_->palette());
  }
  return QWidget::eventFilter(watched, event);
}

void WireGuardVpnSettingsWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A spontaneous event comes from the window system, such as restoring a minimised window, and
  // does not reload the store. When the application itself shows the page, profiles may have
  // changed elsewhere and are read again.
  if (!event->spontaneous()) {
    refreshFromStorage();
  }
  // Also starts the polling timer again if the selected tunnel is running, since hideEvent has
  // stopped it.
  refreshStatus();
}

void WireGuardVpnSettingsWidget::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Telemetry nobody can see need not be polled. The tunnel itself is not affected.
  refreshTimer_->stop();
}

void WireGuardVpnSettingsWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Change events can arrive before buildPage has created the labels, and retranslate needs them
  // to exist.
  if (event->type() == QEvent::LanguageChange && title_ != nullptr) {
    retranslate();
  }
}

}  // namespace velto::app
