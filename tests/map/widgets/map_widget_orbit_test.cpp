#include "map_widget_test_support.h"

#include <velto/map/map_wayland_pointer_lock.h>

#include <QCursor>
#include <QSignalSpy>
#include <QWindow>

#include <cmath>

namespace velto::map {
namespace {

using test::NavigationFixture;

TEST(MapWaylandPointerLock, RecognisesWaylandAndNeverLocks) {
  const struct {
    const char* name;
    bool wayland;
  } names[] = {{"wayland", true},  {"Wayland", true}, {"WAYLAND-egl", true}, {"wayland-xcomposite-glx", true},
               {"windows", false}, {"xcb", false},    {"offscreen", false},  {"xwayland", false}};
  for (const auto& n : names) {
    EXPECT_EQ(MapWaylandPointerLock::isWaylandPlatformName(n.name), n.wayland) << n.name;
  }
  MapWaylandPointerLock lock;
  QWindow window;
  bool called = false;
  EXPECT_FALSE(lock.lock({}, [&](const QPointF&) { called = true; }));
  EXPECT_FALSE(lock.lock({{&window, QPointF(3, 4)}}, [&](const QPointF&) { called = true; }));
  EXPECT_FALSE(lock.isLocked());
  lock.unlock(true);
  EXPECT_FALSE(called);
}

// A shown widget on the globe with the X pointer at its centre, where gestures begin.
struct GlobeFixture : NavigationFixture {
  QPoint centre{400, 300};
  GlobeFixture() {
    model.setViewMode(MapViewMode::Globe, widget->size());
    model.setViewGlobeDistanceM(2'000'000.0);
    putPointer(centre);
  }
  QPoint global(QPoint local) const { return widget->mapToGlobal(local); }
  void putPointer(QPoint local) {
    QCursor::setPos(global(local));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == global(local); }, 1000));
    QCoreApplication::processEvents();
  }
  // The yaw change since `from`, in (−180, 180].
  double yawSince(double from) const { return std::remainder(model.viewGlobeYawDeg() - from, 360.0); }
};

// Records the key releases that reach the widget past the application's event filters.
struct KeyReleaseRecorder : QObject {
  QList<int> keys;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyRelease) {
      keys.append(static_cast<QKeyEvent*>(event)->key());
    }
    return false;
  }
};

TEST(MapWidgetOrbit, OrbitModifierStartsOnlyWithThePointerInside) {
  if (!test::onXcb()) {
    GTEST_SKIP() << "needs the X display (pointer position)";
  }
  GlobeFixture f;
  QSignalSpy gesture(f.widget.get(), &MapWidget::navigationGestureChanged);
  f.putPointer({1000, 800});
  f.press(Qt::Key_Control, Qt::ControlModifier);
  EXPECT_EQ(f.widget->gestureKind(), MapWidget::View3dOrbitInput::None);
  // Moving in with the key held starts the orbit there.
  f.moveWith(f.centre, Qt::ControlModifier);
  ASSERT_EQ(f.widget->gestureKind(), MapWidget::View3dOrbitInput::OrbitModifier);
  EXPECT_EQ(f.model.view3dNavigationState(), MapView3dNavigationState::Rotating);
  const double yaw = f.model.viewGlobeYawDeg();
  f.moveWith(f.centre + QPoint(20, 0), Qt::ControlModifier);
  EXPECT_NEAR(f.yawSince(yaw), 20 * 0.35, 1e-9);
  // Each move is measured from the start: the pointer was put back there.
  EXPECT_EQ(QCursor::pos(), f.global(f.centre));
  f.moveWith(f.centre + QPoint(10, 0), Qt::ControlModifier);
  EXPECT_NEAR(f.yawSince(yaw), 30 * 0.35, 1e-9);
  f.release(Qt::Key_Control);
  EXPECT_EQ(f.widget->gestureKind(), MapWidget::View3dOrbitInput::None);
  EXPECT_EQ(f.model.view3dNavigationState(), MapView3dNavigationState::Idle);
  EXPECT_EQ(gesture.size(), 2);
  EXPECT_EQ(gesture.at(0).at(0).toInt(), 1);
  EXPECT_EQ(gesture.at(1).at(0).toInt(), 0);
}

