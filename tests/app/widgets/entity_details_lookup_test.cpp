// The terrain elevation lookup, the demands summary and editor, and the source-trace origin.

#include <velto/app/live_ui_text.h>
#include <velto/app/widgets/entity_details_junction.h>
#include <velto/app/widgets/entity_details_reservoir.h>
#include <velto/app/widgets/gui_map_server_transport.h>
#include <velto/app/widgets/unit_numeric_spin_box.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include <functional>

#include "entity_details_test_support.h"
#include "settings_test_support.h"

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace {

using namespace velto::app;
using velto::model::HydraulicDemand;
using velto::model::NetworkHydraulic;
using velto::test::EditLog;
using velto::test::ScriptedTerrainTransport;

// Builds two junctions at the same position, J1 at index 0 and J2 at index 1, both set to terrain
// elevation plus a 1 m offset with no terrain height stored yet. The latitude is not checked here,
// so a test can pass one out of range, such as 90.5. The UUIDs are new on each call, so they have
// to be read back from the returned network or the model made from it.
NetworkHydraulic terrainNetwork(double latitude, double longitude) {
  NetworkHydraulic network;
  for (const char* id : {"J1", "J2"}) {
    velto::model::HydraulicNodeJunction junction;
    junction.id = QString::fromLatin1(id);
    junction.uuid = QUuid::createUuid();
    // The coordinate takes longitude first, the reverse of this function's parameters, and its
    // third value stays empty.
    junction.coordinate_wgs84 = {longitude, latitude, std::nullopt};
    junction.elevation_input_type = velto::model::HydraulicNodeElevationInputType::TerrainElevationOffset;
    junction.elevation_offset_m = 1.0;
    network.nodes_junctions << junction;
  }
  velto::model::HydraulicNodeReservoir reservoir;
  reservoir.id = QStringLiteral("R1");
  reservoir.uuid = QUuid::createUuid();
  network.nodes_reservoirs << reservoir;
  return network;
}

// Fixes the settings store, locale and units before each test, since the expected texts contain
// formatted numbers and units. While the fixture lives, inspectors get scripted transports that
// stay silent until the test calls reply or fail on them.
class InspectorLookup : public ::testing::Test {
protected:
  void SetUp() override {
    velto::test::useMemoryGuiStore();
    QLocale::setDefault(QLocale::c());
    velto::test::useUnits(velto::test::metricUnits());
  }

  // The transports the inspectors build, kept by the test so that it can answer.
  QList<QPointer<ScriptedTerrainTransport>> transports;
  // The factory appends to transports through this, so the list is declared first and is destroyed
  // after the installation. Each transport belongs to the parent passed in, and the QPointer in
  // the list turns null once that parent deletes it.
  GuiMapServerTransportInstallation installation{velto::map::MapServerTransport{[this](QObject* parent) {
    auto* transport = new ScriptedTerrainTransport(parent);
    transports << transport;
    return transport;
  }}};
};

// Without an open box this gives an empty string, so a missing box shows up as a failed comparison
// and not as a null access.
QString errorText(EntityInspectorWidget& inspector) {
  QMessageBox* box = inspector.terrainErrorMessageBox();
  return box ? box->informativeText() : QString();
}

TEST_F(InspectorLookup, TerrainLookupWritesTheElevationAndSummarisesTheReply) {
  const auto data = velto::test::modelOf(terrainNetwork(47.1, 8.25));
  const QUuid uuid = data->networkHydraulic().nodes_junctions[0].uuid;
  QWidget window;
  auto* inspector = new EntityInspectorJunction(data.get(), uuid, &window);
  window.show();
  ASSERT_EQ(1, transports.size());
  // The log starts after the inspector is built, so it holds just the edits that the lookup makes.
  EditLog log(*data);
  auto* button = inspector->findChild<QPushButton*>(QStringLiteral("entityInspectorTerrainButton"));
  auto* status = inspector->findChild<QLabel*>(QStringLiteral("entityInspectorTerrainStatus"));
  ASSERT_TRUE(button && status && button->isEnabled());

  QTest::mouseClick(button, Qt::LeftButton);
  QTest::mouseClick(button, Qt::LeftButton);  // disabled while the lookup runs
  // Two clicks leave a single path, because the second one met a disabled button. The position is
  // sent with eight decimals, so 47.1 becomes 47.10000000.
  EXPECT_EQ(QStringList({"/terrain/v1/elevation?latitude=47.10000000&longitude=8.25000000"}),
            transports[0]->paths);
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(QStringLiteral("Retrieving Terrain Elevation..."), button->text());

  // The dataset name carries markup on purpose. The status label is plain text and must show it
  // unchanged, while the tooltip is rich text and must escape it, or the name would be rendered as
  // bold. The reply is handled inside this call, so the checks can follow without running the
  // event loop.
  transports[0]->reply(
      R"({"status":"ready","elevation_m":431.25,"dataset":"<b>dem</b>","vertical_datum":"egm96",
                           "nominal_resolution_m":2.5})");
  EXPECT_EQ(QStringList({"hydraulic.setJunctionTerrainElevationM"}), log.take());
  EXPECT_EQ(431.25, data->junction(uuid)->terrain_elevation_m);
  EXPECT_EQ(QStringLiteral("Retrieved 431.250 m (<b>dem</b>, EGM96, 2.5 m source resolution)."),
            status->text());
  EXPECT_EQ(Qt::PlainText, status->textFormat());
  EXPECT_TRUE(button->toolTip().endsWith(
      QStringLiteral("<br>Last result: 431.250 m (&lt;b&gt;dem&lt;/b&gt;, EGM96, 2.5 m source resolution)")));
  EXPECT_TRUE(button->isEnabled());
  auto* total = static_cast<UnitNumericSpinBox*>(
      inspector->findChild<QWidget*>(QStringLiteral("entityInspectorElevationTotal")));
  // The total is the retrieved 431.25 m plus the 1 m offset from terrainNetwork.
  EXPECT_EQ(432.25, total->value());

  struct Summary {
    const char* reply;
    const char* text;
  };
  // Each reply leaves out or varies one part of the summary. A missing or empty dataset and a
  // missing resolution are dropped together with their separators. The datums egm96 and
  // wgs84-ellipsoid get display names, an unfamiliar one such as navd88 is shown as received, and
  // a missing one reads as unknown.
  for (
      const Summary& summary : {
          Summary{
              R"({"status":"ready","elevation_m":1,"vertical_datum":"wgs84-ellipsoid","nominal_resolution_m":30})",
              "Retrieved 1.000 m (WGS84 ellipsoid, 30 m source resolution)."},
          Summary{R"({"status":"ready","elevation_m":2,"dataset":"","vertical_datum":"egm96"})",
                  "Retrieved 2.000 m (EGM96)."},
          Summary{R"({"status":"ready","elevation_m":3,"vertical_datum":"navd88"})",
                  "Retrieved 3.000 m (navd88)."},
          Summary{R"({"status":"ready","elevation_m":4})", "Retrieved 4.000 m (unknown vertical datum)."},
      }) {
    // One inspector keeps one transport for all its lookups, so the reply always goes to index 0.
    // Each click relies on the previous reply having enabled the button again.
    QTest::mouseClick(button, Qt::LeftButton);
    transports[0]->reply(summary.reply);
    EXPECT_EQ(QString::fromUtf8(summary.text), status->text());
  }
  EXPECT_EQ(nullptr, inspector->terrainErrorMessageBox());
}

