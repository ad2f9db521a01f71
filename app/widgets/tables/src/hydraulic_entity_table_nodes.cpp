// The node tables (junctions, reservoirs, tanks) and the demand point table.

#include "hydraulic_entity_table_support.h"

#include <velto/simulation/water_quality_simulation_result.h>

namespace velto::app {

using simulation::WaterQualityAnalysisType;
using simulation::WaterQualitySimulationResultLink;
using simulation::WaterQualitySimulationResultNode;
using table_support::tableColumn;
using table_support::translatableCell;
using table_support::yesNoCell;
using F = ColumnFilterKind;

namespace table_support {

TableCell yesNoCell(bool value) {
  return boolCell(value, (QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Yes"))),
                  (QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "No"))));
}

TableCell openClosedCell(bool value) {
  return boolCell(value, (QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Open"))),
                  (QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Closed"))));
}

TableColumn referencedByControlColumn() {
  return tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Referenced by Control"), nullptr, {},
                     F::Choice, true);
}

void appendEmptyCells(TableCellWriter& cells, int count) {
  for (int i = 0; i < count; ++i) {
    cells.appendEmpty();
  }
}

void appendNodeQualityInputCells(TableCellWriter& cells, const model::NetworkHydraulic& network,
                                 double initialChemical, double initialAge,
                                 const model::HydraulicNodeQualitySource& quality) {
  cells.appendNumber(initialChemical, 6, QStringLiteral(" mg/L"));
  cells.appendNumber(initialAge, 6, QStringLiteral(" h"));
  TableCell type = textCell(qualitySourceTypeText(quality.type));
  type.translatable = true;
  cells.append(type);
  cells.appendNumber(quality.chemical_concentration_mg_per_l, 6, QStringLiteral(" mg/L"));
  cells.appendNumber(quality.chemical_mass_flow_mg_per_min, 6, QStringLiteral(" mg/min"));
  cells.appendText(referencedEntityId(network.patterns_time, quality.pattern_uuid));
}

void appendNodeQualityResultColumns(QList<TableColumn>& columns, WaterQualityAnalysisType analysis) {
  columns.append(qualityResultColumn(analysis));
  if (analysis == WaterQualityAnalysisType::Chemical) {
    columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Quality Source Mass Flow"),
                               "mg/min", "chemical_mass_flow_rate", F::Number, true));
  }
}

TableCell linkQualityCell(WaterQualityAnalysisType analysis, const WaterQualitySimulationResultLink* record) {
  if (record == nullptr) {
    return emptyCell();
  }
  switch (analysis) {
    case WaterQualityAnalysisType::Chemical:
      return numberCell6(record->chemical_concentration_mg_per_l, QStringLiteral(" mg/L"));
    case WaterQualityAnalysisType::WaterAge:
      return numberCell6(record->water_age_h, QStringLiteral(" h"));
    case WaterQualityAnalysisType::SourceTrace:
      return numberCell6(record->source_trace_percent, QStringLiteral(" %"));
    default:
      return emptyCell();
  }
}

}  // namespace table_support

