// Results, water quality and diagnostics of the inspected entity; the dock, walked by a user; the
// inspector in German and Arabic.

#include <velto/app/live_ui_text.h>
#include <velto/app/shortcut_registry.h>
#include <velto/app/widgets/entity_details_dock.h>
#include <velto/app/widgets/entity_details_junction.h>
#include <velto/app/widgets/entity_details_pipe.h>
#include <velto/app/widgets/entity_details_pump.h>
#include <velto/app/widgets/entity_details_reservoir.h>
#include <velto/app/widgets/entity_details_valve.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "entity_details_test_support.h"
#include "settings_test_support.h"

// Checks what the entity inspector and its dock show, by changing the model and reading the
// widgets' labels back. A test builds a model from a shared network, attaches inspectors or a dock
// to it, then feeds in result timelines, selections or edits, some of them with simulated mouse
// and keyboard input. Result timelines come either from a real engine run or from hand-built steps
// where exact times and messages matter. Display units, interface language and shortcuts are
// shared between tests, so the fixture or the test itself puts them back.
VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace {

using namespace velto::app;
using velto::model::NetworkHydraulic;
using velto::simulation::EpanetRunner;
using velto::simulation::HydraulicSimulationDiagnostic;
using velto::simulation::HydraulicSimulationDiagnosticSeverity;
using velto::simulation::HydraulicSimulationResultTimeline;
using velto::simulation::WaterQualityAnalysisType;
using velto::simulation::WaterQualitySolverOptions;

// SetUp fixes what the expected strings depend on, and TearDown undoes the language switch of the
// last test. GoogleTest runs TearDown after a failed ASSERT too, so a test that stops halfway in
// German or Arabic does not leak that language into the next one.
class InspectorResults : public ::testing::Test {
protected:
  void SetUp() override {
    velto::test::useMemoryGuiStore();
    // The expected texts use a decimal point, so the default locale must not come from the machine
    // that runs the test.
    QLocale::setDefault(QLocale::c());
    // Set before each test rather than restored afterwards, because the run-results test switches
    // to US units and back while the other tests expect metric texts.
    velto::test::useUnits(velto::test::metricUnits());
  }
  void TearDown() override {
    velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
    // Activating a language is followed by an explicit delivery, so that widgets handle the change
    // before the next check or test. The language test uses the same pair of calls.
    velto::test::deliverLanguageChange();
  }
};

// Keeps two cases apart: "<no row>" means this kind of entity has no such field, while an em dash
// is the text of a row that exists but has no value.
QString value(EntityInspectorWidget& inspector, EntityInspectorWidget::SimulationField field) {
  QLabel* label = inspector.simulationValueLabel(field);
  return label ? label->text() : QStringLiteral("<no row>");
}

// Searches the whole subtree by object name and gives null when nothing matches, so the names used
// in the tests must stay equal to those set by the widgets.
QLabel* label(QWidget& root, const char* name) {
  return root.findChild<QLabel*>(QString::fromLatin1(name));
}

TEST_F(InspectorResults, ElapsedTimesAndNumbersAreWrittenAsSpecified) {
  // The day prefix appears only from a full day on: 86399 s is still 23:59:59 and 86400 s becomes
  // 1d 00:00:00. The last case sets every part to one: 86400 + 3600 + 60 + 1 = 90061.
  for (const auto& [seconds, text] : std::vector<std::pair<quint64, const char*>>{
           {0, "00:00:00"}, {86399, "23:59:59"}, {86400, "1d 00:00:00"}, {90061, "1d 01:01:01"}}) {
    EXPECT_EQ(QString::fromLatin1(text), formatSimulationElapsedTime(seconds));
  }
  const velto::units::UnitPresentationContext& context = velto::units::UnitProfileManager::instance().context;
  struct Number {
    const char* key;
    double value;
    int decimals;
    const char* text;
  };
  // Decimals are an upper limit: 12.5 gets no padding zeros and 12.3456 rounds to 12.346. A small
  // value that would round to zero keeps its digits, so 0.0004 does not read as 0. A coefficient
  // without a unit has no suffix, and NaN becomes an em dash, also without a unit.
  for (const Number& number : {Number{"volumetric_flow_rate", 0.0, 3, "0 m\u00B3/h"},
                               Number{"volumetric_flow_rate", 12.5, 3, "12.5 m\u00B3/h"},
                               Number{"volumetric_flow_rate", 12.3456, 3, "12.346 m\u00B3/h"},
                               Number{"volumetric_flow_rate", 0.0004, 3, "0.0004 m\u00B3/h"},
                               Number{"minor_loss_coefficient", 2.5, 3, "2.5"},
                               Number{"volumetric_flow_rate", std::nan(""), 3, "\u2014"}}) {
    EXPECT_EQ(QString::fromUtf8(number.text),
              SimulationInspectorUnitPresentation::format(context, number.key, number.value, number.decimals))
        << number.key << " " << number.value;
  }
}

// Net1 and Net3 run through the engine with a chemical analysis.
struct RunNetwork {
  // The network is kept beside its results because both carry the same uuids, which is how a
  // result record is matched to an entity.
  NetworkHydraulic network;
  velto::simulation::EpanetResultRun run;
};

RunNetwork runNetwork(const char* name) {
  RunNetwork result;
  result.network = velto::test::sharedInpNetwork(name);
  velto::simulation::EpanetRunRequest request;
  request.network = result.network;
  WaterQualitySolverOptions chemical;
  chemical.analysis_type = WaterQualityAnalysisType::Chemical;
  chemical.chemical_name = QStringLiteral("Chlorine");
  // One quality run is requested, so the first entry of quality_results is the chlorine analysis
  // that the caller loads.
  request.quality_runs = {chemical};
  result.run = EpanetRunner().run(request);
  // EXPECT and not ASSERT, since GoogleTest's ASSERT macros return without a value and cannot be
  // used in a function that returns one.
  EXPECT_TRUE(result.run.status.success) << result.run.status.message.toStdString();
  return result;
}

TEST_F(InspectorResults, RunResultsShowAtTheSelectedStepAndFollowTheUnits) {
  for (const char* name : {"Net1.inp", "Net3.inp"}) {
    SCOPED_TRACE(name);
    const RunNetwork ran = runNetwork(name);
    const auto data = velto::test::modelOf(ran.network);
    const auto& junctionRecord = ran.network.nodes_junctions.first();
    const auto& reservoirRecord = ran.network.nodes_reservoirs.first();
    // Both inspectors are created before any result is loaded, so the later checks also prove that
    // open inspectors follow the model. The model is declared first and is therefore destroyed
    // after them.
    EntityInspectorJunction junction(data.get(), junctionRecord.uuid, nullptr);
    EntityInspectorReservoir reservoir(data.get(), reservoirRecord.uuid, nullptr);
    auto* status = label(junction, "entityInspectorSimulationStatus");
    auto* qualityStatus = label(junction, "entityInspectorQualityStatus");
    EXPECT_EQ(QStringLiteral("No valid simulation results available."), status->text());
    EXPECT_EQ(QStringLiteral("Water-quality simulation was not run."), qualityStatus->text());
    EXPECT_EQ(QStringLiteral("\u2014"), value(junction, EntityInspectorWidget::Head));

    data->setSimulationResultTimeline(ran.run.hydraulics);
    data->setWaterQualitySimulationResultTimelines({ran.run.quality_results.front().timeline});
    // The expected values below are read from results.at(1), so the same index has to be selected
    // in the model first.
    ASSERT_TRUE(data->setCurrentSimulationResultIndex(1));
    EXPECT_TRUE(status->isHidden());
    const auto& step = ran.run.hydraulics.results.at(1);
    EXPECT_EQ(formatSimulationElapsedTime(quint64(step.time_s)),
              value(junction, EntityInspectorWidget::Time));
    const auto& record = step.junctions.first();
    // The head check compares the inspector's junction with the first record of the step. That is
    // only meaningful if both are the same junction, hence a fatal check.
    ASSERT_EQ(junctionRecord.uuid, record.uuid);
    EXPECT_EQ(QStringLiteral("%1 m").arg(
                  QString::number(record.head_m, 'f', 3).remove(QRegularExpression("\\.?0+$"))),
              value(junction, EntityInspectorWidget::Head));
    EXPECT_NE(QStringLiteral("\u2014"), value(reservoir, EntityInspectorWidget::NetDemand));
    // A reservoir has a net demand but no requested demand, so that row must be absent rather than
    // show a dash.
    EXPECT_EQ(QStringLiteral("<no row>"), value(reservoir, EntityInspectorWidget::RequestedDemand));
    EXPECT_TRUE(qualityStatus->isHidden());
    EXPECT_EQ(QStringLiteral("Chemical Concentration"),
              label(junction, "entityInspectorQualityCaption")->text());
    // The mass flow line belongs to a chemical analysis; the water-age test below expects it
    // hidden.
    EXPECT_FALSE(label(junction, "entityInspectorQualityMassFlow")->isHidden());

    // SI to US: the values are written again, nothing is edited.
    velto::test::EditLog log(*data);
    // Kept for the round trip: after switching to US units and back the text must be identical,
    // which would fail if a rounded display value were converted instead of the stored one.
    const QString metric = value(junction, EntityInspectorWidget::Pressure);
    velto::test::useUnits(velto::test::usUnits());
    junction.refreshSimulation();  // a hidden view catches up when shown; here it is asked
    EXPECT_TRUE(value(junction, EntityInspectorWidget::Pressure).endsWith(QStringLiteral(" psi")));
    EXPECT_NE(metric, value(junction, EntityInspectorWidget::Pressure));
    velto::test::useUnits(velto::test::metricUnits());
    junction.refreshSimulation();
    EXPECT_EQ(metric, value(junction, EntityInspectorWidget::Pressure));
    EXPECT_TRUE(log.operations.isEmpty());

    // An edit makes the results stale.
    data->setJunctionElevationM(junctionRecord.uuid, junctionRecord.elevation_m + 1.0);
    // The quality message now differs from the "was not run" text seen before loading, and the
    // caption stays: the analysis is still known, only its values no longer apply.
    EXPECT_EQ(QStringLiteral("No valid simulation results available."), status->text());
    EXPECT_EQ(QStringLiteral("No water-quality result is available for the selected hydraulic timestep."),
              qualityStatus->text());
    EXPECT_EQ(QStringLiteral("Chemical Concentration"),
              label(junction, "entityInspectorQualityCaption")->text());
  }
}

TEST_F(InspectorResults, LinkKindsShowTheirRowsAfterARun) {
  // Net3: a pipe's roughness under its formula, a pump's rows and its energy summary.
  const RunNetwork ran = runNetwork("Net3.inp");
  const auto data = velto::test::modelOf(ran.network);
  const auto& pipeRecord = ran.network.links_pipes.first();
  const auto& pumpRecord = ran.network.links_pumps.first();
  EntityInspectorPipe pipe(data.get(), pipeRecord, nullptr);
  EntityInspectorPump pump(data.get(), pumpRecord, nullptr);
  data->setSimulationResultTimeline(ran.run.hydraulics);
  ASSERT_TRUE(data->setCurrentSimulationResultIndex(1));
  // The suffix names the formula the roughness belongs to, and the number comes from the
  // Hazen-Williams field of the record.
  EXPECT_EQ(QString::number(pipeRecord.roughness_hazen_williams) + QStringLiteral(" (Hazen-Williams)"),
            value(pipe, EntityInspectorWidget::Roughness));
  EXPECT_TRUE(value(pump, EntityInspectorWidget::Speed).endsWith(QStringLiteral(" \u00D7")));
  EXPECT_NE(QStringLiteral("\u2014"), value(pump, EntityInspectorWidget::Power));
  // Rows depend on the kind of link, so a pipe has no speed row at all, even after a run.
  EXPECT_EQ(QStringLiteral("<no row>"), value(pipe, EntityInspectorWidget::Speed));
  EXPECT_TRUE(value(pump, EntityInspectorWidget::AverageEnergyCost).endsWith(QStringLiteral(" /day")));

  // Net6: a PRV's setting is a pressure in the display unit.
  NetworkHydraulic net6 = velto::test::sharedInpNetwork("Net6.inp");
  velto::simulation::EpanetRunRequest request;
  request.network = net6;
  const auto run = EpanetRunner().run(request);
  ASSERT_TRUE(run.status.success) << run.status.message.toStdString();
  const auto net6Data = velto::test::modelOf(net6);
  ASSERT_FALSE(net6.links_valves.isEmpty());
  EntityInspectorValve valve(net6Data.get(), net6.links_valves.first(), nullptr);
  // Before the run the row already exists and shows a dash; only its value is waiting for results.
  EXPECT_EQ(QStringLiteral("\u2014"), value(valve, EntityInspectorWidget::Setting));
  net6Data->setSimulationResultTimeline(run.hydraulics);
  ASSERT_TRUE(net6Data->setCurrentSimulationResultIndex(1));
  // In the metric profile the pressure is shown in metres. Only the suffix is checked, and the
  // actual text is printed on failure.
  EXPECT_TRUE(value(valve, EntityInspectorWidget::Setting).endsWith(QStringLiteral(" m")))
      << value(valve, EntityInspectorWidget::Setting).toStdString();
}

// The timelines are built by hand because an engine run would not guarantee the two situations
// needed: a quality step that does not coincide with the selected hydraulic step, and a step that
// lacks a record for the inspected entity.
TEST_F(InspectorResults, TheQualityStepInEffectAndAnEntityWithoutRecord) {
  NetworkHydraulic network = velto::test::sharedInpNetwork("Net1.inp");
  const auto data = velto::test::modelOf(network);
  const QUuid uuid = network.nodes_junctions.first().uuid;
  HydraulicSimulationResultTimeline timeline;
  timeline.validity = velto::simulation::HydraulicSimulationResultValidity::Valid;
  for (const qint64 time : {0, 2700}) {
    velto::simulation::HydraulicSimulationResult step;
    step.time_s = time;
    // Only the first step holds a record for the junction, so selecting the second one leaves the
    // entity without a result.
    if (time == 0) {
      velto::simulation::HydraulicSimulationResultNodeJunction record;
      record.uuid = uuid;
      step.junctions << record;
    }
    timeline.results << step;
  }
  velto::simulation::WaterQualitySimulationResultTimeline quality;
  quality.analysis_type = WaterQualityAnalysisType::WaterAge;
  quality.validity = velto::simulation::WaterQualitySimulationResultValidity::Complete;
  // The selected hydraulic step lies at 2700 s, between no pair of quality steps but after the
  // last one at 1800 s. That step is still in effect, so the inspector shows 00:30:00 and an age
  // of 1800 / 3600 = 0.5 h.
  for (const qint64 time : {0, 1800}) {
    velto::simulation::WaterQualitySimulationResult step;
    step.time_s = time;
    velto::simulation::WaterQualitySimulationResultNode node;
    node.uuid = uuid;
    node.water_age_h = time / 3600.0;
    step.junctions << node;
    quality.results << step;
  }
  data->setSimulationResultTimeline(timeline);
  data->setWaterQualitySimulationResultTimelines({quality});
  ASSERT_TRUE(data->setCurrentSimulationResultIndex(1));
  // Created after the timelines are loaded, the reverse of the run-results test, so the inspector
  // has to read the current state when it is built.
  EntityInspectorJunction inspector(data.get(), uuid, nullptr);
  EXPECT_EQ(QStringLiteral("00:30:00"), label(inspector, "entityInspectorQualityTime")->text());
  EXPECT_EQ(QStringLiteral("Water Age"), label(inspector, "entityInspectorQualityCaption")->text());
  EXPECT_EQ(QStringLiteral("0.5 h"), label(inspector, "entityInspectorQualityValue")->text());
  EXPECT_TRUE(label(inspector, "entityInspectorQualityMassFlow")->isHidden());
  EXPECT_EQ(QStringLiteral("No result for this entity at the selected timestep."),
            label(inspector, "entityInspectorSimulationStatus")->text());
  // The time comes from the selected step and not from the entity's record, so 2700 s is shown as
  // 00:45:00 while the head stays a dash.
  EXPECT_EQ(QStringLiteral("00:45:00"), value(inspector, EntityInspectorWidget::Time));
  EXPECT_EQ(QStringLiteral("\u2014"), value(inspector, EntityInspectorWidget::Head));
}

// Severity is passed as a number to keep the lists short: 1 is listed as a warning, 2 as an error
// and 3 as a fatal error in the errors group.
HydraulicSimulationDiagnostic diagnostic(int severity, const QUuid& uuid, const QString& message) {
  HydraulicSimulationDiagnostic made;
  made.severity = HydraulicSimulationDiagnosticSeverity(severity);
  made.entity_uuid = uuid;
  made.message = message;
  return made;
}

TEST_F(InspectorResults, DiagnosticsListTheEntitysWarningsAndErrorsLiterallyAndGreyWhenOutdated) {
  NetworkHydraulic network = velto::test::sharedInpNetwork("Net1.inp");
  const auto data = velto::test::modelOf(network);
  const QUuid uuid = network.nodes_junctions.first().uuid;
  const QUuid other = network.nodes_junctions.last().uuid;
  HydraulicSimulationResultTimeline timeline;
  timeline.validity = velto::simulation::HydraulicSimulationResultValidity::Partial;
  // The text contains characters with a meaning in rich text; they must appear escaped instead of
  // being read as markup.
  HydraulicSimulationDiagnostic detailed = diagnostic(1, uuid, QStringLiteral("a < b & c"));
  detailed.stage = velto::simulation::HydraulicSimulationStatusEnums::Stage(1);
  detailed.backend = QStringLiteral("EPANET");
  detailed.backend_code = 233;
  // Equal to the message on purpose: a backend message that only repeats it is left out of the
  // label.
  detailed.backend_message = QStringLiteral("a < b & c");
  detailed.details = {QStringLiteral("<line>")};
  // For the inspected junction this makes three warnings (detailed, empty, "third") and two errors
  // (fatal, error). The entry for the other junction counts in neither group.
  timeline.diagnostics = {detailed,
                          diagnostic(3, uuid, QStringLiteral("fatal")),
                          diagnostic(1, uuid, QString()),
                          diagnostic(2, uuid, QStringLiteral("error")),
                          diagnostic(1, other, QStringLiteral("x")),
                          diagnostic(1, uuid, QStringLiteral("third"))};
  data->setSimulationResultTimeline(timeline);
  EntityInspectorJunction inspector(data.get(), uuid, nullptr);
  // Has no diagnostics of its own, so both its groups stay hidden until the failed run at the end
  // names it.
  EntityInspectorJunction quiet(data.get(), network.nodes_junctions.at(1).uuid, nullptr);
  auto* warnings = inspector.findChild<GroupBoxCollapsible*>(QStringLiteral("entityInspectorWarningsGroup"));
  auto* errors = inspector.findChild<GroupBoxCollapsible*>(QStringLiteral("entityInspectorErrorsGroup"));
  EXPECT_FALSE(warnings->isHidden());
  EXPECT_EQ(QStringLiteral("Simulation Warnings (3)"), warnings->title());
  EXPECT_EQ(QStringLiteral("Simulation Errors (2)"), errors->title());
  const QString warningText = warnings->findChild<QLabel*>()->text();
  const QString errorText = errors->findChild<QLabel*>()->text();
  EXPECT_TRUE(warningText.startsWith(
      QStringLiteral("<p><span style=\"color:#c77800; font-weight:600;\">Warning</span>"
                     "<br><b>a &lt; b &amp; c</b><br><span style=\"color:#606060;\">")));
  EXPECT_TRUE(warningText.contains(QStringLiteral("Backend: EPANET \u00B7 Backend code: 233")));
  EXPECT_FALSE(warningText.contains(QStringLiteral("Backend message:")));
  EXPECT_TRUE(warningText.contains(QStringLiteral("<li>&lt;line&gt;</li>")));
  // A diagnostic with an empty message still gets an entry, with a generic text in place of the
  // message.
  EXPECT_TRUE(warningText.contains(QStringLiteral("<b>Simulation warning</b></p>")));
  EXPECT_LT(warningText.indexOf(QStringLiteral("Simulation warning")),
            warningText.indexOf(QStringLiteral("third")));
  // Entries keep the order of the timeline, fatal before error. The brackets around Error match a
  // whole tag content, so the severity label is found and not a word inside a message.
  EXPECT_LT(errorText.indexOf(QStringLiteral("Fatal")), errorText.indexOf(QStringLiteral(">Error<")));
  EXPECT_TRUE(
      quiet.findChild<GroupBoxCollapsible*>(QStringLiteral("entityInspectorWarningsGroup"))->isHidden());
  EXPECT_TRUE(
      quiet.findChild<GroupBoxCollapsible*>(QStringLiteral("entityInspectorErrorsGroup"))->isHidden());

  // Any edit to the model will do here. The diagnostics stay listed but are marked as outdated,
  // and the colours of severity and details disappear so that everything reads grey.
  data->setNodeId(uuid, QStringLiteral("edited"));
  const QString outdated = warnings->findChild<QLabel*>()->text();
  EXPECT_TRUE(outdated.startsWith(
      QStringLiteral("<p style=\"color:#808080; font-weight:600;\">Outdated diagnostic")));
  EXPECT_FALSE(outdated.contains(QStringLiteral("#c77800")));
  EXPECT_FALSE(outdated.contains(QStringLiteral("#606060")));

  // A failed run's status names the entity that has no error diagnostic.
  HydraulicSimulationResultTimeline failed;
  failed.status.success = false;
  failed.status.entity_uuid = network.nodes_junctions.at(1).uuid;
  failed.status.message = QStringLiteral("Node <2> is unreachable");
  data->setSimulationResultTimeline(failed);
  auto* failedErrors = quiet.findChild<GroupBoxCollapsible*>(QStringLiteral("entityInspectorErrorsGroup"));
  EXPECT_FALSE(failedErrors->isHidden());
  // A single error is titled in the singular and without a count.
  EXPECT_EQ(QStringLiteral("Simulation Error"), failedErrors->title());
  EXPECT_TRUE(failedErrors->findChild<QLabel*>()->text().startsWith(
      QStringLiteral("<p><span style=\"color:#d00000; font-weight:600;\">Error</span><br><b>Node &lt;2&gt; "
                     "is unreachable</b>")));
}

// ---- the dock ----

TEST_F(InspectorResults, TheDockWalkedByAUser) {
  const auto data = velto::test::modelOf(velto::test::sharedInpNetwork("Net1.inp"));
  const auto& network = data->networkHydraulic();
  QMainWindow window;
  window.resize(1000, 800);
  auto* dock = new EntityInspectorDock(data.get(), &window);
  window.addDockWidget(Qt::RightDockWidgetArea, dock);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Showing the window does not bring up the dock, because nothing is selected yet.
  EXPECT_TRUE(dock->isHidden());
  EXPECT_EQ(380, dock->minimumWidth());
  EXPECT_TRUE(dock->windowTitle().startsWith(QStringLiteral("Entity Inspector  |  [")));

  // The selection is made in the model and not on the dock, which has to react by creating an
  // inspector and showing itself.
  data->setSelectedUuid(InfrastructureEntity::Junction, network.nodes_junctions.at(2).uuid);
  EntityInspectorWidget* first = dock->currentInspector();
  ASSERT_NE(nullptr, first);
  EXPECT_TRUE(dock->isVisible());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
  EXPECT_EQ(QStringLiteral("<b>Junction %1</b>").arg(network.nodes_junctions.at(2).id),
            first->findChild<QLabel*>(QStringLiteral("entityInspectorTitle"))->text());

  // The user opens the water-quality input tab; the next selection opens there too.
  QTabBar* bar = first->tabs()->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
  EXPECT_EQ(3, first->tabs()->currentIndex());
  // QPointer turns null when its object is destroyed, which makes the deletion of the replaced
  // inspector observable.
  QPointer<EntityInspectorWidget> old = first;
  data->setSelectedUuid(InfrastructureEntity::Reservoir, network.nodes_reservoirs.first().uuid);
  EntityInspectorWidget* second = dock->currentInspector();
  EXPECT_EQ(3, second->tabs()->currentIndex());
  EXPECT_EQ(second, dock->widget());
  QCoreApplication::processEvents();
  // Deferred deletions are not carried out by processEvents at this level, so they are sent
  // explicitly before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(old.isNull());

  // Two selections in one turn: the first is scheduled for deletion by the second.
  data->setSelectedUuid(InfrastructureEntity::Junction, network.nodes_junctions.at(0).uuid);
  QPointer<EntityInspectorWidget> between = dock->currentInspector();
  data->setSelectedUuid(InfrastructureEntity::Junction, network.nodes_junctions.at(1).uuid);
  QPointer<EntityInspectorWidget> last = dock->currentInspector();
  // No events are processed between the two selections, so the first inspector is replaced before
  // it ever got a turn. Its deletion must not take the current inspector with it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(between.isNull());
  ASSERT_FALSE(last.isNull());

  // The user renames the junction in the General group of the configuration tab.
  QTest::mouseClick(last->tabs()->tabBar(), Qt::LeftButton, {}, last->tabs()->tabBar()->tabRect(1).center());
  auto* name = last->findChild<QLineEdit*>(QStringLiteral("entityInspectorName"));
  ASSERT_TRUE(name->isVisible());
  QTest::mouseClick(name, Qt::LeftButton);
  // Moves the cursor behind the existing text, as the click may have placed it anywhere; the typed
  // letter is then appended.
  QTest::keyClick(name, Qt::Key_End);
  // Copied before typing, because the network is held by reference and its id changes with the
  // edit.
  const QString oldId = network.nodes_junctions.at(1).id;
  QTest::keyClicks(name, QStringLiteral("b"));
  // There is no Enter and no change of focus: the keystroke alone reaches the model, and the title
  // follows.
  EXPECT_EQ(oldId + QLatin1Char('b'), data->networkHydraulic().nodes_junctions.at(1).id);
  EXPECT_TRUE(last->findChild<QLabel*>(QStringLiteral("entityInspectorTitle"))
                  ->text()
                  .endsWith(QStringLiteral("b</b>")));

  // Closing hides the dock; the next selection shows it again.
  dock->close();
  EXPECT_TRUE(dock->isHidden());
  // This junction is already the selected one, so choosing the same entity again must also bring
  // back a closed dock.
  data->setSelectedUuid(InfrastructureEntity::Junction, network.nodes_junctions.at(1).uuid);
  EXPECT_TRUE(dock->isVisible());
  // Unlike closing, clearing removes the inspector and leaves the dock itself visible.
  dock->clearEntity();
  EXPECT_EQ(nullptr, dock->currentInspector());
  EXPECT_TRUE(dock->isVisible());
}

// Stands in for an inspector that reacts to the head-loss formula and records each call in order,
// so a missing, repeated or late notification shows up in the list.
class FormulaProbe : public EntityInspectorJunction {
public:
  using EntityInspectorJunction::EntityInspectorJunction;
  void onHeadlossFormulaChanged(HeadlossFormulas formulas) override { received << int(formulas); }
  QList<int> received;
};

// A dock that can be handed an inspector of a kind that listens to the formula.
class ProbeDock : public EntityInspectorDock {
public:
  using EntityInspectorDock::EntityInspectorDock;
  FormulaProbe* showProbe(const QUuid& uuid) {
    // The probe borrows the model from the inspector on show, so an entity has to be selected
    // before this is called; otherwise it gets a null model.
    auto* probe =
        new FormulaProbe(currentInspector() ? currentInspector()->hydraulicData() : nullptr, uuid, nullptr);
    setInspector(probe);
    return probe;
  }
};

TEST_F(InspectorResults, TheDockForwardsTheFormulaAndRetitlesOnShortcutZero) {
  const auto data = velto::test::modelOf(velto::test::sharedInpNetwork("Net1.inp"));
  ProbeDock dock(data.get(), nullptr);
  // Sent while the dock has no inspector. The dock has to remember it and hand it to the probe
  // when that is installed.
  dock.onHeadlossFormulaChanged(velto::app::HeadlossFormula::DarcyWeisbach);
  data->setSelectedUuid(InfrastructureEntity::Junction,
                        data->networkHydraulic().nodes_junctions.first().uuid);
  ASSERT_NE(nullptr, dock.currentInspector());
  FormulaProbe* probe = dock.showProbe(data->networkHydraulic().nodes_junctions.first().uuid);
  dock.onHeadlossFormulaChanged(velto::app::HeadlossFormula::ChezyManning);
  // The 2 is the remembered Darcy-Weisbach, received on installation, and the 4 is Chezy-Manning,
  // forwarded directly while the probe is on show.
  EXPECT_EQ(QList<int>({2, 4}), probe->received);

  velto::app::GuiShortcutRegistry* registry = guiShortcutRegistry();
  ASSERT_TRUE(registry->setShortcut(velto::app::GuiShortcutId::SidebarToggle,
                                    QKeySequence(QStringLiteral("Ctrl+F9"))));
  EXPECT_EQ(QStringLiteral("Entity Inspector  |  [Ctrl+F9] Toggle sidebar"), dock.windowTitle());
  EXPECT_EQ(QStringLiteral("Press Ctrl+F9 to show or hide the right sidebar."), dock.toolTip());
  const QString title = dock.windowTitle();
  // A change to some other shortcut must leave the dock's title as it was.
  registry->setShortcut(velto::app::GuiShortcutId::Fullscreen, QKeySequence(QStringLiteral("Ctrl+F8")));
  EXPECT_EQ(title, dock.windowTitle());
  // An empty key sequence removes the shortcut; the title keeps its brackets with nothing between
  // them.
  ASSERT_TRUE(registry->setShortcut(velto::app::GuiShortcutId::SidebarToggle, QKeySequence()));
  EXPECT_EQ(QStringLiteral("Entity Inspector  |  [] Toggle sidebar"), dock.windowTitle());
  // The registry is shared, so the defaults are restored for the tests that follow.
  registry->resetAllShortcuts();
}

// ---- languages ----

TEST_F(InspectorResults, GermanLiveKeepsTabScrollAndTypedTextAndArabicIsRightToLeft) {
  const auto data = velto::test::modelOf(velto::test::sharedInpNetwork("Net1.inp"));
  const QUuid uuid = data->networkHydraulic().nodes_junctions.first().uuid;
  QWidget window;
  window.resize(380, 420);
  auto* inspector = new EntityInspectorJunction(data.get(), uuid, &window);
  inspector->resize(380, 420);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  inspector->setCurrentTabIndex(1);
  // The page needs its layout before the scroll bar has a real range; without this the middle
  // position could be zero and the later comparison would prove nothing.
  QCoreApplication::processEvents();
  auto* scroll = qobject_cast<QScrollArea*>(inspector->tabs()->currentWidget());
  ASSERT_NE(nullptr, scroll);
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
  const int position = scroll->verticalScrollBar()->value();
  auto* total = inspector->findChild<QWidget*>(QStringLiteral("entityInspectorElevationTotal"));
  total->setFocus();
  // Selects the whole content so that the typed 42 replaces the old value instead of being added
  // to it.
  QTest::keyClick(total, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(total, QStringLiteral("42"));
  // Starts after the typing and stays active to the end, so it covers both language switches, the
  // Escape key and the walk through the tabs.
  velto::test::EditLog log(*data);

  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("de")));
  velto::test::deliverLanguageChange();
  EXPECT_EQ(1, inspector->tabs()->currentIndex());
  EXPECT_EQ(position, scroll->verticalScrollBar()->value());
  // The uncommitted number survives the switch, with its unit after a non-breaking space, while
  // the labels around it are already German.
  EXPECT_EQ(QStringLiteral("42\u00A0m"), total->findChild<QLineEdit*>()->text());
  EXPECT_EQ(QStringLiteral("Hydraulische Eingabe"), inspector->tabs()->tabToolTip(1));
  EXPECT_TRUE(inspector->findChild<QLabel*>(QStringLiteral("entityInspectorTitle"))
                  ->text()
                  .startsWith(QStringLiteral("<b>Knoten ")));
  EXPECT_TRUE(log.operations.isEmpty());
  QTest::keyClick(total, Qt::Key_Escape);  // the typed text is dropped, not committed

  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("ar")));
  velto::test::deliverLanguageChange();
  EXPECT_TRUE(inspector->isRightToLeft());
  const QString folder = QDir::current().absoluteFilePath(QStringLiteral("artifacts"));
  QDir().mkpath(folder);
  // Writes one picture per tab to the artifacts folder below the working directory. The test
  // checks only that each picture exists and could be saved, not what it shows.
  for (int tab = 0; tab < 5; ++tab) {
    inspector->setCurrentTabIndex(tab);
    QCoreApplication::processEvents();
    const QImage shot = window.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QStringLiteral("%1/entity_details_ar_tab%2.png").arg(folder).arg(tab)));
  }
  EXPECT_TRUE(log.operations.isEmpty());
}

}  // namespace
