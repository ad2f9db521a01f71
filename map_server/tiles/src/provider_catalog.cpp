/*
 * Merges the local provider list with lists fetched from the cascade upstreams into one published
 * JSON catalog. configure loads the upstream copies from disk, refresh sends requests, and an
 * answer that decodes replaces both the copy and the list in memory. These paths, and the setters
 * other than setInstanceId, end in rebuild, which recomputes entries and bytes and emits
 * catalogChanged when the bytes differ. A generation counter raised by configure makes late
 * replies to an earlier configuration fall away. Upstream data is keyed by name, so upstream names
 * must be unique.
 */
#include <velto/map_server/provider_catalog.h>

#include <velto/map_server/cascade_upstream_health.h>
#include <velto/map_server/maptiles.h>
#include <velto/map_server/owner_only_cache.h>
#include <velto/map_server/settings_repository.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>

#include <string>

namespace velto::map_server {

namespace {

constexpr int catalogRefreshIntervalMs = 900000;
constexpr int catalogRequestTimeoutMs = 6000;
// Longest via list an entry may arrive with. One with 7 IDs is kept and, with this server's own ID
// put in front, published with 8, so the next server applying the same limit drops it.
constexpr qsizetype maximumInheritedVia = 7;

// A profile ID alone is not enough: until the upstream also carries a SOCKS5 proxy, there is no
// tunnel to send through.
bool reachesThroughTunnel(const MapCascadeUpstream& upstream) {
  return !upstream.wireGuardProfileId.isEmpty() && upstream.proxy.type() == QNetworkProxy::Socks5Proxy;
}

QUrl catalogUpstreamOrigin(const QUrl& url) {
  return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// The published list's compact JSON, written by hand: a rebuild writes thousands of entries, and
// building JSON objects first took most of its time. It writes what the JSON document model
// writes: members in ascending key order, its escapes, UTF-8 otherwise.
void appendCatalogString(std::string& out, const QString& text) {
  static constexpr char hex[] = "0123456789abcdef";
  out.push_back('"');
  const QByteArray utf8 = text.toUtf8();
  const char* run = utf8.constData();
  const char* const end = run + utf8.size();
  // Ordinary bytes are copied in spans: run marks the start of the pending one, which is flushed
  // when a byte needs an escape. For a"b the loop writes a, then the escaped quote, and the append
  // after the loop writes b.
  for (const char* at = run; at != end; ++at) {
    // The unsigned cast matters: where char is signed, the bytes of a multi-byte UTF-8 character
    // would be negative, count as below 0x20 and be escaped.
    const auto byte = static_cast<unsigned char>(*at);
    if (byte >= 0x20 && byte != '"' && byte != '\\') {
      continue;
    }
    out.append(run, std::size_t(at - run));
    run = at + 1;
    switch (byte) {
      case '"':
        out.append("\\\"", 2);
        break;
      case '\\':
        out.append("\\\\", 2);
        break;
      case '\b':
        out.append("\\b", 2);
        break;
      case '\f':
        out.append("\\f", 2);
        break;
      case '\n':
        out.append("\\n", 2);
        break;
      case '\r':
        out.append("\\r", 2);
        break;
      case '\t':
        out.append("\\t", 2);
        break;
      default: {
        const char escaped[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xf]};
        out.append(escaped, 6);
      }
    }
  }
  out.append(run, std::size_t(end - run));
  out.push_back('"');
}

void appendCatalogStrings(std::string& out, const QStringList& texts, const QString* first = nullptr) {
  out.push_back('[');
  if (first != nullptr) {
    appendCatalogString(out, *first);
  }
  for (qsizetype i = 0; i < texts.size(); ++i) {
    if (i > 0 || first != nullptr) {
      out.push_back(',');
    }
    appendCatalogString(out, texts[i]);
  }
  out.push_back(']');
}

// ,"key": (the comma left out for an object's first member)
void appendCatalogKey(std::string& out, const char* key, bool first = false) {
  if (!first) {
    out.push_back(',');
  }
  out.push_back('"');
  out.append(key);
  out.append("\":", 2);
}

const char* catalogBool(bool value) {
  return value ? "true" : "false";
}

}  // namespace

// Reads the via lists, which decodeProviderCatalog does not return. IDs are trimmed and lowercased
// as in decodeProviderArray, because rebuild looks them up by the decoded provider's ID. Bytes
// that do not parse give an empty map.
QHash<QString, QStringList> decodeVia(const QByteArray& bytes) {
  QHash<QString, QStringList> result;
  const QJsonArray providers =
      QJsonDocument::fromJson(bytes).object().value(QLatin1String("providers")).toArray();
  for (const QJsonValue& element : providers) {
    const QJsonObject object = element.toObject();
    const QString id = object.value(QLatin1String("id")).toString().trimmed().toLower();
    const QJsonValue via = object.value(QLatin1String("via"));
    if (id.isEmpty() || !via.isArray()) {
      continue;
    }
    QStringList ids;
    for (const QJsonValue& item : via.toArray()) {
      if (item.isString() && isCascadeInstanceId(item.toString().toLatin1())) {
        ids.append(item.toString());
      }
    }
    result.insert(id, ids);
  }
  return result;
}

ProviderCatalog::ProviderCatalog(const QString& cacheDirectory, QObject* parent)
    : QObject(parent), cacheDirectory_(cacheDirectory), network_(new QNetworkAccessManager(this)) {
  refreshTimer_.setInterval(catalogRefreshIntervalMs);
  connect(&refreshTimer_, &QTimer::timeout, this, &ProviderCatalog::refresh);
}

ProviderCatalog::~ProviderCatalog() = default;

void ProviderCatalog::configure(const QList<MapProvider>& providers, const MapCascadeConfig& cascade) {
  // Replies still under way carry the previous number and are discarded in fetch, so an upstream
  // that was removed or changed cannot put its old list back.
  ++generation_;
  localProviders_ = providers;
  cascade_ = cascade;
  QSet<QString> inUse;
  for (const MapCascadeUpstream& upstream : cascade_.upstreams) {
    if (reachesThroughTunnel(upstream)) {
      inUse.insert(cascadeProxyKey(upstream.proxy));
    }
  }
  for (auto it = proxyNetworks_.begin(); it != proxyNetworks_.end();) {
    if (inUse.contains(it.key())) {
      ++it;
    } else {
      it.value()->deleteLater();
      it = proxyNetworks_.erase(it);
    }
  }
  if (cascade_.upstreams.isEmpty()) {
    refreshTimer_.stop();
  } else {
    refreshTimer_.start();
  }
  // Refilled from disk because an upstream may keep its name while its URL or key changes. An
  // upstream without a usable copy contributes nothing until a refresh succeeds.
  upstreamCatalogs_.clear();
  upstreamVia_.clear();
  for (const MapCascadeUpstream& upstream : cascade_.upstreams) {
    QFile copy(cachePath(upstream));
    if (!copy.open(QIODevice::ReadOnly) || copy.size() > maximumCatalogBytes) {
      continue;
    }
    const QByteArray body = copy.readAll();
    QList<MapProvider> list;
    if (decode(body, &list)) {
      upstreamCatalogs_.insert(upstream.name, list);
      upstreamVia_.insert(upstream.name, decodeVia(body));
    }
  }
  rebuild();
}

// Only stores the ID. The loop check and the published via lists pick it up at the next rebuild,
// so set it before configure.
void ProviderCatalog::setInstanceId(const QByteArray& id) {
  instanceId_ = id;
}

void ProviderCatalog::setLocalProviders(const QList<MapProvider>& providers) {
  localProviders_ = providers;
  rebuild();
}

// Affects inherited entries only: they stay in the catalog with enabled set to false, while local
// entries keep their own flag.
void ProviderCatalog::setDisabledInheritedProviders(const QSet<QString>& ids) {
  if (ids == disabledInheritedProviders_) {
    return;
  }
  disabledInheritedProviders_ = ids;
  rebuild();
}

void ProviderCatalog::setUpstreamRoutes(const QHash<QString, QStringList>& routes) {
  if (routes == upstreamRoutes_) {
    return;
  }
  upstreamRoutes_ = routes;
  rebuild();
}

void ProviderCatalog::setAcquisitionModes(const QHash<QString, MapProviderAcquisitionMode>& modes) {
  if (modes == acquisitionModes_) {
    return;
  }
  acquisitionModes_ = modes;
  rebuild();
}

void ProviderCatalog::refresh() {
  for (const MapCascadeUpstream& upstream : cascade_.upstreams) {
    // An upstream with a profile but no SOCKS5 proxy is skipped. networkFor would return the
    // direct manager for it, and the request, API key included, would bypass the tunnel.
    if (upstream.wireGuardProfileId.isEmpty() || upstream.proxy.type() == QNetworkProxy::Socks5Proxy) {
      fetch(upstream, false, generation_);
    }
  }
}

QHash<QString, QSet<QString>> ProviderCatalog::inheritedUpstreams() const {
  QHash<QString, QSet<QString>> result;
  for (const AvailableMapProvider& entry : availableProviders_) {
    if (entry.origin == 1 && entry.provider.enabled) {
      result.insert(entry.provider.id, QSet<QString>(entry.upstreams.begin(), entry.upstreams.end()));
    }
  }
  return result;
}

// Upstreams with the same proxy key share one manager, created at first use. The proxy is not set
// on network_, since it would then apply to the direct upstreams as well.
QNetworkAccessManager* ProviderCatalog::networkFor(const MapCascadeUpstream& upstream) {
  if (!reachesThroughTunnel(upstream)) {
    return network_;
  }
  const QString key = cascadeProxyKey(upstream.proxy);
  if (QNetworkAccessManager* manager = proxyNetworks_.value(key)) {
    return manager;
  }
  auto* manager = new QNetworkAccessManager(this);
  manager->setProxy(upstream.proxy);
  proxyNetworks_.insert(key, manager);
  return manager;
}

void ProviderCatalog::fetch(const MapCascadeUpstream& upstream, bool legacyRoute, std::uint64_t generation) {
  const QString route =
      legacyRoute ? QStringLiteral("/map/v1/providers") : QStringLiteral("/map/v1/providers/available");
  QNetworkRequest request(
      QUrl(catalogUpstreamOrigin(upstream.url).toString(QUrl::FullyEncoded) + route, QUrl::TolerantMode));
  // Redirects are not followed, so the API key header goes only to the configured origin; a
  // redirect answer then fails the status test.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setRawHeader("Accept", "application/json");
  if (!upstream.apiKey.isEmpty()) {
    request.setRawHeader("X-API-Key", upstream.apiKey);
  }
  if (!instanceId_.isEmpty()) {
    request.setRawHeader("X-VELTO-Cascade-Visited", instanceId_);
  }
  request.setTransferTimeout(catalogRequestTimeoutMs);
  QNetworkReply* reply = networkFor(upstream)->get(request);
  // The transfer timeout restarts whenever data moves, so a slow trickle could outlast it; this
  // timer caps the whole request at 6 seconds. With reply as its context, it goes away with the
  // reply.
  QTimer::singleShot(catalogRequestTimeoutMs, Qt::CoarseTimer, reply, [reply] { reply->abort(); });
  // Stops an oversized download early, by its announced size or by what has arrived. An unknown
  // total is reported as -1 and passes, leaving the received count to catch it.
  connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
    if (received > maximumCatalogBytes || total > maximumCatalogBytes) {
      reply->abort();
    }
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply, upstream, legacyRoute, generation] {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool accepted = status == 200 && reply->error() == QNetworkReply::NoError &&
                          reply->bytesAvailable() <= maximumCatalogBytes;
    const QByteArray body = accepted ? reply->readAll() : QByteArray();
    reply->deleteLater();
    if (generation != generation_) {
      return;
    }
    if (!accepted) {
      // On 404 the same upstream is asked once more at the other route; the true flag rules out a
      // second fallback. After any other failure the previous list stays in use.
      if (!legacyRoute && status == 404) {
        fetch(upstream, true, generation);
      }
      return;
    }
    QList<MapProvider> list;
    if (!decode(body, &list)) {
      return;
    }
    writeCopy(upstream, body);
    upstreamCatalogs_.insert(upstream.name, list);
    upstreamVia_.insert(upstream.name, decodeVia(body));
    rebuild();
  });
}

