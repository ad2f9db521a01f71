// Record trees: Merkle tries of 16-byte keys with a fan-out of 16 and compressed paths, whose
// nodes are pack objects. The shape depends only on the set of entries, so equal sets have
// equal roots however they were built.
//
// Leaf (49 bytes): 'L', key, object digest.
// Branch (530 bytes): 'B', depth (the nibble that selects a child), prefix (the key nibbles
// above the depth, the rest zero), 16 child digests (zero for an empty child).

#include "native_store.h"
#include "pack_format.h"
#include "store_io.h"

#include <velto/store/bundle_limits.h>
#include <velto/store/zofta_crypto.h>
#include <velto/store/zofta_sys.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace velto::zofta::detail {
namespace {

constexpr std::uint8_t leafTag = 0x4C;
constexpr std::uint8_t branchTag = 0x42;
// A leaf is 1 + 16 + 32 = 49 bytes and a branch 1 + 1 + 16 + 16 * 32 = 530. The literal offsets
// below (1 and 17 in a leaf, 2 and 18 in a branch) follow from these layouts and must change with
// them.
constexpr std::size_t leafBytes = 49;
constexpr std::size_t branchBytes = 530;
constexpr unsigned keyNibbles = 32;

// The high half of a byte comes first: for a first byte 0x5A, nibble 0 is 5 and nibble 1 is 10.
// Sorting keys by their bytes therefore also sorts them by nibbles, which the grouping into runs
// below depends on.
unsigned nibble(const TreeKey& key, unsigned index) {
  const std::uint8_t byte = key[index / 2];
  return index % 2 == 0 ? byte >> 4 : byte & 0xF;
}

// The key with nibbles from `depth` on set to zero.
TreeKey truncatedPrefix(const TreeKey& key, unsigned depth) {
  // With depth 3, a key starting A1 B2 C3 gives A1 B0 00: nibbles A, 1 and B stay, the rest is
  // zero.
  TreeKey prefix{};
  for (unsigned i = 0; i < depth && i < keyNibbles; ++i) {
    prefix[i / 2] |= static_cast<std::uint8_t>(i % 2 == 0 ? nibble(key, i) << 4 : nibble(key, i));
  }
  return prefix;
}

constexpr Digest emptyTree{};

// Called after an entry is pushed, so exactly `limit` entries pass and the next one throws: with a
// limit of 2, the third push fails. Entries that were in `out` beforehand count too.
void checkLimit(const std::vector<Difference>& out, std::uint64_t limit) {
  require(StorageErrorKind::LimitExceeded, out.size() <= limit, "difference exceeds the requested limit");
}

// A node's position for comparisons: a leaf sits at depth 32 with its key as prefix.
unsigned nodeDepth(const NativeStore::TreeNode& node) {
  return node.leaf ? keyNibbles : node.depth;
}
const TreeKey& nodePrefix(const NativeStore::TreeNode& node) {
  return node.leaf ? node.key : node.prefix;
}

bool agreesBelow(const TreeKey& key, const TreeKey& prefix, unsigned from, unsigned to) {
  for (unsigned k = from; k < to; ++k) {
    if (nibble(key, k) != nibble(prefix, k)) {
      return false;
    }
  }
  return true;
}

}  // namespace

// A node that is not in the cache is decoded before it is remembered, so a malformed one throws
// and does not enter the cache.
NativeStore::TreeNode NativeStore::readNode(const Digest& digest) {
  if (const NodeView cached = nodeCache.find(digest)) {
    return decodeNode(cached.data, cached.size);
  }
  const Bytes bytes = load(digest, false);
  TreeNode node = decodeNode(bytes);
  rememberNode(digest, bytes.data(), bytes.size());
  return node;
}

void NativeStore::rememberNode(const Digest& digest, const std::uint8_t* encoded, std::size_t size) {
  nodeCache.insert(digest, encoded, size);
}

NativeStore::TreeNode NativeStore::decodeNode(const Bytes& bytes) {
  return decodeNode(bytes.data(), bytes.size());
}

NativeStore::TreeNode NativeStore::decodeNode(const std::uint8_t* bytes, std::size_t size) {
  require(StorageErrorKind::Corruption, size != 0, "empty tree node");
  TreeNode node;
  if (bytes[0] == leafTag) {
    require(StorageErrorKind::Corruption, size == leafBytes, "invalid leaf node size");
    node.leaf = true;
    std::memcpy(node.key.data(), bytes + 1, 16);
    std::memcpy(node.hash.data(), bytes + 17, 32);
    // The zero digest means "nothing" throughout the tree, so a leaf must not carry it as its
    // value.
    require(StorageErrorKind::Corruption, !isZero(node.hash), "leaf references zero content hash");
    return node;
  }
  if (bytes[0] == branchTag) {
    require(StorageErrorKind::Corruption, size == branchBytes, "invalid branch node size");
    node.depth = bytes[1];
    std::memcpy(node.prefix.data(), bytes + 2, 16);
    require(StorageErrorKind::Corruption, node.depth < keyNibbles, "invalid trie branch depth");
    int present = 0;
    for (std::size_t j = 0; j < 16; ++j) {
      // Child j starts at 18 + 32 * j: child 0 at byte 18, child 15 at byte 498, ending with the
      // node at 530.
      std::memcpy(node.children[j].data(), bytes + 18 + 32 * j, 32);
      present += isZero(node.children[j]) ? 0 : 1;
    }
    // A branch with a single child would be a second shape for the same entries, since updates put
    // the child itself in its place; equal sets would then no longer have equal roots.
    require(StorageErrorKind::Corruption, present >= 2, "trie branch must have at least two children");
    return node;
  }
  throw StorageError(StorageErrorKind::Corruption, "invalid tree node tag");
}

