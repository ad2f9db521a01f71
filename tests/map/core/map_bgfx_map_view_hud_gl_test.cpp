// The HUD on a real map view under X and on a real OpenGL device: whole frames read back at the
// controls, and the view's routing of keys, wheel and mouse to the HUD.

#include "map_gl_test_support.h"

#include <velto/map/bgfx_device_manager.h>
#include <velto/map/map_bgfx_hud.h>
#include <velto/map/map_bgfx_hud_gpu.h>
#include <velto/map/map_bgfx_map_view.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace velto::map {
namespace {

using test::kClear;

using test::waitFor;

// Renders the HUD on a real OpenGL device and compares read-back pixels with the palette's
// colours, and sends synthetic keys, clicks and wheel steps to see what gets past the HUD. The
// view fixture installs handlers that only record, so a test acts on the window and then looks at
// the recorded calls, wheel positions and commands. HUD rectangles come from a drawn frame, so
// these tests show the view and let it settle before aiming at a control. The last test has no map
// view: it builds the HUD, uploads its text and draws it into a frame buffer by hand.
QPalette hudPalette() {
  QPalette p;
  // The window may or may not have the focus while a frame is drawn, so both groups get the same
  // colours. The five roles differ clearly, so one pixel tells which role was painted.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::Window, QColor(240, 200, 40));
    p.setColor(group, QPalette::Button, QColor(40, 180, 90));
    p.setColor(group, QPalette::Highlight, QColor(200, 30, 60));
    p.setColor(group, QPalette::Base, QColor(230, 230, 250));
    p.setColor(group, QPalette::Mid, QColor(60, 60, 60));
  }
  return p;
}

QFont hudFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  // A size in pixels keeps the text, and the control sizes that follow from it, independent of the
  // screen's DPI.
  font.setPixelSize(13);
  return font;
}

// The colour over an opaque background: `over` premultiplied with its alpha, then blended.
QColor blended(QColor over, int alpha, QColor under) {
  // Window red 240 at alpha 220 over black gives 240 * 220 / 255 = 207.06, so 207. The division is
  // in floating point so that lround rounds instead of cutting off.
  const auto mix = [&](int a, int b) {
    return static_cast<int>(std::lround((a * alpha + b * (255 - alpha)) / 255.0));
  };
  return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()),
                mix(over.blue(), under.blue()));
}

void expectColour(const QImage& image, QPointF at, QColor wanted, int tolerance = 2) {
  // The point is rounded to a whole pixel and must lie inside the image. Points are in HUD
  // coordinates, so the image needs one pixel per HUD unit.
  const QColor c = image.pixelColor(at.toPoint());
  EXPECT_LE(std::abs(c.red() - wanted.red()), tolerance)
      << at.x() << "," << at.y() << " " << c.name().toStdString() << " against "
      << wanted.name().toStdString();
  EXPECT_LE(std::abs(c.green() - wanted.green()), tolerance) << at.x() << "," << at.y();
  EXPECT_LE(std::abs(c.blue() - wanted.blue()), tolerance) << at.x() << "," << at.y();
}

// Needs at least four items, because item 3 is made the current one; the tests pass 5 or 30.
MapBgfxHud::Legend legendOf(int items) {
  MapBgfxHud::Legend legend;
  legend.visible = true;
  for (int i = 0; i < items; ++i) {
    // Labels and values grow together and item i has the value i, so the fifth row is item 4 with
    // value 4.
    legend.sections[0].labels.append(QStringLiteral("Metric %1").arg(i));
    legend.sections[0].values.append(i);
  }
  legend.sections[0].current = 3;
  legend.sections[0].ramp = {true,  0.0, 10.0, QStringLiteral("m"), {0xFF0000FFU, 0xFFFF0000U}, 1,
                             false, 1,   false};
  legend.paletteChoices = {{1, QStringLiteral("Blues"), {0xFF0000FFU, 0xFFFFFFFFU}, false}};
  return legend;
}

