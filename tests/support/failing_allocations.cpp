#include "failing_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace velto::test::allocations {
namespace {

// Allocations left before the one that fails; below zero, none fails.
std::atomic<long> left{-1};
std::atomic<long> made{0};
std::atomic<bool> failed{false};

bool failsNow() {
  made.fetch_add(1, std::memory_order_relaxed);
  if (left.load(std::memory_order_relaxed) < 0)
    return false;
  if (left.fetch_sub(1, std::memory_order_relaxed) != 0)
    return false;
  failed.store(true, std::memory_order_relaxed);
  return true;
}

}  // namespace

void failAt(long n) {
  failed = false;
  left = n;
}

void failNone() {
  left = -1;
}

bool chosenFailed() {
  return failed.load();
}

long count() {
  return made.load();
}

}  // namespace velto::test::allocations

// The replacements pair malloc with free themselves; the compiler cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  while (true) {
    if (!velto::test::allocations::failsNow()) {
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
