// The export's refusals and its on-disk helpers, the transfer limits and the scratch tables of
// an import.

#include "bundle_location_index.h"
#include "bundle_test_support.h"
#include "disk_bundle_hashes.h"
#include "native_store.h"
#include "scratch_table.h"
#include "sorted_reference_edges.h"

#include <velto/store/bundle_limits.h>
#include <velto/store/repository.h>
#include <velto/store/scratch_file.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <thread>

namespace velto::zofta {
namespace {

using test::bundleProject;

// The same number gives the same digest in each call, so tests can ask again for what they
// inserted. Consecutive numbers give digests in no particular order, which makes sorting and
// probing do real work.
Digest digestOf(std::uint32_t n) {
  return sha256(test::bytesOf("object " + std::to_string(n)));
}

TEST(RevisionBundleExportTest, RefusesBeforeWritingAnything) {
  test::ScratchDir dir("velto-bundle-export");
  Repository repository(dir.path() / "repo");
  test::seedHistory(repository, 51, 2);
  repository.createUnbornBranch(bundleProject, "unborn", std::nullopt, {});
  // This revision is published in the same project but is not in the history of main. It therefore
  // separates the Conflict for a base that is no ancestor from the NotFound for an identity that
  // was never stored.
  const RevisionId rawHead = repository.head(bundleProject, "raw");
  const auto exportInto = [&](const std::string& branch, std::optional<RevisionId> base,
                              const std::string& prefill) {
    // Each call gets a new file, so a refusal cannot be caused by bytes from an earlier case. A
    // base selects the incremental export.
    ScratchFile file = repository.createScratchFile();
    if (!prefill.empty()) {
      ASSERT_EQ(::pwrite(file.fd(), prefill.data(), prefill.size(), 0), static_cast<ssize_t>(prefill.size()));
    }
    if (base) {
      repository.exportIncrementalRevisionBundle(bundleProject, branch, *base, file.fd(), {});
    } else {
      repository.exportRevisionBundle(bundleProject, branch, file.fd(), {});
    }
  };
  EXPECT_STORAGE_ERROR(exportInto("main", std::nullopt, "x"), StorageErrorKind::InvalidInput,
                       "bundle export requires an empty regular file");
  EXPECT_STORAGE_ERROR(exportInto("nothing", std::nullopt, ""), StorageErrorKind::NotFound,
                       "bundle branch was not found");
  EXPECT_STORAGE_ERROR(exportInto("unborn", std::nullopt, ""), StorageErrorKind::Unavailable,
                       "replication requires UUIDv7 branch HEAD");
  EXPECT_STORAGE_ERROR(exportInto("main", rawHead, ""), StorageErrorKind::Conflict,
                       "incremental recipient base is not an ancestor of source HEAD");
  EXPECT_STORAGE_ERROR(exportInto("main", RevisionId::generate(), ""), StorageErrorKind::NotFound,
                       "incremental recipient base is not published");
  BundleLimits limits;
  limits.maxObjectBytes = 8;
  ScratchFile limited = repository.createScratchFile();
  EXPECT_STORAGE_ERROR(repository.exportRevisionBundle(bundleProject, "main", limited.fd(), limits),
                       StorageErrorKind::LimitExceeded, "bundle object is larger than configured limit");
  // Reset first, or the 8-byte object limit would be reported again instead of the count. The same
  // file serves both attempts, which works only because the first refusal left it empty.
  limits = {};
  limits.maxObjectCount = 3;
  EXPECT_STORAGE_ERROR(repository.exportRevisionBundle(bundleProject, "main", limited.fd(), limits),
                       StorageErrorKind::LimitExceeded, "replication bundle object budget exceeded");
  // Seeking to the end returns the file size, so 0 shows that neither refused export wrote a byte.
  EXPECT_EQ(::lseek(limited.fd(), 0, SEEK_END), 0);

  // The path form publishes a complete file once and leaves no temporary name.
  const std::filesystem::path out = dir.path() / "out.bundle";
  repository.exportRevisionBundle(bundleProject, "main", out, {});
  const std::string written = test::readFile(out);
  EXPECT_EQ(written, test::exportBundle(repository, "main"));
  EXPECT_STORAGE_ERROR(repository.exportRevisionBundle(bundleProject, "main", out, {}),
                       StorageErrorKind::Conflict, "replication bundle destination already exists");
  // The refused second export must not have replaced or shortened the file already published.
  EXPECT_EQ(test::readFile(out), written);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".velto-export-")) << entry.path();
  }
  EXPECT_STORAGE_ERROR(repository.exportRevisionBundle(bundleProject, "main", dir.path() / "..", {}),
                       StorageErrorKind::InvalidInput, "invalid replication bundle destination");
}

