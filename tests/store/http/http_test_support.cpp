#include "http_test_support.h"

#include <velto/store/model_record.h>

#include <QJsonDocument>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>

namespace velto::zofta::http::test {

TestServer::TestServer(BundleLimits limits, std::shared_ptr<TransferStagingBudget> budget,
                       std::uint64_t maxPending, LeaseClock clock, ServerBounds bounds)
    : root_(velto::test::makeScratchDir("velto-http")) {
  service_ = std::make_unique<ProjectService>(root_ / "db", maxPending, std::move(clock));
  server_ = std::make_unique<Server>(bounds.maxWorkers, bounds.maxConnections);
  registerRoutes(*server_, *service_, limits, std::move(budget));
  port_ = server_->bind_to_any_port("127.0.0.1");
  listener_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TestServer::~TestServer() {
  server_->stop();
  listener_.join();
  server_.reset();
  service_.reset();
}

httplib::Client TestServer::client() const {
  httplib::Client client("127.0.0.1", port_);
  client.set_read_timeout(30, 0);
  return client;
}

int connectTo(const char* address, int port) {
  const bool v6 = std::string(address).find(':') != std::string::npos;
  const int sock = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
  int result = -1;
  if (v6) {
    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    to.sin6_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET6, address, &to.sin6_addr);
    result = ::connect(sock, reinterpret_cast<sockaddr*>(&to), sizeof(to));
  } else {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address, &to.sin_addr);
    result = ::connect(sock, reinterpret_cast<sockaddr*>(&to), sizeof(to));
  }
  if (result != 0) {
    ::close(sock);
    return -1;
  }
  return sock;
}

namespace {

// Reads until `done` says the buffer is complete, the peer closes, or 20 s pass.
template <typename Done>
bool readUntil(int sock, std::string& buffer, Done done, int timeoutMs = 20000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  char chunk[65536];
  while (!done(buffer)) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd entry{sock, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
      return false;
    }
    const ssize_t received = ::recv(sock, chunk, sizeof(chunk), 0);
    if (received <= 0) {
      return false;
    }
    buffer.append(chunk, static_cast<std::size_t>(received));
  }
  return true;
}

// One reply from the front of `buffer` when it is complete; removed from the buffer.
std::optional<RawReply> takeReply(std::string& buffer) {
  const std::size_t headEnd = buffer.find("\r\n\r\n");
  if (headEnd == std::string::npos) {
    return std::nullopt;
  }
  RawReply reply;
  reply.status = std::atoi(buffer.substr(9, 3).c_str());
  std::size_t line = buffer.find("\r\n") + 2;
  while (line < headEnd) {
    const std::size_t next = buffer.find("\r\n", line);
    const std::string header = buffer.substr(line, next - line);
    const std::size_t colon = header.find(':');
    std::string name = header.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string value = header.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    reply.headers[name] = reply.headers.count(name) ? reply.headers[name] + "," + value : value;
    line = next + 2;
  }
  const std::size_t length =
      reply.headers.count("content-length") ? std::stoul(reply.headers["content-length"]) : 0;
  if (buffer.size() < headEnd + 4 + length) {
    return std::nullopt;
  }
  reply.body = buffer.substr(headEnd + 4, length);
  buffer.erase(0, headEnd + 4 + length);
  return reply;
}

