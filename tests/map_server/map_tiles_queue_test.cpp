/*
 * Drives MapTiles against local HTTP servers to pin down how tile downloads are queued, joined,
 * cancelled, cached and sent through upstreams and proxies. The first fixture's tests hand
 * ready-made downloads straight to the scheduler; those of the second mostly call getTile, so
 * source choice and cache writes take part too. Servers whose answers wait at a gate freeze
 * downloads in flight, which lets a test read exact counts before it opens the gate. Outcomes come
 * back as signals collected by spies. A MapTiles has to go before the servers it talks to, by
 * declaration order or by an explicit reset.
 */
#include "local_http_server.h"
#include "map_tiles_test_support.h"
#include "socks5_test_proxy.h"

#include <velto/map_server/maptiles.h>

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace velto::map_server {
namespace {

using velto::map::test::LocalHttpServer;
using velto::map::test::RecordedRequest;
using velto::map::test::Reply;

const QString kQueueProviderId = QStringLiteral("51111111-2222-4333-8444-555555555555");

// A loopback provider whose answers wait at a gate; counts the requests inside at once.
class GatedProvider {
public:
  // The handler runs for each request and blocks at the gate while it is closed. Waiting releases
  // the mutex, so further requests can enter and be counted. Once the gate is open, a new request
  // raises and lowers inside_ under one hold of the lock, so inside() no longer shows it.
  GatedProvider()
      : server_([this](const RecordedRequest& request) {
          {
            std::unique_lock lock(mutex_);
            ++inside_;
            peak_ = std::max(peak_, inside_);
            opened_.wait(lock, [this] { return open_; });
            --inside_;
          }
          // The path picks the answer: anything containing /fail/ gets a 500, the rest a PNG made
          // from the path, so a test can tell which request a tile came from.
          if (request.path.find("/fail/") != std::string::npos) {
            return Reply{500, "down", "text/plain"};
          }
          return Reply{200, test::tileTestPng(QByteArray::fromStdString(request.path)).toStdString(),
                       "image/png"};
        }) {}
  // Handlers still waiting are let go before the members are destroyed; otherwise a failed
  // assertion that leaves the gate closed would leave them blocked while the server shuts down.
  ~GatedProvider() { open(); }

  // Opening is permanent: nothing closes the gate again. The flag is set under the mutex so that a
  // handler between its check and its wait can't miss the wake-up.
  void open() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  int inside() const {
    const std::lock_guard lock(mutex_);
    return inside_;
  }
  int peak() const {
    const std::lock_guard lock(mutex_);
    return peak_;
  }
  // The port is filled in before the path is appended, so the {z}/{x}/{y} placeholders and
  // anything else in the path pass through untouched.
  QString url(const QString& path = QStringLiteral("/{z}/{x}/{y}.png")) const {
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.port()) + path;
  }
  const LocalHttpServer& server() const { return server_; }

private:
  mutable std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
  int inside_ = 0;
  // Highest value inside_ has reached. It is not lowered, so a late check still covers the whole
  // run.
  int peak_ = 0;
  // Declared last, so it is built after the mutex, flag and counters its handler uses, and
  // destroyed before them.
  LocalHttpServer server_;
};

// Builds a download with a single source, so there is nothing to fall back to. Downloads with the
// same tileKey are joined, while responseKey names the requester in the resulting signal.
MapTiles::QueuedDownload queueDownload(const QString& url, const QString& tileKey, const QString& responseKey,
                                       const QString& cachePath) {
  MapTiles::QueuedDownload download;
  download.currentUrl = url;
  download.cachePath = cachePath;
  download.tileKey = tileKey;
  download.responseKey = responseKey;
  MapTiles::DownloadSource source;
  source.sourceUrl = url;
  download.sources = {source};
  return download;
}

class MapTilesQueueTest : public ::testing::Test {
protected:
  QString cachePath(int i) const { return root.filePath(QStringLiteral("c/%1").arg(i)); }
  QTemporaryDir root;
};

// Eight origins at six each could take 48 downloads, more than the total of 32, so here the
// overall limit is the one that binds.
TEST_F(MapTilesQueueTest, ThirtyTwoAtOnceSixPerOriginAndEveryoneAnswered) {
  std::vector<std::unique_ptr<GatedProvider>> origins;
  for (int i = 0; i < 8; ++i) {
    origins.push_back(std::make_unique<GatedProvider>());
  }
  // The two numbers are the downloads allowed at once and the places in the queue. Being declared
  // after the origins, tiles is destroyed before their servers.
  MapTiles tiles(root.path(), 32, 2048);
  QSignalSpy ready(&tiles, &MapTiles::tileReady);
  int n = 0;
  // Going round the origins spreads the load: ten rounds of eight make 80 downloads, and the first
  // 32 in order of arrival are four per origin.
  for (int round = 0; round < 10; ++round) {
    for (const auto& origin : origins) {
      const QString url = origin->url(QStringLiteral("/t/%1.png").arg(n));
      ASSERT_EQ(tiles.scheduleMapTileDownload(queueDownload(url, QStringLiteral("p/9/%1/0").arg(n),
                                                            QStringLiteral("r%1").arg(n), cachePath(n))),
                0);
      ++n;
    }
  }
  const auto insideAll = [&] {
    int total = 0;
    for (const auto& origin : origins) {
      total += origin->inside();
    }
    return total;
  };
  ASSERT_TRUE(test::tileTestWaitFor([&] { return insideAll() == 32; }));
  // The condition can't come true, so this just lets time pass in which a 33rd request could still
  // reach a server.
  test::tileTestWaitFor([] { return false; }, 100);
  EXPECT_EQ(insideAll(), 32);
  EXPECT_EQ(tiles.upstreamActivity().active, 32);
  // 80 scheduled less 32 running leaves 48.
  EXPECT_EQ(tiles.upstreamActivity().queued, 48);
  for (const auto& origin : origins) {
    EXPECT_LE(origin->peak(), 6);
    origin->open();
  }
  ASSERT_TRUE(test::tileTestWaitFor([&] { return ready.size() == 80; }, 20000));
  // Opening the gates one after another freed slots for origins that were still closed, so the
  // limit per origin is checked again over the whole run.
  for (const auto& origin : origins) {
    EXPECT_LE(origin->peak(), 6);
  }
  EXPECT_EQ(tiles.upstreamActivity().active, 0);
  EXPECT_EQ(tiles.upstreamActivity().queued, 0);
}

TEST_F(MapTilesQueueTest, OtherOriginsOvertakeAFullOrigin) {
  GatedProvider slow;
  GatedProvider quick;
  quick.open();
  // Seven slots less the six that slow may use leave one, so the three quick downloads have to
  // pass through it in turn.
  MapTiles tiles(root.path(), 7, 100);
  QSignalSpy ready(&tiles, &MapTiles::tileReady);
  for (int i = 0; i < 8; ++i) {
    tiles.scheduleMapTileDownload(queueDownload(slow.url(QStringLiteral("/s/%1").arg(i)),
                                                QStringLiteral("p/9/%1/1").arg(i),
                                                QStringLiteral("s%1").arg(i), cachePath(i)));
  }
  for (int i = 0; i < 3; ++i) {
    tiles.scheduleMapTileDownload(queueDownload(quick.url(QStringLiteral("/q/%1").arg(i)),
                                                QStringLiteral("p/9/%1/2").arg(i),
                                                QStringLiteral("q%1").arg(i), cachePath(100 + i)));
  }
  // Six slow ones run; the quick ones pass the two slow ones queued ahead of them. The quick ones
  // can be answered before the last slow request has reached its server: both are waited for.
  ASSERT_TRUE(test::tileTestWaitFor([&] { return ready.size() == 3 && slow.inside() >= 6; }));
  // The wait above accepts six or more; this exact check would catch a seventh request to the same
  // origin.
  EXPECT_EQ(slow.inside(), 6);
  for (const auto& signal : ready) {
    EXPECT_TRUE(signal[0].toString().startsWith(u'q'));
  }
  slow.open();
  // The eight slow and three quick downloads are all answered, so being overtaken delays a
  // download but doesn't lose it.
  ASSERT_TRUE(test::tileTestWaitFor([&] { return ready.size() == 11; }));
}

// All downloads go to one origin: six run and 2048 fill the queue, although 26 of the 32 slots
// stay free. Their response keys are empty, so no signal is owed for them, and the signals counted
// later belong to the joins alone.
TEST_F(MapTilesQueueTest, FullQueueIsBusyAndJoinsAnswerInOrder) {
  GatedProvider provider;
  MapTiles tiles(root.path(), 32, 2048);
  QSignalSpy ready(&tiles, &MapTiles::tileReady);
  for (int i = 0; i < 6 + 2048; ++i) {
    ASSERT_EQ(tiles.scheduleMapTileDownload(queueDownload(provider.url(QStringLiteral("/b/%1").arg(i)),
                                                          QStringLiteral("p/20/%1/0").arg(i), QString(),
                                                          cachePath(i))),
              0)
        << i;
  }
  // The tile key matches none of the numbered ones, so this download can't join and needs a queue
  // place of its own. The result 1 means busy, where 0 means accepted.
  EXPECT_EQ(tiles.scheduleMapTileDownload(queueDownload(provider.url(QStringLiteral("/b/x")),
                                                        QStringLiteral("p/20/x/0"), QString(), {})),
            1);
  EXPECT_EQ(tiles.upstreamActivity().queued, 2048);
  // Joins: a running tile (0) and a queued one (100), with repeated and empty response keys.
  const auto join = [&](const QString& key, const QString& response) {
    return tiles.scheduleMapTileDownload(
        queueDownload(provider.url(QStringLiteral("/other")), key, response, {}));
  };
  // Each tile gets four joins but owes two signals: the repeated #a counts once and the empty key
  // is accepted without an answer. Two tiles therefore give four failures.
  for (const QString& key : {QStringLiteral("p/20/0/0"), QStringLiteral("p/20/100/0")}) {
    EXPECT_EQ(join(key, key + QStringLiteral("#a")), 0);
    EXPECT_EQ(join(key, key + QStringLiteral("#b")), 0);
    EXPECT_EQ(join(key, key + QStringLiteral("#a")), 0);
    EXPECT_EQ(join(key, QString()), 0);
  }
  QSignalSpy failed(&tiles, &MapTiles::tileFailed);
  tiles.cancelUpstreamDownloads();
  // Queued requesters are told at once, running ones when their client reports the cancellation.
  ASSERT_TRUE(test::tileTestWaitFor([&] { return failed.size() == 4; }));
  QStringList told;
  for (const auto& signal : failed) {
    told.append(signal[0].toString());
    EXPECT_EQ(signal[1].value<MapTiles::TileFailureReason>(), MapTiles::TileFailureReason::Cancelled);
  }
  // Tile 100 was queued, so its requesters come first and in the order they joined. The full list
  // is sorted before it is compared, which leaves the order of the running tile's signals open.
  EXPECT_EQ(told.mid(0, 2), (QStringList{"p/20/100/0#a", "p/20/100/0#b"}));
  told.sort();
  EXPECT_EQ(told, (QStringList{"p/20/0/0#a", "p/20/0/0#b", "p/20/100/0#a", "p/20/100/0#b"}));
  EXPECT_EQ(tiles.upstreamActivity().queued, 0);
  provider.open();
  ASSERT_TRUE(test::tileTestWaitFor([&] { return tiles.upstreamActivity().active == 0; }));
  // With the gate open the servers can answer the cancelled requests; the pause gives such late
  // answers time to cause a wrong signal.
  test::tileTestWaitFor([] { return false; }, 100);
  EXPECT_TRUE(ready.isEmpty());
  EXPECT_EQ(failed.size(), 4);
  EXPECT_EQ(provider.server().count("GET", "/other"), 0);
}

TEST_F(MapTilesQueueTest, JoinedRequestersAreToldOnceInOrder) {
  GatedProvider provider;
  MapTiles tiles(root.path(), 32, 2048);
  QSignalSpy ready(&tiles, &MapTiles::tileReady);
  const QString url = provider.url(QStringLiteral("/j/1"));
  // Five requests for one tile make three requesters: the second "first" is a repeat and the empty
  // key asks for no signal. The closed gate keeps the download running while they join.
  for (const QString& response : {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("first"),
                                  QString(), QStringLiteral("third")}) {
    ASSERT_EQ(
        tiles.scheduleMapTileDownload(queueDownload(url, QStringLiteral("p/3/1/1"), response, cachePath(1))),
        0);
  }
  ASSERT_TRUE(test::tileTestWaitFor([&] { return provider.inside() == 1; }));
  provider.open();
  ASSERT_TRUE(test::tileTestWaitFor([&] { return ready.size() == 3; }));
  test::tileTestWaitFor([] { return false; }, 100);
  ASSERT_EQ(ready.size(), 3);
  EXPECT_EQ(ready[0][0].toString(), QStringLiteral("first"));
  EXPECT_EQ(ready[1][0].toString(), QStringLiteral("second"));
  EXPECT_EQ(ready[2][0].toString(), QStringLiteral("third"));
  // First and last requester get the same bytes, and the single GET below shows that they came
  // from one download.
  EXPECT_EQ(ready[0][1].toByteArray(), ready[2][1].toByteArray());
  EXPECT_EQ(provider.server().count("GET", "/j/1"), 1);
}

class MapTilesDownloadTest : public ::testing::Test {
protected:
  // Replaces any earlier MapTiles, so spies, clocks and health records must be set up after this
  // call. Without a cascade argument the provider is the sole source.
  void configure(const QString& url, const MapCascadeConfig& cascade = {}) {
    tiles = std::make_unique<MapTiles>(root.path(), 32, 2048);
    tiles->setCascadeConfig(cascade);
    tiles->configureProviders({test::tileTestProvider(kQueueProviderId, url)}, {}, {}, {}, {}, {});
  }
  // Gives the place of a tile in the provider's disk cache, as z/x/y plus extension. It reads
  // tiles, so configure() has to come first.
  QString tileFile(std::int32_t z, std::int32_t x, std::int32_t y, const QString& extension = "png") {
    return tiles->providerCachePath(kQueueProviderId) + QStringLiteral("/%1/%2/%3.").arg(z).arg(x).arg(y) +
           extension;
  }
  QTemporaryDir root;
  // A fixture member outlives the servers a test declares locally, so tests with servers reset it
  // themselves at their end.
  std::unique_ptr<MapTiles> tiles;
};

TEST_F(MapTilesDownloadTest, FallbackToTheNextSourceWithoutASignalAndBackOff) {
  LocalHttpServer upstream([](const RecordedRequest&) { return Reply{503, "busy", "text/plain"}; });
  GatedProvider provider;
  provider.open();
  MapCascadeConfig cascade;
  MapCascadeUpstream a;
  a.name = QStringLiteral("A");
  a.url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(upstream.port()));
  cascade.upstreams = {a};
  configure(provider.url(), cascade);
  std::int64_t now = 1'000'000'000;
  // The clock reads the local variable by reference, so the test can step over the back-off
  // without waiting.
  tiles->setWallClock([&now] { return now; });
  QSignalSpy ready(tiles.get(), &MapTiles::tileReady);
  QSignalSpy failed(tiles.get(), &MapTiles::tileFailed);
  ASSERT_EQ(tiles->getTile(kQueueProviderId, 2, 1, 1, QStringLiteral("k1"), {}).status, MapTiles::Pending);
  ASSERT_TRUE(test::tileTestWaitFor([&] { return ready.size() == 1; }));
  EXPECT_TRUE(failed.isEmpty());
  // The count matches by prefix: "/" also covers the longer tile path checked below.
  EXPECT_EQ(upstream.count("GET", "/"), 1);
  const auto request = upstream.requests().front();
  EXPECT_EQ(request.path, "/" + kQueueProviderId.toStdString() + "/2/1/1.png");
  EXPECT_EQ(request.header("x-velto-cascade-visited"), tiles->cascadeInstanceId().toStdString());
  EXPECT_EQ(tiles->upstreamHealth().value(QStringLiteral("A")).cooldownUntil, now + 5000);
  // The delivered tile was written to the disk cache before the requester was told.
  EXPECT_TRUE(QFileInfo::exists(tileFile(2, 1, 1)));

  // While A backs off the next tile goes straight to the provider; afterwards A is asked again.
  ASSERT_EQ(tiles->getTile(kQueueProviderId, 2, 2, 1, QStringLiteral("k2"), {}).status, MapTiles::Pending);
  ASSERT_TRUE(test::tileTestWaitFor([&] { return ready.size() == 2; }));
  EXPECT_EQ(upstream.count("GET", "/"), 1);
  // This lands exactly on cooldownUntil, so the back-off has ended at that very moment, not one
  // step later.
  now += 5000;
  ASSERT_EQ(tiles->getTile(kQueueProviderId, 2, 3, 1, QStringLiteral("k3"), {}).status, MapTiles::Pending);
  ASSERT_TRUE(test::tileTestWaitFor([&] { return ready.size() == 3; }));
  EXPECT_EQ(upstream.count("GET", "/"), 2);
  // The tile that skipped A left its count alone: neither the skip nor the provider's success
  // reset it, so the second 503 makes two.
  EXPECT_EQ(tiles->upstreamHealth().value(QStringLiteral("A")).consecutiveFailures, 2);
  tiles.reset();  // its connections close before the servers stop
}

