// Structured level-setting controls, raw simple controls, raw rules and their values and times:
// the decision tables as tables, over one converted network that every case starts from.

#include "epanet_js_fixture.h"

#include <velto/epanet_js/epanet_js_conversion.h>
#include <velto/model/model_validation.h>

#include <gtest/gtest.h>

#include "qt_printers.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

using namespace velto::epanet_js;
using namespace velto::model;
using velto::test::EpanetJsFixture;

namespace {

using Severity = EpanetJsConversionDiagnosticSeverity;

// Reservoir 1, junctions 2 and 3, tank 4, pipes 10 and 11, pump 20 (3 to 4), valves 40 PRV,
// 41 FCV, 42 TCV, 43 GPV, 44 PCV; id 50 is both a junction and a tank.
EpanetJsFixture controlsProject() {
  EpanetJsFixture fixture = velto::test::smallEpanetJsProject();
  fixture.table("junctions", {"id", "label", "coord_x", "coord_y", "elevation"},
                {{qlonglong(2), "J2", 10.001, 50.0, 50.0},
                 {qlonglong(3), "J3", 10.002, 50.0, 45.0},
                 {qlonglong(50), "J50", 10.004, 50.0, 45.0}});
  fixture.table("tanks",
                {"id", "label", "coord_x", "coord_y", "elevation", "initial_level", "min_level", "max_level",
                 "diameter", "min_volume"},
                {{qlonglong(4), "T4", 10.003, 50.0, 60.0, 2.0, 0.0, 5.0, 10.0, 0.0},
                 {qlonglong(50), "T50", 10.005, 50.0, 60.0, 2.0, 0.0, 5.0, 10.0, 0.0}});
  fixture.table("curves", {"id", "label", "type", "points"}, {{qlonglong(25), "GL", "headloss", "[[1, 2]]"}});
  fixture.table("pumps", {"id", "label", "start_node_id", "end_node_id", "power"},
                {{qlonglong(20), "PU", qlonglong(3), qlonglong(4), 5.0}});
  QList<QVariantList> valves;
  const QStringList kinds{"prv", "fcv", "tcv", "gpv", "pcv"};
  for (qsizetype i = 0; i < kinds.size(); ++i) {
    valves.append({qlonglong(40 + i), QStringLiteral("V%1").arg(40 + i), qlonglong(2), qlonglong(3),
                   kinds.at(i), 100.0, 1.0, kinds.at(i) == "gpv" ? QVariant(qlonglong(25)) : QVariant()});
  }
  fixture.table(
      "valves",
      {"id", "label", "start_node_id", "end_node_id", "valve_kind", "diameter", "setting", "curve_id"},
      valves);
  return fixture;
}

const EpanetJsProjectConversionResult& controlsBase() {
  static const EpanetJsProjectConversionResult base = [] {
    const auto imported = EpanetJsProjectImporter::importBytes(controlsProject().bytes());
    EXPECT_TRUE(imported.ok);
    return imported.conversion;
  }();
  return base;
}

QJsonObject controlsSettings(const QJsonObject& changes = {}) {
  QJsonObject units = controlsBase().projectUnits;
  for (auto it = changes.begin(); it != changes.end(); ++it) {
    units.insert(it.key(), it.value());
  }
  return {{"units", units}};
}

QJsonObject assetRef(qint64 id, bool target) {
  return {{"assetId", id}, {"isActionTarget", target}};
}

QStringList codesAfter(const EpanetJsProjectConversionResult& result, qsizetype from) {
  QStringList codes;
  for (qsizetype i = from; i < result.diagnostics.size(); ++i) {
    codes << result.diagnostics.at(i).code;
  }
  return codes;
}

EpanetJsProjectSnapshot controlsSnapshot(const QString& table, const QString& data) {
  EpanetJsProjectSnapshot snapshot;
  EpanetJsTableSnapshot controls;
  controls.name = table;
  controls.columns = {"id", "data"};
  controls.rows.append({{"id", qlonglong(1)}, {"data", data}});
  snapshot.tables.insert(table, controls);
  return snapshot;
}

QUuid uuidOf(const QString& table, qint64 id) {
  return controlsBase().idMap.uuidFor(table, id);
}

}  // namespace

