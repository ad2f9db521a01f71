#pragma once

// The imagery tile service of the in-process map server: answers tile requests from its memory
// cache, an optional read-only permanent tree and its disk cache, and otherwise downloads the tile
// from upstream map servers or the provider itself through a bounded queue, writing delivered
// tiles to the disk cache in the background. Lives on a thread of its own; every call but the
// constructors, upstreamActivity and tileDownloadInProgress runs on that thread.

#include <velto/map_server/cascade_upstream_health.h>
#include <velto/map_server/download_coverage.h>
#include <velto/map_server/http_client_tilefetch.h>
#include <velto/map_server/map_provider.h>

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QList>
#include <QMap>
#include <QNetworkProxy>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

class QNetworkAccessManager;

namespace velto::map_server {

// "%1:%2:%3" of host, port and user: proxies alike in these share one network manager.
QString cascadeProxyKey(const QNetworkProxy& proxy);

// "scheme://host:port" with -1 for a URL without an explicit port.
QString downloadOrigin(const QString& url);
// The same origin as a user reads it: "scheme://host", with ":port" only when the URL names one.
QString downloadOriginLabel(const QString& url);

// Splits "{provider}/{z}/{x}/{y}"; false (outputs untouched) unless four parts, a provider and three
// 32-bit decimal numbers.
bool parseCanonicalTileKey(const QString& key, QString* providerId, std::int32_t* z, std::int32_t* x,
                           std::int32_t* y);

class MapTiles : public QObject {
  Q_OBJECT

public:
  enum class TileFailureReason : std::int32_t { UpstreamError = 0, Timeout = 1, Cancelled = 2 };
  Q_ENUM(TileFailureReason)

  enum TileRequestStatus : std::int32_t { Ready = 0, Pending = 1, Unavailable = 2, Refused = 3, Busy = 4 };

  struct TileRequestResult {
    std::int32_t status = Unavailable;
    QByteArray data;
  };

  struct DownloadSource {
    QString sourceUrl;
    QByteArray apiKey;
    bool isCascade = false;
    QString upstreamName;
    bool viaTunnel = false;
    QNetworkProxy proxy;
  };

  struct QueuedDownload {
    QString currentUrl;
    QString cachePath;
    QString tileKey;
    QString responseKey;
    QByteArray rasterSource;
    QByteArray cascadeVisited;
    QList<DownloadSource> sources;
  };

  struct CacheWriteState {
    std::mutex writeMutex;
    std::atomic<bool> writeCanceled{false};
  };

  struct UpstreamActivity {
    std::int32_t active = 0;
    std::int32_t queued = 0;
  };

  MapTiles(const QString& cacheRoot, std::int32_t maxActiveDownloads, std::int32_t maxQueuedDownloads,
           QObject* parent = nullptr);
  MapTiles(std::int32_t maxActiveDownloads, std::int32_t maxQueuedDownloads, QObject* parent = nullptr);
  explicit MapTiles(QObject* parent = nullptr);
  ~MapTiles() override;

  // Configuration.
  void configureProviders(const QList<MapProvider>& providers, const DownloadCoverage& coverage,
                          const QString& defaultCoverageProfile,
                          const QHash<QString, QSet<QString>>& inheritedProviderUpstreams,
                          const QHash<QString, QStringList>& upstreamRoutes,
                          const QHash<QString, MapProviderAcquisitionMode>& acquisitionModes);
  void setRemoteFetchEnabled(bool enabled) { remoteFetchEnabled_ = enabled; }
  void setPermanentDataDirectory(const QString& directory);
  void setCascadeConfig(const MapCascadeConfig& config);
  const MapCascadeConfig& cascadeConfig() const { return cascade_; }
  QByteArray cascadeInstanceId() const { return cascadeInstanceId_; }

  // Seams for tests: the client's times and the wall clock the upstream health reads.
  void setClientTimes(const TileHttpClientTimes& times) { clientTimes_ = times; }
  void setWallClock(std::function<std::int64_t()> clock) { wallClock_ = std::move(clock); }

  // Storage.
  QString providerCachePath(const QString& providerId);
  static QString canonicalTileKey(const QString& providerId, std::int32_t z, std::int32_t x, std::int32_t y);
  // The tile's folders are judged from `cacheRoot` down (owner_only_cache.h); a blank root judges
  // the tile's own folder only.
  static bool saveMapTile(const QByteArray& image, const QString& path, const QString& cacheRoot = {});
  QByteArray rasterSourceFingerprint(const QString& providerId) const;
  bool allowsLossyRasterTransfer(const QString& providerId) const;
  QString cacheRootPath() const { return cacheRoot_; }

  // URL templates.
  QString providerUrl(const QString& providerId, std::int32_t z, std::int32_t x, std::int32_t y) const;
  static QString domainRandomizer(const QString& urlTemplate);

  // Lookup.
  TileRequestResult getTile(const QString& providerId, std::int32_t z, std::int32_t x, std::int32_t y,
                            const QString& responseKey, const QByteArray& cascadeTrace);
  TileRequestResult getTileForHttp(const QString& providerId, std::int32_t z, std::int32_t x, std::int32_t y,
                                   const QString& responseKey, const QByteArray& cascadeTrace);
  // The ordered download sources of a tile under the installed configuration (exposed for tests).
  QList<DownloadSource> downloadSources(const QString& providerId, std::int32_t z, std::int32_t x,
                                        std::int32_t y, const QByteArray& cascadeTrace) const;
  bool acceptsCascadeTrace(const QByteArray& trace) const;

