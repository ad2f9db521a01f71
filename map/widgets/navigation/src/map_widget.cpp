/*
 * Turns mouse, key, wheel, screen edge and joystick input into a pan velocity and a zoom target,
 * and integrates both into model calls frame by frame. The event handlers mostly record state and
 * start the frame timer; a mouse drag is the exception and pans the model straight from the move
 * handler. The timer and an outside frame loop both end in advanceNavigation, which steps the zoom
 * first and then one pan source: drag, joystick, keys, screen edge or the coasting after them. The
 * timer stops itself when nothing is pending, so code that starts a motion must also call
 * ensurePanAnimationRunning.
 */
#include <velto/map/map_tile_repository.h>
#include <velto/map/map_widget.h>

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace velto::map {

namespace {

// Pixels per second below which the map counts as standing. navigationPending uses the same limit,
// so the frame timer ends together with the motion.
constexpr double kIdleSpeed = 0.5;
constexpr double kNearZero = 1e-12;
// Speeds are in pixels per second and accelerations in pixels per second squared: from rest, 900
// is reached at 2800 after about 0.32 s.
constexpr double kPanSpeed = 900.0;
constexpr double kPanAcceleration = 2800.0;
constexpr double kFastPanSpeed = 1800.0;
constexpr double kFastPanAcceleration = 4900.0;
// A fling brakes more gently than a released key: from 1800 px/s it coasts 1800² / (2 · 2600),
// about 623 px, against 450 px at the stop deceleration.
constexpr double kFlingDeceleration = 2600.0;
constexpr double kStopDeceleration = 3600.0;
constexpr double kJoystickSpeed = 1800.0;
constexpr double kMaxDragSpeed = 2400.0;
constexpr double kMinFlingSpeed = 70.0;
constexpr std::int64_t kFlingStandstillMs = 100;
// Spring rate per second: the distance to the zoom target decays with a time constant of 1/20 s,
// which is 50 ms.
constexpr double kZoomSpringOmega = 20.0;
constexpr double kZoomSpringMaxStep = 0.1;
constexpr double kZoomTapOctaves = 0.35;
constexpr int kEdgeMarginPx = 2;

double length(const QPointF& p) {
  return std::hypot(p.x(), p.y());
}

// An exact test, where QPointF's own == compares with a tolerance; -0.0 counts as zero.
bool exactlyZero(const QPointF& p) {
  return p.x() == 0.0 && p.y() == 0.0;
}

}  // namespace

MapWidget::MapWidget(MapModel* model, MapTileRepository* tiles, GpsProvider* gps, QWidget* parent)
    : QWidget(parent), model_(model), tiles_(tiles), gps_(gps) {
  // nowMs falls back to this clock, and the elapsed time of a QElapsedTimer that was not started
  // is undefined.
  steadyClock_.start();
  init();
  // Keys and buttons released while another application is active send no event here; without this
  // a held pan key would keep the map moving.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) {
      cancelNavigationInput();
    }
  });
}

MapWidget::~MapWidget() {
  // The gesture ends while the members it works on still exist.
  endView3dOrbit(false);
  screenCoordinateResolver_ = {};
  globeSurfacePointResolver_ = {};
  terrainElevationResolver_ = {};
  pointerLockWindow_.clear();
}

void MapWidget::setSettings(MapWidgetSettings settings) {
  settings_ = std::move(settings);
}

void MapWidget::init() {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_NoSystemBackground);
  // Moves must arrive with no button pressed too, because the coordinate readout follows a
  // hovering pointer.
  setMouseTracking(true);
  setMinimumSize(550, 500);
  setContentsMargins(0, 0, 0, 0);
  setFocusPolicy(Qt::StrongFocus);
  setFocus(Qt::OtherFocusReason);
  connectModel();
  // The GPS provider's status texts go to the debug log once that provider is wired in; the
  // pointer is kept for it.
  Q_UNUSED(gps_);
  // Deferred to the event loop so the creator can connect to the signals first. With this widget
  // as context, the call is dropped if the widget is destroyed before it runs.
  QTimer::singleShot(0, this, [this] { emitInitialState(); });
  initPanAnimation();
}

// Creates both timers without starting them. Other methods dereference them unchecked, so this has
// to run before the first event is handled.
void MapWidget::initPanAnimation() {
  animationTimer_ = new QTimer(this);
  animationTimer_->setInterval(16);
  animationTimer_->setTimerType(Qt::PreciseTimer);
  connect(animationTimer_, &QTimer::timeout, this, &MapWidget::updatePanAnimation);
  edgePollTimer_ = new QTimer(this);
  // The screen edge is polled because a pointer resting there sends no mouse moves. This timer
  // just wakes the frame timer; the panning itself happens in the frame steps.
  edgePollTimer_->setInterval(50);
  connect(edgePollTimer_, &QTimer::timeout, this, &MapWidget::pollEdgePan);
}

void MapWidget::connectModel() {
  if (model_ == nullptr) {
    return;
  }
  connect(model_, &MapModel::view2dContinuousZoomChanged, this, [this](double zoom) {
    if (!onGlobe()) {
      emit signalZoomLevelChanged(zoom);
    }
  });
  connect(model_, &MapModel::viewGlobeCameraChanged, this, [this] {
    if (onGlobe()) {
      emit signalZoomLevelChanged(globeZoomLevel());
    }
  });
  // Moving the centre can change the globe's zoom level as well, so the level is sent again.
  connect(model_, &MapModel::centerChangedWGS84, this, [this](const model::CoordinateWGS84& center) {
    if (onGlobe()) {
      emit signalZoomLevelChanged(globeZoomLevel());
    }
    // With a resolver, the globe reports what the render surface picks at the widget's centre
    // instead of the model's own centre. That path sends WGS84 and UTM together.
    if (onGlobe() && screenCoordinateResolver_) {
      updatePointerCoordinates(QPointF(width() / 2, height() / 2));
    } else {
      emit signalCoordsChangedWgs84(withCachedTerrainAltitude(center));
    }
  });
  connect(model_, &MapModel::centerChangedUTM, this, [this](const CoordinateUTM& utm) {
    // Silent in just the case where the WGS84 handler above takes care of the UTM value too.
    if (!(onGlobe() && screenCoordinateResolver_)) {
      emit signalCoordsChangedUTM(utm);
    }
  });
  connect(model_, &MapModel::viewModeChanged, this, [this](MapViewMode mode) {
    // A zoom target does not carry over between views: 2D counts zoom levels, while globe octaves
    // run from about -23.5 to -8.5.
    stopZoomMotion();
    if (anyZoomKeyHeld()) {
      ensurePanAnimationRunning();
    }
    if (mode == MapViewMode::View2d) {
      endView3dOrbit(true);
      stopPanAnimationIfIdle();
    }
    if (screenCoordinateResolver_) {
      updatePointerCoordinates(QPointF(width() / 2, height() / 2));
    }
    emitZoomLevel();
  });
}

