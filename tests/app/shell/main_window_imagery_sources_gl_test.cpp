// The window's imagery sources on the X server, walked as a user does, with the built-in
// providers served by a tile host on 127.0.0.1 that the test starts: while the host drops every
// connection unanswered the status bar tells once that it cannot be reached and the user's pans
// leave it alone during its back-off; direct downloads switched off in Map Settings ask nothing of
// it, and switched on again the map asks for its tiles anew without a zoom. The provider chosen in
// the Maps page's navigation row is the one of the next window.

#include "combo_walk.h"
#include "loopback_map_transport.h"
#include "main_window_map_test_support.h"
#include "map_gl_test_support.h"
#include "settings_test_support.h"

#include <velto/app/hydraulic_data.h>
#include <velto/app/main_window.h>
#include <velto/app/projects/map_settings_widget.h>
#include <velto/app/settings_widget.h>
#include <velto/app/widgets/gui_map_server_transport.h>
#include <velto/app/widgets/main_navigation_widget.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/map_model.h>
#include <velto/map/map_monitor_menu_widget.h>
#include <velto/map/map_navigation_widget.h>
#include <velto/map/map_provider_catalog.h>
#include <velto/map/map_tile_repository.h>
#include <velto/map/tab_map_monitor_container.h>
#include <velto/map_server/gui_available_map_provider_directory.h>
#include <velto/map_server/interface_server_map_standalone.h>
#include <velto/map_server/settings_repository.h>
#include <velto/map_server/standalone_map_provider_catalog_bridge.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace {

using velto::map::test::waitFor;

// A tile host on 127.0.0.1 that reads each request and counts the tile requests, then either
// closes the connection without a word (a server that cannot be reached as far as HTTP goes) or
// answers with a PNG tile.
class TileHost {
public:
  TileHost() {
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(QColor(40, 120, 200));
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    server.listen(QHostAddress::LocalHost);
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
      while (QTcpSocket* socket = server.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
      }
    });
  }

  int port() const { return server.serverPort(); }
  int requests() const { return requestCount; }
  bool answering = false;

private:
  void read(QTcpSocket* socket) {
    QByteArray& pending = buffers[socket];
    pending += socket->readAll();
    qsizetype end = -1;
    while ((end = pending.indexOf("\r\n\r\n")) >= 0) {
      // "GET /<provider id>/<z>/<x>/<y>.png HTTP/1.1": the terrain's cells are no tiles.
      requestCount += pending.startsWith("GET /") && !pending.startsWith("GET /copernicus") ? 1 : 0;
      pending.remove(0, end + 4);
      if (!answering) {
        buffers.remove(socket);
        socket->abort();
        return;
      }
      socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                    QByteArray::number(png.size()) + "\r\n\r\n" + png);
    }
  }

  QTcpServer server;
  QByteArray png;
  QHash<QTcpSocket*, QByteArray> buffers;
  int requestCount = 0;
};

// The back-offs a server out of reach can have run through within `elapsedMs` (5 s doubling to
// 60 s from its first failure): each ends in at most one new attempt.
int backoffsWithin(std::int64_t elapsedMs) {
  int ended = 0;
  std::int64_t spent = 0;
  for (int failures = 1;; ++failures) {
    spent += std::min<std::int64_t>(std::int64_t{5000} << std::min(failures - 1, 4), 60000);
    if (spent > elapsedMs) {
      return ended;
    }
    ++ended;
  }
}

