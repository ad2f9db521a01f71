/*
 * Checks that a revision's reference index, the second trie of its state, holds exactly the edges
 * that the records in the first trie give, and throws a Corruption error where it does not. An
 * edge is 32 bytes, target then referrer, so sorted edges fall into runs by target, the order in
 * which the index trie is walked. A state already in the verified set passes at once, one whose
 * base state is in the set has only its changed edges compared, and otherwise all edges are sorted
 * through scratch storage and merged with the index. A state joins the set only after its check
 * returns, because later incremental checks build on it.
 */
#include "reference_index_verification.h"

#include "kept_objects.h"
#include "sorted_reference_edges.h"
#include "store_io.h"

#include <velto/store/model_record.h>
#include <velto/store/repository.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <map>

namespace velto::zofta {

namespace {

using UuidKey = std::array<std::uint8_t, 16>;
using Edge = SortKey;
using EdgeCounts = std::map<Edge, std::int32_t>;

constexpr const char* edgeMismatch = "bundled reverse-reference index does not match model records";
constexpr const char* edgesMissing = "bundled reverse-reference index is missing model references";
constexpr const char* missingTarget = "bundled model reference target does not exist";

bool zeroKey(const UuidKey& key) {
  return std::all_of(key.begin(), key.end(), [](std::uint8_t b) { return b == 0; });
}

// The caller must already know that 16 bytes follow `offset`; nothing is tested here.
UuidKey keyAt(const Bytes& bytes, std::size_t offset) {
  UuidKey key;
  std::memcpy(key.data(), bytes.data() + offset, 16);
  return key;
}

// The high half of a byte comes first: a key that starts with 0xa7 gives 10 for index 0 and 7 for
// index 1. `index` must be below 32, which the caller ensures by masking with 31.
unsigned keyNibble(const UuidKey& key, unsigned index) {
  const std::uint8_t byte = key[index / 2];
  return index % 2 == 0 ? byte >> 4 : byte & 0x0f;
}

Edge makeEdge(const UuidKey& target, const UuidKey& referrer) {
  Edge edge;
  std::memcpy(edge.data(), target.data(), 16);
  std::memcpy(edge.data() + 16, referrer.data(), 16);
  return edge;
}

UuidKey edgeTarget(const Edge& edge) {
  UuidKey key;
  std::memcpy(key.data(), edge.data(), 16);
  return key;
}

// No edge is kept at a count of zero: a changed record that still refers to the same target adds
// -1 and then +1, and the edge vanishes. This is what lets the two maps be compared directly, with
// each remaining entry a real change. `delta` must not be zero itself, since a first entry is
// stored without that test.
void addEdge(EdgeCounts& counts, const Edge& edge, std::int32_t delta) {
  const auto [it, inserted] = counts.emplace(edge, delta);
  if (!inserted) {
    it->second += delta;
    if (it->second == 0) {
      counts.erase(it);
    }
  }
}

using LeafVisitor = std::function<void(const UuidKey&, const Digest&)>;

// Walks depth first with its own stack, so a deep trie does not use up the call stack. A zero root
// is an empty trie.
void forEachLeaf(const Digest& root, const LogicalObjectSource& loader, const LeafVisitor& visit) {
  if (isZero(root)) {
    return;
  }
  std::vector<Digest> stack{root};
  std::optional<UuidKey> previous;
  while (!stack.empty()) {
    const Digest hash = stack.back();
    stack.pop_back();
    const LoadedObject node = loader(hash);
    // A leaf is its letter, a 16-byte key and a 32-byte value hash, 49 bytes together. Whatever
    // does not match is taken for a branch, so a leaf cut short fails the size test below.
    if (!node.empty() && node[0] == 'L' && node.size() >= 49) {
      const UuidKey key = keyAt(node, 1);
      // Keys must rise strictly over the whole walk, not just within one branch. The merges in
      // `trieDifference` and `fullCheck` step through two sequences by key and would pair the
      // wrong entries otherwise.
      require(StorageErrorKind::Corruption, !previous || *previous < key,
              "bundled trie contains duplicate or unordered UUID");
      previous = key;
      visit(key, readHash(node, 17));
      continue;
    }
    require(StorageErrorKind::Corruption, node.size() >= 18 + 16 * 32, "truncated hash");
    // Read in place; the children's bytes are asked for together.
    std::array<Digest, 16> children;
    std::memcpy(children.data(), node.data() + 18, 16 * 32);
    loader.prefetchBytes(children);
    // The last hash pushed is the first one popped, so pushing from slot 15 down makes slot 0 come
    // first and keeps the keys ascending. A zero hash is an empty slot.
    for (int slot = 15; slot >= 0; --slot) {
      if (!isZero(children[slot])) {
        stack.push_back(children[slot]);
      }
    }
  }
}

// `forEachLeaf` with the leaves' values' bytes asked for ahead, sixty-four leaves at a time: each
// leaf is visited once those up to the end of its group are found. A fault met by the walk is
// raised after the leaves found before it are visited, as when each was visited where found.
void forEachLeafAhead(const Digest& root, const LogicalObjectSource& loader, const LeafVisitor& visit) {
  constexpr std::size_t group = 64;
  std::vector<std::pair<UuidKey, Digest>> leaves;
  std::vector<Digest> values;
  leaves.reserve(group);
  values.reserve(group);
  // Tells a fault raised by `visit` from one raised by the walk: when a visit throws, the line
  // that clears the flag is skipped.
  bool visiting = false;
  const auto flush = [&] {
    loader.prefetchBytes(values);
    visiting = true;
    for (const auto& [key, value] : leaves) {
      visit(key, value);
    }
    visiting = false;
    leaves.clear();
    values.clear();
  };
  std::exception_ptr fault;
  try {
    forEachLeaf(root, loader, [&](const UuidKey& key, const Digest& value) {
      leaves.emplace_back(key, value);
      values.push_back(value);
      if (leaves.size() == group) {
        flush();
      }
    });
  } catch (...) {
    // A visitor's own fault leaves at once. Its group has not been cleared, so the flush below
    // would visit the same leaves again.
    if (visiting) {
      throw;
    }
    fault = std::current_exception();
  }
  // Visits the group that never filled up: 150 leaves make two full groups and leave 22 for here.
  // After a fault in the walk this runs first, so an error in an earlier leaf is raised instead of
  // the later one.
  flush();
  if (fault) {
    std::rethrow_exception(fault);
  }
}

// Membership of keys in one trie. Keys asked in ascending order share the upper part of their
// paths, so the nodes of the last descent are kept and only the part below the first node that
// differs is loaded again (the same nodes a descent from the root would load).
class ReferenceTrieMembership {
public:
  ReferenceTrieMembership(const Digest& root, const LogicalObjectSource& loader)
      : root_(root), loader_(loader) {}

