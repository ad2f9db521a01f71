// The valve inspector: what each valve type shows, its curve choices with dangling references,
// one edit per user action, and a type change made elsewhere while a setting is being typed.

#include <velto/app/widgets/entity_details_dock.h>
#include <velto/app/widgets/entity_details_valve.h>
#include <velto/app/widgets/group_box_collapsible.h>
#include <velto/app/widgets/unit_numeric_spin_box.h>
#include <velto/config/gui_language.h>
#include <velto/model/model_codec.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>

#include "entity_details_test_support.h"
#include "settings_test_support.h"

// Puts a small network with one valve per type into a model, opens the valve inspector on it and
// finds the inner widgets by object name. Each test then checks both sides: what the widgets show,
// and what the model stores or which setters the EditLog recorded. Display units and interface
// language are shared by the whole process, so the fixture resets them around each test. The last
// test reaches the inspector through the dock and a selection instead of constructing it.
VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace {

using namespace velto::app;
using velto::model::HydraulicLinkValve;
using velto::model::HydraulicLinkValveType;
using velto::model::NetworkHydraulic;
using velto::test::EditLog;

// Takes a shared unit profile and overrides the three quantities that matter to valves. The
// position unit is a parameter so that a test can switch from percent to the plain fraction "1".
QJsonObject valveUnits(bool us, const char* position = "%") {
  QJsonObject units = us ? velto::test::usUnits() : velto::test::metricUnits();
  units.insert("link_diameter", us ? "in" : "mm");
  units.insert("minor_loss_coefficient", "1");
  units.insert("valve_position", position);
  return units;
}

// Units and language outlive a test, so both are set before and after it. TearDown also runs when
// an ASSERT has left the test early, so US units or Arabic do not leak into the next one.
class ValveInspector : public ::testing::Test {
protected:
  void SetUp() override {
    velto::test::useMemoryGuiStore();
    // Typed texts such as "45.5" need a point as decimal separator, whatever the locale of the
    // machine.
    QLocale::setDefault(QLocale::c());
    velto::test::useUnits(valveUnits(false));
    velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
    velto::test::deliverLanguageChange();
  }
  void TearDown() override {
    velto::test::useUnits(valveUnits(false));
    velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
    velto::test::deliverLanguageChange();
  }
};

// Two junctions and one valve of each type; one head-loss curve without id, one with, and a
// characteristic curve. With `dangling`, the GPV and the PCV name curves that do not exist.
NetworkHydraulic valveNetwork(bool dangling) {
  NetworkHydraulic network;
  velto::test::addTwoJunctions(network);
  // Without an id the curve has just its uuid to be listed by, which the choice test expects as
  // its text.
  velto::model::HydraulicCurveValveHeadloss unnamed;
  unnamed.uuid = QUuid::createUuid();
  unnamed.points = {{0.0, 0.0}, {10.0, 2.0}};
  // The copy brings the uuid along with the points, so it needs a new one. Otherwise both curves
  // would share one identity and a reference could not tell them apart.
  velto::model::HydraulicCurveValveHeadloss named = unnamed;
  named.id = QStringLiteral("HL1");
  named.uuid = QUuid::createUuid();
  network.curves_valve_headloss << unnamed << named;
  velto::model::HydraulicCurveValveCharacteristic characteristic;
  characteristic.id = QStringLiteral("CH1");
  characteristic.uuid = QUuid::createUuid();
  characteristic.points = {{0.0, 0.0}, {100.0, 100.0}};
  network.curves_valve_characteristic << characteristic;
  // Type numbers 0 to 6 in order make a valve's list index equal to its type number. The tests
  // rely on this when they take index 2 for a flow setting, 5 for the GPV and 6 for the PCV.
  for (int type = 0; type < 7; ++type) {
    HydraulicLinkValve valve;
    valve.id = QStringLiteral("V%1").arg(type);
    valve.uuid = QUuid::createUuid();
    valve.node_uuid_from = network.nodes_junctions.at(0).uuid;
    valve.node_uuid_to = network.nodes_junctions.at(1).uuid;
    valve.type = HydraulicLinkValveType(type);
    // The four settings hold different numbers, so a page bound to the wrong field shows a wrong
    // value instead of passing by chance.
    valve.setting_pressure_head_m = 30.0;
    valve.setting_flow_m3_per_h = 12.5;
    valve.setting_loss_coefficient = 4.0;
    valve.setting_position_percent = 40.0;
    valve.diameter_mm = 150.0;
    // All valves get both references, whatever their type. A freshly created uuid matches no curve
    // in the network, which makes the reference dangle.
    valve.head_loss_curve_uuid = dangling ? QUuid::createUuid() : named.uuid;
    valve.characteristic_curve_uuid = dangling ? QUuid::createUuid() : characteristic.uuid;
    network.links_valves << valve;
  }
  return network;
}

using velto::test::child;

TEST_F(ValveInspector, EachTypeShowsItsCaptionPageCurveRowAndToolTip) {
  const auto data = velto::test::modelOf(valveNetwork(false));
  struct Case {
    const char* caption;  // empty: the setting row is hidden
    const char* page;
    const char* curveCaption;  // empty: the curve row is hidden
    const char* toolTipWidget;
    const char* toolTipStart;
    // The stored number as it appears in metric units. It is compared just when there is a setting
    // caption, so the 0.0 of the head-loss curve row has no effect.
    double shown;
  };
  // The row index is the type number, so the order must follow the enum values. Rows 0, 1 and 3
  // share the pressure page and are told apart by tool tip or caption.
  const Case cases[7] = {
      {"Pressure Setting", "entityInspectorValvePressureSetting", "", "entityInspectorValvePressureSetting",
       "Target downstream", 30.0},
      {"Pressure Setting", "entityInspectorValvePressureSetting", "", "entityInspectorValvePressureSetting",
       "Target upstream", 30.0},
      {"Flow Setting", "entityInspectorValveFlowSetting", "", "entityInspectorValveFlowSetting",
       "Target flow", 12.5},
      {"Pressure Drop", "entityInspectorValvePressureSetting", "", "entityInspectorValvePressureSetting",
       "Fixed pressure drop", 30.0},
      {"Loss Coefficient", "entityInspectorValveLossSetting", "", "entityInspectorValveLossSetting",
       "Throttle setting", 4.0},
      {"", "", "Head Loss Curve", "entityInspectorValveCurve", "Head-loss curve used", 0.0},
      {"Position Setting", "entityInspectorValvePositionSetting", "Characteristic Curve",
       "entityInspectorValveCurve", "Optional valve-characteristic", 40.0},
  };
  // A child widget reports isVisible() as true only when its ancestors are shown too, so the host
  // has to be shown before the visibility checks.
  QWidget host;
  host.resize(400, 900);
  host.show();
  for (int type = 0; type < 7; ++type) {
    SCOPED_TRACE(type);
    const Case& expected = cases[type];
    EntityInspectorValve inspector(data.get(), data->networkHydraulic().links_valves.at(type), &host);
    inspector.resize(400, 900);
    inspector.show();
    // The setting and curve rows sit on tab 1. On a tab that is not current they would count as
    // invisible.
    inspector.setCurrentTabIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(type, child<QComboBox>(inspector, "entityInspectorValveType")->currentData().toInt());
    auto* caption = child<QLabel>(inspector, "entityInspectorValveSettingCaption");
    auto* curveCaption = child<QLabel>(inspector, "entityInspectorValveCurveCaption");
    auto* curve = child<QComboBox>(inspector, "entityInspectorValveCurve");
    EXPECT_EQ(*expected.caption != '\0', caption->isVisible());
    if (*expected.caption != '\0') {
      EXPECT_EQ(QString::fromLatin1(expected.caption), caption->text());
      auto* page = child<UnitNumericSpinBox>(inspector, expected.page);
      // A page of a QStackedWidget has the stack as its parent, so the cast finds the stack that
      // holds this editor. Being its current widget means that the other setting pages are hidden.
      auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
      ASSERT_NE(nullptr, stack);
      EXPECT_EQ(page, stack->currentWidget());
      EXPECT_TRUE(page->isVisible());
      EXPECT_TRUE(page->isEnabled());
      EXPECT_DOUBLE_EQ(expected.shown, page->value());
    }
    EXPECT_EQ(*expected.curveCaption != '\0', curve->isVisible());
    EXPECT_EQ(*expected.curveCaption != '\0', curveCaption->isVisible());
    if (*expected.curveCaption != '\0') {
      EXPECT_EQ(QString::fromLatin1(expected.curveCaption), curveCaption->text());
      EXPECT_EQ(QStringLiteral("Select curve..."), curve->itemText(0));
    }
    // Looked up as a plain QWidget because the tool tip belongs to a spin box for some types and
    // to the curve combo box for others.
    EXPECT_TRUE(child<QWidget>(inspector, expected.toolTipWidget)
                    ->toolTip()
                    .startsWith(QString::fromLatin1(expected.toolTipStart)));
  }
}

TEST_F(ValveInspector, CurveChoicesListTheCollectionAndKeepAMissingReferenceSelected) {
  const auto data = velto::test::modelOf(valveNetwork(true));
  const auto& network = data->networkHydraulic();
  EditLog log(*data);
  // This is a copy, so it still holds the missing curve's uuid after the edits below change the
  // stored valve.
  const HydraulicLinkValve gpv = network.links_valves.at(5);
  EntityInspectorValve inspector(data.get(), gpv, nullptr);
  auto* curve = child<QComboBox>(inspector, "entityInspectorValveCurve");
  ASSERT_EQ(4, curve->count());
  // A curve is listed by its id, or by its uuid without braces when it has none. The four entries
  // are the placeholder, two head-loss curves and the missing reference, added last.
  EXPECT_EQ(
      QStringList({"Select curve...", network.curves_valve_headloss.at(0).uuid.toString(QUuid::WithoutBraces),
                   "HL1", "[Missing Curve] " + gpv.head_loss_curve_uuid.toString(QUuid::WithoutBraces)}),
      QStringList({curve->itemText(0), curve->itemText(1), curve->itemText(2), curve->itemText(3)}));
  EXPECT_EQ(3, curve->currentIndex());
  // Filling a combo box changes its current index by itself. Opening the inspector must not turn
  // that into an edit, least of all one that replaces the dangling reference.
  EXPECT_TRUE(log.operations.isEmpty());
  EXPECT_EQ(gpv.head_loss_curve_uuid, data->valve(gpv.uuid)->head_loss_curve_uuid);

  // The PCV lists characteristic curves, not head-loss curves.
  EntityInspectorValve pcv(data.get(), network.links_valves.at(6), nullptr);
  auto* pcvCurve = child<QComboBox>(pcv, "entityInspectorValveCurve");
  // Placeholder, the single characteristic curve and the missing reference make three. Head-loss
  // curves in the list would raise the count.
  ASSERT_EQ(3, pcvCurve->count());
  EXPECT_EQ(QStringLiteral("CH1"), pcvCurve->itemText(1));
  EXPECT_TRUE(pcvCurve->itemText(2).startsWith(QStringLiteral("[Missing Curve] ")));

  // Choosing a listed curve, then "Select curve...", stores the curve, then none.
  curve->setCurrentIndex(2);
  // The placeholder takes combo index 0, so combo index 2 is curve 1 of the collection, HL1.
  EXPECT_EQ(network.curves_valve_headloss.at(1).uuid, data->valve(gpv.uuid)->head_loss_curve_uuid);
  curve->setCurrentIndex(0);
  EXPECT_TRUE(data->valve(gpv.uuid)->head_loss_curve_uuid.isNull());
  EXPECT_EQ(QStringList({"hydraulic.setValveHeadLossCurveUuid", "hydraulic.setValveHeadLossCurveUuid"}),
            log.take());
  EXPECT_EQ(3, curve->count());  // the missing choice went with the reference
}

TEST_F(ValveInspector, EveryUserActionIsOneEditAndATypeChangeElsewhereCancelsTyping) {
  const auto data = velto::test::modelOf(valveNetwork(false));
  const QUuid uuid = data->networkHydraulic().links_valves.at(0).uuid;
  QWidget window;
  window.resize(420, 900);
  auto* inspector = new EntityInspectorValve(data.get(), *data->valve(uuid), &window);
  inspector->resize(420, 900);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  inspector->setCurrentTabIndex(1);
  // Started after the inspector is built. Since take() also empties the log, each row below sees
  // just the operations of its own action.
  EditLog log(*data);
  // Reads the model again on each call, so a check sees the valve as it is after the action.
  const auto valve = [&] { return *data->valve(uuid); };
  // Ctrl+A selects the old text so that typing replaces it instead of adding to it. Return then
  // commits the text as one edit.
  const auto typeAndCommit = [&](const char* name, const QString& text) {
    auto* editor = child<UnitNumericSpinBox>(*inspector, name);
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
  };
  struct Row {
    const char* what;
    std::function<void()> act;
    QStringList operations;
    std::function<bool()> stored;
  };
  // The rows run in order on one valve and build on each other. The pressure of 45.5 must be
  // stored before the type row checks that it survives, and the flow editor has its page only once
  // the type is FCV.
  const std::vector<Row> rows = {
      {"pressure setting",
       [&] { typeAndCommit("entityInspectorValvePressureSetting", "45.5"); },
       {"hydraulic.setValveSettingPressureHeadM"},
       [&] { return valve().setting_pressure_head_m == 45.5; }},
      {"type FCV keeps the pressure setting",
       [&] {
         // Each Down key moves one type further and is stored at once: 0 to 1, then 1 to 2, which
         // is FCV. Two key presses therefore mean two logged edits.
         auto* type = child<QComboBox>(*inspector, "entityInspectorValveType");
         QTest::keyClick(type, Qt::Key_Down);
         QTest::keyClick(type, Qt::Key_Down);
       },
       {"hydraulic.setValveType", "hydraulic.setValveType"},
       [&] {
         return valve().type == HydraulicLinkValveType::FCV && valve().setting_pressure_head_m == 45.5;
       }},
      {"flow setting",
       [&] { typeAndCommit("entityInspectorValveFlowSetting", "20"); },
       {"hydraulic.setValveSettingFlowM3PerH"},
       [&] { return valve().setting_flow_m3_per_h == 20.0; }},
      {"initial status",
       [&] {
         // End jumps to the last choice of the combo box, Closed.
         QTest::keyClick(child<QComboBox>(*inspector, "entityInspectorValveInitialStatus"), Qt::Key_End);
       },
       {"hydraulic.setValveInitialStatus"},
       [&] { return valve().initial_status == velto::model::HydraulicLinkValveInitialStatus::Closed; }},
      {"diameter",
       [&] { typeAndCommit("entityInspectorValveDiameter", "175"); },
       {"hydraulic.setValveDiameterMm"},
       [&] { return valve().diameter_mm == 175.0; }},
      {"minor loss",
       [&] { typeAndCommit("entityInspectorValveMinorLoss", "0.25"); },
       {"hydraulic.setValveMinorLoss"},
       [&] { return valve().minor_loss_coefficient == 0.25; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.act();
    EXPECT_EQ(row.operations, log.take());
    EXPECT_TRUE(row.stored());
  }

  // Typing a flow while another view turns the valve into a PRV: the typed text is dropped, the
  // pressure page shows the stored pressure, and no setting changes.
  auto* flow = child<UnitNumericSpinBox>(*inspector, "entityInspectorValveFlowSetting");
  // Return is not pressed here, so "99" stays pending in the editor when the type changes
  // underneath it.
  flow->setFocus();
  QTest::keyClick(flow, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(flow, QStringLiteral("99"));
  ASSERT_TRUE(data->setValveType(uuid, HydraulicLinkValveType::PRV));
  // The pending text must be gone by the time the page is swapped. An editor that loses focus
  // commits its text, so 99 could otherwise end up as the flow of a valve that now shows a
  // pressure.
  EXPECT_FALSE(flow->pendingText().has_value());
  EXPECT_EQ(QStringLiteral("Pressure Setting"),
            child<QLabel>(*inspector, "entityInspectorValveSettingCaption")->text());
  EXPECT_EQ(45.5, child<UnitNumericSpinBox>(*inspector, "entityInspectorValvePressureSetting")->value());
  QTest::keyClick(flow, Qt::Key_Return);
  // 20.0 comes from the flow row above, so neither the page change nor the late Return stored the
  // 99.
  EXPECT_EQ(20.0, valve().setting_flow_m3_per_h);
  EXPECT_EQ(QStringList({"hydraulic.setValveType"}), log.take());
}

TEST_F(ValveInspector, BadStoredValuesAndAFractionalPositionUnit) {
  NetworkHydraulic network = valveNetwork(false);
  // Both casts produce numbers that the enums do not declare, as a damaged model could hold them.
  network.links_valves[6].initial_status = velto::model::HydraulicLinkValveInitialStatus(5);
  network.links_valves[0].type = HydraulicLinkValveType(9);
  const auto data = velto::test::modelOf(network);
  // The encoded network is compared again at the end. That catches a silent repair of the bad
  // values even if it bypassed the log.
  const QByteArray before = velto::model::ModelCodec<NetworkHydraulic>::encode(data->networkHydraulic());
  EditLog log(*data);

  EntityInspectorValve pcv(data.get(), network.links_valves[6], nullptr);
  EXPECT_EQ(0, child<QComboBox>(pcv, "entityInspectorValveInitialStatus")->currentIndex());
  auto* position = child<UnitNumericSpinBox>(pcv, "entityInspectorValvePositionSetting");
  EXPECT_EQ(QStringLiteral("\u00A0%"), position->suffix());
  // Editors follow a unit change while their page shows. This inspector is not shown, so the test
  // asks for the refresh itself.
  velto::test::useUnits(valveUnits(false, "1"));
  pcv.refreshValveMeasurements();
  EXPECT_EQ(QString(), position->suffix());
  // The stored 40 percent is 0.4 in the unit "1", which has no suffix.
  EXPECT_DOUBLE_EQ(0.4, position->value());

  // An undeclared type shows the first choice, no setting editor takes a value, none writes.
  EntityInspectorValve unknown(data.get(), network.links_valves[0], nullptr);
  EXPECT_EQ(0, child<QComboBox>(unknown, "entityInspectorValveType")->currentIndex());
  for (const char* name : {"entityInspectorValvePressureSetting", "entityInspectorValveFlowSetting",
                           "entityInspectorValveLossSetting", "entityInspectorValvePositionSetting"}) {
    // Calls the binding directly, without the widget. With type 9 the getter gives no value and
    // the setter refuses 1.0, for the editors of all four settings.
    EXPECT_FALSE(child<UnitNumericSpinBox>(unknown, name)->binding.getter().has_value()) << name;
    EXPECT_FALSE(child<UnitNumericSpinBox>(unknown, name)->binding.setter(1.0)) << name;
  }
  EXPECT_TRUE(log.operations.isEmpty());
  EXPECT_EQ(before, velto::model::ModelCodec<NetworkHydraulic>::encode(data->networkHydraulic()));
}

TEST_F(ValveInspector, TheDockShowsASelectedValveInSiUsAndArabic) {
  const auto data = velto::test::modelOf(valveNetwork(false));
  QMainWindow window;
  window.resize(1000, 900);
  auto* dock = new EntityInspectorDock(data.get(), &window);
  window.addDockWidget(Qt::RightDockWidgetArea, dock);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const HydraulicLinkValve target = data->networkHydraulic().links_valves.at(2);
  // The dock reacts to the selection in the model at once, since its current inspector is read
  // right afterwards.
  data->setSelectedUuid(InfrastructureEntity::Valve, target.uuid);
  auto* inspector = qobject_cast<EntityInspectorValve*>(dock->currentInspector());
  ASSERT_NE(nullptr, inspector);
  EditLog log(*data);
  QTabBar* bar = inspector->tabs()->tabBar();
  // The tab is changed by a real click at a position taken from the laid-out tab bar, which is one
  // reason to wait for the window first.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  auto* flow = child<UnitNumericSpinBox>(*inspector, "entityInspectorValveFlowSetting");
  ASSERT_TRUE(flow->isVisible());
  QTest::mouseClick(flow->findChild<QLineEdit*>(), Qt::LeftButton);
  QTest::keyClick(flow, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(flow, QStringLiteral("7"));
  QTest::keyClick(flow, Qt::Key_Tab);  // focus loss commits
  EXPECT_EQ(QStringList({"hydraulic.setValveSettingFlowM3PerH"}), log.take());
  EXPECT_EQ(7.0, data->valve(target.uuid)->setting_flow_m3_per_h);

  // Checks just that the picture was saved. Its content is not compared with anything.
  const auto shoot = [&](const char* name) {
    EXPECT_TRUE(
        velto::test::saveArtifact(window, QStringLiteral("entity_details_valve_") + QLatin1String(name)));
  };
  shoot("si");
  velto::test::useUnits(valveUnits(true));
  // No refresh is called here: the editor is on the visible page and must follow the new units by
  // itself.
  EXPECT_EQ(QStringLiteral("\u00A0US gal/min"), flow->suffix());
  shoot("us");
  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("ar")));
  velto::test::deliverLanguageChange();
  EXPECT_TRUE(inspector->isRightToLeft());
  shoot("ar");
  // Units and language change the display alone. The stored 7 m3/h reads as about 30.8 US gal/min,
  // and that rounded number must not be written back.
  EXPECT_TRUE(log.operations.isEmpty());
}

}  // namespace
