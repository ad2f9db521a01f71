// The accept and connection loops of the database server. cpp-httplib 0.11 queues every
// connection it accepts, keeps a connection open after a handler's "Connection: close" and holds
// a worker per idle keep-alive connection from a fixed pool; these loops bound the connections
// open at once, close such connections for real, linger so that the peer reads the reply, and
// run on a pool that grows up to a bound instead of starving new connections and shrinks again.

#include <velto/store/http/zofta_http_server.h>
#include <velto/store/listener_limits.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace velto::zofta::http {
namespace {

using Clock = std::chrono::steady_clock;

// A worker idle this long ends, unless it is one of the few kept.
constexpr std::chrono::seconds kIdleWorkerLifetime{2};
constexpr std::size_t kKeptWorkers = 4;
// How many queued connections a worker looks over for one whose bytes have come.
constexpr std::size_t kQueueScan = 1024;
// Connections refused for want of a thread that stay open a moment so that their peers read why.
constexpr std::size_t kRefusedLingering = 64;

// A request's body must arrive at this minimum rate after a grace period (its whole head within
// the server's head deadline).
constexpr std::chrono::seconds kBodyGrace{3};
constexpr std::uint64_t kBodyMinimumBytesPerSecond = 16384;
// How long a connection may take to show a whole request head before it counts as slow.
constexpr int kPromptHeadChecks = 4;
constexpr std::chrono::milliseconds kPromptHeadStep{5};

int toMilliseconds(time_t seconds, time_t microseconds) {
  const long long total = static_cast<long long>(seconds) * 1000 + microseconds / 1000;
  return static_cast<int>(std::clamp<long long>(total, 0, 24LL * 3600 * 1000));
}

// The whole request head among the bytes waiting in the socket, if they hold one.
std::optional<std::string> peekedHead(socket_t sock) {
  std::array<char, 16384> peeked{};
  const ssize_t count = ::recv(sock, peeked.data(), peeked.size(), MSG_PEEK | MSG_DONTWAIT);
  if (count <= 0) {
    return std::nullopt;
  }
  const std::string_view bytes(peeked.data(), static_cast<std::size_t>(count));
  const std::size_t end = bytes.find("\r\n\r\n");
  return end == std::string_view::npos ? std::nullopt : std::optional<std::string>(bytes.substr(0, end + 4));
}

// Waits until the socket is readable (or closed, or in error); false on time-out.
bool waitFor(socket_t sock, short events, int milliseconds) {
  pollfd entry{sock, events, 0};
  for (;;) {
    const int result = ::poll(&entry, 1, milliseconds);
    if (result < 0 && errno == EINTR) {
      continue;
    }
    return result > 0;
  }
}

// A socket stream with a read buffer that outlives one request (pipelined bytes stay for the
// next one) and that watches each reply's head for "Connection: close".
class ConnectionStream : public httplib::Stream {
public:
  ConnectionStream(socket_t sock, int readTimeoutMs, int writeTimeoutMs)
      : sock_(sock), readTimeoutMs_(readTimeoutMs), writeTimeoutMs_(writeTimeoutMs) {}

  bool is_readable() const override { return buffered() > 0 || waitFor(sock_, POLLIN, readWaitMs()); }
  bool is_writable() const override { return waitFor(sock_, POLLOUT, writeTimeoutMs_); }

  ssize_t read(char* ptr, size_t size) override {
    const ssize_t count = readBuffered(ptr, size);
    if (count <= 0) {
      return count;
    }
    if (requestHeadDone_) {
      bodyBytes_ += static_cast<std::uint64_t>(count);
      return count;
    }
    // The request head as sent: the library drops header lines with empty values.
    const std::size_t had = requestHead_.size();
    requestHead_.append(ptr, static_cast<std::size_t>(count));
    const std::size_t end = requestHead_.find("\r\n\r\n");
    if (end != std::string::npos) {
      requestHead_.resize(end + 4);
      requestHeadDone_ = true;
      bodyStart_ = Clock::now();
      bodyBytes_ = had + static_cast<std::size_t>(count) - requestHead_.size();
    } else if (requestHead_.size() > 65536) {
      requestHeadDone_ = true;
      bodyStart_ = Clock::now();
    }
    return count;
  }

