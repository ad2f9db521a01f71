// Reading and writing input files: what the reader keeps, its errors and their
// lines, and that a written file reads back into the same project.
#include <gtest/gtest.h>
#include <velto_epanet.h>
#include <velto_epanet_statements.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "toolkit_test_util.h"

namespace velto::test {
namespace {

// The toolkit's return code is dropped. Valid indices start at 1, so a mistyped ID that leaves 0
// here makes the check in the value helpers below fail rather than read some other node.
int nodeIndex(EN_Project p, const char* id) {
  int index = 0;
  EN_getnodeindex(p, id, &index);
  return index;
}

int linkIndex(EN_Project p, const char* id) {
  int index = 0;
  EN_getlinkindex(p, id, &index);
  return index;
}

// The check has to be EXPECT and not ASSERT, because gtest's ASSERT macros return without a value
// and do not compile in a function that returns one. After a failed call the test goes on with
// whatever v holds, but is already marked as failed.
double nodeValue(EN_Project p, const char* id, int property) {
  double v = 0;
  EXPECT_EQ(EN_getnodevalue(p, nodeIndex(p, id), property, &v), 0) << id << " " << property;
  return v;
}

double linkValue(EN_Project p, const char* id, int property) {
  double v = 0;
  EXPECT_EQ(EN_getlinkvalue(p, linkIndex(p, id), property, &v), 0) << id << " " << property;
  return v;
}

// Everything the getters tell about a project, as text, for comparing two projects.
std::string describe(EN_Project p) {
  std::ostringstream s;
  // Twelve significant digits hide the round-off of unit conversions and of writing numbers as
  // text: 0.30000000000000004 prints as 0.3. A difference past the twelfth digit therefore goes
  // unnoticed by every test that compares two descriptions.
  s.precision(12);
  int counts[7];
  // The index into counts is the toolkit's own count code. Below, 0 bounds the nodes, 2 the links,
  // 3 the patterns, 4 the curves, 5 the controls and 6 the rules; the others only go into the text
  // as numbers.
  for (int c = 0; c < 7; ++c)
    EN_getcount(p, c, &counts[c]);
  for (int c : counts)
    s << c << " ";
  char a[EN_MAXMSG + 1], b[EN_MAXMSG + 1], c3[EN_MAXMSG + 1];
  EN_gettitle(p, a, b, c3);
  s << "\n" << a << "|" << b << "|" << c3 << "\n";
  // This walks the option codes as one unbroken range ending at EN_STATUS_REPORT, so an option
  // numbered above it would not be compared until the bound is raised. Resetting v on each turn
  // keeps one option's value from being printed for the next.
  for (int o = 0; o <= EN_STATUS_REPORT; ++o) {
    double v = 0;
    EN_getoption(p, o, &v);
    s << v << " ";
  }
  for (int t = 0; t <= EN_STARTTIME; ++t) {
    long v = 0;
    EN_gettimeparam(p, t, &v);
    s << v << " ";
  }
  for (int i = 1; i <= counts[0]; ++i) {
    char id[EN_MAXID + 1];
    EN_getnodeid(p, i, id);
    s << "\nnode " << id;
    // Codes 9 to 14, 16 and 24 are left out: in EPANET's numbering they are simulation results or
    // volumes derived from other properties, not data that an input file states.
    for (int prop : {0, 1, 2, 3, 4, 5, 6, 7, 8, 15, 17, 18, 19, 20, 21, 22, 23, 25, 26}) {
      double v = 0;
      const int code = EN_getnodevalue(p, i, prop, &v);
      // A refused property prints its negated error code, so two projects must also agree on which
      // properties a node lacks. A refusal with code 240 appears as -240.
      s << " " << (code ? -code : v);
    }
    EN_getcomment(p, EN_NODE, i, a);
    EN_gettag(p, EN_NODE, i, b);
    double x = 0, y = 0;
    // The coordinates are filled in by the call in the middle of this chain and printed after it.
    // That works because C++17 evaluates the operands of << from left to right. For a node without
    // coordinates the error code is printed, followed by the two zeros.
    s << " [" << a << "][" << b << "] " << EN_getcoord(p, i, &x, &y) << " " << x << " " << y;
    int nd = 0;
    EN_getnumdemands(p, i, &nd);
    for (int k = 1; k <= nd; ++k) {
      double base = 0;
      int pat = 0;
      EN_getbasedemand(p, i, k, &base);
      EN_getdemandpattern(p, i, k, &pat);
      EN_getdemandname(p, i, k, a);
      s << " {" << base << "," << pat << "," << a << "}";
    }
  }
  for (int k = 1; k <= counts[2]; ++k) {
    char id[EN_MAXID + 1];
    int type = 0, n1 = 0, n2 = 0, nv = 0;
    EN_getlinkid(p, k, id);
    EN_getlinktype(p, k, &type);
    EN_getlinknodes(p, k, &n1, &n2);
    s << "\nlink " << id << " " << type << " " << n1 << " " << n2;
    // Results such as flow, velocity and head loss (codes 8 to 14) are left out here too. Unlike
    // the node loop, the return code is dropped, so a property that does not apply to the link
    // type prints what v holds, which starts at 0.
    for (int prop : {0, 1, 2, 3, 4, 5, 6, 7, 15, 18, 19, 20, 21, 22, 24, 25, 26, 27}) {
      double v = 0;
      EN_getlinkvalue(p, k, prop, &v);
      s << " " << v;
    }
    EN_getcomment(p, EN_LINK, k, a);
    EN_gettag(p, EN_LINK, k, b);
    // Only the number of vertices enters the text, so equal descriptions do not prove that the
    // vertices lie at the same places.
    EN_getvertexcount(p, k, &nv);
    s << " [" << a << "][" << b << "] " << nv;
  }
  for (int i = 1; i <= counts[3]; ++i) {
    int len = 0;
    EN_getpatternlen(p, i, &len);
    EN_getcomment(p, EN_TIMEPAT, i, a);
    s << "\npattern " << len << " [" << a << "]";
    for (int k = 1; k <= len; ++k) {
      double v = 0;
      EN_getpatternvalue(p, i, k, &v);
      s << " " << v;
    }
  }
  for (int i = 1; i <= counts[4]; ++i) {
    int len = 0, type = 0;
    EN_getcurvelen(p, i, &len);
    EN_getcurvetype(p, i, &type);
    EN_getcomment(p, EN_CURVE, i, a);
    // A curve is described by its type, length and comment. Its points are not part of the text,
    // so a test that cares about them has to read them itself.
    s << "\ncurve " << type << " " << len << " [" << a << "]";
  }
  for (int i = 1; i <= counts[5]; ++i) {
    int type, link, node, enabled;
    double setting, level;
    EN_getcontrol(p, i, &type, &link, &setting, &node, &level);
    EN_getcontrolenabled(p, i, &enabled);
    s << "\ncontrol " << type << " " << link << " " << setting << " " << node << " " << level << " "
      << enabled;
  }
  for (int r = 1; r <= counts[6]; ++r) {
    int np, nt, ne, enabled;
    double priority;
    EN_getrule(p, r, &np, &nt, &ne, &priority);
    EN_getruleenabled(p, r, &enabled);
    s << "\nrule " << np << " " << nt << " " << ne << " " << priority << " " << enabled;
  }
  return s.str();
}

// The expected values are those written in kSmallNetwork, so a change to that network has to be
// matched here. Exact comparison is kept for codes, indices and plain numbers, and a tolerance is
// used where a value may have gone through a unit conversion.
TEST(InputFile, ReaderKeepsEverySection) {
  TestProject p;
  ASSERT_EQ(EN_open(p, writeInput(kSmallNetwork).c_str(), "", ""), 0);
  char text[EN_MAXMSG + 1];
  EN_getcomment(p, EN_NODE, nodeIndex(p, "J1"), text);
  EXPECT_STREQ(text, "first junction");
  EN_gettag(p, EN_LINK, linkIndex(p, "L1"), text);
  EXPECT_STREQ(text, "main");
  EN_getcomment(p, EN_TIMEPAT, 1, text);
  EXPECT_STREQ(text, "the pattern");
  // [DEMANDS] replaces the junction line's demand; comments name the categories.
  int nd = 0;
  EN_getnumdemands(p, nodeIndex(p, "J2"), &nd);
  // This must stop the test on failure, since the next call asks for the second category.
  ASSERT_EQ(nd, 2);
  EN_getdemandname(p, nodeIndex(p, "J2"), 2, text);
  EXPECT_STREQ(text, "shops");
  EXPECT_EQ(nodeValue(p, "J1", EN_PATTERN), 1.0);
  EXPECT_EQ(nodeValue(p, "T1", EN_CANOVERFLOW), 1.0);
  EXPECT_NEAR(nodeValue(p, "T1", EN_MIXFRACTION), 0.4, 1e-12);
  EXPECT_EQ(nodeValue(p, "R1", EN_SOURCETYPE), EN_CONCEN);
  EXPECT_NEAR(nodeValue(p, "J3", EN_EMITTER), 0.5, 1e-12);
  EXPECT_NEAR(linkValue(p, "PU", EN_INITSETTING), 0.9, 1e-12);
  EXPECT_EQ(linkValue(p, "L3", EN_INITSTATUS), 0.0);
  EXPECT_EQ(linkValue(p, "V1", EN_INITSTATUS), 2.0);  // active valve
  EXPECT_NEAR(linkValue(p, "V1", EN_INITSETTING), 45.0, 1e-9);
  EXPECT_NEAR(linkValue(p, "L1", EN_LEAK_AREA), 1.5, 1e-12);
  EXPECT_NEAR(linkValue(p, "L1", EN_KBULK), -0.3, 1e-12);
  EXPECT_NEAR(linkValue(p, "L1", EN_KWALL), -1.0, 1e-12);
  int type = 0;
  EN_getlinktype(p, linkIndex(p, "L2"), &type);
  EXPECT_EQ(type, EN_CVPIPE);
  // It starts at 1, the opposite of what is expected, so the check cannot pass on a getter that
  // wrote nothing.
  int enabled = 1;
  EN_getcontrolenabled(p, 2, &enabled);
  EXPECT_EQ(enabled, 0);
  int ctype, link, node;
  double setting, level;
  EN_getcontrol(p, 2, &ctype, &link, &setting, &node, &level);
  // A time control's level is in seconds: 9000 is two and a half hours.
  EXPECT_EQ(level, 9000.0);
  double x = 0, y = 0;
  EXPECT_EQ(EN_getcoord(p, nodeIndex(p, "R1"), &x, &y), 0);
  EXPECT_EQ(x, -10.0);
  // 254 is the toolkit's code for a node that has no coordinates, which keeps it apart from a node
  // placed at 0, 0.
  EXPECT_EQ(EN_getcoord(p, nodeIndex(p, "J2"), &x, &y), 254);
  EN_getvertex(p, linkIndex(p, "L1"), 2, &x, &y);
  EXPECT_EQ(y, 8.0);
  long duration = 0;
  // The variable receives the hydraulic time step, in seconds: 1800 is half an hour.
  EN_gettimeparam(p, EN_HYDSTEP, &duration);
  EXPECT_EQ(duration, 1800);
}

TEST(InputFile, WrittenFileReadsBackIntoTheSameProject) {
  TestProject first;
  ASSERT_EQ(EN_open(first, writeInput(kSmallNetwork).c_str(), "", ""), 0);
  // Writing an empty file is a way to get a path in the tests' folder; EN_saveinpfile then
  // replaces its content.
  const std::string saved = writeInput("", "saved.inp");
  ASSERT_EQ(EN_saveinpfile(first, saved.c_str()), 0);
  TestProject second;
  ASSERT_EQ(EN_open(second, saved.c_str(), "", ""), 0) << readFile(saved);
  EXPECT_EQ(describe(first), describe(second));

  // The same after switching to CMH and metres, as the application imports files.
  ASSERT_EQ(EN_setflowunits(first, EN_CMH), 0);
  ASSERT_EQ(EN_setoption(first, EN_PRESS_UNITS, EN_METERS), 0);
  // The same path can be written again because second has already been read from it. The first
  // project is described anew below, as its getters now answer in the new units.
  ASSERT_EQ(EN_saveinpfile(first, saved.c_str()), 0);
  TestProject third;
  ASSERT_EQ(EN_open(third, saved.c_str(), "", ""), 0) << readFile(saved);
  EXPECT_EQ(describe(first), describe(third));
}

// A value that is not finite, given to any setter whose values the file holds, is refused or
// leaves something the saved file reads back: every saved file opens again as the same network.
TEST(InputFile, NonFiniteValuesGivenToSettersLeaveAFileThatReadsBack) {
  using Setter = int (*)(EN_Project, double);
  // The setter is a plain function pointer, which the lambdas below convert to because they
  // capture nothing; a case that needs more input than v has to build it inside its own body.
  struct Case {
    const char* what;
    Setter set;
  };
  // kSmallNetwork: J1 1, J2 2 (two demands), J3 3, R1 4, T1 5; L1 1 (vertices), PU 4, V1 5;
  // pattern P1, curve C1, two controls and a rule of two premises.
  const Case cases[] = {
      {"curve x",
       [](EN_Project p, double v) {
         double xs[] = {v, 600}, ys[] = {120, 100};
         return EN_setcurve(p, 1, xs, ys, 2);
       }},
      {"curve y",
       [](EN_Project p, double v) {
         double xs[] = {500}, ys[] = {v};
         return EN_setcurve(p, 1, xs, ys, 1);
       }},
      {"curve point", [](EN_Project p, double v) { return EN_setcurvevalue(p, 1, 1, v, v); }},
      {"unused curve",
       [](EN_Project p, double v) {
         // No link uses this curve, which makes it a separate case from C1: checks made when a
         // link takes up its curve do not come into play here.
         int index = 0;
         EN_addcurve(p, "U");
         EN_getcurveindex(p, "U", &index);
         double xs[] = {1, v, 3}, ys[] = {10, 20, 30};
         return EN_setcurve(p, index, xs, ys, 3);
       }},
      {"pattern factor", [](EN_Project p, double v) { return EN_setpatternvalue(p, 1, 2, v); }},
      {"pattern",
       [](EN_Project p, double v) {
         double f[] = {1, v};
         return EN_setpattern(p, 1, f, 2);
       }},
      {"elevation", [](EN_Project p, double v) { return EN_setnodevalue(p, 1, EN_ELEVATION, v); }},
      {"junction data", [](EN_Project p, double v) { return EN_setjuncdata(p, 1, v, v, ""); }},
      {"tank data", [](EN_Project p, double v) { return EN_settankdata(p, 5, 150, 10, 2, 20, v, 0, ""); }},
      {"base demand", [](EN_Project p, double v) { return EN_setbasedemand(p, 2, 2, v); }},
      {"added demand", [](EN_Project p, double v) { return EN_adddemand(p, 3, v, "", "new"); }},
      {"coordinates", [](EN_Project p, double v) { return EN_setcoord(p, 1, v, 2); }},
      {"vertex", [](EN_Project p, double v) { return EN_setvertex(p, 1, 1, v, 6); }},
      {"vertices",
       [](EN_Project p, double v) {
         double xs[] = {v}, ys[] = {1};
         return EN_setvertices(p, 1, xs, ys, 1);
       }},
      {"pipe length", [](EN_Project p, double v) { return EN_setlinkvalue(p, 1, EN_LENGTH, v); }},
      {"pipe data", [](EN_Project p, double v) { return EN_setpipedata(p, 1, 1000, 12, v, 0.5); }},
      {"valve setting", [](EN_Project p, double v) { return EN_setlinkvalue(p, 5, EN_INITSETTING, v); }},
      {"option", [](EN_Project p, double v) { return EN_setoption(p, EN_ACCURACY, v); }},
      {"demand model", [](EN_Project p, double v) { return EN_setdemandmodel(p, EN_PDA, 0, 20, v); }},
      {"control setting",
       [](EN_Project p, double v) { return EN_setcontrol(p, 2, EN_TIMER, 4, v, 0, 9000); }},
      {"control level", [](EN_Project p, double v) { return EN_setcontrol(p, 1, EN_LOWLEVEL, 3, 1, 5, v); }},
      {"control time",
       [](EN_Project p, double v) {
         // The toolkit hands back the new control's index through this pointer; the case has no
         // use for it.
         int index = 0;
         return EN_addcontrol(p, EN_TIMER, 3, 1, 0, v, &index);
       }},
      {"premise value", [](EN_Project p, double v) { return EN_setpremisevalue(p, 1, 1, v); }},
      {"action setting", [](EN_Project p, double v) { return EN_setelseaction(p, 1, 1, 5, 0, v); }},
      {"rule priority", [](EN_Project p, double v) { return EN_setrulepriority(p, 1, v); }},
  };
  const std::string saved = writeInput("", "saved.inp");
  // Not a number and both infinities are tried apart, as a range check treats them differently:
  // every ordered comparison with NaN is false, so a test such as v < 0 lets NaN through while it
  // catches minus infinity.
  for (const double v : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(v));
      // Each case starts from a freshly read network, so what one setter left behind cannot affect
      // the next.
      TestProject first;
      ASSERT_EQ(EN_open(first, writeInput(kSmallNetwork).c_str(), "", ""), 0);
      // The return code is ignored on purpose: refusing the value and accepting it are both
      // allowed, and what counts is the state that gets saved.
      c.set(first, v);
      ASSERT_EQ(EN_saveinpfile(first, saved.c_str()), 0);
      TestProject second;
      const int reopened = EN_open(second, saved.c_str(), "", "");
      // EXPECT, with the guard below, lets the remaining cases run after a failure. The comparison
      // is skipped then, because a project that failed to open has no network to describe.
      EXPECT_EQ(reopened, 0) << readFile(saved);
      if (reopened == 0) {
        EXPECT_EQ(describe(first), describe(second));
      }
    }
  }
}

