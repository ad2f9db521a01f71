// The working-copy client's event save of a one-field edit (a junction's elevation) against the
// embedded database, beside the same save-events request sent bare on a kept-alive connection.
// The client checks the database's identity before every request and opens a connection per
// request, so it makes two round trips where the bare request makes one.

#include <velto/app/editing/hydraulic_draft_event_adapter.h>
#include <velto/app/editing/personal_working_copy_client.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/map_server/embedded_zofta_host.h>
#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/model/uuid.h>

#include "personal_working_copy_support.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using namespace velto;
using Clock = std::chrono::steady_clock;

// Both benchmarks run a single iteration, so this count, not the library's, sets the sample size:
// the reported time covers all 250 saves, and the percentile is taken over 250 latencies.
constexpr int kSaves = 250;

// Makes a callback-style client call look synchronous: `start` is handed a callback, and a nested
// event loop runs until that callback fires. Callers spell out the callback's argument types, and
// the tuple stores their decayed value types, so a `const QString&` comes back as a QString. There
// is no timeout, so a callback that never fires blocks the benchmark forever.
template <typename... Args, typename Start>
std::tuple<std::decay_t<Args>...> awaitLoop(Start start) {
  std::optional<std::tuple<std::decay_t<Args>...>> result;
  QEventLoop loop;
  start([&](Args... args) {
    // The arguments are copied here because references passed to a callback need not outlive it.
    // The callback itself refers to locals of this function, so it must not fire again after the
    // return.
    result.emplace(args...);
    loop.quit();
  });
  // The callback may already have run inside `start`. Quitting a loop that is not running has no
  // effect, so entering it then would wait forever.
  if (!result) {
    loop.exec();
  }
  return *result;
}

// Checks setup steps and also each save's outcome, in every build type, unlike assert. It aborts
// at once, because later requests depend on ids and generations from earlier ones.
void require(bool ok, const QString& what) {
  if (!ok) {
    std::fprintf(stderr, "bench setup failed: %s\n", qPrintable(what));
    std::abort();
  }
}

// A leased draft whose network holds one junction.
struct Draft {
  app::PersonalRepositoryTarget target;
  QString id;
  QString session;
  QString token;
  // The generation the next save must present. Each successful save answers with a new one, which
  // has to be stored here before the following save.
  QString generation;
  // The local copy that edits are prepared against; it has to keep pace with what has been saved.
  model::NetworkHydraulic network;
};

