#include <velto/model/hydraulic_entity_records.h>

namespace velto::model {

QString hydraulicLinkValveTypeLongText(HydraulicLinkValveType type) {
  static constexpr std::array<const char*, ModelEnumInfo<HydraulicLinkValveType>::count> texts{
      "PRV: Pressure Reducing Valve", "PSV: Pressure Sustaining Valve", "FCV: Flow Control Valve",
      "PBV: Pressure Breaker Valve",  "TCV: Throttle Control Valve",    "GPV: General Purpose Valve",
      "PCV: Positional Control Valve"};
  if (!isDeclaredEnumValue(type)) {
    return QStringLiteral("Unknown");
  }
  return QString::fromLatin1(texts[static_cast<std::size_t>(type)]);
}

namespace {

bool terrainInput(HydraulicNodeElevationInputType type) {
  return type == HydraulicNodeElevationInputType::TerrainElevationOffset;
}

}  // namespace

double effectiveElevationM(const HydraulicNodeJunction& junction) {
  return terrainInput(junction.elevation_input_type)
             ? junction.terrain_elevation_m + junction.elevation_offset_m
             : junction.elevation_m;
}

double effectiveElevationM(const HydraulicNodeReservoir& reservoir) {
  return terrainInput(reservoir.head_input_type)
             ? reservoir.terrain_elevation_m + reservoir.hydraulic_head_offset_m
             : reservoir.hydraulic_head_m;
}

double effectiveElevationM(const HydraulicNodeTank& tank) {
  return terrainInput(tank.elevation_input_type) ? tank.terrain_elevation_m + tank.bottom_offset_m
                                                 : tank.bottom_elevation_m;
}

bool isThreePointPumpCurve(const QList<HydraulicCurvePumpHeadPoint>& points) {
  return points.size() == 3 && points.front().flow_m3_per_h == 0.0;
}

HydraulicLinkPumpDefinitionType pumpDefinitionForHeadCurve(const QList<HydraulicCurvePumpHeadPoint>& points) {
  if (points.size() == 1) {
    return HydraulicLinkPumpDefinitionType::OnePointCurve;
  }
  return isThreePointPumpCurve(points) ? HydraulicLinkPumpDefinitionType::ThreePointCurve
                                       : HydraulicLinkPumpDefinitionType::MultiPointCurve;
}

}  // namespace velto::model
