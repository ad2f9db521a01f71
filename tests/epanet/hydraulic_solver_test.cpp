// The hydraulic solver through the toolkit's API: scales of the solver model, the time loop's
// events, warnings and status report, and changes made while the solver is open. Agreement of the
// computed values with the reference engine is the differential test's job.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "darcy_weisbach.h"
#include "hydraulic_model.h"
#include "hydraulic_power.h"
#include "project.h"
#include "toolkit_test_util.h"

namespace velto::test {
namespace {

using epanet::decadescale;

TEST(HydraulicScale, DecadeScaleIsTheLargestPowerOfTenNotAbove) {
  const std::vector<std::pair<double, double>> cases{{0.037, 0.01},
                                                     {250.0, 100.0},
                                                     {1000.0, 1000.0},
                                                     {999.9999, 100.0},
                                                     {9.99, 1.0},
                                                     {0.0, 1.0},
                                                     {-5.0, 1.0},
                                                     {std::numeric_limits<double>::infinity(), 1.0},
                                                     {std::numeric_limits<double>::quiet_NaN(), 1.0},
                                                     // 10^-324 underflows to zero.
                                                     {4.9e-324, 1.0}};
  for (const auto& [x, expected] : cases) {
    EXPECT_DOUBLE_EQ(decadescale(x), expected) << x;
  }
}

// The vector pass must agree with std::pow to rounding over the flows the solver meets, and give
// std::pow's own result where its polynomials do not apply.
TEST(HydraulicPower, ArrayPowerAgreesWithPow) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  std::vector<double> x;
  for (double v = 1.0e-12; v < 1.0e12; v *= 1.37)
    x.push_back(v);
  const std::vector<double> special{
      0.0, -0.0, -2.0, 1.0e-310, 1.0e-301, 1.0e301, inf, -inf, std::numeric_limits<double>::quiet_NaN(), 1.0};
  x.insert(x.begin() + 3, special.begin(), special.end());
  for (const double b : {0.852, 1.0 / 1.852 - 1.0, 0.5, -1.0, 1.0, 0.0}) {
    std::vector<double> out(x.size(), -7.0);
    epanet::powerOfArray(x, b, out);
    for (std::size_t i = 0; i < x.size(); ++i) {
      const double expected = std::pow(x[i], b);
      if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(out[i])) << x[i] << "^" << b;
      else if (expected == 0.0 || std::isinf(expected) || !(x[i] >= 1.0e-300 && x[i] <= 1.0e300))
        EXPECT_EQ(out[i], expected) << x[i] << "^" << b;
      else
        EXPECT_NEAR(out[i] / expected, 1.0, 2.0e-14) << x[i] << "^" << b;
    }
  }
}

// Every pipe's coefficients equal the scalar formula's with std::pow's power (to rounding inside
// the fast range, exactly outside it and at zero flow), and a network's size, which picks the copy
// of the loop, never changes a result.
TEST(HydraulicPower, PipeArraysAgreeWithTheScalarFormulaAtEverySize) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> special{0.0, -0.0, 1.0e-310, -1.0e301, inf, 1.0e-5, -3.0};
  for (const double hexp : {1.852, 2.0}) {
    const double exponent = hexp - 1.0;
    const double rqtol = 1.0e-7;
    std::vector<double> flow, resistance, minorLoss;
    for (std::size_t i = 0; i < 3000; ++i) {
      flow.push_back(i < special.size() ? special[i] : (i % 2 ? -1.0 : 1.0) * 1.0e-4 * std::pow(1.01, i));
      resistance.push_back(0.5 + 0.001 * i);
      minorLoss.push_back(i % 3 == 0 ? 0.0 : 0.25);
    }
    std::vector<double> p(flow.size()), y(flow.size());
    epanet::powerLawPipeArrays({flow, resistance, minorLoss, hexp, rqtol}, p, y);
    for (std::size_t i = 0; i < flow.size(); ++i) {
      const double aq = std::fabs(flow[i]);
      double ep = 0.0, ey = 0.0;
      epanet::powerLawPipe(flow[i], resistance[i], minorLoss[i], hexp, rqtol, rqtol / hexp,
                           std::pow(aq, exponent), ep, ey);
      if (aq == 0.0 || !(aq >= 1.0e-300 && aq <= 1.0e300)) {
        // A huge flow's loss overflows: infinite over infinite is not a number in both.
        const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
        EXPECT_TRUE(same(p[i], ep)) << flow[i] << " " << hexp << ": " << p[i] << " " << ep;
        EXPECT_TRUE(same(y[i], ey)) << flow[i] << " " << hexp << ": " << y[i] << " " << ey;
      } else {
        EXPECT_NEAR(p[i] / ep, 1.0, 1.0e-13) << flow[i] << " " << hexp;
        EXPECT_NEAR(y[i] / ey, 1.0, 1.0e-13) << flow[i] << " " << hexp;
      }
    }
    const std::size_t small = 300;
    std::vector<double> ps(small), ys(small);
    epanet::powerLawPipeArrays(
        {{flow.data(), small}, {resistance.data(), small}, {minorLoss.data(), small}, hexp, rqtol}, ps, ys);
    for (std::size_t i = 0; i < small; ++i) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(ps[i]), std::bit_cast<std::uint64_t>(p[i])) << i;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(ys[i]), std::bit_cast<std::uint64_t>(y[i])) << i;
    }
  }
}

