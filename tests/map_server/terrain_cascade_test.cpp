#include "local_http_server.h"
#include "map_test_support.h"

#include <velto/map_server/terrain_cascade.h>
#include <velto/map_server/terrain_data.h>
#include <velto/map_server/terrain_transfer.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iterator>
#include <thread>

namespace velto::map_server {
namespace {

using velto::map::test::LocalHttpServer;
using velto::map::test::RecordedRequest;
using velto::map::test::Reply;
using velto::map::test::ReplyGate;

const QString kCascadeDataset = QStringLiteral("copernicus-glo30");
const TerrainTileAddress kCascadeAddress{12, 2140, 1434};

QByteArray cascadeTileBytes(const TerrainTileAddress& address, const QString& dataset = kCascadeDataset) {
  map::test::TerrainTileSpec spec;
  spec.dataset = dataset.toLatin1();
  spec.zoom = std::uint8_t(address.z);
  spec.x = address.x;
  spec.y = address.y;
  spec.datum = 3;
  for (int i = 0; i < 4225; ++i) {
    spec.samples[std::size_t(i)] = std::uint16_t(1000 + i / 65);
  }
  return map::test::encodeTerrainTile(spec);
}

QByteArray cascadeInstance() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
}

TEST(TerrainCascadeReplyTest, ClassificationTable) {
  const QByteArray tile = cascadeTileBytes(kCascadeAddress);
  const QByteArray compressed = compressTerrainTileForTransfer(tile).value_or(QByteArray());
  ASSERT_FALSE(compressed.isEmpty());
  const QByteArray id = cascadeInstance();
  const QString incompatible =
      QStringLiteral("MAP upstream 'up' returned an incompatible terrain representation");
  const auto ok = [&](QByteArray body = {}) {
    TerrainUpstreamReply reply;
    reply.httpStatus = 200;
    reply.instanceId = id;
    reply.revision = "2";
    reply.contentType = "Application/VND.velto.terrain; charset=binary";
    reply.body = body.isEmpty() ? tile : body;
    reply.contentLength = QByteArray::number(reply.body.size());
    return reply;
  };
  using Outcome = TerrainUpstreamOutcome;
  struct Case {
    const char* name;
    TerrainUpstreamReply reply;
    bool poor;
    Outcome outcome;
    QString message;
    bool busy = false;
    int retry = 1;
  };
  std::vector<Case> cases;
  {
    TerrainUpstreamReply r;
    r.networkErrorText = "Connection refused";
    cases.push_back({"no answer", r, false, Outcome::Unreachable,
                     "MAP upstream 'up' is unreachable: Connection refused"});
    r = {};
    r.httpStatus = 503;
    r.upstreamStatus = "busy";
    cases.push_back({"503 busy without identity", r, false, Outcome::Unreachable,
                     "MAP upstream 'up' returned HTTP 503 without MAP identity"});
    r.instanceId = id;
    cases.push_back({"503 busy with identity", r, false, Outcome::Failed, "MAP upstream 'up' is busy", true});
    r.upstreamStatus = "Busy";
    cases.push_back(
        {"busy is case-sensitive", r, false, Outcome::Failed, "MAP upstream 'up' returned HTTP 503"});
    r = {};
    r.httpStatus = 404;
    cases.push_back({"404", r, false, Outcome::Failed, "MAP upstream 'up' returned HTTP 404"});
    for (const auto& [text, seconds] :
         std::vector<std::pair<QByteArray, int>>{{"", 1}, {"0", 1}, {"3", 3}, {"30", 5}, {"soon", 1}}) {
      r = {};
      r.httpStatus = 202;
      r.retryAfter = text;
      cases.push_back({"202", r, false, Outcome::Accepted, {}, false, seconds});
    }
    r = ok();
    r.networkError = true;
    cases.push_back({"200 aborted", r, false, Outcome::Failed, "MAP upstream 'up' returned HTTP 200"});
  }
  cases.push_back({"plain tile", ok(), false, Outcome::Tile, {}});
  {
    TerrainUpstreamReply r = ok();
    r.contentType = "application/octet-stream";
    cases.push_back({"media type", r, false, Outcome::Failed, incompatible});
    r = ok();
    r.revision = "1";
    cases.push_back({"revision", r, false, Outcome::Failed, incompatible});
    r = ok();
    r.contentEncoding = "gzip";
    cases.push_back({"encoding", r, true, Outcome::Failed, incompatible});
    r = ok();
    r.contentLength = "12";
    cases.push_back({"length", r, false, Outcome::Failed, incompatible});
    r = ok(QByteArray(int(maximumCompressedTerrainTileBytes()) + 1, 'x'));
    cases.push_back({"size", r, false, Outcome::Failed, incompatible});
    r = ok(compressed);
    r.contentEncoding = "zstd";
    cases.push_back({"zstd without poor mode", r, false, Outcome::Failed, incompatible});
    cases.push_back({"zstd in poor mode", r, true, Outcome::Tile, {}});
    r = ok(compressed.left(compressed.size() - 3));
    r.contentEncoding = "zstd";
    QString error;
    EXPECT_FALSE(decompressTerrainTileFromTransfer(r.body, &error));
    cases.push_back({"zstd cut short", r, true, Outcome::Failed, "MAP upstream 'up': " + error});
    r = ok(tile + QByteArray(8643 - tile.size(), '\0'));
    cases.push_back(
        {"oversized", r, false, Outcome::Failed, "MAP upstream returned oversized canonical terrain"});
    r = ok(cascadeTileBytes({13, 2140, 1434}));
    cases.push_back(
        {"other zoom", r, false, Outcome::Failed, "MAP upstream 'up' returned invalid terrain data: "});
    r = ok(cascadeTileBytes(kCascadeAddress, QStringLiteral("other-dem")));
    cases.push_back(
        {"other dataset", r, false, Outcome::Failed, "MAP upstream 'up' returned invalid terrain data: "});
    QByteArray bad = tile;
    bad[200] = char(bad[200] ^ 0x5a);
    r = ok(bad);
    QString crc;
    EXPECT_FALSE(decodeTerrainTile(bad, &crc));
    cases.push_back(
        {"bad CRC", r, false, Outcome::Failed, "MAP upstream 'up' returned invalid terrain data: " + crc});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TerrainUpstreamVerdict v =
        classifyTerrainUpstreamReply(QStringLiteral("up"), c.reply, kCascadeDataset, kCascadeAddress, c.poor);
    EXPECT_EQ(v.outcome, c.outcome);
    EXPECT_EQ(v.message.toStdString(), c.message.toStdString());
    EXPECT_EQ(v.busy, c.busy);
    if (c.outcome == Outcome::Accepted) {
      EXPECT_EQ(v.retryAfterSeconds, c.retry);
    }
    if (c.outcome == Outcome::Tile) {
      EXPECT_EQ(v.tile, tile);
    }
  }
  EXPECT_EQ(terrainUpstreamTilePath(kCascadeDataset, kCascadeAddress),
            "/terrain/v1/copernicus-glo30/12/2140/1434.velterrain");
}

// A second terrain store behind a loopback front end, answering as an upstream map server would;
// its replies can be scripted per request.
class TerrainCascadeTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(upstreamRoot.isValid());
    ASSERT_TRUE(localRoot.isValid());
    TerrainData::Config config;
    config.cacheDirectory = upstreamRoot.path();
    upstreamStore = std::make_unique<TerrainData>(config);
    ASSERT_TRUE(upstreamStore->initialize());
    server = std::make_unique<LocalHttpServer>([this](const RecordedRequest& request) {
      if (script) {
        if (std::optional<Reply> scripted = script(request)) {
          return *scripted;
        }
      }
      return frontEnd(request);
    });
  }

  Reply frontEnd(const RecordedRequest& request) const {
    const QStringList parts = QString::fromStdString(request.path).split(u'/', Qt::SkipEmptyParts);
    if (parts.size() != 6 || !parts[5].endsWith(QLatin1String(".velterrain"))) {
      return Reply{400, "bad", "text/plain"};
    }
    const TerrainTileAddress address{parts[3].toInt(), parts[4].toUInt(), parts[5].chopped(11).toUInt()};
    const TerrainTileLookupResult found = upstreamStore->terrainTile(parts[2], address, false);
    if (found.status != TerrainTileLookupStatus::Ready) {
      return Reply{404, "no tile", "text/plain", {{"X-VELTO-Instance", upstreamId.toStdString()}}};
    }
    std::map<std::string, std::string> headers{{"X-VELTO-Instance", upstreamId.toStdString()},
                                               {"X-VELTO-Terrain-Revision", "2"}};
    QByteArray body = found.data;
    if (request.header("accept-encoding") == "zstd") {
      body = compressTerrainTileForTransfer(found.data).value_or(found.data);
      headers["Content-Encoding"] = "zstd";
    }
    return Reply{200, body.toStdString(), "application/vnd.velto.terrain", headers};
  }

  void seedUpstream(const TerrainTileAddress& address) {
    const QString path = upstreamStore->normalizedTilePath(kCascadeDataset, address);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    upstreamTile = cascadeTileBytes(address);
    ASSERT_EQ(file.write(upstreamTile), upstreamTile.size());
  }

  MapCascadeUpstream upstream(const QString& name, int port) const {
    MapCascadeUpstream u;
    u.name = name;
    u.url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    u.apiKey = "key-" + name.toLatin1();
    return u;
  }

  TerrainData& local(const MapCascadeConfig& cascade) {
    TerrainData::Config config;
    config.cacheDirectory = localRoot.path();
    TerrainData::Durations durations;
    durations.cascadeRetrySecondMs = retrySecondMs;
    durations.cascadeDeliveryLimitMs = deliveryLimitMs;
    durations.cascadeClockMs = cascadeClock;
    durations.cascadeSleepMs = cascadeSleep;
    store = std::make_unique<TerrainData>(config, std::vector<std::unique_ptr<TerrainProvider>>{}, durations);
    EXPECT_TRUE(store->initialize());
    store->setCascadeInstanceId(ownId);
    store->setCascadeConfig(cascade);
    return *store;
  }

  // Fetches run on a thread of their own, as in the transport's pool: the thread's network
  // managers, and their kept-alive connections, end with it instead of holding the loopback server
  // open.
  static void onFetchThread(const std::function<void()>& body) { std::thread(body).join(); }

  MapCascadeConfig oneUpstream() const {
    return MapCascadeConfig{{upstream("up", server->port())}, true, false, 75};
  }

  QTemporaryDir upstreamRoot;
  QTemporaryDir localRoot;
  std::unique_ptr<TerrainData> upstreamStore;
  std::unique_ptr<TerrainData> store;
  std::unique_ptr<LocalHttpServer> server;
  std::function<std::optional<Reply>(const RecordedRequest&)> script;
  QByteArray upstreamTile;
  const QByteArray upstreamId = cascadeInstance();
  const QByteArray ownId = cascadeInstance();
  int retrySecondMs = 20;
  int deliveryLimitMs = 60000;
  std::function<std::int64_t()> cascadeClock;      // empty: the machine's
  std::function<void(std::int64_t)> cascadeSleep;  // empty: the thread sleeps
};