Digest NativeStore::storeNode(const TreeNode& node) {
  Bytes encoded = encodeNode(node);
  const Digest digest = store(encoded);
  rememberNode(digest, encoded.data(), encoded.size());
  return digest;
}

// planLeaf and planBranch write these same layouts straight into a plan. The encodings must stay
// byte for byte alike, or the same node would get two digests depending on how it was made.
Bytes NativeStore::encodeNode(const TreeNode& node) {
  Bytes bytes;
  if (node.leaf) {
    bytes.resize(leafBytes);
    bytes[0] = leafTag;
    std::memcpy(bytes.data() + 1, node.key.data(), 16);
    std::memcpy(bytes.data() + 17, node.hash.data(), 32);
  } else {
    bytes.resize(branchBytes);
    bytes[0] = branchTag;
    bytes[1] = node.depth;
    // Callers may pass a whole key as the prefix; cutting it at the depth makes the bytes
    // independent of which key below the branch it was taken from.
    const TreeKey prefix = truncatedPrefix(node.prefix, node.depth);
    std::memcpy(bytes.data() + 2, prefix.data(), 16);
    for (std::size_t j = 0; j < 16; ++j) {
      std::memcpy(bytes.data() + 18 + 32 * j, node.children[j].data(), 32);
    }
  }
  return bytes;
}

NativeStore::TreeRef NativeStore::planLeaf(TreePlan& plan, const TreeKey& key, const Digest& hash) {
  // Checked before the add, so that the size after it still fits the 32 bits of a reference.
  require(StorageErrorKind::LimitExceeded, plan.size() < 0xFFFFFFFFu, "too many tree nodes in one update");
  PlannedNode& node = plan.add(leafBytes);
  node.encoded[0] = leafTag;
  std::memcpy(node.encoded + 1, key.data(), 16);
  std::memcpy(node.encoded + 17, hash.data(), 32);
  // The reference is the node's index plus one, leaving 0 to mean "not planned": the first node
  // added gets 1 and sits at plan[0]. The digest stays zero until storePlan hashes the node.
  return TreeRef{{}, static_cast<std::uint32_t>(plan.size())};
}

// A child is either a stored digest or a reference into the plan, and both are recorded. The
// digest bytes of a planned child are zero for now and are overwritten in storePlan before this
// branch is hashed.
NativeStore::TreeRef NativeStore::planBranch(TreePlan& plan, std::uint8_t depth, const TreeKey& prefix,
                                             const std::array<TreeRef, 16>& children) {
  require(StorageErrorKind::LimitExceeded, plan.size() < 0xFFFFFFFFu, "too many tree nodes in one update");
  PlannedNode& node = plan.add(branchBytes);
  node.encoded[0] = branchTag;
  node.encoded[1] = depth;
  const TreeKey truncated = truncatedPrefix(prefix, depth);
  std::memcpy(node.encoded + 2, truncated.data(), 16);
  for (std::size_t j = 0; j < 16; ++j) {
    // A planned child's digest is filled in when it is hashed.
    node.plannedChildren[j] = children[j].planned;
    std::memcpy(node.encoded + 18 + 32 * j, children[j].digest.data(), 32);
  }
  return TreeRef{{}, static_cast<std::uint32_t>(plan.size())};
}