TEST_F(MapTilesDownloadTest, LastSourceFailureAnswersEveryWaiterAndLogsNoQuery) {
  GatedProvider provider;
  provider.open();
  configure(provider.url(QStringLiteral("/fail/{z}/{x}/{y}.png?api_key=secret-key")));
  test::TileWarningCapture warnings;
  QSignalSpy failed(tiles.get(), &MapTiles::tileFailed);
  ASSERT_EQ(tiles->getTile(kQueueProviderId, 3, 1, 1, QStringLiteral("a"), {}).status, MapTiles::Pending);
  // No events are processed between the two calls, so the second request joins the first one's
  // download.
  ASSERT_EQ(tiles->getTile(kQueueProviderId, 3, 1, 1, QStringLiteral("b"), {}).status, MapTiles::Pending);
  ASSERT_TRUE(test::tileTestWaitFor([&] { return failed.size() == 2; }));
  for (const auto& signal : failed) {
    EXPECT_EQ(signal[1].value<MapTiles::TileFailureReason>(), MapTiles::TileFailureReason::UpstreamError);
  }
  // Both waiters get their own signal, but the failed download is logged once. The log must not
  // contain the key from the query.
  EXPECT_EQ(warnings.count(QStringLiteral("Tile request failed:")), 1);
  EXPECT_EQ(warnings.count(QStringLiteral("secret-key")), 0) << warnings.lines().join(u'\n').toStdString();
  EXPECT_FALSE(QFileInfo::exists(tileFile(3, 1, 1)));
  tiles.reset();  // its connections close before the servers stop
}

