#include "test_paths.h"

#include <cstdlib>
#include <random>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace velto::test {
namespace fs = std::filesystem;

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

}  // namespace

fs::path sourceRoot() {
  const std::string fromEnvironment = environment("VELTO_SOURCE_DIR");
  return fs::path(fromEnvironment.empty() ? std::string(VELTO_SOURCE_DIR) : fromEnvironment);
}

fs::path sharedNetworksDir() {
  const std::string sharedDir = environment("VELTO_SHARED_DIR");
  const fs::path candidate = sharedDir.empty() ? sourceRoot().parent_path() / "shared" / "networks"
                                               : fs::path(sharedDir) / "networks";
  std::error_code error;
  if (fs::is_directory(candidate, error)) {
    return fs::canonical(candidate, error);
  }
  return {};
}

// The skip or failure is recorded, then the test is left by the exception GoogleTest takes for an
// assertion already reported: it ends the test where it stands, as a fatal assertion would, from
// however deep a helper it is called.
void requireSharedNetworks() {
  if (!sharedNetworksDir().empty()) {
    return;
  }
  const std::string where = environment("VELTO_SHARED_DIR").empty()
                                ? (sourceRoot().parent_path() / "shared" / "networks").string()
                                : (fs::path(environment("VELTO_SHARED_DIR")) / "networks").string();
  const std::string why = "shared test networks not found (expected " + where + ")";
  const bool ci = runningUnderCi();
  if (ci) {
    [&] { FAIL() << why; }();
  } else {
    [&] { GTEST_SKIP() << why << "; skipped"; }();
  }
  throw ::testing::AssertionException(::testing::TestPartResult(
      ci ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip, __FILE__, __LINE__,
      why.c_str()));
}

fs::path sharedNetwork(const std::string& fileName) {
  requireSharedNetworks();
  return sharedNetworksDir() / fileName;
}

fs::path referenceEngineDir() {
  const fs::path dir = sourceRoot() / "tests" / "reference";
  std::error_code error;
  if (fs::exists(dir / "node_modules" / "epanet-js" / "package.json", error)) {
    return dir;
  }
  return {};
}

fs::path screenshotDir(const std::string& group) {
  const fs::path dir = fs::path(VELTO_BINARY_DIR) / "test-screenshots" / group;
  fs::create_directories(dir);
  return dir;
}

bool runningUnderCi() {
  const std::string ci = environment("CI");
  return ci == "true" || ci == "1";
}

int testRounds(int ciRounds) {
  const std::string text = environment("VELTO_TEST_ROUNDS");
  char* end = nullptr;
  const long factor = text.empty() ? 1 : std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || factor < 1 || factor > 1000) {
    return ciRounds;
  }
  return static_cast<int>(ciRounds * factor);
}

namespace {

fs::path createScratchFolder(const std::string& prefix) {
  std::random_device device;
  std::mt19937_64 generator(device());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path dir = fs::temp_directory_path() / (prefix + "-" + std::to_string(generator()));
    std::error_code error;
    if (fs::create_directories(dir, error)) {
      return dir;
    }
  }
  throw std::runtime_error("cannot create a scratch directory under " + fs::temp_directory_path().string());
}

}  // namespace

ScratchDir::ScratchDir(const std::string& prefix) : path_(createScratchFolder(prefix)) {}

ScratchDir::~ScratchDir() {
  remove();
}

ScratchDir::ScratchDir(ScratchDir&& other) noexcept : path_(std::exchange(other.path_, fs::path())) {}

ScratchDir& ScratchDir::operator=(ScratchDir&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::exchange(other.path_, fs::path());
  }
  return *this;
}

fs::path ScratchDir::release() && {
  return std::exchange(path_, fs::path());
}

void ScratchDir::remove() noexcept {
  if (path_.empty()) {
    return;
  }
  std::error_code error;
  if (fs::remove_all(path_, error) == static_cast<std::uintmax_t>(-1) || error) {
    // Tests of unreadable or unwritable folders leave some behind: give the owner its rights back
    // on every folder and try again.
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it =
             fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
      }
    }
    fs::remove_all(path_, ignored);
  }
  path_.clear();
}

ScratchDir makeScratchDir(const std::string& prefix) {
  return ScratchDir(prefix);
}

}  // namespace velto::test
