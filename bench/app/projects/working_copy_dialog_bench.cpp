// The personal working copy dialog against the embedded database, stored as the personal
// database: opening a branch whose draft holds a 10,000-junction network, from `start` to
// Accepted, with the longest stretch the GUI thread spent without returning to its event loop; a
// refresh that fills the chooser with 1,000 drafts of one branch; and the checkout of a branch of
// 100 revisions of that network from another database, with its draft. And the whole open for
// editing, as the Projects page runs it: the dialog, then the draft session it hands the draft to,
// to the session ready and on to edits let in.

#include <velto/app/editing/hydraulic_draft_event_adapter.h>
#include <velto/app/editing/personal_draft_edit_session.h>
#include <velto/app/editing/personal_working_copy_client.h>
#include <velto/app/projects/personal_network_open.h>
#include <velto/app/projects/personal_working_copy_dialog.h>
#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/config/gui_config_store.h>
#include <velto/config/object_store.h>
#include <velto/map_server/embedded_zofta_host.h>
#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>

#include "junction_pipe_bench_network.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "projects_bench_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

namespace {

using namespace velto;
using bench::awaitLoop;
using bench::require;

// An embedded database of a scratch directory; `personal` stores it as the personal database.
class Database {
public:
  // Opens the embedded database in the scratch directory and fills `target` by hand with its
  // repository id and endpoint. With `personal`, a local profile of the same directory and
  // repository id is saved too, and `target` is replaced by what the lookup of the personal
  // repository then returns, so the helpers below reach the database through the stored profile.
  explicit Database(bool personal) {
    QString error;
    endpoint = map_server::embeddedZoftaEndpoint(data_.path(), true, &target.profile.repositoryId, &error);
    require(!endpoint.isEmpty(), error);
    target.kind = app::PersonalRepositoryTarget::Local;
    target.profile.endpoint = endpoint;
    if (personal) {
      app::ProjectServerProfile profile;
      profile.name = QStringLiteral("Personal");
      profile.connectionType = QStringLiteral("local");
      profile.localPath = data_.path();
      profile.authMode = QStringLiteral("None");
      profile.personal = true;
      profile.repositoryId = target.profile.repositoryId;
      QList<app::ProjectServerProfile> profiles{profile};
      require(app::saveProjectServerProfiles(profiles), QStringLiteral("profile"));
      target = app::resolvePersonalRepositoryTarget();
      require(target.kind != app::PersonalRepositoryTarget::None, QStringLiteral("personal target"));
    }
  }

  // Sends the request and turns the event loop until its reply arrives. The id comes from the
  // reply, as the request names none.
  QString createProject() {
    const auto [project, error] = awaitLoop<const QJsonObject&, const QString&>([&](auto done) {
      client.request(target, "POST", QStringLiteral("/projects"),
                     {{QStringLiteral("name"), QStringLiteral("bench")}, {QStringLiteral("unborn"), true}},
                     done);
    });
    require(error.isEmpty(), error);
    return project.value(QLatin1String("id")).toString();
  }

  // The id is chosen here and sent along, so the reply is checked for an error but not read. The
  // last six characters of the id go into the name, which keeps apart the names of the branches
  // that the benchmarks add to one project.
  QString unbornBranch(const QString& projectId) {
    const QString branch = app::ZoftaIdentity::newUuidV7();
    const auto [reply, error] = awaitLoop<const QJsonObject&, const QString&>([&](auto done) {
      client.request(target, "POST", QStringLiteral("/projects/%1/branches").arg(projectId),
                     {{QStringLiteral("name"), QStringLiteral("b %1").arg(branch.right(6))},
                      {QStringLiteral("unborn"), true},
                      {QStringLiteral("id"), branch}},
                     done);
    });
    require(error.isEmpty(), error);
    return branch;
  }

  // An empty `base` suits an unborn branch, which has no revision to start from; CommittedBranch
  // passes the current head for each draft after its first commit.
  app::PersonalWorkingCopyInfo createDraft(const QString& projectId, const QString& branch,
                                           const QString& base = QString()) {
    const auto [draft, error] = awaitLoop<const app::PersonalWorkingCopyInfo&, const QString&>(
        [&](auto done) { client.create(target, projectId, branch, base, done); });
    require(error.isEmpty(), error);
    return draft;
  }

