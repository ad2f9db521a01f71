/*
 * Provides the tabbed panel that entity inspectors build on: five scrollable pages, groups of
 * widgets placed on them, and the traffic between those widgets and HydraulicData. An inspector
 * adds groups and calls a bind function, which records the entity's kind and UUID, fills the
 * general editors and connects them. User edits leave through editField, while change signals for
 * the same entity lead back to the refresh functions, which block the general editors' signals so
 * that showing a value does not store it. Widgets of a group that was not added stay null and are
 * tested for. Texts registered with LiveUiText are set again when the language changes.
 */
#include <velto/app/live_ui_text.h>
#include <velto/app/widgets/coordinate_numeric_spin_box.h>
#include <velto/app/widgets/entity_details_text.h>
#include <velto/app/widgets/entity_details_widget.h>
#include <velto/app/widgets/unit_aware_view.h>
#include <velto/units/unit_profile_manager.h>
#include <velto/units/units.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace velto::app {

namespace {

// A QDateEdit cannot be empty, so this date stands for "no date". It is also the minimum of the
// date editors, which makes them show their special text for it, and optionalDate turns it back
// into an empty value.
const QDate kNoDate(100, 1, 1);

// Blocks a widget's signals and restores the state it had before, not simply "unblocked".
class BlockedSignals {
public:
  // Accepts null, as the editors may not exist. blockSignals returns the former state, so with two
  // guards on one object the inner one remembers "blocked" and leaves it blocked, and the outer
  // one finally restores the state before both.
  explicit BlockedSignals(QObject* object)
      : object_(object), previous_(object && object->blockSignals(true)) {}
  ~BlockedSignals() {
    if (object_) {
      object_->blockSignals(previous_);
    }
  }
  // A copy would restore the state a second time, possibly while the original guard is still
  // needed.
  BlockedSignals(const BlockedSignals&) = delete;
  BlockedSignals& operator=(const BlockedSignals&) = delete;

private:
  QObject* object_;
  bool previous_;
};

// The callback keeps the bare pointer, so text has to be a string literal or live as long as the
// widget. Callers must mark it with the context "EntityInspectorPresentation", because the
// translation is looked up there.
void bindToolTip(QWidget* widget, const char* text) {
  velto::app::LiveUiText::bind(widget, [widget, text] {
    widget->setToolTip(QCoreApplication::translate("EntityInspectorPresentation", text));
  });
}

// Date and minimum are both set to kNoDate, so a new editor starts as not set. It has no parent
// yet; adding it to the layout of a group box gives it one.
QDateEdit* newDateEdit() {
  auto* edit = new QDateEdit();
  edit->setCalendarPopup(true);
  edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  edit->setMinimumDate(kNoDate);
  edit->setDate(kNoDate);
  velto::app::LiveUiText::bind(edit, [edit] {
    // Qt shows the special text in place of the date while the editor is at its minimum.
    edit->setSpecialValueText(QCoreApplication::translate("EntityInspectorPresentation", "[Not set]"));
  });
  return edit;
}

struct TabRow {
  const char* icon;
  const char* toolTip;
};

// The row number is the page number: the layout functions below use the same five indices, so a
// tab moved here has to be moved there too. The texts are used as tooltips, since the tabs
// themselves show an icon alone.
constexpr TabRow kTabs[5] = {
    {":/icon/details_dash.png", QT_TRANSLATE_NOOP("LiveUiText", "General")},
    {":/icon/settings_2.png", QT_TRANSLATE_NOOP("LiveUiText", "Hydraulic Input")},
    {":/icon/sim_meas.png", QT_TRANSLATE_NOOP("LiveUiText", "Hydraulic Simulation & Measurement")},
    {":/icon/details_quality.png", QT_TRANSLATE_NOOP("LiveUiText", "Water Quality Input")},
    {":/icon/sensor.png", QT_TRANSLATE_NOOP("LiveUiText", "Water Quality Simulation & Measurement")},
};

}  // namespace

