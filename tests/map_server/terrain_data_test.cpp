/*
 * Exercises the terrain store end to end: path resolution, start-up, tile lookup and filling, file
 * locks, ownership and modes of cache entries, deletion, source acquisition and download coverage.
 * Most tests build a store over a temporary folder through the fixture, whose scripted provider
 * returns answers the test sets and records what it was asked. A lookup tries the cached file
 * first and asks the provider under a lock file only on a miss or a bad file, so the tests check
 * the result, the files left on disk and the recorded calls together. Lock and crash tests run
 * helper processes, since taking over a lock depends on its owner being dead. Several ownership
 * tests call chown and need root to give entries to another account.
 */
#include <velto/map_server/terrain_data.h>

#include <velto/map_server/copernicus_terrain_provider.h>
#include <velto/map_server/maptiles.h>
#include <velto/map_server/owner_only_cache.h>

#include "owner_only_modes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cmath>
#include <csignal>
#include <functional>
#include <random>

namespace velto::map_server {
namespace {

using LookupStatus = TerrainTileLookupStatus;

// The one dataset the scripted provider serves. Other ids in the tests, such as dem-b or dem-z,
// are valid names that it does not support.
const QString kStoreDataset = QStringLiteral("dem-a");

// Equal arguments give equal tiles, so tests can compare encoded bytes with what the store returns
// or writes. With the default base the samples run from 100 to 164 and repeat every 65; another
// base gives a tile that is valid but has different bytes.
TerrainTile storeTestTile(const TerrainTileAddress& address, const QString& dataset = kStoreDataset,
                          float base = 100.0f) {
  TerrainTile tile;
  tile.address = address;
  tile.dataset = dataset;
  tile.nominalResolutionM = 30.0;
  tile.verticalDatum = TerrainVerticalDatum::Egm2008;
  tile.elevations.resize(kTerrainTileSampleCount);
  for (int i = 0; i < kTerrainTileSampleCount; ++i) {
    tile.elevations[i] = base + float(i % 65);
  }
  return tile;
}

// A provider of dataset "dem-a" at zooms 8..14 whose answers the test scripts.
class ScriptedTerrainProvider final : public TerrainProvider {
public:
  // One recorded request. The remote flag is kept because several tests need to see whether the
  // store let the provider go to the network, not just that it asked.
  struct Call {
    TerrainTileAddress address;
    bool allowRemote = false;
  };

  // Succeeds by default with a tile for the address asked. Tests replace it to script failures; a
  // replacement that captures locals by reference may only be called while those locals live,
  // which holds because each round builds a new store and provider.
  std::function<TerrainProviderTileResult(const TerrainTileAddress&)> answer =
      [](const TerrainTileAddress& a) {
        return TerrainProviderTileResult{
            TerrainProviderFetchStatus::Ready, storeTestTile(a), TerrainDataOrigin::Remote, {}};
      };
  // Points to a list outside the provider, so the record outlives a store that is replaced. Null
  // means that nothing is recorded, as for the provider in the kill test.
  QList<Call>* calls = nullptr;
  int* cancels = nullptr;
  // Returned unchanged, so a test can tell the provider's own pair from the zero pair of a store
  // without providers.
  std::pair<std::int32_t, std::int32_t> activity{0, 0};

  QString providerId() const override { return QStringLiteral("scripted"); }
  QList<TerrainDatasetInfo> datasets() const override {
    return {
        {kStoreDataset, "scripted", 30.0, TerrainVerticalDatum::Egm2008, TerrainSurfaceModel::Dsm, 8, 14}};
  }
  bool supportsDataset(const QString& dataset) const override { return dataset == kStoreDataset; }
  // Looks at the zoom alone. Column and row are the store's to check: address 8/256/0 passes here,
  // yet the store must refuse it before it asks a provider.
  bool supportsAddress(const QString&, const TerrainTileAddress& address) const override {
    return address.z >= 8 && address.z <= 14;
  }
  TerrainProviderTileResult fetchTile(const QString&, const TerrainTileAddress& address, const QString&,
                                      bool allowRemote) override {
    // Recorded before the answer is made, so failed fetches count as calls too.
    if (calls != nullptr) {
      calls->append({address, allowRemote});
    }
    return answer(address);
  }
  TerrainProviderGridResult fetchAnalysisGrid(const TerrainAnalysisGridRequest&, const QString&,
                                              bool) override {
    // Grids have no scripted data; the tests look only at how grid sources are acquired, not at
    // grid contents.
    return {TerrainProviderFetchStatus::SourceUnavailable, {}, TerrainVerticalDatum::Unknown, {}, {}};
  }
  std::pair<std::int32_t, std::int32_t> upstreamActivity() const override { return activity; }
  void cancelUpstreamDownloads() override {
    if (cancels != nullptr) {
      ++*cancels;
    }
  }
  TerrainSourceDeletionResult deleteSourceData(const QString&, const TerrainGeographicBox& box,
                                               const QString& directory) override {
    // Deletes nothing on disk. It keeps the area and directory the store computed and returns the
    // scripted result, so the tests check the conversion from tile range to area.
    deletionBoxes.append(box);
    deletionDirectory = directory;
    return deletion;
  }

  bool tileSourcesAvailableLocally(const QString&, const TerrainTileAddress&, const QString&) const override {
    // One answer for every tile: the flag switches the provider as a whole between having its
    // sources on disk and needing the network.
    return localSources;
  }
  TerrainProviderTileResult acquireTileSources(const QString&, const TerrainTileAddress& address,
                                               const QString&, bool allowRemote,
                                               const TerrainCancelFlag& cancelFlag) override {
    acquired.append({address, allowRemote});
    // Keeps the shared flag itself, so a test can check that the store passed on the caller's flag
    // and not another one.
    acquiredCancel = cancelFlag;
    return acquireAnswer;
  }

  TerrainProviderTileResult acquireGridSources(const TerrainAnalysisGridRequest&, const QString&,
                                               bool allowRemote, const TerrainCancelFlag&) override {
    // The result carries no information here; an empty list afterwards means the provider was not
    // asked at all, which differs from being asked with the flag off.
    gridAcquisitions.append(allowRemote);
    return {};
  }

  bool localSources = false;
  QList<bool> gridAcquisitions;  // the remote flag of each grid source acquisition
  // Fails by default, so a Ready result from the store shows that it found nothing to acquire and
  // did not ask the provider.
  TerrainProviderTileResult acquireAnswer{TerrainProviderFetchStatus::NetworkError, {}, {}, "unreachable"};
  QList<Call> acquired;
  TerrainCancelFlag acquiredCancel;
  TerrainSourceDeletionResult deletion;
  QList<TerrainGeographicBox> deletionBoxes;
  QString deletionDirectory;
};

// Gives each test a temporary root and one current store. A further call of store() replaces that
// store and destroys its provider, so references and the provider pointer from before must not be
// used afterwards. The root is declared before the store and therefore outlives it on teardown.
class TerrainStoreTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(root.isValid()); }

  // A store over the temporary folder with the scripted provider, its waits shrunk.
  TerrainData& store(bool withProvider = true, const std::function<void(TerrainData::Config&)>& adjust = {}) {
    // With withProvider false the list stays empty, which gives a store that no dataset is served
    // by.
    std::vector<std::unique_ptr<TerrainProvider>> providers;
    if (withProvider) {
      auto scripted = std::make_unique<ScriptedTerrainProvider>();
      scripted->calls = &calls;
      scripted->cancels = &cancels;
      // The raw pointer is taken before ownership moves into the store, and stays valid only until
      // the next store() call. Tests use it to change the script while the store is running.
      provider = scripted.get();
      providers.push_back(std::move(scripted));
    }
    TerrainData::Config config;
    config.copernicusSourceUrl =
        QStringLiteral("http://127.0.0.1:9/");  // a closed port: no test reaches the public store
    config.cacheDirectory = root.path();
    // Runs after the defaults are set, so a test can override any of them, the cache directory
    // above all.
    if (adjust) {
      adjust(config);
    }
    TerrainData::Durations durations;
    // Long enough for an ordinary fill and short enough that the test with a live lock holder does
    // not wait long for its time-out.
    durations.fillLockWaitMs = 400;
    data = std::make_unique<TerrainData>(config, std::move(providers), durations);
    QString error;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return
    // a reference.
    EXPECT_TRUE(data->initialize(&error)) << error.toStdString();
    return *data;
  }

  // Asks the current store, so store() must have run first, and a path has to be computed again
  // after a store with another cache directory is made.
  QString tilePath(const TerrainTileAddress& address) const {
    return data->normalizedTilePath(kStoreDataset, address);
  }

  // Writes with plain Qt calls, so the mode of the file follows the umask and not the store's own
  // rules. An ASSERT that fails here ends this helper only; the calling test goes on.
  void writeFile(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }

  // A file that is missing or unreadable reads as empty, so a comparison proves something only
  // when the expected bytes are not empty.
  static QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir root;
  std::unique_ptr<TerrainData> data;
  ScriptedTerrainProvider* provider = nullptr;
  // Belongs to the fixture and is not reset by store(); a test that counts calls per round must
  // clear it.
  QList<ScriptedTerrainProvider::Call> calls;
  int cancels = 0;
};

