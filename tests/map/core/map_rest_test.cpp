/*
 * Exercises the map networking from the bottom up against a local HTTP server: first the REST
 * client's headers, reply checks and connection pool, then the transport that maps requests to
 * routes and answers to signals, then the tile and terrain repositories on top of it, and last the
 * provider catalogue. mapServer supplies the canned replies for the lower layers, while the
 * catalogue tests bring their own handlers. Calls are asynchronous, so a test attaches its spies
 * first, issues the requests and then spins the event loop until the expected signals or recorded
 * requests are there.
 */
#include "local_http_server.h"
#include "map_test_support.h"

#include <velto/map/interface_server_map_rest.h>
#include <velto/map/map_provider_catalog.h>
#include <velto/map/map_terrain_repository.h>
#include <velto/map/map_tile_repository.h>
#include <velto/map/rest_client.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace velto::map {
namespace {

using test::LocalHttpServer;
using test::RecordedRequest;
using test::Reply;

// Captures the warnings logged while it lives.
class LogCapture {
public:
  LogCapture() {
    // Set before the handler is installed, because a message from another thread may reach the
    // handler at once and it dereferences this pointer. There is one such pointer, so two captures
    // must not overlap.
    current() = this;
    previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
      // Warnings and criticals are kept and other levels are dropped; nothing is passed on to the
      // previous handler while a capture lives.
      if (type == QtWarningMsg || type == QtCriticalMsg) {
        std::lock_guard<std::mutex> lock(current()->mutex_);
        current()->warnings_ << message;
      }
    });
  }
  ~LogCapture() {
    // The old handler goes back in before the pointer is cleared, the reverse of the constructor,
    // so that no new message is sent to a handler without an instance.
    qInstallMessageHandler(previous_);
    current() = nullptr;
  }
  QStringList warnings() {
    std::lock_guard<std::mutex> lock(mutex_);
    return warnings_;
  }
  int countStartingWith(const QString& prefix) {
    int n = 0;
    // Works on the copy returned by warnings(), so the mutex is not held here. Locking it in this
    // method as well would deadlock, since std::mutex is not recursive.
    for (const QString& w : warnings()) {
      n += w.startsWith(prefix) ? 1 : 0;
    }
    return n;
  }

private:
  // Qt takes a plain function pointer as message handler, so the lambda cannot capture this and
  // finds its instance through this static instead.
  static LogCapture*& current() {
    static LogCapture* instance = nullptr;
    return instance;
  }
  QtMessageHandler previous_ = nullptr;
  std::mutex mutex_;
  QStringList warnings_;
};

// The markup before the x's is 16 characters long and holds a newline, double spaces and a tab. A
// 512 character excerpt therefore ends inside the x's, after 496 of them, and shows whether
// whitespace is collapsed.
const std::string kHtmlError = "<html>\n  <body>\t" + std::string(600, 'x') + "</body></html>";

// The remote map server of these tests: generated imagery, terrain and catalogues.
Reply mapServer(const RecordedRequest& r) {
  // Routes are tried from top to bottom, so the DELETE routes with a prefix must stay above the
  // general DELETE answer. A path that matches nothing ends in the 404.
  const std::string& p = r.path;
  if (r.method == "GET" && p.rfind("/src/", 0) == 0) {
    // The leading slash yields an empty first part: "/src/5/1/2.png" splits into "", "src", "5",
    // "1", "2.png", which gives x = 1 from index 3 and y = 2 from index 4 once the extension is
    // cut. The colours depend on x and y, so a mixed-up tile can be detected.
    const QStringList parts = QString::fromStdString(p).split('/');
    const int x = parts.value(3).toInt();
    const int y = parts.value(4).section('.', 0, 0).toInt();
    const QByteArray png = test::encodeImage(test::generatedTileImage(x, y), "PNG");
    return {200, png.toStdString(), "image/png"};
  }
  if (r.method == "GET" && p.rfind("/terrain/v1/datasets", 0) == 0) {
    return {
        200,
        R"({"default_dataset":"dem-a","datasets":[{"dataset":"dem-a","nominal_resolution_m":30,"vertical_datum":"egm96","minimum_zoom":0,"maximum_zoom":14,"tile_grid_size":65}]})",
        "application/json"};
  }
  if (r.method == "GET" && p.rfind("/terrain/v1/dem-a/", 0) == 0) {
    const QStringList parts = QString::fromStdString(p).split('/');
    test::TerrainTileSpec spec;
    spec.zoom = std::uint8_t(parts.value(4).toInt());
    spec.x = parts.value(5).toUInt();
    spec.y = parts.value(6).section('.', 0, 0).toUInt();
    // 4225 is 65 * 65, matching the tile_grid_size of 65 announced in the dataset list.
    spec.samples.assign(4225, 40);  // 40 * 0.5 - 10 = 10 m
    return {200, test::encodeTerrainTile(spec).toStdString(), "application/vnd.velto.terrain; v=1"};
  }
  if (p == "/upstream/v1/activity") {
    // The negative queue length and the missing terrain "queued" are deliberate: both have to
    // arrive as 0 in the transport test.
    return {200, R"({"map_tiles":{"active":3,"queued":-2},"terrain":{"active":1}})", "application/json"};
  }
  if (r.method == "DELETE" && p.rfind("/terrain/v1/cache/", 0) == 0) {
    // The padding around the number checks that the count is parsed after trimming; the source
    // route below answers with a word instead, for the case without a usable count.
    return {200, " 42\n", "text/plain"};
  }
  if (r.method == "DELETE" && p.rfind("/terrain/v1/source/", 0) == 0) {
    return {200, "many", "text/plain"};
  }
  if (r.method == "DELETE") {
    return {200, "deleted", "text/plain"};
  }
  if (p == "/html500") {
    return {500, kHtmlError, "text/html"};
  }
  if (p == "/html-tile") {
    return {200, "<p>  no\n tile </p>", "text/html; charset=UTF-8"};
  }
  if (p == "/caps-tile") {
    return {200, "bytes", "IMAGE/PNG"};
  }
  if (p == "/bare-tile") {
    return {200, "", ""};  // the server adds text/plain to any body without a type
  }
  if (p == "/octet") {
    return {200, "bytes", "application/octet-stream"};
  }
  if (p == "/empty-tile") {
    return {200, "", "image/png"};
  }
  if (p == "/cancelled") {
    return {503, "Upstream Download CANCELED by user", "text/plain"};
  }
  return {404, "missing", "text/plain"};
}

