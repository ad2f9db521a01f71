#pragma once

// The engine behind `Repository`: its fields and the internal operations of the pack, the
// index, recovery and record trees. Nothing here locks; every call runs inside an operation
// that holds `mutex` and the repo.lock lock (`OperationLock`).

#include "kept_objects.h"
#include "large_table_allocator.h"
#include "node_cache.h"
#include "value_references.h"

#include <velto/store/repository.h>
#include <velto/store/revision_resolver.h>
#include <velto/store/storage_error.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace velto::zofta {

using TreeKey = std::array<std::uint8_t, 16>;

// A put (digest present) or delete (absent) of one key; batches are sorted by key, no repeats.
struct TreeUpdate {
  TreeKey key{};
  std::optional<Digest> hash;
};

struct PackLocation {
  std::uint64_t offset = 0;  // of the payload; never 0, so 0 marks an empty cache entry
  std::uint64_t length = 0;
};

// Holds an exclusive whole-file lock for its scope.
class ScopedFileLock {
public:
  explicit ScopedFileLock(int fd);
  ~ScopedFileLock();
  ScopedFileLock(const ScopedFileLock&) = delete;
  ScopedFileLock& operator=(const ScopedFileLock&) = delete;

private:
  int fd_;
};

namespace detail {

// A file as fstat shows it: identity, length and times.
struct PackFileStamp {
  std::int64_t size = -1;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  // The index only: the checksum field of its last entry (0 without entries).
  std::uint32_t lastChecksum = 0;
  friend bool operator==(const PackFileStamp&, const PackFileStamp&) = default;
};

struct PlannedTree;

class NativeStore {
public:
  // Opens (or creates) the repository; see `Repository::Repository`.
  explicit NativeStore(std::filesystem::path root);
  ~NativeStore();
  NativeStore(const NativeStore&) = delete;
  NativeStore& operator=(const NativeStore&) = delete;

