// Runs the shared networks and generated ones through the reference engine and through our
// toolkit, and compares what both report at every reporting time.
#include <gtest/gtest.h>
#include <velto_epanet.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dump_comparator.h"
#include "known_differences.h"
#include "mesh_network.h"
#include "network_generator.h"
#include "quality_network_generator.h"
#include "reference_engine.h"
#include "test_paths.h"
#include "toolkit_dump.h"

namespace velto::test {
namespace {

// What the toolkit's entry points answer until they are written: a stage that answers it is
// skipped rather than compared.
constexpr double kNotImplemented = 199;

const std::array kSharedNetworks{"CCWI17-HermanMahmoud.inp",
                                 "Net1.inp",
                                 "Net2.inp",
                                 "Net3.inp",
                                 "Net6.inp",
                                 "Todini_Fig2_solA_CMH.inp",
                                 "app_efficiency_zero_at_nonzero_flow.inp",
                                 "app_global_effic_below_one.inp",
                                 "app_rule_clocktime_24.inp",
                                 "bad_syntax.inp",
                                 "bad_times.inp",
                                 "bad_values.inp",
                                 "conditional_controls_1.inp",
                                 "conditional_controls_2.inp",
                                 "constant_power_pump_prv.inp",
                                 "control_comb.inp",
                                 "cv_controls.inp",
                                 "dead_end_pipe_residual_flow_quality.inp",
                                 "dead_end_zero_flow_age.inp",
                                 "epanet_leaks.inp",
                                 "fcv_open_no_downstream_sources.inp",
                                 "fcv_open_no_upstream_sources.inp",
                                 "fifo_tank_runs_empty.inp",
                                 "flow_below_stagnant.inp",
                                 "full_tank_pinned.inp",
                                 "io.inp",
                                 "ky4.inp",
                                 "latin1.inp",
                                 "leakage_stat_tank_empties.inp",
                                 "leaks.inp",
                                 "loop_cv_pipe_holds_water.inp",
                                 "loop_entry_idle_link.inp",
                                 "loop_entry_push_order.inp",
                                 "loop_order.inp",
                                 "loop_pump_holds_water_age.inp",
                                 "loop_short_pipe.inp",
                                 "loop_start_no_unfed_node.inp",
                                 "looped_town_irregular.inp",
                                 "michaelis_menten_decay.inp",
                                 "micropolis.inp",
                                 "msx_example.inp",
                                 "msx_link_read_before_first_step.inp",
                                 "pattern_line_over_40_tokens.inp",
                                 "pda_demand_reduction.inp",
                                 "plugflow_tanks_end_full.inp",
                                 "prv_active_noise_flow.inp",
                                 "prv_closed_no_upstream_sources.inp",
                                 "prv_negative_setting.inp",
                                 "prv_open_no_upstream_sources.inp",
                                 "prv_stagnant_quality.inp",
                                 "psv_open_no_downstream_sources.inp",
                                 "pump_curve_three_points_not_from_zero.inp",
                                 "pump_line_trailing_token.inp",
                                 "quality_chemical_extra_token.inp",
                                 "reservoir_booster_sources.inp",
                                 "simulator.inp",
                                 "skeletonize.inp",
                                 "stagnant_junction_no_water_next.inp",
                                 "stagnant_network_tank_reaction.inp",
                                 "tank_concentration_source.inp",
                                 "tank_controls_1.inp",
                                 "tank_controls_2.inp",
                                 "tank_empty_overshoot.inp",
                                 "tank_line_two_fields.inp",
                                 "time_controls.inp",
                                 "times.inp",
                                 "unbalanced_stop_midrun.inp",
                                 "units_si.inp"};

// Stepped along with its hydraulics, the reference spills a FIFO tank only once it is full, as
// ours does, and the FIFO tanks agree, but for the one that can overflow.
constexpr const char* kOverflowingTank = "T2";
constexpr const char* kFifoOverflows =
    "the FIFO tank that can overflow differs from 2:00 (49.5 % of R0 in the reference, 36.7 % here in "
    "seed 4) and the rule is not found";

// Elements of generated seeds whose quality along with the hydraulics differs, the same run over
// the saved hydraulics agreeing: in the network's own quality run, or in the trace of R0.
struct AlongsideDifference {
  int seed;
  const char* where;
  const char* reason;
  bool trace = false;
};
// In seeds 1, 133, 169 and 313 what a full LIFO tank keeps hangs on net inflows that are zero to
// rounding, and the last-place differences of the Darcy-Weisbach head loss's vector log and exp
// (within 2 units of the library's) turn one of them; with the library's log and exp each such
// hour agrees. Seeds 121 and 193 hold the same tank.
constexpr std::array kAlongsideDifferences{
    AlongsideDifference{1, "node 'T2'",
                        "T2, the tank that can overflow (LIFO in seed 1), is full and overflows from 1:00; "
                        "along with the hydraulics its quality at 19:00 is 0.7527 here and 0.7636 in the "
                        "reference (allowed 0.0108), every other hour agreeing: what a full LIFO tank "
                        "keeps hangs on net inflows that are zero to rounding, and the last-place "
                        "differences of the Darcy-Weisbach head loss's vector log and exp (within 2 "
                        "units of the library's) turn one of them; with the library's log and exp, or "
                        "four patterns of 1 to 2 units on their results, the hour agrees"},
    AlongsideDifference{121, "node 'T2'",
                        "T2, the LIFO tank that can overflow, is full from 1:00; along with the "
                        "hydraulics its quality at 21:00 is 1.3334 here and 1.3219 in the reference "
                        "(allowed 0.0113), every other hour agreeing; over the saved hydraulics the "
                        "two agree, and native EPANET's run gives 1.2047 there: what a full LIFO tank "
                        "keeps hangs on net inflows that are zero to rounding (as in seed 1); the hour "
                        "went past the tolerance when tank volumes took the reference's arithmetic"},
    AlongsideDifference{133, "node 'T2'",
                        "T2, the LIFO tank that can overflow, is full from 1:00; along with the "
                        "hydraulics its quality at 4:00 is 0.8866 here and 0.8977 in the reference "
                        "(allowed 0.0109), every other hour agreeing; with the library's log and exp "
                        "in the head loss the hour agrees (as in seed 1)"},
    AlongsideDifference{169, "node 'T2'",
                        "T2, the LIFO tank that can overflow, is full and overflowing; along with the "
                        "hydraulics its quality at 12:00 is 0.9420 here and 0.9306 in the reference "
                        "(allowed 0.0109), every other hour agreeing; with the library's log and exp "
                        "in the head loss the hour agrees (as in seed 1)"},
    AlongsideDifference{193, "node 'T2'",
                        "T2, the LIFO tank that can overflow, full from 1:00 as in seed 121: along with "
                        "the hydraulics at 21:00 1.2259 here and 1.2140 in the reference (allowed "
                        "0.0112), every other hour agreeing; native EPANET's run gives 1.1748"},
    AlongsideDifference{313, "node 'T2'",
                        "T2, the LIFO tank that can overflow, is full and overflowing; along with the "
                        "hydraulics its quality at 6:00 is 0.7984 here and 0.7851 in the reference "
                        "(allowed 0.0108), every other hour agreeing; with the library's log and exp "
                        "in the head loss the hour agrees (as in seed 1)"},
    AlongsideDifference{279, "link 'V-TCV'",
                        "V-TCV, a valve that holds no water, carries a vanishing flow (7e-5 L/s) from "
                        "10:00 to 11:00; over the saved hydraulics both engines show it from 11:00 with "
                        "the water of the node it last drew from (0.9962 h at 11:00, J28's 0.6167 h at "
                        "12:00, J21's 0.9663 h at 13:00), and so does the reference along with the "
                        "hydraulics (0.9962 h, then J28's 10.0 h and J21's 0.9663 h) where ours shows "
                        "the mean of its ends (4.994 h at 11:00), J21 and J28 agreeing; along with the "
                        "hydraulics the rules close PU3 at every period's end, and whether the valve "
                        "keeps its water then is not found: moving the water in the order the period's "
                        "solved flows gave makes this seed agree and parts the closure fixtures, "
                        "micropolis and small networks of a pump the rules close"},
    AlongsideDifference{240, "node 'J14'",
                        "along with the hydraulics J14 (a flow-paced source fed by P25 and PU3) is "
                        "12.198 here and 12.229 in the reference at 41:00 (allowed 0.022), on a front "
                        "that falls from 68 to 1 between 39:00 and 42:00; P25, PU3 and every other hour "
                        "agree, over the saved hydraulics all of it, and the library's log and exp "
                        "change nothing: the cause is not found"},
    AlongsideDifference{369, "node 'J5'",
                        "the trace of R0 (in CMH) along with the hydraulics has J5 at 30:00 at 2.2979 "
                        "here and 2.2842 in the reference (allowed 0.0123), where the reference shows "
                        "J3, J4, J5 and V-PCV at one value and ours J3 and J4 at 2.2805; some twenty "
                        "elements part within the tolerance at that hour alone (over the saved "
                        "hydraulics too: J5 0.4934 against 0.4905), the hours before and after agree, "
                        "and the hydraulic steps are the same: the cause is not found",
                        true}};

// Generated seeds whose FIFO tank sends water out before it is full and ends the run full (the
// reference's fault of kFifoEndsFull): over the saved hydraulics the reference, native EPANET
// bit for bit with it, sends water from the middle of what the tank took in, ours its initial
// water, and what the tank feeds differs with it. Those two runs compare codes, statuses and
// times; along with the hydraulics every value is compared.
struct FifoSendingEarly {
  int seed;
  const char* reason;
};
constexpr std::array kFifoSendingEarly{
    FifoSendingEarly{85,
                     "T1 sends water from 5:00 to 8:00 while it fills; P-T1 at 6:00 is 0.7776 in the "
                     "reference and native EPANET, 0 here, and 31 more nodes and links differ"},
    FifoSendingEarly{111,
                     "T3 sends water from 5:00 to 8:00 while it fills; P-T3 at 7:00 is 6.894 h old in the "
                     "reference, 7.000 h here, and the trace of R0 differs at J34 and J41"},
    FifoSendingEarly{311,
                     "T3 sends water from 6:22 to 7:00 while it fills; P-T3 at 7:00 is 65.77 % of "
                     "R0 in the reference, 57.35 % here"},
    FifoSendingEarly{357,
                     "T1 sends water from 28:00 while it fills; P-T1 at 29:00 is 22.10 h "
                     "old in the reference, 22.56 h here, and 63.58 % of R0 against 44.59 %"}};

void PrintTo(const FifoSendingEarly& f, std::ostream* os) {
  *os << "seed " << f.seed;
}

const FifoSendingEarly* fifoSendingEarly(int seed) {
  const auto* found = std::find_if(kFifoSendingEarly.begin(), kFifoSendingEarly.end(),
                                   [&](const FifoSendingEarly& f) { return f.seed == seed; });
  return found == kFifoSendingEarly.end() ? nullptr : found;
}

// VELTO_COMPARE_KNOWN_DIFFERENCES=1 compares the known quality differences in full, to work on them.
bool compareKnownDifferences() {
  return std::getenv("VELTO_COMPARE_KNOWN_DIFFERENCES") != nullptr;
}

std::string unbuiltStage(const Json& ours) {
  for (const char* stage : {"open", "openH", "initH", "solveH", "setQualType", "openQ", "initQ"}) {
    if (ours[stage].isNumber() && ours[stage].asNumber() == kNotImplemented) {
      return stage;
    }
  }
  return {};
}

struct MassBalances {
  double reference;
  double ours;
};

struct Run {
  std::string command;
  QualityMode mode;
  bool cmh = false;
};

Json ourDump(const std::string& path, const Run& run) {
  if (run.command == "static") {
    return dumpStatic(path, run.cmh);
  }
  return run.command == "hydraulics" ? dumpHydraulics(path, run.cmh) : dumpQuality(path, run.mode, run.cmh);
}

// What a known difference excuses in one run: nothing (null), all computed values of a quality
// run (empty `where`), or the quality of the elements named.
struct Excuse {
  bool computedValues = false;
  std::vector<std::string> where;
};

bool excused(const DumpDifference& d, const Excuse& excuse) {
  if (d.where == "massBalance")
    return std::find(excuse.where.begin(), excuse.where.end(), d.where) != excuse.where.end();
  if (d.where.find(" quality") == std::string::npos)
    return false;
  return std::any_of(excuse.where.begin(), excuse.where.end(),
                     [&](const std::string& f) { return d.where.find(f) != std::string::npos; });
}

// The differences left once the excused ones are taken out.
DumpComparison withoutExcused(DumpComparison comparison, const Excuse& excuse) {
  std::erase_if(comparison.differences, [&](const DumpDifference& d) { return excused(d, excuse); });
  comparison.total = comparison.differences.size();
  return comparison;
}

// Compares every run of one file (the reference runs them in one process, reading
// `referencePath`, the same file unless given); skips while the toolkit lacks a stage that a run
// needs. `excuses` (one per run, or empty) holds the known quality differences, `known` a known
// hydraulic difference of the file. With `massBalanceNearOne` every quality run's mass balance
// must also be within 1e-3 of 1 where the reference's is, whatever is excused. `balances`, if
// given, receives each run's mass balance, the reference's and ours.
void compareRuns(const std::string& path, const std::vector<Run>& runs, bool codesOnly,
                 const std::vector<std::optional<Excuse>>& excuses = {},
                 const KnownDifference* known = nullptr, const std::string& referencePath = {},
                 bool massBalanceNearOne = false, const KnownIdlePumps* idle = nullptr,
                 std::vector<MassBalances>* balances = nullptr,
                 const std::vector<std::string>& looseFlowLinks = {}) {
  std::vector<Json> ours;
  std::vector<std::vector<std::string>> commands;
  for (const Run& run : runs) {
    ours.push_back(ourDump(path, run));
    const std::string stage = unbuiltStage(ours.back());
    if (!stage.empty()) {
      GTEST_SKIP() << "the toolkit does not build '" << stage << "' yet";
    }
    commands.push_back(
        referenceArguments(run.command, referencePath.empty() ? path : referencePath, run.mode, run.cmh));
  }
  const ReferenceEngineResult reference = runReferenceEngineBatch(commands);
  ASSERT_TRUE(reference.ok()) << reference.error;
  ASSERT_EQ(reference.document->size(), runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (balances != nullptr)
      balances->push_back(
          {reference.document->at(i)["massBalance"].numberOr(NAN), ours[i]["massBalance"].numberOr(NAN)});
    const std::optional<Excuse> excuse = i < excuses.size() ? excuses[i] : std::nullopt;
    CompareOptions options;
    options.codesOnly = codesOnly || (excuse && excuse->computedValues);
    if (excuse && !excuse->where.empty())
      options.maxListed = std::numeric_limits<std::size_t>::max();
    options.looseFlowLinks = looseFlowLinks;
    if (idle != nullptr) {
      options.unsettledLinks = fragments(idle->pumps);
      options.unsettledPumpWarnings = true;
    }
    if (known != nullptr) {
      options.codesOnly = true;
      options.stepTimesMayDiffer = known->stepTimesMayDiffer;
      if (known->unsettledLinks != nullptr) {
        options.unsettledLinks = fragments(known->unsettledLinks);
      }
    }
    DumpComparison comparison = compareDumps(reference.document->elements().at(i), ours[i], options);
    if (excuse && !excuse->where.empty())
      comparison = withoutExcused(std::move(comparison), *excuse);
    EXPECT_TRUE(comparison.agrees()) << path << " " << runs[i].command << (runs[i].cmh ? " --cmh" : "")
                                     << ":\n"
                                     << comparison.report();
    if (massBalanceNearOne && runs[i].command == "quality") {
      const double theirs = reference.document->at(i)["massBalance"].numberOr(NAN);
      const double mine = ours[i]["massBalance"].numberOr(NAN);
      EXPECT_TRUE(massBalanceHolds(theirs, mine))
          << path << (runs[i].cmh ? " --cmh" : "") << ": mass balance " << mine << ", reference " << theirs;
    }
  }
}

// The known quality differences of a shared network: one excuse for its own quality run and one
// for its water-age run; `reasons` collects why.
std::vector<std::optional<Excuse>> knownQualityExcuses(const std::string& name, std::string& reasons) {
  std::vector<std::optional<Excuse>> excuses(2);
  for (const KnownQualityDifference& known : knownQualityDifferences()) {
    if (name == known.name && !compareKnownDifferences()) {
      const char* where = known.fileWhere != nullptr ? known.fileWhere : known.where;
      excuses[known.age ? 1 : 0] = where == nullptr ? Excuse{true, {}} : Excuse{false, fragments(where)};
      reasons += std::string(reasons.empty() ? "" : "; ") + known.reason;
    }
  }
  return excuses;
}

class SharedNetwork : public testing::TestWithParam<const char*> {
protected:
  std::string path() const { return sharedNetwork(GetParam()).string(); }
  bool codesOnly() const { return illPosed(GetParam()); }
  // What the reference reads: the file, or the file as its author wrote it where the reference
  // reads it otherwise (compared in full, the reason recorded).
  std::string referencePath() {
    if (const char* reason = knownReadingDifference(GetParam()); reason != nullptr) {
      RecordProperty("known_difference", reason);
      scratch_ = makeScratchDir("velto-reference-reading");
      return referenceInput(GetParam(), path(), scratch_->path());
    }
    return path();
  }

private:
  std::optional<ScratchDir> scratch_;
};

TEST_P(SharedNetwork, StaticDataAgrees) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  compareRuns(path(), {{"static", {}, false}, {"static", {}, true}}, false, {}, nullptr, referencePath());
}

TEST_P(SharedNetwork, HydraulicsAgree) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const KnownDifference* known = knownHydraulicDifference(GetParam());
  if (known != nullptr) {
    RecordProperty("known_difference", known->reason);
  }
  const KnownIdlePumps* idle = knownIdlePumps(GetParam());
  if (idle != nullptr)
    RecordProperty("idle_pumps", idle->reason);
  compareRuns(path(), {{"hydraulics", {}, false}}, codesOnly(), {}, known, referencePath(), false, idle);
}

