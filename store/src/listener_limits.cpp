/*
 * Caps a preferred connection count at an eighth of the process's soft limit on open files, with a
 * floor of eight.
 */
#include <velto/store/listener_limits.h>

#include <algorithm>

#include <sys/resource.h>

namespace velto {

std::size_t listenerConnectionLimit(std::size_t preferred) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return preferred;
  }
  const auto share = static_cast<std::size_t>(limit.rlim_cur / 8);
  return std::max<std::size_t>(std::min(preferred, share), 8);
}

}  // namespace velto
