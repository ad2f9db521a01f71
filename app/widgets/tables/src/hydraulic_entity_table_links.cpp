// The link tables: pipes, pumps, valves.

#include "hydraulic_entity_table_support.h"

#include <velto/simulation/water_quality_simulation_result.h>

#include <algorithm>

namespace velto::app {

using simulation::WaterQualityAnalysisType;
using simulation::WaterQualitySimulationResultLink;
using table_support::tableColumn;
using table_support::translatableCell;
using table_support::yesNoCell;
using F = ColumnFilterKind;

QHash<QUuid, const simulation::HydraulicSimulationResultLinkPumpEnergyUsage*> pumpEnergyUsageLookup(
    const QList<simulation::HydraulicSimulationResultLinkPumpEnergyUsage>& usage) {
  return simulationResultLookup(usage);
}

namespace {

struct LinkQuality {
  WaterQualityAnalysisType analysis = WaterQualityAnalysisType::None;
  QHash<QUuid, const WaterQualitySimulationResultLink*> lookup;

  TableCell cell(const QUuid& uuid) const {
    return table_support::linkQualityCell(analysis, lookup.value(uuid, nullptr));
  }
};

template <class Member>
LinkQuality linkQuality(const HydraulicData& data, WaterQualityAnalysisType analysis, Member member) {
  LinkQuality quality;
  quality.analysis = analysis;
  if (const simulation::WaterQualitySimulationResult* step = data.currentWaterQualitySimulationResult()) {
    quality.lookup = simulationResultLookup(step->*member);
  }
  return quality;
}

void appendLinkOpening(QList<TableColumn>& columns) {
  appendCommonColumns(columns);
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Node 1"), nullptr, {}, F::Text));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Node 2"), nullptr, {}, F::Text));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Vertices"), nullptr, {}, F::Integer));
}

template <class Link>
TableRowDraft linkRow(TableRowDraft row, const Link& link, const NodeIdLookup& nodes, qsizetype columnCount) {
  row.uuid = link.uuid;
  row.cells.reserve(columnCount);
  appendCommonCells(row.cells, link.id, link.metadata);
  row.cells.appendText(nodeId(nodes, link.node_uuid_from));
  row.cells.appendText(nodeId(nodes, link.node_uuid_to));
  row.cells.appendInteger(int(link.vertices.size()));
  return row;
}

// The first material with that UUID; empty for a null UUID or no match.
QString materialId(const QList<model::HydraulicPipeMaterial>& materials, const QUuid& uuid) {
  if (uuid.isNull()) {
    return {};
  }
  for (const model::HydraulicPipeMaterial& material : materials) {
    if (material.uuid == uuid) {
      return material.id;
    }
  }
  return {};
}

TableCell optionalNumberCell(const std::optional<double>& value, int decimals, const QString& suffix) {
  return value ? numberCell(*value, decimals, suffix) : emptyCell();
}

// Which setting a valve type shows, in which unit and with which cell quantity.
TableCell valveSettingCell(model::HydraulicLinkValveType type, double pressureHead, double flow,
                           double lossCoefficient, double position) {
  TableCell cell;
  switch (int(type)) {
    case 0:
    case 1:
    case 3:
      cell = numberCell3(pressureHead, QStringLiteral(" m"));
      cell.quantity = "pressure_head";
      return cell;
    case 2:
      cell = numberCell3(flow, QStringLiteral(" m³/h"));
      cell.quantity = "volumetric_flow_rate";
      return cell;
    case 4:
      return numberCell6(lossCoefficient, QString());
    case 6:
      cell = numberCell(position, 2, QStringLiteral(" %"));
      cell.quantity = "valve_position";
      return cell;
    default:
      return emptyCell();
  }
}

QString pumpControlSummary(const model::NetworkHydraulic& network, const QUuid& pump) {
  int level = 0;
  int elapsed = 0;
  int timeOfDay = 0;
  for (const model::HydraulicControlSimple& control : network.controls_simple) {
    if (control.link_uuid != pump) {
      continue;
    }
    switch (int(control.type)) {
      case 0:
      case 1:
        ++level;
        break;
      case 2:
        ++elapsed;
        break;
      case 3:
        ++timeOfDay;
        break;
      default:
        break;
    }
  }
  int rules = 0;
  const auto acts = [&pump](const QList<model::HydraulicControlRuleAction>& actions) {
    return std::any_of(
        actions.cbegin(), actions.cend(),
        [&pump](const model::HydraulicControlRuleAction& action) { return action.link_uuid == pump; });
  };
  for (const model::HydraulicControlRule& rule : network.controls_rules) {
    if (acts(rule.actions_then) || acts(rule.actions_else)) {
      ++rules;
    }
  }
  QStringList parts;
  if (level > 0) {
    parts.append(QStringLiteral("Level (%1)").arg(level));
  }
  if (elapsed > 0) {
    parts.append(QStringLiteral("Elapsed Time (%1)").arg(elapsed));
  }
  if (timeOfDay > 0) {
    parts.append(QStringLiteral("Time of Day (%1)").arg(timeOfDay));
  }
  if (rules > 0) {
    parts.append(QStringLiteral("Rule (%1)").arg(rules));
  }
  return parts.isEmpty() ? QStringLiteral("None") : parts.join(QStringLiteral(", "));
}

