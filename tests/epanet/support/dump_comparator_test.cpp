#include "dump_comparator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velto::test {
namespace {

Json parsed(const std::string& text) {
  JsonParseResult result = parseJson(text);
  EXPECT_TRUE(result.value) << result.error;
  return result.value ? *result.value : Json();
}

// A small hydraulic dump: two junctions and a tank, a pipe and a pump, two reporting times.
const char* const kHydraulics = R"({
  "command": "hydraulics", "file": "/a/net.inp", "cmh": false, "open": 0, "openMessage": "Error 0: ok",
  "error": 0, "nodeIds": ["J1", "J2", "T1"], "nodeTypes": [0, 0, 2], "tanks": [3],
  "linkIds": ["P1", "PU1"], "linkTypes": [1, 2], "pumps": [2], "reportStart": 0, "reportStep": 3600,
  "duration": 3600, "openH": 0, "initH": 0,
  "steps": [[0, 0, 3600, 0], [3600, 0, 0, 0]],
  "reports": [
    {"t": 0, "node": {"head": [100, 90, 95], "demand": [1000, 2, -3]}, "tank": {"level": [5], "volume": [50]},
     "link": {"flow": [10, 1000], "status": [1, 3]}, "pump": {"energy": [12.5], "state": [3]}},
    {"t": 3600, "node": {"head": [101, 91, 96], "demand": [1000, 2, -3]}, "tank": {"level": [6], "volume": [60]},
     "link": {"flow": [11, 1000], "status": [1, 3]}, "pump": {"energy": [12.5], "state": [3]}}],
  "statistics": [3, 1e-5, 0.0001, 0.01, 0, 0, 0, 0], "closeH": 0})";

// Our dump: the reference with one value replaced at a JSON-pointer-like path.
Json edited(const char* base, const std::string& from, const std::string& to) {
  std::string text = base;
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) {
    text.replace(at, from.size(), to);
  }
  return parsed(text);
}

TEST(DumpComparator, AgreementRulesAtTheirBoundaries) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    Agreement rule;
    double reference;
    double ours;
    bool agrees;
  };
  const Case cases[] = {
      {Agreement::Exact, 3, 3, true},
      {Agreement::Exact, 3, 3.0000001, false},
      {Agreement::Head, 100, 100.00099, true},
      {Agreement::Head, 100, 100.0011, false},
      {Agreement::Head, -5, -5.0009, true},
      {Agreement::Flow, 0, 0.0099, true},
      {Agreement::Flow, 0, 0.011, false},
      {Agreement::Flow, 1000, 1001.009, true},
      {Agreement::Flow, 1000, 1001.02, false},
      {Agreement::Flow, -1000, -1001.009, true},
      {Agreement::Ratio, 1, 1.00099, true},
      {Agreement::Ratio, 1, 0.9988, false},
      {Agreement::Static, 1e6, 1e6 + 0.9, true},
      {Agreement::Static, 1e6, 1e6 + 1.1, false},
      {Agreement::Static, 0, 1e-13, true},
      {Agreement::Static, 0, 1e-9, false},
      {Agreement::Ignored, 3, 40, true},
      {Agreement::Head, nan, nan, true},
      {Agreement::Head, nan, 1, false},
      {Agreement::Flow, 1, nan, false},
      {Agreement::Ignored, nan, 1, true},
      {Agreement::Flow, INFINITY, INFINITY, true},
      {Agreement::Flow, INFINITY, 1e300, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numbersAgree(c.rule, c.reference, c.ours), c.agrees)
        << "rule " << static_cast<int>(c.rule) << " reference " << c.reference << " ours " << c.ours;
  }
}

TEST(DumpComparator, IdenticalDumpsAgreeWhateverTheFilePath) {
  const Json reference = parsed(kHydraulics);
  const Json ours = edited(kHydraulics, "/a/net.inp", "/elsewhere/net.inp");
  const DumpComparison comparison = compareDumps(reference, ours);
  EXPECT_TRUE(comparison.agrees()) << comparison.report();
  EXPECT_EQ(comparison.report(), "the dumps agree");
}

