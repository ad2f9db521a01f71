/*
 * Builds the inspector panel of one pump and keeps it in step with the network data. The panel
 * keeps only the pump's UUID and reads the pump afresh through currentPump whenever it needs
 * values. A choice in a combo runs a handler set up in bindPump, which writes to HydraulicData; a
 * change signal for this pump then queues refreshPump, which reloads the editors. During that
 * reload the combos' signals are blocked, so showing a value is not taken for a user's choice.
 * Number editors read and write through the pairs of functions given to them at creation, and
 * UnitAwareView objects refresh them apart from the rest of the panel.
 */
#include "entity_details_described_editor.h"

#include <velto/app/live_ui_text.h>
#include <velto/app/widgets/entity_details_pump.h>
#include <velto/app/widgets/entity_details_text.h>
#include <velto/app/widgets/unit_aware_view.h>
#include <velto/app/widgets/unit_numeric_spin_box.h>
#include <velto/units/unit_profile_manager.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace velto::app {

namespace {

using model::HydraulicLinkPump;

// The context belongs to the process-wide manager, so the views that watch it and the refreshUnits
// calls work from the same state.
velto::units::UnitPresentationContext& pumpDisplayUnits() {
  return velto::units::UnitProfileManager::instance().context;
}

// The argument is ignored: a speed is a plain ratio, so its suffix is the same whatever unit is
// passed in.
QString pumpSpeedSuffix(const QString&) {
  return QStringLiteral(" \u00D7");
}

QLabel* pumpCaption(const char* source, QWidget* parent) {
  return velto::app::LiveUiText::caption<QLabel>(source, parent);
}

// The special value text shows while the editor rests at its minimum; it is left alone while the
// user types, so that typing never meets it.
void bindSpecialValueText(QAbstractSpinBox* editor, const char* source) {
  const auto apply = [editor, source] {
    // editingFinished also comes with Return, while the editor still has focus. The text is then
    // left as it is until the signal comes again on losing focus.
    if (!editor->hasFocus()) {
      editor->setSpecialValueText(QCoreApplication::translate("LiveUiText", source));
    }
  };
  velto::app::LiveUiText::bind(editor, apply);
  QObject::connect(editor, &QAbstractSpinBox::editingFinished, editor, apply);
}

// An entry without an id would give a blank row, so its UUID stands in as the visible text.
QString entryText(const QString& id, const QUuid& uuid) {
  return id.isEmpty() ? uuid.toString(QUuid::WithoutBraces) : id;
}

// Library entries as items of input type 2 with their UUID; a dangling reference of the pump as
// one more item; then the item of the pump's type (and UUID for type 2), else item 0.
template <class Entries>
void fillLibraryChoices(QComboBox* box, const Entries& entries, int type, const QUuid& uuid,
                        const char* missingSource) {
  // One insertion for the whole library: item by item, the box would re-measure per row.
  const int first = box->count();
  // The rows already in the box shift everything that follows. With two fixed choices present,
  // first is 2, and three library entries take rows 2, 3 and 4.
  QStringList texts;
  texts.reserve(entries.size());
  bool found = false;
  for (const auto& entry : entries) {
    texts << entryText(entry.id, entry.uuid);
    found = found || entry.uuid == uuid;
  }
  box->insertItems(first, texts);
  for (int index = 0; index < entries.size(); ++index) {
    // The default data role holds the input type and Qt::UserRole + 1 the UUID. Library rows all
    // carry type 2, so only the UUID tells them apart, and the change handlers read both roles
    // back.
    box->setItemData(first + index, 2);
    box->setItemData(first + index, entries.at(index).uuid, Qt::UserRole + 1);
  }
  // Without this extra row a pump pointing at a deleted entry would appear as item 0. Type 2 with
  // a null UUID gets no such row.
  if (type == 2 && !uuid.isNull() && !found) {
    EntityInspectorText::addFormattedChoice(box, missingSource, uuid.toString(QUuid::WithoutBraces), 2);
    box->setItemData(box->count() - 1, uuid, Qt::UserRole + 1);
  }
  int selected = 0;
  for (int index = 0; index < box->count(); ++index) {
    // Types 0 and 1 match on the type alone, as their rows carry no UUID. For type 2 the UUID must
    // match as well, otherwise the first library row would win every time.
    if (box->itemData(index).toInt() == type &&
        (type != 2 || box->itemData(index, Qt::UserRole + 1).toUuid() == uuid)) {
      selected = index;
      break;
    }
  }
  // This can emit currentIndexChanged, as can the insertions above, so the caller must have
  // blocked the box's signals.
  box->setCurrentIndex(selected);
}

}  // namespace

