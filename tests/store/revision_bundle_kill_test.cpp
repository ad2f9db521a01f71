// A bundle import killed at any moment, or cut off by a power loss, leaves the branch where it
// was (or, once the import finished, at the bundle's HEAD), the repository verifiable, and a
// repeated import succeeds.

#include "bundle_test_support.h"
#include "power_loss_backend.h"

#include <velto/store/repository.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace velto::zofta {
namespace {

using test::bundleProject;
namespace fs = std::filesystem;

// The child opens its own Repository and bundle descriptor after the fork, so parent and child
// share no handle. It leaves only through `_exit`, 0 on success and 2 on an exception, which skips
// the destructors of the copied parent stack; otherwise the child would remove the parent's
// scratch directory. The caller must reap the returned pid with `waitpid`.
pid_t startImport(const fs::path& root, const fs::path& bundle) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    try {
      Repository repository(root);
      test::Fd fd(::open(bundle.c_str(), O_RDONLY | O_CLOEXEC));
      repository.importRevisionBundle(bundleProject, fd.get(), "main", {});
    } catch (const std::exception& error) {
      std::fprintf(stderr, "import failed: %s\n", error.what());
      ::_exit(2);
    }
    ::_exit(0);
  }
  return pid;
}

TEST(RevisionBundleKillTest, AKilledImportLeavesTheBranchAsItWas) {
  test::ScratchDir dir("velto-bundle-kill");
  const fs::path base = dir.path() / "base";
  const fs::path bundle = dir.path() / "large.bundle";
  RevisionId baseHead;
  RevisionId newHead;
  {
    Repository source(dir.path() / "source");
    test::seedHistory(source, 41, 4);
    Repository recipient(base);
    // The recipient gets its first history from a bundle of the source, so both hold the same
    // branch and `baseHead`. The later full bundle then extends that HEAD and can be imported as a
    // fast-forward.
    test::importBundle(recipient, dir.path(), test::exportBundle(source, "main"), "main");
    baseHead = recipient.head(bundleProject, "main");
    std::mt19937 random(41);
    for (int commit = 0; commit < 40; ++commit) {
      std::vector<ModelChange> changes;
      for (int i = 0; i < 50; ++i) {
        // Each commit writes 50 keys of its own: commit 2, i 7 gives 10000 + 100 + 7 = 10107.
        // Forty commits add 2000 records with payloads of 200 to 499 bytes, which makes the import
        // long enough to be hit in the middle.
        changes.push_back(
            test::put(10000 + commit * 50 + i, {}, std::string(200 + random() % 300, 'a' + commit % 26)));
      }
      source.commitModel(bundleProject, "main", std::move(changes), test::commitBy(), std::nullopt, false,
                         std::nullopt);
    }
    newHead = source.head(bundleProject, "main");
    test::writeFile(bundle, test::exportBundle(source, "main"));
  }
  // How long one import takes here, to spread the kills over it.
  std::chrono::microseconds duration{};
  {
    const fs::path root = dir.path() / "timed";
    // The handles on `base` are closed by now, and each run works on its own copy, so every import
    // starts from the same state.
    fs::copy(base, root, fs::copy_options::recursive);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = startImport(root, bundle);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A failed import would give a meaningless duration to spread the kills over, so the test
    // stops here.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    duration =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  }
  std::mt19937 random(0xB0D1);
  const int rounds = test::crashRounds(4);
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path root = dir.path() / ("round-" + std::to_string(round));
    fs::copy(base, root, fs::copy_options::recursive);
    const pid_t pid = startImport(root, bundle);
    // The delay runs from 0 to the measured duration, both included: with 5000 microseconds it is
    // `random() % 5001`. The added 1 also keeps the divisor above zero. The seed is fixed, but the
    // delays still vary with the measured time.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % (duration.count() + 1)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that ended before the signal stays a zombie until `waitpid`, so the kill cannot
    // reach another process and the status still tells the two outcomes apart: exited by itself,
    // or ended by SIGKILL.
    const bool finished = WIFEXITED(status);
    if (finished) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    Repository recipient(root);
    const RevisionId head = recipient.head(bundleProject, "main");
    // A killed import may show either HEAD, because the signal can land after the branch was
    // published but before the child exits. Only a child that exited must be at `newHead`.
    EXPECT_TRUE(head == baseHead || head == newHead);
    if (finished) {
      EXPECT_EQ(head, newHead);
    }
    EXPECT_NO_THROW(recipient.verifyRepository());
    test::Fd fd(::open(bundle.c_str(), O_RDONLY | O_CLOEXEC));
    const BundleImportResult again = recipient.importRevisionBundle(bundleProject, fd.get(), "main", {});
    EXPECT_EQ(again.head, newHead);
    // The repeated import depends on what the kill left: nothing to do if the branch had already
    // moved, a fast-forward if it is still at `baseHead`.
    EXPECT_EQ(again.status, head == newHead ? BundleImportStatus::upToDate : BundleImportStatus::fastForward);
    EXPECT_NO_THROW(recipient.verifyRepository());
    fs::remove_all(root);
  }
}

