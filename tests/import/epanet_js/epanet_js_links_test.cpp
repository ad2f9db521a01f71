// Pumps, valves and customer points: each converter's cases as one table, with the diagnostics a
// row gets (in order) and the fields it ends with.

#include "epanet_js_fixture.h"

#include <velto/epanet_js/epanet_js_conversion.h>

#include <gtest/gtest.h>

#include "qt_printers.h"

#include <functional>

using namespace velto::epanet_js;
using namespace velto::model;
using velto::test::EpanetJsFixture;

namespace {

// The small project plus tank 4, pattern 5 and curves of every kind: 21 pump head of 3 points from flow 1,
// 22 of 1 point, 23 of 2 points, 24 efficiency, 25 valve headloss, 26 valve characteristic,
// 27 tank volume.
EpanetJsFixture linksProject(const QJsonObject& unitChanges = {}, const QJsonObject& simulation = {}) {
  // Most tests here replace or add one table on top of this project, so the ids below are shared
  // with their cases: junctions 2 and 3 are the usual link ends, and ids such as 9, 19 or 99 serve
  // as references to nothing.
  EpanetJsFixture fixture = velto::test::smallEpanetJsProject();
  // The settings are written out again because the fixture replaces the whole project row.
  // Compared with the small project, the units gain customerDemand, which the demand test finds
  // quoted in a message.
  QJsonObject settings{{"name", "Small"},
                       {"uniqueId", "5b0e4d4e-8c53-4a3f-9a51-6f3a3c1b2d10"},
                       {"projection", "EPSG:4326"},
                       {"headlossFormula", "H-W"}};
  QJsonObject units{{"flow", "LPS"},    {"elevation", "m"},       {"head", "m"},
                    {"level", "m"},     {"length", "m"},          {"headloss", "m"},
                    {"diameter", "mm"}, {"pressure", "mwc"},      {"volume", "m^3"},
                    {"power", "kW"},    {"customerDemand", "l/s"}};
  // A changed unit overrides the default of the same key: {"power", "hp"} turns kW into hp and
  // leaves the other units alone.
  for (auto it = unitChanges.begin(); it != unitChanges.end(); ++it) {
    units.insert(it.key(), it.value());
  }
  // Inserted only after the loop, because the JSON object stores a copy of units and later changes
  // would not reach it.
  settings.insert("units", units);
  fixture.settings(settings);
  fixture.table("tanks",
                {"id", "label", "coord_x", "coord_y", "elevation", "initial_level", "min_level", "max_level",
                 "diameter", "min_volume"},
                {{qlonglong(4), "T4", 10.003, 50.0, 60.0, 2.0, 0.0, 5.0, 10.0, 0.0}});
  fixture.table("patterns", {"id", "label", "multipliers"}, {{qlonglong(5), "PAT", "[1, 1.2]"}});
  // The types matter as much as the points: several cases refer to a curve of the wrong type and
  // expect it to be treated as missing. The flows of curves 21 to 24 are in the project's flow
  // unit, litres per second.
  fixture.table("curves", {"id", "label", "type", "points"},
                {{qlonglong(21), "H3", "pump", "[[1, 30], [2, 25], [3, 15]]"},
                 {qlonglong(22), "H1", "pump", "[[2, 25]]"},
                 {qlonglong(23), "H2", "pump", "[[1, 30], [3, 15]]"},
                 {qlonglong(24), "E", "efficiency", "[[1, 70], [2, 75]]"},
                 {qlonglong(25), "GL", "headloss", "[[1, 2]]"},
                 {qlonglong(26), "PC", "valve", "[[0, 0], [100, 100]]"},
                 {qlonglong(27), "V", "volume", "[[0, 0], [5, 400]]"}});
  // Without simulation data the table is left out altogether and not written with an empty object.
  if (!simulation.isEmpty()) {
    fixture.simulationSettings(simulation);
  }
  return fixture;
}

// Runs the full path of a real import: the fixture is written as a database, its bytes are
// imported and the conversion is returned. The check is an EXPECT because an ASSERT can stand only
// in a function that returns void; after a failed import the caller goes on with whatever
// conversion the result holds.
EpanetJsProjectConversionResult convertLinks(const EpanetJsFixture& fixture) {
  const EpanetJsProjectImportResult imported = EpanetJsProjectImporter::importBytes(fixture.bytes());
  EXPECT_TRUE(imported.ok) << imported.errorMessage.toStdString();
  return imported.conversion;
}

// Keeps the order in which the diagnostics were reported, so comparing the list checks order and
// count as well as the codes. Codes of other tables are filtered out, so that a case states only
// what its own table causes.
QStringList codesOfTable(const EpanetJsProjectConversionResult& result, const QString& table) {
  QStringList codes;
  for (const auto& diagnostic : result.diagnostics) {
    if (diagnostic.table == table) {
      codes << diagnostic.code;
    }
  }
  return codes;
}

// One row of a link table between the given nodes, with the case's own cells.
void addLinkRow(EpanetJsFixture& fixture, const QString& table, qint64 id, qint64 from, qint64 to,
                const QVariantMap& cells) {
  // Only the columns a case names are created. A cell left out thus tests a missing column, while
  // a null QVariant tests a column that holds NULL.
  QStringList columns{"id", "start_node_id", "end_node_id"};
  QVariantList row{qlonglong(id), qlonglong(from), qlonglong(to)};
  // Name and value are appended in the same step, so they stay aligned although the map runs in
  // key order. The cells must not repeat the three columns above, since SQLite refuses a table
  // with a duplicate column.
  for (auto it = cells.begin(); it != cells.end(); ++it) {
    columns << it.key();
    row << it.value();
  }
  // Replaces a table of the same name, so the table ends with exactly this row.
  fixture.table(table, columns, {row});
}

QUuid curveUuid(const EpanetJsProjectConversionResult& result, qint64 id) {
  return result.idMap.uuidFor("curves", id);
}

}  // namespace

