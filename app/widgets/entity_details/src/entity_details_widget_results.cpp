// The read-only result groups: hydraulic values at the selected time step, the water-quality value
// in effect then, and the run's warnings and errors that name the entity.

#include <velto/app/live_ui_text.h>
#include <velto/app/widgets/entity_details_text.h>
#include <velto/app/widgets/entity_details_widget.h>
#include <velto/app/widgets/entity_field_descriptions.h>
#include <velto/app/widgets/unit_aware_view.h>
#include <velto/app/widgets/unit_table_presentation.h>
#include <velto/units/unit_display_text.h>
#include <velto/units/unit_profile_manager.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMetaEnum>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velto::app {

namespace {

using simulation::HydraulicSimulationDiagnostic;
using simulation::HydraulicSimulationDiagnosticSeverity;

// Stands for a value that is missing. Value labels start with it, a refresh falls back to it, and
// format() returns it when a number cannot be converted.
const QString kNoResult = QStringLiteral("\u2014");

// Either pointer may be null. A null caption means the text comes from a field description, and a
// null toolTip means the row gets no tip from this table.
struct FieldRow {
  const char* caption;
  const char* toolTip;
};

// Caption and tool tip of each field, by field value; the numbers' captions, units and values come
// from their field descriptions (the rows below), these captions stand for the rows that show text.
const FieldRow kFields[33] = {
    {QT_TRANSLATE_NOOP("LiveUiText", "Time"), nullptr},
    {nullptr, QT_TRANSLATE_NOOP("LiveUiText", "Demand requested before pressure-driven demand reduction.")},
    {nullptr,
     QT_TRANSLATE_NOOP("LiveUiText", "Consumer demand actually delivered at the selected timestep.")},
    {nullptr, nullptr},
    {nullptr,
     QT_TRANSLATE_NOOP("LiveUiText",
                       "Total junction outflow: delivered demand, emitter flow, and assigned pipe leakage.")},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("LiveUiText", "Roughness"),
     QT_TRANSLATE_NOOP(
         "LiveUiText",
         "Effective roughness returned by the hydraulic engine for the configured headloss formula.")},
    {QT_TRANSLATE_NOOP("LiveUiText", "Status"), nullptr},
    {QT_TRANSLATE_NOOP("LiveUiText", "Operating State"), nullptr},
    {QT_TRANSLATE_NOOP("LiveUiText", "Speed"), nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("LiveUiText", "Regulating"), nullptr},
    {QT_TRANSLATE_NOOP("LiveUiText", "Setting"), nullptr},
    {QT_TRANSLATE_NOOP("LiveUiText", "Referenced by Control"), nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("LiveUiText", "Average Energy Intensity"), nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("LiveUiText", "Average Energy Cost"), nullptr},
};

using Field = EntityInspectorWidget::SimulationField;
namespace result_fields = entity_fields;

// A result row that shows a number of the kind's step record, as its field description says.
template <class Result>
struct DescribedResultRow {
  // Ties the number to its row: the caption is looked up and the value label is found by this same
  // field.
  Field field;
  // Held by reference, so a row copies nothing and the description must outlive the table that
  // names it.
  const result_fields::NumberField<Result>& number;
};

// An initializer_list is only a view of its array. The named tables below keep their arrays alive
// for the whole program, so passing one by value is cheap. A list built inside a function and
// returned would point at a dead array.
template <class Result>
using DescribedResultRows = std::initializer_list<DescribedResultRow<Result>>;

using ResultsInspector = EntityInspectorWidget;

// Feeds both the caption lookup and the value output, so the two cannot drift apart. The order
// here does not matter on screen, rowsOfKind decides that. A field listed here but not there gets
// no label, and its value is silently dropped by setSimulationText.
const DescribedResultRows<result_fields::JunctionResult> kJunctionResultRows = {
    {ResultsInspector::RequestedDemand, result_fields::kJunctionRequestedDemand},
    {ResultsInspector::DeliveredDemand, result_fields::kJunctionDeliveredDemand},
    {ResultsInspector::DemandDeficit, result_fields::kJunctionDemandDeficit},
    {ResultsInspector::TotalDemand, result_fields::kJunctionTotalDemand},
    {ResultsInspector::EmitterFlow, result_fields::kJunctionEmitterFlow},
    {ResultsInspector::LeakageFlow, result_fields::kJunctionLeakageFlow},
    {ResultsInspector::Head, result_fields::kNodeHead<result_fields::JunctionResult>},
    {ResultsInspector::Pressure, result_fields::kNodePressure<result_fields::JunctionResult>},
};
const DescribedResultRows<result_fields::ReservoirResult> kReservoirResultRows = {
    {ResultsInspector::NetDemand, result_fields::kNodeNetDemand<result_fields::ReservoirResult>},
    {ResultsInspector::Head, result_fields::kNodeHead<result_fields::ReservoirResult>},
    {ResultsInspector::Pressure, result_fields::kNodePressure<result_fields::ReservoirResult>},
};
const DescribedResultRows<result_fields::TankResult> kTankResultRows = {
    {ResultsInspector::NetDemand, result_fields::kNodeNetDemand<result_fields::TankResult>},
    {ResultsInspector::Head, result_fields::kNodeHead<result_fields::TankResult>},
    {ResultsInspector::Pressure, result_fields::kNodePressure<result_fields::TankResult>},
    {ResultsInspector::WaterLevel, result_fields::kTankWaterLevel},
    {ResultsInspector::Volume, result_fields::kTankVolume},
    {ResultsInspector::MixingZoneVolume, result_fields::kTankMixingZoneVolume},
};
const DescribedResultRows<result_fields::PipeResult> kPipeResultRows = {
    {ResultsInspector::Flow, result_fields::kLinkFlow<result_fields::PipeResult>},
    {ResultsInspector::LeakageFlow, result_fields::kPipeLeakageFlow},
    {ResultsInspector::Velocity, result_fields::kLinkVelocity<result_fields::PipeResult>},
    {ResultsInspector::HeadLoss, result_fields::kLinkHeadLoss<result_fields::PipeResult>},
    {ResultsInspector::UnitHeadLoss, result_fields::kPipeUnitHeadLoss},
    {ResultsInspector::FrictionFactor, result_fields::kPipeFrictionFactor},
};
// Head is tied here to kPumpHeadGain and not to kNodeHead, so the same field can carry another
// caption and another value for a pump than for a node.
const DescribedResultRows<result_fields::PumpResult> kPumpResultRows = {
    {ResultsInspector::Flow, result_fields::kLinkFlow<result_fields::PumpResult>},
    {ResultsInspector::Velocity, result_fields::kLinkVelocity<result_fields::PumpResult>},
    {ResultsInspector::Head, result_fields::kPumpHeadGain},
    {ResultsInspector::Efficiency, result_fields::kPumpEfficiency},
    {ResultsInspector::Power, result_fields::kPumpPower},
};
const DescribedResultRows<result_fields::ValveResult> kValveResultRows = {
    {ResultsInspector::Flow, result_fields::kLinkFlow<result_fields::ValveResult>},
    {ResultsInspector::Velocity, result_fields::kLinkVelocity<result_fields::ValveResult>},
    {ResultsInspector::HeadLoss, result_fields::kLinkHeadLoss<result_fields::ValveResult>},
};
// These numbers come from the run's energy summary and not from the step record, which is why they
// form a second pump table. AverageEnergyIntensity and AverageEnergyCost are absent because
// refreshPumpEnergySummary writes them by hand.
const DescribedResultRows<result_fields::PumpEnergy> kPumpEnergyRows = {
    {ResultsInspector::TimeOnline, result_fields::kPumpTimeOnline},
    {ResultsInspector::AverageEfficiency, result_fields::kPumpAverageEfficiency},
    {ResultsInspector::AveragePower, result_fields::kPumpAveragePower},
    {ResultsInspector::PeakPower, result_fields::kPumpPeakPower},
};

