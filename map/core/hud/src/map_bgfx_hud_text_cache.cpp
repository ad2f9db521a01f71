/*
 * Paints text, haloed text and images at the device pixel ratio, packs them into one square atlas
 * and returns sprites with texture coordinates and logical sizes. A request is first looked up in
 * `entries`; on a miss the pixels are painted off screen, store() packs them and the sprite is
 * remembered. Cells fill shelves from a shared cursor and are not freed singly: when one finds no
 * room, or the ratio or dpi changes, reset() empties everything. Sprites handed out earlier are
 * then stale, which `generation` lets a holder notice, while `dirtyRect` gathers the changed area.
 */
#include <velto/map/map_bgfx_hud_text_cache.h>

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velto::map {
namespace {

// Side in pixels of the opaque block in the atlas corner; whiteUv points at its middle, so a
// linearly filtered lookup there still reads pure white.
constexpr int kWhiteBlock = 4;

// The slack of 1e-6 stops rounding noise from costing a pixel: a product of 12.0000004 gives 12,
// while 12.1 gives 13. Negative lengths give 0.
int ceilPixels(double logical, double ratio) {
  return std::max(0, static_cast<int>(std::ceil(logical * ratio - 1e-6)));
}

// Sizes that agree to six significant digits share a key: 12.34567 and 12.34568 both become
// 12.3457.
QString sizeText(double value) {
  return QString::number(value, 'g', 6);
}

struct HaloTap {
  int dx = 0;
  int dy = 0;
  float weight = 0.0F;
};

// Builds a disc of pixel offsets whose weight is 1 inside and falls to 0 over the last pixel
// before `reach`, for a soft edge. With ratio 1 and radius 1, reach is 1.5: the centre weighs 1, a
// direct neighbour 0.5, a diagonal one about 0.09, and an offset of 2 is dropped.
std::vector<HaloTap> haloKernel(double ratio, double radius) {
  if (radius <= 0.0)
    return {{0, 0, 0.5F}};
  const double reach = 0.5 + ratio * radius;
  const int extent = static_cast<int>(std::ceil(reach));
  std::vector<HaloTap> taps;
  for (int dy = -extent; dy <= extent; ++dy) {
    for (int dx = -extent; dx <= extent; ++dx) {
      const double weight = std::clamp(reach - std::hypot(dx, dy), 0.0, 1.0);
      if (weight > 0.0)
        taps.push_back({dx, dy, static_cast<float>(weight)});
    }
  }
  return taps;
}

// Ordered red, green, blue, alpha to match the bytes haloText writes; 0x80FF0000 gives about {0.5,
// 0, 0, 0.5}.
std::array<float, 4> premultipliedFloats(std::uint32_t argb) {
  const float a = static_cast<float>((argb >> 24) & 0xFFU) / 255.0F;
  return {static_cast<float>((argb >> 16) & 0xFFU) / 255.0F * a,
          static_cast<float>((argb >> 8) & 0xFFU) / 255.0F * a, static_cast<float>(argb & 0xFFU) / 255.0F * a,
          a};
}

}  // namespace

MapBgfxHudTextCache::MapBgfxHudTextCache(int size) {
  const int side = std::max(size, 64);
  atlas = QImage(side, side, QImage::Format_RGBA8888_Premultiplied);
  reset();
}

void MapBgfxHudTextCache::reset() {
  atlas.fill(Qt::transparent);
  for (int y = 0; y < kWhiteBlock; ++y) {
    for (int x = 0; x < kWhiteBlock; ++x)
      atlas.setPixel(x, y, 0xFFFFFFFFU);
  }
  const auto side = static_cast<float>(atlas.width());
  whiteUv = {2.0F / side, 2.0F / side};
  entries.clear();
  // Packing starts one column right of the white block, and the shelf height of 4 puts the next
  // shelf below it, so no later cell overwrites the block.
  cursor = QPoint(kWhiteBlock + 1, 0);
  shelfHeight = kWhiteBlock;
  dirtyRect = atlas.rect();
  ++generation;
}

// Keys do not hold the ratio, so a real change must drop every entry, or lookups would return
// pixels painted for the old one. NaN, infinite and non-positive ratios count as 1.
void MapBgfxHudTextCache::setDevicePixelRatio(double ratio) {
  if (!std::isfinite(ratio) || ratio <= 0.0)
    ratio = 1.0;
  if (std::abs(ratio - devicePixelRatio) < 1e-6)
    return;
  devicePixelRatio = ratio;
  reset();
}

// The dpi is missing from the keys as well, so a change empties the cache in the same way.
void MapBgfxHudTextCache::setLogicalDpi(double dpi) {
  if (!std::isfinite(dpi) || dpi <= 1.0)
    dpi = 96.0;
  if (std::abs(dpi - logicalDpi) < 1e-6)
    return;
  logicalDpi = dpi;
  reset();
}

QSizeF MapBgfxHudTextCache::measure(const QString& text, const QFont& font) {
  const QFontMetricsF metrics(font);
  return {metrics.horizontalAdvance(text), metrics.height()};
}

// An empty text is still one line high, and a trailing line feed adds another line.
QSizeF MapBgfxHudTextCache::measureBlock(const QString& text, const QFont& font) {
  const QFontMetricsF metrics(font);
  const QStringList lines = text.split(QLatin1Char('\n'));
  double width = 0.0;
  for (const QString& line : lines)
    width = std::max(width, metrics.horizontalAdvance(line));
  return {width, static_cast<double>(lines.size()) * metrics.height()};
}

// The dots per metre make fonts sized in points come out at logicalDpi (96 dpi gives 3780), and
// the pixel ratio lets the callers paint in logical coordinates.
QImage MapBgfxHudTextCache::paintTarget(int width, int height, QImage::Format format) const {
  QImage image(width, height, format);
  image.fill(Qt::transparent);
  const int dotsPerMetre = static_cast<int>(std::lround(logicalDpi / 0.0254));
  image.setDotsPerMeterX(dotsPerMetre);
  image.setDotsPerMeterY(dotsPerMetre);
  image.setDevicePixelRatio(devicePixelRatio);
  return image;
}

MapBgfxHudSprite MapBgfxHudTextCache::text(const QString& text, const QFont& font) {
  const QString key = QStringLiteral("T|") + font.key() + QLatin1Char('|') + text;
  if (const auto found = entries.constFind(key); found != entries.cend())
    return *found;
  const double r = devicePixelRatio;
  const QSizeF size = measure(text, font);
  // One logical pixel at the left and right leaves room for ink that overhangs the advance width;
  // originX tells where the text itself starts. At ratio 1.5 the pad is 2 pixels and originX
  // 1.333.
  const int pad = ceilPixels(1.0, r);
  const int width = std::max(1, 2 * pad + ceilPixels(size.width(), r));
  const int height = std::max(1, ceilPixels(size.height(), r));
  QImage image = paintTarget(width, height, QImage::Format_RGBA8888_Premultiplied);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(pad / r, QFontMetricsF(font, &image).ascent()), text);
  }
  // Back to 1 so that store() copies pixel for pixel; with the ratio still set, drawImage would
  // shrink the image.
  image.setDevicePixelRatio(1.0);
  MapBgfxHudSprite entry = store(image, QSizeF(width / r, height / r));
  if (!entry.valid)
    return entry;
  entry.originX = pad / r;
  entry.originY = 0.0;
  entries.insert(key, entry);
  return entry;
}

