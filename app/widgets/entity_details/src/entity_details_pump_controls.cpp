/*
 * Fills the Controls group of the pump inspector with one table row of editors per simple control,
 * and counts the rules that target the pump. The network data holds the truth: an editor writes a
 * changed copy of the stored record, and refreshPumpControls then compares the stored controls
 * with the shapes the rows were built for. Rows that still fit are updated in place; the others
 * are dropped and made again once they are near the visible part. controlRows and builtControlRows
 * share the row index of the table.
 */
#include <velto/app/live_ui_text.h>
#include <velto/app/widgets/entity_details_pump.h>
#include <velto/app/widgets/entity_details_text.h>
#include <velto/app/widgets/unit_aware_view.h>
#include <velto/app/widgets/unit_numeric_spin_box.h>
#include <velto/units/unit_display_text.h>
#include <velto/units/unit_profile_manager.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velto::app {

namespace {

using model::HydraulicControlActionType;
using model::HydraulicControlSimple;
using model::HydraulicControlSimpleType;

// Serves both as the upper end of the elapsed-time editor and as the limit its writer checks, so
// the two stay equal.
constexpr double kMaximumElapsedSeconds = 2147482800.0;
// Rows made beyond each edge of the view, so that a scroll or a taller view finds them ready.
constexpr int kControlRowsBeyondView = 8;

// The index becomes the item data of a combo box and is cast to HydraulicControlSimpleType, so the
// order must follow the values of that enum.
const char* const kTriggerChoices[4] = {
    QT_TRANSLATE_NOOP("LiveUiText", "Below level / pressure"),
    QT_TRANSLATE_NOOP("LiveUiText", "Above level / pressure"),
    QT_TRANSLATE_NOOP("LiveUiText", "Elapsed time"),
    QT_TRANSLATE_NOOP("LiveUiText", "Time of day"),
};

// Cast by index to HydraulicControlActionType; a new action also needs a wider loop in
// buildControlRow.
const char* const kActionChoices[3] = {
    QT_TRANSLATE_NOOP("LiveUiText", "Turn on"),
    QT_TRANSLATE_NOOP("LiveUiText", "Turn off"),
    QT_TRANSLATE_NOOP("LiveUiText", "Set speed"),
};

const char* const kControlHeaders[7] = {
    QT_TRANSLATE_NOOP("LiveUiText", "Enabled"),
    QT_TRANSLATE_NOOP("LiveUiText", "Trigger"),
    QT_TRANSLATE_NOOP("LiveUiText", "Trigger Node"),
    QT_TRANSLATE_NOOP("LiveUiText", "Threshold / Time"),
    QT_TRANSLATE_NOOP("LiveUiText", "Action"),
    QT_TRANSLATE_NOOP("LiveUiText", "Speed"),
    "",
};

// Prefixed: the inspector base names result rows Speed and the like.
enum ControlColumn : int {
  // These values index kControlHeaders and the widths in addGroupControls, and the loops over
  // cells run to a literal 7, so a new or moved column has to be carried through all of them.
  ColumnEnabled = 0,
  ColumnTrigger = 1,
  ColumnNode = 2,
  ColumnThreshold = 3,
  ColumnAction = 4,
  ColumnSpeed = 5,
  ColumnRemove = 6,
};

// One type covers both kinds of threshold: with a junction as trigger node the value is a pressure
// head, otherwise a water level.
bool isLevelOrPressure(HydraulicControlSimpleType type) {
  return type == HydraulicControlSimpleType::BelowLevel || type == HydraulicControlSimpleType::AboveLevel;
}

// Searches by UUID and ignores the enabled flag, so a disabled node still counts as present.
template <class Records>
bool holds(const Records& records, const QUuid& uuid) {
  for (const auto& record : records) {
    if (record.uuid == uuid) {
      return true;
    }
  }
  return false;
}

// Replaces the whole setting, so that no value of the previous action stays in the record.
void clearSetting(HydraulicControlSimple& control) {
  control.setting = model::HydraulicControlLinkSetting();
}

// Writes its time when the editing ends (Return, focus loss) or on a step, never per keystroke.
class ControlTimeEdit : public QTimeEdit {
public:
  using QTimeEdit::QTimeEdit;

