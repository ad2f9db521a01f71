/*
 * Polls small local HTTP servers through HttpHealthMonitor and checks the list of states and
 * messages it reports. A start reports Starting; after that an accepted reply gives Healthy, and
 * failures give Degraded and then Unavailable. A repeated result is not reported again, so tests
 * that need to see more polls watch failures() instead of the list. Replies and timers arrive
 * through the Qt event loop, so the tests wait with QTest instead of blocking. A short interval
 * lets polls repeat, while 60000 ms leaves a test with its first poll alone.
 */
#include <velto/app/http_health_monitor.h>

#include "local_http_server.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using velto::map::test::LocalHttpServer;
using velto::map::test::RecordedRequest;
using velto::map::test::Reply;
using Report = QPair<velto::app::HttpHealthMonitor::State, QString>;

namespace {

// Looks at the first two bytes only, so a body of any size can pass and the size limit can be
// tested apart from the content. An empty body is refused.
bool acceptOk(const QByteArray& body) {
  return body.startsWith("ok");
}

// Collects the reports of one monitor in the order they come. The callback captures this, so the
// object must not be copied or moved once it has been started.
struct Monitor {
  velto::app::HttpHealthMonitor monitor;
  QList<Report> reports;

  void start(const QUrl& url, velto::app::HttpHealthMonitor::BodyPredicate predicate = acceptOk,
             int intervalMs = 20, const QByteArray& key = QByteArray()) {
    monitor.start(
        url, key, std::move(predicate),
        [this](velto::app::HttpHealthMonitor::State state, const QString& message) {
          reports.append({state, message});
        },
        intervalMs);
  }
  // Runs the event loop until at least this many reports have come and returns false on timeout.
  // More may have arrived, so a test for an exact number must check the size itself.
  bool waitForReports(int count, int timeoutMs = 10000) {
    return QTest::qWaitFor([&] { return reports.size() >= count; }, timeoutMs);
  }
};

QUrl local(int port, const char* path = "/zofta/v1/repository") {
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QString::fromLatin1(path)));
}

}  // namespace

TEST(HttpHealthMonitor, BodyIsAcceptedUpTo256KiBAndNoFurther) {
  struct Case {
    std::size_t size;
    Report second;
  };
  // 256 KiB is 262144 bytes. That size is still accepted, and one byte more is a failure although
  // the body starts with "ok".
  const QList<Case> cases{
      {262144, {velto::app::HttpHealthMonitor::Healthy, QString()}},
      {262145, {velto::app::HttpHealthMonitor::Degraded, QStringLiteral("Unexpected service response")}},
  };
  for (const Case& c : cases) {
    LocalHttpServer server([&](const RecordedRequest&) {
      std::string body(c.size, 'x');
      // Two characters replace two, so the body keeps its exact size.
      body.replace(0, 2, "ok");
      return Reply{200, body, "application/json"};
    });
    Monitor m;
    m.start(local(server.port()), acceptOk, 60000);
    ASSERT_TRUE(m.waitForReports(2)) << c.size;
    EXPECT_EQ(m.reports.at(0), Report(velto::app::HttpHealthMonitor::Starting, QString()));
    EXPECT_EQ(m.reports.at(1), c.second) << c.size;
  }
}

