/*
 * Checks how the monitor container reacts as its renderer starts, fails, times out or becomes
 * ready, and how fullscreen, opacity, basemap-only and editor mode affect the surface. Only the
 * first test shows the container and lets a real start run. The others build it without showing it
 * and drive it directly: they emit the view's renderer signals, fire the watchdog by hand or pass
 * in HUD commands. Results are read back from the status label, the shortcut, the timers, the
 * emitted signals and the view's state.
 */
#include "map_gl_test_support.h"
#include "settings_test_support.h"

#include <velto/app/hydraulic_data.h>
#include <velto/app/shortcut_registry.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/map_model.h>
#include <velto/map/map_navigation_widget.h>
#include <velto/map/map_widget.h>
#include <velto/map/tab_map_monitor_container.h>

#include <QGuiApplication>
#include <QLabel>
#include <QShortcut>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace velto::map {
namespace {

using test::MessageLog;
using test::waitFor;
using Status = MapMonitorContainer::RendererStatusKind;

class MapMonitorContainerTest : public ::testing::Test {
protected:
  void SetUp() override { velto::test::useMemoryGuiStore(); }
  // The container keeps pointers to the fixture's model and data. Each test holds it in a local
  // variable, so it is gone before those members are destroyed.
  std::unique_ptr<MapMonitorContainer> make() {
    return std::make_unique<MapMonitorContainer>(nullptr, &model_, nullptr, nullptr, &data_);
  }
  // Hands the command straight to the container, so no drawn HUD or mouse position is needed. Just
  // the action is set; the command's other fields keep their defaults.
  static void hudAction(MapMonitorContainer& container, MapBgfxHud::Action action) {
    MapBgfxHud::Command command;
    command.action = action;
    container.handleHudCommand(command);
  }
  // The view forwards its renderer signals through the surface: the start as the view reports it.
  static void reportReady(MapMonitorContainer& container) {
    emit container.surface()->mapView().signalRendererReady();
  }

