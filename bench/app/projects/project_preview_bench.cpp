// Speed of the Projects page's view model on a large catalogue: 1,000 projects of 5 branches
// and 20 revisions each converted from a snapshot, every branch found again by its key, and the
// demonstration texts retranslated beside them.

#include <velto/app/projects/project_preview_catalogue.h>
#include <velto/app/projects/project_preview_data.h>

#include <QString>

#include <benchmark/benchmark.h>

namespace {

using namespace velto::app;

// A UUIDv7-shaped id whose last 12 digits count n (the prefix tells the kinds apart).
QString fakeId(char kind, int n) {
  return QStringLiteral("01890a5d-ac96-774b-8cc%1-%2")
      .arg(QLatin1Char(kind))
      .arg(n, 12, 16, QLatin1Char('0'));
}

// Each branch holds a chain of 4 revisions forked from the first revision of the project.
SourceSnapshot largeSnapshot(int projects, int branches, int revisions) {
  SourceSnapshot snapshot;
  snapshot.repositoryId = fakeId('0', 1);
  int serial = 0;
  for (int p = 0; p < projects; ++p) {
    SourceProject project;
    project.id = fakeId('1', p);
    project.name = QStringLiteral("Project %1").arg(p);
    project.graphComplete = true;
    const int perBranch = revisions / branches;
    QString root;
    for (int b = 0; b < branches; ++b) {
      QString parent = root;
      QString head;
      for (int r = 0; r < perBranch; ++r) {
        SourceRevision revision;
        revision.id = fakeId('2', ++serial);
        if (!parent.isEmpty())
          revision.parents = {parent};
        revision.recordHash = QString(64, QLatin1Char('a' + (serial % 6)));
        revision.message = QStringLiteral("Change %1").arg(serial);
        parent = head = revision.id;
        if (root.isEmpty())
          root = revision.id;
        project.revisions.prepend(std::move(revision));
      }
      SourceBranch branch;
      branch.id = fakeId('3', serial);
      branch.name = QStringLiteral("branch-%1").arg(b);
      branch.headRevisionId = head;
      branch.headRecordHash = QString(64, QLatin1Char('f'));
      branch.description = QStringLiteral("Branch %1 of project %2").arg(b).arg(p);
      branch.tags = {QStringLiteral("scenario")};
      project.branches.append(std::move(branch));
    }
    snapshot.projects.append(std::move(project));
  }
  return snapshot;
}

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
