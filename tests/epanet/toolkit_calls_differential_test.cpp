// What a script reads through the toolkit's API, call by call, against the reference engine: the
// run's time parameters at every step of hydraulic and quality runs, the hydraulic state a quality
// run reads, and the answers of getters and setters around runs, edits and a closed project.
#include <gtest/gtest.h>
#include <velto_epanet.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "json_value.h"
#include "project.h"
#include "reference_engine.h"
#include "test_paths.h"
#include "toolkit_calls.h"

namespace velto::test {
namespace {

struct CallCase {
  const char* name;
  std::string calls;  // a JSON array of calls; $Name stands for the shared network Name.inp
  // Answers in whole seconds (by their places in the results) that may be one second apart: a
  // time that both engines work out within their solvers' agreement lies on a half second (the
  // figures are at the case).
  std::vector<std::string> secondApart = {};
};

// The time parameters a stepping script reads: reporting periods, hydraulic and quality time,
// halt flag, next tank event and its tank, and EN_timetonextevent.
constexpr const char* kTimeReads =
    R"([["gettime",9],["gettime",11],["gettime",12],["gettime",13],["gettime",14],["gettime",15],)"
    R"(["timetonextevent"]])";

// The time parameters alone.
constexpr const char* kTankEventReads =
    R"([["gettime",9],["gettime",11],["gettime",12],["gettime",13],["gettime",14],["gettime",15]])";

// What a quality run over saved hydraulics reads: reporting periods, hydraulic and quality time.
constexpr const char* kQualityTimeReads = R"([["gettime",9],["gettime",11],["gettime",12]])";

// A hydraulic run stepped by hand, then a quality run over its saved hydraulics, reading the time
// parameters after every step and at the ends.
std::string steppedRuns(const std::string& network, const std::string& prefix = "",
                        const std::string& reads = kTimeReads) {
  const std::string qualityReads = kQualityTimeReads;
  return R"([["open","$)" + network + R"("],)" + prefix + R"(["gettime",14],["gettime",15],)" +
         R"(["openH"],["initH",1],["loopH",)" + reads + R"(],["closeH"],["gettime",9],["gettime",11],)" +
         R"(["openQ"],["initQ",1],["gettime",11],["loopQ",)" + qualityReads +
         R"(],["closeQ"],["gettime",9],)" +
         R"(["gettime",11],["gettime",12],["saveH"],["gettime",9],["solveQ"],["gettime",9]])";
}

// Link flow, velocity, head loss, status and setting, node demand, head and pressure.
std::string hydraulicReads(const std::vector<int>& links, const std::vector<int>& nodes) {
  std::string reads;
  for (const int k : links) {
    for (const int code : {8, 9, 10, 11, 12, 13, 16, 17})
      reads += R"(["getlink",)" + std::to_string(k) + "," + std::to_string(code) + "],";
  }
  for (const int n : nodes) {
    for (const int code : {9, 10, 11, 24})
      reads += R"(["getnode",)" + std::to_string(n) + "," + std::to_string(code) + "],";
  }
  reads.pop_back();
  return "[" + reads + "]";
}

// The usual script: EN_solveH, then a quality run reading hydraulic values at every step.
std::string qualityReading(const std::string& network, const std::vector<int>& links,
                           const std::vector<int>& nodes, const std::string& prefix = "") {
  return R"([["open","$)" + network + R"("],)" + prefix + R"(["solveH"],["openQ"],["initQ",0],["loopQ",)" +
         hydraulicReads(links, nodes) + "]," + R"(["closeQ"]])";
}

std::vector<CallCase> timeCases() {
  const std::string shortRun = R"(["settime",0,7200],)";
  return {
      {"Net1", steppedRuns("Net1")},
      {"Net3", steppedRuns("Net3")},
      {"Net6TwoHours", steppedRuns("Net6", shortRun, kTankEventReads)},
      {"TankControls1", steppedRuns("tank_controls_1")},
      {"TankControls2", steppedRuns("tank_controls_2")},
  };
}

std::vector<CallCase> qualityHydraulicsCases() {
  return {
      {"Net1", qualityReading("Net1", {2, 10, 13}, {2, 10, 11})},
      {"Net3", qualityReading("Net3", {1, 50, 118, 119}, {1, 40, 95, 97})},
      {"TankControls2", qualityReading("tank_controls_2", {1, 2, 3}, {1, 3, 4})},
  };
}

// The next event at every step of a quality run over the hydraulics EN_solveH saved.
std::string qualityRunEvents(const std::string& network, const std::string& prefix = "") {
  return R"([["open","$)" + network + R"("],)" + prefix + R"(["solveH"],["openQ"],["initQ",0],)" +
         R"(["loopQ",[["gettime",14],["gettime",15],["timetonextevent"]]],["closeQ"]])";
}

std::vector<CallCase> qualityEventCases() {
  return {
      {"Net1", qualityRunEvents("Net1")},
      {"Net3", qualityRunEvents("Net3")},
      // A timer closing a link a quarter-hour before the period's end: the reference counts it from
      // the end of the loaded period, the hydraulic time it reports.
      {"Net3TimerInsideAPeriod", qualityRunEvents("Net3", R"(["addcontrol",2,10,0,0,53100],)")},
      // At 0:46:51 the next tank event is TANK-3354 filling, from the volume the hydraulic run
      // left at 2:00 over the inflow of the period: 965.5075 s in the reference, 965.4997 s here.
      // The volumes at 2:00 are 0.015 ft3 apart of 64,792 (2.4e-7), which the solvers' inflows
      // into the tank at 0:00 explain (1016.1164 and 1016.1173 gpm, within their accuracy of
      // 1e-3); with the tanks' volumes a bit off the reference's, this run gave 965.5007 s.
      {"Net6TwoHours",
       qualityRunEvents("Net6", R"(["settime",0,7200],)"),
       {"results[5][6][2][0]", "results[5][6][5][0]"}},
      {"TankControls1", qualityRunEvents("tank_controls_1")},
      {"TankControls2", qualityRunEvents("tank_controls_2")},
  };
}

// A network built by calls (LPS, Chezy-Manning): reservoir R (node 3, head 10) feeds junction A
// through pipe 1, and pipes 2 and 3 join A to junction B (node 2), which draws 0.27 L/s; `calls`
// follow.
std::string parallelLinks(const std::string& calls) {
  return R"([["init",5,2],["addnode","A",0],["addnode","B",0],["addnode","R",1],["addlink","P1",1,"R","A"],)"
         R"(["addlink","P2",1,"A","B"],["addlink","P3",1,"A","B"],["setnode",3,0,10],["setnode",2,1,0.27],)" +
         calls + "]";
}

// How the flow to B splits between links 2 and 3.
constexpr const char* kSplit = R"(["solveH"],["getlink",2,8],["getlink",3,8])";

std::vector<CallCase> answerCases() {
  return {
      {"UnconnectedReservoir", R"([["open","$Net1"],["addnode","x1",1],["solveH"],["getnode",12,10]])"},
      {"ReservoirLeftAlone", R"([["open","$Net1"],["deletenode",1,0],["solveH"]])"},
      // Tank 2 without links: added, its pipe 110 deleted, or junction 12 and its pipes deleted.
      {"UnconnectedTank", R"([["open","$Net1"],["addnode","x1",2],["solveH"],["getnode",12,10]])"},
      {"TankLeftAlone", R"([["open","$Net1"],["deletelink",7,0],["solveH"],["getnode",11,10],)"
                        R"(["getnode",11,9]])"},
      {"TankJunctionDeleted", R"([["open","$Net1"],["deletenode",3,0],["solveH"],["getnode",10,10]])"},
      {"ResultIndex", R"([["open","$Net1"],["getresultindex",0,5],["getresultindex",1,5],["solveH"],)"
                      R"(["getresultindex",0,5],["getresultindex",1,5],["getresultindex",0,11],)"
                      R"(["getresultindex",1,13],["getresultindex",0,12],["getresultindex",2,1]])"},
      // A pipe in a control becomes a check-valve pipe: refused while the control uses it.
      {"RetypedPipeInAControl",
       R"([["open","$Net1"],["addcontrol",0,1,1,11,10],["setlinktype",1,0,1],["ids"],)"
       R"(["setlinktype",1,0,0],["ids"],["setlinktype",1,1,1],["ids"]])"},
      // A pipe made a valve and back takes the new type's diameter and minor loss, not the old
      // link's: with small Chezy-Manning flows the valve's and its parallel pipe's flows show it.
      {"RetypedLinkTakesTheNewTypesValues",
       parallelLinks(R"(["setlink",1,0,300],["setlink",2,0,100],["setlink",2,1,426],["setlink",3,0,150],)"
                     R"(["setlink",3,3,2],["setlink",3,1,300],["setlinktype",3,7,0],["getlink",3,0],)"
                     R"(["getlink",3,3],)" +
                     std::string(kSplit) + R"(,["setlinktype",3,1,0],["getlink",3,0],["getlink",3,3],)" +
                     kSplit +
                     R"(,["setlinktype",3,5,0],["setlinktype",3,0,0],["getlink",3,0],["getlink",3,3],)"
                     R"(["getlink",3,1],)" +
                     kSplit)},
      // A closed pipe made a check-valve pipe starts open; its parallel pipe, closed and retyped
      // too, then shares the flow.
      {"ClosedPipeRetypedAsCheckValve",
       parallelLinks(R"(["setlink",2,0,857],["setlink",2,1,805],["setlink",3,0,278],["setlink",3,1,722],)"
                     R"(["setlink",2,4,0],["setlink",3,4,0],["setlinktype",2,0,0],["getlink",2,4],)" +
                     std::string(kSplit) + R"(,["setlinktype",3,0,1],["getlink",3,4],["getlink",3,11],)" +
                     kSplit + R"(,["setlinktype",2,1,0],["getlink",2,4],)" + kSplit)},
      // A double quote inside an ID is part of it; first, it is refused.
      {"IdsHoldingAQuote",
       R"([["open","$Net1"],["addnode","\"J",0],["addnode","J\"",0],["addnode","a\"b\"c",0],)"
       R"(["setnodeid",1,"x\"y"],["setlinkid",1,"\"p"],["setlinkid",2,"p\""],["ids"]])"},
      {"ClosedProject", R"([["open","$Net1"],["close"],["getcount",0],["getcount",2],["solveH"]])"},
      {"HydraulicsReopened", R"([["open","$Net1"],["solveH"],["openH"],["closeH"],["solveQ"]])"},
      {"HydraulicsReinitialised", R"([["open","$Net1"],["solveH"],["openH"],["initH",0],["closeH"],)"
                                  R"(["solveQ"]])"},
      {"PumpCurveType", R"([["open","$Net1"],["getcurvetype",1],["solveH"],["getcurvetype",1]])"},
      {"Net3CurveTypes", R"([["open","$Net3"],["getcurvetype",1],["getcurvetype",2],["solveH"],)"
                         R"(["getcurvetype",1],["getcurvetype",2]])"},
      {"EnergyOfEveryLink", R"([["open","$Net1"],["setlink",3,4,0],["solveH"],)"
                            R"(["getlink",1,13],["getlink",1,16],["getlink",1,17],)"
                            R"(["getlink",3,13],["getlink",3,16],["getlink",3,17],)"
                            R"(["getlink",13,13],["getlink",13,16],["getlink",13,17]])"},
      {"InitialisedDemandModel", R"([["init",1,0],["getdemandmodel"],["init",6,0],["getdemandmodel"],)"
                                 R"(["open","$Net1"],["getdemandmodel"]])"},
      {"QualityRunEvents", R"([["open","$Net1"],["solveH"],["timetonextevent"],)"
                           R"(["openQ"],["initQ",0],["timetonextevent"],["runQ"],["timetonextevent"],)"
                           R"(["nextQ"],["timetonextevent"],["closeQ"]])"},
      // Nodes added after a run, read through the next event (which must not read the run's
      // arrays, sized for the network before the additions).
      {"EventsAfterAdditions", R"([["open","$Net1"],["solveH"],["addnode","j1",0],["timetonextevent"],)"
                               R"(["gettime",14],["gettime",15],["addnode","t1",2],["timetonextevent"],)"
                               R"(["gettime",14],["gettime",15],["addlink","p1",1,"j1","t1"],)"
                               R"(["timetonextevent"],["solveH"],["timetonextevent"]])"},
      {"NextQBeforeRunQ", R"([["open","$Net1"],["solveH"],["openQ"],["initQ",0],["nextQ"],["runQ"],)"
                          R"(["nextQ"],["closeQ"]])"},
      {"RefusedSettings", R"([["open","$Net1"],["setoption",1,1e-300],["setoption",1,1e-9],)"
                          R"(["setoption",1,1e-8],["setoption",1,0.1],["setoption",1,0.11],["getoption",1],)"
                          R"(["setlink",3,4,1e30],["setlink",3,4,2],["setlink",3,4,-1],)"
                          R"(["setlink",3,4,0.5],["getlink",3,4],["setlink",13,4,2],)"
                          R"(["settime",13,1],["settime",13,0],["gettime",13],)"
                          R"(["setreport","garbage"],["setreport",""],["setreport","FOO BAR"],)"
                          R"(["setreport","NODES ALL"],["setreport","PAGE 5"]])"},
      // Control times beyond any run, and a clock time past midnight: what each call answers and
      // keeps, the step times of a run, and the saved file opened again with the times it holds.
      {"ControlTimesOutOfRange",
       R"([["open","$Net1"],["addcontrol",2,13,0,0,1e30],["getcontrol",3],["addcontrol",3,9,1,0,1e20],)"
       R"(["getcontrol",4],["addcontrol",2,9,0,0,1e20],["getcontrol",5],["addcontrol",3,9,0,0,1e30],)"
       R"(["getcontrol",6],["setcontrol",1,2,13,1,0,1e30],["getcontrol",1],["setcontrol",2,3,13,0,0,1e20],)"
       R"(["getcontrol",2],["addcontrol",3,9,0,0,90000],["getcontrol",7],["addcontrol",2,9,1,0,2147483647.5],)"
       R"(["getcontrol",8],["savereopen"],["openH"],["initH",0],["loopH",[]],["closeH"]])"},
      // A pump without a head curve, made so by a change of type or added: the run is refused.
      {"PumpWithoutAHeadCurve",
       R"([["open","$Net1"],["setlinktype",12,2,0],["solveH"],["openH"],["initH",0],["runH"],["closeH"],)"
       R"(["addnode","x",0],["addlink","pz",2,"10","x"],["solveH"]])"},
      {"ReportDirectives",
       R"([["open","$Net1"],["setreport","FILE out.rpt"],["setreport","FILE"],["setreport","FILE  "],)"
       R"(["setreport","F-FACTOR PRECISION 2.5"],)"
       R"(["setreport","STATE BELOW 1"],["setreport","QUALITY ABOVE 2"],["setreport","NODES 10 11"],)"
       R"(["setreport","LINKS NONE"],["setreport","ENERGY YES"],["setreport","STATUS FULL"],)"
       R"(["setreport","SUMMARY NO"],["setreport","MESSAGES NO"],["setreport","VELOCITY PRECISION 3"],)"
       R"(["setreport","ELEVATION YES"],["setreport","REACTION BELOW 3"],["setreport","SETTING ABOVE 1"],)"
       R"(["setreport","FRICTION NO"],["setreport","LENGTH YES"],["setreport","PAGESIZE 5"],)"
       R"(["setreport","NODES 10 99"],["setreport","LINKS ALL"]])"},
      {"ReportPeriods", R"([["open","$Net1"],["settime",5,5400],["settime",6,1800],["solveH"],["saveH"],)"
                        R"(["gettime",9],["settime",0,0],["solveH"],["saveH"],["gettime",9],)"
                        R"(["settime",0,7200],["settime",6,9000],["solveH"],["saveH"],["gettime",9]])"},
      {"TakenTimes", R"([["open","$Net1"],["settime",10,86400],["gettime",10],["settime",10,90000],)"
                     R"(["gettime",10],["solveH"],["openQ"],["initQ",0],["runQ"],["settime",12,500],)"
                     R"(["gettime",12],["nextQ"],["gettime",12],["closeQ"]])"},
  };
}

