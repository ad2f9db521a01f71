// Requests per second and 99th-percentile latency of GET ".../branches/:branch/head" with 8
// keep-alive clients over loopback, of edit-event saves of a one-field edit on a draft of a
// 10,000-junction network by its one writer (each save synced to disk), and of a trivial
// cpp-httplib echo route in the same run (the ceiling the database frame is measured against).
// The saves give their median and p99, the time their flushes took (the floor), the time beside
// the flushes and the ratio of the saves' time to their flushes'.
// Each iteration sends a bounded count.
// GET of the network image of a draft whose base revision holds a network of 10,000 junctions
// and which has saved one changed junction (goal p99 under 50 ms).

#include "hydraulic_action_replay.h"
#include "hydraulic_bench_support.h"

#include "draft_bench_support.h"

#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/store/http/zofta_http_routes.h>
#include <velto/store/http/zofta_http_server.h>
#include <velto/store/hydraulic_network_persistence.h>
#include <velto/store/project_service.h>
#include <velto/store/zofta_sys.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

using namespace velto::zofta;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 8;
constexpr int kRequestsPerClient = 500;

// Runs `server` on a thread of its own until destroyed.
template <typename ServerType>
class Running {
public:
  explicit Running(ServerType& server) : server_(server) {
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ~Running() {
    server_.stop();
    thread_.join();
  }
  int port() const { return port_; }

private:
  ServerType& server_;
  std::thread thread_;
  int port_ = 0;
};

// The slow end of sorted request latencies: p99 and beyond, where a stall shows.
void tailCounters(benchmark::State& state, const std::vector<double>& sorted) {
  state.counters["p99_ms"] = sorted[sorted.size() * 99 / 100];
  state.counters["p999_ms"] = sorted[sorted.size() * 999 / 1000];
  state.counters["max_ms"] = sorted.back();
}

void measure(benchmark::State& state, int port, const std::string& path, int clientCount = kClients,
             int requestsPerClient = kRequestsPerClient) {
  std::vector<double> latencies;
  double seconds = 0;
  for (auto _ : state) {
    std::vector<std::vector<double>> perClient(static_cast<std::size_t>(clientCount));
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < clientCount; ++c) {
      clients.emplace_back([&, c] {
        httplib::Client client("127.0.0.1", port);
        client.set_keep_alive(true);
        client.set_read_timeout(120, 0);
        for (int i = 0; i < requestsPerClient; ++i) {
          const Clock::time_point sent = Clock::now();
          const auto reply = client.Get(path);
          if (!reply || reply->status != 200) {
            std::fprintf(stderr, "GET %s failed: %s\n", path.c_str(),
                         reply ? reply->body.c_str() : "no reply");
            std::abort();
          }
          perClient[c].push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        }
      });
    }
    for (std::thread& client : clients) {
      client.join();
    }
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    for (const std::vector<double>& client : perClient) {
      latencies.insert(latencies.end(), client.begin(), client.end());
    }
  }
  std::sort(latencies.begin(), latencies.end());
  state.counters["requests_per_s"] = static_cast<double>(latencies.size()) / seconds;
  tailCounters(state, latencies);
}

void BM_BranchHead(benchmark::State& state) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("velto-http-bench-" + std::to_string(::getpid()));
  {
    ProjectService service(root, 4);
    const CommitMetadata metadata{*UuidV7::parse("0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b"), "Bench", "first"};
    const std::string project = service.createProject("bench", metadata).id;
    http::Server server;
    http::registerRoutes(server, service, BundleLimits{33554432, 100000, 8388608}, nullptr);
    Running running(server);
    measure(state, running.port(), "/zofta/v1/projects/" + project + "/branches/main/head");
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_BranchHead)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);

std::string compact(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

QString base64(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64());
}

// A network of `count` plain junctions.
velto::model::NetworkHydraulic junctionNetwork(int count) {
  velto::model::NetworkHydraulic network;
  network.uuid = QUuid::createUuid();
  network.name = QStringLiteral("bench");
  for (int i = 0; i < count; ++i) {
    velto::model::HydraulicNodeJunction junction;
    junction.id = QStringLiteral("J%1").arg(i);
    junction.uuid = QUuid::createUuid();
    junction.elevation_m = i % 100;
    network.nodes_junctions.append(junction);
  }
  return network;
}

