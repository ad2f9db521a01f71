#pragma once

// The kill harness of the crash tests: a child process that journals what it did into a pipe is
// killed with SIGKILL once it got going, and the test reads what it left.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

namespace velto::test {

// What a child that wrote its journal into a pipe left there, and how it ended.
struct KilledChild {
  std::string journal;
  int status = 0;
};

// Reads the child's journal until `started` holds for it (so that the kill falls after the child
// got going, however slow its start on a loaded machine), waits `delay`, kills the child with
// SIGKILL, reaps it and reads the rest of the journal. Closes `readEnd`.
inline KilledChild killOnceStarted(pid_t child, int readEnd,
                                   const std::function<bool(const std::string&)>& started,
                                   std::chrono::microseconds delay) {
  KilledChild killed;
  char buffer[4096];
  while (!started(killed.journal)) {
    const ssize_t got = ::read(readEnd, buffer, sizeof buffer);
    if (got <= 0) {
      break;
    }
    killed.journal.append(buffer, static_cast<std::size_t>(got));
  }
  std::this_thread::sleep_for(delay);
  ::kill(child, SIGKILL);
  ::waitpid(child, &killed.status, 0);
  for (ssize_t got; (got = ::read(readEnd, buffer, sizeof buffer)) > 0;) {
    killed.journal.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(readEnd);
  return killed;
}

}  // namespace velto::test
