// The editor overlay's interaction layers: tile and rectangle selections, demand-point
// attachments, the moving network, selection highlights, placement previews, simulation errors
// and the floating marker.

#include <velto/map/map_bgfx_editor_overlay.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace velto::map {

namespace {

using Highlight = MapBgfxEditorOverlay::Highlight;

// Returns the seven ARGB colours that tileSelection reads by position: 0 to 2 are the fill
// gradient stops, 3 to 5 the border strokes from widest to narrowest, and 6 the grid lines between
// tiles. Each kind other than Terrain gets the second set, so keep the slot order the same in
// both.
std::array<std::uint32_t, 7> tilePalette(MapEditorTileSelectionKind kind) {
  if (kind == MapEditorTileSelectionKind::Terrain) {
    return {0x40cc9256U, 0x4c9c6636U, 0x5868401eU, 0x40b8763aU, 0x84ce8c4aU, 0xebf0ca96U, 0x73dea86cU};
  }
  return {0x365cff52U, 0x4220e03aU, 0x4c088426U, 0x363cff4eU, 0x785cff60U, 0xe69bff91U, 0x6968ff68U};
}

// Blends slots 0, 1 and 2 as stops at 0, 0.5 and 1, clamping t first. For example, t = 0.25 gives
// the midpoint of slots 0 and 1, and t = 0.75 gives 2 * 0.75 - 1 = 0.5, the midpoint of slots 1
// and 2.
std::uint32_t gradientAt(const std::array<std::uint32_t, 7>& palette, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t <= 0.5 ? MapBgfxHudCanvas::interpolateArgb(palette[0], palette[1], 2.0 * t)
                  : MapBgfxHudCanvas::interpolateArgb(palette[1], palette[2], 2.0 * t - 1.0);
}

Highlight errorHighlight(bool selected, bool stale) {
  if (selected) {
    return stale ? Highlight::SelectedStaleError : Highlight::SelectedError;
  }
  return stale ? Highlight::StaleError : Highlight::Error;
}

bool isDevice(InfrastructureEntity kind) {
  return kind == InfrastructureEntity::Pump || kind == InfrastructureEntity::Valve;
}

// Tests the square of half-width margin around p against the viewport, so callers can cull a shape
// by its radius. With margin 16, x = -10 passes and x = -20 fails. A NaN coordinate fails the
// comparisons and counts as not near.
bool nearViewport(MapBgfxHudPoint p, double margin, const QSizeF& viewport) {
  return p.x + margin >= 0.0 && p.y + margin >= 0.0 && p.x - margin <= viewport.width() &&
         p.y - margin <= viewport.height();
}

}  // namespace

