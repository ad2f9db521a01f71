// The project API: lifecycle, error texts, indices, units and the checks of the setters.
#include <gtest/gtest.h>
#include <velto_epanet.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "toolkit_test_util.h"

namespace velto::test {
namespace {

std::string errorText(int code) {
  char text[EN_MAXMSG + 1] = "";
  EXPECT_EQ(EN_geterror(code, text, EN_MAXMSG), 0);
  return text;
}

TEST(ToolkitApi, VersionAndErrorTexts) {
  int version = 0;
  EXPECT_EQ(EN_getversion(&version), 0);
  EXPECT_EQ(version, 20306);
  EXPECT_EQ(errorText(0), "Error 0: ok");
  EXPECT_EQ(errorText(1), "WARNING: System hydraulically unbalanced.");
  EXPECT_EQ(errorText(110), "Error 110: cannot solve network hydraulic equations");
  EXPECT_EQ(errorText(205), "Error 205: function call contains undefined time pattern");
  EXPECT_EQ(errorText(220), "Error 220: function call contains illegal valve connection to another valve");
  EXPECT_EQ(errorText(240), "Error 240: function call contains nonexistent source");
  EXPECT_EQ(errorText(254), "Error 254: function call contains node with no coordinates");
  EXPECT_EQ(errorText(299), "Error 299: invalid section keyword");
  EXPECT_EQ(errorText(7), "Error 7: ");
  EXPECT_EQ(errorText(210), "Error 210: function call contains ");
  char small[8];
  EN_geterror(203, small, 7);
  EXPECT_EQ(std::string(small), "Error 2");
}

TEST(ToolkitApi, CallsWithoutNetworkAnswer102) {
  TestProject p;
  int count = -1;
  double value = 0;
  EXPECT_EQ(EN_getnodevalue(p, 1, EN_ELEVATION, &value), 102);
  EXPECT_EQ(EN_addpattern(p, "P"), 102);
  EXPECT_EQ(EN_getcount(nullptr, EN_NODECOUNT, &count), 102);
}

// A project made with EN_init in CMH and metres, as the application builds its runs.
class InitProject : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(EN_init(p, "", "", EN_CMH, EN_HW), 0);
    ASSERT_EQ(EN_setoption(p, EN_PRESS_UNITS, EN_METERS), 0);
    ASSERT_EQ(EN_addnode(p, "J1", EN_JUNCTION, &j1), 0);
    ASSERT_EQ(EN_addnode(p, "T1", EN_TANK, &t1), 0);
    ASSERT_EQ(EN_addnode(p, "R1", EN_RESERVOIR, &r1), 0);
    ASSERT_EQ(EN_addlink(p, "L1", EN_PIPE, "R1", "J1", &l1), 0);
    ASSERT_EQ(EN_addlink(p, "L2", EN_PIPE, "J1", "T1", &l2), 0);
  }
  TestProject p;
  int j1 = 0, t1 = 0, r1 = 0, l1 = 0, l2 = 0;
};

TEST_F(InitProject, AddingAJunctionShiftsTanksAndEveryReferenceToThem) {
  int c = 0;
  ASSERT_EQ(EN_addcontrol(p, EN_LOWLEVEL, l2, EN_SET_OPEN, t1, 2.0, &c), 0);
  int j2 = 0;
  ASSERT_EQ(EN_addnode(p, "J2", EN_JUNCTION, &j2), 0);
  EXPECT_EQ(j2, 2);
  int index = 0;
  EN_getnodeindex(p, "T1", &index);
  EXPECT_EQ(index, 3);
  int n1 = 0, n2 = 0;
  EN_getlinknodes(p, l2, &n1, &n2);
  EXPECT_EQ(n2, 3);
  int type = 0, link = 0, node = 0;
  double setting = 0, level = 0;
  EN_getcontrol(p, c, &type, &link, &setting, &node, &level);
  EXPECT_EQ(node, 3);
  EXPECT_DOUBLE_EQ(level, 2.0);
  EXPECT_EQ(setting, EN_SET_OPEN);
}

