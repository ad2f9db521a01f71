/*
 * Builds the inspector of one pipe and keeps its editors in step with the network in
 * HydraulicData. The pipe is held by UUID alone: getters and refreshes read the record anew
 * through currentPipe, so no copy can go stale. User input passes through setters and combo
 * handlers to editField, and changes return through signalLinkChanged to refreshPipe, which fills
 * the widgets with their signals blocked. Unit changes refresh a group through its UnitAwareView,
 * while onHeadlossFormulaChanged decides which roughness can be edited. The groups must be built
 * before the first refresh, which uses their widgets unchecked.
 */
#include "entity_details_described_editor.h"

#include <velto/app/live_ui_text.h>
#include <velto/app/widgets/entity_details_pipe.h>
#include <velto/app/widgets/entity_details_text.h>
#include <velto/app/widgets/unit_aware_view.h>
#include <velto/app/widgets/unit_numeric_spin_box.h>
#include <velto/model/hydraulic_pipe_materials.h>
#include <velto/units/unit_profile_manager.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <vector>

namespace velto::app {

namespace {

using model::HydraulicHeadlossFormula;
using model::HydraulicLinkPipe;
using model::HydraulicPipeRoughnessMode;

// Returns the shared context by reference, so refreshes read the units that are current at that
// moment.
velto::units::UnitPresentationContext& pipeDisplayUnits() {
  return velto::units::UnitProfileManager::instance().context;
}

QLabel* pipeCaption(const char* source, QWidget* parent, bool wrapped = false) {
  auto* label = velto::app::LiveUiText::caption<QLabel>(source, parent);
  label->setWordWrap(wrapped);
  return label;
}

// The lambda keeps the bare pointer for later translations, so source must outlive the widget; the
// callers pass string literals.
void pipeToolTip(QWidget* widget, const char* source) {
  velto::app::LiveUiText::bind(
      widget, [widget, source] { widget->setToolTip(QCoreApplication::translate("LiveUiText", source)); });
}

// For dimensionless coefficients: whatever the unit, nothing is appended to the number.
QString pipeNoSuffix(const QString&) {
  return {};
}

// One roughness editor per head-loss formula. The row's index is the formula's number, which is
// also its index in roughnessSpinBoxes and its bit position in the HeadlossFormulas flags.
struct PipeRoughnessRow {
  const char* caption;
  const char* objectName;
  const char* quantity;
  const char* modelUnit;
  double minimum;
  double maximum;
  double step;
  int decimals;
  // False passes pipeNoSuffix to the editor; true passes an empty function and leaves the suffix
  // to the spin box.
  bool withUnit;
  // Used until onHeadlossFormulaChanged replaces it with flagSet or flagClear, depending on
  // whether the row's formula is selected.
  const char* initialToolTip;
  const char* flagSet;
  const char* flagClear;
};

// The order is fixed: 0 Hazen-Williams, 1 Darcy-Weisbach, 2 Chezy-Manning. storedRoughness and the
// casts to HydraulicHeadlossFormula rely on it, so moving a row would tie a caption and range to
// another formula's value.
const std::array<PipeRoughnessRow, 3> kPipeRoughness = {{
    {QT_TRANSLATE_NOOP("LiveUiText", "Roughness<br>Hazen-Williams"), "entityInspectorPipeRoughnessHw",
     "hazen_williams_roughness_coefficient", "1", 1.0, 200.0, 1.0, 0, false,
     QT_TRANSLATE_NOOP("LiveUiText", "Pipe roughness coefficient C"),
     QT_TRANSLATE_NOOP("LiveUiText",
                       "Pipe roughness coefficient C<br>Used by the <b>Hazen-Williams</b> formula."),
     QT_TRANSLATE_NOOP("LiveUiText",
                       "Select <b>Hazen-Williams</b> in the simulation toolbar dropdown<br>to edit the pipe "
                       "roughness coefficient C.")},
    {entity_fields::kPipeRoughnessDw.inspectorCaption, "entityInspectorPipeRoughnessDw",
     entity_fields::kPipeRoughnessDw.quantity, entity_fields::kPipeRoughnessDw.unit, 0.000001, 100.0, 0.001,
     6, true, QT_TRANSLATE_NOOP("LiveUiText", "Absolute pipe roughness ε in the selected display unit"),
     QT_TRANSLATE_NOOP("LiveUiText",
                       "Absolute pipe roughness ε in the selected unit<br>Used by the <b>Darcy-Weisbach</b> "
                       "formula."),
     QT_TRANSLATE_NOOP("LiveUiText",
                       "Select <b>Darcy-Weisbach</b> in the simulation toolbar dropdown<br>to edit the "
                       "absolute pipe roughness ε.")},
    {QT_TRANSLATE_NOOP("LiveUiText", "Roughness<br>Chezy-Manning"), "entityInspectorPipeRoughnessCm",
     "chezy_manning_roughness_coefficient", "1", 0.001, 0.1, 0.001, 4, false,
     QT_TRANSLATE_NOOP("LiveUiText", "Manning roughness coefficient n"),
     QT_TRANSLATE_NOOP("LiveUiText",
                       "Manning roughness coefficient n<br>Used by the <b>Chezy-Manning</b> formula."),
     QT_TRANSLATE_NOOP(
         "LiveUiText",
         "Select <b>Chezy-Manning</b> in the simulation toolbar dropdown<br>to edit the Manning "
         "roughness coefficient n.")},
}};

// Takes the row index of kPipeRoughness; the default branch serves index 2.
double storedRoughness(const HydraulicLinkPipe& pipe, int formula) {
  switch (formula) {
    case 0:
      return pipe.roughness_hazen_williams;
    case 1:
      return entity_fields::kPipeRoughnessDw.value(pipe);
    default:
      return pipe.roughness_chezy_manning;
  }
}

// Orders are stored as doubles, so a tiny difference is tolerated: 1 + 1e-13 still counts as first
// order, while 0.5 is neither 0 nor 1. NaN and infinity match nothing.
bool isReactionOrder(double order, double expected) {
  return std::isfinite(order) && std::abs(order - expected) <= 1e-12;
}

}  // namespace

// The clock is set in the initializer list because refreshPipe may need today's date to derive a
// roughness from the pipe's age. Of the record passed in, just the UUID is kept.
EntityInspectorPipe::EntityInspectorPipe(HydraulicData* data, const HydraulicLinkPipe& pipe, QWidget* parent)
    : EntityInspectorWidget(data, parent), pipeUuid(pipe.uuid), today_([] { return QDate::currentDate(); }) {
  addGroupOverviewImage(QStringLiteral(":/icon/pipe.png"));
  addGroupGeneral(QString());
  addGroupEndpoints();
  addGroupGeometry();
  addGroupRoughness();
  addGroupQuality();
  addGroupAlerts();
  addGroupHistory();
  bindHydraulicLink(InfrastructureEntity::Pipe, pipeUuid,
                    QString::fromLatin1(QT_TRANSLATE_NOOP("LiveUiText", "Pipe")));
  addGroupSimulation();
  addGroupWaterQualitySimulation();
  addStretches();
  if (data) {
    connect(data, &HydraulicData::signalLinkChanged, this,
            [this](InfrastructureEntity kind, const QUuid& uuid) {
              // The signal reports links of any kind, so changes to other links are filtered out
              // here.
              if (kind == InfrastructureEntity::Pipe && uuid == pipeUuid) {
                refreshPipe();
              }
            });
    connect(data, &HydraulicData::signalNetworkLoaded, this, &EntityInspectorPipe::refreshPipe);
  }
  // Fills the editors for the first time; it has to follow the groups that create them.
  refreshPipe();
}

EntityInspectorPipe::~EntityInspectorPipe() = default;

// Replaces the source of today's date and refreshes at once, since a roughness derived from the
// material depends on the pipe's age. The function must be callable: updateRoughnessUi calls it
// without a check.
void EntityInspectorPipe::setToday(std::function<QDate()> today) {
  today_ = std::move(today);
  refreshPipe();
}

// Returns a snapshot of the stored pipe, or none without data, with a null UUID or when the pipe
// no longer exists. After an edit, call it again; an earlier result does not follow the change.
std::optional<HydraulicLinkPipe> EntityInspectorPipe::currentPipe() const {
  if (!hydraulicData() || pipeUuid.isNull()) {
    return std::nullopt;
  }
  return hydraulicData()->pipe(pipeUuid);
}

// Accepts a value only in Explicit mode and for the formula the network uses now. With
// Hazen-Williams active, a value for Darcy-Weisbach returns false and nothing is written. The
// check is made at write time because an editor's enabled state may be older than the network's
// options.
bool EntityInspectorPipe::setRoughness(HydraulicHeadlossFormula formula, double value) {
  const std::optional<HydraulicLinkPipe> pipe = currentPipe();
  if (!pipe || pipe->roughness_mode != HydraulicPipeRoughnessMode::Explicit ||
      hydraulicData()->networkHydraulic().options_hydraulic.headloss_formula != formula) {
    return false;
  }
  switch (formula) {
    case HydraulicHeadlossFormula::HazenWilliams:
      return editField(pipeUuid, hydraulic_fields::pipeRoughnessHw, value);
    case HydraulicHeadlossFormula::DarcyWeisbach:
      return editField(pipeUuid, hydraulic_fields::pipeRoughnessDwMm, value);
    case HydraulicHeadlossFormula::ChezyManning:
      return editField(pipeUuid, hydraulic_fields::pipeRoughnessCm, value);
  }
  // Reached only if formula holds none of the three enumerators.
  return false;
}

// ---- groups ----

void EntityInspectorPipe::addGroupGeometry() {
  GroupBoxCollapsible* box = EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "Geometry"));
  box->setObjectName(QStringLiteral("entityInspectorPipeGeometryGroup"));
  auto* grid = new QGridLayout(box);
  initialStatusCombo = new QComboBox(box);
  initialStatusCombo->setObjectName(QStringLiteral("entityInspectorPipeInitialStatus"));
  // The numbers are the entries' data: the handler below casts them to
  // HydraulicLinkPipeInitialStatus and refreshPipe looks them up with findData, so they must equal
  // the enum's values.
  EntityInspectorText::addChoice(initialStatusCombo, QT_TRANSLATE_NOOP("LiveUiText", "Open"), 0);
  EntityInspectorText::addChoice(initialStatusCombo, QT_TRANSLATE_NOOP("LiveUiText", "Closed"), 1);
  EntityInspectorText::addChoice(initialStatusCombo, QT_TRANSLATE_NOOP("LiveUiText", "Check Valve"), 2);
  // Connected after the entries are added; a combo box that gets its first entry selects it, which
  // would otherwise be taken for a user's edit.
  connect(initialStatusCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (hydraulicData()) {
      editField(pipeUuid, hydraulic_fields::pipeInitialStatus,
                model::HydraulicLinkPipeInitialStatus(initialStatusCombo->currentData().toInt()));
    }
  });
  diameterSpinBox = describedNumberEditor<HydraulicLinkPipe>(
      entity_fields::kPipeDiameter, [this] { return currentPipe(); },
      // A diameter that is not a number would poison every later run.
      [this](double value) {
        return std::isfinite(value) && currentPipe() &&
               editField(pipeUuid, hydraulic_fields::pipeDiameterMm, value);
      },
      1.0, 5000.0, 10.0, 1, box);
  diameterSpinBox->setObjectName(QStringLiteral("entityInspectorPipeDiameter"));
  // The length follows from the coordinates, so the setter refuses all input; read-only mode and
  // the missing buttons show this to the user.
  calculatedLengthSpinBox = describedNumberEditor<HydraulicLinkPipe>(
      entity_fields::kPipeCalculatedLength, [this] { return currentPipe(); }, [](double) { return false; },
      0.0, 1e9, 1.0, 2, box);
  calculatedLengthSpinBox->setObjectName(QStringLiteral("entityInspectorPipeCalculatedLength"));
  calculatedLengthSpinBox->setReadOnly(true);
  calculatedLengthSpinBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
  pipeToolTip(
      calculatedLengthSpinBox,
      QT_TRANSLATE_NOOP("LiveUiText", "Calculated from the endpoint and intermediate vertex coordinates."));
  measuredLengthCheckBox = velto::app::LiveUiText::caption<QCheckBox>(
      QT_TRANSLATE_NOOP("LiveUiText", "Override with measured length"), box);
  measuredLengthCheckBox->setObjectName(QStringLiteral("entityInspectorPipeMeasuredOverride"));
  // Without a measured length it shows the calculated one, the length a run uses.
  measuredLengthSpinBox = describedNumberEditor<HydraulicLinkPipe>(
      entity_fields::kPipeEffectiveLength, [this] { return currentPipe(); },
      [this](double value) {
        const auto pipe = currentPipe();
        // A value is taken only while a measured length is stored. Otherwise typing here would
        // switch the override on without the check box.
        return pipe && pipe->length_measured_m &&
               editField(pipeUuid, hydraulic_fields::pipeMeasuredLengthM, value);
      },
      0.0, 1e9, 1.0, 2, box);
  measuredLengthSpinBox->setObjectName(QStringLiteral("entityInspectorPipeMeasuredLength"));
  measuredLengthSpinBox->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  measuredLengthSpinBox->setEnabled(false);
  connect(measuredLengthCheckBox, &QCheckBox::toggled, this, [this](bool on) {
    if (!hydraulicData()) {
      return;
    }
    // The stored optional is itself the override: clearing it returns the pipe to its calculated
    // length.
    if (!on) {
      editField(pipeUuid, hydraulic_fields::pipeMeasuredLengthM, std::nullopt);
      return;
    }
    if (const auto pipe = currentPipe()) {
      // Starts from the calculated length, so ticking the box does not yet change the length in
      // use. For example, a pipe calculated at 120.5 m gets a measured length of 120.5 m, ready to
      // be edited. A measured length already stored is kept.
      editField(pipeUuid, hydraulic_fields::pipeMeasuredLengthM,
                pipe->length_measured_m ? *pipe->length_measured_m : pipe->length_calculated_m);
    }
  });
  grid->addWidget(pipeCaption(QT_TRANSLATE_NOOP("LiveUiText", "Initial Status"), box), 0, 0);
  grid->addWidget(initialStatusCombo, 0, 1);
  grid->addWidget(describedCaption(entity_fields::kPipeDiameter, box), 1, 0);
  grid->addWidget(diameterSpinBox, 1, 1);
  grid->addWidget(describedCaption(entity_fields::kPipeCalculatedLength, box), 2, 0);
  grid->addWidget(calculatedLengthSpinBox, 2, 1);
  grid->addWidget(measuredLengthCheckBox, 3, 0, 1, 2);
  grid->addWidget(describedCaption(entity_fields::kPipeEffectiveLength, box), 4, 0);
  grid->addWidget(measuredLengthSpinBox, 4, 1);
  // One view serves the group: its callback refreshes both length editors along with the diameter.
  new velto::app::UnitAwareView(diameterSpinBox, pipeDisplayUnits(), [this] { refreshPipeGeometry(); });
  layoutConfiguration()->addWidget(box);
}

