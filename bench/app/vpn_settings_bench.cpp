// The WireGuard VPN settings page: a status refresh with telemetry, a reload of 200 profiles with
// 1,000 connection records, and loading and highlighting a 10,000-line configuration.

#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/app/tunnel/wireguard_vpn_settings_widget.h>
#include <velto/config/gui_config_store.h>
#include <velto/config/memory_backend.h>
#include <velto/config/wireguard_profiles.h>
#include <velto/tunnel/wireguard_runtime_status.h>

#include "gui_bench_main.h"

#include <QPlainTextEdit>
#include <QUuid>

namespace {

using velto::app::WireGuardVpnSettingsWidget;
using velto::network::WireGuardRuntimeStatus;

struct VpnBenchStore {
  VpnBenchStore() { setGuiConfigStore(&store); }
  ~VpnBenchStore() { setGuiConfigStore(nullptr); }
  QString add(const std::string& name, const std::string& text) {
    return QString::fromStdString(
        velto::config::WireGuardProfiles::open(store).value().importText({name, "", text}).value().id.text());
  }
  velto::config::MemoryStorage storage;
  velto::config::OwnerStore store =
      velto::config::OwnerStore::openInMemory(storage, velto::config::OpenOptions{}).value();
};

const std::string kVpnBenchText =
    "[Interface]\nPrivateKey = wH3l4+zjfMYbv1NHOwcrQ6SpMa/YvfQK5ZdpjIsvq1E=\nAddress = 10.7.0.2/32\n"
    "[Peer]\nPublicKey = p4QM1vHdVY6tJnQDOo/1uQYcV1zHXaMT9/rtsYkoKDc=\nEndpoint = 127.0.0.1:51820\n"
    "AllowedIPs = 192.0.2.0/24\n";

void BM_VpnRefreshStatusWithTelemetry(benchmark::State& state) {
  VpnBenchStore bench;
  const QString id = bench.add("Office", kVpnBenchText);
  WireGuardVpnSettingsWidget page;
  QObject owner;
  WireGuardRuntimeStatus::instance()->starting(id, &owner, QStringLiteral("http://db.example:8080"));
  WireGuardRuntimeStatus::instance()->running(&owner, [](WireGuardRuntimeStatus::TunnelTelemetry& out) {
    out.startedUnixMs = QDateTime::currentMSecsSinceEpoch() - 60000;
    out.lastHandshakeUnixMs = out.startedUnixMs + 1000;
    out.rxBytes = 123456789;
    out.txBytes = 98765;
    out.persistentKeepalive = 25;
    out.endpoint = QStringLiteral("198.51.100.7:51820");
    return true;
  });
  for (auto _ : state) {
    page.refreshStatus();
  }
  WireGuardRuntimeStatus::instance()->stopped(&owner);
}
BENCHMARK(BM_VpnRefreshStatusWithTelemetry)->Unit(benchmark::kMicrosecond);

void BM_VpnRefreshFromStorage(benchmark::State& state) {
  VpnBenchStore bench;
  QStringList ids;
  for (int i = 0; i < 200; ++i) {
    ids << bench.add("Profile " + std::to_string(i), kVpnBenchText);
  }
  QList<velto::app::ProjectServerProfile> records;
  for (int i = 0; i < 1000; ++i) {
    velto::app::ProjectServerProfile record;
    record.repositoryId = QStringLiteral("0190a5b2-7c3d-7e4f-8a1b-%1").arg(i, 12, 10, QLatin1Char('0'));
    record.name = QStringLiteral("Database %1").arg(i);
    record.endpoint = QStringLiteral("http://db%1.example:8080/zofta/v1").arg(i);
    record.wireGuardProfileId = ids[i % ids.size()];
    records << record;
  }
  if (!velto::app::saveProjectServerProfiles(records)) {
    state.SkipWithError("the connection records were not stored");
    return;
  }
  WireGuardVpnSettingsWidget page;
  for (auto _ : state) {
    page.refreshFromStorage();
  }
}
BENCHMARK(BM_VpnRefreshFromStorage)->Unit(benchmark::kMillisecond);

void BM_VpnLoadAndHighlightTenThousandLines(benchmark::State& state) {
  VpnBenchStore bench;
  std::string text = kVpnBenchText;
  while (std::count(text.begin(), text.end(), '\n') < 10000) {
    text += "# a comment line\nAllowedIPs = 10.0.0.0/8, 172.16.0.0/12 # office\n";
  }
  const QString id = bench.add("Large", text);
  WireGuardVpnSettingsWidget page;
  for (auto _ : state) {
    page.showProfileStatus(id);
    page.loadSelection();
    benchmark::DoNotOptimize(
        page.findChild<QPlainTextEdit*>(QStringLiteral("wireguardVpnEditor"))->document());
  }
}
BENCHMARK(BM_VpnLoadAndHighlightTenThousandLines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return runGuiBenchmarks(argc, argv);
}
