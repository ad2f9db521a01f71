/*
 * Keeps the list of map tile providers, starting from a compiled-in set and replacing it with the
 * server's list when a refresh succeeds. Replies are decoded from JSON into the shared provider
 * list, and the lookup methods search that list by id. A separate table maps a provider to a
 * fallback with deeper zoom, and the zoom queries follow those links to choose a source. Saving
 * sends a list to the server and then refreshes, so local state changes only through a valid
 * reply. Call setServer before refreshing or saving, and setFallbackStore before changing
 * fallbacks.
 */
#include <velto/map/map_provider_catalog.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace velto::map {

namespace {

struct BuiltinProvider {
  const char* id;
  const char* name;
  int maximumZoom;
};

// Order matters: builtinId turns a value into a position here, and its upper bound of 4 must match
// the number of rows.
constexpr BuiltinProvider kBuiltins[] = {
    {"a0d790c2-f231-55fd-b95e-23c9bd6cb3fc", "ArcGIS World Imagery", 17},
    {"0381bc44-67e9-5af9-aeb0-023ccba36658", "OpenStreetMap", 19},
    {"178a60e6-178a-507b-af86-f45427150986", "OpenTopoMap", 17},
    {"49bda1b9-15aa-55e6-8933-2172c785e775", "CyclOSM", 20},
};

QList<MapProviderEntry> builtinEntries() {
  QList<MapProviderEntry> entries;
  for (const BuiltinProvider& builtin : kBuiltins) {
    MapProviderEntry entry;
    entry.id = QString::fromLatin1(builtin.id);
    entry.name = QString::fromLatin1(builtin.name);
    entry.minimumZoom = 0;
    entry.maximumZoom = builtin.maximumZoom;
    entries.append(entry);
  }
  return entries;
}

// Dropping trailing slashes lets catalogRequest append a path that starts with one. Input made
// only of spaces and slashes becomes empty, which refresh reports as no server.
QString trimmedBaseUrl(const QString& baseUrl) {
  QString base = baseUrl.trimmed();
  while (base.endsWith(u'/')) {
    base.chop(1);
  }
  return base;
}

}  // namespace

// Returns nullopt only when the body is not an object holding a "providers" array. An empty array
// is a valid result and yields an empty list.
std::optional<QList<MapProviderEntry>> decodeMapProviderCatalogReply(const QByteArray& body) {
  const QJsonDocument document = QJsonDocument::fromJson(body);
  if (!document.isObject() || !document.object().value(QLatin1String("providers")).isArray()) {
    return std::nullopt;
  }
  QList<MapProviderEntry> entries;
  for (const QJsonValue& element : document.object().value(QLatin1String("providers")).toArray()) {
    const QJsonObject object = element.toObject();
    MapProviderEntry entry;
    entry.id = object.value(QLatin1String("id")).toString();
    // An element that is not an object converts to an empty one, so it is also dropped here
    // without failing the whole reply.
    if (entry.id.isEmpty()) {
      continue;
    }
    entry.name = object.value(QLatin1String("name")).toString();
    entry.url = object.value(QLatin1String("url")).toString();
    entry.minimumZoom = object.value(QLatin1String("minimum_zoom")).toInt(0);
    // Defaults apply when a key is absent or has the wrong type, so an entry with just an id is
    // enabled and covers zoom 0 to 19.
    entry.maximumZoom = object.value(QLatin1String("maximum_zoom")).toInt(19);
    entry.enabled = object.value(QLatin1String("enabled")).toBool(true);
    entry.remoteFetchEnabled = object.value(QLatin1String("remote_fetch_enabled")).toBool(true);
    entry.coverage = object.value(QLatin1String("coverage")).toString();
    entries.append(entry);
  }
  return entries;
}