void MapWidget::emitInitialState() {
  if (model_ == nullptr) {
    return;
  }
  emitZoomLevel();
  model::CoordinateWGS84 center;
  center.longitude_deg = model_->centerLon();
  center.latitude_deg = model_->centerLat();
  emitPointerCoordinate(center);
}

// --- Public operations -------------------------------------------------------------------------

void MapWidget::zoomIn() {
  // One octave is one zoom level in 2D and half the camera distance on the globe. Calls in quick
  // succession add up in queueZoomImpulse.
  queueZoomImpulse(1.0, viewportCenter());
}

void MapWidget::zoomOut() {
  queueZoomImpulse(-1.0, viewportCenter());
}

void MapWidget::changeMapProvider(MapProvider provider) {
  if (model_ != nullptr) {
    model_->setProvider(provider);
  }
}

void MapWidget::fitViewToBounds(const model::CoordinateWGS84& a, const model::CoordinateWGS84& b,
                                double minElevationM, double maxElevationM) {
  // Stopped first, so that a spring still running does not zoom on from the fitted view.
  stopZoomMotion();
  if (model_ != nullptr) {
    model_->fitViewToBounds(a, b, viewportSize(), minElevationM, maxElevationM);
    // The three zeros are filled in by rememberFittedView, which drops the whole record on the
    // globe.
    fitted_ = FittedView{a, b, minElevationM, maxElevationM, 0.0, 0.0, 0.0};
    rememberFittedView();
  }
}

void MapWidget::rememberFittedView() {
  if (!fitted_ || model_ == nullptr || model_->viewMode() == MapViewMode::Globe) {
    fitted_.reset();
    return;
  }
  // Read back from the model rather than computed, because viewIsStillFitted compares these values
  // bit for bit with what the model returns later.
  fitted_->centerLon = model_->centerLon();
  fitted_->centerLat = model_->centerLat();
  fitted_->zoom = model_->view2dContinuousZoom();
}

// Exact comparison on purpose: any pan or zoom since the fit, however small, is the user's view.
bool MapWidget::viewIsStillFitted() const {
  return fitted_ && model_ != nullptr && model_->viewMode() != MapViewMode::Globe &&
         model_->centerLon() == fitted_->centerLon && model_->centerLat() == fitted_->centerLat &&
         model_->view2dContinuousZoom() == fitted_->zoom;
}

void MapWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Once the view has been moved, the first resize forgets the fit for good; returning to the same
  // place later does not revive it. Passing this test also proves that model_ and fitted_ are set.
  if (!viewIsStillFitted()) {
    fitted_.reset();
    return;
  }
  model_->fitViewToBounds(fitted_->minimum, fitted_->maximum, viewportSize(), fitted_->minElevationM,
                          fitted_->maxElevationM);
  // The new size can give another centre and zoom. If they were not stored, the next resize would
  // take this view for the user's own and stop fitting.
  rememberFittedView();
}

void MapWidget::deleteCachedTiles(int zoom, int x1, int y1, int x2, int y2) {
  if (model_ == nullptr || tiles_ == nullptr) {
    return;
  }
  const int z = std::clamp(zoom, 1, 20);
  const int source = model_->imageryTileZoom(z);
  // A negative shift count would be undefined, so nothing is deleted when the imagery zoom lies
  // above the requested one.
  if (z < source) {
    return;
  }
  // Each zoom level down halves a tile index. From zoom 18 to imagery zoom 16 the shift is 2, and
  // x 1000..1007 becomes 250..251. Whole imagery tiles go, so the deleted area can be larger than
  // the range asked for.
  const int shift = z - source;
  tiles_->deleteTiles(model_->tileSourcePath(source), source, x1 >> shift, x2 >> shift, y1 >> shift,
                      y2 >> shift);
}

void MapWidget::setEdgePanningEnabled(bool enabled) {
  if (edgePanningEnabled_ == enabled) {
    return;
  }
  edgePanningEnabled_ = enabled;
  if (!enabled) {
    edgePollTimer_->stop();
    stopPanAnimationIfIdle();
    return;
  }
  // A hidden widget does not poll; showEvent starts the timer when it appears.
  if (isVisible()) {
    edgePollTimer_->start();
    pollEdgePan();
  }
}

void MapWidget::setNavigationFrameDriver(bool on) {
  if (frameDriver_ == on) {
    return;
  }
  frameDriver_ = on;
  if (on) {
    // Only one clock may step the motion. With both running, the same velocity would be integrated
    // twice and the map would move too fast.
    animationTimer_->stop();
  } else if (navigationPending()) {
    // Keys still held or a fling still coasting carry on under the widget's own timer.
    ensurePanAnimationRunning();
  }
}

void MapWidget::advanceNavigationFrame(double dt) {
  // NaN has to be refused here, since clamp would let it through.
  if (!frameDriver_ || !std::isfinite(dt)) {
    return;
  }
  // The clamp limits the jump after a stall: at 900 px/s a gap of 2 s moves the map 45 px instead
  // of 1800.
  advanceNavigation(std::clamp(dt, 0.0, kMaxFrameSeconds));
}

void MapWidget::cancelNavigationInput() {
  endView3dOrbit(false);
  stopAllPanMovement();
}

void MapWidget::setRenderSurfaceScreenCoordinateResolver(
    std::function<bool(const QPointF&, model::CoordinateWGS84*)> r) {
  screenCoordinateResolver_ = std::move(r);
}

void MapWidget::setRenderSurfaceGlobeSurfacePointResolver(
    std::function<bool(const QPointF&, GeoWgs84Ellipsoid::EcefPositionD*)> resolver) {
  globeSurfacePointResolver_ = std::move(resolver);
}

void MapWidget::setCachedTerrainElevationResolver(
    std::function<bool(const model::CoordinateWGS84&, double*)> resolver) {
  terrainElevationResolver_ = std::move(resolver);
}

