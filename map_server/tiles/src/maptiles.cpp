/*
 * Serves map tiles from memory, a permanent data folder, a disk cache and, last, a download.
 * getTile() goes through these on the calling thread; getTileForHttp() reads files in a thread
 * pool, answers through tileReady and tileFailed, and turns to getTile() when it finds no file.
 * For a download, downloadSources() lists where the tile may come from, upstream servers before
 * the provider itself. cacheGeneration_ rises when the provider set, a provider URL or the
 * permanent folder changes, which voids pool reads still under way.
 */
#include <velto/map_server/maptiles.h>

#include <velto/map_server/owner_only_cache.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <QtDebug>

#include <algorithm>

namespace velto::map_server {

namespace {

// Counted in KiB, the unit insertIntoMemory() uses, so this is 256 MiB.
constexpr int kMemoryCacheMaximumCost = 262144;
// In bytes, 64 MiB: the sum of the file sizes that getTileForHttp() may have in reading at one
// time.
constexpr std::int64_t kPendingReadByteBudget = 67108864;
// Counts tiles being read, not callers; further callers for the same tile join its read.
constexpr int kPendingReadLimit = 64;

// The order matters: existingRasterTilePath() returns the first match, so a png hides a jpg of the
// same tile.
const QStringList& rasterTileExtensions() {
  static const QStringList extensions{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("webp")};
  return extensions;
}

QString rasterTileBasePath(const QString& directory, std::int32_t z, std::int32_t x, std::int32_t y) {
  return QDir(directory).filePath(QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y));
}

QString existingRasterTilePath(const QString& basePath) {
  for (const QString& extension : rasterTileExtensions()) {
    const QString path = basePath + u'.' + extension;
    if (QFileInfo::exists(path)) {
      return path;
    }
  }
  return {};
}

// A found file's bytes, or empty when it is absent, unreadable or empty.
QByteArray readRasterTileFile(const QString& path) {
  if (path.isEmpty()) {
    return {};
  }
  QFile file(path);
  // A non-empty reason makes the file count as absent, so the lookup moves on to its next place.
  if (!untrustedCacheEntryReason(path).isEmpty() || !file.open(QIODevice::ReadOnly)) {
    return {};
  }
  return file.readAll();
}

// Hashes the template and not a finished URL, so all tiles of a provider share one value and the
// random {s} letter does not change it.
QByteArray tileSourceFingerprint(const QString& urlTemplate) {
  return QCryptographicHash::hash(urlTemplate.toUtf8(), QCryptographicHash::Sha256).toHex();
}

bool isProviderUuid(const QString& id) {
  // Lower-cased for the test only, so an id in capitals passes and is kept as written.
  return id.size() == 36 && isCascadeInstanceId(id.toLower().toLatin1());
}

// Wraps the column around the globe. At z = 2 there are 4 columns: x = 5 gives 1, and x = -1 gives
// 3, where % alone would leave -1. Callers must have limited z to 0 to 30 first.
std::int64_t wrapTileColumn(std::int32_t z, std::int32_t x) {
  const std::int64_t n = std::int64_t{1} << z;
  return ((std::int64_t{x} % n) + n) % n;
}

}  // namespace

// setCascadeConfig() and tunnelNetworkManager() must build the same key, or managers still in use
// would be thrown away.
QString cascadeProxyKey(const QNetworkProxy& proxy) {
  return QStringLiteral("%1:%2:%3").arg(proxy.hostName(), QString::number(proxy.port()), proxy.user());
}

QString downloadOrigin(const QString& url) {
  const QUrl parsed(url);
  // A lookup key and not a usable URL: without an explicit port it ends in ":-1".
  // downloadOriginLabel() leaves that part out.
  return QStringLiteral("%1://%2:%3")
      .arg(parsed.scheme(), parsed.host(QUrl::FullyDecoded))
      .arg(parsed.port(-1));
}

QString downloadOriginLabel(const QString& url) {
  const QUrl parsed(url);
  const QString origin = QStringLiteral("%1://%2").arg(parsed.scheme(), parsed.host(QUrl::FullyDecoded));
  return parsed.port() < 0 ? origin : origin + QLatin1Char(':') + QString::number(parsed.port());
}

