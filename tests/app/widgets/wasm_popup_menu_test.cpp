/*
 * Checks a popup menu that lives as a child of the owner's window: where it is placed, how
 * sub-menus open and close, and what closes it. While open, the root menu has an event filter
 * installed and is recorded in a property of its owner, and a second root on the same owner closes
 * the first. Closing has to undo both. The tests send the mouse, key and hover events themselves
 * and run the delayed close by a direct call.
 */
#include <velto/app/widgets/wasm_popup_menu.h>

#include <QApplication>
#include <QEnterEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using velto::app::WasmPopupMenu;

class PopupFixture : public ::testing::Test {
protected:
  void SetUp() override {
    window = std::make_unique<QWidget>();
    window->resize(400, 300);
    owner = new QPushButton("Menu", window.get());
    owner->setGeometry(10, 10, 80, 30);
    window->show();
    window->activateWindow();
    // Activation is asynchronous, so wait for it; a failed assertion in SetUp skips the test body.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  QPoint global(int x, int y) const { return window->mapToGlobal(QPoint(x, y)); }
  static void enter(QWidget* widget) {
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(widget, &event);
  }
  // Direct children only, which keeps the buttons inside a sub-menu out; the index follows the
  // order in which entries were added.
  QPushButton* button(WasmPopupMenu* menu, int index) const {
    return menu->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly).at(index);
  }

  std::unique_ptr<QWidget> window;
  QPushButton* owner = nullptr;
};

TEST_F(PopupFixture, PlacementKeepsTheMenuFourPixelsInsideTheWindow) {
  // The open menu becomes a child of the window, so it must be destroyed first; as a local it goes
  // out of scope before the fixture does.
  WasmPopupMenu menu(owner);
  for (int i = 0; i < 3; ++i) {
    menu.addAction(QString("Action %1").arg(i));
  }
  struct Case {
    const char* name;
    QPoint at;
    std::function<QPoint(const QSize&)> expected;
  };
  // popup() takes global coordinates, while pos() is relative to the window. Each side keeps 4
  // pixels: at x 390 the menu would pass 396, so it moves left to 396 minus its width, and -20
  // becomes 4.
  const Case cases[] = {
      {"inside", {50, 60}, [](const QSize&) { return QPoint(50, 60); }},
      {"right edge", {390, 60}, [](const QSize& s) { return QPoint(400 - 4 - s.width(), 60); }},
      {"bottom edge", {50, 290}, [](const QSize& s) { return QPoint(50, 300 - 4 - s.height()); }},
      {"left and top", {-20, -20}, [](const QSize&) { return QPoint(4, 4); }},
  };
  for (const Case& c : cases) {
    menu.popup(global(c.at.x(), c.at.y()));
    ASSERT_TRUE(menu.isPopupVisible()) << c.name;
    EXPECT_EQ(window.get(), menu.parentWidget());
    EXPECT_EQ(c.expected(menu.size()), menu.pos()) << c.name;
    menu.popup(global(0, 0));  // a second call closes
    EXPECT_FALSE(menu.isPopupVisible()) << c.name;
  }
  // Larger than the window: starts at the area's edges.
  for (int i = 0; i < 12; ++i) {
    menu.addAction("More");
  }
  menu.popup(global(200, 200));
  EXPECT_EQ(QPoint(4, 4).y(), menu.pos().y());
}

TEST_F(PopupFixture, SubMenusOpenLeftWhenTheyDoNotFitAndSubMenusCannotPopUp) {
  WasmPopupMenu menu(owner);
  WasmPopupMenu* sub = menu.addSubMenu("More");
  sub->addAction("Inner");
  EXPECT_EQ(QString("More    \u203A"), button(&menu, 0)->text());
  sub->popup(global(10, 10));
  EXPECT_FALSE(sub->isPopupVisible());

  menu.popup(global(10, 60));
  QTest::mouseClick(button(&menu, 0), Qt::LeftButton);
  ASSERT_TRUE(sub->isPopupVisible());
  EXPECT_EQ(sub, menu.openChild());
  const QPoint anchor = window->mapFromGlobal(button(&menu, 0)->mapToGlobal(QPoint(0, 0)));
  EXPECT_EQ(anchor.x() + button(&menu, 0)->width() - 3, sub->x());  // to the right
  menu.closeAll();

  menu.popup(global(396, 60));  // against the right edge: no room on the right
  QTest::mouseClick(button(&menu, 0), Qt::LeftButton);
  const QPoint moved = window->mapFromGlobal(button(&menu, 0)->mapToGlobal(QPoint(0, 0)));
  EXPECT_EQ(moved.x() + 3 - sub->sizeHint().width(), sub->x());  // overlaps the button by 3
}

