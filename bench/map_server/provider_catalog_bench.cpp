// The provider catalogue's loopback API and the GUI's provider directory, on one thread as in the
// window: GET "/map/v1/providers/available" with 100 local and 100 inherited providers, from the
// connection to the closed answer (median and p99 of 1,000, the backend answering a prepared body
// so that the API's own framing, checks and writing are measured), and a directory rebuild over a
// catalogue of 100 and 100 inherited providers.

#include <velto/map_server/gui_available_map_provider_directory.h>
#include <velto/map_server/provider_catalog_loopback_api.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "provider_catalog_api_test_support.h"

namespace {

using namespace velto::map_server;

void ensureCatalogBenchApplication() {
  static int argc = 1;
  static char name[] = "map_server_provider_catalog_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
}

QJsonObject catalogBenchProvider(int index, bool inherited) {
  QJsonObject provider{
      {"id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
      {"name", QStringLiteral("Provider %1").arg(index)},
      {"url", QStringLiteral("https://tiles%1.example/{z}/{x}/{y}.png").arg(index)},
      {"coverage", QString()},
      {"minimum_zoom", 0},
      {"maximum_zoom", 19},
      {"enabled", true},
      {"remote_fetch_enabled", true},
      {"allow_lossy_transfer", true},
      {"origin", inherited ? "inherited" : "local"},
      {"upstreams", inherited ? QJsonArray{"north", "south"} : QJsonArray{}},
      {"selected_upstreams", inherited ? QJsonArray{"north"} : QJsonArray{}},
      {"acquisition_mode", inherited ? "cascade" : "automatic"},
      {"direct_fetch_allowed", !inherited},
      {"via", inherited ? QJsonArray{"instance-a"} : QJsonArray{}},
  };
  return provider;
}

QByteArray catalogBenchBody(int local, int inherited, bool withRouting) {
  QJsonArray providers;
  for (int i = 0; i < local + inherited; ++i) {
    QJsonObject provider = catalogBenchProvider(i, i >= local);
    if (!withRouting) {
      for (const char* key :
           {"origin", "upstreams", "selected_upstreams", "acquisition_mode", "direct_fetch_allowed", "via"}) {
        provider.remove(QLatin1String(key));
      }
    }
    providers.append(provider);
  }
  return QJsonDocument(QJsonObject{{"providers", providers}}).toJson(QJsonDocument::Compact);
}

void recordCatalogBenchLatencies(benchmark::State& state, std::vector<double>& micros) {
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros.at(micros.size() / 2);
  state.counters["p99_us"] = micros.at(std::min(micros.size() - 1, micros.size() * 99 / 100));
}

void AvailableProvidersGet(benchmark::State& state) {
  ensureCatalogBenchApplication();
  test::FakeCatalogBackend backend;
  backend.availableBody = catalogBenchBody(100, 100, true);
  ProviderCatalogLoopbackApi api(backend);
  if (!api.listen()) {
    state.SkipWithError("cannot listen");
    return;
  }
  const QByteArray request =
      "GET /map/v1/providers/available HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(api.port()) +
      "\r\nX-API-Key: " + api.catalogServer().apiKey + "\r\nAccept: application/json\r\n\r\n";
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), api.port());
    socket.write(request);
    QByteArray answer;
    while (socket.state() != QAbstractSocket::UnconnectedState) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      answer += socket.readAll();
    }
    answer += socket.readAll();
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    if (!answer.endsWith(backend.availableBody)) {
      state.SkipWithError("incomplete answer");
      return;
    }
  }
  recordCatalogBenchLatencies(state, micros);
  state.counters["body_bytes"] = double(backend.availableBody.size());
}
BENCHMARK(AvailableProvidersGet)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void DirectoryRebuild(benchmark::State& state) {
  ensureCatalogBenchApplication();
  test::FakeCatalogBackend backend;
  backend.catalogBody = catalogBenchBody(100, 0, false);
  backend.availableBody = catalogBenchBody(0, 100, true);
  ProviderCatalogLoopbackApi api(backend);
  if (!api.listen()) {
    state.SkipWithError("cannot listen");
    return;
  }
  velto::map::MapProviderCatalog catalog;
  MapInheritedProviderClient client;
  catalog.setServer(api.catalogServer());
  client.setServer(api.catalogServer());
  catalog.refresh();
  client.refresh();
  if (!test::spinUntil(
          [&] { return catalog.providers().size() == 100 && client.providers().size() == 100; })) {
    state.SkipWithError("the sources did not load");
    return;
  }
  GuiAvailableMapProviderDirectory directory(catalog, client);
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // The client's signal runs the rebuild, with its comparison, at once.
    emit client.catalogChanged();
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  recordCatalogBenchLatencies(state, micros);
  state.counters["providers"] = double(directory.providers().size());
}
BENCHMARK(DirectoryRebuild)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
