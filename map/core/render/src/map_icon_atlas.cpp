/*
 * Draws five network symbols from vector paths into one row of a premultiplied RGBA image and
 * reports where each symbol sits in it. The builders describe an icon in its own design units;
 * buildAssets then gives every icon a texel cell, and the finished array is kept in a
 * function-local static. Painting and entry lookup both read that array through assets(), which is
 * what keeps the texture and its coordinates in agreement.
 */
#include <velto/map/map_icon_atlas.h>

#include <QPainter>
#include <QPainterPath>
#include <QRect>

#include <algorithm>
#include <array>
#include <cmath>

namespace velto::map {
namespace {

// Paths, size and stroke width are in the icon's design units with y pointing down. `cell` is in
// atlas texels and stays a null rectangle until buildAssets sets it.
struct IconAsset {
  app::InfrastructureEntity kind = app::InfrastructureEntity::None;
  double width = 0.0;
  double height = 0.0;
  double strokeWidth = 14.0;
  QPainterPath outline;
  QPainterPath fill;
  QPainterPath detail;
  QRect cell;  // inclusive texel rectangle
};

// The path stays open along the top, so stroking it draws no line there; a caller that wants a
// filled area closes it first. `left` and `right` are where the straight walls meet the bottom
// curves, whose other control points are fixed.
QPainterPath reservoirBasin(QPointF start, QPointF end, QPointF left, QPointF right) {
  QPainterPath path(start);
  path.lineTo(left);
  path.cubicTo(27, 117, 41, 133, 61, 133);
  path.lineTo(125, 133);
  path.cubicTo(145, 133, 159, 117, right.x(), right.y());
  path.lineTo(end);
  return path;
}

IconAsset reservoir() {
  IconAsset asset{app::InfrastructureEntity::Reservoir, 186, 138, 14, {}, {}, {}, {}};
  asset.outline = reservoirBasin({7, 7}, {179, 7}, {24, 96}, {163, 97});
  QPointF c(13.640777, 19.11651);
  asset.outline.moveTo(c);
  // Each cubic begins at c, where the previous one ended, so the four waves join into one line
  // from x = 13.64 to x = 173.64.
  for (int i = 0; i < 4; ++i) {
    asset.outline.cubicTo(c + QPointF(11, 10), c + QPointF(29, 10), c + QPointF(40, 0));
    c += QPointF(40, 0);
  }
  asset.fill = reservoirBasin({5, 5}, {181, 5}, {23, 97}, {163, 97});
  asset.fill.closeSubpath();
  return asset;
}

IconAsset tank() {
  IconAsset asset{app::InfrastructureEntity::Tank, 138, 183, 14, {}, {}, {}, {}};
  asset.fill.addRoundedRect(QRectF(11, 22, 116, 120), 10, 10);
  asset.outline.addRoundedRect(QRectF(11, 22, 116, 120), 10, 10);
  asset.outline.moveTo(17, 22);
  asset.outline.cubicTo(23, 8, 115, 8, 121, 22);
  asset.outline.moveTo(49, 14);
  asset.outline.lineTo(89, 14);
  asset.outline.moveTo(49, 14);
  asset.outline.cubicTo(53, 7, 85, 7, 89, 14);
  for (const double x : {24.0, 46.0, 92.0, 114.0}) {
    asset.outline.moveTo(x, 142);
    asset.outline.lineTo(x, 176);
  }
  asset.outline.moveTo(7, 176);
  asset.outline.lineTo(131, 176);
  return asset;
}

IconAsset pump() {
  IconAsset asset{app::InfrastructureEntity::Pump, 164, 122, 12, {}, {}, {}, {}};
  QPainterPath casing;
  casing.addEllipse(QRectF(8, 8, 106, 106));
  QPainterPath outlet;
  outlet.addRoundedRect(QRectF(98, 38, 58, 46), 6, 6);
  QPainterPath hub;
  hub.addEllipse(QRectF(43, 43, 36, 36));
  // Uniting the shapes removes the edges inside their overlap, which would otherwise be stroked
  // across the casing.
  const QPainterPath body = casing.united(outlet);
  asset.fill = body;
  asset.fill.addPath(hub);
  // The hub lies inside the casing, so under the odd-even rule its area counts twice and is left
  // as a hole.
  asset.fill.setFillRule(Qt::OddEvenFill);
  asset.outline = body;
  asset.outline.addPath(hub);
  return asset;
}

IconAsset valve() {
  IconAsset asset{app::InfrastructureEntity::Valve, 138, 138, 14, {}, {}, {}, {}};
  asset.fill.addEllipse(QRectF(8, 8, 122, 122));
  asset.outline.addEllipse(QRectF(8, 8, 122, 122));
  asset.outline.moveTo(25, 33);
  asset.outline.lineTo(69, 69);
  asset.outline.lineTo(113, 33);
  asset.outline.moveTo(25, 105);
  asset.outline.lineTo(69, 69);
  asset.outline.lineTo(113, 105);
  return asset;
}

QPainterPath demandPointStarPath() {
  QPainterPath path(QPointF(70, 4));
  for (const QPointF p : {QPointF(86, 54), QPointF(136, 70), QPointF(86, 86), QPointF(70, 136),
                          QPointF(54, 86), QPointF(4, 70), QPointF(54, 54)}) {
    path.lineTo(p);
  }
  path.closeSubpath();
  return path;
}

IconAsset demandPoint() {
  IconAsset asset{app::InfrastructureEntity::DemandPoint, 140, 140, 10, {}, {}, {}, {}};
  asset.fill = demandPointStarPath();
  asset.outline = demandPointStarPath();
  return asset;
}

// The cells: the longer side spans 256 texels, 4 texels apart, centred vertically.
std::array<IconAsset, 5> buildAssets() {
  // Array order is the left-to-right order in the atlas. The last of the five cells ends at column
  // 1236, so a further icon needs kMapIconAtlasWidth to leave room for it.
  std::array<IconAsset, 5> assets{reservoir(), tank(), pump(), valve(), demandPoint()};
  int x0 = 4;
  for (IconAsset& asset : assets) {
    const double scale = 256.0 / std::max(asset.width, asset.height);
    const int width = std::max(1, static_cast<int>(std::round(asset.width * scale)));
    const int height = std::max(1, static_cast<int>(std::round(asset.height * scale)));
    const int y0 = (kMapIconAtlasHeight - height) / 2;
    // Both corner points belong to the rectangle, hence the -1. The 138 by 183 tank scales to 193
    // by 256 texels: from x0 = 264 it covers columns 264 to 456, and the next cell starts at 461.
    asset.cell = QRect(QPoint(x0, y0), QPoint(x0 + width - 1, y0 + height - 1));
    x0 += width + 4;
  }
  return assets;
}

const std::array<IconAsset, 5>& assets() {
  static const std::array<IconAsset, 5> built = buildAssets();
  return built;
}

// The result points into the static array, so it stays valid between calls; null means the kind
// has no icon.
const IconAsset* assetFor(app::InfrastructureEntity kind) {
  for (const IconAsset& asset : assets()) {
    if (static_cast<quint8>(asset.kind) == static_cast<quint8>(kind)) {
      return &asset;
    }
  }
  return nullptr;
}

}  // namespace

QImage mapIconAtlasImage() {
  QImage image(kMapIconAtlasWidth, kMapIconAtlasHeight, QImage::Format_RGBA8888_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  const QColor fillColour(0x2e, 0x8b, 0xc0);
  const QColor strokeColour(0x11, 0x18, 0x20);
  for (const IconAsset& asset : assets()) {
    // Cell sides were rounded to whole texels, so the factors can differ slightly: the reservoir
    // gets 256/186 = 1.3763 across and 190/138 = 1.3768 down.
    const double sx = asset.cell.width() / asset.width;
    const double sy = asset.cell.height() / asset.height;
    painter.save();
    painter.translate(asset.cell.left(), asset.cell.top());
    painter.scale(sx, sy);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColour);
    painter.drawPath(asset.fill);
    // The pen is given in cell texels, so it is not stretched by the scale.
    painter.resetTransform();
    QTransform transform;
    transform.translate(asset.cell.left(), asset.cell.top());
    transform.scale(sx, sy);
    // With the reservoir's factors, a stroke of 14 units becomes about 19.3 texels.
    QPen pen(strokeColour, std::min(sx, sy) * asset.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(transform.map(asset.outline));
    painter.setPen(Qt::NoPen);
    painter.setBrush(strokeColour);
    painter.drawPath(transform.map(asset.detail));
    painter.restore();
  }
  painter.end();
  return image;
}

MapIconAtlasEntry mapIconAtlasEntry(app::InfrastructureEntity kind) {
  const IconAsset* asset = assetFor(kind);
  if (asset == nullptr) {
    return {};
  }
  // Dividing by the longer side keeps the proportions with a maximum of 1: the reservoir yields 1
  // and 138/186 = 0.74.
  const double longer = std::max(asset->width, asset->height);
  return {true,
          asset->cell.left() / static_cast<double>(kMapIconAtlasWidth),
          asset->cell.top() / static_cast<double>(kMapIconAtlasHeight),
          asset->cell.width() / static_cast<double>(kMapIconAtlasWidth),
          asset->cell.height() / static_cast<double>(kMapIconAtlasHeight),
          asset->width / longer,
          asset->height / longer};
}

bool mapHasIcon(app::InfrastructureEntity kind) {
  return assetFor(kind) != nullptr;
}

}  // namespace velto::map