// Darcy-Weisbach Newton coefficients as the solver formerly computed them one pipe at a time:
// laminar to Re 2000, Swamee-Jain from 4000, the cubic between; std::pow, std::log and the chain
// of divisions.
void darcyWeisbachOneAtATime(double q, double r, double ml, double s, double relativeRoughness, double& p,
                             double& y) {
  using namespace epanet::darcy_weisbach;
  const double aq = std::fabs(q);
  double hloss = 0.0, hgrad = 0.0;
  if (aq <= kLaminarLimit * s) {
    const double rl = kLaminarFactor * s * r;
    hloss = q * (rl + ml * aq);
    hgrad = rl + 2.0 * ml * aq;
  } else {
    const double w = aq / s;
    double f = 0.0, dfdq = 0.0;
    if (w >= kTurbulentLimit) {
      const double y1 = kSwameeJainA / std::pow(w, 0.9);
      const double y2 = relativeRoughness / 3.7 + y1;
      const double y3 = kSwameeJainB * std::log(y2);
      f = 1.0 / (y3 * y3);
      dfdq = 1.8 * f * y1 * kSwameeJainB / y2 / y3 / aq;
    } else {
      const double y2 = relativeRoughness / 3.7 + kDunlopA;
      const double y3 = kSwameeJainB * std::log(y2);
      const double fa = 1.0 / (y3 * y3);
      const double fb = (2.0 + kDunlopB / (y2 * y3)) * fa;
      const double c = w / kLaminarLimit;
      const double x1 = 7.0 * fa - fb, x2 = 0.128 - 17.0 * fa + 2.5 * fb, x3 = -0.128 + 13.0 * fa - (fb + fb),
                   x4 = 0.032 - 3.0 * fa + 0.5 * fb;
      f = x1 + c * (x2 + c * (x3 + c * x4));
      dfdq = (x2 + c * (2.0 * x3 + c * 3.0 * x4)) / s / kLaminarLimit;
    }
    const double r1 = f * r + ml;
    hloss = r1 * aq * q;
    hgrad = 2.0 * r1 * aq + dfdq * r * q * q;
  }
  p = 1.0 / hgrad;
  y = hloss / hgrad;
}

// The pipes of a batch table: flows as multiples of viscosity x diameter (Re pi / 4).
struct DarcyWeisbachTable {
  std::vector<double> reynolds, flow, resistance, minorLoss, s, perFlow, roughnessTerm, relativeRoughness,
      transitionPerFlow;
  std::vector<std::array<double, 4>> transition;

