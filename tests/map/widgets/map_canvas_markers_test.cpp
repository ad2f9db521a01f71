#include <velto/map/map_canvas_markers.h>
#include <velto/map/map_canvas_projection.h>
#include <velto/map/map_entity_pixmap_renderer.h>
#include <velto/map/map_model.h>

#include "map_canvas_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velto::map {
namespace {

using namespace canvas_test;

struct MarkersFixture {
  MapModel model;
  std::unique_ptr<QWidget> widget = canvasWidget();
  MapEntityPixmapRenderer renderer;
  LinearProjection projection;
  MapCanvasMarkers markers{&model, widget.get(), &renderer};

  MarkersFixture() {
    markers.setProjection(&projection);
    markers.scaleMarkers(20);
  }
  InfrastructureEntityReference add(InfrastructureEntity kind, const model::CoordinateWGS84& coordinate) {
    const InfrastructureEntityReference reference = ref(kind);
    markers.addMarker(reference, coordinate, MapEntityPixmapRenderer::pixmapPathForEntity(kind), 20);
    return reference;
  }
};

TEST(CanvasMarkers, EntityWidthFollowsZoomAndIconSize) {
  struct Case {
    double zoom;
    int percent;
    int width;
  };
  const Case cases[] = {{15.4, 100, 10}, {17.0, 100, 20}, {17.5, 100, 25}, {19.0, 100, 40},
                        {20.0, 150, 60}, {16.0, 50, 5},   {1.0, 50, 5},    {20.0, 600, 240}};
  const QSize size(kWidth, kHeight);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " percent " << c.percent);
    MapModel model;
    model.setView2dContinuousZoom(c.zoom, size);
    MapCanvasMarkers markers(&model, nullptr, nullptr);
    const int atConstruction = markers.appliedEntityWidth();
    markers.setIconSizePercent(c.percent);
    EXPECT_EQ(markers.entityWidth(), c.width);
    // The width is only computed; the applied one changes through scaleMarkers.
    EXPECT_EQ(markers.appliedEntityWidth(), atConstruction);
    markers.scaleMarkers(markers.entityWidth());
    EXPECT_EQ(markers.appliedEntityWidth(), c.width);
  }
  MapCanvasMarkers markers(nullptr, nullptr, nullptr);
  const int percents[][2] = {{20, 50}, {1000, 600}, {50, 50}, {600, 600}, {-5, 50}};
  for (const auto& [given, stored] : percents) {
    markers.setIconSizePercent(given);
    EXPECT_EQ(markers.iconSizePercent(), stored) << given;
  }
}