// Paths are worked out from the configuration alone: the stores here are const and are not
// initialized.
TEST(TerrainStoreDirectories, ResolvesTheCacheAndStorageDirectories) {
  const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  // The four rows show the precedence. A cache directory wins over the data directory and is
  // trimmed and cleaned: /tmp/a/../b/./c becomes /tmp/b/c. Without one, the data directory gets
  // /terrain added. Blank text counts as empty, so the last row falls back to the application data
  // location. Offline packages go below their own root when it is set, otherwise below the cache.
  const struct {
    const char* cacheDirectory;
    const char* dataDirectory;
    const char* offlineRoot;
    QString cache;
    QString offline;
  } rows[] = {
      {"  /tmp/x/  ", "/data", "", "/tmp/x", "/tmp/x/offline-packages"},
      {"/tmp/a/../b/./c", "", "/pkg", "/tmp/b/c", "/pkg/terrain"},
      {"", " /data//app/ ", "", "/data/app/terrain", "/data/app/terrain/offline-packages"},
      {"  ", "", "", QDir::cleanPath(appData) + "/terrain",
       QDir::cleanPath(appData) + "/terrain/offline-packages"},
  };
  for (const auto& r : rows) {
    TerrainData::Config config;
    config.copernicusSourceUrl =
        QStringLiteral("http://127.0.0.1:9/");  // a closed port: no test reaches the public store
    config.cacheDirectory = r.cacheDirectory;
    config.dataDirectory = r.dataDirectory;
    config.offlinePackageRoot = r.offlineRoot;
    EXPECT_EQ(TerrainData::resolveCacheDirectory(config), r.cache) << r.cacheDirectory;
    const TerrainData store(config);
    const TerrainData::StoragePaths paths = store.storagePaths();
    EXPECT_EQ(paths.terrainCacheDirectory, r.cache);
    EXPECT_EQ(paths.normalizedTileDirectory, r.cache + "/normalized");
    EXPECT_EQ(paths.providerCacheDirectory, r.cache + "/providers");
    EXPECT_EQ(paths.offlinePackageDirectory, r.offline);
    // Below the version folders the layout is dataset, zoom, column, row. Deletion and the kill
    // test rely on the tile's address being readable from its path.
    EXPECT_EQ(store.normalizedTilePath("copernicus-glo30", {12, 2140, 1434}),
              r.cache + "/normalized/v1/r2/copernicus-glo30/12/2140/1434.velterrain");
    // An invalid id gives a null string, so it does not become part of a file path.
    EXPECT_TRUE(store.normalizedTilePath("Bad", {12, 2140, 1434}).isNull());
  }
}

// Start-up creates its folders in a fixed order and stops at the first one that fails; the same
// object can be initialized again once the cause is gone.
TEST(TerrainStoreDirectories, InitializeCreatesChecksAndStopsAtTheFirstFault) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  TerrainData::Config config;
  config.copernicusSourceUrl =
      QStringLiteral("http://127.0.0.1:9/");  // a closed port: no test reaches the public store
  config.cacheDirectory = root.filePath("cache");

  // Being disabled is not an error: initialize() succeeds and creates no cache folder, and lookups
  // report Disabled rather than a missing tile.
  config.enabled = false;
  TerrainData disabled(config);
  EXPECT_TRUE(disabled.initialize());
  EXPECT_TRUE(disabled.isInitialized());
  EXPECT_FALSE(disabled.isRemoteFetchEnabled());
  EXPECT_FALSE(QFileInfo::exists(config.cacheDirectory));
  EXPECT_EQ(disabled.terrainTile(kStoreDataset, {8, 0, 0}, true).status, LookupStatus::Disabled);

  config.enabled = true;
  ASSERT_TRUE(QDir().mkpath(config.cacheDirectory));
  // A plain file with the folder's name makes creating the folder fail, for root as well, since
  // this does not depend on permissions.
  QFile blocker(config.cacheDirectory + "/normalized");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  TerrainData blocked(config);
  EXPECT_EQ(blocked.terrainTile(kStoreDataset, {8, 0, 0}, true).status, LookupStatus::NotInitialized);
  // Starts with old text to show that a failure overwrites it; the later success has to clear it.
  QString error = QStringLiteral("stale");
  EXPECT_FALSE(blocked.initialize(&error));
  EXPECT_FALSE(blocked.isInitialized());
  EXPECT_EQ(error,
            "Failed to create normalized terrain store directory: " + config.cacheDirectory + "/normalized");
  // The providers folder comes after the normalized one, so its absence shows that start-up
  // stopped at the first failure.
  EXPECT_FALSE(QFileInfo::exists(config.cacheDirectory + "/providers"));

  // Removes the obstacle and initializes the same object a second time: the earlier failure must
  // not stick.
  ASSERT_TRUE(QFile::remove(config.cacheDirectory + "/normalized"));
  EXPECT_TRUE(blocked.initialize(&error)) << error.toStdString();
  EXPECT_TRUE(error.isEmpty());
  for (const char* folder : {"normalized", "providers", "offline-packages"}) {
    EXPECT_TRUE(QFileInfo(config.cacheDirectory + "/" + folder).isDir()) << folder;
  }
  EXPECT_TRUE(blocked.isRemoteFetchEnabled());

  const QString file = root.filePath("plain-file");
  QFile plain(file);
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  // The general helper has one message for both faults, while the one for tile folders tells an
  // existing non-directory from a folder that cannot be created, here because its parent is a
  // plain file.
  EXPECT_FALSE(blocked.ensureStorageDirectory(file, "label", &error));
  EXPECT_EQ(error, "Failed to create label directory: " + file);
  EXPECT_FALSE(blocked.ensureNormalizedTileDirectory(file, &error));
  EXPECT_EQ(error, "Normalized terrain cache path exists but is not a directory: " + file);
  EXPECT_FALSE(blocked.ensureNormalizedTileDirectory(file + "/below", &error));
  EXPECT_EQ(error, "Failed to create normalized terrain cache directory: " + file + "/below");
}

// The id names the lookup's outcome in the transport's messages: each outcome has its own, and a
// value from outside the known outcomes reads as an unavailable tile rather than as another one.
TEST(TerrainStoreDirectories, EachLookupOutcomeHasItsOwnId) {
  QSet<QString> ids;
  // The known outcomes have the values 0 to 9. A new outcome needs a larger bound here and in the
  // out-of-range check below, which uses 10 as the first unknown value.
  for (int i = 0; i < 10; ++i) {
    const QString id = terrainTileLookupStatusId(LookupStatus(i));
    EXPECT_FALSE(id.isEmpty()) << i;
    EXPECT_FALSE(ids.contains(id)) << i << " repeats " << id.toStdString();
    ids.insert(id);
  }
  EXPECT_EQ(terrainTileLookupStatusId(LookupStatus(10)),
            terrainTileLookupStatusId(LookupStatus::TileUnavailable));
  EXPECT_EQ(terrainTileLookupStatusId(LookupStatus(-1)),
            terrainTileLookupStatusId(LookupStatus::TileUnavailable));
}

TEST_F(TerrainStoreTest, ActivityAndCancellationReachTheProviders) {
  TerrainData& s = store();
  provider->activity = {2, 5};
  EXPECT_EQ(s.upstreamActivity(), (std::pair<std::int32_t, std::int32_t>{2, 5}));
  s.cancelUpstreamDownloads();
  s.cancelUpstreamDownloads();
  // Each cancellation raises the generation by one and is passed on to the provider, even when
  // nothing is running.
  EXPECT_EQ(s.cancelGeneration(), 2u);
  EXPECT_EQ(cancels, 2);
  // 36 characters is the length of a UUID written with hyphens and without braces; the next check
  // asks for lower case.
  EXPECT_EQ(s.cascadeInstanceId().size(), 36);
  EXPECT_EQ(s.cascadeInstanceId(), s.cascadeInstanceId().toLower());
  // This call destroys the store that s refers to, so s must not be used from here on.
  TerrainData& bare = store(false);
  EXPECT_EQ(bare.upstreamActivity(), (std::pair<std::int32_t, std::int32_t>{0, 0}));
}

TEST_F(TerrainStoreTest, RefusesBadRequestsInOrder) {
  TerrainData& s = store();
  // The first row is wrong twice, in dataset and in zoom, and must be reported for its dataset,
  // which fixes the order of the checks. In the second, zoom 8 has columns 0 to 255, so 256 is the
  // first one past the edge.
  const struct {
    QString dataset;
    TerrainTileAddress address;
    LookupStatus status;
    const char* message;
  } rows[] = {
      {"Bad", {31, 0, 0}, LookupStatus::InvalidDataset, "Invalid terrain dataset identifier"},
      {kStoreDataset, {8, 256, 0}, LookupStatus::InvalidAddress, "Invalid normalized terrain tile address"},
      {kStoreDataset, {-1, 0, 0}, LookupStatus::InvalidAddress, "Invalid normalized terrain tile address"},
  };
  for (const auto& r : rows) {
    const TerrainTileLookupResult result = s.terrainTile(r.dataset, r.address, true);
    EXPECT_EQ(result.status, r.status);
    EXPECT_EQ(result.message, r.message);
    EXPECT_TRUE(result.data.isEmpty());
  }
  EXPECT_TRUE(calls.isEmpty());
  // The read-only path does not judge the request: a bad id simply reads as a tile that is not
  // cached.
  EXPECT_EQ(s.readNormalizedTile("Bad", {1, 0, 0}).message, "Normalized terrain tile is not cached");
}

