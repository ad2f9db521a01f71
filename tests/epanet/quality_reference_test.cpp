// Water quality against the reference engine, over the reference's own hydraulics: the
// reference's solved periods are written into our hydraulics file, our quality solver runs over
// them and its qualities must match the reference's quality run at every reporting time.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "hydraulics_file.h"
#include "network_generator.h"
#include "project.h"
#include "quality.h"
#include "quality_network_generator.h"
#include "reference_engine.h"
#include "test_paths.h"
#include "toolkit_dump.h"
#include "velto_epanet.h"

namespace velto::test {
namespace {

using epanet::Project;

struct QualityCase {
  std::string file;   // a shared network, or a path
  std::string mode;   // "", "--age", "--chem" or "--trace"
  std::string trace;  // node ID for --trace
  bool cmh = false;
  std::string skipNode;  // nodes known to differ (IDs separated by commas), left out
  // The reference's quality run steps along with its hydraulic run rather than following
  // EN_solveH: its tanks then hold their current volumes.
  bool withHydraulics = false;
  // Absolute agreement asked for, 0 for the engines' usual tolerance.
  double tolerance = 0.0;
  std::string skipLink = {};  // links known to differ (IDs separated by commas), left out
};

std::vector<std::string> modeArguments(const QualityCase& c) {
  std::vector<std::string> args;
  if (!c.mode.empty())
    args.push_back(c.mode);
  if (c.mode == "--trace")
    args.push_back(c.trace);
  if (c.cmh)
    args.push_back("--cmh");
  if (c.withHydraulics)
    args.push_back("--with-hydraulics");
  return args;
}

struct ProjectHandle {
  EN_Project ph = nullptr;
  ProjectHandle() { EN_createproject(&ph); }
  ~ProjectHandle() { EN_deleteproject(ph); }
  Project& project() { return ph->project; }
};

int openProject(ProjectHandle& h, const std::string& path, const QualityCase& c) {
  if (int code = EN_open(h.ph, path.c_str(), "", ""); code >= 100)
    return code;
  if (c.cmh) {
    EN_setflowunits(h.ph, EN_CMH);
    EN_setoption(h.ph, EN_PRESS_UNITS, EN_METERS);
  }
  if (c.mode == "--age")
    return EN_setqualtype(h.ph, EN_AGE, "", "", "");
  if (c.mode == "--trace")
    return EN_setqualtype(h.ph, EN_TRACE, "", "", c.trace.c_str());
  if (c.mode == "--chem")
    return EN_setqualtype(h.ph, EN_CHEM, "Chemical", "mg/L", "");
  return 0;
}

std::vector<double> oneBased(const Json& values, double scale) {
  std::vector<double> out(values.size() + 1, 0.0);
  for (std::size_t i = 0; i < values.size(); ++i)
    out[i + 1] = values.at(i).numberOr(0.0) / scale;
  return out;
}

// Writes the reference's periods (user units) into the project's hydraulics file.
void writePeriods(Project& p, const Json& periods) {
  ASSERT_EQ(epanet::beginHydraulicsFile(p), 0);
  const double flow = p.Ucf[epanet::kFlow];
  for (std::size_t i = 0; i < periods.size(); ++i) {
    const Json period = periods.at(i);
    epanet::HydraulicSolution& s = p.hsol;
    s.Htime = static_cast<long>(period["t"].asNumber());
    s.NodeDemand = oneBased(period["node"]["demand"], flow);
    s.NodeHead = oneBased(period["node"]["head"], p.Ucf[epanet::kHead]);
    s.LinkFlow = oneBased(period["link"]["flow"], flow);
    s.LinkSetting = oneBased(period["link"]["setting"], 1.0);
    const std::vector<double> status = oneBased(period["link"]["status"], 1.0);
    s.LinkStatus.assign(status.size(), epanet::kClosed);
    for (std::size_t k = 1; k < status.size(); ++k)
      s.LinkStatus[k] = status[k] > 0.0 ? epanet::kOpen : epanet::kClosed;
    ASSERT_EQ(epanet::appendHydraulicPeriod(p, static_cast<long>(period["length"].asNumber())), 0);
  }
}

bool close(double ours, double ref, double tolerance) {
  return std::abs(ours - ref) <= (tolerance > 0.0 ? tolerance : 0.01 + 0.001 * std::abs(ref));
}

// Our quality run over a hydraulics file; the same layout as the reference's "reports".
struct OurRun {
  std::vector<long> times;
  std::vector<std::vector<double>> node, link;
  double massBalance = 0.0;
};

OurRun runQuality(EN_Project ph, const std::vector<long>& reportTimes) {
  OurRun run;
  EXPECT_EQ(EN_openQ(ph), 0);
  EXPECT_EQ(EN_initQ(ph, EN_NOSAVE), 0);
  int nodes = 0, links = 0;
  EN_getcount(ph, EN_NODECOUNT, &nodes);
  EN_getcount(ph, EN_LINKCOUNT, &links);
  for (long tstep = 1; tstep > 0;) {
    long t = 0;
    EXPECT_EQ(EN_runQ(ph, &t), 0);
    if (std::find(reportTimes.begin(), reportTimes.end(), t) != reportTimes.end()) {
      run.times.push_back(t);
      std::vector<double> nq(static_cast<std::size_t>(nodes)), lq(static_cast<std::size_t>(links));
      for (int i = 1; i <= nodes; ++i)
        EN_getnodevalue(ph, i, EN_QUALITY, &nq[static_cast<std::size_t>(i - 1)]);
      for (int k = 1; k <= links; ++k)
        EN_getlinkvalue(ph, k, EN_LINKQUAL, &lq[static_cast<std::size_t>(k - 1)]);
      run.node.push_back(std::move(nq));
      run.link.push_back(std::move(lq));
    }
    const int code = EN_nextQ(ph, &tstep);
    EXPECT_EQ(code, 0);
    if (code != 0)
      break;
  }
  run.massBalance = epanet::qualityMassBalanceRatio(ph->project);
  EXPECT_EQ(EN_closeQ(ph), 0);
  return run;
}

// Counts the values that disagree and describes the first few.
int compareValues(const char* what, long t, const Json& ids, const Json& ref, const std::vector<double>& ours,
                  std::ostringstream& out, double tolerance, const std::string& skip = {}) {
  int bad = 0;
  for (std::size_t i = 0; i < ref.size() && i < ours.size(); ++i) {
    if (!skip.empty() && ("," + skip + ",").find("," + ids.at(i).asString() + ",") != std::string::npos)
      continue;
    const double r = ref.at(i).numberOr(NAN);
    if (!close(ours[i], r, tolerance) && bad++ < 12)
      out << "  t=" << t << " " << what << " " << ids.at(i).asString() << ": ours " << ours[i]
          << ", reference " << r << "\n";
  }
  return bad;
}

// Writes the reference's periods into a hydraulics file at `hydFile`.
void saveReferencePeriods(const std::string& path, const QualityCase& c, const Json& periods,
                          const std::string& hydFile) {
  ProjectHandle writer;
  ASSERT_LT(openProject(writer, path, c), 100);
  writePeriods(writer.project(), periods["periods"]);
  ASSERT_EQ(epanet::saveHydraulicsFile(writer.project(), hydFile), 0);
}

// Compares our quality run of one case over `hydFile` with the reference's quality run.
void compareWithReference(const std::string& path, const QualityCase& c, const std::string& hydFile,
                          const Json& reference) {
  const std::string label = path + " " + c.mode + " " + c.trace + (c.cmh ? " --cmh" : "");
  ASSERT_EQ(reference["error"].numberOr(-1), 0) << label;
  ProjectHandle ours;
  ASSERT_LT(openProject(ours, path, c), 100) << label;
  ASSERT_EQ(EN_usehydfile(ours.ph, hydFile.c_str()), 0) << label;

  const Json& reports = reference["reports"];
  std::vector<long> times;
  for (std::size_t r = 0; r < reports.size(); ++r)
    times.push_back(static_cast<long>(reports.at(r)["t"].asNumber()));
  const OurRun run = runQuality(ours.ph, times);
  ASSERT_EQ(run.times, times) << label;

  std::ostringstream diff;
  int bad = 0;
  for (std::size_t r = 0; r < reports.size(); ++r) {
    const Json report = reports.at(r);
    bad += compareValues("node", times[r], reference["nodeIds"], report["node"]["quality"], run.node[r], diff,
                         c.tolerance, c.skipNode);
    bad += compareValues("link", times[r], reference["linkIds"], report["link"]["quality"], run.link[r], diff,
                         c.tolerance, c.skipLink);
  }
  EXPECT_EQ(bad, 0) << label << ":\n" << diff.str();
  EXPECT_NEAR(run.massBalance, reference["massBalance"].numberOr(NAN), 0.001) << label;
}

// Runs several quality cases of one network (same units) over the reference's hydraulics.
void checkAgainstReference(const std::string& path, const std::vector<QualityCase>& cases) {
  ASSERT_FALSE(cases.empty());
  const bool cmh = cases.front().cmh;
  std::vector<std::vector<std::string>> commands{{"periods", path}};
  if (cmh)
    commands.front().push_back("--cmh");
  for (const QualityCase& c : cases) {
    commands.push_back({"quality", path});
    for (const std::string& a : modeArguments(c))
      commands.back().push_back(a);
  }
  const ReferenceEngineResult result = runReferenceEngineBatch(commands);
  ASSERT_TRUE(result.ok()) << result.error;
  const Json periods = result.document->at(0);
  ASSERT_EQ(periods["error"].numberOr(-1), 0) << path;

  // The periods go through a saved file into other projects, as a later run would use them.
  const velto::test::ScratchDir scratch = makeScratchDir("velto-quality");
  const std::filesystem::path& dir = scratch.path();
  const std::string hydFile = (dir / "run.hyd").string();
  saveReferencePeriods(path, cases.front(), periods, hydFile);
  for (std::size_t i = 0; i < cases.size(); ++i)
    compareWithReference(path, cases[i], hydFile, result.document->elements().at(i + 1));
}

struct SharedCase {
  const char* file;
  const char* skipNode = "";  // see the list below
};

class SharedNetworkQuality : public testing::TestWithParam<SharedCase> {};

// The network's own quality analysis, the trace of its first reservoir and water age (in CMH).
TEST_P(SharedNetworkQuality, AgreesWithReference) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const std::string file = GetParam().file;
  const std::string path = sharedNetwork(file).string();
  const std::string skip = GetParam().skipNode;
  std::vector<QualityCase> cases{{file, "", "", false, skip}};
  if (const std::string reservoir = firstNodeOfType(path, EN_RESERVOIR); !reservoir.empty())
    cases.push_back({file, "--trace", reservoir, false, skip});
  checkAgainstReference(path, cases);
  checkAgainstReference(path, {{file, "--age", "", true, skip}});
}

// Networks the reference can run (the others fail before any quality is computed). Not yet
// matched: Net6 (a trace front crossing
// pipes it flushes within one quality step; drifts from 6 h on), and io and cv_controls, whose flows are all
// below the no-flow threshold for hours.
INSTANTIATE_TEST_SUITE_P(
    Reference, SharedNetworkQuality,
    testing::Values(SharedCase{"CCWI17-HermanMahmoud.inp"}, SharedCase{"Net1.inp"}, SharedCase{"Net2.inp"},
                    SharedCase{"Net3.inp"}, SharedCase{"Todini_Fig2_solA_CMH.inp"},
                    SharedCase{"conditional_controls_1.inp"}, SharedCase{"conditional_controls_2.inp"},
                    SharedCase{"control_comb.inp"}, SharedCase{"epanet_leaks.inp"}, SharedCase{"ky4.inp"},
                    SharedCase{"latin1.inp"}, SharedCase{"leaks.inp"}, SharedCase{"loop_entry_idle_link.inp"},
                    SharedCase{"loop_entry_push_order.inp"}, SharedCase{"loop_start_no_unfed_node.inp"},
                    SharedCase{"msx_example.inp"}, SharedCase{"prv_open_no_upstream_sources.inp"},
                    SharedCase{"prv_stagnant_quality.inp"}, SharedCase{"simulator.inp"},
                    SharedCase{"skeletonize.inp"}, SharedCase{"tank_controls_1.inp"},
                    SharedCase{"tank_controls_2.inp"}, SharedCase{"time_controls.inp"},
                    SharedCase{"times.inp"}),
    [](const testing::TestParamInfo<SharedCase>& info) {
      std::string name = info.param.file;
      name = name.substr(0, name.find('.'));
      for (char& ch : name)
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// Wall reactions limited by mass transfer to the wall, in laminar (JL) and turbulent (JT) flow, at
// first and zero order. The segment tolerance is set so low that every step's water stays a parcel
// of its own: the qualities then follow from the rates alone and must match to the last digits, as
// on a large network a rate a fraction of a percent off parts parcels at the usual tolerance and
// moves fronts by whole steps.
constexpr const char* kWallMassTransfer = R"([JUNCTIONS]
 J0 0 0
 JL 0 0.1
 JT 0 3
[RESERVOIRS]
 R0 100
[PIPES]
 P0 R0 J0 10 300 130 0 Open
 PL J0 JL 300 100 130 0 Open
 PT J0 JT 200 100 130 0 Open
[QUALITY]
 R0 1
[REACTIONS]
 ORDER WALL %s
 GLOBAL WALL -0.5
[OPTIONS]
 UNITS LPS
 QUALITY CHLORINE mg/L
 TOLERANCE 0.0000001
[TIMES]
 DURATION 12:00
 HYDRAULIC TIMESTEP 1:00
 QUALITY TIMESTEP 0:05
 REPORT TIMESTEP 1:00
[END]
)";

class WallMassTransfer : public testing::TestWithParam<const char*> {};

TEST_P(WallMassTransfer, AgreesWithReferenceClosely) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratch = makeScratchDir("velto-quality-wall");
  const std::filesystem::path& dir = scratch.path();
  const std::string path = (dir / "wall.inp").string();
  {
    std::string text = kWallMassTransfer;
    std::ofstream(path) << text.replace(text.find("%s"), 2, GetParam());
  }
  QualityCase chemical{path, "", "", false, "", false, 1.0e-6};
  checkAgainstReference(path, {chemical});
}

INSTANTIATE_TEST_SUITE_P(Reference, WallMassTransfer, testing::Values("1", "0"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string("Order") + info.param;
                         });

// A zero-order wall reaction without a mass transfer limit (no diffusivity): the pipes start
// clean, and R1 sends water of the row's quality. Water with none of the chemical takes nothing
// from the wall, so a growth at the wall starts only in water that carries some.
constexpr const char* kZeroOrderWallUnlimited = R"([JUNCTIONS]
 J1 0 20
 J2 0 0.5
[RESERVOIRS]
 R1 100
[PIPES]
 P1 R1 J1 2000 10 100
 P2 J1 J2 3000 6 100
[QUALITY]
 R1 %source
[REACTIONS]
 ORDER WALL 0
 GLOBAL WALL %wall
[OPTIONS]
 QUALITY CHLORINE mg/L
 DIFFUSIVITY 0
[TIMES]
 DURATION 24:00
 HYDRAULIC TIMESTEP 1:00
 QUALITY TIMESTEP 0:05
 REPORT TIMESTEP 1:00
[END]
)";