bool parseCanonicalTileKey(const QString& key, QString* providerId, std::int32_t* z, std::int32_t* x,
                           std::int32_t* y) {
  // Empty parts are kept, so "id//1/2" still has four parts and fails at the number test instead
  // of shifting its numbers.
  const QStringList parts = key.split(u'/', Qt::KeepEmptyParts);
  if (parts.size() != 4 || parts[0].isEmpty()) {
    return false;
  }
  std::int32_t numbers[3] = {};
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    const QString& part = parts[i + 1];
    // Overflow and an empty part also clear ok. Ranges are not tested here: "-1" parses.
    numbers[i] = part.toInt(&ok, 10);
    // The whole part is the number: toInt alone would pass white space around it.
    if (!ok || part.trimmed().size() != part.size()) {
      return false;
    }
  }
  *providerId = parts[0];
  *z = numbers[0];
  *x = numbers[1];
  *y = numbers[2];
  // Reached only when all parts are good, so on false the outputs are untouched.
  return true;
}

// A blank cacheRoot means the application data folder. At least one active download is allowed,
// while a queue length of 0 is valid. The instance id is new for each object, so it does not
// survive a restart.
MapTiles::MapTiles(const QString& cacheRoot, std::int32_t maxActiveDownloads, std::int32_t maxQueuedDownloads,
                   QObject* parent)
    : QObject(parent),
      cacheRoot_(QDir::cleanPath(cacheRoot.trimmed().isEmpty()
                                     ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                     : cacheRoot)),
      cascadeInstanceId_(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toLatin1()),
      directNetworkManager_(new QNetworkAccessManager(this)),
      memoryCache_(kMemoryCacheMaximumCost),
      maxActiveDownloads_(std::max(maxActiveDownloads, 1)),
      maxQueuedDownloads_(std::max(maxQueuedDownloads, 0)) {
  cacheWritePool_.setMaxThreadCount(2);
  cacheReadPool_.setMaxThreadCount(2);
  for (const MapProvider& provider : defaultMapProviders()) {
    providers_.insert(provider.id, provider);
  }
  // Lets the enum travel through queued signal connections.
  qRegisterMetaType<velto::map_server::MapTiles::TileFailureReason>();
}

MapTiles::MapTiles(std::int32_t maxActiveDownloads, std::int32_t maxQueuedDownloads, QObject* parent)
    : MapTiles(QString(), maxActiveDownloads, maxQueuedDownloads, parent) {}

MapTiles::MapTiles(QObject* parent) : MapTiles(QString(), 32, 2048, parent) {}

MapTiles::~MapTiles() {
  // Blocks until the jobs handed to both pools have ended, so destruction can take as long as the
  // slowest disk access.
  cacheReadPool_.waitForDone();
  cacheWritePool_.waitForDone();
}

std::int64_t MapTiles::nowMs() const {
  // A clock that has been set replaces system time; the cooldown tests in downloadSources() take
  // their time from here.
  return wallClock_ ? wallClock_() : QDateTime::currentMSecsSinceEpoch();
}

void MapTiles::insertIntoMemory(const QString& key, const QByteArray& data) {
  // Rounded up to whole KiB: 20000 bytes cost 20, and 1 byte costs 1. The clamp matters at both
  // ends, since a cost of 0 would go uncounted and QCache drops an entry that costs more than its
  // maximum.
  const qsizetype kib = (data.size() + 1023) / 1024;
  const int cost = static_cast<int>(std::clamp<qsizetype>(kib, 1, kMemoryCacheMaximumCost));
  // QCache takes ownership of the new array and may delete older entries to make room, so pointers
  // from object() must not be kept across this call.
  memoryCache_.insert(key, new QByteArray(data), cost);
}

// ---- configuration ----

