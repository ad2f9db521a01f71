#include <velto/app/keyboard_shortcuts_settings_widget.h>
#include <velto/app/settings_widget.h>

#include <QCoreApplication>
#include <QEvent>
#include <QKeySequenceEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

TEST(SettingsWidget, ListsItsPagesAndOpensOneAtAnItem) {
  velto::app::SettingsWidget settings;
  settings.show();
  ASSERT_EQ(settings.pageList()->count(), 2);
  EXPECT_EQ(settings.pageList()->item(0)->text(), QStringLiteral("Keyboard Shortcuts"));
  EXPECT_EQ(settings.pageList()->item(1)->text(), QStringLiteral("Units"));
  EXPECT_EQ(settings.pageList()->width(), 200);
  EXPECT_EQ(settings.pages()->currentWidget(), settings.shortcutsPage());

  settings.focusUnits();
  EXPECT_EQ(settings.pages()->currentWidget(), settings.unitsPage());
  settings.pageList()->setCurrentRow(-1);  // a list without a current row leaves the page
  EXPECT_EQ(settings.pages()->currentWidget(), settings.unitsPage());

  settings.focusShortcut(velto::app::GuiShortcutId::Fullscreen);
  EXPECT_EQ(settings.pageList()->currentRow(), 0);
  EXPECT_EQ(settings.pages()->currentWidget(), settings.shortcutsPage());

  // The user picks a row.
  QListWidget* list = settings.pageList();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  EXPECT_EQ(settings.pages()->currentWidget(), settings.unitsPage());

  QEvent change(QEvent::LanguageChange);
  QCoreApplication::sendEvent(&settings, &change);
  EXPECT_EQ(settings.pageList()->item(1)->text(), QStringLiteral("Units"));
}

TEST(SettingsWidget, TheWireGuardPageComesThirdAndOpensAtAProfile) {
  velto::app::SettingsWidget settings;
  auto* page = new QWidget;
  QStringList shown;
  settings.setWireGuardPage(page, [&](const QString& id) { shown << id; });
  settings.show();
  ASSERT_EQ(settings.pageList()->count(), 3);
  EXPECT_EQ(settings.pageList()->item(2)->text(), QStringLiteral("WireGuard VPN"));
  EXPECT_EQ(settings.pageList()->item(2)->toolTip(),
            QStringLiteral("Manage shared WireGuard VPN profiles and view their usage and tunnel status."));
  EXPECT_FALSE(settings.showsWireGuardSettings());
  settings.focusWireGuardProfile(QStringLiteral("profile-1"));
  EXPECT_EQ(settings.pages()->currentWidget(), page);
  EXPECT_EQ(shown, QStringList{QStringLiteral("profile-1")});
  EXPECT_TRUE(settings.showsWireGuardSettings());
  settings.hide();
  EXPECT_FALSE(settings.showsWireGuardSettings());
}

// Handed a factory, the shell places the page it makes between the shortcuts and the units, with
// the stack as its parent, and the rows after it move down by one.
TEST(SettingsWidget, TheMapSettingsPageFromItsFactorySitsBetweenShortcutsAndUnits) {
  QWidget* made = nullptr;
  int calls = 0;
  velto::app::SettingsWidget settings(nullptr, [&](QWidget* stack) {
    ++calls;
    made = new QWidget(stack);
    return made;
  });
  auto* wireGuard = new QWidget;
  settings.setWireGuardPage(wireGuard, [](const QString&) {});
  settings.show();
  EXPECT_EQ(calls, 1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->parentWidget(), settings.pages());
  EXPECT_EQ(settings.mapPage(), made);
  ASSERT_EQ(settings.pageList()->count(), 4);
  const QStringList expected{QStringLiteral("Keyboard Shortcuts"), QStringLiteral("Map Settings"),
                             QStringLiteral("Units"), QStringLiteral("WireGuard VPN")};
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(settings.pageList()->item(row)->text(), expected[row]);
  }
  EXPECT_TRUE(settings.pageList()->item(1)->toolTip().isEmpty());
  EXPECT_FALSE(settings.pageList()->item(3)->toolTip().isEmpty());

  QListWidget* list = settings.pageList();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  EXPECT_EQ(settings.pages()->currentWidget(), made);
  settings.focusUnits();
  EXPECT_EQ(settings.pageList()->currentRow(), 2);
  EXPECT_EQ(settings.pages()->currentWidget(), settings.unitsPage());
  settings.focusWireGuardProfile(QStringLiteral("p"));
  EXPECT_EQ(settings.pages()->currentWidget(), wireGuard);
  QEvent change(QEvent::LanguageChange);
  QCoreApplication::sendEvent(&settings, &change);
  EXPECT_EQ(settings.pageList()->item(1)->text(), QStringLiteral("Map Settings"));
}