QString baseUrl(const LocalHttpServer& server) {
  return QStringLiteral("http://127.0.0.1:%1").arg(server.port());
}

MapServerRestConfiguration configuration(const LocalHttpServer& server, QByteArray key = "read-key") {
  // The spaces and the extra slashes must be stripped by whoever takes this configuration,
  // otherwise the recorded paths would not match. NoProxy keeps a system proxy from intercepting
  // the loopback requests.
  return {"  " + baseUrl(server) + "// ", std::move(key), "delete-key",
          QNetworkProxy(QNetworkProxy::NoProxy)};
}

int unusedPort() {
  QTcpServer probe;
  // Port 0 lets the system pick a free port. Once the listener is gone a connection to it is
  // refused, provided no other process takes the port in between.
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();  // closed again when probe goes
}

TEST(RESTClient, RequestsCarryTheirHeadersAndKeys) {
  LocalHttpServer server(mapServer);
  RESTClient client(configuration(server).baseUrl, "read-key", "delete-key", nullptr,
                    QNetworkProxy(QNetworkProxy::NoProxy));
  EXPECT_EQ(client.baseUrl(), baseUrl(server));
  // A leading slash in the path is optional and does not change the resulting URL.
  EXPECT_EQ(client.createRequest("a/b?c=1", {}).url(), client.createRequest("/a/b?c=1", {}).url());
  EXPECT_EQ(client.createRequest("a/b", {}).url().toString(), baseUrl(server) + "/a/b");
  QSignalSpy tiles(&client, &RESTClient::requestFinishedTile);
  QSignalSpy control(&client, &RESTClient::requestFinishedControl);
  QSignalSpy deleted(&client, &RESTClient::requestFinishedDelete);
  QSignalSpy deletedData(&client, &RESTClient::requestFinishedDeleteData);
  QSignalSpy generic(&client, &RESTClient::requestFinished);
  // Records the order of the two signals of one deletion. The plain signal is stored with 1000
  // added, so for id 17 the expected list 17, 1017 means that the data signal comes first.
  QList<quint64> order;
  QObject::connect(&client, &RESTClient::requestFinishedDeleteData,
                   [&order](quint64 id, const QByteArray&) { order << id; });
  QObject::connect(&client, &RESTClient::requestFinishedDelete, [&order](quint64 id) { order << id + 1000; });
  client.getTile("src/5/1/2.png", "k");
  client.getTerrainTile("/terrain/v1/dem-a/3/5/2.velterrain", "t");
  client.getControl("/upstream/v1/activity", "c");
  client.deleteControl("/upstream/v1/terrain", "d");
  client.deleteResource("/cache/src/5/3/4/7/9", 17);
  client.post("/echo", QJsonObject{{"a", 1}});
  // Six calls give six recorded requests. Two control answers are awaited because deleteControl
  // reports through the same signal as getControl.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return server.requests().size() == 6 && deleted.size() == 1 && control.size() == 2 &&
               tiles.size() == 1;
      },
      5000));
  EXPECT_EQ(order, (QList<quint64>{17, 1017}));
  EXPECT_EQ(tiles.size(), 1);
  for (const RecordedRequest& r : server.requests()) {
    EXPECT_EQ(r.header("user-agent"), "VELTO-SERVER-GUI") << r.path;
    // The key follows the method: a DELETE carries the delete key, while GET and POST carry the
    // read key.
    EXPECT_EQ(r.header("x-api-key"), r.method == "DELETE" ? "delete-key" : "read-key") << r.path;
    const std::string accept = r.header("accept");
    // The specific paths come before the general DELETE branch, because "/upstream/v1/terrain" is
    // itself a DELETE but sends a different Accept header from deleteResource.
    if (r.path == "/src/5/1/2.png") {
      EXPECT_EQ(accept, "image/*");
    } else if (r.path.rfind("/terrain/v1/dem-a", 0) == 0) {
      EXPECT_EQ(accept, "application/vnd.velto.terrain");
    } else if (r.path == "/upstream/v1/activity") {
      EXPECT_EQ(accept, "application/json, text/plain");
    } else if (r.path == "/upstream/v1/terrain") {
      EXPECT_EQ(accept, "application/json, text/plain, */*");
    } else if (r.method == "DELETE") {
      EXPECT_EQ(accept, "*/*");
    } else if (r.method == "POST") {
      EXPECT_EQ(r.header("content-type"), "application/json");
      EXPECT_NE(r.body.find("\n"), std::string::npos);  // indented JSON
    }
  }
  // A client built without keys must leave the header out altogether rather than send it empty.
  RESTClient anonymous(baseUrl(server), nullptr);
  anonymous.getControl("/upstream/v1/activity", "c");
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 7; }, 5000));
  EXPECT_FALSE(server.requests().back().has("x-api-key"));
}