void MapTiles::configureProviders(const QList<MapProvider>& providers, const DownloadCoverage& coverage,
                                  const QString& defaultCoverageProfile,
                                  const QHash<QString, QSet<QString>>& inheritedProviderUpstreams,
                                  const QHash<QString, QStringList>& upstreamRoutes,
                                  const QHash<QString, MapProviderAcquisitionMode>& acquisitionModes) {
  // Built aside so that it can be compared with the old table. Of two entries with the same id,
  // the later one wins.
  QHash<QString, MapProvider> next;
  for (const MapProvider& provider : providers) {
    if (!provider.enabled) {
      continue;
    }
    // The id becomes a cache folder and a URL segment: only a UUID is taken.
    if (!isProviderUuid(provider.id)) {
      qWarning() << "Map provider skipped, its id is not a UUID:" << provider.id;
      continue;
    }
    next.insert(provider.id, provider);
  }
  // With equal sizes, finding each new id in the old table proves the sets are the same. Only ids
  // and URLs count; zoom limits and coverage are read at each request and need no flush.
  bool changed = next.size() != providers_.size();
  for (auto it = next.cbegin(); !changed && it != next.cend(); ++it) {
    const auto old = providers_.constFind(it.key());
    changed = old == providers_.cend() || old->url != it->url;
  }
  inheritedProviderUpstreams_ = inheritedProviderUpstreams;
  upstreamRoutes_ = upstreamRoutes;
  acquisitionModes_ = acquisitionModes;
  providers_ = next;
  coverage_ = coverage;
  defaultCoverageProfile_ = defaultCoverageProfile;
  if (changed) {
    // A pool read begun under the old generation ends as Cancelled. The folder paths go too,
    // because a new URL can select another folder for the same provider.
    ++cacheGeneration_;
    permanentKeys_.clear();
    providerCachePaths_.clear();
    memoryCache_.clear();
  }
}

void MapTiles::setPermanentDataDirectory(const QString& directory) {
  permanentDataDirectory_ = directory;
  ++cacheGeneration_;
  // Without these marks, the next lookup probes the new folder before it accepts a copy from
  // memory.
  permanentKeys_.clear();
}

void MapTiles::setCascadeConfig(const MapCascadeConfig& config) {
  // Compared before the old settings are overwritten. The new ones are stored in either case, but
  // health records and running downloads are left alone when neither field differs.
  const bool changed =
      config.upstreams != cascade_.upstreams || config.allowDirectFetch != cascade_.allowDirectFetch;
  cascade_ = config;
  if (!changed) {
    return;
  }
  cascadeHealth_.reset();
  // Changed sources are tried afresh, and an outage is told again.
  directOriginHealth_.reset();
  unreachableOriginsReported_.clear();
  cancelUpstreamDownloads();
  QSet<QString> inUse;
  // The same condition under which downloadSources() uses a tunnel, so what is not collected here
  // has no further use.
  for (const MapCascadeUpstream& upstream : cascade_.upstreams) {
    if (!upstream.wireGuardProfileId.isEmpty() && upstream.proxy.type() == QNetworkProxy::Socks5Proxy) {
      inUse.insert(cascadeProxyKey(upstream.proxy));
    }
  }
  for (auto it = tunnelNetworkManagers_.begin(); it != tunnelNetworkManagers_.end();) {
    if (inUse.contains(it.key())) {
      ++it;
    } else {
      // Deleted later, from the event loop, because the manager may still be in the middle of its
      // work; erase() returns the next entry, so the loop must not step on as well.
      it.value()->deleteLater();
      it = tunnelNetworkManagers_.erase(it);
    }
  }
}

// Proxy settings belong to the whole manager, so each proxy key gets one of its own, made on first
// use and reused afterwards.
QNetworkAccessManager* MapTiles::tunnelNetworkManager(const QNetworkProxy& proxy) {
  const QString key = cascadeProxyKey(proxy);
  if (QNetworkAccessManager* manager = tunnelNetworkManagers_.value(key)) {
    return manager;
  }
  auto* manager = new QNetworkAccessManager(this);
  manager->setProxy(proxy);
  tunnelNetworkManagers_.insert(key, manager);
  return manager;
}