TEST_F(InspectorLookup, EveryFailureEndsTheLookupWithItsMessageInANonBlockingWindowModalBox) {
  // One way for a lookup to fail. The answer runs once the request is out, and it may change the
  // model before it replies, as the moved and deleted node rows do.
  struct Failure {
    const char* what;
    double latitude;
    std::function<void(HydraulicData&, const QUuid&, ScriptedTerrainTransport&)> answer;  // null: no request
    QString message;
  };
  // Messages are compared as prefixes, so the invalid JSON rows can stop at the colon, after which
  // further detail may follow.
  const std::vector<Failure> failures = {
      {"position out of range", 90.5, nullptr,
       QStringLiteral("The node does not have a valid WGS84 position.")},
      {"transport failure", 47.1,
       [](HydraulicData&, const QUuid&, ScriptedTerrainTransport& t) {
         t.fail(QStringLiteral("<i>down</i> & out"));
       },
       QStringLiteral("<i>down</i> & out")},
      {"invalid JSON", 47.1,
       [](HydraulicData&, const QUuid&, ScriptedTerrainTransport& t) { t.reply("{oops"); },
       QStringLiteral("The VELTO terrain subsystem returned invalid JSON: ")},
      {"not an object", 47.1,
       [](HydraulicData&, const QUuid&, ScriptedTerrainTransport& t) { t.reply("[1]"); },
       QStringLiteral("The VELTO terrain subsystem returned invalid JSON: ")},
      {"status with error", 47.1,
       [](HydraulicData&, const QUuid&, ScriptedTerrainTransport& t) {
         // An error text in the reply is shown as it stands. The general message of the next row
         // appears when the reply has none.
         t.reply(R"({"status":"failed","error":"no tiles"})");
       },
       QStringLiteral("no tiles")},
      {"status without error", 47.1,
       [](HydraulicData&, const QUuid&, ScriptedTerrainTransport& t) { t.reply(R"({"status":"busy"})"); },
       QStringLiteral("The VELTO terrain subsystem did not return a successful response.")},
      {"no elevation", 47.1,
       [](HydraulicData&, const QUuid&, ScriptedTerrainTransport& t) {
         // A ready status is not enough: a null height has to end as a failure and must not be
         // stored as 0.
         t.reply(R"({"status":"ready","elevation_m":null})");
       },
       QStringLiteral("The VELTO terrain subsystem returned no elevation for this position.")},
      {"height beyond the field", 47.1,
       [](HydraulicData&, const QUuid&, ScriptedTerrainTransport& t) {
         // This reply is well formed and carries a number. The failure comes from the write to the
         // model, which must keep its previous height.
         t.reply(R"({"status":"ready","elevation_m":35815.509})");
       },
       QStringLiteral("The retrieved terrain elevation could not be written to the hydraulic model.")},
      {"node moved", 47.1,
       [](HydraulicData& d, const QUuid& u, ScriptedTerrainTransport& t) {
         // The node moves from latitude 47.1 to 47.2 while the request for 47.1 is pending. The
         // height in the reply belongs to the old position, so it must be discarded although the
         // reply itself is good.
         d.setNodeCoordinate(u, {8.25, 47.2, std::nullopt});
         t.reply(R"({"status":"ready","elevation_m":5})");
       },
       QStringLiteral(
           "The node position changed while the terrain elevation was being retrieved. Please try again.")},
      {"node deleted", 47.1,
       [](HydraulicData& d, const QUuid& u, ScriptedTerrainTransport& t) {
         // The inspector outlives its node here and still has to report the failure, so the checks
         // after the answer cannot assume that the junction exists.
         d.deleteJunction(u);
         t.reply(R"({"status":"ready","elevation_m":5})");
       },
       QStringLiteral("The node no longer exists in the hydraulic model.")},
  };
  // Each pass builds its own model, window and inspector. Clearing the list first makes index 0
  // the transport of the current pass.
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.what);
    transports.clear();
    const auto data = velto::test::modelOf(terrainNetwork(failure.latitude, 8.25));
    const QUuid uuid = data->networkHydraulic().nodes_junctions[0].uuid;
    QWidget window;
    auto* inspector = new EntityInspectorJunction(data.get(), uuid, &window);
    window.show();
    auto* button = inspector->findChild<QPushButton*>(QStringLiteral("entityInspectorTerrainButton"));
    // A first success, which every failure forgets.
    if (failure.answer) {
      QTest::mouseClick(button, Qt::LeftButton);
      // This stores 7 m, while the moved and deleted node rows reply with 5 m, so a height written
      // by mistake differs from the one remembered in before. The row without an answer skips this
      // step, as its position does not allow any lookup.
      transports[0]->reply(R"({"status":"ready","elevation_m":7})");
      ASSERT_FALSE(
          inspector->findChild<QLabel*>(QStringLiteral("entityInspectorTerrainStatus"))->text().isEmpty());
    }
    // Logging begins after the first success, whose write would otherwise count against the
    // failure.
    EditLog log(*data);
    const double before = data->junction(uuid)->terrain_elevation_m;
    QTest::mouseClick(button, Qt::LeftButton);
    if (failure.answer) {
      ASSERT_EQ(failure.answer ? 2 : 0, transports[0]->paths.size());
      failure.answer(*data, uuid, *transports[0]);
    } else {
      // The position is checked before anything is sent, so an invalid one leaves no request
      // behind.
      EXPECT_TRUE(transports[0]->paths.isEmpty());
    }
    QMessageBox* box = inspector->terrainErrorMessageBox();
    ASSERT_NE(nullptr, box);
    EXPECT_TRUE(errorText(*inspector).startsWith(failure.message)) << errorText(*inspector).toStdString();
    EXPECT_EQ(Qt::WindowModal, box->windowModality());
    EXPECT_TRUE(box->isVisible());  // opened, and the test goes on: nothing blocks
    // Server and network texts reach this box, so plain text is needed for a message such as the
    // one with italic tags to appear literally.
    EXPECT_EQ(Qt::PlainText, box->textFormat());
    EXPECT_TRUE(
        inspector->findChild<QLabel*>(QStringLiteral("entityInspectorTerrainStatus"))->text().isEmpty());
    EXPECT_FALSE(button->toolTip().contains(QStringLiteral("Last result")));
    // After the row that deletes the node there is no junction to read, and the checks on its
    // height and on the button are left out.
    if (data->junction(uuid)) {
      EXPECT_EQ(before, data->junction(uuid)->terrain_elevation_m);
      EXPECT_TRUE(button->isEnabled());
    }
    // The answers may log edits of their own, such as moving or deleting the node, so the filter
    // looks just for edits with Terrain in their names.
    EXPECT_TRUE(log.take().filter(QStringLiteral("Terrain")).isEmpty());
    // A second failure replaces the box.
    QPointer<QMessageBox> first = box;
    // Calling the handler directly raises a second error without another lookup, which also works
    // for the row whose node is gone. The first box may be deleted or merely hidden by then, and
    // the QPointer covers both cases.
    inspector->handleTerrainElevationError(QStringLiteral("again"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(first.isNull() || !first->isVisible());
  }
}

