// The embedded cascade's upstream rows walked through the real main window (on the X server under
// xvfb-run): Settings → Map Settings, a new upstream's URL typed and its WireGuard connection
// chosen, read back from the settings store the window writes (in the program's scratch home)
// before and after "Confirm upstream", and the page of a new window showing what was stored.

#include "combo_walk.h"
#include "settings_test_support.h"

#include <velto/app/main_window.h>
#include <velto/app/projects/map_settings_widget.h>
#include <velto/app/settings_widget.h>
#include <velto/app/widgets/main_navigation_widget.h>
#include <velto/map_server/settings_repository.h>
#include <velto/tunnel/wireguard_profile_storage.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace velto::app {
namespace {

constexpr int kUrlColumn = 1;
constexpr int kConnectionColumn = 3;

const QByteArray kOfficeProfile =
    "[Interface]\nPrivateKey = wH3l4+zjfMYbv1NHOwcrQ6SpMa/YvfQK5ZdpjIsvq1E=\nAddress = 10.7.0.2/32\n[Peer]\n"
    "PublicKey = p4QM1vHdVY6tJnQDOo/1uQYcV1zHXaMT9/rtsYkoKDc=\nEndpoint = 127.0.0.1:51820\nAllowedIPs = "
    "192.0.2.0/24\n";

map_server::MapCascadeConfig storedCascade() {
  map_server::MapCascadeConfig config;
  QString error;
  const auto repository = map_server::SettingsRepository::openStandaloneForCurrentUser(&error);
  EXPECT_TRUE(repository && repository->readCascade(&config, nullptr, &error)) << error.toStdString();
  return config;
}

// Settings → Map Settings from the navigation bar and the settings' page list.
MapSettingsWidget* openMapSettings(MainWindow& window) {
  auto* bar = window.navigationPages()->findChild<MainNavigationBar*>();
  EXPECT_NE(bar, nullptr);
  if (bar == nullptr) {
    return nullptr;
  }
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(window.settingsIndex()).center());
  QListWidget* pages = window.settingsPage()->pageList();
  const QList<QListWidgetItem*> found = pages->findItems(QStringLiteral("Map Settings"), Qt::MatchExactly);
  EXPECT_EQ(found.size(), 1);
  if (found.size() != 1) {
    return nullptr;
  }
  QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, pages->visualItemRect(found[0]).center());
  auto* page = qobject_cast<MapSettingsWidget*>(window.settingsPage()->pages()->currentWidget());
  EXPECT_TRUE(page != nullptr && page->isVisible());
  return page;
}

// Scrolls the page to the widget and waits until it is shown.
void bringIntoView(MapSettingsWidget* page, QWidget* widget) {
  auto* scroll = page->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  scroll->ensureWidgetVisible(widget);
  ASSERT_TRUE(QTest::qWaitFor([&] { return widget->isVisible(); }, 5000));
}

void clickCell(QTableWidget* table, int row, int column) {
  table->scrollToItem(table->item(row, column));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                    table->visualItemRect(table->item(row, column)).center());
}

