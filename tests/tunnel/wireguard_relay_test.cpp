// Two userspace WireGuard peers over 127.0.0.1 UDP: the bridge, driven through its client, and the
// test peer program (tests/tunnel/peer), whose inner address 192.0.2.1 forwards TCP ports to
// servers this test runs on the host's loopback and answers DNS from its own table.

#include <velto/tunnel/wireguard_bridge.h>
#include <velto/tunnel/wireguard_client.h>

#include "relay_support.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace velto::network {
namespace {

using namespace velto::network::test;

using namespace std::chrono_literals;

std::string randomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string out(size, '\0');
  for (char& c : out) {
    c = static_cast<char>(random());
  }
  return out;
}

// The telemetry's clock: milliseconds since the Unix epoch.
std::int64_t unixMs(std::chrono::system_clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

class WireGuardRelayTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { installWireGuardBridge(); }
};

TEST_F(WireGuardRelayTest, RelaysBytesBothWaysAndTelemetryAgrees) {
  const std::string download = randomBytes(4 << 20, 1);
  const std::string upload = randomBytes(4 << 20, 2);
  LoopbackServer server(download);
  const quint16 udpPort = freeUdpPort();
  TestPeer peer(VELTO_TEST_PEER_PROGRAM, udpPort, {"-forward", QStringLiteral("8080=%1").arg(server.port())});
  ASSERT_TRUE(peer.ready());

  WireGuardClient client;
  QByteArray error;
  ASSERT_TRUE(client.start(bridgeConfig(udpPort), &error)) << error.constData();
  WireGuardTelemetry before;
  ASSERT_TRUE(client.telemetry(&before, &error)) << error.constData();
  EXPECT_EQ(before.lastHandshakeUnixMs, 0);

  const auto connectStarted = std::chrono::system_clock::now();
  int reply = -1;
  const int fd = socks5Connect(client.proxy(), "192.0.2.1", 8080, &reply);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(reply, 0);
  WireGuardTelemetry during;
  ASSERT_TRUE(client.telemetry(&during, &error)) << error.constData();
  const auto readAt = std::chrono::system_clock::now();
  // The handshake was made by this connect: after it began, before its telemetry was read.
  EXPECT_GE(during.lastHandshakeUnixMs, unixMs(connectStarted));
  EXPECT_LE(during.lastHandshakeUnixMs, unixMs(readAt));
  EXPECT_EQ(during.activeProxyConnections, 1u);

  // The upload ends with a half-close; the server answers only once it has seen that end.
  std::thread sender([&] {
    relaySendAll(fd, upload.data(), upload.size());
    ::shutdown(fd, SHUT_WR);
  });
  const std::string got = relayReadToEnd(fd);
  sender.join();
  ::close(fd);
  EXPECT_EQ(got.size(), download.size());
  EXPECT_TRUE(got == download);
  EXPECT_TRUE(server.received() == upload);

  WireGuardTelemetry after;
  for (int i = 0; i < 100 && (!client.telemetry(&after) || after.activeProxyConnections != 0); ++i) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(after.activeProxyConnections, 0u);
  EXPECT_EQ(after.acceptedProxyConnections, 1u);
  EXPECT_EQ(after.failedProxyDials, 0u);
  EXPECT_GT(after.rxBytes, download.size());
  EXPECT_GT(after.txBytes, upload.size());
  EXPECT_EQ(after.endpoint, "127.0.0.1:" + QByteArray::number(udpPort));
}

TEST_F(WireGuardRelayTest, NamesResolveOnlyThroughTheTunnelAndLoopbackIsNeverReached) {
  LoopbackServer server("inner");
  LoopbackServer hostOnly("host");
  const quint16 udpPort = freeUdpPort();
  TestPeer peer(VELTO_TEST_PEER_PROGRAM, udpPort,
                {"-forward", QStringLiteral("8080=%1").arg(server.port()), "-name", "db.inner=192.0.2.1",
                 "-name", "big.inner=192.0.2.1", "-truncate", "big.inner"});
  ASSERT_TRUE(peer.ready());
  WireGuardClient client;
  QByteArray error;
  ASSERT_TRUE(client.start(bridgeConfig(udpPort), &error)) << error.constData();

  int reply = -1;
  int fd = socks5Connect(client.proxy(), "db.inner", 8080, &reply);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(reply, 0);
  ::shutdown(fd, SHUT_WR);
  EXPECT_EQ(relayReadToEnd(fd), "inner");
  ::close(fd);
  EXPECT_GE(peer.queries(), 1);

  // A truncated answer over UDP is asked again over TCP.
  fd = socks5Connect(client.proxy(), "big.inner", 8080, &reply);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(reply, 0);
  ::shutdown(fd, SHUT_WR);
  EXPECT_EQ(relayReadToEnd(fd), "inner");
  ::close(fd);

  struct Refused {
    std::string host;
    quint16 port;
  };
  const Refused refused[] = {
      {"unknown.inner", 8080}, {"127.0.0.1", hostOnly.port()}, {"localhost", hostOnly.port()}};
  for (const Refused& target : refused) {
    SCOPED_TRACE(target.host);
    fd = socks5Connect(client.proxy(), target.host, target.port, &reply);
    EXPECT_EQ(reply, 5);
    if (fd >= 0) {
      ::close(fd);
    }
  }
  EXPECT_EQ(hostOnly.accepted(), 0);
  WireGuardTelemetry telemetry;
  ASSERT_TRUE(client.telemetry(&telemetry, &error)) << error.constData();
  EXPECT_EQ(telemetry.acceptedProxyConnections, 5u);
  EXPECT_EQ(telemetry.failedProxyDials, 3u);
}

