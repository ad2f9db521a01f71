#include <velto/app/hydraulic_entity_index.h>

#include <algorithm>

namespace velto::app {

using namespace velto::model;

namespace {

// Where the record with the UUID now is, looking first at and below the stored position (where a
// removal moves it) and then above it; -1 when the list no longer holds it.
template <class Record>
qsizetype findNear(const QList<Record>& list, const QUuid& uuid, qsizetype stored) {
  const qsizetype start = std::min(stored, list.size() - 1);
  for (qsizetype p = start; p >= 0; --p) {
    if (list.at(p).uuid == uuid) {
      return p;
    }
  }
  for (qsizetype p = start + 1; p < list.size(); ++p) {
    if (list.at(p).uuid == uuid) {
      return p;
    }
  }
  return -1;
}

}  // namespace

HydraulicEntityIndex::Locations HydraulicEntityIndex::locate(const QUuid& uuid) {
  const Locations* found = current(uuid);
  return found != nullptr ? *found : Locations{};
}

qsizetype HydraulicEntityIndex::position(Collection collection, const QUuid& uuid) {
  if (uuid.isNull()) {
    return -1;
  }
  const Locations* found = current(uuid);
  if (found == nullptr) {
    return -1;
  }
  for (const Location& location : *found) {
    if (location.collection == collection) {
      return location.position;
    }
  }
  return -1;
}

void HydraulicEntityIndex::indexAppended() {
  if (!built_) {
    return;
  }
  const Sizes sizes = currentSizes();
  for (int c = 0; c < kCollectionCount; ++c) {
    if (sizes[c] < sizes_[c] || (sizes[c] > sizes_[c] && !lastKeptItsPlace(Collection(c)))) {
      built_ = false;  // something was removed after all
      return;
    }
  }
  indexFrom(sizes_);
}

void HydraulicEntityIndex::indexRemoved(Collection collection, const QUuid& uuid) {
  if (!built_) {
    return;
  }
  Sizes expected = sizes_;
  --expected[int(collection)];
  const auto it = locations_.find(uuid);
  if (currentSizes() != expected || it == locations_.end()) {
    built_ = false;  // changes went unreported
    return;
  }
  // Of several records with the UUID in the collection, which one went does not matter: their
  // positions are found again on the next look-up.
  Locations& locations = *it;
  const auto removed = std::find_if(locations.begin(), locations.end(), [&](const Location& location) {
    return location.collection == collection;
  });
  if (removed == locations.end()) {
    built_ = false;
    return;
  }
  locations.erase(removed);
  if (locations.isEmpty()) {
    locations_.erase(it);
  }
  sizes_ = expected;
}

HydraulicEntityIndex::Sizes HydraulicEntityIndex::currentSizes() const {
  Sizes sizes{};
  forEachHydraulicCollection(network_, [&](Collection c, const auto& list) { sizes[int(c)] = list.size(); });
  return sizes;
}

void HydraulicEntityIndex::rebuild() {
  locations_.clear();
  const Sizes sizes = currentSizes();
  qsizetype total = 0;
  for (const qsizetype size : sizes) {
    total += size;
  }
  locations_.reserve(total);
  indexFrom(Sizes{});
  built_ = true;
}

// Indexes the records from the given position of each collection on. A record's location goes
// after the locations of its UUID in the same or earlier collections, keeping search order.
void HydraulicEntityIndex::indexFrom(const Sizes& start) {
  forEachHydraulicCollection(network_, [&](Collection c, const auto& list) {
    for (qsizetype p = start[int(c)]; p < list.size(); ++p) {
      Locations& locations = locations_[list.at(p).uuid];
      qsizetype at = locations.size();
      while (at > 0 && locations.at(at - 1).collection > c) {
        --at;
      }
      locations.insert(at, Location{c, p});
    }
  });
  sizes_ = currentSizes();
}

// After an unreported removal anywhere in a collection that then grew, the former last position
// holds a record that was not there before.
bool HydraulicEntityIndex::lastKeptItsPlace(Collection collection) {
  const qsizetype last = sizes_[int(collection)] - 1;
  if (last < 0) {
    return true;
  }
  const QUuid uuid =
      withHydraulicCollection(network_, collection, [&](const auto& list) { return list.at(last).uuid; });
  const auto it = locations_.find(uuid);
  if (it == locations_.end() || !resolve(uuid, *it)) {
    return false;
  }
  return std::any_of(it->cbegin(), it->cend(), [&](const Location& location) {
    return location.collection == collection && location.position == last;
  });
}

// Brings the stored positions of one UUID up to date. Several records of one collection with the
// same UUID are found again by a scan of that collection, so that their order stays exact. False
// when a collection holds fewer such records than the index knows of.
bool HydraulicEntityIndex::resolve(const QUuid& uuid, Locations& locations) const {
  for (qsizetype first = 0; first < locations.size();) {
    const Collection collection = locations.at(first).collection;
    qsizetype end = first + 1;
    while (end < locations.size() && locations.at(end).collection == collection) {
      ++end;
    }
    const bool found = withHydraulicCollection(network_, collection, [&](const auto& list) {
      if (end - first == 1) {
        const qsizetype p = findNear(list, uuid, locations.at(first).position);
        locations[first].position = p;
        return p >= 0;
      }
      qsizetype next = first;
      for (qsizetype p = 0; p < list.size() && next < end; ++p) {
        if (list.at(p).uuid == uuid) {
          locations[next++].position = p;
        }
      }
      return next == end;
    });
    if (!found) {
      return false;
    }
    first = end;
  }
  return true;
}

// The UUID's locations after making sure that the index still describes the network: a collection
// size that no report explains, or a record that is no longer there, makes the index rebuild.
const HydraulicEntityIndex::Locations* HydraulicEntityIndex::current(const QUuid& uuid) {
  if (!built_ || currentSizes() != sizes_) {
    rebuild();
  }
  auto it = locations_.find(uuid);
  if (it != locations_.end() && !resolve(uuid, *it)) {
    rebuild();
    it = locations_.find(uuid);
    if (it != locations_.end() && !resolve(uuid, *it)) {
      return nullptr;  // cannot happen: a rebuilt index holds exactly the records
    }
  }
  return it != locations_.end() ? &*it : nullptr;
}

}  // namespace velto::app
