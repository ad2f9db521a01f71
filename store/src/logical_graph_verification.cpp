#include "logical_graph_verification.h"

#include "kept_objects.h"
#include "large_table_allocator.h"
#include "reference_index_verification.h"
#include "store_io.h"

#include <velto/store/model_record.h>
#include <velto/store/repository.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace velto::zofta {

namespace {

enum Kind : unsigned {
  Revision = 0,
  RawTree = 1,
  ModelTree = 2,
  ReferenceIndexTree = 3,
  RawValue = 4,
  ModelValue = 5,
  Referrers = 6,
};

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  const auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
  return static_cast<double>(ns.count()) / 1000000.0;
}

unsigned prefixNibble(const std::uint8_t* key, unsigned index) {
  const std::uint8_t byte = key[index / 2];
  return index % 2 == 0 ? byte >> 4 : byte & 0x0f;
}

// True when the first `count` nibbles (high nibble first) of `a` and `b` agree: whole bytes at
// once, as every child of every branch is checked.
bool leadingNibblesAgree(const std::uint8_t* a, const std::uint8_t* b, unsigned count) {
  const unsigned whole = count / 2;
  return std::memcmp(a, b, whole) == 0 && (count % 2 == 0 || (a[whole] >> 4) == (b[whole] >> 4));
}

// True when the nibbles of the 16-byte `prefix` from `from` on are all zero.
bool nibblesZeroFrom(const std::uint8_t* prefix, unsigned from) {
  if (from % 2 == 1 && (prefix[from / 2] & 0x0f) != 0) {
    return false;
  }
  for (unsigned byte = (from + 1) / 2; byte < 16; ++byte) {
    if (prefix[byte] != 0) {
      return false;
    }
  }
  return true;
}

// Hashes for the verifier's lookup tables: digests are uniform, so their first bytes will do.
struct VerifierDigestHash {
  std::size_t operator()(const Digest& digest) const noexcept {
    std::size_t value;
    std::memcpy(&value, digest.data(), sizeof value);
    return value;
  }
};
struct VerifierDigestKindHash {
  std::size_t operator()(const std::pair<Digest, unsigned>& key) const noexcept {
    return VerifierDigestHash{}(key.first) ^ (std::size_t{key.second} * 0x9E3779B97F4A7C15ull);
  }
};

// The verifier's own per-object state in one open-addressing table (no allocation per object):
// an object's marks and the summary of the first tree kind it was checked as. Summaries of
// further kinds of the same node, which only identical subtrees of two kinds of tree have, go to
// an overflow map.
class VerifierObjectTable {
public:
  // One cache line per slot: a probe that finds its entry touches no second line. The summary is
  // kept in its parts (a depth is below 32) so that the caller's bytes fit beside it.
  struct alignas(64) Entry {
    Digest digest{};
    // The object's bytes as the caller holds them for the whole verification, or null.
    const Bytes* held = nullptr;
    std::array<std::uint8_t, 16> summaryKey{};
    bool used = false;
    std::uint8_t marks = 0;
    std::uint8_t summaryKind = 0;  // 0: none yet
    bool summaryLeaf = false;
    std::uint8_t summaryDepth = 0;
    // The kinds this node is being summarised as, below itself on the walk's path: met again
    // under one of them, it is a cycle.
    std::uint8_t inProgress = 0;

    TreeSummary summary() const {
      TreeSummary s;
      s.key = summaryKey;
      s.leaf = summaryLeaf;
      s.depth = summaryDepth;
      return s;
    }
    void keep(const TreeSummary& s) {
      summaryKey = s.key;
      summaryLeaf = s.leaf;
      summaryDepth = static_cast<std::uint8_t>(s.depth);
    }
  };
  static_assert(sizeof(Entry) == 64);

  // `expectedObjects`: how many objects the caller expects the graph to hold; the table starts
  // large enough for them at under half load, so that it is not rebuilt on the way.
  explicit VerifierObjectTable(std::uint64_t expectedObjects) : slots_(initialSlotsFor(expectedObjects)) {}

