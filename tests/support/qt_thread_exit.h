#pragma once

// Qt's own worker threads (the global thread pool's, which QtConcurrent::run uses, a network
// manager's HTTP thread and the D-Bus connection thread) free their thread data (QThreadData, ~150 bytes) in
// the thread's last step, after QThread::wait() has already returned to whoever ended them: the application's
// destructor for the pool, a global destructor at exit for the D-Bus thread. A worker that the scheduler
// holds back in that step still owns the data when the leak checker runs at exit, which then
// reports it as lost inside Qt Core. The test mains therefore wait (bounded) until no such thread
// is left, from an exit handler registered before Qt's, so that it runs after theirs and before
// the leak check.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace velto::test {

// The threads of this process that Qt ends at exit, by the names Qt gives them.
inline int endingQtThreadCount() {
  int count = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    // Thread names are cut to 15 characters: "QNetworkAccessManager thread" reads "QNetworkAccessM".
    count += name == "Thread (pooled)" || name == "QDBusConnection" || name == "QNetworkAccessM" ? 1 : 0;
  }
  return count;
}

inline void waitForQtThreadsToEnd() {
  // A pool thread still waiting for work after this time is not ending; exit goes on.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (endingQtThreadCount() > 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Called first thing in main, before Qt registers any exit handler of its own.
inline void waitForQtThreadsAtExit() {
  std::atexit(waitForQtThreadsToEnd);
}

}  // namespace velto::test
