/*
 * Builds small network snapshots by hand, plus reference positions and normals to compare a globe
 * scene with. Nodes and links are made from a render id and a kind, and both the display name and
 * the uuid follow from these, so a test can work out an entity's uuid again without keeping the
 * object. The bad-input cases each change a snapshot in place and rely on the element order of the
 * base snapshot.
 */
#pragma once

// Small hand-made network snapshots for the globe network scene's tests, and an ECEF conversion
// of their own so that expected positions do not come from the code under test.

#include <velto/app/network_render_snapshot.h>
#include <velto/map/geo_wgs84_ellipsoid.h>

#include <GeographicLib/Geocentric.hpp>

#include <QUuid>
#include <QVector3D>

#include <QtNumeric>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace velto::map::globe_test {

using app::InfrastructureEntity;

// The same kind and render id give the same uuid on every run. Nodes and links number separately,
// so junction 1 and pipe 1 share a render id, and the kind in the second field keeps their uuids
// apart.
inline QUuid entityUuid(InfrastructureEntity kind, quint32 renderId) {
  return QUuid(renderId, quint16(kind), 0x91, 1, 2, 3, 4, 5, 6, 7, 8);
}

inline app::NetworkRenderNode node(quint32 id, InfrastructureEntity kind, double lon, double lat,
                                   double elevation = 0.0) {
  app::NetworkRenderNode n;
  n.renderId = id;
  n.id = QStringLiteral("N%1").arg(id);
  n.uuid = entityUuid(kind, id);
  n.kind = kind;
  n.coordinate.longitude_deg = lon;
  n.coordinate.latitude_deg = lat;
  n.elevationM = elevation;
  return n;
}

// Points are (longitude, latitude) pairs. The end ids are stored unchecked, and without elevations
// the elevation list stays empty instead of being filled with zeros.
inline app::NetworkRenderLink link(quint32 id, InfrastructureEntity kind, quint32 from, quint32 to,
                                   std::initializer_list<std::pair<double, double>> points,
                                   std::initializer_list<double> elevations = {}) {
  app::NetworkRenderLink l;
  l.renderId = id;
  l.id = QStringLiteral("L%1").arg(id);
  l.uuid = entityUuid(kind, id);
  l.kind = kind;
  l.fromNodeRenderId = from;
  l.toNodeRenderId = to;
  for (const auto& [lon, lat] : points) {
    model::CoordinateWGS84 c;
    c.longitude_deg = lon;
    c.latitude_deg = lat;
    l.points.append(c);
  }
  for (double e : elevations) {
    l.pointElevationsM.append(e);
  }
  return l;
}

inline model::CoordinateWGS84 coordinate(double lon, double lat) {
  model::CoordinateWGS84 c;
  c.longitude_deg = lon;
  c.latitude_deg = lat;
  return c;
}

inline GeoWgs84Ellipsoid::EcefPositionD ecef(double lon, double lat, double h) {
  GeoWgs84Ellipsoid::EcefPositionD p;
  // GeographicLib takes latitude before longitude, the reverse of this function's own order.
  GeographicLib::Geocentric::WGS84().Forward(lat, lon, h, p.x, p.y, p.z);
  return p;
}

inline QVector3D relative(const GeoWgs84Ellipsoid::EcefPositionD& p,
                          const GeoWgs84Ellipsoid::EcefPositionD& o) {
  // Subtract in double and narrow afterwards: near 6,378,137 m neighbouring floats are 0.5 m
  // apart, so narrowing first would lose the small offsets.
  return QVector3D(float(p.x - o.x), float(p.y - o.y), float(p.z - o.z));
}

// The ellipsoid normal at a geodetic point.
inline QVector3D up(double lon, double lat) {
  // Radians per degree. Longitude 0, latitude 0 gives (1, 0, 0).
  const double d = 0.017453292519943295;
  return QVector3D(float(std::cos(lat * d) * std::cos(lon * d)), float(std::cos(lat * d) * std::sin(lon * d)),
                   float(std::sin(lat * d)));
}

