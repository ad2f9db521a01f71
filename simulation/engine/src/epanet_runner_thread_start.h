#pragma once

// EpanetRunner::run with the start of its analysis threads given, for tests that refuse one.

#include <velto/simulation/epanet_cancel_callback.h>
#include <velto/simulation/epanet_result_run.h>
#include <velto/simulation/epanet_run_request.h>

#include "epanet_thread_start.h"

namespace velto::simulation {

// At most `qualityThreads` (at least 1) analyses at once.
EpanetResultRun runEpanetRequest(const EpanetRunRequest& request, const EpanetCancelCallback& cancel,
                                 int qualityThreads, const EpanetThreadStart& startThread);

}  // namespace velto::simulation
