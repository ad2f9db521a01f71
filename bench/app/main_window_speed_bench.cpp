// The whole window on the X server (xcb under Xvfb, Mesa's software renderer): its start to the
// first frame of the Maps page, empty and with Net6 loaded and fitted; a junction's selection shown
// in the inspector; a Net6 run's hand-back (an engine that answers at once with a run made before)
// to the redrawn map with its legend, or to the Junctions page shown; and an undo on a private draft
// of Net6 to the verified network and the redrawn map (and the window's share of it, from the
// verified network on). Wall-clock figures.

#include <velto/app/editing/personal_draft_edit_session.h>
#include <velto/app/history_dock.h>
#include <velto/app/hydraulic_data.h>
#include <velto/app/main_window.h>
#include <velto/app/simulation_manager.h>
#include <velto/app/top_control_bar.h>
#include <velto/app/widgets/entity_details_dock.h>
#include <velto/app/widgets/entity_details_widget.h>
#include <velto/app/widgets/entity_map_legend_dock.h>
#include <velto/app/widgets/hydraulic_entity_table_widget.h>
#include <velto/app/widgets/main_navigation_widget.h>
#include <velto/map/map_bgfx_map_view.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/map_widget.h>
#include <velto/map/tab_map_monitor_container.h>
#include <velto/model/uuid.h>
#include <velto/simulation/epanet_runner.h>

#include "bench_networks.h"
#include "editing/large_draft_database.h"
#include "gui_bench_main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace {

using namespace velto;
using velto::bench::require;
using velto::bench::runUntil;

const simulation::EpanetResultImport& net6() {
  static const simulation::EpanetResultImport imported =
      simulation::EpanetRunner().importInp(QString::fromStdString(bench::sharedNetworkPath("Net6.inp")));
  return imported;
}

const simulation::EpanetResultRun& net6Run() {
  static const simulation::EpanetResultRun run = [] {
    simulation::EpanetRunRequest request;
    request.network = net6().network;
    return simulation::EpanetRunner().run(request);
  }();
  return run;
}

bool net6Missing(benchmark::State& state) {
  if (!net6().status.success) {
    state.SkipWithError("Net6.inp not readable");
    return true;
  }
  return false;
}

map::MapBgfxMapView& mapView(const velto::app::MainWindow& window) {
  return window.monitorContainer()->surface()->mapView();
}

// Waits until the monitor has drawn what it has been given: no refresh pending, and a frame
// presented after `presented` with no redraw still asked for.
void waitForMapFrame(const velto::app::MainWindow& window, std::uint64_t presented) {
  runUntil([&] {
    const map::MapBgfxMapView& view = mapView(window);
    return !window.monitorContainer()->symbologyRefreshPending() && view.framesPresented() > presented &&
           !view.redrawRequested();
  });
}

std::unique_ptr<velto::app::MainWindow> startWindow() {
  auto window = std::make_unique<velto::app::MainWindow>();
  window->resize(1500, 1000);
  window->show();
  window->navigationPages()->setCurrentIndex(window->mapIndex());
  return window;
}

// What the tool bar's "show on map" button does.
void fitToNetwork(velto::app::MainWindow& window) {
  emit window.toolBar()->signalShowNetworkOnMap();
}

