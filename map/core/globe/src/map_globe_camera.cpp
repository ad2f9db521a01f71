#include <velto/map/geo_angles.h>
#include <velto/map/geo_wgs84_ellipsoid.h>
#include <velto/map/map_globe_camera.h>
#include <velto/map/map_model.h>

#include <QQuaternion>

#include <algorithm>
#include <cmath>

namespace velto::map {

namespace {

double globeCameraPitch(double pitch) {
  if (std::isnan(pitch)) {
    return 0.0;
  }
  return std::clamp(pitch, -90.0, 90.0);
}

double globeCameraDistance(double distance) {
  // NaN fails the comparison and falls to the floor as well.
  return distance > MapGlobeCamera::kMinDistanceM ? distance : MapGlobeCamera::kMinDistanceM;
}

}  // namespace

void MapGlobeCamera::syncFromMapModel(const MapModel& model) {
  eyePose = model.globeEyePose();
  fieldOfViewDeg = model.globeFieldOfViewDeg();
  const MapCameraViewState state = model.cameraViewState();
  centerLon = state.centerLon;
  centerLat = state.centerLat;
  yawDeg = state.globeYawDeg;
  pitchDeg = state.globePitchDeg;
  distanceM = state.globeDistanceM;
  verticalOffsetM = state.globeVerticalOffsetM;
  collisionLiftM = state.globeCollisionLiftM;
}

GeoWgs84Ellipsoid::EcefPositionD MapGlobeCamera::renderOriginCandidate() const {
  if (eyePose) {
    return {eyePose->eyeX, eyePose->eyeY, eyePose->eyeZ};
  }
  return GeoWgs84Ellipsoid::geodeticToEcefD(centerLon, centerLat, verticalOffsetM);
}

double MapGlobeCamera::renderOriginRebaseThresholdM() const {
  const double height = viewportSize.height() > 0 ? double(viewportSize.height()) : 1.0;
  const double metresPerPixel =
      std::max(distanceM, kMinDistanceM) * 2.0 * std::tan(fieldOfViewDeg * 0.5 * kDegToRad) / height;
  // A NaN metre-per-pixel figure keeps the floor.
  const double threshold = metresPerPixel * 0.05 * 8388608.0;
  return threshold > 50000.0 ? threshold : 50000.0;
}

void MapGlobeCamera::updateRenderOrigin() {
  const GeoWgs84Ellipsoid::EcefPositionD candidate = renderOriginCandidate();
  if (!hasRenderOrigin) {
    renderOrigin = candidate;
    hasRenderOrigin = true;
    return;
  }
  const double dx = candidate.x - renderOrigin.x;
  const double dy = candidate.y - renderOrigin.y;
  const double dz = candidate.z - renderOrigin.z;
  const double threshold = renderOriginRebaseThresholdM();
  if (dx * dx + dy * dy + dz * dz > threshold * threshold) {
    renderOrigin = candidate;
  }
}

GeoWgs84Ellipsoid::EcefPositionD MapGlobeCamera::renderOriginEcef() const {
  return hasRenderOrigin ? renderOrigin : GeoWgs84Ellipsoid::EcefPositionD{};
}

double MapGlobeCamera::orbitDistanceM() const {
  return globeCameraDistance(distanceM);
}

MapGlobeCamera::ClipPlanes MapGlobeCamera::clipPlanes() const {
  ClipPlanes planes;
  const double pitch = globeCameraPitch(pitchDeg) * kDegToRad;
  const double d = globeCameraDistance(distanceM);
  const double r = GeoWgs84Ellipsoid::kEquatorialRadiusM + verticalOffsetM;
  const double s = r * r + d * d + 2.0 * r * d * std::sin(pitch);
  const double lift = std::isnan(collisionLiftM) ? 0.0 : std::max(collisionLiftM, 0.0);
  double altitude = std::sqrt(s) - GeoWgs84Ellipsoid::kEquatorialRadiusM + lift;
  altitude = std::isnan(altitude) ? 1.0 : std::max(altitude, 1.0);
  planes.eyeAltitudeM = altitude;
  planes.horizonDistanceM = std::sqrt((2.0 * GeoWgs84Ellipsoid::kEquatorialRadiusM + altitude) * altitude);
  planes.nearM = std::max(0.001 * d, 0.1);
  planes.farM = std::max(std::max(d, planes.horizonDistanceM) + 50000.0, 10.0 * planes.nearM);
  return planes;
}

QMatrix4x4 MapGlobeCamera::viewProjectionMatrixForOrigin(const GeoWgs84Ellipsoid::EcefPositionD& origin,
                                                         MapGlobeCameraBasis* basis) const {
  const int w = viewportSize.width() > 0 ? viewportSize.width() : 1;
  const int h = viewportSize.height() > 0 ? viewportSize.height() : 1;
  const ClipPlanes planes = clipPlanes();
  QMatrix4x4 projection;
  projection.perspective(float(fieldOfViewDeg), float(w) / float(h), float(planes.nearM), float(planes.farM));

  QMatrix4x4 view;
  MapGlobeCameraBasis result;
  if (eyePose) {
    const QVector3D eye(float(eyePose->eyeX - origin.x), float(eyePose->eyeY - origin.y),
                        float(eyePose->eyeZ - origin.z));
    view.rotate(eyePose->orientation.conjugated());
    view.translate(-eye);
    result.right = eyePose->orientation.rotatedVector(QVector3D(1.0f, 0.0f, 0.0f));
    result.up = eyePose->orientation.rotatedVector(QVector3D(0.0f, 1.0f, 0.0f));
    result.eye = eye;
  } else {
    const GeoWgs84Ellipsoid::OrbitCameraBasis orbit = GeoWgs84Ellipsoid::orbitCameraBasisRelativeToOrigin(
        centerLon, centerLat, yawDeg, globeCameraPitch(pitchDeg), globeCameraDistance(distanceM),
        verticalOffsetM, origin, collisionLiftM);
    view.lookAt(orbit.eye, orbit.target, orbit.up);
    result.right = orbit.right;
    result.up = orbit.up;
    result.eye = orbit.eye;
  }
  if (basis != nullptr) {
    *basis = result;
  }
  return projection * view;
}

QMatrix4x4 MapGlobeCamera::viewProjectionMatrix(MapGlobeCameraBasis* basis) const {
  return viewProjectionMatrixForOrigin(renderOrigin, basis);
}

bool MapGlobeCamera::screenRay(const QPointF& point, MapGlobeScreenRay* ray) const {
  MapGlobeScreenRayParameters parameters;
  parameters.longitude = centerLon;
  parameters.latitude = centerLat;
  parameters.yaw = yawDeg;
  parameters.pitch = globeCameraPitch(pitchDeg);
  parameters.distance = globeCameraDistance(distanceM);
  parameters.verticalOffset = verticalOffsetM;
  parameters.collisionLift = collisionLiftM;
  parameters.verticalFieldOfView = fieldOfViewDeg;
  parameters.eyePose = eyePose;
  return mapGlobeBuildScreenRay(point, viewportSize, parameters, ray);
}

}  // namespace velto::map
