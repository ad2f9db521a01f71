// Speed of the project service: starting on a root of 200 projects (repositories open lazily),
// listing them, and the cost of the service's gate on a commit: the same single-record model
// commit on a bare `Repository`, through `withRepository` and through `commitModel`.

#include <velto/store/project_service.h>

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace velto::zofta;
namespace fs = std::filesystem;

const CommitMetadata author{*UuidV7::parse("0190f5a7-3b2c-7d4e-8f01-0000000000aa"), "Engineer", "bench"};

fs::path scratchDirectory(const char* name) {
  std::string pattern =
      (fs::temp_directory_path() / (std::string("velto-project-bench-") + name + "-XXXXXX")).string();
  return fs::path(::mkdtemp(pattern.data()));
}

// A root with `count` projects, each with a first revision on "main"; made once per process.
const fs::path& rootWithProjects(int count) {
  static const fs::path root = [count] {
    const fs::path path = scratchDirectory("catalogue") / "db";
    ProjectService service(path, 4);
    for (int i = 0; i < count; ++i) {
      service.createProject("network " + std::to_string(i), author);
    }
    return path;
  }();
  return root;
}

void BM_ServiceStartOn200Projects(benchmark::State& state) {
  const fs::path& root = rootWithProjects(200);
  for (auto _ : state) {
    ProjectService service(root, 4);
    benchmark::DoNotOptimize(service.repositoryId());
  }
}
BENCHMARK(BM_ServiceStartOn200Projects)->Unit(benchmark::kMillisecond);

void BM_ListProjects(benchmark::State& state) {
  ProjectService service(rootWithProjects(200), 4);
  for (auto _ : state) {
    benchmark::DoNotOptimize(service.listProjects());
  }
}
BENCHMARK(BM_ListProjects)->Unit(benchmark::kMicrosecond);

// One model change of about 300 bytes under a key that changes with the serial.
std::vector<ModelChange> oneChange(std::uint64_t serial) {
  ModelKey key{};
  key[0] = 1;
  key[15] = static_cast<std::uint8_t>(serial % 200);
  Bytes payload(300, static_cast<std::uint8_t>(serial));
  payload[0] = static_cast<std::uint8_t>(serial >> 8);
  return {ModelChange{key, ModelRecord{7, {}, std::move(payload)}}};
}

enum class Path { Bare, WithRepository, CommitModel };

void commitBenchmark(benchmark::State& state, Path path) {
  const fs::path directory = scratchDirectory("commit");
  ProjectService service(directory / "db", 4);
  const ProjectInfo info = service.createProject("bench", author);
  const ProjectId project = *ProjectId::parse(info.id);
  std::unique_ptr<Repository> bare;
  if (path == Path::Bare) {
    // Stands alone: the service's cached handle is never opened.
    bare = std::make_unique<Repository>(directory / "db" / "projects" / info.id / "repository");
  }
  std::uint64_t serial = 0;
  for (auto _ : state) {
    switch (path) {
      case Path::Bare:
        bare->commitModel(project, "main", oneChange(++serial), author, std::nullopt, false, std::nullopt);
        break;
      case Path::WithRepository:
        service.withRepository(info.id, [&](Repository& repository) {
          return repository.commitModel(project, "main", oneChange(++serial), author, std::nullopt, false,
                                        std::nullopt);
        });
        break;
      case Path::CommitModel:
        service.commitModel(info.id, "main", oneChange(++serial), author, std::nullopt);
        break;
    }
  }
  bare.reset();
  std::error_code ignored;
  fs::remove_all(directory, ignored);
}

void BM_CommitBareRepository(benchmark::State& state) {
  commitBenchmark(state, Path::Bare);
}
void BM_CommitThroughWithRepository(benchmark::State& state) {
  commitBenchmark(state, Path::WithRepository);
}
void BM_CommitThroughServiceCommitModel(benchmark::State& state) {
  commitBenchmark(state, Path::CommitModel);
}
// The gate alone (lookup, slot, operation mutex, cached handle) around an empty function.
void BM_WithRepositoryGateOnly(benchmark::State& state) {
  const fs::path directory = scratchDirectory("gate");
  ProjectService service(directory / "db", 4);
  const std::string id = service.createUnbornProject("gate").id;
  for (auto _ : state) {
    service.withRepository(id, [](Repository& repository) { benchmark::DoNotOptimize(&repository); });
  }
  std::error_code ignored;
  fs::remove_all(directory, ignored);
}
BENCHMARK(BM_WithRepositoryGateOnly)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_CommitBareRepository)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_CommitThroughWithRepository)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_CommitThroughServiceCommitModel)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
