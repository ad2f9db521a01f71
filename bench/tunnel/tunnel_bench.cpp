// The tunnel bridge's speed: starts, telemetry, stops with relays open, the first CONNECT of a fresh
// tunnel, the first byte on an established one, one relayed stream, and parsing a 2 MiB text.

#include <velto/tunnel/wireguard_bridge.h>
#include <velto/tunnel/wireguard_client.h>
#include <velto/tunnel/wireguard_conf.h>

#include "relay_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace velto::network;
using namespace velto::network::test;

// A peer that never answers: a start needs no contact.
WireGuardConfig quietBenchConfig() {
  return bridgeConfig(9);
}

// Each iteration builds a fresh client, so the time covers construction, start, stop and
// destruction. A failed start ends the run with an error instead of timing a client that never
// came up.
void BM_TunnelStartStop(benchmark::State& state) {
  // Each benchmark that starts a client calls this itself before its first one, so any of them can
  // be run alone through a filter.
  installWireGuardBridge();
  for (auto _ : state) {
    WireGuardClient client;
    if (!client.start(quietBenchConfig())) {
      state.SkipWithError("start failed");
      return;
    }
    client.stop();
  }
}
BENCHMARK(BM_TunnelStartStop)->Unit(benchmark::kMillisecond);

void BM_TunnelTelemetry(benchmark::State& state) {
  installWireGuardBridge();
  WireGuardClient client;
  if (!client.start(quietBenchConfig())) {
    state.SkipWithError("start failed");
    return;
  }
  // One session and one telemetry object serve all iterations; only the query is timed, not the
  // start.
  WireGuardTelemetry telemetry;
  for (auto _ : state) {
    benchmark::DoNotOptimize(client.telemetry(&telemetry));
  }
}
BENCHMARK(BM_TunnelTelemetry)->Unit(benchmark::kMicrosecond);

// The resident size now, in MiB.
double currentResidentMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // True only when the line begins with the label. What follows its six characters is padding, a
    // number and a unit in kB: stod skips the padding and stops at the unit, so 20480 kB gives
    // 20.0.
    if (line.rfind("VmRSS:", 0) == 0) {
      return std::stod(line.substr(6)) / 1024.0;
    }
  }
  return 0.0;
}

