#include "test_paths.h"

#include <gtest/gtest-spi.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <utility>

namespace {

class ScopedEnvironment {
public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      old_ = old;
    }
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(TestPaths, FindsTheSharedNetworks) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  EXPECT_TRUE(std::filesystem::is_regular_file(velto::test::sharedNetwork("Net1.inp")));
}

TEST(TestPaths, SharedDirectoryOverrideAndAbsence) {
  const auto scratch = velto::test::makeScratchDir("velto-paths");
  {
    ScopedEnvironment shared("VELTO_SHARED_DIR", scratch.string());
    EXPECT_TRUE(velto::test::sharedNetworksDir().empty());
    std::filesystem::create_directories(scratch / "networks");
    std::ofstream(scratch / "networks" / "x.inp") << "[END]\n";
    EXPECT_EQ(velto::test::sharedNetwork("x.inp"),
              std::filesystem::canonical(scratch / "networks" / "x.inp"));
  }
}

// Where the shared networks are absent, asking for one ends the test where it stands: skipped with
// the folder it looked in on a developer's machine, failed under CI. What it records is caught here
// rather than given to this test.
TEST(TestPaths, AnAbsentNetworkEndsTheTestSkippedOrFailedUnderCi) {
  const auto scratch = velto::test::makeScratchDir("velto-paths");
  const std::string absent = (scratch / "absent").string();
  ScopedEnvironment shared("VELTO_SHARED_DIR", absent);
  for (const char* ci : {"", "true"}) {
    SCOPED_TRACE(std::string("CI=") + ci);
    ScopedEnvironment flag("CI", ci);
    ::testing::TestPartResultArray recorded;
    bool ended = false;
    bool went_on = false;
    {
      const ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &recorded);
      try {
        velto::test::sharedNetwork("Net1.inp");
        went_on = true;
      } catch (const ::testing::AssertionException&) {
        ended = true;
      }
    }
    EXPECT_TRUE(ended);
    EXPECT_FALSE(went_on);
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded.GetTestPartResult(0).type(),
              *ci == '\0' ? ::testing::TestPartResult::kSkip : ::testing::TestPartResult::kFatalFailure);
    EXPECT_NE(std::string(recorded.GetTestPartResult(0).message()).find(absent + "/networks"),
              std::string::npos)
        << recorded.GetTestPartResult(0).message();
  }
  EXPECT_FALSE(std::filesystem::exists(absent));
}

// The folder lives as long as its owner and goes with everything in it, a folder without write
// permission included; a moved-from or released owner removes nothing.
TEST(TestPaths, ScratchFoldersAreRemovedWithTheirOwner) {
  namespace fs = std::filesystem;
  fs::path removed;
  fs::path kept;
  {
    velto::test::ScratchDir first = velto::test::makeScratchDir("velto-scratch");
    removed = first.path();
    ASSERT_TRUE(fs::is_directory(removed));
    EXPECT_TRUE(fs::is_empty(removed));
    fs::create_directories(first / "locked" / "inner");
    std::ofstream(first / "locked" / "inner" / "file") << "x";
    fs::permissions(first / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const velto::test::ScratchDir second = std::move(first);
    EXPECT_EQ(second.path(), removed);
    velto::test::ScratchDir third("velto-scratch");
    EXPECT_NE(third.path(), removed);
    kept = std::move(third).release();
  }
  EXPECT_FALSE(fs::exists(removed));
  EXPECT_TRUE(fs::is_directory(kept));
  fs::remove_all(kept);
}

TEST(TestPaths, CiFlag) {
  {
    ScopedEnvironment ci("CI", "true");
    EXPECT_TRUE(velto::test::runningUnderCi());
  }
  {
    ScopedEnvironment ci("CI", "");
    EXPECT_FALSE(velto::test::runningUnderCi());
  }
}

// CI takes the bounded rounds; a whole factor above 1 multiplies them, anything else is ignored.
TEST(TestPaths, RoundsGrowOnlyByAWholeFactor) {
  const std::pair<const char*, int> cases[] = {{"", 20},   {"1", 20},  {"10", 200},  {"0", 20},
                                               {"-3", 20}, {"2x", 20}, {"many", 20}, {"100000", 20}};
  for (const auto& [value, rounds] : cases) {
    ScopedEnvironment factor("VELTO_TEST_ROUNDS", value);
    EXPECT_EQ(velto::test::testRounds(20), rounds) << "VELTO_TEST_ROUNDS=" << value;
  }
}

}  // namespace
