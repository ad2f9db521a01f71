// Speed of local commits: committing a draft of 10,000 changes of about 300 bytes and 1,000
// journal events exactly once (revision index entry, pending record, repository commit, outcome,
// draft rebase, every flush included) beside the same changes committed straight through
// `Repository::commitModel` and the writing of its two record files alone; and the start-up of a
// root holding 1,000 settled local commit records and 100 drafts.

#include "local_commit_records.h"
#include "working_copy_files.h"

#include "draft_bench_support.h"

#include <velto/store/project_service.h>
#include <velto/store/zofta_crypto.h>

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace velto::zofta;
namespace fs = std::filesystem;

// Builds drafts and records of fixed sizes and times what a local commit costs as a whole, what
// the plain repository commit inside it costs, and what its record files cost. changeSet supplies
// the records, and BenchRoot owns a service with one project and turns changes and events into a
// leased draft ready to commit. A draft's generation passes from call to call: the lease gives the
// first, each save returns the next, and the commit takes the last. The start-up run writes its
// settled records straight to the root's files and then times opening that root.
constexpr int commitChanges = 10000;
constexpr int commitEvents = 1000;

fs::path scratchDirectory(const char* name) {
  return bench::scratchDirectory(std::string("local-commit-bench-") + name);
}

using bench::editFrame;
using bench::stoppedClock;

// Changes of keys `round`/1..count, each record 300 bytes.
std::vector<ModelChange> changeSet(std::uint32_t round, int count) {
  std::vector<ModelChange> changes;
  for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(count); ++i) {
    ModelKey key{};
    key[0] = 0x20;
    std::memcpy(key.data() + 8, &round, 4);
    key[12] = static_cast<std::uint8_t>(i >> 24);
    key[13] = static_cast<std::uint8_t>(i >> 16);
    key[14] = static_cast<std::uint8_t>(i >> 8);
    key[15] = static_cast<std::uint8_t>(i);
    // The fill byte wraps at 256: number 300 of round 2 is filled with 302 - 256 = 46.
    changes.push_back(ModelChange{key, ModelRecord{3, {}, Bytes(300, static_cast<std::uint8_t>(i + round))}});
  }
  return changes;
}

const CommitMetadata author{*UuidV7::parse("0190f5a7-3b2c-7d4e-8f01-0000000000aa"), "Engineer", "bench"};

struct BenchRoot {
  explicit BenchRoot(const fs::path& root)
      : service(std::make_unique<ProjectService>(root, 4, stoppedClock())) {
    service->configureRepositoryRole(RepositoryRole::Private);
    projectId = service->createUnbornProject("network").id;
    branchId = service->branchId(projectId, "main")->toString();
  }

  // A leased draft on the current head with `changes` and `events` saved; the arguments of its
  // commit.
  struct Saved {
    std::string draftId;
    std::string token;
    std::uint64_t generation = 0;
    std::optional<RevisionId> head;
  };
  Saved saveDraft(const std::vector<ModelChange>& changes, int events) {
    Saved saved;
    // Read anew for each draft, so a draft saved after a commit starts from the revision that
    // commit made. It may be empty, and is passed on as it is.
    saved.head = service->optionalHead(projectId, "main");
    saved.draftId = service->createWorkingCopyForBranch(projectId, branchId, saved.head, session).draftId;
    const WorkingCopyLease lease = service->acquireWorkingCopyLease(saved.draftId, session, 120);
    saved.token = lease.token;
    // The changes go in first, under the lease's generation. Each save returns a new generation
    // that the next call must present, so these calls cannot be reordered or run side by side.
    saved.generation =
        service->saveWorkingCopyChanges(saved.draftId, session, saved.token, lease.generation, changes)
            .generation;
    // Events are saved in batches of at most maxSaveBatchEvents; std::min cuts the last one to
    // what is left, and with zero events the loop does not run. The batches carry no changes, as
    // those are already saved.
    for (int done = 0; done < events; done += static_cast<int>(maxSaveBatchEvents)) {
      std::vector<Bytes> frames;
      for (int i = done; i < std::min(events, done + static_cast<int>(maxSaveBatchEvents)); ++i) {
        frames.push_back(editFrame(200));
      }
      saved.generation = service
                             ->saveWorkingCopyTransactions(saved.draftId, session, saved.token,
                                                           saved.generation, {}, frames, std::nullopt)
                             .generation;
    }
    return saved;
  }

  std::unique_ptr<ProjectService> service;
  std::string projectId;
  std::string branchId;
  std::string session = UuidV7::generate().toString();
};

void BM_LocalCommit10000Changes1000Events(benchmark::State& state) {
  const fs::path dir = scratchDirectory("commit");
  {
    // The inner block ends the service before the directory beneath it is removed.
    BenchRoot root(dir / "db");
    std::uint32_t round = 0;
    for (auto _ : state) {
      state.PauseTiming();
      // A commit uses up its draft's starting point, so each iteration prepares a new draft with
      // new keys while the clock is stopped; the operation id is made then too.
      const BenchRoot::Saved saved = root.saveDraft(changeSet(++round, commitChanges), commitEvents);
      const std::string operation = UuidV7::generate().toString();
      state.ResumeTiming();
      const LocalCommitInfo info = root.service->commitWorkingCopy(
          operation, saved.draftId, root.session, saved.token, saved.generation, saved.head, author);
      if (info.state != LocalCommitState::Succeeded) {
        state.SkipWithError("the local commit did not succeed");
        break;
      }
    }
  }
  fs::remove_all(dir);
}
// Real time is reported because a commit waits for its flushes, and processor time would leave
// that waiting out.
BENCHMARK(BM_LocalCommit10000Changes1000Events)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

