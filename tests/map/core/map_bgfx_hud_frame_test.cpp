#include <velto/map/map_bgfx_hud.h>
#include <velto/map/map_bgfx_hud_text_cache.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLocale>
#include <QTranslator>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include "test_numbers.h"

namespace velto::map {
namespace {

using Hud = MapBgfxHud;
using Element = Hud::Element;

using velto::test::kInf;
using velto::test::kNaN;

// One colour per role, so that shapes can be found on the canvas by their colour.
Hud::Palette testPalette() {
  Hud::Palette p;
  p.panel = 0xDC101418U;
  p.mid = 0xFF202428U;
  p.text = 0xFF303438U;
  p.button = 0xFF404448U;
  p.buttonText = 0xFF505458U;
  p.disabledText = 0xFF606468U;
  p.highlight = 0xFF0010F0U;
  p.highlightedText = 0xFF707478U;
  p.window = 0xFF808488U;
  p.base = 0xFF909498U;
  p.alternateBase = 0xFFA0A4A8U;
  p.toolTipBase = 0xFFB0B4B8U;
  p.toolTipText = 0xFFC0C4C8U;
  return p;
}

// DejaVu Sans at the pixel size whose combo height is 24 (its button height is then 22).
QFont frameHudFont() {
  for (int size = 8; size < 30; ++size) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(size);
    if (std::ceil(QFontMetricsF(font).height() + 8.0) == 24.0)
      return font;
  }
  return QFont(QStringLiteral("DejaVu Sans"));
}

struct Bounds {
  double left = kInf;
  double top = kInf;
  double right = -kInf;
  double bottom = -kInf;
  int vertices = 0;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
};

// The bounds of the solid shapes (or of the sprites) drawn in one colour.
Bounds boundsOf(const MapBgfxHudCanvas& canvas, std::uint32_t argb, bool sprites = false) {
  Bounds b;
  const std::uint32_t abgr = MapBgfxHudCanvas::premultipliedAbgr(argb);
  for (const MapBgfxHudVertex& v : canvas.vertices) {
    const bool solid = v.u == canvas.solidUv[0] && v.v == canvas.solidUv[1];
    if (v.abgr != abgr || solid == sprites)
      continue;
    b.left = std::min(b.left, double(v.x));
    b.right = std::max(b.right, double(v.x));
    b.top = std::min(b.top, double(v.y));
    b.bottom = std::max(b.bottom, double(v.y));
    ++b.vertices;
  }
  return b;
}

// The top-left corner of a cached text's sprite on the canvas, if drawn.
std::optional<QPointF> textAt(const MapBgfxHudCanvas& canvas, MapBgfxHudTextCache& cache, const QString& text,
                              const QFont& font) {
  if (!cache.containsText(text, font))
    return std::nullopt;
  const MapBgfxHudSprite sprite = cache.text(text, font);
  for (const MapBgfxHudVertex& v : canvas.vertices) {
    if (v.u == sprite.uMin && v.v == sprite.vMin)
      return QPointF(v.x, v.y);
  }
  return std::nullopt;
}

struct Frame {
  Hud hud;
  MapBgfxHudTextCache cache{1024};
  MapBgfxHudCanvas canvas;
  Hud::Palette palette = testPalette();
  Hud::FrameInputs inputs;

