/*
 * Turns terrain tile requests into decoded tiles held in a bounded cache. A request goes out
 * through the transport, its bytes come back by key, a worker decodes them, and the result returns
 * to finishTerrainDecode() with the generation it was started under. Since the transport may
 * answer before its call returns, the bookkeeping for a request must be in place before it is
 * sent. Deletions run as batches of single requests whose outcomes are added up into one closing
 * signal.
 */
#pragma once

// The GUI-side source of terrain tiles for the globe: asks the terrain service for its dataset
// catalogue, requests tiles on demand, decodes them on a pool of its own, caches them, backs off
// failed keys and runs batched deletions of cached terrain. GUI thread only.

#include <velto/map/interface_server_map.h>
#include <velto/map/map_clock.h>
#include <velto/map/map_terrain_tile.h>

#include <QCache>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <cstdint>
#include <optional>

namespace velto::map {

class MapTerrainTileSource {
public:
  virtual ~MapTerrainTileSource() = default;
  // Null when there is no such tile. The pointer is borrowed, so do not keep it across calls that
  // may change the cache.
  virtual const MapTerrainTile* tile(const QString& key) const = 0;
  virtual const MapTerrainTile* tile(const QString& dataset, int z, std::uint32_t x,
                                     std::uint32_t y) const = 0;
  virtual void requestTile(const QString& dataset, int z, std::uint32_t x, std::uint32_t y) = 0;
  virtual const MapTerrainDatasetInfo* activeDataset() const = 0;
};

// Tiles of zoom whose row lies in minY..maxY and whose column lies in minX..maxX taken modulo
// 2^zoom (a range of 2^zoom or more columns covers every column).
struct MapTerrainCacheDeletionRange {
  std::int32_t zoom = 0;
  // Columns wrap, rows do not: at zoom 3 there are 8 columns, so 6..9 means 6, 7, 0 and 1, and
  // -1..0 means 7 and 0.
  std::int32_t minX = 0;
  std::int32_t maxX = 0;
  std::int32_t minY = 0;
  std::int32_t maxY = 0;
};

class MapTerrainRepository : public QObject, public MapTerrainTileSource {
  Q_OBJECT

public:
  // The transport's answers carry only the key, so the dataset and address are remembered here.
  struct PendingTerrainRequest {
    QString dataset;
    MapTerrainTileAddress address;
    // Tells apart requests that share a key: a late decode from generation 7 does not match a
    // newer request of generation 8.
    std::uint64_t generation = 0;
  };
  struct TerrainFailure {
    int attempts = 0;
    // A point in time on the scale of MapClock::nowMs(), not a delay.
    std::int64_t retryAtMs = 0;
  };
  struct TerrainDeletionRequest {
    std::uint64_t batchId = 0;
    MapTerrainCacheDeletionScope scope = MapTerrainCacheDeletionScope::Cache;
    MapTerrainCacheDeletionRange range;
  };
  struct TerrainDeletionBatch {
    QString dataset;
    // Must count the whole batch before the first send: if it grew with each send, an immediate
    // answer to the first of three requests would take it from 1 to 0 and end the batch early.
    int remaining = 0;
    int deletedTiles = 0;
    int deletedSourceFiles = 0;
    bool deletedTilesKnown = true;
    bool deletedSourceFilesKnown = true;
    bool hasSource = false;
    QString error;
    QList<TerrainDeletionRequest> deferred;
  };

  // 128 MiB (131072 / 1024). QCache only adds up the costs it is given, so a tile's cost must be
  // in KiB as well.
  static constexpr int kCacheBudgetKiB = 131072;

  // clock: null means the system clock (tests pass one they drive).
  MapTerrainRepository(const MapServerTransport& transport, QObject* parent = nullptr,
                       MapClock* clock = nullptr);
  ~MapTerrainRepository() override;

  const MapTerrainTile* tile(const QString& key) const override;
  const MapTerrainTile* tile(const QString& dataset, int z, std::uint32_t x, std::uint32_t y) const override;
  void requestTile(const QString& dataset, int z, std::uint32_t x, std::uint32_t y) override;
  const MapTerrainDatasetInfo* activeDataset() const override;

  void requestDatasetCatalog();
  void requestUpstreamActivity();
  void cancelUpstreamDownloads();
  // Without a sourceRange no source files are asked to be deleted.
  void deleteCache(const QString& dataset, const QList<MapTerrainCacheDeletionRange>& ranges,
                   const std::optional<MapTerrainCacheDeletionRange>& sourceRange);

  int decodeThreadCount() const { return decodePool_.maxThreadCount(); }
  static int decodeThreadCountFor(int idealThreadCount);
  int cachedTileCount() const { return int(tileCache_.size()); }

signals:
  void signalTerrainTileAvailable(const QString& key);
  void signalTerrainTileRetryReady(const QString& key);
  void signalUpstreamActivityChanged(const velto::map::MapUpstreamActivity& activity);
  void signalUpstreamControlError(const QString& error);
  void signalTerrainTileFailed(const QString& key, const QString& error);
  void signalTerrainDatasetChanged();
  void signalTerrainTilesDeleted();
  void signalTerrainCacheDeletionFinished(int deleted_tiles, int deleted_source_files, const QString& error);

private:
  void initServerMapInterface();
  void terrainDataReceived(const QString& key, const QByteArray& bytes);
  void finishTerrainDecode(const QString& key, std::uint64_t generation,
                           const std::optional<MapTerrainTile>& tile, const QString& error);
  void terrainFailed(const QString& key, const QString& error);
  void datasetCatalogReceived(const QByteArray& json);
  void datasetCatalogFailed(const QString& error);
  void clearActiveDataset();

  void sendTerrainDeletionRequest(const QString& dataset, const TerrainDeletionRequest& request);
  void finishTerrainDeletionRequest(std::uint64_t requestId, int count, const QString& error);
  bool invalidateTiles(const QString& dataset, const MapTerrainCacheDeletionRange& range);
  void abortTerrainDeletions(const QString& message);

  std::function<InterfaceServerMap*(QObject*)> factory_;
  // Not owned; the system clock is shared and must not be deleted here.
  MapClock* clock_ = nullptr;
  InterfaceServerMap* transport_ = nullptr;
  QSet<QString> pendingKeys_;
  QHash<QString, PendingTerrainRequest> pendingRequests_;
  QHash<QString, TerrainFailure> failures_;
  std::uint64_t generation_ = 0;
  std::optional<MapTerrainDatasetInfo> activeDataset_;
  int catalogFailureCount_ = 0;
  QHash<std::uint64_t, TerrainDeletionBatch> deletionBatches_;
  QHash<std::uint64_t, TerrainDeletionRequest> deletionRequests_;
  // Ids start at 1, which keeps them apart from the default batchId of 0.
  std::uint64_t nextBatchId_ = 1;
  std::uint64_t nextRequestId_ = 1;
  // Members are destroyed in reverse order, so the cache goes before this pool, whose destructor
  // waits for running tasks. A decode task must therefore not touch the cache itself.
  QThreadPool decodePool_;
  // Owns its tiles and drops the least recently used ones when an insertion exceeds the budget,
  // which ends the life of pointers handed out earlier.
  mutable QCache<QString, MapTerrainTile> tileCache_;
};

}  // namespace velto::map
