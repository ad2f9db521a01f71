// The cascade record: its validation, its stored JSON and the repository's read and save.

#include <velto/map_server/settings_repository.h>

#include <QSet>
#include <QUrl>
#include <QUuid>

#include "settings_records.h"

namespace velto::map_server {

namespace {

bool failCascade(QString* error, const char* message) {
  if (error != nullptr) {
    *error = QString::fromLatin1(message);
  }
  return false;
}

// Accepts a bare origin only: http or https, a host, an optional port and at most a single slash
// as path. The catalog requests drop path and query, so a longer URL would not be used as entered.
bool isValidUpstreamUrl(const QUrl& url) {
  if (!url.isValid() || url.isEmpty()) {
    return false;
  }
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
    return false;
  }
  const QString path = url.path();
  // port() is -1 when the URL names none, which passes; an explicit port 0 is refused.
  return !url.host().isEmpty() && url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment() &&
         (path.isEmpty() || path == QLatin1String("/")) && url.port() != 0;
}

// Lowercased and without the path, so two entries that differ just in case or in a trailing slash
// count as the same server.
QString upstreamUrlIdentity(const QUrl& url) {
  return url.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toLower();
}

}  // namespace

// Shared by decodeCascadeObject, saveCascade and the migration, so the same limits hold for
// records read and written. The first rule broken decides the message, and success clears it.
bool validateCascadeSettings(const MapCascadeConfig& config, QString* error) {
  if (config.jpegQuality < 1 || config.jpegQuality > 100 || config.upstreams.size() > 32) {
    return failCascade(error, "Invalid MAP JPEG quality or upstream count");
  }
  QSet<QString> names;
  QSet<QString> identities;
  for (const MapCascadeUpstream& upstream : config.upstreams) {
    // fromUtf8 replaces invalid bytes, so a key that does not survive the round trip was not
    // UTF-8. encodeCascadeObject stores the key as text and would otherwise save an altered one.
    if (QString::fromUtf8(upstream.apiKey).toUtf8() != upstream.apiKey) {
      return failCascade(error, "MAP upstream API key is not UTF-8");
    }
    if (!settings_detail::isUpstreamName(upstream.name) || names.contains(upstream.name)) {
      return failCascade(error, "Invalid or duplicate MAP upstream name");
    }
    names.insert(upstream.name);
    // An empty ID is valid and means no tunnel. Anything else must parse as a UUID, and the null
    // UUID is refused too.
    if (!upstream.wireGuardProfileId.isEmpty() && QUuid::fromString(upstream.wireGuardProfileId).isNull()) {
      return failCascade(error, "Invalid MAP upstream WireGuard profile ID");
    }
    if (!isValidUpstreamUrl(upstream.url)) {
      return failCascade(error, "Invalid MAP upstream URL");
    }
    const QString identity = upstreamUrlIdentity(upstream.url);
    if (identities.contains(identity)) {
      return failCascade(error, "Duplicate MAP upstream URL");
    }
    identities.insert(identity);
  }
  if (error != nullptr) {
    error->clear();
  }
  return true;
}

