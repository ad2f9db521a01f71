#pragma once

// The eye pose of the panorama tests and benchmark: standing at a geodetic point, looking at an
// azimuth (degrees clockwise from north) and an elevation above the horizon, the screen's top
// towards the zenith.

#include <velto/map/geo_wgs84_ellipsoid.h>
#include <velto/map/map_globe_picking.h>

#include <QQuaternion>
#include <QVector3D>

#include <cmath>

namespace velto::map::test {

inline MapGlobeEyePose panoramaEyePose(double longitude, double latitude, double height, double azimuthDeg,
                                       double elevationDeg) {
  const GeoWgs84Ellipsoid::LocalFrame local =
      GeoWgs84Ellipsoid::localFrameAtGeodetic(longitude, latitude, height);
  const double a = azimuthDeg * M_PI / 180.0, e = elevationDeg * M_PI / 180.0;
  const QVector3D ahead = local.north * float(std::cos(a)) + local.east * float(std::sin(a));
  const QVector3D right = local.east * float(std::cos(a)) - local.north * float(std::sin(a));
  const QVector3D forward = ahead * float(std::cos(e)) + local.up * float(std::sin(e));
  const QVector3D up = local.up * float(std::cos(e)) - ahead * float(std::sin(e));
  const GeoWgs84Ellipsoid::EcefPositionD eye =
      GeoWgs84Ellipsoid::geodeticToEcefD(longitude, latitude, height);
  MapGlobeEyePose pose;
  pose.eyeX = eye.x;
  pose.eyeY = eye.y;
  pose.eyeZ = eye.z;
  pose.orientation = QQuaternion::fromAxes(right, up, -forward);
  return pose;
}

}  // namespace velto::map::test
