#pragma once

// The run's own checks that an editor asks before it captures an edit, so that an edit every later
// run would refuse is refused where it is made, in the run's words: the ID name spaces of the
// network validation, the builder's checks of patterns, curves and the pumps' head curves, and the
// checks of simple controls and rules. One rule set serves the run and
// the editors.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_status.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velto::simulation {

// The failures of the run's ID name-space, library and control checks that `after` has and `before` has
// not: those that an edit turning `before` into `after` brings in, in the validator's order.
// What the network already held before stays the run's to report.
QList<HydraulicSimulationStatus> epanetEditRefusals(const model::NetworkHydraulic& before,
                                                    const model::NetworkHydraulic& after);

// The run's refusal of one rule premise or action: its message and, when the value is missing from
// the field the premise's variable or the action's link reads, that field and the fields holding
// values instead (model field names, such as "water_level_m" or "pump_speed_ratio").
struct EpanetClauseRefusal {
  QString message;
  QString field;
  QStringList filled;

  bool operator==(const EpanetClauseRefusal&) const = default;
};

// The run's refusal of one rule premise over the network, or nothing. The premise is judged as if
// its connective were right for its place; the order of IF, AND and OR is the rule's check.
std::optional<EpanetClauseRefusal> epanetRulePremiseRefusal(
    const model::NetworkHydraulic& network, const model::HydraulicControlRulePremise& premise);

// The run's refusal of one rule action over the network, or nothing.
std::optional<EpanetClauseRefusal> epanetRuleActionRefusal(const model::NetworkHydraulic& network,
                                                           const model::HydraulicControlRuleAction& action);

// The run's refusal of a whole rule over the network (premises, their order, the actions), or
// nothing.
std::optional<QString> epanetRuleRefusal(const model::NetworkHydraulic& network,
                                         const model::HydraulicControlRule& rule);

// A failure as the user reads it: its message, then each detail line.
QString epanetRefusalText(const HydraulicSimulationStatus& failure);

}  // namespace velto::simulation
