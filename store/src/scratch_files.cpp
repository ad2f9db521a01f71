/*
 * Manages temporary files, the byte budget some of them are charged to, and cleanup of files left
 * by interrupted runs. A scratch file loses its name right after creation, so the system reclaims
 * it once its last descriptor closes. AccountedScratchFile charges growth to one process-wide
 * counter before touching the disk and gives the charge back on reset. On the directory side,
 * preparing the scratch directory and removing stage remnants both collect matching names first
 * and delete them after the listing ends.
 */
#include "scratch_files.h"

#include "native_store.h"
#include "store_io.h"

#include <velto/store/scratch_file.h>
#include <velto/store/zofta_sys.h>

#include <dirent.h>

#include <cerrno>
#include <mutex>
#include <utility>
#include <vector>

namespace velto::zofta {
namespace {

// `reserved` is the sum of the charges held by live AccountedScratchFile objects. A `limit` of 0
// means no limit. Both are read and written under the mutex.
struct ScratchAccounting {
  std::mutex mutex;
  std::uint64_t limit = 0;
  std::uint64_t reserved = 0;
};

ScratchAccounting& scratchAccounting() {
  static ScratchAccounting accounting;
  return accounting;
}

constexpr std::string_view scratchPrefix = "velto-scratch-";
constexpr std::string_view stagePrefix = ".stage-";

// Looks at the entry itself, so a symbolic link to a regular file does not count; neither does an
// entry whose status cannot be read.
bool plainFile(const std::filesystem::directory_entry& entry) {
  std::error_code error;
  const auto status = entry.symlink_status(error);
  return !error && std::filesystem::is_regular_file(status);
}

}  // namespace

std::vector<std::filesystem::directory_entry> listDirectory(const std::filesystem::path& directory,
                                                            std::string_view context) {
  std::vector<std::filesystem::directory_entry> entries;
  std::error_code error;
  std::filesystem::directory_iterator it(directory, error);
  // The error is tested before the iterator, because a failed construction or increment also
  // yields the end iterator and would otherwise pass for a complete listing.
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    entries.push_back(*it);
  }
  if (error) {
    throwFilesystemError(context, error);
  }
  return entries;
}

ScratchFile::~ScratchFile() {
  if (fd_ != -1) {
    sys::close(fd_);
  }
}