TEST_F(TerrainCascadeTest, AMissingTileIsFilledFromTheUpstreamPlainOrCompressed) {
  onFetchThread([&] {
    seedUpstream(kCascadeAddress);
    for (const bool poor : {false, true}) {
      SCOPED_TRACE(poor ? "poor internet" : "plain");
      MapCascadeConfig cascade = oneUpstream();
      cascade.poorInternetMode = poor;
      TerrainData& s = local(cascade);
      QFile::remove(s.normalizedTilePath(kCascadeDataset, kCascadeAddress));
      const std::size_t before = server->requests().size();
      const TerrainTileLookupResult result = s.terrainTile(kCascadeDataset, kCascadeAddress, true);
      ASSERT_EQ(result.status, TerrainTileLookupStatus::Ready) << result.message.toStdString();
      EXPECT_EQ(result.data, upstreamTile);
      const std::vector<RecordedRequest> requests = server->requests();
      ASSERT_EQ(requests.size(), before + 1);
      const RecordedRequest& r = requests.back();
      EXPECT_EQ(r.path, "/terrain/v1/copernicus-glo30/12/2140/1434.velterrain");
      EXPECT_EQ(r.header("accept"), "application/vnd.velto.terrain");
      EXPECT_EQ(r.header("accept-encoding"), poor ? "zstd" : "identity");
      EXPECT_EQ(r.header("x-velto-cascade-visited"), ownId.toStdString());
      EXPECT_EQ(r.header("x-velto-tile-delivery"), "cache-first");
      EXPECT_EQ(r.header("x-api-key"), "key-up");
      EXPECT_EQ(s.cascadeUpstreamHealth().value("up").instanceId, upstreamId);
      // Now cached: no further request.
      EXPECT_EQ(s.terrainTile(kCascadeDataset, kCascadeAddress, true).status, TerrainTileLookupStatus::Ready);
      EXPECT_EQ(server->requests().size(), before + 1);
    }
  });
}

