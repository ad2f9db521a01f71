// Deleting a provider's cached tiles over a zoom and a range of columns and rows, with the writes
// and downloads under way for them kept from putting them back.

#include <velto/map_server/maptiles.h>

#include <QDir>
#include <QFile>
#include <QtDebug>

namespace velto::map_server {

namespace {

struct TileDeletionRange {
  std::int32_t z = 0;
  std::int64_t n = 1;
  std::int64_t x0 = 0;
  std::int64_t width = 0;
  std::int64_t y0 = 0;
  std::int64_t y1 = 0;

  bool column(std::int64_t x) const {
    if (width >= n) {
      return true;
    }
    const std::int64_t start = ((x0 % n) + n) % n;
    return (((x - start) % n) + n) % n < width;
  }
  bool row(std::int64_t y) const { return y >= y0 && y <= y1; }
  bool matches(const QString& key, const QString& providerId) const {
    QString provider;
    std::int32_t kz = 0;
    std::int32_t kx = 0;
    std::int32_t ky = 0;
    return parseCanonicalTileKey(key, &provider, &kz, &kx, &ky) && provider == providerId && kz == z &&
           row(ky) && kx >= 0 && kx < n && column(kx);
  }
};

}  // namespace

std::int32_t MapTiles::deleteTiles(const QString& providerId, std::int32_t z, std::int32_t x0,
                                   std::int32_t x1, std::int32_t y0, std::int32_t y1) {
  if (x1 < x0 || y1 < y0 || z < 0 || z > 30) {
    return -1;
  }
  const QString dir = providerCachePath(providerId);
  if (dir.isEmpty()) {
    return -1;
  }
  TileDeletionRange range;
  range.z = z;
  range.n = std::int64_t{1} << z;
  range.x0 = x0;
  range.width = std::int64_t{x1} - x0 + 1;
  range.y0 = std::max<std::int64_t>(y0, 0);
  range.y1 = std::min<std::int64_t>(y1, range.n - 1);
  if (range.y1 < range.y0) {
    return 0;
  }
  ++cacheGeneration_;

  QList<std::shared_ptr<CacheWriteState>> writes;
  for (auto it = cacheWriteStates_.cbegin(); it != cacheWriteStates_.cend(); ++it) {
    if (range.matches(it.key(), providerId)) {
      it.value()->writeCanceled.store(true);
      writes.append(it.value());
    }
  }
  for (const auto& write : writes) {
    // Waits for a write of that tile already running.
    const std::lock_guard wait(write->writeMutex);
  }
  {
    const std::lock_guard lock(queueMutex_);
    for (const QSet<QString>* keys : {&activeDownloadKeys_, &queuedDownloadKeys_, &pendingWriteKeys_}) {
      for (const QString& key : *keys) {
        if (range.matches(key, providerId)) {
          discardedDownloadKeys_.insert(key);
        }
      }
    }
  }
  for (const QString& key : memoryCache_.keys()) {
    if (range.matches(key, providerId)) {
      memoryCache_.remove(key);
    }
  }

  QDir zoomDir(QDir(dir).filePath(QString::number(z)));
  if (!zoomDir.exists()) {
    return 0;
  }
  const QStringList patterns{QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.webp")};
  std::int32_t removed = 0;
  for (const QString& name : zoomDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool ok = false;
    const qlonglong x = name.toLongLong(&ok, 10);
    if (!ok || x < 0 || x >= range.n || !range.column(x)) {
      continue;
    }
    QDir columnDir(zoomDir.filePath(name));
    for (const QString& fileName : columnDir.entryList(patterns, QDir::Files)) {
      const qsizetype dot = fileName.lastIndexOf(u'.');
      bool rowOk = false;
      const qlonglong y = fileName.left(dot).toLongLong(&rowOk, 10);
      if (!rowOk || !range.row(y)) {
        continue;
      }
      const QString path = columnDir.filePath(fileName);
      if (!QFile::remove(path)) {
        qWarning() << "Failed to delete cached tile:" << path;
        return -2;
      }
      QFile::remove(path + QStringLiteral(".http.json"));
      permanentKeys_.remove(
          canonicalTileKey(providerId, z, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)));
      ++removed;
    }
    zoomDir.rmdir(name);
  }
  QDir(dir).rmdir(QString::number(z));
  return removed;
}

}  // namespace velto::map_server