  explicit Frame(double width = 1000, double height = 700) {
    hud.setFont(frameHudFont());
    hud.viewSwitchVisible = false;  // its checked "2D" button would add a highlight
    inputs.size = QSizeF(width, height);
  }
  void build(double time = 0.0) {
    inputs.timeSeconds = time;
    hud.build(&canvas, &cache, inputs, palette);
  }
  void showGlobe() {
    Hud::Globe globe;
    globe.active = true;
    globe.scaleBar = {true, 50.0, QStringLiteral("200 m")};
    hud.setGlobe(globe);
    hud.setViewMode(false, true);
    inputs.view2d = false;
  }
  void rtl() { inputs.layoutDirection = Qt::RightToLeft; }
  std::optional<Hud::HitBox> box(Element element, int index = -1, int item = -1) const {
    for (const Hud::HitBox& b : hud.hitBoxes) {
      if (b.target == Hud::Target{element, index, item})
        return b;
    }
    return std::nullopt;
  }
  QList<Hud::HitBox> boxesOf(Element element) const {
    QList<Hud::HitBox> out;
    for (const Hud::HitBox& b : hud.hitBoxes) {
      if (b.target.element == element)
        out.append(b);
    }
    return out;
  }
};

Hud::Legend sampleLegend(int items, bool ramps) {
  Hud::Legend legend;
  legend.visible = true;
  for (int s = 0; s < 3; ++s) {
    for (int i = 0; i < items; ++i) {
      legend.sections[s].labels.append(QStringLiteral("Metric %1").arg(i));
      legend.sections[s].values.append(i);
    }
    legend.sections[s].current = std::min(1, items - 1);
    legend.sections[s].ramp = {ramps, 0.0, 1000.0, QStringLiteral("m"), {0xFF0000FFU, 0xFFFF0000U}, 1,
                               false, 1,   false};
  }
  legend.paletteChoices = {{1, QStringLiteral("Blues"), {0xFF0000FFU, 0xFFFFFFFFU}, false},
                           {2, QStringLiteral("Turbo"), {0xFF000000U, 0xFFFF0000U}, false},
                           {3, QStringLiteral("Split"), {0xFF0000FFU, 0xFFFF0000U}, true}};
  return legend;
}

TEST(MapBgfxHudFrame, ToolBarButtonsInReadingOrder) {
  const QList<Element> all{Element::Fullscreen,       Element::View2d,        Element::View3d,
                           Element::TerrainWireframe, Element::GlobeMapTiles, Element::TerrainHillshade,
                           Element::GlobeHelp};
  struct Case {
    const char* name;
    double width;
    bool viewSwitch;
    bool globe;
    bool rtl;
    QList<Element> order;  // in reading order
    QList<double> gaps;    // between consecutive buttons in reading order
    bool hugsRight;
  };
  const QList<Case> cases = {
      {"2D with the switch", 1000, true, false, false, {all[0], all[1], all[2]}, {8, 0}, false},
      {"globe with everything", 1000, true, true, false, all, {8, 0, 8, 4, 4, 8}, false},
      {"globe without the switch", 1000, false, true, false, {all[0], all[6]}, {8}, false},
      {"neither", 1000, false, false, false, {all[0]}, {}, false},
      {"right to left", 1000, true, true, true, all, {8, 0, 8, 4, 4, 8}, true},
      {"right to left, too narrow", 120, true, true, true, all, {8, 0, 8, 4, 4, 8}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame f(c.width, 700);
    if (c.globe)
      f.showGlobe();
    f.hud.viewSwitchVisible = c.viewSwitch;
    if (c.rtl)
      f.rtl();
    f.build();
    QList<Hud::HitBox> buttons;
    for (const Element e : all) {
      if (auto b = f.box(e))
        buttons.append(*b);
    }
    std::sort(buttons.begin(), buttons.end(), [&](const Hud::HitBox& a, const Hud::HitBox& b) {
      return c.rtl ? a.rect.x > b.rect.x : a.rect.x < b.rect.x;
    });
    QList<Element> order;
    for (const Hud::HitBox& b : buttons)
      order.append(b.target.element);
    ASSERT_EQ(order, c.order);
    for (qsizetype i = 0; i + 1 < buttons.size(); ++i) {
      const MapBgfxHudRect& a = buttons[i].rect;
      const auto& b = buttons[i + 1].rect;
      EXPECT_DOUBLE_EQ(c.rtl ? a.x - (b.x + b.width) : b.x - (a.x + a.width), c.gaps[i]) << i;
    }
    // The bar is the first panel drawn at the top that holds the buttons, 6 px around them.
    const auto bar = std::find_if(f.hud.panelRects.cbegin(), f.hud.panelRects.cend(), [&](const auto& r) {
      return r.y == 12.0 && r.x <= buttons.first().rect.x && r.x + r.width >= buttons.first().rect.x;
    });
    ASSERT_NE(bar, f.hud.panelRects.cend());
    const double hb = f.hud.buttonHeight(f.cache);
    EXPECT_EQ(bar->height, hb + 12.0);
    const auto& first = buttons.first().rect;
    const auto& last = buttons.last().rect;
    EXPECT_DOUBLE_EQ(c.rtl ? bar->x + bar->width - (first.x + first.width) : first.x - bar->x, 6.0);
    EXPECT_DOUBLE_EQ(c.rtl ? last.x - bar->x : bar->x + bar->width - (last.x + last.width), 6.0);
    EXPECT_EQ(bar->x, c.hugsRight ? c.width - 12.0 - bar->width : 12.0);
    EXPECT_EQ(first.width, hb) << "the full-screen button is square";
  }
}

TEST(MapBgfxHudFrame, CheckedButtonThatIsDisabledStaysHighlighted) {
  Frame f;
  f.hud.viewSwitchVisible = true;
  f.hud.setViewMode(false, false);  // the globe shown but not available: "3D" checked, disabled
  f.build();
  const auto view3d = f.box(Element::View3d);
  ASSERT_TRUE(view3d);
  EXPECT_FALSE(view3d->enabled);
  EXPECT_TRUE(f.box(Element::View2d)->enabled);
  const Bounds lit = boundsOf(f.canvas, f.palette.highlight);
  EXPECT_DOUBLE_EQ(lit.left, view3d->rect.x);
  EXPECT_DOUBLE_EQ(lit.right, view3d->rect.x + view3d->rect.width);
  EXPECT_GT(boundsOf(f.canvas, f.palette.highlightedText, true).vertices, 0) << "its label";
}

TEST(MapBgfxHudFrame, LegendPanelHeightAndPlace) {
  struct Case {
    const char* name;
    double width;
    bool ramps;
    bool rtl;
    MapBgfxHudRect expected;
  };
  const QList<Case> cases = {
      {"three ramps", 1000, true, false, {608, 700 - 268 - 12, 380, 268}},
      {"no ramps", 1000, false, false, {608, 700 - 94 - 12, 380, 94}},
      {"right to left", 1000, true, true, {12, 700 - 268 - 12, 380, 268}},
      {"narrow", 200, false, false, {12, 700 - 94 - 12, 176, 94}},
      {"too narrow", 77, false, false, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame f(c.width, 700);
    ASSERT_EQ(f.hud.comboHeight(f.cache), 24);
    f.hud.setLegend(sampleLegend(3, c.ramps));
    if (c.rtl)
      f.rtl();
    f.build();
    const MapBgfxHudRect& r = f.hud.legendPanelRect;
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.width, c.expected.width);
    EXPECT_EQ(r.height, c.expected.height);
    const bool shown = c.expected.width > 0;
    EXPECT_EQ(f.boxesOf(Element::LegendCombo).size(), shown ? 3 : 0);
    EXPECT_EQ(f.boxesOf(Element::LegendRampBar).size(), shown && c.ramps ? 3 : 0);
    if (shown) {
      EXPECT_EQ(f.hud.comboRects[0].y, r.y + 7);
      EXPECT_EQ(f.hud.comboRects[2].y + 24 + (c.ramps ? 58 : 0) + 7, r.y + r.height);
    }
  }
}

TEST(MapBgfxHudFrame, ComboPopupScrollsThirtyItemsInTenRows) {
  for (const bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    Frame f(1000, 330);  // room for 10 rows of 22 above the first combo
    Hud::Legend legend = sampleLegend(30, false);
    legend.sections[0].current = 12;
    f.hud.setLegend(legend);
    if (rtl)
      f.rtl();
    f.build();
    f.hud.openCombo(0);
    f.build();
    const auto& combo = f.hud.comboRects[0];
    const auto& popup = f.hud.comboPopupRect;
    EXPECT_EQ(f.hud.comboVisibleRows, 10);
    EXPECT_EQ(popup.height, 10 * 22 + 2);
    EXPECT_EQ(popup.y + popup.height, combo.y) << "opens above";
    EXPECT_EQ(popup.width, combo.width);
    EXPECT_EQ(f.hud.comboFirstRow, 12 - 5);
    EXPECT_FALSE(f.hud.comboScrollToCurrent);
    const auto& track = f.hud.comboTrackRect;
    EXPECT_EQ(track.width, 12);
    EXPECT_EQ(track.x, rtl ? popup.x + 1 : popup.x + popup.width - 13);
    EXPECT_DOUBLE_EQ(f.hud.comboThumbRect.height, std::max(24.0, 10 * (track.height - 4) / 30));
    const auto items = f.boxesOf(Element::ComboItem);
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(items.first().target.item, 7);
    EXPECT_EQ(items.last().target.item, 16);
    EXPECT_EQ(items.first().rect.x, rtl ? popup.x + 13 : popup.x + 1);
    EXPECT_EQ(items.first().rect.width, popup.width - 14);
    // The current item is the highlighted row until the pointer hovers another.
    EXPECT_EQ(boundsOf(f.canvas, f.palette.highlight).top, items[5].rect.y);
    f.hud.mouseMove(items[2].rect.x + 5, items[2].rect.y + 5);
    f.build();
    EXPECT_EQ(boundsOf(f.canvas, f.palette.highlight).top, items[2].rect.y);
  }
}

TEST(MapBgfxHudFrame, PaletteMenuOpensBelowOrAboveTheColourBar) {
  struct Case {
    const char* name;
    double height;
    int section;
    bool above;
  };
  for (const Case& c : {Case{"near the bottom", 700, 2, true}, Case{"legend at the top", 300, 0, false}}) {
    SCOPED_TRACE(c.name);
    Frame f(1000, c.height);
    f.hud.setLegend(sampleLegend(3, true));
    f.build();
    f.hud.openPaletteMenu(c.section);
    f.build();
    const int s = c.section;
    const auto panel = f.box(Element::PopupPanel, s, 1);
    ASSERT_TRUE(panel);
    const auto& bar = f.hud.rampBarRects[s];
    if (c.above)
      EXPECT_EQ(panel->rect.y + panel->rect.height, bar.y - 4);
    else
      EXPECT_EQ(panel->rect.y, bar.y + bar.height + 4);
    EXPECT_EQ(panel->rect.x, bar.x - 7);
    EXPECT_EQ(f.boxesOf(Element::PaletteChoice).size(), 3);
    EXPECT_EQ(f.boxesOf(Element::PaletteFlip).size(), 3);
    EXPECT_TRUE(f.box(Element::PaletteReset, s));
    // The current palette's use button is checked.
    EXPECT_EQ(boundsOf(f.canvas, f.palette.highlight).top, f.box(Element::PaletteChoice, s, 0)->rect.y);
    EXPECT_EQ(f.box(Element::PaletteChoice, s, 1)->tooltip, QStringLiteral("Use Turbo colors"));
  }
}

TEST(MapBgfxHudFrame, TooltipWaitsThenShowsBesideThePointer) {
  Frame f(1000, 700);
  f.hud.setLegend(sampleLegend(3, true));
  f.build();
  const auto full = f.box(Element::Fullscreen);
  ASSERT_TRUE(full);
  const double px = full->rect.x + 5;
  const double py = full->rect.y + 5;
  f.hud.mouseMove(px, py);
  struct Step {
    double time;
    bool pending;
    bool shown;
  };
  for (const Step& s : {Step{0.0, true, false}, Step{0.69, true, false}, Step{0.7, false, true}}) {
    f.build(s.time);
    EXPECT_EQ(f.hud.tooltipPending, s.pending) << s.time;
    EXPECT_EQ(boundsOf(f.canvas, f.palette.toolTipBase).vertices > 0, s.shown) << s.time;
  }
  const Bounds tip = boundsOf(f.canvas, f.palette.toolTipBase);
  EXPECT_EQ(tip.left, std::round(px + 2));
  EXPECT_EQ(tip.top, std::round(py + 20));
  const QFontMetricsF metrics(f.hud.font);
  EXPECT_EQ(tip.width(), std::ceil(metrics.horizontalAdvance(QStringLiteral("Show the map fullscreen")) + 8));

  // A press hides it until the pointer moves to another target.
  f.hud.mousePress(px, py);
  f.hud.mouseRelease(px + 400, py + 400);
  f.build(20.0);
  EXPECT_EQ(boundsOf(f.canvas, f.palette.toolTipBase).vertices, 0);

  // Near the bottom edge (the ramp row of the last section, four lines) it shows above.
  const auto row = f.box(Element::LegendRampRow, 2);
  ASSERT_TRUE(row);
  const double ry = row->rect.y + row->rect.height - 1;
  f.hud.mouseMove(row->rect.x + 3, ry);
  f.build(30.0);
  f.build(30.8);
  const Bounds above = boundsOf(f.canvas, f.palette.toolTipBase);
  EXPECT_EQ(above.bottom, std::round(ry - 4));
  EXPECT_EQ(above.height(), std::ceil(4 * metrics.height() + 8));
}

TEST(MapBgfxHudFrame, ActivityPanelsFormOneCentredRow) {
  for (const double width : {300.0, 1600.0}) {
    SCOPED_TRACE(width);
    Frame f(width, 700);
    f.showGlobe();
    Hud::Globe globe = f.hud.globe;
    globe.meshBuilding = true;
    f.hud.setGlobe(globe);
    f.hud.setDownloadActivity(2, 3, 1, 0);
    f.build(0.0);
    f.build(0.7);  // the mesh panel shows after 0.6 s of work
    ASSERT_TRUE(f.hud.meshPanelVisible);
    const QList<MapBgfxHudRect> row = f.hud.panelRects.mid(0, 3);
    for (const auto& panel : row)
      EXPECT_EQ(panel.y, 12);
    EXPECT_EQ(row[1].x, row[0].x + row[0].width + 8);
    EXPECT_EQ(row[2].x, row[1].x + row[1].width + 8);
    if (width == 300.0) {
      EXPECT_EQ(row[0].x, 12);
    } else {
      const double right = width - (row[2].x + row[2].width);
      EXPECT_LE(std::abs(row[0].x - right), 1.0);
    }
    EXPECT_TRUE(f.box(Element::CancelTileDownloads)->rect.x < f.box(Element::CancelTerrainDownloads)->rect.x);
  }
}

TEST(MapBgfxHudFrame, DownloadAndMeshPanels) {
  EXPECT_EQ(Hud::downloadStatusText(3, 0), QStringLiteral("3 active"));
  EXPECT_EQ(Hud::downloadStatusText(0, 5), QStringLiteral("0 active \u00B7 5 queued"));

  // The running block sweeps the 54-px track once per 1.25 s.
  Frame f;
  for (const auto& [time, offset] : QList<std::pair<double, double>>{
           {0.0, 0.0}, {0.625, 16.2}, {1.25, 32.4}, {2.5, 0.0}, {-3.0, 0.0}, {kNaN, 0.0}}) {
    MapBgfxHudCanvas canvas;
    f.hud.downloadPanel(&canvas, &f.cache, 100, 12, QStringLiteral("Map tiles"), 1, 0,
                        Element::CancelTileDownloads, false, time, f.palette);
    const Bounds track = boundsOf(canvas, (f.palette.mid & 0x00FFFFFFU) | 0x6E000000U);
    const Bounds block = boundsOf(canvas, f.palette.highlight);
    EXPECT_EQ(track.width(), 54);
    EXPECT_NEAR(block.left - track.left, offset, 1e-4) << time;
    EXPECT_NEAR(block.width(), 21.6, 1e-4);
  }

  // A pending cancel disables the button.
  f.hud.setDownloadActivity(1, 0, 0, 0);
  f.build();
  f.hud.mapTileCancelRequested = true;
  f.build();
  EXPECT_FALSE(f.box(Element::CancelTileDownloads)->enabled);

  struct MeshCase {
    int done;
    int total;
    double bar;  // highlight width; 28.8 is the running block
  };
  for (const MeshCase& c : {MeshCase{0, 0, 28.8}, MeshCase{3, 12, 18.0}, MeshCase{5, 2, 72.0}}) {
    Hud::Globe globe;
    globe.active = true;
    globe.meshDone = c.done;
    globe.meshTotal = c.total;
    f.hud.setGlobe(globe);
    MapBgfxHudCanvas canvas;
    f.hud.meshPanel(&canvas, &f.cache, 10, 12, 0.0, f.palette);
    EXPECT_NEAR(boundsOf(canvas, f.palette.highlight).width(), c.bar, 1e-4) << c.done << "/" << c.total;
  }
}

TEST(MapBgfxHudFrame, ScaleBarAsksTheProviderAndClampsTheBar) {
  struct Case {
    double width;
    Hud::ScaleBar bar;
    double left;  // of the bar line, or NaN when no panel shows
    double right;
  };
  const QList<Case> cases = {
      {80, {true, 250.0, QStringLiteral("1 km")}, 17, 123},
      {800, {true, 0.3, QString()}, 68, 71},
      {800, {true, 50.0, QStringLiteral("50 m")}, 44, 96},
      {800, {false, 50.0, QStringLiteral("50 m")}, kNaN, kNaN},
      {800, {true, 0.0, QStringLiteral("0 m")}, kNaN, kNaN},
  };
  for (const Case& c : cases) {
    Frame f(c.width, 600);
    f.inputs.worldSize = 1024;
    f.inputs.centerX = 0.5;
    f.inputs.centerY = 0.5;
    QList<double> args;
    f.hud.scaleProvider = [&](double lon0, double lat0, double lon1, double lat1, double pixels) {
      args = {lon0, lat0, lon1, lat1, pixels};
      return c.bar;
    };
    f.build();
    ASSERT_EQ(args.size(), 5);
    const double x0 = std::max(std::floor((c.width - 104) / 2), 0.0);
    EXPECT_NEAR(args[0], (x0 - c.width / 2) / 1024 * 360, 1e-9);
    EXPECT_NEAR(args[2] - args[0], 104.0 / 1024 * 360, 1e-9);
    EXPECT_NEAR(args[1], 0.0, 1e-9);
    EXPECT_EQ(args[4], 104);
    const Bounds line = boundsOf(f.canvas, f.palette.text);
    if (std::isnan(c.left)) {
      EXPECT_EQ(line.vertices, 0);
      continue;
    }
    EXPECT_EQ(line.left, c.left) << c.bar.pixels;
    EXPECT_EQ(line.right, c.right) << c.bar.pixels;
    EXPECT_EQ(line.bottom, 600 - 54 + 37) << "ticks and bar end one below the bar's centre line";
    EXPECT_EQ(boundsOf(f.canvas, f.palette.text, true).vertices > 0, !c.bar.text.isEmpty());
  }
  // No provider, or the globe: no 2D scale.
  Frame f;
  f.inputs.worldSize = 1024;
  f.build();
  EXPECT_EQ(boundsOf(f.canvas, f.palette.text).vertices, 0);
}

TEST(MapBgfxHudFrame, CompassHeadings) {
  struct Case {
    double yaw;
    const char* text;
  };
  for (const Case& c : {Case{-45, "NE  45\u00B0"}, Case{0, "N  0\u00B0"}, Case{22.5, "N  338\u00B0"},
                        Case{-359.6, "N  0\u00B0"}, Case{-180, "S  180\u00B0"}, Case{-290, "W  290\u00B0"},
                        Case{kNaN, "N  0\u00B0"}}) {
    EXPECT_EQ(Hud::compassHeadingText(c.yaw), QString::fromUtf8(c.text)) << c.yaw;
  }
}

TEST(MapBgfxHudFrame, CompassTurnsWithTheYaw) {
  Frame f;
  f.showGlobe();
  Hud::Globe globe = f.hud.globe;
  globe.yawDeg = 90;
  f.hud.setGlobe(globe);
  f.build();
  const auto& rect = f.hud.compassRect;
  ASSERT_EQ(rect.width, 82);
  const double cx = rect.x + 41;
  const double cy = rect.y + 41;
  // The "N" letter is the only text in the highlight colour.
  const Bounds north = boundsOf(f.canvas, f.palette.highlight, true);
  EXPECT_NEAR((north.left + north.right) / 2, cx + 21.5, 1.5);
  EXPECT_NEAR((north.top + north.bottom) / 2, cy, 1.5);
  // The lubber mark stays at the top: the text-coloured triangle reaching 37.5 above the centre.
  EXPECT_NEAR(boundsOf(f.canvas, f.palette.text).top, cy - 37.5, 1e-4);
  EXPECT_TRUE(f.box(Element::Compass));
  EXPECT_TRUE(std::any_of(f.hud.panelRects.cbegin(), f.hud.panelRects.cend(), [&](const auto& r) {
    return r.x == rect.x && r.y == rect.y && r.width == 82 && r.height == 82;
  })) << "the compass blocks map input";
  f.hud.setGlobe({});
  f.build();
  EXPECT_TRUE(f.hud.compassRect.isEmpty());
  EXPECT_FALSE(f.box(Element::Compass));
}

TEST(MapBgfxHudFrame, JoystickAndZoomPanelPlaces) {
  struct Case {
    double width;
    bool rtl;
    double joystickX;
    double zoomX;
  };
  for (const Case& c : {Case{1000, false, 912, 927}, Case{1000, true, 12, 27}, Case{90, false, 12, 27}}) {
    Frame f(c.width, 600);
    if (c.rtl)
      f.rtl();
    f.build();
    EXPECT_EQ(f.hud.joystickRect.x, c.joystickX);
    EXPECT_EQ(f.hud.zoomPanelRect.x, c.zoomX);
    EXPECT_EQ(f.box(Element::ZoomIn)->rect.x, c.zoomX + 6);
    EXPECT_EQ(f.box(Element::ZoomOut)->rect.y, 140);
  }
}

TEST(MapBgfxHudFrame, JoystickArrowsFollowKeysAndDeflection) {
  Frame f(1000, 600);
  const double cx = 912 + 38;
  f.hud.keyboardPan = QPointF(0, -0.5);
  f.build();
  const Bounds up = boundsOf(f.canvas, f.palette.highlight);
  EXPECT_EQ(up.vertices, 3) << "only the up arrow";
  EXPECT_NEAR(up.top, 50 - 31.5, 1e-4);
  EXPECT_NEAR(up.left, cx - 6, 1e-4);

  f.hud.keyboardPan = {};
  f.hud.setJoystick(QPointF(0.2, 0), true);
  f.build();
  const Bounds knob = boundsOf(f.canvas, Hud::darker(f.palette.button, 112));
  EXPECT_NEAR((knob.left + knob.right) / 2, cx + 3.6, 0.05);
  // No arrow lit (0.2 is not above 0.3); the active knob's ring is the highlight.
  EXPECT_EQ(boundsOf(f.canvas, f.palette.highlight).vertices, 2 * 39);

  EXPECT_TRUE(f.box(Element::Joystick)->tooltip.contains(QStringLiteral("\nUp: \u2191")));
  f.hud.navigationKeys.panUp = QStringLiteral("W");
  f.hud.navigationKeys.zoomOut = QStringLiteral("-");
  f.build();
  EXPECT_TRUE(f.box(Element::Joystick)->tooltip.contains(QStringLiteral("\nUp: W, \u2191")));
  EXPECT_TRUE(f.box(Element::ZoomIn)->tooltip.endsWith(QStringLiteral("Key: none")));
  EXPECT_TRUE(f.box(Element::ZoomOut)->tooltip.endsWith(QStringLiteral("Key: -")));
}

TEST(MapBgfxHudFrame, GlobeControlsMirrorAndMoveTheScalePanel) {
  struct Case {
    const char* name;
    double width;
    bool rtl;
  };
  for (const Case& c : {Case{"left to right", 1000, false}, Case{"right to left", 1000, true},
                        Case{"no room for the scale", 420, false}}) {
    SCOPED_TRACE(c.name);
    Frame f(c.width, 600);
    f.showGlobe();
    if (c.rtl)
      f.rtl();
    f.build();
    const auto& s = f.hud.sliderRects;
    EXPECT_EQ(s[0].x < s[3].x, !c.rtl) << "slider 0 on the reading side";
    const auto mode = f.box(Element::UndergroundMode, -1, 0);
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->rect.x < s[0].x, c.rtl);
    EXPECT_EQ(f.hud.compassRect.x < mode->rect.x, c.rtl);
    const auto scale = textAt(f.canvas, f.cache, QStringLiteral("200 m"), f.hud.scaleFont);
    ASSERT_TRUE(scale);
    if (c.width == 420) {
      EXPECT_LT(scale->y(), f.hud.compassRect.y - 30) << "moved above the controls";
      EXPECT_GE(scale->x(), 12);
      EXPECT_LT(scale->x(), 12 + 116);
    } else {
      EXPECT_GE(scale->y(), 600 - 54);
      EXPECT_EQ(scale->x() < f.hud.compassRect.x, c.rtl);
    }
  }
}

TEST(MapBgfxHudFrame, HelpCardRows) {
  Hud hud;
  auto keysOf = [](const QList<Hud::HelpRow>& rows) {
    QStringList keys;
    for (const auto& r : rows)
      keys.append(r.keys);
    return keys;
  };
  EXPECT_EQ(keysOf(hud.globeHelpRows()),
            (QStringList{QStringLiteral("Left drag"), QStringLiteral("Mouse wheel"),
                         QStringLiteral("Middle drag")}));
  hud.navigationKeys.panUp = QStringLiteral("W");
  hud.navigationKeys.panRight = QStringLiteral("D");
  hud.navigationKeys.zoomIn = QStringLiteral("+");
  hud.navigationKeys.zoomOut = QStringLiteral("-");
  hud.navigationKeys.orbitModifier = QStringLiteral("Ctrl");
  const QList<Hud::HelpRow> rows = hud.globeHelpRows();
  EXPECT_EQ(keysOf(rows), (QStringList{QStringLiteral("Left drag"), QStringLiteral("Mouse wheel"),
                                       QStringLiteral("Hold Ctrl, move mouse"), QStringLiteral("Middle drag"),
                                       QStringLiteral("W D"), QStringLiteral("Shift + pan keys"),
                                       QStringLiteral("+ / -")}));
  EXPECT_EQ(rows[4].action, QStringLiteral("Pan"));

  // The card hangs 8 px under the tool bar.
  Frame f;
  f.showGlobe();
  f.hud.helpVisible = true;
  f.build();
  const auto help = f.box(Element::GlobeHelp);
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->tooltip.isEmpty()) << "no tooltip while the card shows";
  const auto card = std::find_if(f.hud.panelRects.cbegin(), f.hud.panelRects.cend(), [&](const auto& r) {
    return r.y == 12 + f.hud.buttonHeight(f.cache) + 12 + 8;
  });
  ASSERT_NE(card, f.hud.panelRects.cend());
  EXPECT_EQ(card->x, 12);
}