  // A pipe at this multiple; a power of two for viscosity x diameter puts a flow at a limit exactly
  // on it.
  void add(double multiple, bool exactScale = false) {
    using epanet::darcy_weisbach::kLaminarLimit;
    const std::size_t i = flow.size();
    const double viscosityDiameter = exactScale ? 0x1p-16 : 1.0e-5 * (1.0 + 0.1 * static_cast<double>(i % 7));
    const double roughness = std::array{0.0, 1.0e-5, 2.0e-4, 0.01, 0.05}[i % 5];
    reynolds.push_back(multiple);
    flow.push_back(multiple * viscosityDiameter);
    resistance.push_back(0.2 + 0.003 * static_cast<double>(i));
    minorLoss.push_back(i % 3 == 0 ? 0.0 : 0.4);
    s.push_back(viscosityDiameter);
    perFlow.push_back(1.0 / viscosityDiameter);
    relativeRoughness.push_back(roughness);
    roughnessTerm.push_back(roughness / 3.7);
    transition.push_back(epanet::darcyWeisbachTransition(roughness));
    transitionPerFlow.push_back(perFlow.back() / kLaminarLimit);
  }
  // Up to the start of chunk k of the batch's vector pass, with flows of the multiples given in turn.
  void fillTo(std::size_t chunk, const std::vector<double>& multiples) {
    for (std::size_t j = 0; flow.size() < 128 * chunk; ++j)
      add(multiples[j % multiples.size()] * (j % 2 ? -1.0 : 1.0) * (1.0 + 1.0e-3 * static_cast<double>(j)));
  }
  epanet::DarcyWeisbachPipes pipes() const {
    return {flow, resistance, minorLoss, s, perFlow, roughnessTerm, transition, transitionPerFlow};
  }
};

// The batch over every regime (zero, laminar, transitional and turbulent flows of both signs, the
// limits themselves, smooth and rough pipes, with and without minor loss), in chunks of slow flows
// alone, of mixed regimes, of turbulent flows with a few slow ones and of turbulent flows alone: the
// laminar and transitional pipes take the solver's one-pipe numbers to the last bit, the turbulent
// ones within the vector log's few units, and both paths agree with the former computation. Flows
// that are not numbers, or infinite, take the one-pipe path's results.
TEST(HydraulicDarcyWeisbach, PipeArraysAgreeWithTheFormulaOneAtATime) {
  using namespace epanet::darcy_weisbach;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  DarcyWeisbachTable t;
  // Chunk 0, slow flows alone: the limits of both regimes exactly and a rounding either side.
  for (const double multiple : {0.0, -0.0, 1.0e-3, 500.0, -1200.0, 1600.0, 2500.0, -3000.0, 3141.0, nan})
    t.add(multiple);
  t.add(kLaminarLimit, true);
  t.add(-kLaminarLimit, true);
  t.add(std::nextafter(kLaminarLimit, 1.0e4), true);
  t.add(-std::nextafter(kTurbulentLimit, 0.0), true);
  t.add(std::nextafter(kTurbulentLimit, 0.0), true);
  for (double w = 1.0; t.flow.size() < 128; w *= 1.07)
    t.add((t.flow.size() % 2 ? -1.0 : 1.0) * std::fmod(w, kTurbulentLimit));
  // Chunk 1, mixed: Re 4000 exactly, and an infinite flow out of the vector log's range.
  t.add(kTurbulentLimit, true);
  t.add(-kTurbulentLimit, true);
  t.add(inf);
  t.add(nan);
  t.fillTo(2, {20.0, 4.0e3, 1800.0, 1.0e5, 0.0, 3.0e6, 2400.0, 1.0e8});
  // Chunk 2, turbulent with four slow flows (a flow that is not a number among them) and another
  // infinite one.
  for (const double multiple : {0.0, -kLaminarLimit, 2500.0, nan, -inf})
    t.add(multiple, true);
  t.fillTo(3, {1.0e4, 5.0e4, 3.0e5, 2.0e6, 1.0e7});
  // Chunk 3, part of one, turbulent alone.
  for (double w = 1.01 * kTurbulentLimit; w < 1.0e8; w *= 1.2)
    t.add(t.flow.size() % 2 ? -w : w);
  const epanet::DarcyWeisbachPipes pipes = t.pipes();
  std::vector<double> p(t.flow.size(), -7.0), y(t.flow.size(), -7.0);
  epanet::darcyWeisbachPipeArrays(pipes, p, y);
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  for (std::size_t i = 0; i < t.flow.size(); ++i) {
    double sp = 0.0, sy = 0.0;
    epanet::darcyWeisbachPipe(pipes, i, sp, sy);
    const double aq = std::fabs(t.flow[i]);
    const bool turbulent = aq > kLaminarLimit * t.s[i] && aq * t.perFlow[i] >= kTurbulentLimit;
    const std::string at = "pipe " + std::to_string(i) + " at Re pi/4 = " + std::to_string(t.reynolds[i]);
    if (!std::isfinite(aq)) {
      EXPECT_EQ(std::isnan(p[i]), std::isnan(sp)) << at;
      EXPECT_EQ(std::isnan(y[i]), std::isnan(sy)) << at;
      if (!std::isnan(sp)) {
        EXPECT_EQ(p[i], sp) << at;
      }
      if (!std::isnan(sy)) {
        EXPECT_EQ(y[i], sy) << at;
      }
      continue;
    }
    if (!turbulent) {
      EXPECT_EQ(bits(p[i]), bits(sp)) << at;
      EXPECT_EQ(bits(y[i]), bits(sy)) << at;
    }
    double ep = 0.0, ey = 0.0;
    darcyWeisbachOneAtATime(t.flow[i], t.resistance[i], t.minorLoss[i], t.s[i], t.relativeRoughness[i], ep,
                            ey);
    for (const auto& [got, what] : {std::pair{p[i], "batch"}, std::pair{sp, "one pipe"}})
      EXPECT_NEAR(got / ep, 1.0, 1.0e-12) << what << " p, " << at;
    if (ey == 0.0) {
      EXPECT_EQ(y[i], 0.0) << at;
      EXPECT_EQ(sy, 0.0) << at;
    } else {
      EXPECT_NEAR(y[i] / ey, 1.0, 1.0e-12) << "batch y, " << at;
      EXPECT_NEAR(sy / ey, 1.0, 1.0e-12) << "one pipe y, " << at;
    }
  }
  EXPECT_TRUE(std::isnan(p[9]) && std::isnan(y[9]));
  EXPECT_GT(t.flow.size(), 3 * 128u);
}