  // Content pack and index.
  Digest store(const Bytes& bytes);
  Digest store(Bytes&& bytes) { return store(static_cast<const Bytes&>(bytes)); }
  // `store` of bytes whose SHA-256 the caller has just computed as `digest`.
  void storeHashed(const Bytes& bytes, const Digest& digest);
  void storeHashed(const std::uint8_t* bytes, std::size_t size, const Digest& digest);
  Bytes load(const Digest& digest);
  // `keep` false: not put in `objectCache` (tree nodes, which `nodeCache` keeps).
  Bytes load(const Digest& digest, bool keep);
  // `load`, but nothing for an object the index does not hold.
  std::optional<Bytes> loadIndexed(const Digest& digest, bool keep);
  // Writes the appends buffered since the last flush, then flushes the pack to disk and
  // appends the buffered index entries.
  void syncPack();
  // Writes the buffered appends without flushing them to disk.
  void flushPackBuffer();
  // Asks the disk to start on the pack bytes written so far (a hint; `syncPack` makes them durable).
  void startPackWriteback();
  // Reads the written objects among `digests` not held in memory yet in order of their pack
  // offsets, neighbours in one read, checks each against its digest and keeps it: tree nodes
  // (`nodes`) in `nodeCache`, other objects in `objectCache` (inside an operation). Objects it
  // cannot keep, or that do not check, are left to `load`, which reports them.
  void prefetch(const std::vector<Digest>& digests, bool nodes);
  // Reads the written objects among `digests` in order of their pack offsets, neighbours in one
  // read, and hands each that checks against its digest to `sink` (its bytes live until the next
  // read; the digest it is given is the element of `digests`). Returns the digests it did not
  // hand over (not written yet, not where the table points, or damaged), which `load` reads or
  // reports.
  using VerifiedObjectSink = std::function<void(const Digest&, const std::uint8_t*, std::uint64_t)>;
  // Pieces of the pack read whole, for an operation that reads most of the pack a part at a
  // time in several calls (a full export reads each level of its graph from all over the pack):
  // each piece is read once, and its objects are hashed where they lie. Bounded; objects past
  // the bound, or across two pieces, are read as without it.
  struct PackWindows {
    static constexpr std::uint64_t windowBytes = 1 << 20;
    static constexpr std::uint64_t budgetBytes = 64ull << 20;
    struct Window {
      std::unique_ptr<std::uint8_t[]> bytes;
      std::uint64_t length = 0;
    };
    // By piece number (the offset over `windowBytes`); a piece not read holds no bytes. A list, not
    // a map: every object handed over looks its piece up.
    std::vector<Window> windows;
    std::uint64_t heldBytes = 0;
  };
  // `ahead`, when given, is told each digest a few objects before `sink` gets it (to ask the
  // processor for what the sink will touch). With `windows`, the bytes handed over live as long
  // as they do.
  std::vector<Digest> readVerified(const std::vector<Digest>& digests, const VerifiedObjectSink& sink,
                                   const std::function<void(const Digest&)>& ahead = {},
                                   PackWindows* windows = nullptr);
  // `lookup` of many keys (sorted, no repeats) at once, reading each level's nodes in one
  // `prefetch`.
  std::vector<std::optional<Digest>> lookupMany(const Digest& root, const std::vector<TreeKey>& keys);
  // The pack as the revision resolver reads it: an indexed object, or nothing.
  ObjectReader objectReader();
  std::optional<PackLocation> indexLocation(const Digest& digest);
  bool containsIndex(const Digest& digest) { return indexLocation(digest).has_value(); }
  void indexEntry(const Digest& digest, std::uint64_t entryOffset);
  void indexEntry(const Digest& digest, std::uint64_t entryOffset, std::uint32_t fingerprint);
  // As above, with the entry's pack location known to the caller (no read of the entry).
  void indexEntry(const Digest& digest, std::uint64_t entryOffset, std::uint32_t fingerprint,
                  const PackLocation& location);
  // The table part of `indexEntry`: the slot value (fingerprint << 32 | ordinal) goes in, or
  // replaces the earlier entry of the same digest. The caller has set the ordinal's location and
  // reserved the table. Inline: the open inserts a million at a time.
  void insertSlot(std::uint64_t value, const Digest& digest) {
    const auto fingerprint = static_cast<std::uint32_t>(value >> 32);
    const std::size_t mask = indexSlots.size() - 1;
    for (std::size_t slot = fingerprint & mask;; slot = (slot + 1) & mask) {
      const std::uint64_t current = indexSlots[slot];
      if (current == 0) {
        indexSlots[slot] = value;
        ++indexCount;
        return;
      }
      if (static_cast<std::uint32_t>(current >> 32) == fingerprint && replaceSlot(slot, value, digest)) {
        return;
      }
    }
  }
  // Whether the slot's entry has the digest; if so the slot takes `value` instead.
  bool replaceSlot(std::size_t slot, std::uint64_t value, const Digest& digest);
  // Where the digest's payload lies if the first entry sharing its fingerprint is its own: found
  // without reading the sidecar, and only as good as the payload's hash check that must follow.
  std::optional<PackLocation> probableLocation(const Digest& digest) const;
  // Whether the table maps the digest to the sidecar entry `ordinal` (1-based), whose digest
  // the caller has read; no sidecar read.
  bool indexHoldsOrdinal(const Digest& digest, std::uint64_t ordinal) const;
  // Asks the processor for a digest's first slot ahead of its insertion (bulk indexing).
  void prefetchSlot(std::uint32_t fingerprint) const {
    if (!indexSlots.empty()) {
      __builtin_prefetch(indexSlots.data() + (fingerprint & (indexSlots.size() - 1)));
    }
  }
  void readIndexedEntry(std::uint64_t ordinal, std::uint8_t* out);
  Digest indexedHash(std::uint64_t ordinal);
  void reserveIndexEntries(std::uint64_t n);
  void clearIndex();
  static std::uint32_t indexFingerprint(const Digest& digest);

  // Recovery and verification.
  void refreshIndex();
  void rebuildIndex();
  void scanPackTail();
  std::uint64_t discardTornPackTail(std::uint64_t start, std::uint64_t end);
  void preserveDiscardedPackBytes(std::uint64_t start, std::uint64_t end);
  void verifyPackLocked();

  // Record trees.
  struct TreeNode {
    bool leaf = false;
    TreeKey key{};
    Digest hash{};
    std::uint8_t depth = 0;
    TreeKey prefix{};
    std::array<Digest, 16> children{};

