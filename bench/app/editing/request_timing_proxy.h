#pragma once

// A forwarding proxy on 127.0.0.1 in front of the embedded database, on threads of its own, that
// records when each request's first byte came in and when its reply's last byte went out: the
// request phase of a step, seen from outside both the client and the database. Each client
// exchange uses a connection of its own, so one connection is one request. The proxy presents
// the database's credential and host for the client, which cannot know the proxy's.

#include <velto/map_server/embedded_zofta_host.h>

#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velto::bench {

class RequestTimingProxy {
public:
  using Clock = std::chrono::steady_clock;

  struct Exchange {
    std::string requestLine;  // "POST /working-copies/<id>/save-events HTTP/1.1"
    Clock::time_point requestFirstByte;
    Clock::time_point replyLastByte;
  };

  explicit RequestTimingProxy(const QString& upstream) : upstream_(upstream) {
    const QString credential = map_server::embeddedZoftaCredential(upstream);
    extraHeaders_ =
        "Host: " + upstream_.host().toStdString() + ":" + std::to_string(upstream_.port()) + "\r\n";
    if (!credential.isEmpty()) {
      extraHeaders_ += "Authorization: Bearer " + credential.toStdString() + "\r\n";
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
  }

  ~RequestTimingProxy() {
    stopping_ = true;
    if (acceptor_.joinable()) {
      acceptor_.join();
    }
    for (std::thread& connection : connections_) {
      connection.join();
    }
    if (listener_ >= 0) {
      ::close(listener_);
    }
  }

  RequestTimingProxy(const RequestTimingProxy&) = delete;
  RequestTimingProxy& operator=(const RequestTimingProxy&) = delete;

  // An empty string when the proxy could not listen.
  QString endpoint() const {
    return port_ == 0 ? QString() : QStringLiteral("http://127.0.0.1:%1").arg(port_);
  }

  // The exchanges finished so far up to and including the first whose request line contains
  // `pathPart`, oldest first, waiting up to a second for its connection to close; they leave the
  // record. Empty when no such exchange came.
  std::vector<Exchange> takeThrough(const std::string& pathPart) {
    const auto deadline = Clock::now() + std::chrono::seconds(1);
    while (true) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = 0; i < finished_.size(); ++i) {
          if (finished_[i].requestLine.find(pathPart) != std::string::npos) {
            const auto end = finished_.begin() + std::ptrdiff_t(i) + 1;
            std::vector<Exchange> taken(finished_.begin(), end);
            finished_.erase(finished_.begin(), end);
            return taken;
          }
        }
      }
      if (Clock::now() > deadline) {
        return {};
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

private:
  void acceptLoop() {
    while (!stopping_) {
      pollfd ready{listener_, POLLIN, 0};
      if (::poll(&ready, 1, 20) <= 0) {
        continue;
      }
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client >= 0) {
        connections_.emplace_back([this, client] { forward(client); });
      }
    }
  }

  static bool sendAll(int socket, const char* data, size_t size) {
    while (size > 0) {
      const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
      if (sent <= 0) {
        return false;
      }
      data += sent;
      size -= size_t(sent);
    }
    return true;
  }

  void forward(int client) {
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(upstream_.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
      ::close(client);
      if (server >= 0) {
        ::close(server);
      }
      return;
    }
    Exchange exchange;
    std::string head;  // the request's head until its end is seen, then rewritten once
    bool headSent = false;
    bool clientOpen = true;
    bool serverOpen = true;
    char buffer[65536];
    while (serverOpen && !stopping_) {
      pollfd fds[2] = {{clientOpen ? client : -1, POLLIN, 0}, {server, POLLIN, 0}};
      if (::poll(fds, 2, 20) <= 0) {
        continue;
      }
      if (clientOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
        if (got <= 0) {
          clientOpen = false;
          ::shutdown(server, SHUT_WR);
        } else if (headSent) {
          sendAll(server, buffer, size_t(got));
        } else {
          if (head.empty()) {
            exchange.requestFirstByte = Clock::now();
          }
          head.append(buffer, size_t(got));
          const size_t end = head.find("\r\n\r\n");
          if (end != std::string::npos) {
            const size_t lineEnd = head.find("\r\n");
            exchange.requestLine = head.substr(0, lineEnd);
            std::string rewritten = exchange.requestLine + "\r\n" + extraHeaders_;
            // The client's own Host and Authorization lines give way to the database's.
            size_t line = lineEnd + 2;
            while (line < end + 2) {
              const size_t next = head.find("\r\n", line);
              const std::string header = head.substr(line, next - line);
              if (strncasecmp(header.c_str(), "Host:", 5) != 0 &&
                  strncasecmp(header.c_str(), "Authorization:", 14) != 0) {
                rewritten += header + "\r\n";
              }
              line = next + 2;
            }
            rewritten += "\r\n";
            rewritten.append(head, end + 4, std::string::npos);
            sendAll(server, rewritten.data(), rewritten.size());
            headSent = true;
          }
        }
      }
      if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t got = ::recv(server, buffer, sizeof(buffer), 0);
        if (got <= 0) {
          serverOpen = false;
        } else {
          sendAll(client, buffer, size_t(got));
          exchange.replyLastByte = Clock::now();
        }
      }
    }
    ::close(server);
    ::close(client);
    std::lock_guard<std::mutex> lock(mutex_);
    finished_.push_back(std::move(exchange));
  }

  QUrl upstream_;
  std::string extraHeaders_;
  int listener_ = -1;
  quint16 port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::vector<std::thread> connections_;  // joined at the end; a run makes a few hundred
  std::mutex mutex_;
  std::vector<Exchange> finished_;
};

}  // namespace velto::bench
