#include "epanet_control_checks.h"
#include "epanet_network_validator.h"
#include "epanet_network_validator_support.h"

#include <QHash>

namespace velto::simulation::EpanetNetworkValidatorParts {

using namespace EpanetNetworkValidatorSupport;
using namespace velto::model;

namespace {

// Every link and node of the network, enabled or not: a control naming a disabled one is the
// reference family's finding.
class NetworkControlTargets final : public EpanetControlChecks::ControlTargets {
public:
  explicit NetworkControlTargets(const NetworkHydraulic& network) {
    using Link = EpanetControlChecks::LinkKind;
    using Node = EpanetControlChecks::NodeKind;
    links_.reserve(network.links_pipes.size() + network.links_pumps.size() + network.links_valves.size());
    for (const HydraulicLinkPipe& pipe : network.links_pipes) {
      links_.insert(pipe.uuid, Link::Pipe);
    }
    for (const HydraulicLinkPump& pump : network.links_pumps) {
      links_.insert(pump.uuid, Link::Pump);
    }
    for (const HydraulicLinkValve& valve : network.links_valves) {
      links_.insert(valve.uuid, Link::Valve);
      valveTypes_.insert(valve.uuid, valve.type);
    }
    nodes_.reserve(network.nodes_junctions.size() + network.nodes_reservoirs.size() +
                   network.nodes_tanks.size());
    for (const HydraulicNodeJunction& junction : network.nodes_junctions) {
      nodes_.insert(junction.uuid, Node::Junction);
    }
    for (const HydraulicNodeReservoir& reservoir : network.nodes_reservoirs) {
      nodes_.insert(reservoir.uuid, Node::Reservoir);
    }
    for (const HydraulicNodeTank& tank : network.nodes_tanks) {
      nodes_.insert(tank.uuid, Node::Tank);
    }
  }

  EpanetControlChecks::LinkKind linkKind(const QUuid& link) const override {
    return link.isNull() ? EpanetControlChecks::LinkKind::None
                         : links_.value(link, EpanetControlChecks::LinkKind::None);
  }
  HydraulicLinkValveType valveType(const QUuid& valve) const override { return valveTypes_.value(valve); }
  EpanetControlChecks::NodeKind nodeKind(const QUuid& node) const override {
    return node.isNull() ? EpanetControlChecks::NodeKind::None
                         : nodes_.value(node, EpanetControlChecks::NodeKind::None);
  }

private:
  QHash<QUuid, EpanetControlChecks::LinkKind> links_;
  QHash<QUuid, HydraulicLinkValveType> valveTypes_;
  QHash<QUuid, EpanetControlChecks::NodeKind> nodes_;
};

// A link or node that cannot be found is left to the reference family, which names it.
void appendControlRefusal(QList<HydraulicSimulationStatus>& failures,
                          const std::optional<EpanetControlChecks::ControlRefusal>& refusal, EntityType type,
                          const QString& id, const QUuid& uuid) {
  if (refusal && refusal->operation != Operation::ResolveEntity) {
    failures.append(validationStatus(refusal->operation, type, id, uuid, refusal->message));
  }
}

}  // namespace

QList<HydraulicSimulationStatus> validateControls(const NetworkHydraulic& network) {
  QList<HydraulicSimulationStatus> failures;
  if (network.controls_simple.isEmpty() && network.controls_rules.isEmpty()) {
    return failures;
  }
  const NetworkControlTargets targets(network);
  for (const HydraulicControlSimple& control : network.controls_simple) {
    appendControlRefusal(failures, EpanetControlChecks::simpleControlRefusal(control, targets),
                         EntityType::Control, control.id, control.uuid);
  }
  for (const HydraulicControlRule& rule : network.controls_rules) {
    appendControlRefusal(failures, EpanetControlChecks::ruleRefusal(rule, targets), EntityType::Rule, rule.id,
                         rule.uuid);
  }
  return failures;
}

}  // namespace velto::simulation::EpanetNetworkValidatorParts
