// The multi-species engine against known answers, over our toolkit's own hydraulics: decay along
// a pipe, equilibria, conservation of mass on Net3, the C interface's codes for calls out of
// order, wall species across reversals, and repeated runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "msx_api_state.h"
#include "msx_errors.h"
#include "msx_run_util.h"
#include "test_paths.h"
#include "velto_epanet.h"
#include "velto_epanet_legacy.h"
#include "velto_epanetmsx.h"

namespace velto::test {
namespace {

// A reservoir feeds one pipe to a junction drawing 500 gpm; the pipe holds exactly 24 quality
// steps of flow (1 ft across, 10212.6 ft long), so that the water leaving each step entered
// together.
constexpr const char* kDecayNetwork = R"([JUNCTIONS]
 J1 0 500
[RESERVOIRS]
 R 100
[PIPES]
 P1 R J1 10212.6375 12 100
[TIMES]
 Duration 24:00
 Hydraulic Timestep 1:00
 Quality Timestep 0:05
[OPTIONS]
 Units GPM
 Quality NONE
[END]
)";

std::string decayModel(const std::string& solver) {
  return R"([OPTIONS]
 AREA_UNITS FT2
 RATE_UNITS HR
 SOLVER )" +
         solver + R"(
 TIMESTEP 300
 COUPLING NONE
[SPECIES]
 BULK C MG 1e-9 1e-9
 BULK E MG 1e-9 1e-9
 BULK F MG 1e-9 1e-9
[COEFFICIENTS]
 CONSTANT k 0.5
[PIPES]
 RATE C -k*C
 EQUIL E E - 2*C
 FORMULA F C + E
[TANKS]
 RATE C 0
 EQUIL E E - 2*C
 FORMULA F C + E
[QUALITY]
 NODE R C 1
 NODE R E 2
[END]
)";
}

struct MsxScratch {
  const velto::test::ScratchDir scratchDir = makeScratchDir("msx_behaviour");
  std::filesystem::path dir = scratchDir.path();
  ~MsxScratch() { std::filesystem::remove_all(dir); }
  std::string file(const std::string& name, const std::string& text) const {
    const std::string path = (dir / name).string();
    writeMsxText(path, text);
    return path;
  }
};

class EpanetMsxDecay : public ::testing::TestWithParam<const char*> {};

TEST_P(EpanetMsxDecay, FirstOrderDecayAlongAPipeAtSteadyFlow) {
  const MsxScratch scratch;
  const std::string inp = scratch.file("decay.inp", kDecayNetwork);
  const std::string hyd = (scratch.dir / "decay.hyd").string();
  ASSERT_EQ(writeOwnHydraulics(inp, hyd), 0);
  const MsxRun run = runOurMsx(inp, scratch.file("decay.msx", decayModel(GetParam())), hyd);
  ASSERT_EQ(run.open, 0);
  ASSERT_EQ(run.init, 0);
  ASSERT_EQ(run.steps.size(), 288u);
  // 24 steps of 300 s in the pipe: exp(-0.5/h * 2 h).
  const double expected = std::exp(-0.5 * 24 * 300 / 3600.0);
  for (std::size_t i = 30; i < run.steps.size(); ++i) {
    const MsxStepValues& s = run.steps[i];
    EXPECT_NEAR(s.node[0][0], expected, 1e-4 * expected) << "t=" << s.t;
    // The equilibrium and the formula hold in the pipe and at the junction at every step.
    for (const std::vector<double>* q : {&s.node[0], &s.link[0]}) {
      EXPECT_NEAR((*q)[1], 2.0 * (*q)[0], 1e-8) << "t=" << s.t;
      EXPECT_NEAR((*q)[2], 3.0 * (*q)[0], 1e-8) << "t=" << s.t;
    }
  }
  EXPECT_EQ(run.steps.back().t, 86400.0);
  EXPECT_EQ(run.steps.back().tleft, 0.0);
  // Mass balance: what decayed is counted.
  ASSERT_EQ(run.ratios.size(), 3u);
  EXPECT_NEAR(run.ratios[0], 1.0, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Integrators, EpanetMsxDecay, ::testing::Values("RK5", "ROS2"));

// Conservation on Net3: its sources, tanks and reversals, for a conservative species and a
// decaying one.
TEST(EpanetMsxBehaviour, MassBalanceOnNet3IsOne) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const MsxScratch scratch;
  const std::string inp = sharedNetwork("Net3.inp").string();
  const std::string hyd = (scratch.dir / "net3.hyd").string();
  ASSERT_EQ(writeOwnHydraulics(inp, hyd), 0);
  const std::string model = R"([OPTIONS]
 RATE_UNITS HR
 SOLVER RK5
 TIMESTEP 300
[SPECIES]
 BULK C MG 0.0001 0.0001
 BULK Dk MG 0.0001 0.0001
[PIPES]
 RATE C 0
 RATE Dk -0.1*Dk
[TANKS]
 RATE C 0
 RATE Dk -0.1*Dk
[QUALITY]
 GLOBAL C 0.5
 GLOBAL Dk 0.5
 NODE River C 2
 NODE Lake C 1
 NODE River Dk 2
 NODE Lake Dk 1
[SOURCES]
 MASS 101 C 1000
 SETPOINT 123 Dk 3
[END]
)";
  const std::string report = (scratch.dir / "net3.rpt").string();
  const MsxRun run = runOurMsx(inp, scratch.file("net3.msx", model), hyd, report);
  ASSERT_EQ(run.open, 0) << readMsxText(report);
  ASSERT_EQ(run.init, 0);
  ASSERT_FALSE(run.steps.empty());
  EXPECT_EQ(run.steps.back().code, 0);
  ASSERT_EQ(run.ratios.size(), 2u);
  EXPECT_NEAR(run.ratios[0], 1.0, 0.001);
  EXPECT_NEAR(run.ratios[1], 1.0, 0.001);
}

