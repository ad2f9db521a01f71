// A tunnel's SOCKS5 listener under a flood of silent loopback connections, as another local user
// could send: it holds at most its bound, sheds the oldest still in their greeting first, still
// answers a prompt greeting, and the embedded database beside it keeps taking writes. The tunnel's
// peer is an unused loopback UDP port: the listener needs no contact with it.

#include "silent_connections.h"
#include "test_paths.h"

#include <velto/map_server/embedded_zofta_host.h>
#include <velto/tunnel/wireguard_bridge.h>
#include <velto/tunnel/wireguard_client.h>

#include <httplib.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace velto::network {
namespace {

WireGuardConfig unansweredPeerConfig() {
  WireGuardConfig config;
  config.address = "10.7.0.2/32";
  config.dns = {"10.7.0.1"};
  config.privateKey = "yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=";
  config.publicKey = "xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=";
  config.endpoint = "127.0.0.1:9";
  config.allowedIPs = {"10.7.0.0/24"};
  return config;
}

using velto::test::closedByPeer;
using velto::test::silentConnection;

// The connections one listener may hold: 256, and never more than an eighth of the process's
// descriptors (at least 8).
int listenerBound() {
  rlimit limit{};
  EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  return static_cast<int>(std::clamp<rlim_t>(limit.rlim_cur / 8, 8, 256));
}

TEST(WireGuardProxyFlood, HoldsItsBoundShedsTheOldestAndLeavesTheDatabaseWriting) {
  static std::vector<velto::test::ScratchDir> keep;  // the database's folder outlives its service
  keep.push_back(velto::test::makeScratchDir("velto-socks-flood"));
  const QString database = map_server::embeddedZoftaEndpoint(QString::fromStdString(keep.back().string()),
                                                             false, nullptr, nullptr);
  ASSERT_FALSE(database.isNull());

  installWireGuardBridge();
  WireGuardClient tunnel;
  QByteArray error;
  ASSERT_TRUE(tunnel.start(unansweredPeerConfig(), &error)) << error.toStdString();
  const quint16 port = tunnel.proxy().port;
  ASSERT_NE(port, 0);

  const int bound = listenerBound();
  std::vector<int> flood;
  for (int i = 0; i < bound * 3; ++i) {
    const int fd = silentConnection(port);
    ASSERT_GE(fd, 0) << "connection " << i;
    flood.push_back(fd);
  }
  // A write to the database while the flood holds the listener.
  const QUrl url(database);
  auto write = std::async(std::launch::async, [&url, &database] {
    httplib::Client client(url.host().toStdString(), url.port());
    client.set_bearer_token_auth(map_server::embeddedZoftaCredential(database).toStdString());
    const auto created =
        client.Post("/zofta/v1/projects", R"({"name":"Flooded","unborn":true})", "application/json");
    return created ? created->status : -1;
  });
  while (write.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  EXPECT_EQ(write.get(), 201);

  // A prompt greeting is answered during the flood (username and password asked for).
  const int prompt = silentConnection(port);
  ASSERT_GE(prompt, 0);
  const char greeting[] = {5, 1, 2};
  ASSERT_EQ(::send(prompt, greeting, sizeof greeting, MSG_NOSIGNAL), ssize_t(sizeof greeting));
  pollfd answer{prompt, POLLIN, 0};
  ASSERT_EQ(::poll(&answer, 1, 10000), 1);
  char chosen[2] = {};
  ASSERT_EQ(::recv(prompt, chosen, sizeof chosen, MSG_WAITALL), 2);
  EXPECT_EQ(chosen[0], 5);
  EXPECT_EQ(chosen[1], 2);

  // Once the proxy has taken every connection, it holds no more than its bound, the oldest shed.
  int open = 0;
  for (int wait = 0; wait < 50; ++wait) {
    open = 0;
    for (const int fd : flood) {
      open += closedByPeer(fd) ? 0 : 1;
    }
    if (open <= bound) {
      break;
    }
    ::usleep(20 * 1000);
  }
  EXPECT_LE(open, bound);
  EXPECT_TRUE(closedByPeer(flood.front())) << "the oldest silent connection was kept";
  EXPECT_FALSE(closedByPeer(flood.back())) << "the newest connection was shed";
  ::close(prompt);
  for (const int fd : flood) {
    ::close(fd);
  }
  tunnel.stop();
}

}  // namespace
}  // namespace velto::network
