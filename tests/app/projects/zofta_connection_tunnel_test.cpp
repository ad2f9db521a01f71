// The tunnelled database connection through the real bridge and the test peer: the database host is
// a server on 127.0.0.1 that the peer forwards its inner port 8080 to, named through the peer's DNS.

#include <velto/app/projects_client/zofta_connection.h>
#include <velto/config/gui_config_store.h>
#include <velto/config/memory_backend.h>
#include <velto/tunnel/wireguard_bridge.h>
#include <velto/tunnel/wireguard_profile_storage.h>
#include <velto/tunnel/wireguard_runtime_status.h>
#include <velto/tunnel/wireguard_tunnel_pool.h>

#include "local_http_server.h"
#include "qt_printers.h"
#include "relay_support.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace velto::app {
namespace {

using map::test::LocalHttpServer;
using map::test::RecordedRequest;
using map::test::Reply;
using network::WireGuardRuntimeStatus;

Reply tunnelAnswer(const RecordedRequest& request) {
  if (request.path == "/zofta/v1/missing") {
    return {404, R"({"error":"no such route"})", "application/json"};
  }
  if (request.path == "/zofta/v1/slow") {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  }
  return {200, request.method + " " + request.body, "text/plain"};
}

class ZoftaConnectionTunnelTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { network::installWireGuardBridge(); }
  void SetUp() override {
    setGuiConfigStore(&store);
    ASSERT_TRUE(peer.ready());
    const QByteArray text =
        QByteArray("[Interface]\nPrivateKey = ") + network::test::kBridgePrivate +
        "\nAddress = 10.7.0.2/32\nDNS = 192.0.2.1\n[Peer]\nPublicKey = " + network::test::kPeerPublic +
        "\nEndpoint = 127.0.0.1:" + QByteArray::number(udpPort) + "\nAllowedIPs = 192.0.2.0/24\n";
    ASSERT_TRUE(network::importWireGuardProfile("Peer", text, &profileId));
  }
  void TearDown() override { setGuiConfigStore(nullptr); }

  static QNetworkReply* finished(QNetworkReply* reply) {
    EXPECT_NE(reply, nullptr);
    if (reply != nullptr) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 15000));
    }
    return reply;
  }
  int reachable() const {
    return WireGuardRuntimeStatus::instance()->snapshot(profileId).reachableConnections;
  }
  quint16 currentProxyPort() {
    quint16 port = 0;
    bool done = false;
    network::acquireWireGuardTunnel(profileId, [&](const network::WireGuardTunnelLease& lease) {
      port = lease.client ? lease.client->proxy().port : 0;
      done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 15000));
    return port;
  }
  void openNow(ZoftaConnection& connection) {
    std::optional<QString> error;
    connection.open([&](const QString& e) { error = e; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return error.has_value(); }, 20000));
    ASSERT_EQ(*error, "");
  }

  velto::config::MemoryStorage storage;
  velto::config::OwnerStore store =
      velto::config::OwnerStore::openInMemory(storage, velto::config::OpenOptions{}).value();
  LocalHttpServer server{tunnelAnswer};
  quint16 udpPort = network::test::freeUdpPort();
  network::test::TestPeer peer{
      VELTO_TEST_PEER_PROGRAM, udpPort,
      QStringList{"-forward", QStringLiteral("8080=%1").arg(server.port()), "-name", "db.inner=192.0.2.1"}};
  QString profileId;
  const QUrl endpoint{"http://db.inner:8080/zofta/v1"};
};

TEST_F(ZoftaConnectionTunnelTest, RequestsReachTheDatabaseHostThroughTheTunnel) {
  ZoftaConnection connection(endpoint, profileId);
  ASSERT_NO_FATAL_FAILURE(openNow(connection));
  QNetworkRequest request(QUrl("http://db.inner:8080/zofta/v1/repository"));
  QNetworkReply* reply = finished(connection.get(request));
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
  EXPECT_EQ(reply->readAll(), "GET ");
  delete reply;
  for (const QByteArray verb : {"POST", "PUT", "DELETE"}) {
    SCOPED_TRACE(verb.toStdString());
    reply = finished(connection.write(request, verb, "{\"a\":1}"));
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->readAll(), verb + " {\"a\":1}");
    delete reply;
  }
  EXPECT_EQ(server.count("POST", "/zofta/v1/repository"), 1);
  EXPECT_EQ(server.count("PUT", "/zofta/v1/repository"), 1);
  EXPECT_EQ(server.count("DELETE", "/zofta/v1/repository"), 1);
}

