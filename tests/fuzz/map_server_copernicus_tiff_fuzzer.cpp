// Arbitrary bytes as a GLO-30 cell on disk: opened and checked by the reader, then resampled into a
// zoom-14 and a zoom-10 tile. Nothing may crash; a refused file is a read error with its reason,
// and a produced tile is valid. libtiff's complaints go to the (silenced) log, never to stderr.

#include <velto/map_server/copernicus_raster.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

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
  static QTemporaryDir dir;
  static const bool quiet = [] {
    QLoggingCategory::setFilterRules(QStringLiteral("velto.map_server.copernicus.tiff=false"));
    return true;
  }();
  (void)quiet;
  const server::CopernicusSourceAddress cell{47, 8};
  const QString path = server::copernicusSourceTileCachePath(dir.path(), cell);
  QDir().mkpath(QFileInfo(path).path());
  {
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  // The bytes as downloaded: what the reader makes of them is what is fuzzed.
  if (size > 0) {
    check(server::recordCopernicusSourceCell(path));
  }
  {
    server::CopernicusRasterSet set(dir.path(), false);
    server::CopernicusRaster* raster = set.raster(cell);
    check((raster == nullptr) == (size == 0 || set.hasError()));
    if (raster != nullptr) {
      check(raster->width() > 0 && raster->height() > 0);
      set.sourceGridValue(cell, raster->width(), raster->height(), raster->width() / 2, raster->height() / 2);
    }
  }
  // The provider reads the same file (remote fetching off: nothing is downloaded).
  server::CopernicusTerrainProvider provider(1, 1, 1, QStringLiteral("http://127.0.0.1:9/"));
  for (const server::TerrainTileAddress address :
       {server::TerrainTileAddress{14, 8578, 5729}, server::TerrainTileAddress{10, 536, 358}}) {
    const auto result = provider.fetchTile(server::copernicusDatasetId(), address, dir.path(), false);
    check(result.tile.has_value() == (result.status == server::TerrainProviderFetchStatus::Ready));
    if (result.tile) {
      check(server::isValidTerrainTile(*result.tile));
    } else {
      check(!result.message.isEmpty());
    }
  }
  // Every budget is given back when the calls end.
  check(server::internal::sharedCopernicusDecodedBlockBudget().used() == 0);
  check(server::internal::sharedCopernicusTemporaryDecodeBudget().used() == 0);
  return 0;
}
