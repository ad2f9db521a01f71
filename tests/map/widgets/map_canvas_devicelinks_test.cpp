/*
 * Exercises the canvas layer for pumps and valves, devices joined to two nodes by a leg on either
 * side of their centre. Nodes live in MapCanvasMarkers, while MapCanvasDeviceLinks holds the node
 * references and the centre, so leg hits and placement are given the markers to find the nodes.
 * Positions are written in canvas pixels and turned into coordinates by at(), and the linear
 * projection maps them back, which lets expected distances be worked out by hand. The tests cover
 * accepted records, hits, placement by two clicks, moves and removal.
 */
#include <velto/map/map_canvas_devicelinks.h>
#include <velto/map/map_canvas_markers.h>
#include <velto/map/map_canvas_projection.h>
#include <velto/map/map_entity_pixmap_renderer.h>
#include <velto/map/map_model.h>

#include "map_canvas_test_support.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>

namespace velto::map {
namespace {

using namespace canvas_test;

const QString kPumpIcon = QStringLiteral(":/icon/pump.png");

// Markers and links share one model, widget, renderer and projection, so a node and a leg end at
// the same coordinate fall on the same pixel. The two are declared last because they hold pointers
// to the members above them.
struct LinksFixture {
  MapModel model;
  std::unique_ptr<QWidget> widget = canvasWidget();
  MapEntityPixmapRenderer renderer;
  LinearProjection projection;
  MapCanvasMarkers markers{&model, widget.get(), &renderer};
  MapCanvasDeviceLinks links{&model, widget.get(), &renderer};

