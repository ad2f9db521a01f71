// The C interface's one model: the only global state of the multi-species engine.
#pragma once

#include <memory>

#include "msx_engine.h"
#include "msx_input.h"

namespace velto::epanet::msx {

struct MsxApiState {
  bool enOpen = false;
  bool hydraulics = false;
  std::unique_ptr<Engine> engine;
  InputError lastError;  // of the last MSXopen
  int threads = 1;       // the pipes' reactions of the models opened from now on
};

// Sets the threads of the open model and of models opened later (the published interface has no
// call for it).
void setMsxThreads(int threads);

MsxApiState& msxApiState();

}  // namespace velto::epanet::msx
