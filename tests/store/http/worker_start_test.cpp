// A server that cannot start a thread for a connection (a system out of threads or memory, made
// so by the server's thread start): with no worker at all the connection is answered 503 with the
// reason and closed, and the server goes on serving once threads start again; with a worker of its
// pool busy, the connection waits for that worker and is served.

#include "http_test_support.h"

#include <velto/store/http/zofta_http_server.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <system_error>
#include <thread>

namespace velto::zofta::http::test {
namespace {

// The server's thread starts fail, counted, while `refuse` holds, as a system out of threads fails.
void refuseThreadStarts(Server& server, std::atomic<bool>& refuse, std::atomic<int>& refusals) {
  server.setThreadStartForTesting([&](std::function<void()> body) {
    if (refuse) {
      ++refusals;
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    return std::thread(std::move(body));
  });
}

TEST(HttpWorkerStart, ARefusedThreadStartIsAnsweredAndTheNextRequestIsServed) {
  std::atomic<bool> refuse{true};
  std::atomic<int> refusals{0};
  Server server(4, 16);
  refuseThreadStarts(server, refuse, refusals);
  server.Get("/ping", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("pong", "text/plain");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread listener([&] { server.listen_after_bind(); });
  const std::string ping = "GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

  for (int attempt = 0; attempt < 3; ++attempt) {
    SCOPED_TRACE(attempt);
    const RawReply refused = rawRequest(port, ping);
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.headers.count("retry-after") ? refused.headers.at("retry-after") : "", "1");
    EXPECT_EQ(jsonOf(refused.body)["error"].toObject()["message"].toString().toStdString(),
              "the database cannot start a thread for this request (" +
                  std::make_error_code(std::errc::resource_unavailable_try_again).message() + "); try again");
    EXPECT_TRUE(refused.closed);
  }
  EXPECT_EQ(refusals, 3);
  EXPECT_EQ(server.workerThreads(), 0u);
  EXPECT_EQ(server.openConnections(), 0u);

  refuse = false;
  const RawReply served = rawRequest(port, ping);
  EXPECT_EQ(served.status, 200);
  EXPECT_EQ(served.body, "pong");
  EXPECT_EQ(server.workerThreads(), 1u);

  server.stop();
  listener.join();
}

TEST(HttpWorkerStart, ARefusedThreadStartBesideABusyWorkerWaitsForIt) {
  std::atomic<bool> refuse{false};
  std::atomic<int> refusals{0};
  Server server(4, 16);
  refuseThreadStarts(server, refuse, refusals);
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  server.Get("/hold", [&](const httplib::Request&, httplib::Response& response) {
    entered.set_value();
    released.wait();
    response.set_content("held", "text/plain");
  });
  server.Get("/ping", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("pong", "text/plain");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread listener([&] { server.listen_after_bind(); });

  RawReply held;
  std::thread holder(
      [&] { held = rawRequest(port, "GET /hold HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"); });
  entered.get_future().wait();
  EXPECT_EQ(server.workerThreads(), 1u);
  refuse = true;
  RawReply waited;
  std::thread waiter([&] {
    waited = rawRequest(port, "GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  });
  while (refusals.load() == 0) {
    std::this_thread::yield();
  }
  release.set_value();
  waiter.join();
  holder.join();
  EXPECT_EQ(refusals, 1);
  EXPECT_EQ(held.status, 200);
  EXPECT_EQ(waited.status, 200) << waited.body;
  EXPECT_EQ(waited.body, "pong");
  EXPECT_EQ(server.workerThreads(), 1u);

  server.stop();
  listener.join();
}

}  // namespace
}  // namespace velto::zofta::http::test