// Choosing the terrain way retrieves the terrain under the node at once; the total follows it.
TEST_F(InspectorLookup, SwitchingToTheTerrainWayRetrievesTheTerrainElevation) {
  NetworkHydraulic network = terrainNetwork(47.1, 8.25);
  // J1 starts with a direct elevation of 431 m, but it keeps the 1 m offset from terrainNetwork,
  // which comes into use once the terrain way is chosen.
  network.nodes_junctions[0].elevation_input_type =
      velto::model::HydraulicNodeElevationInputType::DirectValue;
  network.nodes_junctions[0].elevation_m = 431.0;
  const auto data = velto::test::modelOf(network);
  const QUuid uuid = network.nodes_junctions[0].uuid;
  QWidget window;
  auto* inspector = new EntityInspectorJunction(data.get(), uuid, &window);
  window.show();
  // The elevation rows are on tab 1, which has to be current before the combo box can take focus
  // and receive keys.
  inspector->setCurrentTabIndex(1);
  ASSERT_EQ(1, transports.size());
  auto* combo = inspector->findChild<QComboBox*>(QStringLiteral("entityInspectorElevationInput"));
  ASSERT_NE(nullptr, combo);
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Down);
  // One step down selects the item whose data is 1, the terrain way. From here until the reply
  // arrives, the combo box is ahead of the model, which still holds the direct way.
  ASSERT_EQ(1, combo->currentData().toInt());
  // Stored only with the retrieved height.
  EXPECT_EQ(velto::model::HydraulicNodeElevationInputType::DirectValue,
            data->junction(uuid)->elevation_input_type);
  EXPECT_EQ(QStringList({"/terrain/v1/elevation?latitude=47.10000000&longitude=8.25000000"}),
            transports[0]->paths);
  transports[0]->reply(R"({"status":"ready","elevation_m":430.0,"vertical_datum":"egm2008"})");
  EXPECT_EQ(velto::model::HydraulicNodeElevationInputType::TerrainElevationOffset,
            data->junction(uuid)->elevation_input_type);
  EXPECT_EQ(430.0, data->junction(uuid)->terrain_elevation_m);
  auto* total = static_cast<UnitNumericSpinBox*>(
      inspector->findChild<QWidget*>(QStringLiteral("entityInspectorElevationTotal")));
  // The sum equals the direct elevation, so the total alone cannot tell the two ways apart. The
  // input type and the terrain height checked above do that.
  EXPECT_EQ(431.0, total->value()) << "terrain 430 m and offset 1 m";
  EXPECT_EQ(nullptr, inspector->terrainErrorMessageBox());

  // Back to the direct way: no lookup, the direct elevation as it was.
  QTest::keyClick(combo, Qt::Key_Up);
  // The count stays at the one request from before, so going back to the direct way sends nothing.
  // The direct 431 m was not overwritten by the terrain result either.
  EXPECT_EQ(1, transports[0]->paths.size());
  EXPECT_EQ(431.0, data->junction(uuid)->elevation_m);
}

