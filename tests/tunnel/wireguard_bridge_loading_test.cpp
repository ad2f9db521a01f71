// The tunnel bridge's library comes into a program with its first tunnel, never before, and a
// system that refuses the runtime's threads fails that tunnel with its reason instead of ending
// the program. The library is not linked into this program.

#include <velto/tunnel/wireguard_bridge.h>
#include <velto/tunnel/wireguard_client.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace velto::network {
namespace {

bool bridgeMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libvelto_bridge.so") != std::string::npos) {
      return true;
    }
  }
  return false;
}

// A peer that never answers: a start needs no contact.
WireGuardConfig quietPeerConfig() {
  WireGuardConfig config;
  config.address = "10.7.0.2/32";
  config.dns = {"10.7.0.1"};
  config.privateKey = "yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=";
  config.publicKey = "xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=";
  config.endpoint = "127.0.0.1:9";
  config.allowedIPs = {"10.7.0.0/24"};
  return config;
}

// In a child: one process allowed to its user (root's own count is never limited, so root first
// becomes nobody), then a tunnel. Exits 0 when the tunnel failed naming the refusal and the
// library stayed out.
[[noreturn]] void startWithThreadsRefused() {
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
    std::cerr << "cannot become nobody\n";
    std::_Exit(2);
  }
  const rlimit one{1, 1};
  if (setrlimit(RLIMIT_NPROC, &one) != 0) {
    std::cerr << "cannot limit processes\n";
    std::_Exit(2);
  }
  WireGuardClient client;
  QByteArray error;
  const bool started = client.start(quietPeerConfig(), &error);
  std::cerr << "started " << started << ", reason: " << error.constData() << "\n";
  const bool named = error.contains("The system refuses the tunnel's threads") &&
                     error.contains("raise the limit on processes");
  std::_Exit(!started && named && !bridgeMapped() ? 0 : 1);
}

TEST(WireGuardBridgeLoading, TheFirstTunnelLoadsTheLibraryAndRefusedThreadsFailOnlyTheTunnel) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  installWireGuardBridge();
  EXPECT_FALSE(bridgeMapped());

  EXPECT_EXIT(startWithThreadsRefused(), ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(bridgeMapped());

  WireGuardClient client;
  QByteArray error;
  ASSERT_TRUE(client.start(quietPeerConfig(), &error)) << error.constData();
  EXPECT_TRUE(bridgeMapped());
  EXPECT_NE(client.proxy().port, 0);
  client.stop();
}

}  // namespace
}  // namespace velto::network
