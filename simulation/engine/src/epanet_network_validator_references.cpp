/*
 * Checks that the UUIDs by which records of a hydraulic network point at each other resolve to
 * usable targets, and collects the failures instead of stopping at the first. The full pass builds
 * its lookup sets once, then walks nodes, links, network-wide patterns, map labels and controls,
 * and that order is the order of the returned list. For each referring record a short-lived
 * Referrer ties the record's identity to the shared sets and the one failure list. A second entry
 * point checks only the demand entries a derived network has beyond those of its source.
 */
#include "epanet_network_validator.h"
#include "epanet_network_validator_support.h"

#include <algorithm>

namespace velto::simulation::EpanetNetworkValidatorParts {

using namespace EpanetNetworkValidatorSupport;
using namespace velto::model;

namespace {

// The target sets of one pass, each built once.
struct ReferenceTargets {
  // Nodes and links have two sets each because they can be switched off: a UUID in the full set
  // but not in the enabled one is reported as disabled, one in neither as missing.
  QSet<QUuid> allNodes;
  QSet<QUuid> enabledNodes;
  QSet<QUuid> allLinks;
  QSet<QUuid> enabledLinks;
  QSet<QUuid> patterns;
  // Curves are kept apart by role, so a tank that names the UUID of a pump head curve fails as
  // missing although that curve exists.
  QSet<QUuid> tankVolumeCurves;
  QSet<QUuid> pumpHeadCurves;
  QSet<QUuid> pumpEfficiencyCurves;
  QSet<QUuid> valveHeadlossCurves;
  QSet<QUuid> valveCharacteristicCurves;
};

// The sets are copies of the UUIDs at this moment; later changes to the network do not reach them.
// A record with a null UUID puts null into its set, which does no harm because a null reference is
// settled before any lookup.
ReferenceTargets buildTargets(const NetworkHydraulic& network) {
  ReferenceTargets targets;
  targets.allNodes = nodeUuids(network);
  targets.enabledNodes = enabledNodeUuids(network);
  targets.allLinks = linkUuids(network);
  targets.enabledLinks = enabledLinkUuids(network);
  targets.patterns = entityUuids(network.patterns_time);
  targets.tankVolumeCurves = entityUuids(network.curves_tank_volume);
  targets.pumpHeadCurves = entityUuids(network.curves_pump_head);
  targets.pumpEfficiencyCurves = entityUuids(network.curves_pump_efficiency);
  targets.valveHeadlossCurves = entityUuids(network.curves_valve_headloss);
  targets.valveCharacteristicCurves = entityUuids(network.curves_valve_characteristic);
  return targets;
}

// Checks the references of one referring entity; every failure names that entity.
class Referrer {
public:
  // Name and UUID are held by reference, so the record, the target sets and the failure list must
  // outlive this object and the network must not change while it is in use.
  Referrer(QList<HydraulicSimulationStatus>& failures, const ReferenceTargets& targets, EntityType type,
           const QString& name, const QUuid& uuid)
      : failures_(failures), targets_(targets), type_(type), name_(name), uuid_(uuid) {}

