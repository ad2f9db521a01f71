#pragma once

// Puts one water-quality analysis into a built project: the analysis type with its chemical and
// trace node, the quality options, every node's initial quality, source and tank mixing, and the
// reaction coefficients of every pipe and tank. Called once per analysis on the same project.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_status.h>
#include <velto/simulation/water_quality_solver_options.h>

namespace velto::simulation {

class EpanetProject;
struct EpanetIndexRegistry;

// The analysis part and the reaction part both run; the failure that ends each part becomes an
// Error diagnostic on the project, and the first one is returned. Settings made before a failure
// stay in the project.
HydraulicSimulationStatus configureEpanetQualityRun(EpanetProject& project,
                                                    const velto::model::NetworkHydraulic& network,
                                                    const EpanetIndexRegistry& registry,
                                                    const WaterQualitySolverOptions& options);

}  // namespace velto::simulation