TEST_F(TerrainCascadeTest, TracesSkipVisitedUpstreamsAndTheVisitedHeaderGrows) {
  onFetchThread([&] {
    seedUpstream(kCascadeAddress);
    TerrainData& s = local(oneUpstream());
    const QByteArray caller = cascadeInstance();
    bool busy = true;
    EXPECT_EQ(s.fetchNormalizedFromUpstreams(kCascadeDataset, kCascadeAddress, nullptr, caller, &busy).status,
              TerrainProviderFetchStatus::Ready);
    EXPECT_FALSE(busy);
    EXPECT_EQ(server->requests().back().header("x-velto-cascade-visited"),
              (caller + ',' + ownId).toStdString());
    // The upstream has answered with its id: a trace holding that id skips it without a request.
    EXPECT_EQ(s.cascadeCandidates(caller + ',' + upstreamId), QStringList());
    EXPECT_EQ(s.cascadeCandidates(caller), QStringList{"up"});
    const TerrainProviderTileResult skipped = s.fetchNormalizedFromUpstreams(
        kCascadeDataset, kCascadeAddress, nullptr, caller + ',' + upstreamId, nullptr);
    EXPECT_EQ(skipped.status, TerrainProviderFetchStatus::SourceUnavailable);
    EXPECT_TRUE(skipped.message.isEmpty());
    EXPECT_EQ(server->requests().size(), 1u);
    // A tunnel that is down is skipped alike.
    MapCascadeConfig tunnel = oneUpstream();
    tunnel.upstreams[0].wireGuardProfileId = QStringLiteral("wg");
    s.setCascadeConfig(tunnel);
    EXPECT_EQ(s.cascadeCandidates({}), QStringList());
    EXPECT_EQ(s.fetchNormalizedFromUpstreams(kCascadeDataset, kCascadeAddress, nullptr, {}, nullptr).status,
              TerrainProviderFetchStatus::SourceUnavailable);
    EXPECT_EQ(server->requests().size(), 1u);
  });
}