// Checks which replies count as success and how the error texts are composed. Replies complete in
// no fixed order, so results are collected by key and compared once the expected number has
// arrived.
TEST(RESTClient, ReplyChecksAndErrorTexts) {
  LocalHttpServer server(mapServer);
  RESTClient client(baseUrl(server), nullptr);
  QMap<QString, QString> tileErrors;
  QStringList tilesOk;
  QObject::connect(&client, &RESTClient::requestTileError,
                   [&](const QString& k, const QString& e) { tileErrors.insert(k, e); });
  QObject::connect(&client, &RESTClient::requestFinishedTile,
                   [&](const QByteArray&, const QString& k) { tilesOk << k; });
  QMap<QString, QString> terrainErrors;
  QStringList terrainOk;
  QObject::connect(&client, &RESTClient::requestTerrainTileError,
                   [&](const QString& k, const QString& e) { terrainErrors.insert(k, e); });
  QObject::connect(&client, &RESTClient::requestFinishedTerrainTile,
                   [&](const QByteArray&, const QString& k) { terrainOk << k; });
  QStringList genericErrors;
  QObject::connect(&client, &RESTClient::requestError, [&](const QString& e) { genericErrors << e; });
  // The path doubles as the key, which lets each result be looked up by the path that caused it.
  for (const char* path : {"/html-tile", "/caps-tile", "/bare-tile", "/empty-tile", "/html500"}) {
    client.getTile(path, path);
  }
  client.getTerrainTile("/terrain/v1/dem-a/1/0/0.velterrain", "terrain");
  client.getTerrainTile("/octet", "octet");
  client.get("/html500");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return tileErrors.size() + tilesOk.size() == 5 && terrainErrors.size() + terrainOk.size() == 2 &&
               genericErrors.size() == 1;
      },
      5000));
  // Three of the five succeed: the upper-case "IMAGE/PNG" shows that the type is compared without
  // regard to case, and neither a missing type nor an empty body is an error at this level. The
  // transport above is the one that rejects an empty tile.
  EXPECT_EQ(tilesOk.size(), 3) << tilesOk.join(' ').toStdString() << " / "
                               << tileErrors.keys().join(' ').toStdString();
  EXPECT_TRUE(tilesOk.contains("/empty-tile"));
  EXPECT_TRUE(tilesOk.contains("/caps-tile"));
  EXPECT_EQ(tileErrors.value("/bare-tile").toStdString(), "");
  // The content type appears in lower case, although the server sent "charset=UTF-8", and the body
  // is quoted with its runs of whitespace reduced to single spaces.
  EXPECT_EQ(tileErrors.value("/html-tile"),
            baseUrl(server) +
                "/html-tile returned non-image content type text/html; charset=utf-8. "
                "Response: <p> no tile </p>");
  // The server sends this type with a "; v=1" parameter, so parameters must not take part in the
  // comparison.
  EXPECT_EQ(terrainOk, QStringList({"terrain"}));
  EXPECT_TRUE(
      terrainErrors.value("octet").contains("returned non-terrain content type application/octet-stream"));
  const QString http500 = genericErrors.value(0);
  EXPECT_TRUE(http500.startsWith(baseUrl(server) + "/html500: ")) << http500.toStdString();
  EXPECT_TRUE(http500.contains(" [HTTP 500] Response: <html> <body> xxx")) << http500.toStdString();
  const QString excerpt = http500.section(" Response: ", 1);
  // The body is cut to 512 characters first and simplified afterwards. In the other order the
  // excerpt would hold more x's, because the removed whitespace would no longer count towards the
  // limit.
  EXPECT_EQ(excerpt, QString::fromStdString(kHtmlError.substr(0, 512)).simplified());
  // This reply is text/html as well, yet the message must still carry the HTTP status.
  EXPECT_TRUE(tileErrors.value("/html500").contains("[HTTP 500]"));

  // Connection refused: the URL, the error string and nothing else.
  const QString refusedUrl = QStringLiteral("http://127.0.0.1:%1").arg(unusedPort());
  RESTClient refused(refusedUrl, nullptr);
  QSignalSpy refusedError(&refused, &RESTClient::requestError);
  refused.get("/x");
  ASSERT_TRUE(refusedError.wait(5000));
  const QString text = refusedError.at(0).at(0).toString();
  EXPECT_TRUE(text.startsWith(refusedUrl + "/x: ")) << text.toStdString();
  EXPECT_FALSE(text.contains("[HTTP")) << text.toStdString();
  EXPECT_FALSE(text.contains("Response:")) << text.toStdString();
}

