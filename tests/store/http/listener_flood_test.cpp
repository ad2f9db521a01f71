// Another local user flooding the database listener from several loopback addresses, reopening
// every connection the server closes: the connections it holds stay bounded, the user's
// authenticated writes keep working, and the worker threads shrink back once the flood ends.

#include "http_test_support.h"
#include "listener_flood_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace velto::zofta::http::test {
namespace {

constexpr std::size_t kWorkers = 16;
constexpr std::size_t kConnections = 64;
constexpr const char* kCredential = "flood-test-credential";

class FloodedServer {
public:
  FloodedServer() : root_(velto::test::makeScratchDir("velto-flood")) {
    service_ = std::make_unique<ProjectService>(root_ / "db", 4);
    server_ = std::make_unique<Server>(kWorkers, kConnections);
    registerRoutes(*server_, *service_, BundleLimits{33554432, 100000, 8388608}, nullptr);
    server_->requireCredential(kCredential);
    port_ = server_->bind_to_any_port("127.0.0.1");
    listener_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ~FloodedServer() {
    server_->stop();
    listener_.join();
  }
  FloodedServer(const FloodedServer&) = delete;
  FloodedServer& operator=(const FloodedServer&) = delete;

  int port() const { return port_; }
  Server& server() { return *server_; }
  // An authenticated request of the user; its status (-1 without a reply).
  int userRequest(const char* method, const std::string& path, const std::string& body = "") {
    httplib::Client client("127.0.0.1", port_);
    client.set_bearer_token_auth(kCredential);
    client.set_connection_timeout(30, 0);
    client.set_read_timeout(30, 0);
    const httplib::Result result = std::string(method) == "GET"
                                       ? client.Get(path.c_str())
                                       : client.Post(path.c_str(), body, "application/json");
    return result ? result->status : -1;
  }

private:
  velto::test::ScratchDir root_;
  std::unique_ptr<ProjectService> service_;
  std::unique_ptr<Server> server_;
  std::thread listener_;
  int port_ = 0;
};

TEST(ListenerFloodTest, UserWritesWorkDuringAFloodAndWorkersShrinkAfter) {
  FloodedServer server;
  const std::string created = compact(QJsonObject{{"name", "network"}, {"author", author()}});
  ASSERT_EQ(server.userRequest("POST", "/zofta/v1/projects", created), 201);

  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> reopened{0};
  std::vector<std::thread> flooders;
  for (const char* source : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
    flooders.emplace_back(flood, source, server.port(), 2 * kConnections, std::cref(stop),
                          std::ref(reopened));
  }
  // The flood has filled the bound and is being shed before the user writes.
  while (reopened < kConnections) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::vector<int> writes;
  std::vector<int> healths;
  std::size_t mostOpen = 0;
  std::size_t mostWorkers = 0;
  for (int i = 0; i < 8; ++i) {
    writes.push_back(server.userRequest("POST", "/zofta/v1/projects", created));
    healths.push_back(server.userRequest("GET", "/zofta/v1/health"));
    mostOpen = std::max(mostOpen, server.server().openConnections());
    mostWorkers = std::max(mostWorkers, server.server().workerThreads());
  }
  const std::uint64_t shed = reopened;
  stop = true;
  for (std::thread& flooder : flooders) {
    flooder.join();
  }

  EXPECT_EQ(writes, std::vector<int>(8, 201));
  EXPECT_EQ(healths, std::vector<int>(8, 200));
  EXPECT_GT(shed, 3 * kConnections);
  // Shed connections still waiting for their worker to close them come on top of the bound.
  EXPECT_LE(mostOpen, kConnections + kWorkers);
  EXPECT_LE(mostWorkers, kWorkers);
  // Idle workers end after a few seconds; a handful are kept.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (server.server().workerThreads() > 4 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_LE(server.server().workerThreads(), 4U);
  EXPECT_EQ(server.userRequest("POST", "/zofta/v1/projects", created), 201);
}

}  // namespace
}  // namespace velto::zofta::http::test