// Remote fetching is allowed, yet a valid cached file must be enough: the stored bytes come back
// unchanged and the provider is not asked.
TEST_F(TerrainStoreTest, AHitReadsTheFileAndTakesNoLock) {
  TerrainData& s = store();
  const TerrainTileAddress address{10, 300, 400};
  const QByteArray bytes = encodeTerrainTile(storeTestTile(address));
  writeFile(tilePath(address), bytes);
  const TerrainTileLookupResult result = s.terrainTile(kStoreDataset, address, true);
  EXPECT_EQ(result.status, LookupStatus::Ready);
  EXPECT_EQ(result.origin, TerrainDataOrigin::Cache);
  EXPECT_EQ(result.data, bytes);
  EXPECT_TRUE(result.message.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(tilePath(address) + ".lock"));
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(TerrainStoreTest, AMissingTileIsFilledOnceAndThenServedFromTheCache) {
  TerrainData& s = store();
  const TerrainTileAddress address{12, 2140, 1434};
  const TerrainTileLookupResult filled = s.terrainTile(kStoreDataset, address, true);
  ASSERT_EQ(filled.status, LookupStatus::Ready) << filled.message.toStdString();
  EXPECT_EQ(filled.origin, TerrainDataOrigin::Remote);
  // The caller gets exactly the bytes that were stored, so a fill and a later hit return the same
  // data.
  EXPECT_EQ(filled.data, readFile(tilePath(address)));
  const auto tile = decodeTerrainTile(filled.data);
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->address, address);
  ASSERT_EQ(calls.size(), 1);
  EXPECT_TRUE(calls[0].allowRemote);
  // The lock file is removed once the fill ends; left behind, it would make the next filler wait
  // or judge whether its owner is alive.
  EXPECT_FALSE(QFileInfo::exists(tilePath(address) + ".lock"));

  const TerrainTileLookupResult hit = s.terrainTile(kStoreDataset, address, false);
  EXPECT_EQ(hit.status, LookupStatus::Ready);
  EXPECT_EQ(hit.origin, TerrainDataOrigin::Cache);
  EXPECT_EQ(calls.size(), 1);

  // A miss without remote permission still asks the provider, which may hold the sources on disk.
  // Only the flag it receives changes.
  s.terrainTile(kStoreDataset, {12, 1, 1}, false);
  ASSERT_EQ(calls.size(), 2);
  EXPECT_FALSE(calls[1].allowRemote);
}

// 8643 bytes, a tile of another dataset and a damaged payload: a fill repairs each, and a failed
// fill keeps the corrupt file and appends its reason.
TEST_F(TerrainStoreTest, CorruptFilesAreRepairedOrReportedWithTheFailedRepair) {
  // The same address serves every row, so each round has to leave the path empty for the next one.
  const TerrainTileAddress address{9, 100, 200};
  const QByteArray good = encodeTerrainTile(storeTestTile(address));
  QByteArray badCrc = good;
  // Changes one byte and keeps the length, so the size and metadata checks still pass and the
  // checksum has to find the damage. XOR with a value other than zero is certain to change the
  // byte.
  badCrc[good.size() - 5] = char(badCrc[good.size() - 5] ^ 0x21);
  const struct {
    const char* name;
    QByteArray bytes;
    // The path is filled in later, because it is known only once the round's store exists.
    QString message;  // %1: the path
  } rows[] = {
      {"8643 bytes", QByteArray(8643, 'x'), "Normalized terrain tile exceeds format size limit: %1"},
      {"another dataset", encodeTerrainTile(storeTestTile(address, "dem-b")),
       "Normalized terrain tile metadata does not match its cache path: %1"},
      {"another address", encodeTerrainTile(storeTestTile({9, 100, 201})),
       "Normalized terrain tile metadata does not match its cache path: %1"},
      {"bad CRC", badCrc,
       "Failed to decode normalized terrain tile %1: Terrain tile payload CRC32 check failed"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TerrainData& s = store();
    const QString path = tilePath(address);
    writeFile(path, r.bytes);
    const TerrainTileLookupResult first = s.readNormalizedTile(kStoreDataset, address);
    EXPECT_EQ(first.status, LookupStatus::CorruptTile);
    EXPECT_EQ(first.message, r.message.arg(path));

    // First a provider that fails. The lookup must keep the corrupt status and its first reason
    // and add the provider's text, so that the broken file is not hidden behind a provider error.
    provider->answer = [](const TerrainTileAddress&) {
      return TerrainProviderTileResult{
          TerrainProviderFetchStatus::SourceReadError, {}, {}, "cell unreadable"};
    };
    const TerrainTileLookupResult failed = s.terrainTile(kStoreDataset, address, true);
    EXPECT_EQ(failed.status, LookupStatus::CorruptTile);
    EXPECT_EQ(failed.message, r.message.arg(path) + "; automatic cache repair failed: cell unreadable");
    // A failed repair must not touch the file: the old bytes are replaced only when a good tile is
    // at hand.
    EXPECT_EQ(readFile(path), r.bytes);

    provider->answer = [](const TerrainTileAddress& a) {
      return TerrainProviderTileResult{
          TerrainProviderFetchStatus::Ready, storeTestTile(a), TerrainDataOrigin::Cache, {}};
    };
    // The same lookup with a working provider repairs the file in place, and both the result and
    // the file equal the good tile.
    const TerrainTileLookupResult repaired = s.terrainTile(kStoreDataset, address, true);
    EXPECT_EQ(repaired.status, LookupStatus::Ready) << repaired.message.toStdString();
    EXPECT_EQ(repaired.data, good);
    EXPECT_EQ(readFile(path), good);
    // Clears the path, or the next row would start with this round's repaired tile.
    QFile::remove(path);
  }
}

TEST_F(TerrainStoreTest, AFolderWhereTheTileBelongsIsAReadErrorAtOnce) {
  TerrainData& s = store();
  const TerrainTileAddress address{8, 1, 2};
  // mkpath is given the tile's full path, so a folder now stands where the file should be. Filling
  // could not replace it, and the lookup must end before it takes a lock or asks the provider.
  ASSERT_TRUE(QDir().mkpath(tilePath(address)));
  const TerrainTileLookupResult result = s.terrainTile(kStoreDataset, address, true);
  EXPECT_EQ(result.status, LookupStatus::TileReadError);
  EXPECT_EQ(result.message, "Normalized terrain tile is not a readable file: " + tilePath(address));
  EXPECT_FALSE(QFileInfo::exists(tilePath(address) + ".lock"));
  EXPECT_TRUE(calls.isEmpty());
}

// A tile folder the process may not write to: the lock file cannot be created, which is reported
// with its reason at once instead of as a fill that timed out. Root writes anywhere, so as root the
// lookup runs under another effective user.
TEST_F(TerrainStoreTest, ALockFileThatCannotBeCreatedIsReportedWithItsReasonAtOnce) {
  TerrainData& s = store();
  const TerrainTileAddress address{8, 1, 2};
  const QString folder = QFileInfo(tilePath(address)).absolutePath();
  ASSERT_TRUE(QDir().mkpath(folder));
  const QFile::Permissions readable = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
  const bool asRoot = ::geteuid() == 0;
  // The cache's folders are the owner's alone; this test opens the way down to the tile's folder.
  // Root passes every permission check, so the lookup runs as another account that owns the cache.
  for (QString at = QFileInfo(folder).path(); at.startsWith(root.path()); at = QFileInfo(at).path()) {
    ASSERT_TRUE(QFile::setPermissions(at, readable | QFile::WriteOwner));
    ASSERT_TRUE(!asRoot || ::chown(QFile::encodeName(at).constData(), 65534, 65534) == 0);
  }
  // The tile's own folder stays readable and searchable but not writable, so looking for the tile
  // works and only creating the lock file fails.
  ASSERT_TRUE(QFile::setPermissions(folder, readable));
  ASSERT_TRUE(!asRoot || ::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
  if (asRoot) {
    // Changes the effective user only. The process keeps its real user id, and this allows the
    // switch back to root. No assertion that returns early may stand between the two switches, or
    // the later tests would run as the other account.
    ASSERT_EQ(::seteuid(65534), 0);
  }
  const TerrainTileLookupResult result = s.terrainTile(kStoreDataset, address, true);
  if (asRoot) {
    ASSERT_EQ(::seteuid(0), 0);
  }
  // Gives the owner write access back before the fixture removes the tree.
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // A lookup that waited out the fill would end as a provider error that names the time-out.
  EXPECT_EQ(result.status, LookupStatus::TileReadError);
  // The whole text is compared, since the reason at its end is what tells a permission problem
  // from a slow fill.
  EXPECT_EQ(result.message.toStdString(), ("Cannot create the normalized terrain tile lock file " +
                                           tilePath(address) + ".lock: permission denied")
                                              .toStdString());
  EXPECT_TRUE(calls.isEmpty());
}

// Uses lstat, so a link is judged itself and not its target. The mask keeps the permission and
// special bits and drops the file type. When lstat fails the result is 07777, which matches no
// mode expected here, so a missing file fails the comparison.
mode_t storeEntryMode(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 07777;
}

// Globals, because a Qt message handler is a plain function without user data. A test points this
// at a local list and must set it back to null before the list goes out of scope.
QStringList* capturedStoreWarnings = nullptr;
QtMessageHandler previousStoreHandler = nullptr;

// Collects warnings only and passes every message on to the handler that was installed before, so
// the usual output is kept.
void captureStoreWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (capturedStoreWarnings != nullptr && type == QtWarningMsg) {
    capturedStoreWarnings->append(message);
  }
  if (previousStoreHandler != nullptr) {
    previousStoreHandler(type, context, message);
  }
}

// Offers no tile, so a refused cache file cannot be replaced and the lookup has to show what it
// does with the file alone.
TerrainProviderTileResult unavailableTile(const TerrainTileAddress&) {
  return {TerrainProviderFetchStatus::SourceUnavailable, std::nullopt, TerrainDataOrigin::Unknown,
          "no source"};
}

// The caches are the user's alone whatever the umask: the tile store's folders and tiles, a
// source cell with its download record, and the imagery cache.
TEST_F(TerrainStoreTest, FoldersAndFilesAreOwnerOnlyWhateverTheUmask) {
  // Mask 000 removes no permission bits, so folders and files created with default modes would be
  // open to everyone; 022 is the common setting.
  for (const mode_t mask : {mode_t(000), mode_t(022)}) {
    SCOPED_TRACE(mask);
    const velto::test::UmaskScope scoped(mask);
    // The mask is written as three octal digits, which gives umask-000 and umask-022, so each
    // round has a tree of its own.
    const QString cache =
        root.filePath(QStringLiteral("umask-%1/velto/terrain").arg(mask, 3, 8, QLatin1Char('0')));
    TerrainData& terrain =
        store(true, [&cache](TerrainData::Config& config) { config.cacheDirectory = cache; });
    const TerrainTileLookupResult tile = terrain.terrainTile(kStoreDataset, {9, 10, 20}, true);
    ASSERT_EQ(tile.status, LookupStatus::Ready) << tile.message.toStdString();

    const QString cell = terrain.storagePaths().providerCacheDirectory + "/copernicus/glo30/cell.tif";
    ASSERT_TRUE(makeOwnerOnlyDirectory(QFileInfo(cell).path()));
    // Written with plain Qt calls, so the cell starts with the mode the umask leaves. Recording it
    // must bring the cell to the owner-only mode too, or the check at the end would list it.
    writeFile(cell, QByteArray(4096, 'c'));
    ASSERT_TRUE(recordCopernicusSourceCell(cell));
    ASSERT_TRUE(MapTiles::saveMapTile(QByteArray("\x89PNG\r\n\x1a\n", 8), cache + "/maptiles/osm/3/2/1.png"));
    // Checks the whole tree and not single files, so folders made on the way and the download
    // record are covered as well.
    EXPECT_EQ(velto::test::looseEntries(cache.toStdString()), std::vector<std::string>());
  }
}

// A tile owned by another user or writable by others is never served: it is told once, and the
// provider's tile replaces it with the user's own.
TEST_F(TerrainStoreTest, PlantedTilesAreIgnoredToldOnceAndFilledAnew) {
  struct Case {
    const char* name;
    uid_t owner;
    mode_t mode;
  };
  // Each row breaks one rule. The first file has an ordinary mode but a foreign owner; the other
  // two belong to the user but let the group or anyone write.
  const QList<Case> cases{{"another user's", 65534, 0644},
                          {"group-writable", ::geteuid(), 0664},
                          {"writable by anyone", ::geteuid(), 0666}};
  const TerrainTileAddress address{10, 500, 300};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString cache = root.filePath(QString::fromLatin1(c.name));
    TerrainData& terrain =
        store(true, [&cache](TerrainData::Config& config) { config.cacheDirectory = cache; });
    const QString path = tilePath(address);
    // A well-formed tile for the right address with heights from 4000, within the allowed range.
    // Only its owner or mode speaks against it, and its bytes differ from the provider's, so
    // serving it would show.
    const QByteArray planted = encodeTerrainTile(storeTestTile(address, kStoreDataset, 4000.0F));
    writeFile(path, planted);
    // Set explicitly, because the mode given at creation is reduced by the umask.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), c.owner, c.owner), 0);

    // While nothing can fill it, the planted tile stays unused and is told once.
    provider->answer = unavailableTile;
    QStringList warnings;
    // The list is set before the handler is installed, and the handler is removed before the list
    // is cleared.
    capturedStoreWarnings = &warnings;
    previousStoreHandler = qInstallMessageHandler(captureStoreWarnings);
    // Three lookups must refuse the file each time but warn only once for its path.
    for (int round = 0; round < 3; ++round) {
      const TerrainTileLookupResult refused = terrain.terrainTile(kStoreDataset, address, true);
      EXPECT_NE(refused.status, LookupStatus::Ready);
      EXPECT_NE(refused.data, planted);
    }
    qInstallMessageHandler(previousStoreHandler);
    capturedStoreWarnings = nullptr;
    EXPECT_EQ(warnings.filter(path).size(), 1) << warnings.join('\n').toStdString();

    provider->answer = [](const TerrainTileAddress& a) {
      return TerrainProviderTileResult{
          TerrainProviderFetchStatus::Ready, storeTestTile(a), TerrainDataOrigin::Remote, {}};
    };
    // The refused lookups above asked the provider too; without clearing, the count of one would
    // not stand for the fill alone.
    calls.clear();
    const TerrainTileLookupResult filled = terrain.terrainTile(kStoreDataset, address, true);
    ASSERT_EQ(filled.status, LookupStatus::Ready) << filled.message.toStdString();
    EXPECT_EQ(calls.size(), 1);
    EXPECT_EQ(filled.data, encodeTerrainTile(storeTestTile(address)));
    // The replacement has to pass the same ownership check that refused the planted file, or the
    // next lookup would refuse it again.
    EXPECT_TRUE(untrustedCacheEntryReason(path).isEmpty());
    EXPECT_EQ(storeEntryMode(path), mode_t(0600));
  }
}

