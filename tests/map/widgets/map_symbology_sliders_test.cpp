// The symbology sliders: tool tips with value, range and default, the junction slider's Off
// detent, the flow arrow mapping, the right-click reset and the language follow-up.

#include <velto/map/map_symbology_sliders.h>

#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "map_panels_test_support.h"
#include "settings_test_support.h"

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace {

using namespace velto::map;
using velto::map::test::MarkedLanguage;
using velto::map::test::toolTipLines;

QList<int> values(const QSignalSpy& spy) {
  QList<int> result;
  for (const QList<QVariant>& call : spy) {
    result << call.at(0).toInt();
  }
  return result;
}

// The junction slider of the examples: sizes 1 to 1000 in tenths of a metre, default 25.0 m.
void useMetreJunctionConfiguration(JunctionSizeSlider& slider) {
  const QSignalBlocker block(&slider);
  slider.minimumSize = 1;
  slider.maximumSize = 1000;
  slider.defaultSize = 250;
  slider.offDetent = 53;
  slider.suffix = QStringLiteral(" m");
  slider.scale = 0.1;
  slider.decimals = 1;
  slider.setRange(0, slider.positionMaximum());
  slider.setValue(slider.positionForSize(slider.defaultSize));
  slider.updateToolTip();
}

TEST(SymbologySliders, ToolTipsShowDescriptionValueRangeAndDefault) {
  SymbologySlider plain(1, 24, 3, QStringLiteral("Pipe size."), QStringLiteral(" px"), nullptr);
  plain.setValue(7);
  EXPECT_EQ(toolTipLines(&plain), (QStringList{"Pipe size.", "Current: 7 px", "Range: 1 px to 24 px",
                                               "Default: 3 px", "Right-click to reset."}));

  MapSymbologySlider scaled(25, 450, 150, QStringLiteral("Icons."), QStringLiteral(" ft"), nullptr, 3.28084,
                            1);
  EXPECT_EQ(toolTipLines(&scaled).mid(1, 3),
            (QStringList{"Current: 492.1 ft", "Range: 82.0 ft to 1476.4 ft", "Default: 492.1 ft"}));

  JunctionSizeSlider junction(4, 64, 12, QStringLiteral("Junctions."), QStringLiteral(" px"), nullptr);
  EXPECT_EQ(junction.maximum(), 64);
  EXPECT_EQ(junction.value(), 12);
  useMetreJunctionConfiguration(junction);
  EXPECT_EQ(junction.maximum(), 1053);
  EXPECT_EQ(junction.value(), 303);
  const QStringList lines = toolTipLines(&junction);
  ASSERT_EQ(lines.size(), 6);
  EXPECT_EQ(lines[0], "Junctions.");
  EXPECT_EQ(lines[2], "Current: 25.0 m");
  EXPECT_EQ(lines[3], "Active range: 0.1 m to 100.0 m");
  EXPECT_EQ(lines[4], "Default: 25.0 m");
  junction.setValue(0);
  EXPECT_EQ(toolTipLines(&junction)[2], "Current: Off");

  FlowDirectionSizeSlider flow(nullptr);
  EXPECT_EQ(toolTipLines(&flow)[2], "Current: 10 px");
  flow.setValue(0);
  EXPECT_EQ(toolTipLines(&flow)[2], "Current: Off");
  flow.setValue(19);
  EXPECT_EQ(toolTipLines(&flow)[2], "Current: 24 px");
}

TEST(SymbologySliders, JunctionPositionsAndSizes) {
  JunctionSizeSlider slider(4, 64, 12, QStringLiteral("Junctions."), QStringLiteral(" px"), nullptr);
  struct Case {
    int size;
    int position;
  };
  // Below 1 is Off; sizes below the minimum land on the first active position, above the
  // maximum on the last.
  for (const Case& c :
       {Case{0, 0}, Case{-3, 0}, Case{1, 4}, Case{4, 4}, Case{12, 12}, Case{64, 64}, Case{90, 64}}) {
    EXPECT_EQ(slider.positionForSize(c.size), c.position) << c.size;
  }
  for (const Case& c : {Case{0, 0}, Case{0, 3}, Case{4, 4}, Case{30, 30}, Case{64, 64}}) {
    slider.setValue(c.position);
    EXPECT_EQ(slider.sizeSteps(), c.size) << c.position;
  }
}

TEST(SymbologySliders, JunctionDetentFallsBackToOff) {
  JunctionSizeSlider slider(4, 64, 12, QStringLiteral("Junctions."), QStringLiteral(" px"), nullptr);
  slider.setValue(10);
  QSignalSpy spy(&slider, &QAbstractSlider::valueChanged);

  // A drag into the detent: 2 is emitted, and within it the snap to 0, which receivers
  // connected after the slider's own handler hear first.
  slider.setValue(2);
  EXPECT_EQ(values(spy), (QList<int>{0, 2}));
  EXPECT_EQ(slider.value(), 0);
  EXPECT_TRUE(slider.isOff());

  // From Off one keyboard step right stays Off; only a jump past the detent activates it.
  spy.clear();
  slider.setFocus();
  QTest::keyClick(&slider, Qt::Key_Right);
  EXPECT_EQ(values(spy), (QList<int>{0, 1}));
  EXPECT_EQ(slider.value(), 0);
  slider.setValue(4);
  EXPECT_EQ(slider.value(), 4);
  EXPECT_EQ(slider.sizeSteps(), 4);
}

TEST(SymbologySliders, FlowArrowPositionsMeanPixels) {
  FlowDirectionSizeSlider slider(nullptr);
  EXPECT_EQ(slider.minimum(), 0);
  EXPECT_EQ(slider.maximum(), 19);
  EXPECT_EQ(slider.value(), 5);
  for (const auto& [position, pixels] :
       {std::pair{0, 0}, std::pair{1, 6}, std::pair{5, 10}, std::pair{19, 24}}) {
    slider.setValue(position);
    EXPECT_EQ(slider.sizePixels(), pixels) << position;
  }
}

TEST(SymbologySliders, RightClickAndContextMenuResetToTheDefault) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<QSlider>()> make;
    int away;
    int defaultPosition;
  };
  const Case cases[] = {
      {"symbology", [] { return std::make_unique<SymbologySlider>(1, 24, 3, "d", " px", nullptr); }, 20, 3},
      {"map", [] { return std::make_unique<MapSymbologySlider>(5, 90, 20, "d", " px", nullptr); }, 60, 20},
      {"junction", [] { return std::make_unique<JunctionSizeSlider>(4, 64, 12, "d", " px", nullptr); }, 0,
       12},
      {"flow", [] { return std::make_unique<FlowDirectionSizeSlider>(nullptr); }, 19, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QSlider> slider = c.make();
    slider->resize(200, 24);
    slider->setValue(c.away);
    QTest::mousePress(slider.get(), Qt::RightButton, {}, QPoint(190, 12));
    EXPECT_EQ(slider->value(), c.defaultPosition);
    QTest::mouseRelease(slider.get(), Qt::RightButton, {}, QPoint(190, 12));

    // At the default a reset changes nothing, so nothing is emitted.
    QSignalSpy spy(slider.get(), &QAbstractSlider::valueChanged);
    QTest::mousePress(slider.get(), Qt::RightButton, {}, QPoint(10, 12));
    EXPECT_EQ(slider->value(), c.defaultPosition);
    EXPECT_EQ(spy.count(), 0);
    QTest::mouseRelease(slider.get(), Qt::RightButton, {}, QPoint(10, 12));

    slider->setValue(c.away);
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(5, 5), slider->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(slider.get(), &menu);
    EXPECT_TRUE(menu.isAccepted());
    EXPECT_EQ(slider->value(), c.defaultPosition);
  }
}