// Options and time parameters a script sets, and the run's reporting periods: reaction orders and
// pattern options out of range, the quality step below a new hydraulic step, the hydraulic and
// quality times written, an averaged report, and a duration that is no multiple of the report step.
std::vector<CallCase> setterCases() {
  return {
      // A negative bulk or tank order, which the reference refuses, is taken here: Michaelis-Menten
      // kinetics, which the run road sets through calls.
      {"OrdersAndPatternOptions",
       R"([["open","$Net1"],["setoption",19,-1],["setoption",21,-1],["setoption",20,-1],["setoption",10,-1],["setoption",23,-1],)"
       R"(["setoption",10,-0.5],["setoption",23,-0.4],["setoption",10,1.6],["setoption",23,5],)"
       R"(["setoption",20,0.5],["setoption",20,2],["getoption",20],["getoption",10],["getoption",23],)"
       R"(["setoption",19,3],["setoption",21,2],["setoption",20,1],["setoption",10,0],["setoption",23,1.4],)"
       R"(["getoption",19],["getoption",20],["getoption",21],["getoption",10],["getoption",23]])"},
      {"QualityStepBelowHydraulicStep",
       R"([["open","$Net1"],["settime",1,60],["gettime",2],["settime",2,600],["gettime",2],)"
       R"(["settime",1,3600],["gettime",2],["settime",1,100],["settime",2,30],["gettime",2],)"
       R"(["settime",1,20],["gettime",2],["solveH"],["solveQ"],["gettime",2]])"},
      {"RunTimesWritten",
       R"([["open","$Net1"],["settime",11,100],["gettime",11],["openH"],["gettime",11],["initH",0],)"
       R"(["gettime",11],["runH"],["nextH"],["settime",11,36000],["gettime",11],["runH"],["nextH"],["runH"],)"
       R"(["getnode",10,10],["closeH"],["gettime",11],["settime",12,500],["gettime",12],["solveH"],)"
       R"(["openQ"],["gettime",12],["initQ",0],["gettime",12],["settime",9,5],["settime",13,1],)"
       R"(["settime",14,1],["settime",15,1]])"},
      {"ClockMovedBackAndPastTheEnd",
       R"([["open","$Net1"],["openH"],["initH",1],["runH"],["nextH"],["runH"],["nextH"],["settime",11,0],)"
       R"(["loopH",[["gettime",11],["getnode",11,10]]],["closeH"],["solveQ"],["openH"],)"
       R"(["initH",0],["runH"],["settime",11,2147483647],["runH"],["nextH"],["closeH"]])"},
      // Status checks as far apart as an int holds: a trial's number plus the frequency overflows
      // nothing, and the run checks its check valve only where it converges, as the reference's.
      {"HugeStatusCheckFrequency",
       R"([["open","$cv_controls"],["setoption",15,1e10],["getoption",15],["setoption",16,1e10],)"
       R"(["getoption",16],["openH"],["initH",0],)"
       R"(["loopH",[["getnode",1,10],["getnode",2,10],["getlink",1,8],["getstatistic",0]]],["closeH"]])"},
      {"AveragedReport", R"([["open","$Net3"],["settime",0,1296000],["settime",6,1123200],["settime",8,1],)"
                         R"(["solveH"],["saveH"],["gettime",9],["solveQ"],["gettime",9]])"},
      {"DurationBetweenReports",
       R"([["open","$Net1"],["settime",0,46800],["settime",5,3000],["solveH"],["saveH"],["gettime",9],)"
       R"(["openQ"],["initQ",0],["loopQ",[["gettime",9],["gettime",12]]],["closeQ"],["gettime",9],["solveQ"],)"
       R"(["gettime",9]])"},
  };
}

