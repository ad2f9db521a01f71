#include "local_http_server.h"
#include "map_tiles_test_support.h"

#include <velto/map_server/http_client_tilefetch.h>

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <zlib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace velto::map_server {
namespace {

using Reason = TileHttpClient::RequestFailureReason;
using velto::map::test::LocalHttpServer;
using velto::map::test::RecordedRequest;
using velto::map::test::Reply;

const QByteArray kClientInstance = "abcdef01-2345-4678-89ab-cdef01234567";
const QByteArray kClientRaster = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

std::string clientPng() {
  const QByteArray png = test::tileTestPng("client");
  return png.toStdString();
}

struct ClientOutcome {
  bool finished = false;
  QByteArray data;
  bool mayStore = false;
  int reason = -1;
  QString error;
  int answers = 0;
};

TileHttpClientTimes clientShortTimes() {
  TileHttpClientTimes times;
  times.directTransferTimeoutMs = 400;
  times.cascadeTransferTimeoutMs = 300;
  times.overallTimeoutMs = 3000;
  times.directRetryDelayMs = 250;
  times.acceptedRetryBaseMs = 40;
  times.acceptedLimitMs = 600;
  return times;
}

ClientOutcome runClient(const QString& url, bool cascade,
                        const TileHttpClientTimes& times = clientShortTimes()) {
  QNetworkAccessManager manager;
  TileHttpClient client(&manager, url);
  client.setTimes(times);
  if (cascade) {
    client.configureCascade("key-1", kClientRaster, "11111111-1111-4111-8111-111111111111", true, 42);
  }
  ClientOutcome outcome;
  QObject::connect(&client, &TileHttpClient::requestFinished, [&](const QByteArray& data, bool mayStore) {
    outcome.finished = true;
    outcome.data = data;
    outcome.mayStore = mayStore;
    ++outcome.answers;
  });
  QObject::connect(&client, &TileHttpClient::requestError, [&](Reason reason, const QString& error) {
    outcome.reason = static_cast<int>(reason);
    outcome.error = error;
    ++outcome.answers;
  });
  client.get(QString());
  EXPECT_TRUE(test::tileTestWaitFor([&] { return outcome.answers > 0; }, 15000));
  // Exactly one answer: nothing more arrives afterwards.
  test::tileTestWaitFor([] { return false; }, 50);
  EXPECT_EQ(outcome.answers, 1);
  return outcome;
}

std::map<std::string, std::string> clientEcho() {
  return {{"X-VELTO-Raster-Source", kClientRaster.toStdString()}};
}

TEST(TileHttpClientTest, AnswersAndMessagesTable) {
  std::atomic<int> accepted{0};
  LocalHttpServer server([&](const RecordedRequest& request) -> Reply {
    const std::string& p = request.path;
    const auto echo = clientEcho();
    if (p == "/ok")
      return {200, clientPng(), "image/png"};
    if (p == "/ok-upper")
      return {200, clientPng(), "IMAGE/PNG; charset=x", echo};
    if (p == "/private")
      return {200, clientPng(), "image/png", {{"Cache-Control", "Private, max-age=60"}}};
    if (p == "/404")
      return {404, "missing", "text/plain"};
    if (p == "/500")
      return {500, "down", "text/plain"};
    if (p == "/503-id")
      return {503, "down", "text/plain", {{"X-VELTO-Instance", kClientInstance.toStdString()}}};
    if (p == "/html")
      return {200, "<html></html>", "text/html", echo};
    if (p == "/json")
      return {200, clientPng(), "application/json"};
    if (p == "/webp11")
      return {200, "RIFF\x01\x02\x03\x04WEB", "image/webp"};
    if (p == "/empty")
      return {200, "", "image/png", echo};
    if (p == "/no-echo")
      return {200, clientPng(), "image/png"};
    if (p == "/big")
      return {200, std::string(10485761, 'x'), "image/png"};
    if (p == "/redirect")
      return {302, "", "", {{"Location", "/ok"}}};
    if (p == "/loop")
      return {302, "", "", {{"Location", "/loop"}}};
    if (p == "/slow") {
      std::this_thread::sleep_for(std::chrono::milliseconds(900));
      return {200, clientPng(), "image/png"};
    }
    if (p == "/accepted") {
      return ++accepted <= 3 ? Reply{202, "", ""} : Reply{200, clientPng(), "image/png", echo};
    }
    if (p == "/accepted-forever")
      return {202, "", ""};
    return {500, "", ""};
  });
  const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const QString refused = QStringLiteral("http://127.0.0.1:%1/ok").arg(closed.serverPort());
  closed.close();

  struct Case {
    const char* name;
    QString url;
    bool cascade;
    int reason;       // -1: delivered
    QString message;  // prefix
    bool mayStore;
  };
  const int invalid = static_cast<int>(Reason::InvalidResponse);
  const int upstream = static_cast<int>(Reason::UpstreamError);
  const int transient = static_cast<int>(Reason::TransientError);
  const int timeout = static_cast<int>(Reason::Timeout);
  const Case cases[] = {
      {"direct tile", base + "/ok", false, -1, {}, true},
      {"cascade tile, upper-case type with parameter", base + "/ok-upper", true, -1, {}, true},
      {"private in mixed case", base + "/private", false, -1, {}, false},
      {"direct 404", base + "/404", false, upstream, {}, false},
      {"cascade 404", base + "/404", true, upstream, "MAP upstream returned HTTP 404", false},
      {"cascade 500 without instance", base + "/500", true, transient, "MAP upstream returned HTTP 500",
       false},
      {"cascade 503 with instance", base + "/503-id", true, upstream, "MAP upstream returned HTTP 503",
       false},
      {"direct refused", refused, false, upstream, {}, false},
      {"cascade refused", refused, true, transient, {}, false},
      {"html with 200", base + "/html", true, invalid, "Unexpected tile content type: text/html", false},
      {"unaccepted type", base + "/json", false, invalid, "Unexpected tile content type: application/json",
       false},
      {"11-byte webp", base + "/webp11", false, invalid,
       "Tile response is not a supported PNG, JPEG, or WebP image", false},
      {"empty body", base + "/empty", true, invalid, "Tile server returned an empty response", false},
      {"no raster-source echo", base + "/no-echo", true, invalid,
       "MAP upstream raster source/style mismatch or missing identity", false},
      {"10 MiB + 1 cut while arriving", base + "/big", false, invalid,
       "Tile response exceeds the maximum size of 10485760 bytes", false},
      {"direct 302 followed", base + "/redirect", false, -1, {}, true},
      {"cascade 302 refused", base + "/redirect", true, upstream, "MAP upstream returned HTTP 302", false},
      {"redirect loop", base + "/loop", false, upstream, {}, false},
      {"direct stall: one retry, then timeout", base + "/slow", false, timeout,
       "Tile transfer timed out after 400 ms without data", false},
      {"cascade stall: no retry", base + "/slow", true, timeout,
       "Tile transfer timed out after 300 ms without data", false},
      {"202 three times then 200", base + "/accepted", true, -1, {}, true},
      {"202 until the limit", base + "/accepted-forever", true, upstream,
       "MAP upstream did not deliver the tile within", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int slowBefore = server.count("GET", "/slow");
    const ClientOutcome outcome = runClient(c.url, c.cascade);
    EXPECT_EQ(outcome.reason, c.reason) << outcome.error.toStdString();
    EXPECT_TRUE(outcome.error.startsWith(c.message)) << outcome.error.toStdString();
    EXPECT_EQ(outcome.finished, c.reason < 0);
    if (c.reason < 0) {
      EXPECT_EQ(outcome.data.toStdString(), clientPng());
      EXPECT_EQ(outcome.mayStore, c.mayStore);
    }
    if (c.url.endsWith(QStringLiteral("/slow"))) {
      EXPECT_EQ(server.count("GET", "/slow") - slowBefore, c.cascade ? 1 : 2);
    }
  }
  EXPECT_EQ(server.count("GET", "/accepted"), 4 + server.count("GET", "/accepted-forever"));
}

// A provider on a raw socket: each connection gets the scripted bytes, then the connection stalls,
// closes or is reset. Lives on the test's thread, whose event loop the client's wait runs.
class RawReplyServer {
public:
  enum class After { Stall, Close, Reset };
  RawReplyServer(QByteArray bytes, After after) : bytes_(std::move(bytes)), after_(after) {
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++connections_;
        socket->setParent(&server_);
        if (after_ == After::Reset) {
          socket->abort();
          continue;
        }
        // Answer once the request has arrived.
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          socket->readAll();
          if (socket->property("answered").toBool()) {
            return;
          }
          socket->setProperty("answered", true);
          socket->write(bytes_);
          socket->flush();
          if (after_ == After::Close) {
            socket->disconnectFromHost();
          }
        });
      }
    });
  }
  QString url() const { return QStringLiteral("http://127.0.0.1:%1/t.png").arg(server_.serverPort()); }
  int connections() const { return connections_; }

