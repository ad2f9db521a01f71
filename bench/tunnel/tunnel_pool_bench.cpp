// The shared tunnel pool and a tunnelled database connection: the acquire of a running tunnel to
// its callback, the GUI thread's share of a tunnel start, and a catalogue GET through the tunnel
// beside the same GET direct, to a server on 127.0.0.1 behind the test peer.

#include <velto/app/projects_client/zofta_connection.h>
#include <velto/config/gui_config_store.h>
#include <velto/config/memory_backend.h>
#include <velto/tunnel/wireguard_bridge.h>
#include <velto/tunnel/wireguard_profile_storage.h>
#include <velto/tunnel/wireguard_tunnel_pool.h>

#include "local_http_server.h"
#include "relay_support.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace velto::network;
using namespace velto::network::test;

QByteArray poolBenchProfile(quint16 peerPort) {
  return QByteArray("[Interface]\nPrivateKey = ") + kBridgePrivate +
         "\nAddress = 10.7.0.2/32\nDNS = 192.0.2.1\n[Peer]\nPublicKey = " + kPeerPublic +
         "\nEndpoint = 127.0.0.1:" + QByteArray::number(peerPort) + "\nAllowedIPs = 192.0.2.0/24\n";
}

// A GUI store in memory holding one profile for a peer on the port.
struct PoolBenchStore {
  explicit PoolBenchStore(quint16 peerPort) {
    installWireGuardBridge();
    setGuiConfigStore(&store);
    importWireGuardProfile("Bench", poolBenchProfile(peerPort), &profileId);
  }
  ~PoolBenchStore() { setGuiConfigStore(nullptr); }
  velto::config::MemoryStorage storage;
  velto::config::OwnerStore store =
      velto::config::OwnerStore::openInMemory(storage, velto::config::OpenOptions{}).value();
  QString profileId;
};

bool poolBenchWait(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 20000) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return true;
}

void BM_AcquireOfARunningTunnel(benchmark::State& state) {
  PoolBenchStore bench(9);  // a start needs no contact with the peer
  WireGuardTunnelLease held;
  acquireWireGuardTunnel(bench.profileId, [&](const WireGuardTunnelLease& lease) { held = lease; });
  if (!poolBenchWait([&] { return held.client != nullptr || !held.error.isEmpty(); }) || !held.client) {
    state.SkipWithError("the tunnel did not start");
    return;
  }
  for (auto _ : state) {
    bool delivered = false;
    acquireWireGuardTunnel(bench.profileId, [&](const WireGuardTunnelLease&) { delivered = true; });
    while (!delivered) {
      QCoreApplication::processEvents();
    }
  }
}
BENCHMARK(BM_AcquireOfARunningTunnel)->Unit(benchmark::kMicrosecond);

// The GUI thread's time of a start: the acquire call and the completion that delivers the lease;
// the bridge's blocking start runs on a worker and is not counted.
void BM_TunnelStartOnTheGuiThread(benchmark::State& state) {
  PoolBenchStore bench(9);
  for (auto _ : state) {
    WireGuardTunnelLease lease;
    bool delivered = false;
    const auto started = std::chrono::steady_clock::now();
    acquireWireGuardTunnel(bench.profileId, [&](const WireGuardTunnelLease& got) {
      lease = got;
      delivered = true;
    });
    auto guiTime = std::chrono::steady_clock::now() - started;
    QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher();
    while (!delivered) {
      // Waiting for the worker is not GUI work; the turns that handle events (the completion) are.
      const auto turn = std::chrono::steady_clock::now();
      if (dispatcher->processEvents(QEventLoop::AllEvents)) {
        guiTime += std::chrono::steady_clock::now() - turn;
      } else {
        QThread::usleep(20);
      }
    }
    state.SetIterationTime(std::chrono::duration<double>(guiTime).count());
    if (!lease.client) {
      state.SkipWithError("the tunnel did not start");
      return;
    }
    lease = {};
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}
BENCHMARK(BM_TunnelStartOnTheGuiThread)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// One catalogue GET and its whole reply: argument 0 direct, 1 through the tunnel.
void BM_CatalogueGet(benchmark::State& state) {
  const bool tunnelled = state.range(0) == 1;
  velto::map::test::LocalHttpServer server([](const velto::map::test::RecordedRequest&) {
    return velto::map::test::Reply{200, std::string(4096, 'x'), "application/json"};
  });
  const quint16 udpPort = freeUdpPort();
  TestPeer peer(VELTO_BENCH_PEER_PROGRAM, udpPort,
                {"-forward", QStringLiteral("8080=%1").arg(server.port()), "-name", "db.inner=192.0.2.1"});
  PoolBenchStore bench(udpPort);
  const QUrl endpoint = tunnelled ? QUrl("http://db.inner:8080/zofta/v1")
                                  : QUrl(QStringLiteral("http://127.0.0.1:%1/zofta/v1").arg(server.port()));
  velto::app::ZoftaConnection connection(endpoint, tunnelled ? bench.profileId : QString());
  QString openError = QStringLiteral("pending");
  connection.open([&](const QString& error) { openError = error; });
  if (!poolBenchWait([&] { return openError != QLatin1String("pending"); }) || !openError.isEmpty()) {
    state.SkipWithError("the connection did not open");
    return;
  }
  const QNetworkRequest request(QUrl(endpoint.toString() + QStringLiteral("/projects")));
  std::vector<double> micros;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    QNetworkReply* reply = connection.get(request);
    while (!reply->isFinished()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count());
    if (reply->error() != QNetworkReply::NoError) {
      state.SkipWithError("the GET failed");
      delete reply;
      return;
    }
    benchmark::DoNotOptimize(reply->readAll());
    delete reply;
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  }
}
BENCHMARK(BM_CatalogueGet)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
