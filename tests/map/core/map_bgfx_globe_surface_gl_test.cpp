// The globe surface renderer frame by frame on a real OpenGL context: the drawn outline of a
// terrain cone against a CPU ray cast of the window's own triangles, the polar caps closing the
// discs over both poles, and imagery from the shared atlas (own tile, an ancestor's share, the
// missing-tile colour) shown texel-exact without hill-shade.

#include "map_gl_test_support.h"
#include "map_test_support.h"

#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_bgfx_2d_imagery_gpu.h>
#include <velto/map/map_bgfx_globe_surface.h>
#include <velto/map/map_globe_camera.h>
#include <velto/map/map_globe_picking.h>
#include <velto/map/map_model.h>
#include <velto/map/map_terrain_repository.h>
#include <velto/map/map_tile_repository.h>
#include <velto/map/velto_bgfx_embedded_shaders.h>

#include <QImage>
#include <QLineF>
#include <QMatrix4x4>
#include <QSet>
#include <QThread>
#include <QVector4D>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace velto::map {
namespace {

using GlobeHeightField = std::function<double(double lon, double lat)>;

// Terrain from a height field: each requested tile is sampled at once and reported as arrived.
class GlobeRendererFieldTerrain final : public MapTerrainTileSource {
public:
  explicit GlobeRendererFieldTerrain(GlobeHeightField field) : field_(std::move(field)) {
    info_.dataset = QStringLiteral("dem");
    info_.provider = QStringLiteral("test");
    info_.nominalResolutionM = 30.0;
    info_.verticalDatum = MapTerrainVerticalDatum::Wgs84Ellipsoid;
    info_.minimumZoom = 8;
    info_.maximumZoom = 12;
  }
  const MapTerrainTile* tile(const QString& key) const override {
    const auto it = tiles_.find(key);
    return it != tiles_.end() ? &it->second : nullptr;
  }
  const MapTerrainTile* tile(const QString& dataset, int z, std::uint32_t x, std::uint32_t y) const override {
    return tile(mapTerrainTileKey(dataset, {z, x, y}));
  }
  void requestTile(const QString& dataset, int z, std::uint32_t x, std::uint32_t y) override {
    const QString key = mapTerrainTileKey(dataset, {z, x, y});
    if (tiles_.count(key) != 0) {
      return;
    }
    MapTerrainTile tile;
    tile.address = {z, x, y};
    tile.dataset = dataset;
    tile.nominalResolutionM = 30.0;
    tile.verticalDatum = MapTerrainVerticalDatum::Wgs84Ellipsoid;
    tile.elevations.resize(MapTerrainTile::kSampleCount);
    tile.minimumElevationM = std::numeric_limits<double>::infinity();
    tile.maximumElevationM = -std::numeric_limits<double>::infinity();
    for (int j = 0; j < MapTerrainTile::kGridSize; ++j) {
      for (int k = 0; k < MapTerrainTile::kGridSize; ++k) {
        const double h =
            field_(GeoWebMercator::tileXToLon(x + k / 64.0, z), GeoWebMercator::tileYToLat(y + j / 64.0, z));
        tile.elevations[j * MapTerrainTile::kGridSize + k] = float(h);
        tile.minimumElevationM = std::min(tile.minimumElevationM, h);
        tile.maximumElevationM = std::max(tile.maximumElevationM, h);
      }
    }
    tiles_.emplace(key, std::move(tile));
    arrived_.push_back(key);
  }
  const MapTerrainDatasetInfo* activeDataset() const override { return &info_; }
  std::vector<QString> takeArrived() { return std::exchange(arrived_, {}); }

private:
  GlobeHeightField field_;
  MapTerrainDatasetInfo info_;
  std::map<QString, MapTerrainTile> tiles_;
  std::vector<QString> arrived_;
};

constexpr std::uint32_t kGlobeSurfaceTestClear = 0x000000ff;

class GlobeSurfaceRendererTest : public test::GlDeviceTest {
protected:
  void SetUp() override {
    GlDeviceTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    resize(96, 72);
    ASSERT_TRUE(imageryGpu_.initialize());
    model_.setViewMode(MapViewMode::Globe, size());
  }
  void resize(int width, int height) {
    if (bgfx::isValid(target_)) {
      bgfx::destroy(target_);
    }
    kWidth = width;
    kHeight = height;
    target_ =
        bgfx::createFrameBuffer(std::uint16_t(width), std::uint16_t(height), bgfx::TextureFormat::RGBA8);
    ASSERT_TRUE(bgfx::isValid(target_));
    bgfx::setViewFrameBuffer(0, target_);
    bgfx::setViewRect(0, 0, 0, std::uint16_t(width), std::uint16_t(height));
    bgfx::setViewClear(0, bgfx::clear::Color | bgfx::clear::Depth, kGlobeSurfaceTestClear);
  }
  void TearDown() override {
    if (bgfx::getCaps() != nullptr) {
      imageryGpu_.release();
      bgfx::destroy(target_);
      shutDown();
    }
  }
  QSize size() const { return {kWidth, kHeight}; }
  MapGlobeCamera camera() const {
    MapGlobeCamera c;
    c.syncFromMapModel(model_);
    c.setViewportSize(size());
    c.updateRenderOrigin();
    return c;
  }
  // Frames until the surface has nothing pending and no terrain arrives; the last frame's pixels.
  MapBgfxGlobeSurface::FrameResult frame(MapBgfxGlobeSurface& surface, std::int32_t budget) {
    MapBgfxGlobeSurface::FrameInputs inputs;
    inputs.viewportSize = size();
    inputs.imageryUploadBudget = budget;
    const MapBgfxGlobeSurface::FrameResult result = surface.render(0, camera(), &imageryGpu_, inputs);
    bgfx::touch(0);
    bgfx::frame();
    return result;
  }
  QImage settle(MapBgfxGlobeSurface& surface, GlobeRendererFieldTerrain* terrain,
                MapBgfxGlobeSurface::FrameResult* last = nullptr) {
    MapBgfxGlobeSurface::FrameInputs inputs;
    inputs.viewportSize = size();
    inputs.background = QColor(255, 255, 255);
    inputs.backgroundOpacity = 0.0;
    inputs.imageryUploadBudget = 32;
    inputs.heatmapOpacity = heatmapOpacity_;
    MapBgfxGlobeSurface::FrameResult result;
    for (int frame = 0; frame < 400; ++frame) {
      const MapGlobeCamera c = camera();
      result = surface.render(0, c, &imageryGpu_, inputs);
      bgfx::touch(0);
      bgfx::frame();
      const std::vector<QString> arrived =
          terrain != nullptr ? terrain->takeArrived() : std::vector<QString>{};
      for (const QString& key : arrived) {
        surface.notifyTerrainTileAvailable(key);
      }
      if (!result.pending && arrived.empty() && frame > 1) {
        break;
      }
      QThread::msleep(1);
    }
    EXPECT_FALSE(result.pending);
    if (last != nullptr) {
      *last = result;
    }
    return bgfx::readPixels(target_);
  }

