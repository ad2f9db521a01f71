// The map settings and the provider catalogue, on the calling thread: a catalogue rebuild with 100
// local providers and 32 upstreams of 100 providers each (goal under 5 ms), an override save, one
// store write with its flushes (goal p99 under 30 ms, against the configuration store's own update
// in bench/config), and the standalone open with both records stored (goal under 20 ms).

#include <velto/map_server/provider_catalog.h>
#include <velto/map_server/settings_repository.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

namespace server = velto::map_server;

void settingsBenchApplication() {
  static int argc = 1;
  static char name[] = "map_server_settings_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
}

QList<server::MapProvider> settingsBenchProviders(int count, const QString& host) {
  QList<server::MapProvider> providers;
  for (int i = 0; i < count; ++i) {
    server::MapProvider provider;
    provider.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    provider.name = QStringLiteral("Provider %1").arg(i);
    provider.url = QStringLiteral("https://%1/%2/{z}/{x}/{y}.png").arg(host).arg(i);
    providers.append(provider);
  }
  return providers;
}

// The copy an upstream's accepted answer leaves: named by the digest of its origin and key.
void settingsBenchWriteCopy(const QString& cache, const server::MapCascadeUpstream& upstream,
                            const QByteArray& body) {
  QByteArray material =
      upstream.url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString().toUtf8();
  material.append('\0');
  material.append(upstream.apiKey);
  QFile copy(cache + QStringLiteral("/provider-catalogs/") +
             QString::fromLatin1(QCryptographicHash::hash(material, QCryptographicHash::Sha256).toHex()) +
             QStringLiteral(".json"));
  if (copy.open(QIODevice::WriteOnly)) {
    copy.write(body);
  }
}

double settingsBenchPercentile(std::vector<double> values, std::size_t percent) {
  std::sort(values.begin(), values.end());
  return values.at(std::min(values.size() - 1, values.size() * percent / 100));
}

void CatalogRebuild100Local32Upstreams(benchmark::State& state) {
  settingsBenchApplication();
  QTemporaryDir cache;
  QDir().mkpath(cache.path() + QStringLiteral("/provider-catalogs"));
  // The argument: how many of each upstream's 100 providers all upstreams share (the merge then
  // also collects offering upstreams); with none shared the list holds 3300 entries.
  const int sharedCount = int(state.range(0));
  const QList<server::MapProvider> shared =
      settingsBenchProviders(sharedCount, QStringLiteral("shared.example"));
  server::MapCascadeConfig cascade;
  for (int u = 0; u < 32; ++u) {
    server::MapCascadeUpstream upstream;
    upstream.name = QStringLiteral("up%1").arg(u);
    upstream.url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(20000 + u));
    upstream.apiKey = "key";
    cascade.upstreams.append(upstream);
    settingsBenchWriteCopy(
        cache.path(), upstream,
        server::encodeProviderCatalog(
            shared + settingsBenchProviders(100 - sharedCount, QStringLiteral("u%1.example").arg(u))));
  }
  const QList<server::MapProvider> local = settingsBenchProviders(100, QStringLiteral("local.example"));
  server::ProviderCatalog catalog(cache.path());
  catalog.configure(local, cascade);
  QHash<QString, QStringList> routes;
  for (const server::MapProvider& provider : shared) {
    routes.insert(provider.id, {QStringLiteral("up3"), QStringLiteral("up1")});
  }
  catalog.setUpstreamRoutes(routes);
  if (catalog.available().size() != 100 + sharedCount + 32 * (100 - sharedCount)) {
    state.SkipWithError("the upstream copies were not read");
    return;
  }
  for (auto _ : state) {
    catalog.setLocalProviders(local);
    benchmark::DoNotOptimize(catalog.encodedAvailable().size());
  }
  state.counters["entries"] = double(catalog.available().size());
  state.counters["body_bytes"] = double(catalog.encodedAvailable().size());
}
BENCHMARK(CatalogRebuild100Local32Upstreams)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);

// What an override PUT of the loopback API writes: the whole record, at the revision held.
void OverrideSaveStoreWrite(benchmark::State& state) {
  QTemporaryDir root;
  QString error;
  auto repository = server::SettingsRepository::openAtOwnerRoot(QStringLiteral("standalone-map"),
                                                                root.path() + "/owner", &error);
  if (!repository) {
    state.SkipWithError(error.toStdString().c_str());
    return;
  }
  QSet<QString> ids;
  for (int i = 0; i < 100; ++i) {
    ids.insert(QUuid::createUuid().toString(QUuid::WithoutBraces));
  }
  const QString toggled = QUuid::createUuid().toString(QUuid::WithoutBraces);
  QString revision;
  std::vector<double> millis;
  bool on = false;
  for (auto _ : state) {
    on = !on;
    QSet<QString> value = ids;
    if (on) {
      value.insert(toggled);
    }
    const auto start = std::chrono::steady_clock::now();
    const bool saved = repository->saveDisabledInheritedProviders(value, revision, &revision, &error);
    millis.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (!saved) {
      state.SkipWithError(error.toStdString().c_str());
      return;
    }
  }
  state.counters["median_ms"] = settingsBenchPercentile(millis, 50);
  state.counters["p99_ms"] = settingsBenchPercentile(millis, 99);
}
BENCHMARK(OverrideSaveStoreWrite)->Iterations(500)->Unit(benchmark::kMillisecond);

void OpenStandaloneWithBothRecordsStored(benchmark::State& state) {
  QTemporaryDir root;
  ::setenv("LOCALAPPDATA", (root.path() + "/local").toLocal8Bit().constData(), 1);
  ::setenv("XDG_CONFIG_HOME", (root.path() + "/config").toLocal8Bit().constData(), 1);
  QString error;
  {
    auto repository =
        server::SettingsRepository::openForCurrentUser(QStringLiteral("standalone-map"), &error);
    if (!repository ||
        !repository->saveProviders(settingsBenchProviders(100, QStringLiteral("t.example")), QString(),
                                   nullptr, &error) ||
        !repository->saveCascade(server::MapCascadeConfig(), QString(), nullptr, &error)) {
      state.SkipWithError(error.toStdString().c_str());
      return;
    }
  }
  std::vector<double> millis;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto repository = server::SettingsRepository::openStandaloneForCurrentUser(&error);
    millis.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (!repository) {
      state.SkipWithError(error.toStdString().c_str());
      return;
    }
  }
  state.counters["p99_ms"] = settingsBenchPercentile(millis, 99);
}
BENCHMARK(OpenStandaloneWithBothRecordsStored)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