// The import's revision bindings are flushed as one batch before the branch record names the new
// HEAD: whatever a disk keeps after a power cut, a branch never names a revision whose binding
// or records were lost.
TEST(RevisionBundleKillTest, APowerCutDuringAnImportLeavesTheBranchAsItWasOrAtTheBundlesHead) {
  test::ScratchDir dir("velto-bundle-power");
  const fs::path base = dir.path() / "base";
  const fs::path bundle = dir.path() / "incoming.bundle";
  RevisionId baseHead;
  RevisionId newHead;
  {
    Repository source(dir.path() / "source");
    test::seedHistory(source, 43, 4);
    Repository recipient(base);
    test::importBundle(recipient, dir.path(), test::exportBundle(source, "main"), "main");
    baseHead = recipient.head(bundleProject, "main");
    for (int commit = 0; commit < 12; ++commit) {
      source.commitModel(bundleProject, "main", {test::put(20000 + commit, {}, "p" + std::to_string(commit))},
                         test::commitBy(), std::nullopt, false, std::nullopt);
    }
    newHead = source.head(bundleProject, "main");
    test::writeFile(bundle, test::exportBundle(source, "main"));
  }
  // Runs the import under `backend`; true when it was acknowledged.
  const auto importUntilPowerCut = [&](const fs::path& root, test::PowerLossBackend& backend) {
    // The backend goes in before the Repository is opened, so the open is counted and can be cut
    // as well. The handle is destroyed at the end of the try block, before the previous backend
    // returns.
    sys::Backend* previous = sys::installBackend(&backend);
    bool acknowledged = false;
    try {
      Repository recipient(root);
      test::Fd fd(::open(bundle.c_str(), O_RDONLY | O_CLOEXEC));
      recipient.importRevisionBundle(bundleProject, fd.get(), "main", {});
      acknowledged = true;
    } catch (const StorageError&) {
      // A StorageError is expected only as the result of the cut; one raised while the power is on
      // is a real import failure.
      EXPECT_TRUE(backend.powerIsOff()) << "the import failed while the power was on";
    }
    sys::installBackend(previous == &sys::posixBackend() ? nullptr : previous);
    return acknowledged;
  };
  std::uint64_t totalCalls = 0;
  {
    const fs::path root = dir.path() / "calibration";
    fs::copy(base, root, fs::copy_options::recursive);
    test::PowerLossBackend backend(root, dir.path() / "calibration-shadow");
    ASSERT_TRUE(importUntilPowerCut(root, backend));
    // This uncut run counts the mutating calls of an open plus import, which bounds the cut points
    // below.
    totalCalls = backend.mutatingCalls();
  }
  std::mt19937 random(0xB0D2);
  const test::PowerLossBackend::Loss modes[] = {test::PowerLossBackend::Loss::Prefix,
                                                test::PowerLossBackend::Loss::Subset,
                                                test::PowerLossBackend::Loss::TornLast};
  const int rounds = test::crashRounds(12);
  for (int round = 0; round < rounds; ++round) {
    // Cut points are numbered from 1: with 30 calls and a random value of 64, the cut is at 1 + 64
    // % 30 = 5.
    const std::uint64_t cut = 1 + random() % totalCalls;
    SCOPED_TRACE("round " + std::to_string(round) + ", cut at call " + std::to_string(cut) + " of " +
                 std::to_string(totalCalls));
    const fs::path root = dir.path() / ("power-" + std::to_string(round));
    fs::copy(base, root, fs::copy_options::recursive);
    test::PowerLossBackend backend(root, dir.path() / ("shadow-" + std::to_string(round)));
    backend.cutPowerAt(cut);
    const bool acknowledged = importUntilPowerCut(root, backend);
    // The loss is applied after the import's handle is closed and the backend removed, so the
    // reopen below sees only what the chosen mode left. Modes rotate by round: 0 is Prefix, 1
    // Subset, 2 TornLast, 3 Prefix again.
    backend.losePower(modes[round % 3], random);
    try {
      Repository recipient(root);
      const RevisionId head = recipient.head(bundleProject, "main");
      EXPECT_TRUE(head == baseHead || head == newHead);
      if (acknowledged) {
        EXPECT_EQ(head, newHead);
      }
      EXPECT_NO_THROW(recipient.verifyRepository());
      test::Fd fd(::open(bundle.c_str(), O_RDONLY | O_CLOEXEC));
      EXPECT_EQ(recipient.importRevisionBundle(bundleProject, fd.get(), "main", {}).head, newHead);
      EXPECT_NO_THROW(recipient.verifyRepository());
    } catch (const StorageError& error) {
      // Of unflushed pack appends a disk may keep a later one and lose an earlier one; the open
      // then refuses to cut a damaged record that a valid one follows. Only unacknowledged
      // appends can be behind that damage.
      EXPECT_EQ(modes[round % 3], test::PowerLossBackend::Loss::Subset) << error.what();
      EXPECT_FALSE(acknowledged) << error.what();
      EXPECT_NE(std::string(error.what()).find("refusing automatic repair"), std::string::npos)
          << error.what();
    }
    fs::remove_all(root);
  }
}

}  // namespace
}  // namespace velto::zofta