// A rate that comes out non-finite stops the step with its own code, for every integrator.
TEST(EpanetMsxBehaviour, NonFiniteRatesFailTheStep) {
  const MsxScratch scratch;
  const std::string inp = scratch.file("decay.inp", kDecayNetwork);
  const std::string hyd = (scratch.dir / "decay.hyd").string();
  ASSERT_EQ(writeOwnHydraulics(inp, hyd), 0);
  // A NaN read through a function that would give a finite value for any number stops the run
  // too.
  for (const char* nan : {"-k*C/(C - C)", "-k*C*step(C/(C - C))", "-k*C*sgn(log(C - C - 1))"}) {
    for (const char* solver : {"EUL", "RK5", "ROS2"}) {
      SCOPED_TRACE(std::string(solver) + " " + nan);
      std::string model = decayModel(solver);
      const std::string rate = "RATE C -k*C";
      model.replace(model.find(rate), rate.size(), std::string("RATE C ") + nan);
      const MsxRun run = runOurMsx(inp, scratch.file("nan.msx", model), hyd);
      ASSERT_EQ(run.open, 0);
      ASSERT_EQ(run.init, 0);
      ASSERT_EQ(run.steps.size(), 1u);
      EXPECT_EQ(run.steps[0].code, 524);
    }
  }
  char text[256] = {};
  MSXgeterror(524, text, 255);
  EXPECT_STREQ(text, "Error 524 - illegal math operation.");
}

TEST(EpanetMsxBehaviour, CallsOutOfOrderGiveCodesNotCrashes) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const std::string inp = sharedNetwork("msx_example.inp").string();
  const std::string msx = sharedNetwork("msx_example.msx").string();
  double t = -1.0;
  double left = -1.0;
  double v = -1.0;
  int n = -1;
  double ratio = -1.0;
  // Nothing open.
  EXPECT_EQ(MSXopen(msx.c_str()), 502);
  EXPECT_EQ(MSXinit(1), 519);
  EXPECT_EQ(MSXstep(&t, &left), 519);
  EXPECT_EQ(MSXgetqual(MSX_NODE, 1, 1, &v), 519);
  EXPECT_EQ(MSXgetcount(MSX_SPECIES, &n), 519);
  EXPECT_EQ(MSXusehydfile("/nonexistent"), 519);
  EXPECT_EQ(veltoMsxGetMassBalanceRatio(1, &ratio), 2);
  EXPECT_EQ(veltoMsxGetMassBalanceRatio(1, nullptr), 1);
  EXPECT_EQ(MSXclose(), 0);
  EXPECT_EQ(MSXENclose(), 0);
  // The network, then a second MSXENopen.
  ASSERT_EQ(MSXENopen(inp.c_str(), "", ""), 0);
  EXPECT_EQ(MSXENopen(inp.c_str(), "", ""), 520);
  EXPECT_EQ(MSXopen("/nonexistent/model.msx"), 503);
  ASSERT_EQ(MSXopen(msx.c_str()), 0);
  EXPECT_EQ(MSXopen(msx.c_str()), 520);
  // No hydraulics yet; then a file that is not a hydraulics file.
  EXPECT_EQ(MSXinit(1), 531);
  EXPECT_EQ(MSXusehydfile("/nonexistent/file.hyd"), 504);
  EXPECT_EQ(MSXusehydfile(msx.c_str()), 505);
  EXPECT_EQ(MSXstep(&t, &left), 530);
  // Indices and kinds.
  EXPECT_EQ(MSXgetqual(MSX_NODE, 0, 1, &v), 516);
  EXPECT_EQ(MSXgetqual(MSX_NODE, 6, 1, &v), 516);
  EXPECT_EQ(MSXgetqual(MSX_LINK, 1, 6, &v), 516);
  EXPECT_EQ(MSXgetqual(MSX_TANK, 1, 1, &v), 515);
  EXPECT_EQ(MSXgetcount(MSX_NODE, &n), 515);
  EXPECT_EQ(MSXgetcount(42, &n), 515);
  EXPECT_EQ(MSXgetID(MSX_SPECIES, 9, nullptr, 0), 516);
  EXPECT_EQ(MSXgetindex(MSX_SPECIES, "nh2cl", &n), 517);
  EXPECT_EQ(MSXgetindex(MSX_SPECIES, "NH2CL", &n), 0);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(veltoMsxGetMassBalanceRatio(0, &ratio), 2);
  EXPECT_EQ(veltoMsxGetMassBalanceRatio(6, &ratio), 2);
  char text[256] = {};
  EXPECT_EQ(MSXgeterror(516, text, 255), 0);
  EXPECT_STREQ(text, "Error 516 - reference made to an illegal object index.");
  EXPECT_EQ(MSXgeterror(12345, text, 255), 0);
  EXPECT_STREQ(text, "unknown error code.");
  EXPECT_EQ(MSXENclose(), 0);
  // Closing freed the model: its ratios are gone, not stale.
  EXPECT_EQ(veltoMsxGetMassBalanceRatio(1, &ratio), 2);
  EXPECT_EQ(MSXgetcount(MSX_SPECIES, &n), 519);
}