// The text is appended after the arg() calls, so a text containing "%1" is not taken for a place
// marker.
QString MapBgfxHudTextCache::haloKey(const QString& text, const QFont& font, std::uint32_t textArgb,
                                     std::uint32_t haloArgb, double haloRadius) {
  return QStringLiteral("L|%1|%2|%3|%4|")
             .arg(font.key())
             .arg(textArgb)
             .arg(haloArgb)
             .arg(sizeText(haloRadius)) +
         text;
}

// Must build the same key as text(), or it reports a miss for an entry that exists.
bool MapBgfxHudTextCache::containsText(const QString& text, const QFont& font) const {
  return entries.contains(QStringLiteral("T|") + font.key() + QLatin1Char('|') + text);
}

bool MapBgfxHudTextCache::containsHaloText(const QString& text, const QFont& font, std::uint32_t textArgb,
                                           std::uint32_t haloArgb, double haloRadius) const {
  return entries.contains(haloKey(text, font, textArgb, haloArgb, haloRadius));
}

// Atlas pixels a haloText sprite would take, the cell border of store() included. At ratio 1, a
// 100 x 20 block with radius 2 has pad 3 and takes 108 x 28 = 3024. The padding must stay in step
// with haloText.
double MapBgfxHudTextCache::haloTextFootprint(QSizeF blockSize, double haloRadius) const {
  const double r = devicePixelRatio;
  const int pad = ceilPixels(std::max(haloRadius, 0.0) + 1.0, r);
  const int w = 2 * pad + ceilPixels(blockSize.width(), r);
  const int h = 2 * pad + ceilPixels(blockSize.height(), r);
  return static_cast<double>(std::max(1, w) + 2) * static_cast<double>(std::max(1, h) + 2);
}