    friend bool operator==(const TreeNode&, const TreeNode&) = default;
  };
  TreeNode readNode(const Digest& digest);
  void rememberNode(const Digest& digest, const std::uint8_t* encoded, std::size_t size);
  // The node's stored bytes from the cache, read, checked and cached first when absent.
  NodeView cachedNodeBytes(const Digest& digest);
  Digest storeNode(const TreeNode& node);
  // The node codec alone: `decodeNode` makes every check of `readNode` after the load.
  static TreeNode decodeNode(const Bytes& bytes);
  static TreeNode decodeNode(const std::uint8_t* bytes, std::size_t size);
  static Bytes encodeNode(const TreeNode& node);
  Digest buildTree(const std::vector<TreeUpdate>& updates, std::size_t begin, std::size_t end,
                   unsigned depth);
  Digest applyTree(const Digest& root, const std::vector<TreeUpdate>& updates, std::size_t begin,
                   std::size_t end, unsigned depth);

  // The nodes a tree update makes, planned before any is hashed: each new node in the order it is
  // to be stored (children before parents, as the update walks), its children that are new nodes
  // too by position in the plan. They are hashed in plan order, then stored in that order.
  struct TreeRef {
    Digest digest{};
    std::uint32_t planned = 0;  // 1-based position in the plan; 0: `digest` is the node
    bool empty() const { return planned == 0 && isZero(digest); }
  };
  struct PlannedNode {
    std::uint8_t* encoded = nullptr;  // `size` bytes; child digests of planned children are
    std::uint32_t size = 0;           // filled in when hashed
    std::array<std::uint32_t, 16> plannedChildren{};
    Digest digest{};
  };
  // The planned nodes, their encodings in blocks of the plan's that never move: a commit plans
  // tens of thousands, which one allocation each made costly to make and to free.
  class TreePlan {
  public:
    PlannedNode& add(std::size_t size) {
      if (used_ + size > blockBytes) {
        blocks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(blockBytes));
        used_ = 0;
      }
      PlannedNode& node = nodes_.emplace_back();
      node.encoded = blocks_.back().get() + used_;
      node.size = static_cast<std::uint32_t>(size);
      used_ += size;
      return node;
    }
    void reserve(std::size_t nodes) { nodes_.reserve(nodes); }
    std::size_t size() const { return nodes_.size(); }
    PlannedNode& operator[](std::size_t i) { return nodes_[i]; }
    const PlannedNode& operator[](std::size_t i) const { return nodes_[i]; }
    std::vector<PlannedNode>::const_iterator begin() const { return nodes_.begin(); }
    std::vector<PlannedNode>::const_iterator end() const { return nodes_.end(); }