TEST(MapBgfxHudFrame, AFullAtlasRebuildsTheFrameOnce) {
  // A legend with its 30-item combo popup open: more text than a 512 x 20 strip holds.
  const auto prepare = [](Frame& frame) {
    frame.hud.setLegend(sampleLegend(30, true));
    frame.cache = MapBgfxHudTextCache(512);
    frame.build();
    frame.hud.openCombo(0);
  };
  Frame fresh;
  prepare(fresh);
  fresh.build();

  Frame f;
  prepare(f);
  f.cache = MapBgfxHudTextCache(512);
  // Leave only a 20-px strip of the atlas free, so that the first pass runs it full.
  QImage filler(500, 490, QImage::Format_RGBA8888_Premultiplied);
  filler.fill(Qt::white);
  ASSERT_TRUE(f.cache.store(filler, QSizeF(500, 490)).valid);
  const std::uint64_t generation = f.cache.generation;
  f.build();
  EXPECT_EQ(f.cache.generation, generation + 1);
  EXPECT_FALSE(f.cache.atlasReset);
  ASSERT_EQ(f.canvas.vertices.size(), fresh.canvas.vertices.size());
  // Every sprite points at an entry of the atlas as it now is.
  const auto current = [&](float u, float v) {
    return std::any_of(f.cache.entries.cbegin(), f.cache.entries.cend(), [&](const MapBgfxHudSprite& e) {
      return (u == e.uMin || u == e.uMax) && (v == e.vMin || v == e.vMax);
    });
  };
  for (const MapBgfxHudVertex& v : f.canvas.vertices) {
    if (v.u != f.canvas.solidUv[0] || v.v != f.canvas.solidUv[1]) {
      EXPECT_TRUE(current(v.u, v.v)) << v.x << "," << v.y;
    }
  }
}

