// The HUD's drawn controls: panel frame, push button, combo box, slider, compass, joystick, zoom
// buttons, the globe controls and the gesture hint.

#include <velto/map/map_bgfx_hud.h>

#include <velto/map/map_bgfx_hud_text_cache.h>

#include "map_bgfx_hud_draw.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velto::map {

using hud::disc;
using hud::drawText;
using hud::outline;
using hud::ring;
using hud::snap;
using hud::withAlpha;

namespace {

double radians(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}

// Moves a point k units along the direction (ux, uy). A negative k goes the opposite way, which
// the needles and arrowheads below use to get both corners of a base from one perpendicular.
MapBgfxHudPoint offset(MapBgfxHudPoint c, double ux, double uy, double k) {
  return {c.x + ux * k, c.y + uy * k};
}

}  // namespace

// The factor is Qt's percentage: 112 divides the HSV value by 1.12. The alpha byte is taken from
// the input and the other three from the result, so a translucent colour stays exactly as
// translucent.
std::uint32_t MapBgfxHud::darker(std::uint32_t argb, int factor) {
  const QColor colour = QColor::fromRgba(argb).darker(factor);
  return (colour.rgba() & 0x00FFFFFFU) | (argb & 0xFF000000U);
}

// Works as darker() does, but 106 multiplies the HSV value by 1.06. The input's alpha is kept here
// too.
std::uint32_t MapBgfxHud::lighter(std::uint32_t argb, int factor) {
  const QColor colour = QColor::fromRgba(argb).lighter(factor);
  return (colour.rgba() & 0x00FFFFFFU) | (argb & 0xFF000000U);
}

// A null canvas skips the painting, yet the rect is still appended to panelRects. The list is
// emptied at the start of a drawing pass, so it describes the current layout and does not grow
// from frame to frame.
void MapBgfxHud::drawPanel(MapBgfxHudCanvas* canvas, const MapBgfxHudRect& rect, const Palette& palette) {
  if (canvas != nullptr) {
    canvas->fillRoundedRect(rect, 4.0, palette.panel);
    outline(canvas, rect, 4.0, palette.mid);
  }
  panelRects.append(rect);
}

// Paints a button for its current state and registers its hit box. An empty label leaves the face
// blank, and callers then paint an icon or a colour preview over it, so they must draw that after
// this call.
void MapBgfxHud::drawButton(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const MapBgfxHudRect& rect,
                            const QString& label, Target target, bool enabled, bool checked,
                            const Palette& palette, const QString& tooltip) {
  std::uint32_t fill = palette.button;
  std::uint32_t textColour = palette.disabledText;
  // Checked wins over the other states: such a button keeps the highlight colours even when it is
  // disabled, hovered or pressed. The darker pressed fill needs hover as well, so dragging off a
  // held button returns it to its plain fill.
  if (checked) {
    fill = palette.highlight;
    textColour = palette.highlightedText;
  } else if (enabled) {
    textColour = palette.buttonText;
    if (hover == target)
      fill = pressed == target ? darker(palette.button, 112) : lighter(palette.button, 106);
  }
  if (canvas != nullptr) {
    canvas->fillRoundedRect(rect, 3.0, fill);
    outline(canvas, rect, 3.0, palette.mid);
    if (!label.isEmpty()) {
      const QSizeF size = textSize(label, font);
      drawText(canvas, cache, rect.x + (rect.width - size.width()) / 2.0,
               rect.y + (rect.height - size.height()) / 2.0, label, font, textColour);
    }
  }
  // The box is added outside the canvas test and also for a disabled button, which passes its
  // state along in the enabled argument.
  addHitBox(rect, target, enabled, Cursor::PointingHand, tooltip);
}

