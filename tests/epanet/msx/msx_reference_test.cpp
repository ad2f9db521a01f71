// The multi-species engine against the reference's, over the reference's own hydraulics: every
// step's time and every species at every node and link.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <utility>

#include "msx_engine.h"
#include "msx_run_util.h"
#include "network_generator.h"
#include "reference_engine.h"
#include "test_paths.h"
#include "velto_epanet.h"

namespace velto::test {
namespace {

// Known differences on Net3 with the arsenic model (of about 259,000 values per run). With full
// coupling the runs agree but for one value where the reference's own equilibrium gives -1e-07 on
// a pipe wall at 50 ug/m2 (pipe 199, 4.3 h). Euler differs on one wall value by 0.2 % just past
// the tolerance (pipe 199, 23.1 h). The Rosenbrock runs differ on small adsorbed values where
// the two step-size controls part (pipes 149 to 285, 4.5 to 5 h, up to 4 %).
constexpr int kNet3UncoupledKnown = 0;
constexpr int kNet3CoupledKnown = 1;
constexpr int kNet3EulerKnown = 1;
constexpr int kNet3RosenbrockKnown = 34;

// `known`: how many of the run's values may differ, a documented difference of the engines (see
// the cases); every other value must agree and every step time match. `every`: only every nth
// step and the last are compared (a long run's values fill gigabytes otherwise).
void checkMsxAgainstReference(const std::string& inp, const std::string& msx, int known = 0,
                              const std::vector<MsxReferenceDrop>& drops = {}, int every = 1) {
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_reference");
  const std::filesystem::path dir = scratchDir.path();
  const std::string hyd = (dir / "reference.hyd").string();
  std::string error;
  ASSERT_TRUE(writeReferenceHydraulics(inp, hyd, error)) << error;
  const ReferenceEngineResult ref = runReferenceEngine({"msx", inp, msx, "--every", std::to_string(every)});
  ASSERT_TRUE(ref.ok()) << ref.error;
  const Json& doc = *ref.document;
  ASSERT_EQ(doc["error"].numberOr(-1), 0) << inp << " " << msx;
  const MsxRun ours = runOurMsx(inp, msx, hyd, "", every);
  ASSERT_EQ(ours.enOpen, 0);
  ASSERT_EQ(ours.open, 0);
  ASSERT_EQ(ours.hydfile, 0);
  ASSERT_EQ(ours.init, 0);
  std::string report;
  const int bad = compareMsxRuns(ours, doc, report, drops);
  EXPECT_LE(bad, known) << inp << " " << msx << ":\n" << report;
  if (known > 0 && bad > 0)
    std::printf("%s: %d values outside the tolerance (known: %d)\n%s", msx.c_str(), bad, known,
                report.c_str());
  std::filesystem::remove_all(dir);
}

TEST(EpanetMsxReference, ExampleNetwork) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  checkMsxAgainstReference(sharedNetwork("msx_example.inp").string(),
                           sharedNetwork("msx_example.msx").string());
}

TEST(EpanetMsxReference, Net3Arsenic) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  checkMsxAgainstReference(sharedNetwork("Net3.inp").string(), sharedNetwork("Net3_arsenic.msx").string(),
                           kNet3UncoupledKnown);
}

// Dispersion crosses the nodes: each junction's concentration is the one into which the
// dispersive fluxes of its pipes add up to nothing, reservoirs and tanks keep theirs, a junction
// with a source of a species keeps that species' water that left it, and one with a source of
// another species takes it from the pipes flowing into it. Each row changes tens to
// thousands of the reference's own values against the same model without [DIFFUSIVITY]; when
// dispersion stayed inside each pipe, the line's middle pipe kept its pulse and the nodes next to
// it showed no more than the water that flowed into them.
struct MsxDispersionCase {
  const char* name;
  const char* inp;  // nullptr: the shared network
  const char* network;
  const char* msx;
  const char* options;       // added to the model's [OPTIONS]
  const char* diffusivity;   // added at the model's end
  const char* demands = "";  // a [DEMANDS] section put before the network's [END]
};

constexpr const char* kDispersionLine = R"([JUNCTIONS]
 J1 0 0
 J2 0 0
 J3 0 1
[RESERVOIRS]
 R1 100
[PIPES]
 P1 R1 J1 100 12 100
 P2 J1 J2 100 12 100
 P3 J2 J3 100 12 100
[TIMES]
 DURATION 2:00
 HYDRAULIC TIMESTEP 1:00
 QUALITY TIMESTEP 0:01
 REPORT TIMESTEP 0:01
[OPTIONS]
 UNITS GPM
[END]
)";

// A tracer of 10 in the line's middle pipe; the rows give its [DIFFUSIVITY].
constexpr const char* kDispersionPulse = R"([OPTIONS]
 RATE_UNITS MIN
 SOLVER EUL
 TIMESTEP 60
[SPECIES]
 BULK C MG
[PIPES]
 RATE C 0
[TANKS]
 RATE C 0
[QUALITY]
 LINK P2 C 10
[DIFFUSIVITY]
)";

// A line of three pipes at 1 gpm over six hours, the reservoir's tracer creeping in against it;
// kSlowLineEnd draws the water at its first junction, so that only the first pipe flows.
constexpr const char* kSlowLine = R"([JUNCTIONS]
 J1 0 0
 J2 0 0
 J3 0 1
[RESERVOIRS]
 R1 100
[PIPES]
 P1 R1 J1 100 12 100
 P2 J1 J2 100 12 100
 P3 J2 J3 100 12 100
[TIMES]
 DURATION 6:00
 HYDRAULIC TIMESTEP 1:00
 QUALITY TIMESTEP 0:05
 REPORT TIMESTEP 0:05
[OPTIONS]
 UNITS GPM
[END]
)";

constexpr const char* kSlowLineEnd = "[DEMANDS]\n J1 1\n J3 0\n";

// The dispersing tracer TR and a species X that does not disperse; the rows add a source.
constexpr const char* kSlowLineTracer = R"([OPTIONS]
 RATE_UNITS HR
 SOLVER EUL
 TIMESTEP 300
 PECLET 1000
[SPECIES]
 BULK TR MG
 BULK X MG
[PIPES]
 RATE TR 0
 RATE X 0
[TANKS]
 RATE TR 0
 RATE X 0
[QUALITY]
 NODE R1 TR 1
[DIFFUSIVITY]
 TR 1.0
)";

// One pipe of 6 in from a reservoir to a junction drawing 6 gpm.
constexpr const char* kTurbulentPipe = R"([JUNCTIONS]
 J1 0 6
[RESERVOIRS]
 R1 100
[PIPES]
 P1 R1 J1 1000 6 100
[TIMES]
 DURATION 6:00
 HYDRAULIC TIMESTEP 1:00
 QUALITY TIMESTEP 0:01
 REPORT TIMESTEP 0:01
[OPTIONS]
 UNITS GPM
[END]
)";

// The pipe's water at 10, the reservoir's at 0: a front that disperses from the pipe's start.
constexpr const char* kFrontInAPipe = R"([OPTIONS]
 RATE_UNITS MIN
 SOLVER EUL
 TIMESTEP 60
[SPECIES]
 BULK C MG
[PIPES]
 RATE C 0
[TANKS]
 RATE C 0
[QUALITY]
 LINK P1 C 10
[DIFFUSIVITY]
 C 1.0
)";

const MsxDispersionCase kDispersionCases[] = {
    // A pulse in the middle pipe of three at 1 gpm (laminar): it spreads into the pipes on either
    // side, against the flow too (611 of 840 values change).
    {"LineOfThreePipesRelative", kDispersionLine, nullptr, kDispersionPulse, "", " C 1.0\n"},
    // The same with a fixed coefficient (600 of 840).
    {"LineOfThreePipesFixed", kDispersionLine, nullptr, kDispersionPulse, "", " C 1e6 FIXED\n"},
    // A tracer boosted to 10 at the line's first junction over a day: the junction keeps the
    // boosted water and the pipe upstream of it takes it up against the flow (1,326 of 2,016).
    {"BoosterOnALine", R"([JUNCTIONS]
 J1 0 0
 J2 0 0
 J3 0 1
[RESERVOIRS]
 R1 100
[PIPES]
 P1 R1 J1 100 12 100
 P2 J1 J2 100 12 100
 P3 J2 J3 100 12 100
[TIMES]
 DURATION 24:00
 HYDRAULIC TIMESTEP 1:00
 QUALITY TIMESTEP 0:05
 REPORT TIMESTEP 0:05
[OPTIONS]
 UNITS GPM
[END]
)",
     nullptr, R"([OPTIONS]
 RATE_UNITS HR
 SOLVER EUL
 TIMESTEP 300
 PECLET 1000
[SPECIES]
 BULK TR MG
[PIPES]
 RATE TR 0
[TANKS]
 RATE TR 0
[SOURCES]
 SETPOINT J1 TR 10
[DIFFUSIVITY]
 TR 1.0
)",
     "", ""},
    // A reservoir's water through a junction into pipes of three diameters (337 of 840).
    {"JunctionOfThreeDiameters", R"([JUNCTIONS]
 J1 0 0
 J2 0 2
 J3 0 2
[RESERVOIRS]
 R1 100
[PIPES]
 P1 R1 J1 150 12 100
 P2 J1 J2 120 8 100
 P3 J1 J3 90 6 100
[TIMES]
 DURATION 2:00
 HYDRAULIC TIMESTEP 1:00
 QUALITY TIMESTEP 0:01
 REPORT TIMESTEP 0:01
[OPTIONS]
 UNITS GPM
[END]
)",
     nullptr, R"([OPTIONS]
 RATE_UNITS MIN
 SOLVER EUL
 TIMESTEP 60
[SPECIES]
 BULK C MG
[PIPES]
 RATE C 0
[TANKS]
 RATE C 0
[QUALITY]
 NODE R1 C 2
[DIFFUSIVITY]
 C 1.0
)",
     "", ""},
    // A branch to a tank, a dead end and a standing pipe; three species reacting under RK5, in
    // flows from laminar to turbulent as the tank fills (342 of 2,340).
    {"BranchToATank", R"([JUNCTIONS]
 J1 0 0
 J2 0 2
 J3 0 0
 J4 0 1
 J5 0 0
[RESERVOIRS]
 R1 100
[TANKS]
 T1 80 10 0 20 20 0
[PIPES]
 P1 R1 J1 150 12 100
 P2 J1 J2 120 8 100
 P3 J1 J3 90 6 100
 P4 J3 T1 200 10 100
 P5 J2 J4 80 4 100
 P6 J4 J5 60 4 100
[TIMES]
 DURATION 1:00
 HYDRAULIC TIMESTEP 0:20
 QUALITY TIMESTEP 0:01
 REPORT TIMESTEP 0:01
[OPTIONS]
 UNITS GPM
[END]
)",
     nullptr, R"([OPTIONS]
 RATE_UNITS MIN
 SOLVER RK5
 TIMESTEP 60
[SPECIES]
 BULK C MG
 BULK K MG
 BULK AGE HR
[COEFFICIENTS]
 CONSTANT kd 0.01
[PIPES]
 RATE C -kd*C
 RATE K 0
 RATE AGE 1/60
[TANKS]
 RATE C -kd*C
 RATE K 0
 RATE AGE 1/60
[QUALITY]
 NODE R1 C 2
 LINK P3 K 5
 LINK P6 K 8
 NODE T1 C 1
[DIFFUSIVITY]
 C 1.0
 K 2000000 FIXED
 AGE 0.8
)",
     "", ""},
    // A mass booster at the junction where a main meets a slow branch that disperses (PECLET 10):
    // the junction shows the boosted water (42 of 420).
    {"SourceHoldsItsJunction", R"([JUNCTIONS]
 J5 0 0
 J6 0 0.3
 J4 0 200
[RESERVOIRS]
 R1 100
[PIPES]
 P1 R1 J5 500 12 100
 P2 J5 J6 700 10 100
 P3 J5 J4 900 10 100
[TIMES]
 DURATION 1:00
 HYDRAULIC TIMESTEP 1:00
 QUALITY TIMESTEP 0:01
 REPORT TIMESTEP 0:01
[OPTIONS]
 UNITS GPM
[END]
)",
     nullptr, R"([OPTIONS]
 RATE_UNITS MIN
 SOLVER EUL
 TIMESTEP 60
 PECLET 10
[SPECIES]
 BULK C MG
[PIPES]
 RATE C 0
[TANKS]
 RATE C 0
[SOURCES]
 MASS J5 C 50
[QUALITY]
 NODE R1 C 0.5
 LINK P1 C 0.5
 LINK P3 C 0.5
[DIFFUSIVITY]
 C 0.5
)",
     "", ""},
    // The same junction fed by a pump, its booster adding another species: with no dispersing pipe
    // flowing into it, the junction keeps the water that left it for the dispersing species too
    // (67 of 840 differ when it does not).
    {"SourceOfAnotherSpeciesHoldsItsJunction", R"([JUNCTIONS]
 J5 0 0
 J6 0 0.3
 J4 0 200
[RESERVOIRS]
 R1 100
[PIPES]
 P2 J5 J6 700 10 100
 P3 J5 J4 900 10 100
[PUMPS]
 PU1 R1 J5 POWER 5
[TIMES]
 DURATION 1:00
 HYDRAULIC TIMESTEP 1:00
 QUALITY TIMESTEP 0:01
 REPORT TIMESTEP 0:01
[OPTIONS]
 UNITS GPM
[END]
)",
     nullptr, R"([OPTIONS]
 RATE_UNITS MIN
 SOLVER EUL
 TIMESTEP 60
 PECLET 10
[SPECIES]
 BULK C MG
 BULK T MG
[PIPES]
 RATE C 0
 RATE T 0
[TANKS]
 RATE C 0
 RATE T 0
[SOURCES]
 MASS J5 T 50
[QUALITY]
 NODE R1 C 0.5
 LINK P3 C 0.5
[DIFFUSIVITY]
 C 0.5
)",
     "", ""},
    // A junction with a source of another species, on a slow line: it takes the tracer from the
    // pipe flowing into it alone, as if the pipe leaving it took nothing (88 of 1,008 differ when
    // it keeps the water that left it, 59 when it is balanced over both pipes).
    {"SourceOfAnotherSpeciesOnALine", kSlowLine, nullptr, kSlowLineTracer, "",
     "[SOURCES]\n SETPOINT J1 X 10\n"},
    // The same junction at the line's end, its source a concentration, which changes nothing there:
    // it shows the end of the pipe flowing into it all the same (61 of 1,008 differ when it keeps
    // the water that left it).
    {"SourceOfAnotherSpeciesAtALineEnd", kSlowLine, nullptr, kSlowLineTracer, "",
     "[SOURCES]\n CONC J1 X 10\n", kSlowLineEnd},
    // A source of the dispersing species holds its junction whatever its kind, a concentration
    // that changes nothing there too (61 of 1,008 differ when it does not).
    {"ConcentrationSourceHoldsItsJunction", kSlowLine, nullptr, kSlowLineTracer, "",
     "[SOURCES]\n CONC J1 TR 10\n", kSlowLineEnd},
    // A junction S with a source of another species between two slow pipes, fed mostly by a fast
    // one: the junctions are solved with S at the water that left it, and then S takes the tracer
    // from the slow pipe flowing into it, which the pipe leaving it takes up too (694 of 5,280
    // differ when that pipe keeps the water that left S, 1,173 when S keeps it).
    {"SourceOfAnotherSpeciesBetweenSlowPipes", R"([JUNCTIONS]
 U 0 0
 S 0 200
 M 0 0
 E 0 0.5
[RESERVOIRS]
 R1 100
 R2 100
[PIPES]
 PB R1 S 100 12 100
 P0 R2 U 100 12 100
 P1 U S 2000 2 100
 P2 S M 5 6 100
 P3 M E 300 6 100
[TIMES]
 DURATION 4:00
 HYDRAULIC TIMESTEP 1:00
 QUALITY TIMESTEP 0:01
 REPORT TIMESTEP 0:01
[OPTIONS]
 UNITS GPM
[END]
)",
     nullptr, R"([OPTIONS]
 RATE_UNITS MIN
 SOLVER EUL
 TIMESTEP 60
 PECLET 10
[SPECIES]
 BULK C MG
 BULK X MG
[PIPES]
 RATE C 0
 RATE X 0
[TANKS]
 RATE C 0
 RATE X 0
[SOURCES]
 MASS S X 50
[QUALITY]
 NODE R1 C 1
 LINK PB C 1
