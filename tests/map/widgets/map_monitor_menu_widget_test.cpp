// The monitor symbology panel: its sizes and units as signals without echoes, the per-unit sizes
// that come back on a unit switch, the metric groups, and the water-quality labels after display
// unit and language changes.

#include <velto/app/widgets/group_box_collapsible.h>
#include <velto/config/gui_language.h>
#include <velto/map/map_monitor_menu_widget.h>
#include <velto/map/map_navigation_widget.h>
#include <velto/map/map_symbology_sliders.h>
#include <velto/map/map_widget.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

#include "map_panels_test_support.h"
#include "settings_test_support.h"

namespace {

using namespace velto::map;
using velto::app::HeatmapRadiusUnit;
using velto::app::NetworkSymbologySizeUnit;
using velto::app::VisualHeatmap;
using velto::app::VisualLink;
using velto::app::VisualNode;
using velto::map::test::MarkedLanguage;
using velto::map::test::toolTipLines;
using velto::map::test::useDisplayUnits;

// Serves both unit types, which are cast to int: 0 is metres and any other value pixels.
// chooseUnit() takes the same numbers.
QString unitName(int unit) {
  return unit == 0 ? QStringLiteral("m") : QStringLiteral("px");
}

// A panel over its own map, every panel signal written to one log in emission order.
struct MonitorPanel {
  // The map points to the model and the panel to the map, so they are declared in this order, and
  // the panel is destroyed before both.
  MapModel model;
  MapWidget map{&model, nullptr, nullptr};
  std::unique_ptr<MapMonitorMenuWidget> panel = std::make_unique<MapMonitorMenuWidget>(&map);
  QStringList log;

  // The connections are made once the panel exists, so the log holds what is emitted after its
  // construction.
  MonitorPanel() {
    MapMonitorMenuWidget* p = panel.get();
    const auto add = [this](QString entry) { log << entry; };
    QObject::connect(p, &MapMonitorMenuWidget::signalNodeVisualClicked,
                     [add](VisualNode v) { add(QStringLiteral("node metric %1").arg(int(v))); });
    QObject::connect(p, &MapMonitorMenuWidget::signalLinkVisualClicked,
                     [add](VisualLink v) { add(QStringLiteral("link metric %1").arg(int(v))); });
    QObject::connect(p, &MapMonitorMenuWidget::signalHeatmapVisualClicked,
                     [add](VisualHeatmap v) { add(QStringLiteral("heatmap metric %1").arg(int(v))); });
    QObject::connect(p, &MapMonitorMenuWidget::signalNodeSizeUnitChanged,
                     [add](NetworkSymbologySizeUnit u) { add("node unit " + unitName(int(u))); });
    QObject::connect(p, &MapMonitorMenuWidget::signalNodeSizeChanged,
                     [add](NetworkSymbologySizeUnit u, double s) {
                       // arg() writes a double in its shortest form, so a size of 30 is logged as
                       // "30" and one of 45 metres as "45", without decimals.
                       add(QStringLiteral("node size %1 %2").arg(unitName(int(u))).arg(s));
                     });
    QObject::connect(p, &MapMonitorMenuWidget::signalNodeDeclutteringChanged,
                     [add](bool on) { add(QStringLiteral("declutter %1").arg(int(on))); });
    QObject::connect(p, &MapMonitorMenuWidget::signalLinkThicknessUnitChanged,
                     [add](NetworkSymbologySizeUnit u) { add("link unit " + unitName(int(u))); });
    QObject::connect(p, &MapMonitorMenuWidget::signalLinkThicknessChanged,
                     [add](NetworkSymbologySizeUnit u, double s) {
                       add(QStringLiteral("link size %1 %2").arg(unitName(int(u))).arg(s));
                     });
    QObject::connect(p, &MapMonitorMenuWidget::signalFlowDirectionSizeChanged,
                     [add](int px) { add(QStringLiteral("flow %1").arg(px)); });
    QObject::connect(p, &MapMonitorMenuWidget::signalHeatmapRadiusUnitChanged,
                     [add](HeatmapRadiusUnit u) { add("radius unit " + unitName(int(u))); });
    QObject::connect(p, &MapMonitorMenuWidget::signalHeatmapRadiusChanged, [add](HeatmapRadiusUnit u, int r) {
      add(QStringLiteral("radius %1 %2").arg(unitName(int(u))).arg(r));
    });
    QObject::connect(p, &MapMonitorMenuWidget::signalHeatmapSolidCenterChanged,
                     [add](int v) { add(QStringLiteral("solid %1").arg(v)); });
    QObject::connect(p, &MapMonitorMenuWidget::signalHeatmapOpacityChanged,
                     [add](int v) { add(QStringLiteral("heatmap opacity %1").arg(v)); });
  }

