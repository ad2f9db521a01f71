/*
 * Checks how the tile repository queues, orders, limits, merges and retries requests, and how it
 * decodes, caches and deletes tiles. Requests belong to numbered batches and wait in a queue that
 * a short real-time timer empties into the transport while slots are free. The scripted transport
 * records each call, and a test frees a slot by emitting an answer for its key. Two kinds of time
 * are therefore in play: the event loop has to run for dispatch and decoding, while back-off moves
 * only with the fake clock. Many tests first fill the only slot, so that later requests stay
 * queued where they can be inspected.
 */
#include "map_test_support.h"

#include <velto/map/map_tile_repository.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

namespace velto::map {
namespace {

using test::FakeClock;
using test::ScriptedTransport;
using test::TransportProbe;

// Keys read source/zoom/column/row, so key(1, 7) is "src/5/1/7". Tests that take a key apart rely
// on this order.
QString key(int x, int y, const char* source = "src", int z = 5) {
  return QStringLiteral("%1/%2/%3/%4").arg(QLatin1String(source)).arg(z).arg(x).arg(y);
}

// The clock and probe come before the repository, so they outlive it. The two numbers are the
// slots for all requests and for background ones.
struct Fixture {
  FakeClock clock;
  TransportProbe probe;
  std::unique_ptr<MapTileRepository> repo;
  explicit Fixture(int total = 6, int background = 2) {
    repo = std::make_unique<MapTileRepository>(probe.record(total, background), nullptr, &clock);
  }
  ScriptedTransport* transport() { return probe.last(); }
  void request(int x, int y, int priority, std::uint64_t batch, bool foreground = true,
               const char* source = "src") {
    // The endpoint leaves the source out while the key includes it, so requests for two sources at
    // one address stay distinct by key alone.
    repo->requestTile(QStringLiteral("/e/%1/%2").arg(x).arg(y), key(x, y, source), x, y, priority, batch,
                      foreground);
  }
  // Lets the 1 ms dispatch timer run until the transport holds n calls (or nothing moves).
  bool dispatched(int n) {
    // Accepts more than n calls as well, so a test that needs an exact upper limit has to wait a
    // little and check the count separately.
    return QTest::qWaitFor([&] { return transport()->tileCalls.size() >= n; }, 3000);
  }
  QStringList sentKeys() const {
    QStringList keys;
    for (const auto& call : probe.last()->tileCalls) {
      keys << call.key;
    }
    return keys;
  }
};

TEST(MapTileRepository, LimitsDefaultAndPoolSizes) {
  TransportProbe probe;
  // Limits of 0 and -1 are not usable, so the repository falls back to its defaults of 48 and 16.
  MapTileRepository repo(probe.record(0, -1));
  EXPECT_EQ(repo.tileRequestInFlightLimit(), 48);
  EXPECT_EQ(repo.backgroundTileRequestInFlightLimit(), 16);
  // A text holding a number from 1 to 16 is taken as it is, even above the ideal count: "16" with
  // ideal 1 gives 16. Texts such as "17", "0" or "x" fall back to the ideal count, capped at 4, so
  // "0" with ideal 8 gives 4.
  const struct {
    const char* env;
    int ideal;
    int threads;
  } pools[] = {{"", 1, 1},   {"", 2, 2},    {"", 4, 4},   {"", 5, 4},  {"", 64, 4},
               {"3", 64, 3}, {"16", 1, 16}, {"17", 2, 2}, {"0", 8, 4}, {"x", 3, 3}};
  for (const auto& p : pools) {
    EXPECT_EQ(MapTileRepository::decodeThreadCountFor(p.env, p.ideal), p.threads) << p.env << " " << p.ideal;
  }
  // Without a transport a batch can still be opened, but the request is not queued, as nothing
  // could ever take it out.
  MapTileRepository empty(MapServerTransport{});
  empty.requestTile("/e", key(1, 1), 1, 1, 0, empty.beginTileRequestBatch(nullptr, {}), true);
  EXPECT_EQ(empty.queuedRequestCount(), 0);
}

TEST(MapTileRepository, DispatchOrderIsNewestBatchForegroundPriorityThenRecency) {
  Fixture f(1, 1);
  const auto b1 = f.repo->beginTileRequestBatch(nullptr, "a");
  f.request(0, 0, 0, b1);  // goes out at once and holds the only slot
  // The wait matters: until the first request has really left, the later ones would compete with
  // it for the slot.
  ASSERT_TRUE(f.dispatched(1));
  const auto b2 = f.repo->beginTileRequestBatch(nullptr, "a");
  f.request(1, 0, 0, b1);         // older batch
  f.request(2, 0, 9, b2);         // newest batch, worse priority
  f.request(3, 0, 1, b2, false);  // background
  f.request(4, 0, 5, b2);
  f.request(5, 0, 5, b2);   // same priority, queued later: first
  f.request(6, 0, -4, b1);  // negative priority counts as 0
  // Each failure frees the single slot for exactly one successor. The failed keys are in back-off
  // and do not return, so the sent list shows the pure queue order.
  for (int i = 0; i < 6; ++i) {
    emit f.transport()->signalTileFailed(f.transport()->tileCalls.last().key);
    ASSERT_TRUE(f.dispatched(2 + i));
  }
  // Batch b2 goes first: 5 and 4 share priority 5, with the later one ahead, then 2 with priority
  // 9, then background 3 despite its priority 1. From b1, 6 counts as priority 0 and beats 1
  // because it was queued later.
  EXPECT_EQ(f.sentKeys(),
            QStringList({key(0, 0), key(5, 0), key(4, 0), key(2, 0), key(3, 0), key(6, 0), key(1, 0)}));
}

TEST(MapTileRepository, RequestMergingWithinAndAcrossBatches) {
  Fixture f(1, 1);
  const auto b1 = f.repo->beginTileRequestBatch(nullptr, "a");
  f.request(0, 0, 0, b1);
  ASSERT_TRUE(f.dispatched(1));
  f.request(1, 0, 5, b1, false);
  f.request(1, 0, 3, b1, false);  // same batch: smaller priority kept
  f.request(2, 0, 4, b1);
  f.request(1, 0, 9, b1, true);  // same batch: foreground sticks, priority stays 3
  emit f.transport()->signalTileFailed(key(0, 0));
  ASSERT_TRUE(f.dispatched(2));
  // Key 1 ends up as foreground with priority 3 and so beats key 2 with priority 4. Had it stayed
  // background, or had its priority become 5 or 9, key 2 would have left first.
  EXPECT_EQ(f.transport()->tileCalls[1].key, key(1, 0));
  const auto b2 = f.repo->beginTileRequestBatch(nullptr, "a");
  f.request(2, 0, 50, b2);  // renewal from a newer batch, even to a larger priority
  f.request(2, 0, 0, b1);   // from an older batch: nothing
  f.request(1, 0, 0, b2);   // in flight: ignored
  // Only key 2 is waiting: its renewal replaced the entry instead of adding one, and key 1
  // occupies the slot.
  EXPECT_EQ(f.repo->queuedRequestCount(), 1);
  f.repo->requestTile("/renewed", key(2, 0), 2, 0, 7, b2, true);
  emit f.transport()->signalTileFailed(key(1, 0));
  ASSERT_TRUE(f.dispatched(3));
  EXPECT_EQ(f.transport()->tileCalls[2].endpoint, "/e/2/0");  // same batch: endpoint kept
}

TEST(MapTileRepository, InFlightLimitsSixAndTwoAndBackgroundStall) {
  Fixture f;  // 6 and 2
  const auto b1 = f.repo->beginTileRequestBatch(nullptr, "a");
  for (int i = 0; i < 3; ++i) {
    f.request(i, 1, 0, b1);  // older foreground entries
  }
  // Everything is queued before the event loop runs, so dispatch sees both batches together and
  // starts with the newer one.
  const auto b2 = f.repo->beginTileRequestBatch(nullptr, "a");
  for (int i = 0; i < 4; ++i) {
    f.request(i, 0, i, b2, false);
  }
  ASSERT_TRUE(f.dispatched(2));
  QTest::qWait(30);
  // The best entry is a background one with both background slots taken: dispatch stops, even
  // though foreground entries of an older batch wait and total slots are free.
  EXPECT_EQ(f.repo->inFlightCount(), 2);
  // Frees one background slot, which the next background entry takes at once, so the count returns
  // to 2 and the older foreground entries still wait.
  emit f.transport()->signalTileFailed(key(0, 0));
  ASSERT_TRUE(f.dispatched(3));
  QTest::qWait(30);
  EXPECT_EQ(f.repo->inFlightCount(), 2);

  Fixture g;
  const auto b = g.repo->beginTileRequestBatch(nullptr, "a");
  for (int i = 0; i < 10; ++i) {
    g.request(i, 0, i, b);
  }
  // Foreground requests are held only by the total limit: six of the ten leave and four stay
  // queued.
  ASSERT_TRUE(g.dispatched(6));
  QTest::qWait(30);
  EXPECT_EQ(g.transport()->tileCalls.size(), 6);
}

TEST(MapTileRepository, QueueLimitEvictsTheEntryThatWouldGoLast) {
  Fixture f(1, 1);
  const auto b1 = f.repo->beginTileRequestBatch(nullptr, "a");
  f.request(9999, 0, 0, b1);
  ASSERT_TRUE(f.dispatched(1));  // holds the one slot, so nothing else leaves
  f.request(0, 1, 0, b1);        // lowest batch: evicted first
  const auto b2 = f.repo->beginTileRequestBatch(nullptr, "a");
  f.request(1, 1, 100, b2, false);  // background, largest priority
  f.request(2, 1, 100, b2, false);  // the same, newer sequence
  // With the three entries above this makes 1 + 2 + 1022 = 1025, one over the limit of 1024, so
  // the last insertion causes the first eviction.
  for (int i = 0; i < 1022; ++i) {
    f.request(i, 2, 1, b2);
  }
  EXPECT_EQ(f.repo->queuedRequestCount(), 1024);
  EXPECT_FALSE(f.repo->tileRequestQueued(key(0, 1)));  // the lowest batch went first
  // The queue is full from here on, so each new key pushes out exactly one entry. Priority 0 keeps
  // the new keys themselves from being the worst candidates.
  f.request(5000, 3, 0, b2);
  EXPECT_FALSE(f.repo->tileRequestQueued(key(1, 1)));  // background, largest priority, oldest
  EXPECT_TRUE(f.repo->tileRequestQueued(key(2, 1)));
  f.request(5001, 3, 0, b2);
  EXPECT_FALSE(f.repo->tileRequestQueued(key(2, 1)));
  EXPECT_TRUE(f.repo->tileRequestQueued(key(0, 2)));
  f.request(5002, 3, 0, b2);
  EXPECT_FALSE(f.repo->tileRequestQueued(key(0, 2)));  // then the oldest of the largest priority
  EXPECT_TRUE(f.repo->tileRequestQueued(key(1, 2)));
  EXPECT_EQ(f.repo->queuedRequestCount(), 1024);
  f.request(0, 1, 0, b2);  // an evicted key is no longer outstanding: it can be queued again
  EXPECT_TRUE(f.repo->tileRequestQueued(key(0, 1)));
}

// Many evictions in one queue: each evicted key is forgotten, so every one can be asked for again.
TEST(MapTileRepository, EveryKeyTheQueueLimitEvictedCanBeQueuedAgain) {
  Fixture f(1, 1);
  const auto b = f.repo->beginTileRequestBatch(nullptr, "a");
  f.request(9999, 0, 0, b);
  ASSERT_TRUE(f.dispatched(1));
  // Fills the queue exactly to its limit without evicting anything; the request in flight does not
  // count.
  for (int i = 0; i < 1024; ++i) {
    f.request(i, 2, 1, b);
  }
  constexpr int kEvicted = 400;
  for (int i = 0; i < kEvicted; ++i) {
    f.request(i, 3, 0, b);  // each pushes out the oldest entry of priority 1
  }
  int notQueued = 0;
  for (int i = 0; i < kEvicted; ++i) {
    ASSERT_FALSE(f.repo->tileRequestQueued(key(i, 2)));
    // Asking again evicts one more old entry, from column 400 upwards, so the queue stays full. By
    // the end 800 of the 1024 original entries have been pushed out.
    f.request(i, 2, 0, b);
    notQueued += f.repo->tileRequestQueued(key(i, 2)) ? 0 : 1;
  }
  EXPECT_EQ(notQueued, 0);
  EXPECT_EQ(f.repo->queuedRequestCount(), 1024);
}

TEST(MapTileRepository, BatchesOlderThanEightAreDroppedAndOwnersReuseTheirBatch) {
  Fixture f(1, 1);
  int owner = 0;
  // The same owner with the same second argument gets its current batch back, while a null owner
  // opens a new batch on each call.
  EXPECT_EQ(f.repo->beginTileRequestBatch(&owner, "s"), f.repo->beginTileRequestBatch(&owner, "s"));
  EXPECT_NE(f.repo->beginTileRequestBatch(nullptr, "s"), f.repo->beginTileRequestBatch(nullptr, "s"));
  // A fresh repository, so that batch ids start at 1 and the numbers below can be followed.
  Fixture g(1, 1);
  const auto first = g.repo->beginTileRequestBatch(nullptr, "a");
  g.request(100, 0, 0, first);
  ASSERT_TRUE(g.dispatched(1));
  // Opens batches 2 to 10 with one key each. Batch 1 has nothing queued, because its only request
  // is already in flight.
  for (std::uint64_t b = 1; b <= 9; ++b) {
    const auto id = g.repo->beginTileRequestBatch(nullptr, "a");
    g.request(int(b), 0, 0, id);
  }
  EXPECT_EQ(g.repo->queuedRequestCount(), 9);  // batches 2..10
  // Opening batch 11 drops what is queued in batches below 11 - 8 = 3. Batch 2 survived the
  // opening of batch 10, since 10 - 8 = 2.
  const auto eleven = g.repo->beginTileRequestBatch(nullptr, "a");
  EXPECT_EQ(eleven, 11u);
  EXPECT_EQ(g.repo->queuedRequestCount(), 8);  // batch 2 (key 1) dropped, 3..10 kept
}

TEST(MapTileRepository, SupersessionFreesSlotsButKeepsAnswersAcceptable) {
  Fixture f(2, 2);
  QSignalSpy available(f.repo.get(), &MapTileRepository::signalTileAvailable);
  const auto b = f.repo->beginTileRequestBatch(nullptr, "a");
  f.request(0, 0, 0, b, true, "old");
  f.request(1, 0, 0, b, true, "old");
  ASSERT_TRUE(f.dispatched(2));
  f.request(2, 0, 0, b, true, "new");
  f.request(3, 0, 0, b, true, "old");
  // The list names the sources to keep. Queued requests of other sources are removed, and those in
  // flight give up their slots without waiting for an answer.
  f.repo->supersedeTileSources({"new"});
  EXPECT_FALSE(f.repo->tileRequestQueued(key(3, 0, "old")));
  ASSERT_TRUE(f.dispatched(3));
  EXPECT_EQ(f.transport()->tileCalls[2].key, key(2, 0, "new"));
  f.request(0, 0, 0, b, true, "old");  // released but unanswered: not queued again
  EXPECT_EQ(f.repo->queuedRequestCount(), 0);
  emit f.transport()->signalTileDataReceived(key(0, 0, "old"),
                                             test::encodeImage(test::generatedTileImage(0, 0, 8), "PNG"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return available.size() == 1; }, 3000));  // still decoded and cached
  // An empty list keeps no source, so the request for "new" gives up its slot too.
  f.repo->supersedeTileSources({});
  EXPECT_EQ(f.repo->inFlightCount(), 0);
}

TEST(MapTileRepository, BackoffRunsOneTwoFourEightSixteenThirtySeconds) {
  Fixture f;
  QSignalSpy retry(f.repo.get(), &MapTileRepository::signalTileRetryReady);
  const auto b = f.repo->beginTileRequestBatch(nullptr, "a");
  const std::int64_t expected[] = {1000, 2000, 4000, 8000, 16000, 30000, 30000};
  for (const std::int64_t delay : expected) {
    f.request(1, 1, 0, b);
    // A count of 1 shows that the previous hold has ended and the key is accepted into the queue
    // again.
    ASSERT_EQ(f.repo->queuedRequestCount(), 1) << delay;
    emit f.transport()->signalTileFailed(key(1, 1));  // a failure answer, dispatched or not
    f.repo->requestTile("/e", key(1, 1), 1, 1, 0, b, true);
    EXPECT_EQ(f.repo->queuedRequestCount(), 0);  // held back
    f.clock.advance(delay - 1);
    EXPECT_EQ(retry.size(), 0);
    f.clock.advance(1);
    ASSERT_EQ(retry.size(), 1) << delay;
    EXPECT_EQ(retry.takeFirst().at(0).toString(), key(1, 1));
  }
  // A second failure before the first timer: only the later timer signals, after 2 s.
  Fixture g;
  QSignalSpy again(g.repo.get(), &MapTileRepository::signalTileRetryReady);
  // The first failure would signal at 1000 ms. The second, at 500 ms, counts as attempt 2 and
  // moves this to 500 + 2000 = 2500 ms, so nothing is seen at 2000 ms and one signal by 3000 ms.
  // The key was never requested, yet its failures count.
  emit g.transport()->signalTileFailed(key(2, 2));
  g.clock.advance(500);
  emit g.transport()->signalTileFailed(key(2, 2));
  g.clock.advance(1500);
  EXPECT_EQ(again.size(), 0);
  g.clock.advance(1000);
  EXPECT_EQ(again.size(), 1);
}

TEST(MapTileRepository, DecodesRealImagesOnThePoolAndCachesThemAsRgba) {
  Fixture f;
  QSignalSpy available(f.repo.get(), &MapTileRepository::signalTileAvailable);
  QSignalSpy retry(f.repo.get(), &MapTileRepository::signalTileRetryReady);
  const QThread* gui = QThread::currentThread();
  const QThread* signalThread = nullptr;
  QObject::connect(f.repo.get(), &MapTileRepository::signalTileAvailable,
                   [&signalThread] { signalThread = QThread::currentThread(); });
  f.transport()->onTile = [](ScriptedTransport* t, const QString& k) {
    // Section 2 of the key is the column: 1 is answered with a PNG, 2 with a JPG and 3 with bytes
    // that do not decode.
    const int x = k.section('/', 2, 2).toInt();
    const QByteArray bytes = x == 3
                                 ? QByteArray("not an image")
                                 : test::encodeImage(test::generatedTileImage(x, 7), x == 1 ? "PNG" : "JPG");
    emit t->signalTileDataReceived(k, bytes);  // answers before the call returns
  };
  const auto b = f.repo->beginTileRequestBatch(nullptr, "a");
  f.request(1, 7, 0, b);
  f.request(2, 7, 0, b);
  f.request(3, 7, 0, b);
  ASSERT_TRUE(QTest::qWaitFor([&] { return available.size() == 2; }, 5000));
  // Decoding happens on the pool, but the signal has to arrive on the thread that owns the
  // repository, where slots may use it directly.
  EXPECT_EQ(signalThread, gui);
  const QImage* png = f.repo->tile(key(1, 7));
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->format(), QImage::Format_RGBA8888);
  // An exact colour can be expected because PNG is lossless: (1, 7, 98) for column 1 and row 7.
  // The JPG tile is only checked for being there.
  EXPECT_EQ(png->pixelColor(10, 10), QColor(1, 7, (7 + 91) % 256));
  ASSERT_NE(f.repo->tile(key(2, 7)), nullptr);
  EXPECT_EQ(f.repo->tile(key(3, 7)), nullptr);
  f.clock.advance(1000);  // the undecodable one entered the back-off as attempt 1
  EXPECT_EQ(retry.size(), 1);
}