// Each case is one pump row in a project of its own. A row with bad cells still has to give a
// pump: the case lists the diagnostics and checks the fallback values.
TEST(EpanetJsPumpsTest, EachRowOfThePumpTable) {
  // The simulation data stands last and has a default, so that only the case that needs a global
  // energy price has to give it.
  struct Case {
    const char* name;
    QVariantMap cells;
    QJsonObject units;
    QStringList codes;
    // Receives the whole result besides the pump, because expected UUIDs are looked up in its id
    // map or its curve list.
    std::function<void(const HydraulicLinkPump&, const EpanetJsProjectConversionResult&)> check;
    QJsonObject simulation = {};
  };
  // This helper and the next two return a check for the table below. They capture by value, since
  // the returned lambda outlives the call that made it.
  const auto definition = [](HydraulicLinkPumpDefinitionType type, double kw = 0.0) {
    return [type, kw](const HydraulicLinkPump& p, const EpanetJsProjectConversionResult&) {
      EXPECT_EQ(p.definition_type, type);
      EXPECT_DOUBLE_EQ(p.constant_power_kw, kw);
    };
  };
  // With -1 the lookup is for an id that no curve has, so the pump's head curve is compared with
  // what the id map gives for an unknown id.
  const auto headCurve = [](qint64 curve, HydraulicLinkPumpDefinitionType type) {
    return [curve, type](const HydraulicLinkPump& p, const EpanetJsProjectConversionResult& r) {
      EXPECT_EQ(p.head_curve_uuid, curveUuid(r, curve));
      EXPECT_EQ(p.definition_type, type);
    };
  };
  // With pattern true the price pattern must be pattern 5, otherwise it must be a null UUID.
  const auto price = [](HydraulicLinkPumpEnergyPriceInputType type, double value, bool pattern) {
    return [type, value, pattern](const HydraulicLinkPump& p, const EpanetJsProjectConversionResult& r) {
      EXPECT_EQ(p.energy_price_input_type, type);
      EXPECT_DOUBLE_EQ(p.energy_price_per_kw_h, value);
      EXPECT_EQ(p.price_pattern_uuid, pattern ? r.idMap.uuidFor("patterns", 5) : QUuid());
    };
  };
  using Def = HydraulicLinkPumpDefinitionType;
  using Price = HydraulicLinkPumpEnergyPriceInputType;
  // The first case mixes blanks and capitals into the definition word and adds a curve reference,
  // which must lose. Its 10 hp become 7.456998715822702 kW, at 0.7456998715822702 kW per
  // horsepower. Where neither word nor curve nor power is usable, the pump falls back to constant
  // power with 0 kW and a diagnostic.
  const QList<Case> cases{
      // The definition's six routes.
      {"power word wins over a curve",
       {{"definition_type", " Constant_Power "}, {"power", 10.0}, {"curve_id", 21}},
       {{"power", "hp"}},
       {},
       definition(Def::ConstantPower, 7.456998715822702)},
      {"power word in another spelling",
       {{"definition_type", "POWER"}, {"power", 3.0}},
       {},
       {},
       definition(Def::ConstantPower, 3.0)},
      // Curve 21's three points start at flow 1: the toolkit runs them point by point.
      {"curve reference", {{"curve_id", 21}, {"power", 4.0}}, {}, {}, headCurve(21, Def::MultiPointCurve)},
      {"three inline points from zero flow",
       {{"curve_points", "[[0, 30], [2, 25], [3, 15]]"}},
       {},
       {},
       [](const HydraulicLinkPump& p, const EpanetJsProjectConversionResult&) {
         // Three points count as a three-point curve here because the first flow is 0; curve 21,
         // also of three points, starts at flow 1 and is expected as a multi-point curve.
         EXPECT_EQ(p.definition_type, Def::ThreePointCurve);
       }},
      {"inline curve alone",
       {{"curve_points", "[[1, 30], [2, 20]]"}},
       {},
       {},
       [](const HydraulicLinkPump& p, const EpanetJsProjectConversionResult& r) {
         // The project already holds the pump curves 21, 22 and 23, so the inline curve is the
         // fourth and stands last. An ASSERT that fails in this lambda ends only the lambda, not
         // the loop over the cases.
         ASSERT_EQ(r.network.curves_pump_head.size(), 4);
         const auto& curve = r.network.curves_pump_head.constLast();
         EXPECT_EQ(curve.id, "PU");
         // The UUID is derived from the network's UUID and a text with the pump's id 30, so this
         // expectation depends on the id used in the loop below.
         EXPECT_EQ(curve.uuid,
                   EpanetJsConversionCommon::uuidV5(r.network.uuid, "epanet-js/pumps/30/head-curve"));
         ASSERT_EQ(curve.points.size(), 2);
         // The second point [2, 20] has its flow in litres per second: 2 times 3.6 is 7.2 cubic
         // metres per hour. The head is in metres already and stays 20.
         EXPECT_DOUBLE_EQ(curve.points.at(1).flow_m3_per_h, 7.2);
         EXPECT_DOUBLE_EQ(curve.points.at(1).head_gain_m, 20.0);
         EXPECT_EQ(p.head_curve_uuid, curve.uuid);
         EXPECT_EQ(p.definition_type, Def::MultiPointCurve);
       }},
      {"no definition at all",
       {{"curve_id", 0}},
       {},
       {"missing-pump-definition"},
       definition(Def::ConstantPower)},
      {"power without the word",
       {{"power", 2.0}, {"curve_id", "x"}},
       {},
       {},
       definition(Def::ConstantPower, 2.0)},
      {"power and inline curve take the curve",
       {{"power", 2.0}, {"curve_points", "[[1, 10]]"}},
       {},
       {},
       [](const HydraulicLinkPump& p, const EpanetJsProjectConversionResult&) {
         // Without a definition word the curve wins over the power, and the 2 kW of the row must
         // not remain in the field.
         EXPECT_EQ(p.definition_type, Def::OnePointCurve);
         EXPECT_EQ(p.constant_power_kw, 0.0);
       }},
      // Curve counts and kinds.
      {"one point", {{"curve_id", 22}}, {}, {}, headCurve(22, Def::OnePointCurve)},
      {"two points", {{"curve_id", 23}}, {}, {}, headCurve(23, Def::MultiPointCurve)},
      {"library word",
       {{"curve_id", 22}, {"definition_type", "Library curve"}},
       {},
       {},
       headCurve(22, Def::LibraryCurve)},
      {"efficiency curve as head curve",
       {{"curve_id", 24}},
       {},
       {"missing-pump-head-curve-reference"},
       headCurve(-1, Def::ConstantPower)},
      {"unknown power unit",
       {{"power", 10.0}},
       {{"power", "PS"}},
       {"invalid-pump-power"},
       definition(Def::ConstantPower)},
      {"zero power", {{"power", 0.0}}, {}, {"invalid-pump-power"}, definition(Def::ConstantPower)},
      {"inline curve parses empty",
       {{"curve_points", "[]"}},
       {},
       {"invalid-pump-curve-points"},
       definition(Def::ConstantPower)},
      {"inline curve blank is ignored",
       {{"curve_points", "   "}, {"power", 1.0}},
       {},
       {},
       definition(Def::ConstantPower, 1.0)},
      {"inline curve without a head unit",
       {{"curve_points", "[[1, 10]]"}},
       {{"head", "cubit"}},
       {"unsupported-pump-curve-unit"},
       [](const HydraulicLinkPump& p, const EpanetJsProjectConversionResult& r) {
         EXPECT_TRUE(p.head_curve_uuid.isNull());
         EXPECT_TRUE(r.network.curves_pump_head.isEmpty());  // the stored ones fail on the unit too
       }},
      // Status, speed, patterns, efficiency.
      {"status words",
       {{"initial_status", "Closed"}, {"power", 1.0}},
       {},
       {},
       [](const HydraulicLinkPump& p, const EpanetJsProjectConversionResult&) {
         EXPECT_EQ(p.initial_status, HydraulicLinkPumpInitialStatus::Off);
       }},
      {"unknown status",
       {{"initial_status", "spinning"}, {"power", 1.0}},
       {},
       {"unknown-pump-status"},
       [](const HydraulicLinkPump& p, const EpanetJsProjectConversionResult&) {
         // An unknown word is reported and the pump stays on, unlike Closed in the case before,
         // which turns it off.
         EXPECT_EQ(p.initial_status, HydraulicLinkPumpInitialStatus::On);
       }},
      {"speed 0 is accepted",
       {{"speed", 0.0}, {"power", 1.0}},
       {},
       {},
       [](const HydraulicLinkPump& p, const EpanetJsProjectConversionResult&) {
         EXPECT_EQ(p.initial_speed_ratio, 0.0);
       }},
      {"negative speed",
       {{"speed", -1.0}, {"power", 1.0}},
       {},
       {"invalid-pump-speed"},
       [](const HydraulicLinkPump& p, const EpanetJsProjectConversionResult&) {
         // A negative speed falls back to 1, whereas the 0 of the case before is kept as a valid
         // ratio.
         EXPECT_EQ(p.initial_speed_ratio, 1.0);
       }},
      {"speed pattern",
       {{"speed_pattern_id", 5}, {"power", 1.0}},
       {},
       {},
       [](const HydraulicLinkPump& p, const EpanetJsProjectConversionResult& r) {
         EXPECT_EQ(p.speed_pattern_uuid, r.idMap.uuidFor("patterns", 5));
       }},
      {"speed pattern missing and invalid",
       {{"speed_pattern_id", 9}, {"power", 1.0}, {"efficiency_curve_id", "a"}},
       {},
       {"missing-pump-speed-pattern-reference", "missing-pump-efficiency-curve-reference"},
       definition(Def::ConstantPower, 1.0)},
      {"efficiency curve",
       {{"efficiency_curve_id", 24}, {"power", 1.0}},
       {},
       {},
       [](const HydraulicLinkPump& p, const EpanetJsProjectConversionResult& r) {
         EXPECT_EQ(p.efficiency_input_type, HydraulicLinkPumpEfficiencyInputType::Curve);
         EXPECT_EQ(p.efficiency_curve_uuid, curveUuid(r, 24));
       }},
      {"head curve as efficiency curve",
       {{"efficiency_curve_id", 21}, {"power", 1.0}},
       {},
       {"missing-pump-efficiency-curve-reference"},
       [](const HydraulicLinkPump& p, const EpanetJsProjectConversionResult&) {
         // Curve 21 exists but is a pump head curve, so it is reported like a missing one and the
         // pump keeps the global efficiency.
         EXPECT_EQ(p.efficiency_input_type, HydraulicLinkPumpEfficiencyInputType::Global);
       }},
      // Energy price.
      {"constant price",
       {{"energy_price", 0.12}, {"power", 1.0}},
       {},
       {},
       price(Price::Constant, 0.12, false)},
      {"pattern 0 keeps global",
       {{"energy_price", 0.12}, {"energy_price_pattern_id", 0}, {"power", 1.0}},
       {},
       {},
       price(Price::Global, 0.0, false)},
      {"zero price with pattern takes global",
       {{"energy_price", 0.0}, {"energy_price_pattern_id", 5}, {"power", 1.0}},
       {},
       {},
       price(Price::Pattern, 0.2, true),
       QJsonObject{{"energyGlobalPrice", 0.2}}},
      {"zero effective price",
       {{"energy_price", 0.0}, {"energy_price_pattern_id", 5}, {"power", 1.0}},
       {},
       {"zero-effective-pump-energy-price"},
       price(Price::Global, 0.0, false)},
      {"zero price alone",
       {{"energy_price", 0.0}, {"power", 1.0}},
       {},
       {"zero-pump-energy-price-uses-global"},
       price(Price::Global, 0.0, false)},
      {"negative price and missing pattern",
       {{"energy_price", -1.0}, {"energy_price_pattern_id", 8}, {"power", 1.0}},
       {},
       {"invalid-pump-energy-price", "missing-pump-energy-pattern-reference"},
       price(Price::Global, 0.0, false)},
      {"NULL is_active disables",
       {{"is_active", QVariant()}, {"power", 1.0}},
       {},
       {},
       [](const HydraulicLinkPump& p, const EpanetJsProjectConversionResult&) {
         // A NULL in is_active disables the pump, while a table without that column leaves it
         // enabled, as the next test checks.
         EXPECT_FALSE(p.metadata.enabled);
       }},
  };
  // A fresh project for each case keeps diagnostics and id maps from mixing between cases.
  for (const Case& c : cases) {
    EpanetJsFixture fixture = linksProject(c.units, c.simulation);
    QVariantMap cells = c.cells;
    cells.insert("label", "PU");
    // Pump 30 runs from junction 2 to junction 3, both of which exist, so no case fails on its end
    // nodes.
    addLinkRow(fixture, "pumps", 30, 2, 3, cells);
    const EpanetJsProjectConversionResult result = convertLinks(fixture);
    EXPECT_EQ(codesOfTable(result, "pumps"), c.codes) << c.name;
    // An ASSERT, because constFirst below needs a pump in the list.
    ASSERT_EQ(result.network.links_pumps.size(), 1) << c.name;
    const HydraulicLinkPump& pump = result.network.links_pumps.constFirst();
    EXPECT_EQ(pump.uuid, result.idMap.uuidFor("pumps", 30)) << c.name;
    // Adds the case's name to failures inside the check, whose own expectations do not print it.
    SCOPED_TRACE(c.name);
    c.check(pump, result);
  }
}

