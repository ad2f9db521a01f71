// GUI-thread costs of the window shell: the main window built and first shown, the tool bar's
// time selector filled with 10,000 reported steps, and the History dock redrawing 5,000 rows.

#include <velto/app/history_dock.h>
#include <velto/app/main_window.h>
#include <velto/app/top_control_bar.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "gui_bench_main.h"

#include <memory>

namespace {

using namespace velto::simulation;

void constructAndShowMainWindow(benchmark::State& state) {
  for (auto _ : state) {
    auto window = std::make_unique<velto::app::MainWindow>();
    window->show();
    QApplication::processEvents();  // the first paint
    state.PauseTiming();
    window.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(constructAndShowMainWindow)->Unit(benchmark::kMillisecond);

void fillTimeSelector(benchmark::State& state) {
  HydraulicSimulationResultTimeline timeline;
  timeline.validity = HydraulicSimulationResultValidity::Valid;
  timeline.start_time = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
  for (qsizetype i = 0; i < state.range(0); ++i) {
    velto::simulation::HydraulicSimulationResult step;
    step.time_s = i * 300;
    timeline.results.append(step);
  }
  velto::app::TopControlBar bar;
  for (auto _ : state) {
    bar.setSimulationResultTimeline(timeline);
  }
}
BENCHMARK(fillTimeSelector)->Arg(10000)->Unit(benchmark::kMillisecond);

void rebuildHistoryDock(benchmark::State& state) {
  velto::app::HistoryDockContext context{QStringLiteral("North"), QStringLiteral("main"), {}, false};
  for (int i = 0; i < state.range(0); ++i) {
    velto::app::HistoryDockEntry commit;
    commit.id = QStringLiteral("revision-%1").arg(i);
    commit.parentId = i > 0 ? QStringLiteral("revision-%1").arg(i - 1) : QString();
    commit.text = QStringLiteral("Commit %1").arg(i);
    commit.toolTip = QStringLiteral("Commit %1 by someone").arg(i);
    context.commits.append(commit);
  }
  velto::app::HistoryDock dock;
  dock.setTimeline(context, {}, false, false);
  dock.show();
  for (auto _ : state) {
    dock.rebuild();
  }
}
BENCHMARK(rebuildHistoryDock)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return runGuiBenchmarks(argc, argv);
}
