// The globe's panorama on a real window under X: what each screen direction shows of an image
// whose colour encodes its own direction, the seam behind the viewer, the upload within the
// device's largest texture, a null image, a restart, program failures, and the GPU object's
// refusals on a device of its own.

#include "map_gl_test_support.h"
#include "map_panorama_test_support.h"

#include <velto/map/geo_wgs84_ellipsoid.h>
#include <velto/map/map_bgfx_map_view.h>
#include <velto/map/map_bgfx_panorama_gpu.h>
#include <velto/map/map_globe_camera.h>
#include <velto/map/map_model.h>
#include <velto/map/velto_bgfx_embedded_shaders.h>

#include <QImage>
#include <QVector3D>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace velto::map {
namespace {

using test::MessageLog;
using test::TestHost;
using test::waitFor;

constexpr double kLon = 10.0;
constexpr double kLat = 45.0;

// Red grows with the column (u), green with the row (v); blue is full in the middle of the image
// and 0 within a tenth of its width from either edge (behind the viewer when north is ahead).
QImage directionImage() {
  QImage image(1024, 512, QImage::Format_RGBA8888);
  for (int y = 0; y < image.height(); ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      const bool middle = x >= image.width() / 10 && x < image.width() - image.width() / 10;
      row[x * 4 + 0] = uchar(std::lround(x * 255.0 / (image.width() - 1)));
      row[x * 4 + 1] = uchar(std::lround(y * 255.0 / (image.height() - 1)));
      row[x * 4 + 2] = middle ? 255 : 0;
      row[x * 4 + 3] = 255;
    }
  }
  return image;
}

// The eye at (kLon, kLat), 10 m up.
MapGlobeEyePose lookingAt(double azimuthDeg, double elevationDeg) {
  return test::panoramaEyePose(kLon, kLat, 10.0, azimuthDeg, elevationDeg);
}

class MapViewPanoramaTest : public test::SharedDeviceTest {
protected:
  void TearDown() override {
    host_.reset();
    bgfx::testSwitches() = {};
    SharedDeviceTest::TearDown();
  }
  // The view shown in globe mode.
  void start() {
    host_ = std::make_unique<TestHost>(&model_);
    ASSERT_TRUE(host_->showAndWaitReady());
    ASSERT_TRUE(view().globeSurfaceReady());
    model_.setViewMode(MapViewMode::Globe, view().globeViewportSize());
  }
  // One more frame presented; the back buffer it drew.
  QImage frame() {
    const std::uint64_t frames = view().framesPresented();
    view().requestRedraw();
    EXPECT_TRUE(waitFor([&] { return view().framesPresented() > frames; }));
    return bgfx::readPixels({});
  }
  MapBgfxMapView& view() { return *host_->view; }

  MapModel model_;
  std::unique_ptr<TestHost> host_;
};

