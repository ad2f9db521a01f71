// The in-process transport over the map settings holder: it serves the stored providers, follows
// a stored catalogue change, and hands a reloaded cascade to its terrain store.

#include <velto/map_server/interface_server_map_standalone.h>
#include <velto/map_server/map_upstream_tunnels.h>
#include <velto/map_server/settings_repository.h>
#include <velto/map_server/standalone_map_provider_catalog_bridge.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "local_http_server.h"
#include "map_settings_test_support.h"
#include "map_tiles_test_support.h"

namespace velto::map_server {
namespace {

using velto::map::test::LocalHttpServer;
using velto::map::test::RecordedRequest;
using velto::map::test::Reply;

const QString bridgedFirstId = QStringLiteral("3b241101-e2bb-4255-8caf-4136c566a962");
const QString bridgedSecondId = QStringLiteral("6fa459ea-ee8a-4ca4-894e-db77e160355e");

MapProvider bridgedProvider(const QString& id, int port, const char* folder) {
  MapProvider provider;
  provider.id = id;
  provider.name = QStringLiteral("Loopback");
  provider.url =
      QStringLiteral("http://127.0.0.1:%1/%2/{z}/{x}/{y}.png").arg(port).arg(QLatin1String(folder));
  return provider;
}

TEST(BridgedTransportTest, ServesTheStoredProvidersAndFollowsTheirChanges) {
  LocalHttpServer server([](const RecordedRequest& request) {
    return Reply{200, test::tileTestPng(QByteArray::fromStdString(request.path)).toStdString(), "image/png"};
  });
  test::MapSettingsScratch scratch;
  ASSERT_TRUE(scratch.open()->saveProviders({bridgedProvider(bridgedFirstId, server.port(), "first")},
                                            QString(), nullptr, nullptr));
  QTemporaryDir cache;
  MapUpstreamTunnels tunnels;
  StandaloneMapSettingsBridgeOptions options;
  options.openRepository = [](QString* error) {
    return SettingsRepository::openStandaloneForCurrentUser(error);
  };
  options.tunnels = &tunnels;
  options.cacheDirectory = cache.path() + QStringLiteral("/catalog");
  StandaloneMapProviderCatalogBridge bridge(nullptr, options);
  StandaloneMapSettings settings;
  settings.cacheRoot = cache.path();
  settings.terrainCacheRoot = cache.path();
  settings.copernicusSourceUrl = QStringLiteral("http://127.0.0.1:9/");
  InterfaceServerMapStandalone transport(bridge, settings);
  QSignalSpy data(&transport, &map::InterfaceServerMap::signalTileDataReceived);
  QSignalSpy failed(&transport, &map::InterfaceServerMap::signalTileFailed);

  transport.requestTile(QStringLiteral("/%1/3/0/0.png").arg(bridgedFirstId), QStringLiteral("first"), 1, 2);
  ASSERT_TRUE(test::tileTestWaitFor([&] { return data.size() + failed.size() == 1; }));
  ASSERT_EQ(data.size(), 1);
  EXPECT_EQ(server.count("GET", "/first/3/1/2.png"), 1);

  // A new catalogue stored through the holder reaches the tile service: the old provider is gone.
  QString error;
  ASSERT_TRUE(bridge.storeCatalog(
      encodeProviderCatalog({bridgedProvider(bridgedSecondId, server.port(), "second")}), &error))
      << error.toStdString();
  test::tileTestWaitFor([] { return false; }, 100);
  transport.requestTile(QStringLiteral("/%1/4/0/0.png").arg(bridgedSecondId), QStringLiteral("second"), 3, 4);
  transport.requestTile(QStringLiteral("/%1/4/0/0.png").arg(bridgedFirstId), QStringLiteral("gone"), 3, 4);
  ASSERT_TRUE(test::tileTestWaitFor([&] { return data.size() + failed.size() == 3; }));
  EXPECT_EQ(data.size(), 2);
  ASSERT_EQ(failed.size(), 1);
  EXPECT_EQ(failed.front().front().toString(), QStringLiteral("gone"));
  EXPECT_EQ(server.count("GET", "/second/4/3/4.png"), 1);

  // A saved and reloaded cascade reaches the terrain store.
  MapCascadeConfig cascade;
  cascade.allowDirectFetch = false;
  cascade.jpegQuality = 55;
  QString revision;
  auto repository = scratch.open();
  MapCascadeConfig stored;
  ASSERT_TRUE(repository->readCascade(&stored, &revision, nullptr));
  ASSERT_TRUE(repository->saveCascade(cascade, revision, nullptr, &error)) << error.toStdString();
  ASSERT_TRUE(bridge.reloadCascade(&error)) << error.toStdString();
  ASSERT_NE(transport.terrainStore(), nullptr);
  EXPECT_EQ(transport.terrainStore()->cascadeConfig(), cascade);
}

}  // namespace
}  // namespace velto::map_server