TEST_F(TerrainCascadeTest, AnUnreachableUpstreamCoolsDownAndTheNextIsAsked) {
  onFetchThread([&] {
    seedUpstream(kCascadeAddress);
    int closedPort = 0;
    {
      LocalHttpServer gone([](const RecordedRequest&) { return Reply{}; });
      closedPort = gone.port();
    }
    MapCascadeConfig cascade{{upstream("dead", closedPort), upstream("up", server->port())}, true, false, 75};
    TerrainData& s = local(cascade);
    EXPECT_EQ(s.fetchNormalizedFromUpstreams(kCascadeDataset, kCascadeAddress, nullptr, {}, nullptr).status,
              TerrainProviderFetchStatus::Ready);
    const CascadeUpstreamState dead = s.cascadeUpstreamHealth().value("dead");
    EXPECT_EQ(dead.consecutiveFailures, 1);  // one attempt, one record
    EXPECT_TRUE(dead.lastError.startsWith("MAP upstream 'dead' is unreachable: "));
    // Cooling down: skipped without a message; the second upstream answers alone.
    QFile::remove(s.normalizedTilePath(kCascadeDataset, kCascadeAddress));
    const TerrainProviderTileResult again =
        s.fetchNormalizedFromUpstreams(kCascadeDataset, kCascadeAddress, nullptr, {}, nullptr);
    EXPECT_EQ(again.status, TerrainProviderFetchStatus::Ready);
    EXPECT_EQ(s.cascadeUpstreamHealth().value("dead").consecutiveFailures, 1);
    EXPECT_EQ(server->requests().size(), 2u);
  });
}

