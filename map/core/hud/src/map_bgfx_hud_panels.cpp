// The HUD's information panels: the scale bar, the card of 3D map controls, the download
// activity panels and the terrain mesh progress panel.

#include <velto/map/map_bgfx_hud.h>

#include <velto/map/map_bgfx_hud_text_cache.h>

#include "map_bgfx_hud_draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velto::map {

using hud::drawText;
using hud::outline;
using hud::snap;
using hud::withAlpha;

namespace {

// One sweep of the running block per 1.25 seconds, back and forth.
double runningPhase(double t) {
  // Negative or non-finite times count as 0, so the block rests at its start instead of being
  // placed at a NaN position.
  const double p = std::max(std::isfinite(t) ? t : 0.0, 0.0) * 0.8;
  double q = std::fmod(p, 2.0);
  // Folds the second half of each cycle back to make the return sweep: t = 2 gives p = 1.6, and
  // the result is 0.4.
  if (q >= 1.0)
    q = 2.0 - q;
  return q;
}

}  // namespace

// Measures the ground under a horizontal stretch of 104 pixels at the middle of the view, since
// map scale varies with latitude. Both ends become longitude and latitude, and scaleProvider turns
// them into the bar to draw. Writing the size test as a negated comparison also rejects NaN.
void MapBgfxHud::scaleBar(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const FrameInputs& inputs,
                          const Palette& palette) {
  if (!inputs.view2d || !scaleProvider || !(inputs.worldSize > 0.0))
    return;
  const double w = inputs.size.width();
  const double h = inputs.size.height();
  const double x0 = std::max(std::floor((w - 104.0) / 2.0), 0.0);
  const double row = std::floor(h / 2.0);
  // Inverse Web Mercator: the centre is a fraction of the world and worldSize is the world's width
  // in pixels. With centerX and centerY at 0.5, the middle of the view maps to longitude 0 and
  // latitude 0.
  const auto geographic = [&](double x, double& longitude, double& latitude) {
    longitude = ((x - w / 2.0) / inputs.worldSize + inputs.centerX) * 360.0 - 180.0;
    const double yn = (row - h / 2.0) / inputs.worldSize + inputs.centerY;
    latitude = std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * yn))) * 180.0 / std::numbers::pi;
  };
  double lon0 = 0.0;
  double lat0 = 0.0;
  double lon1 = 0.0;
  double lat1 = 0.0;
  geographic(x0, lon0, lat0);
  geographic(x0 + 104.0, lon1, lat1);
  const ScaleBar bar = scaleProvider(lon0, lat0, lon1, lat1, 104.0);
  // 128 is the panel's 116 width plus a margin of 12, and 54 below is its 42 height plus the same
  // margin. In a small view the panel stops at 12 rather than sliding off the top or left.
  const double x = rightToLeft ? std::max(w - 128.0, 12.0) : 12.0;
  drawScalePanel(canvas, cache, x, std::max(h - 54.0, 12.0), bar, palette);
}

void MapBgfxHud::drawScalePanel(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, double x, double y,
                                const ScaleBar& bar, const Palette& palette) {
  // Nothing is drawn for an invalid bar, and the negated comparison also catches a NaN length.
  if (!bar.valid || !(bar.pixels > 0.0))
    return;
  // Not a blocking panel: the map keeps pointer input under the scale.
  const MapBgfxHudRect panel{x, y, 116.0, 42.0};
  canvas->fillRoundedRect(panel, 4.0, palette.panel);
  outline(canvas, panel, 4.0, palette.mid);
  if (!bar.text.isEmpty()) {
    const QSizeF size = textSize(bar.text, scaleFont);
    drawText(canvas, cache, x + (116.0 - size.width()) / 2.0, y + 2.0 + (18.0 - size.height()) / 2.0,
             bar.text, scaleFont, palette.text);
  }
  // The limit of 104 leaves 6 pixels on each side of the 116-wide panel. A length of 80.4 is drawn
  // as 80 and starts 18 pixels in.
  const double len = std::clamp(std::round(bar.pixels), 1.0, 104.0);
  const double bx = x + std::floor((116.0 - len) / 2.0);
  const double by = y + 36.0;
  // The baseline runs one pixel past both ends to meet the outer edges of the end ticks, which are
  // 2 wide and centred on the ends.
  canvas->line(bx - 1.0, by, bx + len + 1.0, by, 2.0, palette.text);
  canvas->line(bx, by - 6.0, bx, by + 1.0, 2.0, palette.text);
  canvas->line(bx + len, by - 6.0, bx + len, by + 1.0, 2.0, palette.text);
}

