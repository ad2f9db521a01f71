// Net1 run through the engine and coloured on the monitor's map, captured from the X display: the
// pixels at known junctions and pipes follow each symbology choice, basemap only strips the
// network, and an entity named by an error diagnostic is marked. Each capture is kept under
// artifacts/ in the working folder.

#include "../app/network_test_support.h"
#include "map_gl_test_support.h"
#include "settings_test_support.h"
#include "test_paths.h"

#include <velto/app/hydraulic_data.h>
#include <velto/app/network_render_snapshot.h>
#include <velto/app/network_symbology_palette.h>
#include <velto/map/map_bgfx_2d_scene.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/map_model.h>
#include <velto/map/map_monitor_menu_widget.h>
#include <velto/map/map_widget.h>
#include <velto/map/tab_map_monitor_container.h>
#include <velto/simulation/epanet_runner.h>

#include <QGuiApplication>
#include <QImage>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace velto::map {
namespace {

using app::InfrastructureEntity;
using test::waitFor;
using velto::test::at;

// The tolerance holds for each channel alone, ends included, and alpha is ignored. With a
// tolerance of 12, (100, 100, 100) matches (112, 88, 100) but not (113, 100, 100).
bool near(QColor a, QColor b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// Net1 is imported and simulated once for the suite, while each test gets its own model, data and
// container, so symbology and edits from one test do not reach the next. Tests drive the menu's
// signals or the container, take a capture, and look up pixels at positions computed from the
// model's view.
class MonitorNet1Test : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    const auto imported = simulation::EpanetRunner().importInp(
        QString::fromStdString(velto::test::sharedNetwork("Net1.inp").string()));
    // A failed assertion leaves this function at once, with both pointers still null; SetUp then
    // stops each test at its own check of run_.
    ASSERT_TRUE(imported.status.success);
    simulation::EpanetRunRequest request;
    request.network = imported.network;
    run_ = new simulation::EpanetResultRun(simulation::EpanetRunner().run(request));
    network_ = new model::NetworkHydraulic(imported.network);
    ASSERT_TRUE(run_->status.success) << run_->status.message.toStdString();
  }
  // Deleting null does nothing, so this also works after an import that failed or was never
  // reached.
  static void TearDownTestSuite() {
    delete run_;
    delete network_;
    run_ = nullptr;
    network_ = nullptr;
  }

  // The suite's network is read once, before its tests: each test asks again, to end where it is absent.
  void SetUp() override {
    VELTO_REQUIRE_SHARED_NETWORKS();
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty()) {
      GTEST_SKIP() << "needs an X display and ImageMagick's import";
    }
    VELTO_REQUIRE_GL();
    ASSERT_NE(run_, nullptr);
    velto::test::useMemoryGuiStore();
    // The network model starts up in its first event-loop turn, which would mark results stale.
    QCoreApplication::processEvents();
    // The network goes in before the results computed from it, and the results before the index
    // that selects one of them.
    data_.replaceNetworkHydraulic(*network_, {});
    data_.setSimulationResultTimeline(run_->hydraulics);
    ASSERT_TRUE(data_.setCurrentSimulationResultIndex(6));