// The groups are added in the order they are to appear. bindPump has to come last, because it
// connects and fills widgets that the group methods create.
EntityInspectorPump::EntityInspectorPump(HydraulicData* data, const HydraulicLinkPump& pump, QWidget* parent)
    : EntityInspectorWidget(data, parent), pumpUuid(pump.uuid) {
  addGroupOverviewImage(QStringLiteral(":/icon/pump.png"));
  addGroupGeneral(QString());
  bindHydraulicLink(InfrastructureEntity::Pump, pumpUuid,
                    QString::fromLatin1(QT_TRANSLATE_NOOP("LiveUiText", "Pump")));
  addGroupEndpoints();
  addGroupPumpInput();
  addGroupControls();
  addGroupEnergyCostInput();
  addGroupEnergy();
  addGroupSimulation();
  addGroupWaterQualitySimulation();
  addGroupNoEntitySpecificQualityInputs(QStringLiteral("pump"));
  addGroupAlerts();
  addGroupHistory();
  addStretches();
  bindPump();
}

EntityInspectorPump::~EntityInspectorPump() = default;

// Looks the pump up on every call, so callers see its present state and must handle an empty
// result: no data, a null UUID, or no pump found under it.
std::optional<HydraulicLinkPump> EntityInspectorPump::currentPump() const {
  if (!hydraulicData() || pumpUuid.isNull()) {
    return std::nullopt;
  }
  return hydraulicData()->pump(pumpUuid);
}

