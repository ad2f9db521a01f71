// The monitor's map over a map server stand-in on 127.0.0.1 (cpp-httplib) reached through the REST
// transport: its generated imagery shows on the display, its upstream download counters reach the
// HUD, and the HUD's two cancel buttons reach the server and clear their counters.

#include "local_http_server.h"
#include "map_gl_test_support.h"
#include "map_test_support.h"

#include <velto/app/hydraulic_data.h>
#include <velto/map/interface_server_map_rest.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/map_model.h>
#include <velto/map/map_terrain_repository.h>
#include <velto/map/map_tile_repository.h>
#include <velto/map/tab_map_monitor_container.h>

#include <QGuiApplication>
#include <QImage>
#include <QNetworkProxy>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace velto::map {
namespace {

using test::LocalHttpServer;
using test::RecordedRequest;
using test::Reply;
using test::waitFor;

// Every served tile is filled with this one colour, so the check on the display doesn't depend on
// which tiles arrive. PNG is lossless and leaves the values intact.
const QColor kTileColour(190, 120, 40);

// The map server's side: plain tiles, and upstream counts that a cancel of their kind clears.
class ServerStandIn {
public:
  // The lock is held for the whole request, so an activity reply can't mix counts from before and
  // after a cancel.
  Reply serve(const RecordedRequest& r) {
    const std::lock_guard lock(mutex_);
    // Before a cancel the body reads
    // {"map_tiles":{"active":2,"queued":5},"terrain":{"active":1,"queued":3}}.
    if (r.method == "GET" && r.path == "/upstream/v1/activity") {
      return {200,
              "{\"map_tiles\":{\"active\":" + std::to_string(tilesActive_) +
                  ",\"queued\":" + std::to_string(tilesQueued_) + "},\"terrain\":{\"active\":" +
                  std::to_string(terrainActive_) + ",\"queued\":" + std::to_string(terrainQueued_) + "}}",
              "application/json"};
    }
    // Clears the tile pair and leaves the terrain pair alone, which lets the test tell the two
    // cancels apart.
    if (r.method == "DELETE" && r.path == "/upstream/v1/map-tiles") {
      tilesActive_ = tilesQueued_ = 0;
      return {200, "cancelled", "text/plain"};
    }
    if (r.method == "DELETE" && r.path == "/upstream/v1/terrain") {
      terrainActive_ = terrainQueued_ = 0;
      return {200, "cancelled", "text/plain"};
    }
    // rfind with position 0 is a prefix test: "/src/4/8/7" matches, "/a/src/4" does not.
    if (r.method == "GET" && r.path.rfind("/src/", 0) == 0) {
      QImage image(256, 256, QImage::Format_RGB32);
      image.fill(kTileColour);
      return {200, test::encodeImage(image, "PNG").toStdString(), "image/png"};
    }
    return {404, "missing", "text/plain"};
  }

private:
  std::mutex mutex_;
  // The four counts differ and none is zero, so a swapped or never filled HUD counter fails the
  // test.
  int tilesActive_ = 2;
  int tilesQueued_ = 5;
  int terrainActive_ = 1;
  int terrainQueued_ = 3;
};

class MonitorTilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A skip returns from SetUp here with the pointers still null; TearDown still runs, and
    // resetting a null unique_ptr does nothing.
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty()) {
      GTEST_SKIP() << "needs an X display and ImageMagick's import";
    }
    VELTO_REQUIRE_GL();
    // The server comes first because its port goes into the transport's address. Its handler uses
    // standIn_, which therefore has to outlive it.
    server_ =
        std::make_unique<LocalHttpServer>([this](const RecordedRequest& r) { return standIn_.serve(r); });
    const MapServerRestConfiguration config{QStringLiteral("http://127.0.0.1:%1").arg(server_->port()), "key",
                                            "", QNetworkProxy(QNetworkProxy::NoProxy)};
    // The factory holds its own copy of config, so it stays valid after SetUp returns.
    const MapServerTransport transport{
        [config](QObject* parent) { return new InterfaceServerMapREST(config, parent); }, 6, 2};
    tiles_ = std::make_unique<MapTileRepository>(transport);
    terrain_ = std::make_unique<MapTerrainRepository>(transport);
    model_ = std::make_unique<MapModel>(&directory_);
    container_ =
        std::make_unique<MapMonitorContainer>(nullptr, model_.get(), tiles_.get(), terrain_.get(), &data_);
    container_->resize(900, 600);
    container_->move(10, 10);
    container_->show();
    ASSERT_TRUE(waitFor([&] { return container_->rendererReady(); })) << "the renderer did not start";
    // Zoom 4 is the level the test later looks for in the "/src/4/" requests.
    model_->setView(10.0, 20.0, 4.0, container_->surface()->size());
  }
  // The container goes first, as it was given raw pointers to the repositories; the server goes
  // last, after its clients.
  void TearDown() override {
    container_.reset();
    terrain_.reset();
    tiles_.reset();
    server_.reset();
  }
  const MapBgfxHud& hud() const { return container_->surface()->mapView().hud(); }
  // Hands the command straight to the container, so the buttons' hit boxes and the mouse play no
  // part.
  void hudAction(MapBgfxHud::Action action) {
    MapBgfxHud::Command command;
    command.action = action;
    container_->handleHudCommand(command);
  }

  test::OneSourceImageryDirectory directory_;
  ServerStandIn standIn_;
  std::unique_ptr<LocalHttpServer> server_;
  std::unique_ptr<MapTileRepository> tiles_;
  std::unique_ptr<MapTerrainRepository> terrain_;
  std::unique_ptr<MapModel> model_;
  app::HydraulicData data_;
  std::unique_ptr<MapMonitorContainer> container_;
};

