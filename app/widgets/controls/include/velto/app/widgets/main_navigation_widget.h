#pragma once

// The main window's central page container: a narrow, custom-painted bar of icon buttons on the
// left and a stack of pages beside it, one visible at a time. Pages join a top group (stacking
// down from the top edge) or a bottom group (stacking up from the bottom edge). The bar shows
// icons only; a page's title, given untranslated, is translated in the context
// "MainNavigationWidget" whenever it is shown as the entry's tool tip. Pages are never removed.

#include <QIcon>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace velto::app {

class MainNavigationWidget : public QWidget {
  Q_OBJECT

public:
  enum Placement { Top = 0, Bottom = 1 };

  explicit MainNavigationWidget(QWidget* parent = nullptr);
  ~MainNavigationWidget() override;

  // The page's stack index, or -1 for a null page (nothing added).
  int addPage(QWidget* page, const QIcon& icon, const QString& title, Placement placement);
  // Ignored for an index outside the pages; emits currentChanged only when the page changes.
  void setCurrentIndex(int index);
  int currentIndex() const;
  QWidget* currentWidget() const;
  int count() const;
  void setNavigationBarVisible(bool visible);

signals:
  void currentChanged(int index);

private:
  class MainNavigationBar* bar = nullptr;
  QWidget* pageHost = nullptr;
  QStackedLayout* pageStack = nullptr;
};

// The bar of MainNavigationWidget. Its item rectangles are computed on demand from its height
// and the item list; positions are places in the list, indexes are page-stack indexes.
class MainNavigationBar : public QWidget {
public:
  struct Item {
    int index = -1;
    QIcon icon;
    QString title;  // untranslated
    MainNavigationWidget::Placement placement = MainNavigationWidget::Top;
  };

  explicit MainNavigationBar(QWidget* parent);
  ~MainNavigationBar() override;

  void addItem(const Item& item);
  void setCurrentIndex(int index);
  int currentIndex() const { return current; }
  void setActivateFunction(std::function<void(int)> activate) { activateFunction = std::move(activate); }

  int itemCount() const { return static_cast<int>(items.size()); }
  int slotHeight() const;
  int iconSide() const;
  QRect itemRect(int position) const;
  // The first item whose rectangle holds the point, -1 for none.
  int itemAt(const QPoint& point) const;
  int hoverPosition() const { return hover; }
  int focusPosition() const { return focus; }

protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  int positionOfCurrent() const;
  void clearHover();

  QList<Item> items;
  int current = -1;
  int hover = -1;
  int focus = -1;
  std::function<void(int)> activateFunction;
};

}  // namespace velto::app