void EntityInspectorPipe::addGroupRoughness() {
  GroupBoxCollapsible* box = EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "Roughness"));
  box->setObjectName(QStringLiteral("entityInspectorPipeRoughnessGroup"));
  auto* grid = new QGridLayout(box);
  materialCombo = new QComboBox(box);
  materialCombo->setObjectName(QStringLiteral("entityInspectorPipeMaterial"));
  materialCombo->setEditable(false);
  pipeToolTip(materialCombo,
              QT_TRANSLATE_NOOP("LiveUiText", "Pipe materials are defined by the network material library."));
  // An index below 0 means no entry is selected, as in an empty list. The "[Not set]" entry
  // carries a null UUID, so choosing it removes the material from the pipe.
  connect(materialCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0 && hydraulicData()) {
      editField(pipeUuid, hydraulic_fields::pipeMaterialUuid, materialCombo->currentData().toUuid());
    }
  });
  roughnessModeCombo = new QComboBox(box);
  roughnessModeCombo->setObjectName(QStringLiteral("entityInspectorPipeRoughnessMode"));
  // These numbers are cast to HydraulicPipeRoughnessMode in the handler, so they must match that
  // enum.
  EntityInspectorText::addChoice(roughnessModeCombo, QT_TRANSLATE_NOOP("LiveUiText", "Explicit"), 0);
  EntityInspectorText::addChoice(roughnessModeCombo, QT_TRANSLATE_NOOP("LiveUiText", "Material + age"), 1);
  pipeToolTip(
      roughnessModeCombo,
      QT_TRANSLATE_NOOP("LiveUiText",
                        "Explicit uses the pipe roughness values below. Material + installation age "
                        "uses the newest applicable age row in the selected material library entry."));
  connect(roughnessModeCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0 || !hydraulicData()) {
      return;
    }
    // If the mode is refused, the combo box would go on showing a choice the pipe does not have;
    // refreshPipe sets it back to the stored mode.
    if (!editField(pipeUuid, hydraulic_fields::pipeRoughnessMode,
                   HydraulicPipeRoughnessMode(roughnessModeCombo->currentData().toInt()))) {
      refreshPipe();
    }
  });
  grid->addWidget(pipeCaption(QT_TRANSLATE_NOOP("LiveUiText", "Material"), box), 0, 0);
  grid->addWidget(materialCombo, 0, 1);
  grid->addWidget(pipeCaption(QT_TRANSLATE_NOOP("LiveUiText", "Roughness<br>Source"), box), 1, 0);
  grid->addWidget(roughnessModeCombo, 1, 1);
  for (int formula = 0; formula < 3; ++formula) {
    const PipeRoughnessRow& row = kPipeRoughness[std::size_t(formula)];
    // The lambdas capture the index by value, so each editor stays tied to its own formula after
    // the loop has moved on.
    auto* editor = new UnitNumericSpinBox(
        [this, formula]() -> std::optional<double> {
          const auto pipe = currentPipe();
          return pipe ? std::optional(storedRoughness(*pipe, formula)) : std::nullopt;
        },
        [this, formula](double value) { return setRoughness(HydraulicHeadlossFormula(formula), value); },
        row.quantity, row.modelUnit, row.minimum, row.maximum, row.step, row.decimals, box,
        row.withUnit ? std::function<QString(const QString&)>() : pipeNoSuffix);
    editor->setObjectName(QString::fromLatin1(row.objectName));
    // The untranslated source is kept on the widget, so refreshRoughnessTooltips can translate it
    // again after a language change and append the note on derived values.
    editor->setProperty("veltoTooltipSource", QByteArray(row.initialToolTip));
    roughnessSpinBoxes[formula] = editor;
    // Rows 0 and 1 hold material and mode, so formulas 0 to 2 take rows 2 to 4 and the loss
    // coefficient follows in row 5.
    grid->addWidget(pipeCaption(row.caption, box, true), 2 + formula, 0);
    grid->addWidget(editor, 2 + formula, 1);
  }
  // Unlike the roughness values, this coefficient depends on neither mode nor formula, so its
  // setter checks only that the pipe exists.
  minorLossSpinBox = new UnitNumericSpinBox(
      [this]() -> std::optional<double> {
        const auto pipe = currentPipe();
        return pipe ? std::optional(pipe->minor_loss_coefficient) : std::nullopt;
      },
      [this](double value) {
        return currentPipe() && editField(pipeUuid, hydraulic_fields::pipeMinorLoss, value);
      },
      "minor_loss_coefficient", "1", 0.0, 1000.0, 0.1, 3, box, pipeNoSuffix);
  minorLossSpinBox->setObjectName(QStringLiteral("entityInspectorPipeMinorLoss"));
  pipeToolTip(minorLossSpinBox,
              QT_TRANSLATE_NOOP("LiveUiText",
                                "Dimensionless minor loss coefficient K<br>for local losses from bends, "
                                "fittings,<br>entrances, exits, etc.<br><br>Default is 0 for no additional "
                                "minor losses."));
  grid->addWidget(pipeCaption(QT_TRANSLATE_NOOP("LiveUiText", "Loss Coefficient"), box, true), 5, 0);
  grid->addWidget(minorLossSpinBox, 5, 1);
  // The refresh goes through all three roughness editors, so it is bound after the loop that
  // creates them.
  velto::app::LiveUiText::bind(roughnessSpinBoxes[0], [this] { refreshRoughnessTooltips(); });
  new velto::app::UnitAwareView(roughnessSpinBoxes[0], pipeDisplayUnits(), [this] {
    // updateRoughnessUi uses the network without a check; a pipe returned by currentPipe proves
    // that there is one.
    if (const auto pipe = currentPipe()) {
      updateRoughnessUi(*pipe);
    }
  });
  layoutConfiguration()->addWidget(box);
}