// Turns a plan into stored nodes: heights first, then hashing by height, then appending to the
// pack and filling the cache. An empty plan goes through with nothing to do and returns the digest
// in `top`, which is the old root for an update that changed nothing and zero for an empty tree.
Digest NativeStore::storePlan(TreePlan& plan, const TreeRef& top) {
  // A node is planned after its children. Nodes are hashed a height at a time (a node's height is
  // one above its tallest planned child's), each height's together once the one below has its
  // digests: a commit's changed paths seldom share a parent, so siblings alone are too few.
  std::vector<std::uint32_t> height(plan.size(), 0);
  std::uint32_t tallest = 0;
  // One forward pass is enough because a child's index is below its parent's, so its height is
  // final by the time the parent reads it.
  for (std::size_t i = 0; i < plan.size(); ++i) {
    for (const std::uint32_t child : plan[i].plannedChildren) {
      if (child != 0) {
        height[i] = std::max(height[i], height[child - 1] + 1);
      }
    }
    tallest = std::max(tallest, height[i]);
  }
  std::vector<std::size_t> byHeight(plan.size());
  {
    // A counting sort. Counts go one place up, so after the running sum next[h] is the number of
    // nodes lower than h, which is where height h starts. Heights 0, 0, 1 give counts 0, 2, 1 and
    // sums 0, 2, 3: the two leaves take places 0 and 1, the branch place 2.
    std::vector<std::size_t> next(tallest + 2, 0);
    for (const std::uint32_t h : height) {
      ++next[h + 1];
    }
    for (std::size_t h = 1; h < next.size(); ++h) {
      next[h] += next[h - 1];
    }
    for (std::size_t i = 0; i < plan.size(); ++i) {
      byHeight[next[height[i]]++] = i;
    }
  }
  std::vector<const std::uint8_t*> starts;
  std::vector<std::size_t> lengths;
  std::vector<Digest> digests;
  for (std::size_t first = 0; first < byHeight.size();) {
    std::size_t last = first;
    starts.clear();
    lengths.clear();
    for (; last < byHeight.size() && height[byHeight[last]] == height[byHeight[first]]; ++last) {
      PlannedNode& node = plan[byHeight[last]];
      // The children are one height or more below, so their digests are known by now. They must be
      // in the encoding before it is hashed, since the parent's digest covers them.
      for (std::size_t j = 0; j < 16; ++j) {
        if (node.plannedChildren[j] != 0) {
          std::memcpy(node.encoded + 18 + 32 * j, plan[node.plannedChildren[j] - 1].digest.data(), 32);
        }
      }
      starts.push_back(node.encoded);
      lengths.push_back(node.size);
    }
    digests.resize(starts.size());
    crypto::sha256Each(starts.data(), lengths.data(), starts.size(), digests.data());
    for (std::size_t i = first; i < last; ++i) {
      plan[byHeight[i]].digest = digests[i - first];
    }
    first = last;
  }
  const Digest result = top.planned != 0 ? plan[top.planned - 1].digest : top.digest;
  constexpr std::size_t slotLookahead = 8;
  {
    // The guard clears the flag on leaving the block, also when storeHashed throws; a flag left
    // set would carry over into later appends.
    batchedPackAppend = true;
    struct Restore {
      bool& flag;
      ~Restore() { flag = false; }
    } restore{batchedPackAppend};
    std::size_t appended = 0;
    for (const PlannedNode& node : plan) {
      appended += node.size + format::recordHeaderBytes;
    }
    // The space for all nodes with their record headers is reserved at once, so the buffer need
    // not grow step by step; the extra reservation stops at 64 MiB.
    pendingPack.reserve(pendingPack.size() + std::min<std::size_t>(appended, std::size_t{64} << 20));
    // Plan order hands a child over before the branch that names it.
    for (std::size_t i = 0; i < plan.size(); ++i) {
      if (i + slotLookahead < plan.size()) {
        prefetchSlot(indexFingerprint(plan[i + slotLookahead].digest));
      }
      storeHashed(plan[i].encoded, plan[i].size, plan[i].digest);
    }
  }
  // A large update's nodes go to the file now, and the disk starts on them while the nodes are
  // remembered and the revision is written.
  if (pendingPack.size() >= std::size_t{1} << 20) {
    flushPackBuffer();
    startPackWriteback();
  }
  // The cache's slots lie apart in a large table: each is asked for a few nodes ahead.
  for (std::size_t i = 0; i < plan.size(); ++i) {
    if (i + slotLookahead < plan.size()) {
      nodeCache.prefetch(plan[i + slotLookahead].digest);
    }
    rememberNode(plan[i].digest, plan[i].encoded, plan[i].size);
  }
  return result;
}

// `updates` must be sorted by key, without duplicates, and every entry in the range must have a
// hash; planBuild throws on a delete or a repeated key. For changes to an existing tree, deletes
// included, use applyTree.
Digest NativeStore::buildTree(const std::vector<TreeUpdate>& updates, std::size_t begin, std::size_t end,
                              unsigned depth) {
  TreePlan plan;
  const TreeRef top = planBuild(plan, updates, begin, end, depth);
  return storePlan(plan, top);
}

Digest NativeStore::applyTree(const Digest& root, const std::vector<TreeUpdate>& updates, std::size_t begin,
                              std::size_t end, unsigned depth) {
  TreePlan plan;
  const TreeRef top = planApply(plan, root, updates, begin, end, depth);
  return storePlan(plan, top);
}

// Walks the old tree and plans the new one without storing any node. `replacedLeaves` is
// overwritten with the old key and hash of every leaf whose key an update names, even if the
// update sets the same hash again; keys new to the tree do not appear. Old nodes to drop from the
// cache are only noted, and storePlannedTree erases them.
std::shared_ptr<PlannedTree> NativeStore::planTree(const Digest& root, const std::vector<TreeUpdate>& updates,
                                                   std::vector<TreeUpdate>& replacedLeaves) {
  auto tree = std::make_shared<PlannedTree>();
  PlanWalk walk;
  walk.replacedLeaves.reserve(updates.size());
  // About a leaf and a branch for each changed key, as a commit's keys seldom share a parent.
  tree->plan.reserve(2 * updates.size());
  tree->top = planApply(tree->plan, root, updates, 0, updates.size(), 0, &walk);
  tree->replacedNodes = std::move(walk.replacedNodes);
  replacedLeaves = std::move(walk.replacedLeaves);
  return tree;
}

