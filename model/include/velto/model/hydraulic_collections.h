#pragma once

// The eighteen entity collections of a network: the one table of what each collection is called
// in every place that names it. Every list of the collections elsewhere (the image field order,
// the store's numbering and variant, the live index, the edit capture, the draft adapters) is
// read from here, so adding a kind touches only VELTO_HYDRAULIC_COLLECTIONS.
//
// A row names, in collection index order (the order of NetworkHydraulic's members and of its
// image): the record type, the member of NetworkHydraulic, the enumerator of the collection
// index, the storage kind of its entity records, and its kind word. The type text of edit
// transactions and History deltas is the record's class name; the field-merge type key is
// "hydraulic." followed by the kind word. Storage kinds and both texts are written to disk and
// sent over the wire: never change one.

#include <velto/model/network_hydraulic.h>

#include <QList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

namespace velto::model {

#define VELTO_HYDRAULIC_COLLECTIONS(X)                                                                       \
  X(HydraulicPipeMaterial, pipe_materials, PipeMaterials, 8, "pipe_material")                                \
  X(HydraulicPatternTime, patterns_time, PatternsTime, 9, "pattern_time")                                    \
  X(HydraulicCurveTankVolume, curves_tank_volume, CurvesTankVolume, 10, "curve_tank_volume")                 \
  X(HydraulicCurvePumpHead, curves_pump_head, CurvesPumpHead, 11, "curve_pump_head")                         \
  X(HydraulicCurvePumpEfficiency, curves_pump_efficiency, CurvesPumpEfficiency, 12, "curve_pump_efficiency") \
  X(HydraulicCurveValveHeadloss, curves_valve_headloss, CurvesValveHeadloss, 13, "curve_valve_headloss")     \
  X(HydraulicCurveValveCharacteristic, curves_valve_characteristic, CurvesValveCharacteristic, 14,           \
    "curve_valve_characteristic")                                                                            \
  X(HydraulicCurveGeneric, curves_generic, CurvesGeneric, 15, "curve_generic")                               \
  X(HydraulicNodeReservoir, nodes_reservoirs, NodesReservoirs, 2, "reservoir")                               \
  X(HydraulicNodeJunction, nodes_junctions, NodesJunctions, 1, "junction")                                   \
  X(HydraulicNodeTank, nodes_tanks, NodesTanks, 3, "tank")                                                   \
  X(HydraulicDemandPoint, demand_points, DemandPoints, 7, "demand_point")                                    \
  X(HydraulicLinkPipe, links_pipes, LinksPipes, 4, "pipe")                                                   \
  X(HydraulicLinkPump, links_pumps, LinksPumps, 5, "pump")                                                   \
  X(HydraulicLinkValve, links_valves, LinksValves, 6, "valve")                                               \
  X(HydraulicControlSimple, controls_simple, ControlsSimple, 16, "control_simple")                           \
  X(HydraulicControlRule, controls_rules, ControlsRules, 17, "control_rule")                                 \
  X(HydraulicMapLabel, map_labels, MapLabels, 18, "map_label")

// The collection index: the position of the collection in NetworkHydraulic.
enum class HydraulicCollectionId : std::uint32_t {
#define VELTO_HYDRAULIC_COLLECTION_ID(Record, member, Id, kind, word) Id,
  VELTO_HYDRAULIC_COLLECTIONS(VELTO_HYDRAULIC_COLLECTION_ID)
#undef VELTO_HYDRAULIC_COLLECTION_ID
};

// One collection as plain data, for look-ups at run time.
struct HydraulicCollectionRow {
  const char* name;  // the member of NetworkHydraulic
  std::uint16_t storageKind;
  const char* mergeTypeKey;
  const char* typeText;
  const char* kindWord;
};

#define VELTO_HYDRAULIC_COLLECTION_ROW(Record, member, Id, kind, word) \
  {#member, kind, "hydraulic." word, #Record, word},
inline constexpr auto kHydraulicCollectionRows =
    std::to_array<HydraulicCollectionRow>({VELTO_HYDRAULIC_COLLECTIONS(VELTO_HYDRAULIC_COLLECTION_ROW)});
#undef VELTO_HYDRAULIC_COLLECTION_ROW

inline constexpr std::size_t kHydraulicCollectionCount = kHydraulicCollectionRows.size();

// One collection with its record type and member, for dispatch at compile time.
template <class T>
struct HydraulicCollectionEntry {
  using Record = T;
  QList<T> NetworkHydraulic::*member;
  HydraulicCollectionId id;
  std::size_t index;
  std::uint16_t storageKind;
  const char* typeText;
  const char* mergeTypeKey;
  const char* name;
};

#define VELTO_HYDRAULIC_COLLECTION_ENTRY(Record, member, Id, kind, word)                                  \
  std::make_tuple(HydraulicCollectionEntry<Record>{&NetworkHydraulic::member, HydraulicCollectionId::Id,  \
                                                   std::size_t(HydraulicCollectionId::Id), kind, #Record, \
                                                   "hydraulic." word, #member}),
inline constexpr auto kHydraulicCollectionEntries =
    std::tuple_cat(VELTO_HYDRAULIC_COLLECTIONS(VELTO_HYDRAULIC_COLLECTION_ENTRY) std::tuple<>{});
#undef VELTO_HYDRAULIC_COLLECTION_ENTRY

static_assert(std::tuple_size_v<decltype(kHydraulicCollectionEntries)> == kHydraulicCollectionCount);

namespace hydraulic_collections_detail {
template <template <class...> class List, class Entries>
struct RecordsOf;
template <template <class...> class List, class... Entry>
struct RecordsOf<List, std::tuple<Entry...>> {
  using type = List<typename Entry::Record...>;
};
}  // namespace hydraulic_collections_detail

// The record types in collection index order as List<...> (a std::tuple, a std::variant).
template <template <class...> class List>
using HydraulicCollectionRecords = typename hydraulic_collections_detail::RecordsOf<
    List, std::decay_t<decltype(kHydraulicCollectionEntries)>>::type;

// The record type of collection I.
template <std::size_t I>
using HydraulicCollectionRecord = typename std::tuple_element_t<I, HydraulicCollectionRecords<std::tuple>>;

// Collection I of a network (const or not).
template <std::size_t I, class Network>
auto& hydraulicCollectionAt(Network& network) {
  return network.*std::get<I>(kHydraulicCollectionEntries).member;
}

// Calls visit(entry) for every collection in index order.
template <class Visitor>
void forEachHydraulicCollectionEntry(Visitor&& visit) {
  std::apply([&](const auto&... entry) { (visit(entry), ...); }, kHydraulicCollectionEntries);
}

// Calls f(std::integral_constant<std::size_t, I>) for every collection index I in order.
template <class F>
void forEachHydraulicCollectionIndex(F&& f) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (f(std::integral_constant<std::size_t, I>{}), ...);
  }
  (std::make_index_sequence<kHydraulicCollectionCount>{});
}

// Calls f(list) with the collection `id` of the network and returns what f returns; an id past
// the last collection names the last one.
template <std::size_t I = 0, class Network, class F>
decltype(auto) withHydraulicCollectionOf(Network& network, HydraulicCollectionId id, F&& f) {
  if constexpr (I + 1 < kHydraulicCollectionCount) {
    if (std::size_t(id) != I) {
      return withHydraulicCollectionOf<I + 1>(network, id, std::forward<F>(f));
    }
  }
  return f(hydraulicCollectionAt<I>(network));
}

}  // namespace velto::model
