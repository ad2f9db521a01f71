#include <velto/map/map_bgfx_hud_text_cache.h>

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QPainter>

#include <cmath>
#include <limits>
#include <random>

namespace velto::map {
namespace {

QImage solid(int width, int height, QRgb colour = 0xFF336699U) {
  QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
  image.fill(QColor::fromRgba(colour));
  return image;
}

QFont cacheHudFont(int pixelSize = 14) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixelSize);
  return font;
}

// The sprite's pixels in the atlas, worked out from its texture rectangle.
QRect pixelsOf(const MapBgfxHudSprite& sprite, int side) {
  return QRect(QPoint(std::lround(sprite.uMin * side), std::lround(sprite.vMin * side)),
               QPoint(std::lround(sprite.uMax * side) - 1, std::lround(sprite.vMax * side) - 1));
}

TEST(MapBgfxHudTextCache, ResetLayout) {
  MapBgfxHudTextCache cache(10);
  EXPECT_EQ(cache.atlas.size(), QSize(64, 64));
  EXPECT_EQ(MapBgfxHudTextCache(1024).atlas.size(), QSize(1024, 1024));
  EXPECT_EQ(cache.atlas.pixel(3, 3), 0xFFFFFFFFU);
  EXPECT_EQ(qAlpha(cache.atlas.pixel(4, 0)), 0);
  EXPECT_EQ(qAlpha(cache.atlas.pixel(0, 4)), 0);
  EXPECT_FLOAT_EQ(cache.whiteUv[0], 2.0F / 64);
  EXPECT_EQ(cache.dirtyRect, QRect(0, 0, 64, 64));
  EXPECT_EQ(cache.generation, 1U);
}

TEST(MapBgfxHudTextCache, ShelfPacking) {
  struct Case {
    QSize image;
    bool valid;
    QRect pixels;  // where the image's pixels land
    bool reset;
  };
  // A fresh 64-pixel atlas per case: the white block takes the first 5 columns of shelf 0.
  for (const Case& c :
       {Case{{10, 8}, true, QRect(6, 1, 10, 8), false}, Case{{57, 62}, true, QRect(6, 1, 57, 62), false},
        Case{{58, 58}, true, QRect(1, 5, 58, 58), false}, Case{{59, 59}, false, QRect(), true}}) {
    MapBgfxHudTextCache cache(64);
    cache.dirtyRect = QRect();
    const MapBgfxHudSprite sprite = cache.store(solid(c.image.width(), c.image.height()), QSizeF(c.image));
    EXPECT_EQ(sprite.valid, c.valid) << c.image.width();
    EXPECT_EQ(cache.atlasReset, c.reset) << c.image.width();
    if (!c.valid)
      continue;
    EXPECT_EQ(pixelsOf(sprite, 64), c.pixels);
    EXPECT_EQ(cache.dirtyRect, c.pixels);
    EXPECT_EQ(cache.atlas.pixel(c.pixels.topLeft()), 0xFF336699U);
    EXPECT_EQ(cache.atlas.pixel(c.pixels.bottomRight()), 0xFF336699U);
    EXPECT_EQ(qAlpha(cache.atlas.pixel(c.pixels.left() - 1, c.pixels.top())), 0);  // the border stays clear
    EXPECT_DOUBLE_EQ(sprite.width, c.image.width());
  }
  MapBgfxHudTextCache cache(64);
  cache.store(solid(10, 8), {10, 8});
  EXPECT_EQ(cache.cursor, QPoint(17, 0));
  EXPECT_EQ(cache.shelfHeight, 10);
  EXPECT_FALSE(cache.store(QImage(), {1, 1}).valid);
}

TEST(MapBgfxHudTextCache, FullAtlasResetsOnceAndRaisesGeneration) {
  MapBgfxHudTextCache cache(64);
  EXPECT_TRUE(cache.store(solid(40, 40), {40, 40}).valid);
  const std::uint64_t before = cache.generation;
  const MapBgfxHudSprite second = cache.store(solid(40, 40, 0xFFFF0000U), {40, 40});
  EXPECT_TRUE(second.valid);
  EXPECT_TRUE(cache.atlasReset);
  EXPECT_EQ(cache.generation, before + 1);
  EXPECT_EQ(pixelsOf(second, 64), QRect(6, 1, 40, 40));
  EXPECT_EQ(cache.dirtyRect, QRect(0, 0, 64, 64));
}

