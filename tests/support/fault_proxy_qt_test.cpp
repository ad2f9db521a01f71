// The fault proxy under a Qt event loop, as the database clients' tests use it: what Qt's network
// access makes of a dropped request, a dropped reply and a cut reply.

#include "fault_proxy.h"
#include "local_http_server.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace velto::test {
namespace {

using map::test::LocalHttpServer;
using map::test::RecordedRequest;
using map::test::Reply;

struct Outcome {
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  int status = 0;
  QByteArray body;
};

Outcome exchange(QNetworkAccessManager& network, const FaultProxy& proxy, const QByteArray& method,
                 const QString& path, const QByteArray& body = {}) {
  QNetworkRequest request(QUrl(QString::fromStdString(proxy.url()) + path));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  request.setTransferTimeout(10000);
  std::unique_ptr<QNetworkReply> reply(method == "GET" ? network.get(request) : network.post(request, body));
  EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 15000));
  Outcome outcome;
  outcome.error = reply->error();
  outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  outcome.body = reply->readAll();
  return outcome;
}

class FaultProxyQtTest : public ::testing::Test {
protected:
  LocalHttpServer upstream{[](const RecordedRequest& request) {
    return Reply{200, R"({"seen":")" + request.method + " " + request.path + R"("})", "application/json"};
  }};
  FaultProxy proxy{upstream.port()};
  QNetworkAccessManager network;
};

TEST_F(FaultProxyQtTest, ForwardsOverOneKeptAliveConnection) {
  for (int i = 0; i < 2; ++i) {
    const Outcome outcome = exchange(network, proxy, "POST", "/zofta/v1/drafts?limit=2", R"({"a":1})");
    EXPECT_EQ(outcome.error, QNetworkReply::NoError);
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(outcome.body, R"({"seen":"POST /zofta/v1/drafts"})");
  }
  const std::vector<ProxiedRequest> forwarded = proxy.forwarded();
  ASSERT_EQ(forwarded.size(), 2u);
  EXPECT_EQ(forwarded[0].target, "/zofta/v1/drafts?limit=2");
  EXPECT_EQ(forwarded[1].body, R"({"a":1})");
  EXPECT_EQ(forwarded[1].connection, forwarded[0].connection);
}

struct LossCase {
  const char* name;
  FaultRule rule;
  bool reachesUpstream;
  bool repeatedByQt;  // Qt may send the request again by itself
  int status;         // the HTTP status Qt reports with its error
};

TEST_F(FaultProxyQtTest, LostRepliesReachQtAsRemoteCloses) {
  const auto raw = [](FaultRule rule, const char* bytes) {
    rule.rawReply = bytes;
    return rule;
  };
  for (const char* method : {"GET", "POST"}) {
    const std::vector<LossCase> cases = {
        {"drop request", FaultRule::dropRequest(method, "/lost"), false, true, 0},
        {"drop reply", FaultRule::dropReply(method, "/lost"), true, true, 0},
        {"cut inside the head", FaultRule::cutReply(method, "/lost", 20), true, true, 0},
        {"garbage instead of a head", raw(FaultRule::answer(method, "/lost", 200, ""), "garbage\r\n\r\n"),
         false, true, 0},
        {"cut inside the body", FaultRule::cutReplyBody(method, "/lost", 5), true, false, 200},
    };
    for (const LossCase& c : cases) {
      SCOPED_TRACE(std::string(method) + " " + c.name);
      QNetworkAccessManager fresh;
      proxy.clearLog();
      proxy.setRules({c.rule});
      const int before = upstream.count(method, "/lost");
      const Outcome outcome = exchange(fresh, proxy, method, QStringLiteral("/lost"), "{}");
      EXPECT_EQ(outcome.error, QNetworkReply::RemoteHostClosedError);
      EXPECT_EQ(outcome.status, c.status);
      const int seen = proxy.seenCount(method, "/lost");
      if (c.repeatedByQt) {
        EXPECT_GE(seen, 2);
      } else {
        EXPECT_EQ(seen, 1);
      }
      EXPECT_EQ(upstream.count(method, "/lost") - before, c.reachesUpstream ? seen : 0);
      EXPECT_EQ(proxy.forwardedCount(method, "/lost"), c.reachesUpstream ? seen : 0);
    }
  }
}

// A rule for the first occurrence alone loses nothing for Qt: its own repeat goes through.
TEST_F(FaultProxyQtTest, QtRepeatsARequestLostBeforeTheReplyHead) {
  proxy.setRules({FaultRule::dropReply("POST", "/commit", 1)});
  const Outcome outcome = exchange(network, proxy, "POST", QStringLiteral("/commit"), "{}");
  EXPECT_EQ(outcome.error, QNetworkReply::NoError);
  EXPECT_EQ(upstream.count("POST", "/commit"), 2);
}

// A held reply leaves the request in flight for as long as the test needs, for example to kill
// the process that sent it.
TEST_F(FaultProxyQtTest, AHeldReplyNeverArrives) {
  proxy.setRules({FaultRule::holdReply("POST", "/commit")});
  QNetworkRequest request(QUrl(QString::fromStdString(proxy.url()) + "/commit"));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  std::unique_ptr<QNetworkReply> reply(network.post(request, QByteArray("{}")));
  // The sending side runs on this thread's event loop, so the proxy is asked without blocking.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return proxy.waitForUpstreamReplies("POST", "/commit", 1, std::chrono::milliseconds(0)); },
      10000));
  EXPECT_EQ(upstream.count("POST", "/commit"), 1);
  QCoreApplication::processEvents();
  EXPECT_FALSE(reply->isFinished());
  reply->abort();
  EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
  EXPECT_EQ(proxy.seenCount("POST", "/commit"), 1);
}

}  // namespace
}  // namespace velto::test
