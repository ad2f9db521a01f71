#pragma once

// One water-quality analysis over the hydraulics that the hydraulic phase computed and saved in
// the same project: opens the toolkit's quality phase, reads and stores every quality step and
// closes it again. The analysis is configured on the project beforehand.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/epanet_cancel_callback.h>
#include <velto/simulation/hydraulic_simulation_status.h>
#include <velto/simulation/water_quality_simulation_result_timeline.h>

namespace velto::simulation {

class EpanetProject;
class EpanetQualityResultReader;

// Holds references only; they must outlive `run`.
class EpanetQualitySolver {
public:
  EpanetQualitySolver(EpanetProject& project, const velto::model::NetworkHydraulic& network,
                      const EpanetQualityResultReader& reader);

  // Every failure becomes a diagnostic of the timeline; the first is returned and stored in the
  // timeline's status. A cancel is noticed within one step, sets `cancelled` and gives success.
  HydraulicSimulationStatus run(WaterQualitySimulationResultTimeline& timeline,
                                const EpanetCancelCallback& cancel, bool& cancelled);

private:
  EpanetProject& project_;
  const velto::model::NetworkHydraulic& network_;
  const EpanetQualityResultReader& reader_;
};

}  // namespace velto::simulation
