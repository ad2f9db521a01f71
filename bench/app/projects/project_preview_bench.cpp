// Speed of the Projects page's view model on a large catalogue: 1,000 projects of 5 branches
// and 20 revisions each converted from a snapshot, every branch found again by its key, and the
// demonstration texts retranslated beside them.

#include "large_catalogue.h"

#include <velto/app/projects_client/project_preview_catalogue.h>
#include <velto/app/projects_client/project_preview_data.h>

#include <QString>

#include <benchmark/benchmark.h>

namespace {

using namespace velto::app;
using velto::bench::largeSnapshot;

// The page's apply step: the source's old projects dropped, the fresh conversion appended.
void applyCatalogue(benchmark::State& state) {
  const SourceSnapshot snapshot = largeSnapshot(1000, 5, 20);
  const QString sourceKey = snapshot.repositoryId;
  QList<ProjectPreviewData> previews;
  PreviewTranslationSources sources;
  seedDemonstrationCatalogue(previews, sources);
  previews.append(previewsFromSnapshot(snapshot, sourceKey));
  for (auto _ : state) {
    previews.removeIf(
        [&sourceKey](const ProjectPreviewData& project) { return project.sourceKey == sourceKey; });
    previews.append(previewsFromSnapshot(snapshot, sourceKey));
    benchmark::DoNotOptimize(previews.data());
  }
  state.counters["projects"] = double(previews.size());
}
BENCHMARK(applyCatalogue)->Unit(benchmark::kMillisecond);

// A branch of the last project found by its key among all 5,000 (the worst case of a lookup).
void findLastBranch(benchmark::State& state) {
  const QList<ProjectPreviewData> previews =
      previewsFromSnapshot(largeSnapshot(1000, 5, 20), QStringLiteral("db"));
  const QString key = previews.last().branches.last().key;
  for (auto _ : state) {
    const ProjectPreviewData* owner = nullptr;
    benchmark::DoNotOptimize(findPreviewBranch(previews, key, &owner));
  }
}
BENCHMARK(findLastBranch)->Unit(benchmark::kMicrosecond);

// A language switch with the large catalogue present: only the demonstration projects change.
void retranslateBesideLargeCatalogue(benchmark::State& state) {
  QList<ProjectPreviewData> previews;
  PreviewTranslationSources sources;
  seedDemonstrationCatalogue(previews, sources);
  previews.append(previewsFromSnapshot(largeSnapshot(1000, 5, 20), QStringLiteral("db")));
  for (auto _ : state)
    benchmark::DoNotOptimize(retranslatePreviews(previews, sources).changed);
}
BENCHMARK(retranslateBesideLargeCatalogue)->Unit(benchmark::kMicrosecond);

}  // namespace
