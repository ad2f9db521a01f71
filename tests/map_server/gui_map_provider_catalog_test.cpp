// The process-wide catalogue and directory exist once per process, so this program holds one test
// that walks their life from the first call on.

#include <velto/config/gui_preferences.h>
#include <velto/map_server/gui_map_provider_catalog.h>
#include <velto/map_server/provider_catalog_loopback_api.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "provider_catalog_api_test_support.h"
#include "qt_printers.h"
#include "settings_test_support.h"

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace {

using namespace velto::map_server;
using velto::config::GuiPreferences;
using velto::map_server::test::FakeCatalogBackend;
using velto::map_server::test::spinUntil;

const QString kSingletonNear = QStringLiteral("0b0e7f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b");
const QString kSingletonFar = QStringLiteral("1b0e7f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b");

TEST(GuiMapProviderCatalogSingletons, AreBuiltOnceWiredToTheApiAndKeepFallbacksInThePreferences) {
  velto::test::useMemoryGuiStore();
  ASSERT_TRUE(GuiPreferences::update(QStringLiteral("map_provider_fallback"),
                                     QJsonObject{{kSingletonNear, kSingletonFar},
                                                 {QStringLiteral("empty"), QString()},
                                                 {QStringLiteral("number"), 3},
                                                 {QStringLiteral("object"), QJsonObject{{"a", "b"}}}}));

  static FakeCatalogBackend backend;
  backend.catalogBody = R"({"providers":[{"id":")" + kSingletonNear.toUtf8() +
                        R"(","name":"near","maximum_zoom":15},)" + R"({"id":")" + kSingletonFar.toUtf8() +
                        R"(","name":"far","maximum_zoom":19}]})";
  backend.availableBody = R"({"providers":[]})";
  static ProviderCatalogLoopbackApi api(backend);
  ASSERT_TRUE(api.listen());
  int serverAsked = 0;
  std::vector<std::pair<QPointer<QObject>, std::function<void()>>> listeners;
  setGuiMapProviderCatalogSource({[&] {
                                    ++serverAsked;
                                    return api.catalogServer();
                                  },
                                  [&](QObject* context, std::function<void()> changed) {
                                    listeners.emplace_back(context, std::move(changed));
                                  }});
  const auto providersChanged = [&] {
    for (const auto& [context, changed] : listeners) {
      if (context) {
        changed();
      }
    }
  };

  // The directory first: it configures the catalogue once, on the way.
  GuiAvailableMapProviderDirectory* directory = guiAvailableMapProviderDirectory();
  ASSERT_NE(directory, nullptr);
  velto::map::MapProviderCatalog* catalog = mapProviderCatalog();
  EXPECT_EQ(guiAvailableMapProviderDirectory(), directory);
  EXPECT_EQ(mapProviderCatalog(), catalog);
  EXPECT_EQ(serverAsked, 2) << "once for the catalogue, once for the client";
  EXPECT_EQ(listeners.size(), 1u);
  ASSERT_TRUE(spinUntil([&] { return backend.catalogReads == 1 && backend.availableReads == 1; }));
  spinUntil([] { return false; }, 100);
  EXPECT_EQ(backend.catalogReads, 1) << "configured once";
  EXPECT_EQ(backend.availableReads, 1);
  ASSERT_EQ(directory->providers().size(), 2) << "the catalogue read the API's list";

  // Only string members with text count as fallbacks.
  EXPECT_EQ(catalog->fallback(kSingletonNear), kSingletonFar);
  EXPECT_TRUE(catalog->fallback(QStringLiteral("empty")).isEmpty());
  EXPECT_TRUE(catalog->fallback(QStringLiteral("number")).isEmpty());
  EXPECT_TRUE(catalog->fallback(QStringLiteral("object")).isEmpty());
  ASSERT_TRUE(catalog->setFallback(kSingletonNear, QString()));
  EXPECT_FALSE(GuiPreferences::group(QStringLiteral("map_provider_fallback")).contains(kSingletonNear));
  EXPECT_TRUE(
      GuiPreferences::group(QStringLiteral("map_provider_fallback")).contains(QStringLiteral("number")))
      << "removing one member keeps the others";
  ASSERT_TRUE(catalog->setFallback(kSingletonNear, kSingletonFar));
  EXPECT_EQ(GuiPreferences::value(QStringLiteral("map_provider_fallback"), kSingletonNear).toString(),
            kSingletonFar);
  GuiPreferences::reload();
  EXPECT_EQ(GuiPreferences::value(QStringLiteral("map_provider_fallback"), kSingletonNear).toString(),
            kSingletonFar)
      << "written to the store, not only the cache";

  // Each change of the providers: exactly one new request of the directory's client.
  providersChanged();
  ASSERT_TRUE(spinUntil([&] { return backend.availableReads == 2; }));
  spinUntil([] { return false; }, 100);
  EXPECT_EQ(backend.availableReads, 2);

  // One repeating 15-minute timer, which reloads the inherited providers when it fires.
  const QList<QTimer*> timers = directory->findChildren<QTimer*>();
  ASSERT_EQ(timers.size(), 1);
  EXPECT_EQ(timers[0]->interval(), kGuiMapProviderRefreshMs);
  EXPECT_EQ(kGuiMapProviderRefreshMs, 900000);
  EXPECT_TRUE(timers[0]->isActive());
  EXPECT_FALSE(timers[0]->isSingleShot());
  timers[0]->start(1);
  ASSERT_TRUE(spinUntil([&] { return backend.availableReads >= 3; }));
  timers[0]->start(kGuiMapProviderRefreshMs);
  guiAvailableMapProviderDirectory();
  EXPECT_EQ(directory->findChildren<QTimer*>().size(), 1) << "no second timer";
  EXPECT_EQ(listeners.size(), 1u) << "no second connection";
  EXPECT_EQ(serverAsked, 2);
}

}  // namespace
