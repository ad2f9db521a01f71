#pragma once

// Memory held back for a run while it runs. Qt's hash tables (6.4) allocate inside inserts that
// cannot let std::bad_alloc out, so memory that runs out there would end the process. Each run
// holds a reserve of its own, and the threads that work for it are bound to it. When an
// allocation on such a thread fails, the allocator's new handler hands that run's reserve back:
// the allocation then succeeds, and the run, which asks `spent` with every cancel check and once
// more at its end, stops and fails as out of memory. An allocation that fails on a thread bound to
// no run (another part of the process, a request no machine could grant) touches no run.
//
// The C++ runtime keeps one new handler for the process, and a library may put its own in its
// place: every run makes this handler the process's again as it starts, keeping the one it
// replaces to call for what the reserves cannot make good. A run whose memory fails without it
// still fails as out of memory, by the std::bad_alloc or the toolkit's code it sees. A run that
// cannot take its reserve has no room to run in and fails at once.

#include <atomic>
#include <cstddef>

namespace velto::simulation {

inline constexpr std::size_t kRunMemoryReserveBytes = std::size_t{32} << 20;

class RunMemoryReserve;

// How many allocations of the threads of the run the calling thread works for have failed so
// far; 0 on a thread bound to no run.
unsigned runMemoryReserveSpends();

// The run the calling thread works for, or null.
RunMemoryReserve* currentRunMemoryReserve();

class RunMemoryReserve {
public:
  // Takes the reserve and binds the calling thread to this run until the object goes.
  RunMemoryReserve();
  ~RunMemoryReserve();
  RunMemoryReserve(const RunMemoryReserve&) = delete;
  RunMemoryReserve& operator=(const RunMemoryReserve&) = delete;

  // Whether the reserve could be taken.
  bool armed() const { return armed_; }

  // How many allocations of this run's threads have failed since this object was made.
  unsigned spends() const { return spends_.load(); }
  bool spent() const { return spends() != 0; }

  // Binds the calling thread to a run (to none for null) while it lives; the binding it replaces
  // comes back after.
  class ThreadBinding {
  public:
    explicit ThreadBinding(RunMemoryReserve* run);
    ~ThreadBinding();
    ThreadBinding(const ThreadBinding&) = delete;
    ThreadBinding& operator=(const ThreadBinding&) = delete;

  private:
    RunMemoryReserve* previous_;
  };

private:
  // The new handler: called by operator new when an allocation failed; returning makes it try
  // again.
  static void handBack();
  static void installHandler();

  std::atomic<void*> block_{nullptr};
  std::atomic<unsigned> spends_{0};
  bool armed_ = false;
  ThreadBinding binding_;
};

}  // namespace velto::simulation
