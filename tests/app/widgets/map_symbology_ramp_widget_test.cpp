#include <velto/app/widgets/group_box_collapsible.h>
#include <velto/app/widgets/map_symbology_ramp_widget.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "test_paths.h"

namespace {

using namespace velto::app;

QString rampScreenshotPath(const QString& name) {
  return QDir(QString::fromStdString(velto::test::screenshotDir("symbology_ramp").string()))
      .filePath(name + QStringLiteral(".png"));
}

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

const MapLegendMetrics::Descriptor& find(int kind, int metric, int formula = 0) {
  for (const MapLegendMetrics::Descriptor& d : MapLegendMetrics::descriptors) {
    if (d.kind == kind && d.metric == metric && d.headlossFormula == formula) {
      return d;
    }
  }
  throw std::logic_error("no descriptor");
}

TEST(MapSymbologyRampTest, ValuesUniformRangesAndTickCounts) {
  QLocale::setDefault(QLocale::c());
  const std::pair<double, const char*> values[] = {
      {0.0123, "0.0123"},  {1.234, "1.23"}, {123.4, "123"},  {999.6, "1.00e+03"},   {1234, "1.23e+03"},
      {0.001, "1.00e-03"}, {0.0, "0.00"},   {-2.5, "-2.50"}, {nan_value, "\u2014"},
  };
  for (const auto& [value, text] : values) {
    EXPECT_EQ(QString::fromUtf8(text), MapSymbologyRampWidget::formatValue(value)) << value;
  }
  EXPECT_TRUE(MapSymbologyRampWidget::isUniform(0, 0));
  EXPECT_TRUE(MapSymbologyRampWidget::isUniform(1000, 1000.0000000001));
  EXPECT_TRUE(MapSymbologyRampWidget::isUniform(0, 1e-13));
  EXPECT_FALSE(MapSymbologyRampWidget::isUniform(0, 1e-11));

  GroupBoxCollapsible box;
  MapSymbologyRampWidget ramp(nullptr, &box, "Node", "Node Legend");
  ramp.rangeMinimum = 0;
  ramp.rangeMaximum = 1;
  const QFontMetricsF metrics(ramp.font());
  const double label = metrics.horizontalAdvance("0.333") + 2;
  EXPECT_EQ(7, ramp.fittingTickCount(12 * label, metrics));
  EXPECT_EQ(5, ramp.fittingTickCount(6.5 * label, metrics));
  EXPECT_EQ(3, ramp.fittingTickCount(3.6 * label, metrics));
  EXPECT_EQ(3, ramp.fittingTickCount(label, metrics));  // even when three overlap
}

// Three ramps in a host window, as the legend dock holds them.
class RampFixture : public ::testing::Test {
protected:
  void SetUp() override {
    QLocale::setDefault(QLocale::c());
    host = std::make_unique<QWidget>();
    host->resize(380, 300);
    auto* layout = new QVBoxLayout(host.get());
    const char* names[][2] = {
        {"Node", "Node Legend"}, {"Link", "Link Legend"}, {"Heatmap", "Heatmap Overlay"}};
    for (const auto& name : names) {
      auto* box = new GroupBoxCollapsible(host.get());
      auto* boxLayout = new QVBoxLayout(box);
      auto* ramp = new MapSymbologyRampWidget(host.get(), box, name[0], name[1]);
      boxLayout->addWidget(ramp);
      layout->addWidget(box);
      ramps.push_back(ramp);
    }
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
  }
  void set(MapSymbologyRampWidget* ramp, double minimum, double maximum,
           velto::app::NetworkSymbologyPalette palette, bool flipped = false) {
    ramp->rangeMinimum = minimum;
    ramp->rangeMaximum = maximum;
    ramp->palette = palette;
    ramp->flipped = flipped;
    ramp->refreshTitle();
    ramp->updateToolTip();
    ramp->update();
  }
  QImage grab(const char* name) {
    const QImage image = host->grab().toImage();
    image.save(rampScreenshotPath(QString::fromLatin1(name)));
    return image;
  }
  // The colour in the middle of the ramp's height at a position from 0 to 1.
  QColor at(const QImage& image, MapSymbologyRampWidget* ramp, double position) {
    const QRectF r = ramp->rampRect();
    // The pixel whose centre is nearest to the position, inside the one-pixel outline.
    const double x = std::clamp(std::floor(r.x() + position * r.width()), r.x() + 1, r.right() - 2);
    const QPoint local(int(x), int(r.center().y()));
    return image.pixelColor(ramp->mapTo(host.get(), local) * host->devicePixelRatio());
  }
  static void expectNear(const QColor& expected, const QColor& actual, const char* what) {
    EXPECT_LE(std::abs(expected.red() - actual.red()), 2) << what << " " << actual.name().toStdString();
    EXPECT_LE(std::abs(expected.green() - actual.green()), 2) << what << " " << actual.name().toStdString();
    EXPECT_LE(std::abs(expected.blue() - actual.blue()), 2) << what << " " << actual.name().toStdString();
  }

