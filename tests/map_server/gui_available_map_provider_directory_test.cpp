#include <velto/map_server/gui_available_map_provider_directory.h>
#include <velto/map_server/provider_catalog_loopback_api.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

#include "provider_catalog_api_test_support.h"
#include "qt_printers.h"

namespace {

using namespace velto::map_server;
using velto::map::MapProviderCatalog;
using velto::map::MapProviderEntry;
using velto::map_server::test::FakeCatalogBackend;
using velto::map_server::test::spinUntil;

const QString kDirectoryLocal = QStringLiteral("0b0e7f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b");
const QString kDirectoryLocalOff = QStringLiteral("1b0e7f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b");
const QString kDirectoryInherited = QStringLiteral("2b0e7f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b");
const QString kDirectoryInheritedOff = QStringLiteral("3b0e7f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b");

QByteArray directoryInherited(const QString& id, const QByteArray& rest) {
  return R"({"origin":"inherited","name":"n","url":"https://tiles/{z}","id":")" + id.toUtf8() + "\"," + rest +
         "}";
}

// The GUI catalogue and the inherited-provider client both read the loopback API over a backend
// in memory, as they do in the window.
class GuiDirectoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(api->listen());
    catalog.setServer(api->catalogServer());
    client.setServer(api->catalogServer());
  }
  void loadCatalogue(const QByteArray& body) {
    backend.catalogBody = body;
    QSignalSpy changed(&catalog, &MapProviderCatalog::catalogChanged);
    catalog.refresh();
    ASSERT_TRUE(spinUntil([&] { return changed.count() == 1; }));
  }
  void loadInherited(const QByteArray& elements) {
    backend.availableBody = R"({"providers":[)" + elements + "]}";
    QSignalSpy changed(&client, &MapInheritedProviderClient::catalogChanged);
    client.refresh();
    ASSERT_TRUE(spinUntil([&] { return changed.count() == 1; }));
  }

  FakeCatalogBackend backend;
  std::unique_ptr<ProviderCatalogLoopbackApi> api = std::make_unique<ProviderCatalogLoopbackApi>(backend);
  MapProviderCatalog catalog;
  MapInheritedProviderClient client;
};

TEST_F(GuiDirectoryTest, TwoEmptySourcesGiveAnEmptyViewAndNoSignal) {
  loadCatalogue(R"({"providers":[]})");
  GuiAvailableMapProviderDirectory directory(catalog, client);
  QSignalSpy changed(&directory, &GuiAvailableMapProviderDirectory::catalogChanged);
  loadInherited("");
  EXPECT_EQ(changed.count(), 0);
  EXPECT_TRUE(directory.providers().isEmpty());
  EXPECT_TRUE(directory.firstEnabledProviderId().isNull());
  EXPECT_FALSE(directory.isProviderEnabled(kDirectoryLocal));
  EXPECT_FALSE(directory.isProviderEnabled(QString()));
}

