#pragma once

// Tank geometry as the toolkit takes it, derived from the model's several ways of entering it.

#include <velto/model/hydraulic_entity_records.h>

namespace velto::simulation::EpanetResolvers {

// By elevation input: the bottom elevation, terrain plus offset, or 0 for an unknown input.
double resolveNodeTankBottomElevation(const model::HydraulicNodeTank& tank);
// The diameter of the cylinder the toolkit simulates, in metres; 0 for a volume-curve tank and
// for a maximum-volume tank without positive volume and height.
double resolveNodeTankDiameter(const model::HydraulicNodeTank& tank);

}  // namespace velto::simulation::EpanetResolvers
