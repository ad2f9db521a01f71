#pragma once

// What the Projects benchmarks on the embedded database share: waiting on the event loop for one
// completion, a setup check, and a main with a scratch home, offscreen Qt and a GUI store there
// for the connection profiles.

#include <velto/config/gui_config_store.h>
#include <velto/config/object_store.h>

#include <QApplication>
#include <QEventLoop>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <type_traits>

namespace velto::bench {

// Calls `start` with a completion that stores its arguments, and runs the event loop until it ran.
template <typename... Args, typename Start>
std::tuple<std::decay_t<Args>...> awaitLoop(Start start) {
  std::optional<std::tuple<std::decay_t<Args>...>> result;
  QEventLoop loop;
  start([&](Args... args) {
    result.emplace(args...);
    loop.quit();
  });
  if (!result) {
    loop.exec();
  }
  return *result;
}

inline void require(bool ok, const QString& what) {
  if (!ok) {
    std::fprintf(stderr, "bench setup failed: %s\n", qPrintable(what));
    std::abort();
  }
}

inline int runProjectsBenchmarks(int argc, char** argv) {
  QTemporaryDir home;
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
    qputenv(variable, home.path().toUtf8());
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  auto root = config::ConfigRoot::fromNamespaceRoot(config::OwnerId::parse("gui").value(),
                                                    home.path().toStdString() + "/velto");
  std::optional<config::OwnerStore> store;
  store.emplace(config::OwnerStore::open(root.value(), config::OpenOptions{}).value());
  setGuiConfigStore(&*store);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  setGuiConfigStore(nullptr);
  return 0;
}

}  // namespace velto::bench