// Every node and link property of the given nodes and links (with their quality or not), every
// option, time parameter and statistic.
std::string everyGetter(const std::vector<int>& nodes, const std::vector<int>& links, bool quality) {
  std::string reads;
  for (const int n : nodes) {
    for (int code = EN_ELEVATION; code <= EN_FULLDEMAND; ++code) {
      if (quality || code != EN_QUALITY)
        reads += R"(["getnode",)" + std::to_string(n) + "," + std::to_string(code) + "],";
    }
  }
  for (const int k : links) {
    for (int code = EN_DIAMETER; code <= EN_VALVE_TYPE; ++code) {
      if (quality || code != EN_LINKQUAL)
        reads += R"(["getlink",)" + std::to_string(k) + "," + std::to_string(code) + "],";
    }
  }
  for (int code = EN_TRIALS; code <= EN_STATUS_REPORT; ++code)
    reads += R"(["getoption",)" + std::to_string(code) + "],";
  for (int code = EN_DURATION; code <= EN_NEXTEVENTTANK; ++code)
    reads += R"(["gettime",)" + std::to_string(code) + "],";
  for (int code = EN_ITERATIONS; code <= EN_LEAKAGELOSS; ++code)
    reads += R"(["getstatistic",)" + std::to_string(code) + "],";
  reads.pop_back();
  return reads;
}

