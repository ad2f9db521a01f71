// Record trees: node bytes, canonical shape whatever the order of edits, lookups, bounded
// differences and object deltas.

#include "history_test_support.h"
#include "store_test_support.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <random>

namespace velto::zofta {
namespace {

using test::bytesOf;
using test::native;
using Store = detail::NativeStore;

TreeKey keyOf(std::initializer_list<std::uint8_t> leading) {
  TreeKey key{};
  std::copy(leading.begin(), leading.end(), key.begin());
  return key;
}

Digest valueOf(int i) {
  return sha256(bytesOf("value " + std::to_string(i)));
}

std::vector<TreeUpdate> puts(const std::map<TreeKey, Digest>& entries) {
  std::vector<TreeUpdate> updates;
  for (const auto& [key, hash] : entries) {
    updates.push_back(TreeUpdate{key, hash});
  }
  return updates;
}

class RecordTreeTest : public ::testing::Test {
protected:
  test::ScratchDir dir;
  Repository repository{dir.path()};
  Store& store = native(repository);

  Digest build(const std::map<TreeKey, Digest>& entries) {
    const auto updates = puts(entries);
    return store.buildTree(updates, 0, updates.size(), 0);
  }
  Digest apply(const Digest& root, std::vector<TreeUpdate> updates) {
    std::sort(updates.begin(), updates.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    return store.applyTree(root, updates, 0, updates.size(), 0);
  }
};

TEST_F(RecordTreeTest, NodesHaveTheirExactBytes) {
  const TreeKey a = keyOf({0x12, 0x34});
  const TreeKey b = keyOf({0x12, 0x3A});
  const Digest root = build({{a, valueOf(1)}, {b, valueOf(2)}});
  const Bytes rootBytes = store.load(root);
  ASSERT_EQ(rootBytes.size(), 530u);
  EXPECT_EQ(rootBytes[0], 'B');
  EXPECT_EQ(rootBytes[1], 3);  // the keys first differ in nibble 3
  // The prefix keeps nibbles 0 to 2 ("123") and zeroes the rest.
  EXPECT_EQ(Bytes(rootBytes.begin() + 2, rootBytes.begin() + 18),
            Bytes({0x12, 0x30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  Bytes leafA = {'L'};
  leafA.insert(leafA.end(), a.begin(), a.end());
  const Digest va = valueOf(1);
  leafA.insert(leafA.end(), va.begin(), va.end());
  const Digest leafDigest = sha256(leafA);
  EXPECT_EQ(Bytes(rootBytes.begin() + 18 + 32 * 4, rootBytes.begin() + 18 + 32 * 5),
            Bytes(leafDigest.begin(), leafDigest.end()));
  EXPECT_EQ(store.load(sha256(leafA)), leafA);
  for (int j : {0, 1, 2, 3, 5, 9, 11, 15}) {
    EXPECT_TRUE(std::all_of(rootBytes.begin() + 18 + 32 * j, rootBytes.begin() + 18 + 32 * (j + 1),
                            [](std::uint8_t byte) { return byte == 0; }));
  }
}

TEST_F(RecordTreeTest, EmptyAndSingleEntryTrees) {
  EXPECT_TRUE(isZero(build({})));
  EXPECT_TRUE(isZero(apply(Digest{}, {TreeUpdate{keyOf({1}), std::nullopt}})));
  const Digest single = build({{keyOf({1}), valueOf(1)}});
  EXPECT_TRUE(store.readNode(single).leaf);
  EXPECT_EQ(store.lookup(single, keyOf({1})), valueOf(1));
  EXPECT_FALSE(store.lookup(single, keyOf({2})));
}

TEST_F(RecordTreeTest, KeysDifferingInTheLastNibbleMakeABranchOfDepth31) {
  TreeKey a{}, b{};
  a[15] = 0x01;
  b[15] = 0x02;
  const Digest root = build({{a, valueOf(1)}, {b, valueOf(2)}});
  const Store::TreeNode node = store.readNode(root);
  EXPECT_FALSE(node.leaf);
  EXPECT_EQ(node.depth, 31);
  EXPECT_TRUE(store.readNode(node.children[1]).leaf);
  EXPECT_TRUE(store.readNode(node.children[2]).leaf);
}

TEST_F(RecordTreeTest, DeletingCollapsesToTheRemainingLeafThenToEmpty) {
  const TreeKey a = keyOf({0x10}), b = keyOf({0x20});
  const Digest both = build({{a, valueOf(1)}, {b, valueOf(2)}});
  const Digest one = apply(both, {TreeUpdate{a, std::nullopt}});
  EXPECT_EQ(one, build({{b, valueOf(2)}}));
  EXPECT_TRUE(isZero(apply(one, {TreeUpdate{b, std::nullopt}})));
}

TEST_F(RecordTreeTest, KeyDivergingAboveABranchKeepsTheOldBranchAsAChild) {
  const TreeKey a = keyOf({0x12, 0x30}), b = keyOf({0x12, 0x31}), c = keyOf({0x52});
  const Digest old = build({{a, valueOf(1)}, {b, valueOf(2)}});
  const Digest root = apply(old, {TreeUpdate{c, valueOf(3)}});
  const Store::TreeNode node = store.readNode(root);
  EXPECT_EQ(node.depth, 0);
  EXPECT_EQ(node.children[1], old);
  EXPECT_EQ(root, build({{a, valueOf(1)}, {b, valueOf(2)}, {c, valueOf(3)}}));
}

// A new key that meets a leaf, or leaves a branch's compressed path, puts that node under a new
// branch as it is: it is neither planned again nor dropped from the node cache.
TEST_F(RecordTreeTest, ANodeKeptUnderANewBranchIsNotPlannedAgain) {
  const TreeKey a = keyOf({0x12, 0x30}), b = keyOf({0x12, 0x31}), c = keyOf({0x52});
  const Digest leaf = build({{a, valueOf(1)}});
  const Digest branch = build({{a, valueOf(1)}, {b, valueOf(2)}});
  struct Case {
    Digest root;
    std::map<TreeKey, Digest> after;
  };
  for (const Case& each : {Case{leaf, {{a, valueOf(1)}, {c, valueOf(3)}}},
                           Case{branch, {{a, valueOf(1)}, {b, valueOf(2)}, {c, valueOf(3)}}}}) {
    ASSERT_TRUE(store.nodeCache.contains(each.root));
    std::vector<TreeUpdate> replaced;
    const auto plan = store.planTree(each.root, {TreeUpdate{c, valueOf(3)}}, replaced);
    // The new leaf and the branch above both.
    EXPECT_EQ(plan->plan.size(), 2u);
    EXPECT_TRUE(replaced.empty());
    const Digest root = store.storePlannedTree(*plan);
    EXPECT_EQ(root, build(each.after));
    EXPECT_TRUE(store.nodeCache.contains(each.root));
  }
}

TEST_F(RecordTreeTest, RepeatingAStoredDigestStoresNothing) {
  const TreeKey a = keyOf({0x10}), b = keyOf({0x20});
  const Digest root = build({{a, valueOf(1)}, {b, valueOf(2)}});
  const std::uint64_t before = store.packEnd;
  EXPECT_EQ(apply(root, {TreeUpdate{a, valueOf(1)}}), root);
  EXPECT_EQ(apply(store.readNode(root).children[1], {TreeUpdate{a, valueOf(1)}}),
            store.readNode(root).children[1]);
  EXPECT_EQ(store.packEnd, before);
}

TEST_F(RecordTreeTest, EqualEntrySetsHaveEqualRootsWhateverTheSequenceOfEdits) {
  std::mt19937 random(20261217);
  for (int round = 0; round < 25; ++round) {
    // Keys share leading bytes often, so that compressed paths split and merge.
    std::map<TreeKey, Digest> target;
    std::map<TreeKey, Digest> current;
    Digest root{};
    const int keyCount = 1 + static_cast<int>(random() % 60);
    std::vector<TreeKey> keys;
    for (int i = 0; i < keyCount; ++i) {
      TreeKey key{};
      for (auto& byte : key) {
        byte = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : 0x33);
      }
      keys.push_back(key);
    }
    for (int step = 0; step < 8; ++step) {
      std::map<TreeKey, std::optional<Digest>> batch;
      for (int i = 0, n = 1 + static_cast<int>(random() % 12); i < n; ++i) {
        const TreeKey& key = keys[random() % keys.size()];
        if (random() % 3 == 0) {
          batch[key] = std::nullopt;
        } else {
          batch[key] = valueOf(static_cast<int>(random() % 5));
        }
      }
      std::vector<TreeUpdate> updates;
      for (const auto& [key, hash] : batch) {
        updates.push_back(TreeUpdate{key, hash});
        if (hash) {
          current[key] = *hash;
        } else {
          current.erase(key);
        }
      }
      root = apply(root, updates);
      ASSERT_EQ(root, build(current)) << "round " << round << " step " << step;
    }
    std::vector<std::pair<TreeKey, Digest>> listed;
    store.listHashes(root, listed);
    const std::vector<std::pair<TreeKey, Digest>> expected(current.begin(), current.end());
    EXPECT_EQ(listed, expected);
    for (const TreeKey& key : keys) {
      const auto found = current.find(key);
      EXPECT_EQ(store.lookup(root, key),
                found == current.end() ? std::nullopt : std::optional<Digest>(found->second));
    }
    // The batched lookup, its nodes read from the pack by offset: the same answers.
    store.syncPack();
    store.dropReadCaches();
    std::vector<TreeKey> sorted(keys.begin(), keys.end());
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    const std::vector<std::optional<Digest>> batch = store.lookupMany(root, sorted);
    ASSERT_EQ(batch.size(), sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      const auto found = current.find(sorted[i]);
      EXPECT_EQ(batch[i], found == current.end() ? std::nullopt : std::optional<Digest>(found->second))
          << "round " << round << " key " << i;
    }
  }
}

TEST_F(RecordTreeTest, DifferencesAreBoundedByTheLimit) {
  std::map<TreeKey, Digest> older, newer;
  for (int i = 0; i < 6; ++i) {
    older[keyOf({static_cast<std::uint8_t>(i * 16)})] = valueOf(i);
  }
  newer = older;
  newer.erase(keyOf({0}));
  newer[keyOf({0x10})] = valueOf(99);
  newer[keyOf({0x77, 1})] = valueOf(7);
  const Digest a = build(older), b = build(newer);
  std::vector<Difference> out;
  store.diffHashes(a, b, out, 3);
  ASSERT_EQ(out.size(), 3u);
  std::sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.key < y.key; });
  EXPECT_EQ(out[0], (Difference{keyOf({0}), valueOf(0), std::nullopt}));
  EXPECT_EQ(out[1], (Difference{keyOf({0x10}), valueOf(1), valueOf(99)}));
  EXPECT_EQ(out[2], (Difference{keyOf({0x77, 1}), std::nullopt, valueOf(7)}));
  out.clear();
  EXPECT_STORAGE_ERROR(store.diffHashes(a, b, out, 2), StorageErrorKind::LimitExceeded,
                       "difference exceeds the requested limit");
  out.clear();
  store.diffHashes(a, a, out, 0);
  EXPECT_TRUE(out.empty());
}

TEST_F(RecordTreeTest, TwoSingleLeavesDifferAsRemovalThenAddition) {
  const Digest a = build({{keyOf({0x90}), valueOf(1)}});
  const Digest b = build({{keyOf({0x10}), valueOf(2)}});
  std::vector<Difference> out;
  store.diffHashes(a, b, out, UINT64_MAX);
  EXPECT_EQ(out, (std::vector<Difference>{{keyOf({0x90}), valueOf(1), std::nullopt},
                                          {keyOf({0x10}), std::nullopt, valueOf(2)}}));
}

TEST_F(RecordTreeTest, DeltaHoldsWhatTheNewerTreeAddsAndNothingShared) {
  std::map<TreeKey, Digest> older;
  for (int i = 0; i < 40; ++i) {
    older[keyOf({static_cast<std::uint8_t>(i * 6), static_cast<std::uint8_t>(i)})] = valueOf(i);
  }
  std::map<TreeKey, Digest> newer = older;
  newer[keyOf({0x07, 0x01})] = valueOf(100);
  newer[keyOf({0x06, 0x01})] = valueOf(101);  // replaces a value
  const Digest a = build(older), b = build(newer);
  std::set<Digest> delta;
  store.collectTreeDelta(a, b, delta, 0);
  // Every node or value of the newer tree is either in the delta or reachable from the older.
  std::set<Digest> olderObjects;
  std::function<void(const Digest&, std::set<Digest>&)> reach = [&](const Digest& digest,
                                                                    std::set<Digest>& out) {
    if (isZero(digest)) {
      return;
    }
    out.insert(digest);
    const auto node = store.readNode(digest);
    if (node.leaf) {
      out.insert(node.hash);
      return;
    }
    for (const Digest& child : node.children) {
      reach(child, out);
    }
  };
  std::set<Digest> newerObjects;
  reach(a, olderObjects);
  reach(b, newerObjects);
  for (const Digest& object : newerObjects) {
    EXPECT_TRUE(delta.count(object) != 0 || olderObjects.count(object) != 0);
  }
  EXPECT_TRUE(delta.count(valueOf(100)) && delta.count(valueOf(101)));
  EXPECT_FALSE(delta.count(valueOf(2)));
  EXPECT_LT(delta.size(), 12u) << "shared subtrees are skipped";
  std::set<Digest> bounded;
  EXPECT_STORAGE_ERROR(store.collectTreeDelta(a, b, bounded, 2), StorageErrorKind::LimitExceeded,
                       "bundle transfer limit: object count exceeded");
}

TEST_F(RecordTreeTest, CorruptOrderingAndBadBatchesAreRefused) {
  const Digest root =
      build({{keyOf({0x12, 0x30}), valueOf(1)}, {keyOf({0x12, 0x31}), valueOf(2)}});  // depth 3
  std::vector<TreeUpdate> updates = {TreeUpdate{keyOf({0x12, 0x30}), valueOf(5)}};
  EXPECT_STORAGE_ERROR(store.applyTree(root, updates, 0, 1, 4), StorageErrorKind::Corruption,
                       "invalid compressed tree ordering");
  std::vector<TreeUpdate> twice = {TreeUpdate{keyOf({1}), valueOf(1)}, TreeUpdate{keyOf({1}), valueOf(2)}};
  EXPECT_STORAGE_ERROR(store.buildTree(twice, 0, 2, 0), StorageErrorKind::Internal,
                       "duplicate UUID in sorted batch");
  std::vector<TreeUpdate> absent = {TreeUpdate{keyOf({1}), std::nullopt}};
  EXPECT_STORAGE_ERROR(store.buildTree(absent, 0, 1, 0), StorageErrorKind::Internal,
                       "buildTree expects present values");
}

// The node cache against a plain map: inserts, finds and erases in random order (erases move later
// entries of a probe run back over the hole), with digests that share their first word so that
// runs are long, across the table's growth and a budget that forgets everything when reached.
TEST(NodeCacheTest, AgreesWithAMapThroughErasesGrowthAndTheBudget) {
  std::mt19937 random(79);
  std::vector<Digest> digests(3000);
  for (std::size_t i = 0; i < digests.size(); ++i) {
    Digest& digest = digests[i];
    for (auto& byte : digest) {
      byte = static_cast<std::uint8_t>(random());
    }
    if (i % 3 != 0) {
      std::memcpy(digest.data(), digests[i - i % 3].data(), 8);  // same home slot as another
    }
  }
  const auto nodeOf = [](const Digest& digest, std::size_t i) {
    Bytes bytes(i % 2 == 0 ? detail::NodeCache::leafBytes : detail::NodeCache::branchBytes);
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      bytes[k] = static_cast<std::uint8_t>(digest[k % 32] + k);
    }
    return bytes;
  };
  for (const std::uint64_t budget : {std::uint64_t{1} << 30, std::uint64_t{200} << 10}) {
    SCOPED_TRACE(budget);
    detail::NodeCache cache(budget);
    std::map<Digest, Bytes> model;
    EXPECT_FALSE(cache.insert(digests[0], Bytes(48).data(), 48)) << "only node sizes are kept";
    for (int step = 0; step < 40000; ++step) {
      const std::size_t i = random() % digests.size();
      const Digest& digest = digests[i];
      if (random() % 3 == 0) {
        cache.erase(digest);
        model.erase(digest);
      } else {
        const Bytes bytes = nodeOf(digest, i);
        const std::size_t before = cache.size();
        const detail::NodeView kept = cache.insert(digest, bytes.data(), bytes.size());
        ASSERT_TRUE(kept);
        EXPECT_EQ(Bytes(kept.data, kept.data + kept.size), bytes);
        if (cache.size() < before) {
          model.clear();  // the budget was reached: everything went first
        }
        model[digest] = bytes;
      }
      ASSERT_EQ(cache.size(), model.size()) << "step " << step;
      ASSERT_LE(cache.bytes(), budget);
    }
    for (std::size_t i = 0; i < digests.size(); ++i) {
      const detail::NodeView found = cache.find(digests[i]);
      const auto expected = model.find(digests[i]);
      ASSERT_EQ(static_cast<bool>(found), expected != model.end()) << i;
      if (found) {
        EXPECT_EQ(Bytes(found.data, found.data + found.size), expected->second) << i;
      }
    }
    cache.reset();
    EXPECT_TRUE(cache.empty());
    EXPECT_FALSE(cache.contains(digests[1]));
  }
}

// The kept value references against a plain map: values whose digests share their first word (so
// that probe runs are long and slots are told apart by whole digests), across the table's growth
// and the bound, past which everything kept goes.
TEST(ValueReferencesTest, AgreesWithAMapThroughGrowthAndTheBound) {
  std::mt19937 random(12);
  std::vector<Digest> digests(12000);
  for (std::size_t i = 0; i < digests.size(); ++i) {
    for (auto& byte : digests[i]) {
      byte = static_cast<std::uint8_t>(random());
    }
    if (i % 4 != 0) {
      std::memcpy(digests[i].data(), digests[i - i % 4].data(), 8);
    }
  }
  detail::ValueReferences kept(5000);
  std::map<Digest, std::vector<ModelKey>> model;
  for (std::size_t step = 0; step < 30000; ++step) {
    const Digest& digest = digests[random() % digests.size()];
    std::vector<ModelKey> references(random() % 3);
    for (ModelKey& key : references) {
      key = test::modelKey(static_cast<std::uint32_t>(random()));
    }
    const std::size_t before = kept.size();
    kept.insert(digest, references);
    if (kept.size() < before) {
      model.clear();  // the bound was reached: everything went first
    }
    model.emplace(digest, references);  // a value kept already keeps its first references
    ASSERT_EQ(kept.size(), model.size()) << "step " << step;
  }
  for (const Digest& digest : digests) {
    std::vector<ModelKey> found;
    const auto expected = model.find(digest);
    ASSERT_EQ(kept.find(digest, found), expected != model.end());
    if (expected != model.end()) {
      EXPECT_EQ(found, expected->second);
    }
  }
}

// A model commit's values and tree nodes, made and hashed in batches before they are stored, are
// stored in the order and with the bytes of one object at a time: a repository fed fixed commits
// (fixed identities and times; changed, new, deleted and referencing records, and values repeated
// within a commit) ends with the pack and index that storing one object at a time wrote.
TEST(RecordTreeCommitTest, BatchedHashingWritesThePackOfOneObjectAtATime) {
  const ProjectId project = *ProjectId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000e1");
  const CommitMetadata metadata{*UuidV7::parse("0190f5a7-3b2c-7d4e-8f01-0000000000e2"), "threads", "change"};
  const auto keyOf = [](std::uint32_t n) {
    ModelKey key{};
    key[0] = 0x42;
    key[5] = static_cast<std::uint8_t>(n * 37);  // spread over the first nibbles as well
    key[14] = static_cast<std::uint8_t>(n >> 8);
    key[15] = static_cast<std::uint8_t>(n);
    return key;
  };
  const auto record = [&](std::uint32_t n, std::uint32_t version) {
    ModelRecord made{1, {}, {}};
    if (n % 3 == 0 && n + 1 < 3000) {
      made.references = {keyOf(n + 1)};  // targets are never among the deleted (n % 3 == 2)
    }
    // Every fifth record of a commit repeats another's value.
    const std::uint32_t seed = n % 5 == 0 ? 7 : n;
    made.payload.assign(40 + seed % 200, static_cast<std::uint8_t>(seed * 13 + version));
    return made;
  };
  const auto history = [&](const std::filesystem::path& root) {
    Repository repository(root);
    repository.createUnbornBranch(project, "main", *BranchId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000e3"),
                                  {});
    std::vector<ModelChange> first;
    for (std::uint32_t n = 0; n < 3000; ++n) {
      first.push_back({keyOf(n), record(n, 0)});
    }
    repository.commitModel(
        project, "main", std::move(first), metadata, std::nullopt, false,
        ReservedRevision{*RevisionId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000f1"), 1700000000000});
    std::vector<ModelChange> second;
    for (std::uint32_t n = 0; n < 3300; n += 2) {
      if (n < 3000 && n % 3 == 2 && n % 4 == 0) {
        second.push_back({keyOf(n), std::nullopt});
      } else {
        second.push_back({keyOf(n), record(n, 1)});
      }
    }
    repository.commitModel(
        project, "main", std::move(second), metadata, std::nullopt, false,
        ReservedRevision{*RevisionId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000f2"), 1700000001000});
    return std::pair{test::readFile(root / "objects.pack"), test::readFile(root / "objects.idx")};
  };
  test::ScratchDir dir("velto-tree-threads");
  const auto one = history(dir.path() / "repo");
  // The digests of what one object at a time wrote before values and nodes were hashed in batches.
  EXPECT_EQ(toHex(sha256(bytesOf(one.first))),
            "92f2a113636d4fb75717f4cb0d9fc3ec2650cba6b0dcdadfc55fe7642d745cbc");
  EXPECT_EQ(toHex(sha256(bytesOf(one.second))),
            "fe8ab167c0d93f2daf61df9e2d562f43b3b84ec57e62eacfc0f97ecbb1bb52f3");
}

// A value the batched read of a model commit finds damaged on disk is reported, not taken.
TEST(RecordTreeCommitTest, DamageMetByTheBatchedCheckIsReported) {
  const ProjectId project = *ProjectId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000e4");
  const CommitMetadata metadata{*UuidV7::parse("0190f5a7-3b2c-7d4e-8f01-0000000000e5"), "threads", "damage"};
  const auto keyOf = [](std::uint32_t n) {
    ModelKey key{};
    key[0] = static_cast<std::uint8_t>(n * 37);
    key[13] = 1;  // never the null key
    key[14] = static_cast<std::uint8_t>(n >> 8);
    key[15] = static_cast<std::uint8_t>(n);
    return key;
  };
  const auto recordOf = [](std::uint32_t n, std::uint8_t version) {
    return ModelRecord{1, {}, Bytes(100 + n % 50, static_cast<std::uint8_t>(n + version))};
  };
  const auto commitAll = [&](Repository& repository, std::uint8_t version) {
    std::vector<ModelChange> changes;
    for (std::uint32_t n = 0; n < 3000; ++n) {
      changes.push_back({keyOf(n), recordOf(n, version)});
    }
    repository.commitModel(project, "main", std::move(changes), metadata, std::nullopt, false, std::nullopt);
  };
  test::ScratchDir dir("velto-tree-threads-damage");
  const std::filesystem::path root = dir.path() / "repo";
  {
    Repository repository(root);
    repository.createUnbornBranch(project, "main", std::nullopt, {});
    commitAll(repository, 0);
    Bytes object = {0x56};  // the value tag, then the encoded record
    const Bytes encoded = encodeModelRecord(recordOf(1234, 0));
    object.insert(object.end(), encoded.begin(), encoded.end());
    const std::optional<PackLocation> location = native(repository).indexLocation(sha256(object));
    ASSERT_TRUE(location.has_value());
    std::string pack = test::readFile(root / "objects.pack");
    pack[static_cast<std::size_t>(location->offset + 20)] ^= 0x01;
    test::writeFile(root / "objects.pack", pack);
  }
  Repository reopened(root);
  EXPECT_STORAGE_ERROR(commitAll(reopened, 1), StorageErrorKind::Corruption,
                       "content checksum mismatch during read");
}

}  // namespace
}  // namespace velto::zofta
