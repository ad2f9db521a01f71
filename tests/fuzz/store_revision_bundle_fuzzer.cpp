// Imports the input as a revision bundle into an empty repository, read from a memory-backed
// file. A refusal must name a fault of the bundle (or a limit), never the local store's
// corruption or an internal fault; an accepted bundle must leave a repository that verifies.

#include <velto/store/repository.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace velto::zofta;

// The project of the committed seed bundles.
const ProjectId project = *ProjectId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000c1");

struct FuzzTarget {
  std::filesystem::path root;
  std::unique_ptr<Repository> repository;
  int bundleFd = -1;

  FuzzTarget() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velto-bundle-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::abort();
    }
    root = std::filesystem::path(pattern) / "repo";
    bundleFd = ::memfd_create("velto-bundle", MFD_CLOEXEC);
    if (bundleFd < 0) {
      std::abort();
    }
    reset();
  }
  void reset() {
    repository.reset();
    std::filesystem::remove_all(root);
    repository = std::make_unique<Repository>(root);
  }
};

FuzzTarget& target() {
  static FuzzTarget instance;
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzTarget& t = target();
  if (::ftruncate(t.bundleFd, 0) != 0 ||
      (size != 0 && ::pwrite(t.bundleFd, data, size, 0) != static_cast<ssize_t>(size))) {
    std::abort();
  }
  try {
    t.repository->importRevisionBundle(project, t.bundleFd, "main", {});
  } catch (const StorageError& error) {
    if (error.kind() == StorageErrorKind::Corruption || error.kind() == StorageErrorKind::Internal ||
        std::string(error.what()).empty()) {
      std::abort();
    }
    return 0;
  }
  t.repository->verifyRepository();
  // Every input starts from the empty repository.
  t.reset();
  return 0;
}
