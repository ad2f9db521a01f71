/*
 * Checks editor icons from the request down to the pixels. MapBgfxEditorIcons turns a kind or a
 * path, a size and a highlight into a sprite in the atlas of a MapBgfxHudTextCache, and the tests
 * read sizes, cache entries and atlas colours back. The icon object keeps a memo tied to the cache
 * it last drew into, so resets and changes of cache between requests matter. A second group drives
 * MapEntityPixmapRenderer, which resolves resource paths, computes rectangles and paints the same
 * kind of rings through a QPainter.
 */
#include <velto/map/map_bgfx_editor_icons.h>
#include <velto/map/map_bgfx_hud_text_cache.h>
#include <velto/map/map_entity_pixmap_renderer.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>

namespace velto::map {
namespace {

using app::InfrastructureEntity;
using Highlight = MapBgfxEditorHighlight;

// The atlas pixel at a logical offset from the sprite's top-left corner.
QColor atlasPixel(const MapBgfxHudTextCache& cache, const MapBgfxHudSprite& sprite, int dx, int dy) {
  // The UV values are fractions of the atlas, so the product can land a hair below a whole pixel;
  // rounding, unlike truncation, still finds the right column. dx and dy are added as atlas
  // pixels, which equal logical units only at a device pixel ratio of 1.
  const int x = static_cast<int>(std::lround(sprite.uMin * cache.atlas.width())) + dx;
  const int y = static_cast<int>(std::lround(sprite.vMin * cache.atlas.height())) + dy;
  return cache.atlas.pixelColor(x, y);
}

// QColor holds unpremultiplied channels, so these thresholds judge the hue even where a glow is
// translucent; the alpha bound rejects pixels too faint to count. Green is left open here.
bool isBlue(const QColor& c) {
  return c.alpha() > 40 && c.red() < 40 && c.blue() > 200;
}
bool isRed(const QColor& c) {
  return c.alpha() > 40 && c.red() > 200 && c.green() < 40 && c.blue() < 40;
}
// Accepts red and blue from 117 to 139, a band around the mid grey 128 that tolerates rounding
// from blending.
bool isGrey(const QColor& c) {
  return c.alpha() > 40 && std::abs(c.red() - 128) < 12 && std::abs(c.blue() - 128) < 12;
}
bool isClear(const QColor& c) {
  return c.alpha() == 0;
}

// A highlight adds a margin of 9 on all four sides, whatever the icon's size, and no highlight
// adds none. The selected tank is 32 × 50, so its sprite measures 32 + 18 = 50 by 50 + 18 = 68;
// the pump of size 1 still gets a sprite 19 wide.
TEST(EditorIcons, SizesMarginsAndAtlasSizes) {
  MapBgfxHudTextCache cache(1024);
  MapBgfxEditorIcons icons;
  struct Case {
    InfrastructureEntity kind;
    int size;
    Highlight highlight;
    double height;
    double margin;
  };
  const Case cases[] = {
      {InfrastructureEntity::Tank, 32, Highlight::Selected, 50.0, 9.0},
      {InfrastructureEntity::Tank, 32, Highlight::None, 50.0, 0.0},
      {InfrastructureEntity::Junction, 20, Highlight::StaleError, 20.0, 9.0},
      {InfrastructureEntity::Pump, 1, Highlight::Error, 1.0, 9.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " size " << c.size);
    const MapBgfxEditorIcon icon = icons.icon(&cache, c.kind, QString(), c.size, c.highlight);
    ASSERT_TRUE(icon.sprite.valid);
    EXPECT_EQ(icon.width, c.size);
    EXPECT_EQ(icon.height, c.height);
    EXPECT_EQ(icon.glowMargin, c.margin);
    EXPECT_EQ(icon.sprite.width, c.size + 2 * c.margin);
    EXPECT_EQ(icon.sprite.height, c.height + 2 * c.margin);
  }
  // The key joins path, size and highlight number, and the size given is that of the whole sprite,
  // margins included. Both lookups rely on the loop above having put the two tank sprites into
  // this cache.
  EXPECT_TRUE(cache.cachedImage(QStringLiteral("E|:/icon/tower.png|32|1"), QSizeF(50, 68)).valid);
  EXPECT_TRUE(cache.cachedImage(QStringLiteral("E|:/icon/tower.png|32|0"), QSizeF(32, 50)).valid);
}

TEST(EditorIcons, GlowColoursSitInTheirRings) {
  // The junction's arm reaches the image's left edge at x 1 on row 24 (48 × 48, drawn unscaled):
  // the inner ring reaches 6 px beyond it, the outer ring 9 px.
  struct Case {
    Highlight highlight;
    // Null for the case without a highlight, which has no ring to sample.
    bool (*inner)(const QColor&);
    bool (*outer)(const QColor&);
  };
  const Case cases[] = {
      {Highlight::None, nullptr, nullptr},       {Highlight::Selected, isBlue, isClear},
      {Highlight::Error, isRed, isClear},        {Highlight::StaleError, isGrey, isClear},
      {Highlight::SelectedError, isRed, isBlue}, {Highlight::SelectedStaleError, isGrey, isBlue},
  };
  MapBgfxHudTextCache cache(1024);
  MapBgfxEditorIcons icons;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.highlight));
    const MapBgfxEditorIcon icon =
        icons.icon(&cache, InfrastructureEntity::Junction, QString(), 48, c.highlight);
    ASSERT_TRUE(icon.sprite.valid);
    const int m = static_cast<int>(icon.glowMargin);
    // The offset m skips the glow, so column 10 and row 24 are counted within the icon and hit the
    // junction's arm.
    EXPECT_GT(atlasPixel(cache, icon.sprite, m + 10, m + 24).alpha(), 200);  // the icon itself
    // Must leave before the ring samples: the predicates are null, and with m at 0 the column m -
    // 2 would lie outside the sprite.
    if (c.inner == nullptr) {
      EXPECT_EQ(m, 0);
      continue;
    }
    // With m at 9 the arm begins at sprite column 10. Column 7 is 3 px from it, inside the inner
    // ring's reach of 6; column 2 is 8 px away, past the inner ring but within the outer ring's 9.
    // A single highlight therefore leaves the second sample clear.
    EXPECT_TRUE(c.inner(atlasPixel(cache, icon.sprite, m - 2, m + 24)));
    EXPECT_TRUE(c.outer(atlasPixel(cache, icon.sprite, m - 7, m + 24)));
  }
}

