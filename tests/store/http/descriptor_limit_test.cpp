// The database under a low descriptor limit (set in a child process, so that the test program
// keeps its own): the files it holds open must not grow with its projects, and /ready must say so
// when the process has no descriptors left.

#include "http_test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace velto::zofta::http::test {
namespace {

constexpr int kProjects = 150;
constexpr rlim_t kDescriptorLimit = 512;

// The status of the one reply read from `sock` (0 when none came).
int replyStatus(int sock) {
  std::string reply;
  char buffer[4096];
  pollfd entry{sock, POLLIN, 0};
  while (reply.find("\r\n") == std::string::npos && ::poll(&entry, 1, 10000) > 0) {
    const ssize_t got = ::recv(sock, buffer, sizeof buffer, 0);
    if (got <= 0) {
      break;
    }
    reply.append(buffer, static_cast<std::size_t>(got));
  }
  int status = 0;
  std::sscanf(reply.c_str(), "HTTP/1.1 %d", &status);
  return status;
}

// /ready asked on a connection the server accepted before all but a few free descriptors were
// taken.
int readyWithoutDescriptors(TestServer& server) {
  const int sock = connectTo("127.0.0.1", server.port());
  if (sock < 0) {
    return -1;
  }
  for (int i = 0; i < 2000 && server.server().openConnections() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::vector<int> taken;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
    taken.push_back(fd);
  }
  // Fewer left than an operation needs; the sanitizers' own checks need a pipe.
  for (int i = 0; i < 3 && !taken.empty(); ++i) {
    ::close(taken.back());
    taken.pop_back();
  }
  const std::string request =
      "GET /zofta/v1/ready HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
      "\r\nConnection: close\r\n\r\n";
  const bool sent =
      ::send(sock, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
  const int status = sent ? replyStatus(sock) : -2;
  for (const int fd : taken) {
    ::close(fd);
  }
  ::close(sock);
  return status;
}

// Runs the load in this (child) process; what failed, as "name=count" lines.
std::string loadUnderLimit() {
  const rlimit limit{kDescriptorLimit, kDescriptorLimit};
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
    return "setrlimit=1\n";
  }
  std::map<std::string, int> failed{{"created", 0}, {"committed", 0}, {"read", 0}, {"created over HTTP", 0}};
  std::map<std::string, int> ready;
  {
    TestServer server;
    std::vector<std::string> projects;
    for (int i = 0; i < kProjects; ++i) {
      try {
        projects.push_back(makeProject(server.service(), 0, "network " + std::to_string(i)));
      } catch (const std::exception&) {
        ++failed["created"];
      }
    }
    for (const std::string& project : projects) {
      try {
        commitOn(server.service(), project, "main");
      } catch (const std::exception&) {
        ++failed["committed"];
      }
      if (apiGet(server.port(), "/zofta/v1/projects/" + project + "/revision-graph").status != 200) {
        ++failed["read"];
      }
    }
    const QJsonObject created{{"name", "later"}, {"author", author()}};
    for (int i = 0; i < 20; ++i) {
      if (apiPost(server.port(), "/zofta/v1/projects", created).status != 201) {
        ++failed["created over HTTP"];
      }
    }
    ready["ready"] = apiGet(server.port(), "/zofta/v1/ready").status;
    ready["ready without descriptors"] = readyWithoutDescriptors(server);
    ready["ready again"] = apiGet(server.port(), "/zofta/v1/ready").status;
  }
  std::ostringstream out;
  for (const auto& [name, count] : failed) {
    out << "failed " << name << '=' << count << '\n';
  }
  for (const auto& [name, status] : ready) {
    out << name << '=' << status << '\n';
  }
  return out.str();
}

TEST(DescriptorLimitTest, ManyProjectsAreReadAndWrittenUnderALowLimit) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    const std::string report = loadUnderLimit();
    const bool written =
        ::write(pipeFds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(pipeFds[1]);
  std::string report;
  char buffer[1024];
  for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
    report.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
  std::map<std::string, int> values;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    values[line.substr(0, equals)] = std::stoi(line.substr(equals + 1));
  }
  const std::map<std::string, int> expected{{"failed created", 0}, {"failed committed", 0},
                                            {"failed read", 0},    {"failed created over HTTP", 0},
                                            {"ready", 200},        {"ready without descriptors", 503},
                                            {"ready again", 200}};
  EXPECT_EQ(values, expected) << report;
}

}  // namespace
}  // namespace velto::zofta::http::test
