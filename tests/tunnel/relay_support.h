#pragma once

// The tunnel relay tests' and benchmarks' side of the test peer: the peer program (a process of its
// own), loopback servers behind it, and the SOCKS5 handshake with a tunnel's proxy.

#include <velto/tunnel/wireguard_client.h>

#include <QProcess>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace velto::network::test {

constexpr const char* kBridgePrivate = "wH3l4+zjfMYbv1NHOwcrQ6SpMa/YvfQK5ZdpjIsvq1E=";
constexpr const char* kBridgePublic = "wKkAem7R8n/nUOy6eYylyzkAXoKxQY3lWmke2kbQtBc=";
constexpr const char* kPeerPrivate = "iA712WwEAkK10I/sKjmJz9trAp1/uw6uk5/Fn13gTmQ=";
constexpr const char* kPeerPublic = "p4QM1vHdVY6tJnQDOo/1uQYcV1zHXaMT9/rtsYkoKDc=";

inline int relayListenLoopback(quint16* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(fd, 16);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  *port = ntohs(address.sin_port);
  return fd;
}

inline int relayConnectLoopback(quint16 port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

inline bool relaySendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) {
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

inline std::string relayReadToEnd(int fd) {
  std::string out;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      return out;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

inline bool relayReadExact(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::recv(fd, data, size, 0);
    if (n <= 0) {
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// A loopback server that, per connection, reads the client's whole stream, then answers with the
// bytes given and ends its side. It counts what it accepted.
class LoopbackServer {
public:
  explicit LoopbackServer(std::string reply) : reply_(std::move(reply)) {
    fd_ = relayListenLoopback(&port_);
    thread_ = std::thread([this] {
      for (;;) {
        const int client = ::accept(fd_, nullptr, nullptr);
        if (client < 0) {
          return;
        }
        ++accepted_;
        received_ = relayReadToEnd(client);
        relaySendAll(client, reply_.data(), reply_.size());
        ::shutdown(client, SHUT_WR);
        ::close(client);
      }
    });
  }
  ~LoopbackServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  quint16 port() const { return port_; }
  int accepted() const { return accepted_.load(); }
  std::string received() const { return received_; }

private:
  std::string reply_;
  int fd_ = -1;
  quint16 port_ = 0;
  std::atomic<int> accepted_{0};
  std::string received_;
  std::thread thread_;
};

// The SOCKS5 handshake with the tunnel's proxy; gives the connected socket and the reply code.
inline int socks5Connect(const Socks5Proxy& proxy, const std::string& host, quint16 port, int* replyCode) {
  *replyCode = -1;
  const int fd = relayConnectLoopback(proxy.port);
  if (fd < 0) {
    return -1;
  }
  std::string request = std::string("\x05\x01\x02", 3);
  request += '\x01';
  request += static_cast<char>(proxy.username.size());
  request += proxy.username.toStdString();
  request += static_cast<char>(proxy.password.size());
  request += proxy.password.toStdString();
  request += std::string("\x05\x01\x00", 3);
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) {
    request += '\x01';
    request.append(reinterpret_cast<const char*>(&v4), 4);
  } else {
    request += '\x03';
    request += static_cast<char>(host.size());
    request += host;
  }
  request += static_cast<char>(port >> 8);
  request += static_cast<char>(port & 0xff);
  char reply[14];
  if (!relaySendAll(fd, request.data(), request.size()) || !relayReadExact(fd, reply, sizeof reply)) {
    ::close(fd);
    return -1;
  }
  *replyCode = static_cast<unsigned char>(reply[5]);
  return fd;
}

inline quint16 freeUdpPort() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

class TestPeer {
public:
  TestPeer(const char* program, quint16 udpPort, const QStringList& extra) {
    QStringList arguments{"-private",    kPeerPrivate, "-peer",
                          kBridgePublic, "-port",      QString::number(udpPort)};
    arguments += extra;
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QString::fromUtf8(program), arguments);
    ready_ = process_.waitForStarted(5000) && readLine() == "ready";
  }
  ~TestPeer() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000)) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }
  bool ready() const { return ready_; }
  QByteArray command(const QByteArray& text) {
    process_.write(text);
    process_.waitForBytesWritten(5000);
    return readLine();
  }
  int queries() { return command("queries\n").toInt(); }

private:
  QByteArray readLine() {
    while (!process_.canReadLine()) {
      if (!process_.waitForReadyRead(10000)) {
        return {};
      }
    }
    return process_.readLine().trimmed();
  }
  QProcess process_;
  bool ready_ = false;
};

inline WireGuardConfig bridgeConfig(quint16 peerPort) {
  WireGuardConfig config;
  config.address = "10.7.0.2/32";
  config.dns = {"192.0.2.1"};
  config.privateKey = kBridgePrivate;
  config.publicKey = kPeerPublic;
  config.endpoint = "127.0.0.1:" + QByteArray::number(peerPort);
  config.allowedIPs = {"192.0.2.0/24"};
  config.persistentKeepalive = 0;
  return config;
}

}  // namespace velto::network::test