// A count option is read as its number's whole part: a fraction below one gives a zero, which the
// reader refuses as written, and a number past an int's reach is held at the int's limit. Each
// must come back from the written file as it was read.
TEST(InputFile, CountOptionsOfAnyReadableValueSurviveAWriteAndARead) {
  // expected is a double because EN_getoption returns every option as one; 2147483647 is held
  // exactly by a double.
  struct Case {
    const char* line;
    int option;
    double expected;
  };
  // The last row shows that a negative count is kept as it is: -5 comes back as -5, and is not
  // raised to 0.
  const Case cases[] = {
      {"TRIALS 0.5", EN_TRIALS, 0},
      {"CHECKFREQ 0.25", EN_CHECKFREQ, 0},
      {"MAXCHECK 0.9", EN_MAXCHECK, 0},
      {"CHECKFREQ 1e30", EN_CHECKFREQ, 2147483647.0},
      {"TRIALS 3e9", EN_TRIALS, 2147483647.0},
      {"UNBALANCED CONTINUE 1e12", EN_UNBALANCED, 2147483647.0},
      {"UNBALANCED CONTINUE -5", EN_UNBALANCED, -5},
  };
  std::string base = kSmallNetwork;
  // The section is appended to the text below, and the reader stops at [END], so the marker has to
  // go first or the added option would be ignored. The erase throws if kSmallNetwork has no [END].
  base.erase(base.rfind("[END]"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TestProject first;
    const std::string input = base + "[OPTIONS]\n " + c.line + "\n[END]\n";
    ASSERT_EQ(EN_open(first, writeInput(input).c_str(), "", ""), 0);
    double read = 0;
    ASSERT_EQ(EN_getoption(first, c.option, &read), 0);
    // Checking the value before the file is written tells a reading error from a writing error;
    // the comparison at the end alone could pass with both projects holding the same wrong value.
    EXPECT_EQ(read, c.expected);
    const std::string saved = writeInput("", "counts.inp");
    ASSERT_EQ(EN_saveinpfile(first, saved.c_str()), 0);
    TestProject second;
    ASSERT_EQ(EN_open(second, saved.c_str(), "", ""), 0) << readFile(saved);
    EXPECT_EQ(describe(first), describe(second));
  }
}

TEST(InputFile, ProjectBuiltThroughTheApiSurvivesAWriteAndARead) {
  TestProject p;
  ASSERT_EQ(EN_init(p, "", "", EN_CMH, EN_DW), 0);
  EN_setoption(p, EN_PRESS_UNITS, EN_METERS);
  EN_settitle(p, "Built", "through the API", "Ümlaut ✓");
  int j = 0, r = 0, l = 0, v = 0, c = 0;
  EN_addpattern(p, "__VELTO_CONSTANT");
  EN_addnode(p, "J", EN_JUNCTION, &j);
  EN_addnode(p, "R", EN_RESERVOIR, &r);
  // j is overwritten here, so from now on it is the index of K, and the tag "zone" set below goes
  // to K and not to J.
  EN_addnode(p, "K", EN_JUNCTION, &j);
  EN_addlink(p, "L", EN_PIPE, "R", "J", &l);
  EN_setpipedata(p, l, 120.5, 150.0, 0.25, 0.1);
  EN_addlink(p, "G", EN_GPV, "J", "K", &v);
  EN_addcurve(p, "HL");
  EN_setcurvetype(p, 1, EN_HLOSS_CURVE);
  // The 1 is the index of HL, the only curve in the project. The curve is given its head loss type
  // before the valve refers to it.
  EN_setlinkvalue(p, v, EN_GPV_CURVE, 1);
  EN_setlinkvalue(p, v, EN_INITSTATUS, 1);  // a file holds a GPV open or closed, never active
  // A semicolon starts a comment in an input file, so this one checks that the reader splits at
  // the first semicolon and keeps the later one as text.
  EN_setcomment(p, EN_LINK, l, "pipe with a comment ; and a semicolon");
  EN_settag(p, EN_NODE, j, "zone");
  // The time is in seconds from midnight, 18000 for five in the morning. The index returned in c
  // is what the next call uses to disable the control.
  EN_addcontrol(p, EN_TIMEOFDAY, l, EN_SET_CLOSED, 0, 3600 * 5, &c);
  EN_setcontrolenabled(p, c, 0);
  // This is an array because EN_addrule takes a pointer to non-const characters, to which a string
  // literal does not convert. The ID has a letter outside ASCII, so the rule also carries such
  // text through the file.
  char rule[] = "RULE Rü\nIF JUNCTION J PRESSURE BELOW 20\nTHEN VALVE G STATUS IS OPEN\nPRIORITY 1\n";
  ASSERT_EQ(EN_addrule(p, rule), 0);
  EN_setruleenabled(p, 1, 0);
  const std::string saved = writeInput("", "built.inp");
  ASSERT_EQ(EN_saveinpfile(p, saved.c_str()), 0);
  TestProject back;
  ASSERT_EQ(EN_open(back, saved.c_str(), "", ""), 0) << readFile(saved);
  EXPECT_EQ(describe(p), describe(back));
  char text[EN_MAXMSG + 1];
  // L was added before G, so it is link 1 in the project read back as well.
  EN_getcomment(back, EN_LINK, 1, text);
  EXPECT_STREQ(text, "pipe with a comment ; and a semicolon");
}

// One wrong input: the section it goes in, one or more lines separated by newlines, of which the
// last is at fault, and the error code the report must name for it.
struct BadLine {
  const char* section;
  const char* line;
  int code;
};

TEST(InputFile, ErrorsNameTheirCodeAndLine) {
  const BadLine cases[] = {
      {"[PIPES]", " P9 J1 NOWHERE 100 10 100", 203},
      {"[PIPES]", " P9 J1 J2 100 abc 100", 202},
      {"[PIPES]", " P9 J1 J1 100 10 100", 222},
      {"[JUNCTIONS]", " J1 5", 215},
      {"[JUNCTIONS]", " J12345678901234567890123456789012 5", 252},
      {"[JUNCTIONS]", " J9 5 1 NOPAT", 205},
      {"[PUMPS]", " P9 J1 J2 HEAD NOCURVE", 206},
      {"[VALVES]", " V9 J1 R1 6 PRV 30", 219},
      // A PSV below a PRV, as the API refuses it, next to it in the file or not (the reference's
      // reader refuses the second and opens the first: it does not compare a valve with the one
      // read just before it).
      {"[VALVES]", " V1 J1 J2 6 PRV 30\n V2 J2 J1 6 PSV 30", 220},
      {"[VALVES]", " V1 J1 J2 6 PRV 30\n V8 R1 J2 6 TCV 1\n V2 J2 J1 6 PSV 30", 220},
      {"[OPTIONS]", " UNITS FURLONGS", 213},
      {"[OPTIONS]", " NOSUCHOPTION 3", 201},
      {"[OPTIONS]", " REQUIRED PRESSURE 0.05", 208},
      {"[TIMES]", " DURATION soon", 213},
      {"[EMITTERS]", " J1 -2", 209},
      {"[ENERGY]", " PUMP P1 PRICE 3", 216},
      {"[REACTIONS]", " 1ER WALL X", 213},
      {"[REACTIONS]", " GLOBAL FOO 1", 213},
      {"[CONTROLS]", " LINK P1 OPEN IF", 201},
      {"[RULES]", "RULE X\nTHEN LINK P1 STATUS IS OPEN", 221},
  };
  for (const BadLine& c : cases) {
    // The fixed part is valid by itself and takes seven lines, so the error comes from the case.
    // Sections repeated here, such as [PIPES], add to those already given.
    const std::string text =
        std::string("[JUNCTIONS]\n J1 10\n J2 10\n[RESERVOIRS]\n R1 100\n[PIPES]\n P1 R1 J1 100 10 100\n") +
        c.section + "\n" + c.line + "\n[END]\n";
    TestProject p;
    // EN_open returns the general code 200 whatever was wrong; the specific code and its place
    // appear only in the report lines searched below.
    EXPECT_EQ(EN_open(p, writeInput(text).c_str(), "", ""), 200) << c.line;
    const std::string expected = "Error " + std::to_string(c.code) + ":";
    bool found = false;
    for (const std::string& line : p.lines()) {
      if (line.find(expected) != std::string::npos) {
        found = true;
        // The offending line is the last of the case's lines; the section starts at line 8.
        const int number = 9 + static_cast<int>(std::count(c.line, c.line + std::strlen(c.line), '\n'));
        const std::string where = "at line " + std::to_string(number) + " of " + c.section + " section";
        EXPECT_NE(line.find(where), std::string::npos) << line;
      }
    }
    EXPECT_TRUE(found) << c.line;
    // The general error closes the report, after the messages for single lines.
    EXPECT_EQ(p.lines().back(), "  Error 200: one or more errors in input file");
    int count = -1;
    EXPECT_EQ(EN_getcount(p, EN_NODECOUNT, &count), 102) << "a failed open leaves no network";
  }
}

TEST(InputFile, SharedBadFilesGiveEpanetsCodes) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  struct Case {
    const char* file;
    int code;
    const char* message;
  };
  // A null message marks a file that has to open without error, for which the report is not
  // searched. For the others, the code returned is the general 200, while the text carries the
  // specific one.
  const Case cases[] = {{"bad_syntax.inp", 200, "Error 299: invalid section keyword [FOO]"},
                        {"bad_values.inp", 200, "Error 203: undefined node node1"},
                        {"bad_times.inp", 0, nullptr}};
  for (const Case& c : cases) {
    TestProject p;
    EXPECT_EQ(EN_open(p, sharedNetwork(c.file).c_str(), "", ""), c.code) << c.file;
    if (c.message == nullptr)
      continue;
    bool found = false;
    for (const std::string& line : p.lines())
      found = found || line.find(c.message) != std::string::npos;
    EXPECT_TRUE(found) << c.file;
  }
}