// Checks the comma-separated list of servers a request has passed through. An empty list is a
// request that came from no other server.
bool MapTiles::acceptsCascadeTrace(const QByteArray& trace) const {
  if (trace.isEmpty()) {
    return true;
  }
  // Eight ids of 36 characters with seven commas make 295, which bounds the work before the split.
  // Seven are accepted, so the list still fits after getTile() adds this server's id.
  if (trace.size() > 295) {
    return false;
  }
  const QList<QByteArray> parts = trace.split(',');
  if (parts.size() > 7) {
    return false;
  }
  QSet<QByteArray> seen;
  for (const QByteArray& part : parts) {
    // Finding our own id means the request has come back round to this server, and passing it on
    // would loop; a repeated id shows a loop elsewhere.
    if (part.size() != 36 || part == cascadeInstanceId_ || seen.contains(part) ||
        !isCascadeInstanceId(part)) {
      return false;
    }
    seen.insert(part);
  }
  return true;
}

// ---- storage ----

QString MapTiles::canonicalTileKey(const QString& providerId, std::int32_t z, std::int32_t x,
                                   std::int32_t y) {
  // One multi-argument arg(): an id holding "%2" must not be substituted again.
  return QStringLiteral("%1/%2/%3/%4")
      .arg(providerId, QString::number(z), QString::number(x), QString::number(y));
}

// Sent along with a cascade request and compared with the reply's header, so both servers must
// have the same URL template for the provider. An unknown provider gives an empty value.
QByteArray MapTiles::rasterSourceFingerprint(const QString& providerId) const {
  const auto it = providers_.constFind(providerId);
  return it == providers_.cend() ? QByteArray() : tileSourceFingerprint(it->url);
}

bool MapTiles::allowsLossyRasterTransfer(const QString& providerId) const {
  const auto it = providers_.constFind(providerId);
  return it != providers_.cend() && it->allowLossyTransfer;
}

// Picks the cache folder for a provider's present URL, so that tiles from two URLs never mix. The
// URL seen first owns the base folder through a marker file with its hash; another URL gets
// variants/ plus the first 16 hex digits of its own hash. Going back to the first URL finds the
// old tiles again.
QString MapTiles::providerCachePath(const QString& providerId) {
  const auto provider = providers_.constFind(providerId);
  if (provider == providers_.cend()) {
    return {};
  }
  if (const auto known = providerCachePaths_.constFind(providerId); known != providerCachePaths_.cend()) {
    return *known;
  }
  const QString base = QDir(cacheRoot_).filePath(QStringLiteral("maptiles/%1").arg(providerId));
  const QByteArray fingerprint = tileSourceFingerprint(provider->url);
  const QString markerPath = QDir(base).filePath(QStringLiteral(".upstream-url.sha256"));
  QByteArray stored;
  QFile marker(markerPath);
  if (marker.open(QIODevice::ReadOnly)) {
    stored = marker.readAll().trimmed();
    marker.close();
  }
  QString directory = base;
  // A marker that matches keeps the base folder, and one that differs is left as it is. Only a
  // missing or empty marker is written.
  if (!stored.isEmpty()) {
    if (stored != fingerprint) {
      directory =
          QDir(base).filePath(QStringLiteral("variants/%1").arg(QString::fromLatin1(fingerprint.left(16))));
    }
  } else if (makeOwnerOnlyDirectory(cacheRoot_, base)) {
    QSaveFile save(markerPath);
    if (save.open(QIODevice::WriteOnly) && restrictFileToOwner(save)) {
      // A short write is cancelled, so half a hash never becomes the marker and sends later runs
      // to a variant folder.
      if (save.write(fingerprint) == fingerprint.size()) {
        save.commit();
      } else {
        save.cancelWriting();
      }
    }
  }
  // Remembered until configureProviders() clears it, which spares the marker read on later
  // requests.
  providerCachePaths_.insert(providerId, directory);
  return directory;
}

