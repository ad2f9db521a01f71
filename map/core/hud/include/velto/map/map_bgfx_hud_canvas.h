#pragma once

// The immediate-mode draw list of the map's 2D clients (HUD controls, editor overlay, label
// glyphs): shapes, gradients and sprites tessellated on the CPU into one indexed triangle list
// in logical pixels (origin top-left, y downwards), drawn by one GPU pass in one call.

#include <QList>

#include <array>
#include <cstdint>

namespace velto::map {

struct MapBgfxHudPoint {
  double x = 0.0;
  double y = 0.0;
};

struct MapBgfxHudRect {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;

  bool isEmpty() const { return !(width > 0.0) || !(height > 0.0); }
};

// 20 bytes as the GPU reads them; abgr is premultiplied, bytes R, G, B, A in memory.
struct MapBgfxHudVertex {
  float x = 0.0F;
  float y = 0.0F;
  float u = 0.0F;
  float v = 0.0F;
  std::uint32_t abgr = 0;
};
static_assert(sizeof(MapBgfxHudVertex) == 20);

// An atlas entry drawn as a textured quad. origin is where a text's pen position lies inside
// the quad (0, 0 for images).
struct MapBgfxHudSprite {
  bool valid = false;
  float uMin = 0.0F;
  float vMin = 0.0F;
  float uMax = 0.0F;
  float vMax = 0.0F;
  double width = 0.0;
  double height = 0.0;
  double originX = 0.0;
  double originY = 0.0;
};

struct MapBgfxHudCanvas {
  QList<MapBgfxHudVertex> vertices;
  QList<std::uint32_t> indices;
  std::array<float, 2> solidUv{0.0F, 0.0F};

  // Colours handed in are straight ARGB (0xAARRGGBB).
  static std::uint32_t premultipliedAbgr(std::uint32_t argb);
  static std::uint32_t interpolateArgb(std::uint32_t a, std::uint32_t b, double t);
  static QList<MapBgfxHudPoint> roundedRectOutline(const MapBgfxHudRect& rect, double radius, bool keepCount);
  static QList<MapBgfxHudPoint> clipToVerticalSlab(const QList<MapBgfxHudPoint>& points, double xMin,
                                                   double xMax);

  void fillRect(const MapBgfxHudRect& rect, std::uint32_t argb);
  void fillTriangle(MapBgfxHudPoint p0, MapBgfxHudPoint p1, MapBgfxHudPoint p2, std::uint32_t argb);
  void fillConvexPolygon(const QList<MapBgfxHudPoint>& points, std::uint32_t argb);
  void fillConvexPolygonArgb(const QList<MapBgfxHudPoint>& points, const QList<std::uint32_t>& colours);
  void fillRoundedRect(const MapBgfxHudRect& rect, double radius, std::uint32_t argb);
  void strokeRoundedRect(const MapBgfxHudRect& rect, double radius, double width, std::uint32_t argb);
  void fillCircle(double cx, double cy, double radius, std::uint32_t argb);
  // Perimeter vertices only, colour already in vertex form; the caller adds the indices.
  void appendCirclePoints(double cx, double cy, double radius, int count, std::uint32_t vertexAbgr);
  void line(double x1, double y1, double x2, double y2, double width, std::uint32_t argb);
  void sprite(const MapBgfxHudRect& rect, const MapBgfxHudSprite& sprite, std::uint32_t tintArgb);
  void fillHorizontalGradient(const MapBgfxHudRect& rect, double radius, const QList<std::uint32_t>& colours);
  // Stops at start + position × (end − start) along x, or along y when vertical.
  void fillLinearGradient(const MapBgfxHudRect& rect, double radius, bool vertical, double start, double end,
                          const QList<double>& positions, const QList<std::uint32_t>& colours);
  void clear();

  // Appends a textured quad in the order top-left, top-right, bottom-right, bottom-left.
  void appendQuad(double x, double y, double width, double height, float uMin, float vMin, float uMax,
                  float vMax, std::uint32_t abgr);
  // Fan indices around the first of the `count` vertices appended at `base`.
  void appendFan(std::uint32_t base, int count);
};

}  // namespace velto::map
