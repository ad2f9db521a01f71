// The one call of many that a test makes fail: calls are counted on every thread, and the one
// chosen fails. Constant-initialised, so that it serves calls made before any constructor runs.
#pragma once

#include <atomic>

namespace velto::test {

class FailureCountdown {
public:
  constexpr FailureCountdown() = default;

  // Counts a call; true when it is the chosen one. Not instrumented: the address sanitizer's own
  // start calls malloc before its shadow memory is there.
  __attribute__((no_sanitize("address", "undefined"))) bool failsNow() {
    made_.fetch_add(1, std::memory_order_relaxed);
    if (left_.load(std::memory_order_relaxed) < 0)
      return false;
    if (left_.fetch_sub(1, std::memory_order_relaxed) != 0)
      return false;
    failed_.store(true, std::memory_order_relaxed);
    return true;
  }
  // The call `n` from now fails (0: the next one); below zero, none fails.
  void failAt(long n) {
    failed_ = false;
    left_ = n;
  }
  void failNone() { left_ = -1; }
  bool chosenFailed() const { return failed_.load(); }
  long count() const { return made_.load(); }

private:
  std::atomic<long> left_{-1};
  std::atomic<long> made_{0};
  std::atomic<bool> failed_{false};
};

}  // namespace velto::test