// Each screen point shows the image at the direction of its ray, in a frame of the panorama's one
// draw call: no globe and no HUD, although the host shows the HUD. Without the eye pose the
// globe and the HUD come back.
TEST_F(MapViewPanoramaTest, EachPixelShowsTheImageInTheDirectionOfItsRay) {
  start();
  host_->hud = true;
  view().setPanorama(directionImage());
  EXPECT_FALSE(view().panoramaShown()) << "no eye pose yet";

  struct Case {
    const char* name;
    double azimuth, elevation;
    int red, green;  // at the centre; -1: any
  };
  const std::vector<Case> cases = {
      {"north at the horizon: the image centre", 0.0, 0.0, 128, 128},
      {"east at the horizon: three quarters across", 90.0, 0.0, 191, 128},
      {"straight up: the top row", 0.0, 90.0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model_.setGlobeEyePose(lookingAt(c.azimuth, c.elevation));
    ASSERT_TRUE(view().panoramaShown());
    const QImage shot = frame();
    ASSERT_EQ(shot.size(), QSize(240, 160));
    EXPECT_EQ(bgfx::getStats()->numDraw, 1u);
    const QColor centre = shot.pixelColor(120, 80);
    if (c.red >= 0) {
      EXPECT_NEAR(centre.red(), c.red, 2);
    }
    EXPECT_NEAR(centre.green(), c.green, 2);
    if (c.elevation == 0.0) {
      // East lies to the right, the zenith above.
      EXPECT_LT(shot.pixelColor(10, 80).red(), centre.red() - 20);
      EXPECT_GT(shot.pixelColor(230, 80).red(), centre.red() + 20);
      EXPECT_LT(shot.pixelColor(120, 10).green(), centre.green() - 20);
    }
  }
  EXPECT_EQ(view().panoramaGpu().imageSize(), QSize(1024, 512));

  model_.setGlobeEyePose(std::nullopt);
  EXPECT_FALSE(view().panoramaShown());
  frame();
  EXPECT_GT(bgfx::getStats()->numDraw, 1u);
}

// Looking south, the cells at the seam interpolate past the image's edge and the texture repeats:
// every pixel shows the edge band (no blue from the middle of the image smeared across a cell),
// the west side the right edge and the east side the left edge.
TEST_F(MapViewPanoramaTest, TheSeamBehindTheViewerShowsNoSmearedColumn) {
  start();
  view().setPanorama(directionImage());
  const double azimuth = 180.3;  // the seam within a cell, not on a grid line
  model_.setGlobeEyePose(lookingAt(azimuth, 0.0));

  std::vector<MapPanoramaVertex> vertices;
  MapPanoramaView grid;
  MapGlobeCameraBasis basis;
  MapGlobeCamera camera;
  camera.setViewportSize(QSize(240, 160));
  camera.syncFromMapModel(model_);
  camera.updateRenderOrigin();
  camera.viewProjectionMatrix(&basis);
  grid.right = basis.right;
  grid.up = basis.up;
  grid.viewport = QSize(240, 160);
  grid.longitudeDeg = kLon;
  grid.latitudeDeg = kLat;
  mapPanoramaVertices(grid, &vertices);
  ASSERT_EQ(vertices.size(), std::size_t(kMapPanoramaVertexCount));
  const auto beyond = std::count_if(vertices.begin(), vertices.end(),
                                    [](const MapPanoramaVertex& v) { return v.u > 1.0f || v.u < 0.0f; });
  EXPECT_GT(beyond, 0);

  const QImage shot = frame();
  int smeared = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      smeared += shot.pixelColor(x, y).blue() > 8 ? 1 : 0;
    }
  }
  EXPECT_EQ(smeared, 0);
  EXPECT_GT(shot.pixelColor(40, 80).red(), 235);
  EXPECT_LT(shot.pixelColor(200, 80).red(), 20);
}

// On a device whose largest texture is 4096, an 8192 x 4096 image is drawn from a 4096 x 2048
// texture; a restart uploads it again; a null image releases the texture and ends the panorama.
TEST_F(MapViewPanoramaTest, ALargeImageIsScaledDownAndANullImageReleasesIt) {
  bgfx::testSwitches().maxTextureSize = 4096;
  start();
  QImage large(8192, 4096, QImage::Format_RGB32);
  large.fill(QColor(200, 40, 90));
  view().setPanorama(large);
  model_.setGlobeEyePose(lookingAt(30.0, 10.0));
  QImage shot = frame();
  EXPECT_EQ(view().panoramaGpu().imageSize(), QSize(4096, 2048));
  EXPECT_TRUE(test::near(shot.pixelColor(120, 80), QColor(200, 40, 90)));

  view().suspendForNativeWindowChange();
  EXPECT_FALSE(view().panoramaGpu().hasImage());
  const std::uint64_t frames = view().framesPresented();
  view().resumeAfterNativeWindowChange();
  ASSERT_TRUE(waitFor([&] { return view().backendReady() && view().framesPresented() > frames; }));
  shot = frame();
  EXPECT_EQ(view().panoramaGpu().imageSize(), QSize(4096, 2048));
  EXPECT_TRUE(test::near(shot.pixelColor(120, 80), QColor(200, 40, 90)));

  view().setPanorama(QImage());
  EXPECT_FALSE(view().panoramaGpu().hasImage());
  EXPECT_FALSE(view().panoramaShown());
  shot = frame();
  EXPECT_FALSE(test::near(shot.pixelColor(120, 80), QColor(200, 40, 90)));
}

