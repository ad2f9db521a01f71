/*
 * Drives the map monitor container on a platform without OpenGL and checks what it passes on to
 * its surface, HUD, sidebar, dock legends and the stored preferences. A test builds the container
 * over the fixture's model and data, then plays the part of the renderer, the HUD, the sidebar or
 * the editor by emitting their signals or handing over HUD commands. Readiness is therefore a
 * signal here and not a working device. The order of steps inside a test matters, since later
 * expectations count signals and applies from the beginning or build on the state left by earlier
 * steps.
 */
#include "map_gl_test_support.h"
#include "map_panels_test_support.h"
#include "settings_test_support.h"

#include <velto/app/gui_configuration.h>
#include <velto/app/hydraulic_data.h>
#include <velto/app/shortcut_registry.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/map_model.h>
#include <velto/map/map_monitor_menu_widget.h>
#include <velto/map/map_navigation_widget.h>
#include <velto/map/map_terrain_repository.h>
#include <velto/map/map_tile_repository.h>
#include <velto/map/map_widget.h>
#include <velto/map/tab_map_monitor_container.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QtGlobal>

#include <gtest/gtest.h>

#include <memory>

// The argument is true because the palette test below writes preferences and reads them back
// through guiConfiguration(), which needs a store that can be opened.
VELTO_SETTINGS_TEST_ENVIRONMENT(true)

// These tests expect no GL context: on a display (as under Xvfb) the offscreen platform would make
// one through GLX, so the program forgets the display before the application starts.
namespace {
// The constant exists for the side effect of its initializer, which runs during static
// initialization, ahead of main() and of an application object created there. Moving the call into
// a test or into SetUp() would come too late, as the platform plugin would already have seen the
// display.
const bool kDisplayForgotten = [] {
  qunsetenv("DISPLAY");
  return true;
}();
}  // namespace

namespace velto::map {
namespace {

using test::MessageLog;
using test::waitFor;
using Status = MapMonitorContainer::RendererStatusKind;
// Taken from the container, so the polling test waits long enough if the interval changes. The
// watchdog test compares the timer with a literal 400 and has to be changed along with it.
constexpr int kDownloadPollMs = MapMonitorContainer::kDownloadActivityIntervalMs;

// The model and the hydraulic data live in the fixture and the containers are locals of the test
// bodies, so a container is destroyed before the objects whose addresses it was given. Keep that
// order when adding a container as a member: declare it after both.
class MapMonitorContainerTest : public ::testing::Test {
protected:
  // Runs before each test of the fixture, so preferences do not carry over through the disk. The
  // palette test switches to the store on disk itself.
  void SetUp() override { velto::test::useMemoryGuiStore(); }
  // The container gets neither a parent widget nor repositories, so the unique_ptr is its sole
  // owner. Tests that need tile or terrain repositories construct the container themselves.
  std::unique_ptr<MapMonitorContainer> make() {
    return std::make_unique<MapMonitorContainer>(nullptr, &model_, nullptr, nullptr, &data_);
  }
  // Sets the action alone and leaves index, value and flipped at their defaults. Actions that read
  // those fields, such as SelectPalette or SetUndergroundMode, need a command filled in by hand.
  static void hudAction(MapMonitorContainer& container, MapBgfxHud::Action action) {
    MapBgfxHud::Command command;
    command.action = action;
    container.handleHudCommand(command);
  }
  // The view forwards its renderer signals through the surface: the start as the view reports it.
  static void reportReady(MapMonitorContainer& container) {
    // Qt signals are public functions, so the test can emit one on the view's behalf. No GPU
    // device comes into being through this: backendReady() stays false, which the globe test
    // relies on.
    emit container.surface()->mapView().signalRendererReady();
  }

