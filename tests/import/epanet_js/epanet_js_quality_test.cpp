// The water-quality analysis, the nodes' initial quality and sources, tank mixing and the bulk
// and wall reactions: each Part's cases as one table over one converted network.

#include "epanet_js_fixture.h"

#include <velto/epanet_js/epanet_js_conversion.h>

#include <gtest/gtest.h>

#include "qt_printers.h"

#include <functional>

using namespace velto::epanet_js;
using namespace velto::model;
using velto::simulation::WaterQualityAnalysisType;
using velto::test::EpanetJsFixture;

namespace {

// Reservoirs 1 and 12, junctions 2 and 3, tank 4, pattern 5; id 50 is both a junction and a
// tank.
const EpanetJsProjectConversionResult& qualityBase() {
  // The static makes the import run once per test binary run. Cases work on copies of this result,
  // so diagnostics or fields changed by one case cannot reach the next. The checks also look up
  // expected ids in this same object, which works because a copy keeps the id map it was made
  // from.
  static const EpanetJsProjectConversionResult base = [] {
    EpanetJsFixture fixture = velto::test::smallEpanetJsProject();
    // No pipes are written here, so pipe 10, which the reaction cases address, has to come from
    // the small project this starts from. Reservoir 12 exists to be found as a trace node given as
    // text.
    fixture.table("reservoirs", {"id", "label", "coord_x", "coord_y", "head"},
                  {{qlonglong(1), "R1", 10.0, 50.0, 120.0}, {qlonglong(12), "R12", 10.01, 50.0, 100.0}});
    // Junction 2 has to stay the first row: the junction cases write their cells to id 2 and then
    // read the first junction of the network.
    fixture.table("junctions", {"id", "label", "coord_x", "coord_y", "elevation"},
                  {{qlonglong(2), "J2", 10.001, 50.0, 50.0},
                   {qlonglong(3), "J3", 10.002, 50.0, 45.0},
                   {qlonglong(50), "J50", 10.004, 50.0, 45.0}});
    // Row order matters here too. Tank 4 is read as the first tank, while tank 50 is read as the
    // last one and gets no row of its own in the cases. Sharing id 50 with a junction is what
    // makes that number ambiguous as a trace node.
    fixture.table("tanks",
                  {"id", "label", "coord_x", "coord_y", "elevation", "initial_level", "min_level",
                   "max_level", "diameter", "min_volume"},
                  {{qlonglong(4), "T4", 10.003, 50.0, 60.0, 2.0, 0.0, 5.0, 10.0, 0.0},
                   {qlonglong(50), "T50", 10.005, 50.0, 60.0, 2.0, 0.0, 5.0, 10.0, 0.0}});
    fixture.table("patterns", {"id", "label", "multipliers"}, {{qlonglong(5), "PAT", "[1, 1.2]"}});
    // The check on the next line is an EXPECT because the lambda returns a value, and the ASSERT
    // macros need a function returning void. A failed import is therefore reported, but the cases
    // still run on whatever conversion came back.
    const auto imported = EpanetJsProjectImporter::importBytes(fixture.bytes());
    EXPECT_TRUE(imported.ok);
    return imported.conversion;
  }();
  return base;
}

QJsonObject qualitySettings(const QJsonObject& units) {
  return {{"units", units}};
}

// Returns the codes appended since the given index, so diagnostics that the base conversion raised
// itself do not count. The comparison with a case's list is exact: a missing code, an extra one or
// a different order fails.
QStringList qualityCodesAfter(const EpanetJsProjectConversionResult& result, qsizetype from) {
  QStringList codes;
  for (qsizetype i = from; i < result.diagnostics.size(); ++i) {
    codes << result.diagnostics.at(i).code;
  }
  return codes;
}

// Builds a table of one row whose columns are just the cells of the case plus the id. A cell that
// a case leaves out is thus an absent column, not a null value.
EpanetJsTableSnapshot qualityTable(const QString& name, const QVariantMap& cells, qint64 id) {
  EpanetJsTableSnapshot table;
  table.name = name;
  EpanetJsRow row = cells;
  // The id goes in as qlonglong, the type the fixture rows use for their ids.
  row.insert("id", qlonglong(id));
  table.columns = row.keys();
  table.rows.append(row);
  return table;
}

}  // namespace

