// Verified history on a network of 10,000 junctions: the replay of 1,000 archived attribute edits
// (each action copies, validates and encodes the whole network, which is the proof's price), and
// one verified undo step inside a draft's journal (goal under 300 ms), alternating with the redo
// so that every iteration moves the same distance. The network keeps 9,800 pipes: a verified
// move rewrites every record of the network, and a draft holds at most 20,000 of them.

#include "draft_bench_support.h"
#include "hydraulic_bench_support.h"

#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/store/hydraulic_history.h>
#include <velto/store/hydraulic_network_persistence.h>

#include "hydraulic_action_replay.h"
#include "hydraulic_network_format.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace velto;
using namespace velto::zofta;
namespace fs = std::filesystem;

constexpr int kJunctions = 10000;
constexpr int kPipes = 9800;

const CommitMetadata kAuthor{*UuidV7::parse("0190f5a7-3b2c-7d4e-8f01-0000000000aa"), "Bench", "seed"};

// The MODEL frame that raises junction `index` by a metre.
Bytes raiseJunction(model::NetworkHydraulic& network, int index) {
  model::HydraulicNodeJunction& junction = network.nodes_junctions[index];
  model::ModelEntityEdit edit{junction.uuid, model::ModelCodec<model::HydraulicNodeJunction>::typeName(),
                              model::ModelCodec<model::HydraulicNodeJunction>::encode(junction),
                              std::nullopt};
  junction.elevation_m += 1.0;
  edit.after = model::ModelCodec<model::HydraulicNodeJunction>::encode(junction);
  const model::ModelEditTransaction action{
      QUuid::fromString(QString::fromStdString(UuidV7::generate().toString())),
      QStringLiteral("hydraulic.junction.update"),
      QString(),
      {edit}};
  return hydraulic::bytesFromQByteArray(model::ModelEditTransactionCodec::encode(action));
}