model::CoordinateWGS84 MapWidget::withCachedTerrainAltitude(const model::CoordinateWGS84& coordinate) const {
  model::CoordinateWGS84 result = coordinate;
  // An altitude that came with the coordinate is dropped, so the result holds either a finite
  // height from the terrain resolver or none.
  result.altitude_m.reset();
  double elevation = 0.0;
  if (terrainElevationResolver_ && terrainElevationResolver_(coordinate, &elevation) &&
      std::isfinite(elevation)) {
    result.altitude_m = elevation;
  }
  return result;
}

// Sends the coordinate as it is, altitude included; a caller that wants the terrain height has to
// add it first.
void MapWidget::emitPointerCoordinate(const model::CoordinateWGS84& coordinate) {
  emit signalCoordsChangedWgs84(coordinate);
  GeoMetricProjection projection;
  emit signalCoordsChangedUTM(projection.wgs84ToUtm(coordinate));
}

// --- Queries -----------------------------------------------------------------------------------

bool MapWidget::anyPanKeyHeld() const {
  return panLeft_.held || panRight_.held || panUp_.held || panDown_.held;
}

bool MapWidget::anyZoomKeyHeld() const {
  return zoomInKey_.held || zoomOutKey_.held;
}

bool MapWidget::hasKeyboardPanInput() const {
  return anyPanKeyHeld();
}

bool MapWidget::hasFastKeyboardPanInput() const {
  return fastPan_ && anyPanKeyHeld();
}

bool MapWidget::hasKeyboardZoomInput() const {
  return model_ != nullptr && anyZoomKeyHeld();
}

QPointF MapWidget::keyboardPanDirection() const {
  // Left gives +1 because the content moves right to show what lies to the left; the indicator in
  // updateKeyboardPanIndicator has the opposite sign. Opposite keys cancel to 0.
  return QPointF(int(panLeft_.held) - int(panRight_.held), int(panUp_.held) - int(panDown_.held));
}

QPointF MapWidget::edgePanDirection() const {
  // With a menu or modal dialog open, a pointer at the edge belongs to that, not to the map.
  if (!edgePanningEnabled_ || !isVisible() || QApplication::activePopupWidget() != nullptr ||
      QApplication::activeModalWidget() != nullptr) {
    return {};
  }
  return edgePanDirectionOnWindow();
}

QPointF MapWidget::edgePanDirectionOnWindow() const {
  const QWidget* top = window();
  // In an ordinary or inactive window the screen edge may belong to something else, so edge
  // panning needs an active full-screen window.
  if (!top->isFullScreen() || !top->isActiveWindow()) {
    return {};
  }
  const QWindow* handle = top->windowHandle();
  if (handle == nullptr || handle->screen() == nullptr) {
    return {};
  }
  const QRect screen = handle->screen()->geometry();
  const QPoint cursor = QCursor::pos();
  // On a second screen the pointer lies beyond this rectangle. The comparisons below would take it
  // for a pointer at the edge and pan without end.
  if (!screen.contains(cursor)) {
    return {};
  }
  // The signs match the pan keys: +1 at the left or top. QRect's right() and bottom() are the last
  // pixels inside, so on a screen 1920 wide starting at 0, x 0..2 gives 1 and 1917..1919 gives -1.
  const auto axis = [](int at, int first, int last) {
    if (at <= first + kEdgeMarginPx) {
      return 1.0;
    }
    return at >= last - kEdgeMarginPx ? -1.0 : 0.0;
  };
  return QPointF(axis(cursor.x(), screen.left(), screen.right()),
                 axis(cursor.y(), screen.top(), screen.bottom()));
}

// The zoom on a scale where larger means nearer in both views. Without a model it is NaN, which
// the callers catch with isfinite.
double MapWidget::zoomMotionOctaves() const {
  if (model_ == nullptr) {
    return std::nan("");
  }
  if (onGlobe()) {
    // A camera distance of 1024 m gives -10, and half that distance gives -9. The lower bound
    // keeps zero or negative distances out of the logarithm.
    return -std::log2(std::max(model_->viewGlobeDistanceM(), MapModel::kMinGlobeDistanceM));
  }
  return model_->view2dContinuousZoom();
}

bool MapWidget::onGlobe() const {
  return model_ != nullptr && model_->viewMode() == MapViewMode::Globe;
}

QPointF MapWidget::viewportCenter() const {
  return QPointF(width() * 0.5, height() * 0.5);
}

double MapWidget::globeZoomLevel() const {
  // Uses the model unchecked; the callers have tested onGlobe or model_ before.
  return model_->viewGlobeZoomLevel(viewportSize());
}

void MapWidget::emitZoomLevel() {
  if (model_ != nullptr) {
    emit signalZoomLevelChanged(onGlobe() ? globeZoomLevel() : model_->view2dContinuousZoom());
  }
}

std::int64_t MapWidget::nowMs() const {
  return settings_.elapsedMs ? settings_.elapsedMs() : steadyClock_.elapsed();
}

double MapWidget::scrollZoomSensitivity() const {
  return settings_.scrollZoomSensitivity ? settings_.scrollZoomSensitivity() : 0.5;
}

double MapWidget::mouse3dPanSensitivity() const {
  return settings_.mouse3dPanSensitivity ? settings_.mouse3dPanSensitivity() : 0.8;
}

// --- Frame step --------------------------------------------------------------------------------