// Creates the frame shared by all inspectors but no groups, and binds no entity. Until a bind
// function is called, the title stays empty.
EntityInspectorWidget::EntityInspectorWidget(HydraulicData* data, QWidget* parent)
    : QWidget(parent), hydraulicData_(data) {
  tabWidget = new QTabWidget(this);
  mainLayout = new QVBoxLayout(this);
  titleLabel = new QLabel(this);
  titleLabel->setObjectName(QStringLiteral("entityInspectorTitle"));
  for (Page& page : pages) {
    page.scroll = new QScrollArea(this);
    page.page = new QWidget();
    page.layout = new QVBoxLayout(page.page);
    page.scroll->setWidgetResizable(true);
    // The scroll area takes ownership of the page, which is why the page is made without a parent.
    // Its layout is already in place, as QScrollArea expects.
    page.scroll->setWidget(page.page);
    page.layout->setContentsMargins(6, 6, 6, 6);
    page.layout->setSpacing(4);
  }
  mainLayout->setContentsMargins(6, 6, 6, 6);
  mainLayout->setSpacing(4);
  tabWidget->setIconSize(QSize(40, 40));
  tabWidget->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab{    max-width: 40px;    padding: 5px;}"));
  for (int index = 0; index < 5; ++index) {
    tabWidget->addTab(pages[index].scroll, QIcon(QString::fromLatin1(kTabs[index].icon)), QString());
  }
  velto::app::LiveUiText::bind(titleLabel, [this] { refreshEntityTitle(); });
  velto::app::LiveUiText::bind(tabWidget, [this] {
    for (int index = 0; index < 5; ++index) {
      tabWidget->setTabToolTip(index, QCoreApplication::translate("LiveUiText", kTabs[index].toolTip));
    }
  });
  // These parts compose their texts from data, so they are refreshed as a whole when the language
  // changes.
  velto::app::LiveUiText::bind(tabWidget, [this] {
    refreshSimulation();
    refreshWaterQualitySimulation();
    refreshSimulationErrors();
    refreshSimulationWarnings();
    refreshDemandSummary();
  });
  velto::app::LiveUiText::bind(this, [this] {
    refreshTerrainElevationPresentation();
    refreshSourceTraceInputs();
  });
  connect(tabWidget, &QTabWidget::currentChanged, this, &EntityInspectorWidget::signalCurrentTabChanged);
  editRefusal = new QLabel(this);
  editRefusal->setObjectName(QStringLiteral("entityInspectorEditRefusal"));
  editRefusal->setWordWrap(true);
  editRefusal->setStyleSheet(QStringLiteral("color: #b00020;"));
  // Hidden until showEditOutcome reports an edit that was not accepted.
  editRefusal->hide();
  velto::app::LiveUiText::bind(editRefusal, [this] { refreshEditRefusal(); });
  mainLayout->addWidget(titleLabel);
  mainLayout->addWidget(editRefusal);
  mainLayout->addWidget(tabWidget);
}

// An accepted edit clears the stored result, so a later language change cannot bring back an old
// reason. The text is set before the label becomes visible, and the flag is returned for the
// caller to pass on.
bool EntityInspectorWidget::showEditOutcome(const HydraulicFieldEditResult& result) {
  editRefusalResult = result.accepted ? HydraulicFieldEditResult{} : result;
  refreshEditRefusal();
  editRefusal->setVisible(!result.accepted);
  return result.accepted;
}

void EntityInspectorWidget::refreshEditRefusal() {
  // Translated anew at each language change, with the reason.
  editRefusal->setText(
      QCoreApplication::translate("LiveUiText", "Not changed: %1").arg(editRefusalResult.reason()));
}

EntityInspectorWidget::~EntityInspectorWidget() {
  // The editors' bindings call back into this object. A focused editor commits when it loses
  // focus, and the base destructor would take the focus (or close the demands editor) only after
  // this object has stopped being an inspector; both happen here, while it still is one.
  delete demandsEditor.data();
  // The focused widget may belong to another part of the application; the ancestor test leaves the
  // focus alone unless it is inside this panel.
  if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) {
    focused->clearFocus();
  }
}

// Groups are appended to the page layouts, so on each page they appear in the order in which the
// inspector adds them.
QVBoxLayout* EntityInspectorWidget::layoutOverview() const {
  return pages[0].layout;
}
QVBoxLayout* EntityInspectorWidget::layoutConfiguration() const {
  return pages[1].layout;
}
QVBoxLayout* EntityInspectorWidget::layoutSimMeas() const {
  return pages[2].layout;
}
QVBoxLayout* EntityInspectorWidget::layoutQuality() const {
  return pages[3].layout;
}
QVBoxLayout* EntityInspectorWidget::layoutQualitySimMeas() const {
  return pages[4].layout;
}

// Ignores an index that has no tab, such as -1 or 5, and stays on the current one. A real change
// also emits signalCurrentTabChanged through the connection made in the constructor.
void EntityInspectorWidget::setCurrentTabIndex(int index) {
  if (index >= 0 && index < tabWidget->count()) {
    tabWidget->setCurrentIndex(index);
  }
}

void EntityInspectorWidget::onHeadlossFormulaChanged(HeadlossFormulas) {}

// Sizes the box by a number of characters and not by its longest entry, so a long item name does
// not force the panel to grow wider.
void EntityInspectorWidget::constrainComboWidth(QComboBox* box, int characters) {
  if (box) {
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(characters);
  }
}

void EntityInspectorWidget::constrainSpinWidth(QAbstractSpinBox* box, int pixels) {
  if (box) {
    box->setMaximumWidth(pixels);
  }
}

void EntityInspectorWidget::setTitle(const QString& title) {
  // The label receives rich text because of the bold tags, so the title is escaped; an ID with an
  // ampersand or angle bracket is then shown as it was typed.
  titleLabel->setText(QStringLiteral("<b>") + title.toHtmlEscaped() + QStringLiteral("</b>"));
}

