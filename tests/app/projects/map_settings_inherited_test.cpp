// The Maps page's inherited providers and routes, offscreen with QTest input, through the page's
// own client of a map settings holder on a scratch store whose one upstream on 127.0.0.1 offers a
// provider: switching it off is stored, and the routing dialog stores a route or, when its client
// refuses to send, gives its controls back at once.

#include <velto/app/projects/map_settings_widget.h>
#include <velto/map/map_provider_catalog.h>
#include <velto/map_server/map_inherited_provider_client.h>
#include <velto/map_server/map_upstream_tunnels.h>
#include <velto/map_server/settings_repository.h>
#include <velto/map_server/standalone_map_provider_catalog_bridge.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "local_http_server.h"
#include "map_settings_test_support.h"
#include "qt_printers.h"

namespace velto::app {
namespace {

using velto::map::test::LocalHttpServer;
using velto::map::test::RecordedRequest;
using velto::map::test::Reply;

// One id ties the test together: the upstream offers it, the disabled set holds it and the stored
// route is keyed by it.
const QString inheritedPageId = QStringLiteral("9a1b2c3d-4e5f-4a6b-8c7d-0e1f2a3b4c5d");

// Encodes the provider with the program's own encoder, takes that one object back out, adds its
// origin and wraps it in a new "providers" array. Only the maximum zoom is set here; the minimum
// stays at the default of MapProvider, which the table later shows as 0.
std::string inheritedPageUpstreamBody() {
  map_server::MapProvider provider;
  provider.id = inheritedPageId;
  provider.name = QStringLiteral("Upstream imagery");
  provider.url = QStringLiteral("http://127.0.0.1:9/up/{z}/{x}/{y}.png");
  provider.maximumZoom = 17;
  QJsonObject object = QJsonDocument::fromJson(map_server::encodeProviderCatalog({provider}))
                           .object()
                           .value(QLatin1String("providers"))
                           .toArray()
                           .first()
                           .toObject();
  object.insert(QStringLiteral("origin"), QStringLiteral("local"));
  return QJsonDocument(QJsonObject{{QStringLiteral("providers"), QJsonArray{object}}})
      .toJson(QJsonDocument::Compact)
      .toStdString();
}

// Runs this thread's event loop in slices until the condition holds. The condition is tested
// before the deadline, so one that already holds returns true without handling any event.
template <typename Condition>
bool inheritedSpinUntil(Condition condition, int timeoutMs = 5000) {
  QDeadlineTimer deadline(timeoutMs);
  while (!condition()) {
    if (deadline.hasExpired()) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

// Members are destroyed in reverse order of declaration, and that order matters: the page goes
// before the catalogue it refers to, and the bridge before the tunnels whose address it was given.
// The upstream comes first because SetUp needs its port.
class InheritedGroupTest : public ::testing::Test {
protected:
  void SetUp() override {
    map_server::MapCascadeConfig cascade;
    map_server::MapCascadeUpstream north;
    north.name = QStringLiteral("north");
    north.url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(upstream.port()));
    cascade.upstreams = {north};
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the page,
    // the client and the first table row without checking them again.
    ASSERT_TRUE(scratch.open()->saveCascade(cascade, QString(), nullptr, nullptr));
    map_server::StandaloneMapSettingsBridgeOptions options;
    options.openRepository = [](QString* error) {
      return map_server::SettingsRepository::openForCurrentUser(QStringLiteral("standalone-map"), error);
    };
    options.tunnels = &tunnels;
    options.cacheDirectory = cache.path();
    bridge = std::make_unique<map_server::StandaloneMapProviderCatalogBridge>(nullptr, options);
    page = std::make_unique<MapSettingsWidget>(catalog, nullptr, [](QString*) { return true; });
    page->show();
    client = page->inheritedProviders();
    client->setServer(bridge->catalogServer());
    // Connected before the first refresh: if that one answers before the upstream's offer is
    // known, a later providersChanged asks again and the row can still appear.
    QObject::connect(bridge.get(), &map_server::StandaloneMapProviderCatalogBridge::providersChanged, client,
                     &map_server::MapInheritedProviderClient::refresh);
    client->refresh();
    ASSERT_TRUE(inheritedSpinUntil([&] { return page->inheritedProviderTable()->rowCount() == 1; }));
  }

  LocalHttpServer upstream{[](const RecordedRequest& request) {
    return request.path == "/map/v1/providers/available"
               ? Reply{200, inheritedPageUpstreamBody(), "application/json"}
               : Reply{404, "", ""};
  }};
  map_server::test::MapSettingsScratch scratch;
  QTemporaryDir cache;
  map_server::MapUpstreamTunnels tunnels;
  std::unique_ptr<map_server::StandaloneMapProviderCatalogBridge> bridge;
  map::MapProviderCatalog catalog;
  std::unique_ptr<MapSettingsWidget> page;
  // Borrowed from the page in SetUp and not deleted here; valid only while the page lives.
  map_server::MapInheritedProviderClient* client = nullptr;
};

// Runs `steps` inside the routing dialog's modal loop, then closes it.
void inheritedWithinDialog(const std::function<void(QDialog*)>& steps) {
  // Must be queued before the click that opens the dialog, since that click blocks in the modal
  // loop and the timer fires inside it. The steps are copied because this function returns before
  // they run; the locals they capture by reference stay alive while the click blocks.
  QTimer::singleShot(0, [steps] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    steps(dialog);
    // An ASSERT that fails inside the steps returns only from the steps, so the dialog is still
    // closed here. Without this the click would not return and the test would hang.
    dialog->reject();
  });
}

TEST_F(InheritedGroupTest, SwitchingAnInheritedProviderOffIsStoredAndTheRoutingDialogStoresItsOrder) {
  QTableWidget* table = page->inheritedProviderTable();
  EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("Upstream imagery"));
  EXPECT_EQ(table->item(0, 3)->text(), QStringLiteral("0\u201317"));
  EXPECT_EQ(table->item(0, 4)->text(), QStringLiteral("north"));
  EXPECT_EQ(page->inheritedProviderStatus()->text(),
            QStringLiteral("Inherited availability changes are saved immediately on this MAP server."));

