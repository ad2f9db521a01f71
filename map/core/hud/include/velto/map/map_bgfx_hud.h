/*
 * Turns host state and pointer input into a drawn overlay and a list of commands. The host hands
 * over state through the setters; build draws it and records the geometry that the mouse methods
 * then work with, so a frame has to be built before input can hit a control. Controls are
 * identified by Target, which hit boxes, hover and press state share. Commands collect in a list
 * until the host fetches them with takeCommands. Canvas and text cache are passed in per call and
 * are not members.
 */
#pragma once

// The map's head-up display: state, hit testing, pointer and wheel input, popups and the commands
// they produce. It keeps no widgets; every frame records hit boxes and panel rectangles, and the
// input that follows is tested against the boxes of that last frame. Clicks, drags and wheel turns
// become `Command` records for the owner's action handler. GUI thread only.

#include <velto/map/map_bgfx_hud_canvas.h>

#include <QCoreApplication>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPalette>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

namespace velto::map {

// A forward declaration is enough because the cache is used here only through pointers and
// references.
class MapBgfxHudTextCache;

class MapBgfxHud {
  // Gives the class tr() without making it a QObject. The macro ends in a private section, so
  // `public:` has to follow it.
  Q_DECLARE_TR_FUNCTIONS(MapBgfxHud)

public:
  // Some kinds occur several times on screen, such as ComboItem or GlobeSlider, so an Element
  // alone does not identify a control; Target adds the numbers that do.
  enum class Element : std::int32_t {
    None = 0,
    CancelTileDownloads = 1,
    CancelTerrainDownloads = 2,
    View2d = 3,
    View3d = 4,
    Fullscreen = 5,
    ZoomIn = 6,
    ZoomOut = 7,
    LegendCombo = 8,
    LegendRampRow = 9,
    LegendRampBar = 10,
    ComboItem = 11,
    ComboScrollBar = 12,
    PaletteChoice = 13,
    PaletteFlip = 14,
    PaletteReset = 15,
    TerrainWireframe = 16,
    GlobeMapTiles = 17,
    TerrainHillshade = 18,
    UndergroundMode = 19,
    GlobeSlider = 20,
    Compass = 21,
    Joystick = 22,
    GlobeHelp = 23,
    PopupPanel = 24,
  };

  // The numbers match Element only up to ZoomOut (7) and then part: Compass is 21, while
  // CompassDrag is 16 and CompassWheel 17. One enum must therefore not be cast to the other;
  // actionFor does the mapping.
  enum class Action : std::int32_t {
    None = 0,
    CancelTileDownloads = 1,
    CancelTerrainDownloads = 2,
    ShowMap2d = 3,
    ShowGlobe = 4,
    ToggleFullscreen = 5,
    ZoomIn = 6,
    ZoomOut = 7,
    SelectLegendMetric = 8,
    SelectPalette = 9,
    ToggleTerrainWireframe = 10,
    ToggleGlobeMapTiles = 11,
    ToggleTerrainHillshade = 12,
    SetUndergroundMode = 13,
    GlobeSliderDrag = 14,
    GlobeSliderReset = 15,
    CompassDrag = 16,
    CompassWheel = 17,
    JoystickPress = 18,
  };

  enum class Cursor : std::int32_t { Arrow = 0, PointingHand = 1, Cross = 2 };

  enum class NavigationGesture : std::int32_t { None = 0, Orbit = 1, MiddleButtonOrbit = 2, LookAround = 3 };

  // Identifies one control by value. The default, None with both numbers at -1, stands for no
  // control, and -1 keeps an unused number apart from the valid index 0.
  struct Target {
    Element element = Element::None;
    int index = -1;
    int item = -1;

    // All three fields must match, so two items of the same combo count as different targets.
    friend bool operator==(const Target&, const Target&) = default;
  };

  // What input needs to know about a drawn control. It is a copy of the frame's data, so a hit
  // test does not have to repeat the layout.
  struct HitBox {
    MapBgfxHudRect rect;
    Target target;
    bool enabled = true;
    Cursor cursor = Cursor::Arrow;
    QString tooltip;
  };

