/*
 * Builds the editor overlay for the globe and checks it on the CPU, through the canvas vertices,
 * the icon hit areas and the number of resolver calls. TestGlobe stands in for the real camera
 * with a linear projection, so expected pixels can be worked out by hand, and GlobeScene feeds it
 * to buildGlobe together with a snapshot and an editor state. Further tests compare the frustum
 * index with a plain scan over random points and check how the globe and flat canvas projections
 * answer at their limits.
 */
#include "map_bgfx_editor_overlay_support.h"

#include <velto/map/geo_wgs84_ellipsoid.h>
#include <velto/map/map_canvas_projection.h>
#include <velto/map/map_model.h>

#include <gtest/gtest.h>

#include <QProcessEnvironment>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include "test_numbers.h"

namespace velto::map {
namespace {

using app::InfrastructureEntity;
using testing_support::OverlayScene;
using testing_support::renderLink;
using testing_support::renderNode;
using Frustum = MapBgfxGlobeIconIndex::Frustum;

using velto::test::kNaN;

// A plain test projection: 100 px per degree around (0, 0) at the centre of 800 × 600, the far
// side (|longitude| > 90) hidden, the distance growing with latitude so that north lies farther.
struct TestGlobe {
  // The counters rise inside the resolver lambdas, not in project, so calls made through
  // projection() are not counted.
  int terrainCalls = 0;
  int altitudeCalls = 0;
  // Longitudes beyond this on either side count as hidden; tests set 1000 to hide nothing.
  double hiddenBeyondLongitude = 90.0;