// Draws the closed combo box of one legend section; the open list is painted later by
// comboPopup(). The canvas must not be null here, unlike in drawButton().
void MapBgfxHud::drawCombo(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const MapBgfxHudRect& rect,
                           int section, const Palette& palette) {
  const Target target{Element::LegendCombo, section, -1};
  const bool open = section == openComboSection;
  std::uint32_t fill = palette.button;
  if (open)
    fill = darker(palette.button, 106);
  else if (hover == target)
    fill = lighter(palette.button, 106);
  canvas->fillRoundedRect(rect, 3.0, fill);
  outline(canvas, rect, 3.0, open ? palette.highlight : palette.mid);

  QString label;
  // A section outside 0 to 2, or a current index outside the labels, leaves the label empty. The
  // frame, arrow and hit box are still produced. The text may use the width less 26: 6 of margin
  // on its own side and 20 on the side of the arrow.
  if (section >= 0 && section <= 2) {
    const LegendSection& s = legend.sections[static_cast<std::size_t>(section)];
    if (s.current >= 0 && s.current < s.labels.size())
      label = hud::elided(s.labels[s.current], font, rect.width - 26.0, rightToLeft);
  }
  if (!label.isEmpty()) {
    const QSizeF size = textSize(label, font);
    const double x = rightToLeft ? rect.x + rect.width - 6.0 - size.width() : rect.x + 6.0;
    drawText(canvas, cache, x, rect.y + (rect.height - size.height()) / 2.0, label, font, palette.buttonText);
  }
  // The arrow is centred 10 units from the edge opposite the text and is 8 wide, so it covers
  // units 6 to 14 and keeps a gap of 6 to the longest label.
  const double ax = rightToLeft ? rect.x + 10.0 : rect.x + rect.width - 10.0;
  const double ay = rect.y + rect.height / 2.0;
  canvas->fillTriangle({ax - 4.0, ay - 2.0}, {ax + 4.0, ay - 2.0}, {ax, ay + 2.0}, palette.buttonText);
  addHitBox(rect, target, true, Cursor::PointingHand);
}

// Stacks a top text, a 74-unit track and two lower texts in a column. The slider index is used
// unchecked on globe.sliders and sliderRects, so the caller must pass a valid one; globeControls()
// passes 0 to 3.
void MapBgfxHud::drawSlider(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const MapBgfxHudRect& rect,
                            int slider, const Palette& palette) {
  const Target target{Element::GlobeSlider, -1, slider};
  const GlobeSlider& data = globe.sliders[static_cast<std::size_t>(slider)];
  // One text row: the rounded-up font height plus one unit of spacing. globeControls() works out
  // the column's height from the same arithmetic, so a change here must be matched there.
  const double b = std::ceil(agHeight(font)) + 1.0;
  const double top = rect.y + 3.0 + b;
  const auto centred = [&](const QString& text, double y) {
    if (!text.isEmpty())
      drawText(canvas, cache, rect.x + (rect.width - textSize(text, font).width()) / 2.0, y, text, font,
               palette.text);
  };
  centred(data.topText, rect.y + 3.0);
  // The stored rect equals the hit box added below. Both must keep the 74 units that the knob's
  // travel is based on.
  sliderRects[static_cast<std::size_t>(slider)] = {rect.x, top, rect.width, 74.0};
  const double cx = std::round(rect.x + rect.width / 2.0);
  canvas->fillRoundedRect({cx - 2.0, top + 5.0, 4.0, 64.0}, 2.0, withAlpha(palette.mid, 0xA0));
  // A NaN or infinite fraction is drawn as 0, because clamp alone would let a NaN through to the
  // knob's position.
  const double fraction = std::isfinite(data.fraction) ? std::clamp(data.fraction, 0.0, 1.0) : 0.0;
  // The knob's top edge travels 64 units, with 1 at the top. A fraction of 0.25 puts it at top +
  // 48; 0 puts it at top + 64, where the 10-unit knob ends exactly at the bottom of the 74-unit
  // track. Its centre thus runs along the groove from end to end.
  const double ky = top + (1.0 - fraction) * 64.0;
  std::uint32_t fill = palette.button;
  // Pressed is tested without hover, unlike in drawButton(), so the knob stays highlighted while a
  // drag leaves the track sideways.
  if (pressed == target)
    fill = palette.highlight;
  else if (hover == target)
    fill = lighter(palette.button, 106);
  const MapBgfxHudRect knob{cx - 9.0, ky, 18.0, 10.0};
  canvas->fillRoundedRect(knob, 3.0, fill);
  outline(canvas, knob, 3.0, palette.mid);
  addHitBox({rect.x, top, rect.width, 74.0}, target, true, Cursor::Arrow, data.tooltip);
  centred(data.bottomText, top + 75.0);
  centred(data.valueText, top + 75.0 + b);
}

