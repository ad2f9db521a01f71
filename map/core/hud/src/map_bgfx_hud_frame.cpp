// The HUD frame: the order of drawing, the crosshair, the GPS marker, the top row of activity
// panels, the tool bar, the two popups and the tooltip.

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

// Builds one frame. The layout direction is stored first because the drawing methods read it. The
// two timed updates run here and not in buildOnce(), so a repeated pass does not run them twice
// for the same time.
void MapBgfxHud::build(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const FrameInputs& inputs,
                       const Palette& palette) {
  if (canvas == nullptr || cache == nullptr)
    return;
  rightToLeft = inputs.layoutDirection == Qt::RightToLeft;
  updateMeshPanel(inputs.timeSeconds);
  updateHelpCard(inputs.timeSeconds);
  canvas->clear();
  // Cleared before drawing, so that a set flag afterwards means the atlas was reset during this
  // very pass. There is a single repeat, which limits a frame to two passes.
  cache->atlasReset = false;
  buildOnce(canvas, cache, inputs, palette);
  if (cache->atlasReset) {
    // Sprites placed before the reset point at discarded atlas space: draw once more.
    cache->atlasReset = false;
    canvas->clear();
    buildOnce(canvas, cache, inputs, palette);
  }
}

// Runs one complete pass. It can run twice in a frame, so the lists are emptied first; otherwise
// the second pass would register its boxes and panels again.
void MapBgfxHud::buildOnce(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const FrameInputs& inputs,
                           const Palette& palette) {
  hitBoxes.clear();
  panelRects.clear();
  // Has to be set before the first shape, and is read from the cache again in each pass.
  canvas->solidUv = cache->whiteUv;
  crosshair(canvas, cache, inputs);
  gpsMarker(canvas, inputs);
  scaleBar(canvas, cache, inputs, palette);
  activityPanels(canvas, cache, inputs, palette);
  topToolBar(canvas, cache, inputs, palette);
  joystickControl(canvas, inputs, palette);
  zoomButtons(canvas, cache, inputs, palette);
  globeControls(canvas, cache, inputs, palette);
  gestureHint(canvas, cache, inputs, palette);
  legendPanel(canvas, cache, inputs, palette);
  // The popups come after the panels so that they cover them. The tooltip is last: it lies on top
  // and looks up the control under the pointer, so the hit boxes of this pass have to be in place.
  comboPopup(canvas, cache, inputs, palette);
  paletteMenu(canvas, cache, inputs, palette);
  tooltipBox(canvas, cache, inputs, palette);
}

void MapBgfxHud::crosshair(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const FrameInputs& inputs) {
  const double w = inputs.size.width();
  const double h = inputs.size.height();
  // A null image has no width or height, so this test also keeps the divisions below from dividing
  // by zero.
  if (!crosshairImage.isNull()) {
    // Fits the image into 60 by 60 and keeps its proportions. An image of 120 by 80 gets min(0.5,
    // 0.75) = 0.5 and becomes 60 by 40; smaller ones are enlarged.
    const double scale = std::min(60.0 / crosshairImage.width(), 60.0 / crosshairImage.height());
    const QSizeF size(std::round(crosshairImage.width() * scale),
                      std::round(crosshairImage.height() * scale));
    const MapBgfxHudSprite sprite = cache->image(QStringLiteral("crosshair"), crosshairImage, size);
    if (sprite.valid) {
      // Rounding down keeps the cross on whole units when the view and the image differ by an odd
      // amount.
      canvas->sprite({std::floor((w - size.width()) / 2.0) - sprite.originX,
                      std::floor((h - size.height()) / 2.0) - sprite.originY, sprite.width, sprite.height},
                     sprite, 0xFFFFFFFFU);
    }
  }
}