namespace {

// The quality result cell(s) of a node: one, or two under a chemical analysis.
void appendNodeQualityResultCells(TableCellWriter& cells, WaterQualityAnalysisType analysis,
                                  const WaterQualitySimulationResultNode* record) {
  const bool chemical = analysis == WaterQualityAnalysisType::Chemical;
  if (record == nullptr) {
    cells.appendEmpty();
    if (chemical) {
      cells.appendEmpty();
    }
    return;
  }
  switch (analysis) {
    case WaterQualityAnalysisType::Chemical:
      cells.appendNumber(record->chemical_concentration_mg_per_l, 6, QStringLiteral(" mg/L"));
      cells.appendNumber(record->source_mass_flow_mg_per_min, 6, QStringLiteral(" mg/min"));
      break;
    case WaterQualityAnalysisType::WaterAge:
      cells.appendNumber(record->water_age_h, 6, QStringLiteral(" h"));
      break;
    case WaterQualityAnalysisType::SourceTrace:
      cells.appendNumber(record->source_trace_percent, 6, QStringLiteral(" %"));
      break;
    default:
      cells.appendEmpty();
      break;
  }
}

TableCell inputTypeCell(model::HydraulicNodeElevationInputType type) {
  return type == model::HydraulicNodeElevationInputType::TerrainElevationOffset
             ? translatableCell(
                   QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Terrain Elevation + Offset")))
             : translatableCell(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Direct Value")));
}

// A node table's opening ten columns.
void appendNodeOpening(QList<TableColumn>& columns) {
  appendCommonColumns(columns);
  appendNodePositionColumns(columns);
}

template <class Node>
void appendNodeOpeningCells(TableCellWriter& cells, const Node& node) {
  appendCommonCells(cells, node.id, node.metadata);
  appendNodePositionCells(cells, node.coordinate_wgs84);
}

struct NodeQuality {
  WaterQualityAnalysisType analysis = WaterQualityAnalysisType::None;
  QHash<QUuid, const WaterQualitySimulationResultNode*> lookup;

  const WaterQualitySimulationResultNode* find(const QUuid& uuid) const {
    return lookup.value(uuid, nullptr);
  }
};

template <class Member>
NodeQuality nodeQuality(const HydraulicData& data, simulation::WaterQualityAnalysisType analysis,
                        Member member) {
  NodeQuality quality;
  quality.analysis = analysis;
  if (const simulation::WaterQualitySimulationResult* step = data.currentWaterQualitySimulationResult()) {
    quality.lookup = simulationResultLookup(step->*member);
  }
  return quality;
}

}  // namespace

QString qualitySourceTypeText(model::HydraulicNodeQualitySourceType type) {
  switch (int(type)) {
    case 0:
      return (QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "None")));
    case 1:
      return (QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Concentration")));
    case 2:
      return (QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Mass Booster")));
    case 3:
      return (QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Flow-Paced Booster")));
    case 4:
      return (QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Setpoint Booster")));
    default:
      return (QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Unknown")));
  }
}

TableColumn qualityResultColumn(WaterQualityAnalysisType analysis) {
  switch (analysis) {
    case WaterQualityAnalysisType::Chemical:
      return tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Chemical Concentration"), "mg/L",
                         "chemical_mass_concentration", F::Number, true);
    case WaterQualityAnalysisType::WaterAge:
      return tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Water Age"), "h", "water_age", F::Number,
                         true);
    case WaterQualityAnalysisType::SourceTrace:
      return tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Source Trace"), "%",
                         "source_trace_percentage", F::Number, true);
    default:
      return tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Water Quality Result"), nullptr, {},
                         F::None, true);
  }
}

void appendNodePositionColumns(QList<TableColumn>& columns) {
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Latitude"), "°", {}, F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Longitude"), "°", {}, F::Number));
}

void appendNodePositionCells(TableCellWriter& cells, const model::CoordinateWGS84& coordinate) {
  cells.appendNumber(coordinate.latitude_deg, 6, QString());
  cells.appendNumber(coordinate.longitude_deg, 6, QString());
}

void appendNodeQualityInputColumns(QList<TableColumn>& columns) {
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Initial Chemical"), "mg/L",
                             "chemical_mass_concentration", F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Initial Water Age"), "h",
                             "water_age", F::Number));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Quality Source Type"), nullptr, {}, F::Choice));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Quality Source Concentration"),
                             "mg/L", "chemical_mass_concentration", F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Quality Source Mass Flow"), "mg/min",
                             "chemical_mass_flow_rate", F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Quality Source Pattern"), nullptr,
                             {}, F::Text));
}