  // The caller has to keep the result together with `session`: imports, event saves and commits
  // pass on the lease or its token and generation, and the release needs the session and the
  // token.
  app::PersonalWorkingCopyLease lease(const app::PersonalWorkingCopyInfo& draft, const QString& session) {
    const auto [lease, error] = awaitLoop<const app::PersonalWorkingCopyLease&, const QString&>(
        [&](auto done) { client.acquireLease(target, draft.id, session, 90, done); });
    require(error.isEmpty(), error);
    return lease;
  }

  // `session` has to be the one the lease was acquired with, since the token is sent together with
  // it.
  void release(const app::PersonalWorkingCopyInfo& draft, const QString& session,
               const app::PersonalWorkingCopyLease& lease) {
    awaitLoop<const QString&>(
        [&](auto done) { client.releaseLease(target, draft.id, session, lease.token, done); });
  }

  // An empty draft of the branch given `network`, its lease released.
  app::PersonalWorkingCopyInfo importedDraft(const QString& projectId, const QString& branch,
                                             const model::NetworkHydraulic& network) {
    const app::PersonalWorkingCopyInfo draft = createDraft(projectId, branch);
    // The import runs under the draft's own session id, and the lease must be taken with that same
    // id because both go into the import call.
    const app::PersonalWorkingCopyLease leased = lease(draft, draft.sessionId);
    const auto [imported, error] =
        awaitLoop<const app::PersonalWorkingCopyInfo&, const QString&>([&](auto done) {
          client.importNetworkIntoEmptyDraft(target, draft.id, draft.sessionId, leased.token,
                                             leased.generation, network, done);
        });
    require(error.isEmpty(), error);
    // Given back before returning, as commit() leases the same draft again under a new session.
    // The returned info is the one the import reported, not the one from the draft's creation.
    release(draft, draft.sessionId, leased);
    return imported;
  }

  // Commits the saved draft under a lease of its own; the new HEAD.
  QString commit(const app::PersonalWorkingCopyInfo& saved, const QString& projectId, const QString& branch) {
    const QString session = app::ZoftaIdentity::newUuidV7();
    const app::PersonalWorkingCopyLease leased = lease(saved, session);
    const auto [revision, error] = awaitLoop<const QString&, const QString&>([&](auto done) {
      client.commitSavedDraft(target, saved, session, leased, QStringLiteral("step"), done);
    });
    require(error.isEmpty(), error);
    // Comes after the error check, so a commit that reported an error is not acknowledged as
    // recorded.
    app::PersonalWorkingCopyClient::acknowledgeRecordedCommit(target, projectId, branch);
    release(saved, session, leased);
    return revision;
  }