TEST_F(TerrainCascadeTest, AcceptedRequestsAreRetriedAfterTheirWaitUntilTheDeliveryLimit) {
  onFetchThread([&] {
    seedUpstream(kCascadeAddress);
    struct Case {
      const char* retryAfter;  // nullptr: no header
      int units;
    };
    for (const Case& c : {Case{nullptr, 1}, Case{"0", 1}, Case{"3", 3}, Case{"30", 5}}) {
      SCOPED_TRACE(c.retryAfter ? c.retryAfter : "absent");
      std::atomic<int> accepted{0};
      script = [&](const RecordedRequest&) -> std::optional<Reply> {
        if (accepted.fetch_add(1) >= 2) {
          return std::nullopt;
        }
        Reply r{202, "", "", {{"X-VELTO-Instance", upstreamId.toStdString()}}};
        if (c.retryAfter != nullptr) {
          r.headers["Retry-After"] = c.retryAfter;
        }
        return r;
      };
      retrySecondMs = 40;
      // The cascade's time passes only in its waits: the clock stands between them.
      std::atomic<std::int64_t> now{0};
      cascadeClock = [&now] { return now.load(); };
      cascadeSleep = [&now](std::int64_t ms) { now += ms; };
      TerrainData& s = local(oneUpstream());
      QFile::remove(s.normalizedTilePath(kCascadeDataset, kCascadeAddress));
      EXPECT_EQ(s.fetchNormalizedFromUpstreams(kCascadeDataset, kCascadeAddress, nullptr, {}, nullptr).status,
                TerrainProviderFetchStatus::Ready);
      EXPECT_GE(now.load(), 2 * c.units * retrySecondMs);
      EXPECT_EQ(accepted.load(), 3);
      // Health is recorded once per attempt: every answer carried the id, none was a failure.
      EXPECT_EQ(s.cascadeUpstreamHealth().value("up").consecutiveFailures, 0);
    }
    script = [&](const RecordedRequest&) -> std::optional<Reply> {
      return Reply{202, "", "", {{"Retry-After", "1"}, {"X-VELTO-Instance", upstreamId.toStdString()}}};
    };
    retrySecondMs = 10;
    deliveryLimitMs = 100;
    cascadeClock = {};
    cascadeSleep = {};
    TerrainData& s = local(oneUpstream());
    QFile::remove(s.normalizedTilePath(kCascadeDataset, kCascadeAddress));
    const TerrainProviderTileResult late =
        s.fetchNormalizedFromUpstreams(kCascadeDataset, kCascadeAddress, nullptr, {}, nullptr);
    EXPECT_EQ(late.status, TerrainProviderFetchStatus::NetworkError);
    EXPECT_EQ(late.message, "MAP upstream 'up' did not deliver the terrain tile within 0 s");
  });
}