TEST(EditorIcons, MemoIsReusedPerHighlightAndDroppedAfterAnAtlasReset) {
  MapBgfxHudTextCache cache(1024);
  MapBgfxEditorIcons icons;
  const MapBgfxEditorIcon first =
      icons.icon(&cache, InfrastructureEntity::Valve, QString(), 16, Highlight::None);
  // Taken after the first request, so an unchanged count shows that the repeat added nothing to
  // the cache.
  const qsizetype entries = cache.entries.size();
  const MapBgfxEditorIcon again =
      icons.icon(&cache, InfrastructureEntity::Valve, QString(), 16, Highlight::None);
  EXPECT_EQ(again.sprite.uMin, first.sprite.uMin);
  EXPECT_EQ(cache.entries.size(), entries);
  // The same kind and size under another highlight is a separate memo entry and a separate sprite.
  icons.icon(&cache, InfrastructureEntity::Valve, QString(), 16, Highlight::Selected);
  EXPECT_EQ(icons.memoSize(), 2);
  EXPECT_EQ(cache.entries.size(), entries + 1);

  // Invalid requests leave the memo alone.
  EXPECT_FALSE(icons.icon(&cache, InfrastructureEntity::Valve, QString(), 0, Highlight::None).sprite.valid);
  EXPECT_FALSE(icons.icon(nullptr, InfrastructureEntity::Valve, QString(), 16, Highlight::None).sprite.valid);
  EXPECT_EQ(icons.memoSize(), 2);

  // A reset invalidates the sprites the memo points to. The size of 1 after the next request, not
  // 2 or 3, shows that both old entries went before the new one was stored.
  cache.reset();
  const MapBgfxEditorIcon rebuilt =
      icons.icon(&cache, InfrastructureEntity::Valve, QString(), 16, Highlight::None);
  ASSERT_TRUE(rebuilt.sprite.valid);
  EXPECT_EQ(icons.memoSize(), 1);
  EXPECT_TRUE(cache.cachedImage(QStringLiteral("E|:/icon/valve.png|16|0"), QSizeF(16, 16)).valid);

  MapBgfxHudTextCache other(1024);
  icons.icon(&other, InfrastructureEntity::Valve, QString(), 16, Highlight::None);
  EXPECT_EQ(icons.memoSize(), 1);  // another cache starts a fresh memo
}