  const Entry* find(const Digest& digest) const {
    const Entry& entry = slots_[slotOf(digest)];
    return entry.used ? &entry : nullptr;
  }
  Entry& insert(const Digest& digest) {
    Entry* entry = &slots_[slotOf(digest)];
    if (!entry->used) {
      if (2 * (used_ + 1) > slots_.size()) {
        grow();
        entry = &slots_[slotOf(digest)];
      }
      entry->used = true;
      entry->digest = digest;
      ++used_;
    }
    return *entry;
  }
  // Asks the processor for the digest's home slot ahead of a `find` or `insert`.
  void prefetch(const Digest& digest) const {
    __builtin_prefetch(&slots_[VerifierDigestHash{}(digest) & (slots_.size() - 1)]);
  }
  // Changes whenever the slots move (an `Entry&` taken before is then stale).
  std::uint64_t generation() const { return generation_; }

private:
  static constexpr std::size_t initialSlots = 1 << 14;
  static std::size_t initialSlotsFor(std::uint64_t expectedObjects) {
    // A bound on the first table (64 MiB): a wrong hint costs growth, not memory.
    constexpr std::size_t largestInitialSlots = std::size_t{1} << 20;
    std::size_t count = initialSlots;
    while (count < largestInitialSlots && count < 2 * (expectedObjects + 1)) {
      count *= 2;
    }
    return count;
  }
  std::size_t slotOf(const Digest& digest) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = VerifierDigestHash{}(digest)&mask;; slot = (slot + 1) & mask) {
      const Entry& entry = slots_[slot];
      if (!entry.used || sameDigest(entry.digest, digest)) {
        return slot;
      }
    }
  }
  void grow() {
    ++generation_;
    Slots old(slots_.size() * 2);
    old.swap(slots_);
    for (const Entry& entry : old) {
      if (entry.used) {
        slots_[slotOf(entry.digest)] = entry;
      }
    }
  }
  // On huge pages where the system gives them: the walk probes all over a table of megabytes.
  using Slots = std::vector<Entry, detail::LargeTableAllocator<Entry>>;
  Slots slots_;
  std::size_t used_ = 0;
  std::uint64_t generation_ = 0;
};

// Remembers recently loaded small objects: the walk and the per-revision checks read the same
// trie nodes again and again. Direct-mapped, so its memory stays bounded.
class CachingLoader {
public:
  explicit CachingLoader(const LogicalObjectLoader& loader) : loader_(loader), slots_(slotCount) {}

  Bytes operator()(const Digest& digest) {
    std::size_t index;
    std::memcpy(&index, digest.data(), sizeof index);
    Slot& slot = slots_[index % slotCount];
    if (slot.filled && slot.digest == digest) {
      return slot.bytes;
    }
    Bytes bytes = loader_(digest);
    if (bytes.size() <= maxCachedBytes) {
      slot.filled = true;
      slot.digest = digest;
      slot.bytes = bytes;
    }
    return bytes;
  }

private:
  static constexpr std::size_t slotCount = 16384;
  static constexpr std::size_t maxCachedBytes = 1024;
  struct Slot {
    bool filled = false;
    Digest digest{};
    Bytes bytes;
  };
  const LogicalObjectLoader& loader_;
  std::vector<Slot> slots_;
};

// The working state of one verification.
class LogicalGraphVerifier {
public:
  LogicalGraphVerifier(const LogicalObjectLoader& loader, const std::filesystem::path& scratch,
                       const ExternalVerificationMarks& marks, const LogicalObjectView& view,
                       const LogicalObjectPrefetch& prefetch, std::uint64_t expectedObjects,
                       const HeldObjectList& held)
      : callerView_(view),
        holds_(held && withoutCallerStorage(marks)),
        view_(holds_ ? LogicalObjectView([this](const Digest& digest) { return heldBytes(digest); }) : view),
        cache_(view_ ? nullptr : std::make_shared<CachingLoader>(loader)),
        loader_(view_ ? loader : LogicalObjectLoader([cache = cache_](const Digest& digest) {
                  return (*cache)(digest);
                }),
                view_,
                holds_ ? LogicalObjectPrefetch([this](const Digest& digest) { objects_.prefetch(digest); })
                       : prefetch),
        scratch_(scratch),
        marks_(marks),
        localOnly_(withoutCallerStorage(marks)),
        objects_(localOnly_ ? expectedObjects : 0) {
    if (holds_) {
      fileHeldObjects(held);
    }
  }

