// The pipe inspector: which roughness is editable per formula and mode, roughness derived from a
// material and the pipe's age, the measured-length override, reaction units and orders, one edit
// per user action, and the dock walked by a user.

#include <velto/app/widgets/entity_details_dock.h>
#include <velto/app/widgets/entity_details_pipe.h>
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
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

#include "entity_details_test_support.h"
#include "settings_test_support.h"

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace {

using namespace velto::app;
using velto::model::HydraulicHeadlossFormula;
using velto::model::HydraulicLinkPipe;
using velto::model::HydraulicPipeRoughnessMode;
using velto::model::NetworkHydraulic;
using velto::test::EditLog;

QJsonObject withPipeUnits(QJsonObject units, bool us) {
  units.insert("link_diameter", us ? "in" : "mm");
  units.insert("darcy_weisbach_roughness_height", us ? "millift" : "mm");
  units.insert("hazen_williams_roughness_coefficient", "1");
  units.insert("chezy_manning_roughness_coefficient", "1");
  units.insert("minor_loss_coefficient", "1");
  units.insert("first_order_bulk_reaction_coefficient", us ? "/h" : "/d");
  units.insert("first_order_wall_reaction_coefficient", us ? "ft/d" : "m/d");
  units.insert("zero_order_wall_reaction_coefficient", "mg/m2/d");
  return units;
}

QJsonObject siUnits() {
  return withPipeUnits(velto::test::metricUnits(), false);
}
QJsonObject usUnits() {
  return withPipeUnits(velto::test::usUnits(), true);
}

class PipeInspector : public ::testing::Test {
protected:
  void SetUp() override {
    velto::test::useMemoryGuiStore();
    QLocale::setDefault(QLocale::c());
    velto::test::useUnits(siUnits());
    velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
    velto::test::deliverLanguageChange();
  }
  void TearDown() override {
    velto::test::useUnits(siUnits());
    velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
    velto::test::deliverLanguageChange();
  }
};

// Two junctions joined by two pipes; the library holds one material with rows at ages 0 and 20.
// With `dangling`, the second pipe names a material the library does not hold.
NetworkHydraulic smallNetwork(HydraulicHeadlossFormula formula, bool dangling = false) {
  NetworkHydraulic network;
  network.options_hydraulic.headloss_formula = formula;
  velto::model::HydraulicPipeMaterial material;
  material.id = QStringLiteral("PVC");
  material.uuid = QUuid::createUuid();
  material.roughness_by_age = {{0, 150.0, 0.0015, 0.009}, {20, 120.0, 0.05, std::nullopt}};
  network.pipe_materials << material;
  velto::test::addTwoJunctions(network);
  for (int i = 0; i < 2; ++i) {
    HydraulicLinkPipe pipe;
    pipe.id = QStringLiteral("P%1").arg(i + 1);
    pipe.uuid = QUuid::createUuid();
    pipe.node_uuid_from = network.nodes_junctions.at(0).uuid;
    pipe.node_uuid_to = network.nodes_junctions.at(1).uuid;
    pipe.diameter_mm = 200.0;
    pipe.roughness_hazen_williams = 110.0;
    pipe.roughness_darcy_weisbach_mm = 0.2;
    pipe.roughness_chezy_manning = 0.012;
    pipe.material_uuid = i == 1 && dangling ? QUuid::createUuid() : material.uuid;
    network.links_pipes << pipe;
  }
  return network;
}

using velto::test::child;

UnitNumericSpinBox* spin(QWidget& root, const char* name) {
  return child<UnitNumericSpinBox>(root, name);
}

const char* const kRoughnessEditors[3] = {"entityInspectorPipeRoughnessHw", "entityInspectorPipeRoughnessDw",
                                          "entityInspectorPipeRoughnessCm"};

void typeAndCommit(QWidget* widget, const QString& text) {
  widget->setFocus();
  QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(widget, text);
  QTest::keyClick(widget, Qt::Key_Return);
}

TEST_F(PipeInspector, OpeningBrowsingAndSwitchingUnitsOrLanguageRecordsNoEdit) {
  struct Case {
    const char* name;
    NetworkHydraulic network;
    int stride;  // the large network is sampled
  };
  std::vector<Case> cases;
  cases.push_back({"Net1.inp", velto::test::sharedInpNetwork("Net1.inp"), 1});
  cases.push_back({"Net3.inp", velto::test::sharedInpNetwork("Net3.inp"), 1});
  cases.push_back({"Net6.inp", velto::test::sharedInpNetwork("Net6.inp"),
                   qEnvironmentVariableIsSet("VELTO_INSPECTOR_ALL_NODES") ? 1 : 53});
  cases.push_back({"generated", smallNetwork(HydraulicHeadlossFormula::DarcyWeisbach, true), 1});
  for (Case& current : cases) {
    SCOPED_TRACE(current.name);
    const auto data = velto::test::modelOf(current.network);
    const QByteArray before = velto::model::ModelCodec<NetworkHydraulic>::encode(data->networkHydraulic());
    EditLog log(*data);
    QWidget host;
    host.resize(400, 700);
    host.show();
    const auto& pipes = data->networkHydraulic().links_pipes;
    for (int index = 0; index < pipes.size(); index += current.stride) {
      EntityInspectorPipe inspector(data.get(), pipes.at(index), &host);
      inspector.onHeadlossFormulaChanged(velto::app::HeadlossFormula::DarcyWeisbach);
      if (index % 10 == 0) {
        inspector.show();
      }
      for (int tab = 0; tab < 5; ++tab) {
        inspector.setCurrentTabIndex(tab);
        QCoreApplication::processEvents();
      }
      for (GroupBoxCollapsible* group : inspector.findChildren<GroupBoxCollapsible*>()) {
        group->setCollapsed(true);
        group->setCollapsed(false);
      }
    }
    EntityInspectorPipe open(data.get(), pipes.last(), &host);
    open.show();
    velto::test::useUnits(usUnits());
    ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("de")));
    velto::test::deliverLanguageChange();
    velto::test::useUnits(siUnits());
    velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
    velto::test::deliverLanguageChange();
    EXPECT_EQ(QStringList(), log.operations);
    EXPECT_EQ(before, velto::model::ModelCodec<NetworkHydraulic>::encode(data->networkHydraulic()));
  }
}