    // The two nulls stand for the tile and terrain repositories. Without imagery the basemap-only
    // test can compare every sampled point with a single background colour.
    container_ = std::make_unique<MapMonitorContainer>(nullptr, &model_, nullptr, nullptr, &data_);
    container_->resize(1000, 700);
    container_->move(10, 10);
    container_->show();
    ASSERT_TRUE(waitFor([&] { return container_->rendererReady(); })) << "the renderer did not start";
    ASSERT_NE(data_.currentSimulationResult(), nullptr);
    MapMonitorMenuWidget* menu = container_->menu();
    // Large markers and no flow arrows keep the sampled pixels clear of anything else.
    emit menu->signalNodeSizeChanged(app::NetworkSymbologySizeUnit::Pixels, 14.0);
    emit menu->signalLinkThicknessChanged(app::NetworkSymbologySizeUnit::Pixels, 7.0);
    emit menu->signalFlowDirectionSizeChanged(0);
    // The bounds start inside out so that the first node sets all four: at longitude 9, west
    // becomes min(180, 9) = 9 and east max(-180, 9) = 9.
    double west = 180, east = -180, south = 90, north = -90;
    for (const app::NetworkRenderNode& node : data_.networkRenderSnapshot().nodes) {
      west = std::min(west, node.coordinate.longitude_deg),
      east = std::max(east, node.coordinate.longitude_deg);
      south = std::min(south, node.coordinate.latitude_deg),
      north = std::max(north, node.coordinate.latitude_deg);
    }
    // The view is fitted last. screen() reads the model's centre and zoom on each call, so
    // captures can be compared point by point only while this view stays put.
    container_->mapWidget()->fitViewToBounds(at(west, south), at(east, north), 0.0, 0.0);
  }

  MapBgfxSurface* surface() const { return container_->surface(); }
  const MapBgfxMapView& view() const { return surface()->mapView(); }

  // Turns a coordinate into surface pixels: the distance from the camera centre in world units,
  // times the world's size in pixels, plus half the surface. With a worldSize of 100000, a point
  // 0.001 right of the centre lies 100 px right of the middle, at x = 600 on a surface 1000 wide.
  QPointF screen(const model::CoordinateWGS84& c) const {
    const QSize size = surface()->size();
    const MapBgfx2d::Camera camera = MapBgfx2d::cameraFor(
        model_.centerLon(), model_.centerLat(), model_.view2dContinuousZoom(), size.width(), size.height());
    const MapBgfx2d::WorldPoint p = MapBgfx2d::worldFromWgs84(c.longitude_deg, c.latitude_deg);
    return {(p.x - camera.centerX) * camera.worldSize + size.width() / 2.0,
            (p.y - camera.centerY) * camera.worldSize + size.height() / 2.0};
  }

  // Whether a point of the surface lies clear of the HUD's panels and labels, with a margin.
  bool clearOfHud(QPointF p) const {
    const MapBgfxHud& hud = view().hud();
    // This is a copy, so the rectangles appended below do not end up in the HUD's own list.
    QList<MapBgfxHudRect> rects = hud.panelRects;
    rects << hud.joystickRect << hud.zoomPanelRect << hud.legendPanelRect;
    for (const MapBgfxHudRect& r : rects) {
      // A panel from x = 100 to 150 rules out points with x between 84 and 166, if their y falls
      // in its widened band too.
      if (p.x() > r.x - 16 && p.x() < r.x + r.width + 16 && p.y() > r.y - 16 && p.y() < r.y + r.height + 16)
        return false;
    }
    const QSize size = surface()->size();
    // The same 16 px margin at the border keeps samples taken up to 16 px from a clear point, as
    // the heatmap and marker checks do, inside the captured image.
    return p.x() > 16 && p.y() > 16 && p.x() < size.width() - 16 && p.y() < size.height() - 16;
  }

  // Lets the surface settle, then captures it as artifacts/map_monitor_net1_<name>.png.
  QImage capture(const QString& name) {
    // Queued events run first: a refresh that one of them has yet to request would not count as
    // pending in the wait below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(waitFor([&] { return !container_->symbologyRefreshPending(); }));
    // Counted only after the symbology refresh is through, so the four callbacks waited for come
    // after it. From 100, the wait ends at 104 at the earliest, and later if a redraw is still
    // requested.
    const std::uint64_t ticks = view().frameCallbacks();
    EXPECT_TRUE(waitFor([&] { return view().frameCallbacks() >= ticks + 4 && !view().redrawRequested(); }));
    return test::captureWidgetFromDisplay(surface(), QStringLiteral("map_monitor_net1_%1").arg(name));
  }

  // The junctions and the straight pipes whose sampled pixel lies clear of the HUD.
  QList<app::NetworkRenderNode> junctions() const {
    // Built anew on each call from the current snapshot, view and HUD. A panel that appears or
    // goes, such as the legend, can therefore change which junctions are returned.
    QList<app::NetworkRenderNode> result;
    for (const app::NetworkRenderNode& node : data_.networkRenderSnapshot().nodes) {
      if (node.kind == InfrastructureEntity::Junction && clearOfHud(screen(node.coordinate)))
        result.append(node);
    }
    return result;
  }
  // The mean of the two end points lies on the pipe only if it is straight, which is why pipes()
  // takes links with exactly two points.
  QPointF middle(const app::NetworkRenderLink& link) const {
    return (screen(link.points.front()) + screen(link.points.back())) / 2.0;
  }
  QList<app::NetworkRenderLink> pipes() const {
    QList<app::NetworkRenderLink> result;
    for (const app::NetworkRenderLink& link : data_.networkRenderSnapshot().links) {
      // A length above 60 px puts the middle more than 30 px from either end, away from the 14 px
      // node markers.
      if (link.kind == InfrastructureEntity::Pipe && link.points.size() == 2 &&
          QLineF(screen(link.points.front()), screen(link.points.back())).length() > 60.0 &&
          clearOfHud(middle(link)))
        result.append(link);
    }
    return result;
  }

  // The junctions at the ends of the node range show the palette's ends (swapped when flipped).
  void expectNodeEnds(const QImage& shot, const char* step) const {
    const app::MapNetworkRenderSymbology& symbology = view().symbology();
    const velto::app::NetworkSymbologyPaletteStops& stops =
        networkSymbologyPaletteColors(symbology.nodePalette);
    const QColor low = symbology.nodePaletteFlipped ? stops.back() : stops.front();
    const QColor high = symbology.nodePaletteFlipped ? stops.front() : stops.back();
    int ends = 0;
    for (const app::NetworkRenderNode& node : junctions()) {
      // A junction without a value gets NaN, which equals neither end of the range and is passed
      // over below.
      const double value = symbology.nodeValues.value(node.renderId, std::nan(""));
      // The comparison is exact: only junctions holding the very minimum or maximum are checked.
      // If both are the same number, the low colour is expected.
      const bool lowest = value == symbology.ranges.nodeMinimum;
      if (!lowest && value != symbology.ranges.nodeMaximum)
        continue;
      ++ends;
      const QColor seen = shot.pixelColor(screen(node.coordinate).toPoint());
      EXPECT_TRUE(near(seen, lowest ? low : high, 24))
          << step << " " << node.id.toStdString() << " " << seen.name().toStdString();
    }
    // One end is enough, because the other may belong to a node that is no junction or that lies
    // under the HUD. With none at all, the loop would have checked nothing.
    EXPECT_GE(ends, 1) << step;
  }

  // How many of the points show another colour in the second capture.
  template <class Points>
  static int changed(const QImage& before, const QImage& after, const Points& points) {
    // Colours within 12 per channel count as unchanged, so a result of 0 does not mean identical
    // pixels. An empty list also gives 0, so callers need to know that they have points.
    int count = 0;
    for (const QPointF& p : points)
      count += near(before.pixelColor(p.toPoint()), after.pixelColor(p.toPoint()), 12) ? 0 : 1;
    return count;
  }
  QList<QPointF> junctionPoints() const {
    QList<QPointF> points;
    for (const app::NetworkRenderNode& node : junctions())
      points.append(screen(node.coordinate));
    return points;
  }
  QList<QPointF> pipePoints() const {
    QList<QPointF> points;
    for (const app::NetworkRenderLink& link : pipes())
      points.append(middle(link));
    return points;
  }

  // Shared by all tests of the suite and owned by the two suite functions above. Tests only read
  // or copy from them, as a change would carry over into the next test.
  static simulation::EpanetResultRun* run_;
  static model::NetworkHydraulic* network_;
  MapModel model_;
  app::HydraulicData data_;
  // Declared after model_ and data_ so that it is destroyed before them, since it holds pointers
  // to both.
  std::unique_ptr<MapMonitorContainer> container_;
};