std::string scaleNetwork(bool withPump) {
  std::string text = R"([JUNCTIONS]
J1 850 100
J2 500 23.4
[TANKS]
T1 1000 50 0 130 20 0
[RESERVOIRS]
R1 300
[PIPES]
P1 J1 J2 1000 12 100 0 Open
P2 J2 T1 1000 12 100 0 Open
P3 R1 J2 1000 12 100 0 Open
[OPTIONS]
UNITS CFS
)";
  if (withPump) {
    text += "[PUMPS]\nPU R1 J1 HEAD C1\n[CURVES]\nC1 1000 100\n";
  }
  return text + "[END]\n";
}

// The solver's head and flow scales come from the network's own magnitudes when it opens.
TEST(HydraulicScale, ScalesFollowTheNetworksMagnitudes) {
  for (const bool withPump : {false, true}) {
    TestProject p;
    ASSERT_EQ(EN_open(p, writeInput(scaleNetwork(withPump)).c_str(), "", ""), 0);
    ASSERT_EQ(EN_openH(p), 0);
    const epanet::HydraulicEngine* e = p.handle()->project.hydEngine.get();
    ASSERT_NE(e, nullptr);
    // Demands add up to 123.4 cfs; a pump whose maximum flow is 2000 cfs raises the flow scale.
    EXPECT_DOUBLE_EQ(e->model.FlowScale, withPump ? 1000.0 : 100.0);
    // Elevations up to 850 ft and a tank reaching 1130 ft.
    EXPECT_DOUBLE_EQ(e->model.HeadScale, 1000.0);
    EXPECT_DOUBLE_EQ(e->model.FlowScaleSquared, e->model.FlowScale * e->model.FlowScale);
    EXPECT_DOUBLE_EQ(e->model.SolverHtol, p.handle()->project.hyd.Htol / 1000.0);
  }
}

TEST(HydraulicScale, NetworkWithoutFlowsHasUnitFlowScale) {
  TestProject p;
  ASSERT_EQ(
      EN_open(p,
              writeInput("[JUNCTIONS]\nJ1 5 0\n[RESERVOIRS]\nR1 20\n[PIPES]\nP1 R1 J1 100 6 100 0 Open\n"
                         "[END]\n")
                  .c_str(),
              "", ""),
      0);
  ASSERT_EQ(EN_openH(p), 0);
  EXPECT_DOUBLE_EQ(p.handle()->project.hydEngine->model.FlowScale, 1.0);
  EXPECT_DOUBLE_EQ(p.handle()->project.hydEngine->model.HeadScale, 10.0);
}

TEST(HydraulicCalls, StagesRefuseToRunOutOfOrder) {
  TestProject p;
  VELTO_REQUIRE_SHARED_NETWORKS();
  ASSERT_EQ(EN_open(p, sharedNetwork("Net1.inp").string().c_str(), "", ""), 0);
  long t = 0;
  EXPECT_EQ(EN_initH(p, EN_NOSAVE), 103);
  EXPECT_EQ(EN_runH(p, &t), 103);
  EXPECT_EQ(EN_saveH(p), 104);
  EXPECT_EQ(EN_solveH(p), 0);
  EXPECT_EQ(EN_saveH(p), 0);
  EXPECT_EQ(EN_runH(p, &t), 103);
}

