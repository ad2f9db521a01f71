// The formatted results report: after a saved hydraulic run, EN_report writes the same energy
// usage and node and link tables as the reference engine writes into its report file.
#include <gtest/gtest.h>
#include <velto_epanet.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "json_value.h"
#include "reference_engine.h"
#include "test_paths.h"

namespace velto::test {
namespace {

struct Case {
  const char* name;
  const char* network;           // a shared network, or none for `sections` alone
  const char* reportLines;       // added at the end of the [REPORT] section
  bool quality;                  // then a saved quality run and its report
  const char* optionLines = "";  // added at the end of the [OPTIONS] section
  const char* sections = "";     // added before [END], or the whole file without a network
  const char* pumpLine = "";     // in place of Net1 pump 9's "HEAD 1"
  const char* timeLines = "";    // added at the end of the [TIMES] section
};

// Every node and link column a statistic is taken over, or left as it is.
constexpr const char* kStatisticFields =
    " NODES ALL\n LINKS ALL\n ELEVATION YES\n LENGTH YES\n DIAMETER YES\n STATE YES\n SETTING YES\n";

// A valve that is active, open and closed by turns, and a check valve that stays shut.
constexpr const char* kValveStates =
    "[JUNCTIONS]\nJ1 0 10 P\nJ2 0 10 P\n[RESERVOIRS]\nR 100\n[PIPES]\nP1 R J1 1000 12 100\n"
    "P2 J2 J1 100 12 100 CV\n[VALVES]\nV J1 J2 12 PRV 20\n[PATTERNS]\nP 1\n[CONTROLS]\n"
    "LINK V OPEN AT TIME 1.5\nLINK V 20 AT TIME 2.5\nLINK V CLOSED AT TIME 3.5\n[TIMES]\nDuration 5:00\n"
    "Hydraulic Timestep 1:00\n[REPORT]\nLINKS ALL\nSTATE YES\n[END]\n";

// Limits on every field, and no table for them to filter.
constexpr const char* kLimits =
    " SUMMARY YES\n STATUS NO\n ELEVATION ABOVE 10\n DEMAND ABOVE -5\n HEAD BELOW 1000\n PRESSURE ABOVE 20\n"
    " QUALITY BELOW 3.5\n LENGTH BELOW 20000\n DIAMETER BELOW 20\n FLOW BELOW 2000\n FLOW ABOVE 0.14\n"
    " VELOCITY BELOW 3\n HEADLOSS ABOVE 0.001\n SETTING ABOVE -50\n REACTION BELOW 9\n F-FACTOR ABOVE 0\n";

// A front of chlorine entering a long pipe: each reporting time's reaction rate is the one of the
// quality step that ends there, worked out from the water the pipe held at that step's start.
constexpr const char* kFrontEnteringAPipe =
    "[JUNCTIONS]\nJ 0 100\nJ2 0 50\n[RESERVOIRS]\nR 100\n[PIPES]\nP R J 20000 12 100\nP2 J J2 5000 8 100\n"
    "[QUALITY]\nR 1\n[REACTIONS]\nOrder Bulk 2\nGlobal Bulk -1\nOrder Wall 0\nGlobal Wall -0.2\n[TIMES]\n"
    "Duration 6:00\nHydraulic Timestep 1:00\nQuality Timestep 0:07\nReport Timestep 1:30\nReport Start 3:00\n"
    "[OPTIONS]\nQuality Chlorine mg/L\n[REPORT]\nStatus Yes\nLINKS ALL\nREACTION YES\nREACTION PRECISION 6\n"
    "[END]\n";

// Pipes whose flows are about 1e-6 cfs: a flow of at most that has no friction factor, one just
// above it has, however far below the solver's flow tolerance.
constexpr const char* kVanishingFlows =
    "[OPTIONS]\nUnits CFS\n[JUNCTIONS]\nJ1 0 0.000001\nJ2 0 0.0000010000001\nJ3 0 0.0000009999999\n"
    "J4 0 0.000002\nJ5 0 0.00001\n[RESERVOIRS]\nR 100\n[PIPES]\nP1 R J1 10 0.01 1\nP2 R J2 10 0.01 1\n"
    "P3 R J3 10 0.01 1\nP4 R J4 10 0.014 1\nP5 R J5 10 0.03 1\n[TIMES]\nDuration 1:00\n[REPORT]\n"
    "LINKS ALL\nF-FACTOR YES\nF-FACTOR PRECISION 2\nFLOW PRECISION 8\n[END]\n";

const Case kCases[] = {
    {"Net1AllNodesAndLinks", "Net1.inp", " NODES ALL\n LINKS ALL\n", false},
    {"Net1EnergyAndSomeObjects", "Net1.inp", " ENERGY YES\n NODES 10 2 9\n LINKS 10 9 110\n", false},
    {"Net1FieldOptions", "Net1.inp",
     " NODES ALL\n LINKS ALL\n PRESSURE PRECISION 3\n FLOW BELOW 500\n HEAD ABOVE 970\n", false},
    {"Net1ChosenFields", "Net1.inp",
     " NODES 10 2\n LINKS 10 9\n ELEVATION YES\n QUALITY NO\n LENGTH YES\n DIAMETER YES\n VELOCITY NO\n",
     false},
    {"Net2AsGiven", "Net2.inp", "", false},
    {"Net2AllNodes", "Net2.inp", " NODES ALL\n", false},
    {"Net1ChlorineInTheTables", "Net1.inp", " NODES 10 23 2 9\n LINKS 10 11 122 9\n", true},
    {"Net3TraceInTheTables", "Net3.inp", " NODES 10 Lake 1 2 3 101 123\n LINKS 20 101 10 335\n", true},
    {"Net1ChlorineInTheNodeTableOnly", "Net1.inp", " NODES 10 23 2 9\n", true},
    {"Net1LinkSettingReactionFriction", "Net1.inp",
     " LINKS 10 11 12 21 9\n SETTING YES\n REACTION YES\n F-FACTOR YES\n STATE YES\n LENGTH YES\n F-FACTOR "
     "PRECISION 4\n",
     false},
    {"Net3SettingsAndFriction", "Net3.inp",
     " LINKS 60 103 105 10 335\n SETTING YES\n F-FACTOR YES\n HEADLOSS NO\n", false},
    {"Net1Summary", "Net1.inp", " SUMMARY YES\n NODES 10 11\n LINKS ALL\n", false},
    {"Net3Summary", "Net3.inp", " SUMMARY YES\n", false},
    {"SummaryByDefault", "msx_example.inp", " NODES ALL\n", false},
    {"Net1Pages", "Net1.inp", " PAGESIZE 40\n NODES ALL\n LINKS 10 12\n", false},
    {"Net1ShortPagesSplitTables", "Net1.inp", " PAGESIZE 22\n NODES ALL\n LINKS ALL\n ENERGY YES\n", false},
    {"Net3PagesWithSummary", "Net3.inp", " PAGESIZE 60\n SUMMARY YES\n NODES ALL\n", false},
    {"Net1CubicMetresPerHour", "Net1.inp",
     " NODES 10 2\n LINKS 10 9\n ELEVATION YES\n LENGTH YES\n DIAMETER YES\n F-FACTOR YES\n", true,
     " UNITS CMH\n PRESSURE METERS\n"},
    {"Net1AgeInTheTables", "Net1.inp", " NODES 10 22 2\n LINKS 10\n REACTION YES\n", true, " QUALITY AGE\n"},
    {"Net1LitresPerSecondInKilopascals", "Net1.inp", " NODES 10\n LINKS 10\n", false,
     " UNITS LPS\n PRESSURE KPA\n"},
    {"Net1StatusInMegalitresOnShortPages", "Net1.inp", " STATUS YES\n PAGESIZE 18\n NODES 10\n", false,
     " UNITS MLD\n"},
    {"Net1StatusInAcreFeet", "Net1.inp", " STATUS YES\n LINKS 10\n", false, " UNITS AFD\n"},
    // The input summary names the solver's head error and flow change limits and the limits on
    // the tables' values, in the file's units; those on elevation, length and the link fields
    // after headloss are not named.
    {"Net1SummaryNamesTheLimits", "Net1.inp", kLimits, false, " HEADERROR 0.0005\n FLOWCHANGE 0.005\n"},
    {"Net1SummaryNamesTheLimitsInCubicMetresPerHour", "Net1.inp", kLimits, false,
     " UNITS CMH\n PRESSURE KPA\n HEADERROR 0.25\n FLOWCHANGE 0.1\n"},
    // The pump runs below its efficiency curve's first point, whose efficiency holds there.
    {"Net1EnergyBelowTheEfficiencyCurve", "Net1.inp", " ENERGY YES\n", false, "",
     "[CURVES]\nE1 2000 70\nE1 2400 75\nE1 3000 60\n[ENERGY]\nPump 9 Efficiency E1\n"},
    // Slowed by its pattern and by a rule below its shut-off head, the pump is closed: it uses no
    // energy, and the status report says why.
    {"Net1PumpSlowedBelowItsShutoffHead", "Net1.inp", " ENERGY YES\n", false, "",
     "[PATTERNS]\nPS 1 1 0.55 0.55 0.55 1\n[RULES]\nRULE SLOW\nIF SYSTEM CLOCKTIME >= 4 AM\n"
     "AND SYSTEM CLOCKTIME < 10 AM\nTHEN PUMP 9 SETTING = 0.5\nELSE PUMP 9 SETTING = 1\n",
     "HEAD 1 PATTERN PS"},
    // A rule's ELSE reopens the pump that a control closed, at the step's end: the step's energy
    // is accounted with the pump as the step was solved, closed.
    {"Net1RuleReopensAClosedPump", "Net1.inp", " ENERGY YES\n", false, "",
     "[CURVES]\nE1 1000 40\nE1 2000 80\n[ENERGY]\nPump 9 Efficiency E1\n[RULES]\nRULE S\n"
     "IF SYSTEM TIME >= 2.5\nAND SYSTEM TIME < 2.6\nTHEN PUMP 9 SETTING = 0.8\nELSE PUMP 9 SETTING = 1\n"},
    // A pump on a speed pattern that rules close and open on the tank's level, beside the
    // controls that do the same: each period's energy at the state the period was solved in.
    {"Net1PatternPumpUnderTankLevelRules", "Net1.inp", " ENERGY YES\n", false, "",
     "[PATTERNS]\nPS 1.02 1.03 1.07 1.08 1.1 1.1 1.1 1.08 1.07 1.05 1.04 1.02\n[RULES]\nRULE CLOSE\n"
     "IF TANK 2 LEVEL ABOVE 140\nTHEN PUMP 9 STATUS IS CLOSED\nRULE OPEN\nIF TANK 2 LEVEL BELOW 110\n"
     "THEN PUMP 9 STATUS IS OPEN\n",
     "HEAD 1 PATTERN PS"},
    // Two pumps that peak at other times: the demand charge is on the peak of their sum.
    {"Net3DemandChargeOnThePeakOfBothPumps", "Net3.inp", " ENERGY YES\n", false, "",
     "[ENERGY]\nDemand Charge 1\nGlobal Price 0.1\n"},
    // A pump straight into a tank: its power is the one at the heads as solved, before the tank
    // rises over the step.
    {"PumpIntoATank", "", " ENERGY YES\n", false, "",
     "[JUNCTIONS]\nJ1 0 50\n[RESERVOIRS]\nR 0\n[TANKS]\nT 10 5 0 30 30\n[PIPES]\nP2 T J1 1000 12 100\n"
     "[PUMPS]\nPU R T HEAD C\n[CURVES]\nC 0 100\nC 500 80\nC 1000 40\nE 200 60\nE 600 80\n[ENERGY]\n"
     "Pump PU Efficiency E\n[CONTROLS]\nLINK PU CLOSED IF NODE T ABOVE 25\nLINK PU OPEN IF NODE T BELOW 8\n"
     "[TIMES]\nDuration 24:00\nHydraulic Timestep 1:00\n[REPORT]\n[END]\n"},
    // A word the report's switches do not know leaves each switch as it was, as in the reference:
    // the status report stays on, the energy table is written.
    {"Net1SwitchesKeepWhatTheyDoNotKnow", "Net1.inp",
     " STATUS BELOW 2\n STATUS ABOVE 1\n ENERGY YES\n ENERGY MAYBE\n SUMMARY 3\n MESSAGES ALL\n LINKS 10\n",
     false},
    // A limit filters the rows without giving its field a column, on fields with no column too;
    // the state is filtered on as well, the length never.
    {"Net1LimitsFilterRowsOfFieldsWithoutColumns", "Net1.inp",
     " NODES ALL\n LINKS ALL\n ELEVATION ABOVE 705\n QUALITY NO\n QUALITY BELOW 0.4\n DIAMETER BELOW 11\n"
     " F-FACTOR ABOVE 0.04\n",
     true},
    {"Net1LimitsOnTheLengthFilterNothing", "Net1.inp",
     " LINKS ALL\n LENGTH YES\n LENGTH BELOW 1000\n LENGTH ABOVE 6000\n STATE YES\n STATE ABOVE 2.5\n",
     false},
    // Rules whose actions are taken in one step, one overriding another's by its priority: the
    // status report names them last added first, as the reference takes them.
    {"Net1RuleActionsOfOneStep", "Net1.inp", " LINKS 11\n", false, "",
     "[RULES]\nRULE A\nIF SYSTEM TIME >= 2\nTHEN PIPE 11 STATUS IS CLOSED\nAND PIPE 12 STATUS IS CLOSED\n"
     "PRIORITY 1\nRULE B\nIF SYSTEM TIME >= 2\nTHEN PIPE 21 STATUS IS CLOSED\nAND PIPE 11 STATUS IS OPEN\n"
     "AND PIPE 22 STATUS IS CLOSED\nPRIORITY 5\nRULE C\nIF SYSTEM TIME >= 2\nTHEN PIPE 12 STATUS IS OPEN\n"
     "AND PIPE 31 STATUS IS CLOSED\nPRIORITY 3\nRULE D\nIF SYSTEM TIME >= 5\nTHEN PIPE 21 STATUS IS OPEN\n"
     "AND PIPE 22 STATUS IS OPEN\nAND PIPE 31 STATUS IS OPEN\n"},
    // A statistic stands for every reporting period in one node table and one link table: node
    // values and a link's flow size, velocity, head loss and setting are averaged, or their least,
    // greatest or range taken, a link's state as open or closed; elevations, lengths and
    // diameters are written as they are.
    {"Net1AveragedOverThePeriods", "Net1.inp", kStatisticFields, true, "", "", "", " STATISTIC AVERAGED\n"},
    {"Net1LeastOfThePeriods", "Net1.inp", kStatisticFields, true, "", "", "", " STATISTIC MINIMUM\n"},
    {"Net1GreatestOfThePeriods", "Net1.inp", kStatisticFields, true, "", "", "", " STATISTIC MAXIMUM\n"},
    {"Net1RangeOfThePeriods", "Net1.inp", kStatisticFields, true, "", "", "", " STATISTIC RANGE\n"},
    {"ValveStatesAveraged", "", "", false, "", kValveStates, "", " STATISTIC AVERAGED\n"},
    {"ValveStatesAtTheirGreatest", "", "", false, "", kValveStates, "", " STATISTIC MAXIMUM\n"},
    {"ValveStatesRanged", "", "", false, "", kValveStates, "", " STATISTIC RANGE\n"},
    // Over the reporting periods from the report start only, on pages that break the tables.
    {"Net3RangeOnShortPages", "Net3.inp", " NODES ALL\n LINKS 20 101 10 335 60\n PAGESIZE 50\n STATE YES\n",
     false, "", "", "", " STATISTIC RANGE\n REPORT START 3:00\n REPORT TIMESTEP 2:00\n"},
    {"Net3TraceAveraged", "Net3.inp", " NODES 10 Lake 1 2 3 101 123\n LINKS 20 101 10 335\n", true, "", "",
     "", " STATISTIC AVERAGED\n REPORT START 3:00\n REPORT TIMESTEP 2:00\n"},
    // A link's reaction rate is the one of the quality step that ends at the reporting time (none
    // at the start), for every reaction the file asks for.
    {"Net1ReactionRatesOfTheLastQualityStep", "Net1.inp",
     " LINKS ALL\n REACTION YES\n REACTION PRECISION 4\n", true},
    {"Net3ChlorineReactionRates", "Net3.inp", " LINKS 10 20 50 101 105 123 177 335\n REACTION YES\n", true,
     " QUALITY Chlorine mg/L\n",
     "[SOURCES]\nLake CONCEN 1.0\nRiver CONCEN 0.8\n[REACTIONS]\nGlobal Bulk -0.5\nGlobal Wall -0.3\n"},
    {"FrontEnteringAPipe", "", "", true, "", kFrontEnteringAPipe},
    {"FrictionFactorsOfVanishingFlows", "", "", false, "", kVanishingFlows},
    // A steady-state run's tables are named by no time; a statistic's keep their statistic.
    {"Net1SteadyState", "Net1.inp", " NODES 10 2\n LINKS 10 9\n", true, "", "", "", " DURATION 0\n"},
    {"Net1SteadyStateAveraged", "Net1.inp", " NODES 10 2\n LINKS 10 9\n", false, "", "", "",
     " DURATION 0\n STATISTIC AVERAGED\n"},
};

// Appends lines at the end of a section of an input file's text.
void addToSection(std::string& text, const std::string& section, const std::string& lines) {
  const std::size_t at = text.find(section);
  if (at == std::string::npos || lines.empty())
    return;
  const std::size_t next = text.find("\n[", at);
  text.insert(next == std::string::npos ? text.size() : next + 1, lines);
}

std::string caseInput(const Case& c) {
  std::string s = c.sections;
  if (*c.network != '\0') {
    std::ifstream in(sharedNetworksDir() / c.network);
    std::stringstream text;
    text << in.rdbuf();
    s = text.str();
    if (const std::size_t end = s.find("[END]"); end != std::string::npos)
      s.insert(end, c.sections);
  }
  addToSection(s, "[REPORT]", c.reportLines);
  addToSection(s, "[OPTIONS]", c.optionLines);
  addToSection(s, "[TIMES]", c.timeLines);
  if (const std::size_t pump = s.find("HEAD 1\t"); *c.pumpLine != '\0' && pump != std::string::npos)
    s.replace(pump, 6, c.pumpLine);
  return s;
}

void collect(void* userData, void* /*project*/, const char* line) {
  static_cast<std::vector<std::string>*>(userData)->emplace_back(line);
}

// The lines EN_report writes for a project, which is then deleted.
std::vector<std::string> reportAndDelete(EN_Project ph) {
  std::vector<std::string> lines;
  EN_setreportcallback(ph, collect);
  EN_setreportcallbackuserdata(ph, &lines);
  EXPECT_EQ(EN_report(ph), 0);
  EN_deleteproject(ph);
  return lines;
}

// Our whole report: EN_open, EN_solveH, EN_saveH and EN_report, then, for a quality case, a
// quality run with the save flag and EN_report again.
std::vector<std::string> ourReport(const std::string& path, bool quality) {
  EN_Project ph = nullptr;
  EN_createproject(&ph);
  std::vector<std::string> lines;
  EN_setreportcallback(ph, collect);
  EN_setreportcallbackuserdata(ph, &lines);
  EXPECT_LT(EN_open(ph, path.c_str(), "", ""), 100);
  EXPECT_LT(EN_solveH(ph), 100);
  EXPECT_EQ(EN_saveH(ph), 0);
  EXPECT_EQ(EN_report(ph), 0);
  if (quality) {
    EXPECT_EQ(EN_openQ(ph), 0);
    EXPECT_EQ(EN_initQ(ph, EN_SAVE), 0);
    long t = 0;
    long step = 0;
    do {
      EXPECT_EQ(EN_runQ(ph, &t), 0);
      EXPECT_EQ(EN_nextQ(ph, &step), 0);
    } while (step > 0 && !::testing::Test::HasFailure());
    EXPECT_EQ(EN_closeQ(ph), 0);
    EXPECT_EQ(EN_report(ph), 0);
  }
  EN_deleteproject(ph);
  return lines;
}

// Lines agree when their words agree; numbers may differ by one unit in their last decimal, as
// both solvers converge to the same tolerance but not to the same last bit.
bool sameLine(const std::string& ours, const std::string& theirs) {
  if (ours == theirs)
    return true;
  std::istringstream a(ours), b(theirs);
  std::string x, y;
  while (true) {
    const bool moreA = static_cast<bool>(a >> x);
    const bool moreB = static_cast<bool>(b >> y);
    if (moreA != moreB)
      return false;
    if (!moreA)
      break;
    if (x == y)
      continue;
    const std::size_t dot = y.find('.');
    char* endX = nullptr;
    char* endY = nullptr;
    const double vx = std::strtod(x.c_str(), &endX);
    const double vy = std::strtod(y.c_str(), &endY);
    if (dot == std::string::npos || *endX != '\0' || *endY != '\0' || x.size() != y.size())
      return false;
    if (std::fabs(vx - vy) > 1.0001 * std::pow(10.0, -static_cast<double>(y.size() - dot - 1)))
      return false;
  }
  // Same words, so the layout is compared on the columns the words end in.
  return ours.size() == theirs.size();
}

bool startsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

bool isClockLine(const std::string& line) {
  for (const char* clockLine : {"  Page 1 ", "  Analysis begun ", "  Analysis ended "})
    if (startsWith(line, clockLine))
      return true;
  return false;
}

// The day of the month a clock line names, the number before its time of day; 0 for none.
long clockDay(const std::string& line) {
  std::istringstream words(line);
  std::string word, before;
  while (words >> word && word != "<time>")
    before = word;
  return word == "<time>" ? std::strtol(before.c_str(), nullptr, 10) : 0;
}

// A line with the words that differ between two runs of the same case replaced: the clock's time
// of day, the engine version and the input file's path. The clock lines' dates are compared.
std::string comparable(const std::string& line, const std::string& inputPath) {
  if (isClockLine(line))
    return std::regex_replace(line, std::regex("[0-9][0-9]:[0-9][0-9]:[0-9][0-9]"), "<time>");
  if (line.find("*                          Version ") != std::string::npos)
    return "<version>";
  const std::string inputFile = "      Input Data File ................... ";
  if (startsWith(line, inputFile))
    return inputFile +
           (line.substr(inputFile.size()) == "/model.inp" ? inputPath : line.substr(inputFile.size()));
  return line;
}

// The reference's report file, without the water quality mass balance that its quality run
// writes (with its closing clock line): the toolkit's quality solver writes none.
std::vector<std::string> referenceReport(const Json& doc) {
  const Json& lines = doc["lines"];
  std::vector<std::string> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = lines.at(i).asString();
    if (!startsWith(line, "  Water Quality Mass Balance (")) {
      out.push_back(line);
      continue;
    }
    while (i < lines.size() && !startsWith(lines.at(i).asString(), "  Analysis ended "))
      ++i;
  }
  return out;
}

TEST(ResultsReportDifferentialTest, MatchesTheReferenceReport) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  // A folder of its own: runs of another build's suite at the same time would write and remove
  // the same files under a fixed name.
  const ScratchDir dir = makeScratchDir("velto-results-report");
  std::vector<std::vector<std::string>> commands;
  std::vector<std::string> paths;
  for (const Case& c : kCases) {
    const std::filesystem::path path = dir / (std::string(c.name) + ".inp");
    std::ofstream(path) << caseInput(c);
    paths.push_back(path.string());
    commands.push_back({"report", path.string()});
    if (c.quality)
      commands.back().push_back("--quality");
  }
  const ReferenceEngineResult ref = runReferenceEngineBatch(commands);
  ASSERT_TRUE(ref.ok()) << ref.error;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(kCases[i].name);
    const Json& doc = ref.document->elements().at(i);
    ASSERT_EQ(doc["report"].numberOr(-1), 0.0);
    if (kCases[i].quality) {
      ASSERT_EQ(doc["reportQ"].numberOr(-1), 0.0);
    }
    const std::vector<std::string> expected = referenceReport(doc);
    const std::vector<std::string> actual = ourReport(paths[i], kCases[i].quality);
    for (std::size_t k = 0; k < std::max(expected.size(), actual.size()); ++k) {
      const std::string ours = k < actual.size() ? comparable(actual[k], paths[i]) : "<missing>";
      const std::string theirs = k < expected.size() ? comparable(expected[k], paths[i]) : "<none>";
      // Runs on either side of midnight name two days.
      if (isClockLine(ours) && isClockLine(theirs) && clockDay(ours) != clockDay(theirs))
        continue;
      ASSERT_TRUE(sameLine(ours, theirs))
          << "line " << k << "\n ours:   [" << ours << "]\n theirs: [" << theirs << "]";
    }
  }
}