TEST(DumpComparator, EachQuantityUsesItsToleranceAndIsLabelled) {
  struct Case {
    const char* from;
    const char* to;
    const char* where;  // empty when the change is within tolerance
  };
  const Case cases[] = {
      {R"("head": [101, 91, 96])", R"("head": [101, 91.0009, 96])", ""},
      {R"("head": [101, 91, 96])", R"("head": [101, 91.002, 96])", "t=3600 node 'J2' head"},
      {R"("flow": [11, 1000])", R"("flow": [11, 1001.005])", ""},
      {R"("flow": [11, 1000])", R"("flow": [11, 1001.5])", "t=3600 link 'PU1' flow"},
      {R"("status": [1, 3]}, "pump": {"energy": [12.5], "state": [3]}}],)",
       R"("status": [1, 2]}, "pump": {"energy": [12.5], "state": [3]}}],)", "t=3600 link 'PU1' status"},
      {R"("level": [6])", R"("level": [6.01])", "t=3600 tank 'T1' level"},
      {R"("energy": [12.5], "state": [3]}}],)", R"("energy": [12.6], "state": [3]}}],)",
       "t=3600 pump 'PU1' energy"},
      {R"([3600, 0, 0, 0])", R"([3600, 6, 0, 0])", "step 1 (t=3600) run code"},
      {R"("statistics": [3, 1e-5, 0.0001, 0.01, 0, 0, 0, 0])",
       R"("statistics": [9, 2e-5, 0.0005, 0.05, 0, 0, 0, 0])", ""},
      {R"("statistics": [3, 1e-5, 0.0001, 0.01, 0, 0, 0, 0])",
       R"("statistics": [3, 1e-5, 0.0001, 0.01, 0, 1, 0, 0])", "statistic 5"},
      {R"("openMessage": "Error 0: ok")", R"("openMessage": "Error 0: OK")", "openMessage"},
      {R"("nodeIds": ["J1", "J2", "T1"])", R"("nodeIds": ["J1", "j2", "T1"])", "nodeIds[1]"},
  };
  const Json reference = parsed(kHydraulics);
  for (const Case& c : cases) {
    const DumpComparison comparison = compareDumps(reference, edited(kHydraulics, c.from, c.to));
    if (std::string(c.where).empty()) {
      EXPECT_TRUE(comparison.agrees()) << c.to << "\n" << comparison.report();
      continue;
    }
    ASSERT_EQ(comparison.total, 1u) << c.to << "\n" << comparison.report();
    EXPECT_EQ(comparison.differences[0].where, c.where);
  }
}

TEST(DumpComparator, ShowsBothValuesInTheReport) {
  const Json reference = parsed(kHydraulics);
  const DumpComparison comparison =
      compareDumps(reference, edited(kHydraulics, R"("head": [100, 90, 95])", R"("head": [100, 90.5, 95])"));
  EXPECT_EQ(comparison.report(), "1 difference:\n  t=0 node 'J2' head: reference 90, ours 90.5");
}

TEST(DumpComparator, RefusedGettersMissingKeysAndLengthsAreDifferences) {
  const std::string reference = R"({"command": "static", "open": 0, "nodeCodes": [0, 7],
    "nodes": [{"id": "10", "type": 0, "values": [710, {"code": 240}], "coord": [1, 2]}],
    "patterns": [{"id": "P", "factors": [1, 1.2]}]})";
  struct Case {
    const char* from;
    const char* to;
    const char* where;
    const char* referenceText;
    const char* oursText;
  };
  const Case cases[] = {
      {R"({"code": 240})", "0", "node '10' value code 7", R"({"code":240})", "0"},
      {"[710,", "[null,", "node '10' value code 0", "710", "NaN"},
      {R"("coord": [1, 2])", R"("coord": {"code": 254})", "node '10' coord", "[1,2]", R"({"code":254})"},
      {R"([1, 1.2])", R"([1, 1.2, 1])", "patterns[0].factors", "2 elements", "3 elements"},
      {R"(, "type": 0)", "", "node '10' type", "0", "(missing)"},
      {R"("open": 0)", R"("open": 0, "extra": 1)", "extra", "(missing)", "1"},
      {R"("open": 0)", R"("open": 200)", "open", "0", "200"},
  };
  const Json ref = parsed(reference);
  for (const Case& c : cases) {
    const DumpComparison comparison = compareDumps(ref, edited(reference.c_str(), c.from, c.to));
    ASSERT_EQ(comparison.total, 1u) << c.to << "\n" << comparison.report();
    EXPECT_EQ(comparison.differences[0].where, c.where);
    EXPECT_EQ(comparison.differences[0].reference, c.referenceText);
    EXPECT_EQ(comparison.differences[0].ours, c.oursText);
  }
}