struct ZeroOrderWallCase {
  const char* name;
  const char* source;  // R1's quality
  const char* wall;    // the wall coefficient
};

class ZeroOrderWallUnlimited : public testing::TestWithParam<ZeroOrderWallCase> {};

TEST_P(ZeroOrderWallUnlimited, AgreesWithReference) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratch = makeScratchDir("velto-quality-wall-unlimited");
  const std::string path = (scratch.path() / "wall.inp").string();
  std::string text = kZeroOrderWallUnlimited;
  for (const auto& [key, value] : {std::pair{std::string("%source"), GetParam().source},
                                   std::pair{std::string("%wall"), GetParam().wall}})
    text.replace(text.find(key), key.size(), value);
  std::ofstream(path) << text;
  // The grown values are a few hundredths: held closely, below the usual tolerance.
  checkAgainstReference(path, {{path, "", "", false, "", false, 1.0e-6}});
}

INSTANTIATE_TEST_SUITE_P(Reference, ZeroOrderWallUnlimited,
                         testing::Values(ZeroOrderWallCase{"GrowthFromCleanWater", "0", "0.4"},
                                         ZeroOrderWallCase{"GrowthOfTheSourcesWater", "0.001", "0.4"},
                                         ZeroOrderWallCase{"Decay", "1", "-0.5"}),
                         [](const testing::TestParamInfo<ZeroOrderWallCase>& info) {
                           return std::string(info.param.name);
                         });

