#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace velto::test {

// The project's source root (VELTO_SOURCE_DIR in the environment wins).
std::filesystem::path sourceRoot();

// The shared test networks (../shared/networks from the project root, or
// VELTO_SHARED_DIR/networks). Empty when the folder is absent.
std::filesystem::path sharedNetworksDir();

// The path of one shared network file. Called in a test (its body, SetUp or TearDown) where the
// folder is absent, it ends the test there: skipped with the reason on a developer's machine (a
// fresh clone has no ../shared beside it), failed under CI, where the networks are given. Called in
// a suite's SetUpTestSuite it ends that, but GoogleTest still runs the suite's tests: a fixture that
// reads its networks there asks again in SetUp (VELTO_REQUIRE_SHARED_NETWORKS).
std::filesystem::path sharedNetwork(const std::string& fileName);

// Ends the current test as sharedNetwork does where the shared networks are absent.
void requireSharedNetworks();

// tests/reference, where the reference engine's node_modules are installed.
// Empty when epanet-js is not installed there.
std::filesystem::path referenceEngineDir();

// Where the tests keep the screenshots they take, for whoever looks into a failure:
// <build folder>/test-screenshots/<group>, made when missing. Each run writes over the last one's,
// so they never pile up, and nothing lands in the source tree.
std::filesystem::path screenshotDir(const std::string& group);

// True when CI=true: then a missing test input is a failure, never a skip.
bool runningUnderCi();

// The rounds a randomised, differential or crash test takes: `ciRounds`, the bounded
// number CI runs, times VELTO_TEST_ROUNDS when that is set to a whole number above 1
// (VELTO_TEST_ROUNDS=10 for a longer run; ctest lists parameterised rounds when the
// tests are built, so rebuild with it set to see them there).
int testRounds(int ciRounds);

// A fresh, empty scratch directory under the system temporary folder, removed with everything in
// it (folders left without write permission too) when the object goes; a test that crashes leaves
// it behind. Its path is taken from a named object only, so that a temporary cannot hand out the
// path of a folder already removed.
class ScratchDir {
public:
  explicit ScratchDir(const std::string& prefix);
  ~ScratchDir();
  ScratchDir(ScratchDir&& other) noexcept;
  ScratchDir& operator=(ScratchDir&& other) noexcept;
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const& { return path_; }
  const std::filesystem::path& path() const&& = delete;
  std::filesystem::path operator/(const std::filesystem::path& child) const& { return path_ / child; }
  std::filesystem::path operator/(const std::filesystem::path& child) const&& = delete;
  std::string string() const& { return path_.string(); }
  std::string string() const&& = delete;

  // Hands the folder over: it is no longer removed here (one that lives as long as the process
  // and is removed at its exit).
  std::filesystem::path release() &&;

private:
  void remove() noexcept;
  std::filesystem::path path_;
};

ScratchDir makeScratchDir(const std::string& prefix);

}  // namespace velto::test

// Skips the current test with a clear message on a developer's machine and fails
// it under CI when the shared networks are absent (see requireSharedNetworks).
#define VELTO_REQUIRE_SHARED_NETWORKS() ::velto::test::requireSharedNetworks()

// The same for the reference engine (epanet-js installed by scripts/test.sh).
#define VELTO_REQUIRE_REFERENCE_ENGINE()                                                               \
  do {                                                                                                 \
    if (::velto::test::referenceEngineDir().empty()) {                                                 \
      if (::velto::test::runningUnderCi()) {                                                           \
        FAIL() << "reference engine not installed (run scripts/test.sh or npm ci in tests/reference)"; \
      }                                                                                                \
      GTEST_SKIP() << "reference engine not installed (npm ci in tests/reference); skipped";           \
    }                                                                                                  \
  } while (false)

// Skips the current test on a developer's machine that lacks something it needs (`condition`
// false) and fails it under CI, where scripts/test.sh installs everything the tests need.
#define VELTO_REQUIRE(condition, why)        \
  do {                                       \
    if (!(condition)) {                      \
      if (::velto::test::runningUnderCi()) { \
        FAIL() << why;                       \
      }                                      \
      GTEST_SKIP() << why << "; skipped";    \
    }                                        \
  } while (false)