  // The base class steps without ending the edit, so the signal is sent here and the handler
  // connected in buildControlRow stores the step at once.
  void stepBy(int steps) override {
    QTimeEdit::stepBy(steps);
    emit editingFinished();
  }

  // Shows a stored time; a refresh that brings the same time leaves a half-typed one alone.
  void showStored(quint64 seconds) {
    // Reduced to a time within one day: 90000 s becomes 3600 s and shows as 01:00:00.
    const quint64 shown = seconds % 86400;
    // Compared with the last stored time and not with the displayed one, which may be what the
    // user is typing.
    if (storedSeconds_ == shown) {
      return;
    }
    storedSeconds_ = shown;
    const QSignalBlocker blocker(this);
    setTime(QTime(0, 0).addSecs(int(shown)));
  }

private:
  // Empty before the first showStored, so that even midnight is set then.
  std::optional<quint64> storedSeconds_;
};

// Calls back when the watched widget is resized (also its first resize when shown).
class ResizeWatcher : public QObject {
public:
  // Parented to the watched widget, so Qt deletes the watcher with it. What the callback captures
  // must live as long as that widget.
  ResizeWatcher(QWidget* watched, std::function<void()> resized)
      : QObject(watched), resized_(std::move(resized)) {
    watched->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // A widget already has its new size when this event arrives, so the callback can read the
    // height. The base class then lets the event pass on to the widget.
    if (event->type() == QEvent::Resize) {
      resized_();
    }
    return QObject::eventFilter(watched, event);
  }

private:
  std::function<void()> resized_;
};

// The enabled trigger nodes as the node editors list them.
QStringList triggerNodeChoices(const model::NetworkHydraulic& network) {
  // Serves as a fingerprint of the node lists and is not shown: adding, removing, renaming,
  // enabling or disabling a node changes the result. Kind and UUID have a fixed length, so the
  // free-form id after them cannot blur the parts.
  QStringList choices;
  const auto list = [&](const auto& records, QChar kind) {
    for (const auto& node : records) {
      if (node.metadata.enabled) {
        choices << kind + node.uuid.toString(QUuid::WithoutBraces) + node.id;
      }
    }
  };
  list(network.nodes_tanks, u'T');
  list(network.nodes_reservoirs, u'R');
  list(network.nodes_junctions, u'J');
  return choices;
}

}  // namespace

// Creates the widgets but no rows. Rows come from refreshPumpControls, and from the scroll bar and
// the resize watcher, which build them on demand.
void EntityInspectorPump::addGroupControls() {
  GroupBoxCollapsible* box = EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "Controls"));
  box->setObjectName(QStringLiteral("entityInspectorPumpControlsGroup"));
  auto* layout = new QVBoxLayout(box);
  controlsTable = new QTableWidget(0, 7, box);
  controlsTable->setObjectName(QStringLiteral("entityInspectorPumpControls"));
  velto::app::LiveUiText::bind(controlsTable, [this] {
    QStringList labels;
    for (const char* header : kControlHeaders) {
      labels << (*header ? QCoreApplication::translate("LiveUiText", header) : QString());
    }
    controlsTable->setHorizontalHeaderLabels(labels);
  });
  controlsTable->verticalHeader()->hide();
  // buildControlRowsNearView finds the visible rows by dividing by one row height, so single rows
  // must not be resizable.
  controlsTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  controlsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  controlsTable->horizontalHeader()->setSectionResizeMode(ColumnNode, QHeaderView::Stretch);
  // The zero for the node column is skipped below, as that column stretches over the space left.
  const int widths[7] = {55, 90, 0, 80, 65, 60, 60};
  for (int column = 0; column < 7; ++column) {
    if (column != ColumnNode) {
      controlsTable->setColumnWidth(column, widths[column]);
    }
  }
  controlsTable->setSelectionMode(QAbstractItemView::NoSelection);
  controlsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  controlsTable->setMinimumHeight(170);
  layout->addWidget(controlsTable);
  connect(controlsTable->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { buildControlRowsNearView(); });
  new ResizeWatcher(controlsTable->viewport(), [this] { buildControlRowsNearView(); });
  auto* addRow = new QHBoxLayout();
  newControlTypeCombo = new QComboBox(box);
  newControlTypeCombo->setObjectName(QStringLiteral("entityInspectorPumpNewControlType"));
  for (int type = 0; type < 4; ++type) {
    EntityInspectorText::addChoice(newControlTypeCombo, kTriggerChoices[type], type);
  }
  constrainComboWidth(newControlTypeCombo, 14);
  addControlButton =
      velto::app::LiveUiText::caption<QPushButton>(QT_TRANSLATE_NOOP("LiveUiText", "Add Control"), box);
  addControlButton->setObjectName(QStringLiteral("entityInspectorPumpAddControl"));
  addRow->addWidget(newControlTypeCombo, 1);
  addRow->addWidget(addControlButton, 0);
  layout->addLayout(addRow);
  ruleSummaryLabel = new QLabel(box);
  ruleSummaryLabel->setObjectName(QStringLiteral("entityInspectorPumpRuleSummary"));
  ruleSummaryLabel->setWordWrap(true);
  ruleSummaryLabel->hide();
  layout->addWidget(ruleSummaryLabel);
  velto::app::LiveUiText::bind(ruleSummaryLabel, [this] { refreshPumpRuleSummary(); });
  new velto::app::UnitAwareView(controlsTable, velto::units::UnitProfileManager::instance().context,
                                [this] { refreshPumpControlUnits(); });
  layoutConfiguration()->addWidget(box);
}

