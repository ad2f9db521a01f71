// Look-ups, field edits and the attribute edits beyond one field of the network editor.

#include <velto/app/hydraulic_network_editor.h>

#include "hydraulic_network_editor_support.h"

#include <cmath>

namespace velto::app {

using namespace velto::model;
using editor_support::editImageable;
using editor_support::entityByUuid;
using editor_support::hasModelImage;
using editor_support::indexOfUuid;
using editor_support::namesOneLibraryItem;

// Each look-up in this group returns a copy of the record, or an empty optional when the
// collection has no record with the UUID. Changing the copy leaves the network untouched, and the
// copy stays usable after later edits to the list.
std::optional<HydraulicNodeJunction> HydraulicNetworkEditor::junction(const QUuid& uuid) const {
  return entityByUuid(index_, network_.nodes_junctions, uuid);
}
std::optional<HydraulicNodeReservoir> HydraulicNetworkEditor::reservoir(const QUuid& uuid) const {
  return entityByUuid(index_, network_.nodes_reservoirs, uuid);
}
std::optional<HydraulicNodeTank> HydraulicNetworkEditor::tank(const QUuid& uuid) const {
  return entityByUuid(index_, network_.nodes_tanks, uuid);
}
std::optional<HydraulicDemandPoint> HydraulicNetworkEditor::demandPoint(const QUuid& uuid) const {
  return entityByUuid(index_, network_.demand_points, uuid);
}
std::optional<HydraulicLinkPipe> HydraulicNetworkEditor::pipe(const QUuid& uuid) const {
  return entityByUuid(index_, network_.links_pipes, uuid);
}
std::optional<HydraulicLinkPump> HydraulicNetworkEditor::pump(const QUuid& uuid) const {
  return entityByUuid(index_, network_.links_pumps, uuid);
}
std::optional<HydraulicLinkValve> HydraulicNetworkEditor::valve(const QUuid& uuid) const {
  return entityByUuid(index_, network_.links_valves, uuid);
}

// ---- field edits ----

namespace {

// The edit on one kind of the field: nothing when the kind has no such field or no record with the
// UUID, so that the next kind is searched.
template <class Record>
std::optional<HydraulicFieldEditOutcome> editFieldOn(HydraulicEntityIndex* entities, QList<Record>& list,
                                                     const HydraulicFieldOn<Record>& on, const QUuid& uuid,
                                                     int entry, const void* value) {
  // A kind without this field is skipped before its list is searched, so a UUID that does belong
  // to that kind still ends as not found.
  if (!on) {
    return std::nullopt;
  }
  const qsizetype i = indexOfUuid(entities, list, uuid);
  if (i < 0) {
    return std::nullopt;
  }
  // The write goes to a copy. The early returns below therefore leave the stored record as it was,
  // even if the write changed part of the copy before it was turned down.
  Record edited = list.at(i);
  switch (on.write(edited, entry, value)) {
    // From here on the record has been found, so a failure is returned as an outcome and not as an
    // empty optional. The caller takes an outcome as final and searches no further kinds.
    case HydraulicFieldWrite::NoEntry:
      return HydraulicFieldEditOutcome::NoEntry;
    case HydraulicFieldWrite::Refused:
      return HydraulicFieldEditOutcome::Refused;
    case HydraulicFieldWrite::Written:
      break;
  }
  // As editImageable: a record that had no image before is not held to it.
  if (!hasModelImage(edited) && hasModelImage(list.at(i))) {
    // The list still holds the old record at this point, which makes the before-and-after
    // comparison possible. A record that had an image and would lose it is refused; one that had
    // none may be edited step by step until it has one.
    return HydraulicFieldEditOutcome::NoImage;
  }
  // The UUID was looked up in this same list and nothing was added or removed since, so the
  // position is still right. Replacing a record keeps the collection size, hence nothing is
  // reported to the index.
  list[i] = std::move(edited);
  return HydraulicFieldEditOutcome::Edited;
}

}  // namespace

// Picks the library that the kind of reference points into and asks whether the UUID names one
// item there. A new kind of reference needs its own case here, otherwise it falls through to the
// final false and every edit of such a field is refused.
bool HydraulicNetworkEditor::libraryReferenceValid(HydraulicFieldReference reference,
                                                   const QUuid& uuid) const {
  using Reference = HydraulicFieldReference;
  switch (reference) {
    case Reference::None:
      return true;
    case Reference::TimePattern:
      return namesOneLibraryItem(network_.patterns_time, uuid);
    case Reference::TankVolumeCurve:
      return namesOneLibraryItem(network_.curves_tank_volume, uuid);
    case Reference::PipeMaterial:
      return namesOneLibraryItem(network_.pipe_materials, uuid);
    case Reference::ValveHeadlossCurve:
      return namesOneLibraryItem(network_.curves_valve_headloss, uuid);
    case Reference::ValveCharacteristicCurve:
      return namesOneLibraryItem(network_.curves_valve_characteristic, uuid);
  }
  return false;
}

// Finds the record by trying the kinds one after another until one of them gives an outcome. For a
// tank's UUID and a field that junctions and tanks have, the junction step finds no record, the
// reservoir step stops at the absent field, and the tank step writes and yields the outcome
// together with Kind::Tank.
HydraulicFieldEditStatus HydraulicNetworkEditor::editField(const QUuid& uuid,
                                                           const HydraulicEditFieldInfo& field, int entry,
                                                           const void* value) {
  using Kind = InfrastructureEntity;
  // For a reference field the value must point to a QUuid, since it is read as one here. For other
  // fields it is passed on untouched to the write function, which has to know its type. The check
  // comes before the search, so a bad reference is reported even when the UUID names no record.
  if (field.reference != HydraulicFieldReference::None &&
      !libraryReferenceValid(field.reference, *static_cast<const QUuid*>(value))) {
    return {HydraulicFieldEditOutcome::NoReference, Kind::None};
  }
  // Pairs the outcome with the kind it came from. An empty result means that this kind did not
  // apply, while a refusal is a result like any other and ends the search.
  const auto on = [&](auto& list, const auto& kindField,
                      Kind kind) -> std::optional<HydraulicFieldEditStatus> {
    if (const auto outcome = editFieldOn(index_, list, kindField, uuid, entry, value)) {
      return HydraulicFieldEditStatus{*outcome, kind};
    }
    return std::nullopt;
  };
  std::optional<HydraulicFieldEditStatus> status =
      on(network_.nodes_junctions, field.junction, Kind::Junction);
  if (!status) {
    status = on(network_.nodes_reservoirs, field.reservoir, Kind::Reservoir);
  }
  if (!status) {
    status = on(network_.nodes_tanks, field.tank, Kind::Tank);
  }
  if (!status) {
    status = on(network_.demand_points, field.demandPoint, Kind::DemandPoint);
  }
  if (!status) {
    status = on(network_.links_pipes, field.pipe, Kind::Pipe);
  }
  if (!status) {
    status = on(network_.links_pumps, field.pump, Kind::Pump);
  }
  if (!status) {
    status = on(network_.links_valves, field.valve, Kind::Valve);
  }
  // No kind had both the field and the record, so the caller gets the default status.
  return status.value_or(HydraulicFieldEditStatus{});
}

// ---- demand entries of junctions and demand points ----

namespace {

// Shared by junctions and demand points, which both keep a demands list. Returning false from the
// edit refuses it. With three demands the indexes 0 to 2 are accepted; -1 and 3 are refused before
// removeAt, which requires a valid index.
template <class Record>
bool removeDemand(HydraulicEntityIndex* entities, QList<Record>& list, const QUuid& uuid, int index) {
  return editImageable(entities, list, uuid, [&](Record& record) {
    if (index < 0 || index >= record.demands.size()) {
      return false;
    }
    record.demands.removeAt(index);
    return true;
  });
}

}  // namespace

bool HydraulicNetworkEditor::removeJunctionDemand(const QUuid& uuid, int index) {
  return removeDemand(index_, network_.nodes_junctions, uuid, index);
}
bool HydraulicNetworkEditor::removeDemandPointDemand(const QUuid& uuid, int index) {
  return removeDemand(index_, network_.demand_points, uuid, index);
}

// ---- node elevations ----

bool HydraulicNetworkEditor::setNodeTerrainElevationInput(const QUuid& uuid, double terrainElevationM) {
  // NaN and infinities are turned away before any node is looked up.
  if (!std::isfinite(terrainElevationM)) {
    return false;
  }
  // A generic lambda, because the three node types share the elevation handling but no common
  // list.
  const auto follow = [terrainElevationM](auto& node) {
    editor_support::followTerrain(node, terrainElevationM);
  };
  // The first list that accepts the edit ends the chain. A UUID found in none of the three gives
  // false.
  return editImageable(index_, network_.nodes_junctions, uuid, follow) ||
         editImageable(index_, network_.nodes_reservoirs, uuid, follow) ||
         editImageable(index_, network_.nodes_tanks, uuid, follow);
}

// ---- pumps ----

bool HydraulicNetworkEditor::setPumpEfficiencyInput(const QUuid& uuid,
                                                    HydraulicLinkPumpEfficiencyInputType type,
                                                    const QUuid& curve) {
  // Type and curve are set in one edit, so the record is judged on the finished pair. Two separate
  // edits could be refused halfway, when the new type is still combined with the old curve.
  return editImageable(index_, network_.links_pumps, uuid, [&](auto& r) {
    r.efficiency_input_type = type;
    r.efficiency_curve_uuid = curve;
  });
}
bool HydraulicNetworkEditor::setPumpEnergyPriceInput(const QUuid& uuid,
                                                     HydraulicLinkPumpEnergyPriceInputType type,
                                                     const QUuid& pattern) {
  // Set together for the same reason as the efficiency input: type and pattern are judged as a
  // pair.
  return editImageable(index_, network_.links_pumps, uuid, [&](auto& r) {
    r.energy_price_input_type = type;
    r.price_pattern_uuid = pattern;
  });
}
// Replaces a control that the pump already has; it adds none. The new control must name this pump
// as its link and must itself have an image, because editImageable does not demand one when the
// stored control had none.
bool HydraulicNetworkEditor::setPumpSimpleControl(const QUuid& pump, const HydraulicControlSimple& control) {
  if (indexOfUuid(index_, network_.links_pumps, pump) < 0 || control.uuid.isNull() ||
      control.link_uuid != pump || !hasModelImage(control)) {
    return false;
  }
  return editImageable(index_, network_.controls_simple, control.uuid, [&](HydraulicControlSimple& existing) {
    if (existing.link_uuid != pump) {
      return false;  // a control of another link is never moved to this pump
    }
    // The whole record is overwritten, including its id. The UUID stays the same, as it was the
    // key of the look-up.
    existing = control;
    return true;
  });
}

// ---- demand points ----

bool HydraulicNetworkEditor::setDemandPointMeter(const QUuid& uuid, const WaterMeter& meter) {
  // Checked on the meter itself, since the edit below does not hold a demand point to an image
  // that it lacked before.
  if (!hasModelImage(meter)) {
    return false;
  }
  return editImageable(index_, network_.demand_points, uuid, [&](HydraulicDemandPoint& r) {
    // Only the meter already installed can be updated, recognised by its UUID. A point without a
    // meter, a null UUID or the UUID of another meter is refused, so this call cannot swap one
    // meter for another.
    if (!r.meter.has_value() || meter.uuid.isNull() || meter.uuid != r.meter->uuid) {
      return false;
    }
    r.meter = meter;
    return true;
  });
}
// Returns false when there is no meter to remove, so a caller can tell that nothing changed.
bool HydraulicNetworkEditor::removeDemandPointMeter(const QUuid& uuid) {
  return editImageable(index_, network_.demand_points, uuid, [&](HydraulicDemandPoint& r) {
    if (!r.meter.has_value()) {
      return false;
    }
    r.meter.reset();
    return true;
  });
}

}  // namespace velto::app
