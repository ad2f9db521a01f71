/*
 * Opens the collection once for the process and hands out copies of that handle, alone or bundled
 * with a lock and a snapshot taken under it. Writers go through lockedConnections, which stops at
 * the first step (open, lock, read) that fails; plain readers call connections and read for
 * themselves. The remaining functions turn stored text into JSON values and back, and give an
 * empty object or 0 for malformed input instead of an error.
 */
#include "connection_records.h"

#include <velto/config/gui_config_store.h>

#include <QDebug>
#include <QJsonDocument>

#include <cmath>
#include <limits>
#include <mutex>

namespace velto::app::connection_records {

namespace {

struct ConnectionsHandle {
  std::mutex guard;
  std::optional<velto::config::ObjectCollection> collection;
};

ConnectionsHandle& connectionsHandle() {
  static ConnectionsHandle handle;
  return handle;
}

}  // namespace

std::optional<velto::config::ObjectCollection> connections(QString* error) {
  ConnectionsHandle& handle = connectionsHandle();
  // Held across the open as well, so two first callers cannot both open the collection.
  std::lock_guard lock(handle.guard);
  velto::config::OwnerStore* store = guiConfigStore(error);
  if (store == nullptr) {
    return std::nullopt;
  }
  // A store injected in place of the GUI's (tests) gets a handle of its own.
  if (handle.collection && handle.collection->store() == *store) {
    return handle.collection;
  }
  auto opened = store->collection("connections");
  if (!opened) {
    if (error != nullptr) {
      *error = errorText(opened.error());
    }
    return std::nullopt;
  }
  handle.collection.emplace(std::move(opened).value());
  return handle.collection;
}

std::optional<LockedConnections> lockedConnections(const char* warning) {
  QString error;
  auto collection = connections(&error);
  if (!collection) {
    qWarning() << warning << error;
    return std::nullopt;
  }
  auto session = collection->store().lock();
  if (!session) {
    qWarning() << warning << errorText(session.error());
    return std::nullopt;
  }
  // Read only once the session is held; a snapshot taken earlier could be outdated by the time the
  // caller writes.
  auto snapshot = collection->readAll(session.value());
  if (!snapshot) {
    qWarning() << warning << errorText(snapshot.error());
    return std::nullopt;
  }
  return LockedConnections{std::move(*collection), std::move(session).value(), std::move(snapshot).value()};
}

QJsonObject payloadObject(const velto::config::StoredObject& object) {
  // Parses the payload in place without copying it; the byte array is a temporary that is gone
  // once fromJson has returned.
  const QJsonDocument document = QJsonDocument::fromJson(
      QByteArray::fromRawData(object.payload.data(), static_cast<qsizetype>(object.payload.size())));
  return document.isObject() ? document.object() : QJsonObject();
}

qint32 integerValue(const QJsonValue& value) {
  if (!value.isDouble()) {
    return 0;
  }
  const double number = value.toDouble();
  // The range check has to precede the cast, since converting an out-of-range double to an integer
  // is undefined: 3.0 gives 3, 2147483648 gives 0.
  if (!std::isfinite(number) || std::trunc(number) != number ||
      number < static_cast<double>(std::numeric_limits<qint32>::min()) ||
      number > static_cast<double>(std::numeric_limits<qint32>::max())) {
    return 0;
  }
  return static_cast<qint32>(number);
}

QByteArray compactJson(const QJsonObject& object) {
  // QJsonObject keeps its keys sorted, so the compact form is canonical.
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString errorText(const velto::config::Error& error) {
  return QString::fromStdString(error.message);
}

}  // namespace velto::app::connection_records
