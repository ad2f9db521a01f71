// The latitude bands behind the flat-map hit tests give the plain scan's answers: the same
// network is asked through the flat projection (bands) and through the same projection without
// its Mercator hit box (every item scanned), on seeded random points, before and after edits.

#include <velto/map/map_canvas_devicelinks.h>
#include <velto/map/map_canvas_markers.h>
#include <velto/map/map_canvas_pipes.h>
#include <velto/map/map_canvas_projection.h>
#include <velto/map/map_entity_pixmap_renderer.h>
#include <velto/map/map_model.h>

#include "map_canvas_test_support.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace velto::map {
namespace {

using namespace canvas_test;

// The flat projection asked to scan everything.
class ScanningProjection : public MapCanvasProjection {
public:
  explicit ScanningProjection(const MapCanvasProjection& flat) : flat_(flat) {}
  std::optional<model::CoordinateWGS84> coordinateFromScreen(const QPointF& point,
                                                             const QSize& viewport) const override {
    return flat_.coordinateFromScreen(point, viewport);
  }
  std::optional<QPointF> screenFromCoordinate(const model::CoordinateWGS84& coordinate, const QSize& viewport,
                                              double wrapReferenceLongitude) const override {
    return flat_.screenFromCoordinate(coordinate, viewport, wrapReferenceLongitude);
  }

private:
  const MapCanvasProjection& flat_;
};

struct RandomNetwork {
  std::mt19937 random;
  MapModel model;
  std::unique_ptr<QWidget> widget = canvasWidget();
  MapEntityPixmapRenderer renderer;
  MapCanvasFlatProjection flat{&model};
  ScanningProjection scanning{flat};
  MapCanvasMarkers markers{&model, widget.get(), &renderer};
  MapCanvasPipes pipes{&model, widget.get()};
  MapCanvasDeviceLinks links{&model, widget.get(), &renderer};
  QList<InfrastructureEntityReference> nodes;

