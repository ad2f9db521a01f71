// Changes made through the setters while the hydraulic solver is open reach the compiled solver
// model: the next solve gives what a fresh run with the changed value gives.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "toolkit_test_util.h"

namespace velto::test {
namespace {

// A pump with a three-point curve, a PRV, a GPV, a TCV, an emitter, a tank and a pressure switch.
const char* kHookNetwork = R"([JUNCTIONS]
J1 100 50
J2 95 80
J3 60 120
J4 70 40
J5 50 30
J6 55 20
[RESERVOIRS]
R1 100
[TANKS]
T1 150 20 0 40 50 0
[PIPES]
P1 J1 J2 1000 10 100 0 Open
P2 J2 J3 1500 8 110 0 Open
P3 J3 T1 800 8 120 0 Open
P4 J4 J5 900 6 100 0 Open
P5 J5 J6 600 6 100 2 Open
P6 J6 J3 1200 6 100 0 Open
[PUMPS]
PU R1 J1 HEAD C1
[VALVES]
V1 J2 J4 8 PRV 50 0
V2 J3 J6 6 GPV C3 0
V3 J5 J6 6 TCV 5 0
[EMITTERS]
J5 2.0
[CURVES]
C1 0 120
C1 600 100
C1 1200 60
C2 0 140
C2 800 110
C2 1400 70
C3 0 0
C3 200 5
C3 500 20
C4 0 0
C4 200 15
C4 500 60
[CONTROLS]
LINK P6 CLOSED IF NODE J6 ABOVE 40
[OPTIONS]
UNITS GPM
[END]
)";

int node(EN_Project ph, const char* id) {
  int i = 0;
  EN_getnodeindex(ph, id, &i);
  return i;
}

int link(EN_Project ph, const char* id) {
  int k = 0;
  EN_getlinkindex(ph, id, &k);
  return k;
}

// Heads and demands of every node, then flows and settings of every link, of the current solution.
std::vector<double> solution(EN_Project ph) {
  int nodes = 0, links = 0;
  EN_getcount(ph, EN_NODECOUNT, &nodes);
  EN_getcount(ph, EN_LINKCOUNT, &links);
  std::vector<double> all;
  for (const int property : {EN_HEAD, EN_DEMAND}) {
    std::vector<double> v(static_cast<std::size_t>(nodes));
    EN_getnodevalues(ph, property, v.data());
    all.insert(all.end(), v.begin(), v.end());
  }
  for (const int property : {EN_FLOW, EN_SETTING}) {
    std::vector<double> v(static_cast<std::size_t>(links));
    EN_getlinkvalues(ph, property, v.data());
    all.insert(all.end(), v.begin(), v.end());
  }
  return all;
}

using Change = std::function<int(EN_Project)>;

// Solves the first period; `beforeOpen` runs before EN_openH, `whileOpen` after EN_initH.
std::vector<double> firstPeriod(const std::string& file, const Change& beforeOpen, const Change& whileOpen) {
  TestProject p;
  EXPECT_EQ(EN_open(p, file.c_str(), "", ""), 0);
  EXPECT_EQ(beforeOpen(p), 0);
  EXPECT_EQ(EN_openH(p), 0);
  EXPECT_EQ(EN_initH(p, EN_NOSAVE), 0);
  EXPECT_EQ(whileOpen(p), 0);
  long t = 0;
  EXPECT_LT(EN_runH(p, &t), 100);
  return solution(p);
}

struct HookCase {
  const char* name;
  Change change;
};

TEST(HydraulicHooks, SettersWhileOpenGiveTheResultsOfAFreshRun) {
  const std::string file = writeInput(kHookNetwork);
  const Change none = [](EN_Project) { return 0; };
  const std::vector<HookCase> cases{
      {"pipe diameter", [](EN_Project ph) { return EN_setlinkvalue(ph, link(ph, "P2"), EN_DIAMETER, 6.0); }},
      {"pipe length", [](EN_Project ph) { return EN_setlinkvalue(ph, link(ph, "P1"), EN_LENGTH, 4000.0); }},
      {"pipe roughness",
       [](EN_Project ph) { return EN_setlinkvalue(ph, link(ph, "P2"), EN_ROUGHNESS, 60.0); }},
      {"pipe roughness as setting",
       [](EN_Project ph) { return EN_setlinkvalue(ph, link(ph, "P3"), EN_SETTING, 50.0); }},
      {"minor loss", [](EN_Project ph) { return EN_setlinkvalue(ph, link(ph, "P1"), EN_MINORLOSS, 200.0); }},
      {"pipe data", [](EN_Project ph) { return EN_setpipedata(ph, link(ph, "P4"), 300.0, 4.0, 80.0, 10.0); }},
      {"valve diameter (TCV)",
       [](EN_Project ph) { return EN_setlinkvalue(ph, link(ph, "V3"), EN_DIAMETER, 3.0); }},
      {"elevation below a PRV",
       [](EN_Project ph) { return EN_setnodevalue(ph, node(ph, "J4"), EN_ELEVATION, 40.0); }},
      {"junction data", [](EN_Project ph) { return EN_setjuncdata(ph, node(ph, "J4"), 40.0, 60.0, ""); }},
      {"emitter coefficient",
       [](EN_Project ph) { return EN_setnodevalue(ph, node(ph, "J5"), EN_EMITTER, 10.0); }},
      {"new emitter", [](EN_Project ph) { return EN_setnodevalue(ph, node(ph, "J3"), EN_EMITTER, 5.0); }},
      {"emitter removed", [](EN_Project ph) { return EN_setnodevalue(ph, node(ph, "J5"), EN_EMITTER, 0.0); }},
      {"emitter exponent", [](EN_Project ph) { return EN_setoption(ph, EN_EMITEXPON, 0.8); }},
      {"reservoir level",
       [](EN_Project ph) { return EN_setnodevalue(ph, node(ph, "R1"), EN_TANKLEVEL, 130.0); }},
      {"tank level", [](EN_Project ph) { return EN_setnodevalue(ph, node(ph, "T1"), EN_TANKLEVEL, 35.0); }},
      {"pressure-driven demands",
       [](EN_Project ph) { return EN_setdemandmodel(ph, EN_PDA, 0.0, 60.0, 0.5); }},
      {"accuracy", [](EN_Project ph) { return EN_setoption(ph, EN_ACCURACY, 0.1); }},
      {"flow units", [](EN_Project ph) { return EN_setflowunits(ph, EN_LPS); }},
      {"pump power", [](EN_Project ph) { return EN_setlinkvalue(ph, link(ph, "PU"), EN_PUMP_POWER, 20.0); }},
      {"pump head curve", [](EN_Project ph) { return EN_setheadcurveindex(ph, link(ph, "PU"), 2); }},
      {"pump head curve by value",
       [](EN_Project ph) { return EN_setlinkvalue(ph, link(ph, "PU"), EN_PUMP_HCURVE, 2.0); }},
      {"pump curve point", [](EN_Project ph) { return EN_setcurvevalue(ph, 1, 2, 600.0, 110.0); }},
      {"pump curve replaced",
       [](EN_Project ph) {
         double x[] = {0.0, 700.0, 1500.0}, y[] = {150.0, 120.0, 40.0};
         return EN_setcurve(ph, 1, x, y, 3);
       }},
      {"GPV curve", [](EN_Project ph) { return EN_setlinkvalue(ph, link(ph, "V2"), EN_GPV_CURVE, 4.0); }},
      {"GPV curve point", [](EN_Project ph) { return EN_setcurvevalue(ph, 3, 2, 200.0, 15.0); }},
      {"pressure switch level",
       [](EN_Project ph) {
         return EN_setcontrol(ph, 1, EN_HILEVEL, link(ph, "P6"), 0.0, node(ph, "J6"), 90.0);
       }},
      {"pressure switch deleted", [](EN_Project ph) { return EN_deletecontrol(ph, 1); }},
      {"pressure switch added",
       [](EN_Project ph) {
         int index = 0;
         return EN_addcontrol(ph, EN_LOWLEVEL, link(ph, "P4"), 0.0, node(ph, "J5"), 200.0, &index);
       }},
  };
  const std::vector<double> base = firstPeriod(file, none, none);
  for (const HookCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> fresh = firstPeriod(file, c.change, none);
    const std::vector<double> open = firstPeriod(file, none, c.change);
    ASSERT_EQ(fresh.size(), base.size());
    ASSERT_EQ(open.size(), fresh.size());
    double changed = 0.0;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
      changed = std::max(changed, std::fabs(fresh[i] - base[i]));
      EXPECT_NEAR(open[i], fresh[i], 1e-6 * std::max(1.0, std::fabs(fresh[i]))) << i;
    }
    // The change must matter, or the case shows nothing.
    EXPECT_GT(changed, 1e-3);
  }
}

