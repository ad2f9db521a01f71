#pragma once

// Where each UUID sits in the eighteen entity collections of one network, so that an edit finds
// its records without scanning the whole network. The index is a cache: built on the first
// look-up, rebuilt when its owner reports a replaced network or when a collection's size shows a
// change nobody reported. Appends and removals are reported one by one and cost no rebuild: a
// removal leaves the positions after it one too high, and a look-up walks down from the stored
// position to the record and stores where it found it. Only the owner of the network may change
// it, and it must report every change of what the collections hold; attribute edits in place
// need no report.

#include <velto/model/hydraulic_collections.h>
#include <velto/model/network_hydraulic.h>

#include <QHash>
#include <QUuid>
#include <QVarLengthArray>

#include <array>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

namespace velto::app {

class HydraulicEntityIndex {
public:
  // The collections in the order in which an entity image searches them.
  using Collection = model::HydraulicCollectionId;
  static constexpr int kCollectionCount = int(model::kHydraulicCollectionCount);

  struct Location {
    Collection collection;
    qsizetype position;
  };
  // Every record carrying one UUID, in search order: by collection, then by position.
  using Locations = QVarLengthArray<Location, 1>;

  // The network must outlive the index.
  explicit HydraulicEntityIndex(const model::NetworkHydraulic& network) : network_(network) {}

  const model::NetworkHydraulic& network() const { return network_; }

  // The records of the eighteen collections that carry the UUID; empty when none does.
  Locations locate(const QUuid& uuid);
  // The position of the first record with the UUID in one collection, or -1.
  qsizetype position(Collection collection, const QUuid& uuid);

  // Which of the network's collections the list is, if it is one of them.
  template <class Record>
  std::optional<Collection> collectionOf(const QList<Record>& list) const;

  // Records were reordered or replaced: the next look-up rebuilds.
  void invalidate() { built_ = false; }
  // Records were only appended to the ends of collections since the last look-up or report.
  void indexAppended();
  // A record with the UUID was just removed from the list, and nothing else changed since the
  // last report. A list that is not one of the network's collections is ignored.
  template <class Record>
  void indexRemoved(const QList<Record>& list, const QUuid& uuid);
  void indexRemoved(Collection collection, const QUuid& uuid);

private:
  using Sizes = std::array<qsizetype, kCollectionCount>;

  Sizes currentSizes() const;
  void rebuild();
  void indexFrom(const Sizes& start);
  bool lastKeptItsPlace(Collection collection);
  bool resolve(const QUuid& uuid, Locations& locations) const;
  const Locations* current(const QUuid& uuid);

  const model::NetworkHydraulic& network_;
  QHash<QUuid, Locations> locations_;
  Sizes sizes_{};
  bool built_ = false;
};

// Calls f(collection, list) for each of the eighteen collections, in search order.
template <class F>
void forEachHydraulicCollection(const model::NetworkHydraulic& n, F&& f) {
  model::forEachHydraulicCollectionEntry([&](const auto& entry) { f(entry.id, n.*entry.member); });
}

// Calls f(list) with the one collection named; returns what f returns.
template <class F>
decltype(auto) withHydraulicCollection(const model::NetworkHydraulic& n, HydraulicEntityIndex::Collection c,
                                       F&& f) {
  return model::withHydraulicCollectionOf(n, c, std::forward<F>(f));
}

template <class Record>
void HydraulicEntityIndex::indexRemoved(const QList<Record>& list, const QUuid& uuid) {
  if (const auto collection = collectionOf(list)) {
    indexRemoved(*collection, uuid);
  }
}

template <class Record>
std::optional<HydraulicEntityIndex::Collection> HydraulicEntityIndex::collectionOf(
    const QList<Record>& list) const {
  std::optional<Collection> found;
  forEachHydraulicCollection(network_, [&](Collection c, const auto& candidate) {
    if constexpr (std::is_same_v<std::decay_t<decltype(candidate)>, QList<Record>>) {
      if (&candidate == &list) {
        found = c;
      }
    }
  });
  return found;
}

}  // namespace velto::app