simulation::EpanetResultRun* MonitorNet1Test::run_ = nullptr;
model::NetworkHydraulic* MonitorNet1Test::network_ = nullptr;

// The steps build on one another: most captures serve as the baseline for a later one, so a step
// moved or added in between changes what the later comparisons measure.
TEST_F(MonitorNet1Test, ScreenshotsFollowEachSymbologyChoice) {
  MapMonitorMenuWidget* menu = container_->menu();
  const QImage plain = capture(QStringLiteral("plain"));
  // These minimums give the later counts something to count, above all the checks that expect 0
  // changes.
  ASSERT_GE(junctionPoints().size(), 4);
  ASSERT_GE(pipePoints().size(), 3);
  EXPECT_FALSE(view().hud().legend.sections[0].ramp.visible) << "no metric, no colour ramp";

  emit menu->signalNodeVisualClicked(app::VisualNode::Pressure);
  const QImage pressure = capture(QStringLiteral("pressure"));
  EXPECT_TRUE(view().hud().legend.visible);
  EXPECT_TRUE(view().hud().legend.sections[0].ramp.visible);
  expectNodeEnds(pressure, "pressure");
  EXPECT_GE(changed(plain, pressure, junctionPoints()), 3);
  EXPECT_EQ(changed(plain, pressure, pipePoints()), 0) << "the pipes keep their colour";

  emit menu->signalNodeVisualClicked(app::VisualNode::Elevation);
  const QImage elevation = capture(QStringLiteral("elevation"));
  expectNodeEnds(elevation, "elevation");
  EXPECT_GE(changed(pressure, elevation, junctionPoints()), 2);

  emit menu->signalLinkVisualClicked(app::VisualLink::FlowRate);
  const QImage flow = capture(QStringLiteral("flow"));
  EXPECT_GE(changed(elevation, flow, pipePoints()), 2);
  EXPECT_EQ(changed(elevation, flow, junctionPoints()), 0) << "the junctions keep their colour";

  // The heatmap colours the ground between the junctions.
  QList<QPointF> ground;
  // Two points per junction, each about 23 px from its centre and so beyond the marker: a junction
  // at (300, 200) gives (316, 216) and (284, 184).
  for (const QPointF& p : junctionPoints())
    ground << p + QPointF(16, 16) << p - QPointF(16, 16);
  emit menu->signalHeatmapVisualClicked(app::VisualHeatmap::Pressure);
  const QImage heatmap = capture(QStringLiteral("heatmap"));
  EXPECT_GE(changed(flow, heatmap, ground), 3);
  // The heatmap goes off again because the next capture is compared with the elevation one, which
  // was taken without it.
  emit menu->signalHeatmapVisualClicked(app::VisualHeatmap::None);

  // The palette in use is passed back with only the flip set, so any change at the junctions comes
  // from the reversed direction.
  container_->setNodePalette(container_->symbologySettings().nodePalette, true);
  const QImage flipped = capture(QStringLiteral("flipped"));
  ASSERT_TRUE(view().symbology().nodePaletteFlipped);
  expectNodeEnds(flipped, "flipped");
  EXPECT_GE(changed(elevation, flipped, junctionPoints()), 2);
}