// The caption of a field's row for the kind: its description's where a described number shows it.
template <class Result>
const char* resultRowDescribedCaption(DescribedResultRows<Result> rows, Field field) {
  // A linear scan is enough for a handful of rows. If a field were listed twice, the first entry
  // would win.
  for (const DescribedResultRow<Result>& row : rows) {
    if (row.field == field) {
      return row.number.inspectorCaption;
    }
  }
  // Null tells resultRowCaption that no description covers the field, so it takes the fixed
  // caption from kFields.
  return nullptr;
}

// Looks in the kind's described rows first and falls back to kFields. For a pipe, Flow is found in
// kPipeResultRows, while Status is in no pipe table and so gets "Status" from kFields.
const char* resultRowCaption(InfrastructureEntity kind, Field field) {
  const char* described = nullptr;
  switch (kind) {
    case InfrastructureEntity::Junction:
      described = resultRowDescribedCaption(kJunctionResultRows, field);
      break;
    case InfrastructureEntity::Reservoir:
      described = resultRowDescribedCaption(kReservoirResultRows, field);
      break;
    case InfrastructureEntity::Tank:
      described = resultRowDescribedCaption(kTankResultRows, field);
      break;
    case InfrastructureEntity::Pipe:
      described = resultRowDescribedCaption(kPipeResultRows, field);
      break;
    case InfrastructureEntity::Pump:
      described = resultRowDescribedCaption(kPumpResultRows, field);
      // A pump has rows in two groups, so the energy table is tried when the step table has no
      // match. TimeOnline, for example, is found only on this second try.
      if (described == nullptr) {
        described = resultRowDescribedCaption(kPumpEnergyRows, field);
      }
      break;
    case InfrastructureEntity::Valve:
      described = resultRowDescribedCaption(kValveResultRows, field);
      break;
    default:
      break;
  }
  // kFields is indexed by the enumerator's number, so its order must follow SimulationField
  // exactly. An enumerator inserted in the middle without a matching row here would shift the
  // captions and tips of those after it.
  return described != nullptr ? described : kFields[field].caption;
}

// kFields holds one tip per field, but the meaning of the sign is worded by kind, so the net
// demand tips live outside it and addGroupSimulation picks one. QT_TRANSLATE_NOOP only marks the
// text; the translation is done when the tip is set.
const char* const kNetDemandReservoirTip = QT_TRANSLATE_NOOP(
    "LiveUiText", "Negative means the reservoir supplies the network; positive means it receives water.");
const char* const kNetDemandTankTip = QT_TRANSLATE_NOOP(
    "LiveUiText", "Positive means the tank is filling; negative means it supplies the network.");

// Decides which rows the Simulation group has and in what order they stand. Time is left out
// because addGroupSimulation puts it first for all kinds, and the pump's energy rows are left out
// because they go into a group of their own.
QList<Field> rowsOfKind(InfrastructureEntity kind) {
  switch (kind) {
    case InfrastructureEntity::Junction:
      return {ResultsInspector::RequestedDemand,
              ResultsInspector::DeliveredDemand,
              ResultsInspector::DemandDeficit,
              ResultsInspector::TotalDemand,
              ResultsInspector::EmitterFlow,
              ResultsInspector::LeakageFlow,
              ResultsInspector::Head,
              ResultsInspector::Pressure,
              ResultsInspector::ReferencedByControl};
    case InfrastructureEntity::Reservoir:
      return {ResultsInspector::NetDemand, ResultsInspector::Head, ResultsInspector::Pressure,
              ResultsInspector::ReferencedByControl};
    case InfrastructureEntity::Tank:
      return {
          ResultsInspector::NetDemand,          ResultsInspector::Head,   ResultsInspector::Pressure,
          ResultsInspector::WaterLevel,         ResultsInspector::Volume, ResultsInspector::MixingZoneVolume,
          ResultsInspector::ReferencedByControl};
    case InfrastructureEntity::Pipe:
      return {
          ResultsInspector::Flow,     ResultsInspector::LeakageFlow,  ResultsInspector::Velocity,
          ResultsInspector::HeadLoss, ResultsInspector::UnitHeadLoss, ResultsInspector::FrictionFactor,
          ResultsInspector::Status,   ResultsInspector::Roughness,    ResultsInspector::ReferencedByControl};
    case InfrastructureEntity::Pump:
      return {ResultsInspector::Flow,
              ResultsInspector::Velocity,
              ResultsInspector::Head,
              ResultsInspector::Status,
              ResultsInspector::OperatingState,
              ResultsInspector::Speed,
              ResultsInspector::Efficiency,
              ResultsInspector::Power,
              ResultsInspector::ReferencedByControl};
    case InfrastructureEntity::Valve:
      return {ResultsInspector::Flow,
              ResultsInspector::Velocity,
              ResultsInspector::HeadLoss,
              ResultsInspector::Status,
              ResultsInspector::Regulating,
              ResultsInspector::Setting,
              ResultsInspector::ReferencedByControl};
    // A kind without results gives an empty list, so its group would hold just the status line and
    // the Time row.
    default:
      return {};
  }
}

// Returns the first record with this uuid, or null if there is none. The pointer leads into the
// given list, so it may be used only while that list lives and is not changed.
template <class Record>
const Record* findByUuid(const QList<Record>& records, const QUuid& uuid) {
  const auto found =
      std::find_if(records.begin(), records.end(), [&](const Record& record) { return record.uuid == uuid; });
  return found == records.end() ? nullptr : &*found;
}

// Holds the decimals within 0 to 18, so 25 becomes 18 and -1 becomes 0.
velto::units::NumericFormatPolicy fixedPolicy(int decimals) {
  return velto::units::NumericFormatPolicy{velto::units::NumericNotation::Fixed, std::clamp(decimals, 0, 18),
                                           false, true};
}

QString yesNo(bool value) {
  return value ? QCoreApplication::translate("EntityInspectorPresentation", "Yes")
               : QCoreApplication::translate("EntityInspectorPresentation", "No");
}

QString openClosed(bool open) {
  return open ? QCoreApplication::translate("EntityInspectorPresentation", "Open")
              : QCoreApplication::translate("EntityInspectorPresentation", "Closed");
}