// Covers rows that are dropped, the handling of coords and the stability of the inline curve's
// UUID.
TEST(EpanetJsPumpsTest, RowsThatDoNotResolveAddNothingAndAVertexListDropsItsEnds) {
  EpanetJsFixture fixture = linksProject();
  // Pump 30 ends at node 99, which does not exist, and the second row has a text as its id; both
  // are dropped. Only pump 31 stays. Its coords begin and end at the positions of junctions 2 and
  // 3.
  fixture.table("pumps", {"id", "start_node_id", "end_node_id", "power", "coords"},
                {{qlonglong(30), qlonglong(2), qlonglong(99), 1.0, QVariant()},
                 {"x", qlonglong(2), qlonglong(3), 1.0, QVariant()},
                 {qlonglong(31), qlonglong(2), qlonglong(3), 1.0,
                  "[[10.001,50],[10.0012,50],[10.0014,50],[10.002,50]]"}});
  const EpanetJsProjectConversionResult result = convertLinks(fixture);
  ASSERT_EQ(result.network.links_pumps.size(), 1);
  const HydraulicLinkPump& pump = result.network.links_pumps.constFirst();
  EXPECT_TRUE(pump.metadata.enabled);  // no is_active column
  // Four coords give two vertices: the first and last stand for the end nodes, so 10.0012 and
  // 10.0014 remain.
  ASSERT_EQ(pump.vertices.size(), 2);
  EXPECT_DOUBLE_EQ(pump.vertices.at(0).coordinate_wgs84.longitude_deg, 10.0012);

  // The inline curve's UUID depends on the project and the pump id only.
  EpanetJsFixture inlineCurve = linksProject();
  addLinkRow(inlineCurve, "pumps", 30, 2, 3, {{"curve_points", "[[1, 30]]"}});
  // Two separate imports of the same fixture must agree, which would fail if the UUID were random.
  EXPECT_EQ(convertLinks(inlineCurve).network.curves_pump_head.constLast().uuid,
            convertLinks(inlineCurve).network.curves_pump_head.constLast().uuid);
}

