/*
 * Keeps a failure count, a back-off deadline and the last known instance id for each upstream.
 * Failures passed to recordUnreachable lengthen the back-off that coolingDown reads;
 * recordAnswered ends it and stores the id that instanceInTrace and refusesJoin look for in a
 * request's trace. Until an upstream has answered with a valid id, both trace checks return false
 * for it. One mutex guards the shared map, and callers supply the time, so every nowMs must come
 * from the same clock.
 */
#include <velto/map_server/cascade_upstream_health.h>

#include <algorithm>

namespace velto::map_server {

// Upper-case digits are refused, so each id has one spelling and the byte-wise comparisons
// elsewhere in this file hold.
bool isCascadeInstanceId(const QByteArray& value) {
  if (value.size() != 36) {
    return false;
  }
  for (qsizetype i = 0; i < value.size(); ++i) {
    const char c = value.at(i);
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') {
        return false;
      }
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

QList<QByteArray> cascadeTraceIds(const QByteArray& headerValue) {
  QList<QByteArray> ids;
  if (headerValue.isEmpty()) {
    return ids;
  }
  for (const QByteArray& piece : headerValue.split(',')) {
    // trimmed() drops exactly the ASCII white space the header rule names.
    const QByteArray id = piece.trimmed();
    if (isCascadeInstanceId(id)) {
      ids.append(id);
    }
  }
  return ids;
}

std::int64_t CascadeUpstreamHealth::cooldownForFailures(std::int32_t failures) {
  if (failures <= 0) {
    return 0;
  }
  // Gives 5000, 10000, 20000 and 40000 ms for one to four failures; the fifth would give 80000 and
  // is cut to 60000. Limiting the shift keeps a long run of failures from overflowing.
  const std::int64_t doubled = std::int64_t{5000} << (std::min(failures, 5) - 1);
  return std::min<std::int64_t>(doubled, 60000);
}

bool CascadeUpstreamHealth::coolingDown(const QString& upstream, std::int64_t nowMs) const {
  const std::lock_guard lock(mutex_);
  const auto it = states_.constFind(upstream);
  return it != states_.constEnd() && it->cooldownUntil > nowMs;
}

void CascadeUpstreamHealth::recordUnreachable(const QString& upstream, const QString& reason,
                                              std::int64_t nowMs) {
  const std::lock_guard lock(mutex_);
  CascadeUpstreamState& state = states_[upstream];
  state.lastFailureAt = nowMs;
  state.lastError = reason;
  if (state.cooldownUntil > nowMs) {
    return;  // failures during a back-off neither count nor extend it
  }
  ++state.consecutiveFailures;
  state.cooldownUntil = nowMs + cooldownForFailures(state.consecutiveFailures);
}

void CascadeUpstreamHealth::recordAnswered(const QString& upstream, const QByteArray& instanceId,
                                           std::int64_t nowMs) {
  const std::lock_guard lock(mutex_);
  CascadeUpstreamState& state = states_[upstream];
  state.consecutiveFailures = 0;
  state.cooldownUntil = 0;
  state.lastAnsweredAt = nowMs;
  // An answer without a valid id still ends the back-off but leaves the id learned earlier in
  // place.
  if (isCascadeInstanceId(instanceId)) {
    state.instanceId = instanceId;
  }
}

bool CascadeUpstreamHealth::instanceInTrace(const QString& upstream, const QList<QByteArray>& trace) const {
  if (trace.isEmpty()) {
    return false;
  }
  const std::lock_guard lock(mutex_);
  const auto it = states_.constFind(upstream);
  return it != states_.constEnd() && !it->instanceId.isEmpty() && trace.contains(it->instanceId);
}

bool CascadeUpstreamHealth::refusesJoin(const QString& upstream, const QList<QByteArray>& trace,
                                        const QByteArray& ownInstanceId) const {
  if (trace.isEmpty() || !isCascadeInstanceId(ownInstanceId)) {
    return false;
  }
  const std::lock_guard lock(mutex_);
  const auto it = states_.constFind(upstream);
  if (it == states_.constEnd() || it->instanceId.isEmpty() || !trace.contains(it->instanceId)) {
    return false;
  }
  // Of two servers waiting on each other only the one with the greater id refuses.
  return it->instanceId < ownInstanceId;
}

void CascadeUpstreamHealth::reset() {
  const std::lock_guard lock(mutex_);
  states_.clear();
}

QHash<QString, CascadeUpstreamState> CascadeUpstreamHealth::snapshot() const {
  const std::lock_guard lock(mutex_);
  return states_;
}

}  // namespace velto::map_server