// Turns an inclusive range of tile indices into a screen rectangle, then draws the gradient fill,
// three border strokes and the inner tile lines in that order. An empty range or a zoom outside 0
// to 30 draws nothing.
void MapBgfxEditorOverlay::tileSelection() {
  const MapEditorViewportRenderState& state = *inputs->viewportState;
  if (!state.tileSelectionVisible || state.tileMaxX < state.tileMinX || state.tileMaxY < state.tileMinY ||
      state.tileZoom < 0 || state.tileZoom > 30) {
    return;
  }
  const MapBgfx2d::Camera& camera = inputs->camera;
  // There are 2^zoom tiles along each axis, so index / n is a world coordinate in which the whole
  // map spans 0 to 1. The maximum index is inclusive, hence the + 1.0: at zoom 2, tiles 1 to 2
  // cover 0.25 to 0.75.
  const double n = std::ldexp(1.0, state.tileZoom);
  const double x0 = state.tileMinX / n;
  const double x1 = (state.tileMaxX + 1.0) / n;
  const double y0 = state.tileMinY / n;
  const double y1 = (state.tileMaxY + 1.0) / n;
  // Picks the whole-world shift that brings the selection nearest to the camera. With the camera
  // at 1.1 and the selection's middle at 0.05, round(1.05) gives k = 1. Only x repeats; y has no
  // such shift.
  const double k = std::round(camera.centerX - (x0 + x1) / 2.0);
  const double left = (x0 + k - camera.centerX) * camera.worldSize + camera.viewportWidth / 2.0;
  const double right = (x1 + k - camera.centerX) * camera.worldSize + camera.viewportWidth / 2.0;
  const double top = (y0 - camera.centerY) * camera.worldSize + camera.viewportHeight / 2.0;
  const double bottom = (y1 - camera.centerY) * camera.worldSize + camera.viewportHeight / 2.0;
  const double w = right - left;
  const double h = bottom - top;
  // The negated comparisons also reject NaN sizes, which a plain w <= 0.0 would let through. Past
  // this point w and h are positive, so norm below cannot be zero.
  if (!(w > 0.0) || !(h > 0.0) || right < 0.0 || bottom < 0.0 || left > inputs->viewport.width() ||
      top > inputs->viewport.height()) {
    return;
  }
  const std::array<std::uint32_t, 7> palette = tilePalette(state.tileSelectionKind);
  // Projects a corner onto the top-left to bottom-right diagonal, giving 0 at the first and 1 at
  // the second. For w = 300 and h = 100 the top-right corner gets 90000 / 100000 = 0.9 and the
  // bottom-left 0.1.
  const double norm = w * w + h * h;
  const auto colourAt = [&](double rx, double ry) { return gradientAt(palette, (rx * w + ry * h) / norm); };
  canvas->fillConvexPolygonArgb({{left, top}, {right, top}, {right, bottom}, {left, bottom}},
                                {colourAt(0, 0), colourAt(w, 0), colourAt(w, h), colourAt(0, h)});
  const MapBgfxHudRect rect{left, top, w, h};
  // The strokes share one centre line and go from wide to narrow, so each later one leaves the
  // edges of the one before visible. Reversing the order would bury the thin bright line.
  strokeRectCentered(rect, 0.0, 12.0, palette[3]);
  strokeRectCentered(rect, 0.0, 5.0, palette[4]);
  strokeRectCentered(rect, 0.0, 1.5, palette[5]);
  // Half the viewport in world units. It limits the grid loops to visible lines, since a large
  // selection at a high zoom could otherwise ask for a huge number of them.
  const double halfW = camera.viewportWidth / (2.0 * camera.worldSize);
  const double halfH = camera.viewportHeight / (2.0 * camera.worldSize);
  // Subtracting k moves the visible range back to the selection's own tile indices. Starting at
  // tileMinX + 1 leaves the outer edge to the border: tiles 4 to 7 give lines at 5, 6 and 7, and a
  // single column gives none.
  const double firstColumn = std::max(state.tileMinX + 1.0, std::ceil((camera.centerX - halfW - k) * n));
  const double lastColumn =
      std::min(static_cast<double>(state.tileMaxX), std::floor((camera.centerX + halfW - k) * n));
  for (double i = firstColumn; i <= lastColumn; i += 1.0) {
    // Must use the same shift and projection as left and right, or the lines would drift away from
    // the fill.
    const double x = (i / n + k - camera.centerX) * camera.worldSize + camera.viewportWidth / 2.0;
    canvas->line(x, top, x, bottom, 1.0, palette[6]);
  }
  const double firstRow = std::max(state.tileMinY + 1.0, std::ceil((camera.centerY - halfH) * n));
  const double lastRow =
      std::min(static_cast<double>(state.tileMaxY), std::floor((camera.centerY + halfH) * n));
  for (double j = firstRow; j <= lastRow; j += 1.0) {
    const double y = (j / n - camera.centerY) * camera.worldSize + camera.viewportHeight / 2.0;
    canvas->line(left, y, right, y, 1.0, palette[6]);
  }
}

