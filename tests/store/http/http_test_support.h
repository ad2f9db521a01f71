#pragma once

// A database server on 127.0.0.1 (a port the system picks) over a scratch data directory, and
// the clients the HTTP tests talk to it with: cpp-httplib for well-formed requests, a raw
// socket for everything else.

#include "test_paths.h"

#include <velto/store/http/zofta_http_routes.h>
#include <velto/store/http/zofta_http_server.h>
#include <velto/store/project_service.h>

#include <QJsonArray>
#include <QJsonObject>

#include <httplib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace velto::zofta::http::test {

// The server's bounds (`Server`'s defaults unless a test sets them).
struct ServerBounds {
  std::size_t maxWorkers = 256;
  std::size_t maxConnections = 0;
};

class TestServer {
public:
  explicit TestServer(BundleLimits limits = {33554432, 100000, 8388608},
                      std::shared_ptr<TransferStagingBudget> budget = nullptr, std::uint64_t maxPending = 4,
                      LeaseClock clock = {}, ServerBounds bounds = {});
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  int port() const { return port_; }
  const std::filesystem::path& root() const { return root_.path(); }
  ProjectService& service() { return *service_; }
  Server& server() { return *server_; }
  httplib::Client client() const;

private:
  velto::test::ScratchDir root_;
  std::unique_ptr<ProjectService> service_;
  std::unique_ptr<Server> server_;
  std::thread listener_;
  int port_ = 0;
};

struct RawReply {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  bool closed = false;  // the server closed the connection after this reply
};

// Sends `bytes` on a new connection and reads one reply; `closed` tells whether the server
// then closed the connection (looked for up to `closeWaitMs`).
RawReply rawRequest(int port, const std::string& bytes, int closeWaitMs = 3000);
// Sends `head`, then `bodyBytes` of body (chunked or as they come), stopping as soon as a reply
// arrives; that reply. The body is never held whole.
RawReply streamedRequest(int port, const std::string& head, std::uint64_t bodyBytes, bool chunked);
// Every reply that arrives on one connection for `bytes`, until the server closes it.
std::vector<RawReply> rawReplies(int port, const std::string& bytes);
// A connected socket to 127.0.0.1:`port` (or -1).
int connectTo(const char* address, int port);

QJsonObject jsonOf(const std::string& body);
std::string compact(const QJsonObject& object);
// {"error":{"code":...,"message":...}} as compact text.
std::string envelope(const char* code, const char* message);

// Every file below `root` with its bytes, to show that a refused request changed nothing.
std::map<std::string, std::string> contentsOf(const std::filesystem::path& root);

// A JSON request with an explicit length.
std::string post(const std::string& path, const std::string& body, const std::string& extraHeaders = "",
                 const char* method = "POST");

// One reply read through cpp-httplib: status, JSON body, raw text and "Retry-After".
struct ApiReply {
  int status = 0;
  QJsonObject body;
  std::string text;
  std::string retryAfter;

  std::string message() const;  // the error envelope's message
};
// GET, or POST of `body` as JSON (sent as given, so it may be malformed).
ApiReply apiGet(int port, const std::string& path);
ApiReply apiPost(int port, const std::string& path, const std::string& body);
ApiReply apiPost(int port, const std::string& path, const QJsonObject& body);

// The author object and a commit body part of requests.
QJsonObject author();
// A project with branch "main" and `commits` more revisions on it; its id.
std::string makeProject(ProjectService& service, int commits = 0, const std::string& name = "network");
// A revision on `branch` with one record.
RevisionId commitOn(ProjectService& service, const std::string& project, const std::string& branch);

}  // namespace velto::zofta::http::test
