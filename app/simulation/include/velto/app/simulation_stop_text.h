#pragma once

// How the window says that a run ended before its duration: where it stopped, of what duration,
// and why, in the interface language and with times as an input file writes them.

#include <velto/simulation/hydraulic_simulation_result_timeline.h>

#include <QString>

namespace velto::app {

// "Stopped at 12:32:34 of 24:00: the system was unbalanced, and the network's options stop an
// unbalanced run."
QString simulationStopText(const velto::simulation::HydraulicSimulationStop& stop);

// "12:32:34 of 24:00".
QString simulationStopDurationText(const velto::simulation::HydraulicSimulationStop& stop);

}  // namespace velto::app