TEST_F(InitProject, SettersRefuseWhatEpanetRefuses) {
  struct Case {
    const char* what;
    int code;
    int expected;
  };
  int out = 0;
  double x = 0, y = 0;
  const Case cases[] = {
      {"negative emitter", EN_setnodevalue(p, j1, EN_EMITTER, -1.0), 209},
      {"coordinates never set", EN_getcoord(p, j1, &x, &y), 254},
      {"source never set", EN_getnodevalue(p, j1, EN_SOURCETYPE, &x), 240},
      {"unknown pattern", EN_getpatternindex(p, "none", &out), 205},
      {"unknown node", EN_getnodeindex(p, "none", &out), 203},
      {"duplicate node", EN_addnode(p, "J1", EN_JUNCTION, &out), 215},
      {"ID of 32 bytes", EN_addnode(p, "12345678901234567890123456789012", EN_JUNCTION, &out), 252},
      {"ID with a blank", EN_addnode(p, "a b", EN_JUNCTION, &out), 252},
      {"link to itself", EN_addlink(p, "X", EN_PIPE, "J1", "J1", &out), 222},
      {"PRV at a tank", EN_addlink(p, "V", EN_PRV, "J1", "T1", &out), 219},
      {"unknown control", EN_setcontrolenabled(p, 1, 0), 241},
      {"unknown rule", EN_deleterule(p, 1), 257},
      {"property code", EN_getnodevalue(p, j1, 99, &x), 251},
      {"zero pipe length", EN_setlinkvalue(p, l1, EN_LENGTH, 0.0), 211},
      {"PDA limits", EN_setdemandmodel(p, EN_PDA, 10.0, 10.05, 0.5), 208},
      {"tank level above maximum", EN_settankdata(p, t1, 10, 30, 1, 20, 10, 0, ""), 225},
      {"zero time step", EN_settimeparam(p, EN_HYDSTEP, 0), 213},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.code, c.expected) << c.what;

  int curve = 0;
  ASSERT_EQ(EN_addcurve(p, "C"), 0);
  EXPECT_EQ(EN_addcurve(p, "C"), 215);  // the application relies on this refusal
  EN_getcurveindex(p, "C", &curve);
  double xs[] = {1, 1}, ys[] = {2, 3};
  EXPECT_EQ(EN_setcurve(p, curve, xs, ys, 2), 230);
}

// As the reference takes them: any valve but a GPV (whose setting is its curve) is set below zero,
// before a run and while it solves; a pump's speed may not be negative. A PRV set to -30 m holds its
// downstream node 30 m under its elevation.
TEST_F(InitProject, ValveSettingsBelowZeroAreTakenAsTheReferenceTakesThem) {
  struct Case {
    const char* id;
    int type;
    int code;
  };
  const Case cases[] = {{"PRV", EN_PRV, 0}, {"PSV", EN_PSV, 0}, {"PBV", EN_PBV, 0},   {"FCV", EN_FCV, 0},
                        {"TCV", EN_TCV, 0}, {"PCV", EN_PCV, 0}, {"GPV", EN_GPV, 207}, {"PU", EN_PUMP, 211}};
  for (const Case& c : cases) {
    const std::string from = std::string(c.id) + "a", to = std::string(c.id) + "b";
    int node = 0, link = 0;
    ASSERT_EQ(EN_addnode(p, from.c_str(), EN_JUNCTION, &node), 0);
    ASSERT_EQ(EN_addnode(p, to.c_str(), EN_JUNCTION, &node), 0);
    ASSERT_EQ(EN_addlink(p, c.id, c.type, from.c_str(), to.c_str(), &link), 0);
    for (const int property : {EN_INITSETTING, EN_SETTING}) {
      EXPECT_EQ(EN_setlinkvalue(p, link, property, -30.0), c.code) << c.id << " " << property;
      double value = 0.0;
      ASSERT_EQ(EN_getlinkvalue(p, link, property, &value), 0);
      if (c.code == 0) {
        EXPECT_DOUBLE_EQ(value, -30.0) << c.id << " " << property;
      }
    }
  }

  TestProject run;
  const std::string path = writeInput(
      "[JUNCTIONS]\nA 100 0\nB 100 0\nC 90 20\n[RESERVOIRS]\nR 200\n"
      "[PIPES]\nP1 R A 500 300 0.05\nP2 B C 500 200 0.05\n"
      "[VALVES]\nV1 A B 200 PRV -20\n[OPTIONS]\nUNITS LPS\nHEADLOSS D-W\n"
      "[TIMES]\nDURATION 1:00\n[END]\n");
  ASSERT_EQ(EN_open(run, path.c_str(), "", ""), 0);
  int b = 0, v1 = 0;
  EN_getnodeindex(run, "B", &b);
  EN_getlinkindex(run, "V1", &v1);
  long t = 0;
  double head = 0.0;
  ASSERT_EQ(EN_openH(run), 0);
  ASSERT_EQ(EN_initH(run, 0), 0);
  // Warning 6, negative pressures, as the reference gives it: B is held below its elevation.
  ASSERT_EQ(EN_runH(run, &t), 6);
  EN_getnodevalue(run, b, EN_HEAD, &head);
  EXPECT_NEAR(head, 80.0, 1e-6);
  ASSERT_EQ(EN_setlinkvalue(run, v1, EN_SETTING, -30.0), 0);
  ASSERT_EQ(EN_runH(run, &t), 6);
  EN_getnodevalue(run, b, EN_HEAD, &head);
  EXPECT_NEAR(head, 70.0, 1e-6);
  EXPECT_EQ(EN_closeH(run), 0);
}

