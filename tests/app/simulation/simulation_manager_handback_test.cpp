/*
 * Hands made-up EpanetResultRun values straight to SimulationManager::finishSimulation, with no
 * engine run before it, and checks where each part ends up: timelines in HydraulicData, report
 * lines in the log text with its availability signal, and diagnostics in the statistics dialog. A
 * table of run states, severities and cancellation decides when that dialog opens by itself. The
 * dialog is looked up through the manager, and the fixture and the table test delete it while the
 * manager and the model still exist.
 */
#include "settings_test_support.h"
#include "simulation_test_support.h"

#include <velto/app/hydraulic_data.h>
#include <velto/app/simulation_manager.h>
#include <velto/app/simulation_statistics_dialog.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <optional>

using namespace velto::app;
namespace test = velto::test;

namespace {

using namespace velto::simulation;
using Severity = HydraulicSimulationDiagnosticSeverity;
using Type = HydraulicSimulationStatusEnums::EntityType;

// The timeline is marked Complete but gets no results here, so the results of one test differ just
// in type and report lines.
EpanetQualityResult qualityResult(WaterQualityAnalysisType type, QStringList lines) {
  EpanetQualityResult result;
  result.options.analysis_type = type;
  result.report_lines = std::move(lines);
  result.timeline.validity = WaterQualitySimulationResultValidity::Complete;
  return result;
}

class HandBackTest : public ::testing::Test {
protected:
  void SetUp() override {
    data.replaceNetworkHydraulic(test::smallNetwork(), {});
    QCoreApplication::processEvents();  // the model's deferred start-up, before any result
  }
  // Runs before the members are destroyed, so the dialog goes first. With no dialog the pointer is
  // null and the delete does nothing.
  void TearDown() override { delete manager.simulationStatisticsDialog(); }
  // Declared before the manager, which is built with its address; members are destroyed in reverse
  // order, so the model goes last.
  HydraulicData data;
  velto::app::SimulationManager manager{&data};
};

TEST_F(HandBackTest, TheLogHasOneSectionPerReportInOrder) {
  EpanetResultRun result;
  result.hydraulics = test::hourlyTimeline(2);
  result.report_lines = {QStringLiteral("h1"), QStringLiteral("h2")};
  result.quality_results = {qualityResult(WaterQualityAnalysisType::Chemical, {QStringLiteral("c1")}),
                            qualityResult(WaterQualityAnalysisType::WaterAge, {}),
                            qualityResult(WaterQualityAnalysisType::Chemical, {QStringLiteral("c2")})};
  result.state = EpanetRunState::Succeeded;
  QSignalSpy availability(&manager, &velto::app::SimulationManager::signalEpanetLogAvailabilityChanged);
  manager.finishSimulation(result);
  // Four reports give three sections: WaterAge has no lines and gets no heading, and the two
  // chemical runs stay apart under the same heading instead of being merged.
  EXPECT_EQ(manager.epanetLogText(), QStringLiteral("=== Hydraulics ===\n\nh1\nh2\n\n"
                                                    "=== Water quality: Chemical ===\n\nc1\n\n"
                                                    "=== Water quality: Chemical ===\n\nc2"));
  // One signal stands for the whole log, not one for each section.
  ASSERT_EQ(availability.count(), 1);
  EXPECT_TRUE(availability.at(0).at(0).toBool());
  // The quality result without report lines still has its timeline stored.
  EXPECT_EQ(data.waterQualitySimulationResultTimelines().size(), 3);
  EXPECT_EQ(data.simulationResultTimeline()->results.size(), 2);
}

TEST_F(HandBackTest, ARunWithoutReportsLeavesTheLogEmpty) {
  QSignalSpy availability(&manager, &velto::app::SimulationManager::signalEpanetLogAvailabilityChanged);
  manager.finishSimulation(EpanetResultRun());
  EXPECT_TRUE(manager.epanetLogText().isEmpty());
  // The signal comes even when the log stays empty, and then carries false.
  ASSERT_EQ(availability.count(), 1);
  EXPECT_FALSE(availability.at(0).at(0).toBool());
  manager.showEpanetLog();  // no results, no log: nothing is created
  manager.showSimulationStatistics();
  EXPECT_EQ(manager.simulationStatisticsDialog(), nullptr);
}

TEST_F(HandBackTest, TheRunsDiagnosticsReplaceTheTimelinesOnlyWhenItHasAny) {
  EpanetResultRun result;
  result.hydraulics = test::hourlyTimeline(1);
  result.hydraulics.diagnostics = {
      test::diagnostic(Severity::Info, Type::Network, QString(), QUuid(), QStringLiteral("timeline's"))};
  manager.finishSimulation(result);
  ASSERT_EQ(data.simulationResultTimeline()->diagnostics.size(), 1);
  EXPECT_EQ(data.simulationResultTimeline()->diagnostics[0].message, QStringLiteral("timeline's"));

  // The run now has two diagnostics and its timeline still has one. The stored count is 2 and not
  // 3, so the run's list takes the place of the other and is not appended to it.
  result.diagnostics = {
      test::diagnostic(Severity::Info, Type::Network, QString(), QUuid(), QStringLiteral("run's")),
      test::diagnostic(Severity::Info, Type::Network, QString(), QUuid(), QStringLiteral("two"))};
  manager.finishSimulation(result);
  ASSERT_EQ(data.simulationResultTimeline()->diagnostics.size(), 2);
  EXPECT_EQ(data.simulationResultTimeline()->diagnostics[0].message, QStringLiteral("run's"));
}

// Run state x highest severity x cancelled -> whether the diagnostics tab is brought up.
TEST(HandBackAttention, TheDiagnosticsTabOpensExactlyWhenTheRunNeedsAttention) {
  struct Case {
    EpanetRunState state;
    // Empty stands for a run without any diagnostics.
    std::optional<Severity> highest;
    bool cancelled;
    bool opens;
  };
  // After a plain success Info is not enough and Warning is; after SucceededWithWarnings Info is
  // enough. The cancelled flag keeps the tab closed even for an Error, whereas the state Cancelled
  // with the flag clear still opens it for a Warning.
  const Case cases[] = {
      {EpanetRunState::Succeeded, std::nullopt, false, false},
      {EpanetRunState::Succeeded, Severity::Info, false, false},
      {EpanetRunState::Succeeded, Severity::Warning, false, true},
      {EpanetRunState::Succeeded, Severity::Error, false, true},
      {EpanetRunState::SucceededWithWarnings, Severity::Info, false, true},
      {EpanetRunState::SucceededWithWarnings, std::nullopt, false, false},  // nothing to show
      {EpanetRunState::Failed, Severity::Fatal, false, true},
      {EpanetRunState::Failed, Severity::Error, true, false},
      {EpanetRunState::Cancelled, Severity::Error, true, false},
      {EpanetRunState::Cancelled, Severity::Warning, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << int(c.state) << " severity "
                                    << (c.highest ? int(*c.highest) : -1) << " cancelled " << c.cancelled);
    // Each case has its own model and manager, since a dialog or a stored timeline left from the
    // case before would blur the result.
    HydraulicData data;
    data.replaceNetworkHydraulic(test::smallNetwork(), {});
    QCoreApplication::processEvents();
    velto::app::SimulationManager manager(&data);
    EpanetResultRun result;
    result.hydraulics = test::hourlyTimeline(1);
    result.state = c.state;
    result.cancelled = c.cancelled;
    result.status.success = c.state != EpanetRunState::Failed;
    result.status.message = QStringLiteral("engine message");
    if (c.highest) {
      // The Info entry comes first, so a decision made on the first diagnostic alone, and not on
      // the most severe one, would fail the Warning, Error and Fatal rows.
      result.diagnostics = {
          test::diagnostic(Severity::Info, Type::Network, QString(), QUuid(), QStringLiteral("i")),
          test::diagnostic(*c.highest, Type::Network, QString(), QUuid(), QStringLiteral("x"))};
    }
    test::LogCapture log;
    manager.finishSimulation(result);
    velto::app::SimulationStatisticsDialog* dialog = manager.simulationStatisticsDialog();
    // A dialog that was never created and one that exists but is hidden both count as not opened.
    EXPECT_EQ(dialog != nullptr && dialog->isVisible(), c.opens);
    if (dialog != nullptr) {
      // Tab 0 holds the diagnostics; the log is on tab 3.
      EXPECT_EQ(dialog->findChild<QTabWidget*>()->currentIndex(), 0);
    }
    // True for a single row of the table, Failed with Fatal: the other Failed row is cancelled,
    // and a cancelled run logs no failure.
    EXPECT_EQ(log.contains(QtWarningMsg, QStringLiteral("EPANET simulation failed: engine message")),
              c.state == EpanetRunState::Failed && !c.cancelled);
    EXPECT_TRUE(data.simulationResultTimeline().has_value());  // stored whatever the outcome
    delete dialog;
  }
}

TEST_F(HandBackTest, TheDialogIsCreatedOnceAndGetsTheCurrentLog) {
  EpanetResultRun result;
  result.hydraulics = test::hourlyTimeline(2);
  result.report_lines = {QStringLiteral("line")};
  manager.finishSimulation(result);
  manager.showSimulationStatistics();
  velto::app::SimulationStatisticsDialog* dialog = manager.simulationStatisticsDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  manager.showEpanetLog();
  // Asking for the log reuses the open dialog and switches its tab.
  EXPECT_EQ(manager.simulationStatisticsDialog(), dialog);
  auto* tabs = dialog->findChild<QTabWidget*>();
  EXPECT_EQ(tabs->currentIndex(), 3);
  EXPECT_TRUE(qobject_cast<QTextEdit*>(tabs->widget(3))->toPlainText().contains(QStringLiteral("line")));

  dialog->close();  // deletes itself
  // The deletion waits as a posted DeferredDelete event. No event loop runs here to deliver it, so
  // it is sent by hand; after this line the local dialog pointer is dangling, and the manager's
  // own has become null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(manager.simulationStatisticsDialog(), nullptr);
  manager.showSimulationStatistics();
  EXPECT_NE(manager.simulationStatisticsDialog(), nullptr);
}

}  // namespace