TEST(MapWidgetOrbit, KeyPressInsideStartsOrbitOrLookAndTheirReleasesEndThem) {
  if (!test::onXcb()) {
    GTEST_SKIP() << "needs the X display (pointer position)";
  }
  const struct {
    int key;
    Qt::KeyboardModifier modifier;
    MapWidget::View3dOrbitInput kind;
    int gesture;
    MapGlobeCameraMode mode;
    bool releaseReachesWidget;
  } cases[] = {
      {Qt::Key_Control, Qt::ControlModifier, MapWidget::View3dOrbitInput::OrbitModifier, 1,
       MapGlobeCameraMode::Orbit, true},
      // A lone Alt release would reach the window's menu: the filter keeps it.
      {Qt::Key_Alt, Qt::AltModifier, MapWidget::View3dOrbitInput::LookModifier, 3, MapGlobeCameraMode::Look,
       false},
  };
  for (const auto& c : cases) {
    GlobeFixture f;
    QSignalSpy gesture(f.widget.get(), &MapWidget::navigationGestureChanged);
    KeyReleaseRecorder recorder;
    f.widget->installEventFilter(&recorder);
    f.press(c.key, c.modifier);
    ASSERT_EQ(f.widget->gestureKind(), c.kind) << c.key;
    EXPECT_EQ(f.model.viewGlobeCameraMode(), c.mode);
    ASSERT_EQ(gesture.size(), 1);
    EXPECT_EQ(gesture.at(0).at(0).toInt(), c.gesture);
    // An auto-repeat release keeps it running.
    f.key(QEvent::KeyRelease, c.key, c.modifier, 0, true);
    EXPECT_EQ(f.widget->gestureKind(), c.kind);
    recorder.keys.clear();
    f.release(c.key);
    EXPECT_EQ(f.widget->gestureKind(), MapWidget::View3dOrbitInput::None) << c.key;
    EXPECT_EQ(recorder.keys.contains(c.key), c.releaseReachesWidget) << c.key;
    EXPECT_EQ(gesture.last().at(0).toInt(), 0);
  }
}

TEST(MapWidgetOrbit, BothModifiersOrbitAndEndARunningLook) {
  GlobeFixture f;
  const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::AltModifier;
  f.moveWith(f.centre, Qt::AltModifier);
  ASSERT_EQ(f.widget->gestureKind(), MapWidget::View3dOrbitInput::LookModifier);
  // The orbit modifier joins: the look ends on this move, the next one starts the orbit.
  f.moveWith(f.centre + QPoint(1, 0), both);
  EXPECT_EQ(f.widget->gestureKind(), MapWidget::View3dOrbitInput::None);
  f.moveWith(f.centre, both);
  EXPECT_EQ(f.widget->gestureKind(), MapWidget::View3dOrbitInput::OrbitModifier);
  EXPECT_EQ(f.model.viewGlobeCameraMode(), MapGlobeCameraMode::Orbit);
  // Off the globe nothing starts.
  f.widget->endView3dOrbit(false);
  f.model.setViewMode(MapViewMode::View2d, f.widget->size());
  f.moveWith(f.centre, both);
  EXPECT_EQ(f.widget->gestureKind(), MapWidget::View3dOrbitInput::None);
}

TEST(MapWidgetOrbit, HoldModifiersAreReadAtEveryMove) {
  GlobeFixture f;
  Qt::KeyboardModifier orbit = Qt::ControlModifier;
  MapWidgetSettings settings;
  settings.holdModifier = [&](MapHoldModifier id) {
    return id == MapHoldModifier::GlobeOrbit ? orbit : Qt::NoModifier;
  };
  f.widget->setSettings(settings);
  orbit = Qt::MetaModifier;
  f.moveWith(f.centre, Qt::ControlModifier);
  EXPECT_EQ(f.widget->gestureKind(), MapWidget::View3dOrbitInput::None);
  // No look modifier assigned: Alt starts nothing either.
  f.moveWith(f.centre, Qt::AltModifier);
  EXPECT_EQ(f.widget->gestureKind(), MapWidget::View3dOrbitInput::None);
  f.moveWith(f.centre, Qt::MetaModifier);
  EXPECT_EQ(f.widget->gestureKind(), MapWidget::View3dOrbitInput::OrbitModifier);
}

TEST(MapWidgetOrbit, MiddleButtonOrbitPutsThePointerBackOnReleaseButNotOnFocusLoss) {
  if (!test::onXcb()) {
    GTEST_SKIP() << "needs the X display (pointer position)";
  }
  const QPoint start = QPoint(400, 300);
  for (const bool byRelease : {true, false}) {
    GlobeFixture f;
    QSignalSpy gesture(f.widget.get(), &MapWidget::navigationGestureChanged);
    QTest::mousePress(f.widget.get(), Qt::MiddleButton, {}, start);
    ASSERT_EQ(f.widget->gestureKind(), MapWidget::View3dOrbitInput::MiddleButton);
    ASSERT_EQ(gesture.size(), 1);
    EXPECT_EQ(gesture.at(0).at(0).toInt(), 2);
    const double yaw = f.model.viewGlobeYawDeg();
    QTest::mouseMove(f.widget.get(), start + QPoint(-8, 0));
    EXPECT_NEAR(f.yawSince(yaw), -8 * 0.35, 1e-9);
    // Somewhere else when the gesture ends.
    const QPoint elsewhere = f.global(QPoint(30, 40));
    QCursor::setPos(elsewhere);
    if (byRelease) {
      QTest::mouseRelease(f.widget.get(), Qt::MiddleButton, {}, start);
    } else {
      QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
      QApplication::sendEvent(f.widget.get(), &out);
    }
    EXPECT_EQ(f.widget->gestureKind(), MapWidget::View3dOrbitInput::None);
    EXPECT_EQ(gesture.last().at(0).toInt(), 0);
    EXPECT_EQ(f.model.view3dNavigationState(), MapView3dNavigationState::Idle);
    EXPECT_EQ(QCursor::pos(), byRelease ? f.global(start) : elsewhere) << byRelease;
  }
}

