/*
 * Runs a refresh callback once when it is bound and again on each LanguageChange event of the
 * widget, which owns the filter object as its parent.
 */
#include <velto/app/live_ui_text.h>

#include <QEvent>
#include <QWidget>

namespace velto::app {

LiveUiText::LiveUiText(QWidget* widget, std::function<void()> refresh)
    : QObject(widget), refresh_(std::move(refresh)) {}

LiveUiText::~LiveUiText() {
  if (QObject* widget = parent()) {
    widget->removeEventFilter(this);
  }
}

void LiveUiText::bind(QWidget* widget, std::function<void()> refresh) {
  auto* live = new LiveUiText(widget, std::move(refresh));
  widget->installEventFilter(live);
  live->refresh_();
}

bool LiveUiText::eventFilter(QObject* /*watched*/, QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    refresh_();
  }
  // False passes the event on to the widget.
  return false;
}

}  // namespace velto::app
