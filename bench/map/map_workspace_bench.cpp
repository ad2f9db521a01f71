// The map tab over a generated network of 100,000 pipes between 100,000 junctions on a grid, at
// zoom 17 with the whole tab shown: a switch between the monitor and the editor mode and back (GUI
// thread CPU per switch), the editor's 2D overlay frame while the map pans within the margin of
// the last build (the reuse path), and one pointer move of a node drag with the overlay frame
// built anew for it (event to the overlay's geometry; the GPU submission is the map view's).
// Runs under Xvfb or offscreen; the preferences go to a scratch folder.

#include <velto/app/hydraulic_data.h>
#include <velto/map/map_bgfx_hud_canvas.h>
#include <velto/map/map_bgfx_hud_text_cache.h>
#include <velto/map/map_canvas_entities.h>
#include <velto/map/map_canvas_widget.h>
#include <velto/map/map_model.h>
#include <velto/map/tab_map_editor_container.h>
#include <velto/map/tab_map_monitor_container.h>
#include <velto/map/tab_map_workspace.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace velto::map {
namespace {

constexpr int kColumns = 400;
constexpr int kRows = 250;  // 100,000 junctions
constexpr double kSpacingDeg = 0.0005;

model::NetworkHydraulic generatedNetwork() {
  model::NetworkHydraulic network;
  network.uuid = QUuid::createUuid();
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      model::HydraulicNodeJunction junction;
      junction.uuid = QUuid::createUuid();
      junction.coordinate_wgs84 = {10.0 + column * kSpacingDeg, 45.0 + row * kSpacingDeg, std::nullopt};
      network.nodes_junctions.append(junction);
    }
  }
  for (int row = 0; row < kRows && network.links_pipes.size() < 100000; ++row) {
    for (int column = 0; column < kColumns && network.links_pipes.size() < 100000; ++column) {
      for (const bool east : {true, false}) {
        if ((east && column + 1 >= kColumns) || (!east && row + 1 >= kRows))
          continue;
        model::HydraulicLinkPipe pipe;
        pipe.uuid = QUuid::createUuid();
        pipe.node_uuid_from = network.nodes_junctions[row * kColumns + column].uuid;
        pipe.node_uuid_to =
            network.nodes_junctions[east ? row * kColumns + column + 1 : (row + 1) * kColumns + column].uuid;
        network.links_pipes.append(pipe);
      }
    }
  }
  network.links_pipes.resize(std::min<qsizetype>(network.links_pipes.size(), 100000));
  return network;
}

struct Tab {
  Tab() {
    model = new MapModel;
    monitor = new MapMonitorContainer(nullptr, model, nullptr, nullptr, &data);
    editor = new MapEditorContainer(model, nullptr, nullptr, &data, nullptr, monitor);
    workspace = std::make_unique<MapWorkspaceWidget>(editor, monitor);
    workspace->resize(1600, 1000);
    workspace->show();
    QCoreApplication::processEvents();
    data.replaceNetworkHydraulic(generatedNetwork(), {});
    QCoreApplication::processEvents();
    model->setView(10.1, 45.06, 17.0, editor->canvas()->size());
    QCoreApplication::processEvents();
  }
  app::HydraulicData data;
  MapModel* model = nullptr;
  MapMonitorContainer* monitor = nullptr;
  MapEditorContainer* editor = nullptr;
  std::unique_ptr<MapWorkspaceWidget> workspace;
};

// Made on first use and torn down before the application ends.
std::unique_ptr<Tab>& tabHolder() {
  static std::unique_ptr<Tab> instance;
  return instance;
}

Tab& tab() {
  if (!tabHolder())
    tabHolder() = std::make_unique<Tab>();
  return *tabHolder();
}

MapBgfx2d::Camera cameraOf(const MapModel& model, QSizeF size) {
  return MapBgfx2d::cameraFor(model.centerLon(), model.centerLat(), model.view2dContinuousZoom(),
                              size.width(), size.height());
}

