#pragma once

// The hydraulic phase of one run: sends the report commands, opens the toolkit's hydraulic solver
// (saving every step for the quality analyses that follow), walks through every hydraulic step,
// reads and stores each one, accounts pump energy and flow balance, and writes the run summary
// into the last stored step. It can also only solve and save the steps, reading none, for a
// project that needs the saved hydraulics but not their values.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/epanet_cancel_callback.h>
#include <velto/simulation/hydraulic_simulation_result_timeline.h>
#include <velto/simulation/hydraulic_simulation_status.h>

#include <functional>
#include <optional>

namespace velto::simulation {

class EpanetProject;
class EpanetResultReader;
class EpanetTimeLoop;

// Holds references only; they must outlive `run`.
class EpanetHydraulicSolver {
public:
  EpanetHydraulicSolver(EpanetProject& project, const velto::model::NetworkHydraulic& network,
                        const EpanetResultReader& reader);
  // A solver that can only `solve`.
  EpanetHydraulicSolver(EpanetProject& project, const velto::model::NetworkHydraulic& network);

  // Appends every step read to the timeline's results; never writes its status, validity or
  // diagnostics: failures become diagnostics on the project and the first one is returned. A
  // cancel is noticed within one step, sets `cancelled` and returns success without a summary.
  HydraulicSimulationStatus run(HydraulicSimulationResultTimeline& timeline,
                                const EpanetCancelCallback& cancel, bool& cancelled);

  // The same steps, solved and saved inside the toolkit as `run` does, but none read or stored.
  HydraulicSimulationStatus solve(const EpanetCancelCallback& cancel, bool& cancelled);

  // After either: where the toolkit halted the run before its duration (an unbalanced step with
  // the network's options set to stop), also noted on the project; nothing for a whole run.
  std::optional<HydraulicSimulationStop> stop() const { return stop_; }

private:
  HydraulicSimulationStatus runSteps(const std::function<void(EpanetTimeLoop&, long, bool)>& store,
                                     const std::function<void(long)>& advanced,
                                     const EpanetCancelCallback& cancel, bool& cancelled);

  EpanetProject& project_;
  const velto::model::NetworkHydraulic& network_;
  const EpanetResultReader* reader_ = nullptr;
  std::optional<HydraulicSimulationStop> stop_;
};

}  // namespace velto::simulation