// 302 stands for an input file that cannot be opened or read, and 102 for a call without a usable
// project, the same code a getter gives after a failed open.
TEST(InputFile, MissingFileAndEmptyHandle) {
  TestProject p;
  EXPECT_EQ(EN_open(p, "/nonexistent/net.inp", "", ""), 302);
  EXPECT_EQ(EN_open(p, "/", "", ""), 302);  // a folder opens as a stream that cannot be read
  EXPECT_EQ(EN_open(nullptr, "x", "", ""), 102);
}

// A file is read in one read of its size when it can seek, in chunks when it cannot (a pipe): a
// network longer than a chunk reads alike both ways, and a file that lost its tail still reads.
TEST(InputFile, RegularFilesAndPipesReadAlike) {
  std::string text = "[JUNCTIONS]\n";
  for (int i = 1; i <= 1500; ++i)
    text += " J" + std::to_string(i) + " 10 1\n";
  text += "[RESERVOIRS]\n R1 100\n[PIPES]\n P1 R1 J1 100 10 100\n";
  for (int i = 2; i <= 1500; ++i)
    text +=
        " P" + std::to_string(i) + " J" + std::to_string(i - 1) + " J" + std::to_string(i) + " 100 10 100\n";
  text += "[END]\n";
  // This is 49152 bytes. It guards the test itself: were the text made shorter, it could fit in
  // one chunk and the piped read would no longer cross a chunk boundary.
  ASSERT_GT(text.size(), std::size_t{3} << 14);
  const std::string file = writeInput(text);
  TestProject regular;
  ASSERT_EQ(EN_open(regular, file.c_str(), "", ""), 0);
  const std::string fromFile = describe(regular);

  // The placeholder file is written only to learn the tests' folder, where the pipe is then
  // created.
  const std::string fifo = std::filesystem::path(writeInput("", "placeholder")).parent_path() / "net.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a pipe for writing blocks until something opens it for reading, so the writer needs
  // its own thread; on this one it would wait forever for the EN_open below.
  std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << text; });
  TestProject piped;
  const int code = EN_open(piped, fifo.c_str(), "", "");
  // The join has to come before the code is checked: a failed ASSERT returns from the test, and
  // destroying a thread that was not joined terminates the whole program.
  writer.join();
  ASSERT_EQ(code, 0);
  EXPECT_EQ(describe(piped), fromFile);

  // The regular file again, now cut short of its last link and of [END]: what is there is read.
  const std::size_t cut = text.rfind(" P1500 ");
  // The cut falls just before the line of P1500, the last of 1500 pipes, which leaves 1499
  // complete link lines and no [END].
  std::filesystem::resize_file(file, cut);
  TestProject shorter;
  ASSERT_EQ(EN_open(shorter, file.c_str(), "", ""), 0);
  int links = 0;
  EN_getcount(shorter, EN_LINKCOUNT, &links);
  EXPECT_EQ(links, 1499);
}