class MapViewHudTest : public ::testing::Test {
protected:
  void SetUp() override {
    VELTO_REQUIRE_GL();
    // The device manager is shared by the whole process, so an owner left over from an earlier
    // test would spoil this one. The object count is taken before the host exists and compared
    // once it is gone.
    ASSERT_FALSE(BgfxDeviceManager::shared().hasOwner());
    baseline_ = bgfx::liveGlObjects();
    host_ = std::make_unique<test::TestHost>(&model_, [&](MapBgfxMapView& view) { configure(view); });
    host_->hud = true;
    host_->setPalette(hudPalette());
    host_->setFont(hudFont());
    host_->setWindowFlag(Qt::FramelessWindowHint);
    // Size, palette and font are fixed before the window is shown. The tests' literal coordinates
    // count on 400 by 300 without a frame.
    host_->resize(400, 300);
  }
  void TearDown() override {
    // The host goes first: its view holds handlers that write into this fixture's vectors, and its
    // GL objects must be released before they are counted.
    host_.reset();
    // TearDown also runs when SetUp stopped for lack of OpenGL; the baseline was then never taken.
    if (test::glUnavailableReason().isEmpty()) {
      EXPECT_FALSE(BgfxDeviceManager::shared().hasOwner());
      EXPECT_EQ(bgfx::liveGlObjects(), baseline_);
    }
  }
  // Navigation as the map surface does it: the HUD first, the map only with what it leaves.
  void configure(MapBgfxMapView& view) {
    // Builds one recording handler per mouse event kind. The view is captured by reference, which
    // holds because the view itself keeps the handler.
    const auto route = [this, &view](const char* name) {
      return [this, &view, name](QMouseEvent* event) {
        // The flag is up only while the HUD handles the event, so a command delivered from inside
        // that call can be told from one delivered later.
        inEvent_ = true;
        const MapBgfxHudMouseResult result = view.handleHudMouseEvent(event);
        inEvent_ = false;
        // The name is recorded only if the HUD neither consumed the event nor lies under the
        // pointer.
        if (!result.consumed && !result.overHud)
          calls_.push_back(name);
        return true;
      };
    };
    view.setNavigationMouseHandlers(route("map press"), route("map release"), route("map move"));
    // The comma expression records the key and then yields true as the handler's result. The two
    // handlers after it record nothing.
    view.setNavigationHandlers(
        [this](QKeyEvent* event) { return calls_.push_back("key " + std::to_string(event->key())), true; },
        [](QKeyEvent*) { return true; }, [] {});
    // Records the position the view hands on, which can differ from where the wheel was turned.
    view.setNavigationWheelHandler([this](QWheelEvent* event) { wheels_.push_back(event->position()); });
    view.setHudActionHandler([this](const MapBgfxHud::Command& command) {
      commands_.push_back(command);
      // Once set, the flag stays set, so a single check at the end of a test covers every command
      // before it.
      deliveredInEvent_ = deliveredInEvent_ || inEvent_;
    });
  }
  MapBgfxMapView& view() { return *host_->view; }
  QWindow* window() { return host_->view->nativeInputWindow(); }
  // The ticks are waited for only once the host is ready; a failure in either step makes the
  // result false.
  bool showAndDraw() { return host_->showAndWaitReady() && host_->waitTicks(3); }
  // Waits until the view has drawn what it was asked to.
  bool settle() {
    return waitFor([&] { return !view().redrawRequested(); }, 5000);
  }
  static QPoint centre(const MapBgfxHudRect& rect) {
    // Fractions are cut off: x 10 with width 35 gives 27, still well inside the control.
    return QPoint(static_cast<int>(rect.x + rect.width / 2), static_cast<int>(rect.y + rect.height / 2));
  }

  // Declared before the host, which keeps a pointer to it, so the model is destroyed later.
  MapModel model_;
  std::int64_t baseline_ = 0;
  std::unique_ptr<test::TestHost> host_;
  std::vector<std::string> calls_;
  std::vector<QPointF> wheels_;
  std::vector<MapBgfxHud::Command> commands_;
  bool inEvent_ = false;
  bool deliveredInEvent_ = false;
};

