#include "logical_graph_verification.h"

#include "kept_objects.h"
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
  struct Entry {
    Digest digest{};
    bool used = false;
    std::uint8_t marks = 0;
    std::uint8_t summaryKind = 0;  // 0: none yet
    TreeSummary summary;
  };

  VerifierObjectTable() : slots_(initialSlots) {}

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
    std::vector<Entry> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Entry& entry : old) {
      if (entry.used) {
        slots_[slotOf(entry.digest)] = entry;
      }
    }
  }
  std::vector<Entry> slots_;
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
                       const LogicalObjectPrefetch& prefetch)
      : cache_(view ? nullptr : std::make_shared<CachingLoader>(loader)),
        loader_(view ? loader : LogicalObjectLoader([cache = cache_](const Digest& digest) {
                  return (*cache)(digest);
                }),
                view, prefetch),
        scratch_(scratch),
        marks_(marks),
        localOnly_(!marks.lookupMark && !marks.storeMark && !marks.lookupSummary && !marks.storeSummary) {}

  void walk(const std::vector<Digest>& roots);
  void checkAncestry();
  LogicalGraphSummary summary() const;

private:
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

  void checkRevision(const Digest& hash);
  void checkValue(const Digest& hash, unsigned kind);
  TreeSummary summarize(const Digest& node, unsigned kind, unsigned minimumDepth);
  TreeSummary summarizeUnchecked(const Digest& node, unsigned kind, unsigned minimumDepth);
  TreeSummary summarizeLocal(const Digest& node, unsigned kind, unsigned minimumDepth);
  TreeSummary checkTreeNode(const Digest& node, unsigned kind, unsigned minimumDepth);
  TreeSummary trustedSummary(const Digest& node, unsigned kind, unsigned minimumDepth);
  void ancestryWalk(const Digest& start);

  std::shared_ptr<CachingLoader> cache_;
  LogicalObjectSource loader_;
  const std::filesystem::path& scratch_;
  const ExternalVerificationMarks& marks_;
  // No caller storage: every mark and summary is in `objects_`, so a node's entry is found once
  // per visit instead of once per question asked of it.
  const bool localOnly_;
  std::vector<std::pair<Digest, unsigned>> pending_;
  // Looked up once or more per object of the graph: hashed, not ordered.
  const TreeSummary* localSummary(const Digest& node, unsigned kind) const {
    if (const VerifierObjectTable::Entry* entry = objects_.find(node); entry != nullptr) {
      if (entry->summaryKind == kind) {
        return &entry->summary;
      }
      if (entry->summaryKind != 0) {
        const auto it = otherSummaries_.find({node, kind});
        return it == otherSummaries_.end() ? nullptr : &it->second;
      }
    }
    return nullptr;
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
      entry.summary = summary;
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
    const auto [hash, kind] = pending_.back();
    pending_.pop_back();
    if (isZero(hash)) {
      continue;
    }
    const bool tree = kind == RawTree || kind == ModelTree || kind == ReferenceIndexTree;
    if (localOnly_ && !tree) {
      VerifierObjectTable::Entry& entry = objects_.insert(hash);
      if ((entry.marks & (1u << kind)) != 0) {
        continue;
      }
      markLocal(entry, kind);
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
      checkValue(hash, kind);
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

void LogicalGraphVerifier::checkValue(const Digest& hash, unsigned kind) {
  const LoadedObject bytes = loader_(hash);
  if (kind == Referrers) {
    decodeReferrers(bytes);
    return;
  }
  require(StorageErrorKind::Corruption, !bytes.empty() && bytes[0] == 'V', "invalid bundled model/raw value");
  if (kind == ModelValue) {
    decodeModelRecord(Bytes(bytes.bytes().begin() + 1, bytes.bytes().end()));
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
  if (const TreeSummary* kept = localSummary(node, kind)) {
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
  const TreeSummary* kept = nullptr;
  if (entry->summaryKind == kind) {
    kept = &entry->summary;
  } else if (entry->summaryKind != 0) {
    const auto it = otherSummaries_.find({node, kind});
    kept = it == otherSummaries_.end() ? nullptr : &it->second;
  }
  if (kept != nullptr) {
    require(StorageErrorKind::Corruption, kept->leaf || kept->depth >= minimumDepth, ordering);
    return *kept;
  }
  if (trusted(node)) {
    const TreeSummary s = trustedSummary(node, kind, minimumDepth);
    keepSummary(node, kind, s);
    markVerified(node, kind);
    return s;
  }
  const std::uint64_t generation = objects_.generation();
  const TreeSummary s = checkTreeNode(node, kind, minimumDepth);
  // The children's entries may have moved the slots.
  if (objects_.generation() != generation) {
    entry = &objects_.insert(node);
  }
  keepSummary(*entry, kind, s);
  markLocal(*entry, kind);
  return s;
}

// Checks the node's own bytes and, through `summarize`, its children; returns its summary.
TreeSummary LogicalGraphVerifier::checkTreeNode(const Digest& node, unsigned kind, unsigned minimumDepth) {
  constexpr const char* ordering = "invalid bundled compressed trie depth ordering";
  require(StorageErrorKind::Corruption,
          std::find(inProgress_.begin(), inProgress_.end(), std::pair{node, kind}) == inProgress_.end(),
          "cyclic bundled trie");
  inProgress_.emplace_back(node, kind);
  const LoadedObject bytes = loader_(node);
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
    for (unsigned i = depth; i < 32; ++i) {
      require(StorageErrorKind::Corruption, prefixNibble(prefix, i) == 0, "noncanonical bundled trie prefix");
    }
    // The children's entries and places are asked for together, so that their reads overlap.
    for (unsigned slot = 0; slot < 16; ++slot) {
      const Digest child = readHash(bytes, 18 + 32 * std::uint64_t{slot});
      if (localOnly_) {
        objects_.prefetch(child);
      }
      loader_.prefetch(child);
    }
    unsigned children = 0;
    for (unsigned slot = 0; slot < 16; ++slot) {
      const Digest child = readHash(bytes, 18 + 32 * std::uint64_t{slot});
      if (isZero(child)) {
        continue;
      }
      const TreeSummary c = summarize(child, kind, depth + 1);
      require(StorageErrorKind::Corruption, c.leaf || depth < c.depth, ordering);
      for (unsigned j = 0; j < depth; ++j) {
        require(StorageErrorKind::Corruption, prefixNibble(c.key.data(), j) == prefixNibble(prefix, j),
                "bundled trie child violates compressed prefix");
      }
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
  inProgress_.pop_back();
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
                                       const LogicalObjectPrefetch& prefetch) {
  LogicalGraphVerifier verifier(loader, scratchDirectory, marks, view, prefetch);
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
    throw StorageError(error.kind(), prefix + error.what());
  } catch (const std::exception& error) {
    throw StorageError(StorageErrorKind::Internal, prefix + error.what());
  }
}

}  // namespace velto::zofta