// Level and pressure controls start with the first enabled node, time controls with a null one.
// The table is not touched here; the row appears when refreshPumpControls next runs.
void EntityInspectorPump::addPumpControl() {
  if (!hydraulicData()) {
    return;
  }
  const auto type = HydraulicControlSimpleType(newControlTypeCombo->currentData().toInt());
  hydraulicData()->addPumpSimpleControl(
      pumpUuid, type, isLevelOrPressure(type) ? firstPumpControlTriggerNodeUuid() : QUuid());
}

// Returns a copy of the stored record, or nothing when it is gone or belongs to another pump.
// Editors look it up by UUID at each use, because rows shift and records change while an editor
// exists.
std::optional<HydraulicControlSimple> EntityInspectorPump::pumpControl(const QUuid& control) const {
  if (!hydraulicData()) {
    return std::nullopt;
  }
  for (const HydraulicControlSimple& record : hydraulicData()->networkHydraulic().controls_simple) {
    if (record.uuid == control && record.link_uuid == pumpUuid) {
      return record;
    }
  }
  return std::nullopt;
}

// Reads, changes and writes back a fresh copy of the whole record, so fields that the change does
// not set keep their stored values. False means that the control was not found or that
// setPumpSimpleControl returned false.
bool EntityInspectorPump::updatePumpSimpleControl(
    const QUuid& control, const std::function<void(HydraulicControlSimple&)>& change) {
  std::optional<HydraulicControlSimple> copy = pumpControl(control);
  if (!copy) {
    return false;
  }
  change(*copy);
  return hydraulicData()->setPumpSimpleControl(pumpUuid, *copy);
}

// Tries tanks, then reservoirs, then junctions. With a disabled tank and an enabled reservoir it
// returns the reservoir; without an enabled node it returns a null UUID.
QUuid EntityInspectorPump::firstPumpControlTriggerNodeUuid() const {
  if (!hydraulicData()) {
    return {};
  }
  const model::NetworkHydraulic& network = hydraulicData()->networkHydraulic();
  const auto firstEnabled = [](const auto& nodes) {
    for (const auto& node : nodes) {
      if (node.metadata.enabled) {
        return node.uuid;
      }
    }
    return QUuid();
  };
  for (const QUuid& uuid : {firstEnabled(network.nodes_tanks), firstEnabled(network.nodes_reservoirs),
                            firstEnabled(network.nodes_junctions)}) {
    if (!uuid.isNull()) {
      return uuid;
    }
  }
  return {};
}

