/*
 * Looks for missing and repeated IDs and UUIDs by passing the record lists one after another
 * through the same check. What decides a clash is which set a list is given: one UUID set spans
 * the whole network, while IDs have a set per name space. The sets fill up as the calls proceed,
 * so the call order also fixes the order of the findings.
 */
#include "epanet_network_validator.h"
#include "epanet_network_validator_support.h"

namespace velto::simulation::EpanetNetworkValidatorParts {

using namespace EpanetNetworkValidatorSupport;

namespace {

// One kind of named entity: its label, its entity type and the ID name space it shares.
template <class Record>
void collectKind(QList<HydraulicSimulationStatus>& failures, QSet<QUuid>& uuids, QSet<QString>& ids,
                 const QList<Record>& records, EntityType entityType, const QString& label,
                 const QString& nameSpace) {
  // The sets belong to the caller and are not cleared here, so a list is also compared with the
  // lists that went through the same set before it. Only ID and UUID are handed on, so a disabled
  // record takes up its ID like an enabled one.
  for (const Record& record : records) {
    collectIdentityFailures(failures, uuids, ids, nameSpace, entityType, label, record.id, record.uuid);
  }
}

}  // namespace

QList<HydraulicSimulationStatus> validateIdentities(const velto::model::NetworkHydraulic& network) {
  QList<HydraulicSimulationStatus> failures;
  const auto nodeCount =
      network.nodes_junctions.size() + network.nodes_reservoirs.size() + network.nodes_tanks.size();
  const auto linkCount =
      network.links_pipes.size() + network.links_pumps.size() + network.links_valves.size();
  QSet<QUuid> uuids;
  // Room for nodes, links and patterns, to avoid rehashing while they are entered. It is no limit:
  // the UUIDs of curves, controls and rules go in as well and the set grows if needed.
  uuids.reserve(nodeCount + linkCount + network.patterns_time.size());
  // Junctions, reservoirs and tanks share this set, so a junction "10" and a tank "10" clash,
  // while a pipe "10" goes into linkIds and does not.
  QSet<QString> nodeIds;
  nodeIds.reserve(nodeCount);
  QSet<QString> linkIds;
  linkIds.reserve(linkCount);
  QSet<QString> patternIds;
  // Shared by the six curve lists: a pump head curve and a generic curve may not have the same ID.
  QSet<QString> curveIds;
  QSet<QString> controlIds;
  QSet<QString> ruleIds;

  // These texts name the ID space to the check and have to agree with the set passed in the same
  // call.
  const QString node = QStringLiteral("node");
  const QString link = QStringLiteral("link");
  const QString curve = QStringLiteral("curve");
  collectKind(failures, uuids, nodeIds, network.nodes_junctions, EntityType::Junction,
              QStringLiteral("Junction"), node);
  collectKind(failures, uuids, nodeIds, network.nodes_reservoirs, EntityType::Reservoir,
              QStringLiteral("Reservoir"), node);
  collectKind(failures, uuids, nodeIds, network.nodes_tanks, EntityType::Tank, QStringLiteral("Tank"), node);
  collectKind(failures, uuids, linkIds, network.links_pipes, EntityType::Pipe, QStringLiteral("Pipe"), link);
  collectKind(failures, uuids, linkIds, network.links_pumps, EntityType::Pump, QStringLiteral("Pump"), link);
  collectKind(failures, uuids, linkIds, network.links_valves, EntityType::Valve, QStringLiteral("Valve"),
              link);
  collectKind(failures, uuids, patternIds, network.patterns_time, EntityType::Pattern,
              QStringLiteral("Time pattern"), QStringLiteral("pattern"));
  collectKind(failures, uuids, curveIds, network.curves_tank_volume, EntityType::Curve,
              QStringLiteral("Tank volume curve"), curve);
  collectKind(failures, uuids, curveIds, network.curves_pump_head, EntityType::Curve,
              QStringLiteral("Pump head curve"), curve);
  collectKind(failures, uuids, curveIds, network.curves_pump_efficiency, EntityType::Curve,
              QStringLiteral("Pump efficiency curve"), curve);
  collectKind(failures, uuids, curveIds, network.curves_valve_headloss, EntityType::Curve,
              QStringLiteral("Valve head-loss curve"), curve);
  collectKind(failures, uuids, curveIds, network.curves_valve_characteristic, EntityType::Curve,
              QStringLiteral("Valve characteristic curve"), curve);
  collectKind(failures, uuids, curveIds, network.curves_generic, EntityType::Curve,
              QStringLiteral("Generic curve"), curve);
  // Simple controls and rules have separate sets, so a control "1" and a rule "1" can stand side
  // by side.
  collectKind(failures, uuids, controlIds, network.controls_simple, EntityType::Control,
              QStringLiteral("Simple control"), QStringLiteral("simple-control"));
  collectKind(failures, uuids, ruleIds, network.controls_rules, EntityType::Rule,
              QStringLiteral("Control rule"), QStringLiteral("rule"));
  return failures;
}

}  // namespace velto::simulation::EpanetNetworkValidatorParts