TEST_F(MonitorNet1Test, ScreenshotsOfAnErrorMarkerAndOfTheBasemapAlone) {
  emit container_->menu()->signalNodeVisualClicked(app::VisualNode::Pressure);
  const QImage before = capture(QStringLiteral("unmarked"));
  // The list is kept because marked and other must stay the same two junctions while the HUD
  // changes. Two entries or more make front and back different nodes.
  const QList<app::NetworkRenderNode> shown = junctions();
  ASSERT_GE(shown.size(), 2);
  const app::NetworkRenderNode marked = shown.front();
  const app::NetworkRenderNode other = shown.back();
  const auto around = [&](const app::NetworkRenderNode& node) {
    QList<QPointF> points;
    const QPointF centre = screen(node.coordinate);
    // Steps of 2 from -14 to 14 give 15 by 15, or 225 points around the junction.
    for (int dy = -14; dy <= 14; dy += 2) {
      for (int dx = -14; dx <= 14; dx += 2)
        points.append(centre + QPointF(dx, dy));
    }
    return points;
  };

  // A copy, so that the diagnostic appended below stays out of the suite's shared run.
  simulation::HydraulicSimulationResultTimeline timeline = run_->hydraulics;
  simulation::HydraulicSimulationDiagnostic diagnostic;
  diagnostic.severity = simulation::HydraulicSimulationDiagnosticSeverity::Error;
  diagnostic.entity_type = simulation::HydraulicSimulationStatusEnums::EntityType::Junction;
  diagnostic.entity_uuid = marked.uuid;
  diagnostic.entity_id = marked.id;
  timeline.diagnostics.append(diagnostic);
  data_.setSimulationResultTimeline(timeline);
  // The same index is selected again after the timeline is replaced, so both captures show the
  // same result and differ by the marker.
  ASSERT_TRUE(data_.setCurrentSimulationResultIndex(6));
  const QImage marking = capture(QStringLiteral("error_marker"));
  EXPECT_GE(changed(before, marking, around(marked)), 10) << "the marked junction stands out";
  EXPECT_EQ(changed(before, marking, around(other)), 0);

  // Basemap only: the network, its legend and its marker go; the background shows at every junction.
  container_->setBasemapOnly(true);
  const QImage basemap = capture(QStringLiteral("basemap_only"));
  EXPECT_FALSE(view().hud().legend.visible);
  // The background colour is read at the top middle, 20 px down. The checks below rely on neither
  // the HUD nor the network covering that spot.
  QPoint empty(surface()->width() / 2, 20);
  const QColor background = basemap.pixelColor(empty);
  for (const QPointF& p : junctionPoints() + pipePoints() + around(marked)) {
    EXPECT_TRUE(near(basemap.pixelColor(p.toPoint()), background, 6))
        << p.x() << "," << p.y() << " " << basemap.pixelColor(p.toPoint()).name().toStdString();
  }
  // The snapshot keeps flowing: a junction moved meanwhile is where the surface holds it.
  // Moved diagonally off the network by some 20 pixels.
  const double degreesPerPixel = 360.0 / MapBgfx2d::cameraFor(model_.centerLon(), model_.centerLat(),
                                                              model_.view2dContinuousZoom(), 1, 1)
                                             .worldSize;
  // 20 pixels' worth of degrees on each axis: at a worldSize of 360000 px, one pixel is 0.001
  // degrees and the shift 0.02.
  model::CoordinateWGS84 moved = other.coordinate;
  moved.longitude_deg += 20 * degreesPerPixel;
  moved.latitude_deg -= 20 * degreesPerPixel;
  // The spot must be bare while the network is drawn; otherwise the change expected there at the
  // end could come from something other than the moved junction.
  ASSERT_TRUE(near(marking.pixelColor(screen(moved).toPoint()), background, 6)) << "off the network";
  ASSERT_TRUE(data_.setNodeCoordinate(other.uuid, moved));
  // The network is still hidden here, so the move is looked up in the retained scene instead of in
  // pixels.
  ASSERT_TRUE(waitFor([&] {
    for (const app::NetworkRenderNode& node : view().retainedScene().nodes) {
      if (node.uuid == other.uuid)
        return node.coordinate.longitude_deg == moved.longitude_deg;
    }
    return false;
  }));

  container_->setBasemapOnly(false);
  const QImage back = capture(QStringLiteral("basemap_left"));
  EXPECT_TRUE(view().hud().legend.visible);
  EXPECT_GE(changed(basemap, back, around(marked)), 10) << "the marker comes back";
  // The list holds a single point, so this one pixel has to differ from the bare background.
  EXPECT_GE(changed(basemap, back, QList<QPointF>{screen(moved)}), 1)
      << "the moved junction is drawn at its new place";
}

