// Constant-power pumps through every door of the toolkit: the same sequence of calls on our
// toolkit and on the reference engine gives the same power when read back, the same saved
// [PUMPS] lines and the same hydraulic power at the pump, in US and SI projects, opened from
// a file or built through the API, before and after a change of flow units.
#include <gtest/gtest.h>
#include <velto_epanet.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "json_value.h"
#include "reference_engine.h"
#include "test_paths.h"
#include "toolkit_calls.h"

namespace velto::test {
namespace {

// One reservoir lifts water through the pump into a pipe that ends at a higher reservoir; link 2
// is the pump. The units line is filled in per file.
constexpr const char* kNetworkText = R"([JUNCTIONS]
J1 0 0
[RESERVOIRS]
R1 0
R2 20
[PIPES]
P1 J1 R2 1000 300 100
[PUMPS]
PU R1 J1 POWER 10
[OPTIONS]
UNITS %UNITS%
[TIMES]
DURATION 0
[END]
)";

// The same network built through the API (after an ["init", units, 0]).
constexpr const char* kBuildCalls =
    R"(["addnode","J1",0],["addnode","R1",1],["addnode","R2",1],["setnode",3,0,20],)"
    R"(["addlink","P1",1,"J1","R2"],["setlink",1,1,1000],["setlink",1,0,300],["setlink",1,2,100],)"
    R"(["addlink","PU",2,"R1","J1"])";

// Power as read back, the saved pump line, then the run: pump flow, head gain (negative
// headloss) and energy use.
constexpr const char* kObserve =
    R"(["getlink",2,18],["save"],["solveH"],["getlink",2,8],["getlink",2,10],["getlink",2,13])";

struct Case {
  const char* name;
  std::string calls;  // a JSON array; $GPM and $CMH stand for the two files' paths
  bool siWhenSaved = false;
};

std::vector<Case> cases() {
  const std::string build = kBuildCalls;
  const std::string observe = kObserve;
  return {
      {"UsFile", R"([["open","$GPM"],)" + observe + "]"},
      {"SiFile", R"([["open","$CMH"],)" + observe + "]", true},
      {"UsFileSwitchedToSi", R"([["open","$GPM"],["setflowunits",8],)" + observe + "]", true},
      {"SiFileSwitchedToUs", R"([["open","$CMH"],["setflowunits",1],)" + observe + "]"},
      {"SiFileSetThroughApi", R"([["open","$CMH"],["setlink",2,18,10],)" + observe + "]", true},
      {"UsFileSetThroughApi", R"([["open","$GPM"],["setlink",2,18,10],)" + observe + "]"},
      {"SiApi", R"([["init",8,0],)" + build + R"(,["getlink",2,18],["setlink",2,18,10],)" + observe + "]",
       true},
      {"UsApi", R"([["init",1,0],)" + build + R"(,["getlink",2,18],["setlink",2,18,10],)" + observe + "]"},
      {"UsApiSwitchedToSi",
       R"([["init",1,0],)" + build + R"(,["setlink",2,18,10],["setflowunits",8],)" + observe + "]", true},
      {"SiApiSwitchedToUs",
       R"([["init",8,0],)" + build + R"(,["setlink",2,18,10],["setflowunits",1],)" + observe + "]"},
      {"RefusedValues",
       R"([["open","$CMH"],["setlink",2,18,0],["getlink",2,18],["setlink",2,18,-1],["getlink",2,18],)"
       R"(["setlink",1,18,5],["getlink",1,18]])"},
  };
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string writeNetwork(const std::filesystem::path& dir, const std::string& units) {
  const std::filesystem::path path = dir / (units + ".inp");
  std::ofstream(path) << replaced(kNetworkText, "%UNITS%", units);
  return path.string();
}

// The reference saves the power it reports, which its reader divides by 0.7457 once more in SI
// units; ours saves it times 0.7457, so that the file reads back as the same pump. An SI project's
// saved POWER is therefore the reference's times 0.7457.
Json withOurPowerLines(const Json& results, bool si) {
  if (!si || !results.isArray())
    return results;
  Json::Array out;
  for (std::size_t k = 0; k < results.size(); ++k) {
    Json item = results.at(k);
    if (item.isObject() && item["lines"].isArray()) {
      Json::Array lines;
      for (std::size_t i = 0; i < item["lines"].size(); ++i) {
        std::string line = item["lines"].at(i).asString();
        const std::size_t at = line.find("POWER ");
        if (at != std::string::npos) {
          const double power = std::strtod(line.c_str() + at + 6, nullptr) * 0.7457;
          line = line.substr(0, at + 6) + std::to_string(power);
        }
        lines.emplace_back(line);
      }
      item.set("lines", Json::array(std::move(lines)));
    }
    out.push_back(std::move(item));
  }
  return Json::array(std::move(out));
}

// Numbers agree to a relative 1e-6; saved lines word by word, numbers to the reference's four
// decimals; everything else exactly.
bool sameNumber(double a, double b) {
  return std::fabs(a - b) <= 1e-6 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

bool sameWords(const std::string& a, const std::string& b) {
  std::istringstream wa(a), wb(b);
  std::string x, y;
  while (true) {
    const bool moreA = static_cast<bool>(wa >> x);
    const bool moreB = static_cast<bool>(wb >> y);
    if (moreA != moreB)
      return false;
    if (!moreA)
      return true;
    char* endX = nullptr;
    char* endY = nullptr;
    const double dx = std::strtod(x.c_str(), &endX);
    const double dy = std::strtod(y.c_str(), &endY);
    const bool numbers = *endX == '\0' && *endY == '\0' && !x.empty() && !y.empty();
    // The reference writes four decimals.
    if (numbers ? std::fabs(dx - dy) > 5e-5 * std::max(1.0, std::fabs(dx)) : x != y)
      return false;
  }
}

bool same(const Json& a, const Json& b) {
  if (a.isNumber() && b.isNumber())
    return sameNumber(a.asNumber(), b.asNumber());
  if (a.isString() && b.isString())
    return sameWords(a.asString(), b.asString());
  if (a.isArray() && b.isArray()) {
    if (a.size() != b.size())
      return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
      if (!same(a.at(k), b.at(k)))
        return false;
    }
    return true;
  }
  if (a.isObject() && b.isObject()) {
    if (a.members().size() != b.members().size())
      return false;
    for (const auto& [key, value] : a.members()) {
      if (!same(value, b[key]))
        return false;
    }
    return true;
  }
  return toJsonText(a) == toJsonText(b);
}

TEST(PumpPower, EveryCallAgreesWithTheReference) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratch = makeScratchDir("velto-pump-power");
  const std::filesystem::path& dir = scratch.path();
  const std::string gpm = writeNetwork(dir, "GPM");
  const std::string cmh = writeNetwork(dir, "CMH");
  std::vector<std::string> callLists;
  for (const Case& c : cases())
    callLists.push_back(replaced(replaced(c.calls, "$GPM", gpm), "$CMH", cmh));
  const AnswersOfBoth both = answerOnBoth(callLists, dir);
  ASSERT_TRUE(both.error.empty()) << both.error;
  for (std::size_t k = 0; k < callLists.size(); ++k) {
    const Json theirs = withOurPowerLines(both.theirs[k], cases()[k].siWhenSaved);
    const Json& ours = both.ours[k];
    EXPECT_TRUE(same(ours, theirs)) << cases()[k].name << "\n ours:      " << toJsonText(ours)
                                    << "\n reference: " << toJsonText(theirs);
  }
}

// The step limit of a constant-power pump: a reservoir lifts water through the pump into a higher
// one, and after one trial from the pump's initial 1 cfs the new flow is what the linearised
// equations give, down to a remainder of 1e-7 gpm, or half the initial flow where the step would
// take it to zero or below. The downstream heads put that remainder at 6.8 gpm, 1.8e-4 gpm,
// 9.4e-8 gpm (2e-10 of the flow, kept) and just below zero.
constexpr const char* kStepNetwork = R"([RESERVOIRS]
R1 100
R2 %HEAD%
[JUNCTIONS]
J1 100 0
J2 100 0
[PIPES]
P1 R1 J1 100 16 140
P2 J2 R2 1000 12 140
[PUMPS]
PU J1 J2 POWER 50
[OPTIONS]
Trials 1
Accuracy 0.0001
Unbalanced Continue
[END]
)";