[DIFFUSIVITY]
 C 1.0
)",
     "", ""},
    // A turbulent pipe whose Peclet number lies by the threshold, at Re 3,095 and (30 gpm) 15,473:
    // it disperses below PECLET 770 (the reference's own number 767.16), and not above 4,369
    // (4,373.22), as the coefficients follow the reference's law; a fit of it within 1 % put both
    // on the other side (91 and 6 of 1,080 values differ).
    {"TurbulentPipeByThePecletLimit", kTurbulentPipe, nullptr, kFrontInAPipe, " PECLET 770\n", ""},
    {"FasterTurbulentPipeByThePecletLimit", kTurbulentPipe, nullptr, kFrontInAPipe, " PECLET 4369\n", "",
     "[DEMANDS]\n J1 30\n"},
    // The arsenic example dispersing in every pipe (1,753 of 24,000).
    {"ArsenicExampleDispersing", nullptr, "msx_example.inp", nullptr, " PECLET 1e9\n", ""},
};

class EpanetMsxDispersionReference : public ::testing::TestWithParam<MsxDispersionCase> {};

TEST_P(EpanetMsxDispersionReference, DispersionCrossesTheNodesAsTheReferences) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const MsxDispersionCase& c = GetParam();
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_dispersion");
  std::string inp = (scratchDir / "network.inp").string();
  std::string model;
  if (c.network != nullptr) {
    VELTO_REQUIRE_SHARED_NETWORKS();
    inp = sharedNetwork(c.network).string();
    model = readMsxText(sharedNetwork("msx_example.msx").string()) +
            "\n[DIFFUSIVITY]\n AS3 1.0\n NH2CL 0.8\n AS5 20000 FIXED\n";
  } else {
    std::string network = c.inp;
    network.insert(network.rfind("[END]"), c.demands);
    writeMsxText(inp, network);
    model = c.msx;
  }
  model.insert(model.find("[OPTIONS]") + 10, c.options);
  model += c.diffusivity;
  const std::string msx = (scratchDir / "model.msx").string();
  writeMsxText(msx, model);
  checkMsxAgainstReference(inp, msx);
}

INSTANTIATE_TEST_SUITE_P(Cases, EpanetMsxDispersionReference, ::testing::ValuesIn(kDispersionCases),
                         [](const ::testing::TestParamInfo<MsxDispersionCase>& info) {
                           return info.param.name;
                         });

// A step that fails (here an equilibrium left without a root once the water has aged past a
// level) tells the time it set out for and the time left from there, as the reference's does; the
// steps before it agree with the reference's.
TEST(EpanetMsxReference, AFailedStepTellsWhereTheRunGot) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_failed_step");
  const std::string inp = sharedNetwork("msx_example.inp").string();
  const std::string msx = (scratchDir / "aging.msx").string();
  writeMsxText(msx, R"([OPTIONS]
 RATE_UNITS HR
 SOLVER EUL
 TIMESTEP 360
[SPECIES]
 BULK A UG
 BULK E UG
[COEFFICIENTS]
 CONSTANT K 0.5
[PIPES]
 RATE A -K*A
 EQUIL E E - 1 + step(5 - A)*(E*E - E + 2)
[TANKS]
 RATE A -K*A
 RATE E 0
[QUALITY]
 GLOBAL A 10
 GLOBAL E 1
)");
  const std::string hyd = (scratchDir / "reference.hyd").string();
  std::string error;
  ASSERT_TRUE(writeReferenceHydraulics(inp, hyd, error)) << error;
  const ReferenceEngineResult ref = runReferenceEngine({"msx", inp, msx});
  ASSERT_TRUE(ref.ok()) << ref.error;
  const Json& steps = (*ref.document)["steps"];
  ASSERT_GT(steps.size(), 2u);
  const Json failed = steps.at(steps.size() - 1);
  ASSERT_EQ(failed["code"].numberOr(-1), 514);
  ASSERT_GT(failed["t"].numberOr(-1), 0.0);
  const MsxRun ours = runOurMsx(inp, msx, hyd);
  ASSERT_EQ(ours.init, 0);
  ASSERT_EQ(ours.steps.size(), steps.size());
  const MsxStepValues& last = ours.steps.back();
  EXPECT_EQ(last.code, 514);
  EXPECT_EQ(last.t, failed["t"].numberOr(-1));
  EXPECT_EQ(last.tleft, failed["tleft"].numberOr(-1));
  // Up to the failed step, whose water the two engines leave each in its own way.
  MsxRun before = ours;
  before.steps.pop_back();
  Json::Array reached = steps.elements();
  reached.pop_back();
  Json document = *ref.document;
  document.set("steps", Json::array(std::move(reached)));
  std::string report;
  EXPECT_EQ(compareMsxRuns(before, document, report), 0) << report;
}

// The nodes of a flow loop are mixed in the order the reference's engines take them: a node's
// downstream nodes by link index, a loop entered through a link without flow.
TEST(EpanetMsxReference, FlowLoopsAreEnteredAsTheReferenceEntersThem) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  for (const char* inp : {"loop_entry_push_order.inp", "loop_entry_idle_link.inp"})
    checkMsxAgainstReference(sharedNetwork(inp).string(), sharedNetwork("loop_entry_species.msx").string());
}

// Read after MSXinit, before the first step, a link holds the water it starts with: 0 in P1, or 3
// once [QUALITY] gives it LINK P1 A 3, as the reference's own output file reports it at t = 0.
// The reference's MSXgetqual gives the mean of the link's end nodes there (5 either way), its pipes
// holding no water before its first step: a known difference, not copied (it would report water the
// link does not hold). The nodes agree then, and from the first step on the links too.
TEST(EpanetMsxReference, LinkReadBeforeTheFirstStepHoldsItsInitialWater) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_before_first_step");
  const std::string inp = sharedNetwork("msx_link_read_before_first_step.inp").string();
  const std::string hyd = (scratchDir / "reference.hyd").string();
  std::string error;
  ASSERT_TRUE(writeReferenceHydraulics(inp, hyd, error)) << error;
  const std::string model = readMsxText(sharedNetwork("msx_link_read_before_first_step.msx").string());
  for (const double initial : {0.0, 3.0}) {
    const std::string msx = (scratchDir / ("initial_" + std::to_string(initial) + ".msx")).string();
    writeMsxText(msx, initial == 0.0 ? model : model + "\n  LINK  P1  A  3\n");
    const ReferenceEngineResult ref = runReferenceEngine({"msx", inp, msx});
    ASSERT_TRUE(ref.ok()) << ref.error;
    ASSERT_EQ((*ref.document)["error"].numberOr(-1), 0);
    const MsxRun ours = runOurMsx(inp, msx, hyd);
    ASSERT_EQ(ours.init, 0);
    std::string report;
    EXPECT_EQ(compareMsxRuns(ours, *ref.document, report), 0) << msx << ":\n" << report;
    ASSERT_EQ(ours.initial.link.size(), 1U);
    EXPECT_DOUBLE_EQ(ours.initial.link[0][0], initial);
    EXPECT_EQ((*ref.document)["initial"]["link"].at(0).at(0).numberOr(NAN), 5.0) << "the known difference";
  }
}

// Generated: Net3 with each tank model, sources of the four kinds with patterns, parameters
// with pipe and tank values, a conservative, a decaying and a wall species reading Av, Re and
// U, and an equilibrium pair; in US units (Net3) and SI (the example network in CMH).
constexpr const char* kGeneratedNet3Model = R"([OPTIONS]
 AREA_UNITS M2
 RATE_UNITS HR
 SOLVER RK5
 TIMESTEP 300
 RTOL 0.0001
 ATOL 0.0001
[SPECIES]
 BULK Cons MG
 BULK Dec MG
 BULK Ea MG
 BULK Eb MG
 WALL Wl MG
[COEFFICIENTS]
 PARAMETER kd 0.2
 CONSTANT kw 0.05
[TERMS]
 flux kw*Av*Dec*(1 + 0.0*Re*U)
[PIPES]
 RATE Cons 0
 RATE Dec -kd*Dec - flux
 RATE Wl flux*1000
 RATE Ea -0.5*Ea
 EQUIL Eb Eb - 3*Ea
[TANKS]
 RATE Cons 0
 RATE Dec -kd*Dec
 RATE Ea -0.5*Ea
 EQUIL Eb Eb - 3*Ea
[PARAMETERS]
 PIPE 20 kd 2
 TANK 1 kd 0.01
[PATTERNS]
 Pa 1 0.5 2 1.5
 Pb 0 1
[SOURCES]
 CONC River Cons 2 Pa
 MASS 101 Cons 500 Pb
 SETPOINT 123 Dec 1.5
 FLOWPACED 10 Dec 0.5 Pa
[QUALITY]
 GLOBAL Dec 0.5
 NODE Lake Cons 1
 NODE River Dec 2
 NODE Lake Ea 1
 NODE Lake Eb 3
 LINK 40 Ea 2
[END]
)";

class EpanetMsxGeneratedReference : public ::testing::TestWithParam<const char*> {};

TEST_P(EpanetMsxGeneratedReference, Net3WithEveryTankModelAndSource) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_generated");
  const std::filesystem::path dir = scratchDir.path();
  std::string net = readMsxText(sharedNetwork("Net3.inp").string());
  const std::string mixing = "[MIXING]\n;Tank            \tModel\n";
  const std::size_t at = net.find(mixing);
  ASSERT_NE(at, std::string::npos);
  net.insert(at + mixing.size(), GetParam());
  const std::string inp = (dir / "net3.inp").string();
  const std::string msx = (dir / "generated.msx").string();
  writeMsxText(inp, net);
  writeMsxText(msx, kGeneratedNet3Model);
  checkMsxAgainstReference(inp, msx);
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(TankModels, EpanetMsxGeneratedReference,
                         ::testing::Values("", " 1 2COMP 0.4\n 2 FIFO\n 3 LIFO\n",
                                           " 1 LIFO\n 2 2COMP 0.7\n 3 FIFO\n"));

// The same kinds of model in SI units: the example network (CMH) with sources, parameters, a wall
// species under square centimetres reading D, Q, Us and Len, and rates in minutes.
constexpr const char* kGeneratedExampleModel = R"([OPTIONS]
 AREA_UNITS CM2
 RATE_UNITS MIN
 SOLVER ROS2
 COUPLING FULL
 TIMESTEP 600
[SPECIES]
 BULK Cons UG
 BULK Dec MG 0.001 0.001
 WALL Wl MG
[COEFFICIENTS]
 PARAMETER kd 0.01
 CONSTANT kw 0.002
[TERMS]
 shear kw*(1 + 0.0*D*Q*Us*Len)
[PIPES]
 RATE Cons 0
 RATE Dec -kd*Dec - shear*Av*Dec
 RATE Wl shear*Dec
[TANKS]
 RATE Cons 0
 RATE Dec -kd*Dec
[PARAMETERS]
 PIPE 3 kd 0.05
[PATTERNS]
 Pa 1 0.5 2
[SOURCES]
 MASS A Cons 50 Pa
 FLOWPACED B Dec 0.5 Pa
 SETPOINT C Dec 1.2
[QUALITY]
 NODE Source Dec 1
 NODE Source Cons 3
 GLOBAL Wl 0.5
[END]
)";

TEST(EpanetMsxGeneratedReference, ExampleNetworkInSiUnits) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_generated_si");
  const std::filesystem::path dir = scratchDir.path();
  const std::string msx = (dir / "generated.msx").string();
  writeMsxText(msx, kGeneratedExampleModel);
  checkMsxAgainstReference(sharedNetwork("msx_example.inp").string(), msx);
  std::filesystem::remove_all(dir);
}

// A reservoir feeds a short pipe to J1 and a long one on to a second reservoir whose head follows
// `pattern` about the first's, so that the long pipe's flow reverses.
std::string reversingLine(const char* pattern, const char* duration, const char* patternStep,
                          const char* units) {
  return std::string(
             "[JUNCTIONS]\n J1 0 0\n[RESERVOIRS]\n R1 100\n R2 100 HP\n[PIPES]\n P1 R1 J1 20 12 100\n"
             " P2 J1 R2 2000 12 100\n[PATTERNS]\n HP ") +
         pattern + "\n[TIMES]\n Duration " + duration + "\n Hydraulic Timestep 1:00\n Pattern Timestep " +
         patternStep + "\n Quality Timestep 0:05\n[OPTIONS]\n Units " + units + "\n Quality NONE\n[END]\n";
}

// Two reservoirs trading heads every two hours reverse both pipes at 2, 4 and 6 h, the short one
// flushed within each step; a wall species grows from the water. Both engines keep the grown wall
// through every reversal. In P2's second step R2's water (C 2, its wall 0 from the reservoir) joins
// the parcel of the first, whose wall, once pushed along, lies where nothing grew: joined water
// brings no wall of its own, so the parcel keeps that wall over all its length and the growth of
// the step under the new water (0.039 of P2's mean) is not kept, P2's wall still 0 at 600 s, in
// both engines; every value agrees at every step.
TEST(EpanetMsxGeneratedReference, WallThroughReversals) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_generated_reversals");
  const std::filesystem::path dir = scratchDir.path();
  const std::string inp = (dir / "reversing.inp").string();
  const std::string msx = (dir / "wall.msx").string();
  writeMsxText(inp, reversingLine("1.1 0.9", "8:00", "2:00", "GPM"));
  if (getenv("MSXCASE"))
    writeMsxText(msx, readMsxText(getenv("MSXCASE")));
  else
    writeMsxText(msx, R"([OPTIONS]
 AREA_UNITS FT2
 RATE_UNITS HR
 SOLVER EUL
 TIMESTEP 300
[SPECIES]
 BULK C MG
 WALL W MG
[PIPES]
 RATE C 0
 RATE W 0.5*C
[TANKS]
 RATE C 0
[QUALITY]
 NODE R1 C 1
 NODE R2 C 2
[END]
)");
  checkMsxAgainstReference(inp, msx);
  std::filesystem::remove_all(dir);
}

// A biofilm on the wall of a thin pipe whose low flow reverses every few hours and stands between
// (CMH, flows from -0.03 to +0.034 m3/h): the wall takes up the water's A and releases it again.
// Each piece of the water a pipe starts with lies against a wall of its own, which grows as the
// water before it reacted, and reacts with that wall: so at every step size ours follows the
// reference's. Where the pieces but the last were one parcel with the mean of their walls,
// 13,314 values differed at 60 s, 2,666 at 300 s and 856 at 900 s (the biofilm of P2 at 72 h
// 14.42 against 14.02 at 60 s), and generated seed 8's wall in pipe 285, at a reversal after 1 h,
// was taken for a wall the reference loses there.
class EpanetMsxBiofilmReference : public ::testing::TestWithParam<int> {};

TEST_P(EpanetMsxBiofilmReference, ABiofilmInAPipeWhoseLowFlowReverses) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_biofilm_reversals");
  const std::string inp = (scratchDir / "reversing.inp").string();
  const std::string msx = (scratchDir / "biofilm.msx").string();
  writeMsxText(inp, reversingLine("1.01 0.99 1.02 0.98", "72:00", "3:00", "CMH"));
  writeMsxText(msx, "[OPTIONS]\n AREA_UNITS M2\n RATE_UNITS HR\n SOLVER RK5\n TIMESTEP " +
                        std::to_string(GetParam()) + R"(
[SPECIES]
 BULK A MG
 WALL B MG
[COEFFICIENTS]
 CONSTANT ka 0.5
 CONSTANT kd 0.05
[PIPES]
 RATE A -ka*A + kd*B*Av
 RATE B ka*A/Av - kd*B
[TANKS]
 RATE A 0
[QUALITY]
 NODE R1 A 1
 NODE R2 A 2
[END]
)");
  checkMsxAgainstReference(inp, msx);
}

INSTANTIATE_TEST_SUITE_P(Steps, EpanetMsxBiofilmReference, ::testing::Values(60, 300, 900));

// A small town as users draw one: a pumped river, two tanks that fill while the pump runs and
// drain while it stands, a closed pipe, and a dead end without demand.
constexpr const char* kUserTown = R"([JUNCTIONS]
 J1 10 0
 J2 10 150 DP
 J3 10 200 DP
 J4 10 0
[RESERVOIRS]
 River 50
[TANKS]
 T1 60 8 2 15 40 0
 T2 60 6 1 12 30 0
[PUMPS]
 PU River J1 HEAD C1
[PIPES]
 P1 J1 J2 2000 10 100
 P2 J2 T1 1500 8 100
 P3 J2 J3 2500 8 100
 P4 J1 J3 1000 6 100 CLOSED
 P5 J3 T2 1200 8 100
 P6 J3 J4 500 6 100
[CURVES]
 C1 600 120
[PATTERNS]
 DP 0.3 0.5 1.2 1.8 1.5 0.6
[CONTROLS]
 LINK PU CLOSED AT TIME 4
 LINK PU OPEN AT TIME 9
 LINK PU CLOSED AT TIME 14
 LINK PU OPEN AT TIME 19
[TIMES]
 Duration 24:00
 Hydraulic Timestep 1:00
 Pattern Timestep 2:00
 Quality Timestep 0:05
[OPTIONS]
 Units GPM
 Quality NONE
[END]
)";

