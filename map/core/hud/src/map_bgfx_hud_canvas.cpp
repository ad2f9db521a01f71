/*
 * Collects two-dimensional shapes as one growing list of vertices and one of triangle indices.
 * Callers give colours as unpremultiplied ARGB, and each vertex stores them premultiplied and in
 * ABGR order. Nearly all shapes become a convex outline that is filled as a fan; rings and sprites
 * write their own triangles. Solid shapes point at solidUv, so they share the lists with textured
 * sprites. Later shapes are appended after earlier ones, and clear empties both lists together, as
 * indices are meaningless without their vertices.
 */
#include <velto/map/map_bgfx_hud_canvas.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velto::map {
namespace {

std::uint32_t channel(std::uint32_t argb, int shift) {
  return (argb >> shift) & 0xFFU;
}

MapBgfxHudVertex vertexAt(double x, double y, const std::array<float, 2>& uv, std::uint32_t abgr) {
  return {static_cast<float>(x), static_cast<float>(y), uv[0], uv[1], abgr};
}

std::uint32_t roundedChannel(double x) {
  // Rounds halves away from zero, so 127.5 becomes 128, then limits to 0 to 255 before the cast,
  // which would be undefined for a negative value.
  const double rounded = std::trunc(x < 0.0 ? x - 0.5 : x + 0.5);
  return static_cast<std::uint32_t>(std::clamp(rounded, 0.0, 255.0));
}

// The gradient colour at coordinate x along the gradient's axis.
std::uint32_t gradientColourAt(double x, double start, double end, const QList<double>& positions,
                               const QList<std::uint32_t>& colours) {
  // Also holds for a gradient running backwards: from 100 to 0, x 75 gives 0.25. The caller must
  // rule out start equal to end and empty lists, and positions have to ascend.
  const double s = (x - start) / (end - start);
  if (s <= positions.first())
    return colours.first();
  if (s >= positions.last())
    return colours.last();
  for (qsizetype i = 1; i < positions.size(); ++i) {
    if (positions[i - 1] <= s && s <= positions[i]) {
      const double span = positions[i] - positions[i - 1];
      // Two stops at the same position leave no span to divide by, so t is set to 0 for them.
      const double t = positions[i - 1] >= positions[i] ? 0.0 : (s - positions[i - 1]) / span;
      return MapBgfxHudCanvas::interpolateArgb(colours[i - 1], colours[i], t);
    }
  }
  return colours.last();
}

// One Sutherland–Hodgman pass against the line x = c, keeping the side `keepAbove` names.
QList<MapBgfxHudPoint> clipAgainst(const QList<MapBgfxHudPoint>& points, double c, bool keepAbove) {
  QList<MapBgfxHudPoint> out;
  if (points.isEmpty())
    return out;
  const auto inside = [&](const MapBgfxHudPoint& p) { return keepAbove ? p.x >= c : p.x <= c; };
  // Starting from the last point makes the closing edge be tested like the others.
  MapBgfxHudPoint previous = points.last();
  for (const MapBgfxHudPoint& p : points) {
    if (inside(p) != inside(previous)) {
      // Reached only when the two ends lie on different sides, so the divisor can't be zero. The
      // edge from (0,0) to (10,20) cut at 5 yields (5,10). An end exactly on the line counts as
      // inside and may appear twice, which only adds a triangle without area.
      out.append({c, previous.y + (p.y - previous.y) * (c - previous.x) / (p.x - previous.x)});
    }
    if (inside(p))
      out.append(p);
    previous = p;
  }
  return out;
}

}  // namespace

// Integer division rounds down: 0x80FF8000 has alpha 128, giving red 128, green 64 and blue 0,
// stored as 0x80004080.
std::uint32_t MapBgfxHudCanvas::premultipliedAbgr(std::uint32_t argb) {
  const std::uint32_t a = channel(argb, 24);
  const std::uint32_t r = channel(argb, 16) * a / 255U;
  const std::uint32_t g = channel(argb, 8) * a / 255U;
  const std::uint32_t b = channel(argb, 0) * a / 255U;
  return a << 24 | b << 16 | g << 8 | r;
}

std::uint32_t MapBgfxHudCanvas::interpolateArgb(std::uint32_t a, std::uint32_t b, double t) {
  std::uint32_t result = 0;
  for (const int shift : {24, 16, 8, 0}) {
    const auto ca = static_cast<double>(channel(a, shift));
    const auto cb = static_cast<double>(channel(b, shift));
    result |= roundedChannel(ca + (cb - ca) * t) << shift;
  }
  return result;
}

