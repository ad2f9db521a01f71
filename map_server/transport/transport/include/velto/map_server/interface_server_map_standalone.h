#pragma once

// The in-process map server transport: the tile service on a thread of its own and the terrain
// store on a pool of one thread, behind the map client's transport interface. Requests arrive on
// the GUI thread and every one is answered once, by a signal on the GUI thread.

#include <velto/map/interface_server_map.h>
#include <velto/map_server/map_provider.h>
#include <velto/map_server/terrain_data.h>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QThreadPool>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velto::map_server {

class MapTiles;
class StandaloneMapProviderCatalogBridge;

// What the transport configures its tile service with: the providers, the cascade, the providers
// inherited from upstreams, the upstream routes and acquisition modes. cacheRoot empty: the
// writable application data location. The terrain store keeps its cache in "terrain" beneath
// terrainCacheRoot (empty: the per-user cache location) and gets its providers from
// terrainProviders; without them it makes the configured ones (the GLO-30 provider, its cells
// asked from copernicusSourceUrl when that is set, else from the public store).
struct StandaloneMapSettings {
  QList<MapProvider> providers = defaultMapProviders();
  MapCascadeConfig cascade;
  QHash<QString, QSet<QString>> inheritedUpstreams;
  QHash<QString, QStringList> upstreamRoutes;
  QHash<QString, MapProviderAcquisitionMode> acquisitionModes;
  QString cacheRoot;
  QString terrainCacheRoot;
  std::function<std::vector<std::unique_ptr<TerrainProvider>>()> terrainProviders;
  QString copernicusSourceUrl;
  TerrainData::Durations terrainDurations;
};

// Provider id and zoom of a tile endpoint ("/{provider}/{z}/..." with ".png" removed, segments
// percent-decoded); false when it has fewer than two segments (*zoomValid untouched) or a zoom that
// is not a 32-bit decimal number (*zoomValid false).
bool parseStandaloneTileEndpoint(const QString& endpoint, QString* providerId, std::int32_t* z,
                                 bool* zoomValid);

// Dataset and address of a terrain tile endpoint "/terrain/v1/{dataset}/{z}/{x}/{y}.velterrain";
// empty on success, else the failure message naming the endpoint.
QString parseStandaloneTerrainTileEndpoint(const QString& endpoint, QString* dataset,
                                           TerrainTileAddress* address);

struct StandaloneElevationQuery {
  double latitude = 0.0;
  double longitude = 0.0;
  std::optional<TerrainVerticalDatum> datum;  // none: the dataset's own
};

// The coordinates and datum of an elevation query "...?latitude=..&longitude=..[&vertical_datum=..]";
// empty on success, else the failure message.
QString parseStandaloneElevationQuery(const QString& query, StandaloneElevationQuery* parsed);

// The compact JSON answer of a ready elevation lookup with a sample; empty for anything else.
QByteArray terrainElevationJson(const TerrainElevationLookupResult& result);

class InterfaceServerMapStandalone : public map::InterfaceServerMap {
  Q_OBJECT

public:
  explicit InterfaceServerMapStandalone(QObject* parent = nullptr);
  InterfaceServerMapStandalone(const StandaloneMapSettings& settings, QObject* parent = nullptr);
  // Takes the providers, inherited upstreams, routes, acquisition modes and reachable cascade from
  // the settings holder (the other fields from settings) and follows its two change signals.
  InterfaceServerMapStandalone(StandaloneMapProviderCatalogBridge& bridge, StandaloneMapSettings settings,
                               QObject* parent = nullptr);
  ~InterfaceServerMapStandalone() override;
  InterfaceServerMapStandalone(const InterfaceServerMapStandalone&) = delete;
  InterfaceServerMapStandalone& operator=(const InterfaceServerMapStandalone&) = delete;

  void requestTile(const QString& endpoint, const QString& key, std::int32_t x, std::int32_t y) override;
  void requestTerrainTile(const QString& endpoint, const QString& key) override;
  void requestTerrainDatasets() override;
  void requestTerrainElevation(const QString& query) override;
  void deleteTerrainCache(std::uint64_t requestId, map::MapTerrainCacheDeletionScope scope,
                          const QString& dataset, std::int32_t z, std::int32_t xMin, std::int32_t xMax,
                          std::int32_t yMin, std::int32_t yMax) override;
  void deleteTiles(std::uint64_t requestId, const QString& provider, std::int32_t z, std::int32_t xMin,
                   std::int32_t xMax, std::int32_t yMin, std::int32_t yMax) override;
  void requestMapTileUpstreamActivity() override;
  void requestTerrainUpstreamActivity() override;
  void cancelMapTileUpstreamDownloads() override;
  void cancelTerrainUpstreamDownloads() override;

  // Installs changed providers (cancelling the downloads under way) or a changed cascade.
  void applyProviders(const StandaloneMapSettings& settings);
  void applyCascade(const MapCascadeConfig& cascade);

  QByteArray cascadeInstanceId() const { return cascadeInstanceId_; }
  // Null when the store could not be built; initialised or not, see terrainError.
  TerrainData* terrainStore() const { return terrain_; }
  QString terrainError() const { return terrainError_; }

private:
  void finishTileRequest(const QString& endpoint, const QString& key, std::int32_t x, std::int32_t y,
                         std::int32_t status, const QByteArray& data);
  void finishTileDeletion(std::uint64_t requestId, std::int32_t result);
  bool tileThreadRunning() const;
  // Null when the terrain road is open, else the reason every terrain operation fails with.
  std::optional<QString> terrainClosedReason() const;
  void finishTerrainElevation(const TerrainElevationLookupResult& result);

  QThread tileThread_;
  MapTiles* tiles_ = nullptr;
  TerrainData* terrain_ = nullptr;
  QThreadPool terrainPool_;
  bool terrainReady_ = false;
  bool elevationInProgress_ = false;
  QString terrainError_;
  QByteArray cascadeInstanceId_;
};

// The transport record the map repositories build their in-process server from: a new
// InterfaceServerMapStandalone over the given settings per call, six tiles in flight, two in the
// background.
map::MapServerTransport standaloneMapServerTransport(const StandaloneMapSettings& settings = {});
// The same over the process's settings holder: each transport takes its providers and cascade from
// it and follows its changes.
map::MapServerTransport bridgedMapServerTransport(const StandaloneMapSettings& settings = {});

}  // namespace velto::map_server
