// The map view's labels: when to build them, what the placer is given, and the shifted redraw
// of the last build while the map pans within its margin.

#include <velto/map/map_bgfx_map_view.h>
#include <velto/map/map_icon_atlas.h>
#include <velto/map/map_render_diagnostics.h>

#include <QScreen>

#include <algorithm>
#include <cmath>

namespace velto::map {
namespace {

// Places the map labels and redraws them, rebuilding only when something they depend on has
// changed. The setters raise labelsDirty_, and renderLabels compares the build key and the stored
// view with the current ones; on a mismatch it gathers inputs through labelInputs and runs the
// placer, otherwise it draws the last canvas at a new offset. A build made during a pan covers a
// margin around the view, which gives later frames room to shift. The glyph atlas is created at
// the first use and shared by later builds.
constexpr std::uint32_t kLabelHaloArgb = 0xF2FFFFFF;
constexpr double kLabelHaloWidth = 1.5;
constexpr int kGlyphAtlasSize = 1024;

bool sameFormat(const MapBgfxLabelValueFormat& a, const MapBgfxLabelValueFormat& b) {
  return a.valid == b.valid && a.scale == b.scale && a.offset == b.offset;
}

// Symbol rectangles are relative to the symbol's centre, as x, y, width and height: a half of 4
// gives {-4, -4, 8, 8}.
MapBgfxHudRect centredSquare(double half) {
  return {-half, -half, 2.0 * half, 2.0 * half};
}

// The atlas aspects scale each axis: aspects 1 and 0.5 at size 20 give {-10, -5, 20, 10}, so
// labels can sit closer to a flat icon.
MapBgfxHudRect iconRect(InfrastructureEntity kind, double iconSize) {
  const MapIconAtlasEntry entry = mapIconAtlasEntry(kind);
  const double halfX = entry.aspectX * iconSize * 0.5;
  const double halfY = entry.aspectY * iconSize * 0.5;
  return {-halfX, -halfY, 2.0 * halfX, 2.0 * halfY};
}

}  // namespace

void MapBgfxMapView::setLabelSettings(const MapLabelSettings& settings) {
  requestRedraw();
  if (settings == labelSettings_) {
    return;
  }
  labelSettings_ = settings;
  labelsDirty_ = true;
}

void MapBgfxMapView::setLabelValueFormats(const MapBgfxLabelValueFormat& node,
                                          const MapBgfxLabelValueFormat& link) {
  requestRedraw();
  if (sameFormat(node, nodeLabelFormat_) && sameFormat(link, linkLabelFormat_)) {
    return;
  }
  nodeLabelFormat_ = node;
  linkLabelFormat_ = link;
  labelsDirty_ = true;
}

// The functions are not compared, so each call forces a new build. Passing an empty one brings
// back the default rectangles of labelInputs.
void MapBgfxMapView::setLabelSymbolRects(MapBgfxLabels::SymbolRectFunction node,
                                         MapBgfxLabels::SymbolRectFunction link) {
  requestRedraw();
  nodeSymbolRect_ = std::move(node);
  linkSymbolRect_ = std::move(link);
  labelsDirty_ = true;
}

// The result points into members of this view (scene, snapshot, values, hidden keys), so it must
// be used before any of them changes; renderLabels passes it straight to the build. During a pan,
// size and camera are the enlarged ones.
MapBgfxLabels::Inputs MapBgfxMapView::labelInputs(const QSizeF& size, const MapBgfx2d::Camera& camera,
                                                  const MapBgfx2dSymbology::Sizes& sizes, double ratio) {
  MapBgfxLabels::Inputs inputs;
  inputs.size = size;
  inputs.camera = camera;
  inputs.scene = &activeScene();
  inputs.snapshot = &snapshot_;
  inputs.settings = labelSettings_;
  inputs.nodeValues = &symbology_.nodeValues;
  inputs.linkValues = &symbology_.linkValues;
  inputs.nodeFormat = nodeLabelFormat_;
  inputs.linkFormat = linkLabelFormat_;

  hiddenLabelKeys_.clear();
  for (const QUuid& uuid : hiddenEntityUuids_) {
    if (const quint64 key = keyOf(uuid); key != 0) {
      hiddenLabelKeys_.insert(key);
    }
  }
  inputs.hiddenKeys = &hiddenLabelKeys_;

  const bool junctionsShown = symbology_.nodesVisible;
  const bool iconsShown = symbology_.iconsVisible;
  const double radius = sizes.nodeRadius;
  const double iconSize = sizes.iconSize;
  // An installed function wins over the default. In the default a hidden junction gets an empty
  // rectangle, while another kind of node without a shown icon still gets a square of the node
  // radius.
  inputs.nodeSymbolRect = nodeSymbolRect_
                              ? nodeSymbolRect_
                              : MapBgfxLabels::SymbolRectFunction([junctionsShown, iconsShown, radius,
                                                                   iconSize](InfrastructureEntity kind) {
                                  if (kind == InfrastructureEntity::Junction) {
                                    return junctionsShown ? centredSquare(radius) : MapBgfxHudRect{};
                                  }
                                  if (iconsShown && mapHasIcon(kind)) {
                                    return iconRect(kind, iconSize);
                                  }
                                  return centredSquare(radius);
                                });
  inputs.linkSymbolRect =
      linkSymbolRect_ ? linkSymbolRect_
                      : MapBgfxLabels::SymbolRectFunction([iconsShown, iconSize](InfrastructureEntity kind) {
                          // Pipes get an empty rectangle even when icons are shown, as does any
                          // link whose icon is hidden or does not exist.
                          if (kind != InfrastructureEntity::Pipe && iconsShown && mapHasIcon(kind)) {
                            return iconRect(kind, iconSize);
                          }
                          return MapBgfxHudRect{};
                        });

  QFont font = host_ != nullptr ? host_->mapViewFont() : QFont();
  const QScreen* screen = viewScreen();
  const double dpi = screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
  // Qt returns -1 for a font sized in pixels, hence the fixed fallback. A 10 point font becomes
  // 9.2 points, which at 96 dpi is 12.27 and rounds to 12 pixels; the result never falls below 9.
  const double points = font.pointSizeF() > 0.0 ? font.pointSizeF() * 0.92 : 8.28;
  font.setPixelSize(std::max(9, static_cast<int>(std::lround(points * dpi / 72.0))));
  inputs.font = font;
  inputs.timeSeconds = hudTimeSeconds();
  inputs.devicePixelRatio = ratio;
  return inputs;
}

void MapBgfxMapView::renderLabels(const QSizeF& size, const MapBgfx2d::Camera& camera,
                                  const MapBgfx2dSymbology::Sizes& sizes) {
  const MapRenderDiagnostics::Scope scope(MapRenderDiagnostics::Bgfx2dLabels);
  if (!labelSettings_.any() || !labelGpu_.ready() || !retained_.valid || !activeScene().prepared) {
    return;
  }
  const double ratio = viewDevicePixelRatio();
  const double r = ratio > 0.0 ? ratio : 1.0;
  // Must come before the key, which reads the atlas generation.
  if (!glyphAtlas_) {
    glyphAtlas_ = std::make_unique<MapBgfxGlyphAtlas>(kGlyphAtlasSize);
  }
  const LabelBuildKey key{camera.worldSize,       size,  sizes.nodeRadius,
                          sizes.iconSize,         ratio, activeScene().preparationId,
                          glyphAtlas_->generation};
  // Leaves the centre out: a moved centre can be met by shifting, whereas a new scale, size or
  // pixel ratio needs a new build.
  const bool sameView = labelShift_.exists && labelShift_.scale == camera.worldSize &&
                        labelShift_.size == size && labelShift_.ratio == ratio;
  // Centres are fractions of the world, so the difference times the world size is in pixels: at
  // 1,000,000 a centre moved by 0.0001 gives dx = -100, and the labels go left as the centre goes
  // right.
  const double dx = (labelShift_.centerX - camera.centerX) * camera.worldSize;
  const double dy = (labelShift_.centerY - camera.centerY) * camera.worldSize;
  const double m = labelShift_.margin;
  if (!labelsDirty_ && labelKey_ == key && sameView && std::abs(dx) <= m && std::abs(dy) <= m) {
    // The canvas starts one margin outside the view, hence dx - m: with a margin of 160 and dx =
    // -100 the offset is -260. Rounding in device pixels keeps the glyphs on the pixel grid.
    labelOffset_ = QPointF(std::round((dx - m) * r) / r, std::round((dy - m) * r) / r);
  } else {
    const bool panning =
        sameView && (labelShift_.centerX != camera.centerX || labelShift_.centerY != camera.centerY);
    // A fifth of the longer side, at most 400, rounded up to whole device pixels: a 1200 by 800
    // view gets 240. A build with an unmoved centre or a new scale gets none and labels just the
    // visible area.
    const double margin =
        panning ? std::ceil(std::min(std::max(size.width(), size.height()) * 0.2, 400.0) * r) / r : 0.0;
    MapBgfx2d::Camera grown = camera;
    // The centre and world size stay the same, so the viewport grows equally on both sides and the
    // negative margin below lines the canvas up with the screen.
    grown.viewportWidth = size.width() + 2.0 * margin;
    grown.viewportHeight = size.height() + 2.0 * margin;
    const QSizeF area(grown.viewportWidth, grown.viewportHeight);
    labelShift_ = {true, camera.centerX, camera.centerY, camera.worldSize, size, ratio, margin};
    labelOffset_ = QPointF(-margin, -margin);
    const bool settled =
        labels_.build(&labelCanvas_, glyphAtlas_.get(), labelInputs(area, grown, sizes, ratio));
    ++labelBuilds_;
    // An unsettled result keeps the flag up, so the redraw requested here builds again instead of
    // reusing this canvas.
    labelsDirty_ = !settled;
    if (labelsDirty_) {
      requestRedraw();
    }
    // The atlas generation after the build: a clear during it must not force another build.
    labelKey_ = LabelBuildKey{key.scale, key.size,          key.nodeRadius,         key.iconSize,
                              key.ratio, key.preparationId, glyphAtlas_->generation};
  }
  labelGpu_.uploadAtlas(glyphAtlas_.get());
  labelGpu_.draw(viewRange_.first, labelCanvas_, size, kLabelHaloArgb, kLabelHaloWidth, r, labelOffset_);
}

}  // namespace velto::map
