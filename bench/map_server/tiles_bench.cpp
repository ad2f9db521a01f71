// Speed of the imagery tile service over loopback providers: a memory hit and a disk hit of the
// lookup, a cached tile through the in-process transport from request to answer, fresh downloads
// from one origin and from eight (tiles per second, against a bare network manager loop that keeps
// the same number of requests in flight), the memory an idle transport takes and the time to build
// and destroy one (each inspector builds its own), an elevation query over a cached terrain tile
// from request to answer on the GUI thread, and the window's delivery of cached tiles through its
// tile repository.

#include "local_http_server.h"

#include <velto/map/map_tile_repository.h>
#include <velto/map_server/interface_server_map_standalone.h>
#include <velto/map_server/maptiles.h>
#include <velto/map_server/terrain_data.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace velto::map_server;
using velto::map::test::LocalHttpServer;
using velto::map::test::RecordedRequest;
using velto::map::test::Reply;

const QString kBenchProviderId = QStringLiteral("91111111-2222-4333-8444-555555555555");

void benchApplication() {
  static int argc = 1;
  static char name[] = "map_server_tiles_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  // The queue's capacity warnings would drown the figures.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtWarningMsg && type != QtDebugMsg && type != QtInfoMsg) {
      std::fprintf(stderr, "%s\n", qPrintable(text));
    }
  });
}

QByteArray benchTileBytes() {
  QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
  bytes.append(QByteArray(12 * 1024, 't'));
  return bytes;
}

MapProvider benchProvider(const QString& url) {
  MapProvider provider;
  provider.id = kBenchProviderId;
  provider.url = url;
  provider.maximumZoom = 30;
  return provider;
}

std::unique_ptr<LocalHttpServer> benchServer() {
  const std::string body = benchTileBytes().toStdString();
  return std::make_unique<LocalHttpServer>([body](const RecordedRequest&) {
    return Reply{200, body, "image/png"};
  });
}