  void walk(const std::vector<Digest>& roots);
  void checkAncestry();
  LogicalGraphSummary summary() const;

private:
  static bool withoutCallerStorage(const ExternalVerificationMarks& marks) {
    return !marks.lookupMark && !marks.storeMark && !marks.lookupSummary && !marks.storeSummary;
  }
  const Bytes* heldBytes(const Digest& digest) const {
    if (const VerifierObjectTable::Entry* entry = objects_.find(digest); entry != nullptr && entry->held) {
      return entry->held;
    }
    return callerView_ ? callerView_(digest) : nullptr;
  }
  // The held objects' slots are asked for a few objects ahead, so that their misses overlap.
  void fileHeldObjects(const HeldObjectList& held) {
    constexpr std::size_t lookAhead = 16;
    std::array<std::pair<const Digest*, const Bytes*>, lookAhead> waiting{};
    std::size_t count = 0;
    held([&](const Digest& digest, const Bytes& bytes) {
      objects_.prefetch(digest);
      auto& slot = waiting[count++ % lookAhead];
      if (count > lookAhead) {
        objects_.insert(*slot.first).held = slot.second;
      }
      slot = {&digest, &bytes};
    });
    for (std::size_t i = count > lookAhead ? count - lookAhead : 0; i < count; ++i) {
      const auto& slot = waiting[i % lookAhead];
      objects_.insert(*slot.first).held = slot.second;
    }
  }

  std::optional<std::uint8_t> externalMark(const Digest& hash) const {
    if (marks_.lookupMark) {
      return marks_.lookupMark(hash);
    }
    return std::nullopt;
  }
  std::uint8_t currentMarks(const Digest& hash) const {
    if (const auto mark = externalMark(hash)) {
      return *mark;
    }
    const VerifierObjectTable::Entry* entry = objects_.find(hash);
    return entry == nullptr ? 0 : entry->marks;
  }
  void markVerified(const Digest& hash, unsigned kind) {
    const auto external = externalMark(hash);
    const auto bit = static_cast<std::uint8_t>(1u << kind);
    if (external && marks_.storeMark) {
      marks_.storeMark(hash, static_cast<std::uint8_t>(*external | bit));
    } else {
      VerifierObjectTable::Entry& entry = objects_.insert(hash);
      markedObjects_ += entry.marks == 0 ? 1 : 0;
      entry.marks = static_cast<std::uint8_t>(entry.marks | bit);
    }
  }
  bool done(const Digest& hash) const {
    const auto external = externalMark(hash);
    return (external && (*external & 0x80) != 0) || done_.contains(hash);
  }
  void markDone(const Digest& hash) {
    const auto external = externalMark(hash);
    if (external && marks_.storeMark) {
      marks_.storeMark(hash, static_cast<std::uint8_t>(*external | 0x80));
    } else {
      done_.insert(hash);
    }
  }
  bool trusted(const Digest& hash) const { return marks_.isTrustedObject && marks_.isTrustedObject(hash); }

