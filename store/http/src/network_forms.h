#pragma once

// What the network routes share: the eighteen entity collections in entity type order, entity
// values by type number, and the network summary object.

#include "http_support.h"

#include <velto/model/network_hydraulic.h>
#include <velto/store/hydraulic_network_persistence.h>

#include <QByteArray>
#include <QUuid>

#include <tuple>
#include <utility>

namespace velto::zofta::http::detail {

// The collections of a network, indexed by entity type number.
inline constexpr auto kEntityCollections = std::make_tuple(
    &model::NetworkHydraulic::pipe_materials, &model::NetworkHydraulic::patterns_time,
    &model::NetworkHydraulic::curves_tank_volume, &model::NetworkHydraulic::curves_pump_head,
    &model::NetworkHydraulic::curves_pump_efficiency, &model::NetworkHydraulic::curves_valve_headloss,
    &model::NetworkHydraulic::curves_valve_characteristic, &model::NetworkHydraulic::curves_generic,
    &model::NetworkHydraulic::nodes_reservoirs, &model::NetworkHydraulic::nodes_junctions,
    &model::NetworkHydraulic::nodes_tanks, &model::NetworkHydraulic::demand_points,
    &model::NetworkHydraulic::links_pipes, &model::NetworkHydraulic::links_pumps,
    &model::NetworkHydraulic::links_valves, &model::NetworkHydraulic::controls_simple,
    &model::NetworkHydraulic::controls_rules, &model::NetworkHydraulic::map_labels);

template <std::size_t I, class Network>
auto& entityCollection(Network& network) {
  return network.*std::get<I>(kEntityCollections);
}

// Calls f(std::integral_constant<std::size_t, I>) for every entity type number I in order.
template <class F>
void forEachEntityCollection(F&& f) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (f(std::integral_constant<std::size_t, I>{}), ...);
  }
  (std::make_index_sequence<hydraulic::kCollectionCount>{});
}

// The record of type number `entityType` read from its canonical image; `ProjectError` invalid
// "invalid hydraulic entity type" above 17, "invalid canonical hydraulic entity payload: " and
// the codec's reason when the image is refused.
hydraulic::HydraulicEntity decodeEntity(std::uint64_t entityType, const QByteArray& payload);
QByteArray encodeEntity(const hydraulic::HydraulicEntity& entity);
QUuid entityUuid(const hydraulic::HydraulicEntity& entity);

// {"id", "title", "counts", "entityCount"} of one network.
QJsonObject hydraulicNetworkSummaryJson(const model::NetworkHydraulic& network);

QString uuidText(const QUuid& uuid);

}  // namespace velto::zofta::http::detail