TEST(MapBgfxHudLegend, ValueTexts) {
  QLocale::setDefault(QLocale::c());
  struct Case {
    double value;
    const char* text;
  };
  for (const Case& c :
       {Case{0.012345, "0.0123"}, Case{12.345, "12.3"}, Case{999.7, "1.00e+03"}, Case{123456, "1.23e+05"},
        Case{-0.004, "-4.00e-03"}, Case{0.05, "0.0500"}, Case{99.96, "100.0"}, Case{999.96, "1.00e+03"},
        Case{0.0, "0.00"}, Case{kNaN, "\u2014"}, Case{-kInf, "\u2014"}}) {
    EXPECT_EQ(Hud::formatLegendValue(c.value), QString::fromUtf8(c.text)) << c.value;
  }
  QLocale::setDefault(QLocale(QLocale::German));
  EXPECT_EQ(Hud::formatLegendValue(12.345), QStringLiteral("12,3"));
  QLocale::setDefault(QLocale::c());
}

TEST(MapBgfxHudLegend, RampColours) {
  Hud::LegendRamp ramp;
  EXPECT_EQ(Hud::rampColor(ramp, 0.3), 0xFF808080U);
  ramp.colors = {0x000000U, 0xFF0000U, 0x00FF00U};
  struct Case {
    double fraction;
    std::uint32_t colour;
  };
  for (const Case& c :
       {Case{0.0, 0xFF000000U}, Case{0.25, 0xFF800000U}, Case{0.5, 0xFFFF0000U}, Case{0.75, 0xFF808000U},
        Case{1.0, 0xFF00FF00U}, Case{-1.0, 0xFF000000U}, Case{7.0, 0xFF00FF00U}}) {
    EXPECT_EQ(Hud::rampColor(ramp, c.fraction), c.colour) << c.fraction;
  }
}

