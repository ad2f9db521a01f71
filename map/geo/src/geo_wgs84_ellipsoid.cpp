/*
 * Converts positions through GeographicLib, derives orbit cameras from the local frame at the
 * target, and intersects rays with the ellipsoid. The functions here take longitude first, but
 * GeographicLib takes and returns latitude first, so the arguments swap at each call. The camera
 * functions share one computation of the eye's offsets, and the two that return a basis also share
 * its axes. Both ray tests scale space until the ellipsoid is a unit sphere and solve the same
 * quadratic.
 */
#include <velto/map/geo_wgs84_ellipsoid.h>

#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include <velto/map/geo_angles.h>

namespace velto::map {

namespace {

using GeographicLib::Geocentric;

// Reciprocals of the equatorial and polar radii in the header, with which they must stay in step.
// Multiplying x and y by the first and z by the second maps the ellipsoid onto the unit sphere.
constexpr double kInverseEquatorialRadius = 1.567855942887398e-07;
constexpr double kInversePolarRadius = 1.573130351105623e-07;

bool allFinite(std::initializer_list<double> values) {
  for (const double value : values) {
    if (!std::isfinite(value)) {
      return false;
    }
  }
  return true;
}

// The smaller non-negative root of a t^2 + b t + c, or nothing.
bool firstNonNegativeRoot(double a, double b, double c, double* t) {
  // a must be positive, otherwise t1 would not be the smaller root; the callers reject values near
  // zero first. For a = 1, b = -6, c = 8 the discriminant is 4 and the roots are 2 and 4, so 2 is
  // returned.
  const double discriminant = b * b - 4.0 * a * c;
  if (discriminant < 0.0) {
    return false;
  }
  const double root = std::sqrt(discriminant);
  const double t1 = (-b - root) / (2.0 * a);
  if (t1 >= 0.0) {
    *t = t1;
    return true;
  }
  // Reached when the first crossing lies behind the start, as for a start inside: a = 1, b = 0, c
  // = -1 gives -1, then 1. A NaN fails both comparisons and ends as no root.
  const double t2 = (root - b) / (2.0 * a);
  if (t2 >= 0.0) {
    *t = t2;
    return true;
  }
  return false;
}

}  // namespace

QVector3D GeoWgs84Ellipsoid::geodeticToEcef(double longitude, double latitude, double height) {
  const EcefPositionD position = geodeticToEcefD(longitude, latitude, height);
  // At the earth's surface neighbouring floats are up to 0.5 m apart; use geodeticToEcefD where
  // that is too coarse.
  return {float(position.x), float(position.y), float(position.z)};
}

GeoWgs84Ellipsoid::EcefPositionD GeoWgs84Ellipsoid::geodeticToEcefD(double longitude, double latitude,
                                                                    double height) {
  EcefPositionD position;
  Geocentric::WGS84().Forward(latitude, longitude, height, position.x, position.y, position.z);
  return position;
}

GeoWgs84Ellipsoid::LocalFrame GeoWgs84Ellipsoid::localFrameAtGeodetic(double longitude, double latitude,
                                                                      double height) {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  // GeographicLib fills the matrix only when the vector already has exactly nine elements.
  std::vector<double> rotation(9);  // 3 x 3
  Geocentric::WGS84().Forward(latitude, longitude, height, x, y, z, rotation);
  // The rotation matrix is row-major; its columns are the local east, north and up axes.
  const auto column = [&rotation](int c) {
    return QVector3D(float(rotation[0 + c]), float(rotation[3 + c]), float(rotation[6 + c]));
  };
  return {QVector3D(float(x), float(y), float(z)), column(0), column(1), column(2)};
}

bool GeoWgs84Ellipsoid::ecefToGeodetic(const QVector3D& position, double* longitude, double* latitude,
                                       double* height) {
  // The limit on the squared length means within 1 mm of the centre.
  if (longitude == nullptr || latitude == nullptr || position.lengthSquared() <= 1e-6f) {
    return false;
  }
  return ecefToGeodetic(EcefPositionD{position.x(), position.y(), position.z()}, longitude, latitude, height);
}

bool GeoWgs84Ellipsoid::ecefToGeodetic(const EcefPositionD& position, double* longitude, double* latitude,
                                       double* height) {
  const double lengthSquared = position.x * position.x + position.y * position.y + position.z * position.z;
  if (longitude == nullptr || latitude == nullptr || lengthSquared <= 1e-12) {
    return false;
  }
  // A local takes the height because the caller may pass null for it, while Reverse needs a
  // reference.
  double h = 0.0;
  Geocentric::WGS84().Reverse(position.x, position.y, position.z, *latitude, *longitude, h);
  if (height != nullptr) {
    *height = h;
  }
  return true;
}

bool GeoWgs84Ellipsoid::offsetGeodetic(double longitude, double latitude, double east, double north,
                                       double* outLongitude, double* outLatitude) {
  if (outLongitude == nullptr || outLatitude == nullptr || !allFinite({longitude, latitude, east, north})) {
    return false;
  }
  const double distance = std::hypot(east, north);
  // Under a nanometre there is no useful direction to travel, so the start is returned exactly as
  // given, without the longitude reduction that Direct applies.
  if (distance <= 1e-9) {
    *outLongitude = longitude;
    *outLatitude = latitude;
    return true;
  }
  // East comes first so that the angle runs clockwise from north, as Direct expects: east 1, north
  // 0 gives 90, and east 0, north -1 gives 180.
  const double azimuth = std::atan2(east, north) * 180.0 / M_PI;
  GeographicLib::Geodesic::WGS84().Direct(latitude, longitude, azimuth, distance, *outLatitude,
                                          *outLongitude);
  return std::isfinite(*outLongitude) && std::isfinite(*outLatitude);
}

bool GeoWgs84Ellipsoid::rayIntersection(const QVector3D& origin, const QVector3D& direction, QVector3D* hit) {
  if (hit == nullptr) {
    return false;
  }
  const QVector3D scale{float(kInverseEquatorialRadius), float(kInverseEquatorialRadius),
                        float(kInversePolarRadius)};
  // Origin and direction get the same linear scaling, so the ray parameter t is unchanged by it
  // and can be applied to the unscaled ray at the end.
  const QVector3D o = origin * scale;
  const QVector3D d = direction * scale;
  const double a = QVector3D::dotProduct(d, d);
  // For a unit direction a is about 2.5e-14, so this limit rejects only directions shorter than
  // roughly 0.0006. It also keeps the division by a well defined.
  if (a <= 1e-20) {
    return false;
  }
  const double b = 2.0 * QVector3D::dotProduct(o, d);
  // Negative inside the ellipsoid, zero on its surface and positive outside.
  const double c = double(QVector3D::dotProduct(o, o)) - 1.0;
  double t = 0.0;
  if (!firstNonNegativeRoot(a, b, c, &t)) {
    return false;
  }
  *hit = origin + float(t) * direction;
  return true;
}

bool GeoWgs84Ellipsoid::rayIntersection(const EcefPositionD& origin, const QVector3D& direction,
                                        EcefPositionD* hit, double* distance) {
  if (hit == nullptr || distance == nullptr) {
    return false;
  }
  double dx = direction.x();
  double dy = direction.y();
  double dz = direction.z();
  // The float direction is renormalised in double precision; with unit length, t is directly the
  // distance in metres.
  const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (length * length <= 1e-12) {
    return false;
  }
  dx /= length;
  dy /= length;
  dz /= length;
  const double ox = origin.x * kInverseEquatorialRadius;
  const double oy = origin.y * kInverseEquatorialRadius;
  const double oz = origin.z * kInversePolarRadius;
  const double sx = dx * kInverseEquatorialRadius;
  const double sy = dy * kInverseEquatorialRadius;
  const double sz = dz * kInversePolarRadius;
  const double a = sx * sx + sy * sy + sz * sz;
  if (a <= 1e-30) {
    return false;
  }
  const double b = 2.0 * (ox * sx + oy * sy + oz * sz);
  const double c = ox * ox + oy * oy + oz * oz - 1.0;
  double t = 0.0;
  // Both outputs are written only after this test, so a miss leaves them untouched.
  if (!firstNonNegativeRoot(a, b, c, &t) || !std::isfinite(t)) {
    return false;
  }
  *hit = {origin.x + t * dx, origin.y + t * dy, origin.z + t * dz};
  *distance = t;
  return true;
}

namespace {

double nonNegative(double value) {
  return value > 0.0 ? value : 0.0;
}  // NaN counts as 0

// Double-precision counterpart of LocalFrame: t is the ECEF position and e, n and u are the east,
// north and up axes. Arrays let the callers sum component by component in a loop.
struct FrameD {
  double t[3];
  double e[3];
  double n[3];
  double u[3];
};

FrameD frameD(double longitude, double latitude, double height) {
  FrameD f{};
  std::vector<double> rotation(9);
  Geocentric::WGS84().Forward(latitude, longitude, height, f.t[0], f.t[1], f.t[2], rotation);
  for (int i = 0; i < 3; ++i) {
    // Row i of the matrix holds the i-th ECEF component of all three axes, so each axis is
    // gathered down a column.
    f.e[i] = rotation[std::size_t(3 * i + 0)];
    f.n[i] = rotation[std::size_t(3 * i + 1)];
    f.u[i] = rotation[std::size_t(3 * i + 2)];
  }
  return f;
}

// Offsets of the eye from the target along east, north and up (step 3 and 4 of the orbit eye).
void orbitOffsets(double yaw, double pitch, double distance, double lift, double* horizontalEast,
                  double* horizontalNorth, double* vertical) {
  // Yaw 0, pitch 30, distance 100 and lift 5 give 86.6 m horizontally and 5 + 50 = 55 m up, so the
  // eye sits 86.6 m south of the target. At yaw 90 the same 86.6 m point east.
  const double d = nonNegative(distance);
  const double l = nonNegative(lift);
  const double horizontal = std::cos(pitch * kDegToRad) * d;
  *vertical = l + std::sin(pitch * kDegToRad) * d;
  *horizontalEast = std::sin(yaw * kDegToRad) * horizontal;
  *horizontalNorth = -std::cos(yaw * kDegToRad) * horizontal;
}

GeoWgs84Ellipsoid::OrbitCameraBasis basisFrom(const QVector3D& eye, const QVector3D& target,
                                              const QVector3D& east, const QVector3D& north, double yaw) {
  GeoWgs84Ellipsoid::OrbitCameraBasis basis;
  basis.eye = eye;
  basis.target = target;
  // Only the difference matters, so eye and target may be relative to any origin as long as it is
  // the same one. When distance and lift are both 0 the two coincide, and forward and up become
  // null vectors.
  basis.forward = (target - eye).normalized();
  // Taking right from the yaw alone keeps it defined when the camera looks straight down, where
  // crossing forward with the local up would vanish. It stays perpendicular to forward even with a
  // lift, because the lift adds only a vertical part.
  basis.right = float(std::cos(yaw * kDegToRad)) * east + float(std::sin(yaw * kDegToRad)) * north;
  basis.up = QVector3D::crossProduct(basis.right, basis.forward).normalized();
  return basis;
}

}  // namespace

GeoWgs84Ellipsoid::EcefPositionD GeoWgs84Ellipsoid::orbitCameraEyeEcefD(double longitude, double latitude,
                                                                        double yaw, double pitch,
                                                                        double distance, double targetHeight,
                                                                        double lift) {
  const FrameD f = frameD(longitude, latitude, targetHeight);
  double he = 0.0;
  double hn = 0.0;
  double v = 0.0;
  orbitOffsets(yaw, pitch, distance, lift, &he, &hn, &v);
  double eye[3];
  for (int i = 0; i < 3; ++i) {
    // The whole sum stays in double precision; the same expression in
    // orbitCameraBasisRelativeToOrigin must match it, since the globe screen ray combines the
    // results of both.
    eye[i] = f.t[i] + f.e[i] * he + f.n[i] * hn + f.u[i] * v;
  }
  return {eye[0], eye[1], eye[2]};
}

GeoWgs84Ellipsoid::OrbitCameraBasis GeoWgs84Ellipsoid::orbitCameraBasis(double longitude, double latitude,
                                                                        double yaw, double pitch,
                                                                        double distance, double targetHeight,
                                                                        double lift) {
  const LocalFrame frame = localFrameAtGeodetic(longitude, latitude, targetHeight);
  double he = 0.0;
  double hn = 0.0;
  double v = 0.0;
  orbitOffsets(yaw, pitch, distance, lift, &he, &hn, &v);
  const QVector3D eye = frame.origin + frame.east * float(he) + frame.north * float(hn) + frame.up * float(v);
  return basisFrom(eye, frame.origin, frame.east, frame.north, yaw);
}

GeoWgs84Ellipsoid::OrbitCameraBasis GeoWgs84Ellipsoid::orbitCameraBasisRelativeToOrigin(
    double longitude, double latitude, double yaw, double pitch, double distance, double targetHeight,
    const EcefPositionD& origin, double lift) {
  const FrameD f = frameD(longitude, latitude, targetHeight);
  double he = 0.0;
  double hn = 0.0;
  double v = 0.0;
  orbitOffsets(yaw, pitch, distance, lift, &he, &hn, &v);
  const double o[3] = {origin.x, origin.y, origin.z};
  QVector3D eye;
  QVector3D target;
  for (int i = 0; i < 3; ++i) {
    const double e = f.t[i] + f.e[i] * he + f.n[i] * hn + f.u[i] * v;
    // Narrowing comes after the subtraction: 6378137.3 alone would round to 6378137.5 as a float,
    // but its difference of 0.3 from an origin at 6378137 survives.
    eye[i] = float(e - o[i]);
    target[i] = float(f.t[i] - o[i]);
  }
  const QVector3D east(float(f.e[0]), float(f.e[1]), float(f.e[2]));
  const QVector3D north(float(f.n[0]), float(f.n[1]), float(f.n[2]));
  return basisFrom(eye, target, east, north, yaw);
}

bool GeoWgs84Ellipsoid::screenRayDirection(const OrbitCameraBasis& basis, const QPointF& point,
                                           const QSize& size, double fieldOfViewDeg, QVector3D* direction) {
  // An empty size counts as one pixel, which avoids dividing by zero.
  const double w = std::max(size.width(), 1);
  const double h = std::max(size.height(), 1);
  const double t = std::tan(fieldOfViewDeg * kDegToRad / 2.0);
  // nx and ny are offsets on a plane one unit ahead of the eye. For 800 x 600 and a 90 degree
  // field of view t is 1, so the top right corner gives nx = 1.333 and ny = 1, and the centre
  // gives 0 and 0.
  const double nx = (2.0 * point.x() / w - 1.0) * t * (w / h);
  const double ny = (1.0 - 2.0 * point.y() / h) * t;
  const QVector3D d = basis.forward + float(nx) * basis.right + float(ny) * basis.up;
  // A null sum has no direction; it arises, for instance, at the screen centre when forward is
  // null.
  if (d.lengthSquared() <= 1e-12f) {
    return false;
  }
  *direction = d.normalized();
  return true;
}

bool GeoWgs84Ellipsoid::screenRay(const OrbitCameraBasis& basis, const QPointF& point, const QSize& size,
                                  double fieldOfViewDeg, QVector3D* origin, QVector3D* direction) {
  // screenRayDirection writes through direction without a null test of its own, so the pointer is
  // tested here.
  if (origin == nullptr || direction == nullptr || size.width() < 0 || size.height() < 0 ||
      !std::isfinite(point.x()) || !std::isfinite(point.y())) {
    return false;
  }
  if (!screenRayDirection(basis, point, size, fieldOfViewDeg, direction)) {
    return false;
  }
  *origin = basis.eye;
  return true;
}

}  // namespace velto::map
