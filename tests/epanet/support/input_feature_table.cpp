#include "input_feature_table.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "generator_units.h"

namespace velto::test {

using namespace generator;

// The generated network's text by section, with the seed's units and a random source of its own,
// for the rows to write into.
class SpanningText {
public:
  SpanningText(const GeneratedNetwork& base, const Units& units, std::uint64_t seed)
      : units_(units), rng_(seed ^ 0xFEA70E5EEDull), junctions_(base.info.junctions) {
    std::istringstream in(base.inpText);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty())
        continue;
      if (line.front() == '[') {
        sections_.emplace_back(line, std::vector<std::string>{});
        continue;
      }
      sections_.back().second.push_back(line);
    }
  }

  const Units& units() const { return units_; }
  Random& rng() { return rng_; }
  // A loop pipe of the grid that no control, valve or reaction names: the pipes after the tree's.
  std::string loopPipe(int k) const { return "P" + std::to_string(junctions_ + k); }

  void add(const std::string& section, const std::string& line) { lines(section).push_back(line); }

  // The first line of `section` whose first word is `first`.
  std::string& line(const std::string& section, const std::string& first) {
    for (std::string& l : lines(section)) {
      if (l.compare(0, first.size() + 1, first + " ") == 0)
        return l;
    }
    throw std::logic_error("no line " + first + " in " + section);
  }
  bool has(const std::string& section, const std::string& first) {
    const std::vector<std::string>& body = lines(section);
    return std::any_of(body.begin(), body.end(), [&](const std::string& l) {
      return l.compare(0, first.size() + 1, first + " ") == 0;
    });
  }
  // Replaces the line of `section` that starts with `prefix`.
  void replace(const std::string& section, const std::string& prefix, const std::string& with) {
    for (std::string& l : lines(section)) {
      if (l.compare(0, prefix.size(), prefix) == 0) {
        l = with;
        return;
      }
    }
    throw std::logic_error("no line " + prefix + " in " + section);
  }
  // The words of a line.
  static std::vector<std::string> words(const std::string& l) {
    std::istringstream in(l);
    std::vector<std::string> w;
    for (std::string word; in >> word;)
      w.push_back(word);
    return w;
  }
  // The design flow of the pumps, in the file's units: the middle point of curve C2.
  double designFlow() {
    int n = 0;
    for (const std::string& l : lines("[CURVES]")) {
      if (l.compare(0, 3, "C2 ") == 0 && ++n == 2)
        return std::stod(words(l)[1]);
    }
    throw std::logic_error("no curve C2");
  }

  std::string text() const {
    std::string out;
    for (const auto& [name, body] : sections_) {
      out += name + "\n";
      for (const std::string& l : body)
        out += l + "\n";
      out += "\n";
    }
    return out;
  }

private:
  std::vector<std::string>& lines(const std::string& section) {
    for (auto& [name, body] : sections_) {
      if (name == section)
        return body;
    }
    // A new section goes before [END].
    const auto end =
        std::find_if(sections_.begin(), sections_.end(), [](const auto& s) { return s.first == "[END]"; });
    return sections_.insert(end, {section, {}})->second;
  }

  Units units_;
  Random rng_;
  int junctions_ = 0;
  std::vector<std::pair<std::string, std::vector<std::string>>> sections_;
};

