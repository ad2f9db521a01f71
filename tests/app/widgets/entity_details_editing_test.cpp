// The inspector records edits only for user actions, one per action, and shows what others change.

#include <velto/app/widgets/entity_details_dock.h>
#include <velto/app/widgets/entity_details_junction.h>
#include <velto/app/widgets/entity_details_reservoir.h>
#include <velto/app/widgets/group_box_collapsible.h>
#include <velto/app/widgets/gui_map_server_transport.h>
#include <velto/app/widgets/unit_numeric_spin_box.h>
#include <velto/config/gui_language.h>
#include <velto/model/model_codec.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "entity_details_test_support.h"
#include "settings_test_support.h"

// Drives the junction and reservoir inspectors, their demands editor and the dock with simulated
// keys and clicks, and checks two things after a step: which operations an EditLog collected, and
// what the model or the widgets now hold. Tests build their own model, from smallNetwork or a
// shared network, and open widgets on it. Taking the log also empties it, so a step sees just its
// own operations, and a leftover one fails the next comparison. Changes to the demands reach the
// table through a coalesced refresh, so events must be processed before the table is read again.
VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace {

using namespace velto::app;
using velto::model::HydraulicDemand;
using velto::model::HydraulicTimePatternMode;
using velto::model::NetworkHydraulic;
using velto::test::child;
using velto::test::EditLog;

// Language, units and default locale are process-wide, so one test's choice would otherwise carry
// over into the next. SetUp puts all three into a known state before a test builds its widgets.
class InspectorEditing : public ::testing::Test {
protected:
  void SetUp() override {
    velto::test::useMemoryGuiStore();
    // A default locale affects only QLocale objects constructed after it is set, so this has to
    // come before any inspector exists. The C locale has a point as decimal separator, which typed
    // values such as 47.5 rely on.
    QLocale::setDefault(QLocale::c());
    velto::test::useUnits(velto::test::metricUnits());
    velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
    velto::test::deliverLanguageChange();
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a failed ASSERT, so a test that stops between its switch
    // to German and the switch back still leaves English behind.
    velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
    velto::test::deliverLanguageChange();
  }
};

// A junction with two demand categories, one of them on a pattern, beside a reservoir.
NetworkHydraulic smallNetwork(bool danglingPatterns) {
  // Identifiers are created anew on every call, so two networks made here hold entities with the
  // same names but different uuids. The dock test uses that to get a network in which the selected
  // reservoir no longer exists.
  NetworkHydraulic network;
  velto::model::HydraulicPatternTime pattern;
  pattern.id = QStringLiteral("P1");
  pattern.uuid = QUuid::createUuid();
  pattern.multipliers = {1.0, 1.2};
  network.patterns_time << pattern;
  // This uuid is never added to patterns_time. With danglingPatterns set, the first demand, the
  // junction's quality source and the reservoir's head all point to it, which gives three kinds of
  // reference that resolve to nothing.
  const QUuid missing = QUuid::createUuid();
  velto::model::HydraulicNodeJunction junction;
  junction.id = QStringLiteral("J1");
  junction.uuid = QUuid::createUuid();
  // Longitude comes first, then latitude: the latitude row further down expects 8.25 to remain the
  // longitude after 47.5 is typed.
  junction.coordinate_wgs84 = {8.25, 47.1, std::nullopt};
  junction.elevation_m = 100.0;
  HydraulicDemand domestic{QStringLiteral("Domestic"),
                           2.5,
                           HydraulicTimePatternMode::TimePattern,
                           danglingPatterns ? missing : pattern.uuid,
                           velto::model::HydraulicDemandSourceMethod::ManualEstimation,
                           QString()};
  HydraulicDemand other{QStringLiteral("Other"),
                        1.0,
                        HydraulicTimePatternMode::Constant,
                        QUuid(),
                        velto::model::HydraulicDemandSourceMethod::Scenario,
                        QStringLiteral("n")};
  junction.demands = {domestic, other};
  if (danglingPatterns) {
    junction.quality_source.type = velto::model::HydraulicNodeQualitySourceType::Concentration;
    junction.quality_source.pattern_uuid = missing;
  }
  network.nodes_junctions << junction;
  velto::model::HydraulicNodeReservoir reservoir;
  reservoir.id = QStringLiteral("R1");
  reservoir.uuid = QUuid::createUuid();
  reservoir.coordinate_wgs84 = {8.26, 47.1, 512.0};
  reservoir.hydraulic_head_m = 150.0;
  if (danglingPatterns) {
    reservoir.head_pattern_mode = HydraulicTimePatternMode::TimePattern;
    reservoir.head_pattern_uuid = missing;
  }
  network.nodes_reservoirs << reservoir;
  return network;
}

// The caller owns the result, even when a parent is passed. Tests hold it in a unique_ptr declared
// after the parent, so the inspector is destroyed first and detaches itself before the parent
// deletes its children. Any kind other than Reservoir yields a junction inspector, so the uuid
// must then belong to a junction.
EntityInspectorWidget* inspectorFor(HydraulicData& data, InfrastructureEntity kind, const QUuid& uuid,
                                    QWidget* parent = nullptr) {
  if (kind == InfrastructureEntity::Reservoir) {
    return new EntityInspectorReservoir(&data, uuid, parent);
  }
  return new EntityInspectorJunction(&data, uuid, parent);
}

// Visits every tab and collapses and expands every group.
void browse(EntityInspectorWidget& inspector) {
  for (int tab = 0; tab < 5; ++tab) {
    inspector.setCurrentTabIndex(tab);
  }
  // Both calls are made whatever state the group was in, so at least one of them is a real change.
  // The groups all end up expanded.
  for (GroupBoxCollapsible* group : inspector.findChildren<GroupBoxCollapsible*>()) {
    group->setCollapsed(true);
    group->setCollapsed(false);
  }
}

TEST_F(InspectorEditing, OpeningBrowsingAndSwitchingUnitsOrLanguageRecordsNoEdit) {
  // Net6 is walked in steps of 97 junctions unless this variable is set, whatever its value. With
  // the stride, indexes 0, 97, 194 and so on are opened; reservoirs are never skipped.
  const bool full = qEnvironmentVariableIsSet("VELTO_INSPECTOR_ALL_NODES");
  struct Case {
    const char* name;
    NetworkHydraulic network;
    int stride;  // large networks are sampled under CI
  };
  std::vector<Case> cases;
  cases.push_back({"Net1.inp", velto::test::sharedInpNetwork("Net1.inp"), 1});
  cases.push_back({"Net3.inp", velto::test::sharedInpNetwork("Net3.inp"), 1});
  cases.push_back({"Net6.inp", velto::test::sharedInpNetwork("Net6.inp"), full ? 1 : 97});
  cases.push_back({"generated", smallNetwork(true), 1});
  for (Case& current : cases) {
    SCOPED_TRACE(current.name);
    const auto data = velto::test::modelOf(current.network);
    // The encoded model is kept as a second witness beside the log: a change that reached the
    // network without being recorded as an operation would still alter these bytes.
    const QByteArray before = velto::model::ModelCodec<NetworkHydraulic>::encode(data->networkHydraulic());
    EditLog log(*data);
    QWidget host;
    host.resize(400, 700);
    host.show();
    int opened = 0;
    const auto open = [&](InfrastructureEntity kind, const QUuid& uuid) {
      // The unique_ptr closes the inspector at the end of each call, so at most one from this loop
      // is alive at a time. The events are processed before that, while the queued refresh still
      // has a widget to work on.
      std::unique_ptr<EntityInspectorWidget> inspector(inspectorFor(*data, kind, uuid, &host));
      // Showing is the slow part, so it happens for the 1st, 11th, 21st and so on. The others are
      // browsed while hidden, which covers both states.
      if (opened++ % 10 == 0) {
        inspector->show();
        QCoreApplication::processEvents();
      }
      browse(*inspector);
      QCoreApplication::processEvents();  // the coalesced demands refresh
    };
    const auto& network = data->networkHydraulic();
    for (int index = 0; index < network.nodes_junctions.size(); index += current.stride) {
      open(InfrastructureEntity::Junction, network.nodes_junctions.at(index).uuid);
    }
    for (const auto& reservoir : network.nodes_reservoirs) {
      open(InfrastructureEntity::Reservoir, reservoir.uuid);
    }
    // Switching units and language with inspectors open, the demands editor included.
    std::unique_ptr<EntityInspectorWidget> junction(
        inspectorFor(*data, InfrastructureEntity::Junction, network.nodes_junctions.first().uuid, &host));
    // These two stay open through the switches and the final comparison, so an edit caused by
    // converting a displayed value to other units and back, or by refilling a translated choice,
    // ends up in the log.
    std::unique_ptr<EntityInspectorWidget> reservoir(
        inspectorFor(*data, InfrastructureEntity::Reservoir, network.nodes_reservoirs.first().uuid, &host));
    junction->show();
    junction->openDemandsEditor();
    QCoreApplication::processEvents();
    velto::test::useUnits(velto::test::usUnits());
    // Asserted because a failed activation would leave the inspectors in English, and the check
    // that a language switch records nothing would pass without a switch.
    ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("de")));
    velto::test::deliverLanguageChange();
    velto::test::useUnits(velto::test::metricUnits());
    velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
    velto::test::deliverLanguageChange();
    // Guards against an empty or unread network, for which the two comparisons below would hold
    // trivially.
    EXPECT_GT(opened, 1);
    // The list is read without taking it, so it covers everything since the log was created:
    // opening, browsing and both switches.
    EXPECT_EQ(QStringList(), log.operations);
    EXPECT_EQ(before, velto::model::ModelCodec<NetworkHydraulic>::encode(data->networkHydraulic()));
  }
}