  MapModel model_;
  app::HydraulicData data_;
};

// The offscreen platform has no OpenGL context: the real start fails and the dock legends,
// the map widget's own timer and a hidden surface take over.
TEST_F(MapMonitorContainerTest, OffscreenStartFailsAndLeavesTheRendererOff) {
  // On a platform where OpenGL works the renderer could start, and the failure this test waits for
  // would not come.
  if (QGuiApplication::platformName() != QStringLiteral("offscreen"))
    GTEST_SKIP() << "needs the offscreen platform";
  // Created before the container so that messages written during construction and start are caught
  // too. The signal spies below likewise have to exist before show().
  MessageLog log;
  const auto container = make();
  EXPECT_EQ(container->statusLabel()->text(), QStringLiteral("Starting map renderer…"));
  QSignalSpy nodeLegend(container.get(), &MapMonitorContainer::signalShowMapLegendNode);
  QSignalSpy linkLegend(container.get(), &MapMonitorContainer::signalShowMapLegendLink);
  QSignalSpy heatmapLegend(container.get(), &MapMonitorContainer::signalShowMapLegendHeatmap);
  container->resize(800, 600);
  container->show();
  ASSERT_TRUE(waitFor([&] { return container->rendererStatusKind() == Status::Failed; }, 10000));

  const QString text = container->statusLabel()->text();
  EXPECT_TRUE(text.startsWith(QStringLiteral("The bgfx map renderer could not start:\n")))
      << text.toStdString();
  // What follows the fixed first line depends on the surface, so the test asks only that something
  // follows it.
  EXPECT_GT(text.size(), QStringLiteral("The bgfx map renderer could not start:\n").size())
      << "the surface's message";
  EXPECT_TRUE(container->statusLabel()->isVisible());
  EXPECT_TRUE(container->surface()->isHidden());
  EXPECT_FALSE(container->rendererReady());
  EXPECT_FALSE(container->fullscreenShortcut()->isEnabled());
  EXPECT_FALSE(container->downloadActivityTimer()->isActive());
  EXPECT_FALSE(container->mapWidget()->navigationFrameDriver());
  // The count is asserted, not merely expected, because the next line reads the first recorded
  // signal.
  ASSERT_EQ(nodeLegend.count(), 1);
  EXPECT_EQ(nodeLegend.at(0).at(0).value<app::VisualNode>(), app::VisualNode::None);
  EXPECT_EQ(linkLegend.count(), 1);
  EXPECT_EQ(heatmapLegend.count(), 1);
  EXPECT_TRUE(log.contains(QStringLiteral("bgfx Map Monitor failed; no map renderer is available:")));

  // The watchdog does nothing once the surface is hidden.
  container->fireRendererWatchdogForTest();
  EXPECT_EQ(container->rendererStatusKind(), Status::Failed);
  // The unchanged status alone would not reveal a watchdog that still wrote its timeout message;
  // the absent log line does.
  EXPECT_FALSE(log.contains(QStringLiteral("did not start within 10 s")));
}

TEST_F(MapMonitorContainerTest, WatchdogTextGivesWayToALateReadyRenderer) {
  MessageLog log;
  const auto container = make();
  QSignalSpy nodeLegend(container.get(), &MapMonitorContainer::signalShowMapLegendNode);
  // Fired by hand to avoid waiting ten seconds. The container has not been shown and no ready
  // signal has been emitted, so this is the timeout case.
  container->fireRendererWatchdogForTest();
  ASSERT_EQ(container->rendererStatusKind(), Status::TimedOut);
  const QString detail = container->surface()->startupDiagnostics();
  EXPECT_EQ(container->statusLabel()->text(),
            QStringLiteral("The bgfx map renderer has not presented a frame after 10 s.\n") + detail);
  EXPECT_TRUE(log.contains(QStringLiteral("bgfx map did not start within 10 s:")));
  EXPECT_FALSE(container->statusLabel()->isHidden());

  // A timeout is not final: a ready signal that arrives afterwards has to hide the message and
  // switch on the frame driver, the activity timer and the shortcut.
  reportReady(*container);
  EXPECT_TRUE(container->rendererReady());
  EXPECT_TRUE(container->statusLabel()->isHidden());
  EXPECT_TRUE(container->mapWidget()->navigationFrameDriver());
  EXPECT_TRUE(container->downloadActivityTimer()->isActive());
  EXPECT_EQ(container->downloadActivityTimer()->interval(), 400);
  EXPECT_TRUE(container->fullscreenShortcut()->isEnabled());
  // The spy has been listening since before the timeout, so a count of one covers both steps: the
  // timeout and the late start together report the legend once.
  ASSERT_EQ(nodeLegend.count(), 1) << "the HUD legend replaces the dock legend";
  EXPECT_EQ(nodeLegend.at(0).at(0).value<app::VisualNode>(), app::VisualNode::None);
  EXPECT_TRUE(log.contains(QStringLiteral("bgfx Map Monitor surface active")));
}

// Whether the fullscreen shortcut may fire: only with a ready renderer, outside editor mode and
// while no shortcut is being captured.
TEST_F(MapMonitorContainerTest, FullscreenShortcutFollowsReadinessEditorModeAndCapture) {
  const auto container = make();
  GuiShortcutRegistry* registry = guiShortcutRegistry();
  EXPECT_FALSE(container->fullscreenShortcut()->isEnabled()) << "before ready";
  // The shortcut carries the registry's key sequence even while it is disabled.
  EXPECT_EQ(container->fullscreenShortcut()->key(),
            registry->keySequence(GuiShortcutId::MapMonitorFullscreen));
  reportReady(*container);
  EXPECT_TRUE(container->fullscreenShortcut()->isEnabled());
  container->setEditorMode(true);
  EXPECT_FALSE(container->fullscreenShortcut()->isEnabled()) << "editor mode";
  // Capture starts before editor mode ends, so the two blocking reasons overlap. Once editor mode
  // is off, capture is the only one left that can explain the disabled shortcut.
  registry->setShortcutCaptureActive(true);
  container->setEditorMode(false);
  EXPECT_FALSE(container->fullscreenShortcut()->isEnabled()) << "capturing";
  // Nothing is called on the container here, so it has to follow the registry's change by itself.
  // This also leaves capture switched off in the registry, which the fixture does not own.
  registry->setShortcutCaptureActive(false);
  EXPECT_TRUE(container->fullscreenShortcut()->isEnabled());
}

TEST_F(MapMonitorContainerTest, FullscreenSwitchesSignalOnlyWhenTheContainerSwitched) {
  const auto container = make();
  QSignalSpy requested(container.get(), &MapMonitorContainer::signalMapFullscreenRequested);
  // Ignored without a signal: the total of two asserted further down comes from the two toggles
  // made after the renderer is ready.
  hudAction(*container, MapBgfxHud::Action::ToggleFullscreen);
  EXPECT_FALSE(container->hudFullscreen()) << "no fullscreen before the renderer is ready";

  reportReady(*container);
  hudAction(*container, MapBgfxHud::Action::ToggleFullscreen);
  EXPECT_TRUE(container->hudFullscreen());
  EXPECT_TRUE(container->surface()->mapView().hud().fullscreen);
  hudAction(*container, MapBgfxHud::Action::ToggleFullscreen);
  EXPECT_FALSE(container->hudFullscreen());
  ASSERT_EQ(requested.count(), 2);
  EXPECT_TRUE(requested.at(0).at(0).toBool());
  EXPECT_FALSE(requested.at(1).at(0).toBool());

  // From the main window: applied without an echo.
  container->applyMapFullscreen(true);
  EXPECT_TRUE(container->surface()->mapView().hud().fullscreen);
  EXPECT_EQ(requested.count(), 2);

  // A failure leaves fullscreen and says so.
  emit container->surface()->mapView().signalRendererFailed(QStringLiteral("device lost"));
  // Fullscreen had been applied from outside, without a signal. Leaving it because of the failure
  // does send one, with false, so that the main window can follow.
  EXPECT_FALSE(container->hudFullscreen());
  ASSERT_EQ(requested.count(), 3);
  EXPECT_FALSE(requested.at(2).at(0).toBool());
  EXPECT_EQ(container->statusLabel()->text(),
            QStringLiteral("The bgfx map renderer could not start:\ndevice lost"));
}

TEST_F(MapMonitorContainerTest, OpacityIsClampedAndStoredWithoutTouchingTheSurface) {
  const auto container = make();
  // The surface's opacity before any change, used as the baseline that the setter must leave
  // alone.
  const int shown = container->surface()->mapView().backgroundOpacity();
  struct Case {
    int given;
    int stored;
  };
  // Values are limited to 0..100: 150 is stored as 100 and -5 as 0. The last case stores 40, which
  // is the value the activation at the end is expected to deliver.
  for (const Case& c : {Case{150, 100}, Case{-5, 0}, Case{40, 40}}) {
    container->setNetworkBackgroundOpacity(c.given);
    EXPECT_EQ(container->networkBackgroundOpacity(), c.stored) << c.given;
    EXPECT_EQ(container->surface()->mapView().backgroundOpacity(), shown) << c.given;
  }
  // The next activation brings the stored value to the surface.
  container->activateMonitorSurface();
  EXPECT_EQ(container->surface()->mapView().backgroundOpacity(), 40);
}

// Basemap only strips the network's decorations from the surface; leaving it brings back what
// the monitor remembered meanwhile. Editor mode leaves the surface to the editor.
TEST_F(MapMonitorContainerTest, BasemapOnlyAndEditorModeKeepTheirHandsOffTheSurface) {
  const auto container = make();
  MapBgfxMapView& view = container->surface()->mapView();
  MapLabelSettings labels;
  labels.showNodeIds = true;
  container->setNetworkBackgroundOpacity(70);
  container->activateMonitorSurface();
  // Set on the view directly and not through the navigation widget, so that there are labels for
  // basemap-only to remove. They are not what comes back at the end of the test.
  view.setLabelSettings(labels);

  container->setBasemapOnly(true);
  // The surface shows 0 while the stored opacity remains 70; that value returns once both modes
  // are off.
  EXPECT_EQ(view.backgroundOpacity(), 0);
  EXPECT_FALSE(view.labelSettings().any());
  EXPECT_FALSE(container->selectBgfxNetworkEntityAt(QPointF(10, 10))) << "no selection in basemap only";

  // Editor mode is entered before basemap-only is left, so leaving it must not touch the surface.
  // The restoration is put off until editor mode ends: the opacity stays at 0 and then goes to 70.
  container->setEditorMode(true);
  container->setBasemapOnly(false);
  EXPECT_EQ(view.backgroundOpacity(), 0) << "the editor owns the surface";
  container->setEditorMode(false);
  EXPECT_EQ(view.backgroundOpacity(), 70);
  // The labels are restored from the navigation widget's settings, not from whatever the view had
  // before basemap-only.
  EXPECT_EQ(view.labelSettings(), container->navigationWidget()->labelSettings());
}

}  // namespace
}  // namespace velto::map