TEST_P(SharedNetwork, QualityAgrees) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  // A known hydraulic difference moves the quality steps with the hydraulic events: such a file
  // compares codes and statuses only.
  const KnownDifference* known = knownHydraulicDifference(GetParam());
  if (known != nullptr) {
    RecordProperty("known_difference", known->reason);
  }
  std::string reasons;
  const std::vector<std::optional<Excuse>> excuses = knownQualityExcuses(GetParam(), reasons);
  compareRuns(path(), {{"quality", {}, false}, {"quality", {QualityMode::Kind::Age, {}}, true}}, codesOnly(),
              excuses, known, referencePath(), true);
  if (!reasons.empty() && !HasFailure()) {
    GTEST_SKIP() << "known difference, the rest agrees: " << reasons;
  }
}

// Quality stepped along with the hydraulic run (EN_runH, EN_runQ, EN_nextH, EN_nextQ) rather than
// after EN_solveH: the network's own quality and water age.
TEST_P(SharedNetwork, QualityAlongsideHydraulicsAgrees) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  QualityMode own;
  own.alongsideHydraulics = true;
  const QualityMode age{QualityMode::Kind::Age, {}, true};
  std::string reasons;
  const std::vector<std::optional<Excuse>> excuses = knownQualityExcuses(GetParam(), reasons);
  compareRuns(path(), {{"quality", own, false}, {"quality", age, true}}, codesOnly(), excuses,
              knownHydraulicDifference(GetParam()), referencePath(), true);
  if (!reasons.empty() && !HasFailure()) {
    GTEST_SKIP() << "known difference, the rest agrees: " << reasons;
  }
}

