// Reading multi-species input: the getters on the shared models against the reference's, and one
// table of refused inputs with their codes, texts and line numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "msx_run_util.h"
#include "reference_engine.h"
#include "test_paths.h"
#include "velto_epanetmsx.h"

namespace velto::test {
namespace {

std::string edited(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
  return text;
}

std::string exampleWith(const std::string& from, const std::string& to) {
  return edited(readMsxText(sharedNetwork("msx_example.msx").string()), from, to);
}

// Compares every getter of the open model with the reference's dump of the same files.
void expectModelLikeReference(const Json& ref, int nodes, int links) {
  const Json& model = ref["model"];
  for (int type : {MSX_SPECIES, MSX_PARAMETER, MSX_CONSTANT, MSX_PATTERN}) {
    int count = -1;
    EXPECT_EQ(MSXgetcount(type, &count), 0);
    EXPECT_EQ(count, model["counts"].at(static_cast<std::size_t>(type)).numberOr(-1)) << type;
  }
  const Json& species = model["species"];
  for (std::size_t i = 0; i < species.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    const Json s = species.at(i);
    int type = -1;
    char units[16] = {};
    double atol = -1.0;
    double rtol = -1.0;
    EXPECT_EQ(MSXgetspecies(index, &type, units, &atol, &rtol), 0);
    EXPECT_EQ(type, s["type"].numberOr(-1));
    EXPECT_EQ(std::string(units), s["units"].asString());
    EXPECT_DOUBLE_EQ(atol, s["atol"].numberOr(NAN));
    EXPECT_DOUBLE_EQ(rtol, s["rtol"].numberOr(NAN));
    char id[64] = {};
    EXPECT_EQ(MSXgetID(MSX_SPECIES, index, id, 63), 0);
    EXPECT_EQ(std::string(id), s["id"].asString());
    int len = 0;
    EXPECT_EQ(MSXgetIDlen(MSX_SPECIES, index, &len), 0);
    EXPECT_EQ(len, s["idLen"].numberOr(-1));
    for (int n = 1; n <= nodes; ++n) {
      double v = -1.0;
      EXPECT_EQ(MSXgetinitqual(MSX_NODE, n, index, &v), 0);
      EXPECT_DOUBLE_EQ(v, model["initNode"].at(i).at(static_cast<std::size_t>(n - 1)).numberOr(NAN)) << n;
    }
    for (int k = 1; k <= links; ++k) {
      double v = -1.0;
      EXPECT_EQ(MSXgetinitqual(MSX_LINK, k, index, &v), 0);
      EXPECT_DOUBLE_EQ(v, model["initLink"].at(i).at(static_cast<std::size_t>(k - 1)).numberOr(NAN)) << k;
    }
    const Json& sources = model["sources"].at(i);
    for (std::size_t j = 0; j < sources.size(); ++j) {
      const Json src = sources.at(j);
      int kind = -9;
      double level = 0.0;
      int pat = -1;
      EXPECT_EQ(MSXgetsource(static_cast<int>(src["node"].asNumber()), index, &kind, &level, &pat), 0);
      EXPECT_EQ(kind, src["type"].numberOr(-9));
      EXPECT_DOUBLE_EQ(level, src["level"].numberOr(NAN));
      EXPECT_EQ(pat, src["pattern"].numberOr(-1));
    }
  }
  const Json& constants = model["constants"];
  for (std::size_t i = 0; i < constants.size(); ++i) {
    double v = 0.0;
    EXPECT_EQ(MSXgetconstant(static_cast<int>(i) + 1, &v), 0);
    EXPECT_DOUBLE_EQ(v, constants.at(i)["value"].numberOr(NAN));
  }
  const Json& parameters = model["parameters"];
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    for (int k = 1; k <= links; ++k) {
      double v = 0.0;
      EXPECT_EQ(MSXgetparameter(MSX_LINK, k, static_cast<int>(i) + 1, &v), 0);
      EXPECT_DOUBLE_EQ(v, parameters.at(i)["link"].at(static_cast<std::size_t>(k - 1)).numberOr(NAN));
    }
    for (int n = 1; n <= nodes; ++n) {
      double v = 0.0;
      EXPECT_EQ(MSXgetparameter(MSX_NODE, n, static_cast<int>(i) + 1, &v), 0);
      EXPECT_DOUBLE_EQ(v, parameters.at(i)["node"].at(static_cast<std::size_t>(n - 1)).numberOr(NAN));
    }
  }
  const Json& patterns = model["patterns"];
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    int len = -1;
    EXPECT_EQ(MSXgetpatternlen(static_cast<int>(i) + 1, &len), 0);
    const Json pattern = patterns.at(i);
    const Json& factors = pattern["factors"];
    ASSERT_EQ(static_cast<std::size_t>(len), factors.size());
    for (int j = 1; j <= len; ++j) {
      double v = 0.0;
      EXPECT_EQ(MSXgetpatternvalue(static_cast<int>(i) + 1, j, &v), 0);
      EXPECT_DOUBLE_EQ(v, factors.at(static_cast<std::size_t>(j - 1)).numberOr(NAN));
    }
  }
}

