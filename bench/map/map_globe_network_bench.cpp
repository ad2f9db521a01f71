// Speed of the globe network scene's CPU side on generated networks: the ribbon pass, a whole
// rebuild of 100,000 links and 100,000 nodes, the flow rebuild, a terrain revision over 300,000
// draped bends, a pick, the icon order, tank models, and the heat map scene of 100,000 markers.
// The memory of the geometry per link is reported as counters.

#include <velto/map/map_globe_heatmap_scene.h>
#include <velto/map/map_globe_network_intake.h>
#include <velto/map/map_globe_network_picking.h>
#include <velto/map/map_globe_network_scene.h>

#include <QUuid>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

using namespace velto;
using namespace velto::map;
using app::InfrastructureEntity;

constexpr double kBenchLon = 10.0;
constexpr double kBenchLat = 50.0;
constexpr double kBenchStep = 0.0006;  // about 43 m east, 67 m north

model::CoordinateWGS84 benchCoordinate(double lon, double lat) {
  model::CoordinateWGS84 c;
  c.longitude_deg = lon;
  c.latitude_deg = lat;
  return c;
}

// A grid of junctions (every 50th a tank) joined by two-span pipes to their east and north
// neighbours, until the link count is reached.
app::NetworkRenderSnapshot benchNetwork(int nodes, int links, double step = kBenchStep) {
  app::NetworkRenderSnapshot s;
  s.geometryRevision = 1;
  const int side = int(std::ceil(std::sqrt(double(nodes))));
  for (int i = 0; i < nodes; ++i) {
    app::NetworkRenderNode n;
    n.renderId = quint32(i + 1);
    n.uuid = QUuid::createUuid();  // random, as the model's are
    n.kind = i % 50 == 49 ? InfrastructureEntity::Tank : InfrastructureEntity::Junction;
    n.coordinate = benchCoordinate(kBenchLon + (i % side) * step, kBenchLat + (i / side) * step);
    n.elevationM = 100.0 + (i % 17);
    s.nodes.append(n);
  }
  for (int i = 0; s.links.size() < links && i < 2 * nodes; ++i) {
    const int from = i / 2;
    const int to = i % 2 == 0 ? from + 1 : from + side;
    if (to >= nodes || (i % 2 == 0 && (from % side) == side - 1)) {
      continue;
    }
    app::NetworkRenderLink l;
    l.renderId = quint32(s.links.size() + 1);
    l.uuid = QUuid::createUuid();
    l.kind = InfrastructureEntity::Pipe;
    l.fromNodeRenderId = quint32(from + 1);
    l.toNodeRenderId = quint32(to + 1);
    const auto& a = s.nodes.at(from).coordinate;
    const auto& b = s.nodes.at(to).coordinate;
    l.points = {a,
                benchCoordinate((a.longitude_deg + b.longitude_deg) / 2 + step * 0.1,
                                (a.latitude_deg + b.latitude_deg) / 2 + step * 0.1),
                b};
    l.pointElevationsM = {s.nodes.at(from).elevationM, 105.0, s.nodes.at(to).elevationM};
    s.links.append(l);
  }
  return s;
}

app::MapNetworkRenderSymbology benchSymbology(int links) {
  app::MapNetworkRenderSymbology s;
  s.linkFlowDirections = QList<qint8>(links, 1);
  return s;
}

// The ribbon pass: 10,000 two-span links between 2 nodes far from each other, so the other passes
// have next to nothing to do.
void BM_GlobeRibbonPass10kTwoSpanLinks(benchmark::State& state) {
  app::NetworkRenderSnapshot s = benchNetwork(10100, 10000);
  MapGlobeNetworkScene scene;
  scene.setNodeDeclutteringEnabled(false);
  app::MapNetworkRenderSymbology symbology;
  symbology.iconsVisible = false;
  scene.setSymbology(symbology);
  s.nodes.clear();  // links only
  quint64 revision = 1;
  for (auto _ : state) {
    s.geometryRevision = ++revision;
    scene.setNetworkSnapshot(s);
    benchmark::DoNotOptimize(scene.linkVertices().size());
  }
  state.counters["vertices"] = double(scene.linkVertices().size());
}
BENCHMARK(BM_GlobeRibbonPass10kTwoSpanLinks)->Unit(benchmark::kMillisecond);