// The order of the steps matters: the focused cell is noted before a dropped row takes its widget
// away, kept rows are updated after the new list is in place, and the focus returns once the
// missing rows are built.
void EntityInspectorPump::refreshPumpControls() {
  if (!hydraulicData() || !controlsTable) {
    return;
  }
  // Rows made again lose their editors; the cell being used gets the focus back.
  QUuid focusedControl;
  int focusedColumn = -1;
  if (QWidget* focused = QApplication::focusWidget(); focused && controlsTable->isAncestorOf(focused)) {
    for (int row = 0; row < controlsTable->rowCount() && focusedColumn < 0; ++row) {
      for (int column = 0; column < 7; ++column) {
        QWidget* cell = controlsTable->cellWidget(row, column);
        // controlRows is still the list of the previous refresh here. The UUID is kept instead of
        // the row, since the control may end up in another one.
        if (cell && (cell == focused || cell->isAncestorOf(focused)) && row < controlRows.size()) {
          focusedControl = controlRows.at(row).uuid;
          focusedColumn = column;
          break;
        }
      }
    }
  }
  const model::NetworkHydraulic& network = hydraulicData()->networkHydraulic();
  QList<HydraulicControlSimple> controls;
  // While this stays false no control of the pump watches a node, and the walk over the node lists
  // is skipped.
  bool anyNodeTrigger = false;
  for (const HydraulicControlSimple& control : network.controls_simple) {
    if (control.link_uuid == pumpUuid) {
      controls << control;
      anyNodeTrigger = anyNodeTrigger || isLevelOrPressure(control.type);
    }
  }
  // The node editors list the enabled nodes: a change there makes every node row again.
  QStringList nodes = anyNodeTrigger ? triggerNodeChoices(network) : QStringList();
  const bool nodesChanged = nodes != controlTriggerNodes;
  controlTriggerNodes = std::move(nodes);
  const int count = int(controls.size());
  // Rows are matched by position. When the first of three controls is removed, rows 0 and 1 carry
  // the wrong UUID and are dropped here, and row 2 goes with the smaller row count below.
  for (int row = 0; row < std::min(count, int(builtControlRows.size())); ++row) {
    const std::optional<ControlRowShape>& built = builtControlRows[std::size_t(row)];
    if (built &&
        (*built != controlRowShape(controls.at(row)) || (nodesChanged && isLevelOrPressure(built->type)))) {
      dropControlRow(row);
    }
  }
  controlsTable->setRowCount(count);
  builtControlRows.resize(std::size_t(count));
  controlRows = std::move(controls);
  for (int row = 0; row < count; ++row) {
    if (builtControlRows[std::size_t(row)]) {
      refreshBuiltControlRow(row, controlRows.at(row));
    }
  }
  buildControlRowsNearView();
  if (focusedColumn >= 0) {
    const auto found =
        std::find_if(controlRows.cbegin(), controlRows.cend(),
                     [&](const HydraulicControlSimple& control) { return control.uuid == focusedControl; });
    const int row = int(found - controlRows.cbegin());
    // The focused row is built even outside the range handled above, since setFocus needs its
    // widget. The test against cend comes first because row equals the count when the control is
    // gone.
    if (found != controlRows.cend() && !builtControlRows[std::size_t(row)]) {
      buildControlRow(row, *found);
    }
    QWidget* cell = found != controlRows.cend() ? controlsTable->cellWidget(row, focusedColumn) : nullptr;
    if (cell && !cell->hasFocus() && !cell->isAncestorOf(QApplication::focusWidget())) {
      cell->setFocus(Qt::OtherFocusReason);
    }
  }
  refreshPumpRuleSummary();
}

// The shape holds what decides which widgets a row has and what its combo boxes show. Threshold,
// time, speed and the enabled flag are left out: a level going from 3.0 to 3.5 updates the row in
// place, while a new action makes it again.
EntityInspectorPump::ControlRowShape EntityInspectorPump::controlRowShape(
    const HydraulicControlSimple& control) const {
  const bool pressure = isLevelOrPressure(control.type) &&
                        holds(hydraulicData()->networkHydraulic().nodes_junctions, control.trigger_node_uuid);
  return {control.uuid, control.type, control.trigger_node_uuid, pressure, control.action};
}

// The two steps belong together: a missing shape is what tells buildControlRowsNearView to make
// the row again.
void EntityInspectorPump::dropControlRow(int row) {
  for (int column = 0; column < 7; ++column) {
    controlsTable->removeCellWidget(row, column);
  }
  builtControlRows[std::size_t(row)].reset();
}