// Runs the project's hydraulics period by period; `atEachPeriod` sees the time and runH's code.
template <typename F>
void runPeriods(EN_Project ph, F atEachPeriod) {
  ASSERT_EQ(EN_openH(ph), 0);
  ASSERT_EQ(EN_initH(ph, EN_NOSAVE), 0);
  long step = 0;
  do {
    long t = 0;
    const int code = EN_runH(ph, &t);
    ASSERT_LT(code, 100);
    atEachPeriod(t, code);
    ASSERT_LT(EN_nextH(ph, &step), 100);
  } while (step > 0);
  EXPECT_EQ(EN_closeH(ph), 0);
}

// Every node's head and every link's flow over a whole run.
std::vector<double> runResults(EN_Project ph) {
  std::vector<double> values;
  int nodes = 0, links = 0;
  EN_getcount(ph, EN_NODECOUNT, &nodes);
  EN_getcount(ph, EN_LINKCOUNT, &links);
  runPeriods(ph, [&](long, int) {
    double v = 0.0;
    for (int i = 1; i <= nodes; ++i) {
      EN_getnodevalue(ph, i, EN_HEAD, &v);
      values.push_back(v);
    }
    for (int k = 1; k <= links; ++k) {
      EN_getlinkvalue(ph, k, EN_FLOW, &v);
      values.push_back(v);
    }
  });
  return values;
}

// The matrix layout of one run is reused by the next run of the same project only while the
// topology is unchanged: a rerun repeats its results exactly, and a run after a link was moved
// gives what a fresh project with the moved link gives.
TEST(HydraulicLayout, ReusedOnlyForAnUnchangedTopology) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const std::string net1 = sharedNetwork("Net1.inp").string();
  auto moveLink = [](EN_Project ph) {
    int link = 0, from = 0, to = 0;
    ASSERT_EQ(EN_getlinkindex(ph, "12", &link), 0);
    ASSERT_EQ(EN_getnodeindex(ph, "11", &from), 0);
    ASSERT_EQ(EN_getnodeindex(ph, "31", &to), 0);
    ASSERT_EQ(EN_setlinknodes(ph, link, from, to), 0);
  };
  TestProject reused;
  ASSERT_EQ(EN_open(reused, net1.c_str(), "", ""), 0);
  const std::vector<double> first = runResults(reused);
  EXPECT_EQ(runResults(reused), first);
  moveLink(reused);
  const std::vector<double> afterMove = runResults(reused);

  TestProject fresh;
  ASSERT_EQ(EN_open(fresh, net1.c_str(), "", ""), 0);
  moveLink(fresh);
  const std::vector<double> expected = runResults(fresh);
  EXPECT_NE(expected, first);
  EXPECT_EQ(afterMove, expected);
}

// A square mesh of `side` x `side` junctions fed from a reservoir at one corner, over three hours;
// with `chords` pipes more between junctions drawn at random, whose factor is far denser.
std::string meshNetwork(int side, int chords = 0) {
  std::string junctions = "[JUNCTIONS]\n", pipes = "[PIPES]\nP0 R1 J0_0 100 12 100\n";
  std::uint32_t state = 5;
  const auto anyJunction = [&] {
    state = state * 1664525u + 1013904223u;
    const auto cell = static_cast<int>((state >> 8) % static_cast<std::uint32_t>(side * side));
    return "J" + std::to_string(cell / side) + "_" + std::to_string(cell % side);
  };
  for (int k = 0; k < chords; ++k) {
    const std::string from = anyJunction();
    std::string to = anyJunction();
    while (to == from) {
      to = anyJunction();
    }
    pipes += "PC" + std::to_string(k) + " " + from + " " + to + " 500 6 100\n";
  }
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) {
      const std::string id = "J" + std::to_string(r) + "_" + std::to_string(c);
      junctions += id + " " + std::to_string((r + c) % 7) + " 0.5\n";
      if (c + 1 < side)
        pipes +=
            "PH" + id + " " + id + " J" + std::to_string(r) + "_" + std::to_string(c + 1) + " 100 8 100\n";
      if (r + 1 < side)
        pipes +=
            "PV" + id + " " + id + " J" + std::to_string(r + 1) + "_" + std::to_string(c) + " 100 8 100\n";
    }
  }
  return junctions + "[RESERVOIRS]\nR1 100\n" + pipes + "[TIMES]\nDURATION 3:00\n[END]\n";
}