Digest NativeStore::storePlannedTree(PlannedTree& tree) {
  // Erased before the plan is stored: a node that was replaced in one place but is made again by
  // the plan is then remembered by storePlan, not dropped after it.
  nodeCache.eraseAll(tree.replacedNodes);
  tree.replacedNodes.clear();
  return storePlan(tree.plan, tree.top);
}

// Builds the subtree for sorted entries that agree on the nibbles above `depth`. `stored`, when
// given, is a leaf already in the tree: an entry with the same key and hash refers to it by
// digest, and no copy is planned.
NativeStore::TreeRef NativeStore::planBuild(TreePlan& plan, const std::vector<TreeUpdate>& updates,
                                            std::size_t begin, std::size_t end, unsigned depth,
                                            const StoredLeaf* stored) {
  if (begin == end) {
    return TreeRef{};
  }
  if (end - begin == 1) {
    const TreeUpdate& update = updates[begin];
    require(StorageErrorKind::Internal, update.hash.has_value(), "buildTree expects present values");
    if (stored != nullptr && update.key == stored->key && *update.hash == stored->hash) {
      return TreeRef{stored->digest};
    }
    return planLeaf(plan, update.key, *update.hash);
  }
  const TreeKey& first = updates[begin].key;
  const TreeKey& last = updates[end - 1].key;
  unsigned d = depth;
  // The range is sorted, so whatever the first and last keys share, those between share too. For
  // keys starting 12, 15 and 1F at depth 0, nibble 0 is 1 in all and nibble 1 differs, so the
  // branch gets depth 1 and children 2, 5 and 15. As first and last differ at `d`, the branch has
  // at least two children.
  while (d < keyNibbles && nibble(first, d) == nibble(last, d)) {
    ++d;
  }
  // Running through all 32 nibbles means that first and last are the same key.
  require(StorageErrorKind::Internal, d < keyNibbles, "duplicate UUID in sorted batch");
  std::array<TreeRef, 16> children{};
  for (std::size_t runBegin = begin; runBegin < end;) {
    const unsigned n = nibble(updates[runBegin].key, d);
    std::size_t runEnd = runBegin + 1;
    while (runEnd < end && nibble(updates[runEnd].key, d) == n) {
      ++runEnd;
    }
    children[n] = planBuild(plan, updates, runBegin, runEnd, d + 1, stored);
    runBegin = runEnd;
  }
  return planBranch(plan, static_cast<std::uint8_t>(d), first, children);
}

// Applies sorted puts and deletes to the subtree at `root` and decides what becomes of the old
// node's cache entry. `rootKept` tells of the case where the old node lives on below a new branch,
// so that a result other than `root` does not mean the node was replaced. With a walk the digest
// is noted for later, without one it is erased at once.
NativeStore::TreeRef NativeStore::planApply(TreePlan& plan, const Digest& root,
                                            const std::vector<TreeUpdate>& updates, std::size_t begin,
                                            std::size_t end, unsigned depth, PlanWalk* walk) {
  bool rootKept = false;
  const TreeRef result = planApplyNode(plan, root, updates, begin, end, depth, walk, rootKept);
  // A node the update replaces is not in the new tree: its cell in the node cache goes to the
  // nodes the update makes, so that the cache keeps the trees in use.
  if (!isZero(root) && !rootKept && (result.planned != 0 || !sameDigest(result.digest, root))) {
    if (walk != nullptr) {
      walk->replacedNodes.push_back(root);
    } else {
      nodeCache.erase(root);
    }
  }
  return result;
}