  double heatmapOpacity_ = 0.0;  // what settle() draws the heat map at
  int kWidth = 0;                // the picture's size, named as constants since no test changes it midway
  int kHeight = 0;
  test::OneSourceImageryDirectory directory_;
  MapModel model_{&directory_};
  MapBgfx2dImageryGpu imageryGpu_;
  bgfx::FrameBufferHandle target_;
};

std::array<int, 3> rgbAt(const QImage& image, int x, int y) {
  const QColor c = image.pixelColor(x, y);
  return {c.red(), c.green(), c.blue()};
}

const std::array<int, 3> kMissingRgb = {18, 58, 72};
const std::array<int, 3> kCapRgb = {235, 240, 245};

// The drawn window's triangles (skirts included), per tile with its bounds.
struct DrawnWindowMesh {
  struct Tile {
    std::vector<QVector3D> corners;  // three per triangle
    QVector3D minimum, maximum;
  };
  std::vector<Tile> tiles;

  explicit DrawnWindowMesh(const MapGlobeSurfacePreparation& preparation) {
    for (const MapGlobeSurfaceTile& tile : preparation.windowTiles) {
      if (tile.firstVertex < 0 || tile.vertexCount <= 0) {
        continue;
      }
      Tile out;
      const std::vector<std::uint16_t>& indices = mapGlobeTileIndices(tile.gridSegments);
      for (std::size_t i = 0; i < std::size_t(tile.indexCount) && i < indices.size(); ++i) {
        const MapGlobeSurfaceVertex& v =
            preparation.windowVertices[std::size_t(tile.firstVertex) + indices[i]];
        out.corners.emplace_back(v.position[0], v.position[1], v.position[2]);
      }
      out.minimum = out.maximum = out.corners.front();
      for (const QVector3D& p : out.corners) {
        out.minimum = QVector3D(std::min(out.minimum.x(), p.x()), std::min(out.minimum.y(), p.y()),
                                std::min(out.minimum.z(), p.z()));
        out.maximum = QVector3D(std::max(out.maximum.x(), p.x()), std::max(out.maximum.y(), p.y()),
                                std::max(out.maximum.z(), p.z()));
      }
      tiles.push_back(std::move(out));
    }
  }
  bool hit(const QVector3D& from, const QVector3D& direction) const {
    for (const Tile& tile : tiles) {
      double entry = 0, exit = 0;
      if (!MapGlobeSurfacePreparation::rayBoxDistanceRange(from, direction, tile.minimum - QVector3D(2, 2, 2),
                                                           tile.maximum + QVector3D(2, 2, 2), &entry,
                                                           &exit)) {
        continue;
      }
      for (std::size_t i = 0; i + 2 < tile.corners.size(); i += 3) {
        double distance = 0;
        if (mapGlobeRayTriangleIntersectionDistance(from, direction, tile.corners[i], tile.corners[i + 1],
                                                    tile.corners[i + 2], &distance)) {
          return true;
        }
      }
    }
    return false;
  }
};

TEST_F(GlobeSurfaceRendererTest, ConeOutlineMatchesARayCastOfTheDrawnWindow) {
  const double lon0 = 7.5, lat0 = 46.0;
  const double perDegree = 6378137.0 * M_PI / 180.0;
  GlobeRendererFieldTerrain terrain([=](double lon, double lat) {
    const double r =
        std::hypot((lon - lon0) * perDegree * std::cos(lat0 * M_PI / 180), (lat - lat0) * perDegree);
    return std::max(0.0, 3000.0 - 0.4 * r);
  });
  model_.setCenter(lon0, lat0, size());
  model_.setViewGlobeYawDeg(20.0);
  model_.setViewGlobePitchDeg(8.0);
  model_.setViewGlobeDistanceM(16000.0);
  MapBgfxGlobeSurface surface(&model_);
  ASSERT_TRUE(surface.initialize());
  surface.setTerrainRepository(&terrain);
  surface.setHillshadeVisible(false);
  surface.skyGpu.release();  // no sky: whatever is not ground keeps the clear colour
  MapBgfxGlobeSurface::FrameResult result;
  const QImage image = settle(surface, &terrain, &result);
  EXPECT_GT(result.tilesDrawn, 0);
  QSet<int> levels;
  for (const MapGlobeSurfaceTile& tile : surface.preparation.windowTiles) {
    if (tile.terrainMeshApplied) {
      levels.insert(tile.zoom);
    }
  }
  EXPECT_GE(levels.size(), 3) << "terrain tiles of three levels or more meet in the picture";

  const MapGlobeCamera c = camera();
  const GeoWgs84Ellipsoid::EcefPositionD origin = c.renderOriginEcef();
  const DrawnWindowMesh mesh(surface.preparation);
  int coneColumns = 0;
  for (int column = 0; column < kWidth; ++column) {
    int drawnTop = kHeight, castTop = kHeight;
    for (int row = 0; row < kHeight && drawnTop == kHeight; ++row) {
      if (rgbAt(image, column, row) == kMissingRgb) {
        drawnTop = row;
      }
    }
    for (int row = 0; row < kHeight && castTop == kHeight; ++row) {
      MapGlobeScreenRay ray;
      ASSERT_TRUE(c.screenRay(QPointF(column + 0.5, row + 0.5), &ray));
      const QVector3D from(float(ray.origin.x - origin.x), float(ray.origin.y - origin.y),
                           float(ray.origin.z - origin.z));
      if (mesh.hit(from, ray.direction)) {
        castTop = row;
      }
    }
    EXPECT_LE(std::abs(drawnTop - castTop), 1)
        << "column " << column << ": drawn " << drawnTop << ", cast " << castTop;
    // No crack: below the outline every pixel is ground.
    for (int row = drawnTop; row < kHeight; ++row) {
      ASSERT_EQ(rgbAt(image, column, row), kMissingRgb) << column << "," << row;
    }
    coneColumns += castTop > 0 && castTop < kHeight / 2 ? 1 : 0;
  }
  EXPECT_GT(coneColumns, 4);  // the cone rises well above the horizon somewhere
  surface.release();
}

TEST_F(GlobeSurfaceRendererTest, PolarCapsCloseTheDiscOverEachPole) {
  for (const double latitude : {90.0, -90.0}) {
    SCOPED_TRACE(latitude);
    model_.setCenter(0.0, latitude, size());
    model_.setViewGlobePitchDeg(90.0);
    model_.setViewGlobeDistanceM(3000000.0);
    MapBgfxGlobeSurface surface(&model_);
    ASSERT_TRUE(surface.initialize());
    surface.setHillshadeVisible(false);
    const QImage image = settle(surface, nullptr);
    int cap = 0, ground = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const double r = std::hypot(x + 0.5 - kWidth / 2.0, y + 0.5 - kHeight / 2.0);
        const std::array<int, 3> rgb = rgbAt(image, x, y);
        if (r < 10.0) {
          ASSERT_EQ(rgb, kCapRgb) << x << "," << y;
          ++cap;
        } else if (r > 22.0 && r < 30.0) {
          // Beyond the caps' latitude: window tiles without imagery.
          ASSERT_EQ(rgb, kMissingRgb) << x << "," << y;
          ++ground;
        }
      }
    }
    EXPECT_GT(cap, 250);
    EXPECT_GT(ground, 250);
    surface.release();
  }
}