TEST(SymbologySliders, LanguageChangeRebuildsTheToolTips) {
  SymbologySlider plain(0, 100, 70, QStringLiteral("Solid centre."), QStringLiteral(" %"), nullptr);
  JunctionSizeSlider junction(4, 64, 12, QStringLiteral("Junctions."), QStringLiteral(" px"), nullptr);
  FlowDirectionSizeSlider flow(nullptr);
  MapSymbologySlider map(5, 90, 20, QStringLiteral("Icons."), QStringLiteral(" px"), nullptr);
  {
    MarkedLanguage monitorTexts("MapMonitorMenuWidget");
    // The template and the description are both translated.
    EXPECT_TRUE(plain.toolTip().startsWith("[xx] [xx] Solid centre.\nCurrent: 70 %"));
    EXPECT_TRUE(junction.toolTip().startsWith("[xx] [xx] Junctions.\nThe far-left detent"));
    EXPECT_TRUE(flow.toolTip().startsWith("[xx] Controls the flow-direction"));
  }
  EXPECT_TRUE(plain.toolTip().startsWith("Solid centre.\nCurrent: 70 %"));

  // The navigation panel's twin keeps its tool tip until its value changes; its description is
  // shown as its owner gave it.
  MarkedLanguage mapTexts("MapSymbologySlider");
  EXPECT_EQ(map.toolTip().left(7), "Icons.\n");
  map.setValue(21);
  EXPECT_TRUE(map.toolTip().startsWith("[xx] Icons.\nCurrent: 21 px")) << map.toolTip().toStdString();
}

}  // namespace