TEST_F(ZoftaConnectionTunnelTest, OnlyRepliesWithAnHttpStatusMarkTheTunnelReachable) {
  struct ReachCase {
    const char* name;
    QUrl endpoint;
    QUrl url;
    int status;
    int reachable;  // running connections of the profile marked reachable afterwards
  };
  const std::vector<ReachCase> cases = {
      {"rejected: not the endpoint", endpoint, QUrl("http://other.inner:8080/zofta/v1"), 0, 0},
      // The peer forwards only 8080: the dial fails inside the tunnel.
      {"status 0: nothing listens", QUrl("http://db.inner:8081/zofta/v1"),
       QUrl("http://db.inner:8081/zofta/v1"), 0, 0},
      {"404", endpoint, QUrl("http://db.inner:8080/zofta/v1/missing"), 404, 1},
      {"200", endpoint, QUrl("http://db.inner:8080/zofta/v1/repository"), 200, 2},
  };
  std::vector<std::unique_ptr<ZoftaConnection>> connections;
  for (const ReachCase& c : cases) {
    SCOPED_TRACE(c.name);
    connections.push_back(std::make_unique<ZoftaConnection>(c.endpoint, profileId));
    ASSERT_NO_FATAL_FAILURE(openNow(*connections.back()));
    QNetworkReply* reply = finished(connections.back()->get(QNetworkRequest(c.url)));
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), c.status);
    if (c.status == 0) {
      EXPECT_NE(reply->error(), QNetworkReply::NoError);
    }
    EXPECT_EQ(reachable(), c.reachable);
    delete reply;
  }
}

TEST_F(ZoftaConnectionTunnelTest, ARestartAbortsRepliesInFlightAndReconnectsThroughANewProxyPort) {
  ZoftaConnection connection(endpoint, profileId);
  ASSERT_NO_FATAL_FAILURE(openNow(connection));
  const quint16 firstPort = currentProxyPort();
  ASSERT_NE(firstPort, 0);
  QNetworkReply* slow = connection.get(QNetworkRequest(QUrl("http://db.inner:8080/zofta/v1/slow")));
  ASSERT_NE(slow, nullptr);
  QPointer<QNetworkAccessManager> oldManager(slow->manager());
  QNetworkReply::NetworkError heard = QNetworkReply::NoError;
  bool finishedHeard = false;
  QObject::connect(slow, &QNetworkReply::finished, [&] {
    finishedHeard = true;
    heard = slow->error();
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.count("GET", "/zofta/v1/slow") == 1; }, 15000));

  network::restartWireGuardTunnel(profileId);
  EXPECT_TRUE(finishedHeard) << "the caller hears its reply end";
  EXPECT_EQ(heard, QNetworkReply::OperationCanceledError);
  EXPECT_FALSE(connection.isOpen());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(oldManager.isNull()) << "the old client stays while its reply is held";
  slow->deleteLater();
  ASSERT_TRUE(QTest::qWaitFor([&] { return oldManager.isNull(); }, 5000));

  ASSERT_TRUE(QTest::qWaitFor([&] { return connection.isOpen(); }, 20000));
  EXPECT_NE(currentProxyPort(), firstPort);
  // A new session of the same keys started right after the last one gets through only with its
  // second handshake, 5 s later (the bridge with the test peer): dials fail until then.
  const QNetworkRequest again(QUrl("http://db.inner:8080/zofta/v1/repository"));
  QElapsedTimer waited;
  waited.start();
  QNetworkReply* reply = finished(connection.get(again));
  while (reply != nullptr && reply->error() == QNetworkReply::ConnectionRefusedError &&
         waited.elapsed() < 15000) {
    delete reply;
    reply = finished(connection.get(again));
  }
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
  delete reply;
}

}  // namespace
}  // namespace velto::app
