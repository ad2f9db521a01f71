#pragma once

// The map's one navigation input. It paints nothing: the render surface lies over it. Mouse drags
// with fling, held keys, the wheel, the screen edges of a full-screen window, the on-screen
// joystick and the globe's orbit and look gestures become calls on MapModel; the coordinate under
// the pointer, the centre and the zoom level leave as signals. Every motion is integrated by one
// frame step, run by the widget's own 16 ms timer or by an outside frame loop. GUI thread only.

#include <velto/map/geo_metric_projection.h>
#include <velto/map/geo_wgs84_ellipsoid.h>
#include <velto/map/map_model.h>
#include <velto/map/map_wayland_pointer_lock.h>
#include <velto/model/coordinate_wgs84.h>

#include <QElapsedTimer>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
class QWindow;

namespace velto::map {

class GpsProvider;
class MapTileRepository;

// The configurable navigation shortcuts (the registry's map_pan_left ... map_zoom_out).
enum class MapNavigationShortcut : int { PanLeft, PanRight, PanUp, PanDown, ZoomIn, ZoomOut };
// The registry's hold-to-navigate gestures: globe_orbit_modifier and globe_look_modifier.
enum class MapHoldModifier : int { GlobeOrbit = 0, GlobeLook = 1 };

// What the navigation input reads from the application's settings, which live above the map
// library. Every function is called at each use, never cached; an empty one gives the default.
struct MapWidgetSettings {
  // Whether a key press matches the action's configurable shortcut (Shift allowed as an extra
  // modifier). Empty: only the fixed arrow keys pan and no key zooms.
  std::function<bool(const QKeyEvent*, MapNavigationShortcut)> shortcutMatches;
  // The modifier assigned to a hold gesture (Qt::NoModifier for none) and the key that produces it
  // (Qt::Key_unknown for none). Empty: Ctrl with the Control key, Alt with the Alt key.
  std::function<Qt::KeyboardModifier(MapHoldModifier)> holdModifier;
  std::function<Qt::Key(MapHoldModifier)> holdModifierKey;
  // Wheel step factor (empty: 0.5) and globe drag factor (empty: 0.8).
  std::function<double()> scrollZoomSensitivity;
  std::function<double()> mouse3dPanSensitivity;
  // A monotonic millisecond clock for the drag timing. Empty: the steady clock.
  std::function<std::int64_t()> elapsedMs;
};

class MapWidget : public QWidget {
  Q_OBJECT

public:
  enum class View3dOrbitInput : int {
    None = 0,
    MiddleButton = 1,
    OrbitModifier = 2,
    LookModifier = 3,
    Joystick = 4
  };

  // The identity of a held key: a release matches by scan code, else by native key, else by key.
  struct NavigationKeyIdentity {
    std::uint32_t nativeScanCode = 0;
    std::uint32_t nativeVirtualKey = 0;
    int key = 0;
  };
  static NavigationKeyIdentity navigationKeyIdentity(const QKeyEvent* event);
  static bool sameNavigationKey(const NavigationKeyIdentity& a, const NavigationKeyIdentity& b);

  // Smooth zoom bounds in octaves on the globe: −log2 of the farthest and nearest camera distance.
  static constexpr double kGlobeZoomMinimum = -23.493537389876472;
  static constexpr double kGlobeZoomMaximum = -8.493535259472901;
  // One wheel notch at sensitivity 1 brings the globe camera to 0.85 of its distance.
  static constexpr double kGlobeWheelOctaves = 0.23446525363702297;
  static constexpr double kMaxFrameSeconds = 0.05;
  static constexpr double kJoystickRadiusPx = 120.0;

  // The model and tile repository are required for anything to move; the GPS provider may be
  // null. None is owned.
  MapWidget(MapModel* model, MapTileRepository* tiles, GpsProvider* gps, QWidget* parent = nullptr);
  ~MapWidget() override;

  void setSettings(MapWidgetSettings settings);

  MapModel* model() const { return model_; }