// A source trace (of the first reservoir, else the first tank) keeps its mass too: within 1e-3 of 1
// wherever the reference's is.
TEST_P(SharedNetwork, SourceTraceKeepsItsMass) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  VELTO_REQUIRE_REFERENCE_ENGINE();
  std::string source = firstNodeOfType(path(), EN_RESERVOIR);
  if (source.empty())
    source = firstNodeOfType(path(), EN_TANK);
  if (source.empty())
    GTEST_SKIP() << "no reservoir or tank to trace";
  const QualityMode trace{QualityMode::Kind::Trace, source};
  const Json ours = dumpQuality(path(), trace);
  const ReferenceEngineResult reference =
      runReferenceEngine(referenceArguments("quality", referencePath(), trace));
  ASSERT_TRUE(reference.ok()) << reference.error;
  ASSERT_EQ(ours["error"].numberOr(-1) < 100, (*reference.document)["error"].numberOr(-1) < 100);
  const double theirs = (*reference.document)["massBalance"].numberOr(NAN);
  const double mine = ours["massBalance"].numberOr(NAN);
  EXPECT_TRUE(massBalanceHolds(theirs, mine))
      << GetParam() << " trace of " << source << ": mass balance " << mine << ", reference " << theirs;
}

INSTANTIATE_TEST_SUITE_P(Reference, SharedNetwork, testing::ValuesIn(kSharedNetworks),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           name = name.substr(0, name.find('.'));
                           for (char& c : name) {
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

// Each test writes its seed's network to a scratch folder of its own.
class GeneratedNetwork : public testing::TestWithParam<int> {
protected:
  void SetUp() override {
    scratch_ = makeScratchDir("velto-differential");
    dir_ = scratch_->path();
    path_ = writeGeneratedNetwork(static_cast<std::uint64_t>(GetParam()), dir_).string();
  }
  void TearDown() override {
    // VELTO_SPANNING_KEEP=<folder> keeps each seed's file there, to run it again by hand.
    if (const char* keep = std::getenv("VELTO_SPANNING_KEEP"); keep != nullptr)
      std::filesystem::copy_file(
          path_, std::filesystem::path(keep) / ("generated-" + std::to_string(GetParam()) + ".inp"),
          std::filesystem::copy_options::overwrite_existing);
    scratch_.reset();
  }
  std::optional<velto::test::ScratchDir> scratch_;
  std::filesystem::path dir_;
  std::string path_;
};

TEST_P(GeneratedNetwork, StaticDataAgrees) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  compareRuns(path_, {{"static", {}, false}, {"static", {}, true}}, false);
}

// The runs of a generated seed: hydraulics, its own quality and the trace of R0, then both
// quality runs once more stepped along with the hydraulic run.
constexpr std::size_t kGeneratedRuns = 5;
constexpr std::size_t kSavedQualityRun = 1;
constexpr std::size_t kAlongsideQualityRun = 3;

// The mass balance of the network's own quality stepped along with the hydraulics agrees with the
// reference's; or, where the reference's departs from its own over the saved hydraulics (a link
// closed by the rules at a period's end, see kAlongsideClosureImbalance), ours departs from ours
// the same way, by 80 % to 125 % of the reference's departure (93 % to 99 % in the 58 of 400
// seeds whose two ratios differ by more than 1e-3): the same water goes missing, only its
// bookkeeping differs. Adds the reason to `known` when it does.
bool alongsideMassBalanceAgrees(const MassBalances& saved, const MassBalances& alongside,
                                std::string& known) {
  if (numbersAgree(Agreement::Ratio, alongside.reference, alongside.ours))
    return true;
  const double theirs = alongside.reference - saved.reference;
  if (numbersAgree(Agreement::Ratio, saved.reference, alongside.reference))
    return false;
  const double share = (alongside.ours - saved.ours) / theirs;
  if (!(share >= 0.8 && share <= 1.25))
    return false;
  known += std::string(known.empty() ? "" : "; ") + kAlongsideClosureImbalance;
  return true;
}

// One run's excuse, made empty where it has none yet; the reason is added to `known`.
Excuse& excuseOf(std::vector<std::optional<Excuse>>& excuses, std::size_t run, std::string& known,
                 const std::string& reason) {
  excuses.resize(kGeneratedRuns);
  if (!excuses[run])
    excuses[run] = Excuse{};
  if (!reason.empty() && known.find(reason) == std::string::npos)
    known += (known.empty() ? "" : "; ") + reason;
  return *excuses[run];
}

// Leaves the quality of `where` (or the mass balance) of one run out of the comparison, and adds
// the reason to `known`.
void leaveOut(std::vector<std::optional<Excuse>>& excuses, std::size_t run, const std::string& where,
              std::string& known, const std::string& reason) {
  excuseOf(excuses, run, known, reason).where.push_back(where);
}

// Compares only the codes, statuses and times of one run, and adds the reason to `known`.
void compareCodesOnly(std::vector<std::optional<Excuse>>& excuses, std::size_t run, std::string& known,
                      const std::string& reason) {
  excuseOf(excuses, run, known, reason).computedValues = true;
}

TEST_P(GeneratedNetwork, HydraulicsAndQualityAgree) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  std::vector<MassBalances> balances;
  std::vector<std::optional<Excuse>> excuses;
  std::string known;
  if (const std::string fifo = generateNetwork(static_cast<std::uint64_t>(GetParam())).info.fifoTank;
      !fifo.empty()) {
    const std::string where = "node '" + fifo + "'";
    const std::string reason = "known difference at " + fifo + ", the rest agrees: " + kFifoEndsFull;
    leaveOut(excuses, 1, where, known, reason);
    leaveOut(excuses, 2, where, known, reason);
    if (fifo == kOverflowingTank) {
      const std::string alongside = std::string("along with the hydraulics: ") + kFifoOverflows;
      leaveOut(excuses, 3, where, known, alongside);
      leaveOut(excuses, 4, where, known, alongside);
    }
  }
  if (const KnownGeneratedElementDifference* elements = knownGeneratedElementDifference(GetParam());
      elements != nullptr) {
    for (const std::string& where : fragments(elements->qualityWhere))
      leaveOut(excuses, 1, where, known, elements->reason);
  }
  if (const FifoSendingEarly* early = fifoSendingEarly(GetParam()); early != nullptr) {
    const std::string reason = std::string("over the saved hydraulics: ") + early->reason;
    compareCodesOnly(excuses, 1, known, reason);
    compareCodesOnly(excuses, 2, known, reason);
  }
  for (const auto& [seed, where, reason, trace] : kAlongsideDifferences) {
    if (seed == GetParam())
      leaveOut(excuses, trace ? 4 : kAlongsideQualityRun, where, known, reason);
  }
  // The mass balance along with the hydraulics is compared below, against the saved run's.
  leaveOut(excuses, kAlongsideQualityRun, "massBalance", known, {});
  if (compareKnownDifferences())
    excuses.clear();
  // A tank event on a rounding boundary moves every later step: such a seed compares codes,
  // statuses and times only.
  const KnownDifference* hydraulic = knownGeneratedNetworkDifference(GetParam());
  if (hydraulic != nullptr) {
    RecordProperty("known_difference", hydraulic->reason);
  }
  // The quality runs once more, stepped along with the hydraulic run.
  QualityMode alongside;
  alongside.alongsideHydraulics = true;
  const QualityMode traceAlongside{QualityMode::Kind::Trace, "R0", true};
  compareRuns(path_,
              {{"hydraulics", {}, false},
               {"quality", {}, false},
               {"quality", {QualityMode::Kind::Trace, "R0"}, true},
               {"quality", alongside, false},
               {"quality", traceAlongside, true}},
              false, excuses, hydraulic, {}, false, nullptr, &balances);
  // A seed compared by codes alone (its steps move) leaves its mass balance uncompared too.
  if (balances.size() == kGeneratedRuns && !compareKnownDifferences() && hydraulic == nullptr &&
      !alongsideMassBalanceAgrees(balances[kSavedQualityRun], balances[kAlongsideQualityRun], known))
    ADD_FAILURE() << path_ << ": along with the hydraulics, mass balance "
                  << balances[kAlongsideQualityRun].ours << " against " << balances[kSavedQualityRun].ours
                  << " over the saved hydraulics; the reference's "
                  << balances[kAlongsideQualityRun].reference << " against "
                  << balances[kSavedQualityRun].reference;
  if (!known.empty() && !excuses.empty() && !HasFailure()) {
    GTEST_SKIP() << known;
  }
}