TEST_F(MonitorTilesTest, ScreenshotShowsServedImageryAndTheHudCancelsDownloads) {
  // The counters come with the renderer's start and then every 400 ms.
  ASSERT_TRUE(waitFor([&] { return hud().mapTileQueued == 5 && hud().terrainQueued == 3; }));
  EXPECT_EQ(hud().mapTileActive, 2);
  EXPECT_EQ(hud().terrainActive, 1);

  // Away from the HUD and the centre's crosshair the map shows the served tiles' colour, once they
  // have all arrived.
  const auto tileColoured = [](const QImage& shot) {
    // A 900 by 600 shot is sampled at (225, 200), (600, 300) and (300, 450).
    for (const QPoint& p :
         {QPoint(shot.width() / 4, shot.height() / 3), QPoint(shot.width() * 2 / 3, shot.height() / 2),
          QPoint(shot.width() / 3, shot.height() * 3 / 4)}) {
      const QColor seen = shot.pixelColor(p);
      // The limit is on the sum over the channels: (194, 124, 44) is off by 12 and passes, (195,
      // 124, 44) by 13 and fails. An empty capture reads as black, off by 350, so the wait goes
      // on.
      if (std::abs(seen.red() - kTileColour.red()) + std::abs(seen.green() - kTileColour.green()) +
              std::abs(seen.blue() - kTileColour.blue()) >
          12)
        return false;
    }
    return true;
  };
  // Each poll takes a new capture, since tiles may still be arriving.
  EXPECT_TRUE(waitFor([&] {
    return tileColoured(
        test::captureWidgetFromDisplay(container_->surface(), QStringLiteral("map_monitor_served_imagery")));
  }));
  EXPECT_GT(server_->count("GET", "/src/4/"), 0) << "the view's level came from the server";

  hudAction(MapBgfxHud::Action::CancelTileDownloads);
  ASSERT_TRUE(waitFor([&] { return hud().mapTileQueued == 0; }));
  EXPECT_EQ(hud().mapTileActive, 0);
  // The server still reports 3 here, so a zero would mean the tile cancel had touched the terrain
  // counter.
  EXPECT_EQ(hud().terrainQueued, 3) << "terrain downloads go on";
  EXPECT_EQ(server_->count("DELETE", "/upstream/v1/map-tiles"), 1);
  EXPECT_EQ(server_->count("DELETE", "/upstream/v1/terrain"), 0);

  hudAction(MapBgfxHud::Action::CancelTerrainDownloads);
  ASSERT_TRUE(waitFor([&] { return hud().terrainQueued == 0; }));
  EXPECT_EQ(hud().terrainActive, 0);
  // The count was 0 before this action, so the one request is its own.
  EXPECT_EQ(server_->count("DELETE", "/upstream/v1/terrain"), 1);
}

}  // namespace
}  // namespace velto::map
