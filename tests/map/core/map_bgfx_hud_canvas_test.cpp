#include <velto/map/map_bgfx_hud_canvas.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include "test_numbers.h"

namespace velto::map {
namespace {

using Canvas = MapBgfxHudCanvas;
using velto::test::kNaN;

void expectConsistent(const Canvas& canvas) {
  ASSERT_EQ(canvas.indices.size() % 3, 0);
  for (const std::uint32_t index : canvas.indices)
    ASSERT_LT(index, static_cast<std::uint32_t>(canvas.vertices.size()));
}

QList<std::uint32_t> fanOf(std::uint32_t base, std::uint32_t n) {
  QList<std::uint32_t> fan;
  for (std::uint32_t k = 1; k + 1 < n; ++k)
    fan.append({base, base + k, base + k + 1});
  return fan;
}

TEST(MapBgfxHudCanvas, ColourConversions) {
  struct Case {
    std::uint32_t argb;
    std::uint32_t abgr;
  };
  for (const Case& c : {Case{0x80FF8000U, 0x80004080U}, Case{0xF2FFFFFFU, 0xF2F2F2F2U}, Case{0x00FFFFFFU, 0U},
                        Case{0xFF102030U, 0xFF302010U}}) {
    EXPECT_EQ(Canvas::premultipliedAbgr(c.argb), c.abgr) << std::hex << c.argb;
  }
  struct Mix {
    std::uint32_t a;
    std::uint32_t b;
    double t;
    std::uint32_t result;
  };
  for (const Mix& m :
       {Mix{0xFF000000U, 0xFFFFFFFFU, 0.5, 0xFF808080U}, Mix{0xFF000000U, 0xFFFFFFFFU, 0.0, 0xFF000000U},
        Mix{0x00000000U, 0xFF0000FFU, 1.0, 0xFF0000FFU},
        // t is not clamped, channels are.
        Mix{0xFF404040U, 0xFF808080U, 2.0, 0xFFC0C0C0U}, Mix{0xFF404040U, 0xFF808080U, -2.0, 0xFF000000U},
        Mix{0xFF000000U, 0xFF030303U, 0.5, 0xFF020202U}}) {
    EXPECT_EQ(Canvas::interpolateArgb(m.a, m.b, m.t), m.result) << m.t;
  }
}

TEST(MapBgfxHudCanvas, ShapesAppendFansAndSkipDegenerateInput) {
  struct Case {
    const char* name;
    std::function<void(Canvas&)> draw;
    qsizetype vertices;
    qsizetype triangles;
  };
  const std::vector<Case> cases{
      {"rect",
       [](Canvas& c) {
         c.fillRect({1, 2, 3, 4}, 0xFFFFFFFF);
       },
       4, 2},
      {"rect width 0",
       [](Canvas& c) {
         c.fillRect({1, 2, 0, 4}, 0xFFFFFFFF);
       },
       0, 0},
      {"rect negative",
       [](Canvas& c) {
         c.fillRect({1, 2, 3, -4}, 0xFFFFFFFF);
       },
       0, 0},
      {"rect NaN",
       [](Canvas& c) {
         c.fillRect({1, 2, kNaN, 4}, 0xFFFFFFFF);
       },
       0, 0},
      {"triangle",
       [](Canvas& c) {
         c.fillTriangle({0, 0}, {1, 0}, {0, 1}, 0xFFFFFFFF);
       },
       3, 1},
      {"polygon 2 points",
       [](Canvas& c) {
         c.fillConvexPolygon({{0, 0}, {1, 0}}, 0xFFFFFFFF);
       },
       0, 0},
      {"polygon 5 points",
       [](Canvas& c) {
         c.fillConvexPolygon({{0, 0}, {2, 0}, {3, 1}, {1, 2}, {-1, 1}}, 0xFFFFFFFF);
       },
       5, 3},
      {"coloured polygon mismatched",
       [](Canvas& c) {
         c.fillConvexPolygonArgb({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {1, 2, 3});
       },
       0, 0},
      {"coloured polygon",
       [](Canvas& c) {
         c.fillConvexPolygonArgb({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {1, 2, 3, 4});
       },
       4, 2},
      {"circle radius 0", [](Canvas& c) { c.fillCircle(5, 5, 0, 0xFFFFFFFF); }, 0, 0},
      {"circle radius NaN", [](Canvas& c) { c.fillCircle(5, 5, kNaN, 0xFFFFFFFF); }, 0, 0},
      {"circle radius 1", [](Canvas& c) { c.fillCircle(5, 5, 1, 0xFFFFFFFF); }, 12, 10},
      {"circle radius 4", [](Canvas& c) { c.fillCircle(5, 5, 4, 0xFFFFFFFF); }, 12, 10},
      {"circle radius 5", [](Canvas& c) { c.fillCircle(5, 5, 5, 0xFFFFFFFF); }, 15, 13},
      {"circle radius 21.34", [](Canvas& c) { c.fillCircle(5, 5, 21.34, 0xFFFFFFFF); }, 64, 62},
      {"circle radius 100", [](Canvas& c) { c.fillCircle(5, 5, 100, 0xFFFFFFFF); }, 64, 62},
      {"circle points", [](Canvas& c) { c.appendCirclePoints(0, 0, 5, 15, 0xFF0000FF); }, 15, 0},
      {"circle points 0", [](Canvas& c) { c.appendCirclePoints(0, 0, 5, 0, 0xFF0000FF); }, 0, 0},
      {"line", [](Canvas& c) { c.line(0, 0, 10, 0, 2, 0xFFFFFFFF); }, 4, 2},
      {"line same ends", [](Canvas& c) { c.line(3, 3, 3, 3, 2, 0xFFFFFFFF); }, 0, 0},
      {"line width 0", [](Canvas& c) { c.line(0, 0, 10, 0, 0, 0xFFFFFFFF); }, 0, 0},
      {"rounded rect",
       [](Canvas& c) {
         c.fillRoundedRect({0, 0, 10, 4}, 5, 0xFFFFFFFF);
       },
       28, 26},
      {"square rect",
       [](Canvas& c) {
         c.fillRoundedRect({0, 0, 10, 4}, 0, 0xFFFFFFFF);
       },
       4, 2},
      {"stroke width 0",
       [](Canvas& c) {
         c.strokeRoundedRect({0, 0, 10, 10}, 2, 0, 0xFFFFFFFF);
       },
       0, 0},
      {"stroke fills small rect",
       [](Canvas& c) {
         c.strokeRoundedRect({0, 0, 3, 3}, 0, 2, 0xFFFFFFFF);
       },
       4, 2},
      {"stroke ring",
       [](Canvas& c) {
         c.strokeRoundedRect({0, 0, 20, 20}, 4, 1, 0xFFFFFFFF);
       },
       56, 56},
      {"stroke square ring",
       [](Canvas& c) {
         c.strokeRoundedRect({0, 0, 20, 20}, 0, 1, 0xFFFFFFFF);
       },
       8, 8},
      {"invalid sprite",
       [](Canvas& c) {
         c.sprite({0, 0, 10, 10}, MapBgfxHudSprite{}, 0xFFFFFFFF);
       },
       0, 0},
      {"gradient mismatched",
       [](Canvas& c) {
         c.fillLinearGradient({0, 0, 10, 10}, 0, false, 0, 10, {0}, {1, 2});
       },
       0, 0},
      {"gradient one colour",
       [](Canvas& c) {
         c.fillHorizontalGradient({0, 0, 10, 10}, 0, {0xFFFF0000});
       },
       4, 2},
      {"gradient empty rect",
       [](Canvas& c) {
         c.fillHorizontalGradient({0, 0, 0, 10}, 0, {1, 2});
       },
       0, 0},
  };
  for (const Case& c : cases) {
    Canvas canvas;
    canvas.fillRect({0, 0, 1, 1}, 0xFFFFFFFF);  // shapes index relative to their base
    c.draw(canvas);
    expectConsistent(canvas);
    EXPECT_EQ(canvas.vertices.size() - 4, c.vertices) << c.name;
    EXPECT_EQ((canvas.indices.size() - 6) / 3, c.triangles) << c.name;
  }
}

TEST(MapBgfxHudCanvas, FansRunAroundTheFirstVertexFromTheBase) {
  Canvas canvas;
  canvas.fillRect({0, 0, 1, 1}, 0xFFFFFFFF);
  canvas.fillConvexPolygon({{0, 0}, {2, 0}, {3, 1}, {1, 2}, {-1, 1}}, 0xFFFFFFFF);
  EXPECT_EQ(canvas.indices.mid(6), (QList<std::uint32_t>{4, 5, 6, 4, 6, 7, 4, 7, 8}));

  canvas.clear();
  EXPECT_TRUE(canvas.vertices.isEmpty());
  EXPECT_TRUE(canvas.indices.isEmpty());
  canvas.solidUv = {0.25F, 0.5F};
  canvas.fillCircle(10, 20, 5, 0xFFFF0000);
  EXPECT_EQ(canvas.indices, fanOf(0, 15));
  // Vertex k lies at angle k·2π/n from +x towards +y (downwards on screen), without a centre.
  for (int k = 0; k < 15; ++k) {
    const double angle = 2.0 * M_PI * k / 15;
    EXPECT_NEAR(canvas.vertices[k].x, 10 + 5 * std::cos(angle), 1e-4);
    EXPECT_NEAR(canvas.vertices[k].y, 20 + 5 * std::sin(angle), 1e-4);
    EXPECT_EQ(canvas.vertices[k].u, 0.25F);
    EXPECT_EQ(canvas.vertices[k].v, 0.5F);
    EXPECT_EQ(canvas.vertices[k].abgr, 0xFF0000FFU);
  }
}

TEST(MapBgfxHudCanvas, ClearKeepsACallersCopyIntact) {
  Canvas canvas;
  canvas.fillRect({0, 0, 5, 5}, 0xFFFFFFFF);
  const QList<MapBgfxHudVertex> held = canvas.vertices;
  const qsizetype capacity = canvas.vertices.capacity();
  canvas.clear();
  EXPECT_EQ(held.size(), 4);
  EXPECT_EQ(held[2].x, 5.0F);
  EXPECT_GE(canvas.vertices.capacity(), capacity);
  canvas.fillRect({1, 1, 1, 1}, 0xFFFFFFFF);
  EXPECT_EQ(canvas.indices.first(), 0U);
  EXPECT_EQ(held[2].x, 5.0F);
}

TEST(MapBgfxHudCanvas, RoundedOutlines) {
  const QList<MapBgfxHudPoint> square = Canvas::roundedRectOutline({1, 2, 10, 4}, 0, false);
  ASSERT_EQ(square.size(), 4);
  EXPECT_EQ(square[2].x, 11);
  EXPECT_EQ(square[2].y, 6);
  EXPECT_EQ(Canvas::roundedRectOutline({1, 2, 10, 4}, 0, true).size(), 28);
  EXPECT_TRUE(Canvas::roundedRectOutline({1, 2, 0, 4}, 3, true).isEmpty());

  // The radius is limited to half the shorter side: 2 for a 10 × 4 rectangle.
  const QList<MapBgfxHudPoint> round = Canvas::roundedRectOutline({0, 0, 10, 4}, 5, false);
  ASSERT_EQ(round.size(), 28);
  struct Expect {
    int index;
    double x;
    double y;
  };
  // Clockwise on screen from the left end of the top-left arc.
  for (const Expect& e : {Expect{0, 0, 2}, Expect{6, 2, 0}, Expect{7, 8, 0}, Expect{13, 10, 2},
                          Expect{14, 10, 2}, Expect{20, 8, 4}, Expect{21, 2, 4}, Expect{27, 0, 2},
                          Expect{3, 2 - std::sqrt(2.0), 2 - std::sqrt(2.0)}}) {
    EXPECT_NEAR(round[e.index].x, e.x, 1e-9) << e.index;
    EXPECT_NEAR(round[e.index].y, e.y, 1e-9) << e.index;
  }
}

TEST(MapBgfxHudCanvas, StrokeRingJoinsOuterAndInnerOutlines) {
  Canvas canvas;
  canvas.strokeRoundedRect({0, 0, 20, 10}, 0, 2, 0xFFFFFFFF);
  ASSERT_EQ(canvas.vertices.size(), 8);
  EXPECT_EQ(canvas.vertices[4].x, 2.0F);  // inner top-left
  EXPECT_EQ(canvas.vertices[4].y, 2.0F);
  EXPECT_EQ(canvas.vertices[6].x, 18.0F);  // inner bottom-right
  EXPECT_EQ(canvas.vertices[6].y, 8.0F);
  EXPECT_EQ(canvas.indices.mid(0, 6), (QList<std::uint32_t>{0, 1, 5, 0, 5, 4}));
  EXPECT_EQ(canvas.indices.mid(18, 6), (QList<std::uint32_t>{3, 0, 4, 3, 4, 7}));
}

TEST(MapBgfxHudCanvas, LineAndSpriteQuads) {
  Canvas canvas;
  canvas.line(0, 0, 0, 10, 4, 0xFFFFFFFF);
  const QList<std::pair<float, float>> corners{{-2, 0}, {-2, 10}, {2, 10}, {2, 0}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(canvas.vertices[k].x, corners[k].first) << k;
    EXPECT_FLOAT_EQ(canvas.vertices[k].y, corners[k].second) << k;
  }
  canvas.clear();
  const MapBgfxHudSprite sprite{true, 0.1F, 0.2F, 0.3F, 0.4F, 8, 8, 0, 0};
  canvas.sprite({10, 20, 8, 6}, sprite, 0x80FFFFFF);
  canvas.sprite({10, 20, 0, 6}, sprite, 0x80FFFFFF);
  ASSERT_EQ(canvas.vertices.size(), 4);
  const MapBgfxHudVertex expected[4]{{10, 20, 0.1F, 0.2F, 0x80808080U},
                                     {18, 20, 0.3F, 0.2F, 0x80808080U},
                                     {18, 26, 0.3F, 0.4F, 0x80808080U},
                                     {10, 26, 0.1F, 0.4F, 0x80808080U}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(canvas.vertices[k].x, expected[k].x);
    EXPECT_EQ(canvas.vertices[k].y, expected[k].y);
    EXPECT_EQ(canvas.vertices[k].u, expected[k].u);
    EXPECT_EQ(canvas.vertices[k].v, expected[k].v);
    EXPECT_EQ(canvas.vertices[k].abgr, expected[k].abgr);
  }
  EXPECT_EQ(canvas.indices, (QList<std::uint32_t>{0, 1, 2, 0, 2, 3}));
}

// The colour of every vertex must match the piecewise-linear gradient at its position.
struct Stop {
  double at;
  std::uint32_t argb;
};

std::uint32_t expectedAt(double x, const QList<Stop>& stops) {
  if (x <= stops.first().at)
    return stops.first().argb;
  if (x >= stops.last().at)
    return stops.last().argb;
  for (qsizetype i = 1; i < stops.size(); ++i) {
    if (x <= stops[i].at) {
      return Canvas::interpolateArgb(stops[i - 1].argb, stops[i].argb,
                                     (x - stops[i - 1].at) / (stops[i].at - stops[i - 1].at));
    }
  }
  return stops.last().argb;
}

double coveredArea(const Canvas& canvas) {
  double area = 0;
  for (qsizetype i = 0; i < canvas.indices.size(); i += 3) {
    const MapBgfxHudVertex& a = canvas.vertices[canvas.indices[i]];
    const MapBgfxHudVertex& b = canvas.vertices[canvas.indices[i + 1]];
    const MapBgfxHudVertex& c = canvas.vertices[canvas.indices[i + 2]];
    area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.0;
  }
  return area;
}

TEST(MapBgfxHudCanvas, GradientSlabs) {
  constexpr std::uint32_t red = 0xFFFF0000;
  constexpr std::uint32_t blue = 0xFF0000FF;
  struct Case {
    const char* name;
    MapBgfxHudRect rect;
    double start;
    double end;
    bool vertical;
    QList<Stop> stops;  // along the gradient axis, ascending
  };
  const std::vector<Case> cases{
      {"red to blue over half", {0, 0, 200, 10}, 0, 100, false, {{0, red}, {100, blue}}},
      {"swapped runs right to left", {0, 0, 200, 10}, 100, 0, false, {{0, blue}, {100, red}}},
      {"vertical", {0, 0, 10, 50}, 10, 40, true, {{10, red}, {40, blue}}},
      {"wholly beyond the last stop", {300, 0, 50, 10}, 0, 100, false, {{0, red}, {100, blue}}},
      {"wholly before the first stop", {-80, 0, 50, 10}, 0, 100, false, {{0, red}, {100, blue}}},
  };
  for (const Case& c : cases) {
    Canvas canvas;
    canvas.fillLinearGradient(c.rect, 0, c.vertical, c.start, c.end, {0, 1}, {red, blue});
    expectConsistent(canvas);
    // The slabs tile the rectangle: no gap, no overlap.
    EXPECT_NEAR(coveredArea(canvas), c.rect.width * c.rect.height, 1e-3) << c.name;
    for (const MapBgfxHudVertex& v : canvas.vertices) {
      const double along = c.vertical ? v.y : v.x;
      EXPECT_EQ(v.abgr, Canvas::premultipliedAbgr(expectedAt(along, c.stops))) << c.name << " at " << along;
      EXPECT_GE(v.x, c.rect.x);
      EXPECT_LE(v.x, c.rect.x + c.rect.width);
    }
  }

  // Three stops over a rounded rectangle: every vertex, also on the corner arcs, gets the
  // colour of the piecewise gradient.
  Canvas canvas;
  canvas.fillHorizontalGradient({0, 0, 100, 20}, 6, {red, 0xFF00FF00, blue});
  expectConsistent(canvas);
  EXPECT_NEAR(coveredArea(canvas), 2000 - (4 - M_PI) * 36, 2.0);
  for (const MapBgfxHudVertex& v : canvas.vertices) {
    EXPECT_EQ(v.abgr, Canvas::premultipliedAbgr(expectedAt(v.x, {{0, red}, {50, 0xFF00FF00}, {100, blue}})));
  }
}

TEST(MapBgfxHudCanvas, SlabClipping) {
  const QList<MapBgfxHudPoint> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const QList<MapBgfxHudPoint> slab = Canvas::clipToVerticalSlab(square, 2, 5);
  ASSERT_EQ(slab.size(), 4);
  for (const MapBgfxHudPoint& p : slab)
    EXPECT_TRUE(p.x == 2 || p.x == 5);
  EXPECT_TRUE(Canvas::clipToVerticalSlab(square, 20, 30).isEmpty());
  EXPECT_TRUE(Canvas::clipToVerticalSlab({}, 0, 1).isEmpty());
  // Points on the lines count as inside.
  EXPECT_EQ(Canvas::clipToVerticalSlab(square, 0, 10).size(), 4);
}

// Random operations keep the list consistent after every step.
TEST(MapBgfxHudCanvas, RandomOperationsKeepIndicesInRange) {
  std::mt19937 random(4711);
  std::uniform_real_distribution<double> coordinate(-50, 250);
  std::uniform_real_distribution<double> size(-5, 60);
  std::uniform_int_distribution<int> operation(0, 8);
  Canvas canvas;
  for (int step = 0; step < 400; ++step) {
    const MapBgfxHudRect rect{coordinate(random), coordinate(random), size(random), size(random)};
    switch (operation(random)) {
      case 0:
        canvas.fillRect(rect, 0xFF112233);
        break;
      case 1:
        canvas.fillRoundedRect(rect, size(random), 0x80FFFFFF);
        break;
      case 2: {
        const auto radius = size(random);
        const auto width = size(random) / 10;
        canvas.strokeRoundedRect(rect, radius, width, 0xFF000000);
        break;
      }
      case 3:
        canvas.fillCircle(rect.x, rect.y, rect.width, 0xFF00FF00);
        break;
      case 4:
        canvas.line(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height, 2, 0xFFFFFFFF);
        break;
      case 5:
        canvas.fillHorizontalGradient(rect, size(random), {0xFFFF0000, 0xFF00FF00, 0xFF0000FF});
        break;
      case 6: {
        const auto start = coordinate(random);
        const auto end = coordinate(random);
        canvas.fillLinearGradient(rect, 3, step % 2 == 0, start, end, {0, 0.3, 1},
                                  {0xFFFF0000, 0x8000FF00, 0xFF0000FF});
        break;
      }
      case 7:
        canvas.sprite(rect, {true, 0, 0, 1, 1, 1, 1, 0, 0}, 0xFFFFFFFF);
        break;
      default:
        canvas.clear();
        break;
    }
    expectConsistent(canvas);
  }
}

}  // namespace
}  // namespace velto::map