TEST(DumpComparator, StaticValuesAllowOnlyFloatFormattingDifferences) {
  const std::string reference = R"({"nodes": [{"id": "10", "values": [710.0, 0.3048]}], "times": [86400]})";
  const Json ref = parsed(reference);
  EXPECT_TRUE(compareDumps(ref, edited(reference.c_str(), "0.3048", "0.30480000000001")).agrees());
  EXPECT_FALSE(compareDumps(ref, edited(reference.c_str(), "0.3048", "0.3049")).agrees());
  EXPECT_FALSE(compareDumps(ref, edited(reference.c_str(), "86400", "86401")).agrees());  // times are exact
}

TEST(DumpComparator, CodesOnlySkipsComputedValuesButNotStatuses) {
  const Json reference = parsed(kHydraulics);
  CompareOptions options;
  options.codesOnly = true;
  EXPECT_TRUE(compareDumps(reference, edited(kHydraulics, R"("head": [100, 90, 95])", R"("head": [1, 2, 3])"),
                           options)
                  .agrees());
  EXPECT_FALSE(
      compareDumps(reference, edited(kHydraulics, R"("state": [3]}}],)", R"("state": [5]}}],)"), options)
          .agrees());
  EXPECT_FALSE(
      compareDumps(reference, edited(kHydraulics, "[0, 0, 3600, 0]", "[0, 6, 3600, 0]"), options).agrees());
}