// Bulk decay of a negative order (Michaelis-Menten) in pipes fed from R1 and in the tank T1, which
// stands behind a closed pipe with its initial water. Decay slows towards the limiting
// concentration and never turns into growth: water above it (or with no limit at all) holds, and
// water exactly at it loses everything in a step.
constexpr const char* kMichaelisMentenDecay = R"([JUNCTIONS]
 J1 0 20
 J2 0 20
[RESERVOIRS]
 R1 100
[TANKS]
 T1 50 5 1 10 40 0
[PIPES]
 P1 R1 J1 3000 8 100
 P2 J1 J2 3000 6 100
 P3 J1 T1 1000 6 100 0 Closed
[QUALITY]
 R1 %source
 T1 %tank
[REACTIONS]
 ORDER BULK -1
 ORDER TANK -1
 GLOBAL BULK -0.5
 %limit
[OPTIONS]
 QUALITY CHLORINE mg/L
[TIMES]
 DURATION 24:00
 HYDRAULIC TIMESTEP 1:00
 QUALITY TIMESTEP 0:05
 REPORT TIMESTEP 1:00
[END]
)";

struct MichaelisMentenCase {
  const char* name;
  const char* source;  // R1's quality
  const char* tank;    // T1's initial quality
  const char* limit;   // a LIMITING POTENTIAL line, or none
};