// Keys must stay the same as those read by decodeMapProviderCatalogReply, since refresh reads back
// what was saved.
QByteArray encodeMapProviderCatalog(const QList<MapProviderEntry>& providers) {
  QJsonArray list;
  for (const MapProviderEntry& entry : providers) {
    QJsonObject object;
    object.insert(QStringLiteral("id"), entry.id);
    object.insert(QStringLiteral("name"), entry.name);
    object.insert(QStringLiteral("url"), entry.url);
    object.insert(QStringLiteral("minimum_zoom"), entry.minimumZoom);
    object.insert(QStringLiteral("maximum_zoom"), entry.maximumZoom);
    object.insert(QStringLiteral("enabled"), entry.enabled);
    object.insert(QStringLiteral("remote_fetch_enabled"), entry.remoteFetchEnabled);
    object.insert(QStringLiteral("coverage"), entry.coverage);
    list.append(object);
  }
  QJsonObject root;
  root.insert(QStringLiteral("providers"), list);
  return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

MapProviderCatalog::MapProviderCatalog(QObject* parent)
    : QObject(parent), providers_(builtinEntries()), network_(new QNetworkAccessManager(this)) {}

MapProviderCatalog::~MapProviderCatalog() = default;

QString MapProviderCatalog::builtinId(int value) {
  // Values count from 1: 1 gives the first row, 4 the last, while 0 and 5 give an empty string.
  if (value < 1 || value > 4) {
    return {};
  }
  return QString::fromLatin1(kBuiltins[value - 1].id);
}

QString MapProviderCatalog::builtinProviderId(MapProvider provider) const {
  return builtinId(int(provider));
}

void MapProviderCatalog::setServer(const MapServerRestConfiguration& server) {
  server_ = server;
  network_->setProxy(server.proxy);
}

// Loaded fallbacks are taken unchecked; nextInChain tests each link when it is used.
void MapProviderCatalog::setFallbackStore(const QHash<QString, QString>& fallbacks, FallbackStore store) {
  fallbacks_ = fallbacks;
  fallbackStore_ = std::move(store);
  emit fallbackChanged();
}

// The pointer refers into providers_, so don't keep it across a refresh that replaces the list.
// With duplicate ids the first entry wins.
const MapProviderEntry* MapProviderCatalog::provider(const QString& id) const {
  for (const MapProviderEntry& entry : providers_) {
    if (entry.id == id) {
      return &entry;
    }
  }
  return nullptr;
}

bool MapProviderCatalog::setFallback(const QString& providerId, const QString& fallbackId) {
  const MapProviderEntry* entry = provider(providerId);
  if (providers_.isEmpty() || entry == nullptr) {
    return false;
  }
  // An empty fallbackId means clear the link, so the target checks are skipped. Otherwise the
  // target must reach deeper without leaving a gap: for a provider ending at zoom 17, a target
  // starting at 18 passes and one starting at 19 is refused.
  if (!fallbackId.isEmpty()) {
    const MapProviderEntry* target = provider(fallbackId);
    if (target == nullptr || !target->enabled || fallbackId == providerId ||
        target->maximumZoom <= entry->maximumZoom || target->minimumZoom > entry->maximumZoom + 1) {
      return false;
    }
  }
  if (!fallbackStore_) {
    return false;
  }
  // A missing key reads as an empty string, so clearing a link that does not exist succeeds
  // without calling the store or emitting.
  if (fallbacks_.value(providerId) == fallbackId) {
    return true;
  }
  // The store runs before the table changes, so a refused write leaves memory as it was.
  if (!fallbackStore_(providerId, fallbackId)) {
    return false;
  }
  if (fallbackId.isEmpty()) {
    fallbacks_.remove(providerId);
  } else {
    fallbacks_.insert(providerId, fallbackId);
  }
  emit fallbackChanged();
  return true;
}

bool MapProviderCatalog::isProviderEnabled(const QString& providerId) const {
  const MapProviderEntry* entry = provider(providerId);
  return entry != nullptr && entry->enabled;
}

QString MapProviderCatalog::firstEnabledProviderId() const {
  for (const MapProviderEntry& entry : providers_) {
    if (entry.enabled) {
      return entry.id;
    }
  }
  return {};
}

// On false the outputs are left untouched. Disabled providers still report their range.
bool MapProviderCatalog::sourceZoomRange(const QString& sourcePath, int* minimum, int* maximum) const {
  const MapProviderEntry* entry = provider(sourcePath);
  if (entry == nullptr || minimum == nullptr || maximum == nullptr) {
    return false;
  }
  *minimum = entry->minimumZoom;
  *maximum = entry->maximumZoom;
  return true;
}

const MapProviderEntry* MapProviderCatalog::nextInChain(const MapProviderEntry& current) const {
  const auto stored = fallbacks_.constFind(current.id);
  if (stored == fallbacks_.constEnd()) {
    return nullptr;
  }
  const MapProviderEntry* next = provider(*stored);
  // Repeats the setFallback conditions because a refresh may have disabled the target or changed
  // zoom limits since the link was stored. Requiring a higher maximum at each link also rules out
  // cycles.
  if (next == nullptr || !next->enabled || next->maximumZoom <= current.maximumZoom ||
      next->minimumZoom > current.maximumZoom + 1) {
    return nullptr;
  }
  return next;
}

// Walks fallbacks until one reaches the zoom, or returns the deepest one found. With links from
// maximum 17 to 19 to 20, zoom 18 picks the second, while zoom 22 picks the third even though it
// stops at 20. Unknown or disabled providers, and zooms below the minimum, give an empty string.
QString MapProviderCatalog::sourceForZoom(const QString& providerId, int zoom) const {
  const MapProviderEntry* current = provider(providerId);
  if (current == nullptr || !current->enabled || zoom < current->minimumZoom) {
    return {};
  }
  int steps = 0;
  while (current->maximumZoom < zoom) {
    const MapProviderEntry* next = nextInChain(*current);
    if (next == nullptr) {
      break;
    }
    current = next;
    if (++steps >= providers_.size()) {
      break;
    }
  }
  return current->id;
}

// Follows the whole chain, so links 17 to 19 to 20 give 20. Zero stands for an unknown or disabled
// provider.
int MapProviderCatalog::maximumSourceZoom(const QString& providerId) const {
  const MapProviderEntry* current = provider(providerId);
  if (current == nullptr || !current->enabled) {
    return 0;
  }
  int steps = 0;
  while (const MapProviderEntry* next = nextInChain(*current)) {
    current = next;
    if (++steps >= providers_.size()) {
      break;
    }
  }
  return current->maximumZoom;
}

QNetworkRequest MapProviderCatalog::catalogRequest() const {
  QNetworkRequest request(QUrl(trimmedBaseUrl(server_.baseUrl) + QStringLiteral("/map/v1/providers")));
  // The timeout is in milliseconds, and applies to both loading and saving.
  request.setTransferTimeout(20000);
  if (!server_.apiKey.isEmpty()) {
    request.setRawHeader("X-API-Key", server_.apiKey);
  }
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  return request;
}

void MapProviderCatalog::refresh() {
  if (trimmedBaseUrl(server_.baseUrl).isEmpty()) {
    emit errorOccurred(QStringLiteral("No map server configured"));
    return;
  }
  // Overlapping refreshes: only the latest one's reply may replace the list.
  const std::uint64_t serial = ++refreshSerial_;
  QNetworkReply* reply = network_->get(catalogRequest());
  connect(reply, &QNetworkReply::finished, this, [this, reply, serial] { finishRefresh(reply, serial); });
}

void MapProviderCatalog::finishRefresh(QNetworkReply* reply, std::uint64_t serial) {
  // Deletion is deferred to the event loop, so the reply stays readable below and every early
  // return still releases it.
  reply->deleteLater();
  // If refresh 2 starts before reply 1 arrives, reply 1 is dropped silently, even when it failed.
  if (serial != refreshSerial_) {
    return;
  }
  if (reply->error() != QNetworkReply::NoError) {
    emit errorOccurred(reply->errorString());
    return;
  }
  const std::optional<QList<MapProviderEntry>> entries = decodeMapProviderCatalogReply(reply->readAll());
  if (!entries) {
    emit errorOccurred(QStringLiteral("Invalid provider catalog response"));
    return;
  }
  // Reached only after a successful decode, so errors keep the previous list.
  providers_ = *entries;
  serverLoaded_ = true;
  emit catalogChanged();
}

void MapProviderCatalog::saveProviders(const QList<MapProviderEntry>& providers) {
  QNetworkReply* reply = network_->put(catalogRequest(), encodeMapProviderCatalog(providers));
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
      // Limits the server's text in the error message to its first 400 bytes.
      const QString body = QString::fromUtf8(reply->readAll().left(400));
      emit errorOccurred(QStringLiteral("Saving providers failed: %1 (%2)").arg(reply->errorString(), body));
      return;
    }
    emit providersSaved();
    // Reloads so the list reflects what the server now holds, not what was sent.
    refresh();
  });
}

}  // namespace velto::map