TEST_F(GuiDirectoryTest, MergesInheritedProvidersBehindTheCatalogueAndAnswersByOrigin) {
  loadCatalogue(R"({"providers":[{"id":")" + kDirectoryLocalOff.toUtf8() +
                R"(","name":"off","enabled":false,"minimum_zoom":1,"maximum_zoom":5},)"
                R"({"id":")" +
                kDirectoryLocal.toUtf8() + R"(","name":"local","url":"u","maximum_zoom":15}]})");
  GuiAvailableMapProviderDirectory directory(catalog, client);
  QSignalSpy changed(&directory, &GuiAvailableMapProviderDirectory::catalogChanged);
  loadInherited(
      directoryInherited(kDirectoryLocal, R"("upstreams":["Z"])") + "," +
      directoryInherited(kDirectoryInherited,
                         R"("upstreams":["A","B","A"],"minimum_zoom":3,"maximum_zoom":10)") +
      "," +
      directoryInherited(kDirectoryInheritedOff, R"("enabled":false,"minimum_zoom":2,"maximum_zoom":9)"));
  EXPECT_EQ(changed.count(), 1);

  ASSERT_EQ(directory.providers().size(), 4);
  EXPECT_EQ(directory.providers()[1].name, QStringLiteral("local"))
      << "the catalogue's entry wins over its id";
  const MapProviderEntry inherited = directory.providers()[2];
  EXPECT_EQ(inherited,
            (MapProviderEntry{kDirectoryInherited, "n", "https://tiles/{z}", 3, 10, true, true, ""}));
  EXPECT_EQ(directory.provider(kDirectoryInherited), &directory.providers()[2]);
  EXPECT_EQ(directory.provider(kDirectoryInherited.toUpper()), nullptr);
  EXPECT_FALSE(directory.isInherited(kDirectoryLocal));
  EXPECT_TRUE(directory.upstreams(kDirectoryLocal).isEmpty());
  EXPECT_TRUE(directory.isInherited(kDirectoryInherited));
  EXPECT_EQ(directory.upstreams(kDirectoryInherited), (QStringList{"A", "B", "A"}));
  EXPECT_EQ(directory.firstEnabledProviderId(), kDirectoryLocal);

  // Inherited providers: no upper bound, no fallback; the disabled one keeps its range.
  EXPECT_TRUE(directory.sourceForZoom(kDirectoryInherited, 2).isNull());
  EXPECT_EQ(directory.sourceForZoom(kDirectoryInherited, 3), kDirectoryInherited);
  EXPECT_EQ(directory.sourceForZoom(kDirectoryInherited, 15), kDirectoryInherited);
  EXPECT_EQ(directory.maximumSourceZoom(kDirectoryInherited), 10);
  EXPECT_FALSE(directory.isProviderEnabled(kDirectoryInheritedOff));
  EXPECT_TRUE(directory.sourceForZoom(kDirectoryInheritedOff, 5).isNull());
  EXPECT_EQ(directory.maximumSourceZoom(kDirectoryInheritedOff), 0);
  int minimum = -1;
  int maximum = -1;
  EXPECT_TRUE(directory.sourceZoomRange(kDirectoryInheritedOff, &minimum, &maximum));
  EXPECT_EQ(minimum, 2);
  EXPECT_EQ(maximum, 9);
  minimum = -1;
  EXPECT_FALSE(directory.sourceZoomRange(kDirectoryInherited, &minimum, nullptr));
  EXPECT_EQ(minimum, -1);

  // Catalogue providers: the catalogue answers, live.
  EXPECT_EQ(directory.sourceForZoom(kDirectoryLocal, 18), catalog.sourceForZoom(kDirectoryLocal, 18));
  EXPECT_EQ(directory.maximumSourceZoom(kDirectoryLocal), 15);
  EXPECT_TRUE(directory.sourceForZoom(kDirectoryLocalOff, 3).isNull());
  EXPECT_TRUE(directory.sourceZoomRange(kDirectoryLocalOff, &minimum, &maximum));
  EXPECT_EQ(minimum, 1);
  EXPECT_EQ(maximum, 5);
  EXPECT_EQ(directory.builtinProviderId(velto::map::MapProvider::Osm), MapProviderCatalog::builtinId(2));
}

TEST_F(GuiDirectoryTest, SignalsOnlyARealChange) {
  loadCatalogue(R"({"providers":[]})");
  GuiAvailableMapProviderDirectory directory(catalog, client);
  QSignalSpy changed(&directory, &GuiAvailableMapProviderDirectory::catalogChanged);
  const QByteArray once = directoryInherited(kDirectoryInherited, R"("upstreams":["A"])");
  loadInherited(once);
  ASSERT_EQ(changed.count(), 1);
  loadInherited(once);
  EXPECT_EQ(changed.count(), 1) << "the same answer again";
  loadInherited(directoryInherited(kDirectoryInherited, R"("upstreams":["A","B"])"));
  EXPECT_EQ(changed.count(), 2) << "only the upstream names changed";

  // The directory's refresh asks the client; an unreachable API leaves the view as it was.
  QSignalSpy errors(&client, &MapInheritedProviderClient::errorOccurred);
  api.reset();
  directory.refresh();
  ASSERT_TRUE(spinUntil([&] { return errors.count() == 1; }));
  EXPECT_EQ(changed.count(), 2);
  ASSERT_EQ(directory.providers().size(), 1);
  EXPECT_EQ(directory.upstreams(kDirectoryInherited), (QStringList{"A", "B"}));
}

}  // namespace