INSTANTIATE_TEST_SUITE_P(Reference, GeneratedNetwork, testing::ValuesIn(differentialSeeds(13)));

// The seeds of kFifoSendingEarly keep their known difference: over the saved hydraulics the
// reference's run differs from ours beyond the FIFO tank, along with the hydraulics not at all.
class GeneratedFifoSendingEarly : public testing::TestWithParam<FifoSendingEarly> {};

TEST_P(GeneratedFifoSendingEarly, DiffersBeyondTheTankOnlyOverTheSavedHydraulics) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const auto seed = static_cast<std::uint64_t>(GetParam().seed);
  const velto::test::ScratchDir scratch = makeScratchDir("velto-differential-fifo");
  const std::string path = writeGeneratedNetwork(seed, scratch.path()).string();
  const std::string tank = "node '" + generateNetwork(seed).info.fifoTank + "'";
  QualityMode alongside;
  alongside.alongsideHydraulics = true;
  const ReferenceEngineResult reference = runReferenceEngineBatch(
      {referenceArguments("quality", path), referenceArguments("quality", path, alongside)});
  ASSERT_TRUE(reference.ok()) << reference.error;
  CompareOptions all;
  all.maxListed = std::numeric_limits<std::size_t>::max();
  const DumpComparison saved = compareDumps(reference.document->at(0), dumpQuality(path), all);
  EXPECT_TRUE(std::any_of(saved.differences.begin(), saved.differences.end(), [&](const DumpDifference& d) {
    return d.where.find(" quality") != std::string::npos && d.where.find(tank) == std::string::npos;
  })) << "over the saved hydraulics only the tank differs, if anything: the entry is no longer needed";
  // The mass balance along with the hydraulics departs with the rules' closures (see
  // alongsideMassBalanceAgrees); every value is compared.
  const DumpComparison along =
      withoutExcused(compareDumps(reference.document->at(1), dumpQuality(path, alongside), all),
                     Excuse{false, {"massBalance"}});
  EXPECT_TRUE(along.agrees()) << along.report();
}

INSTANTIATE_TEST_SUITE_P(Reference, GeneratedFifoSendingEarly, testing::ValuesIn(kFifoSendingEarly),
                         [](const testing::TestParamInfo<FifoSendingEarly>& info) {
                           return "Seed" + std::to_string(info.param.seed);
                         });

// Hydraulics alone run over more seeds: every flow unit with every headloss formula and both
// demand models, pressures in every unit and specific gravities other than 1.
class GeneratedHydraulics : public GeneratedNetwork {
protected:
  void SetUp() override {
    scratch_ = makeScratchDir("velto-differential");
    dir_ = scratch_->path();
    const auto seed = static_cast<std::uint64_t>(GetParam());
    path_ = writeGeneratedNetwork(seed, dir_, networkVariant(seed)).string();
  }
};

