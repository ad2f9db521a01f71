// Pipes of the editing canvas: the list, queries, selection and hit tests.

#include <velto/map/geo_metric_projection.h>
#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_canvas_pipes.h>
#include <velto/map/map_canvas_projection.h>

#include "map_canvas_geometry.h"
#include "map_canvas_latitude_bands.h"

#include <algorithm>
#include <cmath>

namespace velto::map {

namespace cg = canvas_geometry;

namespace {

// The latitude and relative longitude ranges of a pipe's points tested against the box around
// the query point; a pipe wider than half the world always passes.
bool pipeMayBeNear(const model::CoordinateWGS84& start, const model::CoordinateWGS84& end,
                   const QList<model::CoordinateWGS84>& vertices, const cg::GeoBox& box) {
  double minLatitude = std::min(start.latitude_deg, end.latitude_deg);
  double maxLatitude = std::max(start.latitude_deg, end.latitude_deg);
  const auto relative = [&box](double longitude) {
    return GeoWebMercator::normalizeLongitude(longitude - box.centreLongitude);
  };
  double minLongitude = std::min(relative(start.longitude_deg), relative(end.longitude_deg));
  double maxLongitude = std::max(relative(start.longitude_deg), relative(end.longitude_deg));
  for (const model::CoordinateWGS84& vertex : vertices) {
    minLatitude = std::min(minLatitude, vertex.latitude_deg);
    maxLatitude = std::max(maxLatitude, vertex.latitude_deg);
    minLongitude = std::min(minLongitude, relative(vertex.longitude_deg));
    maxLongitude = std::max(maxLongitude, relative(vertex.longitude_deg));
  }
  if (maxLatitude < box.minLatitude || minLatitude > box.maxLatitude) {
    return false;
  }
  return box.allLongitudes() || maxLongitude - minLongitude > 180.0 ||
         (maxLongitude >= -box.halfSpan && minLongitude <= box.halfSpan);
}

bool boundsTouchSquare(const QPointF& a, const QPointF& b, const QPointF& centre, double half) {
  return std::max(a.x(), b.x()) >= centre.x() - half && std::min(a.x(), b.x()) <= centre.x() + half &&
         std::max(a.y(), b.y()) >= centre.y() - half && std::min(a.y(), b.y()) <= centre.y() + half;
}

QList<double> segmentLengths(const QList<model::CoordinateWGS84>& polyline, double* total) {
  QList<double> lengths;
  lengths.reserve(polyline.size() - 1);
  *total = 0.0;
  for (int k = 0; k + 1 < polyline.size(); ++k) {
    lengths.append(GeoMetricProjection::distanceMeters(polyline[k], polyline[k + 1]));
    *total += lengths.constLast();
  }
  return lengths;
}

}  // namespace

bool MapCanvasPipes::PipePositionHit::isValid() const {
  return !pipeUuid.isNull() && segmentIndex >= 0 && std::isfinite(position) && position >= 0.0 &&
         position <= 1.0;
}

MapCanvasPipes::MapCanvasPipes(MapModel* model, QWidget* canvasWidget, QObject* parent)
    : QObject(parent),
      model_(model),
      canvasWidget_(canvasWidget),
      bands_(std::make_unique<MapCanvasDependentBands>()) {}

MapCanvasPipes::~MapCanvasPipes() = default;

std::optional<QList<int>> MapCanvasPipes::vertexCandidates(const QPointF& point) const {
  if (projection_ == nullptr || !projection_->supportsMercatorHitBox()) {
    return std::nullopt;
  }
  if (!vertexBands_ || vertexBandsRevision_ != revision_) {
    vertexBands_ = std::make_unique<MapCanvasLatitudeBands>();
    vertexBandsRevision_ = revision_;
    for (int i = 0; i < pipes_.size(); ++i) {
      double minLatitude = std::numeric_limits<double>::infinity();
      double maxLatitude = -minLatitude;
      for (const model::CoordinateWGS84& vertex : pipes_[i].intermediateVertices) {
        if (std::isfinite(vertex.latitude_deg)) {
          minLatitude = std::min(minLatitude, vertex.latitude_deg);
          maxLatitude = std::max(maxLatitude, vertex.latitude_deg);
        }
      }
      vertexBands_->insert(i, minLatitude, maxLatitude);
    }
  }
  const cg::GeoBox box = cg::geoBoxAround(projection_, canvasWidget_.data(), point, kVertexHitRadiusPx + 1.0);
  return vertexBands_->candidates(box.minLatitude, box.maxLatitude);
}

std::optional<QList<int>> MapCanvasPipes::candidates(const QPointF& point,
                                                     const MapCanvasMarkers& markers) const {
  if (projection_ == nullptr || !projection_->supportsMercatorHitBox()) {
    return std::nullopt;
  }
  const MapCanvasLatitudeBands& bands = bands_->bands(
      markers, revision_, static_cast<int>(pipes_.size()),
      [this](int i) {
        return MapCanvasDependentBands::Link{pipes_[i].startNode.uuid, pipes_[i].endNode.uuid};
      },
      [this, &markers](int i, const auto& extend) {
        const MapEntityMarker* start = markers.findMarker(pipes_[i].startNode.uuid);
        const MapEntityMarker* end = markers.findMarker(pipes_[i].endNode.uuid);
        if (start == nullptr || end == nullptr) {
          return false;
        }
        extend(start->coordinate);
        extend(end->coordinate);
        for (const model::CoordinateWGS84& vertex : pipes_[i].intermediateVertices) {
          extend(vertex);
        }
        return true;
      });
  const cg::GeoBox box =
      cg::geoBoxAround(projection_, canvasWidget_.data(), point, kSegmentHitRadiusPx + 1.0);
  return bands.candidates(box.minLatitude, box.maxLatitude);
}

void MapCanvasPipes::setWrapReferenceLongitude(double longitude) {
  wrapReferenceLongitude_ = GeoWebMercator::normalizeLongitude(longitude);
}

QPointF MapCanvasPipes::screenFromWgs84(const model::CoordinateWGS84& coordinate) const {
  return cg::screenPoint(projection_, canvasWidget_.data(), coordinate, wrapReferenceLongitude_);
}

bool MapCanvasPipes::addPipe(const InfrastructureEntityReference& pipe,
                             const InfrastructureEntityReference& startNode,
                             const InfrastructureEntityReference& endNode,
                             const QList<model::CoordinateWGS84>& vertices) {
  if (startNode.uuid.isNull() || endNode.uuid.isNull() || startNode.uuid == endNode.uuid ||
      pipe.kind != InfrastructureEntity::Pipe || pipe.uuid.isNull() || !app::isNodeEntity(startNode.kind) ||
      !app::isNodeEntity(endNode.kind)) {
    return false;
  }
  pipes_.append(PipeCanvasItem{pipe, startNode, endNode, vertices, false});
  uuidIndex_.insert(pipe.uuid, static_cast<int>(pipes_.size()) - 1);
  changed();
  emit signalCanvasUpdateRequested();
  return true;
}

bool MapCanvasPipes::removePipe(const QUuid& uuid) {
  const int index = pipeIndexByUuid(uuid);
  if (index < 0) {
    return false;
  }
  cancelVertexMoveOn(uuid);
  pipes_.removeAt(index);
  rebuildIndex();
  changed();
  emit signalCanvasUpdateRequested();
  return true;
}

void MapCanvasPipes::removeConnectedToUuid(const QUuid& nodeUuid) {
  if (nodeUuid.isNull()) {
    return;
  }
  for (int i = static_cast<int>(pipes_.size()) - 1; i >= 0; --i) {
    if (pipes_[i].startNode.uuid == nodeUuid || pipes_[i].endNode.uuid == nodeUuid) {
      cancelVertexMoveOn(pipes_[i].pipe.uuid);
      pipes_.removeAt(i);
    }
  }
  rebuildIndex();
  changed();
  emit signalCanvasUpdateRequested();
}

bool MapCanvasPipes::setIntermediateVertices(const QUuid& uuid,
                                             const QList<model::CoordinateWGS84>& vertices) {
  PipeCanvasItem* item = pipeByUuid(uuid);
  if (item == nullptr) {
    return false;
  }
  item->intermediateVertices = vertices;
  changed();
  emit signalCanvasUpdateRequested();
  return true;
}

void MapCanvasPipes::clear() {
  startNodeUuid_ = QUuid();
  drawingVertices_.clear();
  cancelPipeVertexMove();
  pipes_.clear();
  uuidIndex_.clear();
  changed();
  emit signalCanvasUpdateRequested();
}

const MapCanvasPipes::PipeCanvasItem* MapCanvasPipes::pipeByUuid(const QUuid& uuid) const {
  const int index = pipeIndexByUuid(uuid);
  return index < 0 ? nullptr : &pipes_[index];
}

MapCanvasPipes::PipeCanvasItem* MapCanvasPipes::pipeByUuid(const QUuid& uuid) {
  const int index = pipeIndexByUuid(uuid);
  return index < 0 ? nullptr : &pipes_[index];
}

int MapCanvasPipes::pipeIndexByUuid(const QUuid& uuid) const {
  return uuidIndex_.value(uuid, -1);
}

std::optional<MapCanvasPipes::PipeGeometry> MapCanvasPipes::geometryByUuid(const QUuid& uuid) const {
  const PipeCanvasItem* item = pipeByUuid(uuid);
  if (item == nullptr) {
    return std::nullopt;
  }
  return PipeGeometry{item->startNode, item->endNode, item->intermediateVertices};
}

QList<model::CoordinateWGS84> MapCanvasPipes::intermediateVertices(const QUuid& uuid) const {
  const PipeCanvasItem* item = pipeByUuid(uuid);
  return item != nullptr ? item->intermediateVertices : QList<model::CoordinateWGS84>();
}

std::optional<model::CoordinateWGS84> MapCanvasPipes::pipeVertexCoordinate(const QUuid& uuid,
                                                                           int index) const {
  const PipeCanvasItem* item = pipeByUuid(uuid);
  if (item == nullptr || index < 0 || index >= item->intermediateVertices.size()) {
    return std::nullopt;
  }
  return item->intermediateVertices[index];
}

QList<model::CoordinateWGS84> MapCanvasPipes::pipeCoordinates(const PipeCanvasItem& item,
                                                              const MapCanvasMarkers& markers) {
  const MapEntityMarker* start = markers.findMarker(item.startNode.uuid);
  const MapEntityMarker* end = markers.findMarker(item.endNode.uuid);
  if (start == nullptr || end == nullptr) {
    return {};
  }
  QList<model::CoordinateWGS84> polyline;
  polyline.reserve(item.intermediateVertices.size() + 2);
  polyline.append(start->coordinate);
  polyline.append(item.intermediateVertices);
  polyline.append(end->coordinate);
  return polyline;
}

QList<QUuid> MapCanvasPipes::selectedPipeUuids() const {
  QList<QUuid> uuids;
  for (const PipeCanvasItem& item : pipes_) {
    if (item.selected) {
      uuids.append(item.pipe.uuid);
    }
  }
  return uuids;
}

bool MapCanvasPipes::hasSelection() const {
  return std::any_of(pipes_.cbegin(), pipes_.cend(),
                     [](const PipeCanvasItem& item) { return item.selected; });
}

QList<QUuid> MapCanvasPipes::connectedPipeUuids(const QSet<QUuid>& nodeUuids) const {
  QList<QUuid> uuids;
  for (const PipeCanvasItem& item : pipes_) {
    if (nodeUuids.contains(item.startNode.uuid) || nodeUuids.contains(item.endNode.uuid)) {
      uuids.append(item.pipe.uuid);
    }
  }
  return uuids;
}

std::optional<InfrastructureEntityReference> MapCanvasPipes::selectPipe(const QUuid& uuid) {
  PipeCanvasItem* item = pipeByUuid(uuid);
  if (item == nullptr) {
    return std::nullopt;
  }
  item->selected = true;
  const InfrastructureEntityReference reference = item->pipe;
  emit signalCanvasUpdateRequested();
  return reference;
}

std::optional<InfrastructureEntityReference> MapCanvasPipes::togglePipe(const QUuid& uuid) {
  PipeCanvasItem* item = pipeByUuid(uuid);
  if (item == nullptr) {
    return std::nullopt;
  }
  item->selected = !item->selected;
  const InfrastructureEntityReference reference = item->pipe;
  emit signalCanvasUpdateRequested();
  return reference;
}

void MapCanvasPipes::clearSelection() {
  for (PipeCanvasItem& item : pipes_) {
    item.selected = false;
  }
}

void MapCanvasPipes::selectPipesWithSelectedEndpoints(const QList<QUuid>& nodeUuids) {
  const QSet<QUuid> nodes(nodeUuids.cbegin(), nodeUuids.cend());
  for (PipeCanvasItem& item : pipes_) {
    if (nodes.contains(item.startNode.uuid) && nodes.contains(item.endNode.uuid)) {
      item.selected = true;
    }
  }
}

MapCanvasPipes::PipeVertexHit MapCanvasPipes::pipeVertexAt(const QPointF& point) const {
  if (!cg::usable(point)) {
    return {};  // a pointer position that is not a number is over nothing
  }
  PipeVertexHit hit;
  double best = kVertexHitRadiusPx * kVertexHitRadiusPx;
  MapCanvasLatitudeBands::forEach(vertexCandidates(point), static_cast<int>(pipes_.size()), false,
                                  [&](int k) {
                                    const PipeCanvasItem& item = pipes_[k];
                                    for (int i = 0; i < item.intermediateVertices.size(); ++i) {
                                      const QPointF screen = screenFromWgs84(item.intermediateVertices[i]);
                                      if (!cg::usable(screen)) {
                                        continue;
                                      }
                                      const double distance = cg::squaredDistance(point, screen);
                                      if (distance <= best) {
                                        hit = PipeVertexHit{item.pipe.uuid, i};
                                        best = distance;
                                      }
                                    }
                                    return false;
                                  });
  return hit;
}

MapCanvasPipes::PipeSegmentHit MapCanvasPipes::pipeSegmentAt(const QPointF& point,
                                                             const MapCanvasMarkers& markers) const {
  if (!cg::usable(point)) {
    return {};  // a pointer position that is not a number is over nothing
  }
  PipeSegmentHit hit;
  double best = kSegmentHitRadiusPx * kSegmentHitRadiusPx;
  const cg::GeoBox box =
      cg::geoBoxAround(projection_, canvasWidget_.data(), point, kSegmentHitRadiusPx + 1.0);
  MapCanvasLatitudeBands::forEach(
      candidates(point, markers), static_cast<int>(pipes_.size()), false, [&](int i) {
        const PipeCanvasItem& item = pipes_[i];
        const MapEntityMarker* start = markers.findMarker(item.startNode.uuid);
        const MapEntityMarker* end = markers.findMarker(item.endNode.uuid);
        if (start == nullptr || end == nullptr ||
            !pipeMayBeNear(start->coordinate, end->coordinate, item.intermediateVertices, box)) {
          return false;
        }
        const int segments = static_cast<int>(item.intermediateVertices.size()) + 1;
        QPointF segmentStart = screenFromWgs84(start->coordinate);
        for (int k = 0; k < segments; ++k) {
          const QPointF segmentEnd =
              screenFromWgs84(k + 1 < segments ? item.intermediateVertices[k] : end->coordinate);
          if (cg::usable(segmentStart) && cg::usable(segmentEnd) &&
              boundsTouchSquare(segmentStart, segmentEnd, point, kSegmentHitRadiusPx)) {
            const cg::SegmentNearest nearest = cg::nearestOnSegment(point, segmentStart, segmentEnd);
            if (nearest.squaredDistance <= best) {
              hit = PipeSegmentHit{item.pipe.uuid, k, nearest.point};
              best = nearest.squaredDistance;
            }
          }
          segmentStart = segmentEnd;
        }
        return false;
      });
  return hit;
}

std::optional<InfrastructureEntityReference> MapCanvasPipes::pipeAt(const QPointF& point,
                                                                    const MapCanvasMarkers& markers) const {
  const PipeSegmentHit hit = pipeSegmentAt(point, markers);
  const PipeCanvasItem* item = hit.isValid() ? pipeByUuid(hit.pipeUuid) : nullptr;
  return item != nullptr ? std::optional<InfrastructureEntityReference>(item->pipe) : std::nullopt;
}

MapCanvasPipes::PipePositionHit MapCanvasPipes::nearestPositionOnPipeInternal(const PipeCanvasItem& item,
                                                                              const QPointF& point,
                                                                              const MapCanvasMarkers& markers,
                                                                              double maximumDistance) const {
  const QList<model::CoordinateWGS84> polyline = pipeCoordinates(item, markers);
  if (polyline.size() < 2) {
    return {};
  }
  // The nearest segment on the screen first: the geodesic lengths are only needed for a pipe
  // that is near, which gives the same answer at a fraction of the cost.
  int nearestSegment = -1;
  cg::SegmentNearest nearest;
  double best = maximumDistance * maximumDistance;
  QPointF a = screenFromWgs84(polyline[0]);
  for (int k = 0; k + 1 < polyline.size(); ++k) {
    const QPointF b = screenFromWgs84(polyline[k + 1]);
    if (cg::usable(a) && cg::usable(b)) {
      const cg::SegmentNearest candidate = cg::nearestOnSegment(point, a, b);
      if (candidate.squaredDistance <= best) {
        nearestSegment = k;
        nearest = candidate;
        best = candidate.squaredDistance;
      }
    }
    a = b;
  }
  if (nearestSegment < 0) {
    return {};
  }
  double total = 0.0;
  const QList<double> lengths = segmentLengths(polyline, &total);
  if (!std::isfinite(total) || total <= 0.0) {
    return {};
  }
  double before = 0.0;
  for (int k = 0; k < nearestSegment; ++k) {
    before += lengths[k];
  }
  PipePositionHit hit;
  hit.pipeUuid = item.pipe.uuid;
  hit.segmentIndex = nearestSegment;
  hit.screenPoint = nearest.point;
  hit.position = std::clamp((before + lengths[nearestSegment] * nearest.t) / total, 0.0, 1.0);
  hit.coordinate = cg::interpolated(polyline[nearestSegment], polyline[nearestSegment + 1], nearest.t);
  return hit;
}

MapCanvasPipes::PipePositionHit MapCanvasPipes::pipePositionAt(const QPointF& point,
                                                               const MapCanvasMarkers& markers) const {
  if (!cg::usable(point)) {
    return {};  // a pointer position that is not a number is over nothing
  }
  PipePositionHit best;
  double bestDistance = kSegmentHitRadiusPx * kSegmentHitRadiusPx;
  // Only pipes within the rows of the tolerance can be near on the flat map.
  MapCanvasLatitudeBands::forEach(
      candidates(point, markers), static_cast<int>(pipes_.size()), false, [&](int i) {
        const PipePositionHit hit =
            nearestPositionOnPipeInternal(pipes_[i], point, markers, kSegmentHitRadiusPx);
        const double distance = cg::squaredDistance(point, hit.screenPoint);
        if (hit.isValid() && distance <= bestDistance) {
          best = hit;
          bestDistance = distance;
        }
        return false;
      });
  return best;
}

MapCanvasPipes::PipePositionHit MapCanvasPipes::nearestPositionOnPipe(const QUuid& uuid, const QPointF& point,
                                                                      const MapCanvasMarkers& markers) const {
  if (!cg::usable(point)) {
    return {};  // a pointer position that is not a number is over nothing
  }
  const PipeCanvasItem* item = pipeByUuid(uuid);
  if (item == nullptr) {
    return {};
  }
  return nearestPositionOnPipeInternal(*item, point, markers, std::numeric_limits<double>::infinity());
}

std::optional<model::CoordinateWGS84> MapCanvasPipes::coordinateAtPosition(
    const QUuid& uuid, double position, const MapCanvasMarkers& markers) const {
  const PipeCanvasItem* item = pipeByUuid(uuid);
  if (!std::isfinite(position) || position < 0.0 || position > 1.0 || item == nullptr) {
    return std::nullopt;
  }
  const QList<model::CoordinateWGS84> polyline = pipeCoordinates(*item, markers);
  if (polyline.size() < 2) {
    return std::nullopt;
  }
  double total = 0.0;
  const QList<double> lengths = segmentLengths(polyline, &total);
  if (!std::isfinite(total) || total <= 0.0) {
    return std::nullopt;
  }
  const double target = position * total;
  double before = 0.0;
  int k = 0;
  for (; k + 1 < lengths.size(); ++k) {
    if (before + lengths[k] >= target) {
      break;
    }
    before += lengths[k];
  }
  const double t = lengths[k] > 0.0 ? std::clamp((target - before) / lengths[k], 0.0, 1.0) : 0.0;
  return cg::interpolated(polyline[k], polyline[k + 1], t);
}

void MapCanvasPipes::cancelVertexMoveOn(const QUuid& uuid) {
  if (activeVertexMove_ && *activeVertexMove_ == uuid) {
    cancelPipeVertexMove();
  }
}

void MapCanvasPipes::rebuildIndex() {
  uuidIndex_ = cg::uuidIndex(pipes_, [](const PipeCanvasItem& item) { return item.pipe.uuid; });
}

}  // namespace velto::map