// Sends keys only and does not commit. Numeric fields need a Return afterwards, which callers send
// themselves; leaving it out is how a test keeps an edit open. With replace false the text goes in
// at the cursor instead of over the selected content.
void typeInto(QWidget* widget, const QString& text, bool replace = true) {
  widget->setFocus();
  if (replace) {
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
  }
  QTest::keyClicks(widget, text);
}

TEST_F(InspectorEditing, EveryUserActionIsOneEditOfItsOperationAndStoresItsValue) {
  // The terrain way's lookup, answered by the test.
  QList<QPointer<velto::test::ScriptedTerrainTransport>> transports;
  // The installation must outlive every lookup, so it is declared before the window and is
  // destroyed after it. The factory hands out scripted transports and remembers them through
  // QPointer, which turns null when the parent deletes one.
  const GuiMapServerTransportInstallation installation{velto::map::MapServerTransport{[&](QObject* parent) {
    auto* transport = new velto::test::ScriptedTerrainTransport(parent);
    transports << transport;
    return transport;
  }}};
  const auto data = velto::test::modelOf(smallNetwork(false));
  const QUuid uuid = data->networkHydraulic().nodes_junctions.first().uuid;
  const QUuid pattern = data->networkHydraulic().patterns_time.first().uuid;
  QWidget window;
  window.resize(420, 900);
  auto* inspector = new EntityInspectorJunction(data.get(), uuid, &window);
  inspector->resize(420, 900);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EditLog log(*data);
  // Fetches the junction again on each call, so a check made after an action sees the model as it
  // is then and not a copy from before.
  const auto junction = [&] { return *data->junction(uuid); };
  auto* name = child<QLineEdit>(*inspector, "entityInspectorName");

  // Two keystrokes in the name: two edits, the cursor stays at the end.
  name->setFocus();
  // The cursor goes behind J1 first, so the two letters append. Position 4 below is the length of
  // J1ab.
  QTest::keyClick(name, Qt::Key_End);
  QTest::keyClicks(name, QStringLiteral("ab"));
  EXPECT_EQ(QStringList({"hydraulic.setNodeId", "hydraulic.setNodeId"}), log.take());
  EXPECT_EQ(QStringLiteral("J1ab"), junction().id);
  EXPECT_EQ(4, name->cursorPosition());

  // One user action with its expected outcome. The operations must match in number and order, and
  // an empty list means that the action must record nothing. The stored check then reads the
  // model, since a right operation name could still carry a wrong value.
  struct Row {
    const char* what;
    std::function<void()> act;
    QStringList operations;
    std::function<bool()> stored;
  };
  const auto spin = [&](const char* objectName) { return child<QWidget>(*inspector, objectName); };
  const auto combo = [&](const char* objectName) { return child<QComboBox>(*inspector, objectName); };
  // Rows share one junction and run in order, so many build on earlier ones: the offset needs the
  // terrain way chosen before it, and the source concentration needs the source type set just
  // above it. Moving or removing a row can break those after it.
  const std::vector<Row> rows = {
      {"model role",
       [&] { QTest::keyClick(combo("entityInspectorModelRole"), Qt::Key_Down); },
       {"hydraulic.setNodeModelRole"},
       [&] { return junction().metadata.model_role == velto::model::EntityModelRole::ExistingAsset; }},
      {"date added",
       [&] { QTest::keyClick(child<QDateEdit>(*inspector, "entityInspectorDateAdded"), Qt::Key_Up); },
       {"hydraulic.setNodeDateAdded"},
       [&] { return junction().metadata.date_added == QDate(101, 1, 1); }},
      {"enabled",
       [&] { QTest::mouseClick(child<QCheckBox>(*inspector, "entityInspectorEnabled"), Qt::LeftButton); },
       {"hydraulic.setNodeEnabled"},
       [&] { return !junction().metadata.enabled; }},
      {"latitude",
       [&] {
         // The field has to be left with Return for the value to count as one edit. Typing four
         // characters here must give one move, unlike the name field, where each keystroke is an
         // edit.
         typeInto(spin("entityInspectorLatitude"), QStringLiteral("47.5"));
         QTest::keyClick(spin("entityInspectorLatitude"), Qt::Key_Return);
       },
       {"hydraulic.node.move"},
       [&] {
         // A move writes the coordinate as a whole, so the longitude is checked too: it must still
         // be the 8.25 it started with.
         return junction().coordinate_wgs84.latitude_deg == 47.5 &&
                junction().coordinate_wgs84.longitude_deg == 8.25;
       }},
      {"total elevation, direct way",
       [&] {
         typeInto(spin("entityInspectorElevationTotal"), QStringLiteral("123.5"));
         QTest::keyClick(spin("entityInspectorElevationTotal"), Qt::Key_Return);
       },
       {"hydraulic.junction.elevation"},
       [&] { return junction().elevation_m == 123.5; }},
      {"input type, stored with the terrain retrieved for it",
       [&] {
         // Choosing the terrain way starts a lookup, and the edit is expected once the reply is
         // in. Input type and elevation then arrive as a single operation, so one undoable-looking
         // step does not split into two.
         QTest::keyClick(combo("entityInspectorElevationInput"), Qt::Key_Down);
         // A failed ASSERT inside a lambda leaves only that lambda. It keeps the next line from
         // indexing an empty list, but the remaining rows still run.
         ASSERT_EQ(transports.size(), 1);
         transports[0]->reply(R"({"status":"ready","elevation_m":5})");
       },
       {"hydraulic.setNodeTerrainElevationInput"},
       [&] {
         return junction().elevation_input_type ==
                    velto::model::HydraulicNodeElevationInputType::TerrainElevationOffset &&
                junction().terrain_elevation_m == 5.0;
       }},
      {"terrain elevation",
       [&] {
         typeInto(spin("entityInspectorTerrainElevation"), QStringLiteral("10"));
         QTest::keyClick(spin("entityInspectorTerrainElevation"), Qt::Key_Return);
       },
       {"hydraulic.setJunctionTerrainElevationM"},
       [&] { return junction().terrain_elevation_m == 10.0; }},
      {"offset",
       [&] {
         typeInto(spin("entityInspectorElevationOffset"), QStringLiteral("2.5"));
         QTest::keyClick(spin("entityInspectorElevationOffset"), Qt::Key_Return);
       },
       {"hydraulic.setJunctionElevationOffsetM"},
       [&] {
         // The total is derived here: terrain 10 from the row above plus offset 2.5 gives 12.5. It
         // is read from the widget because the terrain way leaves the stored elevation_m alone,
         // and the field must be read-only as nobody enters a derived value.
         auto* total = static_cast<UnitNumericSpinBox*>(spin("entityInspectorElevationTotal"));
         return junction().elevation_offset_m == 2.5 && total->value() == 12.5 && total->isReadOnly();
       }},
      {"total elevation, terrain way (read-only)",
       [&] {
         // The same keys as in the direct way, now against a read-only field. The model must keep
         // 123.5, the value typed before the terrain way was chosen, and not 99 or the derived
         // 12.5.
         typeInto(spin("entityInspectorElevationTotal"), QStringLiteral("99"));
         QTest::keyClick(spin("entityInspectorElevationTotal"), Qt::Key_Return);
       },
       {},
       [&] { return junction().elevation_m == 123.5; }},
      {"emitter exponent",
       [&] {
         typeInto(spin("entityInspectorEmitterExponent"), QStringLiteral("0.6"));
         QTest::keyClick(spin("entityInspectorEmitterExponent"), Qt::Key_Return);
       },
       {"hydraulic.setJunctionEmitterPressureExponent"},
       [&] { return junction().emitter.pressure_exponent == 0.6; }},
      {"initial concentration",
       [&] {
         typeInto(spin("entityInspectorInitialConcentration"), QStringLiteral("1.5"));
         QTest::keyClick(spin("entityInspectorInitialConcentration"), Qt::Key_Return);
       },
       {"hydraulic.setNodeInitialChemicalConcentrationMgPerL"},
       [&] { return junction().initial_chemical_concentration_mg_per_l == 1.5; }},
      {"source type",
       [&] { QTest::keyClick(combo("entityInspectorSourceType"), Qt::Key_Down); },
       {"hydraulic.setNodeQualitySourceType"},
       [&] {
         return junction().quality_source.type == velto::model::HydraulicNodeQualitySourceType::Concentration;
       }},
      {"source concentration",
       [&] {
         typeInto(spin("entityInspectorSourceConcentration"), QStringLiteral("0.8"));
         QTest::keyClick(spin("entityInspectorSourceConcentration"), Qt::Key_Return);
       },
       {"hydraulic.setNodeQualitySourceChemicalConcentrationMgPerL"},
       [&] { return junction().quality_source.chemical_concentration_mg_per_l == 0.8; }},
      {"source mass flow while not a mass booster",
       [&] {
         // The source type is Concentration at this point, so the mass flow does not apply: typing
         // must record nothing and leave the stored 0.0.
         typeInto(spin("entityInspectorSourceMassFlow"), QStringLiteral("5"));
         QTest::keyClick(spin("entityInspectorSourceMassFlow"), Qt::Key_Return);
       },
       {},
       [&] { return junction().quality_source.chemical_mass_flow_mg_per_min == 0.0; }},
      {"source pattern",
       [&] { QTest::keyClick(combo("entityInspectorSourcePattern"), Qt::Key_Down); },
       {"hydraulic.setNodeQualitySourcePatternUuid"},
       [&] { return junction().quality_source.pattern_uuid == pattern; }},
      {"initial water age",
       [&] {
         typeInto(spin("entityInspectorInitialWaterAge"), QStringLiteral("3"));
         QTest::keyClick(spin("entityInspectorInitialWaterAge"), Qt::Key_Return);
       },
       {"hydraulic.setNodeInitialWaterAgeH"},
       [&] { return junction().initial_water_age_h == 3.0; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.act();
    EXPECT_EQ(row.operations, log.take());
    EXPECT_TRUE(row.stored());
  }

  // Every column of the demands editor.
  QTest::mouseClick(child<QPushButton>(*inspector, "entityInspectorOpenDemandsEditor"), Qt::LeftButton);
  QTableWidget* table = inspector->demandsEditorTable();
  ASSERT_NE(nullptr, table);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(inspector->demandsEditorDialog()));
  ASSERT_EQ(2, table->rowCount());
  // The index is both the table row and the position in the junction's demand list. Columns run
  // from 0 to 5: category, base demand, pattern, source method, note and the remove button.
  const auto demand = [&](int index) { return junction().demands.at(index); };
  const std::vector<Row> demandRows = {
      {"category",
       [&] {
         // Cell widgets are looked up inside each action and not kept across rows, because adding
         // or removing a demand rebuilds the table and replaces them.
         auto* edit = table->cellWidget(1, 0);
         edit->setFocus();
         QTest::keyClick(edit, Qt::Key_End);
         QTest::keyClicks(edit, QStringLiteral("x"));
       },
       {"hydraulic.setJunctionDemandCategoryName"},
       [&] { return demand(1).category_name == QStringLiteral("Otherx"); }},
      {"base demand",
       [&] {
         typeInto(table->cellWidget(1, 1), QStringLiteral("4.25"));
         QTest::keyClick(table->cellWidget(1, 1), Qt::Key_Return);
       },
       {"hydraulic.setJunctionDemandBaseDemandM3PerH"},
       [&] { return demand(1).base_demand_m3_per_h == 4.25; }},
      {"pattern: the library pattern",
       [&] {
         // End jumps to the last choice, which is P1, the one pattern in the library. The choice
         // changes two fields of the demand, so two operations are expected, mode first and then
         // uuid.
         static_cast<QComboBox*>(table->cellWidget(1, 2))->setFocus();
         QTest::keyClick(table->cellWidget(1, 2), Qt::Key_End);
       },
       {"hydraulic.setJunctionDemandPatternMode", "hydraulic.setJunctionDemandPatternUuid"},
       [&] {
         return demand(1).pattern_mode == HydraulicTimePatternMode::TimePattern &&
                demand(1).pattern_uuid == pattern;
       }},
      {"pattern: constant",
       [&] { QTest::keyClick(table->cellWidget(1, 2), Qt::Key_Home); },
       {"hydraulic.setJunctionDemandPatternMode", "hydraulic.setJunctionDemandPatternUuid"},
       [&] {
         // Going back to constant must also clear the uuid; otherwise the demand would keep a
         // reference to a pattern it no longer uses.
         return demand(1).pattern_mode == HydraulicTimePatternMode::Constant &&
                demand(1).pattern_uuid.isNull();
       }},
      {"source method",
       [&] { QTest::keyClick(table->cellWidget(0, 3), Qt::Key_Down); },
       {"hydraulic.setJunctionDemandSourceMethod"},
       [&] { return demand(0).source_method == velto::model::HydraulicDemandSourceMethod::MeterData; }},
      {"note",
       [&] {
         table->cellWidget(0, 4)->setFocus();
         QTest::keyClicks(table->cellWidget(0, 4), QStringLiteral("q"));
       },
       {"hydraulic.setJunctionDemandNote"},
       [&] { return demand(0).note == QStringLiteral("q"); }},
      {"add",
       [&] {
         // The new demand goes to the end of the list: with two present it gets index 2, with an
         // empty category. The next row removes index 0, so Otherx moves from 1 to 0.
         QTest::mouseClick(child<QPushButton>(*inspector->demandsEditorDialog(), "entityInspectorAddDemand"),
                           Qt::LeftButton);
       },
       {"hydraulic.addJunctionDemand"},
       [&] { return junction().demands.size() == 3 && demand(2).category_name.isEmpty(); }},
      {"remove the first",
       [&] { QTest::mouseClick(table->cellWidget(0, 5), Qt::LeftButton); },
       {"hydraulic.removeJunctionDemand"},
       [&] { return junction().demands.size() == 2 && demand(0).category_name == QStringLiteral("Otherx"); }},
  };
  for (const Row& row : demandRows) {
    SCOPED_TRACE(row.what);
    row.act();
    QCoreApplication::processEvents();  // the coalesced refresh, which rebuilds after add and remove
    EXPECT_EQ(row.operations, log.take());
    EXPECT_TRUE(row.stored());
  }
  // After the removal the rows were rebuilt: an edit of row 0 reaches the entry now at 0.
  ASSERT_EQ(2, table->rowCount());
  // An editor that still held its old index would write to the wrong demand here. Row 0 must now
  // change Otherx, whose base demand was 4.25, to 7.
  typeInto(table->cellWidget(0, 1), QStringLiteral("7"));
  QTest::keyClick(table->cellWidget(0, 1), Qt::Key_Return);
  EXPECT_EQ(QStringList({"hydraulic.setJunctionDemandBaseDemandM3PerH"}), log.take());
  EXPECT_EQ(7.0, demand(0).base_demand_m3_per_h);
  EXPECT_EQ(QStringLiteral("Otherx"), demand(0).category_name);
}

TEST_F(InspectorEditing, ChangesFromElsewhereShowAtOnceAndAnOpenNumericEditKeepsItsTextThenRefuses) {
  const auto data = velto::test::modelOf(smallNetwork(false));
  const QUuid uuid = data->networkHydraulic().nodes_junctions.first().uuid;
  QWidget window;
  window.resize(420, 900);
  auto* first = new EntityInspectorJunction(data.get(), uuid, &window);
  first->resize(420, 900);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // A second inspector on the same junction plays the part of a change from elsewhere. It has no
  // parent and is never shown, and the first one must follow it without events being processed in
  // between.
  EntityInspectorJunction second(data.get(), uuid, nullptr);
  EditLog log(*data);

  QTest::keyClicks(child<QLineEdit>(second, "entityInspectorName"), QStringLiteral("z"));
  EXPECT_EQ(QStringLiteral("J1z"), child<QLineEdit>(*first, "entityInspectorName")->text());
  EXPECT_EQ(QStringLiteral("<b>Junction J1z</b>"), child<QLabel>(*first, "entityInspectorTitle")->text());

  // The replacement keeps the junction's uuid, so the inspector remains bound to it and just shows
  // the new 55.
  NetworkHydraulic replaced = data->networkHydraulic();
  replaced.nodes_junctions[0].elevation_m = 55.0;
  data->replaceNetworkHydraulic(replaced, {});
  auto* total = static_cast<UnitNumericSpinBox*>(child<QWidget>(*first, "entityInspectorElevationTotal"));
  EXPECT_EQ(55.0, total->value());

  // No Return follows, so the edit is still open when the model moves from 55 to 70. The typed 60
  // stays visible, and Return must then record nothing: committing it would overwrite a value the
  // user never saw.
  typeInto(total, QStringLiteral("60"));
  data->setJunctionElevationM(uuid, 70.0);
  // Discards what the direct change to 70 recorded, so the check after Return sees only what
  // Return itself causes.
  log.take();
  EXPECT_EQ(QStringLiteral("60\u00A0m"), total->findChild<QLineEdit*>()->text());
  QTest::keyClick(total, Qt::Key_Return);
  EXPECT_EQ(QStringList(), log.take());
  EXPECT_EQ(70.0, data->junction(uuid)->elevation_m);
  EXPECT_EQ(QStringLiteral("60\u00A0m"), total->findChild<QLineEdit*>()->text());
}

// A junction with hundreds of categories: the rows scrolled to get their editors then, show their
// own categories, take typing, and a change from elsewhere reaches the one row it changes.
TEST_F(InspectorEditing, ALongDemandListShowsAndEditsEveryRowScrolledTo) {
  NetworkHydraulic network = smallNetwork(false);
  QList<HydraulicDemand>& demands = network.nodes_junctions[0].demands;
  demands.clear();
  constexpr int kCategories = 300;
  for (int i = 0; i < kCategories; ++i) {
    // Name and demand both follow from the index, so a row showing another row's data is noticed:
    // row 299 must read C299 and 0.5 * 299 = 149.5. Halves are exact in binary, which allows the
    // plain equality check.
    demands.append({QStringLiteral("C%1").arg(i), 0.5 * i, HydraulicTimePatternMode::Constant, QUuid(),
                    velto::model::HydraulicDemandSourceMethod::ManualEstimation, QString()});
  }
  const auto data = velto::test::modelOf(network);
  const QUuid uuid = data->networkHydraulic().nodes_junctions.first().uuid;
  std::unique_ptr<EntityInspectorWidget> inspector(inspectorFor(*data, InfrastructureEntity::Junction, uuid));
  inspector->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(inspector.get()));
  QTest::mouseClick(child<QPushButton>(*inspector, "entityInspectorOpenDemandsEditor"), Qt::LeftButton);
  QTableWidget* table = inspector->demandsEditorTable();
  ASSERT_NE(nullptr, table);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(inspector->demandsEditorDialog()));
  ASSERT_EQ(kCategories, table->rowCount());
  // Gives null for a row that has no editor yet, which is the normal state of rows not scrolled
  // to. Hence the null checks before the first and last rows are read.
  const auto name = [&](int row) { return qobject_cast<QLineEdit*>(table->cellWidget(row, 0)); };
  ASSERT_NE(nullptr, name(0));
  EXPECT_EQ(QStringLiteral("C0"), name(0)->text());

  table->verticalScrollBar()->setFocus();
  // End moves the scroll bar to its maximum. The editors of the rows now in view exist only after
  // events have been processed.
  QTest::keyClick(table->verticalScrollBar(), Qt::Key_End);
  QCoreApplication::processEvents();
  const int last = kCategories - 1;
  ASSERT_NE(nullptr, name(last));
  EXPECT_EQ(QStringLiteral("C299"), name(last)->text());
  auto* base = static_cast<UnitNumericSpinBox*>(table->cellWidget(last, 1));
  ASSERT_NE(nullptr, base);
  EXPECT_EQ(149.5, base->value());
  EditLog log(*data);
  name(last)->setFocus();
  QTest::keyClick(name(last), Qt::Key_End);
  QTest::keyClicks(name(last), QStringLiteral("x"));
  EXPECT_EQ(QStringList{"hydraulic.setJunctionDemandCategoryName"}, log.take());
  EXPECT_EQ(QStringLiteral("C299x"), data->junction(uuid)->demands.at(last).category_name);

  data->setJunctionDemandCategoryName(uuid, last - 1, QStringLiteral("renamed"));
  // Two different columns change in two neighbouring rows. The checks below read the changed cells
  // and also cells that must not change: C297 beside its new demand, the typed C299x, and C0 far
  // out of view.
  data->setJunctionDemandBaseDemandM3PerH(uuid, last - 2, 7.25);
  QCoreApplication::processEvents();
  EXPECT_EQ(QStringLiteral("renamed"), name(last - 1)->text());
  EXPECT_EQ(7.25, static_cast<UnitNumericSpinBox*>(table->cellWidget(last - 2, 1))->value());
  EXPECT_EQ(QStringLiteral("C297"), name(last - 2)->text());
  EXPECT_EQ(QStringLiteral("C299x"), name(last)->text());
  EXPECT_EQ(QStringLiteral("C0"), name(0)->text());
}