TEST(EpanetMsxInput, ParsedModelsAgreeWithTheReference) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_input");
  const std::filesystem::path dir = scratchDir.path();
  // A model that uses every section: sources of each kind with patterns over several lines,
  // parameters with pipe and tank values, global, node and link qualities, lower-case keywords.
  const std::string every = (dir / "every.msx").string();
  writeMsxText(every, exampleWith("[REPORT]", R"([coefficients]
  parameter Kp 0.5
[PARAMETERS]
  PIPE 3 Kp 0.25
  pipe 5 Kp 2
[PATTERNS]
  P1 1 2 3
  P1 4 5
  P2 0.5
[SOURCES]
  CONC Source AS3 2 P1
  MASS A NH2CL 30 P2
  setpoint B NH2CL 1.5
  FLOWPACED C AS3 0.25 P1
[QUALITY]
  GLOBAL NH2CL 0.75
  LINK 4 AS5 1.5
  NODE D AS3 0.5
[DIFFUSIVITY]
  AS3 1
  AS5 2 FIXED
[report]
)"));
  // Units of any text, kept as written.
  const std::string units = (dir / "units.msx").string();
  std::string unitsText = exampleWith("BULK AS3   UG", "BULK AS3   NONE");
  unitsText.replace(unitsText.find("BULK AStot UG"), 13, "BULK AStot mg/L");
  unitsText.replace(unitsText.find("BULK NH2CL MG"), 13, "BULK NH2CL HR");
  writeMsxText(units, unitsText);
  // Saved by an editor with a UTF-8 byte-order mark in front.
  const std::string marked = (dir / "marked.msx").string();
  writeMsxText(marked, "\xEF\xBB\xBF" + readMsxText(sharedNetwork("Net3_arsenic.msx").string()));
  struct Case {
    std::string inp, msx;
  };
  const std::vector<Case> cases = {
      {sharedNetwork("msx_example.inp").string(), sharedNetwork("msx_example.msx").string()},
      {sharedNetwork("Net3.inp").string(), sharedNetwork("Net3_arsenic.msx").string()},
      {sharedNetwork("Net3.inp").string(), marked},
      {sharedNetwork("msx_example.inp").string(), every},
      {sharedNetwork("msx_example.inp").string(), units},
  };
  std::vector<std::vector<std::string>> commands;
  for (const Case& c : cases)
    commands.push_back({"msx", c.inp, c.msx});
  const ReferenceEngineResult ref = runReferenceEngineBatch(commands);
  ASSERT_TRUE(ref.ok()) << ref.error;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].msx);
    const Json& doc = ref.document->elements().at(i);
    ASSERT_EQ(doc["open"].numberOr(-1), 0);
    ASSERT_EQ(MSXENopen(cases[i].inp.c_str(), "", ""), 0);
    ASSERT_EQ(MSXopen(cases[i].msx.c_str()), 0);
    expectModelLikeReference(doc, static_cast<int>(doc["nodeIds"].size()),
                             static_cast<int>(doc["linkIds"].size()));
    EXPECT_EQ(MSXENclose(), 0);
  }
  std::filesystem::remove_all(dir);
}

// A pattern line with an ID alone, used by two sources.
constexpr const char* kPatternWithoutFactors =
    "[PATTERNS]\n P1\n[SOURCES]\n CONC Source AS3 2 P1\n MASS A NH2CL 30 P1\n[REPORT]";

struct RefusedInput {
  const char* name;
  std::string text;
  int code;                 // MSXopen's
  int lineCode;             // the refusal's own code in the report, 0 when none
  std::string marker;       // text on the refused line, empty when no one line is at fault
  std::string reason = {};  // what the report names after the line, when the case looks at it
};

