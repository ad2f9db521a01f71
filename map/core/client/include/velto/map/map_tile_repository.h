#pragma once

// The GUI-side store of imagery tiles for the 2D map and the globe: a bounded, batch-ordered
// request queue dispatched to the map server transport within in-flight limits, decoding on a
// pool of its own, a least-recently-used cache of decoded images, back-off of failed keys and
// range deletion. GUI thread only; decode jobs hand their results back with queued calls.

#include <velto/map/interface_server_map.h>
#include <velto/map/map_clock.h>

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <cstdint>

class QTimer;

namespace velto::map {

class MapTileRepository : public QObject {
  Q_OBJECT

public:
  struct PendingTileRequest {
    QString endpoint;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t priority = 0;
    std::uint64_t batch = 0;
    std::uint64_t sequence = 0;
    bool foreground = true;
  };
  struct TileFailure {
    std::int32_t attempts = 0;
    std::int64_t retryAtMs = 0;
  };
  struct PendingTileDeletion {
    QString prefix;
    std::int32_t tilesPerRow = 1;
    std::int32_t xMin = 0;
    std::int32_t xMax = 0;
    std::int32_t yMin = 0;
    std::int32_t yMax = 0;
  };

  static constexpr int kQueueLimit = 1024;
  static constexpr int kCacheBudgetKiB = 524288;

  // clock: null means the system clock (tests pass one they drive).
  MapTileRepository(const MapServerTransport& transport, QObject* parent = nullptr,
                    MapClock* clock = nullptr);
  ~MapTileRepository() override;

  const QImage* tile(const QString& key) const;
  std::uint64_t beginTileRequestBatch(const void* owner, const QString& source);
  void requestTile(const QString& endpoint, const QString& key, std::int32_t x, std::int32_t y,
                   std::int32_t priority, std::uint64_t batch, bool foreground);
  void supersedeTileSources(const QSet<QString>& sources);
  std::int32_t tileRequestInFlightLimit() const;
  std::int32_t backgroundTileRequestInFlightLimit() const;
  void requestUpstreamActivity();
  void cancelUpstreamDownloads();

  void deleteTiles(const QString& provider, std::int32_t z, std::int32_t xMin, std::int32_t xMax,
                   std::int32_t yMin, std::int32_t yMax);
  bool tileDeletionPending(const QString& key, std::int32_t x, std::int32_t y) const;
  void invalidateProviderCatalog();

  // Observers of the request state, for the views' status and for tests.
  int queuedRequestCount() const { return int(pendingRequests_.size()); }
  bool tileRequestQueued(const QString& key) const { return pendingRequests_.contains(key); }
  int inFlightCount() const { return int(inFlightKeys_.size()); }
  std::uint64_t generation() const { return generation_; }
  int decodeThreadCount() const { return decodePool_.maxThreadCount(); }
  // The pool size rule: VELTO_MAP_TILE_DECODE_THREADS when it holds 1..16, else from the ideal
  // thread count.
  static int decodeThreadCountFor(const QByteArray& environmentValue, int idealThreadCount);

signals:
  void signalTileAvailable(const QString& key);
  void signalTileRetryReady(const QString& key);
  void signalTilesDeleted();
  void signalUpstreamActivityChanged(const velto::map::MapUpstreamActivity& activity);
  void signalUpstreamControlError(const QString& error);
  void signalTileSourceUnreachable(const QString& message);

private:
  void initServerMapInterface();
  void scheduleTileRequestDispatch();
  void processTileRequestQueue();
  void trimTileRequestQueue();
  void dropQueued(const QString& key);

  void tileDataReceived(const QString& key, const QByteArray& data);
  void tileFailed(const QString& key);
  void retryFailedTiles();
  void decodeTileWithQt(const QString& key, const QByteArray& data, std::uint64_t generation);
  void finishTileDecode(const QString& key, std::uint64_t generation, const QImage& image);
  void invalidateTiles(const PendingTileDeletion& deletion);
  void finishTileDeletion(quint64 requestId, const QString& error);
  bool finishInvalidated(const QString& key);

  std::function<InterfaceServerMap*(QObject*)> factory_;
  std::int32_t totalLimit_ = 0;
  std::int32_t backgroundLimit_ = 0;
  MapClock* clock_ = nullptr;
  InterfaceServerMap* transport_ = nullptr;
  QSet<QString> outstandingKeys_;
  QSet<QString> inFlightKeys_;
  QSet<QString> backgroundInFlightKeys_;
  QHash<QString, PendingTileRequest> pendingRequests_;
  QTimer* dispatchTimer_ = nullptr;
  std::uint64_t nextBatchId_ = 1;
  const void* batchOwner_ = nullptr;
  QString batchSource_;
  std::uint64_t currentBatch_ = 0;
  std::uint64_t nextSequence_ = 1;
  QSet<QString> invalidatedKeys_;
  QHash<QString, TileFailure> failures_;
  QHash<std::uint64_t, PendingTileDeletion> pendingDeletions_;
  std::uint64_t nextDeletionId_ = 1;
  std::uint64_t generation_ = 0;
  QThreadPool decodePool_;
  mutable QCache<QString, QImage> tileCache_;
};

}  // namespace velto::map
