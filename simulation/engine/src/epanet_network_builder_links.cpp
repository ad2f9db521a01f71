/*
 * Adds pipes, pumps and valves to the EPANET project and sets their properties. Each kind goes
 * through addLinkFrame, which creates the link between its two end nodes and hands back the index
 * that the later property calls need. The work stops at the first failure, and the index enters
 * the registry only after the last property is set. Nodes must be added before links, and so must
 * the curves and patterns that a pump or valve refers to, since they are looked up here and not
 * created. The exception is a pump's constant efficiency, for which a small curve is made on the
 * spot.
 */
#include "epanet_network_builder.h"

#include "epanet_library_checks.h"
#include "epanet_network_builder_step.h"
#include "epanet_project.h"
#include "epanet_status_helpers.h"

#include <velto/model/value_rule_table.h>
#include <velto/model/value_rules.h>

#include <cmath>

namespace velto::simulation {

namespace {

namespace Enums = HydraulicSimulationStatusEnums;
using model::HydraulicLinkPumpDefinitionType;
using model::HydraulicLinkPumpEfficiencyInputType;
using model::HydraulicLinkPumpEnergyPriceInputType;
using model::HydraulicLinkValveType;

// Resolves both end nodes, adds the link and sets its vertices: the frame of every link kind.
template <class Record>
HydraulicSimulationStatus addLinkFrame(const EpanetBuildStep<Record>& step,
                                       const EpanetBackendIdTable& nodeIds, int linkType, const char* kind,
                                       int& index) {
  // The record type is a template parameter; it must offer the ID, the UUID, both end-node UUIDs
  // and the vertices under these names.
  const Record& link = step.record;
  const QString kindText = QString::fromLatin1(kind);
  // EN_addlink takes node IDs, not indices. Both ends are resolved before that call, so an unknown
  // end is reported by name and no link is created.
  const QString from = nodeIds.value(link.node_uuid_from);
  if (from.isEmpty()) {
    return makeEpanetStatus(step.stage, Enums::Operation::ResolveEntity, step.entityType, link.id, link.uuid,
                            QStringLiteral("Could not resolve %1 start-node UUID").arg(kindText));
  }
  const QString to = nodeIds.value(link.node_uuid_to);
  if (to.isEmpty()) {
    return makeEpanetStatus(step.stage, Enums::Operation::ResolveEntity, step.entityType, link.id, link.uuid,
                            QStringLiteral("Could not resolve %1 end-node UUID").arg(kindText));
  }
  // Named locals keep the converted texts alive while EN_addlink reads the pointers taken from
  // them.
  const EpanetUtf8Text id(link.id);
  const EpanetUtf8Text fromId(from);
  const EpanetUtf8Text toId(to);
  index = 0;
  const int code =
      EN_addlink(step.project.handle(), id.c_str(), linkType, fromId.c_str(), toId.c_str(), &index);
  // A non-zero code need not be fatal. processEpanetReturnCode decides, and if it reports success
  // the link is kept and its vertices are still set.
  if (code != 0) {
    const HydraulicSimulationStatus added = processEpanetReturnCode(
        step.project, code, step.stage, Enums::Operation::AddLink, QStringLiteral("EN_addlink"),
        step.entityType, link.id, link.uuid, QStringLiteral("Failed to add %1").arg(kindText));
    if (!added.success) {
      return added;
    }
  }
  // Runs last because the vertices are attached by the index that EN_addlink has just supplied.
  return EpanetNetworkBuilderSupport::setLinkVertices(step.project, index, link.vertices, step.stage,
                                                      step.entityType, link.id, link.uuid, kindText);
}

// The index a reference names, 0 when unknown. A null reference is never known, also when a
// record without a UUID reached the toolkit and the registry.
int knownIndex(const QHash<QUuid, int>& map, const QUuid& uuid) {
  // 0 cannot be mistaken for a real entry, as EPANET counts from 1.
  return uuid.isNull() ? 0 : map.value(uuid, 0);
}

// EPANET allows 31 characters in an ID: the prefix takes 12 and the 19 hex digits fill the rest. A
// longer prefix needs fewer digits. The ID rests on the first 19 of the UUID's 32 digits.
QString internalEfficiencyCurveId(const QUuid& pump) {
  return QStringLiteral("__velto_eff_") + QString::fromLatin1(pump.toRfc4122().toHex().left(19));
}

}  // namespace

HydraulicSimulationStatus EpanetNetworkBuilder::addLinkPipe(const model::HydraulicLinkPipe& pipe) {
  const EpanetBuildStep<model::HydraulicLinkPipe> step{project_, pipe, Enums::Stage::AddPipe,
                                                       Enums::EntityType::Pipe};
  // EPANET treats a check valve as a link type of its own, not as a status, so the choice is made
  // before the link is created.
  const bool checkValve = pipe.initial_status == model::HydraulicLinkPipeInitialStatus::CheckValve;
  int index = 0;
  HydraulicSimulationStatus status =
      addLinkFrame(step, nodeBackendIds_, checkValve ? EN_CVPIPE : EN_PIPE, "pipe", index);
  if (!status.success) {
    return status;
  }
  // The roughness is a placeholder: the hydraulic run sets the one of its head-loss formula.
  const double length = pipe.length_measured_m.value_or(pipe.length_calculated_m);
  // Sets length, diameter, roughness and minor loss in one call. A measured length wins over the
  // calculated one: 120 measured and 118.4 calculated gives 120, and 118.4 is used only when
  // nothing was measured.
  status = step.call(
      EN_setpipedata(project_.handle(), index, length, pipe.diameter_mm, 1.0, pipe.minor_loss_coefficient),
      Enums::Operation::AddLink, "EN_setpipedata", "Failed to set pipe data");
  if (!status.success) {
    return status;
  }
  // The range is tested before the toolkit sees the value, so a refusal says which quantity is
  // wrong instead of giving a toolkit error code.
  if (!model::value_rule_table::kPipeLeakArea.run.passes(pipe.leak_area_mm2_per_100m)) {
    return step.fail(Enums::Operation::SetEntityMetadata,
                     "Pipe fixed leakage area must be finite and non-negative");
  }
  status = step.setLinkValue(index, EN_LEAK_AREA, pipe.leak_area_mm2_per_100m,
                             "EN_setlinkvalue(EN_LEAK_AREA)", "Failed to set pipe fixed leakage area");
  if (!status.success) {
    return status;
  }
  // The expansion coefficient has a rule of its own; an accepted leakage area says nothing about
  // it.
  if (!model::value_rule_table::kPipeLeakExpansion.run.passes(
          pipe.leak_area_expansion_per_pressure_head_mm2_per_m)) {
    return step.fail(Enums::Operation::SetEntityMetadata,
                     "Pipe leakage expansion coefficient must be finite and non-negative");
  }
  status =
      step.setLinkValue(index, EN_LEAK_EXPAN, pipe.leak_area_expansion_per_pressure_head_mm2_per_m,
                        "EN_setlinkvalue(EN_LEAK_EXPAN)", "Failed to set pipe leakage expansion coefficient");
  if (!status.success) {
    return status;
  }
  // EPANET does not let the status of a check-valve pipe be set, so the write is skipped for that
  // type. For the others, anything but Open becomes 0, closed.
  if (!checkValve) {
    const double open = pipe.initial_status == model::HydraulicLinkPipeInitialStatus::Open ? 1.0 : 0.0;
    status = step.setLinkValue(index, EN_INITSTATUS, open, "EN_setlinkvalue", "Failed to set pipe status");
    if (!status.success) {
      return status;
    }
  }
  // resolveLinkIndex reads this map, so a control can name the pipe from here on.
  registry_.pipeIndices.insert(pipe.uuid, index);
  return makeEpanetSuccess();
}

// A pump is defined either by constant power or by a head curve, and only the chosen one is
// written. The link must already exist under the given index.
HydraulicSimulationStatus EpanetNetworkBuilder::setPumpHeadOrPower(const model::HydraulicLinkPump& pump,
                                                                   int index) {
  const EpanetBuildStep<model::HydraulicLinkPump> step{project_, pump, Enums::Stage::AddPump,
                                                       Enums::EntityType::Pump};
  if (pump.definition_type == HydraulicLinkPumpDefinitionType::ConstantPower) {
    // Written as a negated comparison so that NaN is refused along with zero and negative power.
    if (!(pump.constant_power_kw > 0.0)) {
      return step.fail(Enums::Operation::SetEntityMetadata, "Constant-power pump requires positive power");
    }
    return step.setLinkValue(index, EN_PUMP_POWER, pump.constant_power_kw, "EN_setlinkvalue(EN_PUMP_POWER)",
                             "Failed to set pump constant power");
  }
  // A missing reference and a reference to an unknown curve are told apart, here and in the next
  // test, by different messages.
  if (pump.head_curve_uuid.isNull()) {
    return step.fail(Enums::Operation::ResolveEntity, "Curve-based pump has no head curve UUID");
  }
  // The points themselves are fetched, not just the curve index, because whether a curve fits
  // depends on its points together with the pump's definition type.
  const QList<model::HydraulicCurvePumpHeadPoint> points = pumpHeadCurvePoints_.value(pump.head_curve_uuid);
  if (points.isEmpty()) {
    return step.fail(Enums::Operation::ResolveEntity, "Could not resolve pump head curve UUID");
  }
  // A null pointer means the points are accepted; otherwise it is the message to report.
  if (const char* refusal = EpanetLibraryChecks::pumpHeadCurvePointsRefusal(pump.definition_type, points)) {
    return step.fail(Enums::Operation::SetEntityMetadata, refusal);
  }
  const int curve = registry_.pumpHeadCurveIndices.value(pump.head_curve_uuid, 0);
  return step.setLinkValue(index, EN_PUMP_HCURVE, curve, "EN_setlinkvalue(EN_PUMP_HCURVE)",
                           "Failed to set pump head curve");
}

HydraulicSimulationStatus EpanetNetworkBuilder::setPumpEfficiency(const model::HydraulicLinkPump& pump,
                                                                  int index) {
  const EpanetBuildStep<model::HydraulicLinkPump> step{project_, pump, Enums::Stage::AddPump,
                                                       Enums::EntityType::Pump};
  switch (pump.efficiency_input_type) {
    case HydraulicLinkPumpEfficiencyInputType::Global:
      // Nothing is written, so the pump keeps using the project's global efficiency.
      return makeEpanetSuccess();
    case HydraulicLinkPumpEfficiencyInputType::Constant: {
      const double efficiency = pump.constant_efficiency_percent;
      // Tested before the curve is created, so a refused percentage leaves no unused curve in the
      // project.
      if (!model::value_rules::percentage(efficiency)) {
        return step.fail(Enums::Operation::SetEntityMetadata,
                         "Pump constant efficiency must be in (0, 100] percent");
      }
      // A one-point efficiency curve is the toolkit's way of saying "constant efficiency".
      QHash<QUuid, int> indices;
      // An efficiency of 75 becomes the single point (0, 75), which holds at every flow. The index
      // lands in the local map under the pump's UUID, so this helper curve is not entered among
      // the registry's efficiency curves.
      const HydraulicSimulationStatus added = EpanetNetworkBuilderSupport::addCurveData(
          project_, internalEfficiencyCurveId(pump.uuid), pump.uuid, QString(), {0.0}, {efficiency},
          EN_EFFIC_CURVE, indices, QStringLiteral("constant pump efficiency curve"));
      if (!added.success) {
        return added;
      }
      return step.setLinkValue(index, EN_PUMP_ECURVE, indices.value(pump.uuid, 0),
                               "EN_setlinkvalue(EN_PUMP_ECURVE)", "Failed to set pump constant efficiency");
    }
    case HydraulicLinkPumpEfficiencyInputType::Curve: {
      // Goes through knownIndex, so a null curve UUID fails here even if the map has an entry for
      // it.
      const int curve = knownIndex(registry_.pumpEfficiencyCurveIndices, pump.efficiency_curve_uuid);
      if (curve == 0) {
        return step.fail(Enums::Operation::ResolveEntity, "Could not resolve pump efficiency curve UUID");
      }
      return step.setLinkValue(index, EN_PUMP_ECURVE, curve, "EN_setlinkvalue(EN_PUMP_ECURVE)",
                               "Failed to set pump efficiency curve");
    }
  }
  // Reached only for an input type outside the three cases above, each of which returns; such a
  // pump is left with the global efficiency.
  return makeEpanetSuccess();
}

// Writes a price of the pump's own only for the Constant and Pattern types. Any other type leaves
// the pump on the global price.
HydraulicSimulationStatus EpanetNetworkBuilder::setPumpEnergyPrice(const model::HydraulicLinkPump& pump,
                                                                   int index) {
  const EpanetBuildStep<model::HydraulicLinkPump> step{project_, pump, Enums::Stage::AddPump,
                                                       Enums::EntityType::Pump};
  if (pump.energy_price_input_type != HydraulicLinkPumpEnergyPriceInputType::Constant &&
      pump.energy_price_input_type != HydraulicLinkPumpEnergyPriceInputType::Pattern) {
    return makeEpanetSuccess();
  }
  if (pump.energy_price_per_kw_h < 0.0) {
    return step.fail(Enums::Operation::SetEntityMetadata, "Pump energy price cannot be negative");
  }
  // Refused rather than passed on, because the pump would otherwise silently be charged the global
  // price instead of nothing.
  if (pump.energy_price_per_kw_h == 0.0) {
    return step.fail(
        Enums::Operation::SetEntityMetadata,
        "EPANET cannot represent a pump-specific zero energy price; zero selects the global price");
  }
  HydraulicSimulationStatus status =
      step.setLinkValue(index, EN_PUMP_ECOST, pump.energy_price_per_kw_h, "EN_setlinkvalue(EN_PUMP_ECOST)",
                        "Failed to set pump energy price");
  // Two exits in one test: a failed write returns its error, and a constant price returns its
  // success. Only a pattern price goes on.
  if (!status.success || pump.energy_price_input_type != HydraulicLinkPumpEnergyPriceInputType::Pattern) {
    return status;
  }
  // EPANET multiplies the base price by the pattern's factor for the period: 0.20 with a factor of
  // 1.5 is charged as 0.30. That is why the price above is set for both types.
  const int pattern = knownIndex(registry_.patternIndices, pump.price_pattern_uuid);
  if (pattern == 0) {
    return step.fail(Enums::Operation::ResolveEntity, "Could not resolve pump energy-price pattern UUID");
  }
  return step.setLinkValue(index, EN_PUMP_EPAT, pattern, "EN_setlinkvalue(EN_PUMP_EPAT)",
                           "Failed to set pump energy-price pattern");
}

// The helpers called here write to the pump by index, so the frame must come first. The pump is
// registered only when head or power, speed, status, patterns, efficiency and price have all gone
// through.
HydraulicSimulationStatus EpanetNetworkBuilder::addLinkPump(const model::HydraulicLinkPump& pump) {
  const EpanetBuildStep<model::HydraulicLinkPump> step{project_, pump, Enums::Stage::AddPump,
                                                       Enums::EntityType::Pump};
  int index = 0;
  HydraulicSimulationStatus status = addLinkFrame(step, nodeBackendIds_, EN_PUMP, "pump", index);
  if (!status.success) {
    return status;
  }
  if (status = setPumpHeadOrPower(pump, index); !status.success) {
    return status;
  }
  // Tested before the on/off choice, so a negative ratio is refused even for a pump that starts
  // closed. Zero passes.
  if (pump.initial_speed_ratio < 0.0) {
    return step.fail(Enums::Operation::SetEntityMetadata, "Pump initial speed cannot be negative");
  }
  // A pump that starts closed starts at speed 0, as a file's closed pump does; opened later by a
  // control, it runs at the speed the control sets.
  const bool off = pump.initial_status != model::HydraulicLinkPumpInitialStatus::On;
  // With a ratio of 0.8, a pump that is on starts at 0.8 and one that is off at 0.
  status = step.setLinkValue(index, EN_INITSETTING, off ? 0.0 : pump.initial_speed_ratio,
                             "EN_setlinkvalue(EN_INITSETTING)", "Failed to set pump initial speed");
  if (!status.success) {
    return status;
  }
  status = step.setLinkValue(index, EN_INITSTATUS, off ? 0.0 : 1.0, "EN_setlinkvalue(EN_INITSTATUS)",
                             "Failed to set pump initial status");
  if (!status.success) {
    return status;
  }
  // A null UUID means the speed follows no pattern and is no error. A UUID that is given but
  // unknown stops the build of this pump.
  if (!pump.speed_pattern_uuid.isNull()) {
    const int pattern = registry_.patternIndices.value(pump.speed_pattern_uuid, 0);
    if (pattern == 0) {
      return step.fail(Enums::Operation::ResolveEntity, "Could not resolve pump speed pattern UUID");
    }
    status = step.setLinkValue(index, EN_LINKPATTERN, pattern, "EN_setlinkvalue(EN_LINKPATTERN)",
                               "Failed to set pump speed pattern");
    if (!status.success) {
      return status;
    }
  }
  if (status = setPumpEfficiency(pump, index); !status.success) {
    return status;
  }
  if (status = setPumpEnergyPrice(pump, index); !status.success) {
    return status;
  }
  registry_.pumpIndices.insert(pump.uuid, index);
  return makeEpanetSuccess();
}

HydraulicSimulationStatus EpanetNetworkBuilder::addLinkValve(const model::HydraulicLinkValve& valve) {
  const EpanetBuildStep<model::HydraulicLinkValve> step{project_, valve, Enums::Stage::AddValve,
                                                        Enums::EntityType::Valve};
  // The end nodes are checked before the type, as for every link.
  const bool endsKnown = !nodeBackendIds_.value(valve.node_uuid_from).isEmpty() &&
                         !nodeBackendIds_.value(valve.node_uuid_to).isEmpty();
  int linkType = 0;
  // With an unknown end node the type is left at 0. That value never reaches EN_addlink, because
  // addLinkFrame returns its end-node failure first.
  if (endsKnown && !EpanetNetworkBuilderSupport::resolveValveType(valve.type, linkType)) {
    return step.fail(Enums::Operation::AddLink, "Unsupported valve type");
  }
  int index = 0;
  HydraulicSimulationStatus status = addLinkFrame(step, nodeBackendIds_, linkType, "valve", index);
  if (!status.success) {
    return status;
  }
  // Uses step.call to name the operation itself, so a failure here is reported as a geometry
  // error.
  status = step.call(EN_setlinkvalue(project_.handle(), index, EN_DIAMETER, valve.diameter_mm),
                     Enums::Operation::SetEntityGeometry, "EN_setlinkvalue(EN_DIAMETER)",
                     "Failed to set valve diameter");
  if (!status.success) {
    return status;
  }
  status = step.setLinkValue(index, EN_MINORLOSS, valve.minor_loss_coefficient,
                             "EN_setlinkvalue(EN_MINORLOSS)", "Failed to set valve minor-loss coefficient");
  if (!status.success) {
    return status;
  }
  // A GPV is described by its head-loss curve and has no numeric setting, so the curve is
  // required. Every other type takes the numeric branch.
  if (valve.type == HydraulicLinkValveType::GPV) {
    const int curve = knownIndex(registry_.valveHeadlossCurveIndices, valve.head_loss_curve_uuid);
    if (curve == 0) {
      return step.fail(Enums::Operation::ResolveEntity, "Could not resolve GPV head-loss curve UUID");
    }
    status = step.setLinkValue(index, EN_GPV_CURVE, curve, "EN_setlinkvalue(EN_GPV_CURVE)",
                               "Failed to set GPV head-loss curve");
  } else {
    // The valve type decides which field is read, and with it the unit. Pressure head is the
    // fallback for each type not named below, so a new type with another kind of setting needs a
    // branch of its own.
    double setting = valve.setting_pressure_head_m;
    if (valve.type == HydraulicLinkValveType::FCV) {
      setting = valve.setting_flow_m3_per_h;
    } else if (valve.type == HydraulicLinkValveType::TCV) {
      setting = valve.setting_loss_coefficient;
    } else if (valve.type == HydraulicLinkValveType::PCV) {
      setting = valve.setting_position_percent;
      // Both ends are allowed: 0 and 100 pass, 100.5 is refused.
      if (setting < 0.0 || setting > 100.0) {
        return step.fail(Enums::Operation::SetEntityMetadata, "PCV position must be in [0, 100] percent");
      }
    }
    status = step.setLinkValue(index, EN_INITSETTING, setting, "EN_setlinkvalue(EN_INITSETTING)",
                               "Failed to set valve setting");
    // The characteristic curve is optional; without one, EPANET treats the PCV as linear. The
    // success test is part of the condition because the result of the setting call has not been
    // examined yet.
    if (status.success && valve.type == HydraulicLinkValveType::PCV &&
        !valve.characteristic_curve_uuid.isNull()) {
      const int curve = registry_.valveCharacteristicCurveIndices.value(valve.characteristic_curve_uuid, 0);
      if (curve == 0) {
        return step.fail(Enums::Operation::ResolveEntity, "Could not resolve PCV characteristic curve UUID");
      }
      status = step.setLinkValue(index, EN_PCV_CURVE, curve, "EN_setlinkvalue(EN_PCV_CURVE)",
                                 "Failed to set PCV characteristic curve");
    }
  }
  // Catches the last result of either branch: the GPV curve, the setting or the PCV curve.
  if (!status.success) {
    return status;
  }
  // An active valve is governed by the setting or curve just written, so no status is set. A fixed
  // Open or Closed is written after the setting and so has the last word.
  if (valve.initial_status != model::HydraulicLinkValveInitialStatus::Active) {
    const double open = valve.initial_status == model::HydraulicLinkValveInitialStatus::Open ? 1.0 : 0.0;
    status = step.setLinkValue(index, EN_INITSTATUS, open, "EN_setlinkvalue(EN_INITSTATUS)",
                               "Failed to set valve initial status");
    if (!status.success) {
      return status;
    }
  }
  // From here on controls can find the valve by its UUID.
  registry_.valveIndices.insert(valve.uuid, index);
  return makeEpanetSuccess();
}

}  // namespace velto::simulation