// A height no terrain has makes the tile unusable with its reason, from the provider or the cache.
// A cache root an earlier version left open to everyone is narrowed to 0700 and kept. A folder on
// the way to a tile that another account could have put there (theirs, writable by others, or a
// symbolic link) is moved aside as it is, told once, and replaced by a fresh folder of the user's:
// no tile, terrain or imagery, goes through a planted link into the user's documents. Tests run as
// root, which passes every permission check: the store must look at owners and modes itself.
TEST_F(TerrainStoreTest, PlantedCacheFoldersAreMovedAsideToldOnceAndNeverFollowed) {
  // Makes the folder, then sets mode and owner explicitly, since mkpath creates folders with
  // whatever the umask leaves.
  const auto folder = [](const QString& path, uid_t owner, mode_t mode) {
    ASSERT_TRUE(QDir().mkpath(path));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), owner, owner), 0);
  };
  // lchown gives away the link itself; chown would follow it and change the owner of the documents
  // folder.
  const auto link = [](const QString& path, const QString& target, uid_t owner) {
    ASSERT_TRUE(QFile::link(target, path));
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), owner, owner), 0);
  };
  const uid_t self = ::geteuid();
  const uid_t other = 65534;
  // Another account's tree in place of the user's: terrain, normalized and a link as v1.
  const auto plantedTree = [&](mode_t mode) {
    // The mode is copied because the outer call has returned by the time a case runs this. The
    // rest is captured by reference and lives until the test ends.
    return [&, mode](const QString& velto, const QString& documents) {
      folder(velto, self, 0777);
      folder(velto + "/terrain/normalized", other, mode);
      folder(velto + "/terrain", other, mode);
      link(velto + "/terrain/normalized/v1", documents, other);
    };
  };
  struct Case {
    const char* name;
    mode_t umask;
    std::function<void(const QString& velto, const QString& documents)> plant;
    // Lists only the topmost folder that is refused: whatever lies below moves along with it. For
    // a planted tree that is terrain alone, although normalized and v1 below it are foreign too,
    // so one warning is expected and not three.
    QStringList replaced;  // below the root; "." is the root itself
  };
  const QList<Case> cases{
      {"the root left 0777 by an earlier version",
       022,
       [&](const QString& velto, const QString&) {
         // The user's own root at 0777 is kept and narrowed, and so is terrain at 0755, which
         // others cannot write to. A folder below the root at 0777 is treated differently and
         // moved aside, as a later case shows.
         folder(velto + "/terrain", self, 0755);
         folder(velto, self, 0777);
       },
       {}},
      {"a planted link, umask 000", 000, plantedTree(0777), {"terrain"}},
      {"a planted link, umask 022", 022, plantedTree(0755), {"terrain"}},
      {"a folder writable by others",
       022,
       [&](const QString& velto, const QString&) { folder(velto + "/terrain/normalized", self, 0777); },
       {"terrain/normalized"}},
      {"a folder of another user",
       022,
       [&](const QString& velto, const QString&) { folder(velto + "/terrain/normalized", other, 0755); },
       {"terrain/normalized"}},
      {"a link of the user's own in place of a folder",
       000,
       [&](const QString& velto, const QString& documents) {
         // The link belongs to the user and its parent folders are in order, but a link is refused
         // whoever owns it.
         folder(velto + "/terrain/normalized", self, 0700);
         link(velto + "/terrain/normalized/v1", documents, self);
       },
       {"terrain/normalized/v1"}},
      {"a root of another user",
       022,
       [&](const QString& velto, const QString&) { folder(velto, other, 0755); },
       {"."}},
      {"a planted link as the imagery cache",
       022,
       [&](const QString& velto, const QString& documents) {
         // The imagery folder is the planted link here and the terrain tree is untouched, so only
         // the imagery write can trigger the replacement.
         folder(velto, self, 0777);
         link(velto + "/maptiles", documents, other);
       },
       {"maptiles"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString home = root.filePath(QString::fromLatin1(c.name));
    const QString velto = home + "/.cache/velto";
    const QString documents = home + "/Documents";
    ASSERT_TRUE(QDir().mkpath(home + "/.cache"));
    ASSERT_TRUE(QDir().mkpath(documents));
    // An ASSERT inside a planting lambda returns from that lambda only; this wrapper turns its
    // failure into the end of the test.
    ASSERT_NO_FATAL_FAILURE(c.plant(velto, documents));
    // Keeps the root's inode, which later tells whether the root was kept or replaced.
    struct stat before {};
    ASSERT_EQ(::lstat(QFile::encodeName(velto).constData(), &before), 0);

    QStringList warnings;
    capturedStoreWarnings = &warnings;
    previousStoreHandler = qInstallMessageHandler(captureStoreWarnings);
    {
      const velto::test::UmaskScope scoped(c.umask);
      TerrainData& terrain = store(true, [&](TerrainData::Config& config) {
        // With no cache directory set, the cache becomes the terrain folder below the data
        // directory. This makes velto the root that terrain and imagery share.
        config.cacheDirectory.clear();
        config.dataDirectory = velto;
      });
      // Two columns of the same zoom: the second lookup passes through the folders the first one
      // made anew, and must neither replace them nor warn again.
      for (const TerrainTileAddress& address :
           {TerrainTileAddress{9, 10, 20}, TerrainTileAddress{9, 11, 20}}) {
        const TerrainTileLookupResult tile = terrain.terrainTile(kStoreDataset, address, true);
        EXPECT_EQ(tile.status, LookupStatus::Ready) << tile.message.toStdString();
      }
      // The imagery cache shares the root and its rule.
      EXPECT_TRUE(MapTiles::saveMapTile(QByteArray("\x89PNG\r\n\x1a\n", 8), velto + "/maptiles/osm/3/2/1.png",
                                        velto));
    }
    qInstallMessageHandler(previousStoreHandler);
    capturedStoreWarnings = nullptr;

    // The planted links lead here, so a single entry would mean that a tile was written through
    // one of them.
    EXPECT_TRUE(QDir(documents).isEmpty()) << QDir(documents).entryList().join(' ').toStdString();
    // Every folder from the root to the terrain and the imagery tile is a real folder of the user's alone.
    const QString tileFolder = QFileInfo(tilePath({9, 10, 20})).path();
    ASSERT_TRUE(tileFolder.startsWith(velto + "/terrain/normalized/v1/")) << tileFolder.toStdString();
    for (const QString& deepest : {tileFolder, velto + "/maptiles/osm/3/2"}) {
      // Climbs as long as the path is no shorter than the root's. The root itself is the last one
      // checked, because its parent's path is shorter.
      for (QString at = deepest; at.size() >= velto.size(); at = QFileInfo(at).path()) {
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(at).constData(), &info), 0) << at.toStdString();
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << at.toStdString();
        EXPECT_EQ(info.st_uid, self) << at.toStdString();
        EXPECT_EQ(info.st_mode & 07777, 0700u) << at.toStdString();
      }
    }
    struct stat after {};
    ASSERT_EQ(::lstat(QFile::encodeName(velto).constData(), &after), 0);
    // A root that was moved aside still exists beside the new one, so its inode cannot be reused
    // and the two numbers must differ.
    EXPECT_EQ(after.st_ino == before.st_ino, !c.replaced.contains(".")) << "the root kept unless foreign";
    // Each replaced folder is told once and lies beside its successor as it was left.
    int told = 0;
    // Counts the messages about refused folders only, so an unrelated warning does not change the
    // result.
    for (const QString& warning : warnings) {
      told += warning.contains(QLatin1String("is not used")) ? 1 : 0;
    }
    EXPECT_EQ(told, c.replaced.size()) << warnings.join('\n').toStdString();
    for (const QString& replaced : c.replaced) {
      // A dot stands for the root itself. The search runs in the parent folder, because the
      // refused entry is renamed in place: terrain is found there as terrain.untrusted- with a
      // suffix.
      const QFileInfo place(replaced == "." ? velto : velto + "/" + replaced);
      const QStringList aside = place.dir().entryList({place.fileName() + ".untrusted-*"},
                                                      QDir::AllEntries | QDir::System | QDir::Hidden);
      ASSERT_EQ(aside.size(), 1) << replaced.toStdString();
      const QFileInfo kept(place.dir().filePath(aside.first()));
      // A refused link is moved as a link and still leads to the documents; it was neither
      // followed nor copied.
      if (kept.isSymLink()) {
        EXPECT_EQ(kept.symLinkTarget(), documents);
      } else {
        EXPECT_TRUE(kept.isDir());
      }
    }
  }
}

