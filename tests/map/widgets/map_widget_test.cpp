/*
 * Sends synthetic key, mouse and wheel events to a MapWidget and reads the result back from the
 * model, the widget's motion state and its signals. Tests built on NavigationFixture control time
 * themselves: f.clockMs dates the drag events, and f.frames(n) advances pan and zoom motion in
 * steps of 0.05 s, so an input shows its speed only once frames have run. Movement is measured by
 * taking coordinateAt a pixel beforehand and asking screenOf where that coordinate lies
 * afterwards. Edge panning depends on the real pointer and a full screen window, so that test is
 * skipped when the platform is not xcb.
 */
#include "map_test_support.h"
#include "map_widget_test_support.h"

#include <velto/map/map_tile_repository.h>

#include <QCursor>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>

#include <cmath>
#include <vector>

namespace velto::map {
namespace {

using test::NavigationFixture;

// The comparison goes down one level only while either side has 0 there, and the first level known
// on both sides decides. In the third row the scan codes are 0 and 38, so the native keys 65 and
// 65 settle it as the same key, although Key_A and Key_Q differ.
TEST(MapWidgetKeys, IdentityComparesScanCodeThenNativeKeyThenKeyCode) {
  using Id = MapWidget::NavigationKeyIdentity;
  const struct {
    Id a, b;
    bool same;
  } cases[] = {
      {{38, 0, Qt::Key_A}, {38, 0, Qt::Key_Q}, true},   // one key, another layout level
      {{38, 0, Qt::Key_A}, {39, 0, Qt::Key_A}, false},  // scan codes decide when both known
      {{0, 65, Qt::Key_A}, {38, 65, Qt::Key_Q}, true},  // one scan code unknown: native keys
      {{0, 65, Qt::Key_A}, {0, 66, Qt::Key_A}, false},
      {{0, 0, Qt::Key_A}, {38, 65, Qt::Key_A}, true},  // nothing native on one side: key codes
      {{0, 0, Qt::Key_A}, {0, 0, Qt::Key_Q}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MapWidget::sameNavigationKey(c.a, c.b), c.same)
        << c.a.nativeScanCode << " " << c.b.nativeScanCode;
  }
}

// The velocity is that of the map content and the indicator that of the push, so their signs are
// opposite: Left gives +900 px/s and an indicator of -1. The first frame from rest adds 140 px/s,
// so the 20 frames of a case leave ample time to reach the full speed.
TEST(MapWidgetKeys, HeldKeyPansTowardItsDirectionAtItsSpeed) {
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    QPointF velocity;  // after one second
    QPointF indicator;
  } cases[] = {
      {Qt::Key_Left, {}, {900, 0}, {-1, 0}},
      {Qt::Key_Right, {}, {-900, 0}, {1, 0}},
      {Qt::Key_Up, {}, {0, 900}, {0, -1}},
      {Qt::Key_Down, Qt::KeypadModifier, {0, -900}, {0, 1}},
      {Qt::Key_A, {}, {900, 0}, {-1, 0}},
      {Qt::Key_D, {}, {-900, 0}, {1, 0}},
      {Qt::Key_W, {}, {0, 900}, {0, -1}},
      {Qt::Key_S, {}, {0, -900}, {0, 1}},
      {Qt::Key_Left, Qt::ShiftModifier, {1800, 0}, {-1, 0}},
      {Qt::Key_Left, Qt::ControlModifier, {0, 0}, {0, 0}},  // not a pan key with Ctrl
  };
  for (const auto& c : cases) {
    NavigationFixture f;
    QSignalSpy indicator(f.widget.get(), &MapWidget::keyboardPanChanged);
    const model::CoordinateWGS84 mark = f.coordinateAt({400, 300});
    f.press(c.key, c.modifiers);
    f.frames(20);
    EXPECT_NEAR(f.widget->panVelocity().x(), c.velocity.x(), 1e-9) << c.key << " " << int(c.modifiers);
    EXPECT_NEAR(f.widget->panVelocity().y(), c.velocity.y(), 1e-9) << c.key;
    const QPointF moved = f.screenOf(mark) - QPointF(400, 300);
    // Only the direction is compared, since the distance includes the speeding up. Anything within
    // half a pixel counts as no movement, which absorbs rounding in the projection.
    const auto sign = [](double v) { return v > 0.5 ? 1 : (v < -0.5 ? -1 : 0); };
    EXPECT_EQ(sign(moved.x()), sign(c.velocity.x())) << c.key;
    EXPECT_EQ(sign(moved.y()), sign(c.velocity.y())) << c.key;
    // The Ctrl case ends here: a key that is not taken as a pan key must not signal even a resting
    // indicator, and there is no motion to run down.
    if (c.velocity.isNull()) {
      EXPECT_EQ(indicator.size(), 0);
      continue;
    }
    // One signal for the whole second: the indicator reports changes of direction, not frames.
    ASSERT_EQ(indicator.size(), 1) << c.key;
    EXPECT_EQ(indicator.at(0).at(0).toPointF(), c.indicator);
    // Released, the motion decelerates to a stop and the indicator returns to rest.
    f.release(c.key, c.modifiers);
    // Even at the fling's deceleration of 130 px/s per frame, the fastest case, 1800 px/s, would
    // be at rest after 14 frames, so 20 are enough.
    f.frames(20);
    EXPECT_EQ(f.widget->panVelocity(), QPointF());
    EXPECT_EQ(indicator.last().at(0).toPointF(), QPointF(0, 0));
  }
}

// Held input and direction are separate states. With both keys down hasKeyboardPanInput stays true
// while the direction is zero, and releasing one key must bring the other back without a new
// press.
TEST(MapWidgetKeys, LeftAndRightTogetherCancelUntilOneIsReleased) {
  NavigationFixture f;
  const model::CoordinateWGS84 mark = f.coordinateAt({400, 300});
  f.press(Qt::Key_Left);
  // Both keys go down before any frame runs. A frame between the two presses would already build
  // up speed to the right and the mark would not stay at 400.
  f.press(Qt::Key_Right);
  f.frames(10);
  EXPECT_TRUE(f.widget->hasKeyboardPanInput());
  EXPECT_EQ(f.widget->keyboardPanDirection(), QPointF(0, 0));
  EXPECT_NEAR(f.screenOf(mark).x(), 400.0, 1e-6);
  f.release(Qt::Key_Right);
  f.frames(10);
  EXPECT_GT(f.screenOf(mark).x(), 400.5);
}

// A key code can change between press and release, for example when the layout level changes, so
// the release is matched by scan code. Matched by key code, the last release here would miss the
// held key and the map would go on panning.
TEST(MapWidgetKeys, ReleaseEndsTheHeldKeyWithTheSameScanCode) {
  NavigationFixture f;
  f.press(Qt::Key_Left, {}, 113);
  ASSERT_TRUE(f.widget->hasKeyboardPanInput());
  // Another scan code with the same key code is another key.
  f.release(Qt::Key_Left, {}, 114);
  EXPECT_TRUE(f.widget->hasKeyboardPanInput());
  // An auto-repeat release keeps the key held.
  f.key(QEvent::KeyRelease, Qt::Key_Left, {}, 113, true);
  EXPECT_TRUE(f.widget->hasKeyboardPanInput());
  // The release of the same physical key ends it although its key code differs.
  f.release(Qt::Key_F35, {}, 113);
  EXPECT_FALSE(f.widget->hasKeyboardPanInput());
}

TEST(MapWidgetKeys, BindingsAreReadAtEveryKeyEvent) {
  NavigationFixture f;
  Qt::Key zoomInKey = Qt::Key_E;
  MapWidgetSettings settings;
  // The callback refers to the local zoomInKey, so changing the variable rebinds the key without
  // another setSettings. The local is destroyed before the fixture, and the empty settings given
  // further down replace the callback before that.
  settings.shortcutMatches = [&](const QKeyEvent* event, MapNavigationShortcut shortcut) {
    return shortcut == MapNavigationShortcut::ZoomIn && event->key() == zoomInKey;
  };
  f.widget->setSettings(settings);
  // At this press E is the bound key, so R leaves no held state behind. The same key pressed again
  // after the rebinding is then taken as a fresh press.
  f.press(Qt::Key_R);
  EXPECT_FALSE(f.widget->hasKeyboardZoomInput());
  zoomInKey = Qt::Key_R;
  f.press(Qt::Key_R);
  EXPECT_TRUE(f.widget->hasKeyboardZoomInput());
  f.release(Qt::Key_R);
  EXPECT_FALSE(f.widget->hasKeyboardZoomInput());
  // Without bindings only the arrows pan.
  f.widget->setSettings({});
  // A panned in the test of the held keys only because the fixture's settings bind it; the arrows
  // are built in.
  f.press(Qt::Key_A);
  EXPECT_FALSE(f.widget->hasKeyboardPanInput());
  f.press(Qt::Key_Left);
  EXPECT_TRUE(f.widget->hasKeyboardPanInput());
}

// Presses the left button at (400, 300), moves by the steps (each after its milliseconds), stands
// still and releases.
struct DragStep {
  int dx;
  int ms;
};
// Drives a left drag along one row using the fixture's clock, so the speeds follow from the steps
// and not from how fast the test runs. It runs no frames: on return the velocity is still the one
// set by the release.
void drag(NavigationFixture& f, const std::vector<DragStep>& steps, int standstillMs) {
  QPoint at(400, 300);
  QTest::mousePress(f.widget.get(), Qt::LeftButton, {}, at);
  for (const DragStep& step : steps) {
    // The clock moves on before the event, so that the widget sees the step take step.ms. Advanced
    // afterwards, the first step would seem to take no time.
    f.clockMs += step.ms;
    at += QPoint(step.dx, 0);
    QTest::mouseMove(f.widget.get(), at);
  }
  f.clockMs += standstillMs;
  QTest::mouseRelease(f.widget.get(), Qt::LeftButton, {}, at);
}

// A fling needs the start-drag distance, a last motion at most 100 ms old and a speed above a
// limit lying between 60 and 70 px/s. The first move sets the speed, later ones are blended as
// 0.65 new plus 0.35 old: in "smoothed", 1000 and then 200 px/s give 130 + 350 = 480. Both slow
// cases travel more than 10 px, so speed alone separates them.
TEST(MapWidgetDrag, FlingNeedsDistanceRecentMotionAndSpeed) {
  // The distance is a setting of the whole application and its default depends on the platform, so
  // each test that relies on the limit sets it.
  QApplication::setStartDragDistance(10);
  const struct {
    const char* name;
    std::vector<DragStep> steps;
    int standstillMs;
    double flingVelocity;  // 0: no fling
  } cases[] = {
      {"fast", {{20, 10}}, 10, 2000},
      {"capped at 2400 px/s", {{30, 10}}, 0, 2400},
      {"standstill 100 ms", {{20, 10}}, 100, 2000},
      {"standstill 101 ms", {{20, 10}}, 101, 0},
      {"below the start-drag distance", {{9, 1}}, 0, 0},
      {"at the start-drag distance", {{10, 1}}, 0, 2400},
      {"70 px/s", {{7, 100}, {7, 100}}, 0, 70},
      {"60 px/s", {{6, 100}, {6, 100}}, 0, 0},
      {"slow moves count 100 ms at most", {{20, 200}}, 0, 200},
      {"smoothed", {{10, 10}, {2, 10}}, 0, 480},
  };
  for (const auto& c : cases) {
    NavigationFixture f;
    const model::CoordinateWGS84 mark = f.coordinateAt({400, 300});
    drag(f, c.steps, c.standstillMs);
    int dragged = 0;
    // The map follows the pointer even when no fling results, so the expected position is the sum
    // of the steps in each case.
    for (const DragStep& step : c.steps) {
      dragged += step.dx;
    }
    // The drag itself moves the map by whole pixels.
    EXPECT_NEAR(f.screenOf(mark).x(), 400.0 + dragged, 1e-6) << c.name;
    EXPECT_EQ(f.widget->flingActive(), c.flingVelocity > 0) << c.name;
    // Read straight after the release, before any frame could slow the fling down.
    EXPECT_NEAR(f.widget->panVelocity().x(), c.flingVelocity, 1e-6) << c.name;
  }
}

TEST(MapWidgetDrag, FlingDeceleratesAt2600UntilItStops) {
  QApplication::setStartDragDistance(10);
  NavigationFixture f;
  drag(f, {{20, 10}}, 0);
  // The drag ended 20 px to the right of its start, so the mark is taken under the release point
  // and measures the fling alone.
  const model::CoordinateWGS84 mark = f.coordinateAt({420, 300});
  ASSERT_NEAR(f.widget->panVelocity().x(), 2000.0, 1e-9);
  f.frames(1);
  // The speed drops before the map moves: the first frame takes 2600 × 0.05 = 130 px/s off and
  // then moves 1870 × 0.05 = 93.5 px. In the other order it would be 100 px.
  EXPECT_NEAR(f.widget->panVelocity().x(), 2000.0 - 130.0, 1e-9);
  EXPECT_NEAR(f.screenOf(mark).x() - 420.0, 93.0, 1e-6);  // 93.5 px, the half carried
  // After 15 frames in all 2000 − 15 × 130 = 50 px/s remain, so the fling still counts as active.
  f.frames(14);
  EXPECT_TRUE(f.widget->flingActive());
  f.frames(1);  // 50 px/s left: less than one frame's deceleration
  EXPECT_FALSE(f.widget->flingActive());
  EXPECT_EQ(f.widget->panVelocity(), QPointF());
  // Sum of (2000 − 130 k) × 0.05 over 15 frames; 3600 px/s² would stop at 541 px.
  EXPECT_NEAR(f.screenOf(mark).x() - 420.0, 720.0, 1.0);
  const double stopped = f.screenOf(mark).x();
  f.frames(10);
  EXPECT_EQ(f.screenOf(mark).x(), stopped);
}

// Moves that stay on the same pixel come while the pointer is held still (the window system
// sends them, e.g. one just ahead of the release): the drag still stood still and does not fling.
TEST(MapWidgetDrag, MovesWithoutMotionDoNotRestartTheStandstill) {
  QApplication::setStartDragDistance(10);
  for (const MapViewMode mode : {MapViewMode::View2d, MapViewMode::Globe}) {
    NavigationFixture f;
    f.model.setViewMode(mode, f.widget->size());
    QTest::mousePress(f.widget.get(), Qt::LeftButton, {}, {400, 300});
    f.clockMs += 10;
    f.moveWith({420, 300}, Qt::NoModifier, Qt::LeftButton);
    // The three moves cover 300 ms and the last comes at the moment of the release. Taken as
    // motion they would reset the standstill to 0 ms and only fade the speed from 2000 over 700
    // and 245 to about 86 px/s, which is still enough to fling.
    for (int i = 0; i < 3; ++i) {
      f.clockMs += 100;
      f.moveWith({420, 300}, Qt::NoModifier, Qt::LeftButton);
    }
    // Read before the release, so that a jump made by the release itself is noticed as well as a
    // glide after it.
    const double lon = f.model.centerLon();
    QTest::mouseRelease(f.widget.get(), Qt::LeftButton, {}, {420, 300});
    EXPECT_FALSE(f.widget->flingActive()) << int(mode);
    EXPECT_EQ(f.widget->panVelocity(), QPointF()) << int(mode);
    f.frames(10);
    EXPECT_EQ(f.model.centerLon(), lon) << "the map stays where the drag left it";
  }
}

// The button state carried by a move decides whether the drag goes on, because a release outside
// the widget may never arrive. The second move shows that a cancelled drag stays cancelled until a
// new press.
TEST(MapWidgetDrag, ReleasedButtonCancelsTheDragOnTheNextMove) {
  NavigationFixture f;
  const model::CoordinateWGS84 mark = f.coordinateAt({400, 300});
  QTest::mousePress(f.widget.get(), Qt::LeftButton, {}, {400, 300});
  // The release went elsewhere: the move arrives without the left button.
  f.moveWith({450, 300}, Qt::NoModifier, Qt::NoButton);
  f.clockMs += 5;
  QTest::mouseMove(f.widget.get(), {480, 300});
  EXPECT_NEAR(f.screenOf(mark).x(), 400.0, 1e-6);
}

TEST(MapWidgetDrag, GlobeDragScalesBySensitivityAndCarriesTheFraction) {
  QApplication::setStartDragDistance(10);
  NavigationFixture f;
  f.model.setViewMode(MapViewMode::Globe, f.widget->size());
  f.model.setViewGlobeDistanceM(2'000'000.0);
  // Each drag step asks for the surface radius under the centre once, and only a drag does.
  int radiusQueries = 0;
  f.widget->setRenderSurfaceGlobeSurfacePointResolver(
      [&](const QPointF&, GeoWgs84Ellipsoid::EcefPositionD* out) {
        // Counts the queries and answers with a point 6371 km from the earth's centre, which gives
        // the drag a fixed surface radius to scale by.
        ++radiusQueries;
        *out = {6'371'000.0, 0.0, 0.0};
        return true;
      });
  QTest::mousePress(f.widget.get(), Qt::LeftButton, {}, {400, 300});
  // At 0.8 five one-pixel moves make 0.8, 0.6, 0.4, 1.2 and 1.0 with the carried fraction:
  // rounded, four whole-pixel steps.
  for (int i = 1; i <= 5; ++i) {
    f.clockMs += 10;
    QTest::mouseMove(f.widget.get(), {400 + i, 300});
  }
  // The third move has gathered only 0.4 px, which rounds to no step, so it asks for no radius.
  // The rounding error is carried with its sign: the first move rounds 0.8 up to 1 and leaves
  // -0.2, hence 0.6 at the second.
  EXPECT_EQ(radiusQueries, 4);
  f.clockMs += 10;
  QTest::mouseMove(f.widget.get(), {425, 300});
  QTest::mouseRelease(f.widget.get(), Qt::LeftButton, {}, {425, 300});
  // 20 px in 10 ms, smoothed with the 100 px/s before, scaled by 0.8.
  EXPECT_TRUE(f.widget->flingActive());
  // The sensitivity is applied after the smoothing: (1300 + 35) × 0.8 = 1068 px/s.
  EXPECT_NEAR(f.widget->panVelocity().x(), (2000.0 * 0.65 + 100.0 * 0.35) * 0.8, 1e-9);
  f.frames(40);
  // The fling has to be over before the key is pressed, or it could turn the globe itself and hide
  // a key pan that does nothing.
  ASSERT_EQ(f.widget->panVelocity(), QPointF());
  // A key pan turns the globe in the camera's frame, without the surface radius.
  radiusQueries = 0;
  const double lon = f.model.centerLon();
  f.press(Qt::Key_Left);
  f.frames(10);
  EXPECT_NE(f.model.centerLon(), lon);
  EXPECT_EQ(radiusQueries, 0);
}

// Zoom of the 2D map after the motion settled.
double settledZoom(NavigationFixture& f) {
  // 60 frames are 3 s. A zoom still running fails the test here, but the value is returned all the
  // same, so the caller's comparison is reported too.
  f.frames(60);
  EXPECT_FALSE(f.widget->zoomMotionActive());
  return f.model.view2dContinuousZoom();
}

// A key zooms by 1.5 levels a second, or 3 with Shift, and by at least 0.35 per press. A tap of 5
// ms would otherwise give 0.0075 levels. The minimum is not added to a longer hold: one second
// from 12 ends at 13.5, not 13.85.
TEST(MapWidgetZoom, KeyTapAndHoldZoomByTheirStepAndSpeed) {
  const struct {
    const char* name;
    double startZoom;
    int key;
    Qt::KeyboardModifiers modifiers;
    int holdFrames;  // of 0.05 s; 0: a tap of 5 ms
    double expected;
  } cases[] = {
      {"tap zoom in", 12, Qt::Key_E, {}, 0, 12.35},
      {"tap zoom out", 12, Qt::Key_Q, {}, 0, 11.65},
      {"held a second", 12, Qt::Key_E, {}, 20, 13.5},
      {"held a second with Shift", 12, Qt::Key_E, Qt::ShiftModifier, 20, 15.0},
      {"zoom out held a second", 12, Qt::Key_Q, {}, 20, 10.5},
      {"held to the upper bound", 19, Qt::Key_E, {}, 40, 20.0},
      {"held to the lower bound", 1.5, Qt::Key_Q, Qt::ShiftModifier, 40, 1.0},
  };
  for (const auto& c : cases) {
    NavigationFixture f;
    f.model.setView(10.0, 50.0, c.startZoom, f.widget->size());
    const model::CoordinateWGS84 centre = f.coordinateAt({400, 300});
    f.press(c.key, c.modifiers);
    if (c.holdFrames == 0) {
      f.frames(1, 0.005);
    }
    f.frames(c.holdFrames);
    // Looked at while the key is still down. Two seconds from 19 would take an unlimited target to
    // 22; merely clamping the zoom itself would leave the target beyond the bound.
    if (c.holdFrames >= 40) {
      EXPECT_DOUBLE_EQ(f.widget->zoomMotionTarget(), c.expected) << c.name;  // the target stops at the bound
    }
    f.release(c.key, c.modifiers);
    EXPECT_NEAR(settledZoom(f), c.expected, 1e-4) << c.name;
    // The key zoom keeps the viewport centre in place.
    EXPECT_NEAR(f.screenOf(centre).x(), 400.0, 1e-6) << c.name;
  }
}

// The change is notches times sensitivity, with 120 angle units to a notch: -240 at 1.0 gives -2
// levels. Pixel deltas stand in when the angle is zero, and 240 of them count as one notch.
TEST(MapWidgetZoom, WheelZoomsAboutThePointer) {
  const struct {
    const char* name;
    QPoint angle;
    QPoint pixels;
    double sensitivity;
    double expected;  // zoom change
  } cases[] = {
      {"one notch", {0, 120}, {}, 0.5, 0.5},
      {"two notches back", {0, -240}, {}, 1.0, -2.0},
      {"pixel delta when no angle", {0, 0}, {0, 240}, 0.5, 0.5},
      {"zero", {0, 0}, {0, 0}, 0.5, 0.0},
      {"horizontal only", {120, 0}, {}, 0.5, 0.0},
      {"non-finite sensitivity", {0, 120}, {}, std::nan(""), 0.0},
      {"infinite sensitivity", {0, 120}, {}, INFINITY, 0.0},
  };
  for (const auto& c : cases) {
    NavigationFixture f;
    f.scrollSensitivity = c.sensitivity;
    const QPoint pointer(150, 420);
    const model::CoordinateWGS84 under = f.coordinateAt(pointer);
    // The event has to be reported as handled even where nothing zooms, as with a zero delta or a
    // sensitivity that is not finite.
    EXPECT_TRUE(f.wheel(pointer, c.angle, c.pixels)) << c.name;
    EXPECT_NEAR(settledZoom(f), 12.0 + c.expected, 1e-5) << c.name;
    // The pointer is well away from the viewport centre, so a zoom about the centre would shift
    // this coordinate and fail here.
    EXPECT_NEAR(f.screenOf(under).x(), pointer.x(), 1e-6) << c.name;
    EXPECT_NEAR(f.screenOf(under).y(), pointer.y(), 1e-6) << c.name;
  }
}

// Steps in the running direction are added to the target, so two make 12 + 2 = 14 before any frame
// has run. A reversal counts from the zoom shown: from the target it would give 13, and a view
// still below 13 would go on zooming in after a zoom out.
TEST(MapWidgetZoom, NotchesInOneDirectionAddUpAndAReversalStartsFromNow) {
  NavigationFixture f;
  f.widget->zoomIn();
  f.widget->zoomIn();
  EXPECT_DOUBLE_EQ(f.widget->zoomMotionTarget(), 14.0);
  f.frames(1);
  const double now = f.model.view2dContinuousZoom();
  ASSERT_GT(now, 12.0);
  f.widget->zoomOut();
  EXPECT_DOUBLE_EQ(f.widget->zoomMotionTarget(), now - 1.0);
  // Fitting a box takes over from the running zoom.
  model::CoordinateWGS84 a{9.0, 49.0, {}};
  model::CoordinateWGS84 b{9.5, 49.5, {}};
  f.widget->fitViewToBounds(a, b, 0.0, 0.0);
  EXPECT_FALSE(f.widget->zoomMotionActive());
  const double fitted = f.model.view2dContinuousZoom();
  // A zoom that was only hidden by the fit would pull the view back to its old target during these
  // frames.
  f.frames(20);
  EXPECT_EQ(f.model.view2dContinuousZoom(), fitted);
}

// On the globe a notch multiplies the distance instead of adding levels: 100 km × 0.85 = 85 km.
TEST(MapWidgetZoom, GlobeWheelNotchBringsTheCameraTo85Percent) {
  NavigationFixture f;
  f.scrollSensitivity = 1.0;
  f.model.setViewMode(MapViewMode::Globe, f.widget->size());
  f.model.setViewGlobeDistanceM(100'000.0);
  f.wheel({100, 100}, {0, 120});
  f.frames(60);
  EXPECT_NEAR(f.model.viewGlobeDistanceM(), 85'000.0, 1.0);
  // The camera stops at its nearest distance.
  for (int i = 0; i < 100; ++i) {
    f.wheel({100, 100}, {0, 120});
  }
  f.frames(100);
  EXPECT_DOUBLE_EQ(f.model.viewGlobeDistanceM(), MapModel::kMinGlobeDistanceM);
}

// The 2D zoom is kept in levels and the globe's in metres of camera distance, so a motion begun in
// one view must not go on in the other. Both directions are tried, each with 20 further frames to
// expose a leftover target.
TEST(MapWidgetZoom, SwitchingViewsMidZoomStopsWithoutAJump) {
  NavigationFixture f;
  f.widget->zoomIn();
  f.frames(1);
  f.model.setViewMode(MapViewMode::Globe, f.widget->size());
  EXPECT_FALSE(f.widget->zoomMotionActive());
  const double distance = f.model.viewGlobeDistanceM();
  f.frames(20);
  EXPECT_EQ(f.model.viewGlobeDistanceM(), distance);

  f.wheel({100, 100}, {0, 120});
  f.frames(1);
  ASSERT_TRUE(f.widget->zoomMotionActive());
  f.model.setViewMode(MapViewMode::View2d, f.widget->size());
  const double zoom2d = f.model.view2dContinuousZoom();
  f.frames(20);
  EXPECT_EQ(f.model.view2dContinuousZoom(), zoom2d);
  EXPECT_FALSE(f.widget->zoomMotionActive());
}

// The running zoom aims at 13 when the view is set to 5 from outside. It must give way and leave
// exactly 5 instead of steering back toward its target.
TEST(MapWidgetZoom, ZoomChangedElsewhereIsFollowedNotUndone) {
  NavigationFixture f;
  f.widget->zoomIn();
  f.frames(1);
  f.model.setView(10.0, 50.0, 5.0, f.widget->size());
  f.frames(20);
  EXPECT_DOUBLE_EQ(f.model.view2dContinuousZoom(), 5.0);
}

// A step longer than 0.05 s counts as 0.05 s, so 0.2 s moves the same 7 px and a stall causes no
// leap. A step of 0.01 s reaches 28 px/s and 0.28 px, too little for a whole pixel. Zero, negative
// and non-finite steps move nothing.
TEST(MapWidgetFrames, OutsideDriverStepsAreClampedAndCheckedOnly) {
  const struct {
    double dt;
    int moved;  // px after one step from rest with Left held
  } cases[] = {{0.05, 7}, {0.2, 7}, {0.01, 0}, {0.0, 0}, {-1.0, 0}, {std::nan(""), 0}, {INFINITY, 0}};
  for (const auto& c : cases) {
    NavigationFixture f;
    const model::CoordinateWGS84 mark = f.coordinateAt({400, 300});
    f.press(Qt::Key_Left);
    f.widget->advanceNavigationFrame(c.dt);
    // 2800 px/s² for at most 0.05 s: 140 px/s, 7 px.
    EXPECT_NEAR(f.screenOf(mark).x() - 400.0, c.moved, 1e-6) << c.dt;
  }
  NavigationFixture f;
  f.press(Qt::Key_Left);
  // A key is held, so there is motion to drive, yet no timer of the widget may run: with both
  // sources active the map would be advanced twice.
  const auto timers = f.widget->findChildren<QTimer*>();
  for (const QTimer* timer : timers) {
    EXPECT_FALSE(timer->isActive()) << "interval " << timer->interval();
  }
  // Without the driver the widget's own timer runs and outside steps are ignored.
  f.widget->setNavigationFrameDriver(false);
  const model::CoordinateWGS84 mark = f.coordinateAt({400, 300});
  // Nothing here runs the event loop, so the widget's timer cannot have fired in between and a
  // shift of the mark could come only from this call.
  f.widget->advanceNavigationFrame(0.05);
  EXPECT_NEAR(f.screenOf(mark).x(), 400.0, 1e-6);
  // The list dates from before the switch, so the timer must have existed all along and is only
  // started now. Other timers of the widget may run or rest.
  bool running = false;
  for (const QTimer* timer : timers) {
    running = running || (timer->isActive() && timer->interval() == 16);
  }
  EXPECT_TRUE(running);
}

// The margin is three pixels wide: two pixels in from an edge still pans, three do not. QRect's
// right and bottom are the last pixels inside the screen, so the same offsets apply on every side.
// The direction is that of the content, hence +1 at the left edge, and a corner gives (-1, -1)
// without scaling to length one.
TEST(MapWidgetEdgePan, CursorAtAnEdgeOfAFullScreenWindowPans) {
  if (!test::onXcb()) {
    GTEST_SKIP() << "needs the X display (full screen window and pointer)";
  }
  NavigationFixture f;
  f.widget->showFullScreen();
  f.widget->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f.widget.get()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.widget->isFullScreen(); }));
  const QRect screen = f.widget->windowHandle()->screen()->geometry();
  const QPoint mid = screen.center();
  const struct {
    const char* name;
    QPoint cursor;
    QPointF direction;
  } cases[] = {
      {"left", {screen.left(), mid.y()}, {1, 0}},
      {"left margin", {screen.left() + 2, mid.y()}, {1, 0}},
      {"right", {screen.right(), mid.y()}, {-1, 0}},
      {"top", {mid.x(), screen.top()}, {0, 1}},
      {"bottom", {mid.x(), screen.bottom() - 2}, {0, -1}},
      {"corner", {screen.right(), screen.bottom()}, {-1, -1}},
      {"inside", {screen.left() + 3, screen.bottom() - 3}, {0, 0}},
  };
  f.widget->setEdgePanningEnabled(true);
  for (const auto& c : cases) {
    QCursor::setPos(c.cursor);
    // The pointer is moved by the X server, not by this process, so its position is awaited before
    // the direction is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == c.cursor; })) << c.name;
    EXPECT_EQ(f.widget->edgePanDirection(), c.direction) << c.name;
  }
  // The frame steps pan toward the edge at 900 px/s.
  QCursor::setPos(screen.left(), mid.y());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !f.widget->edgePanDirection().isNull(); }));
  f.frames(20);
  EXPECT_NEAR(f.widget->panVelocity().x(), 900.0, 1e-9);
  // A held key takes precedence; Left and Right together cancel, and the edge takes over again.
  f.press(Qt::Key_Up);
  f.frames(20);
  EXPECT_NEAR(f.widget->panVelocity().y(), 900.0, 1e-9);
  EXPECT_NEAR(f.widget->panVelocity().x(), 0.0, 1e-9);
  f.release(Qt::Key_Up);
  f.press(Qt::Key_Left);
  f.press(Qt::Key_Right);
  // The keys are still held but their direction is zero, and that is what lets the edge take over;
  // the upward speed has to run down to zero as well.
  f.frames(20);
  EXPECT_NEAR(f.widget->panVelocity().x(), 900.0, 1e-9);
  EXPECT_NEAR(f.widget->panVelocity().y(), 0.0, 1e-9);
  f.release(Qt::Key_Left);
  f.release(Qt::Key_Right);
  // Switched off, or out of full screen, the edges do nothing.
  f.widget->setEdgePanningEnabled(false);
  EXPECT_EQ(f.widget->edgePanDirection(), QPointF());
  // Switched on again first, so that leaving full screen is the only remaining reason for a zero
  // direction.
  f.widget->setEdgePanningEnabled(true);
  f.widget->showNormal();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !f.widget->isFullScreen(); }));
  EXPECT_EQ(f.widget->edgePanDirection(), QPointF());
}