// Colour of block (bx, by) of the 4 x 4 blocks of atlas tile (z, x, y): unique per zoom-3 tile
// and block.
QColor globeBlockColour(int x, int y, int bx, int by) {
  return QColor(x * 32 + bx * 8 + 4, y * 32 + by * 8 + 4, 200);
}

TEST_F(GlobeSurfaceRendererTest, TilesShowTheirOwnImageryOrTheirAncestorsShareTexelExact) {
  resize(480, 360);
  model_.setViewMode(MapViewMode::Globe, size());
  model_.setCenter(10.0, 45.0, size());
  model_.setViewGlobePitchDeg(30.0);
  model_.setViewGlobeDistanceM(400000.0);
  // Every zoom-3 tile, in 4 x 4 blocks of one colour each.
  for (int x = 0; x < 8; ++x) {
    for (int y = 0; y < 8; ++y) {
      QImage image(256, 256, QImage::Format_RGBA8888);
      for (int by = 0; by < 4; ++by) {
        for (int bx = 0; bx < 4; ++bx) {
          for (int py = by * 64; py < by * 64 + 64; ++py) {
            for (int px = bx * 64; px < bx * 64 + 64; ++px) {
              image.setPixelColor(px, py, globeBlockColour(x, y, bx, by));
            }
          }
        }
      }
      ASSERT_TRUE(imageryGpu_.uploadTexture({3, x, y}, image));
    }
  }
  MapBgfxGlobeSurface surface(&model_);
  ASSERT_TRUE(surface.initialize());
  surface.setHillshadeVisible(false);
  settle(surface, nullptr);

  // Window tiles of zoom 5 to 10 whose centre pixel lies a few pixels inside the picture and
  // inside the tile, with that pixel.
  const MapGlobeCamera c = camera();
  const QMatrix4x4 viewProjection = c.viewProjectionMatrix();
  const GeoWgs84Ellipsoid::EcefPositionD origin = c.renderOriginEcef();
  const auto project = [&](double lon, double lat, QPointF* out) {
    const GeoWgs84Ellipsoid::EcefPositionD p = GeoWgs84Ellipsoid::geodeticToEcefD(lon, lat, 0.0);
    const QVector4D clip =
        viewProjection * QVector4D(float(p.x - origin.x), float(p.y - origin.y), float(p.z - origin.z), 1.0f);
    *out = QPointF((clip.x() / clip.w() + 1.0) * 0.5 * kWidth, (1.0 - clip.y() / clip.w()) * 0.5 * kHeight);
    return clip.w() > 0.0f;
  };
  const auto& tiles = surface.preparation.windowTiles;
  std::vector<std::pair<std::size_t, QPoint>> checkable;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const MapGlobeSurfaceTile& tile = tiles[i];
    QPointF centre, east, south;
    if (tile.zoom < 5 || tile.zoom > 10 ||
        !project(GeoWebMercator::tileXToLon(tile.x + 0.5, tile.zoom),
                 GeoWebMercator::tileYToLat(tile.y + 0.5, tile.zoom), &centre) ||
        !project(GeoWebMercator::tileXToLon(tile.x + 1.0, tile.zoom),
                 GeoWebMercator::tileYToLat(tile.y + 0.5, tile.zoom), &east) ||
        !project(GeoWebMercator::tileXToLon(tile.x + 0.5, tile.zoom),
                 GeoWebMercator::tileYToLat(tile.y + 1.0, tile.zoom), &south)) {
      continue;
    }
    const double margin = 3.0;
    if (centre.x() < margin || centre.y() < margin || centre.x() > kWidth - margin ||
        centre.y() > kHeight - margin || QLineF(centre, east).length() < margin ||
        QLineF(centre, south).length() < margin) {
      continue;
    }
    checkable.emplace_back(i, QPoint(int(centre.x()), int(centre.y())));
  }
  ASSERT_GE(checkable.size(), 4u);
  // The first of them gets imagery of its own: a plain colour.
  const MapGlobeSurfaceTile& own = tiles[checkable.front().first];
  QImage plain(256, 256, QImage::Format_RGBA8888);
  plain.fill(QColor(250, 10, 130));
  ASSERT_TRUE(imageryGpu_.uploadTexture({own.zoom, own.keyX, own.y}, plain));
  const QImage image = settle(surface, nullptr);
  ASSERT_EQ(surface.preparation.windowTiles.size(), tiles.size());

  int checked = 0;
  for (const auto& [index, pixel] : checkable) {
    const MapGlobeSurfaceTile& tile = tiles[index];
    const int shift = tile.zoom - 3;
    const int bx = (tile.keyX >> (shift - 2)) & 3, by = (tile.y >> (shift - 2)) & 3;
    const QColor want = index == checkable.front().first
                            ? QColor(250, 10, 130)
                            : globeBlockColour(tile.keyX >> shift, tile.y >> shift, bx, by);
    SCOPED_TRACE(testing::Message() << "tile " << tile.zoom << "/" << tile.keyX << "/" << tile.y);
    EXPECT_EQ(rgbAt(image, pixel.x(), pixel.y()),
              (std::array<int, 3>{want.red(), want.green(), want.blue()}));
    ++checked;
  }
  EXPECT_GE(checked, 4);
  surface.release();
}

