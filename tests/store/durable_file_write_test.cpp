// The store's whole-file write that the edit queue, the intents and the database's access file
// rely on: after any failure the path holds its old bytes and no temporary sibling is left; only a
// directory that cannot be flushed lets the new bytes stand, and says so.

#include <velto/store/zofta_sys.h>

#include "test_paths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace velto::zofta {
namespace {

// Each value but None names the step at which the write is made to fail. The test installs a
// backend that injects that fault, runs one whole-file write through it, then checks the result,
// the bytes left at the path and the folder's entries with the real calls back in place.
enum class Fault { None, Write, FileSync, Rename, DirectorySync };

class DurableWriteFaults final : public sys::ForwardingBackend {
public:
  explicit DurableWriteFaults(Fault fault) : fault_(fault) {}
  int open(const char* path, int flags, int mode) override {
    const int fd = real().open(path, flags, mode);
    // Remembers which descriptors are folders, because fsync gets only a number and must tell a
    // folder flush from a file flush.
    if (fd >= 0 && (flags & O_DIRECTORY) != 0)
      directories_.insert(fd);
    return fd;
  }
  int close(int fd) override {
    // Forgets the number before it is released, since a later open may reuse it for a plain file.
    directories_.erase(fd);
    return real().close(fd);
  }
  std::int64_t write(int fd, const void* buffer, std::uint64_t count) override {
    // A short write first: the write goes on until all bytes are down.
    if (fault_ == Fault::Write)
      return fail();
    // At three bytes a call, the nine bytes of "new bytes" need at least three writes.
    return real().write(fd, buffer, count > 3 ? 3 : count);
  }
  int fsync(int fd) override {
    const bool directory = directories_.contains(fd);
    if ((fault_ == Fault::FileSync && !directory) || (fault_ == Fault::DirectorySync && directory))
      return fail();
    return real().fsync(fd);
  }
  int rename(const char* from, const char* to) override {
    return fault_ == Fault::Rename ? fail() : real().rename(from, to);
  }

private:
  static int fail() {
    errno = EIO;
    return -1;
  }
  const Fault fault_;
  std::set<int> directories_;
};

class InstalledFaults {
public:
  // Holds only a pointer, so the backend must outlive this guard; the destructor uninstalls it
  // even if the write throws.
  explicit InstalledFaults(sys::Backend& backend) { sys::installBackend(&backend); }
  ~InstalledFaults() { sys::installBackend(nullptr); }
  InstalledFaults(const InstalledFaults&) = delete;
  InstalledFaults& operator=(const InstalledFaults&) = delete;
};

std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(DurableFileWriteTest, AFailureKeepsTheOldFileAndLeavesNoTemporarySibling) {
  struct Case {
    const char* name;
    Fault fault;
    sys::DurableWrite outcome;
    const char* left;
  };
  const Case cases[] = {
      {"sound", Fault::None, sys::DurableWrite::Written, "new bytes"},
      {"write fails", Fault::Write, sys::DurableWrite::NotWritten, "old"},
      {"file flush fails", Fault::FileSync, sys::DurableWrite::NotWritten, "old"},
      {"rename fails", Fault::Rename, sys::DurableWrite::NotWritten, "old"},
      {"directory flush fails", Fault::DirectorySync, sys::DurableWrite::RenamedUnflushed, "new bytes"},
  };
  for (const Case& c : cases) {
    const velto::test::ScratchDir scratch = velto::test::makeScratchDir("durable-write");
    const std::filesystem::path file = scratch / "queue";
    // The temporary stream closes at the end of this statement, so "old" is in the file before the
    // write starts.
    std::ofstream(file, std::ios::binary) << "old";
    DurableWriteFaults faults(c.fault);
    sys::DurableWrite outcome;
    {
      const InstalledFaults installed(faults);
      outcome = sys::writeFileDurably(file, "new bytes");
    }
    EXPECT_EQ(outcome, c.outcome) << c.name;
    EXPECT_EQ(contents(file), c.left) << c.name;
    // The one entry expected is "queue" itself, whichever bytes it holds.
    const auto entries = std::distance(std::filesystem::directory_iterator(scratch.path()), {});
    EXPECT_EQ(entries, 1) << c.name << ": a temporary file stayed behind";
    // Both other outcomes put the new file at the path, so its mode must be exactly 0600. After
    // NotWritten the path still holds the file the stream created, whose mode depends on the
    // umask.
    if (c.outcome != sys::DurableWrite::NotWritten) {
      EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
                std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
          << c.name << ": the new file is the user's alone";
    }
  }
}

}  // namespace
}  // namespace velto::zofta
