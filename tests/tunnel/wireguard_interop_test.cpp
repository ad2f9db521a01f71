// The bridge against Debian's wireguard-go: the test re-runs itself in a network namespace of its
// own (unshare -n, as root), where wireguard-go drives a TUN device set up with wg and ip, the
// kernel serves TCP on the inner address 192.0.2.1, and the bridge relays to it both ways.

#include <velto/tunnel/wireguard_bridge.h>
#include <velto/tunnel/wireguard_client.h>

#include "relay_support.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

namespace velto::network {
namespace {

using namespace std::chrono_literals;

constexpr const char* kInteropBridgePrivate = "wH3l4+zjfMYbv1NHOwcrQ6SpMa/YvfQK5ZdpjIsvq1E=";
constexpr const char* kInteropBridgePublic = "wKkAem7R8n/nUOy6eYylyzkAXoKxQY3lWmke2kbQtBc=";
constexpr const char* kInteropPeerPrivate = "iA712WwEAkK10I/sKjmJz9trAp1/uw6uk5/Fn13gTmQ=";
constexpr const char* kInteropPeerPublic = "p4QM1vHdVY6tJnQDOo/1uQYcV1zHXaMT9/rtsYkoKDc=";
constexpr const char* kInNamespace = "VELTO_TUNNEL_INTEROP_NAMESPACE";

bool interopRun(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

std::string interopReadToEnd(int fd) {
  std::string out;
  char buffer[65536];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

bool interopSendAll(int fd, const std::string& data) {
  for (std::size_t sent = 0; sent < data.size();) {
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      return false;
    }
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::string interopRandom(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string out(size, '\0');
  for (char& c : out) {
    c = static_cast<char>(random());
  }
  return out;
}

// The part that runs inside the namespace.
void relayInsideNamespace() {
  const std::string name = "wgv" + std::to_string(::getpid() % 100000);
  ASSERT_TRUE(interopRun("ip link set lo up"));
  const pid_t daemon = ::fork();
  if (daemon == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives the test
    ::setenv("WG_I_PREFER_BUGGY_USERSPACE_TO_POLISHED_KMOD", "1", 1);
    ::execlp("wireguard-go", "wireguard-go", "-f", name.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  struct DaemonStop {
    pid_t pid;
    ~DaemonStop() {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  } stop{daemon};
  const std::filesystem::path socket = "/var/run/wireguard/" + name + ".sock";
  for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(std::filesystem::exists(socket)) << "wireguard-go did not start";
  const std::string keyFile = "/tmp/" + name + ".key";
  std::ofstream(keyFile) << kInteropPeerPrivate << "\n";
  const bool configured =
      interopRun("wg set " + name + " private-key " + keyFile + " listen-port 51820 peer " +
                 kInteropBridgePublic + " allowed-ips 10.7.0.2/32") &&
      interopRun("ip addr add 192.0.2.1/24 dev " + name) &&
      interopRun("ip link set " + name + " up mtu 1420") &&
      interopRun("ip route add 10.7.0.2/32 dev " + name);
  std::filesystem::remove(keyFile);
  ASSERT_TRUE(configured);

  // The kernel's TCP server on the inner address: reads the whole upload, answers with the download.
  // Half a mebibyte each way: wireguard-go's UDP socket keeps the system's small default buffer,
  // which drops bursts of a larger stream on a loaded machine, and the retransmissions then back off
  // for longer than the test should wait.
  const std::string upload = interopRandom(512 << 10, 5);
  const std::string download = interopRandom(512 << 10, 6);
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(8080);
  ::inet_pton(AF_INET, "192.0.2.1", &address.sin_addr);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::listen(listener, 4);
  std::string received;
  std::thread server([&] {
    const int client = ::accept(listener, nullptr, nullptr);
    if (client < 0) {
      return;
    }
    timeval limit{30, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    received = interopReadToEnd(client);
    interopSendAll(client, download);
    ::close(client);
  });

  // A failed check below still ends the server before the test returns.
  struct ServerJoin {
    int listener;
    std::thread& server;
    ~ServerJoin() {
      ::shutdown(listener, SHUT_RDWR);
      if (server.joinable()) {
        server.join();
      }
    }
  } serverJoin{listener, server};

  installWireGuardBridge();
  WireGuardConfig config;
  config.address = "10.7.0.2/32";
  config.privateKey = kInteropBridgePrivate;
  config.publicKey = kInteropPeerPublic;
  config.endpoint = "127.0.0.1:51820";
  config.allowedIPs = {"192.0.2.0/24"};
  WireGuardClient client;
  QByteArray error;
  ASSERT_TRUE(client.start(config, &error)) << error.constData();
  const Socks5Proxy proxy = client.proxy();

  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in proxyAddress{};
  proxyAddress.sin_family = AF_INET;
  proxyAddress.sin_port = htons(proxy.port);
  proxyAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&proxyAddress), sizeof proxyAddress), 0);
  std::string request("\x05\x01\x02\x01", 4);
  request += static_cast<char>(proxy.username.size()) + proxy.username.toStdString();
  request += static_cast<char>(proxy.password.size()) + proxy.password.toStdString();
  request += std::string("\x05\x01\x00\x01\xc0\x00\x02\x01\x1f\x90", 10);
  ASSERT_TRUE(interopSendAll(fd, request));
  char reply[14] = {};
  timeval limit{20, 0};  // a hung tunnel fails the test rather than stalling it
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  const ssize_t replied = ::recv(fd, reply, sizeof reply, MSG_WAITALL);
  if (replied != 14 || reply[5] != 0) {
    interopRun("wg show " + name + " >&2; ip -s link show " + name + " >&2; ip route >&2; ip addr >&2");
  }
  ASSERT_EQ(replied, 14);
  ASSERT_EQ(reply[5], 0) << "CONNECT through wireguard-go was refused";
  std::thread sender([&] {
    interopSendAll(fd, upload);
    ::shutdown(fd, SHUT_WR);
  });
  const std::string got = interopReadToEnd(fd);
  sender.join();
  server.join();
  ::close(fd);
  ::close(listener);
  EXPECT_TRUE(received == upload) << received.size() << " of " << upload.size() << " bytes arrived";
  EXPECT_TRUE(got == download) << got.size() << " of " << download.size() << " bytes came back";
  WireGuardTelemetry telemetry;
  ASSERT_TRUE(client.telemetry(&telemetry, &error)) << error.constData();
  EXPECT_GT(telemetry.lastHandshakeUnixMs, 0);
}

// Re-runs the current test in new network and mount namespaces, where its body runs; false with
// the test already failed or skipped when that cannot be done here.
bool rerunInNamespaces() {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
  const int status = std::system(
      ("env " + std::string(kInNamespace) + "=1 unshare -n -m " + self + " --gtest_filter=" + filter)
          .c_str());
  EXPECT_EQ(status, 0) << "the run inside the namespace failed (its output is above)";
  return true;
}

bool tunDeviceOpens() {
  const int fd = ::open("/dev/net/tun", O_RDWR);
  if (fd < 0) {
    return false;
  }
  ::close(fd);
  return true;
}

// Where the machine refuses root, the namespaces or the TUN device the test cannot run, under CI
// too: it is skipped with the reason. Missing tools are installed by scripts/install-deps.sh, so
// under CI their absence fails the test.
#define VELTO_REQUIRE_NAMESPACES()                                                                    \
  do {                                                                                                \
    if (::geteuid() != 0) {                                                                           \
      GTEST_SKIP() << "the test makes network namespaces and TUN devices, which needs root; skipped"; \
    }                                                                                                 \
    if (!tunDeviceOpens()) {                                                                          \
      GTEST_SKIP() << "/dev/net/tun is missing or refused; skipped";                                  \
    }                                                                                                 \
    if (!interopRun("unshare -n -m true 2>/dev/null")) {                                              \
      GTEST_SKIP() << "network and mount namespaces are refused here (unshare -n -m); skipped";       \
    }                                                                                                 \
    VELTO_REQUIRE(interopRun("command -v wireguard-go >/dev/null && command -v wg >/dev/null"),       \
                  "wireguard-go and wireguard-tools are not installed (scripts/install-deps.sh)");    \
  } while (false)

TEST(WireGuardInterop, RelaysThroughDebiansWireGuardGoInANamespace) {
  if (std::getenv(kInNamespace)) {
    relayInsideNamespace();
    return;
  }
  VELTO_REQUIRE_NAMESPACES();
  rerunInNamespaces();
}

// A host-name endpoint whose first address goes quiet: the monitor moves the device to the name's
// other address. The namespace's own hosts file names the peer 127.0.0.2 first, where nothing
// listens, then 127.0.0.1, where the test peer does.
void moveInsideNamespace() {
  ASSERT_TRUE(interopRun("ip link set lo up"));
  char hosts[] = "/tmp/velto-hosts-XXXXXX";
  const int fd = ::mkstemp(hosts);
  ASSERT_GE(fd, 0);
  const std::string text = "127.0.0.2 peer.velto.test\n127.0.0.1 peer.velto.test\n";
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
  // Private to this mount namespace: the host's own hosts file is never touched.
  ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
  ASSERT_EQ(::mount(hosts, "/etc/hosts", nullptr, MS_BIND, nullptr), 0);
  ::unlink(hosts);

  using namespace velto::network::test;
  LoopbackServer server("moved");
  const quint16 udpPort = freeUdpPort();
  TestPeer peer(VELTO_TEST_PEER_PROGRAM, udpPort,
                {"-bind", "127.0.0.1", "-forward", QStringLiteral("8080=%1").arg(server.port())});
  ASSERT_TRUE(peer.ready());
  installWireGuardBridge();
  WireGuardConfig config = bridgeConfig(udpPort);
  config.endpoint = "peer.velto.test:" + QByteArray::number(udpPort);
  config.persistentKeepalive = 1;
  WireGuardClient client;
  QByteArray error;
  ASSERT_TRUE(client.start(config, &error)) << error.constData();
  WireGuardTelemetry telemetry;
  ASSERT_TRUE(client.telemetry(&telemetry, &error)) << error.constData();
  EXPECT_EQ(telemetry.endpoint, "127.0.0.2:" + QByteArray::number(udpPort));

  // Checks every 5 s; stale 15 s after the first sent bytes were seen; then a look-up and a move.
  const auto started = std::chrono::steady_clock::now();
  std::string got;
  while (got.empty() && std::chrono::steady_clock::now() - started < 45s) {
    int reply = -1;
    const int relay = socks5Connect(client.proxy(), "192.0.2.1", 8080, &reply);
    if (relay >= 0 && reply == 0) {
      ::shutdown(relay, SHUT_WR);
      got = relayReadToEnd(relay);
    }
    if (relay >= 0) {
      ::close(relay);
    }
  }
  EXPECT_EQ(got, "moved");
  ASSERT_TRUE(client.telemetry(&telemetry, &error)) << error.constData();
  EXPECT_EQ(telemetry.endpoint, "127.0.0.1:" + QByteArray::number(udpPort));
  EXPECT_GT(telemetry.lastHandshakeUnixMs, 0);
}

TEST(WireGuardInterop, AHostNameEndpointMovesToItsOtherAddress) {
  if (std::getenv(kInNamespace)) {
    moveInsideNamespace();
    return;
  }
  VELTO_REQUIRE_NAMESPACES();
  rerunInNamespaces();
}

}  // namespace
}  // namespace velto::network