TEST_F(PipeInspector, OnlyTheNetworksFormulaIsEditableAndNoneWhileDerived) {
  struct Case {
    HydraulicHeadlossFormula formula;
    HydraulicPipeRoughnessMode mode;
    std::array<bool, 3> editable;
  };
  const Case cases[] = {
      {HydraulicHeadlossFormula::HazenWilliams, HydraulicPipeRoughnessMode::Explicit, {true, false, false}},
      {HydraulicHeadlossFormula::DarcyWeisbach, HydraulicPipeRoughnessMode::Explicit, {false, true, false}},
      {HydraulicHeadlossFormula::ChezyManning, HydraulicPipeRoughnessMode::Explicit, {false, false, true}},
      {HydraulicHeadlossFormula::DarcyWeisbach,
       HydraulicPipeRoughnessMode::MaterialAge,
       {false, false, false}},
  };
  for (const Case& current : cases) {
    SCOPED_TRACE(int(current.formula) * 10 + int(current.mode));
    NetworkHydraulic network = smallNetwork(current.formula);
    network.links_pipes[0].roughness_mode = current.mode;
    const auto data = velto::test::modelOf(network);
    EntityInspectorPipe inspector(data.get(), data->networkHydraulic().links_pipes.first(), nullptr);
    EditLog log(*data);
    for (int formula = 0; formula < 3; ++formula) {
      UnitNumericSpinBox* editor = spin(inspector, kRoughnessEditors[formula]);
      const bool editable = current.editable[std::size_t(formula)];
      EXPECT_EQ(editable, editor->isEnabled()) << formula;
      EXPECT_EQ(!editable, editor->isReadOnly()) << formula;
      // The panel's setter refuses every formula but the network's, and all while derived.
      EXPECT_EQ(editable, editor->binding.setter(0.5 + formula)) << formula;
    }
    EXPECT_EQ(current.mode == HydraulicPipeRoughnessMode::Explicit ? 1 : 0, log.operations.size());
  }

  // The tool bar switches from Hazen-Williams to Darcy-Weisbach with the panel open.
  const auto data = velto::test::modelOf(smallNetwork(HydraulicHeadlossFormula::HazenWilliams));
  EntityInspectorPipe inspector(data.get(), data->networkHydraulic().links_pipes.first(), nullptr);
  inspector.onHeadlossFormulaChanged(velto::app::HeadlossFormula::HazenWilliams);
  UnitNumericSpinBox* hw = spin(inspector, kRoughnessEditors[0]);
  UnitNumericSpinBox* dw = spin(inspector, kRoughnessEditors[1]);
  EXPECT_EQ(QStringLiteral("Pipe roughness coefficient C<br>Used by the <b>Hazen-Williams</b> formula."),
            hw->toolTip());
  EXPECT_TRUE(dw->toolTip().startsWith(QStringLiteral("Select <b>Darcy-Weisbach</b>")));
  inspector.onHeadlossFormulaChanged(velto::app::HeadlossFormula::DarcyWeisbach);
  EXPECT_FALSE(hw->isEnabled());
  EXPECT_TRUE(hw->isReadOnly());
  EXPECT_TRUE(dw->isEnabled());
  EXPECT_FALSE(dw->isReadOnly());
  EXPECT_TRUE(hw->toolTip().startsWith(QStringLiteral("Select <b>Hazen-Williams</b>")));
  EXPECT_EQ(QStringLiteral("Absolute pipe roughness ε in the selected unit<br>Used by the "
                           "<b>Darcy-Weisbach</b> formula."),
            dw->toolTip());

  // Derived roughness keeps the derived-value note on every tool tip, also after a language change.
  ASSERT_TRUE(data->setPipeRoughnessMode(inspector.boundUuid(), HydraulicPipeRoughnessMode::MaterialAge));
  inspector.onHeadlossFormulaChanged(velto::app::HeadlossFormula::DarcyWeisbach);
  EXPECT_FALSE(dw->isEnabled());
  velto::test::deliverLanguageChange();
  for (const char* name : kRoughnessEditors) {
    EXPECT_TRUE(spin(inspector, name)
                    ->toolTip()
                    .endsWith(QStringLiteral(
                        "<br><br>Currently derived from the selected material and installation age.")))
        << name;
  }
}

