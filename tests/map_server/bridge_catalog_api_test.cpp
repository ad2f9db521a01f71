// The GUI's catalogue, inherited-provider client and directory against the map settings holder's
// own loopback API over a scratch settings store, with one upstream map server on 127.0.0.1 and one
// that never answers: what they read is what is stored, what they change is stored before the
// answer, and neither the API's key nor an upstream's reaches a log line, a refused request
// included.

#include <velto/map/map_provider_catalog.h>
#include <velto/map_server/gui_available_map_provider_directory.h>
#include <velto/map_server/map_inherited_provider_client.h>
#include <velto/map_server/map_upstream_tunnels.h>
#include <velto/map_server/settings_repository.h>
#include <velto/map_server/standalone_map_provider_catalog_bridge.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "local_http_server.h"
#include "map_settings_test_support.h"
#include "provider_catalog_api_test_support.h"
#include "qt_printers.h"
#include "settings_test_support.h"

namespace velto::map_server {
namespace {

using velto::map::test::LocalHttpServer;
using velto::map::test::RecordedRequest;
using velto::map::test::Reply;

const QString bridgeApiLocalId = QStringLiteral("3b241101-e2bb-4255-8caf-4136c566a962");
const QString bridgeApiAddedId = QStringLiteral("6fa459ea-ee8a-4ca4-894e-db77e160355e");
const QString bridgeApiInheritedId = QStringLiteral("9a1b2c3d-4e5f-4a6b-8c7d-0e1f2a3b4c5d");
const QByteArray bridgeApiUpstreamKey = "north-upstream-secret";
const QByteArray bridgeApiFailingKey = "south-upstream-secret";

MapProvider bridgeApiProvider(const QString& id, const char* name) {
  MapProvider provider;
  provider.id = id;
  provider.name = QString::fromLatin1(name);
  provider.url = QStringLiteral("http://127.0.0.1:9/%1/{z}/{x}/{y}.png").arg(QLatin1String(name));
  return provider;
}

std::string bridgeApiUpstreamBody() {
  QJsonObject object =
      QJsonDocument::fromJson(encodeProviderCatalog({bridgeApiProvider(bridgeApiInheritedId, "upstream")}))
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

bool bridgeApiLists(const QList<AvailableMapProvider>& available, const QString& id) {
  for (const AvailableMapProvider& entry : available) {
    if (entry.provider.id == id) {
      return true;
    }
  }
  return false;
}

TEST(BridgeCatalogApiTest, TheGuiSidesReadAndChangeTheStoredSettingsThroughTheHoldersApi) {
  velto::test::LogCapture log;
  LocalHttpServer upstream([](const RecordedRequest& request) {
    if (request.path == "/map/v1/providers/available") {
      return Reply{200, bridgeApiUpstreamBody(), "application/json"};
    }
    return Reply{404, "", ""};
  });
  test::MapSettingsScratch scratch;
  {
    auto repository = scratch.open();
    ASSERT_TRUE(repository->saveProviders({bridgeApiProvider(bridgeApiLocalId, "local")}, QString(), nullptr,
                                          nullptr));
    MapCascadeConfig cascade;
    MapCascadeUpstream north;
    north.name = QStringLiteral("north");
    north.url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(upstream.port()));
    north.apiKey = bridgeApiUpstreamKey;
    // One upstream that never answers: its failure is logged without its key.
    MapCascadeUpstream south;
    south.name = QStringLiteral("south");
    south.url = QUrl(QStringLiteral("http://127.0.0.1:1"));
    south.apiKey = bridgeApiFailingKey;
    cascade.upstreams = {north, south};
    ASSERT_TRUE(repository->saveCascade(cascade, QString(), nullptr, nullptr));
  }
  QTemporaryDir cache;
  MapUpstreamTunnels tunnels;
  StandaloneMapSettingsBridgeOptions options;
  options.openRepository = [](QString* error) {
    return SettingsRepository::openForCurrentUser(QStringLiteral("standalone-map"), error);
  };
  options.tunnels = &tunnels;
  options.cacheDirectory = cache.path();
  StandaloneMapProviderCatalogBridge bridge(nullptr, options);

  // The API listens from construction on, at the loopback with a key of this run for both roles.
  const map::MapServerRestConfiguration server = bridge.catalogServer();
  const QUrl base(server.baseUrl);
  EXPECT_EQ(base.scheme(), QStringLiteral("http"));
  EXPECT_EQ(base.host(), QStringLiteral("127.0.0.1"));
  EXPECT_GT(base.port(), 0);
  EXPECT_TRUE(base.path().isEmpty());
  EXPECT_EQ(server.apiKey.size(), 36);
  EXPECT_EQ(server.deleteApiKey, server.apiKey);
  ASSERT_TRUE(test::spinUntil([&] { return bridgeApiLists(bridge.available(), bridgeApiInheritedId); }));
  ASSERT_GE(upstream.count("GET", "/map/v1/providers/available"), 1);
  EXPECT_EQ(upstream.requests().front().header("x-api-key"), bridgeApiUpstreamKey.toStdString());

  map::MapProviderCatalog catalog;
  MapInheritedProviderClient client;
  GuiAvailableMapProviderDirectory directory(catalog, client);
  catalog.setServer(server);
  client.setServer(server);
  QObject::connect(&bridge, &StandaloneMapProviderCatalogBridge::providersChanged, &client,
                   &MapInheritedProviderClient::refresh);
  catalog.refresh();
  client.refresh();
  ASSERT_TRUE(test::spinUntil([&] { return catalog.serverLoaded() && client.isLoaded(); }));
  ASSERT_EQ(catalog.providers().size(), 1);
  EXPECT_EQ(catalog.providers()[0].id, bridgeApiLocalId);
  ASSERT_EQ(client.providers().size(), 1);
  EXPECT_EQ(client.providers()[0].id, bridgeApiInheritedId);
  EXPECT_EQ(client.providers()[0].upstreams, QStringList{QStringLiteral("north")});
  EXPECT_TRUE(client.providers()[0].enabled);
  ASSERT_TRUE(test::spinUntil([&] { return directory.providers().size() == 2; }));
  EXPECT_EQ(directory.providers()[0].id, bridgeApiLocalId);
  EXPECT_TRUE(directory.isInherited(bridgeApiInheritedId));
  EXPECT_EQ(directory.upstreams(bridgeApiInheritedId), QStringList{QStringLiteral("north")});

  // Switching the inherited provider off is stored before the answer, and the holder's change
  // brings the client's next read.
  QSignalSpy finished(&client, &MapInheritedProviderClient::updateFinished);
  QSignalSpy clientChanged(&client, &MapInheritedProviderClient::catalogChanged);
  ASSERT_TRUE(client.setEnabled(bridgeApiInheritedId, false));
  ASSERT_TRUE(test::spinUntil([&] { return finished.count() == 1; }));
  EXPECT_TRUE(finished.at(0).at(0).toBool()) << finished.at(0).at(1).toString().toStdString();
  QSet<QString> disabled;
  ASSERT_TRUE(scratch.open()->readDisabledInheritedProviders(&disabled, nullptr, nullptr));
  EXPECT_EQ(disabled, QSet<QString>{bridgeApiInheritedId});
  EXPECT_EQ(bridge.disabledInheritedProviders(), disabled);
  ASSERT_TRUE(
      test::spinUntil([&] { return !client.providers().isEmpty() && !client.providers()[0].enabled; }));
  EXPECT_GE(clientChanged.count(), 1);

  // A provider the GUI adds is checked and stored by the holder, which then offers it.
  QSignalSpy saved(&catalog, &map::MapProviderCatalog::providersSaved);
  QSignalSpy providersChanged(&bridge, &StandaloneMapProviderCatalogBridge::providersChanged);
  QList<map::MapProviderEntry> entries = catalog.providers();
  map::MapProviderEntry added;
  added.id = bridgeApiAddedId;
  added.name = QStringLiteral("added");
  added.url = QStringLiteral("http://127.0.0.1:9/added/{z}/{x}/{y}.png");
  added.maximumZoom = 17;
  entries.append(added);
  catalog.saveProviders(entries);
  ASSERT_TRUE(test::spinUntil([&] { return saved.count() == 1; }));
  QList<MapProvider> stored;
  ASSERT_TRUE(scratch.open()->readProviders(&stored, nullptr, nullptr));
  ASSERT_EQ(stored.size(), 2);
  EXPECT_EQ(stored[1].id, bridgeApiAddedId);
  EXPECT_EQ(stored[1].maximumZoom, 17);
  EXPECT_GE(providersChanged.count(), 1);
  EXPECT_TRUE(bridgeApiLists(bridge.available(), bridgeApiAddedId));

  // A request with a key one byte off is refused.
  MapInheritedProviderClient refused;
  map::MapServerRestConfiguration wrongKey = server;
  const char last = wrongKey.apiKey.back();
  wrongKey.apiKey.chop(1);
  wrongKey.apiKey += last == '0' ? '1' : '0';
  refused.setServer(wrongKey);
  QSignalSpy refusedErrors(&refused, &MapInheritedProviderClient::errorOccurred);
  refused.refresh();
  ASSERT_TRUE(test::spinUntil([&] { return refusedErrors.count() == 1; }));
  EXPECT_TRUE(refusedErrors.at(0).at(0).toString().endsWith(QStringLiteral("(HTTP 403)")));

  for (const auto& line : log.lines()) {
    for (const QByteArray& secret : {server.apiKey, bridgeApiUpstreamKey, bridgeApiFailingKey}) {
      EXPECT_FALSE(line.second.contains(QString::fromLatin1(secret))) << line.second.toStdString();
    }
  }
}

// Without a store the API still answers: the GUI reads the built-in providers with remote fetching
// off and its save is refused with the store's opening error.
TEST(BridgeCatalogApiTest, WithoutAStoreTheGuiReadsTheDefaultsAndItsSaveIsRefusedWithTheReason) {
  QTemporaryDir cache;
  MapUpstreamTunnels tunnels;
  StandaloneMapSettingsBridgeOptions options;
  options.openRepository = [](QString* error) {
    *error = QStringLiteral("settings folder is not private");
    return std::unique_ptr<SettingsRepository>();
  };
  options.tunnels = &tunnels;
  options.cacheDirectory = cache.path();
  StandaloneMapProviderCatalogBridge bridge(nullptr, options);
  map::MapProviderCatalog catalog;
  catalog.setServer(bridge.catalogServer());
  QSignalSpy errors(&catalog, &map::MapProviderCatalog::errorOccurred);
  catalog.refresh();
  ASSERT_TRUE(test::spinUntil([&] { return catalog.serverLoaded(); }));
  ASSERT_EQ(catalog.providers().size(), defaultMapProviders().size());
  for (const map::MapProviderEntry& entry : catalog.providers()) {
    EXPECT_FALSE(entry.remoteFetchEnabled) << entry.name.toStdString();
  }
  catalog.saveProviders(catalog.providers());
  ASSERT_TRUE(test::spinUntil([&] { return errors.count() == 1; }));
  EXPECT_TRUE(errors.at(0).at(0).toString().contains(QStringLiteral("settings folder is not private")))
      << errors.at(0).at(0).toString().toStdString();
}

}  // namespace
}  // namespace velto::map_server
