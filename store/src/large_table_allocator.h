#pragma once

// Memory for the large tables of random access (the object index's slots, the node cache): on
// pages of 4 KiB, nearly every probe of a table of tens of megabytes also misses the processor's
// page translations, so blocks of 2 MiB and more are asked for on huge pages where the system
// gives them (elsewhere the request is ignored and the memory is ordinary).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace velto::zofta::detail {

inline constexpr std::size_t hugePageBytes = std::size_t{2} << 20;

// At least `bytes` (rounded up to whole huge pages when that large); freed with `std::free`.
inline void* allocateLarge(std::size_t bytes) {
  if (bytes < hugePageBytes) {
    void* memory = std::malloc(bytes == 0 ? 1 : bytes);
    if (memory == nullptr) {
      throw std::bad_alloc();
    }
    return memory;
  }
  const std::size_t rounded = (bytes + hugePageBytes - 1) & ~(hugePageBytes - 1);
  void* memory = std::aligned_alloc(hugePageBytes, rounded);
  if (memory == nullptr) {
    throw std::bad_alloc();
  }
#if defined(__linux__)
  // Advice only: without huge pages the memory is as good, only slower to probe.
  (void)madvise(memory, rounded, MADV_HUGEPAGE);
#endif
  return memory;
}

template <class T>
struct LargeTableAllocator {
  using value_type = T;
  LargeTableAllocator() = default;
  template <class U>
  explicit LargeTableAllocator(const LargeTableAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(allocateLarge(n * sizeof(T))); }
  void deallocate(T* memory, std::size_t) { std::free(memory); }
  friend bool operator==(const LargeTableAllocator&, const LargeTableAllocator&) { return true; }
};

struct LargeBlockDeleter {
  void operator()(std::uint8_t* memory) const { std::free(memory); }
};

}  // namespace velto::zofta::detail