// A run leaves its solver, factorised many times over, to the next run: on meshes that take the
// columns' kernel and on one whose random chords make it dense enough for the supernodes', as on
// Net1's rows, a rerun repeats the first run's results exactly.
TEST(HydraulicLayout, ARerunRepeatsItsResultsOnEachKernel) {
  using epanet::sparse::FactorKernel;
  struct Case {
    int side, chords;
    FactorKernel kernel;
  };
  for (const auto& [side, chords, kernel] :
       {Case{12, 0, FactorKernel::Columns}, Case{40, 0, FactorKernel::Columns},
        Case{30, 1500, FactorKernel::Supernodes}}) {
    TestProject p;
    ASSERT_EQ(EN_open(p, writeInput(meshNetwork(side, chords)).c_str(), "", ""), 0);
    ASSERT_EQ(EN_openH(p), 0);
    ASSERT_EQ(p.handle()->project.hydEngine->matrix.kernel(), kernel) << side;
    const std::vector<double> first = runResults(p);
    EXPECT_EQ(runResults(p), first) << side;
    EXPECT_EQ(runResults(p), first) << side;
  }
}

// Tank and control events as the reference engine announces them on this network.
TEST(HydraulicTimeLoop, NextEventNamesTanksAndControls) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  TestProject p;
  ASSERT_EQ(EN_open(p, sharedNetwork("io.inp").string().c_str(), "", ""), 0);
  struct Event {
    long t;
    int type;
    long duration;
    int element;
  };
  std::vector<Event> events;
  runPeriods(p, [&](long t, int) {
    Event e{t, 0, 0, 0};
    EXPECT_EQ(EN_timetonextevent(p, &e.type, &e.duration, &e.element), 0);
    events.push_back(e);
  });
  ASSERT_GE(events.size(), 6u);
  const std::vector<std::vector<long>> expected{{0, EN_STEP_HYD, 3600, 0},
                                                {3600, EN_STEP_TANKEVENT, 296, 5},
                                                {3896, EN_STEP_CONTROLEVENT, 2778, 2},
                                                {6674, EN_STEP_HYD, 3600, 0},
                                                {7200, EN_STEP_HYD, 3600, 0},
                                                {10800, EN_STEP_CONTROLEVENT, 1440, 1}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(events[i].t, expected[i][0]) << i;
    EXPECT_EQ(events[i].type, expected[i][1]) << i;
    EXPECT_EQ(events[i].duration, expected[i][2]) << i;
    EXPECT_EQ(events[i].element, expected[i][3]) << i;
  }
}

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines) {
    if (l == line)
      return true;
  }
  return false;
}

// The lines the reference engine writes to its report for this run, word for word.
TEST(HydraulicReport, StatusReportNamesTrialsTanksControlsAndTheFlowBalance) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  TestProject p;
  ASSERT_EQ(EN_open(p, sharedNetwork("Net1.inp").string().c_str(), "", ""), 0);
  runPeriods(p, [](long, int) {});
  const std::vector<std::string>& lines = p.lines();
  for (const char* expected :
       {"  Hydraulic Status:", "     0:00:00: Balanced after 4 trials",
        "     0:00:00: Reservoir 9 is emptying", "     0:00:00: Tank 2 is filling at 120.00 ft",
        "    12:32:34: Pump 9 changed by Tank 2 control", "    12:32:34: Reservoir 9 is closed",
        "    12:32:34: Tank 2 is emptying at 140.00 ft", "    12:32:34: Pump 9 changed from open to closed",
        "  Hydraulic Flow Balance (gpm)", "  Total Inflow:          1052.159",
        "  Storage Flow:           -47.841", "  Flow Ratio:               1.000"}) {
    EXPECT_TRUE(hasLine(lines, expected)) << expected;
  }
}

