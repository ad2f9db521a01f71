/*
 * Exercises the map surface widget as its host sees it: signals passed on from the inner view,
 * settings read through callbacks, the one-time globe help, keyboard focus, cursor and layout
 * answers, and the scale bar. The fixture gives each test a fresh in-memory preference store and
 * afterwards checks that the graphics device has no owner, so a test must let its surfaces die
 * before its body ends. Tests that need a real window wait for it to be exposed, and the focus
 * test runs only under X.
 */
#include "map_gl_test_support.h"
#include "settings_test_support.h"
#include "test_paths.h"

#include <velto/app/network_render_snapshot.h>
#include <velto/app/shortcut_registry.h>
#include <velto/config/gui_preferences.h>
#include <velto/map/bgfx_device_manager.h>
#include <velto/map/map_bgfx_2d_scene.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/simulation/epanet_runner.h>

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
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

// Group and flag under which the surface remembers that the globe help was shown. The tests seed
// and read the store directly, so both strings must match what the surface uses.
const QString kHints = QStringLiteral("map_hints");
const QString kHelpShown = QStringLiteral("globe_controls_help_shown");

// The application's binding of the surface to its shortcut registry.
MapBgfxSurfaceSettings registrySettings(GuiShortcutRegistry& registry) {
  // The callbacks hold the registry by reference, so it must outlive every surface given these
  // settings. The test that uses them declares the registry first, and it is therefore destroyed
  // last.
  MapBgfxSurfaceSettings settings;
  settings.navigationKeys = [&registry] {
    MapBgfxHud::NavigationKeys keys;
    keys.panUp = registry.shortcut(GuiShortcutId::MapPanUp);
    keys.panDown = registry.shortcut(GuiShortcutId::MapPanDown);
    keys.panLeft = registry.shortcut(GuiShortcutId::MapPanLeft);
    keys.panRight = registry.shortcut(GuiShortcutId::MapPanRight);
    keys.zoomIn = registry.shortcut(GuiShortcutId::MapZoomIn);
    keys.zoomOut = registry.shortcut(GuiShortcutId::MapZoomOut);
    // Orbit and look are modifiers held during a drag, not key sequences, so they are turned into
    // text separately.
    keys.orbitModifier = guiHoldModifierText(registry.holdModifier(GuiHoldModifierId::GlobeOrbit));
    keys.lookModifier = guiHoldModifierText(registry.holdModifier(GuiHoldModifierId::GlobeLook));
    return keys;
  };
  // Changes to shortcuts and to hold modifiers are separate signals, and both lead to the same
  // callback, which carries no values; the keys are read again through navigationKeys. With the
  // receiver as context, the connections end when it is destroyed.
  settings.watchNavigationKeys = [&registry](QObject* receiver, std::function<void()> changed) {
    QObject::connect(&registry, &GuiShortcutRegistry::shortcutChanged, receiver, [changed] { changed(); });
    QObject::connect(&registry, &GuiShortcutRegistry::holdModifierChanged, receiver,
                     [changed] { changed(); });
  };
  return settings;
}

class MapSurfaceTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Also keeps the OpenGL driver loaded to the end, for the leak check.
    test::glUnavailableReason();
    // Starts from an empty store, so a help flag written by one test can't suppress the help in
    // the next.
    velto::test::useMemoryGuiStore();
  }
  void TearDown() override {
    // The device is free again once the surfaces are gone.
    EXPECT_FALSE(BgfxDeviceManager::shared().hasOwner());
  }
  // The surface is returned hidden, so callers can test its state before any window exists.
  // Without a frame, the window manager adds no decoration around the 320 by 240 area. The model
  // may be null.
  static std::unique_ptr<MapBgfxSurface> surfaceFor(MapModel* model, MapBgfxSurfaceSettings settings = {}) {
    auto surface = std::make_unique<MapBgfxSurface>(model, std::move(settings));
    surface->setWindowFlag(Qt::FramelessWindowHint);
    surface->resize(320, 240);
    return surface;
  }
  // show() returns before the window system has displayed the window, and windowHandle() is null
  // until a native window exists, so both conditions are polled. False means that the wait ran
  // out.
  static bool showAndExpose(MapBgfxSurface& surface) {
    surface.show();
    return waitFor([&] { return surface.windowHandle() != nullptr && surface.windowHandle()->isExposed(); });
  }

  // A fixture member outlives the surfaces created in a test body, which keep using it through a
  // plain pointer.
  MapModel model_;
};

