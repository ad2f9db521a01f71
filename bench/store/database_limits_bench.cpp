// The database at its descriptor limit, each case in a child process of its own limit:
//   projects N LIMIT  N projects under LIMIT descriptors: failed revision-graph reads, failed
//                     commits and project creations, /ready's status, descriptors held after.
//   flood PER LIMIT   the server under LIMIT descriptors flooded from 127.0.0.2-4 (PER
//                     connections each, from another process, every closed one reopened): the
//                     user's writes that failed, the slowest /health, the most descriptors and
//                     threads during the flood and the threads 10 s after it.

#include "listener_flood_support.h"

#include <velto/model/uuid.h>
#include <velto/store/http/zofta_http_routes.h>
#include <velto/store/http/zofta_http_server.h>
#include <velto/store/model_record.h>
#include <velto/store/project_service.h>

#include <httplib.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace velto::zofta;
using velto::zofta::http::test::authenticatedRequest;
using velto::zofta::http::test::flood;
using Clock = std::chrono::steady_clock;

constexpr const char* kCredential = "bench-credential";
const std::string kCreated =
    R"({"name":"network","author":{"id":"0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b","name":"Engineer"}})";

// The parse result is dereferenced unchecked, so the literal must stay a valid version 7 UUID.
CommitMetadata metadata() {
  return CommitMetadata{*UuidV7::parse("0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b"), "Engineer", "edit"};
}

// Adds one small record under a freshly generated key, so repeated commits on a project touch
// different records instead of rewriting one. Errors are left to the caller, which counts them.
void commitOn(ProjectService& service, const std::string& project) {
  ModelChange change;
  const UuidV7 key = UuidV7::generate();
  std::copy(key.bytes.begin(), key.bytes.end(), change.key.begin());
  change.record = ModelRecord{7, {}, Bytes{1, 2, 3}};
  service.commitModel(project, "main", {change}, metadata(), std::nullopt);
}

