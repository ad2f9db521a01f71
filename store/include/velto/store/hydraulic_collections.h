#pragma once

// The eighteen entity collections of a network in collection index order, reachable by index at
// compile time, as the model's collection table gives them. Shared by the store's formats and the
// HTTP routes.

#include <velto/model/hydraulic_collections.h>
#include <velto/model/network_hydraulic.h>
#include <velto/store/hydraulic_network_persistence.h>

#include <cstddef>
#include <utility>

namespace velto::zofta::hydraulic {

template <std::size_t I>
using EntityAt = model::HydraulicCollectionRecord<I>;

// Collection I of a network (const or not).
template <std::size_t I, class Network>
auto& collectionAt(Network& network) {
  return model::hydraulicCollectionAt<I>(network);
}

// Calls f(std::integral_constant<std::size_t, I>) for I = 0 to 17 in order.
template <class F>
void forEachCollection(F&& f) {
  model::forEachHydraulicCollectionIndex(std::forward<F>(f));
}

}  // namespace velto::zofta::hydraulic
