/*
 * Drives a map surface widget through its host duties: settings callbacks, signal relaying, the
 * globe help, keyboard focus, keys, display units, the scale bar and the picture on an X display.
 * Tests that need a surface build it over a map model that outlives it and destroy it before the
 * teardown, which expects the shared device to have no owner. They act through the model, the
 * shortcut registry, the preference store or events sent to the widget, then read the result from
 * the view and its HUD. The screenshot tests add a network snapshot, project its nodes with the
 * view's own camera and compare pixels of the captured display.
 */
#include "map_gl_test_support.h"
#include "settings_test_support.h"
#include "test_paths.h"

#include <velto/app/hydraulic_data.h>
#include <velto/app/network_render_snapshot.h>
#include <velto/app/network_symbology_palette.h>
#include <velto/app/shortcut_registry.h>
#include <velto/config/gui_preferences.h>
#include <velto/map/bgfx_device_manager.h>
#include <velto/map/map_bgfx_2d_scene.h>
#include <velto/map/map_bgfx_legend_content.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/simulation/epanet_runner.h>
#include <velto/units/unit_profile_manager.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QLineF>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace velto::map {
namespace {

using test::waitFor;

// The group and key under which the surface records that the help was shown. The tests seed and
// read the same entry, so these must match what the surface writes.
const QString kHints = QStringLiteral("map_hints");
const QString kHelpShown = QStringLiteral("globe_controls_help_shown");

// The application's binding of the surface to its shortcut registry.
MapBgfxSurfaceSettings registrySettings(velto::app::GuiShortcutRegistry& registry) {
  MapBgfxSurfaceSettings settings;
  // The callbacks hold the registry by reference and ask it on every call, so the registry must
  // outlive the surface. The test declares it first, which makes it the last of the two to be
  // destroyed.
  settings.navigationKeys = [&registry] {
    MapBgfxHud::NavigationKeys keys;
    keys.panUp = registry.shortcut(velto::app::GuiShortcutId::MapPanUp);
    keys.panDown = registry.shortcut(velto::app::GuiShortcutId::MapPanDown);
    keys.panLeft = registry.shortcut(velto::app::GuiShortcutId::MapPanLeft);
    keys.panRight = registry.shortcut(velto::app::GuiShortcutId::MapPanRight);
    keys.zoomIn = registry.shortcut(velto::app::GuiShortcutId::MapZoomIn);
    keys.zoomOut = registry.shortcut(velto::app::GuiShortcutId::MapZoomOut);
    keys.orbitModifier =
        velto::app::guiHoldModifierText(registry.holdModifier(velto::app::GuiHoldModifierId::GlobeOrbit));
    keys.lookModifier =
        velto::app::guiHoldModifierText(registry.holdModifier(velto::app::GuiHoldModifierId::GlobeLook));
    return keys;
  };
  // Shortcuts and held modifiers are announced by separate signals, so both are connected; with
  // one missing, half of the key hints would go stale. The receiver is the connection's context
  // object, so Qt drops the connection when it is destroyed.
  settings.watchNavigationKeys = [&registry](QObject* receiver, std::function<void()> changed) {
    QObject::connect(&registry, &velto::app::GuiShortcutRegistry::shortcutChanged, receiver,
                     [changed] { changed(); });
    QObject::connect(&registry, &velto::app::GuiShortcutRegistry::holdModifierChanged, receiver,
                     [changed] { changed(); });
  };
  return settings;
}

// The model is a member and the surfaces are locals of the test bodies, so a surface is destroyed
// while its model still exists.
class MapSurfaceTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Also keeps the OpenGL driver loaded to the end, for the leak check.
    test::glUnavailableReason();
    // A fresh store for each test: otherwise the help flag written by one test would keep the help
    // hidden in the next.
    velto::test::useMemoryGuiStore();
  }
  // Runs after the test body's locals are destroyed, so a device owner found here means that a
  // surface did not give the device back.
  void TearDown() override {
    // The device is free again once the surfaces are gone.
    EXPECT_FALSE(BgfxDeviceManager::shared().hasOwner());
  }
  // Without a frame the widget's corner is also the window's corner, which the captures use as
  // their origin. The surface is returned hidden, so a test can still change settings or the model
  // before the first show.
  static std::unique_ptr<MapBgfxSurface> surfaceFor(MapModel* model, MapBgfxSurfaceSettings settings = {}) {
    auto surface = std::make_unique<MapBgfxSurface>(model, std::move(settings));
    surface->setWindowFlag(Qt::FramelessWindowHint);
    surface->resize(320, 240);
    return surface;
  }
  // Showing only asks the window system for a window; the handle is null until the native window
  // is made and exposure comes later still. False means the wait ran out.
  static bool showAndExpose(MapBgfxSurface& surface) {
    surface.show();
    return waitFor([&] { return surface.windowHandle() != nullptr && surface.windowHandle()->isExposed(); });
  }

  MapModel model_;
};

