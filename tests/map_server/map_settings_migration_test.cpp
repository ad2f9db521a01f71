// Carrying older GUI preferences over into the map settings, over prepared GUI stores: which
// envelopes are read, what is written, and what stops the open.

#include <velto/map_server/settings_repository.h>

#include <QFileInfo>

#include <gtest/gtest.h>

#include "map_settings_test_support.h"
#include "qt_printers.h"

namespace velto::map_server {
namespace {

using test::MapSettingsScratch;

const std::string migrationCascadeValues =
    "{\"version\":1,\"allow_direct_fetch\":false,\"poor_internet_mode\":true,\"jpeg_quality\":60,"
    "\"upstreams\":[{\"name\":\"north\",\"url\":\"http://127.0.0.1:9\",\"api_key\":\"k\"}]}";
const std::string migrationProviderValues =
    "{\"version\":1,\"providers\":[{\"id\":\"0F8FAD5B-D9CB-469F-A165-70867728950E\",\"name\":\"Legacy\","
    "\"url\":\"https://t.example/{z}/{x}/{y}.png\",\"minimum_zoom\":0,\"maximum_zoom\":18}]}";

std::string migrationEnvelope(const std::string& group, const std::string& values,
                              const std::string& version = "1") {
  return "{\"group\":" + group + ",\"preferences_version\":" + version + ",\"values\":" + values + "}";
}

struct MigrationCase {
  const char* name;
  bool cascadeStored;
  bool providersStored;
  std::vector<std::string> envelopes;
  bool unreadableEntry;
  const char* message;  // empty: the open succeeds
  bool cascadeWritten;
  bool providersWritten;
};

TEST(MapSettingsMigrationTest, LegacyPreferenceTable) {
  const std::string cascade = migrationEnvelope("\"embedded_map_cascade\"", migrationCascadeValues);
  const std::string providers = migrationEnvelope("\"embedded_map_providers\"", migrationProviderValues);
  const std::string duplicateNames =
      "{\"version\":1,\"allow_direct_fetch\":true,\"poor_internet_mode\":false,\"jpeg_quality\":75,"
      "\"upstreams\":["
      "{\"name\":\"a\",\"url\":\"http://h\",\"api_key\":\"\"},{\"name\":\"a\",\"url\":\"http://"
      "i\",\"api_key\":\"\"}]}";
  const std::string other = migrationEnvelope("\"map_view\"", "{\"zoom\":3}");
  const std::vector<MigrationCase> cases = {
      {"both stored: preferences never read", true, true, {"{\"group\":\"x\"}"}, true, "", false, false},
      {"fresh install without legacy groups", false, false, {other}, false, "", false, false},
      {"both groups carried over", false, false, {other, cascade, providers}, false, "", true, true},
      {"only the cascade group", false, false, {cascade}, false, "", true, false},
      {"only the provider record missing", true, false, {cascade, providers}, false, "", false, true},
      {"version 1.0",
       false,
       false,
       {migrationEnvelope("\"embedded_map_cascade\"", migrationCascadeValues, "1.0")},
       false,
       "",
       true,
       false},
      {"group that is a number is skipped",
       false,
       false,
       {migrationEnvelope("7", "[]")},
       false,
       "",
       false,
       false},
      {"other group's envelope is checked only for being an object",
       false,
       false,
       {migrationEnvelope("\"map_view\"", "3", "9")},
       false,
       "",
       false,
       false},
      {"version 2 of the group whose record is stored",
       true,
       false,
       {migrationEnvelope("\"embedded_map_cascade\"", migrationCascadeValues, "2")},
       false,
       "Invalid legacy MAP preference envelope",
       false,
       false},
      {"values not an object",
       false,
       false,
       {migrationEnvelope("\"embedded_map_providers\"", "[]")},
       false,
       "Invalid legacy MAP preference envelope",
       false,
       false},
      {"two provider envelopes",
       false,
       false,
       {providers, providers},
       false,
       "Duplicate legacy MAP configuration records",
       false,
       false},
      {"invalid legacy cascade writes nothing",
       false,
       false,
       {migrationEnvelope("\"embedded_map_cascade\"", duplicateNames), providers},
       false,
       "Invalid or duplicate MAP upstream name",
       false,
       false},
      {"invalid legacy provider list writes nothing",
       false,
       false,
       {cascade, migrationEnvelope("\"embedded_map_providers\"", "{\"version\":2,\"providers\":[]}")},
       false,
       "Invalid MAP provider catalog record",
       false,
       false},
      {"unreadable preference entry",
       false,
       true,
       {cascade},
       true,
       "Damaged GUI preferences prevent MAP migration",
       false,
       false},
  };
  for (const MigrationCase& row : cases) {
    SCOPED_TRACE(row.name);
    MapSettingsScratch scratch;
    if (row.cascadeStored || row.providersStored) {
      auto repository = scratch.open();
      if (row.cascadeStored) {
        ASSERT_TRUE(repository->saveCascade(MapCascadeConfig(), QString(), nullptr, nullptr));
      }
      if (row.providersStored) {
        ASSERT_TRUE(repository->saveProviders(defaultMapProviders(), QString(), nullptr, nullptr));
      }
    }
    if (!row.envelopes.empty() || row.unreadableEntry) {
      const config::OwnerStore gui = scratch.rawGui();
      const config::ObjectCollection preferences = gui.collection("preferences").value();
      for (const std::string& envelope : row.envelopes) {
        ASSERT_TRUE(preferences.create(envelope)) << envelope;
      }
      if (row.unreadableEntry) {
        QFile file(scratch.guiFolder() + QStringLiteral("/preferences/not-an-object.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{}");
      }
    }
    const std::optional<std::string> cascadeBefore = scratch.storedPayload("cascade");
    const std::optional<std::string> providersBefore = scratch.storedPayload("providers");

    // With both records stored the GUI store must not be touched: its lock is held meanwhile, so
    // opening it would wait and fail.
    std::optional<config::OwnerSession> guiLock;
    if (row.cascadeStored && row.providersStored) {
      guiLock.emplace(scratch.rawGui().lock().value());
    }
    QString error = QStringLiteral("previous");
    auto repository = SettingsRepository::openStandaloneForCurrentUser(&error);
    guiLock.reset();
    EXPECT_EQ(bool(repository), *row.message == '\0');
    EXPECT_EQ(error, QString::fromLatin1(row.message));

    const std::optional<std::string> cascadeAfter = scratch.storedPayload("cascade");
    const std::optional<std::string> providersAfter = scratch.storedPayload("providers");
    if (row.cascadeWritten) {
      EXPECT_FALSE(cascadeBefore);
      ASSERT_TRUE(cascadeAfter);
      EXPECT_EQ(
          *cascadeAfter,
          "{\"allow_direct_fetch\":false,\"jpeg_quality\":60,\"poor_internet_mode\":true,\"upstreams\":[{"
          "\"api_key\":\"k\",\"name\":\"north\",\"url\":\"http://127.0.0.1:9\"}],\"version\":1}");
    } else {
      EXPECT_EQ(cascadeAfter, cascadeBefore);
    }
    if (row.providersWritten) {
      EXPECT_FALSE(providersBefore);
      ASSERT_TRUE(repository);
      QList<MapProvider> read;
      ASSERT_TRUE(repository->readProviders(&read, nullptr, nullptr));
      ASSERT_EQ(read.size(), 1);
      EXPECT_EQ(read.front().id, QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
      EXPECT_EQ(read.front().maximumZoom, 18);
    } else {
      EXPECT_EQ(providersAfter, providersBefore);
    }
  }
}

TEST(MapSettingsMigrationTest, RepeatsWhileARecordIsMissingAndStopsOnAnUnreadableRecord) {
  MapSettingsScratch scratch;
  ASSERT_TRUE(SettingsRepository::openStandaloneForCurrentUser());
  // The legacy group appearing later is still carried over: nothing marks the search as done.
  ASSERT_TRUE(scratch.rawGui()
                  .collection("preferences")
                  .value()
                  .create(migrationEnvelope("\"embedded_map_cascade\"", migrationCascadeValues)));
  auto repository = SettingsRepository::openStandaloneForCurrentUser();
  ASSERT_TRUE(repository);
  MapCascadeConfig cascade;
  QString revision;
  ASSERT_TRUE(repository->readCascade(&cascade, &revision, nullptr));
  EXPECT_EQ(cascade.jpegQuality, 60);
  EXPECT_FALSE(revision.isEmpty());
  repository.reset();

  // A stored record its reader refuses keeps the standalone settings closed.
  MapSettingsScratch broken;
  broken.plant("providers", "{\"version\":1,\"providers\":[7]}");
  QString error;
  EXPECT_FALSE(SettingsRepository::openStandaloneForCurrentUser(&error));
  EXPECT_EQ(error, QStringLiteral("MAP provider must be an object"));
  // Opened without the migration, the other records stay usable.
  EXPECT_TRUE(SettingsRepository::openForCurrentUser(QStringLiteral("standalone-map"), &error));
}

}  // namespace
}  // namespace velto::map_server