// Random stores: cells never overlap and every border pixel stays transparent.
TEST(MapBgfxHudTextCache, RandomStoresNeverOverlap) {
  std::mt19937 random(99);
  std::uniform_int_distribution<int> side(1, 40);
  MapBgfxHudTextCache cache(128);
  QList<QRect> cells;
  for (int step = 0; step < 300; ++step) {
    cache.atlasReset = false;
    const int width = side(random);
    const int height = side(random);
    const QSize size(width, height);
    const MapBgfxHudSprite sprite =
        cache.store(solid(size.width(), size.height(), 0xFF000000U | step), QSizeF(size));
    ASSERT_TRUE(sprite.valid);
    if (cache.atlasReset)
      cells.clear();
    const QRect pixels = pixelsOf(sprite, 128);
    ASSERT_EQ(pixels.size(), size);
    const QRect cell = pixels.adjusted(-1, -1, 1, 1);
    ASSERT_FALSE(cell.intersects(QRect(0, 0, 4, 4)));
    for (const QRect& other : cells)
      ASSERT_FALSE(cell.intersects(other)) << step;
    cells.append(cell);
    for (const QRect& c : cells) {
      for (int x = c.left(); x <= c.right(); ++x) {
        ASSERT_EQ(qAlpha(cache.atlas.pixel(x, c.top())), 0);
        ASSERT_EQ(qAlpha(cache.atlas.pixel(x, c.bottom())), 0);
      }
    }
  }
}

TEST(MapBgfxHudTextCache, RatioAndDpiSettings) {
  struct Case {
    double ratio;
    double stored;
    bool resets;
  };
  for (const Case& c : {Case{0, 1, false}, Case{std::numeric_limits<double>::quiet_NaN(), 1, false},
                        Case{-2, 1, false}, Case{1 + 1e-7, 1, false}, Case{2, 2, true}}) {
    MapBgfxHudTextCache cache(64);
    const std::uint64_t generation = cache.generation;
    cache.setDevicePixelRatio(c.ratio);
    EXPECT_EQ(cache.devicePixelRatio, c.stored) << c.ratio;
    EXPECT_EQ(cache.generation != generation, c.resets) << c.ratio;
  }
  MapBgfxHudTextCache cache(64);
  cache.setLogicalDpi(120);
  EXPECT_EQ(cache.logicalDpi, 120);
  cache.setLogicalDpi(1);
  EXPECT_EQ(cache.logicalDpi, 96);
  cache.setLogicalDpi(std::numeric_limits<double>::infinity());
  EXPECT_EQ(cache.logicalDpi, 96);
}

TEST(MapBgfxHudTextCache, TextSpritesAreCachedPerFontAndSizedByRatio) {
  const QFont font = cacheHudFont();
  for (const double ratio : {1.0, 2.0}) {
    MapBgfxHudTextCache cache(1024);
    cache.setDevicePixelRatio(ratio);
    const QSizeF size = MapBgfxHudTextCache::measure(QStringLiteral("Pump"), font);
    const MapBgfxHudSprite sprite = cache.text(QStringLiteral("Pump"), font);
    ASSERT_TRUE(sprite.valid);
    const int pad = static_cast<int>(std::ceil(ratio - 1e-6));
    EXPECT_DOUBLE_EQ(sprite.width, (2 * pad + std::ceil(size.width() * ratio - 1e-6)) / ratio) << ratio;
    EXPECT_DOUBLE_EQ(sprite.height, std::ceil(size.height() * ratio - 1e-6) / ratio) << ratio;
    EXPECT_DOUBLE_EQ(sprite.originX, pad / ratio);
    EXPECT_EQ(pixelsOf(sprite, 1024).width(), std::lround(sprite.width * ratio));
    // White text: some pixel is opaque white-ish, none is coloured.
    const QRect pixels = pixelsOf(sprite, 1024);
    int inked = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
      for (int x = pixels.left(); x <= pixels.right(); ++x) {
        const QRgb p = cache.atlas.pixel(x, y);
        if (qAlpha(p) > 200)
          ++inked;
        ASSERT_EQ(qRed(p), qAlpha(p));
        ASSERT_EQ(qBlue(p), qAlpha(p));
      }
    }
    EXPECT_GT(inked, 10);

    const std::uint64_t generation = cache.generation;
    const QRect dirty = cache.dirtyRect;
    EXPECT_TRUE(cache.containsText(QStringLiteral("Pump"), font));
    const MapBgfxHudSprite again = cache.text(QStringLiteral("Pump"), font);
    EXPECT_EQ(again.uMin, sprite.uMin);
    EXPECT_EQ(cache.dirtyRect, dirty);
    EXPECT_EQ(cache.generation, generation);
    EXPECT_FALSE(cache.containsText(QStringLiteral("Pump"), cacheHudFont(20)));
    EXPECT_NE(cache.text(QStringLiteral("Pump"), cacheHudFont(20)).uMin, sprite.uMin);
  }
  MapBgfxHudTextCache cache(64);
  const MapBgfxHudSprite empty = cache.text(QString(), font);
  ASSERT_TRUE(empty.valid);
  EXPECT_DOUBLE_EQ(empty.width, 2.0);
  EXPECT_DOUBLE_EQ(empty.height, std::ceil(MapBgfxHudTextCache::measure(QString(), font).height() - 1e-6));
}