// Stores an image under the extension its bytes call for, whatever the path says: JPEG bytes for
// "5.png" go to "5.jpg". Unrecognised bytes are stored as png.
bool MapTiles::saveMapTile(const QByteArray& image, const QString& path, const QString& cacheRoot) {
  QString base = path;
  for (const QString& extension : rasterTileExtensions()) {
    if (base.endsWith(u'.' + extension)) {
      base.chop(extension.size() + 1);
      break;
    }
  }
  QString type = QStringLiteral("png");
  if (image.size() >= 3 && image.startsWith("\xFF\xD8\xFF")) {
    type = QStringLiteral("jpg");
  } else if (image.size() >= 12 && image.startsWith("RIFF") && image.mid(8, 4) == "WEBP") {
    type = QStringLiteral("webp");
  }
  const QString file = base + u'.' + type;
  const QString directory = QFileInfo(file).absolutePath();
  // With no cache root given, the tile's own folder serves as the root.
  if (!makeOwnerOnlyDirectory(cacheRoot.isEmpty() ? directory : cacheRoot, directory)) {
    qWarning() << "Failed to create tile directory:" << directory;
    return false;
  }
  // QSaveFile writes to a temporary file and renames it on commit, so a reader finds the old tile
  // or the whole new one. Access is restricted before any image byte is written.
  QSaveFile save(file);
  if (!save.open(QIODevice::WriteOnly) || !restrictFileToOwner(save)) {
    qWarning() << "Failed to open tile cache file:" << file << save.errorString();
    return false;
  }
  const qint64 written = save.write(image);
  if (written != image.size()) {
    qWarning() << "Failed to write complete tile cache file:" << file << written << "of" << image.size()
               << "bytes" << save.errorString();
    save.cancelWriting();
    return false;
  }
  if (!save.commit()) {
    qWarning() << "Failed to commit tile cache file:" << file << save.errorString();
    return false;
  }
  // An older png would be found before a new jpg, so the other formats are removed, each with its
  // .http.json companion. This waits for the commit, so a failed save leaves the old tile in
  // place.
  for (const QString& extension : rasterTileExtensions()) {
    if (extension == type) {
      continue;
    }
    const QString other = base + u'.' + extension;
    if (QFileInfo::exists(other)) {
      QFile::remove(other);
      QFile::remove(other + QStringLiteral(".http.json"));
    }
  }
  return true;
}

// ---- URL templates ----

QString MapTiles::domainRandomizer(const QString& urlTemplate) {
  if (!urlTemplate.contains(QStringLiteral("{s}"))) {
    return urlTemplate;
  }
  static const char* const letters[] = {"a", "b", "c"};
  // Gives 0, 1 or 2, an index into the letters; the one pick fills each {s} in the template.
  const auto pick = QRandomGenerator::global()->bounded(3u);
  QString url = urlTemplate;
  return url.replace(QStringLiteral("{s}"), QLatin1String(letters[pick]));
}

QString MapTiles::providerUrl(const QString& providerId, std::int32_t z, std::int32_t x,
                              std::int32_t y) const {
  const auto it = providers_.constFind(providerId);
  if (it == providers_.cend()) {
    return {};
  }
  // A fresh random pick per call, so two calls for one tile can differ in host. An unknown
  // provider has returned empty above.
  QString url = domainRandomizer(it->url);
  url.replace(QStringLiteral("{z}"), QString::number(z));
  url.replace(QStringLiteral("{x}"), QString::number(x));
  url.replace(QStringLiteral("{y}"), QString::number(y));
  return url;
}

// ---- lookup ----

