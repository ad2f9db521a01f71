#pragma once

// The GLO-30 terrain provider: one cloud-optimised GeoTIFF per 1 x 1 degree cell, kept in the
// provider cache directory, read with libtiff and resampled into normalized tiles (zooms 8..14)
// and analysis grids. Called from the terrain worker; cancellation and activity may come from
// another thread.

#include <velto/map_server/terrain_provider.h>

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QNetworkReply;

namespace velto::map_server {

inline constexpr int kCopernicusMinimumZoom = 8;
inline constexpr int kCopernicusMaximumZoom = 14;
inline constexpr int kCopernicusMaximumGridCells = 16;
QString copernicusDatasetId();
// The public object store's origin; no test may contact it.
QString copernicusBaseUrl();

// The waits and limits of source downloads; tests shrink them.
struct CopernicusDownloadDurations {
  int lockWaitMs = 180000;                  // longest wait for another fill of the same cell
  int lockPollMs = 100;                     // longest single lock attempt while waiting
  int cancelPollMs = 25;                    // how often a transfer looks at its cancel flag
  int markerLifetimeSeconds = 3600;         // how long a cell absent upstream is not asked for again
  std::int64_t sizeLimitBytes = 268435456;  // largest source file
};

struct CopernicusSourceAddress {
  std::int32_t latitude = 0;   // south edge, whole degrees
  std::int32_t longitude = 0;  // west edge, whole degrees

  friend bool operator==(const CopernicusSourceAddress&, const CopernicusSourceAddress&) = default;
};

using CopernicusSourceSet = QHash<QString, CopernicusSourceAddress>;

bool isValidCopernicusSourceAddress(const CopernicusSourceAddress& cell);
// "47:8", "-1:-75".
QString copernicusSourceAddressKey(const CopernicusSourceAddress& cell);
// "Copernicus_DSM_COG_10_N47_00_E008_00_DEM".
QString copernicusSourceTileBaseName(const CopernicusSourceAddress& cell);
// <root>/copernicus/glo30/<base name>.tif
QString copernicusSourceTileCachePath(const QString& root, const CopernicusSourceAddress& cell);
// A cached cell counts only when this account alone may have written it and its bytes are the ones
// downloaded: the length and SHA-256 recorded beside it when it was published.
bool copernicusSourceCellAvailableLocally(const QString& root, const CopernicusSourceAddress& cell);
// <cell path>.sha256
QString copernicusSourceRecordPath(const QString& cellPath);
// Records the length and digest of a complete cell beside it (both files 0600); false on failure.
bool recordCopernicusSourceCell(const QString& cellPath);
// Empty when the cell at the path may be used; otherwise why not ("not cached" when it is absent).
QString copernicusSourceCellProblem(const QString& cellPath);
void insertCopernicusSourceAddress(CopernicusSourceSet& set, const CopernicusSourceAddress& cell);

// A latitude exactly on a whole degree belongs to the cell south of it.
std::int32_t copernicusCellRow(double latitude);
std::int32_t copernicusCellColumn(double longitude);
std::int32_t copernicusWrapCellColumn(std::int64_t column);

// Every cell whose pixels the tile's samples (and their footprints below zoom 14) can touch.
CopernicusSourceSet copernicusNormalizedTileSourceAddresses(const TerrainTileAddress& address);
// False when more than 16 cells would be needed; the set then holds what was collected so far.
bool copernicusAnalysisGridSourceAddresses(const TerrainAnalysisGridRequest& request,
                                           CopernicusSourceSet& cells);
bool copernicusValidAnalysisGridRequest(const TerrainAnalysisGridRequest& request);
QString copernicusAnalysisGridTooLargeMessage();

class CopernicusTerrainProvider : public TerrainProvider {
public:
  // Response, transfer and overall download limits in seconds (below 1 counts as 1) and the
  // override of the source location (empty: the public store).
  CopernicusTerrainProvider(int responseTimeoutSeconds, int transferTimeoutSeconds,
                            int downloadTimeoutSeconds, const QString& sourceUrl);
  ~CopernicusTerrainProvider() override;
  CopernicusTerrainProvider(const CopernicusTerrainProvider&) = delete;
  CopernicusTerrainProvider& operator=(const CopernicusTerrainProvider&) = delete;