void EntityInspectorPipe::addGroupQuality() {
  GroupBoxCollapsible* box =
      EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "Chemical — Pipe Reactions"));
  box->setObjectName(QStringLiteral("entityInspectorPipeReactionsGroup"));
  auto* grid = new QGridLayout(box);
  overrideBulkCheckBox = velto::app::LiveUiText::caption<QCheckBox>(
      QT_TRANSLATE_NOOP("LiveUiText", "Override global bulk reaction"), box);
  overrideBulkCheckBox->setObjectName(QStringLiteral("entityInspectorPipeOverrideBulk"));
  // The value can be written only while the override is on and the reaction order is finite,
  // because the dimensions of the coefficient depend on that order. Negative coefficients are
  // within the range.
  bulkSpinBox = new UnitNumericSpinBox(
      [this]() -> std::optional<double> {
        const auto pipe = currentPipe();
        return pipe ? std::optional(pipe->bulk_reaction.coefficient) : std::nullopt;
      },
      [this](double value) {
        const auto pipe = currentPipe();
        return pipe && pipe->override_bulk_reaction && std::isfinite(pipe->bulk_reaction.order) &&
               editField(pipeUuid, hydraulic_fields::pipeBulkReactionCoefficient, value);
      },
      "first_order_bulk_reaction_coefficient", "/d", -1000000.0, 1000000.0, 0.001, 12, box,
      [this](const QString& unit) { return bulkReactionSuffix(unit); });
  bulkSpinBox->setObjectName(QStringLiteral("entityInspectorPipeBulkCoefficient"));
  pipeToolTip(bulkSpinBox,
              QT_TRANSLATE_NOOP("LiveUiText",
                                "Coefficient dimensions depend on bulk reaction order; the profile "
                                "changes the inverse-time unit while retaining canonical "
                                "concentration (mg/L)."));
  overrideWallCheckBox = velto::app::LiveUiText::caption<QCheckBox>(
      QT_TRANSLATE_NOOP("LiveUiText", "Override global wall reaction"), box);
  overrideWallCheckBox->setObjectName(QStringLiteral("entityInspectorPipeOverrideWall"));
  wallStack = new QStackedWidget(box);
  wallStack->setObjectName(QStringLiteral("entityInspectorPipeWallStack"));
  // Both wall editors read and write the same stored coefficient, but in different dimensions. The
  // order captured here decides which one may write: on a first-order pipe the zero-order editor
  // returns false, so a number meant as mg/m2/d is never stored as m/d.
  const auto wallEditor = [this](double order, const char* quantity, const char* unit) {
    return new UnitNumericSpinBox(
        [this]() -> std::optional<double> {
          const auto pipe = currentPipe();
          return pipe ? std::optional(pipe->wall_reaction.coefficient) : std::nullopt;
        },
        [this, order](double value) {
          const auto pipe = currentPipe();
          return pipe && pipe->override_wall_reaction && isReactionOrder(pipe->wall_reaction.order, order) &&
                 editField(pipeUuid, hydraulic_fields::pipeWallReactionCoefficient, value);
        },
        quantity, unit, -1000000.0, 1000000.0, 0.001, 12, wallStack);
  };
  wallFirstOrderSpinBox = wallEditor(1.0, "first_order_wall_reaction_coefficient", "m/d");
  wallFirstOrderSpinBox->setObjectName(QStringLiteral("entityInspectorPipeWallFirstOrder"));
  wallZeroOrderSpinBox = wallEditor(0.0, "zero_order_wall_reaction_coefficient", "mg/m2/d");
  wallZeroOrderSpinBox->setObjectName(QStringLiteral("entityInspectorPipeWallZeroOrder"));
  // Page 0 is first order and page 1 is zero order, the reverse of the order's number.
  // refreshPipeQuality selects pages by these indexes.
  wallStack->addWidget(wallFirstOrderSpinBox);
  wallStack->addWidget(wallZeroOrderSpinBox);
  connect(overrideBulkCheckBox, &QCheckBox::toggled, this, [this](bool on) {
    if (!on) {
      // Pending text is dropped before the override goes off, as the setter would refuse it
      // afterwards.
      bulkSpinBox->cancelEdit();
    }
    if (hydraulicData()) {
      editField(pipeUuid, hydraulic_fields::pipeOverrideBulkReaction, on);
    }
    // Reads the pipe again, so the editor is enabled by the stored flag and not by the click.
    updateQualityUi();
  });
  connect(overrideWallCheckBox, &QCheckBox::toggled, this, [this](bool on) {
    if (!on) {
      // Both pages are cancelled, so no pending text remains on the hidden one either.
      wallFirstOrderSpinBox->cancelEdit();
      wallZeroOrderSpinBox->cancelEdit();
    }
    if (hydraulicData()) {
      editField(pipeUuid, hydraulic_fields::pipeOverrideWallReaction, on);
    }
    updateQualityUi();
  });
  grid->addWidget(overrideBulkCheckBox, 0, 0, 1, 2);
  grid->addWidget(pipeCaption(QT_TRANSLATE_NOOP("LiveUiText", "Bulk Reaction Coefficient"), box, true), 1, 0);
  grid->addWidget(bulkSpinBox, 1, 1);
  grid->addWidget(overrideWallCheckBox, 2, 0, 1, 2);
  grid->addWidget(pipeCaption(QT_TRANSLATE_NOOP("LiveUiText", "Wall Reaction Coefficient"), box, true), 3, 0);
  grid->addWidget(wallStack, 3, 1);
  velto::app::LiveUiText::bind(wallStack, [this] { refreshWallReactionTooltip(); });
  new velto::app::UnitAwareView(bulkSpinBox, pipeDisplayUnits(), [this] { refreshPipeQuality(); });
  layoutQuality()->addWidget(box);
}

