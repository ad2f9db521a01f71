// The map settings holder over a scratch settings store: its five settings states with the
// cascade each one hands to the tunnels, the catalogue store and the override saves, and the
// reload and tunnel signals that change nothing when nothing changed.

#include <velto/map_server/map_upstream_tunnels.h>
#include <velto/map_server/provider_catalog.h>
#include <velto/map_server/settings_repository.h>
#include <velto/map_server/standalone_map_provider_catalog_bridge.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "map_settings_test_support.h"
#include "qt_printers.h"

namespace velto::map_server {
namespace {

using test::MapSettingsScratch;

// The one provider id shared by the stored catalogue and by the override maps further down, so an
// override saved under it applies to the provider the bridge offers.
const QString bridgeProviderId = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

// Held as a function-local static because the message handler is a plain function pointer: its
// lambda can capture nothing and has to reach the lists through static storage.
QStringList& bridgeCriticalLines() {
  static QStringList lines;
  return lines;
}

QStringList& bridgeLogLines() {
  static QStringList lines;
  return lines;
}

// The lines logged while it lives, all and the critical ones.
class BridgeLogCapture {
public:
  // Empties both lists before installing the handler, so each capture counts only its own lines.
  // The handler does not pass messages on to the previous one, so they are recorded but not
  // printed while the capture lives.
  BridgeLogCapture() {
    bridgeCriticalLines().clear();
    bridgeLogLines().clear();
    previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      bridgeLogLines().append(text);
      if (type == QtCriticalMsg) {
        bridgeCriticalLines().append(text);
      }
    });
  }
  // Puts back the handler that was in place before. The lists are left filled until the next
  // capture clears them.
  ~BridgeLogCapture() { qInstallMessageHandler(previous_); }

private:
  QtMessageHandler previous_ = nullptr;
};

// The cascade every fixture starts from. Quality 40, the upstream name and its key are fixed
// values that later tests look for: "north" is used as a route target, and "bridge-key" is
// searched for in the log.
MapCascadeConfig bridgeStoredCascade() {
  MapCascadeConfig cascade;
  cascade.poorInternetMode = true;
  cascade.jpegQuality = 40;
  MapCascadeUpstream upstream;
  upstream.name = QStringLiteral("north");
  upstream.url = QUrl(QStringLiteral("http://127.0.0.1:1"));
  upstream.apiKey = "bridge-key";
  cascade.upstreams = {upstream};
  return cascade;
}

MapProvider bridgeLocalProvider() {
  MapProvider provider;
  provider.id = bridgeProviderId;
  provider.name = QStringLiteral("Local");
  provider.url = QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png");
  return provider;
}

// A scratch store with every record written, then the named damage done.
class BridgeFixture {
public:
  // Both saves pass an empty revision because no record exists yet. The checks are EXPECT, not
  // ASSERT, since a fatal assertion returns from its function and cannot be used in a constructor.
  // The repository closes at the end of the body, before make() opens its own.
  BridgeFixture() {
    auto repository = scratch_.open();
    EXPECT_TRUE(repository->saveProviders({bridgeLocalProvider()}, QString(), nullptr, nullptr));
    EXPECT_TRUE(repository->saveCascade(bridgeStoredCascade(), QString(), nullptr, nullptr));
  }

  const MapSettingsScratch& scratch() const { return scratch_; }

  // Builds a bridge over this fixture. Without an opener it opens the current user's
  // "standalone-map" store, which must be the one the scratch object writes, or planted damage
  // would not show. The bridge is given a pointer to the fixture's tunnels, so the fixture has to
  // outlive it; the tests declare it first for that reason.
  std::unique_ptr<StandaloneMapProviderCatalogBridge> make(
      std::function<std::unique_ptr<SettingsRepository>(QString*)> open = {}) {
    StandaloneMapSettingsBridgeOptions options;
    options.openRepository = open ? std::move(open) : [](QString* error) {
      return SettingsRepository::openForCurrentUser(QStringLiteral("standalone-map"), error);
    };
    options.tunnels = &tunnels_;
    options.cacheDirectory = cache_.path();
    return std::make_unique<StandaloneMapProviderCatalogBridge>(nullptr, options);
  }

  MapUpstreamTunnels& tunnels() { return tunnels_; }

private:
  MapSettingsScratch scratch_;
  QTemporaryDir cache_;
  MapUpstreamTunnels tunnels_;
};

