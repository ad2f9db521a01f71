#include <velto/tunnel/wireguard_bridge.h>
#include <velto/tunnel/wireguard_bridge_abi.h>
#include <velto/tunnel/wireguard_client.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace velto::network {
namespace {

constexpr const char* kClientPrivate = "yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=";
constexpr const char* kClientPeerPublic = "xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=";

// A configuration whose peer (an unused loopback UDP port) never answers: a start needs no contact.
WireGuardConfig quietPeerConfig() {
  WireGuardConfig config;
  config.address = "10.7.0.2/32";
  config.dns = {"10.7.0.1"};
  config.privateKey = kClientPrivate;
  config.publicKey = kClientPeerPublic;
  config.endpoint = "127.0.0.1:9";
  config.allowedIPs = {"10.7.0.0/24"};
  return config;
}

class WireGuardBridgeTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { installWireGuardBridge(); }
};

// The raw interface, with caller-chosen capacities.
struct AbiStart {
  std::string address = "10.7.0.2/32", dns = "10.7.0.1", privateKey = kClientPrivate,
              publicKey = kClientPeerPublic, presharedKey, endpoint = "127.0.0.1:9",
              allowedIPs = "10.7.0.0/24";
  int mtu = 1420, keepalive = 0, usernameCapacity = 96, passwordCapacity = 96, errorCapacity = 512;
  unsigned short port = 0;
  std::array<char, 96> username{};
  std::array<char, 96> password{};
  std::array<char, 512> error{};

  unsigned long long run() {
    username.fill('\x7f');
    error.fill('\x7f');
    return VeltoWGStart(address.data(), dns.data(), privateKey.data(), publicKey.data(), presharedKey.data(),
                        endpoint.data(), allowedIPs.data(), mtu, keepalive, &port, username.data(),
                        usernameCapacity, password.data(), passwordCapacity, error.data(), errorCapacity);
  }
  bool errorUntouched() const { return error[0] == '\x7f'; }
};

struct AbiTelemetry {
  long long started = -1, handshake = -1;
  unsigned long long rx = 7, tx = 7, keepalive = 7, active = 7, accepted = 7, failed = 7;
  std::array<char, 128> endpoint{};
  std::array<char, 256> error{};

  int run(unsigned long long handle, int endpointCapacity = 128, int errorCapacity = 256) {
    error.fill('\x7f');
    return VeltoWGTelemetry(handle, &started, &handshake, &rx, &tx, &keepalive, &active, &accepted, &failed,
                            endpoint.data(), endpointCapacity, error.data(), errorCapacity);
  }
  bool numbersUntouched() const { return started == -1 && handshake == -1 && rx == 7 && failed == 7; }
};

TEST_F(WireGuardBridgeTest, StartChecksItsBuffersAndCountsHandles) {
  AbiStart start;
  start.usernameCapacity = 48;
  EXPECT_EQ(start.run(), 0u);
  EXPECT_STREQ(start.error.data(), "invalid WireGuard ABI arguments");

  start.errorCapacity = 31;
  EXPECT_EQ(start.run(), 0u);
  EXPECT_TRUE(start.errorUntouched());
  start.errorCapacity = 32;
  EXPECT_EQ(start.run(), 0u);
  EXPECT_STREQ(start.error.data(), "invalid WireGuard ABI arguments");

  start.errorCapacity = 512;
  start.usernameCapacity = 49;
  const unsigned long long first = start.run();
  ASSERT_NE(first, 0u) << start.error.data();
  EXPECT_EQ(start.error[0], '\0');
  EXPECT_EQ(std::strlen(start.username.data()), 48u);
  EXPECT_NE(start.port, 0);

  // A failed start between two good ones takes no handle; a message too long for its buffer
  // leaves the buffer as it was.
  AbiStart bad;
  bad.mtu = 100;
  bad.errorCapacity = 10;
  EXPECT_EQ(bad.run(), 0u);
  EXPECT_TRUE(bad.errorUntouched());
  bad.errorCapacity = 512;
  EXPECT_EQ(bad.run(), 0u);
  EXPECT_STREQ(bad.error.data(), "invalid WireGuard MTU or keepalive");

  const unsigned long long second = start.run();
  ASSERT_NE(second, 0u) << start.error.data();
  EXPECT_EQ(second, first + 1);
  VeltoWGStop(first);
  VeltoWGStop(second);
}