TEST_F(MapTilesDownloadTest, SixtyFourPendingWritesServeTheNextTileUncached) {
  GatedProvider provider;
  provider.open();
  configure(provider.url());
  // Both write threads are held, so every write stays pending.
  QSemaphore release;
  // Each task occupies one thread until the semaphore is released. The tasks hold a reference to
  // it, so release(2) has to happen before it goes out of scope.
  for (int i = 0; i < 2; ++i) {
    tiles->cacheWritePool().start([&release] { release.acquire(); });
  }
  test::TileWarningCapture warnings;
  QSignalSpy ready(tiles.get(), &MapTiles::tileReady);
  // One more than the 64 writes that may be pending. A tile is normally delivered after its write,
  // so with the writers held just the one that found no room is answered.
  for (int i = 0; i < 65; ++i) {
    ASSERT_EQ(tiles->getTile(kQueueProviderId, 8, i, 0, QStringLiteral("w%1").arg(i), {}).status,
              MapTiles::Pending);
  }
  ASSERT_TRUE(test::tileTestWaitFor([&] { return ready.size() == 1; }));
  test::tileTestWaitFor([&] { return tiles->upstreamActivity().active == 0; });
  EXPECT_EQ(ready.size(), 1);
  EXPECT_EQ(tiles->pendingWriteCount(), 64);
  EXPECT_EQ(warnings.count(QStringLiteral("Tile cache write capacity exhausted:")), 1);
  const QString servedUncached = ready[0][0].toString();
  // Which tile is served uncached depends on the order in which downloads finish, so its column is
  // read from the response key: "w17" gives 17.
  const int column = servedUncached.mid(1).toInt();
  EXPECT_FALSE(tiles->memoryCacheHolds(MapTiles::canonicalTileKey(kQueueProviderId, 8, column, 0)));
  release.release(2);
  ASSERT_TRUE(test::tileTestWaitFor([&] { return ready.size() == 65; }));
  EXPECT_EQ(tiles->pendingWriteCount(), 0);
  EXPECT_FALSE(QFileInfo::exists(tileFile(8, column, 0)));
  // Any other column will do as the counterpart that was written; the modulo wraps 64 round to 0.
  EXPECT_TRUE(QFileInfo::exists(tileFile(8, (column + 1) % 65, 0)));
  tiles.reset();  // its connections close before the servers stop
}