TEST(MapTileRepository, LateDecodesOfAnOldGenerationOrAWithdrawnKeyAreDropped) {
  Fixture f;
  QSignalSpy available(f.repo.get(), &MapTileRepository::signalTileAvailable);
  QSignalSpy retry(f.repo.get(), &MapTileRepository::signalTileRetryReady);
  const QByteArray png = test::encodeImage(test::generatedTileImage(1, 1), "PNG");
  const auto b = f.repo->beginTileRequestBatch(nullptr, "a");
  f.request(1, 1, 0, b);
  ASSERT_TRUE(f.dispatched(1));
  emit f.transport()->signalTileDataReceived(key(1, 1), png);  // decode starts
  // The event loop does not run after the answer above, so the decoded result cannot be handled
  // before the generation changes.
  f.repo->invalidateProviderCatalog();                         // generation grows before it lands
  const auto b2 = f.repo->beginTileRequestBatch(nullptr, "a");
  // With the key wanted again, matching by key alone would accept the old result; the generation
  // is what tells the two apart.
  f.request(1, 1, 0, b2);  // the same key again on the new transport
  QTest::qWait(200);
  EXPECT_EQ(available.size(), 0);
  EXPECT_EQ(f.repo->tile(key(1, 1)), nullptr);
  EXPECT_EQ(f.repo->generation(), 2u);
  // A dropped result is not a failure, so it starts no back-off for the new request.
  EXPECT_EQ(retry.size(), 0);
}

