// The runner's contract: every request gives a complete result with states, diagnostics and
// report text; cancellation from another thread stops a run within one step; concurrent runs give
// the same results as single ones; a request exports as the input file the engine would simulate.
#include <velto/simulation/epanet_runner.h>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "qt_printers.h"
#include "run_engine_test_support.h"
#include "test_paths.h"

namespace velto::simulation {
namespace {

using namespace velto::model;
namespace E = HydraulicSimulationStatusEnums;

// What the toolkit's entry points answer until they are written.
constexpr int kNotBuilt = 199;

// Looks for the placeholder code in the hydraulic status first, then in each water-quality
// timeline, and returns at the first match. The multi-species stage is not consulted, so a
// placeholder code there would show up as an ordinary test failure.
bool solverMissing(const EpanetResultRun& result) {
  if (result.hydraulics.status.backend_code == kNotBuilt) {
    return true;
  }
  for (const EpanetQualityResult& q : result.quality_results) {
    if (q.timeline.status.backend_code == kNotBuilt) {
      return true;
    }
  }
  return false;
}

// GTEST_SKIP returns from the enclosing function, so this has to stand directly in a test body,
// after the run and before the checks on its numbers. Inside a loop it ends the whole test, not
// just the current row. The do/while wrapper makes it one statement, so it can follow an if
// without braces.
#define SKIP_WITHOUT_SOLVER(result)                                                       \
  do {                                                                                    \
    if (solverMissing(result)) {                                                          \
      GTEST_SKIP() << "the toolkit does not build the solver this needs yet (error 199)"; \
    }                                                                                     \
  } while (false)

// The name goes in as given, and an empty one is legal here: the report header then reads
// "Chemical" with no parentheses.
WaterQualitySolverOptions chemical(const QString& name) {
  WaterQualitySolverOptions options;
  options.analysis_type = WaterQualityAnalysisType::Chemical;
  options.chemical_name = name;
  return options;
}

WaterQualitySolverOptions waterAge() {
  WaterQualitySolverOptions options;
  options.analysis_type = WaterQualityAnalysisType::WaterAge;
  return options;
}

// Gives each test a freshly imported copy of the small network in request_, which the test may
// then damage or extend. A fatal failure in SetUp keeps the test body from running, so the bodies
// may index the network's lists without checking the import again.
class Runner : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    const EpanetResultImport imported =
        runner_.importInp(test::writeInputFile(dir_.path(), test::kSmallNetwork));
    ASSERT_TRUE(imported.status.success);
    request_.network = imported.network;
  }

  // Holds the input files the tests write and deletes them with the fixture. It is declared first,
  // so it is destroyed last, after the runner.
  QTemporaryDir dir_;
  EpanetRunner runner_;
  EpanetRunRequest request_;
};

TEST_F(Runner, ACancelAtOnceCreatesNoProjectAndReportsEveryAnalysisCancelled) {
  request_.quality_runs = {chemical(QStringLiteral("Chlorine"))};
  // The callback answers true at the very first poll, so nothing here depends on the solver and
  // the test needs no skip.
  const EpanetResultRun result = runner_.run(request_, [] { return true; });
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.state, EpanetRunState::Cancelled);
  // A cancel is not an error: the status stays successful, and the outcome has to be read from
  // state and cancelled. Code that checks status.success alone would take this run for a finished
  // one.
  EXPECT_TRUE(result.status.success);
  EXPECT_TRUE(result.report_lines.isEmpty());
  EXPECT_TRUE(result.hydraulics.results.isEmpty());
  EXPECT_EQ(result.hydraulics.validity, HydraulicSimulationResultValidity::Invalid);
  EXPECT_FALSE(result.hydraulics.start_time.isNull());
  ASSERT_EQ(result.quality_results.size(), 1);
  EXPECT_EQ(result.quality_results[0].state, EpanetRunState::Cancelled);
  // Analyses that did not start still carry the run's start time, so each timeline in the result
  // can be placed on the same clock.
  EXPECT_EQ(result.quality_results[0].timeline.start_time, result.hydraulics.start_time);
  // There is no hydraulics section, because the hydraulics produced nothing to report. The
  // cancelled analysis still gets its header and a line saying what became of it.
  EXPECT_EQ(result.report_text, QStringLiteral("=== Water quality: Chemical (Chlorine) ===\n\n"
                                               "CANCELLED: The water-quality run was cancelled."));
  EXPECT_FALSE(result.multi_species.has_value());

  // With no analysis requested there is no section left to write, so the text is empty rather than
  // a bare heading.
  request_.quality_runs.clear();
  EXPECT_TRUE(runner_.run(request_, [] { return true; }).report_text.isEmpty());
}

TEST_F(Runner, ACancelDuringPreparationWinsOverItsFailure) {
  // A fresh UUID matches no node, so the pipe's end cannot be resolved and preparing the network
  // fails. The same damage without a cancel gives state Failed.
  request_.network.links_pipes[0].node_uuid_to = QUuid::createUuid();
  int polls = 0;
  // The first poll counts 1, and 1 > 1 is false, so the run goes on into preparation. The second
  // counts 2 and cancels it.
  const EpanetResultRun result = runner_.run(request_, [&polls] { return ++polls > 1; });
  // Exactly two polls: the runner asks again after the failing step and before it reports the
  // failure, and it does not ask once more after being told to stop.
  EXPECT_EQ(polls, 2);
  EXPECT_EQ(result.state, EpanetRunState::Cancelled);
  EXPECT_TRUE(result.cancelled);
  EXPECT_TRUE(result.status.success);
}