TEST(PumpPower, ConstantPowerStepAgreesWithTheReference) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratch = makeScratchDir("velto-pump-power-step");
  std::vector<std::string> paths;
  std::vector<std::vector<std::string>> commands;
  for (const char* head : {"975", "981.6923", "981.692474", "981.692476", "1000"}) {
    paths.push_back((scratch / (std::string("head_") + head + ".inp")).string());
    std::ofstream(paths.back()) << replaced(kStepNetwork, "%HEAD%", head);
    commands.push_back({"hydraulics", paths.back()});
  }
  const ReferenceEngineResult reference = runReferenceEngineBatch(commands);
  ASSERT_TRUE(reference.ok()) << reference.error;
  for (std::size_t k = 0; k < paths.size(); ++k) {
    EN_Project ph = nullptr;
    EN_createproject(&ph);
    ASSERT_EQ(EN_open(ph, paths[k].c_str(), "", ""), 0);
    int pump = 0;
    ASSERT_EQ(EN_getlinkindex(ph, "PU", &pump), 0);
    double flow = 0.0;
    EXPECT_LT(EN_solveH(ph), 100);
    EN_getlinkvalue(ph, pump, EN_FLOW, &flow);
    EN_deleteproject(ph);
    const double theirs = reference.document->at(k)["reports"]
                              .at(0)["link"]["flow"]
                              .at(static_cast<std::size_t>(pump - 1))
                              .numberOr(NAN);
    EXPECT_NEAR(flow, theirs, 1.0e-9 + 1.0e-9 * std::fabs(theirs)) << paths[k];
  }
}