void EntityInspectorWidget::refreshEntityTitle() {
  // The caption is empty until bindCommon sets it, and a language callback may arrive earlier.
  if (kindCaption.isEmpty()) {
    return;
  }
  // kindCaption holds the source text and serves as the lookup key, so it must not be stored
  // translated. The byte array has to stay alive during the call, which takes a bare pointer.
  // Caption "Valve" and ID "V-12" give "Valve V-12" when no translation applies.
  const QByteArray source = kindCaption.toUtf8();
  setTitle(QCoreApplication::translate("LiveUiText", source.constData()) + QLatin1Char(' ') + entityId);
}

// Reverses setOptionalDate: the minimum date means that no date is set. An editor that does not
// exist gives the same answer.
std::optional<QDate> EntityInspectorWidget::optionalDate(const QDateEdit* edit) const {
  if (!edit || edit->date() == edit->minimumDate()) {
    return std::nullopt;
  }
  return edit->date();
}

// Changing the date emits dateChanged, which is connected to an edit, so refreshHydraulicGeneral
// blocks the editor before calling this.
void EntityInspectorWidget::setOptionalDate(QDateEdit* edit, const std::optional<QDate>& date) {
  if (edit) {
    edit->setDate(date ? *date : edit->minimumDate());
  }
}

velto::units::UnitPresentationContext& EntityInspectorWidget::unitContext() const {
  return velto::units::UnitProfileManager::instance().context;
}

// ---- groups of the overview and configuration pages ----

void EntityInspectorWidget::addGroupOverviewImage(const QString& imagePath) {
  GroupBoxCollapsible* box = EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "General"));
  auto* grid = new QGridLayout(box);
  auto* image = new QLabel(box);
  const QPixmap pixmap(imagePath);
  // If the image cannot be loaded the label stays empty, and the group keeps its place and its
  // button.
  if (!pixmap.isNull()) {
    image->setPixmap(pixmap.scaledToHeight(100, Qt::SmoothTransformation));
  }
  image->setAlignment(Qt::AlignCenter);
  grid->addWidget(image, 0, 0, 1, 2);
  overviewLocateButton =
      velto::app::LiveUiText::caption<QPushButton>(QT_TRANSLATE_NOOP("LiveUiText", "Find on Map"), box);
  overviewLocateButton->setObjectName(QStringLiteral("entityInspectorOverviewLocate"));
  // Kept out of sight until a bind function connects it, as it has no entity to find before that.
  overviewLocateButton->setEnabled(false);
  overviewLocateButton->setVisible(false);
  grid->addWidget(overviewLocateButton, 1, 0, 1, 2);
  layoutOverview()->addWidget(box);
}

// Creates the editors without connecting them, so the initial values set here cannot reach the
// model. It has to run before the bind function, which connects the editors it finds at that
// moment.
void EntityInspectorWidget::addGroupGeneral(const QString& name) {
  GroupBoxCollapsible* box = EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "General"));
  box->setObjectName(QStringLiteral("entityInspectorGeneralGroup"));
  auto* grid = new QGridLayout(box);
  nameEdit = new QLineEdit(name, box);
  nameEdit->setObjectName(QStringLiteral("entityInspectorName"));
  modelRoleCombo = new QComboBox(box);
  modelRoleCombo->setObjectName(QStringLiteral("entityInspectorModelRole"));
  EntityInspectorText::addModelRoleChoices(modelRoleCombo);
  dateAddedEdit = newDateEdit();
  dateAddedEdit->setObjectName(QStringLiteral("entityInspectorDateAdded"));
  dateInstalledEdit = newDateEdit();
  dateInstalledEdit->setObjectName(QStringLiteral("entityInspectorDateInstalled"));
  enabledCheck = velto::app::LiveUiText::caption<QCheckBox>(QT_TRANSLATE_NOOP("LiveUiText", "Enabled"), box);
  enabledCheck->setObjectName(QStringLiteral("entityInspectorEnabled"));
  enabledCheck->setChecked(true);
  // Captions and editors are matched by position, so the two arrays have to keep the same order
  // and length.
  const char* captions[4] = {
      QT_TRANSLATE_NOOP("LiveUiText", "Name"), QT_TRANSLATE_NOOP("LiveUiText", "Model Role"),
      QT_TRANSLATE_NOOP("LiveUiText", "Date Added"), QT_TRANSLATE_NOOP("LiveUiText", "Installation<br>Date")};
  QWidget* editors[4] = {nameEdit, modelRoleCombo, dateAddedEdit, dateInstalledEdit};
  for (int row = 0; row < 4; ++row) {
    grid->addWidget(velto::app::LiveUiText::caption<QLabel>(captions[row], box), row, 0);
    grid->addWidget(editors[row], row, 1);
  }
  grid->addWidget(enabledCheck, 4, 0, 1, 2);
  bindToolTip(modelRoleCombo,
              QT_TRANSLATE_NOOP("EntityInspectorPresentation",
                                "Describes whether this entity represents a real asset, a planned asset, a "
                                "model-only helper, a boundary condition, or a temporary/testing element."));
  bindToolTip(dateAddedEdit, QT_TRANSLATE_NOOP("EntityInspectorPresentation",
                                               "Date the entity was added to the model. yyyy-MM-dd"));
  bindToolTip(dateInstalledEdit, QT_TRANSLATE_NOOP("EntityInspectorPresentation",
                                                   "Date the physical asset was installed. yyyy-MM-dd"));
  layoutConfiguration()->addWidget(box);
}

