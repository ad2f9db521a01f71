/*
 * Removes cached terrain for one tile range at one zoom, either as normalized tile files on disk
 * or as the source data that providers keep. Both entry points pass the same rejection check
 * first, then clip the rows to the grid, since only columns wrap around the globe. Tile deletion
 * walks the directories that exist and tests each name against the range, while source deletion
 * turns the range into a geographic box for the providers. A failed item does not stop the work:
 * the count keeps growing and the first error message is kept.
 */
#include <velto/map_server/terrain_data.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velto::map_server {

namespace {

// Used only on paths where nothing has been deleted yet, hence the fixed zero count. A failure
// partway through is recorded in the running result instead.
TerrainCacheDeletionResult terrainDeletionFailure(TerrainCacheDeletionStatus status, const QString& message) {
  return {status, 0, message};
}

// Whether column x (0 <= x < n) lies in x0..x1 taken modulo n.
bool terrainColumnInRange(std::int64_t x, std::int64_t x0, std::int64_t x1, std::int64_t n) {
  // 64-bit arithmetic keeps the width from overflowing for extreme int bounds.
  const std::int64_t width = x1 - x0 + 1;
  if (width >= n) {
    return true;
  }
  // The remainder of a negative number is negative in C++, so n is added before the second modulo.
  // With n = 8 and x0..x1 = -2..1, width is 4 and start is 6: column 7 gives offset 1 and matches,
  // column 2 gives offset 4 and does not.
  const std::int64_t start = ((x0 % n) + n) % n;
  return (((x - start) % n) + n) % n < width;
}

// Inverse Web Mercator for the northern edge of a row, in degrees: row 0 gives about 85.05, row n
// / 2 gives 0 and row n about -85.05.
double terrainRowEdgeLatitude(double row, double n) {
  return std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * row / n))) * 180.0 / std::numbers::pi;
}

}  // namespace

QString terrainCacheDeletionStatusId(TerrainCacheDeletionStatus status) {
  switch (status) {
    case TerrainCacheDeletionStatus::Deleted:
      return QStringLiteral("deleted");
    case TerrainCacheDeletionStatus::Disabled:
      return QStringLiteral("disabled");
    case TerrainCacheDeletionStatus::NotInitialized:
      return QStringLiteral("not-initialized");
    case TerrainCacheDeletionStatus::InvalidDataset:
      return QStringLiteral("invalid-dataset");
    case TerrainCacheDeletionStatus::InvalidRange:
      return QStringLiteral("invalid-range");
    default:
      return QStringLiteral("failed");
  }
}

// An empty return means the deletion may go on. Rows and columns outside the grid are not rejected
// here, because the callers clip or wrap them; the zoom limit keeps their tile counts within 2^30.
std::optional<TerrainCacheDeletionResult> TerrainData::rejectCacheDeletion(const QString& dataset, int z,
                                                                           int x0, int x1, int y0,
                                                                           int y1) const {
  if (!config_.enabled) {
    return terrainDeletionFailure(TerrainCacheDeletionStatus::Disabled,
                                  QStringLiteral("Terrain subsystem is disabled"));
  }
  if (!initialized_) {
    return terrainDeletionFailure(TerrainCacheDeletionStatus::NotInitialized,
                                  QStringLiteral("Terrain subsystem is not initialized"));
  }
  if (!isValidTerrainDatasetId(dataset)) {
    return terrainDeletionFailure(TerrainCacheDeletionStatus::InvalidDataset,
                                  QStringLiteral("Invalid terrain dataset identifier"));
  }
  if (x1 < x0 || y1 < y0 || z < 0 || z > 30) {
    return terrainDeletionFailure(TerrainCacheDeletionStatus::InvalidRange,
                                  QStringLiteral("Invalid terrain cache deletion range"));
  }
  return std::nullopt;
}