  // A held object is three dependent reads (its entry, its bytes' place, its bytes): they are
  // asked for in stages, a few pops ahead of the walk, so that they overlap.
  void prefetchPending() const {
    const std::size_t size = pending_.size();
    if (size > 8) {
      objects_.prefetch(pending_[size - 9].first);
    }
    if (size > 4) {
      if (const VerifierObjectTable::Entry* entry = objects_.find(pending_[size - 5].first);
          entry != nullptr && entry->held != nullptr) {
        __builtin_prefetch(entry->held);
      }
    }
    if (size > 2) {
      if (const VerifierObjectTable::Entry* entry = objects_.find(pending_[size - 3].first);
          entry != nullptr && entry->held != nullptr) {
        prefetchObjectBytes(*entry->held);
      }
    }
  }
  // Likewise for a branch's children, all of them together.
  void prefetchHeldChildren(const std::array<Digest, 16>& children) const {
    std::array<const Bytes*, 16> held{};
    for (std::size_t slot = 0; slot < 16; ++slot) {
      if (const VerifierObjectTable::Entry* entry =
              isZero(children[slot]) ? nullptr : objects_.find(children[slot]);
          entry != nullptr && entry->held != nullptr) {
        held[slot] = entry->held;
        __builtin_prefetch(entry->held);
      }
    }
    for (const Bytes* bytes : held) {
      if (bytes != nullptr) {
        prefetchObjectBytes(*bytes);
      }
    }
  }
  void checkRevision(const Digest& hash);
  void checkValue(const Digest& hash, unsigned kind, const Bytes* held);
  TreeSummary summarize(const Digest& node, unsigned kind, unsigned minimumDepth);
  TreeSummary summarizeUnchecked(const Digest& node, unsigned kind, unsigned minimumDepth);
  TreeSummary summarizeLocal(const Digest& node, unsigned kind, unsigned minimumDepth);
  // `held`: the node's bytes when its entry holds them (not looked up again), or null.
  TreeSummary checkTreeNode(const Digest& node, unsigned kind, unsigned minimumDepth,
                            const Bytes* held = nullptr);
  TreeSummary trustedSummary(const Digest& node, unsigned kind, unsigned minimumDepth);
  void ancestryWalk(const Digest& start);

  const LogicalObjectView& callerView_;
  const bool holds_;
  // What `loader_` asks first: the held objects (then the caller's view), or the caller's view.
  const LogicalObjectView view_;
  std::shared_ptr<CachingLoader> cache_;
  LogicalObjectSource loader_;
  const std::filesystem::path& scratch_;
  const ExternalVerificationMarks& marks_;
  // No caller storage: every mark and summary is in `objects_`, so a node's entry is found once
  // per visit instead of once per question asked of it.
  const bool localOnly_;
  std::vector<std::pair<Digest, unsigned>> pending_;
  // Looked up once or more per object of the graph: hashed, not ordered.
  std::optional<TreeSummary> localSummary(const Digest& node, unsigned kind) const {
    if (const VerifierObjectTable::Entry* entry = objects_.find(node); entry != nullptr) {
      return keptSummary(*entry, kind);
    }
    return std::nullopt;
  }
  std::optional<TreeSummary> keptSummary(const VerifierObjectTable::Entry& entry, unsigned kind) const {
    if (entry.summaryKind == kind) {
      return entry.summary();
    }
    if (entry.summaryKind != 0) {
      const auto it = otherSummaries_.find({entry.digest, kind});
      if (it != otherSummaries_.end()) {
        return it->second;
      }
    }
    return std::nullopt;
  }
  void keepSummary(const Digest& node, unsigned kind, const TreeSummary& summary) {
    keepSummary(objects_.insert(node), kind, summary);
  }
  void markLocal(VerifierObjectTable::Entry& entry, unsigned kind) {
    markedObjects_ += entry.marks == 0 ? 1 : 0;
    entry.marks = static_cast<std::uint8_t>(entry.marks | (1u << kind));
  }
  void keepSummary(VerifierObjectTable::Entry& entry, unsigned kind, const TreeSummary& summary) {
    const Digest& node = entry.digest;
    if (entry.summaryKind == 0 || entry.summaryKind == kind) {
      summaryCount_ += entry.summaryKind == 0 ? 1 : 0;
      entry.summaryKind = static_cast<std::uint8_t>(kind);
      entry.keep(summary);
    } else if (otherSummaries_.insert_or_assign({node, kind}, summary).second) {
      ++summaryCount_;
    }
  }

