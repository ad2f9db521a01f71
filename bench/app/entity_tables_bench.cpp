// GUI-thread costs of the entity table pages on 100,000 junctions with two demands each and
// 100,000 pipes, with a result step: rebuilding the pipe and junction tables, the filter bar's
// refresh after a reset, sorting 100,000 pipes by flow and by ID, one filter keystroke, and a
// full repaint of the table at 1920 x 1080 before and after a switch of display units.

#include <velto/app/hydraulic_data.h>
#include <velto/app/widgets/hydraulic_entity_table_widget.h>
#include <velto/units/unit_profile_manager.h>

#include <QApplication>
#include <QJsonObject>
#include <QTableView>

#include <benchmark/benchmark.h>

#include "gui_bench_main.h"

#include <memory>

namespace {

using namespace velto::app;
using namespace velto::model;
using namespace velto::simulation;

constexpr int kCount = 100000;

QUuid numbered(int n) {
  return QUuid(QStringLiteral("{00000000-0000-4000-8000-%1}").arg(n, 12, 10, QLatin1Char('0')));
}

// One network model shared by every benchmark: built once, on first use.
HydraulicData& bigNetwork() {
  static HydraulicData* data = [] {
    auto* made = new HydraulicData;
    NetworkHydraulic network;
    HydraulicPatternTime pattern;
    pattern.uuid = numbered(9000000);
    pattern.id = QStringLiteral("P1");
    network.patterns_time = {pattern};
    network.nodes_junctions.reserve(kCount);
    network.links_pipes.reserve(kCount);
    HydraulicSimulationResult step;
    step.junctions.reserve(kCount);
    step.pipes.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
      HydraulicNodeJunction junction;
      junction.uuid = numbered(i);
      junction.id = QStringLiteral("J%1").arg(i);
      junction.elevation_m = 100.0 + (i % 997) * 0.25;
      junction.coordinate_wgs84 = {8.0 + i * 1e-6, 47.0 + (i % 1000) * 1e-5, std::nullopt};
      HydraulicDemand domestic;
      domestic.category_name = QStringLiteral("Domestic");
      domestic.base_demand_m3_per_h = 0.5 + (i % 13) * 0.1;
      domestic.pattern_mode = HydraulicTimePatternMode::TimePattern;
      domestic.pattern_uuid = pattern.uuid;
      HydraulicDemand industry;
      industry.base_demand_m3_per_h = 1.25;
      junction.demands = {domestic, industry};
      network.nodes_junctions.append(junction);
      HydraulicLinkPipe pipe;
      pipe.uuid = numbered(kCount + i);
      pipe.id = QStringLiteral("P%1").arg(i);
      pipe.node_uuid_from = junction.uuid;
      pipe.node_uuid_to = numbered((i + 1) % kCount);
      pipe.length_calculated_m = 50.0 + (i % 211);
      pipe.diameter_mm = 100.0 + 50.0 * (i % 7);
      network.links_pipes.append(pipe);
      HydraulicSimulationResultNodeJunction node;
      node.uuid = junction.uuid;
      node.head_m = 150.0 + (i % 101);
      node.pressure_m = 40.0 + (i % 31);
      step.junctions.append(node);
      HydraulicSimulationResultLinkPipe link;
      link.uuid = pipe.uuid;
      link.flow_m3_per_h = double((i * 7919) % 10007) / 10.0 - 300.0;
      link.velocity_m_per_s = 0.5 + (i % 17) * 0.05;
      step.pipes.append(link);
    }
    made->replaceNetworkHydraulic(std::move(network), {});
    // The model's start-up, deferred to the first pass of the event loop, marks the network
    // changed: run after the timeline was set, it left the timeline stale and no table read a step.
    QCoreApplication::processEvents();
    HydraulicSimulationResultTimeline timeline;
    timeline.validity = HydraulicSimulationResultValidity::Valid;
    timeline.results = {step};
    made->setSimulationResultTimeline(timeline);
    QCoreApplication::processEvents();
    return made;
  }();
  return *data;
}

void useUnits(const QJsonObject& units) {
  velto::units::UnitPresentationContext& context = velto::units::UnitProfileManager::instance().context;
  context.units = units;
  ++context.revision;
  context.callListeners();
}

int columnOf(const HydraulicEntityTableModel& model, const QString& title) {
  for (int c = 0; c < model.columnCount(); ++c) {
    if (model.tableColumns().at(c).title == title) {
      return c;
    }
  }
  return -1;
}

