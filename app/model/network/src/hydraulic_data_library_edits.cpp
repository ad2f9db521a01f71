// Library items, rule controls and map labels are edited as whole records: added, replaced or
// removed by UUID. A removal that something still refers to is refused, never cascaded.

#include <velto/app/hydraulic_data.h>

#include "hydraulic_data_edit_sequence.h"

#include <velto/model/model_codec.h>
#include <velto/model/uuid.h>

#include <cmath>

namespace velto::app {

using namespace velto::model;

namespace {

// Counts instead of stopping at the first match, because callers must tell a unique UUID from a
// duplicated one.
template <class Record>
int countUuid(const QList<Record>& list, const QUuid& uuid) {
  int count = 0;
  for (const auto& record : list) {
    count += record.uuid == uuid ? 1 : 0;
  }
  return count;
}

// The one item of the list with the UUID, for changing in place; null for none or several.
// The list is detached first so that the change reaches no other copy.
template <class Record>
Record* editableLibraryItem(QList<Record>& list, const QUuid& uuid) {
  // The pointer returned below refers into the list's storage, so it is valid just until the list
  // is next changed or detached.
  if (list.isEmpty() || countUuid(list, uuid) != 1) {
    return nullptr;
  }
  list.detach();
  for (auto& record : list) {
    if (record.uuid == uuid) {
      return &record;
    }
  }
  return nullptr;
}

// A label may stand free: a null anchor is accepted, but one that is set must name exactly one
// node. Latitude and longitude limits are inclusive, so 180 passes and 180.1 does not. An altitude
// may be absent but not infinite or NaN.
bool labelValid(const NetworkHydraulic& network, const HydraulicMapLabel& label) {
  const CoordinateWGS84& c = label.coordinate_wgs84;
  return (label.anchor_node_uuid.isNull() || hydraulicNodeReferenceExists(network, label.anchor_node_uuid)) &&
         std::isfinite(c.latitude_deg) && c.latitude_deg >= -90.0 && c.latitude_deg <= 90.0 &&
         std::isfinite(c.longitude_deg) && c.longitude_deg >= -180.0 && c.longitude_deg <= 180.0 &&
         (!c.altitude_m.has_value() || std::isfinite(*c.altitude_m));
}

// The record-level check of rules and labels, and for library items and rules the run's own
// checks: a record every later run would refuse is refused here.
template <class Record>
bool recordValid(const NetworkHydraulic& network, const Record& record) {
  // Chosen at compile time, so one template serves the ten collections. hydraulicRunRefusal
  // answers with a text, and an empty one means the record is accepted. Labels skip it.
  if constexpr (std::is_same_v<Record, HydraulicMapLabel>) {
    return labelValid(network, record);
  } else if constexpr (std::is_same_v<Record, HydraulicControlRule>) {
    return hydraulicRuleReferencesValid(network, record) && hydraulicRunRefusal(network, record).isEmpty();
  } else {
    return hydraulicRunRefusal(network, record).isEmpty();
  }
}

// Looks through the places that name a time pattern: the two global options, demands of junctions
// and demand points, quality sources, reservoir heads, pump speed and price, and multi-species
// sources. A new record field that names a pattern has to be added here, or removePatternTime
// would leave it pointing at nothing.
bool patternReferenced(const NetworkHydraulic& network, const QUuid& uuid) {
  if (network.options_hydraulic.default_demand_pattern_uuid == uuid ||
      network.options_energy.global_energy_price_pattern_uuid == uuid) {
    return true;
  }
  // Shared by junctions and demand points, which both hold a list of demands.
  const auto inDemands = [&](const QList<HydraulicDemand>& demands) {
    for (const auto& demand : demands) {
      if (demand.pattern_uuid == uuid) {
        return true;
      }
    }
    return false;
  };
  for (const auto& j : network.nodes_junctions) {
    if (j.quality_source.pattern_uuid == uuid || inDemands(j.demands)) {
      return true;
    }
  }
  for (const auto& r : network.nodes_reservoirs) {
    if (r.head_pattern_uuid == uuid || r.quality_source.pattern_uuid == uuid) {
      return true;
    }
  }
  for (const auto& t : network.nodes_tanks) {
    if (t.quality_source.pattern_uuid == uuid) {
      return true;
    }
  }
  for (const auto& point : network.demand_points) {
    if (inDemands(point.demands)) {
      return true;
    }
  }
  for (const auto& pump : network.links_pumps) {
    if (pump.speed_pattern_uuid == uuid || pump.price_pattern_uuid == uuid) {
      return true;
    }
  }
  for (const auto& source : network.multi_species.sources) {
    if (source.pattern_uuid == uuid) {
      return true;
    }
  }
  return false;
}

// Field is a pointer to a member, so one loop serves any record type and reference field. A null
// UUID would match records that leave the field unset; removeLibraryItem turns a null UUID away in
// any case.
template <class Record, class Field>
bool anyReferences(const QList<Record>& list, const QUuid& uuid, Field field) {
  for (const auto& record : list) {
    if (record.*field == uuid) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Sums over all 18 lists whose records carry a UUID of their own, because a UUID must be unique
// across the network and not just within one list. A new collection has to be added here, or its
// duplicates go unnoticed by the reference checks below.
int hydraulicUuidOccurrences(const NetworkHydraulic& network, const QUuid& uuid) {
  return countUuid(network.pipe_materials, uuid) + countUuid(network.patterns_time, uuid) +
         countUuid(network.curves_tank_volume, uuid) + countUuid(network.curves_pump_head, uuid) +
         countUuid(network.curves_pump_efficiency, uuid) + countUuid(network.curves_valve_headloss, uuid) +
         countUuid(network.curves_valve_characteristic, uuid) + countUuid(network.curves_generic, uuid) +
         countUuid(network.nodes_reservoirs, uuid) + countUuid(network.nodes_junctions, uuid) +
         countUuid(network.nodes_tanks, uuid) + countUuid(network.demand_points, uuid) +
         countUuid(network.links_pipes, uuid) + countUuid(network.links_pumps, uuid) +
         countUuid(network.links_valves, uuid) + countUuid(network.controls_simple, uuid) +
         countUuid(network.controls_rules, uuid) + countUuid(network.map_labels, uuid);
}

bool hydraulicNodeReferenceExists(const NetworkHydraulic& network, const QUuid& uuid) {
  // Both counts are needed. If a junction and a map label share a UUID, the node count is 1 but
  // the total is 2, so the reference is ambiguous and refused. If only a pipe has it, the total is
  // 1 but the node count is 0.
  return !uuid.isNull() && hydraulicUuidOccurrences(network, uuid) == 1 &&
         countUuid(network.nodes_junctions, uuid) + countUuid(network.nodes_reservoirs, uuid) +
                 countUuid(network.nodes_tanks, uuid) ==
             1;
}

bool hydraulicLinkReferenceExists(const NetworkHydraulic& network, const QUuid& uuid) {
  // The same double test for pipes, pumps and valves.
  return !uuid.isNull() && hydraulicUuidOccurrences(network, uuid) == 1 &&
         countUuid(network.links_pipes, uuid) + countUuid(network.links_pumps, uuid) +
                 countUuid(network.links_valves, uuid) ==
             1;
}

bool hydraulicRuleReferencesValid(const NetworkHydraulic& network, const HydraulicControlRule& rule) {
  // A rule needs a finite priority, at least one premise and at least one THEN action. The ELSE
  // list may be empty.
  if (!std::isfinite(rule.priority) || rule.premises.isEmpty() || rule.actions_then.isEmpty()) {
    return false;
  }
  for (const auto& premise : rule.premises) {
    switch (premise.object_type) {
      case HydraulicControlRuleObject::System:
        // A premise about the system as a whole has no object, so a UUID here is a contradiction
        // and refuses the rule.
        if (!premise.object_uuid.isNull()) {
          return false;
        }
        break;
      case HydraulicControlRuleObject::Node:
        if (!hydraulicNodeReferenceExists(network, premise.object_uuid)) {
          return false;
        }
        break;
      case HydraulicControlRuleObject::Link:
        if (!hydraulicLinkReferenceExists(network, premise.object_uuid)) {
          return false;
        }
        break;
      // An object type outside the three cases refuses the rule rather than passing unchecked.
      default:
        return false;
    }
  }
  // Iterates over pointers so that neither action list is copied. Both lists follow the same rule:
  // each action must name exactly one link.
  for (const auto* actions : {&rule.actions_then, &rule.actions_else}) {
    for (const auto& action : *actions) {
      if (!hydraulicLinkReferenceExists(network, action.link_uuid)) {
        return false;
      }
    }
  }
  return true;
}

template <class Record>
QUuid HydraulicData::addLibraryItem(const char* operation, QList<Record>& list, Record record) {
  if (refuseUncapturedEdit()) {
    return {};
  }
  // A UUID set by the caller is overwritten, so adding a copy of an existing record gives a new
  // item instead of a duplicate.
  record.uuid = createUuidV7();
  // All checks run before the list is touched, so a refused record leaves no trace. Encoding is
  // tried here as well: a record that encodes to nothing is refused.
  if (record.uuid.isNull() || entityIndex_.locate(record.uuid).size() != 0 ||
      !recordValid(networkHydraulic_, record) || ModelCodec<Record>::encode(record).isEmpty()) {
    return {};
  }
  HydraulicEditTransactionCapture capture(QString::fromLatin1(operation), QString());
  // The new UUID is registered with the capture before the append; if that fails, the item is not
  // added and nothing has to be undone.
  if (logicalEditCaptureEnabled_ && !capture.watchCreated(record.uuid)) {
    return {};
  }
  // Copied first, because the record is moved from in the next step.
  const QUuid uuid = record.uuid;
  list.append(std::move(record));
  // The index must learn of the appended item before publishCapturedEdit, which reads the index to
  // finish the capture.
  entityIndex_.indexAppended();
  markNetworkChanged(NetworkChange::Attribute, uuid);
  if (logicalEditCaptureEnabled_) {
    publishCapturedEdit(capture);
  }
  return uuid;
}

template <class Record>
bool HydraulicData::updateLibraryItem(const char* operation, QList<Record>& list, const Record& record) {
  if (refuseUncapturedEdit()) {
    return false;
  }
  // The UUID must occur once in the whole network. Validity is judged while the network still
  // holds the old version of the record.
  if (record.uuid.isNull() || entityIndex_.locate(record.uuid).size() != 1 ||
      !recordValid(networkHydraulic_, record)) {
    return false;
  }
  const QByteArray image = ModelCodec<Record>::encode(record);
  if (image.isEmpty()) {
    return false;
  }
  // Also confirms that the item is in this very list: a UUID belonging to a pipe passes the check
  // above but gives null here.
  Record* stored = editableLibraryItem(list, record.uuid);
  if (stored == nullptr) {
    return false;
  }
  // Comparing encoded images finds an update that changes nothing. It succeeds without raising a
  // revision, marking results stale or recording an edit.
  if (ModelCodec<Record>::encode(*stored) == image) {
    return true;
  }
  // Opened after the checks and before the assignment, so the capture watches the old content.
  // stored stays usable because the list is not touched in between.
  EditScope scope(*this, QString::fromLatin1(operation), record.uuid);
  *stored = record;
  markNetworkChanged(NetworkChange::Attribute, record.uuid);
  return true;
}

template <class Record>
bool HydraulicData::removeLibraryItem(const char* operation, QList<Record>& list, const QUuid& uuid,
                                      bool referenced) {
  if (refuseUncapturedEdit()) {
    return false;
  }
  // The caller works out referenced, since which fields can name the item depends on its type.
  // editableLibraryItem serves as a membership test here: it refuses a UUID that exists once in
  // the network but in another list.
  if (uuid.isNull() || entityIndex_.locate(uuid).size() != 1 || referenced ||
      editableLibraryItem(list, uuid) == nullptr) {
    return false;
  }
  EditScope scope(*this, QString::fromLatin1(operation), uuid);
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (list.at(i).uuid == uuid) {
      list.removeAt(i);
      // Removing position 2 of 5 moves the items at 3 and 4 down to 2 and 3, so the index has to
      // be told at once, before the scope closes and reads it.
      entityIndex_.indexRemoved(list, uuid);
      // The UUID was shown to be unique in the list, so there is nothing more to find, and i no
      // longer points at the removed item.
      break;
    }
  }
  markNetworkChanged(NetworkChange::Attribute, uuid);
  return true;
}

// ---- the ten collections ----

QUuid HydraulicData::addPipeMaterial(HydraulicPipeMaterial record) {
  // The operation strings of the wrappers follow one scheme, collection name plus create, update
  // or delete, and go into the capture as the name of the edit.
  return addLibraryItem("hydraulic.library.pipe_materials.create", networkHydraulic_.pipe_materials,
                        std::move(record));
}
bool HydraulicData::updatePipeMaterial(const HydraulicPipeMaterial& record) {
  return updateLibraryItem("hydraulic.library.pipe_materials.update", networkHydraulic_.pipe_materials,
                           record);
}
bool HydraulicData::removePipeMaterial(const QUuid& uuid) {
  // A material stays as long as one pipe names it; the pipes must be given another material first.
  return removeLibraryItem(
      "hydraulic.library.pipe_materials.delete", networkHydraulic_.pipe_materials, uuid,
      anyReferences(networkHydraulic_.links_pipes, uuid, &HydraulicLinkPipe::material_uuid));
}

QUuid HydraulicData::addPatternTime(HydraulicPatternTime record) {
  return addLibraryItem("hydraulic.library.patterns_time.create", networkHydraulic_.patterns_time,
                        std::move(record));
}
bool HydraulicData::updatePatternTime(const HydraulicPatternTime& record) {
  return updateLibraryItem("hydraulic.library.patterns_time.update", networkHydraulic_.patterns_time, record);
}
bool HydraulicData::removePatternTime(const QUuid& uuid) {
  // Patterns are named from many kinds of record, so a dedicated search replaces the single-field
  // anyReferences.
  return removeLibraryItem("hydraulic.library.patterns_time.delete", networkHydraulic_.patterns_time, uuid,
                           patternReferenced(networkHydraulic_, uuid));
}

QUuid HydraulicData::addCurveTankVolume(HydraulicCurveTankVolume record) {
  return addLibraryItem("hydraulic.library.curves_tank_volume.create", networkHydraulic_.curves_tank_volume,
                        std::move(record));
}
bool HydraulicData::updateCurveTankVolume(const HydraulicCurveTankVolume& record) {
  return updateLibraryItem("hydraulic.library.curves_tank_volume.update",
                           networkHydraulic_.curves_tank_volume, record);
}
bool HydraulicData::removeCurveTankVolume(const QUuid& uuid) {
  // Blocked while a tank takes its volume from this curve.
  return removeLibraryItem(
      "hydraulic.library.curves_tank_volume.delete", networkHydraulic_.curves_tank_volume, uuid,
      anyReferences(networkHydraulic_.nodes_tanks, uuid, &HydraulicNodeTank::volume_curve_uuid));
}

QUuid HydraulicData::addCurvePumpHead(HydraulicCurvePumpHead record) {
  return addLibraryItem("hydraulic.library.curves_pump_head.create", networkHydraulic_.curves_pump_head,
                        std::move(record));
}
bool HydraulicData::updateCurvePumpHead(const HydraulicCurvePumpHead& record) {
  return updateLibraryItem("hydraulic.library.curves_pump_head.update", networkHydraulic_.curves_pump_head,
                           record);
}
bool HydraulicData::removeCurvePumpHead(const QUuid& uuid) {
  // Pumps refer to head and efficiency curves through separate fields, so each removal tests its
  // own field.
  return removeLibraryItem(
      "hydraulic.library.curves_pump_head.delete", networkHydraulic_.curves_pump_head, uuid,
      anyReferences(networkHydraulic_.links_pumps, uuid, &HydraulicLinkPump::head_curve_uuid));
}

QUuid HydraulicData::addCurvePumpEfficiency(HydraulicCurvePumpEfficiency record) {
  return addLibraryItem("hydraulic.library.curves_pump_efficiency.create",
                        networkHydraulic_.curves_pump_efficiency, std::move(record));
}
bool HydraulicData::updateCurvePumpEfficiency(const HydraulicCurvePumpEfficiency& record) {
  return updateLibraryItem("hydraulic.library.curves_pump_efficiency.update",
                           networkHydraulic_.curves_pump_efficiency, record);
}
bool HydraulicData::removeCurvePumpEfficiency(const QUuid& uuid) {
  return removeLibraryItem(
      "hydraulic.library.curves_pump_efficiency.delete", networkHydraulic_.curves_pump_efficiency, uuid,
      anyReferences(networkHydraulic_.links_pumps, uuid, &HydraulicLinkPump::efficiency_curve_uuid));
}

QUuid HydraulicData::addCurveValveHeadloss(HydraulicCurveValveHeadloss record) {
  return addLibraryItem("hydraulic.library.curves_valve_headloss.create",
                        networkHydraulic_.curves_valve_headloss, std::move(record));
}
bool HydraulicData::updateCurveValveHeadloss(const HydraulicCurveValveHeadloss& record) {
  return updateLibraryItem("hydraulic.library.curves_valve_headloss.update",
                           networkHydraulic_.curves_valve_headloss, record);
}
bool HydraulicData::removeCurveValveHeadloss(const QUuid& uuid) {
  // Valves likewise keep the head loss curve and the characteristic curve in separate fields.
  return removeLibraryItem(
      "hydraulic.library.curves_valve_headloss.delete", networkHydraulic_.curves_valve_headloss, uuid,
      anyReferences(networkHydraulic_.links_valves, uuid, &HydraulicLinkValve::head_loss_curve_uuid));
}

QUuid HydraulicData::addCurveValveCharacteristic(HydraulicCurveValveCharacteristic record) {
  return addLibraryItem("hydraulic.library.curves_valve_characteristic.create",
                        networkHydraulic_.curves_valve_characteristic, std::move(record));
}
bool HydraulicData::updateCurveValveCharacteristic(const HydraulicCurveValveCharacteristic& record) {
  return updateLibraryItem("hydraulic.library.curves_valve_characteristic.update",
                           networkHydraulic_.curves_valve_characteristic, record);
}
bool HydraulicData::removeCurveValveCharacteristic(const QUuid& uuid) {
  return removeLibraryItem(
      "hydraulic.library.curves_valve_characteristic.delete", networkHydraulic_.curves_valve_characteristic,
      uuid,
      anyReferences(networkHydraulic_.links_valves, uuid, &HydraulicLinkValve::characteristic_curve_uuid));
}

QUuid HydraulicData::addCurveGeneric(HydraulicCurveGeneric record) {
  return addLibraryItem("hydraulic.library.curves_generic.create", networkHydraulic_.curves_generic,
                        std::move(record));
}
bool HydraulicData::updateCurveGeneric(const HydraulicCurveGeneric& record) {
  return updateLibraryItem("hydraulic.library.curves_generic.update", networkHydraulic_.curves_generic,
                           record);
}
bool HydraulicData::removeCurveGeneric(const QUuid& uuid) {
  // No referrer is looked up for a generic curve, so only the UUID and capture checks can refuse
  // the removal.
  return removeLibraryItem("hydraulic.library.curves_generic.delete", networkHydraulic_.curves_generic, uuid,
                           false);
}

QUuid HydraulicData::addRuleControl(HydraulicControlRule record) {
  // A new rule must pass both the reference check and the run check, so the nodes and links it
  // names have to exist before it is added.
  return addLibraryItem("hydraulic.controls.rules.create", networkHydraulic_.controls_rules,
                        std::move(record));
}
bool HydraulicData::updateRuleControl(const HydraulicControlRule& record) {
  return updateLibraryItem("hydraulic.controls.rules.update", networkHydraulic_.controls_rules, record);
}
bool HydraulicData::removeRuleControl(const QUuid& uuid) {
  // Passes false because other records are not searched for a rule's UUID.
  return removeLibraryItem("hydraulic.controls.rules.delete", networkHydraulic_.controls_rules, uuid, false);
}

QUuid HydraulicData::addMapLabel(HydraulicMapLabel record) {
  // A label that is anchored needs its node in the network first. Labels are marked as Attribute
  // changes, so the geometry revision stays as it is.
  return addLibraryItem("hydraulic.map.labels.create", networkHydraulic_.map_labels, std::move(record));
}
bool HydraulicData::updateMapLabel(const HydraulicMapLabel& record) {
  return updateLibraryItem("hydraulic.map.labels.update", networkHydraulic_.map_labels, record);
}
bool HydraulicData::removeMapLabel(const QUuid& uuid) {
  return removeLibraryItem("hydraulic.map.labels.delete", networkHydraulic_.map_labels, uuid, false);
}

}  // namespace velto::app
