#include <velto/app/projects_client/zofta_connection.h>

#include "local_http_server.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace velto::app {
namespace {

using map::test::LocalHttpServer;
using map::test::RecordedRequest;
using map::test::Reply;
using map::test::ReplyGate;

QUrl localUrl(int port, const QString& path = QStringLiteral("/zofta/v1/repository")) {
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
}

QNetworkRequest timedRequest(const QUrl& url, int timeoutMs = 5000) {
  QNetworkRequest request(url);
  request.setTransferTimeout(timeoutMs);
  return request;
}

std::optional<RepositoryProbeResult> verifyNow(ZoftaConnection& connection, const QNetworkRequest& request) {
  std::optional<RepositoryProbeResult> result;
  connection.verify(request, [&](const RepositoryProbeResult& r) { result = r; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
  return result;
}

Reply answer(const RecordedRequest& request) {
  if (request.path == "/missing") {
    return {404, R"({"error":"no such route"})", "application/json"};
  }
  if (request.path == "/slow") {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  }
  return {200, request.method + " " + request.body, "text/plain"};
}

// A server that holds every answer for its whole life: a result that arrives while it lives was ended
// by the client, whatever the machine's speed.
class HoldingServer {
public:
  HoldingServer() = default;
  ~HoldingServer() { gate_.open(); }
  HoldingServer(const HoldingServer&) = delete;
  HoldingServer& operator=(const HoldingServer&) = delete;

  int port() const { return server_.port(); }

private:
  ReplyGate gate_;
  LocalHttpServer server_{[this](const RecordedRequest&) {
    gate_.hold();
    return Reply{200, "late", "text/plain"};
  }};
};

TEST(ZoftaConnectionTest, DirectConnectionIsOpenAndAnswersOpenAtOnce) {
  ZoftaConnection connection(QUrl(QStringLiteral("http://127.0.0.1:1/")), QString());
  EXPECT_TRUE(connection.isOpen());
  int calls = 0;
  for (int i = 0; i < 2; ++i) {
    connection.open([&](const QString& error) {
      EXPECT_TRUE(error.isEmpty());
      ++calls;
    });
    EXPECT_EQ(calls, i + 1);  // before open returned
  }
}

TEST(ZoftaConnectionTest, MatchesEndpointAndProfileExactly) {
  const QUrl url(QStringLiteral("http://127.0.0.1:9000/zofta/v1"));
  ZoftaConnection connection(url, QStringLiteral("Tunnel-A"));
  EXPECT_TRUE(connection.matches(url, QStringLiteral("Tunnel-A")));
  EXPECT_FALSE(connection.matches(url, QStringLiteral("tunnel-a")));
  EXPECT_FALSE(
      connection.matches(QUrl(QStringLiteral("http://127.0.0.1:9000/zofta")), QStringLiteral("Tunnel-A")));
  ZoftaConnection direct(url, QString());
  EXPECT_TRUE(direct.matches(url, QString()));
}

TEST(ZoftaConnectionTest, VerifyReportsStatusBodyAndSuccess) {
  LocalHttpServer server(answer);
  ZoftaConnection connection(localUrl(server.port(), {}), QString());

  auto ok = verifyNow(connection, timedRequest(localUrl(server.port())));
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ok->succeeded);
  EXPECT_EQ(ok->httpStatus, 200);
  EXPECT_EQ(ok->body, QByteArray("GET "));

  auto missing = verifyNow(connection, timedRequest(localUrl(server.port(), "/missing")));
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->succeeded);
  EXPECT_EQ(missing->httpStatus, 404);
  EXPECT_EQ(missing->body, QByteArray(R"({"error":"no such route"})"));
}

TEST(ZoftaConnectionTest, VerifyOfASilentServerEndsAtTheTransferTimeOut) {
  HoldingServer server;  // never answers while the test runs: the result is the time-out's
  ZoftaConnection connection(localUrl(server.port(), {}), QString());
  auto result = verifyNow(connection, timedRequest(localUrl(server.port(), "/slow"), 100));
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->succeeded);
  EXPECT_EQ(result->httpStatus, 0);
  EXPECT_FALSE(result->errorString.isEmpty());
}

TEST(ZoftaConnectionTest, VerifyWithAZeroTransferTimeOutAbortsAtTheFirstTurn) {
  HoldingServer server;  // never answers while the test runs: the result is the client's own
  ZoftaConnection connection(localUrl(server.port(), {}), QString());
  auto result = verifyNow(connection, timedRequest(localUrl(server.port(), "/slow"), 0));
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->succeeded);
  EXPECT_EQ(result->httpStatus, 0);
  EXPECT_EQ(result->errorString, QStringLiteral("Operation canceled"));
}

