#include "velto/tunnel/wireguard_runtime_status.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>
#include <vector>

namespace velto::network {

WireGuardRuntimeStatus* WireGuardRuntimeStatus::instance() {
  static WireGuardRuntimeStatus monitor;
  return &monitor;
}

QString WireGuardRuntimeStatus::suspendedError(const QString& name) {
  return QCoreApplication::translate("WireGuardRuntimeStatus",
                                     "The WireGuard tunnel \u201c%1\u201d is stopped. Start it in Settings "
                                     "\u2192 WireGuard VPN \u2192 Status.")
      .arg(name);
}

void WireGuardRuntimeStatus::starting(const QString& profileId, const QObject* owner, const QString& label) {
  if (profileId.isEmpty() || owner == nullptr) {
    return;
  }
  stopped(owner);
  Transport record;
  record.profileId = profileId;
  record.state = State::Starting;
  record.sequence = ++lastSequence_;
  record.label = label;
  transports_.insert(owner, std::move(record));
  knownProfiles_.insert(profileId);
  errors_.remove(profileId);
  emit statusChanged(profileId);
}

void WireGuardRuntimeStatus::running(const QObject* owner, Sampler sampler) {
  const auto found = transports_.find(owner);
  if (found == transports_.end()) {
    return;
  }
  found->state = State::Running;
  found->sampler = std::move(sampler);
  const QString profileId = found->profileId;
  emit statusChanged(profileId);
}

void WireGuardRuntimeStatus::httpReachable(const QObject* owner) {
  const auto found = transports_.find(owner);
  if (found == transports_.end() || found->state != State::Running || found->reachable) {
    return;
  }
  found->reachable = true;
  const QString profileId = found->profileId;
  emit statusChanged(profileId);
}

void WireGuardRuntimeStatus::stopped(const QObject* owner) {
  const auto found = transports_.find(owner);
  if (found == transports_.end()) {
    return;
  }
  const QString profileId = found->profileId;
  transports_.erase(found);
  emit statusChanged(profileId);
}

void WireGuardRuntimeStatus::failed(const QObject* owner, const QString& error) {
  const auto found = transports_.find(owner);
  if (found == transports_.end()) {
    return;
  }
  const QString profileId = found->profileId;
  const QString label = found->label;
  if (suspendedProfiles_.contains(profileId) && !label.isEmpty()) {
    QStringList& labels = refused_[profileId];
    if (!labels.contains(label)) {
      labels.append(label);
    }
  }
  transports_.erase(found);
  errors_.insert(profileId, error);
  emit statusChanged(profileId);
}

void WireGuardRuntimeStatus::setSuspended(const QString& profileId, bool suspended) {
  if (profileId.isEmpty() || suspendedProfiles_.contains(profileId) == suspended) {
    return;
  }
  if (suspended) {
    suspendedProfiles_.insert(profileId);
    knownProfiles_.insert(profileId);
  } else {
    suspendedProfiles_.remove(profileId);
    refused_.remove(profileId);
    errors_.remove(profileId);
  }
  emit statusChanged(profileId);
}

bool WireGuardRuntimeStatus::isSuspended(const QString& profileId) const {
  return suspendedProfiles_.contains(profileId);
}

void WireGuardRuntimeStatus::reportSuspendedRequest(const QString& profileId) {
  if (suspendedProfiles_.contains(profileId)) {
    emit suspendedProfileNeeded(profileId);
  }
}

QStringList WireGuardRuntimeStatus::refusedConnections(const QString& profileId) const {
  return refused_.value(profileId);
}

WireGuardRuntimeStatus::Snapshot WireGuardRuntimeStatus::snapshot(const QString& profileId) const {
  Snapshot result;
  if (!knownProfiles_.contains(profileId)) {
    return result;
  }
  for (const Transport& record : transports_) {
    if (record.profileId != profileId) {
      continue;
    }
    if (record.state == State::Running) {
      ++result.runningConnections;
      if (record.reachable) {
        ++result.reachableConnections;
      }
    } else if (record.state == State::Starting) {
      ++result.startingConnections;
    }
  }
  const auto error = errors_.constFind(profileId);
  if (suspendedProfiles_.contains(profileId)) {
    result.state = State::Suspended;
  } else if (result.runningConnections > 0) {
    result.state = State::Running;
  } else if (result.startingConnections > 0) {
    result.state = State::Starting;
  } else if (error != errors_.constEnd()) {
    result.state = State::Failed;
  } else {
    result.state = State::Stopped;
  }
  if (error != errors_.constEnd()) {
    result.error = *error;
  }
  return result;
}

QStringList WireGuardRuntimeStatus::connections(const QString& profileId) const {
  std::vector<std::pair<quint64, QString>> running;
  for (const Transport& record : transports_) {
    if (record.profileId == profileId && record.state == State::Running) {
      running.emplace_back(record.sequence, record.label);
    }
  }
  std::sort(running.begin(), running.end());
  QStringList labels;
  labels.reserve(static_cast<qsizetype>(running.size()));
  for (auto& [sequence, label] : running) {
    labels.append(std::move(label));
  }
  return labels;
}

bool WireGuardRuntimeStatus::telemetry(const QString& profileId, TunnelTelemetry& out) const {
  for (const Transport& record : transports_) {
    if (record.profileId != profileId || record.state != State::Running || !record.sampler) {
      continue;
    }
    TunnelTelemetry sample;
    if (record.sampler(sample)) {
      out = std::move(sample);
      return true;
    }
  }
  return false;
}

}  // namespace velto::network