TEST_F(InspectorEditing, BadInputIsAnsweredAsSpecified) {
  NetworkHydraulic network = smallNetwork(true);
  auto& junction = network.nodes_junctions[0];
  // prepare damages a copy of the network before the model is built from it, and check looks at an
  // inspector opened on the result. Cases therefore do not affect one another.
  struct Case {
    const char* what;
    std::function<void(NetworkHydraulic&)> prepare;
    std::function<void(HydraulicData&, EntityInspectorWidget&)> check;
  };
  const std::vector<Case> cases = {
      {"markup in the id", [](NetworkHydraulic& n) { n.nodes_junctions[0].id = QStringLiteral("<b>&x"); },
       [](HydraulicData&, EntityInspectorWidget& inspector) {
         // The title is rich text, so the id has to be escaped; otherwise its own tag would be
         // taken as formatting and disappear from the label.
         EXPECT_EQ(QStringLiteral("<b>Junction &lt;b&gt;&amp;x</b>"),
                   child<QLabel>(inspector, "entityInspectorTitle")->text());
       }},
      {"an id of 10,000 characters",
       [](NetworkHydraulic& n) { n.nodes_junctions[0].id = QString(10000, QLatin1Char('j')); },
       [](HydraulicData&, EntityInspectorWidget& inspector) {
         EXPECT_EQ(10000, child<QLineEdit>(inspector, "entityInspectorName")->text().size());
       }},
      {"model role 9",
       [](NetworkHydraulic& n) {
         n.nodes_junctions[0].metadata.model_role = velto::model::EntityModelRole(9);
       },
       [](HydraulicData&, EntityInspectorWidget& inspector) {
         // A value outside the enumeration is shown as the first choice. The comparison after each
         // case makes sure that this fallback is not written back to the model.
         EXPECT_EQ(0, child<QComboBox>(inspector, "entityInspectorModelRole")->currentIndex());
       }},
      {"source type 7",
       [](NetworkHydraulic& n) {
         n.nodes_junctions[0].quality_source.type = velto::model::HydraulicNodeQualitySourceType(7);
       },
       [](HydraulicData&, EntityInspectorWidget& inspector) {
         EXPECT_EQ(0, child<QComboBox>(inspector, "entityInspectorSourceType")->currentIndex());
         EXPECT_FALSE(child<QWidget>(inspector, "entityInspectorSourceConcentration")->isEnabled());
       }},
      {"non-finite elevations",
       [](NetworkHydraulic& n) {
         n.nodes_junctions[0].elevation_m = std::numeric_limits<double>::quiet_NaN();
         n.nodes_junctions[0].terrain_elevation_m = std::numeric_limits<double>::infinity();
       },
       [](HydraulicData&, EntityInspectorWidget& inspector) {
         // NaN and infinity have no number to edit, so the fields are disabled instead of offering
         // a made-up value that could be stored.
         EXPECT_FALSE(child<QWidget>(inspector, "entityInspectorElevationTotal")->isEnabled());
         EXPECT_FALSE(child<QWidget>(inspector, "entityInspectorTerrainElevation")->isEnabled());
       }},
      {"a missing pattern", [](NetworkHydraulic&) {},
       [](HydraulicData& data, EntityInspectorWidget& inspector) {
         inspector.openDemandsEditor();
         auto* box = static_cast<QComboBox*>(inspector.demandsEditorTable()->cellWidget(0, 2));
         const QUuid missing = data.networkHydraulic().nodes_junctions[0].demands[0].pattern_uuid;
         EXPECT_EQ(QStringLiteral("[Missing Pattern] %1").arg(missing.toString(QUuid::WithoutBraces)),
                   box->currentText());
         // The box keeps the unresolved uuid as item data beside the visible placeholder, so the
         // reference is not lost. It is compared again after the language switch, which rewrites
         // the text.
         EXPECT_EQ(missing, box->currentData(Qt::UserRole + 1).toUuid());
         // The placeholder follows the language like the box's other choices.
         ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("de")));
         velto::test::deliverLanguageChange();
         EXPECT_EQ(QStringLiteral("[Fehlendes Muster] %1").arg(missing.toString(QUuid::WithoutBraces)),
                   box->currentText());
         EXPECT_EQ(missing, box->currentData(Qt::UserRole + 1).toUuid());
         velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
         velto::test::deliverLanguageChange();
       }},
      {"the entity deleted while shown", [](NetworkHydraulic&) {},
       [](HydraulicData& data, EntityInspectorWidget& inspector) {
         const QUuid uuid = inspector.boundUuid();
         ASSERT_TRUE(data.deleteJunction(uuid));
         QCoreApplication::processEvents();
         // Without a dock the inspector outlives its entity and goes on showing the last name.
         // Typing into it must neither bring the junction back nor record an operation.
         EXPECT_EQ(QStringLiteral("J1"), child<QLineEdit>(inspector, "entityInspectorName")->text());
         QTest::keyClicks(child<QLineEdit>(inspector, "entityInspectorName"), QStringLiteral("q"));
         EXPECT_FALSE(data.junction(uuid).has_value());
       }},
      {"tab index -1 and 5", [](NetworkHydraulic&) {},
       [](HydraulicData&, EntityInspectorWidget& inspector) {
         // Valid indexes are 0 to 4. Starting from 2 makes an ignored call distinguishable from
         // one clamped to either end, which would give 0 or 4.
         inspector.setCurrentTabIndex(2);
         inspector.setCurrentTabIndex(-1);
         inspector.setCurrentTabIndex(5);
         EXPECT_EQ(2, inspector.tabs()->currentIndex());
       }},
  };
  (void)junction;
  for (const Case& current : cases) {
    SCOPED_TRACE(current.what);
    NetworkHydraulic copy = network;
    current.prepare(copy);
    const auto data = velto::test::modelOf(copy);
    // Created before the inspector, so edits made during its construction count as well.
    EditLog log(*data);
    EntityInspectorJunction inspector(data.get(), copy.nodes_junctions[0].uuid, nullptr);
    QCoreApplication::processEvents();
    current.check(*data, inspector);
    const QStringList recorded = log.take();
    // The deletion case removes the junction through the model itself, so that one operation is
    // allowed. Anything else means that showing bad input changed it.
    EXPECT_TRUE(recorded.isEmpty() || recorded == QStringList({"hydraulic.deleteJunction"}))
        << recorded.join(',').toStdString();
  }
}

}  // namespace