// Ten requests over eight pool slots: the first eight take one slot each, then requests 8 and 9
// wrap around to slots 0 and 1.
TEST(RESTClient, TileGetsSpreadOverThePool) {
  LocalHttpServer server(mapServer);
  RESTClient client(baseUrl(server), nullptr);
  QSignalSpy tiles(&client, &RESTClient::requestFinishedTile);
  for (int i = 0; i < 10; ++i) {
    client.getTile(QStringLiteral("/src/1/%1/0.png").arg(i), QString::number(i));
    // Read straight after the call, before the event loop runs, so no reply can have lowered a
    // count yet. For i = 9 the slot is 9 % 8 = 1 and holds requests 1 and 9, hence 2.
    EXPECT_EQ(client.tilePoolInFlightCounts().value(i % 8), i < 8 ? 1 : 2) << i;
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return tiles.size() == 10; }, 5000));
  // Each slot has to give its count back when a reply finishes, otherwise the spreading would
  // drift over time.
  EXPECT_EQ(client.tilePoolInFlightCounts(), QList<int>(8, 0));
}

TEST(RESTClient, SelfSignedHttpsLogsTheTlsErrorsOnceThenFails) {
  QTemporaryDir dir;
  std::string certificate;
  std::string key;
  // The certificate is made by an external tool, so a machine without it skips the test instead of
  // failing it.
  if (!LocalHttpServer::writeSelfSignedCertificate(dir.path().toStdString(), &certificate, &key)) {
    GTEST_SKIP() << "openssl could not write a certificate";
  }
  LocalHttpServer server(mapServer, certificate, key);
  LogCapture log;
  RESTClient client(QStringLiteral("https://127.0.0.1:%1").arg(server.port()), nullptr);
  QSignalSpy failed(&client, &RESTClient::requestControlError);
  client.getControl("/upstream/v1/activity", "c");
  ASSERT_TRUE(failed.wait(10000));
  // The untrusted certificate has to be logged a single time and the request must then fail; the
  // errors are not ignored.
  EXPECT_EQ(log.countStartingWith("TLS errors for"), 1) << log.warnings().join('\n').toStdString();
  EXPECT_EQ(failed.at(0).at(0).toString(), "c");
}

