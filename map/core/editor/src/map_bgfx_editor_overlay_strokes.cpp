// The editor overlay's stroke primitives: thick and dashed lines, dashed circles, outlined discs
// and centred rectangle strokes. Dashes and discs are rasterised once into the atlas and drawn as
// textured quads, with plain geometry when the atlas has no room.

#include <velto/map/map_bgfx_editor_overlay.h>
#include <velto/map/map_bgfx_hud_text_cache.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velto::map {

namespace {

QString number(double value) {
  return QString::number(value, 'g', -1);
}

// Samples the canvas's solid texel, so plain geometry can share the vertex list with textured
// quads. The colour must already be premultiplied ABGR, because nothing is converted here.
void appendVertex(MapBgfxHudCanvas& canvas, double x, double y, std::uint32_t abgr) {
  canvas.vertices.append(
      {static_cast<float>(x), static_cast<float>(y), canvas.solidUv[0], canvas.solidUv[1], abgr});
}

}  // namespace

// Clips the segment to the box from -16 to xMax and yMax and reports the visible part as fractions
// of its length. From x = -116 to x = 84 with xMax = 100, the low edge is crossed at 100 / 200 =
// 0.5 and the high edge at 1.08, so the x axis leaves 0.5 to 1. The outputs are written only when
// the result is true.
bool clipSegment(MapBgfxHudPoint p0, MapBgfxHudPoint p1, double xMax, double yMax, double* t0, double* t1) {
  double enter = 0.0;
  double leave = 1.0;
  const auto axis = [&](double start, double delta, double low, double high) {
    // A segment parallel to the axis's edges has no crossing to divide for: it lies wholly inside
    // the range or wholly outside.
    if (delta == 0.0) {
      return start >= low && start <= high;
    }
    double a = (low - start) / delta;
    double b = (high - start) / delta;
    // A negative delta meets the high edge first, so the two crossings are put in order.
    if (a > b) {
      std::swap(a, b);
    }
    if (a > 1.0 || b < 0.0) {
      return false;
    }
    // Both axis calls narrow the same interval. A segment that is inside the x range and the y
    // range at different times ends with enter above leave and is rejected.
    enter = std::max(enter, a);
    leave = std::min(leave, b);
    return enter <= leave;
  };
  if (!axis(p0.x, p1.x - p0.x, -16.0, xMax) || !axis(p0.y, p1.y - p0.y, -16.0, yMax)) {
    return false;
  }
  *t0 = enter;
  *t1 = leave;
  return true;
}

// Remembered sprites hold atlas coordinates, which count only for the cache generation they were
// taken from. A changed generation therefore empties both lists before a lookup can return an old
// entry.
void MapBgfxEditorOverlay::synchronizeSpriteMemo() {
  if (spriteMemoValid && spriteMemoGeneration == textCache->generation) {
    return;
  }
  dashStrips.clear();
  discs.clear();
  spriteMemoValid = true;
  spriteMemoGeneration = textCache->generation;
}

// Draws each segment as its own quad and covers joints and ends with discs, so no mitre has to be
// worked out.
void MapBgfxEditorOverlay::polyline(const QList<MapBgfxHudPoint>& points, double width, std::uint32_t argb) {
  if (points.size() < 2) {
    return;
  }
  const std::uint32_t abgr = MapBgfxHudCanvas::premultipliedAbgr(argb);
  for (qsizetype i = 1; i < points.size(); ++i) {
    const MapBgfxHudPoint a = points[i - 1];
    const MapBgfxHudPoint b = points[i];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    // Repeated points have no direction and would divide by zero. The negated comparisons also
    // turn away NaN.
    if (!(length > 0.0) || !(width > 0.0)) {
      continue;
    }
    // The normal is scaled to half the width. From (0, 0) to (10, 0) with width 4 it is (0, 2), so
    // the quad spans y = -2 to y = 2.
    const double nx = -(b.y - a.y) / length * width / 2.0;
    const double ny = (b.x - a.x) / length * width / 2.0;
    // Taken before the four appends, because the indices count from the first new vertex.
    const auto base = static_cast<std::uint32_t>(canvas->vertices.size());
    appendVertex(*canvas, a.x + nx, a.y + ny, abgr);
    appendVertex(*canvas, b.x + nx, b.y + ny, abgr);
    appendVertex(*canvas, b.x - nx, b.y - ny, abgr);
    appendVertex(*canvas, a.x - nx, a.y - ny, abgr);
    canvas->indices.append({base, base + 1, base + 2, base, base + 2, base + 3});
  }
  // Runs for skipped segments too, so two equal points still leave a round dot.
  if (width / 2.0 > 0.0) {
    for (const MapBgfxHudPoint& p : points) {
      canvas->fillCircle(p.x, p.y, width / 2.0, argb);
    }
  }
}

