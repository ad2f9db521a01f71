#pragma once

// Small hand-made network snapshots for the globe network scene's tests, and an ECEF conversion
// of their own so that expected positions do not come from the code under test.

#include <velto/app/network_render_snapshot.h>
#include <velto/map/geo_wgs84_ellipsoid.h>

#include <GeographicLib/Geocentric.hpp>

#include <QUuid>
#include <QVector3D>

#include <initializer_list>
#include <utility>

namespace velto::map::globe_test {

using app::InfrastructureEntity;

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
  GeographicLib::Geocentric::WGS84().Forward(lat, lon, h, p.x, p.y, p.z);
  return p;
}

inline QVector3D relative(const GeoWgs84Ellipsoid::EcefPositionD& p,
                          const GeoWgs84Ellipsoid::EcefPositionD& o) {
  return QVector3D(float(p.x - o.x), float(p.y - o.y), float(p.z - o.z));
}

// The ellipsoid normal at a geodetic point.
inline QVector3D up(double lon, double lat) {
  const double d = 0.017453292519943295;
  return QVector3D(float(std::cos(lat * d) * std::cos(lon * d)), float(std::cos(lat * d) * std::sin(lon * d)),
                   float(std::sin(lat * d)));
}

}  // namespace velto::map::globe_test
