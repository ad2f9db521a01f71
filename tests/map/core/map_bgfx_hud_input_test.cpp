#include <velto/map/map_bgfx_hud.h>

#include <gtest/gtest.h>

#include <QPalette>

#include <cmath>
#include <limits>
#include <ostream>
#include "test_numbers.h"

namespace velto::map {

using Hud = MapBgfxHud;
using Element = Hud::Element;
using Action = Hud::Action;
using Command = Hud::Command;

void PrintTo(const Command& c, std::ostream* os) {
  *os << "{action " << static_cast<int>(c.action) << ", index " << c.index << ", value " << c.value
      << ", flipped " << c.flipped << ", amount " << c.amount << ", phase " << c.phase << ", position "
      << c.position.x() << "," << c.position.y() << "}";
}

namespace {

using velto::test::kNaN;

// One frame's worth of geometry, as a build would record it: a tool bar on a panel, the globe
// controls, the joystick and zoom panel, one legend section with its combo popup (5 of 30 rows
// shown) and its palette menu. Popup boxes are recorded last, so they lie on top.
struct HudFixture {
  Hud hud;

  HudFixture() {
    Hud::Legend legend;
    legend.visible = true;
    for (int i = 0; i < 30; ++i) {
      legend.sections[0].labels.append(QStringLiteral("metric %1").arg(i));
      legend.sections[0].values.append(100 + i);
    }
    legend.sections[0].ramp.visible = true;
    legend.sections[0].ramp.palette = 2;
    legend.sections[0].ramp.defaultPalette = 1;
    legend.sections[0].ramp.defaultFlipped = true;
    legend.paletteChoices = {{1, QStringLiteral("one"), {}, false},
                             {2, QStringLiteral("two"), {}, false},
                             {5, QStringLiteral("five"), {}, true}};
    hud.setLegend(legend);

    const auto hand = Hud::Cursor::PointingHand;
    hud.panelRects.append({0, 0, 200, 40});
    hud.addHitBox({10, 10, 40, 20}, {Element::View2d, -1, -1}, true, hand);
    hud.addHitBox({60, 10, 40, 20}, {Element::View3d, -1, -1}, true, hand);
    hud.addHitBox({110, 10, 20, 20}, {Element::GlobeHelp, -1, -1}, true, hand);
    hud.addHitBox({140, 10, 50, 20}, {Element::CancelTileDownloads, -1, -1}, true, hand);
    hud.compassRect = {300, 300, 40, 40};
    hud.addHitBox(hud.compassRect, {Element::Compass, -1, -1});
    hud.sliderRects[1] = {400, 100, 20, 110};
    hud.addHitBox(hud.sliderRects[1], {Element::GlobeSlider, -1, 1});
    hud.joystickRect = {20, 300, 60, 60};
    hud.addHitBox(hud.joystickRect, {Element::Joystick, -1, -1});
    hud.zoomPanelRect = {100, 300, 30, 60};
    hud.addHitBox({100, 300, 30, 30}, {Element::ZoomIn, -1, -1}, true, hand);

    hud.comboRects[0] = {500, 10, 100, 20};
    hud.addHitBox(hud.comboRects[0], {Element::LegendCombo, 0, -1}, true, hand);
    hud.rampBarRects[0] = {500, 40, 100, 10};
    hud.addHitBox(hud.rampBarRects[0], {Element::LegendRampBar, 0, -1}, true, hand);
    hud.addHitBox({500, 240, 100, 20}, {Element::LegendCombo, 5, -1}, true, hand);

    hud.comboPopupRect = {500, 60, 120, 110};
    hud.comboTrackRect = {600, 60, 20, 100};
    hud.comboThumbRect = {602, 62, 16, 30};
    hud.comboVisibleRows = 5;
    hud.addHitBox(hud.comboPopupRect, {Element::PopupPanel, 0, 0});
    for (int row = 0; row < 5; ++row)
      hud.addHitBox({500, 60.0 + 20 * row, 100, 20}, {Element::ComboItem, 0, row}, true, hand);
    hud.addHitBox(hud.comboTrackRect, {Element::ComboScrollBar, 0, -1});

    hud.addHitBox({700, 60, 150, 80}, {Element::PopupPanel, 0, 1});
    for (int choice = 0; choice < 3; ++choice) {
      hud.addHitBox({700, 60.0 + 20 * choice, 100, 20}, {Element::PaletteChoice, 0, choice}, true, hand);
      hud.addHitBox({800, 60.0 + 20 * choice, 50, 20}, {Element::PaletteFlip, 0, choice}, true, hand);
    }
    hud.addHitBox({700, 120, 150, 20}, {Element::PaletteReset, 0, -1}, true, hand);
  }
};

enum class Op { Press, Move, Release, Right, Wheel };

struct Event {
  Op op;
  double x;
  double y;
  double delta = 0.0;
};

// What the owner sees: whether each event was taken (a release counts as taken when it was
// captured) and every command in order, the release's own and the queued ones.
struct Outcome {
  QList<bool> taken;
  QList<Command> commands;
};

Outcome run(Hud& hud, const QList<Event>& events) {
  Outcome out;
  for (const Event& e : events) {
    switch (e.op) {
      case Op::Press:
        out.taken.append(hud.mousePress(e.x, e.y));
        break;
      case Op::Move:
        out.taken.append(hud.mouseMove(e.x, e.y));
        break;
      case Op::Release: {
        bool captured = true;
        Command command;
        command.index = 42;
        const Action action = hud.mouseRelease(e.x, e.y, &captured, &command);
        EXPECT_EQ(action, command.action);
        out.taken.append(captured);
        if (action != Action::None)
          out.commands.append(command);
        else
          EXPECT_EQ(command, Command{}) << "a release without a click clears the command";
        break;
      }
      case Op::Right:
        out.taken.append(hud.mousePressRight(e.x, e.y));
        break;
      case Op::Wheel:
        out.taken.append(hud.mouseWheel(e.x, e.y, e.delta));
        break;
    }
    out.commands.append(hud.takeCommands());
  }
  return out;
}

Command cmd(Action action, int index = -1, int value = 0, bool flipped = false, double amount = 0.0,
            int phase = 0, QPointF position = {}) {
  return {action, index, value, flipped, amount, phase, position};
}

enum class Popup { None, Combo, Palette };

struct SequenceCase {
  const char* name;
  Popup popup;
  QList<Event> events;
  QList<bool> taken;
  QList<Command> commands;
  Popup popupAfter;
};

Popup popupOf(const Hud& hud) {
  if (hud.openComboSection >= 0)
    return Popup::Combo;
  return hud.openPaletteMenuSection >= 0 ? Popup::Palette : Popup::None;
}

TEST(MapBgfxHudInput, EventSequencesAndTheirCommands) {
  using P = Op;
  const auto drag = Action::CompassDrag;
  const auto slide = Action::GlobeSliderDrag;
  const QList<SequenceCase> cases = {
      {"click on a button",
       Popup::None,
       {{P::Press, 20, 20}, {P::Release, 25, 22}},
       {true, true},
       {cmd(Action::ShowMap2d)},
       Popup::None},
      {"release over another button",
       Popup::None,
       {{P::Press, 20, 20}, {P::Release, 70, 20}},
       {true, true},
       {},
       Popup::None},
      {"release outside the HUD",
       Popup::None,
       {{P::Press, 20, 20}, {P::Release, 900, 900}},
       {true, true},
       {},
       Popup::None},
      {"press on a panel between buttons",
       Popup::None,
       {{P::Press, 195, 35}, {P::Release, 195, 35}},
       {true, true},
       {},
       Popup::None},
      {"press on open map",
       Popup::None,
       {{P::Press, 900, 900}, {P::Release, 900, 900}},
       {false, false},
       {},
       Popup::None},
      {"compass with 3 px of travel is a click",
       Popup::None,
       {{P::Press, 310, 310}, {P::Move, 311, 310}, {P::Move, 311, 312}, {P::Release, 311, 312}},
       {true, true, true, true},
       {cmd(drag, -1, 0, false, 0, 1), cmd(drag, -1, 0, false, 1, 2), cmd(drag, -1, 1, false, 0, 3)},
       Popup::None},
      {"compass with 4 px of travel is a drag",
       Popup::None,
       {{P::Press, 310, 310}, {P::Move, 312, 312}, {P::Release, 312, 312}},
       {true, true, true},
       {cmd(drag, -1, 0, false, 0, 1), cmd(drag, -1, 0, false, 2, 2), cmd(drag, -1, 0, false, 0, 3)},
       Popup::None},
      {"slider drag begins, continues and ends clamped",
       Popup::None,
       {{P::Press, 410, 105}, {P::Move, 410, 155}, {P::Release, 410, 400}},
       {true, true, true},
       {cmd(slide, 1, 0, false, 1.0, 1), cmd(slide, 1, 0, false, 0.5, 2), cmd(slide, 1, 0, false, 0.0, 3)},
       Popup::None},
      {"right press on a slider resets it",
       Popup::None,
       {{P::Right, 410, 150}},
       {true},
       {cmd(Action::GlobeSliderReset, 1)},
       Popup::None},
      {"joystick press is taken without capturing",
       Popup::None,
       {{P::Press, 50, 330}, {P::Move, 60, 340}, {P::Release, 60, 340}},
       {true, false, false},
       {cmd(Action::JoystickPress, -1, 0, false, 0, 1, {50, 330})},
       Popup::None},
      {"press on the combo opens its popup",
       Popup::None,
       {{P::Press, 510, 15}, {P::Release, 510, 15}},
       {true, true},
       {},
       Popup::Combo},
      {"press on the ramp bar opens the palette menu",
       Popup::None,
       {{P::Press, 510, 45}, {P::Release, 510, 45}},
       {true, true},
       {},
       Popup::Palette},
      {"press outside a popup over open map closes it",
       Popup::Combo,
       {{P::Press, 900, 900}, {P::Release, 900, 900}},
       {true, true},
       {},
       Popup::None},
      {"press on a button under an open popup only closes it",
       Popup::Palette,
       {{P::Press, 20, 20}, {P::Release, 20, 20}},
       {true, true},
       {},
       Popup::None},
      {"press on the combo whose popup is open closes it",
       Popup::Combo,
       {{P::Press, 510, 15}},
       {true},
       {},
       Popup::None},
      {"combo item click selects the metric",
       Popup::Combo,
       {{P::Press, 510, 105}, {P::Release, 515, 108}},
       {true, true},
       {cmd(Action::SelectLegendMetric, 0, 102)},
       Popup::None},
      {"combo item press released elsewhere in the popup",
       Popup::Combo,
       {{P::Press, 510, 105}, {P::Release, 510, 65}},
       {true, true},
       {},
       Popup::Combo},
      {"press on the popup background keeps it open",
       Popup::Combo,
       {{P::Press, 550, 165}},
       {true},
       {},
       Popup::Combo},
      {"right press on a slider with a popup open",
       Popup::Combo,
       {{P::Right, 410, 150}},
       {false},
       {},
       Popup::Combo},
      {"a popup for a section that does not exist",
       Popup::None,
       {{P::Press, 510, 250}},
       {false},
       {},
       Popup::None},
      {"boxes of a closed popup are not hit",
       Popup::None,
       {{P::Press, 510, 105}, {P::Release, 510, 105}},
       {false, false},
       {},
       Popup::None},
      {"wheel over the compass orbits",
       Popup::None,
       {{P::Wheel, 310, 310, 240}},
       {true},
       {cmd(Action::CompassWheel, -1, 0, false, 2.0)},
       Popup::None},
      {"wheel over the compass with the palette menu open",
       Popup::Palette,
       {{P::Wheel, 310, 310, 120}},
       {false},
       {},
       Popup::Palette},
      {"wheel over the joystick is left to the map",
       Popup::None,
       {{P::Wheel, 50, 330, 120}},
       {false},
       {},
       Popup::None},
      {"wheel over the tool bar panel is taken",
       Popup::None,
       {{P::Wheel, 195, 35, 120}},
       {true},
       {},
       Popup::None},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    HudFixture f;
    f.hud.globe.active = true;
    if (c.popup == Popup::Combo)
      f.hud.openCombo(0);
    if (c.popup == Popup::Palette)
      f.hud.openPaletteMenu(0);
    const Outcome out = run(f.hud, c.events);
    EXPECT_EQ(out.taken, c.taken);
    EXPECT_EQ(out.commands, c.commands);
    EXPECT_EQ(popupOf(f.hud), c.popupAfter);
    EXPECT_EQ(f.hud.pressed, Hud::Target{}) << "every sequence ends released or pressed on nothing";
  }
}

TEST(MapBgfxHudInput, HitTestingTakesTheTopmostLiveEnabledBox) {
  Hud hud;
  hud.addHitBox({0, 0, 100, 100}, {Element::View2d, -1, -1});
  hud.addHitBox({50, 50, 100, 100}, {Element::View3d, -1, -1});
  hud.addHitBox({0, 0, 10, 10}, {Element::ZoomIn, -1, -1}, false);
  hud.addHitBox({0, 0, 30, 30}, {Element::ComboItem, 1, 0});
  struct Case {
    double x;
    double y;
    Element expected;
  };
  for (const Case& c :
       {Case{60, 60, Element::View3d}, Case{49.9, 49.9, Element::View2d}, Case{5, 5, Element::View2d},
        Case{100, 40, Element::None}, Case{149.9, 149.9, Element::View3d}, Case{150, 60, Element::None},
        Case{kNaN, 5, Element::None}}) {
    EXPECT_EQ(hud.targetAt(c.x, c.y).element, c.expected) << c.x << "," << c.y;
  }
  hud.openCombo(1);
  EXPECT_EQ(hud.targetAt(5, 5), (Hud::Target{Element::ComboItem, 1, 0}));
  hud.openCombo(0);
  EXPECT_EQ(hud.targetAt(5, 5).element, Element::View2d) << "a box of another section's popup is not live";
}

TEST(MapBgfxHudInput, BlocksInputOnPanelsAndOpenPopupsOnly) {
  HudFixture f;
  EXPECT_TRUE(f.hud.blocksInput(199, 39));
  EXPECT_FALSE(f.hud.blocksInput(200, 40));
  EXPECT_FALSE(f.hud.blocksInput(550, 165)) << "a closed popup's panel";
  f.hud.openCombo(0);
  EXPECT_TRUE(f.hud.blocksInput(550, 165));
  EXPECT_FALSE(f.hud.blocksInput(705, 138));
  f.hud.openPaletteMenu(0);
  EXPECT_TRUE(f.hud.blocksInput(705, 138));
  EXPECT_FALSE(f.hud.blocksInput(550, 165));
}

TEST(MapBgfxHudInput, ComboWheelAccumulatesAndStaysInRange) {
  struct Case {
    const char* name;
    int firstRow;
    QList<double> deltas;
    QList<int> rowsAfter;
  };
  // 30 items, 5 visible: the first row stays within 0..25.
  const QList<Case> cases = {
      {"two small turns make one row", 10, {20, 20}, {10, 9}},
      {"one notch is three rows", 10, {120, -120, -60, -60}, {7, 10, 11, 13}},
      {"clamped at the top", 1, {120, -40}, {0, 1}},
      {"clamped at the bottom", 24, {-120, -120}, {25, 25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HudFixture f;
    f.hud.openCombo(0);
    f.hud.comboFirstRow = c.firstRow;
    QList<int> rows;
    for (const double delta : c.deltas) {
      EXPECT_TRUE(f.hud.mouseWheel(550, 100, delta));
      rows.append(f.hud.comboFirstRow);
    }
    EXPECT_EQ(rows, c.rowsAfter);
  }

  HudFixture f;
  f.hud.openCombo(0);
  f.hud.comboFirstRow = 10;
  EXPECT_FALSE(f.hud.mouseWheel(50, 330, 120)) << "over the joystick, outside the popup";
  EXPECT_FALSE(f.hud.wheelZoomsAtCrosshair(50, 330)) << "no zoom at the crosshair while a popup is open";
  EXPECT_TRUE(f.hud.mouseWheel(550, 100, kNaN));
  EXPECT_EQ(f.hud.comboFirstRow, 10);
  EXPECT_TRUE(f.hud.takeCommands().isEmpty());
  f.hud.closePopup();
  EXPECT_TRUE(f.hud.wheelZoomsAtCrosshair(50, 330));
  EXPECT_TRUE(f.hud.wheelZoomsAtCrosshair(110, 355));
  EXPECT_FALSE(f.hud.wheelZoomsAtCrosshair(310, 310));
}

TEST(MapBgfxHudInput, WheelOverTheCompassOnlyWhileTheGlobeIsShown) {
  HudFixture f;
  f.hud.globe.active = false;
  EXPECT_FALSE(f.hud.mouseWheel(310, 310, 120));
  EXPECT_TRUE(f.hud.takeCommands().isEmpty());
  f.hud.globe.active = true;
  f.hud.openCombo(0);
  f.hud.comboFirstRow = 10;
  EXPECT_FALSE(f.hud.mouseWheel(310, 310, 120)) << "with the combo open the compass does not turn";
  EXPECT_TRUE(f.hud.takeCommands().isEmpty());
  EXPECT_EQ(f.hud.comboFirstRow, 10);
}

TEST(MapBgfxHudInput, ComboScrollBarDragsTheThumbAndPages) {
  HudFixture f;
  f.hud.openCombo(0);
  // Thumb grabbed 8 px below its top; span = 100 - 4 - 30 = 66, last first row 25.
  EXPECT_TRUE(f.hud.mousePress(610, 70));
  EXPECT_EQ(f.hud.pressed.element, Element::ComboScrollBar);
  f.hud.mouseMove(610, 103);  // half way: 12.5 rounds away from zero
  EXPECT_EQ(f.hud.comboFirstRow, 13);
  EXPECT_EQ(f.hud.cursor(), Hud::Cursor::Arrow);
  f.hud.mouseMove(610, 500);
  EXPECT_EQ(f.hud.comboFirstRow, 25);
  f.hud.mouseMove(610, -500);
  EXPECT_EQ(f.hud.comboFirstRow, 0);
  EXPECT_EQ(f.hud.mouseRelease(610, 0), Action::None);
  EXPECT_EQ(popupOf(f.hud), Popup::Combo);

  // A press on the track below the thumb pages down by visible rows - 1, above it pages up.
  EXPECT_TRUE(f.hud.mousePress(610, 150));
  EXPECT_EQ(f.hud.comboFirstRow, 4);
  EXPECT_EQ(f.hud.pressed.element, Element::None);
  f.hud.mouseRelease(610, 150);
  f.hud.comboThumbRect.y = 120;
  f.hud.mousePress(610, 100);
  EXPECT_EQ(f.hud.comboFirstRow, 0);

  // Without rows the thumb and the track leave the position alone.
  f.hud.comboFirstRow = 3;
  f.hud.comboVisibleRows = 0;
  f.hud.dragComboThumbTo(140);
  f.hud.pageComboTowards(200);
  EXPECT_EQ(f.hud.comboFirstRow, 3);
}

TEST(MapBgfxHudInput, PaletteChoicesFlipAndReset) {
  struct Case {
    const char* name;
    double x;
    double y;
    int value;
    bool flipped;
  };
  // The ramp shows palette 2 unflipped; choices are palettes 1, 2 and 5; the default is 1 flipped.
  const QList<Case> cases = {
      {"choose another palette", 750, 105, 5, false},
      {"flip the shown palette", 825, 85, 2, true},
      {"flip another palette selects it reversed", 825, 65, 1, true},
      {"reset restores the default", 750, 125, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HudFixture f;
    f.hud.openPaletteMenu(0);
    const Outcome out = run(f.hud, {{Op::Press, c.x, c.y}, {Op::Release, c.x, c.y}});
    EXPECT_EQ(out.commands, QList<Command>{cmd(Action::SelectPalette, 0, c.value, c.flipped)});
    EXPECT_EQ(f.hud.legend.sections[0].ramp.palette, c.value) << "shown before the host answers";
    EXPECT_EQ(f.hud.legend.sections[0].ramp.flipped, c.flipped);
    EXPECT_EQ(popupOf(f.hud), Popup::None);
  }

  HudFixture f;
  for (const bool expected : {true, false, true}) {
    f.hud.openPaletteMenu(0);
    const Outcome out = run(f.hud, {{Op::Press, 825, 85}, {Op::Release, 825, 85}});
    ASSERT_EQ(out.commands.size(), 1);
    EXPECT_EQ(out.commands[0].flipped, expected) << "flipping the shown palette toggles its direction";
  }
}

TEST(MapBgfxHudInput, CommandsForTargetsOutOfRangeAreEmpty) {
  HudFixture f;
  f.hud.openPaletteMenu(0);
  struct Case {
    Hud::Target target;
    Command expected;
  };
  const QList<Case> cases = {
      {{Element::ComboItem, 0, 30}, Command{}},
      {{Element::ComboItem, 0, -1}, Command{}},
      {{Element::PaletteChoice, 0, 3}, Command{}},
      {{Element::PaletteFlip, 0, -1}, Command{}},
      {{Element::ComboItem, 5, 0}, Command{}},
      {{Element::PaletteReset, -1, -1}, Command{}},
      {{Element::LegendCombo, 0, -1}, Command{}},
      {{Element::Compass, -1, -1}, Command{}},
      {{Element::UndergroundMode, -1, 2}, cmd(Action::SetUndergroundMode, -1, 2)},
      {{Element::TerrainHillshade, -1, -1}, cmd(Action::ToggleTerrainHillshade)},
      {{Element::ZoomOut, -1, -1}, cmd(Action::ZoomOut)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.hud.commandFor(c.target), c.expected)
        << static_cast<int>(c.target.element) << " " << c.target.index << " " << c.target.item;
  }
  EXPECT_EQ(f.hud.legend.sections[0].current, 0);
  EXPECT_EQ(f.hud.legend.sections[0].ramp.palette, 2);
  EXPECT_EQ(popupOf(f.hud), Popup::Palette) << "an empty command leaves the popup open";
}

TEST(MapBgfxHudInput, ElementClassesAndActions) {
  QList<int> clickable;
  QList<int> popup;
  QList<int> withAction;
  for (int e = 0; e <= 24; ++e) {
    const auto element = static_cast<Element>(e);
    if (Hud::isClickable(element))
      clickable.append(e);
    if (Hud::isPopupElement(element))
      popup.append(e);
    if (Hud::actionFor(element) != Action::None)
      withAction.append(static_cast<int>(Hud::actionFor(element)));
  }
  EXPECT_EQ(clickable, (QList<int>{1, 2, 3, 4, 5, 6, 7, 11, 13, 14, 15, 16, 17, 18, 19, 23}));
  EXPECT_EQ(popup, (QList<int>{11, 12, 13, 14, 15, 24}));
  EXPECT_EQ(withAction, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 10, 11, 12, 13}));
}

TEST(MapBgfxHudInput, HelpButtonAndCancelButtonsChangeState) {
  HudFixture f;
  f.hud.showGlobeHelpFor(5);
  run(f.hud, {{Op::Press, 115, 15}});
  EXPECT_TRUE(f.hud.tooltipSuppressed);
  Outcome out = run(f.hud, {{Op::Release, 115, 15}});
  EXPECT_TRUE(out.commands.isEmpty());
  EXPECT_FALSE(f.hud.helpVisible);
  run(f.hud, {{Op::Press, 115, 15}, {Op::Release, 115, 15}});
  EXPECT_TRUE(f.hud.helpVisible);
  EXPECT_EQ(f.hud.helpDuration, 0.0) << "toggled on, the card stays until toggled again";
  EXPECT_TRUE(f.hud.tooltipSuppressed);
  f.hud.mouseMove(20, 20);
  EXPECT_FALSE(f.hud.tooltipSuppressed) << "a new hover target lifts the suppression";

  f.hud.setDownloadActivity(2, 1, 0, 0);
  out = run(f.hud, {{Op::Press, 150, 15}, {Op::Release, 150, 15}});
  EXPECT_EQ(out.commands, QList<Command>{cmd(Action::CancelTileDownloads)});
  EXPECT_TRUE(f.hud.mapTileCancelRequested);
  EXPECT_FALSE(f.hud.terrainCancelRequested);
  f.hud.setDownloadActivity(1, -3, -1, 4);
  EXPECT_FALSE(f.hud.mapTileCancelRequested);
  EXPECT_EQ((QList<int>{f.hud.mapTileActive, f.hud.mapTileQueued, f.hud.terrainActive, f.hud.terrainQueued}),
            (QList<int>{1, 0, 0, 4}));
}

TEST(MapBgfxHudInput, HoverAndCursorFollowThePointer) {
  HudFixture f;
  bool clickable = false;
  f.hud.mouseMove(20, 20, &clickable);
  EXPECT_TRUE(clickable);
  EXPECT_EQ(f.hud.cursor(), Hud::Cursor::PointingHand);
  f.hud.mouseMove(310, 310, &clickable);
  EXPECT_FALSE(clickable);
  EXPECT_EQ(f.hud.hover.element, Element::Compass);
  f.hud.clearHover();
  EXPECT_EQ(f.hud.cursor(), Hud::Cursor::Arrow);
  EXPECT_EQ(f.hud.hover, Hud::Target{});
}

TEST(MapBgfxHudInput, LegendListsAreCutAndPopupsFollowTheLegend) {
  struct Case {
    int labels;
    int values;
    int current;
    int kept;
    int currentAfter;
  };
  for (const Case& c :
       {Case{3, 5, 4, 3, 2}, Case{5, 3, -2, 3, 0}, Case{0, 4, 3, 0, 0}, Case{2, 2, 1, 2, 1}}) {
    Hud hud;
    Hud::Legend legend;
    legend.visible = true;
    for (int i = 0; i < c.labels; ++i)
      legend.sections[1].labels.append(QString::number(i));
    for (int i = 0; i < c.values; ++i)
      legend.sections[1].values.append(i);
    legend.sections[1].current = c.current;
    hud.setLegend(legend);
    EXPECT_EQ(hud.legend.sections[1].labels.size(), c.kept);
    EXPECT_EQ(hud.legend.sections[1].values.size(), c.kept);
    EXPECT_EQ(hud.legend.sections[1].current, c.currentAfter);
  }

  HudFixture f;
  f.hud.openPaletteMenu(0);
  Hud::Legend legend = f.hud.legend;
  legend.sections[0].ramp.visible = false;
  f.hud.setLegend(legend);
  EXPECT_EQ(popupOf(f.hud), Popup::None) << "no palette menu for a hidden ramp";
  f.hud.openCombo(0);
  f.hud.setLegend(legend);
  EXPECT_EQ(popupOf(f.hud), Popup::Combo);
  f.hud.mousePress(510, 105);
  legend.visible = false;
  f.hud.setLegend(legend);
  EXPECT_EQ(popupOf(f.hud), Popup::None);
  EXPECT_EQ(f.hud.pressed, Hud::Target{}) << "a pressed popup item goes with its popup";
  EXPECT_EQ(f.hud.mouseRelease(510, 105), Action::None);
}

TEST(MapBgfxHudInput, MeshPanelAndHelpCardFollowFrameTime) {
  Hud hud;
  Hud::Globe globe;
  globe.active = true;
  globe.meshBuilding = true;
  hud.setGlobe(globe);
  struct Step {
    double now;
    bool building;
    bool visible;
  };
  // Shown only for builds lasting 0.6 s; stays 0.4 s after the last one.
  const QList<Step> steps = {{0.0, true, false}, {0.59, true, false},  {0.6, true, true},
                             {1.0, false, true}, {1.375, false, true}, {1.5, false, false},
                             {2.0, true, false}, {2.5, false, false}};
  for (const Step& s : steps) {
    hud.globe.meshBuilding = s.building;
    hud.updateMeshPanel(s.now);
    EXPECT_EQ(hud.meshPanelVisible, s.visible) << s.now;
  }
  hud.globe.meshBuilding = true;
  hud.updateMeshPanel(3.0);
  hud.updateMeshPanel(4.0);
  EXPECT_TRUE(hud.meshPanelVisible);
  globe.active = false;
  hud.setGlobe(globe);
  EXPECT_FALSE(hud.meshPanelVisible);
  EXPECT_EQ(hud.meshBusySince, -1.0);

  hud.showGlobeHelpFor(2.0);
  hud.updateHelpCard(10.0);
  EXPECT_TRUE(hud.helpVisible) << "the card waits while the globe is not shown";
  EXPECT_EQ(hud.helpDeadline, -1.0);
  hud.globe.active = true;
  for (const double now : {10.0, 11.9}) {
    hud.updateHelpCard(now);
    EXPECT_TRUE(hud.helpVisible) << now;
  }
  hud.updateHelpCard(12.0);
  EXPECT_FALSE(hud.helpVisible);
  EXPECT_EQ(hud.helpDuration, 0.0);
  hud.showGlobeHelpFor(-1.0);
  hud.updateHelpCard(100.0);
  EXPECT_TRUE(hud.helpVisible) << "a negative time shows the card until toggled";
}

TEST(MapBgfxHudInput, SettersNormaliseBadInput) {
  Hud hud;
  struct Gps {
    bool valid;
    double longitude;
    double latitude;
    bool expected;
  };
  for (const Gps& g : {Gps{true, 13.4, 52.5, true}, Gps{true, kNaN, 52.5, false},
                       Gps{true, 13.4, INFINITY, false}, Gps{false, 13.4, 52.5, false}}) {
    hud.setGps(g.valid, g.longitude, g.latitude);
    EXPECT_EQ(hud.gpsValid, g.expected) << g.longitude << "," << g.latitude;
  }
  EXPECT_EQ(hud.sliderFraction(1, 50), 0.0) << "a track of no height";
  hud.sliderRects[2] = {0, 0, 10, 10};
  EXPECT_EQ(hud.sliderFraction(2, 3), 0.0) << "a track 10 px high";
  hud.sliderRects[2] = {0, 0, 10, 30};
  EXPECT_EQ(hud.sliderFraction(2, 5), 1.0);
  EXPECT_EQ(hud.sliderFraction(2, 15), 0.5);
  EXPECT_EQ(hud.sliderFraction(2, kNaN), 0.0);
  EXPECT_EQ(hud.sliderFraction(4, 15), 0.0);
  EXPECT_EQ(hud.sliderFraction(-1, 15), 0.0);
}

TEST(MapBgfxHudInput, FontsDeriveFromTheHostFont) {
  struct Case {
    double pointSize;
    int pixelSize;
    double smallPoint;
    int smallPixel;
    double valuePoint;
    int valuePixel;
  };
  for (const Case& c : {Case{10, -1, 7, -1, 11, -1}, Case{8, -1, 6, -1, 9, -1}, Case{-1, 20, -1, 16, -1, 21},
                        Case{-1, 10, -1, 8, -1, 11}}) {
    QFont host(QStringLiteral("DejaVu Sans"));
    if (c.pointSize > 0)
      host.setPointSizeF(c.pointSize);
    else
      host.setPixelSize(c.pixelSize);
    Hud hud;
    hud.setFont(host);
    EXPECT_EQ(hud.smallFont.pointSizeF(), c.smallPoint) << c.pointSize << " " << c.pixelSize;
    EXPECT_EQ(hud.smallFont.pixelSize(), c.smallPixel);
    EXPECT_EQ(hud.valueFont.pointSizeF(), c.valuePoint);
    EXPECT_EQ(hud.valueFont.pixelSize(), c.valuePixel);
    EXPECT_EQ(hud.valueFont.weight(), QFont::Bold);
    EXPECT_EQ(hud.boldFont.weight(), QFont::Bold);
    EXPECT_EQ(hud.scaleFont.pixelSize(), 11);
    EXPECT_EQ(hud.font, host);
  }
}

TEST(MapBgfxHudInput, PaletteTakesOpaqueColoursAndATranslucentPanel) {
  QPalette palette;
  palette.setColor(QPalette::Window, QColor(0x10, 0x20, 0x30, 0x40));
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x81, 0x82));
  palette.setColor(QPalette::Active, QPalette::Mid, QColor(0x11, 0x22, 0x33, 0x00));
  const Hud::Palette hud = Hud::Palette::fromQPalette(palette);
  EXPECT_EQ(hud.panel, 0xDC102030U);
  EXPECT_EQ(hud.window, 0xFF102030U);
  EXPECT_EQ(hud.mid, 0xFF112233U);
  EXPECT_EQ(hud.disabledText, 0xFF808182U);
}

}  // namespace
}  // namespace velto::map