// Gives the enumerator's name as written in the code, untranslated. valueToKey returns null for a
// number the enum does not have, and the result is then an empty string.
QString metaKey(const QMetaEnum& meta, int value) {
  const char* key = meta.valueToKey(value);
  return key ? QString::fromLatin1(key) : QString();
}

// Builds one HTML paragraph: the severity word, the headline, then optional lines for context,
// backend message and details. The result goes into a rich text label, so text taken from the
// diagnostic must be escaped before it is added. The outdated flag changes colours only; the
// content stays the same.
QString diagnosticHtml(const HydraulicSimulationDiagnostic& diagnostic, bool outdated) {
  namespace enums = simulation::HydraulicSimulationStatusEnums;
  // The code below works with the number: 1 is a warning, 2 an error and 3 a fatal error. A change
  // to the enum's values would have to be followed here and in refreshSimulationDiagnosticsGroup.
  const int severity = int(diagnostic.severity);
  // Outdated is tested first, so grey wins over the severity colour, even for a fatal error.
  const QString colour = outdated        ? QStringLiteral("#808080")
                         : severity == 1 ? QStringLiteral("#c77800")
                                         : QStringLiteral("#d00000");
  // Used when the diagnostic has no message of its own, so the bold headline is not left blank.
  const QString fallback =
      severity == 2 || severity == 3
          ? QCoreApplication::translate("EntityInspectorPresentation", "Simulation error")
          : QCoreApplication::translate("EntityInspectorPresentation", "Simulation warning");
  // Escaped because a message such as "pressure < 0" would otherwise be read as the start of a
  // tag.
  const QString headline = (diagnostic.message.isEmpty() ? fallback : diagnostic.message).toHtmlEscaped();
  QString word;
  switch (severity) {
    case 0:
      word = QCoreApplication::translate("EntityInspectorPresentation", "Info");
      break;
    case 1:
      word = QCoreApplication::translate("EntityInspectorPresentation", "Warning");
      break;
    case 3:
      word = QCoreApplication::translate("EntityInspectorPresentation", "Fatal");
      break;
    // Severity 2 arrives here and is named "Error".
    default:
      word = QCoreApplication::translate("EntityInspectorPresentation", "Error");
      break;
  }
  // The three texts go in through a single arg() call, which replaces all markers in one pass.
  // With chained calls, a "%1" inside a message could be taken for a marker and overwritten.
  QString html = QStringLiteral("<p><span style=\"color:%1; font-weight:600;\">%2</span><br><b>%3</b>")
                     .arg(colour, word.toHtmlEscaped(), headline);
  // Collects the context entries that are set; None, an empty string and code 0 count as not set.
  // With only a stage and backend code 5, the line reads "Stage: ... · Backend code: 5".
  QStringList parts;
  if (diagnostic.stage != enums::Stage::None) {
    parts << QCoreApplication::translate("EntityInspectorPresentation", "Stage: %1")
                 .arg(metaKey(QMetaEnum::fromType<enums::Stage>(), int(diagnostic.stage)));
  }
  if (diagnostic.operation != enums::Operation::None) {
    parts << QCoreApplication::translate("EntityInspectorPresentation", "Operation: %1")
                 .arg(metaKey(QMetaEnum::fromType<enums::Operation>(), int(diagnostic.operation)));
  }
  if (diagnostic.property != enums::Property::None) {
    parts << QCoreApplication::translate("EntityInspectorPresentation", "Property: %1")
                 .arg(metaKey(QMetaEnum::fromType<enums::Property>(), int(diagnostic.property)));
  }
  if (!diagnostic.backend.isEmpty()) {
    parts
        << QCoreApplication::translate("EntityInspectorPresentation", "Backend: %1").arg(diagnostic.backend);
  }
  if (!diagnostic.backend_operation.isEmpty()) {
    parts << QCoreApplication::translate("EntityInspectorPresentation", "Backend operation: %1")
                 .arg(diagnostic.backend_operation);
  }
  if (diagnostic.backend_code != 0) {
    parts << QCoreApplication::translate("EntityInspectorPresentation", "Backend code: %1")
                 .arg(QString::number(diagnostic.backend_code));
  }
  // The parts are joined as plain text and escaped once as a whole below. Escaping them one by one
  // as well would show entities such as "&lt;" to the user.
  const QString context = parts.join(QStringLiteral(" \u00B7 "));
  // Without this test, a diagnostic with no context would end its headline with an empty line.
  if (!context.isEmpty()) {
    html +=
        QStringLiteral("<br><span style=\"color:%1;\">%2</span>")
            .arg(outdated ? QStringLiteral("#808080") : QStringLiteral("#606060"), context.toHtmlEscaped());
  }
  // Left out when it only repeats the message. If the message is empty, the headline shows the
  // fallback text and the backend message still appears here.
  if (!diagnostic.backend_message.isEmpty() && diagnostic.backend_message != diagnostic.message) {
    html += QStringLiteral("<br><b>%1</b> %2")
                .arg(QCoreApplication::translate("EntityInspectorPresentation", "Backend message:")
                         .toHtmlEscaped(),
                     diagnostic.backend_message.toHtmlEscaped());
  }
  // The heading and the list are written together or not at all. Each entry is escaped on its own,
  // because the tags around it have to remain tags.
  if (!diagnostic.details.isEmpty()) {
    html += QStringLiteral("<br><b>%1</b><ul>")
                .arg(QCoreApplication::translate("EntityInspectorPresentation", "Details").toHtmlEscaped());
    for (const QString& line : diagnostic.details) {
      html += QStringLiteral("<li>%1</li>").arg(line.toHtmlEscaped());
    }
    html += QStringLiteral("</ul>");
  }
  return html + QStringLiteral("</p>");
}

}  // namespace

// Turns a stored value into display text: finds the unit chosen for the quantity named by key,
// converts the number and formats it with that unit as suffix. The key must be the quantity's
// name, such as "pressure_head", and the value must be in the unit the results are stored in.
QString SimulationInspectorUnitPresentation::format(const velto::units::UnitPresentationContext& context,
                                                    const QByteArray& key, double value, int decimals) {
  // Only a view of the key's bytes, valid here because the caller's key outlives the call.
  const std::string_view quantity(key.constData(), std::size_t(key.size()));
  QString suffix;
  // Without a quantity there is no unit to look up, so the suffix stays empty.
  if (!key.isEmpty()) {
    const QString unit = velto::app::UnitTablePresentation::selectedUnit(context, quantity);
    const QString symbol = velto::units::UnitDisplayText::symbol(unit);
    // A symbol of "1" marks a number without dimension. Such numbers are shown bare, since "0.5 1"
    // would make no sense to a reader.
    if (!symbol.isEmpty() && symbol != QLatin1String("1")) {
      suffix = QLatin1Char(' ') + unit;
    }
  }
  // Empty when the value cannot be converted. The row then shows the dash and not a number in the
  // wrong unit.
  const std::optional<double> shown = velto::app::UnitTablePresentation::toDisplay(context, quantity, value);
  if (!shown) {
    return kNoResult;
  }
  return velto::app::UnitTablePresentation::formatNumber(context, *shown, decimals, suffix, quantity);
}