void EntityInspectorPump::addGroupPumpInput() {
  GroupBoxCollapsible* box = EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "Pump Input"));
  box->setObjectName(QStringLiteral("entityInspectorPumpInputGroup"));
  auto* grid = new QGridLayout(box);
  definitionTypeCombo = new QComboBox(box);
  definitionTypeCombo->setObjectName(QStringLiteral("entityInspectorPumpType"));
  // The number stored with each choice is cast straight to HydraulicLinkPumpDefinitionType when
  // the user picks it, and refreshPump searches for the same number. It must therefore equal the
  // enumerator's value; the row order is free.
  EntityInspectorText::addChoice(definitionTypeCombo, QT_TRANSLATE_NOOP("LiveUiText", "Constant power"), 0);
  EntityInspectorText::addChoice(definitionTypeCombo, QT_TRANSLATE_NOOP("LiveUiText", "1-point curve"), 1);
  EntityInspectorText::addChoice(definitionTypeCombo, QT_TRANSLATE_NOOP("LiveUiText", "3-point curve"), 2);
  EntityInspectorText::addChoice(definitionTypeCombo, QT_TRANSLATE_NOOP("LiveUiText", "From Library"), 3);
  powerCaption = pumpCaption(entity_fields::kPumpConstantPower.inspectorCaption, box);
  // The power shows only while the pump is defined by it.
  powerSpinBox = describedNumberEditor<model::HydraulicLinkPump>(
      entity_fields::kPumpConstantPower,
      [this]() -> std::optional<model::HydraulicLinkPump> {
        // For a pump defined in another way the editor is given no value, even if the pump still
        // stores a power.
        auto pump = currentPump();
        return pump && pump->definition_type == model::HydraulicLinkPumpDefinitionType::ConstantPower
                   ? pump
                   : std::nullopt;
      },
      [this](double value) {
        // The type is checked again at the moment of writing, because the pump may have been
        // redefined since typing began. In that case the result is false and nothing is written.
        const auto pump = currentPump();
        return pump && pump->definition_type == model::HydraulicLinkPumpDefinitionType::ConstantPower &&
               editField(pumpUuid, hydraulic_fields::pumpConstantPowerKw, value);
      },
      0.0, 1000000.0, 1.0, 3, box);
  powerSpinBox->setObjectName(QStringLiteral("entityInspectorPumpPower"));
  bindSpecialValueText(powerSpinBox, QT_TRANSLATE_NOOP("LiveUiText", "Not configured"));
  initialSpeedSpinBox = new UnitNumericSpinBox(
      [this]() -> std::optional<double> {
        const auto pump = currentPump();
        return pump ? std::optional(pump->initial_speed_ratio) : std::nullopt;
      },
      [this](double value) {
        return currentPump() && editField(pumpUuid, hydraulic_fields::pumpInitialSpeed, value);
      },
      "pump_speed_ratio", "1", 0.0, 10.0, 0.05, 2, box, pumpSpeedSuffix);
  initialSpeedSpinBox->setObjectName(QStringLiteral("entityInspectorPumpInitialSpeed"));
  bindSpecialValueText(initialSpeedSpinBox, QT_TRANSLATE_NOOP("LiveUiText", "0.00 × (off)"));
  initialStatusCombo = new QComboBox(box);
  initialStatusCombo->setObjectName(QStringLiteral("entityInspectorPumpInitialStatus"));
  // As with the definition type, these numbers must equal the values of
  // HydraulicLinkPumpInitialStatus, to which the handler casts them.
  EntityInspectorText::addChoice(initialStatusCombo, QT_TRANSLATE_NOOP("LiveUiText", "On"), 0);
  EntityInspectorText::addChoice(initialStatusCombo, QT_TRANSLATE_NOOP("LiveUiText", "Off"), 1);
  speedPatternCombo = new QComboBox(box);
  speedPatternCombo->setObjectName(QStringLiteral("entityInspectorPumpSpeedPattern"));
  constrainComboWidth(speedPatternCombo, 14);
  grid->addWidget(pumpCaption(QT_TRANSLATE_NOOP("LiveUiText", "Type"), box), 0, 0);
  grid->addWidget(definitionTypeCombo, 0, 1);
  grid->addWidget(powerCaption, 1, 0);
  grid->addWidget(powerSpinBox, 1, 1);
  grid->addWidget(pumpCaption(QT_TRANSLATE_NOOP("LiveUiText", "Initial Speed"), box), 2, 0);
  grid->addWidget(initialSpeedSpinBox, 2, 1);
  grid->addWidget(pumpCaption(QT_TRANSLATE_NOOP("LiveUiText", "Initial Status"), box), 3, 0);
  grid->addWidget(initialStatusCombo, 3, 1);
  grid->addWidget(pumpCaption(QT_TRANSLATE_NOOP("LiveUiText", "Speed Pattern"), box), 4, 0);
  grid->addWidget(speedPatternCombo, 4, 1);
  // One view is enough for both number editors of this group, since refreshPumpMeasurements
  // updates the power along with the speed.
  new velto::app::UnitAwareView(initialSpeedSpinBox, pumpDisplayUnits(),
                                [this] { refreshPumpMeasurements(); });
  layoutConfiguration()->addWidget(box);
}