// The source is left at -1, so just one object closes the descriptor.
ScratchFile::ScratchFile(ScratchFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ScratchFile& ScratchFile::operator=(ScratchFile&& other) noexcept {
  if (this != &other) {
    if (fd_ != -1) {
      sys::close(fd_);
    }
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

int ScratchFile::release() noexcept {
  return std::exchange(fd_, -1);
}

void setInternalScratchLimit(std::uint64_t limit) {
  ScratchAccounting& accounting = scratchAccounting();
  std::lock_guard lock(accounting.mutex);
  // Changing the limit only while nothing is charged means no live file was admitted under a
  // different one.
  require(StorageErrorKind::Conflict, accounting.reserved == 0,
          "cannot change internal scratch limit while files are active");
  accounting.limit = limit;
}

std::uint64_t internalScratchReservedBytes() {
  ScratchAccounting& accounting = scratchAccounting();
  std::lock_guard lock(accounting.mutex);
  return accounting.reserved;
}

// The charge travels with the descriptor, so the total stays unchanged and the emptied source
// gives nothing back when destroyed.
AccountedScratchFile::AccountedScratchFile(AccountedScratchFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), charged_(std::exchange(other.charged_, 0)) {}

AccountedScratchFile& AccountedScratchFile::operator=(AccountedScratchFile&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
    charged_ = std::exchange(other.charged_, 0);
  }
  return *this;
}

// Charges only growth past the highest end so far: with 100 charged, an end of 150 adds 50 and an
// end of 80 adds nothing. The limit is compared by subtraction so the sum cannot wrap: limit 1000
// with 980 reserved leaves 20, and 50 more is refused as Busy. A refusal changes neither counter.
void AccountedScratchFile::charge(std::uint64_t end) {
  if (end <= charged_) {
    return;
  }
  const std::uint64_t n = end - charged_;
  ScratchAccounting& accounting = scratchAccounting();
  std::lock_guard lock(accounting.mutex);
  const bool overflow = accounting.reserved + n < accounting.reserved;
  const bool overLimit = accounting.limit != 0 && (accounting.limit < accounting.reserved ||
                                                   accounting.limit - accounting.reserved < n);
  require(StorageErrorKind::Busy, !overflow && !overLimit, "native internal scratch limit exceeded");
  accounting.reserved += n;
  charged_ = end;
}

void AccountedScratchFile::allocate(std::uint64_t size, const std::string& context) {
  require(StorageErrorKind::LimitExceeded, size <= std::uint64_t{INT64_MAX},
          "native scratch allocation exceeds file size limit");
  charge(size);
  // posix_fallocate rejects a length of zero, so an empty allocation stops here.
  if (size == 0) {
    return;
  }
  const int result = sys::posix_fallocate(fd_, 0, static_cast<std::int64_t>(size));
  if (result != 0) {
    // posix_fallocate returns its error number and does not set errno, which throwSystemError
    // relies on.
    errno = result;
    throwSystemError(context);
  }
}

void AccountedScratchFile::write(const void* data, std::uint64_t length, std::uint64_t offset) {
  require(StorageErrorKind::LimitExceeded, offset + length >= offset, "native scratch file offset overflow");
  // Charged by end position, gaps included: 100 bytes at offset 4096 bring the charge to 4196.
  // Charging first means a refused write leaves the file untouched.
  charge(offset + length);
  writeExact(fd_, data, length, offset);
}

// Closes the file before returning its charge, so the budget is not offered to others while this
// descriptor is still open. Calling it again does nothing.
void AccountedScratchFile::reset() noexcept {
  if (fd_ != -1) {
    sys::close(fd_);
    fd_ = -1;
  }
  if (charged_ != 0) {
    ScratchAccounting& accounting = scratchAccounting();
    std::lock_guard lock(accounting.mutex);
    accounting.reserved -= charged_;
    charged_ = 0;
  }
}

int createScratchFile(const std::filesystem::path& directory, const std::string& purpose) {
  // mkostemp replaces the six X characters in place, so afterwards `name` holds the real path for
  // the unlink.
  std::string name = (directory / (std::string(scratchPrefix) + purpose + "-XXXXXX")).string();
  const int fd = sys::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    throwSystemError("create scratch file for " + purpose);
  }
  // A name that is already gone is fine, since prepareScratchDirectory deletes by the same prefix
  // and the open descriptor keeps the file usable.
  if (sys::unlink(name) != 0 && errno != ENOENT) {
    // close may overwrite errno, so the cause of the failed unlink is kept across it.
    const int error = errno;
    sys::close(fd);
    errno = error;
    throwSystemError("unlink scratch file for " + purpose);
  }
  return fd;
}

void removeStageRemnants(const std::filesystem::path& directory) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(directory, error);
  if (error || !std::filesystem::is_directory(status)) {
    return;
  }
  // Only the names are read, and only a staged one is looked at further: the binding folders hold
  // one entry per revision, and every open of the repository lists them.
  std::vector<std::filesystem::path> remnants;
  DIR* listing = ::opendir(directory.c_str());
  const auto failed = [&] {
    // Captures errno first, before closedir can change it.
    const std::error_code code(errno, std::generic_category());
    if (listing != nullptr) {
      ::closedir(listing);
    }
    throwFilesystemError("list staging directory", code);
  };
  if (listing == nullptr) {
    failed();
  }
  for (;;) {
    // readdir returns null both at the end and on failure; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) {
      if (errno != 0) {
        failed();
      }
      break;
    }
    const std::string_view name(entry->d_name);
    if (name.starts_with(stagePrefix)) {
      const std::filesystem::path path = directory / name;
      const auto entryStatus = std::filesystem::symlink_status(path, error);
      if (!error && std::filesystem::is_regular_file(entryStatus)) {
        remnants.push_back(path);
      }
    }
  }
  ::closedir(listing);
  bool removed = false;
  for (const auto& path : remnants) {
    if (sys::unlink(path) != 0) {
      // Someone else removed it first, which is the wanted result, but it does not count as a
      // removal needing a flush here.
      if (errno == ENOENT) {
        continue;
      }
      throwSystemError("remove leftover staged record " + path.filename().string());
    }
    removed = true;
  }
  if (removed) {
    syncDirectory(directory);
  }
}

void syncDirectory(const std::filesystem::path& path) {
  const int fd = sys::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    throwSystemError("open directory for sync");
  }
  const int result = sys::fsync(fd);
  // Keeps fsync's errno across the close for the report below.
  const int error = errno;
  sys::close(fd);
  errno = error;
  if (result != 0) {
    throwSystemError("fsync directory");
  }
}

namespace detail {

void NativeStore::prepareScratchDirectory() {
  makeOwnerDirectories(scratchPath, "create scratch directory");
  std::error_code error;
  const auto status = std::filesystem::symlink_status(scratchPath, error);
  // A status that could not be read is not a directory either, so it ends in the same error. The
  // status is that of the path itself, so a symbolic link to a directory is refused before its
  // permissions are changed.
  if (!std::filesystem::is_directory(status)) {
    throw StorageError(StorageErrorKind::Corruption,
                       "repository scratch path is not a directory: " + scratchPath.string());
  }
  std::filesystem::permissions(scratchPath, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, error);
  if (error) {
    throwFilesystemError("restrict scratch directory", error);
  }
  std::vector<std::filesystem::path> leftovers;
  for (const auto& entry : listDirectory(scratchPath, "list scratch directory")) {
    const std::string name = entry.path().filename().string();
    // createScratchFile unlinks its files at once, so a name with this prefix normally survives
    // only if a run stopped between creating and unlinking. Other names and non-regular entries
    // are kept.
    if (name.size() >= scratchPrefix.size() && name.starts_with(scratchPrefix) && plainFile(entry)) {
      leftovers.push_back(entry.path());
    }
  }
  for (const auto& path : leftovers) {
    if (sys::unlink(path) != 0 && errno != ENOENT) {
      throwSystemError("remove leftover scratch file " + path.filename().string());
    }
  }
}

}  // namespace detail
}  // namespace velto::zofta