TableCell enumCell(int value, std::initializer_list<QString> texts) {
  if (value >= 0 && value < int(texts.size())) {
    return translatableCell(*(texts.begin() + value));
  }
  return translatableCell(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Unknown")));
}

}  // namespace

void HydraulicEntityTableModel::buildPipes(const model::NetworkHydraulic& network,
                                           const simulation::HydraulicSimulationResult* step,
                                           const EntityKindMap& errorKinds,
                                           const EntityTextMap& errorToolTips) {
  const NodeIdLookup nodes = nodeIdLookup(network);
  QHash<QUuid, const simulation::HydraulicSimulationResultLinkPipe*> results;
  if (step != nullptr) {
    results = simulationResultLookup(step->pipes);
  }
  const LinkQuality quality =
      linkQuality(*hydraulicData, qualityAnalysis(), &simulation::WaterQualitySimulationResult::pipes);

  appendLinkOpening(columns);
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Length Calculated"), "m", "length", F::Number));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Length Measured"), "m", "length", F::Number));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Length Effective"), "m", "length", F::Number));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Status Initial"), nullptr, {}, F::Choice));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Diameter"), "mm", "link_diameter", F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Material"), nullptr, {}, F::Text));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Roughness HW"), nullptr, {}, F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Roughness DW"), "mm",
                             "darcy_weisbach_roughness_height", F::Number));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Roughness CM"), nullptr, {}, F::Number));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Minor Loss"), nullptr, {}, F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Leak Area"), "mm²/100m",
                             "leak_area_per_100m_pipe_length", F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Leak Expansion"), "mm²/m head",
                             "leak_area_expansion_per_pressure_head", F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Flow"), "m³/h",
                             "volumetric_flow_rate", F::Number, true));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Flow Leakage"), "m³/h",
                             "volumetric_flow_rate", F::Number, true));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Velocity"), "m/s", "velocity",
                             F::Number, true));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Head Loss"), "m", "head_loss",
                             F::Number, true));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Head Loss Unit"), "m/km",
                             "head_loss_gradient", F::Number, true));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Friction Factor"), nullptr, {},
                             F::Number, true));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Status"), nullptr, {}, F::Choice, true));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Roughness HW Effective"), nullptr,
                             {}, F::Number, true));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Roughness DW Effective"), "mm",
                             "darcy_weisbach_roughness_height", F::Number, true));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Roughness CM Effective"), nullptr,
                             {}, F::Number, true));
  columns.append(table_support::referencedByControlColumn());
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Quality Override Bulk Reaction"),
                             nullptr, {}, F::Choice));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Quality Bulk Reaction Coefficient"),
                             nullptr, {}, F::None, false, 3));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Quality Override Wall Reaction"),
                             nullptr, {}, F::Choice));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Quality Wall Reaction Coefficient"),
                             nullptr, {}, F::None, false, 4));
  columns.append(qualityResultColumn(quality.analysis));

  const QString metres = QStringLiteral(" m");
  const QString millimetres = QStringLiteral(" mm");
  const QString flow = QStringLiteral(" m³/h");
  rows.reserve(network.links_pipes.size());
  for (const model::HydraulicLinkPipe& pipe : network.links_pipes) {
    TableRowDraft row = linkRow(startRow(), pipe, nodes, columns.size());
    TableCellWriter& cells = row.cells;
    cells.appendNumber(pipe.length_calculated_m, 3, metres);
    cells.append(optionalNumberCell(pipe.length_measured_m, 3, metres));
    cells.appendNumber(pipe.length_measured_m.value_or(pipe.length_calculated_m), 3, metres);
    cells.append(enumCell(int(pipe.initial_status),
                          {QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Open")),
                           QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Closed")),
                           QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Check Valve"))}));
    cells.appendNumber(pipe.diameter_mm, 3, millimetres);
    cells.appendText(materialId(network.pipe_materials, pipe.material_uuid));
    cells.appendNumber(pipe.roughness_hazen_williams, 3, QString());
    cells.appendNumber(pipe.roughness_darcy_weisbach_mm, 6, millimetres);
    cells.appendNumber(pipe.roughness_chezy_manning, 6, QString());
    cells.appendNumber(pipe.minor_loss_coefficient, 6, QString());
    cells.appendNumber(pipe.leak_area_mm2_per_100m, 6, QStringLiteral(" mm²/100m"));
    cells.appendNumber(pipe.leak_area_expansion_per_pressure_head_mm2_per_m, 6,
                       QStringLiteral(" mm²/m head"));
    if (const auto* result = results.value(pipe.uuid, nullptr)) {
      cells.appendNumber(result->flow_m3_per_h, 3, flow);
      cells.appendNumber(result->leakage_flow_m3_per_h, 3, flow);
      cells.appendNumber(result->velocity_m_per_s, 3, QStringLiteral(" m/s"));
      cells.appendNumber(result->head_loss_m, 3, metres);
      cells.appendNumber(result->unit_head_loss_m_per_km, 3, QStringLiteral(" m/km"));
      cells.appendNumber(result->friction_factor, 6, QString());
      cells.appendBool(result->open, table_support::kOpenText, table_support::kClosedText);
      cells.append(optionalNumberCell(result->roughness_hazen_williams, 3, QString()));
      cells.append(optionalNumberCell(result->roughness_darcy_weisbach_mm, 6, millimetres));
      cells.append(optionalNumberCell(result->roughness_chezy_manning, 6, QString()));
      cells.appendBool(result->in_control, table_support::kYesText, table_support::kNoText);
    } else {
      table_support::appendEmptyCells(cells, 11);
    }
    cells.appendBool(pipe.override_bulk_reaction, table_support::kYesText, table_support::kNoText);
    TableCell bulk = numberCell(pipe.bulk_reaction.coefficient, 8, QString());
    bulk.reactionKind = velto::app::UnitTablePresentation::ReactionKind::Bulk;
    bulk.reactionOrder = pipe.bulk_reaction.order;
    cells.append(bulk);
    cells.appendBool(pipe.override_wall_reaction, table_support::kYesText, table_support::kNoText);
    TableCell wall = numberCell(pipe.wall_reaction.coefficient, 8, QString());
    wall.reactionKind = velto::app::UnitTablePresentation::ReactionKind::Wall;
    wall.reactionOrder = pipe.wall_reaction.order;
    cells.append(wall);
    cells.append(quality.cell(pipe.uuid));
    finishRow(row, errorKinds, errorToolTips);
  }
}

void HydraulicEntityTableModel::buildPumps(const model::NetworkHydraulic& network,
                                           const simulation::HydraulicSimulationResult* step,
                                           const EntityKindMap& errorKinds,
                                           const EntityTextMap& errorToolTips) {
  const NodeIdLookup nodes = nodeIdLookup(network);
  QHash<QUuid, const simulation::HydraulicSimulationResultLinkPump*> results;
  if (step != nullptr) {
    results = simulationResultLookup(step->pumps);
  }
  const LinkQuality quality =
      linkQuality(*hydraulicData, qualityAnalysis(), &simulation::WaterQualitySimulationResult::pumps);
  // The run's totals sit on its last step, whatever step is current.
  QHash<QUuid, const simulation::HydraulicSimulationResultLinkPumpEnergyUsage*> energy;
  const auto& timeline = hydraulicData->simulationResultTimeline();
  if (hydraulicData->hasSimulationResults() && timeline && !timeline->results.isEmpty()) {
    energy = pumpEnergyUsageLookup(timeline->results.summary(timeline->results.size() - 1).pump_energy_usage);
  }
  const QString currency = network.options_energy.currency_iso4217;

  appendLinkOpening(columns);
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Definition"), nullptr, {}, F::Choice));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Power Constant"), "kW", "power", F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Head Curve"), nullptr, {}, F::Text));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Speed Initial"), nullptr, {}, F::Number));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Status Initial"), nullptr, {}, F::Choice));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Speed Pattern"), nullptr, {}, F::Text));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Controls"), nullptr, {}, F::None));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Efficiency Input"), nullptr, {}, F::Choice));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Efficiency Constant"), "%",
                             "efficiency", F::Number));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Efficiency Curve"), nullptr, {}, F::Text));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Energy Price Input"), nullptr, {}, F::Choice));
  TableColumn price = tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Energy Price"), nullptr, {},
                                  F::Number, false, 1);
  price.title += currency.isEmpty() ? QStringLiteral(" [/kWh]") : QStringLiteral(" [%1/kWh]").arg(currency);
  price.units.currency = currency;
  columns.append(price);
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Price Pattern"), nullptr, {}, F::Text));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Flow"), "m³/h",
                             "volumetric_flow_rate", F::Number, true));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Velocity"), "m/s", "velocity",
                             F::Number, true));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Head Gain"), "m", "head_gain",
                             F::Number, true));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Status"), nullptr, {}, F::Choice, true));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "State Operating"), nullptr, {},
                             F::Choice, true));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Speed"), nullptr, {}, F::Number, true));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Efficiency"), "%", "efficiency",
                             F::Number, true));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Power"), "kW", "power", F::Number, true));
  columns.append(table_support::referencedByControlColumn());
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Time Online"), "%",
                             "operating_time_percentage", F::Number, true));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Efficiency Average"), "%",
                             "efficiency", F::Number, true));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Energy Intensity Average"), "kWh/m³",
                             "energy_intensity", F::Number, true));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Power Average"), "kW", "power",
                             F::Number, true));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Power Peak"), "kW", "power", F::Number, true));
  if (currency.isEmpty()) {
    columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Cost Average / Day"), nullptr, {},
                               F::Number, true));
  } else {
    TableColumn cost =
        tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Cost Average"), nullptr, {}, F::Number, true);
    cost.title += QStringLiteral(" [%1/day]").arg(currency);
    columns.append(cost);
  }
  columns.append(qualityResultColumn(quality.analysis));

  const QString kilowatts = QStringLiteral(" kW");
  const QString percent = QStringLiteral(" %");
  for (const model::HydraulicLinkPump& pump : network.links_pumps) {
    TableRowDraft row = linkRow(startRow(), pump, nodes, columns.size());
    TableCellWriter& cells = row.cells;
    cells.append(enumCell(int(pump.definition_type),
                          {QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Constant Power")),
                           QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "1-Point Curve")),
                           QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "3-Point Curve")),
                           QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Library Curve")),
                           QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Multi-Point Curve"))}));
    cells.appendNumber(pump.constant_power_kw, 3, kilowatts);
    cells.appendText(referencedEntityId(network.curves_pump_head, pump.head_curve_uuid));
    cells.appendNumber(pump.initial_speed_ratio, 4, QString());
    cells.append(pump.initial_status == model::HydraulicLinkPumpInitialStatus::On
                     ? translatableCell(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "On")))
                     : translatableCell(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Off"))));
    cells.appendText(referencedEntityId(network.patterns_time, pump.speed_pattern_uuid));
    cells.appendText(pumpControlSummary(network, pump.uuid));
    cells.append(enumCell(int(pump.efficiency_input_type),
                          {QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Global")),
                           QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Constant")),
                           QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Curve"))}));
    cells.appendNumber(pump.constant_efficiency_percent, 3, percent);
    cells.appendText(referencedEntityId(network.curves_pump_efficiency, pump.efficiency_curve_uuid));
    cells.append(enumCell(int(pump.energy_price_input_type),
                          {QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Global")),
                           QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Constant")),
                           QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Pattern"))}));
    cells.appendNumber(pump.energy_price_per_kw_h, 6, QString());
    cells.appendText(referencedEntityId(network.patterns_time, pump.price_pattern_uuid));
    if (const auto* result = results.value(pump.uuid, nullptr)) {
      cells.appendNumber(result->flow_m3_per_h, 3, QStringLiteral(" m³/h"));
      cells.appendNumber(result->velocity_m_per_s, 3, QStringLiteral(" m/s"));
      cells.appendNumber(result->head_gain_m, 3, QStringLiteral(" m"));
      cells.appendBool(result->open, table_support::kOpenText, table_support::kClosedText);
      cells.append(
          enumCell(int(result->operating_state),
                   {QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Cannot Supply Head")),
                    QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Closed")),
                    QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Open")),
                    QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Cannot Supply Flow"))}));
      cells.appendNumber(result->speed, 4, QString());
      cells.appendNumber(result->efficiency_percent, 3, percent);
      cells.appendNumber(result->power_kw, 3, kilowatts);
      cells.appendBool(result->in_control, table_support::kYesText, table_support::kNoText);
    } else {
      table_support::appendEmptyCells(cells, 9);
    }
    if (const auto* usage = energy.value(pump.uuid, nullptr)) {
      cells.appendNumber(usage->time_online_percent, 2, percent);
      cells.appendNumber(usage->average_efficiency_percent, 2, percent);
      cells.appendNumber(usage->average_energy_intensity_kw_h_per_m3, 6, QString());
      cells.appendNumber(usage->average_power_kw, 3, kilowatts);
      cells.appendNumber(usage->peak_power_kw, 3, kilowatts);
      cells.appendNumber(usage->cost_per_day, 4, QString());
    } else {
      table_support::appendEmptyCells(cells, 6);
    }
    cells.append(quality.cell(pump.uuid));
    finishRow(row, errorKinds, errorToolTips);
  }
}

void HydraulicEntityTableModel::buildValves(const model::NetworkHydraulic& network,
                                            const simulation::HydraulicSimulationResult* step,
                                            const EntityKindMap& errorKinds,
                                            const EntityTextMap& errorToolTips) {
  const NodeIdLookup nodes = nodeIdLookup(network);
  QHash<QUuid, const simulation::HydraulicSimulationResultLinkValve*> results;
  if (step != nullptr) {
    results = simulationResultLookup(step->valves);
  }
  const LinkQuality quality =
      linkQuality(*hydraulicData, qualityAnalysis(), &simulation::WaterQualitySimulationResult::valves);

  appendLinkOpening(columns);
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Valve Type"), nullptr, {}, F::Choice));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Setting"), nullptr, {}, F::None, false, 5));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Setting Curve"), nullptr, {}, F::Text));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Status Initial"), nullptr, {}, F::Choice));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Diameter"), "mm", "link_diameter", F::Number));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Minor Loss"), nullptr, {}, F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Flow"), "m³/h",
                             "volumetric_flow_rate", F::Number, true));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Velocity"), "m/s", "velocity",
                             F::Number, true));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Head Loss"), "m", "head_loss",
                             F::Number, true));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Status"), nullptr, {}, F::Choice, true));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Regulating"), nullptr, {}, F::Choice, true));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Setting"), nullptr, {}, F::None, true, 5));
  columns.append(table_support::referencedByControlColumn());
  columns.append(qualityResultColumn(quality.analysis));

  const std::initializer_list<QString> typeTexts = {
      QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "PRV")),
      QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "PSV")),
      QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "FCV")),
      QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "PBV")),
      QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "TCV")),
      QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "GPV")),
      QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "PCV"))};
  for (const model::HydraulicLinkValve& valve : network.links_valves) {
    TableRowDraft row = linkRow(startRow(), valve, nodes, columns.size());
    row.valveType = valve.type;
    TableCellWriter& cells = row.cells;
    cells.append(enumCell(int(valve.type), typeTexts));
    cells.append(valveSettingCell(valve.type, valve.setting_pressure_head_m, valve.setting_flow_m3_per_h,
                                  valve.setting_loss_coefficient, valve.setting_position_percent));
    if (valve.type == model::HydraulicLinkValveType::GPV) {
      cells.appendText(referencedEntityId(network.curves_valve_headloss, valve.head_loss_curve_uuid));
    } else if (valve.type == model::HydraulicLinkValveType::PCV) {
      cells.appendText(
          referencedEntityId(network.curves_valve_characteristic, valve.characteristic_curve_uuid));
    } else {
      cells.appendText(QString());
    }
    cells.append(enumCell(int(valve.initial_status),
                          {QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Active")),
                           QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Open")),
                           QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Closed"))}));
    cells.appendNumber(valve.diameter_mm, 3, QStringLiteral(" mm"));
    cells.appendNumber(valve.minor_loss_coefficient, 6, QString());
    if (const auto* result = results.value(valve.uuid, nullptr)) {
      cells.appendNumber(result->flow_m3_per_h, 3, QStringLiteral(" m³/h"));
      cells.appendNumber(result->velocity_m_per_s, 3, QStringLiteral(" m/s"));
      cells.appendNumber(result->head_loss_m, 3, QStringLiteral(" m"));
      cells.appendBool(result->open, table_support::kOpenText, table_support::kClosedText);
      cells.appendBool(result->active, table_support::kYesText, table_support::kNoText);
      // The step's own type: a result of an older network state keeps its own setting kind.
      cells.append(valveSettingCell(result->valve_type, result->setting_pressure_head_m,
                                    result->setting_flow_m3_per_h, result->setting_loss_coefficient,
                                    result->setting_position_percent));
      cells.appendBool(result->in_control, table_support::kYesText, table_support::kNoText);
    } else {
      table_support::appendEmptyCells(cells, 7);
    }
    cells.append(quality.cell(valve.uuid));
    finishRow(row, errorKinds, errorToolTips);
  }
}

}  // namespace velto::app
