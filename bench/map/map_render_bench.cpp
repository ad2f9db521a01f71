// The 2D network renderer on a generated network of 100,000 links and 100,000 nodes: intake with
// scene preparation, mesh build, decluttering, picking and imagery layout without a GPU; upload,
// steady, recolouring and selection frames and a tile upload on a real OpenGL context (run under
// Xvfb with QT_QPA_PLATFORM=xcb). CPU figures are the GUI thread's.

#include <velto/map/bgfx_device_manager.h>
#include <velto/map/map_bgfx_2d_imagery.h>
#include <velto/map/map_bgfx_2d_imagery_gpu.h>
#include <velto/map/map_bgfx_2d_mesh.h>
#include <velto/map/map_bgfx_2d_picking.h>
#include <velto/map/map_bgfx_map_view.h>

#include <velto/map/map_icon_atlas.h>
#include <velto/map/map_node_declutter.h>
#include "map_bench_host.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>

namespace velto::map {
namespace {

using bench::BenchHost;

using app::InfrastructureEntity;
// Squaring gives the node count, and a row of 317 nodes has 316 gaps for links. All rows together
// offer 317 × 316 = 100,172 links, a little above kLinks, so the cap is what ends the link loop.
constexpr int kSide = 317;  // 100,489 nodes
constexpr int kLinks = 100000;
// Degrees of longitude between columns. Rows use 0.64 of it, close to cos 50°, so the grid looks
// square on a Mercator map. The whole grid spans about 0.126° × 0.081°.
constexpr double kStep = 0.0004;

// A grid of nodes around (10°, 50°) with links between row neighbours; every 97th node a tank,
// every 101st a demand point on a junction's spot, every 53rd link a pump and every 59th a valve.
app::NetworkRenderSnapshot generatedNetwork(quint64 revision) {
  // Render ids are dense and start at 1, so the entity with id n sits at index n - 1. The links
  // below and the value tables in coloured() rely on this, so nodes must be appended in id order.
  app::NetworkRenderSnapshot snapshot;
  snapshot.geometryRevision = revision;
  snapshot.visualRevision = revision;
  snapshot.nodes.reserve(kSide * kSide);
  for (int row = 0; row < kSide; ++row) {
    for (int column = 0; column < kSide; ++column) {
      app::NetworkRenderNode node;
      node.renderId = static_cast<quint32>(snapshot.nodes.size() + 1);
      node.uuid = QUuid::createUuid();
      const int i = row * kSide + column;
      // The first match wins: index 9797 = 97 × 101 is a tank. Nodes are chosen by their index
      // from 0 and links by their id from 1, so node 0 is a tank and the first pump is link 53.
      node.kind = i % 97 == 0    ? InfrastructureEntity::Tank
                  : i % 101 == 0 ? InfrastructureEntity::DemandPoint
                                 : InfrastructureEntity::Junction;
      node.coordinate.longitude_deg = 10.0 + column * kStep;
      node.coordinate.latitude_deg = 50.0 + row * kStep * 0.64;
      snapshot.nodes.append(node);
    }
  }
  snapshot.links.reserve(kLinks);
  // Both loops test the cap. The first 316 rows give 99,856 links and the last row supplies the
  // remaining 144.
  for (int row = 0; row < kSide && snapshot.links.size() < kLinks; ++row) {
    for (int column = 0; column + 1 < kSide && snapshot.links.size() < kLinks; ++column) {
      app::NetworkRenderLink link;
      link.renderId = static_cast<quint32>(snapshot.links.size() + 1);
      link.uuid = QUuid::createUuid();
      link.kind = link.renderId % 53 == 0   ? InfrastructureEntity::Pump
                  : link.renderId % 59 == 0 ? InfrastructureEntity::Valve
                                            : InfrastructureEntity::Pipe;
      // The first node of a row has id row * kSide + 1, and its right neighbour the next id. The
      // inner loop stops one column early, so no link runs from a row's end to the start of the
      // next row.
      link.fromNodeRenderId = static_cast<quint32>(row * kSide + column + 1);
      link.toNodeRenderId = link.fromNodeRenderId + 1;
      link.points = {snapshot.nodes[link.fromNodeRenderId - 1].coordinate,
                     snapshot.nodes[link.toNodeRenderId - 1].coordinate};
      snapshot.links.append(link);
    }
  }
  return snapshot;
}

// Built on the first call and then shared. The uuids are random, so a lookup by uuid works only
// because the views and the selection benchmark use this same instance. Benchmarks that change the
// revision do so on a copy.
const app::NetworkRenderSnapshot& network() {
  static const app::NetworkRenderSnapshot snapshot = generatedNetwork(1);
  return snapshot;
}

const MapBgfx2dScene& preparedScene() {
  static const MapBgfx2dScene scene = [] {
    MapRetainedNetworkScene retained;
    retained.assignSnapshot(network());
    MapBgfx2dScene s;
    s.prepare(mapBgfx2dNetworkInput(retained));
    return s;
  }();
  return scene;
}

// The value lists are indexed by render id, hence one entry more than there are entities and loops
// that start at 1. The remainder keeps values from 0 up to but not including 1, inside the ranges:
// node 1500 with a shift of 0.25 gives 1.75, stored as 0.75. Another fractional shift changes the
// value of every entity.
app::MapNetworkRenderSymbology coloured(double shift) {
  app::MapNetworkRenderSymbology symbology;
  symbology.nodeMetric = app::VisualNode::Pressure;
  symbology.linkMetric = app::VisualLink::Velocity;
  symbology.ranges = {0.0, 1.0, 0.0, 1.0, 0.0, 0.0};
  symbology.nodeValues.resize(network().nodes.size() + 1);
  symbology.linkValues.resize(network().links.size() + 1);
  symbology.linkFlowDirections.resize(network().links.size() + 1);
  for (qsizetype i = 1; i < symbology.nodeValues.size(); ++i) {
    symbology.nodeValues[i] = std::fmod(i * 0.001 + shift, 1.0);
  }
  for (qsizetype i = 1; i < symbology.linkValues.size(); ++i) {
    symbology.linkValues[i] = std::fmod(i * 0.002 + shift, 1.0);
    symbology.linkFlowDirections[i] = i % 3 == 0 ? -1 : 1;
  }
  return symbology;
}

// --- Without a GPU -------------------------------------------------------------------------------

void BM_IntakeAndScenePreparation(benchmark::State& state) {
  app::NetworkRenderSnapshot snapshot = network();
  // Both objects outlive the iterations, so only the first pass fills empty ones; later passes
  // replace a network of the same size.
  MapRetainedNetworkScene retained;
  MapBgfx2dScene scene;
  for (auto _ : state) {
    ++snapshot.geometryRevision;
    retained.assignSnapshot(snapshot);
    scene.prepare(mapBgfx2dNetworkInput(retained));
    benchmark::DoNotOptimize(scene.nodes.size());
  }
}
BENCHMARK(BM_IntakeAndScenePreparation)->Unit(benchmark::kMillisecond);

void BM_MeshBuild(benchmark::State& state) {
  MapBgfx2dScene scene = preparedScene();
  MapBgfx2dMesh mesh;
  std::size_t bytes = 0;
  for (auto _ : state) {
    // The geometry stays the same from pass to pass; the newly taken id marks it as a new
    // preparation for the mesh. The id is written to a local copy because the shared scene is
    // const.
    scene.preparationId = MapBgfx2dScene::takePreparationId();
    mesh.prepare(scene, mapIconAtlasSprite);
  }
  // Measured once after the loop, on the last mesh built. Element counts are used, so spare
  // capacity in the arrays is not included.
  for (const MapBgfx2dMeshChunk& chunk : mesh.chunks()) {
    bytes += chunk.lineVertices.size() * sizeof(MapBgfx2dLineVertex) + chunk.lineIndices.size() * 4 +
             chunk.attachmentVertices.size() * sizeof(MapBgfx2dLineVertex) +
             chunk.attachmentIndices.size() * 4 + chunk.nodeVertices.size() * sizeof(MapBgfx2dGpuVertex) +
             chunk.iconVertices.size() * sizeof(MapBgfx2dIconVertex) +
             chunk.chevronVertices.size() * sizeof(MapBgfx2dChevronVertex) + chunk.chevronIndices.size() * 4;
  }
  // The renderer's CPU memory beyond the snapshot: the prepared scene, the mesh arrays and the
  // two style tables (16 bytes per entity each).
  std::size_t sceneBytes = 0;
  for (const MapBgfx2dPolyline& link : scene.links) {
    sceneBytes += sizeof(MapBgfx2dPolyline) + link.points.size() * sizeof(MapBgfx2d::WorldPoint);
  }
  sceneBytes += scene.nodes.size() * sizeof(MapBgfx2dPoint);
  const double links = static_cast<double>(network().links.size());
  state.counters["mesh_bytes_per_link"] = static_cast<double>(bytes) / links;
  // The style share is 16 × 200,489 = 3,207,824 bytes, about 32 bytes per link. Node memory is
  // also divided by the link count, so this is the cost of the whole network spread over its
  // links.
  state.counters["cpu_bytes_per_link"] =
      static_cast<double>(bytes + sceneBytes + 16 * (network().nodes.size() + network().links.size())) /
      links;
}
BENCHMARK(BM_MeshBuild)->Unit(benchmark::kMillisecond);

void BM_Decluttering(benchmark::State& state) {
  // Every node with a second one half a spacing away: 100,489 groups of two.
  QList<MapNodeDeclutterInput> nodes;
  const MapBgfx2dScene& scene = preparedScene();
  // Dividing by the cosine follows the Mercator stretch: at 50° it is 0.643, which makes the
  // spacing about 1.56 times that at the equator, or roughly 3.9e-8 in the scene's world units.
  const double spacing = 1.0 / (std::cos(50.0 * M_PI / 180.0) * 40075016.68557849);
  for (const MapBgfx2dPoint& p : scene.nodes) {
    nodes.append({p.renderId, p.x, p.y});
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(computeNodeDeclutterOffsets(nodes, spacing).size());
  }
  state.counters["nodes"] = static_cast<double>(nodes.size());
}
BENCHMARK(BM_Decluttering)->Unit(benchmark::kMillisecond);

void BM_Pick(benchmark::State& state) {
  const MapBgfx2dScene& scene = preparedScene();
  // At this zoom neighbouring nodes are about 18.6 px apart both ways, so the screen holds some
  // 103 columns by 58 rows and lies wholly inside the grid. With a node radius of 6 and a link
  // width of 3, the random points meet nodes, links and empty ground.
  const MapBgfx2d::Camera camera = MapBgfx2d::cameraFor(10.06, 50.04, 16.0, 1920, 1080);
  MapBgfx2dPicking::Options options;
  options.iconSize = 20;
  options.nodeRadius = 6;
  options.linkWidth = 3;
  options.hasIcon = &mapHasIcon;
  // The fixed seed repeats the same points in every run, which keeps figures comparable. The
  // braces below evaluate left to right, so x is always drawn before y.
  std::mt19937 random(1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(MapBgfx2dPicking::pick(
        scene, camera, {static_cast<double>(random() % 1920), static_cast<double>(random() % 1080)},
        options));
  }
}
BENCHMARK(BM_Pick)->Unit(benchmark::kMicrosecond);

void BM_ImageryLayout1920x1080(benchmark::State& state) {
  const MapBgfx2dImagery::Camera camera = MapBgfx2dImagery::cameraFor(10.06, 50.04, 15.3, 1920, 1080);
  // A third of the tiles, in diagonal stripes, count as not loaded, so the layout also has to deal
  // with gaps: tile (4, 5) is missing and (4, 6) is there.
  const auto hasTexture = [](const MapBgfx2dImagery::TileId& tile) { return (tile.x + tile.y) % 3 != 0; };
  for (auto _ : state) {
    benchmark::DoNotOptimize(MapBgfx2dImagery::buildLayout(camera, 1, 19, hasTexture).draws.size());
  }
}
BENCHMARK(BM_ImageryLayout1920x1080)->Unit(benchmark::kMicrosecond);

// --- On the GPU ----------------------------------------------------------------------------------

struct NetworkView {
  // Declared before the host, which keeps a pointer to it from construction; members are destroyed
  // in reverse order, so the model goes last.
  MapModel model;
  BenchHost host{&model, QSize(1280, 800)};
  // Gets the view past its one-time work: after a true result the network is uploaded exactly once
  // and one frame is drawn. At zoom 15 a width of 1280 px shows about 137 of the 317 columns, so
  // part of the network lies off screen.
  bool start() {
    host.view->setAntialiasingSamplesSource([] { return 1; });
    model.setView(10.063, 50.041, 15.0, host.size());
    if (!host.start()) {
      return false;
    }
    host.view->setNetworkSnapshot(network());
    host.view->setSymbology(coloured(0.0));
    host.draw();
    return host.view->networkGpu().uploadCount() == 1;
  }
};

void BM_MeshUpload(benchmark::State& state) {
  NetworkView v;
  if (!v.start()) {
    // SkipWithError only marks the run as failed and does not leave the function, so the return is
    // needed to keep the code below from using a view that did not start.
    state.SkipWithError("the map view did not start");
    return;
  }
  app::NetworkRenderSnapshot snapshot = network();
  quint64 bytes = 0;
  for (auto _ : state) {
    // The handover of the snapshot stays out of the figure, and the byte counter is read before
    // the draw so that the difference covers this iteration alone.
    state.PauseTiming();
    ++snapshot.geometryRevision;
    v.host.view->setNetworkSnapshot(snapshot);
    const quint64 before = v.host.view->networkGpu().uploadedBytes();
    state.ResumeTiming();
    // The frame's upload step alone is timed through the whole frame minus a steady one below;
    // here the frame with the upload.
    v.host.draw();
    bytes = v.host.view->networkGpu().uploadedBytes() - before;
  }
  const double links = static_cast<double>(network().links.size());
  // Calculated from the entity counts, not read from the GPU: 3,207,824 + 3,072 bytes, again about
  // 32 per link.
  const quint64 styleBytes = 16 * (network().nodes.size() + network().links.size()) + 256 * 3 * 4;
  state.counters["gpu_bytes_per_link"] = static_cast<double>(bytes + styleBytes) / links;
}
// The count is fixed because the library otherwise picks it from the timed part alone, and the
// paused handover would lengthen the run unseen.
BENCHMARK(BM_MeshUpload)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SteadyFrame(benchmark::State& state) {
  NetworkView v;
  if (!v.start()) {
    state.SkipWithError("the map view did not start");
    return;
  }
  // start() has already drawn the frame with the upload, and nothing on the view is changed
  // between these draws.
  for (auto _ : state) {
    v.host.draw();
  }
}
BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMillisecond);

void BM_RecolouringFrame(benchmark::State& state) {
  NetworkView v;
  if (!v.start()) {
    state.SkipWithError("the map view did not start");
    return;
  }
  // Prepared ahead so that filling the value lists is not timed. Neither shift equals the 0.0 set
  // by start(), so the first iteration changes the colours too.
  const std::array<app::MapNetworkRenderSymbology, 2> symbologies{coloured(0.25), coloured(0.5)};
  int i = 0;
  for (auto _ : state) {
    v.host.view->setSymbology(symbologies[static_cast<std::size_t>(i++ % 2)]);
    v.host.draw();
  }
  // The count is 1 after start(), and new colours must not raise it. If they do, the run is
  // reported as an error, since its time would include mesh uploads.
  if (v.host.view->networkGpu().uploadCount() != 1) {
    state.SkipWithError("recolouring rebuilt the mesh");
  }
}
BENCHMARK(BM_RecolouringFrame)->Unit(benchmark::kMillisecond);

void BM_SelectionChange(benchmark::State& state) {
  NetworkView v;
  if (!v.start()) {
    state.SkipWithError("the map view did not start");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    // 7919 shares no factor with 100,000, so the steps jump across the network and reach each link
    // once before repeating: 0, 7919, 15838, and at step 13 index 2947.
    const app::NetworkRenderLink& link = network().links[(i++ * 7919) % network().links.size()];
    v.host.view->setSelectedEntity(link.kind, link.uuid);
    v.host.draw();
  }
}
BENCHMARK(BM_SelectionChange)->Unit(benchmark::kMillisecond);

void BM_TileUpload256(benchmark::State& state) {
  NetworkView v;
  if (!v.start()) {
    state.SkipWithError("the map view did not start");
    return;
  }
  // Set up after the view has started and declared after it, so it is released while the view
  // still exists.
  MapBgfx2dImageryGpu gpu;
  if (!gpu.initialize()) {
    state.SkipWithError("the imagery GPU did not start");
    return;
  }
  QImage image(256, 256, QImage::Format_RGBA8888);
  image.fill(QColor(10, 200, 30));
  int i = 0;
  for (auto _ : state) {
    // Each upload gets a new tile id, running along a row of 4096 and then on to the next: i =
    // 5000 gives 904 and 1. Ids repeat only after 16,777,216 uploads.
    gpu.uploadTexture({12, i % 4096, (i / 4096) % 4096}, image);
    ++i;
    // 256 images of 262,144 bytes make 64 MiB between frames. The frame itself is not timed, so
    // the figure covers the upload calls only.
    if (i % 256 == 0) {
      state.PauseTiming();
      gpu.endFrame();
      v.host.draw();
      state.ResumeTiming();
    }
  }
  gpu.release();
}
BENCHMARK(BM_TileUpload256)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velto::map

int main(int argc, char** argv) {
  // Must come before QApplication, which reads the variable when constructed. A value set by the
  // caller wins. Without a display the CPU benchmarks still run, and a GPU benchmark whose view
  // does not start reports an error.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
  }
  // Created first because the benchmarks build widgets; it also takes Qt's own options out of the
  // arguments before the benchmark library reads them.
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