  // The spy exists before the box is unchecked, so the answer cannot be missed.
  QSignalSpy finished(client, &map_server::MapInheritedProviderClient::updateFinished);
  table->item(0, 0)->setCheckState(Qt::Unchecked);
  // Read before any events are processed, while the answer cannot yet have been handled.
  EXPECT_FALSE(table->isEnabled()) << "until the answer";
  ASSERT_TRUE(inheritedSpinUntil([&] { return finished.count() == 1; }));
  EXPECT_TRUE(finished.at(0).at(0).toBool());
  // Waited for separately, as the finished signal alone does not say that the table is usable
  // again.
  ASSERT_TRUE(inheritedSpinUntil([&] { return table->isEnabled() && !client->isUpdating(); }));
  QSet<QString> disabled;
  ASSERT_TRUE(scratch.open()->readDisabledInheritedProviders(&disabled, nullptr, nullptr));
  EXPECT_EQ(disabled, QSet<QString>{inheritedPageId});

  // The route row of the provider: its dialog stores the checked upstream.
  QTableWidget* routes = page->providerRouteTable();
  // Stays -1 until a name matches; other rows keep the value found so far. With the provider in
  // the second of two rows it goes -1, -1, 1.
  int row = -1;
  ASSERT_TRUE(inheritedSpinUntil([&] {
    for (int r = 0; r < routes->rowCount(); ++r) {
      row = routes->item(r, 0)->text() == QStringLiteral("Upstream imagery") ? r : row;
    }
    return row >= 0;
  }));
  auto* configure = qobject_cast<QPushButton*>(routes->cellWidget(row, 4));
  ASSERT_NE(configure, nullptr);
  ASSERT_TRUE(configure->isEnabled());
  QString shown;
  // Declared outside the steps because the expected stored route depends on how the dialog
  // started.
  bool startedChecked = false;
  inheritedWithinDialog([&](QDialog* dialog) {
    auto* list = dialog->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    auto* status = dialog->findChild<QLabel*>(QStringLiteral("mapUpstreamRouteStatus"));
    // Both starting states are accepted. Each branch ends with one request sent: a reset if the
    // upstream was checked, a route naming it if not.
    startedChecked = list->item(0)->checkState() == Qt::Checked;
    if (startedChecked) {
      // The only checked upstream stays checked and nothing is sent; Reset sends the global order.
      list->item(0)->setCheckState(Qt::Unchecked);
      EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
      EXPECT_EQ(status->text(), QStringLiteral("At least one upstream must remain selected."));
      EXPECT_FALSE(client->isUpdating());
      QTest::mouseClick(dialog->findChildren<QPushButton*>().at(2), Qt::LeftButton);
    } else {
      list->item(0)->setCheckState(Qt::Checked);
    }
    EXPECT_FALSE(list->isEnabled()) << "while the answer is out";
    ASSERT_TRUE(inheritedSpinUntil(
        [&] { return status->text() == QStringLiteral("Routing saved on this MAP server."); }));
    EXPECT_TRUE(list->isEnabled());
    shown = status->text();
  });
  // Returns only once the steps have run and the dialog is closed, so what follows sees their
  // results.
  QTest::mouseClick(configure, Qt::LeftButton);
  EXPECT_EQ(shown, QStringLiteral("Routing saved on this MAP server."));
  QHash<QString, QStringList> stored;
  ASSERT_TRUE(scratch.open()->readProviderUpstreamRoutes(&stored, nullptr, nullptr));
  // A missing key also reads as an empty list, so after a reset this holds whether the route was
  // removed or stored empty.
  EXPECT_EQ(stored.value(inheritedPageId),
            startedChecked ? QStringList() : QStringList{QStringLiteral("north")});
}

// When the client refuses the route (here: it lost its server while the dialog was open), no
// answer is coming: the dialog's controls come back at once with the reason.
TEST_F(InheritedGroupTest, ARouteTheClientRefusesGivesTheDialogsControlsBackAtOnce) {
  ASSERT_TRUE(inheritedSpinUntil([&] { return page->providerRouteTable()->rowCount() >= 1; }));
  int row = -1;
  for (int r = 0; r < page->providerRouteTable()->rowCount(); ++r) {
    row = page->providerRouteTable()->item(r, 0)->text() == QStringLiteral("Upstream imagery") ? r : row;
  }
  // The wait above only promises some row, not the one for this provider.
  ASSERT_GE(row, 0);
  bool checked = false;
  inheritedWithinDialog([&](QDialog* dialog) {
    // Done inside the steps, so the dialog opens while the client still has its server and loses
    // it only before the reset.
    client->setServer({});
    auto* reset = dialog->findChildren<QPushButton*>().at(2);
    // Buttons are picked by position; the label check stops the steps before a wrong one is
    // clicked.
    ASSERT_EQ(reset->text(), QStringLiteral("Reset to global order"));
    QTest::mouseClick(reset, Qt::LeftButton);
    auto* list = dialog->findChild<QListWidget*>();
    // No events are processed between the click and these checks, so controls that came back only
    // later would fail here.
    EXPECT_TRUE(list->isEnabled());
    EXPECT_TRUE(reset->isEnabled());
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("mapUpstreamRouteStatus"))->text(),
              QStringLiteral("MAP routing could not be sent; check the upstream names."));
    checked = true;
  });
  QTest::mouseClick(qobject_cast<QPushButton*>(page->providerRouteTable()->cellWidget(row, 4)),
                    Qt::LeftButton);
  // Fails if the dialog never opened or an ASSERT ended the steps early.
  EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace velto::app