// Updates what the shape does not cover. The trigger, node and action boxes need nothing here,
// because a change of theirs alters the shape and the row has been dropped already.
void EntityInspectorPump::refreshBuiltControlRow(int row, const HydraulicControlSimple& control) {
  const velto::units::UnitPresentationContext& context = velto::units::UnitProfileManager::instance().context;
  if (auto* enabled = qobject_cast<QCheckBox*>(controlsTable->cellWidget(row, ColumnEnabled))) {
    // Without the blocker a changed check mark would fire toggled and write the value straight
    // back.
    const QSignalBlocker blocker(enabled);
    enabled->setChecked(control.enabled);
  }
  QWidget* threshold = controlsTable->cellWidget(row, ColumnThreshold);
  // ControlTimeEdit has no Q_OBJECT macro, so qobject_cast cannot be used for it.
  if (auto* time = dynamic_cast<ControlTimeEdit*>(threshold)) {
    time->showStored(control.trigger_time_of_day_s);
  } else if (auto* number = dynamic_cast<UnitNumericSpinBox*>(threshold)) {
    number->refreshUnits(context);
  }
  if (auto* speed = dynamic_cast<UnitNumericSpinBox*>(controlsTable->cellWidget(row, ColumnSpeed))) {
    speed->refreshUnits(context);
  }
}

void EntityInspectorPump::buildControlRowsNearView() {
  // A scroll or resize may call this while refreshPumpControls is between setRowCount and the new
  // controlRows; the smaller number keeps the index valid in both.
  const int count = std::min(int(controlRows.size()), controlsTable->rowCount());
  if (count == 0 || !hydraulicData()) {
    return;
  }
  const int rowHeight = std::max(1, controlsTable->verticalHeader()->defaultSectionSize());
  const int first = std::max(0, controlsTable->rowAt(0));
  // One is added for a row cut off at the lower edge. With a height of 170, rows of 30 and row 10
  // on top, shown is 6 and rows 2 to 24 are built, or up to the last one if there are fewer.
  const int shown = std::max(0, controlsTable->viewport()->height()) / rowHeight + 1;
  const int from = std::max(0, first - kControlRowsBeyondView);
  const int to = std::min(count - 1, first + shown + kControlRowsBeyondView);
  for (int row = from; row <= to; ++row) {
    if (!builtControlRows[std::size_t(row)]) {
      buildControlRow(row, controlRows.at(row));
    }
  }
}