TEST_F(MapViewHudTest, AWholeFrameShowsTheControlsOverTheMap) {
  view().setHudLegend(legendOf(5));
  ASSERT_TRUE(showAndDraw());
  ASSERT_TRUE(settle());
  // The default handle names no created frame buffer, so this reads the window's own frame, as the
  // size check confirms.
  const QImage frame = bgfx::readPixels({});
  // Every sample below assumes this size; a scaled frame would put the points on other controls.
  ASSERT_EQ(frame.size(), QSize(400, 300));
  const QPalette p = hudPalette();
  const MapBgfxHud& hud = view().hud();

  // The joystick's knob at its centre, the zoom-in button's face, the checked "2D" button.
  EXPECT_EQ(hud.joystickRect.x, 400 - 88);
  // The joystick starts at 312, so this samples the pixel (350, 50).
  expectColour(frame, QPointF(hud.joystickRect.x + 38, 50), p.color(QPalette::Button));
  // The button sits 6 pixels inside the panel. Its face is sampled 4 pixels from the corner, clear
  // of the sign in the middle.
  const MapBgfxHudRect zoomIn{hud.zoomPanelRect.x + 6, 102, 34, 34};
  expectColour(frame, QPointF(zoomIn.x + 4, zoomIn.y + 4), p.color(QPalette::Button));
  // The button's place depends on the font through hb: a height of 24 puts the sample at (54, 22).
  const int hb = hud.buttonHeight(view().hudTextCache());
  expectColour(frame, QPointF(12 + 6 + hb + 8 + 4, 18 + 4), p.color(QPalette::Highlight));
  // The legend panel's margin: the window colour at alpha 0xDC over the map.
  const MapBgfxHudRect& legend = hud.legendPanelRect;
  ASSERT_FALSE(legend.isEmpty());
  // No network is loaded, so the clear colour is what shines through the panel.
  expectColour(frame, QPointF(legend.x + 3, legend.y + 30), blended(p.color(QPalette::Window), 0xDC, kClear));
  // Open map stays the map.
  expectColour(frame, QPointF(150, 100), kClear);
  expectColour(frame, QPointF(250, 110), kClear);
}

TEST_F(MapViewHudTest, EscapeClosesAPopupBeforeNavigationSeesIt) {
  view().setHudLegend(legendOf(5));
  ASSERT_TRUE(showAndDraw());
  ASSERT_TRUE(settle());
  QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre(view().hud().comboRects[0]));
  // Checked without waiting: the popup's state changes within the click itself, and only its
  // drawing comes later. Section 0 is open; -1 stands for none.
  EXPECT_EQ(view().hud().openComboSection, 0);
  // Pointer moves over open map may be recorded beside the click. They are dropped so that only
  // presses, releases and keys are judged.
  std::erase(calls_, "map move");
  // The message is evaluated only on failure, so front() is never called on an empty vector.
  EXPECT_TRUE(calls_.empty()) << calls_.front();
  QTest::keyClick(window(), Qt::Key_Escape);
  EXPECT_EQ(view().hud().openComboSection, -1);
  EXPECT_TRUE(calls_.empty()) << "the Escape that closed the popup stays with the HUD";
  // With no popup left to close, the same key now passes the HUD and is recorded exactly once.
  QTest::keyClick(window(), Qt::Key_Escape);
  EXPECT_EQ(calls_, (std::vector<std::string>{"key " + std::to_string(Qt::Key_Escape)}));

  // Focus loss closes a popup too; a press on open map reaches the map.
  ASSERT_TRUE(settle());
  QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre(view().hud().comboRects[0]));
  ASSERT_EQ(view().hud().openComboSection, 0);
  // The focus event is sent straight to the window and handled before sendEvent returns, so the
  // popup can be checked on the next line.
  QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
  QCoreApplication::sendEvent(window(), &out);
  EXPECT_EQ(view().hud().openComboSection, -1);
  // Drops the Escape recorded above, so the final comparison sees this click alone.
  calls_.clear();
  QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
  std::erase(calls_, "map move");
  EXPECT_EQ(calls_, (std::vector<std::string>{"map press", "map release"}));
}

