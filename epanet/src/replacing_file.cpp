#include "replacing_file.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto::epanet {

namespace {

// A link is replaced where it points, so that the link stays.
std::string resolvedTarget(const std::string& target) {
  std::error_code error;
  if (!std::filesystem::is_symlink(target, error))
    return target;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(target, error);
  return error ? target : resolved.string();
}

// Names a file beside `target` by `make` (true once made, false with errno set), trying names of
// its own until one is free; false when none can be made.
template <typename Make>
bool nameBeside(const std::string& target, std::string& name, Make&& make) {
  const std::filesystem::path path(target);
  if (path.filename().empty())
    return false;
  const std::filesystem::path dir = path.parent_path();
  const auto seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (static_cast<std::uint64_t>(::getpid()) << 32);
  for (std::uint64_t attempt = 0; attempt < 64; ++attempt) {
    const std::uint64_t tag = (seed + attempt * 0x9E3779B97F4A7C15u) & 0xFFFFFFFFFFu;
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%010llx.part", static_cast<unsigned long long>(tag));
    name = (dir / ("." + path.filename().string() + suffix)).string();
    if (make(name))
      return true;
    if (errno != EEXIST)
      return false;
  }
  return false;
}

// Creates a file of its own beside `target`, readable and writable as a new file would be under
// the user's umask; -1 when none can be made. Where the system allows, the file has no name until
// it is put in place (`name` stays empty), so that a program that ends before leaves nothing.
int createBeside(const std::string& target, std::string& name) {
  name.clear();
#if defined(O_TMPFILE)
  if (::access("/proc/self/fd", X_OK) == 0) {
    const std::string dir = std::filesystem::path(target).parent_path().string();
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0)
      return fd;
  }
#endif
  int fd = -1;
  nameBeside(target, name, [&fd](const std::string& candidate) {
    fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd >= 0;
  });
  if (fd < 0)
    name.clear();
  return fd;
}

}  // namespace

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      temp_(std::move(other.temp_)),
      target_(std::move(other.target_)),
      published_(other.published_),
      direct_(other.direct_),
      failed_(other.failed_) {}

ReplacingFile& ReplacingFile::operator=(ReplacingFile&& other) noexcept {
  if (this != &other) {
    discard();
    file_ = std::exchange(other.file_, nullptr);
    temp_ = std::move(other.temp_);
    target_ = std::move(other.target_);
    published_ = other.published_;
    direct_ = other.direct_;
    failed_ = other.failed_;
  }
  return *this;
}

ReplacingFile::~ReplacingFile() {
  discard();
}

bool ReplacingFile::open(const std::string& target) {
  discard();
  std::string resolved = resolvedTarget(target);
  struct stat old {};
  const bool exists = ::stat(resolved.c_str(), &old) == 0;
  // A device or a pipe (/dev/null, a FIFO a program reads) is written where it is: renaming a
  // file over it would replace the device itself.
  const bool direct = exists && !S_ISREG(old.st_mode);
  std::string temp;
  const int fd =
      direct ? ::open(resolved.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC) : createBeside(resolved, temp);
  if (fd < 0)
    return false;
  if (exists && S_ISREG(old.st_mode))
    (void)::fchmod(fd, old.st_mode & 07777);
  std::FILE* f = ::fdopen(fd, "wb");
  if (f == nullptr) {
    ::close(fd);
    if (!temp.empty())
      ::unlink(temp.c_str());
    return false;
  }
  file_ = f;
  temp_ = std::move(temp);
  target_ = std::move(resolved);
  published_ = direct;
  direct_ = direct;
  failed_ = false;
  return true;
}

bool ReplacingFile::write(std::string_view bytes) {
  if (file_ == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
    failed_ = true;
  return !failed_;
}

namespace {

// The new name lasts only once the folder holding it is on disk too.
void syncFolderOf(const std::string& path) {
  const std::string dir = std::filesystem::path(path).parent_path().string();
  if (const int d = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
    (void)::fsync(d);
    ::close(d);
  }
}

}  // namespace

bool ReplacingFile::flushToDisk() {
  if (std::fflush(file_) != 0 || std::ferror(file_) != 0 || (!direct_ && ::fsync(::fileno(file_)) != 0))
    failed_ = true;
  return !failed_;
}

bool ReplacingFile::giveName() {
  if (!temp_.empty())
    return true;
  const std::string self = "/proc/self/fd/" + std::to_string(::fileno(file_));
  if (nameBeside(target_, temp_, [&self](const std::string& candidate) {
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0;
      }))
    return true;
  temp_.clear();
  failed_ = true;
  return false;
}

bool ReplacingFile::rename() {
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    failed_ = true;
    return false;
  }
  published_ = true;
  syncFolderOf(target_);
  return true;
}

bool ReplacingFile::publish() {
  if (file_ == nullptr || !flushToDisk())
    return false;
  return published_ || (giveName() && rename());
}

bool ReplacingFile::commit() {
  if (file_ == nullptr)
    return false;
  // A file without a name takes one before it is closed, or it would be gone.
  if (flushToDisk() && !published_)
    giveName();
  // A close that fails may have lost what was written: the rename waits for it.
  if (std::fclose(std::exchange(file_, nullptr)) != 0)
    failed_ = true;
  if (published_)
    return !failed_;
  if (failed_ || !rename()) {
    if (!temp_.empty())
      ::unlink(temp_.c_str());
    return false;
  }
  return true;
}

void ReplacingFile::discard() {
  if (file_ == nullptr)
    return;
  std::fclose(std::exchange(file_, nullptr));
  if (!published_ && !temp_.empty())
    ::unlink(temp_.c_str());
}

}  // namespace velto::epanet
