/*
 * Runs the library checks over time patterns and curves, then matches pumps with their head
 * curves. The first part judges each record alone; the second needs a pump and its curve together,
 * because the number of points allowed depends on the pump's definition type. Findings are
 * collected without stopping, patterns first and pumps last.
 */
#include "epanet_library_checks.h"
#include "epanet_network_validator.h"
#include "epanet_status_helpers.h"

#include <QHash>

namespace velto::simulation::EpanetNetworkValidatorParts {

using namespace velto::model;

namespace {

// Records without an ID are the identity checks' finding.
template <class Curve>
void checkCurves(QList<HydraulicSimulationStatus>& failures, const QList<Curve>& curves) {
  for (const Curve& curve : curves) {
    if (curve.id.isEmpty()) {
      continue;
    }
    // Fresh lists for each curve, required by the check's signature; the points are not used
    // afterwards.
    QList<double> xs;
    QList<double> ys;
    if (HydraulicSimulationStatus status = EpanetLibraryChecks::checkCurve(curve, xs, ys); !status.success) {
      failures.append(status);
    }
  }
}

}  // namespace

QList<HydraulicSimulationStatus> validateLibraries(const NetworkHydraulic& network) {
  QList<HydraulicSimulationStatus> failures;
  for (const HydraulicPatternTime& pattern : network.patterns_time) {
    if (pattern.id.isEmpty()) {
      continue;
    }
    if (HydraulicSimulationStatus status = EpanetLibraryChecks::checkPatternTime(pattern); !status.success) {
      failures.append(status);
    }
  }
  checkCurves(failures, network.curves_tank_volume);
  checkCurves(failures, network.curves_pump_head);
  checkCurves(failures, network.curves_pump_efficiency);
  checkCurves(failures, network.curves_valve_headloss);
  checkCurves(failures, network.curves_valve_characteristic);
  checkCurves(failures, network.curves_generic);
  if (network.links_pumps.isEmpty()) {
    return failures;
  }
  QHash<QUuid, QList<HydraulicCurvePumpHeadPoint>> points;
  for (const HydraulicCurvePumpHead& curve : network.curves_pump_head) {
    // Copying the list only shares its data. If two curves have the same UUID, the later one
    // replaces the earlier.
    points.insert(curve.uuid, curve.points);
  }
  for (const HydraulicLinkPump& pump : network.links_pumps) {
    // The run builds enabled pumps only; a head curve that is not there is the references' finding.
    const auto found = points.constFind(pump.head_curve_uuid);
    // Curves without points are passed over too, so the check below gets at least one point.
    if (!pump.metadata.enabled || found == points.constEnd() || found->isEmpty()) {
      continue;
    }
    // A null pointer means the curve suits the pump; otherwise the text becomes the message.
    if (const char* refusal = EpanetLibraryChecks::pumpHeadCurvePointsRefusal(pump.definition_type, *found)) {
      failures.append(makeEpanetStatus(HydraulicSimulationStatusEnums::Stage::AddPump,
                                       HydraulicSimulationStatusEnums::Operation::SetEntityMetadata,
                                       HydraulicSimulationStatusEnums::EntityType::Pump, pump.id, pump.uuid,
                                       QString::fromLatin1(refusal)));
    }
  }
  return failures;
}

}  // namespace velto::simulation::EpanetNetworkValidatorParts