// Draws a dial that turns with the globe's yaw inside the 82 by 82 box at (x, y). Shadow, face,
// ticks, letters, needles and hub are painted from back to front, so their order matters.
void MapBgfxHud::drawCompass(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, double x, double y,
                             const Palette& palette) {
  const Target target{Element::Compass, -1, -1};
  const MapBgfxHudPoint c{x + 41.0, y + 41.0};
  const double theta = std::isfinite(globe.yawDeg) ? globe.yawDeg : 0.0;
  const double t = radians(theta);
  // (nx, ny) is the screen direction of north, with y pointing down, and (ex, ey) is that of east,
  // a quarter turn clockwise from it. A yaw of 0 gives north (0, -1) and east (1, 0); a yaw of 90
  // gives north (1, 0), so north lies to the right.
  const double nx = std::sin(t);
  const double ny = -std::cos(t);
  const double ex = std::cos(t);
  const double ey = std::sin(t);

  compassRect = {x, y, 82.0, 82.0};
  panelRects.append(compassRect);
  disc(canvas, c.x, c.y + 1.5, 38.5, 64, 0x55000000U);
  std::uint32_t face = withAlpha(palette.base, 0xF5);
  if (pressed == target)
    face = withAlpha(darker(palette.base, 106), 0xF5);
  else if (hover == target)
    face = withAlpha(lighter(palette.base, 103), 0xF5);
  disc(canvas, c.x, c.y, 38.5, 64, face);
  ring(canvas, c.x, c.y, 38.5, 37.3, 64, palette.mid);
  ring(canvas, c.x, c.y, 33.5, 32.5, 64, withAlpha(palette.mid, 0x82));

  // A tick every 15 degrees. Those at multiples of 90 start at radius 25 and are thicker, those at
  // the odd multiples of 45 start at 27, and the rest at 29. They share the outer radius of 32, so
  // importance shows as length inwards.
  for (int k = 0; k < 24; ++k) {
    const double a = radians(15.0 * k + theta);
    const double ux = std::sin(a);
    const double uy = -std::cos(a);
    const bool major = k % 6 == 0;
    const double r = major ? 25.0 : (k % 3 == 0 ? 27.0 : 29.0);
    canvas->line(c.x + r * ux, c.y + r * uy, c.x + 32.0 * ux, c.y + 32.0 * uy, major ? 1.5 : 1.0,
                 major ? palette.text : palette.mid);
  }

  // The offsets are for a dial with north up. The loop below rotates them with the yaw.
  struct Letter {
    QString text;
    double dx;
    double dy;
    bool north;
  };
  const Letter letters[] = {{tr("N"), 0.0, -21.5, true},
                            {tr("E"), 23.5, 0.0, false},
                            {tr("S"), 0.0, 20.5, false},
                            {tr("W"), -23.5, 0.0, false}};
  for (const Letter& letter : letters) {
    if (letter.text.isEmpty())
      continue;
    // Rotates the letter's centre but not its glyph, so the letters stay upright. At a yaw of 90
    // the N offset (0, -21.5) becomes (21.5, 0), to the right of the centre.
    const double px = c.x + letter.dx * ex - letter.dy * ey;
    const double py = c.y + letter.dx * ey + letter.dy * ex;
    const QSizeF size = textSize(letter.text, boldFont);
    drawText(canvas, cache, px - size.width() / 2.0, py - size.height() / 2.0, letter.text, boldFont,
             letter.north ? palette.highlight : palette.text);
  }

  // The two needles have their bases 4 units beyond the centre, on the side away from their tips,
  // so they overlap in the middle. The hub is painted after them to cover the crossing.
  const MapBgfxHudPoint base = offset(c, nx, ny, -4.0);
  canvas->fillTriangle(offset(c, nx, ny, 11.5), offset(base, ex, ey, 5.0), offset(base, ex, ey, -5.0),
                       palette.highlight);
  const MapBgfxHudPoint southBase = offset(c, nx, ny, 4.0);
  canvas->fillTriangle(offset(c, nx, ny, -19.5), offset(southBase, ex, ey, 4.0),
                       offset(southBase, ex, ey, -4.0), palette.mid);
  disc(canvas, c.x, c.y, 3.5, 12, palette.window);
  ring(canvas, c.x, c.y, 3.5, 2.5, 12, palette.text);
  // This pointer does not use the rotated directions. It stays at the top of the screen, and the
  // heading is read where the turning dial passes it.
  canvas->fillTriangle({c.x, c.y - 37.5}, {c.x - 4.0, c.y - 31.5}, {c.x + 4.0, c.y - 31.5}, palette.text);
  addHitBox(compassRect, target, true, Cursor::PointingHand,
            tr("Compass\nClick: animate back to north\nDrag or mouse wheel: rotate map"));
}

