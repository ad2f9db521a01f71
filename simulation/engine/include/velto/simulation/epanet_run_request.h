#pragma once

// Everything one run needs: a full copy of the network, the water-quality analyses in the order
// their results are wanted, and optionally a multi-species run after the hydraulics.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/msx_run_options.h>
#include <velto/simulation/water_quality_solver_options.h>

#include <QList>

#include <optional>

namespace velto::simulation {

struct EpanetRunRequest {
  velto::model::NetworkHydraulic network;
  QList<WaterQualitySolverOptions> quality_runs;
  std::optional<MultiSpeciesRunOptions> multi_species_run;
};

}  // namespace velto::simulation
