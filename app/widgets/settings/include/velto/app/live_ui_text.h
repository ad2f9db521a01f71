#pragma once

// Widgets that follow the interface language (velto/config/gui_language.h): on
// each language change they re-apply their captions.

#include <velto/config/gui_language.h>

#include <QCoreApplication>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace velto::app {

// Keeps a widget's texts in the active language: a refresh function bound to
// the widget runs at once and again on each language change of the widget. A
// child of the widget, destroyed with it. Several may be bound to one widget.
class LiveUiText : public QObject {
  Q_OBJECT

public:
  static void bind(QWidget* widget, std::function<void()> refresh);

  // A new T (QLabel, QPushButton, QRadioButton, QCheckBox) whose text is the
  // translation of sourceText in the context "LiveUiText". sourceText is kept
  // as a pointer: pass a string literal (marked with QT_TRANSLATE_NOOP).
  template <typename T>
  static T* caption(const char* sourceText, QWidget* parent);

  ~LiveUiText() override;

  // Calls the refresh function on a language change; never consumes events.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  LiveUiText(QWidget* widget, std::function<void()> refresh);

  std::function<void()> refresh_;
};

template <typename T>
T* LiveUiText::caption(const char* sourceText, QWidget* parent) {
  auto* widget = new T(parent);
  bind(widget,
       [widget, sourceText] { widget->setText(QCoreApplication::translate("LiveUiText", sourceText)); });
  return widget;
}

}  // namespace velto::app