TEST(InterfaceServerMapREST, RoutesDeduplicationAndAnswers) {
  LocalHttpServer server(mapServer);
  LogCapture log;
  InterfaceServerMapREST transport(configuration(server));
  QSignalSpy tileData(&transport, &InterfaceServerMap::signalTileDataReceived);
  QSignalSpy tileFailed(&transport, &InterfaceServerMap::signalTileFailed);
  QSignalSpy datasets(&transport, &InterfaceServerMap::signalTerrainDatasetsReceived);
  QSignalSpy mapActivity(&transport, &InterfaceServerMap::signalMapTileUpstreamActivity);
  QSignalSpy terrainActivity(&transport, &InterfaceServerMap::signalTerrainUpstreamActivity);
  QSignalSpy tilesDeleted(&transport, &InterfaceServerMap::signalTilesDeleted);
  QSignalSpy terrainDeleted(&transport, &InterfaceServerMap::signalTerrainCacheDeleted);
  QSignalSpy elevationFailed(&transport, &InterfaceServerMap::signalTerrainElevationFailed);
  QSignalSpy elevation(&transport, &InterfaceServerMap::signalTerrainElevationDataReceived);
  // The second call has the same key while the first is still in flight, so both share one GET and
  // one tileData signal. The dataset list, also asked for twice below, behaves the same way.
  transport.requestTile("/src/5/1/2.png", "src/5/1/2", 1, 2);
  transport.requestTile("/src/5/1/2.png", "src/5/1/2", 1, 2);
  transport.requestTile("/empty-tile", "empty", 0, 0);
  transport.requestTile("/cancelled", "cancelled", 0, 0);
  transport.requestTerrainDatasets();
  transport.requestTerrainDatasets();
  transport.requestMapTileUpstreamActivity();
  transport.requestTerrainUpstreamActivity();
  transport.requestTerrainElevation("/terrain/v1/elevation?latitude=1.00000000&longitude=2.00000000");
  transport.requestTerrainElevation("/second");
  // The refusal is emitted inside the call, before the event loop runs. Unlike a repeated tile, a
  // second elevation request is rejected even though its path differs.
  EXPECT_EQ(elevationFailed.size(), 1);
  EXPECT_EQ(elevationFailed.at(0).at(0).toString(), "A terrain elevation request is already in progress");
  transport.deleteTiles(5, "p", 5, 3, 4, 7, 9);
  transport.deleteTerrainCache(7, MapTerrainCacheDeletionScope::Cache, "dem-a", 2, 0, 1, 0, 1);
  transport.deleteTerrainCache(8, MapTerrainCacheDeletionScope::Source, "dem-a", 2, 0, 1, 0, 1);
  transport.cancelMapTileUpstreamDownloads();
  // Two tiles fail, the empty one and the cancelled one. The elevation total of 2 is made up of
  // the refusal above and the outcome of the first request, for which mapServer has no route.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return tileData.size() == 1 && tileFailed.size() == 2 && datasets.size() == 1 &&
               mapActivity.size() == 1 && terrainActivity.size() == 1 && tilesDeleted.size() == 1 &&
               terrainDeleted.size() == 2 && server.count("DELETE", "/upstream") == 1 &&
               elevation.size() + elevationFailed.size() == 2;
      },
      5000));
  EXPECT_EQ(server.count("GET", "/src/5/1/2.png"), 1);
  EXPECT_EQ(server.count("GET", "/terrain/v1/datasets"), 1);
  // The arguments after the request id become the path in the same order: provider, zoom and the
  // four range values. The id itself is not sent; it only comes back in the signal.
  EXPECT_EQ(server.count("DELETE", "/cache/p/5/3/4/7/9"), 1);
  EXPECT_EQ(server.count("DELETE", "/terrain/v1/cache/dem-a/2/0/1/0/1"), 1);
  EXPECT_EQ(server.count("DELETE", "/terrain/v1/source/dem-a/2/0/1/0/1"), 1);
  EXPECT_EQ(tilesDeleted.at(0).at(0).toULongLong(), 5u);
  QMap<quint64, int> counts;  // the two replies may arrive in either order
  for (const QList<QVariant>& answer : terrainDeleted) {
    counts.insert(answer.at(0).toULongLong(), answer.at(1).toInt());
  }
  // Id 7 gets the 42 parsed from " 42\n". Id 8 gets -1 because "many" is not a number: the
  // deletion still counts as done, only its count is unknown.
  EXPECT_EQ(counts, (QMap<quint64, int>{{7, 42}, {8, -1}}));
  // A queue length of -2 is raised to 0, and a missing one reads as 0 in the terrain part.
  EXPECT_EQ(mapActivity.at(0).at(0).value<MapUpstreamActivity>(), (MapUpstreamActivity{3, 0}));
  EXPECT_EQ(terrainActivity.at(0).at(0).value<MapUpstreamActivity>(), (MapUpstreamActivity{1, 0}));
  EXPECT_EQ(log.countStartingWith("Tile response is empty: empty"), 1);
  EXPECT_EQ(log.countStartingWith("Tile request failed: cancelled"), 0);  // a cancellation logs nothing
  transport.requestTile("/src/5/1/2.png", "src/5/1/2", 1, 2);             // answered: may be asked again
  // A new signal proves that the finished request gave up its key; a key left behind would swallow
  // this call as a duplicate.
  ASSERT_TRUE(tileData.wait(5000));
}

// Tile and terrain deletions share the client's delete signals, so the transport gives terrain
// deletions ids of its own from the upper half of the 64-bit range. This keeps them apart from
// small tile request ids such as the 5 used above.
TEST(InterfaceServerMapREST, TerrainDeletionIdsStartAtTwoToTheSixtyThird) {
  LocalHttpServer server(mapServer);
  InterfaceServerMapREST transport(configuration(server));
  QList<quint64> ids;
  QObject::connect(transport.client(), &RESTClient::requestFinishedDelete, [&ids](quint64 id) { ids << id; });
  QSignalSpy tilesDeleted(&transport, &InterfaceServerMap::signalTilesDeleted);
  QSignalSpy failed(&transport, &InterfaceServerMap::signalTerrainCacheDeletionFailed);
  QSignalSpy tileFailed(&transport, &InterfaceServerMap::signalTileDeletionFailed);
  transport.deleteTerrainCache(1, MapTerrainCacheDeletionScope::Cache, "dem-a", 2, 0, 1, 0, 1);
  transport.deleteTerrainCache(2, MapTerrainCacheDeletionScope::Cache, "dem-a", 2, 0, 1, 0, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ids.size() == 2; }, 5000));
  // The replies may arrive in either order.
  std::sort(ids.begin(), ids.end());
  // These are 2^63 and 2^63 + 1, not the caller's ids 1 and 2, since the spy listens to the client
  // below the transport.
  EXPECT_EQ(ids, (QList<quint64>{9223372036854775808ull, 9223372036854775809ull}));
  // A terrain deletion must not surface as a finished tile deletion.
  EXPECT_EQ(tilesDeleted.size(), 0);

  const QString refusedUrl = QStringLiteral("http://127.0.0.1:%1").arg(unusedPort());
  InterfaceServerMapREST offline({refusedUrl, {}, {}, QNetworkProxy(QNetworkProxy::NoProxy)});
  QSignalSpy offlineFailed(&offline, &InterfaceServerMap::signalTerrainCacheDeletionFailed);
  QSignalSpy offlineTileFailed(&offline, &InterfaceServerMap::signalTileDeletionFailed);
  offline.deleteTerrainCache(33, MapTerrainCacheDeletionScope::Cache, "dem-a", 2, 0, 1, 0, 1);
  ASSERT_TRUE(offlineFailed.wait(5000));
  // The internal id is translated back on failure too, so the caller sees its own 33, and the
  // error goes to the terrain signal alone.
  EXPECT_EQ(offlineFailed.at(0).at(0).toULongLong(), 33u);
  EXPECT_EQ(offlineTileFailed.size(), 0);
}