TEST_F(MapTilesDownloadTest, DeletionKeepsFinishingDownloadsAndWritesFromRestoringTiles) {
  GatedProvider provider;
  configure(provider.url());
  QSignalSpy ready(tiles.get(), &MapTiles::tileReady);
  // A download under way when its tile is deleted.
  ASSERT_EQ(tiles->getTile(kQueueProviderId, 4, 1, 1, QStringLiteral("running"), {}).status,
            MapTiles::Pending);
  ASSERT_TRUE(test::tileTestWaitFor([&] { return provider.inside() == 1; }));
  // The range 0 to 15 in both directions covers all of zoom 4. The running download is still
  // delivered, but its tile must reach neither the disk nor the memory cache.
  EXPECT_EQ(tiles->deleteTiles(kQueueProviderId, 4, 0, 15, 0, 15), 0);
  provider.open();
  ASSERT_TRUE(test::tileTestWaitFor([&] { return ready.size() == 1; }));
  test::tileTestWaitFor([] { return false; }, 100);
  EXPECT_FALSE(QFileInfo::exists(tileFile(4, 1, 1)));
  EXPECT_FALSE(tiles->memoryCacheHolds(MapTiles::canonicalTileKey(kQueueProviderId, 4, 1, 1)));

  // A delivered tile whose write has not run yet when its tile is deleted.
  QSemaphore release;
  for (int i = 0; i < 2; ++i) {
    tiles->cacheWritePool().start([&release] { release.acquire(); });
  }
  ASSERT_EQ(tiles->getTile(kQueueProviderId, 4, 2, 1, QStringLiteral("writing"), {}).status,
            MapTiles::Pending);
  // The provider is open by now, so the download finishes and its write waits behind the held
  // threads, which is the state the deletion has to meet.
  ASSERT_TRUE(test::tileTestWaitFor([&] { return tiles->pendingWriteCount() == 1; }));
  EXPECT_EQ(tiles->deleteTiles(kQueueProviderId, 4, 2, 2, 1, 1), 0);
  release.release(2);
  ASSERT_TRUE(test::tileTestWaitFor([&] { return ready.size() == 2; }));
  EXPECT_FALSE(QFileInfo::exists(tileFile(4, 2, 1)));
  // The next lookup fetches the tile again.
  ASSERT_EQ(tiles->getTile(kQueueProviderId, 4, 2, 1, QStringLiteral("again"), {}).status, MapTiles::Pending);
  ASSERT_TRUE(
      test::tileTestWaitFor([&] { return ready.size() == 3 && QFileInfo::exists(tileFile(4, 2, 1)); }));
  // One fetch before the deletion and one after it. The deletion affects the write that was
  // pending, not a later download of the same tile.
  EXPECT_EQ(provider.server().count("GET", "/4/2/1.png"), 2);
  tiles.reset();  // its connections close before the servers stop
}

