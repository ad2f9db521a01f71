/*
 * Works out which model keys a hydraulic entity refers to, and whether an edit to a stored entity
 * touches only plain values. References come by two routes: straight from an entity's fields
 * through one of three extractors, or from a dependency index built once for a whole network. Both
 * give sorted keys without repeats, so results can be compared directly. The index is a sorted
 * list of source and target pairs, and the look-up by source depends on that order.
 */
#include "hydraulic_network_format.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace velto::zofta::hydraulic {

namespace {

// Collects the keys of non-null UUIDs, then sorts them and drops repeats.
class ReferenceKeys {
public:
  void add(const QUuid& uuid) {
    if (!uuid.isNull()) {
      keys_.push_back(keyFromUuid(uuid));
    }
  }
  // Meant as the last call on the collector, since it moves the keys out. The explicit move
  // matters: returning a member by name would copy the vector.
  std::vector<ModelKey> take() {
    std::sort(keys_.begin(), keys_.end());
    keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
    return std::move(keys_);
  }

private:
  std::vector<ModelKey> keys_;
};

// Joins several lambdas into one visitor by inheriting their call operators. For a listed type the
// exact lambda wins over the generic `const auto&` one, which catches the remaining types and adds
// nothing.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Lets the template arguments be deduced from the lambdas in the braces.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

// Handles reservoirs, tanks, pumps and valves; another type gives an empty list. Unset UUIDs may
// be passed freely, because the collector skips nulls.
std::vector<ModelKey> physicalReferences(const HydraulicEntity& entity) {
  ReferenceKeys keys;
  std::visit(Overloaded{[&](const model::HydraulicNodeReservoir& r) {
                          keys.add(r.head_pattern_uuid);
                          keys.add(r.quality_source.pattern_uuid);
                        },
                        [&](const model::HydraulicNodeTank& t) {
                          keys.add(t.volume_curve_uuid);
                          keys.add(t.quality_source.pattern_uuid);
                        },
                        [&](const model::HydraulicLinkPump& p) {
                          for (const QUuid& uuid :
                               {p.node_uuid_from, p.node_uuid_to, p.head_curve_uuid, p.speed_pattern_uuid,
                                p.efficiency_curve_uuid, p.price_pattern_uuid}) {
                            keys.add(uuid);
                          }
                        },
                        [&](const model::HydraulicLinkValve& v) {
                          for (const QUuid& uuid : {v.node_uuid_from, v.node_uuid_to, v.head_loss_curve_uuid,
                                                    v.characteristic_curve_uuid}) {
                            keys.add(uuid);
                          }
                        },
                        [](const auto&) {}},
             entity);
  return keys.take();
}

std::vector<ModelKey> dependentReferences(const HydraulicEntity& entity) {
  ReferenceKeys keys;
  std::visit(Overloaded{[&](const model::HydraulicDemandPoint& d) {
                          for (const auto& demand : d.demands) {
                            keys.add(demand.pattern_uuid);
                          }
                          using Type = model::HydraulicDemandPointAttachmentType;
                          // Only the fields that belong to the current attachment type count, so a
                          // UUID left in another field adds no reference. A pipe attachment gives
                          // the pipe, plus the junction when the mode is AssignedJunction.
                          if (d.attachment.type == Type::Pipe) {
                            keys.add(d.attachment.pipe_uuid);
                            if (d.attachment.pipe_allocation_mode ==
                                model::HydraulicDemandPointPipeAllocationMode::AssignedJunction) {
                              keys.add(d.attachment.pipe_assigned_junction_uuid);
                            }
                          } else if (d.attachment.type == Type::Junction) {
                            keys.add(d.attachment.junction_uuid);
                          }
                        },
                        [&](const model::HydraulicControlSimple& c) {
                          keys.add(c.link_uuid);
                          keys.add(c.trigger_node_uuid);
                        },
                        [&](const model::HydraulicControlRule& r) {
                          for (const auto& premise : r.premises) {
                            // For other object types the UUID is not taken as a reference, even if
                            // it is set.
                            if (premise.object_type == model::HydraulicControlRuleObject::Node ||
                                premise.object_type == model::HydraulicControlRuleObject::Link) {
                              keys.add(premise.object_uuid);
                            }
                          }
                          for (const auto& action : r.actions_then) {
                            keys.add(action.link_uuid);
                          }
                          for (const auto& action : r.actions_else) {
                            keys.add(action.link_uuid);
                          }
                        },
                        [](const auto&) {}},
             entity);
  return keys.take();
}

// Handles junctions, pipes and map labels. A pipe whose two ends are the same node and which has
// no material gives one key.
std::vector<ModelKey> scalarReferences(const HydraulicEntity& entity) {
  ReferenceKeys keys;
  std::visit(Overloaded{[&](const model::HydraulicNodeJunction& j) {
                          for (const auto& demand : j.demands) {
                            keys.add(demand.pattern_uuid);
                          }
                          keys.add(j.quality_source.pattern_uuid);
                        },
                        [&](const model::HydraulicLinkPipe& p) {
                          keys.add(p.node_uuid_from);
                          keys.add(p.node_uuid_to);
                          keys.add(p.material_uuid);
                        },
                        [&](const model::HydraulicMapLabel& l) { keys.add(l.anchor_node_uuid); },
                        [](const auto&) {}},
             entity);
  return keys.take();
}

std::vector<ModelKey> membershipReferences(const HydraulicEntity& entity) {
  using E = HydraulicEntityType;
  // The cast needs the enumerators to follow the order of the variant's alternatives; reordering
  // one without the other would send entities to the wrong extractor.
  switch (static_cast<E>(entity.index())) {
    case E::NodesReservoirs:
    case E::NodesTanks:
    case E::LinksPumps:
    case E::LinksValves:
      return physicalReferences(entity);
    case E::DemandPoints:
    case E::ControlsSimple:
    case E::ControlsRules:
      return dependentReferences(entity);
    // Types without references also land here and get an empty list. A new type with references
    // needs a lambda in an extractor and, unless that is scalarReferences, a case above.
    default:
      return scalarReferences(entity);
  }
}

namespace {

// A key as two big-endian words: comparing them orders keys exactly as comparing their bytes does,
// without a call per comparison.
std::pair<std::uint64_t, std::uint64_t> dependencyKeyWords(const ModelKey& key) {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  // The first byte ends up highest in its word. First eight bytes of 00 00 00 00 00 00 01 02 give
  // a high word of 258.
  for (std::size_t i = 0; i < 8; ++i) {
    high = (high << 8) | key[i];
    low = (low << 8) | key[i + 8];
  }
  return {high, low};
}

// The hash only picks a bucket. The set still compares both words, so a collision costs time and
// never gives a false match.
struct DependencyKeyHash {
  std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& words) const {
    return std::size_t(words.first * 0x9E3779B97F4A7C15ull ^ words.second);
  }
};

}  // namespace