TEST(EpanetJsRawRuleValuesTest, TimeValues) {
  struct Case {
    const char* text;
    bool clock;
    std::optional<qint64> seconds;
  };
  const QList<Case> cases{
      {"6", false, 21600},
      {"6:30", false, 23400},
      {"6:30:15", false, 23415},
      {"1.5", false, 5400},
      {"0.0001", false, 0},
      {"12 AM", true, 0},
      {"12:30 AM", true, 1800},
      {"12 PM", true, 43200},
      {"1 PM", true, 46800},
      {"11:59:59 PM", true, 86399},
      {" 6 am ", true, 21600},
      {"13 PM", true, std::nullopt},
      {"0 AM", true, std::nullopt},
      {"1.5 PM", true, std::nullopt},
      {"6AM", true, std::nullopt},
      {"24", true, std::nullopt},
      {"25:00", true, std::nullopt},
      {"30:00", false, 108000},
      {"6:60", false, std::nullopt},
      {"6:-5", false, std::nullopt},
      {"-1", false, std::nullopt},
      {"1:2:3:4", false, std::nullopt},
      {"1e300", false, std::nullopt},
      {"", false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EpanetJsControls::rawRuleTimeSeconds(c.text, c.clock), c.seconds) << c.text;
  }
}

TEST(EpanetJsRawRuleValuesTest, WordsAndComparisons) {
  using Op = HydraulicControlRuleOperator;
  const QList<std::pair<QString, std::optional<Op>>> comparisons{
      {"=", Op::Equal},     {"is", Op::Equal},       {"IS   NOT", Op::NotEqual}, {"<>", Op::NotEqual},
      {"!=", Op::NotEqual}, {"<=", Op::LessOrEqual}, {">=", Op::GreaterOrEqual}, {"below", Op::Less},
      {"<", Op::Less},      {"ABOVE", Op::Greater},  {">", Op::Greater},         {"=>", std::nullopt},
      {"NOT", std::nullopt}};
  for (const auto& [token, expected] : comparisons) {
    EXPECT_EQ(EpanetJsControls::rawRuleComparison(token), expected) << token.toStdString();
  }
  EXPECT_EQ(EpanetJsControls::rawRuleStatus(" close "), HydraulicControlRuleStatus::Closed);
  EXPECT_EQ(EpanetJsControls::rawRuleStatus("Active"), HydraulicControlRuleStatus::Active);
  EXPECT_EQ(EpanetJsControls::rawRuleStatus("shut"), std::nullopt);
  EXPECT_EQ(EpanetJsControls::rawRuleVariable(" drainTime "), HydraulicControlRuleVariable::DrainTime);
  EXPECT_EQ(EpanetJsControls::rawRuleVariable("QUALITY"), std::nullopt);
  EXPECT_TRUE(EpanetJsControls::rawRuleObjectMatchesTable("node", "tanks"));
  EXPECT_FALSE(EpanetJsControls::rawRuleObjectMatchesTable("TANK", "junctions"));
  EXPECT_FALSE(EpanetJsControls::rawRuleObjectMatchesTable("PUMP", "valves"));
}

TEST(EpanetJsRawRulesTest, OneRuleWrittenThreeWaysGivesOneRule) {
  const QJsonArray references{assetRef(4, false), assetRef(20, true)};
  const QStringList texts{
      "RULE R1\nIF TANK {{0}} LEVEL BELOW 2\nTHEN PUMP {{1}} STATUS = OPEN\nELSE PUMP {{1}} STATUS = "
      "CLOSED\nPRIORITY 3",
      "rule R1 if tank {{0}} level below 2 then pump {{1}} status = open else pump {{1}} status = closed "
      "priority 3",
      "RULE R1 ; the tank\r\n\r\nIF TANK {{0}} LEVEL BELOW 2 ; low\nTHEN PUMP {{1}} STATUS = OPEN\n; "
      "none\nELSE "
      "PUMP {{1}} STATUS = CLOSED\nPRIORITY 3 ; last"};
  std::optional<HydraulicControlRule> first;
  for (const QString& text : texts) {
    EpanetJsProjectConversionResult result = controlsBase();
    ASSERT_TRUE(EpanetJsControls::importRawRule({{"template", text}, {"assetReferences", references}}, 0,
                                                controlsSettings(), result))
        << text.toStdString();
    const HydraulicControlRule rule = result.network.controls_rules.constLast();
    EXPECT_EQ(rule.id, "R1");
    EXPECT_EQ(rule.uuid,
              EpanetJsConversionCommon::uuidV5(result.network.uuid, "epanet-js/raw-controls/rules/0"));
    ASSERT_EQ(rule.premises.size(), 1);
    EXPECT_EQ(rule.premises.at(0).logical_operator, HydraulicControlRuleLogicalOperator::If);
    EXPECT_EQ(rule.premises.at(0).object_type, HydraulicControlRuleObject::Node);
    EXPECT_EQ(rule.premises.at(0).object_uuid, uuidOf("tanks", 4));
    EXPECT_EQ(rule.premises.at(0).variable, HydraulicControlRuleVariable::Level);
    EXPECT_EQ(rule.premises.at(0).comparison, HydraulicControlRuleOperator::Less);
    EXPECT_EQ(rule.premises.at(0).water_level_m, 2.0);
    ASSERT_EQ(rule.actions_then.size(), 1);
    EXPECT_EQ(rule.actions_then.at(0).link_uuid, uuidOf("pumps", 20));
    EXPECT_EQ(rule.actions_then.at(0).status, HydraulicControlRuleStatus::Open);
    ASSERT_EQ(rule.actions_else.size(), 1);
    EXPECT_EQ(rule.actions_else.at(0).status, HydraulicControlRuleStatus::Closed);
    EXPECT_EQ(rule.priority, 3.0);
    if (first) {
      EXPECT_EQ(rule.premises.at(0).water_level_m, first->premises.at(0).water_level_m);
      EXPECT_EQ(rule.actions_else.size(), first->actions_else.size());
    }
    first = rule;
  }
}

