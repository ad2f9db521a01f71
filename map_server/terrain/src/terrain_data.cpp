/*
 * Answers terrain tile lookups from a cache of normalized tiles on disk and fills gaps from
 * upstream map servers or terrain providers. The constructor works out the paths, and initialize()
 * must succeed before terrainTile() serves anything. A lookup reads the cache; if that settles
 * nothing it takes a lock file for the tile, reads again, then fetches and stores. Provider tiles
 * are stored through a temporary file, so readers need no lock. Lock files work between processes,
 * while mutexes and atomic counters guard what lives in the object.
 */
#include <velto/map_server/terrain_data.h>

#include <velto/map_server/copernicus_terrain_provider.h>
#include <velto/map_server/owner_only_cache.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

namespace velto::map_server {

namespace {

// An empty directory gives the bare name, a relative path. The constructor builds such paths when
// no cache folder resolves, and an enabled subsystem then fails in initialize() before using them.
QString terrainJoinPath(const QString& directory, const QString& name) {
  return directory.isEmpty() ? name : directory + QLatin1Char('/') + name;
}

TerrainTileLookupResult terrainLookupFailure(TerrainTileLookupStatus status, const QString& message) {
  TerrainTileLookupResult result;
  result.status = status;
  result.message = message;
  return result;
}

// Ready and TileReadError end a lookup at once. Unavailable and corrupt tiles are left unsettled,
// because a fill can still mend them.
bool terrainLookupSettled(const TerrainTileLookupResult& result) {
  return result.status == TerrainTileLookupStatus::Ready ||
         result.status == TerrainTileLookupStatus::TileReadError;
}

}  // namespace

// The default case answers for TileUnavailable, and also for a status that is added without a case
// of its own.
QString terrainTileLookupStatusId(TerrainTileLookupStatus status) {
  switch (status) {
    case TerrainTileLookupStatus::Ready:
      return QStringLiteral("ready");
    case TerrainTileLookupStatus::Disabled:
      return QStringLiteral("disabled");
    case TerrainTileLookupStatus::NotInitialized:
      return QStringLiteral("not-initialized");
    case TerrainTileLookupStatus::InvalidDataset:
      return QStringLiteral("invalid-dataset");
    case TerrainTileLookupStatus::InvalidAddress:
      return QStringLiteral("invalid-address");
    case TerrainTileLookupStatus::TileReadError:
      return QStringLiteral("tile-read-error");
    case TerrainTileLookupStatus::CorruptTile:
      return QStringLiteral("corrupt-tile");
    case TerrainTileLookupStatus::RemoteFetchError:
      return QStringLiteral("remote-fetch-error");
    case TerrainTileLookupStatus::ProviderError:
      return QStringLiteral("provider-error");
    default:
      return QStringLiteral("tile-unavailable");
  }
}

// With Copernicus disabled the list is empty, and lookups are then served from the cache and the
// upstream servers.
std::vector<std::unique_ptr<TerrainProvider>> TerrainData::configuredProviders(const Config& config) {
  std::vector<std::unique_ptr<TerrainProvider>> providers;
  if (config.copernicusEnabled) {
    providers.push_back(std::make_unique<CopernicusTerrainProvider>(
        config.copernicusResponseTimeoutSeconds, config.copernicusTransferTimeoutSeconds,
        config.copernicusDownloadTimeoutSeconds, config.copernicusSourceUrl));
  }
  return providers;
}

TerrainData::TerrainData(const Config& config, QObject* parent)
    : TerrainData(config, configuredProviders(config), Durations{}, parent) {}

// Makes no folders, which is left to initialize(). The cascade instance id is a fresh random UUID
// for each object, in lower case and without braces, until setCascadeInstanceId() replaces it.
TerrainData::TerrainData(const Config& config, std::vector<std::unique_ptr<TerrainProvider>> providers,
                         const Durations& durations, QObject* parent)
    : QObject(parent),
      config_(config),
      durations_(durations),
      cascadeInstanceId_(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toLatin1()),
      providers_(std::move(providers)) {
  // With a data folder /data the cache is /data/terrain and is judged from /data. With a
  // configured cache folder /srv/tiles, both the cache and its root are /srv/tiles.
  paths_.terrainCacheDirectory = resolveCacheDirectory(config_);
  // The folder the cache lives in is the root from which every cache folder is judged: the data
  // folder (~/.cache/velto) unless a cache folder of its own is configured.
  cacheRoot_ = config_.cacheDirectory.trimmed().isEmpty() && !paths_.terrainCacheDirectory.isEmpty()
                   ? QFileInfo(paths_.terrainCacheDirectory).path()
                   : paths_.terrainCacheDirectory;
  paths_.normalizedTileDirectory =
      terrainJoinPath(paths_.terrainCacheDirectory, QStringLiteral("normalized"));
  paths_.providerCacheDirectory = terrainJoinPath(paths_.terrainCacheDirectory, QStringLiteral("providers"));
  paths_.offlinePackageDirectory =
      config_.offlinePackageRoot.isEmpty()
          ? terrainJoinPath(paths_.terrainCacheDirectory, QStringLiteral("offline-packages"))
          : terrainJoinPath(config_.offlinePackageRoot, QStringLiteral("terrain"));
}

TerrainData::~TerrainData() {
  // In list order, as they were created.
  for (auto& provider : providers_) {
    // The C++ standard leaves open in which order a vector destroys its elements, so each provider
    // is released by hand.
    provider.reset();
  }
}

// A configured cache folder is taken as it is, while a data folder gets "terrain" appended. Blank
// settings count as unset, and without a data folder the platform's application data location is
// used. An empty result means that no place was found, which initialize() reports.
QString TerrainData::resolveCacheDirectory(const Config& config) {
  const QString explicitDirectory = config.cacheDirectory.trimmed();
  if (!explicitDirectory.isEmpty()) {
    return QDir::cleanPath(explicitDirectory);
  }
  QString base = config.dataDirectory.trimmed();
  if (base.isEmpty()) {
    base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  }
  if (base.trimmed().isEmpty()) {
    return {};
  }
  return terrainJoinPath(QDir::cleanPath(base), QStringLiteral("terrain"));
}

// May be called again after a failure, since initialized_ is set only on success. The error text
// is cleared first, so anything in it afterwards belongs to this call.
bool TerrainData::initialize(QString* error) {
  if (error != nullptr) {
    error->clear();
  }
  // A disabled subsystem counts as initialized without any folder being made. terrainTile() looks
  // at the enabled setting first and so reports Disabled.
  if (!config_.enabled) {
    initialized_ = true;
    return true;
  }
  if (paths_.terrainCacheDirectory.trimmed().isEmpty()) {
    if (error != nullptr) {
      *error = QStringLiteral("Terrain cache directory resolved to an empty path");
    }
    return false;
  }
  // The terrain cache comes first because the other folders lie inside it by default.
  const std::pair<const QString*, const char*> directories[] = {
      {&paths_.terrainCacheDirectory, "terrain cache"},
      {&paths_.normalizedTileDirectory, "normalized terrain store"},
      {&paths_.providerCacheDirectory, "terrain provider cache"},
      {&paths_.offlinePackageDirectory, "offline terrain package store"},
  };
  for (const auto& [path, label] : directories) {
    if (!ensureStorageDirectory(*path, QString::fromLatin1(label), error)) {
      return false;
    }
  }
  initialized_ = true;
  return true;
}

bool TerrainData::ensureStorageDirectory(const QString& path, const QString& label, QString* error) const {
  // Both values go in through one arg() call, so a percent sign in the path is not taken for a
  // placeholder.
  const auto fail = [&](const QString& pattern) {
    if (error != nullptr) {
      *error = pattern.arg(label, path);
    }
    return false;
  };
  if (!makeOwnerOnlyDirectory(cacheRoot_, path)) {
    return fail(QStringLiteral("Failed to create %1 directory: %2"));
  }
  // A folder that existed before may still deny reading or writing. Asking here lets initialize()
  // fail with a clear message instead of a later lookup.
  const QFileInfo info(path);
  if (!info.exists() || !info.isDir()) {
    return fail(QStringLiteral("%1 path is not a directory: %2"));
  }
  if (!info.isReadable()) {
    return fail(QStringLiteral("%1 directory is not readable: %2"));
  }
  if (!info.isWritable()) {
    return fail(QStringLiteral("%1 directory is not writable: %2"));
  }
  return true;
}

bool TerrainData::ensureNormalizedTileDirectory(const QString& directory, QString* error) const {
  // Keeps threads that share this object from making or replacing the same folders at once. It
  // does not reach other processes.
  const std::lock_guard lock(directoryMutex_);
  // Each folder from the cache root down is judged on every write: one planted since the last
  // write is replaced before a tile goes through it.
  if (makeOwnerOnlyDirectory(cacheRoot_, directory)) {
    return true;
  }
  if (error != nullptr) {
    const QFileInfo info(directory);
    *error =
        info.exists() && !info.isDir()
            ? QStringLiteral("Normalized terrain cache path exists but is not a directory: %1").arg(directory)
            : QStringLiteral("Failed to create normalized terrain cache directory: %1").arg(directory);
  }
  return false;
}

// An address without a relative path gives an empty string and not the store folder itself.
// readNormalizedTile() takes the empty string as not cached.
QString TerrainData::normalizedTilePath(const QString& dataset, const TerrainTileAddress& address) const {
  const QString relative = normalizedTerrainTileRelativePath(dataset, address);
  return relative.isEmpty() ? QString() : terrainJoinPath(paths_.normalizedTileDirectory, relative);
}

// Returns a copy made under the lock, so a later setCascadeInstanceId() does not change what the
// caller holds.
QByteArray TerrainData::cascadeInstanceId() const {
  const std::lock_guard lock(cascadeMutex_);
  return cascadeInstanceId_;
}

void TerrainData::setCascadeInstanceId(const QByteArray& id) {
  const std::lock_guard lock(cascadeMutex_);
  cascadeInstanceId_ = id;
}

// Adds the fetches counted by this object to those its providers report. The parts are read one
// after another, so the sum may be slightly out of date when it is returned.
std::pair<std::int32_t, std::int32_t> TerrainData::upstreamActivity() const {
  std::pair<std::int32_t, std::int32_t> activity{upstreamFetchesInProgress_.load(), 0};
  for (const auto& provider : providers_) {
    const auto [active, queued] = provider->upstreamActivity();
    activity.first += active;
    activity.second += queued;
  }
  return activity;
}

void TerrainData::cancelUpstreamDownloads() {
  cancelGeneration_.fetch_add(1);
  for (const auto& provider : providers_) {
    provider->cancelUpstreamDownloads();
  }
}

// Goes by dataset and address alone. Whether the source data exists shows only once fetchTile() is
// called.
bool TerrainData::anyProviderServes(const QString& dataset, const TerrainTileAddress& address) const {
  for (const auto& provider : providers_) {
    if (provider->supportsDataset(dataset) && provider->supportsAddress(dataset, address)) {
      return true;
    }
  }
  return false;
}

bool TerrainData::coveragePermitsTile(const TerrainTileAddress& address) const {
  return config_.coverage.permitsTile(config_.coverageProfile, address.z, std::int32_t(address.x),
                                      std::int32_t(address.y));
}

// Removes a lock file only if it names no owner and is older than unwrittenLockAgeMs. A file with
// an owner is left to QLockFile, and a younger one may belong to a process that has just created
// it. A missing file gives false, so takeFillLock() does not retry at once on its account. The
// temporary QLockFile does not take the lock, so destroying it leaves the file alone.
bool TerrainData::removeUnwrittenLockFile(const QString& lockPath) const {
  qint64 pid = 0;
  QString hostname;
  QString application;
  const QFileInfo info(lockPath);
  // Were the limit 5000 ms, a nameless file 4000 ms old would stay and one 6000 ms old would go. A
  // modification time in the future gives a negative age, and the file stays.
  if (QLockFile(lockPath).getLockInfo(&pid, &hostname, &application) || !info.exists() ||
      info.lastModified().msecsTo(QDateTime::currentDateTime()) <= durations_.unwrittenLockAgeMs) {
    return false;
  }
  return QFile::remove(lockPath);
}

// Waits up to fillLockWaitMs in slices of at most 100 ms, so that abandoned files are looked for
// between tries. When it returns false, lock.error() tells a timeout from a storage fault, and
// terrainTile() depends on that.
bool TerrainData::takeFillLock(QLockFile& lock, const QString& lockPath) const {
  // The lock file names its owner only once the owner has written it: a filler killed between
  // creating and writing it leaves an empty file whose owner cannot be asked, which would block
  // every later fill for the whole stale age. Such a file, once older than a writer needs, is
  // taken over like a dead owner's.
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    // A wait of 250 ms gives slices of about 100, 100 and 50 ms and a last try with 0. The lower
    // bound matters because QLockFile::tryLock() waits without end when given a negative time.
    const qint64 left = durations_.fillLockWaitMs - waited.elapsed();
    if (lock.tryLock(int(std::clamp<qint64>(left, 0, 100)))) {
      return true;
    }
    // LockFailedError means that someone else holds the lock. Other errors would not go away by
    // waiting, so they end the wait at once.
    if (lock.error() != QLockFile::LockFailedError) {
      return false;
    }
    // Qt removes a dead owner's lock only while it holds the lock's ".rmlock"; one whose remover
    // died creating it is as empty, and would keep the dead owner's lock for the stale age.
    if (removeUnwrittenLockFile(lockPath) || removeUnwrittenLockFile(lockPath + QStringLiteral(".rmlock"))) {
      // A removal earns another try even when the time is used up, since the lock may now be free.
      continue;
    }
    if (left <= 0) {
      return false;
    }
  }
}