// A network without emitters or leaks that gains one while open: from the next period on its
// flow is solved and reported, as on a network that had one from the start.
TEST(HydraulicHooks, AFirstEmitterOrLeakWhileOpenDischargesFromTheNextPeriod) {
  const std::string file = writeInput(R"([JUNCTIONS]
J1 0 100
J2 0 100
[RESERVOIRS]
R1 150
[PIPES]
P1 R1 J1 1000 12 100 0 Open
P2 J1 J2 1000 12 100 0 Open
[TIMES]
DURATION 2:00
[OPTIONS]
UNITS GPM
[END]
)");
  struct Case {
    const char* name;
    Change change;
    int property;  // the node value that shows the new flow
  };
  const std::vector<Case> cases{
      {"emitter", [](EN_Project ph) { return EN_setnodevalue(ph, node(ph, "J2"), EN_EMITTER, 2.0); },
       EN_EMITTERFLOW},
      {"leak", [](EN_Project ph) { return EN_setlinkvalue(ph, link(ph, "P2"), EN_LEAK_AREA, 5.0); },
       EN_LEAKAGEFLOW},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestProject p;
    ASSERT_EQ(EN_open(p, file.c_str(), "", ""), 0);
    ASSERT_EQ(EN_openH(p), 0);
    ASSERT_EQ(EN_initH(p, EN_NOSAVE), 0);
    long t = 0, step = 0;
    ASSERT_LT(EN_runH(p, &t), 100);
    ASSERT_LT(EN_nextH(p, &step), 100);
    ASSERT_EQ(c.change(p), 0);
    ASSERT_LT(EN_runH(p, &t), 100);
    double flow = 0.0, pressure = 0.0;
    ASSERT_EQ(EN_getnodevalue(p, node(p, "J2"), c.property, &flow), 0);
    ASSERT_EQ(EN_getnodevalue(p, node(p, "J2"), EN_PRESSURE, &pressure), 0);
    ASSERT_GT(pressure, 10.0);
    EXPECT_GT(flow, 0.1);
    // An emitter discharges its coefficient times the square root of the pressure.
    if (c.property == EN_EMITTERFLOW) {
      EXPECT_NEAR(flow, 2.0 * std::sqrt(pressure), 0.01 * flow);
    }
  }
}

