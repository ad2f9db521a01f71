/*
 * Keeps the recorded cases in which this engine and the reference give different answers, and
 * sorts fresh differences against them. The tables are constants keyed by input file name, by
 * seed, or by a feature and a place; the lookups scan them from the top and hand back a pointer or
 * a span into them, null where nothing is recorded. One table also changes what is run:
 * referenceInput consults the reading differences and gives the reference a rewritten copy of such
 * a file. classifySpanningDifferences works the other way round, from a list of differences to the
 * rows that explain them and a report of the rest. Nothing here is modified between calls, so they
 * can come in any order.
 */
#include "known_differences.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

namespace velto::test {
namespace {

// The size is deduced from the rows, so a row is added without touching a count, but each must be
// spelled with its type for the deduction to work. The name must equal the file name in full,
// ".inp" included, and should appear once: knownHydraulicDifference stops at the first match, so a
// second row of the same name would never be reached.
constexpr std::array kKnownHydraulicDifferences{
    KnownDifference{"Net6.inp",
                    "a control level is reached 88.47 s after 3:10:22 in the reference and 88.54 s here "
                    "(tank volumes agree to 6e-7): the event falls on a rounding boundary, one second "
                    "apart, and the results after it differ by up to 0.003 ft",
                    true, nullptr},
    KnownDifference{"prv_closed_no_upstream_sources.inp",
                    "the closed PRV's status flips with rounding noise in heads of -2.8e7 ft (an "
                    "island without a fixed head)",
                    false, "VALVE"},
    KnownDifference{"full_tank_pinned.inp",
                    "the reference computes the filled tank's head one rounding step below its maximum, "
                    "never treats it as full and keeps taking water in at a pinned level for the rest of "
                    "the run (water vanishes); ours closes the inlet at the maximum (a reference fault we "
                    "do not copy)",
                    true, "INLET"},
};

// The pumps stand in one string with '|' between them, the form that fragments splits, here into
// five names. There must be no blanks round the bars, since the splitting keeps everything between
// them.
constexpr std::array kKnownIdlePumps{
    KnownIdlePumps{
        "micropolis.inp", "ResvrPump|WellPump#1|WellPump#2|WellPump#3|WellPump#4",
        "while the high-service pumps are off, ResvrPump (1030 ft plus 110 ft of shut-off head) and "
        "the four well pumps (930 ft plus 145 ft) feed only closed check valves: their flows are the "
        "solver's residual, 1e-3 gpm of either sign (the reference's well pumps -0.00104 gpm, ours "
        "+0.00045 gpm), and each engine reports a pump closed for want of head where its residual is "
        "below zero; the reference's sign flips with the last bits of the heads (a pump behind a "
        "closed pipe changes state as its reservoir is raised by 0.1 ft, native EPANET bit for bit "
        "with it), ours follows its scaled solver's rounding"},
};

// The number after the name is the time in seconds at which the runs part: 98:54 is 98 * 3600 + 54
// * 60 = 356,040. The text's margin can be checked the same way: 110.0023 ft is 0.0023 ft above
// the rule's level, more than 0.001 ft, but only 0.0007 m, less than 0.001 m.
constexpr std::array kKnownUnitsDifferences{
    KnownUnitsDifference{
        "micropolis.inp", 356040, "ResvrPump",
        "at 98:54 the tank is at 110.0023 ft (33.5287 m), below rule 6's 110 ft within 0.001 m and not "
        "within 0.001 ft: in SI the rule opens HSP#3, in the original it waits until 99:00, and the "
        "runs part from there (the reference's own run of the exported SI file parts from its run of "
        "the original at that step; the same at 53:36, 110.0022 ft, where the hydraulics meet again "
        "by the next report and the water age does not); ResvrPump sits at its shut-off head with "
        "every outlet closed, so its state follows the sign of a residual flow of 1e-3 gpm"},
};

// The names here are seeds written as decimal text, because the lookup compares them with
// std::to_string(seed); "0" matches seed 0, while a padded "00" would match none. The ties on a
// tank filling come from rounding an event to whole seconds: for seed 0, 15.5046 s becomes 16 and
// anything under 15.5 s becomes 15, so a tiny gap in volume turns into a full second.
constexpr std::array kKnownGeneratedDifferences{
    KnownDifference{"0",
                    "tank T3 fills 15.5046 s after 21:06:00 here (16 s) and under 15.5 s in the reference "
                    "(15 s): the volume it has left to fill is a few cubic feet of thousands",
                    true, nullptr},
    KnownDifference{"315",
                    "P35's flow at 11:00 is -0.2108 LPM here, -0.2265 LPM in the reference and -0.2211 "
                    "LPM in native EPANET (allowed 0.0102): with an accuracy of 1e-7 all three "
                    "converge to +2.08 LPM (native and the reference 2.0775, ours 2.0820), so at the "
                    "file's 0.001 the flow is the solver's convergence error, where each engine stops "
                    "following its own rounding",
                    false, nullptr},
    KnownDifference{"376",
                    "tank T1 fills 26.503 s after 5:36:00 here (27 s) and 26.498 s in the reference "
                    "(26 s): 24.6 ft3 of 56,503 ft3 are left to fill, and the two volumes agree to 1e-7 "
                    "(0.004 ft3 apart)",
                    true, nullptr},
};

// Only in the trace of R0 that a seed's own network runs in CMH: the hydraulics-only variants of
// these seeds, in the file's units, agree.
constexpr std::array kKnownGeneratedNetworkDifferences{
    KnownDifference{"269",
                    "in CMH, the control that closes PU2 as T3 rises acts 1145.5009 s after 4:00 here "
                    "(1146 s) and under 1145.5 s in the reference (1145 s): the event falls on a "
                    "rounding boundary, the trace run's later steps one second apart",
                    true, nullptr},
    KnownDifference{"270",
                    "in CMH, T3 fills 290.06 s after 30:48 here (290 s) and 290.55 s in the reference "
                    "(291 s): it has 0.22 m3 of 904.8 m3 left to fill, and the two volumes (904.55842 "
                    "m3 here, 904.55805 m3 there) agree to 4e-7",
                    true, nullptr},
};

// The seed is a number in this table, not text, and each row is bound to one element, so it says
// nothing about the rest of that seed's network. The texts give the margin by which the tolerance
// is missed: J44 differs by 0.7043 - 0.6926 = 0.0117 where 0.0107 is allowed, and T2 by 0.6614 -
// 0.6489 = 0.0125 where 0.0106 is allowed.
constexpr std::array kKnownGeneratedElementDifferences{
    KnownGeneratedElementDifference{
        7, "node 'J44'",
        "J44 at 7:00 is 0.6926 here and 0.7043 in the reference (allowed 0.0107): over the saved "
        "hydraulics (single precision) the two runs part by 1e-4 in P29 from 2:48 on, and the "
        "difference grows along J45, J44 and J43 to a few thousandths; stepped along with the "
        "hydraulics (double precision) the runs agree"},
    KnownGeneratedElementDifference{
        217, "node 'T2'",
        "T2, the LIFO tank that can overflow, is full and overflows from 1:00; over the saved "
        "hydraulics (single precision) its quality at 19:00 is 0.6614 here and 0.6489 in the "
        "reference and native EPANET (allowed 0.0106), the hours around it within the tolerance "
        "(0.8316 against 0.8395 at 16:00): what a full LIFO tank keeps hangs on net inflows that "
        "are zero to rounding; stepped along with the hydraulics (double precision) every hour "
        "agrees, and the library's log and exp in the head loss change nothing"},
};

// A file can have two rows, one with the flag false and one with it true, as
// fifo_tank_runs_empty.inp has, so the name alone does not pick a row. The places are separated by
// '|', and "massBalance" can stand among the nodes and links. A list that runs over several source
// lines is one string joined from adjacent literals: each continuation begins with its own '|',
// without which two names would run together and match nothing. The micropolis list holds 30 nodes
// and 27 links, the 57 elements its text speaks of.
constexpr std::array kKnownQualityDifferences{
    // The toolkit's run of the file differs at the junctions and links beyond TCVs whose flows are
    // the solver's residual, and at the high-service pumps' station once they stop; the
    // application's run of the imported network parts across the town from 54:00.
    KnownQualityDifference{
        "micropolis.inp", true, nullptr,
        "water age differs from the first hour at these 57 elements, which carry or touch only the "
        "solver's residual flow (below the 0.005 gpm at which water stands), beyond TCVs and behind "
        "the high-service pumps: a tie of the engines' rounding. A TCV open without loss carries 1e6 "
        "cfs per foot of its heads' difference, and that difference is a few units in the last place "
        "of heads near 1,150 ft, so its flow is the rounding of the heads (in GPM V16 exactly 0 here, "
        "-1.0e-4 gpm in the reference and -2.0e-4 gpm in native EPANET at 0:00, the same engine built "
        "otherwise; MA754 -3e-6 against -9.9e-5) and the ages such flows carry follow them: VN1158 at "
        "1:00 is 1.0 h here, 0.9333 h in the reference's CMH run and 0.85 h in native EPANET's GPM "
        "run. Over the reference's hydraulics ours agrees at every hour of the ten days but at "
        "PumpStation, VN1247 and VN910, junctions nothing flows into with no water next to them "
        "(PumpStation once the high-service pumps stop at 0:06, closed pumps and a check-valve pipe "
        "round it; the dead ends behind V20 and V54 while those stand): the reference shows them at "
        "0, ours keeps their last mix (PumpStation 0.0145 h), as in stagnant_junction_no_water_next "
        "(a reference fault we do not copy); HSP#1-3, MA1008, IN1470, V20 and V54 follow from them."
        " The application's run of the imported network (its values in SI units) parts from the "
        "reference across the town from 54:00 (9,093 values; IN0 8.86 h in the reference, 18.97 "
        "h there): at 53:36 the tank stands at 110.0022 ft, within 0.001 m of rule 6's 110 ft and "
        "not within 0.001 ft, so in SI HSP#3 runs 0.1 h longer (native EPANET on the exported SI "
        "file closes it at 53:42 and on the original at 53:36); the hydraulics meet again by 54:00, "
        "the water that pump sent does not",
        "node 'IN1162'|node 'IN1184'|node 'IN1470'|node 'PumpStation'|node 'TN697'"
        "|node 'TN699'|node 'TN749'|node 'VN1158'|node 'VN1160'|node 'VN1161'|node 'VN1181'"
        "|node 'VN1183'|node 'VN1185'|node 'VN1186'|node 'VN1247'|node 'VN1315'|node 'VN1317'"
        "|node 'VN1319'|node 'VN1416'|node 'VN1419'|node 'VN1448'|node 'VN1450'|node 'VN1453'"
        "|node 'VN1455'|node 'VN1458'|node 'VN1460'|node 'VN1463'|node 'VN1465'|node 'VN1469'"
        "|node 'VN910'|link 'HSP#1'|link 'HSP#2'|link 'HSP#3'|link 'MA1008'|link 'MA772'"
        "|link 'MA993'|link 'SC397'|link 'V1'|link 'V10'|link 'V14'|link 'V15'"
        "|link 'V16'|link 'V17'|link 'V172'|link 'V189'|link 'V191'|link 'V192'|link 'V2'"
        "|link 'V20'|link 'V3'|link 'V4'|link 'V5'|link 'V54'|link 'V6'|link 'V61'|link 'V7'"
        "|link 'V9'"},
    KnownQualityDifference{"cv_controls.inp", true, "node 'tank1'|node 'tank2'|link 'pipe1'",
                           "two tanks joined only by a check valve that never opens: the reference "
                           "keeps their water age at 0, ours ages the standing water (a reference "
                           "fault we do not copy)"},
    KnownQualityDifference{"io.inp", true, nullptr,
                           "the run agrees until t1 runs empty at 1:51; from then on nothing carries "
                           "water (every flow is below 0.005 gpm or its link is closed) and the "
                           "reference shows j2 and j3 at water age 0 at 2:00, j2 at 0.25 h at 3:00, "
                           "while ours keeps them at their last mix or reads them from next to them; "
                           "the rule for a network where nothing flows is not found (a small such "
                           "network keeps every node as it was, which io.inp does not)"},
    KnownQualityDifference{"stagnant_junction_no_water_next.inp", false, "node 'J2'|link 'V'",
                           "J2 is reached only through a valve closed from the start, and no link next "
                           "to it holds water: the reference shows 0 from the first step, ours keeps its "
                           "initial 0.5 (water cut off from the network does not turn clean)"},
    KnownQualityDifference{"stagnant_junction_no_water_next.inp", true, "node 'J2'|link 'V'",
                           "J2 is reached only through a valve closed from the start, and no link next "
                           "to it holds water: the reference shows water age 0, ours keeps J2's initial "
                           "value"},
    KnownQualityDifference{"prv_stagnant_quality.inp", true, "link 'RV'",
                           "RV's vanishing flow (1e-4 gpm) is rounding noise that differs between the "
                           "engines (1.5e-4 here against 5.1e-5 gpm in the reference at 3:00); the water "
                           "age RV holds follows the ratio of successive such flows, so the two part by "
                           "up to one quality step (0.1 h); over the reference's hydraulics they agree"},
    KnownQualityDifference{"prv_open_no_upstream_sources.inp", false, "link 'VALVE'",
                           "nothing upstream of the open PRV VALVE draws water, so its flow is the "
                           "solver's residual: exactly 0 here from 9:00 to 11:00, where VALVE keeps its "
                           "water (0.4140 at 11:00), and a few 1e-4 gpm of changing sign in the "
                           "reference (+5.1e-4 at 11:00), which brings J3's (0.3960; J3 agrees, 0.3953 "
                           "and 0.3954); over the reference's hydraulics the qualities agree "
                           "(SharedNetworkQuality), as in prv_stagnant_quality"},
    KnownQualityDifference{"prv_open_no_upstream_sources.inp", true, "link 'VALVE'",
                           "the open PRV VALVE carries only the solver's residual flow: the water age it "
                           "holds follows that noise (11.46 h in the reference, 9.42 h here at 11:00)"},
    KnownQualityDifference{"plugflow_tanks_end_full.inp", false,
                           "node 'TF'|node 'TL'|node 'JL'|link 'PL2'|massBalance",
                           "after EN_solveH the reference decides whether a plug-flow tank spills by its "
                           "volume at the end of the hydraulic run, so its results before then change with "
                           "the run's duration: TF shows 1 from 1:00 where ours shows the initial water it "
                           "still holds (0), TL and JL 1 from 6:00 where ours shows the initial water TL "
                           "last released (0); the reference's previous release gives ours (a reference "
                           "fault we do not copy)"},
    KnownQualityDifference{"reservoir_booster_sources.inp", false, "",
                           "booster sources at reservoirs: the reference reports the booster's increment "
                           "as the reservoir's quality (0.528, 1 and 0.5 at R1, R2, R3), against its own "
                           "documentation of sources, which adds it to the water leaving the reservoir "
                           "(ours 1.528, 2.5 and 1.5; a reference fault we do not copy)"},
    KnownQualityDifference{
        "fifo_tank_runs_empty.inp", false, "node 'T'|massBalance",
        "the FIFO tank T runs empty at 4:45: the reference keeps a parcel of water that is "
        "no longer there, reacts it while T stands empty and sends it out first after T "
        "refills at 5:30 (T 0.933 at 6:00 against ours 0.958; a reference fault we do "
        "not copy)"},
    KnownQualityDifference{
        "fifo_tank_runs_empty.inp", true, "node 'T'|massBalance",
        "the FIFO tank T runs empty at 4:45: the reference keeps a parcel of water that is "
        "no longer there, ages it while T stands empty and sends it out first after T "
        "refills at 5:30 (a reference fault we do not copy)"},
    KnownQualityDifference{"plugflow_tanks_end_full.inp", true,
                           "node 'TF'|node 'TL'|node 'JL'|link 'PL2'|massBalance",
                           "after EN_solveH the reference decides whether a plug-flow tank spills by its "
                           "volume at the end of the hydraulic run (see the network's own quality run)"},
    KnownQualityDifference{"stagnant_network_tank_reaction.inp", false, "node '1'",
                           "nothing ever flows: the reference updates no node's quality then (it "
                           "orders the nodes only when a flow changes direction) and keeps the tank at "
                           "its initial 1 mg/L, where ours decays it as its bulk reaction says (0.9591 "
                           "at 1:00, 0.9199 at 2:00; a reference fault we do not copy)"},
    KnownQualityDifference{"stagnant_network_tank_reaction.inp", true, "node '1'|node '2'",
                           "nothing ever flows: the reference updates no node's water age then, and "
                           "keeps the tank at its initial 1 h and junction 2 at 0, where ours ages both "
                           "(a reference fault we do not copy)"},
    KnownQualityDifference{"dead_end_pipe_residual_flow_quality.inp", false, "link 'P217'",
                           "the reference's hydraulics leave a residual flow of 8.9e-5 L/s into the "
                           "dead-end pipe P217 (its reservoir gives 5.0000529 L/s for a demand of 5), "
                           "and its quality routine carries water in on it (P217 0.0128 at 0:30); "
                           "ours has no flow there and P217 keeps its initial 0 (a reference fault we "
                           "do not copy)"},
    KnownQualityDifference{"dead_end_pipe_residual_flow_quality.inp", true, "link 'P217'",
                           "the reference carries water into the dead-end pipe P217 on its residual "
                           "flow of 8.9e-5 L/s (P217's water age 0.512 h at 0:30 against ours 0.5 h; "
                           "a reference fault we do not copy)"},
};

// A row here does more than explain: its name makes referenceInput hand the reference a rewritten
// copy of the file. That rewriting splits long pattern lines and nothing else, so a row for
// another kind of reading difference would also need its own step in referenceReading.
constexpr std::array kKnownReadingDifferences{
    KnownDifference{"pattern_line_over_40_tokens.inp",
                    "the reference reads only the first 40 tokens of a line, so it keeps 39 of the 45 "
                    "factors of the pattern's one line and wraps it at hour 39; ours reads them all and "
                    "warns, and the reference is given the line split in two",
                    false, nullptr},
};

// The count includes the pattern's name at the head of the line, which leaves room for 39 factors.
constexpr std::size_t kReferenceLineTokens = 40;

// Splits at any run of white space, so tabs, repeated blanks and a carriage return left by a
// Windows line ending all vanish. Blank text gives an empty list, and no token is ever empty;
// referenceReading relies on that when it looks at the first character of the first word.
std::vector<std::string> whitespaceTokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::istringstream in(text);
  for (std::string token; in >> token;)
    tokens.push_back(token);
  return tokens;
}

}  // namespace