  // Fields a command does not use stay 0 (and `index` -1).
  struct Command {
    Action action = Action::None;
    int index = -1;
    int value = 0;
    bool flipped = false;
    double amount = 0.0;
    int phase = 0;  // 0 none, 1 begin, 2 update, 3 end
    QPointF position;

    // Compares the doubles exactly, so two drags that differ by a tiny amount are different
    // commands.
    friend bool operator==(const Command&, const Command&) = default;
  };

  // Values that can change with each frame and are passed to build, in contrast to the state kept
  // through the setters.
  struct FrameInputs {
    QSizeF size;
    int layoutDirection = 0;  // Qt::LayoutDirection; 1 mirrors the layout
    bool view2d = true;
    double centerX = 0.5;
    double centerY = 0.5;
    double worldSize = 0.0;
    double viewportWidth = 0.0;
    double viewportHeight = 0.0;
    double timeSeconds = 0.0;
  };

  // 0xAARRGGBB, all opaque except `panel`.
  struct Palette {
    // In 0xC0202020, for example, the top byte 0xC0 is an alpha of 192 out of 255, so the map
    // shows through the panel. The defaults of 0 are fully transparent, so a palette has to be
    // filled before it is of use.
    std::uint32_t panel = 0;
    std::uint32_t mid = 0;
    std::uint32_t text = 0;
    std::uint32_t button = 0;
    std::uint32_t buttonText = 0;
    std::uint32_t disabledText = 0;
    std::uint32_t highlight = 0;
    std::uint32_t highlightedText = 0;
    std::uint32_t window = 0;
    std::uint32_t base = 0;
    std::uint32_t alternateBase = 0;
    std::uint32_t toolTipBase = 0;
    std::uint32_t toolTipText = 0;

    static Palette fromQPalette(const QPalette& palette);
  };

  // `valid` starts false, so a default ScaleBar means that there is no scale to show.
  struct ScaleBar {
    bool valid = false;
    double pixels = 0.0;
    QString text;
  };

  struct GlobeSlider {
    double fraction = 0.0;  // 0 at the bottom, 1 at the top
    QString topText;
    QString bottomText;
    QString valueText;
    QString tooltip;
  };

  // setGlobe takes this struct as a whole, so the host fills in every field; one left out arrives
  // with its default, not with its previous value.
  struct Globe {
    bool active = false;
    double yawDeg = 0.0;
    // The position in this array is the slider number that drawSlider and sliderFraction take, and
    // sliderRects has the same length. A change to the count has to be made in both arrays.
    std::array<GlobeSlider, 4> sliders;
    int undergroundMode = 0;  // 0 X-Ray, 1 Hide, 2 Solid
    bool terrainWireframe = false;
    bool mapTiles = false;
    bool terrainHillshade = false;
    ScaleBar scaleBar;
    bool meshBuilding = false;
    int meshDone = 0;
    int meshTotal = 0;
  };

  struct NavigationKeys {
    QString panUp;
    QString panDown;
    QString panLeft;
    QString panRight;
    QString zoomIn;
    QString zoomOut;
    QString orbitModifier;
    QString lookModifier;
  };

  // The choice in use is a pair, palette and flipped, and the default is a second pair. A ramp is
  // on its default only when both parts agree: the right palette with the wrong direction is not.
  struct LegendRamp {
    bool visible = false;
    double minimum = 0.0;
    double maximum = 0.0;
    QString unit;
    // Because the reversal is already done, code that reads the colours must not apply `flipped`
    // again, or the ramp would run backwards.
    QList<std::uint32_t> colors;  // from the minimum end, already reversed when flipped
    int palette = 0;
    bool flipped = false;
    int defaultPalette = 0;
    bool defaultFlipped = false;
  };

  // Labels and values are separate lists, and the struct itself does not force them to one length,
  // so whoever fills one must fill the other to match.
  struct LegendSection {
    QStringList labels;
    QList<int> values;
    int current = 0;
    LegendRamp ramp;
  };

  // Carries its own palette number, so a choice's place in the list does not have to equal that
  // number.
  struct LegendPaletteChoice {
    int palette = 0;
    QString name;
    QList<std::uint32_t> colors;
    bool diverging = false;
  };

