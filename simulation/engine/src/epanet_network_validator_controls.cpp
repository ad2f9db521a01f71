/*
 * Asks EpanetControlChecks about each simple control and then each rule, and turns a refusal into
 * a validation failure carrying the record's ID and UUID. Both loops share one target lookup built
 * from the network, so the verdict depends on which links and nodes that network holds.
 */
#include "epanet_control_checks.h"
#include "epanet_network_validator.h"
#include "epanet_network_validator_support.h"

namespace velto::simulation::EpanetNetworkValidatorParts {

using namespace EpanetNetworkValidatorSupport;
using namespace velto::model;

namespace {

// A link or node that cannot be found is left to the reference family, which names it.
void appendControlRefusal(QList<HydraulicSimulationStatus>& failures,
                          const std::optional<EpanetControlChecks::ControlRefusal>& refusal, EntityType type,
                          const QString& id, const QUuid& uuid) {
  // An empty optional means the control was accepted.
  if (refusal && refusal->operation != Operation::ResolveEntity) {
    failures.append(validationStatus(refusal->operation, type, id, uuid, refusal->message));
  }
}

}  // namespace

QList<HydraulicSimulationStatus> validateControls(const NetworkHydraulic& network) {
  QList<HydraulicSimulationStatus> failures;
  // Without controls there is nothing to look up, so the targets are not built.
  if (network.controls_simple.isEmpty() && network.controls_rules.isEmpty()) {
    return failures;
  }
  // Built once from the UUIDs that the controls name, and reused for each control and rule.
  const EpanetControlChecks::NetworkControlTargets targets(network,
                                                           EpanetControlChecks::controlNamedUuids(network));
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
