// The Projects page's speed offscreen on a GUI store of its own: building the page, refreshing
// the availability of 100 unchanged database profiles, applying a catalogue of 1,000 projects,
// selecting among them, and the History dock's context of a 10,000-revision chain.

#include "large_catalogue.h"

#include <velto/app/history_dock.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/config/gui_config_store.h>
#include <velto/config/object_store.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace velto::app {

// The steps of a catalogue load, reached from outside the page.
class ProjectsPageProbe {
public:
  static void finishLoad(ProjectsWidget& page, const SourceSnapshot& snapshot) {
    const ProjectServerProfile profile = *page.profileFor(snapshot.repositoryId);
    page.finishLoad(snapshot.repositoryId, profile, snapshot, QString());
  }
  static void rebuildGraph(ProjectsWidget& page) { page.rebuildGraph(); }
  static void updateButtons(ProjectsWidget& page) { page.updateButtons(); }
  // What a finished load runs for its database, in its order, all but the graph's rebuild.
  static void applyWithoutGraph(ProjectsWidget& page, const SourceSnapshot& snapshot) {
    page.removeDatabasePreviews(snapshot.repositoryId);
    page.previews.append(previewsFromSnapshot(snapshot, snapshot.repositoryId));
    page.restoreVisibleSelection();
    page.populateEditableHeads();
    page.broadcastContext();
    page.populateProjectTree();
    page.updateEmptyState();
    page.updateInspector();
    page.updateButtons();
  }
};

}  // namespace velto::app