namespace {

// The first nibble from `depth` at which a key put below the branch leaves its compressed path;
// the branch's own depth when none does.
unsigned pathDivergence(const TreeKey& prefix, unsigned branchDepth, const std::vector<TreeUpdate>& updates,
                        std::size_t begin, std::size_t end, unsigned depth) {
  // The inner loop stops at the current `g`, so `g` only shrinks and ends as the least divergence
  // of all puts. With the branch at depth 6 and puts leaving the path at nibbles 4 and 2, the
  // result is 2. Deletes are passed over: a key off the path is not in this subtree, so deleting
  // it must not split the path.
  unsigned g = branchDepth;
  for (std::size_t i = begin; i < end; ++i) {
    if (!updates[i].hash) {
      continue;
    }
    for (unsigned k = depth; k < g; ++k) {
      if (nibble(updates[i].key, k) != nibble(prefix, k)) {
        g = k;
        break;
      }
    }
  }
  return g;
}

// The updates without the deletes whose keys leave the compressed path above `g`, which match
// nothing below; nothing when there are none. Runs by the nibble at `g` are contiguous only
// without such keys: left in, one could split a child's run in two, and the second run's result
// would replace the first's.
std::optional<std::vector<TreeUpdate>> updatesOnPath(const TreeKey& prefix,
                                                     const std::vector<TreeUpdate>& updates,
                                                     std::size_t begin, std::size_t end, unsigned depth,
                                                     unsigned g) {
  std::vector<TreeUpdate> kept;
  bool filtered = false;
  for (std::size_t i = begin; i < end; ++i) {
    const bool outside = !agreesBelow(updates[i].key, prefix, depth, g);
    // The list is copied only when the first key off the path turns up, beginning with all the
    // updates before it. In the usual case nothing is copied and the caller goes on with its own
    // range.
    if (outside && !filtered) {
      kept.assign(updates.begin() + static_cast<std::ptrdiff_t>(begin),
                  updates.begin() + static_cast<std::ptrdiff_t>(i));
      filtered = true;
    } else if (!outside && filtered) {
      kept.push_back(updates[i]);
    }
  }
  if (!filtered) {
    return std::nullopt;
  }
  return kept;
}

}  // namespace

NativeStore::TreeRef NativeStore::planApplyNode(TreePlan& plan, const Digest& root,
                                                const std::vector<TreeUpdate>& updates, std::size_t begin,
                                                std::size_t end, unsigned depth, PlanWalk* walk,
                                                bool& rootKept) {
  if (begin == end) {
    return TreeRef{root};
  }
  if (isZero(root)) {
    // With no tree below there is nothing to delete, and planBuild refuses entries without a hash,
    // so only the puts go on. If none are left the result is the empty tree.
    std::vector<TreeUpdate> puts;
    for (std::size_t i = begin; i < end; ++i) {
      if (updates[i].hash) {
        puts.push_back(updates[i]);
      }
    }
    return planBuild(plan, puts, 0, puts.size(), depth);
  }
  const TreeNode node = readNode(root);
  return node.leaf ? planApplyAtLeaf(plan, root, node, updates, begin, end, depth, walk, rootKept)
                   : planApplyAtBranch(plan, root, node, updates, begin, end, depth, walk, rootKept);
}

NativeStore::TreeRef NativeStore::planApplyAtLeaf(TreePlan& plan, const Digest& root, const TreeNode& node,
                                                  const std::vector<TreeUpdate>& updates, std::size_t begin,
                                                  std::size_t end, unsigned depth, PlanWalk* walk,
                                                  bool& rootKept) {
  if (end - begin == 1 && updates[begin].key == node.key) {
    // The common case of a commit, a record changed or deleted in place, makes no list.
    if (walk != nullptr) {
      walk->replacedLeaves.push_back(TreeUpdate{node.key, node.hash});
    }
    const std::optional<Digest>& hash = updates[begin].hash;
    if (!hash) {
      return TreeRef{};
    }
    // Setting the hash the leaf already has keeps the old node, so the branches above see no
    // change.
    return *hash == node.hash ? TreeRef{root} : planLeaf(plan, node.key, *hash);
  }
  // Merges the leaf into the updates at its sorted place, as planBuild needs sorted keys. A leaf
  // with key 5 and puts for 3 and 8 give 3, 5, 8. An update for the leaf's own key takes its
  // place, or removes it when it is a delete; deletes of other keys match nothing and are dropped.
  std::vector<TreeUpdate> merged;
  bool handled = false;
  for (std::size_t i = begin; i < end; ++i) {
    const TreeUpdate& update = updates[i];
    if (!handled && node.key < update.key) {
      merged.push_back(TreeUpdate{node.key, node.hash});
      handled = true;
    }
    if (update.key == node.key) {
      handled = true;
      if (walk != nullptr) {
        walk->replacedLeaves.push_back(TreeUpdate{node.key, node.hash});
      }
      if (update.hash) {
        merged.push_back(update);
      }
    } else if (update.hash) {
      merged.push_back(update);
    }
  }
  if (!handled) {
    // All the updates have smaller keys, so the leaf goes last.
    merged.push_back(TreeUpdate{node.key, node.hash});
  }
  // Only deletes of absent keys came in, so the old leaf stays where it is.
  if (merged.size() == 1 && merged[0].key == node.key && merged[0].hash == node.hash) {
    return TreeRef{root};
  }
  // The leaf, when it stays, goes under the new branch as it is.
  const StoredLeaf stored{node.key, node.hash, root};
  const TreeRef built = planBuild(plan, merged, 0, merged.size(), depth, &stored);
  // The same test by which planBuild reuses the stored leaf: if it holds, the old node is part of
  // the new subtree and must keep its place in the cache.
  rootKept = std::any_of(merged.begin(), merged.end(), [&](const TreeUpdate& update) {
    return update.key == node.key && update.hash == node.hash;
  });
  return built;
}

