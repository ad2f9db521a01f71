#include <velto/map/interface_server_map_rest.h>
#include <velto/map/rest_client.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrl>

#include <algorithm>

namespace velto::map {

namespace {

const QString kTerrainDatasetsKey = QStringLiteral("terrain-datasets");
const QString kMapActivityKey = QStringLiteral("map-upstream-activity");
const QString kTerrainActivityKey = QStringLiteral("terrain-upstream-activity");

bool isUpstreamCancellationError(const QString& error) {
  return error.contains(QLatin1String("upstream download canceled"), Qt::CaseInsensitive);
}

// One path segment from outside text: percent-encoded, so that "/", "?" and "#" stay inside the
// segment; "." and ".." would address another resource after path normalisation and are refused.
std::optional<QString> pathSegment(const QString& text) {
  if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String("..")) {
    return std::nullopt;
  }
  return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

int clampedCount(const QJsonObject& object, const char* key) {
  return std::max(object.value(QLatin1String(key)).toInt(0), 0);
}

}  // namespace

std::optional<MapUpstreamActivity> decodeMapUpstreamActivityReply(const QByteArray& body,
                                                                  const QString& member) {
  const QJsonDocument document = QJsonDocument::fromJson(body);
  if (!document.isObject()) {
    return std::nullopt;
  }
  const QJsonObject counts = document.object().value(member).toObject();
  return MapUpstreamActivity{clampedCount(counts, "active"), clampedCount(counts, "queued")};
}

InterfaceServerMapREST::InterfaceServerMapREST(const MapServerRestConfiguration& configuration,
                                               QObject* parent)
    : InterfaceServerMap(parent) {
  initRestConnection(configuration);
}

void InterfaceServerMapREST::initRestConnection(const MapServerRestConfiguration& configuration) {
  client_ = new RESTClient(configuration.baseUrl, configuration.apiKey, configuration.deleteApiKey, this,
                           configuration.proxy);
  connect(client_, &RESTClient::requestFinishedTile, this,
          [this](const QByteArray& data, const QString& key) {
            pendingTileKeys_.remove(key);
            if (data.isEmpty()) {
              qWarning().noquote() << "Tile response is empty:" << key;
              emit signalTileFailed(key);
            } else {
              emit signalTileDataReceived(key, data);
            }
          });
  connect(client_, &RESTClient::requestTileError, this, [this](const QString& key, const QString& error) {
    pendingTileKeys_.remove(key);
    if (!isUpstreamCancellationError(error)) {
      qWarning().noquote() << "Tile request failed:" << key << error;
    }
    emit signalTileFailed(key);
  });
  connect(client_, &RESTClient::requestFinishedTerrainTile, this,
          [this](const QByteArray& data, const QString& key) {
            pendingTerrainTileKeys_.remove(key);
            if (data.isEmpty()) {
              const QString message = QStringLiteral("Terrain response is empty");
              qWarning().noquote() << message << key;
              emit signalTerrainTileFailed(key, message);
            } else {
              emit signalTerrainTileDataReceived(key, data);
            }
          });
  connect(client_, &RESTClient::requestTerrainTileError, this,
          [this](const QString& key, const QString& error) {
            pendingTerrainTileKeys_.remove(key);
            if (!isUpstreamCancellationError(error)) {
              qWarning().noquote() << "Terrain tile request failed:" << key << error;
            }
            emit signalTerrainTileFailed(key, error);
          });
  connect(client_, &RESTClient::requestFinished, this, [this](const QByteArray& data) {
    if (elevationInFlight_) {
      elevationInFlight_ = false;
      emit signalTerrainElevationDataReceived(data);
    }
  });
  connect(client_, &RESTClient::requestError, this, [this](const QString& error) {
    if (elevationInFlight_) {
      elevationInFlight_ = false;
      emit signalTerrainElevationFailed(error);
    }
  });
  connect(client_, &RESTClient::requestFinishedControl, this, &InterfaceServerMapREST::controlReply);
  connect(client_, &RESTClient::requestControlError, this, &InterfaceServerMapREST::controlFailure);
  connect(client_, &RESTClient::requestFinishedDeleteData, this, [this](quint64 id, const QByteArray& data) {
    const auto it = terrainDeletions_.find(id);
    if (it == terrainDeletions_.end()) {
      return;
    }
    const quint64 requestId = *it;
    terrainDeletions_.erase(it);
    bool ok = false;
    const int count = QString::fromUtf8(data).trimmed().toInt(&ok, 10);
    emit signalTerrainCacheDeleted(requestId, ok ? count : -1);
  });
  connect(client_, &RESTClient::requestFinishedDelete, this, [this](quint64 id) {
    if (id < kFirstTerrainDeletionId) {
      emit signalTilesDeleted(id);
    }
  });
  connect(client_, &RESTClient::requestDeleteError, this, [this](quint64 id, const QString& error) {
    const auto it = terrainDeletions_.find(id);
    if (it == terrainDeletions_.end()) {
      emit signalTileDeletionFailed(id, error);
      return;
    }
    const quint64 requestId = *it;
    terrainDeletions_.erase(it);
    emit signalTerrainCacheDeletionFailed(requestId, error);
  });
}

void InterfaceServerMapREST::requestTile(const QString& endpoint, const QString& key, std::int32_t,
                                         std::int32_t) {
  if (pendingTileKeys_.contains(key)) {
    return;
  }
  pendingTileKeys_.insert(key);
  client_->getTile(endpoint, key);
}

void InterfaceServerMapREST::requestTerrainTile(const QString& endpoint, const QString& key) {
  if (pendingTerrainTileKeys_.contains(key)) {
    return;
  }
  pendingTerrainTileKeys_.insert(key);
  client_->getTerrainTile(endpoint, key);
}

void InterfaceServerMapREST::requestTerrainDatasets() {
  if (datasetsInFlight_) {
    return;
  }
  datasetsInFlight_ = true;
  client_->getControl(QStringLiteral("/terrain/v1/datasets"), kTerrainDatasetsKey);
}

void InterfaceServerMapREST::requestTerrainElevation(const QString& query) {
  if (elevationInFlight_) {
    emit signalTerrainElevationFailed(QStringLiteral("A terrain elevation request is already in progress"));
    return;
  }
  elevationInFlight_ = true;
  client_->get(query);
}

void InterfaceServerMapREST::deleteTiles(std::uint64_t requestId, const QString& provider, std::int32_t z,
                                         std::int32_t xMin, std::int32_t xMax, std::int32_t yMin,
                                         std::int32_t yMax) {
  const std::optional<QString> source = pathSegment(provider);
  if (!source) {
    emit signalTileDeletionFailed(requestId,
                                  QStringLiteral("Invalid tile source for deletion: %1").arg(provider));
    return;
  }
  client_->deleteResource(QStringLiteral("/cache/%1/%2/%3/%4/%5/%6")
                              .arg(*source, QString::number(z), QString::number(xMin), QString::number(xMax),
                                   QString::number(yMin), QString::number(yMax)),
                          requestId);
}

void InterfaceServerMapREST::deleteTerrainCache(std::uint64_t requestId, MapTerrainCacheDeletionScope scope,
                                                const QString& dataset, std::int32_t z, std::int32_t xMin,
                                                std::int32_t xMax, std::int32_t yMin, std::int32_t yMax) {
  const std::optional<QString> segment = pathSegment(dataset);
  if (!segment) {
    emit signalTerrainCacheDeletionFailed(
        requestId, QStringLiteral("Invalid terrain dataset for deletion: %1").arg(dataset));
    return;
  }
  const quint64 transportId = nextTerrainDeletionId_++;
  terrainDeletions_.insert(transportId, requestId);
  const QString kind =
      scope == MapTerrainCacheDeletionScope::Source ? QStringLiteral("source") : QStringLiteral("cache");
  client_->deleteResource(QStringLiteral("/terrain/v1/%1/%2/%3/%4/%5/%6/%7")
                              .arg(kind, *segment, QString::number(z), QString::number(xMin),
                                   QString::number(xMax), QString::number(yMin), QString::number(yMax)),
                          transportId);
}

void InterfaceServerMapREST::requestMapTileUpstreamActivity() {
  if (mapActivityInFlight_) {
    return;
  }
  mapActivityInFlight_ = true;
  client_->getControl(QStringLiteral("/upstream/v1/activity"), kMapActivityKey);
}

void InterfaceServerMapREST::requestTerrainUpstreamActivity() {
  if (terrainActivityInFlight_) {
    return;
  }
  terrainActivityInFlight_ = true;
  client_->getControl(QStringLiteral("/upstream/v1/activity"), kTerrainActivityKey);
}

void InterfaceServerMapREST::cancelMapTileUpstreamDownloads() {
  client_->deleteControl(QStringLiteral("/upstream/v1/map-tiles"), QStringLiteral("cancel-map-upstream"));
}

void InterfaceServerMapREST::cancelTerrainUpstreamDownloads() {
  client_->deleteControl(QStringLiteral("/upstream/v1/terrain"), QStringLiteral("cancel-terrain-upstream"));
}

void InterfaceServerMapREST::activityReply(const QString& key, const QByteArray& data) {
  const bool map = key == kMapActivityKey;
  (map ? mapActivityInFlight_ : terrainActivityInFlight_) = false;
  const std::optional<MapUpstreamActivity> activity =
      decodeMapUpstreamActivityReply(data, map ? QStringLiteral("map_tiles") : QStringLiteral("terrain"));
  if (!activity) {
    emit signalUpstreamControlError(QStringLiteral("Map server returned invalid upstream activity JSON"));
  } else if (map) {
    emit signalMapTileUpstreamActivity(*activity);
  } else {
    emit signalTerrainUpstreamActivity(*activity);
  }
}

void InterfaceServerMapREST::controlReply(const QString& key, const QByteArray& data) {
  if (key == kTerrainDatasetsKey) {
    datasetsInFlight_ = false;
    emit signalTerrainDatasetsReceived(data);
  } else if (key == kMapActivityKey || key == kTerrainActivityKey) {
    activityReply(key, data);
  }
}

void InterfaceServerMapREST::controlFailure(const QString& key, const QString& error) {
  if (key == kTerrainDatasetsKey) {
    datasetsInFlight_ = false;
    emit signalTerrainDatasetsFailed(error);
    return;
  }
  if (key == kMapActivityKey) {
    mapActivityInFlight_ = false;
  } else if (key == kTerrainActivityKey) {
    terrainActivityInFlight_ = false;
  }
  emit signalUpstreamControlError(error);
}

}  // namespace velto::map
