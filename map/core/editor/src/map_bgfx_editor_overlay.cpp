// The editor overlay's frame: the cached world projection of the network, the projections to the
// screen with the world's wrap-around in longitude, icon placement and the static details layer.

#include <velto/map/map_bgfx_editor_overlay.h>
#include <velto/map/map_bgfx_hud_text_cache.h>

#include <cmath>

namespace velto::map {

namespace {

// Halves away from zero, as every shift to the nearest world copy rounds.
double roundAway(double value) {
  return std::round(value);
}

double positiveModulo(double value, double modulus) {
  double r = std::fmod(value, modulus);
  if (r < 0.0) {
    r += modulus;
  }
  return r;
}

MapBgfx2d::WorldPoint world(const model::CoordinateWGS84& coordinate) {
  return MapBgfx2d::worldFromWgs84(coordinate.longitude_deg, coordinate.latitude_deg);
}

}  // namespace

// Three or more points carry their centre as the second vertex; two points get the midpoint taken
// the short way round in longitude. Fewer than two points give a default-constructed coordinate,
// so the code that draws devices checks the point count first.
model::CoordinateWGS84 deviceLinkCenter(const QList<model::CoordinateWGS84>& polyline) {
  if (polyline.size() >= 3) {
    return polyline[1];
  }
  model::CoordinateWGS84 centre;
  if (polyline.size() == 2) {
    const double lon0 = polyline[0].longitude_deg;
    const double lon1 = polyline[1].longitude_deg;
    // The difference is folded into the range from -180 to 180 before it is halved, so the
    // midpoint does not land on the far side of the globe. From 170 to -170 the raw difference is
    // -340, folded 20, half 10; the centre becomes (170 + 180 + 10) modulo 360 - 180 = -180, not
    // 0.
    const double half = (positiveModulo(lon1 - lon0 + 180.0, 360.0) - 180.0) * 0.5;
    centre.longitude_deg = positiveModulo((lon0 + 180.0) + half, 360.0) - 180.0;
    centre.latitude_deg = (polyline[0].latitude_deg + polyline[1].latitude_deg) / 2.0;
  }
  return centre;
}

// Keeps the three pointers for one pass without owning them, so they must stay valid until
// endPass. The UUID sets are rebuilt here from the visual state, which lets the drawing methods
// test membership by hash instead of searching the lists.
void MapBgfxEditorOverlay::beginPass(MapBgfxHudCanvas* canvas_, MapBgfxHudTextCache* textCache_,
                                     const Inputs* inputs_) {
  canvas = canvas_;
  textCache = textCache_;
  inputs = inputs_;
  screenOffsetX = 0.0;
  screenOffsetY = 0.0;
  if (canvas != nullptr && textCache != nullptr) {
    canvas->solidUv = textCache->whiteUv;
  }
  selectedMarkerSet.clear();
  selectedPipeSet.clear();
  movingMarkerSet.clear();
  movingLinkSet.clear();
  if (inputs != nullptr && inputs->visualState != nullptr) {
    const MapEditorVisualState& state = *inputs->visualState;
    selectedMarkerSet = QSet<QUuid>(state.selectedMarkerUuids.cbegin(), state.selectedMarkerUuids.cend());
    selectedPipeSet = QSet<QUuid>(state.selectedPipeUuids.cbegin(), state.selectedPipeUuids.cend());
    // The moving sets stay empty unless a move is active, so entries that remain in the dynamic
    // lists outside a move do not make staticDetails leave those entities out.
    if (state.moveActive) {
      for (const MapEditorDynamicMarkerVisualState& marker : state.dynamicMarkers) {
        movingMarkerSet.insert(marker.reference.uuid);
      }
      for (const MapEditorDynamicLinkVisualState& link : state.dynamicLinks) {
        movingLinkSet.insert(link.reference.uuid);
      }
    }
  }
}

// Drops the borrowed pointers. buildGlobe points inputs at a local variable, so a pointer kept
// past the pass would dangle.
void MapBgfxEditorOverlay::endPass() {
  canvas = nullptr;
  textCache = nullptr;
  inputs = nullptr;
}

void MapBgfxEditorOverlay::build(MapBgfxHudCanvas* canvas_, MapBgfxHudTextCache* textCache_,
                                 const Inputs& inputs_) {
  if (canvas_ == nullptr) {
    return;
  }
  canvas_->clear();
  if (textCache_ == nullptr || inputs_.snapshot == nullptr || inputs_.visualState == nullptr ||
      inputs_.viewportState == nullptr || !(inputs_.camera.worldSize > 0.0) ||
      !std::isfinite(inputs_.camera.worldSize)) {
    return;
  }
  // In management mode buildOnce stops after the tile and rectangle selections, so the network
  // cache can wait for the next build outside that mode.
  if (!inputs_.managementActive) {
    synchronizeGeometry(*inputs_.snapshot);
  }
  beginPass(canvas_, textCache_, &inputs_);
  textCache->atlasReset = false;
  buildOnce();
  if (textCache->atlasReset) {
    // Quads of the first pass point at images the reset emptied.
    textCache->atlasReset = false;
    canvas->clear();
    buildOnce();
  }
  endPass();
}

// Appends one complete frame. It can run twice in one build, so it resets what it depends on by
// itself: the solid texel is read again because the repeat follows an atlas reset, and the offsets
// start from zero.
void MapBgfxEditorOverlay::buildOnce() {
  canvas->solidUv = textCache->whiteUv;
  screenOffsetX = 0.0;
  screenOffsetY = 0.0;
  tileSelection();
  rectangleSelection();
  if (inputs->managementActive) {
    return;
  }
  const bool moving = inputs->visualState->moveActive;
  if (moving && inputs->networkTranslated) {
    // The view draws the whole network translated; the details follow it with their highlights.
    screenOffsetX = inputs->networkTranslation.x();
    screenOffsetY = inputs->networkTranslation.y();
    staticDetails(true);
    screenOffsetX = 0.0;
    screenOffsetY = 0.0;
    return;
  }
  // During a move staticDetails leaves out the entities in the moving sets and movingNetwork takes
  // over. The selection, placement and error layers wait until the move ends.
  staticDetails(false);
  if (moving) {
    movingNetwork();
    return;
  }
  selectedPipes();
  pipePlacement();
  deviceLinkPlacement();
  selectedMarkersAndDeviceLinks();
  simulationErrors();
  floatingPlacement();
}

// Projects the snapshot once and reuses the result while the geometry revision and both counts
// stay the same. A changed coordinate must come with a new geometryRevision, or the old positions
// remain in use. The cached lists run parallel to the snapshot's nodes and links, index for index.
void MapBgfxEditorOverlay::synchronizeGeometry(const app::NetworkRenderSnapshot& snapshot) {
  if (geometry.valid && geometry.revision == snapshot.geometryRevision &&
      geometry.nodeWorld.size() == snapshot.nodes.size() &&
      geometry.linkWorld.size() == snapshot.links.size()) {
    geometry.snapshot = &snapshot;
    return;
  }
  Geometry fresh;
  fresh.valid = true;
  fresh.revision = snapshot.geometryRevision;
  fresh.snapshot = &snapshot;
  fresh.nodeWorld.reserve(snapshot.nodes.size());
  fresh.nodeIndex.reserve(snapshot.nodes.size());
  for (qsizetype i = 0; i < snapshot.nodes.size(); ++i) {
    const app::NetworkRenderNode& node = snapshot.nodes[i];
    fresh.nodeWorld.append(world(node.coordinate));
    fresh.nodeIndex.insert(node.uuid, static_cast<int>(i));
  }
  fresh.linkWorld.reserve(snapshot.links.size());
  fresh.linkBounds.reserve(snapshot.links.size());
  fresh.linkCentre.reserve(snapshot.links.size());
  fresh.linkIndex.reserve(snapshot.links.size());
  for (qsizetype j = 0; j < snapshot.links.size(); ++j) {
    const app::NetworkRenderLink& link = snapshot.links[j];
    QList<MapBgfx2d::WorldPoint> points;
    points.reserve(link.points.size());
    Geometry::Bounds bounds;
    double u = 0.0;
    for (qsizetype k = 0; k < link.points.size(); ++k) {
      const MapBgfx2d::WorldPoint p = world(link.points[k]);
      points.append(p);
      // One unit of world x is a full turn, and a vertex moves to the copy nearest its
      // predecessor: after 0.99, a vertex at 0.01 becomes 0.01 + round(0.98) = 1.01. The bounds
      // then span 0.99 to 1.01 instead of nearly the whole world.
      u = k == 0 ? p.x : p.x + roundAway(u - p.x);
      if (k == 0) {
        bounds = {u, u, p.y, p.y};
      } else {
        bounds.minX = std::min(bounds.minX, u);
        bounds.maxX = std::max(bounds.maxX, u);
        bounds.minY = std::min(bounds.minY, p.y);
        bounds.maxY = std::max(bounds.maxY, p.y);
      }
    }
    fresh.linkWorld.append(std::move(points));
    fresh.linkBounds.append(bounds);
    fresh.linkCentre.append(world(deviceLinkCenter(link.points)));
    fresh.linkIndex.insert(link.uuid, static_cast<int>(j));
  }
  geometry = std::move(fresh);
}

// Uses the world copy nearest the camera centre, so a point just across the antimeridian lands
// beside it. With centerX 0.98 and point.x 0.02, x becomes 1.02; at worldSize 1000 and a viewport
// 800 wide that is pixel 40 + 400 = 440.
MapBgfxHudPoint MapBgfxEditorOverlay::screen(MapBgfx2d::WorldPoint point) const {
  const MapBgfx2d::Camera& camera = inputs->camera;
  const double x = point.x + roundAway(camera.centerX - point.x);
  return {(x - camera.centerX) * camera.worldSize + camera.viewportWidth / 2.0 + screenOffsetX,
          (point.y - camera.centerY) * camera.worldSize + camera.viewportHeight / 2.0 + screenOffsetY};
}

MapBgfxHudPoint MapBgfxEditorOverlay::screen(const model::CoordinateWGS84& coordinate) const {
  return screen(world(coordinate));
}

// Projects a line as one connected piece. Shifting vertex by vertex, as screen does, could put
// neighbours on different world copies and stretch a segment across the view. The result has one
// point for each input point, in the same order.
QList<MapBgfxHudPoint> MapBgfxEditorOverlay::screenPolyline(
    const QList<MapBgfx2d::WorldPoint>& points) const {
  QList<MapBgfxHudPoint> result;
  if (points.isEmpty()) {
    return result;
  }
  QList<double> unwrapped;
  unwrapped.reserve(points.size());
  double u = points.front().x;
  for (qsizetype k = 0; k < points.size(); ++k) {
    u = k == 0 ? points[k].x : points[k].x + roundAway(u - points[k].x);
    unwrapped.append(u);
  }
  const MapBgfx2d::Camera& camera = inputs->camera;
  // One whole-turn shift serves the entire line, chosen by the midpoint of its ends. For ends
  // unwrapped to 0.99 and 1.01 and a camera at 0.02 it is round(-0.98) = -1, giving -0.01 and
  // 0.01.
  const double shift = roundAway(camera.centerX - (unwrapped.front() + unwrapped.back()) / 2.0);
  result.reserve(points.size());
  for (qsizetype k = 0; k < points.size(); ++k) {
    result.append(
        {(unwrapped[k] + shift - camera.centerX) * camera.worldSize + camera.viewportWidth / 2.0 +
             screenOffsetX,
         (points[k].y - camera.centerY) * camera.worldSize + camera.viewportHeight / 2.0 + screenOffsetY});
  }
  return result;
}

QList<MapBgfxHudPoint> MapBgfxEditorOverlay::screenPolyline(
    const QList<model::CoordinateWGS84>& points) const {
  QList<MapBgfx2d::WorldPoint> worldPoints;
  worldPoints.reserve(points.size());
  for (const model::CoordinateWGS84& coordinate : points) {
    worldPoints.append(world(coordinate));
  }
  return screenPolyline(worldPoints);
}

// Projects both ends and the cached centre as one three-point line so that they share a world
// copy. The outputs are written only when it returns true, which takes a valid index and at least
// two points.
bool MapBgfxEditorOverlay::deviceLinkScreen(int linkIndex, MapBgfxHudPoint* from, MapBgfxHudPoint* centre,
                                            MapBgfxHudPoint* to) const {
  if (linkIndex < 0 || linkIndex >= geometry.linkWorld.size()) {
    return false;
  }
  const QList<MapBgfx2d::WorldPoint>& points = geometry.linkWorld[linkIndex];
  if (points.size() < 2) {
    return false;
  }
  const QList<MapBgfxHudPoint> projected = screenPolyline(
      QList<MapBgfx2d::WorldPoint>{points.front(), geometry.linkCentre[linkIndex], points.back()});
  *from = projected[0];
  *centre = projected[1];
  *to = projected[2];
  return true;
}

// Tests the cached box before the dearer projection of the vertices. The margin is in pixels and
// widens the viewport on all four sides; touching the edge counts as visible.
bool MapBgfxEditorOverlay::boundsOnScreen(const Geometry::Bounds& bounds, double margin) const {
  const MapBgfx2d::Camera& camera = inputs->camera;
  const double k = roundAway(camera.centerX - (bounds.minX + bounds.maxX) / 2.0);
  const double left =
      (bounds.minX + k - camera.centerX) * camera.worldSize + camera.viewportWidth / 2.0 + screenOffsetX;
  const double right =
      (bounds.maxX + k - camera.centerX) * camera.worldSize + camera.viewportWidth / 2.0 + screenOffsetX;
  const double top =
      (bounds.minY - camera.centerY) * camera.worldSize + camera.viewportHeight / 2.0 + screenOffsetY;
  const double bottom =
      (bounds.maxY - camera.centerY) * camera.worldSize + camera.viewportHeight / 2.0 + screenOffsetY;
  return right + margin >= 0.0 && bottom + margin >= 0.0 && left - margin <= inputs->viewport.width() &&
         top - margin <= inputs->viewport.height();
}

bool MapBgfxEditorOverlay::onScreen(double x, double y, double width, double height) const {
  return x + width >= 0.0 && y + height >= 0.0 && x <= inputs->viewport.width() &&
         y <= inputs->viewport.height();
}

const app::NetworkRenderNode* MapBgfxEditorOverlay::nodeByUuid(const QUuid& uuid) const {
  if (uuid.isNull() || inputs == nullptr || inputs->snapshot == nullptr) {
    return nullptr;
  }
  const auto it = geometry.nodeIndex.constFind(uuid);
  if (it == geometry.nodeIndex.constEnd() || *it >= inputs->snapshot->nodes.size()) {
    return nullptr;
  }
  return &inputs->snapshot->nodes[*it];
}

// x and y are the top left corner of the icon without its glow. The quad grows by glowMargin on
// each side, so the icon's body stays put: at width 32 and margin 6 it is 44 wide and starts at x
// - 6.
void MapBgfxEditorOverlay::drawIcon(double x, double y, const Icon& icon) {
  const double m = icon.glowMargin;
  const double w = icon.width + 2.0 * m;
  const double h = icon.height + 2.0 * m;
  if (!icon.sprite.valid || !(w > 0.0) || !(h > 0.0)) {
    return;
  }
  canvas->appendQuad(x - m, y - m, w, h, icon.sprite.uMin, icon.sprite.vMin, icon.sprite.uMax,
                     icon.sprite.vMax, 0xffffffffU);
}

namespace {

// A coarse test made before the icon provider is asked, so icons far outside request no image. For
// size 32 the allowance is 2 * 32 + 24 = 88 pixels.
bool iconNearViewport(MapBgfxHudPoint point, int size, const QSizeF& viewport) {
  const double c = 2.0 * size + 24.0;
  return std::isfinite(point.x) && std::isfinite(point.y) && point.x + c >= 0.0 && point.y + c >= 0.0 &&
         point.x - c <= viewport.width() && point.y - c <= viewport.height();
}

}  // namespace

void MapBgfxEditorOverlay::centeredIcon(MapBgfxHudPoint point, InfrastructureEntity kind,
                                        const QString& iconPath, int size, Highlight highlight) {
  if (!iconProvider || size <= 0 || !iconNearViewport(point, size, inputs->viewport)) {
    return;
  }
  const Icon icon = iconProvider(textCache, kind, iconPath, size, highlight);
  if (icon.sprite.valid) {
    drawIcon(point.x - icon.width / 2.0, point.y - icon.height / 2.0, icon);
  }
}

// The point becomes the lower left corner of the icon: the height is subtracted from y, but x is
// not centred. Snapping rounds the anchor before the height is taken off.
void MapBgfxEditorOverlay::bottomAnchoredIcon(MapBgfxHudPoint point, InfrastructureEntity kind,
                                              const QString& iconPath, int size, Highlight highlight,
                                              bool snapToPixel) {
  if (!iconProvider || size <= 0 || !iconNearViewport(point, size, inputs->viewport)) {
    return;
  }
  const Icon icon = iconProvider(textCache, kind, iconPath, size, highlight);
  if (!icon.sprite.valid) {
    return;
  }
  double x = point.x;
  double y = point.y;
  if (snapToPixel) {
    x = roundAway(x);
    y = roundAway(y);
  }
  drawIcon(x, y - icon.height, icon);
}

// With shifted set the whole network is being translated, so moving entities are kept and
// highlights are drawn here. Otherwise moving entities are left out, and selected ones get a plain
// icon because their highlight belongs to a separate layer.
void MapBgfxEditorOverlay::staticDetails(bool shifted) {
  const app::NetworkRenderSnapshot& snapshot = *inputs->snapshot;
  const int size = inputs->visualState->entityWidth;
  const QString noPath;
  const qsizetype nodeCount = std::min(snapshot.nodes.size(), geometry.nodeWorld.size());
  for (qsizetype i = 0; i < nodeCount; ++i) {
    const app::NetworkRenderNode& node = snapshot.nodes[i];
    if (!shifted && movingMarkerSet.contains(node.uuid)) {
      continue;
    }
    const Highlight highlight =
        shifted && selectedMarkerSet.contains(node.uuid) ? Highlight::Selected : Highlight::None;
    bottomAnchoredIcon(screen(geometry.nodeWorld[i]), node.kind, noPath, size, highlight, true);
  }
  const qsizetype linkCount = std::min(snapshot.links.size(), geometry.linkWorld.size());
  const double width = inputs->viewport.width();
  const double height = inputs->viewport.height();
  for (qsizetype j = 0; j < linkCount; ++j) {
    const app::NetworkRenderLink& link = snapshot.links[j];
    if (!shifted && movingLinkSet.contains(link.uuid)) {
      continue;
    }
    if (link.kind == InfrastructureEntity::Pipe) {
      if (geometry.linkWorld[j].size() <= 2 || !boundsOnScreen(geometry.linkBounds[j], 4.0)) {
        continue;
      }
      const std::uint32_t colour = shifted && selectedPipeSet.contains(link.uuid) ? kSelection : kHandleBlack;
      const QList<MapBgfxHudPoint> points = screenPolyline(geometry.linkWorld[j]);
      for (qsizetype k = 1; k + 1 < points.size(); ++k) {
        const MapBgfxHudPoint& p = points[k];
        if (p.x >= -4.0 && p.y >= -4.0 && p.x - 4.0 <= width && p.y - 4.0 <= height) {
          canvas->fillCircle(p.x, p.y, 4.0, colour);
        }
      }
    } else if ((link.kind == InfrastructureEntity::Pump || link.kind == InfrastructureEntity::Valve) &&
               link.points.size() > 1) {
      MapBgfxHudPoint from;
      MapBgfxHudPoint centre;
      MapBgfxHudPoint to;
      if (deviceLinkScreen(static_cast<int>(j), &from, &centre, &to)) {
        const Highlight highlight =
            shifted && selectedMarkerSet.contains(link.uuid) ? Highlight::Selected : Highlight::None;
        centeredIcon(centre, link.kind, noPath, size, highlight);
      }
    }
  }
  demandPointAttachments();
}

double MapBgfxEditorOverlay::devicePixelRatio() const {
  return textCache != nullptr ? textCache->devicePixelRatio : 1.0;
}

}  // namespace velto::map
