#pragma once

// A message box that no test answers would block its test until CTest's timeout: a box still open
// some time after it was shown fails the test that is running with its title and text, and is
// rejected so that whatever waits on it goes on. Installed by the mains of the widget and window
// tests; a test that answers its boxes (by a click, a seam, a timer) never meets it.

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace velto::test {

class UnexpectedMessageBoxGuard : public QObject {
public:
  // `patience`: how long a box may stay open before it counts as unanswered (a test's own waits
  // for a box to show, under load, stay well below it).
  explicit UnexpectedMessageBoxGuard(std::chrono::milliseconds patience = std::chrono::seconds(60))
      : patience_(patience) {
    QCoreApplication::instance()->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* box = qobject_cast<QMessageBox*>(watched); box != nullptr && box->isModal()) {
        watch(box);
      }
    }
    return false;
  }

private:
  void watch(QMessageBox* box) {
    const QPointer<QMessageBox> shown(box);
    // Each showing of the box gets its own deadline: one shown again later is not cut short.
    const QByteArray key = showingKey_;
    const int showing = box->property(key.constData()).toInt() + 1;
    box->setProperty(key.constData(), showing);
    QTimer::singleShot(patience_, box, [shown, showing, key] {
      if (shown.isNull() || !shown->isVisible() || shown->property(key.constData()).toInt() != showing) {
        return;
      }
      const QByteArray title = shown->windowTitle().toUtf8();
      const QByteArray text = shown->text().toUtf8();
      std::fprintf(stderr, "unanswered message box \"%s\": %s\n", title.constData(), text.constData());
      ADD_FAILURE() << "a message box no test answers: \"" << title.constData() << "\": " << text.constData();
      shown->reject();
    });
  }

  std::chrono::milliseconds patience_;
  // The box's count of showings as this guard saw them (each guard keeps its own).
  QByteArray showingKey_ = "veltoTestShowings" + QByteArray::number(reinterpret_cast<quintptr>(this));
};

}  // namespace velto::test
