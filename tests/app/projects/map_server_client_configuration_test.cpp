#include <velto/app/projects_client/map_server_client_configuration.h>

#include "disk_gui_store.h"
#include "settings_test_support.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <memory>

namespace velto::app {
namespace {

using test::DiskGuiStore;
using test::with;
using velto::test::LogCapture;

QJsonObject mapRecord(const QString& baseUrl, int position = 0) {
  return QJsonObject{{"connection_version", 1}, {"service_type", "map-server"},
                     {"position", position},    {"base_url", baseUrl},
                     {"api_key", "  key-1  "},  {"delete_api_key", "delete-1"}};
}

TEST(MapServerClientConfigurationLoad, SelectsAndReadsTheRecord) {
  const MapServerClientConfiguration defaults;
  const QJsonObject wireGuardNoId{{"type", "wireguard"}};
  struct Case {
    const char* what;
    std::vector<QJsonObject> records;
    QString baseUrl;
    QString wireGuard;
    const char* log;  // a line the load writes
  };
  const std::vector<Case> cases = {
      {"an empty collection", {}, defaults.baseUrl, {}, "No stored map server connection; using"},
      {"the lowest position wins",
       {mapRecord("http://three:1", 3), mapRecord("http://one:1", 1)},
       "http://one:1",
       {},
       "Loaded map server connection:"},
      {"another version",
       {with(mapRecord("http://a:1"), "connection_version", 2)},
       defaults.baseUrl,
       {},
       "No stored map server connection"},
      {"a version given as text",
       {with(mapRecord("http://a:1"), "connection_version", "1")},
       defaults.baseUrl,
       {},
       "No stored map server connection"},
      {"the service in another case",
       {with(mapRecord("http://a:1"), "service_type", "Map-Server")},
       defaults.baseUrl,
       {},
       "No stored map server connection"},
      {"database profiles are not the record",
       {QJsonObject{{"connection_version", 1}, {"service_type", "zofta"}, {"base_url", "http://db:1"}}},
       defaults.baseUrl,
       {},
       "No stored map server connection"},
      {"a tunnel",
       {with(mapRecord(" http://a:1 "), "transport",
             QJsonObject{{"type", "wireguard"}, {"profile_id", " wg "}})},
       "http://a:1",
       "wg",
       "Loaded map server connection:"},
      {"a tunnel without a profile",
       {with(mapRecord("http://a:1"), "transport", wireGuardNoId)},
       {},
       {},
       "unsupported transport; the map server is disabled"},
      {"a tunnel with a blank profile",
       {with(mapRecord("http://a:1"), "transport", QJsonObject{{"type", "wireguard"}, {"profile_id", "  "}})},
       {},
       {},
       "unsupported transport"},
      {"another transport",
       {with(mapRecord("http://a:1"), "transport", QJsonObject{{"type", ""}})},
       {},
       {},
       "unsupported transport"},
      {"direct ignores a profile id",
       {with(mapRecord("http://a:1"), "transport", QJsonObject{{"type", "direct"}, {"profile_id", "wg"}})},
       "http://a:1",
       {},
       "Loaded map server connection:"},
      {"no base URL",
       {with(mapRecord("http://a:1"), "base_url", QJsonValue::Null)},
       {},
       {},
       "Stored map server connection has no base URL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DiskGuiStore store;
    store.seed(c.records);
    LogCapture log;
    const MapServerClientConfiguration loaded = readMapServerClientConfiguration();
    EXPECT_EQ(loaded.baseUrl, c.baseUrl);
    EXPECT_EQ(loaded.wireGuardProfileId, c.wireGuard);
    if (!c.records.empty()) {
      EXPECT_EQ(loaded.apiKey, c.baseUrl == defaults.baseUrl ? QByteArray() : QByteArray("key-1"));
    }
    EXPECT_TRUE(log.contains(QtInfoMsg, c.log) || log.contains(QtCriticalMsg, c.log))
        << log.all().toStdString();
  }
}

TEST(MapServerClientConfigurationLoad, EqualPositionsGoToTheLowerObjectId) {
  DiskGuiStore store;
  const std::string a = store.seed(mapRecord("http://a:1", 2));
  const std::string b = store.seed(mapRecord("http://b:1", 2));
  EXPECT_EQ(readMapServerClientConfiguration().baseUrl, a < b ? "http://a:1" : "http://b:1");
}

TEST(MapServerClientConfigurationSave, WritesOneRecordTrimmedAndTellsObserversOfChanges) {
  DiskGuiStore store;
  const std::string other = store.seed(mapRecord("http://other:1", 3));
  const std::string selected = store.seed(mapRecord("http://selected:1", 1));
  const std::string database =
      store.seed(QJsonObject{{"connection_version", 1}, {"service_type", "zofta"}, {"name", "Db"}});
  const auto before = store.revisions();
  EXPECT_EQ(mapServerClientConfiguration().baseUrl.isEmpty(), false);  // the cache is loaded before the save
  int notified = 0;
  QObject receiver;
  onMapServerClientConfigurationChanged(&receiver, [&] { ++notified; });

  MapServerClientConfiguration wanted;
  wanted.baseUrl = QStringLiteral("  https://maps.example:8443  ");
  wanted.apiKey = " api ";
  wanted.deleteApiKey = "del ";
  wanted.wireGuardProfileId = QStringLiteral("   ");
  ASSERT_TRUE(saveMapServerClientConfiguration(wanted));
  const auto after = store.revisions();
  EXPECT_NE(after.at(selected), before.at(selected));
  EXPECT_EQ(after.at(other), before.at(other));
  EXPECT_EQ(after.at(database), before.at(database));
  EXPECT_EQ(store.payloads().at(selected),
            R"({"api_key":"api","base_url":"https://maps.example:8443","connection_version":1,)"
            R"("delete_api_key":"del","name":"Map server","position":0,"service_type":"map-server",)"
            R"("transport":{"type":"direct"}})");
  const MapServerClientConfiguration& cached = mapServerClientConfiguration();
  EXPECT_EQ(cached.baseUrl, "https://maps.example:8443");
  EXPECT_EQ(cached.apiKey, "api");
  EXPECT_EQ(cached.wireGuardProfileId, "");
  EXPECT_EQ(notified, 1);

  // The same record again: nothing written, nobody told.
  ASSERT_TRUE(saveMapServerClientConfiguration(wanted));
  EXPECT_EQ(store.revisions(), after);
  EXPECT_EQ(notified, 1);

  wanted.wireGuardProfileId = QStringLiteral(" wg-2 ");
  ASSERT_TRUE(saveMapServerClientConfiguration(wanted));
  EXPECT_NE(store.payloads().at(selected).find(R"("transport":{"profile_id":"wg-2","type":"wireguard"})"),
            std::string::npos);
  EXPECT_EQ(mapServerClientConfiguration().wireGuardProfileId, "wg-2");
  EXPECT_EQ(notified, 2);

  reconnectMapServerClients();
  EXPECT_EQ(notified, 3);
}

TEST(MapServerClientConfigurationSave, TheFirstSaveCreatesTheRecordAndFailuresChangeNothing) {
  DiskGuiStore store;
  MapServerClientConfiguration wanted;
  wanted.baseUrl = QStringLiteral("http://first.example:81");
  ASSERT_TRUE(saveMapServerClientConfiguration(wanted));
  EXPECT_EQ(store.revisions().size(), 1u);
  EXPECT_EQ(mapServerClientConfiguration().baseUrl, "http://first.example:81");

  // A lock that cannot be had: the store, the cache and the observers stay as they were.
  auto held = store.collection().store().lock();
  ASSERT_TRUE(held.ok());
  int notified = 0;
  QObject receiver;
  onMapServerClientConfigurationChanged(&receiver, [&] { ++notified; });
  LogCapture log;
  wanted.baseUrl = QStringLiteral("http://second.example:82");
  EXPECT_FALSE(saveMapServerClientConfiguration(wanted));
  EXPECT_TRUE(log.contains(QtWarningMsg, "Unable to save the map server connection:"));
  EXPECT_EQ(mapServerClientConfiguration().baseUrl, "http://first.example:81");
  EXPECT_EQ(notified, 0);
}

TEST(MapServerClientConfigurationObservers, DeadReceiversAreNeverCalled) {
  DiskGuiStore store;
  QStringList calls;
  auto first = std::make_unique<QObject>();
  auto second = std::make_unique<QObject>();
  {
    QObject gone;
    onMapServerClientConfigurationChanged(&gone, [&] { calls << "gone"; });
  }
  onMapServerClientConfigurationChanged(nullptr, [&] { calls << "null"; });
  onMapServerClientConfigurationChanged(first.get(), [&] {
    calls << "first";
    second.reset();  // destroyed by an earlier callback of the same round
  });
  onMapServerClientConfigurationChanged(second.get(), [&] { calls << "second"; });
  reconnectMapServerClients();
  EXPECT_EQ(calls, QStringList{"first"});
}

TEST(MapServerClientConfigurationLog, NoKeyOrUrlPasswordReachesTheLog) {
  DiskGuiStore store;
  LogCapture log;
  MapServerClientConfiguration wanted;
  wanted.baseUrl = QStringLiteral("http://user:url-secret@maps.example:8080/tiles");
  wanted.apiKey = "api-secret";
  wanted.deleteApiKey = "delete-secret";
  ASSERT_TRUE(saveMapServerClientConfiguration(wanted));
  EXPECT_EQ(readMapServerClientConfiguration().baseUrl, wanted.baseUrl);
  EXPECT_TRUE(log.contains(QtInfoMsg, "Loaded map server connection: \"http://maps.example:8080/tiles\""))
      << log.all().toStdString();
  for (const char* secret : {"url-secret", "user:", "api-secret", "delete-secret"}) {
    EXPECT_FALSE(log.all().contains(QString::fromLatin1(secret))) << secret;
  }
}

}  // namespace
}  // namespace velto::app