// Works on its own copy and leaves the other settings alone. With (stored, true, false) the
// upstream list becomes empty while quality 40, poor internet mode and the direct fetch setting
// stay as stored.
MapCascadeConfig bridgeWithout(MapCascadeConfig config, bool upstreams, bool directFetch) {
  if (upstreams) {
    config.upstreams.clear();
  }
  if (directFetch) {
    config.allowDirectFetch = false;
  }
  return config;
}

struct BridgeStateCase {
  const char* name;
  const char* damaged;  // collection given a second object; empty: none
  // Expected from the bridge's own cascade, from the tunnels and from the resolved cascade alike.
  MapCascadeConfig expectedCascade;
  // Also the expected result of storeCatalog, so a state that reports itself read-only must refuse
  // the write too.
  bool writable;
  bool catalogueFallback;
  const char* logged;  // the critical line's text; empty: none
};

TEST(StandaloneMapSettingsBridgeTest, SettingsStatesRestrictTheCascade) {
  const MapCascadeConfig stored = bridgeStoredCascade();
  const char* damaged = "MAP configuration collection is damaged or ambiguous";
  // Damage to the catalogue leaves the cascade as stored. A broken cascade falls back to defaults
  // with upstreams and direct fetching off. Broken inherited overrides or routes remove only the
  // upstreams, while broken acquisition modes remove direct fetching as well.
  const std::vector<BridgeStateCase> cases = {
      {"complete", "", stored, true, false, ""},
      {"catalogue fallback", "providers", stored, false, true, "Invalid embedded MAP provider catalog:"},
      {"cascade fallback", "cascade", bridgeWithout(MapCascadeConfig(), true, true), false, false,
       "Invalid MAP cascade settings:"},
      {"inherited overrides broken", "inherited-provider-overrides", bridgeWithout(stored, true, false),
       false, false, "Invalid inherited MAP overrides:"},
      {"acquisition modes broken", "provider-acquisition-modes", bridgeWithout(stored, true, true), false,
       false, "Invalid MAP provider acquisition modes:"},
      {"routes broken", "provider-upstream-routes", bridgeWithout(stored, true, false), false, false,
       "Invalid MAP provider routes:"},
  };
  for (const BridgeStateCase& row : cases) {
    SCOPED_TRACE(row.name);
    BridgeFixture fixture;
    // Planted twice because the fixture writes only the providers and the cascade. For the three
    // override collections a single plant would be the only object, and the case needs at least
    // two.
    if (*row.damaged != '\0') {
      fixture.scratch().plant(row.damaged, "{\"version\":1}");
      fixture.scratch().plant(row.damaged, "{\"version\":1}");
    }
    BridgeLogCapture log;
    auto bridge = fixture.make();
    EXPECT_EQ(bridge->cascade(), row.expectedCascade);
    // The tunnels got the restricted cascade, and it came back as the reachable one.
    EXPECT_EQ(fixture.tunnels().resolved(), row.expectedCascade);
    EXPECT_EQ(bridge->resolvedCascade(), row.expectedCascade);
    EXPECT_EQ(bridge->settingsWritable(), row.writable);
    // Holds in the damaged rows as well: the store did open, which sets these states apart from
    // having no store at all.
    EXPECT_TRUE(bridge->settingsAvailable());
    if (*row.logged == '\0') {
      EXPECT_TRUE(bridgeCriticalLines().isEmpty()) << bridgeCriticalLines().join('|').toStdString();
      EXPECT_TRUE(bridge->loadError().isEmpty());
    } else {
      // Compares the whole list, so exactly one critical line is allowed, made of the row's
      // prefix, a space and the damage text. loadError() carries the damage text without the
      // prefix.
      EXPECT_EQ(bridgeCriticalLines(), QStringList{QString::fromLatin1(row.logged) + ' ' + damaged});
      EXPECT_EQ(bridge->loadError(), QString::fromLatin1(damaged));
    }
    QList<MapProvider> offered = bridge->availableProviders();
    if (row.catalogueFallback) {
      // The size is checked first because the loop below would pass on an empty list.
      ASSERT_EQ(offered.size(), 4);
      for (const MapProvider& provider : offered) {
        EXPECT_FALSE(provider.remoteFetchEnabled);
      }
    } else {
      // A broken cascade or override leaves the offered catalogue as stored; the restriction lies
      // in the cascade, not in the provider list.
      EXPECT_EQ(offered, QList<MapProvider>{bridgeLocalProvider()});
    }
    EXPECT_EQ(bridge->catalogJson(), encodeProviderCatalog(offered));

    // Only a complete state takes a new catalogue; a refusal names why.
    QSignalSpy changed(bridge.get(), &StandaloneMapProviderCatalogBridge::providersChanged);
    MapProvider renamed = bridgeLocalProvider();
    renamed.name = QStringLiteral("Renamed");
    QString error;
    EXPECT_EQ(bridge->storeCatalog(encodeProviderCatalog({renamed}), &error), row.writable);
    if (row.writable) {
      EXPECT_EQ(changed.count(), 1);
      EXPECT_EQ(bridge->availableProviders(), QList<MapProvider>{renamed});
      // Read back through a separately opened repository, which shows that the new catalogue
      // reached the store and not just the bridge's memory.
      QList<MapProvider> read;
      ASSERT_TRUE(fixture.scratch().open()->readProviders(&read, nullptr, nullptr));
      EXPECT_EQ(read, QList<MapProvider>{renamed});
    } else {
      EXPECT_EQ(error, QString::fromLatin1(damaged));
      EXPECT_EQ(changed.count(), 0);
    }
    // A reload keeps the restriction of broken overrides.
    EXPECT_EQ(bridge->reloadCascade(&error), std::string(row.damaged) != "cascade");
    EXPECT_EQ(bridge->cascade(), row.expectedCascade);
    // The upstream's key, read, applied and fetched with, is in no log line.
    QTest::qWait(50);
    for (const QString& line : bridgeLogLines()) {
      EXPECT_FALSE(line.contains(QStringLiteral("bridge-key"))) << line.toStdString();
    }
  }
}

