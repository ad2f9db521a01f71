// Point markers of the editing canvas.

#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_canvas_markers.h>
#include <velto/map/map_canvas_projection.h>
#include <velto/map/map_entity_pixmap_renderer.h>
#include <velto/map/map_model.h>

#include "map_canvas_geometry.h"
#include "map_canvas_latitude_bands.h"

#include <algorithm>
#include <cmath>

namespace velto::map {

namespace cg = canvas_geometry;

MapCanvasMarkers::MapCanvasMarkers(MapModel* model, QWidget* canvasWidget, MapEntityPixmapRenderer* renderer,
                                   QObject* parent)
    : QObject(parent), model_(model), canvasWidget_(canvasWidget), renderer_(renderer) {
  entityWidth_ = entityWidth();
}

MapCanvasMarkers::~MapCanvasMarkers() = default;

void MapCanvasMarkers::changed(bool positionsShift) {
  ++revision_;
  moveLog_.clear();
  moveLogFloor_ = revision_;
  if (positionsShift) {
    bands_.reset();
  }
}

void MapCanvasMarkers::moveInBands(int index) {
  ++revision_;
  if (moveLog_.size() >= kMoveLogLimit) {
    moveLog_.clear();
    moveLogFloor_ = revision_ - 1;
  }
  moveLog_.append({revision_, index});
  if (bands_) {
    bands_->movePoint(index, markers_[index].coordinate.latitude_deg);
  }
}

std::optional<QList<int>> MapCanvasMarkers::movedSince(quint64 revision) const {
  if (revision < moveLogFloor_ || revision > revision_) {
    return std::nullopt;
  }
  QList<int> moved;
  for (auto it = moveLog_.crbegin(); it != moveLog_.crend() && it->first > revision; ++it) {
    moved.append(it->second);
  }
  return moved;
}

std::optional<QList<int>> MapCanvasMarkers::candidates(const QPointF& point, double halfSize) const {
  if (projection_ == nullptr || !projection_->supportsMercatorHitBox() || !std::isfinite(halfSize)) {
    return std::nullopt;
  }
  const cg::GeoBox box = cg::geoBoxAround(projection_, canvasWidget_.data(), point, halfSize);
  if (!bands_) {
    bands_ = std::make_unique<MapCanvasLatitudeBands>();
    for (int i = 0; i < markers_.size(); ++i) {
      const double latitude = markers_[i].coordinate.latitude_deg;
      bands_->insertPoint(i, latitude);
    }
  }
  return bands_->candidates(box.minLatitude, box.maxLatitude);
}

void MapCanvasMarkers::setWrapReferenceLongitude(double longitude) {
  wrapReferenceLongitude_ = GeoWebMercator::normalizeLongitude(longitude);
}

void MapCanvasMarkers::setIconSizePercent(int percent) {
  iconSizePercent_ = std::clamp(percent, kMinIconSizePercent, kMaxIconSizePercent);
}

int MapCanvasMarkers::entityWidth() const {
  const double zoom = model_ != nullptr ? model_->view2dContinuousZoom() : 0.0;
  // 10 px up to zoom 16, 10 px more per level, 40 px from zoom 19 on.
  const double base = std::isfinite(zoom) ? std::clamp((zoom - 16.0) * 10.0 + 10.0, 10.0, 40.0) : 10.0;
  const auto width = static_cast<int>(std::round(base * iconSizePercent_ / 100.0));
  return std::max(width, 1);
}

QString MapCanvasMarkers::pixmapPathForEntity(InfrastructureEntity kind) const {
  return MapEntityPixmapRenderer::pixmapPathForEntity(kind);
}

MapEntityMarker MapCanvasMarkers::addMarker(const InfrastructureEntityReference& reference,
                                            const model::CoordinateWGS84& coordinate,
                                            const QString& pixmapPath, int width) {
  entityWidth_ = width;
  markers_.append(MapEntityMarker{reference, coordinate, pixmapPath});
  uuidIndex_.insert(reference.uuid, static_cast<int>(markers_.size()) - 1);
  changed(false);
  if (bands_) {
    bands_->insertPoint(static_cast<int>(markers_.size()) - 1, coordinate.latitude_deg);
  }
  return markers_.constLast();
}

bool MapCanvasMarkers::removeMarker(const QUuid& uuid) {
  const auto it = std::find_if(markers_.cbegin(), markers_.cend(), [&uuid](const MapEntityMarker& marker) {
    return marker.reference.uuid == uuid;
  });
  if (it == markers_.cend()) {
    return false;
  }
  markers_.erase(it);
  rebuildIndex();
  changed(true);
  return true;
}

bool MapCanvasMarkers::setCoordinate(const QUuid& uuid, const model::CoordinateWGS84& coordinate) {
  const auto it = uuidIndex_.constFind(uuid);
  if (it == uuidIndex_.constEnd()) {
    return false;
  }
  markers_[*it].coordinate = coordinate;
  moveInBands(*it);
  return true;
}

bool MapCanvasMarkers::moveByDelta(const QUuid& uuid, double deltaLongitude, double deltaLatitude) {
  const auto it = uuidIndex_.constFind(uuid);
  if (it == uuidIndex_.constEnd()) {
    return false;
  }
  auto& coordinate = markers_[*it].coordinate;
  coordinate = cg::shifted(coordinate, deltaLongitude, deltaLatitude);
  moveInBands(*it);
  return true;
}

void MapCanvasMarkers::clear() {
  markers_.clear();
  uuidIndex_.clear();
  changed(true);
}

const MapEntityMarker* MapCanvasMarkers::findMarker(const QUuid& uuid) const {
  if (uuid.isNull()) {
    return nullptr;
  }
  const auto it = uuidIndex_.constFind(uuid);
  return it == uuidIndex_.constEnd() ? nullptr : &markers_[*it];
}

std::optional<MapEntityMarker> MapCanvasMarkers::markerByUuid(const QUuid& uuid) const {
  const MapEntityMarker* marker = findMarker(uuid);
  return marker != nullptr ? std::optional<MapEntityMarker>(*marker) : std::nullopt;
}

QPointF MapCanvasMarkers::screenFromWgs84(const model::CoordinateWGS84& coordinate) const {
  return cg::screenPoint(projection_, canvasWidget_.data(), coordinate, wrapReferenceLongitude_);
}

QPointF MapCanvasMarkers::markerAnchorPosition(const MapEntityMarker& marker) const {
  return screenFromWgs84(marker.coordinate);
}

QRectF MapCanvasMarkers::markerRect(const MapEntityMarker& marker) const {
  if (renderer_ == nullptr) {
    return {};
  }
  const QPointF anchor = markerAnchorPosition(marker);
  return renderer_->bottomAnchoredRect(QPointF(std::round(anchor.x()), std::round(anchor.y())),
                                       marker.pixmapPath, entityWidth_);
}

bool MapCanvasMarkers::dotHit(const QPointF& point, const QPointF& anchor) {
  return cg::squaredDistance(point, anchor) <= kDotHitRadiusPx * kDotHitRadiusPx;
}

std::optional<InfrastructureEntityReference> MapCanvasMarkers::markerAt(const QPointF& point) const {
  if (!cg::usable(point)) {
    return std::nullopt;  // a pointer position that is not a number is over nothing
  }
  if (renderer_ == nullptr || model_ == nullptr || canvasWidget_.isNull()) {
    return std::nullopt;
  }
  // Markers outside a geographic box a few icons wide are not projected at all.
  const double halfSize = 4.0 * std::max(entityWidth_, 1) + kDotHitRadiusPx;
  const cg::GeoBox box = cg::geoBoxAround(projection_, canvasWidget_.data(), point, halfSize);
  std::optional<InfrastructureEntityReference> hit;
  MapCanvasLatitudeBands::forEach(
      candidates(point, halfSize), static_cast<int>(markers_.size()), true, [&](int i) {
        const MapEntityMarker& marker = markers_[i];
        if (!box.containsLatitude(marker.coordinate.latitude_deg) ||
            !box.containsLongitude(marker.coordinate.longitude_deg)) {
          return false;
        }
        const QPointF anchor = screenFromWgs84(marker.coordinate);
        if (!cg::usable(anchor)) {
          return false;
        }
        if (!dotHit(point, anchor)) {
          const QRectF rect = renderer_->bottomAnchoredRect(
              QPointF(std::round(anchor.x()), std::round(anchor.y())), marker.pixmapPath, entityWidth_);
          if (!renderer_->hitTest(marker.pixmapPath, entityWidth_, rect, point)) {
            return false;
          }
        }
        hit = marker.reference;
        return true;
      });
  return hit;
}

std::optional<InfrastructureEntityReference> MapCanvasMarkers::nearestConnectionTarget(
    const QPointF& point, const QUuid& excludedUuid, double maximumDistancePx) const {
  if (!cg::usable(point)) {
    return std::nullopt;  // a pointer position that is not a number is over nothing
  }
  std::optional<InfrastructureEntityReference> best;
  double bestDistance = maximumDistancePx * maximumDistancePx;
  // Candidates from the rows within the distance, one pixel more for the corner rounding.
  MapCanvasLatitudeBands::forEach(
      candidates(point, maximumDistancePx + 1.0), static_cast<int>(markers_.size()), false, [&](int i) {
        const MapEntityMarker& marker = markers_[i];
        if (marker.reference.uuid == excludedUuid || !app::isNodeEntity(marker.reference.kind)) {
          return false;
        }
        const QPointF anchor = screenFromWgs84(marker.coordinate);
        if (!cg::usable(anchor)) {
          return false;
        }
        const double distance = cg::squaredDistance(point, anchor);
        if (distance <= bestDistance) {
          best = marker.reference;
          bestDistance = distance;
        }
        return false;
      });
  return best;
}

void MapCanvasMarkers::rebuildIndex() {
  uuidIndex_ = cg::uuidIndex(markers_, [](const MapEntityMarker& marker) { return marker.reference.uuid; });
}

double markersWrapReferenceLongitude(const QList<MapEntityMarker>& markers, double fallbackLongitude) {
  // A marker without a usable longitude would turn the mean into NaN and hide the whole network.
  double sines = 0.0;
  double cosines = 0.0;
  std::optional<double> first;
  for (const MapEntityMarker& marker : markers) {
    if (!std::isfinite(marker.coordinate.longitude_deg)) {
      continue;
    }
    if (!first) {
      first = marker.coordinate.longitude_deg;
    }
    const double lambda =
        GeoWebMercator::normalizeLongitude(marker.coordinate.longitude_deg) * GeoWebMercator::kDegToRad;
    sines += std::sin(lambda);
    cosines += std::cos(lambda);
  }
  if (!first) {
    return GeoWebMercator::normalizeLongitude(fallbackLongitude);
  }
  const double mean =
      std::hypot(sines, cosines) > 1e-9 ? std::atan2(sines, cosines) * GeoWebMercator::kRadToDeg : *first;
  return GeoWebMercator::normalizeLongitude(mean);
}

}  // namespace velto::map
