// Repository verification, the published identity audit, the logical graph verification and
// the external sort of reference edges.

#include "logical_graph_verification.h"
#include "bundle_test_support.h"
#include "sorted_reference_edges.h"

#include <velto/store/repository.h>
#include <velto/store/revision_resolver.h>
#include <velto/store/scratch_file.h>

namespace velto::zofta {
namespace {

using test::bundleProject;

TEST(RepositoryVerificationTest, ACleanRepositoryVerifiesWithTheCountsOfWhatItHolds) {
  test::ScratchDir dir("velto-verify-clean");
  {
    Repository empty(dir.path() / "empty");
    // With no history written, the expected result is a value-initialised struct, so every count
    // in it must be at its default and the run must not throw.
    EXPECT_EQ(empty.verifyRepository(), (RepositoryVerification{}));
  }
  Repository repository(dir.path() / "repo");
  test::seedHistory(repository, 5);
  const RepositoryVerification first = repository.verifyRepository();
  EXPECT_EQ(first, test::reachableCounts(repository));
  // A second run must give the same counts, so verifying leaves nothing behind that the next run
  // would count.
  EXPECT_EQ(repository.verifyRepository(), first);
  // Leftover staging files of an interrupted publication are not bindings.
  test::writeFile(
      repository.rootDirectory() / "revision-v2" / "ids" / (".stage-" + RevisionId::generate().toString()),
      "x");
  // The counts stay as they were although the staging file holds only "x". The name carries an id
  // in the form toString() gives; the same name in upper case is refused in the damage test below.
  EXPECT_EQ(repository.verifyRepository(), first);
}

// Damage made on purpose, each in a fresh copy of a seeded repository.
TEST(RepositoryVerificationTest, DamageIsReportedAsCorruptionWithItsContext) {
  test::ScratchDir dir("velto-verify-damage");
  const std::string prefix = "logical repository verification failed: ";
  struct Case {
    const char* name;
    std::function<void(Repository&)> damage;
    std::string message;  // empty: only the kind is checked
    // Set where the message goes on with text this table cannot give beforehand, such as the hex
    // digest of a tree that is only built when the damage runs.
    bool prefixOnly = false;
  };
  // Writes a revision around the digests it is given, so hand-built objects become reachable for
  // the verifier. The damage cases call it last, after syncPack(), because the revision names
  // objects that were stored before it.
  const auto commitTree = [](Repository& repository, const Digest& root, const Digest& references,
                             bool model) {
    repository.writeRevision(bundleProject, root, references, model, test::commitBy(), {});
  };
  const std::vector<Case> cases = {
      {"value without its tag",
       [&](Repository& r) {
         detail::NativeStore& store = test::native(r);
         // The other values in these tests start with 'V'. Here the first byte is 'W', while the
         // digest and the tree around it are correct, so the value's tag is the one thing left to
         // object to.
         const Digest value = store.store(test::bytesOf("Wflipped"));
         const Digest root = store.buildTree({{test::modelKey(1), value}}, 0, 1, 0);
         store.syncPack();
         commitTree(r, root, {}, false);
       },
       prefix + "invalid bundled model/raw value"},
      {"tree node child in the wrong slot",
       [&](Repository& r) {
         detail::NativeStore& store = test::native(r);
         const Digest a = store.store(test::bytesOf("Va"));
         const Digest b = store.store(test::bytesOf("Vb"));
         ModelKey k1 = test::modelKey(1);
         ModelKey k2 = test::modelKey(2);
         // At depth 1 a key's first nibble must match the branch prefix and its second picks the
         // slot. k2 begins 0x52: its 5 differs from the 4 in the prefix set below, and its 2 is
         // not slot 5, where leaf2 is placed.
         k2[0] = 0x52;
         detail::NativeStore::TreeNode leaf1{true, k1, a};
         detail::NativeStore::TreeNode leaf2{true, k2, b};
         detail::NativeStore::TreeNode branch;
         branch.depth = 1;
         branch.children[2] = store.storeNode(leaf1);  // belongs in slot 4 (nibble 1 of 0x42...)
         branch.children[5] = store.storeNode(leaf2);
         branch.prefix[0] = 0x40;
         Bytes bytes = detail::NativeStore::encodeNode(branch);
         const Digest root = store.store(bytes);
         store.syncPack();
         commitTree(r, root, {}, false);
       },
       prefix + "tree ", true},
      {"reference index that is not the inverse of the records",
       [&](Repository& r) {
         detail::NativeStore& store = test::native(r);
         // Record 1 refers to nothing, yet the index built below says that key 9 refers to it.
         // Both trees are well formed on their own; only comparing them shows the fault.
         const Bytes record = encodeModelRecord(test::modelRecord(1, {}, "x"));
         Bytes value{'V'};
         value.insert(value.end(), record.begin(), record.end());
         const Digest root = store.buildTree({{test::modelKey(1), store.store(value)}}, 0, 1, 0);
         Bytes inr = test::bytesOf("INR1");
         // An index value is the tag, a four-byte count with the high byte first, then that many
         // referrer keys. Here the count is 1 and one key follows.
         inr.insert(inr.end(), {0, 0, 0, 1});
         const ModelKey referrer = test::modelKey(9);
         inr.insert(inr.end(), referrer.begin(), referrer.end());
         const Digest index = store.buildTree({{test::modelKey(1), store.store(inr)}}, 0, 1, 0);
         store.syncPack();
         commitTree(r, root, index, true);
       },
       prefix + "model revision ", true},
      {"binding to a missing record",
       [&](Repository& r) {
         Digest missing;
         // No stored record hashes to 32 bytes of 0x77. The binding itself is properly encoded and
         // filed under its own id, so only the lookup of the record can fail.
         missing.fill(0x77);
         const RevisionId id = RevisionId::generate();
         const auto binding = bindingBytes(id, bundleProject, missing);
         test::writeFile(r.rootDirectory() / "revision-v2" / "ids" / id.toString(),
                         std::string(binding.begin(), binding.end()));
       },
       "missing or altered immutable revision record"},
      {"two ids bound to one record",
       [&](Repository& r) {
         const RevisionId head = r.head(bundleProject, "main");
         // The new id is bound to the record that belongs to head. Hash and project are both
         // right, so the mismatch can only come from the UUID that the record carries.
         const Digest hash = sha256(*r.readRevision(bundleProject, head));
         const RevisionId id = RevisionId::generate();
         const auto binding = bindingBytes(id, bundleProject, hash);
         test::writeFile(r.rootDirectory() / "revision-v2" / "ids" / id.toString(),
                         std::string(binding.begin(), binding.end()));
       },
       "resolved revision UUID or project mismatch"},
      {"binding named by upper-case text",
       [&](Repository& r) {
         std::string name = RevisionId::generate().toString();
         std::transform(name.begin(), name.end(), name.begin(), ::toupper);
         // The contents are no binding either, but the expected message is about the filename, so
         // the name is judged before the file is read as a binding.
         test::writeFile(r.rootDirectory() / "revision-v2" / "ids" / name, "x");
       },
       "non-UUIDv7 revision identity filename"},
      {"staging entry of upper-case text",
       [&](Repository& r) {
         std::string name = RevisionId::generate().toString();
         std::transform(name.begin(), name.end(), name.begin(), ::toupper);
         test::writeFile(r.rootDirectory() / "revision-v2" / "ids" / (".stage-" + name), "x");
       },
       "unsafe staging entry"},
      {"directory named by a revision id",
       [&](Repository& r) {
         // The name is a proper id, so this entry can only be refused for being a directory
         // instead of a file.
         std::filesystem::create_directory(r.rootDirectory() / "revision-v2" / "ids" /
                                           RevisionId::generate().toString());
       },
       "unsafe published identity entry"},
      {"branch head bound elsewhere",
       [&](Repository& r) {
         const RevisionId head = r.head(bundleProject, "raw");
         // Only the identity file goes. The branch still names this id and the record is
         // untouched, so the audit has to start from the branch heads as well as from the files in
         // ids.
         std::filesystem::remove(r.rootDirectory() / "revision-v2" / "ids" / head.toString());
       },
       "branch HEAD UUID/SHA does not match the published revision"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir round("velto-verify-case");
    // Damage is never undone, so each case needs its own repository; otherwise a later case could
    // fail with the message of an earlier one.
    Repository repository(round.path());
    test::seedHistory(repository, 9, 3);
    c.damage(repository);
    const StorageError error = test::captureStorageError([&] { repository.verifyRepository(); });
    EXPECT_EQ(error.kind(), StorageErrorKind::Corruption) << error.what();
    if (c.prefixOnly) {
      EXPECT_TRUE(std::string(error.what()).starts_with(c.message)) << error.what();
    } else {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

// Reference targets are looked up in ascending order, neighbours sharing most of their trie path:
// a key left out beside present ones is still found missing.
TEST(RepositoryVerificationTest, AReferenceTargetMissingAmongNeighboursSharingItsPathIsFound) {
  // Records 1..40 where record n refers to n + 1 (record 40 only when 41 is the missing key),
  // without the record `missing` (0: none); the index is the exact inverse of the references.
  for (const std::uint32_t missing : {0u, 17u, 33u, 41u}) {
    SCOPED_TRACE(missing);
    test::ScratchDir dir("velto-verify-targets");
    Repository repository(dir.path());
    test::seedHistory(repository, 4, 2);
    detail::NativeStore& store = test::native(repository);
    std::vector<TreeUpdate> records;
    std::vector<TreeUpdate> index;
    for (std::uint32_t n = 1; n <= 40; ++n) {
      // Skipping the record drops its own reference too. With 17 missing, key 18 gets no index
      // entry, but record 16 still refers to 17 and the index still lists 16 under key 17. Index
      // and records thus agree, and the absent target is the only fault.
      if (n == missing) {
        continue;
      }
      std::vector<std::uint32_t> references;
      if (n < 40 || missing == 41) {
        references.push_back(n + 1);
      }
      const Bytes record = encodeModelRecord(test::modelRecord(1, references, "r"));
      Bytes value{'V'};
      value.insert(value.end(), record.begin(), record.end());
      records.push_back({test::modelKey(n), store.store(value)});
      if (!references.empty()) {
        Bytes inr = test::bytesOf("INR1");
        inr.insert(inr.end(), {0, 0, 0, 1});
        const ModelKey referrer = test::modelKey(n);
        inr.insert(inr.end(), referrer.begin(), referrer.end());
        // The index is keyed by the target and holds the referrer. Each target n + 1 is named by
        // record n alone, so a count of 1 is right for every entry.
        index.push_back({test::modelKey(n + 1), store.store(inr)});
      }
    }
    const Digest root = store.buildTree(records, 0, records.size(), 0);
    const Digest references = store.buildTree(index, 0, index.size(), 0);
    store.syncPack();
    repository.writeRevision(bundleProject, root, references, true, test::commitBy(), {});
    if (missing == 0) {
      // The control must pass, which shows that the hand-built trees and index are valid and that
      // the other rounds fail because of the missing key.
      EXPECT_NO_THROW(repository.verifyRepository());
      continue;
    }
    const StorageError error = test::captureStorageError([&] { repository.verifyRepository(); });
    EXPECT_EQ(error.kind(), StorageErrorKind::Corruption);
    EXPECT_TRUE(std::string(error.what()).ends_with("bundled model reference target does not exist"))
        << error.what();
  }
}

TEST(RepositoryVerificationTest, ManyReferenceEdgesSpillToAnUnlinkedFileWithinTheScratchBudget) {
  test::ScratchDir dir("velto-verify-spill");
  Repository repository(dir.path());
  repository.createUnbornBranch(bundleProject, "main", std::nullopt, {});
  std::vector<ModelChange> changes{test::put(1)};
  for (std::uint32_t n = 2; n <= 8300; ++n) {
    // Every record from 2 to 8300 refers to record 1, which gives 8,299 edges. That is more than
    // the 8,192 the sorter keeps in memory, so the check has to spill.
    changes.push_back(test::put(n, {1}));
  }
  repository.commitModel(bundleProject, "main", std::move(changes), test::commitBy(), std::nullopt, false,
                         std::nullopt);
  // Under the limit in force at the start the same repository verifies, so the refusal below comes
  // from the smaller budget alone. An edge takes at least 32 bytes, so a run of 8,192 needs
  // 262,144 or more, far above 4,096.
  EXPECT_EQ(repository.verifyRepository().modelStates, 1u);
  // 8,299 edges spill one run: a budget smaller than a run refuses the check.
  setInternalScratchLimit(4096);
  const StorageError error = test::captureStorageError([&] { repository.verifyRepository(); });
  // The limit is set through a free function and not on the repository, so it would stay in force
  // for later tests of the same process if it were not reset here.
  setInternalScratchLimit(0);
  // Running out of scratch space says nothing about the stored data, so the kind has to be Busy
  // and not Corruption.
  EXPECT_EQ(error.kind(), StorageErrorKind::Busy);
  EXPECT_TRUE(std::string(error.what()).ends_with("native internal scratch limit exceeded")) << error.what();
  // The failed run must give back what it reserved, or later checks would find the budget already
  // used up. The scratch directory must be empty for the same reason.
  EXPECT_EQ(internalScratchReservedBytes(), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(repository.scratchDirectory()));
}

// The verifier's table of objects starts small when it is not told how many to expect and grows
// during the walk, while entries taken before are still in use: the proof and its counts are
// those of a table made large enough at once.
TEST(LogicalGraphVerificationTest, ATableThatGrowsDuringTheWalkProvesWhatALargeOneDoes) {
  test::ScratchDir dir("velto-verify-growth");
  Repository repository(dir.path() / "repo");
  repository.createUnbornBranch(bundleProject, "main", std::nullopt, {});
  std::vector<ModelChange> changes{test::put(1)};
  for (std::uint32_t n = 2; n <= 9000; ++n) {
    // The targets are only keys 1 to 7; record 40, for example, refers to 40 % 7 + 1 = 6. No
    // record refers to 40, so the next commit can erase it without leaving a dangling reference.
    changes.push_back(test::put(n, {n % 7 + 1}));
  }
  repository.commitModel(bundleProject, "main", std::move(changes), test::commitBy(), std::nullopt, false,
                         std::nullopt);
  // One addition, one removal and one changed reference (record 41 moves from key 7 to key 5) give
  // a second model state that differs from its parent in a few records.
  repository.commitModel(bundleProject, "main", {test::put(9001, {3}), test::erase(40), test::put(41, {5})},
                         test::commitBy(), std::nullopt, false, std::nullopt);
  detail::NativeStore& store = test::native(repository);
  const Bytes head = *repository.readRevision(bundleProject, repository.head(bundleProject, "main"));
  // Stored revision records are translated into the logical form the verifier reads, and
  // everything else is passed on as stored. The digest asked for remains that of the stored
  // record, which is why the root below is the hash of the native bytes.
  const LogicalObjectLoader loader = [&](const Digest& digest) {
    Bytes bytes = store.load(digest);
    return isRevisionRecord(bytes) ? logicalRevisionFrom(bytes, bundleProject) : bytes;
  };
  // The last argument tells the verifier how many objects to expect. The call at the end of the
  // test leaves it out, and both must give equal summaries.
  const LogicalGraphSummary sized =
      verifyLogicalGraph({sha256(head)}, loader, dir.path(), {}, nullptr, {}, {}, store.indexCount);
  // Past the first table's half (8,192 entries): the walk grew it.
  EXPECT_GT(sized.objects, 8192u);
  EXPECT_EQ(sized.revisions, 2u);
  EXPECT_EQ(sized.modelStates, 2u);
  EXPECT_EQ(verifyLogicalGraph({sha256(head)}, loader, dir.path(), {}, nullptr), sized);
}

// The first four bytes hold n with the high byte first, so comparing keys byte by byte orders them
// by n. The last byte depends on n as well, so a key cut short or mixed with another would show.
// For n = 300 the key starts 0, 0, 1, 44 and ends in 2100 mod 256 = 52.
SortKey edge(std::uint32_t n) {
  SortKey key{};
  for (int i = 0; i < 4; ++i) {
    key[i] = static_cast<std::uint8_t>(n >> (8 * (3 - i)));
  }
  key[31] = static_cast<std::uint8_t>(n * 7);
  return key;
}

TEST(SortedReferenceEdgesTest, EdgesComeBackAscendingFromMemoryOrFromMergedRuns) {
  test::ScratchDir dir("velto-sorted-edges");
  std::mt19937 random(3);
  // The counts sit on both sides of the buffer size of 8,192, with an empty sorter, a single edge
  // and a case of several runs added.
  for (std::uint32_t count : {0u, 1u, 8191u, 8192u, 8193u, 20000u}) {
    SCOPED_TRACE(count);
    SortedReferenceEdges sorter(dir.path());
    std::vector<SortKey> expected;
    for (std::uint32_t i = 0; i < count; ++i) {
      // Drawing from count / 2 + 1 values forces repeats: 8,192 edges share at most 4,097 values.
      // The sorter must return every copy, since the result is compared with the full sorted list.
      expected.push_back(edge(random() % (count / 2 + 1)));  // repeats included
      sorter.append(expected.back());
    }
    sorter.finalize();
    // A buffer that is exactly full is already spilled: 8,191 edges stay in memory, 8,192 go to a
    // file.
    EXPECT_EQ(sorter.hasScratchFile(), count >= SortedReferenceEdges::bufferEdges);
    // Each full buffer is one run, and once there is a run the remainder becomes another. 8,191
    // gives 0, 8,192 gives 1, 8,193 gives 2, and 20,000 gives 2 full runs plus one of 3,616 edges,
    // so 3.
    EXPECT_EQ(sorter.runCount(),
              count / SortedReferenceEdges::bufferEdges + (count > 8192 && count % 8192 != 0));
    std::sort(expected.begin(), expected.end());
    std::vector<SortKey> got;
    while (const auto next = sorter.next()) {
      got.push_back(*next);
    }
    EXPECT_EQ(got, expected);
    // finalize() ends the appending phase for good; neither call becomes possible again once the
    // edges have been read out.
    EXPECT_STORAGE_ERROR(sorter.append(edge(1)), StorageErrorKind::Internal,
                         "cannot append to finalized reference sorter");
    EXPECT_STORAGE_ERROR(sorter.finalize(), StorageErrorKind::Internal, "reference sorter finalized twice");
  }
  SortedReferenceEdges unfinished(dir.path());
  EXPECT_STORAGE_ERROR(unfinished.next(), StorageErrorKind::Internal, "reference sorter must be finalized");
  // The sorters of the loop are destroyed by now, and some of them spilled into this directory, so
  // nothing of their files may remain.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(LogicalGraphVerificationTest, StructureFaultsCarryTheirTreeContext) {
  test::ScratchDir dir("velto-logical");
  std::map<Digest, Bytes> objects;
  const auto add = [&](Bytes bytes) {
    // The digest has to be taken before the move, which may leave bytes empty.
    const Digest digest = sha256(bytes);
    objects[digest] = std::move(bytes);
    return digest;
  };
  const LogicalObjectLoader loader = [&](const Digest& digest) {
    const auto it = objects.find(digest);
    if (it == objects.end()) {
      // A digest that was never added fails with a text none of the expected messages ends in, so
      // a wrongly built case cannot pass by accident.
      throw StorageError(StorageErrorKind::Corruption, "missing");
    }
    return it->second;
  };
  // Layout: 'S', the tree digest at 1 to 32, the reference index digest at 33 to 64 (zero here),
  // the model flag at 65, the parent count at 66, then 32 bytes for each parent.
  const auto revision = [&](const Digest& tree, std::vector<Digest> parents, std::uint8_t model = 0) {
    Bytes bytes{'S'};
    bytes.insert(bytes.end(), tree.begin(), tree.end());
    bytes.insert(bytes.end(), 32, 0);
    bytes.push_back(model);
    bytes.push_back(static_cast<std::uint8_t>(parents.size()));
    for (const Digest& p : parents) {
      bytes.insert(bytes.end(), p.begin(), p.end());
    }
    return add(bytes);
  };
  // Layout: 'L', a 16-byte key at 1 to 16, the value digest at 17 to 48. Only the first key byte
  // is set, so leaves differ in their first two nibbles and the rest are zero.
  const auto leaf = [&](std::uint8_t first, const Digest& value) {
    Bytes bytes(49, 0);
    bytes[0] = 'L';
    bytes[1] = first;
    std::copy(value.begin(), value.end(), bytes.begin() + 17);
    return add(bytes);
  };
  // Layout: 'B', the depth, a 16-byte prefix at 2 to 17, then 16 child digests of 32 bytes, which
  // makes 18 + 512 = 530. Slot s starts at 18 + 32 * s and an unused slot stays zero. The depth is
  // the index of the nibble that picks the slot.
  const auto branch = [&](std::uint8_t depth, std::vector<std::pair<int, Digest>> children,
                          std::uint8_t prefix = 0) {
    Bytes bytes(530, 0);
    bytes[0] = 'B';
    bytes[1] = depth;
    bytes[2] = prefix;
    for (const auto& [slot, child] : children) {
      std::copy(child.begin(), child.end(), bytes.begin() + 18 + 32 * slot);
    }
    return add(bytes);
  };
  const Digest value = add(test::bytesOf("Vv"));
  const Digest a = leaf(0x10, value);
  const Digest b = leaf(0x20, value);
  const Digest good = branch(0, {{1, a}, {2, b}});
  const auto verify = [&](const Digest& root) {
    return verifyLogicalGraph({root}, loader, dir.path(), {}, nullptr);
  };
  const LogicalGraphSummary summary = verify(revision(good, {}));
  // Five objects: the revision, the branch, two leaves and the value. Both leaves hold the same
  // value and it counts once. The 3 is the branch with its two leaves, and the 0 is there because
  // the revision is not a model one.
  EXPECT_EQ(summary, (LogicalGraphSummary{5, 1, 3, 0}));
  // A zero tree digest means an empty tree. It is not loaded, or the loader would throw, so the
  // revision is the only object.
  EXPECT_EQ(verify(revision({}, {})), (LogicalGraphSummary{1, 1, 0, 0}));

  const Digest grandchild = leaf(0x21, value);  // under slot 2 of its branch but keyed for slot 1
  // This branch is itself in order: its prefix nibble 2 fits slot 2 of the parent, and key 0x23
  // belongs in slot 3. Only the grandchild is misplaced, two levels down, so the message must name
  // both trees, the outer one first.
  const Digest child = branch(1, {{2, grandchild}, {3, leaf(0x23, value)}}, 0x20);
  const Digest parent = branch(0, {{1, a}, {2, child}});
  const StorageError nested = test::captureStorageError([&] { verify(revision(parent, {})); });
  EXPECT_EQ(std::string(nested.what()),
            "tree " + toHex(parent) + ": tree " + toHex(child) + ": bundled trie child occupies wrong slot");
  struct Case {
    const char* name;
    Digest root;
    std::string message;
  };
  const Digest selfParent = [&] {
    // Two revisions listing each other cannot be built by hash; a revision of a loader that
    // answers its own hash as its parent stands for the cycle.
    Bytes bytes{'S'};
    bytes.insert(bytes.end(), 66, 0);
    bytes[66] = 1;
    bytes.insert(bytes.end(), 32, 0xAB);
    Digest fake;
    fake.fill(0xAB);
    // Stored directly and not through add(), because these bytes do not hash to the digest they
    // answer to. The case relies on the verifier following digests as the loader answers them.
    objects[fake] = bytes;
    return fake;
  }();
  const Digest selfChild = [&] {
    // Likewise a branch answered as its own child stands for a cyclic trie.
    Digest fake;
    fake.fill(0xCD);
    Bytes bytes(530, 0);
    bytes[0] = 'B';
    // A sound leaf in slot 1 gives the branch two children, so it passes the child count check and
    // the walk gets as far as the link to itself.
    std::copy(a.begin(), a.end(), bytes.begin() + 18 + 32 * 1);
    std::copy(fake.begin(), fake.end(), bytes.begin() + 18 + 32 * 2);
    objects[fake] = bytes;
    return fake;
  }();
  // The nibbles decide these cases. Prefix 0x21 at depth 1 may hold only its first nibble, so the
  // 1 is surplus. At depth 2 under prefix 0x20, key 0x21 fits slot 0 by its third nibble but not
  // the prefix. At depth 1, keys 0x31 and 0x33 fit slots 1 and 3, but their first nibble is 3
  // where the prefix has 2. The 530 zero bytes have no 'B' in front and are refused by their tag.
  const std::vector<Case> cases = {
      {"single child", revision(branch(0, {{1, a}}), {}), "invalid bundled branch child count"},
      {"branch its own child", revision(selfChild, {}), "cyclic bundled trie"},
      {"depth 32", revision(add(Bytes(530, 0)), {}), "invalid bundled tree tag"},
      // The prefix holds nibbles beyond the depth: at an odd depth, and at depth 0.
      {"prefix past an odd depth",
       revision(branch(1, {{1, leaf(0x21, value)}, {3, leaf(0x23, value)}}, 0x21), {}),
       "noncanonical bundled trie prefix"},
      {"prefix past depth 0", revision(branch(0, {{1, a}, {2, b}}, 0x01), {}),
       "noncanonical bundled trie prefix"},
      // A child keyed outside its branch's prefix: in the last nibble of a whole byte, and in the
      // high nibble of an odd depth.
      {"child outside a whole-byte prefix",
       revision(branch(2, {{0, leaf(0x21, value)}, {1, leaf(0x20, value)}}, 0x20), {}),
       "bundled trie child violates compressed prefix"},
      {"child outside an odd prefix",
       revision(branch(1, {{1, leaf(0x31, value)}, {3, leaf(0x33, value)}}, 0x20), {}),
       "bundled trie child violates compressed prefix"},
      {"parent count 3",
       [&] {
         Bytes bytes{'S'};
         // The length, 67 + 3 * 32 = 163 bytes, is right for three parents, so it is the count
         // itself that is refused.
         bytes.insert(bytes.end(), 66 + 96, 0);
         bytes[66] = 3;
         return add(bytes);
       }(),
       "invalid bundled revision metadata"},
      {"revision its own parent", selfParent, "cyclic bundled revision ancestry"},
      {"raw revision with an index",
       [&] {
         Bytes bytes{'S'};
         bytes.insert(bytes.end(), 66, 0);
         // Byte 40 lies inside the index digest at 33 to 64, which makes it nonzero while the
         // model flag at 65 stays 0.
         bytes[40] = 1;
         return add(bytes);
       }(),
       "raw bundled revision has reference index"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StorageError error = test::captureStorageError([&] { verify(c.root); });
    EXPECT_EQ(error.kind(), StorageErrorKind::Corruption);
    // Only the end is compared, because faults in a tree are reported behind the context of the
    // trees above them.
    EXPECT_TRUE(std::string(error.what()).ends_with(c.message)) << error.what();
  }
  // A trusted root revision is read but nothing below it.
  ExternalVerificationMarks marks;
  marks.isTrustedObject = [](const Digest&) { return true; };
  // The same root counted one revision when verified without marks, so an object covered by a mark
  // is left out of the counts.
  EXPECT_EQ(verifyLogicalGraph({revision(good, {})}, loader, dir.path(), marks, nullptr).revisions, 0u);
}

}  // namespace
}  // namespace velto::zofta