  void fitViewToBounds(const model::CoordinateWGS84& a, const model::CoordinateWGS84& b, double minElevationM,
                       double maxElevationM);
  // Deletes the cached imagery tiles of a tile range given at `zoom`, mapped to the imagery zoom.
  void deleteCachedTiles(int zoom, int x1, int y1, int x2, int y2);
  void setEdgePanningEnabled(bool enabled);
  bool edgePanningEnabled() const { return edgePanningEnabled_; }
  // Hands the frame steps to an outside loop (on) or takes them back (off).
  void setNavigationFrameDriver(bool on);
  bool navigationFrameDriver() const { return frameDriver_; }
  // One frame step from the outside loop; ignored unless it drives. dt is clamped to 0..0.05 s.
  void advanceNavigationFrame(double dt);
  // Ends any gesture without moving the pointer back and stops every motion.
  void cancelNavigationInput();
  // Releases every key and stops drag, fling, zoom and motion (a running gesture stays).
  void stopAllPanMovement();
  // Ends an orbit or look gesture (pointer put back) and releases the pan and zoom keys.
  void clearKeyboardPanInput();

  // The handlers, for containers that forward events; true when the event was consumed.
  bool handleMousePressEvent(QMouseEvent* event);
  bool handleMouseMoveEvent(QMouseEvent* event);
  bool handleMouseReleaseEvent(QMouseEvent* event);
  bool handleWheelEvent(QWheelEvent* event);
  bool handleKeyPressEvent(QKeyEvent* event);
  bool handleKeyReleaseEvent(QKeyEvent* event);

  // The render surface's own picking; an empty function removes one.
  void setRenderSurfaceScreenCoordinateResolver(
      std::function<bool(const QPointF&, model::CoordinateWGS84*)> r);
  void setRenderSurfaceGlobeSurfacePointResolver(
      std::function<bool(const QPointF&, GeoWgs84Ellipsoid::EcefPositionD*)> resolver);
  void setCachedTerrainElevationResolver(
      std::function<bool(const model::CoordinateWGS84&, double*)> resolver);
  model::CoordinateWGS84 withCachedTerrainAltitude(const model::CoordinateWGS84& coordinate) const;
  void emitPointerCoordinate(const model::CoordinateWGS84& coordinate);

  bool hasKeyboardPanInput() const;
  bool hasFastKeyboardPanInput() const;
  bool hasKeyboardZoomInput() const;
  // The direction the map content moves for the held pan keys.
  QPointF keyboardPanDirection() const;
  QPointF edgePanDirection() const;
  double zoomMotionOctaves() const;
  // The map content's velocity in pixels per second, and whether it coasts from a released drag.
  QPointF panVelocity() const { return panVelocity_; }
  bool flingActive() const { return fling_; }
  bool zoomMotionActive() const { return zoom_.active; }
  double zoomMotionTarget() const { return zoom_.target; }

  // Globe gestures and the joystick.
  void beginView3dOrbit(const QPoint& localPos, const QPoint& globalPos, View3dOrbitInput kind);
  void endView3dOrbit(bool restoreCursor);
  void applyView3dOrbitPointerDelta(const QPoint& delta);
  void beginJoystickPan(const QPointF& localPos);
  bool joystickPanActive() const;
  QPointF joystickDeflection() const;
  View3dOrbitInput gestureKind() const { return gesture_.active ? gesture_.kind : View3dOrbitInput::None; }
  void setOrbitPointerLockWindow(QWindow* window);

  bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
  void zoomIn();
  void zoomOut();
  void changeMapProvider(velto::map::MapProvider provider);

signals:
  void signalZoomLevelChanged(double zoom);
  void signalCoordsChangedWgs84(velto::model::CoordinateWGS84 coordinate);
  void signalCoordsChangedUTM(velto::map::CoordinateUTM coordinate);
  void signalCoordsUnavailable();
  void joystickChanged(QPointF deflection, bool active);
  void navigationGestureChanged(int gesture);
  void keyboardPanChanged(QPointF direction);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  // The last fit and the 2D view it gave: while the view is still that one, a new viewport size
  // (a dock opened or closed, the page laid out late) fits the network into it again.
  struct FittedView {
    model::CoordinateWGS84 minimum;
    model::CoordinateWGS84 maximum;
    double minElevationM = 0.0;
    double maxElevationM = 0.0;
    double centerLon = 0.0;
    double centerLat = 0.0;
    double zoom = 0.0;
  };
  bool viewIsStillFitted() const;
  void rememberFittedView();
  struct HeldKey {
    bool held = false;
    NavigationKeyIdentity identity;
  };
  struct ZoomMotion {
    bool active = false;
    bool globe = false;
    double minimum = MapModel::kMinZoom;
    double maximum = MapModel::kMaxZoom;
    double target = 0.0;
    double applied = 0.0;
    double velocity = 0.0;
    double holdBase = 0.0;
    double tapStep = 0.0;
    int holdDirection = 0;
    double holdSpeed = 1.5;
    QPointF anchor;
  };
  struct Gesture {
    bool active = false;
    View3dOrbitInput kind = View3dOrbitInput::None;
    QPointF deflection;
    QPoint lastGlobal;
    QPoint warpAnchor;
    QPoint restorePosition;
    QPointF lockRemainder;
    bool cursorWarping = false;
    bool mouseGrabbed = false;
    bool overrideCursorSet = false;
    bool filterInstalled = false;
  };