  // A null reference fails here, since null is not allowed; for an optional node the caller has to
  // test for null first.
  void node(const QUuid& reference, const QString& label) const {
    appendValidationFailure(failures_, validateReference(targets_.allNodes, targets_.enabledNodes, reference,
                                                         type_, name_, uuid_, label, false));
  }
  void link(const QUuid& reference, const QString& label) const {
    appendValidationFailure(failures_, validateReference(targets_.allLinks, targets_.enabledLinks, reference,
                                                         type_, name_, uuid_, label, false));
  }
  // With the default argument a null pattern is a failure; only the demand patterns pass true.
  void pattern(const QUuid& reference, const QString& label, bool allowNull = false) const {
    appendValidationFailure(failures_, validatePatternReference(targets_.patterns, reference, type_, name_,
                                                                uuid_, label, allowNull));
  }
  // The caller hands in the set because only it knows which curve role the field has.
  void curve(const QSet<QUuid>& curves, const QUuid& reference, const QString& label) const {
    appendValidationFailure(failures_,
                            validateCurveReference(curves, reference, type_, name_, uuid_, label, false));
  }
  void qualitySourcePattern(const HydraulicNodeQualitySource& source) const {
    // A source of type None is inactive, so even a dangling pattern UUID in it is ignored. An
    // active source without a pattern is accepted, which is why null is filtered out before the
    // call.
    if (source.type != HydraulicNodeQualitySourceType::None && !source.pattern_uuid.isNull()) {
      pattern(source.pattern_uuid, QStringLiteral("quality-source pattern"));
    }
  }

private:
  // The check methods are const and still append, because constness does not extend to the object
  // a reference member refers to.
  QList<HydraulicSimulationStatus>& failures_;
  const ReferenceTargets& targets_;
  EntityType type_;
  const QString& name_;
  const QUuid& uuid_;
};

// The demand patterns of a junction's entries from position `first` on.
void checkDemandPatterns(const Referrer& referrer, const QList<HydraulicDemand>& demands, qsizetype first) {
  // With first 0 the whole list is checked; with first 2 and three entries only index 2 is. A
  // start at or past the end checks nothing.
  for (qsizetype i = first; i < demands.size(); ++i) {
    const HydraulicDemand& demand = demands.at(i);
    // The UUID counts only in TimePattern mode; one left over from another mode is not looked at.
    // Null passes here, unlike for a reservoir's head pattern.
    if (demand.pattern_mode == HydraulicTimePatternMode::TimePattern) {
      referrer.pattern(demand.pattern_uuid, QStringLiteral("demand pattern"), true);
    }
  }
}

void checkNodes(QList<HydraulicSimulationStatus>& failures, const ReferenceTargets& targets,
                const NetworkHydraulic& network) {
  for (const HydraulicNodeJunction& junction : network.nodes_junctions) {
    // Skipping a disabled junction drops only its own references. Its UUID stays in allNodes, so
    // an enabled pipe that ends at it is still reported as referencing a disabled node.
    if (!junction.metadata.enabled) {
      continue;
    }
    const Referrer referrer(failures, targets, EntityType::Junction, junction.id, junction.uuid);
    referrer.qualitySourcePattern(junction.quality_source);
    checkDemandPatterns(referrer, junction.demands, 0);
  }
  for (const HydraulicNodeReservoir& reservoir : network.nodes_reservoirs) {
    if (!reservoir.metadata.enabled) {
      continue;
    }
    const Referrer referrer(failures, targets, EntityType::Reservoir, reservoir.id, reservoir.uuid);
    referrer.qualitySourcePattern(reservoir.quality_source);
    // In TimePattern mode the pattern is mandatory, so a null UUID is reported as well as an
    // unknown one.
    if (reservoir.head_pattern_mode == HydraulicTimePatternMode::TimePattern) {
      referrer.pattern(reservoir.head_pattern_uuid, QStringLiteral("head pattern"));
    }
  }
  for (const HydraulicNodeTank& tank : network.nodes_tanks) {
    if (!tank.metadata.enabled) {
      continue;
    }
    const Referrer referrer(failures, targets, EntityType::Tank, tank.id, tank.uuid);
    referrer.qualitySourcePattern(tank.quality_source);
    // The volume curve is required for this geometry type only; for other types the field is not
    // read.
    if (tank.geometry_input_type == HydraulicNodeTankGeometryInputType::VolumeCurve) {
      referrer.curve(targets.tankVolumeCurves, tank.volume_curve_uuid, QStringLiteral("tank volume curve"));
    }
  }
}

// A template because pipes, pumps and valves are separate types that share the two end-node
// fields. The ends are checked independently, so one link can add two failures.
template <class Link>
void checkEnds(const Referrer& referrer, const Link& link) {
  referrer.node(link.node_uuid_from, QStringLiteral("start node"));
  referrer.node(link.node_uuid_to, QStringLiteral("end node"));
}

void checkLinks(QList<HydraulicSimulationStatus>& failures, const ReferenceTargets& targets,
                const NetworkHydraulic& network) {
  for (const HydraulicLinkPipe& pipe : network.links_pipes) {
    if (pipe.metadata.enabled) {
      // The temporary Referrer lives until the whole call expression ends, long enough for the
      // reference parameter.
      checkEnds(Referrer(failures, targets, EntityType::Pipe, pipe.id, pipe.uuid), pipe);
    }
  }
  for (const HydraulicLinkPump& pump : network.links_pumps) {
    if (!pump.metadata.enabled) {
      continue;
    }
    const Referrer referrer(failures, targets, EntityType::Pump, pump.id, pump.uuid);
    checkEnds(referrer, pump);
    // The test is by exclusion: a definition type added later would require a head curve too.
    if (pump.definition_type != HydraulicLinkPumpDefinitionType::ConstantPower) {
      referrer.curve(targets.pumpHeadCurves, pump.head_curve_uuid, QStringLiteral("head curve"));
    }
    // The speed pattern is optional, and pattern() would report null as a failure, so null is
    // skipped here.
    if (!pump.speed_pattern_uuid.isNull()) {
      referrer.pattern(pump.speed_pattern_uuid, QStringLiteral("speed pattern"));
    }
    if (pump.efficiency_input_type == HydraulicLinkPumpEfficiencyInputType::Curve) {
      referrer.curve(targets.pumpEfficiencyCurves, pump.efficiency_curve_uuid,
                     QStringLiteral("efficiency curve"));
    }
    // Once the price is set to come from a pattern, that pattern is mandatory.
    if (pump.energy_price_input_type == HydraulicLinkPumpEnergyPriceInputType::Pattern) {
      referrer.pattern(pump.price_pattern_uuid, QStringLiteral("energy-price pattern"));
    }
  }
  for (const HydraulicLinkValve& valve : network.links_valves) {
    if (!valve.metadata.enabled) {
      continue;
    }
    const Referrer referrer(failures, targets, EntityType::Valve, valve.id, valve.uuid);
    checkEnds(referrer, valve);
    // A GPV must have its head-loss curve, whereas the PCV curve below is optional and checked
    // only when one is set.
    if (valve.type == HydraulicLinkValveType::GPV) {
      referrer.curve(targets.valveHeadlossCurves, valve.head_loss_curve_uuid,
                     QStringLiteral("GPV head-loss curve"));
    }
    if (valve.type == HydraulicLinkValveType::PCV && !valve.characteristic_curve_uuid.isNull()) {
      referrer.curve(targets.valveCharacteristicCurves, valve.characteristic_curve_uuid,
                     QStringLiteral("PCV characteristic curve"));
    }
  }
}

// The network-wide default patterns are reported under a fixed name with the referenced UUID.
void checkNetworkPattern(QList<HydraulicSimulationStatus>& failures, const ReferenceTargets& targets,
                         const QUuid& reference, const QString& name, const QString& label) {
  // Null means no default is set and passes. An unknown default demand pattern gives
  // "default-demand-pattern references a missing default demand pattern".
  if (!reference.isNull()) {
    Referrer(failures, targets, EntityType::Pattern, name, reference).pattern(reference, label);
  }
}

void checkControls(QList<HydraulicSimulationStatus>& failures, const ReferenceTargets& targets,
                   const NetworkHydraulic& network) {
  // Controls and rules are all checked; no enabled flag is consulted here.
  for (const HydraulicControlSimple& control : network.controls_simple) {
    const Referrer referrer(failures, targets, EntityType::Control, control.id, control.uuid);
    referrer.link(control.link_uuid, QStringLiteral("controlled link"));
    // Only the two level types depend on a trigger node; for other types the field is left unread.
    if (control.type == HydraulicControlSimpleType::BelowLevel ||
        control.type == HydraulicControlSimpleType::AboveLevel) {
      referrer.node(control.trigger_node_uuid, QStringLiteral("trigger node"));
    }
  }
  for (const HydraulicControlRule& rule : network.controls_rules) {
    const Referrer referrer(failures, targets, EntityType::Rule, rule.id, rule.uuid);
    // Premises about any other kind of object are passed over without a check.
    for (const HydraulicControlRulePremise& premise : rule.premises) {
      if (premise.object_type == HydraulicControlRuleObject::Node) {
        referrer.node(premise.object_uuid, QStringLiteral("premise node"));
      } else if (premise.object_type == HydraulicControlRuleObject::Link) {
        referrer.link(premise.object_uuid, QStringLiteral("premise link"));
      }
    }
    // Both branches use the same check but different labels, so the message shows which branch
    // holds the bad link.
    for (const HydraulicControlRuleAction& action : rule.actions_then) {
      referrer.link(action.link_uuid, QStringLiteral("THEN-action link"));
    }
    for (const HydraulicControlRuleAction& action : rule.actions_else) {
      referrer.link(action.link_uuid, QStringLiteral("ELSE-action link"));
    }
  }
}

}  // namespace

// An empty result means all checks passed. One record can contribute several failures, since no
// check cuts short the next.
QList<HydraulicSimulationStatus> validateReferences(const NetworkHydraulic& network) {
  const ReferenceTargets targets = buildTargets(network);
  QList<HydraulicSimulationStatus> failures;
  checkNodes(failures, targets, network);
  checkLinks(failures, targets, network);
  checkNetworkPattern(failures, targets, network.options_hydraulic.default_demand_pattern_uuid,
                      QStringLiteral("default-demand-pattern"), QStringLiteral("default demand pattern"));
  checkNetworkPattern(failures, targets, network.options_energy.global_energy_price_pattern_uuid,
                      QStringLiteral("global-energy-price-pattern"),
                      QStringLiteral("global energy-price pattern"));
  for (const HydraulicMapLabel& label : network.map_labels) {
    if (!label.anchor_node_uuid.isNull()) {
      Referrer(failures, targets, EntityType::Network, label.id, label.uuid)
          .node(label.anchor_node_uuid, QStringLiteral("map-label anchor node"));
    }
  }
  checkControls(failures, targets, network);
  return failures;
}

// Junctions are paired by position, not by UUID, so both networks must list them in the same
// order, and each derived junction must keep its source entries in front of the added ones.
QList<HydraulicSimulationStatus> validateProjectedDemands(const NetworkHydraulic& enabled,
                                                          const NetworkHydraulic& derived) {
  QList<HydraulicSimulationStatus> failures;
  // Only the pattern set is filled. Node, link and curve checks against these targets would report
  // every non-null reference as missing, so nothing but demand patterns may be checked with them.
  ReferenceTargets targets;
  targets.patterns = entityUuids(derived.patterns_time);
  // The shorter list bounds the loop, which keeps both at() calls in range.
  const qsizetype junctions = std::min(enabled.nodes_junctions.size(), derived.nodes_junctions.size());
  for (qsizetype i = 0; i < junctions; ++i) {
    const HydraulicNodeJunction& junction = derived.nodes_junctions.at(i);
    // The source count is the index of the first added entry: with 2 source entries and 3 derived
    // ones, only entry 2 is checked.
    const qsizetype own = enabled.nodes_junctions.at(i).demands.size();
    if (junction.demands.size() > own) {
      checkDemandPatterns(Referrer(failures, targets, EntityType::Junction, junction.id, junction.uuid),
                          junction.demands, own);
    }
  }
  return failures;
}

}  // namespace velto::simulation::EpanetNetworkValidatorParts
