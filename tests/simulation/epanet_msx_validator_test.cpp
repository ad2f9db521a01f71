// The multi-species model checks: identities, references and assignments, numbers and
// expressions, one mutation of a valid model per rule; the expression tokenizer; and the run
// request's species selection.

#include "validator_test_network.h"

#include "epanet_msx_validator.h"
#include "epanet_network_validator.h"
#include "epanet_status_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include "test_numbers.h"

namespace velto::simulation::test {
namespace {

using namespace velto::model;
using Stage = HydraulicSimulationStatusEnums::Stage;
using Operation = HydraulicSimulationStatusEnums::Operation;
using EntityType = HydraulicSimulationStatusEnums::EntityType;

using velto::test::kNaN;

QString msxText(const char* value) {
  return QString::fromUtf8(value);
}

ExpectedFailure msx(const char* message, const QStringList& details = {}) {
  return {Stage::ConfigureOptions,
          Operation::ConfigureMultiSpecies,
          EntityType::MultiSpeciesSolver,
          msxText("net"),
          uuidOf("net"),
          msxText(message),
          details};
}

ExpectedFailure msxReference(const char* message, const char* target) {
  return msx(message, {QStringLiteral("Referenced UUID: %1").arg(uuidTextOf(target))});
}

QString uuidLine(const char* label, const char* name) {
  return QStringLiteral("%1: %2").arg(msxText(label), uuidTextOf(name));
}

ExpectedFailure invalidValue(const QString& field, bool nonNegative) {
  return msx(
      "Multi-species model contains an invalid numeric value",
      {QStringLiteral("Field: %1").arg(field),
       nonNegative ? msxText("Value must be finite and non-negative") : msxText("Value must be finite")});
}

template <class Record>
Record named(const char* id, const char* uuidName) {
  Record record;
  record.id = msxText(id);
  record.uuid = uuidOf(uuidName);
  return record;
}

MultiSpeciesReaction reaction(const char* uuidName, const char* species,
                              MultiSpeciesReactionLocation location, const char* expression) {
  MultiSpeciesReaction r;
  r.uuid = uuidOf(uuidName);
  r.species_uuid = uuidOf(species);
  r.location = location;
  r.expression = msxText(expression);
  return r;
}

// Bulk species Cl (S1) and wall species Bio (S2), constant Kb, parameter kw, term Rate, three
// reactions, pattern Pat, overrides at P1 and T1, initial qualities and a source at J1.
NetworkHydraulic modelNetwork() {
  NetworkHydraulic n = validNetwork();
  NetworkMultiSpecies& m = n.multi_species;
  auto wall = named<MultiSpeciesSpecies>("Bio", "S2");
  wall.type = MultiSpeciesSpeciesType::WALL;
  m.species = {named<MultiSpeciesSpecies>("Cl", "S1"), wall};
  m.species[0].molecular_diffusivity_m2_per_s = 1e-9;
  m.constants = {named<MultiSpeciesConstant>("Kb", "K1")};
  m.constants[0].value = 0.5;
  m.parameters = {named<MultiSpeciesParameter>("kw", "PR1")};
  m.terms = {named<MultiSpeciesTerm>("Rate", "TM1")};
  m.terms[0].expression = msxText("Kb * Cl");
  m.reactions = {reaction("RX1", "S1", MultiSpeciesReactionLocation::Pipe, "-Rate"),
                 reaction("RX2", "S1", MultiSpeciesReactionLocation::Tank, "-Kb*Cl"),
                 reaction("RX3", "S2", MultiSpeciesReactionLocation::Pipe, "kw * Cl * AV")};
  m.patterns = {named<MultiSpeciesPattern>("Pat", "MP1")};
  m.patterns[0].multipliers = {1.0, -2.0};
  m.parameter_overrides_pipes = {{uuidOf("P1"), uuidOf("PR1"), 2.0}};
  m.parameter_overrides_tanks = {{uuidOf("T1"), uuidOf("PR1"), -1.0}};
  m.initial_quality_global = {{uuidOf("S1"), 1.0}};
  m.initial_quality_nodes = {{uuidOf("J1"), uuidOf("S1"), 0.5}};
  m.initial_quality_pipes = {{uuidOf("P1"), uuidOf("S2"), 0.1}};
  MultiSpeciesNodeSource source;
  source.node_uuid = uuidOf("J1");
  source.species_uuid = uuidOf("S1");
  source.value = 1.0;
  source.pattern_uuid = uuidOf("MP1");
  m.sources = {source};
  HydraulicNodeJunction disabled;
  disabled.id = msxText("J7");
  disabled.uuid = uuidOf("J7");
  disabled.metadata.enabled = false;
  n.nodes_junctions.append(disabled);
  return n;
}

struct MsxCase {
  const char* name;
  std::function<void(NetworkMultiSpecies&)> mutate;
  QList<ExpectedFailure> expected;
};

const QString kIdentifierRule = msxText(
    "Identifiers must be non-empty single MSX tokens without whitespace, comments, quotes, or section "
    "delimiters");

QList<MsxCase> identityCases() {
  return {
      {"species without UUID",
       [](auto& m) {
         m.species << named<MultiSpeciesSpecies>("Fe", "S3");
         m.species.last().uuid = QUuid();
       },
       {msx("Multi-species species has no UUID", {msxText("ID: Fe")})}},
      {"constant repeating a species UUID",
       [](auto& m) { m.constants[0].uuid = uuidOf("S1"); },
       {msx("Multi-species UUID is duplicated",
            {msxText("constant ID: Kb"), uuidLine("Duplicate UUID", "S1")})}},
      {"invalid identifiers are not entered in the namespace",
       [](auto& m) {
         m.patterns[0].id = msxText("P;1");
         m.constants << named<MultiSpeciesConstant>("a b", "K2") << named<MultiSpeciesConstant>("a b", "K3")
                     << named<MultiSpeciesConstant>("q\"", "K4") << named<MultiSpeciesConstant>("", "K5");
       },
       {msx("Multi-species constant has an invalid identifier", {msxText("ID: a b"), kIdentifierRule}),
        msx("Multi-species constant has an invalid identifier", {msxText("ID: a b"), kIdentifierRule}),
        msx("Multi-species constant has an invalid identifier", {msxText("ID: q\""), kIdentifierRule}),
        msx("Multi-species constant has an invalid identifier", {msxText("ID: "), kIdentifierRule}),
        msx("Multi-species pattern has an invalid identifier", {msxText("ID: P;1"), kIdentifierRule})}},
      {"whitespace of every kind makes an identifier invalid",
       [](auto& m) {
         for (const char* id : {"a\tb", " a", "a\xC2\xA0", "[x]"}) {
           m.parameters << named<MultiSpeciesParameter>(id, id);
         }
       },
       {msx("Multi-species parameter has an invalid identifier", {msxText("ID: a\tb"), kIdentifierRule}),
        msx("Multi-species parameter has an invalid identifier", {msxText("ID:  a"), kIdentifierRule}),
        msx("Multi-species parameter has an invalid identifier", {msxText("ID: a\xC2\xA0"), kIdentifierRule}),
        msx("Multi-species parameter has an invalid identifier", {msxText("ID: [x]"), kIdentifierRule})}},
      {"reserved names in any case; function names are not reserved",
       [](auto& m) {
         m.constants << named<MultiSpeciesConstant>("len", "K2") << named<MultiSpeciesConstant>("SIN", "K3");
         m.parameters << named<MultiSpeciesParameter>("Kc", "PR2");
       },
       {msx("Multi-species constant uses a reserved MSX identifier", {msxText("ID: len")}),
        msx("Multi-species parameter uses a reserved MSX identifier", {msxText("ID: Kc")})}},
      {"a constant repeating a species identifier",
       [](auto& m) { m.constants << named<MultiSpeciesConstant>("Cl", "K2"); },
       {msx("Multi-species identifier is duplicated in the MSX namespace", {msxText("constant ID: Cl")})}},
      {"identifiers differing in case, patterns and odd characters do not collide",
       [](auto& m) {
         m.constants << named<MultiSpeciesConstant>("cl", "K2") << named<MultiSpeciesConstant>("a-b.c", "K3");
         m.patterns << named<MultiSpeciesPattern>("Cl", "MP2");
         m.patterns[1].multipliers = {1.0};
       },
       {}},
      {"reaction UUIDs: absent, then repeated",
       [](auto& m) {
         m.reactions[1].uuid = QUuid();
         m.reactions[2].uuid = uuidOf("TM1");
       },
       {msx("Multi-species reaction has no UUID"),
        msx("Multi-species UUID is duplicated", {uuidLine("Reaction UUID", "TM1")})}},
  };
}

QList<MsxCase> assignmentCases() {
  return {
      {"reaction of a missing species is measured with an empty species",
       [](auto& m) { m.reactions[1].species_uuid = uuidOf("nope"); },
       {msxReference("net references a missing reaction species", "nope")}},
      {"wall species in a tank",
       [](auto& m) { m.reactions[2].location = MultiSpeciesReactionLocation::Tank; },
       {msx("Wall species cannot define a tank reaction because EPANET-MSX tank chemistry only processes "
            "bulk species",
            {uuidLine("Species UUID", "S2")})}},
      {"second pipe reaction for one species",
       [](auto& m) { m.reactions << reaction("RX4", "S1", MultiSpeciesReactionLocation::Pipe, "0"); },
       {msx("Multi-species model defines more than one reaction for the same species and location",
            {uuidLine("Species UUID", "S1"), msxText("Location: 0")})}},
      {"pipe parameter overrides",
       [](auto& m) {
         m.parameter_overrides_pipes << MultiSpeciesParameterOverridePipe{uuidOf("V1"), uuidOf("nope"), 1.0}
                                     << m.parameter_overrides_pipes[0];
       },
       {msxReference("net references a missing parameter-override pipe", "V1"),
        msxReference("net references a missing parameter-override parameter", "nope"),
        msx("Multi-species pipe parameter override is duplicated")}},
      {"tank parameter overrides",
       [](auto& m) {
         m.parameter_overrides_tanks << MultiSpeciesParameterOverrideTank{uuidOf("J1"), QUuid(), 1.0}
                                     << m.parameter_overrides_tanks[0];
       },
       {msxReference("net references a missing parameter-override tank", "J1"),
        msx("net has no parameter-override parameter UUID"),
        msx("Multi-species tank parameter override is duplicated")}},
      {"global initial quality",
       [](auto& m) {
         m.initial_quality_global << MultiSpeciesGlobalInitialQuality{uuidOf("S1"), 2.0}
                                  << MultiSpeciesGlobalInitialQuality{uuidOf("K1"), 2.0};
       },
       {msx("Multi-species global initial quality is duplicated for a species"),
        msxReference("net references a missing global initial-quality species", "K1")}},
      {"node initial quality",
       [](auto& m) {
         m.initial_quality_nodes << MultiSpeciesNodeInitialQuality{uuidOf("J7"), uuidOf("S2"), 0.0}
                                 << m.initial_quality_nodes[0];
       },
       {msxReference("net references a disabled initial-quality node", "J7"),
        msx("Wall species cannot define node initial quality because EPANET-MSX ignores it"),
        msx("Multi-species node initial quality is duplicated")}},
      {"pipe initial quality",
       [](auto& m) {
         m.initial_quality_pipes << MultiSpeciesPipeInitialQuality{uuidOf("P1"), uuidOf("nope"), 0.0}
                                 << m.initial_quality_pipes[0];
       },
       {msxReference("net references a missing initial-quality species", "nope"),
        msx("Multi-species pipe initial quality is duplicated")}},
      {"sources",
       [](auto& m) {
         auto wall = m.sources[0];
         wall.species_uuid = uuidOf("S2");
         wall.pattern_uuid = QUuid();  // no pattern: nothing to resolve
         auto disabled = m.sources[0];
         disabled.node_uuid = uuidOf("J7");
         disabled.pattern_uuid = uuidOf("PAT1");  // a network pattern is not a multi-species one
         m.sources << wall << disabled << m.sources[0];
       },
       {msx("Wall species cannot define a node source because EPANET-MSX ignores it"),
        msxReference("net references a disabled source node", "J7"),
        msxReference("net references a missing source pattern", "PAT1"),
        msx("Multi-species node source is duplicated for a species")}},
  };
}

QList<MsxCase> numericCases() {
  return {
      {"bounded options",
       [](auto& m) {
         m.options.timestep_s = 0.000999;
         m.options.peclet_number_threshold = kNaN;
         m.options.maximum_segments = 49;
         m.options.default_absolute_tolerance = -0.5;
         m.options.default_relative_tolerance = -0.0;
       },
       {msx("Multi-species timestep must be finite and at least 0.001 seconds",
            {msxText("Field: multi_species.options.timestep_s")}),
        msx("Multi-species Peclet-number threshold must be finite and at least 1",
            {msxText("Field: multi_species.options.peclet_number_threshold")}),
        msx("Multi-species maximum segment count must be at least 50",
            {msxText("Field: multi_species.options.maximum_segments")}),
        invalidValue(msxText("multi_species.options.default_absolute_tolerance"), true)}},
      {"bounds themselves pass",
       [](auto& m) {
         m.options.timestep_s = 0.001;
         m.options.peclet_number_threshold = 1.0;
         m.options.maximum_segments = 50;
       },
       {}},
      {"species values, then the dispersion rules",
       [](auto& m) {
         m.species[1].longitudinal_dispersion_coefficient_m2_per_s = 1e-3;
         m.species[1].molecular_diffusivity_m2_per_s = -1.0;
         m.species[1].relative_tolerance = kNaN;
         m.species[0].longitudinal_dispersion_coefficient_m2_per_s = 1e-3;
       },
       {msx("Multi-species species cannot define both molecular diffusivity and fixed longitudinal "
            "dispersion",
            {msxText("Species: Cl")}),
        invalidValue(msxText("multi_species.species[1].relative_tolerance"), true),
        invalidValue(msxText("multi_species.species[1].molecular_diffusivity_m2_per_s"), true),
        msx("Multi-species dispersion coefficients are valid only for bulk species",
            {msxText("Species: Bio")}),
        msx("Multi-species species cannot define both molecular diffusivity and fixed longitudinal "
            "dispersion",
            {msxText("Species: Bio")})}},
      {"list values in list order",
       [](auto& m) {
         m.sources[0].value = -1.0;
         m.initial_quality_pipes[0].value = kNaN;
         m.patterns[0].multipliers[1] = kNaN;
         m.parameter_overrides_tanks[0].value = kNaN;
         m.constants[0].value = kNaN;
       },
       {invalidValue(msxText("multi_species.constants[0].value"), false),
        invalidValue(msxText("multi_species.parameter_overrides_tanks[0].value"), false),
        invalidValue(msxText("multi_species.patterns[0].multipliers[1]"), false),
        invalidValue(msxText("multi_species.initial_quality_pipes[0].value"), true),
        invalidValue(msxText("multi_species.sources[0].value"), true)}},
      {"pattern without multipliers",
       [](auto& m) { m.patterns[0].multipliers.clear(); },
       {msx("Multi-species pattern must contain at least one multiplier", {msxText("Pattern: Pat")})}},
  };
}

QList<MsxCase> expressionCases() {
  return {
      {"term the tokenizer rejects",
       [](auto& m) { m.terms[0].expression = msxText("(Kb * Cl"); },
       {msx("Multi-species term has an invalid expression",
            {msxText("Term: Rate"), msxText("expression has unbalanced parentheses")})}},
      {"term naming unknown symbols, a pattern and a case variant among them",
       [](auto& m) { m.terms[0].expression = msxText("Kb * X + Pat - kb"); },
       {msx("Multi-species term references an unknown expression symbol",
            {msxText("Term: Rate"), msxText("Symbol: X")}),
        msx("Multi-species term references an unknown expression symbol",
            {msxText("Term: Rate"), msxText("Symbol: Pat")}),
        msx("Multi-species term references an unknown expression symbol",
            {msxText("Term: Rate"), msxText("Symbol: kb")})}},
      {"reactions: rejected, unknown symbol",
       [](auto& m) {
         m.reactions[0].expression = msxText("Cl, 2");
         m.reactions[1].expression = msxText("-Y * Cl");
       },
       {msx("Multi-species reaction has an invalid expression",
            {uuidLine("Reaction UUID", "RX1"), msxText("expression contains an unsupported character ','")}),
        msx("Multi-species reaction references an unknown expression symbol",
            {uuidLine("Reaction UUID", "RX2"), msxText("Symbol: Y")})}},
      {"term line of 1023 bytes passes, 1024 fails",
       [](auto& m) {
         auto fits = named<MultiSpeciesTerm>("abc", "TM2");
         fits.expression = QString(1019, QLatin1Char('1'));
         auto over = named<MultiSpeciesTerm>("abd", "TM3");
         over.expression = QString(1020, QLatin1Char('1'));
         auto wide = named<MultiSpeciesTerm>("\xC3\xA9\xC3\xA9", "TM4");  // two letters, four bytes
         wide.expression = QString(1019, QLatin1Char('1'));
         m.terms << fits << over << wide;
       },
       {msx("Multi-species term exceeds the EPANET-MSX input line limit", {msxText("Term: abd")}),
        msx("Multi-species term exceeds the EPANET-MSX input line limit",
            {msxText("Term: \xC3\xA9\xC3\xA9")})}},
      {"reaction line measured with FORMULA and the species identifier",
       [](auto& m) {
         m.reactions[0].expression = QString(1023 - 11, QLatin1Char('1'));  // "FORMULA Cl " + 1012 = 1023
         m.reactions[1].species_uuid = uuidOf("nope");
         m.reactions[1].expression = QString(1023 - 8, QLatin1Char('2'));  // "FORMULA  " + 1015 = 1024
       },
       {msxReference("net references a missing reaction species", "nope"),
        msx("Multi-species reaction exceeds the EPANET-MSX input line limit",
            {uuidLine("Reaction UUID", "RX2")})}},
      {"one cycle through terms is reported",
       [](auto& m) {
         const std::pair<const char*, const char*> terms[] = {
             {"A", "B + 1"}, {"B", "C * Kb"}, {"C", "A"}, {"E", "A"}};
         for (const auto& [id, expression] : terms) {
           auto term = named<MultiSpeciesTerm>(id, id);
           term.expression = msxText(expression);
           m.terms << term;
         }
       },
       {msx("Multi-species terms contain a cyclic expression dependency",
            {msxText("Cycle: A -> B -> C -> A")})}},
      {"a term using itself",
       [](auto& m) { m.terms[0].expression = msxText("Rate * 2"); },
       {msx("Multi-species terms contain a cyclic expression dependency", {msxText("Cycle: Rate -> Rate")})}},
      {"a cycle through a rejected term is not reported; one through an unknown symbol is",
       [](auto& m) {
         auto a = named<MultiSpeciesTerm>("A", "A");
         a.expression = msxText("B +");
         auto b = named<MultiSpeciesTerm>("B", "B");
         b.expression = msxText("A #");
         m.terms << a << b;
         m.terms[0].expression = msxText("Rate * Q9");
       },
       {msx("Multi-species term references an unknown expression symbol",
            {msxText("Term: Rate"), msxText("Symbol: Q9")}),
        msx("Multi-species term has an invalid expression",
            {msxText("Term: B"), msxText("expression contains an unsupported character '#'")}),
        msx("Multi-species terms contain a cyclic expression dependency", {msxText("Cycle: Rate -> Rate")})}},
  };
}

void runMsxCases(const QList<MsxCase>& cases) {
  for (const MsxCase& c : cases) {
    SCOPED_TRACE(c.name);
    NetworkHydraulic n = modelNetwork();
    c.mutate(n.multi_species);
    QList<HydraulicSimulationStatus> failures{makeEpanetSuccess()};
    const auto first = validateEpanetMultiSpeciesModel(n, &failures);
    EXPECT_EQ(describe(failures), describe(c.expected));
    EXPECT_EQ(first.success, c.expected.isEmpty());
    if (!c.expected.isEmpty()) {
      EXPECT_EQ(describe(first), describe(c.expected.front()));
    }
  }
}

TEST(EpanetMsxValidator, ValidAndAbsentModelsPass) {
  QList<HydraulicSimulationStatus> failures{makeEpanetSuccess()};
  EXPECT_TRUE(validateEpanetMultiSpeciesModel(modelNetwork(), &failures).success);
  EXPECT_TRUE(failures.isEmpty());
  EXPECT_TRUE(validateEpanetNetwork(modelNetwork()).success);
  NetworkHydraulic absent = validNetwork();
  absent.multi_species.options.timestep_s = 0.0;  // options of an absent model are not looked at
  EXPECT_TRUE(validateEpanetMultiSpeciesModel(absent, &failures).success);
  EXPECT_TRUE(failures.isEmpty());
}

TEST(EpanetMsxValidator, ModelWithoutSpeciesIsStillValidatedThrough) {
  NetworkHydraulic n = validNetwork();
  n.multi_species.constants = {named<MultiSpeciesConstant>("Kb", "K1")};
  n.multi_species.constants[0].uuid = QUuid();
  n.multi_species.constants[0].value = kNaN;
  n.multi_species.terms = {named<MultiSpeciesTerm>("T", "TM1")};
  n.multi_species.terms[0].expression = msxText("Cl");
  QList<HydraulicSimulationStatus> failures;
  validateEpanetMultiSpeciesModel(n, &failures);
  const QList<ExpectedFailure> expected{
      msx("A non-empty multi-species model must define at least one species"),
      msx("Multi-species constant has no UUID", {msxText("ID: Kb")}),
      invalidValue(msxText("multi_species.constants[0].value"), false),
      msx("Multi-species term references an unknown expression symbol",
          {msxText("Term: T"), msxText("Symbol: Cl")})};
  EXPECT_EQ(describe(failures), describe(expected));
}

TEST(EpanetMsxValidator, Identities) {
  runMsxCases(identityCases());
}

TEST(EpanetMsxValidator, ReferencesAndAssignments) {
  runMsxCases(assignmentCases());
}

TEST(EpanetMsxValidator, Numbers) {
  runMsxCases(numericCases());
}

TEST(EpanetMsxValidator, Expressions) {
  runMsxCases(expressionCases());
}

TEST(EpanetMsxValidator, LongTermChainsAreSearchedWithoutExhaustingTheStack) {
  NetworkHydraulic n = modelNetwork();
  constexpr int kTerms = 50000;
  for (int i = 0; i < kTerms; ++i) {
    MultiSpeciesTerm term;
    term.id = QStringLiteral("T%1").arg(i);
    term.uuid = QUuid::createUuid();
    term.expression = QStringLiteral("T%1").arg(i + 1 == kTerms ? 0 : i + 1);
    n.multi_species.terms.append(term);
  }
  QList<HydraulicSimulationStatus> failures;
  validateEpanetMultiSpeciesModel(n, &failures);
  ASSERT_EQ(failures.size(), 1);
  EXPECT_EQ(failures.front().message, msxText("Multi-species terms contain a cyclic expression dependency"));
  EXPECT_TRUE(failures.front().details.front().startsWith(QStringLiteral("Cycle: T0 -> T1 -> T2")));
  EXPECT_TRUE(failures.front().details.front().endsWith(QStringLiteral("T49999 -> T0")));
}

TEST(EpanetMsxExpression, TokenizerAcceptsAndRejects) {
  struct Row {
    const char* expression;
    const char* message;  // empty: accepted
    QStringList symbols;
  };
  const QList<Row> rows{
      {"   ", "expression must not be empty", {}},
      {"a + b ; note", "expression must not contain newlines or MSX comment delimiters", {}},
      {"a\nb", "expression must not contain newlines or MSX comment delimiters", {}},
      {")a(", "expression has an unmatched closing parenthesis", {}},
      {"((a)", "expression has unbalanced parentheses", {}},
      {".", "expression contains an invalid number", {}},
      {"2e", "expression contains an invalid scientific-notation exponent", {}},
      {"2e+", "expression contains an invalid scientific-notation exponent", {}},
      {"1.5E", "expression contains an invalid scientific-notation exponent", {}},
      {"a < b", "expression contains an unsupported character '<'", {}},
      {"x\xC2\xB2", "expression contains an unsupported character '\xC2\xB2'", {}},
      {"5. + .5 * 1.5e-3 / 1.5.2 ^ 2E+4", "", {}},
      {"\t-k1*sin(x) + Sqrt(LOG10(len)) * Re + k1 + _u2 + 3abc", "", {"k1", "x", "_u2", "abc"}},
      {"a\xC2\xA0+\xC2\x85"
       "b",
       "",
       {"a", "b"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expression);
    const ExpressionAnalysis analysis = analyzeExpression(msxText(row.expression));
    EXPECT_EQ(analysis.ok, *row.message == '\0');
    EXPECT_EQ(analysis.message.toStdString(), std::string(row.message));
    EXPECT_EQ(analysis.symbols, row.symbols);
  }
}

TEST(EpanetMsxRunValidator, OutputSpeciesSelection) {
  struct Row {
    const char* name;
    bool withSpecies;
    QList<QUuid> output;
    QList<ExpectedFailure> expected;
  };
  const QString unresolved = QStringLiteral("multi_species_run selects an unresolved species UUID %1");
  const auto unresolvedFailure = [&](const char* name) {
    return ExpectedFailure{Stage::ConfigureOptions,
                           Operation::ConfigureMultiSpecies,
                           EntityType::MultiSpeciesSolver,
                           msxText("net"),
                           uuidOf("net"),
                           unresolved.arg(uuidTextOf(name)),
                           {}};
  };
  const auto twice = [](const char* name) {
    return msx("multi_species_run selects the same output species more than once",
               {uuidLine("Species UUID", name)});
  };
  const QList<Row> rows{
      {"every species", true, {}, {}},
      {"two species", true, {uuidOf("S2"), uuidOf("S1")}, {}},
      {"no species, no selection",
       false,
       {},
       {msx("multi_species_run requires a multi-species model with at least one species")}},
      {"no species, one selected",
       false,
       {uuidOf("S1")},
       {msx("multi_species_run requires a multi-species model with at least one species"),
        unresolvedFailure("S1")}},
      {"an unresolved species twice",
       true,
       {uuidOf("X"), uuidOf("X")},
       {unresolvedFailure("X"), unresolvedFailure("X"), twice("X")}},
      {"two null entries",
       true,
       {QUuid(), QUuid()},
       {msx("multi_species_run contains a null output-species UUID"),
        msx("multi_species_run contains a null output-species UUID")}},
      {"a species twice", true, {uuidOf("S1"), uuidOf("S2"), uuidOf("S1")}, {twice("S1")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    NetworkHydraulic n = row.withSpecies ? modelNetwork() : validNetwork();
    QList<HydraulicSimulationStatus> failures{makeEpanetSuccess()};
    const auto first = validateEpanetMultiSpeciesRun(n, MultiSpeciesRunOptions{row.output}, &failures);
    EXPECT_EQ(describe(failures), describe(row.expected));
    EXPECT_EQ(first.success, row.expected.isEmpty());
  }
}

}  // namespace
}  // namespace velto::simulation::test