  app::PersonalRepositoryTarget target;
  app::PersonalWorkingCopyClient client;
  // The embedded database's own address; the checkout benchmark hands it to the dialog as the
  // place to fetch the branch from.
  QString endpoint;

private:
  // Removes the directory when the Database is destroyed, so every Database starts from an empty
  // store and its projects, branches and drafts last no longer than the object.
  QTemporaryDir data_;
};

// The 10,000-junction network of the benchmarks, within a draft's 20,000 records: the network
// root, the junctions and 9,000 pipes.
model::NetworkHydraulic benchNetwork() {
  model::NetworkHydraulic network = junctionPipeBenchNetwork(10000);
  // A new id on each call, because two benchmarks import this network into drafts of the same
  // personal database.
  network.uuid = QUuid::fromString(app::ZoftaIdentity::newUuidV7());
  network.name = QStringLiteral("bench");
  // 1 + 10,000 + 9,000 makes 19,001 records. The 99 junctions that CommittedBranch adds bring it
  // to 19,100, still below the limit; raising either count has to leave room for them.
  network.links_pipes.resize(9000);
  return network;
}

// The personal database of the open and chooser benchmarks, with a project.
struct PersonalDatabase {
  Database database{true};
  // Has to stay declared after `database`: members are initialised in order of declaration, and
  // this initialiser already sends a request to it.
  QString projectId = database.createProject();
};

// Built on the first call, thus inside a running benchmark and not before main(). Its contents
// carry over from one benchmark to the next, which is why each caller makes a branch of its own
// and sees no drafts of the others.
PersonalDatabase& database() {
  static PersonalDatabase personal;
  return personal;
}

// The dialog's last failure text, which a refused run reports.
app::PersonalWorkingCopyDialog::ProgressCallback failureInto(QString& failure) {
  // Holds a reference, so `failure` must outlive the dialog; the callers declare it first. Plain
  // progress texts are dropped, and a later failure replaces an earlier one.
  return [&failure](const QString& text, bool failed) {
    if (failed) {
      failure = text;
    }
  };
}

std::string notAccepted(const QString& failure) {
  return "not accepted: " + (failure.isEmpty() ? std::string("no failure reported") : failure.toStdString());
}

// Runs the dialog until it finished or `until` holds; the longest gap between two turns of the
// event loop goes to `stretchMs`.
int runDialog(app::PersonalWorkingCopyDialog& dialog, const std::function<bool()>& until, double& stretchMs) {
  // Empty until the dialog finishes. If `until` ends the loop first, -1 is returned, which is
  // neither Accepted (1) nor Rejected (0).
  std::optional<int> result;
  QObject::connect(&dialog, &QDialog::finished, [&](int r) { result = r; });
  QElapsedTimer gap;
  // Started before dialog.start(), so work done inside that call counts towards the first gap.
  gap.start();
  QTimer beat;
  // A timer of 0 ms fires on each turn of the event loop, so the time between two beats is how
  // long one turn held the thread. Beats at 1, 4 and 30 ms give a stretch of 26. The maximum
  // builds on the value passed in, so callers get the longest over all their rounds.
  beat.setInterval(0);
  QObject::connect(&beat, &QTimer::timeout, [&] {
    stretchMs = std::max(stretchMs, gap.nsecsElapsed() / 1e6);
    gap.restart();
  });
  beat.start();
  dialog.start();
  while (!result && !(until && until())) {
    // Does not sleep for long although it waits for events: the zero timer is always due, so both
    // loop conditions are checked again after every turn.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return result.value_or(-1);
}

void BM_OpenTenThousandJunctionDraft(benchmark::State& state) {
  PersonalDatabase& personal = database();
  const QString branch = personal.database.unbornBranch(personal.projectId);
  // Done once, outside the timed loop; the rounds all open this same draft. The returned info is
  // not needed, as the dialog is given the branch and finds the draft itself.
  personal.database.importedDraft(personal.projectId, branch, benchNetwork());

  double stretchMs = 0;
  for (auto _ : state) {
    QString failure;
    app::PersonalWorkingCopyDialog dialog(personal.projectId, branch, QStringLiteral("work"), QString(),
                                          personal.database.target.profile.repositoryId, QString(),
                                          QStringLiteral("bench"), nullptr, failureInto(failure));
    // With no `until`, the loop ends when the dialog finishes. Its construction and destruction
    // lie within the timed round as well.
    if (runDialog(dialog, {}, stretchMs) != QDialog::Accepted) {
      state.SkipWithError(notAccepted(failure).c_str());
      return;
    }
  }
  state.counters["max_gui_stretch_ms"] = stretchMs;
}
// Real time, because much of an open is spent waiting in the event loop, which this thread's CPU
// time would leave out.
BENCHMARK(BM_OpenTenThousandJunctionDraft)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

// Each round: the dialog from its start, its hand-on for editing, and the session's start on that
// draft until it is ready and until edits are let in; the session is closed again between rounds.
void BM_OpenTenThousandJunctionDraftForEditing(benchmark::State& state) {
  PersonalDatabase& personal = database();
  const QString branch = personal.database.unbornBranch(personal.projectId);
  personal.database.importedDraft(personal.projectId, branch, benchNetwork());
  QTemporaryDir queues;
  app::PersonalDraftEditSession session;
  bool stopped = false;
  QObject::connect(&session, &app::PersonalDraftEditSession::stopped, [&] { stopped = true; });
  // Reports a blocked session at once; the waits below have no time limit of their own and would
  // go on turning.
  QObject::connect(&session, &app::PersonalDraftEditSession::blocked,
                   [](const QString& message) { require(false, message); });
  std::vector<double> readyMs;
  std::vector<double> editableMs;
  for (auto _ : state) {
    QElapsedTimer elapsed;
    elapsed.start();
    app::NetworkOpenHandlers handlers;
    handlers.progress = [](const QString& text, bool failed) { require(!failed, text); };
    handlers.editRequested = [&](const QString& draftId, const QString& networkId,
                                 std::shared_ptr<const app::PersonalOpenedDraft> opened) {
      // The opened draft may be null; the session then starts from the ids alone. When there is
      // one, it is handed over before start(), so that it is there when the session begins.
      if (opened) {
        session.handOverOpenedDraft(*opened);
      }
      session.start(personal.database.target, draftId, networkId, queues.path());
    };
    app::runPersonalWorkingCopyDialog(
        nullptr,
        {personal.projectId, branch, QStringLiteral("work"), QString(),
         personal.database.target.profile.repositoryId, QString(), QStringLiteral("bench")},
        {}, std::move(handlers));
    const auto runUntil = [](const std::function<bool()>& done) {
      while (!done()) {
        // The overload with a time limit does not wait for events, so `done` is soon asked again
        // even when none arrive.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
      }
    };
    runUntil([&] { return session.isReady(); });
    readyMs.push_back(elapsed.nsecsElapsed() / 1e6);
    // The clock keeps running from the dialog's start, so this time includes the one to ready and
    // is not the difference between them.
    runUntil([&] { return session.canCaptureHistoryEdits(); });
    editableMs.push_back(elapsed.nsecsElapsed() / 1e6);
    require(session.visibleNetwork().nodes_junctions.size() == 10000, QStringLiteral("network not staged"));
    // Cleared before stop(), since clearing it afterwards could wipe out a signal sent during the
    // call and leave the wait below without an end. Waiting for it lets the next round start a
    // session that has fully stopped.
    stopped = false;
    session.stop();
    runUntil([&] { return stopped; });
  }
  std::sort(readyMs.begin(), readyMs.end());
  std::sort(editableMs.begin(), editableMs.end());
  // With 10 rounds this is index 5, the sixth smallest time. These counters leave out the
  // session's closing, which the benchmark's own time per round includes.
  state.counters["ready_median_ms"] = readyMs.at(readyMs.size() / 2);
  state.counters["editable_median_ms"] = editableMs.at(editableMs.size() / 2);
  state.counters["editable_max_ms"] = editableMs.back();
}
BENCHMARK(BM_OpenTenThousandJunctionDraftForEditing)
    ->Iterations(10)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_ChooserOfThousandDrafts(benchmark::State& state) {
  PersonalDatabase& personal = database();
  const QString branch = personal.database.unbornBranch(personal.projectId);
  for (int i = 0; i < 1000; ++i) {
    personal.database.createDraft(personal.projectId, branch);
  }
  double stretchMs = 0;
  for (auto _ : state) {
    app::PersonalWorkingCopyDialog dialog(personal.projectId, branch, QStringLiteral("work"), QString(),
                                          personal.database.target.profile.repositoryId, QString(),
                                          QStringLiteral("bench"), nullptr, {});
    // Both widgets are looked up by object name, so renaming them in the dialog breaks this
    // benchmark.
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("projectsWorkingCopiesList"));
    auto* refresh = dialog.findChild<QPushButton*>(QStringLiteral("projectsWorkingCopiesRefresh"));
    // The chooser stays open for a choice, so the run ends on a condition: all rows present and
    // the refresh button enabled again. The result is ignored and the row count decides below,
    // which also covers a dialog that finished early.
    runDialog(
        dialog, [&] { return list->count() == 1000 && refresh->isEnabled(); }, stretchMs);
    if (list->count() != 1000) {
      state.SkipWithError("chooser not filled");
      return;
    }
  }
  state.counters["max_gui_stretch_ms"] = stretchMs;
}
BENCHMARK(BM_ChooserOfThousandDrafts)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

// One junction more, as the editor records its creation.
QByteArray junctionCreation(int number) {
  model::HydraulicNodeJunction junction;
  junction.id = QStringLiteral("N%1").arg(number);
  junction.uuid = QUuid::fromString(app::ZoftaIdentity::newUuidV7());
  // Moves each junction a little further: number 1 lies at 47.0001 and number 99 at 47.0099, so no
  // two share a place.
  junction.coordinate_wgs84 = {8.5, 47.0 + number * 0.0001, std::nullopt};
  model::ModelEditTransaction transaction{QUuid::fromString(app::ZoftaIdentity::newUuidV7()),
                                          QStringLiteral("hydraulic.junction.create"),
                                          {},
                                          {}};
  // The empty value stands where an edit carries the earlier state; a creation has none, just the
  // encoded junction.
  transaction.edits.append({junction.uuid, QStringLiteral("HydraulicNodeJunction"), std::nullopt,
                            model::ModelCodec<model::HydraulicNodeJunction>::encode(junction)});
  return model::ModelEditTransactionCodec::encode(transaction);
}

// A branch of a source database with `revisions` revisions of the benchmark network, each after
// the first adding one junction.
struct CommittedBranch {
  // Not stored as the personal database, so the dialog has to fetch the branch from here. The
  // members below depend on this order: the project needs the database, and the branch needs the
  // project.
  Database source{false};
  QString projectId = source.createProject();
  QString branchId = source.unbornBranch(projectId);
  QString head;

