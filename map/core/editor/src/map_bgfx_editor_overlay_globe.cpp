// The editor overlay on the globe: the tile selection sampled on the terrain, the network's icons
// through the frustum index, far to near, with their hit areas, and the editing visuals resolved
// to the screen every frame.

#include <velto/map/geo_wgs84_ellipsoid.h>
#include <velto/map/map_bgfx_editor_overlay.h>
#include <velto/map/map_bgfx_hud_text_cache.h>
#include <velto/map/map_canvas_projection.h>
#include <velto/map/map_render_diagnostics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace velto::map {

namespace {

using Highlight = MapBgfxEditorOverlay::Highlight;
using Point = std::optional<MapBgfxHudPoint>;
// Marks an anchor that has no altitude of its own and is placed on the terrain. It is NaN, so it
// must be tested with std::isfinite; a comparison with == is false even against itself.
constexpr double kNoAltitude = std::numeric_limits<double>::quiet_NaN();

bool globeDevice(InfrastructureEntity kind) {
  return kind == InfrastructureEntity::Pump || kind == InfrastructureEntity::Valve;
}

bool markerKind(InfrastructureEntity kind) {
  return kind == InfrastructureEntity::Junction || kind == InfrastructureEntity::Reservoir ||
         kind == InfrastructureEntity::Tank || kind == InfrastructureEntity::DemandPoint;
}

// These kinds sit on the terrain surface and their stored elevation is not used for drawing.
// Junctions and tanks are raised to theirs.
bool onTerrain(InfrastructureEntity kind) {
  return kind == InfrastructureEntity::Reservoir || kind == InfrastructureEntity::DemandPoint;
}

bool validPosition(const model::CoordinateWGS84& c) {
  return std::isfinite(c.longitude_deg) && std::isfinite(c.latitude_deg) && c.latitude_deg >= -90.0 &&
         c.latitude_deg <= 90.0;
}

// The altitude of a pump's or valve's centre from its vertex elevations; NaN when there is none.
double deviceCentreAltitude(const app::NetworkRenderLink& link) {
  // Follows the same cases as deviceLinkCenter, so altitude and position describe the same point:
  // the second vertex when there are more than two, otherwise the mean of the ends. Elevations of
  // 100 and 110 on a two-point link give 105.
  const QList<double>& values = link.pointElevationsM;
  if (values.size() < 2) {
    return kNoAltitude;
  }
  if (link.points.size() > 2) {
    return values[1];
  }
  return (values.front() + values.back()) / 2.0;
}

// Shares about 48 sampling steps among the tiles of one axis: 1 tile gets 16 after clamping, 5
// tiles get 9 each, 48 get 1. Above 48 it returns 0, which tells the caller to use a fixed grid
// and no inner tile lines. The count must be at least 1, since it is a divisor.
int stepsPerTile(qint64 count) {
  if (count > 48) {
    return 0;
  }
  return std::clamp(static_cast<int>(48 / count), 1, 16);
}

// Resolves positions of the editing visuals: on the terrain through the canvas projection, raised
// to an altitude through the altitude resolver.
struct GlobePositions {
  // The projection and the resolver are held by reference, so this object must not outlive the
  // call that supplied them.
  const MapCanvasProjection& projection;
  const MapBgfxEditorOverlay::AltitudeResolver& altitude;
  QSize size;
  double wrapReferenceLongitude;

  Point surface(const model::CoordinateWGS84& coordinate) const {
    const std::optional<QPointF> p =
        projection.screenFromCoordinate(coordinate, size, wrapReferenceLongitude);
    if (!p) {
      return std::nullopt;
    }
    return MapBgfxHudPoint{p->x(), p->y()};
  }

  Point raised(const model::CoordinateWGS84& coordinate, double metres) const {
    // Without a resolver or a finite altitude the point falls back to the terrain. A resolver that
    // refuses the point does not lead to that fallback: the result is empty and the caller leaves
    // the visual out.
    if (!altitude || !std::isfinite(metres)) {
      return surface(coordinate);
    }
    MapBgfxHudPoint out;
    if (!altitude(coordinate.longitude_deg, coordinate.latitude_deg, metres, &out, nullptr)) {
      return std::nullopt;
    }
    return out;
  }

  Point node(const app::NetworkRenderNode& n) const {
    return onTerrain(n.kind) ? surface(n.coordinate) : raised(n.coordinate, n.elevationM);
  }

  // All or nothing: an empty list as soon as one vertex fails.
  QList<MapBgfxHudPoint> link(InfrastructureEntity kind, const QList<model::CoordinateWGS84>& points,
                              const QList<double>& elevations) const {
    QList<MapBgfxHudPoint> result;
    result.reserve(points.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
      // Interior vertices of a pipe follow the terrain while its ends are raised to their
      // elevations, where the nodes are. In a pipe of four points, 0 and 3 are raised and 1 and 2
      // are not. Other kinds raise each vertex that has an elevation; vertices beyond the end of
      // the elevation list go to the surface.
      const bool interiorPipe = kind == InfrastructureEntity::Pipe && i > 0 && i + 1 < points.size();
      const Point p =
          interiorPipe || i >= elevations.size() ? surface(points[i]) : raised(points[i], elevations[i]);
      if (!p) {
        return {};
      }
      result.append(*p);
    }
    return result;
  }
};

}  // namespace