TEST_F(InitProject, ValvesMustNotConflictAtTheirNodes) {
  int j2 = 0, j3 = 0, v = 0;
  EN_addnode(p, "J2", EN_JUNCTION, &j2);
  EN_addnode(p, "J3", EN_JUNCTION, &j3);
  ASSERT_EQ(EN_addlink(p, "V1", EN_PRV, "J1", "J2", &v), 0);
  EXPECT_EQ(EN_addlink(p, "V2", EN_PRV, "J3", "J2", &v), 220);  // same downstream node
  EXPECT_EQ(EN_addlink(p, "V3", EN_PSV, "J2", "J3", &v), 220);  // PSV after a PRV
  EXPECT_EQ(EN_addlink(p, "V4", EN_PSV, "J3", "J1", &v), 0);
  EXPECT_EQ(EN_addlink(p, "V5", EN_FCV, "J3", "J1", &v), 0);
}

TEST_F(InitProject, ValuesCrossTheApiInTheProjectUnits) {
  ASSERT_EQ(EN_setjuncdata(p, j1, 30.48, 36.0, ""), 0);
  ASSERT_EQ(EN_setpipedata(p, l1, 304.8, 254.0, 100.0, 0.5), 0);
  ASSERT_EQ(EN_settankdata(p, t1, 50, 3, 1, 6, 10, 0, ""), 0);
  ASSERT_EQ(EN_setflowunits(p, EN_GPM), 0);
  ASSERT_EQ(EN_setoption(p, EN_PRESS_UNITS, EN_PSI), 0);
  double v = 0;
  EN_getnodevalue(p, j1, EN_ELEVATION, &v);
  EXPECT_NEAR(v, 100.0, 1e-9);
  EN_getnodevalue(p, j1, EN_BASEDEMAND, &v);
  EXPECT_NEAR(v, 36.0 / 101.94 * 448.831, 1e-9);
  EN_getlinkvalue(p, l1, EN_LENGTH, &v);
  EXPECT_NEAR(v, 1000.0, 1e-9);
  EN_getlinkvalue(p, l1, EN_DIAMETER, &v);
  EXPECT_NEAR(v, 10.0, 1e-9);
  EN_getlinkvalue(p, l1, EN_MINORLOSS, &v);
  EXPECT_NEAR(v, 0.5, 1e-12);
  EN_getnodevalue(p, t1, EN_MAXVOLUME, &v);
  EXPECT_NEAR(v, M_PI / 4 * 100 * 6 / std::pow(0.3048, 3), 1e-6);
  EN_getnodevalue(p, j1, EN_PRESSURE, &v);
  EXPECT_NEAR(v, -100.0 * 0.4333, 1e-9);
}

