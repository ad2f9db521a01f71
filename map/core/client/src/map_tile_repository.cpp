/*
 * Keeps decoded map tiles in a cost-limited cache and fetches absent ones through a replaceable
 * transport. A request waits in a queue, goes out from a short timer when a slot is free, is
 * decoded on a thread pool and is stored back on the object's own thread. A key stays in
 * outstandingKeys_ from queueing until decoding or failure ends, which stops duplicate work and
 * marks late answers as unwanted. Failures wait out a growing delay, and deletions block their
 * tiles until the transport answers. Replacing the transport raises generation_, so decodes begun
 * before it are dropped.
 */
#include <velto/map/map_image_conversion.h>
#include <velto/map/map_render_diagnostics.h>
#include <velto/map/map_tile_repository.h>

#include <QLoggingCategory>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include "repository_support.h"

namespace velto::map {

namespace {

// Caps the stored count, and with it the shift in backoffDelayMs: the waits are 1, 2, 4, 8, 16 and
// then 30 s, since 1000 << 5 = 32000 is cut to 30000.
constexpr int kMaxAttempts = 6;

// Column and row of a key "<prefix><x>/<y>"; false for any other form.
bool parseColumnRow(QStringView rest, std::int32_t* x, std::int32_t* y) {
  const qsizetype slash = rest.indexOf(u'/');
  if (slash <= 0 || rest.indexOf(u'/', slash + 1) >= 0) {
    return false;
  }
  bool okX = false;
  bool okY = false;
  *x = rest.left(slash).toInt(&okX);
  *y = rest.mid(slash + 1).toInt(&okY);
  return okX && okY;
}

// Rows are compared directly, but columns wrap modulo the row width. With n = 8 and columns -1 to
// 1, span is 3 and the start wraps to 7: x = 0 gives -7 mod 8 = 1, which is covered, while x = 6
// gives -1 mod 8 = 7, which is not. A span of n or more covers the whole row.
bool deletionCovers(const MapTileRepository::PendingTileDeletion& d, std::int32_t x, std::int32_t y) {
  if (y < d.yMin || y > d.yMax) {
    return false;
  }
  const std::int64_t span = std::int64_t(d.xMax) - d.xMin + 1;
  const std::int64_t n = d.tilesPerRow;
  return span >= n || detail::nonNegativeMod(x - detail::nonNegativeMod(d.xMin, n), n) < span;
}

// Dispatch order: newest batch, foreground, smallest priority, most recent sequence.
bool dispatchesBefore(const MapTileRepository::PendingTileRequest& a,
                      const MapTileRepository::PendingTileRequest& b) {
  if (a.batch != b.batch) {
    return a.batch > b.batch;
  }
  if (a.foreground != b.foreground) {
    return a.foreground;
  }
  if (a.priority != b.priority) {
    return a.priority < b.priority;
  }
  return a.sequence > b.sequence;
}

}  // namespace

// A whole number from 1 to 16 in the environment wins. Anything else falls back to the ideal
// thread count held between 1 and 4, so an ideal count of 8 gives 4 threads.
int MapTileRepository::decodeThreadCountFor(const QByteArray& environmentValue, int idealThreadCount) {
  bool ok = false;
  const int requested = environmentValue.toInt(&ok);
  if (ok && requested >= 1 && requested <= 16) {
    return requested;
  }
  if (idealThreadCount < 2) {
    return 1;
  }
  return std::min(idealThreadCount, 4);
}

MapTileRepository::MapTileRepository(const MapServerTransport& transport, QObject* parent, MapClock* clock)
    : QObject(parent),
      factory_(transport.factory),
      totalLimit_(transport.tileRequestInFlightLimit),
      backgroundLimit_(transport.backgroundTileRequestInFlightLimit),
      clock_(clock != nullptr ? clock : MapClock::system()) {
  tileCache_.setMaxCost(kCacheBudgetKiB);
  dispatchTimer_ = new QTimer(this);
  dispatchTimer_->setSingleShot(true);
  dispatchTimer_->setTimerType(Qt::PreciseTimer);
  dispatchTimer_->setInterval(1);
  connect(dispatchTimer_, &QTimer::timeout, this, &MapTileRepository::processTileRequestQueue);
  decodePool_.setMaxThreadCount(
      decodeThreadCountFor(qgetenv("VELTO_MAP_TILE_DECODE_THREADS"), QThread::idealThreadCount()));
  decodePool_.setExpiryTimeout(30000);
  initServerMapInterface();
}

// Decode jobs hold a raw pointer to this object. Jobs not yet started are discarded and running
// ones awaited, so none can use the object after its members are gone.
MapTileRepository::~MapTileRepository() {
  decodePool_.clear();
  decodePool_.waitForDone();
  tileCache_.clear();
}

std::int32_t MapTileRepository::tileRequestInFlightLimit() const {
  return totalLimit_ > 0 ? totalLimit_ : 48;
}

std::int32_t MapTileRepository::backgroundTileRequestInFlightLimit() const {
  return backgroundLimit_ > 0 ? backgroundLimit_ : 16;
}

// The cache keeps ownership of the image. The pointer holds only until the entry is evicted,
// replaced or removed, so it must not be kept across calls that change the cache.
const QImage* MapTileRepository::tile(const QString& key) const {
  return tileCache_.object(key);
}

// Starts over with a fresh transport. The old one is disconnected before its deferred deletion so
// that its late signals cannot touch the new state. The tile cache is left as it is, and batch and
// sequence numbers keep counting. If no transport results, requests are ignored.
void MapTileRepository::initServerMapInterface() {
  if (transport_ != nullptr) {
    transport_->disconnect(this);
    transport_->deleteLater();
    transport_ = nullptr;
  }
  ++generation_;
  dispatchTimer_->stop();
  pendingRequests_.clear();
  inFlightKeys_.clear();
  backgroundInFlightKeys_.clear();
  batchOwner_ = nullptr;
  batchSource_.clear();
  currentBatch_ = 0;
  outstandingKeys_.clear();
  invalidatedKeys_.clear();
  failures_.clear();
  pendingDeletions_.clear();
  if (factory_) {
    transport_ = factory_(this);
  }
  if (transport_ == nullptr) {
    return;
  }
  connect(transport_, &InterfaceServerMap::signalTileDataReceived, this,
          &MapTileRepository::tileDataReceived);
  connect(transport_, &InterfaceServerMap::signalTileFailed, this, &MapTileRepository::tileFailed);
  connect(transport_, &InterfaceServerMap::signalMapTileUpstreamActivity, this,
          &MapTileRepository::signalUpstreamActivityChanged);
  connect(transport_, &InterfaceServerMap::signalUpstreamControlError, this,
          &MapTileRepository::signalUpstreamControlError);
  connect(transport_, &InterfaceServerMap::signalTileSourceUnreachable, this,
          &MapTileRepository::signalTileSourceUnreachable);
  connect(transport_, &InterfaceServerMap::signalTileSourcesChanged, this,
          &MapTileRepository::retryFailedTiles);
  connect(transport_, &InterfaceServerMap::signalTilesDeleted, this,
          [this](quint64 requestId) { finishTileDeletion(requestId, QString()); });
  connect(transport_, &InterfaceServerMap::signalTileDeletionFailed, this,
          &MapTileRepository::finishTileDeletion);
}

// The same owner and source get their current batch back, so repeated calls do not make their own
// queued requests look old. Zero stands for no batch and is skipped when the counter wraps.
std::uint64_t MapTileRepository::beginTileRequestBatch(const void* owner, const QString& source) {
  if (owner != nullptr && owner == batchOwner_ && source == batchSource_ && currentBatch_ != 0) {
    return currentBatch_;
  }
  std::uint64_t id = nextBatchId_++;
  if (id == 0) {
    id = 1;
    nextBatchId_ = 2;
  }
  batchOwner_ = owner;
  batchSource_ = source;
  currentBatch_ = id;
  // Queued requests more than eight batches behind are dropped: batch 20 removes those below 12.
  // The test also keeps id - 8 from wrapping below zero. Requests already in flight are not
  // touched.
  if (id > 8) {
    for (auto it = pendingRequests_.begin(); it != pendingRequests_.end();) {
      if (it->batch < id - 8) {
        outstandingKeys_.remove(it.key());
        invalidatedKeys_.remove(it.key());
        it = pendingRequests_.erase(it);
      } else {
        ++it;
      }
    }
  }
  return id;
}

void MapTileRepository::requestTile(const QString& endpoint, const QString& key, std::int32_t x,
                                    std::int32_t y, std::int32_t priority, std::uint64_t batch,
                                    bool foreground) {
  if (tileCache_.contains(key) || transport_ == nullptr || tileDeletionPending(key, x, y)) {
    return;
  }
  if (const auto failure = failures_.constFind(key);
      failure != failures_.constEnd() && clock_->nowMs() < failure->retryAtMs) {
    return;
  }
  // A request already sent is left alone, so asking again does not change its priority or its
  // background status.
  if (inFlightKeys_.contains(key)) {
    return;
  }
  const std::int32_t p = std::max(priority, 0);
  // One queue entry exists per key. A newer batch replaces it, the same batch can only make it
  // more urgent, and an older batch leaves it unchanged.
  if (const auto queued = pendingRequests_.find(key); queued != pendingRequests_.end()) {
    if (queued->batch < batch) {
      *queued = {endpoint, x, y, p, batch, nextSequence_++, foreground};
    } else if (queued->batch == batch) {
      queued->priority = std::min(queued->priority, p);
      queued->foreground = queued->foreground || foreground;
    }
    return;
  }
  // Neither queued nor counted as in flight, yet still outstanding: the tile is being decoded, or
  // supersedeTileSources gave up its slot while its answer is still awaited.
  if (outstandingKeys_.contains(key)) {
    return;
  }
  outstandingKeys_.insert(key);
  pendingRequests_.insert(key, {endpoint, x, y, p, batch, nextSequence_++, foreground});
  trimTileRequestQueue();
  scheduleTileRequestDispatch();
}

void MapTileRepository::dropQueued(const QString& key) {
  pendingRequests_.remove(key);
  outstandingKeys_.remove(key);
  invalidatedKeys_.remove(key);
}

// Drops the entry that would be dispatched last until the queue fits its limit. That can be the
// request just added.
void MapTileRepository::trimTileRequestQueue() {
  while (pendingRequests_.size() > kQueueLimit) {
    auto worst = pendingRequests_.cbegin();
    for (auto it = pendingRequests_.cbegin(); it != pendingRequests_.cend(); ++it) {
      if (dispatchesBefore(*worst, *it)) {
        worst = it;
      }
    }
    // A copy: erasing the entry lets the hash move another entry into its slot, so a reference to
    // its key could name a different tile by the time the other sets are cleared.
    const QString key = worst.key();
    dropQueued(key);
  }
}

// Gathers bursts of calls into one timer shot; a running timer is not restarted, so steady
// requests cannot keep postponing the dispatch. With all slots taken nothing is started, because
// each received or failed tile calls this again.
void MapTileRepository::scheduleTileRequestDispatch() {
  if (transport_ == nullptr || pendingRequests_.isEmpty() ||
      inFlightKeys_.size() >= tileRequestInFlightLimit()) {
    return;
  }
  if (!dispatchTimer_->isActive()) {
    dispatchTimer_->start();
  }
}

// Sends at most one request per timer shot and restarts the timer while work and slots remain,
// which lets requests arriving in between compete for the next slot. The loop goes round again
// only for entries that need no request any more.
void MapTileRepository::processTileRequestQueue() {
  if (transport_ == nullptr) {
    return;
  }
  const int total = tileRequestInFlightLimit();
  const int background = backgroundTileRequestInFlightLimit();
  for (;;) {
    if (pendingRequests_.isEmpty() || inFlightKeys_.size() >= total) {
      return;
    }
    auto best = pendingRequests_.cbegin();
    for (auto it = pendingRequests_.cbegin(); it != pendingRequests_.cend(); ++it) {
      if (dispatchesBefore(*it, *best)) {
        best = it;
      }
    }
    if (!best->foreground && backgroundInFlightKeys_.size() >= background) {
      return;
    }
    // Key and entry are copied because erasing invalidates the iterator they are read from.
    const QString key = best.key();
    const PendingTileRequest entry = *best;
    pendingRequests_.erase(best);
    if (tileCache_.contains(key) || tileDeletionPending(key, entry.x, entry.y)) {
      outstandingKeys_.remove(key);
      invalidatedKeys_.remove(key);
      continue;
    }
    // The key is recorded before the transport is called, so that an answer given during the call
    // finds a slot to release.
    inFlightKeys_.insert(key);
    if (!entry.foreground) {
      backgroundInFlightKeys_.insert(key);
    }
    transport_->requestTile(entry.endpoint, key, entry.x, entry.y);
    if (!pendingRequests_.isEmpty() && inFlightKeys_.size() < total) {
      scheduleTileRequestDispatch();
    }
    return;
  }
}

// The source is the part of the key before its first slash. Queued requests of other sources are
// forgotten, but those in flight lose only their slot: the key stays outstanding, so a late answer
// is still decoded and a second request is refused until then.
void MapTileRepository::supersedeTileSources(const QSet<QString>& sources) {
  const auto survives = [&sources](const QString& key) {
    const qsizetype slash = key.indexOf(u'/');
    return slash > 0 && sources.contains(key.left(slash));
  };
  for (auto it = pendingRequests_.begin(); it != pendingRequests_.end();) {
    if (!survives(it.key())) {
      outstandingKeys_.remove(it.key());
      invalidatedKeys_.remove(it.key());
      it = pendingRequests_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = inFlightKeys_.begin(); it != inFlightKeys_.end();) {
    if (!survives(*it)) {
      backgroundInFlightKeys_.remove(*it);
      it = inFlightKeys_.erase(it);
    } else {
      ++it;
    }
  }
  scheduleTileRequestDispatch();
}

void MapTileRepository::requestUpstreamActivity() {
  if (transport_ != nullptr) {
    transport_->requestMapTileUpstreamActivity();
  }
}

void MapTileRepository::cancelUpstreamDownloads() {
  if (transport_ != nullptr) {
    transport_->cancelMapTileUpstreamDownloads();
  }
}

// The slot is freed before decoding, so slow decoding does not hold up the network. The key stays
// outstanding until finishTileDecode, and empty data counts as a failure.
void MapTileRepository::tileDataReceived(const QString& key, const QByteArray& data) {
  inFlightKeys_.remove(key);
  backgroundInFlightKeys_.remove(key);
  scheduleTileRequestDispatch();
  if (!outstandingKeys_.contains(key)) {
    return;
  }
  if (data.isEmpty()) {
    tileFailed(key);
    return;
  }
  decodeTileWithQt(key, data, generation_);
}

// The image work runs on a pool thread and touches no members. The result is queued to this
// object's thread, where the tables can be changed without a lock. Data that cannot be decoded
// gives a null image, which finishTileDecode treats as a failure.
void MapTileRepository::decodeTileWithQt(const QString& key, const QByteArray& data,
                                         std::uint64_t generation) {
  decodePool_.start([this, key, data, generation] {
    QImage image = QImage::fromData(data);
    image = convertedImage(image, QImage::Format_RGBA8888);
    QMetaObject::invokeMethod(
        this, [this, key, generation, image] { finishTileDecode(key, generation, image); },
        Qt::QueuedConnection);
  });
}

// Handles a tile that was deleted while its request or decode was under way. The outcome is thrown
// away without counting as a failure, and the tile is announced for a new request. True tells the
// caller to stop there.
bool MapTileRepository::finishInvalidated(const QString& key) {
  if (!invalidatedKeys_.remove(key)) {
    return false;
  }
  failures_.remove(key);
  emit signalTileRetryReady(key);
  return true;
}

void MapTileRepository::finishTileDecode(const QString& key, std::uint64_t generation, const QImage& image) {
  MapRenderDiagnostics::Scope scope(MapRenderDiagnostics::TileDecodeCompletion);
  if (generation != generation_ || !outstandingKeys_.contains(key)) {
    return;
  }
  outstandingKeys_.remove(key);
  if (finishInvalidated(key)) {
    return;
  }
  if (!image.isNull()) {
    // The cost is in KiB, rounded up: a 256 by 256 RGBA image has 262144 bytes and costs 256. The
    // upper clamp keeps one huge image from being refused for exceeding the budget. The cache owns
    // the new image, and deletes it if the insertion fails.
    const qint64 cost = std::clamp<qint64>((image.sizeInBytes() + 1023) / 1024, 1, kCacheBudgetKiB);
    if (tileCache_.insert(key, new QImage(image), cost)) {
      failures_.remove(key);
      emit signalTileAvailable(key);
      return;
    }
  }
  tileFailed(key);
}

void MapTileRepository::tileFailed(const QString& key) {
  pendingRequests_.remove(key);
  inFlightKeys_.remove(key);
  backgroundInFlightKeys_.remove(key);
  outstandingKeys_.remove(key);
  scheduleTileRequestDispatch();
  if (finishInvalidated(key)) {
    return;
  }
  const auto previous = failures_.constFind(key);
  const int attempts = previous == failures_.constEnd() ? 1 : std::min(previous->attempts + 1, kMaxAttempts);
  const int delay = detail::backoffDelayMs(attempts);
  const std::int64_t retryAtMs = clock_->nowMs() + delay;
  failures_.insert(key, {attempts, retryAtMs});
  // The timer only announces the retry; the failure entry stays, so another failure continues the
  // count. Comparing retryAtMs silences a timer whose entry has since been cleared or replaced.
  clock_->singleShot(delay, this, [this, key, retryAtMs] {
    const auto failure = failures_.constFind(key);
    if (failure != failures_.constEnd() && failure->retryAtMs == retryAtMs) {
      emit signalTileRetryReady(key);
    }
  });
}

// Tiles refused by the old sources are asked for again at once rather than after their back-off,
// which would leave the map without them for up to 30 s.
void MapTileRepository::retryFailedTiles() {
  if (failures_.isEmpty()) {
    return;
  }
  failures_.clear();
  emit signalTileRetryReady(QString());
}

bool MapTileRepository::tileDeletionPending(const QString& key, std::int32_t x, std::int32_t y) const {
  for (const PendingTileDeletion& deletion : pendingDeletions_) {
    if (key.startsWith(deletion.prefix) && deletionCovers(deletion, x, y)) {
      return true;
    }
  }
  return false;
}

// The zoom bound keeps 1 << z within 32 bits. Local copies go first, and the deletion is recorded
// before the transport is called, so requests for these tiles are refused until
// finishTileDeletion. Without a transport the retry is announced at once.
void MapTileRepository::deleteTiles(const QString& provider, std::int32_t z, std::int32_t xMin,
                                    std::int32_t xMax, std::int32_t yMin, std::int32_t yMax) {
  if (provider.isEmpty() || z < 0 || z > 30 || xMin > xMax || yMin > yMax) {
    return;
  }
  const PendingTileDeletion deletion{QStringLiteral("%1/%2/").arg(provider, QString::number(z)),
                                     std::int32_t(1) << z,
                                     xMin,
                                     xMax,
                                     yMin,
                                     yMax};
  invalidateTiles(deletion);
  if (transport_ == nullptr) {
    emit signalTileRetryReady(deletion.prefix);
    return;
  }
  std::uint64_t id = nextDeletionId_;
  if (id == 0) {
    id = 1;
  }
  nextDeletionId_ = id + 1;
  pendingDeletions_.insert(id, deletion);
  transport_->deleteTiles(id, provider, z, xMin, xMax, yMin, yMax);
}

// Keys are gathered into a separate set first, because the loop changes the tables they come from.
// A queued request is simply dropped, while one already sent or decoding is marked so that
// finishInvalidated discards its result.
void MapTileRepository::invalidateTiles(const PendingTileDeletion& deletion) {
  QSet<QString> candidates = outstandingKeys_;
  for (const QString& key : tileCache_.keys()) {
    candidates.insert(key);
  }
  for (auto it = failures_.cbegin(); it != failures_.cend(); ++it) {
    candidates.insert(it.key());
  }
  for (const QString& key : std::as_const(candidates)) {
    if (!key.startsWith(deletion.prefix)) {
      continue;
    }
    std::int32_t x = 0;
    std::int32_t y = 0;
    if (!parseColumnRow(QStringView(key).mid(deletion.prefix.size()), &x, &y) ||
        !deletionCovers(deletion, x, y)) {
      continue;
    }
    tileCache_.remove(key);
    failures_.remove(key);
    if (pendingRequests_.contains(key)) {
      dropQueued(key);
    } else if (outstandingKeys_.contains(key)) {
      invalidatedKeys_.insert(key);
    } else {
      invalidatedKeys_.remove(key);
    }
  }
}

// An unknown id, such as one from before a transport change, is ignored. The record is erased
// before the signals, so a listener may request the tiles again at once. The retry is announced
// after an error too, since the local copies are already gone.
void MapTileRepository::finishTileDeletion(quint64 requestId, const QString& error) {
  const auto it = pendingDeletions_.find(requestId);
  if (it == pendingDeletions_.end()) {
    return;
  }
  const PendingTileDeletion deletion = *it;
  pendingDeletions_.erase(it);
  if (error.isEmpty()) {
    emit signalTilesDeleted();
  } else {
    qWarning().noquote() << "Tile cache deletion failed:" << error;
  }
  emit signalTileRetryReady(deletion.prefix);
}

void MapTileRepository::invalidateProviderCatalog() {
  tileCache_.clear();
  initServerMapInterface();
  emit signalTilesDeleted();
}

}  // namespace velto::map
