/*
 * Shows a button menu with nested sub-menus as framed widgets, placed inside the owner's window
 * when there is an owner. Opening a root menu closes the one its owner had open, records the new
 * one in a property on the owner and puts an event filter on the application. Hovering or clicking
 * entries then opens one child per level, while Escape, an outside press or deactivation ends in
 * closeAll. Menus at every depth share the root, which alone holds the filter and the owner's
 * record.
 */
#include <velto/app/widgets/wasm_popup_menu.h>

#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayoutItem>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>

namespace velto::app {

namespace {

const char* const submenuProperty = "velto_wasm_submenu";
const char* const activePopupProperty = "velto_active_wasm_popup";

qulonglong addressOf(const WasmPopupMenu* menu) {
  return reinterpret_cast<quintptr>(menu);
}

// An unset property gives null. A stored number says nothing about the menu's lifetime, so it has
// to be cleared before that menu dies, as the destructor does for the active popup.
WasmPopupMenu* menuAt(const QVariant& address) {
  return address.isValid() ? reinterpret_cast<WasmPopupMenu*>(static_cast<quintptr>(address.toULongLong()))
                           : nullptr;
}

// The left (or top) edge that keeps an extent inside [low, high] near the wanted one.
int placed(int wanted, int low, int high, int extent) {
  // QRect edges are inclusive, hence the + 1. With low 4, high 795 and extent 200, last is 596, so
  // a wanted 700 becomes 596 and the extent ends exactly at 795. An extent of 900 gives -104, and
  // the result falls back to low, keeping the start visible.
  const int last = high - extent + 1;
  return last > low ? std::clamp(wanted, low, last) : low;
}

}  // namespace

WasmPopupMenu::WasmPopupMenu(QWidget* owner, WasmPopupMenu* parentMenu)
    : QFrame(owner ? owner->window() : nullptr),
      owner_(owner),
      parentMenu_(parentMenu),
      rootMenu_(parentMenu ? parentMenu->rootMenu_ : this) {
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(2, 2, 2, 2);
  layout_->setSpacing(0);
  closeTimer_ = new QTimer(this);
  closeTimer_->setSingleShot(true);
  closeTimer_->setInterval(350);
  connect(closeTimer_, &QTimer::timeout, this, [this] { closePendingChild(); });

  setObjectName(QStringLiteral("velto_wasm_popup_menu"));
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Raised);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
  setMinimumWidth(180);
  setStyleSheet(
      QStringLiteral("QFrame#velto_wasm_popup_menu {  background: palette(window);  border: 1px solid "
                     "palette(mid);}"));
  // An explicit hide keeps Qt from showing this child widget along with its window when the window
  // is shown later.
  hide();
}

WasmPopupMenu::~WasmPopupMenu() {
  // Sub-menus hold neither the application filter nor the owner's record, so they have nothing to
  // undo.
  if (rootMenu_ != this) {
    return;
  }
  removeRootEventFilter();
  if (owner_ && menuAt(owner_->property(activePopupProperty)) == this) {
    owner_->setProperty(activePopupProperty, QVariant());
  }
}

QPushButton* WasmPopupMenu::addMenuButton(const QString& text) {
  auto* button = new QPushButton(text, this);
  button->setFlat(true);
  button->setMinimumHeight(34);
  button->setMinimumWidth(176);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral(
      "QPushButton {  text-align: left;  border: 0;  padding: 5px 12px;  background: "
      "transparent;}QPushButton:hover {  background: palette(highlight);  color: "
      "palette(highlighted-text);}QPushButton:pressed {  background: palette(highlight);  color: "
      "palette(highlighted-text);}"));
  // Lets eventFilter see the pointer enter this entry, which drives opening and delayed closing of
  // sub-menus.
  button->installEventFilter(this);
  layout_->addWidget(button);
  return button;
}