TEST_F(TerrainStoreTest, ImpossibleHeightsMakeTheTileUnusable) {
  struct Case {
    const char* name;
    float height;
    bool usable;
  };
  // The limits are -500 and 9000 m: 8849 passes, 9000.5 does not. NaN marks a sample without data
  // and must pass, so the range check may not treat it as out of range.
  const QList<Case> cases{{"Dead Sea shore", -430.0F, true},  {"Everest", 8849.0F, true},
                          {"no data", std::nanf(""), true},   {"below -500 m", -3831.0F, false},
                          {"above 9,000 m", 58730.0F, false}, {"just above", 9000.5F, false}};
  const TerrainTileAddress address{11, 1000, 700};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString cache = root.filePath(QString::fromLatin1(c.name));
    TerrainData& terrain =
        store(true, [&cache](TerrainData::Config& config) { config.cacheDirectory = cache; });
    // Spoils one sample in the middle and leaves the rest near 300 m, so a single impossible
    // height is enough to condemn the whole tile.
    const auto damaged = [&c](const TerrainTileAddress& a) {
      TerrainTile tile = storeTestTile(a, kStoreDataset, 300.0F);
      tile.elevations[kTerrainTileSampleCount / 2] = c.height;
      return tile;
    };
    // Refers to a local of this round. That holds because the next round's store() replaces the
    // provider before anything is fetched again.
    provider->answer = [&damaged](const TerrainTileAddress& a) {
      return TerrainProviderTileResult{
          TerrainProviderFetchStatus::Ready, damaged(a), TerrainDataOrigin::Remote, {}};
    };
    const TerrainTileLookupResult fromProvider = terrain.terrainTile(kStoreDataset, address, true);
    EXPECT_EQ(fromProvider.status == LookupStatus::Ready, c.usable) << fromProvider.message.toStdString();
    // The rest of the round is about refusals, so the usable heights stop here.
    if (c.usable) {
      continue;
    }
    EXPECT_EQ(fromProvider.status, LookupStatus::ProviderError);
    EXPECT_TRUE(fromProvider.message.contains("outside the possible -500..9000 m"))
        << fromProvider.message.toStdString();
    EXPECT_TRUE(fromProvider.data.isEmpty());
    // A refused tile must not reach the cache, or later lookups would find it as a corrupt file.
    EXPECT_FALSE(QFileInfo::exists(tilePath(address)));

    // The same tile already in the cache, the user's own.
    writeFile(tilePath(address), encodeTerrainTile(damaged(address)));
    // With no replacement on offer, the lookup must report the cached tile as corrupt with its
    // reason, and not as merely unavailable.
    provider->answer = unavailableTile;
    const TerrainTileLookupResult cached = terrain.terrainTile(kStoreDataset, address, true);
    EXPECT_EQ(cached.status, LookupStatus::CorruptTile);
    EXPECT_TRUE(cached.message.contains("is unusable: it holds a height of")) << cached.message.toStdString();
    EXPECT_TRUE(cached.data.isEmpty());
  }
}

// Each answer of the provider pass, and the messages when no provider produces the tile.
TEST_F(TerrainStoreTest, ProviderAnswersMapToLookupStatuses) {
  using Fetch = TerrainProviderFetchStatus;
  // Three groups. A network error or a cancellation is a remote error. Other failures are provider
  // errors with the provider's text, or a text built from its id and status when it gives none;
  // Ready without a tile belongs here. SourceUnavailable and UnsupportedAddress mean that the tile
  // is unavailable, and the provider's own text is dropped for the store's.
  const struct {
    const char* name;
    Fetch fetch;
    const char* providerMessage;
    LookupStatus status;
    const char* message;
  } rows[] = {
      {"network error", Fetch::NetworkError, "offline", LookupStatus::RemoteFetchError, "offline"},
      {"cancelled", Fetch::Cancelled, "stopped", LookupStatus::RemoteFetchError, "stopped"},
      {"read error", Fetch::SourceReadError, "broken cell", LookupStatus::ProviderError, "broken cell"},
      {"conversion without text", Fetch::ConversionError, "", LookupStatus::ProviderError,
       "Terrain provider scripted failed: conversion-error"},
      {"ready without a tile", Fetch::Ready, "", LookupStatus::ProviderError,
       "Terrain provider scripted failed: ready"},
      {"unsupported dataset", Fetch::UnsupportedDataset, "", LookupStatus::ProviderError,
       "Terrain provider scripted failed: unsupported-dataset"},
      {"no source", Fetch::SourceUnavailable, "ignored", LookupStatus::TileUnavailable,
       "Terrain provider has no available source data for this normalized tile and dataset 'dem-a'"},
      {"address refused late", Fetch::UnsupportedAddress, "ignored", LookupStatus::TileUnavailable,
       "Terrain provider has no available source data for this normalized tile and dataset 'dem-a'"},
  };
  for (const auto& r : rows) {
    TerrainData& s = store();
    provider->answer = [&r](const TerrainTileAddress&) {
      return TerrainProviderTileResult{r.fetch, std::nullopt, TerrainDataOrigin::Unknown, r.providerMessage};
    };
    const TerrainTileLookupResult result = s.terrainTile(kStoreDataset, {11, 5, 6}, true);
    EXPECT_EQ(result.status, r.status) << r.name;
    EXPECT_EQ(result.message, r.message) << r.name;
    EXPECT_TRUE(result.data.isEmpty()) << r.name;
    // No failed answer may leave a file behind, which would turn the next lookup into a hit or a
    // corrupt tile.
    EXPECT_FALSE(QFileInfo::exists(tilePath({11, 5, 6}))) << r.name;
  }
}