void MapWidget::advanceNavigation(double dt) {
  // Written as a negation so that NaN is turned away along with zero and negative steps.
  if (!(dt > 0.0)) {
    return;
  }
  if (!isVisible()) {
    clearMotion();
    animationTimer_->stop();
    return;
  }
  // Runs ahead of the early returns below, so a wheel zoom goes on during a drag or a joystick
  // pan.
  updateSmoothZoom(dt);
  // The drag pans the model from the move handler. Velocity from held keys must not add to it, so
  // it stays zero until the button is released.
  if (dragActive_) {
    panVelocity_ = {};
    panRemainder_ = {};
    return;
  }
  if (joystickPanActive()) {
    const QPointF d = joystickDeflection();
    fling_ = false;
    keyboardMotion_ = false;
    // Speed grows with the square of the deflection for fine control near the middle: length 0.5
    // gives 1800 · 0.25 = 450 px/s, length 1 gives 1800. The minus sign moves the content against
    // the stick.
    panVelocity_ = -d * kJoystickSpeed * length(d);
    integratePan(dt);
    return;
  }

  // Keys come before the screen edge, which is looked at when no key is held or the held ones
  // cancel out.
  QPointF direction = keyboardPanDirection();
  enum class Source { None, Keys, Edge } source = Source::None;
  if (!direction.isNull()) {
    keyboardMotion_ = true;
    source = Source::Keys;
  } else if (const QPointF edge = edgePanDirection(); !edge.isNull()) {
    keyboardMotion_ = false;
    source = Source::Edge;
    direction = edge;
  }
  QPointF target;
  const double h = length(direction);
  if (source != Source::None && h > kNearZero) {
    // Scaled to length 1 so that diagonals are no faster: Left with Up gives about (0.71, 0.71),
    // or 636 px/s on each axis at normal speed.
    direction /= h;
    fling_ = false;
    // fastPan_ is set by key events handled here. Edge panning needs no such event, so it asks for
    // the present state of Shift.
    const bool fast =
        source == Source::Keys ? fastPan_ : QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    target = direction * (fast ? kFastPanSpeed : kPanSpeed);
  }
  double acceleration = fastPan_ && source == Source::Keys ? kFastPanAcceleration : kPanAcceleration;
  if (source == Source::Edge) {
    acceleration = QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier) ? kFastPanAcceleration
                                                                                    : kPanAcceleration;
  }
  const bool targetZero = exactlyZero(target);
  // With no source the target is zero and the map brakes, gently after a fling and harder after
  // keys, edge or joystick.
  if (targetZero) {
    acceleration = fling_ ? kFlingDeceleration : kStopDeceleration;
  }
  const QPointF diff = target - panVelocity_;
  const double t = length(diff);
  // The velocity moves straight towards its target by at most acceleration · dt, which is 44.8
  // px/s for 2800 and 16 ms. A smaller gap is closed exactly, which prevents overshoot and a
  // division by a zero length.
  if (t <= acceleration * dt || t <= kNearZero) {
    panVelocity_ = target;
  } else {
    panVelocity_ += diff / t * acceleration * dt;
  }
  // keyboardMotion_ survives until this standstill, so the braking after a key release still pans
  // the globe through the keyboard call.
  if (targetZero && length(panVelocity_) < kIdleSpeed) {
    panVelocity_ = {};
    fling_ = false;
    keyboardMotion_ = false;
  }
  integratePan(dt);
  stopPanAnimationIfIdle();
}

void MapWidget::integratePan(double dt) {
  // The model pans by whole pixels, so the fraction is carried to the next frame. At 40 px/s a 16
  // ms frame gives 0.64 px: the first frame moves 0, the second reaches 1.28, moves 1 and keeps
  // 0.28. Without the remainder slow motion would stand still.
  const QPointF p = panVelocity_ * dt + panRemainder_;
  const QPoint step(int(std::trunc(p.x())), int(std::trunc(p.y())));
  panRemainder_ = p - QPointF(step);
  if (!step.isNull()) {
    panMapByPixels(step, keyboardMotion_);
  }
}

void MapWidget::panMapByPixels(const QPoint& delta, bool keyboard) {
  if (delta.isNull() || model_ == nullptr) {
    return;
  }
  if (!onGlobe()) {
    model_->panByPixels(delta, viewportSize());
  } else if (keyboard) {
    model_->panByPixelsGlobeKeyboard(delta, viewportSize());
  } else {
    // The distance from the Earth's centre to the surface point in mid-view; it stays 0 when
    // nothing is picked there.
    double radius = 0.0;
    GeoWgs84Ellipsoid::EcefPositionD point{};
    if (globeSurfacePointResolver_ && globeSurfacePointResolver_(viewportCenter(), &point)) {
      radius = std::sqrt(point.x * point.x + point.y * point.y + point.z * point.z);
    }
    model_->panByPixelsGlobe(delta, viewportSize(), radius);
  }
}

bool MapWidget::navigationPending() const {
  // Edge panning needs no term of its own: its first frame step lifts the velocity above the
  // limit, and if the timer does stop, pollEdgePan starts it again.
  return zoom_.active || anyPanKeyHeld() || hasKeyboardZoomInput() || length(panVelocity_) >= kIdleSpeed;
}

void MapWidget::stopPanAnimationIfIdle() {
  // A joystick gesture keeps the timer alive even while the stick rests in the middle.
  if (navigationPending() || joystickPanActive()) {
    return;
  }
  // Whatever slow drift and pixel fraction remain are dropped, so they do not leak into the next
  // motion.
  panVelocity_ = {};
  panRemainder_ = {};
  animationTimer_->stop();
}

void MapWidget::updatePanAnimation() {
  // Measured time is used rather than the nominal 16 ms, so a late tick moves the map farther and
  // the speed holds, up to the 50 ms limit.
  const double ms = double(frameClock_.restart());
  const double dt = std::max(0.0, std::min(ms / 1000.0, kMaxFrameSeconds));
  if (dt > 0.0) {
    advanceNavigation(dt);
  }
}

void MapWidget::ensurePanAnimationRunning() {
  if (!frameDriver_ && !animationTimer_->isActive()) {
    // Without the restart the first step would include the whole idle time. A timer already
    // running is left alone, or the time since its last tick would be lost.
    frameClock_.restart();
    animationTimer_->start();
  }
}

void MapWidget::pollEdgePan() {
  if (!edgePanDirection().isNull()) {
    ensurePanAnimationRunning();
  }
}

// --- Resets ------------------------------------------------------------------------------------

void MapWidget::releasePanKeysWithIndicator() {
  panLeft_ = panRight_ = panUp_ = panDown_ = HeldKey{};
  // The signal goes out just when an indicator was showing, because this also runs on focus loss
  // and hiding with no key held.
  const bool shown =
      std::abs(keyboardPanIndicator_.x()) > kNearZero || std::abs(keyboardPanIndicator_.y()) > kNearZero;
  keyboardPanIndicator_ = QPointF(-0.0, -0.0);
  if (shown) {
    emit keyboardPanChanged(keyboardPanIndicator_);
  }
}

void MapWidget::cancelDrag() {
  dragActive_ = false;
  dragRemainder_ = {};
  releaseVelocity_ = {};
  fling_ = false;
  dragDistance_ = 0;
}

// Leaves the frame timer and a running gesture to the caller.
void MapWidget::clearMotion() {
  releasePanKeysWithIndicator();
  fastPan_ = false;
  zoomInKey_ = zoomOutKey_ = HeldKey{};
  stopZoomMotion();
  keyboardMotion_ = false;
  cancelDrag();
  panVelocity_ = {};
  panRemainder_ = {};
}

void MapWidget::stopAllPanMovement() {
  clearMotion();
  animationTimer_->stop();
}

