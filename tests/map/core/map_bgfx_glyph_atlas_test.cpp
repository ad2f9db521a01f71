#include <velto/map/map_bgfx_glyph_atlas.h>

#include <gtest/gtest.h>

#include "test_paths.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace velto::map {
namespace {

using Atlas = MapBgfxGlyphAtlas;

QFont dejaVu(int pixelSize, const char* family = "DejaVu Sans") {
  QFont font(QString::fromLatin1(family));
  font.setPixelSize(pixelSize);
  return font;
}

QList<std::uint64_t> keysOf(const QList<Atlas::LineGlyph>& line) {
  QList<std::uint64_t> keys;
  for (const Atlas::LineGlyph& glyph : line)
    keys.append(glyph.key);
  return keys;
}

class MapBgfxGlyphAtlasTest : public ::testing::Test {
protected:
  void SetUp() override {
    VELTO_REQUIRE(QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")),
                  "DejaVu Sans is missing");
  }
};

TEST(MapBgfxGlyphAtlas, DistanceField) {
  // A 4 × 4 box at 128 pixels per em covers one atlas pixel plus the 8-pixel margins.
  QPainterPath box;
  box.addRect(0, 0, 4, 4);
  const Atlas::DistanceField small = Atlas::distanceField(box);
  EXPECT_EQ(small.left, -8);
  EXPECT_EQ(small.top, -8);
  EXPECT_EQ(small.right, 9);
  EXPECT_EQ(small.bottom, 9);
  EXPECT_EQ(small.bytes.size(), QSize(17, 17));

  // A 50-pixel square: 128 on its outline, 0 past 8 pixels out, 255 past 8 pixels in.
  QPainterPath square;
  square.addRect(0, 0, 200, 200);
  const Atlas::DistanceField field = Atlas::distanceField(square);
  ASSERT_EQ(field.bytes.size(), QSize(66, 66));
  const auto byteAt = [&](int i, int j) { return static_cast<int>(field.bytes.constScanLine(j)[i]); };
  const int row = 8 + 25;
  EXPECT_NEAR((byteAt(7, row) + byteAt(8, row)) / 2.0, 128, 2);  // the outline lies between them
  EXPECT_NEAR(byteAt(8, row) - byteAt(7, row), 16, 2);           // one atlas pixel is 16 steps
  EXPECT_EQ(byteAt(0, 0), 0);
  EXPECT_EQ(byteAt(8 + 25, row), 255);
  EXPECT_EQ(byteAt(8 + 9, row), 255);
  for (int i = 1; i < 33; ++i) {
    EXPECT_LE(byteAt(i - 1, row), byteAt(i, row)) << i;
  }

  // A disc of radius 20 atlas pixels: every byte follows the signed distance to its edge,
  // 16 steps per pixel, inside and out.
  QPainterPath disc;
  disc.addEllipse(QPointF(100, 100), 80, 80);
  const Atlas::DistanceField round = Atlas::distanceField(disc);
  for (int j = 0; j < round.bytes.height(); ++j) {
    for (int i = 0; i < round.bytes.width(); ++i) {
      const double distance = 20 - std::hypot(round.left + i + 0.5 - 25, round.top + j + 0.5 - 25);
      const double wanted = std::clamp(128 + 16 * distance, 0.0, 255.0);
      ASSERT_NEAR(round.bytes.constScanLine(j)[i], wanted, 4) << i << "," << j;
    }
  }
}

TEST(MapBgfxGlyphAtlas, DistanceTransformIsExact) {
  // One seed in a 7 × 5 grid: every cell gets its squared distance to it.
  std::vector<double> grid(35, 1e20);
  grid[2 * 7 + 3] = 0;
  distanceTransform2d(grid.data(), 7, 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ(grid[y * 7 + x], (x - 3) * (x - 3) + (y - 2) * (y - 2));
  }
}

// Random two-class grids (noise of several densities and unions of boxes, one class only
// included) against the squared distance to the nearest cell of the other class found by
// trying every cell, capped.
TEST(MapBgfxGlyphAtlas, OppositeClassDistancesMatchBruteForce) {
  std::mt19937 random(41);
  GlyphDistanceScratch scratch;  // shared across grids: stale contents must not leak in
  const int rounds = test::testRounds(300);
  for (int round = 0; round < rounds; ++round) {
    const int width = 1 + static_cast<int>(random() % 24);
    const int height = 1 + static_cast<int>(random() % 24);
    std::vector<std::uint8_t> inside(static_cast<std::size_t>(width * height), 0);
    const auto cellAt = [&](int x, int y) -> std::uint8_t& {
      return inside[static_cast<std::size_t>(y * width + x)];
    };
    switch (round % 4) {
      case 0:
      case 1: {
        const unsigned percent = std::array{3U, 50U, 97U}[random() % 3];
        for (std::uint8_t& cell : inside)
          cell = random() % 100 < percent ? static_cast<std::uint8_t>(1 + random() % 255) : 0;
        break;
      }
      case 2:
        for (int box = static_cast<int>(random() % 4); box > 0; --box) {
          const int x0 = static_cast<int>(random() % width);
          const int y0 = static_cast<int>(random() % height);
          const int x1 = x0 + static_cast<int>(random() % (width - x0));
          const int y1 = y0 + static_cast<int>(random() % (height - y0));
          for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x)
              cellAt(x, y) = 1;
          }
        }
        break;
      default:
        std::fill(inside.begin(), inside.end(), static_cast<std::uint8_t>(random() % 2));
    }
    const int cap = std::array{1, 3, 7, MapBgfxGlyphAtlas::kDistanceCap}[random() % 4];
    std::vector<std::int32_t> distances(inside.size(), -1);
    oppositeClassDistances(inside.data(), width, height, cap, scratch, distances.data());
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        int nearest = cap * cap;
        for (int oy = 0; oy < height; ++oy) {
          for (int ox = 0; ox < width; ++ox) {
            if ((cellAt(ox, oy) == 0) != (cellAt(x, y) == 0))
              nearest = std::min(nearest, (ox - x) * (ox - x) + (oy - y) * (oy - y));
          }
        }
        ASSERT_EQ(distances[static_cast<std::size_t>(y * width + x)], nearest)
            << "round " << round << " at " << x << "," << y << " in " << width << "x" << height << " cap "
            << cap;
      }
    }
  }
}