// The GPS position on the 2D map, projected as the map's tiles are.
void MapBgfxHud::gpsMarker(MapBgfxHudCanvas* canvas, const FrameInputs& inputs) {
  if (inputs.view2d && gpsValid && inputs.worldSize > 0.0) {
    // Wraps any longitude into one turn, counted from the 180th meridian. A longitude of 190 gives
    // 370, then 10, and so 0.028 of the world's width; fmod keeps the sign, hence the correction
    // for negative results.
    double xn = std::fmod(gpsLongitude + 180.0, 360.0);
    if (xn < 0.0)
      xn += 360.0;
    xn /= 360.0;
    // The limit of the square Web Mercator world. Without it a latitude of 90 makes s equal to 1
    // and the logarithm below divides by zero.
    const double latitude = std::clamp(gpsLatitude, -85.05112878, 85.05112878);
    const double s = std::sin(latitude * std::numbers::pi / 180.0);
    // 0 is the northern edge, 0.5 the equator and 1 the southern edge, matching a y axis that
    // points down.
    const double yn = std::clamp(0.5 - std::log((1.0 + s) / (1.0 - s)) / (4.0 * std::numbers::pi), 0.0, 1.0);
    // Adds whole worlds to select the copy nearest to the centre. With xn = 0.02 and a centre of
    // 0.98 the rounding adds 1, so the marker lies 0.04 worlds to the right and not 0.96 to the
    // left. There is no such wrap for y.
    const double sx = (xn + std::round(inputs.centerX - xn) - inputs.centerX) * inputs.worldSize +
                      inputs.viewportWidth / 2.0;
    const double sy = (yn - inputs.centerY) * inputs.worldSize + inputs.viewportHeight / 2.0;
    hud::disc(canvas, sx, sy, 5.0, 15, 0xFFFF0000U);
    hud::ring(canvas, sx, sy, 5.5, 4.5, 17, 0xFF000000U);
  }
}

// The top row of activity panels, centred as one row; not mirrored.
void MapBgfxHud::activityPanels(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache,
                                const FrameInputs& inputs, const Palette& palette) {
  const double w = inputs.size.width();
  // A panel takes part as soon as something is active or queued, so the row disappears when both
  // counts are 0.
  const bool tiles = mapTileActive >= 1 || mapTileQueued >= 1;
  const bool terrain = terrainActive >= 1 || terrainQueued >= 1;
  const bool mesh = globe.active && meshPanelVisible;
  const QString tilesTitle = tr("Map tiles");
  const QString terrainTitle = tr("Terrain");
  const double t = inputs.timeSeconds;
  // The null canvas makes this a measuring call: the row can be centred only when its total width
  // is known. The later drawing call must receive the same title, counts and state, or the width
  // used here would not match the panel drawn.
  const double tilesWidth =
      tiles ? downloadPanel(nullptr, cache, 0, 0, tilesTitle, mapTileActive, mapTileQueued,
                            Element::CancelTileDownloads, mapTileCancelRequested, t, palette)
            : 0.0;
  const double terrainWidth =
      terrain ? downloadPanel(nullptr, cache, 0, 0, terrainTitle, terrainActive, terrainQueued,
                              Element::CancelTerrainDownloads, terrainCancelRequested, t, palette)
              : 0.0;
  const double meshWidth = mesh ? meshPanel(nullptr, cache, 0, 0, t, palette) : 0.0;
  const int shown = (tiles ? 1 : 0) + (terrain ? 1 : 0) + (mesh ? 1 : 0);
  if (shown > 0) {
    const double total = tilesWidth + terrainWidth + meshWidth;
    // One gap of 8 fewer than there are panels. Panels of 200 and 150 in a view of 800 take 358,
    // so the first starts at 221 and the second at 221 + 208 = 429. A row that is too wide starts
    // at 12.
    double x = std::max(12.0, std::floor((w - (total + 8.0 * (shown - 1))) / 2.0));
    if (tiles) {
      downloadPanel(canvas, cache, x, 12.0, tilesTitle, mapTileActive, mapTileQueued,
                    Element::CancelTileDownloads, mapTileCancelRequested, t, palette);
      x += tilesWidth + 8.0;
    }
    if (terrain) {
      downloadPanel(canvas, cache, x, 12.0, terrainTitle, terrainActive, terrainQueued,
                    Element::CancelTerrainDownloads, terrainCancelRequested, t, palette);
      x += terrainWidth + 8.0;
    }
    if (mesh)
      meshPanel(canvas, cache, x, 12.0, t, palette);
  }
}