// Per species (in the model's order), the single-species run it is held to: its mode arguments.
// Our run of `msx` on `inp` over the hydraulics the reference writes to `hyd`; a fatal failure
// when either cannot run.
void runOverTheReferenceHydraulics(const std::string& inp, const std::string& msx, const std::string& hyd,
                                   MsxRun& ours) {
  std::string error;
  ASSERT_TRUE(writeReferenceHydraulics(inp, hyd, error)) << error;
  ours = runOurMsx(inp, msx, hyd);
  ASSERT_EQ(ours.init, 0);
  ASSERT_FALSE(ours.steps.empty());
}

using SingleSpeciesRuns = std::vector<std::vector<std::string>>;

// Holds our run's species, step by step, to the reference's single-species runs of the same
// network from `from` to `to` (s), at every node but J1, which stands while the town's pump is off
// and which the multi-species engines show as the mean of the water next to it. Returns the values
// that differ.
int compareWithSingleSpecies(const MsxRun& ours, const std::string& inp, const SingleSpeciesRuns& runs,
                             std::ostringstream& report, double from = 0.0, double to = 1e12) {
  int bad = 0;
  for (std::size_t s = 0; s < runs.size(); ++s) {
    std::vector<std::string> args{"qualitysteps", inp};
    args.insert(args.end(), runs[s].begin(), runs[s].end());
    const ReferenceEngineResult ref = runReferenceEngine(args);
    EXPECT_TRUE(ref.ok()) << ref.error;
    if (!ref.ok())
      return -1;
    const Json& doc = *ref.document;
    EXPECT_EQ(doc["error"].numberOr(-1), 0);
    std::map<double, Json> quality;
    for (const Json& sample : doc["samples"].elements())
      quality[sample["t"].numberOr(-1)] = sample["node"]["quality"];
    // The single-species run is read at the start of each of its steps: up to our last but one.
    for (std::size_t i = 0; i + 1 < ours.steps.size(); ++i) {
      const MsxStepValues& step = ours.steps[i];
      if (step.t < from || step.t > to)
        continue;
      const auto at = quality.find(step.t);
      EXPECT_NE(at, quality.end()) << "no single-species step at t=" << step.t;
      if (at == quality.end())
        return -1;
      for (std::size_t n = 0; n < step.node.size(); ++n) {
        const std::string id = doc["nodeIds"].at(n).asString();
        if (id == "J1")
          continue;
        const double r = at->second.at(n).numberOr(NAN);
        if (!(std::fabs(step.node[n][s] - r) <= 0.01 + 0.001 * std::fabs(r)) && bad++ < 12)
          report << "t=" << step.t << " node " << id << " species " << s + 1 << ": ours " << step.node[n][s]
                 << ", single-species " << r << "\n";
      }
    }
  }
  return bad;
}

// A value worked out by hand for a node's or link's species, from its ID; NAN where none is.
using HandValue = double (*)(const std::string& id, bool node, int species);

struct MsxUserSystem {
  const char* name;
  const char* mixing;  // the town's [MIXING] lines
  const char* model;
  // Sections put before the town's [TIMES]; a replacement for its [TANKS] lines.
  const char* sections = "";
  const char* tanks = nullptr;
  // Held to the reference's multi-species run; per species to a single-species run of the town
  // from `from` to `to` (s); and to values by hand, the same at every step from `from`.
  bool reference = true;
  SingleSpeciesRuns singleSpecies = {};
  HandValue hand = nullptr;
  double from = 0.0;
  double to = 1e12;
  // A shared network in place of the town, as it is (mixing, sections and tanks are the town's).
  const char* network = nullptr;
  // A network's text in place of the town, as it is.
  const char* inp = nullptr;
};

// The town with T1 able to run empty, and a chlorine decaying at 0.1 per hour as the
// single-species runs' bulk coefficient of -2.4 per day.
constexpr const char* kT1EmptiesTanks = " T1 60 8 0 15 20 0\n T2 60 6 1 12 30 0\n";
constexpr const char* kDecayingC = R"([OPTIONS]
 RATE_UNITS HR
 SOLVER EUL
 TIMESTEP 300
[SPECIES]
 BULK C MG
[PIPES]
 RATE C -0.1*C
[TANKS]
 RATE C -0.1*C
[QUALITY]
 NODE River C 1
[END]
)";
// The same with T1 starting with it: a last-in first-out tank's oldest water is the last to go.
const char* decayingCStartingInT1() {
  static const std::string model = [] {
    std::string m = kDecayingC;
    return m.insert(m.find("[END]"), " NODE T1 C 1\n");
  }();
  return model.c_str();
}

// The same with a booster at T1.
const char* decayingCBoostedAtT1() {
  static const std::string model = [] {
    std::string m = kDecayingC;
    return m.insert(m.find("[QUALITY]"), "[SOURCES]\n SETPOINT T1 C 0.6\n");
  }();
  return model.c_str();
}

// T1 runs empty and stands so from 6.7 h to 8.75 h: the whole run against the reference's, and that
// time against the single-species run of the same chlorine (`sections` give it to the town).
MsxUserSystem tankRunsEmpty(const char* name, const char* mixing, const char* model, const char* sections) {
  return {name, mixing, model, sections, kT1EmptiesTanks, true, {{"--chem"}}, nullptr, 24300.0, 31500.0};
}

// A water age in hours.
constexpr const char* kAgeInHours = R"([OPTIONS]
 RATE_UNITS HR
 SOLVER EUL
 TIMESTEP 300
[SPECIES]
 BULK AGE HR
[PIPES]
 RATE AGE 1
[TANKS]
 RATE AGE 1
[END]
)";

// The same, its parcels joined within 0.5155256845773176 h (see
// NewWaterAtTheEdgeOfTheToleranceJoinsAsInThePipesOwnVolume).
const char* ageInHoursJoiningWithin() {
  static const std::string model = [] {
    std::string m = kAgeInHours;
    const std::string species = " BULK AGE HR\n";
    return m.replace(m.find(species), species.size(), " BULK AGE HR 0.5155256845773176 0.001\n");
  }();
  return model.c_str();
}

// Systems users write on the town, each of a kind the engines once parted on.
const MsxUserSystem kUserSystems[] = {
    // Boosters at tanks act on the water leaving the tank, not on what the tank holds.
    {"TankSources", "", R"([OPTIONS]
 AREA_UNITS FT2
 RATE_UNITS HR
 SOLVER EUL
 TIMESTEP 300
[SPECIES]
 BULK A MG
 BULK B MG
 BULK C MG
[PIPES]
 RATE A -0.1*A
 RATE B 0
 RATE C -0.05*C
[TANKS]
 RATE A -0.1*A
 RATE B 0
 RATE C -0.05*C
[SOURCES]
 FLOWPACED T1 A 0.5
 MASS T2 B 200
 SETPOINT T1 C 1.5
[QUALITY]
 GLOBAL A 0.2
 NODE River C 0.3
[END]
)"},
    // The [TANKS] formulas hold at every node, with the tank's parameters in a tank (k's global
    // value is 0, what the reference's engine takes at every other node: see
    // ParametersTakeTheirGlobalValue); a plug-flow tank shows its newest parcel as it came in.
    {"FormulasDifferInTanks", " T2 LIFO\n", R"([OPTIONS]
 AREA_UNITS FT2
 RATE_UNITS HR
 SOLVER RK5
 TIMESTEP 300
[SPECIES]
 BULK CL2 MG
 BULK F MG
 BULK G MG
[COEFFICIENTS]
 PARAMETER k 0
[PIPES]
 RATE CL2 -0.2*CL2
 FORMULA F 2*CL2
 FORMULA G CL2 + 1
[TANKS]
 RATE CL2 -0.1*CL2
 FORMULA F k*CL2
 FORMULA G 0
[PARAMETERS]
 TANK T1 k 7
[QUALITY]
 NODE River CL2 1
[END]
)"},
    // Units of any text: a water age in hours, a tracer without units.
    {"AnyUnits", " T1 FIFO\n", R"([OPTIONS]
 RATE_UNITS HR
 TIMESTEP 300
[SPECIES]
 BULK AGE HR
 BULK TR NONE
 BULK CL mg/L
[PIPES]
 RATE AGE 1
 RATE TR 0
 RATE CL -0.3*CL
[TANKS]
 RATE AGE 1
 RATE TR 0
 RATE CL -0.3*CL
[QUALITY]
 NODE River TR 1
 NODE River CL 2
[END]
)"},
    // A mass-transfer-limited wall demand, undefined where there is no wall (D = 0 in the pump and
    // the tanks), where nothing reads it.
    {"WallTermWithoutWall", "", R"([OPTIONS]
 RATE_UNITS HR
 SOLVER RK5
 TIMESTEP 300
[SPECIES]
 BULK CL2 MG
 WALL W MG
[COEFFICIENTS]
 CONSTANT Kb 0.3
 CONSTANT Kw 1
 CONSTANT Dm 1.3e-8
 CONSTANT nu 1.1e-5
[TERMS]
 Sc nu/Dm
 Sh 0.023*Re^0.83*Sc^0.333
 Kf Sh*Dm/D*3600
 Kwall Kw*Kf/(Kw+Kf)
[PIPES]
 RATE CL2 -Kb*CL2 - 4/D*Kwall*CL2
 RATE W Kwall*CL2
[TANKS]
 RATE CL2 -Kb*CL2
[QUALITY]
 NODE River CL2 1
[END]
)"},
    // The chlorine split into HOCL and OCL at a constant pH holds at the river too, a booster's
    // chlorine with it; while the pump stands the river shows its own water, not boosted.
    {"EquilibriaAtTheRiver", "", R"([OPTIONS]
 RATE_UNITS HR
 SOLVER RK5
 TIMESTEP 300
 ATOL 0.0001
 RTOL 0.0001
[SPECIES]
 BULK HOCL MG
 BULK OCL MG
 BULK H MG
 BULK FCL MG
[COEFFICIENTS]
 CONSTANT Ka 2.9e-8
 CONSTANT kd 0.2
[TERMS]
 pHt 7.5
[PIPES]
 RATE FCL -kd*FCL
 EQUIL H H - 10^(-pHt)
 EQUIL HOCL HOCL - FCL*H/(H + Ka)
 FORMULA OCL FCL - HOCL
[TANKS]
 RATE FCL -kd*FCL
 EQUIL H H - 10^(-pHt)
 EQUIL HOCL HOCL - FCL*H/(H + Ka)
 FORMULA OCL FCL - HOCL
[SOURCES]
 FLOWPACED River FCL 0.3
[QUALITY]
 NODE River FCL 0.4
[END]
)"},
    // A closed pipe (P4) and a standing one (P6, to a dead end) have no shear: Us is 0 there,
    // whatever the heads at their ends. Only they read it: elsewhere the reference's Us gives the
    // velocity U, not the shear velocity, a difference of the reference's not copied.
    {"NoShearWithoutFlow", "", R"([OPTIONS]
 RATE_UNITS HR
 SOLVER EUL
 TIMESTEP 300
[SPECIES]
 BULK CL2 MG
 BULK USV MG
 WALL BIO MG
[COEFFICIENTS]
 PARAMETER shut 0
[PIPES]
 RATE CL2 -0.2*CL2
 FORMULA USV shut*Us
 RATE BIO shut*Us
[TANKS]
 RATE CL2 -0.2*CL2
 FORMULA USV 0
[PARAMETERS]
 PIPE P4 shut 1
 PIPE P6 shut 1
[QUALITY]
 NODE River CL2 1
[END]
)"},
    // Every link starts with a wall species: the pump, which holds no wall, shows none.
    {"NoWallInAPump", "", R"([OPTIONS]
 RATE_UNITS HR
 SOLVER EUL
 TIMESTEP 300
[SPECIES]
 BULK CL2 MG
 WALL W MG
[PIPES]
 RATE CL2 -0.2*CL2
 RATE W 0.1*CL2
[TANKS]
 RATE CL2 -0.2*CL2
[QUALITY]
 GLOBAL CL2 0.5
 GLOBAL W 2
 NODE River CL2 1
[END]
)"},
    // A formula reading one given after it takes that one's value of the same step.
    {"FormulasReadFormulas", "", R"([OPTIONS]
 RATE_UNITS HR
 SOLVER EUL
 TIMESTEP 300
[SPECIES]
 BULK RATIO MG
 BULK TOT MG
 BULK A MG
 BULK B MG
[PIPES]
 RATE A -0.5*A
 RATE B -0.1*B
 FORMULA RATIO A/(TOT + 0.001)
 FORMULA TOT A + B
[TANKS]
 RATE A -0.5*A
 RATE B -0.1*B
 FORMULA RATIO A/(TOT + 0.001)
 FORMULA TOT A + B
[QUALITY]
 NODE River A 1
 NODE River B 1
[END]
)"},
    // A booster at a junction moves the equilibrium there: C is solved again from the boosted A,
    // and the pipe fed from the junction carries it.
    {"EquilibriumAfterABooster", "", R"([OPTIONS]
 RATE_UNITS HR
 SOLVER EUL
 TIMESTEP 300
[SPECIES]
 BULK A MG
 BULK B MG
 BULK C MG
[COEFFICIENTS]
 CONSTANT K 2
[PIPES]
 RATE A 0
 RATE B 0
 EQUIL C C - A*B
[TANKS]
 RATE A 0
 RATE B 0
 EQUIL C C - A/(1 + K*B)
[SOURCES]
 SETPOINT J2 A 2
[QUALITY]
 NODE River A 1
 NODE River B 0.5
 NODE River C 0.5
[END]
)"},
    // Equilibria at a junction take the [TANKS] expressions, as formulas do.
    {"EquilibriaAtJunctionsAsInTanks", "", R"([OPTIONS]
 RATE_UNITS HR
 SOLVER RK5
 TIMESTEP 300
[SPECIES]
 BULK A MG
 BULK B MG
 BULK C MG
[COEFFICIENTS]
 CONSTANT K 15
[PIPES]
 RATE A -0.05*A
 RATE B 0
 EQUIL C C - 0.5*A
[TANKS]
 RATE A -0.05*A
 RATE B 0
 EQUIL C C - A/(1 + K*B)
[QUALITY]
 NODE River A 1.2
 NODE River B 0.5
 NODE River C 0.6
[END]
)"},
    // A consumption of zero order, and one that goes on at zero, under each integrator and with
    // the equilibria solved inside the rates: the species stops at zero.
    {"ConsumptionStopsAtZeroUnderRk5", "", R"([OPTIONS]
 RATE_UNITS HR
 SOLVER RK5
 TIMESTEP 300
[SPECIES]
 BULK S MG
[PIPES]
 RATE S -0.2
[TANKS]
 RATE S -0.2
[QUALITY]
 GLOBAL S 1
[END]
)"},
    {"ConsumptionStopsAtZeroUnderRos2", "", R"([OPTIONS]
 SOLVER ROS2
 RATE_UNITS HR
 TIMESTEP 300
[SPECIES]
 BULK S MG
 BULK R MG
[PIPES]
 RATE R -0.15*(R + 0.1)
 RATE S -0.2*(1 + R)
[TANKS]
 RATE R -0.15*(R + 0.1)
 RATE S -0.2*(1 + R)
[QUALITY]
 GLOBAL R 0.5
 GLOBAL S 1
[END]
)"},
    {"ConsumptionStopsAtZeroCoupled", "", R"([OPTIONS]
 RATE_UNITS HR
 SOLVER RK5
 COUPLING FULL
 TIMESTEP 300
[SPECIES]
 BULK R MG
 BULK E MG
[PIPES]
 RATE R -0.15*(R + 0.1)
 EQUIL E E - 2*R
[TANKS]
 RATE R -0.15*(R + 0.1)
 EQUIL E E - 2*R
[QUALITY]
 GLOBAL R 0.5
 GLOBAL E 1
[END]
)"},
    // An equilibrium species that starts away from its equilibrium is at it when the first rate
    // reads it.
    {"EquilibriumBeforeTheFirstRate", "", R"([OPTIONS]
 RATE_UNITS HR
 SOLVER RK5
 TIMESTEP 300
[SPECIES]
 BULK A MG
 BULK T MG
[PIPES]
 EQUIL A A - 0.2
 RATE T -2*A
[TANKS]
 EQUIL A A - 0.2
 RATE T -2*A
[QUALITY]
 GLOBAL T 15
[END]
)"},
    // A plug-flow tank that stands empty goes on reacting the water it last held (a last-in
    // first-out tank its oldest), and shows it, as the single-species run does; a booster at it
    // acts on what leaves it, and the boosted water that comes back does not take the place of
    // the water shown. Outside that time the single-species run shows a plug-flow tank's water
    // otherwise.
    tankRunsEmpty("PlugFlowTankRunsEmpty", " T1 FIFO\n", kDecayingC,
                  "[REACTIONS]\n Global Bulk -2.4\n[QUALITY]\n River 1\n"),
    tankRunsEmpty("LastInFirstOutTankRunsEmpty", " T1 LIFO\n", decayingCStartingInT1(),
                  "[REACTIONS]\n Global Bulk -2.4\n[QUALITY]\n River 1\n T1 1\n"),
    tankRunsEmpty("PlugFlowTankRunsEmptyWithABooster", " T1 FIFO\n", decayingCBoostedAtT1(),
                  "[REACTIONS]\n Global Bulk -2.4\n[QUALITY]\n River 1\n[SOURCES]\n T1 SETPOINT 0.6\n"),
    // A parameter that an element does not set takes its global value there, at the junctions and
    // the river too, by the tanks' expression. The reference's engine reads 0 at such nodes, and
    // the water they pass on carries that into the pipes: a difference of the reference's not
    // copied. Water moves between elements with the value it had where it was: by hand, only
    // elements whose water comes from places of the same value.
    {"ParametersTakeTheirGlobalValue",
     "",
     R"([OPTIONS]
 RATE_UNITS HR
 SOLVER EUL
 TIMESTEP 300
[SPECIES]
 BULK CL2 MG
 BULK DBP MG
[COEFFICIENTS]
 PARAMETER a 2.0
[PIPES]
 RATE CL2 0
 FORMULA DBP a*CL2 + 1
[TANKS]
 RATE CL2 0
 FORMULA DBP a*CL2 + 1
[PARAMETERS]
 TANK T1 a 5
 TANK T2 a 0
 PIPE P3 a 0.5
 PIPE P6 a 0
[QUALITY]
 GLOBAL CL2 1
 NODE River CL2 1
[END]
)",
     "",
     nullptr,
     false,
     {},
     [](const std::string& id, bool node, int species) {
       if (species == 1)
         return 1.0;
       if (node)
         return id == "T1" ? 6.0 : id == "T2" ? 1.0 : id == "J4" ? NAN : 3.0;
       // The pump holds no water: it shows the mean of its ends.
       return id == "P1" || id == "P4" || id == "PU" ? 3.0 : NAN;
     }},
    // A decaying chlorine boosted at one tank and a tracer injected at another, under the default
    // absolute tolerance, within which new water joins a pipe's last parcel. A pipe starts with
    // its water in 100 equal pieces (fewer under a SEGMENTS cap below 100): new water joins only
    // the last. Joined to all of it, 1 % of the water leaving node 61 reached node 123 at the far
    // end of pipe 329 (45,500 ft) within the first step, and the parcels parted from there.
    {.name = "NewWaterKeepsApartFromTheStartingWater",
     .mixing = "",
     .model = R"([OPTIONS]
 RATE_UNITS HR
 SOLVER EUL
 TIMESTEP 300
[SPECIES]
 BULK CL2 MG
 BULK TR MG
[COEFFICIENTS]
 CONSTANT kb 0.3
[PIPES]
 RATE CL2 -kb*CL2
 RATE TR 0
[TANKS]
 RATE CL2 -kb*CL2
 RATE TR 0
[SOURCES]
 FLOWPACED 1 CL2 0.8
 MASS 2 TR 1000
[QUALITY]
 GLOBAL CL2 0.5
[END]
)",
     .network = "Net3.inp"},
    // The same pipe under RK5 at 60 s: the first step's water from node 61 (0.6) is within the
    // tolerance of pipe 329's starting water (0.595) and joins its last piece, 1,759 ft3 into
    // 2,233; the next step's joins it too, and node 123 shows the starting water, unmixed, until
    // they arrive after 2.1 h. Kept apart from all of the starting water, that water made a parcel
    // of its own and the parcels behind it parted from the reference's: 822 values differed, up
    // to 0.0196 mg/L (node 159 at 5.1 h).
    {.name = "NewWaterJoinsTheStartingWatersLastPiece",
     .mixing = "",
     .model = R"([OPTIONS]
 RATE_UNITS HR
 SOLVER RK5
 TIMESTEP 60
[SPECIES]
 BULK CL2 MG
[COEFFICIENTS]
 PARAMETER Kb 0.5
 PARAMETER Kt 0.1
[PIPES]
 RATE CL2 -Kb*CL2
[TANKS]
 RATE CL2 -Kt*CL2
[PARAMETERS]
 PIPE 20 Kb 0.1
 PIPE 40 Kb 2.0
 PIPE 101 Kb 1.0
 PIPE 60 Kb 0.0
 TANK 1 Kt 0.05
 TANK 2 Kt 0.8
 TANK 3 Kt 0.0
[SOURCES]
 CONCEN River CL2 1.0
 CONCEN Lake CL2 1.0
[QUALITY]
 GLOBAL CL2 0.6
 NODE 1 CL2 1.0
 NODE 2 CL2 0.2
[REPORT]
 NODES All
 LINKS All
 SPECIES CL2 YES
[END]
)",
     .network = "Net3.inp"},
    // A pipe's starting water is counted as its pieces under the SEGMENTS cap, which is never
    // below 50: with SEGMENTS 60, P1 starts with 60 pieces, so the first step's water (2, far from
    // the starting 1) joins the last of them, 10.5 ft3, as the cap allows no more parcels. Taken
    // as one parcel, P1 kept it apart and J1 showed 1 at 2,820 s where the reference shows 1.438.
    {.name = "TheStartingWaterCountsAsItsPiecesUnderTheCap",
     .mixing = "",
     .model = R"([OPTIONS]
 RATE_UNITS HR
 SOLVER EUL
 TIMESTEP 60
 SEGMENTS 60
[SPECIES]
 BULK C MG
[PIPES]
 RATE C 0
[TANKS]
 RATE C 0
[PATTERNS]
 PS 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25
[SOURCES]
 SETPOINT R C 1 PS
[QUALITY]
 GLOBAL C 1
[END]
)",
     .inp = R"([JUNCTIONS]
 J1 0 100
