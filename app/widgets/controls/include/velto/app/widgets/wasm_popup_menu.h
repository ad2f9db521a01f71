#pragma once

// A popup menu drawn as a framed child widget inside the owner's window rather than as a
// popup window of its own: flat action buttons, section titles, separators and cascading
// sub-menus. A root menu closes on a press outside its cascade, on Escape and when the
// application is deactivated; a sub-menu left by the pointer closes after a short delay.

#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace velto::app {

class WasmPopupMenu : public QFrame {
public:
  WasmPopupMenu(QWidget* owner, WasmPopupMenu* parentMenu = nullptr);
  ~WasmPopupMenu() override;

  WasmPopupMenu(const WasmPopupMenu&) = delete;
  WasmPopupMenu& operator=(const WasmPopupMenu&) = delete;

  bool eventFilter(QObject* watched, QEvent* event) override;

  QPushButton* addAction(const QString& text, std::function<void()> callback = {},
                         const QString& toolTip = {});
  WasmPopupMenu* addSubMenu(const QString& title);
  QLabel* addSection(const QString& title);
  void addSeparator();
  void addWidget(QWidget* widget, int index = -1);
  void clear();

  // Open a root menu, or close it when it is open; sub-menus ignore both.
  void popup(const QPoint& globalPosition);
  void popupBelow(QWidget* widget);
  void closeAll();
  bool isPopupVisible() const { return isVisible(); }
  void setDeleteOnClose(bool enabled) { deleteOnClose_ = enabled; }

  void openSubMenu(QWidget* anchor, WasmPopupMenu* subMenu);
  void closeChildMenus();
  void scheduleChildMenusClose();
  void cancelPendingSubMenuClose();
  void installRootEventFilter();
  void removeRootEventFilter();
  void showAtGlobalPosition(const QPoint& globalPosition);
  QRect availableParentRect() const;
  bool containsGlobalPoint(const QPoint& globalPoint) const;
  bool ownerContainsGlobalPoint(const QPoint& globalPoint) const;

  WasmPopupMenu* openChild() const { return openChild_; }
  WasmPopupMenu* rootMenu() const { return rootMenu_; }
  QTimer* closeTimer() const { return closeTimer_; }
  WasmPopupMenu* pendingClose() const { return pendingClose_; }
  bool rootFilterInstalled() const { return rootFilterInstalled_; }
  // What the close timer runs on timeout.
  void closePendingChild();

protected:
  void enterEvent(QEnterEvent* event) override;

private:
  QPushButton* addMenuButton(const QString& text);
  void stopAncestorTimers();
  bool handleApplicationEvent(QEvent* event);

  QPointer<QWidget> owner_;
  WasmPopupMenu* parentMenu_;
  WasmPopupMenu* rootMenu_;
  WasmPopupMenu* openChild_ = nullptr;
  QWidget* openChildAnchor_ = nullptr;
  QVBoxLayout* layout_ = nullptr;
  bool deleteOnClose_ = false;
  bool rootFilterInstalled_ = false;
  bool anchoredBelowOwner_ = false;
  QTimer* closeTimer_ = nullptr;
  WasmPopupMenu* pendingClose_ = nullptr;
};

}  // namespace velto::app