// The top tool bar: fullscreen, the 2D and 3D switch, the globe's layers and its help.
void MapBgfxHud::topToolBar(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const FrameInputs& inputs,
                            const Palette& palette) {
  const double w = inputs.size.width();
  const double hb = buttonHeight(*cache);
  const QString text2d = QStringLiteral("2D");
  const QString text3d = QStringLiteral("3D");
  const QString wireframe = tr("wireframe");
  const QString map = tr("map");
  const QString hillshade = tr("hillshade");
  const double w2d = std::max(36.0, std::ceil(textSize(text2d, font).width() + 20.0));
  const double w3d = std::max(36.0, std::ceil(textSize(text3d, font).width() + 20.0));
  const double wWire = buttonWidth(*cache, wireframe);
  const double wMap = buttonWidth(*cache, map);
  const double wHill = buttonWidth(*cache, hillshade);
  // The bar is drawn before its buttons, so its width is added up in advance. Each branch must
  // list the same widths and gaps as the placing code below: 8 between groups, 4 within the layer
  // group.
  double c = hb;
  if (viewSwitchVisible && globe.active)
    c = hb + 8.0 + w2d + w3d + 8.0 + wWire + 4.0 + wMap + 4.0 + wHill + 8.0 + hb;
  else if (viewSwitchVisible)
    c = hb + 8.0 + w2d + w3d;
  else if (globe.active)
    c = hb + 8.0 + hb;
  const double panelWidth = c + 12.0;
  // Right-to-left layouts align the bar to the right edge, unless that would push its left edge to
  // the margin of 12 or beyond.
  const double panelLeft = rightToLeft && w - 12.0 - panelWidth > 12.0 ? w - 12.0 - panelWidth : 12.0;
  const MapBgfxHudRect bar{panelLeft, 12.0, panelWidth, hb + 12.0};
  drawPanel(canvas, bar, palette);
  const double top = bar.y + 6.0;
  double x = bar.x + 6.0;
  // Hands out the next rect and advances x, so calls must follow the reading order and gaps are
  // added to x between them. In right-to-left layouts the position is mirrored inside the bar: in
  // a bar of 100, a first button of 24 at offset 6 lands at offset 100 - 6 - 24 = 70.
  const auto place = [&](double width) {
    const double left = rightToLeft ? bar.x + bar.width - (x - bar.x) - width : x;
    const MapBgfxHudRect rect{left, top, width, hb};
    x += width;
    return rect;
  };

  // The label is empty because the icon is painted over the button just below. With no icon the
  // button is blank but still works.
  const MapBgfxHudRect full = place(hb);
  drawButton(canvas, cache, full, {}, {Element::Fullscreen, -1, -1}, true, false, palette,
             fullscreen ? tr("Leave the map fullscreen") : tr("Show the map fullscreen"));
  const QImage& icon = fullscreen ? fullscreenExitImage : fullscreenImage;
  if (!icon.isNull()) {
    const double side = std::floor(hb - 4.0);
    // The two icons have separate cache keys, so switching the fullscreen state does not ask for
    // one image under the other's name.
    const MapBgfxHudSprite sprite =
        cache->image(fullscreen ? QStringLiteral("fullscreen-exit") : QStringLiteral("fullscreen"), icon,
                     QSizeF(side, side));
    if (sprite.valid) {
      canvas->sprite(
          {snap(full.x + (full.width - side) / 2.0, *cache) - sprite.originX,
           snap(full.y + (full.height - side) / 2.0, *cache) - sprite.originY, sprite.width, sprite.height},
          sprite, 0xFFFFFFFFU);
    }
  }
  if (viewSwitchVisible) {
    x += 8.0;
    // The pair acts as one switch: view2d checks one button or the other. The 3D button is
    // disabled while no globe is available.
    drawButton(canvas, cache, place(w2d), text2d, {Element::View2d, -1, -1}, true, view2d, palette);
    drawButton(canvas, cache, place(w3d), text3d, {Element::View3d, -1, -1}, globeAvailable, !view2d,
               palette);
  }
  // The same condition as in the width calculation above. If the two differed, the buttons would
  // run out of the bar or leave a hole in it.
  if (viewSwitchVisible && globe.active) {
    x += 8.0;
    drawButton(canvas, cache, place(wWire), wireframe, {Element::TerrainWireframe, -1, -1}, true,
               globe.terrainWireframe, palette, tr("Draw the 3D globe terrain mesh as a wireframe."));
    x += 4.0;
    drawButton(canvas, cache, place(wMap), map, {Element::GlobeMapTiles, -1, -1}, true, globe.mapTiles,
               palette, tr("Draw map tiles as textures on the 3D globe surface."));
    x += 4.0;
    drawButton(canvas, cache, place(wHill), hillshade, {Element::TerrainHillshade, -1, -1}, true,
               globe.terrainHillshade, palette, tr("Shade the 3D terrain relief, lit from the north-west."));
  }
  if (globe.active) {
    x += 8.0;
    // The tooltip is left empty while the help is showing, and tooltipBox() draws nothing for an
    // empty text.
    drawButton(canvas, cache, place(hb), QStringLiteral("?"), {Element::GlobeHelp, -1, -1}, true, helpVisible,
               palette, helpVisible ? QString() : tr("Mouse and keyboard controls of the 3D map"));
    if (helpVisible)
      globeHelpCard(canvas, cache, inputs, bar, palette);
  }
}

