// A user's tunnelled database through the main window: a WireGuard profile imported from its file
// beside the connection's chooser, a remote database behind the test peer added and verified, its
// catalogue; the tunnel's status on Settings → WireGuard VPN, stopped there; the refused refresh
// and the notice that names the tunnel and the connection; its "Start tunnel" brings the catalogue
// back. The database is a server on 127.0.0.1 that the peer forwards its inner port 8080 to.

#include "disk_gui_store.h"
#include "file_chooser_walk.h"
#include "page_fixture.h"
#include "relay_support.h"
#include "scripted_http_server.h"
#include "settings_test_support.h"

#include <velto/app/main_window.h>
#include <velto/app/projects/database_connection_editor.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/settings_widget.h>
#include <velto/app/widgets/group_box_collapsible.h>
#include <velto/app/widgets/main_navigation_widget.h>
#include <velto/tunnel/wireguard_bridge.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace velto::app {
namespace {

// The window's map is not wanted here: on a display the offscreen platform would make a GL
// context through GLX.
const bool kWireGuardWalkDisplayForgotten = [] {
  qunsetenv("DISPLAY");
  return true;
}();

template <typename T>
T* shownIn(QWidget* root, const char* name) {
  for (T* found : root->findChildren<T*>(QString::fromLatin1(name))) {
    if (found->isVisible()) {
      return found;
    }
  }
  return nullptr;
}

void clickWhenReady(QWidget* root, const char* name) {
  QPushButton* button = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        button = shownIn<QPushButton>(root, name);
        return button != nullptr && button->isEnabled();
      },
      20000))
      << name;
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

bool catalogueHolds(const ProjectsWidget* page, const QString& name) {
  return std::any_of(page->projectPreviews().cbegin(), page->projectPreviews().cend(),
                     [&](const ProjectPreviewData& project) { return project.name == name; });
}