  LinksFixture() {
    markers.setProjection(&projection);
    links.setProjection(&projection);
  }
  InfrastructureEntityReference node(double x, double y,
                                     InfrastructureEntity kind = InfrastructureEntity::Junction) {
    const InfrastructureEntityReference reference = ref(kind);
    markers.addMarker(reference, at(x, y), QString(), 20);
    return reference;
  }
  // A refused link is reported as a test failure, yet the reference is still returned. The pump
  // icon is used for valves as well: the kind comes from the reference, not from the picture.
  InfrastructureEntityReference link(const InfrastructureEntityReference& from,
                                     const InfrastructureEntityReference& to, double cx, double cy,
                                     InfrastructureEntity kind = InfrastructureEntity::Pump) {
    const InfrastructureEntityReference reference = ref(kind);
    EXPECT_TRUE(links.addDeviceLink(reference, {from, to, at(cx, cy)}, kPumpIcon, 20));
    return reference;
  }
};

TEST(CanvasDeviceLinks, AddRejectsBadRecords) {
  LinksFixture f;
  const InfrastructureEntityReference a = f.node(100, 100);
  const InfrastructureEntityReference b = f.node(300, 100);
  const InfrastructureEntityReference demand = f.node(200, 200, InfrastructureEntity::DemandPoint);
  // A reference with a valid kind but a null UUID counts as no node.
  const InfrastructureEntityReference none{InfrastructureEntity::Junction, QUuid()};
  struct Case {
    const char* name;
    InfrastructureEntityReference reference;
    InfrastructureEntityReference from;
    InfrastructureEntityReference to;
  };
  // Each row breaks one rule and is otherwise a usable record, so a wrongly accepted row points at
  // the rule that is not applied.
  const Case cases[] = {
      {"null from", ref(InfrastructureEntity::Pump), none, b},
      {"null to", ref(InfrastructureEntity::Pump), a, none},
      {"equal nodes", ref(InfrastructureEntity::Pump), a, a},
      {"null link", {InfrastructureEntity::Valve, QUuid()}, a, b},
      {"demand-point from", ref(InfrastructureEntity::Pump), demand, b},
      {"demand-point to", ref(InfrastructureEntity::Pump), a, demand},
      {"a pipe", ref(InfrastructureEntity::Pipe), a, b},
  };
  QSignalSpy updates(&f.links, &MapCanvasDeviceLinks::signalCanvasUpdateRequested);
  for (const Case& c : cases) {
    EXPECT_FALSE(f.links.addDeviceLink(c.reference, {c.from, c.to, at(200, 100)}, kPumpIcon, 30)) << c.name;
  }
  EXPECT_EQ(updates.count(), 0);
  // The refused calls passed a width of 30, which must not stick: the width keeps its initial 10
  // until an accepted link sets it to 20.
  EXPECT_EQ(f.links.entityWidth(), 10);
  const InfrastructureEntityReference valve = f.link(a, b, 200, 100, InfrastructureEntity::Valve);
  EXPECT_EQ(updates.count(), 1);
  EXPECT_EQ(f.links.entityWidth(), 20);
  EXPECT_EQ(f.links.markerByUuid(valve.uuid)->reference, valve);
  // One item in total, so none of the refused records was left behind.
  EXPECT_EQ(f.links.markers().size(), 1);
}

TEST(CanvasDeviceLinks, LegAndIconHits) {
  LinksFixture f;
  const InfrastructureEntityReference a = f.node(100, 300);
  const InfrastructureEntityReference b = f.node(500, 300);
  const InfrastructureEntityReference pump = f.link(a, b, 300, 200);
  // Leg a -> centre runs from (100, 300) to (300, 200); the point 7 px off its middle along the
  // normal (1, 2)/sqrt(5) is at the limit.
  const QPointF middle(200, 250);
  const double s5 = std::sqrt(5.0);
  struct Case {
    QPointF point;
    bool hit;
  };
  // The limit is 7 px and includes 7 itself. It also reaches around the ends of a leg: (93, 300)
  // is 7 px to the left of the first node and hits, (92.99, 300) is 7.01 px away and misses. (300,
  // 193) lies 7 px above the centre, where the two legs meet.
  const Case cases[] = {
      {middle + QPointF(7 / s5, 14 / s5), true},
      {middle + QPointF(7.01 / s5, 14.02 / s5), false},
      {QPointF(93, 300), true},
      {QPointF(92.99, 300), false},
      {QPointF(507, 300), true},
      {QPointF(300, 193), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x() << ", " << c.point.y());
    EXPECT_EQ(f.links.linkAt(c.point, f.markers).has_value(), c.hit);
  }
  // Equally near legs: the later item; overlapping icons: the later one.
  const InfrastructureEntityReference valve = f.link(b, a, 300, 200, InfrastructureEntity::Valve);
  EXPECT_EQ(f.links.linkAt(QPointF(400, 252), f.markers), valve);
  const QRectF icon = f.links.markerRect(*f.links.markerByUuid(pump.uuid));
  // Asserted because the miss further down steps aside by one icon width; with a width of zero
  // that would be the same point again.
  ASSERT_GT(icon.width(), 0.0);
  EXPECT_NEAR(icon.center().x(), 300.0, 1e-9);
  EXPECT_EQ(f.links.markerAt(QPointF(300, 200)), valve);
  // One full width from the centre is half a width beyond the icon's edge.
  EXPECT_FALSE(f.links.markerAt(QPointF(300, 200) + QPointF(icon.width(), 0)));

  // A link whose node has no marker has no legs, but its icon is still found.
  const InfrastructureEntityReference loose = f.link(a, ref(InfrastructureEntity::Tank), 600, 500);
  EXPECT_FALSE(f.links.linkAt(QPointF(600, 500), f.markers));
  EXPECT_EQ(f.links.markerAt(QPointF(600, 500)), loose);

  // Comparisons with NaN are false, so a check that only rejects points lying too far away would
  // let them through. Both lookups have to refuse them.
  const double nan = std::nan("");
  EXPECT_FALSE(f.links.markerAt(QPointF(nan, nan)));
  EXPECT_FALSE(f.links.linkAt(QPointF(nan, 250), f.markers));
  // Centres the projection cannot show are never hit; nor is anything without a renderer.
  f.projection.hiddenAboveLatitude = 0.05;
  EXPECT_FALSE(f.links.markerAt(QPointF(300, 200)));
  // This point is the middle of a leg. With the centre hidden the leg has lost one end, so it
  // cannot be hit either.
  EXPECT_FALSE(f.links.linkAt(QPointF(200, 250), f.markers));
  MapCanvasDeviceLinks bare(&f.model, f.widget.get(), nullptr);
  EXPECT_FALSE(bare.markerAt(QPointF(300, 200)));
  // Without a renderer there is no icon size, so the rectangle is empty even for a record that
  // another instance displays.
  EXPECT_EQ(bare.markerRect(*f.links.markerByUuid(pump.uuid)), QRectF());
}

TEST(CanvasDeviceLinks, TwoClickPlacement) {
  LinksFixture f;
  const InfrastructureEntityReference a = f.node(100, 300);
  const InfrastructureEntityReference b = f.node(500, 100, InfrastructureEntity::Reservoir);
  const InfrastructureEntityReference demand = f.node(300, 300, InfrastructureEntity::DemandPoint);
  const InfrastructureEntityReference pump = ref(InfrastructureEntity::Pump);
  struct Step {
    const char* name;
    QUuid node;
    DeviceLinkAnchorResult result;
    QUuid startAfter;
  };
  // The steps run in order on one object, each starting from the state the previous one left. A
  // null UUID in the last column means that no placement is waiting for its second node.
  const Step steps[] = {
      {"a demand point", demand.uuid, DeviceLinkAnchorResult::Rejected, QUuid()},
      {"an unknown node", QUuid::createUuid(), DeviceLinkAnchorResult::Rejected, QUuid()},
      {"the first node", a.uuid, DeviceLinkAnchorResult::StartNodeSet, a.uuid},
      {"the start node again", a.uuid, DeviceLinkAnchorResult::Rejected, a.uuid},
      {"a demand point while waiting", demand.uuid, DeviceLinkAnchorResult::Rejected, a.uuid},
      {"the second node", b.uuid, DeviceLinkAnchorResult::LinkCreated, QUuid()},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(f.links.anchor(pump, s.node, f.markers, kPumpIcon, 20), s.result);
    // A refusal changes nothing: before the first node there is still no start, and while waiting
    // the start stays as it was. Creating the link clears it, so the next click begins a new
    // placement.
    EXPECT_EQ(f.links.startNodeUuid(), s.startAfter);
    EXPECT_EQ(f.links.hasStartNode(), !s.startAfter.isNull());
  }
  // On the flat map the centre is halfway between the nodes as drawn.
  const auto geometry = f.links.geometryByUuid(pump.uuid);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->from, a);
  EXPECT_EQ(geometry->to, b);
  // The nodes are drawn at (100, 300) and (500, 100), so the centre is at ((100 + 500) / 2, (300 +
  // 100) / 2) = (300, 200).
  EXPECT_DOUBLE_EQ(geometry->center.longitude_deg, at(300, 200).longitude_deg);
  EXPECT_DOUBLE_EQ(geometry->center.latitude_deg, at(300, 200).latitude_deg);
  EXPECT_FALSE(f.links.completionGeometry(b.uuid, f.markers));  // no placement under way