// Clears the canvas and the hit areas before the remaining checks, so a frame that returns early
// neither shows nor answers clicks for icons of the frame before. Selections can be drawn without
// a snapshot; icons need a snapshot, a size of at least 1 and a provider.
void MapBgfxEditorOverlay::buildGlobe(MapBgfxHudCanvas* canvas_, MapBgfxHudTextCache* textCache_,
                                      const MapEditorViewportRenderState& viewportState,
                                      const TerrainResolver& terrainResolver,
                                      const app::NetworkRenderSnapshot* snapshot, int iconSize,
                                      QSizeF viewportSize, const MapBgfxGlobeIconIndex::Frustum& frustum,
                                      const MapEditorVisualState* visualState,
                                      const MapCanvasProjection* projection,
                                      const AltitudeResolver& altitudeResolver) {
  if (canvas_ == nullptr) {
    return;
  }
  canvas_->clear();
  globeIconHitAreas.clear();
  if (!terrainResolver || textCache_ == nullptr) {
    return;
  }
  const bool selections = viewportState.tileSelectionVisible || viewportState.rectangleActive;
  if (!selections && (snapshot == nullptr || iconSize < 1)) {
    return;
  }
  // The camera in these inputs is left at its default, so the flat projections such as screen and
  // screenPolyline give no usable positions here; the globe's positions come from the resolvers
  // and the canvas projection. The member UUID sets are not refreshed either, which is why
  // GlobeEditorPass carries its own.
  Inputs local;
  local.viewport = viewportSize;
  local.snapshot = snapshot;
  local.visualState = visualState;
  local.viewportState = &viewportState;
  canvas = canvas_;
  textCache = textCache_;
  inputs = &local;
  screenOffsetX = 0.0;
  screenOffsetY = 0.0;
  textCache->atlasReset = false;
  const bool icons = snapshot != nullptr && iconSize >= 1 && iconProvider;
  // Done once, outside the pass, because a repeat after an atlas reset needs new images but not
  // new anchors.
  if (icons) {
    synchronizeGlobeIcons(*snapshot);
  }
  const auto pass = [&] {
    // The pass can run twice, and without this a repeat would record each hit area a second time.
    globeIconHitAreas.clear();
    canvas->solidUv = textCache->whiteUv;
    if (viewportState.tileSelectionVisible) {
      globeTileSelection(viewportState, terrainResolver);
    }
    if (viewportState.rectangleActive) {
      rectangleSelection();
    }
    if (icons) {
      globeNetworkIcons(*snapshot, terrainResolver, iconSize, viewportSize, frustum, visualState,
                        altitudeResolver);
    }
    if (snapshot != nullptr && visualState != nullptr && projection != nullptr &&
        viewportSize.width() > 0.0 && viewportSize.height() > 0.0) {
      globeEditorVisuals(*snapshot, *visualState, *projection, altitudeResolver, viewportSize, iconSize);
    }
  };
  pass();
  if (textCache->atlasReset) {
    textCache->atlasReset = false;
    canvas->clear();
    pass();
  }
  endPass();
}

