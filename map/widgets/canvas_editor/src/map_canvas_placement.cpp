/*
 * Keeps the state of placing or moving an entity: the mode, the floating marker, the mouse
 * position with its current and previous coordinate, and the move cursor. The start functions call
 * reset and then set their own fields, mouse updates keep the coordinates current, and stop
 * returns to Idle. While creating, consumeCreatedMarker clears the marker and rearmCreate supplies
 * the next one without leaving the mode.
 */
#include <velto/map/map_canvas_placement.h>

#include <QCursor>
#include <QGuiApplication>

#include <climits>
#include <cmath>
#include <cstdlib>

namespace velto::map {

namespace {

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. NaN and infinities give 0, and
// values beyond int are clamped, since casting them directly would be undefined.
int roundedPixel(double value) {
  if (!std::isfinite(value)) {
    return 0;
  }
  const double rounded = std::round(value);
  if (rounded >= static_cast<double>(INT_MAX)) {
    return INT_MAX;
  }
  if (rounded <= static_cast<double>(INT_MIN)) {
    return INT_MIN;
  }
  return static_cast<int>(rounded);
}

}  // namespace

MapCanvasPlacement::MapCanvasPlacement(QWidget* canvasWidget, QObject* parent)
    : QObject(parent), canvasWidget_(canvasWidget) {}

// The override cursor belongs to the whole application and would outlive this object if it were
// not restored here.
MapCanvasPlacement::~MapCanvasPlacement() {
  setMoveCursor(false);
}

// Leaves mode_, entity_, floatingWidth_ and revealImmediately_ alone; callers set what they need
// afterwards.
void MapCanvasPlacement::reset() {
  setMoveCursor(false);
  connectionTargetUuid_ = QUuid();
  movingSelected_ = false;
  floatingUuid_ = QUuid();
  floatingPixmapPath_.clear();
  floatingMarkerVisible_ = false;
  mouseCoordinateValid_ = false;
}

void MapCanvasPlacement::startCreate(InfrastructureEntity kind, const QString& pixmapPath, int width) {
  reset();
  mode_ = Mode::Creating;
  entity_ = kind;
  floatingPixmapPath_ = pixmapPath;
  floatingWidth_ = width;
  mouseCoordinateValid_ = false;
  revealImmediately_ = false;
  floatingMarkerVisible_ = true;
  focusCanvas();
}

bool MapCanvasPlacement::rearmCreate(const QString& pixmapPath, int width) {
  if (mode_ != Mode::Creating || hasFloatingMarker()) {
    return false;
  }
  floatingPixmapPath_ = pixmapPath;
  floatingWidth_ = width;
  // If the mouse position was invalidated since the last marker, the new one shows at once;
  // otherwise it waits for revealFloatingMarkerIfReady.
  floatingMarkerVisible_ = revealImmediately_;
  revealImmediately_ = false;
  focusCanvas();
  return true;
}

void MapCanvasPlacement::consumeCreatedMarker() {
  if (mode_ != Mode::Creating) {
    return;
  }
  floatingUuid_ = QUuid();
  floatingPixmapPath_.clear();
  floatingWidth_ = 0;
  floatingMarkerVisible_ = false;
}

bool MapCanvasPlacement::startMove(InfrastructureEntity kind, const QUuid& uuid, const QString& pixmapPath,
                                   int width, const QPointF& position,
                                   const model::CoordinateWGS84& coordinate) {
  // Checked before reset, so a null UUID leaves a running placement untouched.
  if (uuid.isNull()) {
    return false;
  }
  reset();
  mode_ = Mode::Moving;
  entity_ = kind;
  floatingUuid_ = uuid;
  floatingPixmapPath_ = pixmapPath;
  floatingWidth_ = width;
  mousePosition_ = position;
  mouseCoordinate_ = coordinate;
  // Both coordinates start equal, so no movement is pending until the first mouse update.
  previousMouseCoordinate_ = coordinate;
  mouseCoordinateValid_ = true;
  revealImmediately_ = true;
  prepareFloatingMarker();
  return true;
}

void MapCanvasPlacement::prepareFloatingMarker() {
  floatingMarkerVisible_ = revealImmediately_;
  revealImmediately_ = false;
  focusCanvas();
  if (mode_ == Mode::Moving) {
    setMoveCursor(true);
  }
}

// Starts a move without a floating UUID or pixmap; only the mouse coordinates and the cursor take
// part.
void MapCanvasPlacement::startVirtualMove(InfrastructureEntity kind, const QPointF& position,
                                          const model::CoordinateWGS84& coordinate) {
  reset();
  mode_ = Mode::Moving;
  entity_ = kind;
  floatingWidth_ = 0;
  mousePosition_ = position;
  mouseCoordinate_ = coordinate;
  previousMouseCoordinate_ = coordinate;
  mouseCoordinateValid_ = true;
  focusCanvas();
  setMoveCursor(true);
}

void MapCanvasPlacement::stop() {
  setMoveCursor(false);
  floatingUuid_ = QUuid();
  connectionTargetUuid_ = QUuid();
  floatingPixmapPath_.clear();
  floatingWidth_ = 0;
  mode_ = Mode::Idle;
  entity_ = InfrastructureEntity::None;
  movingSelected_ = false;
  floatingMarkerVisible_ = false;
  mouseCoordinateValid_ = false;
}

void MapCanvasPlacement::updateMousePosition(const QPointF& position,
                                             const model::CoordinateWGS84& coordinate) {
  mousePosition_ = position;
  // After an invalid stretch the previous coordinate normally restarts at the new one, giving no
  // step. With movingSelected_ it is kept: leaving at longitude 10 and returning at 14 gives a
  // step of 4 instead of 0.
  const bool keepPrevious = mouseCoordinateValid_ || (mode_ == Mode::Moving && movingSelected_);
  previousMouseCoordinate_ = keepPrevious ? mouseCoordinate_ : coordinate;
  mouseCoordinate_ = coordinate;
  mouseCoordinateValid_ = true;
}

void MapCanvasPlacement::invalidateMousePosition(const QPointF& position) {
  mousePosition_ = position;
  connectionTargetUuid_ = QUuid();
  floatingMarkerVisible_ = false;
  mouseCoordinateValid_ = false;
  // Lets the marker reappear without the distance test once the mouse is back.
  revealImmediately_ = true;
}

void MapCanvasPlacement::setFloatingHiddenUntil(const QPoint& point) {
  floatingMarkerVisible_ = false;
  floatingHiddenUntil_ = point;
}

bool MapCanvasPlacement::revealFloatingMarkerIfReady() {
  if (!hasFloatingMarker()) {
    return false;
  }
  if (floatingMarkerVisible_) {
    return true;
  }
  // Only a marker being created has to get away from the hiding point. Hidden at (100, 100), it
  // stays hidden at (106, 104), where the distance is 10, and shows at (106, 105), where it is 11.
  if (mode_ == Mode::Creating && !revealImmediately_) {
    // Manhattan distance in whole pixels; widened so that far-off points cannot overflow.
    const long long dx = static_cast<long long>(roundedPixel(mousePosition_.x())) - floatingHiddenUntil_.x();
    const long long dy = static_cast<long long>(roundedPixel(mousePosition_.y())) - floatingHiddenUntil_.y();
    if (std::llabs(dx) + std::llabs(dy) <= 10) {
      return false;
    }
  }
  floatingMarkerVisible_ = true;
  return true;
}

void MapCanvasPlacement::scaleFloatingMarker(const QString& pixmapPath, int width) {
  if (!hasFloatingMarker()) {
    return;
  }
  floatingPixmapPath_ = pixmapPath;
  floatingWidth_ = width;
}

// Qt stacks override cursors, so at most one is pushed: a repeated call changes it in place, and
// switching off pops it once. Switching off twice does nothing more.
void MapCanvasPlacement::setMoveCursor(bool on) {
  if (on) {
    if (overrideCursorActive_) {
      QGuiApplication::changeOverrideCursor(QCursor(Qt::SizeAllCursor));
    } else {
      QGuiApplication::setOverrideCursor(QCursor(Qt::SizeAllCursor));
      overrideCursorActive_ = true;
    }
    return;
  }
  if (overrideCursorActive_) {
    QGuiApplication::restoreOverrideCursor();
    overrideCursorActive_ = false;
  }
}

void MapCanvasPlacement::focusCanvas() {
  if (canvasWidget_) {
    canvasWidget_->setFocusPolicy(Qt::StrongFocus);
    canvasWidget_->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace velto::map