namespace {

// The dock lets go of an inspector whose entity is gone: deleted, or its network replaced by
// another. Nothing typed where its name field was reaches the model.
TEST_F(InspectorEditing, TheDockDropsTheInspectorOfADeletedEntityOrAReplacedNetwork) {
  const NetworkHydraulic network = smallNetwork(false);
  const QUuid junction = network.nodes_junctions[0].uuid;
  const QUuid reservoir = network.nodes_reservoirs[0].uuid;
  const auto data = velto::test::modelOf(network);
  QMainWindow window;
  window.resize(900, 900);
  auto* dock = new EntityInspectorDock(data.get(), &window);
  window.addDockWidget(Qt::RightDockWidgetArea, dock);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  data->setSelectedUuid(InfrastructureEntity::Junction, junction);
  ASSERT_NE(dock->currentInspector(), nullptr);
  // Deleting the junction may destroy this field at once, later or not at all, so it is held by
  // QPointer. The check below accepts a field that is gone, hidden or disabled.
  QPointer<QLineEdit> name = child<QLineEdit>(*dock->currentInspector(), "entityInspectorName");
  QTest::mouseClick(name, Qt::LeftButton);
  ASSERT_TRUE(data->deleteJunction(junction));
  // Starts after the deletion so that this operation is not counted; from here on the log must
  // stay empty.
  EditLog log(*data);
  EXPECT_EQ(dock->currentInspector(), nullptr);
  EXPECT_TRUE(name.isNull() || !name->isVisible() || !name->isEnabled());
  // The keys go to the window because the name field may no longer exist.
  QTest::keyClicks(&window, QStringLiteral("Ghost"));
  QTest::keyClick(&window, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_TRUE(log.take().isEmpty());

  // Another entity's inspector stays while an unrelated one goes; a new network clears it.
  data->setSelectedUuid(InfrastructureEntity::Reservoir, reservoir);
  ASSERT_NE(dock->currentInspector(), nullptr);
  // This network also has a reservoir called R1, but under a new uuid. The dock must go by uuid
  // and let the old inspector go, while staying visible itself.
  NetworkHydraulic other = smallNetwork(false);
  data->replaceNetworkHydraulic(other, {});
  EXPECT_EQ(dock->currentInspector(), nullptr);
  EXPECT_TRUE(dock->isVisible());
}

}  // namespace
