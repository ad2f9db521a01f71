#pragma once

// Scratch files charged to the process-wide budget, and the directory helpers that the
// repository uses at open and after publishing files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velto::zofta {

// The entries of a directory; a failure of the listing is a `StorageError` with `context`.
std::vector<std::filesystem::directory_entry> listDirectory(const std::filesystem::path& directory,
                                                            std::string_view context);

// A new read-write descriptor of a file in `directory` that no longer has a name
// ("velto-scratch-" + purpose + six random characters, unlinked at once).
int createScratchFile(const std::filesystem::path& directory, const std::string& purpose);

// Deletes regular files named ".stage-..." left by interrupted publications, then flushes the
// directory when it removed any. A missing directory or a symbolic link is left alone.
void removeStageRemnants(const std::filesystem::path& directory);

// Flushes the directory's entries to disk.
void syncDirectory(const std::filesystem::path& path);

// A scratch file of the store's own, charged to the budget for the largest size it has been
// given; the charge returns when it is reset, replaced or destroyed.
class AccountedScratchFile {
public:
  AccountedScratchFile() = default;
  explicit AccountedScratchFile(int fd) noexcept : fd_(fd) {}
  ~AccountedScratchFile() { reset(); }
  AccountedScratchFile(AccountedScratchFile&& other) noexcept;
  AccountedScratchFile& operator=(AccountedScratchFile&& other) noexcept;
  AccountedScratchFile(const AccountedScratchFile&) = delete;
  AccountedScratchFile& operator=(const AccountedScratchFile&) = delete;

  int fd() const noexcept { return fd_; }
  std::uint64_t charged() const noexcept { return charged_; }
  // Makes the file at least `size` bytes, on disk and in the budget.
  void allocate(std::uint64_t size, const std::string& context);
  void write(const void* data, std::uint64_t length, std::uint64_t offset);
  void reset() noexcept;

private:
  void charge(std::uint64_t end);

  int fd_ = -1;
  std::uint64_t charged_ = 0;
};

}  // namespace velto::zofta