  struct Legend {
    bool visible = false;
    // The section number used by the combo, ramp and popup methods follows this order: 0 node, 1
    // link, 2 heat map. comboRects and rampBarRects have the same three places.
    std::array<LegendSection, 3> sections;  // node, link, heat map
    QList<LegendPaletteChoice> paletteChoices;
  };

  // (longitude 0, latitude 0, longitude 1, latitude 1, sample length in logical pixels).
  using ScaleProvider = std::function<ScaleBar(double, double, double, double, double)>;

  MapBgfxHud() = default;

  // Setters; none draws.
  void setFont(const QFont& hostFont);
  // Images are taken by value; QImage shares its pixels, so passing one in does not copy them.
  void setImages(QImage crosshair, QImage fullscreen, QImage fullscreenExit, QImage zoomIn, QImage zoomOut);
  void setGps(bool valid, double longitude, double latitude);
  void setDownloadActivity(int mapTileActive, int mapTileQueued, int terrainActive, int terrainQueued);
  void setViewMode(bool view2d, bool globeAvailable);
  void setGlobe(Globe state);
  void updateMeshPanel(double now);
  // The help card's timed hiding; runs once per frame with the frame time.
  void updateHelpCard(double now);
  void setFullscreen(bool on);
  void setJoystick(QPointF deflection, bool active);
  // Takes a length of time rather than a moment, as no clock is passed here; updateHelpCard is the
  // method that receives the frame time.
  void showGlobeHelpFor(double seconds);
  void languageChanged();
  void setLegend(Legend value);
  QList<Command> takeCommands();
  void clearHover();

  // Measures with `font`.
  int buttonWidth(const MapBgfxHudTextCache& cache, const QString& text) const;
  int buttonHeight(const MapBgfxHudTextCache& cache) const;
  int comboItemHeight(const MapBgfxHudTextCache& cache) const;
  int comboHeight(const MapBgfxHudTextCache& cache) const;

  // Screen y grows downwards while the fraction grows upwards, so the mapping is inverted: a
  // smaller y means a larger fraction.
  double sliderFraction(int slider, double y) const;

  // Hit testing and queries over the boxes of the last frame.
  void addHitBox(MapBgfxHudRect rect, Target target, bool enabled = true, Cursor cursor = Cursor::Arrow,
                 const QString& tooltip = {});
  bool hitBoxLive(const HitBox& box) const;
  // Use the returned pointer before the next frame is built. The boxes are recorded anew then, and
  // a change to the list can move or remove its elements.
  const HitBox* hitBoxAt(double x, double y) const;
  Target targetAt(double x, double y) const;
  bool blocksInput(double x, double y) const;
  Cursor cursor() const;
  bool wheelZoomsAtCrosshair(double x, double y) const;
  static bool isPopupElement(Element element);
  static bool isClickable(Element element);
  static Action actionFor(Element element);
  // Not const, unlike the static actionFor: building the command may touch HUD state, so do not
  // call it merely to find out what a control would do.
  Command commandFor(Target target);

  // Popups.
  void openCombo(int section);
  void openPaletteMenu(int section);
  bool closePopup();
  void dragComboThumbTo(double y);
  void pageComboTowards(double y);

  // Input in logical pixels of the view; each returns whether the HUD takes the event.
  bool mousePress(double x, double y);
  bool mousePressRight(double x, double y);
  bool mouseMove(double x, double y, bool* hoverClickable = nullptr);
  // Both out parameters are optional; a caller that needs only the action leaves them null.
  Action mouseRelease(double x, double y, bool* wasCaptured = nullptr, Command* command = nullptr);
  // `angleDeltaY` is in Qt's wheel units, where a common mouse notch is 120 and finer devices send
  // smaller steps.
  bool mouseWheel(double x, double y, double angleDeltaY);