void EntityInspectorWidget::addGroupAlerts() {
  GroupBoxCollapsible* box = EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "Alerts"));
  box->setObjectName(QStringLiteral("entityInspectorAlertsGroup"));
  layoutOverview()->addWidget(box);
}

void EntityInspectorWidget::addGroupHistory() {
  GroupBoxCollapsible* box = EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "History"));
  box->setObjectName(QStringLiteral("entityInspectorHistoryGroup"));
  new QGridLayout(box);
  layoutOverview()->addWidget(box);
}

// Has to come after all groups. The stretch takes up the free height at the end of each page and
// pushes the groups to the top; a group added later would land below it.
void EntityInspectorWidget::addStretches() {
  for (Page& page : pages) {
    page.layout->addStretch();
  }
}

// ---- bindings ----

void EntityInspectorWidget::bindCommon(InfrastructureEntity kind, const QUuid& uuid, const QString& caption) {
  // Set before anything is refreshed, because the refresh functions look the entity up by kind and
  // UUID and return early while the UUID is null.
  entityKind = kind;
  entityUuid = uuid;
  kindCaption = caption;
  addGroupSimulationErrors();
  addGroupSimulationWarnings();
}

// Connects the general editors that exist to the given callbacks. Nodes, links and demand points
// differ in the fields they write, so each bind function passes its own set. The lambdas copy the
// callbacks, since the references end with this call.
void EntityInspectorWidget::connectGeneralEditors(
    const std::function<void(const QString&)>& setId,
    const std::function<void(model::EntityModelRole)>& setRole,
    const std::function<void(const std::optional<QDate>&)>& setAdded,
    const std::function<void(const std::optional<QDate>&)>& setInstalled,
    const std::function<void(bool)>& setEnabled) {
  if (nameEdit) {
    // textEdited reports typing by the user and not setText, unlike the signals used below, which
    // also fire when code changes the value.
    connect(nameEdit, &QLineEdit::textEdited, this, setId);
  }
  if (modelRoleCombo) {
    // The role comes from the row's data and not from its position, so the rows may be arranged
    // freely.
    connect(modelRoleCombo, &QComboBox::currentIndexChanged, this,
            [this, setRole] { setRole(model::EntityModelRole(modelRoleCombo->currentData().toInt())); });
  }
  if (dateAddedEdit) {
    connect(dateAddedEdit, &QDateEdit::dateChanged, this,
            [this, setAdded] { setAdded(optionalDate(dateAddedEdit)); });
  }
  if (dateInstalledEdit) {
    connect(dateInstalledEdit, &QDateEdit::dateChanged, this,
            [this, setInstalled] { setInstalled(optionalDate(dateInstalledEdit)); });
  }
  if (enabledCheck) {
    connect(enabledCheck, &QCheckBox::toggled, this, setEnabled);
  }
}

// Connects the buttons that exist. Each call adds a further connection, so calling it twice would
// send two requests per click.
void EntityInspectorWidget::connectLocateButtons() {
  // Kind and UUID are read at the click from the members that bindCommon set.
  const auto locate = [this] {
    if (hydraulicData_) {
      hydraulicData_->requestEntityLocate(entityKind, entityUuid);
    }
  };
  if (positionLocateButton) {
    connect(positionLocateButton, &QPushButton::clicked, this, locate);
  }
  if (overviewLocateButton) {
    overviewLocateButton->setEnabled(true);
    overviewLocateButton->setVisible(true);
    connect(overviewLocateButton, &QPushButton::clicked, this, locate);
  }
}