TEST_F(Runner, APreparationFailureSkipsEveryAnalysis) {
  request_.network.links_pipes[0].node_uuid_to = QUuid::createUuid();
  // Two analyses with different headers, one of them a chemical without a name, show that each
  // requested entry keeps its own section even though none was started.
  request_.quality_runs = {waterAge(), chemical(QString())};
  const EpanetResultRun result = runner_.run(request_);
  EXPECT_EQ(result.state, EpanetRunState::Failed);
  EXPECT_FALSE(result.cancelled);
  EXPECT_FALSE(result.status.success);
  EXPECT_EQ(result.hydraulics.status.message, result.status.message);
  EXPECT_EQ(result.hydraulics.validity, HydraulicSimulationResultValidity::Invalid);
  // Counts the diagnostics that repeat the run's status: same message, same entity and Error
  // severity. The checks below want exactly one in the hydraulic list and one in the run's list,
  // so a failure that is copied upwards twice is caught as well as one that is lost.
  auto holdsFailure = [&](const QList<HydraulicSimulationDiagnostic>& list) {
    return std::count_if(list.begin(), list.end(), [&](const HydraulicSimulationDiagnostic& d) {
      return d.message == result.status.message && d.entity_uuid == result.status.entity_uuid &&
             d.severity == HydraulicSimulationDiagnosticSeverity::Error;
    });
  };
  EXPECT_EQ(holdsFailure(result.hydraulics.diagnostics), 1);
  EXPECT_EQ(holdsFailure(result.diagnostics), 1);
  for (const EpanetQualityResult& q : result.quality_results) {
    EXPECT_EQ(q.state, EpanetRunState::Skipped);
  }
  // Sections follow the order of quality_runs and are separated by one blank line, with no newline
  // after the last. The hydraulic failure is not written here; it is found in the status and the
  // diagnostics.
  EXPECT_EQ(result.report_text, QStringLiteral("=== Water quality: Water age ===\n\n"
                                               "SKIPPED: The water-quality run was not executed.\n\n"
                                               "=== Water quality: Chemical ===\n\n"
                                               "SKIPPED: The water-quality run was not executed."));
}

TEST_F(Runner, InvalidMultiSpeciesOptionsFailBeforeAnyToolkitProject) {
  // Default options are set although the network holds no species, which is the combination the
  // runner has to refuse.
  request_.multi_species_run = MultiSpeciesRunOptions{};
  request_.quality_runs = {waterAge()};
  const EpanetResultRun result = runner_.run(request_);
  EXPECT_EQ(result.state, EpanetRunState::Failed);
  EXPECT_EQ(result.status.message,
            QStringLiteral("multi_species_run requires a multi-species model with at least one species"));
  // Empty report lines show that the refusal came before the toolkit had written anything.
  EXPECT_TRUE(result.report_lines.isEmpty());
  EXPECT_EQ(result.diagnostics.size(), 1);
  // The stage was requested, so its result is present, but as Skipped: the run failed, not the
  // stage. Had it not been requested, the optional would be empty.
  ASSERT_TRUE(result.multi_species.has_value());
  EXPECT_EQ(result.multi_species->state, EpanetRunState::Skipped);
  EXPECT_EQ(result.quality_results[0].state, EpanetRunState::Skipped);
}

TEST_F(Runner, SourceTraceHeadersNameTheirOrigin) {
  auto trace = [](const QUuid& uuid) {
    WaterQualitySolverOptions options;
    options.analysis_type = WaterQualityAnalysisType::SourceTrace;
    options.source_trace_node_uuid = uuid;
    return options;
  };
  const QUuid shared = QUuid::createUuid();
  // The junction and the tank now share one UUID, and the junction's id is blank. The expected
  // origin is T1, so a match without an id must not end the lookup or leave the header with an
  // empty name.
  request_.network.nodes_junctions[0].uuid = shared;
  request_.network.nodes_junctions[0].id.clear();
  request_.network.nodes_tanks[0].uuid = shared;
  const QUuid unknown = QUuid::createUuid();
  // One trace for each way an origin can come out: a null UUID reads "not set", one that is found
  // gives the element's id, and one that is found nowhere is printed itself.
  request_.quality_runs = {trace(QUuid()), trace(shared), trace(unknown)};
  // The headers are built for cancelled analyses too, so cancelling at once tests their text
  // without any solver.
  const QString text = runner_.run(request_, [] { return true; }).report_text;
  EXPECT_TRUE(text.contains(QStringLiteral("=== Water quality: Source trace (origin: not set) ===")));
  EXPECT_TRUE(text.contains(QStringLiteral("=== Water quality: Source trace (origin: T1) ===")));
  EXPECT_TRUE(text.contains(QStringLiteral("=== Water quality: Source trace (origin: unresolved UUID %1) ===")
                                .arg(unknown.toString(QUuid::WithoutBraces))));
}

TEST_F(Runner, ARunGivesTimelinesReportsAndSettledStates) {
  // The entry in the middle has default options, which request no analysis. It must come back as
  // Skipped in its own place, so that quality_results keeps the same indexes as quality_runs.
  request_.quality_runs = {chemical(QStringLiteral("Chlorine")), WaterQualitySolverOptions(), waterAge()};
  // The reservoir is the source of the chlorine. Without it the concentration at the junction
  // would give the check for a value above zero nothing to find.
  request_.network.nodes_reservoirs[0].initial_chemical_concentration_mg_per_l = 1.0;
  const EpanetResultRun result = runner_.run(request_);
  SKIP_WITHOUT_SOLVER(result);
  ASSERT_TRUE(result.status.success) << result.status.message.toStdString();
  EXPECT_EQ(result.state, EpanetRunState::Succeeded) << result.report_text.toStdString();
  // Every hydraulic step is stored: the hourly ones and any event in between.
  ASSERT_GE(result.hydraulics.results.size(), 3);
  EXPECT_EQ(result.hydraulics.results.first().time_s, 0);
  EXPECT_EQ(result.hydraulics.results.last().time_s, 7200);
  // Times must rise strictly, so a step stored twice at the same time fails here just as one out
  // of order does.
  for (qsizetype i = 1; i < result.hydraulics.results.size(); ++i) {
    EXPECT_GT(result.hydraulics.results[i].time_s, result.hydraulics.results[i - 1].time_s);
  }
  EXPECT_EQ(result.hydraulics.validity, HydraulicSimulationResultValidity::Valid);
  EXPECT_FALSE(result.report_lines.isEmpty());
  EXPECT_TRUE(result.report_text.startsWith(QStringLiteral("=== Hydraulics ===\n\n")));
  EXPECT_EQ(result.quality_results[0].state, EpanetRunState::Succeeded);
  EXPECT_EQ(result.quality_results[1].state, EpanetRunState::Skipped);
  // None sets an analysis that was not requested apart from one that ran and has no usable
  // results.
  EXPECT_EQ(result.quality_results[1].timeline.validity, WaterQualitySimulationResultValidity::None);
  EXPECT_EQ(result.quality_results[2].state, EpanetRunState::Succeeded);
  const WaterQualitySimulationResultTimeline& chlorine = result.quality_results[0].timeline;
  EXPECT_EQ(chlorine.validity, WaterQualitySimulationResultValidity::Complete);
  ASSERT_FALSE(chlorine.results.isEmpty());
  EXPECT_GT(chlorine.results.last().junctions[0].chemical_concentration_mg_per_l, 0.0);
  // Each analysis fills its own quantity; the age in a chemical timeline stays at exactly 0, which
  // is why an exact comparison is right here.
  EXPECT_EQ(chlorine.results.last().junctions[0].water_age_h, 0.0);
  // Each analysis's report begins with the header of the hydraulic report.
  const QStringList& lines = result.quality_results[2].report_lines;
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.first(), result.report_lines.first());
  EXPECT_GT(result.quality_results[2].timeline.results.last().junctions[0].water_age_h, 0.0);
}