TEST(ZoftaConnectionTest, VerifyOfARefusedConnectionFails) {
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  const int port = probe.serverPort();
  probe.close();  // nothing listens there now
  ZoftaConnection connection(localUrl(port, {}), QString());
  auto result = verifyNow(connection, timedRequest(localUrl(port)));
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->succeeded);
  EXPECT_EQ(result->httpStatus, 0);
  EXPECT_TRUE(result->body.isEmpty());
}

TEST(ZoftaConnectionTest, WriteSendsPostAsPostAndOtherVerbsUnchanged) {
  LocalHttpServer server(answer);
  ZoftaConnection connection(localUrl(server.port(), {}), QString());
  for (const QByteArray& verb :
       {QByteArray("POST"), QByteArray("PUT"), QByteArray("PATCH"), QByteArray("DELETE")}) {
    QNetworkRequest request = timedRequest(localUrl(server.port(), "/w"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = connection.write(request, verb, "{}");
    ASSERT_NE(reply, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 10000));
    EXPECT_EQ(reply->readAll(), verb + " {}");
    delete reply;
  }
}

TEST(ZoftaConnectionTest, WireGuardConnectionsFailToOpenOnceForAllWaitingCallers) {
  const QUrl url(QStringLiteral("http://10.1.2.3/zofta/v1"));
  ZoftaConnection connection(url, QStringLiteral("profile-1"));
  EXPECT_FALSE(connection.isOpen());
  QNetworkRequest request(url);
  EXPECT_EQ(connection.get(request), nullptr);
  EXPECT_EQ(connection.write(request, "POST", "{}"), nullptr);

  QStringList order;
  connection.open([&](const QString& error) { order << QStringLiteral("first:") + error; });
  connection.open([&](const QString& error) { order << QStringLiteral("second:") + error; });
  EXPECT_TRUE(order.isEmpty());  // never before open returns
  ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 2; }, 5000));
  // The id names no stored profile: the lease carries the reason.
  EXPECT_EQ(order,
            QStringList({QStringLiteral("first:No WireGuard profile is selected for this connection."),
                         QStringLiteral("second:No WireGuard profile is selected for this connection.")}));
  EXPECT_FALSE(connection.isOpen());

  std::optional<RepositoryProbeResult> probed;
  connection.verify(request, [&](const RepositoryProbeResult& r) { probed = r; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return probed.has_value(); }, 5000));
  ASSERT_TRUE(probed);
  EXPECT_EQ(probed->errorString, QStringLiteral("No WireGuard profile is selected for this connection."));
  EXPECT_FALSE(probed->succeeded);
}

TEST(ZoftaConnectionTest, ACallbackThatDestroysTheConnectionStopsTheOthers) {
  auto* connection =
      new ZoftaConnection(QUrl(QStringLiteral("http://10.1.2.3/")), QStringLiteral("profile-1"));
  int calls = 0;
  connection->open([&](const QString&) {
    ++calls;
    delete connection;
  });
  connection->open([&](const QString&) { ++calls; });
  QTest::qWait(50);
  EXPECT_EQ(calls, 1);
}

TEST(ZoftaConnectionTest, DestroyedWhileAcquiringNeverCallsBack) {
  int calls = 0;
  {
    ZoftaConnection connection(QUrl(QStringLiteral("http://10.1.2.3/")), QStringLiteral("profile-1"));
    connection.open([&](const QString&) { ++calls; });
  }
  QTest::qWait(50);
  EXPECT_EQ(calls, 0);
}

TEST(ZoftaConnectionTest, ProbeWhoseParentDiesNeverCallsBack) {
  LocalHttpServer server(answer);
  int calls = 0;
  std::optional<RepositoryProbeResult> kept;
  {
    QObject parent;
    probeRepository(timedRequest(localUrl(server.port(), "/slow")), QString(), &parent,
                    [&](const RepositoryProbeResult&) { ++calls; });
  }
  QObject survivor;
  probeRepository(timedRequest(localUrl(server.port())), QString(), &survivor,
                  [&](const RepositoryProbeResult& r) { kept = r; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return kept.has_value(); }, 10000));
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->succeeded);
  QTest::qWait(1700);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace velto::app