QString MapBgfxHud::joystickTooltip() const {
  QString text =
      tr("Pan joystick\nPress and push the mouse: the map pans in that direction,\nfaster the further "
         "you push. Release to stop. Mouse wheel: zoom.\n\nKeys:");
  // With no key configured a line shows just the arrow, as in "Up: ↑"; with the key W it reads
  // "Up: W, ↑". The texts go to arg() in one call, so a percent sign inside a key name is not
  // replaced again.
  const auto line = [&](const QString& name, const QString& key, const QString& arrow) {
    text += key.isEmpty() ? QStringLiteral("\n%1: %2").arg(name, arrow)
                          : QStringLiteral("\n%1: %2, %3").arg(name, key, arrow);
  };
  line(tr("Up"), navigationKeys.panUp, QStringLiteral("\u2191"));
  line(tr("Down"), navigationKeys.panDown, QStringLiteral("\u2193"));
  line(tr("Left"), navigationKeys.panLeft, QStringLiteral("\u2190"));
  line(tr("Right"), navigationKeys.panRight, QStringLiteral("\u2192"));
  text += tr("\nFaster: hold Shift");
  return text;
}

// Draws the joystick in the top corner at the line end, which is the left one in right-to-left
// layouts, and registers its rect. The canvas is passed on to helpers and also used directly, so
// it must not be null.
void MapBgfxHud::joystickControl(MapBgfxHudCanvas* canvas, const FrameInputs& inputs,
                                 const Palette& palette) {
  const double w = inputs.size.width();
  // 88 is the 76-unit size plus a 12-unit margin: a width of 800 gives x = 712. A very narrow view
  // falls back to the left margin.
  const double x = rightToLeft ? 12.0 : std::max(w - 88.0, 12.0);
  joystickRect = {x, 12.0, 76.0, 76.0};
  panelRects.append(joystickRect);
  const MapBgfxHudPoint c{x + 38.0, 50.0};
  disc(canvas, c.x, 51.5, 35.5, 64, 0x55000000U);
  disc(canvas, c.x, c.y, 35.5, 64, palette.panel);
  ring(canvas, c.x, c.y, 35.5, 34.3, 64, palette.mid);

  // While the joystick is not held its stored value is ignored, so the knob rests in the centre
  // and the arrows follow the keyboard alone.
  const QPointF j = joystickActive ? joystick : QPointF();
  const QPointF k = keyboardPan;
  struct Arrow {
    double ox;
    double oy;
    double strength;
  };
  // Each arrow takes the stronger of keyboard and joystick in its direction, with negative y
  // meaning up. A joystick y of -0.5 with no key gives 0.5 for up, which passes the 0.3 threshold
  // below, and 0 for down. Opposite inputs light both arrows.
  const Arrow arrows[] = {{0.0, -1.0, -std::min(k.y(), j.y())},
                          {1.0, 0.0, std::max(k.x(), j.x())},
                          {0.0, 1.0, std::max(k.y(), j.y())},
                          {-1.0, 0.0, -std::min(k.x(), j.x())}};
  for (const Arrow& a : arrows) {
    const double px = -a.oy;
    const double py = a.ox;
    const MapBgfxHudPoint inner = offset(c, a.ox, a.oy, 24.5);
    canvas->fillTriangle(offset(c, a.ox, a.oy, 31.5), offset(inner, px, py, 6.0), offset(inner, px, py, -6.0),
                         a.strength > 0.3 ? palette.highlight : palette.mid);
  }

  const Target target{Element::Joystick, -1, -1};
  // A deflection of 1 moves the knob 18 units. With its radius of 13 it then reaches 31, inside
  // the base's 35.5. The deflection is not limited here, so it has to arrive no longer than 1 for
  // that to hold.
  const MapBgfxHudPoint q{c.x + 18.0 * j.x(), c.y + 18.0 * j.y()};
  std::uint32_t knob = palette.button;
  if (joystickActive)
    knob = darker(palette.button, 112);
  else if (hover == target)
    knob = lighter(palette.button, 106);
  disc(canvas, q.x, q.y + 1.0, 13.0, 39, 0x46000000U);
  disc(canvas, q.x, q.y, 13.0, 39, knob);
  ring(canvas, q.x, q.y, 13.0, 11.8, 39, joystickActive ? palette.highlight : palette.mid);
  ring(canvas, q.x, q.y, 8.0, 7.0, 24, withAlpha(palette.mid, 0x6E));
  addHitBox(joystickRect, target, true, Cursor::PointingHand, joystickTooltip());
}

