// GUI-thread costs of simulation run control on Net6: starting a run (the copy of the network and
// the thread start), handing a full run back to the model (with the statistics dialog open, as a
// run with warnings opens it), filling the diagnostics list with 10,000 diagnostics and filling
// the statistics dialog for 700 reported steps; and the GUI thread's longest block and the memory
// above idle while a chosen file is imported: a sparse 2 GiB .ejsdb and .inp (refused from their
// size) and Net6.inp (accepted); and how long a close during a 90,000-junction INP import waits
// for the import to end.

#include <velto/app/hydraulic_data.h>
#include <velto/app/simulation_diagnostics_widget.h>
#include <velto/app/simulation_manager.h>
#include <velto/app/simulation_statistics_dialog.h>
#include <velto/simulation/epanet_runner.h>
#include <velto/simulation/run_result_heap_policy.h>

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "gui_bench_main.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stop_token>
#include <string>

#include <unistd.h>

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

// Resident and peak resident size in MiB from /proc/self/status.
double statusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) {
      return std::stod(line.substr(std::string(field).size())) / 1024.0;
    }
  }
  return 0.0;
}

// Starts the peak resident size afresh (Linux: "5" to clear_refs), so that one import's peak shows.
void resetPeakResident() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

QMessageBox* shownMessageBox() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
      return box;
    }
  }
  return nullptr;
}

// Arg 0: a sparse 2 GiB .ejsdb; 1: a sparse 2 GiB .inp; 2: Net6.inp. The user's choice reaches the
// manager as the chooser hands it on; a 0 ms timer marks each turn of the event loop, and the
// longest gap between turns (the import's own call included) is the GUI thread's longest block.
void importChosenFile(benchmark::State& state) {
  QTemporaryDir scratch;
  QString path;
  if (state.range(0) == 2) {
    path = sharedNetwork("Net6.inp");
  } else {
    path = scratch.filePath(state.range(0) == 0 ? "huge.ejsdb" : "huge.inp");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(state.range(0) == 0 ? QByteArray("SQLite format 3\0", 16) : QByteArray("[TITLE]\n")) < 0) {
      state.SkipWithError("cannot write the scratch file");
      return;
    }
    file.close();
    if (::truncate(QFile::encodeName(path).constData(), 2LL * 1024 * 1024 * 1024) != 0) {
      state.SkipWithError("cannot size the scratch file");
      return;
    }
  }
  HydraulicData data;
  velto::app::SimulationManager manager(&data);
  velto::app::SimulationManagerServices services;
  services.chooseImportFile = [path](QWidget*, const QString&, const auto& done) { done(path); };
  manager.setServices(services);
  double longestMs = 0;
  double peakAboveIdleMiB = 0;
  bool imported = false;
  QObject::connect(&manager, &velto::app::SimulationManager::signalEpanetNetworkImported,
                   [&imported] { imported = true; });
  for (auto _ : state) {
    imported = false;
    const double idle = statusMiB("VmRSS:");
    resetPeakResident();
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
      const qint64 now = clock.nsecsElapsed();
      longest = std::max(longest, now - last);
      last = now;
    });
    clock.start();
    turn.start();
    manager.importNetworkProject();
    QMessageBox* box = nullptr;
    while (!imported && (box = shownMessageBox()) == nullptr) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    turn.stop();
    longest = std::max(longest, clock.nsecsElapsed() - last);
    longestMs = std::max(longestMs, double(longest) / 1e6);
    peakAboveIdleMiB = std::max(peakAboveIdleMiB, statusMiB("VmHWM:") - idle);
    state.PauseTiming();
    if (box == nullptr) {
      box = shownMessageBox();
    }
    const QString refusal = box != nullptr ? box->text() : QString();
    if (box != nullptr) {
      box->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (state.range(0) == 2 && !imported) {
      state.SkipWithError(refusal.toStdString().c_str());
      break;
    }
    if (state.range(0) != 2 && refusal.isEmpty()) {
      state.SkipWithError("the huge file was imported");
      break;
    }
    state.ResumeTiming();
  }
  state.counters["longest_gui_block_ms"] = longestMs;
  state.counters["peak_rss_above_idle_MiB"] = peakAboveIdleMiB;
}
BENCHMARK(importChosenFile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);