// Builds the state a save needs, one awaited request at a time: project, branch, working copy,
// lease, empty network, then a first save that creates the junction. The order is fixed, since
// each request uses ids or tokens gained before it.
Draft leasedDraft(app::PersonalWorkingCopyClient& client, const QString& directory) {
  Draft draft;
  QString repositoryId;
  QString error;
  const QString endpoint = map_server::embeddedZoftaEndpoint(directory, true, &repositoryId, &error);
  require(!endpoint.isEmpty(), error);
  draft.target.kind = app::PersonalRepositoryTarget::Local;
  draft.target.profile = {endpoint, repositoryId};
  const auto [project, projectError] = awaitLoop<const QJsonObject&, const QString&>([&](auto done) {
    client.request(draft.target, "POST", QStringLiteral("/projects"),
                   {{QStringLiteral("name"), QStringLiteral("bench")}, {QStringLiteral("unborn"), true}},
                   done);
  });
  require(projectError.isEmpty(), projectError);
  const QString projectId = project.value(QLatin1String("id")).toString();
  // The branch id is made here and sent with the request, so the reply is checked only for an
  // error and the id is not read back.
  const QString branchId = app::ZoftaIdentity::newUuidV7();
  const auto [branch, branchError] = awaitLoop<const QJsonObject&, const QString&>([&](auto done) {
    client.request(draft.target, "POST", QStringLiteral("/projects/%1/branches").arg(projectId),
                   {{QStringLiteral("name"), QStringLiteral("work")},
                    {QStringLiteral("unborn"), true},
                    {QStringLiteral("id"), branchId}},
                   done);
  });
  require(branchError.isEmpty(), branchError);
  const auto [created, createError] = awaitLoop<const app::PersonalWorkingCopyInfo&, const QString&>(
      [&](auto done) { client.create(draft.target, projectId, branchId, QString(), done); });
  require(createError.isEmpty(), createError);
  draft.id = created.id;
  draft.session = created.sessionId;
  const auto [lease, leaseError] = awaitLoop<const app::PersonalWorkingCopyLease&, const QString&>(
      [&](auto done) { client.acquireLease(draft.target, draft.id, draft.session, 120, done); });
  require(leaseError.isEmpty(), leaseError);
  // The token is taken once and never renewed, so all the timed saves run under this one lease.
  draft.token = lease.token;
  const QString networkId = model::createUuidV7().toString(QUuid::WithoutBraces);
  // The init-capture names `lease` explicitly because C++17 does not let a lambda capture a
  // structured binding directly.
  const auto [initialized, initError] =
      awaitLoop<const app::PersonalWorkingCopyInfo&, const QString&>([&, &lease = lease](auto done) {
        client.initializeEmptyNetwork(draft.target, draft.id, draft.session, draft.token, lease.generation,
                                      networkId, QStringLiteral("zone"), done);
      });
  require(initError.isEmpty(), initError);
  // Loading gives both the network to edit and the generation for the first save; the lease's own
  // generation served only the initialization.
  const auto [network, generation, loadError] =
      awaitLoop<const model::NetworkHydraulic&, const QString&, const QString&>(
          [&](auto done) { client.loadDraftNetwork(draft.target, draft.id, networkId, done); });
  require(loadError.isEmpty(), loadError);
  draft.network = network;
  draft.generation = generation;

  model::HydraulicNodeJunction junction;
  junction.id = QStringLiteral("J1");
  junction.uuid = model::createUuidV7();
  model::ModelEditTransaction creation{
      model::createUuidV7(), QStringLiteral("hydraulic.junction.create"), {}, {}};
  // No value before and an encoded junction after: this edit is a creation. Later edits carry both
  // sides.
  creation.edits.append({junction.uuid, QStringLiteral("HydraulicNodeJunction"), std::nullopt,
                         model::ModelCodec<model::HydraulicNodeJunction>::encode(junction)});
  const QByteArray frame = model::ModelEditTransactionCodec::encode(creation);
  QList<app::PersonalWorkingCopyChange> changes;
  QList<app::HydraulicDraftMembershipEdit> membership;
  // Derives the row changes and membership edits from the encoded frame, so the changes and the
  // event sent together describe the same edit.
  require(app::HydraulicDraftEventAdapter::prepareWithMembership(frame, draft.network, changes, membership,
                                                                 &error),
          error);
  const auto [saved, uncertain, saveError] =
      awaitLoop<const app::PersonalWorkingCopyEventSaveResult&, bool, const QString&>([&](auto done) {
        client.saveEventsRecovering(draft.target, draft.id, draft.session, draft.token, draft.generation,
                                    changes, {frame}, membership, done);
      });
  require(saveError.isEmpty(), saveError);
  draft.generation = saved.generation;
  return draft;
}

// The next one-field edit of the draft's junction, applied to the local network.
struct Edit {
  QByteArray frame;
  QList<app::PersonalWorkingCopyChange> changes;
};

// Needs at least one junction in the draft's network. Each call adds 1 m to the elevation, so from
// 10 m two calls give 10 to 11, then 11 to 12, and no save is an empty edit.
Edit elevationEdit(Draft& draft) {
  model::HydraulicNodeJunction junction = draft.network.nodes_junctions.first();
  // Encoded ahead of the increment; afterwards the old value would be lost and both sides of the
  // edit would be equal.
  const QByteArray before = model::ModelCodec<model::HydraulicNodeJunction>::encode(junction);
  junction.elevation_m += 1;
  model::ModelEditTransaction transaction{
      model::createUuidV7(), QStringLiteral("hydraulic.junction.edit"), {}, {}};
  transaction.edits.append({junction.uuid, QStringLiteral("HydraulicNodeJunction"), before,
                            model::ModelCodec<model::HydraulicNodeJunction>::encode(junction)});
  Edit edit{model::ModelEditTransactionCodec::encode(transaction), {}};
  // Filled by the call but not handed on: an elevation edit leaves membership alone, and the
  // client benchmark passes an empty list.
  QList<app::HydraulicDraftMembershipEdit> membership;
  QString error;
  require(app::HydraulicDraftEventAdapter::prepareWithMembership(edit.frame, draft.network, edit.changes,
                                                                 membership, &error),
          error);
  return edit;
}