// Cancelled while the upstream still holds its reply, and once a 202's wait has begun on a clock
// that stands still: the fetch ends as cancelled, without the reply, before anything else could
// have ended the wait, and without asking again.
TEST_F(TerrainCascadeTest, CancellationEndsAStalledReplyAndA202Wait) {
  onFetchThread([&] {
    struct Case {
      const char* name;
      Reply reply;
      bool stall;
    };
    const Case cases[] = {
        {"stalled reply", Reply{404, "", "", {}}, true},
        {"202 wait",
         Reply{202, "", "", {{"Retry-After", "5"}, {"X-VELTO-Instance", upstreamId.toStdString()}}}, false},
    };
    // One script and one gate per case for the whole test: the server's thread may still be
    // answering a case the fetch has given up.
    ReplyGate gates[std::size(cases)];
    std::atomic<int> asked[std::size(cases)] = {};
    std::atomic<std::size_t> current{0};
    script = [&](const RecordedRequest&) -> std::optional<Reply> {
      const std::size_t at = current;
      asked[at].fetch_add(1);
      if (cases[at].stall) {
        gates[at].hold();
      }
      return cases[at].reply;
    };
    std::atomic<std::int64_t> now{0};
    cascadeClock = [&now] { return now.load(); };
    retrySecondMs = 1000;
    for (std::size_t at = 0; at < std::size(cases); ++at) {
      const Case& c = cases[at];
      SCOPED_TRACE(c.name);
      current = at;
      TerrainData& s = local(oneUpstream());
      std::atomic<bool> returned{false};
      bool endedByCancellation = false;
      // Cancels once the upstream holds the request, or once the 202 has been read and its wait
      // begun. Only when the fetch has not returned a while after does the clock move on, so that
      // a wait that ignores the cancellation fails the test instead of hanging it.
      std::thread canceller([&] {
        const auto waitFor = [](const std::function<bool()>& condition) {
          for (int i = 0; i < 60000 && !condition(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        };
        waitFor([&] {
          return c.stall ? gates[at].reached() > 0 : asked[at] > 0 && s.upstreamActivity().first == 0;
        });
        s.cancelUpstreamDownloads();
        waitFor([&] { return returned.load(); });
        endedByCancellation = returned;
        now += 3600 * 1000;
      });
      const TerrainProviderTileResult result =
          s.fetchNormalizedFromUpstreams(kCascadeDataset, kCascadeAddress, nullptr, {}, nullptr);
      returned = true;
      canceller.join();
      EXPECT_EQ(result.status, TerrainProviderFetchStatus::Cancelled);
      EXPECT_EQ(result.message, "Terrain cascade canceled");
      EXPECT_TRUE(endedByCancellation) << "the fetch went on until its wait ended";
      EXPECT_EQ(gates[at].passed(), 0) << "the fetch waited for the held reply";
      EXPECT_EQ(asked[at].load(), 1);
      gates[at].open();
    }
  });
}

TEST_F(TerrainCascadeTest, BusyNotFoundAndStorageFailures) {
  // Outlives the fetch thread, whose kept-alive connection it would otherwise wait for.
  LocalHttpServer second([&](const RecordedRequest& r) { return frontEnd(r); });
  onFetchThread([&] {
    seedUpstream(kCascadeAddress);
    MapCascadeConfig cascade{
        {upstream("up", server->port()), upstream("second", second.port())}, true, false, 75};

    // Busy with an identity: flagged, and the second upstream still asked.
    script = [&](const RecordedRequest&) -> std::optional<Reply> {
      return Reply{
          503, "", "", {{"X-VELTO-Upstream-Status", "busy"}, {"X-VELTO-Instance", upstreamId.toStdString()}}};
    };
    TerrainData& s = local(cascade);
    bool busy = false;
    EXPECT_EQ(s.fetchNormalizedFromUpstreams(kCascadeDataset, {12, 1, 1}, nullptr, {}, &busy).status,
              TerrainProviderFetchStatus::NetworkError);
    EXPECT_TRUE(busy);
    EXPECT_EQ(second.requests().size(), 1u);
    EXPECT_EQ(s.cascadeUpstreamHealth().value("up").consecutiveFailures, 0);

    // Every asked upstream has no such tile: unavailable, also for the lookup without direct fetching.
    script = nullptr;
    cascade.allowDirectFetch = false;
    s.setCascadeConfig(cascade);
    EXPECT_EQ(s.fetchNormalizedFromUpstreams(kCascadeDataset, {12, 1, 1}, nullptr, {}, nullptr).status,
              TerrainProviderFetchStatus::SourceUnavailable);
    EXPECT_EQ(s.terrainTile(kCascadeDataset, {12, 1, 1}, true).status,
              TerrainTileLookupStatus::TileUnavailable);

    // A tile that cannot be stored ends the fetch: the second upstream is not asked.
    const QString folder = QFileInfo(s.normalizedTilePath(kCascadeDataset, kCascadeAddress)).absolutePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).absolutePath()));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const std::size_t secondBefore = second.requests().size();
    const TerrainProviderTileResult stored =
        s.fetchNormalizedFromUpstreams(kCascadeDataset, kCascadeAddress, nullptr, {}, nullptr);
    EXPECT_EQ(stored.status, TerrainProviderFetchStatus::SourceReadError);
    EXPECT_FALSE(stored.message.isEmpty());
    EXPECT_EQ(second.requests().size(), secondBefore);
  });
}