TEST_P(GeneratedHydraulics, HydraulicsAgree) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const KnownDifference* known = knownGeneratedDifference(GetParam());
  if (known != nullptr) {
    RecordProperty("known_difference", known->reason);
  }
  compareRuns(path_, {{"hydraulics", {}, false}}, false, {}, known);
}

INSTANTIATE_TEST_SUITE_P(Reference, GeneratedHydraulics, testing::ValuesIn(differentialSeeds(40)));

// The small networks of edge situations: tanks that empty within a step, leakage and pressure-driven
// shortfalls with their statistics, a valve with a vanishing flow; hydraulics, the network's own
// quality and water age, in every flow and pressure unit.
class EdgeNetwork : public testing::TestWithParam<int> {
protected:
  void SetUp() override {
    scratch_ = makeScratchDir("velto-differential");
    dir_ = scratch_->path();
    path_ = writeEdgeNetwork(static_cast<std::uint64_t>(GetParam()), dir_).string();
  }
  void TearDown() override { scratch_.reset(); }
  std::optional<velto::test::ScratchDir> scratch_;
  std::filesystem::path dir_;
  std::string path_;
};

TEST_P(EdgeNetwork, HydraulicsAndQualityAgree) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  compareRuns(path_,
              {{"static", {}, false},
               {"hydraulics", {}, false},
               {"quality", {}, false},
               {"quality", {QualityMode::Kind::Age, {}}, false}},
              false);
}

INSTANTIATE_TEST_SUITE_P(Reference, EdgeNetwork, testing::ValuesIn(differentialSeeds(22)));

// The looped quality networks (a pump inside the grid, valves beside pipes, every tank mixing
// model) run in full on both sides: hydraulics, the network's own quality, also stepped along with
// the hydraulic run, and water age.
class LoopedQualityRun : public testing::TestWithParam<int> {};

TEST_P(LoopedQualityRun, HydraulicsAndQualityAgree) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratchDir = makeScratchDir("velto-differential-looped");
  const std::filesystem::path dir = scratchDir.path();
  const std::string path = writeQualityNetwork(static_cast<std::uint64_t>(GetParam()), dir, true).string();
  QualityMode alongside;
  alongside.alongsideHydraulics = true;
  compareRuns(path,
              {{"hydraulics", {}, false},
               {"quality", {}, false},
               {"quality", alongside, false},
               {"quality", {QualityMode::Kind::Age, {}}, true}},
              false);
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Reference, LoopedQualityRun, testing::Range(0, 9));

// Small networks of hydraulic records: valves given a fixed status in [STATUS] (an open PRV that
// does not regulate, a closed TCV; both report the setting 0 during the run, their [VALVES]
// setting before it), a pump held at its shutoff head behind a closed valve, whose flow is
// rounding noise and which gives no warning, and pump efficiencies outside 1..100 % (a global
// efficiency written as a fraction, curves at 0 % at the pump's flow and above 100 %, curves that a
// speed shifts past either end), which both engines hold within 1..100 % after the speed's shift.
// With their water age: rules that set a pipe's setting (0 closes it, any other value opens it)
// from the first rule step on, and a tank without links beside a network that runs.
// Then variants of Net1 (kNet1 with the case's sections after it, whose lines override its own),
// with the run of the file's own quality.
struct HydraulicRecordCase {
  const char* name;
  const char* inp;
  bool age = false;
  bool onNet1 = false;
  // The file's own quality run too (a variant of Net1 always has it).
  bool ownQuality = false;
  // A limit the reference overflows on: it reads Net1 itself, which the case must run as.
  bool referenceReadsNet1 = false;
  // Links whose flows the solver leaves loose, IDs separated by '|' (CompareOptions::looseFlowLinks).
  const char* looseFlows = nullptr;
};

constexpr const char* kNet1 = R"([JUNCTIONS]
10 710 0
11 710 150
12 700 150
13 695 100
21 700 150
22 695 200
23 690 150
31 700 100
32 710 100
[RESERVOIRS]
9 800
[TANKS]
2 850 120 100 150 50.5 0
[PIPES]
10 10 11 10530 18 100 0 Open
11 11 12 5280 14 100 0 Open
12 12 13 5280 10 100 0 Open
21 21 22 5280 10 100 0 Open
22 22 23 5280 12 100 0 Open
31 31 32 5280 6 100 0 Open
110 2 12 200 18 100 0 Open
111 11 21 5280 10 100 0 Open
112 12 22 5280 12 100 0 Open
113 13 23 5280 8 100 0 Open
121 21 31 5280 8 100 0 Open
122 22 32 5280 6 100 0 Open
[PUMPS]
9 9 10 HEAD 1
[PATTERNS]
1 1.0 1.2 1.4 1.6 1.4 1.2
1 1.0 0.8 0.6 0.4 0.6 0.8
[CURVES]
1 1500 250
[CONTROLS]
LINK 9 OPEN IF NODE 2 BELOW 110
LINK 9 CLOSED IF NODE 2 ABOVE 140
[ENERGY]
Global Efficiency 75
[QUALITY]
10 0.5
11 0.5
12 0.5
13 0.5
21 0.5
22 0.5
23 0.5
31 0.5
32 0.5
9 1.0
2 1.0
[REACTIONS]
Order Bulk 1
Order Tank 1
Order Wall 1
Global Bulk -.5
Global Wall -1
[TIMES]
Duration 24:00
Hydraulic Timestep 1:00
Quality Timestep 0:05
Pattern Timestep 2:00
Report Timestep 1:00
[OPTIONS]
Units GPM
Headloss H-W
Trials 40
Accuracy 0.001
Unbalanced Continue 10
Pattern 1
Quality Chlorine mg/L
Tolerance 0.01
)";