// A whole rebuild of 100,000 links and 100,000 nodes with declutter on; reports the geometry's
// bytes per link beyond the snapshot.
void BM_GlobeWholeRebuild100k(benchmark::State& state) {
  app::NetworkRenderSnapshot s = benchNetwork(100000, 100000);
  MapGlobeNetworkScene scene;
  scene.setNodeDeclutteringEnabled(state.range(0) != 0);
  scene.setSymbology(benchSymbology(100000));
  scene.setFlowDirectionPixelsPerMeter(0.5);
  quint64 revision = 1;
  for (auto _ : state) {
    s.geometryRevision = ++revision;
    scene.setNetworkSnapshot(s);
    benchmark::DoNotOptimize(scene.linkVertices().size());
  }
  const double cpuBytes =
      double(scene.linkVertices().size()) * 72 + double(scene.nodeVertices().size()) * 52 +
      double(scene.iconVertices().size()) * 52 + double(scene.flowDirectionVertices().size()) * 72 +
      double(scene.junctionInstances().size()) * sizeof(MapGlobeJunctionInstance);
  double pathBytes = 0.0;
  for (const auto& path : scene.linkPaths()) {
    pathBytes += double(path.segments.size()) * sizeof(MapGlobeFlowSegment) + sizeof(path);
  }
  // The vertex index: a run (12 bytes) and a hash entry (about 24 bytes) per entity.
  const double indexBytes =
      double(scene.linkVertexIndex().keyCount() + scene.nodeVertexIndex().keyCount()) * (12.0 + 24.0);
  state.counters["cpu_bytes_per_link"] = (cpuBytes + pathBytes + indexBytes) / 100000.0;
  state.counters["gpu_bytes_per_link"] =
      (double(scene.linkVertices().size()) * 72 + double(scene.nodeVertices().size()) * 52 +
       double(scene.flowDirectionVertices().size()) * 72 + double(scene.iconVertices().size()) * 52 +
       double(scene.junctionInstances().size()) * 6 * 40) /
      100000.0;
}
BENCHMARK(BM_GlobeWholeRebuild100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The flow rebuild of 100,000 links at one marker each (the scale alternates between two values
// that both give one marker).
void BM_GlobeFlowRebuild100k(benchmark::State& state) {
  MapGlobeNetworkScene scene;
  scene.setSymbology(benchSymbology(100000));
  scene.setNetworkSnapshot(benchNetwork(100000, 100000));
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    scene.setFlowDirectionPixelsPerMeter(flip ? 0.5 : 0.55);  // about 30 px per link
    benchmark::DoNotOptimize(scene.flowDirectionVertices().size());
  }
  state.counters["markers"] = double(scene.flowDirectionVertices().size() / 24);
}
BENCHMARK(BM_GlobeFlowRebuild100k)->Unit(benchmark::kMillisecond);

// A terrain revision over 300,000 draped bends that moves none of them.
void BM_GlobeTerrainRevision300kBendsNoneMoving(benchmark::State& state) {
  MapGlobeNetworkScene scene;
  scene.setSurfaceHeightResolver([](const model::CoordinateWGS84& c, double* h) {
    *h = 300.0 + 10.0 * std::sin(c.longitude_deg * 50.0);
    return true;
  });
  scene.setNetworkSnapshot(benchNetwork(300000, 300000));
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene.refreshDrapedPipeBendHeights());
  }
  state.counters["bends"] = double(scene.drapedPipeBends().size());
}
BENCHMARK(BM_GlobeTerrainRevision300kBendsNoneMoving)->Unit(benchmark::kMillisecond);

// The same when 1,000 bends moved: the whole geometry is rebuilt.
void BM_GlobeTerrainRevision300kBends1000Moving(benchmark::State& state) {
  MapGlobeNetworkScene scene;
  double lift = 0.0;
  const auto moving = [](const model::CoordinateWGS84& c) {
    return c.latitude_deg < kBenchLat + 0.9 * kBenchStep;
  };
  scene.setSurfaceHeightResolver([&lift, moving](const model::CoordinateWGS84& c, double* h) {
    *h = 103.0 + 2.0 * std::sin(c.longitude_deg * 50.0) + (moving(c) ? lift : 0.0);  // near the nodes
    return true;
  });
  scene.setSymbology(benchSymbology(300000));
  scene.setFlowDirectionPixelsPerMeter(0.5);
  scene.setNetworkSnapshot(benchNetwork(300000, 300000));
  int movingBends = 0;
  for (const auto& bend : scene.drapedPipeBends()) {
    movingBends += moving(bend.coordinate) ? 1 : 0;
  }
  for (auto _ : state) {
    lift = lift == 0.0 ? 1.0 : 0.0;
    benchmark::DoNotOptimize(scene.refreshDrapedPipeBendHeights());
  }
  state.counters["moving_bends"] = double(movingBends);
  state.counters["whole_rebuilds"] = double(scene.rebuildCounts().geometry - 1);
  state.counters["flow_rebuilds"] = double(scene.rebuildCounts().flowDirections);
}
BENCHMARK(BM_GlobeTerrainRevision300kBends1000Moving)->Unit(benchmark::kMillisecond);

