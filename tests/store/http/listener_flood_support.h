#pragma once

// A local flood of a loopback listener: connections from a source address of their own that
// send nothing or half a request head, each one the server closes opened again.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velto::zofta::http::test {

// A connection to the server from `source` (a loopback address of its own), or -1.
inline int connectFrom(const char* source, int port) {
  const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock < 0) {
    return -1;
  }
  sockaddr_in from{};
  from.sin_family = AF_INET;
  ::inet_pton(AF_INET, source, &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (::bind(sock, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      ::connect(sock, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(sock);
    return -1;
  }
  return sock;
}

// Holds `count` connections from `source` that send nothing (or half a head), opening a new one
// for each the server closes, until `stop`.
inline void flood(const char* source, int port, std::size_t count, const std::atomic<bool>& stop,
                  std::atomic<std::uint64_t>& reopened) {
  std::vector<pollfd> held;
  while (!stop) {
    while (held.size() < count && !stop) {
      const int sock = connectFrom(source, port);
      if (sock < 0) {
        break;
      }
      if (held.size() % 2 == 1) {
        const std::string part = "POST /zofta/v1/projects HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        (void)::send(sock, part.data(), part.size(), MSG_NOSIGNAL);
      }
      held.push_back(pollfd{sock, POLLIN, 0});
    }
    if (::poll(held.data(), held.size(), 20) <= 0) {
      continue;
    }
    for (pollfd& entry : held) {
      char byte = 0;
      if (entry.revents != 0 && ::recv(entry.fd, &byte, 1, MSG_DONTWAIT) <= 0) {
        ::close(entry.fd);
        entry.fd = -1;
        ++reopened;
      }
    }
    std::erase_if(held, [](const pollfd& entry) { return entry.fd < 0; });
  }
  for (const pollfd& entry : held) {
    ::close(entry.fd);
  }
}

// A request with the credential; its status (-1 without a reply).
inline int authenticatedRequest(int port, const std::string& credential, const char* method,
                                const std::string& path, const std::string& body = "") {
  httplib::Client client("127.0.0.1", port);
  client.set_bearer_token_auth(credential);
  client.set_connection_timeout(30, 0);
  client.set_read_timeout(30, 0);
  const httplib::Result result = std::string(method) == "GET"
                                     ? client.Get(path.c_str())
                                     : client.Post(path.c_str(), body, "application/json");
  return result ? result->status : -1;
}

}  // namespace velto::zofta::http::test
