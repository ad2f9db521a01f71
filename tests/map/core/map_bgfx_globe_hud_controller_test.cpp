/*
 * Drives a globe HUD controller with hand-built commands and checks what reaches the map model:
 * slider values, yaw and the Rotating state that an open rotate interaction causes. A command goes
 * into handleCommand, the controller changes the model, and the tests read the model directly or
 * through the static fillHudState, which turns it back into HUD fractions and texts. Animations
 * and the wheel's hold time move forward when a test calls waitMs, so timing checks depend on a
 * stepped clock. Many tests open a sentinel interaction first and finish with sentinelAloneOpen,
 * which shows whether the controller's begins and ends balance.
 */
#include <velto/map/map_bgfx_globe_hud_controller.h>
#include <velto/map/map_model.h>

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTranslator>

#include <algorithm>
#include <cmath>
#include <memory>

namespace velto::map {
namespace {

using Action = MapBgfxHud::Action;

// In the commands sent here phase 1 begins a drag, 2 moves it and 3 ends it; wheel notches and
// resets carry phase 0. An index of -1 goes with the compass, which has no slider. The value is
// left at 0 except for the compass release that asks for north, which sends 1.
MapBgfxHud::Command command(Action action, int index, double amount, int phase, int value = 0) {
  MapBgfxHud::Command c;
  c.action = action;
  c.index = index;
  c.amount = amount;
  c.phase = phase;
  c.value = value;
  return c;
}

// Qt's animation clock, stepped by the test: the animations see only the time it is told to pass,
// however long the machine takes.
class SteppedAnimationClock : public QAnimationDriver {
public:
  SteppedAnimationClock() { install(); }
  ~SteppedAnimationClock() override { uninstall(); }

  // Passes `ms` in frames of 16 ms; animations started since the last step begin at its start.
  void step(qint64 ms) {
    while (ms > 0) {
      // Animations join the clock through queued calls.
      QCoreApplication::processEvents();
      QCoreApplication::processEvents();
      // The last frame is cut to what remains, so a step passes exactly the time asked for: 120 ms
      // is seven frames of 16 ms and one of 8 ms.
      const qint64 frame = std::min<qint64>(ms, 16);
      sinceStart_ += frame;
      total_ += frame;
      ms -= frame;
      // Qt runs the driver while there are animations to serve. Time passed without one still
      // counts in total_, but there is nothing to advance.
      if (isRunning()) {
        advance();
      }
    }
    // Calls queued by the last frame run here, before the test looks at the model.
    QCoreApplication::processEvents();
  }
  // The time passed over every step so far.
  qint64 total() const { return total_; }
  qint64 elapsed() const override { return sinceStart_; }

protected:
  // Idle steps add to sinceStart_ as well, so it is zeroed before the base class starts the
  // driver. Otherwise elapsed() would begin with that idle time already in it.
  void start() override {
    sinceStart_ = 0;
    QAnimationDriver::start();
  }

private:
  qint64 sinceStart_ = 0;
  qint64 total_ = 0;
};

// A globe-mode model and a controller on it. The sentinel is an interaction opened outside the
// controller: while it is open the model stays Rotating, so an end the controller forgets keeps it
// Rotating after the sentinel closes, and an end it sends twice closes the sentinel's too.
class GlobeHudControllerTest : public ::testing::Test {
protected:
  void SetUp() override {
    model.setViewMode(MapViewMode::Globe, QSize(800, 600));
    controller = std::make_unique<MapBgfxGlobeHudController>(&model);
  }

  bool rotating() const { return model.view3dNavigationState() == MapView3dNavigationState::Rotating; }
  void openSentinel() { model.beginView3dRotateInteraction(); }
  // True when the controller has closed exactly what it opened.
  bool sentinelAloneOpen() {
    // The state must be read before the sentinel is closed. An end sent twice makes this first
    // reading false; a forgotten end leaves the model Rotating after the close. The call uses up
    // the sentinel, so each openSentinel allows one check.
    const bool open = rotating();
    model.endView3dRotateInteraction();
    return open && !rotating();
  }
  void waitMs(int ms) { clock.step(ms); }

