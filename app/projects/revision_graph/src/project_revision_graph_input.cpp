// Keyboard, wheel and mouse input of the revision graph: held navigation keys, wheel zoom about
// the cursor, drag panning with a fling, activation of cards and unfolding of omissions.

#include "velto/app/projects/project_revision_graph.h"

#include <velto/app/gui_configuration.h>
#include <velto/app/shortcut_registry.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace velto::app {
namespace {

constexpr double kWheelNotch = 120.0;
constexpr double kWheelPixelNotch = 240.0;
constexpr double kWheelStepLog2 = 0.5;
constexpr double kFlingSampleMax = 2400.0;
constexpr double kFlingMinimum = 70.0;
constexpr qint64 kFlingPauseMs = 100;

ProjectRevisionGraph::NavigationKeyIdentity identityOf(const QKeyEvent* event) {
  return {event->nativeScanCode(), event->nativeVirtualKey(), event->key()};
}

bool plainPress(const QKeyEvent* event) {
  return (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
}

double flingLength(QPointF v) {
  return std::hypot(v.x(), v.y());
}

}  // namespace

bool ProjectRevisionGraph::sameNavigationKey(const NavigationKeyIdentity& a, const NavigationKeyIdentity& b) {
  if (a.nativeScanCode != 0 && b.nativeScanCode != 0) {
    return a.nativeScanCode == b.nativeScanCode;
  }
  if (a.nativeVirtualKey != 0 && b.nativeVirtualKey != 0) {
    return a.nativeVirtualKey == b.nativeVirtualKey;
  }
  return a.key == b.key;
}

std::array<ProjectRevisionGraph::KeyBinding, 6> ProjectRevisionGraph::keyBindings() {
  return {{
      {&leftHeld_, &leftKey_, Qt::Key_Left, int(velto::app::GuiShortcutId::MapPanLeft), false},
      {&rightHeld_, &rightKey_, Qt::Key_Right, int(velto::app::GuiShortcutId::MapPanRight), false},
      {&upHeld_, &upKey_, Qt::Key_Up, int(velto::app::GuiShortcutId::MapPanUp), false},
      {&downHeld_, &downKey_, Qt::Key_Down, int(velto::app::GuiShortcutId::MapPanDown), false},
      {&zoomInHeld_, &zoomInKey_, 0, int(velto::app::GuiShortcutId::MapZoomIn), true},
      {&zoomOutHeld_, &zoomOutKey_, 0, int(velto::app::GuiShortcutId::MapZoomOut), true},
  }};
}

void ProjectRevisionGraph::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Shift) {
    fastNavigation_ = true;
    if (zoomInHeld_ || zoomOutHeld_) {
      synchronizeZoomHold();
    }
    startNavigation();
    event->accept();
    return;
  }
  const velto::app::GuiShortcutRegistry* registry = guiShortcutRegistry();
  const auto bindings = keyBindings();
  const KeyBinding* match = nullptr;
  for (const KeyBinding& binding : bindings) {
    const bool fixed = binding.fixedKey != 0 && event->key() == binding.fixedKey && plainPress(event);
    if (fixed || guiShortcutMatches(event, registry->shortcut(velto::app::GuiShortcutId(binding.shortcutId)),
                                    Qt::ShiftModifier)) {
      match = &binding;
      break;
    }
  }
  if (match == nullptr) {
    QWidget::keyPressEvent(event);
    return;
  }
  cameraPlaced_ = true;
  fastNavigation_ = event->modifiers().testFlag(Qt::ShiftModifier);
  if (!*match->held) {
    *match->held = true;
    *match->identity = identityOf(event);
    if (match->zoom) {
      synchronizeZoomHold();
    }
  }
  startNavigation();
  event->accept();
}

void ProjectRevisionGraph::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Shift) {
    if (!event->isAutoRepeat()) {
      fastNavigation_ = false;
    }
    if (zoomInHeld_ || zoomOutHeld_) {
      synchronizeZoomHold();
    }
    event->accept();
    return;
  }
  const NavigationKeyIdentity released = identityOf(event);
  bool matched = false;
  bool zoomCleared = false;
  for (const KeyBinding& binding : keyBindings()) {
    if (!*binding.held || !sameNavigationKey(released, *binding.identity)) {
      continue;
    }
    matched = true;
    if (!event->isAutoRepeat()) {
      *binding.held = false;
      zoomCleared = zoomCleared || binding.zoom;
    }
  }
  if (zoomCleared) {
    synchronizeZoomHold();
  }
  if (!matched) {
    QWidget::keyReleaseEvent(event);
    return;
  }
  if (!event->isAutoRepeat()) {
    startNavigation();
  }
  event->accept();
}