// Refusals while open leave the solver as it was.
TEST(HydraulicHooks, RefusedChangesWhileOpenGiveCodesAndChangeNothing) {
  const std::string file = writeInput(kHookNetwork);
  TestProject p;
  ASSERT_EQ(EN_open(p, file.c_str(), "", ""), 0);
  ASSERT_EQ(EN_openH(p), 0);
  ASSERT_EQ(EN_initH(p, EN_NOSAVE), 0);
  const int gpv = link(p, "V2"), pump = link(p, "PU");
  EXPECT_EQ(EN_setlinkvalue(p, gpv, EN_GPV_CURVE, 9.0), 206);
  EXPECT_EQ(EN_setheadcurveindex(p, pump, 9), 206);
  EXPECT_EQ(EN_setlinkvalue(p, pump, EN_PUMP_HCURVE, 9.0), 206);
  EXPECT_EQ(EN_setcontrol(p, 2, EN_HILEVEL, pump, 0.0, node(p, "J6"), 90.0), 241);
  EXPECT_EQ(EN_deletecontrol(p, 2), 241);
  // A curve that no longer makes a pump curve is refused for the pump that uses it.
  double x[] = {0.0, 600.0, 1200.0}, y[] = {120.0, 130.0, 60.0};
  EXPECT_EQ(EN_setcurve(p, 1, x, y, 3), 227);
  double curve = 0.0;
  EXPECT_EQ(EN_getlinkvalue(p, gpv, EN_GPV_CURVE, &curve), 0);
  EXPECT_EQ(curve, 3.0);
  long t = 0;
  EXPECT_EQ(EN_runH(p, &t), 0);
}

}  // namespace
}  // namespace velto::test