  private:
    static constexpr std::size_t blockBytes = std::size_t{256} << 10;
    std::vector<PlannedNode> nodes_;
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
    std::size_t used_ = blockBytes;
  };
  TreeRef planLeaf(TreePlan& plan, const TreeKey& key, const Digest& hash);
  TreeRef planBranch(TreePlan& plan, std::uint8_t depth, const TreeKey& prefix,
                     const std::array<TreeRef, 16>& children);
  // A leaf already stored that a build may meet among its updates (as the same key and value):
  // it is referred to as it is, not planned and stored again.
  struct StoredLeaf {
    TreeKey key{};
    Digest hash{};
    Digest digest{};
  };
  TreeRef planBuild(TreePlan& plan, const std::vector<TreeUpdate>& updates, std::size_t begin,
                    std::size_t end, unsigned depth, const StoredLeaf* stored = nullptr);
  // What a plan's walk hands back besides the plan: each updated key's old leaf found (key and
  // value, in key order), and the nodes it replaces, to be forgotten in `nodeCache` when the plan
  // is stored. Without one, they are forgotten as the walk goes.
  struct PlanWalk {
    std::vector<TreeUpdate> replacedLeaves;
    std::vector<Digest> replacedNodes;
  };
  TreeRef planApply(TreePlan& plan, const Digest& root, const std::vector<TreeUpdate>& updates,
                    std::size_t begin, std::size_t end, unsigned depth, PlanWalk* walk = nullptr);
  // `planApply` but for forgetting the nodes it replaces in `nodeCache`; `rootKept` is set when
  // the result holds `root` below it (still in the tree, not replaced).
  TreeRef planApplyNode(TreePlan& plan, const Digest& root, const std::vector<TreeUpdate>& updates,
                        std::size_t begin, std::size_t end, unsigned depth, PlanWalk* walk, bool& rootKept);
  TreeRef planApplyAtLeaf(TreePlan& plan, const Digest& root, const TreeNode& node,
                          const std::vector<TreeUpdate>& updates, std::size_t begin, std::size_t end,
                          unsigned depth, PlanWalk* walk, bool& rootKept);
  TreeRef planApplyAtBranch(TreePlan& plan, const Digest& root, const TreeNode& node,
                            const std::vector<TreeUpdate>& updates, std::size_t begin, std::size_t end,
                            unsigned depth, PlanWalk* walk, bool& rootKept);
  void planSplitPath(TreePlan& plan, const Digest& root, const TreeNode& node,
                     const std::vector<TreeUpdate>& updates, std::size_t begin, std::size_t end, unsigned g,
                     PlanWalk* walk, std::array<TreeRef, 16>& children, bool& rootKept);
  // The branch's children with its runs of updates applied; false when none changed.
  bool planChildren(TreePlan& plan, const TreeNode& node, const std::vector<TreeUpdate>& updates,
                    std::size_t begin, std::size_t end, PlanWalk* walk, std::array<TreeRef, 16>& children);
  // Hashes and stores the planned nodes; returns the digest `top` stands for.
  Digest storePlan(TreePlan& plan, const TreeRef& top);
  // Plans an update of the tree at `root` without storing it, and hands back each updated key
  // found in the tree with its old value, in key order (the plan's walk reads them). The tree and
  // the node cache are left as they are until `storePlannedTree`.
  std::shared_ptr<PlannedTree> planTree(const Digest& root, const std::vector<TreeUpdate>& updates,
                                        std::vector<TreeUpdate>& replacedLeaves);
  Digest storePlannedTree(PlannedTree& tree);
  // Stores objects whose digests the caller has computed, in order, looking each one's index
  // slot up ahead of its check for a stored copy.
  void storeHashedBatch(const std::vector<Bytes>& objects, const std::vector<Digest>& digests);
  // Hashes the objects together and stores them so; returns their digests in order.
  std::vector<Digest> storeBatch(const std::vector<Bytes>& objects);
  std::optional<Digest> lookup(const Digest& root, const TreeKey& key);
  void listHashes(const Digest& root, std::vector<std::pair<TreeKey, Digest>>& out);
  void diffHashes(const Digest& older, const Digest& newer, std::vector<Difference>& out,
                  std::uint64_t limit);
  void diffWholeSubtree(const Digest& digest, bool added, std::vector<Difference>& out, std::uint64_t limit);
  void collectTreeDelta(const Digest& older, const Digest& newer, std::set<Digest>& out, std::uint64_t limit);

  // The objects a holder of the revision with record hash `base` lacks to hold `head`
  // (bounded by `limit` through `insertBundleObject`); `reachedBase` tells whether the walk from
  // `head` met `base`.
  std::set<Digest> collectDelta(const Digest& head, const Digest& base, std::uint64_t limit,
                                bool& reachedBase);

  // Open and maintenance.
  void prepareScratchDirectory();
  std::uint64_t removeStalePackGenerations();