void MapWidget::clearKeyboardPanInput() {
  if (gesture_.kind == View3dOrbitInput::OrbitModifier || gesture_.kind == View3dOrbitInput::LookModifier) {
    endView3dOrbit(true);
  }
  releasePanKeysWithIndicator();
  fastPan_ = false;
  // Noted before the keys are cleared: synchronizeKeyboardZoomHold must then see them released to
  // finish the hold with its tap step.
  const bool zoomHeld = anyZoomKeyHeld();
  zoomInKey_ = zoomOutKey_ = HeldKey{};
  if (zoomHeld) {
    synchronizeKeyboardZoomHold();
  }
  // Unlike stopAllPanMovement, this lets motion already under way brake to a halt, so the timer
  // may have to go on.
  stopPanAnimationIfIdle();
}

// --- Smooth zoom -------------------------------------------------------------------------------

double MapWidget::clampZoom(double octaves) const {
  return std::clamp(octaves, zoom_.minimum, zoom_.maximum);
}

void MapWidget::stopZoomMotion() {
  zoom_.active = false;
  zoom_.holdDirection = 0;
  zoom_.velocity = 0.0;
}

void MapWidget::prepareZoomMotion() {
  if (model_ == nullptr) {
    return;
  }
  const bool globe = onGlobe();
  // A motion begun in the other view counts in other units and cannot be continued.
  if (zoom_.active && zoom_.globe != globe) {
    stopZoomMotion();
  }
  zoom_.globe = globe;
  zoom_.minimum = globe ? kGlobeZoomMinimum : MapModel::kMinZoom;
  zoom_.maximum = globe ? kGlobeZoomMaximum : MapModel::kMaxZoom;
  zoom_.target = clampZoom(zoom_.target);
}

// Starts the spring at rest on the present zoom. Setting applied to the same value keeps
// updateSmoothZoom from taking the start for an outside change.
void MapWidget::activateZoomMotion(double current) {
  zoom_.active = true;
  zoom_.applied = current;
  zoom_.velocity = 0.0;
  zoom_.target = zoom_.holdBase = clampZoom(current);
}

void MapWidget::queueZoomImpulse(double amount, const QPointF& anchor) {
  if (!std::isfinite(amount) || amount == 0.0 || model_ == nullptr) {
    return;
  }
  prepareZoomMotion();
  // The latest impulse decides the anchor for all of the motion still to come, including what
  // earlier impulses left.
  zoom_.anchor = anchor;
  const double c = zoomMotionOctaves();
  if (std::isfinite(c)) {
    if (!zoom_.active) {
      activateZoomMotion(c);
    }
    // Impulses in one direction add up; a reversal starts from where the zoom is now.
    const double base = (zoom_.target - c) * amount > 0.0 ? zoom_.target : c;
    // With the zoom at 10 and the target at 11, another +1 aims at 12, while -1 aims at 9 and not
    // back at 10.
    zoom_.target = clampZoom(base + amount);
  }
  ensurePanAnimationRunning();
}

void MapWidget::updateSmoothZoom(double dt) {
  if (!zoom_.active || model_ == nullptr) {
    return;
  }
  if (onGlobe() != zoom_.globe) {
    stopZoomMotion();
    // stopZoomMotion has cleared the hold direction, so the keys still down begin a new hold in
    // the units and bounds of this view.
    if (anyZoomKeyHeld()) {
      synchronizeKeyboardZoomHold();
    }
    return;
  }
  const double b = zoomMotionOctaves();
  if (!std::isfinite(b) || !std::isfinite(dt) || dt <= 0.0) {
    return;
  }
  // The tolerance absorbs rounding on the way through exp2 and log2; a larger gap means the model
  // was changed outside this motion.
  if (std::abs(b - zoom_.applied) > 1e-7) {
    // Someone else moved the zoom: follow from there instead of pulling it back.
    zoom_.velocity = 0.0;
    zoom_.applied = b;
    zoom_.target = zoom_.holdBase = clampZoom(b);
    // With a zoom key held the motion stays active and goes on from the new zoom in the next
    // frame.
    if (zoom_.holdDirection == 0) {
      zoom_.active = false;
    }
    return;
  }
  // A critically damped spring following a target that moves at the hold speed.
  double f = zoom_.holdDirection * zoom_.holdSpeed;
  // At a bound the target stands still, so the spring can settle there.
  if ((f > 0.0 && zoom_.target >= zoom_.maximum) || (f < 0.0 && zoom_.target <= zoom_.minimum)) {
    f = 0.0;
  }
  const double omega = kZoomSpringOmega;
  // How far the zoom trails a steadily moving target: at 1.5 octaves per second and omega 20 it is
  // 0.15 octaves.
  const double g = 2.0 * f / omega;
  const double x = std::min(dt, kZoomSpringMaxStep);
  const double k = std::exp(-omega * x);
  const double v = zoom_.velocity;
  const double targetOld = zoom_.target;
  // This is the exact solution of the spring equation, not an approximation by small steps, so two
  // 8 ms frames end where one 16 ms frame does. From rest with the target 1 octave ahead, the
  // first 16 ms cover about 0.04 octaves.
  const double r = v - f + (b - targetOld + g) * omega;
  zoom_.velocity = (v - f - r * omega * x) * k + f;
  const double t = targetOld + f * x;
  zoom_.target = clampZoom(t);
  double n = (b - targetOld + g + x * r) * k + t - g;
  bool finished = false;
  // At a bound the speed is dropped, so nothing has to be unwound before zooming back.
  if (n >= zoom_.maximum || n <= zoom_.minimum) {
    zoom_.velocity = 0.0;
    n = clampZoom(n);
    finished = zoom_.holdDirection == 0 && std::abs(n - zoom_.target) <= 1e-5;
  } else {
    finished =
        zoom_.holdDirection == 0 && std::abs(n - zoom_.target) <= 1e-5 && std::abs(zoom_.velocity) <= 0.001;
  }
  if (finished) {
    zoom_.velocity = 0.0;
    zoom_.active = false;
    // Lands exactly on the target, leaving no rest of up to 1e-5 octaves.
    n = zoom_.target;
  }
  // The next frame compares this with the model to notice outside changes.
  zoom_.applied = n;
  if (n != b) {
    applyZoomMotionOctaves(n);
  }
}

// The inverse of zoomMotionOctaves: -10 becomes 1024 m. The 2D view takes a difference instead,
// applied around the anchor. Expects a model, which updateSmoothZoom has checked.
void MapWidget::applyZoomMotionOctaves(double octaves) {
  if (zoom_.globe) {
    model_->setViewGlobeDistanceM(std::exp2(-octaves));
    return;
  }
  const double delta = octaves - model_->view2dContinuousZoom();
  if (delta != 0.0) {
    model_->zoomByAt(delta, zoom_.anchor, viewportSize());
  }
}

