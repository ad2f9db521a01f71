#include <velto/map/map_input_focus.h>

#include <QGuiApplication>
#include <QWindow>

namespace velto::map {

namespace {

const QWindow* topLevelOf(const QWindow* window) {
  while (window->parent() != nullptr) {
    window = window->parent();
  }
  return window;
}

}  // namespace

bool sameTopLevelWindow(const QWindow* a, const QWindow* b) {
  return topLevelOf(a) == topLevelOf(b);
}

bool focusStaysAtMap(const QWindow* from) {
  const QWindow* focus = QGuiApplication::focusWindow();
  if (from == nullptr || focus == nullptr || focus == from ||
      QGuiApplication::applicationState() != Qt::ApplicationActive) {
    return false;
  }
  return focus->type() == Qt::Popup || sameTopLevelWindow(focus, from);
}

}  // namespace velto::map