DependencyIndex indexedDependencies(const QList<model::HydraulicDependency>& dependencies,
                                    const KeySet& members) {
  using Words = std::pair<std::uint64_t, std::uint64_t>;
  // A network's dependencies outnumber its members: one hashed look-up each instead of two
  // searches of the ordered set.
  std::unordered_set<Words, DependencyKeyHash> held;
  held.reserve(members.size());
  for (const ModelKey& key : members) {
    held.insert(dependencyKeyWords(key));
  }
  std::vector<std::pair<Words, Words>> words;
  words.reserve(std::size_t(dependencies.size()));
  for (const auto& dependency : dependencies) {
    if (dependency.source_uuid.isNull() || dependency.target_uuid.isNull()) {
      continue;
    }
    const Words source = dependencyKeyWords(keyFromUuid(dependency.source_uuid));
    const Words target = dependencyKeyWords(keyFromUuid(dependency.target_uuid));
    // Both ends must be members, so a dependency that leads out of the network is left out of the
    // index.
    if (held.count(source) != 0 && held.count(target) != 0) {
      words.emplace_back(source, target);
    }
  }
  // Sorts by source, then target. This brings repeats together for unique and gives the order that
  // entityReferences searches: A-C, A-B, A-B becomes A-B, A-C.
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  // Reverses dependencyKeyWords, lowest byte first. A first word of 258 puts 2 in byte 7 and 1 in
  // byte 6.
  const auto keyOf = [](const Words& w) {
    ModelKey key{};
    for (std::size_t i = 0; i < 8; ++i) {
      key[7 - i] = std::uint8_t(w.first >> (8 * i));
      key[15 - i] = std::uint8_t(w.second >> (8 * i));
    }
    return key;
  };
  // Turning the words back into keys keeps their order, so the index needs no second sort.
  DependencyIndex index;
  index.reserve(words.size());
  for (const auto& [source, target] : words) {
    index.emplace_back(keyOf(source), keyOf(target));
  }
  return index;
}

