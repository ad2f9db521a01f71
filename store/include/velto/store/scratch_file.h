#pragma once

// Scratch files: unnamed temporary files in a repository's scratch directory, and the
// process-wide budget that the store's own scratch files are charged to.

#include <cstdint>

namespace velto::zofta {

// Owns one descriptor of a scratch file that has no name on disk; move-only. Client scratch
// files are never charged to the budget.
class ScratchFile {
public:
  explicit ScratchFile(int fd = -1) noexcept : fd_(fd) {}
  ~ScratchFile();
  ScratchFile(ScratchFile&& other) noexcept;
  ScratchFile& operator=(ScratchFile&& other) noexcept;
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  int fd() const noexcept { return fd_; }
  // Hands the descriptor to the caller, who then closes it.
  int release() noexcept;

private:
  int fd_;
};

// The most bytes that the store's accounted scratch files may hold together (0: no limit).
// `Conflict` while any accounted file holds a charge.
void setInternalScratchLimit(std::uint64_t limit);
std::uint64_t internalScratchReservedBytes();

}  // namespace velto::zofta
