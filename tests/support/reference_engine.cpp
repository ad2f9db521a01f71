#include "reference_engine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <system_error>

#include "test_paths.h"

extern char** environ;

namespace velto::test {
namespace fs = std::filesystem;

namespace {

struct ProcessOutput {
  int exitStatus = -1;
  std::string out;
  std::string err;
  std::string failure;  // set when the process could not be run at all
};

fs::path findOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string remaining = path ? path : "";
  std::size_t start = 0;
  while (start <= remaining.size()) {
    const std::size_t end = std::min(remaining.find(':', start), remaining.size());
    const fs::path dir = remaining.substr(start, end - start);
    const fs::path candidate = (dir.empty() ? fs::path(".") : dir) / program;
    if (::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return {};
}

class FileDescriptor {
public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { reset(); }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    fd_ = -1;
  }

private:
  int fd_;
};

// Reads both pipes until the child closes them; a child that fills one pipe while we wait on
// the other would otherwise block for ever.
void drain(int outFd, int errFd, ProcessOutput& result) {
  std::array<pollfd, 2> fds{pollfd{outFd, POLLIN, 0}, pollfd{errFd, POLLIN, 0}};
  std::array<std::string*, 2> sinks{&result.out, &result.err};
  std::array<char, 65536> buffer{};
  int open = 2;
  while (open > 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      result.failure = std::string("poll failed: ") + std::strerror(errno);
      return;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) {
        continue;
      }
      const ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (n > 0) {
        sinks[i]->append(buffer.data(), static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

ProcessOutput runProcess(const std::vector<std::string>& argv) {
  ProcessOutput result;
  int outPipe[2];
  int errPipe[2];
  if (::pipe2(outPipe, O_CLOEXEC) != 0) {
    result.failure = std::string("pipe failed: ") + std::strerror(errno);
    return result;
  }
  FileDescriptor outRead(outPipe[0]), outWrite(outPipe[1]);
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    result.failure = std::string("pipe failed: ") + std::strerror(errno);
    return result;
  }
  FileDescriptor errRead(errPipe[0]), errWrite(errPipe[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outWrite.get(), 1);
  posix_spawn_file_actions_adddup2(&actions, errWrite.get(), 2);
  std::vector<char*> args;
  for (const std::string& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, argv.front().c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  outWrite.reset();
  errWrite.reset();
  if (spawned != 0) {
    result.failure = "cannot start " + argv.front() + ": " + std::strerror(spawned);
    return result;
  }
  drain(outRead.get(), errRead.get(), result);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

ReferenceEngineResult parsedOutput(const std::string& out) {
  ReferenceEngineResult result;
  JsonParseResult parsed = parseJson(out);
  if (!parsed.value) {
    result.error = "reference engine printed no valid JSON: " + parsed.error;
    return result;
  }
  result.document = std::move(parsed.value);
  return result;
}

// The script's `serve` mode: one node process answers the program's runs one after another,
// which spares each run the start of node and the compiling of the engine (about 0.4 s of
// processor time, more than most runs take). Each run gets a fresh instance of the engine there.
// A run the server does not answer with a document (the script failed, node died) is run again
// in a process of its own, which reports it as before.
class ReferenceEngineServer {
public:
  ReferenceEngineServer() = default;
  ReferenceEngineServer(const ReferenceEngineServer&) = delete;
  ReferenceEngineServer& operator=(const ReferenceEngineServer&) = delete;
  ~ReferenceEngineServer() { stop(); }

  // The document text the server printed for `argv` (node, the script, then the arguments), or
  // nothing when it printed none.
  std::optional<std::string> run(const std::vector<std::string>& argv) {
    const std::lock_guard lock(mutex_);
    if (pid_ > 0 && ::getpid() != owner_) {
      forget();  // a forked child starts a server of its own
    }
    if (argv.size() < 2) {
      return std::nullopt;
    }
    if (pid_ > 0 && (argv[0] != node_ || argv[1] != script_)) {
      stop();
    }
    if (pid_ <= 0 && !start(argv[0], argv[1])) {
      return std::nullopt;
    }
    Json::Array words;
    for (std::size_t i = 2; i < argv.size(); ++i) {
      words.emplace_back(argv[i]);
    }
    std::optional<std::string> line;
    if (send(toJsonText(Json::array(std::move(words))) + "\n")) {
      line = receiveLine();
    }
    if (!line || line->empty() || line->front() == '!') {
      stop();  // a failed run leaves nothing behind it for the next
      return std::nullopt;
    }
    return line;
  }

private:
  bool start(const std::string& node, const std::string& script) {
    int toServer[2];
    int fromServer[2];
    // Sockets rather than pipes: a write to a server that died fails instead of raising SIGPIPE.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, toServer) != 0) {
      return false;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fromServer) != 0) {
      ::close(toServer[0]);
      ::close(toServer[1]);
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toServer[1], 0);
    posix_spawn_file_actions_adddup2(&actions, fromServer[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string mode = "serve";
    std::array<char*, 4> args{const_cast<char*>(node.c_str()), const_cast<char*>(script.c_str()), mode.data(),
                              nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, node.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toServer[1]);
    ::close(fromServer[1]);
    if (spawned != 0) {
      ::close(toServer[0]);
      ::close(fromServer[0]);
      return false;
    }
    pid_ = pid;
    owner_ = ::getpid();
    in_ = toServer[0];
    out_ = fromServer[0];
    node_ = node;
    script_ = script;
    pending_.clear();
    return true;
  }

  void stop() {
    // A forked child of the program leaves its parent's server alone.
    if (pid_ <= 0 || ::getpid() != owner_) {
      return;
    }
    const pid_t pid = pid_;
    forget();
    ::kill(pid, SIGTERM);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }

  void forget() {
    ::close(in_);
    ::close(out_);
    pid_ = -1;
    in_ = -1;
    out_ = -1;
  }

  bool send(const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
      const ssize_t n = ::send(in_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        return false;
      }
      sent += std::size_t(n);
    }
    return true;
  }

  std::optional<std::string> receiveLine() {
    std::array<char, 65536> buffer{};
    // A reply runs to tens of megabytes: only what arrived since the last look is searched.
    std::size_t searched = 0;
    for (;;) {
      if (const std::size_t end = pending_.find('\n', searched); end != std::string::npos) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return line;
      }
      searched = pending_.size();
      const ssize_t n = ::read(out_, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        return std::nullopt;
      }
      pending_.append(buffer.data(), std::size_t(n));
    }
  }

  std::mutex mutex_;
  pid_t pid_ = -1;
  pid_t owner_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string node_;
  std::string script_;
  std::string pending_;
};

// The test program's one server: the runs of every test share it (they hold nothing of each other
// there), and it ends with the program.
ReferenceEngineServer& referenceEngineServer() {
  static ReferenceEngineServer server;
  return server;
}

ReferenceEngineResult runScript(const std::vector<std::string>& scriptArguments) {
  ReferenceEngineResult result;
  const fs::path node = findOnPath("node");
  if (node.empty()) {
    result.error = "node (Node.js 20) was not found on PATH; the reference engine needs it";
    return result;
  }
  const fs::path dir = referenceEngineDir();
  if (dir.empty()) {
    result.error = "epanet-js is not installed in " + (sourceRoot() / "tests" / "reference").string() +
                   " (run npm ci there)";
    return result;
  }
  std::vector<std::string> argv{node.string(), (dir / "reference_engine.mjs").string()};
  argv.insert(argv.end(), scriptArguments.begin(), scriptArguments.end());
  if (std::optional<std::string> served = referenceEngineServer().run(argv)) {
    return parsedOutput(*served);
  }
  const ProcessOutput output = runProcess(argv);
  if (!output.failure.empty()) {
    result.error = output.failure;
    return result;
  }
  if (output.exitStatus != 0) {
    result.error =
        "reference engine exited with status " + std::to_string(output.exitStatus) + ": " + output.err;
    return result;
  }
  return parsedOutput(output.out);
}

}  // namespace

ReferenceEngineResult runReferenceEngine(const std::vector<std::string>& arguments) {
  return runScript(arguments);
}

fs::path nativeEnginePath() {
  return sharedNetworksDir().parent_path() / "tools" / "epanet-native" / "epanet-native-run";
}

NativeEngineResult runNativeEngine(const std::vector<std::string>& arguments) {
  NativeEngineResult result;
  const fs::path program = nativeEnginePath();
  if (sharedNetworksDir().empty() || !fs::exists(program)) {
    result.error = program.string() + " is missing";
    return result;
  }
  std::vector<std::string> argv{program.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  ProcessOutput output = runProcess(argv);
  result.exitStatus = output.exitStatus;
  result.out = std::move(output.out);
  result.error = std::move(output.failure);
  return result;
}

ReferenceEngineResult runReferenceEngineBatch(const std::vector<std::vector<std::string>>& commands) {
  const velto::test::ScratchDir dir = makeScratchDir("velto-reference-batch");
  const fs::path commandFile = dir / "commands.jsonl";
  {
    std::ofstream file(commandFile, std::ios::binary);
    for (const std::vector<std::string>& command : commands) {
      Json::Array words;
      for (const std::string& word : command) {
        words.emplace_back(word);
      }
      file << toJsonText(Json::array(std::move(words))) << '\n';
    }
  }
  return runScript({"batch", commandFile.string()});
}

}  // namespace velto::test
