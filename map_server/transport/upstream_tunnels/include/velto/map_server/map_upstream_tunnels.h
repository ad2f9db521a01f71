#pragma once

// The process-wide keeper of the WireGuard tunnels that the map cascade's upstreams name: one lease
// on the shared tunnel of every profile the cascade names, a watch on whether the peer still
// answers, and the cascade handed back with the tunnel's SOCKS5 proxy on every upstream whose
// tunnel runs and answers. Upstreams that name a profile but carry no proxy are skipped by the tile
// and terrain services; direct upstreams pass unchanged. GUI thread only; no lock.
//
// It lives above the tunnel pool (tunnel/), which the map server's own folder may not link.

#include <velto/map_server/map_provider.h>

#include <QHash>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace velto::network {
struct WireGuardTunnelLease;
}

namespace velto::map_server {

// A timer one profile's record drives. The process uses Qt's timers; tests fire their own.
class MapUpstreamTimer {
public:
  virtual ~MapUpstreamTimer() = default;
  virtual void start(int intervalMs) = 0;
  virtual void stop() = 0;
  virtual bool isActive() const = 0;
  void setTimeout(std::function<void()> onTimeout) { onTimeout_ = std::move(onTimeout); }

protected:
  void timedOut() {
    // The handler may delete this timer's record; run a copy.
    const std::function<void()> handler = onTimeout_;
    if (handler) {
      handler();
    }
  }

private:
  std::function<void()> onTimeout_;
};

// Retry is single-shot (the back-off), liveness (5 s) and probe (15 s) repeat.
enum class MapUpstreamTimerRole { Retry, Liveness, Probe };

// The clock and the timers, replaceable as a whole; empty members take the real ones.
struct MapUpstreamTunnelsClock {
  std::function<qint64()> nowUnixMs;
  std::function<std::unique_ptr<MapUpstreamTimer>(const QString& profileId, MapUpstreamTimerRole role)>
      makeTimer;
};

class MapUpstreamTunnels : public QObject {
  Q_OBJECT

public:
  // Created on the first call (from the GUI thread) as a child of the application object.
  static MapUpstreamTunnels* instance();

  explicit MapUpstreamTunnels(QObject* parent = nullptr, MapUpstreamTunnelsClock clock = {});
  ~MapUpstreamTunnels() override;

  // Keeps the cascade and holds one tunnel record for each distinct non-empty profile id it names
  // (compared exactly). Records of profiles still named keep their lease and state. Emits nothing.
  void setCascade(const MapCascadeConfig& cascade);
  // The kept cascade with the tunnel's proxy on every upstream whose tunnel runs and answers.
  MapCascadeConfig resolved() const;

  // The profile ids that have a record, for the settings page and diagnostics.
  QStringList profileIds() const;

  // The delay before the n-th retry in a row (n from 1): 5, 10, 20, 40, then 60 seconds.
  static int retryDelayMs(int failureCount);

signals:
  void resolvedChanged();

private:
  class ProfileTunnel;

  void start(ProfileTunnel* record);
  void leaseArrived(ProfileTunnel* record, const velto::network::WireGuardTunnelLease& lease);
  void sampleLiveness(ProfileTunnel* record);
  void setReachable(ProfileTunnel* record, bool value);
  void probe(ProfileTunnel* record);
  void restarted(const QString& profileId);
  qint64 nowUnixMs() const;

  MapCascadeConfig cascade_;
  QHash<QString, ProfileTunnel*> tunnelsByProfile_;
  MapUpstreamTunnelsClock clock_;
};

}  // namespace velto::map_server
