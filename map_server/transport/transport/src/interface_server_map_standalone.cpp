#include <velto/map_server/interface_server_map_standalone.h>

#include <velto/map_server/maptiles.h>
#include <velto/map_server/standalone_map_provider_catalog_bridge.h>

#include <velto/map_server/terrain_dataset.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QtDebug>

#include <limits>

namespace velto::map_server {

bool parseStandaloneTileEndpoint(const QString& endpoint, QString* providerId, std::int32_t* z,
                                 bool* zoomValid) {
  QString copy = endpoint;
  copy.remove(QStringLiteral(".png"));
  const QStringList parts = copy.split(u'/', Qt::SkipEmptyParts);
  if (parts.size() < 2) {
    return false;
  }
  // Segments travel percent-encoded, so an id holding "/" or "%" stays one segment.
  const QString zoomText = QUrl::fromPercentEncoding(parts[1].toUtf8());
  bool ok = false;
  const int zoom = zoomText.toInt(&ok, 10);
  *zoomValid = ok;
  if (!ok) {
    return false;
  }
  *providerId = QUrl::fromPercentEncoding(parts[0].toUtf8());
  *z = zoom;
  return true;
}

QString parseStandaloneTerrainTileEndpoint(const QString& endpoint, QString* dataset,
                                           TerrainTileAddress* address) {
  QString path = QUrl(endpoint, QUrl::TolerantMode).path(QUrl::FullyDecoded);
  if (path.isEmpty()) {
    path = endpoint.section(u'?', 0, 0);
  }
  const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
  static const QString kExtension = QStringLiteral(".velterrain");
  if (parts.size() != 6 || parts[0] != QLatin1String("terrain") || parts[1] != QLatin1String("v1") ||
      !parts[5].endsWith(kExtension)) {
    return QStringLiteral("Invalid standalone terrain tile endpoint: %1").arg(endpoint);
  }
  bool zoomOk = false;
  bool columnOk = false;
  bool rowOk = false;
  const int z = parts[3].toInt(&zoomOk, 10);
  const qulonglong x = parts[4].toULongLong(&columnOk, 10);
  const qulonglong y = parts[5].chopped(kExtension.size()).toULongLong(&rowOk, 10);
  constexpr qulonglong kMaxIndex = std::numeric_limits<std::uint32_t>::max();
  if (!zoomOk || !columnOk || !rowOk || x > kMaxIndex || y > kMaxIndex) {
    return QStringLiteral("Invalid standalone terrain tile XYZ address: %1").arg(endpoint);
  }
  const TerrainTileAddress parsed{z, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
  if (!isValidTerrainDatasetId(parts[2]) || !isValidTerrainTileAddress(parsed)) {
    return QStringLiteral("Invalid standalone terrain dataset or XYZ address: %1").arg(endpoint);
  }
  *dataset = parts[2];
  *address = parsed;
  return {};
}

QString parseStandaloneElevationQuery(const QString& query, StandaloneElevationQuery* parsed) {
  const QUrlQuery items(QUrl(query, QUrl::TolerantMode));
  const QString latitudeText = items.queryItemValue(QStringLiteral("latitude"), QUrl::FullyDecoded);
  const QString longitudeText = items.queryItemValue(QStringLiteral("longitude"), QUrl::FullyDecoded);
  bool latitudeOk = false;
  bool longitudeOk = false;
  const double latitude = latitudeText.toDouble(&latitudeOk);
  const double longitude = longitudeText.toDouble(&longitudeOk);
  if (latitudeText.isEmpty() || longitudeText.isEmpty() || !latitudeOk || !longitudeOk) {
    return QStringLiteral(
        "Terrain elevation requests require numeric latitude and longitude query parameters");
  }
  const QString datumText =
      items.queryItemValue(QStringLiteral("vertical_datum"), QUrl::FullyDecoded).trimmed().toLower();
  std::optional<TerrainVerticalDatum> datum;
  if (!datumText.isEmpty() && datumText != QLatin1String("native")) {
    datum = terrainVerticalDatumFromId(datumText);
    if (!datum || !isRequestableTerrainVerticalDatum(*datum)) {
      return QStringLiteral("vertical_datum must be native, wgs84-ellipsoid, egm96 or egm2008");
    }
  }
  parsed->latitude = latitude;
  parsed->longitude = longitude;
  parsed->datum = datum;
  return {};
}

QByteArray terrainElevationJson(const TerrainElevationLookupResult& result) {
  if (result.status != TerrainElevationLookupStatus::Ready || !result.sample) {
    return {};
  }
  const TerrainElevationSample& sample = *result.sample;
  QJsonObject object;
  object.insert(QStringLiteral("status"), QStringLiteral("ready"));
  object.insert(QStringLiteral("elevation_m"), sample.elevationM);
  object.insert(QStringLiteral("dataset"), sample.dataset);
  object.insert(QStringLiteral("nominal_resolution_m"), sample.nominalResolutionM);
  object.insert(QStringLiteral("vertical_datum"), terrainVerticalDatumId(sample.verticalDatum));
  object.insert(QStringLiteral("vertical_datum_name"), terrainVerticalDatumDisplayName(sample.verticalDatum));
  const QString authority = terrainVerticalDatumAuthorityCode(sample.verticalDatum);
  if (!authority.isEmpty()) {
    object.insert(QStringLiteral("vertical_datum_authority"), authority);
  }
  object.insert(QStringLiteral("vertical_reference"),
                terrainVerticalReferenceId(terrainVerticalReference(sample.verticalDatum)));
  object.insert(QStringLiteral("source_vertical_datum"), terrainVerticalDatumId(sample.sourceVerticalDatum));
  object.insert(QStringLiteral("origin"), terrainDataOriginId(sample.origin));
  if (result.tile) {
    QJsonObject tile;
    tile.insert(QStringLiteral("zoom"), result.tile->z);
    tile.insert(QStringLiteral("x"), static_cast<double>(result.tile->x));
    tile.insert(QStringLiteral("y"), static_cast<double>(result.tile->y));
    object.insert(QStringLiteral("tile"), tile);
  }
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

InterfaceServerMapStandalone::InterfaceServerMapStandalone(QObject* parent)
    : InterfaceServerMapStandalone(StandaloneMapSettings(), parent) {}

InterfaceServerMapStandalone::InterfaceServerMapStandalone(const StandaloneMapSettings& settings,
                                                           QObject* parent)
    : map::InterfaceServerMap(parent), tiles_(new MapTiles(settings.cacheRoot, 32, 2048)) {
  tiles_->setCascadeConfig(settings.cascade);
  tiles_->configureProviders(settings.providers, DownloadCoverage(), QString(), settings.inheritedUpstreams,
                             settings.upstreamRoutes, settings.acquisitionModes);
  cascadeInstanceId_ = tiles_->cascadeInstanceId();
  tiles_->moveToThread(&tileThread_);
  connect(&tileThread_, &QThread::finished, tiles_, &QObject::deleteLater);
  tileThread_.setObjectName(QStringLiteral("map tiles"));
  tileThread_.start(QThread::InheritPriority);
  connect(
      tiles_, &MapTiles::tileReady, this,
      [this](const QString& key, const QByteArray& data) {
        if (data.isEmpty()) {
          qWarning() << "Downloaded tile is empty:" << key;
          emit signalTileFailed(key);
          return;
        }
        emit signalTileDataReceived(key, data);
      },
      Qt::QueuedConnection);
  connect(tiles_, &MapTiles::tileFailed, this,
          [this](const QString& key, MapTiles::TileFailureReason) { emit signalTileFailed(key); });
  connect(
      tiles_, &MapTiles::directOriginUnreachable, this,
      [this](const QString& origin, const QString& error) {
        emit signalTileSourceUnreachable(
            QCoreApplication::translate("InterfaceServerMapStandalone",
                                        "The map tile server %1 cannot be reached (%2). Its tiles are "
                                        "asked for again from time to time; tiles already cached stay shown.")
                .arg(origin, error));
      },
      Qt::QueuedConnection);

  terrainPool_.setMaxThreadCount(1);
  terrainPool_.setExpiryTimeout(30000);
  TerrainData::Config config;
  config.enabled = true;
  config.remoteFetchEnabled = true;
  config.dataDirectory = settings.terrainCacheRoot.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                             : settings.terrainCacheRoot;
  config.copernicusSourceUrl = settings.copernicusSourceUrl;
  std::vector<std::unique_ptr<TerrainProvider>> terrainProviders =
      settings.terrainProviders ? settings.terrainProviders() : TerrainData::configuredProviders(config);
  terrain_ = new TerrainData(config, std::move(terrainProviders), settings.terrainDurations, this);
  terrain_->setCascadeConfig(settings.cascade);
  // One identity upstream for both halves of this server.
  terrain_->setCascadeInstanceId(cascadeInstanceId_);
  terrainReady_ = terrain_->initialize(&terrainError_);
  if (!terrainReady_) {
    qWarning().noquote()
        << QStringLiteral("Failed to initialize standalone terrain data: %1").arg(terrainError_);
  }
}

namespace {

StandaloneMapSettings settingsFromBridge(const StandaloneMapProviderCatalogBridge& bridge,
                                         StandaloneMapSettings settings) {
  settings.providers = bridge.availableProviders();
  settings.inheritedUpstreams = bridge.inheritedUpstreams();
  settings.upstreamRoutes = bridge.upstreamRoutes();
  settings.acquisitionModes = bridge.acquisitionModes();
  settings.cascade = bridge.resolvedCascade();
  return settings;
}

}  // namespace

InterfaceServerMapStandalone::InterfaceServerMapStandalone(StandaloneMapProviderCatalogBridge& bridge,
                                                           StandaloneMapSettings settings, QObject* parent)
    : InterfaceServerMapStandalone(settingsFromBridge(bridge, settings), parent) {
  StandaloneMapProviderCatalogBridge* source = &bridge;
  connect(source, &StandaloneMapProviderCatalogBridge::providersChanged, this,
          [this, source, settings] { applyProviders(settingsFromBridge(*source, settings)); });
  connect(source, &StandaloneMapProviderCatalogBridge::cascadeChanged, this,
          [this, source] { applyCascade(source->resolvedCascade()); });
}

InterfaceServerMapStandalone::~InterfaceServerMapStandalone() {
  // A fill may be waiting inside a synchronous download: cancel it before waiting for the pool, so
  // an inspector rebuilt on a selection change never holds the GUI thread.
  if (terrain_ != nullptr) {
    terrain_->cancelUpstreamDownloads();
  }
  terrainPool_.clear();
  terrainPool_.waitForDone();
  tileThread_.quit();
  tileThread_.wait();
  tiles_ = nullptr;
}

bool InterfaceServerMapStandalone::tileThreadRunning() const {
  return tiles_ != nullptr && tileThread_.isRunning();
}

void InterfaceServerMapStandalone::requestTile(const QString& endpoint, const QString& key, std::int32_t x,
                                               std::int32_t y) {
  QString providerId;
  std::int32_t z = 0;
  bool zoomValid = true;
  if (!parseStandaloneTileEndpoint(endpoint, &providerId, &z, &zoomValid)) {
    if (zoomValid) {
      qWarning() << "Invalid endpoint:" << endpoint;
    } else {
      qWarning() << "Invalid tile zoom in endpoint:" << endpoint;
    }
    emit signalTileFailed(key);
    return;
  }
  if (!tileThreadRunning()) {
    emit signalTileFailed(key);
    return;
  }
  QPointer<InterfaceServerMapStandalone> self(this);
  MapTiles* tiles = tiles_;
  QMetaObject::invokeMethod(
      tiles,
      [self, tiles, providerId, z, x, y, key, endpoint] {
        if (!self) {
          return;
        }
        const MapTiles::TileRequestResult result = tiles->getTile(providerId, z, x, y, key, QByteArray());
        QMetaObject::invokeMethod(
            self,
            [self, endpoint, key, x, y, result] {
              if (self) {
                self->finishTileRequest(endpoint, key, x, y, result.status, result.data);
              }
            },
            Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
}

void InterfaceServerMapStandalone::finishTileRequest(const QString& endpoint, const QString& key,
                                                     std::int32_t x, std::int32_t y, std::int32_t status,
                                                     const QByteArray& data) {
  switch (status) {
    case MapTiles::Ready:
      if (data.isEmpty()) {
        qWarning() << "Cached tile is empty:" << key;
        emit signalTileFailed(key);
      } else {
        emit signalTileDataReceived(key, data);
      }
      return;
    case MapTiles::Pending:
      return;
    case MapTiles::Unavailable:
      qWarning() << "Invalid tile request:" << endpoint << x << y;
      emit signalTileFailed(key);
      return;
    case MapTiles::Refused:
      // No source and no later signal: answered here, so the requester's slot is freed.
      emit signalTileFailed(key);
      return;
    case MapTiles::Busy:
      qWarning() << "Map tile downloader is busy:" << key;
      emit signalTileFailed(key);
      return;
    default:
      // Every request gets its answer, an unknown status too.
      emit signalTileFailed(key);
      return;
  }
}

void InterfaceServerMapStandalone::deleteTiles(std::uint64_t requestId, const QString& provider,
                                               std::int32_t z, std::int32_t xMin, std::int32_t xMax,
                                               std::int32_t yMin, std::int32_t yMax) {
  if (!tileThreadRunning()) {
    emit signalTileDeletionFailed(requestId, QStringLiteral("Standalone map tile worker is not running"));
    return;
  }
  QPointer<InterfaceServerMapStandalone> self(this);
  MapTiles* tiles = tiles_;
  QMetaObject::invokeMethod(
      tiles,
      [self, tiles, requestId, provider, z, xMin, xMax, yMin, yMax] {
        if (!self) {
          return;
        }
        const std::int32_t result = tiles->deleteTiles(provider, z, xMin, xMax, yMin, yMax);
        QMetaObject::invokeMethod(
            self,
            [self, requestId, result] {
              if (self) {
                self->finishTileDeletion(requestId, result);
              }
            },
            Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
}

void InterfaceServerMapStandalone::finishTileDeletion(std::uint64_t requestId, std::int32_t result) {
  if (result >= 0) {
    emit signalTilesDeleted(requestId);
  } else if (result == -1) {
    emit signalTileDeletionFailed(requestId, QStringLiteral("Invalid tile cache deletion request"));
  } else {
    emit signalTileDeletionFailed(requestId, QStringLiteral("Failed to delete one or more cached tiles"));
  }
}

void InterfaceServerMapStandalone::requestMapTileUpstreamActivity() {
  map::MapUpstreamActivity activity;
  if (tiles_ != nullptr) {
    const MapTiles::UpstreamActivity counts = tiles_->upstreamActivity();
    activity.active = counts.active;
    activity.queued = counts.queued;
  }
  emit signalMapTileUpstreamActivity(activity);
}

void InterfaceServerMapStandalone::requestTerrainUpstreamActivity() {
  map::MapUpstreamActivity activity;
  if (terrain_ != nullptr) {
    const auto [active, queued] = terrain_->upstreamActivity();
    activity.active = active;
    activity.queued = queued;
  }
  emit signalTerrainUpstreamActivity(activity);
}

void InterfaceServerMapStandalone::cancelMapTileUpstreamDownloads() {
  if (tiles_ != nullptr) {
    QMetaObject::invokeMethod(tiles_, &MapTiles::cancelUpstreamDownloads, Qt::QueuedConnection);
  }
}

void InterfaceServerMapStandalone::cancelTerrainUpstreamDownloads() {
  if (terrain_ != nullptr) {
    terrain_->cancelUpstreamDownloads();
  }
}

std::optional<QString> InterfaceServerMapStandalone::terrainClosedReason() const {
  if (terrainReady_ && terrain_ != nullptr) {
    return std::nullopt;
  }
  return terrainError_.isEmpty() ? QStringLiteral("Standalone terrain data is not initialized")
                                 : terrainError_;
}

void InterfaceServerMapStandalone::requestTerrainTile(const QString& endpoint, const QString& key) {
  if (const std::optional<QString> closed = terrainClosedReason()) {
    emit signalTerrainTileFailed(key, *closed);
    return;
  }
  QString dataset;
  TerrainTileAddress address;
  const QString invalid = parseStandaloneTerrainTileEndpoint(endpoint, &dataset, &address);
  if (!invalid.isEmpty()) {
    emit signalTerrainTileFailed(key, invalid);
    return;
  }
  TerrainData* store = terrain_;
  terrainPool_.start([this, store, dataset, address, key] {
    const TerrainTileLookupResult result = store->terrainTile(dataset, address, true);
    QMetaObject::invokeMethod(
        this,
        [this, key, result] {
          if (result.status == TerrainTileLookupStatus::Ready && !result.data.isEmpty()) {
            emit signalTerrainTileDataReceived(key, result.data);
            return;
          }
          emit signalTerrainTileFailed(key, result.message.isEmpty()
                                                ? QStringLiteral("Terrain tile request failed: %1")
                                                      .arg(terrainTileLookupStatusId(result.status))
                                                : result.message);
        },
        Qt::QueuedConnection);
  });
}

void InterfaceServerMapStandalone::requestTerrainDatasets() {
  if (const std::optional<QString> closed = terrainClosedReason()) {
    QTimer::singleShot(0, this, [this, message = *closed] { emit signalTerrainDatasetsFailed(message); });
    return;
  }
  const QByteArray json =
      encodeTerrainDatasetCatalogJson(terrain_->datasets(), QStringLiteral("copernicus-glo30"));
  QTimer::singleShot(0, this, [this, json] { emit signalTerrainDatasetsReceived(json); });
}

void InterfaceServerMapStandalone::requestTerrainElevation(const QString& query) {
  if (const std::optional<QString> closed = terrainClosedReason()) {
    emit signalTerrainElevationFailed(*closed);
    return;
  }
  if (elevationInProgress_) {
    emit signalTerrainElevationFailed(QStringLiteral("A terrain elevation request is already in progress"));
    return;
  }
  StandaloneElevationQuery parsed;
  const QString invalid = parseStandaloneElevationQuery(query, &parsed);
  if (!invalid.isEmpty()) {
    emit signalTerrainElevationFailed(invalid);
    return;
  }
  elevationInProgress_ = true;
  TerrainData* store = terrain_;
  terrainPool_.start([this, store, parsed] {
    const TerrainElevationLookupResult result = store->sampleElevation(
        QStringLiteral("copernicus-glo30"), parsed.latitude, parsed.longitude, parsed.datum, true);
    QMetaObject::invokeMethod(
        this, [this, result] { finishTerrainElevation(result); }, Qt::QueuedConnection);
  });
}

void InterfaceServerMapStandalone::finishTerrainElevation(const TerrainElevationLookupResult& result) {
  elevationInProgress_ = false;
  if (result.status != TerrainElevationLookupStatus::Ready || !result.sample) {
    emit signalTerrainElevationFailed(result.message.isEmpty()
                                          ? QStringLiteral("Terrain elevation request failed: %1")
                                                .arg(terrainElevationLookupStatusId(result.status))
                                          : result.message);
    return;
  }
  const QByteArray json = terrainElevationJson(result);
  if (json.isEmpty()) {
    emit signalTerrainElevationFailed(
        QStringLiteral("Failed to serialize standalone terrain elevation response"));
    return;
  }
  emit signalTerrainElevationDataReceived(json);
}

void InterfaceServerMapStandalone::deleteTerrainCache(std::uint64_t requestId,
                                                      map::MapTerrainCacheDeletionScope scope,
                                                      const QString& dataset, std::int32_t z,
                                                      std::int32_t xMin, std::int32_t xMax, std::int32_t yMin,
                                                      std::int32_t yMax) {
  if (const std::optional<QString> closed = terrainClosedReason()) {
    QTimer::singleShot(0, this, [this, requestId, message = *closed] {
      emit signalTerrainCacheDeletionFailed(requestId, message);
    });
    return;
  }
  TerrainData* store = terrain_;
  const bool source = scope == map::MapTerrainCacheDeletionScope::Source;
  terrainPool_.start([this, store, requestId, source, dataset, z, xMin, xMax, yMin, yMax] {
    const TerrainCacheDeletionResult result =
        source ? store->deleteSourceData(dataset, z, xMin, xMax, yMin, yMax)
               : store->deleteNormalizedTiles(dataset, z, xMin, xMax, yMin, yMax);
    QMetaObject::invokeMethod(
        this,
        [this, requestId, result] {
          if (result.status == TerrainCacheDeletionStatus::Deleted) {
            emit signalTerrainCacheDeleted(requestId, result.deletedCount);
            return;
          }
          emit signalTerrainCacheDeletionFailed(
              requestId, result.message.isEmpty() ? QStringLiteral("Terrain cache deletion failed: %1")
                                                        .arg(terrainCacheDeletionStatusId(result.status))
                                                  : result.message);
        },
        Qt::QueuedConnection);
  });
}

void InterfaceServerMapStandalone::applyProviders(const StandaloneMapSettings& settings) {
  if (tiles_ == nullptr) {
    return;
  }
  MapTiles* tiles = tiles_;
  QMetaObject::invokeMethod(
      tiles,
      [tiles, settings] {
        tiles->cancelUpstreamDownloads();
        tiles->configureProviders(settings.providers, DownloadCoverage(), QString(),
                                  settings.inheritedUpstreams, settings.upstreamRoutes,
                                  settings.acquisitionModes);
      },
      Qt::QueuedConnection);
}

void InterfaceServerMapStandalone::applyCascade(const MapCascadeConfig& cascade) {
  if (terrain_ != nullptr) {
    terrain_->setCascadeConfig(cascade);
  }
  if (tiles_ == nullptr) {
    return;
  }
  MapTiles* tiles = tiles_;
  QPointer<InterfaceServerMapStandalone> self(this);
  QMetaObject::invokeMethod(
      tiles,
      [self, tiles, cascade] {
        tiles->setCascadeConfig(cascade);
        // Told once the service follows the new sources, so that a request made on the signal
        // meets them.
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
              if (self) {
                emit self->signalTileSourcesChanged();
              }
            },
            Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
}

map::MapServerTransport bridgedMapServerTransport(const StandaloneMapSettings& settings) {
  map::MapServerTransport transport = standaloneMapServerTransport(settings);
  transport.factory = [settings](QObject* parent) -> map::InterfaceServerMap* {
    return new InterfaceServerMapStandalone(*StandaloneMapProviderCatalogBridge::instance(), settings,
                                            parent);
  };
  return transport;
}

map::MapServerTransport standaloneMapServerTransport(const StandaloneMapSettings& settings) {
  map::MapServerTransport transport;
  transport.factory = [settings](QObject* parent) -> map::InterfaceServerMap* {
    return new InterfaceServerMapStandalone(settings, parent);
  };
  transport.tileRequestInFlightLimit = 6;
  transport.backgroundTileRequestInFlightLimit = 2;
  return transport;
}

}  // namespace velto::map_server