TEST(EpanetJsRawRulesTest, EachStatementShapeAndEveryRejection) {
  struct Case {
    const char* name;
    QString text;
    QJsonArray references;
    bool accepted;
    QStringList codes;  // appended by the rule itself, before the caller's "unsupported-raw-rule"
    std::function<void(const HydraulicControlRule&)> check = {};
    QJsonObject units = {};
  };
  const QJsonArray tankPump{assetRef(4, false), assetRef(20, true)};
  const QJsonArray junctionPump{assetRef(2, false), assetRef(20, true)};
  const auto then = QStringLiteral(" THEN PUMP {{1}} STATUS = OPEN");
  const QList<Case> cases{
      {"AND after THEN adds an action",
       "IF TANK {{0}} LEVEL > 1" + then + " AND PUMP {{1}} SETTING = 0.8",
       tankPump,
       true,
       {},
       [](const HydraulicControlRule& r) {
         ASSERT_EQ(r.actions_then.size(), 2);
         EXPECT_EQ(r.actions_then.at(1).setting.pump_speed_ratio, 0.8);
       }},
      {"OR after IF",
       "IF TANK {{0}} LEVEL > 1 OR TANK {{0}} LEVEL < 0.5" + then,
       tankPump,
       true,
       {},
       [](const HydraulicControlRule& r) {
         ASSERT_EQ(r.premises.size(), 2);
         EXPECT_EQ(r.premises.at(1).logical_operator, HydraulicControlRuleLogicalOperator::Or);
       }},
      {"no RULE names the rule by position",
       "IF TANK {{0}} LEVEL > 1" + then,
       tankPump,
       true,
       {},
       [](const HydraulicControlRule& r) {
         EXPECT_EQ(r.id, "RAW_RULE_2");
         EXPECT_EQ(r.uuid, EpanetJsConversionCommon::uuidV5(controlsBase().network.uuid,
                                                            "epanet-js/raw-controls/rules/1"));
       }},
      {"clock time",
       "IF SYSTEM CLOCKTIME >= 6 AM" + then,
       QJsonArray{QJsonValue(), assetRef(20, true)},
       true,
       {},
       [](const HydraulicControlRule& r) {
         EXPECT_EQ(r.premises.at(0).object_type, HydraulicControlRuleObject::System);
         EXPECT_TRUE(r.premises.at(0).object_uuid.isNull());
         EXPECT_EQ(r.premises.at(0).time_of_day_s, 21600u);
       }},
      {"system demand in the flow unit",
       "IF SYSTEM DEMAND > 10" + then,
       QJsonArray{QJsonValue(), assetRef(20, true)},
       true,
       {},
       [](const HydraulicControlRule& r) { EXPECT_DOUBLE_EQ(*r.premises.at(0).demand_m3_per_h, 36.0); }},
      {"IS NOT",
       "IF PUMP {{1}} STATUS IS   NOT OPEN THEN PUMP {{2}} STATUS = OPEN",
       QJsonArray{QJsonValue(), assetRef(20, false), assetRef(20, true)},
       true,
       {},
       [](const HydraulicControlRule& r) {
         EXPECT_EQ(r.premises.at(0).comparison, HydraulicControlRuleOperator::NotEqual);
         EXPECT_EQ(r.premises.at(0).status, HydraulicControlRuleStatus::Open);
       }},
      {"junction pressure",
       "IF JUNCTION {{0}} PRESSURE < 20" + then,
       junctionPump,
       true,
       {},
       [](const HydraulicControlRule& r) {
         EXPECT_NEAR(*r.premises.at(0).pressure_head_m, 20.0 * 0.3048 / 1.0 * 3.28084, 1e-3);
       }},
      {"PRV setting from psi",
       "IF TANK {{0}} LEVEL > 1 THEN VALVE {{1}} SETTING = 30",
       QJsonArray{assetRef(4, false), assetRef(40, true)},
       true,
       {},
       [](const HydraulicControlRule& r) {
         EXPECT_NEAR(*r.actions_then.at(0).setting.valve_pressure_head_m, 21.103, 1e-3);
       },
       QJsonObject{{"pressure", "psi"}}},
      {"TCV setting premise unchanged",
       "IF VALVE {{1}} SETTING > 4.5" + QString(" THEN PUMP {{2}} 0.5"),
       QJsonArray{QJsonValue(), assetRef(42, false), assetRef(20, true)},
       true,
       {},
       [](const HydraulicControlRule& r) {
         EXPECT_EQ(r.premises.at(0).link_setting.valve_loss_coefficient, 4.5);
         EXPECT_EQ(r.actions_then.at(0).setting.pump_speed_ratio, 0.5);
       }},
      {"enabled false then ENABLED",
       "IF TANK {{0}} LEVEL > 1" + then + " ENABLED",
       tankPump,
       true,
       {},
       [](const HydraulicControlRule& r) { EXPECT_TRUE(r.enabled); }},
      {"DISABLED",
       "IF TANK {{0}} LEVEL > 1" + then + " DISABLED",
       tankPump,
       true,
       {},
       [](const HydraulicControlRule& r) { EXPECT_FALSE(r.enabled); }},
      {"fill time of a tank",
       "IF TANK {{0}} FILLTIME > 2:30" + then,
       tankPump,
       true,
       {},
       [](const HydraulicControlRule& r) { EXPECT_EQ(r.premises.at(0).fill_time_s, 9000u); }},
      // Every reason to reject.
      {"no statement", "; only a comment", tankPump, false, {}},
      {"two RULE names", "RULE A RULE B IF TANK {{0}} LEVEL > 1" + then, tankPump, false, {}},
      {"bad priority", "IF TANK {{0}} LEVEL > 1" + then + " PRIORITY high", tankPump, false, {}},
      {"ELSE before THEN",
       "IF TANK {{0}} LEVEL > 1 ELSE PUMP {{1}} STATUS = OPEN" + then,
       tankPump,
       false,
       {}},
      {"IF after THEN", "IF TANK {{0}} LEVEL > 1" + then + " IF TANK {{0}} LEVEL > 2", tankPump, false, {}},
      {"first premise OR", "OR TANK {{0}} LEVEL > 1" + then, tankPump, false, {}},
      {"no THEN", "IF TANK {{0}} LEVEL > 1", tankPump, false, {}},
      {"STATUS IS OPEN action",
       "IF TANK {{0}} LEVEL > 1 THEN PUMP {{1}} STATUS IS OPEN",
       tankPump,
       false,
       {}},
      {"STATUS with a number", "IF TANK {{0}} LEVEL > 1 THEN PUMP {{1}} STATUS = 3", tankPump, false, {}},
      {"unknown premise shape", "IF TANK {{0}} QUALITY > 1" + then, tankPump, false, {}},
      {"FILLTIME on a junction", "IF JUNCTION {{0}} FILLTIME > 2" + then, junctionPump, false, {}},
      {"LEVEL on a pipe",
       "IF PIPE {{0}} LEVEL > 2" + then,
       QJsonArray{assetRef(10, false), assetRef(20, true)},
       false,
       {}},
      {"bad number", "IF TANK {{0}} LEVEL > high" + then, tankPump, false, {}},
      {"bad clock time", "IF SYSTEM CLOCKTIME = 6AM" + then, tankPump, false, {}},
      {"LEVEL without a level unit",
       "IF TANK {{0}} LEVEL > 1" + then,
       tankPump,
       false,
       {},
       {},
       QJsonObject{{"level", ""}}},
      {"negative pump setting", "IF TANK {{0}} LEVEL > 1 THEN PUMP {{1}} -1", tankPump, false, {}},
      {"setting on a GPV",
       "IF TANK {{0}} LEVEL > 1 THEN VALVE {{1}} SETTING = 1",
       QJsonArray{assetRef(4, false), assetRef(43, true)},
       false,
       {}},
      {"setting on a pipe",
       "IF TANK {{0}} LEVEL > 1 THEN PIPE {{1}} 1",
       QJsonArray{assetRef(4, false), assetRef(10, true)},
       false,
       {}},
      {"POWER premise",
       "IF PUMP {{1}} POWER > 3" + QString(" THEN PUMP {{2}} STATUS = OPEN"),
       QJsonArray{QJsonValue(), assetRef(20, false), assetRef(20, true)},
       false,
       {"unsupported-raw-rule-power-premise"}},
      {"PRV setting in an unknown unit",
       "IF TANK {{0}} LEVEL > 1 THEN VALVE {{1}} SETTING = 3",
       QJsonArray{assetRef(4, false), assetRef(40, true)},
       false,
       {"unsupported-raw-rule-valve-pressure-unit"},
       {},
       QJsonObject{{"pressure", "bar-ish"}}},
      {"FCV setting in an unknown unit",
       "IF TANK {{0}} LEVEL > 1 THEN VALVE {{1}} SETTING = 3",
       QJsonArray{assetRef(4, false), assetRef(41, true)},
       false,
       {"unsupported-raw-rule-valve-flow-unit"},
       {},
       QJsonObject{{"flow", "LPZ"}}},
      {"missing placeholder",
       "IF TANK {{5}} LEVEL > 1" + then,
       tankPump,
       false,
       {"invalid-raw-rule-asset-reference"}},
      {"asset id 0",
       "IF TANK {{0}} LEVEL > 1" + then,
       QJsonArray{assetRef(0, false), assetRef(20, true)},
       false,
       {"invalid-raw-rule-asset-reference"}},
      {"action target in a premise",
       "IF TANK {{0}} LEVEL > 1" + then,
       QJsonArray{assetRef(4, true), assetRef(20, true)},
       false,
       {"invalid-raw-rule-asset-role"}},
      {"condition element as action target",
       "IF TANK {{0}} LEVEL > 1" + then,
       QJsonArray{assetRef(4, false), assetRef(20, false)},
       false,
       {"invalid-raw-rule-asset-role"}},
      {"NODE of a junction and a tank",
       "IF NODE {{0}} HEAD > 1" + then,
       QJsonArray{assetRef(50, false), assetRef(20, true)},
       false,
       {"ambiguous-raw-rule-asset-reference"}},
      {"TANK that is a junction",
       "IF TANK {{0}} LEVEL > 1" + then,
       junctionPump,
       false,
       {"missing-raw-rule-asset-reference"}},
  };
  for (const Case& c : cases) {
    EpanetJsProjectConversionResult result = controlsBase();
    const qsizetype before = result.diagnostics.size();
    const qsizetype rules = result.network.controls_rules.size();
    QJsonObject object{{"template", c.text}, {"assetReferences", c.references}};
    if (QString(c.name).startsWith("enabled false")) {
      object.insert("enabled", false);
    }
    EXPECT_EQ(EpanetJsControls::importRawRule(object, 1, controlsSettings(c.units), result), c.accepted)
        << c.name;
    EXPECT_EQ(codesAfter(result, before), c.codes) << c.name;
    EXPECT_EQ(result.network.controls_rules.size(), rules + (c.accepted ? 1 : 0)) << c.name;
    if (c.accepted && c.check) {
      SCOPED_TRACE(c.name);
      c.check(result.network.controls_rules.constLast());
    }
  }
}

