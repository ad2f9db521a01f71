#pragma once

// Picking on the globe: the world ray through a screen point for the map model's globe camera,
// and the ray-triangle, ray-sphere and nearest-hit tests of hit testing. Pure; no allocation.

#include <velto/map/geo_wgs84_ellipsoid.h>

#include <QPointF>
#include <QQuaternion>
#include <QSize>
#include <QVector3D>

#include <optional>

namespace velto::map {

// An explicit camera pose that replaces the orbit camera when present.
struct MapGlobeEyePose {
  double eyeX = 0.0;
  double eyeY = 0.0;
  double eyeZ = 0.0;
  QQuaternion orientation;
  double zoomFactor = 1.0;
};

struct MapGlobeScreenRayParameters {
  double longitude = 0.0;
  double latitude = 0.0;
  double yaw = 0.0;
  double pitch = 0.0;
  double distance = 0.0;
  double verticalOffset = 0.0;
  double collisionLift = 0.0;
  double verticalFieldOfView = 45.0;
  std::optional<MapGlobeEyePose> eyePose;
};

struct MapGlobeScreenRay {
  GeoWgs84Ellipsoid::EcefPositionD origin;
  QVector3D direction;
};

bool mapGlobeBuildScreenRay(const QPointF& point, const QSize& size,
                            const MapGlobeScreenRayParameters& parameters, MapGlobeScreenRay* ray);
// Two-sided; a hit on an edge counts.
bool mapGlobeRayTriangleIntersectionDistance(const QVector3D& origin, const QVector3D& direction,
                                             const QVector3D& v0, const QVector3D& v1, const QVector3D& v2,
                                             double* distance);
// The parameter is in units of the direction's length.
bool mapGlobeRaySphereIntersectionDistance(const QVector3D& origin, const QVector3D& direction,
                                           const QVector3D& centre, double radius, double* distance);
// Keeps the first of equal hits.
bool mapGlobeUpdateNearestHitDistance(double candidate, double* nearest);

}  // namespace velto::map
