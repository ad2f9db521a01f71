#include "run_memory_reserve.h"

#include <cstdlib>
#include <mutex>
#include <new>

namespace velto::simulation {
namespace {

thread_local RunMemoryReserve* boundRun = nullptr;
std::atomic<std::new_handler> previousHandler{nullptr};

}  // namespace

void RunMemoryReserve::handBack() {
  if (RunMemoryReserve* run = boundRun) {
    run->spends_.fetch_add(1);
    if (void* block = run->block_.exchange(nullptr)) {
      std::free(block);
      return;
    }
  }
  if (const std::new_handler previous = previousHandler.load()) {
    previous();
    return;
  }
  throw std::bad_alloc();
}

// Makes the handler the process's again if another has taken its place since, keeping that one.
void RunMemoryReserve::installHandler() {
  static std::mutex installing;
  const std::lock_guard<std::mutex> lock(installing);
  const std::new_handler current = std::get_new_handler();
  if (current != &handBack) {
    previousHandler = current;
    std::set_new_handler(&handBack);
  }
}

unsigned runMemoryReserveSpends() {
  const RunMemoryReserve* run = boundRun;
  return run == nullptr ? 0 : run->spends();
}

RunMemoryReserve* currentRunMemoryReserve() {
  return boundRun;
}

RunMemoryReserve::ThreadBinding::ThreadBinding(RunMemoryReserve* run) : previous_(boundRun) {
  boundRun = run;
}

RunMemoryReserve::ThreadBinding::~ThreadBinding() {
  boundRun = previous_;
}

// Taken with malloc, not new, so that the handler is not asked to make good its own reserve.
RunMemoryReserve::RunMemoryReserve() : binding_(this) {
  installHandler();
  void* block = std::malloc(kRunMemoryReserveBytes);
  block_ = block;
  armed_ = block != nullptr;
}

RunMemoryReserve::~RunMemoryReserve() {
  std::free(block_.exchange(nullptr));
}

}  // namespace velto::simulation