// Paints the lines once as coverage, spreads that coverage with the kernel and composes both
// colours into the result. The colours are baked into the pixels, which is why they are part of
// the key.
MapBgfxHudSprite MapBgfxHudTextCache::haloText(const QString& text, const QFont& font, std::uint32_t textArgb,
                                               std::uint32_t haloArgb, double haloRadius) {
  const QString key = haloKey(text, font, textArgb, haloArgb, haloRadius);
  if (const auto found = entries.constFind(key); found != entries.cend())
    return *found;
  const double r = devicePixelRatio;
  const QSizeF block = measureBlock(text, font);
  // A NaN radius counts as none.
  const double radius = haloRadius > 0.0 ? haloRadius : 0.0;
  const int pad = ceilPixels(radius + 1.0, r);
  const int width = std::max(1, ceilPixels(block.width(), r) + 2 * pad);
  const int height = std::max(1, ceilPixels(block.height(), r) + 2 * pad);

  QImage coverage = paintTarget(width, height, QImage::Format_ARGB32_Premultiplied);
  {
    QFont plain(font);
    // Subpixel antialiasing would give each colour channel its own coverage, but only alpha is
    // read below.
    plain.setStyleStrategy(
        static_cast<QFont::StyleStrategy>(font.styleStrategy() | QFont::NoSubpixelAntialias));
    QPainter painter(&coverage);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(plain);
    painter.setPen(Qt::white);
    const QFontMetricsF metrics(plain, &coverage);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
      // Centres the line in the block and rounds to a whole device pixel. At ratio 2 with pad 4, a
      // 60.5 wide line in a 100 wide block lands at 21.75, which is 43.5 pixels, and moves to 22.
      const double x =
          std::round(((block.width() - metrics.horizontalAdvance(lines[i])) * 0.5 + pad / r) * r) / r;
      painter.drawText(QPointF(x, metrics.ascent() + pad / r + static_cast<double>(i) * metrics.height()),
                       lines[i]);
    }
  }
  coverage.setDevicePixelRatio(1.0);

  const std::vector<HaloTap> taps = haloKernel(r, radius);
  const std::array<float, 4> t = premultipliedFloats(textArgb);
  const std::array<float, 4> h = premultipliedFloats(haloArgb);
  const auto coverageAt = [&](int x, int y) {
    return static_cast<float>(qAlpha(reinterpret_cast<const QRgb*>(coverage.constScanLine(y))[x])) / 255.0F;
  };
  QImage result(width, height, QImage::Format_RGBA8888_Premultiplied);
  for (int y = 0; y < height; ++y) {
    uchar* out = result.scanLine(y);
    for (int x = 0; x < width; ++x) {
      const float c = coverageAt(x, y);
      float o = 0.0F;
      for (const HaloTap& tap : taps) {
        const int sx = x + tap.dx;
        const int sy = y + tap.dy;
        if (sx < 0 || sy < 0 || sx >= width || sy >= height)
          continue;
        // The strongest tap wins instead of a sum, so the halos of neighbouring strokes do not
        // build up. Coverage and weight are at most 1, so the search can stop there.
        o = std::max(o, coverageAt(sx, sy) * tap.weight);
        if (o >= 1.0F)
          break;
      }
      for (int k = 0; k < 4; ++k) {
        // Text over halo, both premultiplied. Opaque black text on an opaque white halo with c =
        // 0.5 and o = 1 gives 0.5 in the colour channels, stored as 128, and alpha 1.
        const float value = std::clamp(t[k] * c + h[k] * o * (1.0F - c * t[3]), 0.0F, 1.0F);
        out[4 * x + k] = static_cast<uchar>(std::lround(value * 255.0F));
      }
    }
  }
  MapBgfxHudSprite entry = store(result, QSizeF(width / r, height / r));
  if (!entry.valid)
    return entry;
  entry.originX = pad / r;
  entry.originY = pad / r;
  entries.insert(key, entry);
  return entry;
}

