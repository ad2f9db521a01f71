#include "simulation_test_support.h"

#include <velto/app/hydraulic_data.h>
#include <velto/app/simulation_statistics_dialog.h>
#include <velto/units/unit_profile_manager.h>

#include <QAbstractItemDelegate>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace velto::app;
namespace test = velto::test;

namespace {

using namespace velto::simulation;

// The summary row with that label ("" when there is none) and its "Occurred at" text.
QTreeWidgetItem* summaryRow(QTreeWidget* tree, const QString& label) {
  for (int g = 0; g < tree->topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = tree->topLevelItem(g);
    for (int c = 0; c < group->childCount(); ++c) {
      if (group->child(c)->text(0) == label) {
        return group->child(c);
      }
    }
  }
  return nullptr;
}

void selectProfileWithHeadUnit(const QString& unit) {
  velto::units::UnitProfileManager& manager = velto::units::UnitProfileManager::instance();
  for (int i = 0; i < manager.profiles.size(); ++i) {
    const QString head = manager.profiles.at(i).units.value(QStringLiteral("hydraulic_head")).toString();
    if (head == unit) {
      manager.select(i, nullptr);
      return;
    }
  }
  FAIL() << "no profile shows heads in " << unit.toStdString();
}

class StatisticsDialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    selectProfileWithHeadUnit(QStringLiteral("m"));
    velto::units::UnitProfileManager::instance().context.locale = QLocale::c();
    data.replaceNetworkHydraulic(test::smallNetwork(), {});
    QCoreApplication::processEvents();  // the model's deferred start-up, before any result
  }
  void TearDown() override { selectProfileWithHeadUnit(QStringLiteral("m")); }

  velto::app::SimulationStatisticsDialog* makeDialog() {
    auto* dialog = new velto::app::SimulationStatisticsDialog(&data, nullptr);
    dialogGuard = dialog;
    return dialog;
  }
  QTreeWidget* tree() { return dialogGuard->findChild<QTreeWidget*>(); }
  QTableWidget* table() { return dialogGuard->findChild<QTableWidget*>(); }

  HydraulicData data;
  QPointer<velto::app::SimulationStatisticsDialog> dialogGuard;

  ~StatisticsDialogTest() override { delete dialogGuard.data(); }
};

TEST_F(StatisticsDialogTest, WithoutUsableResultsShowsOneRowAndAnEmptyTable) {
  makeDialog();
  ASSERT_EQ(tree()->topLevelItemCount(), 1);
  ASSERT_EQ(tree()->topLevelItem(0)->childCount(), 1);
  EXPECT_EQ(tree()->topLevelItem(0)->child(0)->text(1),
            QStringLiteral("No valid simulation results available"));
  EXPECT_EQ(table()->rowCount(), 0);

  HydraulicSimulationResultTimeline partial = test::hourlyTimeline(3);
  partial.validity = HydraulicSimulationResultValidity::Partial;
  data.setSimulationResultTimeline(partial);
  EXPECT_EQ(table()->rowCount(), 0);
  EXPECT_EQ(tree()->topLevelItemCount(), 1);
}

TEST_F(StatisticsDialogTest, SummarisesMaximaWithTheirEarliestStepAndFormatsNumbers) {
  HydraulicSimulationResultTimeline timeline = test::hourlyTimeline(26);  // 0 h to 25 h
  timeline.results.update(3, [](auto& r) { r.iteration_count = 9; });
  timeline.results.update(
      7, [](auto& r) { r.iteration_count = 9; });  // equal maximum later: the earlier step is named
  timeline.results.update(2, [](auto& r) { r.relative_error = 0.00004; });
  timeline.results.update(4, [](auto& r) { r.demand_reduction_percent = 2500000; });
  timeline.results.update(5, [](auto& r) { r.leakage_loss_percent = 0.0001; });
  timeline.results.update(6, [](auto& r) { r.maximum_head_error_m = 0.25; });
  timeline.start_time = QDateTime(QDate(2024, 3, 1), QTime(6, 30), Qt::UTC);
  data.setSimulationResultTimeline(timeline);
  makeDialog();

  EXPECT_EQ(summaryRow(tree(), QStringLiteral("Maximum iterations"))->text(1), QStringLiteral("9"));
  EXPECT_EQ(summaryRow(tree(), QStringLiteral("Maximum iterations"))->text(2), QStringLiteral("03:00:00"));
  EXPECT_EQ(summaryRow(tree(), QStringLiteral("Duration"))->text(1), QStringLiteral("1d 01:00:00"));
  EXPECT_EQ(summaryRow(tree(), QStringLiteral("Start UTC"))->text(1),
            QStringLiteral("2024-03-01 06:30:00 UTC"));
  EXPECT_EQ(summaryRow(tree(), QStringLiteral("Maximum relative error"))->text(1),
            QStringLiteral("4.0000e-05"));
  EXPECT_EQ(summaryRow(tree(), QStringLiteral("Maximum demand reduction"))->text(1),
            QStringLiteral("2.5000e+06 %"));
  EXPECT_EQ(summaryRow(tree(), QStringLiteral("Maximum leakage loss"))->text(1), QStringLiteral("0.0001 %"));
  EXPECT_EQ(summaryRow(tree(), QStringLiteral("Maximum head error"))->text(1), QStringLiteral("0.25 m"));
  EXPECT_EQ(summaryRow(tree(), QStringLiteral("Maximum head error"))->text(2), QStringLiteral("06:00:00"));

  ASSERT_EQ(table()->rowCount(), 26);
  EXPECT_EQ(table()->item(25, 0)->text(), QStringLiteral("1d 01:00:00"));
  EXPECT_EQ(table()->item(2, 2)->text(), QStringLiteral("4.0000e-05"));
  EXPECT_EQ(table()->item(0, 2)->text(), QStringLiteral("0"));
}

