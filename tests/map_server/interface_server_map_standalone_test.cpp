/*
 * Runs the standalone map transport against real sockets on the loopback interface and checks how
 * it answers tile requests, deletions and activity queries. A fixture starts a local HTTP server
 * that plays the tile provider and points the settings at it; a test may change those settings
 * before build() creates the transport from them. Tile answers come back later as signals, so the
 * tests attach a QSignalSpy first, send, then wait with tileTestWaitFor until the expected number
 * has arrived. The server's request log and the cache directory show whether an answer came from a
 * download or from disk.
 */
#include "local_http_server.h"
#include "map_tiles_test_support.h"

#include <velto/map_server/interface_server_map_standalone.h>
#include <velto/map_server/maptiles.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velto::map_server {
namespace {

using velto::map::test::LocalHttpServer;
using velto::map::test::RecordedRequest;
using velto::map::test::Reply;

const QString kTransportProviderId = QStringLiteral("61111111-2222-4333-8444-555555555555");

// The endpoint is cut into segments before percent-decoding, since a%2Fb stays one provider name,
// a/b. Empty segments are skipped, .png is removed even inside the name (my.pngmap gives mymap),
// and the zoom has to fit 32 bits: 2147483648 is one more than the largest. A path with too few
// segments fails with zoomValid still true, which lets a caller tell it from an unreadable zoom.
TEST(StandaloneEndpointTest, EndpointTable) {
  struct Case {
    const char* endpoint;
    bool ok;
    bool zoomValid;
    const char* provider;
    std::int32_t z;
  };
  const Case cases[] = {
      {"/osm/3/4/5.png", true, true, "osm", 3},   {"//osm//3", true, true, "osm", 3},
      {"/my.pngmap/3", true, true, "mymap", 3},   {"/osm.png", false, true, "", 0},
      {"/osm/x/1/2.png", false, false, "", 0},    {"/osm/2147483648/1/2.png", false, false, "", 0},
      {"/a%2Fb/7/1/1.png", true, true, "a/b", 7}, {"/osm/%33/1/1.png", true, true, "osm", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endpoint);
    QString provider;
    std::int32_t z = 0;
    bool zoomValid = true;
    EXPECT_EQ(parseStandaloneTileEndpoint(QString::fromLatin1(c.endpoint), &provider, &z, &zoomValid), c.ok);
    EXPECT_EQ(zoomValid, c.zoomValid);
    if (c.ok) {
      EXPECT_EQ(provider, QString::fromLatin1(c.provider));
      EXPECT_EQ(z, c.z);
    }
  }
}

class StandaloneTransportTest : public ::testing::Test {
protected:
  void SetUp() override {
    server = std::make_unique<LocalHttpServer>([](const RecordedRequest& request) {
      // Row 7 fails at whatever zoom and column. The size check keeps the start position from
      // wrapping below zero, and the leading slash in the compared text keeps row 17 out.
      if (request.path.size() > 6 && request.path.compare(request.path.size() - 6, 6, "/7.png") == 0) {
        return Reply{404, "no", "text/plain"};
      }
      return Reply{200, test::tileTestPng(QByteArray::fromStdString(request.path)).toStdString(),
                   "image/png"};
    });
    settings.cacheRoot = root.path();
    settings.terrainCacheRoot = root.path();
    settings.copernicusSourceUrl = QStringLiteral("http://127.0.0.1:9/");  // a closed port
    MapProvider provider;
    provider.id = kTransportProviderId;
    provider.name = QStringLiteral("Loopback");
    provider.url = QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(server->port());
    settings.providers = {provider};
  }
  // The transport goes first, while the server it talks to and the cache directory it writes to
  // still exist.
  void TearDown() override {
    transport.reset();
    server.reset();
  }
  // Left out of SetUp so that a test can still edit settings; the transport is constructed from
  // what they hold at this call.
  void build() { transport = std::make_unique<InterfaceServerMapStandalone>(settings); }
  // Column and row are fixed at 0/0 because the transport takes the tile from the x and y
  // arguments of requestTile; the endpoint supplies the provider and the zoom.
  QString endpoint(std::int32_t z) const {
    return QStringLiteral("/%1/%2/0/0.png").arg(kTransportProviderId).arg(z);
  }

