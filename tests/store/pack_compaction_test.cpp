// Compaction: what stays, what goes, refusal while other handles are open, and power cuts at
// every file-system call of a compaction.

#include "bundle_test_support.h"
#include "power_loss_backend.h"

#include <velto/store/repository.h>

#include <sys/wait.h>

namespace velto::zofta {
namespace {

using test::bundleProject;
namespace fs = std::filesystem;

// What a repository's branches show: every head's contents.
std::map<std::string, std::vector<std::pair<ModelKey, Bytes>>> contents(Repository& repository) {
  // Keyed by branch name, so comparing two of these maps checks which branches exist as well as
  // what their heads hold.
  std::map<std::string, std::vector<std::pair<ModelKey, Bytes>>> out;
  for (const std::string& branch : repository.listBranches()) {
    out[branch] = repository.scanAtRevision(bundleProject, repository.head(bundleProject, branch));
  }
  return out;
}

// Writes straight into the object store without a commit, so no revision leads to these objects.
// The number in the text makes each one different, so the object count grows by exactly `count`.
void storeOrphans(Repository& repository, int count) {
  detail::NativeStore& store = test::native(repository);
  for (int i = 0; i < count; ++i) {
    store.store(test::bytesOf("Vorphan " + std::to_string(i)));
  }
  store.syncPack();
}

TEST(PackCompactionTest, KeepsExactlyWhatHeadsAndPublishedRevisionsReach) {
  test::ScratchDir dir("velto-compact");
  {
    Repository empty(dir.path() / "empty");
    const CompactionResult result = empty.compact();
    EXPECT_EQ(result.objectsAfter, 0u);
    EXPECT_EQ(result.packBytesAfter, 0u);
    // With no objects the pack is empty but the index still takes 8 bytes, the fixed part of the
    // size formula checked further down.
    EXPECT_EQ(result.indexBytesAfter, 8u);
  }
  Repository repository(dir.path() / "repo");
  test::seedHistory(repository, 31);
  storeOrphans(repository, 40);
  // Contents, reachable counts and sizes are all taken before compacting, since afterwards the old
  // pack can no longer be measured.
  const auto before = contents(repository);
  const RepositoryVerification reachable = test::reachableCounts(repository);
  const std::uint64_t objects = repository.objectCount();
  const std::uint64_t pack = repository.packSize();

  const CompactionResult first = repository.compact();
  EXPECT_EQ(first.objectsBefore, objects);
  EXPECT_EQ(first.objectsAfter, reachable.objects);
  // All of the seeded objects are reachable, so the 40 orphans are the whole difference.
  EXPECT_EQ(first.objectsAfter + 40, objects);
  EXPECT_EQ(first.packBytesBefore, pack);
  EXPECT_EQ(first.packBytesAfter, repository.packSize());
  // Each object takes 52 bytes of index after the fixed 8; ten objects would give 528.
  EXPECT_EQ(first.indexBytesAfter, 8 + 52 * first.objectsAfter);
  const std::string pointer = test::readFile(repository.rootDirectory() / "objects.current");
  // Six characters of "PACK1 ", 32 of generation name and the newline make 39, which is why the
  // name is cut out at offset 6.
  ASSERT_EQ(pointer.size(), 39u);
  EXPECT_TRUE(pointer.starts_with("PACK1 ") && pointer.ends_with("\n"));
  const std::string generation = pointer.substr(6, 32);
  // The first pack and index have no generation in their names. They must be gone once the pointer
  // names a generation.
  EXPECT_FALSE(fs::exists(repository.rootDirectory() / "objects.pack"));
  EXPECT_FALSE(fs::exists(repository.rootDirectory() / "objects.idx"));
  EXPECT_TRUE(fs::exists(packPath(repository.rootDirectory(), generation, false)));
  EXPECT_EQ(contents(repository), before);
  EXPECT_EQ(repository.verifyRepository(), test::reachableCounts(repository));

  // Again: the same objects, a new generation; and the handle keeps working.
  const CompactionResult second = repository.compact();
  EXPECT_EQ(second.objectsAfter, first.objectsAfter);
  EXPECT_EQ(second.packBytesAfter, first.packBytesAfter);
  EXPECT_NE(test::readFile(repository.rootDirectory() / "objects.current"), pointer);
  // The handle has now been through two compactions. A commit and a full check show that it writes
  // to and reads from the new pack, not a removed one.
  repository.commitModel(bundleProject, "main", {test::put(999)}, test::commitBy(), std::nullopt, false,
                         std::nullopt);
  EXPECT_NO_THROW(repository.verifyRepository());
}

TEST(PackCompactionTest, UnpublishedHeadsRefuseBeforeAnyFileIsMade) {
  test::ScratchDir dir("velto-compact-unpublished");
  Repository repository(dir.path());
  test::seedHistory(repository, 32, 2);
  const RevisionId head = repository.head(bundleProject, "raw");
  // Takes away the published entry of a branch head while the branch still points to that
  // revision.
  fs::remove(repository.rootDirectory() / "revision-v2" / "ids" / head.toString());
  // Collects names only, which is enough to notice a new pack, index or temporary file in the root
  // directory.
  const auto files = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(repository.rootDirectory())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  };
  const auto before = files();
  EXPECT_STORAGE_ERROR(repository.compact(), StorageErrorKind::Corruption,
                       "branch HEAD UUID/SHA does not match the published revision");
  EXPECT_EQ(files(), before);
}

// A damaged reachable object refuses the compaction, also on a handle that has just read it (its
// caches warm), and the old generation stays as it was.
TEST(PackCompactionTest, ADamagedReachableObjectRefusesItAndKeepsTheOldGeneration) {
  test::ScratchDir dir("velto-compact-damaged");
  Repository repository(dir.path());
  test::seedHistory(repository, 33);
  // The payload is a distinctive text, so its place in the pack can be found by a plain search
  // below. The later commit leaves model 998 in the branch, so its record stays reachable.
  repository.commitModel(bundleProject, "main", {test::put(998, {1}, "compaction-target-payload")},
                         test::commitBy(), std::nullopt, false, std::nullopt);
  repository.commitModel(bundleProject, "main", {test::put(997, {1}, "later")}, test::commitBy(),
                         std::nullopt, false, std::nullopt);
  storeOrphans(repository, 20);
  // Reads each head through this handle, which is what warms its caches before the damage is done.
  const auto before = contents(repository);
  ASSERT_FALSE(fs::exists(repository.rootDirectory() / "objects.current"));
  const fs::path pack = packPath(repository.rootDirectory(), "", false);
  std::string bytes = test::readFile(pack);
  const std::size_t at = bytes.find("compaction-target-payload");
  ASSERT_NE(at, std::string::npos);
  // Flips one bit and keeps the file size, so only a checksum can notice it. The same operation
  // further down restores the byte.
  bytes[at] ^= 0x01;
  test::writeFile(pack, bytes);
  // Holds the bytes of the files as well as their names, so a rewritten pack would be noticed too.
  // Only regular files directly in the root are covered.
  const auto files = [&] {
    std::map<std::string, std::string> named;
    for (const auto& entry : fs::directory_iterator(repository.rootDirectory())) {
      if (entry.is_regular_file()) {
        named[entry.path().filename().string()] = test::readFile(entry.path());
      }
    }
    return named;
  };
  // Taken after the damage, so the damaged pack is part of the state that must stay.
  const auto filesBefore = files();
  EXPECT_STORAGE_ERROR(repository.compact(), StorageErrorKind::Corruption,
                       "content checksum mismatch during read");
  EXPECT_EQ(files(), filesBefore);
  bytes[at] ^= 0x01;
  test::writeFile(pack, bytes);
  EXPECT_EQ(contents(repository), before);
}

TEST(PackCompactionTest, IsRefusedWhileAnotherHandleIsOpenInThisOrAnotherProcess) {
  test::ScratchDir dir("velto-compact-handles");
  Repository repository(dir.path());
  test::seedHistory(repository, 33, 2);
  {
    // A second handle in the same process is enough for a refusal, and both handles must still
    // work afterwards. It closes at the end of this block, so the next refusal comes from the
    // child process alone.
    Repository second(dir.path());
    EXPECT_STORAGE_ERROR(repository.compact(), StorageErrorKind::Conflict,
                         "compaction requires all other repository handles to be closed");
    EXPECT_NO_THROW(second.verifyRepository());
    EXPECT_NO_THROW(repository.verifyRepository());
  }
  // The child reports on "ready" once its repository is open and then waits on "release". Without
  // the two pipes the parent might compact before the child has opened its handle or after it has
  // closed it.
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t pid = ::fork();
  // The child opens its own handle and leaves through _exit, so it runs neither the destructors of
  // the objects copied from the parent nor the rest of the test program.
  if (pid == 0) {
    try {
      Repository child(dir.path());
      char c = 'r';
      (void)::write(ready[1], &c, 1);
      (void)::read(release[0], &c, 1);
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_STORAGE_ERROR(repository.compact(), StorageErrorKind::Conflict,
                       "compaction requires all other repository handles to be closed");
  (void)::write(release[1], &c, 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Exit code 0 means that the child opened and closed its repository without an exception. Having
  // waited for it also ensures that its handle is gone before the last compaction.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) {
    ::close(fd);
  }
  // Alone again, the handle may compact.
  EXPECT_NO_THROW(repository.compact());
}

// Opens the repository under `backend` and compacts it; the number of mutating calls made
// before the compaction began.
std::uint64_t compactUnder(const fs::path& root, test::PowerLossBackend& backend) {
  // Installed before the repository is opened, so the calls made while opening are counted too and
  // can be told apart from those of the compaction.
  sys::Backend* previous = sys::installBackend(&backend);
  std::uint64_t before = 0;
  try {
    // Lives inside the try block so that the handle is closed while the backend is still
    // installed.
    Repository repository(root);
    before = backend.mutatingCalls();
    repository.compact();
  } catch (const StorageError&) {
    // A cut makes the compaction fail with a StorageError, which is expected; the same error with
    // the power on is a real failure.
    EXPECT_TRUE(backend.powerIsOff()) << "compaction failed while the power was on";
  }
  sys::installBackend(previous == &sys::posixBackend() ? nullptr : previous);
  return before;
}

TEST(PackCompactionTest, APowerCutAtAnyCallLeavesTheOldOrTheNewGeneration) {
  test::ScratchDir dir("velto-compact-power");
  const fs::path seeded = dir.path() / "seeded";
  std::map<std::string, std::vector<std::pair<ModelKey, Bytes>>> expected;
  std::string oldPointer;
  {
    Repository repository(seeded);
    test::seedHistory(repository, 34, 3);
    storeOrphans(repository, 10);
    // The orphans added after this give the tested compaction something to drop.
    repository.compact();  // start from a named generation, so both sides have one
    storeOrphans(repository, 10);
    expected = contents(repository);
    oldPointer = test::readFile(seeded / "objects.current");
  }
  std::uint64_t start = 0;
  std::uint64_t total = 0;
  {
    const fs::path root = dir.path() / "calibration";
    // Every run starts from a fresh copy of the same seeded directory, so that call numbers
    // counted in this uncut run also fit the rounds below.
    fs::copy(seeded, root, fs::copy_options::recursive);
    test::PowerLossBackend backend(root, dir.path() / "shadow-calibration");
    start = compactUnder(root, backend);
    ASSERT_FALSE(backend.powerIsOff());
    total = backend.mutatingCalls();
  }
  ASSERT_GT(total, start);
  const test::PowerLossBackend::Loss modes[] = {test::PowerLossBackend::Loss::Prefix,
                                                test::PowerLossBackend::Loss::TornLast,
                                                test::PowerLossBackend::Loss::Subset};
  // Every call of the compaction; under CI a stride through them (more rounds: all of them).
  const std::uint64_t calls = total - start;
  const std::uint64_t rounds =
      std::min<std::uint64_t>(calls, static_cast<std::uint64_t>(test::crashRounds(40)));
  // A fixed seed repeats the same random choices on each run.
  std::mt19937 random(0xC0FFEE);
  bool sawNew = false;
  bool sawOld = false;
  for (std::uint64_t round = 0; round < rounds; ++round) {
    // Spreads the cuts evenly, beginning with the first call after opening. With start 10, 100
    // calls and 40 rounds, the cuts are 11, 13, 16 and so on up to 108. When rounds equals calls,
    // each call is cut once, the last one being total.
    const std::uint64_t cut = start + 1 + round * calls / rounds;
    const auto mode = modes[round % 3];
    SCOPED_TRACE("cut at call " + std::to_string(cut) + " of " + std::to_string(total));
    const fs::path root = dir.path() / ("round-" + std::to_string(round));
    fs::copy(seeded, root, fs::copy_options::recursive);
    test::PowerLossBackend backend(root, dir.path() / ("shadow-" + std::to_string(round)));
    backend.cutPowerAt(cut);
    compactUnder(root, backend);
    // Applied after the handle is closed and before the directory is opened again, so the new
    // handle finds what the loss left on disk.
    backend.losePower(mode, random);
    Repository reopened(root);
    (test::readFile(root / "objects.current") == oldPointer ? sawOld : sawNew) = true;
    // Whichever generation the pointer names, the branches must show the same contents, because
    // compaction changes only how they are stored.
    EXPECT_EQ(contents(reopened), expected);
    EXPECT_NO_THROW(reopened.verifyRepository());
    // The next compaction clears what the cut left behind.
    EXPECT_NO_THROW(reopened.compact());
    EXPECT_EQ(contents(reopened), expected);
    fs::remove_all(root);
    if (HasFatalFailure()) {
      return;
    }
  }
  // The first round cuts at the very first call, so the old pointer has to be seen at least once.
  EXPECT_TRUE(sawOld);
  // One or two rounds may all fall before the pointer is replaced: with two rounds the later cut
  // is only about halfway through. The new generation is therefore demanded from three rounds on.
  EXPECT_TRUE(sawNew || rounds < 3);
}

}  // namespace
}  // namespace velto::zofta