// Works like the pump table: one valve row per case, which must give a valve even where cells are
// refused and reported.
TEST(EpanetJsValvesTest, EachRowOfTheValveTable) {
  struct Case {
    const char* name;
    QVariantMap cells;
    QJsonObject units;
    QStringList codes;
    std::function<void(const HydraulicLinkValve&, const EpanetJsProjectConversionResult&)> check;
  };
  // Takes a pointer to a member, so that one helper can check whichever field of type double a
  // case is about.
  const auto setting = [](double HydraulicLinkValve::*field, double value) {
    return [field, value](const HydraulicLinkValve& v, const EpanetJsProjectConversionResult&) {
      EXPECT_NEAR(v.*field, value, 1e-9);
    };
  };
  // An argument of 0 stands for no curve and expects a null UUID; other numbers are curve ids of
  // the project.
  const auto curves = [](qint64 headloss, qint64 characteristic) {
    return [headloss, characteristic](const HydraulicLinkValve& v, const EpanetJsProjectConversionResult& r) {
      EXPECT_EQ(v.head_loss_curve_uuid, headloss > 0 ? curveUuid(r, headloss) : QUuid());
      EXPECT_EQ(v.characteristic_curve_uuid, characteristic > 0 ? curveUuid(r, characteristic) : QUuid());
    };
  };
  // For cases where only the list of diagnostics matters.
  const auto nothing = [](const HydraulicLinkValve&, const EpanetJsProjectConversionResult&) {};
  // A GPV takes only headloss curve 25 and a PCV only characteristic curve 26; the other one in
  // either place is reported as missing. Curve 0 is reported for both types, but passes without a
  // word for a PRV, where only a real reference such as 7 is reported as ignored. Out-of-range
  // settings, -5 for a TCV and 150 for a PCV, are kept as they are.
  const QList<Case> cases{
      {"PRV in metres",
       {{"valve_kind", " PRV "}, {"setting", 30.0}},
       {{"pressure", "m"}},
       {},
       setting(&HydraulicLinkValve::setting_pressure_head_m, 30.0)},
      {"PRV in psi",
       {{"valve_kind", "Pressure Reducing Valve"}, {"setting", 30.0}},
       {{"pressure", "psi"}},
       {},
       [](const HydraulicLinkValve& v, const EpanetJsProjectConversionResult&) {
         // The expected value fits 0.4333 psi per foot of water: 30 / 0.4333 is 69.236 feet, and
         // times 0.3048 that is 21.103 metres. A slightly different factor would miss the
         // tolerance of 0.001.
         EXPECT_NEAR(v.setting_pressure_head_m, 21.103, 1e-3);
         EXPECT_EQ(v.type, HydraulicLinkValveType::PRV);
       }},
      {"PRV unconvertible pressure",
       {{"valve_kind", "prv"}, {"setting", 30.0}},
       {{"pressure", "bananas"}},
       {"unsupported-valve-pressure-unit"},
       setting(&HydraulicLinkValve::setting_pressure_head_m, 0.0)},
      {"PRV without setting",
       {{"valve_kind", "pressure_reducing_valve"}},
       {},
       {"invalid-valve-setting"},
       setting(&HydraulicLinkValve::setting_pressure_head_m, 0.0)},
      {"FCV in litres per second",
       {{"valve_kind", "fcv"}, {"setting", 2.0}},
       {},
       {},
       setting(&HydraulicLinkValve::setting_flow_m3_per_h, 7.2)},
      {"FCV unconvertible flow",
       {{"valve_kind", "flow-control-valve"}, {"setting", 2.0}},
       {{"flow", "LPZ"}, {"diameter", "mm"}},
       {"unsupported-valve-flow-unit"},
       setting(&HydraulicLinkValve::setting_flow_m3_per_h, 0.0)},
      {"TCV negative stored",
       {{"valve_kind", "Throttle-Control Valve"}, {"setting", -5.0}},
       {},
       {},
       setting(&HydraulicLinkValve::setting_loss_coefficient, -5.0)},
      {"PCV over 100 stored",
       {{"valve_kind", "pcv"}, {"setting", 150.0}},
       {},
       {},
       setting(&HydraulicLinkValve::setting_position_percent, 150.0)},
      {"GPV without setting", {{"valve_kind", "gpv"}, {"curve_id", 25}}, {}, {}, curves(25, 0)},
      // The valve curve by type and curve_id class.
      {"GPV no curve", {{"valve_kind", "gpv"}}, {}, {"missing-gpv-curve-reference"}, curves(0, 0)},
      {"GPV text curve",
       {{"valve_kind", "gpv"}, {"curve_id", "x"}},
       {},
       {"missing-gpv-curve-reference"},
       curves(0, 0)},
      {"GPV curve 0",
       {{"valve_kind", "gpv"}, {"curve_id", 0}},
       {},
       {"missing-gpv-curve-reference"},
       curves(0, 0)},
      {"GPV characteristic curve",
       {{"valve_kind", "gpv"}, {"curve_id", 26}},
       {},
       {"missing-gpv-curve-reference"},
       curves(0, 0)},
      {"PCV no curve", {{"valve_kind", "pcv"}, {"setting", 50.0}}, {}, {}, curves(0, 0)},
      {"PCV text curve",
       {{"valve_kind", "pcv"}, {"setting", 50.0}, {"curve_id", "x"}},
       {},
       {"missing-pcv-curve-reference"},
       curves(0, 0)},
      {"PCV curve 0",
       {{"valve_kind", "pcv"}, {"setting", 50.0}, {"curve_id", 0}},
       {},
       {"missing-pcv-curve-reference"},
       curves(0, 0)},
      {"PCV characteristic",
       {{"valve_kind", "pcv"}, {"setting", 50.0}, {"curve_id", 26}},
       {},
       {},
       curves(0, 26)},
      {"PCV headloss curve",
       {{"valve_kind", "pcv"}, {"setting", 50.0}, {"curve_id", 25}},
       {},
       {"missing-pcv-curve-reference"},
       curves(0, 0)},
      {"PRV with curve 7",
       {{"valve_kind", "prv"}, {"setting", 1.0}, {"curve_id", 7}},
       {},
       {"ignored-valve-curve-reference"},
       curves(0, 0)},
      {"PRV with curve 0", {{"valve_kind", "prv"}, {"setting", 1.0}, {"curve_id", 0}}, {}, {}, curves(0, 0)},
      // Diameter, minor loss, status, target node.
      {"zero diameter",
       {{"valve_kind", "tcv"}, {"setting", 1.0}, {"diameter", 0.0}},
       {},
       {"invalid-valve-diameter"},
       setting(&HydraulicLinkValve::diameter_mm, 0.0)},
      {"negative minor loss",
       {{"valve_kind", "tcv"}, {"setting", 1.0}, {"minor_loss", -1.0}},
       {},
       {"invalid-valve-minor-loss"},
       setting(&HydraulicLinkValve::minor_loss_coefficient, 0.0)},
      {"status",
       {{"valve_kind", "tcv"}, {"setting", 1.0}, {"initial_status", "CLOSED"}},
       {},
       {},
       [](const HydraulicLinkValve& v, const EpanetJsProjectConversionResult&) {
         // CLOSED in capitals counts as the known word, so no diagnostic is expected.
         EXPECT_EQ(v.initial_status, HydraulicLinkValveInitialStatus::Closed);
       }},
      {"unknown status",
       {{"valve_kind", "tcv"}, {"setting", 1.0}, {"initial_status", "half"}},
       {},
       {"unknown-valve-status"},
       nothing},
      {"target node is the end node",
       {{"valve_kind", "prv"}, {"setting", 1.0}, {"target_node_id", 3}},
       {},
       {},
       nothing},
      {"target node 0", {{"valve_kind", "prv"}, {"setting", 1.0}, {"target_node_id", 0}}, {}, {}, nothing},
      {"remote target",
       {{"valve_kind", "tcv"}, {"setting", 1.0}, {"target_node_id", 2}},
       {},
       {"unsupported-remote-prv-target"},
       nothing},
      {"invalid target",
       {{"valve_kind", "prv"}, {"setting", 1.0}, {"target_node_id", "far"}},
       {},
       {"invalid-valve-target-node"},
       nothing},
      {"NULL is_active disables",
       {{"valve_kind", "prv"}, {"setting", 1.0}, {"is_active", QVariant()}},
       {},
       {},
       [](const HydraulicLinkValve& v, const EpanetJsProjectConversionResult&) {
         EXPECT_FALSE(v.metadata.enabled);
       }},
  };
  for (const Case& c : cases) {
    EpanetJsFixture fixture = linksProject(c.units);
    QVariantMap cells = c.cells;
    cells.insert("label", "V");
    // Without this each case that is not about the diameter would also have to list
    // invalid-valve-diameter. The zero-diameter case sets its own value and keeps it.
    if (!cells.contains("diameter")) {
      cells.insert("diameter", 150.0);
    }
    // The valve runs from 2 to 3. The target node cases depend on this: target 3 is the end node
    // and is accepted, target 2 counts as remote.
    addLinkRow(fixture, "valves", 40, 2, 3, cells);
    const EpanetJsProjectConversionResult result = convertLinks(fixture);
    EXPECT_EQ(codesOfTable(result, "valves"), c.codes) << c.name;
    ASSERT_EQ(result.network.links_valves.size(), 1) << c.name;
    SCOPED_TRACE(c.name);
    c.check(result.network.links_valves.constFirst(), result);
  }
}