// Works in two rounds: a read without the lock for the common hit, then lock, read again and fill.
// The lock is released when it goes out of scope, whichever return is taken.
TerrainTileLookupResult TerrainData::terrainTile(const QString& dataset, const TerrainTileAddress& address,
                                                 bool allowRemote) const {
  if (!config_.enabled) {
    return terrainLookupFailure(TerrainTileLookupStatus::Disabled,
                                QStringLiteral("Terrain subsystem is disabled"));
  }
  if (!initialized_) {
    return terrainLookupFailure(TerrainTileLookupStatus::NotInitialized,
                                QStringLiteral("Terrain subsystem is not initialized"));
  }
  // Dataset and address are checked before they become part of a file path.
  if (!isValidTerrainDatasetId(dataset)) {
    return terrainLookupFailure(TerrainTileLookupStatus::InvalidDataset,
                                QStringLiteral("Invalid terrain dataset identifier"));
  }
  if (!isValidTerrainTileAddress(address)) {
    return terrainLookupFailure(TerrainTileLookupStatus::InvalidAddress,
                                QStringLiteral("Invalid normalized terrain tile address"));
  }
  const TerrainTileLookupResult first = readNormalizedTile(dataset, address);
  if (terrainLookupSettled(first)) {
    return first;
  }
  // Nothing can fill a tile no provider serves and the cascade may not fetch: answer before making
  // folders and a lock file that every lookup of such a zoom would otherwise leave behind.
  const bool cascadeMayServe = allowRemote && isRemoteFetchEnabled() && coveragePermitsTile(address) &&
                               !cascadeConfig().upstreams.isEmpty();
  // A corrupt tile does not take this short way but goes on to the repair under the lock. With
  // upstreams and providers ruled out, the fetch call only chooses the message that fits.
  if (first.status == TerrainTileLookupStatus::TileUnavailable && !cascadeMayServe &&
      !anyProviderServes(dataset, address)) {
    return fetchAndStoreNormalizedTile(dataset, address, allowRemote);
  }
  const QString path = normalizedTilePath(dataset, address);
  QString error;
  // The folder has to exist before the lock is taken, because the lock file lies beside the tile.
  if (!ensureNormalizedTileDirectory(QFileInfo(path).absolutePath(), &error)) {
    return terrainLookupFailure(TerrainTileLookupStatus::TileReadError, error);
  }
  QLockFile lock(path + QStringLiteral(".lock"));
  lock.setStaleLockTime(durations_.staleLockAgeMs);
  if (!takeFillLock(lock, path + QStringLiteral(".lock"))) {
    // A lock file that cannot be created is a storage fault of this cache, not a slow filler.
    if (lock.error() == QLockFile::PermissionError || lock.error() == QLockFile::UnknownError) {
      return terrainLookupFailure(
          TerrainTileLookupStatus::TileReadError,
          QStringLiteral("Cannot create the normalized terrain tile lock file %1.lock: %2")
              .arg(path, lock.error() == QLockFile::PermissionError
                             ? QStringLiteral("permission denied")
                             : QStringLiteral("the file system refused it")));
    }
    return terrainLookupFailure(
        TerrainTileLookupStatus::ProviderError,
        QStringLiteral("Timed out waiting for normalized terrain cache fill: %1").arg(path));
  }
  // Another thread or process may have filled the tile while this one waited, so a second look can
  // save the fetch.
  const TerrainTileLookupResult second = readNormalizedTile(dataset, address);
  if (terrainLookupSettled(second)) {
    return second;
  }
  const TerrainTileLookupResult fill = fetchAndStoreNormalizedTile(dataset, address, allowRemote);
  if (fill.status == TerrainTileLookupStatus::Ready) {
    return fill;
  }
  // When the fill fails, the caller learns of the corrupt file as well as of the failed repair.
  // The second read is asked first, being the fresher one. The first still counts if the file has
  // disappeared since.
  for (const TerrainTileLookupResult* corrupt : {&second, &first}) {
    if (corrupt->status == TerrainTileLookupStatus::CorruptTile) {
      TerrainTileLookupResult result = *corrupt;
      if (!fill.message.isEmpty()) {
        result.message += QStringLiteral("; automatic cache repair failed: %1").arg(fill.message);
      }
      return result;
    }
  }
  return fill;
}

