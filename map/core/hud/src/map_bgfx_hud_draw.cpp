/*
 * Turns circles, outlines and texts into canvas geometry. Circles are appended as vertices plus
 * indices that count from the vertex total read beforehand, while texts go through the cache and
 * become sprites. Nothing is kept here between calls: the state lives in the canvas and the cache
 * passed in.
 */
#include "map_bgfx_hud_draw.h"

#include <QFontMetricsF>

#include <cmath>

namespace velto::map::hud {

// At a ratio of 1.5, a value of 10.4 becomes 15.6, rounds to 16 and returns as 10.667. The ratio
// must not be zero.
double snap(double value, const MapBgfxHudTextCache& cache) {
  const double ratio = cache.devicePixelRatio;
  return std::round(value * ratio) / ratio;
}

std::uint32_t withAlpha(std::uint32_t argb, std::uint32_t alpha) {
  return (argb & 0x00FFFFFFU) | ((alpha & 0xFFU) << 24);
}

void drawText(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, double x, double y, const QString& text,
              const QFont& font, std::uint32_t argb) {
  if (canvas == nullptr || cache == nullptr || text.isEmpty())
    return;
  const MapBgfxHudSprite sprite = cache->text(text, font);
  if (!sprite.valid || !(sprite.width > 0.0) || !(sprite.height > 0.0))
    return;
  canvas->sprite(
      {snap(x, *cache) - sprite.originX, snap(y, *cache) - sprite.originY, sprite.width, sprite.height},
      sprite, argb);
}

QString elided(const QString& text, const QFont& font, double width, bool fromLeft) {
  return QFontMetricsF(font).elidedText(text, fromLeft ? Qt::ElideLeft : Qt::ElideRight, width);
}

void disc(MapBgfxHudCanvas* canvas, double cx, double cy, double radius, int count, std::uint32_t argb) {
  if (canvas == nullptr || count < 3)
    return;
  // Read before the points are appended, because the fan's indices start at the first new vertex.
  const auto base = static_cast<std::uint32_t>(canvas->vertices.size());
  canvas->appendCirclePoints(cx, cy, radius, count, MapBgfxHudCanvas::premultipliedAbgr(argb));
  canvas->appendFan(base, count);
}

void ring(MapBgfxHudCanvas* canvas, double cx, double cy, double outer, double inner, int count,
          std::uint32_t argb) {
  if (canvas == nullptr || count < 3)
    return;
  const auto o = static_cast<std::uint32_t>(canvas->vertices.size());
  const std::uint32_t abgr = MapBgfxHudCanvas::premultipliedAbgr(argb);
  canvas->appendCirclePoints(cx, cy, outer, count, abgr);
  canvas->appendCirclePoints(cx, cy, inner, count, abgr);
  const auto n = static_cast<std::uint32_t>(count);
  const std::uint32_t i = o + n;
  // Two triangles join each pair of neighbouring points; the modulo closes the last segment onto
  // the first.
  for (std::uint32_t k = 0; k < n; ++k) {
    const std::uint32_t next = (k + 1) % n;
    canvas->indices.append({o + k, o + next, i + next, o + k, i + next, i + k});
  }
}

void outline(MapBgfxHudCanvas* canvas, const MapBgfxHudRect& rect, double radius, std::uint32_t argb) {
  if (canvas != nullptr)
    canvas->strokeRoundedRect(rect, radius, 1.0, argb);
}

// Left and top edges belong to the rect, right and bottom do not, so adjoining rects never both
// contain a point.
bool contains(const MapBgfxHudRect& rect, double x, double y) {
  return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

}  // namespace velto::map::hud