// The distance bytes worked out the long way: the 4 × 4 supersampled raster, two full double
// transforms (to the nearest inside and to the nearest outside subpixel) and no cap.
QImage referenceDistanceBytes(const QPainterPath& path, const Atlas::DistanceField& cell) {
  const int cellWidth = cell.right - cell.left;
  const int cellHeight = cell.bottom - cell.top;
  const int width = 4 * cellWidth;
  const int height = 4 * cellHeight;
  QImage raster(width, height, QImage::Format_ARGB32_Premultiplied);
  raster.fill(Qt::transparent);
  {
    QPainter painter(&raster);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-4 * cell.left, -4 * cell.top);
    painter.fillPath(path, QBrush(Qt::white));
  }
  std::vector<double> toInside(static_cast<std::size_t>(width * height));
  std::vector<double> toOutside(toInside.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool inside = qAlpha(raster.pixel(x, y)) >= 128;
      toInside[static_cast<std::size_t>(y * width + x)] = inside ? 0 : 1e20;
      toOutside[static_cast<std::size_t>(y * width + x)] = inside ? 1e20 : 0;
    }
  }
  distanceTransform2d(toInside.data(), width, height);
  distanceTransform2d(toOutside.data(), width, height);
  QImage bytes(cellWidth, cellHeight, QImage::Format_Grayscale8);
  for (int j = 0; j < cellHeight; ++j) {
    for (int i = 0; i < cellWidth; ++i) {
      double sum = 0;
      for (int sy = 4 * j; sy < 4 * j + 4; ++sy) {
        for (int sx = 4 * i; sx < 4 * i + 4; ++sx) {
          const auto at = static_cast<std::size_t>(sy * width + sx);
          if (toInside[at] > 0)
            sum -= std::sqrt(toInside[at]) - 0.5;
          else
            sum += std::sqrt(toOutside[at]) - 0.5;
        }
      }
      const auto distance = static_cast<float>(sum * 0.0625 * 0.25);
      const float value = std::clamp(distance * 0.0625F + 0.5F, 0.0F, 1.0F);
      bytes.scanLine(j)[i] = static_cast<uchar>(std::lround(value * 255.0F));
    }
  }
  return bytes;
}