TEST_F(InspectorLookup, AReplyAfterTheInspectorIsDeletedGoesNowhere) {
  // A transport that outlives its inspector (not its child) still cannot reach it.
  QList<QPointer<ScriptedTerrainTransport>> orphans;
  // While this second installation is in scope, new inspectors take their transport from it and
  // not from the fixture's, as the size of orphans confirms below.
  GuiMapServerTransportInstallation unowned{velto::map::MapServerTransport{[&orphans](QObject*) {
    auto* transport = new ScriptedTerrainTransport(nullptr);
    orphans << transport;
    return transport;
  }}};
  const auto data = velto::test::modelOf(terrainNetwork(47.1, 8.25));
  // The inspector has no parent, so the test owns it and can delete it while the request is still
  // open.
  auto* inspector =
      new EntityInspectorJunction(data.get(), data->networkHydraulic().nodes_junctions[0].uuid, nullptr);
  inspector->requestTerrainElevation();
  ASSERT_EQ(1, orphans.size());
  ASSERT_EQ(1, orphans[0]->paths.size());
  delete inspector;
  // Both ways for an answer to arrive are tried after the deletion. A callback still tied to the
  // inspector would run on a destroyed object here, or write 5 m into the model.
  orphans[0]->reply(R"({"status":"ready","elevation_m":5})");
  orphans[0]->fail(QStringLiteral("late"));
  EXPECT_EQ(0.0, data->networkHydraulic().nodes_junctions[0].terrain_elevation_m);
  // The transport was created without a parent, so nothing else deletes it.
  delete orphans[0].data();
}