// Reads and checks a cached tile without taking the lock file. CorruptTile leads terrainTile() to
// a fill, TileReadError ends the lookup, and TileUnavailable means there is nothing to serve.
TerrainTileLookupResult TerrainData::readNormalizedTile(const QString& dataset,
                                                        const TerrainTileAddress& address) const {
  const QString path = normalizedTilePath(dataset, address);
  const auto notCached = [] {
    return terrainLookupFailure(TerrainTileLookupStatus::TileUnavailable,
                                QStringLiteral("Normalized terrain tile is not cached"));
  };
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists()) {
    return notCached();
  }
  // A tile another account could have written is not ours to serve; the fill replaces it.
  if (!untrustedEntries_.admit(path)) {
    return notCached();
  }
  // Another process may remove the file between the checks (a deletion, or a filler replacing a
  // tile): then it is simply not cached, not unreadable.
  if (!info.isFile() || !info.isReadable()) {
    if (!QFileInfo::exists(path)) {
      return notCached();
    }
    return terrainLookupFailure(
        TerrainTileLookupStatus::TileReadError,
        QStringLiteral("Normalized terrain tile is not a readable file: %1").arg(path));
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (!QFileInfo::exists(path)) {
      return notCached();
    }
    return terrainLookupFailure(
        TerrainTileLookupStatus::TileReadError,
        QStringLiteral("Failed to read normalized terrain tile %1: %2").arg(path, file.errorString()));
  }
  const QString tooLarge = QStringLiteral("Normalized terrain tile exceeds format size limit: %1").arg(path);
  // The size is tested before reading, so an oversized file is not pulled into memory.
  if (file.size() > kTerrainTileMaxEncodedBytes) {
    return terrainLookupFailure(TerrainTileLookupStatus::CorruptTile, tooLarge);
  }
  // One byte more than a tile can hold tells a file that grew meanwhile.
  const QByteArray bytes = file.read(kTerrainTileMaxEncodedBytes + 1);
  if (bytes.size() > kTerrainTileMaxEncodedBytes) {
    return terrainLookupFailure(TerrainTileLookupStatus::CorruptTile, tooLarge);
  }
  QString error;
  // Decoding serves only as a check: the caller receives the file's bytes as they are, not a tile
  // encoded anew.
  const std::optional<TerrainTile> tile = decodeTerrainTile(bytes, &error);
  if (!tile) {
    return terrainLookupFailure(
        TerrainTileLookupStatus::CorruptTile,
        QStringLiteral("Failed to decode normalized terrain tile %1: %2").arg(path, error));
  }
  // A well-formed tile lying under another tile's path would otherwise be served for the wrong
  // place or dataset.
  if (tile->dataset != dataset || !(tile->address == address)) {
    return terrainLookupFailure(
        TerrainTileLookupStatus::CorruptTile,
        QStringLiteral("Normalized terrain tile metadata does not match its cache path: %1").arg(path));
  }
  if (const QString problem = terrainTileHeightProblem(*tile); !problem.isEmpty()) {
    return terrainLookupFailure(
        TerrainTileLookupStatus::CorruptTile,
        QStringLiteral("Normalized terrain tile %1 is unusable: %2").arg(path, problem));
  }
  TerrainTileLookupResult result;
  result.status = TerrainTileLookupStatus::Ready;
  result.data = bytes;
  // Tiles fetched from upstream carry this origin too, because fetchAndStoreNormalizedTile()
  // answers them through this method.
  result.origin = TerrainDataOrigin::Cache;
  return result;
}

