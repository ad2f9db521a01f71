// The editing canvas' flat and globe projections.

#include <velto/map/map_canvas_projection.h>
#include <velto/map/map_model.h>

#include <cmath>

namespace velto::map {

namespace {

bool insideViewport(const QPointF& point, const QSize& viewport) {
  return std::isfinite(point.x()) && std::isfinite(point.y()) && point.x() >= 0.0 && point.y() >= 0.0 &&
         point.x() < viewport.width() && point.y() < viewport.height();
}

bool validLatitude(double latitude) {
  return std::isfinite(latitude) && latitude >= -90.0 && latitude <= 90.0;
}

}  // namespace

std::optional<InfrastructureEntityReference> MapCanvasProjection::hitEntity(const QPointF&,
                                                                            const QSize&) const {
  return std::nullopt;
}

std::optional<model::CoordinateWGS84> MapCanvasFlatProjection::coordinateFromScreen(
    const QPointF& point, const QSize& viewport) const {
  if (model_ == nullptr) {
    return std::nullopt;
  }
  const QPoint rounded(static_cast<int>(std::lround(point.x())), static_cast<int>(std::lround(point.y())));
  return model_->wgs84FromScreen(rounded, viewport);
}

std::optional<QPointF> MapCanvasFlatProjection::screenFromCoordinate(const model::CoordinateWGS84& coordinate,
                                                                     const QSize& viewport,
                                                                     double wrapReferenceLongitude) const {
  if (model_ == nullptr) {
    return std::nullopt;
  }
  return model_->screenFromWgs84(coordinate, viewport, wrapReferenceLongitude);
}

MapCanvasGlobeProjection::MapCanvasGlobeProjection(CoordinateFunction coordinate, ScreenFunction screen,
                                                   HitFunction hit)
    : coordinate_(std::move(coordinate)), screen_(std::move(screen)), hit_(std::move(hit)) {}

std::optional<model::CoordinateWGS84> MapCanvasGlobeProjection::coordinateFromScreen(
    const QPointF& point, const QSize& viewport) const {
  if (!coordinate_ || viewport.width() <= 0 || viewport.height() <= 0 || !insideViewport(point, viewport)) {
    return std::nullopt;
  }
  auto answer = coordinate_(point, viewport);
  if (!answer || !std::isfinite(answer->longitude_deg) || !validLatitude(answer->latitude_deg)) {
    return std::nullopt;
  }
  return answer;
}

std::optional<QPointF> MapCanvasGlobeProjection::screenFromCoordinate(
    const model::CoordinateWGS84& coordinate, const QSize& viewport, double) const {
  if (!screen_ || viewport.width() <= 0 || viewport.height() <= 0 ||
      !std::isfinite(coordinate.longitude_deg) || !validLatitude(coordinate.latitude_deg)) {
    return std::nullopt;
  }
  auto answer = screen_(coordinate, viewport);
  if (!answer || !std::isfinite(answer->x()) || !std::isfinite(answer->y())) {
    return std::nullopt;
  }
  return answer;
}

std::optional<InfrastructureEntityReference> MapCanvasGlobeProjection::hitEntity(
    const QPointF& point, const QSize& viewport) const {
  if (!hit_ || viewport.width() <= 0 || viewport.height() <= 0 || !insideViewport(point, viewport)) {
    return std::nullopt;
  }
  auto answer = hit_(point, viewport);
  if (!answer || answer->uuid.isNull() || answer->kind == InfrastructureEntity::None) {
    return std::nullopt;
  }
  return answer;
}

}  // namespace velto::map