QList<MapTiles::DownloadSource> MapTiles::downloadSources(const QString& providerId, std::int32_t z,
                                                          std::int32_t x, std::int32_t y,
                                                          const QByteArray& cascadeTrace) const {
  // Lists the places to try in order: usable upstreams first, then the provider itself. The list
  // may be empty, which getTile() answers with Refused.
  QList<DownloadSource> sources;
  MapProviderAcquisitionMode mode = MapProviderAcquisitionMode::Automatic;
  const auto inherited = inheritedProviderUpstreams_.constFind(providerId);
  const bool isInherited = inherited != inheritedProviderUpstreams_.cend();
  if (isInherited) {
    mode = MapProviderAcquisitionMode::Cascade;
  }
  // An explicit choice overrides the default, but Direct turns into Cascade for an inherited
  // provider or where direct fetching is off. Automatic stays possible for an inherited one, and
  // the last test below still keeps it from going direct.
  if (const auto chosen = acquisitionModes_.constFind(providerId); chosen != acquisitionModes_.cend()) {
    mode = *chosen;
    if ((isInherited || !cascade_.allowDirectFetch) && mode == MapProviderAcquisitionMode::Direct) {
      mode = MapProviderAcquisitionMode::Cascade;
    }
  }
  // A route names upstreams in order of preference; without one, all configured upstreams are
  // tried in their listed order. A name with no matching upstream is passed over.
  QStringList candidates = upstreamRoutes_.value(providerId);
  if (candidates.isEmpty()) {
    for (const MapCascadeUpstream& upstream : cascade_.upstreams) {
      candidates.append(upstream.name);
    }
  }
  if (mode != MapProviderAcquisitionMode::Direct) {
    const std::int64_t now = nowMs();
    const QList<QByteArray> traceIds = cascadeTraceIds(cascadeTrace);
    for (const QString& name : candidates) {
      const auto upstream = std::find_if(cascade_.upstreams.cbegin(), cascade_.upstreams.cend(),
                                         [&name](const MapCascadeUpstream& u) { return u.name == name; });
      if (upstream == cascade_.upstreams.cend()) {
        continue;
      }
      const bool tunnelled = !upstream->wireGuardProfileId.isEmpty();
      // An upstream with a tunnel profile but no SOCKS5 proxy is left out, since it would
      // otherwise be contacted outside the tunnel.
      if (tunnelled && upstream->proxy.type() != QNetworkProxy::Socks5Proxy) {
        continue;
      }
      // Skips an upstream that failed lately, and one whose instance is already in the trace, as
      // the request would go round in a circle.
      if (cascadeHealth_.coolingDown(name, now) || cascadeHealth_.instanceInTrace(name, traceIds)) {
        continue;
      }
      if (isInherited && !inherited->contains(name)) {
        continue;
      }
      DownloadSource source;
      // Only scheme, user info, host and port survive; a path in the configured URL is dropped.
      // The .png ending is fixed, and the real format is told from the bytes on arrival.
      const QUrl root = upstream->url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
      source.sourceUrl = root.toString(QUrl::FullyEncoded) +
                         QStringLiteral("/%1/%2/%3/%4.png")
                             .arg(providerId, QString::number(z), QString::number(x), QString::number(y));
      source.apiKey = upstream->apiKey;
      source.isCascade = true;
      source.upstreamName = name;
      if (tunnelled) {
        source.viaTunnel = true;
        source.proxy = upstream->proxy;
      }
      sources.append(source);
    }
  }
  if (cascade_.allowDirectFetch && mode != MapProviderAcquisitionMode::Cascade && !isInherited) {
    DownloadSource direct;
    // Built once and then tested, because with {s} the health record belongs to the host just
    // picked.
    direct.sourceUrl = providerUrl(providerId, z, x, y);
    if (!directOriginHealth_.coolingDown(downloadOrigin(direct.sourceUrl), nowMs())) {
      sources.append(direct);
    }
  }
  return sources;
}