// The getters after EN_solveH and after EN_solveQ. (Before a run the reference leaves the current
// values unset, and before a quality run its qualities are 0 where ours are the initial ones.)
std::string gettersAroundRuns(const std::string& network, const std::vector<int>& nodes,
                              const std::vector<int>& links) {
  return R"([["open","$)" + network + R"("],["solveH"],)" + everyGetter(nodes, links, false) +
         R"(,["solveQ"],)" + everyGetter(nodes, links, true) + "]";
}

std::vector<CallCase> getterCases() {
  return {
      {"Net1", gettersAroundRuns("Net1", {1, 10, 11}, {1, 13})},
      {"Net3", gettersAroundRuns("Net3", {1, 92, 95, 97}, {1, 118, 119})},
      {"TankControls2", gettersAroundRuns("tank_controls_2", {1, 2, 3, 4}, {1, 2, 3})},
  };
}

// Irregular sequences of additions, deletions, retyping and renaming of nodes and links (some
// refused: unknown or duplicate IDs, indices past the end, conditional deletions of what controls
// the network's controls use, valves a tank or another valve refuses), with every ID, the index found for it,
// each type and end nodes read after every few edits: the edits move only the entries they change in the ID
// indices, which must answer as the reference, which finds IDs its own way.
std::vector<CallCase> randomEditCases(const std::string& network, int nodes, int links, int count,
                                      std::uint32_t seed) {
  std::mt19937 random(seed);
  const auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  std::vector<CallCase> cases;
  for (int c = 0; c < count; ++c) {
    // IDs the edits name: some of the network's own (by their index, read back first) and the
    // added ones, some of them deleted or renamed since.
    std::vector<std::string> names;
    // No trace node: the reference leaves its trace node's index where it was when a junction is
    // added before it.
    std::string calls = R"([["open","$)" + network + R"("],["setqualtype",0,"","",""],["ids"])";
    const int edits = pick(4, 30);
    for (int e = 0; e < edits; ++e) {
      const std::string tag = std::to_string(c) + "_" + std::to_string(e);
      const auto anyNode = [&]() -> std::string {
        if (names.empty() || pick(0, 2) == 0)
          return "__index__";
        return names[static_cast<std::size_t>(pick(0, static_cast<int>(names.size()) - 1))];
      };
      std::string call;
      switch (pick(0, 8)) {
        case 0:
        case 1: {
          const std::string id = pick(0, 9) == 0 && !names.empty() ? names.front() : "n" + tag;
          names.push_back(id);
          call = R"(["addnode",")" + id + R"(",)" + std::to_string(pick(0, 2)) + "]";
          break;
        }
        case 2:
        case 3: {
          std::string from = anyNode(), to = anyNode();
          // A network's own node by its place in the first read: Net1's and Net3's first IDs.
          if (from == "__index__")
            from = network == "Net1" ? "1" + std::to_string(pick(0, 3)) : "1" + std::to_string(pick(0, 99));
          if (to == "__index__")
            to = network == "Net1" ? "2" + std::to_string(pick(1, 3)) : "2" + std::to_string(pick(0, 99));
          // (A link from a node to itself is left out: the reference takes it as a valve.)
          if (from != to)
            call = R"(["addlink","l)" + tag + R"(",)" + std::to_string(pick(0, 8)) + R"(,")" + from +
                   R"(",")" + to + R"("])";
          break;
        }
        case 4: {
          const int node = pick(1, nodes + 2);
          const int action = pick(0, 1);
          call = R"(["deletenode",)" + std::to_string(node) + "," + std::to_string(action) + "]";
          break;
        }
        case 5: {
          const int link = pick(1, links + 2);
          const int action = pick(0, 1);
          call = R"(["deletelink",)" + std::to_string(link) + "," + std::to_string(action) + "]";
          break;
        }
        case 6:
        case 7: {
          const int link = pick(1, links + 2);
          const int type = pick(0, 8);
          const int action = pick(0, 1);
          call = R"(["setlinktype",)" + std::to_string(link) + "," + std::to_string(type) + "," +
                 std::to_string(action) + "]";
          break;
        }
        case 8:
          call = pick(0, 1) == 0
                     ? R"(["setnodeid",)" + std::to_string(pick(1, nodes)) + R"(,"r)" + tag + R"("])"
                     : R"(["setlinkid",)" + std::to_string(pick(1, links)) + R"(,"r)" + tag + R"("])";
          break;
      }
      if (!call.empty())
        calls += "," + call;
      if (pick(0, 3) == 0)
        calls += R"(,["ids"])";
    }
    calls += R"(,["ids"]])";
    cases.push_back({"random edits", calls});
  }
  return cases;
}