// Takes a copy, so sorting leaves the caller's order alone. With 250 samples the index is 250 * 99
// / 100 = 247, the third largest latency. The list must not be empty.
double percentile99(std::vector<double> latencies) {
  std::sort(latencies.begin(), latencies.end());
  return latencies[latencies.size() * 99 / 100];
}

void BM_ClientSaveEventsOneFieldEdit(benchmark::State& state) {
  // Declared before the client, so it is destroyed after it and the directory outlives the
  // client's use.
  QTemporaryDir directory;
  app::PersonalWorkingCopyClient client;
  Draft draft = leasedDraft(client, directory.path());
  std::vector<double> latencies;
  for (auto _ : state) {
    for (int i = 0; i < kSaves; ++i) {
      const Edit edit = elevationEdit(draft);
      // The clock starts once the edit is prepared, so a latency spans the client call up to its
      // callback and the loop's return. The benchmark's overall time does include preparing the
      // edits.
      const Clock::time_point sent = Clock::now();
      const auto [result, uncertain, error] =
          awaitLoop<const app::PersonalWorkingCopyEventSaveResult&, bool, const QString&>([&](auto done) {
            client.saveEventsRecovering(draft.target, draft.id, draft.session, draft.token, draft.generation,
                                        edit.changes, {edit.frame}, {}, done);
          });
      latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      require(error.isEmpty() && !uncertain, error);
      draft.generation = result.generation;
    }
  }
  state.counters["p99_ms"] = percentile99(latencies);
}
// Wall time is used because a save is mostly waiting, which CPU time would not show.
BENCHMARK(BM_ClientSaveEventsOneFieldEdit)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_BareSaveEventsOneFieldEdit(benchmark::State& state) {
  QTemporaryDir directory;
  app::PersonalWorkingCopyClient client;
  Draft draft = leasedDraft(client, directory.path());
  httplib::Client http("127.0.0.1", QUrl(draft.target.profile.endpoint).port());
  http.set_keep_alive(true);
  // Turns off Nagle's algorithm, which could hold back a small segment until an earlier one is
  // acknowledged and add that delay to the latency.
  http.set_tcp_nodelay(true);
  const std::string path = "/zofta/v1/working-copies/" + draft.id.toStdString() + "/save-events";
  std::vector<double> latencies;
  for (auto _ : state) {
    for (int i = 0; i < kSaves; ++i) {
      const Edit edit = elevationEdit(draft);
      const QJsonObject body{
          {QStringLiteral("sessionId"), draft.session},
          {QStringLiteral("fencingToken"), draft.token},
          {QStringLiteral("expectedGeneration"), draft.generation},
          {QStringLiteral("changes"), app::working_copy_detail::changesJson(edit.changes)},
          {QStringLiteral("events"), QJsonArray{QString::fromLatin1(edit.frame.toBase64())}}};
      // Serialized before the clock starts: this latency is the HTTP exchange alone, while the
      // client benchmark's also includes the client's own work on the request.
      const std::string text = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
      const Clock::time_point sent = Clock::now();
      const auto reply = http.Post(path, text, "application/json");
      latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      // A failed exchange gives an empty result, so it is tested before the status or the body is
      // read.
      require(reply && reply->status == 200,
              reply ? QString::fromStdString(reply->body) : QStringLiteral("no reply"));
      draft.generation = QJsonDocument::fromJson(QByteArray::fromStdString(reply->body))
                             .object()
                             .value("generation")
                             .toString();
    }
  }
  state.counters["p99_ms"] = percentile99(latencies);
}
BENCHMARK(BM_BareSaveEventsOneFieldEdit)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must exist before any QEventLoop runs, which is why the file has its own main.
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