// Writes seconds as hh:mm:ss, with a day count in front from one full day on. For 93784 the rest
// is 93784 - 86400 = 7384, which is 2 h, 3 min and 4 s, so the text is "1d 02:03:04".
QString formatSimulationElapsedTime(quint64 seconds) {
  const quint64 rest = seconds % 86400;
  const QString clock = QStringLiteral("%1:%2:%3")
                            .arg(rest / 3600, 2, 10, QLatin1Char('0'))
                            .arg((rest % 3600) / 60, 2, 10, QLatin1Char('0'))
                            .arg(rest % 60, 2, 10, QLatin1Char('0'));
  // 86399 still gives "23:59:59", while 86400 gives "1d 00:00:00".
  if (seconds < 86400) {
    return clock;
  }
  return QStringLiteral("%1d %2").arg(seconds / 86400).arg(clock);
}

// ---- hydraulic values ----

void EntityInspectorWidget::addGroupSimulation() {
  // The status label doubles as the sign that the group exists. A second call returns here;
  // otherwise it would add the rows again, replace the entries in simulationRows and connect the
  // signals twice.
  if (simulationStatusLabel) {
    return;
  }
  GroupBoxCollapsible* box = EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "Simulation"));
  box->setObjectName(QStringLiteral("entityInspectorSimulationGroup"));
  auto* grid = new QGridLayout(box);
  simulationStatusLabel = new QLabel(box);
  simulationStatusLabel->setObjectName(QStringLiteral("entityInspectorSimulationStatus"));
  simulationStatusLabel->setWordWrap(true);
  grid->addWidget(simulationStatusLabel, 0, 0, 1, 2);
  // Row 0 belongs to the status label, which spans both columns. addSimulationRow takes row by
  // reference and moves it on, so for a junction Time is at 1 and the nine fields of rowsOfKind
  // are at 2 to 10.
  int row = 1;
  addSimulationRow(grid, row, Time, kFields[Time].caption, nullptr);
  const bool pump = entityKind == InfrastructureEntity::Pump;
  for (const Field field : rowsOfKind(entityKind)) {
    const char* caption = resultRowCaption(entityKind, field);
    const char* toolTip = kFields[field].toolTip;
    // Of the kinds in rowsOfKind, only reservoirs and tanks list NetDemand, so whatever is not a
    // tank here is a reservoir.
    if (field == NetDemand) {
      toolTip = entityKind == InfrastructureEntity::Tank ? kNetDemandTankTip : kNetDemandReservoirTip;
    }
    addSimulationRow(grid, row, field, caption, toolTip);
  }
  grid->setColumnStretch(1, 1);
  layoutSimMeas()->addWidget(box);
  // The energy figures cover the run and not the selected step, so they have their own group and
  // their own status label. pumpEnergyStatusLabel stays unset for other kinds, and the refresh
  // methods test for that.
  if (pump) {
    GroupBoxCollapsible* energy =
        EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "Simulation Energy Summary"));
    auto* energyGrid = new QGridLayout(energy);
    pumpEnergyStatusLabel = new QLabel(energy);
    pumpEnergyStatusLabel->setWordWrap(true);
    energyGrid->addWidget(pumpEnergyStatusLabel, 0, 0, 1, 2);
    int energyRow = 1;
    // These rows go into the same simulationRows map as those above, so one reset clears both
    // groups. No field may stand in both lists, because the later row would take over the entry of
    // the earlier one.
    for (const Field field : {TimeOnline, AverageEfficiency, AverageEnergyIntensity, AveragePower, PeakPower,
                              AverageEnergyCost}) {
      addSimulationRow(energyGrid, energyRow, field, resultRowCaption(entityKind, field), nullptr);
    }
    energyGrid->setColumnStretch(1, 1);
    layoutSimMeas()->addWidget(energy);
  }
  // Three things can change the shown values: a new run, another selected step and another
  // network. Without hydraulicData_ nothing is connected and the refresh below just shows that
  // there are no results.
  if (hydraulicData_) {
    connect(hydraulicData_, &HydraulicData::signalSimulationResultTimelineChanged, this,
            &EntityInspectorWidget::refreshSimulation);
    connect(hydraulicData_, &HydraulicData::signalCurrentSimulationResultChanged, this,
            &EntityInspectorWidget::refreshSimulation);
    connect(hydraulicData_, &HydraulicData::signalNetworkLoaded, this,
            &EntityInspectorWidget::refreshSimulation);
  }
  // refreshSimulation reads the stored values again and converts them with the current
  // unitContext(), so running it again is all that a change of display units needs.
  new velto::app::UnitAwareView(pages[2].scroll, unitContext(), [this] { refreshSimulation(); });
  // Fills the rows now, since the signals report later changes only. It has to come after the rows
  // are built, because values for fields without a label are dropped.
  refreshSimulation();
}

// Makes the caption and value label of one field, places them in the given row and registers them
// under the field, so that setSimulationText can find them later.
void EntityInspectorWidget::addSimulationRow(QGridLayout* grid, int& row, SimulationField field,
                                             const char* caption, const char* toolTip) {
  // Both labels are made without a parent. The grid is installed on the group box, so addWidget
  // below hands them over to that box, which then owns them.
  auto* captionLabel = velto::app::LiveUiText::caption<QLabel>(caption, nullptr);
  captionLabel->setWordWrap(true);
  auto* valueLabel = new QLabel(kNoResult);
  valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Plain text keeps the label from guessing at markup in a value, such as a unit or currency
  // text.
  valueLabel->setTextFormat(Qt::PlainText);
  valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  valueLabel->setMinimumWidth(105);
  // The tip is set on both labels, so it shows over the caption and over the value. The lambda
  // keeps the bare pointer, so toolTip must point at text that outlives the labels; the callers
  // pass string literals.
  if (toolTip) {
    for (QLabel* label : {captionLabel, valueLabel}) {
      velto::app::LiveUiText::bind(
          label, [label, toolTip] { label->setToolTip(QCoreApplication::translate("LiveUiText", toolTip)); });
    }
  }
  grid->addWidget(captionLabel, row, 0);
  grid->addWidget(valueLabel, row, 1);
  // Inserting a field that is already there replaces its entry. The older label would stay on
  // screen but would no longer be updated or reset.
  simulationRows.insert(int(field), SimulationRowWidgets{captionLabel, valueLabel});
  ++row;
}

// For a field that has no row, value() returns a default entry, so callers must expect a null
// label.
QLabel* EntityInspectorWidget::simulationValueLabel(SimulationField field) const {
  return simulationRows.value(int(field)).valueLabel;
}

// Covers the Time row and, for a pump, the energy rows too, since they share the map. A refresh
// calls it before it reads results, so no number from an earlier step is left behind.
void EntityInspectorWidget::resetSimulationValues() {
  for (const SimulationRowWidgets& row : std::as_const(simulationRows)) {
    row.valueLabel->setText(kNoResult);
  }
}

