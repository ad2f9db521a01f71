#pragma once

// The eighteen entity collections of a network in collection index order, reachable by index at
// compile time. Shared by the store's formats and the HTTP routes.

#include <velto/model/network_hydraulic.h>
#include <velto/store/hydraulic_network_persistence.h>

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace velto::zofta::hydraulic {

// The collections of NetworkHydraulic in collection index order.
inline constexpr auto kCollectionMembers = std::make_tuple(
    &model::NetworkHydraulic::pipe_materials, &model::NetworkHydraulic::patterns_time,
    &model::NetworkHydraulic::curves_tank_volume, &model::NetworkHydraulic::curves_pump_head,
    &model::NetworkHydraulic::curves_pump_efficiency, &model::NetworkHydraulic::curves_valve_headloss,
    &model::NetworkHydraulic::curves_valve_characteristic, &model::NetworkHydraulic::curves_generic,
    &model::NetworkHydraulic::nodes_reservoirs, &model::NetworkHydraulic::nodes_junctions,
    &model::NetworkHydraulic::nodes_tanks, &model::NetworkHydraulic::demand_points,
    &model::NetworkHydraulic::links_pipes, &model::NetworkHydraulic::links_pumps,
    &model::NetworkHydraulic::links_valves, &model::NetworkHydraulic::controls_simple,
    &model::NetworkHydraulic::controls_rules, &model::NetworkHydraulic::map_labels);

template <std::size_t I>
using EntityAt = std::variant_alternative_t<I, HydraulicEntity>;

// Collection I of a network (const or not).
template <std::size_t I, class Network>
auto& collectionAt(Network& network) {
  return network.*std::get<I>(kCollectionMembers);
}

// Calls f(std::integral_constant<std::size_t, I>) for I = 0 to 17 in order.
template <class F>
void forEachCollection(F&& f) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (f(std::integral_constant<std::size_t, I>{}), ...);
  }
  (std::make_index_sequence<kCollectionCount>{});
}

}  // namespace velto::zofta::hydraulic
