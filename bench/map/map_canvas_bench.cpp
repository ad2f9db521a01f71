// The editing canvas' hit tests of one pointer move at zoom 17 on a generated network: 100,000
// junctions on a grid 55 m apart, 100,000 pipes between grid neighbours with one bend each, and
// 2,000 pumps and valves. Query points are seeded random points of a 1920 x 1080 canvas over the
// network's middle; and the marker side of a selection move of 10,000 nodes. CPU only, on the GUI
// thread.

#include <velto/map/map_canvas_devicelinks.h>
#include <velto/map/map_canvas_markers.h>
#include <velto/map/map_canvas_pipes.h>
#include <velto/map/map_canvas_projection.h>
#include <velto/map/map_entity_pixmap_renderer.h>
#include <velto/map/map_model.h>

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <random>

namespace velto::map {
namespace {

using app::InfrastructureEntity;

constexpr int kSide = 316;  // 99,856 grid nodes
constexpr double kSpacingDeg = 0.0005;

struct CanvasNetwork {
  MapModel model;
  std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
  MapEntityPixmapRenderer renderer;
  MapCanvasFlatProjection projection{&model};
  MapCanvasMarkers markers{&model, widget.get(), &renderer};
  MapCanvasPipes pipes{&model, widget.get()};
  MapCanvasDeviceLinks links{&model, widget.get(), &renderer};
  QList<QPointF> points;

