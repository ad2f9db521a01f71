#include <velto/simulation/run_result_heap_policy.h>

#include <cstdint>

#if defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define VELTO_RUN_RESULT_HEAP_POLICY 1
#endif

namespace velto::simulation {

#if defined(VELTO_RUN_RESULT_HEAP_POLICY)
namespace {

// The largest threshold the C library accepts: lists below it come from the heap.
constexpr int kMmapThresholdBytes = 32 * 1024 * 1024;
// The C library's defaults, restored after the reservation.
constexpr int kDefaultMmapMax = 65536;
constexpr int kDefaultTopPadBytes = 128 * 1024;

// Marks the free top of the heap for huge pages. The top chunk's size is what mallinfo2 calls
// keepcost; the heap ends at the current break.
bool adviseHeapTop(std::size_t reserveBytes) {
  const std::size_t top = mallinfo2().keepcost;
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // The first page holds the top chunk's header.
  const std::uintptr_t begin = (end - top + 2 * page - 1) & ~(page - 1);
  if (top < reserveBytes || begin >= end) {
    return false;
  }
  return madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) == 0;
}

}  // namespace

bool reserveRunResultHeap(std::size_t reserveBytes) {
  if (mallinfo2().keepcost >= reserveBytes) {
    return adviseHeapTop(reserveBytes);
  }
  // One block as large as the reservation, taken from the heap (mapping it on its own is turned
  // off for the moment) and freed at once: the heap keeps the room, whose pages stay untouched.
  // When the break cannot move, the C library maps the block elsewhere: then there is no room to
  // advise, and the heap's top no longer ends at the break.
  const auto breakBefore = reinterpret_cast<std::uintptr_t>(sbrk(0));
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TOP_PAD, 0);
  void* block = malloc(reserveBytes);
  free(block);
  mallopt(M_TOP_PAD, kDefaultTopPadBytes);
  mallopt(M_MMAP_MAX, kDefaultMmapMax);
  const auto breakAfter = reinterpret_cast<std::uintptr_t>(sbrk(0));
  return block != nullptr && breakAfter > breakBefore && adviseHeapTop(reserveBytes);
}

void releaseFreedHeap(std::size_t reserveBytes) {
  const bool reserved = mallinfo2().keepcost >= reserveBytes;
  malloc_trim(0);
  if (reserved) {
    reserveRunResultHeap(reserveBytes);
  }
}

bool applyRunResultHeapPolicy(std::size_t reserveBytes) {
  // Freed memory is never trimmed from the top of the heap, which would give the advised room back.
  // One arena: a run's worker thread allocates from the main heap too, not from a heap of its own.
  if (mallopt(M_MMAP_THRESHOLD, kMmapThresholdBytes) == 0 || mallopt(M_TRIM_THRESHOLD, -1) == 0 ||
      mallopt(M_ARENA_MAX, 1) == 0) {
    return false;
  }
  return reserveRunResultHeap(reserveBytes);
}

#else

bool reserveRunResultHeap(std::size_t) {
  return false;
}

void releaseFreedHeap(std::size_t) {}

bool applyRunResultHeapPolicy(std::size_t) {
  return false;
}

#endif

}  // namespace velto::simulation