TEST(HydraulicReport, NoStatusReportWritesNoStatusLines) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  TestProject p;
  ASSERT_EQ(EN_open(p, sharedNetwork("Net1.inp").string().c_str(), "", ""), 0);
  ASSERT_EQ(EN_setreport(p, "STATUS NO"), 0);
  const std::size_t before = p.lines().size();
  runPeriods(p, [](long, int) {});
  // Only the start of the analysis, which the reference writes whatever the option.
  ASSERT_EQ(p.lines().size(), before + 2);
  EXPECT_EQ(p.lines()[before].rfind("  Analysis begun ", 0), 0u);
  EXPECT_EQ(p.lines()[before + 1], "");
}

// Lines that no file or callback takes are not written, yet they count towards the page: once a
// callback is set part way through a run, the rest of the report is what a report taken from the
// start holds from there on, with the same page breaks and page numbers. Unheard are the input
// summary (asked for here), warnings of disconnected junctions and the demands that pressure
// reduced.
TEST(HydraulicReport, LinesNobodyTookStillFillThePages) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  struct Case {
    const char* file;
    int unheardPeriods;
    const char* unheard;  // in a line written before the callback was set
  };
  for (const Case c : {Case{"Net1.inp", 9, "Input Data File"},
                       Case{"fcv_open_no_upstream_sources.inp", 13, "disconnected at 10:00:00"},
                       Case{"io.inp", 9, "had demands reduced"}}) {
    SCOPED_TRACE(c.file);
    // The summary asked for, on pages that it fills from the start.
    std::string text = readFile(sharedNetwork(c.file).string());
    for (const char* option : {" Summary Yes", " Page 23"}) {
      const std::string_view keyword =
          std::string_view(option).substr(0, std::string_view(option).rfind(' '));
      const std::size_t report = text.find("[REPORT]");
      ASSERT_NE(report, std::string::npos);
      if (const std::size_t at = text.find(keyword, report); at != std::string::npos)
        text.replace(at, text.find('\n', at) - at, option);
      else
        text.insert(text.find('\n', report) + 1, std::string(option) + "\n");
    }
    const std::string input = writeInput(text);
    const auto collect = [](void* user, void*, const char* line) {
      static_cast<std::vector<std::string>*>(user)->push_back(line);
    };
    std::vector<std::string> whole, late;
    std::size_t wholeAtLate = 0;
    for (const bool heardThroughout : {true, false}) {
      EN_Project ph = nullptr;
      ASSERT_EQ(EN_createproject(&ph), 0);
      EN_setreportcallbackuserdata(ph, heardThroughout ? &whole : &late);
      EN_setreportcallback(ph, heardThroughout ? +collect : nullptr);
      ASSERT_EQ(EN_open(ph, input.c_str(), "", ""), 0);
      ASSERT_EQ(EN_setreport(ph, "STATUS FULL"), 0);
      ASSERT_EQ(EN_setreport(ph, "PAGE 23"), 0);
      int period = 0;
      runPeriods(ph, [&](long, int) {
        if (++period != c.unheardPeriods)
          return;
        if (heardThroughout)
          wholeAtLate = whole.size();
        else
          EN_setreportcallback(ph, +collect);
      });
      EN_deleteproject(ph);
    }
    ASSERT_GT(wholeAtLate, 0u);
    const auto heardBefore = whole.begin() + static_cast<std::ptrdiff_t>(wholeAtLate);
    EXPECT_TRUE(std::any_of(whole.begin(), heardBefore, [&](const std::string& line) {
      return line.find(c.unheard) != std::string::npos;
    }));
    ASSERT_EQ(late.size(), whole.size() - wholeAtLate);
    EXPECT_TRUE(std::equal(late.begin(), late.end(), heardBefore));
    EXPECT_GT(std::count(late.begin(), late.end(), "\f"), 1);  // pages broke while it was heard
  }
}

// A junction cut off by a closed pipe: negative pressures (warning 6) at every period, the junction
// counted as deficient, and the report saying why.
TEST(HydraulicWarnings, NegativePressuresComeWithEveryPeriod) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  TestProject p;
  ASSERT_EQ(EN_open(p, sharedNetwork("control_comb.inp").string().c_str(), "", ""), 0);
  std::vector<int> codes;
  runPeriods(p, [&](long, int code) { codes.push_back(code); });
  ASSERT_FALSE(codes.empty());
  for (const int code : codes) {
    EXPECT_EQ(code, 6);
  }
  double deficient = 0.0;
  EXPECT_EQ(EN_getstatistic(p, EN_DEFICIENTNODES, &deficient), 0);
  EXPECT_EQ(deficient, 1.0);
  EXPECT_TRUE(hasLine(p.lines(), "  WARNING: Negative pressures at 0:00:00 hrs."));
  EXPECT_TRUE(hasLine(p.lines(), "  WARNING: Node j1 disconnected at 0:00:00 hrs"));
  EXPECT_TRUE(hasLine(p.lines(), "  WARNING: System disconnected because of Link pipe1"));
}