QList<MapBgfxHudPoint> MapBgfxHudCanvas::roundedRectOutline(const MapBgfxHudRect& rect, double radius,
                                                            bool keepCount) {
  if (rect.isEmpty())
    return {};
  // The radius is held to half the shorter side, so corners never overlap: a 40 by 20 rectangle
  // asked for 15 gets 10 and ends in half circles.
  const double r = std::min(std::min(rect.width, rect.height) * 0.5, std::max(radius, 0.0));
  const double right = rect.x + rect.width;
  const double bottom = rect.y + rect.height;
  // keepCount asks for 28 points even without rounding, seven of them coinciding at each corner.
  // strokeRoundedRect needs this to pair two outlines point by point.
  if (r <= 0.0 && !keepCount)
    return {{rect.x, rect.y}, {right, rect.y}, {right, bottom}, {rect.x, bottom}};
  // The corners' unit offsets, 7 points from each corner's start angle in steps of 15 degrees;
  // worked out once, as every HUD frame outlines dozens of rectangles.
  static const std::array<MapBgfxHudPoint, 28> unit = [] {
    constexpr double pi = std::numbers::pi;
    const std::array<double, 4> starts{pi, 3.0 * pi / 2.0, 0.0, pi / 2.0};
    std::array<MapBgfxHudPoint, 28> out{};
    for (std::size_t corner = 0; corner < 4; ++corner) {
      for (int k = 0; k <= 6; ++k) {
        const double theta = starts[corner] + k * pi / 12.0;
        out[corner * 7 + static_cast<std::size_t>(k)] = {std::cos(theta), std::sin(theta)};
      }
    }
    return out;
  }();
  const std::array<MapBgfxHudPoint, 4> centres{
      {{rect.x + r, rect.y + r}, {right - r, rect.y + r}, {right - r, bottom - r}, {rect.x + r, bottom - r}}};
  QList<MapBgfxHudPoint> points;
  points.reserve(28);
  for (std::size_t i = 0; i < unit.size(); ++i) {
    // Seven points belong to each corner, so i / 7 picks the centre. centres and the start angles
    // must list the corners in the same order.
    const MapBgfxHudPoint& c = centres[i / 7];
    points.append({c.x + r * unit[i].x, c.y + r * unit[i].y});
  }
  return points;
}

QList<MapBgfxHudPoint> MapBgfxHudCanvas::clipToVerticalSlab(const QList<MapBgfxHudPoint>& points, double xMin,
                                                            double xMax) {
  return clipAgainst(clipAgainst(points, xMin, true), xMax, false);
}

// Expects count vertices already appended from base on, in outline order and convex. Five points
// give the triangles 0-1-2, 0-2-3 and 0-3-4; fewer than three give none.
void MapBgfxHudCanvas::appendFan(std::uint32_t base, int count) {
  for (int k = 1; k + 1 < count; ++k) {
    indices.append(base);
    indices.append(base + static_cast<std::uint32_t>(k));
    indices.append(base + static_cast<std::uint32_t>(k + 1));
  }
}

void MapBgfxHudCanvas::fillRect(const MapBgfxHudRect& rect, std::uint32_t argb) {
  if (rect.isEmpty())
    return;
  fillConvexPolygon({{rect.x, rect.y},
                     {rect.x + rect.width, rect.y},
                     {rect.x + rect.width, rect.y + rect.height},
                     {rect.x, rect.y + rect.height}},
                    argb);
}

void MapBgfxHudCanvas::fillTriangle(MapBgfxHudPoint p0, MapBgfxHudPoint p1, MapBgfxHudPoint p2,
                                    std::uint32_t argb) {
  fillConvexPolygon({p0, p1, p2}, argb);
}

void MapBgfxHudCanvas::fillConvexPolygon(const QList<MapBgfxHudPoint>& points, std::uint32_t argb) {
  if (points.size() < 3)
    return;
  // Has to be read before the vertices are appended, since it is the index the first of them will
  // get.
  const auto base = static_cast<std::uint32_t>(vertices.size());
  const std::uint32_t abgr = premultipliedAbgr(argb);
  for (const MapBgfxHudPoint& p : points)
    vertices.append(vertexAt(p.x, p.y, solidUv, abgr));
  appendFan(base, static_cast<int>(points.size()));
}

void MapBgfxHudCanvas::fillConvexPolygonArgb(const QList<MapBgfxHudPoint>& points,
                                             const QList<std::uint32_t>& colours) {
  // Each point needs its own colour; if the list lengths differ, nothing is drawn.
  if (points.size() < 3 || points.size() != colours.size())
    return;
  const auto base = static_cast<std::uint32_t>(vertices.size());
  for (qsizetype i = 0; i < points.size(); ++i) {
    vertices.append(vertexAt(points[i].x, points[i].y, solidUv, premultipliedAbgr(colours[i])));
  }
  appendFan(base, static_cast<int>(points.size()));
}