TEST(EditorIcons, ExplicitPathsAreNotMemoisedAndAFailedPathLoadsOnce) {
  MapBgfxHudTextCache cache(1024);
  MapBgfxEditorIcons icons;
  const QString missing = QStringLiteral(":/icon/no_such_icon.png");
  EXPECT_FALSE(icons.icon(&cache, InfrastructureEntity::Junction, missing, 16, Highlight::None).sprite.valid);
  EXPECT_FALSE(icons.icon(&cache, InfrastructureEntity::Junction, missing, 16, Highlight::None).sprite.valid);
  // Compares addresses because two null images look alike: equal addresses mean that both calls
  // return the same stored object.
  EXPECT_EQ(&icons.source(missing), &icons.source(missing));  // remembered, null
  EXPECT_TRUE(icons.source(missing).isNull());

  const MapBgfxEditorIcon pathIcon = icons.icon(&cache, InfrastructureEntity::Junction,
                                                QStringLiteral(":/icon/pump.png"), 16, Highlight::None);
  EXPECT_TRUE(pathIcon.sprite.valid);
  // Neither the failed requests nor the successful one by path left a memo entry.
  EXPECT_EQ(icons.memoSize(), 0);
  // Kinds without an icon of their own fall back to the marker icon.
  EXPECT_TRUE(
      icons.icon(&cache, static_cast<InfrastructureEntity>(42), QString(), 16, Highlight::None).sprite.valid);
}

// At a ratio of 2 the icon takes 40 atlas pixels and each margin 18, so 76 in all, while the
// logical width stays 20 + 18 = 38.
TEST(EditorIcons, RasterisesAtTheDevicePixelRatio) {
  MapBgfxHudTextCache cache(1024);
  cache.setDevicePixelRatio(2.0);
  MapBgfxEditorIcons icons;
  const MapBgfxEditorIcon icon =
      icons.icon(&cache, InfrastructureEntity::Junction, QString(), 20, Highlight::Selected);
  ASSERT_TRUE(icon.sprite.valid);
  EXPECT_EQ(std::lround((icon.sprite.uMax - icon.sprite.uMin) * cache.atlas.width()), 40 + 2 * 18);
  EXPECT_EQ(icon.sprite.width, 38.0);  // logical size unchanged
}

TEST(EditorIcons, ModelTexturesLoadAsPremultipliedRgba) {
  for (const QImage& image : {mapGlobeTankAlbedoImage(), mapGlobeReservoirAlbedoImage()}) {
    ASSERT_FALSE(image.isNull());
    // Both albedo images must keep this exact size and format; the same picture in an ARGB32
    // format would fail, since its channel order differs.
    EXPECT_EQ(image.size(), QSize(2048, 2048));
    EXPECT_EQ(image.format(), QImage::Format_RGBA8888_Premultiplied);
  }
}

