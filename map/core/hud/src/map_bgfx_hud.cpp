/*
 * Keeps the state of the map overlay and turns pointer input into commands for the host. Setters
 * store what is to be shown, addHitBox builds the list of sensitive areas, and the mouse methods
 * look up targets in it. mousePress records what was pressed, mouseMove drives drags from that
 * record and mouseRelease ends it, so the three need to see one gesture in that order. Drag steps,
 * joystick presses and slider resets wait in a queue for takeCommands, while a finished click is
 * handed back by mouseRelease itself. Opening one legend popup closes the other, and an open popup
 * gets the first say on a left press.
 */
#include <velto/map/map_bgfx_hud.h>

#include <velto/map/map_bgfx_hud_text_cache.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velto::map {

namespace {

// Left and top edges count as inside, right and bottom do not: with x 10 and width 20, 10 hits and
// 30 misses. Two boxes sharing an edge therefore never both match, and a NaN coordinate matches
// nothing.
bool contains(const MapBgfxHudRect& rect, double x, double y) {
  return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

std::uint32_t opaque(const QColor& color) {
  return color.rgba() | 0xFF000000U;
}

// Guards each use of a section number as an index into legend.sections. The value -1, which marks
// a closed popup, fails the test.
bool isSection(int index) {
  return index >= 0 && index <= 2;
}

int elementValue(MapBgfxHud::Element element) {
  return static_cast<int>(element);
}

}  // namespace

MapBgfxHud::Palette MapBgfxHud::Palette::fromQPalette(const QPalette& palette) {
  Palette out;
  // Takes the window colour but replaces its alpha with 0xDC, 220 of 255, so the map shines
  // through panels at about 14 percent. The other entries are forced to full alpha, whatever the
  // host palette holds.
  out.panel = (palette.color(QPalette::Window).rgba() & 0x00FFFFFFU) | 0xDC000000U;
  out.mid = opaque(palette.color(QPalette::Mid));
  out.text = opaque(palette.color(QPalette::Text));
  out.button = opaque(palette.color(QPalette::Button));
  out.buttonText = opaque(palette.color(QPalette::ButtonText));
  out.disabledText = opaque(palette.color(QPalette::Disabled, QPalette::ButtonText));
  out.highlight = opaque(palette.color(QPalette::Highlight));
  out.highlightedText = opaque(palette.color(QPalette::HighlightedText));
  out.window = opaque(palette.color(QPalette::Window));
  out.base = opaque(palette.color(QPalette::Base));
  out.alternateBase = opaque(palette.color(QPalette::AlternateBase));
  out.toolTipBase = opaque(palette.color(QPalette::ToolTipBase));
  out.toolTipText = opaque(palette.color(QPalette::ToolTipText));
  return out;
}

// Phase is 1 at the press, 2 for each move, 3 at the release and 0 for events without a gesture,
// such as a wheel turn. Command takes its fields in another order than these parameters, and a
// queued command never has flipped set.
void MapBgfxHud::queue(Action action, int index, double amount, int phase, int value, QPointF position) {
  commands.append(Command{action, index, value, false, amount, phase, position});
}

void MapBgfxHud::setFont(const QFont& hostFont) {
  // Cache keys name a font only by its slot number, so sizes measured with the previous fonts
  // would otherwise be returned for the new ones.
  measured_.clear();
  font = hostFont;
  boldFont = hostFont;
  boldFont.setWeight(QFont::Bold);
  scaleFont = hostFont;
  scaleFont.setPixelSize(11);
  smallFont = hostFont;
  valueFont = boldFont;
  // Qt reports a point size of -1 for a font set in pixels, hence the two branches. A 10 pt host
  // font gives 7 and 11 pt, and an 8 pt one stops at the floor of 6 for the small font. valueFont
  // was copied after the weight was set, so it stays bold.
  if (hostFont.pointSizeF() > 0.0) {
    smallFont.setPointSizeF(std::max(hostFont.pointSizeF() - 3.0, 6.0));
    valueFont.setPointSizeF(hostFont.pointSizeF() + 1.0);
  } else if (hostFont.pixelSize() >= 1) {
    smallFont.setPixelSize(std::max(hostFont.pixelSize() - 4, 8));
    valueFont.setPixelSize(hostFont.pixelSize() + 1);
  }
}

void MapBgfxHud::setImages(QImage crosshair, QImage fullscreenIcon, QImage fullscreenExit, QImage zoomIn,
                           QImage zoomOut) {
  crosshairImage = std::move(crosshair);
  fullscreenImage = std::move(fullscreenIcon);
  fullscreenExitImage = std::move(fullscreenExit);
  zoomInImage = std::move(zoomIn);
  zoomOutImage = std::move(zoomOut);
}

void MapBgfxHud::setGps(bool valid, double longitude, double latitude) {
  // A NaN or infinite coordinate counts as no fix even if the host says valid. The raw numbers are
  // stored regardless, so readers have to check gpsValid first.
  gpsValid = valid && std::isfinite(longitude) && std::isfinite(latitude);
  gpsLongitude = longitude;
  gpsLatitude = latitude;
}

void MapBgfxHud::setDownloadActivity(int tileActive, int tileQueued, int meshActive, int meshQueued) {
  // Fresh counts end the "cancel requested" state that mouseRelease set, even when downloads are
  // still running. Negative counts are stored as zero.
  mapTileCancelRequested = false;
  terrainCancelRequested = false;
  mapTileActive = std::max(tileActive, 0);
  mapTileQueued = std::max(tileQueued, 0);
  terrainActive = std::max(meshActive, 0);
  terrainQueued = std::max(meshQueued, 0);
}

void MapBgfxHud::setViewMode(bool showing2d, bool available) {
  view2d = showing2d;
  globeAvailable = available;
}

void MapBgfxHud::setGlobe(Globe state) {
  globe = std::move(state);
  // Leaving the globe resets both timers, so a later return cannot show the panel on the strength
  // of an old build.
  if (!globe.active) {
    meshPanelVisible = false;
    meshBusySince = -1.0;
    meshIdleSince = -1.0;
  }
}

void MapBgfxHud::updateMeshPanel(double now) {
  if (globe.active && globe.meshBuilding) {
    meshIdleSince = -1.0;
    if (meshBusySince < 0.0)
      meshBusySince = now;
    if (now - meshBusySince >= 0.6)
      meshPanelVisible = true;
    return;
  }
  // Any idle call ends the busy stretch: the 0.6 must pass without a break before the panel
  // appears.
  meshBusySince = -1.0;
  if (!meshPanelVisible)
    return;
  if (meshIdleSince < 0.0)
    meshIdleSince = now;
  if (now - meshIdleSince >= 0.4) {
    meshPanelVisible = false;
    meshIdleSince = -1.0;
  }
}

void MapBgfxHud::updateHelpCard(double now) {
  if (!globe.active || !helpVisible || !(helpDuration > 0.0))
    return;
  // The countdown starts at the first update with the globe active, not when showGlobeHelpFor is
  // called. With a duration of 8 and a first update at 100, the card goes at 108. A duration of 0
  // never gets here and leaves the card up.
  if (helpDeadline < 0.0)
    helpDeadline = now + helpDuration;
  if (now >= helpDeadline) {
    helpVisible = false;
    helpDuration = 0.0;
    helpDeadline = -1.0;
  }
}

void MapBgfxHud::setFullscreen(bool on) {
  fullscreen = on;
}

void MapBgfxHud::setJoystick(QPointF deflection, bool active) {
  joystick = deflection;
  joystickActive = active;
}

void MapBgfxHud::showGlobeHelpFor(double seconds) {
  helpVisible = true;
  helpDuration = seconds > 0.0 ? seconds : 0.0;  // NaN and negatives: until toggled
  helpDeadline = -1.0;
}

// Measured sizes can stay, since their keys hold the text itself and a translated label is simply
// measured as a new entry.
void MapBgfxHud::languageChanged() {
  tooltipPending = false;
  hoverSince = -1.0;
}

void MapBgfxHud::setLegend(Legend value) {
  legend = std::move(value);
  for (LegendSection& section : legend.sections) {
    // Labels and values are cut to the shorter list, so one row number is valid in both. With 5
    // labels, 4 values and current 4, four rows remain and current becomes 3. An empty section is
    // treated apart because std::clamp needs its lower bound not to exceed the upper one; its
    // current of 0 then points at no row.
    const auto n = std::min(section.labels.size(), section.values.size());
    section.labels.resize(n);
    section.values.resize(n);
    section.current = n == 0 ? 0 : std::clamp(section.current, 0, static_cast<int>(n) - 1);
  }
  if (legend.visible) {
    // A palette menu can't outlive the ramp it belongs to, while an open combo survives a legend
    // update.
    if (isSection(openPaletteMenuSection) && !legend.sections[openPaletteMenuSection].ramp.visible)
      openPaletteMenuSection = -1;
  } else {
    closePopup();
  }
}

QList<MapBgfxHud::Command> MapBgfxHud::takeCommands() {
  // Hands over the commands in the order they were queued and leaves the queue empty, so each is
  // delivered once.
  return std::exchange(commands, {});
}

// Leaves pressed and pointerCaptured alone, so a drag carries on when the pointer leaves the view.
void MapBgfxHud::clearHover() {
  hover = {};
  pointerInside = false;
  hoverSince = -1.0;
}

QSizeF MapBgfxHud::textSize(const QString& text, const QFont& f) const {
  const QFont* const fonts[] = {&font, &boldFont, &scaleFont, &smallFont, &valueFont};
  // Fonts are recognised by address, not by equality. Pass the member itself: an equal copy gives
  // the same size but is measured anew on each call.
  const auto slot = std::find(std::begin(fonts), std::end(fonts), &f);
  if (slot == std::end(fonts))
    return MapBgfxHudTextCache::measure(text, f);
  // One leading digit keeps fonts apart: "Ag" in scaleFont, the third entry, is stored as "2Ag".
  const QString key = QChar(u'0' + static_cast<char16_t>(slot - std::begin(fonts))) + text;
  if (const auto found = measured_.constFind(key); found != measured_.cend())
    return *found;
  if (measured_.size() > 4096)  // changing texts (headings, counts) must not grow it for ever
    measured_.clear();
  const QSizeF size = MapBgfxHudTextCache::measure(text, f);
  measured_.insert(key, size);
  return size;
}

double MapBgfxHud::agHeight(const QFont& f) const {
  return textSize(QStringLiteral("Ag"), f).height();
}

// Adds 20 to the text width and rounds up, so 41.3 gives 62. Heights work alike but start from the
// fixed sample "Ag", which keeps controls equally tall whatever their labels say.
int MapBgfxHud::buttonWidth(const MapBgfxHudTextCache& /*cache*/, const QString& text) const {
  return static_cast<int>(std::ceil(textSize(text, font).width() + 20.0));
}

int MapBgfxHud::buttonHeight(const MapBgfxHudTextCache& /*cache*/) const {
  return static_cast<int>(std::ceil(agHeight(font) + 6.0));
}

int MapBgfxHud::comboItemHeight(const MapBgfxHudTextCache& cache) const {
  return buttonHeight(cache);
}

int MapBgfxHud::comboHeight(const MapBgfxHudTextCache& /*cache*/) const {
  return static_cast<int>(std::ceil(agHeight(font) + 8.0));
}

double MapBgfxHud::sliderFraction(int slider, double y) const {
  if (slider < 0 || slider >= static_cast<int>(sliderRects.size()) || !std::isfinite(y))
    return 0.0;
  const MapBgfxHudRect& track = sliderRects[static_cast<std::size_t>(slider)];
  // The usable travel stops 5 short of both ends, and up means more. For a track at y 100 with
  // height 110 the span is 100: y 205 gives 0, y 130 gives 0.75 and y 105 gives 1. A track too
  // short for the insets yields 0 instead of a division by zero.
  const double span = track.height - 10.0;
  if (!(span > 0.0))
    return 0.0;
  return std::clamp((track.y + track.height - 5.0 - y) / span, 0.0, 1.0);
}

void MapBgfxHud::addHitBox(MapBgfxHudRect rect, Target target, bool enabled, Cursor cursorShape,
                           const QString& tooltip) {
  hitBoxes.append(HitBox{rect, target, enabled, cursorShape, tooltip});
}

// Boxes of a popup remain in the list after it closes, until the list itself changes. This test
// makes them inert at once. For a PopupPanel, item 0 means the combo's panel and item 1 the
// palette menu's.
bool MapBgfxHud::hitBoxLive(const HitBox& box) const {
  switch (box.target.element) {
    case Element::ComboItem:
    case Element::ComboScrollBar:
      return box.target.index == openComboSection;
    case Element::PaletteChoice:
    case Element::PaletteFlip:
    case Element::PaletteReset:
      return box.target.index == openPaletteMenuSection;
    case Element::PopupPanel:
      return box.target.item == 1 ? box.target.index == openPaletteMenuSection
                                  : box.target.item == 0 && box.target.index == openComboSection;
    default:
      return true;
  }
}

const MapBgfxHud::HitBox* MapBgfxHud::hitBoxAt(double x, double y) const {
  // Searches backwards, so the box added last wins where several overlap; add whatever lies on top
  // last. Disabled boxes are passed over and let a box beneath them answer. The pointer returned
  // is valid only until hitBoxes changes.
  for (auto it = hitBoxes.crbegin(); it != hitBoxes.crend(); ++it) {
    if (it->enabled && contains(it->rect, x, y) && hitBoxLive(*it))
      return &*it;
  }
  return nullptr;
}

MapBgfxHud::Target MapBgfxHud::targetAt(double x, double y) const {
  const HitBox* box = hitBoxAt(x, y);
  return box ? box->target : Target{};
}

// Tells whether a spot belongs to a panel or an open popup even if nothing there can be clicked.
// Such spots swallow input that would otherwise reach the map.
bool MapBgfxHud::blocksInput(double x, double y) const {
  for (const MapBgfxHudRect& rect : panelRects) {
    if (contains(rect, x, y))
      return true;
  }
  for (const HitBox& box : hitBoxes) {
    if (box.target.element == Element::PopupPanel && contains(box.rect, x, y) && hitBoxLive(box))
      return true;
  }
  return false;
}

MapBgfxHud::Cursor MapBgfxHud::cursor() const {
  if (!pointerInside || pressed.element == Element::ComboScrollBar)
    return Cursor::Arrow;
  const HitBox* box = hitBoxAt(pointerX, pointerY);
  // The box under a resting pointer can change without a move. Until mouseMove brings hover up to
  // date, the arrow is shown.
  return box && box->target == hover ? box->cursor : Cursor::Arrow;
}

// Matches the case in which mouseWheel returns false over the joystick or zoom panel, so both need
// the same areas and the same popup condition.
bool MapBgfxHud::wheelZoomsAtCrosshair(double x, double y) const {
  if (popupOpen())
    return false;
  return contains(joystickRect, x, y) || contains(zoomPanelRect, x, y);
}

bool MapBgfxHud::isPopupElement(Element element) {
  const int value = elementValue(element);
  return (value >= 11 && value <= 15) || value == 24;
}

bool MapBgfxHud::isClickable(Element element) {
  const int value = elementValue(element);
  // Bit n of the mask tells whether the element numbered n reacts to a click: 1 does, 8 does not.
  // The range test comes first because shifting by a negative count is undefined. A new or
  // reordered enumerator needs its bit moved too.
  return value >= 0 && value < 24 && ((0x8FE8FEU >> value) & 1U) != 0;
}

// Relies on the numbering of both enums: 1 to 7 are equal in each, and 16 to 19 become actions 10
// to 13. The three palette elements share one action and differ only in the command's value and
// flipped.
MapBgfxHud::Action MapBgfxHud::actionFor(Element element) {
  const int value = elementValue(element);
  if (value >= 1 && value <= 7)
    return static_cast<Action>(value);
  if (value == 11)
    return Action::SelectLegendMetric;
  if (value >= 13 && value <= 15)
    return Action::SelectPalette;
  if (value >= 16 && value <= 19)
    return static_cast<Action>(value - 6);
  return Action::None;
}

// Does more than translate: for a legend target it also updates the legend and closes the popup.
// Rejected targets return an empty command before either happens.
MapBgfxHud::Command MapBgfxHud::commandFor(Target target) {
  const Action action = actionFor(target.element);
  const int value = elementValue(target.element);
  if (value < 1 || value > 19)
    return {};
  // Controls outside the legend must carry an index other than 0 to 2. With a section number they
  // would reach the switch below and be dropped by its default branch.
  if (!isSection(target.index)) {
    // Legend controls without a section of their own are out of range.
    if (value >= elementValue(Element::LegendCombo) && value <= elementValue(Element::PaletteReset))
      return {};
    Command command;
    command.action = action;
    command.value = target.element == Element::UndergroundMode ? target.item : 0;
    return command;
  }

  LegendSection& section = legend.sections[static_cast<std::size_t>(target.index)];
  const bool choiceInRange = target.item >= 0 && target.item < legend.paletteChoices.size();
  Command command;
  command.action = action;
  command.index = target.index;
  switch (target.element) {
    case Element::ComboItem:
      if (target.item < 0 || target.item >= section.values.size())
        return {};
      section.current = target.item;
      command.value = section.values[target.item];
      break;
    case Element::PaletteChoice:
      if (!choiceInRange)
        return {};
      command.value = legend.paletteChoices[target.item].palette;
      break;
    case Element::PaletteFlip:
      if (!choiceInRange)
        return {};
      command.value = legend.paletteChoices[target.item].palette;
      // Flipping the shown palette turns it round; flipping another selects it reversed.
      command.flipped = command.value == section.ramp.palette ? !section.ramp.flipped : true;
      break;
    case Element::PaletteReset:
      command.value = section.ramp.defaultPalette;
      command.flipped = section.ramp.defaultFlipped;
      break;
    default:
      return {};
  }
  if (action == Action::SelectPalette) {
    // Shown at once, before the host answers with a new legend.
    section.ramp.palette = command.value;
    // The next PaletteFlip is judged against these fields, so flipping the shown palette twice
    // from unflipped gives true, then false, even if no new legend arrived in between.
    section.ramp.flipped = command.flipped;
  }
  closePopup();
  return command;
}

void MapBgfxHud::openCombo(int section) {
  if (!isSection(section))
    return;
  openComboSection = section;
  openPaletteMenuSection = -1;
  comboFirstRow = 0;
  comboScrollToCurrent = true;
  comboWheelRemainder = 0.0;
}

void MapBgfxHud::openPaletteMenu(int section) {
  if (!isSection(section))
    return;
  openPaletteMenuSection = section;
  openComboSection = -1;
}

void MapBgfxHud::closeBothPopups() {
  openComboSection = -1;
  openPaletteMenuSection = -1;
  comboWheelRemainder = 0.0;
}

// Besides closing, drops a press that began inside the popup, so the later release can't act on a
// row that is gone. Returns whether there was anything to close.
bool MapBgfxHud::closePopup() {
  if (!popupOpen())
    return false;
  closeBothPopups();
  if (isPopupElement(pressed.element))
    pressed = {};
  return true;
}

int MapBgfxHud::lastComboFirstRow() const {
  if (!isSection(openComboSection))
    return 0;
  const auto items = legend.sections[static_cast<std::size_t>(openComboSection)].labels.size();
  // Ten labels with four visible rows give 6, the top row at which the last label is just in view.
  // Lists that fit give 0.
  return std::max(0, static_cast<int>(items) - comboVisibleRows);
}

void MapBgfxHud::dragComboThumbTo(double y) {
  if (!isSection(openComboSection) || comboVisibleRows <= 0 || !std::isfinite(y))
    return;
  const int last = lastComboFirstRow();
  const double span = comboTrackRect.height - 4.0 - comboThumbRect.height;
  if (last <= 0 || !(span > 0.0))
    return;
  // Subtracting the grab offset keeps the thumb under the spot where it was seized. With track y
  // 50 and height 104, thumb height 20 and grab 5, y 97 gives 40 / 80 = 0.5, which is row 5 when
  // the last first row is 10.
  const double fraction = std::clamp((y - comboThumbGrab - comboTrackRect.y - 2.0) / span, 0.0, 1.0);
  comboFirstRow = std::clamp(static_cast<int>(std::lround(fraction * last)), 0, last);
}

void MapBgfxHud::pageComboTowards(double y) {
  if (!isSection(openComboSection) || comboVisibleRows <= 0)
    return;
  // Pages by one row less than is visible, so a row of context remains: 8 visible rows move by 7.
  // A single visible row still moves by 1.
  const int step = std::max(comboVisibleRows - 1, 1);
  comboFirstRow += y < comboThumbRect.y ? -step : step;
  comboFirstRow = std::clamp(comboFirstRow, 0, lastComboFirstRow());
}

bool MapBgfxHud::mousePress(double x, double y) {
  const HitBox* box = hitBoxAt(x, y);
  pointerX = x;
  pointerY = y;
  pointerInside = true;
  hover = box ? box->target : Target{};
  pressed = {};
  // Stays set until mouseMove finds a different target, so resting on a control just pressed
  // brings no tooltip back.
  tooltipSuppressed = true;

  if (!popupOpen()) {
    if (!box) {
      // A press on bare panel is captured as well, which keeps the moves that follow from dragging
      // the map.
      pointerCaptured = blocksInput(x, y);
      return pointerCaptured;
    }
    const Target target = box->target;
    switch (target.element) {
      case Element::LegendCombo:
      case Element::LegendRampBar:
        if (!isSection(target.index)) {
          pointerCaptured = blocksInput(x, y);
          return pointerCaptured;
        }
        if (target.element == Element::LegendRampBar) {
          openPaletteMenu(target.index);
          break;
        }
        openComboSection = target.index;
        openPaletteMenuSection = -1;
        comboScrollToCurrent = true;
        comboWheelRemainder = 0.0;
        break;
      case Element::GlobeSlider: {
        pressed = target;
        queue(Action::GlobeSliderDrag, target.item, sliderFraction(target.item, y), 1);
        break;
      }
      case Element::Compass: {
        dragLastX = x;
        dragLastY = y;
        dragTravel = 0.0;
        pressed = target;
        queue(Action::CompassDrag, -1, 0.0, 1);
        break;
      }
      // pressed stays empty here, so the release will neither click nor queue anything.
      case Element::Joystick: {
        queue(Action::JoystickPress, -1, 0.0, 1, 0, QPointF(x, y));
        // Later moves go to the map, which pans from the joystick.
        pointerCaptured = false;
        return true;
      }
      default:
        if (!isClickable(target.element)) {
          pointerCaptured = blocksInput(x, y);
          return pointerCaptured;
        }
        pressed = target;
        break;
    }
    pointerCaptured = true;
    return true;
  }

  const Element element = box ? box->target.element : Element::None;
  switch (element) {
    case Element::ComboItem:
    case Element::PaletteChoice:
    case Element::PaletteFlip:
    case Element::PaletteReset:
      pressed = box->target;
      break;
    case Element::ComboScrollBar:
      if (contains(comboThumbRect, x, y)) {
        comboThumbGrab = y - comboThumbRect.y;
        pressed = box->target;
      } else {
        // Paging leaves pressed empty, so moving on with the button held does not drag the thumb.
        pageComboTowards(y);
      }
      break;
    // A press between the popup's rows keeps it open and selects nothing.
    case Element::PopupPanel:
      pointerCaptured = blocksInput(x, y);
      return pointerCaptured;
    default:
      // A press outside the open popup only closes it; the map never sees it.
      closeBothPopups();
      break;
  }
  pointerCaptured = true;
  return true;
}

bool MapBgfxHud::mousePressRight(double x, double y) {
  const HitBox* box = hitBoxAt(x, y);
  // An open popup suspends the reset. Unlike a left press, a right press never closes the popup.
  if (box && box->target.element == Element::GlobeSlider && !popupOpen()) {
    queue(Action::GlobeSliderReset, box->target.item, 0.0, 0);
    return true;
  }
  return blocksInput(x, y);
}

bool MapBgfxHud::mouseMove(double x, double y, bool* hoverClickable) {
  pointerInside = true;
  pointerX = x;
  pointerY = y;

  switch (pressed.element) {
    case Element::ComboScrollBar:
      dragComboThumbTo(y);
      break;
    case Element::GlobeSlider: {
      queue(Action::GlobeSliderDrag, pressed.item, sliderFraction(pressed.item, y), 2);
      break;
    }
    case Element::Compass: {
      const double dx = x - dragLastX;
      // Travel adds up in both directions and never shrinks: 3 right and 3 back make 6, which
      // mouseRelease takes for a drag. Only sideways movement is sent on as a turn.
      dragTravel += std::abs(y - dragLastY) + std::abs(dx);
      dragLastX = x;
      dragLastY = y;
      if (dx != 0.0) {
        queue(Action::CompassDrag, -1, dx, 2);
      }
      break;
    }
    default:
      break;
  }

  const HitBox* box = hitBoxAt(x, y);
  const Target under = box ? box->target : Target{};
  if (under != hover) {
    hover = under;
    tooltipSuppressed = false;
    hoverSince = -1.0;
  }
  if (hoverClickable) {
    *hoverClickable = box && box->target == hover && box->cursor == Cursor::PointingHand &&
                      pressed.element != Element::ComboScrollBar;
  }
  return pointerCaptured;
}

MapBgfxHud::Action MapBgfxHud::mouseRelease(double x, double y, bool* wasCaptured, Command* command) {
  if (wasCaptured)
    *wasCaptured = pointerCaptured;
  pointerCaptured = false;
  // The press is cleared before anything is evaluated, so every early return below leaves no
  // gesture behind.
  const Target p = std::exchange(pressed, Target{});
  if (command)
    *command = Command{};

  // Drags end wherever the pointer is, because the host is owed a phase 3 for each phase 1.
  // Clicks, further down, count only if released on the target they began on.
  switch (p.element) {
    case Element::GlobeSlider: {
      queue(Action::GlobeSliderDrag, p.item, sliderFraction(p.item, y), 3);
      return Action::None;
    }
    case Element::Compass: {
      queue(Action::CompassDrag, -1, 0.0, 3, dragTravel < 4.0 ? 1 : 0);  // a click turns back to north
      return Action::None;
    }
    case Element::None:
    case Element::ComboScrollBar:
      return Action::None;
    default:
      break;
  }

  const HitBox* box = hitBoxAt(x, y);
  if (!box || box->target != p)
    return Action::None;
  if (p.element == Element::GlobeHelp) {
    tooltipSuppressed = true;
    helpVisible = !helpVisible;
    // A duration of 0 stops a running countdown, so a card opened by hand stays until it is
    // toggled again.
    helpDuration = 0.0;
    helpDeadline = -1.0;
    return Action::None;
  }
  if (p.element == Element::CancelTileDownloads)
    mapTileCancelRequested = true;
  if (p.element == Element::CancelTerrainDownloads)
    terrainCancelRequested = true;
  const Command click = commandFor(p);
  if (command)
    *command = click;
  return click.action;
}

bool MapBgfxHud::mouseWheel(double x, double y, double angleDeltaY) {
  if (globe.active && contains(compassRect, x, y) && openComboSection < 0) {
    if (openPaletteMenuSection >= 0)
      return blocksInput(x, y);
    queue(Action::CompassWheel, -1, angleDeltaY / 120.0, 0);
    return true;
  }
  if (openComboSection < 0) {
    // Reported as unhandled although these areas may lie on a panel, so that the caller can zoom.
    if (openPaletteMenuSection < 0 && (contains(joystickRect, x, y) || contains(zoomPanelRect, x, y)))
      return false;
    return blocksInput(x, y);
  }
  // A NaN turn is stopped here because it would otherwise stay in comboWheelRemainder and spoil
  // later events.
  if (!contains(comboPopupRect, x, y) || !std::isfinite(angleDeltaY))
    return blocksInput(x, y);
  // One notch (120) is three rows; smaller turns accumulate.
  const double total = angleDeltaY + comboWheelRemainder;
  // A turn of 100 moves 2 rows and keeps 20; another 20 then completes a third. Positive turns
  // scroll towards the top. The clamp keeps the conversion to int within range.
  const int rows = static_cast<int>(std::clamp(std::trunc(total / 40.0), -1.0e6, 1.0e6));
  comboFirstRow = std::clamp(comboFirstRow - rows, 0, lastComboFirstRow());
  comboWheelRemainder = total - 40.0 * rows;
  return true;
}

}  // namespace velto::map