// ---- refreshes ----

void EntityInspectorPipe::refreshPipe() {
  // When the pipe is gone the editors keep their last content; removing the inspector is the
  // dock's task.
  const std::optional<HydraulicLinkPipe> pipe = currentPipe();
  if (!pipe) {
    return;
  }
  // Filling the widgets would otherwise fire the handlers that call editField, and a mere refresh
  // would be written back as an edit. The blockers stay in the vector until the method returns, so
  // they also cover the refreshes called below.
  std::vector<std::unique_ptr<QSignalBlocker>> blocked;
  for (QObject* editor : std::initializer_list<QObject*>{
           initialStatusCombo, diameterSpinBox, calculatedLengthSpinBox, measuredLengthSpinBox,
           measuredLengthCheckBox, materialCombo, roughnessModeCombo, roughnessSpinBoxes[0],
           roughnessSpinBoxes[1], roughnessSpinBoxes[2], minorLossSpinBox, overrideBulkCheckBox,
           overrideWallCheckBox, bulkSpinBox, wallFirstOrderSpinBox, wallZeroOrderSpinBox}) {
    blocked.push_back(std::make_unique<QSignalBlocker>(editor));
  }
  const int status = initialStatusCombo->findData(int(pipe->initial_status));
  // findData gives -1 for a status without an entry; the first entry is then shown, and the stored
  // status is left alone.
  initialStatusCombo->setCurrentIndex(status < 0 ? 0 : status);
  refreshPipeGeometry();
  // Rebuilt on each refresh, so materials added, renamed or removed in the library show up here.
  materialCombo->clear();
  materialCombo->addItem(QCoreApplication::translate("LiveUiText", "[Not set]"), QUuid());
  for (const model::HydraulicPipeMaterial& material : hydraulicData()->networkHydraulic().pipe_materials) {
    materialCombo->addItem(material.id, material.uuid);
  }
  // "[Not set]" takes index 0, so the library's second material is found at index 2. A null UUID,
  // or one whose material is no longer in the library, falls back to 0.
  const int material = pipe->material_uuid.isNull() ? 0 : materialCombo->findData(pipe->material_uuid);
  materialCombo->setCurrentIndex(material < 0 ? 0 : material);
  const int mode = roughnessModeCombo->findData(int(pipe->roughness_mode));
  roughnessModeCombo->setCurrentIndex(mode < 0 ? 0 : mode);
  updateRoughnessUi(*pipe);
  refreshPipeQuality();
}