// Known rounding-boundary differences loosen only what they name: the step times, or the status
// of one link; codes and every other status still count.
TEST(DumpComparator, StepTimesAndUnsettledLinksAreLeftOutOnlyWhenNamed) {
  const Json reference = parsed(kHydraulics);
  const Json shifted =
      edited(kHydraulics, "[[0, 0, 3600, 0], [3600, 0, 0, 0]]", "[[0, 0, 3601, 0], [3601, 0, 0, 0]]");
  const Json extraStep = edited(kHydraulics, "[[0, 0, 3600, 0], [3600, 0, 0, 0]]",
                                "[[0, 0, 1800, 0], [1800, 0, 1800, 0], [3600, 0, 0, 0]]");
  const Json badCode =
      edited(kHydraulics, "[[0, 0, 3600, 0], [3600, 0, 0, 0]]", "[[0, 0, 3601, 0], [3601, 6, 0, 0]]");
  const Json flipped = edited(kHydraulics, R"("status": [1, 3]}, "pump": {"energy": [12.5], "state": [3]}},
    {"t": 3600)",
                              R"("status": [0, 3]}, "pump": {"energy": [12.5], "state": [3]}},
    {"t": 3600)");
  const Json pumpFlipped =
      edited(kHydraulics, R"("status": [1, 3]}, "pump": {"energy": [12.5], "state": [3]}},
    {"t": 3600)",
             R"("status": [1, 2]}, "pump": {"energy": [12.5], "state": [3]}},
    {"t": 3600)");
  CompareOptions plain;
  plain.codesOnly = true;
  CompareOptions steps = plain;
  steps.stepTimesMayDiffer = true;
  CompareOptions unsettled = plain;
  unsettled.unsettledLinks = {"P1"};
  EXPECT_FALSE(compareDumps(reference, shifted, plain).agrees());
  EXPECT_TRUE(compareDumps(reference, shifted, steps).agrees());
  EXPECT_TRUE(compareDumps(reference, extraStep, steps).agrees());
  EXPECT_FALSE(compareDumps(reference, badCode, steps).agrees());
  EXPECT_FALSE(compareDumps(reference, flipped, steps).agrees());
  EXPECT_TRUE(compareDumps(reference, flipped, unsettled).agrees());
  EXPECT_FALSE(compareDumps(reference, pumpFlipped, unsettled).agrees());
}

// A loose flow is left out only for the links named, and only the flow: the link's status and
// every other link's flow still count.
TEST(DumpComparator, LooseFlowsAreLeftOutOnlyForTheLinksNamed) {
  const Json reference = parsed(kHydraulics);
  const Json otherSplit = edited(kHydraulics, R"("flow": [11, 1000])", R"("flow": [14, 1000])");
  const Json otherSplitAndStatus = edited(kHydraulics, R"("flow": [11, 1000], "status": [1, 3])",
                                          R"("flow": [14, 1000], "status": [0, 3])");
  const Json pumpFlow = edited(kHydraulics, R"("flow": [11, 1000])", R"("flow": [11, 1400])");
  CompareOptions loose;
  loose.looseFlowLinks = {"P1"};
  CompareOptions otherLink;
  otherLink.looseFlowLinks = {"PU1"};
  EXPECT_FALSE(compareDumps(reference, otherSplit).agrees());
  EXPECT_TRUE(compareDumps(reference, otherSplit, loose).agrees());
  EXPECT_FALSE(compareDumps(reference, otherSplit, otherLink).agrees());
  EXPECT_FALSE(compareDumps(reference, otherSplitAndStatus, loose).agrees());
  EXPECT_FALSE(compareDumps(reference, pumpFlow, loose).agrees());
}

// A pump at its shut-off head that one engine finds closed for want of head and the other open
// (the sign of a residual flow): the step's warning 4 against 0 is left out only with the pump
// unsettled, and at a reporting time only where the engine that warns shows the pump so closed;
// any other code still counts, and so does every other value.
TEST(DumpComparator, UnsettledPumpWarningsAreLeftOutWhereThePumpExplainsThem) {
  const std::string oneStep = "[[0, 0, 3600, 0], [3600, 0, 0, 0]]";
  const auto withSteps = [&](const std::string& steps, bool closedAtTheEnd) {
    std::string text = kHydraulics;
    text.replace(text.find(oneStep), oneStep.size(), steps);
    const std::string lastState = R"("state": [3]}}],)";
    if (closedAtTheEnd)
      text.replace(text.find(lastState), lastState.size(), R"("state": [0]}}],)");
    return parsed(text);
  };
  const Json reference = withSteps("[[0, 0, 1800, 0], [1800, 0, 1800, 0], [3600, 0, 0, 0]]", false);
  const Json warnsBetween = withSteps("[[0, 0, 1800, 0], [1800, 4, 1800, 0], [3600, 0, 0, 0]]", false);
  const Json warnsAtTheEnd = withSteps("[[0, 0, 1800, 0], [1800, 0, 1800, 0], [3600, 4, 0, 0]]", false);
  const Json warnsClosed = withSteps("[[0, 0, 1800, 0], [1800, 0, 1800, 0], [3600, 4, 0, 0]]", true);
  const Json otherCode = withSteps("[[0, 0, 1800, 0], [1800, 6, 1800, 0], [3600, 0, 0, 0]]", false);
  CompareOptions named;
  named.unsettledLinks = {"PU1"};
  CompareOptions warnings = named;
  warnings.unsettledPumpWarnings = true;
  EXPECT_FALSE(compareDumps(reference, warnsBetween, named).agrees());
  EXPECT_TRUE(compareDumps(reference, warnsBetween, warnings).agrees());
  EXPECT_TRUE(compareDumps(warnsBetween, reference, warnings).agrees());
  EXPECT_FALSE(compareDumps(reference, warnsAtTheEnd, warnings).agrees());
  EXPECT_FALSE(compareDumps(warnsAtTheEnd, reference, warnings).agrees());
  EXPECT_TRUE(compareDumps(reference, warnsClosed, warnings).agrees());
  EXPECT_TRUE(compareDumps(warnsClosed, reference, warnings).agrees());
  EXPECT_FALSE(compareDumps(reference, otherCode, warnings).agrees());
  // A pipe named unsettled explains no pump's warning.
  CompareOptions pipeOnly;
  pipeOnly.unsettledLinks = {"P1"};
  pipeOnly.unsettledPumpWarnings = true;
  EXPECT_FALSE(compareDumps(reference, warnsBetween, pipeOnly).agrees());
  EXPECT_FALSE(compareDumps(reference, warnsClosed, pipeOnly).agrees());
}

TEST(DumpComparator, ListsTheFirstDifferencesAndCountsAll) {
  Json::Numbers reference(1000, 1.0);
  Json::Numbers ours(1000, 2.0);
  const Json ref = Json::object(
      {{"reports", Json::array({Json::object({{"t", 0}, {"node", Json::object({{"head", reference}})}})})},
       {"nodeIds", Json::array({})}});
  const Json our = Json::object(
      {{"reports", Json::array({Json::object({{"t", 0}, {"node", Json::object({{"head", ours}})}})})},
       {"nodeIds", Json::array({})}});
  CompareOptions options;
  options.maxListed = 3;
  const DumpComparison comparison = compareDumps(ref, our, options);
  EXPECT_EQ(comparison.total, 1000u);
  ASSERT_EQ(comparison.differences.size(), 3u);
  EXPECT_EQ(comparison.differences[2].where, "t=0 node #3 head");
  EXPECT_EQ(comparison.report().substr(0, 30), "1000 differences (first 3):\n  ");
}

}  // namespace
}  // namespace velto::test