TEST_F(MapSurfaceTest, ConstructionWiresTheViewOnceAndReadsSourcesPerCall) {
  // This surface is never shown, so no device is needed: the view's signals are emitted by hand
  // and the swap chain flags are asked for directly.
  int samples = 0;
  int reads = 0;
  MapBgfxSurfaceSettings settings;
  // The comma expression counts the read and then returns the current value of samples. Both are
  // captured by reference, so the later change to 8 is seen without building a new surface.
  settings.antialiasingSamples = [&] { return ++reads, samples; };
  const auto surface = surfaceFor(&model_, settings);
  EXPECT_EQ(surface->objectName(), QStringLiteral("velto-bgfx-monitor-surface"));
  EXPECT_EQ(surface->focusPolicy(), Qt::StrongFocus);
  ASSERT_NE(surface->layout(), nullptr);
  EXPECT_EQ(surface->layout()->count(), 1);
  EXPECT_EQ(surface->layout()->contentsMargins(), QMargins(0, 0, 0, 0));

  // Each of the view's signals arrives once, with its argument.
  QSignalSpy ready(surface.get(), &MapBgfxSurface::signalRendererReady);
  QSignalSpy failed(surface.get(), &MapBgfxSurface::signalRendererFailed);
  QSignalSpy localized(surface.get(), &MapBgfxSurface::localizedPresentationRefreshRequested);
  // Emitted on the view and counted on the surface: a count of 2 would mean a doubled connection,
  // 0 a missing one.
  emit surface->mapView().signalRendererReady();
  emit surface->mapView().signalRendererFailed(QStringLiteral("no device"));
  emit surface->mapView().localizedPresentationRefreshRequested();
  EXPECT_EQ(ready.count(), 1);
  ASSERT_EQ(failed.count(), 1);
  EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("no device"));
  EXPECT_EQ(localized.count(), 1);

  // The antialiasing setting is read anew on every call.
  const int before = reads;
  const std::uint32_t none = surface->mapView().currentSwapChainFlags();
  samples = 8;
  const std::uint32_t eight = surface->mapView().currentSwapChainFlags();
  // Compared with the count taken just before, because construction may already have read the
  // setting. Two calls must give exactly two reads; a cached value would give fewer.
  EXPECT_EQ(reads, before + 2);
  EXPECT_EQ(none, MapBgfxMapView::swapChainFlagsForSamples(0));
  EXPECT_EQ(eight, MapBgfxMapView::swapChainFlagsForSamples(8));
  EXPECT_NE(none, eight);

  // The HUD's images come from the resources; the scale bar from the surface's provider.
  const MapBgfxHud& hud = surface->mapView().hud();
  for (const QImage* image : {&hud.crosshairImage, &hud.fullscreenImage, &hud.fullscreenExitImage,
                              &hud.zoomInImage, &hud.zoomOutImage}) {
    EXPECT_FALSE(image->isNull());
  }
  ASSERT_TRUE(static_cast<bool>(hud.scaleProvider));
  EXPECT_TRUE(hud.scaleProvider(0.0, 0.0, 1.0, 0.0, 100.0).valid);
}

TEST_F(MapSurfaceTest, NavigationKeysFollowTheShortcutRegistry) {
  velto::app::GuiShortcutRegistry registry;
  const auto surface = surfaceFor(&model_, registrySettings(registry));
  // A reference into the HUD, not a copy: the checks below see the surface's updates without
  // fetching the keys again.
  const MapBgfxHud::NavigationKeys& keys = surface->mapView().hud().navigationKeys;
  EXPECT_EQ(keys.panUp, registry.shortcut(velto::app::GuiShortcutId::MapPanUp));
  EXPECT_EQ(keys.zoomOut, registry.shortcut(velto::app::GuiShortcutId::MapZoomOut));
  EXPECT_FALSE(keys.orbitModifier.isEmpty());

  // No event loop runs between this change and the next check, so the new text has to reach the
  // HUD within the call itself.
  ASSERT_TRUE(registry.setShortcut(velto::app::GuiShortcutId::MapPanUp,
                                   QKeySequence(QStringLiteral("Ctrl+Shift+U"))));
  EXPECT_EQ(keys.panUp, QStringLiteral("Ctrl+Shift+U"));
  const QString look = keys.lookModifier;
  // Picks a modifier that differs from the current one, so that the call is a real change: Alt if
  // the look modifier is Meta now, otherwise Meta. Setting the same value again would prove
  // nothing.
  const Qt::KeyboardModifier free =
      registry.holdModifier(velto::app::GuiHoldModifierId::GlobeLook) == Qt::MetaModifier ? Qt::AltModifier
                                                                                          : Qt::MetaModifier;
  QString error;
  ASSERT_TRUE(registry.setHoldModifier(velto::app::GuiHoldModifierId::GlobeLook, free, &error))
      << error.toStdString();
  EXPECT_EQ(keys.lookModifier, velto::app::guiHoldModifierText(free));
  EXPECT_NE(keys.lookModifier, look);
}