void EntityInspectorPump::addGroupEnergyCostInput() {
  GroupBoxCollapsible* box = EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "Energy Cost Input"));
  box->setObjectName(QStringLiteral("entityInspectorPumpEnergyCostGroup"));
  auto* grid = new QGridLayout(box);
  efficiencyInputCombo = new QComboBox(box);
  efficiencyInputCombo->setObjectName(QStringLiteral("entityInspectorPumpEfficiency"));
  constrainComboWidth(efficiencyInputCombo, 14);
  // Reading and writing differ here: the stored price is reported for every input type, but a new
  // one is accepted only while the type is Constant. Under a global price or a pattern the editor
  // can thus have a number and still be disabled by refreshPumpEnergyPrice.
  energyPriceSpinBox = new UnitEnergyPriceSpinBox(
      [this]() -> std::optional<double> {
        const auto pump = currentPump();
        return pump ? std::optional(pump->energy_price_per_kw_h) : std::nullopt;
      },
      [this](double value) {
        const auto pump = currentPump();
        return pump &&
               pump->energy_price_input_type == model::HydraulicLinkPumpEnergyPriceInputType::Constant &&
               editField(pumpUuid, hydraulic_fields::pumpEnergyPricePerKwh, value);
      },
      box);
  energyPriceSpinBox->setObjectName(QStringLiteral("entityInspectorPumpEnergyPrice"));
  bindSpecialValueText(energyPriceSpinBox, QT_TRANSLATE_NOOP("LiveUiText", "Not priced"));
  pricePatternCombo = new QComboBox(box);
  pricePatternCombo->setObjectName(QStringLiteral("entityInspectorPumpPricePattern"));
  constrainComboWidth(pricePatternCombo, 14);
  grid->addWidget(pumpCaption(QT_TRANSLATE_NOOP("LiveUiText", "Efficiency Curve"), box), 0, 0);
  grid->addWidget(efficiencyInputCombo, 0, 1);
  grid->addWidget(pumpCaption(QT_TRANSLATE_NOOP("LiveUiText", "Energy Price"), box), 1, 0);
  grid->addWidget(energyPriceSpinBox, 1, 1);
  grid->addWidget(pumpCaption(QT_TRANSLATE_NOOP("LiveUiText", "Price Pattern"), box), 2, 0);
  grid->addWidget(pricePatternCombo, 2, 1);
  // The price has its own refresh, as it depends on the network's currency too and must set the
  // enabled state again.
  new velto::app::UnitAwareView(energyPriceSpinBox, pumpDisplayUnits(), [this] { refreshPumpEnergyPrice(); });
  layoutConfiguration()->addWidget(box);
}

void EntityInspectorPump::addGroupEnergy() {
  GroupBoxCollapsible* box = EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "Energy"));
  new QGridLayout(box);
  layoutConfiguration()->addWidget(box);
}

void EntityInspectorPump::bindPump() {
  // currentIndexChanged fires for changes made by code as well as by the user, so any code that
  // sets these combos has to block their signals first, as refreshPump does.
  connect(definitionTypeCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (hydraulicData()) {
      editField(pumpUuid, hydraulic_fields::pumpDefinitionType,
                model::HydraulicLinkPumpDefinitionType(definitionTypeCombo->currentData().toInt()));
    }
  });
  connect(initialStatusCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (hydraulicData()) {
      editField(pumpUuid, hydraulic_fields::pumpInitialStatus,
                model::HydraulicLinkPumpInitialStatus(initialStatusCombo->currentData().toInt()));
    }
  });
  connect(speedPatternCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (hydraulicData()) {
      // Only the UUID matters for this combo. "Fixed speed" carries a null one, so choosing it
      // clears the pump's pattern.
      editField(pumpUuid, hydraulic_fields::pumpSpeedPatternUuid,
                speedPatternCombo->currentData(Qt::UserRole + 1).toUuid());
    }
  });
  connect(addControlButton, &QPushButton::clicked, this, &EntityInspectorPump::addPumpControl);
  connect(efficiencyInputCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (hydraulicData()) {
      // Type and curve go over in one call, so they cannot get out of step. Rows without a UUID
      // yield a null one: choosing "Constant" passes type 1 and a null UUID.
      hydraulicData()->setPumpEfficiencyInput(
          pumpUuid, model::HydraulicLinkPumpEfficiencyInputType(efficiencyInputCombo->currentData().toInt()),
          efficiencyInputCombo->currentData(Qt::UserRole + 1).toUuid());
    }
  });
  connect(pricePatternCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (hydraulicData()) {
      hydraulicData()->setPumpEnergyPriceInput(
          pumpUuid, model::HydraulicLinkPumpEnergyPriceInputType(pricePatternCombo->currentData().toInt()),
          pricePatternCombo->currentData(Qt::UserRole + 1).toUuid());
    }
  });
  if (hydraulicData()) {
    connect(hydraulicData(), &HydraulicData::signalLinkChanged, this,
            [this](InfrastructureEntity kind, const QUuid& uuid) {
              // The signal covers links of other kinds and other pumps too; those are ignored.
              if (kind == InfrastructureEntity::Pump && uuid == pumpUuid) {
                schedulePumpRefresh();
              }
            });
    // A loaded network is shown at once, without the queue. If it does not hold this pump,
    // refreshPump returns early and the editors keep what they showed.
    connect(hydraulicData(), &HydraulicData::signalNetworkLoaded, this, &EntityInspectorPump::refreshPump);
  }
  refreshPump();
}