QPushButton* WasmPopupMenu::addAction(const QString& text, std::function<void()> callback,
                                      const QString& toolTip) {
  QPushButton* button = addMenuButton(text);
  button->setToolTip(toolTip);
  // The callback runs before the menu closes. An empty one leaves an entry that just dismisses the
  // menu.
  connect(button, &QPushButton::clicked, this, [this, callback = std::move(callback)] {
    if (callback) {
      callback();
    }
    closeAll();
  });
  return button;
}

WasmPopupMenu* WasmPopupMenu::addSubMenu(const QString& title) {
  QPushButton* button = addMenuButton(title + QStringLiteral("    \u203A"));
  auto* subMenu = new WasmPopupMenu(owner_.data(), this);
  // Sub-menus are children of the window, not of this menu: the root takes them along.
  connect(rootMenu_, &QObject::destroyed, subMenu, &QObject::deleteLater);
  // This property is what tells eventFilter that the entry opens a sub-menu; entries without it
  // start the delayed close instead.
  button->setProperty(submenuProperty, addressOf(subMenu));
  connect(button, &QPushButton::clicked, this, [this, button, subMenu] { openSubMenu(button, subMenu); });
  return subMenu;
}

QLabel* WasmPopupMenu::addSection(const QString& title) {
  auto* label = new QLabel(title, this);
  QFont font = label->font();
  font.setWeight(QFont::Weight(700));
  // A font sized in pixels reports a point size of -1 and keeps its size. Otherwise 10 becomes 9,
  // with 7 as the lower limit.
  if (font.pointSize() > 0) {
    font.setPointSize(std::max(7, font.pointSize() - 1));
  }
  label->setFont(font);
  label->setMinimumHeight(24);
  label->setContentsMargins(10, 4, 10, 2);
  QPalette palette = label->palette();
  palette.setColor(QPalette::All, QPalette::WindowText, palette.color(QPalette::PlaceholderText));
  label->setPalette(palette);
  layout_->addWidget(label);
  return label;
}

void WasmPopupMenu::addSeparator() {
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setContentsMargins(6, 3, 6, 3);
  layout_->addWidget(line);
}

void WasmPopupMenu::addWidget(QWidget* widget, int index) {
  if (widget == nullptr) {
    return;
  }
  // With three items, index 2 inserts before the last one, while 3 or -1 appends.
  if (index < 0 || index >= layout_->count()) {
    layout_->addWidget(widget);
  } else {
    layout_->insertWidget(index, widget);
  }
}

void WasmPopupMenu::clear() {
  // Closing first drops the anchor pointer, which may refer to a button that is about to be
  // deleted.
  closeChildMenus();
  while (QLayoutItem* item = layout_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      // Deferred because clear may be called from a handler of one of these widgets; hiding makes
      // it disappear at once. Deleting the layout item below does not delete its widget.
      widget->deleteLater();
    }
    delete item;
  }
}

void WasmPopupMenu::popupBelow(QWidget* widget) {
  if (widget == nullptr || parentMenu_ != nullptr) {
    return;
  }
  anchoredBelowOwner_ = true;
  popup(widget->mapToGlobal(QPoint(0, widget->height() + 1)));
}

void WasmPopupMenu::popup(const QPoint& globalPosition) {
  if (parentMenu_ != nullptr) {
    return;
  }
  // A second request while the menu is open acts as a toggle and closes it.
  if (isVisible()) {
    closeAll();
    return;
  }
  if (owner_) {
    WasmPopupMenu* active = menuAt(owner_->property(activePopupProperty));
    if (active != nullptr && active != this) {
      // The previous menu closes before the new address is stored, so each owner records one open
      // menu at a time.
      active->closeAll();
    }
    owner_->setProperty(activePopupProperty, addressOf(this));
  }
  installRootEventFilter();
  showAtGlobalPosition(globalPosition);
  setFocus(Qt::PopupFocusReason);
}

