#pragma once

// The WGS84 ellipsoid of the globe: geodetic <-> earth-centred earth-fixed (ECEF) conversion, the
// local east/north/up frame at a point, geodesic offsets and ray-ellipsoid intersection. Angles
// in degrees, lengths in metres; pure and re-entrant. Failures are false results.

#include <QPointF>
#include <QSize>
#include <QVector3D>

namespace velto::map {

class GeoWgs84Ellipsoid {
public:
  struct EcefPositionD {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
  };

  // origin is the ECEF position of the point; east, north and up are unit vectors in ECEF.
  struct LocalFrame {
    QVector3D origin;
    QVector3D east;
    QVector3D north;
    QVector3D up;
  };

  // forward is the unit vector from eye to target; right is horizontal; up = right x forward.
  struct OrbitCameraBasis {
    QVector3D eye;
    QVector3D target;
    QVector3D forward;
    QVector3D right;
    QVector3D up;
  };

  static constexpr double kEquatorialRadiusM = 6378137.0;
  static constexpr double kPolarRadiusM = 6356752.314245179;
  static constexpr double kEccentricitySquared = 0.0066943799901413165;

  static QVector3D geodeticToEcef(double longitude, double latitude, double height);
  static EcefPositionD geodeticToEcefD(double longitude, double latitude, double height);
  static LocalFrame localFrameAtGeodetic(double longitude, double latitude, double height);

  // False when longitude or latitude is missing or the position lies at the centre (squared
  // length at most 1e-6, 1e-12 in double precision); height is written when given.
  static bool ecefToGeodetic(const QVector3D& position, double* longitude, double* latitude, double* height);
  static bool ecefToGeodetic(const EcefPositionD& position, double* longitude, double* latitude,
                             double* height);

  // Moves a point by east and north metres along the geodesic. The outputs are written before the
  // result is tested for finiteness.
  static bool offsetGeodetic(double longitude, double latitude, double east, double north,
                             double* outLongitude, double* outLatitude);

  // Orbit camera: yaw 0 puts the eye south of the target looking north, pitch is the eye's
  // elevation above the target's horizon; the lift raises the eye without moving the target.
  // Negative or NaN distances and lifts count as 0.
  static EcefPositionD orbitCameraEyeEcefD(double longitude, double latitude, double yaw, double pitch,
                                           double distance, double targetHeight, double lift);
  static OrbitCameraBasis orbitCameraBasis(double longitude, double latitude, double yaw, double pitch,
                                           double distance, double targetHeight, double lift);
  // Eye and target relative to origin, summed in double precision first, so that single-precision
  // vertices keep centimetre precision far from the earth's centre.
  static OrbitCameraBasis orbitCameraBasisRelativeToOrigin(double longitude, double latitude, double yaw,
                                                           double pitch, double distance, double targetHeight,
                                                           const EcefPositionD& origin, double lift);
  // The ray through a screen point; the field of view is vertical, in degrees.
  static bool screenRay(const OrbitCameraBasis& basis, const QPointF& point, const QSize& size,
                        double fieldOfViewDeg, QVector3D* origin, QVector3D* direction);
  // The screen-space direction of a basis (steps shared with the globe screen ray); false when it
  // degenerates.
  static bool screenRayDirection(const OrbitCameraBasis& basis, const QPointF& point, const QSize& size,
                                 double fieldOfViewDeg, QVector3D* direction);

  // First intersection of the ray with the ellipsoid (the exit point from inside).
  static bool rayIntersection(const QVector3D& origin, const QVector3D& direction, QVector3D* hit);
  // The same in double precision; the direction is normalised first and distance is in metres.
  static bool rayIntersection(const EcefPositionD& origin, const QVector3D& direction, EcefPositionD* hit,
                              double* distance);
};

}  // namespace velto::map
