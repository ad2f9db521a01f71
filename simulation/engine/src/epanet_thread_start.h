#pragma once

// How a run starts the threads of its analyses. A start the system refuses (no thread or memory
// left for one) throws std::system_error, as std::thread's own does; the run then stops and fails
// with the reason. Tests pass a start that refuses the one they choose.

#include <functional>
#include <thread>

namespace velto::simulation {

using EpanetThreadStart = std::function<std::thread(std::function<void()>)>;

// std::thread's own start.
std::thread startEpanetThread(std::function<void()> work);

}  // namespace velto::simulation