void expectReferenceBytes(const QPainterPath& path, const std::string& what) {
  const Atlas::DistanceField field = Atlas::distanceField(path);
  const QImage wanted = referenceDistanceBytes(path, field);
  ASSERT_EQ(field.bytes.size(), wanted.size()) << what;
  for (int j = 0; j < wanted.height(); ++j) {
    for (int i = 0; i < wanted.width(); ++i)
      ASSERT_EQ(field.bytes.constScanLine(j)[i], wanted.constScanLine(j)[i])
          << what << " at " << i << "," << j;
  }
}

// Random outlines (polygons, discs wider than the distance cap, boxes with holes, slivers that
// cover no subpixel) give exactly the bytes of the uncapped two-transform method.
TEST(MapBgfxGlyphAtlas, DistanceBytesMatchTheFullTransforms) {
  std::mt19937 random(25);
  std::uniform_real_distribution<double> coordinate(-30.0, 130.0);
  const int rounds = test::testRounds(24);
  for (int round = 0; round < rounds; ++round) {
    QPainterPath path;
    switch (round % 4) {
      case 0: {
        QPolygonF polygon;
        for (int k = 3 + static_cast<int>(random() % 5); k > 0; --k) {
          const double x = coordinate(random);
          const double y = coordinate(random);
          polygon << QPointF(x, y);
        }
        path.addPolygon(polygon);
        path.closeSubpath();
        break;
      }
      case 1: {
        const double x = coordinate(random);
        const double y = coordinate(random);
        const auto rx = 20 + random() % 90;
        const auto ry = 20 + random() % 90;
        path.addEllipse(QPointF(x, y), rx, ry);
        break;
      }
      case 2: {
        const double x = coordinate(random);
        const double y = coordinate(random);
        const auto w = 40 + random() % 120;
        const auto h = 40 + random() % 120;
        path.addRect(x, y, w, h);
        const auto holeW = 20 + random() % 20;
        const auto holeH = 20 + random() % 20;
        path.addRect(x + 10, y + 10, holeW, holeH);  // a hole (odd-even fill)
        break;
      }
      default: {
        const double x = coordinate(random);
        const double y = coordinate(random);
        const auto h = 5 + random() % 60;
        path.addRect(x, y, 0.3, h);
      }
    }
    expectReferenceBytes(path, "round " + std::to_string(round));
  }
}

TEST_F(MapBgfxGlyphAtlasTest, GlyphBytesMatchTheFullTransforms) {
  QRawFont raw = QRawFont::fromFont(dejaVu(32));
  raw.setPixelSize(128);
  for (const QChar letter : QStringLiteral("gW@8%ضi")) {
    const QList<quint32> indexes = raw.glyphIndexesForString(QString(letter));
    ASSERT_EQ(indexes.size(), 1);
    expectReferenceBytes(raw.pathForGlyph(indexes[0]), QString(letter).toStdString());
  }
}

TEST(MapBgfxGlyphAtlas, ShelfPackingAndClear) {
  Atlas atlas(10);
  EXPECT_EQ(atlas.image.size(), QSize(64, 64));
  EXPECT_EQ(atlas.generation, 1U);
  EXPECT_EQ(Atlas(1024).image.size(), QSize(1024, 1024));
  QPoint at;
  EXPECT_TRUE(atlas.allocate(40, 10, at));
  EXPECT_EQ(at, QPoint(0, 0));
  EXPECT_TRUE(atlas.allocate(30, 50, at));  // a new shelf below the first
  EXPECT_EQ(at, QPoint(0, 10));
  EXPECT_FALSE(atlas.allocate(65, 1, at));
  EXPECT_FALSE(atlas.allocate(40, 10, at));  // no room below
  atlas.full = true;
  atlas.dirtyRect = QRect();
  atlas.clear();
  EXPECT_EQ(atlas.generation, 2U);
  EXPECT_FALSE(atlas.full);
  EXPECT_EQ(atlas.dirtyRect, QRect(0, 0, 64, 64));
  EXPECT_TRUE(atlas.allocate(40, 10, at));
  EXPECT_EQ(at, QPoint(0, 0));
}

