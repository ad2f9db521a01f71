// Camera of the revision graph: mapping, bounds, hit tests, clamping, fitting and the
// navigation tick (a critically damped zoom spring and accelerated or coasting pans).

#include "velto/app/projects/project_revision_graph.h"

#include <algorithm>
#include <cmath>

namespace velto::app {
namespace {

constexpr double kClampMarginShare = 0.22;
constexpr double kClampMarginMax = 110.0;
constexpr double kFitAirX = 152.0;
constexpr double kFitAirY = 170.0;
constexpr double kFitInset = 32.0;
constexpr double kFitZoomMax = 1.5;
constexpr double kFitZoomMin = 0.25;
constexpr double kVisibleMargin = 18.0;
constexpr double kHitSlack = 8.0;
constexpr double kSpring = 20.0;
constexpr double kMaxTickSeconds = 0.05;
constexpr double kPanSpeed = 900.0;
constexpr double kFastPanSpeed = 1800.0;
constexpr double kPanAcceleration = 2800.0;
constexpr double kFastPanAcceleration = 4900.0;
constexpr double kBrake = 3600.0;
constexpr double kCoastBrake = 2600.0;
constexpr double kRestSpeed = 0.5;

double length(QPointF v) {
  return std::hypot(v.x(), v.y());
}

// One axis of the clamp: centred when the bounds fit with margins, else kept inside them.
double clampAxis(double offset, double extent, double low, double high, double scale, double margin) {
  if (extent >= (high - low) * scale + 2.0 * margin) {
    return extent / 2.0 - (low + (high - low) / 2.0) * scale;
  }
  offset = std::min(offset, margin - scale * low);
  return std::max(offset, extent - margin - scale * high);
}

double shiftIntoView(double low, double high, double extent) {
  if (low < kVisibleMargin) {
    return kVisibleMargin - low;
  }
  if (high > extent - kVisibleMargin) {
    return (extent - kVisibleMargin) - high;
  }
  return 0.0;
}

}  // namespace

QPointF ProjectRevisionGraph::mapToGraph(QPointF viewportPoint) const {
  return (viewportPoint - cameraOffset_) / zoom_;
}

QPointF ProjectRevisionGraph::graphToViewport(QPointF graphPoint) const {
  return graphPoint * zoom_ + cameraOffset_;
}

QRectF ProjectRevisionGraph::graphBounds() const {
  QRectF bounds;
  for (const ProjectGraphNode& node : displayNodes_) {
    bounds = bounds.isNull() ? nodeRect(node) : bounds.united(nodeRect(node));
  }
  for (const Omission& omission : omissions_) {
    bounds = bounds.isNull() ? omissionRect(omission) : bounds.united(omissionRect(omission));
  }
  return bounds;
}

const ProjectGraphNode* ProjectRevisionGraph::hitNode(QPointF graphPoint) const {
  for (const ProjectGraphNode& node : displayNodes_) {
    if (nodeRect(node).adjusted(-kHitSlack, -kHitSlack, kHitSlack, kHitSlack).contains(graphPoint)) {
      return &node;
    }
  }
  return nullptr;
}

QPointF ProjectRevisionGraph::revisionViewportPosition(const QString& id) const {
  for (const ProjectGraphNode& node : displayNodes_) {
    if (node.kind == qint32(ProjectGraphNodeKind::Revision) && node.id == id) {
      return graphToViewport(node.position);
    }
  }
  return {};
}

QPointF ProjectRevisionGraph::nodeViewportPosition(const QString& id) const {
  for (const ProjectGraphNode& node : displayNodes_) {
    if (node.id == id) {
      return graphToViewport(node.position);
    }
  }
  const QLatin1String prefix(kProjectGraphBranchPrefix);
  if (id.startsWith(prefix)) {
    const QString branchId = id.mid(prefix.size());
    for (const ProjectGraphNode& node : displayNodes_) {
      for (const ProjectGraphBranchHead& head : node.heads) {
        if (head.branchId == branchId) {
          return graphToViewport(node.position);
        }
      }
    }
  }
  return {};
}

void ProjectRevisionGraph::clampCamera() {
  if (width() <= 0 || height() <= 0 || displayNodes_.isEmpty()) {
    return;
  }
  const QRectF bounds = graphBounds();
  const double w = width();
  const double h = height();
  const QPointF before = cameraOffset_;
  cameraOffset_.setX(clampAxis(before.x(), w, bounds.left(), bounds.right(), zoom_,
                               std::min(kClampMarginShare * w, kClampMarginMax)));
  cameraOffset_.setY(clampAxis(before.y(), h, bounds.top(), bounds.bottom(), zoom_,
                               std::min(kClampMarginShare * h, kClampMarginMax)));
  if (std::abs(cameraOffset_.x() - before.x()) > 1e-12) {
    panVelocity_.setX(0.0);
  }
  if (std::abs(cameraOffset_.y() - before.y()) > 1e-12) {
    panVelocity_.setY(0.0);
  }
  zoomAnchorViewport_ += cameraOffset_ - before;
}

void ProjectRevisionGraph::fitGraph() {
  if (!autoFitting_) {
    cameraPlaced_ = true;
  }
  if (!isVisible()) {
    pendingInitialFit_ = true;
  } else if (width() <= 0 || height() <= 0) {
    pendingInitialFit_ = true;
    initialFitTimer_.start();
  } else {
    initialFitTimer_.stop();
    pendingInitialFit_ = false;
    stopNavigation();
    const QPointF centre(width() / 2.0, height() / 2.0);
    if (displayNodes_.isEmpty()) {
      zoom_ = 1.0;
      cameraOffset_ = centre;
    } else {
      fittedWithContent_ = true;
      if (std::any_of(displayNodes_.cbegin(), displayNodes_.cend(), [](const ProjectGraphNode& n) {
            return n.kind != qint32(ProjectGraphNodeKind::Server);
          })) {
        hasNonServerNodes_ = true;
      }
      const QRectF bounds = graphBounds();
      const double padW = bounds.width() + kFitAirX;
      const double padH = bounds.height() + kFitAirY;
      zoom_ = std::min((width() - kFitInset) / padW, (height() - kFitInset) / padH);
      zoom_ = std::max(std::min(zoom_, kFitZoomMax), kFitZoomMin);
      cameraOffset_ = centre - bounds.center() * zoom_;
      clampCamera();
    }
  }
  requestGraphRedraw();
}

void ProjectRevisionGraph::scheduleInitialFit() {
  pendingInitialFit_ = true;
  if (isVisible()) {
    initialFitTimer_.start();
  }
  requestGraphRedraw();
}

void ProjectRevisionGraph::ensureNodeVisible(const QString& id) {
  const auto node = std::find_if(displayNodes_.cbegin(), displayNodes_.cend(),
                                 [&](const ProjectGraphNode& n) { return n.id == id; });
  if (node == displayNodes_.cend()) {
    return;
  }
  const QRectF card = nodeRect(*node);
  const QPointF topLeft = graphToViewport(card.topLeft());
  const QPointF bottomRight = graphToViewport(card.bottomRight());
  const QPointF shift(shiftIntoView(topLeft.x(), bottomRight.x(), width()),
                      shiftIntoView(topLeft.y(), bottomRight.y(), height()));
  if (shift.isNull()) {
    return;
  }
  cameraPlaced_ = true;
  panVelocity_ = {};
  flingVelocity_ = {};
  cameraOffset_ += shift;
  zoomAnchorViewport_ += shift;
  clampCamera();
  requestGraphRedraw();
}

void ProjectRevisionGraph::setZoomAnchor(QPointF viewportPoint) {
  zoomAnchorViewport_ = viewportPoint;
  zoomAnchorGraph_ = mapToGraph(viewportPoint);
}

double ProjectRevisionGraph::clampLog2(double level) const {
  return std::clamp(level, zoomMinLog2_, zoomMaxLog2_);
}

void ProjectRevisionGraph::startZoomAnimationFromCurrent() {
  zoomAnimating_ = true;
  zoomLevelLog2_ = std::log2(zoom_);
  zoomVelocity_ = 0.0;
  zoomTargetLog2_ = clampLog2(zoomLevelLog2_);
  zoomHoldStartLog2_ = zoomTargetLog2_;
}

QPointF ProjectRevisionGraph::keyboardDirection() const {
  const double x = leftHeld_ == rightHeld_ ? 0.0 : (leftHeld_ ? 1.0 : -1.0);
  const double y = upHeld_ == downHeld_ ? 0.0 : (upHeld_ ? 1.0 : -1.0);
  return {x, y};
}

void ProjectRevisionGraph::startNavigation() {
  if (isVisible() && !navigationTimer_.isActive()) {
    frameClockStart_ = nowMs_();
    navigationTimer_.start();
  }
}

void ProjectRevisionGraph::stopNavigation() {
  navigationTimer_.stop();
  panVelocity_ = {};
  flingVelocity_ = {};
  dragPathLength_ = 0.0;
  panning_ = dragging_ = coasting_ = false;
  leftHeld_ = rightHeld_ = upHeld_ = downHeld_ = false;
  zoomInHeld_ = zoomOutHeld_ = false;
  fastNavigation_ = false;
  zoomAnimating_ = false;
  zoomHoldDirection_ = 0;
  zoomVelocity_ = 0.0;
  setCursor(Qt::OpenHandCursor);
}

void ProjectRevisionGraph::synchronizeZoomHold() {
  const int d = (zoomInHeld_ ? 1 : 0) - (zoomOutHeld_ ? 1 : 0);
  const double rate = fastNavigation_ ? 3.0 : 1.5;
  const double level = std::log2(zoom_);
  if (d != 0) {
    setZoomAnchor(QPointF(width() / 2.0, height() / 2.0));
  }
  const auto startIfAnimating = [this] {
    if (zoomAnimating_) {
      startNavigation();
    }
  };
  // A short press still moves the target by the tap step in its direction.
  const auto completeTap = [this](int direction) {
    if ((zoomTargetLog2_ - zoomHoldStartLog2_) * direction < zoomTapStep_) {
      zoomTargetLog2_ = clampLog2(zoomHoldStartLog2_ + zoomTapStep_ * direction);
    }
  };
  if (!std::isfinite(level)) {
    startIfAnimating();
    return;
  }
  if (d == zoomHoldDirection_) {
    zoomHoldRate_ = rate;
    startIfAnimating();
    return;
  }
  if (d != 0) {
    if (!zoomAnimating_) {
      startZoomAnimationFromCurrent();
    }
    if (zoomHoldDirection_ != 0) {
      completeTap(zoomHoldDirection_);
    }
    if ((zoomTargetLog2_ - level) * d <= 0) {
      zoomTargetLog2_ = clampLog2(level);
    }
    zoomHoldStartLog2_ = zoomTargetLog2_;
    zoomTapStep_ = 0.35;
    zoomHoldDirection_ = d;
    zoomHoldRate_ = rate;
    startNavigation();
    return;
  }
  if (!zoomAnimating_) {
    startZoomAnimationFromCurrent();
  }
  completeTap(zoomHoldDirection_);
  zoomHoldDirection_ = 0;
  zoomHoldRate_ = rate;
  startNavigation();
}

void ProjectRevisionGraph::advanceZoom(double dt) {
  const double u = zoom_;
  const double b = std::log2(u);
  const int v = zoomHoldDirection_;
  if (!std::isfinite(b) || !std::isfinite(dt)) {
    return;
  }
  if (std::abs(b - zoomLevelLog2_) > 1e-7) {
    // Changed outside the animation, for example by a fit.
    zoomVelocity_ = 0.0;
    zoomLevelLog2_ = b;
    zoomTargetLog2_ = zoomHoldStartLog2_ = clampLog2(b);
    if (v == 0) {
      zoomAnimating_ = false;
    }
    return;
  }
  const double h = std::min(dt, 0.1);
  double e = v * zoomHoldRate_;
  if ((e > 0 && zoomTargetLog2_ >= zoomMaxLog2_) || (e < 0 && zoomTargetLog2_ <= zoomMinLog2_)) {
    e = 0.0;
  }
  const double f = 2.0 * e / kSpring;
  const double w = zoomTargetLog2_;
  const double g = zoomVelocity_;
  const double c = std::exp(-kSpring * h);
  const double j = b - w + f;
  const double k = kSpring * j + (g - e);
  const double velocity = (g - e - kSpring * k * h) * c + e;
  zoomTargetLog2_ = clampLog2(w + h * e);
  const double target = zoomTargetLog2_;
  double level = (j + h * k) * c + (w + h * e) - f;
  if (level <= zoomMinLog2_ || level >= zoomMaxLog2_) {
    zoomVelocity_ = 0.0;
    level = clampLog2(level);
    if (v == 0 && std::abs(level - target) <= 1e-5) {
      level = target;
      zoomAnimating_ = false;
    }
  } else {
    zoomVelocity_ = velocity;
    if (v == 0 && std::abs(level - target) <= 1e-5 && std::abs(velocity) <= 0.001) {
      zoomVelocity_ = 0.0;
      level = target;
      zoomAnimating_ = false;
    }
  }
  zoomLevelLog2_ = level;
  const double next = std::exp2(level);
  if (next != u) {
    zoom_ = next;
    cameraOffset_ = zoomAnchorViewport_ - zoomAnchorGraph_ * zoom_;
    clampCamera();
    requestGraphRedraw();
  }
}

void ProjectRevisionGraph::advancePan(double dt) {
  const QPointF direction = keyboardDirection();
  const bool input = !direction.isNull();
  QPointF target;
  double rate = coasting_ ? kCoastBrake : kBrake;
  if (input) {
    target = direction * (fastNavigation_ ? kFastPanSpeed : kPanSpeed);
    rate = fastNavigation_ ? kFastPanAcceleration : kPanAcceleration;
  }
  const QPointF difference = target - panVelocity_;
  const double distance = length(difference);
  if (distance > rate * dt && distance > 1e-12) {
    panVelocity_ += difference * (rate * dt / distance);
  } else {
    panVelocity_ = target;
  }
  if (!input && length(panVelocity_) < kRestSpeed) {
    panVelocity_ = {};
    coasting_ = false;
    return;
  }
  if (!panVelocity_.isNull()) {
    cameraOffset_ += panVelocity_ * dt;
    zoomAnchorViewport_ += panVelocity_ * dt;
    clampCamera();
    requestGraphRedraw();
  }
}

void ProjectRevisionGraph::updateNavigation() {
  if (!isVisible()) {
    stopNavigation();
    return;
  }
  const double dt = std::clamp(double(restartClock(frameClockStart_)) / 1000.0, 0.0, kMaxTickSeconds);
  if (dt == 0.0) {
    return;
  }
  if (zoomAnimating_) {
    advanceZoom(dt);
  }
  if (!dragging_) {
    advancePan(dt);
  }
  if (!zoomAnimating_ && keyboardDirection().isNull() && panVelocity_.isNull() && !dragging_) {
    navigationTimer_.stop();
  }
}

}  // namespace velto::app