// While programs cannot be made, the panorama pass draws nothing and tries again each time (said
// once in the log); once they can, the next frame shows the panorama.
TEST_F(MapViewPanoramaTest, AFailingProgramIsTriedAgainEveryFrame) {
  start();
  QImage image(64, 32, QImage::Format_RGB32);
  image.fill(QColor(30, 200, 60));
  model_.setGlobeEyePose(lookingAt(0.0, 0.0));
  MessageLog log;
  bgfx::testSwitches().refusePrograms = true;
  view().setPanorama(image);
  const QSizeF size(240, 160);
  EXPECT_FALSE(view().renderPanorama(size));
  EXPECT_FALSE(view().renderPanorama(size));
  EXPECT_FALSE(test::near(frame().pixelColor(120, 80), QColor(30, 200, 60)));
  EXPECT_FALSE(view().panoramaGpu().ready());
  EXPECT_EQ(log.count(QStringLiteral("bgfx panorama: shader initialization failed")), 1);
  EXPECT_FALSE(view().failed());

  bgfx::testSwitches().refusePrograms = false;
  EXPECT_TRUE(test::near(frame().pixelColor(120, 80), QColor(30, 200, 60)));
  EXPECT_TRUE(view().panoramaGpu().ready());
  EXPECT_TRUE(view().panoramaGpu().hasImage());
}

class PanoramaGpuTest : public test::GlDeviceTest {};

// The GPU object refuses what it cannot draw and gives every OpenGL object back.
TEST_F(PanoramaGpuTest, RefusesWhatItCannotDrawAndReleasesEverything) {
  MapBgfxPanoramaGpu gpu;
  const std::vector<unsigned char> pixels(4 * 4 * 4, 255);
  EXPECT_FALSE(gpu.initialize({}));
  EXPECT_FALSE(gpu.setImage(4, 4, pixels.data())) << "not ready";
  ASSERT_TRUE(gpu.initialize(&MapBgfxBackend::loadProgram));
  const std::vector<MapPanoramaVertex> triangle = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {-1, 1, 0, 1}};
  EXPECT_FALSE(gpu.draw(0, triangle)) << "no image";
  struct Refused {
    const char* name;
    int width, height;
    const unsigned char* data;
  };
  for (const Refused& r : {Refused{"no data", 4, 4, nullptr}, Refused{"no width", 0, 4, pixels.data()},
                           Refused{"too high", 4, 65536, pixels.data()}}) {
    EXPECT_FALSE(gpu.setImage(r.width, r.height, r.data)) << r.name;
    EXPECT_FALSE(gpu.hasImage()) << r.name;
  }
  ASSERT_TRUE(gpu.setImage(4, 4, pixels.data()));
  EXPECT_EQ(gpu.imageSize(), QSize(4, 4));
  EXPECT_FALSE(gpu.draw(0, {})) << "no vertices";
  EXPECT_TRUE(gpu.draw(0, triangle));
  bgfx::frame();
  EXPECT_EQ(bgfx::getStats()->numDraw, 1u);
  // A failed image replaces the old one.
  EXPECT_FALSE(gpu.setImage(4, 4, nullptr));
  EXPECT_FALSE(gpu.hasImage());
  gpu.release();
  EXPECT_FALSE(gpu.ready());
  shutDown();
}

}  // namespace
}  // namespace velto::map