TEST_F(MapViewHudTest, AClickDeliversItsCommandAfterTheEvent) {
  ASSERT_TRUE(showAndDraw());
  ASSERT_TRUE(settle());
  const MapBgfxHudRect& panel = view().hud().zoomPanelRect;
  // The offset 23 is the panel's margin of 6 plus half the button's 34, the middle of the zoom-in
  // button.
  QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(static_cast<int>(panel.x + 23), static_cast<int>(panel.y + 23)));
  // The command is delivered after the click has been handled, so the test has to wait for it.
  ASSERT_TRUE(waitFor([&] { return !commands_.empty(); }, 5000));
  EXPECT_EQ(commands_.size(), 1U);
  EXPECT_EQ(commands_.front().action, MapBgfxHud::Action::ZoomIn);
  EXPECT_FALSE(deliveredInEvent_);
  std::erase(calls_, "map move");
  EXPECT_TRUE(calls_.empty()) << "the map never saw the click";
}

TEST_F(MapViewHudTest, ChoosingAMetricAndFlippingAPaletteThroughTheLegend) {
  view().setHudLegend(legendOf(5));
  ASSERT_TRUE(showAndDraw());
  ASSERT_TRUE(settle());
  // Finds the rectangle of the first hit box with this exact target, or nothing while it is not
  // laid out. The rectangle is returned as a copy, so a later frame that rebuilds the boxes cannot
  // invalidate it.
  const auto boxOf = [&](MapBgfxHud::Element element, int index, int item) -> std::optional<MapBgfxHudRect> {
    for (const MapBgfxHud::HitBox& box : view().hud().hitBoxes) {
      if (box.target == MapBgfxHud::Target{element, index, item})
        return box.rect;
    }
    return std::nullopt;
  };
  // Open the metric combo, wait for the popup to be drawn, pick the fifth item.
  QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre(view().hud().comboRects[0]));
  ASSERT_TRUE(waitFor([&] { return boxOf(MapBgfxHud::Element::ComboItem, 0, 4).has_value(); }, 5000));
  QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier,
                    centre(*boxOf(MapBgfxHud::Element::ComboItem, 0, 4)));
  ASSERT_TRUE(waitFor([&] { return commands_.size() == 1; }, 5000));
  EXPECT_EQ(commands_[0].action, MapBgfxHud::Action::SelectLegendMetric);
  // The index is the legend section and the value is the chosen item.
  EXPECT_EQ(commands_[0].index, 0);
  EXPECT_EQ(commands_[0].value, 4);
  EXPECT_EQ(view().hud().openComboSection, -1);

  // Open the palette menu from the colour bar and flip the current palette.
  ASSERT_TRUE(settle());
  QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre(view().hud().rampBarRects[0]));
  ASSERT_TRUE(waitFor([&] { return boxOf(MapBgfxHud::Element::PaletteFlip, 0, 0).has_value(); }, 5000));
  QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier,
                    centre(*boxOf(MapBgfxHud::Element::PaletteFlip, 0, 0)));
  ASSERT_TRUE(waitFor([&] { return commands_.size() == 2; }, 5000));
  EXPECT_EQ(commands_[1].action, MapBgfxHud::Action::SelectPalette);
  EXPECT_EQ(commands_[1].value, 1);
  EXPECT_TRUE(commands_[1].flipped);
  // No new legend was set since the click: the HUD flipped the ramp in its own copy.
  EXPECT_TRUE(view().hud().legend.sections[0].ramp.flipped) << "shown at once";
  std::erase(calls_, "map move");
  EXPECT_TRUE(calls_.empty()) << "the map saw none of it";
  EXPECT_FALSE(deliveredInEvent_);
}

