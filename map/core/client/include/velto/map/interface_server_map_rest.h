#pragma once

// The map server transport over a remote map server's REST API: one HTTP request per operation
// through RESTClient, duplicate suppression, and the interface's signals for every reply.

#include <velto/map/interface_server_map.h>
#include <velto/map/map_server_rest_configuration.h>

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace velto::map {

class RESTClient;

// The activity counts under member ("map_tiles" or "terrain") of an activity reply; empty when
// the reply is not a JSON object. Missing counts read as 0, negative ones are raised to 0.
std::optional<MapUpstreamActivity> decodeMapUpstreamActivityReply(const QByteArray& body,
                                                                  const QString& member);

class InterfaceServerMapREST : public InterfaceServerMap {
  Q_OBJECT

public:
  static constexpr quint64 kFirstTerrainDeletionId = quint64(1) << 63;

  InterfaceServerMapREST(const MapServerRestConfiguration& configuration, QObject* parent = nullptr);

  void requestTile(const QString& endpoint, const QString& key, std::int32_t x, std::int32_t y) override;
  void requestTerrainTile(const QString& endpoint, const QString& key) override;
  void requestTerrainDatasets() override;
  void requestTerrainElevation(const QString& query) override;
  void deleteTiles(std::uint64_t requestId, const QString& provider, std::int32_t z, std::int32_t xMin,
                   std::int32_t xMax, std::int32_t yMin, std::int32_t yMax) override;
  void deleteTerrainCache(std::uint64_t requestId, MapTerrainCacheDeletionScope scope, const QString& dataset,
                          std::int32_t z, std::int32_t xMin, std::int32_t xMax, std::int32_t yMin,
                          std::int32_t yMax) override;
  void requestMapTileUpstreamActivity() override;
  void requestTerrainUpstreamActivity() override;
  void cancelMapTileUpstreamDownloads() override;
  void cancelTerrainUpstreamDownloads() override;

  RESTClient* client() const { return client_; }

private:
  void initRestConnection(const MapServerRestConfiguration& configuration);
  void controlReply(const QString& key, const QByteArray& data);
  void controlFailure(const QString& key, const QString& error);
  void activityReply(const QString& key, const QByteArray& data);

  RESTClient* client_ = nullptr;
  QSet<QString> pendingTileKeys_;
  QSet<QString> pendingTerrainTileKeys_;
  bool elevationInFlight_ = false;
  bool datasetsInFlight_ = false;
  bool mapActivityInFlight_ = false;
  bool terrainActivityInFlight_ = false;
  QHash<quint64, quint64> terrainDeletions_;
  quint64 nextTerrainDeletionId_ = kFirstTerrainDeletionId;
};

}  // namespace velto::map
