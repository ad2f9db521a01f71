// The Projects page's inspector offscreen over a catalogue of 10,000 revisions and 200 branches
// served by a scripted database on 127.0.0.1: refreshing the dock for a revision, a branch's
// relation list, and a language switch with the revision inspected.

#include <velto/app/projects/projects_dock_blocks.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/projects_client/project_preview_data.h>
#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/config/gui_config_store.h>
#include <velto/config/gui_language.h>
#include <velto/config/object_store.h>

#include "catalogue_fixture.h"
#include "scripted_http_server.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace {

using namespace velto::app;

// A GUI store of its own with one remote profile for the scripted database.
class InspectorBenchStore {
public:
  // The save call takes only the profiles, not a store, so the store is opened and registered
  // first. The registered pointer leads into `store_`, which ties it to this object's lifetime.
  explicit InspectorBenchStore(const ProjectServerProfile& profile) {
    auto root = velto::config::ConfigRoot::fromNamespaceRoot(velto::config::OwnerId::parse("gui").value(),
                                                             directory_.path().toStdString() + "/velto");
    store_.emplace(velto::config::OwnerStore::open(root.value(), velto::config::OpenOptions{}).value());
    setGuiConfigStore(&*store_);
    QList<ProjectServerProfile> profiles{profile};
    ok_ = saveProjectServerProfiles(profiles);
  }
  // Runs before the members are destroyed, so the global pointer is cleared while `store_` still
  // exists.
  ~InspectorBenchStore() { setGuiConfigStore(nullptr); }
  InspectorBenchStore(const InspectorBenchStore&) = delete;
  InspectorBenchStore& operator=(const InspectorBenchStore&) = delete;
  bool ok() const { return ok_; }

private:
  // Declared before `store_` and so destroyed after it: the store closes before its directory is
  // removed.
  QTemporaryDir directory_;
  std::optional<velto::config::OwnerStore> store_;
  bool ok_ = false;
};

// The page over the served catalogue, with a branch's HEAD revision inspected.
struct InspectedCatalogue {
  // Everything the handler reads is filled in before the server starts, and the profile needs the
  // server's URL. The page is given neither, so the profile must be in the GUI store before the
  // page is built.
  InspectedCatalogue() {
    // The fixed seed gives the same random sequence in each run, which keeps timings comparable.
    std::mt19937 random(57);
    project = test::randomProject(random, 100, 10000, 199, 0);
    // 10000 / 256 is 39, so there are 40 entries: 39 full pages cover 9,984 revisions and the last
    // is left with 16.
    QList<int> sizes(10000 / 256 + 1, 256);  // the last page takes the rest
    pages = test::pagesOf(project, sizes);
    repositoryId = test::uuid(7);
    // The handler captures `this`, so the object must stay where it was constructed.
    server = std::make_unique<test::ScriptedHttpServer>([this](const test::ScriptedRequest& request) {
      const QByteArray path = request.path();
      if (path.endsWith("/repository") || path.endsWith("/repository/tracking"))
        return test::json(test::repositoryDocument(repositoryId));
      if (path.endsWith("/projects"))
        return test::json(test::projectListDocument({project}));
      if (path.endsWith("/revision-graph")) {
        const QString cursor = QUrlQuery(QUrl(QString::fromLatin1(request.target)).query())
                                   .queryItemValue("cursor", QUrl::FullyDecoded);
        // No cursor means the first page. Otherwise the digits after the first two characters and
        // before the last one are the index of the page before: digits 4 give index 5.
        const int index = cursor.isEmpty() ? 0 : cursor.mid(2).chopped(1).toInt() + 1;
        // An index past the end yields an empty body, as `value()` does not assert.
        return test::json(pages.value(index));
      }
      return test::json("{\"error\":\"not found\"}", 404);
    });
    ProjectServerProfile profile;
    profile.repositoryId = repositoryId;
    profile.name = "Scripted";
    profile.endpoint = server->url();
    profile.authMode = "None";
    store = std::make_unique<InspectorBenchStore>(profile);
    page = std::make_unique<ProjectsWidget>();
    projectKey = repositoryId + "|" + project.id;
    // A preview that exists but holds fewer revisions does not count as loaded, so nothing is
    // measured on a partial catalogue.
    loaded = test::spinUntil(
        [&] {
          const ProjectPreviewData* shown = findPreviewProject(page->projectPreviews(), projectKey);
          return shown && shown->revisions.size() == 10000;
        },
        60000);
    // `loaded` stays false and nothing is selected, which makes the benchmarks on this catalogue
    // skip. The log shows what was requested and the source's state.
    if (!loaded) {
      for (const test::ScriptedRequest& request : server->requests())
        qWarning("unanswered catalogue request: %s %s", request.method.constData(),
                 request.target.constData());
      if (const ProjectsWidget::SourceSession* session = page->sourceSession(repositoryId))
        qWarning("source state %d: %s", session->state, qPrintable(session->message));
      return;
    }
    page->select(ProjectsWidget::Project, projectKey);
    const ProjectPreviewData* shown = page->currentProject();
    // A copy of the middle branch, so its key and HEAD id do not depend on the page's list during
    // the selections below.
    branch = shown->branches.value(shown->branches.size() / 2);
    page->select(ProjectsWidget::Branch, branch.key);
    // Selected last, because the inspector benchmark requires the selection to be a revision.
    page->select(ProjectsWidget::Revision, branch.headRevisionId);
  }

