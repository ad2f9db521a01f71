/*
 * Keeps where the map looks and turns input and screen points into the numbers that drawing code
 * reads. Requests arrive through the setters and the zoom, pan, orbit and look calls, are held in
 * plain members, and leave through getters, conversions and signals. The 2D view and the globe
 * share one centre; zoom belongs to the first, while yaw, pitch, distance and the optional eye
 * pose belong to the second. The viewport size is not stored, so calls that depend on it take the
 * current one. Questions about imagery sources go to a directory interface, which the provider
 * catalogue implements.
 */
#pragma once

// The single view state of the map: the 2D Web Mercator view or the 3D globe camera, and the
// selected imagery provider. No drawing and no I/O; every accepted change (more than 1e-12) emits
// exactly one signal of its kind, synchronously, in a fixed order. GUI thread only.

#include <velto/map/geo_metric_projection.h>
#include <velto/map/geo_wgs84_ellipsoid.h>
#include <velto/map/map_globe_picking.h>
#include <velto/model/coordinate_wgs84.h>

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

namespace velto::map {

enum class MapViewMode : int { View2d = 0, Globe = 1 };
enum class MapView3dNavigationState : int { Idle = 0, Rotating = 1 };
enum class MapGlobeCameraMode : int { Orbit = 0, Look = 1 };
// Numbering starts at 1, so a value-initialised MapProvider is 0 and equals none of these
// enumerators.
enum class MapProvider : int { ArcGis = 1, Osm = 2, Topo = 3, Cyclo = 4, ById = 5 };

// A by-value snapshot that stays as it was while the model moves on. The defaults are blanks, not
// a usable view: zoom 0 lies under kMinZoom (1) and distance 0 under kMinGlobeDistanceM (360.42).
struct MapCameraViewState {
  MapViewMode viewMode = MapViewMode::View2d;
  double centerLon = 0.0;
  double centerLat = 0.0;
  double view2dContinuousZoom = 0.0;
  double globeYawDeg = 0.0;
  double globePitchDeg = 0.0;
  double globeDistanceM = 0.0;
  double globeVerticalOffsetM = 0.0;
  // Stands for the eye pose, which is not copied here: compare it too, since the pose may have
  // changed while the other fields stayed equal.
  std::uint64_t eyePoseRevision = 0;
  double globeCollisionLiftM = 0.0;
};

// The provider questions that the view model asks.
class MapImageryProviderDirectory {
public:
  virtual ~MapImageryProviderDirectory() = default;
  virtual bool isProviderEnabled(const QString& providerId) const = 0;
  virtual QString firstEnabledProviderId() const = 0;
  virtual QString sourceForZoom(const QString& providerId, int zoom) const = 0;
  virtual int maximumSourceZoom(const QString& providerId) const = 0;
  // The range comes back through the pointers and the return value tells whether there is one, so
  // test it before reading them.
  virtual bool sourceZoomRange(const QString& sourcePath, int* minimum, int* maximum) const = 0;
  virtual QString builtinProviderId(MapProvider provider) const = 0;
};

class MapModel : public QObject {
  Q_OBJECT

public:
  static constexpr double kMinZoom = 1.0;
  static constexpr double kMaxZoom = 20.0;
  static constexpr double kMinGlobeDistanceM = 360.42;
  static constexpr double kMaxGlobeDistanceM = 11810260.0;
  // An absolute difference, whatever the unit: a zoom going from 18 to 18 + 1e-13 is no change.
  // Near the largest globe distance neighbouring doubles lie about 1.9e-9 apart, so there it
  // filters out equal values only.
  static constexpr double kChangeThreshold = 1e-12;

  explicit MapModel(const MapImageryProviderDirectory* directory = nullptr, QObject* parent = nullptr);

  // 2D view and provider.
  double view2dContinuousZoom() const { return zoom_; }
  double centerLon() const { return centerLon_; }
  double centerLat() const { return centerLat_; }
  MapProvider provider() const { return provider_; }
  QString providerId() const { return providerId_; }
  // The id doubles as the path, so this returns the same string as providerId().
  QString providerPath() const { return providerId_; }
  MapViewMode viewMode() const { return viewMode_; }
  const MapImageryProviderDirectory* providerDirectory() const { return directory_; }
  MapCameraViewState cameraViewState() const;
  QPointF centerMercator() const;
  double view2dWorldSizePx() const;