// Behind an active PRV, which passes nothing in the first trial, the pump's first step takes its
// flow to zero but for the linear solver's rounding, whose sign changes with the last digits of the
// power. Ours halves the flow whatever that sign and ends with the pump open where the reference
// does, for every power within a few 1e-8 of the file's (the full step closed it for about half of
// them, for good).
TEST(PumpPower, ConstantPowerPumpBehindAPrvStaysOpenWhateverTheRounding) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const std::string path = sharedNetwork("constant_power_pump_prv.inp").string();
  const ReferenceEngineResult reference = runReferenceEngine({"hydraulics", path});
  ASSERT_TRUE(reference.ok()) << reference.error;
  const Json& ids = (*reference.document)["linkIds"];
  std::size_t row = 0;
  while (row < ids.size() && ids.at(row).asString() != "Pump-5")
    ++row;
  ASSERT_LT(row, ids.size());
  const double theirs = (*reference.document)["reports"].at(0)["link"]["flow"].at(row).numberOr(NAN);
  ASSERT_NEAR(theirs, 679.96, 0.01) << "the reference's pump runs";
  for (int step = -8; step <= 8; ++step) {
    EN_Project ph = nullptr;
    EN_createproject(&ph);
    ASSERT_EQ(EN_open(ph, path.c_str(), "", ""), 0);
    int pump = 0;
    ASSERT_EQ(EN_getlinkindex(ph, "Pump-5", &pump), 0);
    double power = 0.0;
    EN_getlinkvalue(ph, pump, EN_PUMP_POWER, &power);
    ASSERT_EQ(EN_setlinkvalue(ph, pump, EN_PUMP_POWER, power * (1.0 + step * 1.0e-8)), 0);
    long t = 0;
    ASSERT_EQ(EN_openH(ph), 0);
    ASSERT_EQ(EN_initH(ph, 0), 0);
    EXPECT_EQ(EN_runH(ph, &t), 0);
    double flow = 0.0;
    EN_getlinkvalue(ph, pump, EN_FLOW, &flow);
    EN_deleteproject(ph);
    EXPECT_NEAR(flow, theirs, 0.01 + 0.001 * theirs) << "power " << power << " x (1 + " << step << "e-8)";
  }
}

// A constant-power pump that feeds only a dead end: its step lands at zero, but for rounding, trial
// after trial. Halved once, it then takes the step and closes, within the trials the reference
// takes: halving on would want some twenty trials before the flow fell below the smallest flow.
constexpr const char* kDeadEndNetwork = R"([JUNCTIONS]
J1 0 0
J2 0 100
J3 0 0
[RESERVOIRS]
R1 100
[PIPES]
P1 R1 J1 1000 12 100
P2 J1 J2 1000 12 100
[PUMPS]
PU J1 J3 POWER 20
[OPTIONS]
Trials 8
Accuracy 0.001
[END]
)";

TEST(PumpPower, ConstantPowerPumpIntoADeadEndClosesAsInTheReference) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratch = makeScratchDir("velto-pump-power-dead-end");
  const std::string path = (scratch / "dead_end.inp").string();
  std::ofstream(path) << kDeadEndNetwork;
  const ReferenceEngineResult reference = runReferenceEngine({"hydraulics", path});
  ASSERT_TRUE(reference.ok()) << reference.error;
  const Json& doc = *reference.document;
  EN_Project ph = nullptr;
  EN_createproject(&ph);
  ASSERT_EQ(EN_open(ph, path.c_str(), "", ""), 0);
  long t = 0;
  ASSERT_EQ(EN_openH(ph), 0);
  ASSERT_EQ(EN_initH(ph, 0), 0);
  EXPECT_EQ(EN_runH(ph, &t), doc["steps"].at(0).at(1).numberOr(-1)) << "no warning of an unbalanced system";
  for (std::size_t k = 0; k < 3; ++k) {
    double flow = 0.0, status = 0.0;
    EN_getlinkvalue(ph, static_cast<int>(k + 1), EN_FLOW, &flow);
    EN_getlinkvalue(ph, static_cast<int>(k + 1), EN_STATUS, &status);
    const Json link = doc["reports"].at(0)["link"];
    EXPECT_NEAR(flow, link["flow"].at(k).numberOr(NAN), 0.01) << doc["linkIds"].at(k).asString();
    EXPECT_EQ(status, link["status"].at(k).numberOr(NAN)) << doc["linkIds"].at(k).asString();
  }
  EN_deleteproject(ph);
}

}  // namespace
}  // namespace velto::test
