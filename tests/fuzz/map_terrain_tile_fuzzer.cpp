// Feeds arbitrary bytes to the terrain tile decoder. Nothing may crash; an accepted tile must
// hold the full grid, a valid address and id, at least one sample with data and extremes that
// bound every sample.

#include <velto/map/map_terrain_tile.h>

#include <cmath>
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
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QString error;
  const auto tile = velto::map::decodeMapTerrainTile(bytes, &error);
  check(tile.has_value() == error.isEmpty());
  if (!tile) {
    return 0;
  }
  check(tile->elevations.size() == velto::map::MapTerrainTile::kSampleCount);
  check(velto::map::isValidMapTerrainTileAddress(tile->address));
  check(velto::map::isValidMapTerrainDatasetId(tile->dataset));
  bool anyData = false;
  for (const float elevation : tile->elevations) {
    if (std::isnan(elevation)) {
      continue;
    }
    anyData = true;
    check(elevation >= tile->minimumElevationM && elevation <= tile->maximumElevationM);
  }
  check(anyData);
  return 0;
}
