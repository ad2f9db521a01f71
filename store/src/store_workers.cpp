// The handle's helper threads; see store_workers.h.

#include "store_workers.h"

#include <sched.h>

#include <algorithm>

namespace velto::zofta::detail {

// Splits items into chunks that the caller and a fixed set of helper threads take from one shared
// cursor. `run` publishes a round's state under `mutex_` and wakes the helpers; caller and helpers
// then go through `drain`, and `run` waits until the helpers have checked in. That state describes
// one round at a time, so calls to `run` must not overlap.
StoreWorkers::StoreWorkers(unsigned threads) {
  for (unsigned i = 1; i < threads; ++i) {
    helpers_.emplace_back([this] { helperLoop(); });
  }
}

StoreWorkers::~StoreWorkers() {
  {
    const std::lock_guard guard(mutex_);
    // Set under the mutex, so a helper about to sleep cannot miss the wake-up.
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& helper : helpers_) {
    helper.join();
  }
}

unsigned StoreWorkers::usableProcessors(unsigned cap) {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Stays 1 if the affinity call fails.
  int count = 1;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    count = CPU_COUNT(&set);
  }
  return std::clamp(static_cast<unsigned>(count), 1u, std::max(cap, 1u));
}

void StoreWorkers::run(std::size_t count, std::size_t chunk, const Work& work) {
  if (count == 0) {
    return;
  }
  chunk = std::max<std::size_t>(chunk, 1);
  if (helpers_.empty() || count <= chunk) {
    work(0, count);
    return;
  }
  std::unique_lock lock(mutex_);
  work_ = &work;
  count_ = count;
  chunk_ = chunk;
  next_ = 0;
  helpersDone_ = 0;
  error_ = nullptr;
  ++round_;
  lock.unlock();
  wake_.notify_all();
  drain();
  lock.lock();
  // Every helper checks in for every round, so none can still hold `work` after the return.
  finished_.wait(lock, [&] { return helpersDone_ == helpers_.size(); });
  work_ = nullptr;
  if (error_) {
    std::exception_ptr error = error_;
    error_ = nullptr;
    std::rethrow_exception(error);
  }
}

void StoreWorkers::drain() {
  for (;;) {
    std::size_t begin;
    {
      const std::lock_guard guard(mutex_);
      // After an error no new range is handed out, but ranges already running finish.
      if (next_ >= count_ || error_) {
        return;
      }
      begin = next_;
      // With 10 items in chunks of 4: [0, 4), [4, 8), [8, 10).
      next_ = std::min(count_, next_ + chunk_);
    }
    // Needs no lock: `run` changes `count_` and `chunk_` only between rounds.
    const std::size_t end = std::min(count_, begin + chunk_);
    try {
      (*work_)(begin, end);
    } catch (...) {
      const std::lock_guard guard(mutex_);
      if (!error_) {
        error_ = std::current_exception();
      }
    }
  }
}

void StoreWorkers::helperLoop() {
  std::uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // Comparing round numbers lets a helper that was not yet waiting at the notify still join
      // the round, and keeps it from joining twice.
      wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
      if (stopping_) {
        return;
      }
      seen = round_;
    }
    drain();
    {
      const std::lock_guard guard(mutex_);
      ++helpersDone_;
    }
    finished_.notify_one();
  }
}

}  // namespace velto::zofta::detail