[RESERVOIRS]
 R 100
[PIPES]
 P1 R J1 800 12 100
[TIMES]
 Duration 2:00
 Hydraulic Timestep 1:00
 Pattern Timestep 0:05
 Quality Timestep 0:05
[OPTIONS]
 Units GPM
 Quality NONE
[END]
)"},
    // A pipe with low flow that reverses every hour (PX, 1,319 ft, 12 in, 1.2 to 2.3 gpm, some
    // 1.5 ft3 a step of its 1,036) holds its starting water for days. After a reversal the new
    // water joins the starting piece at its new upstream end, part of a piece where water left
    // from that end, as the reference's engine keeps the pieces. With the first step's water
    // kept apart from all of the starting water, and after a reversal joined to all that was
    // left, 209 values differed (THM at B 1.578 at 50 min where the reference shows 1.498); with
    // the first step's water alone mended, 3 (THM at A 2.616 at 7 h for 2.665).
    {.name = "AfterAReversalNewWaterJoinsOneStartingPiece",
     .mixing = "",
     .model = R"([OPTIONS]
 RATE_UNITS HR
 SOLVER EUL
 TIMESTEP 300
 ATOL 0.5
[SPECIES]
 BULK CL2 MG
 BULK THM UG
 BULK FP UG
[PIPES]
 RATE CL2 -0.1*CL2
 RATE THM 2*CL2*FP/100
 RATE FP -2*CL2*FP/100
[TANKS]
 RATE CL2 -0.1*CL2
 RATE THM 2*CL2*FP/100
 RATE FP -2*CL2*FP/100
[QUALITY]
 GLOBAL CL2 1
 GLOBAL FP 100
 NODE R1 CL2 1.2
 NODE R2 CL2 0.8
[END]
)",
     .inp = R"([JUNCTIONS]
 A 0 50
 B 0 50
[RESERVOIRS]
 R1 100
 R2 100 HP
[PIPES]
 P1 R1 A 1000 8 100
 P2 R2 B 1000 8 100
 PX A B 1319 12 100
[PATTERNS]
 HP 1.0002 0.9998 1.0001 0.99985 1.00015 0.9999
[TIMES]
 Duration 96:00
 Hydraulic Timestep 1:00
 Pattern Timestep 1:00
 Quality Timestep 0:05
[OPTIONS]
 Units GPM
 Quality NONE
[END]
)"},
    // The same kind of pipe in a town under pressure-driven demand (PX, 1,319 ft, 12 in, 0.2 to
    // 1.0 gpm, reversing every few hours), THM formed from chlorine and its formation potential
    // under RK5, SEGMENTS 100 and the pipe's own starting water: the starting water keeps to its
    // pieces through every reversal. With new water joined to all of the starting water, PX
    // drifted from 52 h on (653 values off, CL2 0.077 at 96 h where the reference shows 0.044).
    {.name = "AReversingLowFlowThmPipeUnderPressureDrivenDemand",
     .mixing = "",
     .model = R"([OPTIONS]
 RATE_UNITS DAY
 SOLVER RK5
 TIMESTEP 240
 ATOL 0.01
 SEGMENTS 100
[SPECIES]
 BULK CL2 MG
 BULK THM MG
 BULK FP MG
[COEFFICIENTS]
 PARAMETER kb 8.5522
 CONSTANT kf 0.015277
[PIPES]
 RATE CL2 -kb*CL2*CL2
 RATE THM kf*CL2*FP
 RATE FP -kf*CL2*FP
[TANKS]
 RATE CL2 -kb*CL2*CL2
 RATE THM kf*CL2*FP
 RATE FP -kf*CL2*FP
[QUALITY]
 GLOBAL CL2 1.102
 GLOBAL FP 0.06556
 GLOBAL THM 0.01845
 NODE R1 CL2 1.247
 NODE R1 FP 0.07212
 NODE R2 CL2 0.971
 LINK PX CL2 0.419
 LINK PX THM 0.01644
[END]
)",
     .inp = R"([JUNCTIONS]
 A 0 50 DP
 B 0 50 DP
[RESERVOIRS]
 R1 130
 R2 130 HP
[PIPES]
 P1 R1 A 1000 8 100
 P2 R2 B 1000 8 100
 PX A B 1319 12 110
[PATTERNS]
 DP 0.8 1.0 1.2 1.1 0.9 0.7
 HP 1.0000105 1.0000507 1.0000627 1.0000182 0.9999587 0.9999512
[TIMES]
 Duration 96:00
 Hydraulic Timestep 2:00
 Pattern Timestep 2:00
 Quality Timestep 0:05
[OPTIONS]
 Units GPM
 Quality NONE
 Demand Model PDA
 Minimum Pressure 0
 Required Pressure 55
 Pressure Exponent 0.5
[END]
)"},
    // THM formed in proportion to the chlorine consumed, in ug/L, under ROS2 with a rate per day:
    // a step's matrix (I - gamma h J) takes two row exchanges, as THM's and FP's rows outweigh
    // chlorine's. The solve met the first column's multipliers in rows exchanged after them, so
    // each step went astray and THM + FP, which the rates keep, drifted: 877 values off (FP at J
    // 53.48 at 24 h where the reference shows 50.92).
    {.name = "ARosenbrockStepSolvesThroughEveryRowExchange",
     .mixing = "",
     .model = R"([OPTIONS]
 RATE_UNITS DAY
 SOLVER ROS2
 TIMESTEP 300
[SPECIES]
 BULK CL2 MG
 BULK THM UG
 BULK FP UG
[PIPES]
 RATE CL2 -4*CL2
 RATE THM 50*4*CL2
 RATE FP -50*4*CL2
[TANKS]
 RATE CL2 -4*CL2
 RATE THM 50*4*CL2
 RATE FP -50*4*CL2
[QUALITY]
 GLOBAL CL2 1
 GLOBAL FP 100
[END]
)",
     .inp = R"([JUNCTIONS]
 J 0 1
[RESERVOIRS]
 R 100
[PIPES]
 P R J 1319 12 100
[TIMES]
 Duration 24:00
 Hydraulic Timestep 1:00
 Quality Timestep 0:05
[OPTIONS]
 Units GPM
 Quality NONE
[END]
)"},
    // A pipe that carries a pump's recirculation back to its suction (PR, D to S, 900 ft, 6 in,
    // 700 to 780 gpm: its 177 ft3 replaced about three times a step) is mixed into S before D
    // fills it, so it holds a whole step's flow, some 500 ft3. Its wall lies along its own volume
    // from the upstream end, against the water that entered last, as the reference's engine keeps
    // it; the water it holds beyond that downstream takes the wall at its downstream end. Laid
    // from the downstream end, the wall grew with the older water there too: B drifted from the
    // hour the flow first fell, 105.45 against 105.61 at 44 h (210 values off over 48 h).
    {.name = "AWallLiesAlongThePipesOwnVolume",
     .mixing = "",
     .model = R"([OPTIONS]
 AREA_UNITS FT2
 RATE_UNITS HR
 SOLVER EUL
 TIMESTEP 300
[SPECIES]
 BULK C MG
 WALL B MG
[PIPES]
 RATE C -0.2*C - 0.01*B
 RATE B 0.5*C + 0.05*B
[TANKS]
 RATE C -0.2*C
[PATTERNS]
 PC 1 2 0.5 1.5 3 0.2 1
[SOURCES]
 SETPOINT R C 1 PC
[QUALITY]
 GLOBAL C 1
 NODE R C 1
[END]
)",
     .inp = R"([JUNCTIONS]
 S 0 0
 D 0 0
 J 0 400 DP
[RESERVOIRS]
 R 50
[PIPES]
 P0 R S 500 12 100
 PR D S 900 6 100
 P2 D J 1000 10 100
[PUMPS]
 PU S D HEAD C1
[CURVES]
 C1 1200 60
[PATTERNS]
 DP 1 0.5 1.5 0.8 1.2 0.3
[TIMES]
 Duration 48:00
 Hydraulic Timestep 1:00
 Pattern Timestep 1:00
 Quality Timestep 0:05
[OPTIONS]
 Units GPM
 Quality NONE
[END]
)"},
    // In a loop a node can be mixed before the node upstream of it, and a short link then holds
    // less than the step's flow: only the water it holds reaches the node, a junction or a tank.
    // E is mixed first on the pumped loop E-F-G of 100 ft pipes (its inlet Q2 holds 35 ft3 of the
    // first step's 388), T first from its dead end D (P3 holds 39 ft3 of 897). Made up with the
    // upstream node's last water, E showed water of age 0.019 h for 0.083 h after the first step,
    // and CL2 0.885 for 0.485; the tank took in water its inlet never held, and at 6 h showed age
    // 4.661 h for 4.627 h.
    {.name = "OnlyTheWaterALinkHoldsReachesANodeMixedBeforeItsUpstreamNode",
     .mixing = "",
     .model = R"([OPTIONS]
 RATE_UNITS SEC
 SOLVER EUL
 TIMESTEP 300
[SPECIES]
 BULK CL2 MG
 BULK AGE HR
[PIPES]
 RATE CL2 -0.0001*CL2
 RATE AGE 1/3600
[TANKS]
 RATE CL2 -0.0001*CL2
 RATE AGE 1/3600
[QUALITY]
 GLOBAL CL2 0.5
 NODE R CL2 1
 NODE R2 CL2 1
 NODE G CL2 1
[END]
)",
     .inp = R"([JUNCTIONS]
 A 0 0
 B 0 0
 C 0 50
 D 0 0
 E 0 0
 F 0 100
 G 0 0
[RESERVOIRS]
 R 100
 R2 100
[TANKS]
 T 50 20 0 45 30 0
[PIPES]
 P0 R A 3000 8 100
 P1 A B 50 12 100
 P3 B T 50 12 100
 P4 T C 50 12 100
 P5 T D 200 6 100
 Q0 R2 E 1000 8 100
 Q1 E F 100 8 100
 Q2 G E 100 8 100
[PUMPS]
 PU C A HEAD PC
 QU F G HEAD QC
[CURVES]
 PC 400 40
 QC 300 30
[TIMES]
 Duration 6:00
 Hydraulic Timestep 1:00
 Quality Timestep 0:05
[OPTIONS]
 Units GPM
 Quality NONE
[END]
)"},
    // A plug-flow tank's last parcel gives all the outflow left, and once drained keeps its
    // volume, as both the reference's engine and the single-species runs keep it: tank 9515 runs
    // empty at 43 h and 46 h, takes in a little and stands empty again to 95 h, its kept parcel
    // leaving first at each outflow. With the parcel drained to nothing, 207 values were off over
    // these 104 h (worst 0.90 h of AGE, the tank at 102.25 h); now none.
    {.name = "APlugFlowTanksDrainedLastParcelKeepsItsVolume",
     .mixing = "",
     .model = R"([OPTIONS]
 AREA_UNITS FT2
 RATE_UNITS HR
 SOLVER EUL
 TIMESTEP 300
 ATOL 0.01
 RTOL 0.001
[SPECIES]
 BULK CL2 MG
 BULK AGE HR
[COEFFICIENTS]
 CONSTANT kb 0.39732
[PIPES]
 RATE CL2 -kb*CL2
 RATE AGE 1
[TANKS]
 RATE CL2 -kb*CL2
 RATE AGE 1
[QUALITY]
 GLOBAL CL2 0.5
 NODE 875 CL2 1.0
[END]
)",
     .inp = R"([JUNCTIONS]
 3459 18.900 0 
 7198 7.340 21.5627 DP
 9263 12.220 14.7961 DP
 6293 22.125 0 DP
 7620 27.175 3.44141 DP
 6382 7.900 0.00199476 
 5503 21.140 0 DP
 7827 10.522 0 
 8780 27.800 0 DP
 445 23.228 0 DP
 3187 6.228 0.30468 DZ
 1908 10.135 23.3077 DP
 6769 12.156 0.981691 DZ
 3775 18.584 28.9904 DP
 394 6.787 43.7339 DP
 942 29.225 17.607 DP
 9480 28.265 0.00313295 DZ
 N211 8.412 57.2024 DP
 5032 22.730 0 DP
 N388 24.460 0 DP
 N740 20.014 0.000712736 
