#include <velto/map/map_editor_overlay_frame.h>

#include <algorithm>
#include <cmath>

namespace velto::map {

namespace {

// Half away from zero, as std::round.
double snapToDevicePixels(double logical, double ratio) {
  return std::round(logical * ratio) / ratio;
}

}  // namespace

bool MapEditorOverlayFrame::sameFrame(const View& view) const {
  return valid_ && view.camera.worldSize == scale_ && view.viewport.width() == width_ &&
         view.viewport.height() == height_ && view.pixelRatio == pixelRatio_;
}

bool MapEditorOverlayFrame::reuse(const View& view, bool cameraChanged, QPointF* offset) const {
  if (!reusable_ && cameraChanged)
    return false;
  if (view.textCacheGeneration != textCacheGeneration_ ||
      view.tileSelectionRevision != tileSelectionRevision_ || !sameFrame(view))
    return false;
  const double dx = (centerX_ - view.camera.centerX) * view.camera.worldSize;
  const double dy = (centerY_ - view.camera.centerY) * view.camera.worldSize;
  if (std::abs(dx) > margin_ || std::abs(dy) > margin_)
    return false;
  const double ratio = effectiveRatio(view.pixelRatio);
  *offset = QPointF(snapToDevicePixels(dx - margin_, ratio), snapToDevicePixels(dy - margin_, ratio));
  return true;
}

QPointF MapEditorOverlayFrame::build(const View& view, bool reusable, const Draw& draw) {
  if (view.camera.worldSize == fallbackScale_)
    reusable = false;
  const bool panned = view.camera.centerX != centerX_ || view.camera.centerY != centerY_;
  const double ratio = effectiveRatio(view.pixelRatio);
  double margin = 0.0;
  if (sameFrame(view) && panned && reusable) {
    const double side = std::max(view.viewport.width(), view.viewport.height());
    margin = std::ceil(std::min(0.2 * side, 400.0) * ratio) / ratio;
  }
  valid_ = true;
  centerX_ = view.camera.centerX;
  centerY_ = view.camera.centerY;
  scale_ = view.camera.worldSize;
  width_ = view.viewport.width();
  height_ = view.viewport.height();
  pixelRatio_ = view.pixelRatio;
  margin_ = margin;

  const auto widened = [&view](double by) {
    MapBgfx2d::Camera camera = view.camera;
    camera.viewportWidth += 2.0 * by;
    camera.viewportHeight += 2.0 * by;
    return camera;
  };
  const std::size_t vertices = draw(
      widened(margin), QSizeF(view.viewport.width() + 2.0 * margin, view.viewport.height() + 2.0 * margin));
  if (vertices > kMarginVertexLimit && margin > 0.0) {
    // Too much geometry around the viewport at this zoom: draw only what is seen, and do not try
    // the margin again until the zoom changes.
    fallbackScale_ = view.camera.worldSize;
    margin_ = 0.0;
    draw(view.camera, view.viewport);
  }
  reusable_ = reusable;
  textCacheGeneration_ = view.textCacheGeneration;
  tileSelectionRevision_ = view.tileSelectionRevision;
  return QPointF(-margin_, -margin_);
}

}  // namespace velto::map