class MainWindowImagerySourcesTest : public ::testing::Test {
protected:
  void SetUp() override {
    VELTO_REQUIRE_SHARED_NETWORKS();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
      GTEST_SKIP() << "needs an X display";
    }
    VELTO_REQUIRE_GL();
    ASSERT_GT(host.port(), 0);
    ASSERT_TRUE(cache.isValid());
    // The window's map server over the process's settings holder, as in the program, so that
    // Map Settings reach it; the built-in providers on the tile host, no terrain.
    settings = velto::test::loopbackMapSettings(host.port(), cache.path());
    settings.terrainProviders = [] {
      return std::vector<std::unique_ptr<velto::map_server::TerrainProvider>>();
    };
    QString error;
    ASSERT_TRUE(velto::map_server::StandaloneMapProviderCatalogBridge::instance()->storeCatalog(
        velto::map_server::encodeProviderCatalog(settings.providers), &error))
        << error.toStdString();
    installation = std::make_unique<velto::app::GuiMapServerTransportInstallation>(
        velto::map_server::bridgedMapServerTransport(settings));
  }

  void TearDown() override {
    window.reset();
    installation.reset();
  }

  void openWindow() {
    window = std::make_unique<velto::app::MainWindow>();
    window->move(0, 0);
    window->resize(1222, 860);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  velto::app::MainNavigationBar* navigation() const {
    return window->navigationPages()->findChild<velto::app::MainNavigationBar*>();
  }
  void openPage(int index) const {
    velto::app::MainNavigationBar* bar = navigation();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(index).center());
  }
  void openMapsPage() const {
    openPage(window->mapIndex());
    ASSERT_TRUE(waitFor([&] { return monitor()->rendererReady(); })) << "the renderer did not start";
  }
  velto::app::MapSettingsWidget* openMapSettings() const {
    openPage(window->settingsIndex());
    QListWidget* pages = window->settingsPage()->pageList();
    QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, pages->visualItemRect(pages->item(1)).center());
    return qobject_cast<velto::app::MapSettingsWidget*>(window->settingsPage()->pages()->currentWidget());
  }
  // A click on Map Settings' "Allow direct OSM/imagery/Copernicus downloads as last resort", once
  // it is scrolled into sight, and the page's word that the map server follows it.
  void clickAllowDirectDownloads(bool expected) const {
    velto::app::MapSettingsWidget* page = openMapSettings();
    ASSERT_NE(page, nullptr);
    QCheckBox* allow = page->allowDirectFetch();
    ASSERT_EQ(allow->text(), QStringLiteral("Allow direct OSM/imagery/Copernicus downloads as last resort"));
    auto* scroll = page->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    scroll->ensureWidgetVisible(allow);
    ASSERT_TRUE(waitFor([&] { return allow->isVisible(); }));
    ASSERT_NE(allow->isChecked(), expected);
    QTest::mouseClick(allow, Qt::LeftButton, {}, QPoint(8, allow->height() / 2));
    ASSERT_EQ(allow->isChecked(), expected);
    ASSERT_TRUE(waitFor([&] {
      return page->cascadeStatus()->text() == QStringLiteral("Embedded MAP settings saved and applied.");
    })) << page->cascadeStatus()->text().toStdString();
  }

  velto::map::MapMonitorContainer* monitor() const { return window->monitorContainer(); }
  velto::map::MapTileRepository* tiles() const { return window->imageryTiles(); }
  bool imageryIdle() const { return tiles()->inFlightCount() == 0 && tiles()->queuedRequestCount() == 0; }

  // A drag of the map by the left button from its middle, and the tile requests of the frames it
  // brought settled.
  void pan(QPoint by) const {
    const velto::map::MapBgfxMapView& view = monitor()->surface()->mapView();
    const std::uint64_t frames = view.framesPresented();
    QWindow* input = view.nativeInputWindow();
    const QPoint centre(input->width() / 2, input->height() / 2);
    QTest::mousePress(input, Qt::LeftButton, {}, centre - by / 2);
    QTest::mouseMove(input, centre);
    QTest::mouseMove(input, centre + by / 2);
    QTest::mouseRelease(input, Qt::LeftButton, {}, centre + by / 2);
    EXPECT_TRUE(
        waitFor([&] { return view.framesPresented() > frames && !view.redrawRequested() && imageryIdle(); }));
  }

  TileHost host;
  QTemporaryDir cache;
  velto::map_server::StandaloneMapSettings settings;
  std::unique_ptr<velto::app::GuiMapServerTransportInstallation> installation;
  std::unique_ptr<velto::app::MainWindow> window;
};