// Called by refreshPipe and, on its own, by the group's UnitAwareView, so it reads the pipe
// itself.
void EntityInspectorPipe::refreshPipeGeometry() {
  const std::optional<HydraulicLinkPipe> pipe = currentPipe();
  if (!pipe) {
    return;
  }
  const velto::units::UnitPresentationContext& context = pipeDisplayUnits();
  diameterSpinBox->refreshUnits(context);
  calculatedLengthSpinBox->refreshDerived(context, entity_fields::kPipeCalculatedLength.value(*pipe));
  {
    // Needed when the unit view calls this, since the toggled handler would write a length. Inside
    // refreshPipe the signals are blocked already, and this blocker restores that state when it
    // ends.
    const QSignalBlocker blocker(measuredLengthCheckBox);
    measuredLengthCheckBox->setChecked(pipe->length_measured_m.has_value());
  }
  const bool measured = pipe->length_measured_m.has_value();
  measuredLengthSpinBox->setReadOnly(!measured);
  if (measured) {
    // Qt shows a special text in place of the number at the minimum; without it, an editable
    // length of 0 appears as a number.
    measuredLengthSpinBox->setSpecialValueText(QString());
    measuredLengthSpinBox->refreshUnits(context);
  } else {
    // With no measured length the effective one is shown for information, and the editor is
    // disabled below.
    measuredLengthSpinBox->refreshDerived(context, entity_fields::kPipeEffectiveLength.value(*pipe));
  }
  measuredLengthSpinBox->setEnabled(measured);
}