// Answers Ready with bytes, Pending when a download was accepted, Busy or Refused when it was not,
// and Unavailable when the tile cannot be had here. Files are read on the calling thread.
MapTiles::TileRequestResult MapTiles::getTile(const QString& providerId, std::int32_t z, std::int32_t x,
                                              std::int32_t y, const QString& responseKey,
                                              const QByteArray& cascadeTrace) {
  if (!acceptsCascadeTrace(cascadeTrace)) {
    return {Refused, {}};
  }
  // Up to z = 30 the column count fits in 32 bits, which the cast below relies on. Rows must be in
  // range, while x may be anything because it wraps.
  if (!providers_.contains(providerId) || z < 0 || z > 30 || y < 0 || y >= (std::int64_t{1} << z)) {
    qWarning() << "Invalid map tile request:" << providerId << z << x << y;
    return {Unavailable, {}};
  }
  const auto column = static_cast<std::int32_t>(wrapTileColumn(z, x));
  const QString key = canonicalTileKey(providerId, z, column, y);
  const auto memory = [this, &key]() -> QByteArray {
    const QByteArray* cached = memoryCache_.object(key);
    return cached == nullptr ? QByteArray() : *cached;
  };
  // Permanent tiles outrank cached ones. With such a folder set, a memory copy is used at this
  // point only if it is known to come from there.
  if (permanentDataDirectory_.isEmpty() || permanentKeys_.contains(key)) {
    if (const QByteArray bytes = memory(); !bytes.isEmpty()) {
      return {Ready, bytes};
    }
  }
  const QString dir = providerCachePath(providerId);
  const QString base = rasterTileBasePath(dir, z, column, y);
  const MapProvider provider = providers_.value(providerId);
  if (!permanentDataDirectory_.isEmpty()) {
    if (permanentKeys_.contains(key) && memoryCache_.contains(key)) {
      return {Ready, memory()};
    }
    const QString permanentBase = rasterTileBasePath(
        QDir(permanentDataDirectory_).filePath(QStringLiteral("maptiles/%1").arg(providerId)), z, column, y);
    if (const QByteArray bytes = readRasterTileFile(existingRasterTilePath(permanentBase));
        !bytes.isEmpty()) {
      insertIntoMemory(key, bytes);
      // Marks the memory copy as permanent, so the next request is answered without touching the
      // disk.
      permanentKeys_.insert(key);
      return {Ready, bytes};
    }
  }
  // The permanent folder has no such tile, so a copy from the cache or a download may be used now.
  if (const QByteArray bytes = memory(); !bytes.isEmpty()) {
    return {Ready, bytes};
  }
  if (const QByteArray bytes = readRasterTileFile(existingRasterTilePath(base)); !bytes.isEmpty()) {
    insertIntoMemory(key, bytes);
    return {Ready, bytes};
  }
  const QString profile = provider.coverage.isEmpty() ? defaultCoverageProfile_ : provider.coverage;
  // Tested only after all stored copies, so tiles already held are served even with fetching off
  // or outside the zoom and coverage limits.
  if (!remoteFetchEnabled_ || !provider.remoteFetchEnabled || z < provider.minimumZoom ||
      z > provider.maximumZoom || !coverage_.permitsTile(profile, z, column, y)) {
    return {Unavailable, {}};
  }
  QueuedDownload download;
  download.cachePath = base;
  download.tileKey = key;
  download.responseKey = responseKey;
  download.rasterSource = rasterSourceFingerprint(providerId);
  // Adds this server to the trace: "A" becomes "A,self", and an empty trace becomes "self". The
  // next server finds a loop by this list.
  download.cascadeVisited =
      cascadeTrace.isEmpty() ? cascadeInstanceId_ : cascadeTrace + ',' + cascadeInstanceId_;
  download.sources = downloadSources(providerId, z, column, y, cascadeTrace);
  if (download.sources.isEmpty()) {
    return {Refused, {}};
  }
  download.currentUrl = download.sources.front().sourceUrl;
  switch (scheduleMapTileDownload(download)) {
    case 0:
      return {Pending, {}};
    case 1:
      return {Busy, {}};
    default:
      return {Refused, {}};
  }
}

