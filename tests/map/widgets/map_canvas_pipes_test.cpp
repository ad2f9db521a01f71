/*
 * Checks how MapCanvasPipes accepts pipes, finds them under a screen point, turns a point into a
 * fraction of the pipe's length and back, and keeps its selection and index right through
 * removals. A pipe holds its bends itself but names its end nodes by reference, so segment and
 * position queries take the MapCanvasMarkers that know where the nodes are. Nodes therefore go
 * into the markers first, and both layers share one projection. The fixture uses a linear
 * projection in pixel terms, while the antimeridian test builds its own objects on the flat map.
 */
#include <velto/map/map_canvas_markers.h>
#include <velto/map/map_canvas_pipes.h>
#include <velto/map/map_canvas_projection.h>
#include <velto/map/map_model.h>

#include "map_canvas_test_support.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace velto::map {
namespace {

using namespace canvas_test;

// The order of the members matters: markers and pipes hold pointers to the model and the widget,
// so these are declared first, are built first and outlive both layers.
struct PipesFixture {
  MapModel model;
  std::unique_ptr<QWidget> widget = canvasWidget();
  LinearProjection projection;
  MapCanvasMarkers markers{&model, widget.get(), nullptr};
  MapCanvasPipes pipes{&model, widget.get()};

  PipesFixture() {
    // Both layers must use the same projection, since a segment may join a node placed by the
    // markers to a bend placed by the pipes. With two projections the tolerances in pixels would
    // mean nothing.
    markers.setProjection(&projection);
    pipes.setProjection(&projection);
  }
  // Places are given in pixels: at(x, y) is the coordinate this projection shows at pixel (x, y).
  // The node is added to the markers alone; the pipe layer learns of it through the returned
  // reference.
  InfrastructureEntityReference node(double x, double y,
                                     InfrastructureEntity kind = InfrastructureEntity::Junction) {
    const InfrastructureEntityReference reference = ref(kind);
    markers.addMarker(reference, at(x, y), QString(), 20);
    return reference;
  }
  // The vertices run from a to b without the two nodes, so n bends make n + 1 segments. A refused
  // pipe marks the test as failed but does not stop it, and the UUID is returned all the same.
  QUuid pipe(const InfrastructureEntityReference& a, const InfrastructureEntityReference& b,
             const QList<model::CoordinateWGS84>& vertices = {}) {
    const InfrastructureEntityReference reference = ref(InfrastructureEntity::Pipe);
    EXPECT_TRUE(pipes.addPipe(reference, a, b, vertices));
    return reference.uuid;
  }
};

TEST(CanvasPipes, AddPipeRejectsBadEnds) {
  PipesFixture f;
  const InfrastructureEntityReference a = f.node(100, 100);
  const InfrastructureEntityReference b = f.node(200, 100, InfrastructureEntity::Tank);
  const InfrastructureEntityReference demand = f.node(300, 100, InfrastructureEntity::DemandPoint);
  struct Case {
    const char* name;
    InfrastructureEntityReference pipe;
    InfrastructureEntityReference start;
    InfrastructureEntityReference end;
  };
  // Each row spoils one thing and leaves the rest usable, so a refusal points at that one rule.
  // The demand point has a marker like the other nodes, which shows that its kind is what rules it
  // out.
  const Case cases[] = {
      {"equal ends", ref(InfrastructureEntity::Pipe), a, a},
      {"demand-point end", ref(InfrastructureEntity::Pipe), a, demand},
      {"kind 5", ref(InfrastructureEntity::Pump), a, b},
      {"null pipe", {InfrastructureEntity::Pipe, QUuid()}, a, b},
      {"null start", ref(InfrastructureEntity::Pipe), {InfrastructureEntity::Junction, QUuid()}, b},
  };
  QSignalSpy updates(&f.pipes, &MapCanvasPipes::signalCanvasUpdateRequested);
  for (const Case& c : cases) {
    EXPECT_FALSE(f.pipes.addPipe(c.pipe, c.start, c.end, {})) << c.name;
  }
  EXPECT_EQ(updates.count(), 0);
  EXPECT_TRUE(f.pipes.pipes().isEmpty());
  // The node markers need not exist yet.
  EXPECT_TRUE(f.pipes.addPipe(ref(InfrastructureEntity::Pipe), a, ref(InfrastructureEntity::Reservoir), {}));
  // The count goes from 0 to 1 here: the five refusals asked for no redraw, the one accepted pipe
  // asked for one.
  EXPECT_EQ(updates.count(), 1);
}

TEST(CanvasPipes, VertexAndSegmentTolerances) {
  PipesFixture f;
  const InfrastructureEntityReference a = f.node(100, 300);
  const InfrastructureEntityReference b = f.node(500, 300);
  // The line runs (100, 300), (200, 300), (300, 200), (500, 300), which gives vertices 0 and 1 and
  // segments 0, 1 and 2.
  const QUuid pipe = f.pipe(a, b, {at(200, 300), at(300, 200)});
  // Vertex 9 pixels around each bend; the nodes are no vertices.
  struct VertexCase {
    QPointF point;
    int vertex;
  };
  // The limit is inclusive: (200, 309) is exactly 9 pixels below the first bend and hits, 309.01
  // misses. In the same way x = 291 is 9 pixels left of the second bend.
  const VertexCase vertexCases[] = {{{200, 309}, 0},     {{200, 309.01}, -1}, {{291, 200}, 1},
                                    {{290.99, 200}, -1}, {{100, 300}, -1},    {{500, 300}, -1}};
  for (const VertexCase& c : vertexCases) {
    SCOPED_TRACE(testing::Message() << c.point.x() << ", " << c.point.y());
    const MapCanvasPipes::PipeVertexHit hit = f.pipes.pipeVertexAt(c.point);
    EXPECT_EQ(hit.vertexIndex, c.vertex);
    EXPECT_EQ(hit.isValid(), c.vertex >= 0);
    // A miss must carry a null UUID as well as index -1, so that a caller reading one field alone
    // is not misled.
    EXPECT_EQ(hit.pipeUuid, c.vertex >= 0 ? pipe : QUuid());
  }
  // Segments: 0 from the start node, 2 into the end node; the hit point lies on the segment.
  struct SegmentCase {
    QPointF point;
    int segment;
    QPointF onSegment;
  };
  // Segments have a tighter limit of 7 pixels, also inclusive. Beyond an end the nearest point is
  // clamped to the node: (93, 300) is 7 pixels left of the start and reports (100, 300), while
  // 92.99 misses. The empty points in the rows with -1 are fillers and are not compared.
  const SegmentCase segmentCases[] = {
      {{150, 307}, 0, {150, 300}}, {{150, 307.01}, -1, {}},     {{93, 300}, 0, {100, 300}},
      {{92.99, 300}, -1, {}},      {{507, 300}, 2, {500, 300}}, {{507.01, 300}, -1, {}},
      {{250, 250}, 1, {250, 250}},
  };
  for (const SegmentCase& c : segmentCases) {
    SCOPED_TRACE(testing::Message() << c.point.x() << ", " << c.point.y());
    const MapCanvasPipes::PipeSegmentHit hit = f.pipes.pipeSegmentAt(c.point, f.markers);
    EXPECT_EQ(hit.segmentIndex, c.segment);
    // Both searches must agree: pipeAt has a value exactly where the segment search finds a
    // segment.
    EXPECT_EQ(f.pipes.pipeAt(c.point, f.markers).has_value(), c.segment >= 0);
    if (c.segment >= 0) {
      EXPECT_NEAR(hit.screenPoint.x(), c.onSegment.x(), 1e-9);
      EXPECT_NEAR(hit.screenPoint.y(), c.onSegment.y(), 1e-9);
    }
  }
  // A pipe whose end node has no marker is never hit and has no positions.
  const QUuid loose = f.pipe(a, ref(InfrastructureEntity::Junction), {at(600, 100)});
  EXPECT_TRUE(MapCanvasPipes::pipeCoordinates(*f.pipes.pipeByUuid(loose), f.markers).isEmpty());
  // The point is the exact middle between node a at (100, 300) and the bend at (600, 100). Both
  // ends of that segment are known, yet it is not hit, because the pipe as a whole lacks an end.
  EXPECT_FALSE(f.pipes.pipeSegmentAt(QPointF(350, 200), f.markers).pipeUuid == loose);
  EXPECT_FALSE(f.pipes.coordinateAtPosition(loose, 0.5, f.markers));
  EXPECT_FALSE(f.pipes.nearestPositionOnPipe(loose, QPointF(600, 100), f.markers).isValid());
  // The bend can still be hit, as the vertex search takes no markers and does not depend on the
  // end nodes.
  EXPECT_EQ(f.pipes.pipeVertexAt(QPointF(600, 100)).pipeUuid, loose);
}

// A bend the projection cannot place is never hit, nor are its two segments; the rest of the
// pipe is.
TEST(CanvasPipes, UnshowableBends) {
  PipesFixture f;
  const InfrastructureEntityReference a = f.node(100, 300);
  const InfrastructureEntityReference b = f.node(500, 300);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The middle bend has no place, so segments 1 and 2, which touch it, drop out. Numbering does
  // not close up: the last bend stays vertex 2 and the last segment stays 3.
  const QUuid pipe = f.pipe(a, b, {at(200, 300), {nan, nan, std::nullopt}, at(400, 300)});
  EXPECT_FALSE(f.pipes.pipeVertexAt(QPointF(nan, nan)).isValid());
  EXPECT_EQ(f.pipes.pipeVertexAt(QPointF(400, 302)).vertexIndex, 2);
  // The point lies on the straight line between the neighbouring bends at 200 and 400. A miss
  // shows that the gap is not bridged.
  EXPECT_FALSE(f.pipes.pipeSegmentAt(QPointF(300, 300), f.markers).isValid());
  EXPECT_EQ(f.pipes.pipeSegmentAt(QPointF(450, 301), f.markers).segmentIndex, 3);
  EXPECT_EQ(f.pipes.pipeSegmentAt(QPointF(150, 301), f.markers).segmentIndex, 0);
  EXPECT_FALSE(f.pipes.pipePositionAt(QPointF(300, 300), f.markers).isValid());
  // Its length is unknown, so no position along it can be given.
  EXPECT_FALSE(f.pipes.pipePositionAt(QPointF(150, 301), f.markers).isValid());
  EXPECT_FALSE(f.pipes.coordinateAtPosition(pipe, 0.5, f.markers));
}

TEST(CanvasPipes, TiesGoToTheLaterItem) {
  PipesFixture f;
  const InfrastructureEntityReference a = f.node(100, 296);
  const InfrastructureEntityReference b = f.node(500, 296);
  const InfrastructureEntityReference c = f.node(100, 304);
  const InfrastructureEntityReference d = f.node(500, 304);
  f.pipe(a, b, {at(300, 296)});
  const QUuid later = f.pipe(c, d, {at(300, 304)});
  // The point is 4 pixels from the line at y = 296 and 4 from the one at y = 304, within both the
  // 9 and the 7 pixel limit, so only the order of adding can decide.
  const QPointF middle(300, 300);
  EXPECT_EQ(f.pipes.pipeVertexAt(middle).pipeUuid, later);
  EXPECT_EQ(f.pipes.pipeSegmentAt(QPointF(200, 300), f.markers).pipeUuid, later);
  EXPECT_EQ(f.pipes.pipePositionAt(QPointF(200, 300), f.markers).pipeUuid, later);
  // Within one pipe the later of two equally near vertices wins too.
  const QUuid zigzag = f.pipe(a, d, {at(404, 100), at(416, 100)});
  // x = 410 is 6 pixels from both 404 and 416, so vertices 0 and 1 tie.
  EXPECT_EQ(f.pipes.pipeVertexAt(QPointF(410, 100)).pipeUuid, zigzag);
  EXPECT_EQ(f.pipes.pipeVertexAt(QPointF(410, 100)).vertexIndex, 1);
}

TEST(CanvasPipes, PositionsAlongAPipe) {
  PipesFixture f;
  const InfrastructureEntityReference a = f.node(200, 300);
  const InfrastructureEntityReference b = f.node(600, 300);
  const QUuid straight = f.pipe(a, b);
  const MapCanvasPipes::PipePositionHit middle = f.pipes.pipePositionAt(QPointF(400, 305), f.markers);
  ASSERT_TRUE(middle.isValid());
  EXPECT_EQ(middle.pipeUuid, straight);
  EXPECT_EQ(middle.segmentIndex, 0);
  // The point is dropped onto the line at (400, 300), and (400 - 200) / (600 - 200) gives 0.5.
  EXPECT_NEAR(middle.position, 0.5, 1e-6);
  EXPECT_NEAR(middle.screenPoint.x(), 400.0, 1e-9);
  EXPECT_NEAR(middle.coordinate.longitude_deg, at(400, 300).longitude_deg, 1e-12);
  EXPECT_FALSE(middle.coordinate.altitude_m);
  EXPECT_FALSE(f.pipes.pipePositionAt(QPointF(400, 307.01), f.markers).isValid());
  EXPECT_TRUE(f.pipes.pipePositionAt(QPointF(400, 307), f.markers).isValid());
  // The one-pipe search takes any distance.
  const MapCanvasPipes::PipePositionHit far =
      f.pipes.nearestPositionOnPipe(straight, QPointF(700, 0), f.markers);
  ASSERT_TRUE(far.isValid());
  // The point (700, 0) lies past the end node, so the position stops at 1.0 instead of running
  // beyond it.
  EXPECT_DOUBLE_EQ(far.position, 1.0);
  // The point lies right on the straight pipe, but an unknown UUID must not fall back to another
  // pipe.
  EXPECT_FALSE(f.pipes.nearestPositionOnPipe(QUuid::createUuid(), QPointF(400, 300), f.markers).isValid());

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const InfrastructureEntityReference c = f.node(200, 100);
  // Two nodes in one place pass the check for equal ends because their references differ. The pipe
  // between them has no length, so a fraction of it names no point.
  const InfrastructureEntityReference same = f.node(200, 100);
  const QUuid bent = f.pipe(c, b, {at(600, 100)});
  const QUuid point = f.pipe(c, same);
  struct Case {
    QUuid pipe;
    double position;
    std::optional<model::CoordinateWGS84> coordinate;
  };
  // Positions outside 0 to 1 and NaN are refused, not clamped: 1.2 gives no coordinate, whereas
  // 1.0 gives the end node.
  const Case cases[] = {
      {straight, 0.0, at(200, 300)}, {straight, 1.0, at(600, 300)},  {straight, 1.2, std::nullopt},
      {straight, nan, std::nullopt}, {straight, -0.1, std::nullopt}, {point, 0.5, std::nullopt},
      {bent, 0.0, at(200, 100)},     {bent, 1.0, at(600, 300)},      {QUuid::createUuid(), 0.5, std::nullopt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.position);
    const auto coordinate = f.pipes.coordinateAtPosition(k.pipe, k.position, f.markers);
    // This has to be an ASSERT: the lines below dereference the expected coordinate, which is
    // present only if both sides agree.
    ASSERT_EQ(coordinate.has_value(), k.coordinate.has_value());
    if (coordinate) {
      EXPECT_NEAR(coordinate->longitude_deg, k.coordinate->longitude_deg, 1e-12);
      EXPECT_NEAR(coordinate->latitude_deg, k.coordinate->latitude_deg, 1e-12);
      EXPECT_FALSE(coordinate->altitude_m);
    }
  }
  // Round trip along a bent pipe: the position of a point comes back as that point.
  const MapCanvasPipes::PipePositionHit onBend =
      f.pipes.nearestPositionOnPipe(bent, QPointF(600, 250), f.markers);
  ASSERT_TRUE(onBend.isValid());
  // In pixels the bent pipe is 400 across and then 200 down. The point at y = 250 is 550 of 600
  // along, on the second segment and well past the middle.
  EXPECT_EQ(onBend.segmentIndex, 1);
  EXPECT_GT(onBend.position, 0.5);
  const auto back = f.pipes.coordinateAtPosition(bent, onBend.position, f.markers);
  ASSERT_TRUE(back);
  // Segment 1 runs straight down, so a small error in the position shows up in the latitude. That
  // is why its tolerance is wider than the one for the longitude.
  EXPECT_NEAR(back->latitude_deg, onBend.coordinate.latitude_deg, 1e-6);
  EXPECT_NEAR(back->longitude_deg, onBend.coordinate.longitude_deg, 1e-9);
}

// On the flat map a pipe from 179 to -179 passes the geographic pre-filter near 180, and its
// positions run the short way across the antimeridian.
TEST(CanvasPipes, AcrossTheAntimeridian) {
  MapModel model;
  const QSize size(kWidth, kHeight);
  model.setView(180.0, 0.0, 9.0, size);
  auto widget = canvasWidget();
  MapCanvasFlatProjection projection(&model);
  MapCanvasMarkers markers(&model, widget.get(), nullptr);
  MapCanvasPipes pipes(&model, widget.get());
  markers.setProjection(&projection);
  pipes.setProjection(&projection);
  // The view is centred on 180, and both layers take that as their reference, so that 179 and -179
  // are placed on either side of the centre and not nearly a world apart.
  markers.setWrapReferenceLongitude(180.0);
  pipes.setWrapReferenceLongitude(180.0);
  const InfrastructureEntityReference west = ref(InfrastructureEntity::Junction);
  const InfrastructureEntityReference east = ref(InfrastructureEntity::Junction);
  markers.addMarker(west, {179.0, 0.0, std::nullopt}, QString(), 10);
  markers.addMarker(east, {-179.0, 0.0, std::nullopt}, QString(), 10);
  const InfrastructureEntityReference pipe = ref(InfrastructureEntity::Pipe);
  ASSERT_TRUE(pipes.addPipe(pipe, west, east, {}));
  const QPointF centre = pipes.screenFromWgs84({180.0, 0.0, std::nullopt});
  ASSERT_NEAR(centre.x(), kWidth * 0.5, 1e-6);
  // The pipe lies along the equator, so the vertical offset is the distance to it: at most 3
  // pixels, inside the limit of 7.
  for (const QPointF& point : {centre + QPointF(0, 3), centre + QPointF(-40, -3), centre + QPointF(40, 2)}) {
    EXPECT_EQ(pipes.pipeAt(point, markers), pipe) << point.x();
  }
  const MapCanvasPipes::PipePositionHit hit = pipes.pipePositionAt(centre + QPointF(0, 3), markers);
  ASSERT_TRUE(hit.isValid());
  EXPECT_NEAR(hit.position, 0.5, 1e-3);
  // Halfway may come out as 180 or as -180, which are the same meridian, hence the absolute value.
  EXPECT_NEAR(std::abs(hit.coordinate.longitude_deg), 180.0, 1e-2);
  const auto quarter = pipes.coordinateAtPosition(pipe.uuid, 0.75, markers);
  ASSERT_TRUE(quarter);
  // The short way from 179 to -179 is 2 degrees. Three quarters of it is 1.5, and 179 + 1.5 =
  // 180.5 wraps to -179.5.
  EXPECT_NEAR(quarter->longitude_deg, -179.5, 1e-9);

  // The flat map would round a position that is not a number to some pixel: a drag ignores it.
  ASSERT_TRUE(pipes.addPipeVertex(pipe.uuid, 0, {179.5, 0.0, std::nullopt}));
  ASSERT_TRUE(pipes.startPipeVertexMove(pipe.uuid, 0));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(pipes.updatePipeVertexMove(QPointF(nan, nan)));
  EXPECT_EQ(pipes.pipeVertexCoordinate(pipe.uuid, 0)->longitude_deg, 179.5);
  EXPECT_FALSE(pipes.pipePositionAt(QPointF(nan, nan), markers).isValid());
}

TEST(CanvasPipes, RemovalAndSelection) {
  PipesFixture f;
  const InfrastructureEntityReference a = f.node(100, 100);
  const InfrastructureEntityReference b = f.node(200, 100);
  const InfrastructureEntityReference c = f.node(300, 100);
  const QUuid ab = f.pipe(a, b);
  const QUuid bc = f.pipe(b, c);
  const QUuid ac = f.pipe(a, c);
  const QUuid ca = f.pipe(c, a);
  QSignalSpy updates(&f.pipes, &MapCanvasPipes::signalCanvasUpdateRequested);

  // Both ends must be in the set: ab qualifies, while bc and ac touch just one of the two nodes.
  f.pipes.selectPipesWithSelectedEndpoints({a.uuid, b.uuid});
  EXPECT_EQ(f.pipes.selectedPipeUuids(), QList<QUuid>({ab}));
  EXPECT_TRUE(f.pipes.togglePipe(bc));
  EXPECT_EQ(f.pipes.selectedPipeUuids(), QList<QUuid>({ab, bc}));
  EXPECT_EQ(f.pipes.selectPipe(ca)->uuid, ca);
  EXPECT_FALSE(f.pipes.selectPipe(QUuid::createUuid()));
  EXPECT_EQ(f.pipes.connectedPipeUuids({b.uuid}), QList<QUuid>({ab, bc}));
  // Results follow the order in which the pipes were added, not the order of the query, and a pipe
  // with both ends in the set, such as ac, is listed once.
  EXPECT_EQ(f.pipes.connectedPipeUuids({a.uuid, c.uuid}), QList<QUuid>({ab, bc, ac, ca}));
  EXPECT_EQ(updates.count(), 2);
  f.pipes.clearSelection();
  EXPECT_FALSE(f.pipes.hasSelection());

  // A node's removal takes every pipe touching it; the others keep their order and index.
  f.pipes.removeConnectedToUuid(a.uuid);
  ASSERT_EQ(f.pipes.pipes().size(), 1);
  // Removing a takes ab, ac and ca. The pipe bc moves from index 1 to 0, so the lookup by UUID has
  // to be rebuilt with the list.
  EXPECT_EQ(f.pipes.pipeIndexByUuid(bc), 0);
  EXPECT_EQ(f.pipes.pipeIndexByUuid(ab), -1);
  // The count rose by one although three pipes went, so a removal does not signal once per pipe.
  EXPECT_EQ(updates.count(), 3);
  f.pipes.removeConnectedToUuid(QUuid());
  EXPECT_EQ(updates.count(), 3);
  f.pipes.removeConnectedToUuid(bc);  // a pipe's own UUID is no node
  EXPECT_EQ(f.pipes.pipes().size(), 1);

  // A repeated UUID: the index names the later item; removal takes that one and re-indexes.
  const InfrastructureEntityReference repeated = ref(InfrastructureEntity::Pipe);
  ASSERT_TRUE(f.pipes.addPipe(repeated, a, b, {at(150, 50)}));
  ASSERT_TRUE(f.pipes.addPipe(repeated, b, c, {at(250, 50)}));
  EXPECT_EQ(f.pipes.geometryByUuid(repeated.uuid)->startNode, b);
  EXPECT_TRUE(f.pipes.removePipe(repeated.uuid));
  EXPECT_EQ(f.pipes.geometryByUuid(repeated.uuid)->startNode, a);
  // The list was bc, repeated a-b, repeated b-c. With index 2 removed, the UUID must lead to the
  // earlier item at 1 and not be lost.
  EXPECT_EQ(f.pipes.pipeIndexByUuid(repeated.uuid), 1);
  EXPECT_TRUE(f.pipes.removePipe(repeated.uuid));
  EXPECT_FALSE(f.pipes.removePipe(repeated.uuid));
  EXPECT_FALSE(f.pipes.setIntermediateVertices(repeated.uuid, {}));
  // An unknown pipe reads as an empty list, just like a straight one, so a caller that must tell
  // them apart needs another query.
  EXPECT_TRUE(f.pipes.intermediateVertices(repeated.uuid).isEmpty());

  f.pipes.clear();
  EXPECT_TRUE(f.pipes.pipes().isEmpty());
  EXPECT_EQ(f.pipes.pipeByUuid(bc), nullptr);
}

}  // namespace
}  // namespace velto::map
