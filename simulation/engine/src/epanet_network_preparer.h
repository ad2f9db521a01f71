#pragma once

// Derives the network that is actually simulated from the user's network: material-library
// roughness by pipe age, validation, disabled entities dropped, demand points projected onto
// junctions, the projected demands and the controls validated, and report selections pruned. The
// user's network is never changed.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_status.h>

#include <QList>

namespace velto::simulation {

// Success with derived holding the network to simulate, or the failing step's status. derived is
// untouched by a failure before the demand-point projection and otherwise must not be used. When
// statuses is given it ends empty after a success and holds the failure's findings otherwise.
HydraulicSimulationStatus prepareEpanetNetwork(const model::NetworkHydraulic& source,
                                               model::NetworkHydraulic& derived,
                                               QList<HydraulicSimulationStatus>* statuses);

}  // namespace velto::simulation
