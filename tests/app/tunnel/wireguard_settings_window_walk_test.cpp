// The WireGuard VPN settings walked through the real main window (on the X server under xvfb-run):
// a made-up profile with a private and a preshared key imported from its file through the
// window's file chooser, looked at on its Configuration tab and saved, with neither key shown in
// clear anywhere in the window.

#include "file_chooser_walk.h"
#include "settings_test_support.h"

#include <velto/app/main_window.h>
#include <velto/app/settings_widget.h>
#include <velto/app/tunnel/wireguard_vpn_settings_widget.h>
#include <velto/app/widgets/main_navigation_widget.h>
#include <velto/tunnel/wireguard_profile_storage.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace velto::app {
namespace {

const QString kPrivateKey = QStringLiteral("nOH1AjqDlqS962nK6YXGiqdk6TraicL226VSm5bwnvc=");
const QString kPresharedKey = QStringLiteral("h1cHQY9Wz7I0atG7zANfgUaPodntTql8fJqFRGfOAuI=");
const QString kProfile = QStringLiteral(
                             "[Interface]\n"
                             "PrivateKey = %1\n"
                             "Address = 10.7.0.2/32\n"
                             "[Peer]\n"
                             "PublicKey = fFsCNDuYxc7SZeDpUhURnaYeaqjv4S3b9ZX62QFfXlU=\n"
                             "PresharedKey = %2\n"
                             "Endpoint = 127.0.0.1:51820\n"
                             "AllowedIPs = 192.0.2.0/24\n")
                             .arg(kPrivateKey, kPresharedKey);

// Every text a widget shows or tells: its own, its items' and its accessible ones.
QStringList textsOf(QWidget* widget) {
  QStringList texts{widget->windowTitle(), widget->toolTip(),        widget->statusTip(),
                    widget->whatsThis(),   widget->accessibleName(), widget->accessibleDescription()};
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    texts << label->text();
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    texts << button->text();
  } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    texts << line->text() << line->displayText();
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
    texts << plain->toPlainText();
  } else if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
    texts << rich->toPlainText();
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    for (int i = 0; i < combo->count(); ++i) {
      texts << combo->itemText(i) << combo->itemData(i, Qt::ToolTipRole).toString();
    }
  } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
    for (int i = 0; i < tabs->count(); ++i) {
      texts << tabs->tabText(i) << tabs->tabToolTip(i);
    }
  } else if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model()) {
    QList<QModelIndex> parents{QModelIndex()};
    while (!parents.isEmpty()) {
      const QModelIndex parent = parents.takeLast();
      for (int r = 0; r < view->model()->rowCount(parent); ++r) {
        for (int c = 0; c < view->model()->columnCount(parent); ++c) {
          const QModelIndex index = view->model()->index(r, c, parent);
          texts << index.data().toString() << index.data(Qt::ToolTipRole).toString();
          parents << index;
        }
      }
    }
  }
  if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget)) {
    texts << accessible->text(QAccessible::Name) << accessible->text(QAccessible::Value)
          << accessible->text(QAccessible::Description);
  }
  return texts;
}

// The shown widgets of the application whose texts hold the secret, by class and name.
QStringList showingInClear(const QString& secret) {
  QStringList showing;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* widget : widgets) {
      if (!widget->isVisible()) {
        continue;
      }
      for (const QString& text : textsOf(widget)) {
        if (text.contains(secret)) {
          showing << QStringLiteral("%1 %2").arg(QLatin1String(widget->metaObject()->className()),
                                                 widget->objectName());
          break;
        }
      }
    }
  }
  return showing;
}

QPushButton* pageButton(QWidget* page, const char* name) {
  auto* button = page->findChild<QPushButton*>(QString::fromLatin1(name));
  EXPECT_NE(button, nullptr) << name;
  return button;
}

// Imported, shown and saved: the private and the preshared key appear in the editor only as the
// mask, in no other widget either, and the stored profile keeps both keys as the file had them.
TEST(WireGuardSettingsWindowWalk, AnImportedProfilesPrivateAndPresharedKeysAreNeverShownInClear) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("Branch office.conf"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(kProfile.toUtf8()), kProfile.toUtf8().size());
  file.close();

  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* bar = window.navigationPages()->findChild<MainNavigationBar*>();
  ASSERT_NE(bar, nullptr);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(window.settingsIndex()).center());
  QListWidget* pages = window.settingsPage()->pageList();
  const QList<QListWidgetItem*> item = pages->findItems(QStringLiteral("WireGuard VPN"), Qt::MatchExactly);
  ASSERT_EQ(item.size(), 1);
  QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, pages->visualItemRect(item[0]).center());
  auto* page = window.settingsPage()->pages()->currentWidget()->findChild<WireGuardVpnSettingsWidget*>();
  if (page == nullptr) {
    page = qobject_cast<WireGuardVpnSettingsWidget*>(window.settingsPage()->pages()->currentWidget());
  }
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }, 5000));

  QPushButton* import = pageButton(page, "wireguardVpnImport");
  ASSERT_NE(import, nullptr);
  // The chooser runs its own loop inside the click: it is walked from that loop.
  bool picked = false;
  QTimer::singleShot(0, [&] {
    velto::test::pickInChooser(velto::test::shownChooser(), path);
    picked = true;
  });
  QTest::mouseClick(import, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return picked; }, 10000)) << "the chooser was walked";

  // The imported profile's configuration on its tab.
  auto* tabs = page->findChild<QTabWidget*>(QStringLiteral("wireguardVpnDetails"));
  ASSERT_NE(tabs, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->isVisible(); }, 5000)) << "the imported profile is shown";
  QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
  auto* editor = page->findChild<QPlainTextEdit*>(QStringLiteral("wireguardVpnEditor"));
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isVisible(); }, 5000));
  EXPECT_TRUE(editor->toPlainText().contains(
      QStringLiteral("PublicKey = fFsCNDuYxc7SZeDpUhURnaYeaqjv4S3b9ZX62QFfXlU=")))
      << "the profile's public parts are shown as written";
  EXPECT_EQ(editor->toPlainText().count(WireGuardVpnSettingsWidget::privateKeyMask()), 2)
      << editor->toPlainText().toStdString();
  for (const QString& secret : {kPrivateKey, kPresharedKey}) {
    EXPECT_EQ(showingInClear(secret), QStringList()) << secret.toStdString();
  }

  // Saved: stored with both keys as the file had them, and shown again masked.
  auto* name = page->findChild<QLineEdit*>(QStringLiteral("wireguardVpnName"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), QStringLiteral("Branch office"));
  QPushButton* save = pageButton(page, "wireguardVpnSave");
  ASSERT_TRUE(save != nullptr && save->isEnabled());
  QTest::mouseClick(save, Qt::LeftButton);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !page->selectedProfileId().startsWith(QStringLiteral("draft:")); }, 5000))
      << "the imported profile is stored";
  QByteArray stored;
  ASSERT_TRUE(network::readWireGuardProfileText(page->selectedProfileId(), &stored));
  EXPECT_EQ(QString::fromUtf8(stored), kProfile);
  EXPECT_EQ(editor->toPlainText().count(WireGuardVpnSettingsWidget::privateKeyMask()), 2);
  for (const QString& secret : {kPrivateKey, kPresharedKey}) {
    EXPECT_EQ(showingInClear(secret), QStringList()) << secret.toStdString();
  }
}

}  // namespace
}  // namespace velto::app