TEST(RunnerResults, ControlMembershipNamesWhatControlsAndRulesNameAtEveryStep) {
  // T1 and P2 are named by a control, J1 and P1 by a rule; J2, R1 and P3 by neither.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  EpanetRunner runner;
  const EpanetResultImport imported = runner.importInp(test::writeInputFile(
      dir.path(),
      "[JUNCTIONS]\n J1 10 36\n J2 5 10\n[RESERVOIRS]\n R1 60\n[TANKS]\n T1 20 5 1 10 12 0\n"
      "[PIPES]\n P1 R1 J1 1000 300 120\n P2 J1 T1 500 200 110\n P3 J1 J2 400 150 100\n"
      "[CONTROLS]\n LINK P2 CLOSED IF NODE T1 ABOVE 9\n"
      "[RULES]\nRULE A\nIF JUNCTION J1 PRESSURE ABOVE 1000\nTHEN PIPE P1 STATUS IS OPEN\n"
      "[OPTIONS]\n UNITS CMH\n[TIMES]\n DURATION 2:00\n HYDRAULIC TIMESTEP 1:00\n[END]\n"));
  // The import is checked on its own, so that a mistake in the input text is not mistaken for a
  // wrong control flag.
  ASSERT_TRUE(imported.status.success) << imported.status.message.toStdString();
  EpanetRunRequest request;
  request.network = imported.network;
  const EpanetResultRun result = runner.run(request);
  SKIP_WITHOUT_SOLVER(result);
  ASSERT_TRUE(result.status.success) << result.status.message.toStdString();
  ASSERT_GE(result.hydraulics.results.size(), 3);
  // Collects the flagged ids in the order of the records, so the expected lists below depend on
  // order: P1 before P2, as in the input. It is generic because each element kind has its own
  // record type.
  const auto named = [](const auto& records) {
    QStringList ids;
    for (const auto& record : records) {
      if (record.in_control) {
        ids.append(record.id);
      }
    }
    return ids;
  };
  // The flag says that an element is named, not that its control is acting. The rule asks for a
  // pressure above 1000 at J1, but R1 at 60 over J1 at 10 gives about 50 at most, so the rule
  // cannot fire and J1 and P1 must still be flagged at each step.
  for (const HydraulicSimulationResult& step : result.hydraulics.results) {
    EXPECT_EQ(named(step.junctions), QStringList{QStringLiteral("J1")}) << step.time_s;
    EXPECT_EQ(named(step.reservoirs), QStringList{}) << step.time_s;
    EXPECT_EQ(named(step.tanks), QStringList{QStringLiteral("T1")}) << step.time_s;
    EXPECT_EQ(named(step.pipes), (QStringList{QStringLiteral("P1"), QStringLiteral("P2")})) << step.time_s;
  }
}

TEST_F(Runner, AFailedAnalysisDoesNotStopTheNextOne) {
  WaterQualitySolverOptions broken = chemical(QStringLiteral("Cl"));
  // A negative tolerance makes this analysis fail while the network and its hydraulics stay valid,
  // so the failure belongs to the analysis alone.
  broken.chemical_tolerance_mg_per_l = -1.0;
  // The broken entry comes first on purpose: in the other order the water age would be finished
  // before anything failed, and the test would prove nothing.
  request_.quality_runs = {broken, waterAge()};
  const EpanetResultRun result = runner_.run(request_);
  SKIP_WITHOUT_SOLVER(result);
  EXPECT_EQ(result.state, EpanetRunState::Failed);
  const EpanetQualityResult& failed = result.quality_results[0];
  EXPECT_EQ(failed.state, EpanetRunState::Failed);
  // The run takes over the message of the analysis that failed, so a caller who looks at the run's
  // status alone still learns the reason.
  EXPECT_EQ(result.status.message, failed.timeline.status.message);
  EXPECT_EQ(result.quality_results[1].state, EpanetRunState::Succeeded);
  const QString section =
      QStringLiteral("=== Water quality: Chemical (Cl) ===\n\nERROR: ") + failed.timeline.status.message;
  EXPECT_TRUE(result.report_text.contains(section)) << result.report_text.toStdString();
}

// A decaying species fed by the reservoir, reacting in pipes and the tank.
NetworkMultiSpecies decayModel(const NetworkHydraulic& network, const QString& pipeExpression) {
  NetworkMultiSpecies m;
  MultiSpeciesSpecies species;
  species.id = QStringLiteral("C");
  // A version 5 UUID is computed from its name, so each call gives the same ids, and the reactions
  // and the initial quality below refer to the species without any lookup.
  species.uuid = QUuid::createUuidV5(QUuid(), QByteArray("runner-C"));
  m.species = {species};
  m.constants = {{QStringLiteral("k"), QUuid::createUuidV5(QUuid(), QByteArray("runner-k")), 0.5}};
  // The pipe expression is the caller's, the tank expression is fixed and valid. A test can
  // therefore break the model in one place and know which expression was refused.
  m.reactions = {
      {QUuid::createUuidV5(QUuid(), QByteArray("runner-r1")), species.uuid,
       MultiSpeciesReactionLocation::Pipe, MultiSpeciesReactionType::RATE, pipeExpression},
      {QUuid::createUuidV5(QUuid(), QByteArray("runner-r2")), species.uuid,
       MultiSpeciesReactionLocation::Tank, MultiSpeciesReactionType::RATE, QStringLiteral("-k*C")}};
  // The reservoir feeds the species at 1.0 and the reactions can but lower it, so downstream
  // values are expected between 0 and 1. The list must hold at least one reservoir.
  m.initial_quality_nodes = {{network.nodes_reservoirs[0].uuid, species.uuid, 1.0}};
  return m;
}