NativeStore::TreeRef NativeStore::planApplyAtBranch(TreePlan& plan, const Digest& root, const TreeNode& node,
                                                    const std::vector<TreeUpdate>& updates, std::size_t begin,
                                                    std::size_t end, unsigned depth, PlanWalk* walk,
                                                    bool& rootKept) {
  const unsigned branchDepth = node.depth;
  // The nibbles above `depth` are settled by the branches already passed, so a branch that selects
  // on an earlier one cannot belong here.
  require(StorageErrorKind::Corruption, branchDepth >= depth, "invalid compressed tree ordering");
  const unsigned g = pathDivergence(node.prefix, branchDepth, updates, begin, end, depth);
  // Say the path is nibble 5 and `g` is 1, with puts for keys starting 53 and 57 and a delete of
  // one starting 63. Nibble 1 then reads 3, 7, 3, and the second run for child 3 would start from
  // the old child and lose the first put. Without the delete the runs are 3 and 7.
  if (const std::optional<std::vector<TreeUpdate>> kept =
          updatesOnPath(node.prefix, updates, begin, end, depth, g)) {
    // Dropping deletes leaves `g` as it was, since it depends on puts alone, so the second call
    // finds nothing more to drop. If nothing is left, the updates were all deletes of absent keys.
    return kept->empty() ? TreeRef{root} : planApply(plan, root, *kept, 0, kept->size(), depth, walk);
  }
  std::array<TreeRef, 16> children{};
  const unsigned resultDepth = std::min(g, branchDepth);
  if (g < branchDepth) {
    planSplitPath(plan, root, node, updates, begin, end, g, walk, children, rootKept);
  } else if (!planChildren(plan, node, updates, begin, end, walk, children)) {
    return TreeRef{root};
  }
  int present = 0;
  TreeRef only{};
  for (const TreeRef& child : children) {
    if (!child.empty()) {
      ++present;
      only = child;
    }
  }
  if (present == 0) {
    return TreeRef{};
  }
  // A lone child takes the branch's place unchanged. It needs no rewriting, because a node holds
  // its own depth and its prefix from the start of the key, whatever stands above it. Deleting one
  // of two leaves thus leaves the other leaf itself.
  if (present == 1) {
    return only;
  }
  return planBranch(plan, static_cast<std::uint8_t>(resultDepth), node.prefix, children);
}

// A new key leaves the compressed path above this branch, at nibble `g`.
void NativeStore::planSplitPath(TreePlan& plan, const Digest& root, const TreeNode& node,
                                const std::vector<TreeUpdate>& updates, std::size_t begin, std::size_t end,
                                unsigned g, PlanWalk* walk, std::array<TreeRef, 16>& children,
                                bool& rootKept) {
  const unsigned own = nibble(node.prefix, g);
  bool ownTouched = false;
  for (std::size_t runBegin = begin; runBegin < end;) {
    const unsigned n = nibble(updates[runBegin].key, g);
    std::size_t runEnd = runBegin + 1;
    while (runEnd < end && nibble(updates[runEnd].key, g) == n) {
      ++runEnd;
    }
    // Keys that share the old branch's nibble at `g` are applied to the old branch, one nibble
    // further down; the other runs start from an empty tree and become new subtrees beside it.
    children[n] = planApply(plan, n == own ? root : emptyTree, updates, runBegin, runEnd, g + 1, walk);
    ownTouched = ownTouched || n == own;
    runBegin = runEnd;
  }
  // An empty slot alone does not show that the old branch is still to be placed: the updates may
  // have deleted everything in it, and putting it back would undo them. Only when no run went its
  // way is it linked in as it was.
  if (children[own].empty() && !ownTouched) {
    children[own] = TreeRef{root};
    rootKept = true;
  }
}

bool NativeStore::planChildren(TreePlan& plan, const TreeNode& node, const std::vector<TreeUpdate>& updates,
                               std::size_t begin, std::size_t end, PlanWalk* walk,
                               std::array<TreeRef, 16>& children) {
  const unsigned branchDepth = node.depth;
  for (std::size_t j = 0; j < 16; ++j) {
    children[j].digest = node.children[j];
  }
  // A planned child counts as changed: were it equal to the old child after all, the branch
  // planned from it is this node again, whose store finds it stored and whose digest is `root`.
  bool changed = false;
  // The runs are found first and every child walked has its cache slot asked for; the next
  // child's bytes are asked for while the one before is walked. The cache lies in a large
  // table, so the walk would otherwise wait on memory at each node.
  std::array<std::size_t, 17> runStarts{};
  std::size_t runs = 0;
  for (std::size_t runBegin = begin; runBegin < end; ++runs) {
    const unsigned n = nibble(updates[runBegin].key, branchDepth);
    runStarts[runs] = runBegin;
    nodeCache.prefetch(node.children[n]);
    while (++runBegin < end && nibble(updates[runBegin].key, branchDepth) == n) {
    }
  }
  runStarts[runs] = end;
  for (std::size_t r = 0; r < runs; ++r) {
    if (r + 1 < runs) {
      nodeCache.prefetchNode(node.children[nibble(updates[runStarts[r + 1]].key, branchDepth)]);
    }
    const unsigned n = nibble(updates[runStarts[r]].key, branchDepth);
    children[n] =
        planApply(plan, node.children[n], updates, runStarts[r], runStarts[r + 1], branchDepth + 1, walk);
    changed = changed || children[n].planned != 0 || children[n].digest != node.children[n];
  }
  return changed;
}

