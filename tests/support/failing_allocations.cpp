/*
 * Keeps one countdown for the process and asks it at every call of the replaced operators new, so
 * that a test can make a chosen allocation fail.
 */
#include "failing_allocations.h"

#include <cstdlib>
#include <new>

#include "failure_countdown.h"

namespace velto::test::allocations {
namespace {

constinit FailureCountdown countdown;

}  // namespace

void failAt(long n) {
  countdown.failAt(n);
}

void failNone() {
  countdown.failNone();
}

bool chosenFailed() {
  return countdown.chosenFailed();
}

long count() {
  return countdown.count();
}

}  // namespace velto::test::allocations

// The replacements pair malloc with free themselves; the compiler cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  // When the handler returns, the next round counts as another allocation; since just one call is
  // chosen, that one goes to malloc.
  while (true) {
    if (!velto::test::allocations::countdown.failsNow()) {
      // Zero bytes become one, since malloc(0) may return null, which would pass for a lack of
      // memory.
      if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    }
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr)
      throw std::bad_alloc();
    handler();
  }
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