TEST(HttpHealthMonitor, SendsItsHeadersAndReportsEachStateOnce) {
  // The value is atomic so that the handler can read it on another thread while the test changes
  // it between polls.
  std::atomic<int> status{200};
  LocalHttpServer server([&](const RecordedRequest&) { return Reply{status.load(), "ok", "text/plain"}; });
  Monitor m;
  m.start(local(server.port()), acceptOk, 20, "secret-key");
  ASSERT_TRUE(m.waitForReports(2));
  EXPECT_EQ(m.reports.at(1), Report(velto::app::HttpHealthMonitor::Healthy, QString()));
  const RecordedRequest first = server.requests().at(0);
  EXPECT_EQ(first.method, "GET");
  EXPECT_EQ(first.header("accept"), "application/json, text/plain");
  EXPECT_EQ(first.header("x-api-key"), "secret-key");

  // Many failing polls: Degraded, then Unavailable, and nothing more while the failure stays the same.
  status = 503;
  // Waits on the failure count because the reports stop while the count goes on rising.
  ASSERT_TRUE(QTest::qWaitFor([&] { return m.monitor.failures() >= 10; }, 20000));
  // Ten or more failures add exactly two reports to Starting and Healthy: one for Degraded and one
  // for Unavailable.
  ASSERT_EQ(m.reports.size(), 4);
  EXPECT_EQ(m.reports.at(2).first, velto::app::HttpHealthMonitor::Degraded);
  EXPECT_TRUE(m.reports.at(2).second.startsWith(QStringLiteral("HTTP 503: ")))
      << m.reports.at(2).second.toStdString();
  EXPECT_EQ(m.reports.at(3).first, velto::app::HttpHealthMonitor::Unavailable);
  // The text is the same in both, so the change of state alone is enough for a report.
  EXPECT_EQ(m.reports.at(3).second, m.reports.at(2).second);

  // Another failure text while Unavailable is reported; recovery reports Healthy again.
  status = 500;
  // Here the state stays Unavailable and only the text changes from 503 to 500, which is also
  // enough.
  ASSERT_TRUE(m.waitForReports(5));
  EXPECT_EQ(m.reports.at(4).first, velto::app::HttpHealthMonitor::Unavailable);
  EXPECT_TRUE(m.reports.at(4).second.startsWith(QStringLiteral("HTTP 500: ")));
  status = 200;
  ASSERT_TRUE(m.waitForReports(6));
  EXPECT_EQ(m.reports.at(5), Report(velto::app::HttpHealthMonitor::Healthy, QString()));

  // A restart reports Starting first and counts from zero.
  m.start(local(server.port()), acceptOk, 60000);
  ASSERT_TRUE(m.waitForReports(7));
  EXPECT_EQ(m.reports.at(6), Report(velto::app::HttpHealthMonitor::Starting, QString()));
}

TEST(HttpHealthMonitor, RedirectsAndRefusedBodiesAreFailures) {
  LocalHttpServer server([](const RecordedRequest& request) {
    if (request.path == "/moved") {
      return Reply{302, "", ""};
    }
    return Reply{200, "not what the predicate wants", "text/plain"};
  });
  Monitor redirected;
  redirected.start(local(server.port(), "/moved"), acceptOk, 60000);
  ASSERT_TRUE(redirected.waitForReports(2));
  EXPECT_EQ(redirected.reports.at(1).first, velto::app::HttpHealthMonitor::Degraded);
  EXPECT_TRUE(redirected.reports.at(1).second.startsWith(QStringLiteral("HTTP 302: ")));
  // The redirect counts as a failed poll and is reported with its own status code. It is not
  // followed, and the long interval rules out a second request.
  EXPECT_EQ(server.count("GET", "/moved"), 1);

  // An empty predicate accepts nothing, so a caller that forgets to pass one gets Degraded and not
  // a false Healthy.
  for (const velto::app::HttpHealthMonitor::BodyPredicate& predicate :
       {velto::app::HttpHealthMonitor::BodyPredicate(acceptOk),
        velto::app::HttpHealthMonitor::BodyPredicate()}) {
    Monitor m;
    m.start(local(server.port()), predicate, 60000);
    ASSERT_TRUE(m.waitForReports(2));
    EXPECT_EQ(m.reports.at(1),
              Report(velto::app::HttpHealthMonitor::Degraded, QStringLiteral("Unexpected service response")));
  }
}

TEST(HttpHealthMonitor, BadAddressesAreCountedFailures) {
  // These have the wrong scheme, no host, no scheme at all, and a path without a host. No server
  // is needed, because the address is refused before anything is sent.
  for (const char* url : {"ftp://127.0.0.1/x", "http://", "not a url at all", "http:///path"}) {
    Monitor m;
    m.start(QUrl(QString::fromLatin1(url)), acceptOk, 5);
    // The 5 ms interval shows that polling goes on after a bad address: the first failure gives
    // Degraded and a later one gives Unavailable.
    ASSERT_TRUE(m.waitForReports(3)) << url;
    EXPECT_EQ(m.reports.at(1),
              Report(velto::app::HttpHealthMonitor::Degraded, QStringLiteral("Invalid endpoint URL")))
        << url;
    EXPECT_EQ(m.reports.at(2),
              Report(velto::app::HttpHealthMonitor::Unavailable, QStringLiteral("Invalid endpoint URL")))
        << url;
  }
}