// Fills the editors before connecting them and then follows the model. Without a data object the
// panel is still bound, but no edits or updates are connected. The callbacks hold their own copy
// of the UUID, as the parameter is a reference.
void EntityInspectorWidget::bindHydraulicNode(InfrastructureEntity kind, const QUuid& uuid,
                                              const QString& caption) {
  bindCommon(kind, uuid, caption);
  refreshHydraulicNode();
  HydraulicData* data = hydraulicData_;
  if (data) {
    connectGeneralEditors(
        [this, uuid](const QString& text) { editField(uuid, hydraulic_fields::nodeId, text); },
        [this, uuid](model::EntityModelRole role) { editField(uuid, hydraulic_fields::nodeModelRole, role); },
        [this, uuid](const std::optional<QDate>& date) {
          editField(uuid, hydraulic_fields::nodeDateAdded, date);
        },
        [this, uuid](const std::optional<QDate>& date) {
          editField(uuid, hydraulic_fields::nodeDateInstalled, date);
        },
        [this, uuid](bool on) { editField(uuid, hydraulic_fields::nodeEnabled, on); });
    connect(data, &HydraulicData::signalNodeChanged, this,
            [this](InfrastructureEntity changed, const QUuid& node) {
              // The signal reports all nodes, so anything but the bound one is passed over.
              if (changed == entityKind && node == entityUuid) {
                refreshHydraulicNode();
                scheduleDemandsRefresh();
              }
            });
    connect(data, &HydraulicData::signalNetworkLoaded, this, [this] {
      // Marks the demand rows before scheduling the refresh, so the flag is already set when the
      // refresh runs.
      demandRowsStale = true;
      refreshHydraulicNode();
      scheduleDemandsRefresh();
    });
  }
  connectLocateButtons();
}

// Follows the same steps as for nodes, with the link fields and without a demand refresh. It may
// run before addGroupEndpoints, because refreshHydraulicLink skips the end nodes while their
// labels do not exist.
void EntityInspectorWidget::bindHydraulicLink(InfrastructureEntity kind, const QUuid& uuid,
                                              const QString& caption) {
  bindCommon(kind, uuid, caption);
  refreshHydraulicLink();
  HydraulicData* data = hydraulicData_;
  if (data) {
    connectGeneralEditors(
        [this, uuid](const QString& text) { editField(uuid, hydraulic_fields::linkId, text); },
        [this, uuid](model::EntityModelRole role) { editField(uuid, hydraulic_fields::linkModelRole, role); },
        [this, uuid](const std::optional<QDate>& date) {
          editField(uuid, hydraulic_fields::linkDateAdded, date);
        },
        [this, uuid](const std::optional<QDate>& date) {
          editField(uuid, hydraulic_fields::linkDateInstalled, date);
        },
        [this, uuid](bool on) { editField(uuid, hydraulic_fields::linkEnabled, on); });
    connect(data, &HydraulicData::signalLinkChanged, this,
            [this](InfrastructureEntity changed, const QUuid& link) {
              if (changed == entityKind && link == entityUuid) {
                refreshHydraulicLink();
              }
            });
    connect(data, &HydraulicData::signalNetworkLoaded, this, [this] { refreshHydraulicLink(); });
  }
  // Links have no Position group; only the overview button locates them.
  if (overviewLocateButton) {
    overviewLocateButton->setEnabled(true);
    overviewLocateButton->setVisible(true);
    connect(overviewLocateButton, &QPushButton::clicked, this, [this] {
      if (hydraulicData_) {
        hydraulicData_->requestEntityLocate(entityKind, entityUuid);
      }
    });
  }
}

// Takes no kind, since demand points have a signal and edit fields of their own. That signal
// carries just a UUID, so it is the one thing compared.
void EntityInspectorWidget::bindDemandPoint(const QUuid& uuid, const QString& caption) {
  bindCommon(InfrastructureEntity::DemandPoint, uuid, caption);
  refreshDemandPoint();
  HydraulicData* data = hydraulicData_;
  if (data) {
    connectGeneralEditors(
        [this, uuid](const QString& text) { editField(uuid, hydraulic_fields::demandPointId, text); },
        [this, uuid](model::EntityModelRole role) {
          editField(uuid, hydraulic_fields::demandPointModelRole, role);
        },
        [this, uuid](const std::optional<QDate>& date) {
          editField(uuid, hydraulic_fields::demandPointDateAdded, date);
        },
        [this, uuid](const std::optional<QDate>& date) {
          editField(uuid, hydraulic_fields::demandPointDateInstalled, date);
        },
        [this, uuid](bool on) { editField(uuid, hydraulic_fields::demandPointEnabled, on); });
    connect(data, &HydraulicData::signalDemandPointChanged, this, [this](const QUuid& point) {
      if (point == entityUuid) {
        refreshDemandPoint();
        scheduleDemandsRefresh();
      }
    });
    connect(data, &HydraulicData::signalNetworkLoaded, this, [this] {
      refreshDemandPoint();
      scheduleDemandsRefresh();
    });
  }
  connectLocateButtons();
}

// Shows the values that nodes, links and demand points have in common. The guards hold until the
// function returns; without them, setting the role, a date or the check box would be sent back to
// the model as a user edit. Editors that were not created are skipped.
void EntityInspectorWidget::refreshHydraulicGeneral(const QString& id,
                                                    const model::EntityMetadata& metadata) {
  const BlockedSignals name(nameEdit);
  const BlockedSignals role(modelRoleCombo);
  const BlockedSignals added(dateAddedEdit);
  const BlockedSignals installed(dateInstalledEdit);
  const BlockedSignals enabled(enabledCheck);
  // Only a different text is written, so the cursor of a field being typed in stays put.
  if (nameEdit && nameEdit->text() != id) {
    nameEdit->setText(id);
  }
  if (modelRoleCombo) {
    // A role that the combo does not offer gives -1 and is shown as the first row.
    const int index = modelRoleCombo->findData(int(metadata.model_role));
    modelRoleCombo->setCurrentIndex(index < 0 ? 0 : index);
  }
  setOptionalDate(dateAddedEdit, metadata.date_added);
  setOptionalDate(dateInstalledEdit, metadata.date_installed);
  if (enabledCheck) {
    enabledCheck->setChecked(metadata.enabled);
  }
  // Stored before the title is refreshed, because refreshEntityTitle reads it, also at later
  // language changes.
  entityId = id;
  refreshEntityTitle();
}