  QString providerId() const override;
  QList<TerrainDatasetInfo> datasets() const override;
  bool supportsDataset(const QString& dataset) const override;
  bool supportsAddress(const QString& dataset, const TerrainTileAddress& address) const override;
  TerrainProviderTileResult acquireTileSources(const QString& dataset, const TerrainTileAddress& address,
                                               const QString& providerCacheDirectory, bool allowRemote,
                                               const TerrainCancelFlag& cancelFlag) override;
  TerrainProviderTileResult fetchTile(const QString& dataset, const TerrainTileAddress& address,
                                      const QString& providerCacheDirectory, bool allowRemote) override;
  TerrainProviderTileResult acquireGridSources(const TerrainAnalysisGridRequest& request,
                                               const QString& providerCacheDirectory, bool allowRemote,
                                               const TerrainCancelFlag& cancelFlag) override;
  TerrainProviderGridResult fetchAnalysisGrid(const TerrainAnalysisGridRequest& request,
                                              const QString& providerCacheDirectory,
                                              bool allowRemote) override;
  bool tileSourcesAvailableLocally(const QString& dataset, const TerrainTileAddress& address,
                                   const QString& providerCacheDirectory) const override;
  bool gridSourcesAvailableLocally(const TerrainAnalysisGridRequest& request,
                                   const QString& providerCacheDirectory) const override;
  std::pair<std::int32_t, std::int32_t> upstreamActivity() const override;
  void cancelUpstreamDownloads() override;
  TerrainSourceDeletionResult deleteSourceData(const QString& dataset, const TerrainGeographicBox& box,
                                               const QString& providerCacheDirectory) override;

  int responseTimeoutMs() const { return responseTimeoutMs_; }
  int transferTimeoutMs() const { return transferTimeoutMs_; }
  int downloadTimeoutMs() const { return downloadTimeoutMs_; }
  QString sourceUrl() const { return sourceUrl_; }

  void setDownloadDurations(const CopernicusDownloadDurations& durations) { durations_ = durations; }
  // The UTC clock of the unavailable marks; tests move it.
  void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
  const CopernicusDownloadDurations& downloadDurations() const { return durations_; }
  bool isSourceConfirmedUnavailable(const QString& key) const;
  void markSourceConfirmedUnavailable(const QString& key);

private:
  friend class CopernicusRasterSet;
  TerrainProviderTileResult acquireCells(const CopernicusSourceSet& cells, const QString& root,
                                         const TerrainCancelFlag& cancelFlag);
  std::uint64_t currentDownloadGeneration() const;
  // Downloads (or finds) one cell for a call that started under `generation`.
  struct DownloadOutcome {
    std::int32_t status = 0;  // as CopernicusSourceDownloadStatus
    QString path;
    bool downloaded = false;
    bool confirmedUnavailable = false;
    QString message;
  };
  DownloadOutcome downloadCell(const QString& root, const CopernicusSourceAddress& cell, bool remoteFetch,
                               std::uint64_t generation, const TerrainCancelFlag& cancelFlag);

  const int responseTimeoutMs_;
  const int transferTimeoutMs_;
  const int downloadTimeoutMs_;
  const QString sourceUrl_;
  mutable std::mutex unavailableMutex_;
  QHash<QString, QDateTime> unavailableUntil_;
  mutable std::mutex downloadMutex_;
  QSet<QNetworkReply*> activeReplies_;
  std::uint64_t downloadGeneration_ = 0;
  CopernicusDownloadDurations durations_;
  std::function<QDateTime()> clock_ = [] { return QDateTime::currentDateTimeUtc(); };
};

}  // namespace velto::map_server