  ssize_t readBuffered(char* ptr, size_t size) {
    if (buffered() == 0) {
      begin_ = end_ = 0;
      const int waitMs = readWaitMs();
      if (waitMs <= 0 || !waitFor(sock_, POLLIN, waitMs)) {
        return -1;
      }
      const ssize_t received = receive(buffer_.data(), buffer_.size());
      if (received <= 0) {
        return received;
      }
      end_ = static_cast<std::size_t>(received);
    }
    const std::size_t count = std::min(size, buffered());
    std::memcpy(ptr, buffer_.data() + begin_, count);
    begin_ += count;
    return static_cast<ssize_t>(count);
  }

  ssize_t write(const char* ptr, size_t size) override {
    watchHead(ptr, size);
    if (!waitFor(sock_, POLLOUT, writeTimeoutMs_)) {
      return -1;
    }
    for (;;) {
      const ssize_t sent = ::send(sock_, ptr, size, MSG_NOSIGNAL);
      if (sent < 0 && errno == EINTR) {
        continue;
      }
      return sent;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { address(false, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { address(true, ip, port); }
  socket_t socket() const override { return sock_; }

  std::size_t buffered() const { return end_ - begin_; }
  // `headDeadline`: when the whole request head must have arrived.
  void startRequest(Clock::time_point headDeadline) {
    head_.clear();
    headDone_ = false;
    closeRequested_ = false;
    requestHead_.clear();
    requestHeadDone_ = false;
    headDeadline_ = headDeadline;
    bodyBytes_ = 0;
  }
  // The whole request head held in the buffered bytes, or in those waiting in the socket.
  std::optional<std::string> headWaiting() const {
    const std::string_view held(buffer_.data() + begin_, buffered());
    if (!held.empty()) {
      const std::size_t end = held.find("\r\n\r\n");
      return end == std::string_view::npos ? std::nullopt
                                           : std::optional<std::string>(held.substr(0, end + 4));
    }
    return peekedHead(sock_);
  }
  const std::string& requestHead() const { return requestHead_; }
  bool closeRequested() const { return closeRequested_; }

private:
  // The read time-out, cut to what the head deadline or the body's minimum rate leaves: a
  // connection that sends a byte now and then cannot hold its worker for ever.
  int readWaitMs() const {
    Clock::time_point limit;
    if (!requestHeadDone_) {
      limit = headDeadline_;
    } else {
      limit =
          bodyStart_ + kBodyGrace + std::chrono::milliseconds(bodyBytes_ * 1000 / kBodyMinimumBytesPerSecond);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, readTimeoutMs_));
  }

  ssize_t receive(char* into, std::size_t size) {
    for (;;) {
      const ssize_t received = ::recv(sock_, into, size, 0);
      if (received < 0 && errno == EINTR) {
        continue;
      }
      return received;
    }
  }

  // The reply's head is written before its body; an interim "100 Continue" head is skipped.
  void watchHead(const char* ptr, std::size_t size) {
    if (headDone_) {
      return;
    }
    head_.append(ptr, std::min<std::size_t>(size, 65536 - std::min<std::size_t>(head_.size(), 65536)));
    const std::size_t end = head_.find("\r\n\r\n");
    if (end == std::string::npos) {
      headDone_ = head_.size() >= 65536;
      return;
    }
    if (head_.compare(0, 10, "HTTP/1.1 1") == 0) {
      head_.erase(0, end + 4);
      watchHead("", 0);
      return;
    }
    std::string lower = head_.substr(0, end + 2);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    closeRequested_ = lower.find("\r\nconnection: close\r\n") != std::string::npos;
    headDone_ = true;
  }

  void address(bool local, std::string& ip, int& port) const {
    sockaddr_storage storage{};
    socklen_t length = sizeof(storage);
    auto* raw = reinterpret_cast<sockaddr*>(&storage);
    const int result = local ? ::getsockname(sock_, raw, &length) : ::getpeername(sock_, raw, &length);
    if (result != 0 || storage.ss_family != AF_INET) {
      return;
    }
    const auto* in = reinterpret_cast<const sockaddr_in*>(&storage);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text));
    ip = text;
    port = ntohs(in->sin_port);
  }

  socket_t sock_;
  int readTimeoutMs_;
  int writeTimeoutMs_;
  std::array<char, 16384> buffer_{};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::string head_;
  bool headDone_ = false;
  bool closeRequested_ = false;
  std::string requestHead_;
  bool requestHeadDone_ = false;
  Clock::time_point headDeadline_ = Clock::time_point::max();
  Clock::time_point bodyStart_;
  std::uint64_t bodyBytes_ = 0;
};

// The stream whose request this thread is serving (each connection is served by one worker).
thread_local const ConnectionStream* servedStream = nullptr;

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Half-closes and reads what the peer still sends for a bounded time, so that the reply is not
// lost to a reset caused by unread request bytes.
void lingeringClose(socket_t sock) {
  ::shutdown(sock, SHUT_WR);
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(1);
  std::array<char, 16384> sink{};
  std::size_t drained = 0;
  while (drained < (std::size_t{1} << 20)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || !waitFor(sock, POLLIN, static_cast<int>(left))) {
      break;
    }
    const ssize_t received = ::recv(sock, sink.data(), sink.size(), 0);
    if (received <= 0) {
      break;
    }
    drained += static_cast<std::size_t>(received);
  }
}

}  // namespace