void MapBgfxEditorOverlay::globeTileSelection(const MapEditorViewportRenderState& state,
                                              const TerrainResolver& terrainResolver) {
  // The cast turns a negative zoom into a large unsigned number, so one comparison rejects both
  // negative zooms and those of 31 or more. Empty ranges are refused too, which guarantees at
  // least one column and one row for stepsPerTile.
  if (!state.tileSelectionVisible || state.tileMaxX < state.tileMinX || state.tileMaxY < state.tileMinY ||
      static_cast<unsigned>(state.tileZoom) >= 31U) {
    return;
  }
  const qint64 n = qint64(1) << state.tileZoom;
  // The selection covers at most one turn of the globe, so columns stop at n. The subtraction is
  // done in 64 bits so that extreme tile numbers cannot overflow an int.
  const qint64 columns = std::min<qint64>(n, qint64(state.tileMaxX) - state.tileMinX + 1);
  const qint64 rows = qint64(state.tileMaxY) - state.tileMinY + 1;
  const int columnStep = stepsPerTile(columns);
  const int rowStep = stepsPerTile(rows);
  // Up to 48 columns, the grid has a sample on each tile edge: 5 columns give 9 * 5 = 45 steps.
  // Beyond that the grid is fixed at 48 steps, and 100 columns put about two tiles into one step.
  const int colSteps = columns <= 48 ? columnStep * static_cast<int>(columns) : 48;
  const int rowSteps = rows <= 48 ? rowStep * static_cast<int>(rows) : 48;
  const int stride = colSteps + 1;
  QList<Point> samples;
  samples.reserve(stride * (rowSteps + 1));
  for (int r = 0; r <= rowSteps; ++r) {
    for (int c = 0; c <= colSteps; ++c) {
      const double tileX = state.tileMinX + static_cast<double>(c) * columns / colSteps;
      const double tileY = state.tileMinY + static_cast<double>(r) * rows / rowSteps;
      // Column numbers may run past the last tile, so the longitude is wrapped into the range from
      // -180 up to 180. At zoom 2, tileX 5 gives 450 degrees, wrapped 90, minus 180 = -90, the
      // same as tileX 1.
      double longitude = std::fmod(tileX / n * 360.0 - 180.0 + 180.0, 360.0);
      if (longitude < 0.0) {
        longitude += 360.0;
      }
      longitude -= 180.0;
      // The inverse of the Web Mercator row: tileY 0 gives about 85.05 degrees, tileY n / 2 the
      // equator.
      const double latitude =
          std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * tileY / n))) * 180.0 / std::numbers::pi;
      MapBgfxHudPoint point;
      // A sample that cannot be resolved is stored as empty instead of being dropped, because the
      // grid is addressed by r * stride + c.
      samples.append(terrainResolver(longitude, latitude, &point, nullptr) ? Point(point) : std::nullopt);
    }
  }
  const auto at = [&](int r, int c) -> const Point& { return samples[r * stride + c]; };
  const bool terrain = state.tileSelectionKind == MapEditorTileSelectionKind::Terrain;
  const std::array<std::uint32_t, 3> fill =
      terrain ? std::array<std::uint32_t, 3>{0x40CC9256U, 0x4C9C6636U, 0x5868401EU}
              : std::array<std::uint32_t, 3>{0x365CFF52U, 0x4220E03AU, 0x4C088426U};
  const auto colourAt = [&](int r, int c) {
    // The gradient runs diagonally over the selection as the mean of both fractions: 0 at the
    // first corner, 1 at the opposite one. The corner at c = colSteps, r = 0 has t = 0.5 and takes
    // the middle colour.
    const double t =
        std::clamp((static_cast<double>(c) / colSteps + static_cast<double>(r) / rowSteps) / 2.0, 0.0, 1.0);
    return t <= 0.5 ? MapBgfxHudCanvas::interpolateArgb(fill[0], fill[1], 2.0 * t)
                    : MapBgfxHudCanvas::interpolateArgb(fill[1], fill[2], 2.0 * t - 1.0);
  };
  for (int r = 0; r < rowSteps; ++r) {
    for (int c = 0; c < colSteps; ++c) {
      const Point& a = at(r, c);
      const Point& b = at(r, c + 1);
      const Point& d = at(r + 1, c + 1);
      const Point& e = at(r + 1, c);
      // A cell is filled only when all four corners resolved, so the fill ends at the last
      // complete cell. The corners are passed in order round the cell, as a polygon needs them.
      if (a && b && d && e) {
        canvas->fillConvexPolygonArgb({*a, *b, *d, *e}, {colourAt(r, c), colourAt(r, c + 1),
                                                         colourAt(r + 1, c + 1), colourAt(r + 1, c)});
      }
    }
  }
  // A hidden sample breaks the line.
  const auto sampleLine = [&](const QList<std::pair<int, int>>& cells, double width, std::uint32_t argb) {
    for (qsizetype i = 1; i < cells.size(); ++i) {
      const Point& p = at(cells[i - 1].first, cells[i - 1].second);
      const Point& q = at(cells[i].first, cells[i].second);
      if (p && q && (p->x != q->x || p->y != q->y)) {
        canvas->line(p->x, p->y, q->x, q->y, width, argb);
      }
    }
  };
  const std::uint32_t tileLine = terrain ? 0x73DEA86CU : 0x6968FF68U;
  // A step of 0 means that the samples do not fall on tile edges, so no inner lines are drawn.
  // Otherwise edge k lies at sample column k * columnStep: with 5 columns of 9 steps, edge 2 is
  // column 18.
  if (columnStep > 0 && columns > 1) {
    for (qint64 k = 1; k < columns; ++k) {
      QList<std::pair<int, int>> cells;
      for (int r = 0; r <= rowSteps; ++r) {
        cells.append({r, static_cast<int>(k) * columnStep});
      }
      sampleLine(cells, 1.0, tileLine);
    }
  }
  if (rowStep > 0 && rows > 1) {
    for (qint64 k = 1; k < rows; ++k) {
      QList<std::pair<int, int>> cells;
      for (int c = 0; c <= colSteps; ++c) {
        cells.append({static_cast<int>(k) * rowStep, c});
      }
      sampleLine(cells, 1.0, tileLine);
    }
  }
  // Walks the outline once round, adding each corner a single time, and ends at (0, 0) where it
  // began, so the line closes. On a 16 by 16 grid that makes 17 + 16 + 16 + 16 = 65 entries.
  QList<std::pair<int, int>> ring;
  for (int c = 0; c <= colSteps; ++c) {
    ring.append({0, c});
  }
  for (int r = 1; r <= rowSteps; ++r) {
    ring.append({r, colSteps});
  }
  for (int c = colSteps - 1; c >= 0; --c) {
    ring.append({rowSteps, c});
  }
  for (int r = rowSteps - 1; r >= 0; --r) {
    ring.append({r, 0});
  }
  // Widest and most transparent first, so the narrow bright core lies over its glow.
  sampleLine(ring, 12.0, terrain ? 0x40B8763AU : 0x363CFF4EU);
  sampleLine(ring, 5.0, terrain ? 0x84CE8C4AU : 0x785CFF60U);
  sampleLine(ring, 1.5, terrain ? 0xEBF0CA96U : 0xE69BFF91U);
}

