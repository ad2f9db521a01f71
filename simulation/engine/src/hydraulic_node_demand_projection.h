#pragma once

// The toolkit knows demands only at junctions: before a run every customer demand point that
// takes part becomes extra demand entries of the junctions it is attached to, and the demand
// points themselves are dropped.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_status.h>

namespace velto::simulation {

// On success output is source with the projected entries appended to its junctions (several
// projected entries of one key merged) and no demand points. On failure, the first problem;
// output is then an intermediate state that must not be used.
HydraulicSimulationStatus buildHydraulicNodeDemandProjection(const model::NetworkHydraulic& source,
                                                             model::NetworkHydraulic& output);

}  // namespace velto::simulation