bool sendAll(int sock, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(sock, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      return false;
    }
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

RawReply rawRequest(int port, const std::string& bytes, int closeWaitMs) {
  const int sock = connectTo("127.0.0.1", port);
  EXPECT_GE(sock, 0);
  sendAll(sock, bytes);
  std::string buffer;
  std::optional<RawReply> reply;
  readUntil(sock, buffer, [&](std::string& data) { return (reply = takeReply(data)).has_value(); });
  EXPECT_TRUE(reply.has_value()) << "no complete reply to " << bytes.substr(0, 200);
  RawReply result = reply.value_or(RawReply{});
  pollfd entry{sock, POLLIN, 0};
  char extra = 0;
  result.closed = buffer.empty() && ::poll(&entry, 1, closeWaitMs) > 0 && ::recv(sock, &extra, 1, 0) <= 0;
  ::close(sock);
  return result;
}

RawReply streamedRequest(int port, const std::string& head, std::uint64_t bodyBytes, bool chunked) {
  const int sock = connectTo("127.0.0.1", port);
  EXPECT_GE(sock, 0);
  std::string buffer;
  std::optional<RawReply> reply;
  const auto answered = [&] {
    pollfd entry{sock, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0;
  };
  const std::string piece(65536, ' ');
  bool open = sendAll(sock, head);
  for (std::uint64_t left = bodyBytes; open && left > 0 && !answered();) {
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
    std::string bytes = piece.substr(0, size);
    if (chunked) {
      char length[32];
      std::snprintf(length, sizeof(length), "%zx\r\n", size);
      bytes = length + bytes + "\r\n";
    }
    open = sendAll(sock, bytes);
    left -= size;
  }
  if (open && chunked && !answered()) {
    sendAll(sock, "0\r\n\r\n");
  }
  readUntil(sock, buffer, [&](std::string& data) { return (reply = takeReply(data)).has_value(); });
  ::close(sock);
  EXPECT_TRUE(reply.has_value()) << "no reply to " << head.substr(0, 200);
  return reply.value_or(RawReply{});
}

std::vector<RawReply> rawReplies(int port, const std::string& bytes) {
  const int sock = connectTo("127.0.0.1", port);
  EXPECT_GE(sock, 0);
  sendAll(sock, bytes);
  ::shutdown(sock, SHUT_WR);
  std::string buffer;
  readUntil(sock, buffer, [](const std::string&) { return false; });
  ::close(sock);
  std::vector<RawReply> replies;
  while (std::optional<RawReply> reply = takeReply(buffer)) {
    replies.push_back(std::move(*reply));
  }
  return replies;
}

QJsonObject jsonOf(const std::string& body) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

std::string compact(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::string envelope(const char* code, const char* message) {
  return compact(
      QJsonObject{{"error", QJsonObject{{"code", code}, {"message", QString::fromUtf8(message)}}}});
}

std::map<std::string, std::string> contentsOf(const std::filesystem::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).string();
    if (entry.is_regular_file()) {
      // Through the stream's buffer: a character at a time is slow under the sanitizers.
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      files[name] = std::move(bytes).str();
    } else {
      files[name] = "<dir>";
    }
  }
  return files;
}

std::string post(const std::string& path, const std::string& body, const std::string& extraHeaders,
                 const char* method) {
  return std::string(method) + " " + path +
         " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" + extraHeaders +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string ApiReply::message() const {
  return body["error"].toObject()["message"].toString().toStdString();
}

namespace {

ApiReply apiReplyOf(const httplib::Result& result, const std::string& what) {
  EXPECT_TRUE(result) << what;
  if (!result) {
    return {};
  }
  return {result->status, jsonOf(result->body), result->body, result->get_header_value("Retry-After")};
}

httplib::Client apiClient(int port) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(60, 0);
  return client;
}

}  // namespace

ApiReply apiGet(int port, const std::string& path) {
  return apiReplyOf(apiClient(port).Get(path), "GET " + path);
}

ApiReply apiPost(int port, const std::string& path, const std::string& body) {
  return apiReplyOf(apiClient(port).Post(path, body, "application/json"), "POST " + path);
}

ApiReply apiPost(int port, const std::string& path, const QJsonObject& body) {
  return apiPost(port, path, compact(body));
}

QJsonObject author() {
  return QJsonObject{{"id", "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b"}, {"name", "Engineer"}};
}

std::string makeProject(ProjectService& service, int commits, const std::string& name) {
  CommitMetadata metadata{*UuidV7::parse("0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b"), "Engineer", "first"};
  const std::string id = service.createProject(name, metadata).id;
  for (int i = 0; i < commits; ++i) {
    commitOn(service, id, "main");
  }
  return id;
}

RevisionId commitOn(ProjectService& service, const std::string& project, const std::string& branch) {
  CommitMetadata metadata{*UuidV7::parse("0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b"), "Engineer", "edit"};
  ModelChange change;
  const UuidV7 key = UuidV7::generate();
  std::copy(key.bytes.begin(), key.bytes.end(), change.key.begin());
  change.record = ModelRecord{7, {}, Bytes{1, 2, 3}};
  return service.commitModel(project, branch, {change}, metadata, std::nullopt);
}

}  // namespace velto::zofta::http::test