TEST(MapTileRepository, DestroyingTheRepositoryMidDecodeIsClean) {
  TransportProbe probe;
  auto repo = std::make_unique<MapTileRepository>(probe.record());
  const auto b = repo->beginTileRequestBatch(nullptr, "a");
  // A large image makes it likely that decodes are still running when the repository goes away.
  // The handler holds it by reference, so it has to outlive the dispatching.
  const QByteArray big = test::encodeImage(test::generatedTileImage(0, 0, 1024), "PNG");
  probe.last()->onTile = [&big](ScriptedTransport* t, const QString& k) {
    emit t->signalTileDataReceived(k, big);
  };
  for (int i = 0; i < 6; ++i) {
    repo->requestTile("/e", key(i, 0), i, 0, 0, b, true);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return probe.last()->tileCalls.size() >= 3; }, 3000));
  repo.reset();  // waits for running decodes; their queued results go with the object
  // Runs the event loop once more, so that a result still addressed to the destroyed repository
  // would show up here.
  QTest::qWait(50);
}

TEST(MapTileRepository, DeletionInvalidatesWrappedRangesAndWaitsForTheServer) {
  Fixture f;
  QStringList log;
  QObject::connect(f.repo.get(), &MapTileRepository::signalTileRetryReady,
                   [&log](const QString& k) { log << "retry " + k; });
  QObject::connect(f.repo.get(), &MapTileRepository::signalTilesDeleted, [&log] { log << "deleted"; });
  QObject::connect(f.repo.get(), &MapTileRepository::signalTileAvailable,
                   [&log](const QString& k) { log << "tile " + k; });
  const auto b = f.repo->beginTileRequestBatch(nullptr, "a");
  // Zoom 2 has four columns, 0 to 3, which keeps the wrapped ranges small enough to follow.
  const auto k = [](int x, int y) { return QStringLiteral("src/2/%1/%2").arg(x).arg(y); };
  for (int x = 0; x < 4; ++x) {
    f.repo->requestTile("/e", k(x, 1), x, 1, 0, b, true);  // four in flight
  }
  // Two keys of a different form: one has a fifth part, the other a column that is not a number.
  // With the four above they fill all six slots.
  f.repo->requestTile("/e", "src/2/1/2/x", 1, 2, 0, b, true);
  f.repo->requestTile("/e", "src/2/a/1", 0, 1, 0, b, true);
  ASSERT_TRUE(f.dispatched(6));
  // Columns wrap modulo 4, so 3..5 means 3, 0 and 1. The transport still receives the range
  // unwrapped, as 3..5.
  f.repo->deleteTiles("src", 2, 3, 5, 0, 3);  // columns 3, 0 and 1
  EXPECT_TRUE(f.repo->tileDeletionPending(k(0, 1), 0, 1));
  EXPECT_FALSE(f.repo->tileDeletionPending(k(2, 1), 2, 1));
  EXPECT_EQ(f.transport()->tileDeletionCalls, QStringList({"1:src/2/3..5/0..3"}));
  // An invalidated key's answer is not cached; the one outside the range is.
  const QByteArray png = test::encodeImage(test::generatedTileImage(0, 1, 16), "PNG");
  emit f.transport()->signalTileDataReceived(k(0, 1), png);
  emit f.transport()->signalTileDataReceived(k(2, 1), png);
  emit f.transport()->signalTileFailed("src/2/1/2/x");  // wrong form: back-off, not invalidation
  // The two entries are the retry for the invalidated key and the tile outside the range. The
  // third key adds none, because its back-off runs on the fake clock, which stands still.
  ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() == 2; }, 3000));
  EXPECT_TRUE(log.contains("retry " + k(0, 1)));
  EXPECT_TRUE(log.contains("tile " + k(2, 1)));
  f.repo->requestTile("/e", k(0, 1), 0, 1, 0, b, true);  // ignored while the deletion is pending
  EXPECT_EQ(f.repo->queuedRequestCount(), 0);
  log.clear();
  emit f.transport()->signalTilesDeleted(99);  // unknown id
  emit f.transport()->signalTilesDeleted(1);
  // The order counts: the deletion is announced before the retry signal. That signal carries the
  // prefix of the whole zoom level, not a single key.
  EXPECT_EQ(log, QStringList({"deleted", "retry src/2/"}));
  log.clear();
  f.repo->deleteTiles("src", 2, 0, 7, 0, 0);  // span 8 covers every column
  // A failed deletion also ends the hold and sends the retry signal, but "deleted" is not
  // reported.
  emit f.transport()->signalTileDeletionFailed(2, "disk full");
  EXPECT_EQ(log, QStringList({"retry src/2/"}));
  log.clear();
  f.repo->deleteTiles("", 2, 0, 1, 0, 1);
  // Refused ranges neither reach the transport nor raise a signal: zoom 31 and -1, columns 2 to 1,
  // and rows 1 to 0.
  f.repo->deleteTiles("src", 31, 0, 1, 0, 1);
  f.repo->deleteTiles("src", -1, 0, 1, 0, 1);
  f.repo->deleteTiles("src", 2, 2, 1, 0, 1);
  f.repo->deleteTiles("src", 2, 0, 1, 1, 0);
  EXPECT_TRUE(log.isEmpty());
  EXPECT_EQ(f.transport()->tileDeletionCalls.size(), 2);

  MapTileRepository alone(MapServerTransport{});
  QSignalSpy aloneRetry(&alone, &MapTileRepository::signalTileRetryReady);
  // With no server to wait for, the retry signal comes within the call itself.
  alone.deleteTiles("src", 2, 0, 1, 0, 1);
  ASSERT_EQ(aloneRetry.size(), 1);
  EXPECT_EQ(aloneRetry.at(0).at(0).toString(), "src/2/");
}

}  // namespace
}  // namespace velto::map