// As in the reference, a quality run without the save flag leaves no results to report.
TEST(ResultsReportTest, QualityRunWithoutSavingLeavesNothingToReport) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  EN_Project ph = nullptr;
  EN_createproject(&ph);
  ASSERT_EQ(EN_open(ph, sharedNetwork("Net1.inp").string().c_str(), "", ""), 0);
  ASSERT_EQ(EN_setreport(ph, "NODES ALL"), 0);
  ASSERT_EQ(EN_solveH(ph), 0);
  ASSERT_EQ(EN_saveH(ph), 0);
  ASSERT_EQ(EN_openQ(ph), 0);
  ASSERT_EQ(EN_initQ(ph, EN_NOSAVE), 0);
  long t = 0;
  long step = 0;
  do {
    ASSERT_EQ(EN_runQ(ph, &t), 0);
    ASSERT_EQ(EN_nextQ(ph, &step), 0);
  } while (step > 0);
  ASSERT_EQ(EN_closeQ(ph), 0);
  std::vector<std::string> lines;
  EN_setreportcallback(ph, collect);
  EN_setreportcallbackuserdata(ph, &lines);
  EXPECT_EQ(EN_report(ph), 106);
  EXPECT_TRUE(lines.empty());
  EN_deleteproject(ph);
}

// A saved quality run keeps every reporting time's quality, whatever tables the report asks for
// while it runs: tables asked for after it are written as they are when asked for before. A new
// hydraulic run leaves the tables with what it saved.
TEST(ResultsReportTest, TablesAskedAfterTheQualityRunAreWrittenAsWhenAskedBefore) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const auto report = [](bool askedBefore, bool newHydraulicRun) {
    EN_Project ph = nullptr;
    EN_createproject(&ph);
    EXPECT_EQ(EN_open(ph, sharedNetwork("Net1.inp").string().c_str(), "", ""), 0);
    if (askedBefore) {
      EXPECT_EQ(EN_setreport(ph, "NODES ALL"), 0);
      EXPECT_EQ(EN_setreport(ph, "LINKS ALL"), 0);
    }
    EXPECT_EQ(EN_solveH(ph), 0);
    EXPECT_EQ(EN_saveH(ph), 0);
    EXPECT_EQ(EN_solveQ(ph), 0);
    if (!askedBefore) {
      EXPECT_EQ(EN_setreport(ph, "NODES ALL"), 0);
      EXPECT_EQ(EN_setreport(ph, "LINKS ALL"), 0);
    }
    if (newHydraulicRun) {
      EXPECT_EQ(EN_solveH(ph), 0);
      EXPECT_EQ(EN_saveH(ph), 0);
    }
    return reportAndDelete(ph);
  };
  const std::vector<std::string> before = report(true, false);
  const std::vector<std::string> after = report(false, false);
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(after, before);
  // Without the quality run's results the tables show initial quality (Net1's junctions start
  // at 0.5 mg/L, which no reporting time after the first keeps everywhere).
  const std::vector<std::string> rerun = report(false, true);
  EXPECT_EQ(rerun.size(), before.size());
  EXPECT_NE(rerun, before);
}

