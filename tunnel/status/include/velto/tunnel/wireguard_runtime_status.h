#pragma once

// The process-wide record of what every WireGuard tunnel is doing: its owners (the objects that use
// a profile's shared tunnel) report starting, running, failed, reachable and stopped under their
// own address; the pool keeps the user's stop decision here. It starts and stops nothing itself.
// Lives on the GUI thread; no lock.

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace velto::network {

class WireGuardRuntimeStatus : public QObject {
  Q_OBJECT

public:
  enum class State : qint32 {
    NotStarted = 0,
    Stopped = 1,
    Starting = 2,
    Running = 3,
    Failed = 4,
    Suspended = 5
  };

  struct Snapshot {
    State state = State::NotStarted;
    qint32 runningConnections = 0;
    qint32 startingConnections = 0;
    qint32 reachableConnections = 0;
    QString error;
  };

  struct TunnelTelemetry {
    qint64 startedUnixMs = 0;
    qint64 lastHandshakeUnixMs = 0;  // 0 before the first handshake
    quint64 rxBytes = 0;
    quint64 txBytes = 0;
    quint64 persistentKeepalive = 0;  // seconds, 0 when off
    quint64 activeProxyConnections = 0;
    quint64 acceptedProxyConnections = 0;
    quint64 failedProxyDials = 0;
    QString endpoint;
  };

  // Fills the record from a running tunnel; false when the tunnel is gone or gave no sample.
  using Sampler = std::function<bool(TunnelTelemetry&)>;

  struct Transport {
    QString profileId;
    State state = State::Starting;  // Starting or Running only
    bool reachable = false;
    quint64 sequence = 0;
    QString label;
    Sampler sampler;
  };

  static WireGuardRuntimeStatus* instance();
  static QString suspendedError(const QString& name);

  // Owner reports; the owner's address is a key only and is never dereferenced.
  void starting(const QString& profileId, const QObject* owner, const QString& label);
  void running(const QObject* owner, Sampler sampler);
  void httpReachable(const QObject* owner);
  void stopped(const QObject* owner);
  void failed(const QObject* owner, const QString& error);

  void setSuspended(const QString& profileId, bool suspended);
  bool isSuspended(const QString& profileId) const;
  void reportSuspendedRequest(const QString& profileId);
  QStringList refusedConnections(const QString& profileId) const;

  Snapshot snapshot(const QString& profileId) const;
  QStringList connections(const QString& profileId) const;
  // The first running owner's sample that succeeds; out is untouched when none does.
  bool telemetry(const QString& profileId, TunnelTelemetry& out) const;

signals:
  void statusChanged(const QString& profile_id);
  void suspendedProfileNeeded(const QString& profile_id);

private:
  WireGuardRuntimeStatus() = default;

  QHash<const QObject*, Transport> transports_;
  QSet<QString> knownProfiles_;
  QHash<QString, QString> errors_;
  QSet<QString> suspendedProfiles_;
  QHash<QString, QStringList> refused_;
  quint64 lastSequence_ = 0;
};

}  // namespace velto::network