// May be called on a menu of any level and always closes the whole tree from the root. Repeating
// it on a closed menu changes nothing further, apart from asking again for a deferred deletion.
void WasmPopupMenu::closeAll() {
  WasmPopupMenu* root = rootMenu_;
  root->closeChildMenus();
  root->hide();
  root->removeRootEventFilter();
  // The record is cleared only if it still names this root, so closing an old menu cannot erase
  // the entry of a newer one.
  if (root->owner_ && menuAt(root->owner_->property(activePopupProperty)) == root) {
    root->owner_->setProperty(activePopupProperty, QVariant());
  }
  if (root->deleteOnClose_) {
    // Deferred, since the call often comes from a click on one of the menu's own buttons or from
    // its event filter.
    root->deleteLater();
  }
}

void WasmPopupMenu::openSubMenu(QWidget* anchor, WasmPopupMenu* subMenu) {
  if (anchor == nullptr || subMenu == nullptr) {
    return;
  }
  // Returning to the entry before the delay runs out keeps its child open.
  cancelPendingSubMenuClose();
  if (openChild_ != nullptr && openChild_ != subMenu) {
    openChild_->closeTimer_->stop();
    openChild_->closeChildMenus();
    openChild_->hide();
  }
  openChild_ = subMenu;
  openChildAnchor_ = anchor;
  subMenu->adjustSize();
  const int hintWidth = subMenu->sizeHint().width();
  // The child overlaps its entry by 3 pixels on either side, leaving no gap for the pointer to
  // cross.
  const QPoint right = anchor->mapToGlobal(QPoint(std::max(anchor->width() - 3, 0), 0));
  const QPoint left = anchor->mapToGlobal(QPoint(3 - hintWidth, 0));
  const QRect area = availableParentRect();
  int rightX = right.x();
  if (!subMenu->isWindow()) {
    if (parentWidget() == nullptr) {
      return;
    }
    // availableParentRect uses the parent's coordinates for a child widget, so the edge must be
    // converted before the two are compared.
    rightX = parentWidget()->mapFromGlobal(right).x();
  }
  // With the area's right edge at 795 and a child 180 wide, an edge at 600 reaches 780 and opens
  // right; one at 620 reaches 800 and flips left.
  subMenu->showAtGlobalPosition(area.right() < rightX + hintWidth ? left : right);
}

void WasmPopupMenu::closeChildMenus() {
  cancelPendingSubMenuClose();
  if (openChild_ == nullptr) {
    return;
  }
  // Recursion hides the deepest level first and leaves no level with a stale open child.
  openChild_->closeChildMenus();
  openChild_->hide();
  openChild_ = nullptr;
  openChildAnchor_ = nullptr;
}

void WasmPopupMenu::closePendingChild() {
  // Acts only if the child that was scheduled is still the open one.
  if (openChild_ != nullptr && openChild_ == pendingClose_) {
    openChild_->closeChildMenus();
    openChild_->hide();
    openChild_ = nullptr;
    openChildAnchor_ = nullptr;
  }
  pendingClose_ = nullptr;
}

void WasmPopupMenu::scheduleChildMenusClose() {
  if (openChild_ == nullptr) {
    return;
  }
  // The delay lets the pointer cross other entries on its way to the child, whose enterEvent then
  // cancels the close. Entering another plain entry restarts the full 350 ms.
  pendingClose_ = openChild_;
  closeTimer_->start();
}

void WasmPopupMenu::cancelPendingSubMenuClose() {
  closeTimer_->stop();
  pendingClose_ = nullptr;
}

void WasmPopupMenu::installRootEventFilter() {
  if (rootMenu_ != this || rootFilterInstalled_ || QCoreApplication::instance() == nullptr) {
    return;
  }
  QCoreApplication::instance()->installEventFilter(this);
  rootFilterInstalled_ = true;
}

void WasmPopupMenu::removeRootEventFilter() {
  if (rootMenu_ != this || !rootFilterInstalled_) {
    return;
  }
  if (QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->removeEventFilter(this);
  }
  rootFilterInstalled_ = false;
}