// A zoom no provider generates, or a dataset none serves, is answered before any folder or lock
// file is made.
TEST_F(TerrainStoreTest, UnservedRequestsLeaveNoFoldersBehind) {
  // Zoom 16 lies outside the provider's range of 8 to 14, although the address itself is valid, so
  // it is unavailable and not invalid.
  const struct {
    const char* name;
    bool withProvider;
    QString dataset;
    TerrainTileAddress address;
    QString message;
  } rows[] = {
      {"zoom 16",
       true,
       kStoreDataset,
       {16, 3, 4},
       "Terrain provider does not generate this normalized zoom level for dataset 'dem-a'"},
      {"other dataset", true, "dem-z", {10, 3, 4}, "No terrain provider supports dataset 'dem-z'"},
      {"no provider", false, kStoreDataset, {10, 3, 4}, "No terrain provider supports dataset 'dem-a'"},
  };
  for (const auto& r : rows) {
    TerrainData& s = store(r.withProvider);
    const TerrainTileLookupResult result = s.terrainTile(r.dataset, r.address, true);
    EXPECT_EQ(result.status, LookupStatus::TileUnavailable) << r.name;
    EXPECT_EQ(result.message, r.message) << r.name;
    // Start-up makes the normalized folder itself. Lock files stand beside their tiles in
    // subfolders, so an empty listing rules out both folders and locks.
    EXPECT_EQ(
        QDir(s.storagePaths().normalizedTileDirectory).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList())
        << r.name;
  }
  EXPECT_TRUE(calls.isEmpty());
}

// Runs a helper process that takes the lock file at the given path and keeps it. It has to be a
// separate process, because the tests need an owner they can kill.
class TerrainLockHolder {
public:
  explicit TerrainLockHolder(const QString& lockPath) {
    process.start(QStringLiteral(VELTO_TERRAIN_LOCK_HOLDER), {lockPath});
    // Waits until the helper reports that it holds the lock; going on earlier could let the store
    // take the lock first. Any step that fails leaves started false, which the test checks.
    started = process.waitForStarted(5000) && process.waitForReadyRead(10000) &&
              process.readAllStandardOutput().startsWith("locked");
  }
  ~TerrainLockHolder() {
    // Also runs after the test has killed the helper itself; the process has then ended and there
    // is nothing left to stop.
    process.kill();
    process.waitForFinished(5000);
  }
  // Public, because the test needs the process id to kill the helper and its error output to
  // explain a failed start.
  QProcess process;
  bool started = false;
};

// A dead owner's lock is taken over, also when a process that came to remove it died while it made
// the lock's removal lock, leaving that one empty: it would otherwise hold the dead owner's lock,
// and every fill of the tile, for the stale age.
TEST_F(TerrainStoreTest, ALockHeldByALiveProcessTimesOutAndADeadOnesIsTakenOver) {
  TerrainData& s = store();
  for (const bool emptyRemovalLock : {false, true}) {
    SCOPED_TRACE(emptyRemovalLock ? "an empty removal lock" : "no removal lock");
    calls.clear();
    // Each round uses a column of its own, 70 or 71: the first round ends with a cached tile, and
    // the second would otherwise be a plain hit without a lock.
    const TerrainTileAddress address{13, emptyRemovalLock ? 71u : 70u, 80};
    const QString path = tilePath(address);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
      TerrainLockHolder holder(path + ".lock");
      ASSERT_TRUE(holder.started) << holder.process.readAllStandardError().toStdString();
      // Waits out the 400 ms that store() sets. The provider must not be asked, as only the holder
      // of the lock may fill the tile.
      const TerrainTileLookupResult result = s.terrainTile(kStoreDataset, address, true);
      EXPECT_EQ(result.status, LookupStatus::ProviderError);
      EXPECT_EQ(result.message, "Timed out waiting for normalized terrain cache fill: " + path);
      EXPECT_TRUE(calls.isEmpty());
      EXPECT_TRUE(QFileInfo::exists(path + ".lock"));

      ::kill(pid_t(holder.process.processId()), SIGKILL);
      // Collects the ended child. Until then its process id still exists, and a check by id would
      // take the owner for alive.
      holder.process.waitForFinished(5000);
      ASSERT_TRUE(QFileInfo::exists(path + ".lock"));
    }
    if (emptyRemovalLock) {
      // Imitates the file that a remover leaves when it dies before writing its name. The time is
      // set five seconds back so that the file counts as abandoned at once; a fresh one would look
      // like a removal still in progress.
      QFile removal(path + ".lock.rmlock");
      ASSERT_TRUE(removal.open(QIODevice::WriteOnly));
      ASSERT_TRUE(
          removal.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime));
    }
    // Must succeed within the same short wait that timed out above, so the takeover cannot depend
    // on the long stale age.
    const TerrainTileLookupResult filled = s.terrainTile(kStoreDataset, address, true);
    EXPECT_EQ(filled.status, LookupStatus::Ready) << filled.message.toStdString();
    EXPECT_EQ(calls.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(path + ".lock"));
  }
}

// Twenty processes filling tiles are SIGKILLed at random moments: no cached file is ever torn or
// misplaced (neither while they fill nor after), a dead filler's lock is taken over at once and the next
// lookup fills.
TEST_F(TerrainStoreTest, FillsKilledAtRandomMomentsLeaveNoTornTiles) {
  // A fixed seed repeats the sequence of delays on each run, though the point the child has
  // reached by then still varies.
  std::mt19937 random(4242);
  TerrainData::Config readerConfig;
  readerConfig.copernicusSourceUrl =
      QStringLiteral("http://127.0.0.1:9/");  // a closed port: no test reaches the public store
  readerConfig.cacheDirectory = root.path();
  // Has no providers and only reads, so it neither fills nor repairs a tile the child is working
  // on.
  TerrainData reader(readerConfig);
  ASSERT_TRUE(reader.initialize());
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    QProcess child;
    child.start(QStringLiteral(VELTO_TERRAIN_FILL_CHILD), {root.path()});
    ASSERT_TRUE(child.waitForStarted(5000));
    // The child's first output shows that it is running, so the random delay does not pass while
    // it is still starting.
    ASSERT_TRUE(child.waitForReadyRead(10000)) << child.readAllStandardError().toStdString();
    // Until the kill, read the tiles the child is filling: a reader sees a whole tile or none.
    const int killAfterUs = std::uniform_int_distribution<int>(0, 40000)(random);
    QElapsedTimer running;
    running.start();
    std::uint32_t readX = 0;
    while (running.nsecsElapsed() / 1000 < killAfterUs) {
      // Goes round columns 0 to 15 of one row at zoom 10, the same sixteen tiles that are checked
      // after the kill.
      const TerrainTileLookupResult seen = reader.readNormalizedTile(kStoreDataset, {10, readX++ % 16, 3});
      // A corrupt tile or a read error would mean that a half-written file was visible under the
      // tile's final name.
      ASSERT_TRUE(seen.status == LookupStatus::Ready || seen.status == LookupStatus::TileUnavailable)
          << seen.message.toStdString();
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(5000));
    // Confirms that the signal ended the child; a normal exit would mean that this round
    // interrupted nothing.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();

    // A lock left by the dead filler is taken over at once, or after a second when it died before
    // writing its name into it; never waited out, which would end the lookup as a time-out error.
    // The wait is ten times the takeover age, so that a slow machine never reaches it.
    TerrainData::Config config;
    config.copernicusSourceUrl =
        QStringLiteral("http://127.0.0.1:9/");  // a closed port: no test reaches the public store
    config.cacheDirectory = root.path();
    TerrainData::Durations durations;
    durations.fillLockWaitMs = 10 * durations.unwrittenLockAgeMs;
    std::vector<std::unique_ptr<TerrainProvider>> providers;
    auto scripted = std::make_unique<ScriptedTerrainProvider>();
    scripted->answer = [](const TerrainTileAddress& a) {
      return TerrainProviderTileResult{
          TerrainProviderFetchStatus::Ready, storeTestTile(a), TerrainDataOrigin::Remote, {}};
    };
    providers.push_back(std::move(scripted));
    TerrainData checker(config, std::move(providers), durations);
    ASSERT_TRUE(checker.initialize());
    // Reads the sixteen tiles before any lookup that can fill. The order matters: terrainTile()
    // repairs corrupt files, so running it first would hide a torn one.
    for (std::uint32_t x = 0; x < 16; ++x) {
      const TerrainTileAddress address{10, x, 3};
      const TerrainTileLookupResult cached = checker.readNormalizedTile(kStoreDataset, address);
      ASSERT_TRUE(cached.status == LookupStatus::Ready || cached.status == LookupStatus::TileUnavailable)
          << x << ": " << cached.message.toStdString();
    }
    // Now each tile must be had, from the cache or by a fill that first takes over a lock the dead
    // child left.
    for (std::uint32_t x = 0; x < 16; ++x) {
      const TerrainTileLookupResult next = checker.terrainTile(kStoreDataset, {10, x, 3}, true);
      ASSERT_EQ(next.status, LookupStatus::Ready) << x << ": " << next.message.toStdString();
      const auto tile = decodeTerrainTile(next.data);
      ASSERT_TRUE(tile);
      // The address stored in the tile is compared with the one asked for, which finds a whole
      // tile filed under the wrong path.
      EXPECT_EQ(tile->address, (TerrainTileAddress{10, x, 3}));
    }
  }
}