// The 1-based number of the first line holding `marker`.
int lineOf(const std::string& text, const std::string& marker) {
  const std::size_t at = text.find(marker);
  if (at == std::string::npos)
    return 0;
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

TEST(EpanetMsxInput, RefusedInputsGiveTheirCodeTextAndLine) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const std::string longTerm = "  Ks       K1/K2" + std::string(1010, ' ') + "+0";
  const std::vector<RefusedInput> cases = {
      {"line over 1023 bytes", exampleWith("  Ks       K1/K2", longTerm), 506, 401, "Ks "},
      {"unknown option", exampleWith("SOLVER     RK5", "SOLVERX RK5"), 506, 403, "SOLVERX"},
      {"bad number", exampleWith("CONSTANT Ka   10.0", "CONSTANT Ka   1x0"), 506, 404, "1x0"},
      {"missing value", exampleWith("CONSTANT Ka   10.0", "CONSTANT Ka"), 506, 402, "CONSTANT Ka"},
      {"undefined species", exampleWith("RATE    NH2CL  -Kb*NH2CL", "RATE    FOO  -Kb"), 506, 405, "FOO"},
      {"species id case", exampleWith("RATE    NH2CL  -Kb*NH2CL", "RATE    nh2cl  -Kb*NH2CL"), 506, 405,
       "nh2cl"},
      {"duplicate name", exampleWith("BULK NH2CL MG", "BULK NH2CL MG\n BULK AS3 MG"), 506, 407,
       "BULK AS3 MG"},
      {"reserved name", exampleWith("CONSTANT Smax 50", "CONSTANT Smax 50\n CONSTANT Re 2"), 506, 406,
       "Re 2"},
      {"second expression",
       exampleWith("RATE    NH2CL  -Kb*NH2CL\n", "RATE    NH2CL  -Kb*NH2CL\n RATE NH2CL -Kb\n"), 506, 408,
       "NH2CL -Kb\n"},
      {"two numbers", exampleWith("Ks       K1/K2", "Ks       2 3"), 506, 409, "Ks "},
      {"missing operand", exampleWith("Ks       K1/K2", "Ks       K1/"), 506, 409, "Ks "},
      {"function without parentheses", exampleWith("Ks       K1/K2", "Ks       sin K1"), 506, 409, "Ks "},
      {"unknown function", exampleWith("Ks       K1/K2", "Ks       FOO(K1)"), 506, 409, "Ks "},
      {"unsupported character", exampleWith("Ks       K1/K2", "Ks       K1,K2"), 506, 409, "Ks "},
      {"unbalanced parentheses", exampleWith("Ks       K1/K2", "Ks       (K1/K2"), 506, 409, "Ks "},
      {"cyclic terms", exampleWith("Ks       K1/K2", "Ks       K1/K2*T2\n T2 Ks"), 506, 411, "T2 Ks"},
      {"a term and a formula in a circle",
       edited(exampleWith("Ks       K1/K2", "Ks       K1/K2*AStot"), "FORMULA AStot  AS3 + AS5\n\n[TANKS]",
              "FORMULA AStot  AS3 + Ks\n\n[TANKS]"),
       506, 411, "AStot  AS3 + Ks", ": Ks -> AStot -> Ks"},
      {"a tank formula that reads itself",
       exampleWith("FORMULA AStot  AS3 + AS5\n\n[QUALITY]", "FORMULA AStot  AS3 + AStot\n\n[QUALITY]"), 506,
       411, "AS3 + AStot", ": AStot -> AStot"},
      {"unknown section", exampleWith("[TERMS]", "[TERMZ]"), 506, 403, "[TERMZ]"},
      {"data outside a section", "ORPHAN LINE\n" + exampleWith("", ""), 506, 412, "ORPHAN"},
      {"undefined node", exampleWith("NODE    Source NH2CL 2.5", "NODE    Nowhere NH2CL 2.5"), 506, 405,
       "Nowhere"},
      {"undefined pattern", exampleWith("[REPORT]", "[SOURCES]\n CONC Source AS3 2 P9\n[REPORT]"), 506, 405,
       "P9"},
      {"unknown source kind", exampleWith("[REPORT]", "[SOURCES]\n FOO Source AS3 2\n[REPORT]"), 506, 403,
       "FOO Source"},
      {"negative time step", exampleWith("TIMESTEP   360", "TIMESTEP   -5"), 506, 404, "TIMESTEP"},
      {"too few pipe expressions", exampleWith("  FORMULA AStot  AS3 + AS5\n\n[TANKS]", "\n[TANKS]"), 507, 0,
       ""},
      {"too few tank expressions", exampleWith("  FORMULA AStot  AS3 + AS5\n\n[QUALITY]", "\n[QUALITY]"), 508,
       0, ""},
      {"wall species in a tank",
       exampleWith("  FORMULA AStot  AS3 + AS5\n\n[QUALITY]",
                   "  FORMULA AStot  AS3 + AS5\n  EQUIL AS5s AS5s-1\n\n[QUALITY]"),
       508, 0, "EQUIL AS5s"},
      {"compiler", exampleWith("TIMESTEP   360", "TIMESTEP   360\n COMPILER VC"), 522, 0, ""},
      {"pattern without factors", exampleWith("[REPORT]", kPatternWithoutFactors), 506, 402, " P1\n"},
  };
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_refused");
  const std::filesystem::path dir = scratchDir.path();
  const std::string inp = sharedNetwork("msx_example.inp").string();
  for (const RefusedInput& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string msx = (dir / "bad.msx").string();
    const std::string rpt = (dir / "bad.rpt").string();
    std::filesystem::remove(rpt);
    writeMsxText(msx, c.text);
    ASSERT_EQ(MSXENopen(inp.c_str(), rpt.c_str(), ""), 0);
    EXPECT_EQ(MSXopen(msx.c_str()), c.code);
    int count = -1;
    EXPECT_EQ(MSXgetcount(MSX_SPECIES, &count), 519) << "a refused model is not open";
    EXPECT_EQ(MSXENclose(), 0);
    const std::string report = readMsxText(rpt);
    char text[256] = {};
    MSXgeterror(c.lineCode != 0 ? c.lineCode : c.code, text, 255);
    EXPECT_NE(report.find(text), std::string::npos) << report;
    if (!c.marker.empty()) {
      const int line = lineOf(c.text, c.marker);
      ASSERT_GT(line, 0);
      EXPECT_NE(report.find("at line " + std::to_string(line) + " of MSX input file" + c.reason),
                std::string::npos)
          << report;
    }
  }
  std::filesystem::remove_all(dir);
}

