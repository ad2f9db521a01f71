#pragma once

// HUD text, halo text and scaled images, rasterised once each into one square RGBA atlas
// (premultiplied) with an opaque white block for solid fills. Entries are packed on shelves
// and never evicted one by one: a full atlas is reset as a whole, which raises `generation`
// and sets `atlasReset` so that a running frame build starts over once.

#include <velto/map/map_bgfx_hud_canvas.h>

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <array>
#include <cstdint>

namespace velto::map {

class MapBgfxHudTextCache {
public:
  explicit MapBgfxHudTextCache(int size);

  // Transparent atlas with the white block, no entries, the whole atlas dirty.
  void reset();
  // Non-finite or non-positive ratios count as 1; a real change resets the atlas.
  void setDevicePixelRatio(double ratio);
  // Non-finite values or values not above 1 count as 96; a real change resets the atlas.
  void setLogicalDpi(double dpi);

  static QSizeF measure(const QString& text, const QFont& font);
  // Lines split at line feeds, empty lines kept.
  static QSizeF measureBlock(const QString& text, const QFont& font);

  MapBgfxHudSprite text(const QString& text, const QFont& font);
  MapBgfxHudSprite haloText(const QString& text, const QFont& font, std::uint32_t textArgb,
                            std::uint32_t haloArgb, double haloRadius);
  static QString haloKey(const QString& text, const QFont& font, std::uint32_t textArgb,
                         std::uint32_t haloArgb, double haloRadius);
  bool containsText(const QString& text, const QFont& font) const;
  bool containsHaloText(const QString& text, const QFont& font, std::uint32_t textArgb,
                        std::uint32_t haloArgb, double haloRadius) const;
  // The atlas area, borders included, that a halo text of this logical block size takes.
  double haloTextFootprint(QSizeF blockSize, double haloRadius) const;

  MapBgfxHudSprite image(const QString& key, const QImage& image, QSizeF logicalSize);
  // Never rasterises: an invalid entry when the image is not cached.
  MapBgfxHudSprite cachedImage(const QString& key, QSizeF logicalSize) const;

  // Packs an image (device pixels) with a 1-pixel transparent border; resets once when full.
  MapBgfxHudSprite store(const QImage& image, QSizeF logicalSize);
  // The shelf step for a cell of exactly w × h, without border and without reset.
  bool allocate(int width, int height, QPoint& out);

  QImage atlas;
  QHash<QString, MapBgfxHudSprite> entries;
  QRect dirtyRect;
  double devicePixelRatio = 1.0;
  double logicalDpi = 96.0;
  QPoint cursor;
  int shelfHeight = 0;
  std::array<float, 2> whiteUv{0.0F, 0.0F};
  std::uint64_t generation = 0;
  bool atlasReset = false;

private:
  bool fits(int width, int height);
  // A transparent image at the cache's logical DPI and device pixel ratio.
  QImage paintTarget(int width, int height, QImage::Format format) const;
};

}  // namespace velto::map