// Values are set before the signals are connected, so that setting them does not run the handlers.
// The handlers capture the UUID and not the row, which may have changed by then. The caller must
// ensure that hydraulicData() is not null and that builtControlRows has an entry for the row.
void EntityInspectorPump::buildControlRow(int row, const HydraulicControlSimple& control) {
  const QUuid uuid = control.uuid;
  const model::NetworkHydraulic& network = hydraulicData()->networkHydraulic();
  const velto::units::UnitPresentationContext& context = velto::units::UnitProfileManager::instance().context;

  auto* enabled = new QCheckBox(controlsTable);
  enabled->setChecked(control.enabled);
  velto::app::LiveUiText::bind(enabled, [enabled] {
    enabled->setToolTip(QCoreApplication::translate("LiveUiText", "Enable or disable this EPANET control."));
  });
  connect(enabled, &QCheckBox::toggled, this, [this, uuid](bool on) {
    updatePumpSimpleControl(uuid, [on](HydraulicControlSimple& copy) { copy.enabled = on; });
  });
  controlsTable->setCellWidget(row, ColumnEnabled, enabled);

  auto* trigger = new QComboBox(controlsTable);
  for (int type = 0; type < 4; ++type) {
    EntityInspectorText::addChoice(trigger, kTriggerChoices[type], type);
  }
  constrainComboWidth(trigger, 14);
  const int triggerIndex = trigger->findData(int(control.type));
  trigger->setCurrentIndex(triggerIndex < 0 ? 0 : triggerIndex);
  connect(trigger, &QComboBox::currentIndexChanged, this, [this, uuid, trigger] {
    const auto type = HydraulicControlSimpleType(trigger->currentData().toInt());
    const QUuid firstNode = firstPumpControlTriggerNodeUuid();
    const model::NetworkHydraulic& current = hydraulicData()->networkHydraulic();
    updatePumpSimpleControl(uuid, [&](HydraulicControlSimple& copy) {
      copy.type = type;
      // Time controls watch no node. For the others the present node is kept if it exists, even
      // when disabled; a null or deleted one is replaced by the first enabled node.
      if (!isLevelOrPressure(type)) {
        copy.trigger_node_uuid = QUuid();
      } else if (!holds(current.nodes_junctions, copy.trigger_node_uuid) &&
                 !holds(current.nodes_tanks, copy.trigger_node_uuid) &&
                 !holds(current.nodes_reservoirs, copy.trigger_node_uuid)) {
        copy.trigger_node_uuid = firstNode;
      }
    });
  });
  controlsTable->setCellWidget(row, ColumnTrigger, trigger);

  const bool levelOrPressure = isLevelOrPressure(control.type);
  const QUuid triggerNode = control.trigger_node_uuid;
  const bool isPressure = holds(network.nodes_junctions, triggerNode);
  if (levelOrPressure) {
    auto* nodes = new QComboBox(controlsTable);
    EntityInspectorText::addChoice(nodes, QT_TRANSLATE_NOOP("LiveUiText", "Select node"), QVariant());
    // The UUIDs are held one role above the usual one. This entry carries a null UUID, so choosing
    // it clears the trigger node.
    nodes->setItemData(0, QUuid(), Qt::UserRole + 1);
    bool listed = false;
    const auto list = [&](const auto& records, const char* source) {
      for (const auto& node : records) {
        if (!node.metadata.enabled) {
          continue;
        }
        EntityInspectorText::addFormattedChoice(
            nodes, source, node.id.isEmpty() ? node.uuid.toString(QUuid::WithoutBraces) : node.id,
            QVariant());
        nodes->setItemData(nodes->count() - 1, node.uuid, Qt::UserRole + 1);
        listed = listed || node.uuid == triggerNode;
      }
    };
    list(network.nodes_tanks, QT_TRANSLATE_NOOP("LiveUiText", "Tank: %1"));
    list(network.nodes_reservoirs, QT_TRANSLATE_NOOP("LiveUiText", "Reservoir: %1"));
    list(network.nodes_junctions, QT_TRANSLATE_NOOP("LiveUiText", "Junction: %1"));
    // Keeps a deleted or disabled trigger node visible. Without this entry the box would fall back
    // to the first choice and look as if no node were set.
    if (!triggerNode.isNull() && !listed) {
      EntityInspectorText::addFormattedChoice(nodes,
                                              QT_TRANSLATE_NOOP("LiveUiText", "[Missing or disabled] %1"),
                                              triggerNode.toString(QUuid::WithoutBraces), QVariant());
      nodes->setItemData(nodes->count() - 1, triggerNode, Qt::UserRole + 1);
    }
    const int nodeIndex = nodes->findData(triggerNode, Qt::UserRole + 1);
    nodes->setCurrentIndex(nodeIndex < 0 ? 0 : nodeIndex);
    connect(nodes, &QComboBox::currentIndexChanged, this, [this, uuid, nodes] {
      const QUuid chosen = nodes->currentData(Qt::UserRole + 1).toUuid();
      updatePumpSimpleControl(uuid,
                              [chosen](HydraulicControlSimple& copy) { copy.trigger_node_uuid = chosen; });
    });
    controlsTable->setCellWidget(row, ColumnNode, nodes);

    // The row keeps the type, node and kind it was built for; a stale row neither shows nor writes.
    const auto fits = [this, uuid, triggerNode, isPressure, type = control.type]() {
      const model::NetworkHydraulic& current = hydraulicData()->networkHydraulic();
      const bool junction = holds(current.nodes_junctions, triggerNode);
      // A deleted node, or one now listed as another kind, gives no record, so a water level
      // cannot end up in the pressure field.
      if (junction != isPressure || (!junction && !holds(current.nodes_tanks, triggerNode) &&
                                     !holds(current.nodes_reservoirs, triggerNode))) {
        return std::optional<HydraulicControlSimple>();
      }
      const std::optional<HydraulicControlSimple> stored = pumpControl(uuid);
      return stored && stored->type == type && stored->trigger_node_uuid == triggerNode ? stored
                                                                                        : std::nullopt;
    };
    // The first function reads the stored value, the second stores a new one and reports whether
    // that worked. Both go through fits, so a row waiting to be dropped gives no value and refuses
    // input.
    auto* threshold = new UnitNumericSpinBox(
        [fits, isPressure]() -> std::optional<double> {
          const auto stored = fits();
          if (!stored) {
            return std::nullopt;
          }
          return isPressure ? stored->trigger_pressure_head_m : stored->trigger_water_level_m;
        },
        [this, fits, uuid, isPressure](double value) {
          return fits() && updatePumpSimpleControl(uuid, [value, isPressure](HydraulicControlSimple& copy) {
                   (isPressure ? copy.trigger_pressure_head_m : copy.trigger_water_level_m) = value;
                 });
        },
        isPressure ? "pressure_head" : "water_level", "m", -10000.0, 10000.0, 0.1, 3, controlsTable,
        [isPressure](const QString& unit) {
          return velto::units::NumericText::suffix(unit) +
                 (isPressure ? QStringLiteral(" pressure") : QStringLiteral(" level"));
        });
    threshold->refreshUnits(context);
    controlsTable->setCellWidget(row, ColumnThreshold, threshold);
  } else {
    controlsTable->setCellWidget(row, ColumnNode, new QLabel(QStringLiteral("\u2014"), controlsTable));
    if (control.type == HydraulicControlSimpleType::ElapsedTime) {
      auto* elapsed = new UnitNumericSpinBox(
          [this, uuid]() -> std::optional<double> {
            const auto stored = pumpControl(uuid);
            return stored && stored->type == HydraulicControlSimpleType::ElapsedTime
                       ? std::optional(double(stored->trigger_elapsed_time_s))
                       : std::nullopt;
          },
          [this, uuid](double value) {
            // NaN would slip through both comparisons, hence the separate finiteness test before
            // the conversion to an unsigned integer.
            if (!std::isfinite(value) || value < 0.0 || value > kMaximumElapsedSeconds) {
              return false;
            }
            const auto stored = pumpControl(uuid);
            if (!stored || stored->type != HydraulicControlSimpleType::ElapsedTime) {
              return false;
            }
            return updatePumpSimpleControl(uuid, [value](HydraulicControlSimple& copy) {
              // Stored in whole seconds: 90.6 becomes 91, where a plain cast would give 90.
              copy.trigger_elapsed_time_s = quint64(std::round(value));
            });
          },
          "elapsed_time", "s", 0.0, kMaximumElapsedSeconds, 900.0, 3, controlsTable,
          [](const QString& unit) {
            return unit.isEmpty() ? QStringLiteral(" elapsed")
                                  : QString(QChar(0x00A0)) + velto::units::UnitDisplayText::symbol(unit) +
                                        QStringLiteral(" elapsed");
          });
      elapsed->refreshUnits(context);
      controlsTable->setCellWidget(row, ColumnThreshold, elapsed);
    } else {
      auto* time = new ControlTimeEdit(controlsTable);
      time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
      time->showStored(control.trigger_time_of_day_s);
      connect(time, &QTimeEdit::editingFinished, this, [this, uuid, time] {
        const quint64 seconds = quint64(QTime(0, 0).secsTo(time->time()));
        const auto stored = pumpControl(uuid);
        // editingFinished also comes when the field merely loses the focus, so an unchanged time
        // is not written. A stored 113400 s shows as 07:30:00, reads back as 27000 s and counts as
        // unchanged.
        if (stored && stored->trigger_time_of_day_s % 86400 != seconds) {
          updatePumpSimpleControl(
              uuid, [seconds](HydraulicControlSimple& copy) { copy.trigger_time_of_day_s = seconds; });
        }
      });
      controlsTable->setCellWidget(row, ColumnThreshold, time);
    }
  }

  auto* action = new QComboBox(controlsTable);
  for (int value = 0; value < 3; ++value) {
    EntityInspectorText::addChoice(action, kActionChoices[value], value);
  }
  const int actionIndex = action->findData(int(control.action));
  action->setCurrentIndex(actionIndex < 0 ? 0 : actionIndex);
  connect(action, &QComboBox::currentIndexChanged, this, [this, uuid, action] {
    const auto chosen = HydraulicControlActionType(action->currentData().toInt());
    updatePumpSimpleControl(uuid, [chosen](HydraulicControlSimple& copy) {
      copy.action = chosen;
      // The old setting goes with the old action. A speed action then needs a number of its own
      // and starts at a ratio of 1.0.
      clearSetting(copy);
      if (chosen == HydraulicControlActionType::SetSpeed) {
        copy.setting.pump_speed_ratio = 1.0;
      }
    });
  });
  controlsTable->setCellWidget(row, ColumnAction, action);

  // Made for rows of any action, but without a value and closed to input unless the action is
  // SetSpeed. Such a control without a stored ratio shows 1.0.
  auto* speed = new UnitNumericSpinBox(
      [this, uuid]() -> std::optional<double> {
        const auto stored = pumpControl(uuid);
        if (!stored || stored->action != HydraulicControlActionType::SetSpeed) {
          return std::nullopt;
        }
        return stored->setting.pump_speed_ratio.value_or(1.0);
      },
      [this, uuid](double value) {
        const auto stored = pumpControl(uuid);
        return stored && stored->action == HydraulicControlActionType::SetSpeed &&
               updatePumpSimpleControl(uuid, [value](HydraulicControlSimple& copy) {
                 clearSetting(copy);
                 copy.setting.pump_speed_ratio = value;
                 copy.action = HydraulicControlActionType::SetSpeed;
               });
      },
      "pump_speed_ratio", "1", 0.0, 1000.0, 0.05, 3, controlsTable,
      [](const QString&) { return QStringLiteral(" \u00D7"); });
  speed->refreshUnits(context);
  controlsTable->setCellWidget(row, ColumnSpeed, speed);

  auto* remove =
      velto::app::LiveUiText::caption<QPushButton>(QT_TRANSLATE_NOOP("LiveUiText", "Remove"), controlsTable);
  connect(remove, &QPushButton::clicked, this,
          [this, uuid] { hydraulicData()->removePumpSimpleControl(pumpUuid, uuid); });
  controlsTable->setCellWidget(row, ColumnRemove, remove);
  // Marks the row as built before the resizing below, so that a build started from there skips it.
  builtControlRows[std::size_t(row)] = controlRowShape(control);
  // Every row has the height of the first one made: no row is measured again.
  if (!controlRowHeightKnown) {
    controlRowHeightKnown = true;
    controlsTable->resizeRowToContents(row);
    // This size is also the row height that buildControlRowsNearView divides by.
    controlsTable->verticalHeader()->setDefaultSectionSize(controlsTable->rowHeight(row));
  }
}