TEST_F(MapTilesDownloadTest, ChangedUpstreamsCancelEverythingAChangedQualityNothing) {
  GatedProvider provider;
  MapCascadeConfig cascade;
  MapCascadeUpstream a;
  a.name = QStringLiteral("A");
  a.url = QUrl(QStringLiteral("http://127.0.0.1:9"));
  cascade.upstreams = {a};
  configure(provider.url(), cascade);
  // Recorded at time 1 and read with the clock at 2, so A is still backing off. All eight tiles
  // then go to the provider: six run and two are queued.
  tiles->cascadeUpstreamHealth().recordUnreachable(QStringLiteral("A"), QStringLiteral("down"), 1);
  tiles->setWallClock([] { return std::int64_t{2}; });  // A backs off: the provider is the only source
  QSignalSpy failed(tiles.get(), &MapTiles::tileFailed);
  for (int x = 0; x < 8; ++x) {
    ASSERT_EQ(tiles->getTile(kQueueProviderId, 4, x, 0, QStringLiteral("t%1").arg(x), {}).status,
              MapTiles::Pending);
  }
  ASSERT_TRUE(test::tileTestWaitFor([&] { return provider.inside() == 6; }));
  struct Change {
    const char* name;
    std::function<void(MapCascadeConfig&)> edit;
    bool cancels;
  };
  // The edits build on one another, as each starts from the current configuration. The cancelling
  // one comes last because it leaves no downloads for a later entry to check.
  const Change changes[] = {
      {"quality", [](MapCascadeConfig& c) { c.jpegQuality = 30; }, false},
      {"poor internet mode", [](MapCascadeConfig& c) { c.poorInternetMode = true; }, false},
      {"an upstream's key", [](MapCascadeConfig& c) { c.upstreams[0].apiKey = "new"; }, true},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    MapCascadeConfig next = tiles->cascadeConfig();
    change.edit(next);
    tiles->setCascadeConfig(next);
    if (!change.cancels) {
      test::tileTestWaitFor([] { return false; }, 50);
      EXPECT_TRUE(failed.isEmpty());
      // A change that cancels nothing also keeps the health record of A, while changed upstreams
      // clear it.
      EXPECT_EQ(tiles->upstreamHealth().size(), 1);
      EXPECT_EQ(tiles->upstreamActivity().queued, 2);
    } else {
      ASSERT_TRUE(test::tileTestWaitFor([&] { return failed.size() == 8; }));
      for (const auto& signal : failed) {
        EXPECT_EQ(signal[1].value<MapTiles::TileFailureReason>(), MapTiles::TileFailureReason::Cancelled);
      }
      EXPECT_TRUE(tiles->upstreamHealth().isEmpty());
    }
  }
  provider.open();
  tiles.reset();
}