constexpr HydraulicRecordCase kHydraulicRecordCases[] = {
    {"fixed_status_valves",
     "[JUNCTIONS]\nJ1 0 10\nJ2 0 5\nJ3 0 5\n[RESERVOIRS]\nR 100\n[PIPES]\nP1 R J1 500 6 100\nP2 J2 J3 500 6 "
     "100\n[VALVES]\nV J1 J2 6 PRV 30 0\nV2 J1 J3 6 TCV 5 0\n[PUMPS]\nPU R J3 HEAD C\n[CURVES]\nC 100 50\n"
     "[STATUS]\nV OPEN\nV2 CLOSED\nPU CLOSED\n[CONTROLS]\nLINK V2 1 AT TIME 1\n[TIMES]\nDURATION "
     "2:00\n[END]\n"},
    // At 3:00 the 10 L/s from J4 to J5 split between P6 and V3 as the solver leaves them within its
    // accuracy, after a near-zero flow in P6 at 2:00 (-5.3e-9 L/s in the reference, 2.1e-8 here):
    // -0.1619 L/s through P6 in the reference, -0.1310 here. The reference's own split moves with
    // the last bits of the tank's initial volume: -0.1680 with the same level of 10 m set through
    // EN_TANKLEVEL, -0.1399 two bits above it, -0.2215 six bits below, -0.1345 twelve above, and
    // -0.1485 with the elevation one bit above 50 m. The sum, the heads and the statuses agree.
    {.name = "valve_statuses_then_controls",
     .inp =
         "[JUNCTIONS]\n J1 10 20\n J2 10 20 SPD\n J3 5 10\n J4 5 10\n J5 5 10\n[RESERVOIRS]\n R1 60\n R2 "
         "60\n[TANKS]\n T1 50 10 0 60 100\n[PIPES]\n P1 R1 J1 100 300 100\n P2 R2 J2 100 300 100\n P3 J1 T1 "
         "200 "
         "300 100\n P4 J2 T1 200 300 100\n P5 T1 J3 300 200 100\n P6 J4 J5 100 150 100\n[PUMPS]\n PU1 J1 T1 "
         "HEAD "
         "C1\n PU2 J2 T1 HEAD C1 SPEED 1.2\n PU3 R1 J1 HEAD C1 PATTERN SPD\n PU4 R2 J2 HEAD C1 SPEED 0.9 "
         "PATTERN "
         "SPD\n[VALVES]\n V1 J3 J4 150 PRV 20 0\n V2 J3 J5 150 FCV 30 0\n V3 J4 J5 150 TCV 5 0\n[STATUS]\n "
         "PU1 "
         "Closed\n PU3 Closed\n PU4 Open\n V1 Open\n V2 Closed\n V3 Open\n[PATTERNS]\n SPD 1 0.8 1.1 "
         "0.7\n[CURVES]\n C1 50 60\n[CONTROLS]\n LINK PU1 OPEN AT TIME 2\n LINK PU3 OPEN AT TIME 3\n LINK "
         "PU2 "
         "CLOSED AT TIME 4\n LINK V2 OPEN AT TIME 2\n LINK V1 25 AT TIME 3\n[OPTIONS]\n UNITS LPS\n[TIMES]\n "
         "DURATION 6\n PATTERN TIMESTEP 1\n[END]\n",
     .looseFlows = "P6|V3"},
    {"pump_at_shutoff_head",
     "[JUNCTIONS]\nJ2 0 100\nJ3 0 0\nJ4 0 0\n[RESERVOIRS]\nR 100\n[PIPES]\nP1 R J2 3000 12 100 0 Open\n"
     "[PUMPS]\nPU J2 J3 HEAD C\n[VALVES]\nV J3 J4 12 PSV 2.5 0\n[CURVES]\nC 0 50\nC 10 40\nC 20 30\n"
     "[CONTROLS]\nLINK V CLOSED AT TIME 0\n[TIMES]\nDURATION 4:00\nHYDRAULIC TIMESTEP 1:00\n[END]\n"},
    {"efficiencies_out_of_range",
     "[JUNCTIONS]\nJ1 0 1\nJ2 0 1\nJ3 0 1\nJ4 0 1\nJ5 0 1\nJ6 0 1\n[RESERVOIRS]\nR 10\n[PUMPS]\n"
     "PG R J1 HEAD C\nP0 R J2 HEAD C\nPL R J3 HEAD C SPEED 0.5\nPH R J4 HEAD C SPEED 0.5\n"
     "PF R J5 HEAD C SPEED 2\nPA R J6 HEAD C\n[CURVES]\nC 10 50\nZ 0 0\nZ 5 0\nZ 10 70\nL 0 0.5\n"
     "H 0 120\nA 0 150\n[ENERGY]\nGLOBAL EFFIC 0.75\nPUMP P0 EFFIC Z\nPUMP PL EFFIC L\nPUMP PH EFFIC H\n"
     "PUMP PF EFFIC L\nPUMP PA EFFIC A\n[OPTIONS]\nUNITS LPS\n[TIMES]\nDURATION 0\n[END]\n"},
    {"rules_set_pipe_settings",
     "[JUNCTIONS]\nJ1 0 100\nJ2 0 200\nJ3 0 100\n[RESERVOIRS]\nR 120\n[TANKS]\nT 60 10 0 30 40\n[PIPES]\n"
     "P1 R J1 1000 8 100\nP2 J1 J2 1000 6 100\nP3 J1 J3 1000 6 100\nP4 J2 J3 1000 6 100\n"
     "P5 J3 T 1000 8 100\nP6 J1 J2 1000 4 100 0 CLOSED\n[RULES]\nRULE A\nIF SYSTEM TIME >= 1\nAND SYSTEM "
     "TIME < 3\nTHEN PIPE P2 SETTING = 0\n"
     "ELSE LINK P2 SETTING = 1.5\nRULE B\nIF SYSTEM TIME >= 2\nTHEN LINK P6 SETTING = 2\nRULE C\n"
     "IF TANK T LEVEL > 12\nTHEN PIPE P3 SETTING = 0\n[TIMES]\nDURATION 5:00\nHYDRAULIC TIMESTEP 1:00\n"
     "[END]\n",
     true},
    {"tank_without_links",
     "[JUNCTIONS]\nJ1 0 100\nJ2 0 50\n[RESERVOIRS]\nR 120\n[TANKS]\nT 60 10 0 30 40\nLONE 80 5 0 20 30\n"
     "[PIPES]\nP1 R J1 1000 8 100\nP2 J1 J2 1000 6 100\nP3 J2 T 1000 8 100\n[TIMES]\nDURATION 6:00\n[END]\n",
     true},
    // A tank on a volume curve: its diameter is the cylinder's that holds the curve's last volume
    // at its last level, its minimum volume the curve's at the minimum level.
    {"volume_curve_tank",
     "[JUNCTIONS]\nJ1 0 100\n[RESERVOIRS]\nR 120\n[TANKS]\nT 60 10 2 30 40 500 VC\n[PIPES]\n"
     "P1 R J1 1000 8 100\nP2 J1 T 1000 8 100\n[CURVES]\nVC 0 100\nVC 10 20000\nVC 25 90000\nVC 40 150000\n"
     "[TIMES]\nDURATION 6:00\n[END]\n"},
    // Rules on the system's demand: the reference sums what the junctions ask for (the full demand
    // under pressure-driven analysis, without emitter outflow or leakage).
    {.name = "net1_system_demand_pda",
     .inp = "[OPTIONS]\nDemand Model PDA\nMinimum Pressure 0\nRequired Pressure 200\nPressure Exponent 0.5\n"
            "[RULES]\nRULE R1\nIF SYSTEM DEMAND > 1000\nTHEN PIPE 111 STATUS IS CLOSED\n",
     .onNet1 = true},
    {.name = "net1_system_demand_emitter",
     .inp = "[EMITTERS]\n32 20\n"
            "[RULES]\nRULE R1\nIF SYSTEM DEMAND > 1300\nTHEN PIPE 111 STATUS IS CLOSED\n",
     .onNet1 = true},
    {.name = "net1_system_demand_leakage",
     .inp = "[LEAKAGE]\n10 2 1\n11 2 1\n12 2 1\n21 2 1\n"
            "[RULES]\nRULE R1\nIF SYSTEM DEMAND > 1250\nTHEN PIPE 111 STATUS IS CLOSED\n",
     .onNet1 = true},
    // A source trace from a tank: the tank shows 100 at every time, whatever water it holds.
    {.name = "net1_trace_from_mixed_tank", .inp = "[OPTIONS]\nQuality Trace 2\n", .onNet1 = true},
    {.name = "net1_trace_from_2comp_tank",
     .inp = "[OPTIONS]\nQuality Trace 2\n[MIXING]\n2 2COMP 0.5\n",
     .onNet1 = true},
    {.name = "net1_trace_from_fifo_tank",
     .inp = "[OPTIONS]\nQuality Trace 2\n[MIXING]\n2 FIFO\n",
     .onNet1 = true},
    {.name = "net1_trace_from_lifo_tank",
     .inp = "[OPTIONS]\nQuality Trace 2\n[MIXING]\n2 LIFO\n",
     .onNet1 = true},
    // A pattern start: the reference cuts its steps and changes the factors on its own timing.
    {.name = "net1_pattern_start",
     .inp = "[TIMES]\nPattern Start 3:00\nReport Timestep 0:50\n",
     .onNet1 = true},
    {.name = "net1_pattern_start_two_days",
     .inp = "[TIMES]\nPattern Start 3:00\nReport Timestep 0:50\nDuration 48:00\nReport Start 2:30\n",
     .onNet1 = true},
    {.name = "net1_pattern_start_within_the_step",
     .inp = "[TIMES]\nPattern Start 0:20\nPattern Timestep 1:30\n",
     .onNet1 = true},
    // An efficiency curve is held at its end points outside its range, also after a speed's shift.
    {.name = "net1_efficiency_below_the_curve",
     .inp = "[CURVES]\nE1 2000 70\nE1 2400 75\nE1 3000 60\n[ENERGY]\nPump 9 Efficiency E1\n",
     .onNet1 = true},
    {.name = "net1_efficiency_beyond_the_curve",
     .inp = "[CURVES]\nE1 0 0\nE1 1000 70\nE1 1500 60\n[ENERGY]\nPump 9 Efficiency E1\n"
            "[CONTROLS]\nLINK 9 1.2 AT TIME 3\n",
     .onNet1 = true},
    // A roughness correlation gives each pipe without a wall coefficient of its own one, also where
    // no other coefficient is set; under Darcy-Weisbach from the log of its relative roughness.
    {.name = "roughness_correlation_alone_darcy_weisbach_si",
     .inp = "[JUNCTIONS]\nJ1 0 10\nJ2 0 10\nJ3 0 10\n[RESERVOIRS]\nR 60\n[PIPES]\nP1 R J1 1000 200 0.5\n"
            "P2 J1 J2 1000 150 0.5\nP3 J2 J3 1000 100 0.5\nP4 J1 J3 1500 100 0.5\n[QUALITY]\nR 1\n"
            "[REACTIONS]\nRoughness Correlation 2.012\n[OPTIONS]\nUnits CMH\nHeadloss D-W\n"
            "Quality Chlorine mg/L\n[TIMES]\nDuration 24:00\n[END]\n",
     .ownQuality = true},
    {.name = "net1_roughness_correlation",
     .inp = "[REACTIONS]\nRoughness Correlation 0.5\n[REACTIONS]\nWall 110 -0.3\n",
     .onNet1 = true},
    {.name = "net1_roughness_correlation_alone_darcy_weisbach",
     .inp =
         "[REACTIONS]\nGlobal Bulk 0\nGlobal Wall 0\nRoughness Correlation 2.012\n[OPTIONS]\nHeadloss D-W\n",
     .onNet1 = true},
    // Under a pattern start a source's pattern gives the factor of the hydraulic step's start for
    // the whole of its transport.
    {.name = "net1_source_pattern_under_pattern_start",
     .inp = "[SOURCES]\n9 CONCEN 1.5 1\n[TIMES]\nPattern Start 0:30\n",
     .onNet1 = true},
    {.name = "net1_flow_paced_source_under_pattern_start",
     .inp = "[SOURCES]\n11 FLOWPACED 1.5 1\n[TIMES]\nPattern Start 2:00\nReport Timestep 0:50\n",
     .onNet1 = true},
    {.name = "net1_setpoint_and_mass_sources_under_pattern_start",
     .inp =
         "[SOURCES]\n12 SETPOINT 1.5 1\n21 MASS 500 1\n[TIMES]\nPattern Start 1:10\nPattern Timestep 0:50\n",
     .onNet1 = true},
    // A control's time is taken in hours and truncated to the second: 8:40 (8.6667 h) and 31,200 s
    // fire at 31,199 s, a clock time of 10:20 AM at 37,199 s.
    {.name = "net1_control_times_truncated",
     .inp = "[CONTROLS]\nLINK 11 CLOSED AT TIME 8:40\nLINK 11 OPEN AT CLOCKTIME 10:20 AM\n"
            "LINK 12 CLOSED AT TIME 31200 SEC\nLINK 12 OPEN AT TIME 620 MIN\n",
     .onNet1 = true},
    // Trial limits as large as an int holds, their sum with the extra trials beyond it.
    {.name = "net1_largest_trial_limit",
     .inp = "[OPTIONS]\nTrials 2147483647\n",
     .onNet1 = true,
     .referenceReadsNet1 = true},
    // A number given a pipe in [CONTROLS] is a status: any but zero opens it, zero closes it.
    {.name = "net1_pipe_control_numbers",
     .inp = "[STATUS]\n12 Closed\n[CONTROLS]\nLINK 12 0.5 IF NODE 11 BELOW 103\nLINK 12 0.5 AT TIME 2\n"
            "LINK 12 0 AT TIME 5\n",
     .onNet1 = true},
};

