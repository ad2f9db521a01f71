// Speed of history navigation: the checkpoint plan that shows a revision 20,000 changed keys back
// over a draft's HEAD, its navigation (plan, candidate file and meta record publication, every
// flush included), and action history pages of a branch of 10,000 revisions, at its HEAD and
// deep down the path, beside the reads of the branch's revision bindings alone.

#include "draft_bench_support.h"

#include <velto/store/project_service.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace velto::zofta;
namespace fs = std::filesystem;

constexpr std::uint32_t changedKeys = 20000;

const CommitMetadata author{*UuidV7::parse("0190f5a7-3b2c-7d4e-8f01-0000000000aa"), "Engineer", "bench"};

std::vector<ModelChange> changeSet(std::uint32_t count) {
  std::vector<ModelChange> changes;
  for (std::uint32_t i = 1; i <= count; ++i) {
    ModelKey key{};
    key[0] = 0x30;
    std::memcpy(key.data() + 12, &i, 4);
    changes.push_back(ModelChange{key, ModelRecord{3, {}, Bytes(300, static_cast<std::uint8_t>(i))}});
  }
  return changes;
}

// A branch whose HEAD differs from its first revision in 20,000 keys, and a leased clean draft on it.
struct CheckpointRoot {
  explicit CheckpointRoot(const fs::path& root)
      : service(std::make_unique<ProjectService>(root, 4, velto::zofta::bench::stoppedClock())) {
    service->configureRepositoryRole(RepositoryRole::Private);
    projectId = service->createUnbornProject("network").id;
    const std::string branchId = service->branchId(projectId, "main")->toString();
    first = service->commitModel(projectId, "main", changeSet(1), author, std::nullopt);
    head = service->commitModel(projectId, "main", changeSet(changedKeys + 1), author, first);
    draftId = service->createWorkingCopyForBranch(projectId, branchId, head, session).draftId;
    const WorkingCopyLease lease = service->acquireWorkingCopyLease(draftId, session, 120);
    token = lease.token;
    generation = lease.generation;
  }

  std::unique_ptr<ProjectService> service;
  std::string projectId;
  RevisionId first;
  RevisionId head;
  std::string session = UuidV7::generate().toString();
  std::string draftId;
  std::string token;
  std::uint64_t generation = 0;
};