TEST_F(TerrainStoreTest, DeletionRejectsInOrder) {
  using Deletion = TerrainCacheDeletionStatus;
  TerrainData::Config config;
  config.copernicusSourceUrl =
      QStringLiteral("http://127.0.0.1:9/");  // a closed port: no test reaches the public store
  config.cacheDirectory = root.path();
  config.enabled = false;
  TerrainData disabled(config);
  disabled.initialize();
  // The dataset, the zoom and the column range are all wrong here, so the message shows that the
  // disabled state is checked first.
  EXPECT_EQ(disabled.deleteNormalizedTiles("Bad", 31, 5, 1, 0, 0).message, "Terrain subsystem is disabled");
  config.enabled = true;
  const TerrainData fresh(config);
  EXPECT_EQ(fresh.deleteSourceData(kStoreDataset, 3, 0, 0, 0, 0).status, Deletion::NotInitialized);

  TerrainData& s = store();
  // Bad ids come first again: the first row also has a zoom out of range and is reported for its
  // dataset. The last two rows have a first column or row greater than the last.
  const struct {
    QString dataset;
    int z, x0, x1, y0, y1;
    Deletion status;
    const char* message;
  } rows[] = {
      {"Dem", 31, 0, 0, 0, 0, Deletion::InvalidDataset, "Invalid terrain dataset identifier"},
      {"dem a", 3, 0, 0, 0, 0, Deletion::InvalidDataset, "Invalid terrain dataset identifier"},
      {kStoreDataset, 31, 0, 0, 0, 0, Deletion::InvalidRange, "Invalid terrain cache deletion range"},
      {kStoreDataset, -1, 0, 0, 0, 0, Deletion::InvalidRange, "Invalid terrain cache deletion range"},
      {kStoreDataset, 3, 2, 1, 0, 0, Deletion::InvalidRange, "Invalid terrain cache deletion range"},
      {kStoreDataset, 3, 0, 0, 2, 1, Deletion::InvalidRange, "Invalid terrain cache deletion range"},
  };
  for (const auto& r : rows) {
    // Both kinds of deletion must refuse the same input in the same way, and the separate check
    // must agree with them.
    for (const TerrainCacheDeletionResult& result :
         {s.deleteNormalizedTiles(r.dataset, r.z, r.x0, r.x1, r.y0, r.y1),
          s.deleteSourceData(r.dataset, r.z, r.x0, r.x1, r.y0, r.y1)}) {
      EXPECT_EQ(result.status, r.status) << r.message;
      EXPECT_EQ(result.message, r.message);
      EXPECT_EQ(result.deletedCount, 0);
    }
    EXPECT_EQ(s.rejectCacheDeletion(r.dataset, r.z, r.x0, r.x1, r.y0, r.y1)->status, r.status);
  }
  // Accepted although zoom 3 has only columns and rows 0 to 7: columns past the edge wrap round
  // and rows are clamped, so only a reversed range or a bad zoom is refused.
  EXPECT_FALSE(s.rejectCacheDeletion(kStoreDataset, 3, 0, 9, -4, 12));
  EXPECT_TRUE(provider->deletionBoxes.isEmpty());
  EXPECT_EQ(terrainCacheDeletionStatusId(Deletion::InvalidRange), "invalid-range");
  // A value past the known outcomes reads as a failure, so it cannot be taken for a deletion that
  // worked.
  EXPECT_EQ(terrainCacheDeletionStatusId(Deletion(6)), "failed");
}

// Columns 6..9 at zoom 3 wrap to 6, 7, 0 and 1; rows are clamped; stray names and lock files stay.
TEST_F(TerrainStoreTest, DeletesNormalizedTilesOverWrappedColumns) {
  TerrainData& s = store();
  // Writes rows 0, 3 and 6 in each of the eight columns, 24 tiles in all.
  for (std::uint32_t x = 0; x < 8; ++x) {
    for (std::uint32_t y = 0; y < 8; y += 3) {
      writeFile(tilePath({3, x, y}), encodeTerrainTile(storeTestTile({3, x, y})));
    }
  }
  // Two steps up from a tile file: the column folder, then the zoom folder.
  const QString zoom = QFileInfo(QFileInfo(tilePath({3, 0, 0})).absolutePath()).absolutePath();
  writeFile(zoom + "/12x/1.velterrain", "stray");
  writeFile(zoom + "/6/abc.velterrain", "stray");
  writeFile(tilePath({3, 7, 0}) + ".lock", "");

  // Rows 9 to 12 lie wholly past the last row, 7. The range is then empty, which is a success with
  // nothing deleted and not an error.
  const TerrainCacheDeletionResult empty = s.deleteNormalizedTiles(kStoreDataset, 3, 0, 7, 9, 12);
  EXPECT_EQ(empty.status, TerrainCacheDeletionStatus::Deleted);
  EXPECT_EQ(empty.deletedCount, 0);

  const TerrainCacheDeletionResult result = s.deleteNormalizedTiles(kStoreDataset, 3, 6, 9, -5, 3);
  EXPECT_EQ(result.status, TerrainCacheDeletionStatus::Deleted) << result.message.toStdString();
  EXPECT_EQ(result.deletedCount, 8);  // rows 0 and 3 of four columns
  for (std::uint32_t x = 0; x < 8; ++x) {
    const bool inRange = x == 6 || x == 7 || x == 0 || x == 1;
    for (std::uint32_t y = 0; y < 8; y += 3) {
      // Row 6 stays in the chosen columns as well, since the rows -5 to 3 are clamped to 0 to 3.
      EXPECT_EQ(QFileInfo::exists(tilePath({3, x, y})), !inRange || y == 6) << x << "/" << y;
    }
  }
  EXPECT_TRUE(QFileInfo::exists(zoom + "/12x/1.velterrain"));
  EXPECT_TRUE(QFileInfo::exists(zoom + "/6/abc.velterrain"));
  EXPECT_TRUE(QFileInfo::exists(tilePath({3, 7, 0}) + ".lock"));

  // 24 tiles less the eight already deleted. The full range also visits columns that were partly
  // emptied before.
  EXPECT_EQ(s.deleteNormalizedTiles(kStoreDataset, 3, 0, 7, 0, 7).deletedCount, 16);  // the rest
  // A column folder goes once its last tile is deleted, but stays while it holds anything else.
  EXPECT_FALSE(QFileInfo::exists(zoom + "/0"));
  EXPECT_TRUE(QFileInfo::exists(zoom + "/7"));  // its lock file stays
  // A valid id without a folder counts as deleted: there is nothing left to remove.
  EXPECT_EQ(s.deleteNormalizedTiles("dem-none", 3, 0, 7, 0, 7).status, TerrainCacheDeletionStatus::Deleted);
}

TEST_F(TerrainStoreTest, SourceDeletionAsksTheDatasetsProvidersForTheTilesArea) {
  TerrainData& s = store();
  provider->deletion = {true, 3, {}};
  // The single tile of zoom 0 covers the whole map, so the area runs from -180 to 180 degrees and
  // to the Web Mercator limit of about 85.05 degrees north and south.
  const TerrainCacheDeletionResult world = s.deleteSourceData(kStoreDataset, 0, 0, 0, 0, 0);
  EXPECT_EQ(world.status, TerrainCacheDeletionStatus::Deleted);
  EXPECT_EQ(world.deletedCount, 3);
  ASSERT_EQ(provider->deletionBoxes.size(), 1);
  const TerrainGeographicBox box = provider->deletionBoxes[0];
  EXPECT_EQ(box.west, -180.0);
  EXPECT_EQ(box.east, 180.0);
  EXPECT_NEAR(box.north, 85.0511287798066, 1e-9);
  EXPECT_NEAR(box.south, -85.0511287798066, 1e-9);
  EXPECT_EQ(provider->deletionDirectory, s.storagePaths().providerCacheDirectory);

  provider->deletion = {false, 1, "cell busy"};
  // Zoom 2 has four columns of 90 degrees each, so columns 1 and 2 run from -90 to 90. Row 1 is
  // the one just above the equator and reaches up to about 66.5 degrees.
  const TerrainCacheDeletionResult partial = s.deleteSourceData(kStoreDataset, 2, 1, 2, 1, 1);
  EXPECT_EQ(partial.status, TerrainCacheDeletionStatus::Failed);
  // What was deleted before the failure is still counted, with the provider's reason beside it.
  EXPECT_EQ(partial.deletedCount, 1);
  EXPECT_EQ(partial.message, "cell busy");
  ASSERT_EQ(provider->deletionBoxes.size(), 2);
  const TerrainGeographicBox quarter = provider->deletionBoxes[1];
  EXPECT_EQ(quarter.west, -90.0);
  EXPECT_EQ(quarter.east, 90.0);
  EXPECT_NEAR(quarter.north, 66.51326044311186, 1e-9);
  EXPECT_NEAR(quarter.south, 0.0, 1e-9);

  // Source files can only be deleted through a provider, so a dataset none supports is an error
  // here, while deleting its normalized tiles succeeds with nothing to do.
  const TerrainCacheDeletionResult unknown = s.deleteSourceData("dem-z", 2, 0, 0, 0, 0);
  EXPECT_EQ(unknown.status, TerrainCacheDeletionStatus::InvalidDataset);
  EXPECT_EQ(unknown.message, "No terrain provider supports dataset 'dem-z'");
  EXPECT_EQ(s.deleteSourceData(kStoreDataset, 3, 0, 7, 9, 12).deletedCount, 0);
  // Rows past the map give no area, so the provider was not asked a third time.
  EXPECT_EQ(provider->deletionBoxes.size(), 2);
}