TEST_F(InspectorLookup, DirectWayHidesTheTerrainRowsAlsoAfterExpanding) {
  NetworkHydraulic network = terrainNetwork(47.1, 8.25);
  network.nodes_junctions[0].elevation_input_type =
      velto::model::HydraulicNodeElevationInputType::DirectValue;
  const auto data = velto::test::modelOf(network);
  QWidget window;
  auto* inspector = new EntityInspectorJunction(data.get(), network.nodes_junctions[0].uuid, &window);
  window.show();
  inspector->setCurrentTabIndex(1);
  QCoreApplication::processEvents();
  auto* group = inspector->findChild<GroupBoxCollapsible*>(QStringLiteral("entityInspectorElevationGroup"));
  // Expanding a group shows its contents again, which must not bring back the rows that the direct
  // way hides.
  group->setCollapsed(true);
  group->setCollapsed(false);
  EXPECT_FALSE(
      inspector->findChild<QWidget*>(QStringLiteral("entityInspectorTerrainElevation"))->isVisible());
  EXPECT_FALSE(inspector->findChild<QWidget*>(QStringLiteral("entityInspectorElevationOffset"))->isVisible());
  EXPECT_FALSE(inspector->findChild<QWidget*>(QStringLiteral("entityInspectorTerrainButton"))->isVisible());
  // A widget counts as visible only if all its ancestors are. This check therefore shows that the
  // tab and the group are open, and that the rows above are hidden in their own right.
  EXPECT_TRUE(inspector->findChild<QWidget*>(QStringLiteral("entityInspectorElevationTotal"))->isVisible());
}

// ---- demands ----

// A demand point shown through the base's demand-point binding and demands group.
class DemandPointPanel : public EntityInspectorWidget {
public:
  DemandPointPanel(HydraulicData* data, const QUuid& uuid) : EntityInspectorWidget(data, nullptr) {
    addGroupGeneral(QString());
    addGroupPosition();
    bindDemandPoint(uuid, QStringLiteral("Demand Point"));
    addGroupDemands(false);
    addStretches();
  }
};

