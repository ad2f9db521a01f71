#pragma once

// A process-wide allocation policy for programs that keep whole run timelines. A run keeps one
// list per entity kind and stored step: hundreds of lists of a few hundred kilobytes each, which
// the C library would map one by one and the kernel would fault in 4 KB at a time, a cost that
// dominates a long run on machines where page faults are expensive. The policy serves such lists
// from the main heap and asks the kernel to back a reserved stretch of that heap with huge pages,
// which it fills only when touched.
//
// Call `applyRunResultHeapPolicy` once at the start of main(), before any thread starts; a library
// never calls it. Every thread then allocates from the one main heap, so that a run on a worker
// thread is covered too. Memory freed afterwards stays with the process for later runs instead of
// being handed back at once.

#include <cstddef>

namespace velto::simulation {

// Address space reserved by default; nothing of it is used until touched.
inline constexpr std::size_t kDefaultRunResultHeapReserveBytes = std::size_t{1} << 31;

// True when the room is reserved and advised. False where the C library or the kernel offers no
// part of it: the program then runs with whatever settings took, at worst the library's defaults.
bool applyRunResultHeapPolicy(std::size_t reserveBytes = kDefaultRunResultHeapReserveBytes);

// Grows the main heap, if needed, so that at least `reserveBytes` of untouched, huge-page advised
// room lies above what is in use. `applyRunResultHeapPolicy` does it once; a benchmark that hands
// freed memory back between runs (malloc_trim) calls it again to restore the room. Without the
// policy's settings the C library trims the room away at once, and this returns false.
bool reserveRunResultHeap(std::size_t reserveBytes = kDefaultRunResultHeapReserveBytes);

// Hands the free pages of the heap back to the system, after work whose passing memory the
// program does not keep (an import): the room above, when reserved, stays reserved.
void releaseFreedHeap(std::size_t reserveBytes = kDefaultRunResultHeapReserveBytes);

}  // namespace velto::simulation