// Places the zoom panel under the joystick. It repeats the joystick's position arithmetic instead
// of reading joystickRect, so the two have to be changed together.
void MapBgfxHud::zoomButtons(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const FrameInputs& inputs,
                             const Palette& palette) {
  const double w = inputs.size.width();
  // The extra 15 centres the 46-unit panel below the 76-unit joystick. In right-to-left layouts
  // the same sum is 12 + 15 = 27.
  const double x = rightToLeft ? 27.0 : std::floor(std::max(w - 88.0, 12.0) + 15.0);
  // The top of 96 is the joystick's lower edge at 88 plus a gap of 8. The height of 84 holds two
  // buttons of 34, a gap of 4 and 6 units of padding above and below.
  zoomPanelRect = {x, 96.0, 46.0, 84.0};
  drawPanel(canvas, zoomPanelRect, palette);
  struct Button {
    Element element;
    double y;
    const QImage* image;
    QString key;
    QString name;
    QString keyText;
  };
  const Button buttons[] = {
      {Element::ZoomIn, 102.0, &zoomInImage, QStringLiteral("zoom-in"), tr("Zoom in"), navigationKeys.zoomIn},
      {Element::ZoomOut, 140.0, &zoomOutImage, QStringLiteral("zoom-out"), tr("Zoom out"),
       navigationKeys.zoomOut}};
  for (const Button& b : buttons) {
    const MapBgfxHudRect rect{x + 6.0, b.y, 34.0, 34.0};
    const QString tooltip = b.name + tr("\nMouse wheel over the joystick or here: zoom\n\nKey: %1")
                                         .arg(b.keyText.isEmpty() ? tr("none") : b.keyText);
    drawButton(canvas, cache, rect, {}, {b.element, -1, -1}, true, false, palette, tooltip);
    // A missing icon skips the sprite alone; the button has already been drawn and stays
    // clickable.
    if (b.image->isNull())
      continue;
    const MapBgfxHudSprite sprite = cache->image(b.key, *b.image, QSizeF(28.0, 28.0));
    // The negated comparisons also reject a NaN size, which a plain "<= 0" test would accept.
    if (!sprite.valid || !(sprite.width > 0.0) || !(sprite.height > 0.0))
      continue;
    canvas->sprite({snap(rect.x + 3.0, *cache) - sprite.originX, snap(rect.y + 3.0, *cache) - sprite.originY,
                    sprite.width, sprite.height},
                   sprite, 0xFFFFFFFFU);
  }
}