// Each interruption may swallow the key releases, so the widget has to drop held keys and motion
// by itself. No release is sent here: a key still counted as held would move the map in the frames
// at the end.
TEST(MapWidgetFrames, HidingLosingFocusOrTheApplicationGoingInactiveStopsEverything) {
  const struct {
    const char* name;
    std::function<void(NavigationFixture&)> interrupt;
  } cases[] = {
      {"hidden", [](NavigationFixture& f) { f.widget->hide(); }},
      {"focus lost",
       [](NavigationFixture& f) {
         // Delivered directly, so the case does not depend on a window manager moving the focus.
         QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
         QApplication::sendEvent(f.widget.get(), &out);
       }},
      {"application inactive",
       [](NavigationFixture&) { emit qApp->applicationStateChanged(Qt::ApplicationInactive); }},
      {"outside reset", [](NavigationFixture& f) { f.widget->stopAllPanMovement(); }},
  };
  for (const auto& c : cases) {
    NavigationFixture f;
    QSignalSpy indicator(f.widget.get(), &MapWidget::keyboardPanChanged);
    f.press(Qt::Key_Down);
    f.press(Qt::Key_E);
    f.frames(5);
    ASSERT_TRUE(f.widget->zoomMotionActive());
    c.interrupt(f);
    EXPECT_FALSE(f.widget->hasKeyboardPanInput()) << c.name;
    EXPECT_FALSE(f.widget->hasKeyboardZoomInput()) << c.name;
    EXPECT_FALSE(f.widget->zoomMotionActive()) << c.name;
    EXPECT_EQ(f.widget->panVelocity(), QPointF()) << c.name;
    // Two signals in all: the press of Down and the return to rest. E zooms and does not touch the
    // pan indicator.
    ASSERT_EQ(indicator.size(), 2) << c.name;
    EXPECT_EQ(indicator.last().at(0).toPointF(), QPointF(0, 0)) << c.name;
    // Nothing moves afterwards.
    f.widget->show();
    // Taken after the interruption: the zoom stays at the level it had reached and does not jump
    // to its target.
    const double zoom = f.model.view2dContinuousZoom();
    const double lat = f.model.centerLat();
    f.frames(10);
    EXPECT_EQ(f.model.view2dContinuousZoom(), zoom) << c.name;
    EXPECT_EQ(f.model.centerLat(), lat) << c.name;
  }
}