TEST(StandaloneMapSettingsBridgeTest, NoStoreOffersDefaultsWithoutFetchingAndRefusesWrites) {
  // Runs once with an error text from the opener and once with an empty one, where each operation
  // has to supply its own wording.
  for (const char* message : {"Cannot open the store", ""}) {
    SCOPED_TRACE(message);
    BridgeFixture fixture;
    BridgeLogCapture log;
    const QString text = QString::fromLatin1(message);
    // The opener reports the text and returns null, so the records written by the fixture are
    // never reached and the cascade expected below is built from defaults, not from the stored
    // one.
    auto bridge = fixture.make([text](QString* error) {
      *error = text;
      return std::unique_ptr<SettingsRepository>();
    });
    EXPECT_FALSE(bridge->settingsAvailable());
    EXPECT_FALSE(bridge->settingsWritable());
    EXPECT_EQ(bridge->cascade(), bridgeWithout(MapCascadeConfig(), true, true));
    EXPECT_EQ(fixture.tunnels().resolved(), bridgeWithout(MapCascadeConfig(), true, true));
    QList<MapProvider> defaults = defaultMapProviders();
    for (MapProvider& provider : defaults) {
      provider.remoteFetchEnabled = false;
    }
    EXPECT_EQ(bridge->catalogJson(), encodeProviderCatalog(defaults));
    EXPECT_EQ(bridge->availableProviders(), defaults);
    QString error;
    EXPECT_FALSE(bridge->storeCatalog(encodeProviderCatalog({bridgeLocalProvider()}), &error));
    EXPECT_EQ(error, text.isEmpty() ? QStringLiteral("MAP provider repository unavailable") : text);
    EXPECT_FALSE(bridge->reloadCascade(&error));
    EXPECT_EQ(error, text.isEmpty() ? QStringLiteral("MAP settings repository unavailable") : text);
    // Unlike the two calls above, this refusal has the same text whether or not the opener gave a
    // reason.
    EXPECT_FALSE(bridge->saveDisabledInheritedProviders({bridgeProviderId}, &error));
    EXPECT_EQ(error, QStringLiteral("MAP settings unavailable"));
    // One critical line covers the missing store, although the cascade could not be read either.
    // With an empty text the line still ends in a colon and a space.
    EXPECT_EQ(bridgeCriticalLines(),
              QStringList{QStringLiteral("Invalid embedded MAP provider catalog: ") + text});
    // The API answers without a store too (its writes are refused as above).
    EXPECT_FALSE(bridge->catalogServer().baseUrl.isEmpty());
    EXPECT_EQ(bridge->catalogServer().apiKey.size(), 36);
  }
}