[RESERVOIRS]
 875 105.397
[TANKS]
 9515 59.518 7.918 0.000 38.951 48.692 0
[PIPES]
 8684 3187 6382 1003.83 8.000 135 0 OPEN
 4958 6769 5032 767.36 6.000 103 0 OPEN
 P624 1908 7198 855.50 12.000 107 0 OPEN
 2979 1908 7827 846.13 4.000 115 0 OPEN
 9035 N388 3775 740.24 4.000 102 0 OPEN
 P791 N388 942 2232.53 1.000 138 0 OPEN
 3833 7198 N211 2908.76 4.000 116 0 OPEN
 3474 9263 942 796.28 4.000 131 0 OPEN
 5874 1908 N388 1105.69 8.000 114 0 OPEN
 4874 3775 8780 955.07 6.000 124 0 OPEN
 9450 3459 1908 566.66 4.000 123 0 OPEN
 5518 7620 6293 1299.65 2.000 102 0 OPEN
 9506 9480 445 784.88 8.000 100 0 OPEN
 P767 7198 394 1048.48 4.000 136 0 CLOSED
 7307 9515 N211 492.30 8.000 133 0 OPEN
 6489 1908 7620 2848.45 8.000 106 0 OPEN
 7738 N211 8780 209.47 12.000 104 0 OPEN
 P771 6769 942 1056.49 8.000 130 0 OPEN
 6827 6293 N388 1457.37 10.000 124 0 OPEN
 256 445 3187 1459.12 6.000 134 0 OPEN
 5241 3775 9263 1052.10 4.000 132 0 CLOSED
 9579 5503 6293 1277.96 8.000 117 0 OPEN
 1412 1908 8780 2697.97 8.000 137 0 OPEN
 P86 6382 N740 170.26 4.000 103 0 OPEN
 P336 9263 875 4834.52 10.000 109 0 OPEN
 P634 3459 7827 631.14 4.000 110 0 OPEN
 7039 9480 9263 1306.24 8.000 131 0 OPEN
 P68 942 5503 1599.91 4.000 123 0 OPEN
 3857 7620 394 1265.45 10.000 121 0 OPEN
[PUMPS]
[CURVES]
 PC 135.9 104.1
[PATTERNS]
 DP 0.384 0.369 0.128 0.327 0.207 0.324 1.432 1.074 1.148 1.117 1.526 1.004 0.917 0.918 1.637 1.557 1.522 1.771 1.311 1.725 1.195 0.843 1.294 1.296
 DZ 0.000 1.309 1.107 0.000 0.000 0.797 1.273 0.000 0.974 0.714 0.000 0.000 0.000 0.000 1.154 0.870 1.287 0.538 0.889 0.732 0.506 1.403 0.000 1.012 0.000 1.479 0.000 0.915 0.884 1.146 1.019 0.000 0.753 0.595 0.000 1.030 0.000 0.000 0.959 1.023 0.884 0.868 1.420 0.888 0.647 0.000 1.280 0.000
[CONTROLS]
 LINK 9035 CLOSED AT TIME 49
 LINK 9035 OPEN AT TIME 74
 LINK 9035 CLOSED AT TIME 106
[MIXING]
 9515 FIFO
[TIMES]
 Duration 104:00
 Hydraulic Timestep 1:00
 Pattern Timestep 1:00
 Quality Timestep 0:05
[OPTIONS]
 Units GPM
 Headloss H-W
 Quality NONE
[END]
)"},
    // A full plug-flow tank keeps what it cannot hold, as the single-species runs keep it (the
    // reference's single-species age at tank N406 is the same as its multi-species run at every
    // step): N406 stands full from 51.5 h, 75.5 h and 99.5 h with about 0.08 ft3 more coming in,
    // and runs empty at 183 h. Spilt, that water left from the front, its last parcel was drained
    // to nothing and then kept whole: 193 values were off over these 200 h (worst 7.96 h of AGE,
    // N406 at 198.75 h, ours 17.70 h where the reference shows 9.74 h); now none.
    {.name = "AFullPlugFlowTankKeepsWhatItCannotHold",
     .mixing = "",
     .model = R"([OPTIONS]
 AREA_UNITS FT2
 RATE_UNITS SEC
 SOLVER EUL
 TIMESTEP 300
[SPECIES]
 BULK CL2 MG 0.01 0.001
 BULK AGE HR 0.01 0.001
[COEFFICIENTS]
 CONSTANT kb 4.58862e-05
[PIPES]
 RATE CL2 -kb*CL2
 RATE AGE 1/3600
[TANKS]
 RATE CL2 -kb*CL2
 RATE AGE 1/3600
[QUALITY]
 GLOBAL CL2 0.5
 NODE 712 CL2 1.0
 NODE 6074 CL2 0.8
[END]
)",
     .inp = R"([JUNCTIONS]
 9600 6.994 9.97596 DP
 N618 7.372 36.08 DP
 7744 7.344 20.3394 DP
 5518 18.356 0.00364613 DZ
 N126 28.737 34.9271 DP
 3849 21.378 18.0791 DP
 8465 21.706 0.00318987 DP
 546 29.275 22.6165 DP
 5744 28.250 0 DP
 1178 12.876 0 
 131 17.022 27.8264 DP
 1964 22.334 0 
 N960 22.814 0 DZ
 516 17.963 0 DP
 1064 1.982 0.398444 
 9640 3.188 5.16457 DP
 5511 10.928 0.00265635 DP
 9001 27.288 0.428326 
 2822 16.025 41.2493 DP
 8732 7.837 0.00218046 DP
 2740 19.738 0 DP
 9738 29.252 22.0742 DP
 N147 27.922 0.00375647 
 N838 16.510 0.00143945 DZ
 2975 5.813 0.00221907 DZ
[RESERVOIRS]
 712 105.511
 6074 20.000
[TANKS]
 N406 59.452 14.192 0.000 29.846 36.487 0
[PIPES]
 3753 3849 9640 1996.91 4.000 107 0 OPEN
 8970 2822 5518 837.69 2.000 122 0 OPEN
 7951 516 131 2810.03 6.000 118 0 CLOSED
 P515 9600 546 859.07 6.000 130 0 OPEN
 7066 8465 1964 1562.67 2.000 101 0 OPEN
 P525 516 1964 110.43 8.000 100 0 OPEN
 P566 N406 N126 700.28 8.000 106 0 OPEN
 2692 N618 9600 1597.12 2.000 137 0 OPEN
 8136 2740 5511 1795.70 4.000 110 0 OPEN
 P856 9001 2740 1372.69 2.000 138 0 OPEN
 P64 516 N126 538.00 8.000 100 0 OPEN
 193 5744 7744 2131.18 1.000 109 0 OPEN
 3305 5518 N147 437.83 8.000 104 0 OPEN
 2192 8732 8465 338.40 6.000 101 0 OPEN
 1796 2822 7744 2060.70 4.000 114 0 OPEN
 187 N838 9001 1068.68 4.000 110 0 OPEN
 9928 3849 2975 75.52 8.000 135 0 OPEN
 872 N618 9738 2646.51 4.000 137 0 CLOSED
 9078 712 N618 5055.88 6.000 140 0 OPEN
 P771 546 5744 2702.00 4.000 111 0 OPEN
 2859 9600 131 1741.27 8.000 133 0 OPEN
 4410 1178 8732 884.23 2.000 130 0 OPEN
 3124 3849 N126 311.74 4.000 136 0 CLOSED
 P891 2822 546 1421.90 4.000 127 0 OPEN
 3010 1064 N147 815.88 4.000 127 0 OPEN
 8071 N126 9600 2601.57 8.000 126 0 OPEN
 6070 1178 N960 1710.57 2.000 116 0 OPEN
 2538 3849 546 919.57 12.000 129 0 OPEN
 P110 131 9738 2081.66 8.000 101 0 OPEN
 7520 5744 N618 722.04 12.000 106 0 OPEN
 2774 2822 9640 1619.13 4.000 121 0 CLOSED
 3265 2975 5511 1827.81 4.000 119 0 OPEN
[PUMPS]
 5273 6074 3849 HEAD PC
[CURVES]
 PC 114.8 106.4
[PATTERNS]
 DP 0.597 0.500 0.477 0.507 0.317 0.455 0.925 0.923 1.607 1.558 0.984 1.499 1.422 1.649 1.116 1.548 1.481 0.999 0.968 1.515 0.992 1.121 1.175 1.875
 DZ 0.000 1.093 1.253 0.819 0.613 0.000 1.114 0.000 1.195 0.000 0.000 1.306
[CONTROLS]
 LINK 5273 OPEN AT TIME 56
 LINK 5273 OPEN AT TIME 128
 LINK 5273 OPEN AT TIME 130
 LINK 5273 OPEN AT TIME 145
 LINK 5273 CLOSED AT TIME 147
 LINK 5273 CLOSED AT TIME 179
[MIXING]
 N406 FIFO
[TIMES]
 Duration 200:00
 Hydraulic Timestep 1:00
 Pattern Timestep 1:00
 Quality Timestep 0:05
[OPTIONS]
 Units GPM
 Headloss H-W
 Quality NONE
[END]
)"},
    // A link stands while its flow, as the hydraulics file holds it (a float, in cfs), is below
    // 0.005 gpm. Each valve here feeds a junction of its own and the water of R0 reaches J0 hours
    // old: a junction behind a standing valve shows no water. V2's 0.00031545281 L/s is above
    // the limit and its float below; V3's float is the next above.
    {.name = "AValveBelowFiveThousandthsOfAGpmStands",
     .mixing = "",
     .model = kAgeInHours,
     .inp = R"([JUNCTIONS]
 J0 0 0.1
 J1 0 0.0003154528
 J2 0 0.00031545281
 J3 0 0.00031545283
[RESERVOIRS]
 R0 100
[PIPES]
 P0 R0 J0 300 100 100
[VALVES]
 V1 J0 J1 25 FCV 0.0003154528 0
 V2 J0 J2 25 FCV 0.00031545281 0
 V3 J0 J3 25 FCV 0.00031545283 0
[OPTIONS]
 UNITS LPS
[TIMES]
 DURATION 2:00
 HYDRAULIC TIMESTEP 1:00
 QUALITY TIMESTEP 0:05
 REPORT TIMESTEP 0:05
[END]
)"},
    // A pipe holds what the reference's engine takes it to hold, 2e-7 short of its full volume:
    // from 55 min the age of the parcel at the pipe's upstream end stands 1.6e-9 h within the
    // tolerance there and 1.6e-9 h beyond it with the full volume, so the reservoir's water joins
    // it; else J1 shows up to 0.04 h too much from 3 h on.
    {.name = "NewWaterAtTheEdgeOfTheToleranceJoinsAsInThePipesOwnVolume",
     .mixing = "",
     .model = ageInHoursJoiningWithin(),
     .inp = R"([JUNCTIONS]
 J1 0 20
[RESERVOIRS]
 R 100
[PIPES]
 P1 R J1 600 12 100
[OPTIONS]
 UNITS GPM
[TIMES]
 DURATION 6:00
 HYDRAULIC TIMESTEP 1:00
 QUALITY TIMESTEP 0:05
 REPORT TIMESTEP 1:00
[END]
)"},
};

class EpanetMsxUserSystemReference : public ::testing::TestWithParam<MsxUserSystem> {};

TEST_P(EpanetMsxUserSystemReference, AgreesOnTheTown) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const MsxUserSystem& system = GetParam();
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_user_system");
  const std::string inp = (scratchDir / "town.inp").string();
  const std::string msx = (scratchDir / "system.msx").string();
  if (system.network != nullptr)
    VELTO_REQUIRE_SHARED_NETWORKS();
  std::string town = system.network != nullptr ? readMsxText(sharedNetwork(system.network).string())
                     : system.inp != nullptr   ? system.inp
                                               : kUserTown;
  if (system.tanks != nullptr) {
    const std::size_t from = town.find("[TANKS]\n") + 8;
    town.replace(from, town.find("[PUMPS]") - from, system.tanks);
  }
  if (system.network == nullptr && system.inp == nullptr)
    town.insert(town.find("[TIMES]"), std::string("[MIXING]\n") + system.mixing + system.sections);
  if (!system.singleSpecies.empty())
    town.replace(town.find("Quality NONE"), 12, "Quality CHEMICAL mg/L");
  writeMsxText(inp, town);
  writeMsxText(msx, system.model);
  if (system.reference)
    checkMsxAgainstReference(inp, msx);
  if (system.singleSpecies.empty() && system.hand == nullptr)
    return;
  MsxRun ours;
  runOverTheReferenceHydraulics(inp, msx, (scratchDir / "reference.hyd").string(), ours);
  if (::testing::Test::HasFatalFailure())
    return;
  std::ostringstream report;
  int bad = 0;
  if (!system.singleSpecies.empty())
    bad = compareWithSingleSpecies(ours, inp, system.singleSpecies, report, system.from, system.to);
  if (system.hand != nullptr) {
    // The town's IDs, in the toolkit's order.
    std::vector<std::string> nodeIds, linkIds;
    EN_Project ph = nullptr;
    ASSERT_EQ(EN_createproject(&ph), 0);
    ASSERT_EQ(EN_open(ph, inp.c_str(), "", ""), 0);
    char id[EN_MAXID + 1] = {};
    for (int i = 1; EN_getnodeid(ph, i, id) == 0; ++i)
      nodeIds.emplace_back(id);
    for (int i = 1; EN_getlinkid(ph, i, id) == 0; ++i)
      linkIds.emplace_back(id);
    EN_deleteproject(ph);
    int checked = 0;
    for (const MsxStepValues& step : ours.steps) {
      EXPECT_EQ(step.code, 0);
      if (step.t < system.from)
        continue;
      for (const bool node : {true, false}) {
        const auto& values = node ? step.node : step.link;
        for (std::size_t e = 0; e < values.size(); ++e) {
          const std::string& id = (node ? nodeIds : linkIds).at(e);
          for (std::size_t s = 0; s < values[e].size(); ++s) {
            const double want = system.hand(id, node, static_cast<int>(s) + 1);
            if (std::isnan(want))
              continue;
            ++checked;
            if (!(std::fabs(values[e][s] - want) <= 1e-6 * (1.0 + std::fabs(want))) && bad++ < 12)
              report << "t=" << step.t << (node ? " node " : " link ") << id << " species " << s + 1
                     << ": ours " << values[e][s] << ", by hand " << want << "\n";
          }
        }
      }
    }
    EXPECT_GT(checked, 0);
  }
  EXPECT_EQ(bad, 0) << report.str();
}

INSTANTIATE_TEST_SUITE_P(Systems, EpanetMsxUserSystemReference, ::testing::ValuesIn(kUserSystems),
                         [](const ::testing::TestParamInfo<MsxUserSystem>& info) { return info.param.name; });

// Our run of `model` on `network`, over the reference's hydraulics, against the reference's
// single-species runs of the same network, species by species in the model's order.
void expectSingleSpeciesRunsFollowed(const std::string& network, const char* model,
                                     const SingleSpeciesRuns& runs) {
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_single_species");
  const std::string inp = (scratchDir / "network.inp").string();
  const std::string msx = (scratchDir / "model.msx").string();
  writeMsxText(inp, network);
  writeMsxText(msx, model);
  MsxRun ours;
  runOverTheReferenceHydraulics(inp, msx, (scratchDir / "reference.hyd").string(), ours);
  if (::testing::Test::HasFatalFailure())
    return;
  std::ostringstream report;
  const int bad = compareWithSingleSpecies(ours, inp, runs, report);
  EXPECT_EQ(bad, 0) << report.str();
}