TEST_F(WireGuardBridgeTest, TelemetryChecksItsBuffersAndStoppedHandles) {
  AbiStart start;
  const unsigned long long handle = start.run();
  ASSERT_NE(handle, 0u) << start.error.data();

  AbiTelemetry telemetry;
  // An endpoint is reported, so two bytes cannot hold it; the numbers stay unwritten.
  EXPECT_EQ(telemetry.run(handle, 2, 25), 0);
  EXPECT_EQ(telemetry.error[0], '\x7f');
  EXPECT_EQ(telemetry.run(handle, 2, 26), 0);
  EXPECT_STREQ(telemetry.error.data(), "endpoint buffer too small");
  EXPECT_TRUE(telemetry.numbersUntouched());
  EXPECT_EQ(telemetry.run(handle, 1, 256), 0);
  EXPECT_STREQ(telemetry.error.data(), "invalid WireGuard ABI arguments");

  ASSERT_EQ(telemetry.run(handle), 1) << telemetry.error.data();
  EXPECT_EQ(telemetry.handshake, 0);  // the peer never answered
  EXPECT_STREQ(telemetry.endpoint.data(), "127.0.0.1:9");
  EXPECT_EQ(telemetry.keepalive, 0u);
  EXPECT_GT(telemetry.started, 1'600'000'000'000LL);
  EXPECT_EQ(telemetry.active + telemetry.accepted + telemetry.failed, 0u);

  VeltoWGStop(handle);
  VeltoWGStop(handle);
  VeltoWGStop(0);
  EXPECT_EQ(telemetry.run(handle, 128, 24), 0);
  EXPECT_EQ(telemetry.error[0], '\x7f');
  EXPECT_EQ(telemetry.run(handle, 128, 25), 0);
  EXPECT_STREQ(telemetry.error.data(), "unknown WireGuard tunnel");
}

TEST_F(WireGuardBridgeTest, ClientRefusesBadConfigurationsWithItsOwnTexts) {
  struct ClientCase {
    const char* name;
    void (*change)(WireGuardConfig&);
    const char* error;  // null: the start succeeds
  };
  const ClientCase cases[] = {
      {"no address", [](WireGuardConfig& c) { c.address.clear(); },
       "WireGuard requires an address, private key, peer public key, endpoint and allowed IPs"},
      {"no allowed IPs", [](WireGuardConfig& c) { c.allowedIPs.clear(); },
       "WireGuard requires an address, private key, peer public key, endpoint and allowed IPs"},
      {"MTU 575", [](WireGuardConfig& c) { c.mtu = 575; }, "Invalid WireGuard MTU or keepalive interval"},
      {"MTU 576", [](WireGuardConfig& c) { c.mtu = 576; }, nullptr},
      {"MTU and keepalive 65535",
       [](WireGuardConfig& c) {
         c.mtu = 65535;
         c.persistentKeepalive = 65535;
       },
       nullptr},
      {"keepalive 65536", [](WireGuardConfig& c) { c.persistentKeepalive = 65536; },
       "Invalid WireGuard MTU or keepalive interval"},
      {"MTU above 32 bits signed", [](WireGuardConfig& c) { c.mtu = 0x80000000u; },
       "Invalid WireGuard MTU or keepalive interval"},
      {"keepalive 0", [](WireGuardConfig& c) { c.persistentKeepalive = 0; }, nullptr},
      {"two servers in one DNS entry", [](WireGuardConfig& c) { c.dns = {"10.7.0.1,10.7.0.3"}; },
       "Invalid WireGuard DNS server"},
      {"two DNS entries",
       [](WireGuardConfig& c) {
         c.dns = {"10.7.0.1", "10.7.0.3"};
       },
       nullptr},
      {"no DNS", [](WireGuardConfig& c) { c.dns.clear(); }, nullptr},
      {"empty allowed entry",
       [](WireGuardConfig& c) {
         c.allowedIPs = {"10.7.0.0/24", ""};
       },
       "Invalid WireGuard allowed IP"},
      {"the bridge's own refusal", [](WireGuardConfig& c) { c.address = "0.0.0.0/0"; },
       "invalid WireGuard tunnel address"},
  };
  for (const ClientCase& c : cases) {
    SCOPED_TRACE(c.name);
    WireGuardConfig config = quietPeerConfig();
    c.change(config);
    WireGuardClient client;
    QByteArray error = "stale";
    EXPECT_EQ(client.start(config, &error), c.error == nullptr);
    EXPECT_EQ(error, c.error ? QByteArray(c.error) : QByteArray());
    EXPECT_EQ(client.isRunning(), c.error == nullptr);
    // A null error pointer gives the same result.
    WireGuardClient quiet;
    EXPECT_EQ(quiet.start(config), c.error == nullptr);
  }
}

