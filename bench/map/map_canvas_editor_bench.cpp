// The editing canvas over a generated network at zoom 17: 100,000 junctions on a grid 55 m apart,
// 100,000 pipes between grid neighbours with one bend each, 2,000 pumps and valves and 20,000
// demand points attached along pipes. Loading it onto the canvas, one pointer move while a node
// is dragged (with the visual state the overlay then reads), and a selection move of 10,000
// markers: one pointer move, and its commit as one geometry edit. CPU only, on the GUI thread.

#include <velto/app/hydraulic_data.h>
#include <velto/map/map_canvas_entities.h>
#include <velto/map/map_model.h>

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace velto::map {
namespace {

using app::InfrastructureEntity;

constexpr int kColumns = 400;
constexpr int kRows = 250;  // 100,000 junctions
constexpr double kSpacingDeg = 0.0005;
constexpr double kLongitude0 = 10.0;
constexpr double kLatitude0 = 45.0;

model::CoordinateWGS84 gridPoint(double column, double row) {
  return {kLongitude0 + column * kSpacingDeg, kLatitude0 + row * kSpacingDeg, std::nullopt};
}

model::NetworkHydraulic generatedNetwork() {
  model::NetworkHydraulic network;
  network.uuid = QUuid::createUuid();
  network.nodes_junctions.reserve(kColumns * kRows);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      model::HydraulicNodeJunction junction;
      junction.uuid = QUuid::createUuid();
      junction.coordinate_wgs84 = gridPoint(column, row);
      network.nodes_junctions.append(junction);
    }
  }
  const auto node = [&](int row, int column) {
    return network.nodes_junctions[row * kColumns + column].uuid;
  };
  for (int row = 0; row < kRows && network.links_pipes.size() < 100000; ++row) {
    for (int column = 0; column < kColumns && network.links_pipes.size() < 100000; ++column) {
      for (const bool east : {true, false}) {
        if ((east && column + 1 >= kColumns) || (!east && row + 1 >= kRows)) {
          continue;
        }
        model::HydraulicLinkPipe pipe;
        pipe.uuid = QUuid::createUuid();
        pipe.node_uuid_from = node(row, column);
        pipe.node_uuid_to = east ? node(row, column + 1) : node(row + 1, column);
        pipe.vertices.append({gridPoint(column + (east ? 0.5 : 0.1), row + (east ? 0.1 : 0.5))});
        network.links_pipes.append(pipe);
      }
    }
  }
  network.links_pipes.resize(std::min<qsizetype>(network.links_pipes.size(), 100000));
  for (int i = 0; i < 2000; ++i) {
    const int row = (i * 7) % (kRows - 1);
    const int column = (i * 13) % kColumns;
    if (i % 2 == 0) {
      model::HydraulicLinkPump pump;
      pump.uuid = QUuid::createUuid();
      pump.node_uuid_from = node(row, column);
      pump.node_uuid_to = node(row + 1, column);
      network.links_pumps.append(pump);
    } else {
      model::HydraulicLinkValve valve;
      valve.uuid = QUuid::createUuid();
      valve.node_uuid_from = node(row, column);
      valve.node_uuid_to = node(row + 1, column);
      network.links_valves.append(valve);
    }
  }
  for (int i = 0; i < 20000; ++i) {
    model::HydraulicDemandPoint demandPoint;
    demandPoint.uuid = QUuid::createUuid();
    // Beyond the lower 100 rows, which a selection move takes.
    const int index =
        (i * 5) % static_cast<int>(network.links_pipes.size() - 200 * kColumns) + 200 * kColumns;
    demandPoint.coordinate_wgs84 = gridPoint((index / 2) % kColumns + 0.3, (index / 2) / kColumns + 0.3);
    demandPoint.attachment.type = model::HydraulicDemandPointAttachmentType::Pipe;
    demandPoint.attachment.pipe_uuid = network.links_pipes[index].uuid;
    demandPoint.attachment.pipe_position = 0.4;
    network.demand_points.append(demandPoint);
  }
  return network;
}

