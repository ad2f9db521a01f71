/*
 * Feeds hand-made scenes to the 2D editor overlay and checks the vertices, icon requests and
 * cached sprites that result. Many tests fill the snapshot, visual state or viewport state, call
 * build() on the scene and read the canvas; others call overlay helpers directly, bracketed by
 * beginPass and endPass. Layers are told apart by vertex colour, and their stacking by position in
 * the vertex list. The expected pixels share one scale: the world is 36000 px wide, so one degree
 * of longitude is 100 px, and coordinate (0, 0) lies at (400, 300) in the default view.
 */
#include "map_bgfx_editor_overlay_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include "test_numbers.h"

namespace velto::map {
namespace {

using app::InfrastructureEntity;
using testing_support::OverlayScene;
using testing_support::renderLink;
using testing_support::renderNode;
using Highlight = MapBgfxEditorHighlight;

using velto::test::kNaN;

// The canvas stores premultiplied ABGR, so an ARGB constant has to be converted before it can be
// compared with a vertex. Two colours that become equal after premultiplying could not be told
// apart by the searches below.
std::uint32_t vertexColour(std::uint32_t argb) {
  return MapBgfxHudCanvas::premultipliedAbgr(argb);
}

// Returns the index of the earliest vertex in the colour, or -1 when the colour was not drawn.
// Later vertices paint over earlier ones, so comparing indices compares layers.
qsizetype firstVertexOf(const MapBgfxHudCanvas& canvas, std::uint32_t argb) {
  for (qsizetype i = 0; i < canvas.vertices.size(); ++i) {
    if (canvas.vertices[i].abgr == vertexColour(argb)) {
      return i;
    }
  }
  return -1;
}

// Scans backwards; the index is signed, so an empty canvas starts at -1 and falls straight through
// to the not-found result.
qsizetype lastVertexOf(const MapBgfxHudCanvas& canvas, std::uint32_t argb) {
  for (qsizetype i = canvas.vertices.size() - 1; i >= 0; --i) {
    if (canvas.vertices[i].abgr == vertexColour(argb)) {
      return i;
    }
  }
  return -1;
}

// True when each vertex samples the atlas's solid texel, which means no sprite, icon or dash strip
// was used. Dashes drawn as separate solid lines pass too, and so does an empty canvas, so callers
// check for vertices separately.
bool allSolid(const MapBgfxHudCanvas& canvas) {
  return std::all_of(canvas.vertices.cbegin(), canvas.vertices.cend(), [&](const MapBgfxHudVertex& v) {
    return v.u == canvas.solidUv[0] && v.v == canvas.solidUv[1];
  });
}

// The scene's overlay with every icon request recorded.
struct RecordingScene : OverlayScene {
  struct Request {
    InfrastructureEntity kind;
    Highlight highlight;
  };
  RecordingScene() {
    // The request is stored before the real icon source is asked, so icons that fail to load are
    // counted as well. The lambda captures this: a copied scene would go on recording into the one
    // it was copied from.
    overlay.iconProvider = [this](MapBgfxHudTextCache* c, InfrastructureEntity kind, const QString& path,
                                  int size, Highlight highlight) {
      requests.push_back({kind, highlight});
      return icons.icon(c, kind, path, size, highlight);
    };
  }
  std::vector<Request> requests;
};

// The world repeats every 1.0 in x, and a point is drawn in the copy at most half a world from the
// camera. With the centre at 0.9, x 0.05 is taken as 1.05, which is 0.15 × 36000 = 5400 px right
// of the middle. At exactly half a world the offset changes sign: x 0.0 seen from 0.5 appears at
// +0.5, and x 1.0 at -0.5.
TEST(EditorOverlay2d, ProjectionPicksTheWorldCopyNearestTheCentre) {
  OverlayScene scene;
  struct Case {
    double centre;
    double x;
    double screenX;
  };
  const Case cases[] = {
      {0.9, 0.05, (1.05 - 0.9) * 36000 + 400},  // drawn right of the centre
      {0.5, 0.0, 0.5 * 36000 + 400},            // a tie rounds away from zero
      {0.5, 1.0, -0.5 * 36000 + 400},          {0.1, 0.95, -0.15 * 36000 + 400},
      {0.5, 0.25, -0.25 * 36000 + 400},
  };
  for (const Case& c : cases) {
    scene.inputs.camera.centerX = c.centre;
    scene.overlay.beginPass(&scene.canvas, &scene.cache, &scene.inputs);
    EXPECT_NEAR(scene.overlay.screen(MapBgfx2d::WorldPoint{c.x, 0.5}).x, c.screenX, 1e-6)
        << c.centre << " " << c.x;
    scene.overlay.endPass();
  }
  // Both names of the antimeridian must give the same world x, exactly 0.0 and never 1.0, or one
  // place would have two positions.
  EXPECT_EQ(MapBgfx2d::worldFromWgs84(180.0, 0.0).x, 0.0);
  EXPECT_EQ(MapBgfx2d::worldFromWgs84(-180.0, 0.0).x, 0.0);
}

// A link from 179° to -179° is 2° long the short way. Its stored x runs on past 1.0, from about
// 0.9972 to 1.0028, instead of jumping back to 0.0028, which would stretch it across nearly the
// whole world.
TEST(EditorOverlay2d, AntimeridianLinksStayInOnePiece) {
  OverlayScene scene;
  scene.snapshot.links.append(renderLink(InfrastructureEntity::Pipe, {{179.0, 0.0}, {-179.0, 0.0}}));
  scene.overlay.synchronizeGeometry(scene.snapshot);
  const auto& bounds = scene.overlay.geometry.linkBounds[0];
  EXPECT_NEAR(bounds.maxX - bounds.minX, 2.0 / 360.0, 1e-12);
  EXPECT_GT(bounds.maxX, 1.0);

  // One camera on each side of the seam. The whole polyline has to shift by one world copy
  // together: choosing a copy for each point separately could tear the 200 px link apart.
  for (const double centre : {0.999, 0.001}) {
    scene.inputs.camera.centerX = centre;
    scene.overlay.beginPass(&scene.canvas, &scene.cache, &scene.inputs);
    const QList<MapBgfxHudPoint> points = scene.overlay.screenPolyline(scene.overlay.geometry.linkWorld[0]);
    ASSERT_EQ(points.size(), 2);
    EXPECT_NEAR(points[1].x - points[0].x, 200.0, 1e-6) << centre;
    EXPECT_TRUE(scene.overlay.boundsOnScreen(bounds, 4.0)) << centre;
    scene.overlay.endPass();
  }

  const model::CoordinateWGS84 centre =
      deviceLinkCenter(scene.snapshot.links[0].points);  // two points: the shorter-way midpoint
  EXPECT_NEAR(centre.longitude_deg, -180.0, 1e-12);
  EXPECT_FALSE(centre.altitude_m.has_value());
  // An empty point list gives longitude 0 rather than reading a first point that is not there.
  EXPECT_EQ(deviceLinkCenter({}).longitude_deg, 0.0);
}

// Projection is cached between builds, keyed by the geometry revision and the element counts.
// Whoever moves a node without adding or removing one must raise the revision, or the overlay
// keeps drawing it at the old place.
TEST(EditorOverlay2d, GeometryIsReprojectedOnlyWhenTheRevisionOrCountsChange) {
  RecordingScene scene;
  scene.snapshot.geometryRevision = 1;
  scene.snapshot.nodes.append(renderNode(InfrastructureEntity::Junction, 0.0, 0.0));
  scene.build();
  ASSERT_EQ(scene.canvas.vertices.size(), 4);
  // Bottom-anchored: the 10 × 10 junction stands on the node's point at the view centre.
  EXPECT_EQ(scene.canvas.vertices[0].x, 400.0F);
  // Vertex 0 is the quad's top-left corner: y 290 plus the height of 10 puts the bottom edge on
  // the node at y 300.
  EXPECT_EQ(scene.canvas.vertices[0].y, 290.0F);

  scene.snapshot.nodes[0].coordinate.longitude_deg = 1.0;
  scene.build();
  EXPECT_EQ(scene.canvas.vertices[0].x, 400.0F);  // same revision and counts: old projection
  scene.snapshot.geometryRevision = 2;
  scene.build();
  EXPECT_EQ(scene.canvas.vertices[0].x, 500.0F);
}

// The pipe and the first junction are both selected and in error, so each passes through several
// layers. Icon order is read from the recorded requests, line order from the vertex colours.
TEST(EditorOverlay2d, LayersDrawInTheirOrder) {
  RecordingScene scene;
  const app::NetworkRenderNode j1 = renderNode(InfrastructureEntity::Junction, 0.0, 0.0);
  const app::NetworkRenderNode j2 = renderNode(InfrastructureEntity::Junction, 1.0, 0.0);
  const app::NetworkRenderNode j3 = renderNode(InfrastructureEntity::Junction, 2.0, 0.0);
  const app::NetworkRenderLink pipe = renderLink(InfrastructureEntity::Pipe, {{0, 0}, {0.5, 0}, {1, 0}});
  const app::NetworkRenderLink pump = renderLink(InfrastructureEntity::Pump, {{1, 0}, {1.5, 0}, {2, 0}});
  scene.snapshot.nodes = {j1, j2, j3};
  scene.snapshot.links = {pipe, pump};
  scene.visual.selectedPipeUuids = {pipe.uuid};
  scene.visual.selectedMarkerUuids = {j1.uuid};
  scene.visual.simulationErrorEntities.insert(pipe.uuid, InfrastructureEntity::Pipe);
  scene.visual.simulationErrorEntities.insert(j1.uuid, InfrastructureEntity::Junction);
  scene.build();

  // Static details (plain icons, the black vertex handle), the selection, then the errors on top.
  ASSERT_EQ(scene.requests.size(), 6U);
  EXPECT_EQ(scene.requests[0].highlight, Highlight::None);
  // Requests 0 to 2 are the three junctions; the pump's icon follows them and still belongs to the
  // static details.
  EXPECT_EQ(scene.requests[3].kind, InfrastructureEntity::Pump);
  EXPECT_EQ(scene.requests[4].highlight, Highlight::Selected);
  EXPECT_EQ(scene.requests[5].highlight, Highlight::SelectedError);
  const qsizetype black = firstVertexOf(scene.canvas, MapBgfxEditorOverlay::kHandleBlack);
  const qsizetype firstBlue = firstVertexOf(scene.canvas, MapBgfxEditorOverlay::kSelection);
  const qsizetype lastBlue = lastVertexOf(scene.canvas, MapBgfxEditorOverlay::kSelection);
  const qsizetype red = firstVertexOf(scene.canvas, MapBgfxEditorOverlay::kErrorRed);
  ASSERT_GE(black, 0);
  EXPECT_LT(black, firstBlue);
  EXPECT_LT(lastBlue, red);  // the 7-px selection band lies under the red line
  EXPECT_EQ(firstVertexOf(scene.canvas, MapBgfxEditorOverlay::kStaleGrey), -1);

  // A stale diagnostic recolours the pipe's error line from red to grey. The junction's error is
  // still set but shows through its icon, so no red vertex is left at all.
  scene.visual.staleDiagnosticEntityUuids.insert(pipe.uuid);
  scene.requests.clear();
  scene.build();
  EXPECT_GE(firstVertexOf(scene.canvas, MapBgfxEditorOverlay::kStaleGrey), 0);
  EXPECT_EQ(firstVertexOf(scene.canvas, MapBgfxEditorOverlay::kErrorRed), -1);
}

// While a move is active, the moved elements come from the dynamic lists on top of the resting
// network; in management mode the network's details are skipped completely.
TEST(EditorOverlay2d, MovingAndManagementDrawOnlyTheirLayers) {
  RecordingScene scene;
  scene.snapshot.nodes.append(renderNode(InfrastructureEntity::Junction, 0.0, 0.0));
  scene.visual.moveActive = true;
  MapEditorDynamicMarkerVisualState moved;
  moved.reference = {InfrastructureEntity::Tank, QUuid::createUuid()};
  moved.coordinate.longitude_deg = 1.0;
  moved.pixmapPath = QStringLiteral("/nonexistent/tank.png");  // unloadable: only the dot shows
  scene.visual.dynamicMarkers = {moved};
  MapEditorDynamicLinkVisualState twoPointPump;
  twoPointPump.reference = {InfrastructureEntity::Pump, QUuid::createUuid()};
  // A pump with only two points adds neither an icon request nor a brown device vertex, which the
  // count of 2 and the search for brown below confirm.
  twoPointPump.coordinates = {{}, {}};
  twoPointPump.coordinates[1].longitude_deg = 1.0;
  scene.visual.dynamicLinks = {twoPointPump};
  scene.build();
  EXPECT_EQ(scene.requests.size(), 2U);  // the junction at rest and the moved tank's failed icon
  EXPECT_GE(firstVertexOf(scene.canvas, MapBgfxEditorOverlay::kHandleBlack), 0);
  EXPECT_EQ(firstVertexOf(scene.canvas, MapBgfxEditorOverlay::kDeviceBrown), -1);

  RecordingScene managing;
  managing.snapshot.nodes.append(renderNode(InfrastructureEntity::Junction, 0.0, 0.0));
  managing.inputs.managementActive = true;
  managing.viewport.rectangleActive = true;
  managing.viewport.rectangleLeft = 10;
  managing.viewport.rectangleTop = 10;
  managing.viewport.rectangleRight = 50;
  managing.viewport.rectangleBottom = 50;
  managing.build();
  EXPECT_FALSE(managing.canvas.vertices.isEmpty());
  EXPECT_TRUE(managing.requests.empty());
  // Management mode never projects the network, so the geometry stays invalid even though the
  // snapshot holds a node.
  EXPECT_FALSE(managing.overlay.geometry.valid);
}

// When the network is dragged as a whole, the pixel offset is applied to its details, and the
// selected icon is drawn in that shifted pass. A separate selection layer would add a second
// request and a second quad.
TEST(EditorOverlay2d, ATranslatedNetworkCarriesItsDetailsAndHighlights) {
  RecordingScene scene;
  const app::NetworkRenderNode node = renderNode(InfrastructureEntity::Junction, 0.0, 0.0);
  scene.snapshot.nodes = {node};
  scene.visual.selectedMarkerUuids = {node.uuid};
  scene.visual.moveActive = true;
  scene.inputs.networkTranslated = true;
  scene.inputs.networkTranslation = QPointF(30, -20);
  scene.build();
  ASSERT_EQ(scene.requests.size(), 1U);  // only the shifted details, no selection layer
  EXPECT_EQ(scene.requests[0].highlight, Highlight::Selected);
  // The glow margin is taken from the icon source because the quad grows by it on each side. The
  // node lands at (400 + 30, 300 - 20) = (430, 280), and the 10 px icon rises from there.
  const MapBgfxEditorIcon icon =
      scene.icons.icon(&scene.cache, InfrastructureEntity::Junction, QString(), 10, Highlight::Selected);
  EXPECT_EQ(scene.canvas.vertices[0].x, static_cast<float>(430.0 - icon.glowMargin));
  EXPECT_EQ(scene.canvas.vertices[0].y, static_cast<float>(280.0 - 10.0 - icon.glowMargin));
}

// Tile bounds are inclusive at the given zoom. At zoom 1 the range 0..1 covers two tiles each way,
// so an inner boundary lies at world x 0.5, the middle of the view. Tile 0 at zoom 4 ends at x
// 1/16, some 15000 px to the left. A negative zoom or a minimum above the maximum counts as empty.
TEST(EditorOverlay2d, TileSelectionFillStrokesAndVisibleGridLines) {
  struct Case {
    int zoom, minX, maxX, minY, maxY;
    bool drawn;
    bool grid;
  };
  const Case cases[] = {
      {1, 1, 1, 1, 1, true, false},   // one tile: fill and strokes, no grid line
      {1, 0, 1, 0, 1, true, true},    // the whole world: its inner boundaries cross the view
      {4, 0, 0, 0, 0, false, false},  // far off screen
      {-1, 0, 0, 0, 0, false, false}, {3, 2, 1, 0, 0, false, false},  // empty range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zoom << " " << c.minX << ".." << c.maxX);
    OverlayScene scene;
    scene.viewport.tileSelectionVisible = true;
    scene.viewport.tileZoom = c.zoom;
    scene.viewport.tileMinX = c.minX;
    scene.viewport.tileMaxX = c.maxX;
    scene.viewport.tileMinY = c.minY;
    scene.viewport.tileMaxY = c.maxY;
    scene.build();
    EXPECT_EQ(!scene.canvas.vertices.isEmpty(), c.drawn);
    // The grid lines have a colour of their own, so finding it separates them from the fill and
    // the outline.
    EXPECT_EQ(firstVertexOf(scene.canvas, 0x6968ff68U) >= 0, c.grid);
    if (c.grid) {
      const qsizetype line = firstVertexOf(scene.canvas, 0x6968ff68U);
      EXPECT_NEAR(scene.canvas.vertices[line].x, 400.0F, 0.5F);  // the boundary at world x 0.5
    }
  }
}

// One short side is enough to switch dashes off: 6 × 20 is outlined solidly although its long side
// could hold a dash.
TEST(EditorOverlay2d, SelectionRectangleDashesOnlyWhenThereIsRoom) {
  struct Case {
    int width, height;
    bool dashed;
  };
  for (const Case& c : {Case{6, 20, false}, Case{6, 6, false}, Case{40, 40, true}}) {
    OverlayScene scene;
    scene.viewport.rectangleActive = true;
    scene.viewport.rectangleLeft = 100;
    scene.viewport.rectangleTop = 100;
    // The right and bottom edges are inclusive pixels, hence the - 1: a width of 6 from 100 ends
    // at 105.
    scene.viewport.rectangleRight = 100 + c.width - 1;
    scene.viewport.rectangleBottom = 100 + c.height - 1;
    scene.build();
    EXPECT_FALSE(scene.canvas.vertices.isEmpty()) << c.width << "x" << c.height;
    EXPECT_EQ(!allSolid(scene.canvas), c.dashed) << c.width << "x" << c.height;
  }
}

// A strip must end on a period boundary so that it can be repeated without a break in the pattern.
// Dash 6 and gap 3 give 56 × 9 = 504 px, while 300 and 10 give just one period of 310 px.
TEST(EditorOverlay2d, DashStripsHoldWholePeriods) {
  OverlayScene scene;
  scene.overlay.beginPass(&scene.canvas, &scene.cache, &scene.inputs);
  const std::array<std::array<double, 3>, 6> cases{
      {{6, 3, 504}, {20, 10, 510}, {4, 2, 510}, {1, 2, 510}, {300, 10, 310}, {600, 10, 610}}};
  for (const auto& [dash, gap, length] : cases) {
    const MapBgfxEditorOverlay::DashStrip strip = scene.overlay.dashStrip(2.0, dash, gap);
    EXPECT_EQ(strip.length, length) << dash << "/" << gap;
    EXPECT_TRUE(strip.sprite.valid);
  }
  // Each dash and gap pair has its own memo entry at this line width; asking for a known pair
  // again must not add another.
  EXPECT_EQ(scene.overlay.dashStrips.size(), 6);
  scene.overlay.dashStrip(2.0, 6, 3);
  EXPECT_EQ(scene.overlay.dashStrips.size(), 6);  // found in the memo

  // 1000 px with dash 6 and gap 3: pieces of at most 504 − 9 px.
  scene.canvas.clear();
  scene.overlay.dashedSegment({0, 10}, {1000, 10}, 2.0, 6.0, 3.0, 0.0, 0xff000000U);
  ASSERT_EQ(scene.canvas.vertices.size(), 12);
  // A piece is one period shorter than the strip, 504 - 9 = 495 px, which leaves room for any
  // starting phase. As 495 is 55 whole periods, the next piece starts at the same phase. Pieces
  // end at 495, 990 and 1000, each a quad of four vertices.
  EXPECT_EQ(scene.canvas.vertices[1].x, 495.0F);
  EXPECT_EQ(scene.canvas.vertices[5].x, 990.0F);
  EXPECT_EQ(scene.canvas.vertices[9].x, 1000.0F);

  // A strip of one period is no longer than the period: separate dash lines.
  scene.canvas.clear();
  scene.overlay.dashedSegment({0, 10}, {1000, 10}, 2.0, 300.0, 10.0, 0.0, 0xff000000U);
  EXPECT_TRUE(allSolid(scene.canvas));
  std::set<float> xs;
  for (const MapBgfxHudVertex& v : scene.canvas.vertices) {
    xs.insert(v.x);
  }
  // Dashes cover 0 to 300, 310 to 610 and 620 to 920; the fourth starts at 930 and is cut off at
  // the segment's end.
  EXPECT_EQ(xs, (std::set<float>{0, 300, 310, 610, 620, 920, 930, 1000}));

  // After another user resets the atlas both memos start over.
  scene.overlay.discSprite(3.0, 1.0, 0xffffffffU, 0xff000000U);
  scene.cache.reset();
  scene.overlay.dashStrip(2.0, 6, 3);
  EXPECT_EQ(scene.overlay.dashStrips.size(), 1);
  EXPECT_TRUE(scene.overlay.discs.isEmpty());
  scene.overlay.endPass();
}

// A disc is cached under its radius, stroke width and both ARGB colours written in decimal, so
// changing any of them makes a new sprite.
TEST(EditorOverlay2d, DiscSpritesAndTheirKey) {
  OverlayScene scene;
  scene.overlay.beginPass(&scene.canvas, &scene.cache, &scene.inputs);
  const MapBgfxEditorOverlay::Disc disc = scene.overlay.discSprite(4.5, 1.5, 0xbeffffffU, 0xbe46697dU);
  EXPECT_EQ(disc.size, 13.0);
  EXPECT_TRUE(
      scene.cache.cachedImage(QStringLiteral("C|4.5|1.5|3204448255|3192285565"), QSizeF(13, 13)).valid);
  scene.overlay.disc(100.2, 50.0, 4.5, 1.5, 0xbeffffffU, 0xbe46697dU);
  ASSERT_EQ(scene.canvas.vertices.size(), 4);
  // The 13 px sprite would start at 100.2 - 6.5 = 93.7, which rounds to 94. Its vertices are plain
  // white because the colours are already in the sprite.
  EXPECT_EQ(scene.canvas.vertices[0].x, 94.0F);  // top-left snapped to a device pixel
  EXPECT_EQ(scene.canvas.vertices[0].abgr, 0xffffffffU);

  // A stroke wider than its rectangle fills the outer square.
  scene.canvas.clear();
  // Half the stroke, 6 px, goes outwards, giving -6 to 16. The inner edges would cross, at 6 and
  // 4, so there is no hole to leave open.
  scene.overlay.strokeRectCentered({0, 0, 10, 10}, 0.0, 12.0, 0xff000000U);
  float minX = 1e9F;
  float maxX = -1e9F;
  for (const MapBgfxHudVertex& v : scene.canvas.vertices) {
    minX = std::min(minX, v.x);
    maxX = std::max(maxX, v.x);
  }
  EXPECT_EQ(minX, -6.0F);
  EXPECT_EQ(maxX, 16.0F);
  scene.overlay.endPass();
}

// The 816 × 616 limits are the far edges; the near ones lie at -16. t0 and t1 are fractions of the
// segment, so a caller can also work out how much of it was cut off.
TEST(EditorOverlay2d, ClipSegmentToTheGrownViewport) {
  struct Case {
    MapBgfxHudPoint p0, p1;
    bool hit;
    double t0, t1;
  };
  // The vertical line enters at y -16, 84 px into its 1100, and leaves at 616, after 716 px. A
  // segment wholly inside keeps 0 to 1, and one running right to left is cut at its start.
  const Case cases[] = {
      {{-30, 10}, {-20, 50}, false, 0, 0},
      {{100, -100}, {100, 1000}, true, 84.0 / 1100.0, 716.0 / 1100.0},
      {{0, -20}, {100, -20}, false, 0, 0},
      {{10, 10}, {20, 20}, true, 0, 1},
      {{900, 10}, {700, 10}, true, 84.0 / 200.0, 1},
  };
  for (const Case& c : cases) {
    double t0 = -1;
    double t1 = -1;
    ASSERT_EQ(clipSegment(c.p0, c.p1, 816, 616, &t0, &t1), c.hit) << c.p0.x << "," << c.p0.y;
    if (c.hit) {
      EXPECT_NEAR(t0, c.t0, 1e-12);
      EXPECT_NEAR(t1, c.t1, 1e-12);
    }
  }
}

// Clipping must not restart the dash pattern at the screen edge, or the dashes would crawl along
// the line while the map is panned.
TEST(EditorOverlay2d, ClippedAttachmentKeepsItsDashPhase) {
  OverlayScene scene;
  MapEditorDemandPointAttachmentVisualState entry;
  entry.visible = true;
  entry.demandPointCoordinate.longitude_deg = -5.01;  // x −101, beyond the clip edge at −16
  entry.attachmentCoordinate.longitude_deg = -1.0;    // x 300
  entry.attachmentCoordinateValid = true;
  scene.visual.demandPointAttachments = {entry};
  scene.build();
  ASSERT_GE(scene.canvas.vertices.size(), 4);
  ASSERT_EQ(scene.overlay.dashStrips.size(), 1);
  const MapBgfxEditorOverlay::DashStrip strip = scene.overlay.dashStrips[0];
  EXPECT_EQ(strip.dash, 4.0);
  EXPECT_NEAR(scene.canvas.vertices[0].x, -16.0, 1e-3);
  // 85 px of the pattern lie before the clip: 85 mod 6 = 1 px into a dash.
  const double expectedU = strip.sprite.uMin + 1.0 / strip.length * (strip.sprite.uMax - strip.sprite.uMin);
  EXPECT_NEAR(scene.canvas.vertices[0].u, expectedU, 1e-6);

  // A plain attachment shorter than 12 px has no handle; an emphasised one at its own point has.
  for (const bool selected : {false, true}) {
    OverlayScene shortScene;
    entry.selected = selected;
    entry.demandPointCoordinate.longitude_deg = 0.0;
    // One tenth of a degree is 10 px, below the 12 px limit. The selected entry has length zero,
    // so its handle can come only from the emphasis.
    entry.attachmentCoordinate.longitude_deg = selected ? 0.0 : 0.1;
    shortScene.visual.demandPointAttachments = {entry};
    shortScene.build();
    EXPECT_EQ(shortScene.overlay.discs.size(), selected ? 1 : 0);
    EXPECT_EQ(!shortScene.canvas.vertices.isEmpty(), true);
  }
}

// A reset invalidates the texture coordinates already written, so the overlay has to discard the
// canvas and draw everything again. Leftover quads from the broken pass would make the counts
// exceed those of the undisturbed scene.
TEST(EditorOverlay2d, AnAtlasResetMidPassLeavesOnlyTheSecondPass) {
  const auto fill = [](OverlayScene& scene) {
    scene.snapshot.nodes = {renderNode(InfrastructureEntity::Junction, 0, 0),
                            renderNode(InfrastructureEntity::Tank, 1, 0)};
    scene.visual.selectedMarkerUuids = {scene.snapshot.nodes[1].uuid};
  };
  OverlayScene clean;
  fill(clean);
  clean.build();

  OverlayScene resetting;
  fill(resetting);
  bool resetDone = false;
  resetting.overlay.iconProvider = [&](MapBgfxHudTextCache* c, InfrastructureEntity kind, const QString& path,
                                       int size, Highlight highlight) {
    const MapBgfxEditorIcon icon = resetting.icons.icon(c, kind, path, size, highlight);
    // Resets once only; doing it for each icon would spoil the repeated pass too.
    if (!resetDone) {
      resetDone = true;  // as when the atlas filled up while this icon was placed
      c->reset();
      c->atlasReset = true;
    }
    return icon;
  };
  resetting.build();
  EXPECT_EQ(resetting.canvas.vertices.size(), clean.canvas.vertices.size());
  EXPECT_EQ(resetting.canvas.indices.size(), clean.canvas.indices.size());
}

// Each case starts from a scene with one drawable junction and spoils a single thing. Where the
// junction itself would still be drawn, the case clears it, so any vertex left comes from the bad
// input.
TEST(EditorOverlay2d, BadInputDrawsNothing) {
  struct Case {
    const char* name;
    std::function<void(RecordingScene&)> spoil;
  };
  const Case cases[] = {
      {"no snapshot", [](RecordingScene& s) { s.inputs.snapshot = nullptr; }},
      {"no visual state", [](RecordingScene& s) { s.inputs.visualState = nullptr; }},
      {"no viewport state", [](RecordingScene& s) { s.inputs.viewportState = nullptr; }},
      {"camera scale 0", [](RecordingScene& s) { s.inputs.camera.worldSize = 0.0; }},
      {"camera scale NaN", [](RecordingScene& s) { s.inputs.camera.worldSize = kNaN; }},
      {"NaN coordinates", [](RecordingScene& s) { s.snapshot.nodes[0].coordinate.longitude_deg = kNaN; }},
      {"unknown UUIDs",
       [](RecordingScene& s) {
         s.snapshot.nodes.clear();
         s.visual.selectedMarkerUuids = {QUuid::createUuid()};
         s.visual.selectedPipeUuids = {QUuid::createUuid()};
         s.visual.connectionTargetUuid = QUuid::createUuid();
         s.visual.simulationErrorEntities.insert(QUuid::createUuid(), InfrastructureEntity::Pipe);
       }},
      {"kind mismatch",
       [](RecordingScene& s) {
         s.snapshot.nodes.clear();
         // A straight two-point pipe has no inner vertex and so no handle; only an error highlight
         // looked up under the wrong kind could draw here.
         s.snapshot.links = {renderLink(InfrastructureEntity::Pipe, {{0, 0}, {1, 0}})};
         s.visual.simulationErrorEntities.insert(s.snapshot.links[0].uuid, InfrastructureEntity::Junction);
       }},
      {"invalid icon",
       [](RecordingScene& s) {
         s.overlay.iconProvider = [](MapBgfxHudTextCache*, InfrastructureEntity, const QString&, int,
                                     Highlight) { return MapBgfxEditorIcon{}; };
       }},
      {"icon size 0", [](RecordingScene& s) { s.visual.entityWidth = 0; }},
      {"unloadable image path",
       [](RecordingScene& s) {
         s.visual.creating = true;
         s.visual.floatingMarkerVisible = true;
         s.visual.placementEntity = static_cast<InfrastructureEntity>(3);
         s.visual.floatingWidth = 10;
         // With a real image already loaded, the failing path must still give no quad.
         s.icons.source(QStringLiteral(":/icon/tower.png"));  // load the real one first
         s.snapshot.nodes.clear();
         s.overlay.iconProvider = [&s](MapBgfxHudTextCache* c, InfrastructureEntity kind, const QString&,
                                       int size, Highlight highlight) {
           return s.icons.icon(c, kind, QStringLiteral("/nonexistent.png"), size, highlight);
         };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingScene scene;
    scene.snapshot.nodes = {renderNode(InfrastructureEntity::Junction, 0, 0)};
    c.spoil(scene);
    scene.build();
    EXPECT_TRUE(scene.canvas.vertices.isEmpty());
    EXPECT_TRUE(scene.canvas.indices.isEmpty());
  }

  // Latitudes beyond the poles are clamped like the map's own projection: finite, no crash.
  RecordingScene polar;
  polar.snapshot.nodes = {renderNode(InfrastructureEntity::Junction, 0, 95),
                          renderNode(InfrastructureEntity::Junction, 0, -1e9)};
  polar.build();
  for (const MapBgfxHudVertex& v : polar.canvas.vertices) {
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
  }
}

// Placing a pump from a start node previews a line to the pointer with the floating icon halfway
// along it.
TEST(EditorOverlay2d, PlacementPreviewsRunThroughTheMidpoint) {
  RecordingScene scene;
  const app::NetworkRenderNode start = renderNode(InfrastructureEntity::Junction, 0, 0);
  scene.snapshot.nodes = {start};
  scene.visual.creating = true;
  scene.visual.floatingMarkerVisible = true;
  scene.visual.placementEntity = InfrastructureEntity::Pump;
  scene.visual.deviceLinkStartNodeUuid = start.uuid;
  scene.visual.floatingWidth = 20;
  scene.visual.mousePosition = QPointF(600, 300);
  scene.build();
  ASSERT_FALSE(scene.requests.empty());
  EXPECT_EQ(scene.requests.back().kind, InfrastructureEntity::Pump);
  // The floating 20 × 20 pump is the last quad, centred midway between (400, 300) and the pointer.
  const qsizetype n = scene.canvas.vertices.size();
  // Quads are appended four vertices at a time, so n - 4 is the last one's top-left corner: the
  // midpoint (500, 300) less half of 20 gives (490, 290).
  EXPECT_EQ(scene.canvas.vertices[n - 4].x, 490.0F);
  EXPECT_EQ(scene.canvas.vertices[n - 4].y, 290.0F);
  EXPECT_GE(firstVertexOf(scene.canvas, MapBgfxEditorOverlay::kPlacement), 0);
}

}  // namespace
}  // namespace velto::map
