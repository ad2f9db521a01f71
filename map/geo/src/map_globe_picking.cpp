/*
 * Builds the world ray through a screen point, from the orbit camera or from an explicit eye pose,
 * and measures how far along a ray a triangle or sphere is hit. Outputs are written only on
 * success. Hit distances count in lengths of the direction vector, so the nearest-hit update can
 * compare them only when they come from the same ray.
 */
#include <velto/map/map_globe_picking.h>

#include <cmath>

#include <velto/map/geo_angles.h>

namespace velto::map {

namespace {

bool finitePoint(const QPointF& point) {
  return std::isfinite(point.x()) && std::isfinite(point.y());
}

}  // namespace

bool mapGlobeBuildScreenRay(const QPointF& point, const QSize& size, const MapGlobeScreenRayParameters& p,
                            MapGlobeScreenRay* ray) {
  // The field of view must lie strictly between 0 and 180 degrees, because the tangent of its half
  // is 0 at one end and unbounded at the other.
  if (ray == nullptr || size.width() < 0 || size.height() < 0 || !finitePoint(point) ||
      !std::isfinite(p.verticalFieldOfView) || p.verticalFieldOfView <= 0.0 ||
      p.verticalFieldOfView >= 180.0) {
    return false;
  }
  if (!p.eyePose) {
    // The target itself serves as origin, so the basis holds small numbers and its float
    // directions do not suffer from earth-sized coordinates.
    const GeoWgs84Ellipsoid::EcefPositionD origin =
        GeoWgs84Ellipsoid::geodeticToEcefD(p.longitude, p.latitude, p.verticalOffset);
    const GeoWgs84Ellipsoid::OrbitCameraBasis basis = GeoWgs84Ellipsoid::orbitCameraBasisRelativeToOrigin(
        p.longitude, p.latitude, p.yaw, p.pitch, p.distance, p.verticalOffset, origin, p.collisionLift);
    QVector3D direction;
    if (!GeoWgs84Ellipsoid::screenRayDirection(basis, point, size, p.verticalFieldOfView, &direction)) {
      return false;
    }
    // The eye is computed again in double precision, since the one in the basis is a float
    // relative to the target.
    ray->origin = GeoWgs84Ellipsoid::orbitCameraEyeEcefD(p.longitude, p.latitude, p.yaw, p.pitch, p.distance,
                                                         p.verticalOffset, p.collisionLift);
    ray->direction = direction;
    return true;
  }
  const MapGlobeEyePose& pose = *p.eyePose;
  const double t = std::tan(p.verticalFieldOfView * kDegToRad / 2.0);
  const double w = size.width();
  const double h = size.height();
  // The camera looks along its own -z axis with x right and y up; screen y grows downward, hence
  // the swapped signs. Dividing both by the height keeps the field of view vertical.
  const QVector3D camera(float((2.0 * point.x() - w) / h * t), float((h - 2.0 * point.y()) / h * t), -1.0f);
  ray->origin = {pose.eyeX, pose.eyeY, pose.eyeZ};
  ray->direction = pose.orientation.rotatedVector(camera).normalized();
  return true;
}

bool mapGlobeRayTriangleIntersectionDistance(const QVector3D& origin, const QVector3D& direction,
                                             const QVector3D& v0, const QVector3D& v1, const QVector3D& v2,
                                             double* distance) {
  const QVector3D e1 = v1 - v0;
  const QVector3D e2 = v2 - v0;
  const QVector3D p = QVector3D::crossProduct(direction, e2);
  // det is near zero when the ray runs parallel to the triangle or the triangle has no area. Only
  // its magnitude is tested, which admits hits from either side.
  const double det = double(p.x()) * e1.x() + double(p.y()) * e1.y() + double(p.z()) * e1.z();
  if (std::abs(det) <= 1e-10 || distance == nullptr) {
    return false;
  }
  const QVector3D s = origin - v0;
  const double u = (double(p.x()) * s.x() + double(p.y()) * s.y() + double(p.z()) * s.z()) / det;
  // u and v are the weights of v1 and v2, and v0 gets the rest. For corners (0,0,0), (1,0,0),
  // (0,1,0) and a ray from (0.25,0.25,1) along (0,0,-1), u = v = 0.25 and t = 1.
  if (u < 0.0 || u > 1.0) {
    return false;
  }
  const QVector3D q = QVector3D::crossProduct(s, e1);
  const double v =
      (double(direction.x()) * q.x() + double(direction.y()) * q.y() + double(direction.z()) * q.z()) / det;
  if (v < 0.0 || u + v > 1.0) {
    return false;
  }
  const double t = (double(e2.x()) * q.x() + double(e2.y()) * q.y() + double(e2.z()) * q.z()) / det;
  // The negated comparison also rejects NaN, besides hits behind the origin.
  if (!(t >= 0.0) || !std::isfinite(t)) {
    return false;
  }
  *distance = t;
  return true;
}

bool mapGlobeRaySphereIntersectionDistance(const QVector3D& origin, const QVector3D& direction,
                                           const QVector3D& centre, double radius, double* distance) {
  if (distance == nullptr || !(radius >= 0.0) || !std::isfinite(radius)) {
    return false;
  }
  const double dx = direction.x();
  const double dy = direction.y();
  const double dz = direction.z();
  const double a = dx * dx + dy * dy + dz * dz;
  if (!(a > 1e-20) || !std::isfinite(a)) {
    return false;
  }
  const double ox = double(origin.x()) - centre.x();
  const double oy = double(origin.y()) - centre.y();
  const double oz = double(origin.z()) - centre.z();
  const double b = 2.0 * (dx * ox + dy * oy + dz * oz);
  const double c = ox * ox + oy * oy + oz * oz - radius * radius;
  const double discriminant = b * b - 4.0 * a * c;
  if (!(discriminant >= 0.0) || !std::isfinite(discriminant)) {
    return false;
  }
  const double root = std::sqrt(discriminant);
  double t = (-b - root) * 0.5 / a;
  // From inside the sphere the first crossing lies behind, so the exit is taken: starting at the
  // centre with radius 2 and a unit direction gives -2, then 2.
  if (!(t >= 0.0)) {
    t = (root - b) * 0.5 / a;
    if (!(t >= 0.0)) {
      return false;
    }
  }
  if (!std::isfinite(t)) {
    return false;
  }
  *distance = t;
  return true;
}

bool mapGlobeUpdateNearestHitDistance(double candidate, double* nearest) {
  // nearest must hold a starting value; infinity accepts whichever finite, non-negative hit comes
  // first.
  if (nearest == nullptr || !std::isfinite(candidate) || candidate < 0.0 || !(candidate < *nearest)) {
    return false;
  }
  *nearest = candidate;
  return true;
}

}  // namespace velto::map