TEST_F(Runner, TheMultiSpeciesStageRunsOnlyOverASucceededRunWithSavedHydraulics) {
  request_.network.multi_species = decayModel(request_.network, QStringLiteral("-k*C"));
  // The polls a run without the stage makes, to cancel right at the stage's first one.
  std::atomic<int> polls{0};
  // The same network and the same water-age analysis as in the cancelled row below, but without
  // the multi-species options, so the two runs poll equally often up to the stage.
  EpanetRunRequest plain = request_;
  plain.quality_runs = {waterAge()};
  runner_.run(plain, [&] {
    ++polls;
    return false;
  });
  // If the plain run polls 20 times, the cancelled row answers false 20 times and true at the
  // 21st, which is the first poll of the stage. A change that makes the runner poll differently
  // before the stage when the options are set would move the cancel elsewhere.
  const int beforeStage = polls.load();

  QTemporaryDir notTemporary;
  ASSERT_TRUE(notTemporary.isValid());
  // An ordinary file, used later as the temporary folder: nothing can be created inside a file, so
  // saving the hydraulics fails without any change to permissions.
  const QString plainFile = notTemporary.filePath(QStringLiteral("file"));
  // Opening for writing creates the empty file, and the unnamed QFile closes it again at the end
  // of the statement.
  QFile(plainFile).open(QIODevice::WriteOnly);

  // One row is one way into the stage: the first four values switch on the conditions, the last
  // two give the expected states. An empty stage means that the result must hold no multi-species
  // part at all, which differs from Skipped.
  struct Row {
    const char* name;
    bool options;
    bool brokenQuality;
    bool cancelAtStage;
    bool noTemporaryFolder;  // the hydraulics cannot be kept as a file
    std::optional<EpanetRunState> stage;
    EpanetRunState run;
  };
  const Row rows[] = {
      {"succeeds", true, false, false, false, EpanetRunState::Succeeded, EpanetRunState::Succeeded},
      {"no options", false, false, false, false, std::nullopt, EpanetRunState::Succeeded},
      {"cancelled", true, false, true, false, EpanetRunState::Cancelled, EpanetRunState::Cancelled},
      {"a failed quality analysis", true, true, false, false, EpanetRunState::Skipped,
       EpanetRunState::Failed},
      {"no hydraulics file", true, false, false, true, EpanetRunState::Skipped, EpanetRunState::Failed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EpanetRunRequest request = request_;
    request.quality_runs = {waterAge()};
    if (row.brokenQuality) {
      WaterQualitySolverOptions broken = chemical(QStringLiteral("Cl"));
      broken.chemical_tolerance_mg_per_l = -1.0;
      // Appended after the water age, so quality_results[0] is the sound analysis in each row.
      request.quality_runs.append(broken);
    }
    if (row.options) {
      request.multi_species_run = MultiSpeciesRunOptions{};
    }
    // Remembers whether the variable was set at all, because qgetenv gives an empty array both for
    // an unset variable and for an empty one.
    const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray previousTmp = qgetenv("TMPDIR");
    if (row.noTemporaryFolder) {
      qputenv("TMPDIR", QFile::encodeName(plainFile));
    }
    std::atomic<int> seen{0};
    // The && stops at the flag, so polls are counted in the cancelled row alone. The counter is
    // atomic because analyses may poll from threads of their own.
    const EpanetResultRun result =
        runner_.run(request, [&] { return row.cancelAtStage && ++seen > beforeStage; });
    // The environment belongs to the whole process, so it is put back before the first check that
    // could leave the test. Otherwise later tests would inherit an unusable temporary folder.
    if (hadTmp) {
      qputenv("TMPDIR", previousTmp);
    } else {
      qunsetenv("TMPDIR");
    }
    SKIP_WITHOUT_SOLVER(result);
    EXPECT_EQ(result.state, row.run) << result.status.message.toStdString();
    // Losing the hydraulics file counts as a hydraulic failure, not as a failure of the stage that
    // would have read it.
    EXPECT_EQ(result.hydraulics.status.success, !row.noTemporaryFolder);
    if (row.cancelAtStage) {
      EXPECT_EQ(result.quality_results[0].state, EpanetRunState::Succeeded);  // cancelled after it
    }
    ASSERT_EQ(result.multi_species.has_value(), row.stage.has_value());
    if (!row.stage) {
      continue;
    }
    const MultiSpeciesSimulationResultTimeline& timeline = result.multi_species->timeline;
    EXPECT_EQ(result.multi_species->state, *row.stage);
    EXPECT_EQ(timeline.start_time, result.hydraulics.start_time);
    if (*row.stage == EpanetRunState::Succeeded) {
      EXPECT_EQ(timeline.validity, MultiSpeciesSimulationResultValidity::Complete);
      ASSERT_FALSE(timeline.results.isEmpty());
      // The multi-species timeline must reach the full two hours, 7200 s, like the hydraulics it
      // runs over.
      EXPECT_EQ(timeline.results.back().time_s, 7200.0);
      EXPECT_GT(timeline.results.back().junctions[0].values[0].value, 0.0);
      // Below the 1.0 fed in at the reservoir, so the decay really took place; above 0, so the
      // species did arrive.
      EXPECT_LT(timeline.results.back().junctions[0].values[0].value, 1.0);
    } else {
      EXPECT_TRUE(timeline.results.isEmpty());
    }
  }
}

TEST_F(Runner, AMultiSpeciesFailureFailsTheRunWithOneDiagnostic) {
  // An operand missing: the tokenizer passes it, the engine refuses it at open.
  request_.network.multi_species = decayModel(request_.network, QStringLiteral("-k*"));
  request_.multi_species_run = MultiSpeciesRunOptions{};
  const EpanetResultRun result = runner_.run(request_);
  SKIP_WITHOUT_SOLVER(result);
  ASSERT_TRUE(result.multi_species.has_value());
  // The hydraulics were finished before the model was opened, so they keep their success and their
  // results although the run as a whole fails.
  EXPECT_TRUE(result.hydraulics.status.success);
  EXPECT_FALSE(result.hydraulics.results.isEmpty());
  EXPECT_EQ(result.multi_species->state, EpanetRunState::Failed);
  EXPECT_EQ(result.state, EpanetRunState::Failed);
  EXPECT_EQ(result.status.message, QStringLiteral("Failed to open the multi-species reaction model"));
  EXPECT_EQ(result.status.backend_operation, QStringLiteral("MSXopen"));
  EXPECT_EQ(result.status.backend, QStringLiteral("EPANET-MSX"));
  // Codes of 100 and above are errors in EPANET, lower ones are warnings, so this asks for a real
  // error without fixing which one.
  EXPECT_GT(result.status.backend_code, 99);
  const auto count = std::count_if(result.diagnostics.begin(), result.diagnostics.end(),
                                   [&](const auto& d) { return d.message == result.status.message; });
  // The stage's failure reaches the run's list once, although the run's status repeats the same
  // message.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(result.multi_species->timeline.validity, MultiSpeciesSimulationResultValidity::NoResults);
}

// A run long enough to be cancelled from another thread in the middle of its hydraulic loop.
TEST(RunnerCancellation, ACancelFromAnotherThreadStopsWithinOneStep) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const EpanetRunner runner;
  EpanetResultImport imported =
      runner.importInp(QString::fromStdString(velto::test::sharedNetwork("Net6.inp").string()));
  ASSERT_TRUE(imported.status.success);
  EpanetRunRequest request;
  request.network = imported.network;
  request.quality_runs = {waterAge()};
  // These four are shared by the test thread and the worker, so they are atomic. The result is a
  // plain object: the worker writes it, and the test reads it after join, which orders the two.
  std::atomic<bool> stop{false};
  std::atomic<int> polls{0};
  std::atomic<int> pollsAfterStop{0};
  std::atomic<bool> finished{false};
  EpanetResultRun result;
  std::thread worker([&] {
    result = runner.run(request, [&] {
      polls.fetch_add(1);
      if (stop.load()) {
        pollsAfterStop.fetch_add(1);
        return true;
      }
      return false;
    });
    // Ends the wait below if the run finishes in fewer than 40 polls, for instance when the solver
    // is not there; without it the test thread would spin forever.
    finished = true;
  });
  // Let the run reach its time loop before asking it to stop.
  while (polls.load() < 40 && !finished.load()) {
    std::this_thread::yield();
  }
  stop = true;
  worker.join();
  SKIP_WITHOUT_SOLVER(result);
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.state, EpanetRunState::Cancelled);
  // The first poll that answers true must also be the last: the runner has to remember the cancel
  // and not ask again for the analysis that follows.
  EXPECT_EQ(pollsAfterStop.load(), 1);
  // Steps computed before the cancel are kept. The timeline is therefore not empty, ends before
  // the duration and is marked Partial, so a reader can tell it from a complete one.
  EXPECT_FALSE(result.hydraulics.results.isEmpty());
  EXPECT_LT(result.hydraulics.results.last().time_s, static_cast<qint64>(request.network.duration_s));
  EXPECT_EQ(result.hydraulics.validity, HydraulicSimulationResultValidity::Partial);
  EXPECT_EQ(result.quality_results[0].state, EpanetRunState::Cancelled);
  EXPECT_TRUE(result.report_text.contains(QStringLiteral("CANCELLED: The water-quality run was cancelled.")));
}