TEST(EpanetJsQualitySettingsTest, TheAnalysisOfTheProject) {
  // An unset simulation key stays absent from the settings. The check receives the whole list of
  // runs, because having no run at all is a result to be tested as well.
  struct Case {
    const char* name;
    QJsonObject simulation;
    QJsonObject units;
    QStringList codes;
    std::function<void(const QList<velto::simulation::WaterQualitySolverOptions>&)> check;
  };
  // Expected both when no analysis is asked for and when a setting is refused. In the second case
  // the code list is what tells them apart.
  const auto none = [](const QList<velto::simulation::WaterQualitySolverOptions>& options) {
    EXPECT_TRUE(options.isEmpty());
  };
  // Units that differ from the stored mg/l and hours, so that a tolerance passed through without
  // conversion shows up: 30 min has to become 0.5 h.
  const QJsonObject metric{{"chemicalConcentration", "ug/l"}, {"waterAge", "min"}};
  // An absent, non-text or "None" type gives no run and no diagnostic, while unknown text is
  // reported. Spellings vary on purpose in case and separator, as in "Water_Age" and "age". A
  // refused setting drops the run; the blank chemical name is the exception, being reported and
  // then replaced. Trace node 50 is refused just like a missing one, since it matches both a
  // junction and a tank.
  const QList<Case> cases{
      {"no settings", {}, metric, {}, none},
      {"no type", {{"tolerance", 1.0}}, metric, {}, none},
      {"not text", {{"qualitySimulationType", 3}}, metric, {}, none},
      {"None", {{"qualitySimulationType", " None "}}, metric, {}, none},
      {"Water_Age alone",
       {{"qualitySimulationType", "Water_Age"}},
       metric,
       {},
       [](const auto& options) {
         // ASSERT leaves the lambda before at(0) could read an empty list. With no tolerance
         // given, all three fields hold 0.01 in their own units; the default is not scaled from
         // minutes, which would give about 0.00017 h.
         ASSERT_EQ(options.size(), 1);
         EXPECT_EQ(options.at(0).analysis_type, WaterQualityAnalysisType::WaterAge);
         EXPECT_EQ(options.at(0).water_age_tolerance_h, 0.01);
         EXPECT_EQ(options.at(0).chemical_tolerance_mg_per_l, 0.01);
         EXPECT_EQ(options.at(0).source_trace_tolerance_percent, 0.01);
         EXPECT_EQ(options.at(0).relative_diffusivity, 1.0);
       }},
      {"unknown type quoted as stored",
       {{"qualitySimulationType", " Mixing "}},
       metric,
       {"unknown-quality-simulation-type"},
       none},
      {"chemical of blanks",
       {{"qualitySimulationType", "chem"}, {"qualityChemicalName", "  "}},
       metric,
       {"missing-quality-chemical-name"},
       [](const auto& options) {
         ASSERT_EQ(options.size(), 1);
         EXPECT_EQ(options.at(0).chemical_name, "Chemical");
       }},
      {"chemical tolerance scaled",
       {{"qualitySimulationType", "Chemical"}, {"qualityChemicalName", " Cl "}, {"tolerance", 5.0}},
       metric,
       {},
       [](const auto& options) {
         // 5 ug/l divided by 1000 is 0.005 mg/l. The tolerance goes to the field of the active
         // analysis alone, so the water age one keeps its default of 0.01. The name loses its
         // surrounding blanks.
         ASSERT_EQ(options.size(), 1);
         EXPECT_EQ(options.at(0).chemical_name, "Cl");
         EXPECT_DOUBLE_EQ(options.at(0).chemical_tolerance_mg_per_l, 0.005);
         EXPECT_EQ(options.at(0).water_age_tolerance_h, 0.01);
       }},
      {"chemical unit unknown",
       {{"qualitySimulationType", "chemical"}, {"qualityChemicalName", "Cl"}, {"tolerance", 1.0}},
       {{"chemicalConcentration", "ppm-ish"}},
       {"unsupported-quality-chemical-unit"},
       none},
      {"trace node ambiguous",
       {{"qualitySimulationType", "trace"}, {"qualityTraceNodeId", 50}},
       metric,
       {"invalid-quality-trace-node"},
       none},
      {"trace node missing",
       {{"qualitySimulationType", "trace"}},
       metric,
       {"invalid-quality-trace-node"},
       none},
      {"trace node as text",
       {{"qualitySimulationType", "Source-Trace"}, {"qualityTraceNodeId", "12"}, {"tolerance", 2.5}},
       metric,
       {},
       [](const auto& options) {
         // The text "12" resolves like the number 12. The tolerance is already a percentage, so
         // 2.5 is stored unscaled.
         ASSERT_EQ(options.size(), 1);
         EXPECT_EQ(options.at(0).source_trace_node_uuid, qualityBase().idMap.uuidFor("reservoirs", 12));
         EXPECT_EQ(options.at(0).source_trace_tolerance_percent, 2.5);
       }},
      {"diffusivity 0",
       {{"qualitySimulationType", "age"}, {"diffusivity", 0.0}, {"tolerance", 0.0}},
       metric,
       {},
       [](const auto& options) {
         // Zero is a valid value for both settings and must not be mistaken for a missing one,
         // which would give 1.0 and 0.01.
         ASSERT_EQ(options.size(), 1);
         EXPECT_EQ(options.at(0).relative_diffusivity, 0.0);
         EXPECT_EQ(options.at(0).water_age_tolerance_h, 0.0);
       }},
      {"diffusivity negative",
       {{"qualitySimulationType", "age"}, {"diffusivity", -0.5}},
       metric,
       {"invalid-quality-diffusivity"},
       none},
      {"diffusivity null",
       {{"qualitySimulationType", "age"}, {"diffusivity", QJsonValue()}},
       metric,
       {"invalid-quality-diffusivity"},
       none},
      {"diffusivity text",
       {{"qualitySimulationType", "age"}, {"diffusivity", "1"}},
       metric,
       {"invalid-quality-diffusivity"},
       none},
      {"tolerance negative",
       {{"qualitySimulationType", "age"}, {"tolerance", -1.0}},
       metric,
       {"invalid-quality-tolerance"},
       none},
      {"water age in minutes",
       {{"qualitySimulationType", "age"}, {"tolerance", 30.0}},
       metric,
       {},
       [](const auto& options) { EXPECT_DOUBLE_EQ(options.at(0).water_age_tolerance_h, 0.5); }},
      {"water age unit unknown",
       {{"qualitySimulationType", "age"}, {"tolerance", 1.0}},
       {{"waterAge", "fortnight"}},
       {"unsupported-water-age-unit"},
       none},
  };
  for (const Case& c : cases) {
    EpanetJsProjectConversionResult result = qualityBase();
    // Has to be read before the mapping call, which appends to the same list.
    const qsizetype before = result.diagnostics.size();
    EpanetJsSettings::mapQualitySimulationSettings(c.simulation, qualitySettings(c.units), result);
    EXPECT_EQ(qualityCodesAfter(result, before), c.codes) << c.name;
    // The checks report failures at lines inside shared or unnamed lambdas, so the trace is what
    // names the case. The comparison above comes before it and adds the name itself.
    SCOPED_TRACE(c.name);
    c.check(result.qualityRunOptions);
  }
  // The type is matched with its blanks ignored, yet the message must quote the value as stored,
  // blanks included. No units are given, as an unknown type is reported without needing them.
  EpanetJsProjectConversionResult result = qualityBase();
  EpanetJsSettings::mapQualitySimulationSettings({{"qualitySimulationType", " Mixing "}}, qualitySettings({}),
                                                 result);
  EXPECT_EQ(result.diagnostics.constLast().message,
            "epanet-js quality simulation type ' Mixing ' is unknown; VELTO cannot preserve the configured "
            "water-quality run.");
}

