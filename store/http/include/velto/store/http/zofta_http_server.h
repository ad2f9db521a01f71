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

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace velto::zofta::http {

// True when the request that this thread is serving on a `Server` carries a header line `name`
// with an empty value (the library drops such lines from the request it parses).
bool requestHasEmptyHeader(std::string_view name);

class Server : public httplib::Server {
public:
  // `maxWorkers`: the most connections served at once; further connections wait in a queue.
  explicit Server(std::size_t maxWorkers = 256);
  ~Server() override;
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // As the library's, with a deeper accept queue than its 5: a burst of clients connecting at
  // once is queued instead of half-accepted and dropped.
  int bind_to_any_port(const std::string& host, int socketFlags = 0);
  bool bind_to_port(const std::string& host, int port, int socketFlags = 0);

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

  std::size_t openConnections() const;

  // The time a request's whole head may take (3 s). A test lengthens it, so that a peer that never
  // finishes its head holds its connection for the whole test.
  void setHeadDeadlineForTesting(std::chrono::milliseconds deadline) { headDeadlineMs_ = deadline.count(); }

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

  bool process_and_close_socket(socket_t sock) override;
  SlowSlot admitSlow(std::uint32_t peer);
  void releaseSlow(std::uint32_t peer);
  bool track(socket_t sock);
  void untrack(socket_t sock);

  std::atomic<int> loopbackPort_{0};
  std::atomic<std::int64_t> headDeadlineMs_{3000};
  std::string credential_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex connectionsMutex_;
  std::set<socket_t> connections_;
  // Connections waiting for a request head: at most `slowCap_` (¾ of the workers) in all and
  // from any one peer address.
  const std::size_t slowCap_;
  std::size_t slow_ = 0;
  std::map<std::uint32_t, std::size_t> slowByPeer_;
};

}  // namespace velto::zofta::http