private:
  QByteArray bytes_;
  After after_;
  QTcpServer server_;
  int connections_ = 0;
};

QByteArray rawHead(int contentLength, const QByteArray& extra = {}) {
  return "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nX-VELTO-Raster-Source: " + kClientRaster +
         "\r\nContent-Length: " + QByteArray::number(contentLength) + "\r\n" + extra + "\r\n";
}

TEST(TileHttpClientTest, BrokenTransfersTable) {
  const QByteArray png = test::tileTestPng();
  QByteArray bomb;
  {
    // 11 MiB of zeros in a gzip stream of a few kilobytes.
    const QByteArray zeros(11 * 1024 * 1024, '\0');
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    bomb.resize(qsizetype(deflateBound(&stream, uLong(zeros.size()))));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    stream.avail_in = uInt(zeros.size());
    stream.next_out = reinterpret_cast<Bytef*>(bomb.data());
    stream.avail_out = uInt(bomb.size());
    deflate(&stream, Z_FINISH);
    bomb.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
  }
  using After = RawReplyServer::After;
  struct Case {
    const char* name;
    QByteArray bytes;
    After after;
    bool cascade;
    int reason;
    const char* message;
    int connections;
  };
  const int timeout = static_cast<int>(Reason::Timeout);
  const Case cases[] = {
      {"stall after the headers, direct: one retry", rawHead(100), After::Stall, false, timeout,
       "Tile transfer timed out after 400 ms without data", 2},
      {"stall mid-body, cascade: no retry", rawHead(100) + png, After::Stall, true, timeout,
       "Tile transfer timed out after 300 ms without data", 1},
      {"body short of Content-Length, cascade", rawHead(100) + png, After::Close, true,
       static_cast<int>(Reason::InvalidResponse), "Truncated MAP upstream raster tile response", 1},
      {"body short of Content-Length, direct", rawHead(100) + png, After::Close, false,
       static_cast<int>(Reason::UpstreamError), "", 1},
      {"reset, direct", {}, After::Reset, false, static_cast<int>(Reason::UpstreamError), "", -1},
      {"reset, cascade", {}, After::Reset, true, static_cast<int>(Reason::TransientError), "", -1},
      // The network layer's decompression guard stops it before the size limit sees the bytes.
      {"gzip bomb", rawHead(int(bomb.size()), "Content-Encoding: gzip\r\n") + bomb, After::Stall, false,
       static_cast<int>(Reason::UpstreamError), "Decompression failed", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawReplyServer server(c.bytes, c.after);
    const ClientOutcome outcome = runClient(server.url(), c.cascade);
    EXPECT_EQ(outcome.reason, c.reason) << outcome.error.toStdString();
    EXPECT_TRUE(outcome.error.startsWith(QString::fromLatin1(c.message))) << outcome.error.toStdString();
    if (c.connections > 0) {
      EXPECT_EQ(server.connections(), c.connections);
    }
  }
}

TEST(TileHttpClientTest, HttpsToHttpRedirectIsRefused) {
  QTemporaryDir dir;
  std::string certificate;
  std::string key;
  ASSERT_TRUE(LocalHttpServer::writeSelfSignedCertificate(dir.path().toStdString(), &certificate, &key));
  // The test's certificate is trusted for this test only.
  const QSslConfiguration previous = QSslConfiguration::defaultConfiguration();
  QSslConfiguration trusting = previous;
  trusting.addCaCertificates(QSslCertificate::fromPath(QString::fromStdString(certificate)));
  QSslConfiguration::setDefaultConfiguration(trusting);
  LocalHttpServer plain([](const RecordedRequest&) -> Reply { return {200, clientPng(), "image/png"}; });
  const std::string target = "http://127.0.0.1:" + std::to_string(plain.port()) + "/ok";
  LocalHttpServer secure(
      [&target](const RecordedRequest& request) -> Reply {
        if (request.path == "/ok") {
          return {200, clientPng(), "image/png"};
        }
        return {302, "", "", {{"Location", target}}};
      },
      certificate, key);
  const QString base = QStringLiteral("https://127.0.0.1:%1").arg(secure.port());
  EXPECT_TRUE(runClient(base + "/ok", false).finished);  // the certificate is trusted
  const ClientOutcome outcome = runClient(base + "/down", false);
  EXPECT_EQ(outcome.reason, static_cast<int>(Reason::UpstreamError)) << outcome.error.toStdString();
  EXPECT_EQ(plain.requests().size(), 0u);
  QSslConfiguration::setDefaultConfiguration(previous);
}

TEST(TileHttpClientTest, CascadeHeadersByteForByte) {
  LocalHttpServer server([](const RecordedRequest&) -> Reply {
    return {200, clientPng(), "image/png", clientEcho()};
  });
  const QString url = QStringLiteral("http://127.0.0.1:%1/p/1/2/3.png").arg(server.port());
  // The usual times: this is about what is sent, and a loaded machine can miss the short ones.
  ASSERT_TRUE(runClient(url, true, TileHttpClientTimes{}).finished);
  ASSERT_TRUE(runClient(url, false, TileHttpClientTimes{}).finished);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  const RecordedRequest& cascade = requests[0];
  EXPECT_EQ(cascade.header("user-agent"), TileHttpClient::userAgent().toStdString());
  EXPECT_EQ(cascade.header("accept"), "*/*");
  EXPECT_EQ(cascade.header("content-type"), "application/octet-stream");
  EXPECT_EQ(cascade.header("x-velto-tile-delivery"), "cache-first");
  EXPECT_EQ(cascade.header("x-api-key"), "key-1");
  EXPECT_EQ(cascade.header("x-velto-raster-source"), kClientRaster.toStdString());
  EXPECT_EQ(cascade.header("x-velto-cascade-visited"), "11111111-1111-4111-8111-111111111111");
  EXPECT_EQ(cascade.header("x-velto-raster-transfer"), "adaptive-jpeg;quality=42");
  const RecordedRequest& direct = requests[1];
  EXPECT_EQ(direct.header("user-agent"), TileHttpClient::userAgent().toStdString());
  for (const char* name : {"x-velto-tile-delivery", "x-api-key", "x-velto-raster-source",
                           "x-velto-cascade-visited", "x-velto-raster-transfer"}) {
    EXPECT_FALSE(direct.has(name)) << name;
  }
}

TEST(TileHttpClientTest, CancelDuringARetryWaitSendsNothingMore) {
  LocalHttpServer server([](const RecordedRequest&) -> Reply { return {202, "", ""}; });
  QNetworkAccessManager manager;
  TileHttpClient client(&manager, QStringLiteral("http://127.0.0.1:%1/t").arg(server.port()));
  TileHttpClientTimes times;  // the usual transfer times: a loaded machine can miss the short ones
  times.acceptedRetryBaseMs = 300;
  client.setTimes(times);
  client.configureCascade({}, {}, {}, false, 75);
  QSignalSpy errors(&client, &TileHttpClient::requestError);
  client.get(QString());
  ASSERT_TRUE(test::tileTestWaitFor([&] { return server.count("GET", "/t") == 1; }));
  test::tileTestWaitFor([] { return false; }, 50);
  client.cancel();
  ASSERT_TRUE(test::tileTestWaitFor([&] { return errors.size() == 1; }));
  EXPECT_EQ(errors[0][0].value<Reason>(), Reason::Cancelled);
  EXPECT_EQ(errors[0][1].toString(), QStringLiteral("Tile download canceled"));
  test::tileTestWaitFor([] { return false; }, 400);
  EXPECT_EQ(server.count("GET", "/t"), 1);
  EXPECT_EQ(errors.size(), 1);
}

TEST(TileHttpClientTest, ReplyChecksAsAFunction) {
  const QByteArray png = test::tileTestPng();
  struct Case {
    const char* name;
    bool cascade;
    QByteArray body, length, echo, type;
    const char* message;
  };
  const Case cases[] = {
      {"body short of Content-Length", true, png, "999", kClientRaster, "image/png",
       "Truncated MAP upstream raster tile response"},
      {"negative Content-Length", true, png, "-1", kClientRaster, "image/png",
       "Truncated MAP upstream raster tile response"},
      {"Content-Length not a number is not checked", true, png, "abc", kClientRaster, "image/png", ""},
      {"direct requests ignore Content-Length", false, png, "999", {}, "image/png", ""},
      {"empty echo of an empty source", true, png, {}, {}, {}, ""},
      {"octet stream accepted", false, png, {}, {}, "application/octet-stream", ""},
      {"jpeg of three bytes", false, QByteArray("\xFF\xD8\xFF", 3), {}, {}, "image/jpeg", ""},
      {"webp of twelve bytes", false, QByteArray("RIFF\0\0\0\0WEBP", 12), {}, {}, "image/webp", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray expected = QByteArray(c.name).contains("empty echo") ? QByteArray() : kClientRaster;
    const TileReplyCheck check =
        checkTileReplyBody(c.cascade, c.body, c.length, c.echo, c.cascade ? expected : QByteArray(), c.type);
    EXPECT_EQ(check.message, QString::fromLatin1(c.message));
  }
}

TEST(TileHttpClientTest, LoggedUrlsLoseQueryAndFragment) {
  EXPECT_EQ(tileUrlForLog(QStringLiteral("https://h.test:8443/a/1/2.png?api_key=secret#frag")),
            QStringLiteral("https://h.test:8443/a/1/2.png"));
  EXPECT_EQ(tileUrlForLog(QStringLiteral("https://user:pw@h.test/a?k=1")),
            QStringLiteral("https://h.test/a"));
}

}  // namespace
}  // namespace velto::map_server