// Errors end the count instead of throwing, so a directory that cannot be opened gives 0. For
// /proc/self/fd the result includes the descriptor that the iteration itself holds.
std::size_t entriesIn(const char* directory) {
  std::error_code error;
  std::size_t count = 0;
  for (auto it = std::filesystem::directory_iterator(directory, error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    ++count;
  }
  return count;
}

// Must run before the Database is built, so that the store and server open their files and sockets
// under the limit. A failure ends the process with status 2, because figures taken under another
// limit would be mislabelled.
void limitDescriptors(rlim_t limit) {
  const rlimit wanted{limit, limit};
  if (::setrlimit(RLIMIT_NOFILE, &wanted) != 0) {
    std::perror("setrlimit");
    std::exit(2);
  }
}

int request(int port, const char* method, const std::string& path, const std::string& body = "") {
  return authenticatedRequest(port, kCredential, method, path, body);
}

// A database server on 127.0.0.1 with the default bounds and a credential.
class Database {
public:
  // Routes and credential are set before the listener thread starts, so no request meets a half
  // configured server.
  Database() {
    char pattern[] = "/tmp/velto-limits-bench-XXXXXX";
    root_ = ::mkdtemp(pattern);
    service_ = std::make_unique<ProjectService>(root_ / "db", 4);
    http::registerRoutes(server_, *service_, BundleLimits{33554432, 100000, 8388608}, nullptr);
    server_.requireCredential(kCredential);
    // Binding happens on this thread, so the port chosen by the system is known before anything
    // asks for it.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Returning earlier would let a first request race the listener's start and be counted as a
    // failure.
    while (!server_.is_running()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The order matters: the routes were given a reference to the service, so the listener is
  // stopped and joined before the service goes, and the files are removed only after the service
  // has closed.
  ~Database() {
    server_.stop();
    thread_.join();
    service_.reset();
    std::error_code error;
    std::filesystem::remove_all(root_, error);
  }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  int port() const { return port_; }
  ProjectService& service() { return *service_; }

private:
  std::filesystem::path root_;
  std::unique_ptr<ProjectService> service_;
  http::Server server_;
  std::thread thread_;
  int port_ = 0;
};

int projectsCase(int projects, rlim_t limit) {
  limitDescriptors(limit);
  Database database;
  std::vector<std::string> ids;
  int createFailures = 0;
  for (int i = 0; i < projects; ++i) {
    // A project that fails here is only counted. Its id never reaches `ids`, so the reads and
    // commits below run on created projects alone and are reported out of ids.size(), not out of
    // `projects`.
    try {
      ids.push_back(database.service().createProject("network " + std::to_string(i), metadata()).id);
    } catch (const std::exception&) {
      ++createFailures;
    }
  }
  int readFailures = 0;
  int commitFailures = 0;
  for (const std::string& id : ids) {
    if (request(database.port(), "GET", "/zofta/v1/projects/" + id + "/revision-graph") != 200) {
      ++readFailures;
    }
  }
  for (const std::string& id : ids) {
    try {
      commitOn(database.service(), id);
    } catch (const std::exception&) {
      ++commitFailures;
    }
  }
  int httpCreateFailures = 0;
  for (int i = 0; i < 20; ++i) {
    httpCreateFailures += request(database.port(), "POST", "/zofta/v1/projects", kCreated) == 201 ? 0 : 1;
  }
  // The readiness request and the descriptor count run while the arguments are evaluated, with the
  // database still open, so the count covers what the store and server hold after the load.
  std::printf(
      "projects=%d limit=%llu: created %d/%d failed, revision-graph reads %d/%zu failed, commits %d/%zu "
      "failed, HTTP creations %d/20 failed, /ready %d, descriptors open %zu\n",
      projects, static_cast<unsigned long long>(limit), createFailures, projects, readFailures, ids.size(),
      commitFailures, ids.size(), httpCreateFailures, request(database.port(), "GET", "/zofta/v1/ready"),
      entriesIn("/proc/self/fd"));
  return 0;
}

int floodCase(std::size_t perSource, rlim_t limit) {
  limitDescriptors(limit);
  Database database;
  request(database.port(), "POST", "/zofta/v1/projects", kCreated);
  // The baseline is taken after the server has answered one request and before the flood, so the
  // later thread counts can be compared with it.
  const std::size_t threadsBefore = entriesIn("/proc/self/task");
  const pid_t flooder = ::fork();
  // The forked child has only the calling thread, not the server's. It must leave through _exit:
  // returning would run the Database destructor, which would join a thread that does not exist
  // here and delete the directory the parent is using.
  if (flooder == 0) {
    // Room for three sources of perSource connections plus a margin: with 500 per source the limit
    // is 2064 for 1500 connections.
    const rlimit wanted{4 * perSource + 64, 4 * perSource + 64};
    ::setrlimit(RLIMIT_NOFILE, &wanted);
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> reopened{0};
    std::vector<std::thread> threads;
    for (const char* source : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
      // std::thread copies its arguments, so the two atomics are wrapped to be shared. They
      // outlive the threads because all are joined below.
      threads.emplace_back(flood, source, database.port(), perSource, std::cref(stop), std::ref(reopened));
    }
    // The parent samples from second 5 and pauses 8 x 0.5 s, so its samples stay inside these 25 s
    // while its requests take less than about 16 s in total.
    std::this_thread::sleep_for(std::chrono::seconds(25));
    stop = true;
    for (std::thread& thread : threads) {
      thread.join();
    }
    std::printf("  flood: %llu connections reopened\n", static_cast<unsigned long long>(reopened.load()));
    std::fflush(stdout);
    ::_exit(0);
  }
  std::this_thread::sleep_for(std::chrono::seconds(5));
  int writeFailures = 0;
  int healthFailures = 0;
  double slowestHealth = 0;
  std::size_t mostDescriptors = 0;
  std::size_t mostThreads = 0;
  for (int i = 0; i < 8; ++i) {
    writeFailures += request(database.port(), "POST", "/zofta/v1/projects", kCreated) == 201 ? 0 : 1;
    const Clock::time_point start = Clock::now();
    const int health = request(database.port(), "GET", "/zofta/v1/health");
    // Failed requests are timed as well, so a health check that ends in a timeout shows up as the
    // slowest one.
    slowestHealth = std::max(slowestHealth, std::chrono::duration<double>(Clock::now() - start).count());
    healthFailures += health == 200 ? 0 : 1;
    // Both peaks come from eight samples taken between requests, so a shorter spike can be missed.
    mostDescriptors = std::max(mostDescriptors, entriesIn("/proc/self/fd"));
    mostThreads = std::max(mostThreads, entriesIn("/proc/self/task"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  int status = 0;
  ::waitpid(flooder, &status, 0);
  // Counted from the flooder's exit, which waitpid has just confirmed, so its connections are
  // closed by then.
  std::this_thread::sleep_for(std::chrono::seconds(10));
  std::printf(
      "flood 3 x %zu, limit=%llu: user writes %d/8 failed, /health %d/8 failed, slowest %.2f s, most "
      "descriptors %zu, "
      "threads %zu before, %zu most during, %zu 10 s after\n",
      perSource, static_cast<unsigned long long>(limit), writeFailures, healthFailures, slowestHealth,
      mostDescriptors, threadsBefore, mostThreads, entriesIn("/proc/self/task"));
  return 0;
}

}  // namespace

// The case runs in a forked child so that the lowered limit dies with it. The child's exit status
// is passed on, and a child killed by a signal gives 1.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s projects N LIMIT | flood PER LIMIT\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const long long count = std::atoll(argv[2]);
  const auto limit = static_cast<rlim_t>(std::atoll(argv[3]));
  const pid_t child = ::fork();
  if (child == 0) {
    const int result = mode == "flood" ? floodCase(static_cast<std::size_t>(count), limit)
                                       : projectsCase(static_cast<int>(count), limit);
    // _exit does not flush stdio, so without this the result line could be lost when output goes
    // to a pipe or file.
    std::fflush(stdout);
    ::_exit(result);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