// Rebuilds the anchors and their spatial index when the snapshot's address, geometry revision or
// counts change. Coordinates or elevations edited in place need a new geometryRevision to be
// noticed.
void MapBgfxEditorOverlay::synchronizeGlobeIcons(const app::NetworkRenderSnapshot& snapshot) {
  if (&snapshot == globeIconKeySnapshot && snapshot.geometryRevision == globeIconKeyRevision &&
      snapshot.nodes.size() == globeIconKeyNodeCount && snapshot.links.size() == globeIconKeyLinkCount) {
    return;
  }
  // Filled in place: the lists keep their capacity from the last rebuild.
  QList<GlobeIconAnchor>& anchors = globeIconAnchors;
  QList<std::array<double, 3>>& positions = globeIconIndex.positions;
  anchors.clear();
  positions.clear();
  anchors.reserve(snapshot.nodes.size() + snapshot.links.size());
  positions.reserve(snapshot.nodes.size() + snapshot.links.size());
  // Adds to both lists or to neither, so anchor i and position i stay the same entity; the numbers
  // kept in the index are used to look up anchors. The indexed position lies at height 0 on the
  // ellipsoid, and the altitude enters when the icon is projected.
  const auto append = [&](const GlobeIconAnchor& anchor) {
    if (!validPosition(anchor.coordinate)) {
      return;
    }
    const GeoWgs84Ellipsoid::EcefPositionD ecef = GeoWgs84Ellipsoid::geodeticToEcefD(
        anchor.coordinate.longitude_deg, anchor.coordinate.latitude_deg, 0.0);
    anchors.append(anchor);
    positions.append({ecef.x, ecef.y, ecef.z});
  };
  for (const app::NetworkRenderNode& node : snapshot.nodes) {
    // Reservoirs and demand points carry no altitude and end up on the terrain, while tanks keep
    // their elevation. Junctions get no anchor, so they have neither an icon nor a hit area in
    // this layer.
    if (node.kind == InfrastructureEntity::Reservoir || node.kind == InfrastructureEntity::DemandPoint) {
      append({node.coordinate, node.uuid, node.kind, true, kNoAltitude});
    } else if (node.kind == InfrastructureEntity::Tank) {
      append({node.coordinate, node.uuid, node.kind, true, node.elevationM});
    }
  }
  for (const app::NetworkRenderLink& link : snapshot.links) {
    if (globeDevice(link.kind) && link.points.size() >= 2) {
      append({deviceLinkCenter(link.points), link.uuid, link.kind, false, deviceCentreAltitude(link)});
    }
  }
  const qsizetype count = anchors.size();
  globeIconIndex.order.resize(count);
  for (qsizetype i = 0; i < count; ++i) {
    globeIconIndex.order[i] = static_cast<std::uint64_t>(i);
  }
  globeIconIndex.nodes.clear();
  globeIconIndex.nodes.reserve(2 * (count / 24 + 1));
  // With no anchors the node list stays empty, which globeNetworkIcons reads as no candidates.
  if (count > 0) {
    globeIconIndex.build(0, static_cast<std::uint64_t>(count));
  }
  ++globeIconIndexGeneration;
  MapRenderDiagnostics::count(MapRenderDiagnostics::GlobeEditorIconIndexBuild);
  globeIconKeySnapshot = &snapshot;
  globeIconKeyRevision = snapshot.geometryRevision;
  globeIconKeyNodeCount = snapshot.nodes.size();
  globeIconKeyLinkCount = snapshot.links.size();
}

// Narrows the anchors in stages: the index picks candidates, projection drops those hidden or
// outside the viewport, and the rest are sorted and drawn. The index must have been synchronized
// beforehand, and the icon provider must be set because it is called without a check.
void MapBgfxEditorOverlay::globeNetworkIcons(const app::NetworkRenderSnapshot&,
                                             const TerrainResolver& terrainResolver, int iconSize,
                                             QSizeF viewportSize,
                                             const MapBgfxGlobeIconIndex::Frustum& frustum,
                                             const MapEditorVisualState* visualState,
                                             const AltitudeResolver& altitudeResolver) {
  const MapRenderDiagnostics::Scope frameScope(MapRenderDiagnostics::GlobeEditorIconFrame);
  const qsizetype count = globeIconAnchors.size();
  QList<std::uint64_t> candidates;
  {
    const MapRenderDiagnostics::Scope queryScope(MapRenderDiagnostics::GlobeEditorIconIndexQuery);
    if (!globeIconIndex.nodes.isEmpty()) {
      const MapBgfxGlobeIconIndex::Node& root = globeIconIndex.nodes.front();
      // When the root box lies inside the frustum, or there is no valid frustum, all anchors
      // qualify and the tree need not be walked.
      if (!frustum.valid || MapBgfxGlobeIconIndex::containsBox(frustum, root.min, root.max)) {
        candidates.resize(count);
        for (qsizetype i = 0; i < count; ++i) {
          candidates[i] = static_cast<std::uint64_t>(i);
        }
      } else {
        candidates.reserve(count);
        MapBgfxGlobeIconIndex::QueryStats stats;
        globeIconIndex.visit(0, frustum, candidates, stats);
      }
    }
  }
  struct VisibleIcon {
    MapBgfxHudPoint point;
    InfrastructureEntity kind;
    double distance;
    bool node;
    std::uint64_t anchor;
  };
  QList<VisibleIcon> visible;
  visible.reserve(candidates.size());
  const double margin = 2.0 * iconSize + 24.0;
  QSet<QUuid> moving;
  if (visualState != nullptr && visualState->moveActive) {
    for (const MapEditorDynamicMarkerVisualState& marker : visualState->dynamicMarkers) {
      moving.insert(marker.reference.uuid);
    }
  }
  {
    const MapRenderDiagnostics::Scope projectionScope(MapRenderDiagnostics::GlobeEditorIconProjection);
    for (const std::uint64_t index : candidates) {
      const GlobeIconAnchor& anchor = globeIconAnchors[static_cast<qsizetype>(index)];
      if (!moving.isEmpty() && moving.contains(anchor.uuid)) {
        continue;  // drawn by the editing visuals while it moves
      }
      MapBgfxHudPoint point;
      double distance = 0.0;
      const double lon = anchor.coordinate.longitude_deg;
      const double lat = anchor.coordinate.latitude_deg;
      const bool resolved = std::isfinite(anchor.altitude) && altitudeResolver
                                ? altitudeResolver(lon, lat, anchor.altitude, &point, &distance)
                                : terrainResolver(lon, lat, &point, &distance);
      // NaN fails each of these comparisons, so a position that is not a number is dropped as
      // well. The margin is the one the flat overlay allows, 88 pixels for size 32.
      if (resolved && point.x >= -margin && point.y >= -margin && point.x <= viewportSize.width() + margin &&
          point.y <= viewportSize.height() + margin) {
        visible.append({point, anchor.kind, distance, anchor.node, index});
      }
    }
  }
  const MapRenderDiagnostics::Scope drawScope(MapRenderDiagnostics::GlobeEditorIconDraw);
  // Far icons come first so that nearer ones are drawn over them. Equal distances are decided by
  // the anchor number, which keeps overlapping icons from swapping places when the index returns
  // the candidates in another order.
  std::sort(visible.begin(), visible.end(), [](const VisibleIcon& a, const VisibleIcon& b) {
    return a.distance > b.distance || (a.distance == b.distance && a.anchor < b.anchor);
  });
  for (const VisibleIcon& icon : visible) {
    const Icon image = iconProvider(textCache, icon.kind, QString(), iconSize, Highlight::None);
    if (!(image.width > 0.0) || !(image.height > 0.0)) {
      continue;
    }
    double x = 0.0;
    double y = 0.0;
    // The same placement as bottomAnchoredIcon with snapping and centeredIcon: nodes put their
    // lower left corner on the rounded point, devices are centred without rounding. The rectangle
    // is computed here because the hit area needs it too.
    if (icon.node) {
      x = std::round(icon.point.x);
      y = std::round(icon.point.y) - image.height;
    } else {
      x = icon.point.x - image.width / 2.0;
      y = icon.point.y - image.height / 2.0;
    }
    if (image.sprite.valid) {
      drawIcon(x, y, image);
    }
    const GlobeIconAnchor& anchor = globeIconAnchors[static_cast<qsizetype>(icon.anchor)];
    if (!anchor.uuid.isNull()) {
      // Recorded in drawing order, which hitTestGlobeIcon relies on. The rectangle leaves out the
      // glow, and it is added even when the sprite is not valid, as long as the image has a size.
      globeIconHitAreas.append({{anchor.kind, anchor.uuid}, QRectF(x, y, image.width, image.height)});
    }
  }
  MapRenderDiagnostics::add(MapRenderDiagnostics::GlobeEditorIconAnchors, static_cast<std::uint64_t>(count));
  MapRenderDiagnostics::add(MapRenderDiagnostics::GlobeEditorIconCandidates,
                            static_cast<std::uint64_t>(candidates.size()));
  MapRenderDiagnostics::add(MapRenderDiagnostics::GlobeEditorIconVisible,
                            static_cast<std::uint64_t>(visible.size()));
}