// Two-compartment tanks mix as the toolkit mixes them: inflow into the mixing zone (a fraction of
// the tank's largest volume), what the full zone cannot hold into the stagnant zone, and while
// the tank drains the stagnant zone empties first into the mixing zone. So a water age and a
// tracer follow the reference's single-species age and trace runs on the same town, at every
// node but J1, which stands while the pump is off and which the multi-species engines show as
// the mean of the water next to it. The reference's multi-species engine is not followed: once a
// tank has stood (full or not: a step with nothing in or out), it drains the mixing zone alone,
// which keeps its quality, and the stagnant zone's water is lost (EpanetMsxStandingTankReference). At 4 h T1
// holds river water at 54.9 % in its mixing zone and 26.4 % in its stagnant zone; at 9 h that engine
// shows 54.9 % where the single-species runs show 37.0 %.
TEST(EpanetMsxReference, TwoCompartmentTanksFollowTheSingleSpeciesRuns) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  std::string town = kUserTown;
  town.insert(town.find("[TIMES]"), "[MIXING]\n T1 2COMP 0.5\n T2 2COMP 0.3\n");
  expectSingleSpeciesRunsFollowed(town, R"([OPTIONS]
 RATE_UNITS HR
 SOLVER EUL
 TIMESTEP 300
[SPECIES]
 BULK AGE HR
 BULK TR NONE
[PIPES]
 RATE AGE 1
 RATE TR 0
[TANKS]
 RATE AGE 1
 RATE TR 0
[QUALITY]
 NODE River TR 100
[END]
)",
                                  {{"--age"}, {"--trace", "River"}});
}

// A mixed tank at its top level that goes on taking water (the hydraulics keep 3891's inlet open
// at its top from 1.5 h, about 225 gpm) spills what it cannot hold, as the single-species runs
// do, so its water age follows theirs. A known difference: the reference's multi-species engine
// keeps all of it, and its age at 3891 grows away from theirs (48 h: 31.96 h against 15.35).
TEST(EpanetMsxReference, AFullTankThatGoesOnFillingSpillsAsTheSingleSpeciesRunsDo) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  expectSingleSpeciesRunsFollowed(R"([JUNCTIONS]
 6329 29.972 0 DP
 66 0.224 25.473 DP
 324 4.146 0 DZ
 N265 16.909 0.581438 DP
 1740 29.352 0 
 7913 17.360 0.159417 DP
 8180 25.991 0.521608 
 8012 24.912 0 DP
 3729 0.182 0 DZ
 3211 24.214 21.3849 DP
 5460 1.190 0.660413 DP
 4991 20.879 20.9713 DP
 7819 16.424 0 DP
 4120 15.084 0.583635 DZ
 3085 3.754 17.0825 DP
 3768 9.917 0.673808 DP
 7756 16.687 26.2584 DP
 489 4.257 0.00107444 DP
 4692 15.444 0.156164 
 N173 4.642 0 
 2336 19.729 0.499548 DP
 6678 18.301 0.00342119 
 N198 12.087 17.913 DP
 9458 5.424 0.10135 
 462 4.921 0.00334056 DZ
 2138 24.647 0.370481 
 6723 15.574 29.367 DP
[RESERVOIRS]
 764 104.010
 9595 20.000
[TANKS]
 3891 64.966 16.713 0.000 26.933 21.273 0
[PIPES]
 2129 N173 N265 1564.26 6.000 110 0 OPEN
 6492 489 6723 689.12 6.000 117 0 OPEN
 7616 66 764 5433.51 8.000 139 0 OPEN
 6018 N173 7819 470.00 8.000 133 0 OPEN
 3487 7756 3211 2062.90 4.000 126 0 OPEN
 9399 N198 6723 686.49 8.000 116 0 OPEN
 P125 2138 3729 848.38 6.000 103 0 OPEN
 40 5460 324 1664.06 4.000 104 0 OPEN
 P436 3211 4991 2308.97 6.000 124 0 OPEN
 5245 489 1740 1317.20 2.000 101 0 OPEN
 5262 2138 3085 1843.65 2.000 132 0 OPEN
 P705 6329 3085 2641.58 6.000 116 0 OPEN
 531 5460 3729 625.80 4.000 112 0 OPEN
 8889 66 4991 1679.41 8.000 103 0 OPEN
 P947 8012 3085 172.53 4.000 100 0 OPEN
 8308 1740 7913 630.08 6.000 133 0 OPEN
 5318 7756 4120 448.46 4.000 136 0 OPEN
 P807 324 9458 939.25 2.000 140 0 OPEN
 7271 66 N198 2549.16 1.000 118 0 OPEN
 P701 N265 8180 751.25 8.000 134 0 OPEN
 8044 2336 462 1310.25 4.000 104 0 OPEN
 9149 7819 6723 100.39 4.000 129 0 OPEN
 7355 4692 462 431.85 6.000 113 0 OPEN
 177 7756 66 940.21 12.000 120 0 OPEN
 8643 8180 3768 1886.61 6.000 140 0 OPEN
 1489 6678 8012 1293.96 4.000 131 0 OPEN
 7016 N198 3085 319.89 10.000 130 0 OPEN
 7139 6723 6329 473.84 4.000 126 0 OPEN
 4572 3085 4991 2391.22 8.000 121 0 OPEN
 3125 3891 N198 791.65 8.000 106 0 OPEN
 P481 4692 4120 1057.50 2.000 120 0 OPEN
[PUMPS]
 P788 9595 66 HEAD PC
[CURVES]
 PC 82.77 104.6
[PATTERNS]
 DP 0.348 0.181 0.385 0.313 0.178 0.555 1.384 1.135 0.976 1.215 1.134 1.080 0.846 1.077 1.278 1.845 1.196 1.095 0.804 1.196 1.459 1.605 1.127 1.342
 DZ 0.978 1.203 1.012 1.280 0.000 0.686 1.490 1.043 0.000 0.000 1.393 0.770
[CONTROLS]
 LINK P436 CLOSED AT TIME 3
 LINK P436 OPEN AT TIME 32
 LINK P788 CLOSED AT TIME 31
 LINK P788 CLOSED AT TIME 47
 LINK P788 CLOSED AT TIME 124
 LINK P788 OPEN AT TIME 176
 LINK P788 CLOSED AT TIME 192
 LINK P788 CLOSED AT TIME 229
[MIXING]
 3891 MIXED
[TIMES]
 Duration 48:00
 Hydraulic Timestep 1:00
 Pattern Timestep 1:00
 Quality Timestep 0:05
[OPTIONS]
 Units GPM
 Headloss H-W
 Quality NONE
[END]
)",
                                  R"([OPTIONS]
 RATE_UNITS SEC
 SOLVER EUL
 TIMESTEP 300
 ATOL 0.01
 RTOL 0.001
[SPECIES]
 BULK AGE HR
[PIPES]
 RATE AGE 1/3600
[TANKS]
 RATE AGE 1/3600
[END]
)",
                                  {{"--age"}});
}

// A mixed tank allowed to overflow, below its reservoir's head: full from 8 min on, it goes on
// taking 2.93 cfs and spills as much. Its water age follows the reference's single-species age at
// every step and settles at its volume over its inflow (0.3017 h, native EPANET's too). The
// reference's multi-species engine keeps all the water it takes in, as if the tank grew (ours with
// the spill taken out gives its every value to 5e-10): its age climbs by about half the time that
// passes (1.54 h at 3 h, 3.04 h at 6 h). In a two-compartment tank the spill goes to the stagnant
// zone and the mixing zone shown keeps its volume: there all three agree.
TEST(EpanetMsxReference, AnOverflowingMixedTankSpillsAsTheSingleSpeciesRunsDo) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_overflow");
  const std::string inp = (scratchDir / "network.inp").string();
  const std::string msx = (scratchDir / "model.msx").string();
  writeMsxText(inp, R"([RESERVOIRS]
 R1 50
[TANKS]
 T1 0 5 0 10 20 0 * YES
[PIPES]
 P1 R1 T1 200 6 100 0 Open
[MIXING]
 T1 MIXED
[TIMES]
 Duration 6:00
 Hydraulic Timestep 1:00
 Quality Timestep 0:05
[OPTIONS]
 Units CFS
 Quality NONE
[END]
)");
  writeMsxText(msx, kAgeInHours);
  MsxRun ours;
  runOverTheReferenceHydraulics(inp, msx, (scratchDir / "reference.hyd").string(), ours);
  if (::testing::Test::HasFatalFailure())
    return;
  std::ostringstream report;
  EXPECT_EQ(compareWithSingleSpecies(ours, inp, {{"--age"}}, report), 0) << report.str();

  // The reference's multi-species run of the same files keeps the spilled water.
  const ReferenceEngineResult ref = runReferenceEngine({"msx", inp, msx});
  ASSERT_TRUE(ref.ok()) << ref.error;
  const Json& steps = (*ref.document)["steps"];
  ASSERT_EQ(steps.size(), ours.steps.size());
  const Json& ids = (*ref.document)["nodeIds"];
  std::size_t t1 = 0;
  while (t1 < ids.size() && ids.at(t1).asString() != "T1")
    ++t1;
  ASSERT_LT(t1, ids.size());
  const double theirs = steps.elements().back()["node"].at(t1).at(0).numberOr(NAN);
  const double mine = ours.steps.back().node.at(t1).at(0);
  EXPECT_GT(theirs, 3.0 * mine) << "the reference's multi-species engine now spills as well: ours " << mine
                                << ", theirs " << theirs;
}

// The largest difference between our run's values and the reference's, at every node and link
// after every step; infinite when their steps differ.
double largestDifference(const MsxRun& ours, const Json& reference) {
  const Json& steps = reference["steps"];
  if (steps.size() != ours.steps.size())
    return INFINITY;
  double largest = 0.0;
  for (std::size_t i = 0; i < ours.steps.size(); ++i) {
    const Json& step = steps.elements().at(i);
    for (const auto& [rows, mine] :
         {std::pair{step["node"], &ours.steps[i].node}, std::pair{step["link"], &ours.steps[i].link}}) {
      if (rows.size() != mine->size())
        return INFINITY;
      for (std::size_t e = 0; e < mine->size(); ++e)
        for (std::size_t s = 0; s < (*mine)[e].size(); ++s)
          largest = std::max(largest, std::fabs((*mine)[e][s] - rows.at(e).at(s).numberOr(NAN)));
    }
  }
  return largest;
}

// A two-compartment tank whose stagnant zone holds water, standing a while (nothing flows in or
// out), then draining: the mixing zone takes the stagnant zone's water as it empties, so a water
// age and a trace of the reservoir follow the reference's single-species runs at every step
// (native EPANET's age too: 8.725 h at 10 h where the first case drains from 8 h, ours 8.808 h
// at 10:05). The reference's multi-species engine loses the stagnant zone in a step where the tank
// stands and drains the mixing zone alone from then on, so its trace keeps its value while the
// tank drains (0.3343 against 0.3587 from 10 h in the first case): ours with that fault built in
// gives its every value to 1e-13, in each case.
struct StandingTankCase {
  const char* name;
  int closedAt;      // h: the reservoir's pipe closes
  int drawnFrom;     // h: the demand below the tank starts
  const char* more;  // further controls
};

constexpr StandingTankCase kStandingTankCases[] = {
    // Filled above its mixing zone, standing from 4 h to 8 h, drained from 8 h.
    {"StandsHalfFull", 4, 8, ""},
    // Full at 9 h, standing until 10 h, then drained and fed at once.
    {"StandsFull", 10, 10, ""},
    // Standing from 4 h to 6 h, filled again above its mixing zone, then drained slowly.
    {"StandsThenFillsAgain", 4, 8, " LINK P1 OPEN AT TIME 6\n"},
};

void PrintTo(const StandingTankCase& c, std::ostream* os) {
  *os << c.name;
}

class EpanetMsxStandingTankReference : public ::testing::TestWithParam<StandingTankCase> {};