TEST_F(InitProject, FlowUnitSwitchConvertsCurvesByTheirUse) {
  int pump = 0, curve = 0;
  EN_addlink(p, "PU", EN_PUMP, "R1", "J1", &pump);
  EN_addcurve(p, "HC");
  EN_getcurveindex(p, "HC", &curve);
  double q[] = {101.94}, h[] = {30.48};
  EN_setcurve(p, curve, q, h, 1);
  EN_setlinkvalue(p, pump, EN_PUMP_HCURVE, curve);
  EN_setlinkvalue(p, pump, EN_PUMP_POWER, 0.0);  // refused: power must be positive
  ASSERT_EQ(EN_setflowunits(p, EN_CFS), 0);
  double x = 0, y = 0;
  EN_getcurvevalue(p, curve, 1, &x, &y);
  EXPECT_NEAR(x, 1.0, 1e-12);
  EXPECT_NEAR(y, 100.0, 1e-9);
  int type = -1;
  EN_getcurvetype(p, curve, &type);
  EXPECT_EQ(type, EN_PUMP_CURVE);
}

TEST_F(InitProject, DemandCategories) {
  int n = 0;
  EN_getnumdemands(p, j1, &n);
  EXPECT_EQ(n, 1);  // a junction always has its primary category
  ASSERT_EQ(EN_setdemandname(p, j1, 1, "homes"), 0);
  ASSERT_EQ(EN_addpattern(p, "P"), 0);
  ASSERT_EQ(EN_adddemand(p, j1, 2.5, "P", ""), 0);
  ASSERT_EQ(EN_adddemand(p, j1, 1.5, "", "shops"), 0);
  EXPECT_EQ(EN_adddemand(p, j1, 1.0, "nope", ""), 205);
  EN_getnumdemands(p, j1, &n);
  EXPECT_EQ(n, 3);
  int pat = -1, index = 0;
  EN_getdemandpattern(p, j1, 2, &pat);
  EXPECT_EQ(pat, 1);
  EN_getdemandpattern(p, j1, 3, &pat);
  EXPECT_EQ(pat, 0);
  EXPECT_EQ(EN_getdemandindex(p, j1, "shops", &index), 0);
  EXPECT_EQ(index, 3);
  ASSERT_EQ(EN_deletedemand(p, j1, 1), 0);
  char name[EN_MAXID + 1];
  EN_getdemandname(p, j1, 2, name);
  EXPECT_STREQ(name, "shops");
  EXPECT_EQ(EN_getbasedemand(p, j1, 3, nullptr), 253);
}