  explicit RandomNetwork(unsigned seed) : random(seed) {
    // Astride the antimeridian at zoom 15: about 0.03 degrees across the canvas.
    model.setView(180.0, 30.0, 15.0, QSize(kWidth, kHeight));
    markers.setWrapReferenceLongitude(180.0);
    pipes.setWrapReferenceLongitude(180.0);
    links.setWrapReferenceLongitude(180.0);
    for (int i = 0; i < 300; ++i) {
      const InfrastructureEntity kind =
          i % 7 == 0 ? InfrastructureEntity::DemandPoint : InfrastructureEntity::Junction;
      const InfrastructureEntityReference node{kind, QUuid::createUuid()};
      markers.addMarker(node, coordinate(), QStringLiteral(":/icon/junction.png"), 20);
      if (kind != InfrastructureEntity::DemandPoint) {
        nodes.append(node);
      }
    }
    std::uniform_int_distribution<int> anyNode(0, static_cast<int>(nodes.size()) - 1);
    for (int i = 0; i < 300; ++i) {
      const int a = anyNode(random);
      const int b =
          (a + 1 + anyNode(random) % (static_cast<int>(nodes.size()) - 1)) % static_cast<int>(nodes.size());
      QList<model::CoordinateWGS84> bends;
      for (int k = static_cast<int>(random() % 3); k > 0; --k) {
        bends.append(coordinate());
      }
      pipes.addPipe({InfrastructureEntity::Pipe, QUuid::createUuid()}, nodes[a], nodes[b], bends);
      if (i % 5 == 0) {
        links.addDeviceLink({InfrastructureEntity::Valve, QUuid::createUuid()},
                            {nodes[b], nodes[a], coordinate()}, QStringLiteral(":/icon/valve.png"), 20);
      }
    }
  }
  model::CoordinateWGS84 coordinate() {
    std::uniform_real_distribution<double> lon(179.985, 180.015);
    // A narrow strip, so that the latitude bands are crowded.
    std::uniform_real_distribution<double> lat(29.999, 30.001);
    return {GeoWebMercator::normalizeLongitude(lon(random)), lat(random), std::nullopt};
  }
  // A third of the points anywhere on the canvas, a third within 25 pixels of a marker, a third
  // within 10 pixels of a bend.
  QPointF point() {
    std::uniform_real_distribution<double> x(-20.0, kWidth + 20.0);
    std::uniform_real_distribution<double> y(-20.0, kHeight + 20.0);
    std::uniform_real_distribution<double> offset(-25.0, 25.0);
    const double nearX = offset(random);
    const double nearY = offset(random);
    const QPointF near(nearX, nearY);
    switch (random() % 3) {
      case 0:
        return {x(random), y(random)};
      case 1:
        return markers.screenFromWgs84(
                   markers.markers()[static_cast<int>(random() % markers.markers().size())].coordinate) +
               near;
      default: {
        const MapCanvasPipes::PipeCanvasItem& pipe =
            pipes.pipes()[static_cast<int>(random() % pipes.pipes().size())];
        if (pipe.intermediateVertices.isEmpty()) {
          return {x(random), y(random)};
        }
        return pipes.screenFromWgs84(pipe.intermediateVertices.constFirst()) + near * 0.4;
      }
    }
  }
  void use(MapCanvasProjection* projection) {
    markers.setProjection(projection);
    pipes.setProjection(projection);
    links.setProjection(projection);
  }
};

struct Answers {
  std::optional<InfrastructureEntityReference> marker;
  std::optional<InfrastructureEntityReference> target;
  MapCanvasPipes::PipeSegmentHit segment;
  MapCanvasPipes::PipePositionHit position;
  std::optional<InfrastructureEntityReference> link;
  MapCanvasPipes::PipeVertexHit vertex;
};

Answers ask(RandomNetwork& n, MapCanvasProjection* projection, const QPointF& point) {
  n.use(projection);
  return {n.markers.markerAt(point),
          n.markers.nearestConnectionTarget(point, QUuid(), 18.0),
          n.pipes.pipeSegmentAt(point, n.markers),
          n.pipes.pipePositionAt(point, n.markers),
          n.links.linkAt(point, n.markers),
          n.pipes.pipeVertexAt(point)};
}

void expectSame(RandomNetwork& n, int points) {
  int hits = 0;
  n.use(&n.flat);
  for (int i = 0; i < points; ++i) {
    const QPointF point = n.point();
    SCOPED_TRACE(testing::Message() << "point " << point.x() << ", " << point.y());
    const Answers banded = ask(n, &n.flat, point);
    const Answers scanned = ask(n, &n.scanning, point);
    EXPECT_EQ(banded.marker, scanned.marker);
    EXPECT_EQ(banded.target, scanned.target);
    EXPECT_EQ(banded.segment.pipeUuid, scanned.segment.pipeUuid);
    EXPECT_EQ(banded.segment.segmentIndex, scanned.segment.segmentIndex);
    EXPECT_EQ(banded.segment.screenPoint, scanned.segment.screenPoint);
    EXPECT_EQ(banded.position.pipeUuid, scanned.position.pipeUuid);
    EXPECT_EQ(banded.position.segmentIndex, scanned.position.segmentIndex);
    EXPECT_EQ(banded.position.position, scanned.position.position);
    EXPECT_EQ(banded.link, scanned.link);
    EXPECT_EQ(banded.vertex.pipeUuid, scanned.vertex.pipeUuid);
    EXPECT_EQ(banded.vertex.vertexIndex, scanned.vertex.vertexIndex);
    hits += (scanned.marker ? 1 : 0) + (scanned.segment.isValid() ? 1 : 0) + (scanned.link ? 1 : 0);
  }
  EXPECT_GT(hits, points / 4);  // the points do find things
}

TEST(CanvasIndex, BandsAnswerAsThePlainScan) {
  const int rounds = test::testRounds(2);
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    RandomNetwork n(1000 + round);
    expectSame(n, 100);
    // Edits after the bands were built: removed and new nodes (the bands are rebuilt), then
    // moved nodes (their entries move), then changed bends and centres.
    n.markers.removeMarker(n.nodes.takeFirst().uuid);
    n.markers.addMarker({InfrastructureEntity::Tank, QUuid::createUuid()}, n.coordinate(), QString(), 20);
    expectSame(n, 20);
    std::uniform_real_distribution<double> step(-0.0003, 0.0003);
    for (int i = 0; i < 600; ++i) {
      const InfrastructureEntityReference node = n.nodes[static_cast<int>(n.random() % n.nodes.size())];
      if (i % 5 == 0) {
        n.markers.setCoordinate(node.uuid, n.coordinate());
      } else {
        const double dx = step(n.random);
        const double dy = step(n.random);
        n.markers.moveByDelta(node.uuid, dx, dy);
      }
    }
    expectSame(n, 60);  // the pipes and links at the moved nodes are placed again
    const QUuid pipe = n.pipes.pipes()[5].pipe.uuid;
    n.pipes.addPipeVertex(pipe, 0, n.coordinate());
    QList<QUuid> everyPipe;
    for (const MapCanvasPipes::PipeCanvasItem& item : n.pipes.pipes()) {
      everyPipe.append(item.pipe.uuid);
    }
    n.pipes.moveIntermediateVertices(everyPipe, 0.0005, 0.0003);
    n.pipes.removePipe(n.pipes.pipes()[9].pipe.uuid);
    n.links.moveCenterByDelta(n.links.items()[3].reference.uuid, -0.004, 0.002);
    expectSame(n, 100);
  }
}

// Nodes beyond the Web Mercator limit are drawn on the world's edge and found there as targets.
TEST(CanvasIndex, NodesBeyondTheLatitudeLimit) {
  RandomNetwork n(7);
  n.model.setView(0.0, 85.0, 15.0, QSize(kWidth, kHeight));
  n.markers.setWrapReferenceLongitude(0.0);
  const InfrastructureEntityReference polar{InfrastructureEntity::Junction, QUuid::createUuid()};
  n.markers.addMarker(polar, {0.001, 89.0, std::nullopt}, QString(), 20);
  n.use(&n.flat);
  const QPointF edge = n.markers.screenFromWgs84({0.001, GeoWebMercator::kLatitudeLimitDeg, std::nullopt});
  ASSERT_TRUE(std::isfinite(edge.y()));
  for (MapCanvasProjection* projection :
       {static_cast<MapCanvasProjection*>(&n.flat), static_cast<MapCanvasProjection*>(&n.scanning)}) {
    n.use(projection);
    EXPECT_EQ(n.markers.nearestConnectionTarget(edge + QPointF(3, 4), QUuid(), 18.0), polar);
  }
}

}  // namespace
}  // namespace velto::map
