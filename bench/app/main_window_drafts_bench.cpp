// The main window with a private draft of a 10,000-junction, 9,000-pipe network bound to its
// model, in a database of its own: one junction's elevation typed into the model, from the edit to
// its capture, its durable queueing and the proof that the model equals the staged network (the
// save that follows is not timed, the History dock's feeding is); and a tick of the model check
// with nothing changed. CPU figures are the GUI thread's (offscreen Qt).

#include <velto/app/editing/personal_draft_edit_session.h>
#include <velto/app/hydraulic_data.h>
#include <velto/app/main_window.h>

#include "editing/large_draft_database.h"
#include "gui_bench_main.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace velto;

struct BoundWindow {
  BoundWindow() { bind(); }

  bench::LargeDraftDatabase database;
  QTemporaryDir queues;
  std::unique_ptr<velto::app::MainWindow> window = std::make_unique<velto::app::MainWindow>();
  int mode = velto::app::MainWindow::DistributionMonitor;

  void bind() {
    window->attachMapWorkspace({[this] { return mode; }, [this](int m) { mode = m; }});
    window->setPersonalDraftServices({[this] { return database.target; }, [this] { return queues.path(); }});
    window->setMessageSeam(
        [](QMessageBox::Icon, const QString&, const QString& text) { bench::require(false, text); });
    window->startDraftNetworkEditing(database.draftId, database.networkId);
    settle();
  }
  void settle() {
    bench::runUntil([&] {
      return window->networkModel()->logicalEditCaptureEnabled() &&
             window->draftSession()->pendingCount() == 0;
    });
  }
};

void BM_WindowEditCaptureQueueAndProof10000Junctions(benchmark::State& state) {
  BoundWindow bound;
  app::HydraulicData& model = *bound.window->networkModel();
  int next = 0;
  for (auto _ : state) {
    const auto& junction = model.networkHydraulic().nodes_junctions.at(next++ * 97 % 10000);
    const QUuid uuid = junction.uuid;
    const double elevation = junction.elevation_m + 1.0;
    bench::require(model.setJunctionElevationM(uuid, elevation), QStringLiteral("edit refused"));
    state.PauseTiming();
    bench::require(!bound.window->draftBlocked(), QStringLiteral("blocked"));
    bound.settle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WindowEditCaptureQueueAndProof10000Junctions)->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_IdleDraftModelCheck(benchmark::State& state) {
  BoundWindow bound;
  for (auto _ : state) {
    bound.window->checkPersonalDraftModel();
  }
  bench::require(!bound.window->draftBlocked(), QStringLiteral("blocked"));
}
BENCHMARK(BM_IdleDraftModelCheck)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
  return runGuiBenchmarks(argc, argv);
}
