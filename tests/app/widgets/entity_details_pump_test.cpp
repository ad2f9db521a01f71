// The pump inspector and its simple controls: what each input shows, one edit per user action,
// the controls table's rules, and a control edited among many keeping its focus across rebuilds.

#include <velto/app/widgets/entity_details_dock.h>
#include <velto/app/widgets/entity_details_pump.h>
#include <velto/app/widgets/group_box_collapsible.h>
#include <velto/app/widgets/unit_numeric_spin_box.h>
#include <velto/config/gui_language.h>
#include <velto/model/model_codec.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>

#include <functional>

#include "entity_details_test_support.h"
#include "settings_test_support.h"

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace {

using namespace velto::app;
using velto::model::HydraulicControlActionType;
using velto::model::HydraulicControlSimple;
using velto::model::HydraulicControlSimpleType;
using velto::model::HydraulicLinkPump;
using velto::model::NetworkHydraulic;
using velto::test::child;
using velto::test::EditLog;

QJsonObject pumpUnits(bool us, const char* energy = "kW.h") {
  QJsonObject units = us ? velto::test::usUnits() : velto::test::metricUnits();
  units.insert("power", us ? "hp" : "kW");
  units.insert("pump_speed_ratio", "1");
  units.insert("energy", energy);
  units.insert("water_level", us ? "ft" : "m");
  units.insert("elapsed_time", "s");
  return units;
}

class PumpInspector : public ::testing::Test {
protected:
  void SetUp() override {
    velto::test::useMemoryGuiStore();
    QLocale::setDefault(QLocale::c());
    velto::test::useUnits(pumpUnits(false));
    velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
    velto::test::deliverLanguageChange();
  }
  void TearDown() override {
    velto::test::useUnits(pumpUnits(false));
    velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
    velto::test::deliverLanguageChange();
  }
};

// J1 and J2 joined by the pump P1 and the pipe-less link L2; a disabled tank T1 before an
// enabled T2; a reservoir; one pattern and one efficiency curve; `controls` elapsed-time controls
// of the pump; three rules, two of them (one disabled) acting on the pump.
NetworkHydraulic pumpNetwork(int controls = 0) {
  NetworkHydraulic network;
  network.options_energy.currency_iso4217 = QStringLiteral("EUR");
  velto::test::addTwoJunctions(network);
  for (int i = 0; i < 2; ++i) {
    velto::model::HydraulicNodeTank tank;
    tank.id = QStringLiteral("T%1").arg(i + 1);
    tank.uuid = QUuid::createUuid();
    tank.metadata.enabled = i == 1;
    network.nodes_tanks << tank;
  }
  velto::model::HydraulicNodeReservoir reservoir;
  reservoir.id = QStringLiteral("R1");
  reservoir.uuid = QUuid::createUuid();
  network.nodes_reservoirs << reservoir;
  velto::model::HydraulicPatternTime pattern;
  pattern.id = QStringLiteral("PAT1");
  pattern.uuid = QUuid::createUuid();
  pattern.multipliers = {1.0};
  network.patterns_time << pattern;
  velto::model::HydraulicCurvePumpEfficiency efficiency;
  efficiency.id = QStringLiteral("E1");
  efficiency.uuid = QUuid::createUuid();
  network.curves_pump_efficiency << efficiency;
  HydraulicLinkPump pump;
  pump.id = QStringLiteral("P1");
  pump.uuid = QUuid::createUuid();
  pump.node_uuid_from = network.nodes_junctions.at(0).uuid;
  pump.node_uuid_to = network.nodes_junctions.at(1).uuid;
  pump.constant_power_kw = 15.0;
  network.links_pumps << pump;
  for (int i = 0; i < controls; ++i) {
    HydraulicControlSimple control;
    control.id = QStringLiteral("C%1").arg(i);
    control.uuid = QUuid::createUuid();
    control.type = HydraulicControlSimpleType::ElapsedTime;
    control.link_uuid = pump.uuid;
    control.action = HydraulicControlActionType::TurnOn;
    control.trigger_elapsed_time_s = quint64(3600 * i);
    network.controls_simple << control;
  }
  const QUuid other = QUuid::createUuid();
  for (int i = 0; i < 3; ++i) {
    velto::model::HydraulicControlRule rule;
    rule.id = QStringLiteral("R%1").arg(i);
    rule.uuid = QUuid::createUuid();
    rule.enabled = i != 2;
    velto::model::HydraulicControlRuleAction action;
    action.link_uuid = i == 1 ? other : pump.uuid;
    rule.actions_then << action;
    rule.actions_else << action;
    network.controls_rules << rule;
  }
  return network;
}

struct ShownPump {
  std::unique_ptr<HydraulicData> data;
  QWidget window;
  EntityInspectorPump* inspector = nullptr;

  explicit ShownPump(const NetworkHydraulic& network) : data(velto::test::modelOf(network)) {
    window.resize(700, 1000);
    inspector = new EntityInspectorPump(data.get(), data->networkHydraulic().links_pumps.first(), &window);
    inspector->resize(700, 1000);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    inspector->setCurrentTabIndex(1);
  }
  HydraulicLinkPump pump() const { return data->networkHydraulic().links_pumps.first(); }
  QList<HydraulicControlSimple> controls() const { return data->networkHydraulic().controls_simple; }
  QTableWidget* table() const { return inspector->pumpControlsTable(); }
  template <class T>
  T* cell(int row, int column) const {
    auto* widget = dynamic_cast<T*>(table()->cellWidget(row, column));
    EXPECT_NE(nullptr, widget) << row << ' ' << column;
    return widget;
  }
  // The model's change comes back on the next turn.
  void settle() const { QCoreApplication::processEvents(); }
};

void typeAndCommitPump(QWidget* editor, const QString& text) {
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
}

TEST_F(PumpInspector, InputsShowWhatThePumpStoresWithTheirSpecialTexts) {
  NetworkHydraulic network = pumpNetwork();
  HydraulicLinkPump& pump = network.links_pumps.first();
  pump.definition_type = velto::model::HydraulicLinkPumpDefinitionType::MultiPointCurve;
  pump.initial_speed_ratio = 0.0;
  pump.speed_pattern_uuid = QUuid::createUuid();  // deleted
  pump.constant_efficiency_percent = 75.0;
  pump.energy_price_input_type = velto::model::HydraulicLinkPumpEnergyPriceInputType::Pattern;
  ShownPump shown(network);
  EditLog log(*shown.data);
  auto* type = child<QComboBox>(*shown.inspector, "entityInspectorPumpType");
  EXPECT_EQ(QStringLiteral("Constant power"), type->currentText());
  EXPECT_FALSE(child<QWidget>(*shown.inspector, "entityInspectorPumpPower")->isVisible());
  EXPECT_EQ(QStringLiteral("0.00 × (off)"),
            child<UnitNumericSpinBox>(*shown.inspector, "entityInspectorPumpInitialSpeed")->text());
  auto* speedPattern = child<QComboBox>(*shown.inspector, "entityInspectorPumpSpeedPattern");
  EXPECT_EQ("[Missing Pattern] " + pump.speed_pattern_uuid.toString(QUuid::WithoutBraces),
            speedPattern->currentText());
  EXPECT_EQ(QStringLiteral("Fixed speed"), speedPattern->itemText(0));
  auto* efficiency = child<QComboBox>(*shown.inspector, "entityInspectorPumpEfficiency");
  EXPECT_EQ(QStringList({"Global", "Constant (75.0%)", "E1"}),
            QStringList({efficiency->itemText(0), efficiency->itemText(1), efficiency->itemText(2)}));
  // Price input 2 without a pattern: no missing item, "Global" selected.
  auto* price = child<QComboBox>(*shown.inspector, "entityInspectorPumpPricePattern");
  EXPECT_EQ(3, price->count());
  EXPECT_EQ(0, price->currentIndex());
  EXPECT_TRUE(log.operations.isEmpty());
  EXPECT_EQ(pump.speed_pattern_uuid, shown.pump().speed_pattern_uuid);

  // A constant-power pump of power 0 shows "Not configured".
  ASSERT_TRUE(shown.data->setPumpDefinitionType(
      pump.uuid, velto::model::HydraulicLinkPumpDefinitionType::ConstantPower));
  ASSERT_TRUE(shown.data->setPumpConstantPowerKw(pump.uuid, 0.0));
  shown.settle();
  auto* power = child<UnitNumericSpinBox>(*shown.inspector, "entityInspectorPumpPower");
  EXPECT_TRUE(power->isVisible());
  EXPECT_EQ(QStringLiteral("Not configured"), power->text());

  // The price editor takes a value only for a constant price, in every energy unit it can show.
  auto* priceEditor = child<UnitEnergyPriceSpinBox>(*shown.inspector, "entityInspectorPumpEnergyPrice");
  EXPECT_FALSE(priceEditor->isEnabled());
  ASSERT_TRUE(shown.data->setPumpEnergyPriceInput(
      pump.uuid, velto::model::HydraulicLinkPumpEnergyPriceInputType::Constant, {}));
  shown.settle();
  for (const char* energy : {"kW.h", "MJ", "J"}) {
    SCOPED_TRACE(energy);
    velto::test::useUnits(pumpUnits(false, energy));
    EXPECT_TRUE(priceEditor->isEnabled());
    EXPECT_TRUE(priceEditor->suffix().startsWith(QStringLiteral("\u00A0EUR/")));
  }
  velto::test::useUnits(pumpUnits(false));
  ASSERT_TRUE(shown.data->setPumpEnergyPriceInput(
      pump.uuid, velto::model::HydraulicLinkPumpEnergyPriceInputType::Global, {}));
  shown.settle();
  EXPECT_FALSE(priceEditor->isEnabled());
  EXPECT_FALSE(priceEditor->binding.setter(0.3));
}

TEST_F(PumpInspector, EveryUserActionIsOneEditOfItsOperation) {
  ShownPump shown(pumpNetwork());
  EditLog log(*shown.data);
  const auto combo = [&](const char* name) { return child<QComboBox>(*shown.inspector, name); };
  const QUuid pattern = shown.data->networkHydraulic().patterns_time.first().uuid;
  const QUuid curve = shown.data->networkHydraulic().curves_pump_efficiency.first().uuid;
  struct Row {
    const char* what;
    std::function<void()> act;
    QStringList operations;
    std::function<bool()> stored;
  };
  const std::vector<Row> rows = {
      {"power",
       [&] { typeAndCommitPump(child<QWidget>(*shown.inspector, "entityInspectorPumpPower"), "22.5"); },
       {"hydraulic.setPumpConstantPowerKw"},
       [&] { return shown.pump().constant_power_kw == 22.5; }},
      {"initial speed",
       [&] { typeAndCommitPump(child<QWidget>(*shown.inspector, "entityInspectorPumpInitialSpeed"), "0.8"); },
       {"hydraulic.setPumpInitialSpeed"},
       [&] { return shown.pump().initial_speed_ratio == 0.8; }},
      {"initial status",
       [&] { QTest::keyClick(combo("entityInspectorPumpInitialStatus"), Qt::Key_Down); },
       {"hydraulic.setPumpInitialStatus"},
       [&] { return shown.pump().initial_status == velto::model::HydraulicLinkPumpInitialStatus::Off; }},
      {"speed pattern",
       [&] { QTest::keyClick(combo("entityInspectorPumpSpeedPattern"), Qt::Key_Down); },
       {"hydraulic.setPumpSpeedPatternUuid"},
       [&] { return shown.pump().speed_pattern_uuid == pattern; }},
      {"efficiency curve",
       [&] { QTest::keyClick(combo("entityInspectorPumpEfficiency"), Qt::Key_End); },
       {"hydraulic.setPumpEfficiencyInput"},
       [&] { return shown.pump().efficiency_curve_uuid == curve; }},
      {"constant price",
       [&] { QTest::keyClick(combo("entityInspectorPumpPricePattern"), Qt::Key_Down); },
       {"hydraulic.setPumpEnergyPriceInput"},
       [&] {
         return shown.pump().energy_price_input_type ==
                velto::model::HydraulicLinkPumpEnergyPriceInputType::Constant;
       }},
      {"energy price",
       [&] { typeAndCommitPump(child<QWidget>(*shown.inspector, "entityInspectorPumpEnergyPrice"), "0.25"); },
       {"hydraulic.setPumpEnergyPricePerKwh"},
       [&] { return shown.pump().energy_price_per_kw_h == 0.25; }},
      {"type, while a power is half typed",
       [&] {
         auto* power = child<UnitNumericSpinBox>(*shown.inspector, "entityInspectorPumpPower");
         power->setFocus();
         QTest::keyClick(power, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClicks(power, QStringLiteral("99"));
         QTest::keyClick(combo("entityInspectorPumpType"), Qt::Key_Down);
       },
       {"hydraulic.setPumpDefinitionType"},
       [&] {
         auto* power = child<UnitNumericSpinBox>(*shown.inspector, "entityInspectorPumpPower");
         return shown.pump().definition_type ==
                    velto::model::HydraulicLinkPumpDefinitionType::OnePointCurve &&
                !power->isVisible() && !power->pendingText() && shown.pump().constant_power_kw == 22.5;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.act();
    shown.settle();
    EXPECT_EQ(row.operations, log.take());
    EXPECT_TRUE(row.stored());
  }
}

TEST_F(PumpInspector, ControlsAreAddedChangedAndRemovedByTheirRules) {
  ShownPump shown(pumpNetwork());
  const auto& network = shown.data->networkHydraulic();
  const QUuid tank2 = network.nodes_tanks.at(1).uuid;
  const QUuid junction = network.nodes_junctions.at(0).uuid;
  EditLog log(*shown.data);
  auto* rules = child<QLabel>(*shown.inspector, "entityInspectorPumpRuleSummary");
  EXPECT_FALSE(rules->isHidden());
  EXPECT_TRUE(rules->text().startsWith(QStringLiteral("2 rule-based control")));

  // Adding one control of each trigger type.
  auto* newType = child<QComboBox>(*shown.inspector, "entityInspectorPumpNewControlType");
  auto* add = child<QPushButton>(*shown.inspector, "entityInspectorPumpAddControl");
  for (int type = 0; type < 4; ++type) {
    newType->setCurrentIndex(type);
    QTest::mouseClick(add, Qt::LeftButton);
    shown.settle();
  }
  EXPECT_EQ(QStringList(4, "hydraulic.addPumpSimpleControl"), log.take());
  ASSERT_EQ(4, shown.table()->rowCount());
  const auto control = [&](int row) { return shown.controls().at(row); };
  EXPECT_EQ(tank2, control(0).trigger_node_uuid);  // the first enabled tank
  EXPECT_EQ(HydraulicControlActionType::TurnOn, control(0).action);
  EXPECT_EQ(HydraulicControlActionType::TurnOff, control(1).action);
  EXPECT_TRUE(control(2).trigger_node_uuid.isNull());
  EXPECT_EQ(QStringLiteral("\u2014"), shown.cell<QLabel>(2, 2)->text());
  EXPECT_TRUE(shown.cell<UnitNumericSpinBox>(0, 3)->suffix().endsWith(QStringLiteral(" level")));

  // The row's node becomes a junction: its threshold is a pressure.
  auto* nodes = shown.cell<QComboBox>(0, 2);
  nodes->setCurrentIndex(nodes->findData(junction, Qt::UserRole + 1));
  shown.settle();
  EXPECT_EQ(junction, control(0).trigger_node_uuid);
  EXPECT_TRUE(shown.cell<UnitNumericSpinBox>(0, 3)->suffix().endsWith(QStringLiteral(" pressure")));
  typeAndCommitPump(shown.cell<UnitNumericSpinBox>(0, 3), QStringLiteral("12.5"));
  shown.settle();
  EXPECT_EQ(12.5, control(0).trigger_pressure_head_m);
  EXPECT_EQ(0.0, control(0).trigger_water_level_m);

  // Type change rule: level to above keeps the node, to elapsed clears it, back picks the first.
  const auto setTrigger = [&](int row, int type) {
    shown.cell<QComboBox>(row, 1)->setCurrentIndex(type);
    shown.settle();
  };
  setTrigger(0, 1);
  EXPECT_EQ(junction, control(0).trigger_node_uuid);
  setTrigger(0, 2);
  EXPECT_TRUE(control(0).trigger_node_uuid.isNull());
  setTrigger(0, 0);
  EXPECT_EQ(tank2, control(0).trigger_node_uuid);
  EXPECT_EQ(12.5, control(0).trigger_pressure_head_m);  // thresholds stay

  // A node disabled elsewhere shows in the row's node list at the pump's next refresh.
  ASSERT_TRUE(shown.data->setNodeEnabled(tank2, false));
  ASSERT_TRUE(shown.data->setPumpInitialSpeed(shown.pump().uuid, 0.7));
  shown.settle();
  EXPECT_EQ("[Missing or disabled] " + tank2.toString(QUuid::WithoutBraces),
            shown.cell<QComboBox>(0, 2)->currentText());
  ASSERT_TRUE(shown.data->setNodeEnabled(tank2, true));
  ASSERT_TRUE(shown.data->setPumpInitialSpeed(shown.pump().uuid, 1.0));
  shown.settle();

  // Elapsed time: rounding and refusals.
  auto* elapsed = shown.cell<UnitNumericSpinBox>(2, 3);
  EXPECT_TRUE(elapsed->suffix().endsWith(QStringLiteral(" elapsed")));
  EXPECT_TRUE(elapsed->binding.setter(1.5));
  EXPECT_EQ(2u, control(2).trigger_elapsed_time_s);
  shown.settle();
  elapsed = shown.cell<UnitNumericSpinBox>(2, 3);
  for (double bad : {-1.0, 3e9, std::nan("")}) {
    EXPECT_FALSE(elapsed->binding.setter(bad)) << bad;
  }
  EXPECT_EQ(2u, control(2).trigger_elapsed_time_s);

  // Speed only for "Set speed"; the other actions clear it.
  EXPECT_FALSE(shown.cell<UnitNumericSpinBox>(1, 5)->isEnabled());
  shown.cell<QComboBox>(1, 4)->setCurrentIndex(2);
  shown.settle();
  EXPECT_EQ(1.0, control(1).setting.pump_speed_ratio);
  EXPECT_TRUE(shown.cell<UnitNumericSpinBox>(1, 5)->isEnabled());
  typeAndCommitPump(shown.cell<UnitNumericSpinBox>(1, 5), QStringLiteral("0.9"));
  shown.settle();
  EXPECT_EQ(0.9, control(1).setting.pump_speed_ratio);
  shown.cell<QComboBox>(1, 4)->setCurrentIndex(0);
  shown.settle();
  EXPECT_FALSE(control(1).setting.pump_speed_ratio.has_value());
  EXPECT_FALSE(shown.cell<UnitNumericSpinBox>(1, 5)->binding.setter(0.5));

  // Remove the first control.
  const QUuid first = control(0).uuid;
  log.take();
  QTest::mouseClick(shown.cell<QPushButton>(0, 6), Qt::LeftButton);
  shown.settle();
  EXPECT_EQ(QStringList({"hydraulic.removePumpSimpleControl"}), log.take());
  EXPECT_EQ(3, shown.table()->rowCount());
  EXPECT_NE(first, control(0).uuid);
}

TEST_F(PumpInspector, TimeOfDayWritesWhenItsEditingEnds) {
  NetworkHydraulic network = pumpNetwork();
  HydraulicControlSimple control;
  control.uuid = QUuid::createUuid();
  control.type = HydraulicControlSimpleType::TimeOfDay;
  control.link_uuid = network.links_pumps.first().uuid;
  control.trigger_time_of_day_s = 90000;
  network.controls_simple << control;
  ShownPump shown(network);
  EditLog log(*shown.data);
  auto* time = shown.cell<QTimeEdit>(0, 3);
  EXPECT_EQ(QStringLiteral("01:00:00"), time->text());
  time->setFocus();
  QTest::keyClick(time, Qt::Key_Return);  // ending an unchanged edit writes nothing
  EXPECT_TRUE(log.operations.isEmpty());
  QTest::keyClick(time, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(time, QStringLiteral("02:30:00"));
  EXPECT_TRUE(log.operations.isEmpty());  // no write per keystroke
  const quint64 typed = quint64(QTime(0, 0).secsTo(time->time()));
  EXPECT_NE(3600u, typed);
  QTest::keyClick(time, Qt::Key_Return);
  shown.settle();
  EXPECT_EQ(QStringList({"hydraulic.setPumpSimpleControl"}), log.take());
  EXPECT_EQ(typed, shown.controls().first().trigger_time_of_day_s);
  // The rebuilt cell has the focus back; a step writes at once.
  time = shown.cell<QTimeEdit>(0, 3);
  EXPECT_TRUE(time->hasFocus());
  QTest::keyClick(time, Qt::Key_Up);
  shown.settle();
  EXPECT_EQ(1, log.take().size());
  EXPECT_NE(typed, shown.controls().first().trigger_time_of_day_s);
}

TEST_F(PumpInspector, TheLastOfTwoHundredControlsIsEditedAndKeepsItsFocus) {
  ShownPump shown(pumpNetwork(200));
  ASSERT_EQ(200, shown.table()->rowCount());
  EditLog log(*shown.data);
  shown.table()->scrollToBottom();
  auto* elapsed = shown.cell<UnitNumericSpinBox>(199, 3);
  typeAndCommitPump(elapsed, QStringLiteral("7200"));
  shown.settle();
  EXPECT_EQ(QStringList({"hydraulic.setPumpSimpleControl"}), log.take());
  EXPECT_EQ(7200u, shown.controls().at(199).trigger_elapsed_time_s);
  EXPECT_TRUE(shown.cell<UnitNumericSpinBox>(199, 3)->hasFocus());
  // Three edits in one turn bring one refresh, on the next turn; the row keeps its editors.
  auto* before = shown.cell<QCheckBox>(0, 0);
  ASSERT_TRUE(shown.data->setPumpInitialSpeed(shown.pump().uuid, 0.5));
  ASSERT_TRUE(shown.data->setPumpInitialSpeed(shown.pump().uuid, 0.6));
  HydraulicControlSimple disabled = shown.controls().first();
  disabled.enabled = false;
  ASSERT_TRUE(shown.data->setPumpSimpleControl(shown.pump().uuid, disabled));
  EXPECT_TRUE(before->isChecked());
  shown.settle();
  EXPECT_EQ(before, shown.table()->cellWidget(0, 0));
  EXPECT_FALSE(before->isChecked());
  QTest::mouseClick(shown.cell<QPushButton>(199, 6), Qt::LeftButton);
  shown.settle();
  EXPECT_EQ(199, shown.table()->rowCount());
}

TEST_F(PumpInspector, OpeningPumpsOfTheSharedNetworksRecordsNoEdit) {
  for (const char* name : {"Net1.inp", "Net3.inp", "Net6.inp"}) {
    SCOPED_TRACE(name);
    const auto data = velto::test::modelOf(velto::test::sharedInpNetwork(name));
    const QByteArray before = velto::model::ModelCodec<NetworkHydraulic>::encode(data->networkHydraulic());
    EditLog log(*data);
    QWidget host;
    host.show();
    for (const HydraulicLinkPump& pump : data->networkHydraulic().links_pumps) {
      EntityInspectorPump inspector(data.get(), pump, &host);
      inspector.show();
      for (int tab = 0; tab < 5; ++tab) {
        inspector.setCurrentTabIndex(tab);
        QCoreApplication::processEvents();
      }
      velto::test::useUnits(pumpUnits(true));
      ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("de")));
      velto::test::deliverLanguageChange();
      velto::test::useUnits(pumpUnits(false));
      velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
      velto::test::deliverLanguageChange();
    }
    EXPECT_TRUE(log.operations.isEmpty());
    EXPECT_EQ(before, velto::model::ModelCodec<NetworkHydraulic>::encode(data->networkHydraulic()));
  }
}

TEST_F(PumpInspector, TheDockShowsASelectedPumpInSiUsAndArabic) {
  const auto data = velto::test::modelOf(pumpNetwork(2));
  QMainWindow window;
  window.resize(1000, 1000);
  auto* dock = new EntityInspectorDock(data.get(), &window);
  window.addDockWidget(Qt::RightDockWidgetArea, dock);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  data->setSelectedUuid(InfrastructureEntity::Pump, data->networkHydraulic().links_pumps.first().uuid);
  auto* inspector = qobject_cast<EntityInspectorPump*>(dock->currentInspector());
  ASSERT_NE(nullptr, inspector);
  EditLog log(*data);
  QTabBar* bar = inspector->tabs()->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  auto* power = child<UnitNumericSpinBox>(*inspector, "entityInspectorPumpPower");
  ASSERT_TRUE(power->isVisible());
  QTest::mouseClick(power->findChild<QLineEdit*>(), Qt::LeftButton);
  QTest::keyClick(power, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(power, QStringLiteral("30"));
  QTest::keyClick(power, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(QStringList({"hydraulic.setPumpConstantPowerKw"}), log.take());
  EXPECT_EQ(30.0, data->networkHydraulic().links_pumps.first().constant_power_kw);

  const auto shoot = [&](const char* name) {
    EXPECT_TRUE(
        velto::test::saveArtifact(window, QStringLiteral("entity_details_pump_") + QLatin1String(name)));
  };
  shoot("si");
  velto::test::useUnits(pumpUnits(true));
  EXPECT_NE(QStringLiteral("\u00A0kW"), power->suffix());
  shoot("us");
  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("ar")));
  velto::test::deliverLanguageChange();
  EXPECT_TRUE(inspector->isRightToLeft());
  shoot("ar");
  EXPECT_TRUE(log.operations.isEmpty());
}

}  // namespace