TEST_F(MapBgfxGlyphAtlasTest, SizesOfAFaceShareGlyphKeys) {
  Atlas atlas(1024);
  const QList<Atlas::LineGlyph> small = atlas.layoutLine(QStringLiteral("Pump 12"), dejaVu(12));
  const QList<Atlas::LineGlyph> large = atlas.layoutLine(QStringLiteral("Pump 12"), dejaVu(24));
  ASSERT_EQ(small.size(), 7);
  EXPECT_EQ(keysOf(small), keysOf(large));
  EXPECT_EQ(atlas.fonts.size(), 1);
  EXPECT_DOUBLE_EQ(large[0].scale / small[0].scale, 2.0);
  EXPECT_DOUBLE_EQ(small[0].scale, 12 * 0.03125);
  EXPECT_DOUBLE_EQ(atlas.fonts[0].font.pixelSize(), 128.0);
  for (qsizetype i = 1; i < small.size(); ++i)
    EXPECT_GT(small[i].x, small[i - 1].x);
}

TEST_F(MapBgfxGlyphAtlasTest, ArabicIsShapedRightToLeft) {
  Atlas atlas(1024);
  const QFont font = dejaVu(16);
  const QString phrase = QStringLiteral("مضخة رئيسية");
  QList<std::uint64_t> alone;
  for (const QChar letter : phrase) {
    if (letter != QLatin1Char(' '))
      alone.append(keysOf(atlas.layoutLine(QString(letter), font)));
  }
  QList<std::uint64_t> shaped = keysOf(atlas.layoutLine(phrase, font));
  shaped.removeAll(keysOf(atlas.layoutLine(QStringLiteral(" "), font)).value(0));
  ASSERT_FALSE(shaped.isEmpty());
  EXPECT_NE(std::set<std::uint64_t>(shaped.begin(), shaped.end()),
            std::set<std::uint64_t>(alone.begin(), alone.end()));

  // Alef does not join the following letter, so both keep their own forms; the first letter
  // of the text lies to the right.
  const QList<Atlas::LineGlyph> pair = atlas.layoutLine(QStringLiteral("اد"), font);
  const std::uint64_t alef = atlas.layoutLine(QStringLiteral("ا"), font).value(0).key;
  const std::uint64_t dal = atlas.layoutLine(QStringLiteral("د"), font).value(0).key;
  ASSERT_EQ(pair.size(), 2);
  const Atlas::LineGlyph& first = pair[0].key == alef ? pair[0] : pair[1];
  const Atlas::LineGlyph& second = pair[0].key == alef ? pair[1] : pair[0];
  EXPECT_EQ(first.key, alef);
  EXPECT_EQ(second.key, dal);
  EXPECT_GT(first.x, second.x);
}

TEST_F(MapBgfxGlyphAtlasTest, FallbackRunsGetTheirOwnFontId) {
  Atlas atlas(1024);
  const QList<Atlas::LineGlyph> line =
      atlas.layoutLine(QStringLiteral("Pump مضخة"), dejaVu(16, "DejaVu Serif"));
  std::set<std::uint64_t> ids;
  for (const Atlas::LineGlyph& glyph : line)
    ids.insert(glyph.key >> 32);
  EXPECT_EQ(ids.size(), 2U);
  EXPECT_EQ(atlas.fonts.size(), 2);
}

