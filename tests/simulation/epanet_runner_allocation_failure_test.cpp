// A run whose memory fails, wherever that happens (its preparation, a hash table's insert, the
// toolkit, the start and work of its analyses' threads, their results), ends as a failed run that
// says it ran out of memory, with its analyses settled; nothing is thrown and the process goes on.
// The next run, with memory back, gives what a run always gives. The global operator new is
// replaced to fail one chosen allocation, calling the new handler as the standard one does. A
// thread the system refuses to start stops the run alike.
#include <gtest/gtest.h>
#include <velto/simulation/epanet_runner.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "epanet_prepared_project.h"
#include "epanet_runner_thread_start.h"
#include "failing_allocations.h"
#include "failing_mallocs.h"
#include "run_memory_reserve.h"
#include "test_paths.h"

namespace velto::simulation {
namespace {

// A report without the times of day it gives (its page header, the analysis's start and end).
QString withoutClock(QString report) {
  static const QRegularExpression clock(
      QStringLiteral("\\w{3} \\w{3} [ \\d]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}"));
  return report.remove(clock);
}

// Net1 with three analyses, which three threads run at once.
EpanetRunRequest threeAnalysesOfNet1() {
  const EpanetResultImport imported =
      EpanetRunner().importInp(QString::fromStdString(velto::test::sharedNetwork("Net1.inp").string()));
  EXPECT_TRUE(imported.status.success) << imported.status.message.toStdString();
  EpanetRunRequest request;
  request.network = imported.network;
  WaterQualitySolverOptions age;
  age.analysis_type = WaterQualityAnalysisType::WaterAge;
  WaterQualitySolverOptions chlorine;
  chlorine.analysis_type = WaterQualityAnalysisType::Chemical;
  chlorine.chemical_name = QStringLiteral("Chlorine");
  WaterQualitySolverOptions trace;
  trace.analysis_type = WaterQualityAnalysisType::SourceTrace;
  if (!imported.network.nodes_reservoirs.isEmpty()) {
    trace.source_trace_node_uuid = imported.network.nodes_reservoirs.first().uuid;
  }
  request.quality_runs = {age, chlorine, trace};
  return request;
}

// Net1 with the same three analyses and a one-species multi-species model after them.
EpanetRunRequest threeAnalysesAndMultiSpeciesOfNet1() {
  EpanetRunRequest request = threeAnalysesOfNet1();
  velto::model::NetworkMultiSpecies& model = request.network.multi_species;
  model.options.timestep_s = 3600;
  velto::model::MultiSpeciesSpecies chlorine;
  chlorine.id = QStringLiteral("CL2");
  chlorine.uuid = QUuid::createUuidV5(QUuid(), QByteArrayLiteral("CL2"));
  model.species = {chlorine};
  model.reactions = {{QUuid::createUuidV5(QUuid(), QByteArrayLiteral("pipe")), chlorine.uuid,
                      velto::model::MultiSpeciesReactionLocation::Pipe,
                      velto::model::MultiSpeciesReactionType::RATE, QStringLiteral("-0.5*CL2")},
                     {QUuid::createUuidV5(QUuid(), QByteArrayLiteral("tank")), chlorine.uuid,
                      velto::model::MultiSpeciesReactionLocation::Tank,
                      velto::model::MultiSpeciesReactionType::RATE, QStringLiteral("-0.5*CL2")}};
  model.initial_quality_nodes = {{request.network.nodes_reservoirs.first().uuid, chlorine.uuid, 1.0}};
  request.multi_species_run = MultiSpeciesRunOptions{};
  return request;
}

// One allocation the compiler cannot leave out.
void allocateOnce() {
  static int* volatile block = nullptr;
  block = new int(1);
  delete block;
}

QString outOfMemoryText() {
  return QStringLiteral(
      "The run ran out of memory and was stopped. Close other programs or run fewer analyses at "
      "once, then run it again.");
}

// A run stopped for a lack of memory or threads: failed with `reason`, every analysis skipped.
void expectStoppedRun(const EpanetResultRun& result, const QString& reason) {
  EXPECT_EQ(result.state, EpanetRunState::Failed);
  EXPECT_EQ(result.status.message, reason);
  EXPECT_EQ(result.hydraulics.status.message, reason);
  ASSERT_EQ(result.quality_results.size(), 3);
  for (const EpanetQualityResult& quality : result.quality_results) {
    EXPECT_EQ(quality.state, EpanetRunState::Skipped);
  }
}

TEST(EpanetRunnerAllocationFailure, RunFailsWithItsReasonAndTheNextRunWorks) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  // Three analyses on threads of their own, so that the threads' start and work are reached too.
  const EpanetRunner runner(3);
  const EpanetRunRequest request = threeAnalysesOfNet1();

  const long before = velto::test::allocations::count();
  const EpanetResultRun reference = runner.run(request);
  const long perRun = velto::test::allocations::count() - before;
  ASSERT_EQ(reference.state, EpanetRunState::Succeeded) << reference.status.message.toStdString();
  ASSERT_GT(perRun, 1000);