  // The frame: clears the canvas and draws the whole HUD, recording hit boxes and panels; a
  // second pass runs when the atlas was reset during the first.
  void build(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const FrameInputs& inputs,
             const Palette& palette);
  // May run twice within one frame, so anything in it that counts or advances per call would go
  // twice as fast in such a frame. Once-per-frame work, such as updateHelpCard, is a separate call
  // for that reason.
  void buildOnce(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const FrameInputs& inputs,
                 const Palette& palette);
  void crosshair(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const FrameInputs& inputs);
  void gpsMarker(MapBgfxHudCanvas* canvas, const FrameInputs& inputs);
  void activityPanels(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const FrameInputs& inputs,
                      const Palette& palette);
  void topToolBar(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const FrameInputs& inputs,
                  const Palette& palette);
  void comboPopup(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const FrameInputs& inputs,
                  const Palette& palette);
  void paletteMenu(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const FrameInputs& inputs,
                   const Palette& palette);
  void tooltipBox(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const FrameInputs& inputs,
                  const Palette& palette);
  // QColor's darker and lighter of an ARGB colour, alpha kept.
  static std::uint32_t darker(std::uint32_t argb, int factor);
  // The factor is a percentage, as in QColor: 150 makes the brightness one and a half times as
  // great, and 100 leaves the colour unchanged. For darker, 200 halves the brightness.
  static std::uint32_t lighter(std::uint32_t argb, int factor);

  // Controls.
  void drawPanel(MapBgfxHudCanvas* canvas, const MapBgfxHudRect& rect, const Palette& palette);
  // Target, enabled state and tooltip are what a HitBox holds besides its rectangle and cursor, so
  // one call has all it needs to draw a button and to make it clickable.
  void drawButton(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const MapBgfxHudRect& rect,
                  const QString& label, Target target, bool enabled, bool checked, const Palette& palette,
                  const QString& tooltip = {});
  void drawCombo(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const MapBgfxHudRect& rect,
                 int section, const Palette& palette);
  void drawSlider(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const MapBgfxHudRect& rect,
                  int slider, const Palette& palette);
  void drawCompass(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, double x, double y,
                   const Palette& palette);
  void joystickControl(MapBgfxHudCanvas* canvas, const FrameInputs& inputs, const Palette& palette);
  void zoomButtons(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const FrameInputs& inputs,
                   const Palette& palette);
  void globeControls(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const FrameInputs& inputs,
                     const Palette& palette);
  void gestureHint(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const FrameInputs& inputs,
                   const Palette& palette);
  static QString compassHeadingText(double yawDeg);
  QString joystickTooltip() const;
  QString gestureText() const;

  // Information panels.
  void scaleBar(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const FrameInputs& inputs,
                const Palette& palette);
  void drawScalePanel(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, double x, double y,
                      const ScaleBar& bar, const Palette& palette);
  void globeHelpCard(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const FrameInputs& inputs,
                     const MapBgfxHudRect& anchor, const Palette& palette);
  // The panel's width; draws only with a canvas.
  double downloadPanel(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, double x, double y,
                       const QString& title, int active, int queued, Element cancelElement, bool cancelling,
                       double timeSeconds, const Palette& palette);
  // Returns a width like downloadPanel. A width known before drawing lets a panel be placed by its
  // right edge: with the edge at 400 and a width of 120, x is 280.
  double meshPanel(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, double x, double y,
                   double timeSeconds, const Palette& palette);
  struct HelpRow {
    QString keys;
    QString action;
  };
  QList<HelpRow> globeHelpRows() const;
  static QString downloadStatusText(int active, int queued);

  // Legend panel.
  void legendPanel(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const FrameInputs& inputs,
                   const Palette& palette);
  void drawRampRow(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const MapBgfxHudRect& row,
                   int section, const Palette& palette);
  void drawRampLabels(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const MapBgfxHudRect& row,
                      const MapBgfxHudRect& bar, const LegendRamp& ramp, bool uniform,
                      const Palette& palette);
  int rampLabelCount(const MapBgfxHudTextCache& cache, const LegendRamp& ramp, double barWidth) const;
  QString rampTooltip(const LegendRamp& ramp) const;
  void drawHoverSwatch(MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache, const Palette& palette);
  // The fraction counts from the minimum end, as the colours do. In a range from 10 to 50 the
  // value 20 lies at (20 - 10) / (50 - 10) = 0.25.
  static std::uint32_t rampColor(const LegendRamp& ramp, double fraction);
  static QString formatLegendValue(double value);
  // Tells when a range has no usable width. With minimum and maximum both 5, a fraction would
  // divide by zero, so ramps need this case handled separately.
  static bool uniformRange(double minimum, double maximum);

  // Fonts.
  QFont font;
  QFont boldFont;
  QFont scaleFont;
  QFont smallFont;
  QFont valueFont;