TEST(MapBgfxHudTextCache, HaloText) {
  const QFont font = cacheHudFont(16);
  EXPECT_EQ(MapBgfxHudTextCache::measureBlock(QStringLiteral("a\n\nb"), font).height(),
            3 * MapBgfxHudTextCache::measure(QStringLiteral("a"), font).height());
  for (const double ratio : {1.0, 2.0}) {
    MapBgfxHudTextCache cache(1024);
    cache.setDevicePixelRatio(ratio);
    const QSizeF block = MapBgfxHudTextCache::measureBlock(QStringLiteral("Tank 7"), font);
    const MapBgfxHudSprite sprite =
        cache.haloText(QStringLiteral("Tank 7"), font, 0xFFFF0000U, 0xFF000000U, 1.5);
    ASSERT_TRUE(sprite.valid);
    const int pad = static_cast<int>(std::ceil(2.5 * ratio - 1e-6));
    EXPECT_DOUBLE_EQ(sprite.originX, pad / ratio);
    EXPECT_DOUBLE_EQ(sprite.originY, pad / ratio);
    const QRect pixels = pixelsOf(sprite, 1024);
    EXPECT_EQ(pixels.width(), static_cast<int>(std::ceil(block.width() * ratio - 1e-6)) + 2 * pad);
    EXPECT_DOUBLE_EQ(cache.haloTextFootprint(block, 1.5), (pixels.width() + 2.0) * (pixels.height() + 2.0));
    // Red text inside, black halo around it, nothing else.
    int red = 0;
    int halo = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
      for (int x = pixels.left(); x <= pixels.right(); ++x) {
        const QRgb p = cache.atlas.pixel(x, y);
        ASSERT_EQ(qGreen(p), 0);
        ASSERT_EQ(qBlue(p), 0);
        if (qRed(p) == 255)
          ++red;
        if (qAlpha(p) == 255 && qRed(p) == 0)
          ++halo;
      }
    }
    EXPECT_GT(red, 10);
    EXPECT_GT(halo, red / 2);
    EXPECT_TRUE(cache.containsHaloText(QStringLiteral("Tank 7"), font, 0xFFFF0000U, 0xFF000000U, 1.5));
    EXPECT_FALSE(cache.containsHaloText(QStringLiteral("Tank 7"), font, 0xFFFF0000U, 0xFF000000U, 2));
  }
  // Radius 0 still lays half the glyph's own coverage in the halo colour on antialiased edges:
  // with transparent text only that half-coverage halo remains.
  MapBgfxHudTextCache cache(256);
  const MapBgfxHudSprite sprite =
      cache.haloText(QStringLiteral("O"), cacheHudFont(30), 0x00000000U, 0xFF0000FFU, 0);
  const QRect pixels = pixelsOf(sprite, 256);
  int maxAlpha = 0;
  for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
    for (int x = pixels.left(); x <= pixels.right(); ++x)
      maxAlpha = std::max(maxAlpha, qAlpha(cache.atlas.pixel(x, y)));
  }
  EXPECT_NEAR(maxAlpha, 128, 1);
}

TEST(MapBgfxHudTextCache, ImagesAreScaledOnceAndLookedUpWithoutRasterising) {
  MapBgfxHudTextCache cache(256);
  cache.setDevicePixelRatio(2);
  EXPECT_FALSE(cache.cachedImage(QStringLiteral("icon"), {12, 10}).valid);
  EXPECT_FALSE(cache.image(QStringLiteral("icon"), QImage(), {12, 10}).valid);
  EXPECT_FALSE(cache.image(QStringLiteral("icon"), solid(4, 4), {0, 10}).valid);
  EXPECT_FALSE(cache.image(QStringLiteral("icon"), solid(4, 4), {-1, 10}).valid);
  const MapBgfxHudSprite sprite = cache.image(QStringLiteral("icon"), solid(4, 4), {12, 10});
  ASSERT_TRUE(sprite.valid);
  EXPECT_EQ(pixelsOf(sprite, 256).size(), QSize(24, 20));
  EXPECT_DOUBLE_EQ(sprite.width, 12);
  EXPECT_EQ(cache.cachedImage(QStringLiteral("icon"), {12, 10}).uMin, sprite.uMin);
  EXPECT_FALSE(cache.cachedImage(QStringLiteral("icon"), {12, 11}).valid);
  QPoint cell;
  EXPECT_TRUE(cache.allocate(10, 10, cell));
  EXPECT_EQ(cell, QPoint(5 + 26, 0));
  EXPECT_FALSE(cache.allocate(300, 1, cell));
}

}  // namespace
}  // namespace velto::map