class MichaelisMentenDecay : public testing::TestWithParam<MichaelisMentenCase> {};

TEST_P(MichaelisMentenDecay, AgreesWithReference) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratch = makeScratchDir("velto-quality-michaelis");
  const std::string path = (scratch.path() / "decay.inp").string();
  std::string text = kMichaelisMentenDecay;
  for (const auto& [key, value] :
       {std::pair{std::string("%source"), GetParam().source},
        std::pair{std::string("%tank"), GetParam().tank}, std::pair{std::string("%limit"), GetParam().limit}})
    text.replace(text.find(key), key.size(), value);
  std::ofstream(path) << text;
  checkAgainstReference(path, {{path, "", "", false, ""}});
}

INSTANTIATE_TEST_SUITE_P(
    Reference, MichaelisMentenDecay,
    testing::Values(MichaelisMentenCase{"BelowTheLimit", "0.3", "0.4", "LIMITING POTENTIAL 0.5"},
                    MichaelisMentenCase{"AboveTheLimit", "1", "0.7", "LIMITING POTENTIAL 0.5"},
                    MichaelisMentenCase{"WithoutALimit", "1", "0.7", ""},
                    MichaelisMentenCase{"AtTheLimit", "0.5", "0.5", "LIMITING POTENTIAL 0.5"}),
    [](const testing::TestParamInfo<MichaelisMentenCase>& info) { return std::string(info.param.name); });

// A link stands while its flow, as the hydraulics file holds it (a float, in cfs), is below
// 0.005 gpm: two such valves in series leave their downstream junction out of the order of the
// nodes, so it shows its upstream water a step late (J0's age grows by 0.083 h a step). K1 and J1
// carry just under 0.005 gpm, K2 and J2 0.005 gpm, K3 and J3 a flow above it whose float is below
// it, K4 and J4 the next float above.
constexpr const char* kValvesAtTheStandingLimit = R"([JUNCTIONS]
 J0 0 1
 K1 0 0
 J1 0 0.0049999999
 K2 0 0
 J2 0 0.005
 K3 0 0
 J3 0 0.0050000001
 K4 0 0
 J4 0 0.0050000002
[RESERVOIRS]
 R0 100
[PIPES]
 P0 R0 J0 1000 4 100
[VALVES]
 V1 J0 K1 1 FCV 0.0049999999 0
 W1 K1 J1 1 FCV 0.0049999999 0
 V2 J0 K2 1 FCV 0.005 0
 W2 K2 J2 1 FCV 0.005 0
 V3 J0 K3 1 FCV 0.0050000001 0
 W3 K3 J3 1 FCV 0.0050000001 0
 V4 J0 K4 1 FCV 0.0050000002 0
 W4 K4 J4 1 FCV 0.0050000002 0
[OPTIONS]
 UNITS GPM
[TIMES]
 DURATION 2:00
 HYDRAULIC TIMESTEP 1:00
 QUALITY TIMESTEP 0:05
 REPORT TIMESTEP 0:05
[END]
)";

TEST(QualityReference, ValvesAtTheStandingLimit) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratch = makeScratchDir("velto-quality-standing");
  const std::string path = (scratch.path() / "standing.inp").string();
  std::ofstream(path) << kValvesAtTheStandingLimit;
  checkAgainstReference(path, {{path, "--age", "", false, ""}});
}

// Links that carry only the solver's residual flow (below 0.005 gpm) in a network where other
// water runs, by water age, every 5 minutes. Such a flow still moves water from the link's start
// node to its end node, whichever way it runs; a network where nothing flows at all moves none
// (ValvesAtTheStandingLimit and the steps' pump_below_no_flow).
struct ResidualFlowCase {
  const char* name;
  std::string inp;
};

constexpr const char* kResidualFlowTimes =
    "[TIMES]\n DURATION 2:00\n HYDRAULIC TIMESTEP 1:00\n QUALITY TIMESTEP 0:05\n REPORT TIMESTEP 0:05\n"
    "[OPTIONS]\n UNITS GPM\n[END]\n";

// R1's pump stands at its shut-off head (J2 hangs behind a closed pipe) while R2 feeds J3: the
// pump's residual flow carries R1's water into J1 (which starts at 5 h), a reservoir's water like
// any other; where the pipe PA runs into J1, J1 shows the mix of the two.
std::string standingPump(const std::string& pipe) {
  return "[JUNCTIONS]\n J1 0 0\n J2 0 0\n J3 0 10\n[RESERVOIRS]\n R1 100\n R2 200\n"
         "[PUMPS]\n PU R1 J1 HEAD C\n[CURVES]\n C 0 110\n C 1000 100\n C 2000 60\n[PIPES]\n PA " +
         pipe + " 1000 8 100\n PB J2 J3 1000 12 100 0 Closed\n PC R2 J3 1000 12 100\n[QUALITY]\n J1 5\n" +
         kResidualFlowTimes;
}

class ResidualFlow : public testing::TestWithParam<ResidualFlowCase> {};