// Text already in memory reads as the file does. A stop is asked at every line of each of the
// reader's passes; once it says yes it is not asked again and the project is left empty (199).
TEST(InputFile, TextInMemoryReadsAsTheFileAndStopsWhereAsked) {
  const std::string text = kSmallNetwork;
  TestProject fromFile;
  ASSERT_EQ(EN_open(fromFile, writeInput(text).c_str(), "", ""), 0);
  TestProject fromText;
  ASSERT_EQ(EN_opentext(fromText, text.data(), text.size(), "", "", nullptr, nullptr), 0);
  EXPECT_EQ(describe(fromText), describe(fromFile));

  // The callback's state, passed through the toolkit as an untyped pointer: count is the number of
  // times it was asked, and stopAt the question from which it answers yes.
  struct Asked {
    int count = 0;
    int stopAt = 0;
  };
  const auto ask = [](void* data) {
    auto* asked = static_cast<Asked*>(data);
    return ++asked->count >= asked->stopAt ? 1 : 0;
  };
  // With a limit this high the callback does not stop the read and merely counts the questions;
  // that count sets the stopping points tried below.
  Asked all{0, 1 << 30};
  TestProject counted;
  ASSERT_EQ(EN_opentext(counted, text.data(), text.size(), "", "", ask, &all), 0);
  EXPECT_EQ(describe(counted), describe(fromFile));
  const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  // At least three questions for each line, which holds only if every one of three passes over the
  // text asks at every line.
  EXPECT_GE(all.count, 3 * lines);
  // The first question, one halfway and the very last: even a stop at the end of the last pass
  // must discard the project. A larger number would not be reached, and the open would succeed.
  for (const int stopAt : {1, all.count / 2, all.count}) {
    Asked asked{0, stopAt};
    TestProject stopped;
    EXPECT_EQ(EN_opentext(stopped, text.data(), text.size(), "", "", ask, &asked), 199) << stopAt;
    // Equality shows both that the read went on up to this question and that the callback was not
    // called again after its yes.
    EXPECT_EQ(asked.count, stopAt);
    int nodes = -1;
    EXPECT_EQ(EN_getcount(stopped, EN_NODECOUNT, &nodes), 102) << "a stopped read leaves no open project";
  }
  // A null text with a length of 1 is refused as a bad argument, here on a project that is already
  // open.
  EXPECT_EQ(EN_opentext(fromText, nullptr, 1, "", "", nullptr, nullptr), 251);
}

