/*
 * Runs a shown monitor container with a live renderer over a sample network and checks what mouse
 * events and HUD commands do to selection, hover, zoom, view mode and the globe's icon overlay.
 * The fixture waits until the first view is drawn and settled. Most tests then scan the map's own
 * hit test for a junction or an empty spot, so no screen position is hard-coded, and send events
 * there. Rendering goes on between events, so results that need a new frame are polled with a
 * wait, while hover and selection are checked straight after the event.
 */
#include "../app/hydraulic_data_test_support.h"
#include "../app/network_test_support.h"
#include "map_gl_test_support.h"
#include "settings_test_support.h"

#include <velto/app/hydraulic_data.h>
#include <velto/app/shortcut_registry.h>
#include <velto/map/bgfx.h>
#include <velto/map/map_bgfx_editor_overlay.h>
#include <velto/map/map_bgfx_hud_canvas.h>
#include <velto/map/map_bgfx_hud_text_cache.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/map_model.h>
#include <velto/map/map_navigation_widget.h>
#include <velto/map/map_widget.h>
#include <velto/map/tab_map_monitor_container.h>

#include <QLabel>
#include <QMouseEvent>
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
using velto::test::at;

// Holds the model, the hydraulic data and the container built on them. The container gets raw
// pointers to the first two, so the members' order matters: destruction runs in reverse and takes
// the container down first.
class MapMonitorContainerGlTest : public ::testing::Test {
protected:
  // The settings store is switched and the network built before the container exists, so its
  // constructor already meets both. The asserts end the set-up early, and a test body does not run
  // after a fatal failure here.
  void SetUp() override {
    VELTO_REQUIRE_GL();
    velto::test::useMemoryGuiStore();
    network_ = velto::test::buildSampleNetwork(data_);
    container_ = std::make_unique<MapMonitorContainer>(nullptr, &model_, nullptr, nullptr, &data_);
    container_->resize(900, 700);
    container_->show();
    ASSERT_TRUE(waitFor([&] { return container_->rendererReady(); })) << "the renderer did not start";
    // The midpoint of these bounds is (0.001, 0.0005), the same centre the icon overlay test sets
    // later.
    container_->mapWidget()->fitViewToBounds(at(-0.0015, -0.0005), at(0.0035, 0.0015), 0.0, 0.0);
    // Hit tests depend on the current view, so points are looked up after the redraw for the new
    // bounds is done.
    ASSERT_TRUE(waitFor([&] { return !container_->surface()->mapView().redrawRequested(); }));
  }
  // The first point of a coarse grid over the map whose hit test the predicate accepts.
  std::optional<QPoint> findPoint(const std::function<bool(const MapBgfxEntityHit&)>& accept) const {
    // Steps 3 pixels from 2, row by row: a width of 900 gives x = 2, 5, ... 899, 300 columns. A
    // target narrower than the step can be missed. The result is in surface coordinates, yet tests
    // send it to the map widget, so both must share an origin.
    const QSize size = container_->surface()->size();
    for (int y = 2; y < size.height(); y += 3) {
      for (int x = 2; x < size.width(); x += 3) {
        if (accept(container_->surface()->mapView().hitTest(QPointF(x, y))))
          return QPoint(x, y);
      }
    }
    // Callers assert that a point was found before they dereference it.
    return std::nullopt;
  }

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
  // A render id of 0 means the hit test found no entity; the search for an empty spot below relies
  // on the same rule.
  const auto junction = findPoint([&](const MapBgfxEntityHit& hit) {
    return hit.kind == app::InfrastructureEntity::Junction && hit.renderId != 0;
  });
  ASSERT_TRUE(junction.has_value()) << "no junction on the map";
  // The expected id comes from the hit test before the click, independent of what the container
  // later reports.
  const QUuid uuid = container_->surface()->mapView().hitTest(QPointF(*junction)).uuid;
  QSignalSpy selected(&data_, &app::HydraulicData::signalSelectedJunction);
  QTest::mouseClick(container_->mapWidget(), Qt::LeftButton, Qt::NoModifier, *junction);
  // Fatal on a mismatch, since the next line reads the first recorded emission.
  ASSERT_EQ(selected.count(), 1);
  EXPECT_EQ(selected.at(0).at(0).value<model::HydraulicNodeJunction>().uuid, uuid);
  EXPECT_EQ(container_->selectedKind(), app::InfrastructureEntity::Junction);
  EXPECT_EQ(container_->selectedUuid(), uuid);

  const auto empty = findPoint([](const MapBgfxEntityHit& hit) { return hit.renderId == 0; });
  ASSERT_TRUE(empty.has_value());
  QTest::mouseClick(container_->mapWidget(), Qt::LeftButton, Qt::NoModifier, *empty);
  EXPECT_EQ(container_->selectedKind(), app::InfrastructureEntity::None);
  EXPECT_EQ(selected.count(), 1) << "the model's selection is left alone";