TEST(MapBgfxHudLegend, LabelCountsTooltipAndUniformRamps) {
  QLocale::setDefault(QLocale::c());
  Frame f;
  Hud::LegendRamp ramp{true, 0.0, 1000.0, QStringLiteral("m"), {0xFF0000FFU, 0xFFFF0000U}, 2, true, 1, false};
  QList<int> counts;
  for (double width = 40; width <= 2000; width += 10) {
    const int n = f.hud.rampLabelCount(f.cache, ramp, width);
    if (counts.isEmpty() || counts.last() != n)
      counts.append(n);
  }
  EXPECT_EQ(counts, (QList<int>{3, 5, 7})) << "fewer labels as the bar narrows";
  ramp.maximum = kNaN;
  EXPECT_EQ(f.hud.rampLabelCount(f.cache, ramp, 40), 7);

  Hud::Legend legend = sampleLegend(2, true);
  f.hud.setLegend(legend);
  ramp.maximum = 1000.0;
  EXPECT_EQ(
      f.hud.rampTooltip(ramp),
      QStringLiteral(
          "Minimum: 0.00 m\nMaximum: 1.00e+03 m\nColors: Turbo \u00B7 flipped\nClick to choose colors"));
  ramp.minimum = kNaN;
  ramp.unit.clear();
  ramp.flipped = false;
  EXPECT_EQ(f.hud.rampTooltip(ramp).split(QLatin1Char('\n')).mid(0, 3),
            (QStringList{QStringLiteral("Minimum: \u2014"), QStringLiteral("Maximum: 1.00e+03"),
                         QStringLiteral("Colors: Turbo")}));

  // A ramp from 5 to 5: seven ticks, one label, the middle colour.
  legend.sections[0].ramp.minimum = 5;
  legend.sections[0].ramp.maximum = 5;
  legend.sections[0].ramp.colors = {0xFF000000U, 0xFFFF0000U, 0xFF00FF00U};
  f.hud.setLegend(legend);
  f.build();
  const auto& bar = f.hud.rampBarRects[0];
  const Bounds middle = boundsOf(f.canvas, 0xFFFF0000U);
  EXPECT_EQ(middle.left, bar.x);
  EXPECT_EQ(middle.right, bar.x + bar.width);
  int tickEnds = 0;  // each tick has two corners 2 px below the bar
  for (const MapBgfxHudVertex& v : f.canvas.vertices) {
    if (v.abgr == MapBgfxHudCanvas::premultipliedAbgr(f.palette.text) && v.y == bar.y + bar.height + 2 &&
        v.x >= bar.x - 1 && v.x <= bar.x + bar.width + 1)
      ++tickEnds;
  }
  EXPECT_EQ(tickEnds, 2 * 7);
  EXPECT_TRUE(textAt(f.canvas, f.cache, QStringLiteral("5.00 \u00B7 uniform"), f.hud.smallFont));

  // Not finite: a grey bar, an arrow cursor and no swatch.
  legend.sections[1].ramp.maximum = kNaN;
  f.hud.setLegend(legend);
  f.build();
  EXPECT_EQ(f.box(Element::LegendRampBar, 1)->cursor, Hud::Cursor::Arrow);
  EXPECT_EQ(f.box(Element::LegendRampBar, 2)->cursor, Hud::Cursor::Cross);
  EXPECT_GT(boundsOf(f.canvas, f.palette.alternateBase).vertices, 0);
}

