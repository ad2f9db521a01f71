#include "run_memory_reserve.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace velto::simulation {
namespace {

std::atomic<void*> reserve{nullptr};
std::atomic<unsigned> spends{0};
std::atomic<std::new_handler> previousHandler{nullptr};

// Called by operator new when an allocation failed; returning makes it try again.
void handBackReserve() {
  if (void* block = reserve.exchange(nullptr)) {
    std::free(block);
    spends.fetch_add(1);
    return;
  }
  if (const std::new_handler previous = previousHandler.load()) {
    previous();
    return;
  }
  throw std::bad_alloc();
}

void installHandler() {
  static const bool installed = [] {
    previousHandler = std::set_new_handler(&handBackReserve);
    return true;
  }();
  (void)installed;
}

// Taken with malloc, not new, so that the handler is not asked to make good its own reserve.
bool armReserve() {
  if (reserve.load() != nullptr) {
    return true;
  }
  void* block = std::malloc(kRunMemoryReserveBytes);
  if (block == nullptr) {
    return false;
  }
  void* none = nullptr;
  if (!reserve.compare_exchange_strong(none, block)) {
    std::free(block);  // another run armed it meanwhile
  }
  return true;
}

}  // namespace

unsigned runMemoryReserveSpends() {
  return spends.load();
}

RunMemoryReserve::RunMemoryReserve() : spendsAtStart_(spends.load()), armed_(false) {
  installHandler();
  armed_ = armReserve();
}

bool RunMemoryReserve::spent() const {
  return spends.load() != spendsAtStart_;
}

}  // namespace velto::simulation