// What two runs must share: every stored value, state and report (but the clock times in the
// report: page headers, "Analysis begun").
QStringList digest(const EpanetResultRun& r) {
  // One expression per call: digests are made on several threads at once, and one instance shared
  // between threads is not safe to match with.
  const QRegularExpression clock(QStringLiteral(R"(\w{3} \w{3} +\d+ \d\d:\d\d:\d\d \d{4})"));
  // The pattern covers weekday, month, day, time and year as the toolkit prints them. These differ
  // between any two runs, so they are cut out before the reports are compared.
  QString report = r.report_text;
  report.replace(clock, QString());
  QStringList out{QString::number(static_cast<int>(r.state)), r.status.message, report};
  for (const HydraulicSimulationResult& step : r.hydraulics.results) {
    for (const auto& j : step.junctions) {
      // Seventeen significant digits are enough to tell any two doubles apart, so equal text here
      // means equal values and no tolerance is hidden in the comparison.
      out.append(QStringLiteral("%1 %2 %3")
                     .arg(step.time_s)
                     .arg(j.head_m, 0, 'g', 17)
                     .arg(j.total_demand_m3_per_h, 0, 'g', 17));
    }
    for (const auto& p : step.pipes) {
      out.append(QString::number(p.flow_m3_per_h, 'g', 17));
    }
  }
  for (const EpanetQualityResult& q : r.quality_results) {
    out.append(QString::number(static_cast<int>(q.state)));
    for (const WaterQualitySimulationResult& step : q.timeline.results) {
      for (const auto& j : step.junctions) {
        // One number per junction covers either kind of analysis: in a chemical timeline the age
        // is 0, so the sum is the concentration itself.
        out.append(QString::number(j.water_age_h + j.chemical_concentration_mg_per_l, 'g', 17));
      }
    }
  }
  return out;
}