TEST_F(MapTilesDownloadTest, OneNetworkManagerPerTunnelProxy) {
  configure(QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png"));
  const QNetworkProxy one(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), 1081, QStringLiteral("u"));
  // Differs from the first proxy in its password alone. The key is made of host, port and user, so
  // both must get the same manager.
  const QNetworkProxy same(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), 1081, QStringLiteral("u"),
                           QStringLiteral("other password"));
  const QNetworkProxy otherPort(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), 1082,
                                QStringLiteral("u"));
  QNetworkAccessManager* manager = tiles->tunnelNetworkManager(one);
  EXPECT_EQ(tiles->tunnelNetworkManager(same), manager);
  EXPECT_NE(tiles->tunnelNetworkManager(otherPort), manager);
  EXPECT_NE(manager, tiles->directNetworkManager());
  EXPECT_EQ(manager->proxy().port(), 1081);
  EXPECT_EQ(cascadeProxyKey(one), QStringLiteral("127.0.0.1:1081:u"));
  // A changed cascade keeps the managers of the tunnels it still uses.
  MapCascadeConfig cascade;
  MapCascadeUpstream tunnelled;
  tunnelled.name = QStringLiteral("T");
  tunnelled.url = QUrl(QStringLiteral("http://t.test"));
  tunnelled.wireGuardProfileId = QStringLiteral("0f0f0f0f-0000-4000-8000-000000000000");
  tunnelled.proxy = one;
  cascade.upstreams = {tunnelled};
  // A QPointer turns null when its object is destroyed, so the check below never touches a deleted
  // manager.
  QPointer<QNetworkAccessManager> kept(manager);
  QPointer<QNetworkAccessManager> dropped(tiles->tunnelNetworkManager(otherPort));
  tiles->setCascadeConfig(cascade);
  // Deferred deletions wait for the event loop, which this test does not run; sending them here
  // makes the dropped manager go before it is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(kept);
  EXPECT_FALSE(dropped);
  EXPECT_EQ(tiles->tunnelNetworkManager(one), manager);
  // A URL without a port gives -1, not the scheme's default, so the same host with and without
  // :443 counts as two origins.
  EXPECT_EQ(downloadOrigin(QStringLiteral("https://h.test/a")), QStringLiteral("https://h.test:-1"));
  EXPECT_EQ(downloadOrigin(QStringLiteral("https://h.test:443/a")), QStringLiteral("https://h.test:443"));
  // What the user reads names no port the URL does not name.
  EXPECT_EQ(downloadOriginLabel(QStringLiteral("https://h.test/a")), QStringLiteral("https://h.test"));
  EXPECT_EQ(downloadOriginLabel(QStringLiteral("https://h.test:443/a")),
            QStringLiteral("https://h.test:443"));
  EXPECT_EQ(downloadOriginLabel(QStringLiteral("http://127.0.0.1:1/{z}")),
            QStringLiteral("http://127.0.0.1:1"));
}

