// A private draft of Net6 on the embedded database with a long journal of saved actions (junction
// elevations), seeded through the working-copy client in batches: one more single-action save
// through the client at 10, 1,000 and 4,000 saved actions, and the main window's History dock
// refresh over 4,000 saved actions (a journal holds at most 4,096). Offscreen Qt.

#include <velto/app/editing/hydraulic_draft_event_adapter.h>
#include <velto/app/editing/personal_draft_edit_session.h>
#include <velto/app/editing/personal_working_copy_client.h>
#include <velto/app/hydraulic_data.h>
#include <velto/app/main_window.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/model/uuid.h>
#include <velto/simulation/epanet_runner.h>

#include "bench_networks.h"
#include "editing/large_draft_database.h"
#include "gui_bench_main.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using namespace velto;
using bench::await;
using bench::require;

constexpr int kBatch = 128;

model::NetworkHydraulic net6WithNewUuid() {
  simulation::EpanetResultImport net6 =
      simulation::EpanetRunner().importInp(QString::fromStdString(bench::sharedNetworkPath("Net6.inp")));
  require(net6.status.success, net6.status.message);
  net6.network.uuid = QUuid::fromString(app::ZoftaIdentity::newUuidV7());
  return net6.network;
}

// A leased Net6 draft in a database of its own, with the network as last saved.
struct Net6Draft {
  bench::LargeDraftDatabase database{net6WithNewUuid()};
  app::PersonalWorkingCopyClient client;
  QString token;
  QString generation;
  model::NetworkHydraulic network;
  int saved = 0;

  Net6Draft() {
    const auto [lease, leaseError] =
        await<const app::PersonalWorkingCopyLease&, const QString&>([&](auto done) {
          client.acquireLease(database.target, database.draftId, database.sessionId, 120, done);
        });
    require(leaseError.isEmpty(), leaseError);
    token = lease.token;
    const auto [loaded, loadedGeneration, loadError] =
        await<const model::NetworkHydraulic&, const QString&, const QString&>([&](auto done) {
          client.loadDraftNetwork(database.target, database.draftId, database.networkId, done);
        });
    require(loadError.isEmpty(), loadError);
    network = loaded;
    generation = loadedGeneration;
  }

  // The next action: one junction's elevation up by a centimetre, applied to `network`.
  QByteArray nextAction(QList<app::PersonalWorkingCopyChange>& changes) {
    model::HydraulicNodeJunction junction =
        network.nodes_junctions.at(saved++ % network.nodes_junctions.size());
    const QByteArray before = model::ModelCodec<model::HydraulicNodeJunction>::encode(junction);
    junction.elevation_m += 0.01;
    model::ModelEditTransaction transaction{
        model::createUuidV7(), QStringLiteral("hydraulic.junction.edit"), QStringLiteral("Elevation"), {}};
    transaction.edits.append({junction.uuid, QStringLiteral("HydraulicNodeJunction"), before,
                              model::ModelCodec<model::HydraulicNodeJunction>::encode(junction)});
    const QByteArray frame = model::ModelEditTransactionCodec::encode(transaction);
    QList<app::PersonalWorkingCopyChange> own;
    QList<app::HydraulicDraftMembershipEdit> membership;
    QString error;
    require(app::HydraulicDraftEventAdapter::prepareWithMembership(frame, network, own, membership, &error),
            error);
    changes.append(own);
    return frame;
  }

  // Saves `count` actions in one request (distinct junctions while count < the junction count).
  void save(int count) {
    QList<app::PersonalWorkingCopyChange> changes;
    QList<QByteArray> frames;
    for (int i = 0; i < count; ++i) {
      frames.append(nextAction(changes));
    }
    const auto [result, uncertain, error] =
        await<const app::PersonalWorkingCopyEventSaveResult&, bool, const QString&>([&](auto done) {
          client.saveEventsRecovering(database.target, database.draftId, database.sessionId, token,
                                      generation, changes, frames, {}, done);
        });
    require(error.isEmpty() && !uncertain, error);
    generation = result.generation;
  }

  void seed(int actions) {
    while (saved < actions) {
      save(std::min(kBatch, actions - saved));
    }
  }
};

void BM_SaveOneActionOnNet6Draft(benchmark::State& state) {
  Net6Draft draft;
  draft.seed(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    draft.save(1);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
  state.counters["saved_actions"] = draft.saved;
}
BENCHMARK(BM_SaveOneActionOnNet6Draft)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(4000)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_RefreshHistoryDock4000SavedActions(benchmark::State& state) {
  Net6Draft draft;
  draft.seed(4000);
  QTemporaryDir queues;
  velto::app::MainWindow window;
  int mode = velto::app::MainWindow::DistributionMonitor;
  window.attachMapWorkspace({[&mode] { return mode; }, [&mode](int m) { mode = m; }});
  window.setPersonalDraftServices(
      {[&draft] { return draft.database.target; }, [&queues] { return queues.path(); }});
  window.setMessageSeam(
      [](QMessageBox::Icon, const QString&, const QString& text) { bench::require(false, text); });
  window.startDraftNetworkEditing(draft.database.draftId, draft.database.networkId);
  // The session holds the saved journal once it is ready; edit capture needs a map, which this
  // window has none of.
  bench::runUntil([&] {
    return window.draftSession()->state() == app::PersonalDraftEditSession::Ready &&
           window.draftSession()->pendingCount() == 0;
  });
  require(window.draftSession()->savedHistoryEvents().size() == 4000, QStringLiteral("saved actions"));
  for (auto _ : state) {
    window.refreshHistoryDock();
  }
}
BENCHMARK(BM_RefreshHistoryDock4000SavedActions)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return runGuiBenchmarks(argc, argv);
}
