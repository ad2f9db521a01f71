#pragma once

// Entity icons of the editor overlay as sprites of the HUD text cache's atlas, at a requested
// size and with the selection or simulation-error glow baked in, remembered per cache generation;
// and the textures of the globe's tank and reservoir models.

#include <velto/app/infrastructure_entity.h>
#include <velto/map/map_bgfx_hud_canvas.h>

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>

#include <cstdint>

namespace velto::map {

class MapBgfxHudTextCache;

enum class MapBgfxEditorHighlight : std::uint8_t {
  None = 0,
  Selected = 1,
  Error = 2,
  SelectedError = 3,
  StaleError = 4,
  SelectedStaleError = 5,
};

// An icon whose sprite is not valid means no icon. width and height leave out the glow margin.
struct MapBgfxEditorIcon {
  MapBgfxHudSprite sprite;
  double width = 0.0;
  double height = 0.0;
  double glowMargin = 0.0;
};

class MapBgfxEditorIcons {
public:
  static constexpr double kGlowMargin = 9.0;

  MapBgfxEditorIcon icon(MapBgfxHudTextCache* cache, app::InfrastructureEntity kind, const QString& iconPath,
                         int size, MapBgfxEditorHighlight highlight);
  MapBgfxEditorIcon typeIcon(MapBgfxHudTextCache* cache, app::InfrastructureEntity kind,
                             const QString& iconPath, int size, MapBgfxEditorHighlight highlight);
  const QImage& source(const QString& path);
  int memoSize() const { return static_cast<int>(memo.size()); }

  static QImage tinted(const QImage& image, const QColor& colour);

private:
  QHash<QString, QImage> sources;
  QHash<quint64, MapBgfxEditorIcon> memo;
  const MapBgfxHudTextCache* memoCache = nullptr;
  std::uint64_t memoGeneration = 0;
};

// Premultiplied RGBA8888; null when the resource does not load.
QImage mapGlobeTankAlbedoImage();
QImage mapGlobeReservoirAlbedoImage();

}  // namespace velto::map
