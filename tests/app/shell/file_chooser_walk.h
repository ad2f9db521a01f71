// Picking a file in the window's own file chooser as a user does, shared by the window walks.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace velto::test {

// The entry `name` of the folder the chooser's view lists, once it is listed (an invalid index
// after 5 s).
inline QModelIndex listedChooserEntry(QAbstractItemView* view, const QString& name) {
  QModelIndex found;
  const bool listed = QTest::qWaitFor(
      [&] {
        const QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
          const QModelIndex entry = model->index(row, 0, view->rootIndex());
          if (entry.data().toString() == name) {
            found = entry;
          }
        }
        return found.isValid();
      },
      5000);
  return listed ? found : QModelIndex();
}

// The file chooser the program has opened, once it is shown (none after 5 s).
inline QPointer<QFileDialog> shownChooser() {
  QPointer<QFileDialog> chooser;
  static_cast<void>(QTest::qWaitFor(
      [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
          if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && dialog->isVisible()) {
            chooser = dialog;
          }
        }
        return !chooser.isNull();
      },
      5000));
  return chooser;
}

// Up to the top with the chooser's own button, then a double click on each folder from the top
// down and on the file; the chooser has closed when it returns.
inline void pickInChooser(QPointer<QFileDialog> chooser, const QString& path) {
  ASSERT_FALSE(chooser.isNull());
  auto* up = chooser->findChild<QToolButton*>(QStringLiteral("toParentButton"));
  ASSERT_NE(up, nullptr);
  while (up->isEnabled()) {
    QTest::mouseClick(up, Qt::LeftButton, {}, up->rect().center());
  }
  QAbstractItemView* view = nullptr;
  for (const char* name : {"treeView", "listView"}) {
    if (auto* candidate = chooser->findChild<QAbstractItemView*>(QString::fromLatin1(name));
        candidate && candidate->isVisible()) {
      view = candidate;
    }
  }
  ASSERT_NE(view, nullptr);
  const QStringList steps =
      QStringList{QStringLiteral("/")} + QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  for (const QString& step : steps) {
    const QModelIndex entry = listedChooserEntry(view, step);
    ASSERT_TRUE(entry.isValid()) << step.toStdString();
    view->scrollTo(entry);
    const QPoint at = view->visualRect(entry).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    if (chooser.isNull() || !chooser->isVisible()) {
      break;
    }
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return chooser.isNull() || !chooser->isVisible(); }, 5000));
}

}  // namespace velto::test