TEST_P(ResidualFlow, MovesWaterAsTheReference) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratch = makeScratchDir("velto-quality-residual");
  const std::string path = (scratch.path() / "residual.inp").string();
  std::ofstream(path) << GetParam().inp;
  checkAgainstReference(path, {{path, "--age", "", false, ""}});
}

INSTANTIATE_TEST_SUITE_P(
    Reference, ResidualFlow,
    testing::Values(ResidualFlowCase{"pump_at_shut_off_head", standingPump("J1 J2")},
                    ResidualFlowCase{"pump_at_shut_off_head_pipe_toward_it", standingPump("J2 J1")},
                    // The TCV V, laid from J2 to J1, carries a residual flow from J1 to J2 (against
                    // it) and the dead-end pipe P2 one out of J2: J2 has no inflow and shows the
                    // mean of the water next to it, the valve's one parcel among it, lagging J1.
                    ResidualFlowCase{"valve_against_its_residual_flow",
                                     std::string("[JUNCTIONS]\n J1 100 10\n J2 100 0\n J3 100 0\n"
                                                 "[RESERVOIRS]\n R 200\n[PIPES]\n P1 R J1 1000 12 100\n"
                                                 " P2 J2 J3 100 12 100\n[VALVES]\n V J2 J1 12 TCV 0 0\n") +
                                         kResidualFlowTimes}),
    [](const testing::TestParamInfo<ResidualFlowCase>& info) { return std::string(info.param.name); });

// Native EPANET's hydraulic records (the driver's "H t" blocks): per reporting time, each element's
// values keyed "N id" or "L id".
std::map<long, std::map<std::string, std::vector<double>>> nativeHydraulicRecords(const std::string& out) {
  std::map<long, std::map<std::string, std::vector<double>>> records;
  std::map<std::string, std::vector<double>>* at = nullptr;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "H" || kind == "Q") {
      long t = 0;
      in >> t;
      at = kind == "H" ? &records[t] : nullptr;
    } else if ((kind == "N" || kind == "L") && at != nullptr) {
      std::string id;
      in >> id;
      std::vector<double>& values = (*at)[kind + " " + id];
      for (std::string v; in >> v;)
        values.push_back(std::strtod(v.c_str(), nullptr));
    }
  }
  return records;
}

// What one lossless valve carried at one time, and whether that flow is 1e6 cfs per foot of its
// heads' difference, the difference a few units in the last place of the heads.
struct ValveResidual {
  double gpm = 0.0;
  bool ofItsHeads = false;
};

ValveResidual valveResidual(double gpm, double gpmPerCfs, double h1, double h2) {
  const double cfs = gpm / gpmPerCfs;
  const bool law = std::abs(cfs - 1.0e6 * (h1 - h2)) <= 1.0e-9 * std::abs(cfs);
  const bool lastBits = std::abs(h1 - h2) <= 16.0 * (std::nextafter(h1, 2.0 * h1) - h1);
  return {gpm, law && lastBits};
}

// micropolis's TCVs stand open without loss (setting 0), most of them in dead ends and beyond the
// high-service pumps, where nothing is drawn: the reference gives each such valve a flow of 1e6 cfs
// per foot of its heads' difference, and that difference is a few units in the last place of heads
// near 1,150 ft (2^-42 ft each), so the sign and size of these flows are the rounding of the
// heads. Native EPANET, another build of the same engine, follows the same law and rounds the heads
// otherwise (V16 carries twice the reference's flow at 0:00); ours leaves V16's heads equal. Water
// age where such flows carry the water follows each engine's own rounding, and cannot be matched by
// a rule of transport.
TEST(ResidualFlowRounding, LosslessValvesCarryTheLastBitsOfTheirHeads) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratch = makeScratchDir("velto-quality-rounding");
  const std::string path = (scratch.path() / "micropolis_day.inp").string();
  {
    std::ifstream in(sharedNetwork("micropolis.inp"));
    std::stringstream text;
    text << in.rdbuf();
    std::string inp = text.str();
    const std::size_t at = inp.find(" Duration");
    ASSERT_NE(at, std::string::npos);
    inp.replace(at, inp.find('\n', at) - at, " Duration 24:00");
    std::ofstream(path) << inp;
  }
  const ReferenceEngineResult result = runReferenceEngine({"periods", path});
  ASSERT_TRUE(result.ok()) << result.error;
  const Json& doc = *result.document;
  ASSERT_EQ(doc["error"].numberOr(-1), 0);
  ProjectHandle ours;
  ASSERT_EQ(EN_open(ours.ph, path.c_str(), "", ""), 0);
  const epanet::Network& net = ours.project().net;
  const double gpmPerCfs = ours.project().Ucf[epanet::kFlow];
  const auto lossless = [&](int k) { return net.links[k].Type == EN_TCV && net.links[k].Kc == 0.0; };

  // The reference's residuals, by time and valve.
  std::map<long, std::map<int, double>> referenceResidual;
  int residual = 0;
  const Json& periods = doc["periods"];
  for (std::size_t i = 0; i < periods.size(); ++i) {
    const Json period = periods.at(i);
    const auto t = static_cast<long>(period["t"].asNumber());
    const Json& heads = period["node"]["head"];
    for (int k = 1; k <= net.Nlinks(); ++k) {
      const auto at = static_cast<std::size_t>(k - 1);
      const double gpm = period["link"]["flow"].at(at).asNumber();
      if (!lossless(k) || period["link"]["status"].at(at).numberOr(0) == 0 || std::abs(gpm) >= 0.005)
        continue;
      const epanet::Link& l = net.links[k];
      const ValveResidual r =
          valveResidual(gpm, gpmPerCfs, heads.at(static_cast<std::size_t>(l.N1 - 1)).asNumber(),
                        heads.at(static_cast<std::size_t>(l.N2 - 1)).asNumber());
      EXPECT_TRUE(r.ofItsHeads) << l.ID << " at " << t << ": " << gpm << " gpm";
      referenceResidual[t][k] = gpm;
      residual += gpm != 0.0 ? 1 : 0;
    }
  }
  // About 600 such flows over the day, and V16's among them: the checks above are not vacuous.
  EXPECT_GT(residual, 300);
  int v16 = 0;
  ASSERT_EQ(EN_getlinkindex(ours.ph, "V16", &v16), 0);
  ASSERT_NE(referenceResidual[0][v16], 0.0);

  // Native EPANET's run of the same day: the same law, its own last bits.
  if (!std::filesystem::exists(nativeEnginePath())) {
    if (runningUnderCi())
      FAIL() << nativeEnginePath() << " is missing";
    GTEST_SKIP() << nativeEnginePath() << " is missing";
  }
  const NativeEngineResult native = runNativeEngine({path});
  ASSERT_TRUE(native.ok()) << native.error << native.out.substr(0, 500);
  const auto records = nativeHydraulicRecords(native.out);
  ASSERT_TRUE(records.count(0) == 1 && records.size() >= 25) << records.size();
  int compared = 0;
  int parted = 0;
  for (const auto& [t, values] : records) {
    for (int k = 1; k <= net.Nlinks(); ++k) {
      const epanet::Link& l = net.links[k];
      const std::vector<double>& link = values.at("L " + l.ID);
      if (!lossless(k) || link.at(3) == 0.0 || std::abs(link.at(0)) >= 0.005)
        continue;
      const ValveResidual r = valveResidual(link.at(0), gpmPerCfs, values.at("N " + net.nodes[l.N1].ID).at(0),
                                            values.at("N " + net.nodes[l.N2].ID).at(0));
      EXPECT_TRUE(r.ofItsHeads) << "native " << l.ID << " at " << t << ": " << r.gpm << " gpm";
      const auto ref = referenceResidual[t].find(k);
      if (ref != referenceResidual[t].end()) {
        ++compared;
        parted += ref->second != r.gpm ? 1 : 0;
      }
    }
  }
  EXPECT_GT(compared, 300);
  EXPECT_GT(parted, 0) << compared;
  EXPECT_EQ(records.at(0).at("L V16").at(0), 2.0 * referenceResidual[0][v16]);
}

