#pragma once

// Drawing helpers shared by the HUD's frame, controls, panels and legend.

#include <velto/map/map_bgfx_hud_canvas.h>
#include <velto/map/map_bgfx_hud_text_cache.h>

#include <QFont>
#include <QSizeF>
#include <QString>

#include <cstdint>

namespace velto::map::hud {

// A value on whole device pixels (halves away from zero).
double snap(double value, const MapBgfxHudTextCache& cache);
std::uint32_t withAlpha(std::uint32_t argb, std::uint32_t alpha);
// A text with its line-box top-left at (x, y); empty or unrasterisable texts draw nothing.
void drawText(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, double x, double y, const QString& text,
              const QFont& font, std::uint32_t argb);
QString elided(const QString& text, const QFont& font, double width, bool fromLeft);
// A filled circle of n points and a ring between two radii, both fanned from the first point.
void disc(MapBgfxHudCanvas* canvas, double cx, double cy, double radius, int count, std::uint32_t argb);
void ring(MapBgfxHudCanvas* canvas, double cx, double cy, double outer, double inner, int count,
          std::uint32_t argb);
void outline(MapBgfxHudCanvas* canvas, const MapBgfxHudRect& rect, double radius, std::uint32_t argb);
bool contains(const MapBgfxHudRect& rect, double x, double y);

}  // namespace velto::map::hud