TEST(MapBgfxHudLegend, ValueSwatchStaysInsideThePanel) {
  QLocale::setDefault(QLocale::c());
  Frame f;
  f.hud.setLegend(sampleLegend(2, true));
  f.build();
  const auto& bar = f.hud.rampBarRects[1];
  const auto& panel = f.hud.legendPanelRect;
  struct Case {
    double x;
    double expectedLeft;
  };
  for (const Case& c : {Case{bar.x + bar.width - 1, panel.x + panel.width - 98}, Case{bar.x, panel.x + 2},
                        Case{bar.x + bar.width / 2, std::round(bar.x + bar.width / 2) - 48}}) {
    f.hud.mouseMove(c.x, bar.y + 5);
    f.build();
    // The value is centred in the swatch, in white.
    const Bounds value = boundsOf(f.canvas, 0xFFFFFFFFU, true);
    ASSERT_GT(value.vertices, 0);
    EXPECT_NEAR((value.left + value.right) / 2, c.expectedLeft + 48, 1.0) << c.x;
    EXPECT_NEAR((value.top + value.bottom) / 2, std::round(bar.y) - 56 + 26, 1.0);
  }
  // The value under the pointer in white over its shadow.
  EXPECT_GT(boundsOf(f.canvas, 0xFFFFFFFFU, true).vertices, 0);
  EXPECT_GT(boundsOf(f.canvas, 0xB4000000U, true).vertices, 0);
}

}  // namespace
}  // namespace velto::map