// Over the reference's own hydraulics ours follows micropolis's water age at every hour of its ten
// days, the 57 elements that carry or touch only residual flows included; what remains are the
// junctions no water reaches and no link next to which holds any (PumpStation once its pumps stop,
// the dead ends VN1247 and VN910 behind valves that stand), which the reference shows at 0 and ours
// at their last mix, and the links whose quality is read from them.
TEST(ResidualFlowRounding, MicropolisAgesFollowTheReferenceOverItsHydraulics) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const std::string path = sharedNetwork("micropolis.inp").string();
  QualityCase age{path, "--age", "", true, "PumpStation,VN1247,VN910,IN1470"};
  age.skipLink = "MA1008,V20,V54,HSP#1,HSP#2,HSP#3";
  checkAgainstReference(path, {age});
}

// Without a quality analysis every node shows its initial quality all through the run, the
// junctions, the reservoir and the tank alike, and the links (the valve too) show none.
constexpr const char* kNoQualityAnalysis = R"([JUNCTIONS]
 J1 0 10
 J2 0 10
[RESERVOIRS]
 R1 100
[TANKS]
 T1 0 20 0 40 20 0
[PIPES]
 P1 R1 J1 1000 8 100 0 Open
 P2 J2 T1 1000 8 100 0 Open
[VALVES]
 V1 J1 J2 8 TCV 1 0
[QUALITY]
 R1 1
 J1 0.5
 J2 0.25
 T1 2
[OPTIONS]
 UNITS GPM
 QUALITY NONE
[TIMES]
 DURATION 3:00
 HYDRAULIC TIMESTEP 1:00
 QUALITY TIMESTEP 0:05
 REPORT TIMESTEP 1:00
[END]
)";

TEST(QualityReference, NoQualityAnalysisKeepsInitialQualities) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratch = makeScratchDir("velto-quality-none");
  const std::string path = (scratch.path() / "none.inp").string();
  std::ofstream(path) << kNoQualityAnalysis;
  checkAgainstReference(path, {{path, "", "", false, ""}});
}

// Flows below the no-flow threshold while water flows elsewhere. Out of a reservoir that supplies
// nothing else they carry what the reservoir last supplied: J1's outlet demand stops after an
// hour, leaving it fed by two such flows, one from R1 (which goes on supplying J3) and one from
// R2, and it shows the mix of both, decaying; in Net1 a timer closes pipe 10 at 2:00 and pump 9
// is left carrying such a flow from reservoir 9 to node 10, which keeps the reservoir's water. Out
// of a booster they take no boost: in Net1 with a set point of 1.5 mg/L at node 10, pump 9 stops
// at 12:32 and node 10, left with a vanishing flow into pipe 10, shows the water next to it.
constexpr const char* kVanishingFlowsIntoAJunction = R"([JUNCTIONS]
 J1 0 0.003
 J2 0 20 PJ
 J3 0 20
[RESERVOIRS]
 R1 100
 R2 100
[PIPES]
 P1 R1 J1 100 6 100 0 Open
 P2 R2 J1 100 6 100 0 Open
 P3 J1 J2 100 6 100 0 Open
 P4 R1 J3 100 6 100 0 Open
[PATTERNS]
 PJ 1 0 0 0
[QUALITY]
 R1 1
 R2 3
[REACTIONS]
 GLOBAL BULK -1
[OPTIONS]
 UNITS GPM
 QUALITY CHEM
[TIMES]
 DURATION 3:00
 HYDRAULIC TIMESTEP 1:00
 QUALITY TIMESTEP 0:05
 REPORT TIMESTEP 0:30
[END]
)";