// Draws the open list of one legend section, with a scroll bar when not all rows fit. The rects
// and the row count are reset before the early returns, so a closed list leaves none of them
// behind.
void MapBgfxHud::comboPopup(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const FrameInputs& inputs,
                            const Palette& palette) {
  comboPopupRect = {};
  comboTrackRect = {};
  comboThumbRect = {};
  comboVisibleRows = 0;
  const int s = openComboSection;
  if (s < 0 || s > 2)
    return;
  const LegendSection& section = legend.sections[static_cast<std::size_t>(s)];
  const int n = static_cast<int>(section.labels.size());
  const MapBgfxHudRect combo = comboRects[static_cast<std::size_t>(s)];
  // A combo box without a width has no place on the screen to attach the list to, and an empty
  // section has nothing to list.
  if (n < 1 || !(combo.width > 0.0))
    return;
  const double w = inputs.size.width();
  const double H = inputs.size.height();
  const double r = buttonHeight(*cache);
  // The rows plus a border of 1 above and below.
  double h = 2.0 + n * r;
  const double below = H - 2.0 - (combo.y + combo.height);
  const double above = combo.y - 2.0;
  int rows = n;
  double top = combo.y + combo.height;
  // Below the combo box is preferred, then above. If neither holds the whole list, the larger side
  // is used with fewer rows. With 20 rows of 24, 200 units below and 300 above, floor(298 / 24) =
  // 12 rows open upwards at a height of 290. At least one row is kept, however little space there
  // is.
  if (h <= below) {
    top = combo.y + combo.height;
  } else if (h <= above) {
    top = combo.y - h;
  } else {
    rows = std::clamp(static_cast<int>(std::floor((std::max(below, above) - 2.0) / r)), 1, n);
    h = rows * r + 2.0;
    top = below >= above ? combo.y + combo.height : combo.y - h;
  }
  // Keeps 2 units from both sides of the view; if the list is too wide for that, the left edge is
  // the one respected.
  const double left = std::max(std::min(combo.x, w - 2.0 - combo.width), 2.0);
  comboPopupRect = {left, top, combo.width, h};
  comboVisibleRows = rows;
  const int last = n - rows;
  // Centres the current row once and clears the request, so later frames keep the position the
  // user scrolled to. With current row 10 and 6 visible rows, the first row is 7.
  if (comboScrollToCurrent) {
    comboFirstRow = section.current - rows / 2;
    comboScrollToCurrent = false;
  }
  // Needed in each pass, not just after scrolling: a shorter list or a taller view lowers the last
  // allowed first row.
  comboFirstRow = std::clamp(comboFirstRow, 0, last);

  canvas->fillRect(comboPopupRect, palette.base);
  outline(canvas, comboPopupRect, 0.0, palette.mid);
  addHitBox(comboPopupRect, {Element::PopupPanel, s, 0});

  // The width reserved for the scroll bar, zero when every row is visible. It also serves as the
  // test for leaving early after the rows.
  const double d = rows < n ? 12.0 : 0.0;
  const bool hoverItem = hover.element == Element::ComboItem;
  for (int i = 0; i < rows; ++i) {
    const int k = comboFirstRow + i;
    const MapBgfxHudRect row{left + 1.0 + (rightToLeft ? d : 0.0), top + 1.0 + i * r, combo.width - 2.0 - d,
                             r};
    const Target target{Element::ComboItem, s, k};
    // While the pointer is on a list item the highlight follows it, otherwise it marks the current
    // entry, so two rows are not lit together.
    const bool lit = hoverItem ? hover == target : k == section.current;
    if (lit)
      canvas->fillRect(row, palette.highlight);
    // Shortened to the row's width less 6 units of padding on either side.
    const QString label = hud::elided(section.labels[k], font, row.width - 12.0, rightToLeft);
    const QSizeF size = textSize(label, font);
    const double tx = rightToLeft ? row.x + row.width - 6.0 - size.width() : row.x + 6.0;
    drawText(canvas, cache, tx, row.y + (r - size.height()) / 2.0, label, font,
             lit ? palette.highlightedText : palette.text);
    addHitBox(row, target, true, Cursor::PointingHand);
  }
  if (d == 0.0)
    return;

  const MapBgfxHudRect track{rightToLeft ? left + 1.0 : left + combo.width - 1.0 - d, top + 1.0, d, h - 2.0};
  canvas->fillRect(track, withAlpha(palette.text, 0x16));
  const double lineX = rightToLeft ? track.x + d - 0.5 : track.x + 0.5;
  canvas->line(lineX, track.y, lineX, track.y + track.height, 1.0, withAlpha(palette.mid, 0xA0));
  comboTrackRect = track;
  // Leaves 2 units free above and below the thumb.
  const double inner = track.height - 4.0;
  // The thumb shows the visible share. With 12 of 20 rows and an inner height of 284 it is 170.4
  // high. It does not shrink below 24, unless the track itself is smaller.
  const double thumbHeight = std::min(std::max(24.0, rows * inner / n), inner);
  // The first row maps to the top and the last allowed one to the bottom. In the same example the
  // last is 8, so a first row of 4 moves the thumb by 113.6 * 4 / 8 = 56.8.
  const double thumbTop = track.y + 2.0 + (inner - thumbHeight) * comboFirstRow / std::max(last, 1);
  comboThumbRect = {track.x + 2.5, thumbTop, d - 4.5, thumbHeight};
  const Target bar{Element::ComboScrollBar, s, -1};
  std::uint32_t thumb = withAlpha(palette.text, 0x5F);
  // A press anywhere on the bar highlights the thumb, but the hover colour needs the pointer to be
  // on the thumb itself, since the hit box covers the whole track.
  if (pressed == bar)
    thumb = palette.highlight;
  else if (hover == bar && hud::contains(comboThumbRect, pointerX, pointerY))
    thumb = withAlpha(palette.text, 0x96);
  canvas->fillRoundedRect(comboThumbRect, comboThumbRect.width / 2.0, thumb);
  addHitBox(track, bar);
}