TEST_F(InspectorLookup, DemandSummaryCountsCategoriesAndTotalsInTheKindsDisplayUnit) {
  NetworkHydraulic network = terrainNetwork(47.1, 8.25);
  // 1 and -0.5 L/s as the engine reads them from a file into cubic metres per hour.
  const double cubicMetresPerHourPerLitrePerSecond = 101.94 / 28.317;
  network.nodes_junctions[0].demands = {
      HydraulicDemand{QStringLiteral("a"), cubicMetresPerHourPerLitrePerSecond, {}, {}, {}, {}},
      HydraulicDemand{QStringLiteral("b"), -0.5 * cubicMetresPerHourPerLitrePerSecond, {}, {}, {}, {}}};
  velto::model::HydraulicDemandPoint point;
  point.id = QStringLiteral("D1");
  point.uuid = QUuid::createUuid();
  point.demands = {HydraulicDemand{QStringLiteral("c"), 36.0, {}, {}, {}, {}}};
  network.demand_points << point;
  const auto data = velto::test::modelOf(network);
  QJsonObject units = velto::test::metricUnits();
  // Junction demands and demand point demands each have a display unit of their own. Giving them
  // different units here makes a mix-up visible in the summaries.
  units["base_demand_flow_rate"] = "L/s";
  units["customer_demand_flow_rate"] = "m3/h";
  velto::test::useUnits(units);
  EntityInspectorJunction junction(data.get(), network.nodes_junctions[0].uuid, nullptr);
  EntityInspectorJunction empty(data.get(), network.nodes_junctions[1].uuid, nullptr);
  DemandPointPanel demandPoint(data.get(), point.uuid);
  const auto summary = [](QWidget& inspector) {
    return inspector.findChild<QLabel*>(QStringLiteral("entityInspectorDemandSummary"))->text();
  };
  // The total is a signed sum, so the negative category reduces it. The number and its unit are
  // joined by a no-break space, which has to be part of the expected text.
  EXPECT_EQ(QStringLiteral("2 demand categories\nTotal base demand: 0.5\u00A0L/s"), summary(junction));
  EXPECT_EQ(QStringLiteral("0 demand categories\nTotal base demand: 0\u00A0L/s"), summary(empty));
  EXPECT_EQ(QStringLiteral("1 demand categories\nTotal base demand: 36\u00A0m\u00B3/h"),
            summary(demandPoint));
  {
    // In a right-to-left language the number and its unit stay in reading order.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    // The direction matters while the inspector is being built and is restored before the check,
    // so a failure cannot carry it into later tests. The expected text wraps the number and unit
    // in a left-to-right embedding, U+202A to U+202C.
    EntityInspectorJunction rightToLeft(data.get(), network.nodes_junctions[0].uuid, nullptr);
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    EXPECT_TRUE(summary(rightToLeft).endsWith(QStringLiteral("\u202A0.5\u00A0L/s\u202C")))
        << summary(rightToLeft).toStdString();
  }
  velto::test::useUnits(velto::test::metricUnits());
  junction.setCurrentTabIndex(1);
  junction.show();  // a hidden view catches up with the units when it is shown
  QCoreApplication::processEvents();
  EXPECT_EQ(QStringLiteral("2 demand categories\nTotal base demand: 1.79998\u00A0m\u00B3/h"),
            summary(junction));

  // German has separate singular and plural forms, so the counts 1 and 2 are both checked. The
  // demand point panel has never been shown at this point, and its text must follow the language
  // all the same.
  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("de")));
  velto::test::deliverLanguageChange();
  EXPECT_TRUE(summary(demandPoint).startsWith(QStringLiteral("1 Bedarfskategorie\n")))
      << summary(demandPoint).toStdString();
  EXPECT_TRUE(summary(junction).startsWith(QStringLiteral("2 Bedarfskategorien\n")))
      << summary(junction).toStdString();
  // The language is shared by the whole process. English has to return before the dialog title is
  // compared below and before other tests run.
  velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
  velto::test::deliverLanguageChange();

  // One editor per inspector; the demand point's edits go to the demand point.
  EditLog log(*data);
  demandPoint.openDemandsEditor();
  QDialog* dialog = demandPoint.demandsEditorDialog();
  demandPoint.openDemandsEditor();
  EXPECT_EQ(dialog, demandPoint.demandsEditorDialog());
  // Comparing pointers would miss an extra dialog that was created and then forgotten, so the
  // children are counted as well.
  EXPECT_EQ(1, demandPoint.findChildren<QDialog*>().size());
  EXPECT_EQ(QStringLiteral("Demand Point Demands"), dialog->windowTitle());
  // Column 4 edits the note. A single typed letter is written straight away, without Return, and
  // so gives exactly one edit.
  QTest::keyClicks(demandPoint.demandsEditorTable()->cellWidget(0, 4), QStringLiteral("n"));
  EXPECT_EQ(QStringList({"hydraulic.setDemandPointDemandNote"}), log.take());
  dialog->close();
  // The accessors are read after the event loop has run, by which time the closed dialog must be
  // forgotten. A pointer kept from before the close must not be used any more.
  QCoreApplication::processEvents();
  EXPECT_EQ(nullptr, demandPoint.demandsEditorDialog());
  EXPECT_EQ(nullptr, demandPoint.demandsEditorTable());
}

