#include <velto/app/projects_client/map_server_client_configuration.h>
#include <velto/app/widgets/gui_map_server_transport.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "loopback_map_transport.h"
#include "settings_test_support.h"

namespace velto::app {
namespace {

TEST(GuiMapServerTransport, TheInProcessServerUnlessOneIsInstalled) {
  const map::MapServerTransport builtIn = guiMapServerTransport();
  ASSERT_TRUE(builtIn.factory);
  EXPECT_EQ(builtIn.tileRequestInFlightLimit, 6);
  EXPECT_EQ(builtIn.backgroundTileRequestInFlightLimit, 2);
  QObject parent;
  map::InterfaceServerMap* transport = builtIn.factory(&parent);
  ASSERT_NE(transport, nullptr);
  EXPECT_STREQ(transport->metaObject()->className(), "velto::map_server::InterfaceServerMapStandalone");
  EXPECT_EQ(transport->parent(), &parent);
  {
    int built = 0;
    GuiMapServerTransportInstallation installation{map::MapServerTransport{[&built](QObject*) {
                                                                             ++built;
                                                                             return nullptr;
                                                                           },
                                                                           3, 1}};
    const map::MapServerTransport installed = guiMapServerTransport();
    EXPECT_EQ(installed.tileRequestInFlightLimit, 3);
    EXPECT_EQ(installed.factory(nullptr), nullptr);
    EXPECT_EQ(built, 1);
  }
  EXPECT_EQ(guiMapServerTransport().tileRequestInFlightLimit, 6);
}

TEST(GuiMapServerTransport, RestRecordFollowsTheStoredConnection) {
  test::useMemoryGuiStore();
  MapServerClientConfiguration stored;
  stored.baseUrl = QStringLiteral("http://127.0.0.1:8123");
  stored.apiKey = "read-key";
  stored.deleteApiKey = "delete-key";
  stored.wireGuardProfileId = QStringLiteral("0f0f0f0f-0000-4000-8000-000000000000");
  ASSERT_TRUE(saveMapServerClientConfiguration(stored));
  const map::MapServerRestConfiguration rest = guiMapServerRestConfiguration();
  EXPECT_EQ(rest.baseUrl, stored.baseUrl);
  EXPECT_EQ(rest.apiKey, stored.apiKey);
  EXPECT_EQ(rest.deleteApiKey, stored.deleteApiKey);
  EXPECT_EQ(rest.proxy, QNetworkProxy());

  // Called on the receiver's next pass with the record as it is then; never for a gone receiver.
  auto receiver = std::make_unique<QObject>();
  QString seen;
  whenGuiMapServerReachable(receiver.get(),
                            [&seen](const map::MapServerRestConfiguration& r) { seen = r.baseUrl; });
  EXPECT_TRUE(seen.isEmpty());
  stored.baseUrl = QStringLiteral("http://127.0.0.1:9000");
  ASSERT_TRUE(saveMapServerClientConfiguration(stored));
  int late = 0;
  auto gone = std::make_unique<QObject>();
  whenGuiMapServerReachable(gone.get(), [&late](const map::MapServerRestConfiguration&) { ++late; });
  gone.reset();
  QElapsedTimer timer;
  timer.start();
  while (seen.isEmpty() && timer.elapsed() < 5000) {
    QCoreApplication::processEvents();
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(seen, QStringLiteral("http://127.0.0.1:9000"));
  EXPECT_EQ(late, 0);
  EXPECT_THROW(whenGuiMapServerReachable(receiver.get(), {}), std::bad_function_call);
}

// The tests' map server keeps every built-in provider as it is but its template, which names
// 127.0.0.1 and the provider's id, so no window under test reaches a provider's host.
TEST(GuiMapServerTransport, TheTestsMapServerPointsEveryBuiltInProviderAtTheLoopback) {
  const map_server::StandaloneMapSettings settings =
      velto::test::loopbackMapSettings(4321, QStringLiteral("/cache"));
  const QList<map_server::MapProvider> builtIn = map_server::defaultMapProviders();
  ASSERT_EQ(settings.providers.size(), builtIn.size());
  EXPECT_EQ(settings.cacheRoot, QStringLiteral("/cache"));
  // The terrain store keeps its cache there too and asks its GLO-30 cells from the loopback.
  EXPECT_EQ(settings.terrainCacheRoot, QStringLiteral("/cache"));
  EXPECT_EQ(QUrl(settings.copernicusSourceUrl).host(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(QUrl(settings.copernicusSourceUrl).port(), 4321);
  for (qsizetype i = 0; i < builtIn.size(); ++i) {
    map_server::MapProvider provider = settings.providers[i];
    const QUrl url(provider.url.replace(QStringLiteral("{z}"), QStringLiteral("3"))
                       .replace(QStringLiteral("{x}"), QStringLiteral("1"))
                       .replace(QStringLiteral("{y}"), QStringLiteral("2")));
    EXPECT_EQ(url.host(), QStringLiteral("127.0.0.1")) << builtIn[i].name.toStdString();
    EXPECT_EQ(url.port(), 4321);
    EXPECT_EQ(url.path(), QStringLiteral("/%1/3/1/2.png").arg(builtIn[i].id));
    provider.url = builtIn[i].url;
    EXPECT_EQ(provider, builtIn[i]) << "only the template differs";
  }
}

}  // namespace
}  // namespace velto::app
