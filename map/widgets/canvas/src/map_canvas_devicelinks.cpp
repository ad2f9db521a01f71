// Pumps and valves of the editing canvas.

#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_canvas_devicelinks.h>
#include <velto/map/map_canvas_projection.h>
#include <velto/map/map_entity_pixmap_renderer.h>

#include "map_canvas_geometry.h"
#include "map_canvas_latitude_bands.h"

#include <algorithm>

namespace velto::map {

namespace cg = canvas_geometry;

namespace {

MapEntityMarker deviceMarker(const MapCanvasDeviceLinks::DeviceLinkCanvasItem& item) {
  return {item.reference, item.geometry.center, item.pixmapPath};
}

bool isDeviceEntity(InfrastructureEntity kind) {
  return kind == InfrastructureEntity::Pump || kind == InfrastructureEntity::Valve;
}

}  // namespace

MapCanvasDeviceLinks::MapCanvasDeviceLinks(MapModel* model, QWidget* canvasWidget,
                                           MapEntityPixmapRenderer* renderer, QObject* parent)
    : QObject(parent),
      model_(model),
      canvasWidget_(canvasWidget),
      renderer_(renderer),
      bands_(std::make_unique<MapCanvasDependentBands>()) {}

// Defaulted here and not in the header because destroying bands_ needs the complete type.
MapCanvasDeviceLinks::~MapCanvasDeviceLinks() = default;

// Narrows a leg hit test to the items whose latitude range comes near the point. An empty optional
// means that no narrowing is possible, which is different from an empty list, where no item
// qualifies. The result is only a preselection; linkAt() still measures the real distance.
std::optional<QList<int>> MapCanvasDeviceLinks::candidates(const QPointF& point,
                                                           const MapCanvasMarkers& markers) const {
  if (projection_ == nullptr || !projection_->supportsMercatorHitBox()) {
    return std::nullopt;
  }
  const MapCanvasLatitudeBands& bands = bands_->bands(
      markers, revision_, static_cast<int>(items_.size()),
      [this](int i) {
        return MapCanvasDependentBands::Link{items_[i].geometry.from.uuid, items_[i].geometry.to.uuid};
      },
      [this, &markers](int i, const auto& extend) {
        const MapEntityMarker* from = markers.findMarker(items_[i].geometry.from.uuid);
        const MapEntityMarker* to = markers.findMarker(items_[i].geometry.to.uuid);
        if (from == nullptr || to == nullptr) {
          return false;
        }
        extend(from->coordinate);
        extend(items_[i].geometry.center);
        extend(to->coordinate);
        return true;
      });
  // One pixel more than the hit radius, so that rounding in the conversion does not drop a leg
  // lying right at the limit.
  const cg::GeoBox box = cg::geoBoxAround(projection_, canvasWidget_.data(), point, kLegHitRadiusPx + 1.0);
  return bands.candidates(box.minLatitude, box.maxLatitude);
}

// Nodes are projected here with this longitude too, so it should agree with the one the node
// markers use; otherwise legs near the antimeridian could be drawn towards another world copy. The
// revision stays the same because the bands depend on latitudes, not on the wrap.
void MapCanvasDeviceLinks::setWrapReferenceLongitude(double longitude) {
  wrapReferenceLongitude_ = GeoWebMercator::normalizeLongitude(longitude);
}

void MapCanvasDeviceLinks::scaleMarkers(int width) {
  entityWidth_ = width;
  emit signalCanvasUpdateRequested();
}

void MapCanvasDeviceLinks::clear() {
  startNodeUuid_ = QUuid();
  items_.clear();
  uuidIndex_.clear();
  // Without a new revision the bands could go on answering with positions in the old list.
  ++revision_;
  emit signalCanvasUpdateRequested();
}

// Stores a link only if its kind is a pump or valve, its UUID is set, and its ends are two
// different node entities. A refusal changes nothing, not even the shared icon width. Whether the
// nodes exist among the markers is not checked here; completionGeometry() does that for links
// placed by clicking.
bool MapCanvasDeviceLinks::addDeviceLink(const InfrastructureEntityReference& reference,
                                         const DeviceLinkGeometry& geometry, const QString& pixmapPath,
                                         int width) {
  if (geometry.from.uuid.isNull() || geometry.to.uuid.isNull() || geometry.from.uuid == geometry.to.uuid ||
      reference.uuid.isNull() || !app::isNodeEntity(geometry.from.kind) ||
      !app::isNodeEntity(geometry.to.kind) || !isDeviceEntity(reference.kind)) {
    return false;
  }
  entityWidth_ = width;
  items_.append(DeviceLinkCanvasItem{reference, geometry, pixmapPath});
  uuidIndex_.insert(reference.uuid, static_cast<int>(items_.size()) - 1);
  ++revision_;
  emit signalCanvasUpdateRequested();
  return true;
}

// Handles both clicks of a placement. With no start node the clicked node becomes it, and
// reference, path and width are not used yet. With one set, the click tries to finish the link;
// clicking the start node again is rejected, since completionGeometry() refuses equal ends.
DeviceLinkAnchorResult MapCanvasDeviceLinks::anchor(const InfrastructureEntityReference& reference,
                                                    const QUuid& nodeUuid, const MapCanvasMarkers& markers,
                                                    const QString& pixmapPath, int width) {
  const MapEntityMarker* node = markers.findMarker(nodeUuid);
  if (node == nullptr || !app::isNodeEntity(node->reference.kind)) {
    return DeviceLinkAnchorResult::Rejected;
  }
  if (!hasStartNode()) {
    startNodeUuid_ = nodeUuid;
    emit signalCanvasUpdateRequested();
    return DeviceLinkAnchorResult::StartNodeSet;
  }
  const auto geometry = completionGeometry(nodeUuid, markers);
  if (!geometry || !addDeviceLink(reference, *geometry, pixmapPath, width)) {
    return DeviceLinkAnchorResult::Rejected;
  }
  // Cleared only once the link is stored, so a failed second click keeps the start node.
  startNodeUuid_ = QUuid();
  return DeviceLinkAnchorResult::LinkCreated;
}

std::optional<DeviceLinkGeometry> MapCanvasDeviceLinks::completionGeometry(
    const QUuid& endNodeUuid, const MapCanvasMarkers& markers) const {
  if (!hasStartNode() || endNodeUuid.isNull() || endNodeUuid == startNodeUuid_) {
    return std::nullopt;
  }
  // Both markers are looked up afresh, since the start node may have been moved or removed after
  // the first click.
  const MapEntityMarker* start = markers.findMarker(startNodeUuid_);
  const MapEntityMarker* end = markers.findMarker(endNodeUuid);
  if (start == nullptr || end == nullptr || !app::isNodeEntity(start->reference.kind) ||
      !app::isNodeEntity(end->reference.kind)) {
    return std::nullopt;
  }
  DeviceLinkGeometry geometry{start->reference, end->reference, {}};
  if (projection_ != nullptr && projection_->supportsMercatorHitBox()) {
    // On the flat map the icon sits halfway between the two nodes as drawn.
    const QPointF a = screenFromWgs84(start->coordinate);
    const QPointF b = screenFromWgs84(end->coordinate);
    if (!cg::usable(a) || !cg::usable(b)) {
      return std::nullopt;
    }
    const auto center = cg::coordinateAt(projection_, canvasWidget_.data(), (a + b) * 0.5);
    if (!center) {
      return std::nullopt;
    }
    geometry.center = *center;
    return geometry;
  }
  geometry.center = cg::interpolated(start->coordinate, end->coordinate, 0.5);
  return geometry;
}

bool MapCanvasDeviceLinks::setCenterCoordinate(const QUuid& uuid, const model::CoordinateWGS84& coordinate) {
  const auto it = uuidIndex_.constFind(uuid);
  if (it == uuidIndex_.constEnd()) {
    return false;
  }
  items_[*it].geometry.center = coordinate;
  ++revision_;
  emit signalCanvasUpdateRequested();
  return true;
}

bool MapCanvasDeviceLinks::moveCenterByDelta(const QUuid& uuid, double deltaLongitude, double deltaLatitude) {
  const auto it = uuidIndex_.constFind(uuid);
  if (it == uuidIndex_.constEnd()) {
    return false;
  }
  // The non-const access may detach the list, but the iterator belongs to uuidIndex_ and stays
  // valid.
  auto& center = items_[*it].geometry.center;
  center = cg::shifted(center, deltaLongitude, deltaLatitude);
  ++revision_;
  return true;
}

// Puts the centre under the pointer during a drag. It returns false and leaves the item alone if
// the model, the widget or the UUID is missing, or if the screen point has no coordinate on the
// map.
bool MapCanvasDeviceLinks::updateMove(const QUuid& uuid, const QPointF& screenPoint) {
  const auto it = uuidIndex_.constFind(uuid);
  if (model_ == nullptr || canvasWidget_.isNull() || it == uuidIndex_.constEnd()) {
    return false;
  }
  const auto coordinate = cg::coordinateAt(projection_, canvasWidget_.data(), screenPoint);
  if (!coordinate) {
    return false;
  }
  items_[*it].geometry.center = *coordinate;
  ++revision_;
  emit signalCanvasUpdateRequested();
  return true;
}

// Accepts the UUID of a node or of a device: a node takes all links attached to it along, a device
// only itself. A pending placement that started at the node is dropped too.
void MapCanvasDeviceLinks::removeConnectedToUuid(const QUuid& uuid) {
  // A null UUID would otherwise equal the start node's "not set" value and could match unset
  // references.
  if (uuid.isNull()) {
    return;
  }
  if (uuid == startNodeUuid_) {
    startNodeUuid_ = QUuid();
  }
  items_.removeIf([&uuid](const DeviceLinkCanvasItem& item) {
    return item.geometry.from.uuid == uuid || item.geometry.to.uuid == uuid || item.reference.uuid == uuid;
  });
  // Must follow the removal and precede the signal, so that a directly connected slot already
  // finds the right items by UUID.
  rebuildIndex();
  ++revision_;
  emit signalCanvasUpdateRequested();
}

QList<QUuid> MapCanvasDeviceLinks::connectedLinkUuids(const QSet<QUuid>& nodeUuids) const {
  QList<QUuid> uuids;
  for (const DeviceLinkCanvasItem& item : items_) {
    // One end in the set is enough, and a link with both ends in it is still listed once, in list
    // order.
    if (nodeUuids.contains(item.geometry.from.uuid) || nodeUuids.contains(item.geometry.to.uuid)) {
      uuids.append(item.reference.uuid);
    }
  }
  return uuids;
}

QList<MapEntityMarker> MapCanvasDeviceLinks::markers() const {
  QList<MapEntityMarker> result;
  result.reserve(items_.size());
  for (const DeviceLinkCanvasItem& item : items_) {
    result.append(deviceMarker(item));
  }
  return result;
}

// Returns a copy built from the current centre, so a later move of the device does not show in it.
std::optional<MapEntityMarker> MapCanvasDeviceLinks::markerByUuid(const QUuid& uuid) const {
  const auto it = uuidIndex_.constFind(uuid);
  if (it == uuidIndex_.constEnd()) {
    return std::nullopt;
  }
  return deviceMarker(items_[*it]);
}

std::optional<DeviceLinkGeometry> MapCanvasDeviceLinks::geometryByUuid(const QUuid& uuid) const {
  const auto it = uuidIndex_.constFind(uuid);
  if (it == uuidIndex_.constEnd()) {
    return std::nullopt;
  }
  return items_[*it].geometry;
}

QPointF MapCanvasDeviceLinks::screenFromWgs84(const model::CoordinateWGS84& coordinate) const {
  return cg::screenPoint(projection_, canvasWidget_.data(), coordinate, wrapReferenceLongitude_);
}

QPointF MapCanvasDeviceLinks::markerCenterPosition(const MapEntityMarker& marker) const {
  return screenFromWgs84(marker.coordinate);
}

QRectF MapCanvasDeviceLinks::markerRect(const MapEntityMarker& marker) const {
  if (renderer_ == nullptr) {
    return {};
  }
  return renderer_->centeredRect(markerCenterPosition(marker), marker.pixmapPath, entityWidth_);
}

std::optional<InfrastructureEntityReference> MapCanvasDeviceLinks::markerAt(const QPointF& point) const {
  if (!cg::usable(point)) {
    return std::nullopt;  // a pointer position that is not a number is over nothing
  }
  if (renderer_ == nullptr) {
    return std::nullopt;
  }
  // Runs from the last item back, so where icons overlap the topmost one wins.
  for (auto it = items_.crbegin(); it != items_.crend(); ++it) {
    const QPointF center = screenFromWgs84(it->geometry.center);
    if (!cg::usable(center)) {
      continue;
    }
    const QRectF rect = renderer_->centeredRect(center, it->pixmapPath, entityWidth_);
    // The rectangle is built at the shared width, and the renderer gets the same path and width so
    // that its test refers to the icon as it is sized there.
    if (renderer_->hitTest(it->pixmapPath, entityWidth_, rect, point)) {
      return it->reference;
    }
  }
  return std::nullopt;
}

std::optional<InfrastructureEntityReference> MapCanvasDeviceLinks::linkAt(
    const QPointF& point, const MapCanvasMarkers& markers) const {
  if (!cg::usable(point)) {
    return std::nullopt;  // a pointer position that is not a number is over nothing
  }
  std::optional<InfrastructureEntityReference> best;
  // Distances are compared squared, which saves the roots: the 7 pixel radius becomes 49.
  double bestDistance = kLegHitRadiusPx * kLegHitRadiusPx;
  MapCanvasLatitudeBands::forEach(
      candidates(point, markers), static_cast<int>(items_.size()), false, [&](int i) {
        const DeviceLinkCanvasItem& item = items_[i];
        const MapEntityMarker* from = markers.findMarker(item.geometry.from.uuid);
        const MapEntityMarker* to = markers.findMarker(item.geometry.to.uuid);
        if (from == nullptr || to == nullptr) {
          return false;
        }
        const QPointF a = screenFromWgs84(from->coordinate);
        const QPointF c = screenFromWgs84(item.geometry.center);
        const QPointF b = screenFromWgs84(to->coordinate);
        if (!cg::usable(a) || !cg::usable(c) || !cg::usable(b)) {
          return false;
        }
        // The nearer of the two legs counts. For legs from (0, 0) over (10, 10) to (20, 0), the
        // point (15, 6) is about 3.5 pixels from the first and 0.7 from the second, so the second
        // decides.
        const double distance = std::min(cg::nearestOnSegment(point, a, c).squaredDistance,
                                         cg::nearestOnSegment(point, c, b).squaredDistance);
        // Including equality makes a leg exactly at the radius a hit and lets a later item win a
        // tie, for instance where two links share a leg's path.
        if (distance <= bestDistance) {
          best = item.reference;
          bestDistance = distance;
        }
        // The answer is false even after a hit, because a later item may be nearer.
        return false;
      });
  return best;
}

// Looks among the node markers passed in, not among the devices held here; markerByUuid() serves
// those.
std::optional<MapEntityMarker> MapCanvasDeviceLinks::pointMarkerByUuid(
    const QUuid& uuid, const MapCanvasMarkers& markers) const {
  return markers.markerByUuid(uuid);
}

void MapCanvasDeviceLinks::rebuildIndex() {
  uuidIndex_ = cg::uuidIndex(items_, [](const DeviceLinkCanvasItem& item) { return item.reference.uuid; });
}

}  // namespace velto::map
