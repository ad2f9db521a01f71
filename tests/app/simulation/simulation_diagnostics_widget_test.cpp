/*
 * Stores hand-built result timelines in a HydraulicData model and checks what
 * SimulationDiagnosticsWidget makes of them: the summary label's HTML, the list rows and the
 * details text. The fixture gives each test a fresh model with a small network and the UUIDs of
 * three of its entities. A test stores its timeline first and then builds the widget over the
 * model; some go on to change the model, click rows or send an event, and check that the open
 * widget follows.
 */
#include "simulation_test_support.h"

#include <velto/app/hydraulic_data.h>
#include <velto/app/simulation_diagnostics_widget.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

using namespace velto::app;
namespace test = velto::test;

namespace {

using namespace velto::simulation;
using Severity = HydraulicSimulationDiagnosticSeverity;
using Type = HydraulicSimulationStatusEnums::EntityType;
using test::diagnostic;

class DiagnosticsWidgetTest : public ::testing::Test {
protected:
  void SetUp() override {
    network = test::smallNetwork();
    data.replaceNetworkHydraulic(network, {});
    // The UUIDs come from the same network value that the model was given, so a diagnostic built
    // with one of them points to an entity the model holds.
    junction = test::uuidOfId(network, QStringLiteral("J1"));
    tank = test::uuidOfId(network, QStringLiteral("T1"));
    pipe = test::uuidOfId(network, QStringLiteral("P1"));
    QCoreApplication::processEvents();  // the model's deferred start-up, before any result
  }

  // One error, two warnings, partial validity.
  void storeMixedRun() {
    HydraulicSimulationResultTimeline timeline = test::hourlyTimeline(2);
    timeline.validity = HydraulicSimulationResultValidity::Partial;
    timeline.diagnostics = {
        diagnostic(Severity::Error, Type::Junction, QStringLiteral("J1"), junction,
                   QStringLiteral("Negative pressure")),
        diagnostic(Severity::Warning, Type::Node, QStringLiteral("T1"), tank, QStringLiteral("Tank empties")),
        diagnostic(Severity::Warning, Type::Pipe, QStringLiteral("P1"), pipe, QStringLiteral("Reverse flow")),
    };
    data.setSimulationResultTimeline(timeline);
  }

  QListWidget* list(velto::app::SimulationDiagnosticsWidget& widget) {
    return widget.findChild<QListWidget*>();
  }
  // The label's text is the raw HTML with its tags, which lets the tests match a value together
  // with its colour.
  QString summary(velto::app::SimulationDiagnosticsWidget& widget) {
    return widget.findChild<QLabel*>()->text();
  }
  QTextBrowser* details(velto::app::SimulationDiagnosticsWidget& widget) {
    return widget.findChild<QTextBrowser*>();
  }

