#pragma once

// The HTTP server that carries the database API: a cpp-httplib server with a connection loop of
// its own, so that a reply sent with "Connection: close" really ends the connection (unread body
// bytes are never parsed as a request), idle keep-alive connections never starve new requests,
// and `stop` ends every open connection within a bounded time.
//
// Slow peers are bounded: a request's whole head must arrive within 3 s and its body at 16 KiB/s
// or more after a 3 s grace. A connection whose head is not there within about 20 ms needs one
// of ¾ × `maxWorkers` slow slots (in all, and from any one peer address) or is closed, so that
// prompt requests always find a worker.
//
// Open connections are bounded too, those still waiting for a worker included: at most
// `maxConnections` (an eighth of the descriptor limit at most, so that the database's own files
// always have descriptors left). A connection accepted beyond the bound sheds the oldest one that
// has not sent a complete authenticated request head; workers take connections whose bytes have
// come first, and a worker idle for a few seconds ends, so that the threads shrink back after a
// flood.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace velto::zofta::http {

// True when the request that this thread is serving on a `Server` carries a header line `name`
// with an empty value (the library drops such lines from the request it parses).
bool requestHasEmptyHeader(std::string_view name);

class Server : public httplib::Server {
public:
  // `maxWorkers`: the most connections served at once (never more than `maxConnections`);
  // further connections wait in a queue. `maxConnections`: the most open at once, served or
  // waiting (0: `listenerConnectionLimit`); shed ones that a worker still holds come on top.
  explicit Server(std::size_t maxWorkers = 256, std::size_t maxConnections = 0);
  ~Server() override;
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // As the library's, with a deeper accept queue than its 5: a burst of clients connecting at
  // once is queued instead of half-accepted and dropped.
  int bind_to_any_port(const std::string& host, int socketFlags = 0);
  bool bind_to_port(const std::string& host, int port, int socketFlags = 0);

  // The bounded accept loop (in place of the library's, which queues whatever it accepts); returns
  // once `stop` is called. False when the listener failed.
  bool listen_after_bind();
  bool is_running() const { return running_; }

  // Stops accepting, shuts every open connection down and lets the listener return.
  void stop();

  // Refuses browser traffic: once set, a request with "Origin", or whose "Host" is not
  // 127.0.0.1 or localhost with this port, is answered 403 before routing.
  void restrictToLoopbackPort(int port) { loopbackPort_ = port; }
  // Empty when the request may proceed; else the reason for the refusal.
  std::optional<std::string> refusesOrigin(const httplib::Request& request) const;

  // Once set (before listening), every request must carry "Authorization: Bearer <credential>";
  // any other is answered 401 before routing. The credential is compared in constant time and
  // never logged.
  void requireCredential(std::string credential) { credential_ = std::move(credential); }
  // True when no credential is required or the request carries it.
  bool credentialAccepted(const httplib::Request& request) const;

  // Connections accepted and not yet closed (waiting for a worker included); worker threads.
  std::size_t openConnections() const;
  std::size_t workerThreads() const;

  // The time a request's whole head may take (3 s). A test lengthens it, so that a peer that never
  // finishes its head holds its connection for the whole test.
  void setHeadDeadlineForTesting(std::chrono::milliseconds deadline) { headDeadlineMs_ = deadline.count(); }

  // Starts a worker thread in place of `std::thread` (set before listening): a test refuses some
  // starts, as a system out of threads or memory does, by throwing `std::system_error`.
  using ThreadStart = std::function<std::thread(std::function<void()>)>;
  void setThreadStartForTesting(ThreadStart start) { threadStart_ = std::move(start); }

private:
  // A place among the connections still waiting for their request head; released when destroyed.
  class SlowSlot {
  public:
    SlowSlot(Server* server, std::uint32_t peer) : server_(server), peer_(peer) {}
    SlowSlot(SlowSlot&& other) noexcept
        : server_(std::exchange(other.server_, nullptr)), peer_(other.peer_) {}
    SlowSlot& operator=(SlowSlot&& other) noexcept {
      std::swap(server_, other.server_);
      std::swap(peer_, other.peer_);
      return *this;
    }
    ~SlowSlot();
    explicit operator bool() const { return server_ != nullptr; }

  private:
    Server* server_;
    std::uint32_t peer_;
  };

  // Where an open connection stands: waiting for a worker, waiting for a request head (or
  // served one and waiting for the next), serving a complete authenticated request, or shed.
  enum class Stage { Queued, Waiting, Serving, Shed };
  struct Tracked {
    std::uint64_t order = 0;  // when it last began to wait, for shedding the oldest
    Stage stage = Stage::Queued;
  };

  bool process_and_close_socket(socket_t sock) override;
  SlowSlot admitSlow(std::uint32_t peer);
  void releaseSlow(std::uint32_t peer);
  // Queues an accepted connection for a worker, shedding what the bound asks. A connection for
  // which no worker thread can be started is answered 503 with the reason, and the server goes on.
  void admit(socket_t sock);
  // Adds a worker; the reason when its thread could not be started.
  std::optional<std::string> startWorkerLocked();
  void refuseWithoutWorker(socket_t sock, const std::string& reason);
  void sendRefusal(socket_t sock, const std::string& reason);
  void closeRefused(bool all);
  // Sheds the oldest connection without a complete authenticated request head; false if none.
  bool shedOldestLocked();
  void setStage(socket_t sock, Stage stage);
  void untrack(socket_t sock);
  socket_t takeQueuedLocked();
  void work(std::list<std::thread>::iterator self);
  void joinFinishedWorkers();
  bool headAuthenticated(std::string_view head) const;
  bool bearerAccepted(std::string_view value) const;

  std::atomic<int> loopbackPort_{0};
  std::atomic<std::int64_t> headDeadlineMs_{3000};
  std::string credential_;
  ThreadStart threadStart_;
  // Refused connections still open for their peers to read the reply; the accept loop's alone.
  struct Refused {
    socket_t sock;
    std::chrono::steady_clock::time_point until;
  };
  std::vector<Refused> refused_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> running_{false};
  mutable std::mutex connectionsMutex_;
  const std::size_t maxConnections_;
  std::map<socket_t, Tracked> connections_;
  // The connections that may be shed (queued or waiting), oldest first; `live_` counts those not
  // shed.
  std::map<std::uint64_t, socket_t> sheddable_;
  std::uint64_t nextOrder_ = 0;
  std::size_t live_ = 0;
  // The worker pool: it grows whenever a connection finds no idle worker, up to `maxWorkers_`.
  const std::size_t maxWorkers_;
  std::deque<socket_t> queue_;
  std::condition_variable queued_;
  std::list<std::thread> workers_;
  std::vector<std::thread> finishedWorkers_;
  std::size_t idle_ = 0;
  bool workersStopping_ = false;
  // Connections waiting for a request head: at most `slowCap_` (¾ of the workers) in all and
  // from any one peer address.
  const std::size_t slowCap_;
  std::size_t slow_ = 0;
  std::map<std::uint32_t, std::size_t> slowByPeer_;
};

}  // namespace velto::zofta::http
