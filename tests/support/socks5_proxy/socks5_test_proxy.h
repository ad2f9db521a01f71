#pragma once

// A SOCKS5 proxy on 127.0.0.1 for the tunnel client's tests: user name and password
// authentication only, CONNECT only, and names resolved here through a table of routes to local
// ports (so that ".invalid" names and outside addresses reach test servers). Every CONNECT it
// receives after a good login is logged as "host:port". Plain sockets and threads, no Qt.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velto::network::test {

class Socks5TestProxy {
public:
  Socks5TestProxy(std::string username, std::string password);
  ~Socks5TestProxy();
  Socks5TestProxy(const Socks5TestProxy&) = delete;
  Socks5TestProxy& operator=(const Socks5TestProxy&) = delete;

  int port() const { return port_; }
  // CONNECTs to `hostAndPort` ("name:80", "10.0.0.7:443") reach 127.0.0.1:localPort; others fail
  // with "host unreachable".
  void route(const std::string& hostAndPort, int localPort);

  std::vector<std::string> connects() const;
  int refusedLogins() const { return refusedLogins_.load(); }

private:
  void acceptLoop();
  void serve(int client);
  int connectTarget(const std::string& hostAndPort);

  std::string username_;
  std::string password_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> refusedLogins_{0};
  mutable std::mutex mutex_;
  std::map<std::string, int> routes_;
  std::vector<std::string> connects_;
  std::vector<std::thread> sessions_;
  std::thread acceptor_;
};

}  // namespace velto::network::test
