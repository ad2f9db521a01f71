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

#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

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

}  // namespace

int main(int argc, char** argv) {
  // The map draws only on a display: xcb when there is one (Xvfb).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "xcb");
  }
  return runGuiBenchmarks(argc, argv);
}
