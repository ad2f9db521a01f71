#include <velto/app/widgets/main_navigation_widget.h>

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Navigation {
  std::unique_ptr<velto::app::MainNavigationWidget> widget =
      std::make_unique<velto::app::MainNavigationWidget>();
  velto::app::MainNavigationBar* bar = widget->findChild<velto::app::MainNavigationBar*>();

  // Adds `top` pages to the top group, then `bottom` to the bottom group.
  Navigation(int top, int bottom, int height) {
    for (int i = 0; i < top + bottom; ++i) {
      widget->addPage(
          new QWidget, QIcon(), QStringLiteral("Page %1").arg(i),
          i < top ? velto::app::MainNavigationWidget::Top : velto::app::MainNavigationWidget::Bottom);
    }
    widget->resize(600, height);
    widget->show();
  }
};

}  // namespace

TEST(MainNavigationWidget, ItemGeometryFollowsGroupsAndHeight) {
  Navigation tall(14, 3, 900);
  ASSERT_NE(tall.bar, nullptr);
  EXPECT_EQ(tall.bar->width(), 56);
  EXPECT_EQ(tall.bar->slotHeight(), 52);
  EXPECT_EQ(tall.bar->iconSide(), 40);
  EXPECT_EQ(tall.bar->itemRect(1), QRect(0, 52, 56, 52));
  // The bottom group fills upward; the page added last sits lowest.
  EXPECT_EQ(tall.bar->itemRect(14).top(), 744);
  EXPECT_EQ(tall.bar->itemRect(16).bottom(), 899);

  Navigation low(14, 3, 300);
  EXPECT_EQ(low.bar->slotHeight(), 32);
  EXPECT_EQ(low.bar->iconSide(), 24);
}

TEST(MainNavigationWidget, SwitchesPagesAndReportsOnlyRealChanges) {
  Navigation nav(2, 1, 400);
  QSignalSpy changed(nav.widget.get(), &velto::app::MainNavigationWidget::currentChanged);
  EXPECT_EQ(nav.widget->currentIndex(), 0);  // the first page added is current, without a signal
  EXPECT_EQ(
      nav.widget->addPage(nullptr, QIcon(), QStringLiteral("none"), velto::app::MainNavigationWidget::Top),
      -1);
  EXPECT_EQ(nav.widget->count(), 3);

  nav.widget->setCurrentIndex(-1);
  nav.widget->setCurrentIndex(3);
  nav.widget->setCurrentIndex(0);
  EXPECT_EQ(changed.count(), 0);

  nav.widget->setCurrentIndex(2);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toInt(), 2);
  EXPECT_EQ(nav.bar->currentIndex(), 2);
}

TEST(MainNavigationWidget, UserPicksPagesWithMouseAndKeys) {
  Navigation nav(3, 1, 400);
  QSignalSpy changed(nav.widget.get(), &velto::app::MainNavigationWidget::currentChanged);
  const QPoint second = nav.bar->itemRect(1).center();

  QTest::mouseClick(nav.bar, Qt::RightButton, {}, second);
  EXPECT_EQ(changed.count(), 0);
  QTest::mouseClick(nav.bar, Qt::LeftButton, {}, nav.bar->itemRect(0).center());  // the page shown
  EXPECT_EQ(changed.count(), 0);

  QTest::mouseClick(nav.bar, Qt::LeftButton, {}, second);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(nav.widget->currentIndex(), 1);
  EXPECT_EQ(nav.bar->focusPosition(), 1);

  // Keys move the focus frame in list order; Down stops at the last item; Return picks.
  QTest::keyClick(nav.bar, Qt::Key_Down);
  QTest::keyClick(nav.bar, Qt::Key_Down);
  QTest::keyClick(nav.bar, Qt::Key_Down);
  EXPECT_EQ(nav.bar->focusPosition(), 3);
  QTest::keyClick(nav.bar, Qt::Key_Return);
  EXPECT_EQ(nav.widget->currentIndex(), 3);
  QTest::keyClick(nav.bar, Qt::Key_Home);
  QTest::keyClick(nav.bar, Qt::Key_Space);
  EXPECT_EQ(nav.widget->currentIndex(), 0);
  EXPECT_EQ(changed.count(), 3);

  nav.widget->setNavigationBarVisible(false);
  EXPECT_FALSE(nav.bar->isVisible());
}