// Net1 with one line added at the start of a section.
std::string net1With(const std::string& section, const std::string& line) {
  std::ifstream in(sharedNetwork("Net1.inp"));
  std::stringstream text;
  text << in.rdbuf();
  std::string net1 = text.str();
  const std::size_t at = net1.find(section);
  return at == std::string::npos ? std::string() : net1.insert(at + section.size(), "\n " + line);
}

TEST(QualityReference, VanishingFlowsWhileWaterFlowsElsewhere) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratch = makeScratchDir("velto-quality-vanishing");
  const std::pair<const char*, std::string> cases[] = {
      {"reservoirs_into_junction.inp", kVanishingFlowsIntoAJunction},
      {"net1_pipe10_closed.inp", net1With("[CONTROLS]", "LINK 10 CLOSED AT TIME 2")},
      {"net1_setpoint_at_10.inp", net1With("[SOURCES]", "10 SETPOINT 1.5")}};
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(text.empty());
    const std::string path = (scratch.path() / name).string();
    std::ofstream(path) << text;
    checkAgainstReference(path, {{path, "", "", false, ""}});
  }
}

// Small plug-flow tank networks, each showing one behaviour of the tank T: what it releases and
// what it shows as a node, step by step (5-minute hydraulic, quality and reporting steps).
// After EN_solveH the reference decides whether a FIFO tank spills by the volume the hydraulic
// run left it (see the differential test's list of known differences): a fixture whose tank ends
// its run full is compared with the reference's run along with its hydraulics.
struct TankFixture {
  const char* name;
  const char* inp;
  const char* mode;  // "--trace" (of R0) or "" (the file's chemical)
  bool withHydraulics = false;
};

// R0 fills T through P1 for 40 minutes, then the head of R0 drops and T drains back through P1:
// a FIFO tank releases its initial water first and shows the mean of what left during a step.
constexpr const char* kFillThenDrain = R"([RESERVOIRS]
 R0 40 HP
[TANKS]
 T 0 4 0 20 20 0
[PIPES]
 P1 R0 T 300 4 100 0 Open
[PATTERNS]
 HP 1 1 1 1 1 1 1 1 0.05 0.05 0.05 0.05 0.05 0.05 0.05 0.05 0.05 0.05 0.05 0.05 0.05 0.05
 HP 0.05 0.05 0.05 0.05 0.05 0.05 0.05 0.05 0.05 0.05 0.05 0.05 0.05 0.05
[MIXING]
 T FIFO
[TIMES]
 DURATION 3:00
 PATTERN TIMESTEP 0:05
 HYDRAULIC TIMESTEP 0:05
 QUALITY TIMESTEP 0:05
 REPORT TIMESTEP 0:05
[END]
)";

// T fills through P1 and drains through P2 in turn and at once, and stands full behind its
// closed inlet for hours in between.
constexpr const char* kInletAndOutlet = R"([JUNCTIONS]
 J1 0 0
[RESERVOIRS]
 R0 40
 R9 2
[TANKS]
 T 0 10 0 20 20 0
[PIPES]
 P0 R0 J1 10 12 100 0 Open
 P1 J1 T 100 6 100 0 Open
 P2 T R9 100 6 100 0 Closed
[MIXING]
 T FIFO
[CONTROLS]
 LINK P1 CLOSED AT TIME 0.5
 LINK P2 OPEN AT TIME 0.5
 LINK P2 CLOSED AT TIME 1
 LINK P1 OPEN AT TIME 1
 LINK P1 CLOSED AT TIME 4
 LINK P2 OPEN AT TIME 4
[TIMES]
 DURATION 6:00
 HYDRAULIC TIMESTEP 0:05
 QUALITY TIMESTEP 0:05
 REPORT TIMESTEP 0:05
[END]
)";

// T fills through its one pipe until it is full and then stands full for hours: it holds its
// initial water all along.
constexpr const char* kFillsToFull = R"([RESERVOIRS]
 R0 40
[TANKS]
 T 0 4 0 20 20 0
[PIPES]
 P1 R0 T 300 4 100 0 Open
[MIXING]
 T FIFO
[TIMES]
 DURATION 6:00
 HYDRAULIC TIMESTEP 0:05
 QUALITY TIMESTEP 0:05
 REPORT TIMESTEP 0:05
[END]
)";

// A source whose strength changes every step fills, drains and refills T through its one pipe.
constexpr const char* kChangingSource = R"([RESERVOIRS]
 R0 40 HP
[TANKS]
 T 0 4 0 20 20 0
[PIPES]
 P1 R0 T 300 4 100 0 Open
[PATTERNS]
 HP 1 1 1 1 1 1 1 1 0.05 0.05 0.05 0.05 0.05 0.05 0.05 0.05
 HP 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1
 CP 1 3 2 5 4
[QUALITY]
 R0 1
 T 0.5
[SOURCES]
 R0 CONCEN 10 CP
[MIXING]
 T %s
[OPTIONS]
 QUALITY CHEMICAL mg/L
[TIMES]
 DURATION 3:00
 PATTERN TIMESTEP 0:05
 HYDRAULIC TIMESTEP 0:05
 QUALITY TIMESTEP 0:05
 REPORT TIMESTEP 0:05
[END]
)";

// As above with a source that strengthens by 2 mg/L a step, against a quality tolerance of
// 5 mg/L: inflow within the tolerance of the tank's newest parcel joins that parcel.
constexpr const char* kSlowlyChangingSource = R"([RESERVOIRS]
 R0 40 HP
[TANKS]
 T 0 4 0 20 20 0
[PIPES]
 P1 R0 T 300 4 100 0 Open
[PATTERNS]
 HP 1 1 1 1 1 1 1 1 0.05 0.05 0.05 0.05 0.05 0.05 0.05 0.05
 HP 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1
 CP 1 1.02 1.04 1.06 1.08 1.1 1.12 1.14 1.16 1.18 1.2 1.22 1.24 1.26 1.28 1.3 1.32 1.34
