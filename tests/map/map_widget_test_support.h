#pragma once

// A shown navigation input over a real map model, with the registry's default keys, a clock the
// test moves and frames the test steps; and the key, wheel and mouse events the tests send.

#include <velto/map/map_model.h>
#include <velto/map/map_widget.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace velto::map::test {

inline bool onXcb() {
  return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The registry's defaults: W, S, A, D pan and E, Q zoom; Shift may be held as well.
inline bool defaultShortcutMatches(const QKeyEvent* event, MapNavigationShortcut shortcut) {
  static const Qt::Key keys[] = {Qt::Key_A, Qt::Key_D, Qt::Key_W, Qt::Key_S, Qt::Key_E, Qt::Key_Q};
  const bool plain = (event->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier;
  return plain && event->key() == keys[int(shortcut)];
}

struct NavigationFixture {
  MapModel model;
  std::int64_t clockMs = 10'000;
  double scrollSensitivity = 0.5;
  std::unique_ptr<MapWidget> widget;

  explicit NavigationFixture(QSize size = QSize(800, 600)) {
    widget = std::make_unique<MapWidget>(&model, nullptr, nullptr);
    MapWidgetSettings settings;
    settings.shortcutMatches = defaultShortcutMatches;
    settings.elapsedMs = [this] { return clockMs; };
    settings.scrollZoomSensitivity = [this] { return scrollSensitivity; };
    widget->setSettings(settings);
    widget->resize(size);
    widget->show();
    widget->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    widget->setNavigationFrameDriver(true);
    model.setView(10.0, 50.0, 12.0, widget->size());
  }
  ~NavigationFixture() {
    // Leave no button held in QTest's and the application's state for the next test.
    const Qt::MouseButtons held = QTestPrivate::qtestMouseButtons | QGuiApplication::mouseButtons();
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton}) {
      if (held.testFlag(button)) {
        QTest::mouseRelease(widget.get(), button);
      }
    }
  }

  void frames(int count, double dt = 0.05) {
    for (int i = 0; i < count; ++i) {
      widget->advanceNavigationFrame(dt);
    }
  }
  // Where a geographic point lies on the widget: follows the map content's pixel motion.
  QPointF screenOf(const model::CoordinateWGS84& coordinate) const {
    return model.screenFromWgs84(coordinate, widget->size());
  }
  model::CoordinateWGS84 coordinateAt(QPoint point) const {
    return model.wgs84FromScreen(point, widget->size());
  }

  void key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = {}, quint32 scanCode = 0,
           bool autoRepeat = false) {
    QKeyEvent event(type, key, modifiers, scanCode, 0, 0, QString(), autoRepeat);
    QApplication::sendEvent(widget.get(), &event);
  }
  void press(int k, Qt::KeyboardModifiers modifiers = {}, quint32 scanCode = 0) {
    key(QEvent::KeyPress, k, modifiers, scanCode);
  }
  void release(int k, Qt::KeyboardModifiers modifiers = {}, quint32 scanCode = 0) {
    key(QEvent::KeyRelease, k, modifiers, scanCode);
  }
  bool wheel(QPoint at, QPoint angle, QPoint pixels = {}) {
    QWheelEvent event(QPointF(at), QPointF(widget->mapToGlobal(at)), pixels, angle, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget.get(), &event);
    return event.isAccepted();
  }
  // A move that carries held modifiers (QTest's moves carry none).
  void moveWith(QPoint at, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton, buttons,
                      modifiers);
    QApplication::sendEvent(widget.get(), &event);
  }
};

}  // namespace velto::map::test