  // Hands over the log and empties it, so each comparison sees only the signals since the last
  // call. A test also calls it just to drop signals it does not care about.
  QStringList take() { return std::exchange(log, {}); }
  // Finds the entry by its data and not by its text or position, so it does not depend on the
  // language or on the order of the entries.
  static void chooseUnit(QComboBox* combo, int unit) { combo->setCurrentIndex(combo->findData(unit)); }
};

class MapMonitorMenuWidgetTest : public ::testing::Test {
protected:
  // Store and display units are set before a panel exists, so the expected defaults and labels do
  // not depend on the machine or on an earlier test.
  void SetUp() override {
    velto::test::useMemoryGuiStore();
    useDisplayUnits(velto::map::test::metricDisplayUnits());
  }
};

TEST_F(MapMonitorMenuWidgetTest, StartsAtTheDefaultsWithoutEmitting) {
  MonitorPanel m;
  // Lets work that was put off to the event loop run first, so a late signal would also show up in
  // the log.
  QCoreApplication::processEvents();
  EXPECT_TRUE(m.log.isEmpty());
  EXPECT_EQ(m.panel->width(), 210);
  EXPECT_EQ(m.panel->mapNavigationWidget()->canvasMode(), MapNavigationWidget::CanvasMode::Monitor);

  struct Slider {
    const QSlider* slider;
    int minimum, maximum, value;
  };
  // These are slider positions, which are not always the size in the signal: the flow slider
  // stands at 5, and position 1 is reported as 6. The radius has 400 in metres, the others start
  // in pixels or percent.
  for (const Slider& s :
       {Slider{m.panel->junctionSizeSlider(), 0, 64, 12}, Slider{m.panel->pipeThicknessSlider(), 1, 24, 3},
        Slider{m.panel->flowDirectionSlider(), 0, 19, 5},
        Slider{m.panel->heatmapRadiusSlider(), 10, 1000, 400},
        Slider{m.panel->heatmapSolidCenterSlider(), 0, 100, 70},
        Slider{m.panel->heatmapOpacitySlider(), 0, 100, 75}}) {
    EXPECT_EQ(s.slider->minimum(), s.minimum);
    EXPECT_EQ(s.slider->maximum(), s.maximum);
    EXPECT_EQ(s.slider->value(), s.value);
  }
  EXPECT_EQ(m.panel->nodeSizeUnitCombo()->currentText(), "px");
  EXPECT_EQ(m.panel->linkThicknessUnitCombo()->currentText(), "px");
  EXPECT_EQ(m.panel->heatmapRadiusUnitCombo()->currentText(), "m");
  EXPECT_TRUE(m.panel->declutterBox()->isChecked());
  // Id 0 is None, so no metric is chosen at the start.
  for (QButtonGroup* group :
       {m.panel->nodeVisualGroup(), m.panel->linkVisualGroup(), m.panel->heatmapVisualGroup()}) {
    EXPECT_EQ(group->checkedId(), 0);
  }
  QStringList titles;
  for (auto* group : m.panel->findChildren<velto::app::GroupBoxCollapsible*>()) {
    titles << group->title();
    EXPECT_FALSE(group->isCollapsed());
  }
  // findChildren returns the groups in the order they were added to the panel. The later tests
  // rely on that order when they take entry 1 as Node Symbology.
  EXPECT_EQ(titles, (QStringList{"Visual Settings", "Node Symbology", "Link Symbology", "Heatmap"}));
}

TEST_F(MapMonitorMenuWidgetTest, JunctionSizeDetentAndUnits) {
  MonitorPanel m;
  JunctionSizeSlider* slider = m.panel->junctionSizeSlider();
  QComboBox* unit = m.panel->nodeSizeUnitCombo();
  // A plain move outside the detent makes exactly one signal, with the position itself as the size
  // in pixels.
  slider->setValue(30);
  EXPECT_EQ(m.take(), QStringList{"node size px 30"});

  // Into the detent: Off twice (the position and the snap), and no size stored.
  slider->setValue(2);
  EXPECT_EQ(m.take(), (QStringList{"node size px 0", "node size px 0"}));
  // Leaves the detent again, so that the unit switch below starts from a real size and not from
  // Off. The signals of this step are dropped.
  slider->setValue(30);
  m.take();

  // 30 px, to metres (25.0 m at position 303) and back: only unit signals.
  MonitorPanel::chooseUnit(unit, 0);
  EXPECT_EQ(slider->maximum(), 1053);
  // The metre size has a value of its own and is not converted from the 30 pixels. The positions
  // fit (position - 53) / 10: 303 gives 25.0 m, and 503 below gives 45 m.
  EXPECT_EQ(slider->value(), 303);
  EXPECT_EQ(toolTipLines(slider)[2], "Current: 25.0 m");
  EXPECT_EQ(m.take(), QStringList{"node unit m"});
  slider->setValue(503);
  EXPECT_EQ(m.take(), QStringList{"node size m 45"});
  MonitorPanel::chooseUnit(unit, 1);
  EXPECT_EQ(slider->maximum(), 64);
  // The pixel size returns unchanged although the metre size was moved meanwhile, and the switch
  // reports only the unit.
  EXPECT_EQ(slider->value(), 30);
  EXPECT_EQ(m.take(), QStringList{"node unit px"});
  MonitorPanel::chooseUnit(unit, 0);
  // The metre size set before the round trip is remembered too.
  EXPECT_EQ(slider->value(), 503);

  // Off stays Off in both units.
  slider->setValue(0);
  m.take();
  MonitorPanel::chooseUnit(unit, 1);
  EXPECT_EQ(slider->value(), 0);
  MonitorPanel::chooseUnit(unit, 0);
  EXPECT_EQ(slider->value(), 0);
  EXPECT_EQ(m.take(), (QStringList{"node unit px", "node unit m"}));
}

TEST_F(MapMonitorMenuWidgetTest, PipeThicknessAndRadiusRememberTheirSizePerUnit) {
  MonitorPanel m;
  SymbologySlider* pipe = m.panel->pipeThicknessSlider();
  MonitorPanel::chooseUnit(m.panel->linkThicknessUnitCombo(), 0);
  // In metres one step is a centimetre, so 5000 is the 50.00 m of the tool tip, 1250 is 12.50 m,
  // and 2000 is reported as 20.
  EXPECT_EQ(pipe->maximum(), 5000);
  EXPECT_EQ(pipe->value(), 1250);
  // mid(1, 2) takes the second and third lines of the tool tip and skips the description in front
  // of them.
  EXPECT_EQ(toolTipLines(pipe).mid(1, 2), (QStringList{"Current: 12.50 m", "Range: 0.01 m to 50.00 m"}));
  pipe->setValue(2000);
  EXPECT_EQ(m.take(), (QStringList{"link unit m", "link size m 20"}));
  MonitorPanel::chooseUnit(m.panel->linkThicknessUnitCombo(), 1);
  // The pixel value was not touched, so the default of 3 comes back, and the next switch finds the
  // 2000 again.
  EXPECT_EQ(pipe->value(), 3);
  MonitorPanel::chooseUnit(m.panel->linkThicknessUnitCombo(), 0);
  EXPECT_EQ(pipe->value(), 2000);
  m.take();

  SymbologySlider* radius = m.panel->heatmapRadiusSlider();
  MonitorPanel::chooseUnit(m.panel->heatmapRadiusUnitCombo(), 1);
  EXPECT_EQ(radius->maximum(), 250);
  EXPECT_EQ(radius->value(), 50);
  radius->setValue(300);  // beyond the pixel range
  // The slider limits the value to its maximum, so the signal carries 250 and not the 300 that was
  // asked for.
  EXPECT_EQ(radius->value(), 250);
  MonitorPanel::chooseUnit(m.panel->heatmapRadiusUnitCombo(), 0);
  // The change to 250 pixels has left the metre radius at its default of 400.
  EXPECT_EQ(radius->value(), 400);
  EXPECT_EQ(m.take(), (QStringList{"radius unit px", "radius px 250", "radius unit m"}));
}

TEST_F(MapMonitorMenuWidgetTest, StraightSlidersAndTheDeclutterSwitch) {
  MonitorPanel m;
  FlowDirectionSizeSlider* flow = m.panel->flowDirectionSlider();
  // The slider starts at 5, so each position is a change. Position 0 turns the arrows' size to 0,
  // while 1 already means 6 pixels and 19 means 24, so the sizes from 1 to 5 cannot be chosen.
  for (int position : {1, 0, 19}) {
    flow->setValue(position);
  }
  m.panel->declutterBox()->setChecked(false);
  m.panel->heatmapSolidCenterSlider()->setValue(40);
  // Both values lie outside 0 to 100 and are cut to the nearest limit. As 100 and then 0 differ
  // from the value before, each still makes a signal.
  m.panel->heatmapOpacitySlider()->setValue(150);
  m.panel->heatmapOpacitySlider()->setValue(-5);
  EXPECT_EQ(m.take(), (QStringList{"flow 6", "flow 0", "flow 24", "declutter 0", "solid 40",
                                   "heatmap opacity 100", "heatmap opacity 0"}));
}

TEST_F(MapMonitorMenuWidgetTest, MetricButtonsEmitOnEveryClickButNotWhenSetBack) {
  MonitorPanel m;
  struct Case {
    QButtonGroup* group;
    int id;
    const char* emitted;
  };
  // The second row clicks a button that is already checked. The signal must follow the click and
  // not the change of state, or choosing the same metric again would go unnoticed.
  for (const Case& c : {Case{m.panel->nodeVisualGroup(), 8, "node metric 8"},
                        Case{m.panel->nodeVisualGroup(), 8, "node metric 8"},  // already checked
                        Case{m.panel->nodeVisualGroup(), 12, "node metric 12"},
                        Case{m.panel->linkVisualGroup(), 11, "link metric 11"},
                        Case{m.panel->heatmapVisualGroup(), 9, "heatmap metric 9"}}) {
    ASSERT_NE(c.group->button(c.id), nullptr) << c.emitted;
    c.group->button(c.id)->click();
    EXPECT_EQ(m.take(), QStringList{c.emitted});
    EXPECT_EQ(c.group->checkedId(), c.id);
  }
  EXPECT_EQ(m.panel->nodeVisualGroup()->buttons().size(), 13);
  EXPECT_EQ(m.panel->linkVisualGroup()->buttons().size(), 12);
  EXPECT_EQ(m.panel->heatmapVisualGroup()->buttons().size(), 13);

  // Setting a selection from code is the way back from the map to the panel, so it must move the
  // check mark without a signal. With one, the two could keep answering each other.
  m.panel->setNodeVisualSelection(VisualNode::Pressure);
  m.panel->setNodeVisualSelection(VisualNode::Pressure);
  m.panel->setLinkVisualSelection(VisualLink::Velocity);
  m.panel->setHeatmapVisualSelection(VisualHeatmap::None);
  EXPECT_EQ(m.panel->nodeVisualGroup()->checkedId(), 8);
  EXPECT_EQ(m.panel->linkVisualGroup()->checkedId(), 5);
  EXPECT_EQ(m.panel->heatmapVisualGroup()->checkedId(), 0);
  // No button has these ids, so the call is ignored and the previous choice stays checked.
  m.panel->setNodeVisualSelection(VisualNode(99));
  m.panel->setLinkVisualSelection(VisualLink(-1));
  EXPECT_EQ(m.panel->nodeVisualGroup()->checkedId(), 8);
  EXPECT_EQ(m.panel->linkVisualGroup()->checkedId(), 5);
  EXPECT_TRUE(m.log.isEmpty());
}

TEST_F(MapMonitorMenuWidgetTest, WaterQualityLabelsFollowUnitsAndLanguage) {
  MonitorPanel m;
  // isVisible() is true only when the parents are shown too, so without this call the visibility
  // checks below would fail for offered metrics as well.
  m.panel->show();
  // Collects texts in the order of the given ids. Water quality ids differ by group: 12, 9, 10 and
  // 11 for nodes and heatmap are 11, 8, 9 and 10 for links.
  const auto texts = [&](QButtonGroup* group, std::initializer_list<int> ids) {
    QStringList result;
    for (int id : ids) {
      result << group->button(id)->text();
    }
    return result;
  };
  const auto shown = [&](QButtonGroup* group, std::initializer_list<int> ids) {
    QList<bool> result;
    for (int id : ids) {
      result << group->button(id)->isVisible();
    }
    return result;
  };
  // Before a run nothing of water quality is offered; then what the run has, named by it.
  EXPECT_EQ(shown(m.panel->nodeVisualGroup(), {12, 9, 10, 11}), (QList<bool>{false, false, false, false}));
  m.panel->setWaterQualityOffer(true, QStringLiteral("Chlorine"), QStringLiteral("R1"));
  const QStringList metric{"Water Age [h]", "Chlorine [mg/L]", "Water from R1 [%]", "Lake Water [%]"};
  // The texts are read from hidden buttons too: Lake Water has its label although the checks below
  // expect it not to be shown.
  EXPECT_EQ(texts(m.panel->nodeVisualGroup(), {12, 9, 10, 11}), metric);
  EXPECT_EQ(texts(m.panel->linkVisualGroup(), {11, 8, 9, 10}), metric);
  EXPECT_EQ(texts(m.panel->heatmapVisualGroup(), {12, 9, 10, 11}), metric);
  for (QButtonGroup* group : {m.panel->nodeVisualGroup(), m.panel->heatmapVisualGroup()}) {
    EXPECT_EQ(shown(group, {12, 9, 10, 11}), (QList<bool>{true, true, true, false}));
  }
  EXPECT_EQ(shown(m.panel->linkVisualGroup(), {11, 8, 9, 10}), (QList<bool>{true, true, true, false}));

  // Starts from the metric set and replaces two entries, so only the labels of these two
  // quantities are expected to change.
  QJsonObject other = velto::map::test::metricDisplayUnits();
  other["water_age"] = "min";
  other["chemical_mass_concentration"] = "ug/L";
  useDisplayUnits(other);
  // The unit's display symbol, not its code.
  EXPECT_EQ(texts(m.panel->linkVisualGroup(), {11, 8}), (QStringList{"Water Age [min]", "Chlorine [µg/L]"}));

  {
    MarkedLanguage captions("LiveUiText");
    // The name is translated while the unit behind it follows the display units, so the changed
    // "min" survives the language change.
    EXPECT_EQ(texts(m.panel->nodeVisualGroup(), {8, 12}),
              (QStringList{"[xx] Pressure", "[xx] Water Age [min]"}));
    EXPECT_EQ(m.panel->findChildren<velto::app::GroupBoxCollapsible*>()[1]->title(), "[xx] Node Symbology");
    EXPECT_EQ(m.panel->declutterBox()->text(), "[xx] Declutter Overlapping Nodes");
  }
  {
    // Tool tips are looked up in another context than the captions, so they need a marker of their
    // own.
    MarkedLanguage toolTips("MapMonitorMenuWidget");
    EXPECT_TRUE(m.panel->nodeSizeUnitCombo()->toolTip().startsWith("[xx] Meters keep"));
    EXPECT_TRUE(m.panel->declutterBox()->toolTip().startsWith("[xx] Separates"));
    EXPECT_TRUE(
        m.panel->pipeThicknessSlider()->toolTip().startsWith("[xx] [xx] Sets rendered pipe thickness"));
  }
  // With the markers gone the plain caption is back, and the empty log shows that new units, texts
  // and offers did not pass for a choice by the user.
  EXPECT_EQ(m.panel->nodeVisualGroup()->button(8)->text(), "Pressure");
  EXPECT_TRUE(m.log.isEmpty());

  // A chosen metric the next run does not have goes back to None, and the map is told.
  m.panel->nodeVisualGroup()->button(10)->click();
  m.take();
  // An empty source name means the run has no such share, so the button with id 10 disappears
  // while it is the chosen one.
  m.panel->setWaterQualityOffer(true, QStringLiteral("Chlorine"), QString());
  EXPECT_FALSE(m.panel->nodeVisualGroup()->button(10)->isVisible());
  EXPECT_EQ(m.panel->nodeVisualGroup()->checkedId(), 0);
  // Unlike the setters above, this fallback does emit: the panel made the change itself, and the
  // map would otherwise go on showing a metric that is no longer offered.
  EXPECT_EQ(m.take(), QStringList{"node metric 0"});
}

// The shipped catalogues carry the panels' texts under the contexts the code looks them up in.
TEST_F(MapMonitorMenuWidgetTest, ShippedCatalogueTranslatesThePanels) {
  MonitorPanel m;
  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("de")));
  // The texts are read only after deliver(), here and after the switch back below.
  MarkedLanguage::deliver();
  EXPECT_EQ(m.panel->findChildren<velto::app::GroupBoxCollapsible*>()[1]->title(), "Knotensymbolik");
  EXPECT_EQ(m.panel->mapNavigationWidget()->findChildren<QLabel*>()[0]->text(), "Deckkraft");
  EXPECT_EQ(toolTipLines(m.panel->pipeThicknessSlider())[1], "Aktuell: 3 px");
  // The current size stands one line lower in the junction tool tip than in the pipe tool tip,
  // hence index 2 here and 1 above.
  EXPECT_EQ(toolTipLines(m.panel->junctionSizeSlider())[2], "Aktuell: 12 px");
  EXPECT_EQ(toolTipLines(m.panel->mapNavigationWidget()->iconSizeSlider())[1], "Aktuell: 20 px");
  EXPECT_TRUE(m.panel->nodeSizeUnitCombo()->toolTip().startsWith("Meter halten"));
  // The language belongs to the whole process, so English is set again before the test ends; tests
  // that run later compare English texts.
  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("en")));
  MarkedLanguage::deliver();
  EXPECT_EQ(m.panel->findChildren<velto::app::GroupBoxCollapsible*>()[1]->title(), "Node Symbology");
}

}  // namespace
