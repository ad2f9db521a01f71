/*
 * Keeps one record per WireGuard profile and drives it from timers, pool callbacks and probe
 * sockets. setCascade creates and deletes records; a new one asks the pool for a lease, and
 * leaseArrived either stores it or arms a retry with a growing delay. With a lease held,
 * sampleLiveness judges the peer from handshake age and sent bytes, and a negative verdict starts
 * probes that can reverse it. resolved combines the kept cascade with the records' current state,
 * and resolvedChanged tells listeners to fetch it again. Callbacks that can outlive a record check
 * a QPointer before using it.
 */
#include "velto/map_server/map_upstream_tunnels.h"

#include <velto/tunnel/wireguard_runtime_status.h>
#include <velto/tunnel/wireguard_tunnel_pool.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace velto::map_server {

using velto::network::WireGuardRuntimeStatus;
using velto::network::WireGuardTunnelLease;

namespace {

class QtMapUpstreamTimer final : public MapUpstreamTimer {
public:
  explicit QtMapUpstreamTimer(bool singleShot) {
    timer_.setSingleShot(singleShot);
    // The lambda needs no context object: the sender is this object's own member, so the
    // connection ends with it.
    QObject::connect(&timer_, &QTimer::timeout, [this] { timedOut(); });
  }
  void start(int intervalMs) override { timer_.start(intervalMs); }
  void stop() override { timer_.stop(); }
  bool isActive() const override { return timer_.isActive(); }

private:
  QTimer timer_;
};

constexpr int kMapUpstreamLivenessMs = 5000;
constexpr int kMapUpstreamProbeMs = 15000;
// Shorter than the probe interval, so a probe that times out is gone before the next tick.
constexpr int kMapUpstreamProbeTimeoutMs = 10000;
// Compared with <=, so a handshake 179999 ms old still counts as fresh and one of 180000 ms does
// not.
constexpr qint64 kMapUpstreamFreshHandshakeMs = 179999;
constexpr qint64 kMapUpstreamStaleTrafficMs = 19999;

}  // namespace

// One record per profile id the cascade names. No meta-object of its own: a QObject so that the
// probe socket can be its child and the lease callback can guard it.
class MapUpstreamTunnels::ProfileTunnel : public QObject {
public:
  explicit ProfileTunnel(QObject* parent) : QObject(parent) {}
  ~ProfileTunnel() override {
    WireGuardRuntimeStatus::instance()->stopped(this);
    // The members then go in reverse order, the lease last: that ends this record's use of the
    // shared tunnel. A probe socket still alive dies with the record as its child.
  }

  // Declared first so that it is destroyed last. An empty client means no tunnel is held at
  // present.
  WireGuardTunnelLease lease;
  std::unique_ptr<MapUpstreamTimer> retryTimer;
  int failureCount = 0;
  // While false, lastTxBytes is no baseline yet and the next sample only records one.
  bool sampled = false;
  quint64 lastTxBytes = 0;
  // When sent bytes were first seen to change without a fresh handshake; 0 means no such period is
  // running.
  qint64 staleSinceMs = 0;
  // Starts true, so a new lease is used at once and withdrawn only on evidence.
  bool reachable = true;
  std::unique_ptr<MapUpstreamTimer> livenessTimer;
  std::unique_ptr<MapUpstreamTimer> probeTimer;
  QPointer<QTcpSocket> probeSocket;
  QString profileId;
  QStringList upstreamNames;
  QList<QUrl> upstreamUrls;

  void resetSamples() {
    sampled = false;
    lastTxBytes = 0;
    staleSinceMs = 0;
  }
  void resetLiveness() {
    resetSamples();
    reachable = true;
  }
  // The pointer is cleared by hand because deleteLater frees the socket only later, and until then
  // probe would take it for one in progress.
  void dropProbe() {
    if (QTcpSocket* socket = probeSocket.data()) {
      socket->abort();
      socket->deleteLater();
      probeSocket.clear();
    }
  }
};

