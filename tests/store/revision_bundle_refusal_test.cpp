// Damaged and hostile revision bundles: each is refused with its own kind and message, and the
// recipient keeps its pack, sidecar, bindings and branch records byte for byte.

#include "branch_records.h"
#include "bundle_test_support.h"
#include "project_service_support.h"

#include <velto/store/repository.h>
#include <velto/store/scratch_file.h>

#include <cerrno>
#include <cstring>

namespace velto::zofta {
namespace {

using test::BundleParts;
using test::bundleProject;
namespace fs = std::filesystem;

// A model revision whose two records and incoming-reference index are given as raw objects,
// published in `repository` with no branch; returns its record hash.
struct CraftedModel {
  std::vector<std::pair<ModelKey, Bytes>> values;     // key -> value object ("V" + record image)
  std::vector<std::pair<ModelKey, Bytes>> referrers;  // target -> "INR1" object
};

// The entries are taken by value because they are sorted by key here before the tree is built over
// the whole range. Objects are stored exactly as given, with no check of their content, which is
// what lets a test plant a malformed one. Nothing is flushed here; the caller does that once for
// both trees.
Digest treeOf(detail::NativeStore& store, std::vector<std::pair<ModelKey, Bytes>> entries) {
  std::sort(entries.begin(), entries.end());
  std::vector<TreeUpdate> updates;
  for (const auto& [key, object] : entries) {
    updates.push_back({key, store.store(object)});
  }
  return store.buildTree(updates, 0, updates.size(), 0);
}

// The count is a separate argument so that it can disagree with the keys that follow:
// `referrerObject({1}, 2)` announces two referrers and carries one.
Bytes referrerObject(std::vector<std::uint32_t> referrers, std::uint32_t count) {
  Bytes out = test::bytesOf("INR1");
  for (int i = 0; i < 4; ++i) {
    // The count is written as four bytes, highest first: i = 0 shifts by 24 and i = 3 by 0, so 2
    // becomes 0, 0, 0, 2.
    out.push_back(static_cast<std::uint8_t>(count >> (8 * (3 - i))));
  }
  for (std::uint32_t r : referrers) {
    const ModelKey key = test::modelKey(r);
    out.insert(out.end(), key.begin(), key.end());
  }
  return out;
}

// With `canonical` false the record needs at least two references, since bytes 11 to 26 are
// exchanged with bytes 27 to 42. The swap works on the encoded image, before the tag is put in
// front, so references 2, 3 become 3, 2 and the object still hashes correctly as stored.
Bytes valueOf(const ModelRecord& record, bool canonical = true) {
  Bytes image = encodeModelRecord(record);
  if (!canonical) {
    // Swap the first two references in the image (they follow the 11-byte head).
    std::swap_ranges(image.begin() + 11, image.begin() + 27, image.begin() + 27);
  }
  Bytes out{'V'};
  out.insert(out.end(), image.begin(), image.end());
  return out;
}

// The field order matters: the revision is built by position in `writeCraftedRevision` and
// unpacked by position in `craftedBundle`. Swapping `tree` and `index` would compile and mix up
// the two roots.
struct CraftedRevision {
  Digest tree;
  Digest index;
  RevisionId revision;
};

// One revision holding `model`, its objects stored as given.
CraftedRevision writeCraftedRevision(Repository& repository, const CraftedModel& model) {
  detail::NativeStore& store = test::native(repository);
  const Digest tree = treeOf(store, model.values);
  const Digest index = treeOf(store, model.referrers);
  // The tree objects are flushed before the revision that names them is written, so the revision
  // does not reach the disk ahead of its content.
  store.syncPack();
  return {tree, index, repository.writeRevision(bundleProject, tree, index, true, test::commitBy(), {})};
}

// A full bundle of a fresh branch whose one revision holds `model`.
std::string craftedBundle(const std::filesystem::path& root, const CraftedModel& model) {
  // The bundle is put together by hand because `exportRevisionBundle` proves the graph first and
  // would refuse these models, as the export test below shows.
  Repository repository(root);
  detail::NativeStore& store = test::native(repository);
  const auto [tree, index, revision] = writeCraftedRevision(repository, model);
  const Bytes record = *repository.readRevision(bundleProject, revision);
  const Digest tip = sha256(record);
  // A set keeps the digests unique and in ascending order, which the object section of a bundle
  // requires. The revision record is added by its own hash, since the walk below starts from the
  // two tree roots and would not reach it.
  std::set<Digest> objects{tip};
  std::vector<Digest> stack{tree, index};
  while (!stack.empty()) {
    const Digest digest = stack.back();
    stack.pop_back();
    // A zero digest stands for an empty subtree and has no object to load. A digest already in the
    // set is skipped too, so subtrees shared by the two trees are walked once.
    if (isZero(digest) || !objects.insert(digest).second) {
      continue;
    }
    const auto node = store.readNode(digest);
    if (node.leaf) {
      // A leaf names a value object, which belongs in the bundle but is not a tree node, so its
      // hash is recorded without being pushed on the stack.
      objects.insert(node.hash);
    } else {
      stack.insert(stack.end(), node.children.begin(), node.children.end());
    }
  }
  BundleParts parts;
  // Layout filled in below: magic at 0, project at 8, branch UUID at 24, HEAD revision at 40 and
  // tip digest at 56 to 87. The last eight bytes stay zero here.
  parts.header.assign(96, '\0');
  parts.header.replace(0, 8, "VELREV21");
  const auto putUuid = [&](std::size_t at, const UuidV7& id) {
    parts.header.replace(at, 16, reinterpret_cast<const char*>(id.bytes.data()), 16);
  };
  putUuid(8, bundleProject.value);
  // A new branch UUID for each bundle keeps the import from clashing with a branch the recipient
  // already has, so the refusal comes from the model itself.
  putUuid(24, UuidV7::generate());
  putUuid(40, revision.value);
  parts.header.replace(56, 32, reinterpret_cast<const char*>(tip.data()), 32);
  for (const Digest& digest : objects) {
    const Bytes bytes = store.load(digest);
    parts.entries.emplace_back(digest, std::string(bytes.begin(), bytes.end()));
  }
  return test::joinBundle(parts);
}

ModelRecord recordWith(std::vector<std::uint32_t> references) {
  return test::modelRecord(1, std::move(references), "crafted");
}

// Record 1 referring to records 2 and 3 (its references in canonical order or not), with the
// given incoming-reference index.
CraftedModel modelOfThree(bool canonical, std::vector<std::pair<ModelKey, Bytes>> referrers) {
  // The model is sound only when `canonical` is true and the index lists record 1 as referrer of
  // both 2 and 3. Each caller breaks one of these conditions.
  CraftedModel m;
  m.values = {{test::modelKey(1), valueOf(recordWith({2, 3}), canonical)},
              {test::modelKey(2), valueOf(recordWith({}))},
              {test::modelKey(3), valueOf(recordWith({}))}};
  m.referrers = std::move(referrers);
  return m;
}

// A sound model of three records but for one value that has lost its tag.
CraftedModel untaggedModel() {
  CraftedModel m = modelOfThree(
      true, {{test::modelKey(2), referrerObject({1}, 1)}, {test::modelKey(3), referrerObject({1}, 1)}});
  // Entry 1 is the value of key 2. The tag is changed before anything is stored, so the digest
  // covers the altered bytes: the hash check passes and only a check of the content can find the
  // fault.
  m.values[1].second[0] = 'W';
  return m;
}

// A repository at `root` whose branch "crafted" has one revision holding `model`, stored as given.
void publishCraftedBranch(const fs::path& root, const CraftedModel& model) {
  Repository repository(root);
  const RevisionId revision = writeCraftedRevision(repository, model).revision;
  // The branch record is written directly, without a commit or an import whose checks could reject
  // the model. `recordHash` must be the hash of the stored revision record, or the branch would
  // fail for a reason other than the crafted one.
  StoredBranch branch;
  branch.branchId = BranchId::generate();
  branch.name = "crafted";
  branch.recordHash = sha256(*repository.readRevision(bundleProject, revision));
  branch.revision = revision;
  publishStoredBranch(root, branch, true);
}

// The recipient starts at `base` and the source is two commits ahead, so both the full and the
// incremental bundle would import as they are. Each case breaks one of them, or carries a crafted
// model, and names the check that must answer.
TEST(RevisionBundleRefusalTest, DamagedBundlesAreRefusedWithoutATrace) {
  test::ScratchDir dir("velto-bundle-refusal");
  Repository source(dir.path() / "source");
  test::seedHistory(source, 11);
  const RevisionId base = source.head(bundleProject, "main");
  Repository recipient(dir.path() / "recipient");
  test::importBundle(recipient, dir.path(), test::exportBundle(source, "main"), "main");
  // Two commits are needed: the delta then holds a revision that is not HEAD, which the missing
  // ancestor case can take out.
  source.commitModel(bundleProject, "main", {test::put(700, {1}, "later")}, test::commitBy(), std::nullopt,
                     false, std::nullopt);
  source.commitModel(bundleProject, "main", {test::put(701, {700}, "latest")}, test::commitBy(), std::nullopt,
                     false, std::nullopt);
  const std::string full = test::exportBundle(source, "main");
  const std::string incremental = test::exportBundle(source, "main", base);
  const BundleParts fullParts = test::splitBundle(full, 96);
  // An incremental header is 48 bytes longer than a full one: the base UUID fills bytes 96 to 111
  // and the base digest bytes 112 to 143.
  const BundleParts deltaParts = test::splitBundle(incremental, 144);
  ASSERT_GE(deltaParts.entries.size(), 4u);

  // The revision object of the delta that is not HEAD (the first of the two new commits).
  const RevisionId head = source.head(bundleProject, "main");
  std::size_t olderRevision = 0;
  for (std::size_t i = 0; i < deltaParts.entries.size(); ++i) {
    const std::string& bytes = deltaParts.entries[i].second;
    // Revision records are recognised by their first two bytes, 'T' and 3, and only those are
    // decoded. The size is tested first so that short or empty objects are not indexed past their
    // end.
    if (bytes.size() > 2 && bytes[0] == 'T' && bytes[1] == 3 &&
        decodeRevisionRecord(Bytes(bytes.begin(), bytes.end())).id != head) {
      olderRevision = i;
    }
  }
  const Bytes foreignRecord = encodeRevisionRecord(test::sampleRevision());

  // The bundle is passed by value, so every case edits its own copy and `full` and `incremental`
  // stay intact for the imports at the end.
  const auto edit = [](std::string bytes, const auto& change) {
    change(bytes);
    return bytes;
  };
  // Flips a bit of the first object from `from` on that has bytes.
  const auto flipPayload = [](BundleParts& p, std::size_t from) {
    for (std::size_t i = from; i < p.entries.size(); ++i) {
      // Calling `back()` on an empty string is undefined, so empty objects are passed over. Only
      // the bytes change; the digest stored beside them stays, which produces the checksum
      // mismatch.
      if (!p.entries[i].second.empty()) {
        p.entries[i].second.back() ^= 0x10;
        return;
      }
    }
    FAIL() << "no object with bytes";
  };
  const auto parts = [](BundleParts p, const auto& change) {
    change(p);
    return test::joinBundle(p);
  };
  // Cases import into "main" unless they say otherwise; the crafted ones name a branch the
  // recipient does not have.
  struct Case {
    const char* name;
    std::string bundle;
    StorageErrorKind kind;
    std::string message;
    std::string branch = "main";
  };
  const std::string invalidBundle = "invalid replication bundle: ";
  // Single-byte edits aim at one header field. Byte 102 is byte 6 of the base UUID, where the high
  // half is the version: 7 XOR 1 gives 6, no longer a UUIDv7. Byte 100 lies in the timestamp, so
  // flipping it leaves a valid UUIDv7 that is merely another base. Byte 60 is inside the tip
  // digest, which then no longer matches the HEAD revision.
  std::vector<Case> cases = {
      {"wrong magic", edit(full, [](std::string& b) { b[7] = '9'; }), StorageErrorKind::InvalidInput,
       "unsupported UUIDv7 revision replication format"},
      {"shorter than 96 bytes", full.substr(0, 95), StorageErrorKind::InvalidInput,
       "invalid replication bundle file"},
      {"truncated incremental header", incremental.substr(0, 120), StorageErrorKind::InvalidInput,
       "truncated replication header"},
      {"zero tip digest", edit(full, [](std::string& b) { std::fill(b.begin() + 56, b.begin() + 88, '\0'); }),
       StorageErrorKind::InvalidInput, "invalid bundle tip digest or count"},
      {"full bundle with no objects", edit(full.substr(0, 96), [](std::string& b) { test::putCount(b, 0); }),
       StorageErrorKind::InvalidInput, "invalid bundle tip digest or count"},
      {"count beyond the file", edit(full, [](std::string& b) { test::putCount(b, b.size()); }),
       StorageErrorKind::InvalidInput, "invalid bundle tip digest or count"},
      {"unsorted hashes", parts(fullParts, [](BundleParts& p) { std::swap(p.entries[0], p.entries[1]); }),
       StorageErrorKind::InvalidInput, "invalid bundle object order or size"},
      {"repeated hash",
       parts(fullParts, [](BundleParts& p) { p.entries.insert(p.entries.begin(), p.entries[0]); }),
       StorageErrorKind::InvalidInput, "invalid bundle object order or size"},
      {"last object one byte short", full.substr(0, full.size() - 1), StorageErrorKind::InvalidInput,
       "invalid bundle object order or size"},
      {"flipped payload bit", edit(full, [](std::string& b) { b[96 + 40] ^= 0x04; }),
       StorageErrorKind::InvalidInput, "bundle object checksum mismatch"},
      // Objects are hashed several at a time: a damaged one inside a run, and one followed by a
      // later fault of another kind, are reported at the first object that has a fault.
      {"flipped bit in a later object",
       parts(fullParts, [&](BundleParts& p) { flipPayload(p, p.entries.size() / 2); }),
       StorageErrorKind::InvalidInput, "bundle object checksum mismatch"},
      {"flipped bit before unsorted hashes",
       parts(fullParts,
             [&](BundleParts& p) {
               // The damaged object comes early and the swapped pair last, so the checksum fault
               // must win even if the order fault is noticed first.
               flipPayload(p, 1);
               std::swap(p.entries[p.entries.size() - 2], p.entries.back());
             }),
       StorageErrorKind::InvalidInput, "bundle object checksum mismatch"},
      {"trailing byte", full + "x", StorageErrorKind::InvalidInput, "bundle has trailing bytes"},
      {"unauthenticated HEAD", edit(full, [](std::string& b) { b[60] ^= 1; }), StorageErrorKind::InvalidInput,
       "bundle does not authenticate its HEAD revision"},
      {"revision of another project",
       parts(fullParts,
             [&](BundleParts& p) {
               // `insertSorted` keeps the objects in digest order, so the order check passes and
               // the foreign project is what gets reported.
               test::insertSorted(p, std::string(foreignRecord.begin(), foreignRecord.end()));
             }),
       StorageErrorKind::InvalidInput, "duplicate or cross-project revision in bundle"},
      {"unreachable extra object", parts(fullParts, [](BundleParts& p) { test::insertSorted(p, "Vextra"); }),
       StorageErrorKind::InvalidInput, "bundle includes unreachable or redundant objects"},
      {"missing ancestor",
       parts(deltaParts, [&](BundleParts& p) { p.entries.erase(p.entries.begin() + olderRevision); }),
       StorageErrorKind::InvalidInput, invalidBundle + "missing parent revision"},
      {"incremental base not a UUIDv7", edit(incremental, [](std::string& b) { b[102] ^= 0x10; }),
       StorageErrorKind::InvalidInput, "invalid incremental base UUID"},
      {"zero incremental base digest",
       edit(incremental, [](std::string& b) { std::fill(b.begin() + 112, b.begin() + 144, '\0'); }),
       StorageErrorKind::InvalidInput, "invalid incremental base digest"},
      {"base the recipient is not at", edit(incremental, [](std::string& b) { b[100] ^= 1; }),
       StorageErrorKind::Conflict, "incremental recipient HEAD differs from pinned base"},
  };
  {
    // A leaf value missing from a full bundle.
    BundleParts p = fullParts;
    // The recipient may already hold this value from the first import, yet the bundle is refused:
    // a full bundle has to contain everything its HEAD reaches. The loop stops after the erase
    // because the indices behind it have shifted.
    for (std::size_t i = 0; i < p.entries.size(); ++i) {
      if (p.entries[i].second.starts_with("V")) {
        p.entries.erase(p.entries.begin() + i);
        break;
      }
    }
    cases.push_back({"missing leaf value", test::joinBundle(p), StorageErrorKind::InvalidInput,
                     invalidBundle + "bundle omits reachable object"});
  }

  // Crafted model revisions: records 1 -> {2, 3}, 2 and 3, with the index as given.
  const auto crafted = [&](const char* name, bool canonical,
                           std::vector<std::pair<ModelKey, Bytes>> referrers, const std::string& message) {
    CraftedModel model;
    model.values = {{test::modelKey(1), valueOf(recordWith({2, 3}), canonical)},
                    {test::modelKey(2), valueOf(recordWith({}))},
                    {test::modelKey(3), valueOf(recordWith({}))}};
    model.referrers = std::move(referrers);
    // Each crafted model is built in a repository directory of its own, named after the case, so
    // no objects or revisions carry over between them.
    const std::string bundle = craftedBundle(dir.path() / ("crafted-" + std::string(name)), model);
    cases.push_back({name, bundle, StorageErrorKind::InvalidInput, invalidBundle + message, "crafted"});
  };
  // These two entries are the correct index for record 1 referring to 2 and 3. With both present
  // and canonical references the model would be sound.
  const std::pair<ModelKey, Bytes> to2{test::modelKey(2), referrerObject({1}, 1)};
  const std::pair<ModelKey, Bytes> to3{test::modelKey(3), referrerObject({1}, 1)};
  crafted("non-canonical references", false, {to2, to3}, "noncanonical bundled model references");
  // The object for key 3 announces two referrers but holds one key, so its size does not fit its
  // count.
  crafted("broken INR1 object", true, {to2, {test::modelKey(3), referrerObject({1}, 2)}},
          "invalid incoming-reference index size");
  // Record 1 refers to 3, but the index has no entry for 3.
  crafted("index missing an edge", true, {to2},
          "bundled reverse-reference index is missing model references");
  // The index claims that record 1 refers to 4, which it does not.
  crafted("index with a foreign edge", true, {to2, to3, {test::modelKey(4), referrerObject({1}, 1)}},
          "bundled reverse-reference index does not match model records");

  // Taken once, after all bundles are built. Every case is compared with this same state, so a
  // change left by one refusal cannot become the baseline of the next.
  const test::ByteFingerprint before = test::byteFingerprint(recipient);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StorageError error =
        test::captureStorageError([&] { test::importBundle(recipient, dir.path(), c.bundle, c.branch); });
    EXPECT_EQ(error.kind(), c.kind) << error.what();
    const std::string text = error.what();
    // The searched words pick out the messages that carry a revision hash, which is not known
    // beforehand, so only the start and end are compared. The index size message contains neither
    // phrase and is compared whole, like the others.
    if (c.message.find("model references") != std::string::npos ||
        c.message.find("reverse-reference") != std::string::npos) {
      // "model revision <hash>: " sits between the bundle prefix and the check's message.
      EXPECT_TRUE(text.starts_with(invalidBundle + "model revision ")) << text;
      EXPECT_TRUE(text.ends_with(c.message.substr(invalidBundle.size()))) << text;
    } else {
      EXPECT_EQ(text, c.message);
    }
    EXPECT_EQ(test::byteFingerprint(recipient), before) << "a refused import changed the recipient";
  }
  EXPECT_NO_THROW(recipient.verifyRepository());
  // The intact bundles still import.
  EXPECT_EQ(test::importBundle(recipient, dir.path(), incremental, "main").status,
            BundleImportStatus::fastForward);
}

TEST(RevisionBundleRefusalTest, ImportsThatDoNotFitTheLocalHistoryAreConflicts) {
  test::ScratchDir dir("velto-bundle-conflict");
  Repository source(dir.path() / "source");
  test::seedHistory(source, 21);
  // Three bundles come from this history: `baseBundle` ends at `base`, `delta` holds only what
  // follows it, and `ahead` is a full bundle of the newer HEAD.
  const RevisionId base = source.head(bundleProject, "main");
  const std::string baseBundle = test::exportBundle(source, "main");
  source.commitModel(bundleProject, "main", {test::put(800)}, test::commitBy(), std::nullopt, false,
                     std::nullopt);
  const std::string delta = test::exportBundle(source, "main", base);
  const std::string ahead = test::exportBundle(source, "main");

  {
    Repository unrelated(dir.path() / "unrelated");
    // The local "main" has its own UUID and no revision yet, so the refusal can only concern the
    // branch identity and not diverging history.
    unrelated.createUnbornBranch(bundleProject, "main", std::nullopt, {});
    EXPECT_STORAGE_ERROR(test::importBundle(unrelated, dir.path(), baseBundle, "main"),
                         StorageErrorKind::Conflict, "replication would rebind branch UUID");
  }
  Repository recipient(dir.path() / "recipient");
  BundleImportProfile profile;
  const fs::path staged = dir.path() / "profiled.bundle";
  test::writeFile(staged, baseBundle);
  // The temporary Fd lives until the end of the full expression, so the descriptor stays open for
  // the whole import.
  recipient.importRevisionBundle(bundleProject, test::Fd(::open(staged.c_str(), O_RDONLY)).get(), "main", {},
                                 &profile);
  EXPECT_GT(profile.totalMs, 0.0);
  EXPECT_GT(profile.bundleObjectsRead, 0u);
  // Reading and storing are parts of the total, so their sum may not exceed it.
  EXPECT_GE(profile.totalMs, profile.readMs + profile.storeMs);
  const test::ByteFingerprint start = test::byteFingerprint(recipient);
  // `ahead` carries the UUID that the recipient already knows as "main". Importing it under any
  // other name would give one branch two names.
  EXPECT_STORAGE_ERROR(test::importBundle(recipient, dir.path(), ahead, "other"), StorageErrorKind::Conflict,
                       "incoming branch UUID is assigned to a different name");
  EXPECT_STORAGE_ERROR(test::importBundle(recipient, dir.path(), ahead, "raw"), StorageErrorKind::Conflict,
                       "incoming branch UUID is assigned to a different name");
  // An empty file is shorter than the 96-byte header, so it is refused as a malformed bundle.
  EXPECT_STORAGE_ERROR(
      recipient.importRevisionBundle(*ProjectId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000c2"),
                                     test::Fd(::open("/dev/null", O_RDONLY)).get(), "main", {}),
      StorageErrorKind::InvalidInput, "invalid replication bundle file");
  EXPECT_STORAGE_ERROR(test::importBundle(recipient, dir.path(), ahead, "bad name\n"),
                       StorageErrorKind::InvalidInput, "invalid branch name");
  BundleLimits tight;
  // The bundle breaks both limits, being larger than 100 bytes and holding more than one object;
  // the expected message fixes that the byte budget is reported first.
  tight.maxBundleBytes = 100;
  tight.maxObjectCount = 1;
  EXPECT_STORAGE_ERROR(test::importBundle(recipient, dir.path(), ahead, "main", tight),
                       StorageErrorKind::LimitExceeded, "replication bundle byte budget exceeded");
  // The limits are reset before the next one is set, or the byte budget would answer again and the
  // object limit would go untested.
  tight = {};
  tight.maxObjectBytes = 10;
  EXPECT_STORAGE_ERROR(test::importBundle(recipient, dir.path(), ahead, "main", tight),
                       StorageErrorKind::LimitExceeded, "bundle object exceeds configured limit");
  // One comparison covers all the refusals since `start`, as none of them may have written
  // anything.
  EXPECT_EQ(test::byteFingerprint(recipient), start);

  // The recipient moves on by itself: the delta no longer fits, and a full bundle diverges.
  recipient.commitModel(bundleProject, "main", {test::put(801)}, test::commitBy(), std::nullopt, false,
                        std::nullopt);
  // The recipient now has record 801 on top of `base` while the source has 800, so neither HEAD is
  // an ancestor of the other.
  const test::ByteFingerprint moved = test::byteFingerprint(recipient);
  EXPECT_STORAGE_ERROR(test::importBundle(recipient, dir.path(), delta, "main"), StorageErrorKind::Conflict,
                       "incremental recipient HEAD differs from pinned base");
  EXPECT_STORAGE_ERROR(test::importBundle(recipient, dir.path(), ahead, "main"), StorageErrorKind::Conflict,
                       "replication would replace divergent branch history");
  // A full bundle of an older HEAD than the recipient's: up to date, the local HEAD reported.
  const BundleImportResult older = test::importBundle(recipient, dir.path(), baseBundle, "main");
  EXPECT_EQ(older.status, BundleImportStatus::upToDate);
  // The result names the recipient's own newer HEAD, not the older one in the bundle, and the
  // fingerprint below shows that nothing was stored.
  EXPECT_EQ(older.head, recipient.head(bundleProject, "main"));
  EXPECT_EQ(test::byteFingerprint(recipient), moved);
}

// A full export proves the graph it writes, over the objects it has read and kept: a history
// whose objects all hash right but do not form a valid one is refused with the check that
// failed, and the output is left empty.
TEST(RevisionBundleRefusalTest, AnExportRefusesAHistoryItCannotProveAndWritesNothing) {
  struct Case {
    const char* name;
    CraftedModel model;
    std::string message;
    bool inRevisionContext;  // "model revision <hash>: " in front of the message
  };
  const std::pair<ModelKey, Bytes> to2{test::modelKey(2), referrerObject({1}, 1)};
  const std::pair<ModelKey, Bytes> to3{test::modelKey(3), referrerObject({1}, 1)};
  const Case cases[] = {
      {"non-canonical references", modelOfThree(false, {to2, to3}), "noncanonical bundled model references",
       true},
      {"index missing an edge", modelOfThree(true, {to2}),
       "bundled reverse-reference index is missing model references", true},
      {"index with a foreign edge",
       modelOfThree(true, {to2, to3, {test::modelKey(4), referrerObject({1}, 1)}}),
       "bundled reverse-reference index does not match model records", true},
      {"value without its tag", untaggedModel(), "invalid bundled model/raw value", false},
  };
  test::ScratchDir dir("velto-bundle-export-unproved");
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = dir.path() / std::to_string(++round);
    publishCraftedBranch(root, c.model);
    // A new handle: nothing of this history is proved or kept yet.
    Repository repository(root);
    ScratchFile file = repository.createScratchFile();
    // The proof runs before any output, so a refusal must leave the scratch file at length zero.
    const StorageError error = test::captureStorageError(
        [&] { repository.exportRevisionBundle(bundleProject, "crafted", file.fd(), {}); });
    // The same model faults are InvalidInput when they arrive in a bundle, but Corruption here,
    // because they were found in the repository's own store.
    EXPECT_EQ(error.kind(), StorageErrorKind::Corruption) << error.what();
    const std::string text = error.what();
    if (c.inRevisionContext) {
      EXPECT_TRUE(text.starts_with("model revision ")) << text;
      EXPECT_TRUE(text.ends_with(": " + c.message)) << text;
    } else {
      EXPECT_EQ(text, c.message);
    }
    // Seeking to the end returns the file size, so 0 means that not one byte was written.
    EXPECT_EQ(::lseek(file.fd(), 0, SEEK_END), 0) << "a refused export wrote bytes";
  }
}