  QTemporaryDir root;
  std::unique_ptr<LocalHttpServer> server;
  StandaloneMapSettings settings;
  std::unique_ptr<InterfaceServerMapStandalone> transport;
};

TEST_F(StandaloneTransportTest, EveryStatusIsAnsweredOnceByItsSignal) {
  build();
  QSignalSpy data(transport.get(), &map::InterfaceServerMap::signalTileDataReceived);
  QSignalSpy failed(transport.get(), &map::InterfaceServerMap::signalTileFailed);
  test::TileWarningCapture warnings;
  struct Case {
    const char* key;
    QString endpoint;
    std::int32_t x, y;
    bool delivered;
    const char* logged;
  };
  // Zoom 3 has 2^3 = 8 rows, 0 to 7, so row 8 is the first invalid one. Row 7 at zoom 4 is valid
  // and does reach the server, whose 404 then makes it a failed tile rather than a refused
  // request.
  const Case cases[] = {
      {"download", endpoint(3), 4, 5, true, ""},
      {"invalid row", endpoint(3), 0, 8, false, "Invalid tile request:"},
      {"unknown provider", QStringLiteral("/other/3/0/0.png"), 0, 0, false, "Invalid tile request:"},
      {"bad endpoint", QStringLiteral("/only.png"), 0, 0, false, "Invalid endpoint:"},
      {"bad zoom", QStringLiteral("/p/zz/0/0.png"), 0, 0, false, "Invalid tile zoom in endpoint:"},
      {"provider failing", endpoint(4), 0, 7, false, "Tile request failed:"},
  };
  for (const Case& c : cases) {
    transport->requestTile(c.endpoint, QString::fromLatin1(c.key), c.x, c.y);
  }
  ASSERT_TRUE(test::tileTestWaitFor(
      [&] { return data.size() + failed.size() == static_cast<qsizetype>(std::size(cases)); }));
  // The condition never holds, so this spends the full 100 ms letting a second answer to some
  // request show up before the total is checked again.
  test::tileTestWaitFor([] { return false; }, 100);
  ASSERT_EQ(data.size() + failed.size(), static_cast<qsizetype>(std::size(cases)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const auto answeredBy = [&c](const QSignalSpy& spy) {
      return std::count_if(spy.begin(), spy.end(), [&c](const QList<QVariant>& s) {
        return s[0].toString() == QLatin1String(c.key);
      });
    };
    EXPECT_EQ(answeredBy(data), c.delivered ? 1 : 0);
    EXPECT_EQ(answeredBy(failed), c.delivered ? 0 : 1);
    if (*c.logged != 0) {
      EXPECT_GE(warnings.count(QString::fromLatin1(c.logged)), 1);
    }
  }
  // The download asked for the arguments' column and row, not the endpoint's.
  EXPECT_EQ(server->count("GET", "/3/4/5.png"), 1);
}

TEST_F(StandaloneTransportTest, RefusedRequestsAreAnsweredAndFreeTheirSlots) {
  settings.cascade.allowDirectFetch = false;
  build();
  QSignalSpy failed(transport.get(), &map::InterfaceServerMap::signalTileFailed);
  // Ten requests exceed the in-flight limit of 6 that the transport record announces, so a refusal
  // that kept its slot could leave the last ones unanswered.
  for (int i = 0; i < 10; ++i) {
    transport->requestTile(endpoint(5), QStringLiteral("r%1").arg(i), i, 0);
  }
  ASSERT_TRUE(test::tileTestWaitFor([&] { return failed.size() == 10; }));
  EXPECT_EQ(server->requests().size(), 0u);
}

// Direct downloads allowed again: the transport says its sources changed only once the service
// follows them, so that the tiles asked for on that signal are downloaded.
TEST_F(StandaloneTransportTest, AllowedDirectDownloadsAreAnnouncedAndServeTheNextRequest) {
  settings.cascade.allowDirectFetch = false;
  build();
  QSignalSpy data(transport.get(), &map::InterfaceServerMap::signalTileDataReceived);
  QSignalSpy failed(transport.get(), &map::InterfaceServerMap::signalTileFailed);
  QSignalSpy changed(transport.get(), &map::InterfaceServerMap::signalTileSourcesChanged);
  transport->requestTile(endpoint(5), QStringLiteral("before"), 1, 0);
  ASSERT_TRUE(test::tileTestWaitFor([&] { return failed.size() == 1; }));
  EXPECT_TRUE(changed.isEmpty());

  MapCascadeConfig allowed = settings.cascade;
  allowed.allowDirectFetch = true;
  transport->applyCascade(allowed);
  ASSERT_TRUE(test::tileTestWaitFor([&] { return changed.size() == 1; }));
  // The same tile that was refused a moment ago: the earlier failure must not be remembered
  // against it.
  transport->requestTile(endpoint(5), QStringLiteral("after"), 1, 0);
  ASSERT_TRUE(test::tileTestWaitFor([&] { return data.size() == 1; }));
  EXPECT_EQ(data[0][0].toString(), QStringLiteral("after"));
  EXPECT_EQ(server->count("GET", "/5/1/0.png"), 1);
}

// A provider whose server closes every connection unanswered (as with no internet): the first
// failure tells the user once, and the tiles asked for next are not sent to it while it rests.
TEST_F(StandaloneTransportTest, AnUnreachableProviderIsToldOnceAndLeftAloneForAWhile) {
  QTcpServer closer;
  int connections = 0;
  QObject::connect(&closer, &QTcpServer::newConnection, [&] {
    // One newConnection signal can stand for several waiting sockets, so the queue is drained. The
    // server lives in the test's thread, hence the plain counter.
    while (QTcpSocket* socket = closer.nextPendingConnection()) {
      ++connections;
      socket->abort();
      socket->deleteLater();
    }
  });
  ASSERT_TRUE(closer.listen(QHostAddress::LocalHost));
  settings.providers[0].url = QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(closer.serverPort());
  build();
  QSignalSpy failed(transport.get(), &map::InterfaceServerMap::signalTileFailed);
  QSignalSpy unreachable(transport.get(), &map::InterfaceServerMap::signalTileSourceUnreachable);
  transport->requestTile(endpoint(5), QStringLiteral("first"), 1, 0);
  ASSERT_TRUE(test::tileTestWaitFor([&] { return failed.size() == 1 && unreachable.size() == 1; }));
  EXPECT_TRUE(unreachable[0][0].toString().contains(QStringLiteral("127.0.0.1")))
      << unreachable[0][0].toString().toStdString();
  // The network layer may connect more than once for a single request, so the number reached is
  // taken as the baseline instead of assuming 1.
  const int reached = connections;
  EXPECT_GE(reached, 1);
  // Five other columns, so the silence cannot come from a memory of the one failed tile; with the
  // first request that makes the six failures awaited below.
  for (int i = 2; i <= 6; ++i) {
    transport->requestTile(endpoint(5), QStringLiteral("next%1").arg(i), i, 0);
  }
  ASSERT_TRUE(test::tileTestWaitFor([&] { return failed.size() == 6; }));
  test::tileTestWaitFor([] { return false; }, 100);
  EXPECT_EQ(connections, reached) << "the resting server was asked again";
  EXPECT_EQ(unreachable.size(), 1);
}

TEST_F(StandaloneTransportTest, CachedTilesAnswerAfterTheTileThreadAndDeletionFetchesAgain) {
  build();
  QSignalSpy data(transport.get(), &map::InterfaceServerMap::signalTileDataReceived);
  transport->requestTile(endpoint(2), QStringLiteral("a"), 1, 1);
  ASSERT_TRUE(test::tileTestWaitFor([&] { return data.size() == 1; }));
  const QString file = root.filePath(QStringLiteral("maptiles/%1/2/1/1.png").arg(kTransportProviderId));
  // The signal alone does not prove that the file is written, and without the file the next
  // request might not be a cache hit.
  ASSERT_TRUE(test::tileTestWaitFor([&] { return QFileInfo::exists(file); }));
  transport->requestTile(endpoint(2), QStringLiteral("b"), 1, 1);
  EXPECT_EQ(data.size(), 1);  // never inside the call
  ASSERT_TRUE(test::tileTestWaitFor([&] { return data.size() == 2; }));
  EXPECT_EQ(server->count("GET", "/2/1/1.png"), 1);

  QSignalSpy deleted(transport.get(), &map::InterfaceServerMap::signalTilesDeleted);
  QSignalSpy deletionFailed(transport.get(), &map::InterfaceServerMap::signalTileDeletionFailed);
  // The numbers after the zoom are first and last column, then first and last row. Columns 2 to 1
  // run backwards, which is refused; 0 to 3 by 0 to 3 is the whole of zoom 2, and asking for it
  // again when nothing is left still succeeds.
  transport->deleteTiles(7, kTransportProviderId, 2, 2, 1, 0, 3);
  transport->deleteTiles(8, kTransportProviderId, 2, 0, 3, 0, 3);
  transport->deleteTiles(9, kTransportProviderId, 2, 0, 3, 0, 3);
  ASSERT_TRUE(test::tileTestWaitFor([&] { return deleted.size() == 2 && deletionFailed.size() == 1; }));
  EXPECT_EQ(deletionFailed[0][0].toULongLong(), 7u);
  EXPECT_EQ(deletionFailed[0][1].toString(), QStringLiteral("Invalid tile cache deletion request"));
  EXPECT_EQ(deleted[0][0].toULongLong(), 8u);
  EXPECT_FALSE(QFileInfo::exists(file));
  transport->requestTile(endpoint(2), QStringLiteral("c"), 1, 1);
  ASSERT_TRUE(test::tileTestWaitFor([&] { return data.size() == 3; }));
  EXPECT_EQ(server->count("GET", "/2/1/1.png"), 2);
}

TEST_F(StandaloneTransportTest, ActivityIsAnsweredBeforeTheCallReturns) {
  build();
  QSignalSpy tiles(transport.get(), &map::InterfaceServerMap::signalMapTileUpstreamActivity);
  QSignalSpy terrain(transport.get(), &map::InterfaceServerMap::signalTerrainUpstreamActivity);
  // No waiting before the checks: both signals have to be emitted inside the call. With no tile
  // requested, the activity equals a default-constructed one.
  transport->requestMapTileUpstreamActivity();
  EXPECT_EQ(tiles.size(), 1);
  transport->requestTerrainUpstreamActivity();
  EXPECT_EQ(terrain.size(), 1);
  EXPECT_EQ(tiles[0][0].value<map::MapUpstreamActivity>(), map::MapUpstreamActivity{});
}

TEST_F(StandaloneTransportTest, ADestroyedTransportDeliversNothing) {
  build();
  int answers = 0;
  QObject receiver;
  QObject::connect(transport.get(), &map::InterfaceServerMap::signalTileDataReceived, &receiver,
                   [&answers] { ++answers; });
  QObject::connect(transport.get(), &map::InterfaceServerMap::signalTileFailed, &receiver,
                   [&answers] { ++answers; });
  // No event loop runs between these calls and the reset, so work may still be under way when the
  // transport is destroyed. Zoom 6 has 64 columns and rows, so the deletions over 0 to 63 overlap
  // the downloads. The wait after the reset gives queued answers their chance to appear.
  for (int i = 0; i < 50; ++i) {
    transport->requestTile(endpoint(6), QStringLiteral("d%1").arg(i), i, 1);
    transport->deleteTiles(i, kTransportProviderId, 6, 0, 63, 0, 63);
  }
  transport.reset();
  test::tileTestWaitFor([] { return false; }, 200);
  EXPECT_EQ(answers, 0);
}

TEST_F(StandaloneTransportTest, ChangedProvidersFailWaitingRequests) {
  build();
  QSignalSpy failed(transport.get(), &map::InterfaceServerMap::signalTileFailed);
  QSignalSpy data(transport.get(), &map::InterfaceServerMap::signalTileDataReceived);
  // The provider moves to a port where nothing listens; a tile asked for afterwards fails.
  StandaloneMapSettings moved = settings;
  moved.providers[0].url = QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png");
  transport->applyProviders(moved);
  // A transport still using the old address would deliver this tile from the loopback server,
  // which is why data must stay empty as well.
  transport->requestTile(endpoint(9), QStringLiteral("after"), 1, 1);
  ASSERT_TRUE(test::tileTestWaitFor([&] { return failed.size() == 1; }));
  EXPECT_TRUE(data.isEmpty());
}

TEST(StandaloneTransportRecordTest, RecordBuildsIndependentTransports) {
  const map::MapServerTransport record = standaloneMapServerTransport();
  EXPECT_EQ(record.tileRequestInFlightLimit, 6);
  EXPECT_EQ(record.backgroundTileRequestInFlightLimit, 2);
  QObject parent;
  // The parent on the stack owns both transports and deletes them; their ids have to differ even
  // though one record built both.
  auto* first = qobject_cast<InterfaceServerMapStandalone*>(record.factory(&parent));
  auto* second = qobject_cast<InterfaceServerMapStandalone*>(record.factory(&parent));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->parent(), &parent);
  EXPECT_NE(first->cascadeInstanceId(), second->cascadeInstanceId());
}

}  // namespace
}  // namespace velto::map_server
