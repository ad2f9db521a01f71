#pragma once

// Turns a freshly created, empty toolkit project into one ready to receive the network: the
// report collector installed as the report callback, cubic metres per hour and metres, the
// network's titles, times, report statistic, demand model and network-wide options.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_status.h>

namespace velto::simulation {

class EpanetProject;
class EpanetReportCollector;

// Success, or the first failure (the steps before it stay applied). Toolkit warnings become
// diagnostics on the project. The collector must outlive the project's use of it.
HydraulicSimulationStatus initializeEpanetProject(EpanetProject& project,
                                                  const model::NetworkHydraulic& network,
                                                  EpanetReportCollector& collector);

}  // namespace velto::simulation