void MapBgfxEditorOverlay::rectangleSelection() {
  const MapEditorViewportRenderState& state = *inputs->viewportState;
  if (!state.rectangleActive || state.rectangleLeft > state.rectangleRight ||
      state.rectangleTop > state.rectangleBottom) {
    return;
  }
  // The bounds are inclusive pixels, hence the + 1.0. The 2.5 inset keeps the 5-pixel stroke
  // inside them: left 10 and right 109 give x = 12.5 and width 95, so that stroke spans 10 to 110.
  // The wider strokes spill outside as a glow.
  const MapBgfxHudRect r{state.rectangleLeft + 2.5, state.rectangleTop + 2.5,
                         (state.rectangleRight + 1.0 - state.rectangleLeft) - 5.0,
                         (state.rectangleBottom + 1.0 - state.rectangleTop) - 5.0};
  // A selection of 5 pixels or fewer on either axis has nothing left after the inset and is not
  // drawn.
  if (!(r.width > 0.0) || !(r.height > 0.0)) {
    return;
  }
  // The corner radius is an eighth of the shorter side, capped at 2, a limit reached once that
  // side is 16 pixels.
  const double rho = std::min(std::min(r.width, r.height) * 0.125, 2.0);
  canvas->fillLinearGradient(r, rho, true, r.y, r.y + r.height, {0.0, 0.45, 1.0},
                             {0x182397d3U, 0x200091d7U, 0x2600416eU});
  strokeRectCentered(r, rho, 18.0, 0x340095e6U);
  strokeRectCentered(r, rho, 9.0, 0x7017beffU);
  strokeRectCentered(r, rho, 5.0, 0xcd0a0f12U);
  const QList<double> stops{0.0, 0.24, 0.52, 0.78, 1.0};
  const QList<std::uint32_t> bevel{0xf5f5fafcU, 0xf0819399U, 0xf5303d42U, 0xf0b1bec2U, 0xf51f2a2eU};
  // Each bar takes its colours from the height of the whole rectangle, not its own. The top bar
  // therefore shows the first stops, the bottom bar the last, and the side bars run through all of
  // them without a jump at the corners.
  const auto bar = [&](const MapBgfxHudRect& piece) {
    canvas->fillLinearGradient(piece, 0.0, true, r.y, r.y + r.height, stops, bevel);
  };
  // The horizontal bars own the corners. The side bars start where the top bar ends, at r.y + 1.5,
  // and stop where the bottom bar begins, because overlapping translucent colours would blend
  // twice and show as darker or lighter squares.
  bar({r.x - 1.5, r.y - 1.5, r.width + 3.0, 3.0});
  bar({r.x - 1.5, r.y + r.height - 1.5, r.width + 3.0, 3.0});
  if (r.height - 3.0 > 0.0) {
    bar({r.x - 1.5, r.y + 1.5, 3.0, r.height - 3.0});
    bar({r.x + r.width - 1.5, r.y + 1.5, 3.0, r.height - 3.0});
  }
  if (r.height - 3.0 > 0.0 && r.width - 3.0 > 0.0) {
    // Follows the inner edge of the 3-pixel bars, which reach 1.5 pixels inside r.
    strokeRectCentered({r.x + 1.5, r.y + 1.5, r.width - 3.0, r.height - 3.0}, std::max(rho - 1.0, 0.0), 1.0,
                       0xb456d7ffU);
    if (r.width - 6.0 > 0.0 && r.height - 6.0 > 0.0) {
      const double x = r.x + 3.0;
      const double y = r.y + 3.0;
      const double w = r.width - 6.0;
      const double h = r.height - 6.0;
      // The first point is repeated at the end to close the outline; without it the left side
      // would be missing.
      const QList<MapBgfxHudPoint> path{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
      // Both passes scale their pattern lengths with the stroke width, at 4, 2 and 1.5 times it,
      // so the wide glow and the thin line do not share a period.
      dashedPolyline(path, 5.0, 20.0, 10.0, 7.5, 0x6024c4ffU);
      dashedPolyline(path, 1.5, 6.0, 3.0, 2.25, 0xf566e0ffU);
    }
  }
}

// Draws a dashed connector from each visible demand point to its attachment, with a disc at the
// attachment end. An entry that has no valid attachment yet gets only a ring around the demand
// point, and only while an attachment is being chosen.
void MapBgfxEditorOverlay::demandPointAttachments() {
  const QSizeF& viewport = inputs->viewport;
  const MapBgfx2d::Camera& camera = inputs->camera;
  for (const MapEditorDemandPointAttachmentVisualState& entry : inputs->visualState->demandPointAttachments) {
    const model::CoordinateWGS84& point = entry.demandPointCoordinate;
    if (!entry.visible || !std::isfinite(point.longitude_deg) || !std::isfinite(point.latitude_deg)) {
      continue;
    }
    if (!entry.attachmentCoordinateValid) {
      if (entry.attachmentSelectionActive) {
        const MapBgfxHudPoint p = screen(point);
        if (nearViewport(p, 16.0, viewport)) {
          dashedCircle(p.x, p.y, 11.0, 1.5, 6.0, 3.0, kAttachmentBlue);
        }
      }
      continue;
    }
    const model::CoordinateWGS84& target = entry.attachmentCoordinate;
    if (!std::isfinite(target.longitude_deg) || !std::isfinite(target.latitude_deg)) {
      continue;
    }
    const MapBgfx2d::WorldPoint d = MapBgfx2d::worldFromWgs84(point.longitude_deg, point.latitude_deg);
    const MapBgfx2d::WorldPoint a = MapBgfx2d::worldFromWgs84(target.longitude_deg, target.latitude_deg);
    // Moves the attachment to the world copy nearest the demand point, so a link across the
    // antimeridian takes the short way. With d.x = 0.99 and a.x = 0.01, round(0.98) = 1 gives u =
    // 1.01, a span of 0.02 instead of 0.98.
    const double u = a.x + std::round(d.x - a.x);
    // Shifts both ends by the same whole number of worlds towards the camera. Rounding each end
    // separately could put them in different copies and stretch the line across the map.
    const double k = std::round(camera.centerX - (d.x + u) / 2.0);
    const auto project = [&](double x, double y) {
      return MapBgfxHudPoint{
          (x - camera.centerX) * camera.worldSize + camera.viewportWidth / 2.0 + screenOffsetX,
          (y - camera.centerY) * camera.worldSize + camera.viewportHeight / 2.0 + screenOffsetY};
    };
    const MapBgfxHudPoint D = project(d.x + k, d.y);
    const MapBgfxHudPoint A = project(u + k, a.y);
    // Cheap rejection by the bounding box of the two ends. A diagonal that misses the viewport can
    // still pass, and clipSegment deals with that below.
    if (std::max(D.x, A.x) + 16.0 < 0.0 || std::max(D.y, A.y) + 16.0 < 0.0 ||
        std::min(D.x, A.x) - 16.0 > viewport.width() || std::min(D.y, A.y) - 16.0 > viewport.height()) {
      continue;
    }
    const bool emphasised = entry.selected || entry.attachmentSelectionActive || entry.attachmentMoveActive;
    const double lineWidth = emphasised ? 1.5 : 1.0;
    const std::uint32_t colour = emphasised ? kAttachmentBlue : kAttachmentSlate;
    const double outline = emphasised ? 2.0 : 1.5;
    const std::uint32_t fill = emphasised ? 0xe6ffffffU : 0xbeffffffU;
    // An active move takes precedence over selection for the disc size. Choosing an attachment on
    // an unselected entry changes the colours but keeps the 4.5 radius.
    double radius = 4.5;
    if (entry.attachmentMoveActive) {
      radius = 7.0;
    } else if (entry.selected && emphasised) {
      radius = 6.0;
    }
    const double length = std::hypot(A.x - D.x, A.y - D.y);
    // Coincident ends have no line to dash, but an emphasised disc is still drawn below.
    if (length > 0.0) {
      double t0 = 0.0;
      double t1 = 1.0;
      // t0 and t1 are fractions of the way from D to A, and only that stretch is dashed. If a
      // 1000-pixel link becomes visible at t0 = 0.25, the phase is 250, so the dashes do not crawl
      // while panning.
      if (clipSegment(D, A, viewport.width() + 16.0, viewport.height() + 16.0, &t0, &t1)) {
        // The phase keeps the pattern anchored at the demand point when its end is clipped.
        dashedSegment({D.x + t0 * (A.x - D.x), D.y + t0 * (A.y - D.y)},
                      {D.x + t1 * (A.x - D.x), D.y + t1 * (A.y - D.y)}, lineWidth, 4.0 * lineWidth,
                      2.0 * lineWidth, t0 * length, colour);
      }
    }
    // Without emphasis the disc is dropped when the ends are under 12 pixels apart, where it would
    // crowd the demand point.
    if (emphasised || length >= 12.0) {
      if (nearViewport(A, radius + outline, viewport)) {
        disc(A.x, A.y, radius, outline, fill, colour);
      }
    }
    if (entry.attachmentSelectionActive && nearViewport(D, 16.0, viewport)) {
      dashedCircle(D.x, D.y, 10.0, 1.0, 1.0, 2.0, kAttachmentBlue);
    }
  }
}

// Draws the links and markers being moved from the coordinates held in the visual state, not from
// the snapshot. Links go first so that the marker icons cover their ends.
void MapBgfxEditorOverlay::movingNetwork() {
  const MapEditorVisualState& state = *inputs->visualState;
  const int size = state.entityWidth;
  for (const MapEditorDynamicLinkVisualState& link : state.dynamicLinks) {
    if (link.coordinates.size() <= 1) {
      continue;
    }
    const InfrastructureEntity kind = link.reference.kind;
    if (kind == InfrastructureEntity::Pipe) {
      const std::uint32_t colour = selectedPipeSet.contains(link.reference.uuid) ? kSelection : kHandleBlack;
      const QList<MapBgfxHudPoint> points = screenPolyline(link.coordinates);
      polyline(points, 3.0, colour);
      // Dots mark the inner vertices only, since both ends are skipped. A two-point pipe gets
      // none.
      for (qsizetype k = 1; k + 1 < points.size(); ++k) {
        canvas->fillCircle(points[k].x, points[k].y, 4.0, colour);
      }
    } else if (isDevice(kind) && link.coordinates.size() >= 3) {
      // A device link is reduced to its first, second and last coordinates, and the second one
      // carries the icon. Links with fewer than three coordinates are not drawn.
      const QList<MapBgfxHudPoint> points = screenPolyline(QList<model::CoordinateWGS84>{
          link.coordinates.front(), link.coordinates[1], link.coordinates.back()});
      const bool selected = selectedMarkerSet.contains(link.reference.uuid);
      polyline(points, 3.0, selected ? kSelection : kDeviceBrown);
      centeredIcon(points[1], kind, QString(), size, selected ? Highlight::Selected : Highlight::None);
    }
  }
  for (const MapEditorDynamicMarkerVisualState& marker : state.dynamicMarkers) {
    const InfrastructureEntity kind = marker.reference.kind;
    if (!isNodeEntity(kind) && kind != InfrastructureEntity::DemandPoint) {
      continue;
    }
    const MapBgfxHudPoint p = screen(marker.coordinate);
    canvas->fillCircle(p.x, p.y, 5.0, kHandleBlack);
    bottomAnchoredIcon(
        p, kind, marker.pixmapPath, size,
        selectedMarkerSet.contains(marker.reference.uuid) ? Highlight::Selected : Highlight::None, true);
  }
}

void MapBgfxEditorOverlay::selectedPipes() {
  const app::NetworkRenderSnapshot& snapshot = *inputs->snapshot;
  for (const QUuid& uuid : inputs->visualState->selectedPipeUuids) {
    // The index maps a uuid to a position used for both snapshot.links and geometry.linkWorld, so
    // those two must stay parallel. The checks below rely on short-circuit order: the range test
    // has to come before either list is read.
    const auto it = geometry.linkIndex.constFind(uuid);
    if (it == geometry.linkIndex.constEnd() || *it >= snapshot.links.size() ||
        snapshot.links[*it].kind != InfrastructureEntity::Pipe || geometry.linkWorld[*it].size() <= 1) {
      continue;
    }
    const QList<MapBgfxHudPoint> points = screenPolyline(geometry.linkWorld[*it]);
    polyline(points, 3.0, kSelection);
    for (qsizetype k = 1; k + 1 < points.size(); ++k) {
      canvas->fillCircle(points[k].x, points[k].y, 4.0, kSelection);
    }
  }
}

// Previews the pipe as start node, vertices placed so far, then the connection target or the
// mouse. Nothing is drawn until the start node can be found.
void MapBgfxEditorOverlay::pipePlacement() {
  const MapEditorVisualState& state = *inputs->visualState;
  if (!state.creating || state.placementEntity != InfrastructureEntity::Pipe) {
    return;
  }
  const app::NetworkRenderNode* start = nodeByUuid(state.pipeStartNodeUuid);
  if (start == nullptr) {
    return;
  }
  QList<model::CoordinateWGS84> coordinates{start->coordinate};
  coordinates.append(state.pipeIntermediateVertices);
  QList<MapBgfxHudPoint> points = screenPolyline(coordinates);
  // A found target snaps the last point to that node. The mouse position is already in screen
  // pixels, so it is appended after screenPolyline has projected the rest.
  if (const app::NetworkRenderNode* target = nodeByUuid(state.connectionTargetUuid)) {
    points.append(screen(target->coordinate));
  } else {
    points.append({state.mousePosition.x(), state.mousePosition.y()});
  }
  polyline(points, 3.0, kPlacement);
}

void MapBgfxEditorOverlay::deviceLinkPlacement() {
  const MapEditorVisualState& state = *inputs->visualState;
  if (!state.creating || !isDevice(state.placementEntity)) {
    return;
  }
  const app::NetworkRenderNode* start = nodeByUuid(state.deviceLinkStartNodeUuid);
  if (start == nullptr) {
    return;
  }
  const MapBgfxHudPoint s = screen(start->coordinate);
  MapBgfxHudPoint e{state.mousePosition.x(), state.mousePosition.y()};
  if (const app::NetworkRenderNode* target = nodeByUuid(state.connectionTargetUuid)) {
    e = screen(target->coordinate);
  }
  // The middle point is where floatingPlacement centres the device icon, so the two formulas must
  // agree. From (100, 40) to (300, 80) both give (200, 60).
  polyline({s, {(s.x + e.x) / 2.0, (s.y + e.y) / 2.0}, e}, 3.0, kPlacement);
}

// Walks the selected uuids twice, device links first and nodes second, so that node icons lie
// above the lines that meet them. The connection target comes last, on top of both.
void MapBgfxEditorOverlay::selectedMarkersAndDeviceLinks() {
  const MapEditorVisualState& state = *inputs->visualState;
  const app::NetworkRenderSnapshot& snapshot = *inputs->snapshot;
  const int size = state.entityWidth;
  for (const QUuid& uuid : state.selectedMarkerUuids) {
    const auto it = geometry.linkIndex.constFind(uuid);
    if (it == geometry.linkIndex.constEnd() || *it >= snapshot.links.size() ||
        !isDevice(snapshot.links[*it].kind)) {
      continue;
    }
    MapBgfxHudPoint from;
    MapBgfxHudPoint centre;
    MapBgfxHudPoint to;
    if (deviceLinkScreen(*it, &from, &centre, &to)) {
      polyline({from, centre, to}, 3.0, kSelection);
      centeredIcon(centre, snapshot.links[*it].kind, QString(), size, Highlight::Selected);
    }
  }
  // The same list holds nodes and devices; a device uuid simply finds no entry in nodeIndex here.
  for (const QUuid& uuid : state.selectedMarkerUuids) {
    const auto it = geometry.nodeIndex.constFind(uuid);
    if (it != geometry.nodeIndex.constEnd() && *it < snapshot.nodes.size()) {
      bottomAnchoredIcon(screen(geometry.nodeWorld[*it]), snapshot.nodes[*it].kind, QString(), size,
                         Highlight::Selected, true);
    }
  }
  if (state.connectionTargetUuid.isNull()) {
    return;
  }
  const auto it = geometry.nodeIndex.constFind(state.connectionTargetUuid);
  if (it != geometry.nodeIndex.constEnd() && *it < snapshot.nodes.size()) {
    const MapBgfxHudPoint p = screen(geometry.nodeWorld[*it]);
    // The halo has to precede the icon, which is drawn again over it. A target that is also
    // selected keeps its Selected highlight in this second drawing.
    canvas->fillCircle(p.x, p.y, 9.0, kPlacement);
    bottomAnchoredIcon(
        p, snapshot.nodes[*it].kind, QString(), size,
        selectedMarkerSet.contains(state.connectionTargetUuid) ? Highlight::Selected : Highlight::None, true);
  }
}

// Redraws each entity that has a simulation error in the error colour, or in grey when its
// diagnostic is stale. The kind stored with the error must match the snapshot's kind, otherwise
// the entry is skipped.
void MapBgfxEditorOverlay::simulationErrors() {
  const MapEditorVisualState& state = *inputs->visualState;
  const app::NetworkRenderSnapshot& snapshot = *inputs->snapshot;
  const int size = state.entityWidth;
  for (auto entry = state.simulationErrorEntities.cbegin(); entry != state.simulationErrorEntities.cend();
       ++entry) {
    const QUuid& uuid = entry.key();
    const bool stale = state.staleDiagnosticEntityUuids.contains(uuid);
    const std::uint32_t lineColour = stale ? kStaleGrey : kErrorRed;
    // A uuid found among the links is settled in this branch, since each path through it ends in
    // continue. The node lookup below runs only for uuids that are not links.
    if (const auto link = geometry.linkIndex.constFind(uuid); link != geometry.linkIndex.constEnd()) {
      const int j = *link;
      if (j >= snapshot.links.size() || snapshot.links[j].kind != entry.value() ||
          geometry.linkWorld[j].size() < 2) {
        continue;
      }
      const InfrastructureEntity kind = snapshot.links[j].kind;
      bool selected = false;
      QList<MapBgfxHudPoint> points;
      MapBgfxHudPoint centre;
      if (kind == InfrastructureEntity::Pipe) {
        selected = selectedPipeSet.contains(uuid);
        points = screenPolyline(geometry.linkWorld[j]);
      } else if (isDevice(kind)) {
        selected = selectedMarkerSet.contains(uuid);
        MapBgfxHudPoint from;
        MapBgfxHudPoint to;
        if (!deviceLinkScreen(j, &from, &centre, &to)) {
          continue;
        }
        points = {from, centre, to};
      } else {
        continue;
      }
      if (selected) {
        // The 7-pixel selection line goes under the 3-pixel error line, leaving a 2-pixel rim on
        // each side, so selection and error are both visible.
        polyline(points, 7.0, kSelection);
      }
      polyline(points, 3.0, lineColour);
      if (isDevice(kind)) {
        centeredIcon(centre, kind, QString(), size, errorHighlight(selected, stale));
      }
      continue;
    }
    const auto node = geometry.nodeIndex.constFind(uuid);
    if (node == geometry.nodeIndex.constEnd() || *node >= snapshot.nodes.size() ||
        snapshot.nodes[*node].kind != entry.value()) {
      continue;
    }
    bottomAnchoredIcon(screen(geometry.nodeWorld[*node]), snapshot.nodes[*node].kind, QString(), size,
                       errorHighlight(selectedMarkerSet.contains(uuid), stale), true);
  }
}

// Draws the icon of the entity being placed. It follows the mouse, except for a device whose start
// node is known, which sits halfway along the previewed link.
void MapBgfxEditorOverlay::floatingPlacement() {
  const MapEditorVisualState& state = *inputs->visualState;
  if (!state.creating || !state.floatingMarkerVisible ||
      state.placementEntity == InfrastructureEntity::None || state.floatingWidth <= 0) {
    return;
  }
  const MapBgfxHudPoint mouse{state.mousePosition.x(), state.mousePosition.y()};
  if (isDevice(state.placementEntity)) {
    // Until a start node is found, a device falls through to the bottom-anchored icon at the
    // mouse, like other entities.
    if (const app::NetworkRenderNode* start = nodeByUuid(state.deviceLinkStartNodeUuid)) {
      const MapBgfxHudPoint s = screen(start->coordinate);
      MapBgfxHudPoint e = mouse;
      if (const app::NetworkRenderNode* target = nodeByUuid(state.connectionTargetUuid)) {
        e = screen(target->coordinate);
      }
      centeredIcon({(s.x + e.x) / 2.0, (s.y + e.y) / 2.0}, state.placementEntity, QString(),
                   state.floatingWidth, Highlight::None);
      return;
    }
  }
  bottomAnchoredIcon(mouse, state.placementEntity, QString(), state.floatingWidth, Highlight::None, false);
}

}  // namespace velto::map
