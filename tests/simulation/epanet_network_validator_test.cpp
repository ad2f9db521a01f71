// The network validation as a whole: a valid network passes, each rule broken by one mutation of
// it gives exactly its failure, many faults at once come out in the fixed order, and the
// water-quality run validation and tank advisories.

#include "validator_test_network.h"

#include "epanet_network_advisories.h"
#include "epanet_network_validator.h"
#include "epanet_status_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include "test_numbers.h"

namespace velto::simulation::test {
namespace {

using namespace velto::model;
using Stage = HydraulicSimulationStatusEnums::Stage;
using Operation = HydraulicSimulationStatusEnums::Operation;
using EntityType = HydraulicSimulationStatusEnums::EntityType;

using velto::test::kInf;
using velto::test::kNaN;

// The reasons are written out here and not taken from the validator, so a changed wording in the
// code shows up as a failing case.
const QString kFinite = QStringLiteral("must be finite");
const QString kNonNegative = QStringLiteral("must be finite and non-negative");
const QString kPositive = QStringLiteral("must be finite and positive");
const QString kLongitude = QStringLiteral("must be finite and between -180 and 180 degrees");
const QString kLatitude = QStringLiteral("must be finite and between -90 and 90 degrees");
const QString kWallOrder = QStringLiteral("must be either 0 or 1 for EPANET");

QString text(const char* value) {
  return QString::fromLatin1(value);
}

ExpectedFailure identity(EntityType type, const QString& id, const QUuid& uuid, const QString& message,
                         const QStringList& details = {}) {
  return {Stage::BuildNetwork, Operation::ResolveEntity, type, id, uuid, message, details};
}

// A reference failure of the entity named id, whose UUID is uuidOf(id).
ExpectedFailure reference(EntityType type, const char* id, const QString& message,
                          const char* target = nullptr) {
  // An absent reference has no UUID to name, so leaving out the target gives empty details, while
  // missing and disabled targets are named.
  QStringList details;
  if (target != nullptr) {
    details.append(QStringLiteral("Referenced UUID: %1").arg(uuidTextOf(target)));
  }
  return identity(type, text(id), uuidOf(id), message, details);
}

// The ID and the UUID both come from the one name, so this fits entities whose ID was not changed
// by the case.
ExpectedFailure numeric(EntityType type, Operation operation, const char* id, const char* path,
                        const QString& reason) {
  return numericFailure(type, operation, text(id), uuidOf(id), text(path), reason);
}

ExpectedFailure node(EntityType type, const char* id, const char* path, const QString& reason) {
  return numeric(type, Operation::SetEntityMetadata, id, path, reason);
}

// Options and the map backdrop have no identity of their own. Their failures carry the ID and UUID
// of the network, and the path tells which value is meant.
ExpectedFailure network(EntityType type, Operation operation, const char* path, const QString& reason) {
  return numeric(type, operation, "net", path, reason);
}

// For values that break a rule between two settings, such as a reaction order that differs from
// the network's. These failures carry a full sentence instead of a path with a reason.
ExpectedFailure consistency(EntityType type, Operation operation, const char* id, const QString& message,
                            const QStringList& details = {}) {
  return {Stage::BuildNetwork, operation, type, text(id), uuidOf(id), message, details};
}

// The failure belongs to the valve that stands later in the list, whichever of the two lies
// upstream. Mind the order of the arguments: the end descriptions come earlier valve first, the
// type names later valve first. Both descriptions must be written out by the case, as the helper
// does not know the ends.
ExpectedFailure valveConflict(const char* later, const char* earlier, const char* junction,
                              const QString& reason, const QString& earlierEnds, const QString& laterEnds,
                              const char* laterType, const char* earlierType) {
  return {
      Stage::BuildNetwork,
      Operation::SetEntityMetadata,
      EntityType::Valve,
      text(later),
      uuidOf(later),
      QStringLiteral(
          "EPANET cannot represent valve '%1' (%2) together with valve '%3' (%4) at junction '%5': %6")
          .arg(text(later), text(laterType), text(earlier), text(earlierType), text(junction), reason),
      {QStringLiteral("EPANET restriction: Error 220 (illegal valve connection to another valve)"),
       QStringLiteral("Valve 1: ") + earlierEnds, QStringLiteral("Valve 2: ") + laterEnds,
       QStringLiteral("Conflicting junction: %1").arg(text(junction)), QStringLiteral("Reason: ") + reason,
       QStringLiteral(
           "Revise the topology so these regulating valves do not impose incompatible constraints on "
           "the same junction.")}};
}

// One change to a valid network and the complete list of failures it must cause, in order. An
// empty list means that the changed network still passes, which is how the limits of a rule are
// tested.
struct Case {
  const char* name;
  std::function<void(NetworkHydraulic&)> mutate;
  QList<ExpectedFailure> expected;
};

// Takes the number in the junction's name, so 2 means J2 at index 1. The other lists are indexed
// from 0 directly: links_pipes[1] is P2.
HydraulicNodeJunction& junctionAt(NetworkHydraulic& n, int number) {
  return n.nodes_junctions[number - 1];
}

// The junction is connected to nothing, so adding it to a valid network brings in only what the
// case is about, without any pipe that refers to it.
HydraulicNodeJunction extraJunction(const char* id, bool enabled) {
  HydraulicNodeJunction junction;
  junction.id = text(id);
  junction.uuid = uuidOf(id);
  junction.metadata.enabled = enabled;
  return junction;
}

// Changes the type and the ends only. The ID, UUID, curves and settings of the valve stay as
// validNetwork() made them, and a case that needs another setting must assign it.
void setValve(NetworkHydraulic& n, int index, HydraulicLinkValveType type, const char* from, const char* to) {
  HydraulicLinkValve& valve = n.links_valves[index];
  valve.type = type;
  valve.node_uuid_from = uuidOf(from);
  valve.node_uuid_to = uuidOf(to);
}

QList<Case> identityAndReferenceCases() {
  // A well-formed UUID that no entity has. It gives "missing", while a null UUID gives "has no ...
  // UUID".
  const QUuid nope = uuidOf("nope");
  // An entity without UUID and ID yields both findings, UUID first. For a duplicate, the entity
  // examined later is reported and the earlier one keeps the claim: the generic curve is named and
  // not J1, the tank and not the junction.
  return {
      {"generic curve without UUID",
       [](auto& n) { n.curves_generic[0].uuid = QUuid(); },
       {identity(EntityType::Curve, text("CG1"), {}, text("Generic curve has no UUID"))}},
      {"generic curve without UUID or ID",
       [](auto& n) { n.curves_generic[0] = {}; },
       {identity(EntityType::Curve, {}, {}, text("Generic curve has no UUID")),
        identity(EntityType::Curve, {}, {}, text("Generic curve has no ID"))}},
      {"valve without ID",
       [](auto& n) { n.links_valves[1].id.clear(); },
       {identity(EntityType::Valve, {}, uuidOf("V2"), text("Valve has no ID"))}},
      {"UUID repeated across kinds",
       [](auto& n) { n.curves_generic[0].uuid = uuidOf("J1"); },
       {identity(EntityType::Curve, text("CG1"), uuidOf("J1"),
                 text("Generic curve UUID is duplicated across the hydraulic model"),
                 {QStringLiteral("Duplicate UUID: %1").arg(uuidTextOf("J1"))})}},
      {"tank repeats a junction ID",
       [](auto& n) { n.nodes_tanks[0].id = text("J1"); },
       {identity(EntityType::Tank, text("J1"), uuidOf("T1"),
                 text("Tank ID is duplicated in the EPANET node namespace"), {text("Duplicate ID: J1")})}},
      {"generic curve repeats a tank volume curve ID",
       [](auto& n) { n.curves_generic[0].id = text("CT1"); },
       {identity(EntityType::Curve, text("CT1"), uuidOf("CG1"),
                 text("Generic curve ID is duplicated in the EPANET curve namespace"),
                 {text("Duplicate ID: CT1")})}},
      {"second simple control with the same ID",
       [](auto& n) {
         // The copy needs a UUID of its own. Without it the duplicate UUID would be reported as
         // well, and the case would no longer show the ID rule alone.
         auto copy = n.controls_simple[0];
         copy.uuid = uuidOf("C2");
         n.controls_simple.append(copy);
       },
       {identity(EntityType::Control, text("C1"), uuidOf("C2"),
                 text("Simple control ID is duplicated in the EPANET simple-control namespace"),
                 {text("Duplicate ID: C1")})}},
      {"IDs repeated across name spaces pass",
       [](auto& n) {
         // IDs must be unique only within their name space. A rule may share its ID with a simple
         // control, a link with a node and a pattern with a curve. The last change adds a trailing
         // blank to J2, which is accepted too.
         n.controls_rules[0].id = text("C1");
         n.links_pipes[0].id = text("J1");
         n.patterns_time[0].id = text("CT1");
         n.nodes_junctions[1].id = text("J2 ");
       },
       {}},
      {"junction quality-source pattern missing",
       [nope](auto& n) {
         // The source type has to be set, because the pattern of a source of type None is not
         // followed. The next case proves this with the same dangling UUID.
         junctionAt(n, 1).quality_source.type = HydraulicNodeQualitySourceType::Concentration;
         junctionAt(n, 1).quality_source.pattern_uuid = nope;
       },
       {reference(EntityType::Junction, "J1", text("J1 references a missing quality-source pattern"),
                  "nope")}},
      {"quality-source pattern of a source of type None is not looked at",
       [nope](auto& n) { junctionAt(n, 1).quality_source.pattern_uuid = nope; },
       {}},
      {"demand pattern missing",
       [nope](auto& n) { junctionAt(n, 2).demands[0].pattern_uuid = nope; },
       {reference(EntityType::Junction, "J2", text("J2 references a missing demand pattern"), "nope")}},
      {"time-pattern demand without pattern and constant demand with a dangling one pass",
       [nope](auto& n) {
         // A demand in time-pattern mode may do without a pattern of its own. In constant mode the
         // pattern is not looked at, so even a dangling UUID does no harm there.
         junctionAt(n, 2).demands[0].pattern_uuid = QUuid();
         junctionAt(n, 3).demands[0].pattern_mode = HydraulicTimePatternMode::Constant;
         junctionAt(n, 3).demands[0].pattern_uuid = nope;
       },
       {}},
      {"reservoir quality-source pattern missing",
       [nope](auto& n) {
         n.nodes_reservoirs[0].quality_source.type = HydraulicNodeQualitySourceType::MassBooster;
         n.nodes_reservoirs[0].quality_source.pattern_uuid = nope;
       },
       {reference(EntityType::Reservoir, "R1", text("R1 references a missing quality-source pattern"),
                  "nope")}},
      {"reservoir head pattern absent",
       [](auto& n) { n.nodes_reservoirs[0].head_pattern_mode = HydraulicTimePatternMode::TimePattern; },
       {reference(EntityType::Reservoir, "R1", text("R1 has no head pattern UUID"))}},
      {"constant reservoir head with a dangling pattern passes",
       [nope](auto& n) { n.nodes_reservoirs[0].head_pattern_uuid = nope; },
       {}},
      {"tank quality-source pattern missing",
       [nope](auto& n) {
         n.nodes_tanks[0].quality_source.type = HydraulicNodeQualitySourceType::SetpointBooster;
         n.nodes_tanks[0].quality_source.pattern_uuid = nope;
       },
       {reference(EntityType::Tank, "T1", text("T1 references a missing quality-source pattern"), "nope")}},
      {"tank volume curve absent",
       [](auto& n) {
         // The tank has no volume curve until now, and that is allowed for the other geometries.
         // Choosing the curve geometry makes the reference mandatory.
         n.nodes_tanks[0].geometry_input_type = HydraulicNodeTankGeometryInputType::VolumeCurve;
       },
       {reference(EntityType::Tank, "T1", text("T1 has no tank volume curve UUID"))}},
      {"pipe ends missing, start before end",
       [nope](auto& n) {
         // The two ends fail in different ways but with the same message. The first UUID is
         // unknown altogether; the second is that of a pipe, which exists but is not a node.
         // Targets are looked up among the kind they must have.
         n.links_pipes[1].node_uuid_from = nope;
         n.links_pipes[1].node_uuid_to = uuidOf("P1");
       },
       {reference(EntityType::Pipe, "P2", text("P2 references a missing start node"), "nope"),
        reference(EntityType::Pipe, "P2", text("P2 references a missing end node"), "P1")}},
      {"disabled pipe with dangling ends is skipped",
       [nope](auto& n) {
         n.links_pipes[1].node_uuid_from = nope;
         // Only enabled links have their ends examined, so a pipe that is switched off may keep
         // references to nodes that are gone.
         n.links_pipes[1].metadata.enabled = false;
       },
       {}},
      {"valve ends at a disabled junction",
       [](auto& n) { junctionAt(n, 6).metadata.enabled = false; },
       {reference(EntityType::Valve, "V3", text("V3 references a disabled end node"), "J6")}},
      {"pump start node absent",
       [](auto& n) { n.links_pumps[0].node_uuid_from = QUuid(); },
       {reference(EntityType::Pump, "PU1", text("PU1 has no start node UUID"))}},
      {"curve-based pump without head curve",
       [](auto& n) { n.links_pumps[0].head_curve_uuid = QUuid(); },
       {reference(EntityType::Pump, "PU1", text("PU1 has no head curve UUID"))}},
      {"constant-power pump needs no head curve",
       [](auto& n) {
         n.links_pumps[0].definition_type = HydraulicLinkPumpDefinitionType::ConstantPower;
         // The power has to be set as well. The case runs the whole validation, and a
         // constant-power pump without positive power would fail among the numbers.
         n.links_pumps[0].constant_power_kw = 5.0;
         n.links_pumps[0].head_curve_uuid = QUuid();
       },
       {}},
      {"pump speed pattern missing",
       [nope](auto& n) { n.links_pumps[0].speed_pattern_uuid = nope; },
       {reference(EntityType::Pump, "PU1", text("PU1 references a missing speed pattern"), "nope")}},
      {"pump efficiency curve missing",
       [](auto& n) { n.links_pumps[0].efficiency_curve_uuid = uuidOf("CH1"); },
       {reference(EntityType::Pump, "PU1", text("PU1 references a missing efficiency curve"), "CH1")}},
      {"pump energy-price pattern absent",
       [](auto& n) { n.links_pumps[0].price_pattern_uuid = QUuid(); },
       {reference(EntityType::Pump, "PU1", text("PU1 has no energy-price pattern UUID"))}},
      {"GPV without head-loss curve",
       [](auto& n) { n.links_valves[1].head_loss_curve_uuid = QUuid(); },
       {reference(EntityType::Valve, "V2", text("V2 has no GPV head-loss curve UUID"))}},
      {"PCV characteristic curve missing",
       [nope](auto& n) { n.links_valves[2].characteristic_curve_uuid = nope; },
       {reference(EntityType::Valve, "V3", text("V3 references a missing PCV characteristic curve"),
                  "nope")}},
      {"PCV without characteristic curve passes",
       [](auto& n) { n.links_valves[2].characteristic_curve_uuid = QUuid(); },
       {}},
      {"default demand pattern missing",
       [nope](auto& n) { n.options_hydraulic.default_demand_pattern_uuid = nope; },
       {identity(EntityType::Pattern, text("default-demand-pattern"), nope,
                 text("default-demand-pattern references a missing default demand pattern"),
                 {QStringLiteral("Referenced UUID: %1").arg(uuidTextOf("nope"))})}},
      {"global energy-price pattern missing",
       [nope](auto& n) { n.options_energy.global_energy_price_pattern_uuid = nope; },
       {identity(EntityType::Pattern, text("global-energy-price-pattern"), nope,
                 text("global-energy-price-pattern references a missing global energy-price pattern"),
                 {QStringLiteral("Referenced UUID: %1").arg(uuidTextOf("nope"))})}},
      {"map label anchored at a disabled node",
       [](auto& n) {
         // The label needs a disabled node that nothing else uses. Disabling one of J1 to J6 could
         // bring in failures of the links attached to it, as the valve case above shows with J6.
         n.nodes_junctions.append(extraJunction("J7", false));
         n.map_labels[0].anchor_node_uuid = uuidOf("J7");
       },
       {reference(EntityType::Network, "L1", text("L1 references a disabled map-label anchor node"), "J7")}},
      {"control without controlled link",
       [](auto& n) { n.controls_simple[0].link_uuid = QUuid(); },
       {reference(EntityType::Control, "C1", text("C1 has no controlled link UUID"))}},
      {"control trigger node missing",
       [nope](auto& n) { n.controls_simple[0].trigger_node_uuid = nope; },
       {reference(EntityType::Control, "C1", text("C1 references a missing trigger node"), "nope")}},
      {"timer control has no trigger node to test",
       [nope](auto& n) {
         // An elapsed-time control fires by the clock, so its trigger node is not followed and the
         // dangling UUID passes.
         n.controls_simple[0].type = HydraulicControlSimpleType::ElapsedTime;
         n.controls_simple[0].trigger_node_uuid = nope;
       },
       {}},
      {"disabled control is still tested",
       [](auto& n) {
         // Unlike a disabled pipe, a disabled control is still examined, so its references have to
         // stay valid while it is off.
         n.controls_simple[0].enabled = false;
         n.controls_simple[0].link_uuid = uuidOf("J1");
       },
       {reference(EntityType::Control, "C1", text("C1 references a missing controlled link"), "J1")}},
      {"rule premise objects, then THEN and ELSE action links",
       [nope](auto& n) {
         // The assignments run against the order of the report: ELSE, THEN, then the premises
         // backwards. The expected list has premises by index, then THEN, then ELSE, so the order
         // must come from the validator.
         auto& rule = n.controls_rules[0];
         rule.actions_else[0].link_uuid = QUuid();
         rule.actions_then[0].link_uuid = uuidOf("T1");
         rule.premises[1].object_uuid = nope;
         // The first premise is about a node and the second about a link. Giving the first the
         // UUID of a pipe is therefore a missing node, although the pipe exists.
         rule.premises[0].object_uuid = uuidOf("P1");
         HydraulicControlRulePremise system;
         // A premise on the system has no object, so its null UUID must not be reported. The
         // expected list has no entry for it.
         system.object_type = HydraulicControlRuleObject::System;
         rule.premises.append(system);
       },
       {reference(EntityType::Rule, "RL1", text("RL1 references a missing premise node"), "P1"),
        reference(EntityType::Rule, "RL1", text("RL1 references a missing premise link"), "nope"),
        reference(EntityType::Rule, "RL1", text("RL1 references a missing THEN-action link"), "T1"),
        reference(EntityType::Rule, "RL1", text("RL1 has no ELSE-action link UUID"))}},
      {"rule action at a disabled valve",
       [](auto& n) { n.links_valves[0].metadata.enabled = false; },
       {reference(EntityType::Rule, "RL1", text("RL1 references a disabled ELSE-action link"), "V1")}},
  };
}

QList<Case> topologyCases() {
  // The reasons are direction dependent. A PRV controls the junction at its end and a PSV the one
  // at its start, so the same pair of types may be refused or accepted depending on which ends
  // meet.
  const QString sameDownstream = text("two PRVs cannot control the same downstream junction");
  const QString prvSeries = text("two PRVs cannot be connected in series");
  const QString psvUpstream = text("two PSVs cannot control the same upstream junction");
  const QString psvSeries = text("two PSVs cannot be connected in series");
  const QString psvAfterPrv =
      text("a PSV cannot use the controlled downstream junction of a PRV as its upstream junction");
  const QString psvAfterFcv =
      text("a PSV cannot use the downstream junction of an FCV as its upstream junction");
  const QString prvBeforeFcv = text("a PRV cannot control the upstream junction of an FCV");
  using VT = HydraulicLinkValveType;
  // In validNetwork() V1 is a PRV from J3 to J4, so several cases only have to change V2. Two PRVs
  // from J3 to J4 and from J4 to J3 meet in series at both junctions but give one failure, at J4.
  // A PSV ending at J3, the start of the PRV, is accepted.
  return {
      {"two PRVs feed one junction",
       [](auto& n) { setValve(n, 1, VT::PRV, "J5", "J4"); },
       {valveConflict("V2", "V1", "J4", sameDownstream, text("V1 (PRV): start=J3, end=J4"),
                      text("V2 (PRV): start=J5, end=J4"), "PRV", "PRV")}},
      {"two PRVs in series",
       [](auto& n) { setValve(n, 1, VT::PRV, "J4", "J5"); },
       {valveConflict("V2", "V1", "J4", prvSeries, text("V1 (PRV): start=J3, end=J4"),
                      text("V2 (PRV): start=J4, end=J5"), "PRV", "PRV")}},
      {"two PRVs in series, listed downstream first",
       [](auto& n) {
         setValve(n, 1, VT::PRV, "J4", "J5");
         // After the swap V2 stands first and becomes "Valve 1", and the failure moves to V1. The
         // junction and the reason stay, because they follow from the direction of flow and not
         // from the list.
         n.links_valves.swapItemsAt(0, 1);
       },
       {valveConflict("V1", "V2", "J4", prvSeries, text("V2 (PRV): start=J4, end=J5"),
                      text("V1 (PRV): start=J3, end=J4"), "PRV", "PRV")}},
      {"two PRVs between the same junctions in opposite directions",
       [](auto& n) { setValve(n, 1, VT::PRV, "J4", "J3"); },
       {valveConflict("V2", "V1", "J4", prvSeries, text("V1 (PRV): start=J3, end=J4"),
                      text("V2 (PRV): start=J4, end=J3"), "PRV", "PRV")}},
      {"two PSVs share their upstream junction",
       [](auto& n) {
         // Both valves start at J3, and a PSV holds the pressure at its start, so the two would
         // set the same junction. Their ends, J4 and J5, play no part.
         setValve(n, 0, VT::PSV, "J3", "J4");
         setValve(n, 1, VT::PSV, "J3", "J5");
       },
       {valveConflict("V2", "V1", "J3", psvUpstream, text("V1 (PSV): start=J3, end=J4"),
                      text("V2 (PSV): start=J3, end=J5"), "PSV", "PSV")}},
      {"two PSVs in series",
       [](auto& n) {
         // The end of V1 is the start of V2, both J4. The next case joins them the other way
         // round, with V2 ending at J3 where V1 starts, so both directions of the series test are
         // covered.
         setValve(n, 0, VT::PSV, "J3", "J4");
         setValve(n, 1, VT::PSV, "J4", "J5");
       },
       {valveConflict("V2", "V1", "J4", psvSeries, text("V1 (PSV): start=J3, end=J4"),
                      text("V2 (PSV): start=J4, end=J5"), "PSV", "PSV")}},
      {"two PSVs in series, the later one upstream",
       [](auto& n) {
         setValve(n, 0, VT::PSV, "J3", "J4");
         setValve(n, 1, VT::PSV, "J5", "J3");
       },
       {valveConflict("V2", "V1", "J3", psvSeries, text("V1 (PSV): start=J3, end=J4"),
                      text("V2 (PSV): start=J5, end=J3"), "PSV", "PSV")}},
      {"FCV feeding the upstream junction of an earlier PSV",
       [](auto& n) {
         // The conflict lies at J3, where the FCV ends and the PSV starts. The PSV is earlier in
         // the list, so the FCV carries the failure although the reason speaks of the PSV.
         setValve(n, 0, VT::PSV, "J3", "J4");
         setValve(n, 1, VT::FCV, "J5", "J3");
       },
       {valveConflict("V2", "V1", "J3", psvAfterFcv, text("V1 (PSV): start=J3, end=J4"),
                      text("V2 (FCV): start=J5, end=J3"), "FCV", "PSV")}},
      {"PSV after a PRV",
       [](auto& n) { setValve(n, 1, VT::PSV, "J4", "J5"); },
       {valveConflict("V2", "V1", "J4", psvAfterPrv, text("V1 (PRV): start=J3, end=J4"),
                      text("V2 (PSV): start=J4, end=J5"), "PSV", "PRV")}},
      {"PSV listed first, after a PRV",
       [](auto& n) {
         // The same layout as the case before, with the list turned round. The PRV is now the
         // later valve and is reported, and the type names change places with it.
         setValve(n, 1, VT::PSV, "J4", "J5");
         n.links_valves.swapItemsAt(0, 1);
       },
       {valveConflict("V1", "V2", "J4", psvAfterPrv, text("V2 (PSV): start=J4, end=J5"),
                      text("V1 (PRV): start=J3, end=J4"), "PRV", "PSV")}},
      {"PSV upstream of a PRV is accepted", [](auto& n) { setValve(n, 1, VT::PSV, "J5", "J3"); }, {}},
      {"PSV after an FCV",
       [](auto& n) {
         // V1 is made an FCV here, which leaves no PRV in the network, so the reason can only come
         // from the FCV and PSV pair that meets at J4.
         setValve(n, 0, VT::FCV, "J3", "J4");
         setValve(n, 1, VT::PSV, "J4", "J5");
       },
       {valveConflict("V2", "V1", "J4", psvAfterFcv, text("V1 (FCV): start=J3, end=J4"),
                      text("V2 (PSV): start=J4, end=J5"), "PSV", "FCV")}},
      {"FCV after a PRV",
       [](auto& n) { setValve(n, 1, VT::FCV, "J4", "J5"); },
       {valveConflict("V2", "V1", "J4", prvBeforeFcv, text("V1 (PRV): start=J3, end=J4"),
                      text("V2 (FCV): start=J4, end=J5"), "FCV", "PRV")}},
      {"FCV listed first, after a PRV",
       [](auto& n) {
         // J4 is the end of the PRV and the start of the FCV. With the FCV moved to the front, the
         // pair has to be recognised in the opposite order of types too.
         setValve(n, 1, VT::FCV, "J4", "J5");
         n.links_valves.swapItemsAt(0, 1);
       },
       {valveConflict("V1", "V2", "J4", prvBeforeFcv, text("V2 (FCV): start=J4, end=J5"),
                      text("V1 (PRV): start=J3, end=J4"), "PRV", "FCV")}},
      {"two FCVs and a TCV sharing junctions are accepted",
       [](auto& n) {
         // The two FCVs follow each other at J4, and the TCV runs back from J4 to J3. None of
         // these pairs is restricted, so sharing junctions alone is no conflict.
         setValve(n, 0, VT::FCV, "J3", "J4");
         setValve(n, 1, VT::FCV, "J4", "J5");
         setValve(n, 2, VT::TCV, "J4", "J3");
       },
       {}},
      {"three PRVs feeding one junction give every pair",
       [](auto& n) {
         // All three valves end at J4. Three valves make three pairs, and each pair is reported on
         // its own instead of one failure for the junction: V2 with V1, V3 with V1, V3 with V2.
         setValve(n, 1, VT::PRV, "J5", "J4");
         setValve(n, 2, VT::PRV, "J6", "J4");
       },
       {valveConflict("V2", "V1", "J4", sameDownstream, text("V1 (PRV): start=J3, end=J4"),
                      text("V2 (PRV): start=J5, end=J4"), "PRV", "PRV"),
        valveConflict("V3", "V1", "J4", sameDownstream, text("V1 (PRV): start=J3, end=J4"),
                      text("V3 (PRV): start=J6, end=J4"), "PRV", "PRV"),
        valveConflict("V3", "V2", "J4", sameDownstream, text("V2 (PRV): start=J5, end=J4"),
                      text("V3 (PRV): start=J6, end=J4"), "PRV", "PRV")}},
      {"a disabled valve or one ending at a tank never conflicts",
       [](auto& n) {
         // V2 repeats the shared downstream junction of the first case and is then disabled, so it
         // drops out. V3 also ends at J4 like V1, but it starts at a tank, and that alone takes it
         // out of the comparison.
         setValve(n, 1, VT::PRV, "J5", "J4");
         n.links_valves[1].metadata.enabled = false;
         setValve(n, 2, VT::PRV, "T1", "J4");
       },
       {}},
  };
}

QList<Case> optionAndLibraryNumericCases() {
  return {
      {"global wall order of 0.5",
       [](auto& n) { n.options_reaction.global_pipe_wall_reaction.order = 0.5; },
       {network(EntityType::QualitySolver, Operation::ConfigureQuality,
                "options_reaction.global_pipe_wall_reaction.order", kWallOrder)}},
      {"reaction options in their order, a bulk order of 1.5 passing",
       [](auto& n) {
         // The values are assigned in an order unlike the expected one. The report has the orders
         // first, then the coefficients, then the limits, with pipe bulk before tank bulk and
         // wall.
         auto& r = n.options_reaction;
         r.roughness_reaction_factor = kInf;
         r.limiting_concentration_mg_per_l = -1.0;
         r.global_pipe_wall_reaction.coefficient = kNaN;
         r.global_tank_bulk_reaction.coefficient = -kInf;
         r.global_pipe_bulk_reaction.coefficient = kNaN;
         r.global_tank_bulk_reaction.order = kNaN;
         // Bulk orders only have to be finite, so 1.5 passes. The wall order is held to 0 or 1, as
         // the case before shows with 0.5.
         r.global_pipe_bulk_reaction.order = 1.5;
       },
       {network(EntityType::QualitySolver, Operation::ConfigureQuality,
                "options_reaction.global_tank_bulk_reaction.order", kFinite),
        network(EntityType::QualitySolver, Operation::ConfigureQuality,
                "options_reaction.global_pipe_bulk_reaction.coefficient", kFinite),
        network(EntityType::QualitySolver, Operation::ConfigureQuality,
                "options_reaction.global_tank_bulk_reaction.coefficient", kFinite),
        network(EntityType::QualitySolver, Operation::ConfigureQuality,
                "options_reaction.global_pipe_wall_reaction.coefficient", kFinite),
        network(EntityType::QualitySolver, Operation::ConfigureQuality,
                "options_reaction.limiting_concentration_mg_per_l", kNonNegative),
        network(EntityType::QualitySolver, Operation::ConfigureQuality,
                "options_reaction.roughness_reaction_factor", kFinite)}},
      {"hydraulic and energy options, a negative accuracy passing",
       [](auto& n) {
         // These options are tested for finiteness alone, which is why an accuracy of -1 gives no
         // finding. Their paths have no prefix naming the option group, unlike those of the
         // reaction options.
         n.options_energy.demand_charge_per_kw = kInf;
         n.options_hydraulic.relative_viscosity = kNaN;
         n.options_hydraulic.accuracy = -1.0;
         n.options_hydraulic.minimum_pressure_head_m = kNaN;
       },
       {network(EntityType::HydraulicSolver, Operation::ConfigureHydraulics, "minimum_pressure_head_m",
                kFinite),
        network(EntityType::HydraulicSolver, Operation::ConfigureHydraulics, "relative_viscosity", kFinite),
        network(EntityType::HydraulicSolver, Operation::ConfigureHydraulics, "demand_charge_per_kw",
                kFinite)}},
      {"report thresholds that are set and not finite",
       [](auto& n) {
         // Thresholds are optional, and one that is not set is skipped; hence the words "when
         // configured" in the reason. A set threshold may be negative, so -5 passes. Node fields
         // are reported before link fields although the link value is assigned first.
         n.options_report.fields_link.velocity.above_m_per_s = kInf;
         n.options_report.fields_node.elevation.below_m = kNaN;
         n.options_report.fields_link.friction.below_friction_factor = -5.0;
       },
       {network(EntityType::Report, Operation::ConfigureReport, "fields_node.elevation.below_m",
                text("must be finite when configured")),
        network(EntityType::Report, Operation::ConfigureReport, "fields_link.velocity.above_m_per_s",
                text("must be finite when configured"))}},
      {"pattern multipliers",
       [](auto& n) {
         // Every multiplier that is not finite is reported with its index from 0, and the search
         // does not stop at the first. The negative one at index 2 passes.
         n.patterns_time[0].multipliers = {1.0, kNaN, -0.5, kInf};
       },
       {numeric(EntityType::Pattern, Operation::AddPattern, "PAT1", "multipliers[1]", kFinite),
        numeric(EntityType::Pattern, Operation::AddPattern, "PAT1", "multipliers[3]", kFinite)}},
      {"curve points, both values of a point before the next, kinds in their order",
       [](auto& n) {
         n.curves_generic[0].points[0].y = kNaN;
         // Both values of one point are bad, which gives two findings for points[1], flow before
         // efficiency.
         n.curves_pump_efficiency[0].points[1] = {kNaN, kInf};
         n.curves_tank_volume[0].points[1].volume_m3 = kNaN;
         n.curves_valve_characteristic[0].points[0].position_percent = kInf;
         n.curves_valve_headloss[0].points[1].head_loss_m = kNaN;
         // The kinds are reported as tank volume, pump head, pump efficiency, valve head loss,
         // valve characteristic and generic, whatever the order of these assignments.
         n.curves_pump_head[0].points[0].flow_m3_per_h = kNaN;
       },
       {numeric(EntityType::Curve, Operation::AddCurve, "CT1", "points[1].volume_m3", kFinite),
        numeric(EntityType::Curve, Operation::AddCurve, "CH1", "points[0].flow_m3_per_h", kFinite),
        numeric(EntityType::Curve, Operation::AddCurve, "CE1", "points[1].flow_m3_per_h", kFinite),
        numeric(EntityType::Curve, Operation::AddCurve, "CE1", "points[1].efficiency_percent", kFinite),
        numeric(EntityType::Curve, Operation::AddCurve, "CV1", "points[1].head_loss_m", kFinite),
        numeric(EntityType::Curve, Operation::AddCurve, "CC1", "points[0].position_percent", kFinite),
        numeric(EntityType::Curve, Operation::AddCurve, "CG1", "points[0].y", kFinite)}},
      {"map label beyond the antimeridian; bounds themselves pass",
       [](auto& n) {
         auto extra = n.map_labels[0];
         // The copy sits exactly on the limits, 180 east and 90 south, and gives no finding. It
         // also keeps the ID and UUID of L1 without a duplicate being reported, so labels do not
         // take part in the uniqueness rules.
         extra.coordinate_wgs84 = {180.0, -90.0, {}};
         n.map_labels.append(extra);
         n.map_labels[0].coordinate_wgs84.longitude_deg = 180.5;
       },
       {node(EntityType::Network, "L1", "map_labels.coordinate_wgs84.longitude_deg", kLongitude)}},
      {"map backdrop corners and offsets",
       [](auto& n) {
         // The corners are held to the geographic ranges; the offsets only have to be finite. The
         // corners come first in the report, lower left before upper right.
         n.map_backdrop.offset_latitude_deg = kNaN;
         n.map_backdrop.upper_right_wgs84.latitude_deg = 95.0;
         n.map_backdrop.lower_left_wgs84.longitude_deg = -200.0;
       },
       {network(EntityType::Network, Operation::SetEntityMetadata,
                "map_backdrop.lower_left_wgs84.longitude_deg", kLongitude),
        network(EntityType::Network, Operation::SetEntityMetadata,
                "map_backdrop.upper_right_wgs84.latitude_deg", kLatitude),
        network(EntityType::Network, Operation::SetEntityMetadata, "map_backdrop.offset_latitude_deg",
                kFinite)}},
      {"a backdrop that is not shown is not examined",
       [](auto& n) {
         n.map_backdrop.enabled = false;
         n.map_backdrop.offset_latitude_deg = kNaN;
       },
       {}},
  };
}

QList<Case> nodeNumericCases() {
  return {
      {"junction values in their order",
       [](auto& n) {
         auto& j = junctionAt(n, 2);
         // The second demand is added to show that the path carries the index of the bad entry:
         // demands[0] stays valid and only demands[1] is named.
         j.demands.append(j.demands[0]);
         j.demands[1].base_demand_m3_per_h = kNaN;
         j.coordinate_wgs84.latitude_deg = 91.0;
         // The emitter's exponent has to be positive, so 0 fails, while its coefficient may be 0,
         // which means that there is no emitter. Hence the two different reasons for one emitter.
         j.emitter.pressure_exponent = 0.0;
         j.emitter.coefficient = -1.0;
         j.elevation_m = kNaN;
         j.quality_source.chemical_mass_flow_mg_per_min = -1.0;
         j.initial_water_age_h = -1.0;
         j.initial_chemical_concentration_mg_per_l = kInf;
       },
       {node(EntityType::Junction, "J2", "initial_chemical_concentration_mg_per_l", kNonNegative),
        node(EntityType::Junction, "J2", "initial_water_age_h", kNonNegative),
        node(EntityType::Junction, "J2", "quality_source.chemical_mass_flow_mg_per_min", kNonNegative),
        node(EntityType::Junction, "J2", "elevation_m", kFinite),
        node(EntityType::Junction, "J2", "emitter.coefficient", kNonNegative),
        node(EntityType::Junction, "J2", "emitter.pressure_exponent", kPositive),
        node(EntityType::Junction, "J2", "coordinate_wgs84.latitude_deg", kLatitude),
        node(EntityType::Junction, "J2", "demands[1].base_demand_m3_per_h", kFinite)}},
      {"junction on terrain plus offset reports the terrain, not the direct elevation",
       [](auto& n) {
         auto& j = junctionAt(n, 2);
         // The input type decides which elevation counts. Both are NaN here, but only the terrain
         // value is reported, because the direct elevation is not used in this mode.
         j.elevation_input_type = HydraulicNodeElevationInputType::TerrainElevationOffset;
         j.elevation_m = kNaN;
         j.terrain_elevation_m = kNaN;
         j.coordinate_wgs84.longitude_deg = -181.0;
       },
       {node(EntityType::Junction, "J2", "terrain_elevation_m", kFinite),
        node(EntityType::Junction, "J2", "coordinate_wgs84.longitude_deg", kLongitude)}},
      {"a disabled junction full of NaN gives nothing",
       [](auto& n) {
         auto j = extraJunction("J7", false);
         j.elevation_m = j.initial_water_age_h = j.emitter.pressure_exponent = kNaN;
         j.coordinate_wgs84 = {kNaN, kNaN, {}};
         n.nodes_junctions.append(j);
       },
       {}},
      {"emitters must share the first emitter's exponent",
       [](auto& n) {
         // The first emitter, at J2, sets the common exponent of 0.5. J5 is compared with that
         // value as well and not with the 0.6 of J3, so both messages say "expected 0.5". The
         // details print 17 significant digits, which is why 0.6 appears as 0.59999999999999998
         // while 0.5, exact in binary, stays short.
         junctionAt(n, 2).emitter = {1.0, 0.5};
         junctionAt(n, 3).emitter = {1.0, 0.6};
         junctionAt(n, 4).emitter = {0.0, 0.9};  // no emitter
         junctionAt(n, 5).emitter = {2.0, 0.7};
       },
       {consistency(
            EntityType::Junction, Operation::ConfigureHydraulics, "J3",
            text("Enabled junction emitters must use one common pressure exponent because EPANET exposes a "
                 "network-wide emitter exponent"),
            {text("emitter.pressure_exponent: 0.59999999999999998; expected 0.5")}),
        consistency(
            EntityType::Junction, Operation::ConfigureHydraulics, "J5",
            text("Enabled junction emitters must use one common pressure exponent because EPANET exposes a "
                 "network-wide emitter exponent"),
            {text("emitter.pressure_exponent: 0.69999999999999996; expected 0.5")})}},
      {"a NaN emitter exponent is reported once, by the junction's own check",
       [](auto& n) {
         // NaN is unequal to any number, so a plain comparison of exponents could report the
         // junction a second time. The comparison leaves such a value to the positive check.
         junctionAt(n, 3).emitter = {1.0, kNaN};
       },
       {node(EntityType::Junction, "J3", "emitter.pressure_exponent", kPositive)}},
      {"reservoir values, a source of type None still examined",
       [](auto& n) {
         auto& r = n.nodes_reservoirs[0];
         // The source type is still None here. The pattern of such a source is not followed, but
         // its numbers are tested all the same.
         r.quality_source.chemical_concentration_mg_per_l = -1.0;
         r.hydraulic_head_m = kNaN;
       },
       {node(EntityType::Reservoir, "R1", "quality_source.chemical_concentration_mg_per_l", kNonNegative),
        node(EntityType::Reservoir, "R1", "hydraulic_head_m", kFinite)}},
      {"reservoir on terrain plus offset",
       [](auto& n) {
         auto& r = n.nodes_reservoirs[0];
         // In this mode the head is made of terrain and offset, so the offset is tested and
         // reported under its own name.
         r.head_input_type = HydraulicNodeElevationInputType::TerrainElevationOffset;
         r.hydraulic_head_offset_m = kInf;
       },
       {node(EntityType::Reservoir, "R1", "hydraulic_head_offset_m", kFinite)}},
      {"tank values in their order",
       [](auto& n) {
         auto& t = n.nodes_tanks[0];
         t.coordinate_wgs84.longitude_deg = kNaN;
         t.diameter_m = 0.0;
         t.minimum_volume_m3 = -1.0;
         t.water_level_maximum_m = kInf;
         t.bottom_elevation_m = kNaN;
         // The order of the tank counts only with the override set. Then it has to equal the
         // network's tank order, because EPANET has one order for all tanks; 2.0 is finite and
         // fails by this rule alone.
         t.override_bulk_reaction = true;
         t.bulk_reaction.order = 2.0;
         t.bulk_reaction.coefficient = kNaN;
         // The fraction may reach 1 but not pass it, and this value shows that no tolerance is
         // granted.
         t.mixing_fraction = 1.0000001;
       },
       {node(EntityType::Tank, "T1", "mixing_fraction", text("must be finite and between 0 and 1")),
        node(EntityType::Tank, "T1", "bulk_reaction.coefficient", kFinite),
        consistency(EntityType::Tank, Operation::ConfigureQuality, "T1",
                    text("Tank bulk reaction order must match the network-wide EPANET tank reaction order")),
        node(EntityType::Tank, "T1", "bottom_elevation_m", kFinite),
        node(EntityType::Tank, "T1", "water_level_maximum_m", kFinite),
        node(EntityType::Tank, "T1", "minimum_volume_m3", kNonNegative),
        node(EntityType::Tank, "T1", "diameter_m", kPositive),
        node(EntityType::Tank, "T1", "coordinate_wgs84.longitude_deg", kLongitude)}},
      {"tank geometry by area, by volume, and a volume curve needing neither",
       [](auto& n) {
         // The copy is taken before T1 is changed. Its area and volume are not positive as they
         // stand, so choosing a geometry that needs one of them is enough to make it fail, without
         // assigning a bad number.
         auto area = n.nodes_tanks[0];
         area.id = text("T2");
         area.uuid = uuidOf("T2");
         area.geometry_input_type = HydraulicNodeTankGeometryInputType::UniformArea;
         auto volume = area;
         volume.id = text("T3");
         volume.uuid = uuidOf("T3");
         // The copy has no usable area either, but only the volume is reported: each geometry has
         // just its own measure tested.
         volume.geometry_input_type = HydraulicNodeTankGeometryInputType::MaximumVolume;
         volume.mixing_fraction = -0.1;
         n.nodes_tanks[0].geometry_input_type = HydraulicNodeTankGeometryInputType::VolumeCurve;
         // The curve geometry needs this reference, or the case would also give a reference
         // failure. With the curve in place a diameter of 0 does not matter, and a mixing fraction
         // of 0 is the lower bound and passes.
         n.nodes_tanks[0].volume_curve_uuid = uuidOf("CT1");
         n.nodes_tanks[0].diameter_m = 0.0;
         n.nodes_tanks[0].mixing_fraction = 0.0;
         n.nodes_tanks << area << volume;
       },
       {node(EntityType::Tank, "T2", "cross_section_area_m2", kPositive),
        node(EntityType::Tank, "T3", "mixing_fraction", text("must be finite and between 0 and 1")),
        node(EntityType::Tank, "T3", "volume_at_maximum_level_m3", kPositive)}},
      {"a tank order override that matches, and levels out of order, pass",
       [](auto& n) {
         n.nodes_tanks[0].override_bulk_reaction = true;
         // A minimum level above the maximum is no validation failure. It is left to the
         // advisories, which warn about such a tank and do not stop the run.
         n.nodes_tanks[0].water_level_minimum_m = 2.0;
         n.nodes_tanks[0].water_level_maximum_m = 1.5;
       },
       {}},
  };
}

QList<Case> linkAndControlNumericCases() {
  return {
      {"pipe values in their order",
       [](auto& n) {
         auto& p = n.links_pipes[1];
         // P2 already has a vertex, so the new one has index 1. Both coordinates are outside their
         // ranges and give a finding each, longitude first.
         p.vertices.append(HydraulicLinkVertex{{200.0, -91.0, {}}});
         p.leak_area_expansion_per_pressure_head_mm2_per_m = kNaN;
         p.leak_area_mm2_per_100m = -1.0;
         p.minor_loss_coefficient = -0.1;
         p.roughness_hazen_williams = kNaN;
         p.diameter_mm = 0.0;
         // The finding names length_m, which is the length the pipe ends up with and not one of
         // the two input fields. The measured length is not set here, so the calculated 0 is used.
         p.length_calculated_m = 0.0;
         p.override_wall_reaction = true;
         // One value breaks two rules: 2 is neither 0 nor 1, and it differs from the network's
         // wall order. The second rule needs the override; the first does not, as the case of 0.5
         // without override shows.
         p.wall_reaction.order = 2.0;
         p.override_bulk_reaction = true;
         // A bulk order of 0 is finite and so passes the number check. It is reported only because
         // the override makes it differ from the network-wide order.
         p.bulk_reaction.order = 0.0;
         p.wall_reaction.coefficient = kNaN;
         p.bulk_reaction.coefficient = kInf;
       },
       {node(EntityType::Pipe, "P2", "bulk_reaction.coefficient", kFinite),
        node(EntityType::Pipe, "P2", "wall_reaction.coefficient", kFinite),
        node(EntityType::Pipe, "P2", "wall_reaction.order", kWallOrder),
        consistency(EntityType::Pipe, Operation::ConfigureQuality, "P2",
                    text("Pipe bulk reaction order must match the network-wide EPANET bulk reaction order")),
        consistency(EntityType::Pipe, Operation::ConfigureQuality, "P2",
                    text("Pipe wall reaction order must match the network-wide EPANET wall reaction order")),
        node(EntityType::Pipe, "P2", "length_m", kPositive),
        node(EntityType::Pipe, "P2", "diameter_mm", kPositive),
        node(EntityType::Pipe, "P2", "roughness_hazen_williams", kFinite),
        node(EntityType::Pipe, "P2", "minor_loss_coefficient", kNonNegative),
        node(EntityType::Pipe, "P2", "leak_area_mm2_per_100m", kNonNegative),
        node(EntityType::Pipe, "P2", "leak_area_expansion_per_pressure_head_mm2_per_m", kNonNegative),
        node(EntityType::Pipe, "P2", "vertices[1].longitude_deg", kLongitude),
        node(EntityType::Pipe, "P2", "vertices[1].latitude_deg", kLatitude)}},
      {"a measured length replaces a calculated length of 0",
       [](auto& n) {
         n.links_pipes[1].length_calculated_m = 0.0;
         // A measured length takes precedence, so the pipe is 12 m long and the calculated 0 is
         // not reported.
         n.links_pipes[1].length_measured_m = 12.0;
       },
       {}},
      {"wall order of 0.5 without override",
       [](auto& n) { n.links_pipes[0].wall_reaction.order = 0.5; },
       {node(EntityType::Pipe, "P1", "wall_reaction.order", kWallOrder)}},
      {"roughness of the network's formula only",
       [](auto& n) {
         // Both pipes hold a NaN roughness, but P1 has it in the field of the formula that is not
         // active. Only P3 is reported, so stale values of other formulas do not block a run.
         n.options_hydraulic.headloss_formula = HydraulicHeadlossFormula::DarcyWeisbach;
         n.links_pipes[0].roughness_hazen_williams = kNaN;
         n.links_pipes[2].roughness_darcy_weisbach_mm = kNaN;
       },
       {node(EntityType::Pipe, "P3", "roughness_darcy_weisbach_mm", kFinite)}},
      {"Chezy-Manning roughness",
       [](auto& n) {
         n.options_hydraulic.headloss_formula = HydraulicHeadlossFormula::ChezyManning;
         n.links_pipes[0].roughness_chezy_manning = kInf;
       },
       {node(EntityType::Pipe, "P1", "roughness_chezy_manning", kFinite)}},
      {"a disabled pipe with a diameter of 0 gives nothing",
       [](auto& n) {
         n.links_pipes[2].metadata.enabled = false;
         n.links_pipes[2].diameter_mm = 0.0;
       },
       {}},
      {"pump values in their order",
       [](auto& n) {
         auto& p = n.links_pumps[0];
         p.vertices[0].coordinate_wgs84.latitude_deg = kNaN;
         p.energy_price_per_kw_h = kNaN;
         // The constant efficiency is tested only when the pump uses it. With an efficiency curve
         // chosen, the 0 below would not be looked at.
         p.efficiency_input_type = HydraulicLinkPumpEfficiencyInputType::Constant;
         p.constant_efficiency_percent = 0.0;
         // A speed of 0 would be allowed, as the pump may start at rest; only a negative ratio
         // fails.
         p.initial_speed_ratio = -1.0;
         p.constant_power_kw = 0.0;  // curve based: not examined
       },
       {node(EntityType::Pump, "PU1", "initial_speed_ratio", kNonNegative),
        node(EntityType::Pump, "PU1", "constant_efficiency_percent", kPositive),
        node(EntityType::Pump, "PU1", "energy_price_per_kw_h", kFinite),
        node(EntityType::Pump, "PU1", "vertices[0].latitude_deg", kLatitude)}},
      {"constant-power pump without power; global price not examined",
       [](auto& n) {
         auto& p = n.links_pumps[0];
         p.definition_type = HydraulicLinkPumpDefinitionType::ConstantPower;
         p.constant_power_kw = 0.0;
         // With the global price chosen, the pump's own price is unused, so its NaN passes. In the
         // case before, the same NaN is reported because the pump has its own price.
         p.energy_price_input_type = HydraulicLinkPumpEnergyPriceInputType::Global;
         p.energy_price_per_kw_h = kNaN;
       },
       {node(EntityType::Pump, "PU1", "constant_power_kw", kPositive)}},
      {"valve values by type; GPV settings not examined",
       [](auto& n) {
         auto& prv = n.links_valves[0];
         prv.setting_pressure_head_m = kNaN;
         prv.minor_loss_coefficient = -1.0;
         prv.diameter_mm = 0.0;
         prv.setting_flow_m3_per_h = kNaN;  // unused by a PRV
         auto& gpv = n.links_valves[1];
         // A GPV takes its head loss from a curve, so none of the scalar settings is read. For the
         // other types only the setting that belongs to the type is tested.
         gpv.setting_pressure_head_m = gpv.setting_flow_m3_per_h = gpv.setting_loss_coefficient = kNaN;
         gpv.setting_position_percent = kNaN;
         // V3 is a PCV, whose setting is the opening in percent. It is the only setting of V3 that
         // the type makes relevant.
         n.links_valves[2].setting_position_percent = kInf;
         n.links_valves[2].vertices[0].coordinate_wgs84.longitude_deg = kInf;
       },
       {node(EntityType::Valve, "V1", "diameter_mm", kPositive),
        node(EntityType::Valve, "V1", "minor_loss_coefficient", kNonNegative),
        node(EntityType::Valve, "V1", "setting_pressure_head_m", kFinite),
        node(EntityType::Valve, "V3", "setting_position_percent", kFinite),
        node(EntityType::Valve, "V3", "vertices[0].longitude_deg", kLongitude)}},
      {"FCV flow and TCV loss settings",
       [](auto& n) {
         // The FCV ends at J4 like the PRV V1. Sharing the downstream junction is not among the
         // refused layouts of these two types, so the flow setting remains the only finding for
         // V2.
         setValve(n, 1, HydraulicLinkValveType::FCV, "J5", "J4");
         n.links_valves[1].setting_flow_m3_per_h = kNaN;
         setValve(n, 2, HydraulicLinkValveType::TCV, "J5", "J6");
         n.links_valves[2].setting_loss_coefficient = kNaN;
       },
       {node(EntityType::Valve, "V2", "setting_flow_m3_per_h", kFinite),
        node(EntityType::Valve, "V3", "setting_loss_coefficient", kFinite)}},
      {"a disabled control is examined; a setting only with the set-speed action",
       [](auto& n) {
         auto& c = n.controls_simple[0];
         // As with the references, switching a control off does not exempt its numbers. Both
         // trigger values are tested, though a control needs only the one that fits its trigger
         // node.
         c.enabled = false;
         c.trigger_water_level_m = kInf;
         c.trigger_pressure_head_m = kNaN;
         c.setting.pump_speed_ratio = kNaN;  // turn off: not examined
       },
       {numeric(EntityType::Control, Operation::AddControl, "C1", "trigger_water_level_m", kFinite),
        numeric(EntityType::Control, Operation::AddControl, "C1", "trigger_pressure_head_m", kFinite)}},
      {"set-speed control setting; a timer's trigger values are not examined",
       [](auto& n) {
         auto& c = n.controls_simple[0];
         // Only this action makes the settings count. All set values are then tested, so the valve
         // position is reported next to the pump speed although one link cannot use both.
         c.action = HydraulicControlActionType::SetSpeed;
         c.setting.pump_speed_ratio = kNaN;
         c.setting.valve_position_percent = kInf;
         // A control that fires by the time of day does not read a water level, so the NaN below
         // must not appear in the list.
         c.type = HydraulicControlSimpleType::TimeOfDay;
         c.trigger_water_level_m = kNaN;
       },
       {numeric(EntityType::Control, Operation::AddControl, "C1", "setting.pump_speed_ratio", kFinite),
        numeric(EntityType::Control, Operation::AddControl, "C1", "setting.valve_position_percent",
                kFinite)}},
      {"rule priority, premises, then actions without index",
       [](auto& n) {
         // Again the values are assigned from the last reported to the first. The paths of actions
         // carry no index and do not say THEN or ELSE, so the two expected action failures read
         // the same, and the list can only show that there are two.
         auto& r = n.controls_rules[0];
         r.actions_else[0].setting.valve_pressure_head_m = kNaN;
         r.actions_then[0].setting.valve_pressure_head_m = kInf;
         r.premises[1].link_setting.valve_flow_m3_per_h = kNaN;
         r.premises[1].power_kw = kNaN;
         r.premises[0].water_level_m = kNaN;
         r.priority = kNaN;
       },
       {numeric(EntityType::Rule, Operation::AddRule, "RL1", "priority", kFinite),
        numeric(EntityType::Rule, Operation::AddRule, "RL1", "premises[0].water_level_m", kFinite),
        numeric(EntityType::Rule, Operation::AddRule, "RL1", "premises[1].power_kw", kFinite),
        numeric(EntityType::Rule, Operation::AddRule, "RL1", "premises[1].link_setting.valve_flow_m3_per_h",
                kFinite),
        numeric(EntityType::Rule, Operation::AddRule, "RL1", "action.setting.valve_pressure_head_m", kFinite),
        numeric(EntityType::Rule, Operation::AddRule, "RL1", "action.setting.valve_pressure_head_m",
                kFinite)}},
      {"multi-species model failures come last and name the network",
       [](auto& n) {
         MultiSpeciesSpecies species;
         // The identifier is reserved by MSX. The species check runs last and reports at the stage
         // ConfigureOptions under the network's identity, with the offending ID in the details.
         species.id = text("len");
         species.uuid = uuidOf("S1");
         n.multi_species.species = {species};
       },
       {{Stage::ConfigureOptions,
         Operation::ConfigureMultiSpecies,
         EntityType::MultiSpeciesSolver,
         text("net"),
         uuidOf("net"),
         text("Multi-species species uses a reserved MSX identifier"),
         {text("ID: len")}}}},
  };
}

// Runs each case through the whole validation, so a change that sets off a rule of another family
// also fails the case. The comparison covers the number, order and content of the failures.
void runCases(const QList<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh valid network, so changes cannot add up and the cases may
    // stand in any order.
    NetworkHydraulic n = validNetwork();
    c.mutate(n);
    QList<HydraulicSimulationStatus> failures{makeEpanetSuccess()};  // replaced by the call
    const HydraulicSimulationStatus first = validateEpanetNetwork(n, &failures);
    EXPECT_EQ(describe(failures), describe(c.expected));
    if (c.expected.isEmpty()) {
      EXPECT_TRUE(first.success);
    } else {
      // The returned status has to be the first entry of the list, so callers that ignore the list
      // still learn the leading failure.
      EXPECT_EQ(describe(first), describe(c.expected.front()));
    }
  }
}

TEST(EpanetNetworkValidator, ValidNetworkPassesWithAnEmptyList) {
  // The list starts with an entry to prove that a passing validation clears it too.
  QList<HydraulicSimulationStatus> failures{
      makeEpanetStatus(Stage::None, Operation::None, EntityType::None, {}, {})};
  const auto status = validateEpanetNetwork(validNetwork(), &failures);
  EXPECT_TRUE(status.success);
  EXPECT_EQ(status.backend, QStringLiteral("EPANET"));
  EXPECT_EQ(describe(failures), std::string());
  // A network without any entities is valid. The validator judges what is there and does not ask
  // for a minimum of content.
  EXPECT_TRUE(validateEpanetNetwork(NetworkHydraulic{}).success);
  EXPECT_TRUE(collectEpanetNetworkAdvisories(validNetwork()).isEmpty());
}

TEST(EpanetNetworkValidator, IdentityAndReferenceRules) {
  runCases(identityAndReferenceCases());
}

TEST(EpanetNetworkValidator, RegulatingValvePairs) {
  runCases(topologyCases());
}

TEST(EpanetNetworkValidator, OptionPatternCurveAndMapNumbers) {
  runCases(optionAndLibraryNumericCases());
}

TEST(EpanetNetworkValidator, NodeNumbers) {
  runCases(nodeNumericCases());
}

TEST(EpanetNetworkValidator, LinkControlRuleAndMultiSpeciesNumbers) {
  runCases(linkAndControlNumericCases());
}

// A failure in one family does not keep the next ones from running. The report goes from
// identities to references, valve topology, numbers and last the multi-species model; among the
// numbers, options come before nodes and nodes before rules.
TEST(EpanetNetworkValidator, ManyFaultsComeOutInFamilyOrder) {
  NetworkHydraulic n = validNetwork();
  // Applied in an order unlike the report's.
  MultiSpeciesSpecies species;
  species.id = text("Kc");
  species.uuid = uuidOf("S1");
  n.multi_species.species = {species};
  n.controls_rules[0].priority = kNaN;
  junctionAt(n, 2).elevation_m = kNaN;
  n.options_reaction.roughness_reaction_factor = kNaN;
  setValve(n, 1, HydraulicLinkValveType::PRV, "J5", "J4");
  n.links_pipes[2].node_uuid_to = uuidOf("nope");
  n.curves_generic[0].uuid = QUuid();
  // The new ID clashes with pipe P1, and the valve is reported since links are examined with pipes
  // before valves. The valve conflict further down has to use the new ID as well, while the UUID
  // remains that of V1.
  n.links_valves[0].id = text("P1");

  const QList<ExpectedFailure> expected{
      identity(EntityType::Valve, text("P1"), uuidOf("V1"),
               text("Valve ID is duplicated in the EPANET link namespace"), {text("Duplicate ID: P1")}),
      identity(EntityType::Curve, text("CG1"), {}, text("Generic curve has no UUID")),
      reference(EntityType::Pipe, "P3", text("P3 references a missing end node"), "nope"),
      valveConflict("V2", "P1", "J4", text("two PRVs cannot control the same downstream junction"),
                    text("P1 (PRV): start=J3, end=J4"), text("V2 (PRV): start=J5, end=J4"), "PRV", "PRV"),
      network(EntityType::QualitySolver, Operation::ConfigureQuality,
              "options_reaction.roughness_reaction_factor", kFinite),
      node(EntityType::Junction, "J2", "elevation_m", kFinite),
      numeric(EntityType::Rule, Operation::AddRule, "RL1", "priority", kFinite),
      {Stage::ConfigureOptions,
       Operation::ConfigureMultiSpecies,
       EntityType::MultiSpeciesSolver,
       text("net"),
       uuidOf("net"),
       text("Multi-species species uses a reserved MSX identifier"),
       {text("ID: Kc")}},
  };
  QList<HydraulicSimulationStatus> failures;
  const auto first = validateEpanetNetwork(n, &failures);
  EXPECT_EQ(describe(failures), describe(expected));
  EXPECT_EQ(describe(first), describe(expected.front()));
  // Passing no list must not change the result, so the same rules decide in both forms of the
  // call.
  EXPECT_EQ(describe(validateEpanetNetwork(n)), describe(first));  // the same verdict without a list
  QList<HydraulicSimulationStatus> again;
  // A second run on the same network gives the same text, which shows that neither the network nor
  // the order of the findings depends on an earlier run.
  validateEpanetNetwork(n, &again);
  EXPECT_EQ(describe(again), describe(failures));
}

TEST(EpanetNetworkValidator, FamiliesRunAloneOnAnEmptyNetwork) {
  const NetworkHydraulic empty;
  // Each family can be called on its own and returns its findings as a list. On an empty network
  // none of them may stumble over an empty collection.
  EXPECT_TRUE(EpanetNetworkValidatorParts::validateIdentities(empty).isEmpty());
  EXPECT_TRUE(EpanetNetworkValidatorParts::validateReferences(empty).isEmpty());
  EXPECT_TRUE(EpanetNetworkValidatorParts::validateTopology(empty).isEmpty());
  EXPECT_TRUE(EpanetNetworkValidatorParts::validateNumerics(empty).isEmpty());
  // Three junctions with one ID: the second and third are reported, the first owns it.
  NetworkHydraulic n;
  for (const char* name : {"A", "B", "C"}) {
    // The names give each junction its own UUID; the ID is then overwritten. That way only the ID
    // rule fires, and the UUIDs tell which of the three was reported.
    n.nodes_junctions.append(extraJunction(name, true));
    n.nodes_junctions.last().id = text("J");
  }
  const auto failures = EpanetNetworkValidatorParts::validateIdentities(n);
  ASSERT_EQ(failures.size(), 2);
  EXPECT_EQ(failures.at(0).entity_uuid, uuidOf("B"));
  EXPECT_EQ(failures.at(1).entity_uuid, uuidOf("C"));
}

// ---- Water-quality run validation ----

struct QualityCase {
  // One set of run options, built by changing the defaults, with the failures it must give against
  // a network that is valid itself.
  const char* name;
  std::function<void(WaterQualitySolverOptions&)> set;
  QList<ExpectedFailure> expected;
};

// Quality options belong to a run and not to the network model, so their failures use the stage
// ConfigureOptions, while the identity shown is that of the network.
ExpectedFailure qualityFailure(Operation operation, const QString& message, const QStringList& details = {}) {
  return {Stage::ConfigureOptions,
          operation,
          EntityType::QualitySolver,
          text("net"),
          uuidOf("net"),
          message,
          details};
}

// All tolerances and the diffusivity share one rule, finite and not negative, so only the path
// differs between these failures.
ExpectedFailure qualityNumeric(const char* path) {
  return qualityFailure(Operation::ConfigureQuality, text("net contains an invalid numeric value"),
                        {QStringLiteral("%1: %2").arg(text(path), kNonNegative)});
}

TEST(EpanetQualityRunValidator, OptionsAreCheckedAgainstTheNetwork) {
  const QList<QualityCase> cases{
      {"no analysis", [](auto&) {}, {}},
      {"source trace from an enabled tank",
       [](auto& o) {
         // The trace node may be any enabled node; a tank serves as well as a junction.
         o.analysis_type = WaterQualityAnalysisType::SourceTrace;
         o.source_trace_node_uuid = uuidOf("T1");
       },
       {}},
      {"source trace without node and a negative tolerance",
       [](auto& o) {
         o.analysis_type = WaterQualityAnalysisType::SourceTrace;
         // The reference failure does not end the check. The tolerance is still examined and
         // follows second, even though a source trace does not use the chemical one.
         o.chemical_tolerance_mg_per_l = -1.0;
       },
       {qualityFailure(Operation::ResolveEntity, text("net has no source-trace node UUID")),
        qualityNumeric("quality_run.chemical_tolerance_mg_per_l")}},
      {"source trace from a pipe",
       [](auto& o) {
         o.analysis_type = WaterQualityAnalysisType::SourceTrace;
         o.source_trace_node_uuid = uuidOf("P1");
       },
       {qualityFailure(Operation::ResolveEntity, text("net references a missing source-trace node"),
                       {QStringLiteral("Referenced UUID: %1").arg(uuidTextOf("P1"))})}},
      {"source trace from a disabled junction",
       [](auto& o) {
         o.analysis_type = WaterQualityAnalysisType::SourceTrace;
         // J7 is added to the network below and is disabled. The trace follows the same rule as
         // other node references: known is not enough, the node has to be enabled.
         o.source_trace_node_uuid = uuidOf("J7");
       },
       {qualityFailure(Operation::ResolveEntity, text("net references a disabled source-trace node"),
                       {QStringLiteral("Referenced UUID: %1").arg(uuidTextOf("J7"))})}},
      {"water age ignores the trace node; all tolerances are examined",
       [](auto& o) {
         o.analysis_type = WaterQualityAnalysisType::WaterAge;
         // Only a source trace reads this node, so an unknown UUID passes for the other analyses.
         // The numbers are all tested, whichever analysis is chosen.
         o.source_trace_node_uuid = uuidOf("nope");
         o.relative_diffusivity = kNaN;
         o.source_trace_tolerance_percent = -kInf;
         o.water_age_tolerance_h = -1.0;
       },
       {qualityNumeric("quality_run.water_age_tolerance_h"),
        qualityNumeric("quality_run.source_trace_tolerance_percent"),
        qualityNumeric("quality_run.relative_diffusivity")}},
      {"chemical without a name",
       [](auto& o) {
         o.analysis_type = WaterQualityAnalysisType::Chemical;
         // Blanks and tabs do not make a name. The length after trimming decides, so this one is
         // empty while the padded single letter in the next case is accepted.
         o.chemical_name = text(" \t ");
         // Zero is allowed for the diffusivity, so the missing name stays the only finding.
         o.relative_diffusivity = 0.0;
       },
       {qualityFailure(Operation::ConfigureQuality,
                       text("Chemical water-quality analysis requires a chemical name"))}},
      {"chemical with a padded one-letter name",
       [](auto& o) {
         o.analysis_type = WaterQualityAnalysisType::Chemical;
         o.chemical_name = text("  C ");
       },
       {}},
  };
  NetworkHydraulic n = validNetwork();
  n.nodes_junctions.append(extraJunction("J7", false));
  for (const QualityCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The options start from their defaults for each case. The network is shared by all of them,
    // which works because the cases only get the options to change.
    WaterQualitySolverOptions options;
    c.set(options);
    QList<HydraulicSimulationStatus> failures{makeEpanetSuccess()};
    const auto first = validateEpanetQualityRun(n, options, &failures);
    EXPECT_EQ(describe(failures), describe(c.expected));
    EXPECT_EQ(first.success, c.expected.isEmpty());
    if (!c.expected.isEmpty()) {
      EXPECT_EQ(describe(first), describe(c.expected.front()));
    }
  }
}

// ---- Tank storage advisories ----

TEST(EpanetNetworkAdvisories, TanksWithoutStorageRangeAreWarnings) {
  NetworkHydraulic n = validNetwork();
  auto flat = n.nodes_tanks[0];
  // Equal levels count as no storage range: the minimum has to lie strictly below the maximum.
  flat.water_level_minimum_m = 3.0;
  flat.water_level_maximum_m = 3.0;
  auto inverted = flat;
  inverted.id = text("T2");
  inverted.uuid = uuidOf("T2");
  inverted.water_level_minimum_m = 5.0;
  inverted.water_level_maximum_m = 2.5;
  auto disabled = inverted;
  disabled.id = text("T3");
  disabled.uuid = uuidOf("T3");
  // A disabled tank takes no part in the run, so T3 gives no warning despite the inverted levels
  // it copies from T2.
  disabled.metadata.enabled = false;
  auto unset = inverted;
  unset.id = text("T4");
  unset.uuid = uuidOf("T4");
  // Every comparison with NaN is false. The rule therefore has to ask whether the minimum is below
  // the maximum and warn if not; asking whether 5 >= NaN would let this tank through.
  unset.water_level_maximum_m = kNaN;
  n.nodes_tanks = {flat, inverted, disabled, unset};

  const auto advisories = collectEpanetNetworkAdvisories(n);
  ASSERT_EQ(advisories.size(), 3);
  // The levels are printed in their shortest form, so 3.0 appears as "3", 2.5 as "2.5" and NaN as
  // "nan".
  const auto detail = [](const char* min, const char* max) {
    return QStringLiteral(
               "MinLevel (%1 m) is not below MaxLevel (%2 m), so the tank cannot rise or fall between them. "
               "It will "
               "behave as a fixed-head node for the whole run and any link that would need to fill or drain "
               "it stays "
               "closed. This is occasionally intentional, but usually means MaxLevel (or MinLevel) was never "
               "set to "
               "the tank's real operating range.")
        .arg(text(min), text(max));
  };
  // Advisories follow the order of the tanks, so T4 takes the third place after the disabled T3 is
  // left out.
  const std::pair<const char*, QString> expected[] = {
      {"T1", detail("3", "3")}, {"T2", detail("5", "2.5")}, {"T4", detail("5", "nan")}};
  for (qsizetype i = 0; i < advisories.size(); ++i) {
    const auto& advisory = advisories.at(i);
    // The severity separates an advisory from a failure. The other fields are filled as for a
    // validation finding, so both can be shown in the same way.
    EXPECT_EQ(advisory.severity, HydraulicSimulationDiagnosticSeverity::Warning);
    EXPECT_EQ(advisory.stage, Stage::BuildNetwork);
    EXPECT_EQ(advisory.operation, Operation::SetEntityMetadata);
    EXPECT_EQ(advisory.entity_type, EntityType::Tank);
    EXPECT_EQ(advisory.entity_id, text(expected[i].first));
    EXPECT_EQ(advisory.entity_uuid, uuidOf(expected[i].first));
    EXPECT_EQ(advisory.message,
              QStringLiteral("Tank %1 has no usable storage range").arg(text(expected[i].first)));
    EXPECT_EQ(advisory.details, QStringList{expected[i].second});
  }
  // Advisories are not validation failures.
  n.nodes_tanks = {flat};
  EXPECT_TRUE(validateEpanetNetwork(n).success);
}

}  // namespace
}  // namespace velto::simulation::test