void BM_WindowStartToFirstMapFrame(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<velto::app::MainWindow> window = startWindow();
    waitForMapFrame(*window, 0);
    state.PauseTiming();
    window.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WindowStartToFirstMapFrame)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowStartWithNet6Drawn(benchmark::State& state) {
  if (net6Missing(state)) {
    return;
  }
  for (auto _ : state) {
    std::unique_ptr<velto::app::MainWindow> window = startWindow();
    window->networkModel()->replaceNetworkHydraulic(net6().network, {});
    fitToNetwork(*window);
    waitForMapFrame(*window, 0);
    state.PauseTiming();
    window.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WindowStartWithNet6Drawn)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window with Net6 loaded, fitted and drawn on the Maps page.
struct Net6Window {
  Net6Window() {
    window->networkModel()->replaceNetworkHydraulic(net6().network, {});
    fitToNetwork(*window);
    waitForMapFrame(*window, 0);
  }
  app::HydraulicData& model() const { return *window->networkModel(); }

  std::unique_ptr<velto::app::MainWindow> window = startWindow();
};

void BM_Net6SelectionShownInTheInspector(benchmark::State& state) {
  if (net6Missing(state)) {
    return;
  }
  Net6Window shown;
  const auto& junctions = shown.model().networkHydraulic().nodes_junctions;
  app::EntityInspectorDock* dock = shown.window->inspectorPanel();
  int next = 0;
  for (auto _ : state) {
    const QUuid uuid = junctions.at(next++ * 97 % junctions.size()).uuid;
    shown.model().setSelectedUuid(app::InfrastructureEntity::Junction, uuid);
    QCoreApplication::processEvents();
    require(dock->currentInspector() != nullptr && dock->isVisible(), QStringLiteral("no inspector shown"));
    dock->repaint();
  }
}
BENCHMARK(BM_Net6SelectionShownInTheInspector)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// A run whose engine hands back the run made before; each iteration from the start request to the
// shown results, with the run's own worker start (see the simulation benchmarks) included.
void handBackNet6Run(benchmark::State& state, bool tablePage) {
  if (net6Missing(state) || !net6Run().status.success) {
    state.SkipWithError("Net6 does not run");
    return;
  }
  Net6Window shown;
  velto::app::MainWindow& window = *shown.window;
  velto::app::SimulationManagerServices services = velto::app::defaultSimulationManagerServices();
  services.runEngine = [](const simulation::EpanetRunRequest&, const simulation::EpanetCancelCallback&) {
    return net6Run();
  };
  window.simulation()->setServices(services);
  auto* junctionsPage = window.findChild<app::JunctionsWidget*>();
  require(junctionsPage != nullptr, QStringLiteral("no Junctions page"));
  if (tablePage) {
    for (int index = 0; index < window.navigationPages()->count(); ++index) {
      window.navigationPages()->setCurrentIndex(index);
      if (window.navigationPages()->currentWidget() == junctionsPage) {
        break;
      }
    }
    QCoreApplication::processEvents();
  }
  for (auto _ : state) {
    const std::uint64_t presented = mapView(window).framesPresented();
    window.simulation()->runOrStop({});
    runUntil([&] { return !window.simulation()->isRunning(); });
    QCoreApplication::processEvents();
    if (tablePage) {
      junctionsPage->repaint();
    } else {
      waitForMapFrame(window, presented);
      window.legendPanel()->repaint();
    }
    require(window.networkModel()->simulationResultTimeline().has_value(), QStringLiteral("no results"));
  }
  state.counters["steps"] = double(net6Run().hydraulics.results.size());
}
void BM_Net6RunHandBackToMapAndLegend(benchmark::State& state) {
  handBackNet6Run(state, false);
}
BENCHMARK(BM_Net6RunHandBackToMapAndLegend)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_Net6RunHandBackToJunctionsPage(benchmark::State& state) {
  handBackNet6Run(state, true);
}
BENCHMARK(BM_Net6RunHandBackToJunctionsPage)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window bound to a private draft of Net6 in a database of its own, edits captured.
struct Net6Draft {
  static model::NetworkHydraulic network() {
    model::NetworkHydraulic network = net6().network;
    network.uuid = model::createUuidV7();
    return network;
  }

  bench::LargeDraftDatabase database{network()};
  QTemporaryDir queues;
  std::unique_ptr<velto::app::MainWindow> window = startWindow();

  Net6Draft() {
    window->setPersonalDraftServices({[this] { return database.target; }, [this] { return queues.path(); }});
    window->setMessageSeam(
        [](QMessageBox::Icon, const QString&, const QString& text) { require(false, text); });
    window->startDraftNetworkEditing(database.draftId, database.networkId);
    settle();
    fitToNetwork(*window);
    waitForMapFrame(*window, 0);
  }
  void settle() {
    runUntil([&] {
      return window->networkModel()->logicalEditCaptureEnabled() &&
             window->draftSession()->pendingCount() == 0;
    });
    require(!window->draftBlocked(), QStringLiteral("blocked"));
  }
};

void BM_Net6UndoToTheRedrawnMap(benchmark::State& state) {
  if (net6Missing(state)) {
    return;
  }
  Net6Draft bound;
  velto::app::MainWindow& window = *bound.window;
  app::HydraulicData& model = *window.networkModel();
  QPushButton* undo = window.historyPanel()->undoButtonWidget();
  // The window's share: from the session's verified network to the redrawn map.
  QElapsedTimer sinceVerified;
  QObject::connect(window.draftSession(), &app::PersonalDraftEditSession::historyNavigationCompleted, &window,
                   [&] { sinceVerified.start(); });
  double windowMs = 0.0;
  int next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto& junctions = model.networkHydraulic().nodes_junctions;
    const auto& junction = junctions.at(next++ * 97 % junctions.size());
    require(model.setJunctionElevationM(junction.uuid, junction.elevation_m + 1.0),
            QStringLiteral("refused"));
    bound.settle();
    runUntil([&] { return undo->isEnabled(); });
    const std::uint64_t presented = mapView(window).framesPresented();
    state.ResumeTiming();
    undo->click();
    bound.settle();
    waitForMapFrame(window, presented);
    windowMs += double(sinceVerified.nsecsElapsed()) / 1e6;
  }
  state.counters["window_ms"] = benchmark::Counter(windowMs / double(state.iterations()));
}
BENCHMARK(BM_Net6UndoToTheRedrawnMap)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// A network of `junctions` junctions in rows of 300, each tied to its left and upper neighbours,
// fed by one reservoir: an INP file of the size the window's users import.
QString writeLargeInp(const QString& folder, int junctions) {
  const QString path = folder + QStringLiteral("/large.inp");
  QFile file(path);
  require(file.open(QIODevice::WriteOnly), QStringLiteral("cannot write ") + path);
  QByteArray text = "[TITLE]\nlarge\n\n[JUNCTIONS]\n";
  for (int i = 0; i < junctions; ++i) {
    text += "J" + QByteArray::number(i) + " 100 1\n";
  }
  text += "\n[RESERVOIRS]\nR1 150\n\n[PIPES]\nP0 R1 J0 100 300 100\n";
  constexpr int row = 300;
  int pipe = 1;
  for (int i = 1; i < junctions; ++i) {
    const int left = i % row != 0 ? i - 1 : i - row;
    text += "P" + QByteArray::number(pipe++) + " J" + QByteArray::number(left) + " J" +
            QByteArray::number(i) + " 100 300 100\n";
    if (i % row != 0 && i >= row) {
      text += "P" + QByteArray::number(pipe++) + " J" + QByteArray::number(i - row) + " J" +
              QByteArray::number(i) + " 100 300 100\n";
    }
  }
  text += "\n[COORDINATES]\nR1 -10 0\n";
  for (int i = 0; i < junctions; ++i) {
    text += "J" + QByteArray::number(i) + " " + QByteArray::number(i % row * 10) + " " +
            QByteArray::number(i / row * 10) + "\n";
  }
  text += "\n[END]\n";
  file.write(text);
  return path;
}

