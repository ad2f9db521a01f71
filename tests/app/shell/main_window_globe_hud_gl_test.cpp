// The globe HUD of the window's Maps page on the X server with Net1 imported, walked as a user
// does: the HUD's 3D button, an 80 px middle-button orbit on the map that turns the compass away
// from north, and the network height slider dragged with the mouse, its thumb going along.

#include "main_window_map_test_support.h"
#include "map_gl_test_support.h"
#include "settings_test_support.h"

#include <velto/app/hydraulic_data.h>
#include <velto/app/main_window.h>
#include <velto/app/widgets/main_navigation_widget.h>
#include <velto/map/bgfx.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/map_model.h>
#include <velto/map/tab_map_monitor_container.h>

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace {

using velto::map::MapBgfxHud;
using velto::map::test::waitFor;

class MainWindowGlobeHudTest : public ::testing::Test {
protected:
  void SetUp() override {
    VELTO_REQUIRE_SHARED_NETWORKS();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
      GTEST_SKIP() << "needs an X display";
    }
    VELTO_REQUIRE_GL();
    window = std::make_unique<velto::app::MainWindow>();
    window->move(0, 0);
    window->resize(1240, 900);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    velto::app::test::importSharedNetworkAsChosen(*window, "Net1.inp");
    auto* bar = window->navigationPages()->findChild<velto::app::MainNavigationBar*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(window->mapIndex()).center());
    ASSERT_TRUE(waitFor([&] { return monitor()->rendererReady(); })) << "the renderer did not start";
  }

  velto::map::MapMonitorContainer* monitor() const { return window->monitorContainer(); }
  velto::map::MapBgfxMapView& view() const { return monitor()->surface()->mapView(); }
  const velto::map::MapModel& model() const { return *window->mapViewModel(); }
  const MapBgfxHud::Globe& globe() const { return view().hud().globe; }

  // The map's own window takes what the user does over the map.
  QWindow* input() const { return view().nativeInputWindow(); }

  std::optional<QPoint> hudButton(MapBgfxHud::Element element) const {
    return velto::app::test::hudElementCentre(view(), element);
  }

  // The picture once a frame after the last change has been drawn and nothing waits any more.
  QImage settledPicture() const {
    const std::uint64_t frames = view().framesPresented();
    EXPECT_TRUE(waitFor([&] {
      return view().framesPresented() > frames && !view().globeNeedsFrames() && !view().redrawRequested() &&
             !view().imageryUploadsPending();
    }));
    return velto::map::bgfx::readPixels({});
  }

  static int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
      return a.width() * a.height();
    }
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
      }
    }
    return differing;
  }

  static QRect area(const velto::map::MapBgfxHudRect& r) {
    return {int(r.x), int(r.y), int(r.width), int(r.height)};
  }

  std::unique_ptr<velto::app::MainWindow> window;
};

TEST_F(MainWindowGlobeHudTest, AnOrbitTurnsTheCompassAndADraggedSliderCarriesItsThumb) {
  ASSERT_TRUE(waitFor([&] { return hudButton(MapBgfxHud::Element::View3d).has_value(); })) << "no 3D button";
  QTest::mouseClick(input(), Qt::LeftButton, {}, *hudButton(MapBgfxHud::Element::View3d));
  ASSERT_TRUE(waitFor([&] { return model().viewMode() == velto::map::MapViewMode::Globe; }));
  ASSERT_TRUE(waitFor([&] { return globe().active && !globe().sliders[0].valueText.isEmpty(); }))
      << "the sliders carry no value";
  EXPECT_EQ(MapBgfxHud::compassHeadingText(globe().yawDeg), QStringLiteral("N  0°"));
  const QImage before = settledPicture();
  ASSERT_FALSE(before.isNull());

  // An 80 px orbit with the middle button held, over the middle of the map.
  const QPoint centre(input()->width() / 2, input()->height() / 2);
  QTest::mousePress(input(), Qt::MiddleButton, {}, centre);
  QTest::mouseMove(input(), centre + QPoint(80, 0));
  QTest::mouseRelease(input(), Qt::MiddleButton, {}, centre + QPoint(80, 0));
  ASSERT_GT(std::abs(std::remainder(model().viewGlobeYawDeg(), 360.0)), 5.0) << "the drag did not orbit";
  ASSERT_TRUE(waitFor([&] { return globe().yawDeg == model().viewGlobeYawDeg(); })) << globe().yawDeg;
  // The heading the rose's label reads: the degrees the view turned, clockwise from north.
  const QString heading = MapBgfxHud::compassHeadingText(globe().yawDeg);
  EXPECT_NE(heading, QStringLiteral("N  0°"));
  const int turned =
      int(std::lround(std::fmod(360.0 - std::fmod(model().viewGlobeYawDeg(), 360.0), 360.0))) % 360;
  EXPECT_TRUE(heading.endsWith(QStringLiteral("  %1°").arg(turned))) << heading.toStdString();
  const QImage orbited = settledPicture();
  const QRect compass = area(view().hud().compassRect);
  ASSERT_FALSE(compass.isEmpty());
  EXPECT_GT(differingPixels(before.copy(compass), orbited.copy(compass)), 50) << "the rose is drawn turned";

  // The first slider, the network's height, dragged from its foot to near its top.
  const velto::map::MapBgfxHudRect track = view().hud().sliderRects[0];
  ASSERT_GT(track.height, 0.0);
  const double fractionBefore = globe().sliders[0].fraction;
  const QString valueBefore = globe().sliders[0].valueText;
  const QPoint foot(int(track.x + track.width / 2), int(track.y + track.height * 0.95));
  const QPoint top(int(track.x + track.width / 2), int(track.y + track.height * 0.1));
  QTest::mousePress(input(), Qt::LeftButton, {}, foot);
  QTest::mouseMove(input(), top);
  QTest::mouseRelease(input(), Qt::LeftButton, {}, top);
  ASSERT_TRUE(waitFor([&] { return model().view3dNetworkGroundOffsetM() > 35.0; }))
      << model().view3dNetworkGroundOffsetM();
  ASSERT_TRUE(waitFor([&] {
    return std::abs(globe().sliders[0].fraction - model().view3dNetworkGroundOffsetM() / 50.0) < 1e-9;
  })) << globe().sliders[0].fraction;
  EXPECT_GT(globe().sliders[0].fraction, fractionBefore + 0.5);
  EXPECT_NE(globe().sliders[0].valueText, valueBefore);
  EXPECT_GT(differingPixels(orbited.copy(area(track)), settledPicture().copy(area(track))), 50)
      << "the thumb is drawn where the slider was dragged";
}

}  // namespace
