/*
 * Checks how the terrain repository asks a transport for tiles, decodes the answers on a thread
 * pool, retries failures and deletes cached ranges. The transport is scripted: a test requests
 * something, reads the recorded calls, then emits the server's answer itself under the matching
 * key or request id. Back-off time comes from a fake clock moved by hand, while decoding runs on
 * real threads, so those results are awaited with qWaitFor. The last test leaves the repository
 * out and calls the transport interface's default terrain methods directly.
 */
#include "map_test_support.h"

#include <velto/map/map_terrain_repository.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace velto::map {
namespace {

using test::encodeTerrainTile;
using test::FakeClock;
using test::ScriptedTransport;
using test::TerrainTileSpec;
using test::TransportProbe;

// The default dataset must also be described in the list, or no dataset becomes active. The grid
// size of 65 agrees with the 65 * 65 = 4225 elevations expected of a decoded tile.
const QByteArray kCatalog =
    R"({"default_dataset":"dem-a","datasets":[{"dataset":"dem-a","provider":"p","nominal_resolution_m":0.5,"surface_model":"dtm","vertical_datum":"egm96","minimum_zoom":0,"maximum_zoom":14,"tile_grid_size":65}]})";

// Writes the address and dataset into the payload itself, so a test can deliver bytes that
// disagree with the key they arrive under.
QByteArray tileBytes(int z, unsigned x, unsigned y, const QByteArray& dataset = "dem-a") {
  TerrainTileSpec spec;
  spec.zoom = std::uint8_t(z);
  spec.x = x;
  spec.y = y;
  spec.dataset = dataset;
  return encodeTerrainTile(spec);
}

QString tkey(int z, unsigned x, unsigned y) {
  return mapTerrainTileKey("dem-a", {z, x, y});
}

// The repository is declared last and so destroyed first, while the clock and the probe it was
// built with still exist.
struct TerrainFixture {
  FakeClock clock;
  TransportProbe probe;
  std::unique_ptr<MapTerrainRepository> repo;
  TerrainFixture() {
    // Must be set before record() hands the transport over, because the repository asks for the
    // catalogue while it is being constructed. The answer is emitted inside that call, so a
    // dataset is active as soon as the fixture exists.
    probe.setUp = [](ScriptedTransport* t) {
      t->onDatasets = [](ScriptedTransport* self) { emit self->signalTerrainDatasetsReceived(kCatalog); };
    };
    repo = std::make_unique<MapTerrainRepository>(probe.record(), nullptr, &clock);
  }
  ScriptedTransport* transport() { return probe.last(); }
};

TEST(MapTerrainRepository, PoolSizesAndCatalogue) {
  // Each row holds an input and the expected thread count: half the input, rounded down and kept
  // between 1 and 4. So 9 gives 4, 1 is raised from 0 to 1, and 64 is cut from 32 to 4.
  const int table[][2] = {{1, 1}, {3, 1}, {4, 2}, {9, 4}, {5, 2}, {10, 4}, {64, 4}};
  for (const auto& row : table) {
    EXPECT_EQ(MapTerrainRepository::decodeThreadCountFor(row[0]), row[1]) << row[0];
  }
  TerrainFixture f;
  ASSERT_NE(f.repo->activeDataset(), nullptr);
  EXPECT_EQ(f.repo->activeDataset()->dataset, "dem-a");
  EXPECT_EQ(f.repo->activeDataset()->verticalDatum, MapTerrainVerticalDatum::Egm96);

  // With an empty transport a request is dropped silently; no failure signal is raised for it.
  MapTerrainRepository none(MapServerTransport{});
  QSignalSpy failed(&none, &MapTerrainRepository::signalTerrainTileFailed);
  none.requestTile("dem-a", 1, 0, 0);
  EXPECT_EQ(failed.size(), 0);
}

TEST(MapTerrainRepository, RequestsDecodeOnThePoolAndDeduplicate) {
  TerrainFixture f;
  QSignalSpy available(f.repo.get(), &MapTerrainRepository::signalTerrainTileAvailable);
  QSignalSpy failed(f.repo.get(), &MapTerrainRepository::signalTerrainTileFailed);
  f.repo->requestTile("dem-a", 3, 5, 2);
  // The first request is still unanswered, so this one joins it and the transport sees a single
  // call.
  f.repo->requestTile("dem-a", 3, 5, 2);
  EXPECT_EQ(f.transport()->terrainCalls, QStringList({"/terrain/v1/dem-a/3/5/2.velterrain"}));
  emit f.transport()->signalTerrainTileDataReceived(tkey(3, 5, 2), tileBytes(3, 5, 2));
  ASSERT_TRUE(QTest::qWaitFor([&] { return available.size() == 1; }, 3000));
  ASSERT_NE(f.repo->tile("dem-a", 3, 5, 2), nullptr);
  EXPECT_EQ(f.repo->tile(tkey(3, 5, 2))->elevations.size(), 4225);
  f.repo->requestTile("dem-a", 3, 5, 2);  // cached: nothing sent
  EXPECT_EQ(f.transport()->terrainCalls.size(), 1);
  // Zoom 31 is refused inside the call, before the transport or the pool is involved, so the
  // failure can be checked without waiting.
  f.repo->requestTile("dem-a", 31, 0, 0);
  ASSERT_EQ(failed.size(), 1);
  EXPECT_EQ(failed.at(0).at(0).toString(), QString());
  EXPECT_EQ(failed.at(0).at(1).toString(), "Invalid terrain dataset or XYZ address");
  EXPECT_EQ(f.clock.pendingTimers(), 0);  // no back-off for a refused address
}

TEST(MapTerrainRepository, RefusedTilesEnterTheBackoffWithTheirMessages) {
  TerrainFixture f;
  QSignalSpy failed(f.repo.get(), &MapTerrainRepository::signalTerrainTileFailed);
  // The third payload carries row 3 and the fourth carries dataset dem-b, while the request is for
  // dem-a/3/5/2. A well-formed tile is still refused when its embedded address differs from the
  // key.
  const struct {
    QByteArray bytes;
    const char* message;
  } cases[] = {
      {QByteArray(), "Terrain response is empty"},
      {QByteArray("x"), "Terrain tile is shorter than the fixed header"},
      {tileBytes(3, 5, 3), "Terrain tile embedded dataset/XYZ metadata does not match the request"},
      {tileBytes(3, 5, 2, "dem-b"), "Terrain tile embedded dataset/XYZ metadata does not match the request"},
  };
  for (const auto& c : cases) {
    failed.clear();
    f.repo->requestTile("dem-a", 3, 5, 2);
    emit f.transport()->signalTerrainTileDataReceived(tkey(3, 5, 2), c.bytes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.size() == 1; }, 3000)) << c.message;
    EXPECT_EQ(failed.at(0).at(1).toString(), c.message);
    // 60 s exceeds the longest back-off of 30 s, so the same key can be requested again in the
    // next round although its failures add up.
    f.clock.advance(60000);
  }
  failed.clear();
  emit f.transport()->signalTerrainTileDataReceived(tkey(3, 1, 1), tileBytes(3, 1, 1));  // not pending
  // An absent signal cannot be waited for, so the event loop gets 50 ms in which a wrongly
  // accepted answer could surface.
  QTest::qWait(50);
  EXPECT_EQ(failed.size(), 0);
  EXPECT_EQ(f.repo->tile(tkey(3, 1, 1)), nullptr);
}