void HydraulicEntityTableModel::buildJunctions(const model::NetworkHydraulic& network,
                                               const simulation::HydraulicSimulationResult* step,
                                               const EntityKindMap& errorKinds,
                                               const EntityTextMap& errorToolTips) {
  QHash<QUuid, const simulation::HydraulicSimulationResultNodeJunction*> results;
  if (step != nullptr) {
    results = simulationResultLookup(step->junctions);
  }
  const NodeQuality quality =
      nodeQuality(*hydraulicData, qualityAnalysis(), &simulation::WaterQualitySimulationResult::junctions);

  appendNodeOpening(columns);
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Elevation Input"), nullptr, {}, F::Choice));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Elevation Direct"), "m", "elevation",
                             F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Elevation Terrain"), "m",
                             "elevation", F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Elevation Offset"), "m",
                             "vertical_offset", F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Elevation Resolved"), "m",
                             "elevation", F::Number));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Demand Count"), nullptr, {}, F::Integer));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Demand Base"), "m³/h",
                             "base_demand_flow_rate", F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Demand Details"), nullptr, {},
                             F::Text, false, 2));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Emitter Coefficient"), nullptr, {}, F::Number));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Emitter Exponent"), nullptr, {}, F::Number));
  const char* flowColumns[] = {QT_TRANSLATE_NOOP("HydraulicTableColumns", "Demand Requested"),
                               QT_TRANSLATE_NOOP("HydraulicTableColumns", "Demand Delivered"),
                               QT_TRANSLATE_NOOP("HydraulicTableColumns", "Demand Deficit"),
                               QT_TRANSLATE_NOOP("HydraulicTableColumns", "Demand Total"),
                               QT_TRANSLATE_NOOP("HydraulicTableColumns", "Flow Emitter"),
                               QT_TRANSLATE_NOOP("HydraulicTableColumns", "Flow Leakage")};
  for (const char* name : flowColumns) {
    columns.append(tableColumn(name, "m³/h", "volumetric_flow_rate", F::Number, true));
  }
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Head"), "m", "hydraulic_head",
                             F::Number, true));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Pressure"), "m", "pressure_head",
                             F::Number, true));
  columns.append(table_support::referencedByControlColumn());
  appendNodeQualityInputColumns(columns);
  table_support::appendNodeQualityResultColumns(columns, quality.analysis);

  const QString flow = QStringLiteral(" m³/h");
  const QString metres = QStringLiteral(" m");
  rows.reserve(network.nodes_junctions.size());
  for (const model::HydraulicNodeJunction& junction : network.nodes_junctions) {
    TableRowDraft row = startRow();
    row.uuid = junction.uuid;
    appendNodeOpeningCells(row.cells, junction);
    TableCellWriter& cells = row.cells;
    cells.append(inputTypeCell(junction.elevation_input_type));
    cells.appendNumber(junction.elevation_m, 3, metres);
    cells.appendNumber(junction.terrain_elevation_m, 3, metres);
    cells.appendNumber(junction.elevation_offset_m, 3, metres);
    cells.appendNumber(model::effectiveElevationM(junction), 3, metres);
    cells.appendInteger(int(junction.demands.size()));
    double base = 0.0;
    for (const model::HydraulicDemand& demand : junction.demands) {
      base += demand.base_demand_m3_per_h;
    }
    cells.appendNumber(base, 3, flow);
    row.demandDetails = junctionDemandDetails(network, junction.demands);
    cells.append(demandDetailsCell());
    cells.appendNumber(junction.emitter.coefficient, 6, QString());
    cells.appendNumber(junction.emitter.pressure_exponent, 6, QString());
    if (const auto* result = results.value(junction.uuid, nullptr)) {
      cells.appendNumber(result->requested_demand_m3_per_h, 3, flow);
      cells.appendNumber(result->delivered_demand_m3_per_h, 3, flow);
      cells.appendNumber(result->demand_deficit_m3_per_h, 3, flow);
      cells.appendNumber(result->total_demand_m3_per_h, 3, flow);
      cells.appendNumber(result->emitter_flow_m3_per_h, 3, flow);
      cells.appendNumber(result->leakage_flow_m3_per_h, 3, flow);
      cells.appendNumber(result->head_m, 3, metres);
      cells.appendNumber(result->pressure_m, 3, metres);
      cells.appendBool(result->in_control, table_support::kYesText, table_support::kNoText);
    } else {
      table_support::appendEmptyCells(cells, 9);
    }
    table_support::appendNodeQualityInputCells(cells, network,
                                               junction.initial_chemical_concentration_mg_per_l,
                                               junction.initial_water_age_h, junction.quality_source);
    appendNodeQualityResultCells(cells, quality.analysis, quality.find(junction.uuid));
    finishRow(row, errorKinds, errorToolTips);
  }
}