TEST(RevisionBundleExportTest, TheVisitedSetGrowsAtHalfLoadAndTheSortSpillsFullBuffers) {
  test::ScratchDir dir("velto-bundle-export-tables");
  DiskBundleHashes visited(dir.path());
  for (std::uint32_t n = 0; n < 512; ++n) {
    EXPECT_TRUE(visited.insert(digestOf(n)));
  }
  // 512 hashes fill exactly half of 1024 slots. The table grows only when another new hash would
  // pass that half, so the repeated hash below changes nothing and the 513th doubles it to 2048.
  EXPECT_EQ(visited.capacity(), 1024u);
  EXPECT_FALSE(visited.insert(digestOf(7)));
  EXPECT_TRUE(visited.insert(digestOf(512)));
  EXPECT_EQ(visited.capacity(), 2048u);
  std::set<Digest> seen;
  visited.forEach([&](const Digest& d) { seen.insert(d); });
  // All 513 hashes must come through the move to the larger table, each visited.
  EXPECT_EQ(seen.size(), 513u);
  EXPECT_TRUE(visited.contains(digestOf(100)));
  EXPECT_FALSE(visited.contains(digestOf(9999)));
  EXPECT_FALSE(visited.inScratchFile());

  // Past 16 MiB of slots the table moves into a scratch file charged to the budget, keeping
  // every hash.
  {
    DiskBundleHashes large(dir.path(), 200000);
    EXPECT_FALSE(large.inScratchFile());
    EXPECT_EQ(internalScratchReservedBytes(), 0u);
    // A slot takes 32 bytes, so 16 MiB hold 524288 slots and half of them is 262144. One hash
    // more, 262145, forces the table to double to 32 MiB, which no longer fits in memory.
    constexpr std::uint32_t held = (ScratchTable::largestInMemoryBytes / 32) / 2 + 1;
    for (std::uint32_t n = 0; n < held; ++n) {
      ASSERT_TRUE(large.insert(digestOf(n)));
    }
    EXPECT_TRUE(large.inScratchFile());
    // The charge is the new table's full size, twice the in-memory maximum. The old table lived in
    // memory and never counted.
    EXPECT_EQ(internalScratchReservedBytes(), 2 * ScratchTable::largestInMemoryBytes);
    EXPECT_FALSE(large.insert(digestOf(0)));
    EXPECT_FALSE(large.insert(digestOf(held - 1)));
    EXPECT_FALSE(large.contains(digestOf(held)));
    std::uint64_t counted = 0;
    large.forEach([&](const Digest&) { ++counted; });
    EXPECT_EQ(counted, held);
  }
  EXPECT_EQ(internalScratchReservedBytes(), 0u);

  // 2047 hashes stay just below a full buffer, 2048 spill on the last append, and 5000 make two
  // full buffers with 904 left over, so the order must hold across separately spilled parts.
  for (std::uint32_t count : {2047u, 2048u, 5000u}) {
    SortedBundleHashes sorted(dir.path());
    std::set<Digest> expected;
    for (std::uint32_t n = 0; n < count; ++n) {
      sorted.append(digestOf(n));
      expected.insert(digestOf(n));
    }
    EXPECT_EQ(sorted.hasScratchFile(), count >= 2048);
    sorted.finalize();
    std::vector<Digest> got;
    while (const auto next = sorted.next()) {
      got.push_back(*next);
    }
    // The set iterates in digest order, so comparing whole sequences catches a lost hash, a
    // repeated one and a wrong order.
    EXPECT_EQ(got, std::vector<Digest>(expected.begin(), expected.end()));
  }
}