// The number that ends the first line holding `label`; NaN when there is none.
double lastNumberOf(const std::vector<std::string>& lines, const std::string& label) {
  for (const std::string& line : lines)
    if (const std::size_t at = line.find(label); at != std::string::npos)
      return std::strtod(line.substr(line.find_last_of(' ') + 1).c_str(), nullptr);
  return NAN;
}

// The demand charge is the charge per kW times the run's peak power, and the total cost adds it
// to the pumps' costs a day. The reference charges the square of the charge (5 per kW on Net3's
// peak of 372.31 kW: 9,307.75), a fault of its own that ours does not copy; at a charge of 1 the
// two agree, which the reference table holds.
TEST(ResultsReportTest, DemandChargeIsTheChargePerKilowattTimesThePeakPower) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const auto energyTable = [](double charge) {
    EN_Project ph = nullptr;
    EN_createproject(&ph);
    EXPECT_EQ(EN_open(ph, sharedNetwork("Net3.inp").string().c_str(), "", ""), 0);
    EXPECT_EQ(EN_setoption(ph, EN_DEMANDCHARGE, charge), 0);
    EXPECT_EQ(EN_setoption(ph, EN_GLOBALPRICE, 0.1), 0);
    EXPECT_EQ(EN_setreport(ph, "ENERGY YES"), 0);
    EXPECT_EQ(EN_solveH(ph), 0);
    EXPECT_EQ(EN_saveH(ph), 0);
    return reportAndDelete(ph);
  };
  const double peak = lastNumberOf(energyTable(1.0), "Demand Charge:");
  ASSERT_GT(peak, 300.0);
  for (const double charge : {0.5, 2.0, 5.0}) {
    SCOPED_TRACE(charge);
    const std::vector<std::string> table = energyTable(charge);
    const double demandCharge = lastNumberOf(table, "Demand Charge:");
    EXPECT_NEAR(demandCharge, charge * peak, 0.005 * charge + 0.005);
    const double pumps = lastNumberOf(table, "  10   ") + lastNumberOf(table, "  335  ");
    EXPECT_NEAR(lastNumberOf(table, "Total Cost:"), pumps + demandCharge, 0.015);
  }
}

}  // namespace
}  // namespace velto::test
