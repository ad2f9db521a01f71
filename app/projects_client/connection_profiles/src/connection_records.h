#pragma once

// What the readers and writers of the GUI store's collection "connections" share: the one handle
// of the collection, and the reading of the keys every record of it carries.

#include <velto/config/object_store.h>

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace velto::app::connection_records {

// The collection of the GUI owner store, opened once and kept; nothing, with the reason in
// `error`, when the store or the collection cannot be opened (tried again on the next call).
std::optional<velto::config::ObjectCollection> connections(QString* error);

// The collection read inside the owner's exclusive session, which the caller holds from the read
// to its last write.
struct LockedConnections {
  velto::config::ObjectCollection collection;
  velto::config::OwnerSession session;
  velto::config::ObjectSnapshot snapshot;
};

// Nothing when the collection cannot be opened, locked or read; the reason is then logged as a
// warning after `warning`.
std::optional<LockedConnections> lockedConnections(const char* warning);

// The stored payload as a JSON object; text that is no JSON object gives an empty one.
QJsonObject payloadObject(const velto::config::StoredObject& object);

// An integral JSON number within 32 bits; anything else (missing, a string, 1.5) counts as 0.
qint32 integerValue(const QJsonValue& value);

// The compact text with keys in ascending order, the same for the same object every time.
QByteArray compactJson(const QJsonObject& object);

QString errorText(const velto::config::Error& error);

}  // namespace velto::app::connection_records