// Draws the colour palette menu of one legend section. It is measured completely first, because
// the position and the frame depend on its size; the drawing below must then use up exactly the
// measured height.
void MapBgfxHud::paletteMenu(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const FrameInputs& inputs,
                             const Palette& palette) {
  const int s = openPaletteMenuSection;
  if (s < 0 || s > 2)
    return;
  const MapBgfxHudRect colourBar = rampBarRects[static_cast<std::size_t>(s)];
  const QList<LegendPaletteChoice>& choices = legend.paletteChoices;
  // The menu is attached to the section's colour bar, so without a bar on the screen there is
  // nothing to draw.
  if (!(colourBar.width > 0.0) || choices.isEmpty())
    return;
  const LegendRamp& ramp = legend.sections[static_cast<std::size_t>(s)].ramp;
  const double W = inputs.size.width();
  const double H = inputs.size.height();
  const double a = agHeight(font);
  const double g = std::ceil(a + 6.0);
  const double q = std::ceil(a + 8.0);
  double widest = 0.0;
  for (const LegendPaletteChoice& choice : choices)
    widest = std::max(widest, textSize(choice.name, font).width());
  const double e = std::ceil(widest + 8.0);
  const QString flip = tr("Flip");
  const double f = std::ceil(textSize(flip, font).width() + 20.0);
  // A heading is counted whenever the diverging flag changes between neighbours. Flags of false,
  // false, true give two. The list is not sorted here, so alternating flags repeat the headings;
  // the drawing loop uses the same test, which keeps the height right.
  int groups = 0;
  for (qsizetype i = 0; i < choices.size(); ++i) {
    if (i == 0 || choices[i].diverging != choices[i - 1].diverging)
      ++groups;
  }
  // The 160 is made up of 10 units at both sides, the 124-unit preview button and a gap of 8 on
  // either side of it.
  const double width = e + f + 160.0;
  // The 15 is made up of 4 units above the first row, 7 between the last row and the reset row,
  // and 4 below that.
  const double height = groups * g + 32.0 * static_cast<double>(choices.size()) + q + 15.0;
  const double anchorX = rightToLeft ? colourBar.x + colourBar.width + 7.0 - width : colourBar.x - 7.0;
  const double left = std::max(std::min(anchorX, W - 2.0 - width), 2.0);
  // Opens 4 units below the colour bar, or above it when the bottom would be passed. The limits
  // that follow keep the menu in view, and one that is too tall starts at 2.
  double anchorY = colourBar.y + colourBar.height + 4.0;
  if (H - 2.0 < anchorY + height)
    anchorY = colourBar.y - 4.0 - height;
  const double top = std::max(std::min(anchorY, H - 2.0 - height), 2.0);
  const MapBgfxHudRect menu{left, top, width, height};
  canvas->fillRoundedRect(menu, 2.0, palette.window);
  outline(canvas, menu, 2.0, palette.mid);
  addHitBox(menu, {Element::PopupPanel, s, 1});

  const double L = left + 10.0;
  const double R = left + width - 10.0;
  double y = top + 4.0;
  for (qsizetype i = 0; i < choices.size(); ++i) {
    const LegendPaletteChoice& choice = choices[i];
    if (i == 0 || choice.diverging != choices[i - 1].diverging) {
      const QString header = choice.diverging ? tr("Diverging") : tr("Sequential");
      const QSizeF size = textSize(header, font);
      const double hx = rightToLeft ? R - size.width() : L;
      drawText(canvas, cache, hx, y + (g - size.height()) / 2.0, header, font, palette.disabledText);
      // The half unit puts a line of width 1 in the middle of a unit row, so it is not spread over
      // two.
      const double ly = std::floor(g / 2.0 + y) + 0.5;
      if (rightToLeft)
        canvas->line(L, ly, hx - 8.0, ly, 1.0, palette.mid);
      else
        canvas->line(hx + size.width() + 8.0, ly, R, ly, 1.0, palette.mid);
      y += g;
    }
    if (!choice.name.isEmpty()) {
      const QSizeF size = textSize(choice.name, font);
      drawText(canvas, cache, rightToLeft ? R - size.width() : L, y + (32.0 - size.height()) / 2.0,
               choice.name, font, palette.text);
    }
    const auto index = static_cast<int>(i);
    // The columns run name, preview, flip from the line start; right-to-left layouts reverse them
    // between L and R.
    const double xu = rightToLeft ? L + f + 8.0 : R - f - 8.0 - 124.0;
    drawButton(canvas, cache, {xu, y + 3.0, 124.0, 26.0}, {}, {Element::PaletteChoice, s, index}, true,
               choice.palette == ramp.palette, palette, tr("Use %1 colors").arg(choice.name));
    if (!choice.colors.isEmpty()) {
      // The preview forces full opacity, so the menu's background does not tint translucent
      // palette colours.
      QList<std::uint32_t> colours;
      for (const std::uint32_t colour : choice.colors)
        colours.append(colour | 0xFF000000U);
      const MapBgfxHudRect preview{xu + 6.0, y + 8.0, 112.0, 16.0};
      canvas->fillHorizontalGradient(preview, 0.0, colours);
      outline(canvas, preview, 0.0, 0x78000000U);
    }
    const double xf = rightToLeft ? L : R - f;
    // Flip is shown as checked just on the row of the palette in use, as the flipped state belongs
    // to the section's ramp and not to a choice.
    drawButton(canvas, cache, {xf, y + 3.0, f, 26.0}, flip, {Element::PaletteFlip, s, index}, true,
               choice.palette == ramp.palette && ramp.flipped, palette, tr("Flip color direction"));
    y += 32.0;
  }
  // Lies within the 7 units between the last row and the reset row.
  const double ly = std::floor(3.5 + y) + 0.5;
  canvas->line(left + 4.0, ly, left + width - 4.0, ly, 1.0, palette.mid);
  const MapBgfxHudRect reset{left + 4.0, y + 7.0, width - 8.0, q};
  const Target resetTarget{Element::PaletteReset, s, -1};
  const bool lit = hover == resetTarget;
  if (lit)
    canvas->fillRect(reset, palette.highlight);
  const QString resetText = tr("Reset");
  const QSizeF size = textSize(resetText, font);
  drawText(canvas, cache, rightToLeft ? R - size.width() : L, reset.y + (q - size.height()) / 2.0, resetText,
           font, lit ? palette.highlightedText : palette.text);
  addHitBox(reset, resetTarget, true, Cursor::PointingHand);
}

