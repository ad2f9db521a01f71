#pragma once

// Memory held back for a run while it runs. Qt's hash tables (6.4) allocate inside inserts that
// cannot let std::bad_alloc out, so memory that runs out there would end the process. The reserve
// is handed back by the allocator's new handler when an allocation fails: that allocation then
// succeeds, and the run, which asks `spent` with every cancel check and once more at its end,
// stops and fails as out of memory. The handler and the reserve are the process's, since that is
// where the C++ runtime keeps its new handler; the first run installs it, every run arms the
// reserve again. A run that cannot arm it has no room to run in and fails at once.

#include <cstddef>

namespace velto::simulation {

inline constexpr std::size_t kRunMemoryReserveBytes = std::size_t{32} << 20;

// How many times, in this process so far, a failed allocation has taken the reserve.
unsigned runMemoryReserveSpends();

class RunMemoryReserve {
public:
  RunMemoryReserve();
  RunMemoryReserve(const RunMemoryReserve&) = delete;
  RunMemoryReserve& operator=(const RunMemoryReserve&) = delete;

  // Whether the reserve was there when this object was made.
  bool armed() const { return armed_; }

  // Whether an allocation failed, and took the reserve, since this object was made (in any run
  // of the process: a run beside it is as short of memory).
  bool spent() const;

private:
  unsigned spendsAtStart_;
  bool armed_;
};

}  // namespace velto::simulation