TEST(InputFile, ReaderToleratesWhatTheApplicationWrites) {
  const std::string text =
      "[junctions]\n J1 10\n[RESERVOIRS]\n R1 100\n[PIPES]\n P1 R1 J1 100 10 100\n[PATTERNS]\n 1 1 2\n"
      "[OPTIONS]\n PATTERN __VELTO_NO_DEFAULT\n[REPORT]\n FILE report file.txt\n SOMETHING NEW\n"
      "[LABELS]\n 1 2 \"a label; with a semicolon\" J1\n 3 4 \"no anchor\"\n"
      "[BACKDROP]\n DIMENSIONS 0 0 10 10\n UNITS DEGREES EPSG:4326\n[END]\n";
  TestProject p;
  ASSERT_EQ(EN_open(p, writeInput(text).c_str(), "", ""), 0);
  // The start value is one the getter should not return, so the 0 expected below must come from
  // the call.
  double pattern = -1;
  EN_getoption(p, EN_DEMANDPATTERN, &pattern);
  EXPECT_EQ(pattern, 0.0);  // a pattern that does not exist: no default pattern
  const std::string saved = writeInput("", "saved.inp");
  ASSERT_EQ(EN_saveinpfile(p, saved.c_str()), 0);
  const std::string out = readFile(saved);
  EXPECT_NE(out.find("SOMETHING NEW"), std::string::npos);
  // A label keeps its text and its anchor apart; one without an anchor gains none.
  EXPECT_NE(out.find("\"a label; with a semicolon\"\tJ1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\"no anchor\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("EPSG:4326"), std::string::npos);
  TestProject back;
  ASSERT_EQ(EN_open(back, saved.c_str(), "", ""), 0) << out;
  EN_getoption(back, EN_DEMANDPATTERN, &pattern);
  EXPECT_EQ(pattern, 0.0);
}

// The valve line would be an error if it were read, as a valve needs a section of its own format,
// but here it comes after the end marker: the file opens and has no links.
TEST(InputFile, NothingAfterEndIsRead) {
  TestProject p;
  ASSERT_EQ(
      EN_open(p, writeInput("[JUNCTIONS]\n J1 10\n J2 10\n[END]\n[VALVES]\n V1 J1 J2 6 PRV 50\n").c_str(), "",
              ""),
      0);
  int links = -1;
  EN_getcount(p, EN_LINKCOUNT, &links);
  EXPECT_EQ(links, 0);
}

// A number is the whole token as the C library reads it: the same value to the last bit, and
// refused where it stops early, overflows or takes a character outside digits, signs, points and
// exponents (the reader's fast path must not drift from it on any of these).
TEST(InputFile, NumbersReadAsTheCLibraryReadsThem) {
  const std::vector<std::string> texts = {
      "0", "12.5", "-3", "+1.5", "-.5", "5.", ".", "1e5", "1E+5", "2e-3", "1e", "e5", "-e5", "+-1", "--1",
      "-+1", "1-2", "1e5e", "0.1", "1e400", "-1e400", "1e-400", "4.9e-324", "2.2250738585072011e-308",
      "12345678901234567890123", "0.30000000000000004", "-0", "1,5", "0x10", "inf", "nan", "", "+", "-",
      // the edges of the plain-decimal fast path
      "9007199254740992", "9007199254740993", "-900719925474099.3", "0.9007199254740993",
      "1234567890123456789", "0.0000000000000000000001", "0.00000000000000000000001", "-0.0", "007.50",
      "1.2.3", "1.-2", "123.4567890123456789"};
  // Plain decimals of 1 to 21 digits with the point anywhere, as files hold them: the fast path
  // and the general one must give the very same double.
  std::vector<std::string> all = texts;
  // A fixed seed makes the 20000 texts the same on every run, so a failure can be repeated.
  std::uint64_t seed = 0x9E3779B97F4A7C15u;
  const auto next = [&seed](unsigned bound) {
    // The unsigned product wraps around at 64 bits, which is well defined and is what this kind of
    // generator relies on. Its low bits repeat after short cycles, so the result is taken from the
    // upper 31.
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<unsigned>((seed >> 33) % bound);
  };
  for (int n = 0; n < 20000; ++n) {
    const unsigned digits = 1 + next(21);
    std::string text = next(4) == 0 ? "-" : "";
    for (unsigned d = 0; d < digits; ++d)
      text += static_cast<char>('0' + next(10));
    // The point is counted from the end, so a leading minus does not shift it: 12345 with a point
    // of 2 becomes 123.45. A draw of 0 or of all the digits leaves a whole number.
    if (const unsigned point = next(digits + 1); point > 0 && point < digits)
      text.insert(text.size() - point, 1, '.');
    all.push_back(text);
  }
  for (const std::string& text : all) {
    char* end = nullptr;
    const double expected = std::strtod(text.c_str(), &end);
    // strtod takes more than the reader may: the character test refuses 0x10, inf and nan, and
    // isfinite refuses 1e400, which overflows. 1e-400 underflows to a finite value and is
    // accepted.
    const bool takes = !text.empty() && end == text.c_str() + text.size() && std::isfinite(expected) &&
                       text.find_first_not_of("0123456789.+-eE") == std::string::npos;
    // A refused text must leave the caller's value untouched, which the -7 makes visible.
    double value = -7.0;
    EXPECT_EQ(velto::epanet::parseInpNumber(text, value), takes) << text;
    // Comparing the bits tells -0.0 from 0.0, which == treats as equal, and shows a difference in
    // the last bit.
    if (takes)
      EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected)) << text;
    else
      EXPECT_EQ(value, -7.0) << text;
  }
}