// One switch per iteration, timed in the given direction only (the way back is not timed).
void modeSwitch(benchmark::State& state, int from, int to) {
  Tab& t = tab();
  for (auto _ : state) {
    state.PauseTiming();
    t.workspace->setCurrentMode(from);
    state.ResumeTiming();
    t.workspace->setCurrentMode(to);
  }
  t.workspace->setCurrentMode(MapWorkspaceWidget::DistributionMonitor);
}

void BM_ModeSwitchMonitorToEditor(benchmark::State& state) {
  modeSwitch(state, MapWorkspaceWidget::DistributionMonitor, MapWorkspaceWidget::DistributionEditor);
}
BENCHMARK(BM_ModeSwitchMonitorToEditor)->Unit(benchmark::kMillisecond);

void BM_ModeSwitchEditorToMonitor(benchmark::State& state) {
  modeSwitch(state, MapWorkspaceWidget::DistributionEditor, MapWorkspaceWidget::DistributionMonitor);
}
BENCHMARK(BM_ModeSwitchEditorToMonitor)->Unit(benchmark::kMillisecond);

void BM_OverlayFrameReusedDuringPan(benchmark::State& state) {
  Tab& t = tab();
  t.workspace->setCurrentMode(MapWorkspaceWidget::DistributionEditor);
  const QSizeF size(t.editor->canvas()->size());
  MapBgfxHudCanvas canvas;
  MapBgfxHudTextCache cache(2048);
  MapBgfx2d::Camera camera = cameraOf(*t.model, size);
  t.editor->buildOverlay2d(&canvas, &cache, camera, size);
  camera.centerX += 1.0 / camera.worldSize;
  t.editor->buildOverlay2d(&canvas, &cache, camera, size);  // the pan's first frame, with its margin
  const int builds = t.editor->overlayBuilds();
  int step = 0;
  for (auto _ : state) {
    camera.centerX += ((step++ % 100) < 50 ? 1.0 : -1.0) / camera.worldSize;
    benchmark::DoNotOptimize(t.editor->buildOverlay2d(&canvas, &cache, camera, size));
  }
  state.counters["rebuilds"] = t.editor->overlayBuilds() - builds;
  state.counters["vertices"] = static_cast<double>(canvas.vertices.size());
  t.workspace->setCurrentMode(MapWorkspaceWidget::DistributionMonitor);
}
BENCHMARK(BM_OverlayFrameReusedDuringPan)->Unit(benchmark::kMicrosecond);

void BM_NodeDragPointerMoveAndOverlayFrame(benchmark::State& state) {
  Tab& t = tab();
  t.workspace->setCurrentMode(MapWorkspaceWidget::DistributionEditor);
  MapCanvasWidget* widget = t.editor->canvas();
  const QSizeF size(widget->size());
  MapBgfxHudCanvas canvas;
  MapBgfxHudTextCache cache(2048);
  const MapBgfx2d::Camera camera = cameraOf(*t.model, size);
  const QUuid node = t.data.networkHydraulic().nodes_junctions[125 * kColumns + 200].uuid;
  const QPointF start =
      t.model->screenFromWgs84(widget->mapCanvasEntities()->markerByUuid(node)->coordinate, widget->size());
  widget->mapCanvasEntities()->startMarkerMove(node, start);
  int step = 0;
  for (auto _ : state) {
    const QPointF at = start + QPointF(10 + step++ % 20, 5);
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
    benchmark::DoNotOptimize(t.editor->buildOverlay2d(&canvas, &cache, camera, size));
  }
  widget->mapCanvasEntities()->cancelActiveMove();
  t.workspace->setCurrentMode(MapWorkspaceWidget::DistributionMonitor);
}
BENCHMARK(BM_NodeDragPointerMoveAndOverlayFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velto::map

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
  // The preferences and shortcuts the tab reads go to a scratch home.
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  velto::map::tabHolder().reset();
  return 0;
}