Server::Server(std::size_t maxWorkers, std::size_t maxConnections)
    : maxConnections_(maxConnections != 0 ? maxConnections : listenerConnectionLimit(1024)),
      // More workers than open connections would serve nothing; fewer keep what shed connections
      // hold until their workers close them within the bound too.
      maxWorkers_(std::max<std::size_t>(1, std::min(maxWorkers, maxConnections_))),
      slowCap_(std::max<std::size_t>(1, maxWorkers_ * 3 / 4)) {
  keep_alive_max_count_ = 1000;
}

Server::~Server() {
  stop();
}

int Server::bind_to_any_port(const std::string& host, int socketFlags) {
  const int port = httplib::Server::bind_to_any_port(host, socketFlags);
  if (port > 0) {
    ::listen(svr_sock_, SOMAXCONN);
  }
  return port;
}

bool Server::bind_to_port(const std::string& host, int port, int socketFlags) {
  if (!httplib::Server::bind_to_port(host, port, socketFlags)) {
    return false;
  }
  ::listen(svr_sock_, SOMAXCONN);
  return true;
}

bool Server::listen_after_bind() {
  if (svr_sock_ == INVALID_SOCKET || stopping_) {
    return false;
  }
  running_ = true;
  bool ok = true;
  while (!stopping_) {
    const socket_t listener = svr_sock_;
    if (listener == INVALID_SOCKET) {
      break;
    }
    // Wakes now and then to end the workers that have ended, and to see a stop.
    if (!waitFor(listener, POLLIN, refused_.empty() ? 200 : 10)) {
      joinFinishedWorkers();
      closeRefused(false);
      continue;
    }
    const socket_t sock = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (sock == INVALID_SOCKET) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED || errno == EPROTO) {
        continue;
      }
      ok = stopping_;
      break;
    }
    // A reply's head and body go out in separate writes; Nagle's algorithm would hold the body
    // back until the client's delayed acknowledgement of the head.
    const int on = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    admit(sock);
    joinFinishedWorkers();
    closeRefused(false);
  }
  closeRefused(true);
  std::list<std::thread> workers;
  {
    std::lock_guard lock(connectionsMutex_);
    workersStopping_ = true;
    for (const socket_t sock : queue_) {
      connections_.erase(sock);
      ::close(sock);
    }
    queue_.clear();
    sheddable_.clear();
    workers.swap(workers_);
  }
  queued_.notify_all();
  for (std::thread& worker : workers) {
    worker.join();
  }
  joinFinishedWorkers();
  running_ = false;
  return ok;
}