TEST(EpanetJsValvesTest, AnUnknownKindDropsOnlyItsRowAndAMissingDiameterIsReported) {
  EpanetJsFixture fixture = linksProject();
  // The table has no diameter column, so the diameter is missing for every row. Rows 41 and 42
  // have a kind that is unknown or blank.
  fixture.table("valves", {"id", "label", "start_node_id", "end_node_id", "valve_kind", "setting"},
                {{qlonglong(40), "a", qlonglong(2), qlonglong(3), "tcv", 1.0},
                 {qlonglong(41), "b", qlonglong(2), qlonglong(3), "check valve", 1.0},
                 {qlonglong(42), "c", qlonglong(2), qlonglong(3), "", 1.0},
                 {qlonglong(43), "d", qlonglong(3), qlonglong(2), "psv", 1.0}});
  const EpanetJsProjectConversionResult result = convertLinks(fixture);
  ASSERT_EQ(result.network.links_valves.size(), 2);
  // Index 1 is row 43, because rows 41 and 42 in between were dropped.
  EXPECT_EQ(result.network.links_valves.at(1).type, HydraulicLinkValveType::PSV);
  // The codes follow the rows 40 to 43. The dropped rows report only their kind and not the
  // missing diameter, so each row adds exactly one code.
  EXPECT_EQ(codesOfTable(result, "valves"), (QStringList{"invalid-valve-diameter", "unknown-valve-type",
                                                         "unknown-valve-type", "invalid-valve-diameter"}));
  // Compares a whole diagnostic, so severity, message text, table and row id must all match.
  EXPECT_TRUE(result.diagnostics.contains(EpanetJsConversionDiagnostic{
      EpanetJsConversionDiagnosticSeverity::Error, "unknown-valve-type",
      "epanet-js valve id 41 has unsupported valve_kind 'check valve'.", "valves", 41}));
}