// Imagery that has arrived waits while the frame's upload budget is spent, keeping the surface
// pending; each frame uploads at most the budget, nearest level first, until every tile shows its
// own image.
TEST_F(GlobeSurfaceRendererTest, UploadBudgetHoldsArrivedImageryBackWhilePending) {
  resize(320, 240);
  model_.setViewMode(MapViewMode::Globe, size());
  model_.setCenter(10.0, 45.0, size());
  model_.setViewGlobePitchDeg(50.0);
  model_.setViewGlobeDistanceM(400000.0);
  test::TransportProbe probe;
  probe.setUp = [](test::ScriptedTransport* t) {
    t->onTile = [](test::ScriptedTransport* self, const QString& key) {
      const QStringList parts = key.split(QLatin1Char('/'));
      const int n = int(parts.size());
      emit self->signalTileDataReceived(
          key,
          test::encodeImage(test::generatedTileImage(parts[n - 2].toInt(), parts[n - 1].toInt()), "PNG"));
    };
  };
  MapTileRepository tiles(probe.record());
  MapBgfxGlobeSurface surface(&model_);
  ASSERT_TRUE(surface.initialize());
  surface.setTileRepository(&tiles);
  const auto& window = surface.preparation.windowTiles;
  const auto waiting = [&] {
    int count = 0;
    for (const MapGlobeSurfaceTile& tile : window) {
      count += tiles.tile(tile.imageryKey) != nullptr ? 1 : 0;
    }
    return count;
  };
  // Budget 0: the images arrive, none is uploaded, every frame stays pending.
  MapBgfxGlobeSurface::FrameResult result = frame(surface, 0);
  ASSERT_GT(window.size(), 4u);
  ASSERT_TRUE(test::waitFor([&] {
    result = frame(surface, 0);
    return waiting() == int(window.size());
  }));
  result = frame(surface, 0);
  EXPECT_TRUE(result.pending);
  EXPECT_EQ(result.imageryUploads, 0);
  for (std::size_t i = 0; i < window.size(); ++i) {
    EXPECT_EQ(surface.tileImagery[i].texture.idx, surface.terrainGpu.missingTileTexture.idx) << i;
  }
  // Budget 3: three uploads a frame while more wait.
  result = frame(surface, 3);
  EXPECT_EQ(result.imageryUploads, 3);
  EXPECT_TRUE(result.pending);
  int frames = 1;
  while (result.pending && frames < 100) {
    result = frame(surface, 3);
    EXPECT_LE(result.imageryUploads, 3);
    ++frames;
  }
  EXPECT_FALSE(result.pending);
  EXPECT_GE(frames, int(window.size()) / 3);
  for (std::size_t i = 0; i < window.size(); ++i) {
    const MapGlobeSurfaceTile& tile = window[i];
    bgfx::TextureHandle texture;
    float rect[4] = {};
    ASSERT_TRUE(imageryGpu_.atlasRect({tile.zoom, tile.keyX, tile.y}, texture, rect)) << i;
    EXPECT_EQ(surface.tileImagery[i].texture.idx, texture.idx) << i;
    EXPECT_EQ(surface.tileImagery[i].imageryRect[0], rect[0]) << i;
    EXPECT_EQ(surface.tileImagery[i].imageryRect[2], rect[2] - rect[0]) << i;
  }
  surface.release();
}

