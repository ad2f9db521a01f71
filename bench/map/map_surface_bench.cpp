// One frame's HUD, labels and editor overlay on a shown map surface: 100,000 junctions with 20,000
// on a 1920 × 1080 screen, node ids labelled, 1,000 selected in the overlay, the legend shown. Every
// iteration zooms a little, so labels and overlay are built anew (or pans a pixel, which the
// labels follow by a shift); the GPU submission (the frame) is left out of the figure. CPU time
// is the GUI thread's. Needs an X display (Xvfb) for an OpenGL context.

#include "map_bench_host.h"
#include "map_bgfx_editor_overlay_support.h"

#include <velto/map/bgfx.h>
#include <velto/map/map_bgfx_2d_scene.h>
#include <velto/map/map_bgfx_surface.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace velto::map {
namespace {

using app::InfrastructureEntity;
using testing_support::OverlayScene;
using testing_support::renderNode;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// 10,000 px per degree: longitudes ±0.096 and latitudes ±0.054 are on screen.
constexpr int kOverlay = 1;
constexpr int kLabels = 2;
constexpr int kHud = 4;
constexpr int kPan = 8;  // a pixel's pan per frame, which the labels follow by a shift, in place of a zoom
const double kZoom = std::log2(3600000.0 / 256.0);

void BM_SurfaceHudLabelsOverlayFrame(benchmark::State& state) {
  OverlayScene scene;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 100000; ++i) {
    const bool inside = i < 20000;
    // A town's network (about 60 × 12 km); the rest lies east of the screen.
    const double lon = inside ? unit(random) * 0.19 - 0.095 : 0.1 + unit(random) * 0.4;
    const double lat = unit(random) * 0.106 - 0.053;
    app::NetworkRenderNode node =
        renderNode(i % 50 == 0 ? InfrastructureEntity::Tank : InfrastructureEntity::Junction, lon, lat);
    node.renderId = static_cast<quint32>(i + 1);
    node.id = QString::number(i + 1);
    scene.snapshot.nodes.append(node);
  }
  scene.snapshot.geometryRevision = 1;
  scene.snapshot.visualRevision = 1;
  for (int i = 0; i < 1000; ++i) {
    scene.visual.selectedMarkerUuids.append(scene.snapshot.nodes[i * 20].uuid);
  }

  MapModel model;
  model.setView(0.0, 0.0, kZoom, QSize(kWidth, kHeight));
  MapBgfxSurface surface(&model);
  surface.setWindowFlag(Qt::FramelessWindowHint);
  surface.resize(kWidth, kHeight);
  surface.mapView().setNetworkSnapshot(scene.snapshot);
  surface.mapView().setOverlayBuilder([&scene](MapBgfxHudCanvas* canvas, MapBgfxHudTextCache* cache,
                                               const MapBgfx2d::Camera& camera, const QSizeF& size) {
    scene.inputs.viewport = size;
    scene.inputs.camera = camera;
    scene.overlay.build(canvas, cache, scene.inputs);
    return QPointF();
  });
  MapLabelSettings labels;
  labels.showNodeIds = true;
  surface.mapView().setLabelSettings(labels);
  MapBgfxHud::Legend legend;
  legend.visible = true;
  for (int i = 0; i < 12; ++i) {
    legend.sections[0].labels.append(QStringLiteral("Metric %1").arg(i));
    legend.sections[0].values.append(i);
  }
  legend.sections[0].ramp = {true,  0.0, 125.0, QStringLiteral("m"), {0xFF2040A0U, 0xFFE0C020U}, 1,
                             false, 1,   false};
  surface.mapView().setHudLegend(legend);
  surface.show();
  MapBgfxMapView& view = surface.mapView();
  if (!bench::waitFor([&] { return view.framesPresented() > 0 && !view.redrawRequested(); })) {
    const std::string why =
        QStringLiteral("the map surface did not settle: %1 frames, ready %2, redraw %3 (%4)")
            .arg(view.framesPresented())
            .arg(view.backendReady())
            .arg(view.redrawRequested())
            .arg(view.startupDiagnostics())
            .toStdString();
    state.SkipWithError(why.c_str());
    return;
  }

  const QSizeF size(kWidth, kHeight);
  const MapBgfx2dSymbology::Sizes sizes = MapBgfx2dSymbology::sizes(view.symbology(), 0.0, kZoom);
  const auto parts = static_cast<int>(state.range(0));
  int step = 0;
  for (auto _ : state) {
    const double shift = (++step % 2) != 0 ? 1.0 : 0.0;
    const MapBgfx2d::Camera camera =
        (parts & kPan) != 0 ? MapBgfx2d::cameraFor(shift / 10000.0, 0.0, kZoom, kWidth, kHeight)
                            : MapBgfx2d::cameraFor(0.0, 0.0, kZoom + 0.02 * shift, kWidth, kHeight);
    if ((parts & kOverlay) != 0) {
      view.renderOverlay(size, camera);
    }
    if ((parts & kLabels) != 0) {
      view.renderLabels(size, camera, sizes);
    }
    if ((parts & kHud) != 0) {
      view.renderHud(size, camera);
    }
    state.PauseTiming();
    bgfx::frame();
    state.ResumeTiming();
  }
  state.counters["labels"] = static_cast<double>(view.labels().placed.size());
}
// The argument picks the parts: all three while zooming and while panning, then each alone.
BENCHMARK(BM_SurfaceHudLabelsOverlayFrame)
    ->Unit(benchmark::kMillisecond)
    ->ArgName("parts")
    ->Arg(kOverlay | kLabels | kHud)
    ->Arg(kOverlay | kLabels | kHud | kPan)
    ->Arg(kOverlay)
    ->Arg(kLabels)
    ->Arg(kHud);

}  // namespace
}  // namespace velto::map

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
  }
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