TEST(RunnerConcurrency, RunsOnSeveralThreadsMatchARunAlone) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  // One const runner serves all the threads below, so the test also covers state that runs might
  // share through the runner.
  const EpanetRunner runner;
  std::vector<EpanetRunRequest> requests;
  for (const char* name : {"Net1.inp", "Net3.inp"}) {
    const EpanetResultImport imported =
        runner.importInp(QString::fromStdString(velto::test::sharedNetwork(name).string()));
    ASSERT_TRUE(imported.status.success);
    EpanetRunRequest request;
    request.network = imported.network;
    request.quality_runs = imported.quality_runs;
    request.quality_runs.append(waterAge());
    requests.push_back(request);
  }
  std::vector<QStringList> alone;
  for (const EpanetRunRequest& request : requests) {
    // The reference digests are made one at a time before any thread starts, so nothing else is
    // running while they are computed.
    alone.push_back(digest(runner.run(request)));
  }
  constexpr int kThreads = 6;
  // Sized before the threads start: each thread writes its own element and the vector does not
  // grow, so no lock is needed.
  std::vector<QStringList> together(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // The index is captured by value because the loop changes it while the threads run. With two
    // requests, threads 0, 2 and 4 take the first network and 1, 3 and 5 the second, so equal and
    // different networks run side by side.
    threads.emplace_back([&, i] { together[i] = digest(runner.run(requests[i % requests.size()])); });
  }
  for (std::thread& t : threads) {
    t.join();
  }
  for (int i = 0; i < kThreads; ++i) {
    // Name the first entry that differs: the whole digests are too long to read.
    const QStringList& expected = alone[i % requests.size()];
    const QStringList& actual = together[i];
    qsizetype first = 0;
    while (first < expected.size() && first < actual.size() && expected[first] == actual[first])
      ++first;
    EXPECT_EQ(actual.size(), expected.size()) << "thread " << i;
    // If one digest is merely a prefix of the other, there is no differing entry to show and
    // indexing would run past the end; the size check above has already reported that case.
    if (first < expected.size() && first < actual.size()) {
      const QString& a = actual[first];
      const QString& e = expected[first];
      qsizetype at = 0;
      while (at < a.size() && at < e.size() && a[at] == e[at])
        ++at;
      // Shows up to 400 characters around the difference: at character 350 the window starts at
      // 150, at character 50 it starts at 0 instead of below it. Both texts use the same window,
      // so they line up in the message.
      const qsizetype from = std::max<qsizetype>(0, at - 200);
      ADD_FAILURE() << "thread " << i << ", entry " << first << ", character " << at << ": "
                    << a.mid(from, 400).toStdString() << "\nalone: " << e.mid(from, 400).toStdString();
    }
  }
}

// Turns the fields of a diagnostic into one line, enums as their numbers. The details are joined
// with a different separator from the fields, so a change in how they are split shows up too.
QString diagnosticText(const HydraulicSimulationDiagnostic& d) {
  return QStringList{QString::number(static_cast<int>(d.severity)),
                     QString::number(static_cast<int>(d.stage)),
                     QString::number(static_cast<int>(d.operation)),
                     QString::number(static_cast<int>(d.property)),
                     QString::number(static_cast<int>(d.entity_type)),
                     d.entity_id,
                     d.entity_uuid.toString(),
                     QString::number(d.entity_index),
                     d.message,
                     d.details.join(QLatin1Char('|')),
                     d.backend,
                     QString::number(d.backend_code),
                     d.backend_operation,
                     d.backend_message}
      .join(QLatin1Char(';'));
}

// A template because node and link records are different types that carry the same quality fields
// under the same names.
template <typename Record>
void appendQualityValues(QStringList& out, const QList<Record>& records) {
  for (const Record& r : records) {
    out.append(QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(r.id, r.uuid.toString())
                   .arg(r.chemical_concentration_mg_per_l, 0, 'g', 17)
                   .arg(r.water_age_h, 0, 'g', 17)
                   .arg(r.source_trace_percent, 0, 'g', 17));
  }
}

// Everything the water-quality analyses of a run give back, and the run's own diagnostics,
// status and report (but the clock times in the report).
QStringList qualityDigest(const EpanetResultRun& r) {
  // Built anew in each call for the same reason as in digest.
  const QRegularExpression clock(QStringLiteral(R"(\w{3} \w{3} +\d+ \d\d:\d\d:\d\d \d{4})"));
  QString report = r.report_text;
  report.replace(clock, QString());
  QStringList out{QString::number(static_cast<int>(r.state)), r.status.message, report,
                  QString::number(r.cancelled)};
  for (const HydraulicSimulationDiagnostic& d : r.diagnostics) {
    out.append(diagnosticText(d));
  }
  for (const EpanetQualityResult& q : r.quality_results) {
    const WaterQualitySimulationResultTimeline& t = q.timeline;
    // This entry marks where an analysis begins, so values that end up under the wrong analysis
    // cannot line up by chance with those of another.
    out.append(QStringLiteral("analysis %1 %2 %3 %4")
                   .arg(static_cast<int>(q.state))
                   .arg(static_cast<int>(t.validity))
                   .arg(static_cast<int>(t.analysis_type))
                   .arg(t.status.message));
    for (const HydraulicSimulationDiagnostic& d : t.diagnostics) {
      out.append(diagnosticText(d));
    }
    // Takes each line by copy, because replace changes the string in place and the result is
    // const.
    for (QString line : q.report_lines) {
      out.append(line.replace(clock, QString()));
    }
    for (const WaterQualitySimulationResult& step : t.results) {
      out.append(QStringLiteral("step %1 %2 %3")
                     .arg(step.time_s)
                     .arg(step.mass_balance_ratio, 0, 'g', 17)
                     .arg(step.status.message));
      appendQualityValues(out, step.junctions);
      appendQualityValues(out, step.reservoirs);
      appendQualityValues(out, step.tanks);
      appendQualityValues(out, step.pipes);
      appendQualityValues(out, step.pumps);
      appendQualityValues(out, step.valves);
      // A list of pointers, so that the three node lists are walked without being copied. Links
      // are left out because this value is read from node records alone.
      for (const auto* kind : {&step.junctions, &step.reservoirs, &step.tanks}) {
        for (const WaterQualitySimulationResultNode& n : *kind) {
          out.append(QString::number(n.source_mass_flow_mg_per_min, 'g', 17));
        }
      }
    }
  }
  return out;
}