TEST(InputFile, TextPassesThroughByteForByte) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  TestProject p;
  ASSERT_EQ(EN_open(p, sharedNetwork("latin1.inp").c_str(), "", ""), 0);
  const std::string saved = writeInput("", "latin1.inp");
  ASSERT_EQ(EN_saveinpfile(p, saved.c_str()), 0);
  TestProject back;
  ASSERT_EQ(EN_open(back, saved.c_str(), "", ""), 0);
  EXPECT_EQ(describe(p), describe(back));
  // The IDs are looked up in the raw bytes of the source file, so a conversion between encodings
  // on reading would show: é is one byte in Latin-1 and two in UTF-8. Comparing the two projects
  // alone would miss a change made alike in both.
  const std::string original = readFile(sharedNetwork("latin1.inp").string());
  int count = 0;
  EN_getcount(p, EN_NODECOUNT, &count);
  for (int i = 1; i <= count; ++i) {
    char id[EN_MAXID + 1];
    EN_getnodeid(p, i, id);
    EXPECT_NE(original.find(id), std::string::npos) << id;
  }
}

TEST(InputFile, ReportSettings) {
  TestProject p;
  ASSERT_EQ(EN_open(p, writeInput(kSmallNetwork).c_str(), "", ""), 0);
  EXPECT_EQ(EN_setreport(p, "PAGESIZE 60"), 0);
  // 250 is the answer to an instruction the toolkit cannot accept: here a page size out of range,
  // below it a NODES without a list, and further down a line of 1100 characters.
  EXPECT_EQ(EN_setreport(p, "PAGESIZE 300"), 250);
  EXPECT_EQ(EN_setreport(p, "NODES"), 250);
  EXPECT_EQ(EN_setreport(p, "NODES J1 J3"), 0);
  EXPECT_EQ(EN_setreport(p, "F-FACTOR PRECISION 3"), 0);
  EXPECT_EQ(EN_setreport(p, std::string(1100, 'x').c_str()), 250);
  EXPECT_EQ(EN_setreport(p, "FILE some file.rpt"), 0);
  // This comes after a report file was named, and checks that the line still reaches the lines
  // TestProject collects.
  EXPECT_EQ(EN_writeline(p, "a line"), 0);
  EXPECT_EQ(p.lines().back(), "a line");
}

}  // namespace
}  // namespace velto::test