TEST_F(InitProject, RulesFromTextKeepTheirIdPriorityAndValues) {
  char rule[] =
      "RULE R1\nIF TANK T1 LEVEL ABOVE 4.5\nAND SYSTEM CLOCKTIME >= 0.10000000000000001\n"
      "OR LINK L1 STATUS IS OPEN\nTHEN LINK L2 STATUS = CLOSED\nELSE LINK L2 SETTING = 90\nPRIORITY 3\n";
  int before = 0, after = 0;
  EN_getcount(p, EN_RULECOUNT, &before);
  ASSERT_EQ(EN_addrule(p, rule), 0);
  EN_getcount(p, EN_RULECOUNT, &after);
  ASSERT_EQ(after, before + 1);
  char id[EN_MAXID + 1];
  EN_getruleID(p, after, id);
  EXPECT_STREQ(id, "R1");
  int np = 0, nt = 0, ne = 0;
  double priority = 0;
  EN_getrule(p, after, &np, &nt, &ne, &priority);
  EXPECT_EQ(np, 3);
  EXPECT_EQ(nt, 1);
  EXPECT_EQ(ne, 1);
  EXPECT_EQ(priority, 3.0);
  int logop, object, index, variable, relop, status;
  double value;
  EN_getpremise(p, after, 1, &logop, &object, &index, &variable, &relop, &status, &value);
  EXPECT_EQ(logop, 2);  // IF combines like AND
  EXPECT_EQ(object, EN_R_NODE);
  EXPECT_EQ(index, t1);
  EXPECT_EQ(relop, EN_R_GT);  // ABOVE compares like >
  EXPECT_EQ(value, 4.5);
  EN_getpremise(p, after, 2, &logop, &object, &index, &variable, &relop, &status, &value);
  EXPECT_EQ(variable, EN_R_CLOCKTIME);
  EXPECT_DOUBLE_EQ(value, 360.0);  // hours become seconds
  EN_getpremise(p, after, 3, &logop, &object, &index, &variable, &relop, &status, &value);
  EXPECT_EQ(logop, 3);
  EXPECT_EQ(status, EN_R_IS_OPEN);
  int link = 0;
  double setting = 0;
  EN_getthenaction(p, after, 1, &link, &status, &setting);
  EXPECT_EQ(status, EN_R_IS_CLOSED);
  EXPECT_EQ(setting, EN_MISSING);
  EN_getelseaction(p, after, 1, &link, &status, &setting);
  EXPECT_EQ(status, EN_R_IS_OPEN);  // a pipe's setting other than 0 opens it
  EXPECT_EQ(setting, EN_MISSING);

  char bad[] = "RULE R2\nIF NODE nowhere HEAD > 3\nTHEN LINK L1 STATUS = OPEN\n";
  EXPECT_EQ(EN_addrule(p, bad), 203);
  char misplaced[] = "RULE R3\nTHEN LINK L1 STATUS = OPEN\n";
  EXPECT_EQ(EN_addrule(p, misplaced), 221);
  EN_getcount(p, EN_RULECOUNT, &after);
  EXPECT_EQ(after, before + 1);
}

TEST_F(InitProject, DeletingALinkDropsItsControlsAndRenumbers) {
  int c = 0;
  EN_addcontrol(p, EN_TIMER, l1, EN_SET_CLOSED, 0, 3600, &c);
  EN_addcontrol(p, EN_TIMER, l2, EN_SET_CLOSED, 0, 7200, &c);
  EXPECT_EQ(EN_deletelink(p, l1, EN_CONDITIONAL), 261);
  ASSERT_EQ(EN_deletelink(p, l1, EN_UNCONDITIONAL), 0);
  int count = 0, type, link, node;
  double setting, level;
  EN_getcount(p, EN_CONTROLCOUNT, &count);
  ASSERT_EQ(count, 1);
  EN_getcontrol(p, 1, &type, &link, &setting, &node, &level);
  EXPECT_EQ(link, 1);  // L2 moved down
  EXPECT_EQ(level, 7200.0);
  EXPECT_EQ(EN_deletenode(p, t1, EN_CONDITIONAL), 259);  // links still attached
}

// A number a control gives a pipe is its status (zero closes it, as in the run) and comes back as
// it was given, as the reference gives it back; the status words come back as themselves.
TEST_F(InitProject, APipesControlNumberComesBackAsGiven) {
  for (const double given : {0.5, 0.0, 2.0, EN_SET_OPEN, EN_SET_CLOSED}) {
    int c = 0, type = 0, link = 0, node = 0;
    double setting = -1.0, level = 0.0;
    ASSERT_EQ(EN_addcontrol(p, EN_TIMER, l1, given, 0, 3600, &c), 0) << given;
    ASSERT_EQ(EN_getcontrol(p, c, &type, &link, &setting, &node, &level), 0);
    EXPECT_EQ(setting, given);
  }
}