  velto::model::NetworkHydraulic network;
  // Each widget is local to its test body and is destroyed before the fixture, so this model
  // outlives the widgets that point to it.
  HydraulicData data;
  QUuid junction;
  QUuid tank;
  QUuid pipe;
};

TEST_F(DiagnosticsWidgetTest, ListsAMixedRunWithColoursCountsAndTheFirstDetails) {
  storeMixedRun();
  velto::app::SimulationDiagnosticsWidget widget(&data, nullptr);
  EXPECT_TRUE(summary(widget).contains(QStringLiteral("color:#c77800; font-weight:600;\">Partial")));
  EXPECT_TRUE(summary(widget).contains(QStringLiteral("color:#d00000; font-weight:600;\">1</span>")));
  EXPECT_TRUE(summary(widget).contains(QStringLiteral("color:#c77800; font-weight:600;\">2</span>")));
  QListWidget* items = list(widget);
  ASSERT_EQ(items->count(), 3);
  EXPECT_EQ(items->item(0)->text(), QStringLiteral("Error · Junction J1\nNegative pressure"));
  // The list has shades of its own: 210, 0, 0 is #d20000 and not the summary's #d00000, and 190,
  // 110, 0 is #be6e00 and not #c77800.
  EXPECT_EQ(items->item(0)->foreground().color(), QColor(210, 0, 0));
  EXPECT_EQ(items->item(1)->foreground().color(), QColor(190, 110, 0));
  EXPECT_FALSE(items->item(1)->icon().isNull());
  // The first row is current without a click, which is why the details already hold its message.
  EXPECT_EQ(items->currentRow(), 0);
  EXPECT_TRUE(details(widget)->toPlainText().contains(QStringLiteral("Negative pressure")));
}

TEST_F(DiagnosticsWidgetTest, EmptyRunsShowSuccessOnlyWhenValid) {
  HydraulicSimulationResultTimeline valid = test::hourlyTimeline(1);
  data.setSimulationResultTimeline(valid);
  velto::app::SimulationDiagnosticsWidget widget(&data, nullptr);
  // The success text is a row of its own, so the count is 1 although the run has no diagnostics.
  ASSERT_EQ(list(widget)->count(), 1);
  QListWidgetItem* success = list(widget)->item(0);
  EXPECT_EQ(success->text(), QStringLiteral("No issues · Simulation completed successfully"));
  EXPECT_FALSE(success->flags() & Qt::ItemIsSelectable);
  EXPECT_TRUE(details(widget)->toHtml().contains(QStringLiteral("#3c965a")));

  HydraulicSimulationResultTimeline invalid;
  invalid.validity = HydraulicSimulationResultValidity::Invalid;
  data.setSimulationResultTimeline(invalid);  // the widget follows the model
  // An empty list of diagnostics is not enough for the success row: with an invalid run the row
  // goes away. The item held in success is gone with it, so that pointer must not be used from
  // here on.
  EXPECT_EQ(list(widget)->count(), 0);
  EXPECT_TRUE(summary(widget).contains(QStringLiteral("color:#d00000; font-weight:600;\">Invalid")));
}

// Valid hydraulics but an error elsewhere in the run (a quality analysis that failed): the run is
// never shown as valid.
TEST_F(DiagnosticsWidgetTest, AValidRunWithAnErrorIsNotShownAsValid) {
  HydraulicSimulationResultTimeline timeline = test::hourlyTimeline(2);
  timeline.validity = HydraulicSimulationResultValidity::Valid;
  // A diagnostic on the whole network has no entity, hence the empty id and the null UUID.
  timeline.diagnostics = {diagnostic(Severity::Error, Type::Network, QString(), QUuid(),
                                     QStringLiteral("Net1 has no source-trace node UUID"))};
  data.setSimulationResultTimeline(timeline);
  velto::app::SimulationDiagnosticsWidget widget(&data, nullptr);
  // The tag characters on both sides limit the match to a status that is just the word Valid; a
  // longer status that contains the word does not count.
  EXPECT_FALSE(summary(widget).contains(QStringLiteral(">Valid<"))) << summary(widget).toStdString();
  EXPECT_TRUE(summary(widget).contains(
      QStringLiteral("color:#d00000; font-weight:600;\">Hydraulics valid, run failed")))
      << summary(widget).toStdString();

  // Warnings alone leave it valid.
  timeline.diagnostics = {
      diagnostic(Severity::Warning, Type::Network, QString(), QUuid(), QStringLiteral("Left out"))};
  // Stored while the widget is open, so the summary checked next comes from a refresh and not from
  // the constructor.
  data.setSimulationResultTimeline(timeline);
  EXPECT_TRUE(summary(widget).contains(QStringLiteral("color:#15803d; font-weight:600;\">Valid<")))
      << summary(widget).toStdString();
}

TEST_F(DiagnosticsWidgetTest, InfoDiagnosticsAreNeitherColouredNorCounted) {
  HydraulicSimulationResultTimeline timeline = test::hourlyTimeline(1);
  timeline.diagnostics = {
      diagnostic(Severity::Info, Type::Network, QString(), QUuid(), QStringLiteral("Note"))};
  data.setSimulationResultTimeline(timeline);
  velto::app::SimulationDiagnosticsWidget widget(&data, nullptr);
  ASSERT_EQ(list(widget)->count(), 1);
  EXPECT_EQ(list(widget)->item(0)->text(), QStringLiteral("Info · Network\nNote"));
  // An unset role gives an invalid QVariant. The colour of foreground() would be black here and
  // could not tell a missing brush from a black one.
  EXPECT_FALSE(list(widget)->item(0)->data(Qt::ForegroundRole).isValid());
  EXPECT_TRUE(list(widget)->item(0)->icon().isNull());
  EXPECT_TRUE(summary(widget).contains(QStringLiteral("#d00000; font-weight:600;\">0</span>")));
}

TEST_F(DiagnosticsWidgetTest, MarkupInIdsAndMessagesShowsLiterally) {
  HydraulicSimulationResultTimeline timeline = test::hourlyTimeline(1);
  HydraulicSimulationDiagnostic d = diagnostic(Severity::Error, Type::Junction, QStringLiteral("<J&1>"),
                                               junction, QStringLiteral("a < b & <b>c</b>"));
  d.details = {QStringLiteral("<i>detail</i> & more")};
  d.backend_message = QStringLiteral("<code 5>");
  timeline.diagnostics = {d};
  data.setSimulationResultTimeline(timeline);
  velto::app::SimulationDiagnosticsWidget widget(&data, nullptr);
  // toPlainText() drops tags and decodes entities. Had the message gone in unescaped, its bold
  // tags would have been taken as formatting and be missing from this text.
  const QString text = details(widget)->toPlainText();
  EXPECT_TRUE(text.contains(QStringLiteral("<J&1>")));
  EXPECT_TRUE(text.contains(QStringLiteral("a < b & <b>c</b>")));
  EXPECT_TRUE(text.contains(QStringLiteral("<i>detail</i> & more")));
  EXPECT_TRUE(text.contains(QStringLiteral("<code 5>")));
  // A list item draws plain text, so the id must stand in the row unescaped; escaping it as in the
  // details would show the entities to the user.
  EXPECT_TRUE(list(widget)->item(0)->text().contains(QStringLiteral("<J&1>")));
}

// A user clicks through the list: a Node diagnostic on a tank's UUID selects the tank, a pattern
// diagnostic selects nothing.
TEST_F(DiagnosticsWidgetTest, ClickingADiagnosticSelectsItsEntity) {
  HydraulicSimulationResultTimeline timeline = test::hourlyTimeline(1);
  timeline.diagnostics = {
      diagnostic(Severity::Warning, Type::Node, QStringLiteral("T1"), tank, QStringLiteral("Tank")),
      diagnostic(Severity::Warning, Type::Pattern, QStringLiteral("PAT"), QUuid::createUuid(),
                 QStringLiteral("P")),
      diagnostic(Severity::Warning, Type::Link, QStringLiteral("P1"), pipe, QStringLiteral("Pipe")),
  };
  data.setSimulationResultTimeline(timeline);
  velto::app::SimulationDiagnosticsWidget widget(&data, nullptr);
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  // The spies start after the widget is built and shown, so they count what the clicks cause and
  // nothing from the set-up.
  QSignalSpy tanks(&data, &HydraulicData::signalSelectedTank);
  QSignalSpy pipes(&data, &HydraulicData::signalSelectedPipe);
  QListWidget* items = list(widget);
  // visualItemRect() answers in viewport coordinates, so the click goes to the viewport and not to
  // the list itself.
  const auto click = [&](int row) {
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {},
                      items->visualItemRect(items->item(row)).center());
  };
  // Row 0 is already current once the list is filled, so this click changes no row and the
  // selection has to come from the click itself.
  click(0);
  ASSERT_EQ(tanks.count(), 1);
  EXPECT_EQ(tanks.at(0).at(0).value<velto::model::HydraulicNodeTank>().uuid, tank);
  click(1);
  EXPECT_EQ(tanks.count(), 1);
  EXPECT_EQ(pipes.count(), 0);
  // The type Link names no kind of link; the UUID leads to the pipe, as it led from Node to the
  // tank.
  click(2);
  EXPECT_EQ(pipes.count(), 1);
}

