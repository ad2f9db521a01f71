#include <velto/app/gui_configuration.h>
#include <velto/app/hydraulic_data.h>
#include <velto/app/widgets/entity_map_legend_dock.h>
#include <velto/app/widgets/group_box_collapsible.h>
#include <velto/app/widgets/map_symbology_ramp_widget.h>
#include <velto/config/gui_language.h>
#include <velto/simulation/epanet_runner.h>
#include <velto/units/unit_profile_manager.h>

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

#include "settings_test_support.h"
#include "test_paths.h"

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace {

using namespace velto::app;
using velto::simulation::EpanetRunner;
using velto::simulation::WaterQualityAnalysisType;
using velto::simulation::WaterQualitySolverOptions;

void deliverEvents() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  QCoreApplication::processEvents();
}

void useUnits(const QJsonObject& units) {
  velto::units::UnitPresentationContext& context = velto::units::UnitProfileManager::instance().context;
  context.units = units;
  ++context.revision;
  context.callListeners();
}

// Net1 run through the engine with a water-age analysis, installed in a network model.
class LegendDockFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    const auto path = velto::test::sharedNetwork("Net1.inp");
    const auto imported = EpanetRunner().importInp(QString::fromStdString(path.string()));
    ASSERT_TRUE(imported.status.success);
    network_ = new velto::model::NetworkHydraulic(imported.network);
    velto::simulation::EpanetRunRequest request;
    request.network = *network_;
    WaterQualitySolverOptions age;
    age.analysis_type = WaterQualityAnalysisType::WaterAge;
    request.quality_runs = {age};
    run_ = new velto::simulation::EpanetResultRun(EpanetRunner().run(request));
    ASSERT_TRUE(run_->status.success) << run_->status.message.toStdString();
    ASSERT_EQ(1, run_->quality_results.size());
  }
  static void TearDownTestSuite() {
    delete network_;
    delete run_;
  }
  // The suite's network is read once, before its tests: each test asks again, to end where it is absent.
  void SetUp() override {
    VELTO_REQUIRE_SHARED_NETWORKS();
    velto::test::useMemoryGuiStore();
    // The dock takes its palettes from the process-wide record, which follows the fresh store only
    // once rebuilt (an earlier test of the program may have saved other palettes into it).
    velto::app::gui_configuration_detail::reloadCachedConfiguration();
    QLocale::setDefault(QLocale::c());
    useUnits({{"length", "m"},
              {"water_age", "h"},
              {"pressure_head", "m"},
              {"darcy_weisbach_roughness_height", "mm"}});
    data = std::make_unique<HydraulicData>();
    deliverEvents();  // the model's start-up, before any result is installed
    data->replaceNetworkHydraulic(*network_, {});
    data->setSimulationResultTimeline(run_->hydraulics);
    data->setWaterQualitySimulationResultTimelines({run_->quality_results.front().timeline});
    window = std::make_unique<QMainWindow>();
    window->resize(900, 700);
    dock = new EntityMapLegendDock(data.get(), window.get());
    window->addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->hide();
    window->show();
    deliverEvents();
  }

  static velto::model::NetworkHydraulic* network_;
  static velto::simulation::EpanetResultRun* run_;
  std::unique_ptr<HydraulicData> data;
  std::unique_ptr<QMainWindow> window;
  EntityMapLegendDock* dock = nullptr;
};

velto::model::NetworkHydraulic* LegendDockFixture::network_ = nullptr;
velto::simulation::EpanetResultRun* LegendDockFixture::run_ = nullptr;