TEST(HttpHealthMonitor, ALateReplyAfterStopChangesNothing) {
  LocalHttpServer server([](const RecordedRequest&) {
    // The delay keeps the request open long enough for stop() to run before the reply.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return Reply{200, "ok", "text/plain"};
  });
  Monitor m;
  m.start(local(server.port()), acceptOk, 60000);
  // start() sends the first request at once. Without one in flight, the rest of the test would
  // prove nothing.
  ASSERT_TRUE(m.monitor.requestInFlight());
  m.monitor.stop();
  // Waits for twice the server's delay, so the late reply would have arrived by now if it were
  // still listened for.
  QTest::qWait(600);
  EXPECT_EQ(m.reports.size(), 1);  // Starting only
  // stop() neither reports nor changes the state, so the last state stays readable.
  EXPECT_EQ(m.monitor.state(), velto::app::HttpHealthMonitor::Starting);
  EXPECT_EQ(m.monitor.failures(), 0);
}

TEST(HttpHealthMonitor, ASilentServerIsEndedByTheWatchdog) {
  // Headers, then one byte every 500 ms: the transfer never stalls for 3 s, so only the watchdog
  // can end it.
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  QList<QTcpSocket*> peers;
  QTimer trickle;
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    QTcpSocket* peer = server.nextPendingConnection();
    // The body starts with "ok" and promises 100000 bytes, far more than the trickle sends during
    // the test. The request can therefore neither complete nor fail because of its content.
    peer->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nContent-Type: text/plain\r\n\r\nok");
    peers.append(peer);
  });
  QObject::connect(&trickle, &QTimer::timeout, [&] {
    for (QTcpSocket* peer : peers) {
      peer->write("x");
    }
  });
  trickle.start(500);

  {
    Monitor m;
    std::vector<std::pair<int, std::function<void()>>> watchdogs;
    // The hook stores the expiry callback instead of starting a timer, so the test decides when
    // the time is up. It must be set before start(), which arms the watchdog for the first
    // request.
    m.monitor.setWatchdogForTesting(
        [&](int ms, std::function<void()> expire) { watchdogs.emplace_back(ms, std::move(expire)); });
    m.start(local(server.serverPort()), acceptOk, 60000);
    ASSERT_EQ(watchdogs.size(), 1u);
    EXPECT_EQ(watchdogs[0].first, velto::app::HttpHealthMonitor::kWatchdogMs);
    // Past the transfer timeout the request is still going: the trickle keeps it alive.
    QTest::qWait(velto::app::HttpHealthMonitor::kTransferTimeoutMs + 500);
    EXPECT_TRUE(m.monitor.requestInFlight());
    EXPECT_EQ(m.reports.size(), 1);
    // Plays the expiry by hand. The result may come through the event loop, so the report is
    // waited for.
    watchdogs[0].second();
    ASSERT_TRUE(m.waitForReports(2, 15000));
    EXPECT_EQ(m.reports.at(1).first, velto::app::HttpHealthMonitor::Degraded);
    // The text may depend on how the transfer ended, so it only has to be present.
    EXPECT_FALSE(m.reports.at(1).second.isEmpty());
    EXPECT_FALSE(m.monitor.requestInFlight());
  }
  // A network manager whose transfer was cut leaves its HTTP thread to delete itself once it has
  // finished, through the event loop.
  QTest::qWait(200);
}

TEST(HttpHealthMonitor, TheCallersTransportCarriesTheRequest) {
  LocalHttpServer server([](const RecordedRequest&) { return Reply{200, "ok", "text/plain"}; });
  // Declared before the monitor so that it is destroyed after it, since the monitor's request runs
  // on this manager.
  QNetworkAccessManager transport;
  int sent = 0;
  velto::app::HttpHealthMonitor monitor(nullptr, [&](const QNetworkRequest& request) {
    ++sent;
    // The monitor prepares the request before handing it over, so a transport of the caller's
    // keeps the same rules: redirects come back as replies, and a stalled transfer ends after 3000
    // ms.
    EXPECT_EQ(request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
              static_cast<int>(QNetworkRequest::ManualRedirectPolicy));
    EXPECT_EQ(request.transferTimeout(), 3000);
    return transport.get(request);
  });
  QList<Report> reports;
  monitor.start(
      local(server.port()), {}, acceptOk,
      [&](velto::app::HttpHealthMonitor::State state, const QString& text) {
        reports.append({state, text});
      },
      60000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() >= 2; }, 10000));
  // One poll means one call to the transport. The Healthy report shows that the reply it returned
  // was the one the monitor read.
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(reports.at(1).first, velto::app::HttpHealthMonitor::Healthy);
}
