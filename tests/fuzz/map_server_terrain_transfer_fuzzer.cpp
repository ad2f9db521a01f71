// Arbitrary bytes through the zstd transfer decoder and then the tile decoder, as an upstream's
// answer travels. Nothing may crash; a decompressed result is never larger than the largest tile,
// and a success leaves the error text alone.

#include <velto/map_server/terrain_tile.h>
#include <velto/map_server/terrain_transfer.h>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace server = velto::map_server;
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QString error = QStringLiteral("untouched");
  const auto content = server::decompressTerrainTileFromTransfer(bytes, &error);
  if (!content) {
    check(error != QLatin1String("untouched") && !error.isEmpty());
    return 0;
  }
  check(error == QLatin1String("untouched"));
  check(!content->isEmpty() && content->size() <= server::kTerrainTileMaxEncodedBytes);
  const auto tile = server::decodeTerrainTile(*content, &error);
  check(tile.has_value() == error.isEmpty());
  if (tile) {
    const auto again = server::compressTerrainTileForTransfer(*content);
    if (again) {
      check(server::decompressTerrainTileFromTransfer(*again) == *content);
    }
  }
  return 0;
}