// Initial quality and source are converted independently: a negative initial quality is reported
// while the source in the same row is still taken. Within a source the strength is checked before
// the unit, so -3 in an unknown unit gives the strength code alone. A refused source leaves no
// partial values behind.
TEST(EpanetJsQualityEntitiesTest, InitialQualityAndTheOrderOfTheSourceChecks) {
  struct Case {
    const char* name;
    QString analysis;
    QString chemicalUnit;
    QVariantMap cells;
    QStringList codes;
    std::function<void(const HydraulicNodeJunction&)> check;
  };
  // The state of a junction without quality data, expected for ignored and for refused input
  // alike.
  const auto untouched = [](const HydraulicNodeJunction& j) {
    EXPECT_EQ(j.initial_chemical_concentration_mg_per_l, 0.0);
    EXPECT_EQ(j.initial_water_age_h, 0.0);
    EXPECT_EQ(j.quality_source.type, HydraulicNodeQualitySourceType::None);
  };
  // Builds a check for one expected source. Concentration and mass flow are separate fields, and
  // the one the type does not use has to stay 0.
  const auto source = [](HydraulicNodeQualitySourceType type, double concentration, double mass,
                         bool pattern) {
    // Captures by value, since the returned check runs long after these parameters are gone.
    return [=](const HydraulicNodeJunction& j) {
      EXPECT_EQ(j.quality_source.type, type);
      EXPECT_DOUBLE_EQ(j.quality_source.chemical_concentration_mg_per_l, concentration);
      EXPECT_DOUBLE_EQ(j.quality_source.chemical_mass_flow_mg_per_min, mass);
      EXPECT_EQ(j.quality_source.pattern_uuid,
                pattern ? qualityBase().idMap.uuidFor("patterns", 5) : QUuid());
    };
  };
  using Type = HydraulicNodeQualitySourceType;
  // The analysis decides what initial_quality means: 0.5 ug/l becomes 0.0005 mg/l for a chemical,
  // and 2 hr becomes 2 h for water age. With a trace or no analysis a nonzero value is reported
  // and dropped. Sources are converted even with no analysis set; a mass of 10 in micrograms
  // becomes 0.01 mg/min. Pattern ids 0 and -4 mean no pattern, whereas 7 is a reference that
  // cannot be resolved and costs the whole source.
  const QList<Case> cases{
      {"chemical in micrograms",
       "chemical",
       "ug/l",
       {{"initial_quality", 0.5}},
       {},
       [](const HydraulicNodeJunction& j) {
         EXPECT_DOUBLE_EQ(j.initial_chemical_concentration_mg_per_l, 0.0005);
         EXPECT_EQ(j.initial_water_age_h, 0.0);
       }},
      {"chemical unit unknown",
       "chemical",
       "ppx",
       {{"initial_quality", 0.5}},
       {"unsupported-initial-quality-unit"},
       untouched},
      {"water age",
       "age",
       "mg/l",
       {{"initial_quality", 2.0}},
       {},
       [](const HydraulicNodeJunction& j) { EXPECT_DOUBLE_EQ(j.initial_water_age_h, 2.0); }},
      {"none with 0", "", "mg/l", {{"initial_quality", 0.0}}, {}, untouched},
      {"none with 3",
       "",
       "mg/l",
       {{"initial_quality", 3.0}},
       {"inactive-initial-quality-not-imported"},
       untouched},
      {"trace with 2",
       "trace",
       "mg/l",
       {{"initial_quality", 2.0}},
       {"ignored-trace-initial-quality"},
       untouched},
      {"negative, source still converted",
       "chemical",
       "mg/l",
       {{"initial_quality", -1.0}, {"chemical_source_type", "concen"}, {"chemical_source_strength", 2.0}},
       {"invalid-initial-quality"},
       source(Type::Concentration, 2.0, 0.0, false)},
      {"setpoint with blanks",
       "",
       "mg/l",
       {{"chemical_source_type", " Setpoint-Booster "}, {"chemical_source_strength", 2.0}},
       {},
       source(Type::SetpointBooster, 2.0, 0.0, false)},
      {"flow paced with pattern",
       "",
       "mg/l",
       {{"chemical_source_type", "flow_paced"},
        {"chemical_source_strength", 1.0},
        {"chemical_source_pattern_id", 5}},
       {},
       source(Type::FlowPacedBooster, 1.0, 0.0, true)},
      {"mass in micrograms",
       "",
       "ug/l",
       {{"chemical_source_type", "mass"}, {"chemical_source_strength", 10.0}},
       {},
       source(Type::MassBooster, 0.0, 0.01, false)},
      {"none with a strength",
       "",
       "mg/l",
       {{"chemical_source_type", "none"}, {"chemical_source_strength", 5.0}},
       {},
       untouched},
      {"blank type with a strength",
       "",
       "mg/l",
       {{"chemical_source_type", "   "}, {"chemical_source_strength", 5.0}},
       {"missing-quality-source-type"},
       untouched},
      {"pattern without type",
       "",
       "mg/l",
       {{"chemical_source_pattern_id", 5}},
       {"missing-quality-source-type"},
       untouched},
      {"unknown type",
       "",
       "mg/l",
       {{"chemical_source_type", "drip"}, {"chemical_source_strength", 1.0}},
       {"unknown-quality-source-type"},
       untouched},
      {"no strength",
       "",
       "mg/l",
       {{"chemical_source_type", "concen"}},
       {"invalid-quality-source-strength"},
       untouched},
      {"strength before unit",
       "",
       "ppx",
       {{"chemical_source_type", "concen"}, {"chemical_source_strength", -3.0}},
       {"invalid-quality-source-strength"},
       untouched},
      {"unit unknown",
       "",
       "ppx",
       {{"chemical_source_type", "concen"}, {"chemical_source_strength", 3.0}},
       {"unsupported-quality-source-unit"},
       untouched},
      {"pattern 0",
       "",
       "mg/l",
       {{"chemical_source_type", "concen"},
        {"chemical_source_strength", 3.0},
        {"chemical_source_pattern_id", 0}},
       {},
       source(Type::Concentration, 3.0, 0.0, false)},
      {"pattern -4",
       "",
       "mg/l",
       {{"chemical_source_type", "concen"},
        {"chemical_source_strength", 3.0},
        {"chemical_source_pattern_id", -4}},
       {},
       source(Type::Concentration, 3.0, 0.0, false)},
      {"pattern 7 missing",
       "",
       "mg/l",
       {{"chemical_source_type", "concen"},
        {"chemical_source_strength", 3.0},
        {"chemical_source_pattern_id", 7}},
       {"missing-quality-source-pattern-reference"},
       untouched},
  };
  for (const Case& c : cases) {
    EpanetJsProjectConversionResult result = qualityBase();
    const qsizetype before = result.diagnostics.size();
    EpanetJsProjectSnapshot snapshot;
    // Id 2 ties the row to the first junction, which is the one checked below.
    snapshot.tables.insert("junctions", qualityTable("junctions", c.cells, 2));
    EpanetJsWaterQuality::importWaterQualityEntityData(
        snapshot,
        qualitySettings({{"chemicalConcentration", c.chemicalUnit}, {"waterAge", "hr"}, {"flow", "LPS"}}),
        {{"qualitySimulationType", c.analysis}}, result);
    EXPECT_EQ(qualityCodesAfter(result, before), c.codes) << c.name;
    SCOPED_TRACE(c.name);
    c.check(result.network.nodes_junctions.constFirst());
  }
}

