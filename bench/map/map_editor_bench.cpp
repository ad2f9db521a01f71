// The editor overlay's frame costs: a 2D build for 100,000 nodes with 20,000 on screen and 1,000
// selected; the globe icon index rebuilt for 100,000 anchors; a globe icon frame with 10,000 icons
// in view; the globe editing visuals with 10,000 of 100,000 nodes selected; and one globe hit test.
// CPU only, on the GUI thread.

#include "map_bgfx_editor_overlay_support.h"

#include <velto/map/geo_wgs84_ellipsoid.h>
#include <velto/map/map_canvas_projection.h>

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace velto::map {
namespace {

using app::InfrastructureEntity;
using testing_support::OverlayScene;
using testing_support::renderNode;

// 1920 × 1080 at 100 px per degree: longitudes ±9.6 and latitudes ±5.4 are on screen.
void fillNetwork(app::NetworkRenderSnapshot& snapshot, int total, int onScreen, InfrastructureEntity kind) {
  // The fixed seed gives the same positions in every run, so results can be compared.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  snapshot.nodes.reserve(total);
  for (int i = 0; i < total; ++i) {
    // The nodes in view come first in the list, which lets a benchmark choose visible ones by
    // index. The others start at longitude 20, well past the right edge at 9.6.
    const bool inside = i < onScreen;
    const double lon = inside ? unit(random) * 19.0 - 9.5 : 20.0 + unit(random) * 150.0;
    const double lat = inside ? unit(random) * 10.6 - 5.3 : unit(random) * 60.0 - 30.0;
    // Every fiftieth node is a tank whatever kind was asked for: 2,000 of 100,000.
    snapshot.nodes.append(renderNode(i % 50 == 0 ? InfrastructureEntity::Tank : kind, lon, lat));
  }
  snapshot.geometryRevision = 1;
}

void BM_Overlay2dBuild(benchmark::State& state) {
  OverlayScene scene;
  fillNetwork(scene.snapshot, 100000, 20000, InfrastructureEntity::Junction);
  for (int i = 0; i < 1000; ++i) {
    // Indices 0 to 19,980 in steps of 20 all lie below 20,000, so every selected node is on
    // screen.
    scene.visual.selectedMarkerUuids.append(scene.snapshot.nodes[i * 20].uuid);
  }
  scene.inputs.viewport = QSizeF(1920, 1080);
  // The middle of the unit world is longitude 0, latitude 0, and a world 36,000 px wide gives
  // 36,000 / 360 = 100 px per degree.
  scene.inputs.camera = MapBgfx2d::Camera{0.5, 0.5, 36000.0, 1920.0, 1080.0};
  scene.build();  // projects the network and fills the icon memo once
  for (auto _ : state) {
    scene.build();
    benchmark::DoNotOptimize(scene.canvas.vertices.data());
  }
  state.counters["vertices"] = static_cast<double>(scene.canvas.vertices.size());
}
BENCHMARK(BM_Overlay2dBuild)->Unit(benchmark::kMillisecond);

// The globe at 100 px per degree around (0, 0) on 1920 × 1080; everything else hidden.
struct BenchGlobe {
  // A flat linear mapping stands in for the globe's projection, which keeps projection maths out
  // of the overlay's time. Longitude 2, latitude 1 lands on (1160, 440), and a point at (3, 4) is
  // 105,000 away. Beyond 60 degrees it returns false and leaves both outputs untouched; the
  // distance may be null.
  static bool project(double lon, double lat, MapBgfxHudPoint* point, double* distance) {
    if (std::abs(lon) > 60.0 || std::abs(lat) > 60.0) {
      return false;
    }
    *point = {960.0 + lon * 100.0, 540.0 - lat * 100.0};
    if (distance != nullptr) {
      *distance = 1.0e5 + std::hypot(lon, lat) * 1000.0;
    }
    return true;
  }
  MapBgfxEditorOverlay::TerrainResolver terrain = [](double lon, double lat, MapBgfxHudPoint* p, double* d) {
    return project(lon, lat, p, d);
  };
  // The altitude is ignored, so an anchor lands on the same pixel through either resolver.
  MapBgfxEditorOverlay::AltitudeResolver altitude = [](double lon, double lat, double, MapBgfxHudPoint* p,
                                                       double* d) { return project(lon, lat, p, d); };
};

// Side planes through the earth's centre around the view: longitudes and latitudes within ±10°.
MapBgfxGlobeIconIndex::Frustum viewFrustum(double halfWidthDeg) {
  // A point is inside where all plane values are positive. On the equator the first two planes
  // give sin(t + lon) and sin(t - lon): for t = 10 degrees, longitude 9 passes both, while
  // longitude 20 makes the second negative. The far side of the earth fails as well.
  MapBgfxGlobeIconIndex::Frustum frustum;
  const double t = halfWidthDeg * 3.14159265358979323846 / 180.0;
  // Earth-centred x towards (0, 0), y towards longitude 90, z north.
  frustum.planes = {{{std::sin(t), std::cos(t), 0.0, 0.0},
                     {std::sin(t), -std::cos(t), 0.0, 0.0},
                     {std::sin(t), 0.0, std::cos(t), 0.0},
                     {std::sin(t), 0.0, -std::cos(t), 0.0}}};
  frustum.margin = 10000.0;
  frustum.valid = true;
  return frustum;
}

void BM_GlobeIconIndexBuild(benchmark::State& state) {
  OverlayScene scene;
  fillNetwork(scene.snapshot, 100000, 0, InfrastructureEntity::Reservoir);
  const BenchGlobe globe;
  // A plane that rejects every point: the frame after the rebuild costs one box test.
  MapBgfxGlobeIconIndex::Frustum nothing;
  nothing.valid = true;
  nothing.planes[0] = {0.0, 0.0, 0.0, -1.0};
  MapEditorViewportRenderState viewport;
  for (auto _ : state) {
    // A new revision marks the network as changed, so the icon index is built again in each
    // iteration; with the same number the loop would time a steady frame.
    ++scene.snapshot.geometryRevision;
    scene.overlay.buildGlobe(&scene.canvas, &scene.cache, viewport, globe.terrain, &scene.snapshot, 20,
                             QSizeF(1920, 1080), nothing, nullptr, nullptr, globe.altitude);
  }
  state.counters["anchors"] = static_cast<double>(scene.overlay.globeIconAnchors.size());
}
BENCHMARK(BM_GlobeIconIndexBuild)->Unit(benchmark::kMillisecond);

struct GlobeFrame {
  // The first frame builds the index and fills the hit areas. Benchmarks using this struct thus
  // time steady frames, or can query the hit areas at once.
  GlobeFrame() {
    fillNetwork(scene.snapshot, 100000, 10000, InfrastructureEntity::Reservoir);
    frustum = viewFrustum(10.0);
    frame();
  }
  void frame() {
    scene.overlay.buildGlobe(&scene.canvas, &scene.cache, viewport, globe.terrain, &scene.snapshot, 20,
                             QSizeF(1920, 1080), frustum, nullptr, nullptr, globe.altitude);
  }
  OverlayScene scene;
  BenchGlobe globe;
  MapBgfxGlobeIconIndex::Frustum frustum;
  MapEditorViewportRenderState viewport;
};

void BM_GlobeIconFrame(benchmark::State& state) {
  GlobeFrame globe;
  for (auto _ : state) {
    globe.frame();
  }
  state.counters["visible"] = static_cast<double>(globe.scene.overlay.globeIconHitAreas.size());
}
BENCHMARK(BM_GlobeIconFrame)->Unit(benchmark::kMillisecond);

void BM_GlobeHitTestMiss(benchmark::State& state) {
  GlobeFrame globe;
  for (auto _ : state) {
    // The nodes in view project to x 10 to 1910 and y 10 to 1070, so no icon is near this point
    // and the search finds nothing.
    benchmark::DoNotOptimize(globe.scene.overlay.hitTestGlobeIcon(QPointF(-500.0, -500.0)));
  }
  state.counters["areas"] = static_cast<double>(globe.scene.overlay.globeIconHitAreas.size());
}
BENCHMARK(BM_GlobeHitTestMiss)->Unit(benchmark::kMicrosecond);

void BM_GlobeHitTestNearest(benchmark::State& state) {
  GlobeFrame globe;
  // back() needs a non-empty list, which the frame drawn in the constructor provides. The
  // rectangle is a copy and its centre lies in at least that one area.
  const QRectF top = globe.scene.overlay.globeIconHitAreas.back().rect;
  for (auto _ : state) {
    benchmark::DoNotOptimize(globe.scene.overlay.hitTestGlobeIcon(top.center()));
  }
}
BENCHMARK(BM_GlobeHitTestNearest)->Unit(benchmark::kMicrosecond);

void BM_GlobeEditorVisuals(benchmark::State& state) {
  OverlayScene scene;
  fillNetwork(scene.snapshot, 100000, 20000, InfrastructureEntity::Junction);
  // Every tenth node is selected across the whole list, so 2,000 of the selected nodes are in view
  // and 8,000 are outside it.
  for (int i = 0; i < 10000; ++i) {
    scene.visual.selectedMarkerUuids.append(scene.snapshot.nodes[i * 10].uuid);
  }
  const BenchGlobe globe;
  // Selected markers go through the same mapping as the icons, so both agree on the pixel. Nodes
  // beyond 60 degrees yield no point.
  const MapCanvasGlobeProjection projection(
      nullptr,
      [](const model::CoordinateWGS84& c, const QSize&) -> std::optional<QPointF> {
        MapBgfxHudPoint p;
        if (!BenchGlobe::project(c.longitude_deg, c.latitude_deg, &p, nullptr)) {
          return std::nullopt;
        }
        return QPointF(p.x, p.y);
      },
      nullptr);
  MapEditorViewportRenderState viewport;
  const auto frame = [&] {
    scene.overlay.buildGlobe(&scene.canvas, &scene.cache, viewport, globe.terrain, &scene.snapshot, 20,
                             QSizeF(1920, 1080), viewFrustum(10.0), &scene.visual, &projection,
                             globe.altitude);
  };
  // One frame before the timing builds the icon index, so the loop measures the frames that follow
  // it.
  frame();
  for (auto _ : state) {
    frame();
  }
  state.counters["vertices"] = static_cast<double>(scene.canvas.vertices.size());
}
BENCHMARK(BM_GlobeEditorVisuals)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velto::map

int main(int argc, char** argv) {
  // Only an empty setting is replaced, and it must happen before the application object loads its
  // platform plugin.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
