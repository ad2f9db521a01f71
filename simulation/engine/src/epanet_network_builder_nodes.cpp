/*
 * Adds one junction, reservoir or tank per call to the toolkit project. EN_addnode creates the
 * node and yields its index, the following calls write its data by that index, and the record's
 * UUID goes into the registry last. Each toolkit code passes through a build step that turns it
 * into a status, and the first unsuccessful status is returned at once. Patterns and volume curves
 * are looked up in tables the builder already holds, so these must be filled before a node that
 * refers to them is added.
 */
#include "epanet_network_builder.h"

#include "epanet_network_builder_step.h"
#include "epanet_project.h"
#include "epanet_resolvers.h"
#include "epanet_status_helpers.h"

namespace velto::simulation {

namespace {

namespace Enums = HydraulicSimulationStatusEnums;
using model::HydraulicTimePatternMode;

}  // namespace

// The order of demands is kept: EN_setjuncdata writes the elevation together with the first
// demand, then EN_adddemand appends the others one by one. A failure at any step returns before
// the registry insert, so a registered junction has passed all of them.
HydraulicSimulationStatus EpanetNetworkBuilder::addNodeJunction(
    const model::HydraulicNodeJunction& junction) {
  const EpanetBuildStep<model::HydraulicNodeJunction> step{project_, junction, Enums::Stage::AddJunction,
                                                           Enums::EntityType::Junction};
  const EN_Project handle = project_.handle();
  const EpanetUtf8Text id(junction.id);
  int index = 0;
  // The toolkit call is an argument of step.call, so it has already run and filled index by the
  // time the status is tested. All later calls address the node by this index, not by its ID.
  HydraulicSimulationStatus status =
      step.call(EN_addnode(handle, id.c_str(), EN_JUNCTION, &index), Enums::Operation::AddNode, "EN_addnode",
                "Failed to add junction");
  if (!status.success) {
    return status;
  }
  const double elevation = model::effectiveElevationM(junction);
  // A time-pattern demand names its own pattern (none: the default pattern applies); a constant
  // demand takes the flat internal pattern when there is one.
  const QByteArray constantPattern = constantDemandPatternId_.toUtf8();
  // Fails only for a non-null UUID without a usable ID in the table; a null UUID succeeds with an
  // empty pattern name. The constant pattern's ID is set by configureConstantDemandPattern, so
  // that method has to run before junctions with constant demands are added.
  auto patternOf = [&](const model::HydraulicDemand& demand, QByteArray& pattern) {
    if (demand.pattern_mode == HydraulicTimePatternMode::Constant) {
      pattern = constantPattern;
      return true;
    }
    return EpanetNetworkBuilderSupport::resolveBackendId(patternBackendIds_, demand.pattern_uuid, pattern);
  };
  if (junction.demands.isEmpty()) {
    // Without demands the call is still needed, because it carries the elevation; the base demand
    // is then 0 and the pattern name empty.
    status = step.call(EN_setjuncdata(handle, index, elevation, 0.0, ""), Enums::Operation::AddNode,
                       "EN_setjuncdata", "Failed to set junction data");
    if (!status.success) {
      return status;
    }
  } else {
    const model::HydraulicDemand& primary = junction.demands.front();
    QByteArray pattern;
    if (!patternOf(primary, pattern)) {
      return step.fail(Enums::Operation::ResolveEntity, "Could not resolve primary demand pattern UUID");
    }
    status =
        step.call(EN_setjuncdata(handle, index, elevation, primary.base_demand_m3_per_h, pattern.constData()),
                  Enums::Operation::AddNode, "EN_setjuncdata", "Failed to set primary junction demand");
    if (!status.success) {
      return status;
    }
    // EN_setjuncdata takes no category name, so the name needs a call of its own. The toolkit
    // counts demand categories from 1, which makes 1 the primary demand just written.
    if (!primary.category_name.isEmpty()) {
      const QByteArray name = primary.category_name.toUtf8();
      status = step.call(EN_setdemandname(handle, index, 1, name.constData()), Enums::Operation::AddDemand,
                         "EN_setdemandname", "Failed to name primary junction demand");
      if (!status.success) {
        return status;
      }
    }
    // Starts at 1 because entry 0 was written as the primary demand. With three demands the loop
    // runs for i = 1 and i = 2 and appends two categories; starting at 0 would count the first
    // demand twice.
    for (qsizetype i = 1; i < junction.demands.size(); ++i) {
      const model::HydraulicDemand& demand = junction.demands.at(i);
      QByteArray demandPattern;
      if (!patternOf(demand, demandPattern)) {
        return step.fail(Enums::Operation::ResolveEntity, "Could not resolve demand pattern UUID");
      }
      const QByteArray name = demand.category_name.toUtf8();
      status =
          step.call(EN_adddemand(handle, index, demand.base_demand_m3_per_h, demandPattern.constData(),
                                 name.constData()),
                    Enums::Operation::AddDemand, "EN_adddemand", "Failed to add junction demand category");
      if (!status.success) {
        return status;
      }
    }
  }
  status = step.call(EN_setnodevalue(handle, index, EN_EMITTER, junction.emitter.coefficient),
                     Enums::Operation::SetEntityMetadata, "EN_setnodevalue(EN_EMITTER)",
                     "Failed to set junction emitter coefficient");
  if (!status.success) {
    return status;
  }
  // X is the longitude and Y the latitude, in degrees; swapping them would mirror the drawn
  // network.
  status =
      step.call(EN_setcoord(handle, index, junction.coordinate_wgs84.longitude_deg,
                            junction.coordinate_wgs84.latitude_deg),
                Enums::Operation::SetEntityGeometry, "EN_setcoord", "Failed to set junction coordinates");
  if (!status.success) {
    return status;
  }
  registry_.junctionIndices.insert(junction.uuid, index);
  return makeEpanetSuccess();
}

// A reservoir has no demands; its fixed head is stored in the toolkit's elevation property, and an
// optional pattern scales that head over time. With a head of 80 m and a multiplier of 0.5, the
// head in that period is 40 m.
HydraulicSimulationStatus EpanetNetworkBuilder::addNodeReservoir(
    const model::HydraulicNodeReservoir& reservoir) {
  const EpanetBuildStep<model::HydraulicNodeReservoir> step{project_, reservoir, Enums::Stage::AddReservoir,
                                                            Enums::EntityType::Reservoir};
  const EN_Project handle = project_.handle();
  const EpanetUtf8Text id(reservoir.id);
  int index = 0;
  HydraulicSimulationStatus status =
      step.call(EN_addnode(handle, id.c_str(), EN_RESERVOIR, &index), Enums::Operation::AddNode, "EN_addnode",
                "Failed to add reservoir");
  if (!status.success) {
    return status;
  }
  const double head = model::effectiveElevationM(reservoir);
  status = step.call(EN_setnodevalue(handle, index, EN_ELEVATION, head), Enums::Operation::SetEntityGeometry,
                     "EN_setnodevalue(EN_ELEVATION)", "Failed to set reservoir head");
  if (!status.success) {
    return status;
  }
  if (reservoir.head_pattern_mode == HydraulicTimePatternMode::TimePattern) {
    // This test has to come before the lookup: resolveBackendIndex treats a null UUID as a valid
    // "no pattern" and returns true with index 0, so the missing reference would pass unnoticed.
    if (reservoir.head_pattern_uuid.isNull()) {
      return step.fail(Enums::Operation::ResolveEntity,
                       "Reservoir head pattern mode is TimePattern, but no pattern UUID is set");
    }
    int pattern = 0;
    if (!EpanetNetworkBuilderSupport::resolveBackendIndex(registry_.patternIndices,
                                                          reservoir.head_pattern_uuid, pattern)) {
      return step.fail(Enums::Operation::ResolveEntity, "Could not resolve reservoir head pattern UUID");
    }
    // Here the pattern is given by index, not by name as for junction demands, and the toolkit
    // takes each node property as a double, hence the cast. The index is above 0 at this point.
    status = step.call(EN_setnodevalue(handle, index, EN_PATTERN, static_cast<double>(pattern)),
                       Enums::Operation::SetEntityMetadata, "EN_setnodevalue(EN_PATTERN)",
                       "Failed to set reservoir head pattern");
    if (!status.success) {
      return status;
    }
  }
  status =
      step.call(EN_setcoord(handle, index, reservoir.coordinate_wgs84.longitude_deg,
                            reservoir.coordinate_wgs84.latitude_deg),
                Enums::Operation::SetEntityGeometry, "EN_setcoord", "Failed to set reservoir coordinates");
  if (!status.success) {
    return status;
  }
  registry_.reservoirIndices.insert(reservoir.uuid, index);
  return makeEpanetSuccess();
}

// Bottom elevation and diameter come from EpanetResolvers, not straight from the record. A volume
// curve is looked up only if the geometry type asks for one, and a missing or unknown curve stops
// the build of this tank before EN_settankdata.
HydraulicSimulationStatus EpanetNetworkBuilder::addNodeTank(const model::HydraulicNodeTank& tank) {
  const EpanetBuildStep<model::HydraulicNodeTank> step{project_, tank, Enums::Stage::AddTank,
                                                       Enums::EntityType::Tank};
  const EN_Project handle = project_.handle();
  const EpanetUtf8Text id(tank.id);
  int index = 0;
  HydraulicSimulationStatus status = step.call(EN_addnode(handle, id.c_str(), EN_TANK, &index),
                                               Enums::Operation::AddNode, "EN_addnode", "Failed to add tank");
  if (!status.success) {
    return status;
  }
  const double bottom = EpanetResolvers::resolveNodeTankBottomElevation(tank);
  const double diameter = EpanetResolvers::resolveNodeTankDiameter(tank);
  // Stays empty for a tank without a volume curve; the toolkit reads an empty curve name as "none"
  // and works from the diameter.
  QByteArray curve;
  if (tank.geometry_input_type == model::HydraulicNodeTankGeometryInputType::VolumeCurve) {
    // A null UUID would resolve to an empty name with success, and the tank would then be built as
    // a plain cylinder, so it is refused here.
    if (tank.volume_curve_uuid.isNull()) {
      return step.fail(Enums::Operation::None, "Volume-curve tank has no volume curve UUID");
    }
    if (!EpanetNetworkBuilderSupport::resolveBackendId(tankVolumeCurveBackendIds_, tank.volume_curve_uuid,
                                                       curve)) {
      return step.fail(Enums::Operation::ResolveEntity, "Could not resolve tank volume curve UUID");
    }
  }
  // The three levels are heights above the bottom, not elevations: with a bottom at 50 m and an
  // initial level of 3 m the water surface starts at 53 m. The toolkit expects them in the order
  // initial, minimum, maximum.
  status = step.call(
      EN_settankdata(handle, index, bottom, tank.water_level_initial_m, tank.water_level_minimum_m,
                     tank.water_level_maximum_m, diameter, tank.minimum_volume_m3, curve.constData()),
      Enums::Operation::AddNode, "EN_settankdata", "Failed to set tank data");
  if (!status.success) {
    return status;
  }
  status =
      step.call(EN_setnodevalue(handle, index, EN_CANOVERFLOW, tank.can_overflow ? 1.0 : 0.0),
                Enums::Operation::SetEntityGeometry, "EN_setnodevalue", "Failed to set tank overflow option");
  if (!status.success) {
    return status;
  }
  status = step.call(
      EN_setcoord(handle, index, tank.coordinate_wgs84.longitude_deg, tank.coordinate_wgs84.latitude_deg),
      Enums::Operation::SetEntityGeometry, "EN_setcoord", "Failed to set tank coordinates");
  if (!status.success) {
    return status;
  }
  registry_.tankIndices.insert(tank.uuid, index);
  return makeEpanetSuccess();
}

}  // namespace velto::simulation