void BM_ReplayArchivedAttributeEdits(benchmark::State& state) {
  const model::NetworkHydraulic checkpoint = bench::benchNetwork(kJunctions, kPipes);
  model::NetworkHydraulic expected = checkpoint;
  std::vector<Bytes> frames;
  for (int i = 0; i < state.range(0); ++i) {
    frames.push_back(raiseJunction(expected, (i * 37) % kJunctions));
  }
  for (auto _ : state) {
    QString error;
    const auto result = hydraulic::replayHydraulicActionBoundary(checkpoint, &expected, frames, frames.size(),
                                                                 nullptr, &error);
    if (!result) {
      state.SkipWithError(error.toStdString().c_str());
      break;
    }
    benchmark::DoNotOptimize(result);
  }
  state.counters["actions"] = double(frames.size());
}
BENCHMARK(BM_ReplayArchivedAttributeEdits)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// A private root whose first revision stores the network and a leased draft on it whose journal
// holds ten attribute edits.
struct JournalRoot {
  explicit JournalRoot(const fs::path& path)
      : dir(path), service(std::make_unique<ProjectService>(path, 4, bench::stoppedClock())) {
    service->configureRepositoryRole(RepositoryRole::Private);
    projectId = service->createUnbornProject("network").id;
    const std::string branchId = service->branchId(projectId, "main")->toString();
    model::NetworkHydraulic network = bench::benchNetwork(kJunctions, kPipes);
    networkId = network.uuid;
    head = service->commitModel(projectId, "main", hydraulic::fullDraftHydraulicNetworkChanges(network),
                                kAuthor, std::nullopt);
    draftId = service->createWorkingCopyForBranch(projectId, branchId, head, session).draftId;
    const WorkingCopyLease lease = service->acquireWorkingCopyLease(draftId, session, 120);
    token = lease.token;
    generation = lease.generation;
    for (int i = 0; i < 10; ++i) {
      const Bytes frame = raiseJunction(network, i * 100);
      const model::HydraulicNodeJunction& junction = network.nodes_junctions[i * 100];
      ModelChange change{hydraulic::keyFromUuid(junction.uuid),
                         ModelRecord{1, hydraulic::scalarReferences(hydraulic::HydraulicEntity(junction)),
                                     hydraulic::bytesFromQByteArray(
                                         model::ModelCodec<model::HydraulicNodeJunction>::encode(junction))}};
      generation = service
                       ->saveWorkingCopyTransactions(draftId, session, token, generation, {change}, {frame},
                                                     std::nullopt)
                       .generation;
    }
  }
  ~JournalRoot() {
    service.reset();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  fs::path dir;
  std::unique_ptr<ProjectService> service;
  std::string projectId;
  QUuid networkId;
  RevisionId head;
  std::string session = UuidV7::generate().toString();
  std::string draftId;
  std::string token;
  std::uint64_t generation = 0;
};

void BM_VerifiedJournalUndoStep(benchmark::State& state) {
  JournalRoot root(bench::scratchDirectory("hydraulic-history-bench"));
  std::uint64_t position = 10;
  for (auto _ : state) {
    position = position == 10 ? 9 : 10;
    QString error;
    const auto moved = hydraulic::navigateVerifiedHydraulicDraftAction(
        *root.service, UuidV7::generate().toString(), root.draftId, root.session, root.token, root.head,
        position, root.generation, &error);
    if (!moved) {
      state.SkipWithError(error.toStdString().c_str());
      break;
    }
    root.generation = moved->generation;
  }
}
BENCHMARK(BM_VerifiedJournalUndoStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

// The same ten edits committed by a local commit, and a clean draft on that revision stepping
// between the archive's last two positions: the revision's proof reads every record of the
// revision and of its parent once; the service keeps it for the later steps. With argument 1 the
// flow is the window's: the draft's network is read (and kept) after the commit, before the first
// undo; with 0 nothing read it (the cold path).
void BM_VerifiedArchiveUndoStep(benchmark::State& state) {
  JournalRoot root(bench::scratchDirectory("hydraulic-archive-bench"));
  const LocalCommitInfo committed =
      root.service->commitWorkingCopy(UuidV7::generate().toString(), root.draftId, root.session, root.token,
                                      root.generation, root.head, kAuthor);
  const RevisionId revision = *RevisionId::parse(committed.revision);
  const std::string branchId = root.service->branchId(root.projectId, "main")->toString();
  const std::string session = UuidV7::generate().toString();
  const std::string draftId =
      root.service->createWorkingCopyForBranch(root.projectId, branchId, revision, session).draftId;
  const WorkingCopyLease lease = root.service->acquireWorkingCopyLease(draftId, session, 120);
  std::uint64_t generation = lease.generation;
  if (state.range(0) == 1) {
    // As the draft network route reads a clean draft: its base's records, loaded whole and kept.
    const WorkingCopyInfo draft = root.service->workingCopy(draftId, false);
    const ProjectId project = *ProjectId::parse(root.projectId);
    const std::optional<model::NetworkHydraulic> network =
        root.service->withRepository(root.projectId, [&](Repository& repository) {
          return hydraulic::loadDraftHydraulicNetwork(
              hydraulic::keptRecordLookup(hydraulic::keptRevisionRecords(repository, project, revision)),
              root.networkId);
        });
    if (!network) {
      state.SkipWithError("the draft's network did not load");
      return;
    }
    hydraulic::keepDraftHydraulicNetwork(*root.service, draft, *network);
  }
  std::uint64_t position = 10;
  // The first step makes the proof; the later ones reuse it.
  double firstMs = 0;
  double laterMs = 0;
  int steps = 0;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    position = position == 10 ? 9 : 10;
    QString error;
    const auto moved = hydraulic::navigateVerifiedHydraulicAction(
        *root.service, UuidV7::generate().toString(), draftId, session, lease.token, revision, revision,
        position, generation, &error);
    if (!moved) {
      state.SkipWithError(error.toStdString().c_str());
      break;
    }
    generation = moved->generation;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    (steps++ == 0 ? firstMs : laterMs) += ms;
  }
  state.counters["first_ms"] = firstMs;
  state.counters["later_ms"] = steps > 1 ? laterMs / (steps - 1) : 0;
}
BENCHMARK(BM_VerifiedArchiveUndoStep)
    ->ArgName("draft_read")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(6);

}  // namespace
