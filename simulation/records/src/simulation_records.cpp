// The texts of the run records' enumerations: they belong to the records, which callers use
// without the engine.
#include <velto/simulation/hydraulic_simulation_result_timeline.h>
#include <velto/simulation/hydraulic_simulation_status.h>

#include <algorithm>
#include <cmath>

namespace velto::simulation {

// Fills the two derived pipe fields from the head loss and flow already in the record, so those
// must be set first. A head loss of 2 m over 500 m gives 4 m per km.
void deriveHydraulicPipeLosses(double length_m, double diameter_mm, HydraulicSimulationResultLinkPipe& pipe) {
  // 1e-6 cubic feet per second in cubic metres per hour: below it a flow counts as none.
  constexpr double kCubicMetresPerHourPerCfs = 101.94064773120002;
  // About 0.0001 cubic metres per hour.
  constexpr double kNegligibleFlowCfs = 1e-6;
  constexpr double kMetresPerFoot = 0.3048;
  // Without a length neither value can be divided out, and both fields keep what they held.
  if (length_m <= 0.0) {
    return;
  }
  pipe.unit_head_loss_m_per_km = pipe.head_loss_m / length_m * 1000.0;
  // The flow's sign only tells its direction, so it is dropped before the comparison below.
  const double q = std::fabs(pipe.flow_m3_per_h) / kCubicMetresPerHourPerCfs;
  // The friction factor divides by the flow squared, which would blow up near zero flow.
  if (diameter_mm > 0.0 && q > kNegligibleFlowCfs) {
    // The Darcy-Weisbach equation solved for the friction factor, in feet and cubic feet per
    // second.
    const double diameterFt = diameter_mm / 1000.0 / kMetresPerFoot;
    pipe.friction_factor = 39.725 * (pipe.head_loss_m / kMetresPerFoot) * std::pow(diameterFt, 5.0) /
                           (length_m / kMetresPerFoot) / (q * q);
  }
}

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
  // Reached only by a number that is none of the enumerators.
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

// Hours are not wrapped at a day and seconds show only when they are not 0: 90000 gives 25:00,
// 3725 gives 1:02:05, and a negative time gives 0:00.
QString hydraulicSimulationClockText(qint64 seconds) {
  const qint64 s = std::max<qint64>(seconds, 0);
  const QString hoursMinutes =
      QStringLiteral("%1:%2").arg(s / 3600).arg((s / 60) % 60, 2, 10, QLatin1Char('0'));
  return s % 60 == 0 ? hoursMinutes
                     : QStringLiteral("%1:%2").arg(hoursMinutes).arg(s % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace velto::simulation
