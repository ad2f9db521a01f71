// The globe network's GPU side on a real OpenGL context (run under Xvfb with QT_QPA_PLATFORM=xcb,
// or on a desktop): the base upload of 100,000 links, a steady frame of the same network with
// nothing changed, and that frame replayed at 1920 x 1080. CPU figures are the GUI thread's; under
// Mesa's llvmpipe the replay's time is a software rasteriser's, not a GPU's.

#include <velto/map/bgfx.h>
#include <velto/map/map_bgfx_entity_style.h>
#include <velto/map/map_bgfx_globe_network.h>

#include <QGuiApplication>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace velto::map {
namespace {

using app::InfrastructureEntity;

// 100 towns over 19 x 10.6 degrees, each a grid of junctions about 40 m apart joined by pipes.
app::NetworkRenderSnapshot globeGpuBenchNetwork(int links) {
  app::NetworkRenderSnapshot s;
  s.geometryRevision = 1;
  const int perTown = links / 100;
  const int side = int(std::ceil(std::sqrt(double(perTown) / 2.0))) + 1;
  for (int town = 0; town < 100; ++town) {
    const double lon = 5.0 + 19.0 * (town % 10) / 9.0;
    const double lat = 44.0 + 10.6 * (town / 10) / 9.0;
    const int first = int(s.nodes.size());
    for (int k = 0; k < side * side; ++k) {
      app::NetworkRenderNode n;
      n.renderId = quint32(s.nodes.size() + 1);
      n.uuid = QUuid::createUuid();
      n.kind = InfrastructureEntity::Junction;
      n.coordinate.longitude_deg = lon + 0.0005 * (k % side);
      n.coordinate.latitude_deg = lat + 0.0005 * (k / side);
      n.elevationM = 50.0;
      s.nodes.append(n);
    }
    int made = 0;
    for (int i = 0; i < 2 * side * side && made < perTown; ++i) {
      const int from = i / 2;
      const int to = i % 2 == 0 ? from + 1 : from + side;
      if (to >= side * side || (i % 2 == 0 && from % side == side - 1)) {
        continue;
      }
      app::NetworkRenderLink l;
      l.renderId = quint32(s.links.size() + 1);
      l.uuid = QUuid::createUuid();
      l.kind = InfrastructureEntity::Pipe;
      l.fromNodeRenderId = quint32(first + from + 1);
      l.toNodeRenderId = quint32(first + to + 1);
      l.points = {s.nodes.at(first + from).coordinate, s.nodes.at(first + to).coordinate};
      l.pointElevationsM = {50.0, 50.0};
      s.links.append(l);
      ++made;
    }
  }
  return s;
}

// A device with a frame buffer of the given size on view 0, the style and the network with its
// geometry built and first uploaded.
struct GlobeGpuBenchRig {
  bool start(int width, int height) {
    bgfx::Init init;
    init.resolution.width = 64;
    init.resolution.height = 64;
    if (!bgfx::init(init)) {
      return false;
    }
    size = QSize(width, height);
    target = bgfx::createFrameBuffer(std::uint16_t(width), std::uint16_t(height), bgfx::TextureFormat::RGBA8);
    bgfx::setViewFrameBuffer(0, target);
    bgfx::setViewRect(0, 0, 0, std::uint16_t(width), std::uint16_t(height));
    bgfx::setViewClear(0, bgfx::clear::Color | bgfx::clear::Depth, 0x102030ff);
    const std::vector<std::uint8_t> white(16 * 16 * 4, 255);
    atlas = bgfx::createTexture2D(16, 16, false, 1, bgfx::TextureFormat::RGBA8, bgfx::sampler::UvwClamp,
                                  std::as_bytes(std::span(white)));
    if (!style.initialize() || !network.initialize()) {
      return false;
    }
    const app::NetworkRenderSnapshot snapshot = globeGpuBenchNetwork(100000);
    app::MapNetworkRenderSymbology symbology;
    symbology.flowArrowsVisible = false;
    network.intake().setNetworkSnapshot(snapshot);
    network.intake().setSymbology(symbology);
    style.setEntities(snapshot);
    style.setSymbology(symbology);
    style.synchronize();
    camera.viewportSize = size;
    camera.pitchDeg = 90.0;
    camera.centerLon = 14.5;
    camera.centerLat = 49.3;
    camera.distanceM = 2.2e6;
    camera.updateRenderOrigin();
    render();
    bgfx::frame();
    return network.buffers().count(MapBgfxGlobeStream::Links) > 0;
  }
  MapBgfxGlobeNetwork::FrameResult render() { return network.render(0, camera, size, atlas, style); }
  ~GlobeGpuBenchRig() {
    if (bgfx::getCaps() != nullptr) {
      network.release();
      style.release();
      bgfx::destroy(atlas);
      bgfx::destroy(target);
      bgfx::shutdown();
    }
  }

  QSize size;
  bgfx::FrameBufferHandle target;
  bgfx::TextureHandle atlas;
  MapBgfxEntityStyle style;
  MapBgfxGlobeNetwork network;
  MapGlobeCamera camera;
};

// The links and nodes uploaded again (the base group) and the frame's draws submitted; the
// replay is not timed.
void BM_GlobeNetworkBaseUpload100k(benchmark::State& state) {
  GlobeGpuBenchRig rig;
  if (!rig.start(800, 600)) {
    state.SkipWithError("no OpenGL 3.3 core context or no network drawn");
    return;
  }
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    rig.network.markDirty(kMapGlobeGroupBase);
    bytes = rig.render().uploadedBytes;
    state.PauseTiming();
    bgfx::frame();
    state.ResumeTiming();
  }
  state.counters["uploaded_MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_GlobeNetworkBaseUpload100k)->Unit(benchmark::kMillisecond)->Iterations(20);

// A frame with nothing changed: no upload, the draws submitted; with the replay (Arg 1) at
// 1920 x 1080 as well.
void BM_GlobeNetworkSteadyFrame100k(benchmark::State& state) {
  GlobeGpuBenchRig rig;
  if (!rig.start(1920, 1080)) {
    state.SkipWithError("no OpenGL 3.3 core context or no network drawn");
    return;
  }
  const bool replay = state.range(0) != 0;
  int drawCalls = 0;
  for (auto _ : state) {
    const MapBgfxGlobeNetwork::FrameResult result = rig.render();
    drawCalls = result.drawCalls;
    if (result.uploadedBytes != 0) {
      state.SkipWithError("a steady frame uploaded");
      break;
    }
    if (replay) {
      bgfx::frame();
    } else {
      state.PauseTiming();
      bgfx::frame();
      state.ResumeTiming();
    }
  }
  state.counters["draw_calls"] = drawCalls;
}
// Fixed iterations: each replays a software-rasterised 1920 x 1080 frame.
BENCHMARK(BM_GlobeNetworkSteadyFrame100k)->Unit(benchmark::kMillisecond)->Iterations(10)->Arg(0)->Arg(1);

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