namespace settings_detail {

// For a tunnel only the profile ID is written, not the proxy. A decoded upstream therefore needs
// its proxy filled in before ProviderCatalog will fetch from it.
QJsonObject encodeCascadeObject(const MapCascadeConfig& config) {
  QJsonArray upstreams;
  bool anyTunnel = false;
  for (const MapCascadeUpstream& upstream : config.upstreams) {
    QJsonObject object{{QStringLiteral("name"), upstream.name},
                       {QStringLiteral("url"), upstream.url.toString(QUrl::FullyEncoded)},
                       {QStringLiteral("api_key"), QString::fromUtf8(upstream.apiKey)}};
    if (!upstream.wireGuardProfileId.isEmpty()) {
      anyTunnel = true;
      object.insert(QStringLiteral("transport"),
                    QJsonObject{{QStringLiteral("type"), QStringLiteral("wireguard")},
                                {QStringLiteral("profile_id"), upstream.wireGuardProfileId}});
    }
    upstreams.append(object);
  }
  // The version rises to 2 only when some upstream carries a transport object. Three direct
  // upstreams give version 1; adding one with a WireGuard profile gives 2.
  return QJsonObject{{QStringLiteral("version"), anyTunnel ? 2 : 1},
                     {QStringLiteral("upstreams"), upstreams},
                     {QStringLiteral("allow_direct_fetch"), config.allowDirectFetch},
                     {QStringLiteral("poor_internet_mode"), config.poorInternetMode},
                     {QStringLiteral("jpeg_quality"), config.jpegQuality}};
}

bool decodeCascadeObject(const QJsonObject& body, MapCascadeConfig* destination, QString* error) {
  const QJsonValue upstreamsValue = body.value(QLatin1String("upstreams"));
  const QJsonValue allowDirect = body.value(QLatin1String("allow_direct_fetch"));
  const QJsonValue poorInternet = body.value(QLatin1String("poor_internet_mode"));
  const QJsonValue quality = body.value(QLatin1String("jpeg_quality"));
  // Optional and checked for its type only: the value is not kept, so a record that still has this
  // member loads.
  const QJsonValue adaptive = body.value(QLatin1String("adaptive_compression"));
  if (!isInteger(body.value(QLatin1String("version")), 1, 2) || !upstreamsValue.isArray() ||
      !allowDirect.isBool() || !poorInternet.isBool() || !isInteger(quality, 1, 100) ||
      !(adaptive.isUndefined() || adaptive.isBool())) {
    return failCascade(error, "Invalid MAP cascade record version or fields");
  }
  // Filled and validated apart from destination, so a failure leaves the caller's config as it
  // was. readCascade relies on this to keep direct fetch off after an error.
  MapCascadeConfig working;
  working.allowDirectFetch = allowDirect.toBool();
  working.poorInternetMode = poorInternet.toBool();
  working.jpegQuality = quality.toInt();
  const QJsonArray array = upstreamsValue.toArray();
  if (array.size() > 32) {
    return failCascade(error, "Too many MAP upstream servers");
  }
  for (const QJsonValue& element : array) {
    if (!element.isObject()) {
      return failCascade(error, "MAP upstream must be an object");
    }
    const QJsonObject object = element.toObject();
    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue url = object.value(QLatin1String("url"));
    const QJsonValue apiKey = object.value(QLatin1String("api_key"));
    if (!name.isString() || !url.isString() || !apiKey.isString()) {
      return failCascade(error, "Invalid MAP upstream record");
    }
    MapCascadeUpstream upstream;
    upstream.name = name.toString();
    // Strict parsing leaves a malformed URL invalid instead of repairing it, and
    // validateCascadeSettings then refuses it.
    upstream.url = QUrl(url.toString(), QUrl::StrictMode);
    upstream.apiKey = apiKey.toString().toUtf8();
    // A missing transport means direct. One that is present must say direct, or wireguard with a
    // non-empty profile ID. A transport that is not an object yields an empty type and fails as
    // well, rather than quietly becoming a direct connection.
    if (object.contains(QLatin1String("transport"))) {
      const QJsonObject transport = object.value(QLatin1String("transport")).toObject();
      const QString type = transport.value(QLatin1String("type")).toString();
      const QJsonValue profile = transport.value(QLatin1String("profile_id"));
      if (type == QLatin1String("wireguard") && profile.isString() && !profile.toString().isEmpty()) {
        upstream.wireGuardProfileId = profile.toString();
      } else if (type != QLatin1String("direct")) {
        return failCascade(error, "Invalid MAP upstream transport");
      }
    }
    working.upstreams.append(upstream);
  }
  if (!validateCascadeSettings(working, error)) {
    return false;
  }
  destination->upstreams = working.upstreams;
  destination->allowDirectFetch = working.allowDirectFetch;
  destination->poorInternetMode = working.poorInternetMode;
  destination->jpegQuality = working.jpegQuality;
  return true;
}

}  // namespace settings_detail

bool SettingsRepository::readCascade(MapCascadeConfig* destination, QString* revision, QString* error) const {
  if (destination == nullptr) {
    return failCascade(error, "Missing MAP cascade destination");
  }
  // Until a record has been decoded, destination holds a config with direct fetch off, so a caller
  // that carries on after a failure does not start fetching directly.
  MapCascadeConfig reset;
  reset.allowDirectFetch = false;
  *destination = reset;
  if (revision != nullptr) {
    revision->clear();
  }
  settings_detail::Record record;
  if (!settings_detail::readCollection(impl_->store, settings_detail::cascadeCollection, &record, error)) {
    return false;
  }
  // An empty revision means that no record is stored. The caller then gets the default config,
  // success and an empty revision string, which the migration takes as its sign to act.
  if (record.revision.isEmpty()) {
    *destination = MapCascadeConfig();
  } else if (!settings_detail::decodeCascadeObject(record.body, destination, error)) {
    return false;
  } else if (revision != nullptr) {
    *revision = record.revision;
  }
  if (error != nullptr) {
    error->clear();
  }
  return true;
}

// Validation runs first and && stops there on failure, so an invalid config is neither encoded nor
// written.
bool SettingsRepository::saveCascade(const MapCascadeConfig& config, const QString& expectedRevision,
                                     QString* newRevision, QString* error) const {
  return validateCascadeSettings(config, error) &&
         settings_detail::writeCollection(impl_->store, settings_detail::cascadeCollection,
                                          settings_detail::encodeCascadeObject(config), expectedRevision,
                                          newRevision, error);
}

}  // namespace velto::map_server