// Sets the values and the enabled state of the three roughness editors. In Explicit mode they show
// the stored numbers and the network's formula is editable; otherwise they show what the material
// library yields for the pipe's age and none is editable. Call it only while hydraulicData() is
// set.
void EntityInspectorPipe::updateRoughnessUi(const HydraulicLinkPipe& pipe) {
  const velto::units::UnitPresentationContext& context = pipeDisplayUnits();
  const model::NetworkHydraulic& network = hydraulicData()->networkHydraulic();
  if (pipe.roughness_mode != HydraulicPipeRoughnessMode::Explicit) {
    // Entries stay empty if the pipe has no material or installation date, no age results, or the
    // material is not in the library. The editors then receive no value instead of a stored one
    // that does not apply.
    std::array<std::optional<double>, 3> derived;
    if (!pipe.material_uuid.isNull() && pipe.metadata.date_installed) {
      if (const std::optional<qint32> age =
              model::hydraulicPipeAgeYears(*pipe.metadata.date_installed, today_())) {
        for (const model::HydraulicPipeMaterial& material : network.pipe_materials) {
          if (material.uuid != pipe.material_uuid) {
            continue;
          }
          // All three formulas are resolved, not just the active one, so the user can compare
          // them. Each result is optional by itself.
          for (int formula = 0; formula < 3; ++formula) {
            derived[std::size_t(formula)] = model::resolveHydraulicPipeMaterialRoughness(
                material, HydraulicHeadlossFormula(formula), *age);
          }
          break;
        }
      }
    }
    for (int formula = 0; formula < 3; ++formula) {
      UnitNumericSpinBox* editor = roughnessSpinBoxes[formula];
      editor->setReadOnly(true);
      editor->refreshDerived(context, derived[std::size_t(formula)]);
      editor->setEnabled(false);
    }
  } else {
    // With Darcy-Weisbach, index 1, only roughnessSpinBoxes[1] becomes editable; the other two
    // still show their stored values. setRoughness applies the same condition.
    const int selected = int(network.options_hydraulic.headloss_formula);
    for (int formula = 0; formula < 3; ++formula) {
      UnitNumericSpinBox* editor = roughnessSpinBoxes[formula];
      editor->setReadOnly(formula != selected);
      editor->setSpecialValueText(QString());
      editor->refreshUnits(context);
      editor->setEnabled(formula == selected);
    }
  }
  // Outside both branches, since this coefficient is stored on the pipe in either mode.
  minorLossSpinBox->refreshUnits(context);
}