// Does nothing if the entity's kind has no row for the field, so a caller need not check first.
void EntityInspectorWidget::setSimulationText(SimulationField field, const QString& text) {
  if (QLabel* label = simulationValueLabel(field)) {
    label->setText(text);
  }
}

// For numbers that are shown as stored. Nothing is converted, unitText is just handed to the
// formatter, and the C locale is used whatever the user's own locale is. Values that belong to a
// quantity go through SimulationInspectorUnitPresentation::format instead.
void EntityInspectorWidget::setSimulationValue(SimulationField field, double value, int decimals,
                                               const QString& unitText) {
  setSimulationText(field, velto::app::UnitTablePresentation::formatWithPolicy(value, unitText, QLocale::c(),
                                                                               fixedPolicy(decimals), true));
}

namespace {

// Writes the described numbers of a step's record: each in its quantity's display unit, with
// the decimals its description gives the inspector; as stored where it has no quantity.
template <class Result>
void showDescribedResults(EntityInspectorWidget& inspector,
                          const velto::units::UnitPresentationContext& context,
                          DescribedResultRows<Result> rows, const Result& record) {
  // Rows and record share the type Result, so pairing the pipe table with a pump record does not
  // compile. A new described number needs an entry in the table and in rowsOfKind, but no change
  // here.
  for (const DescribedResultRow<Result>& row : rows) {
    const double value = row.number.value(record);
    const int decimals = row.number.shownDecimals();
    // A null quantity marks a number without a display unit. It goes out unconverted and without a
    // suffix.
    if (row.number.quantity != nullptr) {
      inspector.setSimulationText(row.field, SimulationInspectorUnitPresentation::format(
                                                 context, row.number.quantity, value, decimals));
    } else {
      inspector.setSimulationValue(row.field, value, decimals, QString());
    }
  }
}

}  // namespace

// The status line is seen only when something is missing. Hiding it on success also removes a
// message left by an earlier refresh, such as the one for no selected timestep.
void EntityInspectorWidget::setSimulationEntityAvailable(bool available) {
  if (!simulationStatusLabel) {
    return;
  }
  simulationStatusLabel->setVisible(!available);
  if (!available) {
    simulationStatusLabel->setText(QCoreApplication::translate(
        "EntityInspectorPresentation", "No result for this entity at the selected timestep."));
  }
}

// Runs in a fixed order: clear the rows, leave early with a message if there is no run or no step,
// then find the entity's record by uuid in the list of its kind and write its values. It may be
// called at any time; before the group is built it does nothing.
void EntityInspectorWidget::refreshSimulation() {
  if (!simulationStatusLabel) {
    return;
  }
  // Comes before the early returns, so each of them leaves dashes and not the numbers of an
  // earlier result.
  resetSimulationValues();
  // Set in advance, because refreshPumpEnergySummary is reached only at the very end. If this
  // method returns early, or the timeline holds no results, the pump's energy group keeps this
  // text.
  if (pumpEnergyStatusLabel) {
    pumpEnergyStatusLabel->setText(
        QCoreApplication::translate("EntityInspectorPresentation", "No valid simulation results available."));
    pumpEnergyStatusLabel->setVisible(true);
  }
  if (!hydraulicData_ || !hydraulicData_->hasSimulationResults()) {
    simulationStatusLabel->setText(
        QCoreApplication::translate("EntityInspectorPresentation", "No valid simulation results available."));
    simulationStatusLabel->setVisible(true);
    return;
  }
  const simulation::HydraulicSimulationResult* step = hydraulicData_->currentSimulationResult();
  const auto& timeline = hydraulicData_->simulationResultTimeline();
  // Both are needed: the step supplies the values, and the timeline is dereferenced at the end for
  // the pump summary.
  if (!step || !timeline) {
    simulationStatusLabel->setText(
        QCoreApplication::translate("EntityInspectorPresentation", "No simulation timestep is selected."));
    simulationStatusLabel->setVisible(true);
    return;
  }
  // A negative time is raised to 0 before the cast. Cast directly, -5 would become
  // 18446744073709551611 and show as an absurd number of days.
  setSimulationText(Time, formatSimulationElapsedTime(quint64(std::max<qint64>(0, step->time_s))));
  bool found = false;
  const velto::units::UnitPresentationContext& context = unitContext();
  switch (entityKind) {
    case InfrastructureEntity::Junction:
      if (const auto* record = findByUuid(step->junctions, entityUuid)) {
        found = true;
        showDescribedResults(*this, context, kJunctionResultRows, *record);
        // Written by hand, as are the other yes/no and text rows, because the described tables
        // carry numbers only.
        setSimulationText(ReferencedByControl, yesNo(record->in_control));
      }
      break;
    case InfrastructureEntity::Reservoir:
      if (const auto* record = findByUuid(step->reservoirs, entityUuid)) {
        found = true;
        showDescribedResults(*this, context, kReservoirResultRows, *record);
        setSimulationText(ReferencedByControl, yesNo(record->in_control));
      }
      break;
    case InfrastructureEntity::Tank:
      if (const auto* record = findByUuid(step->tanks, entityUuid)) {
        found = true;
        showDescribedResults(*this, context, kTankResultRows, *record);
        setSimulationText(ReferencedByControl, yesNo(record->in_control));
      }
      break;
    case InfrastructureEntity::Pipe:
      if (const auto* record = findByUuid(step->pipes, entityUuid)) {
        found = true;
        showDescribedResults(*this, context, kPipeResultRows, *record);
        setSimulationText(Status, openClosed(record->open));
        // A chain of optional values, of which the first one present is shown with the name of its
        // formula. If none is set, the dash stays.
        QString roughness = kNoResult;
        if (record->roughness_hazen_williams) {
          roughness = velto::app::UnitTablePresentation::formatWithPolicy(
                          *record->roughness_hazen_williams, QString(), QLocale::c(), fixedPolicy(3), true) +
                      QStringLiteral(" (Hazen-Williams)");
        } else if (record->roughness_darcy_weisbach_mm) {
          // This roughness is a height with a unit, so it is converted for display. The other two
          // are printed as stored, without a unit.
          roughness = SimulationInspectorUnitPresentation::format(context, "darcy_weisbach_roughness_height",
                                                                  *record->roughness_darcy_weisbach_mm, 6) +
                      QStringLiteral(" (Darcy-Weisbach)");
        } else if (record->roughness_chezy_manning) {
          roughness = velto::app::UnitTablePresentation::formatWithPolicy(
                          *record->roughness_chezy_manning, QString(), QLocale::c(), fixedPolicy(6), true) +
                      QStringLiteral(" (Chezy-Manning)");
        }
        setSimulationText(Roughness, roughness);
        setSimulationText(ReferencedByControl, yesNo(record->in_control));
      }
      break;
    case InfrastructureEntity::Pump:
      if (const auto* record = findByUuid(step->pumps, entityUuid)) {
        found = true;
        showDescribedResults(*this, context, kPumpResultRows, *record);
        setSimulationText(Status, openClosed(record->open));
        // Indexed by the number of operating_state, so the order must match that enum. The texts
        // are only marked here and are translated when they are shown.
        static constexpr const char* kStates[4] = {
            QT_TRANSLATE_NOOP("EntityInspectorPresentation", "Cannot supply head"),
            QT_TRANSLATE_NOOP("EntityInspectorPresentation", "Closed"),
            QT_TRANSLATE_NOOP("EntityInspectorPresentation", "Open"),
            QT_TRANSLATE_NOOP("EntityInspectorPresentation", "Cannot supply flow")};
        // Checked before it is used as an index, since a number outside 0 to 3 would read past the
        // array. State 2 gives "Open", state 4 gives "Unknown".
        const int state = int(record->operating_state);
        setSimulationText(OperatingState,
                          state >= 0 && state < 4
                              ? QCoreApplication::translate("EntityInspectorPresentation", kStates[state])
                              : QCoreApplication::translate("EntityInspectorPresentation", "Unknown"));
        // Speed is a factor, so it gets a multiplication sign and no unit conversion.
        setSimulationValue(Speed, record->speed, 3, QStringLiteral(" \u00D7"));
        setSimulationText(ReferencedByControl, yesNo(record->in_control));
      }
      break;
    case InfrastructureEntity::Valve:
      if (const auto* record = findByUuid(step->valves, entityUuid)) {
        found = true;
        showDescribedResults(*this, context, kValveResultRows, *record);
        setSimulationText(Status, openClosed(record->open));
        // Status comes from open and Regulating from active. They are separate flags in the
        // record, so one cannot be derived from the other here.
        setSimulationText(Regulating, yesNo(record->active));
        using Type = model::HydraulicLinkValveType;
        // The type decides which member of the record holds the setting and which quantity it is
        // converted as. Reading the wrong member would show a number that has nothing to do with
        // this valve. A type without a case leaves the dash from the reset.
        switch (record->valve_type) {
          case Type::PRV:
          case Type::PSV:
          case Type::PBV:
            setSimulationText(Setting, SimulationInspectorUnitPresentation::format(
                                           context, "pressure_head", record->setting_pressure_head_m, 3));
            break;
          case Type::FCV:
            setSimulationText(Setting,
                              SimulationInspectorUnitPresentation::format(context, "volumetric_flow_rate",
                                                                          record->setting_flow_m3_per_h, 3));
            break;
          case Type::TCV:
            // A loss coefficient has no unit, so it is written as stored.
            setSimulationValue(Setting, record->setting_loss_coefficient, 6, QString());
            break;
          case Type::GPV:
            // There is no single number to show when a curve defines the valve, so the row says
            // that in words.
            setSimulationText(Setting,
                              QCoreApplication::translate("EntityInspectorPresentation", "Curve-defined"));
            break;
          case Type::PCV:
            setSimulationText(Setting, SimulationInspectorUnitPresentation::format(
                                           context, "valve_position", record->setting_position_percent, 2));
            break;
        }
        setSimulationText(ReferencedByControl, yesNo(record->in_control));
      }
      break;
    default:
      break;
  }
  // Called for every kind, so an entity missing from this step gets the message while its Time row
  // still shows the step's time.
  setSimulationEntityAvailable(found);
  // Does not depend on found: the energy summary belongs to the run, so a pump without a record in
  // this step can still have one.
  if (entityKind == InfrastructureEntity::Pump) {
    refreshPumpEnergySummary(*timeline);
  }
}