  // Marks (`markedObjects_` of them hold one) and summaries of this verification.
  VerifierObjectTable objects_;
  std::unordered_map<std::pair<Digest, unsigned>, TreeSummary, VerifierDigestKindHash> otherSummaries_;
  std::uint64_t markedObjects_ = 0;
  std::uint64_t summaryCount_ = 0;
  // The trie nodes being summarised, root first: a node met again below itself is a cycle.
  std::vector<std::pair<Digest, unsigned>> inProgress_;
  std::set<Digest> phaseTwo_;
  std::unordered_set<Digest, VerifierDigestHash> done_;
  std::set<ModelState> verifiedStates_;
  std::uint64_t revisions_ = 0;
};

void LogicalGraphVerifier::walk(const std::vector<Digest>& roots) {
  for (const Digest& root : roots) {
    require(StorageErrorKind::Corruption, !isZero(root), "zero revision tip is invalid");
    pending_.emplace_back(root, Revision);
  }
  while (!pending_.empty()) {
    if (holds_) {
      prefetchPending();
    }
    const auto [hash, kind] = pending_.back();
    pending_.pop_back();
    if (isZero(hash)) {
      continue;
    }
    const bool tree = kind == RawTree || kind == ModelTree || kind == ReferenceIndexTree;
    const Bytes* held = nullptr;
    if (localOnly_ && !tree) {
      VerifierObjectTable::Entry& entry = objects_.insert(hash);
      if ((entry.marks & (1u << kind)) != 0) {
        continue;
      }
      markLocal(entry, kind);
      held = entry.held;
    } else {
      if ((currentMarks(hash) & (1u << kind)) != 0) {
        continue;
      }
      if (tree) {
        summarize(hash, kind, 0);
        continue;
      }
      markVerified(hash, kind);
    }
    if (kind == Revision) {
      checkRevision(hash);
    } else {
      checkValue(hash, kind, held);
    }
  }
}

void LogicalGraphVerifier::checkRevision(const Digest& hash) {
  const LoadedObject bytes = loader_(hash);
  if (bytes.size() <= 66 || bytes[0] != 'S') {
    throw StorageError(StorageErrorKind::Corruption, "invalid bundled revision " + toHex(hash));
  }
  const std::uint64_t parents = bytes[66];
  require(StorageErrorKind::Corruption, bytes[65] <= 1 && parents <= 2 && bytes.size() == 67 + 32 * parents,
          "invalid bundled revision metadata");
  const bool model = bytes[65] == 1;
  const Digest tree = readHash(bytes, 1);
  const Digest references = readHash(bytes, 33);
  require(StorageErrorKind::Corruption, model || isZero(references),
          "raw bundled revision has reference index");
  if (trusted(hash)) {
    if (model) {
      verifiedStates_.insert({tree, references});
    }
    done_.insert(hash);
    return;
  }
  if (!externalMark(hash)) {
    phaseTwo_.insert(hash);
  }
  pending_.emplace_back(tree, model ? ModelTree : RawTree);
  pending_.emplace_back(references, ReferenceIndexTree);
  for (std::uint64_t i = 0; i < parents; ++i) {
    const Digest parent = readHash(bytes, 67 + 32 * i);
    require(StorageErrorKind::Corruption, !isZero(parent), "zero parent in bundled revision");
    pending_.emplace_back(parent, Revision);
  }
  ++revisions_;
}

void LogicalGraphVerifier::checkValue(const Digest& hash, unsigned kind, const Bytes* held) {
  const LoadedObject bytes = held != nullptr ? LoadedObject(held) : loader_(hash);
  if (kind == Referrers) {
    decodeReferrers(bytes);
    return;
  }
  require(StorageErrorKind::Corruption, !bytes.empty() && bytes[0] == 'V', "invalid bundled model/raw value");
  if (kind == ModelValue) {
    // Every check of the record's decoding, without a copy of it.
    decodeModelRecordReferences(bytes.data() + 1, bytes.size() - 1);
  }
}

