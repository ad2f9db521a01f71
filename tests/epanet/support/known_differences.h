#pragma once

// Runs known to differ from the reference engine, with the reasons: the differential tests of the
// toolkit and of the application's own road share them.

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace velto::test {

// Valves cut off from every source, and junctions left on an island without a fixed head when
// their tank empties or a control closes their only pipe: their heads are millions of metres below
// zero and depend on rounding, so even two builds of the reference disagree on their numbers.
bool illPosed(const std::string& name);

// US files that the reference runs differently once the same network is written in SI units (its
// results there are not compared with its results of the original).
bool referenceDiffersByUnits(const std::string& name);

// US files that part from the reference once they run in SI units, as the application's road
// and its export run them: the reference compares a rule's premise with its value within 0.001 in
// the file's own units, so in SI within 0.001 m (3.3 times 0.001 ft). A tank level within that band
// of a rule's threshold and outside 0.001 ft of it fires the rule in SI and not in the original.
// Their values are compared before `partsAt` (seconds), the first time that happens, and must
// differ after it, so that an entry whose cause has gone shows. `unsettledLinks` ('|'-separated)
// are links whose state follows the solver's residual in either units (a pump at its shut-off
// head with nowhere to deliver): their states are not compared.
struct KnownUnitsDifference {
  const char* name;
  long partsAt;
  const char* unsettledLinks;
  const char* reason;
};
const KnownUnitsDifference* knownUnitsDifference(const std::string& name);

// Hydraulic runs known to differ from the reference in their numbers, with the reason: tank events
// that fall on a rounding boundary, and links whose status follows rounding noise. They compare
// codes and statuses only (save the step times, or those links' statuses), and record the reason.
struct KnownDifference {
  const char* name;
  const char* reason;
  bool stepTimesMayDiffer;
  const char* unsettledLinks;  // IDs separated by '|'
};
const KnownDifference* knownHydraulicDifference(const std::string& name);

// Shared networks with pumps that sit at their shut-off head with nowhere to deliver (every outlet
// closed): the solver leaves a residual flow of either sign on them, and both engines report such a
// pump closed for want of head (state 0, warning 4, its status open) while the residual is below
// zero. Which steps those are follows each engine's rounding, so these pumps' states and the
// warnings 4 they alone explain are not compared; every other value is.
struct KnownIdlePumps {
  const char* name;
  const char* pumps;  // IDs separated by '|'
  const char* reason;
};
const KnownIdlePumps* knownIdlePumps(const std::string& name);

// Generated seeds whose tank events fall on a rounding boundary, or whose flows stop within the
// solver's convergence error apart; compared as above.
const KnownDifference* knownGeneratedDifference(int seed);
// The same for all the runs of a generated seed's own network: those seeds and the ones whose
// events fall on a boundary only once the run is switched to CMH.
const KnownDifference* knownGeneratedNetworkDifference(int seed);

// Every tank of every generated seed ends the run full, and after EN_solveH the reference decides
// whether a FIFO tank spills by the volume the hydraulic run left it rather than the volume at the
// time: a tank that ends full spills each step's net inflow, from its oldest water, all through
// the run, even while it is far from full, and a tank that ends below full keeps all it takes in
// even while it overflows. Ours spills what a full tank cannot hold, as the reference does while
// it steps along with its hydraulics (a reference fault we do not copy: results that hang on the
// end of the run). The FIFO tank's own quality is therefore left out; what it feeds is compared.
inline constexpr const char* kFifoEndsFull =
    "the FIFO tank ends the run full, so the reference spills its oldest water from the start: it "
    "shows water from the middle of what it took in where ours shows its initial water";

// Stepped along with its hydraulics, the reference lets a link that the rules close while EN_nextH
// looks for the end of a period carry nothing over that period already (its qualities show it;
// ours follow them), yet the nodes' demands and the other links' flows stay as solved: the
// period's water does not balance. Over the saved hydraulics its mass balance, native's and ours
// close (seed 15's water age: 1.0000007 all three); along with them they do not (1.0696 in the
// reference, 1.0676 here; ours is 1.0000006 when the closed link keeps its flow over the period).
// The two engines count the missing water apart, so the ratios differ by up to 2 % of 1: a water
// age, hours times volume, makes far more of it than a concentration does.
inline constexpr const char* kAlongsideClosureImbalance =
    "along with the hydraulics, a link closed by the rules at a period's end carries nothing over "
    "that period in the reference, so its water does not balance and the mass balance departs from "
    "the saved run's, ours alike but counted apart";

// Further elements of generated seeds whose quality differs (fragments of a difference's place,
// separated by '|').
struct KnownGeneratedElementDifference {
  int seed;
  const char* qualityWhere;  // the network's own quality run
  const char* reason;
};
const KnownGeneratedElementDifference* knownGeneratedElementDifference(int seed);

// Quality runs known to differ from the reference. `where` names the elements whose quality
// differs (fragments of a difference's place, separated by '|'); everything else is still
// compared. Without `where`, the quality run compares codes, statuses and times only. Either way
// the test then reports the reason as a skip.
struct KnownQualityDifference {
  const char* name;
  bool age;  // the water-age run (--cmh) rather than the network's own quality
  const char* where;
  const char* reason;
  // Where the toolkit's own run of the file differs, when that is fewer places than the
  // application's run of the network it imported (`where`, which then also holds what the model's
  // values part).
  const char* fileWhere = nullptr;
};
std::span<const KnownQualityDifference> knownQualityDifferences();

// Chosen where the documentation of sources leaves room, and not a difference: a concentration
// source at a tank acts on the water leaving the tank, while it drains and while it fills, and adds
// its strength to the tank's own quality, as the reference's results show (the documentation says
// only that the tank reports its internal quality, which it does).

// Shared networks the reference engine reads otherwise than their authors wrote them, and the
// reason: the reference is given the file rewritten to say what its author wrote (see
// `referenceReading`), and both engines' results are compared in full.
const char* knownReadingDifference(const std::string& name);

// The input text as the reference must be given it to read what the author wrote: every line of
// [PATTERNS] with more tokens than the reference reads (40) split into lines of the same pattern.
std::string referenceReading(const std::string& text);

// The file the reference engine is given for the shared network `name` at `path`: the file itself,
// or its reference reading written into `dir`.
std::string referenceInput(const std::string& name, const std::string& path,
                           const std::filesystem::path& dir);

// The fragments of a `where` list ("node 'T1'|link 'P2'"); an empty list gives one empty fragment,
// which every place contains.
std::vector<std::string> fragments(const char* list);

}  // namespace velto::test