MapUpstreamTunnels* MapUpstreamTunnels::instance() {
  static MapUpstreamTunnels* const tunnels = new MapUpstreamTunnels(QCoreApplication::instance());
  return tunnels;
}

MapUpstreamTunnels::MapUpstreamTunnels(QObject* parent, MapUpstreamTunnelsClock clock)
    : QObject(parent), clock_(std::move(clock)) {
  if (!clock_.nowUnixMs) {
    clock_.nowUnixMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
  }
  if (!clock_.makeTimer) {
    clock_.makeTimer = [](const QString&, MapUpstreamTimerRole role) -> std::unique_ptr<MapUpstreamTimer> {
      return std::make_unique<QtMapUpstreamTimer>(role == MapUpstreamTimerRole::Retry);
    };
  }
  velto::network::onWireGuardTunnelRestart(this, [this](const QString& profileId) { restarted(profileId); });
}

MapUpstreamTunnels::~MapUpstreamTunnels() {
  // The records are children, but they must go while this object is still whole: their timers'
  // handlers and the status report refer to it.
  const QList<ProfileTunnel*> records = tunnelsByProfile_.values();
  // Emptied before the deletions so that a lookup made meanwhile finds no record rather than a
  // deleted one.
  tunnelsByProfile_.clear();
  qDeleteAll(records);
}

int MapUpstreamTunnels::retryDelayMs(int failureCount) {
  // The clamp bounds the shift for any count: 0 or 1 gives 5000 ms, 4 gives 40000, and from 5 on
  // 80000 is cut to 60000.
  const int exponent = std::clamp(failureCount - 1, 0, 4);
  return std::min(5000 * (1 << exponent), 60000);
}

qint64 MapUpstreamTunnels::nowUnixMs() const {
  return clock_.nowUnixMs();
}

void MapUpstreamTunnels::setCascade(const MapCascadeConfig& cascade) {
  cascade_ = cascade;
  QHash<QString, QPair<QStringList, QList<QUrl>>> wanted;
  // Remembers first mention, since QHash has no stable order. Upstreams A, B and C on profiles p1,
  // p2 and p1 give the order p1, p2, with A and C sharing the record of p1.
  QStringList order;
  for (const MapCascadeUpstream& upstream : cascade_.upstreams) {
    if (upstream.wireGuardProfileId.isEmpty()) {
      continue;
    }
    if (!wanted.contains(upstream.wireGuardProfileId)) {
      order << upstream.wireGuardProfileId;
    }
    auto& lists = wanted[upstream.wireGuardProfileId];
    lists.first << upstream.name;
    lists.second << upstream.url;
  }
  for (auto it = tunnelsByProfile_.begin(); it != tunnelsByProfile_.end();) {
    const auto found = wanted.constFind(it.key());
    if (found == wanted.constEnd()) {
      ProfileTunnel* record = it.value();
      // Erased before the delete, so the map never holds a pointer to a dead record.
      it = tunnelsByProfile_.erase(it);
      delete record;
      continue;
    }
    // A kept record gets new names and URLs without touching its lease; the next log line or probe
    // uses them.
    it.value()->upstreamNames = found->first;
    it.value()->upstreamUrls = found->second;
    ++it;
  }
  for (const QString& profileId : order) {
    if (tunnelsByProfile_.contains(profileId)) {
      continue;
    }
    auto* record = new ProfileTunnel(this);
    record->profileId = profileId;
    record->upstreamNames = wanted.value(profileId).first;
    record->upstreamUrls = wanted.value(profileId).second;
    record->retryTimer = clock_.makeTimer(profileId, MapUpstreamTimerRole::Retry);
    record->livenessTimer = clock_.makeTimer(profileId, MapUpstreamTimerRole::Liveness);
    record->probeTimer = clock_.makeTimer(profileId, MapUpstreamTimerRole::Probe);
    QPointer<ProfileTunnel> guard(record);
    record->livenessTimer->setTimeout([this, guard] {
      if (guard) {
        sampleLiveness(guard.data());
      }
    });
    record->probeTimer->setTimeout([this, guard] {
      if (guard) {
        probe(guard.data());
      }
    });
    // Inserted before the start, so that a listener answering resolvedChanged finds the record
    // whenever the lease arrives.
    tunnelsByProfile_.insert(profileId, record);
    start(record);
  }
}