namespace {

using velto::app::ProjectServerProfile;
using velto::app::ProjectsPageProbe;
using velto::app::ProjectsWidget;

// A GUI store holding `count` remote profiles that never connect (their authentication is not
// supported), the last one personal.
class PageStore {
public:
  // The first profile takes `firstId` when it is given.
  explicit PageStore(int count, const QString& firstId = QString()) {
    auto root = velto::config::ConfigRoot::fromNamespaceRoot(velto::config::OwnerId::parse("gui").value(),
                                                             directory_.path().toStdString() + "/velto");
    store_.emplace(velto::config::OwnerStore::open(root.value(), velto::config::OpenOptions{}).value());
    setGuiConfigStore(&*store_);
    QList<ProjectServerProfile> profiles;
    for (int i = 0; i < count; ++i) {
      ProjectServerProfile profile;
      profile.name = QStringLiteral("Database %1").arg(i);
      profile.repositoryId = i == 0 && !firstId.isEmpty() ? firstId : velto::app::ZoftaIdentity::newUuidV7();
      profile.authMode = QStringLiteral("API token");
      profile.endpoint = QStringLiteral("https://db%1.example/zofta/v1").arg(i);
      profile.personal = i == count - 1;
      profiles.append(profile);
    }
    ok_ = velto::app::saveProjectServerProfiles(profiles);
  }
  ~PageStore() { setGuiConfigStore(nullptr); }
  PageStore(const PageStore&) = delete;
  PageStore& operator=(const PageStore&) = delete;
  bool ok() const { return ok_; }

private:
  QTemporaryDir directory_;
  std::optional<velto::config::OwnerStore> store_;
  bool ok_ = false;
};

void buildPage(benchmark::State& state) {
  PageStore store(static_cast<int>(state.range(0)));
  if (!store.ok()) {
    state.SkipWithError("profiles not stored");
    return;
  }
  for (auto _ : state) {
    ProjectsWidget page;
    benchmark::DoNotOptimize(page.serverProfiles().size());
  }
}
BENCHMARK(buildPage)->Arg(1)->Arg(100)->ArgNames({"profiles"})->Unit(benchmark::kMillisecond);

// A first start: an empty GUI store and no data yet, so the page adds the built-in local database,
// opens it in this process and shows its (empty) catalogue. Measured from the page's construction
// until that database is ready.
void builtinCatalogueShown(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto data = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", data->path().toUtf8());
    auto store = std::make_unique<PageStore>(0);
    state.ResumeTiming();
    auto page = std::make_unique<ProjectsWidget>();
    QElapsedTimer waited;
    waited.start();
    const auto ready = [&page] {
      return !page->serverProfiles().isEmpty() &&
             page->isSourceReady(page->serverProfiles().first().repositoryId);
    };
    while (!ready() && waited.elapsed() < 20000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    state.PauseTiming();
    const bool shown = ready();
    page.reset();
    store.reset();
    data.reset();
    state.ResumeTiming();
    if (!shown) {
      state.SkipWithError("the built-in database never became ready");
      break;
    }
  }
  qunsetenv("XDG_DATA_HOME");
}
BENCHMARK(builtinCatalogueShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void updateConnectionStatus(benchmark::State& state) {
  PageStore store(static_cast<int>(state.range(0)));
  if (!store.ok()) {
    state.SkipWithError("profiles not stored");
    return;
  }
  ProjectsWidget page;
  QCoreApplication::processEvents();  // the deferred start of every source
  page.updateConnectionStatus();
  for (auto _ : state)
    page.updateConnectionStatus();
}
BENCHMARK(updateConnectionStatus)->Arg(100)->ArgNames({"profiles"})->Unit(benchmark::kMicrosecond);

// A page whose only (personal) database has the catalogue applied, as a finished load leaves it.
class LoadedPage {
public:
  // Without a stored profile the benchmark is skipped and get() stays null.
  LoadedPage(const velto::app::SourceSnapshot& snapshot, benchmark::State& state)
      : store(1, snapshot.repositoryId) {
    if (!store.ok()) {
      state.SkipWithError("profiles not stored");
      return;
    }
    page.emplace();
    QCoreApplication::processEvents();  // the deferred start makes the database's session
    ProjectsPageProbe::finishLoad(*page, snapshot);
  }
  ProjectsWidget* get() { return page ? &*page : nullptr; }

private:
  PageStore store;
  std::optional<ProjectsWidget> page;
};

// A load of 1,000 projects (5 branches, 20 revisions each) applied to the view model, explorer,
// HEADs and status, without the graph's rebuild (measured on its own below).
void applyCatalogueWithoutGraph(benchmark::State& state) {
  const velto::app::SourceSnapshot snapshot = velto::bench::largeSnapshot(1000, 5, 20);
  LoadedPage loaded(snapshot, state);
  if (!loaded.get())
    return;
  for (auto _ : state)
    ProjectsPageProbe::applyWithoutGraph(*loaded.get(), snapshot);
  state.counters["projects"] = double(loaded.get()->projectPreviews().size());
}
BENCHMARK(applyCatalogueWithoutGraph)->Unit(benchmark::kMillisecond);

// The same finished load whole, the graph's rebuild included.
void applyCatalogueToPage(benchmark::State& state) {
  const velto::app::SourceSnapshot snapshot = velto::bench::largeSnapshot(1000, 5, 20);
  LoadedPage loaded(snapshot, state);
  if (!loaded.get())
    return;
  for (auto _ : state)
    ProjectsPageProbe::finishLoad(*loaded.get(), snapshot);
  state.counters["projects"] = double(loaded.get()->projectPreviews().size());
}
BENCHMARK(applyCatalogueToPage)->Unit(benchmark::kMillisecond);

void rebuildGraphOfCatalogue(benchmark::State& state) {
  LoadedPage loaded(velto::bench::largeSnapshot(1000, 5, 20), state);
  if (!loaded.get())
    return;
  for (auto _ : state)
    ProjectsPageProbe::rebuildGraph(*loaded.get());
}
BENCHMARK(rebuildGraphOfCatalogue)->Unit(benchmark::kMillisecond);

// The command buttons' refresh for a selected project (0) and for a HEAD (1) among 1,000 projects.
void updateButtonsForSelection(benchmark::State& state) {
  LoadedPage loaded(velto::bench::largeSnapshot(1000, 5, 20), state);
  if (!loaded.get())
    return;
  ProjectsWidget& page = *loaded.get();
  const auto project =
      std::find_if(page.projectPreviews().cbegin(), page.projectPreviews().cend(),
                   [](const velto::app::ProjectPreviewData& candidate) { return candidate.fromDatabase; });
  if (project == page.projectPreviews().cend() || project->branches.isEmpty()) {
    state.SkipWithError("no database project");
    return;
  }
  if (state.range(0) == 0)
    page.select(ProjectsWidget::Project, project->key);
  else
    page.select(ProjectsWidget::Head, project->branches.first().key);
  if (page.currentSelectionKind() != (state.range(0) == 0 ? ProjectsWidget::Project : ProjectsWidget::Head)) {
    state.SkipWithError("the selection was refused");
    return;
  }
  for (auto _ : state)
    ProjectsPageProbe::updateButtons(page);
}
BENCHMARK(updateButtonsForSelection)->Arg(0)->Arg(1)->ArgNames({"head"})->Unit(benchmark::kMicrosecond);

// Selecting the first and the last of 1,000 projects in turn.
void selectAmongProjects(benchmark::State& state) {
  LoadedPage loaded(velto::bench::largeSnapshot(1000, 5, 20), state);
  if (!loaded.get())
    return;
  ProjectsWidget& page = *loaded.get();
  const auto firstOfDatabase =
      std::find_if(page.projectPreviews().cbegin(), page.projectPreviews().cend(),
                   [](const velto::app::ProjectPreviewData& project) { return project.fromDatabase; });
  const QString first = firstOfDatabase->key;  // the demonstration projects come first
  const QString last = page.projectPreviews().last().key;
  bool flip = false;
  for (auto _ : state) {
    page.select(ProjectsWidget::Project, (flip = !flip) ? last : first);
    benchmark::DoNotOptimize(page.currentProjectKeyValue());
  }
}
BENCHMARK(selectAmongProjects)->Unit(benchmark::kMillisecond);

// The History dock's context of a branch whose HEAD has 10,000 first-parent ancestors.
void historyContextOfLongChain(benchmark::State& state) {
  LoadedPage loaded(velto::bench::largeSnapshot(1, 1, 10000), state);
  if (!loaded.get())
    return;
  const velto::app::ProjectPreviewData& project = loaded.get()->projectPreviews().last();
  const QString projectKey = project.key;
  const QString branchKey = project.branches.first().key;
  for (auto _ : state) {
    const velto::app::HistoryDockContext context = loaded.get()->historyContext(projectKey, branchKey);
    if (context.commits.size() != 10000) {
      state.SkipWithError("the chain was not walked whole");
      break;
    }
  }
}
BENCHMARK(historyContextOfLongChain)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "LOCALAPPDATA"})
    qputenv(variable, home.path().toUtf8());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
