// Choosing from a tool button's menu as a user does, shared by the window walks.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace velto::test {

// Picks the entry `path` (menu titles down to the action) of the menu `button` opens, with the
// keyboard: Down to each entry, Right into a submenu, Return on the action.
inline void pickFromMenu(QToolButton* button, const QStringList& path) {
  ASSERT_NE(button, nullptr);
  ASSERT_NE(button->menu(), nullptr);
  QTimer::singleShot(0, [menu = button->menu(), path] {
    QMenu* current = menu;
    for (qsizetype level = 0; level < path.size(); ++level) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return current->isVisible(); }, 5000)) << path[level].toStdString();
      QAction* wanted = nullptr;
      int steps = 0;
      for (QAction* action : current->actions()) {
        if (action->isSeparator() || !action->isVisible() || !action->isEnabled())
          continue;
        ++steps;
        if (action->text() == path[level]) {
          wanted = action;
          break;
        }
      }
      ASSERT_NE(wanted, nullptr) << path[level].toStdString();
      // A submenu opens with its first entry active already.
      for (int step = level == 0 ? 0 : 1; step < steps; ++step)
        QTest::keyClick(current, Qt::Key_Down);
      if (wanted->menu() != nullptr) {
        QTest::keyClick(current, Qt::Key_Right);
        current = wanted->menu();
      } else {
        QTest::keyClick(current, Qt::Key_Return);
      }
    }
  });
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !button->menu()->isVisible(); }, 10000));
}

}  // namespace velto::test
