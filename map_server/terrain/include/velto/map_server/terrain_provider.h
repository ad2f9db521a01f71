#pragma once

// What the terrain store asks of a terrain provider: which datasets and tiles it serves, how it
// acquires its sources (slow, cancellable, possibly remote) and how it produces tiles and
// analysis grids from them. Providers are called from the terrain worker; the activity and
// cancellation calls may come from other threads.

#include <velto/map_server/terrain_dataset.h>
#include <velto/map_server/terrain_tile.h>

#include <QList>
#include <QString>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace velto::map_server {

enum class TerrainProviderFetchStatus : std::int32_t {
  Ready = 0,
  UnsupportedDataset = 1,
  UnsupportedAddress = 2,
  SourceUnavailable = 3,
  NetworkError = 4,
  SourceReadError = 5,
  ConversionError = 6,
  Cancelled = 7
};

// "source-unavailable" for 3 and for every value outside the enumeration.
QString terrainProviderFetchStatusId(TerrainProviderFetchStatus status);

struct TerrainAnalysisGridRequest {
  QString dataset;
  double west = 0.0;
  double south = 0.0;
  double east = 0.0;
  double north = 0.0;
  int columns = 0;
  int rows = 0;
};

struct TerrainGeographicBox {
  double west = 0.0;
  double south = 0.0;
  double east = 0.0;
  double north = 0.0;
};

struct TerrainProviderTileResult {
  TerrainProviderFetchStatus status = TerrainProviderFetchStatus::Ready;
  std::optional<TerrainTile> tile;
  TerrainDataOrigin origin = TerrainDataOrigin::Unknown;
  QString message;
};

struct TerrainProviderGridResult {
  TerrainProviderFetchStatus status = TerrainProviderFetchStatus::Ready;
  QVector<float> values;  // rows x columns from the north-west; NaN = no data
  TerrainVerticalDatum verticalDatum = TerrainVerticalDatum::Unknown;
  TerrainDataOrigin origin = TerrainDataOrigin::Unknown;
  QString message;
};

struct TerrainSourceDeletionResult {
  bool succeeded = true;
  std::int32_t deletedCount = 0;
  QString message;
};

using TerrainCancelFlag = std::shared_ptr<std::atomic_bool>;

class TerrainProvider {
public:
  virtual ~TerrainProvider();

  virtual QString providerId() const = 0;
  virtual QList<TerrainDatasetInfo> datasets() const = 0;
  virtual bool supportsDataset(const QString& dataset) const = 0;
  virtual bool supportsAddress(const QString& dataset, const TerrainTileAddress& address) const = 0;
  // Without separate source acquisition a provider is always ready.
  virtual TerrainProviderTileResult acquireTileSources(const QString& dataset,
                                                       const TerrainTileAddress& address,
                                                       const QString& providerCacheDirectory,
                                                       bool allowRemote, const TerrainCancelFlag& cancelFlag);
  virtual TerrainProviderTileResult fetchTile(const QString& dataset, const TerrainTileAddress& address,
                                              const QString& providerCacheDirectory, bool allowRemote) = 0;
  virtual TerrainProviderTileResult acquireGridSources(const TerrainAnalysisGridRequest& request,
                                                       const QString& providerCacheDirectory,
                                                       bool allowRemote, const TerrainCancelFlag& cancelFlag);
  virtual TerrainProviderGridResult fetchAnalysisGrid(const TerrainAnalysisGridRequest& request,
                                                      const QString& providerCacheDirectory,
                                                      bool allowRemote) = 0;
  // Whether everything fetchTile needs is on disk (or known not to exist); never, by default.
  virtual bool tileSourcesAvailableLocally(const QString& dataset, const TerrainTileAddress& address,
                                           const QString& providerCacheDirectory) const;
  virtual bool gridSourcesAvailableLocally(const TerrainAnalysisGridRequest& request,
                                           const QString& providerCacheDirectory) const;
  // Source downloads in flight and waiting.
  virtual std::pair<std::int32_t, std::int32_t> upstreamActivity() const = 0;
  virtual void cancelUpstreamDownloads() = 0;
  virtual TerrainSourceDeletionResult deleteSourceData(const QString& dataset,
                                                       const TerrainGeographicBox& box,
                                                       const QString& providerCacheDirectory) = 0;
};

}  // namespace velto::map_server