// The pipes' reactions shared out among four threads give the figures of one thread, bit for bit.
// A hydraulics file cut short anywhere, inside a period or between two, is refused when it is
// given, and the file in force before stays in force.
TEST(EpanetMsxBehaviour, AHydraulicsFileCutShortIsRefusedWhenGiven) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const MsxScratch scratch;
  const std::string inp = sharedNetwork("msx_example.inp").string();
  const std::string hyd = (scratch.dir / "whole.hyd").string();
  const std::string cut = (scratch.dir / "cut.hyd").string();
  ASSERT_EQ(writeOwnHydraulics(inp, hyd), 0);
  std::ifstream in(hyd, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 100u);
  ASSERT_EQ(MSXENopen(inp.c_str(), "", ""), 0);
  ASSERT_EQ(MSXopen(sharedNetwork("msx_example.msx").string().c_str()), 0);
  ASSERT_EQ(MSXusehydfile(hyd.c_str()), 0);
  int accepted = 0;
  for (std::size_t size = 0; size < bytes.size(); size += 4) {
    std::ofstream(cut, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<long>(size));
    if (MSXusehydfile(cut.c_str()) != 505)
      ++accepted;
  }
  EXPECT_EQ(accepted, 0);
  ASSERT_EQ(MSXinit(1), 0);
  double t = 0.0;
  double left = 1.0;
  int steps = 0;
  while (left > 0.0 && MSXstep(&t, &left) == 0)
    ++steps;
  EXPECT_EQ(left, 0.0);
  EXPECT_EQ(steps, 480);
  EXPECT_EQ(MSXENclose(), 0);
}

TEST(EpanetMsxBehaviour, FourThreadsGiveTheResultsOfOne) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const MsxScratch scratch;
  const std::string inp = sharedNetwork("Net3.inp").string();
  const std::string msx = sharedNetwork("Net3_arsenic.msx").string();
  const std::string hyd = (scratch.dir / "net3.hyd").string();
  ASSERT_EQ(writeOwnHydraulics(inp, hyd), 0);
  epanet::msx::setMsxThreads(1);
  const MsxRun one = runOurMsx(inp, msx, hyd);
  epanet::msx::setMsxThreads(4);
  const MsxRun four = runOurMsx(inp, msx, hyd);
  epanet::msx::setMsxThreads(1);
  ASSERT_EQ(one.init, 0);
  ASSERT_EQ(one.steps.size(), 240u);
  ASSERT_EQ(four.steps.size(), one.steps.size());
  for (std::size_t i = 0; i < one.steps.size(); ++i) {
    ASSERT_EQ(one.steps[i].node, four.steps[i].node) << i;
    ASSERT_EQ(one.steps[i].link, four.steps[i].link) << i;
  }
  EXPECT_EQ(one.ratios, four.ratios);
}

// Without equilibrium species, full coupling reacts each segment on its own and no coupling
// reacts many segments side by side (a segment may start before the one before it in its pipe is
// done, from a guessed step); the two must give the same figures, bit for bit. A fast reaction
// makes steps shorter than the quality step, where a guess fails and is redone.
TEST(EpanetMsxBehaviour, SegmentsReactedSideBySideGiveTheFiguresOfOneByOne) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const MsxScratch scratch;
  const std::string inp = sharedNetwork("Net3.inp").string();
  const std::string hyd = (scratch.dir / "net3.hyd").string();
  ASSERT_EQ(writeOwnHydraulics(inp, hyd), 0);
  const auto model = [](const char* coupling) {
    return std::string(R"([OPTIONS]
 RATE_UNITS HR
 SOLVER RK5
 TIMESTEP 300
 COUPLING )") +
           coupling +
           R"(
[SPECIES]
 BULK Cl MG 1e-4 1e-3
 BULK TOC MG 1e-4 1e-3
 BULK Prod MG 1e-4 1e-3
 BULK Sum MG
[COEFFICIENTS]
 CONSTANT k1 40
 PARAMETER k2 0.1
[TERMS]
 Kw k2*Av
[PIPES]
 RATE Cl -k1*Cl*TOC - Kw*Cl^2
 RATE TOC -k2*Cl*TOC
 RATE Prod k1*Cl*TOC
 FORMULA Sum Cl + Prod
[TANKS]
 RATE Cl -k1*Cl*TOC
 RATE TOC -k2*Cl*TOC
 RATE Prod k1*Cl*TOC
 FORMULA Sum Cl + Prod
[QUALITY]
 GLOBAL Cl 1.0
 GLOBAL TOC 2.0
 NODE Lake Cl 3.0
[END]
)";
  };
  const MsxRun apart = runOurMsx(inp, scratch.file("none.msx", model("NONE")), hyd);
  const MsxRun alone = runOurMsx(inp, scratch.file("full.msx", model("FULL")), hyd);
  ASSERT_EQ(apart.open, 0);
  ASSERT_EQ(apart.init, 0);
  ASSERT_EQ(alone.steps.size(), apart.steps.size());
  ASSERT_GT(apart.steps.size(), 200u);
  for (std::size_t i = 0; i < apart.steps.size(); ++i) {
    ASSERT_EQ(apart.steps[i].code, 0) << i;
    ASSERT_EQ(apart.steps[i].node, alone.steps[i].node) << i;
    ASSERT_EQ(apart.steps[i].link, alone.steps[i].link) << i;
  }
  EXPECT_EQ(apart.ratios, alone.ratios);
}

// A tank between two reservoirs 20 ft apart through equal pipes, its level at the middle head, so
// that its volume stays put while the upstream reservoir feeds a conservative species into it;
// J2 lies halfway along the outlet.
std::string tankNetwork(const char* mixing) {
  return std::string(R"([JUNCTIONS]
 J2 0 0
[RESERVOIRS]
 R1 100
 R2 80
[TANKS]
 T 80 10 0 20 10 0
[PIPES]
 P1 R1 T 1000 2 100
 P2 T J2 500 2 100
 P3 J2 R2 500 2 100
[MIXING]
 T )") + mixing +
         R"(
[TIMES]
 Duration 12:00
 Hydraulic Timestep 1:00
 Quality Timestep 0:01
[OPTIONS]
 Units GPM
 Quality NONE
[END]
)";
}

constexpr const char* kTankTracer = R"([OPTIONS]
 RATE_UNITS HR
 SOLVER RK5
 TIMESTEP 60
[SPECIES]
 BULK C MG 1e-9 1e-9
[PIPES]
 RATE C 0
[TANKS]
 RATE C 0
[QUALITY]
 NODE R1 C 1
[END]
)";

