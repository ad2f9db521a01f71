#pragma once

// Puts the network's headloss formula into a built project and gives every pipe the roughness of
// that formula. Runs after the build and before the hydraulic time loop.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_status.h>

namespace velto::simulation {

class EpanetProject;
struct EpanetIndexRegistry;

// Every failure becomes one Error diagnostic on the project; the first is returned. An unknown
// formula or a refused formula ends the call before any pipe is touched; a pipe that fails does
// not stop the others.
HydraulicSimulationStatus configureEpanetHydraulicRun(EpanetProject& project,
                                                      const velto::model::NetworkHydraulic& network,
                                                      const EpanetIndexRegistry& registry);

}  // namespace velto::simulation