  // The descent looks only at the nibbles that the branches name in the low five bits of their
  // second byte, so reaching a leaf proves nothing until its whole key is compared. A zero hash on
  // the way means that the key is absent.
  bool contains(const UuidKey& key) {
    Digest node = root_;
    for (std::size_t level = 0; !isZero(node); ++level) {
      // Erasing from the first mismatch leaves exactly `level` entries, so the new node lands at
      // the index read below. Nodes left over from a longer descent may stay in the path, because
      // their hashes are compared again before they are used.
      if (level == path_.size() || !sameDigest(path_[level].first, node)) {
        path_.erase(path_.begin() + static_cast<std::ptrdiff_t>(level), path_.end());
        path_.emplace_back(node, loader_(node));
      }
      const LoadedObject& bytes = path_[level].second;
      if (!bytes.empty() && bytes[0] == 'L' && bytes.size() >= 49) {
        return std::memcmp(bytes.data() + 1, key.data(), 16) == 0;
      }
      require(StorageErrorKind::Corruption, bytes.size() >= 2, "truncated hash");
      // Child hashes start at byte 18, so nibble 3 reads the 32 bytes from 18 + 32 * 3 = 114.
      node = readHash(bytes, 18 + 32 * static_cast<std::uint64_t>(keyNibble(key, bytes[1] & 31)));
    }
    return false;
  }

private:
  Digest root_;
  // Held by reference, so the loader must outlive this object.
  const LogicalObjectSource& loader_;
  std::vector<std::pair<Digest, LoadedObject>> path_;
};

using DiffVisitor =
    std::function<void(const UuidKey&, const std::optional<Digest>&, const std::optional<Digest>&)>;

// Reports the keys whose value hashes differ, with an absent side given as nullopt. Equal hashes
// stand for equal subtries and are skipped without loading, so the work follows the size of the
// change and not that of the tries.
void trieDifference(const Digest& a, const Digest& b, const LogicalObjectSource& loader,
                    const DiffVisitor& visit) {
  if (sameDigest(a, b)) {
    return;
  }
  if (!isZero(a) && !isZero(b)) {
    const LoadedObject nodeA = loader(a);
    const LoadedObject nodeB = loader(b);
    // Two branches can be compared slot by slot only if the 17 bytes after the letter agree;
    // otherwise one slot number could cover different keys. A leaf against a branch, or two
    // branches with different headers, goes to the merge of leaves below.
    if (nodeA.size() == 530 && nodeB.size() == 530 && nodeA[0] == 'B' && nodeB[0] == 'B' &&
        std::memcmp(nodeA.data() + 1, nodeB.data() + 1, 17) == 0) {
      // Both sizes are checked: the children are read in place, and the bytes of those that
      // differ asked for together.
      std::array<Digest, 16> childrenA;
      std::array<Digest, 16> childrenB;
      std::memcpy(childrenA.data(), nodeA.data() + 18, 16 * 32);
      std::memcpy(childrenB.data(), nodeB.data() + 18, 16 * 32);
      std::array<Digest, 32> differing{};
      for (std::size_t slot = 0; slot < 16; ++slot) {
        if (!sameDigest(childrenA[slot], childrenB[slot])) {
          differing[2 * slot] = childrenA[slot];
          differing[2 * slot + 1] = childrenB[slot];
        }
      }
      loader.prefetchBytes(differing);
      for (std::size_t slot = 0; slot < 16; ++slot) {
        trieDifference(childrenA[slot], childrenB[slot], loader, visit);
      }
      return;
    }
  }
  // Both sides are read whole before the first visit, so a fault in either comes before any
  // difference of this subtrie is reported. A zero side gives an empty list, and the other side's
  // leaves all count as added or removed.
  std::vector<std::pair<UuidKey, Digest>> left;
  std::vector<std::pair<UuidKey, Digest>> right;
  forEachLeaf(a, loader, [&](const UuidKey& key, const Digest& value) { left.emplace_back(key, value); });
  forEachLeaf(b, loader, [&](const UuidKey& key, const Digest& value) { right.emplace_back(key, value); });
  std::size_t i = 0;
  std::size_t j = 0;
  // With left keys 1 and 3 and right keys 3 and 4, this reports 1 as removed, 3 only if its value
  // hash changed, and 4 as added.
  while (i < left.size() || j < right.size()) {
    if (j == right.size() || (i < left.size() && left[i].first < right[j].first)) {
      visit(left[i].first, left[i].second, std::nullopt);
      ++i;
    } else if (i == left.size() || right[j].first < left[i].first) {
      visit(right[j].first, std::nullopt, right[j].second);
      ++j;
    } else {
      if (left[i].second != right[j].second) {
        visit(left[i].first, left[i].second, right[j].second);
      }
      ++i;
      ++j;
    }
  }
}

// `canonical` is false only for the base's records in `incrementalCheck`: the base is a verified
// state, so they passed this test when they were new.
std::vector<ModelKey> recordReferences(const Digest& value, bool canonical,
                                       const LogicalObjectSource& loader) {
  if (isZero(value)) {
    return {};
  }
  const LoadedObject loaded = loader(value);
  require(StorageErrorKind::Corruption, !loaded.empty() && loaded[0] == 'V', "invalid bundled model value");
  // Read in place: the payload is not needed here.
  std::vector<ModelKey> references = decodeModelRecordReferences(loaded.data() + 1, loaded.size() - 1);
  if (canonical) {
    // A decoded record encodes to the bytes it came from exactly when its references are in
    // strictly ascending order (the encoding sorts them and drops repeats; every other field is
    // read back as it was written).
    require(
        StorageErrorKind::Corruption,
        std::adjacent_find(references.begin(), references.end(),
                           [](const ModelKey& a, const ModelKey& b) { return !(a < b); }) == references.end(),
        "noncanonical bundled model references");
  }
  return references;
}

void checkReference(const UuidKey& target, const UuidKey& referrer) {
  require(StorageErrorKind::Corruption, !zeroKey(target) && target != referrer,
          "invalid bundled model UUID reference");
}

struct ReferenceTrieChange {
  UuidKey key;
  std::optional<Digest> before;
  std::optional<Digest> after;
};

// The differences of two tries, then `use` of each in order, their values' bytes asked for all
// together first. A fault met by the difference after some of them is raised once they are used,
// as when each was used where it was met.
void forEachTrieChange(const Digest& a, const Digest& b, const LogicalObjectSource& loader,
                       const std::function<void(const ReferenceTrieChange&)>& use) {
  std::vector<ReferenceTrieChange> changes;
  std::exception_ptr fault;
  try {
    trieDifference(
        a, b, loader,
        [&](const UuidKey& key, const std::optional<Digest>& before, const std::optional<Digest>& after) {
          changes.push_back({key, before, after});
        });
  } catch (...) {
    fault = std::current_exception();
  }
  std::vector<Digest> values;
  values.reserve(2 * changes.size());
  for (const ReferenceTrieChange& change : changes) {
    values.push_back(change.before.value_or(Digest{}));
    values.push_back(change.after.value_or(Digest{}));
  }
  loader.prefetchBytes(values);
  for (const ReferenceTrieChange& change : changes) {
    use(change);
  }
  // If `use` throws, this is not reached and its error wins, as it belongs to a change found
  // before the fault.
  if (fault) {
    std::rethrow_exception(fault);
  }
}

// Relies on `base` being proven: if its index was exact, the next one is exact when both tries
// changed by the same edges. The old side counts -1 and the new side +1, so a record going from
// targets A and B to B and C leaves A at -1 and C at +1. That says nothing about whether a target
// has a record, so added targets and removed records are looked up afterwards.
void incrementalCheck(const ModelState& base, const ModelState& next, const LogicalObjectSource& loader) {
  EdgeCounts fromRecords;
  std::vector<UuidKey> removed;
  forEachTrieChange(base.first, next.first, loader, [&](const ReferenceTrieChange& change) {
    const UuidKey& key = change.key;
    const std::optional<Digest>& before = change.before;
    const std::optional<Digest>& after = change.after;
    require(StorageErrorKind::Corruption, !zeroKey(key), "bundled model tree contains zero UUID");
    if (before) {
      if (!after) {
        // Records that did not change may still refer to this key, and this walk does not see
        // them; the last loop looks for them through the index.
        removed.push_back(key);
      }
      for (const ModelKey& target : recordReferences(*before, false, loader)) {
        addEdge(fromRecords, makeEdge(target, key), -1);
      }
    }
    if (after) {
      for (const ModelKey& target : recordReferences(*after, true, loader)) {
        checkReference(target, key);
        addEdge(fromRecords, makeEdge(target, key), +1);
      }
    }
  });
  EdgeCounts fromIndex;
  forEachTrieChange(base.second, next.second, loader, [&](const ReferenceTrieChange& change) {
    const UuidKey& target = change.key;
    const std::optional<Digest>& before = change.before;
    const std::optional<Digest>& after = change.after;
    require(StorageErrorKind::Corruption, !zeroKey(target), "bundled incoming-reference target is zero");
    if (before) {
      for (const ModelKey& referrer : decodeReferrers(loader(*before))) {
        addEdge(fromIndex, makeEdge(target, referrer), -1);
      }
    }
    if (after) {
      for (const ModelKey& referrer : decodeReferrers(loader(*after))) {
        addEdge(fromIndex, makeEdge(target, referrer), +1);
      }
    }
  });
  if (fromRecords != fromIndex) {
    // If no record edge changed and the index only lost some, the index alone dropped them, which
    // has its own message.
    const bool onlyDropped =
        fromRecords.empty() && !fromIndex.empty() &&
        std::all_of(fromIndex.begin(), fromIndex.end(), [](const auto& e) { return e.second < 0; });
    throw StorageError(StorageErrorKind::Corruption, onlyDropped ? edgesMissing : edgeMismatch);
  }
  std::optional<UuidKey> lastTarget;
  ReferenceTrieMembership records(next.first, loader);
  for (const auto& [edge, count] : fromRecords) {
    // Only an added edge needs its target to exist; one that went away may have lost its target
    // too.
    if (count <= 0) {
      continue;
    }
    const UuidKey target = edgeTarget(edge);
    if (lastTarget != target) {
      require(StorageErrorKind::Corruption, records.contains(target), missingTarget);
      lastTarget = target;
    }
  }
  // The index now agrees with the records' edges, so an entry found under a removed key shows
  // references that remaining records still make to it.
  ReferenceTrieMembership referrers(next.second, loader);
  for (const UuidKey& key : removed) {
    require(StorageErrorKind::Corruption, !referrers.contains(key), missingTarget);
  }
}

// Merges two ordered streams: the records' edges out of the sorter, and the index's edges, target
// by target in trie order. `current` is the first record edge not yet matched. All appends must
// come before `finalize`, and all reads after it.
void fullCheck(const ModelState& state, const LogicalObjectSource& loader,
               const std::filesystem::path& scratch) {
  SortedReferenceEdges sorter(scratch);
  forEachLeafAhead(state.first, loader, [&](const UuidKey& key, const Digest& value) {
    require(StorageErrorKind::Corruption, !zeroKey(key), "bundled model tree contains zero UUID");
    for (const ModelKey& target : recordReferences(value, true, loader)) {
      checkReference(target, key);
      sorter.append(makeEdge(target, key));
    }
  });
  sorter.finalize();
  std::optional<Edge> current = sorter.next();
  std::optional<UuidKey> lastChecked;
  ReferenceTrieMembership records(state.first, loader);
  // Runs before an edge is compared, so a target without a record is reported as missing and not
  // as a mismatch. Edges of one target are neighbours, so one lookup serves the whole run.
  const auto targetCheck = [&] {
    if (current) {
      const UuidKey target = edgeTarget(*current);
      if (lastChecked != target) {
        require(StorageErrorKind::Corruption, records.contains(target), missingTarget);
        lastChecked = target;
      }
    }
  };
  forEachLeafAhead(state.second, loader, [&](const UuidKey& target, const Digest& value) {
    require(StorageErrorKind::Corruption, !zeroKey(target), "bundled incoming-reference target is zero");
    for (const ModelKey& referrer : decodeReferrers(loader(value))) {
      targetCheck();
      // If the records give referrers 1 and 2 for a target and the index lists 1 and 3, the second
      // step fails here. An empty `current` means that the index has an edge no record gives.
      require(StorageErrorKind::Corruption, current && *current == makeEdge(target, referrer), edgeMismatch);
      current = sorter.next();
    }
    // Once a target's list ends, the next record edge must belong to another target, or the index
    // lacks a referrer.
    require(StorageErrorKind::Corruption, !current || edgeTarget(*current) != target, edgeMismatch);
  });
  // An edge still waiting here was not reached by the index. Its target is looked up first, so a
  // missing record is reported ahead of a missing index entry.
  targetCheck();
  require(StorageErrorKind::Corruption, !current.has_value(), edgesMissing);
}

}  // namespace

void verifyRevisionReferences(const Digest& revision, const LogicalObjectSource& loader,
                              std::set<ModelState>& verifiedStates,
                              const std::filesystem::path& scratchDirectory,
                              const std::function<void(const Digest&)>& markDone) {
  try {
    const LoadedObject record = loader(revision);
    std::optional<ModelState> base;
    // Byte 66 counts the parents and their hashes follow from byte 67, so the third is read at 67
    // + 32 * 2 = 131.
    const std::uint64_t parents = record.size() > 66 ? record[66] : 0;
    for (std::uint64_t i = 0; i < parents; ++i) {
      const LoadedObject parent = loader(readHash(record, 67 + 32 * i));
      // The first parent with this flag set becomes the base, even if a later parent's state is
      // the one already verified.
      if (!base && parent.size() > 66 && parent[65] == 1) {
        base = ModelState{readHash(parent, 1), readHash(parent, 33)};
      }
    }
    if (record.size() <= 66 || record[65] == 0) {
      markDone(revision);
      return;
    }
    const ModelState state{readHash(record, 1), readHash(record, 33)};
    // Revisions with the same two roots share one proof.
    if (verifiedStates.contains(state)) {
      markDone(revision);
      return;
    }
    if (base && verifiedStates.contains(*base)) {
      incrementalCheck(*base, state, loader);
    } else {
      fullCheck(state, loader, scratchDirectory);
    }
    // Must follow the check: a state inserted sooner would serve as a base for later revisions
    // even if it failed.
    verifiedStates.insert(state);
    markDone(revision);
  } catch (...) {
    rethrowWithContext("model revision " + toHex(revision) + ": ");
  }
}

}  // namespace velto::zofta