TreeSummary LogicalGraphVerifier::summarize(const Digest& node, unsigned kind, unsigned minimumDepth) {
  try {
    return summarizeUnchecked(node, kind, minimumDepth);
  } catch (...) {
    rethrowWithContext("tree " + toHex(node) + ": ");
  }
}

TreeSummary LogicalGraphVerifier::summarizeUnchecked(const Digest& node, unsigned kind,
                                                     unsigned minimumDepth) {
  constexpr const char* ordering = "invalid bundled compressed trie depth ordering";
  require(StorageErrorKind::Corruption, !isZero(node), "zero bundled tree node");
  if (localOnly_) {
    return summarizeLocal(node, kind, minimumDepth);
  }
  if (marks_.lookupSummary) {
    if (const auto stored = marks_.lookupSummary(node, kind - 1)) {
      require(StorageErrorKind::Corruption, stored->leaf || stored->depth >= minimumDepth, ordering);
      return *stored;
    }
  }
  if (const std::optional<TreeSummary> kept = localSummary(node, kind)) {
    require(StorageErrorKind::Corruption, kept->leaf || kept->depth >= minimumDepth, ordering);
    return *kept;
  }
  if (trusted(node)) {
    const TreeSummary s = trustedSummary(node, kind, minimumDepth);
    keepSummary(node, kind, s);
    markVerified(node, kind);
    return s;
  }
  const TreeSummary s = checkTreeNode(node, kind, minimumDepth);
  if (marks_.storeSummary && externalMark(node)) {
    marks_.storeSummary(node, kind - 1, s);
  } else {
    keepSummary(node, kind, s);
  }
  markVerified(node, kind);
  return s;
}

TreeSummary LogicalGraphVerifier::summarizeLocal(const Digest& node, unsigned kind, unsigned minimumDepth) {
  constexpr const char* ordering = "invalid bundled compressed trie depth ordering";
  VerifierObjectTable::Entry* entry = &objects_.insert(node);
  if (const std::optional<TreeSummary> kept = keptSummary(*entry, kind)) {
    require(StorageErrorKind::Corruption, kept->leaf || kept->depth >= minimumDepth, ordering);
    return *kept;
  }
  if (trusted(node)) {
    const TreeSummary s = trustedSummary(node, kind, minimumDepth);
    keepSummary(node, kind, s);
    markVerified(node, kind);
    return s;
  }
  const auto bit = static_cast<std::uint8_t>(1u << kind);
  require(StorageErrorKind::Corruption, (entry->inProgress & bit) == 0, "cyclic bundled trie");
  entry->inProgress = static_cast<std::uint8_t>(entry->inProgress | bit);
  const std::uint64_t generation = objects_.generation();
  const TreeSummary s = checkTreeNode(node, kind, minimumDepth, entry->held);
  // The children's entries may have moved the slots.
  if (objects_.generation() != generation) {
    entry = &objects_.insert(node);
  }
  entry->inProgress = static_cast<std::uint8_t>(entry->inProgress & ~bit);
  keepSummary(*entry, kind, s);
  markLocal(*entry, kind);
  return s;
}

