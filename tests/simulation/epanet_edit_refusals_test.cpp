// The run's checks an editor asks before it captures an edit: only what the edit brings in is
// refused, with the validator's own words, and a premise or action alone is judged as the run
// judges it inside a rule.

#include <velto/simulation/epanet_edit_refusals.h>

#include "validator_test_network.h"

#include <gtest/gtest.h>

#include <functional>

namespace velto::simulation::test {
namespace {

using model::NetworkHydraulic;

QStringList refusalTexts(const NetworkHydraulic& before, const NetworkHydraulic& after) {
  QStringList texts;
  for (const HydraulicSimulationStatus& failure : epanetEditRefusals(before, after)) {
    texts.append(epanetRefusalText(failure));
  }
  return texts;
}

TEST(EpanetEditRefusals, OnlyWhatTheEditBringsInIsRefused) {
  struct Case {
    const char* name;
    std::function<void(NetworkHydraulic&)> before;  // what the network already holds
    std::function<void(NetworkHydraulic&)> edit;
    QStringList refused;
  };
  const auto secondPattern = [](NetworkHydraulic& n) {
    model::HydraulicPatternTime pattern = n.patterns_time.first();
    pattern.uuid = uuidOf("PAT2");
    pattern.id = QStringLiteral("PAT2");
    n.patterns_time.append(pattern);
  };
  const QString duplicatePattern =
      QStringLiteral("Time pattern ID is duplicated in the EPANET pattern namespace\nDuplicate ID: PAT1");
  const QList<Case> cases{
      {"a new pattern with a used ID",
       nullptr,
       [&](NetworkHydraulic& n) {
         secondPattern(n);
         n.patterns_time.last().id = QStringLiteral("PAT1");
       },
       {duplicatePattern}},
      // The finding falls on the later entry although the earlier one was edited.
      {"the first of two patterns renamed onto the second",
       secondPattern,
       [](NetworkHydraulic& n) { n.patterns_time.first().id = QStringLiteral("PAT2"); },
       {QStringLiteral("Time pattern ID is duplicated in the EPANET pattern namespace\nDuplicate ID: PAT2")}},
      {"a comment edit beside a duplicate the network already had",
       [&](NetworkHydraulic& n) {
         secondPattern(n);
         n.patterns_time.last().id = QStringLiteral("PAT1");
       },
       [](NetworkHydraulic& n) { n.patterns_time.last().comment = QStringLiteral("kept"); },
       {}},
      {"a rule renamed to nothing",
       nullptr,
       [](NetworkHydraulic& n) { n.controls_rules.first().id.clear(); },
       {QStringLiteral("Control rule has no ID")}},
      {"a premise whose value is taken away",
       nullptr,
       [](NetworkHydraulic& n) {
         model::HydraulicControlRulePremise& premise = n.controls_rules.first().premises.first();
         premise.demand_m3_per_h.reset();
         premise.hydraulic_head_m.reset();
         premise.water_level_m.reset();
         premise.pressure_head_m.reset();
         premise.flow_m3_per_h.reset();
       },
       {QStringLiteral(
           "A numeric control-rule premise requires the quantity-specific value for its selected variable")}},
      {"a curve ID shared across the curve kinds",
       nullptr,
       [](NetworkHydraulic& n) { n.curves_generic.first().id = n.curves_pump_head.first().id; },
       {QStringLiteral("Generic curve ID is duplicated in the EPANET curve namespace\nDuplicate ID: %1")
            .arg(validNetwork().curves_pump_head.first().id)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NetworkHydraulic before = validNetwork();
    if (c.before) {
      c.before(before);
    }
    NetworkHydraulic after = before;
    c.edit(after);
    EXPECT_EQ(refusalTexts(before, after), c.refused);
  }
}

TEST(EpanetEditRefusals, APremiseOrActionAloneIsJudgedAsInsideItsRule) {
  const NetworkHydraulic network = validNetwork();
  model::HydraulicControlRulePremise premise;
  premise.logical_operator = model::HydraulicControlRuleLogicalOperator::And;  // its place is the rule's
  premise.object_type = model::HydraulicControlRuleObject::Node;
  premise.object_uuid = uuidOf("T1");
  premise.variable = model::HydraulicControlRuleVariable::Level;
  premise.comparison = model::HydraulicControlRuleOperator::Above;
  EXPECT_EQ(
      epanetRulePremiseRefusal(network, premise),
      QStringLiteral(
          "A numeric control-rule premise requires the quantity-specific value for its selected variable"));
  premise.water_level_m = 2.0;
  EXPECT_EQ(epanetRulePremiseRefusal(network, premise), std::nullopt);
  premise.variable = model::HydraulicControlRuleVariable::FillTime;
  premise.object_uuid = uuidOf("J1");
  premise.water_level_m.reset();
  premise.fill_time_s = 60;
  EXPECT_EQ(epanetRulePremiseRefusal(network, premise),
            QStringLiteral("FILLTIME and DRAINTIME premises require a tank"));

  model::HydraulicControlRuleAction action;
  action.link_uuid = uuidOf("P1");
  action.status = model::HydraulicControlRuleStatus::Active;
  EXPECT_EQ(epanetRuleActionRefusal(network, action),
            QStringLiteral("An ACTIVE rule action requires a valve"));
  action.status = model::HydraulicControlRuleStatus::Closed;
  EXPECT_EQ(epanetRuleActionRefusal(network, action), std::nullopt);
}

}  // namespace
}  // namespace velto::simulation::test