  // Members are destroyed in reverse order: the controller goes before the model it points to, and
  // the clock is uninstalled last, after everything that may animate.
  SteppedAnimationClock clock;
  MapModel model;
  std::unique_ptr<MapBgfxGlobeHudController> controller;
};

// Each case drags a slider to a fraction, checks the model's value, then reads the fraction back.
// Fractions outside 0 to 1 are clamped: 7.0 on slider 0 gives 50 and reads back as 1.0. In Look
// mode slider 1 spans -90 to 90, so 0.25 gives -45, while in Orbit 0.5 gives 45.
TEST_F(GlobeHudControllerTest, SliderFractionsSetTheModelAndReadBackTheSameFraction) {
  struct Case {
    int index;
    bool look;
    double fraction;
    double value;
    double reported;
  };
  // The distance slider is logarithmic, so its middle is the geometric mean of its ends, about
  // 65,243 m, and not the arithmetic mean of nearly 6 million.
  const double geometricMean = std::sqrt(360.42 * 11810260.0);
  const Case cases[] = {
      {0, false, 0.5, 25.0, 0.5},       {0, false, 7.0, 50.0, 1.0},          {1, false, 0.5, 45.0, 0.5},
      {1, true, 0.25, -45.0, 0.25},     {2, false, 0.5, geometricMean, 0.5}, {2, false, -3.0, 360.42, 0.0},
      {2, false, 1.0, 11810260.0, 1.0}, {3, false, 1.0, 5.0, 1.0},           {3, false, 0.0, 0.5, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "slider " << c.index << " fraction " << c.fraction << " look "
                                    << c.look);
    // The mode is set before the drag because it decides whether slider 1 drives the orbit pitch
    // or the look depression.
    model.setViewGlobeCameraMode(c.look ? MapGlobeCameraMode::Look : MapGlobeCameraMode::Orbit);
    controller->handleCommand(command(Action::GlobeSliderDrag, c.index, c.fraction, 1));
    controller->handleCommand(command(Action::GlobeSliderDrag, c.index, c.fraction, 3));
    double value = 0.0;
    switch (c.index) {
      case 0:
        value = model.view3dNetworkGroundOffsetM();
        break;
      case 1:
        value = c.look ? model.viewGlobeLookDepressionDeg() : model.viewGlobePitchDeg();
        break;
      case 2:
        value = model.viewGlobeDistanceM();
        break;
      default:
        value = model.view3dVerticalExaggeration();
        break;
    }
    // The tolerance grows with the value: about 12 m at the farthest distance, 0.000025 at 25.
    EXPECT_NEAR(value, c.value, std::abs(c.value) * 1e-6 + 1e-9);
    MapBgfxHud::Globe globe;
    MapBgfxGlobeHudController::fillHudState(model, QSize(800, 600), globe);
    EXPECT_NEAR(globe.sliders[static_cast<std::size_t>(c.index)].fraction, c.reported, 1e-9);
  }
  EXPECT_NEAR(geometricMean, 65243.0, 1.0);
  MapBgfxHud::Globe globe;
  MapBgfxGlobeHudController::fillHudState(model, QSize(800, 600), globe);
  // The model still holds the last case, slider 3 at fraction 0.0, hence the value text of 0.5.
  EXPECT_EQ(globe.sliders[3].valueText, QStringLiteral("0.5×"));
  EXPECT_EQ(globe.sliders[3].topText, QStringLiteral("5×"));
  EXPECT_EQ(globe.sliders[1].topText, QStringLiteral("90°"));
  EXPECT_FALSE(rotating());
}

TEST_F(GlobeHudControllerTest, CommandsOutsideTheGlobeOrForUnknownSlidersAreIgnored) {
  const double distance = model.viewGlobeDistanceM();
  controller->handleCommand(command(Action::GlobeSliderDrag, 4, 0.0, 1));
  controller->handleCommand(command(Action::GlobeSliderDrag, -1, 0.0, 1));
  EXPECT_EQ(model.viewGlobeDistanceM(), distance);
  EXPECT_FALSE(rotating());
  model.setViewMode(MapViewMode::View2d, QSize(800, 600));
  const double yaw = model.viewGlobeYawDeg();
  // In globe mode these two commands would turn the yaw by 15° and raise the exaggeration to 5; in
  // 2D both must leave the model alone.
  controller->handleCommand(command(Action::CompassWheel, -1, 3.0, 0));
  controller->handleCommand(command(Action::GlobeSliderDrag, 3, 1.0, 1));
  EXPECT_EQ(model.viewGlobeYawDeg(), yaw);
  EXPECT_EQ(model.view3dVerticalExaggeration(), 1.0);
}

TEST_F(GlobeHudControllerTest, DraggingTiltOrDistanceIsOneRotateInteraction) {
  openSentinel();
  controller->handleCommand(command(Action::GlobeSliderDrag, 2, 0.2, 1));
  controller->handleCommand(command(Action::GlobeSliderDrag, 2, 0.3, 2));
  controller->handleCommand(command(Action::GlobeSliderDrag, 2, 0.4, 3));
  // An end for another slider leaves nothing to close.
  controller->handleCommand(command(Action::GlobeSliderDrag, 1, 0.4, 3));
  EXPECT_TRUE(sentinelAloneOpen());
}

TEST_F(GlobeHudControllerTest, ResetAnimatesOver240MillisecondsInsideOneInteraction) {
  model.setViewGlobeDistanceM(1000.0);
  QSignalSpy states(&model, &MapModel::view3dNavigationStateChanged);
  openSentinel();
  controller->handleCommand(command(Action::GlobeSliderReset, 2, 0.0, 0));
  // The reset must not jump: right after the command the distance is still short of its target.
  EXPECT_LT(model.viewGlobeDistanceM(), 11810260.0);
  waitMs(120);
  const double halfway = model.viewGlobeDistanceM();
  EXPECT_GT(halfway, 1000.0);
  EXPECT_LT(halfway, 11810260.0);
  waitMs(300);
  EXPECT_DOUBLE_EQ(model.viewGlobeDistanceM(), 11810260.0);
  EXPECT_TRUE(sentinelAloneOpen());

  model.setView3dNetworkGroundOffsetM(30.0);
  controller->handleCommand(command(Action::GlobeSliderReset, 0, 0.0, 0));
  EXPECT_FALSE(rotating());  // network height moves no camera
  waitMs(400);
  EXPECT_EQ(model.view3dNetworkGroundOffsetM(), 0.0);
}

TEST_F(GlobeHudControllerTest, NorthTurnsTheShortWayAndEndsHeldAtNorth) {
  model.setViewGlobeYawDeg(350.0);
  double farthest = 0.0;
  qint64 lastChangeMs = -1;
  QObject::connect(&model, &MapModel::viewGlobeCameraChanged, [&] {
    const double yaw = model.viewGlobeYawDeg();
    // Folds the yaw into a distance from north, so 350° counts as 10 and 340° as 20. A turn the
    // long way would push the maximum up to 180.
    farthest = std::max(farthest, yaw > 180.0 ? 360.0 - yaw : yaw);
    lastChangeMs = clock.total();
  });
  openSentinel();
  controller->handleCommand(command(Action::CompassDrag, -1, 0.0, 1));
  // Phase 3 with value 1 ends the drag and starts the turn to north; the drag's own interaction
  // and the animation's must both be closed by the end.
  controller->handleCommand(command(Action::CompassDrag, -1, 0.0, 3, 1));
  EXPECT_TRUE(rotating());
  waitMs(700);
  EXPECT_NEAR(model.viewGlobeYawDeg(), 0.0, 1e-9);
  EXPECT_TRUE(model.viewGlobeYawHeldNorth());  // the finish sets north, not only the last step
  EXPECT_GE(lastChangeMs, 230);
  EXPECT_LT(lastChangeMs, 650);
  EXPECT_LE(farthest, 10.0 + 1e-9);  // never the long way round through 180°
  EXPECT_TRUE(sentinelAloneOpen());
}

// With so little left to turn, no interaction may open either, so the navigation state never
// changes.
TEST_F(GlobeHudControllerTest, NorthWithinAHundredthOfADegreeSnapsWithoutAnimation) {
  model.setViewGlobeYawDeg(0.005);
  QSignalSpy states(&model, &MapModel::view3dNavigationStateChanged);
  controller->animateNorth();
  EXPECT_EQ(model.viewGlobeYawDeg(), 0.0);
  EXPECT_EQ(states.count(), 0);
}

// Each notch turns 5° and restarts the 350 ms hold. The notches fall at 0, 100 and 200 ms, so at
// 450 ms the interaction is still open, although a hold counted from the first notch would have
// run out.
TEST_F(GlobeHudControllerTest, WheelNotchesAHundredMillisecondsApartAreOneInteraction) {
  QSignalSpy states(&model, &MapModel::view3dNavigationStateChanged);
  for (int notch = 0; notch < 3; ++notch) {
    controller->handleCommand(command(Action::CompassWheel, -1, 1.0, 0));
    if (notch < 2) {
      waitMs(100);
    }
  }
  EXPECT_NEAR(model.viewGlobeYawDeg(), 15.0, 1e-9);
  waitMs(250);
  EXPECT_TRUE(rotating());  // still within 350 ms of the last notch
  waitMs(250);
  EXPECT_FALSE(rotating());
  ASSERT_EQ(states.count(), 2);  // one begin, one end
}

// Movement adds up until it makes a whole pixel: 0.4 and 0.8 change nothing, 1.2 turns the globe
// by one pixel, 0.35°. Dropping the remainders would lose slow drags altogether, and applying the
// full 1.2 would give 0.42°.
TEST_F(GlobeHudControllerTest, CompassDragKeepsSubPixelRemainders) {
  QSignalSpy camera(&model, &MapModel::viewGlobeCameraChanged);
  controller->handleCommand(command(Action::CompassDrag, -1, 0.0, 1));
  controller->handleCommand(command(Action::CompassDrag, -1, 0.4, 2));
  controller->handleCommand(command(Action::CompassDrag, -1, 0.4, 2));
  EXPECT_EQ(camera.count(), 0);
  controller->handleCommand(command(Action::CompassDrag, -1, 0.4, 2));
  EXPECT_EQ(camera.count(), 1);
  EXPECT_NEAR(model.viewGlobeYawDeg(), 0.35, 1e-9);  // one pixel's worth
  controller->handleCommand(command(Action::CompassDrag, -1, 0.0, 3));
  EXPECT_FALSE(rotating());
}

TEST_F(GlobeHudControllerTest, SwitchingTo2dMidDragClosesTheDragOnce) {
  controller->handleCommand(command(Action::CompassDrag, -1, 0.0, 1));
  controller->handleCommand(command(Action::GlobeSliderDrag, 1, 0.5, 1));
  model.setViewMode(MapViewMode::View2d, QSize(800, 600));
  model.setViewMode(MapViewMode::Globe, QSize(800, 600));
  // Opened after the mode switches, the sentinel is the one interaction the late ends could close
  // by mistake.
  openSentinel();
  // The late release and slider end belong to interactions already closed.
  controller->handleCommand(command(Action::CompassDrag, -1, 0.0, 3));
  controller->handleCommand(command(Action::GlobeSliderDrag, 1, 0.5, 3));
  EXPECT_TRUE(sentinelAloneOpen());
}

TEST_F(GlobeHudControllerTest, DestructionMidWheelClosesTheWheelInteraction) {
  openSentinel();
  controller->handleCommand(command(Action::CompassWheel, -1, -2.0, 0));
  // Two notches back from 0° make -10°, which the model reports as 350°.
  EXPECT_NEAR(model.viewGlobeYawDeg(), 350.0, 1e-9);
  controller.reset();
  EXPECT_TRUE(sentinelAloneOpen());
}

TEST_F(GlobeHudControllerTest, DestructionMidResetClosesTheAnimationsInteraction) {
  model.setViewGlobePitchDeg(10.0);
  openSentinel();
  controller->resetSlider(1);
  // 50 ms is well inside the 240 ms animation, so the controller is destroyed while the reset is
  // running.
  waitMs(50);
  controller.reset();
  EXPECT_TRUE(sentinelAloneOpen());
}

TEST_F(GlobeHudControllerTest, TooltipsAreTranslatedWithTheirValuesFilledIn) {
  QTranslator german;
  ASSERT_TRUE(german.load(QStringLiteral(":/i18n/velto_render_de.qm")));
  QCoreApplication::installTranslator(&german);
  model.setViewGlobeCameraMode(MapGlobeCameraMode::Look);
  MapBgfxHud::Globe globe;
  MapBgfxGlobeHudController::fillHudState(model, QSize(800, 600), globe, QStringLiteral("Strg"));
  // The texts are already built, so the translator can go before the checks, and a failing check
  // cannot leave it installed for later tests.
  QCoreApplication::removeTranslator(&german);
  EXPECT_TRUE(globe.sliders[3].tooltip.startsWith(QStringLiteral("Vertikale Überhöhung")))
      << globe.sliders[3].tooltip.toStdString();
  EXPECT_TRUE(globe.sliders[1].tooltip.contains(QStringLiteral("90° = gerade nach unten")));
  EXPECT_TRUE(globe.sliders[1].tooltip.contains(QStringLiteral("(Strg oder")));
  EXPECT_TRUE(globe.sliders[0].tooltip.contains(globe.sliders[0].topText));
  // A percent sign left in the text would be a placeholder that never received its value.
  EXPECT_FALSE(globe.sliders[0].tooltip.contains(QStringLiteral("%")));
}

// A height of zero would leave no pixels to spread the visible ground over, so it has to give
// exactly the bar of a height of one.
TEST_F(GlobeHudControllerTest, ScaleBarTreatsAZeroHighViewportAsOnePixel) {
  MapBgfxHud::Globe zero;
  MapBgfxHud::Globe one;
  MapBgfxGlobeHudController::fillHudState(model, QSize(800, 0), zero);
  MapBgfxGlobeHudController::fillHudState(model, QSize(800, 1), one);
  EXPECT_TRUE(zero.scaleBar.valid);
  EXPECT_EQ(zero.scaleBar.pixels, one.scaleBar.pixels);
  EXPECT_EQ(zero.scaleBar.text, one.scaleBar.text);

  MapBgfxHud::Globe tall;
  model.setViewGlobeDistanceM(10000.0);
  MapBgfxGlobeHudController::fillHudState(model, QSize(800, 600), tall);
  ASSERT_TRUE(tall.scaleBar.valid);
  EXPECT_GT(tall.scaleBar.pixels, 0.0);
  EXPECT_LE(tall.scaleBar.pixels, 104.0);
  EXPECT_FALSE(tall.scaleBar.text.isEmpty());
}

}  // namespace
}  // namespace velto::map