  void setView(double longitude, double latitude, double zoom, const QSize& size);
  void setCenter(double longitude, double latitude, const QSize& size);
  void setView2dContinuousZoom(double zoom, const QSize& size);
  void emitCenterChanged();
  // Pixels mean something only together with their viewport size: (400, 300) is the middle of an
  // 800 by 600 view but not of a 1024 by 768 one. Pass the size the point was taken in.
  model::CoordinateWGS84 wgs84FromScreen(const QPoint& point, const QSize& size) const;
  QPointF screenFromWgs84(const model::CoordinateWGS84& coordinate, const QSize& size) const;
  QPointF screenFromWgs84(double longitude, double latitude, const QSize& size) const;
  QPointF screenFromWgs84(const model::CoordinateWGS84& coordinate, const QSize& size,
                          double referenceLongitude) const;
  QPointF screenFromWgs84(double longitude, double latitude, const QSize& size,
                          double referenceLongitude) const;
  void zoomByAt(double delta, const QPointF& anchor, const QSize& size);
  void panByPixels(const QPoint& delta, const QSize& size);
  void fitViewToBounds(const model::CoordinateWGS84& minimum, const model::CoordinateWGS84& maximum,
                       const QSize& size, double minimumElevationM, double maximumElevationM);
  void setViewMode(MapViewMode mode, const QSize& size);
  void setProvider(MapProvider provider);
  void setProviderId(const QString& providerId);

  int imageryMaximumZoom() const;
  // View zoom and tile zoom are separate numbers: the view goes up to 20, while a catalogue
  // entry's maximum zoom is 19 unless it says otherwise, so a view can be closer than its imagery
  // reaches.
  int imageryTileZoom(int viewZoom) const;
  // Takes the zoom because the directory may name another source for another zoom; do not reuse a
  // path or a cache prefix across zooms.
  QString tileSourcePath(int zoom) const;
  QString tileCachePrefix(int zoom) const;
  QString tileCacheKey(int x, int y, int z) const;
  QString tileEndpoint(int x, int y, int z) const;

  // Globe camera.
  double viewGlobeYawDeg() const { return yaw_; }
  double viewGlobePitchDeg() const { return pitch_; }
  double viewGlobeDistanceM() const { return distance_; }
  double viewGlobeVerticalOffsetM() const { return verticalOffset_; }
  double viewGlobeCameraCollisionLiftM() const { return collisionLift_; }
  double view3dNetworkGroundOffsetM() const { return groundOffset_; }
  double view3dVerticalExaggeration() const { return verticalExaggeration_; }
  MapView3dNavigationState view3dNavigationState() const { return navigationState_; }
  MapGlobeCameraMode viewGlobeCameraMode() const { return cameraMode_; }
  bool viewGlobeYawHeldNorth() const { return yawHeldNorth_; }
  std::uint64_t globeEyePoseRevision() const { return eyePoseRevision_; }
  std::uint64_t viewGlobeOrbitPlacementRevision() const { return orbitPlacementRevision_; }
  // A reference to the live member, not a copy: keep a copy of the value, or the revision, to
  // detect a later change.
  const std::optional<MapGlobeEyePose>& globeEyePose() const { return eyePose_; }
  // The floor depends on the camera mode, so read it again after a mode change: a pitch of -30 is
  // within it in Look but below the Orbit floor of 0.
  double viewGlobeMinPitchDeg() const { return cameraMode_ == MapGlobeCameraMode::Look ? -90.0 : 0.0; }
  double globeFieldOfViewDeg() const;
  double viewGlobeLookDepressionDeg() const;
  double viewGlobeZoomLevel(const QSize& size) const;
  // These two are static and see no view state, so latitude and viewport height must be passed in.
  // Latitude matters because Mercator stretches with it: at 60 degrees one zoom level shows half
  // the metres per pixel it shows at the equator.
  static double viewGlobeDistanceMForZoomLevel(double zoom, double latitude, double viewportHeight);
  static double viewGlobeZoomLevelForDistanceM(double distance, double latitude, double viewportHeight);