// What a frame does with bad input or the map hidden: no ready programs, a negative viewport and
// a missing model draw nothing; with the map off only a visible wireframe is drawn, and turning
// the map back on (not merely setting it on again) asks for the imagery again.
TEST_F(GlobeSurfaceRendererTest, HiddenMapAndBadInputDrawOnlyWhatIsLeft) {
  model_.setCenter(7.5, 46.0, size());
  model_.setViewGlobePitchDeg(60.0);
  model_.setViewGlobeDistanceM(20000.0);
  MapBgfxGlobeSurface unready(&model_);
  MapBgfxGlobeSurface::FrameInputs inputs;
  inputs.viewportSize = size();
  inputs.backgroundOpacity = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(unready.render(0, camera(), &imageryGpu_, inputs).tilesDrawn, 0);

  MapBgfxGlobeSurface surface(&model_);
  ASSERT_TRUE(surface.initialize());
  struct Refusal {
    const char* name;
    QSize viewport;
  };
  for (const Refusal& r :
       {Refusal{"negative width", QSize(-1, 10)}, Refusal{"negative height", QSize(10, -5)}}) {
    inputs.viewportSize = r.viewport;
    const MapBgfxGlobeSurface::FrameResult result = surface.render(0, camera(), &imageryGpu_, inputs);
    EXPECT_EQ(result.tilesDrawn, 0) << r.name;
    EXPECT_FALSE(result.pending) << r.name;
    EXPECT_TRUE(surface.preparation.windowTiles.empty()) << r.name;
  }
  MapBgfxGlobeSurface noModel(nullptr);
  ASSERT_TRUE(noModel.initialize());
  inputs.viewportSize = size();
  EXPECT_EQ(noModel.render(0, camera(), &imageryGpu_, inputs).tilesDrawn, 0);
  noModel.release();

  const QImage shown = settle(surface, nullptr);
  EXPECT_GT(surface.preparation.windowTiles.size(), 0u);
  const auto count = [](const QImage& image, const std::array<int, 3>& rgb) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        n += rgbAt(image, x, y) == rgb ? 1 : 0;
      }
    }
    return n;
  };
  const std::array<int, 3> clear = {0, 0, 0};
  EXPECT_EQ(count(shown, clear), 0) << "the ground covers the picture";

  surface.setMapVisible(false);
  surface.setWireframeVisible(true);
  MapBgfxGlobeSurface::FrameResult result;
  const QImage hidden = settle(surface, nullptr, &result);
  EXPECT_EQ(result.tilesDrawn, 0);
  const std::array<int, 3> wire = {235, 235, 235};  // 0.92 of 255
  EXPECT_GT(count(hidden, wire), 20) << "the wireframe stays";
  EXPECT_GT(count(hidden, clear), kWidth * kHeight / 2) << "no ground, no sky";

  surface.requestAgain();
  surface.imageryRequested = true;
  surface.setMapVisible(false);
  EXPECT_TRUE(surface.imageryRequested);
  surface.setMapVisible(true);
  EXPECT_FALSE(surface.imageryRequested);
  surface.imageryRequested = true;
  surface.setMapVisible(true);
  EXPECT_TRUE(surface.imageryRequested) << "already visible";
  surface.release();
}