// Net3 with its chemical analysis, an age, a trace, a skipped and a failing entry: each outcome
// an analysis can have, in an order where a failure sits between successes.
EpanetRunRequest analysesOfEveryOutcome(const EpanetRunner& runner) {
  const EpanetResultImport imported =
      runner.importInp(QString::fromStdString(velto::test::sharedNetwork("Net3.inp").string()));
  // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function that
  // returns a request does not allow.
  EXPECT_TRUE(imported.status.success);
  EpanetRunRequest request;
  request.network = imported.network;
  WaterQualitySolverOptions trace;
  trace.analysis_type = WaterQualityAnalysisType::SourceTrace;
  // Calling first on an empty list is not allowed, so a network without reservoirs gives a null
  // origin here instead.
  trace.source_trace_node_uuid =
      imported.network.nodes_reservoirs.isEmpty() ? QUuid() : imported.network.nodes_reservoirs.first().uuid;
  WaterQualitySolverOptions broken = chemical(QStringLiteral("Cl"));
  broken.chemical_tolerance_mg_per_l = -1.0;
  // The callers rely on this order: 0 chemical, 1 water age, 2 nothing requested, 3 failing, 4
  // trace. The trace after the failure shows that later analyses still run.
  request.quality_runs = {chemical(QStringLiteral("Chlorine")), waterAge(), WaterQualitySolverOptions{},
                          broken, trace};
  return request;
}

TEST(RunnerQualityAnalyses, RunAtOnceTheyGiveWhatTheyGiveOneAfterAnother) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  // With one thread the analyses run in turn, which gives the reference for the comparison.
  const EpanetRunner sequential(1);
  const EpanetRunRequest request = analysesOfEveryOutcome(sequential);
  const EpanetResultRun one = sequential.run(request);
  SKIP_WITHOUT_SOLVER(one);
  // The request really has each outcome, so that the comparison covers them all.
  ASSERT_EQ(one.quality_results.size(), 5);
  EXPECT_EQ(one.quality_results[0].state, EpanetRunState::Succeeded);
  EXPECT_EQ(one.quality_results[2].state, EpanetRunState::Skipped);
  EXPECT_EQ(one.quality_results[3].state, EpanetRunState::Failed);
  EXPECT_EQ(one.quality_results[4].state, EpanetRunState::Succeeded);
  EXPECT_FALSE(one.quality_results[4].timeline.results.isEmpty());
  const QStringList expected = qualityDigest(one);
  // Three threads for four analyses: some run side by side, one thread takes two in turn.
  const QStringList actual = qualityDigest(EpanetRunner(3).run(request));
  // Stops at the first entry that differs, since those after it would mostly repeat the same
  // fault. The loop covers the common length, and the size check after it catches missing or extra
  // entries.
  for (qsizetype i = 0; i < std::min(expected.size(), actual.size()); ++i) {
    ASSERT_EQ(actual[i].toStdString(), expected[i].toStdString()) << "entry " << i;
  }
  EXPECT_EQ(actual.size(), expected.size());
}

// A cancel while the analyses run on their own threads stops each of them and the run's own
// hydraulics at their next step; the run ends Cancelled with no analysis complete.
TEST(RunnerQualityAnalyses, ACancelStopsEveryConcurrentAnalysis) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const EpanetRunner runner(4);
  const EpanetResultImport imported =
      runner.importInp(QString::fromStdString(velto::test::sharedNetwork("Net6.inp").string()));
  ASSERT_TRUE(imported.status.success);
  EpanetRunRequest request;
  request.network = imported.network;
  request.quality_runs = {waterAge(), chemical(QStringLiteral("Cl")), waterAge()};
  // The callback is also called on the thread that called run, so that thread's id is kept to tell
  // its polls from those of the analyses.
  const std::thread::id runThread = std::this_thread::get_id();
  std::atomic<int> analysisPolls{0};
  std::atomic<bool> stop{false};
  std::atomic<int> pollsAfterStop{0};
  const EpanetResultRun result = runner.run(request, [&] {
    if (stop.load()) {
      pollsAfterStop.fetch_add(1);
      return true;
    }
    // Polls from other threads come from the analyses: stop once they are under way.
    if (std::this_thread::get_id() != runThread && analysisPolls.fetch_add(1) >= 30) {
      // fetch_add gives the count before the increment, so the 31st poll from an analysis thread
      // sets the flag. That poll itself still answers false; the cancel is first seen by a later
      // one, which is then counted.
      stop = true;
    }
    return false;
  });
  SKIP_WITHOUT_SOLVER(result);
  // Makes sure the cancel was really requested; a run that ended before the 31st poll would
  // otherwise leave the checks below without meaning.
  ASSERT_TRUE(stop.load());
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.state, EpanetRunState::Cancelled);
  // One poll that answers the cancel per analysis and one for the run's own hydraulics.
  EXPECT_LE(pollsAfterStop.load(), 4);
  for (const EpanetQualityResult& q : result.quality_results) {
    EXPECT_EQ(q.state, EpanetRunState::Cancelled);
    // How far each analysis got depends on the scheduling, so the test does not fix the validity
    // beyond excluding Complete.
    EXPECT_NE(q.timeline.validity, WaterQualitySimulationResultValidity::Complete);
  }
}