void BM_CheckpointPlan20000Keys(benchmark::State& state) {
  const fs::path dir = velto::zofta::bench::scratchDirectory("checkpoint-bench-plan");
  {
    CheckpointRoot root(dir / "db");
    for (auto _ : state) {
      const HistoryCheckpointPlan plan =
          root.service->planHistoryCheckpoint(root.draftId, root.first, root.generation);
      if (plan.changes.size() != changedKeys) {
        state.SkipWithError("the plan does not hold every changed key");
        break;
      }
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_CheckpointPlan20000Keys)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CheckpointNavigation20000Keys(benchmark::State& state) {
  const fs::path dir = velto::zofta::bench::scratchDirectory("checkpoint-bench-navigate");
  {
    CheckpointRoot root(dir / "db");
    for (auto _ : state) {
      const WorkingCopyInfo moved =
          root.service->navigateHistoryCheckpoint(UuidV7::generate().toString(), root.draftId, root.session,
                                                  root.token, root.generation, root.head, root.first);
      root.generation = moved.generation;
      if (moved.changes.size() != changedKeys) {
        state.SkipWithError("the navigation does not publish every changed key");
        break;
      }
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_CheckpointNavigation20000Keys)->Unit(benchmark::kMillisecond)->UseRealTime();

// A branch of 10,000 revisions; the newest 20 made by local commits of three archived actions.
struct LongBranch {
  explicit LongBranch(const fs::path& root)
      : service(std::make_unique<ProjectService>(root, 4, velto::zofta::bench::stoppedClock())) {
    service->configureRepositoryRole(RepositoryRole::Private);
    projectId = service->createUnbornProject("network").id;
    const std::string branchId = service->branchId(projectId, "main")->toString();
    std::optional<RevisionId> head;
    for (std::uint32_t i = 1; i <= revisions - archived; ++i) {
      head = service->commitModel(projectId, "main", changeSet(i % 50 + 1), author, head);
      if (i == 10) {
        deep = head;
      }
    }
    const std::string session = UuidV7::generate().toString();
    for (std::uint32_t i = 0; i < archived; ++i) {
      const std::string draftId =
          service->createWorkingCopyForBranch(projectId, branchId, head, session).draftId;
      const WorkingCopyLease lease = service->acquireWorkingCopyLease(draftId, session, 120);
      const std::vector<Bytes> frames = {velto::zofta::bench::editFrame(200),
                                         velto::zofta::bench::editFrame(200),
                                         velto::zofta::bench::editFrame(200)};
      const WorkingCopyInfo saved = service->saveWorkingCopyTransactions(
          draftId, session, lease.token, lease.generation, changeSet(i % 7 + 1), frames, std::nullopt);
      const LocalCommitInfo info = service->commitWorkingCopy(UuidV7::generate().toString(), draftId, session,
                                                              lease.token, saved.generation, head, author);
      head = RevisionId::parse(info.revision);
    }
  }

  // A new service: with `forgetPaths` the project's file of proven path links is removed too, so
  // that nothing of the path is known.
  void restart(bool forgetPaths) {
    const fs::path root = service->root();
    service.reset();
    if (forgetPaths) {
      for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().filename() == "action-paths.index") {
          fs::remove(entry.path());
          break;
        }
      }
    }
    service = std::make_unique<ProjectService>(root, 4, velto::zofta::bench::stoppedClock());
  }

  static constexpr std::uint32_t revisions = 10000;
  static constexpr std::uint32_t archived = 20;
  std::unique_ptr<ProjectService> service;
  std::string projectId;
  std::optional<RevisionId> deep;  // ten revisions above the root
};

void BM_ActionHistoryPage10000Revisions(benchmark::State& state) {
  const fs::path dir = velto::zofta::bench::scratchDirectory("checkpoint-bench-pages");
  {
    LongBranch branch(dir / "db");
    const std::optional<RevisionId> after = state.range(0) == 0 ? std::nullopt : branch.deep;
    const auto page = [&] {
      return branch.service->branchActionHistory(branch.projectId, "main", 10, after, std::nullopt, 0,
                                                 std::nullopt);
    };
    if (state.range(0) == 2) {
      page();  // a client paging down has walked the path once already
    }
    for (auto _ : state) {
      if (state.range(0) == 1 || state.range(0) == 3) {
        state.PauseTiming();
        branch.restart(state.range(0) == 3);
        state.ResumeTiming();
      }
      if (page().commits.empty()) {
        state.SkipWithError("the page is empty");
        break;
      }
    }
  }
  fs::remove_all(dir);
}
// 0: the newest page; the page after a cursor ten revisions above the root, 1: first of a new
// service (the path links proven before it on disk), 2: once the path above the cursor has been
// walked, 3: first of a new service that finds no proven links.
BENCHMARK(BM_ActionHistoryPage10000Revisions)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The floor of a page whose walk reads the whole path: every revision binding of the branch read
// as the resolver reads one (opened by name in its directory, one positioned read, closed), and
// nothing else.
void BM_FloorBindingsOf10000Revisions(benchmark::State& state) {
  const fs::path dir = velto::zofta::bench::scratchDirectory("checkpoint-bench-bindings");
  {
    LongBranch branch(dir / "db");
    branch.restart(false);
    fs::path ids;
    for (const auto& entry : fs::recursive_directory_iterator(branch.service->root())) {
      if (entry.path().filename() == "ids" && entry.path().parent_path().filename() == "revision-v2") {
        ids = entry.path();
        break;
      }
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(ids)) {
      names.push_back(entry.path().filename().string());
    }
    const int directory = ::open(ids.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::array<char, 69> binding{};
    for (auto _ : state) {
      std::size_t read = 0;
      for (const std::string& name : names) {
        const int fd = ::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        read += fd >= 0 && ::pread(fd, binding.data(), binding.size(), 0) == 68 ? 1 : 0;
        ::close(fd);
      }
      if (read < LongBranch::revisions) {
        state.SkipWithError("a binding was not read");
        break;
      }
    }
    ::close(directory);
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_FloorBindingsOf10000Revisions)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