// Looks in the memo first, then in the atlas cache, and rasterises only when both miss. The caller
// must pass a positive period and check the returned sprite: an invalid one means plain geometry.
// Such a failure isn't remembered, so the next call tries again.
MapBgfxEditorOverlay::DashStrip MapBgfxEditorOverlay::dashStrip(double thickness, double dash, double gap) {
  synchronizeSpriteMemo();
  for (const DashStrip& strip : dashStrips) {
    if (strip.thickness == thickness && strip.dash == dash && strip.gap == gap) {
      return strip;
    }
  }
  const double period = dash + gap;
  // The strip holds whole periods up to about 512 units, and at least one. Dash 6 and gap 4 give
  // floor(51.2) = 51 periods, so 510 units; a period of 600 gives a single one.
  DashStrip strip{thickness, dash, gap, std::max(std::floor(512.0 / period), 1.0) * period, {}};
  const QString key = QStringLiteral("D|%1|%2|%3").arg(number(thickness), number(dash), number(gap));
  const QSizeF size(strip.length, thickness);
  strip.sprite = textCache->cachedImage(key, size);
  if (!strip.sprite.valid) {
    const double ratio = devicePixelRatio();
    const int w = std::max(1, static_cast<int>(std::lround(strip.length * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(thickness * ratio)));
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    // A new QImage has undefined contents, and the loop below writes only the dash columns.
    image.fill(Qt::transparent);
    for (int c = 0; c < w; ++c) {
      // Tests the centre of each pixel column, in logical units. At ratio 2 with dash 6, column 11
      // lies at 5.75 and is filled, while column 12 lies at 6.25 and stays clear.
      const double s = (c + 0.5) * strip.length / w;
      if (std::fmod(s, period) < dash) {
        for (int r = 0; r < h; ++r) {
          // White lets the vertex colour tint the strip, which is why neither the key nor the memo
          // contains a colour.
          image.setPixel(c, r, 0xffffffffU);
        }
      }
    }
    strip.sprite = textCache->image(key, image, size);
    // If storing the image changed the generation, the older entries must go before the new strip
    // is added.
    synchronizeSpriteMemo();
  }
  if (strip.sprite.valid) {
    dashStrips.append(strip);
  }
  return strip;
}

// The phase is the distance already covered along the pattern at p0; a negative one counts as
// zero. A usable strip gives a few long quads, otherwise each dash is drawn as its own line.
void MapBgfxEditorOverlay::dashedSegment(MapBgfxHudPoint p0, MapBgfxHudPoint p1, double width, double dash,
                                         double gap, double phase, std::uint32_t argb) {
  const double length = std::hypot(p1.x - p0.x, p1.y - p0.y);
  // A zero gap is allowed and gives a solid line. An infinite length would keep the loops below
  // from ending.
  if (!(length > 0.0) || !(dash > 0.0) || !(gap >= 0.0) || !(width > 0.0) || !std::isfinite(length)) {
    return;
  }
  const double period = dash + gap;
  // Position within the current period: dash 6, gap 4 and phase 23 give 3, so half of a dash is
  // still to come.
  double phi = std::fmod(std::max(phase, 0.0), period);
  const double dx = (p1.x - p0.x) / length;
  const double dy = (p1.y - p0.y) / length;
  const DashStrip strip = dashStrip(width, dash, gap);
  const std::uint32_t abgr = MapBgfxHudCanvas::premultipliedAbgr(argb);
  // A strip of just one period would make the step below zero, and the loop would never advance.
  if (strip.sprite.valid && strip.length > period) {
    const double nx = -dy * width / 2.0;
    const double ny = dx * width / 2.0;
    const double uSpan = strip.sprite.uMax - strip.sprite.uMin;
    double s = 0.0;
    while (s < length) {
      // Since phi is below one period, holding back a period keeps phi + k within the strip. With
      // a 510 strip and period 10, a 1200 segment is cut into 500, 500 and 200.
      const double k = std::min(strip.length - period, length - s);
      const double ax = p0.x + s * dx;
      const double ay = p0.y + s * dy;
      const double bx = p0.x + (s + k) * dx;
      const double by = p0.y + (s + k) * dy;
      const auto u0 = static_cast<float>(strip.sprite.uMin + phi / strip.length * uSpan);
      const auto u1 = static_cast<float>(strip.sprite.uMin + (phi + k) / strip.length * uSpan);
      const auto base = static_cast<std::uint32_t>(canvas->vertices.size());
      canvas->vertices.append(
          {static_cast<float>(ax + nx), static_cast<float>(ay + ny), u0, strip.sprite.vMin, abgr});
      canvas->vertices.append(
          {static_cast<float>(bx + nx), static_cast<float>(by + ny), u1, strip.sprite.vMin, abgr});
      canvas->vertices.append(
          {static_cast<float>(bx - nx), static_cast<float>(by - ny), u1, strip.sprite.vMax, abgr});
      canvas->vertices.append(
          {static_cast<float>(ax - nx), static_cast<float>(ay - ny), u0, strip.sprite.vMax, abgr});
      canvas->indices.append({base, base + 1, base + 2, base, base + 2, base + 3});
      // Carries the pattern into the next quad, so no seam shows between the pieces.
      phi = std::fmod(phi + k, period);
      s += k;
    }
    return;
  }
  double s = 0.0;
  // Each step runs to the end of the current dash or gap, or of the segment. With dash 6, gap 4
  // and phi 3 it draws 3, skips 4, then draws 6.
  while (s < length) {
    double part = 0.0;
    if (phi < dash) {
      part = std::min(dash - phi, length - s);
      canvas->line(p0.x + s * dx, p0.y + s * dy, p0.x + (s + part) * dx, p0.y + (s + part) * dy, width, argb);
    } else {
      part = std::min(period - phi, length - s);
    }
    phi = std::fmod(phi + part, period);
    s += part;
  }
}

void MapBgfxEditorOverlay::dashedPolyline(const QList<MapBgfxHudPoint>& points, double width, double dash,
                                          double gap, double phase, std::uint32_t argb) {
  if (points.size() < 2 || !(dash > 0.0) || !(gap >= 0.0)) {
    return;
  }
  // The running distance is passed on as the phase, so dashes continue round corners. After a
  // first segment of 13 with period 10, the second starts 3 into the pattern.
  double travelled = std::max(phase, 0.0);
  for (qsizetype i = 1; i < points.size(); ++i) {
    dashedSegment(points[i - 1], points[i], width, dash, gap, travelled, argb);
    travelled += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
  }
}

void MapBgfxEditorOverlay::dashedCircle(double cx, double cy, double radius, double width, double dash,
                                        double gap, std::uint32_t argb) {
  if (!(radius > 0.0)) {
    return;
  }
  // Chord count grows with the radius within limits: radius 5 gives 24, radius 20 gives 60 and
  // radius 40 gives 96.
  const int n = std::clamp(static_cast<int>(std::ceil(3.0 * radius)), 24, 96);
  QList<MapBgfxHudPoint> points;
  points.reserve(n + 1);
  // The last point repeats the first, which closes the ring.
  for (int j = 0; j <= n; ++j) {
    const double angle = 2.0 * std::numbers::pi * j / n;
    points.append({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
  }
  dashedPolyline(points, width, dash, gap, 0.0, argb);
}

// Follows the same lookup order as dashStrip, but bakes both colours into the image, since one
// vertex tint can't colour fill and outline separately. The colours are therefore part of the key.
MapBgfxEditorOverlay::Disc MapBgfxEditorOverlay::discSprite(double radius, double outlineWidth,
                                                            std::uint32_t fillArgb,
                                                            std::uint32_t outlineArgb) {
  synchronizeSpriteMemo();
  for (const Disc& disc : discs) {
    if (disc.radius == radius && disc.outlineWidth == outlineWidth && disc.fill == fillArgb &&
        disc.outline == outlineArgb) {
      return disc;
    }
  }
  // Diameter plus the outer half of the outline, with one unit of margin on each side for the
  // antialiased edge. Radius 6 and outline 2 give 16.
  Disc disc{radius, outlineWidth, fillArgb, outlineArgb, std::ceil((outlineWidth / 2.0 + radius) * 2.0 + 2.0),
            {}};
  if (!(disc.size > 0.0) || !std::isfinite(disc.size)) {
    return disc;
  }
  const QString key =
      QStringLiteral("C|%1|%2|%3|%4")
          .arg(number(radius), number(outlineWidth), QString::number(fillArgb), QString::number(outlineArgb));
  const QSizeF size(disc.size, disc.size);
  disc.sprite = textCache->cachedImage(key, size);
  if (!disc.sprite.valid) {
    const double ratio = devicePixelRatio();
    const int p = std::max(1, static_cast<int>(std::lround(disc.size * ratio)));
    QImage image(p, p, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    {
      // The inner scope ends the painter before the image is handed to the cache.
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing, true);
      QPen pen(QColor::fromRgba(outlineArgb), outlineWidth * ratio, Qt::SolidLine, Qt::RoundCap,
               Qt::RoundJoin);
      // A Qt pen of width zero still draws a one-pixel line, so no outline needs NoPen.
      painter.setPen(outlineWidth > 0.0 ? pen : QPen(Qt::NoPen));
      painter.setBrush(QColor::fromRgba(fillArgb));
      painter.drawEllipse(QPointF(p / 2.0, p / 2.0), radius * ratio, radius * ratio);
    }
    disc.sprite = textCache->image(key, image, size);
    synchronizeSpriteMemo();
  }
  if (disc.sprite.valid) {
    discs.append(disc);
  }
  return disc;
}

void MapBgfxEditorOverlay::disc(double x, double y, double radius, double outlineWidth,
                                std::uint32_t fillArgb, std::uint32_t outlineArgb) {
  if (!std::isfinite(x) || !std::isfinite(y)) {
    return;
  }
  const Disc sprite = discSprite(radius, outlineWidth, fillArgb, outlineArgb);
  if (sprite.sprite.valid) {
    if (!(sprite.size > 0.0)) {
      return;
    }
    const double ratio = devicePixelRatio();
    // Snaps the corner to whole device pixels so the texels line up with the screen. At ratio 2, a
    // left edge of 2.3 becomes round(4.6) / 2 = 2.5.
    const double left = std::round((x - sprite.size / 2.0) * ratio) / ratio;
    const double top = std::round((y - sprite.size / 2.0) * ratio) / ratio;
    // A white tint leaves the sprite's own colours unchanged.
    canvas->appendQuad(left, top, sprite.size, sprite.size, sprite.sprite.uMin, sprite.sprite.vMin,
                       sprite.sprite.uMax, sprite.sprite.vMax, 0xffffffffU);
    return;
  }
  // Without a sprite the disc is built from geometry: the fill first, then a ring centred on the
  // radius as the pen would draw it.
  if (radius > 0.0) {
    canvas->fillCircle(x, y, radius, fillArgb);
  }
  const double outer = radius + outlineWidth / 2.0;
  if (!(outer > 0.0) || !(outlineWidth > 0.0)) {
    return;
  }
  const double inner = std::max(outer - outlineWidth, 0.0);
  // A wide outline leaves no hole: radius 2 with outline 6 gives outer 5 and inner 0, so the whole
  // circle takes the outline colour.
  if (!(inner > 0.0)) {
    canvas->fillCircle(x, y, outer, outlineArgb);
    return;
  }
  const int n = std::clamp(static_cast<int>(std::ceil(3.0 * outer)), 12, 64);
  const std::uint32_t abgr = MapBgfxHudCanvas::premultipliedAbgr(outlineArgb);
  const auto base = static_cast<std::uint32_t>(canvas->vertices.size());
  // The outer points start at base and the inner ones at base + n. The indices below depend on
  // this order and on equal counts.
  canvas->appendCirclePoints(x, y, outer, n, abgr);
  canvas->appendCirclePoints(x, y, inner, n, abgr);
  const auto count = static_cast<std::uint32_t>(n);
  for (std::uint32_t i = 0; i < count; ++i) {
    // The modulo joins the last point back to the first.
    const std::uint32_t j = (i + 1) % count;
    canvas->indices.append(
        {base + i, base + j, base + count + j, base + i, base + count + j, base + count + i});
  }
}

// The rectangle's edge is the middle of the stroke. A 100 by 50 rectangle with width 4 gives a
// band between 104 by 54 and 96 by 46.
void MapBgfxEditorOverlay::strokeRectCentered(const MapBgfxHudRect& rect, double radius, double width,
                                              std::uint32_t argb) {
  if (!(width > 0.0)) {
    return;
  }
  const double h = width / 2.0;
  const MapBgfxHudRect outer{rect.x - h, rect.y - h, rect.width + width, rect.height + width};
  const MapBgfxHudRect inner{rect.x + h, rect.y + h, rect.width - width, rect.height - width};
  // Rounded corners follow the offset: radius 10 and width 4 give 12 outside and 8 inside. A zero
  // radius stays sharp on both.
  const double outerRadius = radius > 0.0 ? radius + h : 0.0;
  const double innerRadius = std::max(outerRadius - width, 0.0);
  // Taken from the outer radius and used for both outlines, even when the inner radius drops to
  // zero, because the band pairs their points one to one.
  const bool arcs = outerRadius > 0.0;
  const QList<MapBgfxHudPoint> outside = MapBgfxHudCanvas::roundedRectOutline(outer, outerRadius, arcs);
  if (inner.width > 0.0 && inner.height > 0.0) {
    const QList<MapBgfxHudPoint> inside = MapBgfxHudCanvas::roundedRectOutline(inner, innerRadius, arcs);
    if (outside.size() >= 3 && outside.size() == inside.size()) {
      const std::uint32_t abgr = MapBgfxHudCanvas::premultipliedAbgr(argb);
      const auto base = static_cast<std::uint32_t>(canvas->vertices.size());
      const auto n = static_cast<std::uint32_t>(outside.size());
      for (const MapBgfxHudPoint& p : outside) {
        appendVertex(*canvas, p.x, p.y, abgr);
      }
      for (const MapBgfxHudPoint& p : inside) {
        appendVertex(*canvas, p.x, p.y, abgr);
      }
      for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t j = (i + 1) % n;
        canvas->indices.append({base + i, base + j, base + n + j, base + i, base + n + j, base + n + i});
      }
      return;
    }
  }
  // Reached when the stroke is too wide to leave a hole, or when the outlines can't be paired; the
  // outer shape is then filled whole.
  canvas->fillConvexPolygon(outside, argb);
}

}  // namespace velto::map