// Checks how demand rows find their customer point, in which order they end up there and which
// rows are dropped.
TEST(EpanetJsCustomerPointsTest, DemandsAreGroupedAndSortedPerPoint) {
  EpanetJsFixture fixture = linksProject();
  fixture.table(
      "customer_points", {"id", "label", "coord_x", "coord_y", "junction_id"},
      {{qlonglong(3), "C3", 10.001, 50.0, qlonglong(2)}, {qlonglong(7), "C7", 10.002, 50.0, qlonglong(3)}});
  // The rows are mixed on purpose: point 7 gets ordinal 2 before ordinal 1, point 8 does not
  // exist, "x" is no id, and the last row of point 3 has NULL as its demand.
  fixture.table("customer_point_demands", {"customer_point_id", "ordinal", "base_demand", "pattern_id"},
                {{qlonglong(7), qlonglong(2), 2.0, qlonglong(5)},
                 {qlonglong(3), qlonglong(1), -0.5, QVariant()},
                 {qlonglong(7), qlonglong(1), 1.0, qlonglong(9)},
                 {qlonglong(8), qlonglong(1), 1.0, QVariant()},
                 {"x", qlonglong(1), 1.0, QVariant()},
                 {qlonglong(3), qlonglong(2), QVariant(), QVariant()}});
  const EpanetJsProjectConversionResult result = convertLinks(fixture);
  ASSERT_EQ(result.network.demand_points.size(), 2);
  const HydraulicDemandPoint& three = result.network.demand_points.at(0);
  // Point 3 had two rows, and the one without a value is dropped.
  ASSERT_EQ(three.demands.size(), 1);
  // Negative demands are kept: -0.5 litres per second times 3.6 is -1.8 cubic metres per hour.
  EXPECT_DOUBLE_EQ(three.demands.at(0).base_demand_m3_per_h, -1.8);
  EXPECT_EQ(three.attachment.type, HydraulicDemandPointAttachmentType::Junction);
  EXPECT_EQ(three.attachment.junction_uuid, result.idMap.uuidFor("junctions", 2));
  const HydraulicDemandPoint& seven = result.network.demand_points.at(1);
  ASSERT_EQ(seven.demands.size(), 2);
  // Ordinal 1 with 1.0 litre per second comes first after sorting, although its row stands later
  // in the table.
  EXPECT_DOUBLE_EQ(seven.demands.at(0).base_demand_m3_per_h, 3.6);
  EXPECT_EQ(seven.demands.at(0).pattern_mode, HydraulicTimePatternMode::Constant);  // pattern 9 is missing
  EXPECT_EQ(seven.demands.at(1).pattern_mode, HydraulicTimePatternMode::TimePattern);
  EXPECT_EQ(seven.demands.at(1).pattern_uuid, result.idMap.uuidFor("patterns", 5));
  using Severity = EpanetJsConversionDiagnosticSeverity;
  // Not the order of the rows: the two bad references, 8 and "x", come first, then the problems of
  // each point in turn, point 3 before point 7.
  EXPECT_EQ(codesOfTable(result, "customer_point_demands"),
            (QStringList{"missing-customer-demand-point-reference", "invalid-customer-demand-reference",
                         "unsupported-customer-demand", "missing-customer-demand-pattern-reference"}));
  EXPECT_TRUE(result.diagnostics.contains(EpanetJsConversionDiagnostic{
      Severity::Error, "unsupported-customer-demand",
      "VELTO cannot convert epanet-js customer point 3 demand ordinal 2 with unit 'l/s'.",
      "customer_point_demands", 3}));

  // Demands without their points' table import nothing and report nothing.
  EpanetJsFixture orphan = linksProject();
  orphan.table("customer_point_demands", {"customer_point_id", "ordinal", "base_demand"},
               {{qlonglong(3), qlonglong(1), 1.0}});
  // With no customer_points table, the demand rows are passed over and do not each report a
  // missing point.
  const EpanetJsProjectConversionResult none = convertLinks(orphan);
  EXPECT_TRUE(none.network.demand_points.isEmpty());
  EXPECT_TRUE(codesOfTable(none, "customer_point_demands").isEmpty());
}