// Three tanks (US units): T1 (node 4) a cylinder with a minimum volume of its own, T2 (node 5) on
// volume curve VC (levels 2 to 24 ft), T3 (node 6) a cylinder whose minimum volume is its bottom's.
// (US units: after EN_VOLCURVE the reference works the nominal area out of the curve's values as
// if they were feet, so in SI units its diameter is not the one its own reader gives the tank.)
constexpr const char* kTankSetterNetwork = R"([JUNCTIONS]
 J1  10  50
 J2  12  30
[RESERVOIRS]
 R1  200
[TANKS]
 T1  60  12  3    24  40  7800
 T2  70  9   3    21  30  900   VC
 T3  50  6   1.5  18  25  0
[PIPES]
 P1 R1 J1 1500 12 100
 P2 J1 T1 1200 8 100
 P3 J1 J2 900 8 100
 P4 J2 T2 900 6 100
 P5 J2 T3 600 6 100
[CURVES]
 VC 2 500
 VC 12 3000
 VC 24 7000
 VC2 0 0
 VC2 30 5000
[TIMES]
 Duration 12:00
 Hydraulic Timestep 1:00
[END]
)";

// Each setter of `node` in `sets` (node code value) followed by every level and volume field of
// the tank; with `run`, a hydraulic run after them reading the tanks' heads and volumes.
// `before`: calls right after the open (each after a comma).
std::string tankSetters(int node, const std::vector<std::array<double, 2>>& sets, bool run,
                        const std::string& before = "") {
  const std::string tank = std::to_string(node);
  std::string reads;
  for (const int code : {EN_ELEVATION, EN_TANKLEVEL, EN_INITVOLUME, EN_TANKDIAM, EN_MINVOLUME, EN_VOLCURVE,
                         EN_MINLEVEL, EN_MAXLEVEL, EN_MAXVOLUME})
    reads += R"(,["getnode",)" + tank + "," + std::to_string(code) + "]";
  std::string calls = R"([["open","$tanks"])" + before + reads;
  for (const auto& [code, value] : sets) {
    std::ostringstream text;
    text << std::setprecision(17) << value;
    calls += R"(,["setnode",)" + tank + "," + std::to_string(static_cast<int>(code)) + "," + text.str() +
             "]" + reads;
  }
  if (run)
    calls += R"(,["openH"],["initH",0],["loopH",[["getnode",4,10],["getnode",4,24],["getnode",5,10],)"
             R"(["getnode",5,24],["getnode",6,10],["getnode",6,24],["timetonextevent"]]],["closeH"])";
  return calls + "]";
}