MapTiles::TileRequestResult MapTiles::getTileForHttp(const QString& providerId, std::int32_t z,
                                                     std::int32_t x, std::int32_t y,
                                                     const QString& responseKey,
                                                     const QByteArray& cascadeTrace) {
  // Repeats the tests of getTile(), because a tile found in memory or on disk is answered without
  // going there.
  if (!acceptsCascadeTrace(cascadeTrace)) {
    return {Refused, {}};
  }
  if (!providers_.contains(providerId) || z < 0 || z > 30 || y < 0 || y >= (std::int64_t{1} << z)) {
    return {Unavailable, {}};
  }
  const auto column = static_cast<std::int32_t>(wrapTileColumn(z, x));
  const QString key = canonicalTileKey(providerId, z, column, y);
  const auto memoryHit = [this, &key]() {
    const QByteArray* cached = memoryCache_.object(key);
    return cached != nullptr && !cached->isEmpty();
  };
  QString file;
  bool fromPermanent = false;
  if (!permanentDataDirectory_.isEmpty()) {
    if (permanentKeys_.contains(key) && memoryHit()) {
      return {Ready, *memoryCache_.object(key)};
    }
    file = existingRasterTilePath(rasterTileBasePath(
        QDir(permanentDataDirectory_).filePath(QStringLiteral("maptiles/%1").arg(providerId)), z, column, y));
    fromPermanent = !file.isEmpty();
  }
  // Memory comes after the permanent folder, as in getTile(), so a cached copy cannot hide a
  // permanent tile.
  if (file.isEmpty()) {
    if (memoryHit()) {
      return {Ready, *memoryCache_.object(key)};
    }
    file = existingRasterTilePath(rasterTileBasePath(providerCachePath(providerId), z, column, y));
    if (file.isEmpty()) {
      // Nothing is stored, so only the network is left. The raw x may be passed, since getTile()
      // wraps it again.
      return getTile(providerId, z, x, y, responseKey, cascadeTrace);
    }
  }
  // With the generation in the key, a request made after a configuration change starts its own
  // read and does not join one that will be cancelled.
  const QString readKey = key + u':' + QString::number(cacheGeneration_);
  // Joining comes before the limits below, as one more waiter costs no extra read, even when the
  // table is full.
  if (auto waiting = pendingReads_.find(readKey); waiting != pendingReads_.end()) {
    waiting->append(responseKey);
    return {Pending, {}};
  }
  if (pendingReads_.size() >= kPendingReadLimit) {
    return {Busy, {}};
  }
  const qint64 size = QFileInfo(file).size();
  // The size is compared with what is left of the budget: with 60 of 64 MiB taken, a 4 MiB file is
  // let in and a 5 MiB one is told Busy.
  if (size < 1 || size > kPendingReadByteBudget || size > kPendingReadByteBudget - pendingReadBytes_) {
    return {Busy, {}};
  }
  // The finished handler gives back this same captured number, so the sum stays right even if the
  // file changes size meanwhile.
  pendingReadBytes_ += size;
  pendingReads_.insert(readKey, QStringList{responseKey});
  const std::uint64_t generation = cacheGeneration_;
  auto* watcher = new QFutureWatcher<QByteArray>(this);
  // Connected before setFuture(), so a read that ends at once cannot be missed. The handler runs
  // in this object's thread and may use the members without a lock.
  connect(watcher, &QFutureWatcher<QByteArray>::finished, this,
          [this, watcher, readKey, key, size, generation, fromPermanent, providerId, z, x, y, cascadeTrace] {
            pendingReadBytes_ -= size;
            // The entry leaves the table before any signal goes out, so a receiver that asks again
            // starts a new read and is not added to a list already taken.
            const QStringList waiters = pendingReads_.take(readKey);
            const QByteArray bytes = watcher->result();
            watcher->deleteLater();
            // The bytes may belong to a replaced URL or folder, so they are dropped here and do
            // not enter memory.
            if (generation != cacheGeneration_) {
              for (const QString& waiter : waiters) {
                emit tileFailed(waiter, TileFailureReason::Cancelled);
              }
              return;
            }
            // The file was rejected, unreadable or changed, so each waiter goes through the full
            // lookup. One that is Pending again gets no signal here, as its answer is still open.
            if (bytes.isEmpty()) {
              for (const QString& waiter : waiters) {
                const TileRequestResult again = getTile(providerId, z, x, y, waiter, cascadeTrace);
                if (again.status == Ready) {
                  emit tileReady(waiter, again.data);
                } else if (again.status != Pending) {
                  emit tileFailed(waiter, TileFailureReason::UpstreamError);
                }
              }
              return;
            }
            insertIntoMemory(key, bytes);
            if (fromPermanent) {
              permanentKeys_.insert(key);
            }
            for (const QString& waiter : waiters) {
              emit tileReady(waiter, bytes);
            }
          });
  // The job captures only the path and size by value and touches no member, so it needs no lock.
  watcher->setFuture(QtConcurrent::run(&cacheReadPool_, [file, size]() -> QByteArray {
    QFile in(file);
    // A tile another account could have written is a miss, and downloaded again.
    if (!untrustedCacheEntryReason(file).isEmpty() || !in.open(QIODevice::ReadOnly)) {
      return {};
    }
    // One byte more than expected is asked for, to notice growth: a 1000-byte file that has grown
    // to 1200 yields 1001 bytes and counts as a miss, as does one that has shrunk.
    QByteArray bytes = in.read(size + 1);
    return bytes.size() == size && in.atEnd() ? bytes : QByteArray();
  }));
  return {Pending, {}};
}

}  // namespace velto::map_server
