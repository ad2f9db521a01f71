// The Maps settings page built offscreen over 100 local providers (read by the GUI catalogue from
// the map settings holder's loopback API) and a stored cascade of 32 upstreams, on a settings
// store of its own.

#include <velto/app/projects/map_settings_widget.h>
#include <velto/map/map_provider_catalog.h>
#include <velto/map_server/map_upstream_tunnels.h>
#include <velto/map_server/settings_repository.h>
#include <velto/map_server/standalone_map_provider_catalog_bridge.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

namespace server = velto::map_server;

// Aborting ends the whole run, so no time is reported for a page built over incomplete settings.
// It also works in the constructor below, which has no benchmark state to mark.
[[noreturn]] void mapPageBenchFail(const char* what) {
  std::fprintf(stderr, "map settings page bench: %s\n", what);
  std::abort();
}

// The index is padded to 12 decimal digits, so 7 gives an id ending in 000000000007 and each
// provider has its own.
QString mapPageBenchId(int i) {
  return QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
}

// The store's records, the holder over them and the GUI catalogue loaded from its API.
struct MapPageBenchSettings {
  // The order of the members matters: the bridge keeps a pointer to the tunnels and the folder's
  // path, and the catalogue is given the bridge's server. Destruction runs in reverse, so each
  // goes before what it uses.
  QTemporaryDir cache;
  server::MapUpstreamTunnels tunnels;
  std::unique_ptr<server::StandaloneMapProviderCatalogBridge> bridge;
  velto::map::MapProviderCatalog catalog;

  // The records are saved first, then the bridge is built over them, and only then does the
  // catalogue load from the bridge.
  MapPageBenchSettings() {
    auto repository = server::SettingsRepository::openForCurrentUser(QStringLiteral("standalone-map"));
    QList<server::MapProvider> providers;
    for (int i = 0; i < 100; ++i) {
      server::MapProvider provider;
      provider.id = mapPageBenchId(i);
      provider.name = QStringLiteral("Provider %1").arg(i);
      provider.url = QStringLiteral("http://127.0.0.1:9/%1/{z}/{x}/{y}.png").arg(i);
      // The minimum runs from 0 to 4 and the maximum from 12 to 19, so the range is valid for
      // every i; provider 7 gets 2 and 19.
      provider.minimumZoom = i % 5;
      provider.maximumZoom = 12 + i % 8;
      providers.append(provider);
    }
    server::MapCascadeConfig cascade;
    for (int i = 0; i < 32; ++i) {
      server::MapCascadeUpstream upstream;
      upstream.name = QStringLiteral("upstream%1").arg(i + 1);
      // Nothing listens there, so the holder's catalogue stays local.
      upstream.url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(20001 + i));
      upstream.apiKey = "bench-key";
      cascade.upstreams.append(upstream);
    }
    QString error;
    if (!repository || !repository->saveProviders(providers, QString(), nullptr, &error) ||
        !repository->saveCascade(cascade, QString(), nullptr, &error)) {
      mapPageBenchFail(qPrintable(error));
    }
    server::StandaloneMapSettingsBridgeOptions options;
    // The bridge opens a repository of its own under the same name as above, which is how it comes
    // to see the records just saved.
    options.openRepository = [](QString* error) {
      return server::SettingsRepository::openForCurrentUser(QStringLiteral("standalone-map"), error);
    };
    options.tunnels = &tunnels;
    options.cacheDirectory = cache.path();
    bridge = std::make_unique<server::StandaloneMapProviderCatalogBridge>(nullptr, options);
    catalog.setServer(bridge->catalogServer());
    catalog.setFallbackStore({}, [](const QString&, const QString&) { return true; });
    catalog.refresh();
    QDeadlineTimer deadline(10000);
    // The answer arrives through the event loop, so the constructor has to turn it. After 10
    // seconds it stops waiting and leaves the verdict to the count below.
    while (!catalog.serverLoaded() && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Comparing the exact count catches both a load that timed out and one that brought only some
    // of the providers.
    if (catalog.providers().size() != 100) {
      mapPageBenchFail("the catalogue did not load the 100 providers");
    }
  }
};

void buildMapSettingsPage(benchmark::State& state) {
  // Being static, the settings are built on the first call, after main has redirected the settings
  // folders, and outside the timed loop.
  static MapPageBenchSettings settings;
  for (auto _ : state) {
    // The page lives for one iteration, so its destruction at the end of the body is timed along
    // with its construction.
    velto::app::MapSettingsWidget page(settings.catalog, nullptr, [](QString*) { return true; });
    benchmark::DoNotOptimize(page.cascadeTable()->rowCount());
    // The row counts are checked with the clock stopped, so the check adds nothing to the build
    // time.
    state.PauseTiming();
    if (page.providerTable()->rowCount() != 100 || page.cascadeTable()->rowCount() != 32) {
      mapPageBenchFail("the page does not show the providers and upstreams");
    }
    state.ResumeTiming();
  }
}
BENCHMARK(buildMapSettingsPage)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  // The folders must be redirected before anything opens the settings store, or the benchmark
  // would write its providers into the user's own settings. The variables cover several platforms;
  // those a platform doesn't use have no effect.
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "LOCALAPPDATA"})
    qputenv(variable, home.path().toUtf8());
  // A platform chosen by the caller is kept; offscreen is only the default, so that no display is
  // needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
