// A label build with every glyph already in the atlas: 100,000 nodes on screen (past the density
// limit: only reservoirs, tanks, pumps and valves are considered) and 25,000 nodes of which
// 2,500 are placed (the cap). CPU figures of the GUI thread.

#include <velto/map/map_bgfx_labels.h>

#include "map_labels_test_network.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <random>

namespace velto::map {
namespace {

using app::InfrastructureEntity;
using Network = test::LabelNetwork;

// Junctions at random over the area, a pipe from every tenth to its neighbour, and every
// hundredth node a tank with a pump beside it.
Network generated(int nodes, double width, double height) {
  Network net(width, height);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(0, width);
  std::uniform_real_distribution<double> y(0, height);
  for (int i = 0; i < nodes; ++i) {
    const QPointF at(x(random), y(random));
    net.node(i % 100 == 0 ? InfrastructureEntity::Tank : InfrastructureEntity::Junction, at.x(), at.y());
    if (i % 10 == 0)
      net.link(InfrastructureEntity::Pipe, {at, at + QPointF(30, 10)});
    if (i % 100 == 0)
      net.link(InfrastructureEntity::Pump, {at, at + QPointF(8, 16)});
  }
  return net;
}

void runBuild(benchmark::State& state, const Network& net) {
  MapBgfxLabels labels;
  MapBgfxHudCanvas canvas;
  MapBgfxGlyphAtlas atlas(1024);
  const MapBgfxLabels::Inputs in = net.inputs();
  for (int i = 0; i < 20 && !labels.build(&canvas, &atlas, in); ++i) {
  }
  for (auto _ : state) {
    labels.build(&canvas, &atlas, in);
    benchmark::DoNotOptimize(canvas.vertices.data());
  }
  state.counters["placed"] = static_cast<double>(labels.placed.size());
}

void BM_LabelBuild100kNodes(benchmark::State& state) {
  runBuild(state, generated(100000, 1920, 1080));
}
BENCHMARK(BM_LabelBuild100kNodes)->Unit(benchmark::kMillisecond);

void BM_LabelBuild25kNodes2500Placed(benchmark::State& state) {
  runBuild(state, generated(25000, 5200, 3000));
}
BENCHMARK(BM_LabelBuild25kNodes2500Placed)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velto::map

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