std::vector<CallCase> tankSetterCases() {
  return {
      // A minimum level leaves every volume as it was, the run starting from the old initial one.
      {"MinimumLevelKeepsTheVolumes", tankSetters(4, {{EN_MINLEVEL, 2}}, true)},
      // Lowered, the kept maximum volume is reached below the maximum level: the tank is full only at
      // its level, and the volume stays at the limit while it fills on.
      {"MinimumLevelOfABottomVolume", tankSetters(6, {{EN_MINLEVEL, 1}, {EN_MINLEVEL, 0.5}}, true)},
      {"MinimumLevelRaised", tankSetters(6, {{EN_MINLEVEL, 3}}, true)},
      // On a curve the minimum volume is the curve's at the new level; below the curve it is refused.
      {"MinimumLevelOnACurve", tankSetters(5, {{EN_MINLEVEL, 2.5}, {EN_MINLEVEL, 1}}, true)},
      // The initial level works out the initial volume alone, the maximum level the maximum one.
      {"InitialLevelAfterAMinimumLevel", tankSetters(4, {{EN_MINLEVEL, 2}, {EN_TANKLEVEL, 12}}, true)},
      {"MaximumLevelAfterAMinimumLevel", tankSetters(4, {{EN_MINLEVEL, 2}, {EN_MAXLEVEL, 22}}, true)},
      {"LevelsOnACurve", tankSetters(5, {{EN_TANKLEVEL, 12}, {EN_MAXLEVEL, 24}, {EN_MAXLEVEL, 24.5}}, true)},
      // A diameter keeps a cylinder's minimum volume, and takes a tank off its curve.
      {"DiameterKeepsTheMinimumVolume", tankSetters(4, {{EN_TANKDIAM, 50}}, true)},
      {"DiameterOfABottomVolume", tankSetters(6, {{EN_MINLEVEL, 1}, {EN_TANKDIAM, 20}}, true)},
      {"DiameterTakesATankOffItsCurve", tankSetters(5, {{EN_TANKDIAM, 20}, {EN_VOLCURVE, 1}}, true)},
      // A minimum volume of 0 is the bottom's; a tank on a curve refuses one.
      {"MinimumVolume", tankSetters(4, {{EN_MINVOLUME, 5000}, {EN_MINLEVEL, 2}, {EN_MINVOLUME, 0}}, true)},
      {"MinimumVolumeOnACurve", tankSetters(5, {{EN_MINVOLUME, 100}, {EN_MINVOLUME, 0}}, false)},
      // A curve is refused where it does not span the tank's levels, and 0 or past the last one.
      {"VolumeCurve", tankSetters(6,
                                  {{EN_VOLCURVE, 1},
                                   {EN_MINLEVEL, 2},
                                   {EN_VOLCURVE, 1},
                                   {EN_VOLCURVE, 0},
                                   {EN_VOLCURVE, 3},
                                   {EN_VOLCURVE, -1},
                                   {EN_VOLCURVE, 1.6}},
                                  true)},
      // A tank's curve keeps its points against none, and a new curve keeps its single point (1, 1),
      // which spans none of the tank's levels.
      {"CurveOfNoPoints", tankSetters(5, {{EN_MINLEVEL, 2.5}, {EN_MAXLEVEL, 24}}, true,
                                      R"(,["setcurve",1,[],[],0],["getcurvelen",1])")},
      {"NewCurveOfOnePoint", tankSetters(5, {{EN_VOLCURVE, 3}, {EN_MINLEVEL, 2.5}}, false,
                                         R"(,["addcurve","VN"],["setcurve",3,[],[],0],["getcurvelen",3])")},
      // An elevation keeps the levels and the volumes.
      {"ElevationOfATank", tankSetters(4, {{EN_MINLEVEL, 2}, {EN_ELEVATION, 65}}, true)},
      {"ElevationOfATankOnACurve", tankSetters(5, {{EN_ELEVATION, 75}}, true)},
      {"RefusedValues", tankSetters(4,
                                    {{EN_MINLEVEL, -1},
                                     {EN_MINLEVEL, 13},
                                     {EN_MAXLEVEL, -1},
                                     {EN_MAXLEVEL, 11},
                                     {EN_TANKLEVEL, 30},
                                     {EN_TANKLEVEL, 2},
                                     {EN_TANKLEVEL, -1},
                                     {EN_TANKDIAM, 0},
                                     {EN_TANKDIAM, -1},
                                     {EN_MINVOLUME, -1}},
                                    false)},
  };
}

std::string withPaths(std::string text) {
  for (std::size_t at = text.find("\"$"); at != std::string::npos; at = text.find("\"$", at + 1)) {
    const std::size_t end = text.find('"', at + 1);
    const std::string name = text.substr(at + 2, end - at - 2);
    text.replace(at + 1, end - at - 1, sharedNetwork(name + ".inp").string());
  }
  return text;
}

// Whole numbers (codes, times, indices, statuses) exactly; other numbers as the differential tests
// compare hydraulic values.
bool sameNumber(double ours, double theirs) {
  if (std::isnan(ours) || std::isnan(theirs))
    return std::isnan(ours) && std::isnan(theirs);
  if (ours == std::floor(ours) && theirs == std::floor(theirs))
    return ours == theirs;
  return std::fabs(ours - theirs) <= 1.0e-3 + 1.0e-4 * std::fabs(theirs);
}

// The places where the two answers differ, with both values, the first `limit` of them; at the
// places `secondApart` lists, whole numbers may be one apart.
void differences(const Json& ours, const Json& theirs, const std::string& where,
                 std::vector<std::string>& out, const std::vector<std::string>& secondApart = {},
                 std::size_t limit = 12) {
  if (out.size() >= limit)
    return;
  const auto differs = [&](const std::string& what) {
    out.push_back(where + what + ": ours " + toJsonText(ours).substr(0, 300) + ", reference " +
                  toJsonText(theirs).substr(0, 300));
  };
  if (ours.isNumber() && theirs.isNumber()) {
    const double a = ours.asNumber(), b = theirs.asNumber();
    const bool tie = std::find(secondApart.begin(), secondApart.end(), where) != secondApart.end() &&
                     a == std::floor(a) && b == std::floor(b) && std::fabs(a - b) == 1.0;
    if (!tie && !sameNumber(a, b))
      differs("");
    return;
  }
  if (ours.isArray() && theirs.isArray()) {
    if (ours.size() != theirs.size())
      return differs(" (length)");
    for (std::size_t k = 0; k < ours.size(); ++k)
      differences(ours.at(k), theirs.at(k), where + "[" + std::to_string(k) + "]", out, secondApart, limit);
    return;
  }
  if (toJsonText(ours) != toJsonText(theirs))
    differs("");
}