// The zero byte separates the two parts: without it, origin ab with key c and origin a with key bc
// would hash alike. Renaming an upstream keeps its copy, while a new key leads to another file.
QString ProviderCatalog::cachePath(const MapCascadeUpstream& upstream) const {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(catalogUpstreamOrigin(upstream.url).toString().toUtf8());
  hash.addData(QByteArray(1, '\0'));
  hash.addData(upstream.apiKey);
  return cacheDirectory_ + QStringLiteral("/provider-catalogs/") +
         QString::fromLatin1(hash.result().toHex()) + QStringLiteral(".json");
}

// Failure goes unreported because fetch uses the decoded list regardless. QSaveFile replaces the
// previous copy only on commit, so a failed write leaves that copy in place.
void ProviderCatalog::writeCopy(const MapCascadeUpstream& upstream, const QByteArray& body) const {
  const QString path = cachePath(upstream);
  if (!makeOwnerOnlyDirectory(cacheDirectory_, QFileInfo(path).path())) {
    return;
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    return;
  }
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  if (file.write(body) == body.size()) {
    file.commit();
  } else {
    file.cancelWriting();
  }
}

bool ProviderCatalog::decode(const QByteArray& bytes, QList<MapProvider>* out) const {
  if (bytes.isEmpty() || bytes.size() > maximumCatalogBytes) {
    return false;
  }
  return decodeProviderCatalog(bytes, {}, out, nullptr);
}