TEST(MapTerrainRepository, BackoffAndRecoveryWithoutWaiting) {
  TerrainFixture f;
  QSignalSpy retry(f.repo.get(), &MapTerrainRepository::signalTerrainTileRetryReady);
  QSignalSpy available(f.repo.get(), &MapTerrainRepository::signalTerrainTileAvailable);
  // The delay doubles from 1 s. The sixth would be 32 s but is capped at 30 s, and the seventh
  // shows that it stays there.
  for (const int delay : {1000, 2000, 4000, 8000, 16000, 30000, 30000}) {
    f.repo->requestTile("dem-a", 2, 1, 1);
    const int sent = f.transport()->terrainCalls.size();
    emit f.transport()->signalTerrainTileFailed(tkey(2, 1, 1), "server down");
    f.repo->requestTile("dem-a", 2, 1, 1);
    EXPECT_EQ(f.transport()->terrainCalls.size(), sent);  // held back
    // Stopping 1 ms short and then adding that last millisecond pins the timer to the exact delay.
    f.clock.advance(delay - 1);
    EXPECT_EQ(retry.size(), 0) << delay;
    f.clock.advance(1);
    ASSERT_EQ(retry.size(), 1) << delay;
    retry.clear();
  }
  f.repo->requestTile("dem-a", 2, 1, 1);
  emit f.transport()->signalTerrainTileDataReceived(tkey(2, 1, 1), tileBytes(2, 1, 1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return available.size() == 1; }, 3000));
  // Success removed the record: a later failure starts at 1 s again (after a deletion frees it).
  f.repo->deleteCache("dem-a", {{2, 1, 1, 1, 1}}, std::nullopt);
  f.repo->requestTile("dem-a", 2, 1, 1);
  emit f.transport()->signalTerrainTileFailed(tkey(2, 1, 1), "x");
  f.clock.advance(1000);
  EXPECT_EQ(retry.size(), 1);

  // Two failures within one back-off: one retry signal, from the later timer, after 2 s.
  TerrainFixture g;
  QSignalSpy again(g.repo.get(), &MapTerrainRepository::signalTerrainTileRetryReady);
  g.repo->requestTile("dem-a", 2, 0, 0);
  emit g.transport()->signalTerrainTileFailed(tkey(2, 0, 0), "a");
  emit g.transport()->signalTerrainTileFailed(tkey(2, 0, 0), "b");
  // This also passes the first failure's mark at 1000 ms, so zero signals here means the second
  // failure replaced that timer.
  g.clock.advance(1999);
  EXPECT_EQ(again.size(), 0);
  g.clock.advance(1);
  EXPECT_EQ(again.size(), 1);
}