  void init();
  void connectModel();
  void initPanAnimation();
  void emitInitialState();

  // Frame step and its parts.
  void advanceNavigation(double dt);
  void updatePanAnimation();
  void ensurePanAnimationRunning();
  bool navigationPending() const;
  void stopPanAnimationIfIdle();
  void integratePan(double dt);
  void panMapByPixels(const QPoint& delta, bool keyboard);
  void pollEdgePan();
  QPointF edgePanDirectionOnWindow() const;

  // Keys.
  bool pressKeyboardPanKey(const QKeyEvent* event);
  bool shortcutMatches(const QKeyEvent* event, MapNavigationShortcut shortcut) const;
  void updateKeyboardPanIndicator();
  void releasePanKeysWithIndicator();
  bool anyPanKeyHeld() const;
  bool anyZoomKeyHeld() const;

  // Smooth zoom.
  void prepareZoomMotion();
  void stopZoomMotion();
  void activateZoomMotion(double current);
  void queueZoomImpulse(double amount, const QPointF& anchor);
  void updateSmoothZoom(double dt);
  void applyZoomMotionOctaves(double octaves);
  void synchronizeKeyboardZoomHold();
  void applyZoomTapStep();
  double clampZoom(double octaves) const;

  // Resets.
  void clearMotion();
  void cancelDrag();

  // Pointer and model reactions.
  void updatePointerCoordinates(const QPointF& point);
  void emitZoomLevel();
  double globeZoomLevel() const;
  bool onGlobe() const;
  QSize viewportSize() const { return size(); }
  QPointF viewportCenter() const;

  // Gestures.
  Qt::KeyboardModifier holdModifier(MapHoldModifier id) const;
  Qt::Key holdModifierKey(MapHoldModifier id) const;
  bool startGestureAt(const QPoint& localPos, const QPoint& globalPos, View3dOrbitInput kind);
  // Consumed or not when the gesture decided the move; empty when the drag handling goes on.
  std::optional<bool> handleGestureMove(QMouseEvent* event);
  void moveGesturePointer(const QPoint& global);
  void onPointerLockMotion(const QPointF& motion);

  std::int64_t nowMs() const;
  double scrollZoomSensitivity() const;
  double mouse3dPanSensitivity() const;

  MapModel* model_ = nullptr;
  MapTileRepository* tiles_ = nullptr;
  GpsProvider* gps_ = nullptr;
  MapWidgetSettings settings_;
  QElapsedTimer steadyClock_;

  // Drag.
  bool dragActive_ = false;
  QPoint dragLastPosition_;
  QPointF dragRemainder_;
  bool dragClockValid_ = false;
  std::int64_t dragClockMs_ = 0;
  QPointF releaseVelocity_;
  int dragDistance_ = 0;

  // Keys.
  HeldKey panLeft_, panRight_, panUp_, panDown_;
  bool fastPan_ = false;
  QPointF keyboardPanIndicator_{-0.0, -0.0};
  HeldKey zoomInKey_, zoomOutKey_;

  // Pan motion.
  QPointF panVelocity_;
  QPointF panRemainder_;
  bool fling_ = false;
  bool keyboardMotion_ = false;

  ZoomMotion zoom_;

  QTimer* animationTimer_ = nullptr;
  QElapsedTimer frameClock_;
  QTimer* edgePollTimer_ = nullptr;
  bool edgePanningEnabled_ = false;
  bool frameDriver_ = false;

  std::function<bool(const QPointF&, model::CoordinateWGS84*)> screenCoordinateResolver_;
  std::function<bool(const QPointF&, GeoWgs84Ellipsoid::EcefPositionD*)> globeSurfacePointResolver_;
  std::function<bool(const model::CoordinateWGS84&, double*)> terrainElevationResolver_;

  Gesture gesture_;
  std::optional<FittedView> fitted_;
  QPointer<QWindow> pointerLockWindow_;
  MapWaylandPointerLock pointerLock_;
};

}  // namespace velto::map
