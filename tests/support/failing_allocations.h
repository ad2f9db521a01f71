// A test program that links failing_allocations.cpp has the global operator new replaced: every
// allocation, on every thread, is counted, and the one chosen fails as a lack of memory does (the
// new handler is called, as the standard operator new calls it, before std::bad_alloc is thrown).
// Only programs of their own link it: it changes every allocation of the process.
#pragma once

namespace velto::test::allocations {

// The allocation `n` from now fails (0: the next one); below zero, none fails. Forgets whether an
// earlier chosen allocation failed.
void failAt(long n);
// From now on no allocation fails.
void failNone();
// Whether the allocation chosen by the last failAt has failed.
bool chosenFailed();
// The allocations made so far by the process.
long count();

}  // namespace velto::test::allocations