int tunnelBenchDescriptors() {
  int count = 0;
  // The iterator's own open directory is in the count too. Callers use the difference of two
  // counts, where it cancels out.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// Ten idle sessions at once: the resident size each adds.
void BM_TunnelIdleResident(benchmark::State& state) {
  installWireGuardBridge();
  {
    // One session comes and goes before the baseline, so memory that a first start allocates and
    // keeps is not charged to the ten measured ones.
    WireGuardClient warmUp;
    warmUp.start(quietBenchConfig());
  }
  for (auto _ : state) {
    const double before = currentResidentMiB();
    std::vector<std::unique_ptr<WireGuardClient>> clients;
    for (int i = 0; i < 10; ++i) {
      clients.push_back(std::make_unique<WireGuardClient>());
      clients.back()->start(quietBenchConfig());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Read while all ten clients are still alive: growth from 40 to 65 MiB reports 2.5 per
    // session. The counter is the result here; the iteration's time includes the sleep above.
    state.counters["MiB_per_idle_session"] = (currentResidentMiB() - before) / 10.0;
  }
}
BENCHMARK(BM_TunnelIdleResident)->Iterations(1)->Unit(benchmark::kMillisecond);

// A thousand start and stop cycles: what stays behind.
void BM_TunnelThousandCycles(benchmark::State& state) {
  installWireGuardBridge();
  for (auto _ : state) {
    {
      WireGuardClient warmUp;
      warmUp.start(quietBenchConfig());
    }
    const double residentBefore = currentResidentMiB();
    const int descriptorsBefore = tunnelBenchDescriptors();
    for (int i = 0; i < 1000; ++i) {
      // No explicit stop: each cycle leaves the ending of its session to the client's destructor.
      WireGuardClient client;
      client.start(quietBenchConfig());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    state.counters["resident_MiB_added"] = currentResidentMiB() - residentBefore;
    state.counters["descriptors_added"] = tunnelBenchDescriptors() - descriptorsBefore;
  }
}
BENCHMARK(BM_TunnelThousandCycles)->Iterations(1)->Unit(benchmark::kMillisecond);

// The order of construction matters: the server must be listening before the peer program starts,
// because its port goes into the forward argument. Members are destroyed in reverse, so the peer
// goes before the server it forwards to.
struct PeerSetup {
  explicit PeerSetup(const std::string& reply) : server(reply), port(freeUdpPort()) {
    peer = std::make_unique<TestPeer>(VELTO_BENCH_PEER_PROGRAM, port,
                                      QStringList{"-forward", QStringLiteral("8080=%1").arg(server.port())});
  }
  LoopbackServer server;
  quint16 port;
  std::unique_ptr<TestPeer> peer;
};

void BM_TunnelFirstConnect(benchmark::State& state) {
  installWireGuardBridge();
  PeerSetup setup("x");
  for (auto _ : state) {
    WireGuardClient client;
    if (!client.start(bridgeConfig(setup.port))) {
      state.SkipWithError("start failed");
      return;
    }
    // Zero is the SOCKS5 success code, so starting at -1 keeps an attempt that got no reply from
    // passing as a success.
    int reply = -1;
    const int fd = socks5Connect(client.proxy(), "192.0.2.1", 8080, &reply);
    if (reply != 0) {
      state.SkipWithError("CONNECT failed");
      return;
    }
    state.PauseTiming();
    ::close(fd);
    client.stop();
    // The peer refuses a new handshake whose timestamp does not pass its last one, and handshake
    // timestamps have a grain of about 16 ms; a real peer never sees restarts that close together.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TunnelFirstConnect)->Unit(benchmark::kMillisecond);

void BM_TunnelStream(benchmark::State& state) {
  installWireGuardBridge();
  const std::string payload(64 << 20, 'v');
  PeerSetup setup(payload);
  WireGuardClient client;
  if (!client.start(bridgeConfig(setup.port))) {
    state.SkipWithError("start failed");
    return;
  }
  // The tunnel stays up across iterations, but each opens a new connection, so the time holds a
  // CONNECT as well as the 64 MiB transfer.
  for (auto _ : state) {
    int reply = -1;
    const int fd = socks5Connect(client.proxy(), "192.0.2.1", 8080, &reply);
    ::shutdown(fd, SHUT_WR);
    const std::string got = relayReadToEnd(fd);
    ::close(fd);
    // A short stream would still be counted as a full payload in the byte rate below, so it ends
    // the run.
    if (got.size() != payload.size()) {
      state.SkipWithError("stream cut short");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(payload.size()));
}
BENCHMARK(BM_TunnelStream)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_TunnelStopWith100Relays(benchmark::State& state) {
  installWireGuardBridge();
  PeerSetup setup(std::string(1, 'x'));
  for (auto _ : state) {
    state.PauseTiming();
    WireGuardClient client;
    client.start(bridgeConfig(setup.port));
    std::vector<int> fds;
    for (int i = 0; i < 100; ++i) {
      int reply = -1;
      fds.push_back(socks5Connect(client.proxy(), "192.0.2.1", 8080, &reply));
    }
    state.ResumeTiming();
    // The descriptors stay open until after this call, so the client stops with its relays not yet
    // closed from this side.
    client.stop();
    state.PauseTiming();
    for (int fd : fds) {
      ::close(fd);
    }
    // The timer must be running again before the next iteration's PauseTiming.
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TunnelStopWith100Relays)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WireGuardConfParse2MiB(benchmark::State& state) {
  QByteArray text =
      "[Interface]\nPrivateKey = yAup8SN+mJEFao15oed8vzBId+xv2aVTQvLJtJ7mBbs=\nAddress = 10.0.0.2/32\n"
      "[Peer]\nPublicKey = xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=\nEndpoint = a.b:1\n";
  // Each appended line is 44 bytes, less than the 64 held back, so the loop ends 21 to 64 bytes
  // short of the limit. Newlines then fill the text to exactly the maximum size.
  while (text.size() < wireGuardConfMaxBytes - 64) {
    text.append("AllowedIPs = 10.1.2.0/24, fd00::/64 # route\n");
  }
  text.append(QByteArray(wireGuardConfMaxBytes - text.size(), '\n'));
  for (auto _ : state) {
    benchmark::DoNotOptimize(parseWireGuardConf(text));
  }
}
BENCHMARK(BM_WireGuardConfParse2MiB)->Unit(benchmark::kMillisecond);

}  // namespace
