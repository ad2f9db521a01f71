/*
 * Keeps process-wide counts and durations per counter kind and turns them into a JSON object. A
 * Scope measures the time between its construction and destruction, while count and add raise only
 * the count. Both write into one shared set of atomics, and neither records anything unless the
 * environment switch is on.
 */
#include <velto/map/map_render_diagnostics.h>

#include <QJsonObject>

#include <atomic>
#include <cstdlib>

namespace velto::map {

namespace {

using Clock = std::chrono::steady_clock;

struct CounterState {
  std::atomic<std::uint64_t> count{0};
  std::atomic<std::uint64_t> totalNs{0};
  std::atomic<std::uint64_t> maxNs{0};
};

struct DiagnosticsState {
  std::array<CounterState, MapRenderDiagnostics::kCounterCount> counters;
  Clock::time_point start = Clock::now();
  // Elapsed milliseconds at which the next log may be claimed.
  std::atomic<std::int64_t> nextLogMs{5000};
};

// Built on first use, so elapsed times run from the first call that reaches this state, not from
// process start.
DiagnosticsState& state() {
  static DiagnosticsState instance;
  return instance;
}

}  // namespace

// Looks at the first character only: "1" and "false" enable, while "0", "01" and an empty value do
// not.
bool MapRenderDiagnostics::switchValueEnables(const char* value) {
  return value != nullptr && value[0] != '\0' && value[0] != '0';
}

bool MapRenderDiagnostics::enabled() {
  // Read once; changing the variable later in the process has no effect.
  static const bool on = switchValueEnables(std::getenv("VELTO_MAP_RENDER_DIAGNOSTICS"));
  return on;
}

MapRenderDiagnostics::Scope::Scope(Counter kind) : kind_(kind), active_(enabled()) {
  if (active_) {
    start_ = Clock::now();
  }
}

MapRenderDiagnostics::Scope::~Scope() {
  if (!active_) {
    return;
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count();
  const std::uint64_t ns = elapsed > 0 ? std::uint64_t(elapsed) : 0;
  CounterState& counter = state().counters[std::size_t(kind_)];
  counter.count.fetch_add(1, std::memory_order_relaxed);
  counter.totalNs.fetch_add(ns, std::memory_order_relaxed);
  std::uint64_t seen = counter.maxNs.load(std::memory_order_relaxed);
  // A failed exchange reloads seen, so the loop ends once this value is stored or another thread
  // has stored one at least as large.
  while (ns > seen && !counter.maxNs.compare_exchange_weak(seen, ns, std::memory_order_relaxed)) {
  }
}

void MapRenderDiagnostics::count(Counter kind) {
  add(kind, 1);
}

void MapRenderDiagnostics::add(Counter kind, std::uint64_t amount) {
  if (enabled()) {
    state().counters[std::size_t(kind)].count.fetch_add(amount, std::memory_order_relaxed);
  }
}

bool MapRenderDiagnostics::claimLog(std::int64_t elapsedMs) {
  if (!enabled()) {
    return false;
  }
  std::int64_t due = state().nextLogMs.load();
  if (elapsedMs < due) {
    return false;
  }
  // Only one of several threads that read the same due time wins the exchange. A claim at 5200 ms
  // moves the next one to 10200 ms.
  return state().nextLogMs.compare_exchange_strong(due, elapsedMs + 5000);
}

std::int64_t MapRenderDiagnostics::elapsedMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - state().start).count();
}

QJsonObject MapRenderDiagnostics::snapshot() {
  DiagnosticsState& s = state();
  const auto elapsedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - s.start).count();
  QJsonObject counts;
  QJsonObject totals;
  QJsonObject maxima;
  for (int i = 0; i < kCounterCount; ++i) {
    const CounterState& counter = s.counters[std::size_t(i)];
    const QString name = QString::fromLatin1(CounterNames[std::size_t(i)]);
    counts.insert(name, double(counter.count.load(std::memory_order_relaxed)));
    // Counters that were never timed keep a zero total and appear under counts only.
    if (const std::uint64_t total = counter.totalNs.load(std::memory_order_relaxed); total != 0) {
      totals.insert(name, double(total) / 1e6);
    }
    if (const std::uint64_t maximum = counter.maxNs.load(std::memory_order_relaxed); maximum != 0) {
      maxima.insert(name, double(maximum) / 1e6);
    }
  }
  QJsonObject result;
  result.insert(QStringLiteral("kind"), QStringLiteral("velto_map_render_diagnostics"));
  result.insert(QStringLiteral("elapsed_ms"), double(elapsedNs / 1000000));
  result.insert(QStringLiteral("counts"), counts);
  result.insert(QStringLiteral("total_duration_ms"), totals);
  result.insert(QStringLiteral("max_duration_ms"), maxima);
  return result;
}

}  // namespace velto::map