// Inputs the reference refuses are refused here too (the reference accepts some that we refuse:
// long lines it cuts, cyclic terms, unknown sections and keywords it skips).
TEST(EpanetMsxInput, RefusedWhereTheReferenceRefuses) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const std::vector<std::pair<std::string, std::string>> edits = {
      {"CONSTANT Ka   10.0", "CONSTANT Ka   1x0"},
      {"BULK NH2CL MG", "BULK NH2CL MG\n BULK AS3 MG"},
      {"  FORMULA AStot  AS3 + AS5\n\n[TANKS]", "\n[TANKS]"},
      {"  FORMULA AStot  AS3 + AS5\n\n[QUALITY]", "\n[QUALITY]"},
      {"Ks       K1/K2", "Ks       K1 K2"},
      {"Ks       K1/K2", "Ks       K1/"},
      {"Ks       K1/K2", "Ks       sin K1"},
      {"CONSTANT Smax 50", "CONSTANT Smax 50\n CONSTANT Re 2"},
      {"NODE    Source NH2CL 2.5", "NODE    Nowhere NH2CL 2.5"},
      {"RATE    NH2CL  -Kb*NH2CL\n", "RATE    NH2CL  -Kb*NH2CL\n RATE NH2CL -Kb\n"},
      {"RATE    NH2CL  -Kb*NH2CL", "RATE    nh2cl  -Kb*NH2CL"},
      {"TIMESTEP   360", "TIMESTEP   360\n COMPILER VC"},
      {"TIMESTEP   360", "TIMESTEP   -5"},
      {"[REPORT]", "[SOURCES]\n CONC Source AS3 2 P9\n[REPORT]"},
      {"[REPORT]", "[SOURCES]\n FOO Source AS3 2\n[REPORT]"},
      {"Ks       K1/K2", "Ks       FOO(K1)"},
      {"[REPORT]", kPatternWithoutFactors},
  };
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_refused_ref");
  const std::filesystem::path dir = scratchDir.path();
  const std::string inp = sharedNetwork("msx_example.inp").string();
  std::vector<std::vector<std::string>> commands;
  for (std::size_t i = 0; i < edits.size(); ++i) {
    const std::string msx = (dir / ("bad" + std::to_string(i) + ".msx")).string();
    writeMsxText(msx, exampleWith(edits[i].first, edits[i].second));
    commands.push_back({"msx", inp, msx});
  }
  const ReferenceEngineResult ref = runReferenceEngineBatch(commands);
  ASSERT_TRUE(ref.ok()) << ref.error;
  for (std::size_t i = 0; i < edits.size(); ++i) {
    SCOPED_TRACE(edits[i].second);
    const int refCode = static_cast<int>(ref.document->at(i)["open"].numberOr(-1));
    ASSERT_NE(refCode, 0) << "the reference accepts it";
    ASSERT_EQ(MSXENopen(inp.c_str(), "", ""), 0);
    EXPECT_EQ(MSXopen(commands[i][2].c_str()), refCode);
    EXPECT_EQ(MSXENclose(), 0);
  }
  std::filesystem::remove_all(dir);
}