void expectSameAnswers(const std::vector<CallCase>& cases) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const ScratchDir scratch = makeScratchDir("velto-toolkit-calls");
  std::vector<std::string> callLists;
  for (const CallCase& c : cases)
    callLists.push_back(withPaths(c.calls));
  const AnswersOfBoth both = answerOnBoth(callLists, scratch.path());
  ASSERT_TRUE(both.error.empty()) << both.error;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    std::vector<std::string> found;
    differences(both.ours[k], both.theirs[k], "results", found, cases[k].secondApart);
    std::string listed;
    for (const std::string& d : found)
      listed += "\n  " + d;
    EXPECT_TRUE(found.empty()) << cases[k].name << ", where the answers differ:" << listed;
  }
}

TEST(ToolkitCalls, TimeParametersFollowTheRunAsInTheReference) {
  expectSameAnswers(timeCases());
}

TEST(ToolkitCalls, QualityRunReadsTheHydraulicsOfItsTimeAsTheReference) {
  expectSameAnswers(qualityHydraulicsCases());
}

TEST(ToolkitCalls, QualityRunReadsTheNextEventAsTheReference) {
  expectSameAnswers(qualityEventCases());
}

TEST(ToolkitCalls, AnswersAroundRunsAndEditsAgreeWithTheReference) {
  expectSameAnswers(answerCases());
}

TEST(ToolkitCalls, SettersAndTimeParametersAnswerAsTheReference) {
  expectSameAnswers(setterCases());
}

TEST(ToolkitCalls, TankSettersHoldTheVolumesAsTheReference) {
  const ScratchDir scratch = makeScratchDir("velto-tank-setters");
  const std::filesystem::path network = scratch.path() / "tanks.inp";
  std::ofstream(network) << kTankSetterNetwork;
  std::vector<CallCase> cases = tankSetterCases();
  for (CallCase& c : cases) {
    const std::size_t at = c.calls.find("$tanks");
    c.calls.replace(at, 6, network.string());
  }
  expectSameAnswers(cases);
}

// No reader or setter leaves a curve without a point (the reader refuses a curve's line without
// its point, EN_setcurve refuses zero points), yet a tank's level setters must not read a point
// that is not there: they refuse the level, as EN_VOLCURVE refuses such a curve.
TEST(ToolkitCalls, LevelSettersRefuseALevelOnACurveWithoutPoints) {
  const ScratchDir scratch = makeScratchDir("velto-tank-setters");
  const std::filesystem::path network = scratch.path() / "tanks.inp";
  std::ofstream(network) << kTankSetterNetwork;
  EN_Project ph = nullptr;
  ASSERT_EQ(EN_createproject(&ph), 0);
  ASSERT_EQ(EN_open(ph, network.string().c_str(), "", ""), 0);
  int curve = 0;
  ASSERT_EQ(EN_getcurveindex(ph, "VC", &curve), 0);
  epanet::Curve& vc = ph->project.net.curves[curve];
  std::vector<double>().swap(vc.X);
  std::vector<double>().swap(vc.Y);
  const int tank = 5;
  std::array<double, 2> before{};
  ASSERT_EQ(EN_getnodevalue(ph, tank, EN_MINLEVEL, &before[0]), 0);
  ASSERT_EQ(EN_getnodevalue(ph, tank, EN_MAXLEVEL, &before[1]), 0);
  EXPECT_EQ(EN_setnodevalue(ph, tank, EN_MINLEVEL, 2.5), 225);
  EXPECT_EQ(EN_setnodevalue(ph, tank, EN_MAXLEVEL, 24), 225);
  std::array<double, 2> after{};
  EXPECT_EQ(EN_getnodevalue(ph, tank, EN_MINLEVEL, &after[0]), 0);
  EXPECT_EQ(EN_getnodevalue(ph, tank, EN_MAXLEVEL, &after[1]), 0);
  EXPECT_EQ(after, before);
  EN_deleteproject(ph);
}

// A network of `count` random tanks on one junction fed by a reservoir, in CMH or GPM, every
// tank a cylinder or every one on one volume curve; numbers have 0 to 3 decimals, as users write
// them, and a cylinder's minimum volume is 0 (its bottom's) four times in ten.
struct RandomTanks {
  std::string inp;
  bool onCurve = false;
  int count = 0;
};

RandomTanks randomTanks(std::uint32_t seed, bool si, bool onCurve, int count) {
  std::mt19937 rng(seed);
  const auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(rng);
  };
  const auto written = [&](double value, int fewestDecimals = 0) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(std::uniform_int_distribution<int>(fewestDecimals, 3)(rng))
         << value;
    return text.str();
  };
  const auto number = [](const std::string& text) { return std::stod(text); };
  std::string tanks, pipes = " P0 R1 J1 100 12 100\n";
  for (int t = 0; t < count; ++t) {
    const std::string id = "T" + std::to_string(t);
    const std::string minimum = written(uniform(0.0, 5.0));
    const std::string initial = written(number(minimum) + uniform(0.0, 10.0), 1);
    const std::string maximum = written(number(initial) + uniform(0.1, 10.0), 1);
    const std::string volume = uniform(0.0, 1.0) < 0.4 ? written(uniform(1.0, 500.0)) : "0";
    const std::string elevation = written(uniform(0.0, 120.0));
    const std::string diameter = written(uniform(1.0, 40.0));
    tanks += " " + id + " " + elevation + " " + initial + " " + minimum + " " + maximum + " " + diameter +
             " " + volume + (onCurve ? " VC\n" : "\n");
    pipes += " P" + std::to_string(t + 1) + " J1 " + id + " 100 12 100\n";
  }
  std::string curve;
  if (onCurve) {
    std::vector<double> levels;
    for (int i = 0; i < 4; ++i)
      levels.push_back(number(written(uniform(0.5, 30.0), 1)));
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    std::string volume = written(uniform(0.0, 50.0));
    curve = "[CURVES]\n VC 0 " + volume + "\n";
    for (const double level : levels) {
      volume = written(number(volume) + uniform(10.0, 500.0), 1);
      std::ostringstream x;
      x << level;
      curve += " VC " + x.str() + " " + volume + "\n";
    }
    curve += " VC 60 " + written(number(volume) + 1000.0) + "\n";
  }
  return {"[JUNCTIONS]\n J1 10 1\n[RESERVOIRS]\n R1 200\n[TANKS]\n" + tanks + "[PIPES]\n" + pipes + curve +
              "[OPTIONS]\n Units " + (si ? "CMH" : "GPM") + "\n[END]\n",
          onCurve, count};
}

