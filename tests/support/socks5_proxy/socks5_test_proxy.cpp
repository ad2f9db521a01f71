#include "socks5_test_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace velto::network::test {
namespace {

constexpr int kPollMs = 50;

// Reads exactly n bytes unless the peer goes or the proxy stops.
bool readExactly(int fd, std::uint8_t* data, std::size_t n, const std::atomic<bool>& stopping) {
  std::size_t got = 0;
  while (got < n) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, kPollMs);
    if (stopping.load()) {
      return false;
    }
    if (ready <= 0) {
      continue;
    }
    const ssize_t r = ::recv(fd, data + got, n - got, 0);
    if (r <= 0) {
      return false;
    }
    got += static_cast<std::size_t>(r);
  }
  return true;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t n) {
  std::size_t sent = 0;
  while (sent < n) {
    const ssize_t w = ::send(fd, data + sent, n - sent, MSG_NOSIGNAL);
    if (w <= 0) {
      return false;
    }
    sent += static_cast<std::size_t>(w);
  }
  return true;
}

bool writeBytes(int fd, std::initializer_list<std::uint8_t> bytes) {
  const std::vector<std::uint8_t> data(bytes);
  return writeAll(fd, data.data(), data.size());
}

// Copies both ways until one side closes or the proxy stops.
void relay(int a, int b, const std::atomic<bool>& stopping) {
  std::array<std::uint8_t, 16384> buffer{};
  while (!stopping.load()) {
    std::array<pollfd, 2> p{pollfd{a, POLLIN, 0}, pollfd{b, POLLIN, 0}};
    if (::poll(p.data(), p.size(), kPollMs) <= 0) {
      continue;
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
      if ((p[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
        continue;
      }
      const ssize_t r = ::recv(p[i].fd, buffer.data(), buffer.size(), 0);
      if (r <= 0 || !writeAll(i == 0 ? b : a, buffer.data(), static_cast<std::size_t>(r))) {
        return;
      }
    }
  }
}

}  // namespace

Socks5TestProxy::Socks5TestProxy(std::string username, std::string password)
    : username_(std::move(username)), password_(std::move(password)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener_, 64) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("the test SOCKS5 proxy cannot listen");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { acceptLoop(); });
}

Socks5TestProxy::~Socks5TestProxy() {
  stopping_.store(true);
  acceptor_.join();
  ::close(listener_);
  for (std::thread& session : sessions_) {
    session.join();
  }
}

void Socks5TestProxy::route(const std::string& hostAndPort, int localPort) {
  const std::lock_guard lock(mutex_);
  routes_[hostAndPort] = localPort;
}

std::vector<std::string> Socks5TestProxy::connects() const {
  const std::lock_guard lock(mutex_);
  return connects_;
}

void Socks5TestProxy::acceptLoop() {
  while (!stopping_.load()) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, kPollMs) <= 0) {
      continue;
    }
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) {
      continue;
    }
    const std::lock_guard lock(mutex_);
    sessions_.emplace_back([this, client] {
      serve(client);
      ::close(client);
    });
  }
}

int Socks5TestProxy::connectTarget(const std::string& hostAndPort) {
  int localPort = 0;
  {
    const std::lock_guard lock(mutex_);
    connects_.push_back(hostAndPort);
    const auto it = routes_.find(hostAndPort);
    if (it == routes_.end()) {
      return -1;
    }
    localPort = it->second;
  }
  const int target = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(localPort));
  if (::connect(target, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(target);
    return -1;
  }
  const int one = 1;
  ::setsockopt(target, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  return target;
}

void Socks5TestProxy::serve(int client) {
  const int one = 1;
  ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  std::array<std::uint8_t, 512> b{};
  // Greeting: only user name and password authentication (method 2) is accepted.
  if (!readExactly(client, b.data(), 2, stopping_) || b[0] != 5 ||
      !readExactly(client, b.data() + 2, b[1], stopping_)) {
    return;
  }
  bool offersPassword = false;
  for (int i = 0; i < b[1]; ++i) {
    offersPassword = offersPassword || b[2 + static_cast<std::size_t>(i)] == 2;
  }
  if (!offersPassword) {
    writeBytes(client, {5, 0xff});
    return;
  }
  writeBytes(client, {5, 2});
  // RFC 1929 login.
  if (!readExactly(client, b.data(), 2, stopping_) || b[0] != 1 ||
      !readExactly(client, b.data() + 2, b[1], stopping_)) {
    return;
  }
  const std::string user(b.begin() + 2, b.begin() + 2 + b[1]);
  if (!readExactly(client, b.data(), 1, stopping_) || !readExactly(client, b.data() + 1, b[0], stopping_)) {
    return;
  }
  const std::string password(b.begin() + 1, b.begin() + 1 + b[0]);
  if (user != username_ || password != password_) {
    refusedLogins_.fetch_add(1);
    writeBytes(client, {1, 1});
    return;
  }
  writeBytes(client, {1, 0});
  // Request: VER CMD RSV ATYP.
  if (!readExactly(client, b.data(), 4, stopping_) || b[0] != 5) {
    return;
  }
  const bool isConnect = b[1] == 1;
  std::string host;
  if (b[3] == 1) {
    if (!readExactly(client, b.data(), 4, stopping_)) {
      return;
    }
    host = std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
           std::to_string(b[3]);
  } else if (b[3] == 3) {
    if (!readExactly(client, b.data(), 1, stopping_) || !readExactly(client, b.data() + 1, b[0], stopping_)) {
      return;
    }
    host.assign(b.begin() + 1, b.begin() + 1 + b[0]);
  } else if (b[3] == 4) {
    std::array<std::uint8_t, 16> v6{};
    std::array<char, INET6_ADDRSTRLEN> text{};
    if (!readExactly(client, v6.data(), v6.size(), stopping_) ||
        ::inet_ntop(AF_INET6, v6.data(), text.data(), text.size()) == nullptr) {
      return;
    }
    host = std::string("[") + text.data() + "]";
  } else {
    return;
  }
  if (!readExactly(client, b.data(), 2, stopping_)) {
    return;
  }
  const int port = b[0] << 8 | b[1];
  if (!isConnect) {
    writeBytes(client, {5, 7, 0, 1, 0, 0, 0, 0, 0, 0});  // command not supported
    return;
  }
  const int target = connectTarget(host + ":" + std::to_string(port));
  if (target < 0) {
    writeBytes(client, {5, 4, 0, 1, 0, 0, 0, 0, 0, 0});  // host unreachable
    return;
  }
  if (writeBytes(client, {5, 0, 0, 1, 0, 0, 0, 0, 0, 0})) {
    relay(client, target, stopping_);
  }
  ::close(target);
}

}  // namespace velto::network::test