// A small turn of the camera replaces a few tiles of the window: only their vertex ranges travel
// to the GPU, not the whole window.
TEST_F(GlobeSurfaceRendererTest, ACameraNudgeUploadsOnlyTheChangedRanges) {
  model_.setCenter(7.5, 46.0, size());
  model_.setViewGlobePitchDeg(30.0);
  model_.setViewGlobeDistanceM(30000.0);
  MapBgfxGlobeSurface surface(&model_);
  ASSERT_TRUE(surface.initialize());
  settle(surface, nullptr);
  const std::uint64_t windowBytes = surface.preparation.windowVertices.size() * sizeof(MapGlobeSurfaceVertex);
  std::set<std::uint64_t> before;
  for (const MapGlobeSurfaceTile& tile : surface.preparation.windowTiles) {
    before.insert(MapGlobeSurfaceScene::positionKey(tile.zoom, tile.x, tile.y));
  }
  for (double yaw = 1.0; yaw <= 12.0; yaw += 1.0) {
    const std::uint64_t uploaded = bgfx::getStats()->dynamicBytesUpdated;
    model_.setViewGlobeYawDeg(yaw);
    settle(surface, nullptr);
    int replaced = 0;
    for (const MapGlobeSurfaceTile& tile : surface.preparation.windowTiles) {
      replaced += before.count(MapGlobeSurfaceScene::positionKey(tile.zoom, tile.x, tile.y)) == 0 ? 1 : 0;
    }
    if (replaced == 0) {
      continue;  // the same window: nothing to compare yet
    }
    const std::uint64_t sent = bgfx::getStats()->dynamicBytesUpdated - uploaded;
    EXPECT_GT(sent, 0u);
    EXPECT_LT(sent, windowBytes / 2) << replaced << " tiles replaced at yaw " << yaw;
    surface.release();
    return;
  }
  ADD_FAILURE() << "no turn replaced a tile";
  surface.release();
}

// The disc profile composed over the texel centre (x + 0.5, y + 0.5) in double precision:
// premultiplied r, g, b, a in 0..255.
std::array<double, 4> globeHeatmapExactTexel(const QList<MapGlobeHeatmapStamp>& stamps, double solid, int x,
                                             int y) {
  std::array<double, 4> out = {0, 0, 0, 0};
  const double middle = solid + (1 - solid) * 0.4375;
  for (const MapGlobeHeatmapStamp& stamp : stamps) {
    const double d = std::hypot(x + 0.5 - stamp.x, y + 0.5 - stamp.y) / stamp.radiusPx;
    if (d >= 1.0) {
      continue;
    }
    const double in = d <= solid    ? 1.0
                      : d <= middle ? 1.0 + (128.0 / 255.0 - 1.0) * (d - solid) / (middle - solid)
                                    : 128.0 / 255.0 * (1.0 - (d - middle) / (1.0 - middle));
    const std::array<double, 4> source = {stamp.color.red() * in, stamp.color.green() * in,
                                          stamp.color.blue() * in, 255.0 * in};
    for (std::size_t k = 0; k < 4; ++k) {
      out[k] = source[k] + out[k] * (1.0 - in);
    }
  }
  return out;
}

// Every cell a window tile shows, read back from its page, against the CPU rendering of the
// tile's stamps (within 3 per channel away from the rims) and against the profile composed
// exactly (within 2 everywhere); a tile without a cell has no stamps.
void expectGlobeHeatmapCellsMatchTheScene(const MapBgfxGlobeSurface& surface, int* cellsCompared) {
  std::map<int, QImage> pages;
  *cellsCompared = 0;
  const auto& tiles = surface.preparation.windowTiles;
  ASSERT_EQ(surface.tileImagery.size(), tiles.size());
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const MapGlobeSurfaceTile& tile = tiles[i];
    const QList<MapGlobeHeatmapStamp> stamps =
        surface.heatmapScene.stampsForTile({tile.zoom, tile.x, tile.y, false}, nullptr, nullptr);
    const int page = surface.tileImagery[i].heatmapPage;
    SCOPED_TRACE(testing::Message() << "tile " << tile.zoom << "/" << tile.x << "/" << tile.y);
    if (page < 0) {
      EXPECT_TRUE(stamps.isEmpty());
      continue;
    }
    ASSERT_FALSE(stamps.isEmpty());
    const MapGlobeHeatmapCells::Cell cell =
        surface.heatmapCells.cells().value(MapGlobeHeatmapCells::cellKey(tile.zoom, tile.x, tile.y));
    ASSERT_EQ(cell.page, page);
    if (pages.count(page) == 0) {
      pages[page] = bgfx::readPixels(surface.heatmapGpu.pages[std::size_t(page)].frameBuffer);
    }
    const QImage& texels = pages[page];
    ASSERT_EQ(texels.size(), QSize(2048, 2048));
    const QImage want = surface.heatmapScene.renderStamps(stamps);
    ASSERT_EQ(want.format(), QImage::Format_ARGB32_Premultiplied);
    const int originX = 256 * (cell.pageSlot % 8), originY = 256 * (cell.pageSlot / 8);
    int worstCpu = 0;
    double worstExact = 0.0;
    for (int y = 0; y < 256; ++y) {
      // Page row r is the picture's row 2047 - r (texture v 0 samples row 0).
      const uchar* got = texels.constScanLine(2047 - (originY + y)) + 4 * originX;
      const QRgb* cpu = reinterpret_cast<const QRgb*>(want.constScanLine(y));
      for (int x = 0; x < 256; ++x) {
        const std::array<int, 4> g = {got[4 * x], got[4 * x + 1], got[4 * x + 2], got[4 * x + 3]};
        const std::array<int, 4> c = {qRed(cpu[x]), qGreen(cpu[x]), qBlue(cpu[x]), qAlpha(cpu[x])};
        const std::array<double, 4> e =
            globeHeatmapExactTexel(stamps, surface.heatmapScene.solidFraction(), x, y);
        // The CPU antialiases each disc's edge, the GPU cuts it at the rim: near a rim, where a
        // stamp adds under 3 % of its colour, only the exact profile is compared.
        const bool nearRim = std::any_of(stamps.begin(), stamps.end(), [&](const MapGlobeHeatmapStamp& s) {
          return std::abs(std::hypot(x + 0.5 - s.x, y + 0.5 - s.y) - s.radiusPx) < 1.5;
        });
        for (std::size_t k = 0; k < 4; ++k) {
          worstCpu = std::max(worstCpu, nearRim ? 0 : std::abs(g[k] - c[k]));
          worstExact = std::max(worstExact, std::abs(g[k] - e[k]));
        }
      }
    }
    EXPECT_LE(worstCpu, 3);
    EXPECT_LE(worstExact, 2.0);
    ++*cellsCompared;
  }
}