// A negative bulk or tank order (Michaelis-Menten kinetics), which EN_setoption refuses as the
// reference does, is taken by its own call as the input file takes it: a network whose order is
// set back through calls runs as the file does.
TEST(ToolkitApi, AMichaelisMentenOrderIsTakenByItsOwnCallAsTheFileTakesIt) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const std::string path = sharedNetwork("michaelis_menten_decay.inp").string();
  const auto qualityAtTheEnd = [&](const std::function<void(EN_Project)>& configure) {
    EN_Project ph = nullptr;
    EXPECT_EQ(EN_createproject(&ph), 0);
    EXPECT_EQ(EN_open(ph, path.c_str(), "", ""), 0);
    configure(ph);
    EXPECT_EQ(EN_solveH(ph), 0);
    EXPECT_EQ(EN_solveQ(ph), 0);
    double quality = 0.0;
    EXPECT_EQ(EN_getnodevalue(ph, 1, EN_QUALITY, &quality), 0);
    EXPECT_EQ(EN_deleteproject(ph), 0);
    return quality;
  };
  const double fromTheFile = qualityAtTheEnd([](EN_Project) {});
  const double throughCalls = qualityAtTheEnd([](EN_Project ph) {
    double order = 0.0;
    ASSERT_EQ(EN_getoption(ph, EN_BULKORDER, &order), 0);
    ASSERT_EQ(order, -1.0);
    ASSERT_EQ(EN_setoption(ph, EN_BULKORDER, 1.0), 0);
    EXPECT_EQ(EN_setoption(ph, EN_BULKORDER, -1.0), 213);
    EXPECT_EQ(EN_setoption(ph, EN_TANKORDER, -1.0), 213);
    EXPECT_EQ(EN_setreactionorder(ph, EN_WALLORDER, -1.0), 251);
    EXPECT_EQ(EN_setreactionorder(ph, EN_BULKORDER, std::nan("")), 213);
    EXPECT_EQ(EN_setreactionorder(ph, EN_BULKORDER, -1.0), 0);
    EXPECT_EQ(EN_setreactionorder(ph, EN_TANKORDER, -1.0), 0);
    ASSERT_EQ(EN_getoption(ph, EN_BULKORDER, &order), 0);
    EXPECT_EQ(order, -1.0);
    ASSERT_EQ(EN_getoption(ph, EN_TANKORDER, &order), 0);
    EXPECT_EQ(order, -1.0);
  });
  const double firstOrder =
      qualityAtTheEnd([](EN_Project ph) { ASSERT_EQ(EN_setoption(ph, EN_BULKORDER, 1.0), 0); });
  EXPECT_EQ(throughCalls, fromTheFile);
  EXPECT_NE(firstOrder, fromTheFile);
}

TEST(ToolkitApi, AllLinkQualitiesAtOnceAreEachLinksOwn) {
  // Before a quality run and at every step of one, for water age and for a decaying chemical:
  // the batched read walks several pipes side by side and must give each link's value exactly.
  // The mass balance, read first, sums the same walk, which the links' read then takes up: it
  // must be the walk of this step, whether the run goes by hydraulic periods or by quality steps.
  VELTO_REQUIRE_SHARED_NETWORKS();
  const std::string path = sharedNetwork("Net3.inp").string();
  for (const int type : {EN_AGE, EN_CHEM}) {
    EN_Project ph = nullptr;
    ASSERT_EQ(EN_createproject(&ph), 0);
    ASSERT_EQ(EN_open(ph, path.c_str(), "", ""), 0);
    ASSERT_EQ(EN_setqualtype(ph, type, "Chlorine", "mg/L", ""), 0);
    if (type == EN_CHEM) {
      ASSERT_EQ(EN_setoption(ph, EN_BULKORDER, 1.0), 0);
      ASSERT_EQ(EN_setnodevalue(ph, 1, EN_INITQUAL, 1.0), 0);
    }
    int links = 0;
    EN_getcount(ph, EN_LINKCOUNT, &links);
    std::vector<double> together(static_cast<std::size_t>(links));
    const auto agree = [&](long t) {
      double balance = 0.0;
      ASSERT_EQ(EN_getstatistic(ph, EN_MASSBALANCE, &balance), 0);
      ASSERT_EQ(EN_getlinkvalues(ph, EN_LINKQUAL, together.data()), 0);
      for (int k = 1; k <= links; ++k) {
        double alone = 0.0;
        ASSERT_EQ(EN_getlinkvalue(ph, k, EN_LINKQUAL, &alone), 0);
        ASSERT_EQ(together[static_cast<std::size_t>(k - 1)], alone) << "link " << k << " at " << t;
      }
    };
    ASSERT_EQ(EN_solveH(ph), 0);
    agree(-1);
    ASSERT_EQ(EN_openQ(ph), 0);
    ASSERT_EQ(EN_initQ(ph, EN_NOSAVE), 0);
    long t = 0;
    long step = 0;
    int steps = 0;
    do {
      ASSERT_EQ(EN_runQ(ph, &t), 0);
      agree(t);
      ++steps;
      ASSERT_EQ(type == EN_AGE ? EN_nextQ(ph, &step) : EN_stepQ(ph, &step), 0);
      agree(t + step);
    } while (step > 0 && !testing::Test::HasFatalFailure());
    EXPECT_GT(steps, 24);
    EN_closeQ(ph);
    EN_deleteproject(ph);
  }
}