  MapModel model_;
  app::HydraulicData data_;
};

// The offscreen platform has no OpenGL context: the real start fails and the dock legends,
// the map widget's own timer and a hidden surface take over.
TEST_F(MapMonitorContainerTest, OffscreenStartFailsAndLeavesTheRendererOff) {
  // On another platform a GL context may be available, the start could succeed and the wait for
  // Failed below would run out.
  if (QGuiApplication::platformName() != QStringLiteral("offscreen"))
    GTEST_SKIP() << "needs the offscreen platform";
  MessageLog log;
  const auto container = make();
  EXPECT_EQ(container->statusLabel()->text(), QStringLiteral("Starting map renderer…"));
  // The spies are connected while the status is still the starting text. The failure follows only
  // after show(), so its legend signals cannot be missed.
  QSignalSpy nodeLegend(container.get(), &MapMonitorContainer::signalShowMapLegendNode);
  QSignalSpy linkLegend(container.get(), &MapMonitorContainer::signalShowMapLegendLink);
  QSignalSpy heatmapLegend(container.get(), &MapMonitorContainer::signalShowMapLegendHeatmap);
  container->resize(800, 600);
  container->show();
  ASSERT_TRUE(waitFor([&] { return container->rendererStatusKind() == Status::Failed; }, 10000));

  const QString text = container->statusLabel()->text();
  EXPECT_TRUE(text.startsWith(QStringLiteral("The bgfx map renderer could not start:\n")))
      << text.toStdString();
  // The prefix ends with a line break, so a longer text proves that a reason follows it. The
  // wording of the reason is left open.
  EXPECT_GT(text.size(), QStringLiteral("The bgfx map renderer could not start:\n").size())
      << "the surface's message";
  EXPECT_TRUE(container->statusLabel()->isVisible());
  EXPECT_TRUE(container->surface()->isHidden());
  EXPECT_FALSE(container->rendererReady());
  EXPECT_FALSE(container->fullscreenShortcut()->isEnabled());
  EXPECT_FALSE(container->downloadActivityTimer()->isActive());
  EXPECT_FALSE(container->mapWidget()->navigationFrameDriver());
  ASSERT_EQ(nodeLegend.count(), 1);
  EXPECT_EQ(nodeLegend.at(0).at(0).value<app::VisualNode>(), app::VisualNode::None);
  EXPECT_EQ(linkLegend.count(), 1);
  EXPECT_EQ(heatmapLegend.count(), 1);
  EXPECT_TRUE(log.contains(QStringLiteral("bgfx Map Monitor failed; no map renderer is available:")));

  // The watchdog does nothing once the surface is hidden.
  container->fireRendererWatchdogForTest();
  // The same call moves a container that is still starting to TimedOut, as the next test shows.
  // Here the earlier failure and its text must survive.
  EXPECT_EQ(container->rendererStatusKind(), Status::Failed);
  EXPECT_FALSE(log.contains(QStringLiteral("did not start within 10 s")));
}

TEST_F(MapMonitorContainerTest, WatchdogTextGivesWayToALateReadyRenderer) {
  MessageLog log;
  const auto container = make();
  QSignalSpy nodeLegend(container.get(), &MapMonitorContainer::signalShowMapLegendNode);
  // Calls the watchdog's handler directly, which spares the test the 10 s wait. The container is
  // never shown here, so no real start competes with the timeout.
  container->fireRendererWatchdogForTest();
  ASSERT_EQ(container->rendererStatusKind(), Status::TimedOut);
  const QString detail = container->surface()->mapView().startupDiagnostics();
  EXPECT_EQ(container->statusLabel()->text(),
            QStringLiteral("The bgfx map renderer has not presented a frame after 10 s.\n") + detail);
  EXPECT_TRUE(log.contains(QStringLiteral("bgfx map did not start within 10 s:")));
  // The container was never shown, so isVisible() would be false for the label in any case.
  // isHidden() tells whether the label itself was hidden explicitly.
  EXPECT_FALSE(container->statusLabel()->isHidden());

  // A timeout is not final: a ready signal that comes afterwards takes the container through the
  // same switch to the running state, with the frame driver, polling and shortcut turned on.
  reportReady(*container);
  EXPECT_TRUE(container->rendererReady());
  EXPECT_TRUE(container->statusLabel()->isHidden());
  EXPECT_TRUE(container->mapWidget()->navigationFrameDriver());
  EXPECT_TRUE(container->downloadActivityTimer()->isActive());
  EXPECT_EQ(container->downloadActivityTimer()->interval(), 400);
  EXPECT_TRUE(container->fullscreenShortcut()->isEnabled());
  ASSERT_EQ(nodeLegend.count(), 1) << "the HUD legend replaces the dock legend";
  EXPECT_EQ(nodeLegend.at(0).at(0).value<app::VisualNode>(), app::VisualNode::None);
  EXPECT_TRUE(log.contains(QStringLiteral("bgfx Map Monitor surface active")));
}

// Whether the fullscreen shortcut may fire: only with a ready renderer, outside editor mode and
// while no shortcut is being captured.
TEST_F(MapMonitorContainerTest, FullscreenShortcutFollowsReadinessEditorModeAndCapture) {
  const auto container = make();
  velto::app::GuiShortcutRegistry* registry = velto::app::guiShortcutRegistry();
  EXPECT_FALSE(container->fullscreenShortcut()->isEnabled()) << "before ready";
  EXPECT_EQ(container->fullscreenShortcut()->key(),
            registry->keySequence(velto::app::GuiShortcutId::MapMonitorFullscreen));
  reportReady(*container);
  EXPECT_TRUE(container->fullscreenShortcut()->isEnabled());
  container->setEditorMode(true);
  EXPECT_FALSE(container->fullscreenShortcut()->isEnabled()) << "editor mode";
  // Capture starts before editor mode ends, so at the next check capture is the sole condition
  // still blocking the shortcut. In the reverse order the shortcut would be enabled in between and
  // the check would prove less.
  registry->setShortcutCaptureActive(true);
  container->setEditorMode(false);
  EXPECT_FALSE(container->fullscreenShortcut()->isEnabled()) << "capturing";
  registry->setShortcutCaptureActive(false);
  EXPECT_TRUE(container->fullscreenShortcut()->isEnabled());

  // Switching on needs a shown container; switching off does not.
  emit container->fullscreenShortcut()->activated();
  // Emitting activated() by hand goes past the enabled state and the focus rules of QShortcut, so
  // it is the container's own check for being shown that refuses the switch.
  EXPECT_FALSE(container->hudFullscreen()) << "hidden";
  container->show();
  emit container->fullscreenShortcut()->activated();
  EXPECT_TRUE(container->hudFullscreen());
  container->hide();
  emit container->fullscreenShortcut()->activated();
  EXPECT_FALSE(container->hudFullscreen());
}

TEST_F(MapMonitorContainerTest, FullscreenSwitchesSignalOnlyWhenTheContainerSwitched) {
  const auto container = make();
  QSignalSpy requested(container.get(), &MapMonitorContainer::signalMapFullscreenRequested);
  // This refused request is also covered by the count of 2 further down: had it been announced,
  // the count would be 3.
  hudAction(*container, MapBgfxHud::Action::ToggleFullscreen);
  EXPECT_FALSE(container->hudFullscreen()) << "no fullscreen before the renderer is ready";

  reportReady(*container);
  hudAction(*container, MapBgfxHud::Action::ToggleFullscreen);
  EXPECT_TRUE(container->hudFullscreen());
  EXPECT_TRUE(container->surface()->mapView().hud().fullscreen);
  hudAction(*container, MapBgfxHud::Action::ToggleFullscreen);
  EXPECT_FALSE(container->hudFullscreen());
  // Two switches from the HUD give two signals, true and then false. The main window's call adds
  // none, and the failure adds the third, false, which is why the indexes below run on from here.
  ASSERT_EQ(requested.count(), 2);
  EXPECT_TRUE(requested.at(0).at(0).toBool());
  EXPECT_FALSE(requested.at(1).at(0).toBool());

  // From the main window: applied without an echo.
  container->applyMapFullscreen(true);
  EXPECT_TRUE(container->surface()->mapView().hud().fullscreen);
  EXPECT_EQ(requested.count(), 2);

  // A failure leaves fullscreen and says so.
  emit container->surface()->mapView().signalRendererFailed(QStringLiteral("device lost"));
  EXPECT_FALSE(container->hudFullscreen());
  ASSERT_EQ(requested.count(), 3);
  EXPECT_FALSE(requested.at(2).at(0).toBool());
  EXPECT_EQ(container->statusLabel()->text(),
            QStringLiteral("The bgfx map renderer could not start:\ndevice lost"));
}

// In editor mode the map's input goes to the editor's canvas and no further.
TEST_F(MapMonitorContainerTest, EditorModeForwardsMapInputToTheEditorCanvas) {
  // Notes the type of an event before QWidget handles it, so events that the base class ignores
  // are recorded too.
  struct Canvas : QWidget {
    QList<QEvent::Type> seen;
    bool event(QEvent* e) override {
      seen.append(e->type());
      return QWidget::event(e);
    }
  };
  const auto container = make();
  Canvas canvas;
  container->setEditorInputCanvas(&canvas);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(container->mapWidget(), &press);
  EXPECT_FALSE(canvas.seen.contains(QEvent::MouseButtonPress)) << "not outside editor mode";

  container->setEditorMode(true);
  // Forgets what the canvas received while editor mode was switched on. The comparison below is
  // exact and must see nothing but the two events sent next.
  canvas.seen.clear();
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QCoreApplication::sendEvent(container->mapWidget(), &press);
  QCoreApplication::sendEvent(container->mapWidget(), &key);
  // A ShortcutOverride may accompany a key press in Qt and is not what is tested, so it is taken
  // out before the list is compared in order.
  canvas.seen.removeAll(QEvent::ShortcutOverride);
  EXPECT_EQ(canvas.seen, (QList<QEvent::Type>{QEvent::MouseButtonPress, QEvent::KeyPress}));
  EXPECT_FALSE(container->mapWidget()->hasKeyboardPanInput()) << "navigation never saw the key";
  container->resize(700, 500);
  container->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(canvas.size(), container->mapWidget()->size()) << "the canvas follows the map's size";
  // 640 x 480 is the size Qt gives a top-level widget that was never resized. Without this check,
  // a map widget still at its default size would match an untouched canvas.
  EXPECT_NE(canvas.size(), QSize(640, 480));

  // Detaching must stop the forwarding even though editor mode is still on. The canvas is declared
  // after the container and is destroyed first, so by then the container no longer forwards to it.
  container->setEditorInputCanvas(nullptr);
  canvas.seen.clear();
  QCoreApplication::sendEvent(container->mapWidget(), &press);
  EXPECT_TRUE(canvas.seen.isEmpty());
}

TEST_F(MapMonitorContainerTest, InHudFullscreenKeysTryTheSidebarButtonsFirst) {
  const auto container = make();
  auto* button = new QPushButton(QStringLiteral("probe"), container->menu());
  button->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  // The key goes straight to the map widget with sendEvent(), which bypasses Qt's shortcut
  // matching. A click can therefore come only from the container looking through the sidebar's
  // buttons.
  const auto press = [&] {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
    QCoreApplication::sendEvent(container->mapWidget(), &key);
  };
  press();
  EXPECT_EQ(clicks, 0) << "outside fullscreen the sidebar's own shortcuts apply";
  container->applyMapFullscreen(true);
  press();
  EXPECT_EQ(clicks, 1);
}

TEST_F(MapMonitorContainerTest, GlobeWaitsForTheGpuDevice) {
  const auto container = make();
  reportReady(*container);
  // Guards the premise: the container counts as ready while the device is not. If both were true,
  // the view mode below would say nothing about the waiting.
  ASSERT_FALSE(container->surface()->mapView().backendReady());
  hudAction(*container, MapBgfxHud::Action::ShowGlobe);
  EXPECT_EQ(model_.viewMode(), MapViewMode::View2d);
}

TEST_F(MapMonitorContainerTest, DownloadCountersOfBothRepositoriesReachTheHud) {
  // The repositories are declared before the container and so outlive it, as it is given their
  // addresses. The four counts sent below all differ, so a swap of active and queued or of tiles
  // and terrain would show.
  MapTileRepository tiles{MapServerTransport{}};
  MapTerrainRepository terrain{MapServerTransport{}};
  MapMonitorContainer container(nullptr, &model_, &tiles, &terrain, &data_);
  emit tiles.signalUpstreamActivityChanged(MapUpstreamActivity{2, 5});
  emit terrain.signalUpstreamActivityChanged(MapUpstreamActivity{1, 7});
  const MapBgfxHud& hud = container.surface()->mapView().hud();
  EXPECT_EQ(hud.mapTileActive, 2);
  EXPECT_EQ(hud.mapTileQueued, 5);
  EXPECT_EQ(hud.terrainActive, 1);
  EXPECT_EQ(hud.terrainQueued, 7);
  EXPECT_FALSE(container.downloadActivityTimer()->isActive()) << "polled only while the renderer is ready";
}

// The globe layer buttons of the HUD toggle the surface's state (the HUD shows it back while the
// globe is drawn); the underground buttons choose a mode, and a value no button has changes nothing.
TEST_F(MapMonitorContainerTest, GlobeLayerAndUndergroundActionsReachTheSurface) {
  MapTerrainRepository terrain{MapServerTransport{}};
  MapMonitorContainer container(nullptr, &model_, nullptr, &terrain, &data_);
  const MapBgfxMapView& view = container.surface()->mapView();
  EXPECT_EQ(view.terrainRepository(), &terrain);
  using Action = MapBgfxHud::Action;
  // One row is a command followed by the whole state expected after it, so a command that disturbs
  // a neighbouring switch fails as well.
  struct Case {
    const char* name;
    Action action;
    int value;
    bool wireframe, tiles, hillshade;
    MapUndergroundMode mode;
  };
  // The rows build on each other, because one container runs through them all. For example, "tiles
  // off" still expects the wireframe from the row before, and the unknown mode 7 must keep Hide
  // from its predecessor and not fall back to XRay. A row inserted or moved changes what the
  // following rows must expect.
  const Case cases[] = {
      {"start", Action::None, 0, false, true, true, MapUndergroundMode::XRay},
      {"wireframe on", Action::ToggleTerrainWireframe, 0, true, true, true, MapUndergroundMode::XRay},
      {"tiles off", Action::ToggleGlobeMapTiles, 0, true, false, true, MapUndergroundMode::XRay},
      {"hillshade off", Action::ToggleTerrainHillshade, 0, true, false, false, MapUndergroundMode::XRay},
      {"wireframe off", Action::ToggleTerrainWireframe, 0, false, false, false, MapUndergroundMode::XRay},
      {"solid", Action::SetUndergroundMode, 2, false, false, false, MapUndergroundMode::Solid},
      {"hide", Action::SetUndergroundMode, 1, false, false, false, MapUndergroundMode::Hide},
      {"no such mode", Action::SetUndergroundMode, 7, false, false, false, MapUndergroundMode::Hide},
      {"tiles on", Action::ToggleGlobeMapTiles, 0, false, true, false, MapUndergroundMode::Hide},
  };
  for (const Case& c : cases) {
    MapBgfxHud::Command command;
    command.action = c.action;
    command.value = c.value;
    container.handleHudCommand(command);
    EXPECT_EQ(container.surface()->mapView().terrainWireframeVisible(), c.wireframe) << c.name;
    EXPECT_EQ(container.surface()->mapView().mapTilesVisible(), c.tiles) << c.name;
    EXPECT_EQ(container.surface()->mapView().terrainHillshadeVisible(), c.hillshade) << c.name;
    EXPECT_EQ(view.undergroundMode(), c.mode) << c.name;
    const MapBgfxHud::Globe shown = view.globeHudState(true);
    EXPECT_EQ(shown.terrainWireframe, c.wireframe) << c.name;
    EXPECT_EQ(shown.mapTiles, c.tiles) << c.name;
    EXPECT_EQ(shown.terrainHillshade, c.hillshade) << c.name;
    EXPECT_EQ(shown.undergroundMode, static_cast<int>(c.mode)) << c.name;
  }
}

// The editor shifts the whole network and switches the globe icons its own way; each return to the
// monitor puts the network back in place, the flat icons on and the 3D models off.
TEST_F(MapMonitorContainerTest, ActivationUndoesTheEditorsShiftAndGlobeIcons) {
  const auto container = make();
  MapBgfxSurface& surface = *container->surface();
  const MapBgfxMapView& view = surface.mapView();
  container->setEditorMode(true);
  // These setters go to the view directly, as an editor would use them, so the container has no
  // record of the values. Leaving editor mode has to write the monitor's own state without being
  // told what changed.
  surface.mapView().setNetworkScreenTranslation(QPointF(30, -20));
  surface.mapView().setGlobe3dIconsEnabled(true);
  surface.mapView().setGlobeFlatEntityIconsEnabled(false);
  container->setEditorMode(false);
  EXPECT_EQ(view.networkScreenTranslation(), QPointF(0, 0));
  EXPECT_FALSE(view.globe3dIconsEnabled());
  EXPECT_TRUE(view.globeFlatEntityIconsEnabled());
}

TEST_F(MapMonitorContainerTest, LanguageChangeRelabelsTheRendererStatus) {
  const auto container = make();
  container->fireRendererWatchdogForTest();
  // The language changes after the status text was set, so the marked text can come only from a
  // relabelling. The prefix alone is compared because the diagnostics follow it.
  test::MarkedLanguage marked("MapMonitorContainer");
  EXPECT_TRUE(container->statusLabel()->text().startsWith(
      QStringLiteral("[xx] The bgfx map renderer has not presented a frame after 10 s.")))
      << container->statusLabel()->text().toStdString();
}

TEST_F(MapMonitorContainerTest, OpacityIsClampedAndStoredWithoutTouchingTheSurface) {
  const auto container = make();
  // Remembers the opacity the surface has at the start, so the loop can show that storing 100, 0
  // and 40 in turn never reaches it.
  const int shown = container->surface()->mapView().backgroundOpacity();
  struct Case {
    int given;
    int stored;
  };
  for (const Case& c : {Case{150, 100}, Case{-5, 0}, Case{40, 40}}) {
    container->setNetworkBackgroundOpacity(c.given);
    EXPECT_EQ(container->networkBackgroundOpacity(), c.stored) << c.given;
    EXPECT_EQ(container->surface()->mapView().backgroundOpacity(), shown) << c.given;
  }
  // The next activation brings the stored value to the surface.
  container->activateMonitorSurface();
  // The last value stored in the loop was 40, from the case that needed no clamping.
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
  // Gives the view a label the monitor does not know of. Basemap only must clear it, and the
  // return at the end must bring the navigation widget's settings, not this value.
  view.setLabelSettings(labels);

  container->setBasemapOnly(true);
  EXPECT_EQ(view.backgroundOpacity(), 0);
  EXPECT_FALSE(view.labelSettings().any());
  EXPECT_FALSE(container->selectBgfxNetworkEntityAt(QPointF(10, 10))) << "no selection in basemap only";

  container->setEditorMode(true);
  // Basemap only ends while the editor holds the surface, so the opacity stays 0 for now. The
  // stored 70 arrives with the activation that leaving editor mode causes.
  container->setBasemapOnly(false);
  EXPECT_EQ(view.backgroundOpacity(), 0) << "the editor owns the surface";
  container->setEditorMode(false);
  EXPECT_EQ(view.backgroundOpacity(), 70);
  EXPECT_EQ(view.labelSettings(), container->navigationWidget()->labelSettings());
}

// Works on a plain settings object and needs no container, hence no fixture.
TEST(MonitorSymbologyNormalization, ClampsSizesAndSwitchesArrowsOffAtZero) {
  struct Case {
    // Plain function pointers suffice, since the lambdas below capture nothing. The name is
    // printed on failure, as the functions themselves cannot tell which case broke.
    const char* name;
    void (*given)(app::NetworkSymbologySettings&);
    bool (*holds)(const app::NetworkSymbologySettings&);
  };
  // Values outside a range move to its nearer end: an arrow size of 3 becomes 6 and 40 becomes 24.
  // Zero and below are a separate case for arrows, giving size 0 and switching them off, so -4
  // does not become 6. The exact comparisons with 0.1 hold because the limit itself is stored,
  // without arithmetic.
  const Case cases[] = {
      {"flow arrow 3", [](auto& s) { s.flowArrowSize = 3; },
       [](const auto& s) { return s.flowArrowSize == 6 && s.flowArrowsVisible; }},
      {"flow arrow 0", [](auto& s) { s.flowArrowSize = 0; },
       [](const auto& s) { return s.flowArrowSize == 0 && !s.flowArrowsVisible; }},
      {"flow arrow -4", [](auto& s) { s.flowArrowSize = -4; },
       [](const auto& s) { return s.flowArrowSize == 0 && !s.flowArrowsVisible; }},
      {"flow arrow 40", [](auto& s) { s.flowArrowSize = 40; },
       [](const auto& s) { return s.flowArrowSize == 24; }},
      {"heatmap 5 m", [](auto& s) { s.heatmapRadiusMetres = 5; },
       [](const auto& s) { return s.heatmapRadiusMetres == 10; }},
      {"heatmap 300 px", [](auto& s) { s.heatmapRadiusPixels = 300; },
       [](const auto& s) { return s.heatmapRadiusPixels == 250; }},
      {"node 0.01 m, 2 px", [](auto& s) { s.nodeSizeMetres = 0.01, s.nodeSizePixels = 2; },
       [](const auto& s) { return s.nodeSizeMetres == 0.1 && s.nodeSizePixels == 4; }},
      {"icon 500 m, 100 px", [](auto& s) { s.iconSizeMetres = 500.0, s.iconSizePixels = 100; },
       [](const auto& s) { return s.iconSizeMetres == 450.0 && s.iconSizePixels == 90; }},
      {"link 0 px, 60 m", [](auto& s) { s.linkThicknessPixels = 0, s.linkThicknessMetres = 60.0; },
       [](const auto& s) { return s.linkThicknessPixels == 1 && s.linkThicknessMetres == 50.0; }},
      {"opacity and centre", [](auto& s) { s.heatmapOpacity = 120, s.heatmapSolidCenter = -3; },
       [](const auto& s) { return s.heatmapOpacity == 100 && s.heatmapSolidCenter == 0; }},
      {"metric and palette stay",
       [](auto& s) {
         s.nodeMetric = app::VisualNode(3), s.linkPalette = velto::app::NetworkSymbologyPalette::Turbo;
       },
       [](const auto& s) {
         return s.nodeMetric == app::VisualNode(3) &&
                s.linkPalette == velto::app::NetworkSymbologyPalette::Turbo;
       }},
  };
  for (const Case& c : cases) {
    // Fresh defaults for each case, so a value that one case pushed out of range cannot affect the
    // next.
    app::NetworkSymbologySettings settings;
    c.given(settings);
    normalizeMonitorSymbology(settings);
    EXPECT_TRUE(c.holds(settings)) << c.name;
  }
}

TEST_F(MapMonitorContainerTest, SliderBurstReachesTheSurfaceOnceOnTheFastPath) {
  const auto container = make();
  const MapBgfxMapView& view = container->surface()->mapView();
  // The network model announces its empty network in the first turns: let that settle.
  QCoreApplication::processEvents();
  // A refresh still pending from construction would be merged into the burst or counted with it.
  // The two counters are read only once nothing is waiting, and later checks use the difference
  // from them.
  ASSERT_TRUE(waitFor([&] { return !container->symbologyRefreshPending(); }, 2000));
  const int full = container->symbologyFullApplies();
  const int fast = container->symbologyFastApplies();
  ASSERT_GE(full, 1) << "the construction applies once";
  MapMonitorMenuWidget* menu = container->menu();
  // Sends 26 sizes, and the two signals after the loop make 28 changes. They must end in a single
  // fast apply carrying the last size, 30.
  for (int size = 5; size <= 30; ++size)
    emit menu->signalNodeSizeChanged(app::NetworkSymbologySizeUnit::Pixels, size);
  emit menu->signalHeatmapRadiusChanged(app::HeatmapRadiusUnit::Pixels, 300);
  emit menu->signalFlowDirectionSizeChanged(3);
  EXPECT_EQ(container->symbologyFastApplies(), fast) << "coalesced into the next turn";
  ASSERT_TRUE(waitFor([&] { return container->symbologyFastApplies() > fast; }, 2000));
  // One more round of events gives a second, unwanted apply the chance to run before the count is
  // checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(container->symbologyFastApplies(), fast + 1);
  EXPECT_EQ(container->symbologyFullApplies(), full);
  EXPECT_EQ(view.symbology().nodeSizePixels, 30);
  // The limits apply to slider input too: the 300 pixels sent above are stored as 250 and the
  // arrow size 3 as 6.
  EXPECT_EQ(container->symbologySettings().heatmapRadiusPixels, 250);
  EXPECT_EQ(container->symbologySettings().flowArrowSize, 6);
  EXPECT_EQ(container->symbologySettings().heatmapRadiusMetres, 400) << "the other unit's radius stays";

  // Size 0 switches markers off and keeps both sizes.
  emit menu->signalNodeSizeChanged(app::NetworkSymbologySizeUnit::Metres, 0.0);
  EXPECT_FALSE(container->symbologySettings().nodesVisible);
  EXPECT_EQ(container->symbologySettings().nodeSizePixels, 30);
  EXPECT_EQ(container->symbologySettings().nodeSizeMetres, 25.0);

  // The flow-arrow switch and a metric take the full path at once; so do data changes, coalesced.
  emit menu->signalFlowDirectionSizeChanged(0);
  // No event loop turn lies between the signal and this check, so the full apply ran inside the
  // emit. It also carried the node change still waiting from the size 0 above, as the next line
  // shows.
  EXPECT_EQ(container->symbologyFullApplies(), full + 1);
  EXPECT_FALSE(view.symbology().nodesVisible);
  emit menu->signalNodeVisualClicked(app::VisualNode(1));
  EXPECT_EQ(container->symbologyFullApplies(), full + 2);
  emit data_.signalNetworkLoaded();
  emit data_.signalCurrentSimulationResultChanged(0);
  // Two data signals arrive in a row, yet the count goes from full + 2 to full + 3. The processing
  // of events afterwards would reveal a fourth apply.
  ASSERT_TRUE(waitFor([&] { return container->symbologyFullApplies() == full + 3; }, 2000));
  QCoreApplication::processEvents();
  EXPECT_EQ(container->symbologyFullApplies(), full + 3);
}

TEST_F(MapMonitorContainerTest, PaletteChoicesAreSavedOnceAndReachTheSurfaceAtActivation) {
  // The store on disk, in the process's scratch folder.
  velto::test::clearGuiPreferences();
  const auto container = make();
  const MapBgfxMapView& view = container->surface()->mapView();
  QSignalSpy nodeChanged(container.get(), &MapMonitorContainer::signalNodePaletteChanged);
  container->setNodePalette(velto::app::NetworkSymbologyPalette::Turbo, true);
  ASSERT_EQ(nodeChanged.count(), 1);
  EXPECT_EQ(velto::app::guiConfiguration().nodePalette, velto::app::NetworkSymbologyPalette::Turbo);
  EXPECT_TRUE(velto::app::guiConfiguration().nodePaletteFlipped);
  EXPECT_EQ(view.symbology().nodePalette, velto::app::NetworkSymbologyPalette::Turbo);

  // The same choice again saves nothing: a value stored behind its back stays.
  ASSERT_TRUE(saveGuiNodeSymbologyPalette(velto::app::NetworkSymbologyPalette::Magma, false));
  // The comparison is with the container's current choice and not with the store. Magma, written
  // to the store in between, would be overwritten by Turbo if the repeated choice were saved.
  container->setNodePalette(velto::app::NetworkSymbologyPalette::Turbo, true);
  EXPECT_EQ(nodeChanged.count(), 1);
  EXPECT_EQ(velto::app::guiConfiguration().nodePalette, velto::app::NetworkSymbologyPalette::Magma);

  // Chosen in editor mode (here from the HUD): saved and announced now, drawn at the next activation.
  QSignalSpy linkChanged(container.get(), &MapMonitorContainer::signalLinkPaletteChanged);
  container->setEditorMode(true);
  MapBgfxHud::Command command;
  command.action = MapBgfxHud::Action::SelectPalette;
  // Index 1 addresses the link palette, as the spy and the stored value confirm.
  command.index = 1;
  command.value = static_cast<int>(velto::app::NetworkSymbologyPalette::RedBlue);
  command.flipped = false;
  container->handleHudCommand(command);
  EXPECT_EQ(linkChanged.count(), 1);
  EXPECT_EQ(velto::app::guiConfiguration().linkPalette, velto::app::NetworkSymbologyPalette::RedBlue);
  EXPECT_NE(view.symbology().linkPalette, velto::app::NetworkSymbologyPalette::RedBlue);
  container->setEditorMode(false);
  EXPECT_EQ(view.symbology().linkPalette, velto::app::NetworkSymbologyPalette::RedBlue);
}

// Without repositories and a GPS provider the polling, the HUD's cancels and their follow-up have
// nothing to ask, and the HUD shows no counts and no position.
TEST_F(MapMonitorContainerTest, NoRepositoriesAndNoGpsLeaveTheHudEmpty) {
  const auto container = make();
  const MapBgfxMapView& view = container->surface()->mapView();
  reportReady(*container);
  EXPECT_TRUE(container->downloadActivityTimer()->isActive());
  hudAction(*container, MapBgfxHud::Action::CancelTileDownloads);
  hudAction(*container, MapBgfxHud::Action::CancelTerrainDownloads);
  // Waits 50 ms beyond one interval, so the timer fires at least once with no repository to ask.
  QTest::qWait(kDownloadPollMs + 50);
  EXPECT_EQ(view.hud().mapTileActive + view.hud().mapTileQueued + view.hud().terrainActive +
                view.hud().terrainQueued,
            0);
  EXPECT_FALSE(view.hud().gpsValid);
}

TEST_F(MapMonitorContainerTest, MetricChosenBeforeTheRendererIsReadyGoesToTheDockLegend) {
  const auto container = make();
  QSignalSpy heatmapLegend(container.get(), &MapMonitorContainer::signalShowMapLegendHeatmap);
  MapBgfxHud::Command command;
  command.action = MapBgfxHud::Action::SelectLegendMetric;
  // Index 2 selects the heatmap legend and the value is the metric's number, which also serves as
  // the button's id in the sidebar group. Unlike the fullscreen action, this one takes effect
  // before the renderer is ready.
  command.index = 2;
  command.value = 1;
  container->handleHudCommand(command);
  ASSERT_EQ(heatmapLegend.count(), 1);
  EXPECT_EQ(heatmapLegend.at(0).at(0).value<app::VisualHeatmap>(), app::VisualHeatmap(1));
  EXPECT_EQ(container->symbologySettings().heatmapMetric, app::VisualHeatmap(1));
  QAbstractButton* button = container->menu()->heatmapVisualGroup()->button(1);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isChecked()) << "the sidebar follows the HUD";

  reportReady(*container);
  // Becoming ready can itself send legend signals, as the watchdog test shows for nodes. Clearing
  // the spy leaves only what the next command causes.
  heatmapLegend.clear();
  command.value = 0;
  container->handleHudCommand(command);
  EXPECT_EQ(heatmapLegend.count(), 0) << "the HUD shows the legend itself";
  EXPECT_TRUE(container->surface()->mapView().hud().legend.visible);
}

}  // namespace
}  // namespace velto::map