  // Fields, as the handle owns them.
  std::filesystem::path rootDirectory;
  std::filesystem::path scratchPath;
  int repoLockFd = -1;
  int maintenanceLockFd = -1;
  std::string packGeneration;
  int packFd = -1;
  int indexFd = -1;
  std::mutex mutex;
  std::vector<std::uint64_t, LargeTableAllocator<std::uint64_t>> indexSlots;
  std::uint64_t indexCount = 0;
  // Each sidecar entry's payload offset and length, by ordinal - 1.
  std::vector<std::uint64_t, LargeTableAllocator<std::uint64_t>> ordinalOffsets;
  std::vector<std::uint32_t, LargeTableAllocator<std::uint32_t>> ordinalLengths;
  struct CachedLocation {
    Digest digest{};
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
  };
  std::vector<CachedLocation> locationCache;
  std::uint64_t packEnd = 0;
  std::uint64_t indexEnd = 0;
  bool compactionInterrupted = false;
  // Buffered appends could not be written: their offsets may be taken by other handles now.
  bool packWriteFailed = false;
  std::uint64_t recoveredTailBytes = 0;
  Bytes pendingIndexEntries;
  // Appends not yet written to the pack; they begin at `packEnd - pendingPack.size()`.
  Bytes pendingPack;
  // Set while a tree update stores its nodes: they go out in one write afterwards.
  bool batchedPackAppend = false;
  // Tree nodes as stored, kept between operations: objects are immutable under their digest, and
  // commits and loads read the upper levels of a tree once per key. They are dropped when the
  // pack or index on disk is no longer as the last operation left it (`validateReadCaches`), so
  // damage done to either in between is met by the next read from the file.
  struct DigestHash {
    std::size_t operator()(const Digest& digest) const noexcept {
      std::size_t value;
      std::memcpy(&value, digest.data(), sizeof value);
      return value;
    }
  };
  // 64 MiB: the trees of a network of 100,000 records (about 50 MiB with their cells).
  NodeCache nodeCache{64ull << 20};
  // What fstat said of the pack and the index when the last operation ended.
  std::optional<std::pair<PackFileStamp, PackFileStamp>> cacheStamp;
  std::optional<std::pair<PackFileStamp, PackFileStamp>> currentStamp();
  // Small payloads (records, revision records) read by operations, kept between them as the
  // tree nodes are and dropped with them; consulted only inside an operation, whose start has
  // checked the files.
  // An open-addressing table: a node-based map took two misses per look-up, and a load looks up
  // every record it reads.
  KeptObjects objectCache;
  std::uint64_t objectCacheBytes = 0;
  int operationDepth = 0;
  // The references of model values (by value digest) that operations wrote or read, kept between
  // them as the tree nodes are and dropped with them: a commit needs its changed keys' old
  // references, not their values. Consulted only inside an operation.
  // 262,144 values: a network of as many records.
  ValueReferences valueReferences{std::size_t{1} << 18};
  bool keptValueReferences(const Digest& value, std::vector<ModelKey>& out) const {
    return operationDepth > 0 && valueReferences.find(value, out);
  }
  void rememberValueReferences(const Digest& value, const std::vector<ModelKey>& references) {
    if (operationDepth > 0) {
      valueReferences.insert(value, references);
    }
  }
  // The kept references lie apart in a large table: a batch asks for them a few values ahead.
  void prefetchValueReferences(const Digest& value) const { valueReferences.prefetch(value); }
  // Empties the read caches and forgets the verified closures: the files may have changed.
  void dropReadCaches();
  // Frees the read caches' memory after a pass that read more than they hold; what the caches
  // said stays true, so the verified closures stay.
  void releaseReadCaches();
  // Revision records (by record hash) whose whole reachable graph this handle has read, checked
  // against the digests and verified as a well-formed history since the pack and index were
  // last seen to change; dropped with the read caches.
  std::unordered_set<Digest, DigestHash> verifiedClosures;
  // Adds `closures` to `verifiedClosures` if the pack and index still show `before`, the stamp
  // taken before the verification read them: damage done meanwhile leaves them unmarked.
  void markVerifiedClosures(const std::vector<Digest>& closures,
                            const std::optional<std::pair<PackFileStamp, PackFileStamp>>& before);
  void rememberObject(const Digest& digest, const Bytes& bytes);
  // Empties `nodeCache` and `objectCache` unless the pack and index have the identity, length and change
  // times recorded by `recordCacheStamp` (and the index its last entry's checksum).
  void validateReadCaches();
  void recordCacheStamp() noexcept;
  // Sets the modification time of the file `stamp` describes to one before the kernel's and
  // updates `stamp`; false when the file's times cannot be set or kept so.
  static bool markFileTimes(int fd, PackFileStamp& stamp);
  // The pack and the index as `markFileTimes` last left them.
  std::array<std::optional<PackFileStamp>, 2> markedStamps;