// The save-events body that changes the junction's elevation by one metre.
std::string elevationEdit(velto::model::HydraulicNodeJunction& junction, const std::string& session,
                          const std::string& token, std::uint64_t generation) {
  using velto::model::ModelCodec;
  const QByteArray before = ModelCodec<velto::model::HydraulicNodeJunction>::encode(junction);
  junction.elevation_m += 1;
  const QByteArray after = ModelCodec<velto::model::HydraulicNodeJunction>::encode(junction);
  velto::model::ModelEditTransaction transaction;
  transaction.transactionUuid = QUuid::fromString(QString::fromStdString(UuidV7::generate().toString()));
  transaction.operation = QStringLiteral("hydraulic.junction.edit");
  transaction.edits = {{junction.uuid, QStringLiteral("HydraulicNodeJunction"), before, after}};
  const QJsonObject change{{"uuid", junction.uuid.toString(QUuid::WithoutBraces)},
                           {"kind", 1},
                           {"references", QJsonArray()},
                           {"payloadBase64", base64(after)}};
  return compact(
      {{"sessionId", QString::fromStdString(session)},
       {"fencingToken", QString::fromStdString(token)},
       {"expectedGeneration", QString::number(qulonglong(generation))},
       {"events", QJsonArray{base64(velto::model::ModelEditTransactionCodec::encode(transaction))}},
       {"changes", QJsonArray{change}}});
}

// The real file system, with the time its flushes take added up: the floor of a save.
class FlushTimingBackend : public velto::zofta::sys::ForwardingBackend {
public:
  std::atomic<std::int64_t> flushNanoseconds{0};

  int fsync(int fd) override {
    const Clock::time_point start = Clock::now();
    const int result = real().fsync(fd);
    flushNanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    return result;
  }
};