TEST(EpanetJsQualityEntitiesTest, TankMixingAndReactionFactors) {
  // The orders are kept apart from the cells because they are global options of the network, not
  // columns of a row. An order left out counts as 1.
  struct Case {
    const char* name;
    QString table;
    QVariantMap cells;
    QJsonObject units;
    QJsonObject orders;  // pipe bulk, pipe wall, tank bulk
    QStringList codes;
    std::function<void(const HydraulicNodeTank&, const HydraulicLinkPipe&)> check;
  };
  using Mix = HydraulicNodeTankMixingModel;
  const QJsonObject mg{{"flow", "LPS"}, {"chemicalConcentration", "mg/l"}};
  const QJsonObject ug{{"flow", "LPS"}, {"chemicalConcentration", "ug/l"}};
  // The fraction is 1.0 unless a valid one is given, and both 0 and 1 are valid while 1.0001 is
  // refused. Its absence is reported for two-compartment mixing but not for an empty model. Model
  // and fraction are judged separately: an unknown model falls back to complete mix and still
  // keeps its fraction of 0.
  const auto mixing = [](Mix model, double fraction) {
    return [=](const HydraulicNodeTank& t, const HydraulicLinkPipe&) {
      EXPECT_EQ(t.mixing_model, model);
      EXPECT_EQ(t.mixing_fraction, fraction);
    };
  };
  // A bulk coefficient of order n scales by 1000 to the power n - 1 when going from micrograms to
  // milligrams: order 2 gives 1000 and order 1.5 gives the root of 1000, about 31.62. Order -1
  // gives 0.001, the factor for order 0, not 0.000001. Refused input must leave the override flag
  // off as well as the coefficient at 0.
  const auto tankBulk = [](bool overridden, double coefficient) {
    return [=](const HydraulicNodeTank& t, const HydraulicLinkPipe&) {
      EXPECT_EQ(t.override_bulk_reaction, overridden);
      EXPECT_DOUBLE_EQ(t.bulk_reaction.coefficient, coefficient);
    };
  };
  // At first order the concentration unit cancels out, so an unknown unit is accepted and -0.2 is
  // kept. At order 0 the same unit is refused, without stopping the wall coefficient of that row.
  const auto pipeBulk = [](bool overridden, double coefficient) {
    return [=](const HydraulicNodeTank&, const HydraulicLinkPipe& p) {
      EXPECT_EQ(p.override_bulk_reaction, overridden);
      EXPECT_DOUBLE_EQ(p.bulk_reaction.coefficient, coefficient);
    };
  };
  // A first-order wall coefficient is a length per time, so with gpm 1 ft becomes 0.3048 m. At
  // zero order it is a mass per area: 1 per square foot is 10.7639 per square metre, and
  // micrograms divide that by 1000 to 0.0107639. The flow unit selects feet or metres, which is
  // why an unknown one is refused even at first order.
  const auto wall = [](bool overridden, double coefficient) {
    return [=](const HydraulicNodeTank&, const HydraulicLinkPipe& p) {
      EXPECT_EQ(p.override_wall_reaction, overridden);
      EXPECT_DOUBLE_EQ(p.wall_reaction.coefficient, coefficient);
    };
  };
  const QList<Case> cases{
      {"2-Comp without fraction",
       "tanks",
       {{"mixing_model", "2-Comp"}},
       mg,
       {},
       {"missing-tank-mixing-fraction"},
       mixing(Mix::TwoCompartment, 1.0)},
      {"empty text is complete mix",
       "tanks",
       {{"mixing_model", ""}},
       mg,
       {},
       {},
       mixing(Mix::CompleteMix, 1.0)},
      {"Last In First Out",
       "tanks",
       {{"mixing_model", "Last In, First Out"}, {"mixing_fraction", 0.0}},
       mg,
       {},
       {"unknown-tank-mixing-model"},
       mixing(Mix::CompleteMix, 0.0)},
      {"LIFO with fraction 1",
       "tanks",
       {{"mixing_model", "lifo"}, {"mixing_fraction", 1.0}},
       mg,
       {},
       {},
       mixing(Mix::LastInFirstOut, 1.0)},
      {"fraction out of range",
       "tanks",
       {{"mixing_model", "mix2"}, {"mixing_fraction", 1.0001}},
       mg,
       {},
       {"invalid-tank-mixing-fraction"},
       mixing(Mix::TwoCompartment, 1.0)},
      {"fraction text",
       "tanks",
       {{"mixing_fraction", "half"}},
       mg,
       {},
       {"invalid-tank-mixing-fraction"},
       mixing(Mix::CompleteMix, 1.0)},
      {"tank bulk first order", "tanks", {{"bulk_reaction_coeff", -0.5}}, mg, {}, {}, tankBulk(true, -0.5)},
      {"tank bulk order 2 micrograms",
       "tanks",
       {{"bulk_reaction_coeff", 1.0}},
       ug,
       {{"reactionTankOrder", 2.0}},
       {},
       tankBulk(true, 1000.0)},
      {"tank bulk order 1.5 micrograms",
       "tanks",
       {{"bulk_reaction_coeff", 1.0}},
       ug,
       {{"reactionTankOrder", 1.5}},
       {},
       tankBulk(true, 31.622776601683793)},
      {"tank bulk order -1 micrograms",
       "tanks",
       {{"bulk_reaction_coeff", 1.0}},
       ug,
       {{"reactionTankOrder", -1.0}},
       {},
       tankBulk(true, 0.001)},
      {"tank bulk unknown unit, order 2",
       "tanks",
       {{"bulk_reaction_coeff", 1.0}},
       {{"flow", "LPS"}, {"chemicalConcentration", "ppx"}},
       {{"reactionTankOrder", 2.0}},
       {"unsupported-tank-bulk-reaction-unit"},
       tankBulk(false, 0.0)},
      {"tank bulk text",
       "tanks",
       {{"bulk_reaction_coeff", "fast"}},
       mg,
       {},
       {"invalid-tank-bulk-reaction"},
       tankBulk(false, 0.0)},
      {"pipe bulk unknown unit, first order",
       "pipes",
       {{"bulk_reaction_coeff", -0.2}},
       {{"flow", "LPS"}, {"chemicalConcentration", "ppx"}},
       {},
       {},
       pipeBulk(true, -0.2)},
      {"pipe bulk unknown unit, order 0, wall still converted",
       "pipes",
       {{"bulk_reaction_coeff", -0.2}, {"wall_reaction_coeff", 1.0}},
       {{"flow", "LPS"}, {"chemicalConcentration", "ppx"}},
       {{"reactionBulkOrder", 0.0}},
       {"unsupported-pipe-bulk-reaction-unit"},
       wall(true, 1.0)},
      {"pipe bulk text",
       "pipes",
       {{"bulk_reaction_coeff", "x"}},
       mg,
       {},
       {"invalid-pipe-bulk-reaction"},
       pipeBulk(false, 0.0)},
      {"wall gpm first order",
       "pipes",
       {{"wall_reaction_coeff", 1.0}},
       {{"flow", "gpm"}, {"chemicalConcentration", "mg/l"}},
       {},
       {},
       wall(true, 0.3048)},
      {"wall gpm zero order micrograms",
       "pipes",
       {{"wall_reaction_coeff", 1.0}},
       {{"flow", "gpm"}, {"chemicalConcentration", "ug/l"}},
       {{"reactionWallOrder", 0.0}},
       {},
       wall(true, 0.010763910416709722)},
      {"wall l/s zero order",
       "pipes",
       {{"wall_reaction_coeff", 1.0}},
       {{"flow", "l/s"}, {"chemicalConcentration", "mg/l"}},
       {{"reactionWallOrder", 0.0}},
       {},
       wall(true, 1.0)},
      {"wall unknown flow unit",
       "pipes",
       {{"wall_reaction_coeff", 1.0}},
       {{"flow", ""}, {"chemicalConcentration", "mg/l"}},
       {},
       {"unsupported-pipe-wall-reaction-unit"},
       wall(false, 0.0)},
      {"wall text",
       "pipes",
       {{"wall_reaction_coeff", "x"}},
       mg,
       {},
       {"invalid-pipe-wall-reaction"},
       wall(false, 0.0)},
  };
  for (const Case& c : cases) {
    EpanetJsProjectConversionResult result = qualityBase();
    // A reference into this case's copy. The orders must be set before the import, which scales
    // the coefficients by them and copies them to the pipes and tanks.
    auto& reactions = result.network.options_reaction;
    reactions.global_pipe_bulk_reaction.order = c.orders.value("reactionBulkOrder").toDouble(1.0);
    reactions.global_pipe_wall_reaction.order = c.orders.value("reactionWallOrder").toDouble(1.0);
    reactions.global_tank_bulk_reaction.order = c.orders.value("reactionTankOrder").toDouble(1.0);
    const qsizetype before = result.diagnostics.size();
    EpanetJsProjectSnapshot snapshot;
    // Tank 4 and pipe 10 are the records read back below as the first of their lists.
    snapshot.tables.insert(c.table, qualityTable(c.table, c.cells, c.table == "tanks" ? 4 : 10));
    // The simulation settings are empty: mixing and reactions are converted without any analysis
    // being chosen.
    EpanetJsWaterQuality::importWaterQualityEntityData(snapshot, qualitySettings(c.units), {}, result);
    EXPECT_EQ(qualityCodesAfter(result, before), c.codes) << c.name;
    // Taken after the import, since both refer into lists that it modifies.
    const HydraulicNodeTank& tank = result.network.nodes_tanks.constFirst();
    const HydraulicLinkPipe& pipe = result.network.links_pipes.constFirst();
    // Every record takes the global orders, with or without a row.
    for (const HydraulicLinkPipe& each : result.network.links_pipes) {
      EXPECT_EQ(each.bulk_reaction.order, reactions.global_pipe_bulk_reaction.order) << c.name;
      EXPECT_EQ(each.wall_reaction.order, reactions.global_pipe_wall_reaction.order) << c.name;
    }
    // Tank 50 has no row in any case, so its order can come only from the global option.
    EXPECT_EQ(result.network.nodes_tanks.constLast().bulk_reaction.order,
              reactions.global_tank_bulk_reaction.order);
    SCOPED_TRACE(c.name);
    c.check(tank, pipe);
  }
}
