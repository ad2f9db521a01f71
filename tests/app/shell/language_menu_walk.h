// Picking the interface language in the window's tool bar as a user does, shared by the window
// walks.
#pragma once

#include <velto/app/main_window.h>
#include <velto/app/top_control_bar.h>
#include <velto/config/gui_language.h>

#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace velto::test {

// A click on the language button, the arrow keys down to the entry, Return.
inline void pickLanguage(velto::app::MainWindow& window, const QString& code) {
  auto* button = window.toolBar()->findChild<QToolButton*>(QStringLiteral("interfaceLanguage"));
  ASSERT_NE(button, nullptr);
  QMenu* menu = button->menu();
  ASSERT_NE(menu, nullptr);
  int row = -1;
  for (int i = 0; i < menu->actions().size(); ++i) {
    if (menu->actions().at(i)->data().toString() == code) {
      row = i;
    }
  }
  ASSERT_GE(row, 0) << code.toStdString();
  QTimer::singleShot(0, [menu, row] {
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
    // The first Down reaches the first entry.
    for (int step = 0; step <= row; ++step) {
      QTest::keyClick(menu, Qt::Key_Down);
    }
    QTest::keyClick(menu, Qt::Key_Return);
  });
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return velto::config::GuiLanguage::instance().code() == code && !menu->isVisible(); }, 10000))
      << code.toStdString();
  QTest::qWait(50);
}

}  // namespace velto::test