// Rows whose flow cell holds a number: the step's results were read.
int rowsWithAFlow(const HydraulicEntityTableModel& model) {
  const int flow = columnOf(model, QStringLiteral("Flow [m³/h]"));
  int counted = 0;
  for (const TableRow& row : model.tableRows()) {
    counted += flow >= 0 && row.cells.valueType(flow) == TableCells::Value::Double ? 1 : 0;
  }
  return counted;
}

void rebuildOfThePipeTable(benchmark::State& state) {
  HydraulicEntityTableModel model(&bigNetwork(), InfrastructureEntity::Pipe, nullptr);
  for (auto _ : state) {
    model.rebuild();
  }
  state.counters["rows"] = model.rowCount();
  state.counters["withFlow"] = rowsWithAFlow(model);
}
BENCHMARK(rebuildOfThePipeTable)->Unit(benchmark::kMillisecond);

void rebuildOfTheJunctionTable(benchmark::State& state) {
  HydraulicEntityTableModel model(&bigNetwork(), InfrastructureEntity::Junction, nullptr);
  for (auto _ : state) {
    model.rebuild();
  }
  state.counters["rows"] = model.rowCount();
}
BENCHMARK(rebuildOfTheJunctionTable)->Unit(benchmark::kMillisecond);

// The pipe table rebuilt with its filter bar attached: the difference to the rebuild alone is
// the bar's refresh of its choice lists and numeric ranges after the reset.
void rebuildOfThePipeTableWithItsFilterBar(benchmark::State& state) {
  QTableView view;
  HydraulicEntityTableModel model(&bigNetwork(), InfrastructureEntity::Pipe, nullptr);
  HydraulicEntityFilterProxyModel proxy;
  proxy.setSourceModel(&model);
  view.setModel(&proxy);
  HydraulicEntityFilterBar bar(&view, &model, &proxy, nullptr);
  for (auto _ : state) {
    model.rebuild();
  }
}
BENCHMARK(rebuildOfThePipeTableWithItsFilterBar)->Unit(benchmark::kMillisecond);

struct PipePage {
  PipePage() : page(&bigNetwork()) {
    page.resize(1920, 1080);
    page.show();
    QCoreApplication::processEvents();
  }
  PipesWidget page;
};

void sortPipesBy(benchmark::State& state, const QString& title) {
  PipePage pipes;
  HydraulicEntityFilterProxyModel* proxy = pipes.page.filterProxy();
  const int column = columnOf(*pipes.page.tableModel(), title);
  bool ascending = true;
  for (auto _ : state) {
    proxy->sort(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    ascending = !ascending;
  }
}

void sortOf100000PipesByFlow(benchmark::State& state) {
  sortPipesBy(state, QStringLiteral("Flow [m³/h]"));
}
BENCHMARK(sortOf100000PipesByFlow)->Unit(benchmark::kMillisecond);

void sortOf100000PipesById(benchmark::State& state) {
  sortPipesBy(state, QStringLiteral("ID"));
}
BENCHMARK(sortOf100000PipesById)->Unit(benchmark::kMillisecond);

// One more character typed into the ID filter, and taken back.
void filterKeystrokeOn100000Pipes(benchmark::State& state) {
  PipePage pipes;
  HydraulicEntityFilterProxyModel* proxy = pipes.page.filterProxy();
  bool longer = true;
  for (auto _ : state) {
    proxy->setColumnFilter(0, ColumnFilterKind::Text, longer ? QStringLiteral("P12") : QStringLiteral("P1"));
    longer = !longer;
  }
}
BENCHMARK(filterKeystrokeOn100000Pipes)->Unit(benchmark::kMillisecond);

void repaintOfThePipeTable(benchmark::State& state, bool afterUnitSwitch) {
  useUnits({{"length", "m"}, {"volumetric_flow_rate", "m3/h"}, {"link_diameter", "mm"}});
  PipePage pipes;
  if (afterUnitSwitch) {
    useUnits({{"length", "ft"}, {"volumetric_flow_rate", "US gal/min"}, {"link_diameter", "in"}});
    QCoreApplication::processEvents();
  }
  QWidget* viewport = pipes.page.tableView()->viewport();
  for (auto _ : state) {
    viewport->repaint();
  }
}

void repaintAt1920x1080(benchmark::State& state) {
  repaintOfThePipeTable(state, false);
}
BENCHMARK(repaintAt1920x1080)->Unit(benchmark::kMillisecond);

void repaintAt1920x1080AfterAUnitSwitch(benchmark::State& state) {
  repaintOfThePipeTable(state, true);
}
BENCHMARK(repaintAt1920x1080AfterAUnitSwitch)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return runGuiBenchmarks(argc, argv);
}