namespace velto::map {
namespace {

// Every mirrored placement with the Arabic catalogue loaded.
TEST(MapBgfxHudFrame, RightToLeftMirrorsEveryPlacementInArabic) {
  QTranslator arabic;
  ASSERT_TRUE(arabic.load(QStringLiteral(":/i18n/velto_render_ar.qm")));
  QCoreApplication::installTranslator(&arabic);
  Frame f(1200, 800);
  f.rtl();
  f.showGlobe();
  f.hud.viewSwitchVisible = true;
  f.hud.helpVisible = true;
  f.hud.setDownloadActivity(1, 2, 0, 0);
  f.hud.setLegend(sampleLegend(3, true));
  f.build();
  QCoreApplication::removeTranslator(&arabic);

  // Texts come from the catalogue.
  EXPECT_EQ(f.box(Element::Fullscreen)->tooltip, QString::fromUtf8("عرض الخريطة بملء الشاشة"));
  EXPECT_EQ(f.box(Element::CancelTileDownloads)->tooltip, QString());
  EXPECT_TRUE(f.box(Element::Compass)->tooltip.startsWith(QString::fromUtf8("البوصلة")));

  // Corners: joystick and zoom at the left, tool bar and full-screen button at the right, legend at the left.
  EXPECT_EQ(f.hud.joystickRect.x, 12);
  EXPECT_EQ(f.hud.zoomPanelRect.x, 27);
  const auto full = f.box(Element::Fullscreen)->rect;
  EXPECT_EQ(full.x + full.width, 1200 - 12 - 6);
  EXPECT_EQ(f.hud.legendPanelRect.x, 12);

  // Globe controls read from the right: slider 0 rightmost, the mode panel and the compass to their left.
  const auto& s = f.hud.sliderRects;
  EXPECT_GT(s[0].x, s[1].x);
  EXPECT_GT(s[2].x, s[3].x);
  EXPECT_EQ(s[0].x + 56 + 3, 1200 - 12);
  const auto mode = f.box(Element::UndergroundMode, -1, 2)->rect;
  EXPECT_LT(mode.x + mode.width, s[3].x);
  EXPECT_LT(f.hud.compassRect.x + 82, mode.x);

  // The help card hangs under the tool bar's right end.
  const double hb = f.hud.buttonHeight(f.cache);
  const auto card = std::find_if(f.hud.panelRects.cbegin(), f.hud.panelRects.cend(),
                                 [&](const auto& r) { return r.y == 12 + hb + 12 + 8; });
  ASSERT_NE(card, f.hud.panelRects.cend());
  EXPECT_EQ(card->x + card->width, 1200 - 12);
  const QString heading = QString::fromUtf8("عناصر التحكم في الخريطة ثلاثية الأبعاد");
  const auto title = textAt(f.canvas, f.cache, heading, f.hud.boldFont);
  ASSERT_TRUE(title);
  EXPECT_NEAR(title->x() + 1 + QFontMetricsF(f.hud.boldFont).horizontalAdvance(heading),
              card->x + card->width - 6, 1.0)
      << "the title ends at the card's right";

  // The download panel: the title at its right, the Cancel button at its left.
  const auto cancel = f.box(Element::CancelTileDownloads)->rect;
  const auto tiles = textAt(f.canvas, f.cache, QString::fromUtf8("مربعات الخريطة"), f.hud.boldFont);
  ASSERT_TRUE(tiles);
  EXPECT_GT(tiles->x(), cancel.x + cancel.width);

  // The combo's text ends 6 px from its right edge, the arrow sits at its left.
  const auto& combo = f.hud.comboRects[0];
  const QString label = QStringLiteral("Metric 1");
  const auto text = textAt(f.canvas, f.cache, label, f.hud.font);
  ASSERT_TRUE(text);
  const double width = QFontMetricsF(f.hud.font).horizontalAdvance(label);
  EXPECT_NEAR(text->x() + 1 + width, combo.x + combo.width - 6, 1.0);

  // The palette menu ends 7 px past the colour bar's right end; the tooltip lies left of the pointer.
  f.hud.openPaletteMenu(0);
  f.build();
  const auto menu = f.box(Element::PopupPanel, 0, 1)->rect;
  const auto& bar = f.hud.rampBarRects[0];
  EXPECT_EQ(menu.x + menu.width, bar.x + bar.width + 7);
  const auto flip = f.box(Element::PaletteFlip, 0, 0)->rect;
  const auto use = f.box(Element::PaletteChoice, 0, 0)->rect;
  EXPECT_EQ(flip.x, menu.x + 10) << "the flip buttons at the left";
  EXPECT_GT(use.x, flip.x);
  f.hud.closePopup();
  f.build();
  const double px = full.x + 5;
  f.hud.mouseMove(px, full.y + 5);
  f.build(1.0);
  f.build(2.0);
  const Bounds tip = boundsOf(f.canvas, f.palette.toolTipBase);
  EXPECT_EQ(tip.right, std::round(px - 2));
}

}  // namespace
}  // namespace velto::map