// The heading is the negated yaw, brought into 0 up to but not including 360. A yaw of -50 gives
// 50, and (50 + 22.5) / 45 rounds down to 1, so the text is NE with 50 degrees. A yaw that is not
// finite reads as north.
QString MapBgfxHud::compassHeadingText(double yawDeg) {
  double hd = std::fmod(-(std::isfinite(yawDeg) ? yawDeg : 0.0), 360.0);
  if (hd < 0.0)
    hd += 360.0;
  // Adding 360 to a tiny negative remainder can round to exactly 360, which this folds back to 0.
  if (hd >= 360.0)
    hd -= 360.0;
  const QString cardinals[] = {tr("N"), tr("NE"), tr("E"), tr("SE"), tr("S"), tr("SW"), tr("W"), tr("NW")};
  // Half a sector is added so that each name is centred on its direction. At 350 the quotient is
  // 8.28, and the modulo turns 8 back into north. The degrees need their own modulo, as 359.7
  // rounds to 360.
  const int index = static_cast<int>(std::floor((hd + 22.5) / 45.0)) % 8;
  const int degrees = static_cast<int>(std::round(hd)) % 360;
  return QStringLiteral("%1  %2\u00B0").arg(cardinals[index]).arg(degrees);
}

// Lays out the sliders, mode buttons, compass and scale bar along the bottom edge. Each group's x
// is derived from the one before, so a width changed early shifts everything after it;
// right-to-left layouts run from the right edge instead.
void MapBgfxHud::globeControls(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache,
                               const FrameInputs& inputs, const Palette& palette) {
  // Cleared before the early return, so an inactive globe leaves no compass rect from an earlier
  // frame.
  compassRect = {};
  if (!globe.active)
    return;
  const double w = inputs.size.width();
  const double h = inputs.size.height();
  const double th = agHeight(font);
  const double bh = buttonHeight(*cache);

  // Covers the three text rows and the track of drawSlider(). With a font height of 14.2 it is 3 *
  // 15 + 83 = 128, of which the column uses 126.
  const double sh = 3.0 * std::ceil(th) + 83.0;
  const double x = rightToLeft ? std::max(w - 242.0, 12.0) : 12.0;
  const double y = std::max(h - 18.0 - sh, 12.0);
  drawPanel(canvas, {x, y, 230.0, sh + 6.0}, palette);
  for (int i = 0; i < 4; ++i) {
    // Only the slot is mirrored. The index i still names the same slider, so targets and data do
    // not change with the layout direction.
    const int slot = rightToLeft ? 3 - i : i;
    drawSlider(canvas, cache, {x + 3.0 + 56.0 * slot, y + 3.0, 56.0, sh}, i, palette);
  }

  const QString modes[] = {tr("X-Ray"), tr("Hide"), tr("Solid")};
  double m = 0.0;
  // The widest label sets one width for the three buttons, so they line up in translations too.
  for (const QString& mode : modes)
    m = std::max(m, std::ceil(textSize(mode, font).width() + 20.0));
  const double px = rightToLeft ? x - 12.0 - m : x + 234.0;
  const double py = std::max(h - 24.0 - 3.0 * bh, 12.0);
  drawPanel(canvas, {px, py, m + 8.0, 3.0 * bh + 12.0}, palette);
  const QString modeTip = tr(
      "Underground network display\nX-Ray: show actual underground pipe sections with a distinct pattern.\n"
      "Hide: let terrain hide the network normally.\nSolid: show the network through terrain without an "
      "underground pattern.");
  for (int i = 0; i < 3; ++i) {
    drawButton(canvas, cache, {px + 4.0, py + 4.0 + i * (bh + 2.0), m, bh}, modes[i],
               {Element::UndergroundMode, -1, i}, true, i == globe.undergroundMode, palette, modeTip);
  }

  const QString heading = compassHeadingText(globe.yawDeg);
  const QSizeF headingSize = textSize(heading, font);
  // The column is at least as wide as the 82-unit compass. A longer heading widens it, and the
  // compass is then centred in it.
  const double cw = std::max(std::ceil(headingSize.width() + 12.0), 82.0);
  const double cx0 = rightToLeft ? px - 8.0 - cw : px + m + 16.0;
  const double eh = std::ceil(th) + 10.0;
  const double cy0 = std::max(h - 97.0 - eh, 12.0);
  drawCompass(canvas, cache, cx0 + (cw - 82.0) / 2.0, cy0, palette);
  drawPanel(canvas, {cx0, cy0 + 85.0, cw, eh}, palette);
  drawText(canvas, cache, cx0 + (cw - headingSize.width()) / 2.0,
           cy0 + 85.0 + (eh - headingSize.height()) / 2.0, heading, font, palette.text);

  double sx = rightToLeft ? cx0 - 124.0 : cx0 + cw + 8.0;
  double sy = std::max(h - 54.0, 12.0);
  // If the 116 units reserved for the scale bar do not fit between the 12-unit margins, it moves
  // to the line start, 50 units above the highest of the other three groups.
  if (sx < 12.0 || sx + 116.0 > w - 12.0) {
    sy = std::max(std::min({cy0, py, y}) - 50.0, 12.0);
    sx = rightToLeft ? std::max(w - 128.0, 12.0) : 12.0;
  }
  drawScalePanel(canvas, cache, sx, sy, globe.scaleBar, palette);
}

