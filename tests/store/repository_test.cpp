// Repository open and close: locks, scratch files and their budget, leftovers of interrupted
// runs, the project identity and stale pack generations.

#include "scratch_files.h"
#include "store_test_support.h"

#include <velto/store/zofta_sys.h>

#include <unistd.h>

namespace velto::zofta {
namespace {

using test::readFile;
using test::writeFile;
namespace fs = std::filesystem;

TEST(RepositoryTest, OperationLockExcludesAnotherHandleOfTheSameProcess) {
  // Each handle opens the lock files for itself. flock locks belong to the open file description,
  // so two handles conflict even inside one process, where fcntl record locks would let both
  // through.
  test::ScratchDir dir;
  Repository first(dir.path());
  Repository second(dir.path());
  const detail::OperationLock held(test::native(first), false);
  // LOCK_NB matters: the holder lives in this same thread, so a blocking request would wait
  // forever.
  EXPECT_EQ(sys::flock(test::native(second).repoLockFd, LOCK_EX | LOCK_NB), -1);
  EXPECT_EQ(errno, EWOULDBLOCK);
  // Both handles hold the lifetime lock shared; nobody may take it exclusively.
  EXPECT_EQ(sys::flock(test::native(second).maintenanceLockFd, LOCK_EX | LOCK_NB), -1);
}

TEST(RepositoryTest, ClosingOneDescriptorKeepsAnotherDescriptorsLock) {
  test::ScratchDir dir;
  const fs::path lock = dir.path() / "lock";
  const int a = sys::open(lock, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // Three separate opens give three independent lock owners for one file. With fcntl record locks,
  // closing b would drop the lock taken through a, because closing any descriptor of the file
  // releases them.
  const int b = sys::open(lock, O_RDWR | O_CLOEXEC);
  const int c = sys::open(lock, O_RDWR | O_CLOEXEC);
  ASSERT_EQ(sys::flock(a, LOCK_EX), 0);
  sys::close(b);
  EXPECT_EQ(sys::flock(c, LOCK_SH | LOCK_NB), -1);
  sys::close(a);
  // Only closing a, the descriptor that took the exclusive lock, lets c in.
  EXPECT_EQ(sys::flock(c, LOCK_SH | LOCK_NB), 0);
  EXPECT_EQ(sys::flock(c, 3), -1);
  EXPECT_EQ(errno, EINVAL);
  sys::close(c);
}

TEST(RepositoryTest, OpenRemovesLeftoversOfInterruptedRuns) {
  test::ScratchDir dir;
  { Repository repository(dir.path()); }
  // The first handle is already closed, so these files look like the remains of an earlier
  // process. The file without a known prefix stands for something a user put there, and must
  // survive.
  writeFile(dir.path() / "tmp" / "velto-scratch-client-abc123", "left");
  writeFile(dir.path() / "tmp" / "keep-me", "mine");
  writeFile(dir.path() / "refs" / "heads" / ".stage-0190f5a7-3b2c-7d4e-8f01-23456789abcd", "half");
  // The name matches the stage prefix, but it is a directory: the cleanup may remove files only
  // and must not fail on this one.
  fs::create_directory(dir.path() / "refs" / "heads" / ".stage-directory");
  fs::create_directories(dir.path() / "revision-v2" / "ids");
  writeFile(dir.path() / "revision-v2" / "ids" / ".stage-x", "half");
  writeFile(dir.path() / "revision-v2" / ".stage-y", "half");
  // Widened on purpose: the next open has to narrow the directory back to 0700, as the last check
  // shows.
  fs::permissions(dir.path() / "tmp", fs::perms::all);
  Repository repository(dir.path());
  EXPECT_FALSE(fs::exists(dir.path() / "tmp" / "velto-scratch-client-abc123"));
  EXPECT_TRUE(fs::exists(dir.path() / "tmp" / "keep-me"));
  EXPECT_FALSE(fs::exists(dir.path() / "refs" / "heads" / ".stage-0190f5a7-3b2c-7d4e-8f01-23456789abcd"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "refs" / "heads" / ".stage-directory"));
  EXPECT_FALSE(fs::exists(dir.path() / "revision-v2" / "ids" / ".stage-x"));
  EXPECT_FALSE(fs::exists(dir.path() / "revision-v2" / ".stage-y"));
  EXPECT_EQ(fs::status(dir.path() / "tmp").permissions(), fs::perms::owner_all);
}

TEST(RepositoryTest, ScratchPathThatIsAFileFailsTheOpen) {
  test::ScratchDir dir;
  writeFile(dir.path() / "tmp", "not a directory");
  EXPECT_STORAGE_ERROR(Repository{dir.path()}, StorageErrorKind::Corruption,
                       "repository scratch path is not a directory: " + (dir.path() / "tmp").string());
}

TEST(RepositoryTest, ClientScratchFilesHaveNoNameAndOutliveRelease) {
  test::ScratchDir dir;
  Repository repository(dir.path());
  int released = -1;
  {
    ScratchFile file = repository.createScratchFile();
    ASSERT_GE(file.fd(), 0);
    EXPECT_EQ(sys::pwrite(file.fd(), "data", 4, 0), 4);
    // Moving leaves -1 in the source, so only one object would close the descriptor. release()
    // then hands it to the caller, and the destructor at the end of the block must leave it open
    // for the pread below.
    ScratchFile moved = std::move(file);
    EXPECT_EQ(file.fd(), -1);
    released = moved.release();
  }
  char back[4];
  EXPECT_EQ(sys::pread(released, back, 4, 0), 4);
  sys::close(released);
  // Nothing here deletes a file by name, so a file created with a lasting name would still be
  // listed.
  EXPECT_TRUE(fs::is_empty(repository.scratchDirectory()));
}

TEST(ScratchBudgetTest, ChargesGrowthAndRefusesBeyondTheLimit) {
  test::ScratchDir dir;
  Repository repository(dir.path());
  {
    AccountedScratchFile file(createScratchFile(repository.scratchDirectory(), "export-sort"));
    // Ten bytes at offset 100 end at 110. The charge follows the end of the file, including the
    // hole before the data, and not the number of bytes written.
    file.write("0123456789", 10, 100);
    EXPECT_EQ(internalScratchReservedBytes(), 110u);
    // 50 lies within the 110 bytes already charged, so nothing grows and nothing is added.
    file.allocate(50, "reserve temporary verification marks");
    EXPECT_EQ(internalScratchReservedBytes(), 110u);
    EXPECT_STORAGE_ERROR(setInternalScratchLimit(1000), StorageErrorKind::Conflict,
                         "cannot change internal scratch limit while files are active");
    // UINT64_MAX + 1 would wrap to 0 and pass for a tiny file, so the sum has to be refused before
    // it is compared with a limit.
    EXPECT_STORAGE_ERROR(file.write("x", 1, UINT64_MAX), StorageErrorKind::LimitExceeded,
                         "native scratch file offset overflow");
    // 2^63 is one more than a signed 64-bit file offset can hold.
    EXPECT_STORAGE_ERROR(file.allocate(std::uint64_t{1} << 63, "x"), StorageErrorKind::LimitExceeded,
                         "native scratch allocation exceeds file size limit");
  }
  EXPECT_EQ(internalScratchReservedBytes(), 0u);
  {
    // An open client file does not count as active internal scratch, so the limit can be changed
    // beside it.
    const ScratchFile client = repository.createScratchFile();
    setInternalScratchLimit(4096);
  }
  {
    AccountedScratchFile file(createScratchFile(repository.scratchDirectory(), "bundle-index"));
    file.allocate(4096, "reserve temporary trie summary table");
    // The allocation used the limit exactly. One byte at offset 4096 would need 4097, and the
    // refused write must leave the charge at 4096.
    EXPECT_STORAGE_ERROR(file.write("x", 1, 4096), StorageErrorKind::Busy,
                         "native internal scratch limit exceeded");
    EXPECT_EQ(internalScratchReservedBytes(), 4096u);
    AccountedScratchFile replacement;
    // Assigning an empty file over a charged one has to return the old charge at once, not when
    // the block ends.
    file = std::move(replacement);
    EXPECT_EQ(internalScratchReservedBytes(), 0u);
  }
  // The limit belongs to no repository object, so it would outlive this test and refuse larger
  // files to later tests in the process.
  setInternalScratchLimit(0);
}

TEST(RepositoryTest, ProjectIdentityIsReadFromTheManifest) {
  test::ScratchDir dir;
  Repository repository(dir.path());
  fs::create_directories(dir.path() / "revision-v2");
  // A missing manifest means no identity yet, not an error. The same handle must see the file
  // written next, so this empty answer may not be remembered.
  EXPECT_FALSE(repository.projectId());
  const ProjectId project = ProjectId::generate();
  writeFile(dir.path() / "revision-v2" / "project",
            std::string("PRJ\x02", 4) + std::string(project.value.bytes.begin(), project.value.bytes.end()));
  EXPECT_EQ(repository.projectId(), project);
  fs::remove_all(dir.path() / "revision-v2");
  // The link leads to a directory that exists, so the refusal comes from the link itself and not
  // from a missing target.
  fs::create_symlink(dir.path() / "tmp", dir.path() / "revision-v2");
  EXPECT_STORAGE_ERROR(repository.projectId(), StorageErrorKind::Corruption, "unsafe revision directory");
}

TEST(RepositoryTest, StalePackGenerationsAreRemoved) {
  test::ScratchDir dir;
  const std::string active = "0123456789abcdef0123456789abcdef";
  const std::string other = "fedcba9876543210fedcba9876543210";
  {
    Repository repository(dir.path());
    EXPECT_EQ(test::native(repository).removeStalePackGenerations(), 0u);
  }
  // Copying the pack under a generation name and naming it in objects.current makes that
  // generation the active one; objects.pack then becomes stale as well.
  fs::copy_file(dir.path() / "objects.pack", packPath(dir.path(), active, false));
  writeFile(dir.path() / "objects.current", "PACK1 " + active + "\n");
  for (const fs::path& stale : {packPath(dir.path(), other, false), packPath(dir.path(), other, true),
                                dir.path() / (".objects.current." + other + ".tmp")}) {
    writeFile(stale, "");
  }
  // Two near misses that must stay: a generation name in upper case, and a directory where an
  // index file would be.
  writeFile(dir.path() / ("objects." + std::string(32, 'A') + ".pack"), "");
  fs::create_directory(packPath(dir.path(), std::string(32, 'b'), true));
  Repository repository(dir.path());
  // The three files planted in the loop are not the whole count: objects.pack, absent from the
  // list below, goes too. Opening the handle does not remove them, or this call would find fewer.
  EXPECT_EQ(test::native(repository).removeStalePackGenerations(), 5u);
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    left.insert(entry.path().filename().string());
  }
  // The active index was never planted; the handle made it for the copied pack.
  EXPECT_EQ(left, (std::set<std::string>{"maintenance.lock", "repo.lock", "objects.current",
                                         "objects." + active + ".pack", "objects." + active + ".idx",
                                         "objects." + std::string(32, 'A') + ".pack",
                                         "objects." + std::string(32, 'b') + ".idx", "refs", "tmp"}));
}

TEST(SysLayerTest, KeepsThePosixContract) {
  test::ScratchDir dir;
  const fs::path file = dir.path() / "file";
  writeFile(file, "x");
  fs::create_symlink(file, dir.path() / "link");
  EXPECT_EQ(sys::open(dir.path() / "link", O_RDONLY | O_NOFOLLOW | O_CLOEXEC), -1);
  EXPECT_EQ(errno, ELOOP);
  EXPECT_EQ(sys::open(file, O_RDONLY | O_DIRECTORY | O_CLOEXEC), -1);
  EXPECT_EQ(errno, ENOTDIR);
  EXPECT_EQ(sys::open(file, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(sys::open(dir.path() / "missing", O_RDWR | O_TRUNC | O_CLOEXEC), -1);
  EXPECT_EQ(errno, ENOENT);
  writeFile(dir.path() / "other", "y");
  // link must refuse an existing target and leave its content alone, while rename below replaces
  // it.
  EXPECT_EQ(sys::link(dir.path() / "other", file), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(readFile(file), "x");
  EXPECT_EQ(sys::rename(dir.path() / "other", file), 0);
  EXPECT_EQ(readFile(file), "y");
  fs::create_directory(dir.path() / "sub");
  // Linux answers EISDIR here, where POSIX names EPERM.
  EXPECT_EQ(sys::unlink(dir.path() / "sub"), -1);
  EXPECT_EQ(errno, EISDIR);

  const int fd = sys::open(file, O_RDWR | O_CLOEXEC);
  char byte;
  EXPECT_EQ(sys::pread(fd, &byte, 1, 100), 0);
  // Allocating inside the file must not change its size; allocating 6 bytes at 10 extends it to
  // 16.
  EXPECT_EQ(sys::posix_fallocate(fd, 0, 1), 0);
  EXPECT_EQ(fs::file_size(file), 1u);
  EXPECT_EQ(sys::posix_fallocate(fd, 10, 6), 0);
  EXPECT_EQ(fs::file_size(file), 16u);
  sys::close(fd);
  const int directory = sys::open(dir.path(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_EQ(sys::fsync(directory), 0);
  sys::close(directory);

  std::string name = (dir.path() / "scratch-XXXXXX").string();
  // The template is rewritten in place, so it needs a writable buffer, and the name must be read
  // back from it afterwards.
  const int made = sys::mkostemp(name.data(), O_CLOEXEC);
  ASSERT_GE(made, 0);
  sys::close(made);
  const std::string chosen = name.substr(name.size() - 6);
  EXPECT_EQ(chosen.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(name));
  // Four X characters are too few: mkostemp needs six at the end.
  std::string shortTemplate = (dir.path() / "scratch-XXXX").string();
  EXPECT_EQ(sys::mkostemp(shortTemplate.data(), 0), -1);
  EXPECT_EQ(errno, EINVAL);
}

}  // namespace
}  // namespace velto::zofta
