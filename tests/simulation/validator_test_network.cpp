#include "validator_test_network.h"

#include <velto/simulation/hydraulic_simulation_status.h>

namespace velto::simulation::test {

using namespace velto::model;

QUuid uuidOf(const char* name) {
  static const QUuid space = QUuid::fromString(QStringLiteral("6f1c2f8e-51a4-4c0e-9b0c-3c6b8f0e7a11"));
  return QUuid::createUuidV5(space, QString::fromLatin1(name));
}

QString uuidTextOf(const char* name) {
  return uuidOf(name).toString(QUuid::WithoutBraces);
}

namespace {

CoordinateWGS84 at(double longitude, double latitude) {
  CoordinateWGS84 coordinate;
  coordinate.longitude_deg = longitude;
  coordinate.latitude_deg = latitude;
  return coordinate;
}

HydraulicNodeJunction junction(const char* id, double longitude) {
  HydraulicNodeJunction node;
  node.id = QString::fromLatin1(id);
  node.uuid = uuidOf(id);
  node.coordinate_wgs84 = at(longitude, 47.0);
  node.elevation_m = 10.0;
  HydraulicDemand demand;
  demand.base_demand_m3_per_h = 1.5;
  demand.pattern_mode = HydraulicTimePatternMode::TimePattern;
  demand.pattern_uuid = uuidOf("PAT1");
  node.demands = {demand};
  return node;
}

template <class Link>
Link link(const char* id, const char* from, const char* to) {
  Link record;
  record.id = QString::fromLatin1(id);
  record.uuid = uuidOf(id);
  record.node_uuid_from = uuidOf(from);
  record.node_uuid_to = uuidOf(to);
  record.vertices = {HydraulicLinkVertex{at(8.5, 47.1)}};
  return record;
}

HydraulicLinkValve valve(const char* id, const char* from, const char* to, HydraulicLinkValveType type) {
  auto record = link<HydraulicLinkValve>(id, from, to);
  record.type = type;
  record.diameter_mm = 150.0;
  record.setting_pressure_head_m = 30.0;
  return record;
}

template <class Curve>
Curve curve(const char* id) {
  Curve record;
  record.id = QString::fromLatin1(id);
  record.uuid = uuidOf(id);
  record.points = {{}, {}};
  return record;
}

void addNodes(NetworkHydraulic& network) {
  HydraulicNodeReservoir reservoir;
  reservoir.id = QStringLiteral("R1");
  reservoir.uuid = uuidOf("R1");
  reservoir.coordinate_wgs84 = at(8.0, 47.0);
  reservoir.hydraulic_head_m = 100.0;
  network.nodes_reservoirs = {reservoir};
  for (int i = 1; i <= 6; ++i) {
    const QByteArray id = "J" + QByteArray::number(i);
    network.nodes_junctions.append(junction(id.constData(), 8.0 + 0.01 * i));
  }
  network.nodes_junctions[0].emitter.coefficient = 0.5;
  HydraulicNodeTank tank;
  tank.id = QStringLiteral("T1");
  tank.uuid = uuidOf("T1");
  tank.coordinate_wgs84 = at(8.2, 47.0);
  tank.bottom_elevation_m = 50.0;
  tank.water_level_initial_m = 2.0;
  tank.water_level_minimum_m = 1.0;
  tank.water_level_maximum_m = 5.0;
  tank.diameter_m = 10.0;
  network.nodes_tanks = {tank};
}

void addLinks(NetworkHydraulic& network) {
  auto p1 = link<HydraulicLinkPipe>("P1", "R1", "J1");
  auto p2 = link<HydraulicLinkPipe>("P2", "J1", "J2");
  auto p3 = link<HydraulicLinkPipe>("P3", "J2", "T1");
  for (auto* pipe : {&p1, &p2, &p3}) {
    pipe->length_calculated_m = 120.0;
  }
  network.links_pipes = {p1, p2, p3};

  auto pump = link<HydraulicLinkPump>("PU1", "J2", "J3");
  pump.definition_type = HydraulicLinkPumpDefinitionType::ThreePointCurve;
  pump.head_curve_uuid = uuidOf("CH1");
  pump.speed_pattern_uuid = uuidOf("PAT1");
  pump.efficiency_input_type = HydraulicLinkPumpEfficiencyInputType::Curve;
  pump.efficiency_curve_uuid = uuidOf("CE1");
  pump.energy_price_input_type = HydraulicLinkPumpEnergyPriceInputType::Pattern;
  pump.price_pattern_uuid = uuidOf("PAT1");
  pump.energy_price_per_kw_h = 0.2;
  network.links_pumps = {pump};

  auto gpv = valve("V2", "J4", "J5", HydraulicLinkValveType::GPV);
  gpv.head_loss_curve_uuid = uuidOf("CV1");
  auto pcv = valve("V3", "J5", "J6", HydraulicLinkValveType::PCV);
  pcv.characteristic_curve_uuid = uuidOf("CC1");
  pcv.setting_position_percent = 50.0;
  network.links_valves = {valve("V1", "J3", "J4", HydraulicLinkValveType::PRV), gpv, pcv};
}

void addLibrariesAndControls(NetworkHydraulic& network) {
  HydraulicPatternTime pattern;
  pattern.id = QStringLiteral("PAT1");
  pattern.uuid = uuidOf("PAT1");
  pattern.multipliers = {1.0, 0.8};
  network.patterns_time = {pattern};
  network.curves_tank_volume = {curve<HydraulicCurveTankVolume>("CT1")};
  network.curves_pump_head = {curve<HydraulicCurvePumpHead>("CH1")};
  network.curves_pump_efficiency = {curve<HydraulicCurvePumpEfficiency>("CE1")};
  network.curves_valve_headloss = {curve<HydraulicCurveValveHeadloss>("CV1")};
  network.curves_valve_characteristic = {curve<HydraulicCurveValveCharacteristic>("CC1")};
  network.curves_generic = {curve<HydraulicCurveGeneric>("CG1")};

  HydraulicControlSimple control;
  control.id = QStringLiteral("C1");
  control.uuid = uuidOf("C1");
  control.type = HydraulicControlSimpleType::AboveLevel;
  control.link_uuid = uuidOf("PU1");
  control.trigger_node_uuid = uuidOf("T1");
  control.action = HydraulicControlActionType::TurnOff;
  control.trigger_water_level_m = 4.5;
  network.controls_simple = {control};

  HydraulicControlRule rule;
  rule.id = QStringLiteral("RL1");
  rule.uuid = uuidOf("RL1");
  rule.priority = 1.0;
  HydraulicControlRulePremise premise;
  premise.object_type = HydraulicControlRuleObject::Node;
  premise.object_uuid = uuidOf("T1");
  premise.variable = HydraulicControlRuleVariable::Level;
  premise.water_level_m = 4.0;
  HydraulicControlRulePremise linkPremise;
  linkPremise.logical_operator = HydraulicControlRuleLogicalOperator::And;
  linkPremise.object_type = HydraulicControlRuleObject::Link;
  linkPremise.object_uuid = uuidOf("P1");
  linkPremise.variable = HydraulicControlRuleVariable::Flow;
  linkPremise.flow_m3_per_h = 10.0;
  rule.premises = {premise, linkPremise};
  HydraulicControlRuleAction then;
  then.link_uuid = uuidOf("PU1");
  then.setting.pump_speed_ratio = 1.0;
  HydraulicControlRuleAction otherwise;
  otherwise.link_uuid = uuidOf("V1");
  otherwise.setting.valve_pressure_head_m = 30.0;
  rule.actions_then = {then};
  rule.actions_else = {otherwise};
  network.controls_rules = {rule};

  HydraulicMapLabel label;
  label.id = QStringLiteral("L1");
  label.uuid = uuidOf("L1");
  label.coordinate_wgs84 = at(8.05, 47.05);
  label.anchor_node_uuid = uuidOf("J1");
  network.map_labels = {label};
}

}  // namespace

NetworkHydraulic validNetwork() {
  NetworkHydraulic network;
  network.name = QStringLiteral("net");
  network.uuid = uuidOf("net");
  network.options_hydraulic.default_demand_pattern_uuid = uuidOf("PAT1");
  network.options_energy.global_energy_price_pattern_uuid = uuidOf("PAT1");
  network.options_report.fields_link.velocity.above_m_per_s = 3.0;
  network.map_backdrop.enabled = true;
  network.map_backdrop.lower_left_wgs84 = at(7.9, 46.9);
  network.map_backdrop.upper_right_wgs84 = at(8.3, 47.2);
  addNodes(network);
  addLinks(network);
  addLibrariesAndControls(network);
  return network;
}

namespace {

template <class E>
std::string name(E value) {
  return hydraulicSimulationEnumName(value).toStdString();
}

std::string describeFields(HydraulicSimulationStatusEnums::Stage stage,
                           HydraulicSimulationStatusEnums::Operation operation,
                           HydraulicSimulationStatusEnums::EntityType type, const QString& id,
                           const QUuid& uuid, const QString& message, const QStringList& details) {
  return name(stage) + " | " + name(operation) + " | " + name(type) + " | " + id.toStdString() + " | " +
         uuid.toString(QUuid::WithoutBraces).toStdString() + " | " + message.toStdString() + " | [" +
         details.join(QStringLiteral(" / ")).toStdString() + "]";
}

}  // namespace

std::string describe(const HydraulicSimulationStatus& status) {
  const std::string flags = status.success ? "success " : "";
  const std::string extra = status.backend == QStringLiteral("EPANET") && status.backend_code == 0 &&
                                    status.property == HydraulicSimulationStatusEnums::Property::None &&
                                    status.entity_index == 0 && status.backend_operation.isEmpty() &&
                                    status.backend_message.isEmpty()
                                ? ""
                                : " (unexpected backend fields)";
  return flags +
         describeFields(status.stage, status.operation, status.entity_type, status.entity_id,
                        status.entity_uuid, status.message, status.details) +
         extra;
}

std::string describe(const ExpectedFailure& expected) {
  return describeFields(expected.stage, expected.operation, expected.entity_type, expected.entity_id,
                        expected.entity_uuid, expected.message, expected.details);
}

std::string describe(const QList<HydraulicSimulationStatus>& statuses) {
  std::string text;
  for (const auto& status : statuses) {
    text += describe(status) + "\n";
  }
  return text;
}

std::string describe(const QList<ExpectedFailure>& expected) {
  std::string text;
  for (const auto& failure : expected) {
    text += describe(failure) + "\n";
  }
  return text;
}

ExpectedFailure numericFailure(HydraulicSimulationStatusEnums::EntityType type,
                               HydraulicSimulationStatusEnums::Operation operation, const QString& id,
                               const QUuid& uuid, const QString& fieldPath, const QString& reason) {
  return {HydraulicSimulationStatusEnums::Stage::BuildNetwork,
          operation,
          type,
          id,
          uuid,
          QStringLiteral("%1 contains an invalid numeric value").arg(id),
          {QStringLiteral("%1: %2").arg(fieldPath, reason)}};
}

}  // namespace velto::simulation::test