// Searches from the back because nearer icons were appended later: of two overlapping icons at
// distances 900 and 400, the one at 400 is found first. The answer belongs to the last globe frame
// built, and edges count as inside.
std::optional<InfrastructureEntityReference> MapBgfxEditorOverlay::hitTestGlobeIcon(QPointF point) const {
  if (!std::isfinite(point.x()) || !std::isfinite(point.y())) {
    return std::nullopt;
  }
  for (auto it = globeIconHitAreas.crbegin(); it != globeIconHitAreas.crend(); ++it) {
    const QRectF& r = it->rect;
    if (point.x() >= r.left() && point.x() <= r.right() && point.y() >= r.top() && point.y() <= r.bottom()) {
      return it->entity;
    }
  }
  return std::nullopt;
}

// Stores indexes and not pointers, and is rebuilt on the same conditions as the globe icons.
// GlobeEditorPass uses these indexes without a range check, so this must run for the same snapshot
// first.
void MapBgfxEditorOverlay::synchronizeGlobeLookup(const app::NetworkRenderSnapshot& snapshot) {
  GlobeLookup& lookup = globeLookup;
  if (lookup.snapshot == &snapshot && lookup.revision == snapshot.geometryRevision &&
      lookup.nodeCount == snapshot.nodes.size() && lookup.linkCount == snapshot.links.size()) {
    return;
  }
  lookup.firstNode.clear();
  lookup.firstLink.clear();
  lookup.firstNode.reserve(snapshot.nodes.size());
  lookup.firstLink.reserve(snapshot.links.size());
  // Backwards, so that the first of a repeated UUID is the one kept.
  for (qsizetype i = snapshot.nodes.size() - 1; i >= 0; --i) {
    lookup.firstNode.insert(snapshot.nodes[i].uuid, static_cast<int>(i));
  }
  for (qsizetype j = snapshot.links.size() - 1; j >= 0; --j) {
    lookup.firstLink.insert(snapshot.links[j].uuid, static_cast<int>(j));
  }
  lookup.snapshot = &snapshot;
  lookup.revision = snapshot.geometryRevision;
  lookup.nodeCount = snapshot.nodes.size();
  lookup.linkCount = snapshot.links.size();
}

namespace {

constexpr std::uint32_t kSelection = MapBgfxEditorOverlay::kSelection;
constexpr std::uint32_t kPlacement = MapBgfxEditorOverlay::kPlacement;
constexpr std::uint32_t kHandleBlack = MapBgfxEditorOverlay::kHandleBlack;
constexpr std::uint32_t kDeviceBrown = MapBgfxEditorOverlay::kDeviceBrown;
constexpr std::uint32_t kAttachmentBlue = MapBgfxEditorOverlay::kAttachmentBlue;
constexpr std::uint32_t kAttachmentSlate = MapBgfxEditorOverlay::kAttachmentSlate;

void interiorCircles(MapBgfxHudCanvas& canvas, const QList<MapBgfxHudPoint>& points, std::uint32_t colour) {
  for (qsizetype k = 1; k + 1 < points.size(); ++k) {
    canvas.fillCircle(points[k].x, points[k].y, 4.0, colour);
  }
}

// What the globe's editing layers are drawn from: the overlay and its canvas, the snapshot with
// its first entity of each UUID, the visual state and the sets of UUIDs it names.
struct GlobeEditorPass {
  MapBgfxEditorOverlay& overlay;
  MapBgfxHudCanvas& canvas;
  const app::NetworkRenderSnapshot& snapshot;
  const QHash<QUuid, int>& firstNode;
  const QHash<QUuid, int>& firstLink;
  const MapEditorVisualState& state;
  GlobePositions at;
  double width = 0.0;
  double height = 0.0;
  int iconSize = 0;
  QSet<QUuid> movingLinks;
  QSet<QUuid> movingMarkers;
  QSet<QUuid> selectedPipes;
  QSet<QUuid> selectedMarkers;