// Called by the dock when the formula changes and for each new inspector. It sets the same enabled
// state as updateRoughnessUi, but from the flags passed in instead of the network's options, and
// also chooses the tooltips.
void EntityInspectorPipe::onHeadlossFormulaChanged(HeadlossFormulas formulas) {
  const std::optional<HydraulicLinkPipe> pipe = currentPipe();
  const bool derived = pipe && pipe->roughness_mode != HydraulicPipeRoughnessMode::Explicit;
  for (int formula = 0; formula < 3; ++formula) {
    // The flags carry one bit per formula: indexes 0, 1 and 2 test the values 1, 2 and 4.
    const bool selected = formulas.testFlag(velto::app::HeadlossFormula(1 << formula));
    UnitNumericSpinBox* editor = roughnessSpinBoxes[formula];
    // A derived roughness stays locked even for the selected formula, because its value comes from
    // the material and not from the pipe.
    const bool editable = selected && !derived;
    editor->setEnabled(editable);
    editor->setReadOnly(!editable);
    const PipeRoughnessRow& row = kPipeRoughness[std::size_t(formula)];
    editor->setProperty("veltoTooltipSource", QByteArray(selected ? row.flagSet : row.flagClear));
  }
  refreshRoughnessTooltips();
}

// Builds each tooltip from the source text stored on its editor, so it can run again after a
// change of language, formula or mode without adding the note twice.
void EntityInspectorPipe::refreshRoughnessTooltips() {
  if (!hydraulicData()) {
    return;
  }
  const std::optional<HydraulicLinkPipe> pipe = currentPipe();
  const QString suffix =
      pipe && pipe->roughness_mode != HydraulicPipeRoughnessMode::Explicit
          ? QCoreApplication::translate(
                "LiveUiText", "<br><br>Currently derived from the selected material and installation age.")
          : QString();
  for (UnitNumericSpinBox* editor : roughnessSpinBoxes) {
    const QByteArray source = editor->property("veltoTooltipSource").toByteArray();
    // Without a source the tooltip is left as it is; otherwise the note on derived values would
    // stand alone.
    if (!source.isEmpty()) {
      editor->setToolTip(QCoreApplication::translate("LiveUiText", source.constData()) + suffix);
    }
  }
}