  // Images and providers.
  ScaleProvider scaleProvider;
  QImage crosshairImage;
  QImage fullscreenImage;
  QImage fullscreenExitImage;
  QImage zoomInImage;
  QImage zoomOutImage;

  // Host state.
  bool gpsValid = false;
  double gpsLongitude = 0.0;
  double gpsLatitude = 0.0;
  int mapTileActive = 0;
  int mapTileQueued = 0;
  int terrainActive = 0;
  int terrainQueued = 0;
  bool mapTileCancelRequested = false;
  bool terrainCancelRequested = false;
  bool view2d = true;
  bool globeAvailable = false;
  bool viewSwitchVisible = true;
  bool rightToLeft = false;
  bool fullscreen = false;
  QPointF joystick;
  bool joystickActive = false;
  QPointF keyboardPan;
  NavigationKeys navigationKeys;
  NavigationGesture navigationGesture = NavigationGesture::None;
  bool helpVisible = false;
  double helpDuration = 0.0;
  // Starts at -1 because 0 is a possible frame time; a negative value can thus mean that no
  // deadline is set.
  double helpDeadline = -1.0;
  Globe globe;
  Legend legend;

  // Geometry of the last frame.
  MapBgfxHudRect joystickRect;
  MapBgfxHudRect zoomPanelRect;
  std::array<MapBgfxHudRect, 4> sliderRects;
  MapBgfxHudRect compassRect;
  MapBgfxHudRect legendPanelRect;
  std::array<MapBgfxHudRect, 3> comboRects;
  std::array<MapBgfxHudRect, 3> rampBarRects;
  MapBgfxHudRect comboPopupRect;
  MapBgfxHudRect comboTrackRect;
  MapBgfxHudRect comboThumbRect;
  int comboVisibleRows = 0;
  // Describes the last frame, not the current state: a setter called since then changes nothing
  // here until the next build.
  QList<HitBox> hitBoxes;
  QList<MapBgfxHudRect> panelRects;

  // Interaction state.
  Target hover;
  // Kept as a Target and not as a pointer to a box, because the boxes are replaced while a button
  // is held down. The value still identifies the control in a later frame.
  Target pressed;
  bool pointerCaptured = false;
  double pointerX = -1.0;
  double pointerY = -1.0;
  bool pointerInside = false;
  double hoverSince = -1.0;
  bool tooltipSuppressed = false;
  bool tooltipPending = false;
  double dragLastX = 0.0;
  double dragLastY = 0.0;
  double dragTravel = 0.0;
  // Holds a section number, with -1 for closed. 0 is the node section and therefore means open, so
  // test with >= 0 and not for non-zero.
  int openComboSection = -1;
  int openPaletteMenuSection = -1;
  int comboFirstRow = 0;
  bool comboScrollToCurrent = false;
  double comboThumbGrab = 0.0;
  // comboFirstRow is a whole number while a wheel step can be a fraction of a row; the rest is
  // kept here from one event to the next so that small steps add up.
  double comboWheelRemainder = 0.0;
  double meshBusySince = -1.0;
  // Like the other times, -1 means unset. The busy and idle start times outlast a frame, so
  // updateMeshPanel needs `now` from the same clock on every call.
  double meshIdleSince = -1.0;
  bool meshPanelVisible = false;
  QList<Command> commands;

  // The size of a text in one of the HUD's fonts, remembered until the fonts change.
  QSizeF textSize(const QString& text, const QFont& f) const;
  double agHeight(const QFont& f) const;

private:
  // Mutable so that the const measuring methods can store results. The sizes hold only for the
  // fonts they were measured with, so a font change makes them stale.
  mutable QHash<QString, QSizeF> measured_;
  int lastComboFirstRow() const;
  // Combo and palette popups have separate fields, so both must be asked; either one being open is
  // enough.
  bool popupOpen() const { return openComboSection >= 0 || openPaletteMenuSection >= 0; }
  void closeBothPopups();
  // `value` and `position` come last because few commands need them. There is no parameter for
  // `flipped`, so a command that needs it cannot be fully described through this call.
  void queue(Action action, int index, double amount, int phase, int value = 0, QPointF position = {});
};

}  // namespace velto::map