TerrainCacheDeletionResult TerrainData::deleteNormalizedTiles(const QString& dataset, int z, int x0, int x1,
                                                              int y0, int y1) const {
  if (auto rejected = rejectCacheDeletion(dataset, z, x0, x1, y0, y1)) {
    return *rejected;
  }
  const std::int64_t n = std::int64_t(1) << z;
  // Rows end at the poles, so they are clipped: at zoom 3, rows -2..9 become 0..7. A range wholly
  // off the grid deletes nothing and is not reported as a failure.
  const std::int64_t rowFirst = std::max<std::int64_t>(y0, 0);
  const std::int64_t rowLast = std::min<std::int64_t>(y1, n - 1);
  TerrainCacheDeletionResult result;
  if (rowLast < rowFirst) {
    return result;
  }
  // Tile 0/0 serves only to locate the zoom directory. Taking the parent path twice strips the
  // file name and then the column directory.
  const QString origin = normalizedTilePath(dataset, {z, 0, 0});
  if (origin.isEmpty()) {
    return terrainDeletionFailure(TerrainCacheDeletionStatus::InvalidRange,
                                  QStringLiteral("Invalid terrain cache deletion range"));
  }
  QDir zoomDirectory = QFileInfo(QFileInfo(origin).absolutePath()).absolutePath();
  if (!zoomDirectory.exists()) {
    return result;
  }
  const QString suffix = QLatin1Char('.') + terrainTileFileExtension();
  // Listing what is on disk ties the cost to the cached tiles, not to the requested range, which
  // may span 2^30 columns at zoom 30. Directories whose names are not column numbers of this zoom
  // are left alone.
  for (const QString& columnName : zoomDirectory.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool isNumber = false;
    const qlonglong x = columnName.toLongLong(&isNumber, 10);
    if (!isNumber || x < 0 || x >= n || !terrainColumnInRange(x, x0, x1, n)) {
      continue;
    }
    QDir column(zoomDirectory.filePath(columnName));
    for (const QString& fileName : column.entryList({QLatin1Char('*') + suffix}, QDir::Files)) {
      // The row is the file name without its suffix; names that are not plain numbers are skipped.
      const qlonglong y = fileName.chopped(suffix.size()).toLongLong(&isNumber, 10);
      if (!isNumber || y < rowFirst || y > rowLast) {
        continue;
      }
      const QString path = column.filePath(fileName);
      if (QFile::remove(path)) {
        ++result.deletedCount;
      } else {
        result.status = TerrainCacheDeletionStatus::Failed;
        if (result.message.isEmpty()) {
          result.message = QStringLiteral("Failed to delete normalized terrain tile: %1").arg(path);
        }
      }
    }
    zoomDirectory.rmdir(columnName);  // only when it has become empty
  }
  // QDir::rmdir refuses a directory that still has entries, so the zoom directory goes only once
  // its last column is gone.
  QDir(QFileInfo(zoomDirectory.absolutePath()).absolutePath()).rmdir(zoomDirectory.dirName());
  return result;
}

TerrainCacheDeletionResult TerrainData::deleteSourceData(const QString& dataset, int z, int x0, int x1,
                                                         int y0, int y1) const {
  if (auto rejected = rejectCacheDeletion(dataset, z, x0, x1, y0, y1)) {
    return *rejected;
  }
  // A power of two is exact in a double, so the conversions back to an integer below lose nothing.
  const double n = std::ldexp(1.0, z);
  const std::int64_t rowFirst = std::max<std::int64_t>(y0, 0);
  const std::int64_t rowLast = std::min<std::int64_t>(y1, std::int64_t(n) - 1);
  TerrainCacheDeletionResult result;
  if (rowLast < rowFirst) {
    return result;
  }
  TerrainGeographicBox box;
  if (std::int64_t(x1) - x0 + 1 >= std::int64_t(n)) {
    box.west = -180.0;
    box.east = 180.0;
  } else {
    // Columns are not wrapped here, so the box may reach past 180 degrees: at zoom 2, columns
    // -1..0 give west -270 and east -90.
    box.west = x0 / n * 360.0 - 180.0;
    box.east = (double(x1) + 1.0) / n * 360.0 - 180.0;
  }
  box.north = terrainRowEdgeLatitude(double(rowFirst), n);
  // The southern edge of a row is the northern edge of the next one, hence the added 1.
  box.south = terrainRowEdgeLatitude(double(rowLast) + 1.0, n);
  bool anyProvider = false;
  for (const auto& provider : providers_) {
    if (!provider->supportsDataset(dataset)) {
      continue;
    }
    anyProvider = true;
    const TerrainSourceDeletionResult removed =
        provider->deleteSourceData(dataset, box, paths_.providerCacheDirectory);
    // Added before the success check, so what a provider removed before failing still counts.
    result.deletedCount += removed.deletedCount;
    if (!removed.succeeded) {
      result.status = TerrainCacheDeletionStatus::Failed;
      if (result.message.isEmpty()) {
        result.message = removed.message;
      }
    }
  }
  // Tells a dataset that no provider handles apart from one that simply had nothing to delete.
  if (!anyProvider) {
    return terrainDeletionFailure(TerrainCacheDeletionStatus::InvalidDataset,
                                  QStringLiteral("No terrain provider supports dataset '%1'").arg(dataset));
  }
  return result;
}

}  // namespace velto::map_server
