// Choosing in a combo box as a user does, shared by the window walks.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

namespace velto::test {

// A click opens the list, a click on the item's row chooses it. The open list ignores a release
// that follows its opening within a double click's time, and on a busy machine the popup can take
// a click before it is ready for it: the user then clicks the row once more. Unless the choice
// stays (a window may undo a refused one at once), only its being made is checked.
inline void chooseInComboAt(QComboBox* combo, int index, bool stays = true) {
  ASSERT_GE(index, 0);
  const QString text = combo->itemText(index);
  const QVariant data = combo->itemData(index);
  QSignalSpy chosen(combo, &QComboBox::activated);
  ASSERT_TRUE(combo->model()->flags(combo->model()->index(index, 0)).testFlag(Qt::ItemIsEnabled));
  QTest::mouseClick(combo, Qt::LeftButton);
  QAbstractItemView* list = combo->view();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 5000)) << "the list opens";
  for (int attempt = 0; attempt < 3 && list->isVisible(); ++attempt) {
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(index, 0)).center());
    static_cast<void>(QTest::qWaitFor([&] { return !list->isVisible(); }, 2000));
  }
  ASSERT_FALSE(list->isVisible()) << "the list closes";
  if (!stays) {
    ASSERT_FALSE(chosen.isEmpty()) << "the row was chosen";
    ASSERT_EQ(chosen.last().at(0).toInt(), index);
    return;
  }
  // The choice, wherever a list rebuilt on the way put it.
  ASSERT_EQ(combo->currentText(), text);
  ASSERT_EQ(combo->currentData(), data);
}

// The item with that text.
inline void chooseInCombo(QComboBox* combo, const QString& text, bool stays = true) {
  const int index = combo->findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  chooseInComboAt(combo, index, stays);
}

// The item with that data.
inline void chooseDataInCombo(QComboBox* combo, const QString& data) {
  const int index = combo->findData(data);
  ASSERT_GE(index, 0) << data.toStdString();
  chooseInComboAt(combo, index);
}

}  // namespace velto::test