void Server::stop() {
  {
    std::lock_guard lock(connectionsMutex_);
    stopping_ = true;
    for (const auto& [sock, tracked] : connections_) {
      ::shutdown(sock, SHUT_RDWR);
    }
  }
  const socket_t listener = svr_sock_.exchange(INVALID_SOCKET);
  if (listener != INVALID_SOCKET) {
    ::shutdown(listener, SHUT_RDWR);
    ::close(listener);
  }
}

std::size_t Server::openConnections() const {
  std::lock_guard lock(connectionsMutex_);
  return connections_.size();
}

std::size_t Server::workerThreads() const {
  std::lock_guard lock(connectionsMutex_);
  return workers_.size();
}

void Server::admit(socket_t sock) {
  std::unique_lock lock(connectionsMutex_);
  while (live_ >= maxConnections_ && shedOldestLocked()) {
  }
  // Every open connection holds a request: the newest waits for its peer to try again.
  if (stopping_ || live_ >= maxConnections_) {
    ::close(sock);
    return;
  }
  const std::uint64_t order = nextOrder_++;
  connections_[sock] = Tracked{order, Stage::Queued};
  sheddable_.emplace(order, sock);
  ++live_;
  queue_.push_back(sock);
  if (idle_ < queue_.size() && workers_.size() < maxWorkers_) {
    // Without a new thread a worker of the pool takes it once free, as in a full pool; only with no
    // worker at all is the connection answered at once rather than left to wait for one.
    const std::optional<std::string> refusal = startWorkerLocked();
    if (refusal && workers_.empty()) {
      queue_.pop_back();
      sheddable_.erase(order);
      connections_.erase(sock);
      --live_;
      lock.unlock();
      refuseWithoutWorker(sock, *refusal);
      return;
    }
  }
  queued_.notify_one();
}

std::optional<std::string> Server::startWorkerLocked() {
  try {
    workers_.emplace_back();
  } catch (const std::bad_alloc&) {
    return std::string("out of memory");
  }
  const auto self = std::prev(workers_.end());
  try {
    // The worker starts by taking the mutex held here, so `self` is set before it looks.
    std::function<void()> body = [this, self] { work(self); };
    *self = threadStart_ ? threadStart_(std::move(body)) : std::thread(std::move(body));
    return std::nullopt;
  } catch (const std::system_error& error) {
    workers_.erase(self);
    return error.code().message();
  } catch (const std::bad_alloc&) {
    workers_.erase(self);
    return std::string("out of memory");
  }
}