[QUALITY]
 T 50
[SOURCES]
 R0 CONCEN 100 CP
[MIXING]
 T %s
[OPTIONS]
 QUALITY CHEMICAL mg/L
 TOLERANCE 5
[TIMES]
 DURATION 3:00
 PATTERN TIMESTEP 0:05
 HYDRAULIC TIMESTEP 0:05
 QUALITY TIMESTEP 0:05
 REPORT TIMESTEP 0:05
[END]
)";

std::string withMixing(const char* inp, const char* model) {
  std::string text = inp;
  const std::size_t at = text.find("%s");
  return at == std::string::npos ? text : text.replace(at, 2, model);
}

// The changing source paused (its pattern's factor 0) from the start and between strengths: a
// paused concentration source does nothing, so R0 goes on sending what it sent last, its initial
// 1 mg/L before the first strength, and T fills with that water.
const std::string kPausingSource = [] {
  std::string text = kChangingSource;
  const std::string pattern = " CP 1 3 2 5 4\n";
  return text.replace(text.find(pattern), pattern.size(), " CP 0 0 0 3 3 0 0 5 0 -1 0\n");
}();

class PlugFlowTank : public testing::TestWithParam<TankFixture> {};

TEST_P(PlugFlowTank, AgreesWithReference) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratch = makeScratchDir("velto-quality-tank");
  const std::filesystem::path& dir = scratch.path();
  const std::string path = (dir / (std::string(GetParam().name) + ".inp")).string();
  {
    std::ofstream out(path);
    const std::string name = GetParam().name;
    out << withMixing(GetParam().inp, name.rfind("Lifo", 0) == 0 ? "LIFO" : "FIFO");
  }
  const std::string mode = GetParam().mode;
  checkAgainstReference(path, {{path, mode, mode.empty() ? "" : "R0", false, "", GetParam().withHydraulics}});
}

INSTANTIATE_TEST_SUITE_P(Reference, PlugFlowTank,
                         testing::Values(TankFixture{"FillThenDrain", kFillThenDrain, "--trace"},
                                         TankFixture{"InletAndOutlet", kInletAndOutlet, "--trace"},
                                         TankFixture{"FillsToFull", kFillsToFull, "--trace", true},
                                         TankFixture{"FifoChangingSource", kChangingSource, ""},
                                         TankFixture{"LifoChangingSource", kChangingSource, ""},
                                         TankFixture{"FifoSlowlyChangingSource", kSlowlyChangingSource, ""},
                                         TankFixture{"LifoSlowlyChangingSource", kSlowlyChangingSource, ""},
                                         TankFixture{"FifoPausingSource", kPausingSource.c_str(), ""},
                                         TankFixture{"LifoPausingSource", kPausingSource.c_str(), ""}),
                         [](const testing::TestParamInfo<TankFixture>& info) {
                           return std::string(info.param.name);
                         });

// Generated networks: every source type, every tank mixing model, bulk, wall and tank reactions.
class GeneratedNetworkQuality : public testing::TestWithParam<int> {};

TEST_P(GeneratedNetworkQuality, AgreesWithReference) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratch = makeScratchDir("velto-quality-generated");
  const std::filesystem::path& dir = scratch.path();
  const std::string path = writeGeneratedNetwork(static_cast<std::uint64_t>(GetParam()), dir).string();
  checkAgainstReference(path, {{path, "", "", false, ""}, {path, "--trace", "R0", false, ""}});
  checkAgainstReference(path, {{path, "--age", "", true, ""}});
}

// The seeds with a FIFO tank (all but 2, 6 and 10) are left out: their tanks end the run full, and
// after EN_solveH the reference then spills a FIFO tank all through the run (see the differential
// test's list of known differences).
INSTANTIATE_TEST_SUITE_P(Reference, GeneratedNetworkQuality, testing::Values(2, 6, 10));

// Loop-free networks with every source type and mixing model and reactions of every kind.
class QualityNetwork : public testing::TestWithParam<int> {};

TEST_P(QualityNetwork, AgreesWithReference) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratch = makeScratchDir("velto-quality-network");
  const std::filesystem::path& dir = scratch.path();
  const auto seed = static_cast<std::uint64_t>(GetParam());
  const std::string path = writeQualityNetwork(seed, dir).string();
  // Seed 1's FIFO tank T1 ends the run full, and the reference spills it all through the run (see
  // the differential test's list of known differences).
  const std::string skip = seed == 1 ? "T1" : "";
  checkAgainstReference(path, {{path, "", "", false, skip}, {path, "--trace", "R0", false, skip}});
  checkAgainstReference(path, {{path, "--age", "", true, skip}});
}

// Seeds 2, 3 and 7 are left out: their FIFO tanks end the run full, as seed 1's.
INSTANTIATE_TEST_SUITE_P(Reference, QualityNetwork, testing::Values(0, 1, 4, 5, 6, 8, 9, 10, 11));

// The same networks with flow running in loops, through a pump inside the grid and through valves
// beside pipes: the order in which a loop's nodes mix, the water a pump or valve holds for a step
// and the pipes read before their upstream node, with every mixing model and reaction.
class LoopedQualityNetwork : public testing::TestWithParam<int> {};

TEST_P(LoopedQualityNetwork, AgreesWithReference) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratchDir = makeScratchDir("velto-quality-looped");
  const std::filesystem::path dir = scratchDir.path();
  const std::string path = writeQualityNetwork(static_cast<std::uint64_t>(GetParam()), dir, true).string();
  checkAgainstReference(path, {{path, "", "", false, ""}, {path, "--trace", "R0", false, ""}});
  checkAgainstReference(path, {{path, "--age", "", true, ""}});
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Reference, LoopedQualityNetwork, testing::Range(0, 9));

}  // namespace
}  // namespace velto::test