// The caller's key stands for the pixels: a different image under the same key and size returns
// the earlier sprite until a reset.
MapBgfxHudSprite MapBgfxHudTextCache::image(const QString& key, const QImage& image, QSizeF logicalSize) {
  const QString fullKey =
      QStringLiteral("I|%1|%2x%3").arg(key, sizeText(logicalSize.width()), sizeText(logicalSize.height()));
  if (const auto found = entries.constFind(fullKey); found != entries.cend())
    return *found;
  // The negated comparisons also refuse NaN sizes. As the lookup comes first, a null image still
  // gets a sprite that is already cached.
  if (image.isNull() || !(logicalSize.width() > 0.0) || !(logicalSize.height() > 0.0))
    return {};
  const double r = devicePixelRatio;
  const QSize pixels(std::max(1, static_cast<int>(std::lround(logicalSize.width() * r))),
                     std::max(1, static_cast<int>(std::lround(logicalSize.height() * r))));
  QImage scaled = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  scaled.setDevicePixelRatio(1.0);
  const MapBgfxHudSprite entry = store(scaled, logicalSize);
  if (entry.valid)
    entries.insert(fullKey, entry);
  return entry;
}

MapBgfxHudSprite MapBgfxHudTextCache::cachedImage(const QString& key, QSizeF logicalSize) const {
  return entries.value(
      QStringLiteral("I|%1|%2x%3").arg(key, sizeText(logicalSize.width()), sizeText(logicalSize.height())));
}

// Not a pure test: when the row is too short it moves the cursor to a new shelf. With side 64,
// cursor (60, 0) and shelf height 12, a width of 10 moves the cursor to (0, 12).
bool MapBgfxHudTextCache::fits(int width, int height) {
  const int side = atlas.width();
  if (std::max(width, height) > side)
    return false;
  if (cursor.x() + width > side) {
    cursor = QPoint(0, cursor.y() + shelfHeight);
    shelfHeight = 0;
  }
  return cursor.y() + height <= side;
}

// Reserves a bare area: unlike store() it adds no border, and it fails on a full atlas instead of
// resetting it.
bool MapBgfxHudTextCache::allocate(int width, int height, QPoint& out) {
  if (width < 0 || height < 0 || !fits(width, height))
    return false;
  out = cursor;
  cursor.rx() += width;
  shelfHeight = std::max(shelfHeight, height);
  return true;
}

MapBgfxHudSprite MapBgfxHudTextCache::store(const QImage& image, QSizeF logicalSize) {
  if (image.isNull())
    return {};
  // One transparent pixel on each side keeps linear filtering at a sprite's edge from picking up
  // its neighbour.
  const int cellWidth = image.width() + 2;
  const int cellHeight = image.height() + 2;
  if (!fits(cellWidth, cellHeight)) {
    reset();
    // Tells the caller that sprites obtained before this call are stale. The cell is then tried
    // once more on the empty atlas.
    atlasReset = true;
    if (!fits(cellWidth, cellHeight))
      return {};
  }
  const QPoint cell = cursor;
  cursor.rx() += cellWidth;
  shelfHeight = std::max(shelfHeight, cellHeight);
  const QRect target(cell + QPoint(1, 1), image.size());
  {
    QPainter painter(&atlas);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(target.topLeft(), image);
  }
  dirtyRect = dirtyRect.isNull() ? target : dirtyRect.united(target);
  const auto side = static_cast<float>(atlas.width());
  MapBgfxHudSprite entry;
  entry.valid = true;
  entry.uMin = static_cast<float>(target.left()) / side;
  entry.vMin = static_cast<float>(target.top()) / side;
  // Uses left plus width because QRect::right() is one pixel less.
  entry.uMax = static_cast<float>(target.left() + target.width()) / side;
  entry.vMax = static_cast<float>(target.top() + target.height()) / side;
  entry.width = logicalSize.width();
  entry.height = logicalSize.height();
  return entry;
}

}  // namespace velto::map