// Trial limits as large as an int holds, set through the API: the reference gives back the largest
// int for 1e10 and 1e30, and so does ours. Summed with the extra trials (Net1 allows 10), they
// overflow nothing, and each run is Net1's own, step for step (the reference's sum overflows, and
// its trials never run).
TEST(ToolkitApi, HugeTrialLimitsLeaveTheRunAsItIs) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const std::string path = sharedNetwork("Net1.inp").string();
  // The step times, codes and every node's head of a hydraulic run.
  const auto run = [&](int option, double value) {
    std::vector<double> steps;
    TestProject p;
    EXPECT_EQ(EN_open(p, path.c_str(), "", ""), 0);
    if (option >= 0) {
      EXPECT_EQ(EN_setoption(p, option, value), 0);
      double taken = 0.0;
      EXPECT_EQ(EN_getoption(p, option, &taken), 0);
      EXPECT_EQ(taken, 2147483647.0) << option;
    }
    int nodes = 0;
    EN_getcount(p, EN_NODECOUNT, &nodes);
    EXPECT_EQ(EN_openH(p), 0);
    EXPECT_EQ(EN_initH(p, EN_NOSAVE), 0);
    long t = 0;
    long step = 0;
    do {
      steps.push_back(EN_runH(p, &t));
      steps.push_back(static_cast<double>(t));
      for (int n = 1; n <= nodes; ++n) {
        double head = 0.0;
        EN_getnodevalue(p, n, EN_HEAD, &head);
        steps.push_back(head);
      }
      EXPECT_EQ(EN_nextH(p, &step), 0);
    } while (step > 0);
    EN_closeH(p);
    return steps;
  };
  const std::vector<double> own = run(-1, 0.0);
  ASSERT_GT(own.size(), 24u * 12u);
  for (const auto& [option, value] :
       {std::pair{EN_TRIALS, 1e10}, std::pair{EN_TRIALS, 2147483647.0}, std::pair{EN_UNBALANCED, 1e30}})
    EXPECT_EQ(run(option, value), own) << option << " at " << value;
}

// The count of junctions below their own elevation (with a demand) follows an elevation changed
// between two solves of the open hydraulics.
TEST(ToolkitApi, DeficientNodesFollowAnElevationSetWhileSolving) {
  TestProject p;
  ASSERT_EQ(EN_open(p,
                    writeInput(R"([JUNCTIONS]
 J1 10 1
 J2 20 1
[RESERVOIRS]
 R1 100
[PIPES]
 P1 R1 J1 1000 12 100 0
 P2 J1 J2 1000 12 100 0
[OPTIONS]
 UNITS CFS
[END]
)")
                        .c_str(),
                    "", ""),
            0);
  ASSERT_EQ(EN_openH(p), 0);
  ASSERT_EQ(EN_initH(p, EN_NOSAVE), 0);
  long t = 0;
  double deficient = -1;
  ASSERT_EQ(EN_runH(p, &t), 0);
  ASSERT_EQ(EN_getstatistic(p, EN_DEFICIENTNODES, &deficient), 0);
  EXPECT_EQ(deficient, 0.0);
  ASSERT_EQ(EN_setnodevalue(p, 2, EN_ELEVATION, 150.0), 0);
  EXPECT_EQ(EN_runH(p, &t), 6);  // negative pressures
  ASSERT_EQ(EN_getstatistic(p, EN_DEFICIENTNODES, &deficient), 0);
  EXPECT_EQ(deficient, 1.0);
  ASSERT_EQ(EN_closeH(p), 0);
}