  const QString outOfMemory = outOfMemoryText();
  // The first ones, then about 150 spread over the whole run.
  std::vector<long> points = {0, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89};
  for (long at = 100; at < perRun; at += perRun / 150) {
    points.push_back(at);
  }
  int failedRuns = 0;
  for (const long at : points) {
    SCOPED_TRACE("allocation " + std::to_string(at) + " of " + std::to_string(perRun));
    velto::test::allocations::failAt(at);
    const EpanetResultRun result = runner.run(request);
    velto::test::allocations::failNone();
    if (!velto::test::allocations::chosenFailed()) {
      continue;  // the run took fewer allocations this time
    }
    ++failedRuns;
    expectStoppedRun(result, outOfMemory);
    const EpanetResultRun again = runner.run(request);
    EXPECT_EQ(again.state, EpanetRunState::Succeeded) << again.status.message.toStdString();
    EXPECT_EQ(withoutClock(again.report_text), withoutClock(reference.report_text));
  }
  EXPECT_GT(failedRuns, 100);
}

// Once a failed allocation has taken the memory reserve, a network's build ends before its next
// record with the reason, rather than going on with the little memory left into inserts that
// would end the process if they failed too: far fewer allocations follow the failure than the
// rest of the build would make.
TEST(EpanetRunnerAllocationFailure, BuildStopsAtItsNextRecordOnceMemoryRanShort) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const EpanetResultImport imported =
      EpanetRunner().importInp(QString::fromStdString(velto::test::sharedNetwork("Net6.inp").string()));
  ASSERT_TRUE(imported.status.success) << imported.status.message.toStdString();
  EpanetPreparedProject source;
  ASSERT_TRUE(source.prepare(imported.network).success);
  const RunMemoryReserve memory;
  ASSERT_TRUE(memory.armed());
  long perBuild = 0;
  {
    const long before = velto::test::allocations::count();
    EpanetPreparedProject built;
    ASSERT_TRUE(built.prepareDerived(source.network()).success);
    perBuild = velto::test::allocations::count() - before;
  }
  ASSERT_GT(perBuild, 2000);
  int stopped = 0;
  for (long at = perBuild / 20; at < perBuild / 2; at += perBuild / 20) {
    SCOPED_TRACE("allocation " + std::to_string(at) + " of " + std::to_string(perBuild));
    const RunMemoryReserve rearmed;  // the reserve back for each case
    ASSERT_TRUE(rearmed.armed());
    EpanetPreparedProject built;
    const long before = velto::test::allocations::count();
    velto::test::allocations::failAt(at);
    const HydraulicSimulationStatus status = built.prepareDerived(source.network());
    velto::test::allocations::failNone();
    ASSERT_TRUE(velto::test::allocations::chosenFailed());
    EXPECT_TRUE(rearmed.spent());
    if (status.message != QStringLiteral("Memory ran short while the network was built")) {
      continue;  // the failure came before the build, while the project was made
    }
    ++stopped;
    EXPECT_FALSE(status.success);
    EXPECT_LT(velto::test::allocations::count() - before - at, perBuild / 10);
  }
  EXPECT_GE(stopped, 7);
}

// The system refusing a thread, as it does when it has none or no memory left for one: each of
// the run's thread starts refused in turn stops the run with the reason, the threads already
// started are joined (one dropped running would end the process), and the next run works.
TEST(EpanetRunnerAllocationFailure, RefusedThreadStartFailsTheRunWithItsReasonAndTheNextRunWorks) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const EpanetRunRequest request = threeAnalysesOfNet1();
  const EpanetResultRun reference = runEpanetRequest(request, {}, 3, startEpanetThread);
  ASSERT_EQ(reference.state, EpanetRunState::Succeeded) << reference.status.message.toStdString();
  const QString noThread = QStringLiteral(
      "The run could not start a thread (Resource temporarily unavailable) and was stopped. Close "
      "other programs, then run it again.");
  for (int refused = 0; refused < 3; ++refused) {
    SCOPED_TRACE("thread start " + std::to_string(refused) + " refused");
    int starts = 0;
    const EpanetThreadStart refusing = [&](std::function<void()> work) {
      if (starts++ == refused) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      }
      return startEpanetThread(std::move(work));
    };
    expectStoppedRun(runEpanetRequest(request, {}, 3, refusing), noThread);
    EXPECT_EQ(starts, refused + 1);
    const EpanetResultRun again = runEpanetRequest(request, {}, 3, startEpanetThread);
    EXPECT_EQ(again.state, EpanetRunState::Succeeded) << again.status.message.toStdString();
    EXPECT_EQ(withoutClock(again.report_text), withoutClock(reference.report_text));
  }
}