TEST_F(PipeInspector, MaterialRoughnessFollowsThePipesAgeInCalendarYears) {
  NetworkHydraulic network = smallNetwork(HydraulicHeadlossFormula::HazenWilliams, true);
  network.links_pipes[0].roughness_mode = HydraulicPipeRoughnessMode::MaterialAge;
  network.links_pipes[1].roughness_mode = HydraulicPipeRoughnessMode::MaterialAge;
  const auto data = velto::test::modelOf(network);
  const QUuid uuid = network.links_pipes[0].uuid;
  struct Case {
    QDate installed;
    QDate today;
    std::array<double, 3> shown;  // NaN: "[Not available]"
  };
  const double none = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {QDate(2026, 3, 1), QDate(2026, 12, 18), {150.0, 0.0015, 0.009}},  // age 0: the age-0 row
      {QDate(2001, 3, 1), QDate(2026, 12, 18), {120.0, 0.05, 0.009}},    // age 25: the age-20 row
      // Calendar years only: 31 December to 1 January counts one year, so this is age 20.
      {QDate(2006, 12, 31), QDate(2026, 1, 1), {120.0, 0.05, 0.009}},
      {QDate(2007, 1, 1), QDate(2026, 12, 31), {150.0, 0.0015, 0.009}},  // age 19
      {QDate(2027, 1, 1), QDate(2026, 1, 1), {none, none, none}},        // installed in the future
  };
  for (const Case& current : cases) {
    SCOPED_TRACE(
        (current.installed.toString(Qt::ISODate) + QLatin1Char(' ') + current.today.toString(Qt::ISODate))
            .toStdString());
    ASSERT_TRUE(data->setLinkDateInstalled(uuid, current.installed));
    EntityInspectorPipe inspector(data.get(), *data->pipe(uuid), nullptr);
    inspector.setToday([&] { return current.today; });
    for (int formula = 0; formula < 3; ++formula) {
      UnitNumericSpinBox* editor = spin(inspector, kRoughnessEditors[formula]);
      EXPECT_FALSE(editor->isEnabled());
      EXPECT_TRUE(editor->isReadOnly());
      if (std::isnan(current.shown[std::size_t(formula)])) {
        EXPECT_EQ(QStringLiteral("[Not available]"), editor->text());
      } else {
        EXPECT_NEAR(current.shown[std::size_t(formula)], editor->value(), 1e-9) << formula;
      }
    }
  }

  // A material the library does not hold shows "[Not set]" and derives nothing.
  ASSERT_TRUE(data->setLinkDateInstalled(network.links_pipes[1].uuid, QDate(2020, 1, 1)));
  EntityInspectorPipe dangling(data.get(), network.links_pipes[1], nullptr);
  auto* material = child<QComboBox>(dangling, "entityInspectorPipeMaterial");
  EXPECT_EQ(0, material->currentIndex());
  EXPECT_EQ(QStringList({"[Not set]", "PVC"}), QStringList({material->itemText(0), material->itemText(1)}));
  EXPECT_EQ(2, material->count());
  EXPECT_EQ(QStringLiteral("[Not available]"), spin(dangling, kRoughnessEditors[0])->text());
}