// Builds rows from the current key bindings and leaves out those with no key, so the card's height
// varies with the bindings. Drag and wheel rows are always present.
QList<MapBgfxHud::HelpRow> MapBgfxHud::globeHelpRows() const {
  const NavigationKeys& k = navigationKeys;
  QStringList pan;
  // The order up, left, down, right makes W, A, S and D bindings read in their familiar sequence.
  for (const QString* key : {&k.panUp, &k.panLeft, &k.panDown, &k.panRight}) {
    if (!key->isEmpty())
      pan.append(*key);
  }
  QStringList zoom;
  for (const QString* key : {&k.zoomIn, &k.zoomOut}) {
    if (!key->isEmpty())
      zoom.append(*key);
  }
  QList<HelpRow> rows{{tr("Left drag"), tr("Pan the map")}, {tr("Mouse wheel"), tr("Zoom to the crosshair")}};
  if (!k.orbitModifier.isEmpty())
    rows.append(
        {tr("Hold %1, move mouse").arg(k.orbitModifier), tr("Orbit around the terrain at the crosshair")});
  rows.append({tr("Middle drag"), tr("Orbit around the terrain at the crosshair")});
  if (!k.lookModifier.isEmpty())
    rows.append({tr("Hold %1, move mouse").arg(k.lookModifier), tr("Look around from the camera")});
  if (!pan.isEmpty()) {
    rows.append({pan.join(QLatin1Char(' ')), tr("Pan")});
    rows.append({tr("Shift + pan keys"), tr("Pan faster")});
  }
  if (!zoom.isEmpty())
    rows.append({zoom.join(QStringLiteral(" / ")), tr("Zoom")});
  return rows;
}

// Measures the rows first, because the action column starts 12 pixels after the widest key text
// and the panel must be drawn before the text on it.
void MapBgfxHud::globeHelpCard(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache,
                               const FrameInputs& inputs, const MapBgfxHudRect& anchor,
                               const Palette& palette) {
  const QList<HelpRow> rows = globeHelpRows();
  const QString title = tr("3D map controls");
  const QString footer = tr("Keys: Settings > Keyboard Shortcuts");
  const double lh = agHeight(font);
  double kw = 0.0;
  double aw = 0.0;
  for (const HelpRow& row : rows) {
    kw = std::max(kw, textSize(row.keys, boldFont).width());
    aw = std::max(aw, textSize(row.action, font).width());
  }
  const double cw = std::ceil(
      std::max({textSize(footer, font).width(), textSize(title, boldFont).width(), kw + 12.0 + aw}) + 12.0);
  // Must match the vertical steps used below. With a line height of 16 and seven rows it is 16 +
  // 12 + 4 + 126 + 2 + 16 = 176: the footer starts at 154, ends at 170 and keeps 6 pixels of
  // padding.
  const double ch = std::ceil(lh + 12.0 + 4.0 + static_cast<double>(rows.size()) * (2.0 + lh) + 2.0 + lh);
  const double w = inputs.size.width();
  const double y = anchor.y + anchor.height + 8.0;
  // Left-to-right, the card starts at the anchor and is pulled left if it would cross the right
  // margin. Right-to-left, it lines up with the anchor's right edge but stops at the left margin.
  const double x = rightToLeft ? std::max(anchor.x + anchor.width - cw, 12.0)
                               : std::min(std::max(w - 12.0 - cw, 12.0), anchor.x);
  drawPanel(canvas, {x, y, cw, ch}, palette);
  // column is the distance from the reading edge, so the same calls serve both directions;
  // right-to-left also subtracts the text width to find the left edge.
  const auto place = [&](const QString& text, const QFont& f, double column, double top,
                         std::uint32_t colour) {
    if (text.isEmpty())
      return;
    const double width = textSize(text, f).width();
    const double left = rightToLeft ? x + cw - 6.0 - column - width : x + 6.0 + column;
    drawText(canvas, cache, left, top, text, f, colour);
  };
  place(title, boldFont, 0.0, y + 6.0, palette.text);
  double ry = y + 6.0 + lh + 4.0;
  for (const HelpRow& row : rows) {
    place(row.keys, boldFont, 0.0, ry, palette.text);
    place(row.action, font, kw + 12.0, ry, palette.text);
    ry += 2.0 + lh;
  }
  place(footer, font, 0.0, ry + 2.0, palette.disabledText);
}

// Negative active counts show as 0, and the queued part is dropped when nothing waits. Counts of 3
// and 5 give both parts, joined by the dot.
QString MapBgfxHud::downloadStatusText(int active, int queued) {
  QString status = tr("%n active", nullptr, std::max(active, 0));
  if (queued > 0)
    status += tr(" \u00B7 %n queued", nullptr, queued);
  return status;
}