TEST_F(PopupFixture, PressesEscapeAndDeactivationClose) {
  struct Case {
    const char* name;
    bool below;
    std::function<void(WasmPopupMenu&)> act;
    bool staysOpen;
  };
  // A press on the owner leaves the menu open only after popupBelow(owner); after popup() it
  // counts as outside. The outside press and Escape go to the window, not to the menu, so the menu
  // has to notice events that are not its own.
  const Case cases[] = {
      {"press outside", false,
       [this](WasmPopupMenu&) {
         QTest::mousePress(window.get(), Qt::LeftButton, {}, {380, 280});
       },
       false},
      {"press inside", false,
       [](WasmPopupMenu& m) {
         QTest::mousePress(&m, Qt::LeftButton, {}, {2, 2});
       },
       true},
      {"owner press after popupBelow", true,
       [this](WasmPopupMenu&) { QTest::mousePress(owner, Qt::LeftButton); }, true},
      {"owner press after popup", false, [this](WasmPopupMenu&) { QTest::mousePress(owner, Qt::LeftButton); },
       false},
      {"escape", false, [this](WasmPopupMenu&) { QTest::keyClick(window.get(), Qt::Key_Escape); }, false},
      {"deactivation", false,
       [](WasmPopupMenu&) {
         QEvent deactivate(QEvent::ApplicationDeactivate);
         QApplication::sendEvent(qApp, &deactivate);
       },
       false},
  };
  for (const Case& c : cases) {
    WasmPopupMenu menu(owner);
    menu.addAction("One");
    c.below ? menu.popupBelow(owner) : menu.popup(global(200, 100));
    ASSERT_TRUE(menu.isPopupVisible()) << c.name;
    ASSERT_TRUE(menu.rootFilterInstalled());
    c.act(menu);
    EXPECT_EQ(c.staysOpen, menu.isPopupVisible()) << c.name;
    // A filter left behind by a closed menu would go on receiving events, so it must follow
    // visibility.
    EXPECT_EQ(c.staysOpen, menu.rootFilterInstalled()) << c.name;
    // Lets the owner up again after the cases that press it, so the next one starts from a
    // released button.
    QTest::mouseRelease(owner, Qt::LeftButton);
  }
}

TEST_F(PopupFixture, OneRootPerOwnerAndDeleteOnClose) {
  WasmPopupMenu first(owner);
  first.addAction("One");
  auto* second = new WasmPopupMenu(owner);
  int runs = 0;
  second->addAction("Two", [&runs] { ++runs; });
  second->setDeleteOnClose(true);
  first.popup(global(50, 50));
  second->popup(global(100, 50));
  EXPECT_FALSE(first.isPopupVisible());
  EXPECT_TRUE(second->isPopupVisible());
  // The property holds the menu's address as a number, so it must be cleared on close or it would
  // dangle.
  EXPECT_EQ(reinterpret_cast<quintptr>(second), owner->property("velto_active_wasm_popup").toULongLong());

  QPointer<WasmPopupMenu> guard(second);
  QTest::mouseClick(button(second, 0), Qt::LeftButton);
  EXPECT_EQ(1, runs);
  EXPECT_FALSE(owner->property("velto_active_wasm_popup").isValid());
  // The menu is deleted later through a posted event, and no event loop runs here to deliver it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());
}

TEST_F(PopupFixture, LeavingASubMenuButtonArmsTheDelayedClose) {
  WasmPopupMenu menu(owner);
  WasmPopupMenu* sub = menu.addSubMenu("More");
  sub->addAction("Inner");
  menu.addAction("Plain");
  menu.popup(global(10, 60));
  enter(button(&menu, 0));  // hovering opens the sub-menu
  ASSERT_TRUE(sub->isPopupVisible());

  // Moving to a plain button does not close the sub-menu at once: it stays pending for 350 ms,
  // which leaves time to reach it with the cursor.
  enter(button(&menu, 1));
  EXPECT_TRUE(menu.closeTimer()->isActive());
  EXPECT_EQ(350, menu.closeTimer()->interval());
  EXPECT_EQ(sub, menu.pendingClose());
  enter(sub);  // entering the sub-menu in time keeps it
  EXPECT_FALSE(menu.closeTimer()->isActive());
  EXPECT_EQ(nullptr, menu.pendingClose());

  enter(button(&menu, 1));
  menu.closePendingChild();  // what the timer runs
  EXPECT_FALSE(sub->isPopupVisible());
  EXPECT_EQ(nullptr, menu.openChild());
}

TEST_F(PopupFixture, ClosingAfterTheOwnerIsGoneSkipsItsProperty) {
  // Without an owner there is no window to live in, so the menu becomes a window itself.
  WasmPopupMenu menu(nullptr);
  menu.addAction("One");
  menu.popup(QPoint(100, 100));
  EXPECT_TRUE(menu.isWindow());
  menu.closeAll();
  EXPECT_FALSE(menu.isPopupVisible());

  auto* menuOfOwner = new WasmPopupMenu(owner);
  QPointer<WasmPopupMenu> guard(menuOfOwner);
  menuOfOwner->popup(global(50, 50));
  // The open menu is a child of the window, so it survives its owner, and closing it must not
  // touch the owner's property.
  delete owner;
  owner = nullptr;
  menuOfOwner->closeAll();
  EXPECT_FALSE(menuOfOwner->isPopupVisible());
  delete menuOfOwner;
}

}  // namespace