class HydraulicRecord : public testing::TestWithParam<HydraulicRecordCase> {};

TEST_P(HydraulicRecord, Agrees) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const HydraulicRecordCase& c = GetParam();
  const velto::test::ScratchDir scratchDir = makeScratchDir("velto-differential-records");
  const std::filesystem::path dir = scratchDir.path();
  const std::string path = (dir / (std::string(c.name) + ".inp")).string();
  std::ofstream(path) << (c.onNet1 ? std::string(kNet1) + c.inp : std::string(c.inp));
  std::string referencePath;
  if (c.referenceReadsNet1) {
    referencePath = (dir / "net1.inp").string();
    std::ofstream(referencePath) << kNet1;
  }
  std::vector<velto::test::Run> runs{{"hydraulics", {}, false}};
  if (!c.referenceReadsNet1)  // the options differ
    runs.insert(runs.begin(), {"static", {}, false});
  if (c.age)
    runs.push_back({"quality", {QualityMode::Kind::Age, {}}, false});
  if (c.onNet1 || c.ownQuality)
    runs.push_back({"quality", {}, false});
  compareRuns(path, runs, false, {}, nullptr, referencePath, false, nullptr, nullptr,
              c.looseFlows != nullptr ? fragments(c.looseFlows) : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Reference, HydraulicRecord, testing::ValuesIn(kHydraulicRecordCases),
                         [](const testing::TestParamInfo<HydraulicRecordCase>& info) {
                           return std::string(info.param.name);
                         });

// A pump at its shut-off head with nowhere to deliver (its outlet a closed pipe) carries the
// solver's residual flow, of either sign. Both engines report it closed for want of head (state 0,
// warning 4, its status open) exactly where that residual is below zero, and the reference's sign
// flips as the pump's reservoir is raised by a tenth of a foot: which steps warn is rounding, as
// the shared networks' idle pumps are taken. Heads and every other flow agree throughout.
TEST(PumpAtShutoffHead, ReportedClosedWhereItsResidualFlowIsBelowZero) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratch = makeScratchDir("velto-differential-shutoff");
  std::vector<std::string> paths;
  std::vector<std::vector<std::string>> commands;
  for (int tenths = 0; tenths < 12; ++tenths) {
    const std::string path = (scratch.path() / ("shutoff_" + std::to_string(tenths) + ".inp")).string();
    std::ofstream(path)
        << "[JUNCTIONS]\nJ1 1035 0\nJ2 1035 0\nJ3 1000 50\n[RESERVOIRS]\nR1 " << 930 + tenths / 10.0
        << "\nR2 1140\n[PIPES]\nP1 J1 J2 10 8 0.4 0 Closed\nP2 J2 J3 1000 12 0.4\n"
           "P3 R2 J3 1000 12 0.4\n[PUMPS]\nPU1 R1 J1 HEAD 3\nPU2 R1 J1 HEAD 3\n[CURVES]\n3 0 145\n"
           "3 375 130\n3 550 90\n[OPTIONS]\nUnits GPM\nHeadloss D-W\n[TIMES]\nDuration 0\n[END]\n";
    paths.push_back(path);
    commands.push_back(referenceArguments("hydraulics", path, {}, false));
  }
  const ReferenceEngineResult reference = runReferenceEngineBatch(commands);
  ASSERT_TRUE(reference.ok()) << reference.error;
  ASSERT_EQ(reference.document->size(), paths.size());
  CompareOptions idle;
  idle.unsettledLinks = {"PU1", "PU2"};
  idle.unsettledPumpWarnings = true;
  std::array<int, 2> referenceClosed{};  // open, closed
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const Json theirs = reference.document->elements().at(i);
    const Json ours = dumpHydraulics(paths[i]);
    for (const Json* doc : {&theirs, &ours}) {
      const char* engine = doc == &theirs ? "reference" : "ours";
      SCOPED_TRACE(paths[i] + " " + engine);
      const Json& report = (*doc)["reports"].elements().at(0);
      bool closed = false;
      for (std::size_t pump = 0; pump < 2; ++pump) {
        const std::size_t link = 3 + pump;  // PU1 and PU2, the fourth and fifth links
        const double flow = report["link"]["flow"].at(link).numberOr(NAN);
        ASSERT_LT(std::fabs(flow), 0.01);
        EXPECT_EQ(report["pump"]["state"].at(pump).numberOr(NAN), flow < 0.0 ? EN_PUMP_XHEAD : EN_PUMP_OPEN)
            << "flow " << flow;
        EXPECT_EQ(report["link"]["status"].at(link).numberOr(NAN), EN_OPEN);
        closed = closed || flow < 0.0;
      }
      EXPECT_EQ((*doc)["steps"].at(0).at(1).numberOr(NAN), closed ? 4 : 0);
      if (doc == &theirs)
        ++referenceClosed[closed ? 1 : 0];
    }
    const DumpComparison comparison = compareDumps(theirs, ours, idle);
    EXPECT_TRUE(comparison.agrees()) << paths[i] << ":\n" << comparison.report();
  }
  EXPECT_GT(referenceClosed[0], 0);
  EXPECT_GT(referenceClosed[1], 0);
}