// Many changes in one turn (a burst of edits, undo of a group) bring one refresh.
void EntityInspectorPump::schedulePumpRefresh() {
  if (pumpRefreshPending) {
    return;
  }
  pumpRefreshPending = true;
  // A zero timer runs once control is back in the event loop. Of five changes in a row, the first
  // sets the flag and starts the timer, and the other four return early. With this as context, the
  // call is dropped if the panel is destroyed first.
  QTimer::singleShot(0, this, [this] {
    // Cleared before the refresh, so that a change arriving during it can queue another one.
    pumpRefreshPending = false;
    refreshPump();
  });
}

void EntityInspectorPump::refreshPump() {
  const std::optional<HydraulicLinkPump> pump = currentPump();
  if (!pump) {
    return;
  }
  // The blockers last until the method returns. Without them, clearing and refilling the speed
  // pattern combo would pass through "Fixed speed" and the handler would write a null pattern to
  // the pump.
  const QSignalBlocker typeBlocker(definitionTypeCombo);
  const QSignalBlocker statusBlocker(initialStatusCombo);
  const QSignalBlocker speedBlocker(speedPatternCombo);
  const QSignalBlocker efficiencyBlocker(efficiencyInputCombo);
  const QSignalBlocker priceBlocker(pricePatternCombo);
  // findData gives -1 for a value with no row, which falls back to the first row; the model is not
  // touched.
  const int type = definitionTypeCombo->findData(int(pump->definition_type));
  definitionTypeCombo->setCurrentIndex(type < 0 ? 0 : type);
  const bool constantPower = pump->definition_type == model::HydraulicLinkPumpDefinitionType::ConstantPower;
  if (!constantPower) {
    // Input in progress is dropped before the editor is hidden, since its write function would
    // refuse the value for this type anyway.
    powerSpinBox->cancelEdit();
  }
  powerCaption->setVisible(constantPower);
  powerSpinBox->setVisible(constantPower);
  refreshPumpMeasurements();
  const int status = initialStatusCombo->findData(int(pump->initial_status));
  initialStatusCombo->setCurrentIndex(status < 0 ? 0 : status);
  // The lists are rebuilt on each refresh, so that added, renamed or removed library entries show
  // up as well as a new selection.
  populateSpeedPatternCombo(pump->speed_pattern_uuid);
  populateEfficiencyInputCombo(*pump);
  if (pump->energy_price_input_type != model::HydraulicLinkPumpEnergyPriceInputType::Constant) {
    energyPriceSpinBox->cancelEdit();
  }
  refreshPumpEnergyPrice();
  populatePricePatternCombo(*pump);
  refreshPumpControls();
}

void EntityInspectorPump::refreshPumpMeasurements() {
  powerSpinBox->refreshUnits(pumpDisplayUnits());
  initialSpeedSpinBox->refreshUnits(pumpDisplayUnits());
}

void EntityInspectorPump::refreshPumpEnergyPrice() {
  if (!hydraulicData()) {
    return;
  }
  // Being enabled takes three things: refreshUnits reports success for this currency, the pump
  // exists, and its price type is Constant. A pump on the global price fails the third and stays
  // disabled.
  const bool presentable = energyPriceSpinBox->refreshUnits(
      pumpDisplayUnits(), hydraulicData()->networkHydraulic().options_energy.currency_iso4217);
  const auto pump = currentPump();
  energyPriceSpinBox->setEnabled(presentable && pump &&
                                 pump->energy_price_input_type ==
                                     model::HydraulicLinkPumpEnergyPriceInputType::Constant);
}