// The steady flow through the tank (ft3/s), its volume (ft3) and the volumes of P1 and P2.
struct TankFlow {
  double q = 0.0, volume = 0.0, p1 = 0.0, p2 = 0.0;
};

TankFlow steadyTankFlow(const std::string& inp) {
  TankFlow f;
  EN_Project ph = nullptr;
  EN_createproject(&ph);
  EXPECT_EQ(EN_open(ph, inp.c_str(), "", ""), 0);
  EN_openH(ph);
  EN_initH(ph, 0);
  long t = 0;
  EN_runH(ph, &t);
  int tank = 0;
  EN_getnodeindex(ph, "T", &tank);
  double gpm = 0.0;
  double out = 0.0;
  EN_getlinkvalue(ph, 1, EN_FLOW, &gpm);
  EN_getlinkvalue(ph, 2, EN_FLOW, &out);
  EXPECT_NEAR(gpm, out, 1e-3 * gpm);  // the tank neither fills nor drains
  EN_getnodevalue(ph, tank, EN_TANKVOLUME, &f.volume);
  EN_closeH(ph);
  EN_deleteproject(ph);
  f.q = gpm / 448.831;
  const double area = 3.14159265358979 / 4.0 * (2.0 / 12.0) * (2.0 / 12.0);
  f.p1 = area * 1000.0;
  f.p2 = area * 500.0;
  return f;
}

// A mixed tank approaches the inflow's concentration as 1 - exp(-Q t / V) from the time the front
// arrives; a FIFO tank passes the front on one tank volume later, unmixed.
TEST(EpanetMsxBehaviour, MixedTankApproachAndFifoDelay) {
  const MsxScratch scratch;
  for (const char* mixing : {"MIXED", "FIFO"}) {
    SCOPED_TRACE(mixing);
    const std::string inp = scratch.file(std::string(mixing) + ".inp", tankNetwork(mixing));
    const std::string hyd = (scratch.dir / (std::string(mixing) + ".hyd")).string();
    ASSERT_EQ(writeOwnHydraulics(inp, hyd), 0);
    const TankFlow f = steadyTankFlow(inp);
    const double theta = f.volume / f.q;
    const double arrival = f.p1 / f.q;
    const double toJ2 = f.p2 / f.q;
    ASSERT_GT(theta, 3.0 * 3600.0);
    ASSERT_LT(theta + arrival + toJ2, 10.0 * 3600.0);
    const MsxRun run = runOurMsx(inp, scratch.file("tracer.msx", kTankTracer), hyd);
    ASSERT_EQ(run.open, 0);
    ASSERT_EQ(run.init, 0);
    ASSERT_EQ(run.steps.size(), 720u);
    double worst = 0.0;
    for (const MsxStepValues& s : run.steps) {
      const double tank = s.node[3][0];  // J2, R1, R2, T
      const double j2 = s.node[0][0];
      if (std::string(mixing) == "MIXED") {
        const double expected = s.t <= arrival ? 0.0 : 1.0 - std::exp(-(s.t - arrival) / theta);
        worst = std::max(worst, std::abs(tank - expected));
      } else {
        const double front = arrival + theta + toJ2;
        if (s.t < front - 180.0) {
          EXPECT_NEAR(j2, 0.0, 1e-9) << "t=" << s.t;
        } else if (s.t > front + 180.0) {
          EXPECT_NEAR(j2, 1.0, 1e-9) << "t=" << s.t;
        }
      }
    }
    EXPECT_LT(worst, 0.002);
    EXPECT_NEAR(run.ratios[0], 1.0, 0.001);
  }
}

// A pulse fed into a long pipe at steady flow: without dispersion it leaves as it came; with a
// fixed dispersion coefficient E its passing time's variance grows by 2 E L / U^3, its mass kept.
// Dispersion crosses junctions and reaches reservoirs and the junctions where sources act (which
// keep their concentration, so take what reaches them): the pulse is boosted into the reservoir's
// water and fed through a valve, which holds no water, so that it all stays in the pipes; it is
// read where the pipe goes on into another as long, as the law reads it inside the water.
TEST(EpanetMsxBehaviour, DispersionSpreadsAPulseAsTheAnalyticLaw) {
  const MsxScratch scratch;
  const std::string inp = scratch.file("pulse.inp", R"([JUNCTIONS]
 J0 0 0
 J1 0 0
 J2 0 500
[RESERVOIRS]
 R 100
[PIPES]
 P1 J0 J1 10212.6375 12 100
 P2 J1 J2 10212.6375 12 100
[VALVES]
 V0 R J0 12 TCV 0
[TIMES]
 Duration 4:00
 Hydraulic Timestep 1:00
 Quality Timestep 0:01
 Pattern Timestep 0:05
[OPTIONS]
 Units GPM
 Quality NONE
[END]
)");
  const std::string hyd = (scratch.dir / "pulse.hyd").string();
  ASSERT_EQ(writeOwnHydraulics(inp, hyd), 0);
  const double e = 5.0;  // ft2/s
  auto model = [&](bool dispersion) {
    std::string text = R"([OPTIONS]
 RATE_UNITS HR
 SOLVER EUL
 TIMESTEP 60
 PECLET 1e9
[SPECIES]
 BULK C MG 1e-12 1e-9
[PIPES]
 RATE C 0
[TANKS]
 RATE C 0
[SOURCES]
 MASS R C 1000 PULSE
[PATTERNS]
 PULSE 1
)";
    for (int i = 1; i < 48; ++i)
      text += " PULSE 0\n";
    if (dispersion)
      text += "[DIFFUSIVITY]\n C " + std::to_string(e / 1.29e-08) + " FIXED\n";
    return text + "[END]\n";
  };
  struct Moments {
    double mass = 0.0, mean = 0.0, variance = 0.0;
  };
  auto moments = [](const MsxRun& run) {
    Moments m;
    for (const MsxStepValues& s : run.steps)
      m.mass += s.node[1][0];
    for (const MsxStepValues& s : run.steps)
      m.mean += s.t * s.node[1][0] / m.mass;
    for (const MsxStepValues& s : run.steps)
      m.variance += (s.t - m.mean) * (s.t - m.mean) * s.node[1][0] / m.mass;
    return m;
  };
  const MsxRun plug = runOurMsx(inp, scratch.file("plug.msx", model(false)), hyd);
  const MsxRun spread = runOurMsx(inp, scratch.file("spread.msx", model(true)), hyd);
  ASSERT_EQ(plug.init, 0);
  ASSERT_EQ(spread.init, 0);
  ASSERT_EQ(spread.steps.size(), plug.steps.size());
  const Moments a = moments(plug);
  const Moments b = moments(spread);
  ASSERT_GT(a.mass, 0.0);
  // The pipe holds two hours of flow; the pulse fills the first five minutes.
  EXPECT_NEAR(a.mean, 7200.0 + 150.0, 90.0);
  EXPECT_NEAR(a.variance, 300.0 * 300.0 / 12.0, 1500.0);
  // The junction shows the water's concentration there, not the flux that passes: its sum over
  // time gives the mass to within 2 % (1 % here); the run's mass balance below holds it whole.
  EXPECT_NEAR(b.mass, a.mass, 0.02 * a.mass);
  const double q = 500.0 / 448.831;
  const double u = q / (3.14159265358979 / 4.0);
  const double expected = 2.0 * e * 10212.6375 / (u * u * u);
  EXPECT_NEAR(b.variance - a.variance, expected, 0.03 * expected);
  EXPECT_NEAR(b.mean, a.mean, 120.0);
  EXPECT_NEAR(spread.ratios[0], 1.0, 0.001);
}