// Called back by the bulk editor. Reading the pipe here makes the suffix follow a changed reaction
// order.
QString EntityInspectorPipe::bulkReactionSuffix(const QString& unitCode) const {
  const std::optional<HydraulicLinkPipe> pipe = currentPipe();
  return pipe ? bulkReactionOrderSuffix(pipe->bulk_reaction.order, unitCode) : QString();
}

void EntityInspectorPipe::refreshPipeQuality() {
  const std::optional<HydraulicLinkPipe> pipe = currentPipe();
  if (!pipe) {
    return;
  }
  // setChecked would otherwise run the toggled handlers, which write the override flag and can
  // cancel an edit in progress.
  const QSignalBlocker bulkBlocker(overrideBulkCheckBox);
  const QSignalBlocker wallBlocker(overrideWallCheckBox);
  overrideBulkCheckBox->setChecked(pipe->override_bulk_reaction);
  overrideWallCheckBox->setChecked(pipe->override_wall_reaction);
  const velto::units::UnitPresentationContext& context = pipeDisplayUnits();
  bulkSpinBox->refreshUnits(context);
  const double order = pipe->wall_reaction.order;
  // Used when the page changes or the order is unsupported: text typed for one order has the wrong
  // dimensions for another. While the page stays the same, this step leaves the edit alone.
  const auto cancelWallEdits = [this] {
    wallFirstOrderSpinBox->cancelEdit();
    wallZeroOrderSpinBox->cancelEdit();
  };
  if (isReactionOrder(order, 1.0)) {
    if (wallStack->currentIndex() != 0) {
      cancelWallEdits();
      wallStack->setCurrentIndex(0);
    }
    wallFirstOrderSpinBox->refreshUnits(context);
  } else if (isReactionOrder(order, 0.0)) {
    if (wallStack->currentIndex() != 1) {
      cancelWallEdits();
      wallStack->setCurrentIndex(1);
    }
    wallZeroOrderSpinBox->refreshUnits(context);
  } else if (wallStack->currentIndex() >= 0) {
    cancelWallEdits();
  }
  refreshWallReactionTooltip();
  updateQualityUi();
}

// Enables the editors under the same conditions their setters check, so an enabled editor is not
// refused for its override or order. With a wall order of 2 the stack stays disabled even when the
// override is on.
void EntityInspectorPipe::updateQualityUi() {
  const std::optional<HydraulicLinkPipe> pipe = currentPipe();
  if (!pipe) {
    return;
  }
  bulkSpinBox->setEnabled(pipe->override_bulk_reaction && std::isfinite(pipe->bulk_reaction.order));
  const double order = pipe->wall_reaction.order;
  wallStack->setEnabled(pipe->override_wall_reaction &&
                        (isReactionOrder(order, 0.0) || isReactionOrder(order, 1.0)));
}

void EntityInspectorPipe::refreshWallReactionTooltip() {
  // Also bound to language changes, so it checks for the stack and the data itself.
  if (!wallStack || !hydraulicData()) {
    return;
  }
  const std::optional<HydraulicLinkPipe> pipe = currentPipe();
  const bool supported = pipe && (isReactionOrder(pipe->wall_reaction.order, 0.0) ||
                                  isReactionOrder(pipe->wall_reaction.order, 1.0));
  wallStack->setToolTip(
      supported
          ? QCoreApplication::translate("LiveUiText",
                                        "First-order wall reaction: length/time (m/day or ft/day). "
                                        "Zero-order wall reaction: mass/area/time (mg/m²/day or "
                                        "compatible unit).")
          : QCoreApplication::translate("LiveUiText", "Unsupported wall reaction order: expected 0 or 1."));
}

}  // namespace velto::app