TEST(ScratchTableTest, SmallTablesLiveInMemoryLargeOnesInAChargedScratchFileAllZeroAtFirst) {
  test::ScratchDir dir("velto-scratch-table");
  // The sizes include a single byte, a length that is no power of two, and both sides of the
  // threshold: exactly the maximum stays in memory, one byte more goes to a file.
  for (const std::uint64_t length :
       {std::uint64_t{1}, std::uint64_t{3} << 20, ScratchTable::largestInMemoryBytes,
        ScratchTable::largestInMemoryBytes + 1}) {
    SCOPED_TRACE(length);
    ScratchTable table(dir.path(), "bundle-marks", length, "reserve", "map");
    const bool inFile = length > ScratchTable::largestInMemoryBytes;
    EXPECT_EQ(table.inScratchFile(), inFile);
    EXPECT_EQ(internalScratchReservedBytes(), inFile ? length : 0u);
    ASSERT_EQ(table.length(), length);
    EXPECT_TRUE(std::all_of(table.data(), table.data() + length, [](std::uint8_t b) { return b == 0; }));
    // Writing the last byte shows that the whole length is usable, and reading it through the
    // moved object shows that the move took over the same content.
    table.data()[length - 1] = 7;
    ScratchTable moved(std::move(table));
    EXPECT_EQ(moved.data()[length - 1], 7);
    // The source has to give up its table, otherwise both destructors would release it and return
    // its charge twice.
    EXPECT_EQ(table.data(), nullptr);
  }
  EXPECT_EQ(internalScratchReservedBytes(), 0u);
  // A file over the budget is refused; a table in memory is not charged.
  setInternalScratchLimit(4096);
  // 1 MiB is far above the limit of 4096 bytes, yet passes because memory tables are not charged.
  // The next size over the threshold needs a file and is refused.
  EXPECT_NO_THROW(ScratchTable(dir.path(), "bundle-marks", 1 << 20, "reserve", "map"));
  EXPECT_STORAGE_ERROR(
      ScratchTable(dir.path(), "bundle-marks", ScratchTable::largestInMemoryBytes + 1, "reserve", "map"),
      StorageErrorKind::Busy, "native internal scratch limit exceeded");
  setInternalScratchLimit(0);
  EXPECT_EQ(internalScratchReservedBytes(), 0u);
  // Neither the finished tables nor the refused one may leave a name in the directory.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(BundleLimitsTest, TheByteRuleComesFirstAndZeroSetsNoCeiling) {
  // Both ceilings are inclusive: with default limits, 68719476736 bytes (64 GiB) and 1000000
  // objects pass, and one more of either is refused.
  EXPECT_NO_THROW(checkRevisionBundleLimit(68719476736ull, 1000000, {}));
  EXPECT_STORAGE_ERROR(checkRevisionBundleLimit(68719476737ull, 1000000, {}), StorageErrorKind::LimitExceeded,
                       "replication bundle byte budget exceeded");
  EXPECT_STORAGE_ERROR(checkRevisionBundleLimit(68719476736ull, 1000001, {}), StorageErrorKind::LimitExceeded,
                       "replication bundle object budget exceeded");
  const BundleLimits limits{100, 1, 0};
  EXPECT_NO_THROW(checkRevisionBundleLimit(100, 1, limits));
  // 101 bytes and 2 objects break both rules at once; the byte rule must be the one reported.
  EXPECT_STORAGE_ERROR(checkRevisionBundleLimit(101, 2, limits), StorageErrorKind::LimitExceeded,
                       "replication bundle byte budget exceeded");
  EXPECT_STORAGE_ERROR(checkRevisionBundleLimit(100, 2, limits), StorageErrorKind::LimitExceeded,
                       "replication bundle object budget exceeded");
}