TEST_F(LegendDockFixture, VisibleOnlyOnTheMonitorPageWithAMetric) {
  struct Case {
    bool active;
    VisualNode node;
    VisualLink link;
    VisualHeatmap heat;
    bool visible;
  };
  const Case cases[] = {
      {true, VisualNode::None, VisualLink::None, VisualHeatmap::None, false},
      {false, VisualNode::Pressure, VisualLink::Length, VisualHeatmap::Head, false},
      {true, VisualNode::Pressure, VisualLink::None, VisualHeatmap::None, true},
      {true, VisualNode::None, VisualLink::Length, VisualHeatmap::None, true},
      {true, VisualNode::None, VisualLink::None, VisualHeatmap::WaterAge, true},
  };
  for (const Case& c : cases) {
    dock->setMapMonitorActive(c.active);
    dock->showMapLegendNode(c.node);
    dock->showMapLegendLink(c.link);
    dock->showMapLegendHeatmap(c.heat);
    EXPECT_EQ(c.visible, dock->isVisible()) << int(c.node) << int(c.link) << int(c.heat) << c.active;
    EXPECT_EQ(c.node == VisualNode::None, dock->groupNode()->isCollapsed());
    EXPECT_EQ(c.link == VisualLink::None, dock->groupLink()->isCollapsed());
  }
  // Back to None: collapsed and titled again, the dock stays for the heat map.
  dock->showMapLegendHeatmap(VisualHeatmap::None);
  dock->showMapLegendNode(VisualNode::Pressure);
  dock->showMapLegendHeatmap(VisualHeatmap::Head);
  dock->showMapLegendNode(VisualNode::None);
  EXPECT_EQ("Node Legend", dock->groupNode()->title());
  EXPECT_TRUE(dock->isVisible());
}

TEST_F(LegendDockFixture, HeightFollowsTheGroups) {
  dock->setMapMonitorActive(true);
  dock->showMapLegendNode(VisualNode::Pressure);
  QSignalSpy heights(dock, &EntityMapLegendDock::signalDockHeightPreferredChanged);
  deliverEvents();
  const int expanded = dock->dockHeightPreferred();
  dock->showMapLegendNode(VisualNode::None);
  dock->showMapLegendLink(VisualLink::Length);
  dock->showMapLegendLink(VisualLink::None);
  dock->showMapLegendHeatmap(VisualHeatmap::Head);
  dock->showMapLegendHeatmap(VisualHeatmap::None);
  deliverEvents();
  const int collapsed = dock->dockHeightPreferred();
  EXPECT_LT(collapsed, expanded);
  // Three title lines and the margins: no ramp height left in it.
  const int titles = dock->groupNode()->sizeHint().height() + dock->groupLink()->sizeHint().height() +
                     dock->groupHeatmap()->sizeHint().height();
  EXPECT_LE(collapsed,
            titles + 2 * 5 + 2 * 5 + dock->sizeHint().height() - dock->widget()->sizeHint().height());
  EXPECT_LT(collapsed, titles + 3 * 54);
  // Several requests in one turn: one signal per real change.
  EXPECT_EQ(heights.count(), 2);
}

TEST_F(LegendDockFixture, RangesTitlesAndUnitsOfNet1) {
  dock->setMapMonitorActive(true);
  dock->showMapLegendLink(VisualLink::Length);
  MapSymbologyRampWidget* link = dock->rampLink();
  EXPECT_EQ("Link \u00B7 Length [km]", dock->groupLink()->title());
  EXPECT_GT(link->rangeMaximum, 1.0);  // Net1's pipes run to kilometres
  EXPECT_LT(link->rangeMaximum, 10.0);
  const double kilometres = link->rangeMaximum;
  useUnits({{"length", "ft"}});
  EXPECT_EQ("Link \u00B7 Length [mi]", dock->groupLink()->title());
  EXPECT_NEAR(kilometres / 1.609344, link->rangeMaximum, 1e-9);
  EXPECT_TRUE(link->toolTip().contains(" mi"));

  dock->showMapLegendLink(VisualLink::Roughness);
  EXPECT_EQ("Link \u00B7 Hazen-Williams C", dock->groupLink()->title());
  EXPECT_EQ(100.0, link->rangeMinimum);
  velto::model::NetworkHydraulic darcy = *network_;
  darcy.options_hydraulic.headloss_formula = velto::model::HydraulicHeadlossFormula::DarcyWeisbach;
  data->replaceNetworkHydraulic(darcy, {});
  EXPECT_TRUE(dock->groupLink()->title().startsWith("Link \u00B7 Absolute Roughness \u03B5 ["));
}