TEST(WireGuardWindowWalk, ATunnelledDatabaseIsAddedWatchedStoppedAndStartedAgain) {
  network::installWireGuardBridge();
  test::PageDataHome home;
  test::DiskGuiStore disk;
  const test::ServedDatabase database = test::startEmbedded(home.path("db"));
  test::createProject(database.url, "Hydrants");
  test::ScriptedHttpServer front([&](const test::ScriptedRequest& request) {
    return test::forwardTo(request, QUrl(database.url).port());
  });
  const quint16 udpPort = network::test::freeUdpPort();
  network::test::TestPeer peer(
      VELTO_TEST_PEER_PROGRAM, udpPort,
      {"-forward", QStringLiteral("8080=%1").arg(front.port()), "-name", "db.inner=192.0.2.1"});
  ASSERT_TRUE(peer.ready());
  QFile conf(home.path("Office.conf"));
  ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
  conf.write(QByteArray("[Interface]\nPrivateKey = ") + network::test::kBridgePrivate +
             "\nAddress = 10.7.0.2/32\nDNS = 192.0.2.1\n[Peer]\nPublicKey = " + network::test::kPeerPublic +
             "\nEndpoint = 127.0.0.1:" + QByteArray::number(udpPort) + "\nAllowedIPs = 192.0.2.0/24\n");
  conf.close();

  MainWindow window;
  window.resize(1400, 900);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ProjectsWidget* page = window.projectsPage();
  QStringList boxes;
  page->setMessageSeam(
      [&](QMessageBox::Icon, const QString& title, const QString& text, QMessageBox::StandardButtons) {
        boxes << title + ": " + text;
        return QMessageBox::Ok;
      });

  // A new remote connection: its name, its endpoint behind the tunnel, and the profile imported
  // from its file beside the chooser.
  QPushButton* add = shownIn<QPushButton>(page, "projectsExplorerAddServerConnectionButton");
  if (add == nullptr) {
    add = shownIn<QPushButton>(page, "projectsEmptyAddDatabaseButton");
  }
  ASSERT_NE(add, nullptr);
  QTest::mouseClick(add, Qt::LeftButton);
  auto* editor = page->findChild<DatabaseInspectorConnection*>("projectsInspectorConnection");
  ASSERT_NE(editor, nullptr);
  editor->nameEdit->clear();
  QTest::keyClicks(editor->nameEdit, "Office DB");
  const QString endpoint = QStringLiteral("http://db.inner:8080") + QUrl(database.url).path();
  editor->endpointEdit->clear();
  QTest::keyClicks(editor->endpointEdit, endpoint);
  QStyleOptionGroupBox option;
  option.initFrom(editor->wireGuardGroup);
  option.subControls = QStyle::SC_GroupBoxCheckBox;
  const QRect check = editor->wireGuardGroup->style()->subControlRect(
      QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, editor->wireGuardGroup);
  QTest::mouseClick(editor->wireGuardGroup, Qt::LeftButton, {}, check.center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return editor->importWireGuardButton->isVisible(); }, 2000));
  bool picked = false;
  QTimer::singleShot(0, [&] {
    velto::test::pickInChooser(velto::test::shownChooser(), home.path("Office.conf"));
    picked = true;
  });
  QTest::mouseClick(editor->importWireGuardButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return picked; }, 10000));
  ASSERT_EQ(editor->wireGuardCombo->currentText(), "Office");

  // Created, it is verified through the tunnel and its catalogue opens.
  clickWhenReady(page, "projectSourceCreateButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->currentDatabase() == database.id; }, 30000))
      << boxes.join(" | ").toStdString();
  // The user opens the connection's tab of the inspector and verifies the repository.
  auto* inspector = page->findChild<QTabWidget*>("projectsInspectorTabs");
  ASSERT_NE(inspector, nullptr);
  QTest::mouseClick(inspector->tabBar(), Qt::LeftButton, {}, inspector->tabBar()->tabRect(1).center());
  ASSERT_EQ(inspector->currentIndex(), 1);
  clickWhenReady(page, "projectsVerifyRepository");
  ASSERT_TRUE(QTest::qWaitFor([&] { return catalogueHolds(page, "Hydrants"); }, 30000))
      << boxes.join(" | ").toStdString();

  // Settings → WireGuard VPN: the running tunnel, the connection that uses it, its handshake and
  // traffic; then the user stops it.
  window.navigationPages()->setCurrentIndex(window.settingsIndex());
  QListWidget* pages = window.settingsPage()->pageList();
  const QList<QListWidgetItem*> vpnRows = pages->findItems(QStringLiteral("WireGuard VPN"), Qt::MatchExactly);
  ASSERT_EQ(vpnRows.size(), 1);
  QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, pages->visualItemRect(vpnRows.front()).center());
  QWidget* vpn = window.settingsPage()->wireGuardPage();
  ASSERT_TRUE(vpn->isVisible());
  auto valueOf = [&](const char* name) { return vpn->findChild<QLabel*>(QString::fromLatin1(name))->text(); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return valueOf("wireguardVpnTunnelState") == "Running"; }, 5000));
  EXPECT_EQ(valueOf("wireguardVpnActiveConsumers"), "http://db.inner:8080");
  ASSERT_TRUE(QTest::qWaitFor([&] { return valueOf("wireguardVpnLastHandshake").endsWith(" ago"); }, 5000));
  EXPECT_TRUE(valueOf("wireguardVpnTraffic").contains(" received · "))
      << valueOf("wireguardVpnTraffic").toStdString();
  clickWhenReady(vpn, "wireguardVpnTunnelToggle");
  EXPECT_EQ(valueOf("wireguardVpnTunnelState"), "Stopped by you");

  // Back on Projects a refresh is refused, and the notice names the tunnel and the connection.
  window.navigationPages()->setCurrentIndex(0);
  boxes.clear();
  clickWhenReady(page, "projectsSourceRefreshButton");
  QMessageBox* notice = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        notice = shownIn<QMessageBox>(&window, "wireguardStoppedNotice");
        return notice != nullptr;
      },
      10000));
  EXPECT_TRUE(notice->text().contains(QString::fromUtf8("“Office”"))) << notice->text().toStdString();
  EXPECT_TRUE(notice->text().contains("http://db.inner:8080")) << notice->text().toStdString();
  auto* status = page->findChild<QLabel*>("serversPreviewStatus");
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(status->text().contains("error")) << status->text().toStdString();

  // Its "Start tunnel" brings the catalogue back.
  QAbstractButton* start = nullptr;
  for (QAbstractButton* button : notice->buttons()) {
    if (button->text() == "Start tunnel") {
      start = button;
    }
  }
  ASSERT_NE(start, nullptr);
  QTest::mouseClick(start, Qt::LeftButton);
  // A new session of the same keys started soon after the last one gets through only with its
  // second handshake, 5 s later (the bridge with the test peer): the user refreshes once more.
  bool back = false;
  for (int attempt = 0; attempt < 3 && !back; ++attempt) {
    clickWhenReady(page, "projectsSourceRefreshButton");
    back = QTest::qWaitFor(
        [&] { return !status->text().contains("error") && catalogueHolds(page, "Hydrants"); }, 8000);
  }
  EXPECT_TRUE(back) << status->text().toStdString();
}

}  // namespace
}  // namespace velto::app