// A chain of terms as long as a file may hold, each reading the one declared after it, is ordered
// (a formula reading its first term takes the last one's value at every node and link), and with
// its last term reading its first it is refused as a circle.
TEST(EpanetMsxInput, LongChainsOfTermsAreOrdered) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  constexpr int kTerms = 50000;
  const auto chain = [](const std::string& last) {
    std::string m = "[OPTIONS]\n RATE_UNITS HR\n TIMESTEP 3600\n[SPECIES]\n BULK F MG\n[TERMS]\n";
    for (int i = 1; i < kTerms; ++i)
      m += " t" + std::to_string(i) + " t" + std::to_string(i + 1) + "\n";
    m += " t" + std::to_string(kTerms) + " " + last + "\n";
    return m + "[PIPES]\n FORMULA F t1\n[TANKS]\n FORMULA F t1\n[END]\n";
  };
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_long_chain");
  const std::string inp = sharedNetwork("msx_example.inp").string();
  const std::string hyd = (scratchDir / "own.hyd").string();
  const std::string msx = (scratchDir / "chain.msx").string();
  ASSERT_EQ(writeOwnHydraulics(inp, hyd), 0);
  writeMsxText(msx, chain("2.5"));
  const MsxRun run = runOurMsx(inp, msx, hyd);
  ASSERT_EQ(run.open, 0);
  ASSERT_EQ(run.init, 0);
  ASSERT_FALSE(run.steps.empty());
  for (const auto& rows : {run.steps.back().node, run.steps.back().link}) {
    for (const std::vector<double>& row : rows)
      EXPECT_DOUBLE_EQ(row[0], 2.5);
  }
  writeMsxText(msx, chain("t1"));
  ASSERT_EQ(MSXENopen(inp.c_str(), "", ""), 0);
  EXPECT_EQ(MSXopen(msx.c_str()), 506);
  EXPECT_EQ(MSXENclose(), 0);
}

TEST(EpanetMsxInput, LongIdentifiersStayWhole) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const std::string id(300, 'x');
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_long_id");
  const std::filesystem::path dir = scratchDir.path();
  const std::string msx = (dir / "long.msx").string();
  writeMsxText(msx, exampleWith("CONSTANT Smax 50", "CONSTANT Smax 50\n CONSTANT " + id + " 1"));
  ASSERT_EQ(MSXENopen(sharedNetwork("msx_example.inp").string().c_str(), "", ""), 0);
  ASSERT_EQ(MSXopen(msx.c_str()), 0);
  int len = 0;
  EXPECT_EQ(MSXgetIDlen(MSX_CONSTANT, 6, &len), 0);
  EXPECT_EQ(len, 300);
  // The length given counts the characters besides the terminator: a buffer sized from
  // MSXgetIDlen takes the identifier whole.
  std::vector<char> buffer(301, '\0');
  EXPECT_EQ(MSXgetID(MSX_CONSTANT, 6, buffer.data(), len), 0);
  EXPECT_EQ(std::string(buffer.data()), id);
  // A buffer too small is refused, not filled with a cut identifier.
  EXPECT_EQ(MSXgetID(MSX_CONSTANT, 6, buffer.data(), len - 1), 518);
  EXPECT_EQ(buffer[0], '\0');
  int index = 0;
  EXPECT_EQ(MSXgetindex(MSX_CONSTANT, id.c_str(), &index), 0);
  EXPECT_EQ(index, 6);
  EXPECT_EQ(MSXENclose(), 0);
  std::filesystem::remove_all(dir);
}

// A units text longer than MSXgetspecies's 16 bytes is cut to fit them with its end.
TEST(EpanetMsxInput, LongUnitsFitTheirBuffer) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_long_units");
  const std::string msx = (scratchDir / "units.msx").string();
  writeMsxText(msx, exampleWith("BULK NH2CL MG", "BULK NH2CL " + std::string(40, 'u')));
  ASSERT_EQ(MSXENopen(sharedNetwork("msx_example.inp").string().c_str(), "", ""), 0);
  ASSERT_EQ(MSXopen(msx.c_str()), 0);
  char units[16];
  int type = -1;
  EXPECT_EQ(MSXgetspecies(5, &type, units, nullptr, nullptr), 0);
  EXPECT_EQ(std::string(units), std::string(15, 'u'));
  EXPECT_EQ(MSXENclose(), 0);
}

}  // namespace
}  // namespace velto::test