// The heat map over the globe: cells baked on the GPU hold what the CPU renders of their tiles'
// stamps, also when a cell's stamps are spread over batches that compose; the terrain shows
// surface × (1 − a·k) + heat × k at opacities k of 0, 0.3, 0.65 and 1.
TEST_F(GlobeSurfaceRendererTest, HeatmapCellsHoldTheSceneStampsAndCompositeAtTheOpacity) {
  resize(240, 180);
  model_.setCenter(10.0, 45.0, size());
  model_.setViewGlobePitchDeg(90.0);
  model_.setViewGlobeDistanceM(20000.0);
  MapBgfxGlobeSurface surface(&model_);
  ASSERT_TRUE(surface.initialize());
  surface.setHillshadeVisible(false);
  // An isolated opaque-centred stamp east of the centre, and overlapping ones west of it.
  QList<MapGlobeHeatmapMarker> markers = {{1, 10.02, 45.0, true, QColor(240, 40, 20)}};
  for (int i = 0; i < 5; ++i) {
    markers.append({2 + i, 9.985 + 0.005 * std::cos(i * 1.26), 45.0 + 0.0035 * std::sin(i * 1.26), i != 3,
                    QColor::fromHsv(i * 70, 220, 230)});
  }
  ASSERT_TRUE(surface.setHeatmapOverlay(markers, 700.0, 0.4));

  // Opacity 0: the heat map is left out.
  MapBgfxGlobeSurface::FrameResult result;
  const QImage plain = settle(surface, nullptr, &result);
  EXPECT_EQ(result.heatmapTiles, 0);
  const MapGlobeCamera c = camera();
  const QMatrix4x4 viewProjection = c.viewProjectionMatrix();
  const GeoWgs84Ellipsoid::EcefPositionD origin = c.renderOriginEcef();
  const GeoWgs84Ellipsoid::EcefPositionD centre = GeoWgs84Ellipsoid::geodeticToEcefD(10.02, 45.0, 0.0);
  const QVector4D clip = viewProjection * QVector4D(float(centre.x - origin.x), float(centre.y - origin.y),
                                                    float(centre.z - origin.z), 1.0f);
  const QPoint pixel(int((clip.x() / clip.w() + 1.0) * 0.5 * kWidth),
                     int((1.0 - clip.y() / clip.w()) * 0.5 * kHeight));
  ASSERT_TRUE(QRect(4, 4, kWidth - 8, kHeight - 8).contains(pixel));
  EXPECT_EQ(rgbAt(plain, pixel.x(), pixel.y()), kMissingRgb);

  int compared = 0;
  for (const double opacity : {1.0, 0.65, 0.3}) {
    SCOPED_TRACE(opacity);
    heatmapOpacity_ = opacity;
    const QImage image = settle(surface, nullptr, &result);
    EXPECT_GT(result.heatmapTiles, 0);
    // In the solid centre the heat texel is opaque.
    const std::array<int, 3> heat = {240, 40, 20};
    const std::array<int, 3> got = rgbAt(image, pixel.x(), pixel.y());
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(got[k], kMissingRgb[k] * (1.0 - opacity) + heat[k] * opacity, 2.0) << "channel " << k;
    }
    if (opacity == 1.0) {
      expectGlobeHeatmapCellsMatchTheScene(surface, &compared);
      EXPECT_GT(compared, 0);
    } else {
      EXPECT_EQ(result.heatmapCellsBaked, 0) << "an opacity change rebakes nothing";
    }
  }

  // Batches of at most four quads: a cell's stamps spread over several, the later ones composing
  // over the first without clearing it; one cell a frame until all are baked.
  surface.heatmapCells.setFrameVertexBudget(24);
  for (MapGlobeHeatmapMarker& m : markers) {
    m.color = m.color.darker(130);
    m.active = true;
  }
  ASSERT_TRUE(surface.setHeatmapOverlay(markers, 700.0, 0.4));
  heatmapOpacity_ = 1.0;
  settle(surface, nullptr, &result);
  expectGlobeHeatmapCellsMatchTheScene(surface, &compared);
  EXPECT_GT(compared, 0);

  // After a release the pages are gone; initialised again, the cells bake afresh from slot 0.
  surface.release();
  EXPECT_TRUE(surface.heatmapCells.cells().isEmpty());
  ASSERT_TRUE(surface.initialize());
  surface.setHillshadeVisible(false);
  surface.heatmapCells.setFrameVertexBudget(MapGlobeHeatmapCells::kFrameVertexBudget);
  settle(surface, nullptr, &result);
  expectGlobeHeatmapCellsMatchTheScene(surface, &compared);
  EXPECT_GT(compared, 0);
  surface.release();
}