// When the flush fails, the export reports it and leaves the output empty, or, when the graph is
// not sound either, reports the graph's fault (the reason the bundle cannot be made at all, found
// before anything is written); the handle then exports the same history as a fresh handle does.
TEST(RevisionBundleRefusalTest, AFlushFailingBesideTheProofReportsOneReasonAndLeavesNothing) {
  struct Case {
    const char* name;
    bool soundGraph;
    StorageErrorKind kind;
    std::string message;
  };
  const Case cases[] = {
      {"sound history", true, StorageErrorKind::Io,
       "sync UUIDv7 revision bundle: " + std::string(std::strerror(EIO))},
      {"value without its tag", false, StorageErrorKind::Corruption, "invalid bundled model/raw value"},
  };
  test::ScratchDir dir("velto-bundle-export-flush");
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = dir.path() / std::to_string(++round);
    const std::string branch = c.soundGraph ? "main" : "crafted";
    if (c.soundGraph) {
      // This handle closes at the end of the block, so the export below starts from a new one that
      // has proved and kept nothing.
      Repository seeded(root);
      test::seedHistory(seeded, 61, 3);
    } else {
      publishCraftedBranch(root, untaggedModel());
    }
    // The repository and the scratch file are opened before the failing backend is installed, so
    // the injected error meets the export and not the setup.
    Repository repository(root);
    ScratchFile file = repository.createScratchFile();
    {
      test::FailingSyncBackend failing;
      failing.failEverySync(EIO);
      // Declared after `failing`, so it is destroyed first and the backend is uninstalled while it
      // still exists. The checks after the block then run with working syncs.
      const test::InstalledBackend installed(failing);
      const StorageError error = test::captureStorageError(
          [&] { repository.exportRevisionBundle(bundleProject, branch, file.fd(), {}); });
      EXPECT_EQ(error.kind(), c.kind) << error.what();
      EXPECT_EQ(std::string(error.what()), c.message);
    }
    EXPECT_EQ(::lseek(file.fd(), 0, SEEK_END), 0) << "a failed export left bytes";
    // Only the sound history can be exported at all. The handle that saw the failure must produce
    // the same bytes as a new one, which shows that the failed attempt left no partial state
    // behind in it.
    if (c.soundGraph) {
      Repository fresh(root);
      EXPECT_EQ(test::exportBundle(repository, branch), test::exportBundle(fresh, branch));
    }
  }
}

}  // namespace
}  // namespace velto::zofta