// Does nothing when the node cannot be found, so the last values stay on display. The coordinate
// editors exist only after addGroupPosition, hence the null tests.
void EntityInspectorWidget::refreshHydraulicNode() {
  if (!hydraulicData_ || entityUuid.isNull()) {
    return;
  }
  const std::optional<HydraulicNodeCommonData> node = hydraulicData_->nodeCommonData(entityKind, entityUuid);
  if (!node) {
    return;
  }
  refreshHydraulicGeneral(node->id, node->metadata);
  if (latitudeEdit) {
    latitudeEdit->refreshCoordinate();
  }
  if (longitudeEdit) {
    longitudeEdit->refreshCoordinate();
  }
  refreshGeographicAltitude();
  refreshHydraulicNodeElevation();
}

void EntityInspectorWidget::refreshHydraulicLink() {
  if (!hydraulicData_ || entityUuid.isNull()) {
    return;
  }
  const std::optional<HydraulicLinkCommonData> link = hydraulicData_->linkCommonData(entityKind, entityUuid);
  if (!link) {
    return;
  }
  refreshHydraulicGeneral(link->id, link->metadata);
  // False during the first call from bindHydraulicLink when the endpoint group is added
  // afterwards; that group then fills itself.
  if (endpointLabel1 && endpointLabel2) {
    refreshHydraulicEndpoints();
  }
}

// Differs from the node version in where the data comes from and in having no elevation step.
void EntityInspectorWidget::refreshDemandPoint() {
  if (!hydraulicData_ || entityUuid.isNull()) {
    return;
  }
  const std::optional<model::HydraulicDemandPoint> point = hydraulicData_->demandPoint(entityUuid);
  if (!point) {
    return;
  }
  refreshHydraulicGeneral(point->id, point->metadata);
  if (latitudeEdit) {
    latitudeEdit->refreshCoordinate();
  }
  if (longitudeEdit) {
    longitudeEdit->refreshCoordinate();
  }
  refreshGeographicAltitude();
}

// ---- endpoints ----

void EntityInspectorWidget::addGroupEndpoints() {
  GroupBoxCollapsible* box = EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "Endpoints"));
  auto* grid = new QGridLayout(box);
  const char* captions[2] = {QT_TRANSLATE_NOOP("LiveUiText", "Node 1"),
                             QT_TRANSLATE_NOOP("LiveUiText", "Node 2")};
  // Pointers to the members let one loop build both rows and store each widget in its own member.
  QLabel** labels[2] = {&endpointLabel1, &endpointLabel2};
  QPushButton** locates[2] = {&locateButton1, &locateButton2};
  QPushButton** inspects[2] = {&inspectButton1, &inspectButton2};
  for (int row = 0; row < 2; ++row) {
    grid->addWidget(velto::app::LiveUiText::caption<QLabel>(captions[row], box), row, 0);
    auto* label = new QLabel(box);
    label->setObjectName(QStringLiteral("entityInspectorEndpoint%1").arg(row + 1));
    // Node IDs are data, so they are shown literally and not read as rich text. This is the same
    // concern that setTitle meets by escaping.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(Qt::AlignCenter);
    grid->addWidget(label, row, 1);
    // The placeholder texts ("[Not set]", ...) follow a language switch; the node IDs are data.
    velto::app::LiveUiText::bind(label, [this] { refreshHydraulicEndpoints(); });
    auto* locate = new QPushButton(QIcon(QStringLiteral(":/icon/geomarker.png")), QString(), box);
    auto* inspect = new QPushButton(QIcon(QStringLiteral(":/icon/target.png")), QString(), box);
    for (QPushButton* button : {locate, inspect}) {
      button->setIconSize(QSize(20, 20));
      button->setMaximumWidth(35);
    }
    bindToolTip(locate, QT_TRANSLATE_NOOP("EntityInspectorPresentation", "Find on Map"));
    bindToolTip(inspect, QT_TRANSLATE_NOOP("EntityInspectorPresentation", "Show in Inspector"));
    grid->addWidget(locate, row, 2);
    grid->addWidget(inspect, row, 3);
    *labels[row] = label;
    *locates[row] = locate;
    *inspects[row] = inspect;
    // Points to the member and not to its present value, so a click uses the node that the link is
    // attached to at that moment. A copied UUID would keep pointing to the former node after the
    // link is reconnected.
    QUuid EntityInspectorWidget::*endpoint =
        row == 0 ? &EntityInspectorWidget::endpointUuid1 : &EntityInspectorWidget::endpointUuid2;
    connect(locate, &QPushButton::clicked, this,
            [this, endpoint] { locateHydraulicEndpoint(this->*endpoint); });
    connect(inspect, &QPushButton::clicked, this,
            [this, endpoint] { inspectHydraulicEndpoint(this->*endpoint); });
  }
  grid->setColumnStretch(1, 1);
  if (hydraulicData_) {
    connect(hydraulicData_, &HydraulicData::signalNodeChanged, this,
            [this](InfrastructureEntity, const QUuid& node) {
              // A change to either end node can alter the ID shown here although the link itself
              // has not changed. The null test keeps a null UUID from matching an end that is not
              // set.
              if (!node.isNull() && (node == endpointUuid1 || node == endpointUuid2)) {
                refreshHydraulicEndpoints();
              }
            });
    connect(hydraulicData_, &HydraulicData::signalNetworkLoaded, this,
            [this] { refreshHydraulicEndpoints(); });
  }
  // Fills the rows at once. The entity must be bound by now, or the kind and UUID would not lead
  // to a link.
  refreshHydraulicEndpoints();
  layoutConfiguration()->addWidget(box);
}

