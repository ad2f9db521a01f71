// The road of one edit through the draft editing session on a 10,000-junction, 9,000-pipe network
// in the embedded database: from appendTransaction of a one-field edit (a junction's elevation) to the
// confirmed save, the queue's and the database's fsyncs included; and the undo of that edit, from
// navigateHistory to the verified network (and the part of it before the step is sent). Median and
// p99 over a fixed number of rounds, each step also split into its phases: the GUI thread's part
// before the request leaves, the request in the database (seen by a proxy in front of it), and the
// reply's handling to the confirmation (for the undo: the delta's apply and proof). And the window's client
// reading the whole draft network, as a session does when it opens, and the session's whole open of a
// 10,000-junction, 9,000-pipe draft. The undo's flushes (client's and database's, every fsync in
// flight during it) are timed apart: undo_fsync_* is the disk's part of each undo, its floor, and
// undo_beside_fsync_* the rest; undo_digests_ms is the other floor, the two whole-network images
// encoded and hashed that the History delta names its ends by. undo_cpu_* is the processor time
// the whole process spent during each undo, which a loaded machine does not stretch;
// undo_fsyncs_median the database's flushes started during one. floor_write_fsync_* is the disk
// alone, after the rounds: a new file of the draft's candidate size written and flushed with its
// directory.

#include <velto/app/editing/personal_draft_edit_session.h>
#include <velto/app/editing/personal_working_copy_client.h>
#include <velto/map_server/embedded_zofta_host.h>
#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/model/sha256.h>
#include <velto/model/uuid.h>
#include <velto/store/zofta_sys.h>

#include "fault_proxy.h"
#include "large_draft_database.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace velto;
using bench::require;
using bench::runUntil;
using Clock = std::chrono::steady_clock;
using Exchange = test::ProxiedExchangeTiming;

constexpr int kRounds = 100;

// The real file system, each fsync's start and end kept: the time a step spent with a flush in
// flight is the union of those within it.
class FlushIntervals : public zofta::sys::ForwardingBackend {
public:
  int fsync(int fd) override {
    const Clock::time_point start = Clock::now();
    const int result = real().fsync(fd);
    const Clock::time_point end = Clock::now();
    const std::lock_guard lock(mutex_);
    intervals_.emplace_back(start, end);
    return result;
  }

  // Milliseconds within [from, to] during which at least one fsync was in flight.
  double inFlightMs(Clock::time_point from, Clock::time_point to) {
    std::vector<std::pair<Clock::time_point, Clock::time_point>> within;
    {
      const std::lock_guard lock(mutex_);
      for (const auto& [start, end] : intervals_) {
        if (end > from && start < to) {
          within.emplace_back(std::max(start, from), std::min(end, to));
        }
      }
    }
    std::sort(within.begin(), within.end());
    Clock::duration total{};
    Clock::time_point reached = from;
    for (const auto& [start, end] : within) {
      if (end > reached) {
        total += end - std::max(start, reached);
        reached = end;
      }
    }
    return std::chrono::duration<double, std::milli>(total).count();
  }

  // How many fsyncs started within [from, to].
  double startedWithin(Clock::time_point from, Clock::time_point to) {
    const std::lock_guard lock(mutex_);
    return double(std::count_if(intervals_.begin(), intervals_.end(), [&](const auto& interval) {
      return interval.first >= from && interval.first < to;
    }));
  }

private:
  std::mutex mutex_;
  std::vector<std::pair<Clock::time_point, Clock::time_point>> intervals_;
};

// A new draft in a database of its own holding the large network; the session is started on it,
// through a proxy that times each request from outside both the client and the database. The
// proxy presents the database's credential, which the client cannot know for the proxy's address.
struct Bench {
  bench::LargeDraftDatabase database;
  test::FaultProxy proxy{QUrl(database.target.profile.endpoint).port()};
  std::size_t exchangesTaken = 0;
  QTemporaryDir queues;
  app::PersonalDraftEditSession session;
  int saves = 0;
  int navigations = 0;