TEST(BundleVerificationTablesTest, MarksAndSummariesLiveInMappedTablesOfTheBundleObjects) {
  test::ScratchDir dir("velto-bundle-tables");
  // An index without entries is valid input. Lookups in its tables have to answer empty instead of
  // failing on tables of length zero.
  BundleLocationIndex empty(dir.path());
  empty.finalize();
  BundleVerificationTables none(dir.path(), empty);
  EXPECT_FALSE(none.lookupMark(digestOf(1)));
  EXPECT_FALSE(none.lookupSummary(digestOf(1), 0));
  int calls = 0;
  none.forEachMarkedRevision([&](const Digest&) { ++calls; });
  EXPECT_EQ(calls, 0);

  std::vector<Digest> hashes{digestOf(1), digestOf(2), digestOf(3)};
  // Sorted before appending, so the position that find() returns equals the place in this vector.
  std::sort(hashes.begin(), hashes.end());
  BundleLocationIndex index(dir.path());
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    index.append(hashes[i], 100 * i, i);
  }
  index.finalize();
  EXPECT_STORAGE_ERROR(index.append(digestOf(4), 0, 0), StorageErrorKind::Internal,
                       "cannot append to finalized replication index");
  EXPECT_EQ(index.find(hashes[2]), 2u);
  EXPECT_FALSE(index.find(digestOf(4)));
  BundleVerificationTables tables(dir.path(), index);
  // A mark of 0 says the object is in the bundle but not marked yet, while an empty result says
  // the bundle does not have it. Callers need both answers, which is why storing a 0 is refused
  // below.
  EXPECT_EQ(tables.lookupMark(hashes[1]), std::optional<std::uint8_t>(0));
  EXPECT_FALSE(tables.lookupMark(digestOf(4)));
  tables.storeMark(hashes[1], 1);
  // A second mark on the same object replaces or extends the first, but the count is of marked
  // objects and stays at 1.
  tables.storeMark(hashes[1], 0x81);
  EXPECT_EQ(tables.markedCount(), 1u);
  EXPECT_STORAGE_ERROR(tables.storeMark(digestOf(4), 1), StorageErrorKind::Internal,
                       "missing bundle verification mark");
  EXPECT_STORAGE_ERROR(tables.storeMark(hashes[0], 0), StorageErrorKind::Internal, "empty verification mark");
  std::vector<Digest> revisions;
  tables.forEachMarkedRevision([&](const Digest& d) { revisions.push_back(d); });
  EXPECT_EQ(revisions, std::vector<Digest>{hashes[1]});

  TreeSummary summary;
  summary.key[0] = 0xAB;
  summary.depth = 5;
  // Each kind has its own place for the same object, so three summaries can be stored without a
  // clash. Storing one of them again is an error, unlike storing a mark again.
  for (unsigned kind = 0; kind < 3; ++kind) {
    tables.storeSummary(hashes[0], kind, summary);
    EXPECT_EQ(tables.lookupSummary(hashes[0], kind), summary);
  }
  EXPECT_STORAGE_ERROR(tables.storeSummary(hashes[0], 1, summary), StorageErrorKind::Internal,
                       "duplicate replication trie summary");
  // Valid kinds are 0 to 2. A kind beyond them throws, so that a wrong argument is not taken for a
  // summary that has not been stored.
  EXPECT_STORAGE_ERROR(tables.lookupSummary(hashes[0], 3), StorageErrorKind::Internal,
                       "replication trie summary lookup out of range");
  summary.depth = 32;
  // This object has no summary yet, so the refusal can only come from the depth and not from the
  // duplicate check.
  EXPECT_STORAGE_ERROR(tables.storeSummary(hashes[2], 0, summary), StorageErrorKind::Internal,
                       "invalid replication trie summary depth");
  // Only one of the three objects was marked; the stored summaries do not count as marks.
  EXPECT_FALSE(tables.everyObjectMarked());
}

// An index larger than the writes it is buffered in: every entry is found at its position with its
// location (also asked again and in alternation), and hashes between entries are not found.
TEST(BundleVerificationTablesTest, AnIndexOfManyObjectsFindsEachAtItsPosition) {
  test::ScratchDir dir("velto-bundle-index");
  std::vector<Digest> hashes;
  for (std::uint32_t n = 0; n < 5000; ++n) {
    hashes.push_back(digestOf(n));
  }
  std::sort(hashes.begin(), hashes.end());
  BundleLocationIndex index(dir.path());
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    // Offsets differ for each entry and lengths run from 0 to 12, so a location read from a
    // neighbouring entry is noticed, and entries of length zero are covered too.
    index.append(hashes[i], 1000 + 7 * i, i % 13);
  }
  index.finalize();
  ASSERT_EQ(index.count(), hashes.size());
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    ASSERT_EQ(index.find(hashes[i]), i);
    ASSERT_EQ(index.find(hashes[i]), i);
    // 7919 shares no factor with 5000, so the products reach every position once in a scattered
    // order: 0, 2919, 838 and so on. A lookup that remembers its last place must still be right
    // after such jumps.
    ASSERT_EQ(index.find(hashes[(i * 7919) % hashes.size()]), (i * 7919) % hashes.size());
    Digest stored;
    BundleLocation location;
    index.at(i, stored, location);
    ASSERT_EQ(stored, hashes[i]);
    ASSERT_EQ(location.offset, 1000 + 7 * i);
    ASSERT_EQ(location.length, i % 13);
    // The same hash with its last byte changed: found only if it is an entry too.
    Digest near = hashes[i];
    // The changed hash shares 31 bytes with a real entry, so a lookup that compared only a prefix
    // would wrongly find it.
    near[31] ^= 1;
    if (!std::binary_search(hashes.begin(), hashes.end(), near)) {
      ASSERT_FALSE(index.find(near));
    }
  }
}