// Every volume of each tank (node 3 on): as read, after each setter that works the volumes out
// again, and at the start of a run with the head it starts from.
std::string tankVolumeCalls(const std::string& path, const RandomTanks& tanks, std::uint32_t seed) {
  std::mt19937 rng(seed);
  const auto value = [&](double low, double high) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(std::uniform_int_distribution<int>(1, 3)(rng))
         << std::uniform_real_distribution<double>(low, high)(rng);
    return text.str();
  };
  const auto get = [](int node, int code) {
    return R"(,["getnode",)" + std::to_string(node) + "," + std::to_string(code) + "]";
  };
  const auto set = [](int node, int code, const std::string& v) {
    return R"(,["setnode",)" + std::to_string(node) + "," + std::to_string(code) + "," + v + "]";
  };
  std::string calls = R"([["open",")" + path + R"("])";
  std::string runReads;
  for (int node = 3; node < 3 + tanks.count; ++node) {
    calls += get(node, EN_INITVOLUME) + get(node, EN_MINVOLUME) + get(node, EN_MAXVOLUME);
    if (!tanks.onCurve)
      calls += get(node, EN_TANKDIAM);
    // Above every initial level the file gave, then between every minimum (at most 5) and that.
    calls += set(node, EN_MAXLEVEL, value(25.0, 30.0)) + get(node, EN_MAXVOLUME);
    calls += set(node, EN_TANKLEVEL, value(5.0, 5.1)) + get(node, EN_INITVOLUME);
    if (!tanks.onCurve) {
      calls += set(node, EN_TANKDIAM, value(1.0, 40.0)) + get(node, EN_INITVOLUME) + get(node, EN_MAXVOLUME) +
               get(node, EN_MINVOLUME) + get(node, EN_TANKDIAM);
      calls +=
          set(node, EN_MINVOLUME, value(1.0, 300.0)) + get(node, EN_INITVOLUME) + get(node, EN_MAXVOLUME);
    }
    runReads += get(node, EN_TANKVOLUME) + get(node, EN_HEAD);
  }
  return calls + R"(,["openH"],["initH",0],["runH"])" + runReads + R"(,["closeH"]])";
}

// The reference's arithmetic of a tank's volumes, held to the bit: the file's own levels,
// diameter and curve in its units as read, the levels above the bottom in feet as set, and the
// volume at the head a run starts from.
TEST(ToolkitCalls, TankVolumesAreTheReferencesToTheBit) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const ScratchDir scratch = makeScratchDir("velto-tank-volumes");
  std::vector<std::string> callLists;
  std::vector<std::string> names;
  std::uint32_t seed = 1811;
  for (const bool si : {true, false}) {
    for (const bool onCurve : {false, true}) {
      for (int round = 0; round < 2; ++round, ++seed) {
        const RandomTanks tanks = randomTanks(seed, si, onCurve, 40);
        const std::filesystem::path path = scratch.path() / ("tanks" + std::to_string(seed) + ".inp");
        std::ofstream(path) << tanks.inp;
        callLists.push_back(tankVolumeCalls(path.string(), tanks, seed));
        names.push_back(std::string(si ? "CMH" : "GPM") + (onCurve ? " curve" : " cylinder") +
                        " tanks, seed " + std::to_string(seed));
      }
    }
  }
  const AnswersOfBoth both = answerOnBoth(callLists, scratch.path());
  ASSERT_TRUE(both.error.empty()) << both.error;
  for (std::size_t k = 0; k < callLists.size(); ++k) {
    const Json& ours = both.ours[k];
    const Json& theirs = both.theirs[k];
    ASSERT_EQ(ours.size(), theirs.size()) << names[k];
    std::size_t off = 0;
    std::string listed;
    for (std::size_t i = 0; i < theirs.size(); ++i) {
      const Json a = ours.at(i), b = theirs.at(i);
      if (a.isNumber() && b.isNumber() ? a.asNumber() == b.asNumber() : toJsonText(a) == toJsonText(b))
        continue;
      if (++off <= 8)
        listed += "\n  " + toJsonText(both.calls[k].at(i)) + ": ours " + toJsonText(a) + ", reference " +
                  toJsonText(b);
    }
    EXPECT_EQ(off, 0u) << names[k] << ", answers not the reference's to the bit:" << listed;
  }
}

TEST(ToolkitCalls, IrregularEditsFindEveryIdAtItsIndexAsTheReference) {
  std::vector<CallCase> cases = randomEditCases("Net1", 11, 13, testRounds(250), 169);
  for (CallCase& c : randomEditCases("Net3", 97, 119, testRounds(50), 170))
    cases.push_back(std::move(c));
  expectSameAnswers(cases);
}

TEST(ToolkitCalls, EveryGetterAroundRunsAgreesWithTheReference) {
  expectSameAnswers(getterCases());
}

}  // namespace
}  // namespace velto::test
