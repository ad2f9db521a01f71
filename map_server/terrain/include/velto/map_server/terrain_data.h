#pragma once

// The terrain store: the on-disk cache of normalized terrain tiles, filled under a per-tile lock
// file from the terrain providers and repaired when a cached file is corrupt. Lookups run on one
// worker thread at a time; activity queries and cancellation may come from another thread.

#include <velto/map_server/cascade_upstream_health.h>
#include <velto/map_server/download_coverage.h>
#include <velto/map_server/map_provider.h>
#include <velto/map_server/owner_only_cache.h>
#include <velto/map_server/terrain_provider.h>
#include <velto/map_server/terrain_tile.h>

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace velto::map_server {

enum class TerrainTileLookupStatus : std::int32_t {
  Ready = 0,
  Disabled = 1,
  NotInitialized = 2,
  InvalidDataset = 3,
  InvalidAddress = 4,
  TileUnavailable = 5,
  TileReadError = 6,
  CorruptTile = 7,
  RemoteFetchError = 8,
  ProviderError = 9
};

// "tile-unavailable" for every value outside the enumeration.
QString terrainTileLookupStatusId(TerrainTileLookupStatus status);

struct TerrainTileLookupResult {
  TerrainTileLookupStatus status = TerrainTileLookupStatus::TileUnavailable;
  QByteArray data;  // the cache file's bytes when ready
  TerrainDataOrigin origin = TerrainDataOrigin::Unknown;
  QString message;
};

enum class TerrainElevationLookupStatus : std::int32_t {
  Ready = 0,
  Disabled = 1,
  NotInitialized = 2,
  InvalidCoordinate = 3,
  InvalidDataset = 4,
  InvalidVerticalDatum = 5,
  VerticalDatumConversionUnavailable = 6,
  OutsideCoverage = 7,
  TileUnavailable = 8,
  TileReadError = 9,
  CorruptTile = 10,
  RemoteFetchError = 11,
  ProviderError = 12,
  NoData = 13
};

// "tile-unavailable" for every value outside the enumeration.
QString terrainElevationLookupStatusId(TerrainElevationLookupStatus status);

struct TerrainElevationLookupResult {
  TerrainElevationLookupStatus status = TerrainElevationLookupStatus::TileUnavailable;
  std::optional<TerrainElevationSample> sample;  // only when ready
  std::optional<TerrainTileAddress> tile;        // the tile that decided the answer
  std::optional<TerrainVerticalDatum> requestedVerticalDatum;
  std::optional<TerrainVerticalDatum> sourceVerticalDatum;
  QString message;
};

// Where a WGS 84 point falls in the tile grid of one zoom: the tile and the point's column and row
// in sample units, 0 (west, north edge) to 64 (east, south edge).
struct TerrainGridPosition {
  TerrainTileAddress address;
  double sampleX = 0.0;
  double sampleY = 0.0;
};

// No value beyond the Web Mercator latitude limit.
std::optional<TerrainGridPosition> terrainGridPosition(double latitude, double longitude, int z);
// The bilinear value at a position of a decoded tile; no value where a weighted corner has no data.
std::optional<double> terrainBilinearSample(const TerrainTile& tile, double sampleX, double sampleY);

enum class TerrainCacheDeletionStatus : std::int32_t {
  Deleted = 0,
  Disabled = 1,
  NotInitialized = 2,
  InvalidDataset = 3,
  InvalidRange = 4,
  Failed = 5
};

// "failed" for every value outside the enumeration.
QString terrainCacheDeletionStatusId(TerrainCacheDeletionStatus status);

struct TerrainCacheDeletionResult {
  TerrainCacheDeletionStatus status = TerrainCacheDeletionStatus::Deleted;
  std::int32_t deletedCount = 0;
  QString message;  // the rejection or the first removal failure
};

class TerrainData : public QObject {
public:
  struct Config {
    bool enabled = true;
    bool remoteFetchEnabled = true;
    QString dataDirectory;
    QString cacheDirectory;  // when not blank it replaces <dataDirectory>/terrain
    QString offlinePackageRoot;
    // The GLO-30 provider: whether the store creates it, its download limits in seconds and the
    // override of its source location (empty: the public store).
    bool copernicusEnabled = true;
    int copernicusResponseTimeoutSeconds = 30;
    int copernicusTransferTimeoutSeconds = 120;
    int copernicusDownloadTimeoutSeconds = 1800;
    QString copernicusSourceUrl;
    // Where terrain may be downloaded: the profile of `coverage` every download is checked against
    // (empty: downloads are not limited; a profile the coverage lacks permits nothing).
    QString coverageProfile;
    DownloadCoverage coverage;
  };

  // Waits and ages, in milliseconds; tests shrink them.
  struct Durations {
    int fillLockWaitMs = 180000;    // how long a lookup waits for another fill of its tile
    int staleLockAgeMs = 600000;    // a lock file older than this is taken over
    int unwrittenLockAgeMs = 1000;  // an empty lock file (its filler died creating it) older than this too
    int cascadeDeliveryLimitMs = 1800000;  // how long an upstream may keep answering 202 for one tile
    int cascadeRetrySecondMs = 1000;       // one second of an upstream's Retry-After
    // The steady clock, in milliseconds, that the cascade's waits and delivery limit are measured
    // on; empty: the machine's. A test holds it still to see what else ends a wait.
    std::function<std::int64_t()> cascadeClockMs;
    // How a cascade wait passes `ms` before it looks at the clock again; empty: the thread sleeps.
    // A test moves its own clock on instead, so that a wait takes no time.
    std::function<void(std::int64_t ms)> cascadeSleepMs;
  };

  struct StoragePaths {
    QString terrainCacheDirectory;
    QString normalizedTileDirectory;
    QString providerCacheDirectory;
    QString offlinePackageDirectory;
  };

  // Creates the GLO-30 provider when the Config enables it.
  explicit TerrainData(const Config& config, QObject* parent = nullptr);
  // The providers `config` enables (the GLO-30 provider unless copernicusEnabled is off).
  static std::vector<std::unique_ptr<TerrainProvider>> configuredProviders(const Config& config);
  // The store owns its providers for its whole life.
  TerrainData(const Config& config, std::vector<std::unique_ptr<TerrainProvider>> providers,
              const Durations& durations, QObject* parent = nullptr);
  ~TerrainData() override;

  // Creates and checks the four storage directories; a disabled store succeeds at once.
  bool initialize(QString* error = nullptr);
  static QString resolveCacheDirectory(const Config& config);
  bool ensureStorageDirectory(const QString& path, const QString& label, QString* error = nullptr) const;
  bool ensureNormalizedTileDirectory(const QString& directory, QString* error = nullptr) const;
  // Null for an invalid dataset id or address.
  QString normalizedTilePath(const QString& dataset, const TerrainTileAddress& address) const;

  bool isEnabled() const { return config_.enabled; }
  bool isInitialized() const { return initialized_; }
  bool isRemoteFetchEnabled() const { return config_.enabled && config_.remoteFetchEnabled; }
  StoragePaths storagePaths() const { return paths_; }
  QByteArray cascadeInstanceId() const;
  void setCascadeInstanceId(const QByteArray& id);
  // Active, then queued.
  std::pair<std::int32_t, std::int32_t> upstreamActivity() const;
  void cancelUpstreamDownloads();
  std::uint64_t cancelGeneration() const { return cancelGeneration_.load(); }

  // The upstream map servers asked for tiles before the providers. A change of the upstreams or of
  // direct fetching cancels running cascade fetches and forgets the upstreams' health.
  void setCascadeConfig(const MapCascadeConfig& config);
  MapCascadeConfig cascadeConfig() const;
  // Upstreams, in order, whose transport is up and that have not yet taken part in the trace.
  QStringList cascadeCandidates(const QByteArray& trace) const;
  bool cascadeJoinConflicts(const QStringList& names, const QByteArray& trace) const;
  QHash<QString, CascadeUpstreamState> cascadeUpstreamHealth() const { return cascadeHealth_.snapshot(); }
  // Asks the upstreams one after another for the tile and stores the first acceptable one at its
  // cache path: status ready (origin cache), source-unavailable (nobody asked), network-error,
  // source-read-error (storing failed) or cancelled. The tile field is never filled.
  TerrainProviderTileResult fetchNormalizedFromUpstreams(const QString& dataset,
                                                         const TerrainTileAddress& address,
                                                         const TerrainCancelFlag& cancelFlag,
                                                         const QByteArray& trace, bool* upstreamBusy) const;

  TerrainTileLookupResult terrainTile(const QString& dataset, const TerrainTileAddress& address,
                                      bool allowRemote) const;
  TerrainTileLookupResult readNormalizedTile(const QString& dataset, const TerrainTileAddress& address) const;
  TerrainTileLookupResult fetchAndStoreNormalizedTile(const QString& dataset,
                                                      const TerrainTileAddress& address,
                                                      bool allowRemote) const;

  // The finest tile with data at the point, in the dataset's own zoom range (30 to 0 when no
  // provider lists it); heights are never converted between datums.
  TerrainElevationLookupResult sampleElevation(const QString& dataset, double latitude, double longitude,
                                               std::optional<TerrainVerticalDatum> requested,
                                               bool allowRemote) const;
  // Every provider's datasets, in provider order.
  QList<TerrainDatasetInfo> datasets() const;
  TerrainProviderGridResult analysisGrid(const TerrainAnalysisGridRequest& request, bool allowRemote) const;

  // Ahead-of-time acquisition: whether a tile, point or grid needs the network, and fetching its
  // sources without producing it: a tile goes to the cascade's upstreams first, which store it
  // whole. What the download coverage refuses is never acquired.
  TerrainProviderTileResult acquireTileSources(const QString& dataset, const TerrainTileAddress& address,
                                               const TerrainCancelFlag& cancel,
                                               const QByteArray& trace) const;
  bool tileNeedsRemoteAcquisition(const QString& dataset, const TerrainTileAddress& address) const;
  bool elevationNeedsRemoteAcquisition(const QString& dataset, double latitude, double longitude) const;
  TerrainProviderTileResult acquireElevationSources(const QString& dataset, double latitude, double longitude,
                                                    const TerrainCancelFlag& cancel) const;
  bool permitsGridAcquisition(const TerrainAnalysisGridRequest& request) const;
  bool gridNeedsRemoteAcquisition(const TerrainAnalysisGridRequest& request) const;
  TerrainProviderTileResult acquireGridSources(const TerrainAnalysisGridRequest& request,
                                               const TerrainCancelFlag& cancel) const;

  // Deletions over one zoom and inclusive tile ranges: columns wrap modulo 2^z, rows are clamped.
  // No value when the request may proceed.
  std::optional<TerrainCacheDeletionResult> rejectCacheDeletion(const QString& dataset, int z, int x0, int x1,
                                                                int y0, int y1) const;
  // Tile files only; their lock files stay.
  TerrainCacheDeletionResult deleteNormalizedTiles(const QString& dataset, int z, int x0, int x1, int y0,
                                                   int y1) const;
  // Asks every provider of the dataset to delete the source files under the tiles' area.
  TerrainCacheDeletionResult deleteSourceData(const QString& dataset, int z, int x0, int x1, int y0,
                                              int y1) const;

private:
  bool takeFillLock(QLockFile& lock, const QString& lockPath) const;
  // Removes a lock file that names no owner (its maker died before writing it) once it is older
  // than a writer needs.
  bool removeUnwrittenLockFile(const QString& lockPath) const;
  std::int64_t cascadeNowMs() const;
  // Waits an upstream's Retry-After on the cascade's clock; false when cancelled first.
  bool waitOutRetry(int retryAfterSeconds, const std::function<bool()>& cancelled) const;
  bool anyProviderServes(const QString& dataset, const TerrainTileAddress& address) const;
  bool coveragePermitsTile(const TerrainTileAddress& address) const;
  bool anyProviderHasLocalSources(const QString& dataset, const TerrainTileAddress& address) const;
  TerrainProvider* firstProviderServing(const QString& dataset, const TerrainTileAddress& address) const;
  TerrainTileLookupResult storeProviderTile(const TerrainProvider& provider,
                                            const TerrainProviderTileResult& produced, const QString& dataset,
                                            const TerrainTileAddress& address) const;

  const Config config_;
  const Durations durations_;
  mutable std::mutex cascadeMutex_;
  MapCascadeConfig cascade_;
  mutable CascadeUpstreamHealth cascadeHealth_;
  QByteArray cascadeInstanceId_;
  std::atomic<std::uint64_t> cancelGeneration_{0};
  mutable std::atomic<std::int32_t> upstreamFetchesInProgress_{0};
  StoragePaths paths_;
  QString cacheRoot_;
  std::vector<std::unique_ptr<TerrainProvider>> providers_;
  mutable std::mutex directoryMutex_;
  UntrustedCacheEntryLog untrustedEntries_;
  bool initialized_ = false;
};

}  // namespace velto::map_server