// All three pointers the widget accepts may be null. Events, zoom calls, tile deletion and frame
// steps must then get by without a model, and the event loop turn at the end also covers the first
// report, which is delivered late.
TEST(MapWidgetFrames, WithoutAModelInputIsConsumedAndChangesNothing) {
  MapWidget widget(nullptr, nullptr, nullptr);
  widget.resize(600, 500);
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  widget.setNavigationFrameDriver(true);
  QSignalSpy zoom(&widget, &MapWidget::signalZoomLevelChanged);
  QSignalSpy coords(&widget, &MapWidget::signalCoordsChangedWgs84);
  QTest::mousePress(&widget, Qt::LeftButton, {}, {100, 100});
  QTest::mouseMove(&widget, {150, 120});
  QTest::mouseRelease(&widget, Qt::LeftButton, {}, {150, 120});
  QWheelEvent wheel(QPointF(50, 50), QPointF(widget.mapToGlobal(QPoint(50, 50))), {}, {0, 120}, Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  EXPECT_TRUE(QApplication::sendEvent(&widget, &wheel));
  widget.zoomIn();
  EXPECT_FALSE(widget.zoomMotionActive());
  widget.deleteCachedTiles(5, 0, 0, 1, 1);
  for (int i = 0; i < 10; ++i) {
    widget.advanceNavigationFrame(0.05);
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(zoom.isEmpty());
  EXPECT_TRUE(coords.isEmpty());
  // NaN marks the absence of a zoom distance, where 0 would read as a finished one.
  EXPECT_TRUE(std::isnan(widget.zoomMotionOctaves()));
}

TEST(MapWidgetPointer, MovesReportTheCoordinateInWgs84AndUtm) {
  NavigationFixture f;
  QSignalSpy wgs84(f.widget.get(), &MapWidget::signalCoordsChangedWgs84);
  QSignalSpy utm(f.widget.get(), &MapWidget::signalCoordsChangedUTM);
  QSignalSpy unavailable(f.widget.get(), &MapWidget::signalCoordsUnavailable);
  const QPoint at(230, 170);
  QTest::mouseMove(f.widget.get(), at);
  ASSERT_EQ(wgs84.size(), 1);
  ASSERT_EQ(utm.size(), 1);
  const auto c = wgs84.at(0).at(0).value<model::CoordinateWGS84>();
  const model::CoordinateWGS84 expected = f.coordinateAt(at);
  EXPECT_DOUBLE_EQ(c.longitude_deg, expected.longitude_deg);
  EXPECT_DOUBLE_EQ(c.latitude_deg, expected.latitude_deg);
  EXPECT_FALSE(c.altitude_m.has_value());
  const auto u = utm.at(0).at(0).value<CoordinateUTM>();
  const CoordinateUTM expectedUtm = GeoMetricProjection::wgs84ToUtm(expected);
  EXPECT_EQ(u.zone, expectedUtm.zone);
  EXPECT_NEAR(u.easting, expectedUtm.easting, 1e-6);
  EXPECT_NEAR(u.northing, expectedUtm.northing, 1e-6);

  // The altitude comes from loaded terrain only, and only when finite.
  double height = 312.5;
  // The resolver reports success even when the height is NaN, so the widget has to look at the
  // value as well as at the return code.
  f.widget->setCachedTerrainElevationResolver([&](const model::CoordinateWGS84&, double* out) {
    *out = height;
    return true;
  });
  QTest::mouseMove(f.widget.get(), at + QPoint(1, 0));
  EXPECT_EQ(wgs84.last().at(0).value<model::CoordinateWGS84>().altitude_m, std::optional<double>(312.5));
  height = std::nan("");
  QTest::mouseMove(f.widget.get(), at);
  EXPECT_FALSE(wgs84.last().at(0).value<model::CoordinateWGS84>().altitude_m.has_value());

  // On the globe: the render surface's picking, else the model's; a miss is reported as such.
  f.model.setViewMode(MapViewMode::Globe, f.widget->size());
  // From the farthest distance the globe leaves the widget's corner uncovered, so the pointer at
  // (2, 2) hits nothing.
  f.model.setViewGlobeDistanceM(MapModel::kMaxGlobeDistanceM);
  // The changes of view just made report the centre as well, so those signals are dropped before
  // the pointer moves.
  wgs84.clear();
  QTest::mouseMove(f.widget.get(), {2, 2});
  EXPECT_EQ(unavailable.size(), 1);
  EXPECT_TRUE(wgs84.isEmpty());
  f.widget->setRenderSurfaceScreenCoordinateResolver([](const QPointF& p, model::CoordinateWGS84* out) {
    // Tenths of the pixel position, with the latitude negated, make exchanged axes or a lost sign
    // visible: (40, 50) must arrive as 4 and -5.
    out->longitude_deg = p.x() / 10.0;
    out->latitude_deg = -p.y() / 10.0;
    return true;
  });
  QTest::mouseMove(f.widget.get(), {40, 50});
  ASSERT_EQ(wgs84.size(), 1);
  EXPECT_DOUBLE_EQ(wgs84.last().at(0).value<model::CoordinateWGS84>().longitude_deg, 4.0);
  EXPECT_DOUBLE_EQ(wgs84.last().at(0).value<model::CoordinateWGS84>().latitude_deg, -5.0);
}

TEST(MapWidgetPointer, ModelChangesReportZoomAndCentreOfTheCurrentView) {
  NavigationFixture f;
  QSignalSpy zoom(f.widget.get(), &MapWidget::signalZoomLevelChanged);
  QSignalSpy wgs84(f.widget.get(), &MapWidget::signalCoordsChangedWgs84);
  QSignalSpy utm(f.widget.get(), &MapWidget::signalCoordsChangedUTM);
  f.model.setView(11.0, 48.0, 7.5, f.widget->size());
  ASSERT_FALSE(zoom.isEmpty());
  // One model change may be reported more than once, so only the last value is compared.
  EXPECT_DOUBLE_EQ(zoom.last().at(0).toDouble(), 7.5);
  ASSERT_FALSE(wgs84.isEmpty());
  EXPECT_DOUBLE_EQ(wgs84.last().at(0).value<model::CoordinateWGS84>().longitude_deg, 11.0);
  EXPECT_FALSE(utm.isEmpty());

  // On the globe the level is the camera's equivalent for the widget's size.
  f.model.setViewMode(MapViewMode::Globe, f.widget->size());
  EXPECT_DOUBLE_EQ(zoom.last().at(0).toDouble(), f.model.viewGlobeZoomLevel(f.widget->size()));
  f.model.setViewGlobeDistanceM(50'000.0);
  EXPECT_DOUBLE_EQ(zoom.last().at(0).toDouble(), f.model.viewGlobeZoomLevel(f.widget->size()));

  // With the surface's picking the centre is reported as the coordinate it shows at the widget's
  // centre, and the model's own UTM centre is left out.
  QList<QPointF> asked;
  f.widget->setRenderSurfaceScreenCoordinateResolver([&](const QPointF& p, model::CoordinateWGS84* out) {
    asked.append(p);
    *out = {1.0, 2.0, {}};
    return true;
  });
  wgs84.clear();
  utm.clear();
  // The model's centre becomes 12, 47 while the picking answers 1, 2, so the reported longitude
  // tells which of the two was used.
  f.model.setCenter(12.0, 47.0, f.widget->size());
  ASSERT_EQ(asked, QList<QPointF>({QPointF(400, 300)}));
  ASSERT_EQ(wgs84.size(), 1);
  EXPECT_DOUBLE_EQ(wgs84.last().at(0).value<model::CoordinateWGS84>().longitude_deg, 1.0);
  EXPECT_EQ(utm.size(), 1);  // the picked coordinate's, not the model's
}

// Nobody can be connected while the constructor runs, so the first report waits for the event
// loop. Listeners connected right after construction then receive each value exactly once.
TEST(MapWidgetPointer, FirstEventLoopTurnReportsZoomAndCentre) {
  MapModel model;
  MapWidget widget(&model, nullptr, nullptr);
  QSignalSpy zoom(&widget, &MapWidget::signalZoomLevelChanged);
  QSignalSpy wgs84(&widget, &MapWidget::signalCoordsChangedWgs84);
  QSignalSpy utm(&widget, &MapWidget::signalCoordsChangedUTM);
  EXPECT_TRUE(zoom.isEmpty());
  QCoreApplication::processEvents();
  ASSERT_EQ(zoom.size(), 1);
  EXPECT_DOUBLE_EQ(zoom.at(0).at(0).toDouble(), model.view2dContinuousZoom());
  ASSERT_EQ(wgs84.size(), 1);
  EXPECT_DOUBLE_EQ(wgs84.at(0).at(0).value<model::CoordinateWGS84>().longitude_deg, model.centerLon());
  EXPECT_EQ(utm.size(), 1);
}

// A provider directory whose one source serves zooms 3 to 15.
class OneSourceDirectory final : public MapImageryProviderDirectory {
public:
  bool isProviderEnabled(const QString&) const override { return true; }
  QString firstEnabledProviderId() const override { return "p"; }
  // Names the source at any zoom, so the id alone does not tell that zoom 2 is out of range;
  // sourceZoomRange does.
  QString sourceForZoom(const QString&, int) const override { return "src"; }
  int maximumSourceZoom(const QString&) const override { return 15; }
  bool sourceZoomRange(const QString&, int* minimum, int* maximum) const override {
    *minimum = 3;
    *maximum = 15;
    return true;
  }
  QString builtinProviderId(MapProvider) const override { return "p"; }
};

// Zoom 25 is first limited to 20 and then to the source's 15, and tile numbers are divided by 2
// for each of those last 5 levels: columns 64 to 127 become 2 to 3, and rows 96 to 200 become 3 to
// 6.
TEST(MapWidgetTiles, DeletionMapsTheRangeToTheImageryZoom) {
  OneSourceDirectory directory;
  MapModel model(&directory);
  test::TransportProbe probe;
  MapTileRepository tiles(probe.record());
  // The widget gets plain pointers to the model and the repository. Both are declared before it
  // and are therefore destroyed after it.
  MapWidget widget(&model, &tiles, nullptr);
  widget.deleteCachedTiles(25, 64, 96, 127, 200);  // zoom 20, shifted by 5 to the source's 15
  widget.deleteCachedTiles(2, 0, 0, 3, 3);         // below the source's lowest zoom
  widget.deleteCachedTiles(9, 8, 9, 10, 11);       // the source's own zoom range
  ASSERT_NE(probe.last(), nullptr);
  // The calls are numbered 1 and 2 although three were made: the one below the source's range
  // never reaches the transport.
  EXPECT_EQ(probe.last()->tileDeletionCalls, QStringList({"1:src/15/2..3/3..6", "2:src/9/8..10/9..11"}));
}

}  // namespace
}  // namespace velto::map
