// The provider list: the JSON of one provider and of a list, the validation every list passes, and
// the repository's read and save of the local provider record.

#include <velto/map_server/settings_repository.h>

#include <QJsonDocument>
#include <QUrl>
#include <QUuid>

#include "settings_records.h"

namespace velto::map_server {

namespace {

bool failProviders(QString* error, const QString& message) {
  if (error != nullptr) {
    *error = message;
  }
  return false;
}

bool providerTextHasLineBreak(const QString& text) {
  return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// The zoom, column and row placeholders are required, while {s} is optional.
bool isAcceptableTemplate(const QString& url) {
  if (!url.contains(QLatin1String("{z}")) || !url.contains(QLatin1String("{x}")) ||
      !url.contains(QLatin1String("{y}"))) {
    return false;
  }
  QString expanded = url;
  // Braces are not valid in a host name, so a sample letter takes the place of {s} for the parse:
  // a host starting with {s}.tiles is tested as a.tiles. Only this copy changes; the template is
  // stored with its placeholder.
  expanded.replace(QLatin1String("{s}"), QLatin1String("a"));
  const QUrl parsed(expanded, QUrl::TolerantMode);
  const QString scheme = parsed.scheme().toLower();
  return (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !parsed.host().isEmpty() &&
         parsed.userInfo().isEmpty();
}

}  // namespace

namespace settings_detail {

// Used for both the stored record and the catalog JSON. The keys must match those read in
// decodeProviderArray, so a new field has to be added in both places or it is lost in the round
// trip made by saveProviders.
QJsonObject providerObject(const MapProvider& provider) {
  return QJsonObject{{QStringLiteral("id"), provider.id},
                     {QStringLiteral("name"), provider.name},
                     {QStringLiteral("url"), provider.url},
                     {QStringLiteral("coverage"), provider.coverage},
                     {QStringLiteral("enabled"), provider.enabled},
                     {QStringLiteral("remote_fetch_enabled"), provider.remoteFetchEnabled},
                     {QStringLiteral("minimum_zoom"), provider.minimumZoom},
                     {QStringLiteral("maximum_zoom"), provider.maximumZoom},
                     {QStringLiteral("allow_lossy_transfer"), provider.allowLossyTransfer}};
}

// All or nothing: out is assigned after the last element has passed, so one bad provider rejects
// the list and leaves out untouched. fallback supplies nothing but a missing allow_lossy_transfer.
bool decodeProviderArray(const QJsonArray& array, const QList<MapProvider>& fallback, QList<MapProvider>* out,
                         QString* error) {
  if (array.size() > 100) {
    return failProviders(error, QStringLiteral("Too many MAP providers"));
  }
  QList<MapProvider> result;
  QSet<QString> ids;
  for (const QJsonValue& element : array) {
    if (!element.isObject()) {
      return failProviders(error, QStringLiteral("MAP provider must be an object"));
    }
    const QJsonObject object = element.toObject();
    for (const char* key : {"id", "name", "url"}) {
      if (!object.value(QLatin1String(key)).isString()) {
        return failProviders(error, QStringLiteral("Invalid MAP provider field: %1").arg(QLatin1String(key)));
      }
    }
    const QJsonValue minimumZoom = object.value(QLatin1String("minimum_zoom"));
    const QJsonValue maximumZoom = object.value(QLatin1String("maximum_zoom"));
    // Both bounds are required and must be whole numbers from 0 to 30. Equal bounds are fine, so
    // 12 to 12 is a provider with a single level; the order is tested further down.
    if (!isInteger(minimumZoom, 0, 30) || !isInteger(maximumZoom, 0, 30)) {
      return failProviders(error, QStringLiteral("Invalid MAP provider zoom range"));
    }
    for (const char* key : {"enabled", "remote_fetch_enabled", "allow_lossy_transfer"}) {
      const QJsonValue value = object.value(QLatin1String(key));
      // A missing flag passes, but an explicit null does not, because it is neither undefined nor
      // a boolean. The toBool defaults below therefore apply to missing flags alone.
      if (!value.isUndefined() && !value.isBool()) {
        return failProviders(error,
                             QStringLiteral("Invalid MAP provider boolean: %1").arg(QLatin1String(key)));
      }
    }
    const QJsonValue coverage = object.value(QLatin1String("coverage"));
    if (!coverage.isUndefined() && !coverage.isString()) {
      return failProviders(error, QStringLiteral("Invalid MAP provider coverage"));
    }
    MapProvider provider;
    // Lowercased before the duplicate test, so IDs that differ only in case collide. It also lets
    // the ID match the keys built by decodeVia.
    provider.id = object.value(QLatin1String("id")).toString().trimmed().toLower();
    provider.name = object.value(QLatin1String("name")).toString().trimmed();
    provider.url = object.value(QLatin1String("url")).toString().trimmed();
    provider.coverage = coverage.toString().trimmed();
    provider.minimumZoom = minimumZoom.toInt();
    provider.maximumZoom = maximumZoom.toInt();
    provider.enabled = object.value(QLatin1String("enabled")).toBool(true);
    provider.remoteFetchEnabled = object.value(QLatin1String("remote_fetch_enabled")).toBool(true);
    // The element's own value wins, then that of the fallback provider with the same ID, then
    // true. With the field missing, a fallback entry set to false gives false, and an ID unknown
    // to fallback gives true.
    const QJsonValue lossy = object.value(QLatin1String("allow_lossy_transfer"));
    if (lossy.isBool()) {
      provider.allowLossyTransfer = lossy.toBool();
    } else {
      provider.allowLossyTransfer = true;
      for (const MapProvider& known : fallback) {
        if (known.id == provider.id) {
          provider.allowLossyTransfer = known.allowLossyTransfer;
        }
      }
    }
    // These tests see the trimmed values: a name of spaces alone counts as empty, and a line break
    // at the end is already gone, while one inside the text is refused.
    const bool invalid = QUuid::fromString(provider.id).isNull() || ids.contains(provider.id) ||
                         provider.name.isEmpty() || providerTextHasLineBreak(provider.name) ||
                         providerTextHasLineBreak(provider.url) ||
                         providerTextHasLineBreak(provider.coverage) ||
                         provider.minimumZoom > provider.maximumZoom || !isAcceptableTemplate(provider.url);
    if (invalid) {
      return failProviders(error, QStringLiteral("Invalid MAP provider: %1").arg(provider.id));
    }
    ids.insert(provider.id);
    result.append(provider);
  }
  *out = std::move(result);
  return true;
}

// The stored record must carry version 1, which the catalog JSON read by decodeProviderCatalog
// does not need. With an empty fallback, a missing allow_lossy_transfer becomes true.
bool decodeProviderObject(const QJsonObject& body, QList<MapProvider>* out, QString* error) {
  const QJsonValue providers = body.value(QLatin1String("providers"));
  if (!isInteger(body.value(QLatin1String("version")), 1, 1) || !providers.isArray()) {
    return failProviders(error, QStringLiteral("Invalid MAP provider catalog record"));
  }
  return decodeProviderArray(providers.toArray(), {}, out, error);
}

QJsonObject providerRecordObject(const QList<MapProvider>& providers) {
  QJsonArray array;
  for (const MapProvider& provider : providers) {
    array.append(providerObject(provider));
  }
  return QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("providers"), array}};
}

}  // namespace settings_detail

QByteArray encodeProviderCatalog(const QList<MapProvider>& providers) {
  QJsonArray array;
  for (const MapProvider& provider : providers) {
    array.append(settings_detail::providerObject(provider));
  }
  return QJsonDocument(QJsonObject{{QStringLiteral("providers"), array}}).toJson(QJsonDocument::Compact);
}

// Serves upstream answers and cached copies as well as the round trip in saveProviders. error may
// be null, and on failure out keeps its former content.
bool decodeProviderCatalog(const QByteArray& json, const QList<MapProvider>& fallback,
                           QList<MapProvider>* out, QString* error) {
  if (out == nullptr) {
    return failProviders(error, QStringLiteral("Missing MAP provider destination"));
  }
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
  const QJsonValue providers = document.object().value(QLatin1String("providers"));
  if (parseError.error != QJsonParseError::NoError || !document.isObject() || !providers.isArray()) {
    return failProviders(error, QStringLiteral("MAP provider JSON must contain a providers array"));
  }
  if (!settings_detail::decodeProviderArray(providers.toArray(), fallback, out, error)) {
    return false;
  }
  if (error != nullptr) {
    error->clear();
  }
  return true;
}

// After a failure the destination is empty and not the default list, so the return value has to be
// checked before the list is used.
bool SettingsRepository::readProviders(QList<MapProvider>* destination, QString* revision,
                                       QString* error) const {
  if (destination == nullptr) {
    return failProviders(error, QStringLiteral("Missing MAP provider destination"));
  }
  destination->clear();
  if (revision != nullptr) {
    revision->clear();
  }
  settings_detail::Record record;
  if (!settings_detail::readCollection(impl_->store, settings_detail::providersCollection, &record, error)) {
    return false;
  }
  // Defaults appear only when no record exists. A saved empty list has a revision and is returned
  // empty, so removing every provider does not bring the defaults back.
  if (record.revision.isEmpty()) {
    *destination = defaultMapProviders();
  } else if (!settings_detail::decodeProviderObject(record.body, destination, error)) {
    return false;
  } else if (revision != nullptr) {
    *revision = record.revision;
  }
  if (error != nullptr) {
    error->clear();
  }
  return true;
}

bool SettingsRepository::saveProviders(const QList<MapProvider>& providers, const QString& expectedRevision,
                                       QString* newRevision, QString* error) const {
  QList<MapProvider> normalised;
  // Encoding and decoding again puts the list through the same checks as JSON input and yields the
  // trimmed, lowercased form that gets stored. A name with spaces around it is saved without them,
  // while the caller's own list stays as it was and may differ from the record.
  if (!decodeProviderCatalog(encodeProviderCatalog(providers), providers, &normalised, error)) {
    return false;
  }
  return settings_detail::writeCollection(impl_->store, settings_detail::providersCollection,
                                          settings_detail::providerRecordObject(normalised), expectedRevision,
                                          newRevision, error);
}

}  // namespace velto::map_server
