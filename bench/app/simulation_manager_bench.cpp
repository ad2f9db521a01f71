// GUI-thread costs of simulation run control on Net6: starting a run (the copy of the network and
// the thread start), handing a full run back to the model (with the statistics dialog open, as a
// run with warnings opens it), filling the diagnostics list with 10,000 diagnostics and filling
// the statistics dialog for 700 reported steps.

#include <velto/app/hydraulic_data.h>
#include <velto/app/simulation_diagnostics_widget.h>
#include <velto/app/simulation_manager.h>
#include <velto/app/simulation_statistics_dialog.h>
#include <velto/simulation/epanet_runner.h>
#include <velto/simulation/run_result_heap_policy.h>

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "gui_bench_main.h"

#include <cstdlib>
#include <filesystem>

namespace {

using namespace velto::app;
using namespace velto::simulation;

QString sharedNetwork(const char* name) {
  const char* shared = std::getenv("VELTO_SHARED_DIR");
  const std::filesystem::path dir =
      shared != nullptr ? std::filesystem::path(shared) / "networks"
                        : std::filesystem::path(VELTO_SOURCE_DIR) / ".." / "shared" / "networks";
  return QString::fromStdString((dir / name).string());
}

const EpanetResultImport& net6() {
  static const EpanetResultImport imported = EpanetRunner().importInp(sharedNetwork("Net6.inp"));
  return imported;
}

void waitForFinish(velto::app::SimulationManager& manager) {
  QEventLoop loop;
  QObject::connect(&manager, &velto::app::SimulationManager::signalSimulationFinished, &loop,
                   &QEventLoop::quit);
  if (manager.isRunning()) {
    loop.exec();
  }
}

void startNet6Run(benchmark::State& state) {
  if (!net6().status.success) {
    state.SkipWithError("Net6.inp not readable");
    return;
  }
  HydraulicData data;
  data.replaceNetworkHydraulic(net6().network, {});
  velto::app::SimulationManager manager(&data);
  velto::app::SimulationManagerServices services;
  services.runEngine = [](const EpanetRunRequest&, const EpanetCancelCallback&) { return EpanetResultRun(); };
  manager.setServices(services);
  for (auto _ : state) {
    manager.run({});
    state.PauseTiming();
    waitForFinish(manager);
    state.ResumeTiming();
  }
}
BENCHMARK(startNet6Run)->Unit(benchmark::kMillisecond);

void handBackNet6Run(benchmark::State& state) {
  if (!net6().status.success) {
    state.SkipWithError("Net6.inp not readable");
    return;
  }
  EpanetRunRequest request;
  request.network = net6().network;
  const EpanetResultRun result = EpanetRunner().run(request);
  state.counters["steps"] = double(result.hydraulics.results.size());
  HydraulicData data;
  data.replaceNetworkHydraulic(net6().network, {});
  velto::app::SimulationManager manager(&data);
  for (auto _ : state) {
    manager.finishSimulation(result);
  }
}
BENCHMARK(handBackNet6Run)->Unit(benchmark::kMillisecond);

void fillDiagnostics(benchmark::State& state) {
  HydraulicData data;
  HydraulicSimulationResultTimeline timeline;
  timeline.validity = HydraulicSimulationResultValidity::Partial;
  for (int i = 0; i < 10000; ++i) {
    HydraulicSimulationDiagnostic d;
    d.severity = HydraulicSimulationDiagnosticSeverity(i % 4);
    d.entity_type = HydraulicSimulationStatusEnums::EntityType::Junction;
    d.entity_id = QStringLiteral("J%1").arg(i);
    d.entity_uuid = QUuid::createUuid();
    d.message = QStringLiteral("Negative pressure at junction J%1").arg(i);
    timeline.diagnostics.append(d);
  }
  data.setSimulationResultTimeline(timeline);
  velto::app::SimulationDiagnosticsWidget widget(&data, nullptr);
  widget.show();
  QCoreApplication::processEvents();
  const bool layOut = state.range(0) != 0;
  for (auto _ : state) {
    widget.refresh();
    if (layOut) {
      QCoreApplication::processEvents();  // the list's deferred item layout and the paint
    }
  }
}
// Argument 1 includes the list's deferred layout of the 10,000 items.
BENCHMARK(fillDiagnostics)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void fillStatisticsDialog(benchmark::State& state) {
  HydraulicData data;
  HydraulicSimulationResultTimeline timeline;
  timeline.validity = HydraulicSimulationResultValidity::Valid;
  for (int i = 0; i < 700; ++i) {
    HydraulicSimulationResult step;
    step.time_s = qint64(i) * 900;
    step.iteration_count = 2 + i % 5;
    step.relative_error = 1e-4 / (1 + i);
    step.maximum_head_error_m = 1e-3 * (i % 7);
    step.maximum_flow_change_m3_per_h = 1e-2 * (i % 11);
    timeline.results.append(step);
  }
  auto* dialog = new velto::app::SimulationStatisticsDialog(&data, nullptr);
  dialog->show();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    data.setSimulationResultTimeline(timeline);  // the dialog rebuilds its summary and table
  }
  delete dialog;
}
BENCHMARK(fillStatisticsDialog)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return runGuiBenchmarks(argc, argv);
}
