#pragma once

#if defined(__unix__)
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace velto::bench {

// The process's peak resident size so far in MiB: a run's own peak when it is the only benchmark
// the program runs (--benchmark_filter).
inline double peakResidentMiB() {
#if defined(__unix__)
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
#else
  return 0.0;
#endif
}

// The process's resident size now in MiB.
inline double residentMiB() {
#if defined(__unix__)
  long pages = 0;
  long resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) {
    return 0.0;
  }
  const bool read = std::fscanf(statm, "%ld %ld", &pages, &resident) == 2;
  std::fclose(statm);
  return read ? static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
                    (1024.0 * 1024.0)
              : 0.0;
#else
  return 0.0;
#endif
}

}  // namespace velto::bench
