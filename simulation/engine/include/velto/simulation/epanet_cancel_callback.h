#pragma once

#include <functional>

namespace velto::simulation {

// The only link of a run to another thread: called at the engine's polling points, on the
// simulation's thread and on the threads of its concurrent analyses (so it must be safe to call
// from several threads at once); true asks the run to stop. An empty callback never cancels.
using EpanetCancelCallback = std::function<bool()>;

inline bool epanetCancelRequested(const EpanetCancelCallback& cancel) {
  return cancel && cancel();
}

}  // namespace velto::simulation