TEST_F(MapViewHudTest, WheelOverTheZoomControlsZoomsAboutTheCentre) {
  view().setHudLegend(legendOf(5));
  ASSERT_TRUE(showAndDraw());
  ASSERT_TRUE(settle());
  const auto wheelAt = [&](QPointF at) {
    // An angle delta of 120 is one notch of an ordinary wheel. The event goes straight to the
    // window, so the real pointer's place does not matter.
    QWheelEvent event(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    return QCoreApplication::sendEvent(window(), &event);
  };
  const MapBgfxHud& hud = view().hud();
  EXPECT_TRUE(wheelAt(QPointF(hud.joystickRect.x + 38, 50)));
  EXPECT_TRUE(wheelAt(QPointF(150, 100)));
  EXPECT_TRUE(wheelAt(QPointF(hud.legendPanelRect.x + 3, hud.legendPanelRect.y + 30)));
  ASSERT_EQ(wheels_.size(), 2U) << "the wheel over the legend panel stays with the HUD";
  // Turned over the joystick, the wheel arrives with the centre of the view, 400 / 2 and 300 / 2;
  // over open map it keeps its own position.
  EXPECT_EQ(wheels_[0], QPointF(200, 150));
  EXPECT_EQ(wheels_[1], QPointF(150, 100));
}

TEST_F(MapViewHudTest, HoverAndDownloadsDecideWhenTheViewDraws) {
  ASSERT_TRUE(showAndDraw());
  ASSERT_TRUE(settle());
  // Calls the HUD's handler directly, past the window and the recording handlers, to get at the
  // result's cursor and hover flag.
  const auto move = [&](QPointF at) {
    QMouseEvent event(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    return view().handleHudMouseEvent(&event);
  };
  // The zoom-in button spans y 102 to 136, so 120 is on it.
  const QPointF onZoom(view().hud().zoomPanelRect.x + 23, 120);
  move(QPointF(100, 150));
  EXPECT_FALSE(view().redrawRequested()) << "open map";
  const MapBgfxHudMouseResult over = move(onZoom);
  EXPECT_TRUE(over.overHud);
  EXPECT_EQ(over.cursor, Qt::PointingHandCursor);
  EXPECT_TRUE(view().redrawRequested());
  ASSERT_TRUE(settle());
  EXPECT_EQ(move(QPointF(100, 150)).cursor, Qt::ArrowCursor);
  EXPECT_TRUE(view().redrawRequested()) << "one more frame when leaving the HUD";
  ASSERT_TRUE(settle());
  // A second move over open map changes nothing in the HUD, so it must not cost a frame.
  move(QPointF(110, 150));
  EXPECT_FALSE(view().redrawRequested());

  view().setHudDownloadActivity(0, 0, 0, 0);
  EXPECT_FALSE(view().redrawRequested()) << "unchanged counters";
  view().setHudDownloadActivity(2, 0, 0, 0);
  ASSERT_TRUE(settle());
  // Both counters are compared by their growth, as the callbacks so far need not all have drawn.
  // Four ticks that each draw raise both by the same amount.
  std::uint64_t frames = view().framesPresented();
  std::uint64_t callbacks = view().frameCallbacks();
  ASSERT_TRUE(host_->waitTicks(4));
  EXPECT_EQ(view().framesPresented() - frames, view().frameCallbacks() - callbacks) << "every tick draws";
  view().setHudDownloadActivity(0, 0, 0, 0);
  // Lets the last frames of the ended activity pass before the count is taken.
  ASSERT_TRUE(host_->waitTicks(2));
  frames = view().framesPresented();
  ASSERT_TRUE(host_->waitTicks(4));
  EXPECT_EQ(view().framesPresented(), frames) << "idle again";
}

// Globe controls, the legend and the open combo popup drawn by the HUD pass into a frame buffer.
class HudFrameGpuTest : public test::GlDeviceTest {};

TEST_F(HudFrameGpuTest, GlobeControlsLegendAndPopupShowTheirColours) {
  // Wide enough that the legend at the right leaves the globe controls at the left uncovered.
  constexpr int kWidth = 1000;
  constexpr int kHeight = 600;
  const bgfx::FrameBufferHandle target = bgfx::createFrameBuffer(kWidth, kHeight, bgfx::TextureFormat::RGBA8);
  ASSERT_TRUE(bgfx::isValid(target));
  bgfx::setViewFrameBuffer(0, target);
  bgfx::setViewRect(0, 0, 0, kWidth, kHeight);
  // Opaque black, the colour under every blended sample below.
  bgfx::setViewClear(0, bgfx::clear::Color, 0x000000ff);
  // Draws keep their order of submission, which the popup needs in order to cover the legend
  // beneath it.
  bgfx::setViewMode(0, bgfx::ViewMode::Sequential);
  MapBgfxHudGpu gpu;
  ASSERT_TRUE(gpu.initialize());

  MapBgfxHud hud;
  hud.setFont(hudFont());
  MapBgfxHud::Globe globe;
  globe.active = true;
  globe.sliders[0].fraction = 1.0;
  hud.setGlobe(globe);
  hud.setLegend(legendOf(30));
  MapBgfxHudTextCache cache(1024);
  MapBgfxHudCanvas canvas;
  MapBgfxHud::FrameInputs inputs;
  inputs.size = QSizeF(kWidth, kHeight);
  inputs.view2d = false;
  const MapBgfxHud::Palette palette = MapBgfxHud::Palette::fromQPalette(hudPalette());
  // The first build lays out the closed HUD. Opening the combo then changes only state, and the
  // second build lays out the popup's rows.
  hud.build(&canvas, &cache, inputs, palette);
  hud.openCombo(0);
  hud.build(&canvas, &cache, inputs, palette);
  // Uploaded after the last build, which can add text to the cache, and before the draw that uses
  // it.
  gpu.uploadAtlas(&cache);
  // Makes sure view 0 is processed and cleared even if nothing were drawn into it.
  bgfx::touch(0);
  gpu.draw(0, canvas, inputs.size, QPointF());
  bgfx::frame();
  const QImage image = bgfx::readPixels(target);
  const QPalette p = hudPalette();
  const QColor black(0, 0, 0);

  // The compass face between its letters, the base colour at alpha 0xF5.
  const MapBgfxHudRect& compass = hud.compassRect;
  // The sample below takes 41 as the distance to the centre, which is right only for a width of
  // 82.
  ASSERT_EQ(compass.width, 82);
  expectColour(image, QPointF(compass.x + 41 + 15, compass.y + 41 + 15),
               blended(p.color(QPalette::Base), 0xF5, black));
  // The knob of slider 0 at the top of its track.
  const MapBgfxHudRect& track = hud.sliderRects[0];
  expectColour(image, QPointF(track.x + track.width / 2 - 6, track.y + 5), p.color(QPalette::Button));
  // The combo popup: the current item's row highlighted, the others on the base colour.
  const QList<MapBgfxHud::HitBox> rows = [&] {
    QList<MapBgfxHud::HitBox> out;
    for (const MapBgfxHud::HitBox& box : hud.hitBoxes) {
      if (box.target.element == MapBgfxHud::Element::ComboItem)
        out.append(box);
    }
    return out;
  }();
  // With no rows the loop would check nothing and still pass.
  ASSERT_FALSE(rows.isEmpty());
  for (const MapBgfxHud::HitBox& row : rows) {
    // Item 3 is the current one set by legendOf.
    const QColor wanted = row.target.item == 3 ? p.color(QPalette::Highlight) : p.color(QPalette::Base);
    // Two pixels from the left edge, ahead of the row's text.
    expectColour(image, QPointF(row.rect.x + 2, row.rect.y + row.rect.height / 2), wanted);
  }
  // The legend panel's margin.
  expectColour(image,
               QPointF(hud.legendPanelRect.x + hud.legendPanelRect.width - 3, hud.legendPanelRect.y + 30),
               blended(p.color(QPalette::Window), 0xDC, black));

  // The HUD's GPU objects and the target are freed while the device still exists; shutting it down
  // comes last.
  gpu.release();
  bgfx::destroy(target);
  shutDown();
}

}  // namespace
}  // namespace velto::map
