// The editor overlay drawn by a real map view on a real OpenGL device: the builder's canvas with
// the HUD pass, shifted by the offset it returns, read back at the glows, lines and dashes.

#include "map_bgfx_editor_overlay_support.h"
#include "map_gl_test_support.h"

#include <velto/map/bgfx_device_manager.h>
#include <velto/map/map_bgfx_map_view.h>

#include <gtest/gtest.h>

#include <cmath>

namespace velto::map {
namespace {

using test::kClear;
using test::near;

using app::InfrastructureEntity;
using test::waitFor;
using testing_support::OverlayScene;
using testing_support::renderLink;
using testing_support::renderNode;

class EditorOverlayGlTest : public ::testing::Test {
protected:
  void SetUp() override {
    VELTO_REQUIRE_GL();
    ASSERT_FALSE(BgfxDeviceManager::shared().hasOwner());
    model_.setCenter(0.0, 0.0, QSize(400, 300));
    model_.setView2dContinuousZoom(10.0, QSize(400, 300));
    host_ = std::make_unique<test::TestHost>(&model_);
    host_->setWindowFlag(Qt::FramelessWindowHint);
    host_->resize(400, 300);
    // As an editor installs it: a 50 px margin on every side, drawn back by the same amount.
    host_->view->setOverlayBuilder([this](MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache,
                                          const MapBgfx2d::Camera& camera, const QSizeF& size) {
      camera_ = camera;
      scene_.inputs.viewport = QSizeF(size.width() + 100, size.height() + 100);
      scene_.inputs.camera = camera;
      scene_.inputs.camera.viewportWidth += 100;
      scene_.inputs.camera.viewportHeight += 100;
      scene_.overlay.build(canvas, cache, scene_.inputs);
      ++builds_;
      return QPointF(-50, -50);
    });
  }
  void TearDown() override { host_.reset(); }

  // Where a coordinate lies on the screen.
  QPointF at(double lon, double lat) const {
    const MapBgfx2d::WorldPoint w = MapBgfx2d::worldFromWgs84(lon, lat);
    return {(w.x - camera_.centerX) * camera_.worldSize + camera_.viewportWidth / 2.0,
            (w.y - camera_.centerY) * camera_.worldSize + camera_.viewportHeight / 2.0};
  }

  MapModel model_;
  std::unique_ptr<test::TestHost> host_;
  OverlayScene scene_;
  MapBgfx2d::Camera camera_;
  int builds_ = 0;
};

TEST_F(EditorOverlayGlTest, SelectionErrorAndStaleGlowsLinesAndDashes) {
  OverlayScene& s = scene_;
  const app::NetworkRenderNode selected = renderNode(InfrastructureEntity::Junction, -0.15, 0.05);
  const app::NetworkRenderNode failed = renderNode(InfrastructureEntity::Junction, 0.0, 0.05);
  const app::NetworkRenderNode stale = renderNode(InfrastructureEntity::Junction, 0.15, 0.05);
  const app::NetworkRenderLink redPipe =
      renderLink(InfrastructureEntity::Pipe, {{-0.2, -0.05}, {-0.05, -0.05}});
  const app::NetworkRenderLink greyPipe =
      renderLink(InfrastructureEntity::Pipe, {{0.05, -0.05}, {0.2, -0.05}});
  s.snapshot.nodes = {selected, failed, stale};
  s.snapshot.links = {redPipe, greyPipe};
  s.visual.entityWidth = 24;
  s.visual.selectedMarkerUuids = {selected.uuid};
  s.visual.simulationErrorEntities = {{failed.uuid, InfrastructureEntity::Junction},
                                      {stale.uuid, InfrastructureEntity::Junction},
                                      {redPipe.uuid, InfrastructureEntity::Pipe},
                                      {greyPipe.uuid, InfrastructureEntity::Pipe}};
  s.visual.staleDiagnosticEntityUuids = {stale.uuid, greyPipe.uuid};
  MapEditorDemandPointAttachmentVisualState attachment;
  attachment.visible = true;
  attachment.selected = true;
  attachment.demandPointCoordinate.longitude_deg = -0.2;
  attachment.demandPointCoordinate.latitude_deg = -0.12;
  attachment.attachmentCoordinate.longitude_deg = 0.2;
  attachment.attachmentCoordinate.latitude_deg = -0.12;
  attachment.attachmentCoordinateValid = true;
  s.visual.demandPointAttachments = {attachment};

  ASSERT_TRUE(host_->showAndWaitReady());
  ASSERT_TRUE(host_->waitTicks(3));
  ASSERT_TRUE(waitFor([&] { return builds_ > 0 && !host_->view->redrawRequested(); }, 5000));
  const QImage frame = bgfx::readPixels({});
  ASSERT_EQ(frame.size(), QSize(400, 300));

  // Each junction's glow left of its arm, 2 px out; the arm is half-way up the 24-px icon.
  const auto glowAt = [&](double lon) {
    const QPointF p = at(lon, 0.05);
    return frame.pixelColor(static_cast<int>(std::round(p.x())) - 2,
                            static_cast<int>(std::round(p.y())) - 12);
  };
  const QColor blue = glowAt(-0.15);
  const QColor red = glowAt(0.0);
  const QColor grey = glowAt(0.15);
  EXPECT_TRUE(blue.blue() > 180 && blue.red() < 80 && blue.blue() > blue.green())
      << blue.name().toStdString();
  EXPECT_TRUE(red.red() > 180 && red.green() < 80 && red.blue() < 90) << red.name().toStdString();
  EXPECT_TRUE(std::abs(grey.red() - grey.blue()) < 30 && grey.red() > 90 && grey.red() < 170)
      << grey.name().toStdString();

  // The error lines, 3 px wide through their points.
  const QPointF redMid = at(-0.125, -0.05);
  const QPointF greyMid = at(0.125, -0.05);
  EXPECT_TRUE(near(frame.pixelColor(redMid.toPoint()), QColor(255, 0, 0), 3));
  EXPECT_TRUE(near(frame.pixelColor(greyMid.toPoint()), QColor(128, 128, 128), 3));
  // Open map stays the map.
  EXPECT_TRUE(near(frame.pixelColor(QPoint(200, 10)), kClear, 2));

  // The emphasised attachment: dashes of 6 and gaps of 3 from the demand point, in attachment blue.
  const QPointF d = at(-0.2, -0.12);
  const int row = static_cast<int>(std::floor(d.y()));
  int dashes = 0;
  int gaps = 0;
  for (int k = 0; k < 5; ++k) {
    const double start = d.x() + 9.0 * (k + 1);
    const QColor inDash = frame.pixelColor(static_cast<int>(std::floor(start + 2.5)), row);
    const QColor inGap = frame.pixelColor(static_cast<int>(std::floor(start + 7.0)), row);
    dashes += near(inDash, QColor(0, 120, 190), 40) ? 1 : 0;
    gaps += near(inGap, kClear, 40) ? 1 : 0;
  }
  EXPECT_EQ(dashes, 5);
  EXPECT_EQ(gaps, 5);
}

}  // namespace
}  // namespace velto::map