// Provider ids come from outside: they may not change which resource a DELETE addresses.
TEST(InterfaceServerMapREST, ProviderIdsStayInsideTheirPathSegment) {
  LocalHttpServer server(mapServer);
  InterfaceServerMapREST transport(configuration(server));
  QSignalSpy deleted(&transport, &InterfaceServerMap::signalTilesDeleted);
  QSignalSpy failed(&transport, &InterfaceServerMap::signalTileDeletionFailed);
  // Unescaped, the slash would add a path segment and '?' or '#' would cut the path off, so the
  // DELETE would address another resource. The dot names below are navigation steps in a URL and
  // are refused without a request.
  transport.deleteTiles(1, "a/b?c#d", 1, 0, 0, 0, 0);
  transport.deleteTiles(2, "..", 1, 0, 0, 0, 0);
  transport.deleteTiles(3, ".", 1, 0, 0, 0, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return deleted.size() == 1; }, 5000));
  EXPECT_EQ(failed.size(), 2);
  const auto requests = server.requests();
  // Three calls but one request: both dot names failed before anything was sent.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/cache/a/b?c#d/1/0/0/0/0");  // decoded by the server, still one segment
  EXPECT_EQ(server.count("DELETE", "/cache/a%2Fb"), 0);
}

TEST(MapRepositoriesOverRest, DeliverTheGeneratedPixelsAndElevations) {
  LocalHttpServer server(mapServer);
  const MapServerRestConfiguration config = configuration(server);
  // The factory holds its own copy of the configuration, and each repository calls it to get a
  // separate transport, with the given parent as its owner.
  const MapServerTransport record{
      [config](QObject* parent) { return new InterfaceServerMapREST(config, parent); }, 6, 2};
  MapTileRepository tiles(record);
  QSignalSpy available(&tiles, &MapTileRepository::signalTileAvailable);
  const auto batch = tiles.beginTileRequestBatch(nullptr, "view");
  for (int x = 0; x < 4; ++x) {
    tiles.requestTile(QStringLiteral("/src/5/%1/9.png").arg(x), QStringLiteral("src/5/%1/9").arg(x), x, 9, x,
                      batch, true);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return available.size() == 4; }, 10000));
  for (int x = 0; x < 4; ++x) {
    const QImage* image = tiles.tile(QStringLiteral("src/5/%1/9").arg(x));
    ASSERT_NE(image, nullptr);
    // The blue part is computed from both coordinates: for x = 3 it is (21 + 117) % 256 = 138. A
    // tile stored under a neighbour's key would therefore show the wrong colour.
    EXPECT_EQ(image->pixelColor(100, 100), QColor(x, 9, (x * 7 + 9 * 13) % 256));
  }

  MapTerrainRepository terrain(record);
  // The test never asks for the datasets; the repository fetches them by itself. The tile is
  // requested only after the active dataset is known.
  ASSERT_TRUE(QTest::qWaitFor([&] { return terrain.activeDataset() != nullptr; }, 5000));
  QSignalSpy terrainAvailable(&terrain, &MapTerrainRepository::signalTerrainTileAvailable);
  terrain.requestTile("dem-a", 4, 3, 7);
  ASSERT_TRUE(terrainAvailable.wait(5000));
  const MapTerrainTile* tile = terrain.tile("dem-a", 4, 3, 7);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->elevations[2000], 10.0f);
  // The address is zoom, x, y, in the order in which the request passed them.
  EXPECT_EQ(tile->address, (MapTerrainTileAddress{4, 3, 7}));
}

// ---- Provider catalogue client ----

struct CatalogServer {
  // Guards body and status, which the test changes while the server may be reading them in
  // handle().
  std::mutex mutex;
  // Three entries for three cases: one without "enabled", one with an empty id that must be
  // skipped, and one without a maximum zoom.
  std::string body =
      R"({"providers":[{"id":"a","name":"A","maximum_zoom":12},{"id":""},{"id":"b","enabled":false}]})";
  int status = 200;
  Reply handle(const RecordedRequest& r) {
    std::lock_guard<std::mutex> lock(mutex);
    if (r.method == "PUT") {
      // A PUT is acknowledged but not stored, so a refresh after a save still returns the list in
      // body. The 1000 characters on failure are longer than the excerpt expected in the error
      // text.
      return {status, status == 200 ? "{}" : std::string(1000, 'e'), "application/json"};
    }
    return {status, body, "application/json"};
  }
};