namespace velto::map {
namespace {

// Bad values in the HUD's state never reach the canvas as non-finite coordinates.
TEST(MapBgfxHudFrame, BadValuesKeepTheCanvasFinite) {
  struct Case {
    const char* name;
    std::function<void(Frame&)> spoil;
  };
  const QList<Case> cases = {
      {"NaN yaw and slider fractions",
       [](Frame& f) {
         Hud::Globe g = f.hud.globe;
         g.yawDeg = kNaN;
         g.sliders[0].fraction = kNaN;
         g.sliders[1].fraction = -kInf;
         g.scaleBar = {true, kNaN, QStringLiteral("x")};
         f.hud.setGlobe(g);
       }},
      {"NaN time", [](Frame& f) { f.inputs.timeSeconds = kNaN; }},
      {"negative and huge counters",
       [](Frame& f) {
         f.hud.setDownloadActivity(-5, 1 << 30, -1, 0);
         Hud::Globe g = f.hud.globe;
         g.meshBuilding = true;
         g.meshDone = -3;
         g.meshTotal = -9;
         f.hud.setGlobe(g);
       }},
      {"NaN and infinite legend ranges",
       [](Frame& f) {
         Hud::Legend legend = sampleLegend(3, true);
         legend.sections[0].ramp.minimum = kNaN;
         legend.sections[1].ramp.maximum = kInf;
         legend.sections[2].ramp.colors.clear();
         legend.sections[2].current = 99;
         f.hud.setLegend(legend);
         f.hud.openCombo(5);
         f.hud.openPaletteMenu(7);
       }},
      {"NaN GPS", [](Frame& f) { f.hud.setGps(true, kNaN, 10.0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame f;
    f.showGlobe();
    f.inputs.view2d = true;
    f.inputs.worldSize = 512;
    c.spoil(f);
    f.build(1.0);
    f.build(2.0);
    ASSERT_GT(f.canvas.vertices.size(), 0);
    for (const MapBgfxHudVertex& v : f.canvas.vertices)
      ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << v.x << "," << v.y;
    for (const std::uint32_t index : f.canvas.indices)
      ASSERT_LT(index, static_cast<std::uint32_t>(f.canvas.vertices.size()));
  }
}

}  // namespace
}  // namespace velto::map

namespace velto::map {
namespace {

TEST(MapBgfxHudFrame, SliderKnobsClampAndGestureHints) {
  Frame f;
  f.showGlobe();
  Hud::Globe globe = f.hud.globe;
  globe.sliders[0].fraction = 1.5;
  globe.sliders[1].fraction = -0.2;
  globe.sliders[2].fraction = 0.5;
  f.hud.setGlobe(globe);
  f.build();
  for (const auto& [slider, offset] : QList<std::pair<int, double>>{{0, 0.0}, {1, 64.0}, {2, 32.0}}) {
    const MapBgfxHudRect& track = f.hud.sliderRects[static_cast<std::size_t>(slider)];
    double top = kInf;
    for (const MapBgfxHudVertex& v : f.canvas.vertices) {
      if (v.abgr == MapBgfxHudCanvas::premultipliedAbgr(f.palette.button) && v.x >= track.x &&
          v.x <= track.x + track.width && v.y >= track.y && v.y <= track.y + track.height)
        top = std::min(top, double(v.y));
    }
    EXPECT_EQ(top, track.y + offset) << slider;
  }

  struct Case {
    Hud::NavigationGesture gesture;
    QString modifier;
    QString text;
  };
  for (const Case& c :
       {Case{Hud::NavigationGesture::Orbit, QStringLiteral("Ctrl"),
             QStringLiteral("Orbiting around the terrain at the crosshair. Release Ctrl to stop.")},
        Case{Hud::NavigationGesture::Orbit, QString(),
             QStringLiteral("Orbiting around the terrain at the crosshair")},
        Case{Hud::NavigationGesture::LookAround, QStringLiteral("Alt"),
             QStringLiteral("Looking around from the camera. Release Alt to stop.")},
        Case{static_cast<Hud::NavigationGesture>(9), QString(), QString()}}) {
    f.hud.navigationKeys.orbitModifier = c.modifier;
    f.hud.navigationKeys.lookModifier = c.modifier;
    f.hud.navigationGesture = c.gesture;
    EXPECT_EQ(f.hud.gestureText(), c.text);
    f.build();
    const auto hint = textAt(f.canvas, f.cache, c.text, f.hud.font);
    EXPECT_EQ(hint.has_value(), !c.text.isEmpty());
    if (hint) {
      const double width = QFontMetricsF(f.hud.font).horizontalAdvance(c.text);
      const double boxWidth = std::ceil(width + 12);
      EXPECT_NEAR(hint->x() + 1, std::floor((1000 - boxWidth) / 2) + 6, 1.0) << "centred at the bottom";
    }
  }
}

}  // namespace
}  // namespace velto::map

namespace velto::map {
namespace {

TEST(MapBgfxHudFrame, CrosshairAndGpsMarker) {
  struct CrosshairCase {
    QSize image;
    QSizeF drawn;
  };
  for (const CrosshairCase& c : {CrosshairCase{{100, 40}, {60, 24}}, CrosshairCase{{30, 45}, {40, 60}},
                                 CrosshairCase{{7, 3}, {60, 26}}}) {
    Frame f(401, 300);
    QImage image(c.image, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::red);
    f.hud.setImages(image, {}, {}, {}, {});
    f.build();
    const Bounds b = boundsOf(f.canvas, 0xFFFFFFFFU, true);
    EXPECT_EQ(b.width(), c.drawn.width()) << c.image.width();
    EXPECT_EQ(b.height(), c.drawn.height()) << c.image.width();
    EXPECT_EQ(b.left, std::floor((401 - c.drawn.width()) / 2));
    EXPECT_EQ(b.top, std::floor((300 - c.drawn.height()) / 2));
  }

  struct GpsCase {
    double longitude;
    double latitude;
    double centerX;
    double x;  // expected screen position of the marker
    double y;
  };
  // World of 1024 px in a 400 × 300 viewport; the copy of the world nearest the centre is used.
  for (const GpsCase& c : {GpsCase{0, 0, 0.5, 200, 150}, GpsCase{90, 0, 0.5, 456, 150},
                           GpsCase{-179, 0, 0.99, 200 + (1.0 / 360 + 0.01) * 1024, 150},
                           GpsCase{0, 89.9, 0.5, 200, 150 - 512}}) {
    Frame f(400, 300);
    f.inputs.worldSize = 1024;
    f.inputs.centerX = c.centerX;
    f.inputs.centerY = 0.5;
    f.inputs.viewportWidth = 400;
    f.inputs.viewportHeight = 300;
    f.hud.setGps(true, c.longitude, c.latitude);
    f.build();
    const Bounds red = boundsOf(f.canvas, 0xFFFF0000U);
    ASSERT_EQ(red.vertices, 15);
    EXPECT_NEAR(red.right, c.x + 5, 1e-3) << c.longitude;
    EXPECT_NEAR((red.top + red.bottom) / 2, c.y, 0.3) << c.latitude;
  }
  // Not on the globe.
  Frame f(400, 300);
  f.inputs.worldSize = 1024;
  f.inputs.view2d = false;
  f.hud.setGps(true, 0, 0);
  f.build();
  EXPECT_EQ(boundsOf(f.canvas, 0xFFFF0000U).vertices, 0);
}

}  // namespace
}  // namespace velto::map