// A pick over 100,000 links (the point misses everything, so every stage runs in full).
void BM_GlobePick100kLinks(benchmark::State& state) {
  MapGlobeNetworkScene scene;
  MapGlobeNetworkIntake intake;
  intake.setNetworkSnapshot(benchNetwork(100000, 100000));
  intake.synchronize(scene);
  MapGlobeCamera camera;
  camera.viewportSize = QSize(1920, 1080);
  camera.centerLon = kBenchLon + 0.05;
  camera.centerLat = kBenchLat + 0.05;
  camera.distanceM = 20000.0;
  MapGlobePickContext context;
  context.scene = &scene;
  context.entityUuidByKey = &intake.entityUuidByKey();
  for (auto _ : state) {
    benchmark::DoNotOptimize(mapGlobeNetworkHitTest(context, QPointF(3, 3), camera, camera.viewportSize));
  }
}
BENCHMARK(BM_GlobePick100kLinks)->Unit(benchmark::kMillisecond);

void BM_GlobeIconOrder20k(benchmark::State& state) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> spread(-5000.0f, 5000.0f);
  QList<MapNetworkIconVertex> icons;
  for (int i = 0; i < 20000; ++i) {
    MapNetworkIconVertex v;
    v.position = QVector3D(spread(random), spread(random), spread(random));
    for (int j = 0; j < 6; ++j) {
      icons.append(v);
    }
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(mapGlobeIconDrawOrder(icons, QVector3D(1, 2, 3)).size());
  }
}
BENCHMARK(BM_GlobeIconOrder20k)->Unit(benchmark::kMillisecond);

void BM_GlobeTankModels100(benchmark::State& state) {
  QList<MapGlobeTankInstance> tanks;
  for (int i = 0; i < 100; ++i) {
    tanks.append({quint32(i + 1), QVector3D(float(i) * 50.0f, 0, 0), QVector3D(0, -1, 0), QVector3D(0, 0, 1),
                  QVector3D(1, 0, 0), QVector4D(17.6f, 8.0f, 31.2f, 10.4f), 0.0f});
  }
  QList<MapGlobeTankModelVertex> vertices;  // kept by the renderer between builds
  for (auto _ : state) {
    mapGlobeBuildTankModelVertices(tanks, &vertices);
    benchmark::DoNotOptimize(vertices.size());
  }
}
BENCHMARK(BM_GlobeTankModels100)->Unit(benchmark::kMillisecond);

QList<MapGlobeHeatmapMarker> benchHeatmapMarkers(int count, int shift) {
  QList<MapGlobeHeatmapMarker> markers;
  markers.reserve(count);
  const int side = int(std::sqrt(double(count)));
  for (int i = 0; i < count; ++i) {
    markers.append({i + 1, kBenchLon + (i % side) * 0.0006 + shift * 1e-7, kBenchLat + (i / side) * 0.0006,
                    true, QColor(i % 256, 80, 200)});
  }
  return markers;
}

// A new heat map of 100,000 markers: the buckets of every level are rebuilt.
void BM_GlobeHeatmapOverlay100k(benchmark::State& state) {
  const QList<MapGlobeHeatmapMarker> a = benchHeatmapMarkers(100000, 0);
  const QList<MapGlobeHeatmapMarker> b = benchHeatmapMarkers(100000, 1);
  MapGlobeHeatmapScene scene(20);
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    benchmark::DoNotOptimize(scene.setOverlay(flip ? a : b, 400.0, 0.7));
  }
}
BENCHMARK(BM_GlobeHeatmapOverlay100k)->Unit(benchmark::kMillisecond);

// One zoom-16 tile's stamps inside that network, without a cached layout.
void BM_GlobeHeatmapTileStamps(benchmark::State& state) {
  MapGlobeHeatmapScene scene(20);
  scene.setOverlay(benchHeatmapMarkers(100000, 0), 400.0, 0.7);
  const int z = 16;
  const double x = (kBenchLon + 0.05 + 180.0) / 360.0 * (1 << z);
  const double phi = (kBenchLat + 0.05) * 3.141592653589793 / 180.0;
  const double y = (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / 3.141592653589793) / 2.0 * (1 << z);
  const MapGlobeHeatmapTile tile{z, int(x), int(y), false};
  std::size_t stamps = 0;
  for (auto _ : state) {
    stamps = std::size_t(scene.stampsForTile(tile, nullptr, nullptr).size());
    benchmark::DoNotOptimize(stamps);
  }
  state.counters["stamps"] = double(stamps);
}
BENCHMARK(BM_GlobeHeatmapTileStamps)->Unit(benchmark::kMicrosecond);

}  // namespace