// An upstream meant to be reached through a tunnel: while only its URL is typed and its connection
// chosen, nothing of it is stored, not when the page is left either; "Confirm upstream" stores it
// with that connection, and a new window's page shows it so.
TEST(CascadeWindowWalk, ANewUpstreamIsStoredOnlyWhenConfirmedAndThenWithItsTunnel) {
  QString office;
  ASSERT_TRUE(network::importWireGuardProfile(QStringLiteral("office"), kOfficeProfile, &office));
  const QString url = QStringLiteral("http://10.7.0.1:8101");
  {
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    MapSettingsWidget* page = openMapSettings(window);
    ASSERT_NE(page, nullptr);
    const int storedBefore = int(storedCascade().upstreams.size());
    QTableWidget* table = page->cascadeTable();
    ASSERT_EQ(table->rowCount(), storedBefore);

    bringIntoView(page, page->addUpstreamButton());
    QTest::mouseClick(page->addUpstreamButton(), Qt::LeftButton);
    ASSERT_EQ(table->rowCount(), storedBefore + 1);
    const int row = storedBefore;
    QLineEdit* editor = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          for (QLineEdit* open :
               table->viewport()->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
            editor = open->isVisible() ? open : editor;
          }
          return editor != nullptr;
        },
        5000))
        << "the new row's URL cell opens for typing";
    QTest::keyClicks(editor, url);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->item(row, kUrlColumn)->text() == url; }, 5000));
    const QString waiting = QStringLiteral(
        "The new upstream is not saved yet: enter its URL, choose its connection, then click \"Confirm "
        "upstream\".");
    EXPECT_EQ(page->cascadeStatus()->text(), waiting);
    EXPECT_EQ(int(storedCascade().upstreams.size()), storedBefore) << "the typed URL alone is not stored";

    auto* connection = qobject_cast<QComboBox*>(table->cellWidget(row, kConnectionColumn));
    ASSERT_NE(connection, nullptr);
    table->scrollToItem(table->item(row, kUrlColumn));
    bringIntoView(page, connection);
    velto::test::chooseInCombo(connection, QStringLiteral("WireGuard: office"));
    EXPECT_EQ(page->cascadeStatus()->text(), waiting);

    // Leaving the page stores what is pending: not the unconfirmed row.
    QListWidget* pages = window.settingsPage()->pageList();
    const QList<QListWidgetItem*> units = pages->findItems(QStringLiteral("Units"), Qt::MatchExactly);
    ASSERT_EQ(units.size(), 1);
    QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, pages->visualItemRect(units[0]).center());
    ASSERT_FALSE(page->isVisible());
    for (const map_server::MapCascadeUpstream& upstream : storedCascade().upstreams) {
      EXPECT_NE(upstream.url.toString(), url) << "an unconfirmed row reached the store";
    }
    EXPECT_EQ(int(storedCascade().upstreams.size()), storedBefore);

    // Back on the page, the row as it was left, confirmed with its connection.
    ASSERT_EQ(openMapSettings(window), page);
    ASSERT_EQ(table->rowCount(), storedBefore + 1);
    EXPECT_EQ(table->item(row, kUrlColumn)->text(), url);
    EXPECT_EQ(connection->currentData().toString(), office);
    clickCell(table, row, 0);
    bringIntoView(page, page->confirmUpstreamButton());
    ASSERT_TRUE(page->confirmUpstreamButton()->isEnabled());
    QTest::mouseClick(page->confirmUpstreamButton(), Qt::LeftButton);
    EXPECT_FALSE(page->confirmUpstreamButton()->isEnabled());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return int(storedCascade().upstreams.size()) == storedBefore + 1; }, 10000))
        << page->cascadeStatus()->text().toStdString();
    const map_server::MapCascadeUpstream stored = storedCascade().upstreams.constLast();
    EXPECT_EQ(stored.url.toString(), url);
    EXPECT_EQ(stored.wireGuardProfileId, office) << "stored with its tunnel, never as a direct connection";
    EXPECT_EQ(stored.name, table->item(row, 0)->text());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->cascadeStatus()->text() != waiting; }, 5000));
    EXPECT_TRUE(page->cascadeStatus()->text().startsWith(QStringLiteral("Embedded MAP settings saved")) ||
                page->cascadeStatus()->text().startsWith(QStringLiteral("Saved, but not applied")))
        << page->cascadeStatus()->text().toStdString();
  }

  // A new window's page reads the row back with its connection, nothing waiting for confirmation.
  MainWindow again;
  again.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
  MapSettingsWidget* page = openMapSettings(again);
  ASSERT_NE(page, nullptr);
  QTableWidget* table = page->cascadeTable();
  ASSERT_GE(table->rowCount(), 1);
  const int row = table->rowCount() - 1;
  EXPECT_EQ(table->item(row, kUrlColumn)->text(), url);
  auto* connection = qobject_cast<QComboBox*>(table->cellWidget(row, kConnectionColumn));
  ASSERT_NE(connection, nullptr);
  EXPECT_EQ(connection->currentData().toString(), office);
  EXPECT_EQ(connection->currentText(), QStringLiteral("WireGuard: office"));
  clickCell(table, row, 0);
  EXPECT_FALSE(page->confirmUpstreamButton()->isEnabled());
}

}  // namespace
}  // namespace velto::app