  const app::NetworkRenderNode* nodeOf(const QUuid& uuid) const {
    const auto it = firstNode.constFind(uuid);
    return it == firstNode.constEnd() ? nullptr : &snapshot.nodes[*it];
  }
  const app::NetworkRenderLink* linkOf(const QUuid& uuid) const {
    const auto it = firstLink.constFind(uuid);
    return it == firstLink.constEnd() ? nullptr : &snapshot.links[*it];
  }
};

// Vertex handles of unselected pipes.
void drawGlobeVertexHandles(const GlobeEditorPass& pass) {
  MapBgfxHudCanvas* canvas = &pass.canvas;
  for (const app::NetworkRenderLink& link : pass.snapshot.links) {
    // Selected pipes and moving ones draw their own circles in later layers; a black handle here
    // would show at the old place of a moving pipe.
    if (link.kind != InfrastructureEntity::Pipe || link.points.size() <= 2 ||
        pass.selectedPipes.contains(link.uuid) || pass.movingLinks.contains(link.uuid)) {
      continue;
    }
    // Handles stand alone, so a vertex without a screen position costs just its own circle. The
    // tolerance of 4 equals the radius.
    for (qsizetype k = 1; k + 1 < link.points.size(); ++k) {
      const Point p = pass.at.surface(link.points[k]);
      if (p && p->x >= -4.0 && p->y >= -4.0 && p->x <= pass.width + 4.0 && p->y <= pass.height + 4.0) {
        canvas->fillCircle(p->x, p->y, 4.0, kHandleBlack);
      }
    }
  }
}

// Selected pipes, whole or not at all.
void drawGlobeSelectedPipes(const GlobeEditorPass& pass) {
  MapBgfxEditorOverlay& overlay = pass.overlay;
  MapBgfxHudCanvas* canvas = &pass.canvas;
  for (const QUuid& uuid : pass.state.selectedPipeUuids) {
    // A moving pipe is treated as not found, since the snapshot still holds its old course;
    // drawGlobeMovingNetwork draws it from the current coordinates.
    const app::NetworkRenderLink* link = pass.movingLinks.contains(uuid) ? nullptr : pass.linkOf(uuid);
    if (link == nullptr || link->kind != InfrastructureEntity::Pipe) {
      continue;
    }
    const QList<MapBgfxHudPoint> points = pass.at.link(link->kind, link->points, link->pointElevationsM);
    if (points.size() >= 2) {
      overlay.polyline(points, 3.0, kSelection);
      interiorCircles(*canvas, points, kSelection);
    }
  }
}

// Selected markers and devices.
void drawGlobeSelectedMarkers(const GlobeEditorPass& pass) {
  MapBgfxEditorOverlay& overlay = pass.overlay;
  for (const QUuid& uuid : pass.state.selectedMarkerUuids) {
    if (pass.movingMarkers.contains(uuid)) {
      continue;
    }
    // Nodes are looked up before links. Once a node is found the entry is finished, even if the
    // node has no screen position or is not a marker kind.
    if (const app::NetworkRenderNode* node = pass.nodeOf(uuid)) {
      const Point p = pass.at.node(*node);
      if (p && markerKind(node->kind)) {
        overlay.bottomAnchoredIcon(*p, node->kind, QString(), pass.iconSize, Highlight::Selected, true);
      }
      continue;
    }
    const app::NetworkRenderLink* link = pass.linkOf(uuid);
    if (link == nullptr || !globeDevice(link->kind) || link->points.size() < 2) {
      continue;
    }
    // All vertices must resolve, although only the ends are used from this list. The centre is
    // computed separately with the same position and altitude as the icon's anchor, so the
    // highlighted icon lies over the plain one.
    const QList<MapBgfxHudPoint> points = pass.at.link(link->kind, link->points, link->pointElevationsM);
    if (points.size() < 2) {
      continue;
    }
    const Point centre = pass.at.raised(deviceLinkCenter(link->points), deviceCentreAltitude(*link));
    if (centre) {
      overlay.polyline({points.front(), *centre, points.back()}, 3.0, kSelection);
      overlay.centeredIcon(*centre, link->kind, QString(), pass.iconSize, Highlight::Selected);
    }
  }
}

// Moving links and markers.
void drawGlobeMovingNetwork(const GlobeEditorPass& pass) {
  MapBgfxEditorOverlay& overlay = pass.overlay;
  MapBgfxHudCanvas* canvas = &pass.canvas;
  for (const MapEditorDynamicLinkVisualState& moving : pass.state.dynamicLinks) {
    // The coordinates come from the move but the elevations from the stored link, so its vertices
    // keep their altitudes while they are dragged. A link unknown to the snapshot has no
    // elevations and is drawn on the terrain.
    const app::NetworkRenderLink* stored = pass.linkOf(moving.reference.uuid);
    const QList<MapBgfxHudPoint> points =
        pass.at.link(moving.reference.kind, moving.coordinates,
                     stored != nullptr ? stored->pointElevationsM : QList<double>());
    if (points.size() < 2 || points.size() != moving.coordinates.size()) {
      continue;
    }
    const InfrastructureEntity kind = moving.reference.kind;
    if (kind == InfrastructureEntity::Pipe) {
      const std::uint32_t colour =
          pass.selectedPipes.contains(moving.reference.uuid) ? kSelection : kHandleBlack;
      overlay.polyline(points, 3.0, colour);
      interiorCircles(*canvas, points, colour);
    } else if (globeDevice(kind) && points.size() > 2) {
      const bool selected = pass.selectedMarkers.contains(moving.reference.uuid);
      overlay.polyline(points, 3.0, selected ? kSelection : kDeviceBrown);
      overlay.centeredIcon(points[1], kind, QString(), pass.iconSize,
                           selected ? Highlight::Selected : Highlight::None);
    }
  }
  // Moving markers.
  for (const MapEditorDynamicMarkerVisualState& moving : pass.state.dynamicMarkers) {
    // The stored node supplies the height and the moving entry the position and the icon. An
    // unknown node is placed on the terrain.
    const app::NetworkRenderNode* node = pass.nodeOf(moving.reference.uuid);
    const Point p = node != nullptr && !onTerrain(node->kind)
                        ? pass.at.raised(moving.coordinate, node->elevationM)
                        : pass.at.surface(moving.coordinate);
    if (!p || !markerKind(moving.reference.kind)) {
      continue;
    }
    canvas->fillCircle(p->x, p->y, 5.0, kHandleBlack);
    overlay.bottomAnchoredIcon(
        *p, moving.reference.kind, moving.pixmapPath, pass.iconSize,
        pass.selectedMarkers.contains(moving.reference.uuid) ? Highlight::Selected : Highlight::None, false);
  }
}

// A demand point's attachment line to its pipe and the disc at the pipe's end.
void drawGlobeAttachment(const GlobeEditorPass& pass,
                         const MapEditorDemandPointAttachmentVisualState& entry) {
  MapBgfxEditorOverlay& overlay = pass.overlay;
  if (!entry.visible) {
    return;
  }
  const Point p0 = pass.at.surface(entry.demandPointCoordinate);
  if (!p0) {
    return;
  }
  if (entry.attachmentSelectionActive && p0->x >= -12.0 && p0->y >= -12.0 && p0->x <= pass.width + 12.0 &&
      p0->y <= pass.height + 12.0) {
    overlay.dashedCircle(p0->x, p0->y, 10.0, 1.0, 6.0, 3.0, kAttachmentBlue);
  }
  if (!entry.attachmentCoordinateValid) {
    return;
  }
  const Point p1 = pass.at.surface(entry.attachmentCoordinate);
  if (!p1) {
    return;
  }
  const bool emphasised = entry.selected || entry.attachmentSelectionActive || entry.attachmentMoveActive;
  const std::uint32_t colour = emphasised ? kAttachmentBlue : kAttachmentSlate;
  const double w = emphasised ? 1.5 : 1.0;
  if (std::max(p0->x, p1->x) + 16.0 < 0.0 || std::max(p0->y, p1->y) + 16.0 < 0.0 ||
      std::min(p0->x, p1->x) - 16.0 > pass.width || std::min(p0->y, p1->y) - 16.0 > pass.height) {
    return;
  }
  // A length of zero skips the dashes but not the disc that follows.
  const double length = std::hypot(p1->x - p0->x, p1->y - p0->y);
  if (length > 0.0) {
    double t0 = 0.0;
    double t1 = 1.0;
    // Only the visible part is dashed, which bounds the number of dashes when one end is far away.
    // The distance cut off at the start is passed along so that the pattern can keep its place on
    // the line: length 200 with t0 0.25 gives 50.
    if (clipSegment(*p0, *p1, pass.width + 16.0, pass.height + 16.0, &t0, &t1)) {
      overlay.dashedSegment({p0->x + t0 * (p1->x - p0->x), p0->y + t0 * (p1->y - p0->y)},
                            {p0->x + t1 * (p1->x - p0->x), p0->y + t1 * (p1->y - p0->y)}, w, 4.0 * w, 2.0 * w,
                            t0 * length, colour);
    }
  }
  // Moving takes precedence over selection. With attachmentSelectionActive alone the radius stays
  // at 4.5, though the emphasised colour and outline apply.
  double radius = 4.5;
  if (entry.attachmentMoveActive) {
    radius = 7.0;
  } else if (entry.selected) {
    radius = 6.0;
  }
  const double outline = emphasised ? 2.0 : 1.5;
  // When not emphasised, the disc is left out if the line is shorter than 12 pixels, so it does
  // not crowd the demand point.
  if (!emphasised && !(length >= 12.0)) {
    return;
  }
  // This is the full width of the disc with its outline, 2 * (radius + outline): 2 * (4.5 + 1.5) =
  // 12 when plain, and 18, 16 or 13 for radii 7, 6 and 4.5 with outline 2. A new radius or outline
  // must be matched here, or the visibility test no longer fits.
  double reach = 12.0;
  if (emphasised) {
    reach = radius == 7.0 ? 18.0 : (radius == 6.0 ? 16.0 : 13.0);
  }
  const double ex = p1->x - radius - outline;
  const double ey = p1->y - radius - outline;
  if (ex + reach >= 0.0 && ey + reach >= 0.0 && ex <= pass.width && ey <= pass.height) {
    overlay.disc(p1->x, p1->y, radius, outline, emphasised ? 0xE6FFFFFFU : 0xBEFFFFFFU, colour);
  }
}

// Placement preview.
void drawGlobePlacementPreview(const GlobeEditorPass& pass) {
  MapBgfxEditorOverlay& overlay = pass.overlay;
  MapBgfxHudCanvas* canvas = &pass.canvas;
  const app::NetworkRenderNode* target = pass.nodeOf(pass.state.connectionTargetUuid);
  // The end of the preview is the connection target when it has a screen position, otherwise the
  // mouse. A target that cannot be shown therefore gives way to the mouse and also loses its
  // highlight below.
  const Point targetPoint = target != nullptr ? pass.at.node(*target) : std::nullopt;
  Point anchor = targetPoint;
  if (!anchor && pass.state.mouseCoordinateValid) {
    anchor = pass.at.surface(pass.state.mouseCoordinate);
  }
  if (!anchor) {
    return;
  }
  const MapBgfxHudPoint u = *anchor;
  const InfrastructureEntity kind = pass.state.placementEntity;
  const auto uuidPoint = [&](const QUuid& uuid) -> Point {
    const app::NetworkRenderNode* node = pass.nodeOf(uuid);
    return node != nullptr ? pass.at.node(*node) : std::nullopt;
  };
  // Set as soon as a start node is chosen, even if nothing can be drawn from it. The floating icon
  // below then stays away instead of appearing as if no link had been started.
  bool drewLink = false;
  if (kind == InfrastructureEntity::Pipe && !pass.state.pipeStartNodeUuid.isNull()) {
    drewLink = true;
    if (const Point start = uuidPoint(pass.state.pipeStartNodeUuid)) {
      // The vertices are collected before anything is drawn, so one that fails suppresses the
      // circles and the line together.
      QList<MapBgfxHudPoint> vertices;
      bool all = true;
      for (const model::CoordinateWGS84& vertex : pass.state.pipeIntermediateVertices) {
        const Point p = pass.at.surface(vertex);
        if (!p) {
          all = false;
          break;
        }
        vertices.append(*p);
      }
      if (all) {
        for (const MapBgfxHudPoint& p : vertices) {
          canvas->fillCircle(p.x, p.y, 4.0, kPlacement);
        }
        QList<MapBgfxHudPoint> line{*start};
        line.append(vertices);
        line.append(u);
        overlay.polyline(line, 3.0, kPlacement);
      }
    }
  } else if (globeDevice(kind) && !pass.state.deviceLinkStartNodeUuid.isNull()) {
    drewLink = true;
    if (const Point start = uuidPoint(pass.state.deviceLinkStartNodeUuid)) {
      // The middle is taken in screen pixels, not in coordinates as in deviceLinkCenter, and lies
      // exactly on the straight preview line.
      const MapBgfxHudPoint mid{(start->x + u.x) / 2.0, (start->y + u.y) / 2.0};
      overlay.polyline({*start, mid, u}, 3.0, kPlacement);
      if (pass.state.floatingMarkerVisible) {
        overlay.centeredIcon(mid, kind, QString(), pass.state.floatingWidth, Highlight::None);
      }
    }
  }
  if (!drewLink && kind != InfrastructureEntity::None && pass.state.floatingMarkerVisible) {
    overlay.bottomAnchoredIcon(u, kind, QString(), pass.state.floatingWidth, Highlight::None, false);
  }
  // Drawn last so that the target covers the end of the preview line. targetPoint has a value only
  // when target is not null, so the access below holds.
  if (targetPoint) {
    canvas->fillCircle(u.x, u.y, 9.0, kPlacement);
    overlay.bottomAnchoredIcon(u, target->kind, QString(), pass.iconSize, Highlight::None, true);
  }
}

}  // namespace

