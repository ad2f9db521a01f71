#pragma once

// The network's report options as report-section commands sent to the toolkit one by one, so that
// the report the run asks for later is written accordingly.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_status.h>

#include <QStringList>

namespace velto::simulation {

class EpanetProject;

// The commands in the order they are sent (page size, status, summary, messages, energy, node and
// link selections, the fourteen field commands, then the file's own directives unchanged). A
// listed selection entity that is not a node (or link) of the network gives a failure instead.
HydraulicSimulationStatus epanetReportCommands(const velto::model::NetworkHydraulic& network,
                                               QStringList& commands);

// Sends the commands; blank ones are skipped. The first refused command ends the call and is
// returned; commands sent before it stay in force. Toolkit warnings become project diagnostics.
HydraulicSimulationStatus configureEpanetReport(EpanetProject& project,
                                                const velto::model::NetworkHydraulic& network);

}  // namespace velto::simulation
