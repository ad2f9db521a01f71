#include "refused_c_allocations.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace velto::test::c_allocations {
namespace {

thread_local bool refusing = false;
std::atomic<long> refusals{0};

}  // namespace
}  // namespace velto::test::c_allocations

// The program's first byte and the end of its code, as the linker places them.
extern "C" const char __ehdr_start;
extern "C" const char etext;

namespace velto::test::c_allocations {
namespace {

bool refusesNow(const void* caller) {
  if (!refusing)
    return false;
  const char* at = static_cast<const char*>(caller);
  if (at >= &__ehdr_start && at < &etext)
    return false;
  refusals.fetch_add(1, std::memory_order_relaxed);
  errno = ENOMEM;
  return true;
}

}  // namespace

void refuseOnThisThread(bool refuse) {
  refusing = refuse;
}

long refused() {
  return refusals.load();
}

}  // namespace velto::test::c_allocations

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTO_ASAN_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELTO_ASAN_ALLOCATOR 1
#endif

using velto::test::c_allocations::refusesNow;

// The replacements forward to the allocator the program would have used: the sanitizer's, whose
// own definitions of these names are weak, or the C library's.
extern "C" {
#ifdef VELTO_ASAN_ALLOCATOR
void* __interceptor_malloc(std::size_t size);
void* __interceptor_calloc(std::size_t count, std::size_t size);
void* __interceptor_realloc(void* p, std::size_t size);
void* __interceptor_memalign(std::size_t alignment, std::size_t size);
int __interceptor_posix_memalign(void** p, std::size_t alignment, std::size_t size);
void* __interceptor_aligned_alloc(std::size_t alignment, std::size_t size);
#define VELTO_SYSTEM_MALLOC __interceptor_malloc
#define VELTO_SYSTEM_CALLOC __interceptor_calloc
#define VELTO_SYSTEM_REALLOC __interceptor_realloc
#define VELTO_SYSTEM_MEMALIGN __interceptor_memalign
#else
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
#define VELTO_SYSTEM_MALLOC __libc_malloc
#define VELTO_SYSTEM_CALLOC __libc_calloc
#define VELTO_SYSTEM_REALLOC __libc_realloc
#define VELTO_SYSTEM_MEMALIGN __libc_memalign
#endif

void* malloc(std::size_t size) noexcept {
  return refusesNow(__builtin_return_address(0)) ? nullptr : VELTO_SYSTEM_MALLOC(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  return refusesNow(__builtin_return_address(0)) ? nullptr : VELTO_SYSTEM_CALLOC(count, size);
}

void* realloc(void* p, std::size_t size) noexcept {
  return refusesNow(__builtin_return_address(0)) ? nullptr : VELTO_SYSTEM_REALLOC(p, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
  return refusesNow(__builtin_return_address(0)) ? nullptr : VELTO_SYSTEM_MEMALIGN(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
#ifdef VELTO_ASAN_ALLOCATOR
  return refusesNow(__builtin_return_address(0)) ? nullptr : __interceptor_aligned_alloc(alignment, size);
#else
  return refusesNow(__builtin_return_address(0)) ? nullptr : __libc_memalign(alignment, size);
#endif
}

int posix_memalign(void** p, std::size_t alignment, std::size_t size) noexcept {
  if (refusesNow(__builtin_return_address(0)))
    return ENOMEM;
#ifdef VELTO_ASAN_ALLOCATOR
  return __interceptor_posix_memalign(p, alignment, size);
#else
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
    return EINVAL;
  void* made = __libc_memalign(alignment, size);
  if (made == nullptr)
    return ENOMEM;
  *p = made;
  return 0;
#endif
}
}
