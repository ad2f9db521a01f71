// The pointer gestures of the navigation input: orbit and look on the globe, and the on-screen
// pan joystick. While one runs the pointer is hidden and held in place, and its movement turns the
// camera or deflects the joystick instead of dragging the map.

#include <velto/map/map_widget.h>

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include <cmath>

namespace velto::map {

// The callback in settings_ wins; without one, orbit falls back to Ctrl and the other id to Alt.
// handleGestureMove() tests this flag on pointer moves while eventFilter() compares
// holdModifierKey() on key releases, so both must name the same physical key for each id.
Qt::KeyboardModifier MapWidget::holdModifier(MapHoldModifier id) const {
  if (settings_.holdModifier) {
    return settings_.holdModifier(id);
  }
  return id == MapHoldModifier::GlobeOrbit ? Qt::ControlModifier : Qt::AltModifier;
}

Qt::Key MapWidget::holdModifierKey(MapHoldModifier id) const {
  if (settings_.holdModifierKey) {
    return settings_.holdModifierKey(id);
  }
  return id == MapHoldModifier::GlobeOrbit ? Qt::Key_Control : Qt::Key_Alt;
}

bool MapWidget::joystickPanActive() const {
  return gesture_.active && gesture_.kind == View3dOrbitInput::Joystick;
}

// The length never exceeds 1, because applyView3dOrbitPointerDelta() clamps the stored pixel
// deflection to the radius.
QPointF MapWidget::joystickDeflection() const {
  return gesture_.deflection / kJoystickRadiusPx;
}

void MapWidget::setOrbitPointerLockWindow(QWindow* window) {
  // A running gesture may hold a lock on the old window, so it ends before the pointer is
  // replaced. Passing false leaves the cursor where it is.
  endView3dOrbit(false);
  pointerLockWindow_ = window;
}

bool MapWidget::startGestureAt(const QPoint& localPos, const QPoint& globalPos, View3dOrbitInput kind) {
  if (gesture_.active) {
    return false;
  }
  beginView3dOrbit(localPos, globalPos, kind);
  // Leftover fling and velocity would keep moving the map underneath the new gesture.
  fling_ = false;
  panVelocity_ = {};
  stopPanAnimationIfIdle();
  return true;
}

void MapWidget::beginView3dOrbit(const QPoint& localPos, const QPoint& globalPos, View3dOrbitInput kind) {
  if (kind == View3dOrbitInput::None || gesture_.active) {
    return;
  }
  // Installed on the application, the filter sees the button or key release that ends the gesture
  // even when another object receives it.
  qApp->installEventFilter(this);
  gesture_.filterInstalled = true;
  gesture_.active = true;
  gesture_.kind = kind;
  // The joystick only pans, so it leaves the model's rotate interaction and camera mode alone.
  // endView3dOrbit() makes the same distinction by kind.
  if (kind != View3dOrbitInput::Joystick && model_ != nullptr) {
    model_->beginView3dRotateInteraction();
    if (kind == View3dOrbitInput::LookModifier) {
      model_->setViewGlobeCameraMode(MapGlobeCameraMode::Look);
      emit navigationGestureChanged(3);
    } else {
      model_->setViewGlobeCameraMode(MapGlobeCameraMode::Orbit);
      // Listeners get 1 for the orbit modifier, 2 for the middle button, 3 for look, and 0 once
      // the gesture ends.
      emit navigationGestureChanged(kind == View3dOrbitInput::MiddleButton ? 2 : 1);
    }
  }
  gesture_.lastGlobal = gesture_.warpAnchor = gesture_.restorePosition = globalPos;
  gesture_.lockRemainder = {};

  const bool wayland = MapWaylandPointerLock::isWaylandPlatform();
  bool locked = false;
  if (wayland) {
    QList<MapWaylandPointerLock::Target> targets;
    if (QWindow* top = window()->windowHandle(); top != nullptr) {
      // Each target carries the pointer position in its own window's coordinates: mapped to the
      // top-level window here, widget-local for the separate lock window below.
      targets.append({top, QPointF(mapTo(window(), localPos))});
    }
    if (pointerLockWindow_) {
      targets.append({pointerLockWindow_, QPointF(localPos)});
    }
    locked = pointerLock_.lock(targets, [this](const QPointF& motion) { onPointerLockMotion(motion); });
  }
  gesture_.cursorWarping = !wayland;
  QGuiApplication::setOverrideCursor(Qt::BlankCursor);
  gesture_.overrideCursorSet = true;
  gesture_.mouseGrabbed = false;
  // Without a lock, the grab keeps moves coming to this widget after the pointer leaves it.
  if (!locked) {
    grabMouse();
    gesture_.mouseGrabbed = true;
  }
}

void MapWidget::onPointerLockMotion(const QPointF& motion) {
  if (!gesture_.active || !pointerLock_.isLocked()) {
    return;
  }
  // Lock motion is fractional but the gesture takes whole pixels, so the rest is carried over. Two
  // motions of 0.6 give no step, then 1.2 gives a step of 1 and leaves 0.2. Truncation works alike
  // for negative motion: -1.2 gives -1 and leaves -0.2. Dropping the rest would lose slow
  // movement.
  gesture_.lockRemainder += motion;
  const QPoint step(int(std::trunc(gesture_.lockRemainder.x())), int(std::trunc(gesture_.lockRemainder.y())));
  gesture_.lockRemainder -= QPointF(step);
  if (!step.isNull()) {
    applyView3dOrbitPointerDelta(step);
  }
}

void MapWidget::moveGesturePointer(const QPoint& global) {
  if (pointerLock_.isLocked()) {
    return;  // the lock's callback brings the motion
  }
  QPoint delta;
  if (gesture_.cursorWarping) {
    // When warping, the cursor returns to the anchor after each move, so the distance from the
    // anchor is the whole delta. The move event caused by the warp itself lies on the anchor,
    // gives zero and triggers no further warp. Without warping, the delta runs from the previous
    // position.
    delta = global - gesture_.warpAnchor;
  } else {
    delta = global - gesture_.lastGlobal;
    gesture_.lastGlobal = global;
  }
  applyView3dOrbitPointerDelta(delta);
  if (!delta.isNull() && gesture_.cursorWarping) {
    QCursor::setPos(gesture_.warpAnchor);
  }
}

void MapWidget::applyView3dOrbitPointerDelta(const QPoint& delta) {
  if (delta.isNull()) {
    return;
  }
  if (gesture_.kind == View3dOrbitInput::Joystick) {
    gesture_.deflection += QPointF(delta);
    const double length = std::hypot(gesture_.deflection.x(), gesture_.deflection.y());
    if (length > kJoystickRadiusPx) {
      // Scaling both axes keeps the direction: a deflection of twice the radius is halved.
      gesture_.deflection *= kJoystickRadiusPx / length;
    }
    emit joystickChanged(joystickDeflection(), true);
    return;
  }
  if (!onGlobe()) {
    return;
  }
  if (gesture_.kind == View3dOrbitInput::LookModifier) {
    model_->lookViewGlobeByPointerDelta(delta);
  } else {
    model_->orbitViewGlobeByPointerDelta(delta, true);
  }
}

// Returns nullopt when no gesture runs or starts, true when the move was consumed, and false when
// this move ended the gesture; in that case the event is not accepted here.
std::optional<bool> MapWidget::handleGestureMove(QMouseEvent* event) {
  const Qt::MouseButtons buttons = event->buttons();
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  const auto holds = [&](MapHoldModifier id) {
    const Qt::KeyboardModifier modifier = holdModifier(id);
    // An id mapped to NoModifier must be ruled out first, since masking with zero would match
    // every move.
    return modifier != Qt::NoModifier && (modifiers & modifier) == modifier;
  };
  const bool globe = onGlobe();
  const bool orbit = globe && holds(MapHoldModifier::GlobeOrbit) && buttons == Qt::NoButton;
  const bool look = globe && holds(MapHoldModifier::GlobeLook);
  const QPoint local = event->position().toPoint();
  const QPoint global = event->globalPosition().toPoint();

  if (!gesture_.active) {
    View3dOrbitInput start = View3dOrbitInput::None;
    if (orbit) {
      start = View3dOrbitInput::OrbitModifier;
    } else if (look && buttons == Qt::NoButton) {
      start = View3dOrbitInput::LookModifier;
    }
    if (start == View3dOrbitInput::None) {
      return std::nullopt;
    }
    startGestureAt(local, global, start);
    event->accept();
    return true;
  }

  // A move also ends the gesture when its button or modifier is no longer held, which covers a
  // release the filter did not catch. Orbit outranks look: pressing the orbit modifier during a
  // look ends it, and the next move starts an orbit.
  bool keep = false;
  switch (gesture_.kind) {
    case View3dOrbitInput::MiddleButton:
      keep = buttons.testFlag(Qt::MiddleButton);
      break;
    case View3dOrbitInput::Joystick:
      keep = buttons.testFlag(Qt::LeftButton);
      break;
    case View3dOrbitInput::OrbitModifier:
      keep = orbit;
      break;
    case View3dOrbitInput::LookModifier:
      keep = look && !orbit && buttons == Qt::NoButton;
      break;
    case View3dOrbitInput::None:
      break;
  }
  if (!keep) {
    endView3dOrbit(true);
    return false;
  }
  moveGesturePointer(global);
  event->accept();
  return true;
}

void MapWidget::beginJoystickPan(const QPointF& localPos) {
  // The button may already be up when this is called; the joystick would then start with no
  // release left to end it.
  if (gesture_.active || !QGuiApplication::mouseButtons().testFlag(Qt::LeftButton)) {
    return;
  }
  dragActive_ = false;
  gesture_.deflection = {};
  fling_ = false;
  keyboardMotion_ = false;
  const QPoint local = localPos.toPoint();
  beginView3dOrbit(local, mapToGlobal(local), View3dOrbitInput::Joystick);
  emit joystickChanged(QPointF(0.0, 0.0), true);
  ensurePanAnimationRunning();
}

void MapWidget::endView3dOrbit(bool restoreCursor) {
  if (!gesture_.active && !gesture_.mouseGrabbed && !pointerLock_.isLocked()) {
    return;
  }
  const View3dOrbitInput kind = gesture_.kind;
  // Cleared before any signal goes out, so a directly connected slot already sees the gesture as
  // over, and a nested call finds kind None and emits nothing twice.
  gesture_.active = false;
  gesture_.kind = View3dOrbitInput::None;
  if (kind == View3dOrbitInput::Joystick) {
    gesture_.deflection = {};
    emit joystickChanged(QPointF(0.0, 0.0), false);
  } else if (kind != View3dOrbitInput::None) {
    if (model_ != nullptr) {
      model_->endView3dRotateInteraction();
    }
    emit navigationGestureChanged(0);
  }
  // Each flag records what beginView3dOrbit() really set up, so it is undone exactly once. This
  // matters for the override cursor, which Qt keeps on a stack.
  if (gesture_.filterInstalled) {
    qApp->removeEventFilter(this);
    gesture_.filterInstalled = false;
  }
  if (pointerLock_.isLocked()) {
    pointerLock_.unlock(restoreCursor);
  }
  if (gesture_.mouseGrabbed) {
    releaseMouse();
    gesture_.mouseGrabbed = false;
  }
  if (gesture_.overrideCursorSet) {
    QGuiApplication::restoreOverrideCursor();
    gesture_.overrideCursorSet = false;
  }
  // Only warping moved the cursor itself; with a lock, unlock() was given restoreCursor instead.
  if (restoreCursor && gesture_.cursorWarping) {
    QCursor::setPos(gesture_.restorePosition);
  }
  gesture_.cursorWarping = false;
  gesture_.lockRemainder = {};
}

bool MapWidget::eventFilter(QObject* watched, QEvent* event) {
  if (!gesture_.active) {
    return QWidget::eventFilter(watched, event);
  }
  const QEvent::Type type = event->type();
  if (type == QEvent::MouseButtonRelease) {
    const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
    if (gesture_.kind == View3dOrbitInput::MiddleButton && button == Qt::MiddleButton) {
      endView3dOrbit(true);
      return false;
    }
    // An application filter meets the same release first on the QWindow and then on the widget.
    // Waiting for the widget lets Qt's window-level handling run before the release is swallowed.
    if (gesture_.kind == View3dOrbitInput::Joystick && button == Qt::LeftButton && watched->isWidgetType()) {
      endView3dOrbit(true);
      return true;
    }
  } else if (type == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // A held key can produce auto-repeat releases, which must not end the gesture.
    if (!key->isAutoRepeat()) {
      if (gesture_.kind == View3dOrbitInput::OrbitModifier &&
          key->key() == holdModifierKey(MapHoldModifier::GlobeOrbit)) {
        endView3dOrbit(true);
        return false;
      }
      // The look key's release would otherwise reach the window as a lone Alt (menu focus).
      if (gesture_.kind == View3dOrbitInput::LookModifier &&
          key->key() == holdModifierKey(MapHoldModifier::GlobeLook)) {
        endView3dOrbit(true);
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace velto::map