void MapBgfxHudCanvas::fillRoundedRect(const MapBgfxHudRect& rect, double radius, std::uint32_t argb) {
  fillConvexPolygon(roundedRectOutline(rect, radius, false), argb);
}

void MapBgfxHudCanvas::strokeRoundedRect(const MapBgfxHudRect& rect, double radius, double width,
                                         std::uint32_t argb) {
  if (!(width > 0.0) || rect.isEmpty())
    return;
  // The stroke lies wholly inside rect. For 100 by 40 and width 2 the hole is 96 by 36, and a
  // stroke too wide to leave a hole becomes a plain fill.
  const MapBgfxHudRect inner{rect.x + width, rect.y + width, rect.width - 2.0 * width,
                             rect.height - 2.0 * width};
  if (inner.isEmpty()) {
    fillRoundedRect(rect, radius, argb);
    return;
  }
  // Both outlines must have equally many points. With radius 2 and width 3 the inner radius falls
  // to 0, which would give 4 points against 28 if the count weren't kept.
  const bool keep = radius > 0.0;
  const QList<MapBgfxHudPoint> outer = roundedRectOutline(rect, radius, keep);
  const QList<MapBgfxHudPoint> in = roundedRectOutline(inner, std::max(radius - width, 0.0), keep);
  if (outer.size() < 3 || outer.size() != in.size()) {
    fillConvexPolygon(outer, argb);
    return;
  }
  const auto base = static_cast<std::uint32_t>(vertices.size());
  const auto n = static_cast<std::uint32_t>(outer.size());
  const std::uint32_t abgr = premultipliedAbgr(argb);
  for (const MapBgfxHudPoint& p : outer)
    vertices.append(vertexAt(p.x, p.y, solidUv, abgr));
  for (const MapBgfxHudPoint& p : in)
    vertices.append(vertexAt(p.x, p.y, solidUv, abgr));
  for (std::uint32_t i = 0; i < n; ++i) {
    // Wraps the last point round to the first to close the ring. Each step joins outer i and j
    // with inner j and i by two triangles.
    const std::uint32_t j = (i + 1) % n;
    indices.append({base + i, base + j, base + n + j, base + i, base + n + j, base + n + i});
  }
}

void MapBgfxHudCanvas::fillCircle(double cx, double cy, double radius, std::uint32_t argb) {
  if (!(radius > 0.0))
    return;
  // About three points per unit of radius, within limits: radius 3 gets 12, radius 10 gets 30 and
  // radius 30 gets 64.
  const int n = std::clamp(static_cast<int>(std::ceil(3.0 * radius)), 12, 64);
  const auto base = static_cast<std::uint32_t>(vertices.size());
  appendCirclePoints(cx, cy, radius, n, premultipliedAbgr(argb));
  appendFan(base, n);
}

// Appends vertices only; the caller adds the indices and passes a colour already converted. Each
// point is the previous one turned by a fixed angle, so sine and cosine are computed just once.
// Radius 10 with count 4 gives offsets (10,0), (0,10), (-10,0) and (0,-10).
void MapBgfxHudCanvas::appendCirclePoints(double cx, double cy, double radius, int count,
                                          std::uint32_t vertexAbgr) {
  if (count < 1)
    return;
  const double theta = 2.0 * std::numbers::pi / count;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  double ox = radius;
  double oy = 0.0;
  for (int k = 0; k < count; ++k) {
    vertices.append(vertexAt(cx + ox, cy + oy, solidUv, vertexAbgr));
    // Held in a temporary because the next statement still needs the old ox.
    const double nx = ox * c - oy * s;
    oy = oy * c + ox * s;
    ox = nx;
  }
}

void MapBgfxHudCanvas::line(double x1, double y1, double x2, double y2, double width, std::uint32_t argb) {
  const double length = std::hypot(x2 - x1, y2 - y1);
  if (!(length > 0.0) || !(width > 0.0))
    return;
  // Half the width, at right angles to the line. From (0,0) to (10,0) with width 2 the offset is
  // (0,1), so the quad spans y -1 to 1 and ends flat at both points.
  const double ox = -(y2 - y1) / length * width / 2.0;
  const double oy = (x2 - x1) / length * width / 2.0;
  fillConvexPolygon({{x1 + ox, y1 + oy}, {x2 + ox, y2 + oy}, {x2 - ox, y2 - oy}, {x1 - ox, y1 - oy}}, argb);
}