NodeView NativeStore::cachedNodeBytes(const Digest& digest) {
  if (const NodeView cached = nodeCache.find(digest)) {
    return cached;
  }
  const Bytes bytes = load(digest, false);
  // Decoded just for its checks, with the result dropped. lookup and lookupMany read tags, depths
  // and children at fixed offsets without checking them again, so malformed bytes must be stopped
  // here.
  decodeNode(bytes);
  return nodeCache.insert(digest, bytes.data(), bytes.size());
}

std::optional<Digest> NativeStore::lookup(const Digest& root, const TreeKey& key) {
  // Walks the cached encodings, which were checked when they were read or made, taking the one
  // child on the key's path instead of decoding every node on it.
  Digest current = root;
  while (!isZero(current)) {
    const std::uint8_t* bytes = cachedNodeBytes(current).data;
    if (bytes[0] == leafTag) {
      if (std::memcmp(bytes + 1, key.data(), 16) == 0) {
        std::memcpy(current.data(), bytes + 17, 32);
        return current;
      }
      return std::nullopt;
    }
    // The branch's prefix is not compared with the key. A key that is not in the tree may
    // therefore be led to some other key's leaf, and the comparison of the full key there is what
    // turns it away.
    std::memcpy(current.data(), bytes + 18 + 32 * nibble(key, bytes[1]), 32);
  }
  return std::nullopt;
}

// Answers many keys level by level, with found[i] belonging to keys[i] and left empty for an
// absent key. Sorted keys make one run for each child. Unsorted or repeated keys still get the
// right answers, but a node may then be visited once for every run that leads to it.
std::vector<std::optional<Digest>> NativeStore::lookupMany(const Digest& root,
                                                           const std::vector<TreeKey>& keys) {
  std::vector<std::optional<Digest>> found(keys.size());
  // Each level's nodes with the range of keys below them.
  struct Step {
    Digest node;
    std::size_t begin;
    std::size_t end;
  };
  std::vector<Step> level;
  if (!isZero(root) && !keys.empty()) {
    level.push_back({root, 0, keys.size()});
  }
  std::vector<Digest> digests;
  std::vector<Step> next;
  while (!level.empty()) {
    digests.clear();
    for (const Step& step : level) {
      digests.push_back(step.node);
    }
    // The whole level is asked for in one call before its nodes are read one by one.
    prefetch(digests, true);
    next.clear();
    for (const Step& step : level) {
      const std::uint8_t* bytes = cachedNodeBytes(step.node).data;
      if (bytes[0] == leafTag) {
        for (std::size_t i = step.begin; i < step.end; ++i) {
          if (std::memcmp(bytes + 1, keys[i].data(), 16) == 0) {
            Digest value{};
            std::memcpy(value.data(), bytes + 17, 32);
            found[i] = value;
          }
        }
        continue;
      }
      const unsigned depth = bytes[1];
      for (std::size_t runBegin = step.begin; runBegin < step.end;) {
        const unsigned n = nibble(keys[runBegin], depth);
        std::size_t runEnd = runBegin + 1;
        while (runEnd < step.end && nibble(keys[runEnd], depth) == n) {
          ++runEnd;
        }
        Digest child{};
        std::memcpy(child.data(), bytes + 18 + 32 * n, 32);
        // Keys that lead to an empty child are absent; they drop out here and their answers stay
        // empty.
        if (!isZero(child)) {
          next.push_back({child, runBegin, runEnd});
        }
        runBegin = runEnd;
      }
    }
    level.swap(next);
  }
  return found;
}

void NativeStore::listHashes(const Digest& root, std::vector<std::pair<TreeKey, Digest>>& out) {
  if (isZero(root)) {
    return;
  }
  const TreeNode node = readNode(root);
  if (node.leaf) {
    out.emplace_back(node.key, node.hash);
    return;
  }
  // Children are visited in nibble order, so the entries are appended in ascending key order.
  for (const Digest& child : node.children) {
    listHashes(child, out);
  }
}

void NativeStore::diffWholeSubtree(const Digest& digest, bool added, std::vector<Difference>& out,
                                   std::uint64_t limit) {
  if (isZero(digest)) {
    return;
  }
  const TreeNode node = readNode(digest);
  if (node.leaf) {
    Difference difference;
    difference.key = node.key;
    (added ? difference.after : difference.before) = node.hash;
    out.push_back(difference);
    checkLimit(out, limit);
    return;
  }
  for (const Digest& child : node.children) {
    diffWholeSubtree(child, added, out, limit);
  }
}