TEST_F(WireGuardBridgeTest, WithoutTheBridgeAStartFailsWithAnEmptyReason) {
  setWireGuardBridgeFunctions(nullptr);
  WireGuardClient client;
  QByteArray error = "stale";
  EXPECT_FALSE(client.start(quietPeerConfig(), &error));
  EXPECT_TRUE(error.isEmpty());
  EXPECT_FALSE(client.isRunning());
  installWireGuardBridge();
  EXPECT_TRUE(client.start(quietPeerConfig(), &error)) << error.constData();
}

TEST_F(WireGuardBridgeTest, ClientHoldsOneSessionAndReportsItsCounters) {
  WireGuardClient client;
  WireGuardTelemetry telemetry;
  QByteArray error;
  client.stop();  // never started: nothing to end
  EXPECT_FALSE(client.isRunning());
  EXPECT_EQ(client.proxy().host, "127.0.0.1");
  EXPECT_FALSE(client.telemetry(&telemetry, &error));
  EXPECT_EQ(error, "WireGuard tunnel is not running");

  ASSERT_TRUE(client.start(quietPeerConfig(), &error)) << error.constData();
  const Socks5Proxy proxy = client.proxy();
  EXPECT_EQ(proxy.host, "127.0.0.1");
  EXPECT_NE(proxy.port, 0);
  EXPECT_EQ(proxy.username.size(), 48);
  EXPECT_EQ(proxy.password.size(), 48);
  EXPECT_NE(proxy.username, proxy.password);

  EXPECT_FALSE(client.start(quietPeerConfig(), &error));
  EXPECT_EQ(error, "WireGuard tunnel is already running");
  EXPECT_EQ(client.proxy().port, proxy.port);

  EXPECT_FALSE(client.telemetry(nullptr, &error));
  EXPECT_EQ(error, "Missing WireGuard telemetry output");
  ASSERT_TRUE(client.telemetry(&telemetry, &error)) << error.constData();
  EXPECT_TRUE(error.isEmpty());
  EXPECT_EQ(telemetry.endpoint, "127.0.0.1:9");
  EXPECT_EQ(telemetry.persistentKeepalive, 25u);
  EXPECT_EQ(telemetry.lastHandshakeUnixMs, 0);

  client.stop();
  EXPECT_FALSE(client.isRunning());
  EXPECT_EQ(client.proxy().port, 0);
  EXPECT_TRUE(client.proxy().username.isEmpty());
  EXPECT_FALSE(client.telemetry(&telemetry, &error));
  EXPECT_EQ(error, "WireGuard tunnel is not running");

  // A new start gives new credentials.
  ASSERT_TRUE(client.start(quietPeerConfig(), &error)) << error.constData();
  EXPECT_NE(client.proxy().username, proxy.username);
}

// Every 8-character piece of a key's base64 and hex forms.
std::vector<std::string> keyPieces(const char* base64) {
  std::vector<std::string> pieces;
  const std::string forms[] = {base64, QByteArray::fromBase64(base64).toHex().toStdString()};
  for (const std::string& form : forms) {
    for (std::size_t i = 0; i + 8 <= form.size(); ++i) {
      pieces.push_back(form.substr(i, 8));
    }
  }
  return pieces;
}