void BM_MapTilesMemoryHit(benchmark::State& state) {
  benchApplication();
  QTemporaryDir root;
  MapTiles tiles(root.path(), 32, 2048);
  tiles.configureProviders({benchProvider(QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png"))}, {}, {}, {},
                           {}, {});
  tiles.setRemoteFetchEnabled(false);
  MapTiles::saveMapTile(benchTileBytes(),
                        tiles.providerCachePath(kBenchProviderId) + QStringLiteral("/12/5/7"));
  tiles.getTile(kBenchProviderId, 12, 5, 7, {}, {});
  for (auto _ : state) {
    auto result = tiles.getTile(kBenchProviderId, 12, 5, 7, {}, {});
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_MapTilesMemoryHit);

// Tiles of a read-only tree: forgetting which keys came from it sends the next lookups to disk.
void BM_MapTilesDiskHit(benchmark::State& state) {
  benchApplication();
  QTemporaryDir root;
  QTemporaryDir permanent;
  MapTiles tiles(root.path(), 32, 2048);
  tiles.configureProviders({benchProvider(QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png"))}, {}, {}, {},
                           {}, {});
  tiles.setRemoteFetchEnabled(false);
  constexpr int kFiles = 1024;
  const QString base =
      permanent.filePath(QStringLiteral("maptiles/") + kBenchProviderId + QStringLiteral("/14/3/"));
  for (int y = 0; y < kFiles; ++y) {
    MapTiles::saveMapTile(benchTileBytes(), base + QString::number(y));
  }
  tiles.setPermanentDataDirectory(permanent.path());
  int y = 0;
  for (auto _ : state) {
    auto result = tiles.getTile(kBenchProviderId, 14, 3, y, {}, {});
    benchmark::DoNotOptimize(result);
    if (++y == kFiles) {
      y = 0;
      tiles.setPermanentDataDirectory(permanent.path());
    }
  }
}
BENCHMARK(BM_MapTilesDiskHit);

void BM_TransportCachedTileToAnswer(benchmark::State& state) {
  benchApplication();
  QTemporaryDir root;
  StandaloneMapSettings settings;
  settings.cacheRoot = root.path();
  settings.terrainCacheRoot = root.path();
  settings.copernicusSourceUrl = QStringLiteral("http://127.0.0.1:9/");  // a closed port
  settings.providers = {benchProvider(QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png"))};
  MapTiles::saveMapTile(benchTileBytes(), root.filePath(QStringLiteral("maptiles/") + kBenchProviderId +
                                                        QStringLiteral("/12/5/7")));
  InterfaceServerMapStandalone transport(settings);
  bool answered = false;
  QObject::connect(&transport, &velto::map::InterfaceServerMap::signalTileDataReceived,
                   [&answered] { answered = true; });
  const QString endpoint = QStringLiteral("/%1/12/5/7.png").arg(kBenchProviderId);
  for (auto _ : state) {
    answered = false;
    transport.requestTile(endpoint, QStringLiteral("k"), 5, 7);
    while (!answered) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
  }
}
BENCHMARK(BM_TransportCachedTileToAnswer)->UseRealTime();

// Fresh downloads of batches of tiles never asked for before, through the lookup and the queue.
void BM_MapTilesFreshDownloads(benchmark::State& state) {
  benchApplication();
  const int origins = int(state.range(0));
  std::vector<std::unique_ptr<LocalHttpServer>> servers;
  for (int i = 0; i < origins; ++i) {
    servers.push_back(benchServer());
  }
  QTemporaryDir root;
  MapTiles tiles(root.path(), 32, 4096);
  QList<MapProvider> providers;
  QStringList ids;
  for (int i = 0; i < origins; ++i) {
    MapProvider provider = benchProvider(
        QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(servers[std::size_t(i)]->port()));
    provider.id = QStringLiteral("9111111%1-2222-4333-8444-555555555555").arg(i);
    ids.append(provider.id);
    providers.append(provider);
  }
  tiles.configureProviders(providers, {}, {}, {}, {}, {});
  int answered = 0;
  QObject::connect(&tiles, &MapTiles::tileReady, [&answered] { ++answered; });
  QObject::connect(&tiles, &MapTiles::tileFailed, [&answered] { ++answered; });
  constexpr int kBatch = 512;
  int row = 0;
  for (auto _ : state) {
    answered = 0;
    for (int i = 0; i < kBatch; ++i) {
      // A fresh area: 32 columns of 16 rows per batch, as a view moved to new ground asks.
      tiles.getTile(ids[i % origins], 20, row * 32 + i / 16, i % 16, QStringLiteral("k%1").arg(i), {});
    }
    ++row;
    while (answered < kBatch) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
  }
  state.counters["tiles_per_s"] =
      benchmark::Counter(double(state.iterations()) * kBatch, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MapTilesFreshDownloads)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same traffic straight through a network manager: six requests in flight per origin.
void BM_BareNetworkManagerDownloads(benchmark::State& state) {
  benchApplication();
  const int origins = int(state.range(0));
  std::vector<std::unique_ptr<LocalHttpServer>> servers;
  for (int i = 0; i < origins; ++i) {
    servers.push_back(benchServer());
  }
  QNetworkAccessManager manager;
  constexpr int kBatch = 512;
  int row = 0;
  for (auto _ : state) {
    int started = 0;
    int finished = 0;
    std::function<void(int)> next = [&](int origin) {
      if (started >= kBatch) {
        return;
      }
      const int i = started++;
      QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/20/%2/%3.png")
                                       .arg(servers[std::size_t(origin)]->port())
                                       .arg(i)
                                       .arg(row)));
      request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
      QNetworkReply* reply = manager.get(request);
      QObject::connect(reply, &QNetworkReply::finished, [&, reply, origin] {
        benchmark::DoNotOptimize(reply->readAll());
        reply->deleteLater();
        ++finished;
        next(origin);
      });
    };
    for (int origin = 0; origin < origins; ++origin) {
      for (int k = 0; k < 6 && started < kBatch; ++k) {
        next(origin);
      }
    }
    ++row;
    while (finished < kBatch) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
  }
  state.counters["tiles_per_s"] =
      benchmark::Counter(double(state.iterations()) * kBatch, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareNetworkManagerDownloads)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

long benchResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmRSS:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
  }
  return 0;
}

// Resident memory a transport adds once built and idle (its thread, caches and network manager).
void BM_IdleTransportMemory(benchmark::State& state) {
  benchApplication();
  QTemporaryDir root;
  StandaloneMapSettings settings;
  settings.cacheRoot = root.path();
  settings.terrainCacheRoot = root.path();
  settings.copernicusSourceUrl = QStringLiteral("http://127.0.0.1:9/");  // a closed port
  long added = 0;
  for (auto _ : state) {
    const long before = benchResidentKiB();
    auto transport = std::make_unique<InterfaceServerMapStandalone>(settings);
    QCoreApplication::processEvents();
    added = benchResidentKiB() - before;
    benchmark::DoNotOptimize(transport);
  }
  state.counters["idle_KiB"] = double(added);
}
BENCHMARK(BM_IdleTransportMemory)->Iterations(1);

// Building a transport over an idle cache and destroying it again, as each inspector that shows a
// node's elevation does on every selection.
void BM_IdleTransportBuildAndDestroy(benchmark::State& state) {
  benchApplication();
  QTemporaryDir root;
  StandaloneMapSettings settings;
  settings.cacheRoot = root.path();
  settings.terrainCacheRoot = root.path();
  settings.copernicusSourceUrl = QStringLiteral("http://127.0.0.1:9/");  // a closed port
  for (auto _ : state) {
    auto transport = std::make_unique<InterfaceServerMapStandalone>(settings);
    benchmark::DoNotOptimize(transport.get());
    transport.reset();
  }
  QCoreApplication::processEvents();
}
BENCHMARK(BM_IdleTransportBuildAndDestroy)->UseRealTime()->Unit(benchmark::kMicrosecond);

// An elevation query answered from a cached zoom-14 tile of the default dataset: from the request
// on the GUI thread to the answer's signal there.
void BM_TransportElevationQueryToAnswer(benchmark::State& state) {
  benchApplication();
  QTemporaryDir root;
  StandaloneMapSettings settings;
  settings.cacheRoot = root.path();
  settings.terrainCacheRoot = root.path();
  settings.copernicusSourceUrl = QStringLiteral("http://127.0.0.1:9/");  // a closed port
  constexpr double kLatitude = 47.3712;
  constexpr double kLongitude = 8.5417;
  const std::optional<TerrainGridPosition> position = terrainGridPosition(kLatitude, kLongitude, 14);
  TerrainTile tile;
  tile.address = position->address;
  tile.dataset = QStringLiteral("copernicus-glo30");
  tile.nominalResolutionM = 30.0;
  tile.verticalDatum = TerrainVerticalDatum::Egm2008;
  tile.elevations.fill(408.5f, kTerrainTileSampleCount);
  InterfaceServerMapStandalone transport(settings);
  const QString path =
      transport.terrainStore()->normalizedTilePath(QStringLiteral("copernicus-glo30"), tile.address);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(encodeTerrainTile(tile)) <= 0) {
    state.SkipWithError("the terrain tile could not be written");
    return;
  }
  file.close();
  bool answered = false;
  bool failed = false;
  QObject::connect(&transport, &velto::map::InterfaceServerMap::signalTerrainElevationDataReceived,
                   [&answered] { answered = true; });
  QObject::connect(&transport, &velto::map::InterfaceServerMap::signalTerrainElevationFailed,
                   [&answered, &failed] { answered = failed = true; });
  const QString query = QStringLiteral("/terrain/v1/elevation?latitude=%1&longitude=%2")
                            .arg(QString::number(kLatitude, 'f', 8), QString::number(kLongitude, 'f', 8));
  for (auto _ : state) {
    answered = false;
    transport.requestTerrainElevation(query);
    while (!answered) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (failed) {
      state.SkipWithError("the elevation query failed");
      break;
    }
  }
}
BENCHMARK(BM_TransportElevationQueryToAnswer)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The window's delivery of cached tiles: a fresh repository (its 1 ms dispatch tick, six in
// flight) over the in-process transport asks for 512 tiles of the disk cache (warm page cache) in
// one batch, and the round ends once every one is decoded and announced.
void BM_RepositoryCachedTilesDelivered(benchmark::State& state) {
  benchApplication();
  QTemporaryDir root;
  constexpr int kTiles = 512;
  QImage image(256, 256, QImage::Format_RGB32);
  image.fill(QColor(40, 120, 200));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  const QString base =
      root.filePath(QStringLiteral("maptiles/") + kBenchProviderId + QStringLiteral("/14/3/"));
  for (int y = 0; y < kTiles; ++y) {
    MapTiles::saveMapTile(png, base + QString::number(y));
  }
  StandaloneMapSettings settings;
  settings.cacheRoot = root.path();
  settings.terrainCacheRoot = root.path();
  settings.copernicusSourceUrl = QStringLiteral("http://127.0.0.1:9/");  // a closed port
  settings.providers = {benchProvider(QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png"))};
  const velto::map::MapServerTransport transport = standaloneMapServerTransport(settings);
  std::int64_t delivered = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto repository = std::make_unique<velto::map::MapTileRepository>(transport);
    int available = 0;
    QObject::connect(repository.get(), &velto::map::MapTileRepository::signalTileAvailable,
                     [&available] { ++available; });
    state.ResumeTiming();
    const std::uint64_t batch = repository->beginTileRequestBatch(nullptr, kBenchProviderId);
    for (int y = 0; y < kTiles; ++y) {
      const QString key = QStringLiteral("%1/14/3/%2").arg(kBenchProviderId, QString::number(y));
      repository->requestTile(QStringLiteral("/%1/14/3/%2.png").arg(kBenchProviderId, QString::number(y)),
                              key, 3, y, 0, batch, true);
    }
    while (available < kTiles) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    delivered += available;
    state.PauseTiming();
    repository.reset();
    state.ResumeTiming();
  }
  state.counters["tiles_per_s"] = benchmark::Counter(double(delivered), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RepositoryCachedTilesDelivered)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