// Returns the panel's width. A null canvas makes this a pure measuring call that draws nothing and
// returns before the cache is dereferenced, so a caller can learn the width before choosing a
// position.
double MapBgfxHud::downloadPanel(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, double x, double y,
                                 const QString& title, int active, int queued, Element cancelElement,
                                 bool cancelling, double timeSeconds, const Palette& palette) {
  const QString status = downloadStatusText(active, queued);
  const QString cancel = tr("Cancel");
  const QSizeF titleSize = textSize(title, boldFont);
  const QSizeF statusSize = textSize(status, font);
  const double tw = titleSize.width();
  const double bw = std::ceil(20.0 + textSize(cancel, font).width());
  // The minimum of 82 reserves room for the status, so the panel keeps its width while short
  // counts change.
  const double slot = std::max(std::ceil(statusSize.width()), 82.0);
  // The drawing offsets below repeat these terms. With a title of 100, a slot of 82 and a button
  // of 60 the width is 331; the button then ends at 325, leaving the closing 6.
  const double width = std::ceil(8.0 + tw + 7.0 + 54.0 + 7.0 + slot + 7.0 + bw + 6.0);
  if (canvas == nullptr)
    return width;
  const double bh = buttonHeight(*cache);
  const double ph = std::ceil(std::max(bh, std::max({statusSize.height(), titleSize.height(), 10.0})) + 10.0);
  drawPanel(canvas, {x, y, width, ph}, palette);
  // Reflects an item's left edge p within the panel for right-to-left layouts. In a panel 331
  // wide, an item 100 wide at offset 8 moves to offset 223.
  const auto mirror = [&](double p, double w) { return rightToLeft ? x + width - (p - x) - w : p; };
  if (!title.isEmpty())
    drawText(canvas, cache, mirror(x + 8.0, tw), y + (ph - titleSize.height()) / 2.0, title, boldFont,
             palette.text);
  const double tx = snap(mirror(x + 15.0 + tw, 54.0), *cache);
  const double ty = snap(y + (ph - 10.0) / 2.0, *cache);
  canvas->fillRoundedRect({tx, ty, 54.0, 10.0}, 2.0, withAlpha(palette.mid, 0x6E));
  // The block is 21.6 wide and travels 32.4, which add up to the 54 of the track, so it touches
  // both ends without leaving it.
  canvas->fillRoundedRect({tx + 32.4 * runningPhase(timeSeconds), ty, 21.6, 10.0}, 2.0, palette.highlight);
  // Right-to-left text is pushed to the right of its slot, so spare room falls on the side away
  // from the title.
  const double sx = mirror(x + 15.0 + tw + 61.0, slot) + (rightToLeft ? slot - statusSize.width() : 0.0);
  drawText(canvas, cache, sx, y + (ph - statusSize.height()) / 2.0, status, font, palette.text);
  const MapBgfxHudRect button{snap(mirror(x + 15.0 + tw + 61.0 + slot + 7.0, bw), *cache),
                              snap(y + (ph - bh) / 2.0, *cache), bw, bh};
  // The button stays visible but disabled while a cancel is under way, so the layout does not
  // shift.
  drawButton(canvas, cache, button, cancel, {cancelElement, -1, -1}, !cancelling, false, palette);
  return width;
}

// Follows downloadPanel's convention: a null canvas returns the width without drawing.
double MapBgfxHud::meshPanel(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, double x, double y,
                             double timeSeconds, const Palette& palette) {
  const QString title = tr("Terrain mesh");
  const int done = std::max(globe.meshDone, 0);
  // Raising the total to at least done keeps the fraction at or below 1. Counts of 5 done out of 3
  // show as 5 / 5 with a full bar.
  const int total = std::max(globe.meshTotal, done);
  const QString progress = total > 0 ? QStringLiteral("%1 / %2").arg(done).arg(total) : tr("building\u2026");
  const QSizeF titleSize = textSize(title, boldFont);
  const QSizeF progressSize = textSize(progress, font);
  const double slot = std::max(std::ceil(progressSize.width()), 52.0);
  const double width = std::ceil(titleSize.width() + 8.0 + 7.0 + 72.0 + 7.0 + slot + 8.0);
  if (canvas == nullptr)
    return width;
  const double m = std::max(titleSize.height(), progressSize.height());
  // Text shorter than the 10-pixel track must not shrink the panel below the track plus 5 pixels
  // above and below.
  const double ph = m < 10.0 ? 20.0 : std::ceil(m + 10.0);
  drawPanel(canvas, {x, y, width, ph}, palette);
  const auto mirror = [&](double p, double w) { return rightToLeft ? x + width - (p - x) - w : p; };
  drawText(canvas, cache, mirror(x + 8.0, titleSize.width()), y + (ph - titleSize.height()) / 2.0, title,
           boldFont, palette.text);
  const double tx = snap(mirror(x + 15.0 + titleSize.width(), 72.0), *cache);
  const double ty = snap(y + (ph - 10.0) / 2.0, *cache);
  canvas->fillRoundedRect({tx, ty, 72.0, 10.0}, 2.0, withAlpha(palette.mid, 0x6E));
  // With no total there is no fraction to show, so a block 28.8 wide sweeps the 72-wide track.
  // This branch also keeps the division below away from zero.
  if (total == 0) {
    canvas->fillRoundedRect({tx + 43.2 * runningPhase(timeSeconds), ty, 28.8, 10.0}, 2.0, palette.highlight);
  } else if (done > 0) {
    // Starting from 72.0 keeps the arithmetic in floating point: 3 of 12 fills 18 pixels. With a
    // known total and nothing done, the track stays empty.
    canvas->fillRoundedRect({tx, ty, 72.0 * done / total, 10.0}, 2.0, palette.highlight);
  }
  const double px =
      mirror(x + 15.0 + titleSize.width() + 79.0, slot) + (rightToLeft ? slot - progressSize.width() : 0.0);
  drawText(canvas, cache, px, y + (ph - progressSize.height()) / 2.0, progress, font, palette.text);
  return width;
}

}  // namespace velto::map
