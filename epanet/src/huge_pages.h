// Huge pages for large arrays that are filled soon after they are allocated, where the system
// offers them (Linux with transparent huge pages, "madvise" mode included): such an array then
// costs a page fault per 2 MB instead of one per 4 kB.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace velto::epanet {

inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Advises the whole huge pages inside [data, data + bytes), before they are first touched; pages
// already touched, a refused advice or another system change nothing.
inline void adviseHugePages(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t from = (begin + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
  const std::uintptr_t to = (begin + bytes) & ~std::uintptr_t{kHugePage - 1};
  if (to > from)
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace velto::epanet