void HydraulicEntityTableModel::buildReservoirs(const model::NetworkHydraulic& network,
                                                const simulation::HydraulicSimulationResult* step,
                                                const EntityKindMap& errorKinds,
                                                const EntityTextMap& errorToolTips) {
  QHash<QUuid, const simulation::HydraulicSimulationResultNodeReservoir*> results;
  if (step != nullptr) {
    results = simulationResultLookup(step->reservoirs);
  }
  const NodeQuality quality =
      nodeQuality(*hydraulicData, qualityAnalysis(), &simulation::WaterQualitySimulationResult::reservoirs);

  appendNodeOpening(columns);
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Head Input"), nullptr, {}, F::Choice));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Head Direct"), "m", "hydraulic_head",
                             F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Elevation Terrain"), "m",
                             "elevation", F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Head Offset"), "m",
                             "vertical_offset", F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Head Resolved"), "m",
                             "hydraulic_head", F::Number));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Head Pattern Mode"), nullptr, {}, F::Choice));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Head Pattern"), nullptr, {}, F::Text));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Demand Net"), "m³/h",
                             "volumetric_flow_rate", F::Number, true));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Head"), "m", "hydraulic_head",
                             F::Number, true));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Pressure"), "m", "pressure_head",
                             F::Number, true));
  columns.append(table_support::referencedByControlColumn());
  appendNodeQualityInputColumns(columns);
  table_support::appendNodeQualityResultColumns(columns, quality.analysis);

  const QString metres = QStringLiteral(" m");
  for (const model::HydraulicNodeReservoir& reservoir : network.nodes_reservoirs) {
    TableRowDraft row = startRow();
    row.uuid = reservoir.uuid;
    appendNodeOpeningCells(row.cells, reservoir);
    TableCellWriter& cells = row.cells;
    cells.append(inputTypeCell(reservoir.head_input_type));
    cells.appendNumber(reservoir.hydraulic_head_m, 3, metres);
    cells.appendNumber(reservoir.terrain_elevation_m, 3, metres);
    cells.appendNumber(reservoir.hydraulic_head_offset_m, 3, metres);
    cells.appendNumber(model::effectiveElevationM(reservoir), 3, metres);
    cells.append(
        reservoir.head_pattern_mode == model::HydraulicTimePatternMode::TimePattern
            ? translatableCell(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Time Pattern")))
            : translatableCell(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Constant"))));
    cells.appendText(referencedEntityId(network.patterns_time, reservoir.head_pattern_uuid));
    if (const auto* result = results.value(reservoir.uuid, nullptr)) {
      cells.appendNumber(result->net_demand_m3_per_h, 3, QStringLiteral(" m³/h"));
      cells.appendNumber(result->head_m, 3, metres);
      cells.appendNumber(result->pressure_m, 3, metres);
      cells.appendBool(result->in_control, table_support::kYesText, table_support::kNoText);
    } else {
      table_support::appendEmptyCells(cells, 4);
    }
    table_support::appendNodeQualityInputCells(cells, network,
                                               reservoir.initial_chemical_concentration_mg_per_l,
                                               reservoir.initial_water_age_h, reservoir.quality_source);
    appendNodeQualityResultCells(cells, quality.analysis, quality.find(reservoir.uuid));
    finishRow(row, errorKinds, errorToolTips);
  }
}

void HydraulicEntityTableModel::buildTanks(const model::NetworkHydraulic& network,
                                           const simulation::HydraulicSimulationResult* step,
                                           const EntityKindMap& errorKinds,
                                           const EntityTextMap& errorToolTips) {
  QHash<QUuid, const simulation::HydraulicSimulationResultNodeTank*> results;
  if (step != nullptr) {
    results = simulationResultLookup(step->tanks);
  }
  const NodeQuality quality =
      nodeQuality(*hydraulicData, qualityAnalysis(), &simulation::WaterQualitySimulationResult::tanks);

  appendNodeOpening(columns);
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Elevation Input"), nullptr, {}, F::Choice));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Elevation Bottom"), "m", "elevation",
                             F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Elevation Terrain"), "m",
                             "elevation", F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Bottom Offset"), "m",
                             "vertical_offset", F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Elevation Bottom Resolved"), "m",
                             "elevation", F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Level Initial"), "m",
                             "tank_initial_level", F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Level Minimum"), "m",
                             "tank_minimum_level", F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Level Maximum"), "m",
                             "tank_maximum_level", F::Number));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Geometry Input"), nullptr, {}, F::Choice));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Diameter"), "m", "tank_diameter", F::Number));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Area Cross-Section"), "m²", "area", F::Number));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Volume Maximum"), "m³", "volume", F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Volume Minimum"), "m³",
                             "tank_minimum_volume", F::Number));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Volume Curve"), nullptr, {}, F::Text));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Can Overflow"), nullptr, {}, F::Choice));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Demand Net"), "m³/h",
                             "volumetric_flow_rate", F::Number, true));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Head"), "m", "hydraulic_head",
                             F::Number, true));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Pressure"), "m", "pressure_head",
                             F::Number, true));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Level Water"), "m", "water_level",
                             F::Number, true));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Volume"), "m³", "volume", F::Number, true));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Volume Mixing-Zone"), "m³", "volume",
                             F::Number, true));
  columns.append(table_support::referencedByControlColumn());
  appendNodeQualityInputColumns(columns);
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Quality Mixing Model"), nullptr, {},
                             F::Choice));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Quality Mixing Fraction"), nullptr,
                             {}, F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Quality Override Bulk Reaction"),
                             nullptr, {}, F::Choice));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Quality Bulk Reaction Coefficient"),
                             nullptr, {}, F::None, false, 3));
  table_support::appendNodeQualityResultColumns(columns, quality.analysis);

  const QString metres = QStringLiteral(" m");
  const QString cubic = QStringLiteral(" m³");
  for (const model::HydraulicNodeTank& tank : network.nodes_tanks) {
    TableRowDraft row = startRow();
    row.uuid = tank.uuid;
    appendNodeOpeningCells(row.cells, tank);
    TableCellWriter& cells = row.cells;
    cells.append(inputTypeCell(tank.elevation_input_type));
    cells.appendNumber(tank.bottom_elevation_m, 3, metres);
    cells.appendNumber(tank.terrain_elevation_m, 3, metres);
    cells.appendNumber(tank.bottom_offset_m, 3, metres);
    cells.appendNumber(model::effectiveElevationM(tank), 3, metres);
    cells.appendNumber(tank.water_level_initial_m, 3, metres);
    cells.appendNumber(tank.water_level_minimum_m, 3, metres);
    cells.appendNumber(tank.water_level_maximum_m, 3, metres);
    switch (int(tank.geometry_input_type)) {
      case 0:
        cells.appendText(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Cylindrical")), true);
        break;
      case 1:
        cells.appendText(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Uniform Area")), true);
        break;
      case 2:
        cells.appendText(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Maximum Volume")), true);
        break;
      case 3:
        cells.appendText(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Volume Curve")), true);
        break;
      default:
        cells.appendText(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Unknown")), true);
        break;
    }
    cells.appendNumber(tank.diameter_m, 3, metres);
    cells.appendNumber(tank.cross_section_area_m2, 3, QStringLiteral(" m²"));
    cells.appendNumber(tank.volume_at_maximum_level_m3, 3, cubic);
    cells.appendNumber(tank.minimum_volume_m3, 3, cubic);
    cells.appendText(referencedEntityId(network.curves_tank_volume, tank.volume_curve_uuid));
    cells.appendBool(tank.can_overflow, table_support::kYesText, table_support::kNoText);
    if (const auto* result = results.value(tank.uuid, nullptr)) {
      cells.appendNumber(result->net_demand_m3_per_h, 3, QStringLiteral(" m³/h"));
      cells.appendNumber(result->head_m, 3, metres);
      cells.appendNumber(result->pressure_m, 3, metres);
      cells.appendNumber(result->water_level_m, 3, metres);
      cells.appendNumber(result->volume_m3, 3, cubic);
      cells.appendNumber(result->mixing_zone_volume_m3, 3, cubic);
      cells.appendBool(result->in_control, table_support::kYesText, table_support::kNoText);
    } else {
      table_support::appendEmptyCells(cells, 7);
    }
    table_support::appendNodeQualityInputCells(cells, network, tank.initial_chemical_concentration_mg_per_l,
                                               tank.initial_water_age_h, tank.quality_source);
    switch (int(tank.mixing_model)) {
      case 0:
        cells.appendText(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Complete Mix")), true);
        break;
      case 1:
        cells.appendText(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Two-Compartment")), true);
        break;
      case 2:
        cells.appendText(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "First In, First Out")),
                         true);
        break;
      case 3:
        cells.appendText(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Last In, First Out")),
                         true);
        break;
      default:
        cells.appendText(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Unknown")), true);
        break;
    }
    cells.appendNumber(tank.mixing_fraction, 4, QString());
    cells.appendBool(tank.override_bulk_reaction, table_support::kYesText, table_support::kNoText);
    TableCell bulk = numberCell(tank.bulk_reaction.coefficient, 8, QString());
    bulk.reactionKind = velto::app::UnitTablePresentation::ReactionKind::Bulk;
    bulk.reactionOrder = tank.bulk_reaction.order;
    cells.append(bulk);
    appendNodeQualityResultCells(cells, quality.analysis, quality.find(tank.uuid));
    finishRow(row, errorKinds, errorToolTips);
  }
}

void HydraulicEntityTableModel::buildDemandPoints(const model::NetworkHydraulic& network,
                                                  const EntityKindMap& errorKinds,
                                                  const EntityTextMap& errorToolTips) {
  appendNodeOpening(columns);
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Demand Count"), nullptr, {}, F::Integer));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Customer Demand Base"), "m³/h",
                             "customer_demand_flow_rate", F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Demand Details"), nullptr, {},
                             F::Text, false, 2));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Attachment Type"), nullptr, {}, F::Choice));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Attachment Target"), nullptr, {}, F::Text));
  columns.append(
      tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Pipe Position"), "%", {}, F::Number));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Metered"), nullptr, {}, F::Choice));
  columns.append(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Meter ID"), nullptr, {}, F::Text));

  for (const model::HydraulicDemandPoint& point : network.demand_points) {
    TableRowDraft row = startRow();
    row.uuid = point.uuid;
    appendNodeOpeningCells(row.cells, point);
    TableCellWriter& cells = row.cells;
    cells.appendInteger(int(point.demands.size()));
    double base = 0.0;
    for (const model::HydraulicDemand& demand : point.demands) {
      base += demand.base_demand_m3_per_h;
    }
    cells.appendNumber(base, 3, QStringLiteral(" m³/h"));
    row.demandDetails = junctionDemandDetails(network, point.demands);
    cells.append(demandDetailsCell());
    const auto& attachment = point.attachment;
    switch (int(attachment.type)) {
      case 1:
        cells.appendText(QStringLiteral("Pipe"));
        cells.appendText(referencedEntityId(network.links_pipes, attachment.pipe_uuid));
        cells.appendNumber(100.0 * attachment.pipe_position, 2, QStringLiteral(" %"));
        break;
      case 2:
        cells.appendText(QStringLiteral("Junction"));
        cells.appendText(referencedEntityId(network.nodes_junctions, attachment.junction_uuid));
        cells.appendEmpty();
        break;
      default:
        cells.appendText(QStringLiteral("Unattached"));
        cells.appendText(QString());
        cells.appendEmpty();
        break;
    }
    cells.appendBool(point.meter.has_value(), table_support::kYesText, table_support::kNoText);
    cells.append(point.meter ? textCell(point.meter->id) : emptyCell());
    finishRow(row, errorKinds, errorToolTips);
  }
}

}  // namespace velto::app