TEST(EpanetJsRawSimpleControlsTest, TemplatesThatMatchAndThatDoNot) {
  struct Case {
    const char* name;
    QString text;
    QJsonArray references;
    QStringList codes;  // everything the dispatch appends
    std::function<void(const HydraulicControlSimple&)> check = {};
    QJsonObject units = {};
  };
  const QJsonArray pipeTank{assetRef(10, true), assetRef(4, false)};
  const QList<Case> cases{
      {"closed above a tank level",
       "LINK {{0}} CLOSED IF NODE {{1}} ABOVE 4.2",
       pipeTank,
       {},
       [](const HydraulicControlSimple& c) {
         EXPECT_EQ(c.type, HydraulicControlSimpleType::AboveLevel);
         EXPECT_EQ(c.action, HydraulicControlActionType::TurnOff);
         EXPECT_EQ(c.trigger_water_level_m, 4.2);
         EXPECT_EQ(c.link_uuid, uuidOf("pipes", 10));
         EXPECT_EQ(c.trigger_node_uuid, uuidOf("tanks", 4));
         EXPECT_FALSE(c.setting.pump_speed_ratio || c.setting.valve_pressure_head_m ||
                      c.setting.valve_flow_m3_per_h || c.setting.valve_loss_coefficient ||
                      c.setting.valve_position_percent);
       }},
      {"lower case, CLOSE",
       "link {{0}} close if node {{1}} above 4.2",
       pipeTank,
       {},
       [](const HydraulicControlSimple& c) { EXPECT_EQ(c.action, HydraulicControlActionType::TurnOff); }},
      {"pump speed below a junction pressure",
       "LINK {{0}} 0.75 IF NODE {{1}} BELOW 30",
       QJsonArray{assetRef(20, true), assetRef(2, false)},
       {},
       [](const HydraulicControlSimple& c) {
         EXPECT_EQ(c.action, HydraulicControlActionType::SetSpeed);
         EXPECT_EQ(c.setting.pump_speed_ratio, 0.75);
         EXPECT_NEAR(c.trigger_pressure_head_m, 30.0, 1e-9);
         EXPECT_EQ(c.id, "RAW_SIMPLE_1");
         EXPECT_EQ(c.uuid, EpanetJsConversionCommon::uuidV5(controlsBase().network.uuid,
                                                            "epanet-js/raw-controls/simple/0"));
       }},
      {"TCV unchanged",
       "LINK {{0}} 7 IF NODE {{1}} ABOVE 1e3",
       QJsonArray{assetRef(42, true), assetRef(4, false)},
       {},
       [](const HydraulicControlSimple& c) {
         EXPECT_EQ(c.setting.valve_loss_coefficient, 7.0);
         EXPECT_EQ(c.trigger_water_level_m, 1000.0);
       }},
      {"PCV unchanged, negative threshold",
       "LINK {{0}} 40 IF NODE {{1}} BELOW -2",
       QJsonArray{assetRef(44, true), assetRef(1, false)},
       {},
       [](const HydraulicControlSimple& c) {
         EXPECT_EQ(c.setting.valve_position_percent, 40.0);
         EXPECT_EQ(c.trigger_water_level_m, -2.0);
       }},
      {"GPV refused",
       "LINK {{0}} 7 IF NODE {{1}} ABOVE 1",
       QJsonArray{assetRef(43, true), assetRef(4, false)},
       {"unsupported-raw-control-gpv-setting"}},
      {"numeric on a pipe",
       "LINK {{0}} 7 IF NODE {{1}} ABOVE 1",
       pipeTank,
       {"unsupported-raw-simple-control-setting-target"}},
      {"FCV in an unknown flow unit",
       "LINK {{0}} 7 IF NODE {{1}} ABOVE 1",
       QJsonArray{assetRef(41, true), assetRef(4, false)},
       {"unsupported-raw-control-valve-flow-unit"},
       {},
       QJsonObject{{"flow", "LPZ"}}},
      {"AT TIME", "LINK {{0}} OPEN AT TIME 10", pipeTank, {"unsupported-raw-simple-control"}},
      {"AT CLOCKTIME 6 AM",
       "LINK {{0}} OPEN AT CLOCKTIME 6 AM",
       pipeTank,
       {"unsupported-raw-simple-control"}},
      {"wrong role and missing node",
       "LINK {{0}} OPEN IF NODE {{1}} ABOVE 1",
       QJsonArray{assetRef(10, false)},
       {"invalid-raw-control-asset-role", "invalid-raw-control-asset-reference"}},
      {"asset id -3",
       "LINK {{0}} OPEN IF NODE {{1}} ABOVE 1",
       QJsonArray{assetRef(-3, true), assetRef(4, false)},
       {"invalid-raw-control-asset-reference"}},
      {"missing link",
       "LINK {{0}} OPEN IF NODE {{1}} ABOVE 1",
       QJsonArray{assetRef(99, true), assetRef(4, false)},
       {"missing-raw-control-link-reference"}},
      {"ambiguous node",
       "LINK {{0}} OPEN IF NODE {{1}} ABOVE 1",
       QJsonArray{assetRef(10, true), assetRef(50, false)},
       {"missing-raw-control-node-reference"}},
      {"level unit unknown",
       "LINK {{0}} OPEN IF NODE {{1}} ABOVE 1",
       pipeTank,
       {"unsupported-raw-control-level-unit"},
       {},
       QJsonObject{{"level", "cubit"}}},
      {"pressure unit unknown",
       "LINK {{0}} OPEN IF NODE {{1}} ABOVE 1",
       QJsonArray{assetRef(10, true), assetRef(2, false)},
       {"unsupported-raw-control-pressure-unit"},
       {},
       QJsonObject{{"pressure", "cubit"}}},
      {"placeholder beyond 32 bits",
       "LINK {{99999999999}} OPEN IF NODE {{1}} ABOVE 1",
       pipeTank,
       {"unsupported-raw-simple-control"}},
  };
  for (const Case& c : cases) {
    EpanetJsProjectConversionResult result = controlsBase();
    const qsizetype before = result.diagnostics.size();
    const QJsonObject data{
        {"simple", QJsonArray{QJsonObject{{"template", c.text}, {"assetReferences", c.references}}}}};
    EpanetJsControls::importRawControls(
        controlsSnapshot("raw_controls", QString::fromUtf8(QJsonDocument(data).toJson())),
        controlsSettings(c.units), result);
    EXPECT_EQ(codesAfter(result, before), c.codes) << c.name;
    EXPECT_EQ(result.network.controls_simple.size(), c.codes.isEmpty() ? 1 : 0) << c.name;
    if (c.check && !result.network.controls_simple.isEmpty()) {
      SCOPED_TRACE(c.name);
      c.check(result.network.controls_simple.constLast());
    }
    if (c.codes == QStringList{"unsupported-raw-simple-control"}) {
      EXPECT_EQ(
          result.diagnostics.constLast().message,
          "epanet-js raw simple control 1 uses a template that VELTO does not translate yet: " + c.text);
    }
  }
}