void MapBgfxHud::tooltipBox(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const FrameInputs& inputs,
                            const Palette& palette) {
  // Reset first, so that it is true after a pass only if a tooltip is still waiting for its delay.
  tooltipPending = false;
  // No tooltip appears while a control is held down, so it does not cover a drag.
  if (!pointerInside || tooltipSuppressed || pressed.element != Element::None)
    return;
  // The tooltip needs the control found in this pass to be the hovered one; when the layout has
  // moved under a resting pointer the two can differ. No hit box is added afterwards, so the
  // pointer stays usable to the end.
  const HitBox* box = hitBoxAt(pointerX, pointerY);
  if (box == nullptr || box->target != hover || box->tooltip.isEmpty())
    return;
  const double now = inputs.timeSeconds;
  // A negative value means that the wait has not begun. The first suitable frame starts it, and
  // the text appears 0.7 seconds later on the frame's own clock.
  if (hoverSince < 0.0)
    hoverSince = now;
  if (now - hoverSince < 0.7) {
    tooltipPending = true;
    return;
  }
  const double W = inputs.size.width();
  const double H = inputs.size.height();
  QStringList lines = box->tooltip.split(QLatin1Char('\n'));
  const double lineHeight = agHeight(font);
  // The lower limit of 1 keeps the width positive in a very narrow view. Longer lines are
  // shortened one by one, before the box is measured.
  const double limit = std::max(1.0, W - 12.0);
  double widest = 0.0;
  for (QString& line : lines) {
    if (textSize(line, font).width() > limit)
      line = hud::elided(line, font, limit, rightToLeft);
    widest = std::max(widest, textSize(line, font).width());
  }
  const double width = std::ceil(widest + 8.0);
  const double height = std::ceil(static_cast<double>(lines.size()) * lineHeight + 8.0);
  double x = rightToLeft ? pointerX - 2.0 - width : pointerX + 2.0;
  // The inner maximum prevents the right-hand limit from falling below the left margin when the
  // box is wider than the view.
  x = std::round(std::max(std::min(x, std::max(2.0, W - 2.0 - width)), 2.0));
  // Sits 20 units below the pointer, or with its bottom edge 4 units above it if there is no room.
  // A box too tall for either starts at 2.
  double y = pointerY + 20.0;
  if (y + height > H - 2.0)
    y = std::max(pointerY - height - 4.0, 2.0);
  y = std::round(y);
  const MapBgfxHudRect rect{x, y, width, height};
  canvas->fillRect(rect, palette.toolTipBase);
  outline(canvas, rect, 0.0, palette.mid);
  double ly = y + 4.0;
  for (const QString& line : lines) {
    const double lx = rightToLeft ? x + width - 4.0 - textSize(line, font).width() : x + 4.0;
    drawText(canvas, cache, lx, ly, line, font, palette.toolTipText);
    ly += lineHeight;
  }
}

}  // namespace velto::map
