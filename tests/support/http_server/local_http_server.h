#pragma once

// A cpp-httplib server on 127.0.0.1 for the map client tests: routes are plain callables, every
// request is recorded. Kept apart from Qt headers (their keywords clash with the library's).

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velto::map::test {

struct RecordedRequest {
  std::string method;
  std::string path;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
  bool has(const std::string& name) const { return headers.count(name) != 0; }
  std::string header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

// Holds a handler's answer until the test opens the gate: whatever a client does while the gate is
// shut cannot have come from the answer, however fast or slow the machine runs. A handler waits at
// most its guard, so that a faulty client ends the test with a failure instead of hanging it.
class ReplyGate {
public:
  // Called by a handler: returns once the gate is open (true) or the guard has passed (false).
  bool hold(std::chrono::milliseconds guard = std::chrono::seconds(60));
  // Called by the test: waits until `count` handlers have reached the gate, at most `guard`.
  bool waitUntilHeld(int count, std::chrono::milliseconds guard = std::chrono::seconds(60));
  void open();
  // Handlers that have reached the gate and those that have gone through it.
  int reached() const;
  int passed() const;

private:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool open_ = false;
  int reached_ = 0;
  int passed_ = 0;
};

struct Reply {
  int status = 200;
  std::string body;
  std::string contentType;                          // empty: no Content-Type header
  std::map<std::string, std::string> headers = {};  // further response headers
};

class LocalHttpServer {
public:
  using Handler = std::function<Reply(const RecordedRequest&)>;

  // With a certificate and key (PEM files) the server speaks HTTPS.
  explicit LocalHttpServer(Handler handler, const std::string& certificatePath = {},
                           const std::string& keyPath = {});
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int port() const { return port_; }
  std::vector<RecordedRequest> requests() const;
  int count(const std::string& method, const std::string& pathPrefix) const;

  // Writes a self-signed certificate and key for 127.0.0.1 into dir; false when OpenSSL fails.
  static bool writeSelfSignedCertificate(const std::string& dir, std::string* certificatePath,
                                         std::string* keyPath);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

}  // namespace velto::map::test