void MapBgfxEditorOverlay::globeEditorVisuals(const app::NetworkRenderSnapshot& snapshot,
                                              const MapEditorVisualState& state,
                                              const MapCanvasProjection& projection,
                                              const AltitudeResolver& altitudeResolver, QSizeF viewportSize,
                                              int iconSize) {
  // Must come before the pass is assembled and used, because the pass refers to the lookup's two
  // hashes.
  synchronizeGlobeLookup(snapshot);
  // buildGlobe admits any positive size, so a width of 0.3 would round to 0; the projection is
  // given at least one pixel each way.
  const QSize size(std::max(1, static_cast<int>(std::round(viewportSize.width()))),
                   std::max(1, static_cast<int>(std::round(viewportSize.height()))));
  GlobeEditorPass pass{*this,
                       *canvas,
                       snapshot,
                       globeLookup.firstNode,
                       globeLookup.firstLink,
                       state,
                       GlobePositions{projection, altitudeResolver, size, state.wrapReferenceLongitude},
                       viewportSize.width(),
                       viewportSize.height(),
                       iconSize,
                       {},
                       {},
                       QSet<QUuid>(state.selectedPipeUuids.cbegin(), state.selectedPipeUuids.cend()),
                       QSet<QUuid>(state.selectedMarkerUuids.cbegin(), state.selectedMarkerUuids.cend())};
  if (state.moveActive) {
    for (const MapEditorDynamicLinkVisualState& link : state.dynamicLinks) {
      pass.movingLinks.insert(link.reference.uuid);
    }
    for (const MapEditorDynamicMarkerVisualState& marker : state.dynamicMarkers) {
      pass.movingMarkers.insert(marker.reference.uuid);
    }
  }
  // Later layers cover earlier ones: handles, selection, the moving network, attachments and
  // finally the placement preview. The sets in the pass keep an entity from being drawn both at
  // its stored and at its moving position.
  drawGlobeVertexHandles(pass);
  drawGlobeSelectedPipes(pass);
  drawGlobeSelectedMarkers(pass);
  if (state.moveActive) {
    drawGlobeMovingNetwork(pass);
  }
  for (const MapEditorDemandPointAttachmentVisualState& entry : state.demandPointAttachments) {
    drawGlobeAttachment(pass, entry);
  }
  if (state.creating) {
    drawGlobePlacementPreview(pass);
  }
}

}  // namespace velto::map
