#pragma once

// A small file system of a test's own, filled and emptied at will: a tmpfs mounted in a mount
// namespace of the test program's own, so that nothing outside the program sees it.

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace velto::test {

// Why the program has no private mount namespace; empty once it has one.
inline std::string& privateMountRefusal() {
  static std::string refusal = "the program did not ask for a mount namespace of its own";
  return refusal;
}

// Gives the process a mount namespace of its own whose mounts reach no other namespace. Called
// first in main, while the process has one thread (a threaded process cannot leave its namespace).
inline void enterPrivateMountNamespace() {
  if (::unshare(CLONE_NEWNS) != 0) {
    privateMountRefusal() = std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
    return;
  }
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    privateMountRefusal() = std::string("making the mounts private: ") + std::strerror(errno);
    return;
  }
  privateMountRefusal().clear();
}

// A tmpfs of `size` ("64m") on `path`, unmounted when it goes: in the program's private namespace
// only, unless `anyNamespace` lets it go into the one the program is in.
class SmallDisk {
public:
  SmallDisk(std::filesystem::path path, const char* size, bool anyNamespace = false)
      : path_(std::move(path)) {
    if (!anyNamespace && !privateMountRefusal().empty()) {
      why_ = privateMountRefusal();
      return;
    }
    std::filesystem::create_directories(path_);
    const std::string options = std::string("size=") + size + ",mode=0700";
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    if (!mounted_) {
      why_ = std::string("mount tmpfs: ") + std::strerror(errno);
    }
  }
  ~SmallDisk() {
    if (mounted_) {
      ::umount2(path_.c_str(), MNT_DETACH);
    }
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::filesystem::path& path() const { return path_; }

  // Fills the disk with one file but `room` bytes; false when it could not.
  bool fill(std::uintmax_t room = 0) const {
    std::FILE* file = std::fopen(filler().c_str(), "wb");
    if (file == nullptr) {
      return false;
    }
    const std::string block(65536, 'f');
    while (std::fwrite(block.data(), 1, block.size(), file) == block.size() && std::fflush(file) == 0) {
    }
    // What a block no longer took, byte by byte.
    while (std::fputc('f', file) != EOF && std::fflush(file) == 0) {
    }
    std::fclose(file);
    std::error_code error;
    const std::uintmax_t full = std::filesystem::file_size(filler(), error);
    std::filesystem::resize_file(filler(), full > room ? full - room : 0, error);
    return !error;
  }
  void empty() const {
    std::error_code ignored;
    std::filesystem::remove(filler(), ignored);
  }

private:
  std::filesystem::path filler() const { return path_ / ".filler"; }

  std::filesystem::path path_;
  bool mounted_ = false;
  std::string why_;
};

// Runs `body` in a child process with a mount namespace of its own, whose mounts `body` may change
// at will (nothing outside the child sees them), and answers what `body` answers. Where the system
// refuses the namespace, nullopt and `why` says why. The child ends with _exit, leaving the
// parent's state alone.
inline std::optional<std::string> inChildWithOwnMounts(const std::function<std::string()>& body,
                                                       std::string& why) {
  int ends[2];
  if (::pipe(ends) != 0) {
    why = std::string("pipe: ") + std::strerror(errno);
    return std::nullopt;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    std::string answer;
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      answer = std::string("R") + "a mount namespace of its own: " + std::strerror(errno);
    } else {
      answer = "A" + body();
    }
    std::size_t sent = 0;
    while (sent < answer.size()) {
      const ssize_t wrote = ::write(ends[1], answer.data() + sent, answer.size() - sent);
      if (wrote <= 0) {
        ::_exit(1);
      }
      sent += std::size_t(wrote);
    }
    ::_exit(0);
  }
  ::close(ends[1]);
  std::string answer;
  char buffer[4096];
  ssize_t got = 0;
  while (child > 0 && (got = ::read(ends[0], buffer, sizeof buffer)) > 0) {
    answer.append(buffer, std::size_t(got));
  }
  ::close(ends[0]);
  int status = 0;
  if (child <= 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      answer.empty()) {
    why = "the child process failed";
    return std::nullopt;
  }
  if (answer[0] == 'R') {
    why = answer.substr(1);
    return std::nullopt;
  }
  return answer.substr(1);
}

// Runs `body` in a child process whose TMPDIR is `folder`, a full small disk of its own mount
// namespace; its answer, or nullopt with `why` set where no such disk can be had.
inline std::optional<std::string> inFullTemporaryFolder(const std::filesystem::path& folder,
                                                        const std::function<std::string()>& body,
                                                        std::string& why) {
  return inChildWithOwnMounts(
      [&] {
        const SmallDisk disk(folder, "64k", true);
        if (!disk.mounted() || !disk.fill()) {
          return "no full disk: " + disk.why();
        }
        ::setenv("TMPDIR", folder.c_str(), 1);
        return body();
      },
      why);
}

// Hides /proc in the calling process's mount namespace (one of its own: see inChildWithOwnMounts),
// as on a system that does not mount it; false when it could not.
inline bool hideProcInOwnMounts() {
  return ::mount("tmpfs", "/proc", "tmpfs", 0, "size=16k") == 0;
}

}  // namespace velto::test