// Records the GUI thread's longest stretch without a turn of its event loop: a precise 1 ms timer
// notes each of its ticks.
class GuiGapProbe : public QObject {
public:
  GuiGapProbe() {
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, this, [this] { tick(); });
    clock.start();
    timer.start();
  }
  void tick() {
    const qint64 now = clock.nsecsElapsed();
    longestNs = std::max(longestNs, now - lastNs);
    lastNs = now;
  }
  double longestMs() const { return double(longestNs) / 1e6; }

private:
  QTimer timer;
  QElapsedTimer clock;
  qint64 lastNs = 0;
  qint64 longestNs = 0;
};

// Calls `hidden` once, as the watched widget hides.
class HideWatch : public QObject {
public:
  explicit HideWatch(std::function<void()> hidden) : hidden(std::move(hidden)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide && hidden) {
      std::exchange(hidden, nullptr)();
    }
    return false;
  }

private:
  std::function<void()> hidden;
};

// A 90,000-junction INP file imported through the window's import (its chooser answered with the
// file) while the Maps page shows: the time from the request to the network installed, and the
// GUI thread's longest gap while the import's worker reads the file (until the busy dialog goes,
// as the result reaches the GUI thread and before the network is installed there). Run it on one
// CPU (taskset) to see the window's share.
void BM_LargeInpImportLongestGuiGap(benchmark::State& state) {
  QTemporaryDir folder;
  const QString path = writeLargeInp(folder.path(), 90000);
  double longest = 0.0;
  double startMs = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<velto::app::MainWindow> window = startWindow();
    waitForMapFrame(*window, 0);
    velto::app::SimulationManagerServices services = velto::app::defaultSimulationManagerServices();
    services.chooseImportFile = [path](QWidget*, const QString&, std::function<void(const QString&)> done) {
      done(path);
    };
    window->simulation()->setServices(services);
    bool imported = false;
    QObject::connect(window->simulation(), &velto::app::SimulationManager::signalEpanetNetworkImported,
                     window.get(), [&imported] { imported = true; });
    state.ResumeTiming();
    auto probe = std::make_unique<GuiGapProbe>();
    QElapsedTimer call;
    call.start();
    window->simulation()->importNetworkProject();
    startMs = std::max(startMs, double(call.nsecsElapsed()) / 1e6);
    QPointer<QWidget> busy;
    for (QWidget* widget : QApplication::allWidgets()) {
      busy = widget->objectName() == QLatin1String("inpImportProgress") ? widget : busy.data();
    }
    require(!busy.isNull(), QStringLiteral("no busy dialog"));
    bool read = false;
    HideWatch watch([&] {
      probe->tick();
      longest = std::max(longest, probe->longestMs());
      read = true;
    });
    busy->installEventFilter(&watch);
    // No bound of a minute: on one busy processor the import alone may take longer.
    while (!read) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    probe.reset();
    runUntil([&] { return imported; });
    state.PauseTiming();
    require(window->networkModel()->networkHydraulic().nodes_junctions.size() == 90000,
            QStringLiteral("the network was not imported"));
    window.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["longest_gui_gap_ms"] = longest;
  // Of which the request itself, up to the busy dialog shown and the worker started.
  state.counters["request_ms"] = startMs;
}
BENCHMARK(BM_LargeInpImportLongestGuiGap)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The map draws only on a display: xcb when there is one (Xvfb).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "xcb");
  }
  return runGuiBenchmarks(argc, argv);
}
