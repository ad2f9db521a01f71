#pragma once

// A linear projection for the canvas collections' tests: 1024 pixels per degree about (0, 0) in
// an 800 x 600 canvas, so coordinates made from whole pixels convert back exactly and tolerances
// can be tested at their limit. Longitudes unwrap about the wrap reference as on the flat map.

#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_canvas_markers.h>
#include <velto/map/map_canvas_projection.h>

#include <QUuid>
#include <QWidget>

#include <cmath>
#include <memory>
#include <optional>

namespace velto::map::canvas_test {

inline constexpr double kPxPerDeg = 1024.0;
inline constexpr int kWidth = 800;
inline constexpr int kHeight = 600;

class LinearProjection : public MapCanvasProjection {
public:
  explicit LinearProjection(bool flat = true) : flat_(flat) {}

  std::optional<model::CoordinateWGS84> coordinateFromScreen(const QPointF& point,
                                                             const QSize& viewport) const override {
    if (!std::isfinite(point.x()) || !std::isfinite(point.y())) {
      return std::nullopt;
    }
    return model::CoordinateWGS84{
        GeoWebMercator::normalizeLongitude((point.x() - viewport.width() * 0.5) / kPxPerDeg),
        (viewport.height() * 0.5 - point.y()) / kPxPerDeg, std::nullopt};
  }
  std::optional<QPointF> screenFromCoordinate(const model::CoordinateWGS84& coordinate, const QSize& viewport,
                                              double wrapReferenceLongitude) const override {
    if (std::abs(coordinate.latitude_deg) > hiddenAboveLatitude) {
      return std::nullopt;
    }
    const double longitude = wrapReferenceLongitude + GeoWebMercator::normalizeLongitude(
                                                          coordinate.longitude_deg - wrapReferenceLongitude);
    return QPointF(longitude * kPxPerDeg + viewport.width() * 0.5,
                   viewport.height() * 0.5 - coordinate.latitude_deg * kPxPerDeg);
  }
  bool supportsMercatorHitBox() const override { return flat_; }

  // Coordinates beyond this latitude cannot be shown (as behind the globe).
  double hiddenAboveLatitude = 90.0;

private:
  bool flat_;
};

// The coordinate drawn at a whole pixel with wrap reference 0.
inline model::CoordinateWGS84 at(double x, double y) {
  return {(x - kWidth * 0.5) / kPxPerDeg, (kHeight * 0.5 - y) / kPxPerDeg, std::nullopt};
}

inline InfrastructureEntityReference ref(InfrastructureEntity kind, QUuid uuid = QUuid::createUuid()) {
  return {kind, uuid};
}

inline std::unique_ptr<QWidget> canvasWidget() {
  auto widget = std::make_unique<QWidget>();
  widget->resize(kWidth, kHeight);
  return widget;
}

}  // namespace velto::map::canvas_test