// A run keeps the junctions' demand categories packed: each way of changing them between periods
// must show in the next period's demand. J2 takes 4 x P1 + 2 x P2; at 1:00 P1 is 2 and P2 is 5.
TEST(ToolkitApi, DemandsChangedWhileSolvingTakeEffectAtTheNextPeriod) {
  struct Edit {
    const char* name;
    int (*apply)(EN_Project ph, int node);
    double demand;
  };
  const Edit edits[] = {
      {"none", [](EN_Project, int) { return 0; }, 18.0},
      {"setbasedemand", [](EN_Project ph, int n) { return EN_setbasedemand(ph, n, 2, 3.0); }, 23.0},
      {"setdemandpattern", [](EN_Project ph, int n) { return EN_setdemandpattern(ph, n, 1, 2); }, 30.0},
      {"adddemand", [](EN_Project ph, int n) { return EN_adddemand(ph, n, 1.0, "P1", ""); }, 20.0},
      {"deletedemand", [](EN_Project ph, int n) { return EN_deletedemand(ph, n, 1); }, 10.0},
      {"node base demand", [](EN_Project ph, int n) { return EN_setnodevalue(ph, n, EN_BASEDEMAND, 1.0); },
       12.0},
      {"node pattern", [](EN_Project ph, int n) { return EN_setnodevalue(ph, n, EN_PATTERN, 2.0); }, 30.0},
      {"setjuncdata", [](EN_Project ph, int n) { return EN_setjuncdata(ph, n, 90.0, 7.0, "P2"); }, 45.0},
  };
  const std::string path = writeInput(R"([JUNCTIONS]
 J1 100 0
 J2 90 4 P1
[RESERVOIRS]
 R1 200
[PIPES]
 L1 R1 J1 1000 12 120 0
 L2 J1 J2 800 8 110 0
[DEMANDS]
 J2 4 P1
 J2 2 P2
[PATTERNS]
 P1 1.0 2.0 3.0
 P2 5.0 5.0 5.0
[TIMES]
 Duration 2:00
 Hydraulic Timestep 1:00
 Pattern Timestep 1:00
[OPTIONS]
 Units GPM
[END]
)");
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.name);
    TestProject p;
    ASSERT_EQ(EN_open(p, path.c_str(), "", ""), 0);
    ASSERT_EQ(EN_openH(p), 0);
    ASSERT_EQ(EN_initH(p, EN_NOSAVE), 0);
    long t = 0, step = 0;
    double demand = 0.0;
    ASSERT_EQ(EN_runH(p, &t), 0);
    ASSERT_EQ(EN_getnodevalue(p, 2, EN_DEMAND, &demand), 0);
    EXPECT_NEAR(demand, 4.0 * 1.0 + 2.0 * 5.0, 1e-9);
    ASSERT_EQ(EN_nextH(p, &step), 0);
    ASSERT_EQ(edit.apply(p, 2), 0);
    ASSERT_EQ(EN_runH(p, &t), 0);
    ASSERT_EQ(t, 3600);
    ASSERT_EQ(EN_getnodevalue(p, 2, EN_DEMAND, &demand), 0);
    EXPECT_NEAR(demand, edit.demand, 1e-9);
    ASSERT_EQ(EN_closeH(p), 0);
  }
}

TEST(ToolkitApi, ProjectsWorkOnManyThreadsAtOnce) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const std::string path = sharedNetwork("Net3.inp").string();
  std::vector<int> links(8, 0);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < links.size(); ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < 3; ++round) {
        EN_Project ph = nullptr;
        EN_createproject(&ph);
        if (EN_open(ph, path.c_str(), "", "") == 0) {
          int index = 0;
          EN_addnode(ph, ("N" + std::to_string(i)).c_str(), EN_JUNCTION, &index);
          EN_getcount(ph, EN_LINKCOUNT, &links[i]);
        }
        EN_deleteproject(ph);
      }
    });
  }
  for (std::thread& t : threads)
    t.join();
  for (int count : links)
    EXPECT_EQ(count, 119);
}

}  // namespace
}  // namespace velto::test