TEST_F(PipeInspector, ReactionUnitsFollowTheOrdersAndUnusableOrdersLockTheEditors) {
  const auto data = velto::test::modelOf(smallNetwork(HydraulicHeadlossFormula::HazenWilliams));
  NetworkHydraulic network = data->networkHydraulic();
  const QUuid uuid = network.links_pipes[0].uuid;
  struct Bulk {
    double order;
    QString suffix;
    bool enabled;
  };
  const Bulk bulks[] = {
      {1.0, velto::units::NumericText::suffix(QStringLiteral("/d")), true},
      {0.0, velto::units::NumericText::suffix(QStringLiteral("(mg/L)/d")), true},
      {2.0, velto::units::NumericText::suffix(QStringLiteral("(mg/L)^-1/d")), true},
      {1.5, velto::units::NumericText::suffix(QStringLiteral("(mg/L)^-0.5/d")), true},
      {std::numeric_limits<double>::quiet_NaN(),
       velto::units::NumericText::suffix(QStringLiteral("invalid reaction order")), false},
  };
  for (const Bulk& bulk : bulks) {
    SCOPED_TRACE(bulk.order);
    network.links_pipes[0].override_bulk_reaction = true;
    network.links_pipes[0].bulk_reaction = {0.25, bulk.order};
    data->replaceNetworkHydraulic(network, {});
    EntityInspectorPipe inspector(data.get(), network.links_pipes[0], nullptr);
    UnitNumericSpinBox* editor = spin(inspector, "entityInspectorPipeBulkCoefficient");
    EXPECT_EQ(bulk.suffix, editor->suffix());
    EXPECT_EQ(bulk.enabled, editor->isEnabled());
    EXPECT_EQ(bulk.enabled, editor->binding.setter(0.5));
  }
  struct Wall {
    double order;
    int page;
    bool enabled;
    const char* toolTipStart;
  };
  const Wall walls[] = {
      {0.0, 1, true, "First-order wall reaction"},
      {1.0, 0, true, "First-order wall reaction"},
      {2.0, 0, false, "Unsupported wall reaction order"},
  };
  for (const Wall& wall : walls) {
    SCOPED_TRACE(wall.order);
    network.links_pipes[0].override_wall_reaction = true;
    network.links_pipes[0].wall_reaction = {0.75, wall.order};
    data->replaceNetworkHydraulic(network, {});
    EntityInspectorPipe inspector(data.get(), network.links_pipes[0], nullptr);
    auto* stack = child<QStackedWidget>(inspector, "entityInspectorPipeWallStack");
    EXPECT_EQ(wall.page, stack->currentIndex());
    EXPECT_EQ(wall.enabled, stack->isEnabled());
    EXPECT_TRUE(stack->toolTip().startsWith(QString::fromUtf8(wall.toolTipStart)));
    EXPECT_EQ(wall.enabled && wall.page == 1,
              spin(inspector, "entityInspectorPipeWallZeroOrder")->binding.setter(0.5));
    EXPECT_EQ(wall.enabled && wall.page == 0,
              spin(inspector, "entityInspectorPipeWallFirstOrder")->binding.setter(0.5));
  }

  // A change of order made elsewhere cancels a half-typed wall coefficient.
  network.links_pipes[0].wall_reaction = {0.75, 1.0};
  data->replaceNetworkHydraulic(network, {});
  QWidget window;
  auto* inspector = new EntityInspectorPipe(data.get(), network.links_pipes[0], &window);
  window.show();
  inspector->setCurrentTabIndex(3);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  UnitNumericSpinBox* first = spin(*inspector, "entityInspectorPipeWallFirstOrder");
  first->setFocus();
  QTest::keyClick(first, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(first, QStringLiteral("9"));
  EXPECT_TRUE(first->pendingText().has_value());
  network.links_pipes[0].wall_reaction.order = 0.0;
  data->replaceNetworkHydraulic(network, {});
  EXPECT_FALSE(first->pendingText().has_value());
  EXPECT_EQ(1, child<QStackedWidget>(*inspector, "entityInspectorPipeWallStack")->currentIndex());
  EXPECT_EQ(0.75, data->pipe(uuid)->wall_reaction.coefficient);
}

TEST_F(PipeInspector, EveryUserActionIsOneEditAndChangesFromElsewhereShowAtOnce) {
  const auto data = velto::test::modelOf(smallNetwork(HydraulicHeadlossFormula::HazenWilliams));
  const QUuid uuid = data->networkHydraulic().links_pipes.first().uuid;
  const QUuid material = data->networkHydraulic().pipe_materials.first().uuid;
  ASSERT_TRUE(data->setPipeMaterialUuid(uuid, QUuid()));
  QWidget window;
  window.resize(420, 900);
  auto* inspector = new EntityInspectorPipe(data.get(), *data->pipe(uuid), &window);
  inspector->resize(420, 900);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EditLog log(*data);
  const auto pipe = [&] { return *data->pipe(uuid); };
  const auto combo = [&](const char* name) { return child<QComboBox>(*inspector, name); };
  const auto check = [&](const char* name) { return child<QCheckBox>(*inspector, name); };
  const double calculated = pipe().length_calculated_m;

  struct Row {
    const char* what;
    int tab;
    std::function<void()> act;
    QStringList operations;
    std::function<bool()> stored;
  };
  const std::vector<Row> rows = {
      {"initial status",
       1,
       [&] { QTest::keyClick(combo("entityInspectorPipeInitialStatus"), Qt::Key_Down); },
       {"hydraulic.setPipeInitialStatus"},
       [&] { return pipe().initial_status == velto::model::HydraulicLinkPipeInitialStatus::Closed; }},
      {"diameter",
       1,
       [&] { typeAndCommit(spin(*inspector, "entityInspectorPipeDiameter"), QStringLiteral("250")); },
       {"hydraulic.pipe.diameter"},
       [&] { return pipe().diameter_mm == 250.0; }},
      {"calculated length (read-only)",
       1,
       [&] { typeAndCommit(spin(*inspector, "entityInspectorPipeCalculatedLength"), QStringLiteral("5")); },
       {},
       [&] { return pipe().length_calculated_m == calculated; }},
      {"measured length while the override is off",
       1,
       [&] { typeAndCommit(spin(*inspector, "entityInspectorPipeMeasuredLength"), QStringLiteral("5")); },
       {},
       [&] { return !pipe().length_measured_m; }},
      {"override on stores the calculated length",
       1,
       [&] { QTest::mouseClick(check("entityInspectorPipeMeasuredOverride"), Qt::LeftButton); },
       {"hydraulic.setPipeMeasuredLengthM"},
       [&] { return pipe().length_measured_m == calculated; }},
      {"measured length",
       1,
       [&] { typeAndCommit(spin(*inspector, "entityInspectorPipeMeasuredLength"), QStringLiteral("777")); },
       {"hydraulic.setPipeMeasuredLengthM"},
       [&] { return pipe().length_measured_m == 777.0; }},
      {"override off clears it and shows the calculated length",
       1,
       [&] { QTest::mouseClick(check("entityInspectorPipeMeasuredOverride"), Qt::LeftButton); },
       {"hydraulic.setPipeMeasuredLengthM"},
       [&] {
         UnitNumericSpinBox* measured = spin(*inspector, "entityInspectorPipeMeasuredLength");
         return !pipe().length_measured_m && !measured->isEnabled() &&
                std::abs(measured->value() - calculated) < 0.01;
       }},
      {"Hazen-Williams roughness",
       1,
       [&] { typeAndCommit(spin(*inspector, kRoughnessEditors[0]), QStringLiteral("95")); },
       {"hydraulic.setPipeRoughnessHw"},
       [&] { return pipe().roughness_hazen_williams == 95.0; }},
      {"Material + age without material is refused",
       1,
       [&] { QTest::keyClick(combo("entityInspectorPipeRoughnessMode"), Qt::Key_Down); },
       {},
       [&] {
         return pipe().roughness_mode == HydraulicPipeRoughnessMode::Explicit &&
                combo("entityInspectorPipeRoughnessMode")->currentIndex() == 0;
       }},
      {"material",
       1,
       [&] { QTest::keyClick(combo("entityInspectorPipeMaterial"), Qt::Key_Down); },
       {"hydraulic.setPipeMaterialUuid"},
       [&] { return pipe().material_uuid == material; }},
      {"Material + age",
       1,
       [&] { QTest::keyClick(combo("entityInspectorPipeRoughnessMode"), Qt::Key_Down); },
       {"hydraulic.setPipeRoughnessMode"},
       [&] { return pipe().roughness_mode == HydraulicPipeRoughnessMode::MaterialAge; }},
      {"[Not set] returns to Explicit",
       1,
       [&] { QTest::keyClick(combo("entityInspectorPipeMaterial"), Qt::Key_Up); },
       {"hydraulic.setPipeMaterialUuid"},
       [&] {
         return pipe().material_uuid.isNull() &&
                pipe().roughness_mode == HydraulicPipeRoughnessMode::Explicit &&
                combo("entityInspectorPipeRoughnessMode")->currentIndex() == 0;
       }},
      {"loss coefficient",
       1,
       [&] { typeAndCommit(spin(*inspector, "entityInspectorPipeMinorLoss"), QStringLiteral("0.5")); },
       {"hydraulic.setPipeMinorLoss"},
       [&] { return pipe().minor_loss_coefficient == 0.5; }},
      {"bulk coefficient while the override is off",
       3,
       [&] { typeAndCommit(spin(*inspector, "entityInspectorPipeBulkCoefficient"), QStringLiteral("-0.5")); },
       {},
       [&] { return pipe().bulk_reaction.coefficient == 0.0; }},
      {"bulk override",
       3,
       [&] { QTest::mouseClick(check("entityInspectorPipeOverrideBulk"), Qt::LeftButton); },
       {"hydraulic.setPipeOverrideBulkReaction"},
       [&] {
         return pipe().override_bulk_reaction &&
                spin(*inspector, "entityInspectorPipeBulkCoefficient")->isEnabled();
       }},
      {"bulk coefficient",
       3,
       [&] { typeAndCommit(spin(*inspector, "entityInspectorPipeBulkCoefficient"), QStringLiteral("-0.5")); },
       {"hydraulic.setPipeBulkReactionCoefficient"},
       [&] { return pipe().bulk_reaction.coefficient == -0.5; }},
      {"wall override",
       3,
       [&] { QTest::mouseClick(check("entityInspectorPipeOverrideWall"), Qt::LeftButton); },
       {"hydraulic.setPipeOverrideWallReaction"},
       [&] { return pipe().override_wall_reaction; }},
      {"first-order wall coefficient",
       3,
       [&] { typeAndCommit(spin(*inspector, "entityInspectorPipeWallFirstOrder"), QStringLiteral("-0.25")); },
       {"hydraulic.setPipeWallReactionCoefficient"},
       [&] { return pipe().wall_reaction.coefficient == -0.25; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    inspector->setCurrentTabIndex(row.tab);
    QCoreApplication::processEvents();
    row.act();
    EXPECT_EQ(row.operations, log.take());
    EXPECT_TRUE(row.stored());
  }

  // Unticking the bulk override (without moving the focus, as its shortcut would) while a value is
  // typed drops the typed text.
  UnitNumericSpinBox* bulk = spin(*inspector, "entityInspectorPipeBulkCoefficient");
  bulk->setFocus();
  QTest::keyClick(bulk, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(bulk, QStringLiteral("3"));
  check("entityInspectorPipeOverrideBulk")->click();
  EXPECT_EQ(QStringList({"hydraulic.setPipeOverrideBulkReaction"}), log.take());
  EXPECT_FALSE(bulk->pendingText().has_value());
  EXPECT_EQ(-0.5, pipe().bulk_reaction.coefficient);

  // Edits made elsewhere show at once.
  ASSERT_TRUE(data->setPipeDiameterMm(uuid, 321.0));
  ASSERT_TRUE(data->setPipeInitialStatus(uuid, velto::model::HydraulicLinkPipeInitialStatus::CheckValve));
  inspector->setCurrentTabIndex(1);
  EXPECT_EQ(321.0, spin(*inspector, "entityInspectorPipeDiameter")->value());
  EXPECT_EQ(2, combo("entityInspectorPipeInitialStatus")->currentIndex());

  // Bad input reaching the panel's setters is refused without an edit.
  EXPECT_FALSE(spin(*inspector, "entityInspectorPipeDiameter")->binding.setter(std::nan("")));
  EXPECT_FALSE(spin(*inspector, "entityInspectorPipeDiameter")
                   ->binding.setter(std::numeric_limits<double>::infinity()));
  EXPECT_EQ(321.0, pipe().diameter_mm);
  log.take();
  EXPECT_TRUE(log.operations.isEmpty());
}

// ---- the dock and looks ----

TEST_F(PipeInspector, TheDockShowsASelectedPipeAndAUserEditsIt) {
  const auto data = velto::test::modelOf(velto::test::sharedInpNetwork("Net1.inp"));
  const HydraulicLinkPipe target = data->networkHydraulic().links_pipes.at(3);
  QMainWindow window;
  window.resize(1000, 800);
  auto* dock = new EntityInspectorDock(data.get(), &window);
  window.addDockWidget(Qt::RightDockWidgetArea, dock);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  data->setSelectedUuid(InfrastructureEntity::Pipe, target.uuid);
  auto* inspector = qobject_cast<EntityInspectorPipe*>(dock->currentInspector());
  ASSERT_NE(nullptr, inspector);
  EXPECT_TRUE(dock->isVisible());
  EXPECT_EQ(QStringLiteral("<b>Pipe %1</b>").arg(target.id),
            inspector->findChild<QLabel*>(QStringLiteral("entityInspectorTitle"))->text());

  EditLog log(*data);
  QTabBar* bar = inspector->tabs()->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  UnitNumericSpinBox* diameter = spin(*inspector, "entityInspectorPipeDiameter");
  ASSERT_TRUE(diameter->isVisible());
  QTest::mouseClick(diameter->findChild<QLineEdit*>(), Qt::LeftButton);
  QTest::keyClick(diameter, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(diameter, QStringLiteral("123.4"));
  QTest::keyClick(diameter, Qt::Key_Enter);
  EXPECT_EQ(QStringList({"hydraulic.pipe.diameter"}), log.take());
  EXPECT_EQ(123.4, data->pipe(target.uuid)->diameter_mm);
  EXPECT_EQ(QStringLiteral("123.4\u00A0mm"), diameter->findChild<QLineEdit*>()->text());
}

// The endpoint rows' placeholders are interface texts and follow the language at once.
TEST_F(PipeInspector, EndpointPlaceholdersFollowTheLanguage) {
  NetworkHydraulic network = smallNetwork(HydraulicHeadlossFormula::HazenWilliams, true);
  network.links_pipes[0].node_uuid_from = QUuid();
  network.links_pipes[0].node_uuid_to =
      QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-0000000000ff}"));
  const auto data = velto::test::modelOf(network);
  EntityInspectorPipe inspector(data.get(), network.links_pipes[0], nullptr);
  auto* first = child<QLabel>(inspector, "entityInspectorEndpoint1");
  auto* second = child<QLabel>(inspector, "entityInspectorEndpoint2");
  EXPECT_EQ(QStringLiteral("[Not set]"), first->text());
  EXPECT_EQ(QStringLiteral("[Missing Node]"), second->text());
  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("de")));
  velto::test::deliverLanguageChange();
  EXPECT_EQ(QStringLiteral("[Nicht gesetzt]"), first->text());
  EXPECT_EQ(QStringLiteral("[Fehlender Knoten]"), second->text());
  velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
  velto::test::deliverLanguageChange();
  EXPECT_EQ(QStringLiteral("[Not set]"), first->text());
}

TEST_F(PipeInspector, ConfigurationInSiUsAndArabicWithGermanKeepingTypedText) {
  const auto data = velto::test::modelOf(velto::test::sharedInpNetwork("Net1.inp"));
  QWidget window;
  window.resize(380, 900);
  auto* inspector =
      new EntityInspectorPipe(data.get(), data->networkHydraulic().links_pipes.first(), &window);
  inspector->resize(380, 900);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  inspector->setCurrentTabIndex(1);
  EditLog log(*data);
  const auto shoot = [&](const char* name) {
    EXPECT_TRUE(
        velto::test::saveArtifact(window, QStringLiteral("entity_details_pipe_") + QLatin1String(name)));
  };
  UnitNumericSpinBox* diameter = spin(*inspector, "entityInspectorPipeDiameter");
  const double stored = data->networkHydraulic().links_pipes.first().diameter_mm;
  EXPECT_EQ(QStringLiteral("\u00A0mm"), diameter->suffix());
  shoot("si");
  velto::test::useUnits(usUnits());
  EXPECT_EQ(QStringLiteral("\u00A0in"), diameter->suffix());
  EXPECT_NEAR(stored / 25.4, diameter->value(), 0.05);
  shoot("us");
  velto::test::useUnits(siUnits());

  diameter->setFocus();
  QTest::keyClick(diameter, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(diameter, QStringLiteral("42"));
  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("de")));
  velto::test::deliverLanguageChange();
  EXPECT_EQ(QStringLiteral("42\u00A0mm"), diameter->findChild<QLineEdit*>()->text());
  EXPECT_NE(QStringLiteral("Geometry"),
            inspector->findChild<GroupBoxCollapsible*>(QStringLiteral("entityInspectorPipeGeometryGroup"))
                ->title());
  QTest::keyClick(diameter, Qt::Key_Escape);

  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("ar")));
  velto::test::deliverLanguageChange();
  EXPECT_TRUE(inspector->isRightToLeft());
  shoot("ar");
  EXPECT_TRUE(log.operations.isEmpty());
}

}  // namespace