void EntityInspectorWidget::refreshHydraulicEndpoints() {
  // While addGroupEndpoints is still building its rows, a label can be missing, and its text
  // callback may already call this method.
  if (!endpointLabel1 || !endpointLabel2) {
    return;
  }
  // Cleared first, so that a link which is no longer found shows two unset ends and not its former
  // nodes.
  endpointUuid1 = QUuid();
  endpointUuid2 = QUuid();
  if (hydraulicData_) {
    // Generic because pump, valve and pipe are separate types that merely share the names of these
    // two fields.
    const auto take = [this](const auto& link) {
      if (link) {
        endpointUuid1 = link->node_uuid_from;
        endpointUuid2 = link->node_uuid_to;
      }
    };
    switch (entityKind) {
      case InfrastructureEntity::Pump:
        take(hydraulicData_->pump(entityUuid));
        break;
      case InfrastructureEntity::Valve:
        take(hydraulicData_->valve(entityUuid));
        break;
      case InfrastructureEntity::Pipe:
        take(hydraulicData_->pipe(entityUuid));
        break;
      // Other kinds have no end nodes, so both UUIDs stay null and the rows read "[Not set]".
      default:
        break;
    }
  }
  refreshHydraulicEndpoint(endpointUuid1, endpointLabel1, locateButton1, inspectButton1);
  refreshHydraulicEndpoint(endpointUuid2, endpointLabel2, locateButton2, inspectButton2);
}

// Tells three cases apart. A null UUID reads "[Not set]" with no tooltip; a UUID that leads to no
// node reads "[Missing Node]" and offers the UUID as tooltip; a node that is found shows its ID,
// or "[Unnamed Node]" if that is empty. The buttons are enabled in the last case alone, as there
// is nothing to go to in the others.
void EntityInspectorWidget::refreshHydraulicEndpoint(const QUuid& node, QLabel* label, QPushButton* locate,
                                                     QPushButton* inspect) {
  if (!label || !locate || !inspect) {
    return;
  }
  QString text = QCoreApplication::translate("EntityInspectorPresentation", "[Not set]");
  QString toolTip;
  bool enabled = false;
  if (!node.isNull() && hydraulicData_) {
    toolTip = node.toString(QUuid::WithoutBraces);
    // A link stores just the UUID of its end node, while nodeCommonData also needs the kind, so
    // the kind is looked up first.
    const std::optional<InfrastructureEntity> kind = hydraulicData_->nodeEntityType(node);
    const std::optional<HydraulicNodeCommonData> found =
        kind ? hydraulicData_->nodeCommonData(*kind, node) : std::nullopt;
    if (found) {
      text = found->id.isEmpty()
                 ? QCoreApplication::translate("EntityInspectorPresentation", "[Unnamed Node]")
                 : found->id;
      enabled = true;
    } else {
      text = QCoreApplication::translate("EntityInspectorPresentation", "[Missing Node]");
    }
  }
  label->setText(text);
  label->setToolTip(toolTip);
  locate->setEnabled(enabled);
  inspect->setEnabled(enabled);
}

void EntityInspectorWidget::locateHydraulicEndpoint(const QUuid& node) {
  if (!hydraulicData_ || node.isNull()) {
    return;
  }
  // The kind is looked up again at the click; if the node has been removed since the last refresh,
  // nothing is requested.
  if (const std::optional<InfrastructureEntity> kind = hydraulicData_->nodeEntityType(node)) {
    hydraulicData_->requestEntityLocate(*kind, node);
  }
}