TEST(MapProviderCatalog, ReadsAndSavesTheListOverHttp) {
  CatalogServer state;
  LocalHttpServer server([&state](const RecordedRequest& r) { return state.handle(r); });
  MapProviderCatalog catalog;
  QSignalSpy errors(&catalog, &MapProviderCatalog::errorOccurred);
  catalog.refresh();
  // Without a server the error is emitted inside refresh() itself, so no waiting is needed.
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors.takeFirst().at(0).toString(), "No map server configured");
  catalog.setServer({"  " + baseUrl(server) + "/// ", {}, "unused", QNetworkProxy(QNetworkProxy::NoProxy)});
  QSignalSpy changed(&catalog, &MapProviderCatalog::catalogChanged);
  catalog.refresh();
  ASSERT_TRUE(changed.wait(5000));
  // Missing fields take defaults: the first provider is enabled, and the second gets a maximum
  // zoom of 19.
  ASSERT_EQ(catalog.providers().size(), 2);
  EXPECT_EQ(catalog.providers()[0].maximumZoom, 12);
  EXPECT_TRUE(catalog.providers()[0].enabled);
  EXPECT_FALSE(catalog.providers()[1].enabled);
  EXPECT_EQ(catalog.providers()[1].maximumZoom, 19);
  EXPECT_TRUE(catalog.serverLoaded());
  const RecordedRequest get = server.requests().at(0);
  EXPECT_EQ(get.path, "/map/v1/providers");
  EXPECT_EQ(get.header("content-type"), "application/json");
  EXPECT_FALSE(get.has("x-api-key"));

  QSignalSpy saved(&catalog, &MapProviderCatalog::providersSaved);
  catalog.saveProviders({MapProviderEntry{"x", "X", "http://t/{z}", 2, 9, false, true, "c"}});
  ASSERT_TRUE(changed.wait(5000));  // the save is followed by a refresh
  EXPECT_EQ(saved.size(), 1);
  // Index 0 was the GET of the first refresh, so the PUT is index 1 and the refresh after it index
  // 2.
  const RecordedRequest put = server.requests().at(1);
  EXPECT_EQ(put.method, "PUT");
  // QJsonObject keeps its keys sorted, so the text is alphabetical and can be compared as a whole.
  EXPECT_EQ(
      put.body,
      R"({"providers":[{"coverage":"c","enabled":false,"id":"x","maximum_zoom":9,"minimum_zoom":2,"name":"X","remote_fetch_enabled":true,"url":"http://t/{z}"}]})");

  catalog.setServer({baseUrl(server), "k", {}, QNetworkProxy(QNetworkProxy::NoProxy)});
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.status = 500;
  }
  catalog.saveProviders({});
  ASSERT_TRUE(errors.wait(5000));
  const QString failure = errors.takeFirst().at(0).toString();
  EXPECT_TRUE(failure.startsWith("Saving providers failed: ")) << failure.toStdString();
  // Of the 1000 characters in the reply 400 are quoted.
  EXPECT_TRUE(failure.endsWith(" (" + QString(400, 'e') + ")")) << failure.toStdString();
  EXPECT_EQ(server.requests().back().header("x-api-key"), "k");
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.status = 200;
    // Valid JSON, but an array instead of an object with "providers". It is reported as invalid,
    // and the two providers loaded earlier stay in place.
    state.body = "[]";
  }
  catalog.refresh();
  ASSERT_TRUE(errors.wait(5000));
  EXPECT_EQ(errors.takeFirst().at(0).toString(), "Invalid provider catalog response");
  EXPECT_EQ(catalog.providers().size(), 2);
}