  // The finite checks are needed because a comparison with NaN is false, so NaN would pass the
  // longitude limit. Latitude has no limit here: 95 still projects, to y −9200. The distance
  // pointer may be null. For example, longitude 2 and latitude 0 give the point (600, 300) and the
  // distance 1000.
  bool project(double lon, double lat, MapBgfxHudPoint* point, double* distance) const {
    if (!std::isfinite(lon) || !std::isfinite(lat) || std::abs(lon) > hiddenBeyondLongitude) {
      return false;
    }
    *point = {400.0 + lon * 100.0, 300.0 - lat * 100.0};
    if (distance != nullptr) {
      *distance = 1000.0 + lat * 10.0;
    }
    return true;
  }
  // The lambda holds a pointer to this object, so the globe must outlive the resolver, and its
  // counter keeps adding up over several builds.
  MapBgfxEditorOverlay::TerrainResolver terrain() {
    return [this](double lon, double lat, MapBgfxHudPoint* p, double* d) {
      ++terrainCalls;
      return project(lon, lat, p, d);
    };
  }
  // The altitude must be finite but does not move the point, so a raised tank lands on the same
  // pixel as one on the ground.
  MapBgfxEditorOverlay::AltitudeResolver altitude() {
    return [this](double lon, double lat, double alt, MapBgfxHudPoint* p, double* d) {
      ++altitudeCalls;
      return std::isfinite(alt) && project(lon, lat, p, d);
    };
  }
  // Sets just the callback from coordinate to screen; the two null ones stand for screen to
  // coordinate and for the entity hit test. It too points back to this globe.
  MapCanvasGlobeProjection projection() const {
    return MapCanvasGlobeProjection(
        nullptr,
        [this](const model::CoordinateWGS84& c, const QSize&) -> std::optional<QPointF> {
          MapBgfxHudPoint p;
          if (!project(c.longitude_deg, c.latitude_deg, &p, nullptr)) {
            return std::nullopt;
          }
          return QPointF(p.x, p.y);
        },
        nullptr);
  }
};

struct GlobeScene : OverlayScene {
  TestGlobe globe;
  Frustum frustum;
  int iconSize = 20;
  // Without the editor, the visual state and the projection are both null and the overlay has the
  // viewport and the snapshot's icons to draw. The projection is a local passed by address, so it
  // lives just for this call.
  void buildGlobe(bool withEditor = true) {
    const MapCanvasGlobeProjection projection = globe.projection();
    overlay.buildGlobe(&canvas, &cache, viewport, globe.terrain(), &snapshot, iconSize, QSizeF(800, 600),
                       frustum, withEditor ? &visual : nullptr, withEditor ? &projection : nullptr,
                       globe.altitude());
  }
};

// Vertices store premultiplied ABGR, so the ARGB colour is converted before comparing. The match
// is exact: a vertex of the same hue with another alpha is not counted.
qsizetype verticesOf(const MapBgfxHudCanvas& canvas, std::uint32_t argb) {
  const std::uint32_t abgr = MapBgfxHudCanvas::premultipliedAbgr(argb);
  return std::count_if(canvas.vertices.cbegin(), canvas.vertices.cend(),
                       [&](const MapBgfxHudVertex& v) { return v.abgr == abgr; });
}

// A column is cut into at most 16 steps and the whole width into at most 48. Three columns give 3
// × 16 + 1 = 49 samples across; five get 48 / 5 = 9 steps each, so 46. With 49 columns the samples
// no longer fall on the tile borders, and no column lines are drawn. Zooms −1 and 31 are refused
// before any sampling.
TEST(EditorOverlayGlobe, TileSelectionSamplesAtMost49PerSide) {
  struct Case {
    int zoom;
    int columns;
    int samples;  // resolver calls: (column steps + 1) × 17 rows of samples
    bool columnLines;
  };
  const Case cases[] = {
      {10, 1, 17 * 17, false},  {10, 3, 49 * 17, true}, {10, 5, 46 * 17, true},
      {10, 49, 49 * 17, false}, {1, 5, 33 * 17, true},  // more columns than the zoom has: clamped to 2
      {-1, 1, 0, false},        {31, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " columns " << c.columns);
    GlobeScene scene;
    scene.viewport.tileSelectionVisible = true;
    scene.viewport.tileZoom = c.zoom;
    scene.viewport.tileMinX = 0;
    scene.viewport.tileMaxX = c.columns - 1;
    scene.viewport.tileMinY = 0;
    scene.viewport.tileMaxY = 0;
    // Tile 0 at zoom 10 starts at longitude −180, which the default limit of 90 would hide,
    // leaving no vertices to look for.
    scene.globe.hiddenBeyondLongitude = 1000.0;
    // With no nodes in the snapshot, the calls counted below come from the tile samples alone.
    scene.snapshot.nodes.clear();
    scene.buildGlobe();
    EXPECT_EQ(scene.globe.terrainCalls, c.samples);
    // The colour is that of the lines between columns, so a single column, having no inner border,
    // must show none.
    EXPECT_EQ(verticesOf(scene.canvas, 0x6968FF68U) > 0, c.columnLines);
    EXPECT_EQ(scene.canvas.vertices.isEmpty(), c.samples == 0);
  }
}

TEST(EditorOverlayGlobe, HiddenSamplesLeaveHolesAndBreakLines) {
  // Zoom 2, tiles 1..2 across: longitudes −90 to 90, of which the test globe hides beyond 45.
  GlobeScene scene;
  scene.viewport.tileSelectionVisible = true;
  scene.viewport.tileZoom = 2;
  scene.viewport.tileMinX = 1;
  scene.viewport.tileMaxX = 2;
  scene.viewport.tileMinY = 1;
  scene.viewport.tileMaxY = 1;
  scene.globe.hiddenBeyondLongitude = 45.0;
  scene.buildGlobe();
  ASSERT_FALSE(scene.canvas.vertices.isEmpty());
  for (const MapBgfxHudVertex& v : scene.canvas.vertices) {
    // Longitude 45 lies at x 4900; the 6 px on top leave room for the width of lines.
    EXPECT_LE(v.x, 400.0 + 45.0 * 100.0 + 6.0);  // nothing reaches into the hidden part
  }
  // The second scene has the same tiles and a limit that hides nothing, so its larger vertex count
  // shows that the first one really dropped geometry.
  GlobeScene whole;
  whole.viewport = scene.viewport;
  whole.globe.hiddenBeyondLongitude = 1000.0;
  whole.buildGlobe();
  EXPECT_GT(whole.canvas.vertices.size(), scene.canvas.vertices.size());
}

// With the limit at 1.5 the first two points are visible and the third, at longitude 2, is not.
// One hidden point is enough to drop the entire pipe, so no selection colour may appear.
TEST(EditorOverlayGlobe, SelectedPipesAreDrawnWholeOrNotAtAll) {
  for (const double hidden : {1000.0, 1.5}) {
    GlobeScene scene;
    scene.globe.hiddenBeyondLongitude = hidden;
    app::NetworkRenderLink pipe = renderLink(InfrastructureEntity::Pipe, {{0, 0}, {1, 0}, {2, 0}});
    scene.snapshot.links = {pipe};
    scene.visual.selectedPipeUuids = {pipe.uuid};
    scene.buildGlobe();
    EXPECT_EQ(verticesOf(scene.canvas, MapBgfxEditorOverlay::kSelection) > 0, hidden > 2.0) << hidden;
    EXPECT_EQ(verticesOf(scene.canvas, MapBgfxEditorOverlay::kHandleBlack), 0);  // selected: no plain handle
  }
}

// Follows the icon anchors through three builds: no anchors, a new snapshot, and the same snapshot
// with the tank being moved. Anchors follow the snapshot, whereas the hit areas hold just what the
// latest build made visible.
TEST(EditorOverlayGlobe, IconsResolveByKindAndVanishWhileMoving) {
  GlobeScene scene;
  scene.buildGlobe(false);
  EXPECT_EQ(scene.overlay.globeIconIndexGeneration, 1U);  // the first synchronisation always builds
  EXPECT_TRUE(scene.overlay.globeIconAnchors.isEmpty());
  app::NetworkRenderNode tank = renderNode(InfrastructureEntity::Tank, 0, 0);
  tank.elevationM = 30.0;
  const app::NetworkRenderNode reservoir = renderNode(InfrastructureEntity::Reservoir, 1, 0);
  const app::NetworkRenderNode junction = renderNode(InfrastructureEntity::Junction, 2, 0);
  // The ends lie on either side of the antimeridian. Averaging the raw numbers would put the valve
  // at longitude 0, in full view; the right middle is at 180, which the test globe hides.
  const app::NetworkRenderLink valve = renderLink(InfrastructureEntity::Valve, {{179.5, 0}, {-179.5, 0}});
  const app::NetworkRenderLink lonePump = renderLink(InfrastructureEntity::Pump, {{3, 0}});
  scene.snapshot.nodes = {tank, reservoir, junction};
  scene.snapshot.links = {valve, lonePump};
  scene.buildGlobe(false);
  ASSERT_EQ(scene.overlay.globeIconAnchors.size(), 3);  // no junction, no single-point pump
  EXPECT_NEAR(scene.overlay.globeIconAnchors[2].coordinate.longitude_deg, -180.0, 1e-12);
  EXPECT_EQ(scene.globe.altitudeCalls, 1);               // the tank only
  EXPECT_EQ(scene.overlay.globeIconHitAreas.size(), 2);  // the valve lies on the hidden side
  // The tank stands on (400, 300) with its left edge there and is 20 wide, so (405, 295) lies
  // inside it.
  EXPECT_EQ(scene.overlay.hitTestGlobeIcon(QPointF(405, 295))->uuid, tank.uuid);

  scene.visual.moveActive = true;
  MapEditorDynamicMarkerVisualState moving;
  moving.reference = {InfrastructureEntity::Tank, tank.uuid};
  scene.visual.dynamicMarkers = {moving};
  // Read before the build so that the check below can tell whether starting a move rebuilt the
  // index. The moving tank is left out when icons are drawn, not by changing the anchors.
  const quint64 generation = scene.overlay.globeIconIndexGeneration;
  scene.buildGlobe();
  EXPECT_EQ(scene.overlay.globeIconIndexGeneration, generation);  // same snapshot: no rebuild
  EXPECT_EQ(scene.overlay.globeIconHitAreas.size(), 1);
  // An empty result becomes a reference with a null UUID, so the check holds whether nothing or
  // another entity is hit.
  EXPECT_NE(scene.overlay.hitTestGlobeIcon(QPointF(405, 295)).value_or(InfrastructureEntityReference{}).uuid,
            tank.uuid);
}

TEST(EditorOverlayGlobe, IconsDrawFarToNearAndHitTopmostFirst) {
  GlobeScene scene;
  // Reservoirs 20 × 20 standing on their points; the northern one is farther, so drawn first.
  const app::NetworkRenderNode north = renderNode(InfrastructureEntity::Reservoir, 0.0, 0.05);
  // At latitude 0 the distance is 1000, against 1000.5 for the northern one. The twin shares the
  // coordinate and so the distance, which makes the order of the nodes decide between them.
  const app::NetworkRenderNode south = renderNode(InfrastructureEntity::Reservoir, 0.05, 0.0);
  const app::NetworkRenderNode twin = renderNode(InfrastructureEntity::Reservoir, 0.05, 0.0);
  scene.snapshot.nodes = {south, north, twin};
  scene.buildGlobe(false);
  ASSERT_EQ(scene.overlay.globeIconHitAreas.size(), 3);
  // The northern node was second in the snapshot but comes first here: hit areas are kept in
  // drawing order, and the hit test prefers the last match. The point (410, 290) below lies inside
  // all three rectangles.
  EXPECT_EQ(scene.overlay.globeIconHitAreas[0].entity.uuid, north.uuid);
  // Equal distances keep anchor order, the later on top.
  EXPECT_EQ(scene.overlay.hitTestGlobeIcon(QPointF(410, 290))->uuid, twin.uuid);
  const QRectF rect = scene.overlay.globeIconHitAreas[2].rect;
  EXPECT_EQ(rect, QRectF(405, 280, 20, 20));
  // QRectF gives the true corner, here (425, 300), so 0.01 further right is already outside.
  EXPECT_TRUE(scene.overlay.hitTestGlobeIcon(rect.bottomRight()).has_value());  // edges count
  EXPECT_FALSE(scene.overlay.hitTestGlobeIcon(rect.bottomRight() + QPointF(0.01, 0)).has_value());
  EXPECT_FALSE(scene.overlay.hitTestGlobeIcon(QPointF(kNaN, 290)).has_value());
}

TEST(EditorOverlayGlobe, FrustumIndexAnswersAsABruteForceScan) {
  // The environment variable sets the number of rounds for longer runs, with 40 as the default.
  // Text that is not a number becomes 0, which runs no round.
  const int rounds =
      QProcessEnvironment::systemEnvironment().value(QStringLiteral("VELTO_FUZZ_ROUNDS"), "40").toInt();
  // A fixed seed repeats the same sequence, so the round number in a failure message is enough to
  // find the case again.
  std::mt19937_64 random(20261218);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int round = 0; round < rounds; ++round) {
    MapBgfxGlobeIconIndex index;
    const int count = 1 + static_cast<int>(random() % 3000);
    for (int i = 0; i < count; ++i) {
      // Clusters as well as spread points, so that ties and thin boxes occur.
      const double lon = round % 3 == 0 ? std::round(unit(random) * 4.0) : unit(random) * 180.0;
      const double lat = unit(random) * 90.0;
      const auto p = GeoWgs84Ellipsoid::geodeticToEcefD(lon, lat, 0.0);
      index.positions.append({p.x, p.y, p.z});
      // The order starts as the identity, so the numbers that visit reports can be compared
      // directly with the indices into positions.
      index.order.append(static_cast<std::uint64_t>(i));
    }
    index.build(0, static_cast<std::uint64_t>(count));
    Frustum frustum;
    // Every seventh round, starting with round 0, uses an invalid frustum, which must filter
    // nothing and return all points.
    frustum.valid = round % 7 != 0;
    frustum.margin = std::abs(unit(random)) * 20000.0;
    for (auto& plane : frustum.planes) {
      // The normals are neither unit length nor arranged as a closed box. That is fine for the
      // comparison, since the scan below tests points with the index's own contains; what is
      // checked is that skipping whole nodes never loses or adds a point.
      plane = {unit(random), unit(random), unit(random), unit(random) * 4.0e6};
    }
    QList<std::uint64_t> found;
    MapBgfxGlobeIconIndex::QueryStats stats;
    index.visit(0, frustum, found, stats);
    QList<std::uint64_t> expected;
    for (int i = 0; i < count; ++i) {
      if (!frustum.valid || MapBgfxGlobeIconIndex::contains(frustum, index.positions[i])) {
        expected.append(static_cast<std::uint64_t>(i));
      }
    }
    // The tree reports points in its own order, while the scan collects them in ascending order,
    // so the result is sorted before comparing.
    std::sort(found.begin(), found.end());
    ASSERT_EQ(found, expected) << "round " << round;
    for (const MapBgfxGlobeIconIndex::Node& node : index.nodes) {
      // A negative left child marks a leaf, and the size limit applies to leaves alone.
      EXPECT_TRUE(node.left >= 0 || node.last - node.first <= MapBgfxGlobeIconIndex::kLeafSize);
    }
  }
}

// The start junction is at (400, 300) and the mouse at longitude 2, so at (600, 300). The floating
// valve belongs in the middle, and its 20 px icon starts 10 px up and left of that, at (490, 290).
TEST(EditorOverlayGlobe, AttachmentsAndPlacementPreview) {
  GlobeScene scene;
  const app::NetworkRenderNode start = renderNode(InfrastructureEntity::Junction, 0, 0);
  scene.snapshot.nodes = {start};
  scene.visual.creating = true;
  scene.visual.placementEntity = InfrastructureEntity::Valve;
  scene.visual.deviceLinkStartNodeUuid = start.uuid;
  scene.visual.floatingMarkerVisible = true;
  scene.visual.floatingWidth = 20;
  scene.visual.mouseCoordinateValid = true;
  scene.visual.mouseCoordinate.longitude_deg = 2.0;
  MapEditorDemandPointAttachmentVisualState entry;
  entry.visible = true;
  entry.demandPointCoordinate.latitude_deg = 1.0;
  entry.attachmentCoordinate.latitude_deg = 1.05;  // 5 px: a plain line without a handle
  entry.attachmentCoordinateValid = true;
  scene.visual.demandPointAttachments = {entry};
  scene.buildGlobe();
  EXPECT_GT(verticesOf(scene.canvas, MapBgfxEditorOverlay::kPlacement), 0);
  EXPECT_EQ(scene.overlay.discs.size(), 0);
  // The floating valve sits centred midway, at (500, 300): its quad is the canvas' last.
  const qsizetype n = scene.canvas.vertices.size();
  // The last four vertices form the valve's quad, beginning with its top left corner. This depends
  // on the preview being drawn after everything else.
  EXPECT_EQ(scene.canvas.vertices[n - 4].x, 490.0F);
  EXPECT_EQ(scene.canvas.vertices[n - 4].y, 290.0F);

  // Selecting the attachment brings its handle back although the line is still just 5 px long.
  scene.visual.demandPointAttachments[0].selected = true;
  scene.buildGlobe();
  EXPECT_EQ(scene.overlay.discs.size(), 1);
}

// Each case spoils one input of a scene that would otherwise draw a reservoir under the tested
// point. The cases that aim at something other than icons clear the nodes first, because a
// reservoir drawn as usual would fill the canvas.
TEST(EditorOverlayGlobe, BadInputDrawsAndHitsNothing) {
  struct Case {
    const char* name;
    std::function<void(GlobeScene&)> spoil;
    // Kept apart from spoil because the resolver is an argument of the build and not a field of
    // the scene.
    bool emptyResolver;
  };
  const Case cases[] = {
      {"empty resolver", [](GlobeScene&) {}, true},
      {"NaN coordinates", [](GlobeScene& s) { s.snapshot.nodes[0].coordinate.latitude_deg = kNaN; }, false},
      {"latitude beyond the pole", [](GlobeScene& s) { s.snapshot.nodes[0].coordinate.latitude_deg = 95.0; },
       false},
      {"icon size 0", [](GlobeScene& s) { s.iconSize = 0; }, false},
      {"invalid icon",
       [](GlobeScene& s) {
         s.overlay.iconProvider = [](MapBgfxHudTextCache*, InfrastructureEntity, const QString&, int,
                                     MapBgfxEditorHighlight) { return MapBgfxEditorIcon{}; };
       },
       false},
      {"inverted rectangle",
       [](GlobeScene& s) {
         s.snapshot.nodes.clear();
         s.viewport.rectangleActive = true;
         s.viewport.rectangleLeft = 50;
         s.viewport.rectangleRight = 10;
       },
       false},
      {"unknown UUIDs",
       [](GlobeScene& s) {
         s.snapshot.nodes.clear();
         s.visual.selectedMarkerUuids = {QUuid::createUuid()};
         s.visual.selectedPipeUuids = {QUuid::createUuid()};
         s.visual.creating = true;
         s.visual.connectionTargetUuid = QUuid::createUuid();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlobeScene scene;
    scene.snapshot.nodes = {renderNode(InfrastructureEntity::Reservoir, 0, 0)};
    c.spoil(scene);
    const MapCanvasGlobeProjection projection = scene.globe.projection();
    // Calls the overlay directly, since the scene's own helper always passes a working resolver.
    scene.overlay.buildGlobe(
        &scene.canvas, &scene.cache, scene.viewport,
        c.emptyResolver ? MapBgfxEditorOverlay::TerrainResolver() : scene.globe.terrain(), &scene.snapshot,
        scene.iconSize, QSizeF(800, 600), scene.frustum, &scene.visual, &projection, scene.globe.altitude());
    EXPECT_TRUE(scene.canvas.vertices.isEmpty());
    EXPECT_TRUE(scene.overlay.globeIconHitAreas.isEmpty());
    EXPECT_FALSE(scene.overlay.hitTestGlobeIcon(QPointF(405, 295)).has_value());
  }
}

TEST(CanvasProjections, GlobeAnswersOnlyInsideTheViewportAndOnTheEllipsoid) {
  TestGlobe globe;
  // The first and last callbacks accept any position, so the refusals below come from the
  // projection's own check of the viewport. Its range excludes the far edges: 799.5 is inside at a
  // width of 800, and 800 is not.
  const MapCanvasGlobeProjection projection(
      [](const QPointF&, const QSize&) {
        return std::optional<model::CoordinateWGS84>(model::CoordinateWGS84{});
      },
      [&](const model::CoordinateWGS84& c, const QSize& size) {
        return globe.projection().screenFromCoordinate(c, size, 0);
      },
      [](const QPointF&, const QSize&) {
        return std::optional<InfrastructureEntityReference>(
            {InfrastructureEntity::Tank, QUuid::createUuid()});
      });
  const QSize size(800, 600);
  EXPECT_TRUE(projection.coordinateFromScreen({799.5, 599.5}, size).has_value());
  EXPECT_FALSE(projection.coordinateFromScreen({800, 10}, size).has_value());
  EXPECT_FALSE(projection.coordinateFromScreen({10, 600}, size).has_value());
  EXPECT_FALSE(projection.coordinateFromScreen({kNaN, 10}, size).has_value());
  EXPECT_FALSE(projection.coordinateFromScreen({10, 10}, QSize(0, 600)).has_value());
  EXPECT_TRUE(projection.hitEntity({10, 10}, size).has_value());
  EXPECT_FALSE(projection.supportsMercatorHitBox());
  model::CoordinateWGS84 c;
  // The test globe itself would place latitude 90.5 at y −8750, so the empty answer comes from the
  // projection's latitude check.
  c.latitude_deg = 90.5;
  EXPECT_FALSE(projection.screenFromCoordinate(c, size, 0).has_value());
  c.latitude_deg = 1.0;
  EXPECT_EQ(projection.screenFromCoordinate(c, size, 0), QPointF(400, 200));
  // Calling an empty std::function throws, so the projection has to look for each callback first.
  // The coordinate is valid by now, which leaves the absent callback as the reason for the empty
  // answer.
  const MapCanvasGlobeProjection blind(nullptr, nullptr, nullptr);
  EXPECT_FALSE(blind.screenFromCoordinate(c, size, 0).has_value());
  EXPECT_FALSE(blind.hitEntity({10, 10}, size).has_value());
}

TEST(CanvasProjections, FlatDrawsANetworkAcrossTheAntimeridianOnOneWorldCopy) {
  MapModel model;
  const QSize size(800, 600);
  model.setCenter(0.0, 0.0, size);
  model.setView2dContinuousZoom(10.0, size);
  const MapCanvasFlatProjection projection(&model);
  model::CoordinateWGS84 east;
  east.longitude_deg = 179.9;
  model::CoordinateWGS84 west;
  west.longitude_deg = -179.9;
  // The last argument is the longitude around which coordinates are unwrapped. Near 180, longitude
  // −179.9 counts as 180.1, so the points lie 0.2° apart, about 145.6 px at zoom 10, instead of
  // nearly a whole world width.
  const auto a = projection.screenFromCoordinate(east, size, 180.0);
  const auto b = projection.screenFromCoordinate(west, size, 180.0);
  ASSERT_TRUE(a && b);
  EXPECT_NEAR(b->x() - a->x(), 0.2 / 360.0 * 256.0 * 1024.0, 1e-6);
  EXPECT_TRUE(projection.supportsMercatorHitBox());
  EXPECT_FALSE(projection.hitEntity({1, 1}, size).has_value());
  // The input 400.4 becomes 400, the centre column, hence longitude 0. Unrounded, the 0.4 px would
  // give about 0.00055°, far outside the tolerance.
  const auto back = projection.coordinateFromScreen({400.4, 300.0}, size);
  ASSERT_TRUE(back.has_value());
  EXPECT_NEAR(back->longitude_deg, 0.0, 1e-9);  // rounded to the whole pixel first
  EXPECT_FALSE(MapCanvasFlatProjection(nullptr).screenFromCoordinate(east, size, 0.0).has_value());
}

}  // namespace
}  // namespace velto::map
