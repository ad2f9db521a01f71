// Feeds arbitrary bytes to the terrain dataset catalogue decoder. Nothing may crash; every
// accepted entry must satisfy the catalogue's rules.

#include <velto/map/map_terrain_dataset.h>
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
  const QByteArray json(reinterpret_cast<const char*>(data), qsizetype(size));
  QString error;
  const auto catalog = velto::map::decodeMapTerrainDatasetCatalog(json, &error);
  if (!catalog) {
    check(!error.isEmpty());
    return 0;
  }
  check(velto::map::isValidMapTerrainDatasetId(catalog->defaultDataset));
  for (const velto::map::MapTerrainDatasetInfo& info : catalog->datasets) {
    check(velto::map::isValidMapTerrainDatasetId(info.dataset));
    check(std::isfinite(info.nominalResolutionM) && info.nominalResolutionM >= 0.0);
    check(info.minimumZoom >= 0 && info.maximumZoom <= 30 && info.minimumZoom <= info.maximumZoom);
    check(catalog->find(info.dataset) != nullptr);
  }
  return 0;
}