TEST(MapTerrainRepository, CatalogueRetriesWhileNoDatasetIsActive) {
  FakeClock clock;
  TransportProbe probe;
  probe.setUp = [](ScriptedTransport* t) {
    t->onDatasets = [](ScriptedTransport* self) { emit self->signalTerrainDatasetsFailed("offline"); };
  };
  MapTerrainRepository repo(probe.record(), nullptr, &clock);
  EXPECT_EQ(probe.last()->datasetCalls, 1);
  int calls = 1;
  // Each failed answer schedules the next catalogue request on the same schedule as tile failures.
  // The counter is raised inside the comparison, so every delay must produce exactly one more
  // request.
  for (const int delay : {1000, 2000, 4000, 8000, 16000, 30000, 30000}) {
    clock.advance(delay - 1);
    EXPECT_EQ(probe.last()->datasetCalls, calls);
    clock.advance(1);
    EXPECT_EQ(probe.last()->datasetCalls, ++calls) << delay;
  }
  // A catalogue whose default is not described leaves no dataset and is not asked again.
  probe.last()->onDatasets = [](ScriptedTransport* self) {
    emit self->signalTerrainDatasetsReceived(R"({"default_dataset":"other","datasets":[]})");
  };
  // The last failure's 30 s delay is still running, so this advance triggers the request that the
  // new handler answers.
  clock.advance(30000);
  EXPECT_EQ(repo.activeDataset(), nullptr);
  const int settled = probe.last()->datasetCalls;
  // Four times the longest delay: a retry that was still scheduled would show up as another call.
  clock.advance(120000);
  EXPECT_EQ(probe.last()->datasetCalls, settled);
}