  void setViewGlobeYawDeg(double yaw);
  void setViewGlobePitchDeg(double pitch);
  void setViewGlobeDistanceM(double distance);
  void setViewGlobeCameraCollisionLiftM(double lift);
  void setView3dNetworkGroundOffsetM(double offset);
  void setView3dVerticalExaggeration(double exaggeration);
  void setViewGlobeLookDepressionDeg(double depression);
  // Takes both heights at once: with two setters and synchronous signals, a listener could run in
  // between and see one new height beside an old one.
  void setViewGlobeTerrainHeightOffsetsM(double verticalOffset, double lift);
  void setViewGlobeZoomLevel(double zoom, const QSize& size);
  void setViewGlobeCameraMode(MapGlobeCameraMode mode);
  // Pair each begin with one end, also when a drag is broken off; the calls are counted in
  // rotateDepth_.
  void beginView3dRotateInteraction();
  void endView3dRotateInteraction();
  void orbitViewGlobe(double yawDelta, double pitchDelta);
  void orbitViewGlobeByPointerDelta(const QPoint& delta, bool vertical);
  void lookViewGlobe(double yawDelta, double pitchDelta, double elevation);
  void lookViewGlobeByPointerDelta(const QPoint& delta);
  void rotateGlobe(const GeoWgs84Ellipsoid::EcefPositionD& axis, double angle);
  void panByPixelsGlobe(const QPoint& delta, const QSize& size, double sphereRadius);
  void panByPixelsGlobeKeyboard(const QPoint& delta, const QSize& size);
  void setViewGlobeFocusAnchor(double longitude, double latitude, double targetHeight, double yaw,
                               double pitch, double distance, double lift, const QSize& size);
  // Not every pair of points describes an orbit (two equal points give no direction), so look at
  // the result.
  bool setViewGlobeOrbitEyeAndTarget(const GeoWgs84Ellipsoid::EcefPositionD& eye,
                                     const GeoWgs84Ellipsoid::EcefPositionD& target);
  void setGlobeEyePose(const std::optional<MapGlobeEyePose>& pose);
  void zoomGlobeEyeBy(double octaves);
  // The model keeps the function and not a number, so whatever the function captures must live as
  // long as it stays set here.
  void setOrbitSensitivitySource(std::function<double()> source);
  bool globeScreenRay(const QPointF& point, const QSize& size, MapGlobeScreenRay* ray) const;
  bool globeCoordinateAtScreen(const QPoint& point, const QSize& size,
                               model::CoordinateWGS84* coordinate) const;
  // A ray through a pixel beside the globe meets no sphere, so read the output only after a true
  // result.
  bool globeSpherePointAtScreen(const QPointF& point, const QSize& size, double radius,
                                GeoWgs84Ellipsoid::EcefPositionD* out) const;

public slots:
  // The directory interface has no signals of its own, so its owner has to have these two slots
  // called when the list or a fallback changes.
  void providerCatalogChanged();
  void providerFallbackChanged();

signals:
  void view2dContinuousZoomChanged(double zoom);
  // Argument types are written with their full namespace because Qt's string-based connections
  // compare signatures as text.
  void centerChangedWGS84(velto::model::CoordinateWGS84 wgs);
  void centerChangedUTM(velto::map::CoordinateUTM utm);
  void providerChanged(velto::map::MapProvider provider);
  void providerIdChanged(QString provider_id);
  void viewModeChanged(velto::map::MapViewMode view_mode);
  void view3dVerticalExaggerationChanged(double exaggeration);
  void view3dNavigationStateChanged(velto::map::MapView3dNavigationState state);
  void view3dNetworkGroundOffsetChanged(double offset_m);
  void viewGlobeCameraChanged();
  void viewGlobeCameraModeChanged(velto::map::MapGlobeCameraMode mode);
  void viewGlobeTerrainHeightChanged();

private:
  void clampLatitudeForViewport(const QSize& size);
  void storeProviderId(const QString& providerId);
  double sensitivity() const;
  void orbitBy(double yawDelta, double pitchDelta, double minimumPitch);
  MapGlobeScreenRayParameters screenRayParameters() const;

  // May be null and is not owned: the implicit destructor leaves it alone, and nothing resets it,
  // so a directory must outlive the model.
  const MapImageryProviderDirectory* directory_ = nullptr;
  std::function<double()> orbitSensitivitySource_;
  double zoom_ = 18.0;
  double centerLon_ = 18.19331;
  double centerLat_ = 11.98119;
  MapProvider provider_ = MapProvider::ArcGis;
  // Must name the same provider as provider_. The literal gives the model an id even without a
  // directory to ask.
  QString providerId_ = QStringLiteral("a0d790c2-f231-55fd-b95e-23c9bd6cb3fc");
  std::optional<MapGlobeEyePose> eyePose_;
  std::uint64_t eyePoseRevision_ = 0;
  MapViewMode viewMode_ = MapViewMode::View2d;
  double groundOffset_ = 0.0;
  double verticalExaggeration_ = 1.0;
  MapView3dNavigationState navigationState_ = MapView3dNavigationState::Idle;
  // A count rather than a flag, so that overlapping rotate interactions can be told from a single
  // one.
  int rotateDepth_ = 0;
  double yaw_ = 0.0;
  double pitch_ = 90.0;
  // The globe camera starts at its farthest permitted distance.
  double distance_ = kMaxGlobeDistanceM;
  double verticalOffset_ = 0.0;
  double collisionLift_ = 0.0;
  bool yawHeldNorth_ = true;
  MapGlobeCameraMode cameraMode_ = MapGlobeCameraMode::Orbit;
  std::uint64_t orbitPlacementRevision_ = 0;
  // The Mercator centre and world size of the last centre and zoom asked for: screen conversions
  // run per vertex, and the projection of the centre costs more than the rest of them.
  mutable double cachedLon_ = std::numeric_limits<double>::quiet_NaN();
  // NaN equals nothing, itself included, so an equality test against an unfilled cache cannot hit.
  // The caches are mutable because const conversions fill them; even const calls therefore write,
  // and must not run on two threads at once.
  mutable double cachedLat_ = std::numeric_limits<double>::quiet_NaN();
  mutable QPointF cachedMercator_;
  mutable double cachedZoom_ = std::numeric_limits<double>::quiet_NaN();
  mutable double cachedWorldSizePx_ = 0.0;
};

}  // namespace velto::map

// These stand outside the namespace because the macro specialises a Qt template that lives in the
// global one.
Q_DECLARE_METATYPE(velto::map::MapViewMode)
Q_DECLARE_METATYPE(velto::map::MapView3dNavigationState)
Q_DECLARE_METATYPE(velto::map::MapGlobeCameraMode)
Q_DECLARE_METATYPE(velto::map::MapProvider)
