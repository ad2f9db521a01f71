// The provider catalogue's listener under a flood of silent loopback connections: it holds at most
// its bound, sheds the oldest still waiting for a request first, still answers a prompt request,
// and the database beside it keeps taking writes.

#include "provider_catalog_api_test_support.h"
#include "silent_connections.h"
#include "test_paths.h"

#include <velto/map_server/embedded_zofta_host.h>
#include <velto/map_server/provider_catalog_loopback_api.h>
#include <velto/store/listener_limits.h>

#include <httplib.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <string>
#include <vector>

namespace velto::map_server {
namespace {

using velto::test::closedByPeer;
using velto::test::silentConnection;

void spinEvents(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}

TEST(ProviderCatalogFlood, HoldsItsBoundShedsTheOldestAndLeavesTheDatabaseWriting) {
  static std::vector<velto::test::ScratchDir> keep;  // the database's folder outlives its service
  keep.push_back(velto::test::makeScratchDir("velto-catalog-flood"));
  const QString database =
      embeddedZoftaEndpoint(QString::fromStdString(keep.back().string()), false, nullptr, nullptr);
  ASSERT_FALSE(database.isNull());

  test::FakeCatalogBackend backend;
  ProviderCatalogApiOptions options;
  options.maxConnections = 16;
  ProviderCatalogLoopbackApi api(backend, nullptr, options);
  ASSERT_TRUE(api.listen());

  std::vector<int> flood;
  for (int i = 0; i < 400; ++i) {
    const int fd = silentConnection(api.port());
    ASSERT_GE(fd, 0) << "connection " << i;
    flood.push_back(fd);
    if (i % 25 == 24) {
      spinEvents(20);
    }
  }
  // A write to the database while the flood holds the listener.
  const QUrl url(database);
  auto write = std::async(std::launch::async, [&url, &database] {
    httplib::Client client(url.host().toStdString(), url.port());
    client.set_bearer_token_auth(embeddedZoftaCredential(database).toStdString());
    const auto created =
        client.Post("/zofta/v1/projects", R"({"name":"Flooded","unborn":true})", "application/json");
    return created ? created->status : -1;
  });
  while (write.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  EXPECT_EQ(write.get(), 201);
  spinEvents(100);

  int open = 0;
  for (const int fd : flood) {
    open += closedByPeer(fd) ? 0 : 1;
  }
  EXPECT_LE(open, int(options.maxConnections));
  EXPECT_TRUE(closedByPeer(flood.front())) << "the oldest silent connection was kept";
  EXPECT_FALSE(closedByPeer(flood.back())) << "the newest connection was shed";

  // A prompt request is answered during the flood, and sheds one of the silent ones.
  test::RawApiConnection prompt(api.port());
  ASSERT_TRUE(prompt.connected());
  prompt.send("GET /map/v1/providers/available HTTP/1.1\r\nHost: 127.0.0.1:" +
              QByteArray::number(api.port()) + "\r\nX-API-Key: " + api.catalogServer().apiKey + "\r\n\r\n");
  const std::optional<QByteArray> answer = prompt.untilClosed();
  ASSERT_TRUE(answer.has_value());
  EXPECT_TRUE(answer->startsWith("HTTP/1.1 200 OK")) << answer->toStdString();
  for (const int fd : flood) {
    ::close(fd);
  }
}

TEST(ProviderCatalogFlood, EachListenersBoundLeavesMostDescriptorsFree) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  const struct {
    rlim_t descriptors;
    std::size_t bound;
  } rows[] = {{20000, 64}, {1024, 64}, {256, 32}, {40, 8}};
  for (const auto& row : rows) {
    rlimit lowered = saved;
    lowered.rlim_cur = std::min(row.descriptors, saved.rlim_max);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    EXPECT_EQ(listenerConnectionLimit(64), row.bound) << row.descriptors;
  }
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
}

}  // namespace
}  // namespace velto::map_server
