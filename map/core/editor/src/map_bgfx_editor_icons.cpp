// Editor icons rasterised with their glow into the HUD atlas, and the globe model textures.

#include <velto/map/map_bgfx_editor_icons.h>
#include <velto/map/map_bgfx_hud_text_cache.h>
#include <velto/map/map_entity_pixmap_renderer.h>
#include <velto/map/map_image_conversion.h>

#include <QPainter>

#include <cmath>

namespace velto::map {

namespace {

QImage premultipliedRgba(const QString& path) {
  QImage image(path);
  if (image.isNull()) {
    return image;
  }
  return convertedImage(image, QImage::Format_RGBA8888_Premultiplied);
}

}  // namespace

MapBgfxEditorIcon MapBgfxEditorIcons::icon(MapBgfxHudTextCache* cache, app::InfrastructureEntity kind,
                                           const QString& iconPath, int size,
                                           MapBgfxEditorHighlight highlight) {
  if (cache == nullptr || size <= 0) {
    return {};
  }
  if (cache != memoCache || cache->generation != memoGeneration) {
    memo.clear();
    memoCache = cache;
    memoGeneration = cache->generation;
  }
  const quint64 key = static_cast<quint64>(static_cast<quint32>(size)) |
                      (static_cast<quint64>(static_cast<std::uint8_t>(highlight)) << 32U) |
                      (static_cast<quint64>(static_cast<std::uint8_t>(kind)) << 40U);
  if (iconPath.isEmpty()) {
    if (const auto it = memo.constFind(key); it != memo.constEnd()) {
      return *it;
    }
  }
  const MapBgfxEditorIcon result = typeIcon(cache, kind, iconPath, size, highlight);
  // An icon whose rasterisation reset the atlas belongs to the new generation's first frame only.
  if (iconPath.isEmpty() && result.sprite.valid && cache->generation == memoGeneration) {
    memo.insert(key, result);
  }
  return result;
}

MapBgfxEditorIcon MapBgfxEditorIcons::typeIcon(MapBgfxHudTextCache* cache, app::InfrastructureEntity kind,
                                               const QString& iconPath, int size,
                                               MapBgfxEditorHighlight highlight) {
  MapBgfxEditorIcon result;
  if (cache == nullptr || size <= 0) {
    return result;
  }
  const QString path = iconPath.isEmpty() ? MapEntityPixmapRenderer::pixmapPathForEntity(kind) : iconPath;
  const QImage& image = source(path);
  if (image.isNull() || image.width() <= 0) {
    return result;
  }
  const double height = std::max(std::round(static_cast<double>(image.height()) * size / image.width()), 1.0);
  const double margin = highlight == MapBgfxEditorHighlight::None ? 0.0 : kGlowMargin;
  const QSizeF atlasSize(size + 2.0 * margin, height + 2.0 * margin);
  const QString key = QStringLiteral("E|%1|%2|%3").arg(path).arg(size).arg(static_cast<int>(highlight));
  result.width = size;
  result.height = height;
  result.glowMargin = margin;
  result.sprite = cache->cachedImage(key, atlasSize);
  if (result.sprite.valid) {
    return result;
  }

  const double ratio = cache->devicePixelRatio;
  const int sw = std::max(static_cast<int>(std::round(size * ratio)), 1);
  const int sh = std::max(static_cast<int>(std::round(height * ratio)), 1);
  const int m = static_cast<int>(std::round(margin * ratio));
  const QImage scaled = image.scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QImage canvas(sw + 2 * m, sh + 2 * m, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const auto pass = [&](const QColor& colour, const auto& offsets) {
      const QImage glow = tinted(scaled, colour);
      painter.save();
      painter.setOpacity(0.8);
      for (const auto& [ox, oy] : offsets) {
        painter.drawImage(QPointF(m + ox * ratio, m + oy * ratio), glow);
      }
      painter.restore();
    };
    const QColor blue(0x00, 0xBE, 0xFF);
    const QColor red(0xFF, 0x00, 0x00);
    const QColor grey(0x80, 0x80, 0x80);
    switch (highlight) {
      case MapBgfxEditorHighlight::Selected:
        pass(blue, MapEntityPixmapRenderer::glowOffsets);
        break;
      case MapBgfxEditorHighlight::Error:
        pass(red, MapEntityPixmapRenderer::glowOffsets);
        break;
      case MapBgfxEditorHighlight::StaleError:
        pass(grey, MapEntityPixmapRenderer::glowOffsets);
        break;
      case MapBgfxEditorHighlight::SelectedError:
        pass(blue, MapEntityPixmapRenderer::outerGlowOffsets);
        pass(red, MapEntityPixmapRenderer::glowOffsets);
        break;
      case MapBgfxEditorHighlight::SelectedStaleError:
        pass(blue, MapEntityPixmapRenderer::outerGlowOffsets);
        pass(grey, MapEntityPixmapRenderer::glowOffsets);
        break;
      case MapBgfxEditorHighlight::None:
        break;
    }
    painter.drawImage(QPointF(m, m), scaled);
  }
  result.sprite = cache->image(key, canvas, atlasSize);
  return result;
}

const QImage& MapBgfxEditorIcons::source(const QString& path) {
  if (const auto it = sources.constFind(path); it != sources.constEnd()) {
    return *it;
  }
  QImage loaded(path);
  if (!loaded.isNull()) {
    loaded = convertedImage(loaded, QImage::Format_ARGB32_Premultiplied);
  }
  // A failed load is kept as a null image, so a missing file is tried once.
  return *sources.insert(path, loaded);
}

QImage MapBgfxEditorIcons::tinted(const QImage& image, const QColor& colour) {
  QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
  result.fill(Qt::transparent);
  QPainter painter(&result);
  painter.drawImage(0, 0, image);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(result.rect(), colour);
  return result;
}

QImage mapGlobeTankAlbedoImage() {
  return premultipliedRgba(QStringLiteral(":/map-3d/tank_albedo.png"));
}

QImage mapGlobeReservoirAlbedoImage() {
  return premultipliedRgba(QStringLiteral(":/map-3d/reservoir_albedo.png"));
}

}  // namespace velto::map