  // A second node that cannot be projected leaves the placement waiting.
  f.links.anchor(ref(InfrastructureEntity::Valve), b.uuid, f.markers, kPumpIcon, 20);
  // Nodes are hidden after the first click was accepted, so it is the completion that fails and
  // not the start. The start node is kept, and clearPlacement() is what ends the waiting.
  f.projection.hiddenAboveLatitude = 0.1;
  EXPECT_EQ(f.links.anchor(ref(InfrastructureEntity::Valve), a.uuid, f.markers, kPumpIcon, 20),
            DeviceLinkAnchorResult::Rejected);
  EXPECT_EQ(f.links.startNodeUuid(), b.uuid);
  f.links.clearPlacement();
  EXPECT_FALSE(f.links.hasStartNode());
}

// On the globe the centre is the geographic midpoint on the shorter arc.
TEST(CanvasDeviceLinks, GlobeCompletionAcrossTheAntimeridian) {
  LinksFixture f;
  // Passing false makes the projection act as a globe. Only the links get it; the markers merely
  // supply the nodes' coordinates here.
  LinearProjection globe(false);
  f.links.setProjection(&globe);
  struct Case {
    double fromLongitude;
    double toLongitude;
    double centre;
  };
  // From 179 to -179 the shorter way is 2 degrees across the antimeridian, so the middle is 179 +
  // 1 = 180, given as -180; a plain average would yield 0, on the far side of the globe. The last
  // row does not cross it and is the ordinary average, (10 + 30) / 2 = 20.
  const Case cases[] = {
      {179.0, -179.0, -180.0}, {-179.0, 179.0, -180.0}, {170.0, -170.0, -180.0}, {10.0, 30.0, 20.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fromLongitude);
    const InfrastructureEntityReference from = ref(InfrastructureEntity::Junction);
    const InfrastructureEntityReference to = ref(InfrastructureEntity::Tank);
    f.markers.addMarker(from, {c.fromLongitude, 10.0, 5.0}, QString(), 20);
    f.markers.addMarker(to, {c.toLongitude, 20.0, std::nullopt}, QString(), 20);
    // Each case stops after its first node, so the start is still set when the next one begins.
    // Without this call that case's first node would be taken as the second.
    f.links.clearPlacement();
    ASSERT_EQ(f.links.anchor(ref(InfrastructureEntity::Pump), from.uuid, f.markers, kPumpIcon, 20),
              DeviceLinkAnchorResult::StartNodeSet);
    const auto geometry = f.links.completionGeometry(to.uuid, f.markers);
    ASSERT_TRUE(geometry);
    EXPECT_DOUBLE_EQ(geometry->center.longitude_deg, c.centre);
    EXPECT_DOUBLE_EQ(geometry->center.latitude_deg, 15.0);
    // The centre gets no altitude, although the first node has one of 5.
    EXPECT_FALSE(geometry->center.altitude_m);
  }
}

TEST(CanvasDeviceLinks, MovesAndRemoval) {
  LinksFixture f;
  const InfrastructureEntityReference a = f.node(100, 300);
  const InfrastructureEntityReference b = f.node(500, 300);
  const InfrastructureEntityReference c = f.node(500, 100);
  const InfrastructureEntityReference ab = f.link(a, b, 300, 300);
  const InfrastructureEntityReference bc = f.link(b, c, 500, 200, InfrastructureEntity::Valve);
  const InfrastructureEntityReference ca = f.link(c, a, 300, 200);
  // The link between c and a does not touch b and is left out. The others come in the order they
  // were added.
  EXPECT_EQ(f.links.connectedLinkUuids({b.uuid}), QList<QUuid>({ab.uuid, bc.uuid}));

  // Created after the links were added, so the counts below start from zero with the moves.
  QSignalSpy updates(&f.links, &MapCanvasDeviceLinks::signalCanvasUpdateRequested);
  struct Move {
    model::CoordinateWGS84 from;
    double dLon;
    double dLat;
    double lon;
    double lat;
  };
  // Longitude wraps and latitude is held at the Web Mercator limit: 179.5 + 1 = 180.5 becomes
  // -179.5, and 85 + 1 = 86 becomes 85.05112878. The second row does the same in the other
  // direction, with -181 becoming 179. The altitude, present or absent, is carried over unchanged.
  const Move moves[] = {{{179.5, 85.0, 7.0}, 1.0, 1.0, -179.5, 85.05112878},
                        {{-179.0, -85.0, std::nullopt}, -2.0, -1.0, 179.0, -85.05112878}};
  for (const Move& m : moves) {
    ASSERT_TRUE(f.links.setCenterCoordinate(ab.uuid, m.from));
    ASSERT_TRUE(f.links.moveCenterByDelta(ab.uuid, m.dLon, m.dLat));
    const model::CoordinateWGS84 centre = f.links.geometryByUuid(ab.uuid)->center;
    EXPECT_DOUBLE_EQ(centre.longitude_deg, m.lon);
    EXPECT_DOUBLE_EQ(centre.latitude_deg, m.lat);
    EXPECT_EQ(centre.altitude_m, m.from.altitude_m);
  }
  // Both come from setCenterCoordinate(), one per row.
  EXPECT_EQ(updates.count(), 2);  // the delta moves redraw once for the whole selection
  EXPECT_FALSE(f.links.setCenterCoordinate(QUuid::createUuid(), {}));
  EXPECT_FALSE(f.links.moveCenterByDelta(QUuid::createUuid(), 1, 1));
  EXPECT_TRUE(f.links.updateMove(bc.uuid, QPointF(450, 150)));
  EXPECT_DOUBLE_EQ(f.links.geometryByUuid(bc.uuid)->center.longitude_deg, at(450, 150).longitude_deg);
  EXPECT_FALSE(f.links.updateMove(bc.uuid, QPointF(std::nan(""), 0)));
  EXPECT_FALSE(f.links.updateMove(QUuid::createUuid(), QPointF(450, 150)));
  // One more than before, from the successful updateMove(). The calls with an unknown UUID or a
  // NaN position returned false without asking for a redraw.
  EXPECT_EQ(updates.count(), 3);

  // The start node's removal cancels the placement; a link's own UUID removes just that link.
  ASSERT_EQ(f.links.anchor(ref(InfrastructureEntity::Pump), a.uuid, f.markers, kPumpIcon, 20),
            DeviceLinkAnchorResult::StartNodeSet);
  // Both links that end at this node go as well, leaving the one between b and c.
  f.links.removeConnectedToUuid(a.uuid);
  EXPECT_FALSE(f.links.hasStartNode());
  ASSERT_EQ(f.links.items().size(), 1);
  EXPECT_EQ(f.links.items()[0].reference, bc);
  // This link was second in the list and is now first, so the lookup by UUID has to follow the
  // shift.
  EXPECT_EQ(f.links.markerByUuid(bc.uuid)->reference, bc);
  EXPECT_FALSE(f.links.geometryByUuid(ca.uuid));
  f.links.removeConnectedToUuid(bc.uuid);
  EXPECT_TRUE(f.links.items().isEmpty());
  // A null UUID matches nothing, so nothing is removed and no redraw is requested.
  const int before = static_cast<int>(updates.count());
  f.links.removeConnectedToUuid(QUuid());
  EXPECT_EQ(updates.count(), before);

  // A repeated UUID keeps both items; lookups give the newer one.
  const InfrastructureEntityReference twice = ref(InfrastructureEntity::Pump);
  ASSERT_TRUE(f.links.addDeviceLink(twice, {a, b, at(1, 1)}, kPumpIcon, 20));
  ASSERT_TRUE(f.links.addDeviceLink(twice, {b, c, at(2, 2)}, kPumpIcon, 20));
  EXPECT_EQ(f.links.items().size(), 2);
  // The newer record starts at b and the older one at a, which shows which of the two was
  // returned.
  EXPECT_EQ(f.links.geometryByUuid(twice.uuid)->from, b);
  f.links.clear();
  EXPECT_TRUE(f.links.items().isEmpty());
  // Clearing drops the lookup entries together with the items, including a UUID that was added
  // twice.
  EXPECT_FALSE(f.links.markerByUuid(twice.uuid));
}

}  // namespace
}  // namespace velto::map