TEST(CanvasMarkers, MarkerAtToleranceIconAndOrder) {
  MarkersFixture f;
  const QPointF anchor(400, 300);
  const InfrastructureEntityReference junction =
      f.add(InfrastructureEntity::Junction, at(anchor.x(), anchor.y()));
  const QRectF icon = f.markers.markerRect(f.markers.markers().constFirst());
  ASSERT_EQ(icon.left(), anchor.x());
  ASSERT_EQ(icon.bottom(), anchor.y());
  ASSERT_GT(icon.height(), 5.0);
  struct Case {
    QPointF point;
    bool hit;
  };
  // Left of and below the anchor only the 15-pixel dot counts; up and right lies the icon.
  const Case cases[] = {
      {anchor + QPointF(-15, 0), true},
      {anchor + QPointF(-15.01, 0), false},
      {anchor + QPointF(0, 15), true},
      {anchor + QPointF(0, 15.01), false},
      {anchor + QPointF(-9, 12), true},
      {anchor + QPointF(-9.01, 12), false},
      {anchor + QPointF(icon.width() - 1, -icon.height() + 1), true},
      {anchor + QPointF(icon.width() + 15.01, -1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x() << ", " << c.point.y());
    EXPECT_EQ(f.markers.markerAt(c.point).has_value(), c.hit);
    EXPECT_EQ(f.markers.isMarkerAt(c.point), c.hit);
  }
  EXPECT_EQ(f.markers.markerAt(anchor), junction);

  // Of two markers under the point the later one is on top.
  const InfrastructureEntityReference tank =
      f.add(InfrastructureEntity::Tank, at(anchor.x() + 4, anchor.y()));
  EXPECT_EQ(f.markers.markerAt(anchor), tank);

  // Without a renderer, or once the canvas widget is gone, nothing is hit.
  MapCanvasMarkers bare(&f.model, f.widget.get(), nullptr);
  bare.setProjection(&f.projection);
  bare.addMarker(junction, at(anchor.x(), anchor.y()), QString(), 20);
  EXPECT_FALSE(bare.markerAt(anchor));
  f.widget.reset();
  EXPECT_FALSE(f.markers.markerAt(anchor));
}

TEST(CanvasMarkers, UnshowableMarkersAreNeverHit) {
  for (const bool flat : {true, false}) {
    SCOPED_TRACE(flat ? "flat" : "globe");
    MarkersFixture f;
    LinearProjection projection(flat);
    projection.hiddenAboveLatitude = 0.2;
    f.markers.setProjection(&projection);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    f.add(InfrastructureEntity::Junction, {nan, nan, std::nullopt});
    f.add(InfrastructureEntity::Tank, {0.0, 0.25, std::nullopt});  // hidden by the projection
    const QPointF hidden(400, 300 - 0.25 * kPxPerDeg);
    EXPECT_FALSE(std::isfinite(f.markers.screenFromWgs84({nan, nan, std::nullopt}).x()));
    EXPECT_FALSE(std::isfinite(f.markers.markerAnchorPosition(f.markers.markers()[1]).y()));
    for (const QPointF& point : {QPointF(nan, nan), hidden, QPointF(400, 300)}) {
      EXPECT_FALSE(f.markers.markerAt(point));
      EXPECT_FALSE(f.markers.nearestConnectionTarget(point, QUuid(), 1e9));
    }
    // A pointer position that is not a number is over nothing, though Qt's rectangles contain it.
    f.add(InfrastructureEntity::Junction, at(400, 300));
    ASSERT_TRUE(f.markers.markerAt(QPointF(400, 300)));
    EXPECT_FALSE(f.markers.markerAt(QPointF(nan, nan)));
    EXPECT_FALSE(f.markers.markerAt(QPointF(402, nan)));
    EXPECT_FALSE(f.markers.nearestConnectionTarget(QPointF(nan, nan), QUuid(), 1e9));
  }
}

TEST(CanvasMarkers, NearestConnectionTarget) {
  MarkersFixture f;
  const InfrastructureEntityReference near = f.add(InfrastructureEntity::Junction, at(410, 300));
  f.add(InfrastructureEntity::DemandPoint, at(401, 300));
  const InfrastructureEntityReference far = f.add(InfrastructureEntity::Reservoir, at(400, 318));
  const QPointF point(400, 300);
  EXPECT_EQ(f.markers.nearestConnectionTarget(point, QUuid(), 18.0), near);
  // The node being moved is never its own target; a demand point never is one.
  EXPECT_EQ(f.markers.nearestConnectionTarget(point, near.uuid, 18.0), far);
  EXPECT_FALSE(f.markers.nearestConnectionTarget(point, near.uuid, 17.99));
  EXPECT_FALSE(f.markers.nearestConnectionTarget(point + QPointF(0, -0.01), near.uuid, 18.0));
  // The demand point right under the pointer is not a target.
  EXPECT_FALSE(f.markers.nearestConnectionTarget(QPointF(401, 300), QUuid(), 0.5));
  // At equal distance the later node wins.
  const InfrastructureEntityReference twin = f.add(InfrastructureEntity::Tank, at(390, 300));
  EXPECT_EQ(f.markers.nearestConnectionTarget(point, QUuid(), 18.0), twin);
}

TEST(CanvasMarkers, ListIndexAndMoves) {
  MarkersFixture f;
  const QUuid shared = QUuid::createUuid();
  const InfrastructureEntityReference first{InfrastructureEntity::Junction, shared};
  const InfrastructureEntityReference second{InfrastructureEntity::Tank, shared};
  f.markers.addMarker(first, at(100, 100), QStringLiteral(":/icon/junction.png"), 20);
  const InfrastructureEntityReference other = f.add(InfrastructureEntity::Junction, at(200, 200));
  f.markers.addMarker(second, at(300, 300), QStringLiteral(":/icon/tower.png"), 30);
  EXPECT_EQ(f.markers.appliedEntityWidth(), 30);
  EXPECT_EQ(f.markers.findMarker(shared)->reference, second);

  // Removing a repeated UUID takes the first in the list; the index then names the remaining one.
  EXPECT_TRUE(f.markers.removeMarker(shared));
  ASSERT_EQ(f.markers.markers().size(), 2);
  EXPECT_EQ(f.markers.findMarker(shared)->reference, second);
  EXPECT_EQ(f.markers.findMarker(other.uuid)->reference, other);
  EXPECT_TRUE(f.markers.removeMarker(shared));
  EXPECT_FALSE(f.markers.removeMarker(shared));
  EXPECT_EQ(f.markers.findMarker(shared), nullptr);
  EXPECT_EQ(f.markers.findMarker(QUuid()), nullptr);
  EXPECT_FALSE(f.markers.markerByUuid(QUuid()));

  struct Move {
    model::CoordinateWGS84 from;
    double dLon;
    double dLat;
    double lon;
    double lat;
  };
  const Move moves[] = {
      {{10.0, 80.0, 12.0}, 0.0, 10.0, 10.0, 85.05112878},
      {{10.0, -80.0, std::nullopt}, 0.0, -10.0, 10.0, -85.05112878},
      {{170.0, 0.0, std::nullopt}, 20.0, 0.0, -170.0, 0.0},
      {{179.5, 1.0, std::nullopt}, 1.0, 0.0, -179.5, 1.0},
      {{-179.5, 1.0, std::nullopt}, -0.5, 0.0, -180.0, 1.0},
  };
  for (const Move& m : moves) {
    ASSERT_TRUE(f.markers.setCoordinate(other.uuid, m.from));
    ASSERT_TRUE(f.markers.moveByDelta(other.uuid, m.dLon, m.dLat));
    const model::CoordinateWGS84 c = f.markers.markerByUuid(other.uuid)->coordinate;
    EXPECT_DOUBLE_EQ(c.longitude_deg, m.lon);
    EXPECT_DOUBLE_EQ(c.latitude_deg, m.lat);
    EXPECT_EQ(c.altitude_m, m.from.altitude_m);
  }
  EXPECT_FALSE(f.markers.moveByDelta(QUuid::createUuid(), 1.0, 1.0));
  EXPECT_FALSE(f.markers.setCoordinate(QUuid::createUuid(), {}));

  f.markers.clear();
  EXPECT_TRUE(f.markers.markers().isEmpty());
  EXPECT_EQ(f.markers.findMarker(other.uuid), nullptr);
  EXPECT_FALSE(f.markers.markerAt(QPointF(200, 200)));
}

// On the flat map a selection moved 1 degree east from 179.5 lands at -179.5, drawn 1 degree east
// of where it stood, not a world away.
TEST(CanvasMarkers, FlatMapAcrossTheAntimeridian) {
  MapModel model;
  const QSize size(kWidth, kHeight);
  model.setView(180.0, 10.0, 8.0, size);
  auto widget = canvasWidget();
  MapEntityPixmapRenderer renderer;
  MapCanvasFlatProjection projection(&model);
  MapCanvasMarkers markers(&model, widget.get(), &renderer);
  markers.setProjection(&projection);
  markers.setWrapReferenceLongitude(540.0);
  EXPECT_EQ(markers.wrapReferenceLongitude(), -180.0);
  const InfrastructureEntityReference node{InfrastructureEntity::Junction, QUuid::createUuid()};
  markers.addMarker(node, {179.5, 10.0, std::nullopt}, QStringLiteral(":/icon/junction.png"), 20);
  const QPointF before = markers.markerAnchorPosition(markers.markers().constFirst());
  ASSERT_EQ(markers.markerAt(before), node);
  markers.moveByDelta(node.uuid, 1.0, 0.0);
  EXPECT_DOUBLE_EQ(markers.markers().constFirst().coordinate.longitude_deg, -179.5);
  const QPointF after = markers.markerAnchorPosition(markers.markers().constFirst());
  const double pxPerDegree = 256.0 * std::pow(2.0, 8.0) / 360.0;
  EXPECT_NEAR(after.x() - before.x(), pxPerDegree, 1e-6);
  EXPECT_NEAR(after.y(), before.y(), 1e-9);
  EXPECT_EQ(markers.markerAt(after), node);
  EXPECT_FALSE(markers.markerAt(before));
}

TEST(CanvasMarkers, WrapReferenceIsTheMarkersCircularMean) {
  const auto markersAt = [](std::initializer_list<double> longitudes) {
    QList<MapEntityMarker> list;
    for (const double longitude : longitudes) {
      list.append(
          {{InfrastructureEntity::Junction, QUuid::createUuid()}, {longitude, 0.0, std::nullopt}, {}});
    }
    return list;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    QList<MapEntityMarker> markers;
    double reference;
  };
  const Case cases[] = {
      {markersAt({170.0, -170.0}), -180.0},
      {markersAt({0.0, 180.0}), 0.0},
      {markersAt({180.0, 0.0}), -180.0},
      {markersAt({}), 42.0},
      {markersAt({10.0, 20.0}), 15.0},
      {markersAt({nan, 30.0}), 30.0},
      {markersAt({nan}), 42.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(markersWrapReferenceLongitude(c.markers, 402.0), c.reference, 1e-9) << c.markers.size();
  }
}

}  // namespace
}  // namespace velto::map