// The result is in the parent's coordinates for a child widget and in global ones for a window;
// callers must convert their points to match. It is inset by 4 pixels, and empty without a parent
// or screen.
QRect WasmPopupMenu::availableParentRect() const {
  if (const QWidget* parent = parentWidget()) {
    const QRect own = isWindow() ? QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size()) : parent->rect();
    return own.adjusted(4, 4, -4, -4);
  }
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    return screen->availableGeometry().adjusted(4, 4, -4, -4);
  }
  return {};
}

void WasmPopupMenu::showAtGlobalPosition(const QPoint& globalPosition) {
  adjustSize();
  resize(sizeHint().expandedTo(minimumSizeHint()));
  const QRect area = availableParentRect();
  QPoint point = globalPosition;
  if (!isWindow()) {
    if (parentWidget() == nullptr) {
      return;
    }
    point = parentWidget()->mapFromGlobal(globalPosition);
  }
  move(placed(point.x(), area.left(), area.right(), width()),
       placed(point.y(), area.top(), area.bottom(), height()));
  show();
  // Menus in one window are siblings, so the one shown last must be raised above its parent menu
  // and the window's content.
  raise();
}

bool WasmPopupMenu::containsGlobalPoint(const QPoint& globalPoint) const {
  // Follows the chain of open children, so asking the root covers every level currently open.
  for (const WasmPopupMenu* menu = this; menu != nullptr; menu = menu->openChild_) {
    if (menu->isVisible() && QRect(menu->mapToGlobal(QPoint(0, 0)), menu->size()).contains(globalPoint)) {
      return true;
    }
  }
  return false;
}

bool WasmPopupMenu::ownerContainsGlobalPoint(const QPoint& globalPoint) const {
  // For a menu opened by popupBelow, a press on the owner does not count as outside. Otherwise the
  // press would close the menu and a click handler calling popupBelow would reopen it instead of
  // toggling it.
  if (!anchoredBelowOwner_ || !owner_ || !owner_->isVisible()) {
    return false;
  }
  return QRect(owner_->mapToGlobal(QPoint(0, 0)), owner_->size()).contains(globalPoint);
}

void WasmPopupMenu::stopAncestorTimers() {
  // Starts at the parent: the pointer being here keeps this menu open, but says nothing about this
  // menu's own child.
  for (WasmPopupMenu* menu = parentMenu_; menu != nullptr; menu = menu->parentMenu_) {
    menu->cancelPendingSubMenuClose();
  }
}

void WasmPopupMenu::enterEvent(QEnterEvent* event) {
  stopAncestorTimers();
  QFrame::enterEvent(event);
}

// Returns true only for Escape, which is thereby consumed. Outside presses close the menu and
// still reach the widget under the pointer.
bool WasmPopupMenu::handleApplicationEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        closeAll();
        return true;
      }
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin: {
      auto* pointer = static_cast<QPointerEvent*>(event);
      if (pointer->pointCount() == 0) {
        return false;
      }
      const QPoint global = pointer->point(0).globalPosition().toPoint();
      if (!containsGlobalPoint(global) && !ownerContainsGlobalPoint(global)) {
        closeAll();
      }
      return false;
    }
    case QEvent::ApplicationDeactivate:
      closeAll();
      return false;
    default:
      return false;
  }
}

bool WasmPopupMenu::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter) {
    auto* button = qobject_cast<QPushButton*>(watched);
    // Under the application-wide filter the root acts for the button's own menu.
    auto* menu = button != nullptr ? dynamic_cast<WasmPopupMenu*>(button->parentWidget()) : nullptr;
    // Ignores buttons of unrelated menus, which the application-wide filter also sees.
    if (menu != nullptr && menu->rootMenu_ == rootMenu_) {
      menu->stopAncestorTimers();
      if (WasmPopupMenu* subMenu = menuAt(button->property(submenuProperty))) {
        menu->openSubMenu(button, subMenu);
      } else {
        menu->scheduleChildMenusClose();
      }
    }
    return QFrame::eventFilter(watched, event);
  }
  // The flag is set only on a root that is open, so a sub-menu filtering its own buttons never
  // handles these events itself.
  if (rootFilterInstalled_ && handleApplicationEvent(event)) {
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

}  // namespace velto::app