TEST_F(MapSurfaceTest, TheGlobeHelpShowsOncePerPreferenceStore) {
  struct Case {
    const char* name;
    bool withModel;
    bool alreadyShown;      // the store says so before the surface exists
    bool globeWhileHidden;  // the switch comes before the surface is shown
    bool shows;
  };
  // The columns are independent switches. In the last row the surface gets no model, while the
  // local model still changes to the globe; nothing may be shown or stored then.
  const Case cases[] = {
      {"switched while hidden, shown later", true, false, true, true},
      {"switched while shown", true, false, false, true},
      {"already shown in this store", true, true, false, false},
      {"no model", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row needs its own empty store, or the flag written by the first row would suppress the
    // help in the second.
    velto::test::useMemoryGuiStore();
    if (c.alreadyShown) {
      ASSERT_TRUE(velto::config::GuiPreferences::update(kHints, QJsonObject{{kHelpShown, true}}));
    }
    MapModel model;
    const auto surface = surfaceFor(c.withModel ? &model : nullptr);
    const MapBgfxHud& hud = surface->mapView().hud();
    if (c.globeWhileHidden) {
      model.setViewMode(MapViewMode::Globe, QSize(320, 240));
      // The store must stay untouched as well: recording the help while the surface is hidden
      // would use up its one showing before anyone could see it.
      EXPECT_FALSE(hud.helpVisible) << "not while hidden";
      EXPECT_TRUE(velto::config::GuiPreferences::value(kHints, kHelpShown).isUndefined());
    }
    ASSERT_TRUE(showAndExpose(*surface));
    if (!c.globeWhileHidden) {
      model.setViewMode(MapViewMode::Globe, QSize(320, 240));
    }
    // Read without waiting: the help has to be set by the time the surface is exposed, or within
    // the mode change itself.
    EXPECT_EQ(hud.helpVisible, c.shows);
    if (c.shows) {
      EXPECT_EQ(hud.helpDuration, MapBgfxSurface::kGlobeHelpSeconds);
    }
    // The flag ends up true if the help was shown now or earlier: true for the first three rows,
    // false for the row without a model.
    EXPECT_EQ(velto::config::GuiPreferences::value(kHints, kHelpShown).toBool(false),
              c.shows || c.alreadyShown);
    if (!c.withModel) {
      // The check above reads a missing entry and a stored false alike as false. This one tells
      // them apart: nothing at all may have been written.
      EXPECT_TRUE(velto::config::GuiPreferences::value(kHints, kHelpShown).isUndefined());
    }
  }

  // Once shown, neither a show nor a view-mode change of a later surface (a restart) brings it back.
  velto::test::useMemoryGuiStore();
  MapModel model;
  model.setViewMode(MapViewMode::Globe, QSize(320, 240));
  auto first = surfaceFor(&model);
  ASSERT_TRUE(showAndExpose(*first));
  ASSERT_TRUE(first->mapView().hud().helpVisible);
  // Only the model, still in globe mode, and the store carry over to the next surface, as after a
  // restart.
  first.reset();
  const auto surface = surfaceFor(&model);
  ASSERT_TRUE(showAndExpose(*surface));
  // The model is already in globe mode, so it goes to 2D first; the second call is then a real
  // change to the globe.
  model.setViewMode(MapViewMode::View2d, QSize(320, 240));
  model.setViewMode(MapViewMode::Globe, QSize(320, 240));
  EXPECT_FALSE(surface->mapView().hud().helpVisible);
}

TEST_F(MapSurfaceTest, FocusGoesToTheNamedWidgetOrTheNativeWindow) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    GTEST_SKIP() << "window activation needs an X display";
  }
  const auto surface = surfaceFor(&model_);
  // Placed so that the two windows do not overlap: this one spans x from 20 to 340 and the line
  // edit starts at 400.
  surface->move(20, 20);
  ASSERT_TRUE(showAndExpose(*surface));
  QWindow* native = surface->mapView().nativeInputWindow();
  ASSERT_NE(native, nullptr);

  // With no focus widget the native window takes focus.
  surface->focusNavigationInput(Qt::OtherFocusReason);
  // Focus is granted by the window system some time after the request, hence the wait. The window
  // flag below is set by the surface itself and is checked at once.
  EXPECT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == native; }, 5000));
  EXPECT_FALSE(native->flags().testFlag(Qt::WindowDoesNotAcceptFocus));

  // A named widget in another window takes it, and the native window refuses focus meanwhile.
  auto edit = std::make_unique<QLineEdit>();
  edit->setWindowFlag(Qt::FramelessWindowHint);
  edit->setGeometry(400, 20, 120, 30);
  edit->show();
  ASSERT_TRUE(waitFor([&] { return edit->windowHandle() != nullptr && edit->windowHandle()->isExposed(); }));
  surface->setKeyboardFocusWidget(edit.get());
  EXPECT_TRUE(native->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
  surface->focusNavigationInput(Qt::ShortcutFocusReason);
  EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == edit.get(); }, 5000));
  EXPECT_NE(QGuiApplication::focusWindow(), native);

  // A destroyed focus widget is forgotten: focus comes back to the surface.
  edit.reset();
  // The surface still refuses native focus here, so the check asks whether the widget's window is
  // active, not whether the native window has focus.
  surface->mapViewFocusNavigationInput(Qt::OtherFocusReason);
  EXPECT_TRUE(waitFor([&] { return surface->isActiveWindow(); }, 5000));
  EXPECT_TRUE(native->flags().testFlag(Qt::WindowDoesNotAcceptFocus)) << "until the widget is unset";
  // Unsetting the widget explicitly is what lets the native window accept focus again; the
  // widget's destruction alone does not.
  surface->setKeyboardFocusWidget(nullptr);
  EXPECT_FALSE(native->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

TEST_F(MapSurfaceTest, HostAnswersComeFromTheWidget) {
  QWidget parent;
  parent.setCursor(Qt::WaitCursor);
  // Owned by the parent on the stack, which deletes it at the end of the test. Neither is shown,
  // which is why the surface reports itself as not visible.
  auto* surface = new MapBgfxSurface(&model_, {}, &parent);
  surface->resize(200, 150);
  EXPECT_EQ(surface->mapViewLogicalSize(), QSize(200, 150));
  EXPECT_FALSE(surface->mapViewVisible());

  // The arrow leaves no cursor of the surface's own: the parent's shows through.
  surface->mapViewSetCursor(Qt::CrossCursor);
  // The attribute tells whether the widget has a cursor of its own. The parent's wait cursor
  // differs from both cursors set here, so seeing it proves inheritance and not a stored arrow.
  EXPECT_TRUE(surface->testAttribute(Qt::WA_SetCursor));
  EXPECT_EQ(surface->cursor().shape(), Qt::CrossCursor);
  surface->mapViewSetCursor(Qt::ArrowCursor);
  EXPECT_FALSE(surface->testAttribute(Qt::WA_SetCursor));
  EXPECT_EQ(surface->cursor().shape(), Qt::WaitCursor);

  // Its own layout direction, whatever the application's.
  ASSERT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
  // The application is known to be left to right, so a right-to-left answer can only come from the
  // widget.
  surface->setLayoutDirection(Qt::RightToLeft);
  EXPECT_EQ(surface->mapViewLayoutDirection(), Qt::RightToLeft);

  // A language change redraws without a signal of the surface's own.
  QSignalSpy localized(surface, &MapBgfxSurface::localizedPresentationRefreshRequested);
  QSignalSpy viewLocalized(&surface->mapView(), &MapBgfxMapView::localizedPresentationRefreshRequested);
  QEvent change(QEvent::LanguageChange);
  QApplication::sendEvent(surface, &change);
  EXPECT_TRUE(surface->mapView().redrawRequested());
  // The counts are compared with each other, not with a number: however often the view emits, the
  // surface may only pass that on. An extra signal of its own would make its count larger.
  EXPECT_EQ(localized.count(), viewLocalized.count());
}

TEST_F(MapSurfaceTest, KeysFocusLossAndUnitChangesReachTheView) {
  VELTO_REQUIRE_GL();
  velto::units::UnitPresentationContext& units = velto::units::UnitProfileManager::instance().context;
  const auto surface = surfaceFor(&model_);
  std::vector<std::string> calls;
  // The press handler claims only the A key and the release handler claims whatever it gets. The
  // return value decides whether the widget accepts the event, and the list keeps the order of the
  // calls.
  surface->mapView().setNavigationHandlers(
      [&](QKeyEvent* e) {
        return calls.push_back("press " + e->text().toStdString()), e->key() == Qt::Key_A;
      },
      [&](QKeyEvent* e) { return calls.push_back("release " + e->text().toStdString()), true; },
      [&] { calls.push_back("focus lost"); });
  QSignalSpy ready(surface.get(), &MapBgfxSurface::signalRendererReady);
  surface->show();
  // Waits until no redraw is pending, since a redraw left from the start would make the later
  // checks of the redraw flag pass by themselves.
  ASSERT_TRUE(waitFor([&] { return ready.count() == 1 && !surface->mapView().redrawRequested(); }));

  // Keys the surface itself receives go to the navigation; a key it leaves goes on to the widget.
  QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QApplication::sendEvent(surface.get(), &a);
  EXPECT_TRUE(a.isAccepted());
  QKeyEvent b(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
  QApplication::sendEvent(surface.get(), &b);
  EXPECT_FALSE(b.isAccepted()) << "the widget's default ignores it";
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QApplication::sendEvent(surface.get(), &release);
  QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
  QApplication::sendEvent(surface.get(), &out);
  EXPECT_EQ(calls, (std::vector<std::string>{"press a", "press b", "release a", "focus lost"}));
  ASSERT_TRUE(waitFor([&] { return !surface->mapView().redrawRequested(); }));

  // A change of the display units redraws a shown map; a hidden one draws anew when shown.
  ++units.revision;
  // No unit is changed: raising the revision and calling the listeners by hand stands for a
  // change. The context belongs to a process-wide instance, so the raised revision stays after
  // this test.
  units.callListeners();
  EXPECT_TRUE(surface->mapView().redrawRequested());
  ASSERT_TRUE(waitFor([&] { return !surface->mapView().redrawRequested(); }));

  surface->hide();
  ++units.revision;
  units.callListeners();
  // The wait before hiding left no redraw pending, so a flag set here would come from the hidden
  // surface reacting to the units.
  EXPECT_FALSE(surface->mapView().redrawRequested());
}

TEST(MapSurfaceScaleTest, ScaleBarFromTheSpan) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double lon1, lat1, lon2, lat2;
    bool valid;
  };
  const Case cases[] = {
      {"identical points", 10.0, 45.0, 10.0, 45.0, false},
      {"not-a-number latitude", 0.0, kNaN, 1.0, 0.0, false},
      {"infinite longitude", 0.0, 0.0, kInf, 0.0, false},
      {"one degree on the equator", 0.0, 0.0, 1.0, 0.0, true},
      {"antipodes", 0.0, 0.0, 180.0, 0.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A static function of two points and a pixel length, so this test needs neither a window nor
    // a device.
    const MapBgfxHud::ScaleBar bar = MapBgfxSurface::scaleBar(c.lon1, c.lat1, c.lon2, c.lat2, 100.0);
    EXPECT_EQ(bar.valid, c.valid);
    if (!c.valid) {
      // A refused span leaves an empty bar, and the loop moves on because a length of 0 would fail
      // the lower bound below.
      EXPECT_EQ(bar.pixels, 0.0);
      EXPECT_TRUE(bar.text.isEmpty());
      continue;
    }
    // The bar is never longer than the span, and not under a fifth of it (1-2-5 steps).
    EXPECT_LE(bar.pixels, 100.0);
    // The bound is loose. With the largest 1-2-5 step that fits, a span just under 500 km gives a
    // 200 km bar, about 40 of the 100 pixels.
    EXPECT_GT(bar.pixels, 100.0 / 5.0);
    EXPECT_FALSE(bar.text.isEmpty());
  }
  // One degree on the equator is 111.19 km on a 6371 km sphere: a 100 km bar of 89.93 pixels.
  const MapBgfxHud::ScaleBar degree = MapBgfxSurface::scaleBar(0.0, 0.0, 1.0, 0.0, 100.0);
  EXPECT_EQ(degree.text, QStringLiteral("100 km"));
  // The tight tolerance pins the sphere: with the WGS84 equatorial radius a degree is about 111.32
  // km and the bar about 89.83 pixels, a tenth of a pixel off.
  EXPECT_NEAR(degree.pixels, 100.0 * 100000.0 / (std::numbers::pi / 180.0 * 6371000.0), 1e-6);
}

// Net1 on a shown surface, captured from the X display: the elevation colours, node ids and values, the HUD
// and the legend where they belong, and all of it mirrored on a right-to-left surface.
class MapSurfaceNet1Test : public MapSurfaceTest {
protected:
  // One size for the model's view, the projection in screen() and the captured widget. If they
  // differed, the computed points would miss what is drawn.
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  void SetUp() override {
    MapSurfaceTest::SetUp();
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty()) {
      GTEST_SKIP() << "needs an X display and ImageMagick's import";
    }
    VELTO_REQUIRE_GL();
    const auto imported = simulation::EpanetRunner().importInp(
        QString::fromStdString(velto::test::sharedNetwork("Net1.inp").string()));
    ASSERT_TRUE(imported.status.success);
    snapshot_ = app::buildNetworkRenderSnapshot(imported.network, 1, 1);
    ASSERT_FALSE(snapshot_.nodes.isEmpty());
    // The junctions' elevations span the node range.
    ranges_.nodeMinimum = 1e300;
    ranges_.nodeMaximum = -1e300;
    for (const app::NetworkRenderNode& node : snapshot_.nodes) {
      // Only junctions set the range, so a tank or reservoir at another elevation cannot stretch
      // the colour scale and move the junctions away from its ends.
      if (node.kind == InfrastructureEntity::Junction) {
        ranges_.nodeMinimum = std::min(ranges_.nodeMinimum, node.elevationM);
        ranges_.nodeMaximum = std::max(ranges_.nodeMaximum, node.elevationM);
      }
    }
    // Equal ends would make a junction both lowest and highest, and its expected colour ambiguous.
    ASSERT_LT(ranges_.nodeMinimum, ranges_.nodeMaximum);
    // The network fills the middle 40 % of the view.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const app::NetworkRenderNode& node : snapshot_.nodes) {
      const MapBgfx2d::WorldPoint p =
          MapBgfx2d::worldFromWgs84(node.coordinate.longitude_deg, node.coordinate.latitude_deg);
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y),
      maxY = std::max(maxY, p.y);
    }
    // The smaller scale wins, so the network fits both limits: at most 256 pixels wide and 192
    // high.
    const double worldSize = std::min(0.4 * kWidth / (maxX - minX), 0.4 * kHeight / (maxY - minY));
    // At zoom 0 the world is 256 pixels wide and each level doubles it: a world of 1024 pixels
    // gives log2(4), zoom 2.
    zoom_ = std::log2(worldSize / 256.0);
    for (const app::NetworkRenderNode& node : snapshot_.nodes) {
      // The centre is the mean of the nodes, not the middle of their bounding box, so an uneven
      // network can sit somewhat off centre.
      lon_ += node.coordinate.longitude_deg / snapshot_.nodes.size();
      lat_ += node.coordinate.latitude_deg / snapshot_.nodes.size();
    }
    model_.setView(lon_, lat_, zoom_, QSize(kWidth, kHeight));
  }

  // Maps a coordinate to surface pixels. The camera is built from what the model holds now, not
  // from the values handed to it. The view's centre lands on (320, 240); a point 0.001 world units
  // east of it, with a world of 100000 pixels, lands on x = 420.
  QPointF screen(const model::CoordinateWGS84& c) const {
    const MapBgfx2d::Camera camera = MapBgfx2d::cameraFor(model_.centerLon(), model_.centerLat(),
                                                          model_.view2dContinuousZoom(), kWidth, kHeight);
    const MapBgfx2d::WorldPoint p = MapBgfx2d::worldFromWgs84(c.longitude_deg, c.latitude_deg);
    return {(p.x - camera.centerX) * camera.worldSize + kWidth / 2.0,
            (p.y - camera.centerY) * camera.worldSize + kHeight / 2.0};
  }

  // Copies of what the test needs once the surface is gone. The image covers the whole display
  // while the rectangles are relative to the surface, so pixels are read through at(): with the
  // origin at (20, 20), the point (100.4, 50.6) reads pixel (120, 71).
  struct Capture {
    QImage screen;
    QPoint origin;
    MapBgfxHudRect joystick, zoomPanel, legend;
    QList<MapBgfxHudRect> panels;
    QList<MapBgfxHudRect> labels;
    QColor at(QPointF p) const { return screen.pixelColor(origin + p.toPoint()); }
  };

  // Shows a surface in the direction, draws Net1 with the symbology and legend and captures the display.
  Capture capture(Qt::LayoutDirection direction) {
    // Local to this call: the surface is destroyed on return, so the next capture starts with a
    // new one.
    const auto surface = surfaceFor(&model_);
    surface->resize(kWidth, kHeight);
    surface->move(20, 20);
    surface->setLayoutDirection(direction);
    surface->mapView().setNetworkSnapshot(snapshot_);
    // Nodes coloured by elevation, links in a fixed cyan; the legend and the label values as the
    // symbology describes them.
    app::MapNetworkRenderSymbology symbology;
    symbology.flowArrowsVisible = false;
    symbology.nodeSizePixels = 12;
    symbology.linkThicknessPixels = 5;
    symbology.fixedColors = {0xff000000U, 0xff00ffffU, 0xff00ffffU};
    symbology.nodeMetric = app::VisualNode::Elevation;
    symbology.ranges = ranges_;
    // Indexed by render id, with one place more than there are nodes so that an id equal to the
    // node count still fits. Places without a node stay NaN.
    symbology.nodeValues =
        QList<double>(snapshot_.nodes.size() + 1, std::numeric_limits<double>::quiet_NaN());
    for (const app::NetworkRenderNode& node : snapshot_.nodes) {
      symbology.nodeValues[node.renderId] = node.elevationM;
    }
    surface->mapView().setSymbology(symbology);
    app::NetworkSymbologySettings settings;
    settings.nodeMetric = app::VisualNode::Elevation;
    MapBgfxHud::Legend legend = mapBgfxLegendContent(data_, settings, ranges_);
    legend.visible = true;
    surface->mapView().setHudLegend(legend);
    surface->mapView().setLabelValueFormats(mapBgfxLabelValueFormat(data_, settings, ranges_, false),
                                            mapBgfxLabelValueFormat(data_, settings, ranges_, true));
    MapLabelSettings labels;
    labels.showNodeIds = true;
    labels.showNodeValues = true;
    surface->mapView().setLabelSettings(labels);

    QSignalSpy ready(surface.get(), &MapBgfxSurface::signalRendererReady);
    surface->show();
    Capture shot;
    EXPECT_TRUE(waitFor([&] { return ready.count() == 1; }));
    // A few frame ticks, then nothing left to draw.
    const std::uint64_t ticks = surface->mapView().frameCallbacks();
    // Both conditions are needed: the redraw flag can be down before the last frame reaches the
    // display, and ticks alone do not say that drawing has settled.
    EXPECT_TRUE(waitFor([&] {
      return surface->mapView().frameCallbacks() >= ticks + 4 && !surface->mapView().redrawRequested();
    }));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screen.png"));
    QProcess import;
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
    EXPECT_TRUE(import.waitForFinished(30000));
    EXPECT_EQ(import.exitCode(), 0) << import.readAllStandardError().toStdString();
    // A failed capture leaves a null image, which the test rejects before it reads pixels. The
    // image is loaded here because the temporary folder is removed on return.
    shot.screen = QImage(path);
    shot.origin = surface->mapToGlobal(QPoint(0, 0));
    // The surface's part of the display as artifacts/<name>.png under the working folder, kept by CI.
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("artifacts"));
    QDir().mkpath(folder);
    shot.screen.copy(QRect(shot.origin, QSize(kWidth, kHeight)))
        .save(QStringLiteral("%1/map_surface_net1_%2.png")
                  .arg(folder, direction == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr")));
    // Read after the wait, when the rectangles belong to the layout that was drawn.
    const MapBgfxHud& hud = surface->mapView().hud();
    shot.joystick = hud.joystickRect;
    shot.zoomPanel = hud.zoomPanelRect;
    shot.legend = hud.legendPanelRect;
    shot.panels = hud.panelRects;
    for (const MapBgfxLabels::Placed& placed : surface->mapView().labels().placed) {
      shot.labels.append(placed.rect);
    }
    // Kept for the colour checks made after the surface is gone; the second capture overwrites the
    // first one's palette.
    palette_ = surface->palette();
    return shot;
  }

  // Whether a point lies clear of the HUD's panels, with a margin.
  static bool clearOfHud(const Capture& shot, QPointF p) {
    for (const MapBgfxHudRect& r :
         shot.panels + QList<MapBgfxHudRect>{shot.joystick, shot.zoomPanel, shot.legend}) {
      if (p.x() > r.x - 10 && p.x() < r.x + r.width + 10 && p.y() > r.y - 10 && p.y() < r.y + r.height + 10) {
        return false;
      }
    }
    // Points within 10 pixels of the surface's own edge are rejected too, not only those near a
    // panel.
    return p.x() > 10 && p.y() > 10 && p.x() < kWidth - 10 && p.y() < kHeight - 10;
  }

  // Each channel is compared on its own: (30, 230, 240) passes for cyan at the default 40 but
  // fails at 24, because red is off by 30.
  static bool near(QColor a, QColor b, int tolerance = 40) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
  }

  app::NetworkRenderSnapshot snapshot_;
  app::NetworkSymbologyRanges ranges_;
  // Stays as constructed, without simulation results; the node values drawn come from the
  // snapshot's elevations.
  app::HydraulicData data_;
  double lon_ = 0.0;
  double lat_ = 0.0;
  double zoom_ = 0.0;
  QPalette palette_;
};

