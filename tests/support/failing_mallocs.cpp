#include "failing_mallocs.h"

#include <cerrno>
#include <cstddef>

// The allocator under these: the address sanitizer's when it is there, else the C library's.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTO_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELTO_UNDER_ASAN 1
#endif

extern "C" {
#ifdef VELTO_UNDER_ASAN
void* __interceptor_malloc(std::size_t size);
void* __interceptor_calloc(std::size_t count, std::size_t size);
void* __interceptor_realloc(void* block, std::size_t size);
#define VELTO_REAL(name) __interceptor_##name
#else
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
#define VELTO_REAL(name) __libc_##name
#endif
}

// Not instrumented: the sanitizer's own start calls malloc before its shadow memory is there.
#define VELTO_UNCHECKED __attribute__((no_sanitize("address", "undefined")))

namespace velto::test::mallocs {
namespace {

constinit FailureCountdown countdown;

// A failed call says why, as the C library's would.
VELTO_UNCHECKED bool failsNow() {
  if (!countdown.failsNow())
    return false;
  errno = ENOMEM;
  return true;
}

}  // namespace

FailureCountdown& calls() {
  return countdown;
}

}  // namespace velto::test::mallocs

extern "C" {

VELTO_UNCHECKED void* malloc(std::size_t size) {
  return velto::test::mallocs::failsNow() ? nullptr : VELTO_REAL(malloc)(size);
}

VELTO_UNCHECKED void* calloc(std::size_t count, std::size_t size) {
  return velto::test::mallocs::failsNow() ? nullptr : VELTO_REAL(calloc)(count, size);
}

// A failed realloc leaves the block as it was.
VELTO_UNCHECKED void* realloc(void* block, std::size_t size) {
  return velto::test::mallocs::failsNow() ? nullptr : VELTO_REAL(realloc)(block, size);
}

}  // extern "C"