  // Hovering an entity shows the pointing hand.
  QTest::mouseMove(container_->mapWidget(), *junction);
  EXPECT_TRUE(container_->networkHovered());
  EXPECT_EQ(container_->mapWidget()->cursor().shape(), Qt::PointingHandCursor);
}

// The HUD gets the first chance at a click: its zoom-in button zooms and nothing is selected.
TEST_F(MapMonitorContainerGlTest, HudTakesAClickBeforeSelectionAndNavigation) {
  const MapBgfxHudRect zoom = container_->surface()->mapView().hud().zoomPanelRect;
  ASSERT_FALSE(zoom.isEmpty());
  // Aims at the middle of the panel's upper half: a panel 40 wide and 80 high gives an offset of
  // (20, 20).
  const QPoint zoomIn(int(zoom.x + zoom.width / 2), int(zoom.y + zoom.height / 4));
  const double before = model_.view2dContinuousZoom();
  const double longitude = model_.centerLon();
  QSignalSpy selected(&data_, &app::HydraulicData::signalSelectedJunction);
  QTest::mouseClick(container_->mapWidget(), Qt::LeftButton, Qt::NoModifier, zoomIn);
  // The zoom may take some frames to move, so it is polled; the margin of 0.01 keeps rounding from
  // counting as a zoom.
  EXPECT_TRUE(waitFor([&] { return model_.view2dContinuousZoom() > before + 0.01; }))
      << before << " " << model_.view2dContinuousZoom();
  // The button lies away from the map's centre, so a zoom anchored at the pointer would shift the
  // longitude too.
  EXPECT_DOUBLE_EQ(model_.centerLon(), longitude) << "no pan";
  EXPECT_EQ(selected.count(), 0);
}