// Tries the upstream servers first, then the providers in list order. terrainTile() calls it with
// the tile's lock held, except when it already knows that nothing can serve the tile.
TerrainTileLookupResult TerrainData::fetchAndStoreNormalizedTile(const QString& dataset,
                                                                 const TerrainTileAddress& address,
                                                                 bool allowRemote) const {
  // One copy of the cascade settings is used to the end, so a change midway cannot mix two
  // configurations within a single fetch.
  const MapCascadeConfig cascade = cascadeConfig();
  // Sources on disk beat any download; otherwise the upstream map servers come first. A tile the
  // download coverage refuses is downloaded from nowhere: the providers may only use what they hold.
  const bool covered = coveragePermitsTile(address);
  if (allowRemote && isRemoteFetchEnabled() && covered && !cascade.upstreams.isEmpty() &&
      !anyProviderHasLocalSources(dataset, address)) {
    bool upstreamBusy = false;
    const TerrainProviderTileResult fetched =
        fetchNormalizedFromUpstreams(dataset, address, nullptr, QByteArray(), &upstreamBusy);
    if (fetched.status == TerrainProviderFetchStatus::Ready) {
      // The tile is answered by reading the cache, so it passes the same checks as any other
      // cached tile.
      return readNormalizedTile(dataset, address);
    }
    // The providers get their turn after a failed upstream fetch only if direct fetching is
    // allowed and upstreamBusy was not set. Otherwise the upstream answer is final.
    if (!cascade.allowDirectFetch || upstreamBusy) {
      // Every asked upstream said it has no such tile: unavailable, not a failed download.
      return terrainLookupFailure(
          fetched.status == TerrainProviderFetchStatus::SourceUnavailable
              ? TerrainTileLookupStatus::TileUnavailable
              : TerrainTileLookupStatus::RemoteFetchError,
          fetched.message.isEmpty()
              ? QStringLiteral("No upstream map server holds this normalized terrain tile")
              : fetched.message);
    }
  }
  // False does not skip the providers. They are still asked, but with remote fetching off, so a
  // tile can be made from sources already on disk.
  const bool remote = allowRemote && isRemoteFetchEnabled() && cascade.allowDirectFetch && covered;
  bool anyDataset = false;
  bool anyWithoutSource = false;
  for (const auto& provider : providers_) {
    if (!provider->supportsDataset(dataset)) {
      continue;
    }
    anyDataset = true;
    if (!provider->supportsAddress(dataset, address)) {
      continue;
    }
    const TerrainProviderTileResult produced =
        provider->fetchTile(dataset, address, paths_.providerCacheDirectory, remote);
    switch (produced.status) {
      case TerrainProviderFetchStatus::UnsupportedAddress:
      case TerrainProviderFetchStatus::SourceUnavailable:
        // Only these two outcomes let the next provider try. The continue belongs to the loop and
        // not to the switch.
        anyWithoutSource = true;
        continue;
      case TerrainProviderFetchStatus::NetworkError:
      case TerrainProviderFetchStatus::Cancelled:
        // A failed or cancelled download ends the search even if more providers follow. It is
        // reported as a fetch error, so the caller does not take the tile for one that does not
        // exist.
        return terrainLookupFailure(TerrainTileLookupStatus::RemoteFetchError, produced.message);
      default:
        break;
    }
    // Ready without a tile inside drops through and is reported as a provider error, so
    // storeProviderTile() can rely on having one.
    if (produced.status == TerrainProviderFetchStatus::Ready && produced.tile) {
      return storeProviderTile(*provider, produced, dataset, address);
    }
    return terrainLookupFailure(
        TerrainTileLookupStatus::ProviderError,
        !produced.message.isEmpty()
            ? produced.message
            : QStringLiteral("Terrain provider %1 failed: %2")
                  .arg(provider->providerId(), terrainProviderFetchStatusId(produced.status)));
  }
  // Reached when no provider gave a tile or an error. Missing source data outranks an unsupported
  // zoom: if one provider lacks data and another refuses the address, the message speaks of the
  // data.
  QString message;
  if (!anyDataset) {
    message = QStringLiteral("No terrain provider supports dataset '%1'");
  } else if (anyWithoutSource) {
    message = QStringLiteral(
        "Terrain provider has no available source data for this normalized tile and dataset '%1'");
  } else {
    message =
        QStringLiteral("Terrain provider does not generate this normalized zoom level for dataset '%1'");
  }
  return terrainLookupFailure(TerrainTileLookupStatus::TileUnavailable, message.arg(dataset));
}

