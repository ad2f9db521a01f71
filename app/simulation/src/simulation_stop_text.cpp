/*
 * Words the status and duration of a run that stopped early, both from the time reached and the
 * planned duration in the stop record. The translation context is given explicitly because free
 * functions have no tr() of their own.
 */
#include <velto/app/simulation_stop_text.h>

#include <QCoreApplication>

namespace velto::app {

using velto::simulation::hydraulicSimulationClockText;

QString simulationStopText(const velto::simulation::HydraulicSimulationStop& stop) {
  // The toolkit halts a run for an unbalanced step only (HydraulicSimulationStopReason).
  return QCoreApplication::translate("velto::app::SimulationStop",
                                     "Stopped at %1 of %2: the system was unbalanced, and the network's "
                                     "options stop an unbalanced run.")
      .arg(hydraulicSimulationClockText(stop.time_s), hydraulicSimulationClockText(stop.duration_s));
}

// Passing both texts to one arg() call replaces %1 and %2 in a single pass.
QString simulationStopDurationText(const velto::simulation::HydraulicSimulationStop& stop) {
  return QCoreApplication::translate("velto::app::SimulationStop", "%1 of %2")
      .arg(hydraulicSimulationClockText(stop.time_s), hydraulicSimulationClockText(stop.duration_s));
}

}  // namespace velto::app