TEST_F(DiagnosticsWidgetTest, AnEditedEntityGreysItsDiagnosticsAsOutdated) {
  storeMixedRun();
  velto::app::SimulationDiagnosticsWidget widget(&data, nullptr);
  ASSERT_TRUE(data.setJunctionElevationM(junction, 42.0));
  QListWidget* items = list(widget);
  ASSERT_EQ(items->count(), 3);
  // Only J1 was edited. Its row 0 turns grey (128 is hex 80, the summary's #808080), the tank's
  // row 1 keeps its warning colour, and the summary counts 1 edited diagnostic out of 3.
  EXPECT_EQ(items->item(0)->foreground().color(), QColor(128, 128, 128));
  EXPECT_EQ(items->item(1)->foreground().color(), QColor(190, 110, 0));
  EXPECT_TRUE(summary(widget).contains(QStringLiteral("OUTDATED")));
  EXPECT_TRUE(
      summary(widget).contains(QStringLiteral("Edited diagnostics:</b> <span style=\"color:#808080; "
                                              "font-weight:600;\">1</span>")));
  // Makes the details belong to J1's row, whichever row the refresh left current.
  items->setCurrentRow(0);
  EXPECT_TRUE(details(widget)->toPlainText().startsWith(QStringLiteral("Outdated diagnostic")));
}

