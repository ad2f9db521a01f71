// The HUD's legend panel: a metric combo per section, colour ramps with ticks and value labels,
// the ramp tooltip and the value swatch over a hovered colour bar.

#include <velto/map/map_bgfx_hud.h>

#include <velto/map/map_bgfx_hud_text_cache.h>

#include "map_bgfx_hud_draw.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace velto::map {

using hud::drawText;
using hud::outline;

namespace {

// Tests the two ends alone and not their order. Ramp labels, the bar fill and the hover swatch
// depend on it, because interpolating from an infinite or NaN end gives no usable value.
bool finiteRange(const MapBgfxHud::LegendRamp& ramp) {
  return std::isfinite(ramp.minimum) && std::isfinite(ramp.maximum);
}

// Value at tick k of n evenly spaced ticks. n must be at least 2, since the step divides by n - 1.
// For a ramp from 0 to 12 with n = 7, tick 1 gives 12 * 1 / 6 = 2.
double labelValue(const MapBgfxHud::LegendRamp& ramp, int k, int n) {
  return ramp.minimum + (ramp.maximum - ramp.minimum) * k / (n - 1);
}

}  // namespace

// Treats ends that differ by about one part in 10^12 as equal. Adding 1 keeps the tolerance from
// collapsing when an end is 0: for 0 and 1e-13 the scaled difference is about 0.1, below 1, so the
// range is uniform, while 0 and 1e-11 give about 10 and are not. A non-finite end returns false,
// so callers must check for finite values separately.
bool MapBgfxHud::uniformRange(double minimum, double maximum) {
  if (!std::isfinite(minimum) || !std::isfinite(maximum))
    return false;
  const double a = minimum + 1.0;
  const double b = maximum + 1.0;
  return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

// Formats to three significant digits in the default locale: 12.34 has p = 1 and gets one decimal,
// 12.3, while 0.05 has p = -2 and gets four, 0.0500. Magnitudes outside p = -2 to 2 use exponent
// notation, and non-finite values become a dash.
QString MapBgfxHud::formatLegendValue(double value) {
  const QLocale locale;
  if (!std::isfinite(value))
    return QStringLiteral("\u2014");
  // Zero must be handled before the logarithm, which would be minus infinity and has no valid
  // conversion to int.
  if (value == 0.0)
    return locale.toString(0.0, 'f', 2);
  const int p = static_cast<int>(std::floor(std::log10(std::abs(value))));
  if (p >= -2 && p <= 2) {
    const int d = 2 - p;
    const double scale = std::pow(10.0, d);
    // Rounding can push a value into a fourth digit. 999.7 has p = 2 and would print as 1000, so
    // it falls through to exponent notation instead.
    if (std::abs(std::round(value * scale) / scale) < 1000.0)
      return locale.toString(value, 'f', d);
  }
  return locale.toString(value, 'e', 2);
}

// Blends linearly between neighbouring colours spaced evenly along the ramp. With three colours,
// fraction 0.75 gives t = 1.5, halfway between colours 1 and 2. An empty ramp yields opaque grey,
// a non-finite fraction counts as 0, and the result is forced opaque.
std::uint32_t MapBgfxHud::rampColor(const LegendRamp& ramp, double fraction) {
  const auto n = ramp.colors.size();
  if (n == 0)
    return 0xFF808080U;
  const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
  const double t = clamped * static_cast<double>(n - 1);
  // At fraction 1, i is already the last index. Limiting j as well keeps the lookup inside the
  // list and blends the last colour with itself.
  const auto i = std::min(static_cast<qsizetype>(std::floor(t)), n - 1);
  const auto j = std::min(i + 1, n - 1);
  const std::uint32_t c0 = ramp.colors[i] | 0xFF000000U;
  const std::uint32_t c1 = ramp.colors[j] | 0xFF000000U;
  return MapBgfxHudCanvas::interpolateArgb(c0, c1, t - static_cast<double>(i)) | 0xFF000000U;
}

// Takes the name of the first palette choice that matches. Without a match the name stays empty
// and the tooltip is still built.
QString MapBgfxHud::rampTooltip(const LegendRamp& ramp) const {
  QString name;
  for (const LegendPaletteChoice& choice : legend.paletteChoices) {
    if (choice.palette == ramp.palette) {
      name = choice.name;
      break;
    }
  }
  if (ramp.flipped)
    name = tr("%1 \u00B7 flipped").arg(name);
  // The space belongs to the unit, so a ramp without one leaves no gap after its numbers.
  const QString unit = ramp.unit.isEmpty() ? QString() : QStringLiteral(" %1").arg(ramp.unit);
  return tr("Minimum: %1%3\nMaximum: %2%3\nColors: %4\nClick to choose colors")
      .arg(formatLegendValue(ramp.minimum), formatLegendValue(ramp.maximum), unit, name);
}

// Picks the largest of 7, 5 or 3 labels that fits without crowding. With labels 40 wide including
// slack, a gap of 6 and a bar of 300, seven labels fail because the second would start at 30,
// before 46; five start at 0, 55, 130, 205 and 260 and fit.
int MapBgfxHud::rampLabelCount(const MapBgfxHudTextCache& /*cache*/, const LegendRamp& ramp,
                               double barWidth) const {
  // These ranges have no row of numbers to fit, so the tick count stays at the maximum.
  if (!finiteRange(ramp) || uniformRange(ramp.minimum, ramp.maximum))
    return 7;
  const double gap = std::max(6.0, textSize(QStringLiteral("  "), smallFont).width());
  for (const int n : {7, 5, 3}) {
    bool fits = true;
    double previousEnd = 0.0;
    for (int k = 0; k < n && fits; ++k) {
      const double w = textSize(formatLegendValue(labelValue(ramp, k, n)), smallFont).width() + 2.0;
      double left = barWidth * k / (n - 1) - w / 2.0;
      // The outer labels are pinned to the bar's ends rather than centred on their ticks.
      // drawRampLabels places them the same way, so a change here must be made there too.
      if (k == 0)
        left = 0.0;
      else if (k == n - 1)
        left = barWidth - w;
      if (k == 0 && w > barWidth)
        fits = false;
      if (left < 0.0 || left + w > barWidth)
        fits = false;
      if (k > 0 && left < previousEnd + gap)
        fits = false;
      previousEnd = left + w;
    }
    if (fits)
      return n;
  }
  // Three is the floor, returned even when the labels do not fit, which also keeps n - 1 above
  // zero for callers.
  return 3;
}

void MapBgfxHud::drawRampLabels(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache,
                                const MapBgfxHudRect& /*row*/, const MapBgfxHudRect& bar,
                                const LegendRamp& ramp, bool uniform, const Palette& palette) {
  const int n = rampLabelCount(*cache, ramp, bar.width);
  const double bottom = bar.y + bar.height;
  for (int k = 0; k < n; ++k) {
    const double x = bar.x + bar.width * k / (n - 1);
    canvas->line(x, bottom + 2.0, x, bottom + 6.0, 1.0, palette.text);
  }
  const double top = bottom + 8.0;
  // A uniform ramp keeps its ticks but gets a single centred caption, as separate labels would
  // repeat the same number.
  if (uniform) {
    const QString text = tr("%1 \u00B7 uniform").arg(formatLegendValue(ramp.minimum));
    drawText(canvas, cache, bar.x + (bar.width - textSize(text, smallFont).width()) / 2.0, top, text,
             smallFont, palette.text);
    return;
  }
  for (int k = 0; k < n; ++k) {
    const QString text = formatLegendValue(labelValue(ramp, k, n));
    const double w = textSize(text, smallFont).width();
    double x = bar.x + bar.width * k / (n - 1) - w / 2.0;
    if (k == 0)
      x = bar.x;
    else if (k == n - 1)
      x = bar.x + bar.width - w;
    drawText(canvas, cache, x, top, text, smallFont, palette.text);
  }
}

void MapBgfxHud::drawRampRow(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const MapBgfxHudRect& row,
                             int section, const Palette& palette) {
  const LegendRamp& ramp = legend.sections[static_cast<std::size_t>(section)].ramp;
  const MapBgfxHudRect bar{row.x + 7.0, row.y + 4.0, row.width - 14.0, 16.0};
  // Stored for drawHoverSwatch, which runs after the rows and looks the bar up by section.
  rampBarRects[static_cast<std::size_t>(section)] = bar;
  const bool finite = finiteRange(ramp);
  const bool uniform = uniformRange(ramp.minimum, ramp.maximum);
  const QString tooltip = rampTooltip(ramp);
  addHitBox(row, {Element::LegendRampRow, section, -1}, true, Cursor::Arrow, tooltip);
  addHitBox(bar, {Element::LegendRampBar, section, -1}, true, finite ? Cursor::Cross : Cursor::Arrow,
            tooltip);
  if (finite) {
    // A flat fill covers ranges with nothing to spread and ramps with fewer than two colours; an
    // empty list comes out as rampColor's grey.
    if (uniform || ramp.colors.size() <= 1) {
      canvas->fillRoundedRect(bar, 4.0, rampColor(ramp, 0.5));
    } else {
      // The copy forces full opacity, so the bar matches the colours rampColor gives the swatch.
      QList<std::uint32_t> colours;
      colours.reserve(ramp.colors.size());
      for (const std::uint32_t c : ramp.colors)
        colours.append(c | 0xFF000000U);
      canvas->fillHorizontalGradient(bar, 4.0, colours);
    }
    outline(canvas, bar, 4.0, palette.mid);
    drawRampLabels(canvas, cache, row, bar, ramp, uniform, palette);
    return;
  }
  canvas->fillRoundedRect(bar, 4.0, palette.alternateBase);
  outline(canvas, bar, 4.0, palette.mid);
  const QString text = tr("No finite values");
  const QSizeF size = textSize(text, font);
  drawText(canvas, cache, row.x + (row.width - size.width()) / 2.0,
           row.y + (row.height - size.height()) / 2.0, text, font, palette.text);
}

void MapBgfxHud::legendPanel(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const FrameInputs& inputs,
                             const Palette& palette) {
  // Cleared before the early returns, so a hidden or too narrow legend leaves no rectangles from a
  // previous frame.
  legendPanelRect = {};
  comboRects = {};
  rampBarRects = {};
  if (!legend.visible)
    return;
  const double width = inputs.size.width();
  const double height = inputs.size.height();
  const double w = std::min(width - 24.0, 380.0);
  if (w < 54.0)
    return;
  const double c = comboHeight(*cache);
  int ramps = 0;
  for (const LegendSection& section : legend.sections)
    ramps += section.ramp.visible ? 1 : 0;
  // Padding of 7 at top and bottom, three combos, 54 per visible ramp, and a gap of 4 between
  // neighbouring items. With c = 24 and two ramps that is 14 + 72 + 108 + 16 = 210. The loop below
  // must advance by the same amounts.
  const double h = 14.0 + 3.0 * c + 54.0 * ramps + 4.0 * (2 + ramps);
  // Sits at the right edge, or at the left for right-to-left layouts, and falls back to the
  // 12-pixel margin when space runs out. A view 1000 wide puts a 380-wide panel at 608.
  const double left = !rightToLeft && width - w - 12.0 > 12.0 ? width - w - 12.0 : 12.0;
  const double top = height - h - 12.0 > 12.0 ? height - h - 12.0 : 12.0;
  legendPanelRect = {left, top, w, h};
  drawPanel(canvas, legendPanelRect, palette);
  double y = top + 7.0;
  const double rowLeft = left + 7.0;
  const double rowWidth = w - 14.0;
  for (int s = 0; s < 3; ++s) {
    const MapBgfxHudRect combo{rowLeft, y, rowWidth, c};
    comboRects[static_cast<std::size_t>(s)] = combo;
    drawCombo(canvas, cache, combo, s, palette);
    y += c + 4.0;
    if (legend.sections[static_cast<std::size_t>(s)].ramp.visible) {
      drawRampRow(canvas, cache, {rowLeft, y, rowWidth, 54.0}, s, palette);
      y += 54.0 + 4.0;
    }
  }
  drawHoverSwatch(canvas, cache, palette);
}

void MapBgfxHud::drawHoverSwatch(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache,
                                 const Palette& palette) {
  const int s = hover.index;
  // The index range is checked here because s selects from the section and rectangle arrays below.
  if (hover.element != Element::LegendRampBar || s < 0 || s > 2 || popupOpen() ||
      pressed.element != Element::None || !pointerInside)
    return;
  const LegendRamp& ramp = legend.sections[static_cast<std::size_t>(s)].ramp;
  const MapBgfxHudRect& bar = rampBarRects[static_cast<std::size_t>(s)];
  // The pointer is tested again against the bar laid out in this frame. An empty bar must be
  // refused before the division by its width.
  if (!ramp.visible || !finiteRange(ramp) || bar.isEmpty() || !hud::contains(bar, pointerX, pointerY))
    return;
  const bool uniform = ramp.minimum == ramp.maximum || uniformRange(ramp.minimum, ramp.maximum);
  const double t = std::clamp((pointerX - bar.x) / bar.width, 0.0, 1.0);
  const double marker = std::round(bar.x + bar.width * t);
  const double low = legendPanelRect.x + 2.0;
  const double high = legendPanelRect.x + legendPanelRect.width - 96.0 - 2.0;
  // std::clamp needs low <= high, which fails once the panel is narrower than 100 pixels; the
  // swatch then starts at low.
  const double left = low > high ? low : std::clamp(marker - 48.0, low, high);
  double top = std::round(bar.y) - 52.0 - 4.0;
  // The swatch prefers to sit 4 pixels above the bar and flips below when that would leave the
  // panel. A bar at y = 100 puts it at 44, or at 120 if the panel starts lower than 42.
  if (top < legendPanelRect.y + 2.0)
    top = std::round(bar.y) + std::round(bar.height) + 4.0;
  const MapBgfxHudRect swatch{left, top, 96.0, 52.0};
  canvas->fillRoundedRect(swatch, 4.0, rampColor(ramp, uniform ? 0.5 : t));
  outline(canvas, swatch, 4.0, palette.mid);
  const QString text =
      formatLegendValue(uniform ? ramp.minimum : ramp.minimum + (ramp.maximum - ramp.minimum) * t);
  const QSizeF size = textSize(text, valueFont);
  const double x = left + (96.0 - size.width()) / 2.0;
  const double y = top + (52.0 - size.height()) / 2.0;
  // A translucent dark copy offset by one pixel keeps the white value readable on light ramp
  // colours.
  drawText(canvas, cache, x + 1.0, y + 1.0, text, valueFont, 0xB4000000U);
  drawText(canvas, cache, x, y, text, valueFont, 0xFFFFFFFFU);
}

}  // namespace velto::map