// Two reservoirs whose heads trade places every two hours: the flow in both pipes reverses at 2, 4
// and 6 h, and the short pipe is flushed within each step. Wall species belong to the pipe wall,
// so a reversal or a flush leaves them as they were; the bulk species shows the water did turn.
constexpr const char* kReversingNetwork = R"([JUNCTIONS]
 J1 0 0
[RESERVOIRS]
 R1 100
 R2 100 HP
[PIPES]
 P1 R1 J1 20 12 100
 P2 J1 R2 2000 12 100
[PATTERNS]
 HP 1.1 0.9
[TIMES]
 Duration 8:00
 Hydraulic Timestep 1:00
 Pattern Timestep 2:00
 Quality Timestep 0:05
[OPTIONS]
 Units GPM
 Quality NONE
[END]
)";

constexpr const char* kWallAtRest = R"([OPTIONS]
 AREA_UNITS FT2
 RATE_UNITS HR
 SOLVER EUL
 TIMESTEP 300
[SPECIES]
 BULK C MG
 WALL W MG
[PIPES]
 RATE C 0
 RATE W 0
[TANKS]
 RATE C 0
[QUALITY]
 NODE R1 C 1
 NODE R2 C 2
 LINK P1 W 5
 LINK P2 W 3
[END]
)";

TEST(EpanetMsxBehaviour, AReversalLeavesTheWallWhereItLies) {
  const MsxScratch scratch;
  const std::string inp = scratch.file("reversing.inp", kReversingNetwork);
  const std::string hyd = (scratch.dir / "reversing.hyd").string();
  ASSERT_EQ(writeOwnHydraulics(inp, hyd), 0);
  const MsxRun run = runOurMsx(inp, scratch.file("wall.msx", kWallAtRest), hyd);
  ASSERT_EQ(run.open, 0);
  ASSERT_EQ(run.init, 0);
  ASSERT_EQ(run.steps.size(), 96u);
  for (const MsxStepValues& s : run.steps) {
    EXPECT_NEAR(s.link[0][1], 5.0, 1e-9) << "t=" << s.t;
    EXPECT_NEAR(s.link[1][1], 3.0, 1e-9) << "t=" << s.t;
    // An hour after each turn the short pipe holds the water of the reservoir feeding it: R2's,
    // then R1's, and so on.
    const int period = static_cast<int>((s.t - 1.0) / 7200.0);
    if (std::fmod(s.t, 7200.0) >= 3600.0) {
      EXPECT_NEAR(s.link[0][0], period % 2 == 0 ? 2.0 : 1.0, 1e-6) << "t=" << s.t;
    }
  }
  ASSERT_EQ(run.ratios.size(), 2u);
  EXPECT_NEAR(run.ratios[1], 1.0, 1e-6);
}

TEST(EpanetMsxBehaviour, RepeatedRunsGiveEqualResults) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const MsxScratch scratch;
  const std::string inp = sharedNetwork("msx_example.inp").string();
  const std::string msx = sharedNetwork("msx_example.msx").string();
  const std::string hyd = (scratch.dir / "example.hyd").string();
  ASSERT_EQ(writeOwnHydraulics(inp, hyd), 0);
  const MsxRun first = runOurMsx(inp, msx, hyd);
  const MsxRun second = runOurMsx(inp, msx, hyd);
  ASSERT_EQ(first.init, 0);
  ASSERT_EQ(first.steps.size(), 480u);
  ASSERT_EQ(second.steps.size(), first.steps.size());
  for (std::size_t i = 0; i < first.steps.size(); ++i) {
    ASSERT_EQ(first.steps[i].t, second.steps[i].t);
    ASSERT_EQ(first.steps[i].node, second.steps[i].node) << i;
    ASSERT_EQ(first.steps[i].link, second.steps[i].link) << i;
  }
  EXPECT_EQ(first.ratios, second.ratios);
  // Re-initialising an open model starts the run over.
  ASSERT_EQ(MSXENopen(inp.c_str(), "", ""), 0);
  ASSERT_EQ(MSXopen(msx.c_str()), 0);
  ASSERT_EQ(MSXusehydfile(hyd.c_str()), 0);
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(MSXinit(1), 0);
    double t = 0.0;
    double left = 0.0;
    for (int i = 0; i < 10; ++i)
      ASSERT_EQ(MSXstep(&t, &left), 0);
    EXPECT_EQ(t, 3600.0);
    double v = 0.0;
    EXPECT_EQ(MSXgetqual(MSX_LINK, 5, 5, &v), 0);
    EXPECT_EQ(v, first.steps[9].link[4][4]);
  }
  EXPECT_EQ(MSXENclose(), 0);
  // Many open and close cycles (the sanitizers see what they would leak).
  for (int cycle = 0; cycle < 1000; ++cycle) {
    ASSERT_EQ(MSXENopen(inp.c_str(), "", ""), 0);
    ASSERT_EQ(MSXopen(msx.c_str()), 0);
    ASSERT_EQ(MSXclose(), 0);
    ASSERT_EQ(MSXENclose(), 0);
  }
}