  explicit CommittedBranch(int revisions) {
    model::NetworkHydraulic network = benchNetwork();
    head = source.commit(source.importedDraft(projectId, branchId, network), projectId, branchId);
    // Starts at 1 because the import above is the first revision: 100 revisions are one import and
    // 99 added junctions.
    for (int i = 1; i < revisions; ++i) {
      // Based on the latest head, so the revisions form one chain.
      const app::PersonalWorkingCopyInfo draft = source.createDraft(projectId, branchId, head);
      const QString session = app::ZoftaIdentity::newUuidV7();
      const app::PersonalWorkingCopyLease leased = source.lease(draft, session);
      const QByteArray frame = junctionCreation(i);
      QList<app::PersonalWorkingCopyChange> changes;
      QList<app::HydraulicDraftMembershipEdit> membership;
      QString error;
      require(
          app::HydraulicDraftEventAdapter::prepareWithMembership(frame, network, changes, membership, &error),
          error);
      const auto [saved, uncertain, saveError] =
          awaitLoop<const app::PersonalWorkingCopyEventSaveResult&, bool, const QString&>([&](auto done) {
            source.client.saveEventsRecovering(source.target, draft.id, session, leased.token,
                                               leased.generation, changes, {frame}, membership, done);
          });
      require(saveError.isEmpty(), saveError);
      // Released first, because commit() takes a lease on this draft under a session of its own.
      source.release(draft, session, leased);
      // `draft` dates from before the save, so the draft's info is fetched again and the commit
      // gets its saved state.
      const auto [reopened, reopenError] = awaitLoop<const app::PersonalWorkingCopyInfo&, const QString&>(
          [&](auto done) { source.client.reopen(source.target, draft.id, done); });
      require(reopenError.isEmpty(), reopenError);
      head = source.commit(reopened, projectId, branchId);
    }
  }
};

// Opening a branch of 100 revisions that the personal database does not hold yet: its checkout
// by revision bundle, the draft's creation, and its network's load, into a new personal database
// each time.
void BM_CheckoutHundredRevisionBranch(benchmark::State& state) {
  // Static, so that running the benchmark repeatedly builds the 100 revisions once.
  static CommittedBranch branch(100);
  double stretchMs = 0;
  for (auto _ : state) {
    // A new one each round, since a second open in the same database would find the branch already
    // checked out. It must exist before the dialog is made, and its setup stays outside the
    // measured time.
    Database personal(true);
    QString failure;
    app::PersonalWorkingCopyDialog dialog(branch.projectId, branch.branchId, QStringLiteral("work"),
                                          branch.head, branch.source.target.profile.repositoryId,
                                          branch.source.endpoint, QStringLiteral("bench"), nullptr,
                                          failureInto(failure));
    QElapsedTimer elapsed;
    elapsed.start();
    if (runDialog(dialog, {}, stretchMs) != QDialog::Accepted) {
      state.SkipWithError(notAccepted(failure).c_str());
      return;
    }
    // Google Benchmark expects seconds here, hence the division by 1e9. Manual time covers just
    // the dialog's run, without its construction.
    state.SetIterationTime(elapsed.nsecsElapsed() / 1e9);
  }
  state.counters["max_gui_stretch_ms"] = stretchMs;
}
// Registered after the benchmarks that share database(): each round here saves a profile list
// naming its own personal database.
BENCHMARK(BM_CheckoutHundredRevisionBranch)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return velto::bench::runProjectsBenchmarks(argc, argv);
}