namespace velto::test {

// What a difference the input-spanning generator finds is: a fault of ours, kept until it is
// mended; a fault of the reference's own, shown on the reference; or a tie that the two engines'
// rounding breaks each its own way, or a value at the edge of the tolerance.
enum class DifferenceClass { OursWrong, ReferenceFault, Tie };

// A class of differences of the input-spanning generator's networks: the row of the input table
// whose drawing shows it, the places it excuses (fragments of a difference's place, separated by
// '|'; empty: every value of the seed's runs), the class, what differs, and the first seed found.
struct KnownSpanningDifference {
  const char* feature;
  const char* where;
  DifferenceClass kind;
  const char* description;
  int firstSeed;
};
std::span<const KnownSpanningDifference> knownSpanningDifferences();

// The same for the multi-species generator's models (rows of its own table).
std::span<const KnownSpanningDifference> knownMsxSpanningDifferences();

// Appended by the multi-species generator's test to the place of a difference that its run with
// the reference's fault of standing two-compartment tanks built in does not show (see the class
// that names it).
inline constexpr const char* kStagnantZoneLost = " as with the stagnant zone lost while its tank stood";

// One value of a generated run that differs from a peer's.
struct SpanningDifference {
  std::string where, theirs, ours;
};

// A run's differences sorted into the known classes of the rows it holds (`holds` says which) and
// the rest: `classes` reads "ours wrong (row, first seed N): n values, description; ...", and
// `unexplained` lists the rest grouped by kind (the place without its time and element), with the
// first of each; empty when every difference has a class. VELTO_COMPARE_KNOWN_DIFFERENCES=1 gives
// no difference a class.
struct SpanningClassification {
  std::size_t unexplainedCount = 0;
  std::string unexplained;
  std::string classes;
};
SpanningClassification classifySpanningDifferences(const std::vector<SpanningDifference>& differences,
                                                   std::span<const KnownSpanningDifference> known,
                                                   bool (*holds)(const void* run, const char* feature),
                                                   const void* run);

}  // namespace velto::test