void EntityInspectorWidget::inspectHydraulicEndpoint(const QUuid& node) {
  if (!hydraulicData_ || node.isNull()) {
    return;
  }
  if (const std::optional<InfrastructureEntity> kind = hydraulicData_->nodeEntityType(node)) {
    // Changes the selection held by HydraulicData and does not rebind this panel itself.
    hydraulicData_->setSelectedUuid(*kind, node);
  }
}

// ---- position ----

std::optional<model::CoordinateWGS84> EntityInspectorWidget::boundCoordinate() const {
  // Reads the position afresh for the coordinate editors and the altitude label. The result is
  // empty without data, without a bound entity or when the entity is not found.
  if (!hydraulicData_ || entityUuid.isNull()) {
    return std::nullopt;
  }
  // Demand points are fetched through their own function and not as nodes, so they need a branch
  // here and in the setter of addGroupPosition.
  if (entityKind == InfrastructureEntity::DemandPoint) {
    const std::optional<model::HydraulicDemandPoint> point = hydraulicData_->demandPoint(entityUuid);
    return point ? std::optional(point->coordinate_wgs84) : std::nullopt;
  }
  const std::optional<HydraulicNodeCommonData> node = hydraulicData_->nodeCommonData(entityKind, entityUuid);
  return node ? std::optional(node->coordinate) : std::nullopt;
}

void EntityInspectorWidget::addGroupPosition() {
  GroupBoxCollapsible* box = EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "Position"));
  auto* grid = new QGridLayout(box);
  // Both editors share this getter and setter and differ in the component they show. The setter
  // takes a whole coordinate, so an edit of the latitude hands over a longitude as well.
  const auto getter = [this] { return boundCoordinate(); };
  const auto setter = [this](const model::CoordinateWGS84& coordinate) {
    if (!hydraulicData_ || entityUuid.isNull()) {
      // Reports the edit as failed when there is nothing to write to.
      return false;
    }
    return entityKind == InfrastructureEntity::DemandPoint
               ? hydraulicData_->setDemandPointCoordinate(entityUuid, coordinate)
               : hydraulicData_->setNodeCoordinate(entityUuid, coordinate);
  };
  latitudeEdit =
      new CoordinateNumericSpinBox(getter, setter, CoordinatePropertyBinding::Component::Latitude, box);
  latitudeEdit->setObjectName(QStringLiteral("entityInspectorLatitude"));
  longitudeEdit =
      new CoordinateNumericSpinBox(getter, setter, CoordinatePropertyBinding::Component::Longitude, box);
  longitudeEdit->setObjectName(QStringLiteral("entityInspectorLongitude"));
  altitudeLabel = new QLabel(box);
  altitudeLabel->setObjectName(QStringLiteral("entityInspectorAltitude"));
  altitudeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  bindToolTip(altitudeLabel,
              QT_TRANSLATE_NOOP("EntityInspectorPresentation",
                                "Recorded geographic/GPS altitude, when available; not hydraulic "
                                "elevation."));
  grid->addWidget(velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Latitude"), box),
                  0, 0);
  grid->addWidget(latitudeEdit, 0, 1);
  grid->addWidget(velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Longitude"), box),
                  1, 0);
  grid->addWidget(longitudeEdit, 1, 1);
  grid->addWidget(
      velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Geographic altitude"), box), 2,
      0);
  grid->addWidget(altitudeLabel, 2, 1);
  positionLocateButton =
      velto::app::LiveUiText::caption<QPushButton>(QT_TRANSLATE_NOOP("LiveUiText", "Find on Map"), box);
  positionLocateButton->setObjectName(QStringLiteral("entityInspectorPositionLocate"));
  grid->addWidget(positionLocateButton, 3, 0, 1, 2);
  // A change of units has to rewrite the altitude, as it is a formatted text in a label and not a
  // numeric editor.
  new velto::app::UnitAwareView(box, unitContext(), [this] { refreshGeographicAltitude(); });
  layoutConfiguration()->addWidget(box);
}

// Returns early until the label exists and an entity is bound, because the node refresh calls this
// whether or not the position group was added.
void EntityInspectorWidget::refreshGeographicAltitude() {
  if (!altitudeLabel || !hydraulicData_ || entityUuid.isNull()) {
    return;
  }
  const std::optional<model::CoordinateWGS84> coordinate = boundCoordinate();
  // An entity that is not found and a coordinate without an altitude both end up as an empty
  // value, which the formatter receives as such.
  const std::optional<double> altitude = coordinate ? coordinate->altitude_m : std::nullopt;
  const velto::units::UnitPresentationContext& context = unitContext();
  const auto own = context.policies.constFind(QStringLiteral("altitude"));
  // A policy set for "altitude" takes precedence over the default one. The reference points into
  // the shared context, so it is used right away and not kept.
  const velto::units::NumericFormatPolicy& policy =
      own != context.policies.constEnd() ? *own : context.defaultPolicy;
  altitudeLabel->setText(velto::units::GeographicAltitudePresentation::format(context, altitude, policy));
}

}  // namespace velto::app