// Fills the pump's energy rows from the summary stored with the last result of the timeline,
// whichever step is selected. It relies on refreshSimulation having reset the rows and set the
// status text just before.
void EntityInspectorWidget::refreshPumpEnergySummary(
    const simulation::HydraulicSimulationResultTimeline& timeline) {
  // The test for empty results also guards the index below, which would be -1. The message set by
  // refreshSimulation then stays visible.
  if (!pumpEnergyStatusLabel || timeline.results.isEmpty()) {
    return;
  }
  // With 25 results this reads summary(24), the last one.
  const auto* record =
      findByUuid(timeline.results.summary(timeline.results.size() - 1).pump_energy_usage, entityUuid);
  // The run has results but no energy record for this pump, so the general message is replaced by
  // a more exact one and the rows keep their dashes.
  if (!record) {
    pumpEnergyStatusLabel->setText(QCoreApplication::translate(
        "EntityInspectorPresentation", "No complete-run energy summary is available for this pump."));
    pumpEnergyStatusLabel->setVisible(true);
    return;
  }
  pumpEnergyStatusLabel->setVisible(false);
  showDescribedResults(*this, unitContext(), kPumpEnergyRows, *record);
  setSimulationText(AverageEnergyIntensity,
                    SimulationInspectorUnitPresentation::format(
                        unitContext(), "energy_intensity", record->average_energy_intensity_kw_h_per_m3, 6));
  // The cost is shown in the currency it was stored in, without conversion. With "EUR" the unit
  // text is " EUR/day", and without a currency it is " /day".
  setSimulationValue(AverageEnergyCost, record->cost_per_day, 4,
                     record->currency_iso4217.isEmpty()
                         ? QStringLiteral(" /day")
                         : QStringLiteral(" %1/day").arg(record->currency_iso4217));
}

// ---- water quality ----

void EntityInspectorWidget::addGroupWaterQualitySimulation() {
  // As in addGroupSimulation, the status label marks the group as built, so a second call adds no
  // second set of labels or connections.
  if (waterQualityStatusLabel) {
    return;
  }
  GroupBoxCollapsible* box = EntityInspectorText::group(QT_TRANSLATE_NOOP("LiveUiText", "Simulation"));
  box->setObjectName(QStringLiteral("entityInspectorQualitySimulationGroup"));
  auto* grid = new QGridLayout(box);
  waterQualityStatusLabel = new QLabel(box);
  waterQualityStatusLabel->setObjectName(QStringLiteral("entityInspectorQualityStatus"));
  waterQualityStatusLabel->setWordWrap(true);
  // Makes a value label that starts with the dash, for the three values of this group. They are
  // kept as members and not in simulationRows, so resetSimulationValues does not touch them.
  const auto valueLabel = [box](const char* name) {
    auto* label = new QLabel(kNoResult, box);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
  };
  waterQualityTimeValueLabel = valueLabel("entityInspectorQualityTime");
  // Built through setCaption and not as a fixed caption, because the refresh changes its text with
  // the type of analysis.
  waterQualityResultCaptionLabel = new QLabel(box);
  waterQualityResultCaptionLabel->setObjectName(QStringLiteral("entityInspectorQualityCaption"));
  EntityInspectorText::setCaption(waterQualityResultCaptionLabel,
                                  QT_TRANSLATE_NOOP("LiveUiText", "Water Quality"));
  waterQualityResultValueLabel = valueLabel("entityInspectorQualityValue");
  // Kept as a member, though its text is fixed, because the refresh shows and hides it together
  // with its value.
  sourceMassFlowCaptionLabel =
      velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Source Mass Flow"), box);
  sourceMassFlowValueLabel = valueLabel("entityInspectorQualityMassFlow");
  grid->addWidget(waterQualityStatusLabel, 0, 0, 1, 2);
  grid->addWidget(velto::app::LiveUiText::caption<QLabel>(QT_TRANSLATE_NOOP("LiveUiText", "Time"), box), 1,
                  0);
  grid->addWidget(waterQualityTimeValueLabel, 1, 1);
  grid->addWidget(waterQualityResultCaptionLabel, 2, 0);
  grid->addWidget(waterQualityResultValueLabel, 2, 1);
  grid->addWidget(sourceMassFlowCaptionLabel, 3, 0);
  grid->addWidget(sourceMassFlowValueLabel, 3, 1);
  grid->setColumnStretch(1, 1);
  layoutQualitySimMeas()->addWidget(box);
  if (hydraulicData_) {
    connect(hydraulicData_, &HydraulicData::signalWaterQualitySimulationResultTimelineChanged, this,
            &EntityInspectorWidget::refreshWaterQualitySimulation);
    // The quality value follows the step selected for the hydraulic results, so a change of that
    // selection has to refresh this group as well.
    connect(hydraulicData_, &HydraulicData::signalCurrentSimulationResultChanged, this,
            &EntityInspectorWidget::refreshWaterQualitySimulation);
    connect(hydraulicData_, &HydraulicData::signalNetworkLoaded, this,
            &EntityInspectorWidget::refreshWaterQualitySimulation);
  }
  new velto::app::UnitAwareView(pages[4].scroll, unitContext(), [this] { refreshWaterQualitySimulation(); });
  refreshWaterQualitySimulation();
}