  // Branch heads answered by `Repository::optionalHead` (by project and name), each with the files
  // its answer came from (the heads directory, the branch record, the bindings of the HEAD and
  // of its parents) as lstat showed them and the pack and index as the read found them. A head
  // is answered again without the repository's locks while every one of them shows the same; it
  // is kept only once they have all been still for longer than a clock tick.
  struct CachedHead {
    std::vector<std::filesystem::path> sources;
    std::vector<PackFileStamp> stamps;
    std::pair<PackFileStamp, PackFileStamp> packStamp;
    std::optional<RevisionId> head;
  };
  std::mutex headCacheMutex;
  std::unordered_map<std::string, CachedHead> headCache;
  // The kept answer for `key` if its files still show their stamps; the caller holds nothing.
  std::optional<std::optional<RevisionId>> cachedHead(const std::string& key);
  // Keeps `head` read from `sources` while the pack and index showed `packStamp` (taken before
  // the read, under the locks the caller holds).
  void rememberHead(const std::string& key, std::vector<std::filesystem::path> sources,
                    const std::optional<std::pair<PackFileStamp, PackFileStamp>>& packStamp,
                    const std::optional<RevisionId>& head);

  // Verified payloads of the running operation while an `ObjectReuse` scope is open: a pass
  // of the operation that reads an object again neither reads nor hashes it again. Bounded; what
  // does not fit is read from the pack as before.
  KeptObjects reusedObjects;
  std::uint64_t reusedBytes = 0;
  // What an operation keeps in memory: the payloads it reuses, or the objects of a bundle it
  // imports. Enough for a bundle of some tens of MiB with the tables' own overhead.
  std::uint64_t reuseBudget = 96ull << 20;
  int reuseScopes = 0;
  // Returns the kept entry (kept before or now), or null when it does not fit.
  const KeptObjects::Entry* keepForReuse(const Digest& digest, const std::uint8_t* data,
                                         std::uint64_t length);
  // The payload kept by the open `ObjectReuse` scope, or null.
  const Bytes* reusedObject(const Digest& digest) const {
    const auto* kept = reusedEntry(digest);
    return kept == nullptr ? nullptr : &kept->second;
  }
  const KeptObjects::Entry* reusedEntry(const Digest& digest) const {
    return reuseScopes == 0 ? nullptr : reusedObjects.find(digest);
  }

private:
  void open();
  void closeDescriptors() noexcept;
  std::optional<Digest> validRecordAt(std::uint64_t offset, std::uint64_t packSize);
};

// The public operations' convention: the handle's mutex, then repo.lock, then (for operations
// on objects) an index refresh. Released in reverse order, also on a throw.
class OperationLock {
public:
  OperationLock(NativeStore& store, bool refresh);
  // Writes the operation's buffered appends before the locks go, so that no other handle can
  // append where they belong.
  ~OperationLock();
  OperationLock(const OperationLock&) = delete;
  OperationLock& operator=(const OperationLock&) = delete;

private:
  NativeStore& store_;
  std::lock_guard<std::mutex> guard_;
  ScopedFileLock fileLock_;
};

// Keeps the payloads read by an operation for its later passes until the scope ends.
class ObjectReuse {
public:
  explicit ObjectReuse(NativeStore& store) : store_(store) { ++store_.reuseScopes; }
  ~ObjectReuse() {
    if (--store_.reuseScopes == 0) {
      store_.reusedObjects.clear();
      store_.reusedBytes = 0;
    }
  }
  ObjectReuse(const ObjectReuse&) = delete;
  ObjectReuse& operator=(const ObjectReuse&) = delete;

private:
  NativeStore& store_;
};

// A tree update planned and not stored yet.
struct PlannedTree {
  NativeStore::TreePlan plan;
  NativeStore::TreeRef top;
  std::vector<Digest> replacedNodes;
};

// Access to a handle's engine for the store's own layers and its tests.
struct RepositoryAccess {
  static NativeStore& native(Repository& repository) { return *repository.store_; }
};

}  // namespace detail

// The active pack generation named by "objects.current" (32 hex digits).
std::string readActivePackPointer(const std::filesystem::path& rootDirectory);

}  // namespace velto::zofta
