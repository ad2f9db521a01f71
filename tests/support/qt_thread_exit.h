#pragma once

// Threads that Qt starts (the global thread pool's, which QtConcurrent::run uses, a network
// manager's HTTP thread, the D-Bus connection thread, our own QThreads) free their thread data (QThreadData,
// ~150 bytes) in the thread's last step, after QThread::wait() has already returned to whoever ended them:
// the application's destructor for the pool, a global destructor at exit for the D-Bus thread. A worker that
// the scheduler holds back in that step still owns the data when the leak checker runs at exit, which then
// reports it as lost inside Qt Core. The test mains therefore wait (bounded) until no such thread
// is left, from an exit handler registered before Qt's, so that it runs after theirs and before
// the leak check.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace velto::test {

inline std::string threadName(const std::filesystem::path& task) {
  std::ifstream comm(task / "comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// The threads of this process that Qt named. Qt names every thread it starts ("QThread" for a plain
// QThread such as the terrain mesher's, "QNetworkAccessM", "Thread (pooled)"), and any of them may
// still be in its last step; a thread that keeps the program's own name (the Go runtime's, a
// std::thread) is not Qt's: its Qt data is gone before join() returns, and the Go runtime's never
// end.
inline int endingQtThreadCount() {
  const std::string program = threadName("/proc/self");
  const std::string self = std::to_string(::gettid());
  int count = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    count += task.path().filename() != self && threadName(task.path()) != program ? 1 : 0;
  }
  return count;
}

inline void waitForQtThreadsToEnd() {
  // A thread still running after this time is not ending; exit goes on.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (endingQtThreadCount() > 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Called first thing in main, before Qt registers any exit handler of its own.
inline void waitForQtThreadsAtExit() {
  std::atexit(waitForQtThreadsToEnd);
}

}  // namespace velto::test