std::vector<double> runOurValues(const std::string& inp, const std::string& msx, const std::string& hyd,
                                 const std::function<void(velto::epanet::msx::Engine&)>& setUp);

// Every step's species at every node and link of our run of `msx` over `hyd` (a failed step's
// code in their place), the water a pipe starts with held in pieces apart or not.
std::vector<double> runWithStartingPieces(const std::string& inp, const std::string& msx,
                                          const std::string& hyd, bool apart) {
  return runOurValues(inp, msx, hyd,
                      [apart](velto::epanet::msx::Engine& e) { e.setStartingPiecesApart(apart); });
}

// The same with the engine set up by `setUp` once the model is open.
std::vector<double> runOurValues(const std::string& inp, const std::string& msx, const std::string& hyd,
                                 const std::function<void(velto::epanet::msx::Engine&)>& setUp) {
  std::vector<double> values;
  EXPECT_EQ(MSXENopen(inp.c_str(), "", ""), 0);
  EXPECT_EQ(MSXopen(msx.c_str()), 0);
  if (velto::epanet::msx::msxApiState().engine)
    setUp(*velto::epanet::msx::msxApiState().engine);
  EXPECT_EQ(MSXusehydfile(hyd.c_str()), 0);
  int species = 0, nodes = 0, links = 0;
  MSXgetcount(MSX_SPECIES, &species);
  ENgetcount(0, &nodes);
  ENgetcount(2, &links);
  EXPECT_EQ(MSXinit(0), 0);
  double t = 0.0, left = 1.0;
  while (left > 0.0) {
    const int code = MSXstep(&t, &left);
    values.push_back(code);
    if (code != 0)
      break;
    for (int s = 1; s <= species; ++s) {
      double v = 0.0;
      for (int n = 1; n <= nodes; ++n)
        values.push_back(MSXgetqual(MSX_NODE, n, s, &v) == 0 ? v : NAN);
      for (int k = 1; k <= links; ++k)
        values.push_back(MSXgetqual(MSX_LINK, k, s, &v) == 0 ? v : NAN);
    }
  }
  MSXclose();
  MSXENclose();
  return values;
}

// A small random town: a line of two to five junctions under pressure-driven demand between two
// reservoirs, one of whose heads moves about the other's, so that low flows reverse and stand, at
// times with a loop.
std::string randomTown(std::mt19937& rng) {
  const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const auto real = [&rng](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  };
  const int junctions = 2 + pick(4);
  std::string inp = "[JUNCTIONS]\n";
  for (int j = 1; j <= junctions; ++j)
    inp += " J" + std::to_string(j) + " 0 " + std::to_string(pick(3) == 0 ? 0.0 : real(0.0, 0.3)) + " DP\n";
  inp += "[RESERVOIRS]\n R1 100\n R2 100 HP\n[PIPES]\n";
  // Each draw is a statement of its own: the operands of one expression are taken in an order
  // each compiler chooses, and the towns would differ from one build to another.
  const auto pipe = [&](const std::string& id, const std::string& a, const std::string& b) {
    const double length = real(10.0, 1500.0);
    const double diameter = real(6.0, 30.0);
    inp += " " + id + " " + a + " " + b + " " + std::to_string(length) + " " + std::to_string(diameter) +
           " 100\n";
  };
  pipe("P0", "R1", "J1");
  for (int j = 1; j < junctions; ++j)
    pipe("P" + std::to_string(j), "J" + std::to_string(j), "J" + std::to_string(j + 1));
  pipe("PE", "J" + std::to_string(junctions), "R2");
  if (pick(2) == 0)
    pipe("PL", "J1", "J" + std::to_string(junctions));
  inp += "[PATTERNS]\n HP";
  for (int i = 0; i < 6; ++i)
    inp += " " + std::to_string(1.0 + real(-0.03, 0.03));
  inp += "\n DP";
  for (int i = 0; i < 6; ++i)
    inp += " " + std::to_string(real(0.0, 2.0));
  const int patternHours = 1 + pick(3);
  const bool cubicMetres = pick(2) == 0;
  inp += "\n[TIMES]\n Duration 12:00\n Hydraulic Timestep 1:00\n Pattern Timestep " +
         std::to_string(patternHours) + ":00\n Quality Timestep 0:05\n[OPTIONS]\n Units " +
         (cubicMetres ? "CMH" : "LPS") + "\n Quality NONE\n[END]\n";
  return inp;
}

