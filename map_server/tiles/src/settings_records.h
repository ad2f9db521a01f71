#pragma once

// What the settings repository's sources share: the one-record-per-collection model over the
// configuration store, and the writers and readers of the five record bodies (the fuzz targets
// reach the readers here too).

#include <velto/config/object_store.h>
#include <velto/map_server/map_provider.h>
#include <velto/map_server/settings_repository.h>

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>

namespace velto::map_server {

struct SettingsRepository::Impl {
  config::OwnerStore store;
};

namespace settings_detail {

inline constexpr const char* providersCollection = "providers";
inline constexpr const char* cascadeCollection = "cascade";
inline constexpr const char* routesCollection = "provider-upstream-routes";
inline constexpr const char* modesCollection = "provider-acquisition-modes";
inline constexpr const char* overridesCollection = "inherited-provider-overrides";

// One record as read: empty revision and empty body when none is stored.
struct Record {
  QString revision;
  QJsonObject body;
};

QString storeMessage(const config::Error& error);

bool readCollection(const config::OwnerStore& store, const char* collectionName, Record* record,
                    QString* error);
bool writeRecord(const config::ObjectCollection& collection, const QJsonObject& body,
                 const QString& expectedRevision, QString* newRevision, QString* error);
bool writeCollection(const config::OwnerStore& store, const char* collectionName, const QJsonObject& body,
                     const QString& expectedRevision, QString* newRevision, QString* error);

// A JSON number, finite, integral and within [minimum, maximum].
bool isInteger(const QJsonValue& value, double minimum, double maximum);

// Letter first, then up to 63 letters, digits, '_' or '-' (ASCII).
bool isUpstreamName(const QString& name);
// Five lower-case hexadecimal groups without braces, not the nil UUID.
bool isCanonicalProviderUuid(const QString& text);

QJsonObject encodeCascadeObject(const MapCascadeConfig& config);
bool decodeCascadeObject(const QJsonObject& body, MapCascadeConfig* destination, QString* error);

QJsonObject providerObject(const MapProvider& provider);
bool decodeProviderArray(const QJsonArray& array, const QList<MapProvider>& fallback, QList<MapProvider>* out,
                         QString* error);
bool decodeProviderObject(const QJsonObject& body, QList<MapProvider>* out, QString* error);
// The stored record {"version":1,"providers":[...]} of an already normalised list.
QJsonObject providerRecordObject(const QList<MapProvider>& providers);

// Writers validate their value (false with the message); readers take a stored body.
bool encodeUpstreamRoutesObject(const QHash<QString, QStringList>& routes, QJsonObject* body, QString* error);
bool decodeUpstreamRoutesObject(const QJsonObject& body, QHash<QString, QStringList>* routes, QString* error);
bool encodeAcquisitionModesObject(const QHash<QString, MapProviderAcquisitionMode>& modes, QJsonObject* body,
                                  QString* error);
bool decodeAcquisitionModesObject(const QJsonObject& body, QHash<QString, MapProviderAcquisitionMode>* modes,
                                  QString* error);
bool encodeDisabledInheritedObject(const QSet<QString>& ids, QJsonObject* body, QString* error);
bool decodeDisabledInheritedObject(const QJsonObject& body, QSet<QString>* ids, QString* error);

// Where the legacy preferences are looked for: the GUI's owner store under the writable generic
// configuration location.
bool migrateLegacyGuiPreferences(const SettingsRepository& repository, const config::OwnerStore& store,
                                 QString* error);

}  // namespace settings_detail
}  // namespace velto::map_server
