// Imagery end to end: the tile repository over the REST transport against a local HTTP server
// whose PNG tiles encode their z/x/y in their colour, drawn by the map view into a host's frame
// buffer and read back.

#include "local_http_server.h"
#include "map_gl_test_support.h"
#include "map_test_support.h"

#include <velto/map/bgfx_device_manager.h>
#include <velto/map/interface_server_map_rest.h>
#include <velto/map/map_bgfx_2d_imagery.h>
#include <velto/map/map_bgfx_map_view.h>
#include <velto/map/map_tile_repository.h>

#include <QImage>
#include <QNetworkProxy>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace velto::map {
namespace {

using test::near;

using test::LocalHttpServer;
using test::RecordedRequest;
using test::Reply;
constexpr int kImageryWidth = 400;
constexpr int kImageryHeight = 300;

QColor tileColour(int z, int x, int y) {
  return QColor(40 * z, 10 + x * 9 % 240, 10 + y * 13 % 240);
}

class ImageryGlTest : public ::testing::Test {
protected:
  void SetUp() override {
    VELTO_REQUIRE_GL();
    ASSERT_FALSE(BgfxDeviceManager::shared().hasOwner());
    server_ = std::make_unique<LocalHttpServer>([this](const RecordedRequest& r) { return serve(r); });
    const MapServerRestConfiguration config{QStringLiteral("http://127.0.0.1:%1").arg(server_->port()), "key",
                                            "", QNetworkProxy(QNetworkProxy::NoProxy)};
    tiles_ = std::make_unique<MapTileRepository>(MapServerTransport{
        [config](QObject* parent) { return new InterfaceServerMapREST(config, parent); }, 6, 2});
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    context_.setFormat(format);
    ASSERT_TRUE(context_.create());
    surface_.setFormat(context_.format());
    surface_.create();
    ASSERT_TRUE(context_.makeCurrent(&surface_));
    fbo_ = std::make_unique<QOpenGLFramebufferObject>(kImageryWidth, kImageryHeight);
    ASSERT_TRUE(fbo_->bind());
    model_ = std::make_unique<MapModel>(&directory_);
    model_->setView(10.0, 20.0, 2.0, QSize(kImageryWidth, kImageryHeight));
    view_ = std::make_unique<MapBgfxMapView>(model_.get(), &host_,
                                             MapBgfxMapView::RenderTarget::HostGraphicsContext);
    view_->setTileRepository(tiles_.get());
  }
  void TearDown() override {
    holdLevel_ = -1;
    if (view_) {
      view_->releaseHostContext();
      view_.reset();
    }
    fbo_.reset();
    context_.doneCurrent();
    tiles_.reset();
    server_.reset();
  }
  Reply serve(const RecordedRequest& r) {
    const QStringList parts = QString::fromStdString(r.path).split('/');
    if (parts.size() != 5 || parts[1] != QLatin1String("src")) {
      return {404, "", ""};
    }
    const int z = parts[2].toInt();
    const int x = parts[3].toInt();
    const int y = parts[4].section('.', 0, 0).toInt();
    for (int waited = 0; z == holdLevel_.load() && waited < 10000; waited += 5) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(tileColour(z, x, y));
    return {200, test::encodeImage(image, "PNG").toStdString(), "image/png"};
  }
  QImage frame() {
    EXPECT_TRUE(view_->renderHostFrame({&context_, false}));
    return fbo_->toImage(true).convertToFormat(QImage::Format_RGB32);
  }
  MapBgfx2dImagery::Camera camera() const {
    const MapCameraViewState state = model_->cameraViewState();
    return MapBgfx2dImagery::cameraFor(state.centerLon, state.centerLat, state.view2dContinuousZoom,
                                       kImageryWidth, kImageryHeight);
  }
  // The visible cells of the current view's level whose centre lies inside the frame, with it.
  struct Cell {
    MapBgfx2dImagery::TileId tile;
    QPoint centre;
  };
  QList<Cell> visibleCells() const {
    const auto layout = MapBgfx2dImagery::buildLayout(camera(), 1, 19, [](const auto&) { return false; });
    const auto c = camera();
    const double n = std::exp2(layout.zoom);
    const double tilePx = std::exp2(c.zoom) * 256 / n;
    QList<Cell> cells;
    for (const auto& request : layout.requests) {
      // Unwrapped columns are those nearest the centre for this small view.
      double column = request.tile.x;
      column += std::round((c.x * n - column - 0.5) / n) * n;
      const QPoint centre(int((column + 0.5 - c.x * n) * tilePx + kImageryWidth / 2.0),
                          int((request.tile.y + 0.5 - c.y * n) * tilePx + kImageryHeight / 2.0));
      if (centre.x() >= 0 && centre.y() >= 0 && centre.x() < kImageryWidth && centre.y() < kImageryHeight) {
        cells.append({request.tile, centre});
      }
    }
    return cells;
  }
  bool settle(const std::function<bool(const QImage&)>& done) {
    return test::waitFor([&] {
      const QImage image = frame();
      return done(image);
    });
  }

