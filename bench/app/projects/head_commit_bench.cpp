// A HEAD's Commit through the Projects page offscreen, on the embedded database stored as the
// personal one: from the click on Commit to the reloaded catalogue showing the new HEAD, for a
// saved draft holding Net6, with the longest stretch the GUI thread spent away from its event loop.

#include <velto/app/editing/personal_working_copy_client.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/projects_client/project_preview_data.h>
#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/config/gui_config_store.h>
#include <velto/config/object_store.h>
#include <velto/map_server/embedded_zofta_host.h>
#include <velto/simulation/epanet_runner.h>

#include "bench_networks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "projects_bench_support.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using namespace velto;
using bench::awaitLoop;
using bench::require;

// Turns the event loop until `done` holds; the longest gap between two turns goes to `stretchMs`.
void runUntil(const char* what, const std::function<bool()>& done, double* stretchMs = nullptr,
              const QStringList* boxes = nullptr) {
  // The gap starts before the first beat, so work that holds the thread ahead of the first timer
  // turn counts as a stretch too.
  QElapsedTimer gap;
  gap.start();
  QTimer beat;
  // An interval of 0 fires on every pass of the event loop, so the time between two beats is the
  // time other handlers kept the thread. It also wakes the wait below, which would otherwise sleep
  // until some unrelated event came.
  beat.setInterval(0);
  QObject::connect(&beat, &QTimer::timeout, [&] {
    if (stretchMs) {
      *stretchMs = std::max(*stretchMs, gap.nsecsElapsed() / 1e6);
    }
    gap.restart();
  });
  beat.start();
  QElapsedTimer limit;
  limit.start();
  // The condition is tested before any event is handled: if it already holds, the function returns
  // at once and leaves the stretch as it was. It runs again after each turn, so a caller may let
  // it act as well as test.
  while (!done()) {
    // The limit is looked at only between two turns, so it catches a state that never comes, not a
    // handler that never returns. The recorded message boxes go into the text, as they often tell
    // why nothing moved.
    require(limit.elapsed() < 60000,
            QStringLiteral("no progress within 60 s: ") + QLatin1String(what) +
                (boxes ? QStringLiteral(" after ") + boxes->join(QStringLiteral("; ")) : QString()));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

// The database, the project, the parsed Net6 and the page are made once. Each iteration then
// prepares a fresh HEAD through the client, outside the measured time, and measures only the
// page's own work from the click on.
void BM_CommitNet6HeadFromClickToReloadedCatalogue(benchmark::State& state) {
  QTemporaryDir data;
  app::PersonalRepositoryTarget target;
  QString error;
  // An empty endpoint is the sign of failure. The repository id comes back through the out
  // parameter and must be copied into the profile below, because target is overwritten as a whole
  // a few lines later.
  const QString endpoint =
      map_server::embeddedZoftaEndpoint(data.path(), true, &target.profile.repositoryId, &error);
  require(!endpoint.isEmpty(), error);
  app::ProjectServerProfile personal;
  personal.repositoryId = target.profile.repositoryId;
  personal.name = QStringLiteral("Personal");
  personal.endpoint = endpoint;
  personal.authMode = QStringLiteral("None");
  personal.personal = true;
  // The profile has to be stored before the target is resolved: the resolving call takes no
  // arguments, so nothing made here reaches it directly.
  require(app::saveProjectServerProfiles({personal}), QStringLiteral("profile"));
  target = app::resolvePersonalRepositoryTarget();
  require(target.kind != app::PersonalRepositoryTarget::None, QStringLiteral("personal target"));

  app::PersonalWorkingCopyClient client;
  const auto [project, projectError] = awaitLoop<const QJsonObject&, const QString&>([&](auto done) {
    client.request(target, "POST", QStringLiteral("/projects"),
                   {{QStringLiteral("name"), QStringLiteral("bench")}, {QStringLiteral("unborn"), true}},
                   done);
  });
  require(projectError.isEmpty(), projectError);
  const QString projectId = project.value(QLatin1String("id")).toString();
  // The file is parsed once. Every iteration works on a copy of this network, which keeps the
  // parser out of the loop.
  simulation::EpanetResultImport net6 =
      simulation::EpanetRunner().importInp(QString::fromStdString(bench::sharedNetworkPath("Net6.inp")));
  require(net6.status.success, net6.status.message);

  app::ProjectsWidget page;
  QStringList boxes;
  // Message boxes are recorded and answered with Ok instead of being shown, since a modal box
  // would wait for a user who isn't there.
  page.setMessageSeam(
      [&boxes](QMessageBox::Icon, const QString& title, const QString& text, QMessageBox::StandardButtons) {
        boxes.append(title + QStringLiteral(": ") + text);
        return QMessageBox::Ok;
      });
  // The widgets are looked up by object name, so renaming one in the page yields null here and
  // ends at the check below.
  auto* commit = page.findChild<QPushButton*>(QStringLiteral("projectsHeadInspectorCommit"));
  auto* message = page.findChild<QPlainTextEdit*>(QStringLiteral("projectsRevisionCommitMessage"));
  auto* junctions = page.findChild<QLabel*>(QStringLiteral("projectsNetworkCount0"));
  require(commit && message && junctions, QStringLiteral("Commit button, message editor and counts"));
  const QString projectKey = app::previewProjectKey(target.profile.repositoryId, projectId);

  double stretchMs = 0;
  // With manual time, only the value handed to SetIterationTime counts; the preparation in the
  // loop body stays out of the result.
  for (auto _ : state) {
    // A HEAD of its own with a saved draft holding Net6, selected on the reloaded page.
    const QString branchId = app::ZoftaIdentity::newUuidV7();
    // The id is chosen here rather than by the server, so the branch key can be formed later
    // without reading the answer. The name takes the id's last 8 characters to differ between
    // iterations.
    awaitLoop<const QJsonObject&, const QString&>([&](auto done) {
      client.request(target, "POST", QStringLiteral("/projects/%1/branches").arg(projectId),
                     {{QStringLiteral("name"), QStringLiteral("b %1").arg(branchId.right(8))},
                      {QStringLiteral("unborn"), true},
                      {QStringLiteral("id"), branchId}},
                     done);
    });
    // The calls build on each other: the draft gives the id and session the lease needs, and the
    // lease gives the token and generation the import needs.
    const auto [draft, draftError] = awaitLoop<const app::PersonalWorkingCopyInfo&, const QString&>(
        [&](auto done) { client.create(target, projectId, branchId, QString(), done); });
    require(draftError.isEmpty(), draftError);
    // The init capture is needed because a structured binding can't be captured by plain reference
    // before C++20.
    const auto [lease, leaseError] = awaitLoop<const app::PersonalWorkingCopyLease&, const QString&>(
        [&, &draft = draft](auto done) { client.acquireLease(target, draft.id, draft.sessionId, 90, done); });
    require(leaseError.isEmpty(), leaseError);
    model::NetworkHydraulic network = net6.network;
    // A new identity for each copy keeps the HEADs of this one project from all holding a network
    // with the same uuid.
    network.uuid = QUuid::fromString(app::ZoftaIdentity::newUuidV7());
    const auto [imported, importError] = awaitLoop<const app::PersonalWorkingCopyInfo&, const QString&>(
        [&, &draft = draft, &lease = lease](auto done) {
          client.importNetworkIntoEmptyDraft(target, draft.id, draft.sessionId, lease.token, lease.generation,
                                             network, done);
        });
    require(importError.isEmpty(), importError);
    // The lease is given back before the page opens the draft, so this client no longer holds it
    // when the page commits.
    awaitLoop<const QString&>([&, &draft = draft, &lease = lease](auto done) {
      client.releaseLease(target, draft.id, draft.sessionId, lease.token, done);
    });
    const QString branchKey = app::previewBranchKey(projectKey, branchId);
    page.loadSource(target.profile.repositoryId);
    // The selection is tried again on each turn, because the catalogue may arrive only after
    // loadSource has returned. The wait ends once the page reports this very branch as selected.
    runUntil("HEAD selected", [&] {
      page.select(app::ProjectsWidget::Head, branchKey);
      return page.currentSelectionKind() == app::ProjectsWidget::Head &&
             page.currentSelectionId() == branchKey;
    });
    message->setPlainText(QStringLiteral("bench"));
    // A click on a disabled button does nothing in Qt, so clicking earlier would leave the last
    // wait to run into its time limit.
    runUntil("Commit enabled", [&] { return commit->isEnabled(); });
    // The HEAD's draft summary, read on selection, is on screen before the user clicks.
    runUntil("network summary shown", [&] { return junctions->text() != QStringLiteral("\u2014"); });

    // The clock starts before the click because click() runs the connected slots directly, and
    // their time belongs to the result.
    QElapsedTimer elapsed;
    elapsed.start();
    commit->click();
    runUntil(
        "new HEAD in the catalogue",
        [&] {
          // The project and branch are looked up afresh on each turn, since a reload may replace
          // the list these pointers point into. The branch was created unborn, so a head revision
          // that is no longer empty means the commit has reached the catalogue.
          const app::ProjectPreviewData* shown = app::findPreviewProject(page.projectPreviews(), projectKey);
          const app::ProjectPreviewBranch* branch =
              shown ? app::findPreviewBranch(*shown, branchKey) : nullptr;
          return branch && !branch->headRevisionId.isEmpty();
        },
        &stretchMs, &boxes);
    // SetIterationTime takes seconds: 250,000,000 ns become 0.25.
    state.SetIterationTime(elapsed.nsecsElapsed() / 1e9);
    // Exactly one message box is expected for each commit. The list is then cleared so that the
    // next iteration counts from zero.
    require(boxes.size() == 1, boxes.join(QStringLiteral("; ")));
    boxes.clear();
  }
  // This is the maximum over all iterations, not a mean, and only the wait after the click feeds
  // it.
  state.counters["max_gui_stretch_ms"] = stretchMs;
}
BENCHMARK(BM_CommitNet6HeadFromClickToReloadedCatalogue)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return velto::bench::runProjectsBenchmarks(argc, argv);
}
