/*
 * Translates one JSON record into a MapServerClientConfiguration and back, and keeps a
 * process-wide cached copy of the result. Loading picks the record through selectedRecord and
 * falls back to the struct's defaults when nothing can be read or found. Saving writes over the
 * record that the same selection yields, or creates one, then reloads from the store and compares
 * with the cache; a difference replaces the cache and runs the callbacks. The cache and the
 * observer list have no lock of their own and rely on use from the GUI thread.
 */
#include "velto/app/projects_client/map_server_client_configuration.h"

#include "connection_records.h"

#include <QDebug>
#include <QPointer>
#include <QUrl>

#include <optional>
#include <utility>
#include <vector>

namespace velto::app {

namespace {

using connection_records::compactJson;
using connection_records::connections;
using connection_records::errorText;
using connection_records::integerValue;
using connection_records::payloadObject;
using velto::config::ObjectSnapshot;
using velto::config::StoredObject;

// The receiver only bounds the lifetime: the QPointer turns null when the object is destroyed, and
// the callback is skipped from then on.
struct MapServerObserver {
  QPointer<QObject> receiver;
  std::function<void()> callback;
};

std::vector<MapServerObserver>& observers() {
  static std::vector<MapServerObserver> list;
  return list;
}

// The URL as it may be logged: user information carries a password.
QString loggableUrl(const QString& text) {
  const QUrl url(text, QUrl::TolerantMode);
  // The text itself stays out of the log here, because a password cannot be cut reliably from a
  // URL that does not parse.
  if (!url.isValid()) {
    return QStringLiteral("(invalid URL)");
  }
  return url.toString(QUrl::RemoveUserInfo);
}

// The map server object of the snapshot: the lowest position, the first in store order on a tie.
const StoredObject* selectedRecord(const ObjectSnapshot& snapshot) {
  // The result points into the snapshot's objects, so the snapshot has to outlive it.
  const StoredObject* selected = nullptr;
  qint32 selectedPosition = 0;
  for (const StoredObject& object : snapshot.objects) {
    const QJsonObject payload = payloadObject(object);
    if (integerValue(payload.value(QLatin1String("connection_version"))) != 1 ||
        payload.value(QLatin1String("service_type")).toString() != QLatin1String("map-server")) {
      continue;
    }
    const qint32 position = integerValue(payload.value(QLatin1String("position")));
    // The strict comparison keeps the earlier record on a tie: positions 3, 0, 0 select the second
    // record. A missing or malformed position counts as 0 and competes as such.
    if (selected == nullptr || position < selectedPosition) {
      selected = &object;
      selectedPosition = position;
    }
  }
  return selected;
}

// Trims the same fields as configurationFrom, so a saved value reads back in the same form. The
// object is built from scratch: an update resets position and name to these constants and drops
// any other key the old record had.
QByteArray mapServerPayload(const MapServerClientConfiguration& configuration) {
  const QString profileId = configuration.wireGuardProfileId.trimmed();
  const QJsonObject transport = profileId.isEmpty()
                                    ? QJsonObject{{QStringLiteral("type"), QStringLiteral("direct")}}
                                    : QJsonObject{{QStringLiteral("type"), QStringLiteral("wireguard")},
                                                  {QStringLiteral("profile_id"), profileId}};
  return compactJson(QJsonObject{
      {QStringLiteral("connection_version"), 1},
      {QStringLiteral("service_type"), QStringLiteral("map-server")},
      {QStringLiteral("position"), 0},
      {QStringLiteral("name"), QStringLiteral("Map server")},
      {QStringLiteral("base_url"), configuration.baseUrl.trimmed()},
      {QStringLiteral("api_key"), QString::fromUtf8(configuration.apiKey).trimmed()},
      {QStringLiteral("delete_api_key"), QString::fromUtf8(configuration.deleteApiKey).trimmed()},
      {QStringLiteral("transport"), transport},
  });
}

MapServerClientConfiguration configurationFrom(const QJsonObject& payload) {
  MapServerClientConfiguration configuration;
  // Replaces the struct's default even when the key is missing, so a stored record without a base
  // URL leaves the map server disabled instead of pointing at the default address.
  configuration.baseUrl = payload.value(QLatin1String("base_url")).toString().trimmed();
  configuration.apiKey = payload.value(QLatin1String("api_key")).toString().trimmed().toUtf8();
  configuration.deleteApiKey = payload.value(QLatin1String("delete_api_key")).toString().trimmed().toUtf8();
  const QJsonObject transport = payload.value(QLatin1String("transport")).toObject();
  const QJsonValue typeValue = transport.value(QLatin1String("type"));
  // A missing or non-string type means direct. A string that is neither known value, the empty one
  // included, is refused below.
  const QString type = typeValue.isString() ? typeValue.toString() : QStringLiteral("direct");
  if (type == QLatin1String("wireguard")) {
    configuration.wireGuardProfileId = transport.value(QLatin1String("profile_id")).toString().trimmed();
  }
  const bool accepted = type == QLatin1String("direct") ||
                        (type == QLatin1String("wireguard") && !configuration.wireGuardProfileId.isEmpty());
  if (!accepted) {
    qCritical() << "Map server connection uses an unsupported transport; the map server is disabled";
    // An empty base URL disables the map server, so a record that asked for a tunnel it cannot
    // name does not end up as a direct connection.
    configuration.baseUrl.clear();
    configuration.wireGuardProfileId.clear();
  } else if (configuration.baseUrl.isEmpty()) {
    qCritical() << "Stored map server connection has no base URL";
  } else {
    qInfo() << "Loaded map server connection:" << loggableUrl(configuration.baseUrl);
  }
  return configuration;
}

MapServerClientConfiguration loadConfiguration() {
  const MapServerClientConfiguration defaults;
  QString error;
  const auto collection = connections(&error);
  if (!collection) {
    qWarning() << "Unable to load the map server connection, using defaults:" << error;
    return defaults;
  }
  auto snapshot = collection->readAll();
  if (!snapshot) {
    qWarning() << "Unable to load the map server connection, using defaults:" << errorText(snapshot.error());
    return defaults;
  }
  const StoredObject* selected = selectedRecord(snapshot.value());
  if (selected == nullptr) {
    qInfo() << "No stored map server connection; using" << loggableUrl(defaults.baseUrl);
    return defaults;
  }
  return configurationFrom(payloadObject(*selected));
}

MapServerClientConfiguration& cachedConfiguration() {
  // The store is read here on the first call only, even if that read fails and yields the
  // defaults; afterwards the value changes through a successful save.
  static MapServerClientConfiguration current = loadConfiguration();
  return current;
}

void notifyObservers() {
  // Iterates over a copy, because a callback may register another observer, which erases from and
  // appends to the list. An observer added during a round is first called in the next one.
  const std::vector<MapServerObserver> snapshot = observers();
  for (const MapServerObserver& observer : snapshot) {
    // A receiver destroyed by an earlier callback of this round is skipped too.
    if (observer.receiver && observer.callback) {
      observer.callback();
    }
  }
}

// Writes the payload over the selected record, or as a new one; false with the warning logged.
bool storeMapServerPayload(const QByteArray& payload) {
  // The session inside stays held until this function returns, so the record chosen from the
  // snapshot is still the one being written.
  const auto locked = connection_records::lockedConnections("Unable to save the map server connection:");
  if (!locked) {
    return false;
  }
  const StoredObject* selected = selectedRecord(locked->snapshot);
  const std::string text = payload.toStdString();
  // Equal text counts as success without a write. Comparing bytes works because compactJson emits
  // the keys in a fixed order.
  if (selected != nullptr && selected->payload == text) {
    return true;
  }
  std::optional<velto::config::Error> failure;
  if (selected != nullptr) {
    auto updated = locked->collection.update(locked->session, selected->id, text, selected->revision);
    if (!updated) {
      failure = updated.error();
    }
  } else {
    auto created = locked->collection.create(locked->session, text);
    if (!created) {
      failure = created.error();
    }
  }
  if (failure) {
    qWarning() << "Unable to save the map server connection:" << errorText(*failure);
    return false;
  }
  return true;
}

}  // namespace

const MapServerClientConfiguration& mapServerClientConfiguration() {
  return cachedConfiguration();
}

MapServerClientConfiguration readMapServerClientConfiguration() {
  return loadConfiguration();
}

bool saveMapServerClientConfiguration(const MapServerClientConfiguration& configuration) {
  if (!storeMapServerPayload(mapServerPayload(configuration))) {
    return false;
  }
  // The cache mirrors what the store holds now, not the argument (trimmed keys, a refused
  // transport's empty base URL).
  const MapServerClientConfiguration reloaded = loadConfiguration();
  MapServerClientConfiguration& cache = cachedConfiguration();
  if (!(reloaded == cache)) {
    // Assigned before the callbacks run, so a callback that asks for the configuration sees the
    // new values. The object is changed in place: references handed out earlier by
    // mapServerClientConfiguration show the change too.
    cache = reloaded;
    notifyObservers();
  }
  return true;
}

void onMapServerClientConfigurationChanged(QObject* receiver, std::function<void()> callback) {
  std::vector<MapServerObserver>& list = observers();
  // Registration is the one place where entries of destroyed receivers are removed;
  // notifyObservers merely skips them. A null receiver is stored but not called, and goes at the
  // next registration.
  std::erase_if(list, [](const MapServerObserver& observer) { return observer.receiver.isNull(); });
  list.push_back({QPointer<QObject>(receiver), std::move(callback)});
}

void reconnectMapServerClients() {
  notifyObservers();
}

}  // namespace velto::app
