#pragma once

// The one seam between the GUI-side map client and a map server: imagery tiles, terrain tiles,
// the terrain dataset catalogue, elevation queries, cache deletions and upstream activity. Every
// request returns nothing and gets exactly one answer as a signal on the transport's thread,
// possibly before the call returns.

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

namespace velto::map {

struct MapUpstreamActivity {
  std::int32_t active = 0;
  std::int32_t queued = 0;

  friend bool operator==(const MapUpstreamActivity&, const MapUpstreamActivity&) = default;
};

enum class MapTerrainCacheDeletionScope : int { Cache = 0, Source = 1 };

class InterfaceServerMap : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

  virtual void requestTile(const QString& endpoint, const QString& key, std::int32_t x, std::int32_t y) = 0;
  virtual void requestTerrainTile(const QString& endpoint, const QString& key);
  virtual void requestTerrainDatasets();
  virtual void requestTerrainElevation(const QString& query);
  virtual void deleteTiles(std::uint64_t requestId, const QString& provider, std::int32_t z,
                           std::int32_t xMin, std::int32_t xMax, std::int32_t yMin, std::int32_t yMax) = 0;
  virtual void deleteTerrainCache(std::uint64_t requestId, MapTerrainCacheDeletionScope scope,
                                  const QString& dataset, std::int32_t z, std::int32_t xMin,
                                  std::int32_t xMax, std::int32_t yMin, std::int32_t yMax);
  virtual void requestMapTileUpstreamActivity() = 0;
  virtual void requestTerrainUpstreamActivity() = 0;
  virtual void cancelMapTileUpstreamDownloads() = 0;
  virtual void cancelTerrainUpstreamDownloads() = 0;

signals:
  void signalTileDataReceived(const QString& key, const QByteArray& data);
  void signalTileFailed(const QString& key);
  void signalTerrainTileDataReceived(const QString& key, const QByteArray& data);
  void signalTerrainTileFailed(const QString& key, const QString& error);
  void signalTerrainDatasetsReceived(const QByteArray& data);
  void signalTerrainDatasetsFailed(const QString& error);
  void signalTerrainElevationDataReceived(const QByteArray& data);
  void signalTerrainElevationFailed(const QString& error);
  void signalTilesDeleted(quint64 request_id);
  void signalTileDeletionFailed(quint64 request_id, const QString& error);
  void signalTerrainCacheDeleted(quint64 request_id, qint32 deleted_count);
  void signalTerrainCacheDeletionFailed(quint64 request_id, const QString& error);
  void signalMapTileUpstreamActivity(const velto::map::MapUpstreamActivity& activity);
  void signalTerrainUpstreamActivity(const velto::map::MapUpstreamActivity& activity);
  void signalUpstreamControlError(const QString& error);
  // The server's tile sources changed (its cascade or its direct downloads): tiles it could not
  // give before may be had now.
  void signalTileSourcesChanged();
  // A tile source could not be reached; its tiles are not asked of it for a while. Said once per
  // outage, with a sentence for the user.
  void signalTileSourceUnreachable(const QString& message);
};

// How a repository builds its transport, and the tile repository's in-flight limits (0 or less
// stands for 48 and 16).
struct MapServerTransport {
  std::function<InterfaceServerMap*(QObject* parent)> factory;
  std::int32_t tileRequestInFlightLimit = 0;
  std::int32_t backgroundTileRequestInFlightLimit = 0;
};

}  // namespace velto::map

Q_DECLARE_METATYPE(velto::map::MapUpstreamActivity)