// Checks, encodes and files a provider's tile, then returns the bytes from memory without reading
// them back. Faults of the tile become ProviderError and faults of the disk TileReadError. The
// caller must make sure that produced.tile holds a value.
TerrainTileLookupResult TerrainData::storeProviderTile(const TerrainProvider& provider,
                                                       const TerrainProviderTileResult& produced,
                                                       const QString& dataset,
                                                       const TerrainTileAddress& address) const {
  // readNormalizedTile() applies the same height check, so a tile let through here would be found
  // corrupt at the next lookup and fetched again.
  if (const QString problem = terrainTileHeightProblem(*produced.tile); !problem.isEmpty()) {
    return terrainLookupFailure(TerrainTileLookupStatus::ProviderError,
                                QStringLiteral("The terrain tile made by provider %1 is unusable: %2")
                                    .arg(provider.providerId(), problem));
  }
  QString error;
  const QByteArray bytes = encodeTerrainTile(*produced.tile, &error);
  if (bytes.isEmpty()) {
    return terrainLookupFailure(
        TerrainTileLookupStatus::ProviderError,
        QStringLiteral("Failed to encode normalized terrain tile from provider %1: %2")
            .arg(provider.providerId(), error));
  }
  const QString path = normalizedTilePath(dataset, address);
  // Done again although terrainTile() did so before taking the lock, since the fetch in between
  // may have taken long.
  if (!ensureNormalizedTileDirectory(QFileInfo(path).absolutePath(), &error)) {
    return terrainLookupFailure(TerrainTileLookupStatus::TileReadError, error);
  }
  // The final name changes only on commit(), so a reader without the lock finds the old file,
  // none, or the new one whole. Access is narrowed to the owner before the first byte is written.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || !restrictFileToOwner(file)) {
    return terrainLookupFailure(
        TerrainTileLookupStatus::TileReadError,
        QStringLiteral("Failed to create normalized terrain tile %1: %2").arg(path, file.errorString()));
  }
  if (file.write(bytes) != bytes.size()) {
    // The reason is saved first because cancelWriting() can replace the file's error text.
    const QString reason = file.errorString();
    file.cancelWriting();
    return terrainLookupFailure(
        TerrainTileLookupStatus::TileReadError,
        QStringLiteral("Failed to write normalized terrain tile %1: %2").arg(path, reason));
  }
  // A write fault that shows only when the data is flushed surfaces here, and a tile already in
  // place is then left as it was.
  if (!file.commit()) {
    return terrainLookupFailure(
        TerrainTileLookupStatus::TileReadError,
        QStringLiteral("Failed to commit normalized terrain tile %1: %2").arg(path, file.errorString()));
  }
  TerrainTileLookupResult result;
  result.status = TerrainTileLookupStatus::Ready;
  result.data = bytes;
  // Unlike a cache hit, this result keeps the origin that the provider stated.
  result.origin = produced.origin;
  return result;
}

}  // namespace velto::map_server