  SourceProject project;
  QList<QByteArray> pages;
  // Of these three the page is destroyed first, while its store and server still exist.
  std::unique_ptr<test::ScriptedHttpServer> server;
  std::unique_ptr<InspectorBenchStore> store;
  std::unique_ptr<ProjectsWidget> page;
  QString repositoryId;
  QString projectKey;
  ProjectPreviewBranch branch;
  bool loaded = false;
};

// Built on the first call, when main has already made the QApplication that widgets need. The
// benchmarks call it ahead of their timed loops, so the load is not measured, and later calls
// reuse it.
InspectedCatalogue& catalogue() {
  static InspectedCatalogue shared;
  return shared;
}

void updateInspectorForARevision(benchmark::State& state) {
  InspectedCatalogue& data = catalogue();
  if (!data.loaded || data.page->currentSelectionKind() != ProjectsWidget::Revision) {
    state.SkipWithError("catalogue not loaded");
    return;
  }
  // The selection never changes here, so this times refreshing the same revision again.
  for (auto _ : state)
    data.page->updateInspector();
}
BENCHMARK(updateInspectorForARevision)->Unit(benchmark::kMillisecond);

void branchRelationList(benchmark::State& state) {
  InspectedCatalogue& data = catalogue();
  if (!data.loaded) {
    state.SkipWithError("catalogue not loaded");
    return;
  }
  const ProjectPreviewData* project = data.page->currentProject();
  // The branch whose history is longest.
  BranchInspectorRelations relations;
  // Starting at -1 lets the first branch win even with no rows; on a tie the earlier one stays, so
  // counts 3, 7, 7 pick the second. The comparison relies on each `populate` replacing the rows
  // before it.
  const ProjectPreviewBranch* widest = &project->branches.first();
  int longest = -1;
  for (const ProjectPreviewBranch& branch : project->branches) {
    relations.populate(project, &branch);
    if (relations.relationList->count() > longest) {
      longest = relations.relationList->count();
      widest = &branch;
    }
  }
  for (auto _ : state) {
    relations.populate(project, widest);
    benchmark::DoNotOptimize(relations.relationList->count());
  }
  state.counters["rows"] = relations.relationList->count();
}
BENCHMARK(branchRelationList)->Unit(benchmark::kMillisecond);

// A branch whose history is all 10,000 revisions of its project: every row is listed.
void branchRelationListOfAChain(benchmark::State& state) {
  // Built locally, so this benchmark needs neither the server nor a loaded page. It is declared
  // before `relations` and outlives it.
  const ProjectPreviewData project =
      previewFromSourceProject(test::chainProject(300, 10000), test::uuid(8), test::uuid(8));
  BranchInspectorRelations relations;
  for (auto _ : state) {
    relations.populate(&project, &project.branches.first());
    benchmark::DoNotOptimize(relations.relationList->count());
  }
  state.counters["rows"] = relations.relationList->count();
}
BENCHMARK(branchRelationListOfAChain)->Unit(benchmark::kMillisecond);

void languageSwitchWithARevisionInspected(benchmark::State& state) {
  InspectedCatalogue& data = catalogue();
  if (!data.loaded) {
    state.SkipWithError("catalogue not loaded");
    return;
  }
  bool german = false;
  for (auto _ : state) {
    // Alternating makes each iteration after the first a real change of language; the first
    // activates German.
    german = !german;
    velto::config::GuiLanguage::instance().activate(german ? QStringLiteral("de") : QStringLiteral("en"));
    // Inside the timing on purpose: work the switch posts to the event loop is counted with the
    // switch that caused it.
    QCoreApplication::processEvents();
  }
  // An odd number of iterations ends on German, so the language is reset for whatever runs next.
  velto::config::GuiLanguage::instance().restore();
}
BENCHMARK(languageSwitchWithARevisionInspected)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  // Set before the application and any store exist, so paths derived from these variables fall in
  // the scratch directory.
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "LOCALAPPDATA"})
    qputenv(variable, home.path().toUtf8());
  // A platform chosen by the caller is kept. Qt reads this while constructing the application, so
  // it cannot be set later.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