// Arg 0: the network is the draft's base revision; arg 1: it was imported into an unborn draft
// as its first save, so that the draft's candidate holds all of it.
void BM_SaveEvents10kJunctions(benchmark::State& state) {
  constexpr int kSaves = 250;
  const bool imported = state.range(0) == 1;
  FlushTimingBackend timing;
  velto::zofta::sys::Backend* const previous = velto::zofta::sys::installBackend(&timing);
  const std::filesystem::path root = bench::scratchDirectory("http-bench-save-events");
  {
    ProjectService service(root, 4, bench::stoppedClock());
    service.configureRepositoryRole(RepositoryRole::Private);
    const CommitMetadata metadata{*UuidV7::parse("0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b"), "Bench", "network"};
    const std::string project = service.createUnbornProject("bench").id;
    velto::model::NetworkHydraulic network = junctionNetwork(10000);
    std::optional<RevisionId> head;
    if (!imported) {
      head = service.commitModel(project, "main", hydraulic::fullDraftHydraulicNetworkChanges(network),
                                 metadata, std::nullopt);
    }
    const std::string session = UuidV7::generate().toString();
    const std::string draft =
        service
            .createWorkingCopyForBranch(project, service.branchId(project, "main")->toString(), head, session)
            .draftId;
    const WorkingCopyLease lease = service.acquireWorkingCopyLease(draft, session, 120);
    const std::string token = lease.token;
    std::uint64_t generation = lease.generation;
    if (imported) {
      generation = service
                       .saveWorkingCopyChanges(draft, session, token, generation,
                                               hydraulic::fullDraftHydraulicNetworkChanges(network))
                       .generation;
    }
    http::Server server;
    http::registerRoutes(server, service, BundleLimits{33554432, 100000, 8388608}, nullptr);
    Running running(server);
    httplib::Client client("127.0.0.1", running.port());
    client.set_keep_alive(true);
    // A POST leaves in two writes (head, then body); without this the second waits for an ACK.
    client.set_tcp_nodelay(true);
    const std::string path = "/zofta/v1/working-copies/" + draft + "/save-events";
    std::vector<double> latencies;
    std::vector<double> flushes;
    double seconds = 0;
    for (auto _ : state) {
      const Clock::time_point start = Clock::now();
      for (int i = 0; i < kSaves; ++i) {
        velto::model::HydraulicNodeJunction& junction = network.nodes_junctions[(i * 37) % 10000];
        const std::string body = elevationEdit(junction, session, token, generation);
        const std::int64_t flushedBefore = timing.flushNanoseconds.load();
        const Clock::time_point sent = Clock::now();
        const auto reply = client.Post(path, body, "application/json");
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        flushes.push_back(static_cast<double>(timing.flushNanoseconds.load() - flushedBefore) / 1e6);
        if (!reply || reply->status != 200) {
          std::fprintf(stderr, "save failed: %s\n", reply ? reply->body.c_str() : "no reply");
          std::abort();
        }
        ++generation;
      }
      seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    // The time beside the flushes, save by save: what the save spends that the disk does not ask.
    std::vector<double> beside(latencies.size());
    for (std::size_t i = 0; i < latencies.size(); ++i) {
      beside[i] = latencies[i] - flushes[i];
    }
    double flushTotal = 0;
    double saveTotal = 0;
    for (std::size_t i = 0; i < latencies.size(); ++i) {
      flushTotal += flushes[i];
      saveTotal += latencies[i];
    }
    std::sort(latencies.begin(), latencies.end());
    std::sort(flushes.begin(), flushes.end());
    std::sort(beside.begin(), beside.end());
    state.counters["requests_per_s"] = static_cast<double>(latencies.size()) / seconds;
    state.counters["median_ms"] = latencies[latencies.size() / 2];
    tailCounters(state, latencies);
    state.counters["fsync_median_ms"] = flushes[flushes.size() / 2];
    state.counters["fsync_p99_ms"] = flushes[flushes.size() * 99 / 100];
    state.counters["beside_fsync_median_ms"] = beside[beside.size() / 2];
    state.counters["beside_fsync_p99_ms"] = beside[beside.size() * 99 / 100];
    state.counters["save_to_fsync_ratio"] = flushTotal > 0 ? saveTotal / flushTotal : 0;
  }
  std::filesystem::remove_all(root);
  velto::zofta::sys::installBackend(previous);
}
// At most 4096 events fit a draft's journal: two iterations of 250 saves stay well inside it.
BENCHMARK(BM_SaveEvents10kJunctions)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_DraftNetworkImage(benchmark::State& state) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("velto-http-bench-draft-" + std::to_string(::getpid()));
  {
    ProjectService service(root, 16);
    service.configureRepositoryRole(RepositoryRole::Private);
    const CommitMetadata metadata{*UuidV7::parse("0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b"), "Bench", "first"};
    const std::string project = service.createProject("bench", metadata).id;
    const ProjectId projectId = *ProjectId::parse(project);
    velto::model::NetworkHydraulic network = bench::benchNetwork(10000);
    const RevisionId head = service.withRepository(project, [&](Repository& repository) {
      return hydraulic::saveHydraulicNetwork(repository, projectId, "main", network,
                                             repository.head(projectId, "main"), metadata);
    });
    const std::string session = UuidV7::generate().toString();
    const std::string branchId = service.branchId(project, "main")->toString();
    const std::string draft = service.createWorkingCopyForBranch(project, branchId, head, session).draftId;
    const WorkingCopyLease lease = service.acquireWorkingCopyLease(draft, session, 120);
    // A change whose record refers to nothing, as `changeFor` writes it.
    network.nodes_junctions[5000].elevation_m += 1.0;
    network.nodes_junctions[5000].demands[0].pattern_uuid = QUuid();
    service.saveWorkingCopyChanges(draft, session, lease.token, lease.generation,
                                   {hydraulic::changeFor(network.nodes_junctions[5000])});
    http::Server server;
    http::registerRoutes(server, service, BundleLimits{33554432, 100000, 8388608}, nullptr);
    Running running(server);
    const std::string path = "/zofta/v1/working-copies/" + draft + "/networks/" +
                             network.uuid.toString(QUuid::WithoutBraces).toStdString();
    // The first read after the database opened, apart: it reads the base revision whole.
    httplib::Client first("127.0.0.1", running.port());
    first.set_read_timeout(120, 0);
    const Clock::time_point sent = Clock::now();
    const auto reply = first.Get(path);
    state.counters["first_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    if (!reply || reply->status != 200) {
      std::abort();
    }
    measure(state, running.port(), path, 2, 50);
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_DraftNetworkImage)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// GET of the History cursor, which the client reads after every save and navigation, on an
// unborn draft of 10,000 junctions (imported as its first save) after 20, 200 and 4,000 one-field
// edits (4,096 is the journal's limit): the cursor proves its undo and redo targets on the journal
// (goal under 20 ms, not growing with the journal). Rounds of a save, an undo and a redo over HTTP,
// each followed by the cursor as the client reads it: first_p99_ms is the cursor's first request on
// each new generation, later_p99_ms the three requests after it, opening_ms the first request after
// the database opened (it proves the journal from the files), save_p99_ms the rounds' saves, proofs
// the journals the rounds' reads proved whole from the files. after_saves_* is the first request
// after a round's saves alone: the window reads the cursor once a run of saves has settled, which
// the second argument (saves in a row, up to 20) stands for.
void BM_HistoryCursorUnbornDraft(benchmark::State& state) {
  constexpr int kRounds = 12;
  constexpr int kLaterReads = 3;
  const int events = static_cast<int>(state.range(0));
  // Saves in a row before the cursor is read: from the second on, a save finds its predecessor's
  // journal hand-off not yet run.
  const int savesInARow = static_cast<int>(state.range(1));
  const std::filesystem::path root = bench::scratchDirectory("http-bench-cursor");
  {
    ProjectService service(root, 4, bench::stoppedClock());
    service.configureRepositoryRole(RepositoryRole::Private);
    const std::string project = service.createUnbornProject("bench").id;
    const std::string branchId = service.branchId(project, "main")->toString();
    velto::model::NetworkHydraulic network = junctionNetwork(10000);
    const std::string session = UuidV7::generate().toString();
    const std::string draft =
        service.createWorkingCopyForBranch(project, branchId, std::nullopt, session).draftId;
    const WorkingCopyLease lease = service.acquireWorkingCopyLease(draft, session, 120);
    std::uint64_t generation =
        service
            .saveWorkingCopyChanges(draft, session, lease.token, lease.generation,
                                    hydraulic::fullDraftHydraulicNetworkChanges(network))
            .generation;
    for (int i = 0; i < events; ++i) {
      using velto::model::ModelCodec;
      velto::model::HydraulicNodeJunction& junction = network.nodes_junctions[(i * 37) % 10000];
      const QByteArray before = ModelCodec<velto::model::HydraulicNodeJunction>::encode(junction);
      junction.elevation_m += 1;
      velto::model::ModelEditTransaction transaction;
      transaction.transactionUuid = QUuid::fromString(QString::fromStdString(UuidV7::generate().toString()));
      transaction.operation = QStringLiteral("hydraulic.junction.edit");
      transaction.edits = {{junction.uuid, QStringLiteral("HydraulicNodeJunction"), before,
                            ModelCodec<velto::model::HydraulicNodeJunction>::encode(junction)}};
      const QByteArray frame = velto::model::ModelEditTransactionCodec::encode(transaction);
      generation = service
                       .saveWorkingCopyTransactions(draft, session, lease.token, generation,
                                                    {hydraulic::changeFor(junction)},
                                                    {Bytes(frame.begin(), frame.end())}, std::nullopt)
                       .generation;
    }
    http::Server server;
    http::registerRoutes(server, service, BundleLimits{33554432, 100000, 8388608}, nullptr);
    Running running(server);
    httplib::Client client("127.0.0.1", running.port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(120, 0);
    const std::string base = "/zofta/v1/working-copies/" + draft;
    const auto post = [&](const std::string& path, const std::string& body) {
      const auto reply = client.Post(base + path, body, "application/json");
      if (!reply || reply->status != 200) {
        std::fprintf(stderr, "POST %s failed: %s\n", path.c_str(), reply ? reply->body.c_str() : "no reply");
        std::abort();
      }
      ++generation;
    };
    const auto navigate = [&](std::uint64_t position) {
      post("/history/navigate",
           compact({{"operationId", QString::fromStdString(UuidV7::generate().toString())},
                    {"sessionId", QString::fromStdString(session)},
                    {"fencingToken", QString::fromStdString(lease.token)},
                    {"expectedGeneration", QString::number(qulonglong(generation))},
                    {"expectedHead", QJsonValue(QJsonValue::Null)},
                    {"actionPosition", QString::number(qulonglong(position))}}));
    };
    std::vector<double> first;
    std::vector<double> later;
    std::vector<double> saves;
    std::vector<double> afterSaves;
    const auto readCursor = [&](bool afterSaving) {
      for (int read = 0; read <= kLaterReads; ++read) {
        const Clock::time_point sent = Clock::now();
        const auto reply = client.Get(base + "/history/cursor");
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
        if (!reply || reply->status != 200) {
          std::fprintf(stderr, "cursor failed: %s\n", reply ? reply->body.c_str() : "no reply");
          std::abort();
        }
        (read == 0 ? first : later).push_back(ms);
        if (read == 0 && afterSaving) {
          afterSaves.push_back(ms);
        }
      }
    };
    std::uint64_t journal = static_cast<std::uint64_t>(events);
    // The first request after the database opened proves the journal from the files, apart.
    {
      const Clock::time_point sent = Clock::now();
      const auto reply = client.Get(base + "/history/cursor");
      state.counters["opening_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
      if (!reply || reply->status != 200) {
        std::abort();
      }
    }
    const std::uint64_t proofsBefore = hydraulic::journalProofsFromFiles();
    for (auto _ : state) {
      for (int round = 0; round < kRounds; ++round) {
        for (int save = 0; save < savesInARow; ++save) {
          velto::model::HydraulicNodeJunction& junction =
              network.nodes_junctions[(round * 53 + save * 7 + 11) % 10000];
          const std::string body = elevationEdit(junction, session, lease.token, generation);
          const Clock::time_point sent = Clock::now();
          post("/save-events", body);
          saves.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
          ++journal;
        }
        readCursor(true);
        navigate(journal - 1);
        readCursor(false);
        navigate(journal);
        readCursor(false);
      }
    }
    std::sort(first.begin(), first.end());
    std::sort(later.begin(), later.end());
    state.counters["first_p99_ms"] = first[first.size() * 99 / 100];
    state.counters["first_median_ms"] = first[first.size() / 2];
    state.counters["later_p99_ms"] = later[later.size() * 99 / 100];
    std::sort(afterSaves.begin(), afterSaves.end());
    state.counters["after_saves_median_ms"] = afterSaves[afterSaves.size() / 2];
    state.counters["after_saves_max_ms"] = afterSaves.back();
    std::sort(saves.begin(), saves.end());
    state.counters["save_p99_ms"] = saves[saves.size() * 99 / 100];
    state.counters["save_median_ms"] = saves[saves.size() / 2];
    // Journals the rounds' reads proved whole from the files (none when every hand-off served).
    state.counters["proofs"] = double(hydraulic::journalProofsFromFiles() - proofsBefore);
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_HistoryCursorUnbornDraft)
    ->Args({20, 1})
    ->Args({200, 1})
    ->Args({200, 3})
    ->Args({4000, 1})
    ->Args({4000, 3})
    ->Args({200, 20})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The frame alone: routing, the pre-request checks and the envelope, without the store.
void BM_FrameHealth(benchmark::State& state) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("velto-http-bench-health-" + std::to_string(::getpid()));
  {
    ProjectService service(root, 4);
    http::Server server;
    http::registerRoutes(server, service, BundleLimits{33554432, 100000, 8388608}, nullptr);
    Running running(server);
    measure(state, running.port(), "/zofta/v1/health");
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_FrameHealth)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);

// The bare library server with the database server's listen queue: with the library's own five,
// eight clients connecting at once lose a SYN now and then and wait the second of its retry.
class EchoServer : public httplib::Server {
public:
  int bind_to_any_port(const std::string& host) {
    const int port = httplib::Server::bind_to_any_port(host);
    if (port > 0) {
      ::listen(svr_sock_, SOMAXCONN);
    }
    return port;
  }
};

void BM_EchoCeiling(benchmark::State& state) {
  EchoServer server;
  // The database server's keep-alive request count and socket option, so that the two differ
  // only in what they do per request.
  server.set_keep_alive_max_count(1000);
  server.set_tcp_nodelay(true);
  server.Get("/echo", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"({"id":null})", "application/json");
  });
  Running running(server);
  measure(state, running.port(), "/echo");
}
BENCHMARK(BM_EchoCeiling)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
