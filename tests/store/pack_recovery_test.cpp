// What a crash or a damaged sidecar leaves is repaired at open; damage that a crash cannot
// cause is refused and leaves the files byte for byte as they were.

#include "branch_records.h"
#include "history_test_support.h"
#include "store_io.h"

#include <velto/store/revision_record.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

namespace velto::zofta {
namespace {

using test::bytesOf;
using test::native;
using test::readFile;
using test::writeFile;
namespace fs = std::filesystem;

// The order and lengths fix the offsets used below. The records start at 0, 50, 99 and 149, each
// with a 45-byte header, and the pack ends at 199.
const std::vector<std::string> payloads = {"alpha", "beta", "gamma", "delta"};

// A repository holding `payloads`, durable and indexed.
void fill(const fs::path& root) {
  Repository repository(root);
  for (const std::string& payload : payloads) {
    native(repository).store(bytesOf(payload));
  }
  // Without this the sidecar would keep only its header, and the tests that damage its entries
  // would have none to damage.
  native(repository).syncPack();
}

// Checks content, count and pack together. The count catches an object lost or indexed twice, and
// verifyPack compares the records with the index, which single loads would not do.
void expectAllLoad(Repository& repository) {
  for (const std::string& payload : payloads) {
    EXPECT_EQ(native(repository).load(sha256(bytesOf(payload))), bytesOf(payload)) << payload;
  }
  EXPECT_EQ(repository.objectCount(), payloads.size());
  repository.verifyPack();
}

TEST(PackRecoveryTest, RecordsWithoutSidecarEntriesAreIndexedAtOpen) {
  test::ScratchDir dir;
  {
    Repository repository(dir.path());
    for (const std::string& payload : payloads) {
      native(repository).store(bytesOf(payload));
    }
  }  // closed without syncPack: the entries were only in memory
  EXPECT_EQ(fs::file_size(dir.path() / "objects.idx"), 8u);
  Repository reopened(dir.path());
  expectAllLoad(reopened);
  // Opening alone wrote the missing entries: 8 + 4 * 52 = 216 bytes. The records were whole, so
  // none of them counts as a torn tail.
  EXPECT_EQ(fs::file_size(dir.path() / "objects.idx"), 8u + 52u * payloads.size());
  EXPECT_EQ(reopened.recoveredPackTailBytes(), 0u);
}

TEST(PackRecoveryTest, TornTailIsPreservedThenCut) {
  test::ScratchDir dir;
  fill(dir.path());
  const std::string whole = readFile(dir.path() / "objects.pack");
  // Three ways a write can stop short: a full header promising 9 payload bytes of which 3 arrived,
  // a single byte of the magic, and 44 bytes, one less than a header.
  const std::vector<std::string> tails = {
      std::string("VEBJ\x01", 5) + std::string(32, 'h') + std::string("\0\0\0\0\0\0\0\x09", 8) + "cut",
      "V",
      std::string(44, 'x'),
  };
  for (std::size_t round = 0; round < tails.size(); ++round) {
    SCOPED_TRACE(round);
    // Each round tears the same pack at the same offset 199, so the preserved copies compete for
    // one file name.
    writeFile(dir.path() / "objects.pack", whole + tails[round]);
    Repository repository(dir.path());
    EXPECT_EQ(repository.recoveredPackTailBytes(), tails[round].size());
    EXPECT_EQ(readFile(dir.path() / "objects.pack"), whole);
    // The first copy takes the plain name and later ones are numbered: "-199.bin", then
    // "-199-1.bin" and "-199-2.bin". An earlier copy is not overwritten.
    const std::string suffix = round == 0 ? "" : "-" + std::to_string(round);
    EXPECT_EQ(readFile(dir.path() / "recovered-pack-tails" /
                       ("pack-initial-offset-" + std::to_string(whole.size()) + suffix + ".bin")),
              tails[round]);
    expectAllLoad(repository);
  }
}

TEST(PackRecoveryTest, ThousandCopiesOfOneTailAreTheLimit) {
  test::ScratchDir dir;
  fill(dir.path());
  const std::string whole = readFile(dir.path() / "objects.pack");
  const fs::path tails = dir.path() / "recovered-pack-tails";
  fs::create_directories(tails);
  const std::string base = "pack-initial-offset-" + std::to_string(whole.size());
  // The plain name and the numbers 1 to 999 make a thousand names, all taken. The files are empty,
  // so it is the names that run out, whatever the files contain.
  writeFile(tails / (base + ".bin"), "");
  for (int n = 1; n <= 999; ++n) {
    writeFile(tails / (base + "-" + std::to_string(n) + ".bin"), "");
  }
  writeFile(dir.path() / "objects.pack", whole + "torn");
  EXPECT_STORAGE_ERROR(Repository{dir.path()}, StorageErrorKind::Internal,
                       "too many preserved copies of one torn pack tail");
  // The tail may be cut only once a copy of it is kept. With no name left for the copy, the pack
  // must stay as it is, or the torn bytes would be lost.
  EXPECT_EQ(readFile(dir.path() / "objects.pack"), whole + "torn");
}

TEST(PackRecoveryTest, DamagedSidecarsAreRepairedAndEveryObjectLoads) {
  const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> damages = {
      {"partial last entry",
       [](const fs::path& idx) { writeFile(idx, readFile(idx) + std::string(20, '\x11')); }},
      {"flipped bit in an entry",
       [](const fs::path& idx) {
         // Skips the header and the first entry. Byte 40 of the second is the top byte of its
         // length, after 32 bytes of digest and 8 of offset, so the entry no longer matches its
         // checksum.
         std::string bytes = readFile(idx);
         bytes[8 + 52 + 40] ^= 0x04;
         writeFile(idx, bytes);
       }},
      {"wrong header",
       [](const fs::path& idx) {
         // Byte 6 is the last digit of the header's "01".
         std::string bytes = readFile(idx);
         bytes[6] = '2';
         writeFile(idx, bytes);
       }},
      {"entry pointing beyond the pack",
       [](const fs::path& idx) {
         // The last entry keeps its digest and is encoded anew, so its checksum is right. Only its
         // range gives it away: 200 + 1000 reaches far beyond a pack of 199 bytes.
         std::string bytes = readFile(idx);
         Digest digest{};
         std::copy(bytes.end() - 52, bytes.end() - 20, digest.begin());
         const auto entry = encodeIndexEntry(digest, 200, 1000);
         bytes.replace(bytes.size() - 52, 52, std::string(entry.begin(), entry.end()));
         writeFile(idx, bytes);
       }},
      {"header only", [](const fs::path& idx) { writeFile(idx, std::string("VEIDX01\0", 8)); }},
      {"deleted", [](const fs::path& idx) { fs::remove(idx); }},
  };
  for (const auto& [name, damage] : damages) {
    SCOPED_TRACE(name);
    test::ScratchDir dir;
    fill(dir.path());
    const std::string good = readFile(dir.path() / "objects.idx");
    damage(dir.path() / "objects.idx");
    Repository repository(dir.path());
    expectAllLoad(repository);
    // The repair must give back the very bytes of the undamaged sidecar, not merely one that
    // works.
    EXPECT_EQ(readFile(dir.path() / "objects.idx"), good);
    // The pack was sound in each of these cases, so nothing may be cut from it or set aside.
    EXPECT_FALSE(fs::exists(dir.path() / "recovered-pack-tails"));
  }
}

// An open of many objects reads its sidecar in batches: enough entries for several of them, and
// damage in the first, the last, or after it.
TEST(PackRecoveryTest, ALargeSidecarReadInBatchesIsRepairedAsASmallOne) {
  constexpr std::size_t count = 40000;
  const auto payloadOf = [](std::size_t i) { return bytesOf("object " + std::to_string(i)); };
  test::ScratchDir source;
  {
    Repository repository(source.path());
    std::vector<Bytes> objects;
    objects.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      objects.push_back(payloadOf(i));
    }
    // Stores all objects in one call, then syncs once, so the source repository has a complete
    // sidecar of 2080008 bytes for the cases to copy.
    native(repository).storeBatch(objects);
    native(repository).syncPack();
  }
  const std::string pack = readFile(source.path() / "objects.pack");
  const std::string good = readFile(source.path() / "objects.idx");
  ASSERT_EQ(good.size(), 8u + 52u * count);
  {
    // A sound sidecar is taken as it stands, without a scan of the pack: a payload damaged
    // behind it is met at its load.
    test::ScratchDir dir;
    fs::copy(source.path(), dir.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::string damaged = pack;
    // No other payload contains "object 39999", so the search finds the last object's payload. The
    // flip turns its "o" into "O" and leaves the length and all offsets as they were.
    const std::size_t last = damaged.find("object " + std::to_string(count - 1));
    ASSERT_NE(last, std::string::npos);
    damaged[last] ^= 0x20;
    writeFile(dir.path() / "objects.pack", damaged);
    Repository repository(dir.path());
    // The count comes from the sidecar, so the open succeeds despite the damaged payload. The load
    // of that object then fails on its digest.
    EXPECT_EQ(repository.objectCount(), count);
    EXPECT_EQ(native(repository).load(sha256(payloadOf(0))), payloadOf(0));
    EXPECT_THROW(native(repository).load(sha256(payloadOf(count - 1))), StorageError);
  }
  const auto flipAt = [](std::size_t entry) {
    // The entry number is captured by value because the returned function outlives the call. As in
    // the small case, the flip hits the top byte of the entry's length.
    return [entry](std::string& idx) { idx[8 + 52 * entry + 40] ^= 0x04; };
  };
  const std::vector<std::pair<const char*, std::function<void(std::string&)>>> damages = {
      {"intact", [](std::string&) {}},
      {"flipped bit in the first batch", flipAt(3)},
      {"flipped bit in the last batch", flipAt(count - 2)},
      {"partial last entry", [](std::string& idx) { idx += std::string(20, '\x11'); }},
  };
  for (const auto& [name, damage] : damages) {
    SCOPED_TRACE(name);
    test::ScratchDir dir;
    fs::copy(source.path(), dir.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::string idx = good;
    damage(idx);
    writeFile(dir.path() / "objects.idx", idx);
    Repository repository(dir.path());
    EXPECT_EQ(repository.objectCount(), count);
    // Loading every 997th object samples 41 of them across the whole index. The last one sampled
    // is 39880, so the final object is loaded separately below.
    for (std::size_t i = 0; i < count; i += 997) {
      ASSERT_EQ(native(repository).load(sha256(payloadOf(i))), payloadOf(i)) << i;
    }
    EXPECT_EQ(native(repository).load(sha256(payloadOf(count - 1))), payloadOf(count - 1));
    EXPECT_EQ(readFile(dir.path() / "objects.idx"), good);
  }
}

TEST(PackRecoveryTest, FlippedPayloadBitFailsLoadAndVerificationNeverReturningWrongBytes) {
  test::ScratchDir dir;
  fill(dir.path());
  std::string pack = readFile(dir.path() / "objects.pack");
  // The sidecar still describes this record correctly, so the open has no reason to refuse it. The
  // damage can only show when the payload is hashed.
  pack[45 + 2] ^= 0x01;  // inside "alpha"
  writeFile(dir.path() / "objects.pack", pack);
  Repository repository(dir.path());
  EXPECT_STORAGE_ERROR(native(repository).load(sha256(bytesOf("alpha"))), StorageErrorKind::Corruption,
                       "content checksum mismatch during read");
  // Damage to one object must not make its neighbours unreadable.
  EXPECT_EQ(native(repository).load(sha256(bytesOf("beta"))), bytesOf("beta"));
  EXPECT_STORAGE_ERROR(repository.verifyPack(), StorageErrorKind::Corruption,
                       "content pack checksum mismatch");
}

TEST(PackRecoveryTest, DamageBeforeAValidRecordIsRefusedAndNothingChanges) {
  test::ScratchDir dir;
  fill(dir.path());
  std::string pack = readFile(dir.path() / "objects.pack");
  const std::size_t second = 45 + 5;
  // The length takes bytes 37 to 44 of the header, so this changes its fourth byte and turns 4
  // into a length of many gigabytes.
  pack[second + 40] ^= 0x7F;  // the length of "beta": not a torn write
  writeFile(dir.path() / "objects.pack", pack);
  fs::remove(dir.path() / "objects.idx");
  // With only a header in the sidecar the open has to walk the pack itself. A complete sidecar
  // would be taken as it stands, and the damaged length would not be looked at.
  writeFile(dir.path() / "objects.idx", std::string("VEIDX01\0", 8));
  // A torn write can only be the last thing in the pack. "gamma" at 50 + 45 + 4 = 99 is still
  // valid, so cutting at 50 would throw away good records.
  EXPECT_STORAGE_ERROR(Repository{dir.path()}, StorageErrorKind::Corruption,
                       "corrupt content pack record at offset 50 is followed by a valid record at offset 99; "
                       "refusing automatic repair (restore from backup)");
  EXPECT_EQ(readFile(dir.path() / "objects.pack"), pack);
  EXPECT_FALSE(fs::exists(dir.path() / "recovered-pack-tails"));
}

TEST(PackRecoveryTest, BranchHeadInsideTheTailIsRefusedAndNothingChanges) {
  test::ScratchDir dir;
  fill(dir.path());
  const std::string whole = readFile(dir.path() / "objects.pack");
  StoredBranch branch;
  branch.branchId = BranchId::generate();
  branch.name = "main";
  branch.revision = RevisionId::generate();
  branch.recordHash = sha256(bytesOf("lost head"));
  // Publishes a branch whose head is an object the pack does not hold, as if the branch had
  // outlived the end of the pack.
  publishStoredBranch(dir.path(), branch, true);
  // The header carries the branch's own digest and promises the 9 bytes of "lost head", of which
  // only 4 follow. The tail is therefore a torn record, but one that a branch needs.
  const auto header = encodeRecordHeader(branch.recordHash, 9);
  const std::string torn = std::string(header.begin(), header.end()) + "lost";
  writeFile(dir.path() / "objects.pack", whole + torn);
  const std::string sidecar = readFile(dir.path() / "objects.idx");
  // Cutting this tail would leave "main" pointing at nothing, so the open is refused where an
  // unreferenced tail would be cut.
  EXPECT_STORAGE_ERROR(
      Repository{dir.path()}, StorageErrorKind::Corruption,
      "branch 'main' references damaged pack tail at offset " + std::to_string(whole.size()));
  EXPECT_EQ(readFile(dir.path() / "objects.pack"), whole + torn);
  EXPECT_EQ(readFile(dir.path() / "objects.idx"), sidecar);
}

TEST(PackRecoveryTest, SameObjectTwiceFailsVerificationAtTheEarlierRecord) {
  test::ScratchDir dir;
  fill(dir.path());
  const std::string pack = readFile(dir.path() / "objects.pack");
  // The first 50 bytes are the complete record of "alpha", so the copy at 199 is a valid record
  // and not a torn tail.
  writeFile(dir.path() / "objects.pack", pack + pack.substr(0, 50));  // "alpha" again
  Repository repository(dir.path());
  // The second record replaces the entry of the first, so the count stays at 4. The index then
  // gives offset 244 for "alpha" while the record at 0 has its payload at 45, which is what
  // verifyPack reports.
  EXPECT_EQ(repository.objectCount(), payloads.size());
  EXPECT_STORAGE_ERROR(repository.verifyPack(), StorageErrorKind::Corruption,
                       "index differs from content pack");
}

TEST(PackRecoveryTest, AnotherHandlesAppendsBecomeVisibleAtTheNextOperation) {
  test::ScratchDir dir;
  Repository first(dir.path());
  Repository second(dir.path());
  {
    // The test calls the store directly, so it takes the operation lock itself. The inner scope
    // releases it before the second handle takes its own.
    const detail::OperationLock lock(native(first), true);
    native(first).store(bytesOf("from the first"));
  }
  {
    // The first handle's entry is still only in its memory: the scan finds the record.
    const detail::OperationLock lock(native(second), true);
    EXPECT_EQ(native(second).load(sha256(bytesOf("from the first"))), bytesOf("from the first"));
    native(second).store(bytesOf("from the second"));
    native(second).syncPack();
  }
  // The first handle has to take in the second's object while still holding its own unsynced
  // entry. The result must be 2, with neither object missed or counted twice.
  EXPECT_EQ(first.objectCount(), 2u);
  first.verifyPack();
  second.verifyPack();
}

// Tree nodes and records read by one operation are kept for the next; damage done to the files in
// between must still be met where it is met without them: a flipped byte of a cached node or
// record on its next read, a truncated index and a torn tail by the next operation's repair.
TEST(PackRecoveryTest, DamageBetweenOperationsIsMetWithWarmReadCaches) {
  const ProjectId project = *ProjectId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000c7");
  // One kind of damage and what the next operation must make of it. The damage gets offsets looked
  // up beforehand, because the index may no longer be whole afterwards.
  struct Case {
    const char* name;
    // The offsets of the cached root node and of the cached record of key 7.
    std::function<void(const fs::path& root, std::uint64_t rootNode, std::uint64_t record)> damage;
    std::function<void(Repository&, const RevisionId&, const std::string& goodIndex)> expect;
  };
  // In place, as a failing disk would: the file keeps its length.
  const auto flipPackByte = [](const fs::path& root, std::uint64_t offset) {
    std::fstream file(root / "objects.pack", std::ios::binary | std::ios::in | std::ios::out);
    file.seekg(static_cast<std::streamoff>(offset));
    const char byte = static_cast<char>(file.get() ^ 0x10);
    // Reading moved the position on by one, and a stream open both ways needs a seek between a
    // read and a write. Without it the wrong byte could be changed.
    file.seekp(static_cast<std::streamoff>(offset));
    file.put(byte);
  };
  const auto expectChecksumMismatch = [&](Repository& repository, const RevisionId& revision,
                                          const std::string&) {
    EXPECT_STORAGE_ERROR(repository.getModelAtRevision(project, revision, test::modelKey(7)),
                         StorageErrorKind::Corruption, "content checksum mismatch during read");
  };
  const std::string tornTail = std::string("VEBJ\x01", 5) + std::string(32, 't') + "\0\0\0";
  const std::vector<Case> cases = {
      {"flipped byte of the cached root node",
       [&](const fs::path& root, std::uint64_t rootNode, std::uint64_t) {
         // The offset names the payload, so this changes byte 20 of the node itself and not the
         // record's header.
         flipPackByte(root, rootNode + 20);
       },
       expectChecksumMismatch},
      {"flipped byte of the cached record",
       [&](const fs::path& root, std::uint64_t, std::uint64_t record) { flipPackByte(root, record + 3); },
       expectChecksumMismatch},
      {"truncated index",
       [](const fs::path& root, std::uint64_t, std::uint64_t) {
         // Leaves two whole entries and 30 bytes of a third. The read has to succeed all the same
         // and put the full sidecar back.
         fs::resize_file(root / "objects.idx", 8 + 52 * 2 + 30);
       },
       [&](Repository& repository, const RevisionId& revision, const std::string& goodIndex) {
         EXPECT_TRUE(repository.getModelAtRevision(project, revision, test::modelKey(7)));
         EXPECT_EQ(readFile(repository.rootDirectory() / "objects.idx"), goodIndex);
       }},
      {"torn tail",
       [&](const fs::path& root, std::uint64_t, std::uint64_t) {
         std::ofstream(root / "objects.pack", std::ios::binary | std::ios::app) << tornTail;
       },
       [&](Repository& repository, const RevisionId& revision, const std::string&) {
         EXPECT_TRUE(repository.getModelAtRevision(project, revision, test::modelKey(7)));
         EXPECT_EQ(repository.recoveredPackTailBytes(), tornTail.size());
         repository.verifyPack();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir dir;
    Repository repository(dir.path());
    repository.createUnbornBranch(project, "main", std::nullopt, {});
    std::vector<ModelChange> changes;
    // Forty models make a tree with key 7 among others, so reading it goes through the root node
    // and then the record.
    for (std::uint32_t n = 1; n <= 40; ++n) {
      changes.push_back(test::put(n));
    }
    const RevisionId revision =
        repository.commitModel(project, "main", changes, test::commitBy(), std::nullopt, false, std::nullopt);
    const Digest rootNode = decodeRevisionRecord(*repository.readRevision(project, revision)).root;
    // The cache is kept once the files have been still for a clock tick; reads until it is.
    for (int i = 0; i < 100 && !native(repository).cacheStamp; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      repository.getModelAtRevision(project, revision, test::modelKey(7));
    }
    // One more read now that the caches are being kept, so that both the root node and the record
    // of key 7 are in them.
    repository.getModelAtRevision(project, revision, test::modelKey(7));
    const std::optional<Digest> record = native(repository).lookup(rootNode, test::modelKey(7));
    ASSERT_TRUE(record);
    // Without these checks the test could pass with cold caches, reading everything from disk and
    // proving nothing about kept entries.
    ASSERT_TRUE(native(repository).nodeCache.contains(rootNode))
        << "the node cache did not survive an operation";
    ASSERT_TRUE(native(repository).objectCache.contains(*record))
        << "the object cache did not survive an operation";
    // Both offsets and the good index are taken before the damage. Afterwards the locations might
    // be missing or already repaired.
    const std::optional<PackLocation> nodeAt = native(repository).indexLocation(rootNode);
    const std::optional<PackLocation> recordAt = native(repository).indexLocation(*record);
    ASSERT_TRUE(nodeAt && recordAt);
    const std::string goodIndex = readFile(dir.path() / "objects.idx");
    // The same handle stays open across the damage. A new one would start with empty caches.
    c.damage(dir.path(), nodeAt->offset, recordAt->offset);
    c.expect(repository, revision, goodIndex);
  }
}

// The caches are kept at once after an operation that wrote the files, within the clock tick of
// the write: a byte flipped in place right after, which may leave the file's times as the write
// left them, is still met on the next read of the cached node or record.
TEST(PackRecoveryTest, DamageRightAfterAWriteIsMetWithWarmReadCaches) {
  const ProjectId project = *ProjectId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000c9");
  const auto flipPackByte = [](const fs::path& root, std::uint64_t offset) {
    std::fstream file(root / "objects.pack", std::ios::binary | std::ios::in | std::ios::out);
    file.seekg(static_cast<std::streamoff>(offset));
    const char byte = static_cast<char>(file.get() ^ 0x10);
    file.seekp(static_cast<std::streamoff>(offset));
    file.put(byte);
  };
  // The node and the record each get a new repository, so that the damage of one round cannot
  // cause the error expected in the other.
  for (const bool node : {true, false}) {
    SCOPED_TRACE(node ? "flipped byte of the cached root node" : "flipped byte of the cached record");
    test::ScratchDir dir;
    Repository repository(dir.path());
    repository.createUnbornBranch(project, "main", std::nullopt, {});
    std::vector<ModelChange> changes;
    for (std::uint32_t n = 1; n <= 40; ++n) {
      changes.push_back(test::put(n));
    }
    const RevisionId revision =
        repository.commitModel(project, "main", changes, test::commitBy(), std::nullopt, false, std::nullopt);
    // This single read fills both caches. There is no waiting here, unlike in the test above: the
    // point is to damage the file as soon as possible after the commit.
    ASSERT_TRUE(repository.getModelAtRevision(project, revision, test::modelKey(7)));
    detail::NativeStore& store = native(repository);
    ASSERT_TRUE(store.cacheStamp) << "the caches were not kept right after the write";
    const Digest rootNode = decodeRevisionRecord(*repository.readRevision(project, revision)).root;
    const std::optional<Digest> record = store.lookup(rootNode, test::modelKey(7));
    ASSERT_TRUE(record);
    ASSERT_TRUE(store.nodeCache.contains(rootNode));
    ASSERT_TRUE(store.objectCache.contains(*record));
    // The location comes from the open store, so no other operation runs between the write and the
    // flip. Byte 20 lies in the node and byte 3 in the record, counted from the start of the
    // payload.
    flipPackByte(dir.path(), store.indexLocation(node ? rootNode : *record)->offset + (node ? 20 : 3));
    // The file times may look unchanged, so they cannot be what reveals this damage. Returning the
    // model from memory would fail the test.
    EXPECT_STORAGE_ERROR(repository.getModelAtRevision(project, revision, test::modelKey(7)),
                         StorageErrorKind::Corruption, "content checksum mismatch during read");
  }
}

// A branch head read once is answered again from memory while the files it came from are as they
// were; whatever another handle or a failing disk does to them in between is met by the next read.
TEST(PackRecoveryTest, AKeptBranchHeadFollowsEveryChangeToItsFiles) {
  const ProjectId project = *ProjectId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000c8");
  // Works on any file, since a head depends on its binding file as well as on the pack. The file
  // is changed in place and keeps its length.
  const auto flipByte = [](const fs::path& path, std::uint64_t offset) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekg(static_cast<std::streamoff>(offset));
    const char byte = static_cast<char>(file.get() ^ 0x10);
    file.seekp(static_cast<std::streamoff>(offset));
    file.put(byte);
  };
  struct Case {
    const char* name;
    // Changes the repository at `root` whose "main" has HEAD `head`; returns the HEAD a read must
    // now give, or nothing when it must report damage.
    std::function<std::optional<RevisionId>(const fs::path& root, Repository& other, const RevisionId& head)>
        change;
  };
  const std::vector<Case> cases = {
      {"another handle commits",
       [&](const fs::path&, Repository& other, const RevisionId&) -> std::optional<RevisionId> {
         // The commit moves "main" on, so the first handle must answer with the new revision and
         // not the one it kept.
         return other.commitModel(project, "main", {test::put(99)}, test::commitBy(), std::nullopt, false,
                                  std::nullopt);
       }},
      {"another handle renames the branch away",
       [&](const fs::path&, Repository& other, const RevisionId& head) -> std::optional<RevisionId> {
         // The revision itself still exists, but "main" no longer names it. Nothing is returned
         // because the next read of "main" has to fail.
         other.renameBranch(project, "main", "elsewhere", head);
         return std::nullopt;
       }},
      {"flipped byte of the HEAD's binding",
       [&](const fs::path& root, Repository&, const RevisionId& head) -> std::optional<RevisionId> {
         // The binding is a file of its own, named after the revision, so this damage leaves the
         // pack and its index untouched.
         flipByte(root / "revision-v2" / "ids" / head.toString(), 50);
         return std::nullopt;
       }},
      {"flipped byte of the HEAD's revision record",
       [&](const fs::path& root, Repository& other, const RevisionId& head) -> std::optional<RevisionId> {
         // Objects are found by the SHA-256 of their bytes, so hashing the record gives the digest
         // under which the pack holds it. The record must be read before the flip, while it can
         // still be loaded.
         const Digest record = sha256(*other.readRevision(project, head));
         flipByte(root / "objects.pack", native(other).indexLocation(record)->offset + 10);
         return std::nullopt;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir dir;
    Repository repository(dir.path());
    repository.createUnbornBranch(project, "main", std::nullopt, {});
    const RevisionId head = repository.commitModel(project, "main", {test::put(1)}, test::commitBy(),
                                                   std::nullopt, false, std::nullopt);
    // A head is kept once its files have been still for a clock tick; reads until it is.
    for (int i = 0; i < 100 && native(repository).headCache.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ASSERT_EQ(repository.optionalHead(project, "main"), head);
    }
    // A head that was not kept would be read from the files each time, and the cases below would
    // pass without testing the memory.
    ASSERT_FALSE(native(repository).headCache.empty()) << "the head was never kept";
    ASSERT_EQ(repository.optionalHead(project, "main"), head);
    // The second handle is opened only after the head was kept, so its changes reach the first
    // handle through the files alone.
    Repository other(dir.path());
    const std::optional<RevisionId> expected = c.change(dir.path(), other, head);
    if (expected) {
      EXPECT_EQ(repository.optionalHead(project, "main"), expected);
    } else {
      // The first handle is the one asked, and it still has the old head in memory. The read has
      // to end in an error, also for the branch that was renamed away.
      const StorageError error = test::captureStorageError([&] { repository.optionalHead(project, "main"); });
      // Either kind will do for each case. What must not happen is that the old head is returned
      // as if nothing had changed.
      EXPECT_TRUE(error.kind() == StorageErrorKind::Corruption || error.kind() == StorageErrorKind::NotFound)
          << error.what();
    }
  }
}

}  // namespace
}  // namespace velto::zofta
