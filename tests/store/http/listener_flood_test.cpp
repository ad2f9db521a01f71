// Another local user flooding the database listener from several loopback addresses, reopening
// every connection the server closes: the connections it holds stay bounded, the user's
// authenticated writes keep working, and the worker threads shrink back once the flood ends.

#include "http_test_support.h"
#include "listener_flood_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace velto::zofta::http::test {
namespace {

constexpr std::size_t kWorkers = 16;
constexpr std::size_t kConnections = 64;
constexpr const char* kCredential = "flood-test-credential";

TEST(ListenerFloodTest, UserWritesWorkDuringAFloodAndWorkersShrinkAfter) {
  TestServer server({33554432, 100000, 8388608}, nullptr, 4, {}, ServerBounds{kWorkers, kConnections});
  server.server().requireCredential(kCredential);
  const auto userRequest = [&](const char* method, const std::string& path, const std::string& body = "") {
    return authenticatedRequest(server.port(), kCredential, method, path, body);
  };
  const std::string created = compact(QJsonObject{{"name", "network"}, {"author", author()}});
  ASSERT_EQ(userRequest("POST", "/zofta/v1/projects", created), 201);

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
    writes.push_back(userRequest("POST", "/zofta/v1/projects", created));
    healths.push_back(userRequest("GET", "/zofta/v1/health"));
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
  EXPECT_EQ(userRequest("POST", "/zofta/v1/projects", created), 201);
}

}  // namespace
}  // namespace velto::zofta::http::test