TEST_F(MapBgfxGlyphAtlasTest, EmissionIsAllOrNothingPerLine) {
  Atlas atlas(1024);
  const QFont font = dejaVu(20);
  MapBgfxHudCanvas canvas;
  EXPECT_TRUE(atlas.emitLine(nullptr, QStringLiteral("abcde"), font, 0, 0, 1, 0xFF000000, nullptr));
  EXPECT_TRUE(atlas.emitLine(&canvas, QString(), font, 0, 0, 1, 0xFF000000, nullptr));
  EXPECT_FALSE(atlas.emitLine(&canvas, QStringLiteral("abcde"), font, 0, 0, 1, 0xFF000000, nullptr));
  int budget = 2;
  EXPECT_FALSE(atlas.emitLine(&canvas, QStringLiteral("abcde"), font, 0, 0, 1, 0xFF000000, &budget));
  EXPECT_EQ(budget, 0);
  EXPECT_EQ(atlas.glyphs.size(), 2);
  EXPECT_TRUE(canvas.vertices.isEmpty());
  budget = 3;
  EXPECT_TRUE(atlas.emitLine(&canvas, QStringLiteral("abcde"), font, 10, 20, 2, 0x80FF0000, &budget));
  EXPECT_EQ(budget, 0);
  ASSERT_EQ(canvas.vertices.size(), 20);
  ASSERT_EQ(canvas.indices.size(), 30);
  EXPECT_EQ(canvas.indices.mid(24), (QList<std::uint32_t>{16, 17, 18, 16, 18, 19}));
  EXPECT_EQ(canvas.vertices[0].abgr, 0x80000080U);
  // The first quad: pen at the layout position times the scale, the cell scaled from atlas units.
  const Atlas::LineGlyph a = atlas.layoutLine(QStringLiteral("abcde"), font)[0];
  const Atlas::Glyph glyph = atlas.glyph(a.key, false);
  const double s = 2 * a.scale;
  EXPECT_FLOAT_EQ(canvas.vertices[0].x, static_cast<float>(10 + 2 * a.x + glyph.left * s));
  EXPECT_FLOAT_EQ(canvas.vertices[0].y, static_cast<float>(20 + 2 * a.y + glyph.top * s));
  EXPECT_FLOAT_EQ(canvas.vertices[2].x - canvas.vertices[0].x,
                  static_cast<float>((glyph.right - glyph.left) * s));
  EXPECT_EQ(canvas.vertices[2].u, glyph.texRight);
  EXPECT_EQ(canvas.vertices[2].v, glyph.texBottom);
  // Everything cached now: no budget needed.
  EXPECT_TRUE(atlas.emitLine(&canvas, QStringLiteral("edcba"), font, 0, 0, 1, 0xFF000000, nullptr));

  // Spaces are blank glyphs: cached once, nothing drawn.
  budget = 5;
  const qsizetype before = canvas.vertices.size();
  EXPECT_TRUE(atlas.emitLine(&canvas, QStringLiteral("   "), font, 0, 0, 1, 0xFF000000, &budget));
  EXPECT_EQ(canvas.vertices.size(), before);
  EXPECT_EQ(budget, 4);
  const Atlas::Glyph space = atlas.glyph(atlas.layoutLine(QStringLiteral(" "), font)[0].key, false);
  EXPECT_TRUE(space.valid);
  EXPECT_TRUE(space.empty);

  // An unknown font id is not placed and marks the atlas full.
  EXPECT_FALSE(atlas.glyph(std::uint64_t{77} << 32 | 3, true).valid);
  EXPECT_TRUE(atlas.full);
}

TEST_F(MapBgfxGlyphAtlasTest, FullAtlasAndClear) {
  Atlas atlas(64);
  const QFont font = dejaVu(40);
  MapBgfxHudCanvas canvas;
  int budget = 10;
  // One "W" cell takes most of a 64-pixel atlas; the second needs a shelf that does not fit.
  EXPECT_FALSE(atlas.emitLine(&canvas, QStringLiteral("WM"), font, 0, 0, 1, 0xFF000000, &budget));
  EXPECT_TRUE(atlas.full);
  EXPECT_EQ(atlas.glyphs.size(), 1);
  EXPECT_TRUE(canvas.vertices.isEmpty());
  const QList<std::uint64_t> keys = keysOf(atlas.layoutLine(QStringLiteral("WM"), font));

  atlas.clear();
  EXPECT_FALSE(atlas.full);
  EXPECT_TRUE(atlas.glyphs.isEmpty());
  EXPECT_EQ(atlas.generation, 2U);
  EXPECT_EQ(keysOf(atlas.layoutLine(QStringLiteral("WM"), font)), keys);
  const Atlas::Glyph m = atlas.glyph(keys[1], true);
  ASSERT_TRUE(m.valid);
  EXPECT_FLOAT_EQ(m.texLeft, 1.0F / 64);
  EXPECT_FLOAT_EQ(m.texTop, 1.0F / 64);
  EXPECT_EQ(m.right - m.left, std::lround((m.texRight - m.texLeft) * 64));
}

