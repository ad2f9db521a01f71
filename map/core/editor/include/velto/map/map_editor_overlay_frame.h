#pragma once

// What the editor's 2D overlay remembers of its last build, so that the frames of a pure pan at
// one zoom show the last geometry again, shifted, instead of building it anew. A build made when a
// pan starts is widened by a margin around the viewport; later frames of the pan reuse it until
// the pan leaves the margin or anything else the overlay shows changes.

#include <velto/map/map_bgfx_2d_scene.h>

#include <QPointF>
#include <QSizeF>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace velto::map {

class MapEditorOverlayFrame {
public:
  // A widened build with more vertices than this is built again without its margin.
  static constexpr std::size_t kMarginVertexLimit = 600000;

  // What one frame of the map view hands the overlay builder, and the two revisions it tests.
  struct View {
    MapBgfx2d::Camera camera;
    QSizeF viewport;
    double pixelRatio = 1.0;
    std::uint64_t textCacheGeneration = 0;
    std::uint64_t tileSelectionRevision = 0;
  };

  // Draws the overlay for a camera and viewport (both widened by the margin) and answers the
  // number of vertices the canvas then holds.
  using Draw = std::function<std::size_t(const MapBgfx2d::Camera&, const QSizeF&)>;

  // The offset at which the last build is shown again for this view, when it may be: the build
  // must be reusable or the camera unchanged since, with the same zoom, viewport, pixel ratio,
  // text cache generation and tile selection, and the pan within the margin.
  bool reuse(const View& view, bool cameraChanged, QPointF* offset) const;
  // Builds through draw (once, or twice when the widened build is too large) and answers the
  // offset of the drawn content. reusable: no editing gesture is in progress.
  QPointF build(const View& view, bool reusable, const Draw& draw);

  bool valid() const { return valid_; }
  bool reusable() const { return reusable_; }
  double margin() const { return margin_; }
  double fallbackScale() const { return fallbackScale_; }

private:
  static double effectiveRatio(double ratio) { return ratio > 0.0 ? ratio : 1.0; }
  bool sameFrame(const View& view) const;

  bool valid_ = false;
  double centerX_ = 0.0;
  double centerY_ = 0.0;
  double scale_ = 0.0;
  double width_ = -1.0;
  double height_ = -1.0;
  double pixelRatio_ = 0.0;
  double margin_ = 0.0;
  bool reusable_ = false;
  std::uint64_t textCacheGeneration_ = 0;
  double fallbackScale_ = 0.0;
  std::uint64_t tileSelectionRevision_ = 0;
};

}  // namespace velto::map