  // Deletion: -1 invalid, -2 a file could not be removed, otherwise the files removed.
  std::int32_t deleteTiles(const QString& providerId, std::int32_t z, std::int32_t x0, std::int32_t x1,
                           std::int32_t y0, std::int32_t y1);

  // Queue.
  std::int32_t scheduleMapTileDownload(const QueuedDownload& download);
  void cancelUpstreamDownloads();
  bool tileDownloadInProgress(const QString& providerId, std::int32_t z, std::int32_t x,
                              std::int32_t y) const;
  UpstreamActivity upstreamActivity() const;
  QHash<QString, CascadeUpstreamState> upstreamHealth() const { return cascadeHealth_.snapshot(); }
  // The health records themselves, for tests that set up back-off and known instances.
  CascadeUpstreamHealth& cascadeUpstreamHealth() { return cascadeHealth_; }
  // The background write pool, for tests that hold its threads to keep writes pending.
  QThreadPool& cacheWritePool() { return cacheWritePool_; }
  QNetworkAccessManager* tunnelNetworkManager(const QNetworkProxy& proxy);
  QNetworkAccessManager* directNetworkManager() const { return directNetworkManager_; }
  std::int32_t pendingWriteCount() const { return pendingWriteCount_; }
  bool memoryCacheHolds(const QString& key) const { return memoryCache_.contains(key); }

signals:
  void tileReady(const QString& key, const QByteArray& data);
  void tileFailed(const QString& key, velto::map_server::MapTiles::TileFailureReason reason);
  void upstreamActivityChanged(std::int32_t active, std::int32_t queued);
  // A tile provider's server could not be reached: said once until it answers again. The origin
  // is as downloadOriginLabel gives it.
  void directOriginUnreachable(const QString& origin, const QString& error);

private:
  void insertIntoMemory(const QString& key, const QByteArray& data);
  std::int64_t nowMs() const;
  void startQueuedDownloads();
  void startMapTileDownload(const QueuedDownload& download) { attemptMapTileDownload(download, 0); }
  void attemptMapTileDownload(const QueuedDownload& download, int sourceIndex);
  void handleDelivery(const QueuedDownload& download, int sourceIndex, TileHttpClient* client,
                      const QByteArray& data, bool mayStore);
  void handleFailure(const QueuedDownload& download, int sourceIndex, TileHttpClient* client,
                     TileHttpClient::RequestFailureReason reason, const QString& error);
  bool canStartDownloadLocked(const QueuedDownload& download) const;
  void markDownloadStartedLocked(const QueuedDownload& download);
  void markDownloadFinishedLocked(const QueuedDownload& download);
  void moveDownloadOriginLocked(const QString& fromUrl, const QString& toUrl);
  QStringList takeResponseKeysLocked(const QueuedDownload& download);
  void emitActivity();

  QString cacheRoot_;
  QString permanentDataDirectory_;
  bool remoteFetchEnabled_ = true;
  MapCascadeConfig cascade_;
  QByteArray cascadeInstanceId_;
  CascadeUpstreamHealth cascadeHealth_;
  // The tile providers' own servers, by origin: one that cannot be reached is left alone for a
  // while (5 s doubling to 60 s) instead of being asked again for every tile.
  CascadeUpstreamHealth directOriginHealth_;
  QSet<QString> unreachableOriginsReported_;
  QHash<QString, MapProvider> providers_;
  QHash<QString, QSet<QString>> inheritedProviderUpstreams_;
  QHash<QString, QStringList> upstreamRoutes_;
  QHash<QString, MapProviderAcquisitionMode> acquisitionModes_;
  QHash<QString, QString> providerCachePaths_;
  DownloadCoverage coverage_;
  QString defaultCoverageProfile_;
  QNetworkAccessManager* directNetworkManager_ = nullptr;
  QHash<QString, QNetworkAccessManager*> tunnelNetworkManagers_;
  QThreadPool cacheWritePool_;
  QThreadPool cacheReadPool_;
  QHash<QString, QStringList> pendingReads_;
  std::uint64_t cacheGeneration_ = 0;
  std::int64_t pendingReadBytes_ = 0;
  std::int32_t pendingWriteCount_ = 0;
  std::int64_t pendingWriteBytes_ = 0;
  QSet<QString> pendingWriteKeys_;
  QHash<QString, std::shared_ptr<CacheWriteState>> cacheWriteStates_;
  QCache<QString, QByteArray> memoryCache_;
  std::int32_t maxActiveDownloads_;
  std::int32_t maxQueuedDownloads_;
  mutable std::mutex queueMutex_;
  QSet<QString> activeDownloadKeys_;
  QHash<QString, TileHttpClient*> runningClients_;
  QHash<QString, std::int32_t> originActiveCounts_;
  QSet<QString> discardedDownloadKeys_;
  QSet<QString> permanentKeys_;
  QList<QueuedDownload> downloadQueue_;
  QStringList downloadQueueOrigins_;  // the origin of each queued entry, so a scan parses no URL
  QSet<QString> queuedDownloadKeys_;
  QHash<QString, QStringList> joinedResponseKeys_;
  QHash<QString, QString> downloadUpstreamNames_;
  TileHttpClientTimes clientTimes_;
  std::function<std::int64_t()> wallClock_;
};

}  // namespace velto::map_server