TEST(MapWidgetOrbit, LeavingTheGlobeEndsTheGesture) {
  GlobeFixture f;
  QTest::mousePress(f.widget.get(), Qt::MiddleButton, {}, f.centre);
  ASSERT_EQ(f.widget->gestureKind(), MapWidget::View3dOrbitInput::MiddleButton);
  f.model.setViewMode(MapViewMode::View2d, f.widget->size());
  EXPECT_EQ(f.widget->gestureKind(), MapWidget::View3dOrbitInput::None);
  EXPECT_EQ(f.model.view3dNavigationState(), MapView3dNavigationState::Idle);
  QTest::mouseRelease(f.widget.get(), Qt::MiddleButton, {}, f.centre);
}

// Mouse events through the window system layer, as QTest's are (the application's button state
// follows them and the mouse grab routes them), but delivered at once without running the event
// loop after them. While the joystick runs the widget warps the X server's pointer back after
// each move, and the server answers with motion events of its own, without the test's button
// held; QTest's processing after each event let one of them in at times, which ended the gesture.
// With no event loop running between the test's events the outcome cannot depend on where the
// server's pointer is or on what it sends.
struct DirectPointer {
  QWidget* widget;
  void send(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton) {
    if (type == QEvent::MouseButtonPress) {
      QTestPrivate::qtestMouseButtons.setFlag(button, true);
    } else if (type == QEvent::MouseButtonRelease) {
      QTestPrivate::qtestMouseButtons.setFlag(button, false);
    }
    QWindow* window = widget->window()->windowHandle();
    const QPointF local(widget->mapTo(widget->window(), at));
    QTest::lastMouseTimestamp += 1;
    qt_handleMouseEvent(window, local, window->mapToGlobal(local), QTestPrivate::qtestMouseButtons, button,
                        type, Qt::NoModifier, QTest::lastMouseTimestamp);
    if (type == QEvent::MouseButtonRelease) {
      QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;  // no double click next
    }
  }
};

TEST(MapWidgetJoystick, DeflectionIsCappedAtLengthOneAndPansAgainstThePush) {
  NavigationFixture f;
  DirectPointer pointer{f.widget.get()};
  QSignalSpy joystick(f.widget.get(), &MapWidget::joystickChanged);
  const QPoint press(700, 500);
  // Without the left button held nothing starts.
  f.widget->beginJoystickPan(QPointF(press));
  EXPECT_FALSE(f.widget->joystickPanActive());
  pointer.send(QEvent::MouseButtonPress, press, Qt::LeftButton);
  f.widget->beginJoystickPan(QPointF(press));
  ASSERT_TRUE(f.widget->joystickPanActive());
  ASSERT_EQ(joystick.size(), 1);
  EXPECT_EQ(joystick.at(0).at(1).toBool(), true);
  pointer.send(QEvent::MouseMove, press + QPoint(-300, 0));
  EXPECT_EQ(joystick.last().at(0).toPointF(), QPointF(-1, 0));
  EXPECT_EQ(f.widget->joystickDeflection(), QPointF(-1, 0));
  // Full deflection: 1800 px/s, so 90 px per 0.05 s frame, the content moving against the push.
  const model::CoordinateWGS84 mark = f.coordinateAt({400, 300});
  f.frames(1);
  EXPECT_NEAR(f.screenOf(mark).x() - 400.0, 90.0, 1e-6);
  // The wheel zooms about the viewport centre meanwhile.
  const model::CoordinateWGS84 centre = f.coordinateAt({400, 300});
  f.wheel({10, 10}, {0, 240});
  f.frames(1);
  EXPECT_NEAR(f.screenOf(centre).y(), 300.0, 1e-6);
  // The left release ends it wherever it lands.
  pointer.send(QEvent::MouseButtonRelease, press + QPoint(-300, 0), Qt::LeftButton);
  EXPECT_FALSE(f.widget->joystickPanActive());
  EXPECT_EQ(joystick.last().at(0).toPointF(), QPointF(0, 0));
  EXPECT_EQ(joystick.last().at(1).toBool(), false);
  // The motion then runs down as any released pan does.
  f.frames(20);
  EXPECT_EQ(f.widget->panVelocity(), QPointF());
}

}  // namespace
}  // namespace velto::map
