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

QString invalidId(const QString& label, const QString& id) {
  return QStringLiteral(
             "%1 ID is not a valid EPANET ID\n"
             "An ID has 1 to 31 bytes and no spaces, tabs, double quotes or semicolons\n"
             "Invalid ID: %2")
      .arg(label, id);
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
      // What the builder would refuse of a library record, in its words.
      {"a pattern ID with a blank",
       nullptr,
       [](NetworkHydraulic& n) { n.patterns_time.first().id = QStringLiteral("P 2"); },
       {invalidId(QStringLiteral("Time pattern"), QStringLiteral("P 2"))}},
      {"a pattern ID of 32 bytes",
       nullptr,
       [](NetworkHydraulic& n) { n.patterns_time.first().id = QString(32, QLatin1Char('P')); },
       {invalidId(QStringLiteral("Time pattern"), QString(32, QLatin1Char('P')))}},
      {"a pattern ID of 31 bytes",
       nullptr,
       [](NetworkHydraulic& n) { n.patterns_time.first().id = QString(31, QLatin1Char('P')); },
       {}},
      {"a rule ID with a semicolon",
       nullptr,
       [](NetworkHydraulic& n) { n.controls_rules.first().id = QStringLiteral("R;1"); },
       {QStringLiteral(
           "Control rule ID is not a valid EPANET ID. An ID has 1 to 31 bytes and no spaces, tabs, "
           "double quotes or semicolons")}},
      {"a pump head curve whose head rises",
       nullptr,
       [](NetworkHydraulic& n) {
         n.curves_pump_head.first().points = {{100.0, 90.0}, {200.0, 95.0}};
       },
       {QStringLiteral("Pump curve heads must decrease")}},
      {"a tank volume curve whose volume stays",
       nullptr,
       [](NetworkHydraulic& n) {
         n.curves_tank_volume.first().points = {{1.0, 10.0}, {2.0, 10.0}};
       },
       {QStringLiteral("Tank volume curve volumes must increase")}},
      // The pump that reads the curve refuses its new count of points.
      {"a one-point pump's head curve given a second point",
       [](NetworkHydraulic& n) {
         n.links_pumps.first().definition_type = model::HydraulicLinkPumpDefinitionType::OnePointCurve;
         n.curves_pump_head.first().points = {{100.0, 90.0}};
       },
       [](NetworkHydraulic& n) {
         n.curves_pump_head.first().points = {{100.0, 90.0}, {200.0, 80.0}};
       },
       {QStringLiteral("One-point pump definition requires exactly one head-curve point")}},
      {"a curve ID shared across the curve kinds",
       nullptr,
       [](NetworkHydraulic& n) {
         n.curves_generic.first().id = n.curves_pump_head.first().id;
         n.curves_generic.first().points = {{0.0, 1.0}, {1.0, 2.0}};  // else its points are refused too
       },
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

TEST(EpanetEditRefusals, APremiseOrActionAloneIsJudgedAsInsideItsRuleAndNamesTheFieldItReads) {
  const NetworkHydraulic network = validNetwork();
  const QString numeric = QStringLiteral(
      "A numeric control-rule premise requires the quantity-specific value for its selected variable");
  const QString exactlyOne =
      QStringLiteral("A control-rule action must define exactly one status or quantity-specific setting");
  model::HydraulicControlRulePremise premise;
  premise.logical_operator = model::HydraulicControlRuleLogicalOperator::And;  // its place is the rule's
  premise.object_type = model::HydraulicControlRuleObject::Node;
  premise.object_uuid = uuidOf("T1");
  premise.variable = model::HydraulicControlRuleVariable::Level;
  premise.comparison = model::HydraulicControlRuleOperator::Above;
  EXPECT_EQ(epanetRulePremiseRefusal(network, premise),
            (EpanetClauseRefusal{numeric, QStringLiteral("water_level_m"), {}}));
  premise.pressure_head_m = 2.0;
  EXPECT_EQ(
      epanetRulePremiseRefusal(network, premise),
      (EpanetClauseRefusal{numeric, QStringLiteral("water_level_m"), {QStringLiteral("pressure_head_m")}}));
  premise.water_level_m = 2.0;  // two values: the field itself is not what is missing
  EXPECT_EQ(epanetRulePremiseRefusal(network, premise), (EpanetClauseRefusal{numeric, {}, {}}));
  premise.pressure_head_m.reset();
  EXPECT_EQ(epanetRulePremiseRefusal(network, premise), std::nullopt);
  premise.variable = model::HydraulicControlRuleVariable::FillTime;
  premise.object_uuid = uuidOf("J1");
  premise.water_level_m.reset();
  premise.fill_time_s = 60;
  EXPECT_EQ(epanetRulePremiseRefusal(network, premise),
            (EpanetClauseRefusal{QStringLiteral("FILLTIME and DRAINTIME premises require a tank"), {}, {}}));

  model::HydraulicControlRuleAction action;
  action.link_uuid = uuidOf("P1");
  action.status = model::HydraulicControlRuleStatus::Active;
  EXPECT_EQ(epanetRuleActionRefusal(network, action),
            (EpanetClauseRefusal{QStringLiteral("An ACTIVE rule action requires a valve"), {}, {}}));
  action.status = model::HydraulicControlRuleStatus::Closed;
  EXPECT_EQ(epanetRuleActionRefusal(network, action), std::nullopt);
  // One setting, in a field the pump does not read.
  action.link_uuid = uuidOf("PU1");
  action.status.reset();
  action.setting.valve_pressure_head_m = 30.0;
  EXPECT_EQ(epanetRuleActionRefusal(network, action),
            (EpanetClauseRefusal{
                exactlyOne, QStringLiteral("pump_speed_ratio"), {QStringLiteral("valve_pressure_head_m")}}));
  action.setting = {};
  action.setting.pump_speed_ratio = 0.8;
  EXPECT_EQ(epanetRuleActionRefusal(network, action), std::nullopt);
}

}  // namespace
}  // namespace velto::simulation::test