  test::OneSourceImageryDirectory directory_;
  std::unique_ptr<LocalHttpServer> server_;
  std::unique_ptr<MapTileRepository> tiles_;
  std::atomic<int> holdLevel_{-1};
  QOpenGLContext context_;
  QOffscreenSurface surface_;
  std::unique_ptr<QOpenGLFramebufferObject> fbo_;
  std::unique_ptr<MapModel> model_;
  test::FixedSizeHost host_{QSize(kImageryWidth, kImageryHeight), QColor(200, 100, 50)};
  std::unique_ptr<MapBgfxMapView> view_;
};

TEST_F(ImageryGlTest, TilesFallbacksBudgetDeletionAndBackground) {
  // Level 2: once frames settle each visible cell's centre is its tile's colour.
  QList<Cell> cells = visibleCells();
  ASSERT_GE(cells.size(), 2);
  const auto allShown = [&](const QImage& image) {
    for (const Cell& cell : cells) {
      if (!near(image.pixelColor(cell.centre), tileColour(cell.tile.z, cell.tile.x, cell.tile.y))) {
        return false;
      }
    }
    return true;
  };
  ASSERT_TRUE(settle(allShown));

  // Level 3 held back at the server: the parent's quarter shows meanwhile.
  holdLevel_ = 3;
  model_->setView(10.0, 20.0, 3.0, QSize(kImageryWidth, kImageryHeight));
  cells = visibleCells();
  QImage image = frame();
  for (const Cell& cell : cells) {
    EXPECT_TRUE(near(image.pixelColor(cell.centre), tileColour(2, cell.tile.x / 2, cell.tile.y / 2)))
        << cell.tile.x << "," << cell.tile.y << " " << image.pixelColor(cell.centre).name().toStdString();
  }
  holdLevel_ = -1;
  ASSERT_TRUE(settle(allShown));

  // Level 6 with every tile already decoded: at most 8 uploads a frame while the camera rests,
  // and the host is asked for the next frame while tiles wait.
  // (a zoom where 17 to 24 tiles are visible: three frames' worth)
  double zoom = 5.5;
  while (zoom < 7.0) {
    const auto probe = MapBgfx2dImagery::buildLayout(
        MapBgfx2dImagery::cameraFor(10.0, 20.0, zoom, kImageryWidth, kImageryHeight), 1, 19,
        [](const auto&) { return false; });
    if (probe.requests.size() > 16 && probe.requests.size() <= 24) {
      break;
    }
    zoom += 0.05;
  }
  model_->setView(10.0, 20.0, zoom, QSize(kImageryWidth, kImageryHeight));
  frame();  // a moving frame: requests go out, at most 2 uploads
  const auto layout = MapBgfx2dImagery::buildLayout(camera(), 1, 19, [](const auto&) { return false; });
  ASSERT_TRUE(test::waitFor([&] {
    for (const auto& request : layout.requests) {
      const auto& t = request.tile;
      if (tiles_->tile(model_->tileCacheKey(t.x, t.y, t.z)) == nullptr) {
        return false;
      }
    }
    return true;
  }));
  int left = static_cast<int>(layout.requests.size());
  for (const auto& request : layout.requests) {
    left -= view_->imageryGpu().hasTexture(request.tile) ? 1 : 0;
  }
  ASSERT_GT(left, 16);
  ASSERT_LE(left, 24);
  const int ready = left;
  QSignalSpy frameRequests(view_.get(), &MapBgfxMapView::hostFrameRequested);
  int frames = 0;
  while (left > 0) {
    const quint64 before = view_->imageryGpu().uploads();
    frame();
    ++frames;
    const int uploaded = static_cast<int>(view_->imageryGpu().uploads() - before);
    EXPECT_EQ(uploaded, std::min(left, 8));
    left -= uploaded;
    EXPECT_EQ(view_->imageryUploadsPending(), left > 0);
    if (left > 0) {
      EXPECT_GE(frameRequests.count(), frames);
    }
    ASSERT_LT(frames, 10);
  }
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(frames, (ready + 7) / 8);

  // Background opacity: clamped to 0 .. 100; 100 shows the host's window colour, 50 a mix.
  cells = visibleCells();
  const Cell cell = cells.first();
  const QColor tile = tileColour(cell.tile.z, cell.tile.x, cell.tile.y);
  view_->setBackgroundOpacity(150);
  EXPECT_EQ(view_->backgroundOpacity(), 100);
  EXPECT_TRUE(near(frame().pixelColor(cell.centre), QColor(200, 100, 50)));
  view_->setBackgroundOpacity(50);
  const QColor mixed = frame().pixelColor(cell.centre);
  EXPECT_TRUE(
      near(mixed, QColor((tile.red() + 200) / 2, (tile.green() + 100) / 2, (tile.blue() + 50) / 2), 2))
      << mixed.name().toStdString();
  view_->setBackgroundOpacity(-5);
  EXPECT_EQ(view_->backgroundOpacity(), 0);
  EXPECT_TRUE(near(frame().pixelColor(cell.centre), tile));

  // Deleted tiles empty the atlas: no imagery until tiles come again.
  emit tiles_->signalTilesDeleted();
  EXPECT_EQ(view_->imageryGpu().atlas().slotCount(), 0);
  EXPECT_EQ(view_->imageryGpu().atlas().pageCount(), 0);
}

}  // namespace
}  // namespace velto::map
