// The download queue of the tile service: limits, joins, fallback over the sources, background
// cache writes and the cancellation of everything under way.

#include <velto/map_server/maptiles.h>

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QtDebug>

#include <algorithm>

namespace velto::map_server {

namespace {

constexpr int kOriginDownloadLimit = 6;
constexpr int kPendingWriteLimit = 64;
constexpr std::int64_t kPendingWriteByteBudget = 67108864;

// A network error text names the URL it failed on; the log shows it without query and fragment.
QString tileErrorForLog(QString error, const QString& url) {
  const QString shown = tileUrlForLog(url);
  for (const QString& form : {url, QUrl(url).toString(), QUrl(url).toDisplayString()}) {
    if (!form.isEmpty() && form != shown) {
      error.replace(form, shown);
    }
  }
  return error;
}

}  // namespace

bool MapTiles::canStartDownloadLocked(const QueuedDownload& download) const {
  return activeDownloadKeys_.size() < maxActiveDownloads_ &&
         originActiveCounts_.value(downloadOrigin(download.currentUrl)) < kOriginDownloadLimit;
}

void MapTiles::markDownloadStartedLocked(const QueuedDownload& download) {
  activeDownloadKeys_.insert(download.tileKey);
  ++originActiveCounts_[downloadOrigin(download.currentUrl)];
}

void MapTiles::markDownloadFinishedLocked(const QueuedDownload& download) {
  activeDownloadKeys_.remove(download.tileKey);
  downloadUpstreamNames_.remove(download.tileKey);
  const QString origin = downloadOrigin(download.currentUrl);
  const auto it = originActiveCounts_.find(origin);
  if (it != originActiveCounts_.end() && --*it <= 0) {
    originActiveCounts_.erase(it);
  }
}

void MapTiles::moveDownloadOriginLocked(const QString& fromUrl, const QString& toUrl) {
  const QString from = downloadOrigin(fromUrl);
  const QString to = downloadOrigin(toUrl);
  if (from == to) {
    return;
  }
  const auto it = originActiveCounts_.find(from);
  if (it != originActiveCounts_.end() && --*it <= 0) {
    originActiveCounts_.erase(it);
  }
  ++originActiveCounts_[to];
}

QStringList MapTiles::takeResponseKeysLocked(const QueuedDownload& download) {
  QStringList keys;
  if (!download.responseKey.isEmpty()) {
    keys.append(download.responseKey);
  }
  for (const QString& joined : joinedResponseKeys_.take(download.tileKey)) {
    if (!keys.contains(joined)) {
      keys.append(joined);
    }
  }
  return keys;
}

MapTiles::UpstreamActivity MapTiles::upstreamActivity() const {
  const std::lock_guard lock(queueMutex_);
  return {static_cast<std::int32_t>(activeDownloadKeys_.size()),
          static_cast<std::int32_t>(downloadQueue_.size())};
}

void MapTiles::emitActivity() {
  const UpstreamActivity activity = upstreamActivity();
  emit upstreamActivityChanged(activity.active, activity.queued);
}

bool MapTiles::tileDownloadInProgress(const QString& providerId, std::int32_t z, std::int32_t x,
                                      std::int32_t y) const {
  if (z < 0 || z > 30) {
    return false;
  }
  const std::int64_t n = std::int64_t{1} << z;
  const QString key = canonicalTileKey(providerId, z, static_cast<std::int32_t>(((x % n) + n) % n), y);
  const std::lock_guard lock(queueMutex_);
  return activeDownloadKeys_.contains(key) || queuedDownloadKeys_.contains(key);
}

std::int32_t MapTiles::scheduleMapTileDownload(const QueuedDownload& download) {
  std::unique_lock lock(queueMutex_);
  if (activeDownloadKeys_.contains(download.tileKey) || queuedDownloadKeys_.contains(download.tileKey)) {
    const QString upstream = downloadUpstreamNames_.value(download.tileKey);
    if (!upstream.isEmpty() &&
        cascadeHealth_.refusesJoin(upstream, cascadeTraceIds(download.cascadeVisited), cascadeInstanceId_)) {
      return 2;
    }
    QStringList& joined = joinedResponseKeys_[download.tileKey];
    if (!download.responseKey.isEmpty() && !joined.contains(download.responseKey)) {
      joined.append(download.responseKey);
    }
    return 0;
  }
  if (canStartDownloadLocked(download)) {
    markDownloadStartedLocked(download);
    downloadUpstreamNames_.insert(download.tileKey, download.sources.front().upstreamName);
    lock.unlock();
    attemptMapTileDownload(download, 0);
    emitActivity();
    return 0;
  }
  if (downloadQueue_.size() >= maxQueuedDownloads_) {
    return 1;
  }
  downloadQueue_.append(download);
  downloadQueueOrigins_.append(downloadOrigin(download.currentUrl));
  queuedDownloadKeys_.insert(download.tileKey);
  downloadUpstreamNames_.insert(download.tileKey, download.sources.front().upstreamName);
  lock.unlock();
  emitActivity();
  return 0;
}

void MapTiles::startQueuedDownloads() {
  QList<QueuedDownload> starting;
  {
    const std::lock_guard lock(queueMutex_);
    while (activeDownloadKeys_.size() < maxActiveDownloads_ && !downloadQueue_.isEmpty()) {
      const auto next = std::find_if(
          downloadQueueOrigins_.cbegin(), downloadQueueOrigins_.cend(),
          [this](const QString& origin) { return originActiveCounts_.value(origin) < kOriginDownloadLimit; });
      if (next == downloadQueueOrigins_.cend()) {
        break;
      }
      const qsizetype index = next - downloadQueueOrigins_.cbegin();
      QueuedDownload download = downloadQueue_.takeAt(index);
      downloadQueueOrigins_.removeAt(index);
      queuedDownloadKeys_.remove(download.tileKey);
      markDownloadStartedLocked(download);
      starting.append(download);
    }
  }
  for (const QueuedDownload& download : starting) {
    attemptMapTileDownload(download, 0);
  }
}

void MapTiles::attemptMapTileDownload(const QueuedDownload& download, int sourceIndex) {
  const DownloadSource& source = download.sources.at(sourceIndex);
  QNetworkAccessManager* manager =
      source.viaTunnel ? tunnelNetworkManager(source.proxy) : directNetworkManager_;
  auto* client = new TileHttpClient(manager, source.sourceUrl, this);
  client->setTimes(clientTimes_);
  if (source.isCascade) {
    client->configureCascade(source.apiKey, download.rasterSource, download.cascadeVisited,
                             cascade_.poorInternetMode, cascade_.jpegQuality);
  }
  {
    const std::lock_guard lock(queueMutex_);
    runningClients_.insert(download.tileKey, client);
    downloadUpstreamNames_.insert(download.tileKey, source.upstreamName);
  }
  connect(client, &TileHttpClient::requestFinished, this,
          [this, download, sourceIndex, client](const QByteArray& data, bool mayStore) {
            handleDelivery(download, sourceIndex, client, data, mayStore);
          });
  connect(client, &TileHttpClient::requestError, this,
          [this, download, sourceIndex, client](TileHttpClient::RequestFailureReason reason,
                                                const QString& error) {
            handleFailure(download, sourceIndex, client, reason, error);
          });
  client->get(QString());
}

void MapTiles::handleDelivery(const QueuedDownload& download, int sourceIndex, TileHttpClient* client,
                              const QByteArray& data, bool mayStore) {
  const DownloadSource& source = download.sources.at(sourceIndex);
  if (source.isCascade) {
    cascadeHealth_.recordAnswered(source.upstreamName, client->responderInstanceId(), nowMs());
  } else {
    const QString origin = downloadOrigin(source.sourceUrl);
    directOriginHealth_.recordAnswered(origin, QByteArray(), nowMs());
    unreachableOriginsReported_.remove(origin);
  }
  bool discarded = false;
  QStringList keys;
  {
    const std::lock_guard lock(queueMutex_);
    markDownloadFinishedLocked(download);
    runningClients_.remove(download.tileKey);
    discarded = discardedDownloadKeys_.remove(download.tileKey);
    keys = takeResponseKeysLocked(download);
  }
  client->deleteLater();
  startQueuedDownloads();
  emitActivity();
  const auto answer = [this, keys, data] {
    for (const QString& key : keys) {
      emit tileReady(key, data);
    }
  };
  if (!mayStore || discarded) {
    answer();
    return;
  }
  if (pendingWriteCount_ >= kPendingWriteLimit ||
      data.size() > kPendingWriteByteBudget - pendingWriteBytes_) {
    qWarning() << "Tile cache write capacity exhausted:" << download.cachePath;
    answer();
    return;
  }
  insertIntoMemory(download.tileKey, data);
  ++pendingWriteCount_;
  pendingWriteBytes_ += data.size();
  pendingWriteKeys_.insert(download.tileKey);
  auto state = std::make_shared<CacheWriteState>();
  cacheWriteStates_.insert(download.tileKey, state);
  auto* watcher = new QFutureWatcher<bool>(this);
  const QString tileKey = download.tileKey;
  const QString cachePath = download.cachePath;
  const qsizetype size = data.size();
  connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher, tileKey, cachePath, size, answer] {
    --pendingWriteCount_;
    pendingWriteBytes_ -= size;
    pendingWriteKeys_.remove(tileKey);
    cacheWriteStates_.remove(tileKey);
    {
      const std::lock_guard lock(queueMutex_);
      discardedDownloadKeys_.remove(tileKey);
    }
    if (!watcher->result()) {
      qWarning() << "Tile cache persistence failed:" << cachePath;
    }
    answer();
    watcher->deleteLater();
  });
  watcher->setFuture(QtConcurrent::run(&cacheWritePool_, [data, cachePath, state, root = cacheRoot_] {
    const std::lock_guard lock(state->writeMutex);
    return state->writeCanceled.load() ? true : saveMapTile(data, cachePath, root);
  }));
}