// Clears the group, leaves early with a message if the run, the step or the entity's record is
// missing, and otherwise shows the one value that fits the type of analysis.
void EntityInspectorWidget::refreshWaterQualitySimulation() {
  if (!waterQualityStatusLabel) {
    return;
  }
  for (QLabel* label : {waterQualityTimeValueLabel, waterQualityResultValueLabel, sourceMassFlowValueLabel}) {
    label->setText(kNoResult);
  }
  // Hidden by default and shown again only for a node in a chemical analysis. Without this, the
  // row would stay visible after a switch to a run of another type.
  sourceMassFlowCaptionLabel->setVisible(false);
  sourceMassFlowValueLabel->setVisible(false);
  using simulation::WaterQualityAnalysisType;
  // Without hydraulicData_ an empty optional takes its place, so that case ends in the same "was
  // not run" branch below. The const reference keeps the temporary alive until the method ends.
  const auto& timeline = hydraulicData_ ? hydraulicData_->waterQualitySimulationResultTimeline()
                                        : std::optional<simulation::WaterQualitySimulationResultTimeline>();
  if (!timeline || timeline->analysis_type == WaterQualityAnalysisType::None) {
    waterQualityStatusLabel->setText(
        QCoreApplication::translate("EntityInspectorPresentation", "Water-quality simulation was not run."));
    waterQualityStatusLabel->setVisible(true);
    // Puts the neutral caption back, so a name such as "Water Age" from an earlier run does not
    // stay beside a dash.
    EntityInspectorText::setCaption(waterQualityResultCaptionLabel,
                                    QT_TRANSLATE_NOOP("LiveUiText", "Water Quality"));
    return;
  }
  // hydraulicData_ is certain to be set here, because a timeline with a value can only have come
  // from it.
  const simulation::WaterQualitySimulationResult* step =
      hydraulicData_->currentWaterQualitySimulationResult();
  if (!step) {
    waterQualityStatusLabel->setText(QCoreApplication::translate(
        "EntityInspectorPresentation",
        "No water-quality result is available for the selected hydraulic timestep."));
    waterQualityStatusLabel->setVisible(true);
    return;
  }
  // Nodes and links have different record types, so there are two pointers, and at most one of
  // them is set by the switch.
  const simulation::WaterQualitySimulationResultNode* node = nullptr;
  const simulation::WaterQualitySimulationResultLink* link = nullptr;
  switch (entityKind) {
    case InfrastructureEntity::Junction:
      node = findByUuid(step->junctions, entityUuid);
      break;
    case InfrastructureEntity::Reservoir:
      node = findByUuid(step->reservoirs, entityUuid);
      break;
    case InfrastructureEntity::Tank:
      node = findByUuid(step->tanks, entityUuid);
      break;
    case InfrastructureEntity::Pipe:
      link = findByUuid(step->pipes, entityUuid);
      break;
    case InfrastructureEntity::Pump:
      link = findByUuid(step->pumps, entityUuid);
      break;
    case InfrastructureEntity::Valve:
      link = findByUuid(step->valves, entityUuid);
      break;
    default:
      break;
  }
  // Also catches the kinds that the switch does not handle, since both pointers are still null for
  // them.
  if (!node && !link) {
    waterQualityStatusLabel->setText(QCoreApplication::translate(
        "EntityInspectorPresentation", "No water-quality result for this entity at the selected timestep."));
    waterQualityStatusLabel->setVisible(true);
    return;
  }
  waterQualityStatusLabel->setVisible(false);
  // This is the quality step's own time, so it need not equal the time shown in the hydraulic
  // group. A negative time is raised to 0 before the cast, as in refreshSimulation.
  waterQualityTimeValueLabel->setText(
      formatSimulationElapsedTime(quint64(std::max<qint64>(0, step->time_s))));
  const velto::units::UnitPresentationContext& context = unitContext();
  // One of the pointers is set by now, so link can be read whenever node is null. All three
  // figures are read up front, and the type of analysis decides which one is shown.
  const double concentration =
      node ? node->chemical_concentration_mg_per_l : link->chemical_concentration_mg_per_l;
  const double age = node ? node->water_age_h : link->water_age_h;
  const double share = node ? node->source_trace_percent : link->source_trace_percent;
  switch (timeline->analysis_type) {
    case WaterQualityAnalysisType::Chemical:
      EntityInspectorText::setCaption(waterQualityResultCaptionLabel,
                                      QT_TRANSLATE_NOOP("LiveUiText", "Chemical Concentration"));
      waterQualityResultValueLabel->setText(SimulationInspectorUnitPresentation::format(
          context, "chemical_mass_concentration", concentration, 6));
      // The mass flow is read from the node record, so pipes, pumps and valves keep the row
      // hidden.
      if (node) {
        sourceMassFlowCaptionLabel->setVisible(true);
        sourceMassFlowValueLabel->setVisible(true);
        sourceMassFlowValueLabel->setText(SimulationInspectorUnitPresentation::format(
            context, "chemical_mass_flow_rate", node->source_mass_flow_mg_per_min, 6));
      }
      break;
    case WaterQualityAnalysisType::WaterAge:
      EntityInspectorText::setCaption(waterQualityResultCaptionLabel,
                                      QT_TRANSLATE_NOOP("LiveUiText", "Water Age"));
      waterQualityResultValueLabel->setText(
          SimulationInspectorUnitPresentation::format(context, "water_age", age, 6));
      break;
    // Handles source tracing. None cannot arrive here, because it returned near the top.
    default:
      EntityInspectorText::setCaption(waterQualityResultCaptionLabel,
                                      QT_TRANSLATE_NOOP("LiveUiText", "Source Trace"));
      waterQualityResultValueLabel->setText(
          SimulationInspectorUnitPresentation::format(context, "source_trace_percentage", share, 6));
      break;
  }
}