void MapWidget::applyZoomTapStep() {
  // A hold shorter than one tap still moves the zoom by one tap step.
  const int d0 = zoom_.holdDirection;
  // Multiplying by the direction makes one test serve both ways. A hold from 10 released with the
  // target at 10.1 has gained less than 0.35, so the target becomes 10.35; at 1.5 octaves per
  // second a hold passes that after about 0.23 s.
  if (d0 != 0 && (zoom_.target - zoom_.holdBase) * d0 < zoom_.tapStep) {
    zoom_.target = clampZoom(zoom_.holdBase + d0 * zoom_.tapStep);
  }
}

// Brings the zoom motion in line with the held keys. It has to be called after a change of a zoom
// key or of Shift, since the frame step reads the stored direction and speed, not the keys.
void MapWidget::synchronizeKeyboardZoomHold() {
  if (model_ == nullptr) {
    return;
  }
  prepareZoomMotion();
  const double speed = fastPan_ ? 3.0 : 1.5;
  // Both keys held cancel out, just like none.
  const int direction = zoomInKey_.held == zoomOutKey_.held ? 0 : (zoomInKey_.held ? 1 : -1);
  if (direction != 0) {
    zoom_.anchor = viewportCenter();
    const double c = zoomMotionOctaves();
    if (!std::isfinite(c)) {
      if (zoom_.active) {
        ensurePanAnimationRunning();
      }
      return;
    }
    // The same direction means that just the speed can have changed. The hold base stays, so
    // pressing Shift midway does not start a new tap.
    if (direction == zoom_.holdDirection) {
      zoom_.holdSpeed = speed;
    } else {
      if (!zoom_.active) {
        activateZoomMotion(c);
      }
      applyZoomTapStep();
      // A target behind the present zoom would first carry it the wrong way. At 10.05 and heading
      // for 10.35, a switch to zooming out sets the target to 10.05, and the zoom turns from
      // there.
      if ((zoom_.target - c) * direction <= 0.0) {
        zoom_.target = clampZoom(c);
      }
      zoom_.holdBase = zoom_.target;
      zoom_.tapStep = kZoomTapOctaves;
      zoom_.holdDirection = direction;
      zoom_.holdSpeed = speed;
    }
    ensurePanAnimationRunning();
    return;
  }
  if (zoom_.holdDirection != 0) {
    if (!zoom_.active) {
      const double c = zoomMotionOctaves();
      if (std::isfinite(c)) {
        activateZoomMotion(c);
      }
    }
    // The last key is up: a short tap is rounded up to its full step, then the target stands still
    // and the spring runs out to it.
    applyZoomTapStep();
    zoom_.holdDirection = 0;
    zoom_.holdSpeed = speed;
    ensurePanAnimationRunning();
    return;
  }
  zoom_.holdSpeed = speed;
  if (zoom_.active) {
    ensurePanAnimationRunning();
  }
}

// --- Keys --------------------------------------------------------------------------------------

MapWidget::NavigationKeyIdentity MapWidget::navigationKeyIdentity(const QKeyEvent* event) {
  return {event->nativeScanCode(), event->nativeVirtualKey(), event->key()};
}

bool MapWidget::sameNavigationKey(const NavigationKeyIdentity& a, const NavigationKeyIdentity& b) {
  // Zero means the platform supplied no such code. If either side lacks it, the next weaker
  // identity decides.
  if (a.nativeScanCode != 0 && b.nativeScanCode != 0) {
    return a.nativeScanCode == b.nativeScanCode;
  }
  if (a.nativeVirtualKey != 0 && b.nativeVirtualKey != 0) {
    return a.nativeVirtualKey == b.nativeVirtualKey;
  }
  return a.key == b.key;
}

bool MapWidget::shortcutMatches(const QKeyEvent* event, MapNavigationShortcut shortcut) const {
  return settings_.shortcutMatches && settings_.shortcutMatches(event, shortcut);
}

