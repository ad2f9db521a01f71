// The three-way merge of two branches of a network of 10,000 junctions and 12,000 pipes, each
// branch with 100 attribute edits of its own (junction elevations on one, pipe diameters and
// junction elevations on the other) committed as one batch: field merge of nothing, membership
// untouched, and the whole merged snapshot proven before it is published (goal under 1 s).

#include "hydraulic_bench_support.h"

#include <velto/store/hydraulic_network_edit.h>
#include <velto/store/hydraulic_network_merge.h>

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using namespace velto;
using namespace velto::zofta;
using hydraulic::HydraulicEntity;
using hydraulic::HydraulicEntityChange;

const ProjectId kProject = *ProjectId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000b2");
const CommitMetadata kCommit{*UuidV7::parse("0190f5a7-3b2c-7d4e-8f01-0000000000aa"), "Bench", "merge"};
constexpr int kEditsPerBranch = 100;

// 100 changes starting at `offset`: junction elevations, or every other one a pipe diameter.
std::vector<HydraulicEntityChange> edits(const model::NetworkHydraulic& network, int offset, bool pipes) {
  std::vector<HydraulicEntityChange> changes;
  for (int i = 0; i < kEditsPerBranch; ++i) {
    if (pipes && i % 2 == 1) {
      model::HydraulicLinkPipe pipe = network.links_pipes[offset + i];
      pipe.diameter_mm += 25;
      changes.push_back({pipe.uuid, HydraulicEntity(std::in_place_type<model::HydraulicLinkPipe>, pipe)});
    } else {
      model::HydraulicNodeJunction junction = network.nodes_junctions[offset + i];
      junction.elevation_m += 1.5;
      changes.push_back(
          {junction.uuid, HydraulicEntity(std::in_place_type<model::HydraulicNodeJunction>, junction)});
    }
  }
  return changes;
}

void BM_MergeBranchesWithEdits(benchmark::State& state) {
  std::string pattern = (fs::temp_directory_path() / "velto-hydraulic-merge-bench-XXXXXX").string();
  const fs::path dir(::mkdtemp(pattern.data()));
  {
    Repository repository(dir);
    const model::NetworkHydraulic network = bench::benchNetwork(int(state.range(0)));
    const RevisionId base =
        hydraulic::saveHydraulicNetwork(repository, kProject, "main", network,
                                        repository.createRootBranch(kProject, "main", kCommit), kCommit);
    const auto targetEdits = edits(network, 0, false);
    const auto sourceEdits = edits(network, 1000, true);
    int round = 0;
    for (auto _ : state) {
      state.PauseTiming();
      const std::string target = "target-" + std::to_string(round);
      const std::string source = "source-" + std::to_string(round++);
      const hydraulic::HydraulicMergeSelections selections{
          hydraulic::editHydraulicNetwork(repository, kProject, target, network.uuid, targetEdits,
                                          repository.createBranchAtRevision(kProject, target, "main", base),
                                          kCommit),
          hydraulic::editHydraulicNetwork(repository, kProject, source, network.uuid, sourceEdits,
                                          repository.createBranchAtRevision(kProject, source, "main", base),
                                          kCommit),
          {},
          {}};
      state.ResumeTiming();
      const MergeResult result =
          hydraulic::mergeHydraulicBranches(repository, kProject, target, source, selections, kCommit);
      if (result.status != MergeStatus::merged) {
        state.SkipWithError("the edits did not merge");
        break;
      }
    }
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}
BENCHMARK(BM_MergeBranchesWithEdits)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
