#pragma once

#include <algorithm>
#include <cstdint>

namespace velto::map::detail {

// The wait before the next try of a request that failed `attempts` times: one second, doubling,
// at most thirty.
inline int backoffDelayMs(int attempts) {
  return std::min(1000 << (attempts - 1), 30000);
}

// a mod n in [0, n): tile columns wrap around the antimeridian.
inline std::int64_t nonNegativeMod(std::int64_t a, std::int64_t n) {
  const std::int64_t r = a % n;
  return r < 0 ? r + n : r;
}

}  // namespace velto::map::detail