TEST_P(EpanetMsxStandingTankReference, ATwoCompartmentTankKeepsItsStagnantZoneWhileItStands) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const StandingTankCase& c = GetParam();
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_standing_tank");
  const std::string inp = (scratchDir / "network.inp").string();
  const std::string msx = (scratchDir / "model.msx").string();
  std::string demand;
  for (int h = 0; h <= 24; ++h)
    demand += h < c.drawnFrom ? " 0" : " 1";
  writeMsxText(inp,
               "[JUNCTIONS]\n Use -50 2 PD\n[RESERVOIRS]\n R1 100\n[TANKS]\n T1 0 2 0 10 100 0\n"
               "[PIPES]\n P1 R1 T1 1000 6 100 0 Open\n P2 T1 Use 1000 6 100 0 Open\n[PATTERNS]\n PD" +
                   demand + "\n[CONTROLS]\n LINK P1 CLOSED AT TIME " + std::to_string(c.closedAt) + "\n" +
                   c.more +
                   "[MIXING]\n T1 2COMP 0.4\n[TIMES]\n Duration 24:00\n Hydraulic Timestep 1:00\n"
                   " Quality Timestep 0:05\n Pattern Timestep 1:00\n[OPTIONS]\n Units CFS\n"
                   " Quality NONE\n[END]\n");
  writeMsxText(msx, R"([OPTIONS]
 RATE_UNITS HR
 SOLVER EUL
 TIMESTEP 300
[SPECIES]
 BULK AGE HR
 BULK RIV NONE
[PIPES]
 RATE AGE 1
 RATE RIV 0
[TANKS]
 RATE AGE 1
 RATE RIV 0
[QUALITY]
 NODE R1 RIV 100
[END]
)");
  const std::string hyd = (scratchDir / "reference.hyd").string();
  MsxRun ours;
  runOverTheReferenceHydraulics(inp, msx, hyd, ours);
  if (::testing::Test::HasFatalFailure())
    return;
  std::ostringstream single;
  EXPECT_EQ(compareWithSingleSpecies(ours, inp, {{"--age"}, {"--trace", "R1"}}, single), 0) << single.str();

  const ReferenceEngineResult ref = runReferenceEngine({"msx", inp, msx});
  ASSERT_TRUE(ref.ok()) << ref.error;
  const Json& doc = *ref.document;
  ASSERT_EQ(doc["error"].numberOr(-1), 0);
  std::string report;
  EXPECT_GT(compareMsxRuns(ours, doc, report), 0) << "the reference's multi-species engine now keeps the "
                                                     "stagnant zone of a tank that stands";
  const MsxRun lost = runOurMsx(inp, msx, hyd, "", 1,
                                [](epanet::msx::Engine& e) { e.setStagnantZonesLostWhileStanding(true); });
  report.clear();
  EXPECT_EQ(compareMsxRuns(lost, doc, report), 0) << report;
  EXPECT_LT(largestDifference(lost, doc), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, EpanetMsxStandingTankReference, ::testing::ValuesIn(kStandingTankCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A tank units apart: the same tank and pipe in SI and in US units, and the factor the reference's
// multi-species engine takes the tank's first water by.
struct PlugFlowStart {
  const char* name;
  const char* units;
  double length;    // a metre in the file's length unit
  double diameter;  // the pipe's, in the file's unit
  double startsBy;
};

void PrintTo(const PlugFlowStart& units, std::ostream* out) {
  *out << units.name;
}

// Three hours' filling from a reservoir, then a slow draining towards a lower head: the tank's first
// water, and then the pipe's first water behind it, each runs out within a step of 5 min, part by
// part with what came after it.
std::string slowlyDrainingPlugFlowTank(const PlugFlowStart& units, double levelFactor) {
  std::ostringstream text;
  text.precision(17);
  const double m = units.length;
  text << "[RESERVOIRS]\n R1 " << m << " HP\n[TANKS]\n T1 0 " << m * levelFactor << " " << 0.1 * m << " "
       << 10.0 * m << " " << 8.0 * m << " 0\n[PIPES]\n P1 R1 T1 " << 100.0 * m << " " << units.diameter
       << " 100\n[PATTERNS]\n HP 20 2.5 2.5 2.5\n[MIXING]\n T1 FIFO\n[TIMES]\n Duration 12:00\n"
       << " Hydraulic Timestep 1:00\n Quality Timestep 0:05\n Pattern Timestep 3:00\n[OPTIONS]\n Units "
       << units.units << "\n Quality NONE\n[END]\n";
  return text.str();
}

// A plug-flow tank's first water runs out where the reference's single-species trace has it run
// out (ours to 1e-10 at every step, native EPANET's the same). The reference's multi-species engine
// starts a tank of an SI network with 5.4e-6 less water than its level holds, as if it took cubic
// metres to cubic feet by 28.317 litres a cubic foot (the flow units' figure; exactly 28.316847):
// its first water runs out 0.0096 ft3 early of 1,775, and the tracer shown at that step is 17.128
// for 17.094 (the other step: 99.367 for 99.362). Ours with the tank's level short by that factor
// gives its every value to 1e-6; in US units it starts the tank with the water its level holds and
// agrees with ours at every value.
class EpanetMsxTankStartReference : public ::testing::TestWithParam<PlugFlowStart> {};

TEST_P(EpanetMsxTankStartReference, APlugFlowTankStartsWithTheWaterItsLevelHolds) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const PlugFlowStart& units = GetParam();
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_plug_flow_start");
  const std::string inp = (scratchDir / "network.inp").string();
  const std::string startingShort = (scratchDir / "starting_short.inp").string();
  const std::string msx = (scratchDir / "tracer.msx").string();
  const std::string hyd = (scratchDir / "reference.hyd").string();
  writeMsxText(inp, slowlyDrainingPlugFlowTank(units, 1.0));
  writeMsxText(startingShort, slowlyDrainingPlugFlowTank(units, units.startsBy));
  writeMsxText(msx, R"([OPTIONS]
 RATE_UNITS HR
 SOLVER EUL
 TIMESTEP 300
[SPECIES]
 BULK TR MG
[PIPES]
 RATE TR 0
[TANKS]
 RATE TR 0
[QUALITY]
 NODE R1 TR 100
[END]
)");
  MsxRun ours;
  runOverTheReferenceHydraulics(inp, msx, hyd, ours);
  if (::testing::Test::HasFatalFailure())
    return;

  const ReferenceEngineResult single = runReferenceEngine({"qualitysteps", inp, "--trace", "R1"});
  ASSERT_TRUE(single.ok()) << single.error;
  const Json& ids = (*single.document)["nodeIds"];
  std::size_t t1 = 0;
  while (t1 < ids.size() && ids.at(t1).asString() != "T1")
    ++t1;
  ASSERT_LT(t1, ids.size());
  std::map<double, double> trace;
  for (const Json& sample : (*single.document)["samples"].elements())
    trace[sample["t"].numberOr(-1)] = sample["node"]["quality"].at(t1).numberOr(NAN);
  int partly = 0;  // steps whose outflow is part first water, part what came after it
  for (std::size_t i = 0; i + 1 < ours.steps.size(); ++i) {
    const auto at = trace.find(ours.steps[i].t);
    ASSERT_NE(at, trace.end()) << "no single-species step at t=" << ours.steps[i].t;
    EXPECT_NEAR(ours.steps[i].node.at(t1).at(0), at->second, 1e-6) << "t=" << ours.steps[i].t;
    partly += at->second > 1.0 && at->second < 50.0 ? 1 : 0;
  }
  EXPECT_EQ(partly, 1);

  const ReferenceEngineResult reference = runReferenceEngine({"msx", inp, msx});
  ASSERT_TRUE(reference.ok()) << reference.error;
  EXPECT_LT(largestDifference(runOurMsx(startingShort, msx, hyd), *reference.document), 1e-6);
  std::string report;
  EXPECT_EQ(compareMsxRuns(ours, *reference.document, report) > 0, units.startsBy < 1.0)
      << "the reference's multi-species engine now starts the tank otherwise: " << report;
}

INSTANTIATE_TEST_SUITE_P(Units, EpanetMsxTankStartReference,
                         ::testing::Values(PlugFlowStart{"SI", "LPS", 1.0, 80.0, 28.316846592 / 28.317},
                                           PlugFlowStart{"US", "GPM", 1.0 / 0.3048, 80.0 / 25.4, 1.0}),
                         [](const ::testing::TestParamInfo<PlugFlowStart>& info) { return info.param.name; });

// A pattern of 45 factors on one line of [PATTERNS] is read whole, as the toolkit reads an input
// file's. The reference's multi-species reader, as its toolkit's, takes only the first 40 tokens
// of a line: its pattern holds 39 factors, and a flow-paced source of 1-minute factors at the
// reservoir differs from 40 min on (its first factor again there). Given the line split in two,
// the reference agrees with our run of the one line at every value.
TEST(EpanetMsxReference, APatternLineOfMoreThanFortyTokensIsReadWhole) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_long_pattern_line");
  const std::string inp = (scratchDir / "network.inp").string();
  const std::string oneLine = (scratchDir / "one_line.msx").string();
  const std::string twoLines = (scratchDir / "two_lines.msx").string();
  const std::string hyd = (scratchDir / "reference.hyd").string();
  writeMsxText(inp, R"([RESERVOIRS]
 R1 100
[JUNCTIONS]
 J1 0 1
[PIPES]
 P1 R1 J1 1000 12 100 0 Open
[TIMES]
 Duration 1:30
 Hydraulic Timestep 0:01
 Quality Timestep 0:01
 Pattern Timestep 0:01
[OPTIONS]
 Units CFS
 Quality NONE
[END]
)");
  std::string first, rest;
  for (int i = 1; i <= 45; ++i)
    (i <= 20 ? first : rest) += " " + std::to_string(i);
  const std::string model = R"([OPTIONS]
 RATE_UNITS SEC
 SOLVER EUL
 TIMESTEP 60
[SPECIES]
 BULK Tr MG
[PIPES]
 RATE Tr 0
[TANKS]
 RATE Tr 0
[SOURCES]
 FLOWPACED R1 Tr 0.1 PF
[PATTERNS]
)";
  writeMsxText(oneLine, model + " PF" + first + rest + "\n[END]\n");
  writeMsxText(twoLines, model + " PF" + first + "\n PF" + rest + "\n[END]\n");
  std::string error;
  ASSERT_TRUE(writeReferenceHydraulics(inp, hyd, error)) << error;
  const MsxRun ours = runOurMsx(inp, oneLine, hyd);
  ASSERT_EQ(ours.open, 0);
  ASSERT_EQ(ours.init, 0);

  const ReferenceEngineResult split = runReferenceEngine({"msx", inp, twoLines});
  ASSERT_TRUE(split.ok()) << split.error;
  std::string report;
  EXPECT_EQ(compareMsxRuns(ours, *split.document, report), 0) << report;

  const ReferenceEngineResult whole = runReferenceEngine({"msx", inp, oneLine});
  ASSERT_TRUE(whole.ok()) << whole.error;
  const Json& patterns = (*whole.document)["model"]["patterns"];
  ASSERT_EQ(patterns.size(), 1u);
  EXPECT_EQ(patterns.at(0)["factors"].size(), 39u) << "the reference now reads the whole line";
}

// A junction that nothing flows into and that no pipe next to it supplies (behind a closed valve,
// or a dead end drawing less than the smallest flow through a valve) shows no species, whatever it
// started with, as the reference shows it.
TEST(EpanetMsxReference, NodesWithNoWaterNextToThemShowNone) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_no_water_next");
  const std::string msx = (scratchDir / "age.msx").string();
  if (getenv("MSXCASE"))
    writeMsxText(msx, readMsxText(getenv("MSXCASE")));
  else
    writeMsxText(msx, R"([OPTIONS]
 RATE_UNITS HR
 SOLVER EUL
 TIMESTEP 300
[SPECIES]
 BULK AGE MG
 BULK C MG
[PIPES]
 RATE AGE 1
 RATE C -0.1*C
[TANKS]
 RATE AGE 1
 RATE C -0.1*C
[QUALITY]
 GLOBAL C 1
[END]
)");
  for (const char* inp : {"stagnant_junction_no_water_next.inp", "flow_below_stagnant.inp"})
    checkMsxAgainstReference(sharedNetwork(inp).string(), msx);
}

// Generated from a seed over Net3: the integrator, the coupling, the rate and area units, decay
// orders and constants, an equilibrium pair, a wall species, sources of random kinds, nodes,
// strengths and patterns, initial qualities and each tank's mixing model.
std::string generatedMsxModel(std::mt19937_64& rng) {
  const auto pick = [&rng](std::initializer_list<const char*> options) {
    std::uniform_int_distribution<std::size_t> d(0, options.size() - 1);
    return std::string(*(options.begin() + d(rng)));
  };
  const auto number = [&rng](double lo, double hi) {
    std::uniform_real_distribution<double> d(lo, hi);
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", d(rng));
    return std::string(text);
  };
  // Each draw a statement of its own, so that every compiler draws them in this order.
  const std::string areaUnits = pick({"FT2", "M2", "CM2"});
  const std::string rateUnits = pick({"MIN", "HR", "DAY"});
  const std::string solver = pick({"EUL", "RK5", "ROS2"});
  const std::string coupling = pick({"FULL", "NONE"});
  const std::string timestep = pick({"300", "360", "600"});
  std::string m = "[OPTIONS]\n AREA_UNITS " + areaUnits + "\n RATE_UNITS " + rateUnits + "\n SOLVER " +
                  solver + "\n COUPLING " + coupling + "\n TIMESTEP " + timestep +
                  // Integration errors well inside the comparison's 0.01 + 0.001 x |reference|.
                  "\n ATOL 0.00001\n RTOL 0.00001\n";
  m += "[SPECIES]\n BULK Cons MG\n BULK Dec " + pick({"MG", "UG"}) +
       "\n BULK Ea MG\n BULK Eb MG\n WALL Wl MG\n";
  const std::string k = number(0.0001, 0.05);
  const std::string order = pick({"1", "2"});
  const std::string kw = number(0.0, 0.01);
  m += "[COEFFICIENTS]\n CONSTANT k " + k + "\n CONSTANT n " + order + "\n PARAMETER kw " + kw + "\n";
  // The equilibrium's factor, the same in pipes and tanks; the reservoirs supply water at
  // equilibrium (the reference leaves water that is not as it found it). A large factor would
  // multiply an agreement of Ea within the tolerance past Eb's.
  std::uniform_int_distribution<int> factorOf(1, 3);
  const int factor = factorOf(rng);
  m += "[PIPES]\n RATE Cons 0\n RATE Dec -k*Dec^n - kw*Av*Dec\n RATE Wl kw*Dec\n RATE Ea -k*Ea\n EQUIL Eb Eb "
       "- " +
       std::to_string(factor) + "*Ea\n";
  m += "[TANKS]\n RATE Cons 0\n RATE Dec -k*Dec^n\n RATE Ea -k*Ea\n EQUIL Eb Eb - " + std::to_string(factor) +
       "*Ea\n";
  m += "[PATTERNS]\n Pa";
  for (int i = 0; i < 3; ++i)
    m += " " + number(0, 2);
  m += "\n";
  m += "[SOURCES]\n";
  const char* nodes[] = {"10", "101", "123", "15", "35", "60", "119", "247"};
  std::uniform_int_distribution<int> nodeOf(0, 7);
  for (int i = 0; i < 3; ++i) {
    const std::string kind = pick({"MASS", "SETPOINT", "FLOWPACED"});
    const std::string node = nodes[nodeOf(rng)];
    const std::string species = pick({"Cons", "Dec"});
    const std::string strength = kind == "MASS" ? number(10, 500) : number(0.1, 2);
    const std::string pattern = pick({"", " Pa"});
    m += " " + kind + " " + node + " " + species + " " + strength + pattern + "\n";
  }
  const std::string globalDec = number(0, 1);
  const std::string riverCons = number(0, 2);
  const std::string lakeDec = number(0, 2);
  m += "[QUALITY]\n GLOBAL Dec " + globalDec + "\n NODE River Cons " + riverCons + "\n NODE Lake Dec " +
       lakeDec + "\n NODE Lake Ea 1\n NODE Lake Eb " + std::to_string(factor) +
       "\n NODE River Ea 2\n NODE River Eb " + std::to_string(2 * factor) + "\n[END]\n";
  return m;
}

std::string generatedMixing(std::mt19937_64& rng) {
  std::string mixing;
  for (const char* tank : {"1", "2", "3"}) {
    std::uniform_int_distribution<int> model(0, 3);
    const int k = model(rng);
    if (k == 1)
      mixing += std::string(" ") + tank + " 2COMP 0.5\n";
    else if (k == 2)
      mixing += std::string(" ") + tank + " FIFO\n";
    else if (k == 3)
      mixing += std::string(" ") + tank + " LIFO\n";
  }
  return mixing;
}

class EpanetMsxSeededReference : public ::testing::TestWithParam<int> {};

TEST_P(EpanetMsxSeededReference, GeneratedNet3Model) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  std::mt19937_64 rng(static_cast<std::uint64_t>(GetParam()) * 7919u + 17u);
  const std::string model = generatedMsxModel(rng);
  std::string net = readMsxText(sharedNetwork("Net3.inp").string());
  const std::string mixing = "[MIXING]\n;Tank            \tModel\n";
  const std::size_t at = net.find(mixing);
  ASSERT_NE(at, std::string::npos);
  const std::string tanks = generatedMixing(rng);
  net.insert(at + mixing.size(), tanks);
  SCOPED_TRACE("tanks:\n" + tanks);
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_seeded");
  const std::filesystem::path dir = scratchDir.path();
  const std::string inp = (dir / "net3.inp").string();
  const std::string msx = (dir / "seeded.msx").string();
  writeMsxText(inp, net);
  writeMsxText(msx, model);
  SCOPED_TRACE(model);
  checkMsxAgainstReference(inp, msx);
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Seeds, EpanetMsxSeededReference, ::testing::ValuesIn(differentialSeeds(3)));

// An explicit SEGMENTS caps a pipe's parcels at the setting, never below 50, and a pipe starts
// with its water in as many equal pieces up to 100: a water age and a tracer kept at 100 by a
// booster at tank 3 under 60-s steps, so that new parcels come every step and the cap is reached,
// agree at every node and link and every step for settings on both sides of 50 and of 100. Taken
// without the floor of 50, SEGMENTS 2 differed at 316,633 values; with each pipe started as one
// piece, 48,103 to 128,027 values differed.
class EpanetMsxSegmentsReference : public ::testing::TestWithParam<int> {};

TEST_P(EpanetMsxSegmentsReference, Net3AgeAndABoostedTracer) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_segments");
  const std::string msx = (scratchDir / "segments.msx").string();
  writeMsxText(msx, "[OPTIONS]\n RATE_UNITS HR\n SOLVER EUL\n TIMESTEP 60\n SEGMENTS " +
                        std::to_string(GetParam()) + R"(
[SPECIES]
 BULK AGE HR
 BULK TR MG
[PIPES]
 RATE AGE 1
 RATE TR 0
[TANKS]
 RATE AGE 1
 RATE TR 0
[SOURCES]
 SETPOINT 3 TR 100
[END]
)");
  checkMsxAgainstReference(sharedNetwork("Net3.inp").string(), msx);
}

INSTANTIATE_TEST_SUITE_P(Caps, EpanetMsxSegmentsReference, ::testing::Values(2, 50, 51, 100));

// The cap where a wall keeps every step's water apart and the flow reverses every hour: P2
// (4,000 ft, 12 in, about 300 gpm each way) holds water from both ends, its wall growing with the
// water over it. New water the cap joins to the last parcel brings no wall of its own: the
// parcel keeps the wall its earlier water lies against once it has moved on. With the joined
// parcel given the mean of all the wall it then lay against, ours agreed from a cap of 60 on and
// parted below it (143 values off at caps 2 to 51, 38 at 59; the wall's mean in P2 at 5:38: ours
// 0.9207 at a cap of 51, the reference 0.9095). A wall that grows at a constant rate is alike all
// along: new water joins the last parcel where the wall it brings from the node (that of the
// parcels that left into it, none from a reservoir) is within the tolerance of the parcel's. Taken
// as bringing none, it kept every step's water apart, reached the cap in the first hour and joined
// the second hour's first water to the old, 8 values off at caps 2 and 50 (C at J1 at 2:59: ours
// 0.862, the reference 1), as a generated town with a biofilm growing so was 178 values off.
struct MsxWallCapCase {
  int segments;
  const char* wallRate;
};

// P2 reverses every hour; R's water carries C, and the wall W grows with the water over it.
constexpr const char* kReversingWallPipe = R"([JUNCTIONS]
 J1 0 100
[RESERVOIRS]
 R 100
 R2 100 HP
[PIPES]
 P1 R J1 800 12 100
 P2 J1 R2 4000 12 100
[PATTERNS]
 HP 1.02 0.98 1.01 0.99
[TIMES]
 Duration 8:00
 Hydraulic Timestep 1:00
 Pattern Timestep 1:00
 Quality Timestep 0:05
[OPTIONS]
 Units GPM
 Quality NONE
[END]
)";

std::string reversingWallModel(int segments, const std::string& wallRate = "C") {
  return "[OPTIONS]\n RATE_UNITS HR\n SOLVER EUL\n TIMESTEP 60\n SEGMENTS " + std::to_string(segments) +
         "\n[SPECIES]\n BULK C MG\n WALL W MG\n[PIPES]\n RATE C 0\n RATE W " + wallRate +
         "\n[TANKS]\n RATE C 0\n[QUALITY]\n NODE R C 1\n[END]\n";
}

class EpanetMsxSegmentsWallReference : public ::testing::TestWithParam<MsxWallCapCase> {};

TEST_P(EpanetMsxSegmentsWallReference, AWallAlongAPipeWhoseFlowReversesEveryHour) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_segments_wall");
  const std::string inp = (scratchDir / "reversing.inp").string();
  const std::string msx = (scratchDir / "wall.msx").string();
  writeMsxText(inp, kReversingWallPipe);
  writeMsxText(msx, reversingWallModel(GetParam().segments, GetParam().wallRate));
  checkMsxAgainstReference(inp, msx);
}