namespace {

std::string jsonEscaped(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      escaped += '\\';
    }
    if (static_cast<unsigned char>(c) >= 0x20) {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace

// On the accept loop: one short reply into the socket's empty send buffer, never a wait for the
// peer. The connection stays open a moment (drained at each turn of the loop, as a lingering close
// does), so that its close does not reset it before the peer has read the reply.
void Server::refuseWithoutWorker(socket_t sock, const std::string& reason) {
  try {
    sendRefusal(sock, reason);
  } catch (const std::bad_alloc&) {
    // No memory even for the reply: the connection is closed, and the server goes on.
    ::close(sock);
  }
}

void Server::sendRefusal(socket_t sock, const std::string& reason) {
  const std::string body =
      "{\"error\":{\"code\":\"unavailable\",\"message\":\"the database cannot start a "
      "thread for this request (" +
      jsonEscaped(reason) + "); try again\"}}";
  const std::string reply =
      "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
      "Retry-After: 1\r\nConnection: close\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n" + body;
  ::send(sock, reply.data(), reply.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  ::shutdown(sock, SHUT_WR);
  if (refused_.size() >= kRefusedLingering) {
    ::close(refused_.front().sock);
    refused_.erase(refused_.begin());
  }
  refused_.push_back({sock, Clock::now() + std::chrono::seconds(1)});  // the last step that can throw
}

// Closes the refused connections whose peer has closed or whose moment is over (all of them when
// the listener ends).
void Server::closeRefused(bool all) {
  const Clock::time_point now = Clock::now();
  std::array<char, 4096> sink{};
  std::erase_if(refused_, [&](const Refused& refused) {
    ssize_t received = 1;
    for (int reads = 0; reads < 16 && received > 0; ++reads) {
      received = ::recv(refused.sock, sink.data(), sink.size(), MSG_DONTWAIT);
    }
    const bool done = all || now >= refused.until || received == 0 ||
                      (received < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    if (done) {
      ::close(refused.sock);
    }
    return done;
  });
}

bool Server::shedOldestLocked() {
  for (auto it = sheddable_.begin(); it != sheddable_.end(); ++it) {
    const socket_t sock = it->second;
    const std::optional<std::string> head = peekedHead(sock);
    if (head && headAuthenticated(*head)) {
      continue;
    }
    Tracked& tracked = connections_.at(sock);
    sheddable_.erase(it);
    --live_;
    if (tracked.stage == Stage::Queued) {
      queue_.erase(std::find(queue_.begin(), queue_.end(), sock));
      connections_.erase(sock);
      ::close(sock);
    } else {
      // Its worker sees the end at once and closes it.
      tracked.stage = Stage::Shed;
      ::shutdown(sock, SHUT_RDWR);
    }
    return true;
  }
  return false;
}

void Server::setStage(socket_t sock, Stage stage) {
  std::lock_guard lock(connectionsMutex_);
  Tracked& tracked = connections_.at(sock);
  if (tracked.stage == Stage::Shed || tracked.stage == stage) {
    return;
  }
  if (stage == Stage::Serving) {
    sheddable_.erase(tracked.order);
  } else {
    tracked.order = nextOrder_++;
    sheddable_.emplace(tracked.order, sock);
  }
  tracked.stage = stage;
}

void Server::untrack(socket_t sock) {
  std::lock_guard lock(connectionsMutex_);
  const auto found = connections_.find(sock);
  if (found == connections_.end()) {
    return;
  }
  if (found->second.stage != Stage::Shed) {
    sheddable_.erase(found->second.order);
    --live_;
  }
  connections_.erase(found);
}

socket_t Server::takeQueuedLocked() {
  // A connection whose bytes have come goes first: one that sends nothing waits, or is shed.
  std::vector<pollfd> entries;
  const std::size_t scanned = std::min(queue_.size(), kQueueScan);
  entries.reserve(scanned);
  for (std::size_t i = 0; i < scanned; ++i) {
    entries.push_back(pollfd{queue_[i], POLLIN, 0});
  }
  std::size_t chosen = 0;
  if (::poll(entries.data(), entries.size(), 0) > 0) {
    while (chosen < entries.size() && entries[chosen].revents == 0) {
      ++chosen;
    }
  }
  const socket_t sock = queue_[chosen];
  queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(chosen));
  Tracked& tracked = connections_.at(sock);
  tracked.stage = Stage::Waiting;
  return sock;
}

void Server::work(std::list<std::thread>::iterator self) {
  std::unique_lock lock(connectionsMutex_);
  for (;;) {
    ++idle_;
    queued_.wait_for(lock, kIdleWorkerLifetime, [this] { return workersStopping_ || !queue_.empty(); });
    --idle_;
    if (workersStopping_) {
      return;
    }
    if (queue_.empty()) {
      if (workers_.size() <= kKeptWorkers) {
        continue;
      }
      // Joined by the accept loop.
      finishedWorkers_.push_back(std::move(*self));
      workers_.erase(self);
      return;
    }
    const socket_t sock = takeQueuedLocked();
    lock.unlock();
    process_and_close_socket(sock);
    lock.lock();
  }
}

void Server::joinFinishedWorkers() {
  std::vector<std::thread> finished;
  {
    std::lock_guard lock(connectionsMutex_);
    finished.swap(finishedWorkers_);
  }
  for (std::thread& worker : finished) {
    worker.join();
  }
}

bool requestHasEmptyHeader(std::string_view name) {
  if (servedStream == nullptr) {
    return false;
  }
  const std::string& head = servedStream->requestHead();
  std::size_t line = head.find("\r\n");
  while (line != std::string::npos && line + 2 < head.size()) {
    line += 2;
    const std::size_t next = head.find("\r\n", line);
    const std::string_view text =
        std::string_view(head).substr(line, next == std::string::npos ? std::string::npos : next - line);
    const std::size_t colon = text.find(':');
    if (colon != std::string_view::npos && sameNameIgnoringCase(text.substr(0, colon), name) &&
        text.find_first_not_of(" \t", colon + 1) == std::string_view::npos) {
      return true;
    }
    line = next;
  }
  return false;
}

std::optional<std::string> Server::refusesOrigin(const httplib::Request& request) const {
  const int port = loopbackPort_.load();
  if (port <= 0) {
    return std::nullopt;
  }
  // Any Origin, an empty one included, is a browser's.
  if (request.has_header("Origin") || requestHasEmptyHeader("Origin")) {
    return "cross-origin requests are refused";
  }
  const std::string host = request.get_header_value("Host");
  const std::size_t colon = host.rfind(':');
  const std::string name = colon == std::string::npos ? host : host.substr(0, colon);
  const std::string hostPort = colon == std::string::npos ? "" : host.substr(colon + 1);
  if (request.get_header_value_count("Host") != 1 || hostPort != std::to_string(port) ||
      (name != "127.0.0.1" && name != "localhost")) {
    return "request host is not this loopback listener";
  }
  return std::nullopt;
}

Server::SlowSlot::~SlowSlot() {
  if (server_ != nullptr) {
    server_->releaseSlow(peer_);
  }
}

Server::SlowSlot Server::admitSlow(std::uint32_t peer) {
  std::lock_guard lock(connectionsMutex_);
  std::size_t& fromPeer = slowByPeer_[peer];
  if (slow_ >= slowCap_ || fromPeer >= slowCap_) {
    if (fromPeer == 0) {
      slowByPeer_.erase(peer);
    }
    return SlowSlot(nullptr, peer);
  }
  ++slow_;
  ++fromPeer;
  return SlowSlot(this, peer);
}

void Server::releaseSlow(std::uint32_t peer) {
  std::lock_guard lock(connectionsMutex_);
  --slow_;
  if (--slowByPeer_[peer] == 0) {
    slowByPeer_.erase(peer);
  }
}

namespace {

std::uint32_t peerAddress(socket_t sock) {
  sockaddr_storage storage{};
  socklen_t length = sizeof(storage);
  if (::getpeername(sock, reinterpret_cast<sockaddr*>(&storage), &length) != 0 ||
      storage.ss_family != AF_INET) {
    return 0;
  }
  return ntohl(reinterpret_cast<const sockaddr_in*>(&storage)->sin_addr.s_addr);
}

}  // namespace

bool Server::credentialAccepted(const httplib::Request& request) const {
  if (credential_.empty()) {
    return true;
  }
  return request.get_header_value_count("Authorization") == 1 &&
         bearerAccepted(request.get_header_value("Authorization"));
}

bool Server::bearerAccepted(std::string_view value) const {
  static constexpr std::string_view scheme = "Bearer ";
  if (value.size() != scheme.size() + credential_.size() ||
      !sameNameIgnoringCase(value.substr(0, 7), scheme)) {
    return false;
  }
  // Every byte is compared whatever the first difference, so that timing tells nothing.
  unsigned char difference = 0;
  for (std::size_t i = 0; i < credential_.size(); ++i) {
    difference |= static_cast<unsigned char>(value[scheme.size() + i] ^ credential_[i]);
  }
  return difference == 0;
}

// A request head as sent (before the library parses it), with the one Authorization line the
// credential asks for.
bool Server::headAuthenticated(std::string_view head) const {
  if (credential_.empty()) {
    return true;
  }
  std::size_t accepted = 0;
  std::size_t line = head.find("\r\n");
  while (line != std::string_view::npos && line + 2 < head.size()) {
    line += 2;
    const std::size_t next = head.find("\r\n", line);
    const std::string_view text =
        head.substr(line, next == std::string_view::npos ? std::string_view::npos : next - line);
    const std::size_t colon = text.find(':');
    if (colon != std::string_view::npos && sameNameIgnoringCase(text.substr(0, colon), "Authorization")) {
      std::string_view value = text.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
        value.remove_prefix(1);
      }
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
        value.remove_suffix(1);
      }
      if (!bearerAccepted(value)) {
        return false;
      }
      ++accepted;
    }
    line = next;
  }
  return accepted == 1;
}

bool Server::process_and_close_socket(socket_t sock) {
  const Clock::time_point accepted = Clock::now();
  const std::chrono::milliseconds headDeadline(headDeadlineMs_.load());
  const std::uint32_t peer = peerAddress(sock);
  ConnectionStream stream(sock, toMilliseconds(read_timeout_sec_, read_timeout_usec_),
                          toMilliseconds(write_timeout_sec_, write_timeout_usec_));
  const int keepAliveMs = toMilliseconds(keep_alive_timeout_sec_, 0);
  bool linger = false;
  bool ok = true;
  bool first = true;
  for (std::size_t remaining = keep_alive_max_count_; remaining > 0 && !stopping_; --remaining) {
    // A connection whose request head is here (or comes within a few milliseconds) is served at
    // once. One still waiting for its head, idle or trickling, needs a slow slot: there are
    // fewer of them than workers, and fewer per peer address, so that strangers holding
    // connections open never keep the application's own prompt requests from a worker. A
    // connection without a slot is shed.
    std::optional<std::string> head = stream.headWaiting();
    bool prompt = head.has_value();
    for (int check = 0; !prompt && check < kPromptHeadChecks && !stopping_; ++check) {
      // Nothing yet: wake as soon as bytes come; part of a head: give the rest a moment.
      if (stream.buffered() > 0 || waitFor(sock, POLLIN, 0)) {
        std::this_thread::sleep_for(kPromptHeadStep);
      } else {
        waitFor(sock, POLLIN, static_cast<int>(kPromptHeadStep.count()));
      }
      head = stream.headWaiting();
      prompt = head.has_value();
    }
    SlowSlot slot(nullptr, peer);
    if (!prompt) {
      slot = admitSlow(peer);
      if (!slot) {
        break;
      }
      const int idleMs = first ? static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      accepted + headDeadline - Clock::now())
                                                      .count())
                               : keepAliveMs;
      if (stream.buffered() == 0 && (idleMs <= 0 || !waitFor(sock, POLLIN, idleMs))) {
        break;
      }
    }
    if (stopping_) {
      break;
    }
    // A complete authenticated head is no longer shed; any other request is refused promptly.
    if (!head) {
      head = stream.headWaiting();
    }
    if (head && headAuthenticated(*head)) {
      setStage(sock, Stage::Serving);
    }
    stream.startRequest(first ? accepted + headDeadline : Clock::now() + headDeadline);
    first = false;
    bool connectionClosed = false;
    servedStream = &stream;
    ok = process_request(stream, remaining == 1, connectionClosed, nullptr);
    servedStream = nullptr;
    if (!ok || connectionClosed) {
      break;
    }
    if (stream.closeRequested()) {
      linger = true;
      break;
    }
    setStage(sock, Stage::Waiting);
  }
  if (linger && !stopping_) {
    lingeringClose(sock);
  }
  untrack(sock);
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace velto::zofta::http
