/*
 * Tells an editor what the EPANET checks refuse, for a whole network edit or for a single rule or
 * clause. An edit is judged by running the same checks on the network before and after it and
 * keeping the findings that are new. Rules and clauses go straight to EpanetControlChecks, with
 * targets limited to the objects they name.
 */
#include <velto/simulation/epanet_edit_refusals.h>

#include "epanet_control_checks.h"
#include "epanet_network_validator.h"

#include <QSet>

namespace velto::simulation {

namespace {

QList<HydraulicSimulationStatus> editCheckedFailures(const model::NetworkHydraulic& network) {
  QList<HydraulicSimulationStatus> failures = EpanetNetworkValidatorParts::validateIdentities(network);
  failures.append(EpanetNetworkValidatorParts::validateLibraries(network));
  failures.append(EpanetNetworkValidatorParts::validateControls(network));
  return failures;
}

// What tells one finding from another across the two networks: who, what and the details.
QString findingKey(const HydraulicSimulationStatus& failure) {
  // The separator keeps neighbouring fields apart: without it, id "P1" with message "2 closed"
  // would give the same key as id "P12" with message " closed" minus its blank.
  return QStringList{failure.entity_uuid.toString(), failure.entity_id, failure.message,
                     failure.details.join(QLatin1Char('\n'))}
      .join(QChar(0x1f));
}

std::optional<QString> refusalText(const std::optional<EpanetControlChecks::ControlRefusal>& refusal) {
  return refusal ? std::optional<QString>(refusal->message) : std::nullopt;
}

std::optional<EpanetClauseRefusal> clauseRefusal(
    const std::optional<EpanetControlChecks::ControlRefusal>& refusal) {
  if (!refusal) {
    return std::nullopt;
  }
  return EpanetClauseRefusal{refusal->message, refusal->field, refusal->filled};
}

}  // namespace

QList<HydraulicSimulationStatus> epanetEditRefusals(const model::NetworkHydraulic& before,
                                                    const model::NetworkHydraulic& after) {
  // Findings the network already had do not block an edit. A finding whose id, message or details
  // changed has a new key and counts as brought in by the edit.
  QSet<QString> known;
  for (const HydraulicSimulationStatus& failure : editCheckedFailures(before)) {
    known.insert(findingKey(failure));
  }
  QList<HydraulicSimulationStatus> brought;
  for (const HydraulicSimulationStatus& failure : editCheckedFailures(after)) {
    if (!known.contains(findingKey(failure))) {
      brought.append(failure);
    }
  }
  return brought;
}

std::optional<EpanetClauseRefusal> epanetRulePremiseRefusal(
    const model::NetworkHydraulic& network, const model::HydraulicControlRulePremise& premise) {
  const EpanetControlChecks::NetworkControlTargets targets(network, {premise.object_uuid});
  return clauseRefusal(EpanetControlChecks::premiseRefusal(
      premise, premise.logical_operator == model::HydraulicControlRuleLogicalOperator::If, targets));
}

std::optional<EpanetClauseRefusal> epanetRuleActionRefusal(const model::NetworkHydraulic& network,
                                                           const model::HydraulicControlRuleAction& action) {
  const EpanetControlChecks::NetworkControlTargets targets(network, {action.link_uuid});
  return clauseRefusal(EpanetControlChecks::actionsRefusal({action}, targets));
}

std::optional<QString> epanetRuleRefusal(const model::NetworkHydraulic& network,
                                         const model::HydraulicControlRule& rule) {
  // A scratch network holding just this rule makes controlNamedUuids collect the objects of this
  // rule alone; the targets themselves are still built from the real network.
  model::NetworkHydraulic named;
  named.controls_rules.append(rule);
  const EpanetControlChecks::NetworkControlTargets targets(network,
                                                           EpanetControlChecks::controlNamedUuids(named));
  return refusalText(EpanetControlChecks::ruleRefusal(rule, targets));
}

QString epanetRefusalText(const HydraulicSimulationStatus& failure) {
  // The message is the first line and each detail follows on its own line.
  QStringList lines{failure.message};
  lines.append(failure.details);
  return lines.join(QLatin1Char('\n'));
}

}  // namespace velto::simulation