// Without its heat map programs the surface says so once and draws every tile as it would
// without a heat map, whatever the overlay and opacity.
TEST_F(GlobeSurfaceRendererTest, WithoutHeatmapProgramsTilesDrawPlain) {
  model_.setCenter(10.0, 45.0, size());
  model_.setViewGlobePitchDeg(90.0);
  model_.setViewGlobeDistanceM(20000.0);
  MapBgfxGlobeSurface surface(&model_);
  surface.programLoader = [](const char* vs, const char* fs) {
    return std::string_view(vs) == "vs_globe_heatmap_bake" ? bgfx::ProgramHandle{}
                                                           : MapBgfxBackend::loadProgram(vs, fs);
  };
  test::MessageLog log;
  ASSERT_TRUE(surface.initialize());
  EXPECT_EQ(log.count(QStringLiteral("bgfx globe heatmap unavailable")), 1);
  surface.setHillshadeVisible(false);
  const QImage plain = settle(surface, nullptr);
  ASSERT_TRUE(surface.setHeatmapOverlay({{1, 10.0, 45.0, true, QColor(240, 40, 20)}}, 2000.0, 0.5));
  heatmapOpacity_ = 1.0;
  MapBgfxGlobeSurface::FrameResult result;
  EXPECT_EQ(settle(surface, nullptr, &result), plain);
  EXPECT_EQ(result.heatmapTiles, 0);
  EXPECT_TRUE(surface.heatmapCells.cells().isEmpty());
  surface.release();
}

// Patches that cannot apply (a negative first vertex or count, a range past the window) give one
// whole-window upload in that frame and end the patching; the patches before them are sent.
TEST_F(GlobeSurfaceRendererTest, APatchThatCannotApplyGivesOneWholeWindowUpload) {
  model_.setCenter(7.5, 46.0, size());
  model_.setViewGlobeDistanceM(30000.0);
  MapBgfxGlobeSurface surface(&model_);
  ASSERT_TRUE(surface.initialize());
  settle(surface, nullptr);
  const std::int64_t vertices = std::int64_t(surface.preparation.windowVertices.size());
  ASSERT_GT(vertices, 40);
  const std::uint64_t windowBytes = std::uint64_t(vertices) * sizeof(MapGlobeSurfaceVertex);
  const std::uint64_t tenBytes = 10 * sizeof(MapGlobeSurfaceVertex);
  struct Case {
    const char* name;
    std::vector<MapGlobeSurfaceVertexPatch> patches;
    std::uint64_t fullUploads;
    std::uint64_t patchesSent;
    std::uint64_t bytes;
  };
  const Case cases[] = {
      {"patches that fit", {{0, 10}, {20, 10}}, 0, 2, 2 * tenBytes},
      {"a negative count", {{0, 10}, {5, -1}, {20, 10}}, 1, 1, tenBytes + windowBytes},
      {"a negative first vertex", {{-1, 10}, {20, 10}}, 1, 0, windowBytes},
      {"past the window's end", {{vertices - 5, 10}, {0, 10}}, 1, 0, windowBytes},
      {"none", {}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    surface.windowPatchFilter = [&](std::vector<MapGlobeSurfaceVertexPatch>* patches) {
      *patches = c.patches;
    };
    const std::uint64_t full = surface.windowFullUploads;
    const std::uint64_t sent = surface.windowPatchUploads;
    const std::uint64_t bytes = bgfx::getStats()->dynamicBytesUpdated;
    frame(surface, 0);
    EXPECT_EQ(surface.windowFullUploads - full, c.fullUploads);
    EXPECT_EQ(surface.windowPatchUploads - sent, c.patchesSent);
    EXPECT_EQ(bgfx::getStats()->dynamicBytesUpdated - bytes, c.bytes);
    EXPECT_FALSE(surface.windowDirty) << "the whole window went out; the next frame patches again";
  }
  surface.release();
}

}  // namespace
}  // namespace velto::map