// With no modifier name configured, the text leaves out how to stop instead of showing a gap in
// the sentence.
QString MapBgfxHud::gestureText() const {
  switch (navigationGesture) {
    case NavigationGesture::Orbit:
      return navigationKeys.orbitModifier.isEmpty()
                 ? tr("Orbiting around the terrain at the crosshair")
                 : tr("Orbiting around the terrain at the crosshair. Release %1 to stop.")
                       .arg(navigationKeys.orbitModifier);
    case NavigationGesture::MiddleButtonOrbit:
      return tr("Orbiting around the terrain at the crosshair. Release the middle mouse button to stop.");
    case NavigationGesture::LookAround:
      return navigationKeys.lookModifier.isEmpty()
                 ? tr("Looking around from the camera")
                 : tr("Looking around from the camera. Release %1 to stop.").arg(navigationKeys.lookModifier);
    default:
      return {};  // an unknown gesture shows no hint
  }
}

// Shows the current gesture centred at the bottom while the globe is active. It paints its box
// directly, not through drawPanel(), so the hint enters neither panelRects nor the hit boxes.
void MapBgfxHud::gestureHint(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const FrameInputs& inputs,
                             const Palette& palette) {
  if (!globe.active || navigationGesture == NavigationGesture::None)
    return;
  const QString text = gestureText();
  if (text.isEmpty())
    return;
  const QSizeF size = textSize(text, font);
  const double bw = std::ceil(size.width() + 12.0);
  const double bhh = std::ceil(size.height() + 12.0);
  // A text wider than the view starts at the left margin and runs out on the right, so its
  // beginning stays readable.
  const double bx = std::max(std::floor((inputs.size.width() - bw) / 2.0), 12.0);
  const double by = std::max(inputs.size.height() - 12.0 - bhh, 12.0);
  const MapBgfxHudRect box{bx, by, bw, bhh};
  canvas->fillRoundedRect(box, 4.0, palette.panel);
  outline(canvas, box, 4.0, palette.mid);
  drawText(canvas, cache, bx + 6.0, by + 6.0, text, font, palette.text);
}

}  // namespace velto::map