// Works on a copy, so the kept cascade never picks up a proxy from a tunnel that may later go
// away. An upstream whose tunnel is down or unreachable is returned as it was given.
MapCascadeConfig MapUpstreamTunnels::resolved() const {
  MapCascadeConfig copy = cascade_;
  for (MapCascadeUpstream& upstream : copy.upstreams) {
    if (upstream.wireGuardProfileId.isEmpty()) {
      continue;
    }
    const ProfileTunnel* record = tunnelsByProfile_.value(upstream.wireGuardProfileId);
    if (record != nullptr && record->lease.client && record->reachable) {
      upstream.proxy = velto::network::wireGuardQtProxy(*record->lease.client);
    }
  }
  return copy;
}

QStringList MapUpstreamTunnels::profileIds() const {
  return tunnelsByProfile_.keys();
}

void MapUpstreamTunnels::start(ProfileTunnel* record) {
  const QString label = tr("MAP upstream (%1)").arg(record->upstreamNames.join(QStringLiteral(", ")));
  WireGuardRuntimeStatus::instance()->starting(record->profileId, record, label);
  // The lease may arrive after this object or the record is gone; the raw record pointer is used
  // only once both guards hold.
  velto::network::acquireWireGuardTunnel(
      record->profileId, [self = QPointer<MapUpstreamTunnels>(this), guard = QPointer<ProfileTunnel>(record),
                          record](const WireGuardTunnelLease& lease) {
        if (self && guard) {
          self->leaseArrived(record, lease);
        }
      });
}

void MapUpstreamTunnels::leaseArrived(ProfileTunnel* record, const WireGuardTunnelLease& lease) {
  if (lease.client) {
    // Old timers, probe and samples go before the new lease is stored, so no byte count from an
    // earlier tunnel becomes the baseline for this one.
    record->livenessTimer->stop();
    record->probeTimer->stop();
    record->dropProbe();
    record->resetLiveness();
    record->lease = lease;
    record->failureCount = 0;
    record->livenessTimer->start(kMapUpstreamLivenessMs);
    WireGuardRuntimeStatus::instance()->running(record,
                                                velto::network::wireGuardTelemetrySampler(lease.client));
    emit resolvedChanged();
    return;
  }
  const QString error = lease.error.isEmpty() ? tr("WireGuard tunnel failed to start.") : lease.error;
  WireGuardRuntimeStatus::instance()->failed(record, error);
  record->failureCount += 1;
  qWarning().noquote() << "MAP upstream WireGuard tunnel failed to start; retrying:" << error;
  // Replacing the handler keeps at most one retry pending per record.
  QPointer<ProfileTunnel> guard(record);
  record->retryTimer->setTimeout([this, guard] {
    if (guard) {
      start(guard.data());
    }
  });
  // The count was raised just above, so the first failure waits 5 seconds and the second 10.
  record->retryTimer->start(retryDelayMs(record->failureCount));
}

void MapUpstreamTunnels::sampleLiveness(ProfileTunnel* record) {
  if (!record->lease.client) {
    return;
  }
  velto::network::WireGuardTelemetry telemetry;
  // Without telemetry the previous verdict and samples stand.
  if (!record->lease.client->telemetry(&telemetry)) {
    return;
  }
  const qint64 now = nowUnixMs();
  const qint64 handshake = telemetry.lastHandshakeUnixMs;
  const quint64 sent = telemetry.txBytes;
  bool verdict = true;
  if (handshake > 0 && now - handshake <= kMapUpstreamFreshHandshakeMs) {
    record->sampled = true;
    record->lastTxBytes = sent;
    record->staleSinceMs = 0;
  } else {
    // Without a fresh handshake, silence alone is no proof: an idle tunnel stays reachable until
    // sent bytes change. With a baseline at 0 s and a change seen at 5 s, the verdict is still
    // true at 20 s (15000 ms) and turns false at 25 s (20000 ms).
    if (!record->sampled) {
      record->sampled = true;
      record->lastTxBytes = sent;
    } else if (sent != record->lastTxBytes) {
      record->lastTxBytes = sent;
      if (record->staleSinceMs == 0) {
        record->staleSinceMs = now;
      }
    }
    verdict = record->staleSinceMs == 0 || now - record->staleSinceMs <= kMapUpstreamStaleTrafficMs;
  }
  setReachable(record, verdict);
}