namespace {

using Text = SpanningText;
constexpr auto kEvery = FeaturePresence::EveryNetwork;
constexpr auto kDrawn = FeaturePresence::Drawn;
constexpr auto kNot = FeaturePresence::NotDrawn;
constexpr auto kBeyond = FeaturePresence::BeyondTheReference;

std::string pick(Text& s, std::initializer_list<const char*> options) {
  return *(options.begin() + static_cast<std::ptrdiff_t>(s.rng().below(options.size())));
}

// The rows' draws, in the order of the table.
void reservoirPattern(Text& s) {
  s.add("[PATTERNS]", "PR 1 1.02 0.98 1.01 0.99 1.03");
  s.line("[RESERVOIRS]", "R0") += " PR";
}
void tankMinimumVolume(Text& s) {
  std::string& l = s.line("[TANKS]", "T3");
  l = l.substr(0, l.rfind(' ')) + " " + num(s.units().volume(s.rng().uniform(5.0, 30.0)));
}
void closedPipe(Text& s) {
  std::string& l = s.line("[PIPES]", s.loopPipe(0));
  l = l.substr(0, l.rfind(' ')) + " Closed";
}
void tags(Text& s) {
  s.add("[TAGS]", "NODE J1 zone-a");
  s.add("[TAGS]", "LINK P1 trunk");
}
void statusClosed(Text& s) {
  s.add("[STATUS]", s.loopPipe(1) + " CLOSED");
}
void statusOpen(Text& s) {
  s.add("[STATUS]", "V-TCV OPEN");
}
void statusSetting(Text& s) {
  s.add("[STATUS]", "PU1 " + pick(s, {"0.95", "1.05"}));
}
void genericCurve(Text& s) {
  s.add("[CURVES]", ";GENERIC: used by nothing");
  s.add("[CURVES]", "GEN1 0 0");
  s.add("[CURVES]", "GEN1 10 5");
}
// A narrow efficiency curve round the design flow, which the pump's flow leaves on either side.
void efficiencyPastItsEnds(Text& s) {
  const double q = s.designFlow();
  s.add("[CURVES]", ";EFFICIENCY: narrow");
  s.add("[CURVES]", "E2 " + num(0.9 * q) + " 70");
  s.add("[CURVES]", "E2 " + num(q) + " 75");
  s.add("[CURVES]", "E2 " + num(1.1 * q) + " 60");
  s.add("[ENERGY]", "PUMP PU2 EFFIC E2");
}
void controlSetting(Text& s) {
  s.add("[CONTROLS]", "LINK V-PRV " + num(s.units().pressure(s.rng().uniform(25.0, 35.0))) +
                          " IF NODE T1 BELOW " + num(s.units().length(4.0)));
}
// Each draw in a statement of its own: the operands of one expression are taken in an order each
// compiler chooses, and the same seed would give each build another network.
void controlPumpSpeed(Text& s) {
  const std::string speed = pick(s, {"0.9", "1.1"});
  s.add("[CONTROLS]", "LINK PU1 " + speed + " AT TIME " + pick(s, {"3", "7.5"}));
}
void controlClockTime24(Text& s) {
  s.add("[CONTROLS]", "LINK " + s.loopPipe(2) + " CLOSED AT CLOCKTIME " + pick(s, {"13:30", "9:15"}));
  s.add("[CONTROLS]", "LINK " + s.loopPipe(2) + " OPEN AT CLOCKTIME 16:30");
}
// 8:40 is 8.6667 hours in the file's decimals, a time on a rounding boundary.
void controlClockTimeRounding(Text& s) {
  s.add("[CONTROLS]", "LINK " + s.loopPipe(7) + " CLOSED AT CLOCKTIME 8:40");
  s.add("[CONTROLS]", "LINK " + s.loopPipe(7) + " OPEN AT CLOCKTIME 16:40");
}
void controlDisabled(Text& s) {
  s.add("[CONTROLS]", "LINK " + s.loopPipe(3) + " CLOSED AT TIME 2 DISABLED");
}
void rule(Text& s, const std::string& id, const std::vector<std::string>& body) {
  s.add("[RULES]", "RULE " + id);
  for (const std::string& l : body)
    s.add("[RULES]", l);
  s.add("[RULES]", "");
}
void ruleJunctionPressure(Text& s) {
  rule(
      s, "RJP",
      {"IF JUNCTION J2 PRESSURE < " + num(s.units().pressure(5.0)),
       "THEN PIPE " + s.loopPipe(4) + " STATUS IS CLOSED", "ELSE PIPE " + s.loopPipe(4) + " STATUS IS OPEN"});
}
void ruleNodeDemandHead(Text& s) {
  rule(s, "RND",
       {"IF NODE J3 DEMAND >= " + num(s.units().flow(0.1)),
        "AND NODE J3 HEAD <> " + num(s.units().length(1000.0)),
        "THEN VALVE V-PCV SETTING IS " + pick(s, {"35", "55"})});
}
void ruleReservoirGrade(Text& s) {
  rule(s, "RRG",
       {"IF RESERVOIR R1 GRADE <= " + num(s.units().length(10.0)), "AND SYSTEM DEMAND > 0",
        "THEN PUMP PU1 STATUS IS OPEN", "PRIORITY 3"});
}
void ruleTankFillDrain(Text& s) {
  rule(s, "RTF",
       {"IF TANK T3 FILLTIME > 2", "OR TANK T3 DRAINTIME < 1",
        "THEN PIPE " + s.loopPipe(5) + " STATUS = OPEN"});
}
void ruleLinkFlowStatus(Text& s) {
  rule(s, "RLF",
       {"IF LINK P-T1 FLOW > " + num(s.units().flow(50.0)), "AND PIPE PC STATUS IS OPEN",
        "AND PUMP PU3 STATUS NOT CLOSED", "THEN VALVE V-TCV STATUS IS ACTIVE"});
}
// A rule setting a pump's speed, on a pump that also follows a speed pattern.
void rulePumpSetting(Text& s) {
  rule(s, "RPS",
       {"IF SYSTEM CLOCKTIME >= " + pick(s, {"3 AM", "10:00"}), "AND SYSTEM CLOCKTIME < 6 PM",
        "THEN PUMP PU1 SETTING IS " + pick(s, {"0.5", "0.85"}), "ELSE PUMP PU1 SETTING IS 1"});
}
void ruleValveSetting(Text& s) {
  rule(s, "RVS",
       {"IF PUMP PU2 SETTING > 0.5", "AND TANK T1 LEVEL > " + num(s.units().length(1.0)),
        "THEN VALVE V-FCV SETTING = " + num(s.units().flow(3.0))});
}
void rulePumpPower(Text& s) {
  rule(
      s, "RPP",
      {"IF PUMP PU2 POWER > " + num(s.units().power(1.0)), "THEN PIPE " + s.loopPipe(6) + " STATUS IS OPEN"});
}
// A directive the reference does not know, which ours keeps to write back.
void reportUnknownDirective(Text& s) {
  s.add("[REPORT]", "PRINTER");
}
// A valve line that stops at the valve's type: its setting is 0.
// A demand charge other than 1, where the reference's energy table parts from the documented one.
void demandChargeOtherThanOne(Text& s) {
  s.replace("[ENERGY]", "DEMAND CHARGE", "DEMAND CHARGE " + pick(s, {"0.5", "2", "5"}));
}
// The reservoir's concentration source on a pattern that pauses it (factor 0) from the start and
// between strengths: a paused source does nothing, the reservoir sends what it sent last.
void concenPausedByItsPattern(Text& s) {
  s.replace("[SOURCES]", "R0 CONCEN", "R0 CONCEN 1.2 PQ0");
  s.add("[PATTERNS]", "PQ0 0 1 0 0 1.5 0 1 0");
}
void valveWithoutSetting(Text& s) {
  std::string& l = s.line("[VALVES]", "V-TCV");
  const std::vector<std::string> w = Text::words(l);
  l = w[0] + " " + w[1] + " " + w[2] + " " + w[3] + " " + w[4];
}
// Where the seed's variant writes no gravity, the default written out.
void specificGravity(Text& s) {
  if (!s.has("[OPTIONS]", "SPECIFIC"))
    s.add("[OPTIONS]", "SPECIFIC GRAVITY 1.0");
}
void energyGlobalPattern(Text& s) {
  s.add("[ENERGY]", "GLOBAL PATTERN PE");
}
void orderBulk(Text& s) {
  const std::string order = pick(s, {"0", "1.5", "2"});
  s.replace("[REACTIONS]", "ORDER BULK", "ORDER BULK " + order);
  // A bulk rate of the order's units that leaves the chemical in range over the run.
  s.replace("[REACTIONS]", "GLOBAL BULK", order == "0" ? "GLOBAL BULK -0.05" : "GLOBAL BULK -0.3");
}
void orderWall(Text& s) {
  s.replace("[REACTIONS]", "ORDER WALL", "ORDER WALL 0");
}
void orderTank(Text& s) {
  s.replace("[REACTIONS]", "ORDER TANK", "ORDER TANK " + pick(s, {"0", "2"}));
}
void limitingPotential(Text& s) {
  s.add("[REACTIONS]", "LIMITING POTENTIAL " + pick(s, {"0.5", "2"}));
}
void roughnessCorrelation(Text& s) {
  s.add("[REACTIONS]", "ROUGHNESS CORRELATION " + pick(s, {"0.5", "-0.3", "2"}));
}
void qualityNone(Text& s) {
  s.replace("[OPTIONS]", "QUALITY", "QUALITY NONE");
}
void viscosity(Text& s) {
  s.add("[OPTIONS]", "VISCOSITY " + pick(s, {"0.9", "1.3"}));
}
void diffusivity(Text& s) {
  s.add("[OPTIONS]", "DIFFUSIVITY " + pick(s, {"0.5", "2"}));
}
void headError(Text& s) {
  s.add("[OPTIONS]", "HEADERROR 0.0005");
}
void flowChange(Text& s) {
  s.add("[OPTIONS]", "FLOWCHANGE 0.005");
}
void checkFreq(Text& s) {
  s.add("[OPTIONS]", "CHECKFREQ 3");
}
void maxCheck(Text& s) {
  s.add("[OPTIONS]", "MAXCHECK 15");
}
void dampLimit(Text& s) {
  s.add("[OPTIONS]", "DAMPLIMIT 0.01");
}
void unbalancedStop(Text& s) {
  s.replace("[OPTIONS]", "UNBALANCED", "UNBALANCED STOP");
}
void demandMultiplier(Text& s) {
  s.add("[OPTIONS]", "DEMAND MULTIPLIER " + pick(s, {"0.8", "1.2"}));
}
void emitterExponent(Text& s) {
  s.replace("[OPTIONS]", "EMITTER EXPONENT", "EMITTER EXPONENT " + pick(s, {"0.6", "0.8"}));
}
void backflowAllowed(Text& s) {
  s.add("[OPTIONS]", "BACKFLOW ALLOWED " + pick(s, {"NO", "YES"}));
}
void emitterBackflow(Text& s) {
  s.add("[OPTIONS]", "EMITTER BACKFLOW " + pick(s, {"NO", "YES"}));
}
void mapFile(Text& s) {
  s.add("[OPTIONS]", "MAP network.map");
}
void verify(Text& s) {
  s.add("[OPTIONS]", "VERIFY verify.txt");
}
void segments(Text& s) {
  s.add("[OPTIONS]", "SEGMENTS 500");
}
void ruleTimestep(Text& s) {
  s.add("[TIMES]", "RULE TIMESTEP " + pick(s, {"0:05", "0:12"}));
}
void patternStart(Text& s) {
  s.add("[TIMES]", "PATTERN START " + pick(s, {"0:30", "2:00"}));
}
void statistic(Text& s) {
  s.add("[TIMES]", "STATISTIC " + pick(s, {"AVERAGED", "MINIMUM", "MAXIMUM", "RANGE", "NONE"}));
}
void oddHydraulicStep(Text& s) {
  s.replace("[TIMES]", "HYDRAULIC TIMESTEP", "HYDRAULIC TIMESTEP " + pick(s, {"0:45", "1:30"}));
}
void oddQualityStep(Text& s) {
  s.replace("[TIMES]", "QUALITY TIMESTEP", "QUALITY TIMESTEP " + pick(s, {"0:03", "0:07"}));
}
void oddPatternStep(Text& s) {
  s.replace("[TIMES]", "PATTERN TIMESTEP", "PATTERN TIMESTEP " + pick(s, {"0:30", "2:00"}));
}
void oddReportStep(Text& s) {
  s.replace("[TIMES]", "REPORT TIMESTEP", "REPORT TIMESTEP " + pick(s, {"0:30", "0:50", "2:00"}));
}
void oddReportStart(Text& s) {
  s.replace("[TIMES]", "REPORT START", "REPORT START " + pick(s, {"1:15", "3:00"}));
}
void startClockAmPm(Text& s) {
  s.replace("[TIMES]", "START CLOCKTIME", "START CLOCKTIME " + pick(s, {"6 PM", "9:30 AM"}));
}
void longRun(Text& s) {
  s.replace("[TIMES]", "DURATION", "DURATION 72:00");
}
void reportStatus(Text& s) {
  s.replace("[REPORT]", "STATUS", "STATUS " + pick(s, {"YES", "FULL"}));
}
void reportSummary(Text& s) {
  s.replace("[REPORT]", "SUMMARY", "SUMMARY YES");
}
void reportPageSize(Text& s) {
  s.add("[REPORT]", "PAGESIZE 60");
}
void reportMessages(Text& s) {
  s.add("[REPORT]", "MESSAGES " + pick(s, {"NO", "YES"}));
}
void reportNodesLinks(Text& s) {
  s.add("[REPORT]", "NODES J1 J2 T1 R0");
  s.add("[REPORT]", "LINKS P1 PU1 V-PRV");
}
void reportFields(Text& s) {
  s.add("[REPORT]", "NODES ALL");
  s.add("[REPORT]", "ELEVATION YES");
  s.add("[REPORT]", "PRESSURE PRECISION 3");
  s.add("[REPORT]", "FLOW ABOVE " + num(s.units().flow(2.0)));
  s.add("[REPORT]", "HEAD BELOW " + num(s.units().length(200.0)));
}
void vertices(Text& s) {
  s.add("[VERTICES]", "P1 10 20");
  s.add("[VERTICES]", "P1 15 25");
}
void labels(Text& s) {
  s.add("[LABELS]", "50 50 \"North zone\" J1");
}
void backdrop(Text& s) {
  s.add("[BACKDROP]", "DIMENSIONS -400 -400 1000 1000");
  s.add("[BACKDROP]", "UNITS None");
  s.add("[BACKDROP]", "OFFSET 0 0");
}

constexpr std::array kFeatures{
    InputFeature{"[TITLE]", "", kEvery, "[TITLE]\nGenerated"},
    InputFeature{"[JUNCTIONS]", "", kEvery, "[JUNCTIONS]\n"},
    InputFeature{"[RESERVOIRS]", "", kEvery, "[RESERVOIRS]\n"},
    InputFeature{"[RESERVOIRS] head pattern", "", kDrawn, nullptr, reservoirPattern},
    InputFeature{"[TANKS]", "", kEvery, "[TANKS]\n"},
    InputFeature{"[TANKS] volume curve", "", kEvery, " VOL1\n"},
    InputFeature{"[TANKS] overflow", "YES NO", kEvery, " * YES\n"},
    InputFeature{"[TANKS] minimum volume", "", kDrawn, nullptr, tankMinimumVolume},
    InputFeature{"[PIPES] OPEN", "", kEvery, " Open\n"},
    InputFeature{"[PIPES] CLOSED", "", kDrawn, nullptr, closedPipe},
    InputFeature{"[PIPES] CV", "", kEvery, " CV\n"},
    InputFeature{"[PUMPS] HEAD", "", kEvery, " HEAD C2\n"},
    InputFeature{"[PUMPS] POWER", "", kEvery, " POWER "},
    InputFeature{"[PUMPS] SPEED", "", kEvery, " SPEED 1 "},
    InputFeature{"[PUMPS] PATTERN", "", kEvery, "HEAD C3 PATTERN PS"},
    InputFeature{"[VALVES] PRV", "", kEvery, " PRV "},
    InputFeature{"[VALVES] PSV", "", kEvery, " PSV "},
    InputFeature{"[VALVES] PBV", "", kEvery, " PBV "},
    InputFeature{"[VALVES] FCV", "", kEvery, " FCV "},
    InputFeature{"[VALVES] TCV", "", kEvery, " TCV"},
    InputFeature{"[VALVES] GPV", "", kEvery, " GPV G1"},
    InputFeature{"[VALVES] PCV", "", kEvery, " PCV "},
    InputFeature{"[TAGS] NODE LINK", "", kDrawn, nullptr, tags},
    InputFeature{"[DEMANDS]", "", kEvery, "[DEMANDS]\nJ"},
    InputFeature{
        "[DEMANDS] MULTIPLY", "", kNot,
        "no keyword: both read MULTIPLY as a junction's ID and refuse a network that lacks it (203); "
        "the demands' multiplier is [OPTIONS] DEMAND MULTIPLIER"},
    InputFeature{"[STATUS] CLOSED", "", kDrawn, nullptr, statusClosed},
    InputFeature{"[STATUS] OPEN", "", kDrawn, nullptr, statusOpen},
    InputFeature{"[STATUS] ACTIVE", "", kNot,
                 "both take ACTIVE for a number and refuse the line (202): a valve is active when [STATUS] "
                 "leaves it out"},
    InputFeature{"[STATUS] setting", "", kDrawn, nullptr, statusSetting},
    InputFeature{"[PATTERNS]", "", kEvery, "[PATTERNS]\nPD "},
    InputFeature{"[CURVES] PUMP", "", kEvery, ";PUMP:"},
    InputFeature{"[CURVES] EFFICIENCY", "EFFIC", kEvery, ";EFFICIENCY:"},
    InputFeature{"[CURVES] VOLUME", "", kEvery, ";VOLUME:"},
    InputFeature{"[CURVES] HEADLOSS", "", kEvery, ";HEADLOSS:"},
    InputFeature{"[CURVES] VALVE", "", kEvery, ";VALVE:"},
    InputFeature{"[CURVES] GENERIC", "", kDrawn, nullptr, genericCurve},
    InputFeature{"[CURVES] EFFICIENCY past its ends", "", kDrawn, nullptr, efficiencyPastItsEnds},
    InputFeature{"[CONTROLS] LINK status IF NODE ABOVE BELOW", "OPEN CLOSED", kEvery, "IF NODE T3 ABOVE"},
    InputFeature{"[CONTROLS] LINK setting IF NODE", "", kDrawn, nullptr, controlSetting},
    InputFeature{"[CONTROLS] AT TIME", "", kEvery, " AT TIME 5\n"},
    InputFeature{"[CONTROLS] AT CLOCKTIME AM PM", "", kEvery, "AT CLOCKTIME 6 PM"},
    InputFeature{"[CONTROLS] pump speed AT TIME", "", kDrawn, nullptr, controlPumpSpeed},
    InputFeature{"[CONTROLS] AT CLOCKTIME 24-hour", "", kDrawn, nullptr, controlClockTime24},
    InputFeature{"[CONTROLS] AT CLOCKTIME on a rounding boundary", "", kDrawn, nullptr,
                 controlClockTimeRounding, 0, 8},
    InputFeature{"[CONTROLS] DISABLED", "", kDrawn, nullptr, controlDisabled},
    InputFeature{"[CONTROLS] ENABLED", "", kNot,
                 "no keyword: both pass it by after a level and take it for the time's unit after AT TIME "
                 "(213), as the reader's variants test holds"},
    InputFeature{"[RULES] RULE IF AND OR THEN ELSE PRIORITY", "", kEvery, "OR SYSTEM TIME"},
    InputFeature{"[RULES] TANK LEVEL", "ABOVE BELOW", kEvery, "IF TANK T1 LEVEL ABOVE"},
    InputFeature{"[RULES] SYSTEM CLOCKTIME TIME", "", kEvery, "IF SYSTEM CLOCKTIME >="},
    InputFeature{"[RULES] JUNCTION PRESSURE", "< IS", kDrawn, nullptr, ruleJunctionPressure},
    InputFeature{"[RULES] NODE DEMAND HEAD", ">= <>", kDrawn, nullptr, ruleNodeDemandHead},
    InputFeature{"[RULES] RESERVOIR GRADE SYSTEM DEMAND", "<= >", kDrawn, nullptr, ruleReservoirGrade},
    InputFeature{"[RULES] TANK FILLTIME DRAINTIME", "=", kDrawn, nullptr, ruleTankFillDrain},
    InputFeature{"[RULES] LINK FLOW PIPE STATUS", "NOT ACTIVE", kDrawn, nullptr, ruleLinkFlowStatus},
    InputFeature{"[RULES] PUMP SETTING", "", kDrawn, nullptr, rulePumpSetting},
    InputFeature{"[RULES] VALVE SETTING", "", kDrawn, nullptr, ruleValveSetting},
    InputFeature{
        "[RULES] PUMP POWER", "", kBeyond,
        "ours compares a pump's power, and its writer writes such a premise set through the API; the "
        "reference refuses the premise (201)",
        rulePumpPower, 200},
    InputFeature{"[ENERGY] GLOBAL PRICE", "COST", kEvery, "GLOBAL PRICE 0.1"},
    InputFeature{"[ENERGY] GLOBAL PATTERN", "", kDrawn, nullptr, energyGlobalPattern},
    InputFeature{"[ENERGY] GLOBAL EFFIC", "", kEvery, "GLOBAL EFFIC 75"},
    InputFeature{"[ENERGY] PUMP PRICE", "", kEvery, "PUMP PU2 PRICE"},
    InputFeature{"[ENERGY] PUMP PATTERN", "", kEvery, "PUMP PU2 PATTERN"},
    InputFeature{"[ENERGY] PUMP EFFIC", "", kEvery, "PUMP PU1 EFFIC E1"},
    InputFeature{"[ENERGY] DEMAND CHARGE", "", kEvery, "DEMAND CHARGE "},
    InputFeature{"[EMITTERS]", "", kEvery, "[EMITTERS]\nJ"},
    InputFeature{"[LEAKAGE]", "", kEvery, "[LEAKAGE]\nP"},
    InputFeature{"[QUALITY]", "", kEvery, "[QUALITY]\nR0 "},
    InputFeature{"[SOURCES] CONCEN", "", kEvery, " CONCEN "},
    InputFeature{"[SOURCES] MASS", "", kEvery, " MASS "},
    InputFeature{"[SOURCES] SETPOINT", "", kEvery, " SETPOINT "},
    InputFeature{"[SOURCES] FLOWPACED", "", kEvery, " FLOWPACED "},
    InputFeature{"[REACTIONS] ORDER BULK", "", kDrawn, nullptr, orderBulk},
    InputFeature{"[REACTIONS] ORDER WALL", "", kDrawn, nullptr, orderWall},
    InputFeature{"[REACTIONS] ORDER TANK", "", kDrawn, nullptr, orderTank},
    InputFeature{"[REACTIONS] GLOBAL BULK", "", kEvery, "GLOBAL BULK "},
    InputFeature{"[REACTIONS] GLOBAL WALL", "", kEvery, "GLOBAL WALL "},
    InputFeature{"[REACTIONS] BULK pipe", "", kEvery, "BULK P1 "},
    InputFeature{"[REACTIONS] WALL pipe", "", kEvery, "WALL P2 "},
    InputFeature{"[REACTIONS] TANK", "", kEvery, "TANK T1 "},
    InputFeature{"[REACTIONS] LIMITING POTENTIAL", "", kDrawn, nullptr, limitingPotential},
    InputFeature{"[REACTIONS] ROUGHNESS CORRELATION", "", kDrawn, nullptr, roughnessCorrelation},
    InputFeature{"[MIXING] MIXED 2COMP FIFO LIFO", "", kEvery, "[MIXING]\nT1 "},
    InputFeature{"[OPTIONS] UNITS", "CFS GPM MGD IMGD AFD LPS LPM MLD CMH CMD CMS", kEvery, "UNITS "},
    InputFeature{"[OPTIONS] UNITS SI", "", kNot,
                 "an old name for LPS that ours reads; the documented format lists the eleven flow units"},
    InputFeature{"[OPTIONS] PRESSURE", "PSI KPA METERS BAR FEET", kEvery, "\nPRESSURE "},
    InputFeature{"[OPTIONS] HEADLOSS", "H-W D-W C-M", kEvery, "HEADLOSS "},
    InputFeature{"[OPTIONS] HYDRAULICS USE SAVE", "", kNot,
                 "names a hydraulics file to write or read, which the saved-file tests run; a generated "
                 "file names no file"},
    InputFeature{"[OPTIONS] QUALITY", "CHEMICAL CHEM AGE TRACE", kEvery, "\nQUALITY "},
    InputFeature{"[OPTIONS] QUALITY NONE", "", kDrawn, nullptr, qualityNone},
    InputFeature{"[OPTIONS] VISCOSITY", "", kDrawn, nullptr, viscosity},
    InputFeature{"[OPTIONS] DIFFUSIVITY", "", kDrawn, nullptr, diffusivity},
    InputFeature{"[OPTIONS] SPECIFIC GRAVITY", "", kDrawn, nullptr, specificGravity},
    InputFeature{"[OPTIONS] TRIALS", "", kEvery, "TRIALS 100"},
    InputFeature{"[OPTIONS] ACCURACY", "", kEvery, "ACCURACY 0.001"},
    InputFeature{"[OPTIONS] HEADERROR", "", kDrawn, nullptr, headError},
    InputFeature{"[OPTIONS] FLOWCHANGE", "", kDrawn, nullptr, flowChange},
    InputFeature{"[OPTIONS] CHECKFREQ", "", kDrawn, nullptr, checkFreq},
    InputFeature{"[OPTIONS] MAXCHECK", "", kDrawn, nullptr, maxCheck},
    InputFeature{"[OPTIONS] DAMPLIMIT", "", kDrawn, nullptr, dampLimit},
    InputFeature{"[OPTIONS] UNBALANCED CONTINUE", "", kEvery, "UNBALANCED "},
    InputFeature{"[OPTIONS] UNBALANCED STOP", "", kDrawn, nullptr, unbalancedStop},
    InputFeature{"[OPTIONS] DEMAND MODEL", "DDA PDA", kEvery, "DEMAND MODEL "},
    InputFeature{"[OPTIONS] MINIMUM PRESSURE", "", kEvery, "MINIMUM PRESSURE "},
    InputFeature{"[OPTIONS] REQUIRED PRESSURE", "", kEvery, "REQUIRED PRESSURE "},
    InputFeature{"[OPTIONS] PRESSURE EXPONENT", "", kEvery, "PRESSURE EXPONENT "},
    InputFeature{"[OPTIONS] PATTERN", "", kEvery, "\nPATTERN PD\n"},
    InputFeature{"[OPTIONS] DEMAND MULTIPLIER", "", kDrawn, nullptr, demandMultiplier},
    InputFeature{"[OPTIONS] EMITTER EXPONENT", "EXPON", kDrawn, nullptr, emitterExponent},
    InputFeature{
        "[OPTIONS] EMITTER BACKFLOW", "", kBeyond,
        "ours reads it as BACKFLOW ALLOWED and writes that form, which both read; the reference refuses "
        "the line",
        emitterBackflow, 200},
    InputFeature{"[OPTIONS] BACKFLOW ALLOWED", "YES NO", kDrawn, nullptr, backflowAllowed},
    InputFeature{"[OPTIONS] TOLERANCE", "", kEvery, "TOLERANCE 0.01"},
    InputFeature{"[OPTIONS] MAP", "", kDrawn, nullptr, mapFile},
    InputFeature{"[OPTIONS] VERIFY", "", kDrawn, nullptr, verify},
    InputFeature{"[OPTIONS] SEGMENTS", "", kDrawn, nullptr, segments},
    InputFeature{"[TIMES] DURATION", "", kEvery, "DURATION "},
    InputFeature{"[TIMES] DURATION long run", "", kDrawn, nullptr, longRun},
    InputFeature{"[TIMES] HYDRAULIC TIMESTEP", "", kDrawn, nullptr, oddHydraulicStep},
    InputFeature{"[TIMES] QUALITY TIMESTEP", "", kDrawn, nullptr, oddQualityStep},
    InputFeature{"[TIMES] RULE TIMESTEP", "", kDrawn, nullptr, ruleTimestep},
    InputFeature{"[TIMES] PATTERN TIMESTEP", "", kDrawn, nullptr, oddPatternStep},
    InputFeature{"[TIMES] PATTERN START", "", kDrawn, nullptr, patternStart},
    InputFeature{"[TIMES] REPORT TIMESTEP", "", kDrawn, nullptr, oddReportStep},
    InputFeature{"[TIMES] REPORT START", "", kDrawn, nullptr, oddReportStart},
    InputFeature{"[TIMES] START CLOCKTIME", "AM PM", kDrawn, nullptr, startClockAmPm},
    InputFeature{"[TIMES] STATISTIC", "AVERAGED AVERAGE AVG MINIMUM MAXIMUM RANGE NONE", kDrawn, nullptr,
                 statistic},
    InputFeature{"[REPORT] STATUS", "YES NO FULL", kDrawn, nullptr, reportStatus},
    InputFeature{"[REPORT] SUMMARY", "", kDrawn, nullptr, reportSummary},
    InputFeature{"[REPORT] ENERGY", "", kEvery, "ENERGY YES"},
    InputFeature{"[REPORT] PAGESIZE", "", kDrawn, nullptr, reportPageSize},
    InputFeature{"[REPORT] MESSAGES", "", kDrawn, nullptr, reportMessages},
    InputFeature{"[REPORT] NODES LINKS", "", kDrawn, nullptr, reportNodesLinks},
    InputFeature{"[REPORT] field", "ALL ELEVATION PRECISION ABOVE BELOW", kDrawn, nullptr, reportFields},
    InputFeature{"[REPORT] unknown directive", "", kBeyond,
                 "ours keeps it to write back (the toolkit's writer and the application's export write "
                 "it); the reference refuses the file",
                 reportUnknownDirective, 200},
    InputFeature{"[REPORT] FILE", "", kNot,
                 "sends the report to a file of the file's choosing; the comparison reads the report where "
                 "each engine is told to write it"},
    InputFeature{"[COORDINATES]", "", kEvery, "[COORDINATES]\n"},
    InputFeature{"[VERTICES]", "", kDrawn, nullptr, vertices},
    InputFeature{"[LABELS]", "", kDrawn, nullptr, labels},
    InputFeature{"[BACKDROP] DIMENSIONS UNITS OFFSET", "", kDrawn, nullptr, backdrop},
    InputFeature{"[BACKDROP] FILE", "", kNot, "names a picture file of the map, which neither engine reads"},
    // Rare rows added later come last: each draws from the rare source after the earlier ones, whose
    // draws stay as they were.
    InputFeature{"[VALVES] without setting", "", kDrawn, nullptr, valveWithoutSetting, 0, 4},
    InputFeature{"[ENERGY] DEMAND CHARGE other than 1", "", kDrawn, nullptr, demandChargeOtherThanOne, 0, 4},
    InputFeature{"[SOURCES] CONCEN paused by its pattern", "", kDrawn, nullptr, concenPausedByItsPattern, 0,
                 4},
    InputFeature{"[END]", "", kEvery, "[END]\n"},
};

constexpr std::array kDocumented{
    // Sections.
    "[TITLE]", "[JUNCTIONS]", "[RESERVOIRS]", "[TANKS]", "[PIPES]", "[PUMPS]", "[VALVES]", "[EMITTERS]",
    "[CURVES]", "[PATTERNS]", "[ENERGY]", "[STATUS]", "[CONTROLS]", "[RULES]", "[DEMANDS]", "[QUALITY]",
    "[REACTIONS]", "[SOURCES]", "[MIXING]", "[OPTIONS]", "[TIMES]", "[REPORT]", "[COORDINATES]", "[VERTICES]",
    "[LABELS]", "[BACKDROP]", "[TAGS]", "[LEAKAGE]", "[END]",
    // Element lines.
    "OPEN", "CLOSED", "CV", "HEAD", "POWER", "SPEED", "PATTERN", "PRV", "PSV", "PBV", "FCV", "TCV", "GPV",
    "PCV", "ACTIVE", "YES", "NO", "NODE", "LINK",
    // [ENERGY], [REACTIONS], [SOURCES], [MIXING].
    "GLOBAL", "PUMP", "PRICE", "EFFIC", "DEMAND", "CHARGE", "ORDER", "BULK", "WALL", "TANK", "LIMITING",
    "POTENTIAL", "ROUGHNESS", "CORRELATION", "CONCEN", "MASS", "FLOWPACED", "SETPOINT", "MIXED", "2COMP",
    "FIFO", "LIFO",
    // [OPTIONS].
    "UNITS", "CFS", "GPM", "MGD", "IMGD", "AFD", "LPS", "LPM", "MLD", "CMS", "CMH", "CMD", "PRESSURE", "PSI",
    "KPA", "METERS", "FEET", "BAR", "HEADLOSS", "H-W", "D-W", "C-M", "HYDRAULICS", "USE", "SAVE", "VISCOSITY",
    "SPECIFIC", "GRAVITY", "TRIALS", "ACCURACY", "FLOWCHANGE", "HEADERROR", "CHECKFREQ", "MAXCHECK",
    "DAMPLIMIT", "UNBALANCED", "STOP", "CONTINUE", "MODEL", "DDA", "PDA", "MINIMUM", "REQUIRED", "EXPONENT",
    "MULTIPLIER", "EMITTER", "BACKFLOW", "QUALITY", "NONE", "CHEMICAL", "AGE", "TRACE", "DIFFUSIVITY",
    "TOLERANCE", "MAP",
    // [TIMES].
    "DURATION", "HYDRAULIC", "TIMESTEP", "RULE", "REPORT", "START", "CLOCKTIME", "STATISTIC", "AVERAGED",
    "MAXIMUM", "RANGE", "AM", "PM",
    // [REPORT].
    "PAGESIZE", "FILE", "STATUS", "SUMMARY", "MESSAGES", "ENERGY", "NODES", "LINKS", "FULL", "ALL",
    "PRECISION", "ABOVE", "BELOW",
    // [CONTROLS] and [RULES].
    "IF", "AT", "TIME", "AND", "OR", "THEN", "ELSE", "PRIORITY", "JUNCTION", "RESERVOIR", "PIPE", "VALVE",
    "SYSTEM", "GRADE", "LEVEL", "FLOW", "SETTING", "FILLTIME", "DRAINTIME", "IS", "NOT", "=", "<>", "<", ">",
    "<=", ">=",
    // [BACKDROP].
    "DIMENSIONS", "OFFSET"};

}  // namespace

