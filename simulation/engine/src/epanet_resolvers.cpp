/*
 * Reduces the ways a tank can be entered to one bottom elevation and one cylinder diameter, giving
 * 0 where no value can be derived.
 */
#include "epanet_resolvers.h"

#include <cmath>
#include <numbers>

namespace velto::simulation::EpanetResolvers {

using model::HydraulicNodeTankGeometryInputType;

double resolveNodeTankBottomElevation(const model::HydraulicNodeTank& tank) {
  return model::isDeclaredEnumValue(tank.elevation_input_type) ? model::effectiveElevationM(tank) : 0.0;
}

namespace {

// With a minimum volume only the slice between both levels counts: 100 m3 at 5 m and 20 m3 at 1 m
// leave 80 m3 over 4 m, an area of 20 m2 and a diameter of about 5.05 m.
double diameterFromMaximumVolume(const model::HydraulicNodeTank& tank) {
  double volume = 0.0;
  double height = 0.0;
  if (tank.minimum_volume_m3 > 0.0) {
    volume = tank.volume_at_maximum_level_m3 - tank.minimum_volume_m3;
    height = tank.water_level_maximum_m - tank.water_level_minimum_m;
  } else if (tank.minimum_volume_m3 == 0.0) {
    volume = tank.volume_at_maximum_level_m3;
    height = tank.water_level_maximum_m;
  } else {
    return 0.0;  // negative or not a number
  }
  // The negated comparisons also catch not-a-number, which a test with `<= 0.0` would let through.
  if (!(height > 0.0) || !(volume > 0.0)) {
    return 0.0;
  }
  return std::sqrt(volume / height * 4.0 / std::numbers::pi);
}

}  // namespace

double resolveNodeTankDiameter(const model::HydraulicNodeTank& tank) {
  switch (tank.geometry_input_type) {
    case HydraulicNodeTankGeometryInputType::Cylindrical:
      return tank.diameter_m;
    case HydraulicNodeTankGeometryInputType::UniformArea:
      return std::sqrt(4.0 * tank.cross_section_area_m2 / std::numbers::pi);
    case HydraulicNodeTankGeometryInputType::MaximumVolume:
      return diameterFromMaximumVolume(tank);
    case HydraulicNodeTankGeometryInputType::VolumeCurve:
      break;
  }
  return 0.0;
}

}  // namespace velto::simulation::EpanetResolvers