void NativeStore::diffHashes(const Digest& older, const Digest& newer, std::vector<Difference>& out,
                             std::uint64_t limit) {
  // A digest covers everything below its node, so equal digests mean equal subtrees. This is what
  // keeps the cost close to the size of the difference, not of the trees.
  if (older == newer) {
    return;
  }
  if (isZero(older)) {
    diffWholeSubtree(newer, true, out, limit);
    return;
  }
  if (isZero(newer)) {
    diffWholeSubtree(older, false, out, limit);
    return;
  }
  const TreeNode a = readNode(older);
  const TreeNode b = readNode(newer);
  if (a.leaf && b.leaf) {
    // The digests differ while the key is the same, so the hashes must differ.
    if (a.key == b.key) {
      out.push_back(Difference{a.key, a.hash, b.hash});
      checkLimit(out, limit);
    } else {
      // The removal is listed before the addition whichever key is smaller, so the output is not
      // strictly in key order.
      out.push_back(Difference{a.key, a.hash, std::nullopt});
      checkLimit(out, limit);
      out.push_back(Difference{b.key, std::nullopt, b.hash});
      checkLimit(out, limit);
    }
    return;
  }
  const unsigned depthA = nodeDepth(a);
  const unsigned depthB = nodeDepth(b);
  // Only the nibbles above the shallower node's depth are fixed in both: with depths 2 and 5,
  // nibbles 0 and 1 are compared. If they differ, no key can be in both subtrees.
  if (!agreesBelow(nodePrefix(a), nodePrefix(b), 0, std::min(depthA, depthB))) {
    // Disjoint keys.
    diffWholeSubtree(older, false, out, limit);
    diffWholeSubtree(newer, true, out, limit);
    return;
  }
  // Two leaves were dealt with above and a branch's depth is below 32, so equal depths mean two
  // branches with the same prefix, whose children can be paired.
  if (depthA == depthB) {
    for (std::size_t j = 0; j < 16; ++j) {
      diffHashes(a.children[j], b.children[j], out, limit);
    }
  } else if (depthA < depthB) {
    // The newer node lies wholly under one child of the older. With depths 2 and 5 and a 7 at
    // nibble 2 of the newer prefix, child 7 is compared with the newer node and the other 15 with
    // the empty tree, which lists their entries as removed.
    const unsigned e = nibble(nodePrefix(b), depthA);
    for (unsigned j = 0; j < 16; ++j) {
      diffHashes(a.children[j], j == e ? newer : emptyTree, out, limit);
    }
  } else {
    const unsigned e = nibble(nodePrefix(a), depthB);
    for (unsigned j = 0; j < 16; ++j) {
      diffHashes(j == e ? older : emptyTree, b.children[j], out, limit);
    }
  }
}

// Collects the nodes and content objects of `newer` that the matching places of `older` do not
// have. An object is left out only on an equal digest, so a poorly matched counterpart can make
// the set larger but cannot lose anything from it.
void NativeStore::collectTreeDelta(const Digest& older, const Digest& newer, std::set<Digest>& out,
                                   std::uint64_t limit) {
  if (isZero(newer) || newer == older) {
    return;
  }
  const TreeNode n = readNode(newer);
  const unsigned depthN = nodeDepth(n);
  const TreeKey& prefixN = nodePrefix(n);
  Digest cur = older;
  std::optional<TreeNode> counterpart;
  // Goes down the older tree along this node's prefix to the first node that is a leaf or is at
  // least as deep. `cur` ends as that node's digest, or as zero if the path runs into an empty
  // child; then there is no counterpart and the whole newer subtree is taken.
  while (!isZero(cur)) {
    TreeNode o = readNode(cur);
    if (o.leaf || o.depth >= depthN) {
      counterpart = std::move(o);
      break;
    }
    cur = o.children[nibble(prefixN, o.depth)];
  }
  // The descent reached the very same node deeper in the older tree, so everything below it is
  // there already.
  if (cur == newer) {
    return;
  }
  insertBundleObject(out, newer, limit);
  if (n.leaf) {
    // The leaf node itself is new, but the content it refers to is left out when the older leaf
    // has the same hash, even under another key.
    if (!(counterpart && counterpart->leaf && counterpart->hash == n.hash)) {
      insertBundleObject(out, n.hash, limit);
    }
    return;
  }
  for (unsigned j = 0; j < 16; ++j) {
    Digest side{};
    if (counterpart) {
      const TreeNode& o = *counterpart;
      // A leaf or a deeper branch has no children to pair with at this depth. It is handed down
      // whole to the slot its own key or prefix selects, and the other slots are compared with the
      // empty tree.
      if (o.leaf) {
        side = nibble(o.key, n.depth) == j ? cur : emptyTree;
      } else if (o.depth == n.depth) {
        side = o.children[j];
      } else {
        side = nibble(o.prefix, n.depth) == j ? cur : emptyTree;
      }
    }
    collectTreeDelta(side, n.children[j], out, limit);
  }
}

}  // namespace velto::zofta::detail