std::span<const InputFeature> inputFeatures() {
  return kFeatures;
}

std::vector<std::string> featureWords(const char* name, const char* values) {
  std::vector<std::string> words = SpanningText::words(name);
  for (const std::string& w : SpanningText::words(values))
    words.push_back(w);
  return words;
}

std::span<const char* const> documentedInputKeywords() {
  return kDocumented;
}

bool SpanningNetwork::drew(const std::string& feature) const {
  return std::find(drawn.begin(), drawn.end(), feature) != drawn.end();
}

namespace {

SpanningText baseText(std::uint64_t seed, GeneratedNetwork& network) {
  const NetworkVariant variant = networkVariant(seed);
  network = generatedGrid(seed);
  SpanningText text(network, Units(kFlowUnits[(seed / 3) % kFlowUnits.size()], variant), seed);
  text.replace("[REPORT]", "SUMMARY", "SUMMARY NO");
  text.add("[REPORT]", "ENERGY YES");
  return text;
}

}  // namespace

GeneratedNetwork generatedGrid(std::uint64_t seed) {
  // A few seeds shuffle their grid so that too few loop links are free for the valves: their grid
  // is drawn from the next seed of the same units (and formula) that can hold them.
  for (std::uint64_t grid = seed;; grid += 33) {
    try {
      return generateNetwork(grid, networkVariant(seed));
    } catch (const std::logic_error&) {
    }
  }
}

GeneratedNetwork generateNetworkWith(std::uint64_t seed, const InputFeature& feature) {
  GeneratedNetwork network;
  SpanningText text = baseText(seed, network);
  if (feature.draw != nullptr)
    feature.draw(text);
  network.inpText = text.text();
  return network;
}

SpanningNetwork generateSpanningNetwork(std::uint64_t seed) {
  SpanningNetwork out;
  SpanningText text = baseText(seed, out.network);
  Random rare(seed ^ 0x4A4E5EEDull);
  for (const InputFeature& feature : kFeatures) {
    // The rare rows draw from a source of their own, so that adding one leaves the others' draws.
    if (feature.presence != FeaturePresence::Drawn)
      continue;
    const bool drawn = feature.oneIn == 2 ? text.rng().below(2) == 0 : rare.below(feature.oneIn) == 0;
    if (!drawn)
      continue;
    feature.draw(text);
    out.drawn.emplace_back(feature.name);
  }
  out.network.inpText = text.text();
  return out;
}

}  // namespace velto::test
