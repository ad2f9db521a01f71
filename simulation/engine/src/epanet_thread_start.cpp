/*
 * Hands the work to a new std::thread, which the caller must join or detach.
 */
#include "epanet_thread_start.h"

#include <utility>

namespace velto::simulation {

std::thread startEpanetThread(std::function<void()> work) {
  return std::thread(std::move(work));
}

}  // namespace velto::simulation