// Checks the node's own bytes and, through `summarize`, its children; returns its summary.
TreeSummary LogicalGraphVerifier::checkTreeNode(const Digest& node, unsigned kind, unsigned minimumDepth,
                                                const Bytes* held) {
  constexpr const char* ordering = "invalid bundled compressed trie depth ordering";
  // Without caller storage the node's entry keeps its own in-progress mark.
  if (!localOnly_) {
    require(StorageErrorKind::Corruption,
            std::find(inProgress_.begin(), inProgress_.end(), std::pair{node, kind}) == inProgress_.end(),
            "cyclic bundled trie");
    inProgress_.emplace_back(node, kind);
  }
  const LoadedObject bytes = held != nullptr ? LoadedObject(held) : loader_(node);
  require(StorageErrorKind::Corruption, !bytes.empty(), "invalid bundled tree node");
  TreeSummary s;
  if (bytes[0] == 'L') {
    require(StorageErrorKind::Corruption, bytes.size() == 49, "invalid bundled leaf");
    std::memcpy(s.key.data(), bytes.data() + 1, 16);
    s.leaf = true;
    const Digest value = readHash(bytes, 17);
    require(StorageErrorKind::Corruption, !isZero(value), "bundled leaf contains zero value hash");
    pending_.emplace_back(value, kind == RawTree ? RawValue : kind == ModelTree ? ModelValue : Referrers);
  } else if (bytes[0] == 'B') {
    require(StorageErrorKind::Corruption, bytes.size() == 530 && bytes[1] <= 31,
            "invalid bundled tree branch");
    const unsigned depth = bytes[1];
    require(StorageErrorKind::Corruption, depth >= minimumDepth, ordering);
    const std::uint8_t* prefix = bytes.data() + 2;
    require(StorageErrorKind::Corruption, nibblesZeroFrom(prefix, depth), "noncanonical bundled trie prefix");
    // The size is checked: the children are read in place. Their entries and places are asked
    // for together, so that their reads overlap (the held objects' places are their entries).
    std::array<Digest, 16> childHashes;
    std::memcpy(childHashes.data(), bytes.data() + 18, 16 * 32);
    for (const Digest& child : childHashes) {
      if (localOnly_) {
        objects_.prefetch(child);
      }
      if (!holds_) {
        loader_.prefetch(child);
      }
    }
    if (holds_) {
      prefetchHeldChildren(childHashes);
    }
    unsigned children = 0;
    for (unsigned slot = 0; slot < 16; ++slot) {
      const Digest& child = childHashes[slot];
      if (isZero(child)) {
        continue;
      }
      const TreeSummary c = summarize(child, kind, depth + 1);
      require(StorageErrorKind::Corruption, c.leaf || depth < c.depth, ordering);
      require(StorageErrorKind::Corruption, leadingNibblesAgree(c.key.data(), prefix, depth),
              "bundled trie child violates compressed prefix");
      require(StorageErrorKind::Corruption, prefixNibble(c.key.data(), depth) == slot,
              "bundled trie child occupies wrong slot");
      if (children++ == 0) {
        s.key = c.key;
      }
    }
    require(StorageErrorKind::Corruption, children > 1, "invalid bundled branch child count");
    s.depth = depth;
  } else {
    throw StorageError(StorageErrorKind::Corruption, "invalid bundled tree tag");
  }
  if (!localOnly_) {
    inProgress_.pop_back();
  }
  return s;
}

TreeSummary LogicalGraphVerifier::trustedSummary(const Digest& node, unsigned kind, unsigned minimumDepth) {
  constexpr const char* notNode = "referenced local object is not a tree node";
  const auto checkNode = [&](const Bytes& bytes) {
    const bool leaf = bytes.size() == 49 && bytes[0] == 'L';
    const bool branch = bytes.size() == 530 && bytes[0] == 'B' && bytes[1] < 32;
    require(StorageErrorKind::Corruption, leaf || branch, notNode);
    return leaf;
  };
  LoadedObject bytes = loader_(node);
  TreeSummary s;
  if (checkNode(bytes)) {
    std::memcpy(s.key.data(), bytes.data() + 1, 16);
    s.leaf = true;
  } else {
    require(StorageErrorKind::Corruption, bytes[1] >= minimumDepth,
            "invalid bundled compressed trie depth ordering");
    std::memcpy(s.key.data(), bytes.data() + 2, 16);
    s.depth = bytes[1];
  }
  if (kind == RawTree) {
    while (bytes[0] == 'B') {
      std::optional<Digest> first;
      for (std::uint64_t slot = 0; slot < 16 && !first; ++slot) {
        const Digest child = readHash(bytes, 18 + 32 * slot);
        if (!isZero(child)) {
          first = child;
        }
      }
      require(StorageErrorKind::Corruption, first.has_value(), "referenced local branch is empty");
      bytes = loader_(*first);
      checkNode(bytes);
    }
    const LoadedObject value = loader_(readHash(bytes, 17));
    require(StorageErrorKind::Corruption, !value.empty() && value[0] == 'V',
            "referenced local subtree is not a raw value tree");
  }
  return s;
}

