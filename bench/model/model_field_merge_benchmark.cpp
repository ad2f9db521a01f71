// The field merge of a branch merge in which every junction and pipe of a network of 10,000
// junctions and 12,000 pipes was changed on both sides, one field on each. Goal: all 22,000
// records merged in under 100 ms.

#include "large_network.h"

#include <velto/model/model_codec.h>
#include <velto/model/model_field_merge.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace velto::model;

// One record as the merge takes it: its three images are encoded beforehand, so the timed loop
// spends nothing on encoding.
struct MergeInput {
  QUuid uuid;
  QString key;
  QByteArray base;
  QByteArray ours;
  QByteArray theirs;
};

// The UUID is read from the base alone; ours and theirs are copies of it with the same one.
template <class T>
MergeInput input(const T& base, const T& ours, const T& theirs, const char* key) {
  return {base.uuid, QString::fromLatin1(key), ModelCodec<T>::encode(base), ModelCodec<T>::encode(ours),
          ModelCodec<T>::encode(theirs)};
}

std::vector<MergeInput> changedRecords() {
  const NetworkHydraulic network = velto::bench::largeNetwork();
  std::vector<MergeInput> inputs;
  // Each side edits a different field of its own copy, so no field has two competing values.
  // Editing the same field on both sides would turn this into a conflict run.
  for (const HydraulicNodeJunction& junction : network.nodes_junctions) {
    HydraulicNodeJunction ours = junction;
    ours.elevation_m += 1.0;
    HydraulicNodeJunction theirs = junction;
    theirs.metadata.comment = QStringLiteral("surveyed");
    inputs.push_back(input(junction, ours, theirs, "hydraulic.junction"));
  }
  for (const HydraulicLinkPipe& pipe : network.links_pipes) {
    HydraulicLinkPipe ours = pipe;
    // Must differ from the 150.0 the builder gives each pipe, or our side would hold no change.
    ours.diameter_mm = 200.0;
    HydraulicLinkPipe theirs = pipe;
    theirs.roughness_hazen_williams = 110.0;
    inputs.push_back(input(pipe, ours, theirs, "hydraulic.pipe"));
  }
  return inputs;
}

void BM_MergeChangedJunctionsAndPipes(benchmark::State& state) {
  const std::vector<MergeInput> inputs = changedRecords();
  // Left empty because the merge should need no decision about a conflict.
  const QMap<QString, bool> noChoices;
  for (auto _ : state) {
    for (const MergeInput& in : inputs) {
      const std::optional<ModelFieldMerge> merged =
          mergeModelFields(in.uuid, in.key, in.base, in.ours, in.theirs, noChoices);
      // A missing result or an empty image ends the run with an error, so the reported time covers
      // complete merges only.
      if (!merged || merged->mergedImage.isEmpty()) {
        state.SkipWithError("a record did not merge without conflicts");
        return;
      }
      benchmark::DoNotOptimize(merged->mergedImage.constData());
    }
  }
  // Counts records rather than passes: 10 iterations over 22,000 inputs report 220,000 items.
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(inputs.size()));
}
BENCHMARK(BM_MergeChangedJunctionsAndPipes)->Unit(benchmark::kMillisecond);

}  // namespace
