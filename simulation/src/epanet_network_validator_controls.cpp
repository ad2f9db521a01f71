#include "epanet_control_checks.h"
#include "epanet_network_validator.h"
#include "epanet_network_validator_support.h"

#include <QHash>
#include <QSet>

namespace velto::simulation::EpanetNetworkValidatorParts {

using namespace EpanetNetworkValidatorSupport;
using namespace velto::model;

namespace {

// The links and nodes the controls name, enabled or not: a control naming a disabled one is the
// reference family's finding. Only named ones are kept, so a large network costs one pass.
class NetworkControlTargets final : public EpanetControlChecks::ControlTargets {
public:
  explicit NetworkControlTargets(const NetworkHydraulic& network) {
    using Link = EpanetControlChecks::LinkKind;
    using Node = EpanetControlChecks::NodeKind;
    QSet<QUuid> named;
    for (const HydraulicControlSimple& control : network.controls_simple) {
      named << control.link_uuid << control.trigger_node_uuid;
    }
    for (const HydraulicControlRule& rule : network.controls_rules) {
      for (const HydraulicControlRulePremise& premise : rule.premises) {
        named << premise.object_uuid;
      }
      for (const auto* actions : {&rule.actions_then, &rule.actions_else}) {
        for (const HydraulicControlRuleAction& action : *actions) {
          named << action.link_uuid;
        }
      }
    }
    named.remove(QUuid());
    const auto keep = [&named](auto& kinds, const auto& records, auto kind) {
      for (const auto& record : records) {
        if (named.contains(record.uuid)) {
          kinds.insert(record.uuid, kind);
        }
      }
    };
    keep(links_, network.links_pipes, Link::Pipe);
    keep(links_, network.links_pumps, Link::Pump);
    keep(links_, network.links_valves, Link::Valve);
    for (const HydraulicLinkValve& valve : network.links_valves) {
      if (named.contains(valve.uuid)) {
        valveTypes_.insert(valve.uuid, valve.type);
      }
    }
    keep(nodes_, network.nodes_junctions, Node::Junction);
    keep(nodes_, network.nodes_reservoirs, Node::Reservoir);
    keep(nodes_, network.nodes_tanks, Node::Tank);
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
