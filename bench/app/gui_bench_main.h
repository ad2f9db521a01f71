#pragma once

// The main of the GUI benchmarks: the run heap policy first, a scratch home so the GUI store never
// touches the user's own, the offscreen platform unless one is chosen, then the benchmarks.

#include <velto/simulation/run_result_heap_policy.h>

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

inline int runGuiBenchmarks(int argc, char** argv) {
  velto::simulation::applyRunResultHeapPolicy();
  QTemporaryDir home;
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "LOCALAPPDATA"}) {
    qputenv(variable, home.path().toUtf8());
  }
  qunsetenv("APPDATA");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
