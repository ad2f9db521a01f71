/*
 * Runs the monitor container with a working renderer over a sample network and checks that the
 * renderer takes over the map and that mouse input selects and hovers entities. The fixture fills
 * the network data, builds and shows the container on it, waits for the renderer, fits the view to
 * the network and waits for drawing to settle. The tests then look for suitable pixels with
 * findPoint() instead of assuming positions, send mouse events to the map widget, and read the
 * outcome from the container and from the network data's signals.
 */
#include "../app/hydraulic_data_test_support.h"
#include "map_gl_test_support.h"
#include "settings_test_support.h"

#include <velto/app/hydraulic_data.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/map_model.h>
#include <velto/map/map_widget.h>
#include <velto/map/tab_map_monitor_container.h>

#include <QLabel>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace velto::map {
namespace {

using test::waitFor;

model::CoordinateWGS84 at(double longitude, double latitude) {
  model::CoordinateWGS84 c;
  c.longitude_deg = longitude;
  c.latitude_deg = latitude;
  return c;
}

class MapMonitorContainerGlTest : public ::testing::Test {
protected:
  void SetUp() override {
    VELTO_REQUIRE_GL();
    velto::test::useMemoryGuiStore();
    network_ = velto::test::buildSampleNetwork(data_);
    container_ = std::make_unique<MapMonitorContainer>(nullptr, &model_, nullptr, nullptr, &data_);
    container_->resize(900, 700);
    container_->show();
    ASSERT_TRUE(waitFor([&] { return container_->rendererReady(); })) << "the renderer did not start";
    // The bounds span 0.005 degrees of longitude and 0.002 of latitude.
    container_->mapWidget()->fitViewToBounds(at(-0.0015, -0.0005), at(0.0035, 0.0015), 0.0, 0.0);
    // Fitting changes the view, so the tests wait until no redraw is outstanding; a pixel found
    // earlier could show something else by the time it is clicked.
    ASSERT_TRUE(waitFor([&] { return !container_->surface()->mapView().redrawRequested(); }));
  }
  // The first point of a coarse grid over the map whose hit test the predicate accepts.
  std::optional<QPoint> findPoint(const std::function<bool(const MapBgfxEntityHit&)>& accept) const {
    // Scans row by row from the top, so the result is the topmost accepted point and the leftmost
    // within its row. The step of 3 px keeps the number of hit tests down (300 * 233 = 69,900 on a
    // 900 by 700 surface), but something narrower than the step can slip between the points.
    const QSize size = container_->surface()->size();
    for (int y = 2; y < size.height(); y += 3) {
      for (int x = 2; x < size.width(); x += 3) {
        if (accept(container_->surface()->hitTest(QPointF(x, y))))
          return QPoint(x, y);
      }
    }
    return std::nullopt;
  }

  // The container holds pointers to the model and the data. It is declared after them so that it
  // is destroyed first.
  MapModel model_;
  app::HydraulicData data_;
  velto::test::SampleNetwork network_;
  std::unique_ptr<MapMonitorContainer> container_;
};

TEST_F(MapMonitorContainerGlTest, ReadyRendererTakesOverTheMap) {
  EXPECT_TRUE(container_->statusLabel()->isHidden());
  EXPECT_TRUE(container_->surface()->isVisible());
  EXPECT_TRUE(container_->mapWidget()->navigationFrameDriver());
  EXPECT_TRUE(container_->downloadActivityTimer()->isActive());
  EXPECT_EQ(container_->downloadActivityTimer()->interval(), 400);
  EXPECT_TRUE(container_->fullscreenShortcut()->isEnabled());
  EXPECT_TRUE(container_->surface()->mapView().hud().legend.visible) << "the HUD legend shows";
}

// A left click on a junction selects it through the network model; a click on empty map clears
// the highlight only, and the model keeps its selection.
TEST_F(MapMonitorContainerGlTest, ClicksSelectThroughTheNetworkModel) {
  const auto junction = findPoint([&](const MapBgfxEntityHit& hit) {
    // A render id of 0 marks a miss, so the kind is trusted only together with a non-zero id. The
    // search for an empty point below uses the same rule.
    return hit.kind == app::InfrastructureEntity::Junction && hit.renderId != 0;
  });
  ASSERT_TRUE(junction.has_value()) << "no junction on the map";
  // Read at the very pixel that is clicked next, so the expected UUID comes from the surface's own
  // hit test and not from an assumption about which junction was found.
  const QUuid uuid = container_->surface()->hitTest(QPointF(*junction)).uuid;
  QSignalSpy selected(&data_, &app::HydraulicData::signalSelectedJunction);
  QTest::mouseClick(container_->mapWidget(), Qt::LeftButton, Qt::NoModifier, *junction);
  ASSERT_EQ(selected.count(), 1);
  EXPECT_EQ(selected.at(0).at(0).value<model::HydraulicNodeJunction>().uuid, uuid);
  EXPECT_EQ(container_->selectedKind(), app::InfrastructureEntity::Junction);
  EXPECT_EQ(container_->selectedUuid(), uuid);

  const auto empty = findPoint([](const MapBgfxEntityHit& hit) { return hit.renderId == 0; });
  ASSERT_TRUE(empty.has_value());
  QTest::mouseClick(container_->mapWidget(), Qt::LeftButton, Qt::NoModifier, *empty);
  // The container's highlight and the network data's selection are separate state: the first is
  // cleared here, while the unchanged signal count below shows that no new junction was reported.
  EXPECT_EQ(container_->selectedKind(), app::InfrastructureEntity::None);
  EXPECT_EQ(selected.count(), 1) << "the model's selection is left alone";

  // Hovering an entity shows the pointing hand.
  QTest::mouseMove(container_->mapWidget(), *junction);
  // The highlight was cleared just before, so the hover state and the cursor do not depend on the
  // entity being selected.
  EXPECT_TRUE(container_->networkHovered());
  EXPECT_EQ(container_->mapWidget()->cursor().shape(), Qt::PointingHandCursor);
}

}  // namespace
}  // namespace velto::map