// Each island of disconnected junctions names one closed link that cuts it off, the one the
// reference names: met first searching out from the island's last junction, not merely adjacent.
TEST(HydraulicWarnings, DisconnectedIslandNamesTheLinkThatCutsItOff) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  struct Case {
    const char* file;
    std::vector<std::string> lines;  // the warnings of one period, from its first node line on
  };
  const std::vector<Case> cases{
      {"fcv_open_no_upstream_sources.inp",
       {"  WARNING: Node J2 disconnected at 10:00:00 hrs", "  WARNING: Node J3 disconnected at 10:00:00 hrs",
        "  WARNING: Node J4 disconnected at 10:00:00 hrs", "  WARNING: Node J5 disconnected at 10:00:00 hrs",
        "  WARNING: System disconnected because of Link P4",
        "  WARNING: Negative pressures at 11:00:00 hrs."}},
      {"prv_closed_no_upstream_sources.inp",
       {"  WARNING: Node J2 disconnected at 0:00:00 hrs", "  WARNING: Node J3 disconnected at 0:00:00 hrs",
        "  WARNING: System disconnected because of Link VALVE"}},
      {"tank_controls_1.inp",
       {"  WARNING: Node junction2 disconnected at 8:00:00 hrs",
        "  WARNING: System disconnected because of Link pipe1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TestProject p;
    ASSERT_EQ(EN_open(p, sharedNetwork(c.file).string().c_str(), "", ""), 0);
    runPeriods(p, [](long, int) {});
    std::vector<std::string> warnings;
    for (const std::string& line : p.lines()) {
      if (line.find("WARNING") != std::string::npos)
        warnings.push_back(line);
    }
    auto first = std::find(warnings.begin(), warnings.end(), c.lines.front());
    ASSERT_NE(first, warnings.end());
    ASSERT_GE(static_cast<std::size_t>(warnings.end() - first), c.lines.size());
    EXPECT_EQ(std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(c.lines.size())), c.lines);
  }
}

// Closing the pump while the solver is open stops it from the next period on; the tank then
// supplies the network.
TEST(HydraulicChanges, StatusSetWhileOpenActsAtTheNextPeriod) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  TestProject p;
  ASSERT_EQ(EN_open(p, sharedNetwork("Net1.inp").string().c_str(), "", ""), 0);
  int pump = 0, tank = 0;
  ASSERT_EQ(EN_getlinkindex(p, "9", &pump), 0);
  ASSERT_EQ(EN_getnodeindex(p, "2", &tank), 0);
  ASSERT_EQ(EN_openH(p), 0);
  ASSERT_EQ(EN_initH(p, EN_NOSAVE), 0);
  long t = 0, step = 0;
  ASSERT_EQ(EN_runH(p, &t), 0);
  double flow = 0.0, status = 0.0, demand = 0.0;
  EXPECT_EQ(EN_getlinkvalue(p, pump, EN_FLOW, &flow), 0);
  EXPECT_GT(flow, 1000.0);
  ASSERT_EQ(EN_nextH(p, &step), 0);
  ASSERT_EQ(EN_setlinkvalue(p, pump, EN_STATUS, 0.0), 0);
  ASSERT_EQ(EN_runH(p, &t), 0);
  EXPECT_EQ(EN_getlinkvalue(p, pump, EN_FLOW, &flow), 0);
  EXPECT_EQ(EN_getlinkvalue(p, pump, EN_STATUS, &status), 0);
  EXPECT_EQ(EN_getnodevalue(p, tank, EN_DEMAND, &demand), 0);
  EXPECT_EQ(flow, 0.0);
  EXPECT_EQ(status, 0.0);
  EXPECT_LT(demand, 0.0);
  // The initial status stays what the input gave.
  double initial = 0.0;
  EXPECT_EQ(EN_getlinkvalue(p, pump, EN_INITSTATUS, &initial), 0);
  EXPECT_EQ(initial, 1.0);
  EXPECT_EQ(EN_closeH(p), 0);
}

}  // namespace
}  // namespace velto::test