TEST_F(TerrainCascadeTest, AcquisitionFetchesTheTileFromTheUpstreamWithTheCallersTrace) {
  onFetchThread([&] {
    seedUpstream(kCascadeAddress);
    TerrainData& s = local(oneUpstream());
    EXPECT_TRUE(s.tileNeedsRemoteAcquisition(kCascadeDataset, kCascadeAddress));
    const QByteArray caller = cascadeInstance();
    const TerrainProviderTileResult acquired = s.acquireTileSources(
        kCascadeDataset, kCascadeAddress, std::make_shared<std::atomic_bool>(false), caller);
    EXPECT_EQ(acquired.status, TerrainProviderFetchStatus::Ready);
    EXPECT_EQ(server->requests().back().header("x-velto-cascade-visited"),
              (caller + ',' + ownId).toStdString());
    EXPECT_FALSE(s.tileNeedsRemoteAcquisition(kCascadeDataset, kCascadeAddress));
    EXPECT_EQ(s.readNormalizedTile(kCascadeDataset, kCascadeAddress).data, upstreamTile);
    // A set cancel flag stops it before any request.
    QFile::remove(s.normalizedTilePath(kCascadeDataset, kCascadeAddress));
    const std::size_t before = server->requests().size();
    EXPECT_EQ(
        s.acquireTileSources(kCascadeDataset, kCascadeAddress, std::make_shared<std::atomic_bool>(true), {})
            .status,
        TerrainProviderFetchStatus::Cancelled);
    EXPECT_EQ(server->requests().size(), before);
  });
}

TEST_F(TerrainCascadeTest, OnlyUpstreamOrDirectFetchChangesCancelAndForgetHealth) {
  onFetchThread([&] {
    seedUpstream(kCascadeAddress);
    MapCascadeConfig cascade = oneUpstream();
    TerrainData& s = local(cascade);
    ASSERT_EQ(s.fetchNormalizedFromUpstreams(kCascadeDataset, kCascadeAddress, nullptr, {}, nullptr).status,
              TerrainProviderFetchStatus::Ready);
    const std::uint64_t generation = s.cancelGeneration();
    cascade.poorInternetMode = true;
    cascade.jpegQuality = 20;
    s.setCascadeConfig(cascade);
    EXPECT_EQ(s.cancelGeneration(), generation);
    EXPECT_TRUE(s.cascadeUpstreamHealth().contains("up"));
    EXPECT_TRUE(s.cascadeConfig().poorInternetMode);
    cascade.allowDirectFetch = false;
    s.setCascadeConfig(cascade);
    EXPECT_EQ(s.cancelGeneration(), generation + 1);
    EXPECT_TRUE(s.cascadeUpstreamHealth().isEmpty());
  });
}

}  // namespace
}  // namespace velto::map_server