void ProviderCatalog::rebuild() {
  QList<AvailableMapProvider> entries;
  QHash<QString, qsizetype> positions;
  // Local providers go in first, so an upstream entry with the same ID cannot replace one.
  // positions holds indexes, which stay valid when append reallocates the list.
  for (const MapProvider& provider : localProviders_) {
    AvailableMapProvider entry;
    entry.provider = provider;
    entry.origin = 0;
    positions.insert(provider.id, entries.size());
    entries.append(entry);
  }
  const QString ownId = QString::fromLatin1(instanceId_);
  for (const MapCascadeUpstream& upstream : cascade_.upstreams) {
    const QList<MapProvider> list = upstreamCatalogs_.value(upstream.name);
    const QHash<QString, QStringList> viaMap = upstreamVia_.value(upstream.name);
    for (const MapProvider& provider : list) {
      if (!provider.enabled || !provider.remoteFetchEnabled) {
        continue;
      }
      const QStringList via = viaMap.value(provider.id);
      // A via list naming this server means the entry already passed through here. If B inherits
      // from A, B publishes via [B, A]; when A reads from B, it finds itself and skips the entry,
      // which breaks the loop.
      if ((!instanceId_.isEmpty() && via.contains(ownId)) || via.size() > maximumInheritedVia) {
        continue;
      }
      if (const auto known = positions.constFind(provider.id); known != positions.cend()) {
        AvailableMapProvider& entry = entries[*known];
        // A known ID gains another upstream only if the URL matches too. With differing URLs the
        // earlier entry stands, so among upstreams their configured order decides.
        if (entry.provider.url == provider.url) {
          entry.upstreams.append(upstream.name);
        }
        continue;
      }
      AvailableMapProvider entry;
      entry.provider = provider;
      entry.provider.coverage.clear();
      entry.provider.remoteFetchEnabled = true;
      entry.provider.enabled = !disabledInheritedProviders_.contains(provider.id);
      entry.origin = 1;
      entry.upstreams = {upstream.name};
      entry.via = via;
      positions.insert(provider.id, entries.size());
      entries.append(entry);
    }
  }

  std::string bytes;
  bytes.reserve(std::size_t(entries.size()) * 400 + 16);
  bytes.append("{\"providers\":[");
  for (AvailableMapProvider& entry : entries) {
    const bool local = entry.origin == 0;
    entry.directFetchAllowed = local && cascade_.allowDirectFetch;
    const auto mode = acquisitionModes_.constFind(entry.provider.id);
    if (mode != acquisitionModes_.cend()) {
      entry.acquisitionMode = *mode;
    } else {
      entry.acquisitionMode =
          local ? MapProviderAcquisitionMode::Automatic : MapProviderAcquisitionMode::Cascade;
    }
    // Overrides a stored mode as well: inherited providers never keep Direct, and local ones keep
    // it only while allowDirectFetch is on.
    if (entry.acquisitionMode == MapProviderAcquisitionMode::Direct && !entry.directFetchAllowed) {
      entry.acquisitionMode = MapProviderAcquisitionMode::Cascade;
    }
    const QStringList route = upstreamRoutes_.value(entry.provider.id);
    // Without a route, the upstreams offering the provider are all selected. A route sets the
    // order and loses names that do not offer it: upstreams a, b with route b, c give b. If no
    // name matches, the selection is empty.
    if (route.isEmpty()) {
      entry.selectedUpstreams = entry.upstreams;
    } else {
      entry.selectedUpstreams.clear();
      for (const QString& name : route) {
        if (entry.upstreams.contains(name)) {
          entry.selectedUpstreams.append(name);
        }
      }
    }

    if (&entry != &entries.front()) {
      bytes.push_back(',');
    }
    const MapProvider& p = entry.provider;
    bytes.push_back('{');
    appendCatalogKey(bytes, "acquisition_mode", true);
    appendCatalogString(bytes, mapProviderAcquisitionModeText(entry.acquisitionMode));
    appendCatalogKey(bytes, "allow_lossy_transfer");
    bytes.append(catalogBool(p.allowLossyTransfer));
    appendCatalogKey(bytes, "coverage");
    appendCatalogString(bytes, p.coverage);
    appendCatalogKey(bytes, "direct_fetch_allowed");
    bytes.append(catalogBool(entry.directFetchAllowed));
    appendCatalogKey(bytes, "enabled");
    bytes.append(catalogBool(p.enabled));
    appendCatalogKey(bytes, "id");
    appendCatalogString(bytes, p.id);
    appendCatalogKey(bytes, "maximum_zoom");
    bytes.append(std::to_string(p.maximumZoom));
    appendCatalogKey(bytes, "minimum_zoom");
    bytes.append(std::to_string(p.minimumZoom));
    appendCatalogKey(bytes, "name");
    appendCatalogString(bytes, p.name);
    appendCatalogKey(bytes, "origin");
    bytes.append(local ? "\"local\"" : "\"inherited\"");
    appendCatalogKey(bytes, "remote_fetch_enabled");
    bytes.append(catalogBool(p.remoteFetchEnabled));
    appendCatalogKey(bytes, "selected_upstreams");
    appendCatalogStrings(bytes, entry.selectedUpstreams);
    appendCatalogKey(bytes, "upstreams");
    appendCatalogStrings(bytes, entry.upstreams);
    appendCatalogKey(bytes, "url");
    appendCatalogString(bytes, p.url);
    appendCatalogKey(bytes, "via");
    appendCatalogStrings(bytes, entry.via, instanceId_.isEmpty() ? nullptr : &ownId);
    bytes.push_back('}');
  }
  bytes.append("]}");
  // Assigned before the signal, so that slots see the new list. Comparing the bytes keeps a
  // refresh that brought nothing new from notifying anyone.
  availableProviders_ = entries;
  const QByteArray encoded = QByteArray::fromStdString(bytes);
  if (encoded != encodedCatalog_) {
    encodedCatalog_ = encoded;
    emit catalogChanged();
  }
}

}  // namespace velto::map_server