// Starts at the lowest pair this source can have and walks on while the source matches. The
// targets come out sorted and distinct because the index is, and a key with no dependencies gives
// an empty list.
std::vector<ModelKey> entityReferences(const DependencyIndex& index, const ModelKey& key) {
  std::vector<ModelKey> references;
  for (auto at = std::lower_bound(index.begin(), index.end(), KeyPair{key, ModelKey{}});
       at != index.end() && at->first == key; ++at) {
    references.push_back(at->second);
  }
  return references;
}

namespace {

// The stored entity with the new entity's scalar-only fields copied over.
template <class T>
bool patchedEqualsNew(const T& next, const ModelRecord& stored, std::uint16_t kind, const QUuid& uuid,
                      void (*patch)(T&, const T&)) {
  if (stored.kind != kind) {
    return false;
  }
  // A payload that does not decode, or that holds another UUID, counts as more than a scalar
  // change.
  auto decoded = model::ModelCodec<T>::decode(qByteArrayFromBytes(stored.payload));
  if (!decoded || decoded->uuid != uuid) {
    return false;
  }
  patch(*decoded, next);
  // After patching, any difference left in the encoded form lies outside the copied fields, so the
  // answer is no.
  return model::ModelCodec<T>::encode(next) == model::ModelCodec<T>::encode(*decoded);
}

}  // namespace

// True when the new entity differs from the stored one in nothing but the fields copied below,
// which includes no difference at all. A junction whose elevation goes from 10 to 12 passes; if a
// demand pattern changes as well, the encodings differ and it fails.
bool scalarOnlyChange(const HydraulicEntity& entity, const ModelRecord& stored, const QUuid& uuid) {
  if (const auto* junction = std::get_if<model::HydraulicNodeJunction>(&entity)) {
    return patchedEqualsNew<model::HydraulicNodeJunction>(
        *junction, stored, 1, uuid,
        [](model::HydraulicNodeJunction& out, const model::HydraulicNodeJunction& in) {
          // None of the fields copied for the three types is read by scalarReferences, so a true
          // result also means the entity's references are unchanged. A field that holds a
          // reference must not be added to these lists.
          out.elevation_m = in.elevation_m;
          out.terrain_elevation_m = in.terrain_elevation_m;
          out.elevation_offset_m = in.elevation_offset_m;
        });
  }
  if (const auto* pipe = std::get_if<model::HydraulicLinkPipe>(&entity)) {
    return patchedEqualsNew<model::HydraulicLinkPipe>(
        *pipe, stored, 4, uuid, [](model::HydraulicLinkPipe& out, const model::HydraulicLinkPipe& in) {
          out.length_calculated_m = in.length_calculated_m;
          out.length_measured_m = in.length_measured_m;
          out.diameter_mm = in.diameter_mm;
          out.roughness_hazen_williams = in.roughness_hazen_williams;
          out.roughness_darcy_weisbach_mm = in.roughness_darcy_weisbach_mm;
          out.roughness_chezy_manning = in.roughness_chezy_manning;
          out.minor_loss_coefficient = in.minor_loss_coefficient;
        });
  }
  if (const auto* label = std::get_if<model::HydraulicMapLabel>(&entity)) {
    return patchedEqualsNew<model::HydraulicMapLabel>(
        *label, stored, 18, uuid,
        [](model::HydraulicMapLabel& out, const model::HydraulicMapLabel& in) { out.text = in.text; });
  }
  // Other entity types are never treated as scalar-only, whatever changed in them.
  return false;
}

}  // namespace velto::zofta::hydraulic
