// Speed of the terrain service's tile codec on one thread (bytes of encoded tile per second) and
// of the zstd transfer decoder against a bare ZSTD_decompress of the same frame.

#include <velto/map_server/terrain_tile.h>
#include <velto/map_server/terrain_transfer.h>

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

}  // namespace