TEST_F(MapTilesDownloadTest, TunnelledUpstreamsGoThroughTheirProxy) {
  LocalHttpServer upstream([](const RecordedRequest& request) {
    Reply reply{200, test::tileTestPng(QByteArray::fromStdString(request.path)).toStdString(), "image/png"};
    reply.headers["X-VELTO-Raster-Source"] = request.header("x-velto-raster-source");
    return reply;
  });
  // Names under .invalid do not resolve, so the host has to reach the relay as a name, and its
  // route leads to the local server.
  velto::network::test::Socks5TestProxy relay("peer", "secret");
  relay.route("upstream.invalid:80", upstream.port());
  MapCascadeConfig cascade;
  // With direct fetching off and the provider's URL pointing elsewhere, the expected tile has to
  // come through the tunnel.
  cascade.allowDirectFetch = false;
  for (const char* name : {"T1", "T2"}) {
    MapCascadeUpstream tunnelled;
    tunnelled.name = QString::fromLatin1(name);
    tunnelled.url = QUrl(QStringLiteral("http://upstream.invalid"));
    tunnelled.wireGuardProfileId = QStringLiteral("0f0f0f0f-0000-4000-8000-000000000000");
    tunnelled.proxy = QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"),
                                    quint16(relay.port()), QStringLiteral("peer"), QStringLiteral("secret"));
    cascade.upstreams.append(tunnelled);
  }
  configure(QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png"), cascade);
  QSignalSpy ready(tiles.get(), &MapTiles::tileReady);
  ASSERT_EQ(tiles->getTile(kQueueProviderId, 3, 2, 1, QStringLiteral("k"), {}).status, MapTiles::Pending);
  ASSERT_TRUE(test::tileTestWaitFor([&] { return ready.size() == 1; }));
  // The PNG is made from the path the upstream saw, so equal bytes also prove that the right tile
  // path was requested.
  EXPECT_EQ(ready[0][1].toByteArray(), test::tileTestPng("/" + kQueueProviderId.toUtf8() + "/3/2/1.png"));
  EXPECT_FALSE(relay.connects().empty());
  EXPECT_EQ(relay.connects().front(), "upstream.invalid:80");
  // Both upstreams share the relay's key, hence one manager.
  EXPECT_EQ(tiles->tunnelNetworkManager(cascade.upstreams[0].proxy),
            tiles->tunnelNetworkManager(cascade.upstreams[1].proxy));
  tiles.reset();
}

}  // namespace
}  // namespace velto::map_server
