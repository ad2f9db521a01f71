/*
 * Requests terrain tiles and the dataset catalog from a replaceable transport, decodes tiles on a
 * thread pool and keeps them in a memory cache with a cost limit. A tile key stays pending from
 * the request until its decode finishes or fails, and failures hold back new requests until a
 * backoff time has passed. The generation number rises with each new connection, so work begun
 * under an earlier one is dropped when it reports back. Cache deletions run as batches of requests
 * and end in one finished signal per batch.
 */
#include <velto/map/map_terrain_repository.h>

#include <QLocale>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QThread>

#include <algorithm>

#include "repository_support.h"

namespace velto::map {

namespace {

// Counts four bytes per elevation, two per character of the dataset id and a fixed 96, rounded up
// to whole KiB: 1025 bytes cost 2. The upper clamp matters because QCache refuses an object whose
// cost exceeds its maximum.
int tileCostKiB(const MapTerrainTile& tile) {
  const qint64 bytes = 4 * qint64(tile.elevations.size()) + 2 * qint64(tile.dataset.size()) + 96;
  return int(std::clamp<qint64>((bytes + 1023) / 1024, 1, MapTerrainRepository::kCacheBudgetKiB));
}

// Expects keys of the form built by mapTerrainTileKey. Dataset ids cannot contain a slash, so a
// tile key always splits into six parts.
bool terrainKeyInsideRange(const QString& key, const QString& dataset,
                           const MapTerrainCacheDeletionRange& range) {
  const QStringList parts = key.split(u'/');
  if (parts.size() != 6 || parts[0] != QLatin1String("terrain") || parts[2] != dataset) {
    return false;
  }
  bool okZ = false;
  bool okX = false;
  bool okY = false;
  const int z = parts[3].toInt(&okZ);
  const qint64 x = parts[4].toLongLong(&okX);
  const qint64 y = parts[5].toLongLong(&okY);
  if (!okZ || !okX || !okY || z != range.zoom || z < 0 || z > 30 || y < range.minY || y > range.maxY) {
    return false;
  }
  const std::int64_t n = std::int64_t(1) << z;
  const std::int64_t width = std::int64_t(range.maxX) - range.minX + 1;
  // X wraps around the globe, so a range may cross the edge of the map. At zoom 3 there are 8
  // columns; minX 6 and maxX 9 give a width of 4, covering columns 6, 7, 0 and 1. For x = 1 the
  // offset from 6 is -5, which wraps to 3 and is inside; x = 2 gives 4 and is outside. A width of
  // 8 or more covers every column.
  return width >= n || detail::nonNegativeMod(x - detail::nonNegativeMod(range.minX, n), n) < width;
}

}  // namespace

// Uses about half the threads, between one and four: 3 gives 1, 6 gives 3, and 10 or more gives 4.
int MapTerrainRepository::decodeThreadCountFor(int idealThreadCount) {
  if (idealThreadCount <= 3) {
    return 1;
  }
  if (idealThreadCount <= 9) {
    return idealThreadCount / 2;
  }
  return 4;
}

MapTerrainRepository::MapTerrainRepository(const MapServerTransport& transport, QObject* parent,
                                           MapClock* clock)
    : QObject(parent), factory_(transport.factory), clock_(clock != nullptr ? clock : MapClock::system()) {
  decodePool_.setMaxThreadCount(decodeThreadCountFor(QThread::idealThreadCount()));
  decodePool_.setExpiryTimeout(30000);
  tileCache_.setMaxCost(kCacheBudgetKiB);
  initServerMapInterface();
}

MapTerrainRepository::~MapTerrainRepository() {
  // Decode jobs capture this, so queued ones are dropped and running ones are waited for before
  // the members go away.
  decodePool_.clear();
  decodePool_.waitForDone();
}

// The cache owns the tile. The pointer must not be kept across a later insert or deletion, since
// either can destroy the object.
const MapTerrainTile* MapTerrainRepository::tile(const QString& key) const {
  return tileCache_.object(key);
}

const MapTerrainTile* MapTerrainRepository::tile(const QString& dataset, int z, std::uint32_t x,
                                                 std::uint32_t y) const {
  const QString key = mapTerrainTileKey(dataset, {z, x, y});
  return key.isEmpty() ? nullptr : tile(key);
}

const MapTerrainDatasetInfo* MapTerrainRepository::activeDataset() const {
  return activeDataset_ ? &*activeDataset_ : nullptr;
}

void MapTerrainRepository::clearActiveDataset() {
  if (activeDataset_) {
    activeDataset_.reset();
    emit signalTerrainDatasetChanged();
  }
}

// Used for the first connection and for each later one. It resets the pending requests, failures,
// deletions and active dataset, but leaves the tiles already in tileCache_.
void MapTerrainRepository::initServerMapInterface() {
  if (transport_ != nullptr) {
    // Disconnecting first keeps late signals of the old transport from being matched against
    // requests made through the new one. The object itself is deleted later from the event loop,
    // so it outlives a call made from one of its own signals.
    transport_->disconnect(this);
    transport_->deleteLater();
    transport_ = nullptr;
  }
  // Listeners are told while transport_ is still null, so a deletion they start from that signal
  // is turned down at once instead of going to the old server.
  abortTerrainDeletions(
      QStringLiteral("The map server connection changed before the terrain cache deletion finished"));
  // Makes running decodes and scheduled catalog retries of the old connection discard their
  // results.
  ++generation_;
  pendingKeys_.clear();
  pendingRequests_.clear();
  failures_.clear();
  catalogFailureCount_ = 0;
  clearActiveDataset();
  if (factory_) {
    transport_ = factory_(this);
  }
  if (transport_ == nullptr) {
    return;
  }
  connect(transport_, &InterfaceServerMap::signalTerrainTileDataReceived, this,
          &MapTerrainRepository::terrainDataReceived);
  connect(transport_, &InterfaceServerMap::signalTerrainTileFailed, this,
          &MapTerrainRepository::terrainFailed);
  connect(transport_, &InterfaceServerMap::signalTerrainUpstreamActivity, this,
          &MapTerrainRepository::signalUpstreamActivityChanged);
  connect(transport_, &InterfaceServerMap::signalUpstreamControlError, this,
          &MapTerrainRepository::signalUpstreamControlError);
  connect(transport_, &InterfaceServerMap::signalTerrainDatasetsReceived, this,
          &MapTerrainRepository::datasetCatalogReceived);
  connect(transport_, &InterfaceServerMap::signalTerrainDatasetsFailed, this,
          &MapTerrainRepository::datasetCatalogFailed);
  connect(
      transport_, &InterfaceServerMap::signalTerrainCacheDeleted, this,
      [this](quint64 requestId, qint32 count) { finishTerrainDeletionRequest(requestId, count, QString()); });
  connect(transport_, &InterfaceServerMap::signalTerrainCacheDeletionFailed, this,
          [this](quint64 requestId, const QString& error) {
            finishTerrainDeletionRequest(
                requestId, 0, error.isEmpty() ? QStringLiteral("Terrain cache deletion failed") : error);
          });
  transport_->requestTerrainDatasets();
}

// The result arrives by signal. An invalid address is reported with an empty key, since no key can
// be built for it.
void MapTerrainRepository::requestTile(const QString& dataset, int z, std::uint32_t x, std::uint32_t y) {
  const MapTerrainTileAddress address{z, x, y};
  const QString key = mapTerrainTileKey(dataset, address);
  const QString endpoint = mapTerrainTileEndpoint(dataset, address);
  if (key.isEmpty() || endpoint.isEmpty()) {
    emit signalTerrainTileFailed(QString(), QStringLiteral("Invalid terrain dataset or XYZ address"));
    return;
  }
  // These cases return without a signal; a caller that needs a cached tile reads it through
  // tile().
  if (tileCache_.contains(key) || pendingKeys_.contains(key) || transport_ == nullptr) {
    return;
  }
  // Still within the backoff time. signalTerrainTileRetryReady tells listeners when asking again
  // makes sense.
  if (const auto failure = failures_.constFind(key);
      failure != failures_.constEnd() && clock_->nowMs() < failure->retryAtMs) {
    return;
  }
  pendingKeys_.insert(key);
  // The requested dataset and address are kept so that the decoded tile can be compared with them.
  pendingRequests_.insert(key, {dataset, address, generation_});
  transport_->requestTerrainTile(endpoint, key);
}

void MapTerrainRepository::requestDatasetCatalog() {
  if (transport_ != nullptr) {
    transport_->requestTerrainDatasets();
  }
}

void MapTerrainRepository::requestUpstreamActivity() {
  if (transport_ != nullptr) {
    transport_->requestTerrainUpstreamActivity();
  }
}

void MapTerrainRepository::cancelUpstreamDownloads() {
  if (transport_ != nullptr) {
    transport_->cancelTerrainUpstreamDownloads();
  }
}

void MapTerrainRepository::terrainDataReceived(const QString& key, const QByteArray& bytes) {
  const auto request = pendingRequests_.constFind(key);
  // A reply whose key is no longer pending is ignored, for instance after invalidateTiles removed
  // it.
  if (!pendingKeys_.contains(key) || request == pendingRequests_.constEnd()) {
    return;
  }
  if (bytes.isEmpty()) {
    terrainFailed(key, QStringLiteral("Terrain response is empty"));
    return;
  }
  // Copied here because generation_ and the request table belong to this object's thread and must
  // not be read from the worker.
  const std::uint64_t generation = request->generation;
  // The worker touches only its captured copies and queues the result back to this object's
  // thread. The key stays pending meanwhile, so repeated requests for it are not sent.
  decodePool_.start([this, key, bytes, generation] {
    QString error;
    std::optional<MapTerrainTile> tile = decodeMapTerrainTile(bytes, &error);
    QMetaObject::invokeMethod(
        this,
        [this, key, generation, tile = std::move(tile), error] {
          finishTerrainDecode(key, generation, tile, error);
        },
        Qt::QueuedConnection);
  });
}

void MapTerrainRepository::finishTerrainDecode(const QString& key, std::uint64_t generation,
                                               const std::optional<MapTerrainTile>& tile,
                                               const QString& error) {
  // Checked before the key, because the same key may be pending again under the new connection and
  // must not be completed by an old decode.
  if (generation != generation_) {
    return;
  }
  const auto request = pendingRequests_.constFind(key);
  if (!pendingKeys_.contains(key) || request == pendingRequests_.constEnd()) {
    return;
  }
  if (!tile) {
    terrainFailed(key, error.isEmpty() ? QStringLiteral("Terrain tile decoding failed") : error);
    return;
  }
  // A tile can be well formed and still be the wrong one; without this check it would be cached
  // under a key that does not describe it.
  if (tile->dataset != request->dataset || !(tile->address == request->address)) {
    terrainFailed(key,
                  QStringLiteral("Terrain tile embedded dataset/XYZ metadata does not match the request"));
    return;
  }
  // Ends the pending state before any signal is emitted, so a slot may request the key again. The
  // request iterator must not be used after this.
  pendingKeys_.remove(key);
  pendingRequests_.remove(key);
  // QCache takes ownership of the new tile, and deletes it itself when the insert is refused.
  if (tileCache_.insert(key, new MapTerrainTile(*tile), tileCostKiB(*tile))) {
    failures_.remove(key);
    emit signalTerrainTileAvailable(key);
  } else {
    terrainFailed(key, QStringLiteral("Failed to insert terrain tile into memory cache"));
  }
}

// Records the failure and signals when a retry is due, but does not send one itself. The entry
// survives until a success or a deletion removes it, so consecutive failures raise the attempt
// number, which stops at 6.
void MapTerrainRepository::terrainFailed(const QString& key, const QString& error) {
  pendingKeys_.remove(key);
  pendingRequests_.remove(key);
  const auto previous = failures_.constFind(key);
  const int attempts = previous == failures_.constEnd() ? 1 : std::min(previous->attempts + 1, 6);
  const int delay = detail::backoffDelayMs(attempts);
  const std::int64_t retryAtMs = clock_->nowMs() + delay;
  failures_.insert(key, {attempts, retryAtMs});
  qWarning().noquote() << "Terrain tile request failed:" << key << error;
  emit signalTerrainTileFailed(key, error);
  clock_->singleShot(delay, this, [this, key, retryAtMs] {
    const auto failure = failures_.constFind(key);
    // The retry time identifies the failure this timer was started for. If the entry is gone or a
    // newer failure replaced it, the old timer stays silent.
    if (failure != failures_.constEnd() && failure->retryAtMs == retryAtMs) {
      emit signalTerrainTileRetryReady(key);
    }
  });
}

void MapTerrainRepository::datasetCatalogReceived(const QByteArray& json) {
  QString error;
  const std::optional<MapTerrainDatasetCatalog> catalog = decodeMapTerrainDatasetCatalog(json, &error);
  if (!catalog) {
    datasetCatalogFailed(error);
    return;
  }
  // The decode succeeded, so this text only reports skipped entries and the catalog is still used.
  if (!error.isEmpty()) {
    qWarning().noquote() << error;
  }
  catalogFailureCount_ = 0;
  const MapTerrainDatasetInfo* info = catalog->find(catalog->defaultDataset);
  if (info == nullptr) {
    qWarning().noquote()
        << QStringLiteral(
               "Terrain service describes no dataset %1 (its default); drawing the globe without "
               "relief")
               .arg(catalog->defaultDataset);
    // A catalog without its default dataset counts as an answer, not as a failure, so no retry is
    // scheduled.
    clearActiveDataset();
    return;
  }
  qInfo().noquote() << QStringLiteral("Terrain dataset %1: %2 m nominal resolution, zoom %3 to %4")
                           .arg(info->dataset, QString::number(info->nominalResolutionM, 'g',
                                                               QLocale::FloatingPointShortest))
                           .arg(info->minimumZoom)
                           .arg(info->maximumZoom);
  // Copied, because info points into the local catalog. The change signal follows even when the
  // same dataset arrives again.
  activeDataset_ = *info;
  emit signalTerrainDatasetChanged();
}

void MapTerrainRepository::datasetCatalogFailed(const QString& error) {
  catalogFailureCount_ = std::min(catalogFailureCount_ + 1, 6);
  qWarning().noquote() << "Terrain dataset catalog request failed:" << error;
  const std::uint64_t generation = generation_;
  clock_->singleShot(detail::backoffDelayMs(catalogFailureCount_), this, [this, generation] {
    // A retry is sent only if the connection is the same and no dataset is active. A failed
    // refresh therefore leaves the current dataset in use without further attempts.
    if (generation == generation_ && !activeDataset_ && transport_ != nullptr) {
      transport_->requestTerrainDatasets();
    }
  });
}

// Starts one batch and reports its outcome through signalTerrainCacheDeletionFinished. Ranges with
// an invalid zoom or reversed bounds are dropped silently; if nothing is left to delete, the batch
// finishes at once with zero counts and no error.
void MapTerrainRepository::deleteCache(const QString& dataset,
                                       const QList<MapTerrainCacheDeletionRange>& ranges,
                                       const std::optional<MapTerrainCacheDeletionRange>& sourceRange) {
  if (transport_ == nullptr || !isValidMapTerrainDatasetId(dataset)) {
    emit signalTerrainCacheDeletionFinished(0, 0, QStringLiteral("No terrain service is available"));
    return;
  }
  const std::uint64_t batchId = nextBatchId_++;
  TerrainDeletionBatch batch;
  batch.dataset = dataset;
  batch.hasSource = sourceRange.has_value();
  QList<TerrainDeletionRequest> cacheRequests;
  for (const MapTerrainCacheDeletionRange& range : ranges) {
    if (range.zoom >= 0 && range.zoom <= 30 && range.minX <= range.maxX && range.minY <= range.maxY) {
      cacheRequests.append({batchId, MapTerrainCacheDeletionScope::Cache, range});
    }
  }
  if (cacheRequests.isEmpty() && !sourceRange) {
    emit signalTerrainCacheDeletionFinished(0, 0, QString());
    return;
  }
  // Counts the deferred requests too: one source range and two cache ranges give 3, so the batch
  // cannot finish after the source reply alone.
  batch.remaining = int(cacheRequests.size()) + (sourceRange ? 1 : 0);
  QList<TerrainDeletionRequest> sendNow;
  if (sourceRange) {
    // With a source range, the cache requests wait until the source reply has arrived.
    batch.deferred = cacheRequests;
    sendNow.append({batchId, MapTerrainCacheDeletionScope::Source, *sourceRange});
  } else {
    sendNow = cacheRequests;
  }
  // Stored before anything is sent, so a reply delivered during the send already finds its batch.
  deletionBatches_.insert(batchId, batch);
  for (const TerrainDeletionRequest& request : std::as_const(sendNow)) {
    sendTerrainDeletionRequest(dataset, request);
  }
}

void MapTerrainRepository::sendTerrainDeletionRequest(const QString& dataset,
                                                      const TerrainDeletionRequest& request) {
  if (transport_ == nullptr) {
    return;
  }
  // Tiles in memory are dropped before the server is asked, so they disappear even if the request
  // then fails.
  if (request.scope == MapTerrainCacheDeletionScope::Cache && invalidateTiles(dataset, request.range)) {
    emit signalTerrainTilesDeleted();
  }
  const std::uint64_t requestId = nextRequestId_++;
  // Registered before the transport call, since finishTerrainDeletionRequest ignores ids it does
  // not know.
  deletionRequests_.insert(requestId, request);
  const MapTerrainCacheDeletionRange& r = request.range;
  transport_->deleteTerrainCache(requestId, request.scope, dataset, r.zoom, r.minX, r.maxX, r.minY, r.maxY);
}

// Handles success and failure replies alike. An unknown id, such as one cleared by
// abortTerrainDeletions, is ignored.
void MapTerrainRepository::finishTerrainDeletionRequest(std::uint64_t requestId, int count,
                                                        const QString& error) {
  const auto found = deletionRequests_.find(requestId);
  if (found == deletionRequests_.end()) {
    return;
  }
  const TerrainDeletionRequest request = *found;
  deletionRequests_.erase(found);
  const auto batchIt = deletionBatches_.find(request.batchId);
  if (batchIt == deletionBatches_.end()) {
    return;
  }
  TerrainDeletionBatch& batch = *batchIt;
  if (!error.isEmpty()) {
    qWarning().noquote() << QStringLiteral("Terrain cache deletion failed: %1").arg(error);
    // The first error of a batch is the one reported at its end; later ones are only logged.
    if (batch.error.isEmpty()) {
      batch.error = error;
    }
  }
  if (request.scope == MapTerrainCacheDeletionScope::Source) {
    if (error.isEmpty()) {
      // A negative count means the number is unknown, which makes the total for the whole batch
      // unknown.
      if (count < 0) {
        batch.deletedSourceFilesKnown = false;
      } else {
        batch.deletedSourceFiles += count;
      }
    }
    --batch.remaining;
    if (!batch.deferred.isEmpty()) {
      // The list is moved out and the dataset copied because sending can emit signals and change
      // the batch table. The deferred requests go out even if the source deletion failed, and
      // their replies finish the batch.
      const QList<TerrainDeletionRequest> deferred = std::exchange(batch.deferred, {});
      const QString dataset = batch.dataset;
      for (const TerrainDeletionRequest& next : deferred) {
        sendTerrainDeletionRequest(dataset, next);
      }
      return;
    }
  } else {
    if (error.isEmpty()) {
      if (count < 0) {
        batch.deletedTilesKnown = false;
      } else {
        batch.deletedTiles += count;
      }
      if (invalidateTiles(batch.dataset, request.range)) {
        emit signalTerrainTilesDeleted();
      }
    }
    --batch.remaining;
  }
  // Handlers above may have run re-entrantly; look the batch up again.
  const auto again = deletionBatches_.find(request.batchId);
  if (again == deletionBatches_.end() || again->remaining > 0) {
    return;
  }
  const TerrainDeletionBatch done = *again;
  deletionBatches_.erase(again);
  // Unknown totals are reported as -1, while a batch without a source range reports 0 source
  // files.
  const int tiles = done.deletedTilesKnown ? done.deletedTiles : -1;
  const int sourceFiles = !done.hasSource ? 0 : (done.deletedSourceFilesKnown ? done.deletedSourceFiles : -1);
  emit signalTerrainCacheDeletionFinished(tiles, sourceFiles, done.error);
}

// Also forgets failures, so the keys can be requested without waiting, and pending requests, so
// their late replies are ignored. The result is true only if a cached tile was removed.
bool MapTerrainRepository::invalidateTiles(const QString& dataset,
                                           const MapTerrainCacheDeletionRange& range) {
  bool removed = false;
  // keys() returns a separate list, so removing entries does not disturb this loop.
  for (const QString& key : tileCache_.keys()) {
    if (terrainKeyInsideRange(key, dataset, range)) {
      // The removal comes first in the expression; the other way round, it would be skipped after
      // the first hit.
      removed = tileCache_.remove(key) || removed;
    }
  }
  for (auto it = failures_.begin(); it != failures_.end();) {
    it = terrainKeyInsideRange(it.key(), dataset, range) ? failures_.erase(it) : std::next(it);
  }
  for (auto it = pendingKeys_.begin(); it != pendingKeys_.end();) {
    if (terrainKeyInsideRange(*it, dataset, range)) {
      pendingRequests_.remove(*it);
      it = pendingKeys_.erase(it);
    } else {
      ++it;
    }
  }
  return removed;
}

void MapTerrainRepository::abortTerrainDeletions(const QString& message) {
  if (deletionBatches_.isEmpty()) {
    deletionRequests_.clear();
    return;
  }
  // The table is emptied before any signal, so a slot that starts a new deletion does not alter
  // the batches being walked here.
  const QHash<std::uint64_t, TerrainDeletionBatch> batches = std::exchange(deletionBatches_, {});
  deletionRequests_.clear();
  for (const TerrainDeletionBatch& batch : batches) {
    emit signalTerrainCacheDeletionFinished(batch.deletedTiles, batch.deletedSourceFiles, message);
  }
}

}  // namespace velto::map
