#include <velto/app/shell_timer.h>
#include <velto/app/shortcut_registry.h>
#include <velto/app/top_control_bar.h>
#include <velto/app/widgets/combo_checkboxes.h>

#include "simulation_test_support.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using velto::model::HydraulicHeadlossFormula;
using velto::simulation::HydraulicSimulationDiagnosticSeverity;
using velto::simulation::HydraulicSimulationResultTimeline;
using velto::simulation::HydraulicSimulationResultValidity;
using velto::simulation::WaterQualityAnalysisType;
using Severity = HydraulicSimulationDiagnosticSeverity;

namespace {

template <typename T>
T* child(QObject* parent, const char* name) {
  T* found = parent->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

struct Bar {
  std::unique_ptr<velto::app::TopControlBar> bar = std::make_unique<velto::app::TopControlBar>();
  QComboBox* projects = child<QComboBox>(bar.get(), "toolbarProjectSelector");
  QComboBox* branches = child<QComboBox>(bar.get(), "toolbarBranchSelector");
  QLabel* status = child<QLabel>(bar.get(), "toolbarWorkingCopyStatus");
  QPushButton* run = child<QPushButton>(bar.get(), "toolbarSimulationRun");
  QComboBox* times = child<QComboBox>(bar.get(), "toolbarResultTime");
  QToolButton* previous = child<QToolButton>(bar.get(), "toolbarPreviousResult");
  QToolButton* next = child<QToolButton>(bar.get(), "toolbarNextResult");
  QToolButton* play = child<QToolButton>(bar.get(), "toolbarPlayback");
  QComboBox* speed = child<QComboBox>(bar.get(), "toolbarPlaybackSpeed");
  velto::app::ComboCheckboxes* analyses =
      child<velto::app::ComboCheckboxes>(bar.get(), "toolbarQualityAnalyses");
  QComboBox* headloss = child<QComboBox>(bar.get(), "toolbarHeadlossFormula");
  velto::app::ManualShellTimer* clock = new velto::app::ManualShellTimer;

  Bar() { bar->setPlaybackTimer(clock); }

  // What the main window does: a chosen step becomes the model's and comes back to the bar.
  void closeLoop() {
    QObject::connect(bar.get(), &velto::app::TopControlBar::signalSimulationResultIndexSelected, bar.get(),
                     [this](int index) { bar->setCurrentSimulationResultIndex(index); });
  }
};

HydraulicSimulationResultTimeline withDiagnostics(bool success, HydraulicSimulationResultValidity validity,
                                                  const QList<Severity>& severities) {
  HydraulicSimulationResultTimeline timeline = velto::test::hourlyTimeline(2);
  timeline.status.success = success;
  timeline.validity = validity;
  for (Severity severity : severities) {
    velto::simulation::HydraulicSimulationDiagnostic diagnostic;
    diagnostic.severity = severity;
    timeline.diagnostics.append(diagnostic);
  }
  return timeline;
}

// A run the toolkit halted at 1:43:51 of its 24 hours, with the toolkit's warning of the halt.
HydraulicSimulationResultTimeline stoppedEarly() {
  HydraulicSimulationResultTimeline timeline =
      withDiagnostics(true, HydraulicSimulationResultValidity::Partial, {Severity::Warning});
  timeline.stop = velto::simulation::HydraulicSimulationStop{
      3600 + 43 * 60 + 51, 24 * 3600, velto::simulation::HydraulicSimulationStopReason::Unbalanced};
  return timeline;
}

}  // namespace

TEST(TopControlBar, ProjectSelectorsFollowContextWithoutEmitting) {
  Bar b;
  QSignalSpy projectSpy(b.bar.get(), &velto::app::TopControlBar::signalProjectSelected);
  QSignalSpy branchSpy(b.bar.get(), &velto::app::TopControlBar::signalBranchSelected);
  EXPECT_EQ(b.branches->count(), 1);
  EXPECT_FALSE(b.branches->isEnabled());

  b.branches->blockSignals(true);  // a caller's blocking survives
  b.bar->setProjectContext({"North", "South"}, "Nowhere", {"main", "dev"}, "gone");
  EXPECT_TRUE(b.branches->signalsBlocked());
  b.branches->blockSignals(false);
  EXPECT_EQ(b.projects->currentIndex(), -1);
  EXPECT_EQ(b.branches->currentIndex(), 0);
  EXPECT_EQ(b.branches->currentText(), QStringLiteral("[none]"));
  EXPECT_TRUE(b.branches->isEnabled());

  b.bar->setProjectContext({"North", "South"}, "South", {"main", "dev"}, "dev");
  EXPECT_EQ(b.projects->currentText(), QStringLiteral("South"));
  EXPECT_EQ(b.branches->currentText(), QStringLiteral("dev"));
  b.bar->setOpenedContext(QString(), QString());
  b.bar->restoreOpenedContext();
  EXPECT_EQ(b.projects->currentIndex(), -1);
  EXPECT_EQ(b.branches->currentIndex(), 0);
  b.bar->setOpenedContext("North", "main");
  b.bar->restoreOpenedContext();
  EXPECT_EQ(b.projects->currentText(), QStringLiteral("North"));
  EXPECT_EQ(b.branches->currentText(), QStringLiteral("main"));
  EXPECT_EQ(projectSpy.count(), 0);
  EXPECT_EQ(branchSpy.count(), 0);

  // The user: a branch emits its name, "[none]" emits nothing.
  b.branches->setCurrentIndex(2);
  ASSERT_EQ(branchSpy.count(), 1);
  EXPECT_EQ(branchSpy.at(0).at(0).toString(), QStringLiteral("dev"));
  b.branches->setCurrentIndex(0);
  EXPECT_EQ(branchSpy.count(), 1);
  b.projects->setCurrentIndex(1);
  ASSERT_EQ(projectSpy.count(), 1);
  EXPECT_EQ(projectSpy.at(0).at(0).toString(), QStringLiteral("South"));
}

TEST(TopControlBar, NetworkStatusSubstitutesItsDetail) {
  static const char* const withMarker = "Saving · %1 pending";
  static const char* const plain = "No hydraulic network open";
  struct Case {
    const char* key;
    QString detail;
    QString shown;
  };
  const QList<Case> cases{
      {withMarker, QStringLiteral("3"), QStringLiteral("Saving · 3 pending")},
      {withMarker, QString(), QStringLiteral("Saving · %1 pending")},  // null detail
      {withMarker, QStringLiteral(""), QStringLiteral("Saving ·  pending")},
      {plain, QStringLiteral("3"), QStringLiteral("No hydraulic network open")},
  };
  Bar b;
  EXPECT_EQ(b.status->text(), QStringLiteral("No hydraulic network open"));
  for (const Case& c : cases) {
    b.bar->setNetworkStatus(c.key, c.detail);
    EXPECT_EQ(b.status->text(), c.shown);
    EXPECT_EQ(b.status->toolTip(), c.shown);
  }
}

TEST(TopControlBar, RunIconShowsTheOutcomeOfTheLastRun) {
  using V = HydraulicSimulationResultValidity;
  struct Case {
    HydraulicSimulationResultTimeline timeline;
    velto::app::SimulationRunIconState state;
    QString icon;
    QString lastRun;
  };
  const QList<Case> cases{
      {withDiagnostics(false, V::Valid, {Severity::Error}), velto::app::SimulationRunIconState::Failed,
       ":/icon/simulation_error.png", "Last run: Failed"},
      {withDiagnostics(true, V::Invalid, {Severity::Error, Severity::Warning}),
       velto::app::SimulationRunIconState::CompletedWithErrors, ":/icon/simulation_error.png",
       "Last run: Completed with 1 error"},
      {withDiagnostics(true, V::Valid, {Severity::Fatal, Severity::Error}),
       velto::app::SimulationRunIconState::CompletedWithErrors, ":/icon/simulation_error.png",
       "Last run: Completed with 2 errors"},
      {withDiagnostics(true, V::Partial, {Severity::Warning}),
       velto::app::SimulationRunIconState::InvalidResult, ":/icon/simulation_error.png",
       "Last run: Invalid result"},
      {withDiagnostics(true, V::Valid, {Severity::Warning}),
       velto::app::SimulationRunIconState::SuccessfulWithWarnings, ":/icon/simulation_warning.png",
       "Last run: Successful with 1 warning"},
      {withDiagnostics(true, V::Valid, {Severity::Warning, Severity::Warning, Severity::Info}),
       velto::app::SimulationRunIconState::SuccessfulWithWarnings, ":/icon/simulation_warning.png",
       "Last run: Successful with 2 warnings"},
      {withDiagnostics(true, V::Valid, {Severity::Info}), velto::app::SimulationRunIconState::Successful,
       ":/icon/simulation_success.png", "Last run: Successful"},
      {stoppedEarly(), velto::app::SimulationRunIconState::Stopped, ":/icon/simulation_warning.png",
       "Last run: Stopped at 1:43:51 of 24:00: the system was unbalanced, and the network's options stop an "
       "unbalanced run."},
  };
  Bar b;
  EXPECT_EQ(b.run->property("veltoIconSource").toString(), QStringLiteral(":/icon/simulation_start.png"));
  EXPECT_TRUE(b.run->toolTip().startsWith(
      QStringLiteral("Run Configured Simulations<br>[Ctrl]+[R]<br>[Shift]+[Enter]")))
      << b.run->toolTip().toStdString();
  for (const Case& c : cases) {
    b.bar->setSimulationRunResultIcon(c.timeline);
    EXPECT_EQ(b.bar->simulationRunIconState(), c.state) << c.lastRun.toStdString();
    EXPECT_EQ(b.run->property("veltoIconSource").toString(), c.icon);
    EXPECT_TRUE(b.run->toolTip().endsWith(c.lastRun)) << b.run->toolTip().toStdString();
  }
  b.bar->setSimulationRunRunningIcon();
  EXPECT_EQ(b.run->property("veltoIconSource").toString(), QStringLiteral(":/icon/simulation_stop.png"));
  EXPECT_TRUE(b.run->toolTip().startsWith(QStringLiteral("Stop Simulation<br>Simulation running...")));
  b.bar->setSimulationRunStoppingIcon();
  EXPECT_EQ(b.bar->simulationRunIconState(), velto::app::SimulationRunIconState::Stopping);
  EXPECT_TRUE(b.run->toolTip().startsWith(QStringLiteral("Stopping Simulation...")));
  b.bar->setSimulationRunCancelledIcon();
  EXPECT_EQ(b.run->property("veltoIconSource").toString(), QStringLiteral(":/icon/simulation_start.png"));
  EXPECT_TRUE(b.run->toolTip().endsWith(QStringLiteral("Last run: Cancelled")));
}

TEST(TopControlBar, TimePointsNavigateAndNeverEchoTheModel) {
  struct Case {
    int steps;
    bool selector, previous, next, play;
  };
  const QList<Case> cases{
      {0, false, false, false, false}, {1, true, false, false, false}, {3, true, false, true, true}};
  for (const Case& c : cases) {
    Bar b;
    QSignalSpy selected(b.bar.get(), &velto::app::TopControlBar::signalSimulationResultIndexSelected);
    b.bar->setSimulationResultTimeline(velto::test::hourlyTimeline(c.steps));
    EXPECT_EQ(b.times->count(), c.steps);
    EXPECT_EQ(b.times->isEnabled(), c.selector) << c.steps;
    EXPECT_EQ(b.previous->isEnabled(), c.previous) << c.steps;
    EXPECT_EQ(b.next->isEnabled(), c.next) << c.steps;
    EXPECT_EQ(b.play->isEnabled(), c.play) << c.steps;
    EXPECT_EQ(b.speed->isEnabled(), c.play) << c.steps;
    b.bar->setCurrentSimulationResultIndex(-1);
    EXPECT_EQ(b.times->currentIndex(), -1);
    b.bar->setCurrentSimulationResultIndex(c.steps);
    EXPECT_EQ(b.times->currentIndex(), -1);
    EXPECT_EQ(selected.count(), 0);
  }

  Bar b;
  QSignalSpy selected(b.bar.get(), &velto::app::TopControlBar::signalSimulationResultIndexSelected);
  HydraulicSimulationResultTimeline timeline = velto::test::hourlyTimeline(3);
  timeline.results.update(1, [](auto& r) { r.time_s = 59; });
  timeline.results.update(2, [](auto& r) { r.time_s = 360000; });
  timeline.start_time = QDateTime(QDate(2024, 3, 1), QTime(6, 0), Qt::UTC);
  b.bar->setSimulationResultTimeline(timeline);
  EXPECT_EQ(b.times->itemText(1), QStringLiteral("00:00"));
  EXPECT_EQ(b.times->itemText(2), QStringLiteral("100:00"));
  EXPECT_EQ(b.times->itemData(2, Qt::ToolTipRole).toString(), QStringLiteral("2024-03-05 10:00:00 UTC"));
  b.next->click();
  ASSERT_EQ(selected.count(), 1);  // a request only: the model moves the selector
  EXPECT_EQ(selected.at(0).at(0).toInt(), 1);
  EXPECT_EQ(b.times->currentIndex(), 0);
  b.times->setCurrentIndex(2);  // the user picks a step
  EXPECT_EQ(selected.last().at(0).toInt(), 2);

  timeline.start_time = QDateTime();
  b.bar->setSimulationResultTimeline(timeline);
  EXPECT_FALSE(b.times->itemData(0, Qt::ToolTipRole).isValid());
}

TEST(TopControlBar, PlaybackStepsOnItsClockAndStopsAtTheEnd) {
  Bar b;
  b.closeLoop();
  b.bar->setSimulationResultTimeline(velto::test::hourlyTimeline(3));
  b.play->click();
  EXPECT_TRUE(b.clock->isActive());
  EXPECT_EQ(b.play->toolTip(), QStringLiteral("Pause simulation timeline"));
  b.clock->fire();
  EXPECT_EQ(b.times->currentIndex(), 1);
  b.clock->fire();
  EXPECT_EQ(b.times->currentIndex(), 2);
  EXPECT_FALSE(b.clock->isActive());  // the last step stops playback
  EXPECT_EQ(b.play->toolTip(), QStringLiteral("Play simulation timeline"));

  b.play->click();  // on the last step: start over
  EXPECT_EQ(b.times->currentIndex(), 0);
  EXPECT_TRUE(b.clock->isActive());
  b.play->click();
  EXPECT_FALSE(b.clock->isActive());

  const QList<int> intervals{4000, 2000, 1000, 500, 250};
  for (int i = 0; i < intervals.size(); ++i) {
    b.speed->setCurrentIndex(i);
    EXPECT_EQ(b.clock->interval(), intervals[i]);
  }
  b.play->click();
  b.bar->setSimulationResultTimeline(velto::test::hourlyTimeline(3));  // a new timeline stops playback
  EXPECT_FALSE(b.clock->isActive());
}

TEST(TopControlBar, AnalysesAndHeadlossSelections) {
  Bar b;
  QSignalSpy formula(b.bar.get(), &velto::app::TopControlBar::signalHeadlossFormulaChanged);
  EXPECT_EQ(
      b.bar->selectedSimulationQualityAnalyses(),
      (QList<WaterQualityAnalysisType>{WaterQualityAnalysisType::Chemical, WaterQualityAnalysisType::WaterAge,
                                       WaterQualityAnalysisType::SourceTrace}));
  b.bar->setSelectedSimulationQualityAnalyses({WaterQualityAnalysisType::SourceTrace});
  EXPECT_EQ(b.analyses->checkedTexts(), QStringList{"TRACE"});
  b.bar->setSelectedSimulationQualityAnalyses({});
  EXPECT_TRUE(b.bar->selectedSimulationQualityAnalyses().isEmpty());

  b.bar->setSelectedSimulationHeadlossFormula(HydraulicHeadlossFormula::HazenWilliams);  // already shown
  EXPECT_EQ(formula.count(), 0);
  b.headloss->setCurrentIndex(2);
  EXPECT_EQ(b.bar->selectedSimulationHeadlossFormula(), HydraulicHeadlossFormula::ChezyManning);
  ASSERT_EQ(formula.count(), 1);
  EXPECT_EQ(formula.at(0).at(0).value<velto::app::HeadlossFormulas>(),
            velto::app::HeadlossFormulas(velto::app::HeadlossFormula::ChezyManning));
  b.bar->setSelectedSimulationHeadlossFormula(static_cast<HydraulicHeadlossFormula>(7));
  EXPECT_EQ(b.headloss->currentText(), QStringLiteral("Hazen-Williams"));
  EXPECT_EQ(formula.count(), 2);
}

TEST(TopControlBar, SettingsWindowStaysInStepWithTheBar) {
  QWidget window;
  auto* bar = new velto::app::TopControlBar(&window);
  window.show();
  QSignalSpy formula(bar, &velto::app::TopControlBar::signalHeadlossFormulaChanged);
  auto* barAnalyses = child<velto::app::ComboCheckboxes>(bar, "toolbarQualityAnalyses");
  auto* barHeadloss = child<QComboBox>(bar, "toolbarHeadlossFormula");
  barAnalyses->setItemChecked(1, false);

  bar->showSimulationSettings();
  QDialog* dialog = bar->simulationSettingsWindow();
  ASSERT_NE(dialog, nullptr);
  bar->showSimulationSettings();
  EXPECT_EQ(bar->simulationSettingsWindow(), dialog);
  EXPECT_EQ(window.findChildren<QDialog*>().size(), 1);
  auto* windowAnalyses = child<velto::app::ComboCheckboxes>(dialog, "simulationSettingsAnalyses");
  auto* windowHeadloss = child<QComboBox>(dialog, "simulationSettingsHeadloss");
  EXPECT_EQ(windowAnalyses->checkedIndexes(), (QList<int>{0, 2}));

  // Each change on one side shows on the other: (change, expected bar state, expected window state).
  struct Case {
    std::function<void()> change;
    QList<int> checked;
    int formulaIndex;
    int formulaSignals;
  };
  const QList<Case> cases{
      {[&] { windowAnalyses->itemCheckBox(0)->click(); }, {2}, 0, 0},
      {[&] { barAnalyses->setItemChecked(1, true); }, {1, 2}, 0, 0},
      {[&] { windowHeadloss->setCurrentIndex(1); }, {1, 2}, 1, 1},
      {[&] { barHeadloss->setCurrentIndex(2); }, {1, 2}, 2, 2},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(barAnalyses->checkedIndexes(), c.checked);
    EXPECT_EQ(windowAnalyses->checkedIndexes(), c.checked);
    EXPECT_EQ(barHeadloss->currentIndex(), c.formulaIndex);
    EXPECT_EQ(windowHeadloss->currentIndex(), c.formulaIndex);
    EXPECT_EQ(formula.count(), c.formulaSignals);
  }

  dialog->showMinimized();
  bar->showSimulationSettings();
  EXPECT_FALSE(dialog->windowState() & Qt::WindowMinimized);
  dialog->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(bar->simulationSettingsWindow(), nullptr);
  barAnalyses->setItemChecked(0, true);
  bar->showSimulationSettings();
  auto* reopened =
      child<velto::app::ComboCheckboxes>(bar->simulationSettingsWindow(), "simulationSettingsAnalyses");
  EXPECT_EQ(reopened->checkedIndexes(), (QList<int>{0, 1, 2}));
}

TEST(TopControlBar, RunShortcutsStandStillWhileAShortcutIsRecorded) {
  QWidget window;
  auto* bar = new velto::app::TopControlBar(&window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QSignalSpy start(bar, &velto::app::TopControlBar::signalSimulationStart);
  QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(start.count(), 1);

  velto::app::GuiShortcutRegistry* registry = velto::app::guiShortcutRegistry();
  registry->setShortcutCaptureActive(true);
  QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
  QTest::keyClick(&window, Qt::Key_Enter, Qt::ShiftModifier);
  EXPECT_EQ(start.count(), 1);
  registry->setShortcutCaptureActive(false);
  QTest::keyClick(&window, Qt::Key_Enter, Qt::ShiftModifier);
  EXPECT_EQ(start.count(), 2);

  ASSERT_TRUE(registry->setShortcut(velto::app::GuiShortcutId::SimulationRun,
                                    QKeySequence(QStringLiteral("Ctrl+J"))));
  auto* run = child<QPushButton>(bar, "toolbarSimulationRun");
  EXPECT_TRUE(run->toolTip().contains(QStringLiteral("[Ctrl]+[J]"))) << run->toolTip().toStdString();
  QTest::keyClick(&window, Qt::Key_J, Qt::ControlModifier);
  EXPECT_EQ(start.count(), 3);
  registry->resetShortcut(velto::app::GuiShortcutId::SimulationRun);
}

// A project name longer than the fixed-width selector shows its start and loses its end in both
// directions; under right-to-left the overflow used to cut the start.
TEST(TopControlBar, ProjectSelectorShowsTheStartOfALongNameInBothDirections) {
  const QString tail = QStringLiteral(" district metered area with a rather long name");
  for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    SCOPED_TRACE(direction == Qt::RightToLeft ? "right-to-left" : "left-to-right");
    Bar b;
    b.bar->setLayoutDirection(direction);
    b.bar->resize(1600, 62);
    b.bar->show();
    ASSERT_EQ(b.projects->layoutDirection(), direction);
    const auto shown = [&b](const QString& name) {
      b.bar->setProjectContext({name}, name, {}, QString());
      EXPECT_EQ(b.projects->currentText(), name);  // the item keeps the whole name
      return b.projects->grab().toImage();
    };
    const QImage alpha = shown(QStringLiteral("Alpha") + tail);
    EXPECT_NE(alpha, shown(QStringLiteral("Bravo") + tail));
    EXPECT_EQ(alpha, shown(QStringLiteral("Alpha") + tail + QStringLiteral(" and more")));
  }
}

TEST(TopControlBar, SectionsKeepTheirHintsAndMirrorRightToLeft) {
  EXPECT_EQ(velto::app::shortcutTooltipToken(QStringLiteral("Ctrl+R")), QStringLiteral("[Ctrl]+[R]"));
  EXPECT_EQ(velto::app::shortcutTooltipToken(QStringLiteral("—")), QStringLiteral("[—]"));

  QWidget window;
  auto* bar = new velto::app::TopControlBar(&window);
  window.resize(2400, 62);
  bar->resize(2400, 62);
  window.show();
  auto* content = bar->contentWidget();
  ASSERT_NE(content, nullptr);
  content->resize(2400, 62);
  content->placeSections();
  EXPECT_EQ(bar->height(), 62);
  EXPECT_EQ(content->leftSection->x(), 10);
  EXPECT_EQ(content->rightSection->geometry().right(), 2400 - 10 - 1);
  EXPECT_EQ(content->centreSection->x(), (2400 - content->centreSection->width()) / 2);
  EXPECT_EQ(content->leftSection->size(), content->leftSection->sizeHint());

  content->setLayoutDirection(Qt::RightToLeft);
  content->placeSections();
  EXPECT_EQ(content->rightSection->x(), 10);
  EXPECT_EQ(content->leftSection->geometry().right(), 2400 - 10 - 1);

  // Too narrow: the centre keeps clear of the leading section and may overlap the other.
  content->setLayoutDirection(Qt::LeftToRight);
  content->resize(600, 62);
  content->placeSections();
  EXPECT_EQ(content->centreSection->x(), content->leftSection->sizeHint().width() + 24);
}