bool MapWidget::pressKeyboardPanKey(const QKeyEvent* event) {
  // Shift is let through because it selects the fast pan, and the keypad flag because arrow keys
  // can carry it. Ctrl+Left, for instance, stays free for other uses.
  const bool plain = (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
  const struct {
    Qt::Key fixed;
    MapNavigationShortcut shortcut;
    HeldKey* key;
  } keys[] = {{Qt::Key_Left, MapNavigationShortcut::PanLeft, &panLeft_},
              {Qt::Key_Right, MapNavigationShortcut::PanRight, &panRight_},
              {Qt::Key_Up, MapNavigationShortcut::PanUp, &panUp_},
              {Qt::Key_Down, MapNavigationShortcut::PanDown, &panDown_}};
  for (const auto& k : keys) {
    // The first match takes the event, so one press marks one direction. Auto-repeat merely sets
    // the same state again.
    if ((plain && event->key() == k.fixed) || shortcutMatches(event, k.shortcut)) {
      k.key->held = true;
      k.key->identity = navigationKeyIdentity(event);
      updateKeyboardPanIndicator();
      return true;
    }
  }
  return false;
}

void MapWidget::updateKeyboardPanIndicator() {
  // The direction in which the view travels: Right gives +1 in x and Down +1 in y, the reverse of
  // keyboardPanDirection.
  const QPointF value(int(panRight_.held) - int(panLeft_.held), int(panDown_.held) - int(panUp_.held));
  if (value != keyboardPanIndicator_) {
    keyboardPanIndicator_ = value;
    emit keyboardPanChanged(value);
  }
}

bool MapWidget::handleKeyPressEvent(QKeyEvent* event) {
  const Qt::Key key = Qt::Key(event->key());
  // Tested ahead of Shift and the pan keys, so a key assigned to a gesture starts it on the globe;
  // when no gesture can start, the key goes on to the tests below.
  if (!event->isAutoRepeat() && (key == holdModifierKey(MapHoldModifier::GlobeLook) ||
                                 key == holdModifierKey(MapHoldModifier::GlobeOrbit))) {
    // A key event carries no position, so the gesture starts from where the pointer is now.
    const QPoint global = QCursor::pos();
    const QPoint local = mapFromGlobal(global);
    // With a button down, a running gesture or the pointer outside the widget, the gesture would
    // compete with another use of the pointer.
    if (onGlobe() && !gesture_.active && QGuiApplication::mouseButtons() == Qt::NoButton &&
        rect().contains(local)) {
      const auto kind = key == holdModifierKey(MapHoldModifier::GlobeLook) ? View3dOrbitInput::LookModifier
                                                                           : View3dOrbitInput::OrbitModifier;
      startGestureAt(local, global, kind);
      event->accept();
      return true;
    }
  }
  if (key == Qt::Key_Shift) {
    fastPan_ = true;
    if (anyPanKeyHeld()) {
      ensurePanAnimationRunning();
    }
    // Panning reads fastPan_ in each frame, but the zoom speed is stored in the motion and has to
    // be updated.
    if (anyZoomKeyHeld()) {
      synchronizeKeyboardZoomHold();
    }
    event->accept();
    return true;
  }
  if (pressKeyboardPanKey(event)) {
    // Taken from the event rather than from earlier Shift presses, which may have gone to another
    // widget.
    fastPan_ = event->modifiers().testFlag(Qt::ShiftModifier);
    fling_ = false;
    ensurePanAnimationRunning();
    event->accept();
    return true;
  }
  for (const auto& [shortcut, held] : {std::pair{MapNavigationShortcut::ZoomIn, &zoomInKey_},
                                       std::pair{MapNavigationShortcut::ZoomOut, &zoomOutKey_}}) {
    if (!shortcutMatches(event, shortcut)) {
      continue;
    }
    fastPan_ = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool wasHeld = held->held;
    held->identity = navigationKeyIdentity(event);
    // Repeats of a held key change nothing. A repeat for a key not marked as held, say after the
    // input was cancelled while it was down, starts the hold again.
    if (!event->isAutoRepeat() || !wasHeld) {
      held->held = true;
      synchronizeKeyboardZoomHold();
    }
    event->accept();
    return true;
  }
  return false;
}

bool MapWidget::handleKeyReleaseEvent(QKeyEvent* event) {
  const Qt::Key key = Qt::Key(event->key());
  if (!event->isAutoRepeat() && ((gesture_.active && gesture_.kind == View3dOrbitInput::OrbitModifier &&
                                  key == holdModifierKey(MapHoldModifier::GlobeOrbit)) ||
                                 (gesture_.active && gesture_.kind == View3dOrbitInput::LookModifier &&
                                  key == holdModifierKey(MapHoldModifier::GlobeLook)))) {
    endView3dOrbit(true);
    event->accept();
    return true;
  }
  if (key == Qt::Key_Shift) {
    if (!event->isAutoRepeat()) {
      fastPan_ = false;
    }
    if (anyPanKeyHeld()) {
      ensurePanAnimationRunning();
    }
    if (anyZoomKeyHeld()) {
      synchronizeKeyboardZoomHold();
    }
    event->accept();
    return true;
  }
  // The release may carry another key code than its press (another layout level): the scan code
  // tells which held key it ends.
  const NavigationKeyIdentity identity = navigationKeyIdentity(event);
  bool panReleased = false;
  bool zoomReleased = false;
  bool matched = false;
  // The loop does not end at the first match, so one release frees all slots that carry the same
  // physical key.
  for (HeldKey* held : {&panLeft_, &panRight_, &panUp_, &panDown_, &zoomInKey_, &zoomOutKey_}) {
    if (!held->held || !sameNavigationKey(held->identity, identity)) {
      continue;
    }
    matched = true;
    // Some platforms send releases while a key repeats. The event is consumed but the key stays
    // held.
    if (event->isAutoRepeat()) {
      continue;
    }
    held->held = false;
    (held == &zoomInKey_ || held == &zoomOutKey_ ? zoomReleased : panReleased) = true;
  }
  if (panReleased) {
    // The timer has to run on for the map to brake to a halt.
    ensurePanAnimationRunning();
    updateKeyboardPanIndicator();
  }
  if (zoomReleased) {
    synchronizeKeyboardZoomHold();
    stopPanAnimationIfIdle();
  }
  if (matched) {
    event->accept();
  }
  return matched;
}

// --- Mouse and wheel ---------------------------------------------------------------------------

bool MapWidget::handleMousePressEvent(QMouseEvent* event) {
  if (onGlobe() && event->button() == Qt::MiddleButton) {
    startGestureAt(event->position().toPoint(), event->globalPosition().toPoint(),
                   View3dOrbitInput::MiddleButton);
    event->accept();
    return true;
  }
  if (event->button() != Qt::LeftButton) {
    return false;
  }
  // Taking hold of the map stops a fling on the spot. A running zoom goes on.
  dragActive_ = true;
  dragLastPosition_ = event->position().toPoint();
  dragRemainder_ = {};
  panVelocity_ = {};
  panRemainder_ = {};
  releaseVelocity_ = {};
  dragClockMs_ = nowMs();
  dragClockValid_ = true;
  fling_ = false;
  dragDistance_ = 0;
  stopPanAnimationIfIdle();
  event->accept();
  return true;
}

bool MapWidget::handleMouseMoveEvent(QMouseEvent* event) {
  // Done before the gesture and drag decisions, so the readout follows the pointer whatever the
  // move is used for.
  updatePointerCoordinates(event->position());
  if (std::optional<bool> gesture = handleGestureMove(event); gesture.has_value()) {
    return *gesture;
  }
  if (!dragActive_) {
    return false;
  }
  // The release went elsewhere, so the drag is given up without a fling.
  if (!event->buttons().testFlag(Qt::LeftButton)) {
    cancelDrag();
    return false;
  }
  const QPoint position = event->position().toPoint();
  const QPoint raw = position - dragLastPosition_;
  dragLastPosition_ = position;
  // A move to the same pixel is no motion (the window system sends such moves, e.g. ahead of a
  // release, and for motion below a pixel). It must not restart the standstill clock, or a drag
  // held still for seconds flings away with its old velocity on release.
  if (raw.isNull()) {
    event->accept();
    return true;
  }
  QPoint delta = raw;
  double s = 1.0;
  if (onGlobe()) {
    s = mouse3dPanSensitivity();
    // Rounding errors are carried along. At factor 0.8, five moves of 1 px pan by 1, 1, 0, 1 and 1
    // px, which is 4 in all and exactly 0.8 of the way.
    const QPointF q = QPointF(raw) * s + dragRemainder_;
    delta = QPoint(int(std::round(q.x())), int(std::round(q.y())));
    dragRemainder_ = q - QPointF(delta);
  }
  const std::int64_t now = nowMs();
  const std::int64_t elapsed = now - dragClockMs_;
  dragClockMs_ = now;
  // Counts the raw pointer path, so the sensitivity has no say in whether this was a click or a
  // drag.
  dragDistance_ += std::abs(raw.x()) + std::abs(raw.y());
  if (elapsed > 0) {
    // Keeps the interval within 1..100 ms, so very short gaps do not produce huge speeds; the cap
    // below limits what is left.
    const double tau = std::clamp(double(elapsed) / 1000.0, 0.001, 0.1);
    QPointF v = QPointF(raw) / tau;
    if (const double speed = length(v); speed > kMaxDragSpeed) {
      v = v / speed * kMaxDragSpeed;
    }
    // Scaled after the cap, so a globe fling at factor 0.8 starts at no more than 1920 px/s.
    v *= s;
    // Smooths out jitter with weight on the newest move: 1000 px/s followed by 200 gives 130 + 350
    // = 480. The first sample is taken whole.
    releaseVelocity_ = exactlyZero(releaseVelocity_) ? v : v * 0.65 + releaseVelocity_ * 0.35;
  }
  if (!delta.isNull()) {
    keyboardMotion_ = false;
    panMapByPixels(delta, false);
  }
  event->accept();
  return true;
}

bool MapWidget::handleMouseReleaseEvent(QMouseEvent* event) {
  // The middle button also ends a gesture held by a modifier key, but not a joystick pan, which
  // ends with the left button below.
  if (event->button() == Qt::MiddleButton && gesture_.active && gesture_.kind != View3dOrbitInput::Joystick) {
    endView3dOrbit(true);
    event->accept();
    return true;
  }
  if (event->button() != Qt::LeftButton) {
    return false;
  }
  if (joystickPanActive()) {
    endView3dOrbit(true);
    event->accept();
    return true;
  }
  if (!dragActive_) {
    return false;
  }
  dragActive_ = false;
  dragRemainder_ = {};
  // A fling needs a real drag, a pointer still moving shortly before the release and enough speed.
  // At 500 px/s, a release 40 ms after the last move coasts about 48 px; one 150 ms after it stops
  // the map.
  const bool fling = dragClockValid_ && dragDistance_ >= QApplication::startDragDistance() &&
                     nowMs() - dragClockMs_ <= kFlingStandstillMs &&
                     length(releaseVelocity_) >= kMinFlingSpeed;
  if (fling) {
    panRemainder_ = {};
    fling_ = true;
    panVelocity_ = releaseVelocity_;
    ensurePanAnimationRunning();
  } else {
    panVelocity_ = {};
    fling_ = false;
  }
  releaseVelocity_ = {};
  dragDistance_ = 0;
  stopPanAnimationIfIdle();
  event->accept();
  return true;
}

bool MapWidget::handleWheelEvent(QWheelEvent* event) {
  event->accept();
  // Qt reports eighths of a degree, 120 for a usual notch. Finer wheels give fractions, which are
  // kept.
  double steps = event->angleDelta().y() / 120.0;
  // Devices that report just pixels count 240 px as one notch.
  if (event->angleDelta().y() == 0) {
    steps = event->pixelDelta().y() / 240.0;
  }
  if (!std::isfinite(steps) || std::abs(steps) <= 1e-9) {
    return true;
  }
  steps *= scrollZoomSensitivity();
  if (onGlobe()) {
    // One notch at the default sensitivity 0.5 is about 0.117 octaves and brings the camera to
    // 0.92 of its distance.
    queueZoomImpulse(steps * kGlobeWheelOctaves, viewportCenter());
  } else if (joystickPanActive()) {
    // The pointer is steering the joystick, so its position says nothing about where to zoom.
    queueZoomImpulse(steps, viewportCenter());
  } else {
    queueZoomImpulse(steps, event->position());
  }
  return true;
}

void MapWidget::updatePointerCoordinates(const QPointF& point) {
  if (model_ == nullptr) {
    return;
  }
  model::CoordinateWGS84 coordinate;
  if (onGlobe()) {
    // When a resolver is set its answer is final; a miss does not fall back to the model's own
    // calculation.
    const bool found = screenCoordinateResolver_
                           ? screenCoordinateResolver_(point, &coordinate)
                           : model_->globeCoordinateAtScreen(point.toPoint(), viewportSize(), &coordinate);
    if (!found) {
      emit signalCoordsUnavailable();
      return;
    }
  } else {
    // On the map plane the terrain height has to be looked up; on the globe the coordinate goes
    // out as the pick filled it.
    coordinate = withCachedTerrainAltitude(model_->wgs84FromScreen(point.toPoint(), viewportSize()));
  }
  emitPointerCoordinate(coordinate);
}

// --- QWidget events ----------------------------------------------------------------------------

void MapWidget::mousePressEvent(QMouseEvent* event) {
  // What the handler leaves goes to QWidget, which ignores it, so Qt offers it to the parent
  // widget.
  if (!handleMousePressEvent(event)) {
    QWidget::mousePressEvent(event);
  }
}

void MapWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!handleMouseMoveEvent(event)) {
    QWidget::mouseMoveEvent(event);
  }
}

void MapWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (!handleMouseReleaseEvent(event)) {
    QWidget::mouseReleaseEvent(event);
  }
}

void MapWidget::wheelEvent(QWheelEvent* event) {
  handleWheelEvent(event);
}

void MapWidget::keyPressEvent(QKeyEvent* event) {
  if (!handleKeyPressEvent(event)) {
    QWidget::keyPressEvent(event);
  }
}

void MapWidget::keyReleaseEvent(QKeyEvent* event) {
  if (!handleKeyReleaseEvent(event)) {
    QWidget::keyReleaseEvent(event);
  }
}

void MapWidget::focusOutEvent(QFocusEvent* event) {
  // Later key releases go to the new focus widget, so keys held now would stay held for good.
  cancelNavigationInput();
  QWidget::focusOutEvent(event);
}

void MapWidget::hideEvent(QHideEvent* event) {
  endView3dOrbit(false);
  clearMotion();
  // Both timers stop, because a hidden widget has nothing to move; showEvent brings back the edge
  // polling and new input the frame timer.
  animationTimer_->stop();
  edgePollTimer_->stop();
  QWidget::hideEvent(event);
}

void MapWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (edgePanningEnabled_) {
    edgePollTimer_->start();
    // Looks at once, so a pointer already at the edge does not wait for the first 50 ms tick.
    pollEdgePan();
  }
}

}  // namespace velto::map
