// The globe heat map's cells on a real OpenGL context (run under Xvfb with QT_QPA_PLATFORM=xcb, or
// on a desktop): a rebake of 24 window cells after a colour change, from the cell table through
// the bake vertices to the submitted batches, and a steady frame with nothing to bake. CPU figures
// are the GUI thread's; the replay of the bakes (bgfx::frame) is not timed.

#include <velto/map/bgfx.h>
#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_bgfx_globe_surface.h>

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace velto::map {
namespace {

// A surface without a model whose window is 24 zoom-12 tiles in a 6 x 4 block, each with the
// given number of markers scattered over it.
struct GlobeHeatmapBenchRig {
  bool start(int stampsPerTile) {
    bgfx::Init init;
    init.resolution.width = 64;
    init.resolution.height = 64;
    init.limits.transientVbCeiling = 256u << 20;
    if (!bgfx::init(init)) {
      return false;
    }
    surface = std::make_unique<MapBgfxGlobeSurface>(nullptr);
    if (!surface->initialize() || !surface->heatmapGpu.ready()) {
      return false;
    }
    std::mt19937 random(3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 24; ++i) {
      MapGlobeSurfaceTile tile;
      tile.zoom = 12;
      tile.x = tile.keyX = 2160 + i % 6;
      tile.y = 1460 + i / 6;
      surface->preparation.windowTiles.push_back(tile);
      for (int s = 0; s < stampsPerTile; ++s) {
        markers.append({qint32(markers.size() + 1), GeoWebMercator::tileXToLon(tile.x + unit(random), 12),
                        GeoWebMercator::tileYToLat(tile.y + unit(random), 12), true, QColor(230, 60, 20)});
      }
    }
    surface->tileImagery.resize(surface->preparation.windowTiles.size());
    surface->setHeatmapOverlay(markers, 300.0, 0.4);
    return true;
  }
  ~GlobeHeatmapBenchRig() {
    if (surface) {
      surface->release();
    }
    if (bgfx::getCaps() != nullptr) {
      bgfx::shutdown();
    }
  }
  // Frames until nothing is pending; how many. With a state, the replay is left out of its time.
  int settle(benchmark::State* state, int* baked) {
    int frames = 0;
    MapBgfxGlobeSurface::FrameResult result;
    do {
      result = {};
      surface->resolveHeatmap(1.0, &result);
      *baked += result.heatmapCellsBaked;
      if (state != nullptr) {
        state->PauseTiming();
      }
      bgfx::frame();
      if (state != nullptr) {
        state->ResumeTiming();
      }
      ++frames;
    } while (result.pending && frames < 100);
    return frames;
  }

  std::unique_ptr<MapBgfxGlobeSurface> surface;
  QList<MapGlobeHeatmapMarker> markers;
};

// A colour change rebakes every cell; with 2,500 stamps a cell the bakes outgrow one frame's
// transient space and spread over two frames.
void BM_GlobeHeatmapRebake24Cells(benchmark::State& state) {
  GlobeHeatmapBenchRig rig;
  if (!rig.start(int(state.range(0)))) {
    state.SkipWithError("no OpenGL 3.3 core context or no heat map programs");
    return;
  }
  int baked = 0, frames = 0;
  rig.settle(nullptr, &baked);
  baked = 0;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    for (MapGlobeHeatmapMarker& m : rig.markers) {
      m.color = flip ? QColor(20, 90, 230) : QColor(230, 60, 20);
    }
    rig.surface->setHeatmapOverlay(rig.markers, 300.0, 0.4);
    frames += rig.settle(nullptr, &baked);
  }
  state.counters["frames_per_rebake"] = double(frames) / double(state.iterations());
  state.counters["cells_per_rebake"] = double(baked) / double(state.iterations());
}
BENCHMARK(BM_GlobeHeatmapRebake24Cells)->Unit(benchmark::kMillisecond)->Arg(100)->Arg(2500);

// Nothing changed: every cell keeps its slot and nothing is baked.
void BM_GlobeHeatmapSteadyFrame(benchmark::State& state) {
  GlobeHeatmapBenchRig rig;
  if (!rig.start(2500)) {
    state.SkipWithError("no OpenGL 3.3 core context or no heat map programs");
    return;
  }
  int baked = 0;
  rig.settle(nullptr, &baked);
  for (auto _ : state) {
    MapBgfxGlobeSurface::FrameResult result;
    rig.surface->resolveHeatmap(1.0, &result);
    if (result.heatmapCellsBaked != 0 || result.heatmapTiles != 24) {
      state.SkipWithError("a steady frame baked or lost a cell");
      break;
    }
  }
}
BENCHMARK(BM_GlobeHeatmapSteadyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velto::map

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
  }
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