// A pipe, a pump, a tank, a junction and a demand point with its connection: the base the bad
// inputs below spoil, one kind of fault each.
inline app::NetworkRenderSnapshot globeBadInputBase() {
  app::NetworkRenderSnapshot s;
  s.geometryRevision = 1;
  // The cases address elements by index: nodes[0] is the junction, nodes[1] the tank, links[0] the
  // three-vertex pipe and links[1] the pump. Keep this order when adding entities.
  s.nodes = {node(1, InfrastructureEntity::Junction, 10.0, 50.0, 5.0),
             node(2, InfrastructureEntity::Tank, 10.01, 50.0, 5.0),
             node(3, InfrastructureEntity::DemandPoint, 10.002, 50.002, qQNaN())};
  s.links = {
      link(1, InfrastructureEntity::Pipe, 1, 2, {{10.0, 50.0}, {10.005, 50.001}, {10.01, 50.0}}, {5, 5, 5}),
      link(2, InfrastructureEntity::Pump, 2, 1, {{10.01, 50.0}, {10.0, 50.0}}, {5, 5})};
  app::NetworkRenderDemandPointAttachment a;
  a.demandPointRenderId = 3;
  a.demandPointUuid = entityUuid(InfrastructureEntity::DemandPoint, 3);
  a.demandPointCoordinate = coordinate(10.002, 50.002);
  a.targetCoordinate = coordinate(10.0, 50.0);
  s.demandPointAttachments = {a};
  return s;
}

struct GlobeBadInputCase {
  const char* name;
  std::function<void(app::NetworkRenderSnapshot&)> mutate;
};

// Give each case a fresh base: the changes would otherwise add up, and after the empty snapshot
// the indexed accesses would be out of range.
inline std::vector<GlobeBadInputCase> globeBadInputCases() {
  return {
      {"NaN coordinates",
       [](auto& s) {
         s.nodes[0].coordinate.longitude_deg = qQNaN();
         s.links[0].points[1].latitude_deg = qQNaN();
         s.demandPointAttachments[0].targetCoordinate.latitude_deg = qQNaN();
       }},
      {"infinite coordinates",
       [](auto& s) {
         s.nodes[1].coordinate.latitude_deg = qInf();
         s.links[1].points[0].longitude_deg = -qInf();
       }},
      {"latitude beyond the pole", [](auto& s) { s.links[0].points[1].latitude_deg = 135.0; }},
      {"NaN and infinite elevations",
       [](auto& s) {
         s.nodes[0].elevationM = qQNaN();
         s.nodes[1].elevationM = qInf();
         // Still three entries, one per pipe vertex, so only the values are bad and not the
         // length.
         s.links[0].pointElevationsM = {qQNaN(), qInf(), -qInf()};
         s.demandPointAttachments[0].targetElevationM = qQNaN();
       }},
      {"stray (0, 0) vertices", [](auto& s) { s.links[0].points[1] = coordinate(0.0, 0.0); }},
      {"spans over 1,000 km", [](auto& s) { s.links[1].points[0] = coordinate(-170.0, -60.0); }},
      {"one-vertex links", [](auto& s) { s.links[0].points = {coordinate(10.0, 50.0)}; }},
      {"duplicate render ids",
       [](auto& s) {
         // Junction and tank now both answer to 1, and the links' end id 2 matches no node.
         s.nodes[1].renderId = 1;
         s.links[1].renderId = 1;
       }},
      {"zero render ids",
       [](auto& s) {
         // The links keep 1 as an end id, which now names no node.
         s.nodes[0].renderId = 0;
         s.links[0].renderId = 0;
         s.demandPointAttachments[0].demandPointRenderId = 0;
       }},
      {"unknown kinds",
       [](auto& s) {
         s.nodes[1].kind = InfrastructureEntity(42);
         s.links[1].kind = InfrastructureEntity(99);
       }},
      {"empty snapshot", [](auto& s) { s = {}; }},
  };
}

}  // namespace velto::map::globe_test
