#pragma once

// Conversions between widget points and WGS84 coordinates for the editing canvas: one form for
// the flat map (through the map model's Web Mercator view) and one for the globe (through the
// render surface's picking, handed in as functions).

#include <velto/map/map_editor_visual_state.h>

#include <QPointF>
#include <QSize>

#include <functional>
#include <optional>

namespace velto::map {

class MapModel;

class MapCanvasProjection {
public:
  virtual ~MapCanvasProjection() = default;
  virtual std::optional<model::CoordinateWGS84> coordinateFromScreen(const QPointF& point,
                                                                     const QSize& viewport) const = 0;
  virtual std::optional<QPointF> screenFromCoordinate(const model::CoordinateWGS84& coordinate,
                                                      const QSize& viewport,
                                                      double wrapReferenceLongitude) const = 0;
  virtual bool supportsMercatorHitBox() const { return false; }
  virtual std::optional<InfrastructureEntityReference> hitEntity(const QPointF& point,
                                                                 const QSize& viewport) const;
};

class MapCanvasFlatProjection : public MapCanvasProjection {
public:
  explicit MapCanvasFlatProjection(MapModel* model) : model_(model) {}
  std::optional<model::CoordinateWGS84> coordinateFromScreen(const QPointF& point,
                                                             const QSize& viewport) const override;
  std::optional<QPointF> screenFromCoordinate(const model::CoordinateWGS84& coordinate, const QSize& viewport,
                                              double wrapReferenceLongitude) const override;
  bool supportsMercatorHitBox() const override { return true; }

private:
  MapModel* model_;
};

class MapCanvasGlobeProjection : public MapCanvasProjection {
public:
  using CoordinateFunction =
      std::function<std::optional<model::CoordinateWGS84>(const QPointF&, const QSize&)>;
  using ScreenFunction = std::function<std::optional<QPointF>(const model::CoordinateWGS84&, const QSize&)>;
  using HitFunction =
      std::function<std::optional<InfrastructureEntityReference>(const QPointF&, const QSize&)>;

  MapCanvasGlobeProjection(CoordinateFunction coordinate, ScreenFunction screen, HitFunction hit);
  std::optional<model::CoordinateWGS84> coordinateFromScreen(const QPointF& point,
                                                             const QSize& viewport) const override;
  std::optional<QPointF> screenFromCoordinate(const model::CoordinateWGS84& coordinate, const QSize& viewport,
                                              double wrapReferenceLongitude) const override;
  std::optional<InfrastructureEntityReference> hitEntity(const QPointF& point,
                                                         const QSize& viewport) const override;

private:
  CoordinateFunction coordinate_;
  ScreenFunction screen_;
  HitFunction hit_;
};

}  // namespace velto::map