void ProjectRevisionGraph::wheelEvent(QWheelEvent* event) {
  const double steps = event->angleDelta().y() != 0 ? event->angleDelta().y() / kWheelNotch
                                                    : event->pixelDelta().y() / kWheelPixelNotch;
  if (std::isfinite(steps) && std::abs(steps) > 1e-9) {
    cameraPlaced_ = true;
    setZoomAnchor(event->position());
    const double level = std::log2(zoom_);
    const double delta = steps * kWheelStepLog2;
    if (std::isfinite(level) && delta != 0.0) {
      double running = zoomTargetLog2_;
      if (!zoomAnimating_) {
        startZoomAnimationFromCurrent();
        running = clampLog2(level);
      }
      // Notches accumulate while the target already lies ahead in the wheel's direction.
      const double base = (running - level) * delta > 0 ? running : level;
      zoomTargetLog2_ = clampLog2(base + delta);
      startNavigation();
    }
  }
  event->accept();
}

void ProjectRevisionGraph::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  if (dragging_) {
    event->accept();
    return;
  }
  dragging_ = true;
  lastDragPosition_ = event->position();
  dragPathLength_ = 0.0;
  panning_ = coasting_ = false;
  panVelocity_ = flingVelocity_ = {};
  dragClockStart_ = nowMs_();
  dragClockValid_ = true;
  setCursor(Qt::ClosedHandCursor);
  const QPointF g = mapToGraph(event->position());
  if (const Omission* omission = hitOmission(g)) {
    expandHiddenAncestors(QString(omission->hiddenId));
    event->accept();
    return;
  }
  const ProjectGraphNode* node = hitNode(g);
  if (node == nullptr) {
    setFocus(Qt::MouseFocusReason);
  }
  if (node != nullptr) {
    const QString id = node->id;
    switch (ProjectGraphNodeKind(node->kind)) {
      case ProjectGraphNodeKind::Server:
        emit serverActivated(id.mid(13));
        break;
      case ProjectGraphNodeKind::Project:
        emit projectActivated(id.mid(14));
        break;
      case ProjectGraphNodeKind::Head:
        emit headActivated(id.mid(13));
        break;
      default:
        emit revisionActivated(id);
        break;
    }
  }
  event->accept();
}

void ProjectRevisionGraph::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_ && event->buttons().testFlag(Qt::LeftButton)) {
    const QPointF delta = event->position() - lastDragPosition_;
    lastDragPosition_ = event->position();
    dragPathLength_ += flingLength(delta);
    if (dragPathLength_ >= QApplication::startDragDistance()) {
      panning_ = true;
    }
    const qint64 ms = restartClock(dragClockStart_);
    if (panning_ && !delta.isNull()) {
      cameraPlaced_ = true;
      const QPointF before = cameraOffset_;
      cameraOffset_ += delta;
      zoomAnchorViewport_ += delta;
      clampCamera();
      if (ms > 0) {
        const double dt = std::clamp(double(ms) / 1000.0, 0.001, 0.1);
        QPointF sample = (cameraOffset_ - before) / dt;
        const double speed = flingLength(sample);
        if (speed > kFlingSampleMax) {
          sample *= kFlingSampleMax / speed;
        }
        flingVelocity_ = flingVelocity_.isNull() ? sample : 0.35 * flingVelocity_ + 0.65 * sample;
      }
      requestGraphRedraw();
    }
    event->accept();
    return;
  }
  const ProjectGraphNode* node = hitNode(mapToGraph(event->position()));
  QString tip;
  if (node != nullptr && node->kind == qint32(ProjectGraphNodeKind::Server) && !node->statusText.isEmpty()) {
    tip = node->title + QLatin1Char('\n') + node->statusText + QStringLiteral(": ") + node->statusDetail;
  }
  if (tip != toolTip()) {
    setToolTip(tip);
  }
  QWidget::mouseMoveEvent(event);
}

void ProjectRevisionGraph::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging_) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  dragging_ = false;
  setCursor(Qt::OpenHandCursor);
  const bool recent = dragClockValid_ && nowMs_() - dragClockStart_ <= kFlingPauseMs;
  if (panning_ && recent && flingLength(flingVelocity_) >= kFlingMinimum) {
    coasting_ = true;
    panVelocity_ = flingVelocity_;
    startNavigation();
  }
  flingVelocity_ = {};
  panning_ = false;
  dragPathLength_ = 0.0;
  event->accept();
}

}  // namespace velto::app