// Whether a tile or point needs the network, and fetching its sources ahead of time through the
// provider that serves it.
TEST_F(TerrainStoreTest, AcquisitionAsksTheServingProvider) {
  TerrainData& s = store();
  const TerrainTileAddress address{14, 8600, 5700};
  EXPECT_TRUE(s.tileNeedsRemoteAcquisition(kStoreDataset, address));
  EXPECT_TRUE(s.tileNeedsRemoteAcquisition(kStoreDataset, {20, 0, 0}));  // nothing serves it
  provider->localSources = true;
  // Sources already on disk are enough, though the normalized tile itself is not cached; acquiring
  // then reports Ready without asking the provider.
  EXPECT_FALSE(s.tileNeedsRemoteAcquisition(kStoreDataset, address));
  EXPECT_EQ(s.acquireTileSources(kStoreDataset, address, nullptr, {}).status,
            TerrainProviderFetchStatus::Ready);
  EXPECT_TRUE(provider->acquired.isEmpty());
  provider->localSources = false;

  // Shared with the provider, so that setting it later could stop a download under way; the check
  // below compares the pointers themselves.
  const auto cancel = std::make_shared<std::atomic_bool>(false);
  const TerrainProviderTileResult acquired = s.acquireTileSources(kStoreDataset, address, cancel, {});
  EXPECT_EQ(acquired.status, TerrainProviderFetchStatus::NetworkError);
  EXPECT_EQ(acquired.message, "unreachable");
  ASSERT_EQ(provider->acquired.size(), 1);
  EXPECT_EQ(provider->acquired[0].address, address);
  EXPECT_TRUE(provider->acquired[0].allowRemote);
  EXPECT_EQ(provider->acquiredCancel, cancel);
  // Zoom 3 has columns 0 to 7, so 9 is invalid. The count stays at one, which shows that the
  // provider was not asked.
  const TerrainProviderTileResult invalid = s.acquireTileSources(kStoreDataset, {3, 9, 0}, cancel, {});
  EXPECT_EQ(invalid.status, TerrainProviderFetchStatus::UnsupportedAddress);
  EXPECT_TRUE(invalid.message.isEmpty());

  // A cached normalized tile makes its sources unnecessary: nothing needs the network and nothing
  // is acquired.
  writeFile(tilePath(address), encodeTerrainTile(storeTestTile(address)));
  EXPECT_FALSE(s.tileNeedsRemoteAcquisition(kStoreDataset, address));
  EXPECT_EQ(s.acquireTileSources(kStoreDataset, address, cancel, {}).status,
            TerrainProviderFetchStatus::Ready);
  EXPECT_EQ(provider->acquired.size(), 1);

  // A point asks for the finest zoom a provider serves: 14.
  const double latitude = 47.0;
  const double longitude = 9.0;
  const auto position = terrainGridPosition(latitude, longitude, 14);
  ASSERT_TRUE(position);
  EXPECT_TRUE(s.elevationNeedsRemoteAcquisition(kStoreDataset, latitude, longitude));
  // A latitude that no tile covers still counts as needing the network, but acquiring for it below
  // does nothing and reports Ready.
  EXPECT_TRUE(s.elevationNeedsRemoteAcquisition(kStoreDataset, 91.0, longitude));
  s.acquireElevationSources(kStoreDataset, latitude, longitude, cancel);
  ASSERT_EQ(provider->acquired.size(), 2);
  EXPECT_EQ(provider->acquired[1].address, position->address);
  EXPECT_EQ(s.acquireElevationSources(kStoreDataset, 91.0, 0.0, cancel).status,
            TerrainProviderFetchStatus::Ready);
  EXPECT_EQ(provider->acquired.size(), 2);

  TerrainData::Config offline;

  offline.copernicusSourceUrl =
      QStringLiteral("http://127.0.0.1:9/");  // a closed port: no test reaches the public store
  offline.cacheDirectory = root.path();
  offline.remoteFetchEnabled = false;
  TerrainData local(offline);
  ASSERT_TRUE(local.initialize());
  // With remote fetching switched off nothing needs acquisition, whatever is missing, and even the
  // impossible latitude now gives false.
  EXPECT_FALSE(local.tileNeedsRemoteAcquisition(kStoreDataset, {14, 1, 1}));
  EXPECT_FALSE(local.elevationNeedsRemoteAcquisition(kStoreDataset, 91.0, 0.0));
  EXPECT_FALSE(local.gridNeedsRemoteAcquisition({kStoreDataset, 0, 0, 1, 1, 2, 2}));
  EXPECT_TRUE(s.gridNeedsRemoteAcquisition({kStoreDataset, 0, 0, 1, 1, 2, 2}));
}

// The download coverage decides what may be downloaded: a refused tile is asked of no upstream and
// of the providers only from what they hold, needs no network and has no sources acquired; a grid is
// checked at the finest zoom its dataset is listed with (14 here).
TEST_F(TerrainStoreTest, TheDownloadCoverageDecidesWhichTilesAndGridsMayBeDownloaded) {
  DownloadCoverage coverage;
  // The corners are west, south, east and north: 5 to 11 degrees east and 45 to 48 degrees north.
  ASSERT_TRUE(coverage.addRectangle(QStringLiteral("alps"), {5.0, 45.0, 11.0, 48.0}));
  ASSERT_TRUE(coverage.addProfile(QStringLiteral("alps-only"), {{{0, 30, {QStringLiteral("alps")}}}}));
  // Two tiers by zoom: the whole world up to 13, and only the rectangle from 14 on. One place can
  // therefore be allowed as a zoom-12 tile and refused as a grid, which is checked at 14.
  ASSERT_TRUE(coverage.addProfile(QStringLiteral("world-below-14"), {{{0, 13, {QStringLiteral("world")}},
                                                                      {14, 30, {QStringLiteral("alps")}}}}));
  // Latitude 47 and longitude 9 lie in the rectangle; latitude -33 and longitude -70 lie far
  // outside it. The two grids are placed in the same way.
  const TerrainTileAddress inside = terrainGridPosition(47.0, 9.0, 12)->address;
  const TerrainTileAddress outside = terrainGridPosition(-33.0, -70.0, 12)->address;
  const TerrainAnalysisGridRequest insideGrid{kStoreDataset, 8.0, 46.0, 8.1, 46.1, 2, 2};
  const TerrainAnalysisGridRequest outsideGrid{kStoreDataset, -70.1, -33.1, -70.0, -33.0, 2, 2};
  const struct {
    const char* name;
    const char* profile;
    TerrainTileAddress address;
    TerrainAnalysisGridRequest grid;
    bool tilePermitted;
    bool gridPermitted;
    bool zoom20Permitted;  // the tile at zoom 20 there, which only an upstream could serve
  } cases[] = {
      {"no profile limits nothing", "", outside, outsideGrid, true, true, true},
      {"inside the profile's region", "alps-only", inside, insideGrid, true, true, true},
      {"outside the profile's region", "alps-only", outside, outsideGrid, false, false, false},
      {"a profile the coverage lacks", "nowhere", inside, insideGrid, false, false, false},
      {"a zoom-12 tile of the world tier, a grid of the zoom-14 one", "world-below-14", outside, outsideGrid,
       true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    // A fresh root for each case, as cases share addresses and a tile cached by one would be a hit
    // in the next.
    QTemporaryDir caseRoot;
    ASSERT_TRUE(caseRoot.isValid());
    TerrainData& s = store(true, [&](TerrainData::Config& config) {
      config.cacheDirectory = caseRoot.path();
      config.coverage = coverage;
      config.coverageProfile = QString::fromLatin1(c.profile);
    });
    // Each attempt to reach it leaves a failure time in the health record, which is how the test
    // sees whether the upstream was asked.
    MapCascadeUpstream upstream;
    upstream.name = QStringLiteral("up");
    upstream.url = QStringLiteral("http://127.0.0.1:9");  // a closed port: every attempt fails at once
    s.setCascadeConfig(MapCascadeConfig{{upstream}, true, false, 75});

    // Comes before the lookup, because the lookup fills the cache and a cached tile no longer
    // needs the network.
    EXPECT_EQ(s.tileNeedsRemoteAcquisition(kStoreDataset, c.address), c.tilePermitted);
    // Ready in both situations, since the scripted provider can always deliver. Coverage changes
    // only the remote flag and whether the upstream is tried first.
    EXPECT_EQ(s.terrainTile(kStoreDataset, c.address, true).status, LookupStatus::Ready);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].allowRemote, c.tilePermitted);
    EXPECT_EQ(s.cascadeUpstreamHealth().value(QStringLiteral("up")).lastFailureAt != 0, c.tilePermitted);

    // The neighbouring column, because the first tile is now cached and would have nothing to
    // acquire.
    const TerrainTileAddress next{c.address.z, c.address.x + 1, c.address.y};
    s.acquireTileSources(kStoreDataset, next, nullptr, {});
    EXPECT_EQ(provider->acquired.size(), c.tilePermitted ? 1 : 0);

    EXPECT_EQ(s.permitsGridAcquisition(c.grid), c.gridPermitted);
    EXPECT_EQ(s.gridNeedsRemoteAcquisition(c.grid), c.gridPermitted);
    s.acquireGridSources(c.grid, nullptr);
    // A refused grid does not reach the provider at all, not even with the remote flag off.
    EXPECT_EQ(provider->gridAcquisitions, c.gridPermitted ? QList<bool>{true} : QList<bool>{});

    // A tile no provider serves is asked of the upstreams, under its lock, only where they may be
    // asked; elsewhere it is unavailable at once and leaves no folder behind.
    const TerrainTileAddress zoom20{20, c.address.x << 8, c.address.y << 8};
    const TerrainTileLookupResult unserved = s.terrainTile(kStoreDataset, zoom20, true);
    EXPECT_EQ(unserved.status, LookupStatus::TileUnavailable);
    // The folder is made for the lock file, so its presence shows whether the store got as far as
    // asking the upstreams.
    EXPECT_EQ(QFileInfo::exists(QFileInfo(s.normalizedTilePath(kStoreDataset, zoom20)).absolutePath()),
              c.zoom20Permitted);
  }
}

// Without direct fetching the grid's provider is asked with remote acquisition off.
TEST_F(TerrainStoreTest, GridsFollowDirectFetching) {
  TerrainData& s = store();
  MapCascadeConfig cascade;
  // Switches off direct fetching only. The grid's provider is still asked and may use what it
  // holds, unlike a grid outside the download coverage, which is not passed on.
  cascade.allowDirectFetch = false;
  s.setCascadeConfig(cascade);
  const TerrainAnalysisGridRequest grid{kStoreDataset, 8.0, 46.0, 8.1, 46.1, 2, 2};
  s.acquireGridSources(grid, nullptr);
  EXPECT_EQ(provider->gridAcquisitions, QList<bool>{false});
}

}  // namespace
}  // namespace velto::map_server