// Wherever malloc fails in a run with a multi-species stage (Qt takes its memory there and throws
// without asking the new handler, the toolkits answer their code for no memory), the run ends as
// one that ran out of memory or as it would have without the failure, the temporary folders of
// its hydraulics, input text and multi-species stage are gone with it, and the next run works.
// The failures are spread over the run and cover its last calls, where its folders are removed.
TEST(EpanetRunnerAllocationFailure, FailedMallocFailsTheRunAsOutOfMemoryAndLeavesNoFolder) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  struct TemporaryFolderSetting {
    QByteArray system = qgetenv("TMPDIR");
    ~TemporaryFolderSetting() { qputenv("TMPDIR", system); }
  } restored;
  qputenv("TMPDIR", QFile::encodeName(scratch.path()));
  // On one thread, so that the call that fails is the same one from run to run.
  const EpanetRunner runner(1);
  const EpanetRunRequest request = threeAnalysesAndMultiSpeciesOfNet1();
  const long before = velto::test::mallocs::calls().count();
  const EpanetResultRun reference = runner.run(request);
  const long perRun = velto::test::mallocs::calls().count() - before;
  ASSERT_EQ(reference.state, EpanetRunState::Succeeded) << reference.status.message.toStdString();
  ASSERT_EQ(reference.multi_species->state, EpanetRunState::Succeeded);
  ASSERT_GT(perRun, 5000);
  std::vector<long> points;
  for (long at = 0; at < perRun - 300; at += perRun / 300) {
    points.push_back(at);
  }
  for (long at = perRun - 300; at < perRun; ++at) {
    points.push_back(at);
  }
  int failedRuns = 0;
  for (const long at : points) {
    SCOPED_TRACE("malloc " + std::to_string(at) + " of " + std::to_string(perRun));
    velto::test::mallocs::calls().failAt(at);
    const EpanetResultRun result = runner.run(request);
    velto::test::mallocs::calls().failNone();
    EXPECT_TRUE(QDir(scratch.path()).isEmpty());
    if (!velto::test::mallocs::calls().chosenFailed()) {
      continue;
    }
    if (result.state == EpanetRunState::Succeeded) {
      EXPECT_EQ(withoutClock(result.report_text), withoutClock(reference.report_text));
      EXPECT_EQ(result.multi_species->timeline.results.size(),
                reference.multi_species->timeline.results.size());
      continue;
    }
    ++failedRuns;
    expectStoppedRun(result, outOfMemoryText());
    EXPECT_EQ(result.multi_species->state, EpanetRunState::Skipped);
  }
  const EpanetResultRun again = runner.run(request);
  EXPECT_EQ(withoutClock(again.report_text), withoutClock(reference.report_text));
  EXPECT_GT(failedRuns, 100);
}

// A run fails for a lack of memory only when an allocation of its own failed: one refused on
// another thread while the run runs (the database's host, an import) leaves it alone.
TEST(EpanetRunnerAllocationFailure, AllocationRefusedOnAnotherThreadDoesNotStopARunBesideIt) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const EpanetRunner runner(1);
  const EpanetRunRequest request = threeAnalysesOfNet1();
  const EpanetResultRun reference = runner.run(request);
  ASSERT_EQ(reference.state, EpanetRunState::Succeeded) << reference.status.message.toStdString();
  bool refused = false;
  // At the run's first check, while the run waits, another thread's allocation is refused.
  const EpanetCancelCallback besideIt = [&] {
    if (!velto::test::allocations::chosenFailed()) {
      std::thread other([] {
        velto::test::allocations::failAt(0);
        try {
          allocateOnce();
        } catch (const std::bad_alloc&) {
        }
        velto::test::allocations::failNone();
      });
      other.join();
      refused = velto::test::allocations::chosenFailed();
    }
    return false;
  };
  velto::test::allocations::failAt(-1);
  const EpanetResultRun result = runner.run(request, besideIt);
  ASSERT_TRUE(refused);
  EXPECT_EQ(result.state, EpanetRunState::Succeeded) << result.status.message.toStdString();
  EXPECT_EQ(withoutClock(result.report_text), withoutClock(reference.report_text));
}

// A new handler another library puts in place after a run does not turn the reserve off: the
// next run's failed allocation is made good from its reserve and marks it spent, rather than
// being thrown where Qt cannot let it out.
TEST(EpanetRunnerAllocationFailure, ANewHandlerInstalledLaterDoesNotTurnTheReserveOff) {
  { const RunMemoryReserve first; }
  static int foreignCalls = 0;
  const std::new_handler ours = std::set_new_handler([] {
    ++foreignCalls;
    throw std::bad_alloc();
  });
  {
    const RunMemoryReserve memory;
    ASSERT_TRUE(memory.armed());
    velto::test::allocations::failAt(0);
    EXPECT_NO_THROW(allocateOnce());
    velto::test::allocations::failNone();
    EXPECT_TRUE(velto::test::allocations::chosenFailed());
    EXPECT_TRUE(memory.spent());
  }
  EXPECT_EQ(foreignCalls, 0);
  std::set_new_handler(ours);
}

}  // namespace
}  // namespace velto::simulation