TEST_F(LegendDockFixture, WaterAgeLegendsFollowTheStep) {
  dock->setMapMonitorActive(true);
  dock->showMapLegendNode(VisualNode::WaterAge);
  dock->showMapLegendHeatmap(VisualHeatmap::WaterAge);
  ASSERT_TRUE(data->hasSimulationResults());
  ASSERT_TRUE(data->setCurrentSimulationResultIndex(0));
  const double first = dock->rampNode()->rangeMaximum;
  const int last = int(run_->hydraulics.results.size()) - 1;
  ASSERT_TRUE(data->setCurrentSimulationResultIndex(last));
  EXPECT_GT(dock->rampNode()->rangeMaximum, first);  // water ages over the day
  EXPECT_EQ(dock->rampNode()->rangeMaximum, dock->rampHeatmap()->rangeMaximum);
  EXPECT_EQ("Node \u00B7 Water Age [h]", dock->groupNode()->title());
}

TEST_F(LegendDockFixture, MenuChoicesAreReportedAndOutsideChangesAreSilent) {
  dock->setMapMonitorActive(true);
  dock->showMapLegendLink(VisualLink::Diameter);
  deliverEvents();
  QSignalSpy selected(dock, &EntityMapLegendDock::signalLinkPaletteSelected);
  MapSymbologyRampWidget* link = dock->rampLink();
  ASSERT_EQ(velto::app::NetworkSymbologyPalette::Batlow, link->palette);
  QTest::mouseClick(link, Qt::LeftButton, {}, link->rampRect().center().toPoint());
  QMenu* menu = link->findChild<QMenu*>();
  ASSERT_NE(nullptr, menu);
  menu->findChild<QToolButton*>("velto_palette_flip_7")->click();
  ASSERT_EQ(1, selected.count());
  EXPECT_EQ(velto::app::NetworkSymbologyPalette::Batlow,
            selected.at(0).at(0).value<velto::app::NetworkSymbologyPalette>());
  EXPECT_TRUE(selected.at(0).at(1).toBool());
  dock->setLinkPalette(velto::app::NetworkSymbologyPalette::Batlow, true);
  dock->setLinkPalette(velto::app::NetworkSymbologyPalette::Magma, false);
  EXPECT_EQ(1, selected.count());
  EXPECT_EQ(velto::app::NetworkSymbologyPalette::Magma, link->palette);
}

TEST_F(LegendDockFixture, ALiveLanguageSwitchRetitlesEverything) {
  dock->setMapMonitorActive(true);
  dock->showMapLegendNode(VisualNode::Pressure);
  dock->showMapLegendLink(VisualLink::Length);
  dock->showMapLegendHeatmap(VisualHeatmap::None);
  deliverEvents();
  const QString englishTip = dock->rampNode()->toolTip();
  const QDir screenshots(QString::fromStdString(velto::test::screenshotDir("legend_dock").string()));
  dock->grab().save(screenshots.filePath(QStringLiteral("legend_dock_en.png")));
  struct Case {
    const char* code;
    Qt::LayoutDirection direction;
  };
  for (const Case c : {Case{"de", Qt::LeftToRight}, Case{"ar", Qt::RightToLeft}}) {
    ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QString::fromLatin1(c.code)));
    deliverEvents();
    EXPECT_NE("Map Symbology Legend", dock->windowTitle()) << c.code;
    EXPECT_NE("Heatmap Overlay", dock->groupHeatmap()->title()) << c.code;
    EXPECT_FALSE(dock->groupNode()->title().contains("Pressure")) << c.code;
    EXPECT_NE(englishTip, dock->rampNode()->toolTip()) << c.code;
    EXPECT_EQ(c.direction, dock->layoutDirection()) << c.code;
    dock->grab().save(screenshots.filePath(QStringLiteral("legend_dock_%1.png").arg(c.code)));
  }
  velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
  deliverEvents();
  EXPECT_EQ("Map Symbology Legend", dock->windowTitle());
}

}  // namespace