TEST(EpanetJsRawSimpleControlsTest, TheDispatchReportsEachElementInOrder) {
  EpanetJsProjectConversionResult result = controlsBase();
  const qsizetype before = result.diagnostics.size();
  const QString data =
      R"({"rules": [{"template": "IF TANK {{0}} POWER > 1 THEN PUMP {{1}} OPEN"}, 3],
          "simple": [7, {"template": "LINK {{0}} OPEN AT TIME 10"},
                     {"template": "LINK {{0}} OPEN IF NODE {{1}} ABOVE 1",
                      "assetReferences": [{"assetId": 10, "isActionTarget": true}, {"assetId": 4}]}]})";
  EpanetJsControls::importRawControls(controlsSnapshot("raw_controls", data), controlsSettings(), result);
  EXPECT_EQ(codesAfter(result, before),
            (QStringList{"invalid-raw-simple-control", "unsupported-raw-simple-control",
                         "invalid-raw-rule-asset-reference", "unsupported-raw-rule", "invalid-raw-rule"}));
  ASSERT_EQ(result.network.controls_simple.size(), 1);
  EXPECT_EQ(result.network.controls_simple.at(0).id, "RAW_SIMPLE_3");

  EpanetJsProjectConversionResult array = controlsBase();
  EpanetJsControls::importRawControls(controlsSnapshot("raw_controls", "[]"), controlsSettings(), array);
  EXPECT_EQ(array.diagnostics.constLast(),
            (EpanetJsConversionDiagnostic{Severity::Error, "invalid-raw-controls-json",
                                          "epanet-js raw_controls.data is not a valid JSON object.",
                                          "raw_controls", std::nullopt}));
}

