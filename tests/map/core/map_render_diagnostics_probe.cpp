// Child process of the diagnostics tests: the switch is read once per process, so each case of
// the environment needs a process of its own.
//   probe switch   prints "on" or "off", then again after the variable changed
//   probe race     eight threads claim the first log slot at 5000 ms; prints the number of winners
//   probe snapshot counts into a few kinds and prints the snapshot as JSON

#include <velto/map/map_render_diagnostics.h>

#include <QJsonDocument>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

using velto::map::MapRenderDiagnostics;

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  if (std::strcmp(mode, "switch") == 0) {
    const bool first = MapRenderDiagnostics::enabled();
    ::setenv("VELTO_MAP_RENDER_DIAGNOSTICS", first ? "0" : "1", 1);
    std::printf("%s %s\n", first ? "on" : "off", MapRenderDiagnostics::enabled() ? "on" : "off");
    return 0;
  }
  if (std::strcmp(mode, "race") == 0) {
    std::atomic<int> winners{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
      threads.emplace_back([&] {
        while (!go.load()) {
        }
        winners += MapRenderDiagnostics::claimLog(5000) ? 1 : 0;
      });
    }
    go = true;
    for (std::thread& t : threads) {
      t.join();
    }
    const bool early = MapRenderDiagnostics::claimLog(9999);
    const bool next = MapRenderDiagnostics::claimLog(10000);
    std::printf("%d %d %d\n", winners.load(), early ? 1 : 0, next ? 1 : 0);
    return 0;
  }
  if (std::strcmp(mode, "snapshot") == 0) {
    MapRenderDiagnostics::count(MapRenderDiagnostics::ZoomChange);
    MapRenderDiagnostics::count(MapRenderDiagnostics::ZoomChange);
    {
      MapRenderDiagnostics::Scope scope(MapRenderDiagnostics::TileDecodeCompletion);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::printf("%s\n",
                QJsonDocument(MapRenderDiagnostics::snapshot()).toJson(QJsonDocument::Compact).constData());
    return 0;
  }
  return 2;
}