TEST(MapProviderCatalog, OnlyTheLatestOfOverlappingRefreshesDecides) {
  std::atomic<int> served{0};
  LocalHttpServer server([&served](const RecordedRequest&) -> Reply {
    if (++served == 1) {  // the first refresh answers only after the second one was answered
      // Holds the first reply for at most 500 * 10 ms = 5 s until the second request has been
      // counted. The extra 200 ms then let the second reply reach the catalogue first. This relies
      // on the server running handlers in parallel.
      for (int i = 0; i < 500 && served.load() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      return {200, R"({"providers":[{"id":"old"}]})", "application/json"};
    }
    return {200, R"({"providers":[{"id":"new"}]})", "application/json"};
  });
  MapProviderCatalog catalog;
  catalog.setServer({baseUrl(server), {}, {}, QNetworkProxy(QNetworkProxy::NoProxy)});
  QSignalSpy changed(&catalog, &MapProviderCatalog::catalogChanged);
  catalog.refresh();
  // Makes sure that the first refresh is the one being held back. If both were sent at once,
  // either could be served first and the names "old" and "new" would lose their meaning.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 5000));
  catalog.refresh();
  ASSERT_TRUE(changed.wait(5000));
  QTest::qWait(500);  // the older reply arrives meanwhile and is dropped
  // A second signal here would mean that the late reply had been applied too.
  EXPECT_EQ(changed.size(), 1);
  ASSERT_EQ(catalog.providers().size(), 1);
  EXPECT_EQ(catalog.providers()[0].id, "new");
}

TEST(MapProviderCatalog, FallbackChains) {
  const QString arcgis = MapProviderCatalog::builtinId(1);
  const QString osm = MapProviderCatalog::builtinId(2);
  const QString topo = MapProviderCatalog::builtinId(3);
  const QString cyclo = MapProviderCatalog::builtinId(4);
  MapProviderCatalog catalog;
  EXPECT_TRUE(catalog.isProviderEnabled(arcgis));
  EXPECT_EQ(catalog.firstEnabledProviderId(), arcgis);
  EXPECT_EQ(catalog.maximumSourceZoom(arcgis), 17);
  // Level 18 is beyond the maximum of 17, but without a fallback the provider stays its own
  // source.
  EXPECT_EQ(catalog.sourceForZoom(arcgis, 18), arcgis);
  EXPECT_EQ(catalog.builtinProviderId(MapProvider::ById), QString());
  // The same pair is accepted further down, so the missing store is the only reason for the
  // refusal.
  EXPECT_FALSE(catalog.setFallback(arcgis, osm));  // no store yet

  QStringList stored;
  QSignalSpy fallbackChanged(&catalog, &MapProviderCatalog::fallbackChanged);
  bool storeSucceeds = true;
  // storeSucceeds is captured by reference, so changing it later makes the same store fail or
  // succeed.
  catalog.setFallbackStore({}, [&](const QString& p, const QString& f) {
    stored << p + ">" + f;
    return storeSucceeds;
  });
  EXPECT_EQ(fallbackChanged.size(), 1);
  // The attempts run in order and build on each other; the repeated arcgis to osm pair is
  // "unchanged" only because the one before it was stored.
  const struct {
    QString provider;
    QString fallback;
    bool accepted;
  } attempts[] = {
      {arcgis, arcgis, false},  // itself
      {arcgis, topo, false},    // does not reach deeper (17 -> 17)
      {"missing", osm, false}, {arcgis, "missing", false},
      {arcgis, "", true},                            // nothing stored: equal, no store call
      {arcgis, osm, true},     {arcgis, osm, true},  // unchanged
      {osm, cyclo, true},
  };
  for (const auto& a : attempts) {
    EXPECT_EQ(catalog.setFallback(a.provider, a.fallback), a.accepted)
        << a.provider.toStdString() << " > " << a.fallback.toStdString();
  }
  // Accepted does not mean stored: four attempts return true, but only the two that change
  // something reach the store.
  EXPECT_EQ(stored, QStringList({arcgis + ">" + osm, osm + ">" + cyclo}));
  // One signal came from installing the store and two from the stored changes.
  EXPECT_EQ(fallbackChanged.size(), 3);
  const struct {
    int zoom;
    QString source;
  } chain[] = {{12, arcgis}, {17, arcgis}, {18, osm}, {19, osm}, {20, cyclo}, {21, cyclo}};
  // The chain moves on when a level exceeds the current maximum: 18 is above 17 and goes to osm,
  // 20 is above 19 and goes to cyclo. Level 21 exceeds the 20 of cyclo as well, but the chain ends
  // there, so the last provider is kept.
  for (const auto& c : chain) {
    EXPECT_EQ(catalog.sourceForZoom(arcgis, c.zoom), c.source) << c.zoom;
  }
  EXPECT_EQ(catalog.maximumSourceZoom(arcgis), 20);
  int minimum = -1, maximum = -1;
  EXPECT_TRUE(catalog.sourceZoomRange(osm, &minimum, &maximum));
  // This is the provider's own range. osm falls back to cyclo by now, yet the result is 19 and not
  // the 20 that the chain reaches.
  EXPECT_EQ(maximum, 19);
  EXPECT_FALSE(catalog.sourceZoomRange("missing", &minimum, &maximum));

  storeSucceeds = false;
  EXPECT_FALSE(catalog.setFallback(arcgis, ""));
  // When the store reports failure the old fallback stays in force, so memory and store do not
  // diverge.
  EXPECT_EQ(catalog.fallback(arcgis), osm);
  storeSucceeds = true;
  EXPECT_TRUE(catalog.setFallback(arcgis, ""));  // clearing calls the store with an empty id
  EXPECT_EQ(stored.last(), arcgis + ">");
  EXPECT_EQ(catalog.sourceForZoom(arcgis, 18), arcgis);

  // A fallback with a gap in coverage is refused, and ignored by the chain when stored anyway.
  catalog.setFallbackStore({{arcgis, "gap"}}, [](const QString&, const QString&) { return true; });
  EXPECT_EQ(catalog.sourceForZoom(arcgis, 18), arcgis);
  // A level below the range has no source at all, unlike one above it, which stays with the last
  // provider of the chain.
  EXPECT_EQ(catalog.sourceForZoom(arcgis, -1), QString());
}

}  // namespace
}  // namespace velto::map