TEST(EpanetJsStructuredControlsTest, LevelSettingControls) {
  struct Case {
    const char* name;
    QString data;
    QStringList codes;
    QStringList ids;
    QJsonObject units = {};
  };
  const QString both =
      R"("type": "Level-Setting ", "linkId": 20, "tankId": "4", "on": {"level": 1}, "off": {"level": 4})";
  const QList<Case> cases{
      {"both actions", "[{\"id\": \"c\", " + both + "}]", {}, {"c_ON", "c_OFF"}},
      {"no id", "[{" + both + "}]", {}, {"control-1_ON", "control-1_OFF"}},
      {"numeric id", "[{\"id\": 5, " + both + "}]", {}, {"control-1_ON", "control-1_OFF"}},
      {"object instead of array", "{}", {"invalid-controls-json"}, {}},
      {"number at position 3",
       "[{\"id\": \"a\", " + both + "}, {\"id\": \"b\", " + both + "}, 5]",
       {"invalid-structured-control"},
       {"a_ON", "a_OFF", "b_ON", "b_OFF"}},
      {"blank instead of hyphen",
       R"([{"type": "level setting"}])",
       {"unsupported-structured-control-type"},
       {}},
      {"link is a valve",
       R"([{"type": "level-setting", "linkId": 40, "tankId": 4, "on": {"level": 1}}])",
       {"missing-level-setting-link-reference"},
       {}},
      {"no tank",
       R"([{"type": "level-setting", "linkId": 20, "on": {"level": 1}}])",
       {"missing-level-setting-tank-reference"},
       {}},
      {"no action objects",
       R"([{"type": "level-setting", "linkId": 20, "tankId": 4, "on": 3}])",
       {"empty-level-setting-control"},
       {}},
      {"bad setting drops one action",
       R"([{"type": "level-setting", "linkId": 20, "tankId": 4, "on": {"level": 1, "setting": -1}, "off": {"level": 4, "setting": null}}])",
       {"invalid-level-setting-control-setting"},
       {"control-1_OFF"}},
      {"level unit unknown",
       "[{" + both + "}]",
       {"invalid-level-setting-control-level", "invalid-level-setting-control-level"},
       {},
       QJsonObject{{"level", "cubit"}}},
      // Repeated ids: the first keeps its identity, a later one takes its position.
      {"repeated id",
       "[{\"id\": \"c\", " + both + "}, {\"id\": \" c \", " + both + "}]",
       {"duplicate-structured-control-id"},
       {"c_ON", "c_OFF", "c#2_ON", "c#2_OFF"}},
      {"a literal id that reads like a derived one",
       "[{\"id\": \"c\", " + both + "}, {\"id\": \"c#3\", " + both + "}, {\"id\": \"c\", " + both + "}]",
       {"duplicate-structured-control-id"},
       {"c_ON", "c_OFF", "c#3_ON", "c#3_OFF", "c#3#3_ON", "c#3#3_OFF"}},
      {"id equal to a generated one",
       "[{" + both + "}, {\"id\": \"control-1\", " + both + "}]",
       {"duplicate-structured-control-id"},
       {"control-1_ON", "control-1_OFF", "control-1#2_ON", "control-1#2_OFF"}},
  };
  for (const Case& c : cases) {
    EpanetJsProjectConversionResult result = controlsBase();
    const qsizetype before = result.diagnostics.size();
    EpanetJsControls::importStructuredControls(controlsSnapshot("controls", c.data),
                                               controlsSettings(c.units), result);
    EXPECT_EQ(codesAfter(result, before), c.codes) << c.name;
    QStringList ids;
    QSet<QUuid> uuids;
    for (const HydraulicControlSimple& control : result.network.controls_simple) {
      ids << control.id;
      uuids.insert(control.uuid);
      EXPECT_EQ(control.link_uuid, uuidOf("pumps", 20)) << c.name;
      EXPECT_EQ(control.trigger_node_uuid, uuidOf("tanks", 4)) << c.name;
    }
    EXPECT_EQ(ids, c.ids) << c.name;
    EXPECT_EQ(uuids.size(), ids.size()) << c.name;
  }

  EpanetJsProjectConversionResult result = controlsBase();
  EpanetJsControls::importStructuredControls(
      controlsSnapshot(
          "controls",
          R"([{"id": "x", "type": "level-setting", "linkId": 20, "tankId": 4, "on": {"level": 3.5, "setting": 0.8}}])"),
      controlsSettings({{"level", "ft"}}), result);
  ASSERT_EQ(result.network.controls_simple.size(), 1);
  const HydraulicControlSimple& on = result.network.controls_simple.constFirst();
  EXPECT_NEAR(on.trigger_water_level_m, 1.0668, 1e-12);
  EXPECT_EQ(on.action, HydraulicControlActionType::SetSpeed);
  EXPECT_EQ(on.setting.pump_speed_ratio, 0.8);
  EXPECT_EQ(on.type, HydraulicControlSimpleType::BelowLevel);
  EXPECT_EQ(on.uuid, EpanetJsConversionCommon::uuidV5(result.network.uuid, "epanet-js/controls/x/on"));
  EXPECT_EQ(result.diagnostics.size(), controlsBase().diagnostics.size());
}

TEST(EpanetJsStructuredControlsTest, NetworkLookupsFindExactlyTheirKind) {
  const NetworkHydraulic& network = controlsBase().network;
  const QList<std::tuple<QString, qint64, bool, bool, bool>> cases{
      {"pumps", 20, true, false, false},  {"tanks", 4, false, true, false},
      {"valves", 42, false, false, true}, {"junctions", 2, false, false, false},
      {"pipes", 10, false, false, false}, {"pumps", 99, false, false, false},
  };
  for (const auto& [table, id, pump, tank, valve] : cases) {
    const QUuid uuid = uuidOf(table, id);
    EXPECT_EQ(EpanetJsControls::networkHasPump(network, uuid), pump) << table.toStdString() << id;
    EXPECT_EQ(EpanetJsControls::networkHasTank(network, uuid), tank) << table.toStdString() << id;
    const HydraulicLinkValve* found = EpanetJsControls::networkValveByUuid(network, uuid);
    EXPECT_EQ(found != nullptr, valve) << table.toStdString() << id;
    if (found != nullptr) {
      EXPECT_EQ(found->type, HydraulicLinkValveType::TCV);
    }
  }
}