// How far our run of `msx` over `hyd` with the starting water held whole parts from the one with it
// apart: the values beyond allowed(value apart), each of the first three a failure, and the
// largest share of allowed(value) any value took.
struct Parting {
  int beyond = 0;
  double share = 0.0;
};
template <class Allowed>
Parting partWholeFromApart(const std::string& inp, const std::string& msx, const std::string& hyd,
                           const Allowed& allowed, const std::string& shown) {
  const std::vector<double> whole = runWithStartingPieces(inp, msx, hyd, false);
  const std::vector<double> apart = runWithStartingPieces(inp, msx, hyd, true);
  Parting parting;
  if (whole.size() != apart.size() || whole.empty()) {
    ADD_FAILURE() << "whole " << whole.size() << " values, apart " << apart.size() << "\n" << shown;
    return {1, 0.0};
  }
  for (std::size_t i = 0; i < whole.size(); ++i) {
    const double off = std::fabs(whole[i] - apart[i]);
    const double bound = allowed(std::fabs(apart[i]));
    if (off <= bound) {
      parting.share = std::max(parting.share, off / bound);
      continue;
    }
    if (parting.beyond++ < 3)
      ADD_FAILURE() << "value " << i << ": whole " << whole[i] << ", apart " << apart[i] << "\n" << shown;
  }
  return parting;
}

// A pipe's starting water is one parcel but for its last piece for as long as its pieces are
// alike, and is cut into them once the wall it lies against differs along it: the figures are
// those of the pieces kept apart from the start, on 200 small random towns whose low flows reverse
// and stand, with a biofilm that releases into the water, a saturating adsorption or a wall fed by
// the water, under each integrator, step and SEGMENTS cap. Kept whole, the pieces reacted with the
// mean of their walls and the biofilm of a reversing pipe parted from the reference's by 3 %
// (under Rosenbrock, see below).
TEST(EpanetMsxBehaviour, StartingWaterHeldWholeGivesTheFiguresOfItsPieces) {
  const MsxScratch scratch;
  std::mt19937 rng(20270103);
  const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const auto real = [&rng](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  };
  const char* const models[] = {
      "[SPECIES]\n BULK A MG\n WALL B MG\n[PIPES]\n RATE A -0.5*A + 0.05*B*Av\n RATE B 0.5*A/Av - 0.05*B\n"
      "[TANKS]\n RATE A 0\n",
      "[SPECIES]\n BULK A MG\n WALL B MG\n[PIPES]\n RATE A -Av*(2*A*(3 - B) - 0.5*B)\n RATE B 2*A*(3 - B) - "
      "0.5*B\n"
      "[TANKS]\n RATE A 0\n",
      "[SPECIES]\n BULK A MG\n WALL B MG\n BULK C MG\n[PIPES]\n RATE A -0.2*A\n RATE B 0.8*A - 0.1*B\n RATE "
      "C 0.3*B*Av\n"
      "[TANKS]\n RATE A -0.2*A\n RATE C 0\n"};
  const char* const solvers[] = {"EUL", "RK5", "ROS2"};
  const int steps[] = {60, 300, 900};
  // The adaptive integrators take a parcel's first step from the step the parcel before it in its
  // pipe ended on: a whole body's one integration and its pieces' one after another take different
  // steps, each path within the error the integrator allows. That error is the root mean square
  // over the n rate species of each one's error against atol + rtol |y|, so a single species may be
  // off by sqrt(n) times that, and the two paths each so, in opposite senses. Euler takes the same
  // single step on both paths.
  const auto allowedBetween = [](int solver, double rateSpecies, double atol, double rtol) {
    return [=](double y) {
      return solver == 0 ? 1e-6 * (1.0 + y) : 2.0 * std::sqrt(rateSpecies) * (atol + rtol * y);
    };
  };
  constexpr double kRtol = 0.001;
  constexpr double kAtol = 0.01;
  // The town each adaptive integrator parted on most, again under tolerances a thousand times
  // tighter: were the paths apart for any reason other than the integrator's error, they would
  // not come together there.
  struct Widest {
    Parting parting;
    std::string inp, tightMsx;
    double rateSpecies = 0.0;
  };
  Widest widest[3];
  for (int c = 0; c < 200; ++c) {
    const std::string inp = randomTown(rng);
    const int segments = std::array<int, 4>{0, 2, 60, 100}[static_cast<std::size_t>(pick(4))];
    const int solver = pick(3);
    const int step = steps[pick(3)];
    const int model = pick(3);
    const double farSource = real(0.0, 3.0);
    const bool global = pick(2) == 0;
    const auto modelText = [&](double rtol, double atol) {
      return std::string("[OPTIONS]\n AREA_UNITS M2\n RATE_UNITS HR\n SOLVER ") + solvers[solver] +
             "\n TIMESTEP " + std::to_string(step) + "\n RTOL " + std::to_string(rtol) + "\n ATOL " +
             std::to_string(atol) + "\n" +
             (segments > 0 ? " SEGMENTS " + std::to_string(segments) + "\n" : std::string()) + models[model] +
             "[QUALITY]\n NODE R1 A 1\n NODE R2 A " + std::to_string(farSource) +
             (global ? "\n GLOBAL A 0.5" : "") + "\n[END]\n";
    };
    const std::string msx = modelText(kRtol, kAtol);
    const double rateSpecies = model == 2 ? 3.0 : 2.0;
    const std::string inpPath = scratch.file("town.inp", inp);
    const std::string msxPath = scratch.file("model.msx", msx);
    const std::string hyd = (scratch.dir / "town.hyd").string();
    ASSERT_EQ(writeOwnHydraulics(inpPath, hyd), 0) << inp;
    const Parting parting = partWholeFromApart(inpPath, msxPath, hyd,
                                               allowedBetween(solver, rateSpecies, kAtol, kRtol), inp + msx);
    if (solver != 0 && parting.share > widest[solver].parting.share)
      widest[solver] = {parting, inp, modelText(kRtol * 1e-3, kAtol * 1e-3), rateSpecies};
  }
  for (int solver = 1; solver <= 2; ++solver) {
    const Widest& w = widest[solver];
    if (w.parting.share == 0.0)
      continue;
    const std::string inpPath = scratch.file("widest.inp", w.inp);
    const std::string msxPath = scratch.file("widest.msx", w.tightMsx);
    const std::string hyd = (scratch.dir / "widest.hyd").string();
    ASSERT_EQ(writeOwnHydraulics(inpPath, hyd), 0) << w.inp;
    EXPECT_EQ(partWholeFromApart(inpPath, msxPath, hyd,
                                 allowedBetween(solver, w.rateSpecies, kAtol * 1e-3, kRtol * 1e-3),
                                 w.inp + w.tightMsx)
                  .beyond,
              0)
        << solvers[solver];
  }
}