// Each case sets the pipe, junction and snap cells of one customer point and expects the step at
// which the attachment is settled. At most one code is expected per case, so an early problem
// hides later ones.
TEST(EpanetJsCustomerPointsTest, TheAttachmentStepsInOrder) {
  struct Case {
    const char* name;
    // An empty QVariant is written as NULL, so the three cells can be absent, a number or, for the
    // two references, a text.
    QVariant pipe;
    QVariant junction;
    QVariant snapX;
    bool demand;
    QStringList codes;
    HydraulicDemandPointAttachmentType type;
  };
  using Kind = HydraulicDemandPointAttachmentType;
  // Ids 1 and 4 exist but are a reservoir and a tank, so they count as missing junctions. A pipe
  // reference takes precedence: with the missing pipe 19, the valid junction 3 is not used
  // instead. Junction 3 is refused for pipe 10, which joins 1 and 2, and accepted for pipe 11,
  // which ends there. A missing snap coordinate is reported but does not prevent the attachment.
  const QList<Case> cases{
      {"nothing, no demand", {}, {}, {}, false, {}, Kind::Unattached},
      {"nothing, with demand", {}, {}, {}, true, {"unattached-customer-demand"}, Kind::Unattached},
      {"junction", {}, 3, {}, true, {}, Kind::Junction},
      {"junction text", {}, "j", {}, true, {"invalid-customer-junction-reference"}, Kind::Unattached},
      {"junction is a reservoir", {}, 1, {}, true, {"missing-customer-junction-reference"}, Kind::Unattached},
      {"junction is a tank", {}, 4, {}, true, {"missing-customer-junction-reference"}, Kind::Unattached},
      {"pipe text, junction text", "p", "j", {}, true, {"invalid-customer-pipe-reference"}, Kind::Unattached},
      {"pipe, junction text", 11, "j", {}, true, {"invalid-customer-junction-reference"}, Kind::Unattached},
      {"missing pipe", 19, 3, {}, true, {"missing-customer-pipe-reference"}, Kind::Unattached},
      {"pipe without junction", 11, {}, {}, true, {"missing-customer-assigned-junction"}, Kind::Unattached},
      {"pipe with missing junction",
       11,
       9,
       {},
       true,
       {"missing-customer-junction-reference"},
       Kind::Unattached},
      {"junction not on the pipe",
       10,
       3,
       10.0005,
       true,
       {"invalid-customer-assigned-junction"},
       Kind::Unattached},
      {"pipe with its end junction", 11, 3, 10.0015, true, {}, Kind::Pipe},
      {"pipe without snap", 11, 3, {}, true, {"missing-customer-snap-coordinate"}, Kind::Pipe},
  };
  for (const Case& c : cases) {
    EpanetJsFixture fixture = linksProject();
    // snap_y is set in each case, so a case without a snap point lacks only snap_x.
    fixture.table("customer_points",
                  {"id", "label", "coord_x", "coord_y", "pipe_id", "junction_id", "snap_x", "snap_y"},
                  {{qlonglong(60), "C", 10.0016, 50.0002, c.pipe, c.junction, c.snapX, 50.0001}});
    // Without a demand the table is not created, which the first case needs: a point attached to
    // nothing is reported only if it has a demand.
    if (c.demand) {
      fixture.table("customer_point_demands", {"customer_point_id", "ordinal", "base_demand"},
                    {{qlonglong(60), qlonglong(1), 1.0}});
    }
    const EpanetJsProjectConversionResult result = convertLinks(fixture);
    EXPECT_EQ(codesOfTable(result, "customer_points"), c.codes) << c.name;
    ASSERT_EQ(result.network.demand_points.size(), 1) << c.name;
    const HydraulicDemandPoint& point = result.network.demand_points.constFirst();
    EXPECT_EQ(point.attachment.type, c.type) << c.name;
    // The demand stays on the point even when the point ends up unattached.
    EXPECT_EQ(point.demands.size(), c.demand ? 1 : 0) << c.name;
    // Both cases that end on a pipe use pipe 11 and junction 3, so those ids are fixed here. A new
    // case with another pipe would have to change this.
    if (c.type == Kind::Pipe) {
      EXPECT_EQ(point.attachment.pipe_uuid, result.idMap.uuidFor("pipes", 11)) << c.name;
      EXPECT_EQ(point.attachment.pipe_assigned_junction_uuid, result.idMap.uuidFor("junctions", 3)) << c.name;
      EXPECT_EQ(point.attachment.pipe_allocation_mode,
                HydraulicDemandPointPipeAllocationMode::AssignedJunction);
      // The snap point is the pipe's middle vertex; the point itself lies beyond it.
      if (c.snapX.isValid()) {
        // The vertex (10.0015, 50.0001) is reached by steps of 0.0005 in x and 0.0001 in y from
        // either end, so both halves are equally long and the position is 0.5.
        EXPECT_NEAR(point.attachment.pipe_position, 0.5, 1e-6) << c.name;
      } else {
        // Without a snap point the position comes from the point's own x of 10.0016, which lies
        // between the middle at 10.0015 and the end at 10.002.
        EXPECT_GT(point.attachment.pipe_position, 0.5) << c.name;
        EXPECT_LT(point.attachment.pipe_position, 1.0) << c.name;
      }
    }
  }

  // A point with an invalid coordinate stays, at (0, 0).
  EpanetJsFixture bad = linksProject();
  // A longitude of 200 is outside the range of -180 to 180, although the latitude of 50 is valid.
  bad.table("customer_points", {"id", "label", "coord_x", "coord_y"}, {{qlonglong(60), "C", 200.0, 50.0}});
  const EpanetJsProjectConversionResult result = convertLinks(bad);
  ASSERT_EQ(result.network.demand_points.size(), 1);
  EXPECT_EQ(result.network.demand_points.constFirst().coordinate_wgs84.longitude_deg, 0.0);
  // The coordinate is the only complaint: the point is unattached too, but it has no demand.
  EXPECT_EQ(codesOfTable(result, "customer_points"), QStringList{"invalid-node-coordinate"});
}