void MapBgfxHudCanvas::appendQuad(double x, double y, double width, double height, float uMin, float vMin,
                                  float uMax, float vMax, std::uint32_t abgr) {
  const auto base = static_cast<std::uint32_t>(vertices.size());
  vertices.append({static_cast<float>(x), static_cast<float>(y), uMin, vMin, abgr});
  vertices.append({static_cast<float>(x + width), static_cast<float>(y), uMax, vMin, abgr});
  vertices.append({static_cast<float>(x + width), static_cast<float>(y + height), uMax, vMax, abgr});
  vertices.append({static_cast<float>(x), static_cast<float>(y + height), uMin, vMax, abgr});
  indices.append({base, base + 1, base + 2, base, base + 2, base + 3});
}

void MapBgfxHudCanvas::sprite(const MapBgfxHudRect& rect, const MapBgfxHudSprite& sprite,
                              std::uint32_t tintArgb) {
  if (!sprite.valid || rect.isEmpty())
    return;
  // The tint is premultiplied like any fill, so 0x80FFFFFF reaches the vertices as 0x80808080.
  appendQuad(rect.x, rect.y, rect.width, rect.height, sprite.uMin, sprite.vMin, sprite.uMax, sprite.vMax,
             premultipliedAbgr(tintArgb));
}

void MapBgfxHudCanvas::fillHorizontalGradient(const MapBgfxHudRect& rect, double radius,
                                              const QList<std::uint32_t>& colours) {
  QList<double> positions;
  const qsizetype n = colours.size();
  // Spaces the stops evenly: three colours sit at 0, 0.5 and 1. A lone colour gets 0, which avoids
  // dividing by zero.
  for (qsizetype i = 0; i < n; ++i)
    positions.append(n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0);
  fillLinearGradient(rect, radius, false, rect.x, rect.x + rect.width, positions, colours);
}

void MapBgfxHudCanvas::fillLinearGradient(const MapBgfxHudRect& rect, double radius, bool vertical,
                                          double start, double end, const QList<double>& positions,
                                          const QList<std::uint32_t>& colours) {
  if (colours.isEmpty() || positions.size() != colours.size())
    return;
  // One colour or a gradient without length leaves nothing to blend, so the first colour fills the
  // shape.
  if (colours.size() == 1 || !(std::abs(end - start) > 0.0)) {
    fillRoundedRect(rect, radius, colours.first());
    return;
  }
  QList<MapBgfxHudPoint> outline = roundedRectOutline(rect, radius, false);
  if (outline.size() < 3)
    return;
  // The clipper cuts only along x, so a vertical gradient swaps the axes here. The vertices are
  // swapped back when appended, which also restores the direction of the outline.
  if (vertical) {
    for (MapBgfxHudPoint& p : outline)
      std::swap(p.x, p.y);
  }
  // Cuts the shape at each stop, because colours blend linearly across a triangle and a stop in
  // its middle would be lost. From 0 to 100 with stops 0, 0.5 and 1 the cuts are 0, 50 and 100.
  // The huge outer bounds cover whatever lies beyond the end stops, which gets the end colours.
  QList<double> cuts{-1e30};
  for (const double p : positions)
    cuts.append(start + p * (end - start));
  cuts.append(1e30);
  // A backward gradient produces descending cuts, and the loop below skips any pair that does not
  // ascend.
  if (end < start)
    std::sort(cuts.begin(), cuts.end());
  for (qsizetype i = 0; i + 1 < cuts.size(); ++i) {
    if (!(cuts[i] < cuts[i + 1]))
      continue;
    const QList<MapBgfxHudPoint> slab = clipToVerticalSlab(outline, cuts[i], cuts[i + 1]);
    if (slab.size() < 3)
      continue;
    const auto base = static_cast<std::uint32_t>(vertices.size());
    for (const MapBgfxHudPoint& p : slab) {
      const std::uint32_t abgr = premultipliedAbgr(gradientColourAt(p.x, start, end, positions, colours));
      vertices.append(vertical ? vertexAt(p.y, p.x, solidUv, abgr) : vertexAt(p.x, p.y, solidUv, abgr));
    }
    appendFan(base, static_cast<int>(slab.size()));
  }
}

void MapBgfxHudCanvas::clear() {
  // Qt keeps the capacity; storage that another holder still shares is replaced by a fresh
  // block of the same capacity, so the holder's copy stays as it was.
  vertices.clear();
  indices.clear();
}

}  // namespace velto::map