TEST_F(MapBgfxGlyphAtlasTest, LineCacheEmptiesPastItsCapacity) {
  Atlas atlas(64);
  const QFont font = dejaVu(12);
  const QList<Atlas::LineGlyph>& held = atlas.layoutLine(QStringLiteral("held"), font);
  const QList<Atlas::LineGlyph> copy = held;
  for (int i = 1; i < Atlas::kMaxCachedLines; ++i)
    atlas.layoutLine(QString::number(i), font);
  EXPECT_EQ(atlas.lineCache.size(), Atlas::kMaxCachedLines);
  atlas.layoutLine(QStringLiteral("held"), font);  // a hit changes nothing
  EXPECT_EQ(atlas.lineCache.size(), Atlas::kMaxCachedLines);
  atlas.layoutLine(QStringLiteral("one more"), font);
  EXPECT_EQ(atlas.lineCache.size(), 1);
  ASSERT_EQ(copy.size(), 4);  // the caller's copy outlives the cache
  EXPECT_EQ(keysOf(copy), keysOf(atlas.layoutLine(QStringLiteral("held"), font)));
}

// Glyphs of random texts and sizes: cells inside the image, never overlapping, borders zero.
TEST_F(MapBgfxGlyphAtlasTest, RandomGlyphsKeepCellsApart) {
  std::mt19937 random(7);
  const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789@&%");
  Atlas atlas(256);
  QList<QRect> cells;
  for (int step = 0; step < 60; ++step) {
    QString text;
    for (int k = 0; k < 3; ++k)
      text.append(letters[static_cast<qsizetype>(random() % letters.size())]);
    int budget = 3;
    const std::uint64_t generation = atlas.generation;
    if (atlas.full)
      atlas.clear();
    if (atlas.generation != generation)
      cells.clear();
    MapBgfxHudCanvas canvas;
    atlas.emitLine(&canvas, text, dejaVu(8 + static_cast<int>(random() % 40)), 0, 0, 1, 0xFF000000, &budget);
    for (const Atlas::LineGlyph& entry : atlas.layoutLine(text, dejaVu(10))) {
      const Atlas::Glyph g = atlas.glyph(entry.key, false);
      if (!g.valid || g.empty)
        continue;
      const QRect cell(QPoint(std::lround(g.texLeft * 256), std::lround(g.texTop * 256)),
                       QSize(static_cast<int>(g.right - g.left), static_cast<int>(g.bottom - g.top)));
      if (cells.contains(cell))
        continue;
      ASSERT_TRUE(QRect(0, 0, 256, 256).contains(cell.adjusted(-1, -1, 1, 1))) << step;
      for (const QRect& other : cells)
        ASSERT_FALSE(cell.adjusted(-1, -1, 1, 1).intersects(other)) << step;
      cells.append(cell);
    }
    for (const QRect& c : cells) {
      const QRect border = c.adjusted(-1, -1, 1, 1);
      for (int x = border.left(); x <= border.right(); ++x) {
        ASSERT_EQ(atlas.image.constScanLine(border.top())[x], 0);
        ASSERT_EQ(atlas.image.constScanLine(border.bottom())[x], 0);
      }
      for (int y = border.top(); y <= border.bottom(); ++y) {
        ASSERT_EQ(atlas.image.constScanLine(y)[border.left()], 0);
        ASSERT_EQ(atlas.image.constScanLine(y)[border.right()], 0);
      }
    }
  }
}

}  // namespace
}  // namespace velto::map