  Bench() {
    const QString endpoint = database.target.profile.endpoint;
    proxy.setUpstreamCredential(QUrl(endpoint).port(),
                                map_server::embeddedZoftaCredential(endpoint).toStdString());
    // A request's time in the database then holds no connect, as with a plain forwarding proxy.
    proxy.connectUpstreamOnAccept(true);
    app::PersonalRepositoryTarget proxied = database.target;
    proxied.profile.endpoint = QString::fromStdString(proxy.url());
    QObject::connect(&session, &app::PersonalDraftEditSession::saveConfirmed, &session, [this] { ++saves; });
    QObject::connect(&session, &app::PersonalDraftEditSession::historyNavigationCompleted, &session,
                     [this] { ++navigations; });
    QObject::connect(&session, &app::PersonalDraftEditSession::blocked, &session,
                     [](const QString& message) { require(false, message); });
    session.start(proxied, database.draftId, database.networkId, queues.path());
    runUntil([&] { return session.canCaptureHistoryEdits(); });
  }

  // The elevation of one junction of the visible network, one metre up.
  QByteArray elevationFrame(int index) const {
    const model::HydraulicNodeJunction junction = session.visibleNetwork().nodes_junctions.at(index);
    model::HydraulicNodeJunction changed = junction;
    changed.elevation_m += 1.0;
    model::ModelEditTransaction transaction{
        model::createUuidV7(), QStringLiteral("hydraulic.junction.edit"), {}, {}};
    transaction.edits.append({junction.uuid, QStringLiteral("HydraulicNodeJunction"),
                              model::ModelCodec<model::HydraulicNodeJunction>::encode(junction),
                              model::ModelCodec<model::HydraulicNodeJunction>::encode(changed)});
    return model::ModelEditTransactionCodec::encode(transaction);
  }