void BM_RepositoryCommitModel10000Changes(benchmark::State& state) {
  const fs::path dir = scratchDirectory("plain");
  {
    BenchRoot root(dir / "db");
    std::uint32_t round = 0;
    for (auto _ : state) {
      state.PauseTiming();
      // The rounds count from 1 as in the local commit benchmark, so both commit the same records
      // in the same order and differ in the path taken.
      const std::vector<ModelChange> changes = changeSet(++round, commitChanges);
      const std::optional<RevisionId> head = root.service->optionalHead(root.projectId, "main");
      state.ResumeTiming();
      root.service->withRepository(root.projectId, [&](Repository& repository) {
        repository.commitModel(*ProjectId::parse(root.projectId), "main", changes, author, head, true,
                               std::nullopt);
      });
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_RepositoryCommitModel10000Changes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// The floor of the local commit's own files: its pending record and its outcome, each the
// change and action lines of the commit above (hexadecimal, about twice the records' bytes)
// written to a new file, flushed and published with its directory flushed, as the commit writes
// them, from a payload made once.
void BM_FloorLocalCommitRecordFiles(benchmark::State& state) {
  const fs::path dir = scratchDirectory("records");
  fs::create_directories(dir);
  PersistedLocalCommit record;
  record.repository = UuidV7::generate().toString();
  record.project = UuidV7::generate().toString();
  record.branch = UuidV7::generate().toString();
  record.draft = UuidV7::generate().toString();
  // A fixed text of 64 characters; no request is digested here.
  record.requestDigest = std::string(64, 'a');
  record.changes = changeSet(1, commitChanges);
  for (int i = 0; i < commitEvents; ++i) {
    record.actions.push_back(working_copy::verifiedEditEvent(editFrame(200)));
  }
  record.metadata = author;
  record.committedAt = 1'800'000'000'000;
  record.payloadDigest = local_commit::payloadDigest(record);
  // Encoded once before the loop and passed by pointer to both writes, so the measured time is
  // that of the files and not of turning 10,000 changes into text.
  const std::string payload = local_commit::localCommitPayload(record);
  for (auto _ : state) {
    record.operationId = UuidV7::generate().toString();
    record.reserved = UuidV7::generate().toString();
    record.state = LocalCommitState::Pending;
    // The third argument is true for the first write of an operation id and false for the second,
    // which settles the same operation. New ids in each iteration keep the pending write a first
    // write.
    local_commit::persistLocalCommit(dir, record, true, &payload);
    record.state = LocalCommitState::Succeeded;
    local_commit::persistLocalCommit(dir, record, false, &payload);
  }
  // Each iteration writes the payload twice, once pending and once settled.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * payload.size()));
  fs::remove_all(dir);
}
BENCHMARK(BM_FloorLocalCommitRecordFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

void BM_StartUp1000Records100Drafts(benchmark::State& state) {
  const fs::path dir = scratchDirectory("startup");
  const fs::path path = dir / "db";
  {
    BenchRoot root(path);
    for (int i = 0; i < 100; ++i) {
      root.saveDraft(changeSet(static_cast<std::uint32_t>(i + 1), 20), 5);
    }
    // Round 1000 lies outside the rounds 1 to 100 used above, so this draft's keys are its own. It
    // is read back with its events to give the records below their contents.
    const BenchRoot::Saved source = root.saveDraft(changeSet(1000, 50), 10);
    const WorkingCopyInfo draft = root.service->workingCopy(source.draftId, true);
    // The records share one draft, its changes and its events; they differ in their operation id
    // and reserved id.
    for (int i = 0; i < 1000; ++i) {
      PersistedLocalCommit record;
      record.operationId = UuidV7::generate().toString();
      record.repository = root.service->repositoryId();
      record.project = root.projectId;
      record.branch = root.branchId;
      record.draft = source.draftId;
      record.reserved = UuidV7::generate().toString();
      record.generation = source.generation;
      record.requestDigest = std::string(64, 'a');
      record.changes = draft.changes;
      record.actions = draft.events;
      record.metadata = author;
      record.committedAt = 1'800'000'000'000;
      record.state = LocalCommitState::Succeeded;
      // Computed after the changes, events and metadata are filled in; a digest taken earlier
      // would not match the record that is written.
      record.payloadDigest = local_commit::payloadDigest(record);
      // The index entry, which leads from the reserved id to the operation, is published before
      // the record, the order a local commit follows.
      local_commit::publishLocalRevisionIndex(
          path, {record.repository, record.project, record.reserved, record.operationId});
      local_commit::persistLocalCommit(path, record, true);
    }
  }
  for (auto _ : state) {
    // The service lives for one iteration, so its closing is timed along with its opening. The
    // block above has already ended the service that filled this root.
    const ProjectService service(path, 4);
    benchmark::DoNotOptimize(service.repositoryId());
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_StartUp1000Records100Drafts)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