  std::unique_ptr<QWidget> host;
  std::vector<MapSymbologyRampWidget*> ramps;
};

TEST_F(RampFixture, PaintsTheStopsFlippedUniformAndNoFiniteValues) {
  set(ramps[0], 0, 1, velto::app::NetworkSymbologyPalette::CoolWarm);
  set(ramps[1], 0, 100, velto::app::NetworkSymbologyPalette::Batlow, true);
  set(ramps[2], 5, 5, velto::app::NetworkSymbologyPalette::Viridis);
  const QImage image = grab("ramps");
  for (int k = 0; k <= 6; ++k) {
    // The two end stops lie on the outline: their nearest inner pixels are one and a half
    // pixels further in, and are compared with the palette's colour there.
    const QRectF r = ramps[0]->rampRect();
    const double t = k == 0 ? 1.5 / r.width() : k == 6 ? 1.0 - 2.5 / r.width() : k / 6.0;
    expectNear(networkSymbologyInterpolatedRampColor(t, velto::app::NetworkSymbologyPalette::CoolWarm, false),
               at(image, ramps[0], k / 6.0), "cool/warm");
    expectNear(networkSymbologyInterpolatedRampColor(t, velto::app::NetworkSymbologyPalette::Batlow, true),
               at(image, ramps[1], k / 6.0), "flipped batlow");
    expectNear(
        networkSymbologyInterpolatedRampColor(0.5, velto::app::NetworkSymbologyPalette::Viridis, false),
        at(image, ramps[2], t), "uniform");
  }
  EXPECT_TRUE(ramps[1]->toolTip().contains("Batlow \u00B7 flipped"));

  set(ramps[0], nan_value, 1, velto::app::NetworkSymbologyPalette::CoolWarm);
  const QImage empty = grab("no_finite_values");
  const QColor base = ramps[0]->QWidget::palette().color(QPalette::Current, QPalette::AlternateBase);
  expectNear(base, at(empty, ramps[0], 0.5), "no finite values");
}

TEST_F(RampFixture, TitlesAndToolTips) {
  MapSymbologyRampWidget* node = ramps[0];
  node->refreshTitle();
  EXPECT_EQ("Node Legend", node->groupBox->title());
  node->descriptor = &find(0, 8);
  node->unitSymbol = "m";
  node->refreshTitle();
  EXPECT_EQ("Node \u00B7 Pressure [m]", node->groupBox->title());
  ramps[1]->descriptor = &find(1, 3);
  ramps[1]->refreshTitle();
  EXPECT_EQ("Link \u00B7 Hazen-Williams C", ramps[1]->groupBox->title());
  node->rangeMinimum = node->rangeMaximum = 0;
  node->updateToolTip();
  EXPECT_EQ("Minimum: 0.00 m\nMaximum: 0.00 m\nColors: Viridis\nClick to choose colors", node->toolTip());
}

TEST_F(RampFixture, TheSwatchStaysInsideTheHost) {
  MapSymbologyRampWidget* node = ramps[0];
  set(node, 0, 10, velto::app::NetworkSymbologyPalette::Viridis);
  const QRectF r = node->rampRect();
  QMouseEvent move(QEvent::MouseMove, QPointF(r.left() + 1, r.center().y()),
                   node->mapToGlobal(QPointF(8, 12)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(node, &move);
  MapSymbologyHoverSwatch* swatch = node->hoverSwatchWidget();
  ASSERT_TRUE(swatch->isVisible());
  const QPoint anchor =
      node->mapTo(host.get(), QPoint(int(std::round(r.left() + (1.0 / r.width()) * r.width())), 4));
  EXPECT_EQ(2, swatch->x());  // never closer than 2 pixels to the left edge
  EXPECT_EQ(anchor.y() - swatch->height() - 4 < 2 ? anchor.y() + 20 : anchor.y() - swatch->height() - 4,
            swatch->y());
  EXPECT_GT(swatch->y(), anchor.y());  // near the host's top: below the ramp
  node->showHoverSwatch(1.0, false);
  EXPECT_EQ(host->width() - swatch->width() - 2, swatch->x());
  EXPECT_EQ("10.0", swatch->text);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(node, &leave);
  EXPECT_FALSE(swatch->isVisible());
}

TEST_F(RampFixture, ThePaletteMenuReportsEveryChoice) {
  MapSymbologyRampWidget* link = ramps[1];
  set(link, 0, 10, velto::app::NetworkSymbologyPalette::Batlow);
  link->defaultPalette = velto::app::NetworkSymbologyPalette::Batlow;
  std::vector<std::pair<velto::app::NetworkSymbologyPalette, bool>> choices;
  link->paletteSelectedHandler = [&choices](velto::app::NetworkSymbologyPalette p, bool f) {
    choices.emplace_back(p, f);
  };
  const auto click = [&](const QString& button) {
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rampRect().center().toPoint());
    auto* menu = link->findChild<QMenu*>();
    EXPECT_NE(nullptr, menu);
    if (button == "reset") {
      menu->findChild<QAction*>("velto_palette_reset")->trigger();
    } else {
      menu->findChild<QToolButton*>(button)->click();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  // The menu itself, for the record.
  QTest::mouseClick(link, Qt::LeftButton, {}, link->rampRect().center().toPoint());
  QMenu* open = link->findChild<QMenu*>();
  ASSERT_NE(nullptr, open);
  EXPECT_TRUE(open->findChild<QToolButton*>("velto_palette_swatch_7")->isChecked());
  open->grab().save(rampScreenshotPath(QStringLiteral("palette_menu")));
  open->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  click("velto_palette_flip_0");    // another palette's flip selects it flipped
  click("velto_palette_flip_0");    // again: un-flipped
  click("velto_palette_swatch_0");  // the current, unflipped palette: reported all the same
  click("reset");
  const std::vector<std::pair<velto::app::NetworkSymbologyPalette, bool>> expected{
      {velto::app::NetworkSymbologyPalette::Viridis, true},
      {velto::app::NetworkSymbologyPalette::Viridis, false},
      {velto::app::NetworkSymbologyPalette::Viridis, false},
      {velto::app::NetworkSymbologyPalette::Batlow, false}};
  EXPECT_EQ(expected, choices);
  EXPECT_EQ(velto::app::NetworkSymbologyPalette::Batlow, link->palette);
}

}  // namespace