  // The exchanges the proxy finished since the last call, up to and including the first whose
  // target contains `pathPart`, oldest first, waiting up to a second for it to finish. Empty when
  // no such exchange came.
  std::vector<Exchange> takeThrough(const std::string& pathPart) {
    const auto deadline = Clock::now() + std::chrono::seconds(1);
    while (true) {
      const std::vector<Exchange> finished = proxy.exchangeTimings();
      for (std::size_t i = exchangesTaken; i < finished.size(); ++i) {
        if (finished[i].target.find(pathPart) != std::string::npos) {
          std::vector<Exchange> taken(finished.begin() + std::ptrdiff_t(exchangesTaken),
                                      finished.begin() + std::ptrdiff_t(i) + 1);
          exchangesTaken = i + 1;
          return taken;
        }
      }
      if (Clock::now() > deadline) {
        return {};
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
};

// The disk's floor under a step, timed alone in the same run: a new file the size of the draft's
// largest candidate written and flushed, then its directory flushed, as a step publishes one.
std::vector<double> writeAndFlushMs(const QString& under, int rounds) {
  std::uintmax_t size = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(under.toStdString())) {
    if (entry.is_regular_file() && entry.path().filename().string().starts_with("candidate-")) {
      size = std::max(size, entry.file_size());
    }
  }
  require(size > 0, QStringLiteral("no candidate file found"));
  const std::string bytes(size, 'c');
  QTemporaryDir directory;
  std::vector<double> flushMs;
  for (int round = 0; round < rounds; ++round) {
    const std::string path = directory.filePath(QStringLiteral("floor-%1").arg(round)).toStdString();
    const auto start = Clock::now();
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    require(file >= 0 && ::write(file, bytes.data(), bytes.size()) == ssize_t(bytes.size()) &&
                ::fsync(file) == 0 && ::close(file) == 0,
            QStringLiteral("floor file not written"));
    const int folder = ::open(directory.path().toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    require(folder >= 0 && ::fsync(folder) == 0 && ::close(folder) == 0,
            QStringLiteral("floor directory not flushed"));
    flushMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    ::unlink(path.c_str());
  }
  return flushMs;
}

void report(benchmark::State& state, const std::string& prefix, std::vector<double> latencies) {
  std::sort(latencies.begin(), latencies.end());
  state.counters[prefix + "median_ms"] = latencies.at(latencies.size() / 2);
  state.counters[prefix + "p99_ms"] =
      latencies.at(std::min(latencies.size() - 1, latencies.size() * 99 / 100));
}

// The processor time of the whole process (the client's, the proxy's and the database's threads)
// so far: what a step costs whatever else the machine runs.
double processCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double msBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// A step's phases around its one request: before it leaves, in the database, after its reply.
// The client asks the database for its identity before each request; that exchange is the
// identity phase, part of the time before the request.
struct StepPhases {
  std::vector<double> beforeMs;
  std::vector<double> identityMs;
  std::vector<double> requestMs;
  std::vector<double> afterMs;

  void add(Bench& bench, const std::string& path, Clock::time_point start, Clock::time_point confirmed) {
    const std::vector<Exchange> taken = bench.takeThrough(path);
    require(!taken.empty(), QStringLiteral("the step's request was not seen"));
    const Exchange& exchange = taken.back();
    for (auto identity = taken.rbegin() + 1; identity != taken.rend(); ++identity) {
      if (identity->target.find("/repository/tracking") != std::string::npos &&
          identity->requestIn >= start) {
        identityMs.push_back(msBetween(identity->requestIn, identity->replyOut));
        break;
      }
    }
    beforeMs.push_back(msBetween(start, exchange.requestIn));
    requestMs.push_back(msBetween(exchange.requestIn, exchange.replyOut));
    afterMs.push_back(msBetween(exchange.replyOut, confirmed));
  }

  void report(benchmark::State& state, const std::string& prefix) const {
    ::report(state, prefix + "before_request_", beforeMs);
    if (!identityMs.empty()) {
      ::report(state, prefix + "identity_", identityMs);
    }
    ::report(state, prefix + "request_", requestMs);
    ::report(state, prefix + "after_reply_", afterMs);
  }
};

// Each round: one edit to its confirmed save, then its undo to the verified network.
void BM_SessionEditAndUndo10000Junctions(benchmark::State& state) {
  FlushIntervals flushes;
  zofta::sys::Backend* const previous = zofta::sys::installBackend(&flushes);
  std::optional<Bench> held;
  held.emplace();
  Bench& bench = *held;
  std::vector<double> undoFsyncMs;
  std::vector<double> undoBesideFsyncMs;
  std::vector<double> undoFsyncCount;
  std::vector<double> saveMs;
  std::vector<double> stageMs;
  std::vector<double> undoMs;
  std::vector<double> undoStartMs;
  std::vector<double> undoCpuMs;
  StepPhases savePhases;
  StepPhases undoPhases;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      const QByteArray frame = bench.elevationFrame(round * 97 % 10000);
      const int saves = bench.saves;
      const auto start = Clock::now();
      require(bench.session.appendTransaction(frame), QStringLiteral("edit refused"));
      // The GUI thread's staging of the edit and its durable queue write.
      stageMs.push_back(msBetween(start, Clock::now()));
      runUntil([&] { return bench.saves > saves; });
      const auto saved = Clock::now();
      saveMs.push_back(msBetween(start, saved));
      savePhases.add(bench, "/save-events", start, saved);

      runUntil([&] { return bench.session.canNavigateHistory(); });
      const int navigations = bench.navigations;
      const auto undoStart = Clock::now();
      const double undoStartCpu = processCpuMs();
      bench.session.navigateHistory(true);
      // The GUI thread's part before the step is sent: its durable intent and, unless known, the
      // fingerprint of the network it leaves from.
      undoStartMs.push_back(msBetween(undoStart, Clock::now()));
      runUntil([&] { return bench.navigations > navigations; });
      const auto undone = Clock::now();
      undoCpuMs.push_back(processCpuMs() - undoStartCpu);
      undoMs.push_back(msBetween(undoStart, undone));
      undoFsyncMs.push_back(flushes.inFlightMs(undoStart, undone));
      undoBesideFsyncMs.push_back(undoMs.back() - undoFsyncMs.back());
      undoFsyncCount.push_back(flushes.startedWithin(undoStart, undone));
      undoPhases.add(bench, "/history/navigate", undoStart, undone);
      runUntil([&] { return bench.session.canCaptureHistoryEdits() && bench.session.canNavigateHistory(); });
    }
  }
  report(state, "save_", saveMs);
  report(state, "save_stage_", stageMs);
  savePhases.report(state, "save_");
  report(state, "undo_", undoMs);
  report(state, "undo_start_", undoStartMs);
  report(state, "undo_cpu_", undoCpuMs);
  std::vector<double> digestsMs;
  for (int i = 0; i < 20; ++i) {
    const auto start = Clock::now();
    for (int end = 0; end < 2; ++end) {
      benchmark::DoNotOptimize(
          model::sha256(model::ModelCodec<model::NetworkHydraulic>::encode(bench.session.visibleNetwork())));
    }
    digestsMs.push_back(msBetween(start, Clock::now()));
  }
  report(state, "undo_digests_", digestsMs);
  report(state, "undo_fsync_", undoFsyncMs);
  report(state, "undo_beside_fsync_", undoBesideFsyncMs);
  report(state, "floor_write_fsync_", writeAndFlushMs(bench.database.data.path(), kRounds));
  std::sort(undoFsyncCount.begin(), undoFsyncCount.end());
  state.counters["undo_fsyncs_median"] = undoFsyncCount.at(undoFsyncCount.size() / 2);
  undoPhases.report(state, "undo_");
  held.reset();
  zofta::sys::installBackend(previous);
}
BENCHMARK(BM_SessionEditAndUndo10000Junctions)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The session's open of a draft of 10,000 junctions and 9,000 pipes: from start() to ready (the
// lease held, the network staged) and on to the verified History position that lets edits in.
// Each round closes the session again.
void BM_SessionOpens10000JunctionDraft(benchmark::State& state) {
  bench::LargeDraftDatabase database;
  QTemporaryDir queues;
  app::PersonalDraftEditSession session;
  bool ready = false;
  bool stopped = false;
  QObject::connect(&session, &app::PersonalDraftEditSession::ready, &session, [&] { ready = true; });
  QObject::connect(&session, &app::PersonalDraftEditSession::stopped, &session, [&] { stopped = true; });
  QObject::connect(&session, &app::PersonalDraftEditSession::blocked, &session,
                   [](const QString& message) { require(false, message); });
  std::vector<double> readyMs;
  std::vector<double> editableMs;
  for (auto _ : state) {
    for (int round = 0; round < 10; ++round) {
      ready = false;
      stopped = false;
      const auto start = Clock::now();
      session.start(database.target, database.draftId, database.networkId, queues.path());
      runUntil([&] { return ready; });
      readyMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      runUntil([&] { return session.canCaptureHistoryEdits(); });
      editableMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      require(session.visibleNetwork().nodes_junctions.size() == 10000, QStringLiteral("network not staged"));
      session.stop();
      runUntil([&] { return stopped; });
    }
  }
  report(state, "ready_", readyMs);
  report(state, "editable_", editableMs);
}
BENCHMARK(BM_SessionOpens10000JunctionDraft)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The client's GET of the 10,000-junction draft network, decoded and canonically re-encoded.
void BM_ClientReadsTheDraftNetwork10000Junctions(benchmark::State& state) {
  bench::LargeDraftDatabase database;
  app::PersonalWorkingCopyClient client;
  std::vector<double> readMs;
  for (auto _ : state) {
    for (int round = 0; round < 20; ++round) {
      const auto start = Clock::now();
      const auto [network, generation, error] =
          bench::await<const model::NetworkHydraulic&, const QString&, const QString&>([&](auto done) {
            client.loadDraftNetwork(database.target, database.draftId, database.networkId, done);
          });
      require(error.isEmpty(), error);
      readMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      benchmark::DoNotOptimize(network.nodes_junctions.size());
    }
  }
  report(state, "read_", readMs);
}
BENCHMARK(BM_ClientReadsTheDraftNetwork10000Junctions)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