// A grid of `side` x `side` junctions fed by one reservoir, each row a chain of pipes and the rows
// joined at their first junction, with coordinates: an INP file of side² junctions.
QByteArray gridInp(int side) {
  QByteArray text = "[TITLE]\ngrid\n\n[JUNCTIONS]\n";
  const auto junction = [](int row, int column) {
    return QByteArray("J") + QByteArray::number(row) + '_' + QByteArray::number(column);
  };
  for (int row = 0; row < side; ++row) {
    for (int column = 0; column < side; ++column) {
      text += junction(row, column) + ' ' + QByteArray::number(100 + (row + column) % 7) + " 1\n";
    }
  }
  text += "\n[RESERVOIRS]\nR1 200\n\n[PIPES]\nP0 R1 J0_0 100 300 100\n";
  int pipe = 1;
  for (int row = 0; row < side; ++row) {
    for (int column = 0; column < side; ++column) {
      if (column + 1 < side) {
        text += 'P' + QByteArray::number(pipe++) + ' ' + junction(row, column) + ' ' +
                junction(row, column + 1) + " 100 200 100\n";
      }
      if (row + 1 < side && column == 0) {
        text += 'P' + QByteArray::number(pipe++) + ' ' + junction(row, 0) + ' ' + junction(row + 1, 0) +
                " 100 200 100\n";
      }
    }
  }
  text += "\n[COORDINATES]\nR1 -10 -10\n";
  for (int row = 0; row < side; ++row) {
    for (int column = 0; column < side; ++column) {
      text += junction(row, column) + ' ' + QByteArray::number(column * 10) + ' ' +
              QByteArray::number(row * 10) + '\n';
    }
  }
  return text + "\n[END]\n";
}

// A 90,000-junction INP file chosen for import, and the window's close (which stops a pending
// import) Arg ms after its worker began; Arg -1: no close. `close_to_end_ms` is the time from the
// close until the worker has ended and the manager no longer holds the import (what a closing
// window waits for before the process can end); `import_ms` the whole import when not closed.
void closeDuringLargeInpImport(benchmark::State& state) {
  QTemporaryDir scratch;
  const QString path = scratch.filePath("grid.inp");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(gridInp(300)) < 0) {
    state.SkipWithError("cannot write the scratch file");
    return;
  }
  file.close();
  HydraulicData data;
  velto::app::SimulationManager manager(&data);
  auto began = std::make_shared<std::atomic<bool>>(false);
  velto::app::SimulationManagerServices services;
  services.chooseImportFile = [path](QWidget*, const QString&, const auto& done) { done(path); };
  services.beforeImportRead = [began](const std::stop_token&) { began->store(true); };
  manager.setServices(services);
  const qint64 closeAfterMs = state.range(0);
  double closeToEndMs = 0;
  double importMs = 0;
  for (auto _ : state) {
    began->store(false);
    manager.importNetworkProject();
    while (!began->load()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    QElapsedTimer clock;
    clock.start();
    while (closeAfterMs >= 0 && clock.elapsed() < closeAfterMs && manager.fileImportPending()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    QElapsedTimer closed;
    closed.start();
    if (closeAfterMs >= 0) {
      manager.abandonFileImport();
    }
    while (manager.fileImportPending()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    closeToEndMs = std::max(closeToEndMs, double(closed.nsecsElapsed()) / 1e6);
    importMs = std::max(importMs, double(clock.nsecsElapsed()) / 1e6);
    if (QMessageBox* box = shownMessageBox()) {
      box->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  state.counters[closeAfterMs >= 0 ? "close_to_end_ms" : "import_ms"] =
      closeAfterMs >= 0 ? closeToEndMs : importMs;
}
BENCHMARK(closeDuringLargeInpImport)
    ->Arg(-1)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return runGuiBenchmarks(argc, argv);
}