// The bytes of a full and an incremental bundle of a fixed history (fixed identities and times,
// records as the bundle benchmark makes them, on a smaller scale) are those the exporter wrote
// before its reads were reorganised: a faster export must not change a byte.
TEST(RevisionBundleExportTest, BundlesOfAFixedHistoryKeepTheirBytes) {
  constexpr std::uint32_t records = 1200;
  constexpr std::uint32_t revisions = 12;
  test::ScratchDir dir("velto-bundle-golden");
  Repository repository(dir.path() / "repo");
  // Branch, author and revision identities are fixed because generated ones would change the
  // bundle's bytes on each run.
  repository.createUnbornBranch(bundleProject, "main",
                                *BranchId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000d1"), {});
  const CommitMetadata metadata{*UuidV7::parse("0190f5a7-3b2c-7d4e-8f01-0000000000aa"), "golden", "change"};
  const auto keyOf = [](std::uint32_t n) {
    ModelKey key{};
    key[0] = 0x42;
    // The number is stored high byte first, so keys sort as their numbers do: 300 gives 1 and 44.
    // Two bytes are enough for the 1200 records.
    key[14] = static_cast<std::uint8_t>(n >> 8);
    key[15] = static_cast<std::uint8_t>(n);
    return key;
  };
  std::vector<RevisionId> ids;
  std::uint32_t seed = 7;
  for (std::uint32_t revision = 0; revision < revisions; ++revision) {
    std::vector<ModelChange> changes;
    std::set<std::uint32_t> picked;
    while (picked.size() < (revision == 0 ? records : 25u)) {
      // Unsigned arithmetic wraps in a defined way, so this sequence is the same on every
      // platform. Changing it, or the number of steps, changes the expected digests.
      seed = seed * 1103515245u + 12345u;
      // The first revision takes 0 to 1199 in turn, the set's size being the next number. Later
      // ones draw until 25 different numbers are found, as the set ignores repeats.
      picked.insert(revision == 0 ? static_cast<std::uint32_t>(picked.size()) : (seed >> 8) % records);
    }
    for (const std::uint32_t n : picked) {
      ModelRecord record;
      record.kind = n % 2 == 0 ? 1 : 4;
      if (record.kind == 4) {
        // Only odd numbers come here, so n - 1 cannot go below 0. The cleared low bit makes the
        // second target even too: for n = 1, 7921 % 1200 is 721, which becomes 720. Both targets
        // are thus records of kind 1 that the first revision created.
        record.references = {keyOf(n - 1), keyOf((n * 7919 + 2) % records & ~1u)};
      }
      // Lengths run from 60 to 99. The revision is part of the fill byte, so a record picked again
      // in a later revision really changes.
      record.payload.assign(60 + n % 40, static_cast<std::uint8_t>(n * 31 + revision));
      changes.push_back({keyOf(n), record});
    }
    char id[] = "0190f5a7-3b2c-7d4e-8f01-0000000010..";
    // Replaces the two dots at the end of the 36-character identity: revision 11 gives 0b. The
    // size 3 leaves room for the terminating zero, which lands on the existing one.
    std::snprintf(id + 34, 3, "%02x", revision);
    ids.push_back(*RevisionId::parse(id));
    // The reserved identity and time keep the commit from taking fresh ones, and the time rises by
    // 1 with each revision.
    repository.commitModel(bundleProject, "main", std::move(changes), metadata, std::nullopt, false,
                           ReservedRevision{ids.back(), 1700000000000 + revision});
  }
  // The SHA-256 of a written bundle's bytes.
  const auto digestOfFile = [](const ScratchFile& file) {
    Bytes bytes(static_cast<std::size_t>(::lseek(file.fd(), 0, SEEK_END)));
    EXPECT_EQ(::pread(file.fd(), bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    return toHex(sha256(bytes));
  };
  const std::string fullDigest = "33e96431bfbce05bd45f8036d4642b818d2450e78174225dbdb5e5593cdcf5d6";
  const auto digestOfBundle = [&](std::optional<RevisionId> base) {
    ScratchFile file = repository.createScratchFile();
    if (base) {
      repository.exportIncrementalRevisionBundle(bundleProject, "main", *base, file.fd(), {});
    } else {
      repository.exportRevisionBundle(bundleProject, "main", file.fd(), {});
    }
    return digestOfFile(file);
  };
  EXPECT_EQ(digestOfBundle(std::nullopt), fullDigest);
  EXPECT_EQ(digestOfBundle(ids[4]), "2d162a591ee5a1c88e20631b8362e496cc1e1edbe2bdd648a41986523468600d");

  // Asked for its phases, a new handle's export writes the same bytes and times each phase.
  Repository fresh(dir.path() / "repo");
  BundleExportProfile profile;
  ScratchFile file = fresh.createScratchFile();
  fresh.exportRevisionBundle(bundleProject, "main", file.fd(), {}, &profile);
  EXPECT_EQ(digestOfFile(file), fullDigest);
  EXPECT_GT(profile.collectMs, 0);
  EXPECT_GT(profile.checkMs, 0);
  EXPECT_GT(profile.verifyMs, 0);
  EXPECT_GT(profile.writeMs, 0);

  // A handle that can keep none or only part of the history in memory (as with a bundle larger
  // than an operation keeps) proves and writes it from the pack and its scratch tables instead.
  for (const std::uint64_t budget : {std::uint64_t{0}, std::uint64_t{64} << 10}) {
    SCOPED_TRACE(budget);
    Repository bounded(dir.path() / "repo");
    // Set before this handle's first export, so nothing has been kept under a larger budget.
    test::native(bounded).reuseBudget = budget;
    ScratchFile out = bounded.createScratchFile();
    bounded.exportRevisionBundle(bundleProject, "main", out.fd(), {});
    EXPECT_EQ(digestOfFile(out), fullDigest);
  }
}

// A handle that has proved a branch's whole graph (by an export or a repository verification)
// does not prove it again while the pack and index stay as they are, but each later export still
// reads and checks every object: damage done in between is met as it is without the mark, and
// the mark goes with it.
TEST(RevisionBundleExportTest, AProvedHistoryIsNotProvedAgainYetDamageIsStillMet) {
  struct Case {
    const char* name;
    bool provedByVerification;
    bool damageRootNode;  // else the HEAD's revision record
  };
  const Case cases[] = {
      {"proved by an export, root node flipped", false, true},
      {"proved by an export, revision record flipped", false, false},
      {"proved by a verification, root node flipped", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir dir("velto-bundle-proved");
    Repository repository(dir.path() / "repo");
    test::seedHistory(repository, 53, 4);
    detail::NativeStore& store = test::native(repository);
    const Bytes headBytes = *repository.readRevision(bundleProject, repository.head(bundleProject, "main"));
    // The digest of the record's bytes is both the key of the mark and the address under which the
    // index finds the record.
    const Digest head = sha256(headBytes);
    // A mark is kept once the files have been still for a clock tick; reads until they have.
    for (int i = 0; i < 100 && !store.cacheStamp; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      repository.head(bundleProject, "main");
    }
    ASSERT_TRUE(store.cacheStamp);
    const std::string first = test::exportBundle(repository, "main");
    if (c.provedByVerification) {
      // The export above has already left a mark. It is cleared so that the one found next can
      // only come from the verification.
      store.verifiedClosures.clear();
      repository.verifyRepository();
    }
    ASSERT_TRUE(store.verifiedClosures.contains(head)) << "the proof left no mark";
    EXPECT_EQ(test::exportBundle(repository, "main"), first);
    ASSERT_TRUE(store.verifiedClosures.contains(head)) << "an unchanged pack dropped the mark";

    // The root node is reached through the HEAD's record, so the two choices put the damage at
    // different levels of the graph.
    const Digest damaged = c.damageRootNode ? decodeRevisionRecord(headBytes).root : head;
    const std::optional<PackLocation> at = store.indexLocation(damaged);
    ASSERT_TRUE(at);
    {
      // In place, as a failing disk would: the file keeps its length.
      std::fstream file(dir.path() / "repo" / "objects.pack",
                        std::ios::binary | std::ios::in | std::ios::out);
      file.seekg(static_cast<std::streamoff>(at->offset + at->length / 2));
      // XOR with a nonzero value changes the byte whatever it was. Reading moves the position on,
      // so the write has to seek back to the same offset.
      const char byte = static_cast<char>(file.get() ^ 0x10);
      file.seekp(static_cast<std::streamoff>(at->offset + at->length / 2));
      file.put(byte);
    }
    // The stream was closed at the end of its block, so the changed byte has reached the file
    // before this export reads it. The mark must not let the export skip the checksum.
    EXPECT_STORAGE_ERROR(test::exportBundle(repository, "main"), StorageErrorKind::Corruption,
                         "content checksum mismatch during read");
    EXPECT_FALSE(store.verifiedClosures.contains(head)) << "the changed pack kept the mark";
  }
}

}  // namespace
}  // namespace velto::zofta
