// A run whose memory fails, wherever that happens (its preparation, a hash table's insert, the
// toolkit, the start and work of its analyses' threads, their results), ends as a failed run that
// says it ran out of memory, with its analyses settled; nothing is thrown and the process goes on.
// The next run, with memory back, gives what a run always gives. The global operator new is
// replaced to fail one chosen allocation, calling the new handler as the standard one does.
#include <gtest/gtest.h>
#include <velto/simulation/epanet_runner.h>

#include <QRegularExpression>

#include <string>
#include <vector>

#include "failing_allocations.h"
#include "test_paths.h"

namespace velto::simulation {
namespace {

// A report without the times of day it gives (its page header, the analysis's start and end).
QString withoutClock(QString report) {
  static const QRegularExpression clock(
      QStringLiteral("\\w{3} \\w{3} [ \\d]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}"));
  return report.remove(clock);
}

TEST(EpanetRunnerAllocationFailure, RunFailsWithItsReasonAndTheNextRunWorks) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  // Three analyses on threads of their own, so that the threads' start and work are reached too.
  const EpanetRunner runner(3);
  const EpanetResultImport imported =
      runner.importInp(QString::fromStdString(velto::test::sharedNetwork("Net1.inp").string()));
  ASSERT_TRUE(imported.status.success) << imported.status.message.toStdString();
  EpanetRunRequest request;
  request.network = imported.network;
  WaterQualitySolverOptions age;
  age.analysis_type = WaterQualityAnalysisType::WaterAge;
  WaterQualitySolverOptions chlorine;
  chlorine.analysis_type = WaterQualityAnalysisType::Chemical;
  chlorine.chemical_name = QStringLiteral("Chlorine");
  WaterQualitySolverOptions trace;
  trace.analysis_type = WaterQualityAnalysisType::SourceTrace;
  trace.source_trace_node_uuid = imported.network.nodes_reservoirs.first().uuid;
  request.quality_runs = {age, chlorine, trace};

  const long before = velto::test::allocations::count();
  const EpanetResultRun reference = runner.run(request);
  const long perRun = velto::test::allocations::count() - before;
  ASSERT_EQ(reference.state, EpanetRunState::Succeeded) << reference.status.message.toStdString();
  ASSERT_GT(perRun, 1000);

  const QString outOfMemory = QStringLiteral(
      "The run ran out of memory and was stopped. Close other programs or run fewer analyses at "
      "once, then run it again.");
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
    EXPECT_EQ(result.state, EpanetRunState::Failed);
    EXPECT_EQ(result.status.message, outOfMemory);
    EXPECT_EQ(result.hydraulics.status.message, outOfMemory);
    ASSERT_EQ(result.quality_results.size(), 3);
    for (const EpanetQualityResult& quality : result.quality_results) {
      EXPECT_EQ(quality.state, EpanetRunState::Skipped);
    }
    const EpanetResultRun again = runner.run(request);
    EXPECT_EQ(again.state, EpanetRunState::Succeeded) << again.status.message.toStdString();
    EXPECT_EQ(withoutClock(again.report_text), withoutClock(reference.report_text));
  }
  EXPECT_GT(failedRuns, 100);
}

}  // namespace
}  // namespace velto::simulation
