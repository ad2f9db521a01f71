// Speed of the terrain service's tile codec on one thread (bytes of encoded tile per second), of
// the zstd transfer decoder against a bare ZSTD_decompress of the same frame, and of the store's
// cache hits and point samples over cached zoom-14 tiles (warm page cache).

#include <velto/map_server/terrain_data.h>
#include <velto/map_server/terrain_tile.h>
#include <velto/map_server/terrain_transfer.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <zstd.h>

#include <cmath>

namespace {

using namespace velto::map_server;

// A hilly tile with a few holes and heights in whole decimetres, as a resampled elevation model
// gives.
TerrainTile benchTerrainTile() {
  TerrainTile tile;
  tile.address = {12, 2148, 1436};
  tile.dataset = QStringLiteral("copernicus-glo30");
  tile.nominalResolutionM = 30.0;
  tile.verticalDatum = TerrainVerticalDatum::Egm2008;
  tile.elevations.resize(kTerrainTileSampleCount);
  for (int r = 0; r < kTerrainTileGridSize; ++r) {
    for (int c = 0; c < kTerrainTileGridSize; ++c) {
      const int i = r * kTerrainTileGridSize + c;
      tile.elevations[i] =
          (i % 997 == 0)
              ? NAN
              : float(std::round(4000.0 + 800.0 * std::sin(r * 0.11) * std::cos(c * 0.07) + 3.0 * c) / 10.0);
    }
  }
  return tile;
}

void BM_TerrainServerDecode(benchmark::State& state) {
  const QByteArray bytes = encodeTerrainTile(benchTerrainTile());
  for (auto _ : state) {
    auto tile = decodeTerrainTile(bytes);
    benchmark::DoNotOptimize(tile);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_TerrainServerDecode);

void BM_TerrainServerEncode(benchmark::State& state) {
  const TerrainTile tile = benchTerrainTile();
  qsizetype size = 0;
  for (auto _ : state) {
    QByteArray bytes = encodeTerrainTile(tile);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * size);
}
BENCHMARK(BM_TerrainServerEncode);

void BM_TerrainTransferDecompress(benchmark::State& state) {
  const auto frame = compressTerrainTileForTransfer(encodeTerrainTile(benchTerrainTile()));
  if (!frame) {
    state.SkipWithError("the tile did not compress");
    return;
  }
  for (auto _ : state) {
    auto bytes = decompressTerrainTileFromTransfer(*frame);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_TerrainTransferDecompress);

// The floor: zstd's one-shot decompression into a buffer that already exists.
void BM_TerrainTransferBareZstd(benchmark::State& state) {
  const QByteArray tile = encodeTerrainTile(benchTerrainTile());
  const auto frame = compressTerrainTileForTransfer(tile);
  if (!frame) {
    state.SkipWithError("the tile did not compress");
    return;
  }
  QByteArray out(tile.size(), '\0');
  for (auto _ : state) {
    const std::size_t n =
        ZSTD_decompress(out.data(), std::size_t(out.size()), frame->constData(), std::size_t(frame->size()));
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_TerrainTransferBareZstd);

// Lists "dem-bench" at zooms 8..14 and never has sources: the sampling descent starts at 14.
class BenchListingProvider final : public TerrainProvider {
public:
  QString providerId() const override { return QStringLiteral("bench"); }
  QList<TerrainDatasetInfo> datasets() const override {
    return {{"dem-bench", "bench", 30.0, TerrainVerticalDatum::Egm2008, TerrainSurfaceModel::Dsm, 8, 14}};
  }
  bool supportsDataset(const QString& dataset) const override {
    return dataset == QLatin1String("dem-bench");
  }
  bool supportsAddress(const QString&, const TerrainTileAddress& a) const override {
    return a.z >= 8 && a.z <= 14;
  }
  TerrainProviderTileResult fetchTile(const QString&, const TerrainTileAddress&, const QString&,
                                      bool) override {
    return {TerrainProviderFetchStatus::SourceUnavailable, {}, {}, {}};
  }
  TerrainProviderGridResult fetchAnalysisGrid(const TerrainAnalysisGridRequest&, const QString&,
                                              bool) override {
    return {TerrainProviderFetchStatus::SourceUnavailable, {}, {}, {}, {}};
  }
  std::pair<std::int32_t, std::int32_t> upstreamActivity() const override { return {0, 0}; }
  void cancelUpstreamDownloads() override {}
  TerrainSourceDeletionResult deleteSourceData(const QString&, const TerrainGeographicBox&,
                                               const QString&) override {
    return {};
  }
};

// A store over a temporary cache holding the zoom-14 tiles of a 4 x 4 block. Without a provider a
// sample's descent covers every zoom from 30 down (each unserved zoom answers without folders or
// locks); with the listing provider it starts at zoom 14.
struct BenchTerrainStore {
  QTemporaryDir root;
  std::unique_ptr<TerrainData> store;
  static constexpr std::uint32_t kFirstX = 8580;
  static constexpr std::uint32_t kFirstY = 5730;

  explicit BenchTerrainStore(bool listing = false) {
    TerrainData::Config config;
    config.cacheDirectory = root.path();
    std::vector<std::unique_ptr<TerrainProvider>> providers;
    if (listing) {
      providers.push_back(std::make_unique<BenchListingProvider>());
    }
    store = std::make_unique<TerrainData>(config, std::move(providers), TerrainData::Durations{});
    store->initialize();
    TerrainTile tile = benchTerrainTile();
    tile.dataset = QStringLiteral("dem-bench");
    for (float& v : tile.elevations) {
      v = std::isnan(v) ? 400.0f : v;  // every point has data
    }
    for (std::uint32_t dy = 0; dy < 4; ++dy) {
      for (std::uint32_t dx = 0; dx < 4; ++dx) {
        tile.address = {14, kFirstX + dx, kFirstY + dy};
        const QString path = store->normalizedTilePath(tile.dataset, tile.address);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(encodeTerrainTile(tile));
      }
    }
  }
};

void BM_TerrainCacheHit(benchmark::State& state) {
  BenchTerrainStore bench;
  std::uint32_t i = 0;
  for (auto _ : state) {
    const TerrainTileAddress address{14, BenchTerrainStore::kFirstX + (i & 3),
                                     BenchTerrainStore::kFirstY + ((i >> 2) & 3)};
    auto result = bench.store->terrainTile(QStringLiteral("dem-bench"), address, true);
    if (result.status != TerrainTileLookupStatus::Ready) {
      state.SkipWithError("the cached tile was not served");
      break;
    }
    benchmark::DoNotOptimize(result);
    ++i;
  }
}
BENCHMARK(BM_TerrainCacheHit);

// Points inside the cached block; argument 1: a provider lists the dataset's zooms 8..14, 0: the
// descent runs from zoom 30.
void BM_TerrainSampleElevation(benchmark::State& state) {
  BenchTerrainStore bench(state.range(0) != 0);
  const double tileDegrees = 360.0 / 16384.0;
  const double west = BenchTerrainStore::kFirstX * tileDegrees - 180.0;
  const auto latitudeOfRow = [](double row) {
    return std::atan(std::sinh(M_PI * (1.0 - 2.0 * row / 16384.0))) * 180.0 / M_PI;
  };
  const double north = latitudeOfRow(BenchTerrainStore::kFirstY);
  const double south = latitudeOfRow(BenchTerrainStore::kFirstY + 4);
  std::uint32_t i = 0;
  for (auto _ : state) {
    const double u = 0.001 + double((i * 37) % 998) / 1000.0;
    const double v = 0.001 + double((i * 91) % 998) / 1000.0;
    auto result = bench.store->sampleElevation(QStringLiteral("dem-bench"), south + (north - south) * v,
                                               west + 4.0 * tileDegrees * u, std::nullopt, true);
    if (result.status != TerrainElevationLookupStatus::Ready) {
      state.SkipWithError(result.message.toStdString().c_str());
      break;
    }
    benchmark::DoNotOptimize(result);
    ++i;
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(BM_TerrainSampleElevation)->Arg(1)->Arg(0);

}  // namespace