TEST(MapTerrainRepository, DeletionBatchesSendTheSourceRequestFirst) {
  TerrainFixture f;
  QList<QVariantList> finished;
  QObject::connect(f.repo.get(), &MapTerrainRepository::signalTerrainCacheDeletionFinished,
                   [&finished](int tiles, int sources, const QString& error) {
                     finished.append({tiles, sources, error});
                   });
  QSignalSpy tilesDeleted(f.repo.get(), &MapTerrainRepository::signalTerrainTilesDeleted);
  // A reference to the transport's own list, so later calls appear in it and the indices below run
  // on across batches.
  auto& calls = f.transport()->terrainDeletionCalls;

  f.repo->deleteCache("Bad", {{1, 0, 0, 0, 0}}, std::nullopt);
  // Neither range can be sent: zoom 31 is refused and columns 3 to 1 run backwards. A batch with
  // nothing left to send finishes at once with zero counts.
  f.repo->deleteCache("dem-a", {{31, 0, 0, 0, 0}, {2, 3, 1, 0, 0}}, std::nullopt);
  EXPECT_EQ(finished, (QList<QVariantList>{{0, 0, "No terrain service is available"}, {0, 0, QString()}}));
  EXPECT_TRUE(calls.isEmpty());
  finished.clear();

  // Cached tile inside the range is dropped as soon as the request leaves.
  f.repo->requestTile("dem-a", 2, 3, 0);
  emit f.transport()->signalTerrainTileDataReceived(tkey(2, 3, 0), tileBytes(2, 3, 0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.repo->tile(tkey(2, 3, 0)) != nullptr; }, 3000));
  // A range reads zoom, first and last column, first and last row. The source request leaves alone
  // and the two cache requests wait for its answer, so only one call is recorded and no tile has
  // been dropped yet.
  f.repo->deleteCache("dem-a", {{2, 3, 4, 0, 0}, {2, 0, 0, 1, 1}},
                      MapTerrainCacheDeletionRange{0, 0, 0, 0, 0});
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].scope, MapTerrainCacheDeletionScope::Source);
  EXPECT_EQ(tilesDeleted.size(), 0);
  emit f.transport()->signalTerrainCacheDeletionFailed(calls[0].requestId,
                                                       "");  // cache requests follow anyway
  ASSERT_EQ(calls.size(), 3);
  EXPECT_EQ(calls[1].scope, MapTerrainCacheDeletionScope::Cache);
  EXPECT_EQ(tilesDeleted.size(), 1);  // columns 3 and 4 wrap to 3 and 0 at zoom 2
  EXPECT_EQ(f.repo->tile(tkey(2, 3, 0)), nullptr);
  emit f.transport()->signalTerrainCacheDeleted(calls[1].requestId, 5);
  // One of the two cache requests is still open, and the batch reports only after its last answer.
  EXPECT_TRUE(finished.isEmpty());
  emit f.transport()->signalTerrainCacheDeleted(calls[2].requestId, -1);
  emit f.transport()->signalTerrainCacheDeleted(calls[2].requestId, 9);  // unknown now: ignored
  // The counts 5 and -1 are not added up to 4: a negative count turns the whole total into -1. The
  // error stems from the source request, since both cache requests were answered as deleted.
  EXPECT_EQ(finished, (QList<QVariantList>{{-1, 0, "Terrain cache deletion failed"}}));
  finished.clear();

  // Two cache ranges without source: both leave at once; the counts add up; the first error wins.
  f.repo->deleteCache("dem-a", {{1, 0, 0, 0, 0}, {1, 1, 1, 0, 0}, {1, 0, 1, 1, 1}}, std::nullopt);
  // The earlier batch left three calls, so six means one new call for each of the three ranges, at
  // indices 3 to 5.
  ASSERT_EQ(calls.size(), 6);
  emit f.transport()->signalTerrainCacheDeleted(calls[3].requestId, 2);
  emit f.transport()->signalTerrainCacheDeletionFailed(calls[4].requestId, "first");
  emit f.transport()->signalTerrainCacheDeletionFailed(calls[5].requestId, "second");
  EXPECT_EQ(finished, (QList<QVariantList>{{2, 0, "first"}}));
}

TEST(MapTerrainRepository, ATransportWithoutTerrainSupportFailsEachRequestAtOnce) {
  // Leaves the four terrain requests below without an override, so the calls run the interface's
  // own implementations, which answer with a failure signal.
  struct TilesOnly final : InterfaceServerMap {
    using InterfaceServerMap::InterfaceServerMap;
    void requestTile(const QString&, const QString&, std::int32_t, std::int32_t) override {}
    void deleteTiles(std::uint64_t, const QString&, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                     std::int32_t) override {}
    void requestMapTileUpstreamActivity() override {}
    void requestTerrainUpstreamActivity() override {}
    void cancelMapTileUpstreamDownloads() override {}
    void cancelTerrainUpstreamDownloads() override {}
  } transport;
  QSignalSpy tile(&transport, &InterfaceServerMap::signalTerrainTileFailed);
  QSignalSpy deletion(&transport, &InterfaceServerMap::signalTerrainCacheDeletionFailed);
  QSignalSpy datasets(&transport, &InterfaceServerMap::signalTerrainDatasetsFailed);
  QSignalSpy elevation(&transport, &InterfaceServerMap::signalTerrainElevationFailed);
  transport.requestTerrainTile("/a", "k");
  // The request id 7 must come back in the failure signal, because that is how an answer is
  // matched to its deletion.
  transport.deleteTerrainCache(7, MapTerrainCacheDeletionScope::Source, "d", 0, 0, 0, 0, 0);
  transport.requestTerrainDatasets();
  transport.requestTerrainElevation("/q");
  ASSERT_EQ(tile.size(), 1);
  EXPECT_EQ(tile.at(0).at(1).toString(), "Terrain transport is not available in this map-server mode");
  ASSERT_EQ(deletion.size(), 1);
  EXPECT_EQ(deletion.at(0).at(0).toULongLong(), 7u);
  EXPECT_EQ(deletion.at(0).at(1).toString(),
            "Terrain cache deletion is not available in this map-server mode");
  EXPECT_EQ(datasets.at(0).at(0).toString(),
            "Terrain dataset catalog is not available in this map-server mode");
  EXPECT_EQ(elevation.at(0).at(0).toString(),
            "Terrain elevation transport is not available in this map-server mode");
}

}  // namespace
}  // namespace velto::map