TEST_F(DiagnosticsWidgetTest, ALanguageChangeKeepsTheCurrentRowAndScrollPositions) {
  HydraulicSimulationResultTimeline timeline = test::hourlyTimeline(1);
  for (int i = 0; i < 80; ++i) {
    HydraulicSimulationDiagnostic d = diagnostic(Severity::Warning, Type::Junction, QStringLiteral("J1"),
                                                 junction, QStringLiteral("Warning %1").arg(i));
    for (int line = 0; line < 40; ++line) {
      d.details.append(QStringLiteral("detail line %1").arg(line));
    }
    timeline.diagnostics.append(d);
  }
  data.setSimulationResultTimeline(timeline);
  velto::app::SimulationDiagnosticsWidget widget(&data, nullptr);
  widget.resize(640, 480);
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  QListWidget* items = list(widget);
  // The row is set before the scroll positions: changing it can scroll the list and fills the
  // details anew, which would undo positions set earlier.
  items->setCurrentRow(37);
  QScrollBar* listBar = items->verticalScrollBar();
  QScrollBar* detailsBar = details(widget)->verticalScrollBar();
  // With nothing to scroll, both positions would be 0 before and after, and the checks at the end
  // would prove nothing. The 80 rows and 40 detail lines are there to exceed the 640 x 480 window.
  ASSERT_GT(listBar->maximum(), 0);
  ASSERT_GT(detailsBar->maximum(), 0);
  listBar->setValue(listBar->maximum() / 2);
  detailsBar->setValue(detailsBar->maximum() / 3);
  const int listValue = listBar->value();
  const int detailsValue = detailsBar->value();

  QEvent change(QEvent::LanguageChange);
  // sendEvent() returns after the widget has handled the event, so the checks can follow without a
  // wait.
  QCoreApplication::sendEvent(&widget, &change);
  EXPECT_EQ(items->currentRow(), 37);
  EXPECT_EQ(listBar->value(), listValue);
  EXPECT_EQ(detailsBar->value(), detailsValue);
}

}  // namespace