TEST_F(MainWindowImagerySourcesTest,
       AnUnreachableTileHostIsToldOnceLeftAloneAndAskedAgainWhenDirectDownloadsReturn) {
  // From before the window's first request: what the back-off may have allowed is reckoned
  // generously.
  QElapsedTimer sinceFirstRequest;
  sinceFirstRequest.start();
  openWindow();
  QSignalSpy messages(window->statusBar(), &QStatusBar::messageChanged);
  const auto told = [&] {
    int count = 0;
    for (const QList<QVariant>& message : messages) {
      count += message[0].toString().contains(QStringLiteral("cannot be reached")) ? 1 : 0;
    }
    return count;
  };
  velto::app::test::importSharedNetworkAsChosen(*window, "Net1.inp");
  openMapsPage();
  ASSERT_TRUE(waitFor([&] { return told() == 1; })) << window->statusBar()->currentMessage().toStdString();
  EXPECT_TRUE(window->statusBar()->currentMessage().startsWith(
      QStringLiteral("The map tile server http://127.0.0.1:%1 cannot be reached").arg(host.port())))
      << window->statusBar()->currentMessage().toStdString();
  ASSERT_TRUE(waitFor([&] { return imageryIdle(); }));

  // Pans that each bring new tiles into sight: during a back-off none is asked of the host. Each
  // back-off that ends lets one round through, of at most the requests in flight (each sent once
  // more on a new connection when the host drops it unanswered).
  constexpr int kPans = 16;
  const int firstRound = host.requests();
  int pansThatAsked = 0;
  for (int i = 0; i < kPans; ++i) {
    const int before = host.requests();
    pan(QPoint(-600, 0));
    pansThatAsked += host.requests() > before ? 1 : 0;
  }
  const int rounds = backoffsWithin(sinceFirstRequest.elapsed()) + 1;
  EXPECT_LE(pansThatAsked, rounds) << "of " << kPans << " pans in " << sinceFirstRequest.elapsed() << " ms";
  EXPECT_LE(host.requests() - firstRound, rounds * 2 * tiles()->tileRequestInFlightLimit())
      << host.requests() << " requests reached the host in " << sinceFirstRequest.elapsed() << " ms";
  EXPECT_EQ(told(), 1) << "the outage is told once";

  // Direct downloads off: nothing is asked of the host, whatever the map shows, on the 2D map or
  // on the globe the HUD's 3D button turns it into.
  ASSERT_NO_FATAL_FAILURE(clickAllowDirectDownloads(false));
  host.answering = true;
  ASSERT_NO_FATAL_FAILURE(openMapsPage());
  const int whileOff = host.requests();
  pan(QPoint(-600, 0));
  velto::map::MapBgfxMapView& view = monitor()->surface()->mapView();
  ASSERT_TRUE(waitFor([&] {
    return velto::app::test::hudElementCentre(view, velto::map::MapBgfxHud::Element::View3d).has_value();
  })) << "no 3D button";
  QTest::mouseClick(view.nativeInputWindow(), Qt::LeftButton, {},
                    *velto::app::test::hudElementCentre(view, velto::map::MapBgfxHud::Element::View3d));
  ASSERT_TRUE(waitFor([&] { return window->mapViewModel()->viewMode() == velto::map::MapViewMode::Globe; }));
  // The globe's window tiles without the imagery they are drawn with (of the provider's deepest
  // zoom where the tile lies deeper).
  const velto::map::MapModel& model = *window->mapViewModel();
  const auto globeTilesWithoutImagery = [&] {
    int without = 0;
    for (const velto::map::MapGlobeSurfaceTile& tile : view.globeSurface().preparation.windowTiles) {
      const int zoom = model.imageryTileZoom(tile.zoom);
      const int shift = std::max(tile.zoom - zoom, 0);
      without +=
          tiles()->tile(model.tileCacheKey(tile.keyX >> shift, tile.y >> shift, zoom)) == nullptr ? 1 : 0;
    }
    return without;
  };
  ASSERT_TRUE(waitFor([&] {
    return !view.globeSurface().preparation.windowTiles.empty() && !view.redrawRequested() && imageryIdle();
  }));
  EXPECT_GT(globeTilesWithoutImagery(), 0);
  EXPECT_EQ(host.requests(), whileOff) << "asked with direct downloads off";

  // On again: the globe asks for its imagery anew and every tile of it gets its own, with no zoom
  // or pan.
  ASSERT_NO_FATAL_FAILURE(clickAllowDirectDownloads(true));
  ASSERT_NO_FATAL_FAILURE(openMapsPage());
  ASSERT_TRUE(waitFor([&] {
    return host.requests() > whileOff && globeTilesWithoutImagery() == 0 && imageryIdle();
  })) << host.requests() - whileOff
      << " requests, " << globeTilesWithoutImagery() << " globe tiles without imagery";
  EXPECT_EQ(window->mapViewModel()->viewMode(), velto::map::MapViewMode::Globe);
  EXPECT_EQ(told(), 1) << "an answering host is not told unreachable";
}

TEST_F(MainWindowImagerySourcesTest, TheProviderChosenInTheNavigationRowIsTheNextWindowsProvider) {
  host.answering = true;
  const QString standard = velto::map::MapProviderCatalog::builtinId(1);
  const QString streets = velto::map::MapProviderCatalog::builtinId(2);
  const auto row = [&] { return monitor()->menu()->mapNavigationWidget()->providerCombo(); };
  openWindow();
  ASSERT_NO_FATAL_FAILURE(openMapsPage());
  ASSERT_TRUE(waitFor([&] { return row()->findData(streets) >= 0; })) << "the provider list arrives";
  ASSERT_EQ(window->mapViewModel()->providerId(), standard);
  ASSERT_NO_FATAL_FAILURE(velto::test::chooseDataInCombo(row(), streets));
  ASSERT_EQ(window->mapViewModel()->providerId(), streets);
  EXPECT_TRUE(window->close());
  window.reset();

  openWindow();
  ASSERT_NO_FATAL_FAILURE(openMapsPage());
  EXPECT_TRUE(waitFor([&] { return window->mapViewModel()->providerId() == streets; }))
      << window->mapViewModel()->providerId().toStdString();
  EXPECT_EQ(row()->currentData().toString(), streets);
  // Back to the default for whatever runs after in this program.
  ASSERT_NO_FATAL_FAILURE(velto::test::chooseDataInCombo(row(), standard));
}

}  // namespace
