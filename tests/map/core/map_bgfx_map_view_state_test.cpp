// The map view's setters without a GPU: what they store, clamp and mark for the next frame.

#include <velto/map/map_bgfx_map_view.h>
#include <velto/map/map_terrain_repository.h>

#include <gtest/gtest.h>

#include <QPalette>
#include <QSignalSpy>

#include <optional>

namespace velto::map {
namespace {

using app::InfrastructureEntity;

// Exercises the map view's setters without a graphics device and reads the outcome from its
// getters. The host is a stub with fixed answers, except for its palette, which a test can change
// between calls. The fixture joins model, host and view, and since nothing is drawn, the tests
// count the view's hostFrameRequested signals to see which change asks for a frame. Further tests
// cover the clamping of settings, the intake of snapshots, and the state and symbology derived for
// the globe.
class Host : public MapBgfxMapViewHost {
public:
  bool mapViewVisible() const override { return false; }
  QFont mapViewFont() const override { return {}; }
  // Returns the current palette at each call, so a colour set on the host by a test counts the
  // next time the view asks.
  QPalette mapViewPalette() const override { return palette; }
  void mapViewFocusNavigationInput(Qt::FocusReason) override {}
  // Small and fixed, so the hit test at (50, 50) probes the middle of the view.
  QSize mapViewLogicalSize() const override { return {100, 100}; }
  double mapViewDevicePixelRatio() const override { return 1.0; }
  QScreen* mapViewScreen() const override { return nullptr; }
  QPoint mapViewGlobalPosition() const override { return {}; }
  void mapViewSetCursor(Qt::CursorShape) override {}
  QPalette palette;
};

struct ViewFixture : ::testing::Test {
  // The view keeps pointers to the model and the host. Both are declared before it, so they are
  // built first and destroyed last.
  MapModel model;
  Host host;
  MapBgfxMapView view{&model, &host, MapBgfxMapView::RenderTarget::HostGraphicsContext};
};

TEST_F(ViewFixture, VisualControlSettingsAreClamped) {
  // One setting written by set and one rendered value read by get. Switches are read as numbers
  // too, so that one comparison serves all cases.
  struct Case {
    const char* name;
    std::function<void(app::NetworkSymbologySettings&)> set;
    std::function<double(const app::MapNetworkRenderSymbology&)> get;
    double expected;
  };
  // Each case lies beyond one end of a range and expects that end: 2 pixels become 4, 200 become
  // 90. Arrow size 0 is the exception: it stays 0 and hides the arrows, while 3 is raised to 6 and
  // shown. The -1 in that last case would reveal arrows hidden by mistake.
  const Case cases[] = {
      {"junction 2 px", [](auto& s) { s.nodeSizePixels = 2; }, [](const auto& y) { return y.nodeSizePixels; },
       4},
      {"junction 0.01 m", [](auto& s) { s.nodeSizeMetres = 0.01; },
       [](const auto& y) { return y.nodeSizeMetres; }, 0.1},
      {"icon 200 px", [](auto& s) { s.iconSizePixels = 200; }, [](const auto& y) { return y.iconSizePixels; },
       90},
      {"icon 10 m", [](auto& s) { s.iconSizeMetres = 10; }, [](const auto& y) { return y.iconSizeMetres; },
       25},
      {"pipe 0 px", [](auto& s) { s.linkThicknessPixels = 0; },
       [](const auto& y) { return y.linkThicknessPixels; }, 1},
      {"pipe 80 m", [](auto& s) { s.linkThicknessMetres = 80; },
       [](const auto& y) { return y.linkThicknessMetres; }, 50},
      {"arrows 30", [](auto& s) { s.flowArrowSize = 30; }, [](const auto& y) { return y.flowArrowSize; }, 24},
      {"arrows 0: size", [](auto& s) { s.flowArrowSize = 0; }, [](const auto& y) { return y.flowArrowSize; },
       0},
      {"arrows 0: hidden", [](auto& s) { s.flowArrowSize = 0; },
       [](const auto& y) { return y.flowArrowsVisible ? 1.0 : 0.0; }, 0},
      {"arrows 3: shown", [](auto& s) { s.flowArrowSize = 3; },
       [](const auto& y) { return y.flowArrowsVisible ? y.flowArrowSize : -1.0; }, 6},
      {"heat radius 5 m", [](auto& s) { s.heatmapRadiusMetres = 5; },
       [](const auto& y) { return y.heatmapRadiusMetres; }, 10},
      {"heat radius 400 px", [](auto& s) { s.heatmapRadiusPixels = 400; },
       [](const auto& y) { return y.heatmapRadiusPixels; }, 250},
      {"opacity -3", [](auto& s) { s.heatmapOpacity = -3; }, [](const auto& y) { return y.heatmapOpacity; },
       0},
      {"solid centre 120", [](auto& s) { s.heatmapSolidCenter = 120; },
       [](const auto& y) { return y.heatmapSolidCenter; }, 100},
  };
  for (const Case& c : cases) {
    // Fresh settings for each case, so a value from the case before cannot leak into this one.
    app::NetworkSymbologySettings settings;
    c.set(settings);
    view.setVisualControlSettings(settings);
    EXPECT_DOUBLE_EQ(c.get(view.symbology()), c.expected) << c.name;
  }
  // Metrics, values and colours stay as setSymbology left them.
  app::MapNetworkRenderSymbology symbology;
  symbology.nodeMetric = app::VisualNode::Pressure;
  symbology.nodeValues = {0.0, 1.0};
  // Icons are visible by default, so false here shows that the control settings do not reset it.
  symbology.iconsVisible = false;
  view.setSymbology(symbology);
  // Default settings replace the sizes but must leave the metric, the values and the icon switch
  // alone.
  view.setVisualControlSettings({});
  EXPECT_EQ(view.symbology().nodeMetric, app::VisualNode::Pressure);
  EXPECT_EQ(view.symbology().nodeValues.size(), 2);
  EXPECT_FALSE(view.symbology().iconsVisible);
}

TEST_F(ViewFixture, SnapshotIntakeAndSwitches) {
  app::NetworkRenderSnapshot snapshot;
  // The two revisions tell the view what changed: geometry calls for a new preparation, the visual
  // revision alone does not.
  snapshot.geometryRevision = 3;
  snapshot.visualRevision = 1;
  app::NetworkRenderNode node;
  node.renderId = 1;
  node.uuid = QUuid::createUuid();
  node.kind = InfrastructureEntity::Tank;
  node.coordinate.longitude_deg = 5;
  node.coordinate.latitude_deg = 5;
  snapshot.nodes = {node};
  // Connected before the first snapshot, so the frame requested by that intake is counted as well.
  QSignalSpy frames(&view, &MapBgfxMapView::hostFrameRequested);
  view.setNetworkSnapshot(snapshot);
  EXPECT_GE(frames.count(), 1);
  EXPECT_TRUE(view.activeScene().prepared);
  EXPECT_TRUE(view.activeScene().declutter);  // decluttering on by default
  // A later preparation would bring a new id, so an equal id proves that the prepared scene was
  // kept.
  const quint64 id = view.activeScene().preparationId;
  // The same snapshot again: a redraw and nothing else.
  view.setNetworkSnapshot(snapshot);
  EXPECT_EQ(view.activeScene().preparationId, id);
  // Only the visual revision: names, no preparation.
  snapshot.visualRevision = 2;
  // The name changes together with the visual revision while the geometry revision stays 3. The
  // retained scene takes the new name and only the labels are laid out again.
  snapshot.nodes[0].id = QStringLiteral("T-1");
  view.setNetworkSnapshot(snapshot);
  EXPECT_EQ(view.activeScene().preparationId, id);
  EXPECT_EQ(view.retainedScene().nodes[0].id, QStringLiteral("T-1"));
  EXPECT_TRUE(view.labelsDirty());

  // Background opacity clamps; a visible network stays visible without a redraw.
  view.setBackgroundOpacity(150);
  EXPECT_EQ(view.backgroundOpacity(), 100);
  view.setBackgroundOpacity(-5);
  EXPECT_EQ(view.backgroundOpacity(), 0);
  // The network is visible from the start, so setting true again adds no request, and hiding it
  // adds exactly one.
  const int before = frames.count();
  view.setDistributionNetworkVisible(true);
  EXPECT_EQ(frames.count(), before);
  view.setDistributionNetworkVisible(false);
  EXPECT_EQ(frames.count(), before + 1);
  // A hidden network or no visible host: nothing is hit.
  EXPECT_EQ(view.hitTest({50, 50}).renderId, 0u);
}

// The globe's sources and layer state wait in the view for the globe scene; each change asks for a
// frame, and the HUD sees the layer state only while the globe is drawn.
TEST_F(ViewFixture, GlobeStateIsKeptAndShownOnlyOnADrawnGlobe) {
  QSignalSpy frames(&view, &MapBgfxMapView::hostFrameRequested);
  // Each setter gets a value that differs from the view's initial state, apart from the overlay
  // builder, where an empty one is enough to ask for a frame.
  const std::function<void()> setters[] = {
      [&] { view.setTerrainWireframeVisible(true); },
      [&] { view.setMapTilesVisible(false); },
      [&] { view.setTerrainHillshadeVisible(false); },
      [&] { view.setUndergroundMode(MapUndergroundMode::Solid); },
      [&] { view.setGlobe3dIconsEnabled(true); },
      [&] { view.setGlobeFlatEntityIconsEnabled(true); },
      [&] { view.setNetworkScreenTranslation(QPointF(12, -7)); },
      [&] { view.setGlobeOverlayBuilder({}); },
  };
  for (const auto& set : setters) {
    // Counted anew for each setter, so one that asks twice or not at all fails by itself.
    const int before = frames.count();
    set();
    EXPECT_EQ(frames.count(), before + 1);
  }
  EXPECT_EQ(view.networkScreenTranslation(), QPointF(12, -7));
  EXPECT_TRUE(view.globe3dIconsEnabled());
  EXPECT_TRUE(view.globeFlatEntityIconsEnabled());
  EXPECT_FALSE(view.labelsDirty()) << "a shifted network keeps its labels";

  // The setters above have already changed all four values, yet without a drawn globe the HUD is
  // given the defaults: no wireframe, tiles and hillshade on, mode 0.
  const MapBgfxHud::Globe flat = view.globeHudState(false);
  EXPECT_FALSE(flat.active);
  EXPECT_FALSE(flat.terrainWireframe);
  EXPECT_TRUE(flat.mapTiles);
  EXPECT_TRUE(flat.terrainHillshade);
  EXPECT_EQ(flat.undergroundMode, 0);
  const MapBgfxHud::Globe globe = view.globeHudState(true);
  EXPECT_TRUE(globe.active);
  EXPECT_TRUE(globe.terrainWireframe);
  EXPECT_FALSE(globe.mapTiles);
  EXPECT_FALSE(globe.terrainHillshade);
  // The HUD takes the underground mode as a plain number; Solid arrives as 2.
  EXPECT_EQ(globe.undergroundMode, 2);

  // The repository is not owned: one that goes away is forgotten, not left dangling.
  std::optional<MapTerrainRepository> terrain(std::in_place, MapServerTransport{});
  view.setTerrainRepository(&*terrain);
  EXPECT_EQ(view.terrainRepository(), &*terrain);
  terrain.reset();
  EXPECT_EQ(view.terrainRepository(), nullptr);
}

// A shift of the screen translation moves the network camera's centre against it, in world units.
TEST_F(ViewFixture, NetworkCameraMovesAgainstTheTranslation) {
  const MapBgfx2d::Camera camera = MapBgfx2d::cameraFor(10.0, 45.0, 12.0, 400, 300);
  // With no translation the camera passes through unchanged, compared exactly.
  EXPECT_EQ(view.networkCamera(camera).centerX, camera.centerX);
  view.setNetworkScreenTranslation(QPointF(64, -32));
  const MapBgfx2d::Camera moved = view.networkCamera(camera);
  // Centres are fractions of the world, so multiplying by worldSize turns the difference into
  // pixels. A shift of 64 to the right lowers centerX by 64 / worldSize, and a shift of 32 up
  // raises centerY by 32 / worldSize.
  EXPECT_DOUBLE_EQ((camera.centerX - moved.centerX) * camera.worldSize, 64.0);
  EXPECT_DOUBLE_EQ((camera.centerY - moved.centerY) * camera.worldSize, -32.0);
  // The translation only moves the camera; its scale stays the same.
  EXPECT_EQ(moved.worldSize, camera.worldSize);
}

// The globe network leaves the icons to the host's flat ones while those are on, and lightens the
// dark default icon fill (pink over a light window colour); the intake gets that symbology.
TEST_F(ViewFixture, GlobeSymbologyGivesWayToTheFlatIconsAndLightensTheDefaultFill) {
  struct Case {
    bool flatIcons;
    quint32 base;
    QColor window;
    bool icons;
    quint32 globeBase;
  };
  // Window greys 127 and 128 lie on either side of the switch between the grey fill and the pink
  // one. The last case has a fill other than the default, which is kept even over white. The flat
  // icons decide only whether icons are drawn, not the fill.
  const Case cases[] = {
      {false, 0xff464646U, Qt::black, true, 0xffd2d2d2U},
      {true, 0xff464646U, Qt::black, false, 0xffd2d2d2U},
      {true, 0xff464646U, QColor(128, 128, 128), false, 0xfff4aec2U},
      {false, 0xff464646U, QColor(127, 127, 127), true, 0xffd2d2d2U},
      {true, 0xff102030U, Qt::white, false, 0xff102030U},
  };
  for (const Case& c : cases) {
    // Set on the host alone, without telling the view; globeSymbology has to look at the palette
    // when it is called.
    host.palette.setColor(QPalette::Window, c.window);
    app::MapNetworkRenderSymbology symbology;
    symbology.baseColor = c.base;
    view.setSymbology(symbology);
    view.setGlobeFlatEntityIconsEnabled(c.flatIcons);
    const app::MapNetworkRenderSymbology globe = view.globeSymbology();
    SCOPED_TRACE(c.window.name().toStdString());
    EXPECT_EQ(globe.iconsVisible, c.icons);
    EXPECT_EQ(globe.baseColor, c.globeBase);
    // The globe's symbology is derived for each call and the stored one is left as it was set.
    EXPECT_TRUE(view.symbology().iconsVisible) << "the 2D map keeps its icons";
    // A copy of the intake is run into a local scene, so the view's own intake is not advanced. It
    // shows which symbology the globe network would really apply.
    MapGlobeNetworkIntake intake = view.globeNetwork().intake();
    MapGlobeNetworkScene scene;
    intake.synchronize(scene);
    EXPECT_EQ(intake.appliedSymbology().iconsVisible, c.icons);
  }
}

}  // namespace
}  // namespace velto::map