TEST_F(WireGuardRelayTest, ANewHandshakeMidRelayLosesNoByte) {
  const std::string download = randomBytes(2 << 20, 3);
  LoopbackServer server(download);
  const quint16 udpPort = freeUdpPort();
  TestPeer peer(VELTO_TEST_PEER_PROGRAM, udpPort, {"-forward", QStringLiteral("8080=%1").arg(server.port())});
  ASSERT_TRUE(peer.ready());
  WireGuardClient client;
  QByteArray error;
  ASSERT_TRUE(client.start(bridgeConfig(udpPort), &error)) << error.constData();
  int reply = -1;
  const int fd = socks5Connect(client.proxy(), "192.0.2.1", 8080, &reply);
  ASSERT_EQ(reply, 0);
  WireGuardTelemetry first;
  ASSERT_TRUE(client.telemetry(&first, &error));
  const std::string upload = randomBytes(1 << 20, 4);
  relaySendAll(fd, upload.data(), upload.size() / 2);

  // The peer forgets its session, then, told to keep the path alive, starts a new handshake
  // towards the bridge while bytes are in flight.
  std::this_thread::sleep_for(1100ms);  // handshake times have a one-second grain
  const QByteArray bridgeEndpoint = peer.command("endpoint\n");
  ASSERT_TRUE(bridgeEndpoint.startsWith("127.0.0.1:")) << bridgeEndpoint.constData();
  const QByteArray bridgePeer = "public_key=" + QByteArray::fromBase64(kBridgePublic).toHex() + "\n";
  ASSERT_EQ(peer.command(bridgePeer + "remove=true\n\n"), "ok");
  std::thread rest([&] {
    relaySendAll(fd, upload.data() + upload.size() / 2, upload.size() - upload.size() / 2);
    ::shutdown(fd, SHUT_WR);
  });
  ASSERT_EQ(peer.command(bridgePeer + "endpoint=" + bridgeEndpoint + "\nallowed_ip=10.7.0.2/32\n" +
                         "persistent_keepalive_interval=1\n\n"),
            "ok");
  const std::string got = relayReadToEnd(fd);
  rest.join();
  ::close(fd);
  EXPECT_TRUE(server.received() == upload);
  EXPECT_TRUE(got == download);
  WireGuardTelemetry after;
  ASSERT_TRUE(client.telemetry(&after, &error));
  EXPECT_GT(after.lastHandshakeUnixMs, first.lastHandshakeUnixMs);
}

TEST_F(WireGuardRelayTest, APeerRestartedOnItsPortCarriesNewRelays) {
  LoopbackServer server("again");
  const quint16 udpPort = freeUdpPort();
  const QStringList arguments{"-forward", QStringLiteral("8080=%1").arg(server.port())};
  auto peer = std::make_unique<TestPeer>(VELTO_TEST_PEER_PROGRAM, udpPort, arguments);
  ASSERT_TRUE(peer->ready());
  WireGuardClient client;
  QByteArray error;
  WireGuardConfig config = bridgeConfig(udpPort);
  config.persistentKeepalive = 1;
  ASSERT_TRUE(client.start(config, &error)) << error.constData();
  int reply = -1;
  int fd = socks5Connect(client.proxy(), "192.0.2.1", 8080, &reply);
  ASSERT_EQ(reply, 0);
  ::close(fd);

  peer.reset();
  peer = std::make_unique<TestPeer>(VELTO_TEST_PEER_PROGRAM, udpPort, arguments);
  ASSERT_TRUE(peer->ready());
  const auto restarted = std::chrono::steady_clock::now();
  const auto restartedAt = std::chrono::system_clock::now();
  // The bridge's device starts a new handshake once 15 s of sending have gone unanswered; the
  // relay that was waiting then goes through. The loop's bound only keeps a fault from hanging.
  std::string got;
  while (std::chrono::steady_clock::now() - restarted < 60s) {
    fd = socks5Connect(client.proxy(), "192.0.2.1", 8080, &reply);
    if (fd >= 0 && reply == 0) {
      ::shutdown(fd, SHUT_WR);
      got = relayReadToEnd(fd);
      ::close(fd);
      break;
    }
    if (fd >= 0) {
      ::close(fd);
    }
  }
  EXPECT_EQ(got, "again");
  // Carried over a handshake with the restarted peer, which knows nothing of the earlier one.
  WireGuardTelemetry after;
  ASSERT_TRUE(client.telemetry(&after, &error)) << error.constData();
  EXPECT_GE(after.lastHandshakeUnixMs, unixMs(restartedAt));
}

}  // namespace
}  // namespace velto::network
