// The texts of the run records' enumerations: they belong to the records, which callers use
// without the engine.
#include <velto/simulation/hydraulic_simulation_result_timeline.h>
#include <velto/simulation/hydraulic_simulation_status.h>

namespace velto::simulation {

QString hydraulicSimulationDiagnosticSeverityText(HydraulicSimulationDiagnosticSeverity severity) {
  switch (severity) {
    case HydraulicSimulationDiagnosticSeverity::Info:
      return QStringLiteral("Info");
    case HydraulicSimulationDiagnosticSeverity::Warning:
      return QStringLiteral("Warning");
    case HydraulicSimulationDiagnosticSeverity::Error:
      return QStringLiteral("Error");
    case HydraulicSimulationDiagnosticSeverity::Fatal:
      return QStringLiteral("Fatal");
  }
  return QStringLiteral("Unknown");
}

QString hydraulicSimulationResultValidityText(HydraulicSimulationResultValidity validity) {
  switch (validity) {
    case HydraulicSimulationResultValidity::Valid:
      return QStringLiteral("Valid");
    case HydraulicSimulationResultValidity::Partial:
      return QStringLiteral("Partial");
    default:
      return QStringLiteral("Invalid");
  }
}

}  // namespace velto::simulation
