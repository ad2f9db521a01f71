#pragma once

// What the toolkit needs of a time pattern, a curve and a pump's head curve before the builder
// hands them over: an ID the toolkit takes, factors, and the point rules of each curve kind. The
// network builder makes these checks as it adds each record, and the edit refusals ask the same
// ones of a record before an editor saves it, so that the two cannot disagree.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_status.h>

#include <QList>
#include <QString>

namespace velto::simulation::EpanetLibraryChecks {

// The toolkit's own ID rule: "%1 ID is not a valid EPANET ID" (%1 the label) with the rule and
// the ID as details, or success.
HydraulicSimulationStatus checkToolkitId(const QString& id, const QUuid& uuid,
                                         HydraulicSimulationStatusEnums::Stage stage,
                                         HydraulicSimulationStatusEnums::EntityType entityType,
                                         const QString& label);

// A pattern's ID and factors (stage AddPattern).
HydraulicSimulationStatus checkPatternTime(const model::HydraulicPatternTime& pattern);

// A curve's ID and points (stage AddCurve); the points' x and y values are appended to xs and ys
// as far as they pass.
HydraulicSimulationStatus checkCurve(const model::HydraulicCurveTankVolume& curve, QList<double>& xs,
                                     QList<double>& ys);
HydraulicSimulationStatus checkCurve(const model::HydraulicCurvePumpHead& curve, QList<double>& xs,
                                     QList<double>& ys);
HydraulicSimulationStatus checkCurve(const model::HydraulicCurvePumpEfficiency& curve, QList<double>& xs,
                                     QList<double>& ys);
HydraulicSimulationStatus checkCurve(const model::HydraulicCurveValveHeadloss& curve, QList<double>& xs,
                                     QList<double>& ys);
HydraulicSimulationStatus checkCurve(const model::HydraulicCurveValveCharacteristic& curve, QList<double>& xs,
                                     QList<double>& ys);
HydraulicSimulationStatus checkCurve(const model::HydraulicCurveGeneric& curve, QList<double>& xs,
                                     QList<double>& ys);

// Why a curve-based pump cannot use a head curve of these points (its definition type asks for
// another count, or for three from zero flow where the toolkit would run them otherwise), or nullptr.
const char* pumpHeadCurvePointsRefusal(model::HydraulicLinkPumpDefinitionType definition,
                                       const QList<model::HydraulicCurvePumpHeadPoint>& points);

}  // namespace velto::simulation::EpanetLibraryChecks
