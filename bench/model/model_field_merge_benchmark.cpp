// The field merge of a branch merge in which every junction and pipe of a network of 10,000
// junctions and 12,000 pipes was changed on both sides, one field on each. Goal: all 22,000
// records merged in under 100 ms.

#include <velto/model/model_codec.h>
#include <velto/model/model_field_merge.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace velto::model;

struct MergeInput {
  QUuid uuid;
  QString key;
  QByteArray base;
  QByteArray ours;
  QByteArray theirs;
};

QUuid numberedUuid(quint32 kind, quint32 number) {
  return QUuid(kind, 0, 0x7000, 0x80, 0, 0, 0, uchar(number >> 24), uchar(number >> 16), uchar(number >> 8),
               uchar(number));
}

EntityMetadata metadata(int number) {
  EntityMetadata metadata;
  metadata.date_added = QDate(2024, 1, 1).addDays(number % 365);
  metadata.description = QStringLiteral("asset %1").arg(number);
  metadata.tags = {QStringLiteral("zone-%1").arg(number % 12)};
  return metadata;
}

template <class T>
MergeInput input(const T& base, const T& ours, const T& theirs, const char* key) {
  return {base.uuid, QString::fromLatin1(key), ModelCodec<T>::encode(base), ModelCodec<T>::encode(ours),
          ModelCodec<T>::encode(theirs)};
}

std::vector<MergeInput> changedRecords() {
  std::vector<MergeInput> inputs;
  for (int i = 0; i < 10'000; ++i) {
    HydraulicNodeJunction junction;
    junction.id = QStringLiteral("J%1").arg(i);
    junction.uuid = numberedUuid(6, i);
    junction.coordinate_wgs84 = {8.0 + (i % 100) * 0.001, 47.0 + (i / 100) * 0.001, 420.0};
    junction.elevation_m = 400.0 + i % 50;
    junction.demands = {HydraulicDemand{QStringLiteral("residential"), 0.1 * (i % 10),
                                        HydraulicTimePatternMode::TimePattern, numberedUuid(3, i % 50),
                                        HydraulicDemandSourceMethod::ManualEstimation, QString()}};
    junction.metadata = metadata(i);
    HydraulicNodeJunction ours = junction;
    ours.elevation_m += 1.0;
    HydraulicNodeJunction theirs = junction;
    theirs.metadata.comment = QStringLiteral("surveyed");
    inputs.push_back(input(junction, ours, theirs, "hydraulic.junction"));
  }
  for (int i = 0; i < 12'000; ++i) {
    HydraulicLinkPipe pipe;
    pipe.id = QStringLiteral("P%1").arg(i);
    pipe.uuid = numberedUuid(7, i);
    pipe.node_uuid_from = numberedUuid(6, i % 10'000);
    pipe.node_uuid_to = numberedUuid(6, (i * 7 + 1) % 10'000);
    pipe.vertices = {HydraulicLinkVertex{{8.05, 47.05, std::nullopt}},
                     HydraulicLinkVertex{{8.06, 47.06, std::nullopt}}};
    pipe.length_calculated_m = 100.0 + i % 200;
    pipe.diameter_mm = 150.0;
    pipe.material_uuid = numberedUuid(2, i % 20);
    pipe.metadata = metadata(i);
    pipe.metadata.date_installed = QDate(1990 + i % 30, 1, 1);
    HydraulicLinkPipe ours = pipe;
    ours.diameter_mm = 200.0;
    HydraulicLinkPipe theirs = pipe;
    theirs.roughness_hazen_williams = 110.0;
    inputs.push_back(input(pipe, ours, theirs, "hydraulic.pipe"));
  }
  return inputs;
}

void BM_MergeChangedJunctionsAndPipes(benchmark::State& state) {
  const std::vector<MergeInput> inputs = changedRecords();
  const QMap<QString, bool> noChoices;
  for (auto _ : state) {
    for (const MergeInput& in : inputs) {
      const std::optional<ModelFieldMerge> merged =
          mergeModelFields(in.uuid, in.key, in.base, in.ours, in.theirs, noChoices);
      if (!merged || merged->mergedImage.isEmpty()) {
        state.SkipWithError("a record did not merge without conflicts");
        return;
      }
      benchmark::DoNotOptimize(merged->mergedImage.constData());
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(inputs.size()));
}
BENCHMARK(BM_MergeChangedJunctionsAndPipes)->Unit(benchmark::kMillisecond);

}  // namespace