// Returns the reason as text, or null when the file is read alike by both. referenceInput uses the
// result only as a yes or no. The pointer is to a string literal and stays valid for the whole
// run.
const char* knownReadingDifference(const std::string& name) {
  for (const KnownDifference& known : kKnownReadingDifferences) {
    if (name == known.name)
      return known.reason;
  }
  return nullptr;
}

// Rewrites an input file so that the reference's limit on tokens no longer cuts a pattern short.
// It goes line by line, remembering whether it is inside the patterns section, copies what fits as
// it stands and breaks a longer pattern line into several that each repeat the pattern's name.
// This keeps the meaning because the format lets a pattern continue over further lines with the
// same name, its factors adding up in order.
std::string referenceReading(const std::string& text) {
  std::istringstream in(text);
  std::ostringstream out;
  // Carried from line to line: a header sets it and it holds until the next header. Text before
  // the first header counts as outside the patterns.
  bool patterns = false;
  for (std::string line; std::getline(in, line);) {
    // The comment after ';' is cut off for counting only, so a long remark cannot push a short
    // line over the limit. Without a ';' find gives npos and substr takes the whole line. A blank
    // line or one that is all comment yields no words, which the next test must rule out before it
    // calls front().
    const std::vector<std::string> words = whitespaceTokens(line.substr(0, line.find(';')));
    if (!words.empty() && words.front().front() == '[') {
      std::string header = words.front();
      // Section names are compared without regard to case, so "[Patterns]" is found too. The
      // lambda takes an unsigned char because toupper is undefined for negative values, which a
      // plain char can hold for letters outside ASCII.
      std::transform(header.begin(), header.end(), header.begin(),
                     [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
      // Assigned at each header rather than only set, so the next section switches the splitting
      // off again. Otherwise long lines of other sections, where repeating the first word would
      // change the meaning, would be split as well.
      patterns = header == "[PATTERNS]";
    }
    // Lines outside the patterns, and pattern lines of up to exactly 40 words, go out character
    // for character with their comments and spacing. The newline is written back because getline
    // removes it; a last line that had none gains one.
    if (!patterns || words.size() <= kReferenceLineTokens) {
      out << line << '\n';
      continue;
    }
    // Steps by 39, since each output line spends one of its 40 tokens on the name. For a name and
    // 45 factors (46 words), i = 1 writes words 1 to 39 and i = 40 writes words 40 to 45: lines of
    // 40 and 7 tokens, with all 45 factors in their order. The step and the bound of the inner
    // loop must stay equal, or factors would be lost or repeated.
    for (std::size_t i = 1; i < words.size(); i += kReferenceLineTokens - 1) {
      out << words.front();
      // The minimum ends the last piece at the end of the words; without it the 46-word line would
      // read on to index 78. Split lines are rebuilt from the words, so their comment and original
      // spacing are not carried over.
      for (std::size_t j = i; j < std::min(words.size(), i + kReferenceLineTokens - 1); ++j)
        out << ' ' << words[j];
      out << '\n';
    }
  }
  return out.str();
}

// Chooses the path of the file to give the reference. For nearly every name that is the original
// path, with nothing written; only a name in the reading differences gets a copy in dir, rewritten
// by referenceReading. The directory must exist beforehand, since opening a file stream does not
// create one.
std::string referenceInput(const std::string& name, const std::string& path,
                           const std::filesystem::path& dir) {
  if (knownReadingDifference(name) == nullptr)
    return path;
  // Read and written in binary, so the line endings of the lines that are not split reach the copy
  // unchanged on every platform.
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses round the first iterator are needed: without them this line would
  // declare a function named text instead of reading the file.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The prefix keeps the copy from overwriting the original should dir be the directory it lies
  // in. The same name in the same directory gives the same path, so a later call replaces the
  // earlier copy.
  const std::filesystem::path copy = dir / ("reference-" + name);
  // The stream is a temporary that is destroyed at the end of this statement, which flushes and
  // closes the file before its path is returned. Held in a named variable, it would still be open
  // until the function ends.
  std::ofstream(copy, std::ios::binary) << referenceReading(text);
  return copy.string();
}

// Hands out the whole table instead of looking up a row, because a name can occur twice with
// different flags and the caller has to match both. The span refers to static storage and owns
// nothing.
std::span<const KnownQualityDifference> knownQualityDifferences() {
  return kKnownQualityDifferences;
}

// Splits a '|' list into its parts, in order and untrimmed; classifySpanningDifferences uses it
// for the places of a row. The list must not be null, as a std::string cannot be built from a null
// pointer, and some quality rows do hold null in place of their list. Text without a bar comes
// back as a single part.
std::vector<std::string> fragments(const char* list) {
  std::vector<std::string> parts;
  std::string text = list;
  // The comparison is <= so that a list ending in a bar yields a last, empty part, and empty text
  // yields one empty part rather than none. Callers that search for the parts inside other text
  // should remember that an empty one is found everywhere.
  for (std::size_t start = 0; start <= text.size();) {
    // With no further bar find gives npos, which the minimum turns into the end of the text; start
    // then becomes size + 1 and the loop ends. For "node 'J2'|link 'V'", 18 characters long, the
    // first bar is at 9, the second pass starts at 10 and ends at 18, and start = 19 stops the
    // loop.
    const std::size_t bar = std::min(text.find('|', start), text.size());
    parts.push_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  return parts;
}

// Decides from the file name alone, so renaming a network or adding one with a "prv_", "psv_" or
// "fcv_" prefix changes the answer without any edit here. The exceptions exist for the "prv_"
// group only.
bool illPosed(const std::string& name) {
  // The open PRV with nothing upstream takes its heads from downstream: only its flows are noise.
  // The PRV set below zero is active and fed: its downstream head is fixed.
  const bool wellPosedPrv = name == "prv_stagnant_quality.inp" ||
                            name == "prv_open_no_upstream_sources.inp" || name == "prv_negative_setting.inp";
  // A search with rfind from position 0 can match only at the start, so == 0 means that the name
  // begins with the prefix. prv_closed_no_upstream_sources.inp is therefore ill-posed by its
  // prefix, while prv_negative_setting.inp has the same prefix and is let out by the exception.
  // The three control networks carry no such prefix and are named in full.
  return (name.rfind("prv_", 0) == 0 && !wellPosedPrv) || name.rfind("psv_", 0) == 0 ||
         name.rfind("fcv_", 0) == 0 || name == "conditional_controls_2.inp" ||
         name == "tank_controls_1.inp" || name == "tank_controls_2.inp";
}

// full_tank_pinned: the full tank keeps taking water in the original, its inlet closes in SI.
// constant_power_pump_prv: whether the reference's pump survives its first trial hangs on the sign
// of a rounding-level flow (ours halves the flow whatever that sign), and its pump ends open at
// 154 m3/h in the original and closed in SI.
bool referenceDiffersByUnits(const std::string& name) {
  // Whole names are compared, not prefixes, so a variant of either network under a new name counts
  // as agreeing in both units until it is added.
  return name == "full_tank_pinned.inp" || name == "constant_power_pump_prv.inp";
}

// Compares by content, exactly and with case. The result points into the static table: the caller
// does not free it and may keep it, and must test it for null, the answer for a network with no
// recorded difference.
const KnownDifference* knownHydraulicDifference(const std::string& name) {
  for (const KnownDifference& known : kKnownHydraulicDifferences) {
    if (name == known.name)
      return &known;
  }
  return nullptr;
}

// Null means that no pumps are recorded for the network, which is the case for all names but one.
// The list of pumps in the row is still joined and has to be split before single names are
// compared.
const KnownIdlePumps* knownIdlePumps(const std::string& name) {
  for (const KnownIdlePumps& known : kKnownIdlePumps) {
    if (name == known.name)
      return &known;
  }
  return nullptr;
}

// Finds the row by name only; the time and the element it holds are left to the caller to apply,
// so a hit does not mean that the whole run is excused.
const KnownUnitsDifference* knownUnitsDifference(const std::string& name) {
  for (const KnownUnitsDifference& known : kKnownUnitsDifferences) {
    if (name == known.name)
      return &known;
  }
  return nullptr;
}

// The seed is turned into text because the rows share their type with the tables keyed by file
// name. A negative seed is harmless: it becomes text such as "-1" and matches no row.
const KnownDifference* knownGeneratedDifference(int seed) {
  for (const KnownDifference& known : kKnownGeneratedDifferences) {
    if (std::to_string(seed) == known.name)
      return &known;
  }
  return nullptr;
}

// Looks in the table of the networks' own runs first and falls back on the general one, so
// whatever is recorded for a seed in general holds here as well. Seed 269 is found in the first
// table, seed 315 only through the fallback, and seed 1 in neither, which gives null. A seed
// entered in both would get the row of the first table.
const KnownDifference* knownGeneratedNetworkDifference(int seed) {
  for (const KnownDifference& known : kKnownGeneratedNetworkDifferences) {
    if (std::to_string(seed) == known.name)
      return &known;
  }
  return knownGeneratedDifference(seed);
}

// Returns at most one row for a seed, so a second element recorded for the same seed would not be
// found through this function.
const KnownGeneratedElementDifference* knownGeneratedElementDifference(int seed) {
  for (const KnownGeneratedElementDifference& known : kKnownGeneratedElementDifferences) {
    if (known.seed == seed)
      return &known;
  }
  return nullptr;
}

namespace {

// A short form of the enumerator for the rows below; some use it and some spell the enumerator
// out, with the same meaning.
constexpr auto kReferenceFault = DifferenceClass::ReferenceFault;
// The generator's tanks and the pipes that join them to the network.
constexpr const char* kGeneratedTankPlaces =
    "'T1' quality|'T2' quality|'T3' quality|'P-T1' quality|'P-T2' quality|'P-T3' quality";

// Found on the generator's first seeds, each with its class: the reference's own fault shown, or a tie.
constexpr std::array kSpanningDifferences{

    KnownSpanningDifference{
        "[ENERGY] DEMAND CHARGE other than 1", "energy table 'Demand'|energy table 'Total'",
        DifferenceClass::ReferenceFault,
        "the reference charges the demand charge twice over, its square times the peak power (a charge of 5 "
        "per kW on Net1's peak of 96.71 kW: 2,417.68 against 483.54; a charge of 1 agrees, 2 gives 386.83 "
        "against 193.41); ours charges the documented charge per kW times the peak, as the application's "
        "results do; the total cost follows",
        0},

    KnownSpanningDifference{"[TANKS] minimum volume", "'T3' quality|'P-T3' quality", kReferenceFault,
                            "T3, FIFO in the seeds 3 mod 4, fills and ends the run full: after EN_solveH "
                            "native and the reference spill a plug-flow tank by its volume at the end of "
                            "the hydraulic run, so from the start T3 sends out its initial water as fast "
                            "as water comes in (seed 331 at 2:00: 0.7094 where ours shows the initial "
                            "water it still holds, 0); along with its hydraulics the reference's T3 "
                            "agrees with ours in all 23 seeds of 400 (see the quality faults' "
                            "plugflow_tanks_end_full.inp)",
                            331},
    // Reaction rows whose seeds' tanks differ: every such tank is a plug-flow tank that ends the
    // run full, and the same values differ with no reaction at all.
    KnownSpanningDifference{"[REACTIONS] LIMITING POTENTIAL", kGeneratedTankPlaces, kReferenceFault,
                            "a plug-flow tank that ends the run full (seed 31, FIFO T3 at 3:00: 0 against "
                            "0.0727, native too): after EN_solveH the reference spills it from the start "
                            "(PlugFlowTanksThatEndFull); with no reaction the same values differ, and the "
                            "reference stepped along with its hydraulics gives ours",
                            27},
    KnownSpanningDifference{"[REACTIONS] LIMITING POTENTIAL",
                            "link 'P29'|link 'P36'|t=32400 link 'P52'|node 'J38'|node 'J39'|node 'J40'"
                            "|link 'P30'|link 'P42'|link 'P44'|link 'PC'|link 'P-FCV'|link 'V-FCV'"
                            "|node 'J43'|node 'J44'|node 'J45'|node 'J50'|node 'J51'",
                            kReferenceFault,
                            "what such a tank releases, downstream (seed 249 at 9:00, J38 4.8577 against "
                            "4.7117, native too; seed 317 from 14:10, J43 52.60 against 56.60 % of R0); "
                            "along with its hydraulics the reference gives ours at these and at every "
                            "value of seed 317",
                            249},
    KnownSpanningDifference{
        "[CONTROLS] AT CLOCKTIME 24-hour",
        "t=122400 node 'J1'|t=122400 node 'J8'|t=122400 node 'J15'|t=122400 link 'P52'"
        "|t=208800 node 'J1'|t=208800 node 'J8'|t=208800 node 'J15'|t=208800 link 'P52'",
        DifferenceClass::Tie,
        "a pipe's flow on the no-flow threshold of 0.005 gpm (seed 55: with P51 closed by the clock, "
        "P44 carries 2.5e-5 to 2.8e-5 MLD, the threshold 2.7255e-5, each engine's solution a few "
        "per cent apart; at 32:55 ours 2.791e-5, native 2.655e-5 and the reference 2.583e-5; at "
        "56:55 ours 2.774e-5, the reference 2.760e-5, native 2.653e-5): where P44 stood before its "
        "flow turns at 33:00 and 57:00 its parcels keep their order, where it flowed they reverse, so "
        "the water it sends on through J22 and J15 to J8, J1 and P52 differs at 34 h from both peers "
        "(J1 1.0547 against 1.1044) and at 58 h from native alone; the same with no reaction, at "
        "a TOLERANCE of 0.001 to 0.02 and at an ACCURACY of 1e-6, and ours standing at 32:55 agrees "
        "with both at 34 h",
        55},
    KnownSpanningDifference{"[REACTIONS] ORDER TANK", kGeneratedTankPlaces, kReferenceFault,
                            "a plug-flow tank that ends the run full (seed 24, FIFO T2 at 3:00: 1.1842 "
                            "against 0.8843, native too; the reference along with its hydraulics 1.1741), "
                            "as under LIMITING POTENTIAL",
                            24},
    KnownSpanningDifference{"[REACTIONS] ORDER BULK", kGeneratedTankPlaces, kReferenceFault,
                            "a plug-flow tank that ends the run full (seed 35, FIFO T3 at 2:00: 0 against "
                            "0.1552, native too), as under LIMITING POTENTIAL",
                            35},
    KnownSpanningDifference{
        "[REACTIONS] ORDER WALL", kGeneratedTankPlaces, kReferenceFault,
        "a plug-flow tank that ends the run full (seed 69, FIFO T1 at 3:00: 3.0 against "
        "3.1934, native too; seed 247, P-T3 at 9:00 holds what FIFO T3 released at 8:00), as under "
        "LIMITING POTENTIAL",
        69},
    KnownSpanningDifference{
        "[TANKS] overflow", "node 'T2' quality", kReferenceFault,
        "T2, FIFO in the seeds 0 mod 4, fills, overflows and ends the run full: after EN_solveH native and "
        "the reference spill it from the start as if it were full, as in the class of T3's minimum volume "
        "above (seed 280 at 3:00: a water age of 85.85 h against ours 81.82 h; seeds 240 and 356 the "
        "same); ours spilling all of T2's net inflow from the start gives native's and the reference's "
        "values in all three seeds of 400",
        280},
    KnownSpanningDifference{
        "[TANKS]", "reference step", DifferenceClass::Tie,
        "a tank event a second apart (seed 85: 203,275 s against 203,274 s; 6 of 400 seeds: 85, 233, 299, "
        "311, 314 and 374); every reporting time agrees. Both engines end the step at the volume still to "
        "go over the tank's inflow, to the nearest second (the tank event rows hold it on the reference), "
        "each from its own inflow and volume: the solvers stop at a relative error of 1e-5 to 1e-7 after "
        "the same trials (seed 299 at 0:00: 18 trials in each, 1.732e-5 here, 1.724e-5 in the reference; "
        "with ACCURACY 1e-10, 19 trials and 6.9e-6), so the inflows part in the 7th digit and the volumes "
        "follow over the run. Seed 314, T3 at 46,800 s: 3.1481340 L/s here, 3.1481350 in the reference, "
        "324.497 s and 324.503 s to its control level; seed 85, T3 at 203,040 s: 234.82 s and 234.13 s to "
        "full after 56 h. With a tank's volumes worked out as the reference works them out, seed 396 "
        "joins them: T3 at 14,400 s, its inflow 0.4083321 cfs here and 0.4083333 in the reference, "
        "880.5004 s and 880.4844 s to its control level",
        85},
    KnownSpanningDifference{"[TIMES] HYDRAULIC TIMESTEP", "node 'T1' quality", kReferenceFault,
                            "T1, FIFO in the seeds 1 mod 4, fills and ends the run full, as in the class of "
                            "T3's minimum volume above: native and the reference send its initial water "
                            "out before it is full (seed 5 at 4:00: 74.69 against ours 0; seeds 285 and "
                            "389, 5.05 against 5.25 and 36.21 against 0); along with its hydraulics the "
                            "reference's T1 agrees with ours in all three",
                            5},
    KnownSpanningDifference{"[TANKS]",
                            "link 'P36' quality|link 'P47' quality|link 'PU3' quality|node 'J20' quality",
                            DifferenceClass::Tie,
                            "a step ends a second apart at 5:14 (seed 233: 18,850 s against 18,851 s, the "
                            "tank event of the class above, a tie of the solvers' last digits), and what "
                            "P36, P47, PU3 and J20 carry at 5:15 follows it (P36 0.8286 against 0.8164, "
                            "native too)",
                            233},
    KnownSpanningDifference{"[SOURCES] CONCEN paused by its pattern", "massBalance", kReferenceFault,
                            "the mass balance of a run with a plug-flow tank that ends it full, which the "
                            "reference spills from the start as in the reaction rows' class above (seed "
                            "313: 0.99793, native too, against ours 0.99996); both book the paused "
                            "source's inflow alike (4.52943e7 mg), and with T1 and T2 mixed the two "
                            "agree (1.0000000 and 0.9999996); without the pause they give 0.99991 and "
                            "0.99931, within the comparison's 0.001",
                            313},
};

}  // namespace

namespace {

// Found on the multi-species generator's first seeds, each against the reference's own run.
// A difference takes the first class that holds it: one bound to a place comes before one that
// holds a whole seed, or the wide class hides the narrow one's seeds.
constexpr std::array kMsxSpanningDifferences{
    KnownSpanningDifference{
        "[NETWORK] tank MIXED 2COMP FIFO LIFO", "node 'T2'", DifferenceClass::ReferenceFault,
        "T2, the tank that overflows, mixing completely (the seeds 2 mod 4): the reference's multi-species "
        "engine keeps all the water a full mixed tank takes in, as if the tank grew, where ours spills what "
        "it cannot hold as the reference's single-species runs and native's do; T2 feeds nothing while it "
        "overflows, so only its own species part (seed 2, Age at 1:15: 1.0623 against 1.0748 h, at 6:00 "
        "2.123 against 3.813 h; seed 6, Cl at 1:15: 0.6361 against 0.6223). Ours with the spill taken out "
        "gives the reference's every value, on seed 2 and on one such tank alone to 5e-10 "
        "(EpanetMsxReference.AnOverflowingMixedTankSpillsAsTheSingleSpeciesRunsDo)",
        2},
    KnownSpanningDifference{
        "[NETWORK] tank MIXED 2COMP FIFO LIFO", kStagnantZoneLost, DifferenceClass::ReferenceFault,
        "a two-compartment tank (T1 in the seeds 0 mod 4, T3 in the seeds 2 mod 4) that stands a while with "
        "water in its stagnant zone, then drains: the reference's multi-species engine loses the stagnant "
        "zone in a step where the tank stands and drains the mixing zone alone from then on, where the "
        "single-species runs and native EPANET's take the stagnant zone's water into the mixing zone as ours "
        "does (seed 176: T1 stands full from 18 h to 24 h, its Tr at 25:15 0.3842 in the reference, 0.3974 "
        "here, 0.3973 in the single-species run; seed 378, T3 full at 46 h, Age at 48:15 41.81 against "
        "41.87 h; seeds 0 and 92, T1 full at 22 h). The values held here are those that ours with that "
        "fault built in gives as the reference does, at the tank and wherever its water goes: in those four "
        "seeds every value but T2's of the class above (5,193, 9,509, 6,280 and 14,660), and on one such "
        "tank alone every value to 1e-13 (EpanetMsxStandingTankReference)",
        176},
    KnownSpanningDifference{
        "[NETWORK] tank MIXED 2COMP FIFO LIFO", "FIFO node 'T3'", DifferenceClass::ReferenceFault,
        "T3 when it mixes first in, first out (the seeds 3 mod 4): the reference's multi-species engine "
        "starts each tank of an SI network with 5.4e-6 less water than its level holds, as if it took cubic "
        "metres to cubic feet by 28.317 litres a cubic foot, where the single-species runs (native's too) "
        "and ours start it with all of it. A plug-flow tank's first water, and every parcel after it, then "
        "runs out that much early (0.065 ft3 of 11,982 in seed 251), which shows where one runs out in a "
        "step of low outflow (seed 251, a day apart from 164:45 on, 4 values: Age 119.121 against 118.882 "
        "h). Ours with T3's level short by that factor agrees with the reference at every value of seed "
        "251, and with Age alone to 1.4e-8 (EpanetMsxTankStartReference)",
        251},
};

}  // namespace

// The rows come in the order in which they are tried: classifySpanningDifferences credits a
// difference to the first row that holds it, so moving a row can move values from one class to
// another. The row for T2 stands before the one for the lost stagnant zone for this reason, as
// both are bound to the same feature.
std::span<const KnownSpanningDifference> knownMsxSpanningDifferences() {
  return kMsxSpanningDifferences;
}

// In each row the feature decides whether it applies to a run and the places decide which values
// it covers; the first seed and the description only go into the report. A place may name a time
// in seconds to narrow it: t=122400 is 34:00 and t=208800 is 58:00, the hours the clock-time row
// explains. Rows sharing a feature, such as the two for LIMITING POTENTIAL, split its values
// between them by their places.
std::span<const KnownSpanningDifference> knownSpanningDifferences() {
  return kSpanningDifferences;
}

namespace {

// Gives the words the report uses for a class. The switch has no default, so compilers that check
// enumerations can warn when a new class is added without a text; the "?" after it answers for a
// value outside the enumeration.
const char* className(DifferenceClass kind) {
  switch (kind) {
    case DifferenceClass::OursWrong:
      return "ours wrong";
    case DifferenceClass::ReferenceFault:
      return "the reference's fault";
    case DifferenceClass::Tie:
      return "tie or tolerance";
  }
  return "?";
}

}  // namespace

// Splits the differences of one run into those a known row explains and those none does, and
// writes a summary of each. A row explains a difference when holds says that the run has the row's
// feature and one of the row's places occurs in the difference's where. The run is passed to holds
// untouched as an untyped pointer, so the two must agree on its real type. The environment
// variable is tested for presence alone: set to 0 it empties the known rows just as 1 does, and
// everything is then reported as unexplained.
SpanningClassification classifySpanningDifferences(const std::vector<SpanningDifference>& differences,
                                                   std::span<const KnownSpanningDifference> known,
                                                   bool (*holds)(const void* run, const char* feature),
                                                   const void* run) {
  // Keyed by the row's address. Rows of one table lie in one array, so the map walks them in table
  // order and the summary reads the same from run to run. The addresses stay good because known is
  // only a view of rows that outlive the call.
  std::map<const KnownSpanningDifference*, std::size_t> excused;
  // Grouped by kind, with the first of each.
  std::map<std::string, std::pair<std::size_t, const SpanningDifference*>> kinds;
  // Matches what tells one place from another: a time with its blank, a quoted name, an index in
  // square brackets. With these removed, "t=32400 link 'P52' quality" and "t=36000 link 'P30'
  // quality" both become "link  quality" and are counted as one kind. The raw string's delimiter
  // is needed because the pattern itself contains quotes and brackets.
  const std::regex placeDetail(R"re(t=\d+ |'[^']*'|\[\d+\])re");
  SpanningClassification out;
  // VELTO_COMPARE_KNOWN_DIFFERENCES=1 lists the known differences too, to work on them.
  if (std::getenv("VELTO_COMPARE_KNOWN_DIFFERENCES") != nullptr)
    known = {};
  // Each difference ends up in exactly one place: counted under a single row, or counted as
  // unexplained and grouped by kind.
  for (const SpanningDifference& d : differences) {
    // The first fitting row wins and the search stops there, so a value that two rows could
    // explain is counted once. holds is asked again for each difference and row, and must give the
    // same answer throughout for the counts to make sense.
    const auto by = std::find_if(known.begin(), known.end(), [&](const KnownSpanningDifference& k) {
      if (!holds(run, k.feature))
        return false;
      // Split only once the feature is known to apply, which spares the work for rows that have no
      // bearing on this run.
      const std::vector<std::string> places = fragments(k.where);
      // A place needs to occur anywhere in the text, not to equal it, so "node 'T2'" covers that
      // node at every time. The quotes belong to the match: 'J4' does not catch 'J43', and "'T1'
      // quality" is not found in "'P-T1' quality", which is why the tank list names the tanks and
      // their pipes separately.
      return std::any_of(places.begin(), places.end(),
                         [&](const std::string& f) { return d.where.find(f) != std::string::npos; });
    });
    if (by != known.end()) {
      // The iterator is dereferenced and its address taken to get the row itself as the key; a row
      // met for the first time starts from a count of zero.
      ++excused[&*by];
      continue;
    }
    // Counts single values, not kinds, so it can be far larger than the number of lines in the
    // report.
    ++out.unexplainedCount;
    // A new kind starts with a count of zero and a null pointer, since the map value-initialises
    // what it inserts. Both names are references into the map, so changes to them are kept.
    auto& [n, first] = kinds[std::regex_replace(d.where, placeDetail, "")];
    // True only for the first difference of its kind, whose address is kept as the example to
    // print. It points into the caller's vector, which is not changed during the call, and is not
    // kept beyond it.
    if (n++ == 0)
      first = &d;
  }
  // One entry for each row that explained something, with "; " between entries but not before the
  // first. A row that matched nothing leaves no trace, and the text stays empty when no difference
  // was excused.
  for (const auto& [k, n] : excused)
    out.classes += std::string(out.classes.empty() ? "" : "; ") + className(k->kind) + " (" + k->feature +
                   ", first seed " + std::to_string(k->firstSeed) + "): " + std::to_string(n) + " values, " +
                   k->description;
  // One indented line for each kind, in alphabetical order of the kind, with its count and one
  // full example. The example shows the unreduced place, so the time and element removed for the
  // grouping are still there to start from. Each line begins with its own line break, which lets
  // the caller append the text straight after a heading.
  for (const auto& [kind, entry] : kinds)
    out.unexplained += "\n  " + std::to_string(entry.first) + " x " + kind + "; first " +
                       entry.second->where + ": theirs " + entry.second->theirs + ", ours " +
                       entry.second->ours;
  return out;
}

}  // namespace velto::test