TEST_F(MapSurfaceTest, ConstructionWiresTheViewOnceAndReadsSourcesPerCall) {
  int samples = 0;
  int reads = 0;
  MapBgfxSurfaceSettings settings;
  // The comma expression counts the call and then returns the current value. Both variables are
  // captured by reference, so the test can change the sample count after the surface has been
  // built.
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
  // Emitting the view's signals by hand tests the forwarding without a device. A connection made
  // twice would show up as a count of 2.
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
  GuiShortcutRegistry registry;
  const auto surface = surfaceFor(&model_, registrySettings(registry));
  // A reference to the HUD's live keys, so the later checks see updates the surface made by
  // itself, with no second fetch.
  const MapBgfxHud::NavigationKeys& keys = surface->mapView().hud().navigationKeys;
  EXPECT_EQ(keys.panUp, registry.shortcut(GuiShortcutId::MapPanUp));
  EXPECT_EQ(keys.zoomOut, registry.shortcut(GuiShortcutId::MapZoomOut));
  EXPECT_FALSE(keys.orbitModifier.isEmpty());

  ASSERT_TRUE(registry.setShortcut(GuiShortcutId::MapPanUp, QKeySequence(QStringLiteral("Ctrl+Shift+U"))));
  EXPECT_EQ(keys.panUp, QStringLiteral("Ctrl+Shift+U"));
  const QString look = keys.lookModifier;
  // Picks a modifier that look doesn't use yet; setting the current one again would change nothing
  // and the last check would fail.
  const Qt::KeyboardModifier free = registry.holdModifier(GuiHoldModifierId::GlobeLook) == Qt::MetaModifier
                                        ? Qt::AltModifier
                                        : Qt::MetaModifier;
  QString error;
  ASSERT_TRUE(registry.setHoldModifier(GuiHoldModifierId::GlobeLook, free, &error)) << error.toStdString();
  EXPECT_EQ(keys.lookModifier, guiHoldModifierText(free));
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
  const Case cases[] = {
      {"switched while hidden, shown later", true, false, true, true},
      {"switched while shown", true, false, false, true},
      {"already shown in this store", true, true, false, false},
      {"no model", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own empty store, because the cases before it leave the flag set.
    velto::test::useMemoryGuiStore();
    if (c.alreadyShown) {
      ASSERT_TRUE(GuiPreferences::update(kHints, QJsonObject{{kHelpShown, true}}));
    }
    MapModel model;
    // In the case without a model the local model still switches to the globe, but the surface
    // isn't attached to it and must not react.
    const auto surface = surfaceFor(c.withModel ? &model : nullptr);
    const MapBgfxHud& hud = surface->mapView().hud();
    if (c.globeWhileHidden) {
      model.setViewMode(MapViewMode::Globe, QSize(320, 240));
      // Showing the help on a hidden surface would use up its single appearance unseen, so neither
      // the help nor the flag may be set yet.
      EXPECT_FALSE(hud.helpVisible) << "not while hidden";
      EXPECT_TRUE(GuiPreferences::value(kHints, kHelpShown).isUndefined());
    }
    ASSERT_TRUE(showAndExpose(*surface));
    if (!c.globeWhileHidden) {
      model.setViewMode(MapViewMode::Globe, QSize(320, 240));
    }
    EXPECT_EQ(hud.helpVisible, c.shows);
    if (c.shows) {
      EXPECT_EQ(hud.helpDuration, MapBgfxSurface::kGlobeHelpSeconds);
    }
    // The flag ends up true whether the help appeared now or in an earlier session; an undefined
    // value reads as false.
    EXPECT_EQ(GuiPreferences::value(kHints, kHelpShown).toBool(false), c.shows || c.alreadyShown);
    if (!c.withModel) {
      // Undefined is stricter than false: without a model the surface must not have written the
      // flag at all.
      EXPECT_TRUE(GuiPreferences::value(kHints, kHelpShown).isUndefined());
    }
  }

  // Once shown, neither a show nor a view-mode change of a later surface (a restart) brings it back.
  velto::test::useMemoryGuiStore();
  MapModel model;
  // The model is in globe mode before the surface exists, so no mode change arrives and showing
  // the surface has to bring up the help on its own.
  model.setViewMode(MapViewMode::Globe, QSize(320, 240));
  auto first = surfaceFor(&model);
  ASSERT_TRUE(showAndExpose(*first));
  ASSERT_TRUE(first->mapView().hud().helpVisible);
  // Destroying the first surface stands in for closing the application and gives up the device
  // before the second one is shown. The preference store stays as it is.
  first.reset();
  const auto surface = surfaceFor(&model);
  ASSERT_TRUE(showAndExpose(*surface));
  // Leaving the globe and returning gives a real mode change, which setting Globe a second time
  // might not.
  model.setViewMode(MapViewMode::View2d, QSize(320, 240));
  model.setViewMode(MapViewMode::Globe, QSize(320, 240));
  EXPECT_FALSE(surface->mapView().hud().helpVisible);
}

TEST_F(MapSurfaceTest, FocusGoesToTheNamedWidgetOrTheNativeWindow) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    GTEST_SKIP() << "window activation needs an X display";
  }
  const auto surface = surfaceFor(&model_);
  surface->move(20, 20);
  ASSERT_TRUE(showAndExpose(*surface));
  QWindow* native = surface->nativeInputWindow();
  ASSERT_NE(native, nullptr);

  // With no focus widget the native window takes focus.
  surface->focusNavigationInput(Qt::OtherFocusReason);
  EXPECT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == native; }, 5000));
  EXPECT_FALSE(native->flags().testFlag(Qt::WindowDoesNotAcceptFocus));

  // A named widget in another window takes it, and the native window refuses focus meanwhile.
  auto edit = std::make_unique<QLineEdit>();
  edit->setWindowFlag(Qt::FramelessWindowHint);
  // Placed to the right of the surface, which spans x from 20 to 340, so that neither window
  // covers the other.
  edit->setGeometry(400, 20, 120, 30);
  edit->show();
  ASSERT_TRUE(waitFor([&] { return edit->windowHandle() != nullptr && edit->windowHandle()->isExposed(); }));
  surface->setKeyboardFocusWidget(edit.get());
  // While another widget is the keyboard target, this flag asks the window system not to give
  // focus to the map's native window, so working in the map doesn't take the keyboard away.
  EXPECT_TRUE(native->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
  surface->focusNavigationInput(Qt::ShortcutFocusReason);
  EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == edit.get(); }, 5000));
  EXPECT_NE(QGuiApplication::focusWindow(), native);

  // A destroyed focus widget is forgotten: focus comes back to the surface.
  edit.reset();
  // This goes through the host call that the view uses, not the public method used above; both
  // must cope with the focus widget being gone.
  surface->mapViewFocusNavigationInput(Qt::OtherFocusReason);
  EXPECT_TRUE(waitFor([&] { return surface->isActiveWindow(); }, 5000));
  // Destroying the widget clears only the reference to it. The flag stays until
  // setKeyboardFocusWidget(nullptr), so an owner must unset the widget explicitly to make the
  // native window focusable again.
  EXPECT_TRUE(native->flags().testFlag(Qt::WindowDoesNotAcceptFocus)) << "until the widget is unset";
  surface->setKeyboardFocusWidget(nullptr);
  EXPECT_FALSE(native->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

TEST_F(MapSurfaceTest, HostAnswersComeFromTheWidget) {
  QWidget parent;
  parent.setCursor(Qt::WaitCursor);
  // The parent owns the surface and deletes it at the end of the body, before the fixture checks
  // the device. As the parent is never shown, the surface reports itself as not visible.
  auto* surface = new MapBgfxSurface(&model_, {}, &parent);
  surface->resize(200, 150);
  EXPECT_EQ(surface->mapViewLogicalSize(), QSize(200, 150));
  EXPECT_FALSE(surface->mapViewVisible());

  // The arrow leaves no cursor of the surface's own: the parent's shows through.
  surface->mapViewSetCursor(Qt::CrossCursor);
  EXPECT_TRUE(surface->testAttribute(Qt::WA_SetCursor));
  EXPECT_EQ(surface->cursor().shape(), Qt::CrossCursor);
  // An arrow set explicitly would hide the parent's wait cursor. Qt marks a widget's own cursor
  // with WA_SetCursor, so a cleared attribute proves the cursor was removed, not replaced.
  surface->mapViewSetCursor(Qt::ArrowCursor);
  EXPECT_FALSE(surface->testAttribute(Qt::WA_SetCursor));
  EXPECT_EQ(surface->cursor().shape(), Qt::WaitCursor);

  // Its own layout direction, whatever the application's.
  ASSERT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
  surface->setLayoutDirection(Qt::RightToLeft);
  EXPECT_EQ(surface->mapViewLayoutDirection(), Qt::RightToLeft);

  // A language change redraws without a signal of the surface's own.
  QSignalSpy localized(surface, &MapBgfxSurface::localizedPresentationRefreshRequested);
  QSignalSpy viewLocalized(&surface->mapView(), &MapBgfxMapView::localizedPresentationRefreshRequested);
  QEvent change(QEvent::LanguageChange);
  // sendEvent delivers the event before it returns, so the results can be checked without running
  // the event loop.
  QApplication::sendEvent(surface, &change);
  EXPECT_TRUE(surface->mapView().redrawRequested());
  // The counts are compared with each other, not with zero: signals forwarded from the view are
  // allowed, but an extra one from the surface would make them differ.
  EXPECT_EQ(localized.count(), viewLocalized.count());
}

// scaleBar is static and needs no surface, device or preference store, so this test does without
// the fixture.
TEST(MapSurfaceScaleTest, ScaleBarFromTheSpan) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double lon1, lat1, lon2, lat2;
    bool valid;
  };
  // Coinciding points give a zero distance that no scale can be derived from, and non-finite
  // coordinates give none at all. Antipodes are the longest possible span and must still produce a
  // bar.
  const Case cases[] = {
      {"identical points", 10.0, 45.0, 10.0, 45.0, false},
      {"not-a-number latitude", 0.0, kNaN, 1.0, 0.0, false},
      {"infinite longitude", 0.0, 0.0, kInf, 0.0, false},
      {"one degree on the equator", 0.0, 0.0, 1.0, 0.0, true},
      {"antipodes", 0.0, 0.0, 180.0, 0.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MapBgfxHud::ScaleBar bar = MapBgfxSurface::scaleBar(c.lon1, c.lat1, c.lon2, c.lat2, 100.0);
    EXPECT_EQ(bar.valid, c.valid);
    if (!c.valid) {
      EXPECT_EQ(bar.pixels, 0.0);
      EXPECT_TRUE(bar.text.isEmpty());
      continue;
    }
    // The bar is never longer than the span, and not under a fifth of it (1-2-5 steps).
    EXPECT_LE(bar.pixels, 100.0);
    EXPECT_GT(bar.pixels, 100.0 / 5.0);
    EXPECT_FALSE(bar.text.isEmpty());
  }
  // One degree on the equator is 111.19 km on a 6371 km sphere: a 100 km bar of 89.93 pixels.
  const MapBgfxHud::ScaleBar degree = MapBgfxSurface::scaleBar(0.0, 0.0, 1.0, 0.0, 100.0);
  EXPECT_EQ(degree.text, QStringLiteral("100 km"));
  // Pixels times bar length over span length: 100 * 100000 / 111194.9 = 89.93. The tolerance is
  // tight enough to tell the sphere from the WGS84 equator, where a degree is 111319.5 m and the
  // bar would be 89.83 pixels.
  EXPECT_NEAR(degree.pixels, 100.0 * 100000.0 / (std::numbers::pi / 180.0 * 6371000.0), 1e-6);
}

}  // namespace
}  // namespace velto::map
