#pragma once

// Network properties that do not stop a run but usually point to input never set to real values,
// reported as Warning diagnostics. A network may pass validation and still carry advisories.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_status.h>

#include <QList>

namespace velto::simulation {

// One Warning per enabled tank whose maximum level is not above its minimum level (such a tank
// behaves as a fixed-head node for the whole run), in tank order; empty for no advisory.
QList<HydraulicSimulationDiagnostic> collectEpanetNetworkAdvisories(
    const velto::model::NetworkHydraulic& network);

}  // namespace velto::simulation