void EntityInspectorPump::populateSpeedPatternCombo(const QUuid& selected) {
  speedPatternCombo->clear();
  EntityInspectorText::addChoice(speedPatternCombo, QT_TRANSLATE_NOOP("LiveUiText", "Fixed speed"),
                                 QVariant());
  // With a null UUID stored here, the search at the end finds this row for a pump that has no
  // pattern.
  speedPatternCombo->setItemData(0, QUuid(), Qt::UserRole + 1);
  bool found = false;
  if (hydraulicData()) {
    const auto& patterns = hydraulicData()->networkHydraulic().patterns_time;
    QStringList texts;
    texts.reserve(patterns.size());
    for (const auto& pattern : patterns) {
      texts << entryText(pattern.id, pattern.uuid);
      found = found || pattern.uuid == selected;
    }
    speedPatternCombo->insertItems(1, texts);
    for (int index = 0; index < patterns.size(); ++index) {
      // Row 0 is "Fixed speed", so the pattern at index 0 belongs to row 1.
      speedPatternCombo->setItemData(1 + index, patterns.at(index).uuid, Qt::UserRole + 1);
    }
  }
  // Keeps a reference to a missing pattern visible instead of showing the pump as running at fixed
  // speed. With two patterns in the library the extra row is row 3, and the search below selects
  // it.
  if (!selected.isNull() && !found) {
    EntityInspectorText::addFormattedChoice(speedPatternCombo,
                                            QT_TRANSLATE_NOOP("LiveUiText", "[Missing Pattern] %1"),
                                            selected.toString(QUuid::WithoutBraces), QVariant());
    speedPatternCombo->setItemData(speedPatternCombo->count() - 1, selected, Qt::UserRole + 1);
  }
  const int index = speedPatternCombo->findData(selected, Qt::UserRole + 1);
  speedPatternCombo->setCurrentIndex(index < 0 ? 0 : index);
}

// The constant percentage is part of the row's text, so it is up to date only because the combo is
// rebuilt: 75 reads as "Constant (75.0%)".
void EntityInspectorPump::populateEfficiencyInputCombo(const HydraulicLinkPump& pump) {
  efficiencyInputCombo->clear();
  EntityInspectorText::addChoice(efficiencyInputCombo, QT_TRANSLATE_NOOP("LiveUiText", "Global"), 0);
  EntityInspectorText::addFormattedChoice(efficiencyInputCombo,
                                          QT_TRANSLATE_NOOP("LiveUiText", "Constant (%1%)"),
                                          QString::number(pump.constant_efficiency_percent, 'f', 1), 1);
  // The two fixed rows must be in place first, since library rows are appended after them and the
  // fallback is row 0, "Global".
  fillLibraryChoices(efficiencyInputCombo,
                     hydraulicData() ? hydraulicData()->networkHydraulic().curves_pump_efficiency
                                     : QList<model::HydraulicCurvePumpEfficiency>(),
                     int(pump.efficiency_input_type), pump.efficiency_curve_uuid,
                     QT_TRANSLATE_NOOP("LiveUiText", "[Missing Curve] %1"));
}

// Offers the same time patterns as the speed combo, but here a row also carries the price type, so
// that "Global" and "Constant" can be told apart without a UUID.
void EntityInspectorPump::populatePricePatternCombo(const HydraulicLinkPump& pump) {
  pricePatternCombo->clear();
  EntityInspectorText::addChoice(pricePatternCombo, QT_TRANSLATE_NOOP("LiveUiText", "Global"), 0);
  EntityInspectorText::addChoice(pricePatternCombo, QT_TRANSLATE_NOOP("LiveUiText", "Constant"), 1);
  fillLibraryChoices(pricePatternCombo,
                     hydraulicData() ? hydraulicData()->networkHydraulic().patterns_time
                                     : QList<model::HydraulicPatternTime>(),
                     int(pump.energy_price_input_type), pump.price_pattern_uuid,
                     QT_TRANSLATE_NOOP("LiveUiText", "[Missing Pattern] %1"));
}

}  // namespace velto::app