  CanvasNetwork() {
    const QSize size(1920, 1080);
    widget->resize(size);
    const double middle = kSide * kSpacingDeg * 0.5;
    model.setView(10.0 + middle, 45.0 + middle, 17.0, size);
    markers.setProjection(&projection);
    markers.setWrapReferenceLongitude(10.0);
    pipes.setProjection(&projection);
    pipes.setWrapReferenceLongitude(10.0);
    links.setProjection(&projection);
    links.setWrapReferenceLongitude(10.0);
    const QString junctionIcon = MapEntityPixmapRenderer::pixmapPathForEntity(InfrastructureEntity::Junction);
    QList<InfrastructureEntityReference> nodes;
    for (int row = 0; row < kSide; ++row) {
      for (int column = 0; column < kSide; ++column) {
        const InfrastructureEntityReference node{InfrastructureEntity::Junction, QUuid::createUuid()};
        markers.addMarker(node, {10.0 + column * kSpacingDeg, 45.0 + row * kSpacingDeg, std::nullopt},
                          junctionIcon, 20);
        nodes.append(node);
      }
    }
    std::mt19937 random(11);
    // Pipes east and north of each node until 100,000, each bent a little off its middle.
    int pipeCount = 0;
    for (int i = 0; i < nodes.size() && pipeCount < 100000; ++i) {
      const int row = i / kSide;
      const int column = i % kSide;
      const model::CoordinateWGS84 a = markers.markers()[i].coordinate;
      for (const int next : {column + 1 < kSide ? i + 1 : -1, row + 1 < kSide ? i + kSide : -1}) {
        if (next < 0 || pipeCount >= 100000) {
          continue;
        }
        const model::CoordinateWGS84 b = markers.markers()[next].coordinate;
        const model::CoordinateWGS84 bend{(a.longitude_deg + b.longitude_deg) * 0.5 + kSpacingDeg * 0.1,
                                          (a.latitude_deg + b.latitude_deg) * 0.5 + kSpacingDeg * 0.1,
                                          std::nullopt};
        pipes.addPipe({InfrastructureEntity::Pipe, QUuid::createUuid()}, nodes[i], nodes[next], {bend});
        ++pipeCount;
      }
    }
    std::uniform_int_distribution<int> anyNode(0, static_cast<int>(nodes.size()) - 2);
    for (int i = 0; i < 2000; ++i) {
      const int a = anyNode(random);
      const model::CoordinateWGS84 from = markers.markers()[a].coordinate;
      const model::CoordinateWGS84 to = markers.markers()[a + 1].coordinate;
      links.addDeviceLink(
          {i % 2 == 0 ? InfrastructureEntity::Pump : InfrastructureEntity::Valve, QUuid::createUuid()},
          {nodes[a],
           nodes[a + 1],
           {(from.longitude_deg + to.longitude_deg) * 0.5, from.latitude_deg, std::nullopt}},
          MapEntityPixmapRenderer::pixmapPathForEntity(InfrastructureEntity::Pump), 20);
    }
    std::uniform_real_distribution<double> x(0.0, 1920.0);
    std::uniform_real_distribution<double> y(0.0, 1080.0);
    for (int i = 0; i < 1024; ++i) {
      points.append(QPointF(x(random), y(random)));
    }
  }
};

CanvasNetwork& network() {
  static CanvasNetwork instance;
  return instance;
}

template <typename Query>
void runQueries(benchmark::State& state, Query query) {
  CanvasNetwork& n = network();
  query(n, n.points[0]);  // builds what the first query builds
  int i = 0;
  int hits = 0;
  for (auto _ : state) {
    hits += query(n, n.points[i++ % n.points.size()]) ? 1 : 0;
  }
  state.counters["hit_share"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}

void BM_MarkerAt(benchmark::State& state) {
  runQueries(state, [](CanvasNetwork& n, const QPointF& p) { return n.markers.markerAt(p).has_value(); });
}
BENCHMARK(BM_MarkerAt)->Unit(benchmark::kMicrosecond);

void BM_NearestConnectionTarget(benchmark::State& state) {
  runQueries(state, [](CanvasNetwork& n, const QPointF& p) {
    return n.markers.nearestConnectionTarget(p, QUuid(), MapCanvasMarkers::kConnectionTargetRadiusPx)
        .has_value();
  });
}
BENCHMARK(BM_NearestConnectionTarget)->Unit(benchmark::kMicrosecond);

void BM_PipeSegmentAt(benchmark::State& state) {
  runQueries(state, [](CanvasNetwork& n, const QPointF& p) {
    return n.pipes.pipeSegmentAt(p, n.markers).isValid();
  });
}
BENCHMARK(BM_PipeSegmentAt)->Unit(benchmark::kMicrosecond);

void BM_PipePositionAt(benchmark::State& state) {
  runQueries(state, [](CanvasNetwork& n, const QPointF& p) {
    return n.pipes.pipePositionAt(p, n.markers).isValid();
  });
}
BENCHMARK(BM_PipePositionAt)->Unit(benchmark::kMicrosecond);

void BM_PipeVertexAt(benchmark::State& state) {
  runQueries(state, [](CanvasNetwork& n, const QPointF& p) { return n.pipes.pipeVertexAt(p).isValid(); });
}
BENCHMARK(BM_PipeVertexAt)->Unit(benchmark::kMicrosecond);

void BM_LinkAt(benchmark::State& state) {
  runQueries(state,
             [](CanvasNetwork& n, const QPointF& p) { return n.links.linkAt(p, n.markers).has_value(); });
}
BENCHMARK(BM_LinkAt)->Unit(benchmark::kMicrosecond);

// The same questions without the latitude bands (every item projected), as on the globe.
class ScanningProjection : public MapCanvasProjection {
public:
  explicit ScanningProjection(const MapCanvasProjection& flat) : flat_(flat) {}
  std::optional<model::CoordinateWGS84> coordinateFromScreen(const QPointF& point,
                                                             const QSize& viewport) const override {
    return flat_.coordinateFromScreen(point, viewport);
  }
  std::optional<QPointF> screenFromCoordinate(const model::CoordinateWGS84& coordinate, const QSize& viewport,
                                              double wrapReferenceLongitude) const override {
    return flat_.screenFromCoordinate(coordinate, viewport, wrapReferenceLongitude);
  }

private:
  const MapCanvasProjection& flat_;
};

template <typename Query>
void runScanning(benchmark::State& state, Query query) {
  CanvasNetwork& n = network();
  ScanningProjection scanning(n.projection);
  n.markers.setProjection(&scanning);
  n.pipes.setProjection(&scanning);
  runQueries(state, query);
  n.markers.setProjection(&n.projection);
  n.pipes.setProjection(&n.projection);
}

void BM_NearestConnectionTargetScan(benchmark::State& state) {
  runScanning(state, [](CanvasNetwork& n, const QPointF& p) {
    return n.markers.nearestConnectionTarget(p, QUuid(), MapCanvasMarkers::kConnectionTargetRadiusPx)
        .has_value();
  });
}
BENCHMARK(BM_NearestConnectionTargetScan)->Unit(benchmark::kMicrosecond);

void BM_PipePositionAtScan(benchmark::State& state) {
  runScanning(state, [](CanvasNetwork& n, const QPointF& p) {
    return n.pipes.pipePositionAt(p, n.markers).isValid();
  });
}
BENCHMARK(BM_PipePositionAtScan)->Unit(benchmark::kMillisecond);

// A pipe hit test right after a node moved: the pipes' bands are rebuilt over the markers.
void BM_PipeSegmentAtAfterNodeMove(benchmark::State& state) {
  CanvasNetwork& n = network();
  const QUuid node = n.markers.markers()[500].reference.uuid;
  const model::CoordinateWGS84 home = n.markers.markers()[500].coordinate;
  int i = 0;
  for (auto _ : state) {
    n.markers.setCoordinate(node, home);
    benchmark::DoNotOptimize(n.pipes.pipeSegmentAt(n.points[i++ % n.points.size()], n.markers));
  }
}
BENCHMARK(BM_PipeSegmentAtAfterNodeMove)->Unit(benchmark::kMillisecond);

// One pointer move of a selection of 10,000 nodes: every marker shifted by the same degrees, with
// the latitude bands kept current (then one hit test finds them).
void BM_SelectionMoveMarkers(benchmark::State& state) {
  CanvasNetwork& n = network();
  QList<QUuid> selection;
  for (int i = 0; i < 10000; ++i) {
    selection.append(n.markers.markers()[i * 9].reference.uuid);
  }
  n.markers.markerAt(n.points[0]);
  double step = 1e-6;
  for (auto _ : state) {
    for (const QUuid& uuid : selection) {
      n.markers.moveByDelta(uuid, step, step);
    }
    step = -step;
  }
  benchmark::DoNotOptimize(n.markers.markerAt(n.points[1]));
}
BENCHMARK(BM_SelectionMoveMarkers)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velto::map

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