// A pump filling a tank that rules stop and start again (kAlongsideClosureImbalance). Over the
// saved hydraulics every run keeps its mass; stepped along with the hydraulics the pump the rules
// close at a period's end carries nothing over that period in the reference, so its mass balance
// departs from 1, and ours, following its qualities, departs with it; without the rules every run
// closes.
struct ClosureBalanceCase {
  const char* name;
  const char* quality;
  bool rules;
};
constexpr std::array kClosureBalanceCases{
    ClosureBalanceCase{"Age", "Quality Age\n", true},
    ClosureBalanceCase{"Chlorine", "Quality Chlorine mg/L\n[QUALITY]\nR 1\n[REACTIONS]\nGlobal Bulk -0.5\n",
                       true},
    ClosureBalanceCase{"Trace", "Quality Trace R\n", true},
    ClosureBalanceCase{"AgeWithoutRules", "Quality Age\n", false},
};

class ClosureBalance : public testing::TestWithParam<ClosureBalanceCase> {};

TEST_P(ClosureBalance, AlongsideDepartsOnlyWhereRulesCloseThePump) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const ClosureBalanceCase& c = GetParam();
  const velto::test::ScratchDir scratch = makeScratchDir("velto-differential-closure");
  const std::string path = (scratch.path() / "closure.inp").string();
  std::ofstream(path) << "[JUNCTIONS]\nJ1 0 0\nJ2 0 5\n[RESERVOIRS]\nR 10\n[TANKS]\nT 20 2 0 6 10 0\n"
                         "[PIPES]\nP1 J1 J2 500 200 100 0 Open\nP2 J2 T 200 200 100 0 Open\n"
                         "[PUMPS]\nPU R J1 HEAD C\n[CURVES]\nC 20 40\n"
                      << (c.rules
                              ? "[RULES]\nRULE 1\nIF TANK T LEVEL ABOVE 4\nTHEN PUMP PU STATUS IS CLOSED\n"
                                "RULE 2\nIF TANK T LEVEL BELOW 3\nTHEN PUMP PU STATUS IS OPEN\n"
                              : "")
                      << "[TIMES]\nDuration 12:00\nHydraulic Timestep 1:00\nQuality Timestep 0:05\n"
                         "[OPTIONS]\nUnits LPS\n"
                      << c.quality << "[END]\n";
  QualityMode alongside;
  alongside.alongsideHydraulics = true;
  const ReferenceEngineResult reference = runReferenceEngineBatch(
      {referenceArguments("quality", path, {}), referenceArguments("quality", path, alongside)});
  ASSERT_TRUE(reference.ok()) << reference.error;
  ASSERT_EQ(reference.document->size(), 2U);
  const double theirsSaved = reference.document->at(0)["massBalance"].numberOr(NAN);
  const double theirsAlongside = reference.document->at(1)["massBalance"].numberOr(NAN);
  const double oursSaved = dumpQuality(path, {})["massBalance"].numberOr(NAN);
  const double oursAlongside = dumpQuality(path, alongside)["massBalance"].numberOr(NAN);
  EXPECT_NEAR(theirsSaved, 1.0, 1e-3);
  EXPECT_NEAR(oursSaved, 1.0, 1e-3);
  EXPECT_TRUE(numbersAgree(Agreement::Ratio, theirsAlongside, oursAlongside))
      << "along with the hydraulics: ours " << oursAlongside << ", reference " << theirsAlongside;
  EXPECT_EQ(std::fabs(theirsAlongside - 1.0) > 0.01, c.rules) << "reference " << theirsAlongside;
  EXPECT_EQ(std::fabs(oursAlongside - 1.0) > 0.01, c.rules) << "ours " << oursAlongside;
}

INSTANTIATE_TEST_SUITE_P(Reference, ClosureBalance, testing::ValuesIn(kClosureBalanceCases),
                         [](const testing::TestParamInfo<ClosureBalanceCase>& info) {
                           return info.param.name;
                         });

// A mesh of 8,100 junctions: its head equations' factor is far denser than any shared or generated
// network's above, with supernodes many columns wide. Where the two sources'
// waters meet, its quality changes by less than the segment tolerance per step, so that wall rates
// a fraction of a percent off part parcels elsewhere and move a front (J1_14 at 3:00).
TEST(LargeMesh, HydraulicsAndQualityAgree) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratch = makeScratchDir("velto-differential-mesh");
  const std::filesystem::path& dir = scratch.path();
  const std::string path = writeMeshNetwork(90, 3, dir).string();
  compareRuns(path, {{"hydraulics", {}, false}, {"quality", {}, false}}, false);
}

// The mesh with Darcy-Weisbach head loss: thousands of pipes through the solver's vector pass,
// and, for its slower flows, through the one-pipe path in the same trials.
TEST(LargeMesh, DarcyWeisbachHydraulicsAgree) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratch = makeScratchDir("velto-differential-mesh-dw");
  const std::string path = writeMeshNetwork(40, 6, scratch.path(), MeshHeadLoss::DarcyWeisbach).string();
  compareRuns(path, {{"hydraulics", {}, false}}, false);
}

// Irregularly looped towns, each junction joined to its nearest and the numbering shuffled, as
// real networks are: their factors interleave sibling subtrees and put supernodes between columns
// and their parents, which neither the grids nor the branched town do. Seed and size.
class IrregularTown : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(IrregularTown, HydraulicsAgree) {
  VELTO_REQUIRE_REFERENCE_ENGINE();
  const velto::test::ScratchDir scratch = makeScratchDir("velto-differential-irregular");
  const auto [seed, junctions] = GetParam();
  const std::string path =
      writeIrregularTown(static_cast<std::uint64_t>(seed), junctions, scratch.path()).string();
  compareRuns(path, {{"hydraulics", {}, false}}, false);
}

INSTANTIATE_TEST_SUITE_P(Reference, IrregularTown,
                         testing::Values(std::pair{1, 600}, std::pair{2, 1000}, std::pair{3, 1500},
                                         std::pair{4, 2500}));

}  // namespace
}  // namespace velto::test