// A run the network's options stop at an unbalanced step says where it stopped, of what
// duration, and why, and neither its hydraulics nor any quality analysis (on the run's project or
// on one of its own) holds a step past the stop; one told to continue runs its whole duration.
TEST(RunnerStop, AnUnbalancedStopEndsEveryTimelineWhereTheHydraulicsStopped) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  // 43200 + 1920 + 34 = 45154 s, the same moment the expected text writes as 12:32:34.
  constexpr qint64 kStop = 12 * 3600 + 32 * 60 + 34;
  constexpr qint64 kDuration = 24 * 3600;
  // The stop time is written with its seconds, while the duration, which has none, is written as
  // 24:00.
  const QString stopText = QStringLiteral(
      "Stopped at 12:32:34 of 24:00: the system was unbalanced, and the network's options stop an unbalanced "
      "run.");
  for (const int threads : {1, 3}) {
    for (const auto action : {HydraulicUnbalancedAction::Stop, HydraulicUnbalancedAction::Continue}) {
      const bool stops = action == HydraulicUnbalancedAction::Stop;
      SCOPED_TRACE(std::to_string(threads) + (stops ? " threads, stop" : " threads, continue"));
      const EpanetRunner runner(threads);
      const EpanetResultImport imported = runner.importInp(
          QString::fromStdString(velto::test::sharedNetwork("unbalanced_stop_midrun.inp").string()));
      ASSERT_TRUE(imported.status.success);
      EpanetRunRequest request;
      request.network = imported.network;
      // Overrides what the file says, so one network serves both cases and the action is the one
      // thing that differs between them.
      request.network.options_hydraulic.unbalanced_action = action;
      request.quality_runs = {waterAge(), chemical(QStringLiteral("Chlorine"))};
      const EpanetResultRun result = runner.run(request);
      SKIP_WITHOUT_SOLVER(result);
      const HydraulicSimulationResultTimeline& hydraulics = result.hydraulics;
      // Stopping at an unbalanced step is still a successful status. That the timeline is short is
      // told by stop and by the Partial validity.
      ASSERT_TRUE(hydraulics.status.success);
      ASSERT_FALSE(hydraulics.results.isEmpty());
      const qint64 end = stops ? kStop : kDuration;
      EXPECT_EQ(hydraulics.results.summary(hydraulics.results.size() - 1).time_s, end);
      for (const EpanetQualityResult& quality : result.quality_results) {
        ASSERT_FALSE(quality.timeline.results.isEmpty());
        // Both analyses must end at exactly the same time as the hydraulics: a later step would
        // rest on flows that were not computed.
        EXPECT_EQ(quality.timeline.results.summary(quality.timeline.results.size() - 1).time_s, end);
      }
      const auto stopDiagnostics = std::count_if(hydraulics.diagnostics.begin(), hydraulics.diagnostics.end(),
                                                 [&](const auto& d) { return d.message == stopText; });
      if (stops) {
        ASSERT_TRUE(hydraulics.stop.has_value());
        EXPECT_EQ(hydraulics.stop->time_s, kStop);
        EXPECT_EQ(hydraulics.stop->duration_s, kDuration);
        EXPECT_EQ(hydraulics.stop->reason, HydraulicSimulationStopReason::Unbalanced);
        EXPECT_EQ(hydraulics.validity, HydraulicSimulationResultValidity::Partial);
        // Exactly one, so the message is neither lost nor added again when the analyses work
        // through the same hydraulics.
        EXPECT_EQ(stopDiagnostics, 1);
      } else {
        EXPECT_FALSE(hydraulics.stop.has_value());
        EXPECT_EQ(stopDiagnostics, 0);
      }
      // The toolkit's own warning of the unbalanced step is kept either way.
      EXPECT_EQ(result.state, EpanetRunState::SucceededWithWarnings);
    }
  }
}

TEST(RunnerInp, RefusalsComeBeforeAnyProject) {
  EpanetRunRequest request;
  request.network.name = QStringLiteral("net");
  request.network.uuid = QUuid::createUuid();
  // The request holds two faults at once, options without a species model and two analyses. The
  // first answer shows that the multi-species options are checked before the number of analyses.
  request.multi_species_run = MultiSpeciesRunOptions{};
  request.quality_runs = {waterAge(), waterAge()};
  const EpanetRunner runner;
  EpanetResultInp result = runner.retrieveInp(request);
  EXPECT_EQ(result.status.operation, E::Operation::ConfigureMultiSpecies);
  EXPECT_EQ(result.status.entity_uuid, request.network.uuid);
  EXPECT_TRUE(result.inp_text.isEmpty());
  EXPECT_TRUE(result.report_lines.isEmpty());

  // With the first fault removed, the same request runs into the second one.
  request.multi_species_run.reset();
  result = runner.retrieveInp(request);
  EXPECT_EQ(result.status.operation, E::Operation::ConfigureQuality);
  EXPECT_EQ(result.status.message,
            QStringLiteral("An EPANET INP file can contain only one water-quality analysis configuration"));
}

TEST_F(Runner, TheExportedInputFileIsWhatTheEngineWouldSimulate) {
  // These settings differ from a plain network, so the export has to write the changed formula and
  // the roughness that goes with it.
  request_.network.options_hydraulic.headloss_formula = HydraulicHeadlossFormula::DarcyWeisbach;
  request_.network.links_pipes[0].roughness_darcy_weisbach_mm = 0.5;
  // A disabled pipe is not simulated, so it must be missing from the exported file; reading it
  // back gives one pipe.
  request_.network.links_pipes[1].metadata.enabled = false;
  request_.quality_runs = {chemical(QStringLiteral("Fluoride"))};
  const EpanetResultInp result = runner_.retrieveInp(request_);
  ASSERT_TRUE(result.status.success) << result.status.message.toStdString();
  EXPECT_FALSE(result.report_lines.isEmpty());
  // The array made by toUtf8 lives until the end of this statement, so the pointer is valid during
  // the call but must not be kept after it.
  const QString path = test::writeInputFile(dir_.path(), result.inp_text.toUtf8().constData());
  const EpanetResultImport back = runner_.importInp(path);
  ASSERT_TRUE(back.status.success) << result.inp_text.toStdString();
  EXPECT_EQ(back.network.options_hydraulic.headloss_formula, HydraulicHeadlossFormula::DarcyWeisbach);
  ASSERT_EQ(back.network.links_pipes.size(), 1);
  // The roughness has passed through text, so it is compared with a small tolerance.
  EXPECT_NEAR(back.network.links_pipes[0].roughness_darcy_weisbach_mm, 0.5, 1e-9);
  ASSERT_EQ(back.quality_runs.size(), 1);
  EXPECT_EQ(back.quality_runs[0].analysis_type, WaterQualityAnalysisType::Chemical);
  EXPECT_EQ(back.quality_runs[0].chemical_name, QStringLiteral("Fluoride"));

  request_.quality_runs = {};
  const EpanetResultImport none = runner_.importInp(
      test::writeInputFile(dir_.path(), runner_.retrieveInp(request_).inp_text.toUtf8().constData()));
  // An export without an analysis must read back as no analysis at all, not as one entry with
  // default options.
  EXPECT_TRUE(none.quality_runs.isEmpty());

  WaterQualitySolverOptions invalid = waterAge();
  // A negative diffusivity is refused, and the text stays empty, so a caller cannot save half an
  // input file by mistake.
  invalid.relative_diffusivity = -1.0;
  request_.quality_runs = {invalid};
  const EpanetResultInp refused = runner_.retrieveInp(request_);
  EXPECT_FALSE(refused.status.success);
  EXPECT_TRUE(refused.inp_text.isEmpty());
}

}  // namespace
}  // namespace velto::simulation
