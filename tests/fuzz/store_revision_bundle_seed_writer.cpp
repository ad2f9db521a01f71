// Writes the seed corpus of the revision bundle fuzzer into the directory given: full bundles of
// a model branch, a raw branch and a fork, and an incremental one (run once; the files are
// committed).

#include <velto/store/repository.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace velto::zofta;

namespace {

const ProjectId project = *ProjectId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000c1");
const CommitMetadata commit{*UuidV7::parse("0190f5a7-3b2c-7d4e-8f01-0000000000aa"), "Ann", "seed"};

ModelChange put(std::uint8_t n, std::vector<std::uint8_t> references) {
  ModelRecord record;
  record.kind = 1;
  for (std::uint8_t r : references) {
    ModelKey key{};
    key[0] = 0x42;
    key[15] = r;
    record.references.push_back(key);
  }
  record.payload = {'p', n};
  ModelKey key{};
  key[0] = 0x42;
  key[15] = n;
  return {key, record};
}

void save(Repository& repository, const std::filesystem::path& path, const std::string& branch,
          const std::optional<RevisionId>& base) {
  std::filesystem::remove(path);
  if (base) {
    repository.exportIncrementalRevisionBundle(project, branch, *base, path, {});
  } else {
    repository.exportRevisionBundle(project, branch, path, {});
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "velto-bundle-seed-writer";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(out);
  {
    Repository repository(root);
    repository.createUnbornBranch(project, "main", std::nullopt, {});
    repository.commitModel(project, "main", {put(1, {}), put(2, {1})}, commit, std::nullopt, false,
                           std::nullopt);
    const RevisionId base = repository.head(project, "main");
    repository.commitModel(project, "main", {put(3, {1, 2})}, commit, std::nullopt, false, std::nullopt);
    repository.createBranch(project, "side", "main");
    repository.commitModel(project, "side", {put(4, {3})}, commit, std::nullopt, false, std::nullopt);
    repository.createUnbornBranch(project, "raw", std::nullopt, {});
    repository.commit(project, "raw", {{ModelKey{1}, Bytes{'r'}}}, commit, std::nullopt);
    save(repository, out / "full-model", "main", std::nullopt);
    save(repository, out / "full-fork", "side", std::nullopt);
    save(repository, out / "full-raw", "raw", std::nullopt);
    save(repository, out / "incremental", "main", base);
  }
  std::filesystem::remove_all(root);
  return 0;
}