void MapUpstreamTunnels::setReachable(ProfileTunnel* record, bool value) {
  // Only a change of verdict passes, so repeated samples neither restart the probe timer nor emit
  // again.
  if (record->reachable == value) {
    return;
  }
  record->reachable = value;
  const QString names = record->upstreamNames.join(QStringLiteral(", "));
  if (value) {
    record->probeTimer->stop();
    qInfo().noquote() << "MAP upstream WireGuard peer answers again; using" << names;
  } else {
    record->probeTimer->start(kMapUpstreamProbeMs);
    qWarning().noquote() << "MAP upstream WireGuard peer does not answer; skipping" << names
                         << "until it does";
  }
  emit resolvedChanged();
}

void MapUpstreamTunnels::probe(ProfileTunnel* record) {
  // Probes only an unreachable peer, one socket at a time.
  if (!record->lease.client || record->reachable || record->upstreamUrls.isEmpty() || record->probeSocket) {
    return;
  }
  // The record's first upstream stands for the whole profile. An https URL without a port is tried
  // on 443, any other scheme on 80.
  const QUrl& target = record->upstreamUrls.first();
  const QString host = target.host(QUrl::FullyDecoded);
  const int defaultPort = target.scheme() == QLatin1String("https") ? 443 : 80;
  const auto port = static_cast<quint16>(target.port(defaultPort));

  auto* socket = new QTcpSocket(record);
  // Sends the connection through the tunnel; a direct one would say nothing about the peer.
  socket->setProxy(velto::network::wireGuardQtProxy(*record->lease.client));
  record->probeSocket = socket;
  QPointer<ProfileTunnel> guard(record);
  QPointer<MapUpstreamTunnels> self(this);
  connect(socket, &QTcpSocket::connected, this, [self, guard, socket] {
    socket->abort();
    socket->deleteLater();
    if (!self || !guard) {
      return;
    }
    guard->probeSocket.clear();
    // Clears the old stale period, which would otherwise make the next sample withdraw the peer
    // again. That sample now just sets a new baseline.
    guard->resetSamples();
    self->setReachable(guard.data(), true);
  });
  connect(socket, &QTcpSocket::errorOccurred, this, [guard, socket](QAbstractSocket::SocketError) {
    socket->deleteLater();
    // By now another socket may have taken this place, so only its own entry is cleared.
    if (guard && guard->probeSocket == socket) {
      guard->probeSocket.clear();
    }
  });
  // With the socket as context, the timeout lapses if the socket is destroyed earlier.
  QTimer::singleShot(kMapUpstreamProbeTimeoutMs, Qt::CoarseTimer, socket, [socket] {
    socket->abort();
    socket->deleteLater();
  });
  socket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

// Returns the record to its initial state and asks for a new lease. The pending retry is stopped
// so it cannot start a second request, and the signal goes out with the lease already empty, so
// listeners drop the old proxy before a new one comes.
void MapUpstreamTunnels::restarted(const QString& profileId) {
  ProfileTunnel* record = tunnelsByProfile_.value(profileId);
  if (record == nullptr) {
    return;
  }
  record->livenessTimer->stop();
  record->probeTimer->stop();
  record->dropProbe();
  record->resetLiveness();
  record->lease = WireGuardTunnelLease{};
  record->retryTimer->stop();
  record->failureCount = 0;
  emit resolvedChanged();
  start(record);
}

}  // namespace velto::map_server
