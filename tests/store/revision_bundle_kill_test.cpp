// A bundle import killed at any moment leaves the branch where it was (or, once the import
// finished, at the bundle's HEAD), the repository verifiable, and a repeated import succeeds.

#include "bundle_test_support.h"

#include <velto/store/repository.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace velto::zofta {
namespace {

using test::bundleProject;
namespace fs = std::filesystem;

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
    test::importBundle(recipient, dir.path(), test::exportBundle(source, "main"), "main");
    baseHead = recipient.head(bundleProject, "main");
    std::mt19937 random(41);
    for (int commit = 0; commit < 40; ++commit) {
      std::vector<ModelChange> changes;
      for (int i = 0; i < 50; ++i) {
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
    fs::copy(base, root, fs::copy_options::recursive);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = startImport(root, bundle);
    int status = 0;
    ::waitpid(pid, &status, 0);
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
    std::this_thread::sleep_for(std::chrono::microseconds(random() % (duration.count() + 1)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const bool finished = WIFEXITED(status);
    if (finished) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    Repository recipient(root);
    const RevisionId head = recipient.head(bundleProject, "main");
    EXPECT_TRUE(head == baseHead || head == newHead);
    if (finished) {
      EXPECT_EQ(head, newHead);
    }
    EXPECT_NO_THROW(recipient.verifyRepository());
    test::Fd fd(::open(bundle.c_str(), O_RDONLY | O_CLOEXEC));
    const BundleImportResult again = recipient.importRevisionBundle(bundleProject, fd.get(), "main", {});
    EXPECT_EQ(again.head, newHead);
    EXPECT_EQ(again.status, head == newHead ? BundleImportStatus::upToDate : BundleImportStatus::fastForward);
    EXPECT_NO_THROW(recipient.verifyRepository());
    fs::remove_all(root);
  }
}

}  // namespace
}  // namespace velto::zofta