TEST_F(InspectorLookup, RemovingRowsRebuildsSoLaterEditsReachTheirEntriesUpToTheLastOfAThousand) {
  NetworkHydraulic network = terrainNetwork(47.1, 8.25);
  // Name and base demand both equal the original index, so an entry can still be recognised after
  // the rows have shifted.
  for (int index = 0; index < 1000; ++index) {
    network.nodes_junctions[0].demands
        << HydraulicDemand{QString::number(index), double(index), {}, {}, {}, {}};
  }
  const auto data = velto::test::modelOf(network);
  const QUuid uuid = network.nodes_junctions[0].uuid;
  EntityInspectorJunction inspector(data.get(), uuid, nullptr);
  inspector.openDemandsEditor();
  QTableWidget* table = inspector.demandsEditorTable();
  ASSERT_EQ(1000, table->rowCount());
  EditLog log(*data);
  // Column 5 holds the remove button. Entry 10 leaves the model at once, while the table keeps its
  // 1000 rows until events are processed.
  QTest::mouseClick(table->cellWidget(10, 5), Qt::LeftButton);
  // Before the coalesced refresh the rows are stale: a base demand typed there writes nothing.
  auto* staleBase = table->cellWidget(998, 1);
  staleBase->setFocus();
  QTest::keyClick(staleBase, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(staleBase, QStringLiteral("9"));
  QTest::keyClick(staleBase, Qt::Key_Return);
  QCoreApplication::processEvents();
  ASSERT_EQ(999, table->rowCount());
  // The refresh rebuilds the rows, so cell widgets have to be fetched again. Row 998 is now the
  // last one and stands for entry 999.
  auto* last = table->cellWidget(998, 0);
  last->setFocus();
  QTest::keyClick(last, Qt::Key_End);
  QTest::keyClicks(last, QStringLiteral("!"));
  auto* base = table->cellWidget(998, 1);
  base->setFocus();
  // Selecting everything first makes the typed 5 replace the old number and not extend it. Return
  // then commits it.
  QTest::keyClick(base, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(base, QStringLiteral("5"));
  QTest::keyClick(base, Qt::Key_Return);
  // The order follows the actions, and the single base demand edit is the 5 typed after the
  // refresh. The 9 typed into the stale row leaves no trace.
  EXPECT_EQ(QStringList({"hydraulic.removeJunctionDemand", "hydraulic.setJunctionDemandCategoryName",
                         "hydraulic.setJunctionDemandBaseDemandM3PerH"}),
            log.take());
  const auto demands = data->junction(uuid)->demands;
  ASSERT_EQ(999, demands.size());
  EXPECT_EQ(QStringLiteral("999!"), demands.last().category_name);
  EXPECT_EQ(5.0, demands.last().base_demand_m3_per_h);
  // Entry 11 has moved up into the place of the removed entry 10.
  EXPECT_EQ(QStringLiteral("11"), demands.at(10).category_name);
}

// The editor of a thousand categories gives its rows editors as they scroll into view: the
// last row, reached with the scroll bar's End key, edits the last entry.
TEST_F(InspectorLookup, DemandRowsGetTheirEditorsAsTheyScrollIntoView) {
  NetworkHydraulic network = terrainNetwork(47.1, 8.25);
  for (int index = 0; index < 1000; ++index) {
    network.nodes_junctions[0].demands
        << HydraulicDemand{QString::number(index), double(index), {}, {}, {}, {}};
  }
  const auto data = velto::test::modelOf(network);
  const QUuid uuid = network.nodes_junctions[0].uuid;
  EntityInspectorJunction inspector(data.get(), uuid, nullptr);
  inspector.openDemandsEditor();
  QDialog* dialog = inspector.demandsEditorDialog();
  ASSERT_NE(nullptr, dialog);
  // The rows in view depend on the real height of the viewport, so the dialog has to be on screen
  // before they are measured.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("entityInspectorDemandsTable"));
  ASSERT_NE(nullptr, table);
  ASSERT_EQ(1000, table->rowCount());
  // This finds the row at the bottom pixel of the viewport. rowAt gives -1 where there is no row,
  // which the next assertion rejects along with a view of a single row.
  const int shown = table->rowAt(table->viewport()->height() - 1);
  ASSERT_GT(shown, 0);
  EXPECT_NE(nullptr, table->cellWidget(shown, 0));
  // A row that has not been scrolled into view has no editor, so code that calls cellWidget must
  // be ready for null.
  EXPECT_EQ(nullptr, table->cellWidget(999, 0));

  // End on the scroll bar jumps straight to the bottom, past the rows in between. The editors of
  // the last rows are looked up after events have been processed.
  QTest::keyClick(table->verticalScrollBar(), Qt::Key_End);
  QCoreApplication::processEvents();
  auto* last = qobject_cast<QLineEdit*>(table->cellWidget(999, 0));
  ASSERT_NE(nullptr, last);
  EXPECT_EQ(QStringLiteral("999"), last->text());
  EXPECT_TRUE(table->cellWidget(999, 1)->isVisible());
  last->setFocus();
  QTest::keyClick(last, Qt::Key_End);
  QTest::keyClicks(last, QStringLiteral("b"));
  // The letter typed into the late editor reaches the model without Return, at the entry that
  // belongs to row 999.
  EXPECT_EQ(QStringLiteral("999b"), data->junction(uuid)->demands.last().category_name);
}

// ---- source-trace origin ----

TEST_F(InspectorLookup, SourceTraceOriginHasThreeStatesAndAsksBeforeReplacingAnother) {
  const auto data = velto::test::modelOf(terrainNetwork(47.1, 8.25));
  const auto& nodes = data->networkHydraulic().nodes_junctions;
  const QUuid a = nodes[0].uuid;
  const QUuid b = nodes[1].uuid;
  QWidget window;
  // The inspector shows J2, so b is its own node and a stands for some other node in the checks
  // below.
  auto* inspector = new EntityInspectorJunction(data.get(), b, &window);
  window.show();
  auto* label = inspector->findChild<QLabel*>(QStringLiteral("entityInspectorTraceOrigin"));
  auto* use = inspector->findChild<QCheckBox*>(QStringLiteral("entityInspectorTraceUse"));
  auto* open = inspector->findChild<QPushButton*>(QStringLiteral("entityInspectorTraceOpen"));
  // The origin to set and what the inspector must then show. The box is ticked for the inspector's
  // own node, and the open button is enabled just when the origin is a different node.
  struct State {
    QUuid origin;
    QString label;
    bool checked;
    bool openEnabled;
  };
  // The order matters: the last state leaves A as the origin, which is where the questions below
  // start from.
  for (const State& state : {State{QUuid(), QStringLiteral("None"), false, false},
                             State{b, QStringLiteral("Junction J2"), true, false},
                             State{a, QStringLiteral("Junction J1"), false, true}}) {
    data->setSourceTraceOriginNodeUuid(state.origin);
    EXPECT_EQ(state.label, label->text());
    EXPECT_EQ(state.checked, use->isChecked());
    EXPECT_EQ(state.openEnabled, open->isEnabled());
  }
  // A with the origin: ticking on B asks; reject, Escape and accept.
  struct Answer {
    const char* what;
    std::function<void(QMessageBox&)> answer;
    QUuid origin;
  };
  // Both refusals leave A in place, so the next pass can ask again. Accepting moves the origin to
  // B and has to come last.
  for (const Answer& answer :
       {Answer{"reject", [](QMessageBox& box) { box.buttons().at(1)->click(); }, a},
        Answer{"escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, a},
        Answer{"accept", [](QMessageBox& box) { box.buttons().at(0)->click(); }, b}}) {
    SCOPED_TRACE(answer.what);
    // A check box reacts just to clicks on its indicator or text, so the click goes near the left
    // edge and not to the middle of a possibly wider widget.
    QTest::mouseClick(use, Qt::LeftButton, {}, QPoint(5, use->height() / 2));
    QMessageBox* box = inspector->sourceTraceConfirmationBox();
    ASSERT_NE(nullptr, box);
    // While the question is open the box stays unticked and A remains the origin. The tick may
    // appear only after the answer has changed the model.
    EXPECT_FALSE(use->isChecked());
    EXPECT_EQ(a, data->sourceTraceOriginNodeUuid());
    EXPECT_EQ(
        QStringLiteral("Source Trace currently uses <b>Junction J1</b> as its origin.<br><br>Replace it with "
                       "<b>Junction J2</b>?"),
        box->text());
    answer.answer(*box);
    QCoreApplication::processEvents();
    EXPECT_EQ(answer.origin, data->sourceTraceOriginNodeUuid());
    EXPECT_EQ(answer.origin == b, use->isChecked());
  }
  // Unticking on the origin clears it.
  QTest::mouseClick(use, Qt::LeftButton, {}, QPoint(5, use->height() / 2));
  EXPECT_TRUE(data->sourceTraceOriginNodeUuid().isNull());
  EXPECT_EQ(QStringLiteral("None"), label->text());

  // The answer to a question whose inspector was deleted meanwhile does nothing.
  data->setSourceTraceOriginNodeUuid(a);
  QTest::mouseClick(use, Qt::LeftButton, {}, QPoint(5, use->height() / 2));
  // The question box has to outlive the inspector, because its button is clicked after the
  // deletion. Accepting it must then neither reach the destroyed inspector nor make B the origin.
  QPointer<QMessageBox> orphan = inspector->sourceTraceConfirmationBox();
  ASSERT_FALSE(orphan.isNull());
  delete inspector;
  orphan->buttons().at(0)->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(a, data->sourceTraceOriginNodeUuid());
}

}  // namespace