void MapTiles::handleFailure(const QueuedDownload& download, int sourceIndex, TileHttpClient* client,
                             TileHttpClient::RequestFailureReason reason, const QString& error) {
  using Reason = TileHttpClient::RequestFailureReason;
  const DownloadSource& source = download.sources.at(sourceIndex);
  const QString logged = tileErrorForLog(error, source.sourceUrl);
  if (reason == Reason::Timeout) {
    qWarning() << "Tile request timed out:" << download.responseKey << logged;
  } else if (reason != Reason::Cancelled) {
    qWarning() << "Tile request failed:" << download.responseKey << logged;
  }
  const bool mayFallBack = reason != Reason::Cancelled;
  if (mayFallBack && source.isCascade) {
    if (client->responderIdentified()) {
      cascadeHealth_.recordAnswered(source.upstreamName, client->responderInstanceId(), nowMs());
    } else if (reason == Reason::TransientError || reason == Reason::Timeout) {
      cascadeHealth_.recordUnreachable(source.upstreamName, error, nowMs());
    }
  }
  if (mayFallBack && !source.isCascade) {
    const QString origin = downloadOrigin(source.sourceUrl);
    if (client->httpStatusReceived()) {
      directOriginHealth_.recordAnswered(origin, QByteArray(), nowMs());
      unreachableOriginsReported_.remove(origin);
    } else {
      directOriginHealth_.recordUnreachable(origin, error, nowMs());
      if (!unreachableOriginsReported_.contains(origin)) {
        unreachableOriginsReported_.insert(origin);
        emit directOriginUnreachable(downloadOriginLabel(source.sourceUrl),
                                     tileErrorForLog(error, source.sourceUrl));
      }
    }
  }
  bool discarded = false;
  {
    const std::lock_guard lock(queueMutex_);
    discarded = discardedDownloadKeys_.contains(download.tileKey);
    if (runningClients_.value(download.tileKey) == client) {
      runningClients_.remove(download.tileKey);
    }
  }
  client->deleteLater();
  const int next = sourceIndex + 1;
  if (!discarded && mayFallBack && next < download.sources.size()) {
    QueuedDownload moved = download;
    moved.currentUrl = download.sources.at(next).sourceUrl;
    {
      const std::lock_guard lock(queueMutex_);
      moveDownloadOriginLocked(download.currentUrl, moved.currentUrl);
    }
    attemptMapTileDownload(moved, next);
    return;
  }
  QStringList keys;
  {
    const std::lock_guard lock(queueMutex_);
    markDownloadFinishedLocked(download);
    discardedDownloadKeys_.remove(download.tileKey);
    keys = takeResponseKeysLocked(download);
  }
  const TileFailureReason mapped = reason == Reason::Timeout     ? TileFailureReason::Timeout
                                   : reason == Reason::Cancelled ? TileFailureReason::Cancelled
                                                                 : TileFailureReason::UpstreamError;
  for (const QString& key : keys) {
    emit tileFailed(key, mapped);
  }
  startQueuedDownloads();
  emitActivity();
}

void MapTiles::cancelUpstreamDownloads() {
  QList<TileHttpClient*> clients;
  QStringList keys;
  {
    const std::lock_guard lock(queueMutex_);
    clients = runningClients_.values();
    while (!downloadQueue_.isEmpty()) {
      const QueuedDownload download = downloadQueue_.takeFirst();
      downloadUpstreamNames_.remove(download.tileKey);
      keys += takeResponseKeysLocked(download);
      discardedDownloadKeys_.remove(download.tileKey);
    }
    downloadQueueOrigins_.clear();
    queuedDownloadKeys_.clear();
  }
  for (const QString& key : keys) {
    emit tileFailed(key, TileFailureReason::Cancelled);
  }
  for (TileHttpClient* client : clients) {
    client->cancel();
  }
  emitActivity();
}

}  // namespace velto::map_server