// A converged run's head error is far below the six decimals: it keeps six significant digits,
// not twelve, and never reads as zero.
TEST_F(StatisticsDialogTest, ATinyHeadErrorReadsWithSixSignificantDigits) {
  HydraulicSimulationResultTimeline timeline = test::hourlyTimeline(2);
  timeline.results.update(1, [](auto& r) { r.maximum_head_error_m = 3.9168384458e-07; });
  data.setSimulationResultTimeline(timeline);
  makeDialog();
  EXPECT_EQ(summaryRow(tree(), QStringLiteral("Maximum head error"))->text(1),
            QStringLiteral("3.91684e-07 m"));
}

TEST_F(StatisticsDialogTest, FollowsTheCurrentStepAndSelectsNothingOutOfRange) {
  data.setSimulationResultTimeline(test::hourlyTimeline(4));
  makeDialog();
  EXPECT_TRUE(table()->selectionModel()->isRowSelected(0, {}));
  ASSERT_TRUE(data.setCurrentSimulationResultIndex(2));
  EXPECT_TRUE(table()->selectionModel()->isRowSelected(2, {}));
  data.clearSimulationResultTimeline();
  EXPECT_FALSE(table()->selectionModel()->hasSelection());
}

TEST_F(StatisticsDialogTest, AUnitSwitchReRendersOnlyTheUnitTexts) {
  HydraulicSimulationResultTimeline timeline = test::hourlyTimeline(3);
  timeline.results.update(1, [](auto& r) { r.maximum_head_error_m = 1.0; });
  timeline.results.update(1, [](auto& r) { r.relative_error = 0.5; });
  data.setSimulationResultTimeline(timeline);
  velto::app::SimulationStatisticsDialog* dialog = makeDialog();
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  dialog->findChild<QTabWidget*>()->setCurrentWidget(table());  // visible, so the units apply at once

  QList<QTableWidgetItem*> before;
  for (int row = 0; row < table()->rowCount(); ++row) {
    for (int column = 0; column < table()->columnCount(); ++column) {
      before.append(table()->item(row, column));
    }
  }
  QAbstractItemDelegate* headDelegate = table()->itemDelegateForColumn(3);
  const auto headCell = [&] {
    return static_cast<QStyledItemDelegate*>(headDelegate)
        ->displayText(table()->item(1, 3)->data(Qt::DisplayRole), QLocale::c());
  };
  EXPECT_EQ(headCell(), QStringLiteral("1"));
  EXPECT_EQ(table()->horizontalHeaderItem(3)->text(), QStringLiteral("Max head\nerror [m]"));

  selectProfileWithHeadUnit(QStringLiteral("ft"));
  velto::units::UnitProfileManager::instance().context.locale = QLocale::c();

  EXPECT_EQ(table()->horizontalHeaderItem(3)->text(), QStringLiteral("Max head\nerror [ft]"));
  EXPECT_EQ(headCell(), QStringLiteral("3.28084"));
  dialog->findChild<QTabWidget*>()->setCurrentIndex(1);  // the summary catches up when shown
  EXPECT_EQ(summaryRow(tree(), QStringLiteral("Maximum head error"))->text(1), QStringLiteral("3.28084 ft"));
  QList<QTableWidgetItem*> after;
  for (int row = 0; row < table()->rowCount(); ++row) {
    for (int column = 0; column < table()->columnCount(); ++column) {
      after.append(table()->item(row, column));
    }
  }
  EXPECT_EQ(before, after);  // no row was rebuilt
  EXPECT_EQ(table()->item(1, 2)->text(), QStringLiteral("0.5"));
}

TEST_F(StatisticsDialogTest, ALanguageChangeKeepsExpandedGroupsCurrentRowAndScroll) {
  data.setSimulationResultTimeline(test::hourlyTimeline(3));
  velto::app::SimulationStatisticsDialog* dialog = makeDialog();
  dialog->resize(500, 220);
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  dialog->findChild<QTabWidget*>()->setCurrentIndex(1);
  QTreeWidget* summary = tree();
  summary->setFixedHeight(90);  // short enough to scroll
  QCoreApplication::processEvents();
  summary->topLevelItem(2)->setExpanded(false);
  summary->setCurrentItem(summary->topLevelItem(1)->child(2));
  QScrollBar* bar = summary->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum());
  const int scroll = bar->value();

  QEvent change(QEvent::LanguageChange);
  QCoreApplication::sendEvent(dialog, &change);

  EXPECT_TRUE(summary->topLevelItem(0)->isExpanded());
  EXPECT_TRUE(summary->topLevelItem(1)->isExpanded());
  EXPECT_FALSE(summary->topLevelItem(2)->isExpanded());
  EXPECT_EQ(summary->currentItem(), summary->topLevelItem(1)->child(2));
  EXPECT_EQ(bar->value(), scroll);
}

TEST_F(StatisticsDialogTest, AnEmptyLogShowsThePlaceholder) {
  velto::app::SimulationStatisticsDialog* dialog = makeDialog();
  dialog->setEpanetLog(QString());
  auto* log = qobject_cast<QTextBrowser*>(dialog->findChild<QTabWidget*>()->widget(3));
  ASSERT_NE(log, nullptr);
  EXPECT_TRUE(log->toPlainText().isEmpty());
  EXPECT_EQ(log->placeholderText(), QStringLiteral("No EPANET log is available for the current simulation."));
  dialog->setEpanetLog(QStringLiteral("=== Hydraulics ===\n\nline"));
  dialog->showEpanetLogTab();
  EXPECT_EQ(dialog->findChild<QTabWidget*>()->currentWidget(), log);
}

}  // namespace