struct EditorNetwork {
  MapModel model;
  app::HydraulicData data;
  std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
  MapCanvasEntities* entities = nullptr;
  QSize size{1920, 1080};

  EditorNetwork() {
    widget->resize(size);
    QCoreApplication::processEvents();  // the network model's start-up announcement
    model.setView(kLongitude0 + kColumns * kSpacingDeg * 0.5, kLatitude0 + kRows * kSpacingDeg * 0.5, 17.0,
                  size);
    data.replaceNetworkHydraulic(generatedNetwork(), {});
    entities = new MapCanvasEntities(&model, &data, widget.get());
  }
  QPointF screenOf(const QUuid& uuid) const {
    return entities->markers().screenFromWgs84(entities->markerByUuid(uuid)->coordinate);
  }
};

EditorNetwork& network() {
  static EditorNetwork instance;
  return instance;
}

void BM_LoadNetwork(benchmark::State& state) {
  EditorNetwork& n = network();
  for (auto _ : state) {
    n.entities->loadNetwork(n.data.networkHydraulic());
  }
  state.counters["markers"] = static_cast<double>(n.entities->markers().markers().size());
}
BENCHMARK(BM_LoadNetwork)->Unit(benchmark::kMillisecond);

// One pointer move while a node in the middle of the view is dragged, then the visual state.
void BM_NodeDragPointerMove(benchmark::State& state) {
  EditorNetwork& n = network();
  const QUuid node = n.data.networkHydraulic().nodes_junctions[(kRows / 2) * kColumns + kColumns / 2].uuid;
  const QPointF start = n.screenOf(node);
  n.entities->startMarkerMove(node, start);
  int i = 0;
  for (auto _ : state) {
    n.entities->floatEntity(start + QPointF(i % 40, (i / 40) % 40));
    benchmark::DoNotOptimize(n.entities->visualState());
    ++i;
  }
  n.entities->stopEntityPositioning();
}
BENCHMARK(BM_NodeDragPointerMove)->Unit(benchmark::kMillisecond);

// The nodes of the grid's lower left 100 x 100 are selected; each pointer move shifts them all.
void selectBlock(EditorNetwork& n, QUuid* first) {
  n.entities->stopEntityPositioning();
  n.entities->loadNetwork(n.data.networkHydraulic());
  const auto& junctions = n.data.networkHydraulic().nodes_junctions;
  const QPointF a = n.screenOf(junctions[0].uuid);
  const QPointF b = n.screenOf(junctions[99 * kColumns + 99].uuid);
  n.entities->onRectangleSelect(QRectF(a, b).normalized().toAlignedRect().adjusted(-1, -1, 1, 1),
                                RectangleSelectMode::Replace);
  *first = junctions[0].uuid;
}

void BM_SelectionMovePointerMove(benchmark::State& state) {
  EditorNetwork& n = network();
  QUuid first;
  selectBlock(n, &first);
  n.entities->startSelectedMarkerMove(first, n.screenOf(first));
  state.counters["selected"] = n.entities->selection().selectedMarkerCount();
  int i = 0;
  for (auto _ : state) {
    n.entities->floatEntity(QPointF(500 + (i % 2) * 3, 500));
    ++i;
  }
  n.entities->stopEntityPositioning();
}
BENCHMARK(BM_SelectionMovePointerMove)->Unit(benchmark::kMillisecond);

// The commit; with the argument 1 the network model also records the edit as one transaction, as
// in a draft session.
void BM_SelectionMoveCommit(benchmark::State& state) {
  EditorNetwork& n = network();
  n.data.setLogicalEditCaptureEnabled(state.range(0) != 0);
  QUuid first;
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    selectBlock(n, &first);
    n.entities->startSelectedMarkerMove(first, n.screenOf(first));
    n.entities->floatEntity(QPointF(500, 500));
    n.entities->floatEntity(QPointF(503 + (i++ % 2), 500));
    state.ResumeTiming();
    benchmark::DoNotOptimize(n.entities->anchorMarker(QPointF(506, 500)));
  }
  n.data.setLogicalEditCaptureEnabled(false);
  state.counters["selected"] = 10000;
}
BENCHMARK(BM_SelectionMoveCommit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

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