// In 2D only a held button ends the hover; the globe's hold modifiers steer only on the globe.
TEST_F(MapMonitorContainerGlTest, HoverIn2dEndsOnlyWithAHeldButton) {
  const auto junction = findPoint([&](const MapBgfxEntityHit& hit) {
    return hit.kind == app::InfrastructureEntity::Junction && hit.renderId != 0;
  });
  ASSERT_TRUE(junction.has_value()) << "no junction on the map";
  const auto empty = findPoint([](const MapBgfxEntityHit& hit) { return hit.renderId == 0; });
  ASSERT_TRUE(empty.has_value());
  // Read from the shortcut registry, so the test follows whatever modifier is bound.
  const Qt::KeyboardModifiers orbit =
      velto::app::guiShortcutRegistry()->holdModifier(velto::app::GuiHoldModifierId::GlobeOrbit);
  struct Case {
    const char* name;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    bool hovered;
  };
  for (const Case& c :
       {Case{"plain", Qt::NoButton, Qt::NoModifier, true}, Case{"orbit modifier", Qt::NoButton, orbit, true},
        Case{"middle button", Qt::MiddleButton, Qt::NoModifier, false}}) {
    // Each case first moves to an empty spot with nothing held. Without this, the hover left by
    // the case before could pass for a new one.
    QMouseEvent away(QEvent::MouseMove, QPointF(*empty),
                     container_->mapWidget()->mapToGlobal(QPointF(*empty)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(container_->mapWidget(), &away);
    ASSERT_FALSE(container_->networkHovered()) << c.name;
    // A move event has no causing button, so the held ones go in the buttons argument. sendEvent
    // delivers synchronously, and the hover can be checked at once.
    QMouseEvent over(QEvent::MouseMove, QPointF(*junction),
                     container_->mapWidget()->mapToGlobal(QPointF(*junction)), Qt::NoButton, c.buttons,
                     c.modifiers);
    QCoreApplication::sendEvent(container_->mapWidget(), &over);
    EXPECT_EQ(container_->networkHovered(), c.hovered) << c.name;
  }
}

// On the globe the hover follows the globe's pick, and the pointer that steers the globe (either
// hold modifier, an orbit under way, a held button) hovers nothing; a click highlights the pick.
TEST_F(MapMonitorContainerGlTest, HoverOnTheGlobeFollowsThePickUnlessThePointerSteers) {
  MapBgfxHud::Command show;
  show.action = MapBgfxHud::Action::ShowGlobe;
  container_->handleHudCommand(show);
  ASSERT_EQ(model_.viewMode(), MapViewMode::Globe);
  // The camera is set before the scan, because the points found hold for this camera alone.
  model_.setViewGlobePitchDeg(90.0);
  model_.setViewGlobeDistanceM(900.0);
  MapBgfxMapView& view = container_->surface()->mapView();
  // An idle view is not enough: the draw call count shows that the network itself has reached the
  // globe.
  ASSERT_TRUE(waitFor([&] { return view.globeNetworkFrame().drawCalls > 0 && !view.redrawRequested(); }));
  const auto junction = findPoint([&](const MapBgfxEntityHit& hit) {
    return hit.kind == app::InfrastructureEntity::Junction && hit.renderId != 0;
  });
  ASSERT_TRUE(junction.has_value()) << "no junction on the globe";
  const auto empty = findPoint([](const MapBgfxEntityHit& hit) { return hit.renderId == 0; });
  ASSERT_TRUE(empty.has_value());
  const Qt::KeyboardModifiers orbit =
      velto::app::guiShortcutRegistry()->holdModifier(velto::app::GuiHoldModifierId::GlobeOrbit);
  const Qt::KeyboardModifiers look =
      velto::app::guiShortcutRegistry()->holdModifier(velto::app::GuiHoldModifierId::GlobeLook);
  struct Case {
    const char* name;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    bool rotating;
    bool hovered;
  };
  for (const Case& c : {Case{"plain", Qt::NoButton, Qt::NoModifier, false, true},
                        Case{"orbit modifier", Qt::NoButton, orbit, false, false},
                        Case{"look modifier", Qt::NoButton, look, false, false},
                        Case{"rotating", Qt::NoButton, Qt::NoModifier, true, false},
                        Case{"left button", Qt::LeftButton, Qt::NoModifier, false, false}}) {
    QMouseEvent away(QEvent::MouseMove, QPointF(*empty),
                     container_->mapWidget()->mapToGlobal(QPointF(*empty)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(container_->mapWidget(), &away);
    ASSERT_FALSE(container_->networkHovered()) << c.name;
    EXPECT_NE(container_->mapWidget()->cursor().shape(), Qt::PointingHandCursor) << c.name;
    // The rotation starts after the move to the empty spot and ends right after the move to the
    // junction, so it covers the tested event and does not leak into the next case.
    if (c.rotating)
      model_.beginView3dRotateInteraction();
    QMouseEvent over(QEvent::MouseMove, QPointF(*junction),
                     container_->mapWidget()->mapToGlobal(QPointF(*junction)), Qt::NoButton, c.buttons,
                     c.modifiers);
    QCoreApplication::sendEvent(container_->mapWidget(), &over);
    if (c.rotating)
      model_.endView3dRotateInteraction();
    EXPECT_EQ(container_->networkHovered(), c.hovered) << c.name;
    EXPECT_EQ(container_->mapWidget()->cursor().shape() == Qt::PointingHandCursor, c.hovered) << c.name;
  }

  // A click on the hovered junction highlights it on the globe, in the selection's colour.
  const auto picture = [&] {
    for (int i = 0; i < 2; ++i) {  // the back buffer read after a swap holds the frame before
      // The counter is read before the redraw is requested, so a frame presented earlier cannot
      // satisfy the wait.
      const std::uint64_t frames = view.framesPresented();
      view.requestRedraw();
      EXPECT_TRUE(waitFor([&] { return view.framesPresented() > frames && !view.redrawRequested(); }));
    }
    return bgfx::readPixels({});
  };
  const auto highlighted = [&](const QImage& image) {
    // Converts widget coordinates to image pixels: an 1800 pixel wide image of a 900 wide surface
    // gives 2, and (100, 50) becomes (200, 100). The 31 by 31 window around it is in image pixels
    // and does not scale.
    const double ratio = double(image.width()) / container_->surface()->width();
    const QPoint centre = (QPointF(*junction) * ratio).toPoint();
    int count = 0;
    for (int y = centre.y() - 15; y <= centre.y() + 15; ++y) {
      for (int x = centre.x() - 15; x <= centre.x() + 15; ++x) {
        const QColor c = image.pixelColor(x, y);
        // Accepts red 0 to 29, green 166 to 214 and blue 226 to 255, which leaves room for
        // blending at the edges.
        count +=
            image.rect().contains(x, y) && c.red() < 30 && std::abs(c.green() - 190) < 25 && c.blue() > 225;
      }
    }
    return count;
  };
  // The baseline: with no such pixels before the click, those counted afterwards come from the
  // highlight.
  EXPECT_EQ(highlighted(picture()), 0);
  const MapBgfxEntityHit hit = container_->surface()->mapView().hitTest(QPointF(*junction));
  QTest::mouseClick(container_->mapWidget(), Qt::LeftButton, Qt::NoModifier, *junction);
  EXPECT_EQ(container_->selectedUuid(), hit.uuid);
  // The scene takes the selection with its next frame.
  EXPECT_TRUE(waitFor([&] {
    return view.globeNetwork().scene().selectedRenderIdOfKind(app::InfrastructureEntity::Junction) ==
           hit.renderId;
  }));
  EXPECT_GT(highlighted(picture()), 4);
}

// The globe waits for the GPU device; the 2D map comes back at any time.
TEST_F(MapMonitorContainerGlTest, HudSwitchesBetweenTheMapAndTheGlobe) {
  QSignalSpy modes(&model_, &MapModel::viewModeChanged);
  MapBgfxHud::Command command;
  command.action = MapBgfxHud::Action::ShowGlobe;
  ASSERT_TRUE(container_->surface()->mapView().backendReady());
  container_->handleHudCommand(command);
  EXPECT_EQ(model_.viewMode(), MapViewMode::Globe);
  container_->handleHudCommand(command);
  // Repeating the command for the current mode emits no second change.
  EXPECT_EQ(modes.count(), 1) << "already on the globe";
  command.action = MapBgfxHud::Action::ShowMap2d;
  container_->handleHudCommand(command);
  EXPECT_EQ(model_.viewMode(), MapViewMode::View2d);
  EXPECT_EQ(modes.count(), 2);
}

// The monitor's builder over the globe draws a flat icon at each network entity, sized by the
// 2D zoom and the panel's icon size percent; in basemap only it draws none.
TEST_F(MapMonitorContainerGlTest, GlobeOverlayDrawsIconsSizedByZoomAndPercent) {
  MapBgfxSurface& surface = *container_->surface();
  container_->activateMonitorSurface();
  const MapBgfxMapView::GlobeOverlayBuilder& builder = surface.mapView().globeOverlayBuilder();
  ASSERT_TRUE(builder);
  ASSERT_NE(container_->globeOverlay(), nullptr);
  // A plain linear projection around the sample network; everything visible.
  const MapBgfxMapView::GlobeProjection projection = [](double lon, double lat, MapBgfxHudPoint* point,
                                                        double* depth) {
    *point = {450.0 + lon * 1e5, 350.0 - lat * 1e5};
    if (depth)
      *depth = 100.0;
    // True marks the point as visible. Latitude is subtracted because screen y grows downwards:
    // (0.001, 0.0005) lands at (550, 300).
    return true;
  };
  const MapBgfxMapView::GlobeAltitudeProjection withAltitude = [&](double lon, double lat, double,
                                                                   MapBgfxHudPoint* point, double* depth) {
    return projection(lon, lat, point, depth);
  };
  // Runs the builder on a fresh canvas and text cache, then returns a copy of the hit areas it
  // left in the container's overlay.
  const auto build = [&] {
    MapBgfxHudCanvas canvas;
    MapBgfxHudTextCache cache(1024);
    builder(&canvas, &cache, projection, withAltitude, QSizeF(900, 700), MapBgfxGlobeIconIndex::Frustum{});
    return container_->globeOverlay()->globeIconHitAreas;
  };

  struct Case {
    double zoom;
    int percent;
    double side;
  };
  // At 100 percent the side grows by 10 per zoom level, from 25 at 17.5 to 40 at 19, and stays 40
  // at 21. Zoom 17 gives 20, times 2.5 is 50. The last two cases meet limits: 10 at 30 percent
  // would be 3 but 5 is expected, and 30 at 900 percent would be 270 but 180 is expected.
  for (const Case& c : {Case{14, 100, 10}, Case{17.5, 100, 25}, Case{19, 100, 40}, Case{21, 100, 40},
                        Case{17, 250, 50}, Case{14, 30, 5}, Case{18, 900, 180}}) {
    model_.setView(0.001, 0.0005, c.zoom, container_->mapWidget()->size());
    // Emits the panel's signal itself, so the percent takes the same route as a change made by the
    // user.
    emit container_->navigationWidget()->signalIconSizeChanged(c.percent);
    const auto areas = build();
    // Without this check an empty list would pass the loop below unnoticed.
    ASSERT_FALSE(areas.isEmpty()) << c.zoom << " " << c.percent;
    for (const auto& area : areas)
      EXPECT_EQ(area.rect.width(), c.side) << c.zoom << " " << c.percent;
    bool reservoir = false;
    for (const auto& area : areas)
      reservoir = reservoir || area.entity.uuid == network_.reservoir;
    EXPECT_TRUE(reservoir) << "the reservoir has its icon";
  }

  // Zoom and percent stay as the last case left them, which did give icons, so the empty result
  // comes from this switch.
  container_->setBasemapOnly(true);
  EXPECT_TRUE(build().isEmpty()) << "no network, no icons";
}

}  // namespace
}  // namespace velto::map