// Kinds are given as raw numbers, so renumbering the enum breaks this table too. 18 and 255
// resolve to the same marker icon as 0.
TEST(EntityPixmapRenderer, ResourcePathsByKind) {
  const std::pair<int, const char*> cases[] = {
      {0, ":/icon/geomarker.png"},    {1, ":/icon/junction.png"},     {2, ":/icon/reservoir.png"},
      {3, ":/icon/tower.png"},        {4, ":/icon/pipe.png"},         {5, ":/icon/pump.png"},
      {6, ":/icon/valve.png"},        {7, ":/icon/demand_point.png"}, {8, ":/icon/electricity.png"},
      {9, ":/icon/energy.png"},       {13, ":/icon/energy.png"},      {14, ":/icon/electricity.png"},
      {17, ":/icon/electricity.png"}, {18, ":/icon/geomarker.png"},   {255, ":/icon/geomarker.png"},
  };
  for (const auto& [value, path] : cases) {
    const QString resolved =
        MapEntityPixmapRenderer::pixmapPathForEntity(static_cast<InfrastructureEntity>(value));
    EXPECT_EQ(resolved, QString::fromLatin1(path)) << value;
    EXPECT_FALSE(QImage(resolved).isNull()) << value;  // every icon is compiled in
  }
  // This ratio gives the tank its height in the icon tests: 32 × 240 / 153 is about 50.2, rounded
  // to 50.
  EXPECT_EQ(QImage(QStringLiteral(":/icon/tower.png")).size(), QSize(153, 240));
}

TEST(EntityPixmapRenderer, RectanglesHitTestsAndMissingResources) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("tall.png"));
  QImage tall(20, 30, QImage::Format_ARGB32);
  tall.fill(Qt::red);
  ASSERT_TRUE(tall.save(path));
  MapEntityPixmapRenderer renderer;
  // The anchor is the bottom left corner: the 30 px height is taken off y, giving 70, and x stays
  // at 100. The centred form below takes off half of each side, 10 and 15.
  EXPECT_EQ(renderer.bottomAnchoredRect({100, 100}, path, 20), QRectF(100, 70, 20, 30));
  EXPECT_EQ(renderer.centeredRect({100, 100}, path, 20), QRectF(90, 85, 20, 30));
  EXPECT_EQ(renderer.pixmap(path, 0).size(), QSize(20, 30));  // size 0 keeps the resource's size
  EXPECT_EQ(renderer.pixmap(path, 10).size(), QSize(10, 15));
  // The rectangle spans x 100 to 120, so 119 hits and 121 misses.
  EXPECT_TRUE(renderer.hitTest(path, 20, QRectF(100, 70, 20, 30), {119, 99}));
  EXPECT_FALSE(renderer.hitTest(path, 20, QRectF(100, 70, 20, 30), {121, 99}));

  const QString missing = dir.filePath(QStringLiteral("missing.png"));
  EXPECT_TRUE(renderer.pixmap(missing, 20).isNull());
  EXPECT_TRUE(renderer.bottomAnchoredRect({5, 5}, missing, 20).isEmpty());
  EXPECT_FALSE(renderer.hitTest(missing, 20, QRectF(0, 0, 50, 50), {5, 5}));
  QImage target(40, 40, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::transparent);
  QPainter painter(&target);
  // Asks for a highlight on purpose: a resource that fails to load must leave out its ring as well
  // as its picture.
  renderer.paint(painter, missing, 20, QRectF(10, 10, 20, 20), MapEntityPixmapRenderer::Highlight::Selected);
  painter.end();
  EXPECT_EQ(target.pixelColor(20, 20).alpha(), 0);
}

// The dot covers 25 to 35 on both axes. At x 20 both rings reach the pixel, so red there proves
// that the inner ring was painted over the blue outer one; x 17 lies beyond the inner ring's 6 px.
TEST(EntityPixmapRenderer, PaintDrawsOuterThenInnerRingThenTheIcon) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("dot.png"));
  QImage dot(10, 10, QImage::Format_ARGB32);
  dot.fill(Qt::black);
  ASSERT_TRUE(dot.save(path));
  MapEntityPixmapRenderer renderer;
  QImage target(60, 60, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::transparent);
  QPainter painter(&target);
  renderer.paint(painter, path, 10, QRectF(25, 25, 10, 10),
                 MapEntityPixmapRenderer::Highlight::SelectedError);
  painter.end();
  EXPECT_EQ(target.pixelColor(30, 30), QColor(Qt::black));  // the icon on top
  EXPECT_TRUE(isRed(target.pixelColor(20, 30)));            // inner ring, 5 px out
  EXPECT_TRUE(isBlue(target.pixelColor(17, 30)));           // outer ring only, 8 px out
}

}  // namespace
}  // namespace velto::map
