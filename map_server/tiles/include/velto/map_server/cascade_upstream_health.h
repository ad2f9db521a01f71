#pragma once

// Per-upstream memory of one cascade consumer: back-off after failures and the instance id each
// upstream last answered with, which keeps requests from running in circles between servers.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <mutex>

namespace velto::map_server {

struct CascadeUpstreamState {
  std::int32_t consecutiveFailures = 0;
  std::int64_t cooldownUntil = 0;
  std::int64_t lastAnsweredAt = 0;
  std::int64_t lastFailureAt = 0;
  QString lastError;
  QByteArray instanceId;

  friend bool operator==(const CascadeUpstreamState&, const CascadeUpstreamState&) = default;
};

// 36 bytes, hyphens at 8, 13, 18 and 23, lower-case hexadecimal elsewhere.
bool isCascadeInstanceId(const QByteArray& value);

// The well-formed ids of a visited-instances header value, in header order, repeats kept.
QList<QByteArray> cascadeTraceIds(const QByteArray& headerValue);

class CascadeUpstreamHealth {
public:
  CascadeUpstreamHealth() = default;
  CascadeUpstreamHealth(const CascadeUpstreamHealth&) = delete;
  CascadeUpstreamHealth& operator=(const CascadeUpstreamHealth&) = delete;

  static std::int64_t cooldownForFailures(std::int32_t failures);

  bool coolingDown(const QString& upstream, std::int64_t nowMs) const;
  void recordUnreachable(const QString& upstream, const QString& reason, std::int64_t nowMs);
  void recordAnswered(const QString& upstream, const QByteArray& instanceId, std::int64_t nowMs);
  bool instanceInTrace(const QString& upstream, const QList<QByteArray>& trace) const;
  bool refusesJoin(const QString& upstream, const QList<QByteArray>& trace,
                   const QByteArray& ownInstanceId) const;
  void reset();
  QHash<QString, CascadeUpstreamState> snapshot() const;

private:
  mutable std::mutex mutex_;
  QHash<QString, CascadeUpstreamState> states_;
};

}  // namespace velto::map_server
