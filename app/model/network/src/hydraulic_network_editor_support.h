#pragma once

// Look-up and in-place edit helpers shared by the network editor's source files. Every look-up
// gives the first `uuid` match in list order, and the null UUID matches nothing.

#include <velto/app/hydraulic_entity_index.h>
#include <velto/app/hydraulic_rule_dependencies.h>
#include <velto/model/model_codec.h>
#include <velto/model/network_hydraulic.h>

#include <QList>
#include <QUuid>

#include <optional>
#include <type_traits>

namespace velto::app::editor_support {

// Puts a node on the terrain way ("Terrain Elevation + Offset") over the given terrain elevation.
template <class Node>
void followTerrain(Node& node, double terrainElevationM) {
  if constexpr (requires { node.head_input_type; }) {
    node.head_input_type = model::HydraulicNodeElevationInputType::TerrainElevationOffset;
  } else {
    node.elevation_input_type = model::HydraulicNodeElevationInputType::TerrainElevationOffset;
  }
  node.terrain_elevation_m = terrainElevationM;
}

template <class Record>
qsizetype indexOfUuid(const QList<Record>& list, const QUuid& uuid) {
  if (uuid.isNull()) {
    return -1;
  }
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (list.at(i).uuid == uuid) {
      return i;
    }
  }
  return -1;
}

// The same through the index of the network when the editor has one (entities may be null):
// the same first match, without visiting the list.
template <class Record>
qsizetype indexOfUuid(HydraulicEntityIndex* entities, const QList<Record>& list, const QUuid& uuid) {
  if (entities != nullptr && !uuid.isNull()) {
    if (const auto collection = entities->collectionOf(list)) {
      return entities->position(*collection, uuid);
    }
  }
  return indexOfUuid(list, uuid);
}

template <class Record>
std::optional<Record> entityByUuid(HydraulicEntityIndex* entities, const QList<Record>& list,
                                   const QUuid& uuid) {
  const qsizetype i = indexOfUuid(entities, list, uuid);
  if (i < 0) {
    return std::nullopt;
  }
  return list.at(i);
}

// Runs `edit` on the first record with the UUID. An edit may return bool to refuse; it must then
// leave the record untouched. Returns whether the record was found and the edit accepted.
template <class Record, class Edit>
bool editEntity(HydraulicEntityIndex* entities, QList<Record>& list, const QUuid& uuid, Edit&& edit) {
  const qsizetype i = indexOfUuid(entities, list, uuid);
  if (i < 0) {
    return false;
  }
  if constexpr (std::is_void_v<std::invoke_result_t<Edit, Record&>>) {
    edit(list[i]);
    return true;
  } else {
    return edit(list[i]);
  }
}

// The one rule of a library reference: null clears it; any other UUID must name exactly one item
// of the library, so a UUID that two items share names none.
template <class Record>
bool namesOneLibraryItem(const QList<Record>& library, const QUuid& uuid) {
  if (uuid.isNull()) {
    return true;
  }
  qsizetype count = 0;
  for (const Record& item : library) {
    count += item.uuid == uuid ? 1 : 0;
  }
  return count == 1;
}

// Whether the record can be written as a model image (declared enumerators, finite numbers).
template <class Record>
bool hasModelImage(const Record& record) {
  return !model::ModelCodec<Record>::encode(record).isEmpty();
}

// As editEntity for a value given by the caller: the edit runs on a copy, which is stored only
// when it keeps a model image. Edits are recorded by their images, and one that cannot be written
// would stop the recording of every later edit. A record that had no image before is not held to it.
template <class Record, class Edit>
bool editImageable(HydraulicEntityIndex* entities, QList<Record>& list, const QUuid& uuid, Edit&& edit) {
  return editEntity(entities, list, uuid, [&](Record& record) {
    Record edited = record;
    if constexpr (std::is_void_v<std::invoke_result_t<Edit, Record&>>) {
      edit(edited);
    } else if (!edit(edited)) {
      return false;
    }
    if (!hasModelImage(edited) && hasModelImage(record)) {
      return false;
    }
    record = std::move(edited);
    return true;
  });
}

// The same for the demand entry at a position of the record's `demands`.
template <class Record, class Edit>
bool editDemand(HydraulicEntityIndex* entities, QList<Record>& list, const QUuid& uuid, int index,
                Edit&& edit) {
  return editImageable(entities, list, uuid, [&](Record& record) {
    if (index < 0 || index >= record.demands.size()) {
      return false;
    }
    edit(record.demands[index]);
    return true;
  });
}

// Removes every record the predicate names, walking from the last to the first, and reports each
// removal to the index, if any.
template <class Record, class Predicate>
void removeAllWhere(HydraulicEntityIndex* entities, QList<Record>& list, Predicate&& predicate) {
  for (qsizetype i = list.size() - 1; i >= 0; --i) {
    if (predicate(list.at(i))) {
      const QUuid uuid = list.at(i).uuid;
      list.removeAt(i);
      if (entities != nullptr) {
        entities->indexRemoved(list, uuid);
      }
    }
  }
}

// The simple controls that act on or are triggered by the entity.
inline void removeSimpleControlsReferencing(HydraulicEntityIndex* entities, model::NetworkHydraulic& network,
                                            const QUuid& uuid) {
  if (uuid.isNull()) {
    return;
  }
  removeAllWhere(entities, network.controls_simple, [&](const model::HydraulicControlSimple& control) {
    return control.link_uuid == uuid || control.trigger_node_uuid == uuid;
  });
}

// The rules that name the entity anywhere; a rule is removed whole.
inline void removeRuleControlsReferencing(HydraulicEntityIndex* entities, model::NetworkHydraulic& network,
                                          const QUuid& uuid) {
  if (uuid.isNull()) {
    return;
  }
  removeAllWhere(entities, network.controls_rules, [&](const model::HydraulicControlRule& rule) {
    return hydraulic_rule_dependencies::referencesEntity(rule, uuid);
  });
}

}  // namespace velto::app::editor_support