INSTANTIATE_TEST_SUITE_P(Caps, EpanetMsxSegmentsWallReference,
                         ::testing::Values(MsxWallCapCase{2, "C"}, MsxWallCapCase{50, "C"},
                                           MsxWallCapCase{51, "C"}, MsxWallCapCase{59, "C"},
                                           MsxWallCapCase{60, "C"}, MsxWallCapCase{100, "C"},
                                           MsxWallCapCase{50, "C - 0.5*W"},
                                           MsxWallCapCase{51, "0.3*C*(1 - W)"}, MsxWallCapCase{2, "1"},
                                           MsxWallCapCase{50, "1"}, MsxWallCapCase{51, "1"}));

// Water that joins the last parcel within the tolerance, where the flow slows or reverses: R1
// feeds J1 and J2 and fills R2 through P2 until P1 (or P3) closes, after which P2 carries 10 or 20
// gpm, 1.3 to 2.7 ft3 a 60-s step against parcels of 31 ft3, the wall growing with the chlorine
// over it. The water new water joins brings no wall of its own: the parcel keeps the wall its
// earlier water lies against, and the new water's stretch goes to the parcels downstream as they
// move; and the parcel's wall weighed against the node's is the one it lies against once the new
// water has pushed it along. Every species then follows the reference to 1e-12 at every node and
// link. With the joined parcel given the mean of all the wall it lay against, P2's wall parted
// from the first join on (its mean 4.1e-10 above the reference's at 0:38 where P3 closes at 0:36,
// 1.3e-8 at 1:39); weighed as it lay before the move, one parcel's wall 0.993 of ATOL from the
// node's joined where the reference keeps it apart (P2's mean 3.7e-10 below from 1:20 on). In
// generated networks such a join parted water ages hours later (1.6016 against 1.5784 h).
struct MsxWallJoinCase {
  const char* name;
  const char* closes;  // the pipe that closes
  const char* at;      // when, in hours (0.6125: 36:45, off the 60-s steps)
};

void PrintTo(const MsxWallJoinCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr MsxWallJoinCase kWallJoinCases[] = {
    {"ReversesOnAStep", "P1", "0.6"},
    {"ReversesBetweenSteps", "P1", "0.6125"},
    {"ReversesAfterTheFirstThirdOfAStep", "P1", "0.61"},
    {"SlowsOnAStep", "P3", "0.6"},
    {"SlowsBetweenSteps", "P3", "0.6125"},
};

constexpr const char* kWallJoinModel = R"([OPTIONS]
 AREA_UNITS FT2
 RATE_UNITS MIN
 SOLVER EUL
 TIMESTEP 60
 RTOL 0.00001
 ATOL 0.00001
 SEGMENTS 100
[SPECIES]
 BULK Cl MG
 WALL Bio UG
[COEFFICIENTS]
 CONSTANT kb 0.0004
 CONSTANT kw 0.0002
[PIPES]
 RATE Cl -kb*Cl
 RATE Bio kw*Cl
[TANKS]
 RATE Cl -kb*Cl
[SOURCES]
 CONC R1 Cl 1.0
 CONC R2 Cl 0.5
[QUALITY]
 GLOBAL Cl 0.8
[REPORT]
 NODES ALL
 LINKS ALL
[END]
)";

// Every species at every node and link at every step, ours against the reference's, each within
// a relative 1e-10 (of at least 1e-6): the joins these runs decide leave differences far below the
// generated runs' tolerance.
void expectEveryValueFollowsTheReference(const std::string& inp, const std::string& msx,
                                         std::size_t stepCount) {
  const std::string hyd = (std::filesystem::path(inp).parent_path() / "reference.hyd").string();
  std::string error;
  ASSERT_TRUE(writeReferenceHydraulics(inp, hyd, error)) << error;
  const ReferenceEngineResult ref = runReferenceEngine({"msx", inp, msx});
  ASSERT_TRUE(ref.ok()) << ref.error;
  const Json& doc = *ref.document;
  ASSERT_EQ(doc["error"].numberOr(-1), 0);
  const MsxRun ours = runOurMsx(inp, msx, hyd);
  ASSERT_EQ(ours.init, 0);
  const Json& steps = doc["steps"];
  ASSERT_EQ(steps.size(), ours.steps.size());
  ASSERT_EQ(ours.steps.size(), stepCount);
  double largest = 0.0;
  std::string where;
  const auto compare = [&](const std::vector<std::vector<double>>& mine, const Json& theirs, double t,
                           const char* what) {
    ASSERT_EQ(mine.size(), theirs.size());
    for (std::size_t e = 0; e < mine.size(); ++e) {
      for (std::size_t s = 0; s < mine[e].size(); ++s) {
        const double r = theirs.at(e).at(s).numberOr(NAN);
        const double off = std::fabs(mine[e][s] - r) / std::max(std::fabs(r), 1e-6);
        if (!(off <= largest)) {
          largest = std::isnan(off) ? INFINITY : off;
          char text[160];
          std::snprintf(text, sizeof text, "%s %zu species %zu at %.0f s: ours %.12g, theirs %.12g", what,
                        e + 1, s + 1, t, mine[e][s], r);
          where = text;
        }
      }
    }
  };
  for (std::size_t i = 0; i < ours.steps.size(); ++i) {
    compare(ours.steps[i].node, steps.elements().at(i)["node"], ours.steps[i].t, "node");
    compare(ours.steps[i].link, steps.elements().at(i)["link"], ours.steps[i].t, "link");
  }
  EXPECT_LT(largest, 1e-10) << where;
}

class EpanetMsxWallJoinReference : public ::testing::TestWithParam<MsxWallJoinCase> {};

TEST_P(EpanetMsxWallJoinReference, EverySpeciesFollowsTheReferenceWhereSlowWaterJoins) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const MsxWallJoinCase& c = GetParam();
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_wall_join");
  const std::string inp = (scratchDir / "network.inp").string();
  const std::string msx = (scratchDir / "model.msx").string();
  writeMsxText(inp, std::string("[JUNCTIONS]\n J1 0 10\n J2 0 10\n[RESERVOIRS]\n R1 100\n R2 96\n"
                                "[PIPES]\n P1 R1 J1 500 8 100 0 Open\n P2 J1 J2 1000 8 100 0 Open\n"
                                " P3 J2 R2 500 8 100 0 Open\n[CONTROLS]\n LINK ") +
                        c.closes + " CLOSED AT TIME " + c.at +
                        "\n[TIMES]\n DURATION 2:00\n HYDRAULIC TIMESTEP 1:00\n QUALITY TIMESTEP 0:01\n"
                        " REPORT TIMESTEP 1:00\n[OPTIONS]\n UNITS GPM\n[END]\n");
  writeMsxText(msx, kWallJoinModel);
  expectEveryValueFollowsTheReference(inp, msx, 120);
}

INSTANTIATE_TEST_SUITE_P(Cases, EpanetMsxWallJoinReference, ::testing::ValuesIn(kWallJoinCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The water that leaves a pipe brings the node the wall at the pipe's downstream end, however many
// parcels leave: R1's water reaches J1 at about 0:52, and from then each 60-s step takes parts of
// two or (once J2's demand rises tenfold at 1:00) ten of P1's parcels, their walls grown under
// chlorine of different ages. Chlorine's tolerance is wide, so that the wall decides whether new
// water joins P2's last parcel. With the leaving parcels' walls mixed by volume, P2 kept apart at
// 0:57 water the reference joins (the walls 1.0044e-5 apart, against 7.881e-6 with the wall at
// P1's end; ATOL 1e-5), and chlorine at J2 parted by up to 0.14 % (1:52: 0.5120 against 0.5113).
TEST(EpanetMsxWallJoinReference, TheWaterLeavingAPipeBringsTheWallAtItsEnd) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_wall_leaving");
  const std::string inp = (scratchDir / "network.inp").string();
  const std::string msx = (scratchDir / "model.msx").string();
  writeMsxText(inp, R"([JUNCTIONS]
 J1 0 0
 J2 0 100 DP
[RESERVOIRS]
 R1 100
[PIPES]
 P1 R1 J1 200 8 100
 P2 J1 J2 2000 8 100
[PATTERNS]
 DP 0.1 0.1 1.0 1.0 0.3 1.0
[TIMES]
 DURATION 3:00
 HYDRAULIC TIMESTEP 0:30
 PATTERN TIMESTEP 0:30
 QUALITY TIMESTEP 0:01
 REPORT TIMESTEP 1:00
[OPTIONS]
 UNITS GPM
[END]
)");
  writeMsxText(msx, R"([OPTIONS]
 AREA_UNITS FT2
 RATE_UNITS MIN
 SOLVER EUL
 TIMESTEP 60
 RTOL 0.00001
 ATOL 0.00001
 SEGMENTS 100
[SPECIES]
 BULK Cl MG 0.1 0.001
 WALL Bio UG 0.00001 0.001
[COEFFICIENTS]
 CONSTANT kb 0.004
 CONSTANT kw 0.0002
[PIPES]
 RATE Cl -kb*Cl
 RATE Bio kw*Cl
[TANKS]
 RATE Cl -kb*Cl
[SOURCES]
 CONC R1 Cl 1.0
[QUALITY]
 GLOBAL Cl 0.8
[REPORT]
 NODES ALL
 LINKS ALL
[END]
)");
  expectEveryValueFollowsTheReference(inp, msx, 180);
}

// What the cap does to that pipe, read from each engine's own runs against one whose cap is
// never reached (SEGMENTS 300). In the second hour P2's flow is steady and each 60-s step's water
// is a parcel of its own (its wall differs from the new water's). The cap moves no bulk value
// anywhere; it moves only the wall. The wall held along P2 (its mean times its volume) first falls
// short at the step that brings the (cap + 1)th parcel of that hour, by exactly one step's growth
// over one step's water (q dt x C dt / 1 h), and by half of that more at every later step of the
// hour, where the joined parcels leave the new water's stretch of wall behind. Ours, with the joined
// parcel given the mean of all the wall it lay against, fell short by nothing; a wall that decays
// as it grows (C - 0.5 W) falls short in ours as in the reference, to 1e-6.
TEST(EpanetMsxReference, TheCapOnAReversingWallPipeMovesOnlyItsWall) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_segments_wall_cap");
  const std::string inp = (scratchDir / "reversing.inp").string();
  const std::string hyd = (scratchDir / "reference.hyd").string();
  writeMsxText(inp, kReversingWallPipe);
  std::string error;
  ASSERT_TRUE(writeReferenceHydraulics(inp, hyd, error)) << error;
  // Per step: the bulk C at every node and link, then P2's wall, as each engine gives them.
  struct Values {
    std::vector<std::vector<double>> bulk;
    std::vector<double> wall;
  };
  const auto run = [&](int segments, const std::string& wallRate, bool reference) {
    const std::string msx = (scratchDir / "wall.msx").string();
    writeMsxText(msx, reversingWallModel(segments, wallRate));
    Values out;
    if (reference) {
      const ReferenceEngineResult ref = runReferenceEngine({"msx", inp, msx});
      EXPECT_TRUE(ref.ok()) << ref.error;
      for (std::size_t i = 0; ref.ok() && i < (*ref.document)["steps"].size(); ++i) {
        const Json step = (*ref.document)["steps"].at(i);
        std::vector<double>& bulk = out.bulk.emplace_back();
        for (const char* kind : {"node", "link"}) {
          for (std::size_t e = 0; e < step[kind].size(); ++e)
            bulk.push_back(step[kind].at(e).at(0).numberOr(NAN));
        }
        out.wall.push_back(step["link"].at(1).at(1).numberOr(NAN));
      }
      return out;
    }
    const MsxRun ours = runOurMsx(inp, msx, hyd);
    for (const MsxStepValues& step : ours.steps) {
      std::vector<double>& bulk = out.bulk.emplace_back();
      for (const auto* rows : {&step.node, &step.link}) {
        for (const std::vector<double>& row : *rows)
          bulk.push_back(row.at(0));
      }
      out.wall.push_back(step.link.at(1).at(1));
    }
    return out;
  };
  const ReferenceEngineResult periods = runReferenceEngine({"periods", inp});
  ASSERT_TRUE(periods.ok()) << periods.error;
  ASSERT_EQ(periods.document->operator[]("periods").at(1)["t"].numberOr(-1), 3600.0);
  const double q = periods.document->operator[]("periods").at(1)["link"]["flow"].at(1).numberOr(0) / 448.831;
  ASSERT_GT(q, 0.5);                                      // ft3/s, from J1 into P2
  const double volume = std::numbers::pi / 4.0 * 4000.0;  // ft3
  const double growth = q * 60.0 * (60.0 / 3600.0);       // one step's water, one step's growth at C = 1

  for (const bool reference : {true, false}) {
    SCOPED_TRACE(reference ? "the reference" : "ours");
    const Values open = run(300, "C", reference);
    ASSERT_EQ(open.wall.size(), 480u);
    for (const int cap : {50, 52}) {
      SCOPED_TRACE(cap);
      const Values capped = run(cap, "C", reference);
      ASSERT_EQ(capped.wall.size(), 480u);
      for (std::size_t i = 0; i < 480; ++i) {
        ASSERT_EQ(capped.bulk[i].size(), open.bulk[i].size());
        for (std::size_t e = 0; e < open.bulk[i].size(); ++e)
          ASSERT_NEAR(capped.bulk[i][e], open.bulk[i][e], 1e-12) << "value " << e << " at step " << i;
        // Step i ends at 60 (i + 1) s: the nth step of the second hour is i = 59 + n. After that
        // hour the flow reverses and the shortfall moves on by no such rule.
        const int n = static_cast<int>(i) - 59;
        if (n > 60)
          continue;
        const double shortBy = (open.wall[i] - capped.wall[i]) * volume;
        const double expected = n <= cap ? 0.0 : growth * (1.0 + 0.5 * (n - cap - 1));
        ASSERT_NEAR(shortBy, expected, 1e-6) << "at step " << i;
      }
    }
  }
  const std::string decaying = "C - 0.5*W";
  const Values refOpen = run(300, decaying, true);
  const Values refCapped = run(50, decaying, true);
  const Values ourOpen = run(300, decaying, false);
  const Values ourCapped = run(50, decaying, false);
  ASSERT_EQ(refOpen.wall.size(), 480u);
  ASSERT_EQ(ourCapped.wall.size(), 480u);
  for (std::size_t i = 0; i < 120; ++i) {
    const double theirs = (refOpen.wall[i] - refCapped.wall[i]) * volume;
    EXPECT_NEAR((ourOpen.wall[i] - ourCapped.wall[i]) * volume, theirs, 1e-6) << "at step " << i;
  }
  EXPECT_GT((refOpen.wall[119] - refCapped.wall[119]) * volume, 2.0);
}

// Ten days of a town of 3,196 elements, chlorine decay and water age under Euler at 300 s: over
// the reference's hydraulics every value agrees, late water age beyond the valves included
// (node IN1184 and link SC397 from 160 h). Over our toolkit's own hydraulics that age differs by
// up to 1.35 h there: the flows of the mains next to IN1184 differ from the reference's (and
// native EPANET's) by 2.7e-4 gpm of 0.145, within the hydraulic tolerance, and the reference's own
// ages move by up to 0.54 h at 2,823 values when only its ACCURACY is tightened to 1e-5.
TEST(EpanetMsxReference, TenDaysOfATown) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  // Hourly, as the town reports: every 12th step of 300 s.
  checkMsxAgainstReference(sharedNetwork("micropolis.inp").string(),
                           sharedNetwork("micropolis_decay_age.msx").string(), 0, {}, 12);
}

// The arsenic model under each integrator and coupling: the option line rewritten.
struct MsxSolverCase {
  const char* options;
  int known;
};

class EpanetMsxSolverReference : public ::testing::TestWithParam<MsxSolverCase> {};

TEST_P(EpanetMsxSolverReference, Net3ArsenicUnderEachSolver) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  std::ifstream in(sharedNetwork("Net3_arsenic.msx"));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string solverLine = "SOLVER     RK5";
  const std::size_t at = text.find(solverLine);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, solverLine.size(), GetParam().options);
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_solver");
  const std::filesystem::path dir = scratchDir.path();
  const std::string msx = (dir / "variant.msx").string();
  std::ofstream(msx) << text;
  checkMsxAgainstReference(sharedNetwork("Net3.inp").string(), msx, GetParam().known);
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Solvers, EpanetMsxSolverReference,
                         ::testing::Values(MsxSolverCase{"SOLVER EUL", kNet3EulerKnown},
                                           MsxSolverCase{"SOLVER ROS2", kNet3RosenbrockKnown},
                                           MsxSolverCase{"SOLVER RK5\n COUPLING FULL", kNet3CoupledKnown},
                                           MsxSolverCase{"SOLVER ROS2\n COUPLING FULL", kNet3CoupledKnown},
                                           MsxSolverCase{"SOLVER RK5\n COUPLING NONE", kNet3UncoupledKnown}));

}  // namespace
}  // namespace velto::test
