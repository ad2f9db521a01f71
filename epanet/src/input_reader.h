// Reading an input file (.inp) into a project.
#pragma once

#include <string>
#include <string_view>

#include "project.h"

namespace velto::epanet {

// A caller's wish to stop a reading, asked at every line: once it answered yes it is not asked
// again.
struct ReadStopHook {
  int (*poll)(void* userData) = nullptr;
  void* userData = nullptr;
  mutable bool stopped = false;

  bool requested() const {
    if (!stopped && poll != nullptr)
      stopped = poll(userData) != 0;
    return stopped;
  }
};

// Reads the file at `path` into `p`, which must hold an empty network with
// default options. Errors are written to the report with their line; the
// result is 0, 200 (the file had errors) or 302 (it could not be opened).
int readInputFile(Project& p, const std::string& path);

// The same for input text already in memory; kErrReadStopped when `stop` ended it.
int readInputText(Project& p, std::string_view text, const ReadStopHook& stop = {});

// Sets every option, time and report setting to EPANET's default.
void setDefaults(Project& p);

}  // namespace velto::epanet
