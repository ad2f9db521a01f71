#pragma once

// The eighteen entity record types of a network and their names: the entity type key used by the
// field merge and the network storage ("hydraulic.junction"), and its kind word without the prefix
// ("junction"), which validation paths use. Edit transactions name an entity by its record class
// name instead (ModelCodec<T>::typeName()). Read from the collection table.

#include <velto/model/hydraulic_collections.h>
#include <velto/model/network_hydraulic.h>

namespace velto::model {

template <class T>
struct HydraulicEntityType;

#define VELTO_HYDRAULIC_ENTITY_TYPE(Type, member, Id, storageKind, Kind) \
  template <>                                                            \
  struct HydraulicEntityType<Type> {                                     \
    static constexpr char kindWord[] = Kind;                             \
    static constexpr char key[] = "hydraulic." Kind;                     \
  };
VELTO_HYDRAULIC_COLLECTIONS(VELTO_HYDRAULIC_ENTITY_TYPE)
#undef VELTO_HYDRAULIC_ENTITY_TYPE

}  // namespace velto::model