// The editor leaves the whole network shifted on the shared surface; the monitor's return puts it
// back where the map holds it.
TEST_F(MonitorNet1Test, ScreenshotsOfTheNetworkShiftedByTheEditorAndPutBack) {
  emit container_->menu()->signalNodeVisualClicked(app::VisualNode::Pressure);
  const QImage before = capture(QStringLiteral("unshifted"));
  // Taken once, before the shift. screen() works from the model's view alone and knows nothing of
  // the surface's translation.
  const QList<QPointF> points = junctionPoints();
  ASSERT_GE(points.size(), 4);
  // 30 px along the diagonal, well over the 14 px marker size, so a shifted marker no longer
  // covers its old centre.
  const QPointF shift(24, 18);
  container_->setEditorMode(true);
  surface()->mapView().setNetworkScreenTranslation(shift);
  const QImage shifted = capture(QStringLiteral("editor_shifted"));
  // The junction seen at (300, 200) before is looked for at (324, 218) in the shifted capture.
  int followed = 0;
  for (const QPointF& p : points)
    followed += near(shifted.pixelColor((p + shift).toPoint()), before.pixelColor(p.toPoint()), 12) ? 1 : 0;
  // One junction may miss: the points were picked clear of the HUD at their own places, not at the
  // shifted ones.
  EXPECT_GE(followed, points.size() - 1) << "each junction is drawn at its shifted place";
  EXPECT_GE(changed(before, shifted, points), points.size() - 1) << "and has left its own";

  // The translation is not reset by the test; leaving editor mode alone has to bring every
  // junction back.
  container_->setEditorMode(false);
  const QImage back = capture(QStringLiteral("editor_left"));
  EXPECT_EQ(changed(before, back, points), 0);
}

}  // namespace
}  // namespace velto::map
