// What the writer saves must be valid input for every reader of the format, not only ours: a GPV
// is never marked active (readers refuse that line), and FILLTIME and DRAINTIME premises take a
// plain number of hours, never a clock time.
#include <gtest/gtest.h>
#include <velto_epanet.h>

#include <string>
#include <utility>

#include "reference_engine.h"
#include "toolkit_test_util.h"

namespace velto::test {
namespace {

// Two junctions joined by an active GPV, and a tank whose fill and drain times a rule tests.
std::string saveBuiltNetwork(const TestProject& p) {
  EXPECT_EQ(EN_init(p, "", "", EN_CMH, EN_HW), 0);
  int index = 0;
  EN_addnode(p, "A", EN_JUNCTION, &index);
  EN_addnode(p, "B", EN_JUNCTION, &index);
  EN_addnode(p, "T", EN_TANK, &index);
  EN_settankdata(p, index, 10.0, 2.0, 0.0, 5.0, 8.0, 0.0, "");
  EN_addcurve(p, "HL");
  double x[] = {0.0, 100.0};
  double y[] = {0.0, 3.0};
  EN_setcurve(p, 1, x, y, 2);
  EN_setcurvetype(p, 1, EN_HLOSS_CURVE);
  EN_addlink(p, "G", EN_GPV, "A", "B", &index);
  EN_setlinkvalue(p, index, EN_GPV_CURVE, 1);
  EN_addlink(p, "P", EN_PIPE, "B", "T", &index);
  char rule[] =
      "RULE R\nIF TANK T FILLTIME > 2\nAND TANK T DRAINTIME < 1.5\nAND SYSTEM TIME >= 1\nTHEN PIPE P STATUS "
      "= "
      "CLOSED\nPRIORITY 1\n";
  EXPECT_EQ(EN_addrule(p, rule), 0);
  const std::string saved = writeInput("", "saved.inp");
  EXPECT_EQ(EN_saveinpfile(p, saved.c_str()), 0);
  return saved;
}

TEST(InputWriterSyntax, ActiveGpvAndTankTimesAreWrittenAsReadersAcceptThem) {
  TestProject p;
  const std::string saved = saveBuiltNetwork(p);
  const std::string text = readFile(saved);
  EXPECT_EQ(text.find("Active"), std::string::npos) << text;
  EXPECT_NE(text.find("FILLTIME > 2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("DRAINTIME < 1.5\n"), std::string::npos) << text;
  EXPECT_NE(text.find("TIME >= 1:00\n"), std::string::npos) << text;

  TestProject back;
  ASSERT_EQ(EN_open(back, saved.c_str(), "", ""), 0) << text;
  int gpv = 0;
  ASSERT_EQ(EN_getlinkindex(back, "G", &gpv), 0);
  double status = -1.0;
  ASSERT_EQ(EN_getlinkvalue(back, gpv, EN_INITSTATUS, &status), 0);
  EXPECT_EQ(status, 1.0);  // every GPV of a file reads back open
  const double seconds[] = {7200.0, 5400.0, 3600.0};
  for (int k = 1; k <= 3; ++k) {
    int logop = 0, object = 0, objectIndex = 0, variable = 0, relop = 0, premiseStatus = 0;
    double value = 0.0;
    ASSERT_EQ(
        EN_getpremise(back, 1, k, &logop, &object, &objectIndex, &variable, &relop, &premiseStatus, &value),
        0);
    EXPECT_DOUBLE_EQ(value, seconds[k - 1]) << "premise " << k;
  }
}

// A rule may end before its THEN clause; what the writer saves of it must read back.
TEST(InputWriterSyntax, RulesWithoutActionsReadBack) {
  const std::pair<const char*, int> cases[] = {
      {"RULE A\n", 1}, {"RULE A\nIF SYSTEM TIME >= 1\n", 1}, {"RULE A\nDISABLED\nRULE B\n", 2}};
  for (const auto& [rule, rules] : cases) {
    const std::string input = writeInput(
        std::string("[JUNCTIONS]\nJ 10\n[RESERVOIRS]\nR 100\n[PIPES]\nP R J 100 10 100\n[RULES]\n") + rule);
    TestProject p;
    ASSERT_EQ(EN_open(p, input.c_str(), "", ""), 0) << rule;
    int count = 0;
    EN_getcount(p, EN_RULECOUNT, &count);
    EXPECT_EQ(count, rules) << rule;
    const std::string saved = writeInput("", "saved.inp");
    ASSERT_EQ(EN_saveinpfile(p, saved.c_str()), 0) << rule;
    TestProject back;
    ASSERT_EQ(EN_open(back, saved.c_str(), "", ""), 0) << readFile(saved);
    int again = 0;
    EN_getcount(back, EN_RULECOUNT, &again);
    EXPECT_EQ(again, count) << rule;
  }
}

TEST(InputWriterSyntax, ReferenceEngineOpensTheSavedFile) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  TestProject p;
  const std::string saved = saveBuiltNetwork(p);
  const ReferenceEngineResult reference = runReferenceEngine({"static", saved});
  ASSERT_TRUE(reference.ok()) << reference.error;
  EXPECT_EQ((*reference.document)["open"].numberOr(-1), 0) << readFile(saved);
}

}  // namespace
}  // namespace velto::test