// Unbuilt rows have no cell widget and time-of-day editors are of another class; the cast gives
// null for both and they are skipped.
void EntityInspectorPump::refreshPumpControlUnits() {
  if (!controlsTable) {
    return;
  }
  const velto::units::UnitPresentationContext& context = velto::units::UnitProfileManager::instance().context;
  for (int row = 0; row < controlsTable->rowCount(); ++row) {
    for (int column : {int(ColumnThreshold), int(ColumnSpeed)}) {
      if (auto* editor = dynamic_cast<UnitNumericSpinBox*>(controlsTable->cellWidget(row, column))) {
        editor->refreshUnits(context);
      }
    }
  }
}

// Counts the rules with at least one action on this pump. A rule that names it in both branches
// counts once.
void EntityInspectorPump::refreshPumpRuleSummary() {
  if (!hydraulicData() || !ruleSummaryLabel) {
    return;
  }
  int count = 0;
  for (const model::HydraulicControlRule& rule : hydraulicData()->networkHydraulic().controls_rules) {
    const auto targets = [this](const QList<model::HydraulicControlRuleAction>& actions) {
      for (const auto& action : actions) {
        if (action.link_uuid == pumpUuid) {
          return true;
        }
      }
      return false;
    };
    if (targets(rule.actions_then) || targets(rule.actions_else)) {
      ++count;
    }
  }
  ruleSummaryLabel->setVisible(count > 0);
  if (count > 0) {
    // The count replaces %n and also selects the plural form of the translation.
    ruleSummaryLabel->setText(
        QCoreApplication::translate("EntityInspectorPump",
                                    "%n rule-based control also targets this pump. The controls above are "
                                    "the pump's simple EPANET controls.",
                                    nullptr, count));
  }
}

}  // namespace velto::app