// ---- warnings and errors ----

void EntityInspectorWidget::addGroupSimulationErrors() {
  buildSimulationDiagnosticsGroup(true);
}

void EntityInspectorWidget::addGroupSimulationWarnings() {
  buildSimulationDiagnosticsGroup(false);
}

// Builds the error group or the warning group, which differ only in members, texts and refresh
// method. The group starts hidden and is shown by the refresh when the entity has something to
// report.
void EntityInspectorWidget::buildSimulationDiagnosticsGroup(bool errors) {
  // References to the member pointers, so the assignments below store the new widgets in the
  // members. With plain copies the members would stay null and the refresh would find no group.
  GroupBoxCollapsible*& group = errors ? simulationErrorsGroup : simulationWarningsGroup;
  QLabel*& label = errors ? simulationErrorsLabel : simulationWarningsLabel;
  if (group) {
    return;
  }
  group = new GroupBoxCollapsible(
      errors ? QCoreApplication::translate("EntityInspectorPresentation", "Simulation Error")
             : QCoreApplication::translate("EntityInspectorPresentation", "Simulation Warning"),
      nullptr);
  group->setObjectName(errors ? QStringLiteral("entityInspectorErrorsGroup")
                              : QStringLiteral("entityInspectorWarningsGroup"));
  auto* layout = new QVBoxLayout(group);
  label = new QLabel(group);
  // The label shows the HTML made by diagnosticHtml, which is why the texts are escaped there.
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(label);
  // Set before the group enters the layout, so an empty frame does not appear.
  group->setVisible(false);
  layoutOverview()->addWidget(group);
  // A member pointer lets the two connections and the first call at the end share one choice. The
  // selected step is not listened to, because diagnostics are kept for the whole run.
  const auto refresh = errors ? &EntityInspectorWidget::refreshSimulationErrors
                              : &EntityInspectorWidget::refreshSimulationWarnings;
  if (hydraulicData_) {
    connect(hydraulicData_, &HydraulicData::signalSimulationResultTimelineChanged, this, refresh);
    connect(hydraulicData_, &HydraulicData::signalNetworkLoaded, this, refresh);
  }
  (this->*refresh)();
}

// These two wrappers take no argument, so they can serve as slots for signals that carry no errors
// flag.
void EntityInspectorWidget::refreshSimulationErrors() {
  refreshSimulationDiagnosticsGroup(true);
}

void EntityInspectorWidget::refreshSimulationWarnings() {
  refreshSimulationDiagnosticsGroup(false);
}

// Gathers the run's diagnostics for this entity, then either hides the group or rebuilds title and
// text from scratch. It returns without effect if the group has not been built.
void EntityInspectorWidget::refreshSimulationDiagnosticsGroup(bool errors) {
  GroupBoxCollapsible* group = errors ? simulationErrorsGroup : simulationWarningsGroup;
  QLabel* label = errors ? simulationErrorsLabel : simulationWarningsLabel;
  if (!group || !label) {
    return;
  }
  // Clears the text as well as hiding the group, so nothing from an earlier run is kept in the
  // label.
  const auto hide = [group, label] {
    label->clear();
    group->setVisible(false);
  };
  // The null check matters: a diagnostic that names no entity can carry a null uuid too, and it
  // would match an entity without one.
  if (!hydraulicData_ || entityUuid.isNull()) {
    hide();
    return;
  }
  QList<HydraulicSimulationDiagnostic> collected;
  const auto& timeline = hydraulicData_->simulationResultTimeline();
  if (timeline) {
    for (const HydraulicSimulationDiagnostic& diagnostic : timeline->diagnostics) {
      const int severity = int(diagnostic.severity);
      // Errors take severities 2 and 3, warnings take 1. Severity 0 is shown in neither group.
      const bool wanted = errors ? severity == 2 || severity == 3 : severity == 1;
      if (wanted && diagnostic.entity_uuid == entityUuid) {
        collected << diagnostic;
      }
    }
    const simulation::HydraulicSimulationStatus& status = timeline->status;
    // A failed run may name the entity in its status alone. The status is then turned into a
    // diagnostic, but only if none was collected, since it could otherwise repeat an error already
    // in the list.
    if (errors && collected.isEmpty() && !status.success && status.entity_uuid == entityUuid) {
      HydraulicSimulationDiagnostic fromStatus;
      // The severity is set by hand and the other members are copied from the status, so
      // diagnosticHtml can treat this entry like those from the list.
      fromStatus.severity = HydraulicSimulationDiagnosticSeverity::Error;
      fromStatus.stage = status.stage;
      fromStatus.operation = status.operation;
      fromStatus.property = status.property;
      fromStatus.entity_type = status.entity_type;
      fromStatus.entity_id = status.entity_id;
      fromStatus.entity_uuid = status.entity_uuid;
      fromStatus.entity_index = status.entity_index;
      fromStatus.message = status.message;
      fromStatus.details = status.details;
      fromStatus.backend = status.backend;
      fromStatus.backend_code = status.backend_code;
      fromStatus.backend_operation = status.backend_operation;
      fromStatus.backend_message = status.backend_message;
      collected << fromStatus;
    }
  }
  if (collected.isEmpty()) {
    hide();
    return;
  }
  // Asked once for the entity and not per diagnostic, so the notice and the grey colour apply to
  // all its entries together.
  const bool outdated = hydraulicData_->simulationDiagnosticEntityStale(entityUuid);
  QString html;
  if (outdated) {
    html += QStringLiteral("<p style=\"color:#808080; font-weight:600;\">%1</p>")
                .arg(QCoreApplication::translate(
                         "EntityInspectorPresentation",
                         "Outdated diagnostic — this entity has been edited since this simulation.")
                         .toHtmlEscaped());
  }
  // The entries keep the order they have in the timeline.
  for (const HydraulicSimulationDiagnostic& diagnostic : collected) {
    html += diagnosticHtml(diagnostic, outdated);
  }
  // The title is set on each refresh, because an earlier one may have left a plural with a count.
  // One entry gives "Simulation Error", three give "Simulation Errors (3)".
  if (collected.size() == 1) {
    group->setTitle(errors
                        ? QCoreApplication::translate("EntityInspectorPresentation", "Simulation Error")
                        : QCoreApplication::translate("EntityInspectorPresentation", "Simulation Warning"));
  } else {
    group->setTitle(
        (errors ? QCoreApplication::translate("EntityInspectorPresentation", "Simulation Errors (%1)")
                : QCoreApplication::translate("EntityInspectorPresentation", "Simulation Warnings (%1)"))
            .arg(QString::number(collected.size())));
  }
  // The new text is in place before the group is shown, so old content does not appear first.
  label->setText(html);
  group->setVisible(true);
}

}  // namespace velto::app