TEST_F(MapSurfaceNet1Test, ScreenshotShowsNet1WithItsHudMirroredRightToLeft) {
  // Both captures use the same model view, so the network lies at the same pixels in both and only
  // the HUD may change sides.
  const Capture ltr = capture(Qt::LeftToRight);
  const Capture rtl = capture(Qt::RightToLeft);
  for (const Capture* shot : {&ltr, &rtl}) {
    ASSERT_FALSE(shot->screen.isNull());
    // The lowest junctions clear of the HUD show the palette's first colour, the highest its last;
    // a pipe's middle between two junctions, where no label lies, is cyan.
    const velto::app::NetworkSymbologyPaletteStops& stops =
        networkSymbologyPaletteColors(velto::app::NetworkSymbologyPalette::CoolWarm);
    int ends = 0;
    for (const app::NetworkRenderNode& node : snapshot_.nodes) {
      const QPointF p = screen(node.coordinate);
      // Exact comparison works because the range ends were copied from these same elevations.
      const bool lowest = node.elevationM == ranges_.nodeMinimum;
      const bool highest = node.elevationM == ranges_.nodeMaximum;
      if (node.kind != InfrastructureEntity::Junction || !(lowest || highest) || !clearOfHud(*shot, p)) {
        continue;
      }
      ++ends;
      const QColor wanted = lowest ? stops.front() : stops.back();
      EXPECT_TRUE(near(shot->at(p), wanted, 24))
          << node.id.toStdString() << " " << shot->at(p).name().toStdString() << " against "
          << wanted.name().toStdString();
    }
    // The loop skips covered nodes, so without this count it could pass having checked none.
    EXPECT_GE(ends, 2);
    int pipes = 0;
    for (const app::NetworkRenderLink& link : snapshot_.links) {
      // Only a pipe with two points is straight, so that the midpoint of its ends lies on the
      // drawn line.
      if (link.kind != InfrastructureEntity::Pipe || link.points.size() != 2) {
        continue;
      }
      const QPointF a = screen(link.points[0]);
      const QPointF b = screen(link.points[1]);
      const QPointF middle = (a + b) / 2.0;
      const bool underLabel =
          std::any_of(shot->labels.begin(), shot->labels.end(), [&](const MapBgfxHudRect& r) {
            return middle.x() > r.x - 4 && middle.x() < r.x + r.width + 4 && middle.y() > r.y - 4 &&
                   middle.y() < r.y + r.height + 4;
          });
      // At 40 pixels or more the middle is at least 20 pixels from either end, clear of the
      // 12-pixel node symbols.
      if (QLineF(a, b).length() < 40.0 || !clearOfHud(*shot, middle) || underLabel) {
        continue;
      }
      ++pipes;
      EXPECT_TRUE(near(shot->at(middle), QColor(0, 255, 255)))
          << link.id.toStdString() << " " << shot->at(middle).name().toStdString();
    }
    EXPECT_GE(pipes, 2);
    // The node ids: dark text with a white halo in every label clear of the HUD.
    int labels = 0;
    for (const MapBgfxHudRect& rect : shot->labels) {
      if (!clearOfHud(*shot, QPointF(rect.x, rect.y)) ||
          !clearOfHud(*shot, QPointF(rect.x + rect.width, rect.y + rect.height))) {
        continue;
      }
      ++labels;
      int dark = 0;
      int white = 0;
      // Widened by two pixels on each side so that the halo around the text is counted as well.
      for (int y = int(rect.y) - 2; y <= int(rect.y + rect.height) + 2; ++y) {
        for (int x = int(rect.x) - 2; x <= int(rect.x + rect.width) + 2; ++x) {
          const QColor c = shot->at(QPointF(x, y));
          dark += c.lightness() < 60 && c.blue() < 100 ? 1 : 0;
          white += near(c, Qt::white, 20) ? 1 : 0;
        }
      }
      EXPECT_GT(dark, 3) << rect.x << "," << rect.y;
      EXPECT_GT(white, 3) << rect.x << "," << rect.y;
    }
    EXPECT_GE(labels, 3);
  }

  // The HUD lies where it belongs left to right and mirrored right to left.
  ASSERT_FALSE(ltr.legend.isEmpty());
  ASSERT_FALSE(ltr.joystick.isEmpty());
  EXPECT_GT(ltr.joystick.x, kWidth / 2.0) << "the joystick at the right";
  // Reflects the rectangle about the surface's vertical middle: a panel 100 wide at x = 520 must
  // reappear at 640 - 520 - 100 = 20, at the same height and size.
  const auto mirrored = [](const MapBgfxHudRect& a, const MapBgfxHudRect& b) {
    EXPECT_NEAR(b.x, kWidth - a.x - a.width, 0.5);
    EXPECT_NEAR(b.y, a.y, 0.5);
    EXPECT_NEAR(b.width, a.width, 0.5);
    EXPECT_NEAR(b.height, a.height, 0.5);
  };
  mirrored(ltr.joystick, rtl.joystick);
  mirrored(ltr.zoomPanel, rtl.zoomPanel);
  mirrored(ltr.legend, rtl.legend);
  // On the screen: the joystick's knob, and the legend panel's margin in the window colour.
  const QColor button = palette_.color(QPalette::Button);
  for (const Capture* shot : {&ltr, &rtl}) {
    const QPointF knob(shot->joystick.x + shot->joystick.width / 2,
                       shot->joystick.y + shot->joystick.height / 2);
    EXPECT_TRUE(near(shot->at(knob), button, 6)) << shot->at(knob).name().toStdString();
  }
  const QColor window = palette_.color(QPalette::Window);
  // The sample points are mirrored too, three pixels inside opposite edges of the panel.
  const QPointF ltrMargin(ltr.legend.x + 3, ltr.legend.y + 30);
  const QPointF rtlMargin(rtl.legend.x + rtl.legend.width - 3, rtl.legend.y + 30);
  EXPECT_TRUE(near(ltr.at(ltrMargin), window, 30)) << ltr.at(ltrMargin).name().toStdString();
  EXPECT_TRUE(near(rtl.at(rtlMargin), window, 30)) << rtl.at(rtlMargin).name().toStdString();
  // Where the legend ends in one direction, the map shows through in the other.
  const QColor clear(22, 50, 74);
  // Each point is taken from one layout and read in the other capture. The small tolerance asks
  // for the bare map background, so no pipe, node or label may lie there.
  const QPointF ltrFarEdge(ltr.legend.x + ltr.legend.width - 3, ltr.legend.y + 30);
  const QPointF rtlFarEdge(rtl.legend.x + 3, rtl.legend.y + 30);
  EXPECT_TRUE(near(rtl.at(ltrFarEdge), clear, 6)) << rtl.at(ltrFarEdge).name().toStdString();
  EXPECT_TRUE(near(ltr.at(rtlFarEdge), clear, 6)) << ltr.at(rtlFarEdge).name().toStdString();
}

}  // namespace
}  // namespace velto::map