void LogicalGraphVerifier::ancestryWalk(const Digest& start) {
  std::vector<std::pair<Digest, bool>> stack{{start, false}};
  std::set<Digest> onPath;
  while (!stack.empty()) {
    auto& [hash, expanded] = stack.back();
    const Digest h = hash;
    if (done(h)) {
      stack.pop_back();
      continue;
    }
    if (expanded) {
      verifyRevisionReferences(h, loader_, verifiedStates_, scratch_,
                               [this](const Digest& d) { markDone(d); });
      onPath.erase(h);
      stack.pop_back();
      continue;
    }
    require(StorageErrorKind::Corruption, onPath.insert(h).second, "cyclic bundled revision ancestry");
    expanded = true;
    const LoadedObject bytes = loader_(h);
    const std::uint64_t parents = bytes.size() > 66 ? bytes[66] : 0;
    for (std::uint64_t i = 0; i < parents; ++i) {
      const Digest parent = readHash(bytes, 67 + 32 * i);
      if (!done(parent)) {
        stack.emplace_back(parent, false);
      }
    }
  }
}

void LogicalGraphVerifier::checkAncestry() {
  for (const Digest& revision : phaseTwo_) {
    ancestryWalk(revision);
  }
  if (marks_.forEachMarkedRevision) {
    marks_.forEachMarkedRevision([this](const Digest& revision) { ancestryWalk(revision); });
  }
}

LogicalGraphSummary LogicalGraphVerifier::summary() const {
  LogicalGraphSummary s;
  s.objects = markedObjects_ + (marks_.markedObjectCount ? marks_.markedObjectCount() : 0);
  s.revisions = revisions_;
  s.treeNodes = summaryCount_ + (marks_.summaryCount ? marks_.summaryCount() : 0);
  s.modelStates = verifiedStates_.size();
  return s;
}

}  // namespace

LogicalGraphSummary verifyLogicalGraph(const std::vector<Digest>& roots, const LogicalObjectLoader& loader,
                                       const std::filesystem::path& scratchDirectory,
                                       const ExternalVerificationMarks& marks,
                                       LogicalVerificationProfile* profile, const LogicalObjectView& view,
                                       const LogicalObjectPrefetch& prefetch, std::uint64_t expectedObjects,
                                       const HeldObjectList& held) {
  LogicalGraphVerifier verifier(loader, scratchDirectory, marks, view, prefetch, expectedObjects, held);
  const auto start = std::chrono::steady_clock::now();
  verifier.walk(roots);
  const auto walked = std::chrono::steady_clock::now();
  if (profile != nullptr) {
    profile->traversalMilliseconds = millisecondsSince(start);
  }
  verifier.checkAncestry();
  if (profile != nullptr) {
    profile->revisionCheckMilliseconds = millisecondsSince(walked);
  }
  return verifier.summary();
}

Bytes logicalRevisionRecord(const RevisionRecord& record) {
  Bytes out;
  out.reserve(67 + 32 * record.parents.size());
  out.push_back('S');
  out.insert(out.end(), record.root.begin(), record.root.end());
  out.insert(out.end(), record.referencesRoot.begin(), record.referencesRoot.end());
  out.push_back(record.modelIndexed ? 1 : 0);
  out.push_back(static_cast<std::uint8_t>(record.parents.size()));
  for (const RevisionParent& parent : record.parents) {
    out.insert(out.end(), parent.recordHash.begin(), parent.recordHash.end());
  }
  return out;
}

void rethrowWithContext(const std::string& prefix) {
  try {
    throw;
  } catch (const LocalStorageFailure& failure) {
    throw LocalStorageFailure(failure.kind(), prefix + failure.what());
  } catch (const StorageError& error) {
    throw StorageError(error.kind(), prefix + error.what(), error.systemError());
  } catch (const std::exception& error) {
    throw StorageError(StorageErrorKind::Internal, prefix + error.what());
  }
}

}  // namespace velto::zofta