TEST(StandaloneMapSettingsBridgeTest, ReloadAndTunnelSignalsChangeOnlyWhatChanged) {
  BridgeFixture fixture;
  auto bridge = fixture.make();
  // Attached after construction, so signals from the first load are not counted.
  QSignalSpy cascadeChanged(bridge.get(), &StandaloneMapProviderCatalogBridge::cascadeChanged);
  QString error;
  EXPECT_TRUE(bridge->reloadCascade(&error));
  emit fixture.tunnels().resolvedChanged();
  EXPECT_EQ(cascadeChanged.count(), 0);

  // A saved change is taken over by the next reload, once.
  auto repository = fixture.scratch().open();
  MapCascadeConfig stored;
  QString revision;
  ASSERT_TRUE(repository->readCascade(&stored, &revision, nullptr));
  // Changes quality from 40 to 90 and keeps the rest, so the comparison with the whole stored
  // cascade below also covers the upstream.
  stored.jpegQuality = 90;
  ASSERT_TRUE(repository->saveCascade(stored, revision, &revision, nullptr));
  EXPECT_TRUE(bridge->reloadCascade(&error));
  EXPECT_EQ(cascadeChanged.count(), 1);
  EXPECT_EQ(bridge->cascade().jpegQuality, 90);
  EXPECT_EQ(bridge->resolvedCascade(), stored);
  EXPECT_TRUE(bridge->reloadCascade(&error));
  EXPECT_EQ(cascadeChanged.count(), 1);

  // An unreadable stored cascade keeps the one in force.
  fixture.scratch().plant("cascade", "{\"version\":1}");
  // One plant is enough here, since the saved cascade is already the first object in the
  // collection.
  EXPECT_FALSE(bridge->reloadCascade(&error));
  EXPECT_EQ(error, QStringLiteral("MAP configuration collection is damaged or ambiguous"));
  EXPECT_EQ(bridge->cascade().jpegQuality, 90);
}

TEST(StandaloneMapSettingsBridgeTest, OverrideSavesStoreThenApply) {
  BridgeFixture fixture;
  auto bridge = fixture.make();
  QString error;
  ASSERT_TRUE(bridge->saveAcquisitionModes({{bridgeProviderId, MapProviderAcquisitionMode::Cascade}}, &error))
      << error.toStdString();
  EXPECT_EQ(bridge->available().front().acquisitionMode, MapProviderAcquisitionMode::Cascade);
  // Saving an empty map removes the override, and the provider goes back to Automatic. It also
  // leaves the bridge with the empty map that the conflict check at the end relies on.
  ASSERT_TRUE(bridge->saveAcquisitionModes({}, &error));
  EXPECT_EQ(bridge->available().front().acquisitionMode, MapProviderAcquisitionMode::Automatic);
  ASSERT_TRUE(bridge->saveUpstreamRoutes({{bridgeProviderId, {QStringLiteral("north")}}}, &error));
  EXPECT_EQ(bridge->upstreamRoutes().value(bridgeProviderId), QStringList{QStringLiteral("north")});
  ASSERT_TRUE(bridge->saveDisabledInheritedProviders({bridgeProviderId}, &error));
  EXPECT_EQ(bridge->disabledInheritedProviders(), QSet<QString>{bridgeProviderId});

  // Someone else saved meanwhile: the save conflicts and nothing changes in memory.
  auto repository = fixture.scratch().open();
  QHash<QString, MapProviderAcquisitionMode> modes;
  QString revision;
  // The second writer reads the current revision so that its own save succeeds. That save moves
  // the store past the revision the bridge last saw.
  ASSERT_TRUE(repository->readProviderAcquisitionModes(&modes, &revision, nullptr));
  ASSERT_TRUE(repository->saveProviderAcquisitionModes(
      {{bridgeProviderId, MapProviderAcquisitionMode::Direct}}, revision, nullptr, nullptr));
  EXPECT_FALSE(
      bridge->saveAcquisitionModes({{bridgeProviderId, MapProviderAcquisitionMode::Cascade}}, &error));
  EXPECT_EQ(error, QStringLiteral("MAP configuration revision conflict"));
  // Still the empty map from the bridge's last successful save: neither the other writer's Direct
  // nor the refused Cascade has been taken over.
  EXPECT_TRUE(bridge->acquisitionModes().isEmpty());
  EXPECT_EQ(bridge->available().front().acquisitionMode, MapProviderAcquisitionMode::Automatic);
}

}  // namespace
}  // namespace velto::map_server