// The single equilibrium that follows the pipes' Runge-Kutta integration is solved side by side
// for the segments integrated together: the figures are those of each solved on its own, bit for
// bit, failures and their codes included, on 150 small random towns with an adsorption onto the
// wall, a bulk equilibrium read from the velocity or one left without a root once the water ages.
TEST(EpanetMsxBehaviour, EquilibriaSolvedSideBySideGiveTheFiguresOfOneByOne) {
  const MsxScratch scratch;
  std::mt19937 rng(179206);
  const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const auto real = [&rng](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  };
  const auto number = [](double v) { return std::to_string(v); };
  int failed = 0;
  int compared = 0;
  for (int c = 0; c < 150; ++c) {
    const std::string inp = randomTown(rng);
    // Each draw a statement of its own, so that every compiler draws the same models.
    const int timestep = std::array<int, 3>{60, 300, 900}[static_cast<std::size_t>(pick(3))];
    const std::string atol = number(std::pow(10.0, real(-6.0, -2.0)));
    const std::string rtol = number(std::pow(10.0, real(-5.0, -2.0)));
    const bool segments = pick(2) == 0;
    std::string msx = "[OPTIONS]\n AREA_UNITS M2\n RATE_UNITS HR\n SOLVER RK5\n TIMESTEP " +
                      std::to_string(timestep) + "\n ATOL " + atol + "\n RTOL " + rtol + "\n" +
                      (segments ? " SEGMENTS 60\n" : "");
    switch (pick(3)) {
      case 0: {
        const std::string ka = number(real(1.0, 20.0));
        const std::string k1 = number(real(0.5, 10.0));
        const std::string smax = number(real(5.0, 80.0));
        const std::string kn = number(real(0.01, 0.5));
        const std::string pipeKn = number(real(0.01, 2.0));
        const std::string r2n = number(real(0.0, 3.0));
        msx +=
            "[SPECIES]\n BULK A UG\n BULK N MG\n WALL S UG\n BULK T UG\n[COEFFICIENTS]\n CONSTANT Ka " + ka +
            "\n CONSTANT K1 " + k1 + "\n CONSTANT K2 1\n CONSTANT Smax " + smax + "\n PARAMETER Kn " + kn +
            "\n[TERMS]\n Ks K1/K2\n[PIPES]\n RATE A -Ka*A*N\n RATE N -Kn*N\n"
            " EQUIL S Ks*Smax*A/(1 + Ks*A) - S\n FORMULA T A + S\n[TANKS]\n RATE A -Ka*A*N\n RATE N -Kn*N\n"
            " FORMULA T A\n[PARAMETERS]\n PIPE P1 Kn " +
            pipeKn + "\n[QUALITY]\n NODE R1 A 10\n NODE R1 N 2.5\n NODE R2 N " + r2n + "\n";
        break;
      }
      case 1: {
        const std::string k = number(real(0.05, 2.0));
        const std::string r1a = number(real(0.5, 5.0));
        const std::string r2a = number(real(0.0, 5.0));
        msx += "[SPECIES]\n BULK A MG\n BULK E MG\n[COEFFICIENTS]\n PARAMETER K " + k +
               "\n[PIPES]\n RATE A -K*A\n EQUIL E E - 2*A/(1 + U) + 0.1*E*E\n[TANKS]\n RATE A -K*A\n"
               " EQUIL E E - 2*A\n[QUALITY]\n NODE R1 A " +
               r1a + "\n NODE R2 A " + r2a + "\n GLOBAL E 1\n";
        break;
      }
      default: {
        const std::string rate = number(real(0.05, 1.0));
        const std::string threshold = number(real(0.5, 4.0));
        msx += "[SPECIES]\n BULK A MG\n BULK E MG\n[PIPES]\n RATE A -" + rate + "*A\n EQUIL E E - 1 + step(" +
               threshold +
               " - A)*(E*E - E + 2)\n[TANKS]\n RATE A 0\n EQUIL E E - 1\n[QUALITY]\n NODE R1 A 5\n"
               " NODE R2 A 5\n GLOBAL A 5\n GLOBAL E 1\n";
        break;
      }
    }
    msx += "[END]\n";
    const std::string inpPath = scratch.file("town.inp", inp);
    const std::string msxPath = scratch.file("model.msx", msx);
    const std::string hyd = (scratch.dir / "town.hyd").string();
    ASSERT_EQ(writeOwnHydraulics(inpPath, hyd), 0) << inp;
    const std::vector<double> together = runOurValues(
        inpPath, msxPath, hyd, [](velto::epanet::msx::Engine& e) { e.setEquilibriaOneByOne(false); });
    const std::vector<double> alone = runOurValues(
        inpPath, msxPath, hyd, [](velto::epanet::msx::Engine& e) { e.setEquilibriaOneByOne(true); });
    ASSERT_EQ(together.size(), alone.size()) << inp << msx;
    for (std::size_t i = 0; i < together.size(); ++i) {
      if (std::memcmp(&together[i], &alone[i], sizeof(double)) != 0) {
        ADD_FAILURE() << "value " << i << ": side by side " << together[i] << ", alone " << alone[i] << "\n"
                      << inp << msx;
        break;
      }
    }
    compared += static_cast<int>(together.size());
    // A run that fails ends on the failed step's code.
    failed += together.back() == velto::epanet::msx::kMsxErrEquilibrium ? 1 : 0;
  }
  EXPECT_GT(compared, 10000);
  EXPECT_GT(failed, 10);
}

}  // namespace
}  // namespace velto::test