TEST_F(WireGuardBridgeTest, KeysNeverShowInErrorsStderrOrTelemetry) {
  constexpr const char* kShared = "FpCyhws9cxwWoV4xELtfJvjJN+zQVRPISllRWgeopVE=";
  // The bridge's stderr goes to a file for the duration.
  char path[] = "/tmp/velto-bridge-stderr-XXXXXX";
  const int capture = ::mkstemp(path);
  ASSERT_GE(capture, 0);
  const int savedStderr = ::dup(2);
  ::dup2(capture, 2);

  std::string seen;
  const std::vector<void (*)(WireGuardConfig&)> changes = {
      [](WireGuardConfig&) {},
      [](WireGuardConfig& c) { c.allowedIPs = {"10.7.0.1"}; },
      [](WireGuardConfig& c) { c.endpoint = "no-such-host.invalid:51820"; },
      [](WireGuardConfig& c) { c.dns = {"not-an-address"}; },
      [](WireGuardConfig& c) { c.publicKey = "AAAA"; },
      [](WireGuardConfig& c) { c.address = "10.7.0.256"; },
  };
  for (auto change : changes) {
    WireGuardConfig config = quietPeerConfig();
    config.presharedKey = kShared;
    change(config);
    WireGuardClient client;
    QByteArray error;
    if (client.start(config, &error)) {
      WireGuardTelemetry telemetry;
      ASSERT_TRUE(client.telemetry(&telemetry, &error)) << error.constData();
      seen += telemetry.endpoint.toStdString() + "\n";
      seen += client.proxy().username.toStdString() + "\n";
    }
    seen += error.toStdString() + "\n";
  }
  std::fflush(stderr);
  ::dup2(savedStderr, 2);
  ::close(savedStderr);
  std::ifstream captured(path);
  seen += std::string(std::istreambuf_iterator<char>(captured), {});
  ::close(capture);
  ::unlink(path);

  EXPECT_NE(seen.find("invalid WireGuard allowed IP prefix"), std::string::npos) << seen;
  for (const char* key : {kClientPrivate, kShared}) {
    for (const std::string& piece : keyPieces(key)) {
      ASSERT_EQ(seen.find(piece), std::string::npos) << "a piece of a key, " << piece << ", in:\n" << seen;
    }
  }
}

int openDescriptorCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// The loopback TCP ports this process listens on. Asking the port itself ("does it accept?") would
// also see other processes that took the freed port since, so the sockets are matched to this
// process's own descriptors.
std::set<quint16> portsThisProcessListensOn() {
  std::set<std::string> socketInodes;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.rfind("socket:[", 0) == 0) {
      socketInodes.insert(target.substr(8, target.size() - 9));
    }
  }
  std::set<quint16> ports;
  std::ifstream table("/proc/self/net/tcp");
  std::string line;
  std::getline(table, line);  // the column titles
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    constexpr const char* kListen = "0A";
    if (state == kListen && socketInodes.count(inode) != 0) {
      ports.insert(static_cast<quint16>(std::stoul(local.substr(local.find(':') + 1), nullptr, 16)));
    }
  }
  return ports;
}

TEST_F(WireGuardBridgeTest, ManyThreadsStartSampleAndStopSessions) {
  {
    // The bridge's runtime opens its own descriptors once; they are not the sessions'.
    WireGuardClient warmUp;
    ASSERT_TRUE(warmUp.start(quietPeerConfig()));
  }
  const int descriptorsBefore = openDescriptorCount();
  constexpr int kThreads = 8;
  constexpr int kSessionsPerThread = 25;
  std::atomic<int> failures{0};
  std::atomic<int> unseenWhileRunning{0};
  std::vector<std::vector<quint16>> ports(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kSessionsPerThread; ++i) {
        WireGuardClient client;
        WireGuardTelemetry telemetry;
        if (!client.start(quietPeerConfig()) || !client.telemetry(&telemetry)) {
          ++failures;
          continue;
        }
        ports[t].push_back(client.proxy().port);
        if (i == 0 && portsThisProcessListensOn().count(client.proxy().port) == 0) {
          ++unseenWhileRunning;
        }
        client.stop();
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(unseenWhileRunning.load(), 0);
  const std::set<quint16> listening = portsThisProcessListensOn();
  int total = 0;
  int stillListening = 0;
  for (const std::vector<quint16>& list : ports) {
    for (quint16 port : list) {
      ++total;
      stillListening += listening.count(port) != 0 ? 1 : 0;
    }
  }
  EXPECT_EQ(total, kThreads * kSessionsPerThread);
  EXPECT_EQ(stillListening, 0);
  EXPECT_LE(openDescriptorCount(), descriptorsBefore);
}

}  // namespace
}  // namespace velto::network
