// The content pack and its index: exact record and sidecar bytes, deduplication, limits, the
// open-addressing table and the location cache.

#include "pack_format.h"
#include "store_io.h"
#include "store_test_support.h"

#include <algorithm>
#include <unordered_map>

namespace velto::zofta {
namespace {

using test::bytesOf;
using test::native;
using test::readFile;
namespace fs = std::filesystem;

// Opening a path whose parent directory does not exist yet must create the whole layout in one
// step, including the parents.
TEST(PackTest, FreshRepositoryHasItsLayoutAndAnEmptyIndex) {
  test::ScratchDir dir;
  const fs::path root = dir.path() / "new" / "repo";
  Repository repository(root);
  for (const char* entry : {"refs/heads", "tmp"}) {
    EXPECT_TRUE(fs::is_directory(root / entry)) << entry;
  }
  for (const char* entry : {"maintenance.lock", "repo.lock", "objects.pack"}) {
    EXPECT_TRUE(fs::is_regular_file(root / entry)) << entry;
  }
  EXPECT_EQ(fs::status(root / "tmp").permissions(), fs::perms::owner_all);
  EXPECT_EQ(readFile(root / "objects.idx"), std::string("VEIDX01\0", 8));
  // The pack has no header of its own, so an empty one ends at 0, while the sidecar ends after its
  // 8-byte header.
  EXPECT_EQ(native(repository).packEnd, 0u);
  EXPECT_EQ(native(repository).indexEnd, 8u);
  EXPECT_EQ(repository.objectCount(), 0u);
  EXPECT_FALSE(repository.projectId());
}

TEST(PackTest, RecordAndSidecarEntryHaveTheirExactBytes) {
  test::ScratchDir dir;
  Repository repository(dir.path());
  auto& store = native(repository);
  const Digest digest = store.store(bytesOf("abc"));
  EXPECT_EQ(toHex(digest), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // The sidecar entry stays in memory until syncPack, so both files are compared only after it.
  store.syncPack();
  const std::string digestBytes(digest.begin(), digest.end());
  // A record is a 45-byte header (5 bytes of magic and version, 32 of digest, 8 of big-endian
  // length), then the payload. With "abc" that makes 48 bytes.
  EXPECT_EQ(readFile(dir.path() / "objects.pack"),
            std::string("VEBJ\x01", 5) + digestBytes + std::string("\0\0\0\0\0\0\0\x03", 8) + "abc");
  // After the 8-byte header comes one 52-byte entry: digest, offset, length and checksum. The
  // offset 0x2d is 45, so it names the payload and not the start of the record.
  EXPECT_EQ(readFile(dir.path() / "objects.idx"),
            std::string("VEIDX01\0", 8) + digestBytes +
                std::string("\0\0\0\0\0\0\0\x2d\0\0\0\0\0\0\0\x03", 16) + "\x42\x34\xe3\xd0");
  EXPECT_EQ(store.load(digest), bytesOf("abc"));
}

// The sidecar checksum is computed eight bytes a step; it must stay the CRC-32 defined bit by
// bit, at every length (whole steps and the bytes left over).
TEST(PackTest, TheSidecarChecksumIsTheBitwiseCrc32AtEveryLength) {
  // The plain reference form: reflected polynomial, all ones at the start and the complement at
  // the end.
  const auto bitwise = [](const std::uint8_t* data, std::size_t length) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) {
      crc ^= data[i];
      for (int bit = 0; bit < 8; ++bit) {
        crc = (crc & 1) != 0 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
      }
    }
    return ~crc;
  };
  const std::string check = "123456789";
  // 0xCBF43926 is the published check value of CRC-32 for these nine digits. It ties the function
  // to the standard, where the loop below only ties it to the lambda above.
  EXPECT_EQ(indexChecksum(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0xCBF43926u);
  std::vector<std::uint8_t> bytes(70);
  std::uint32_t seed = 11;
  for (std::uint8_t& byte : bytes) {
    // A fixed seed gives the same bytes on each run, so a failure can be repeated. The byte is
    // taken from bit 16 upwards because the low bits of such a generator repeat quickly.
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(seed >> 16);
  }
  for (std::size_t length = 0; length <= bytes.size(); ++length) {
    // Starts 0 and 3 cannot both be aligned to eight bytes, so unaligned reads are covered too.
    // From start 3 the longest length that fits is 67.
    for (const std::size_t start : {std::size_t{0}, std::size_t{3}}) {
      if (start + length <= bytes.size()) {
        EXPECT_EQ(indexChecksum(bytes.data() + start, length), bitwise(bytes.data() + start, length))
            << "length " << length << " from " << start;
      }
    }
  }
}

TEST(PackTest, EntryChecksumsTogetherAgreeWithOneAtATime) {
  // Entries 52 bytes apart, the first 48 of each checked, in counts around the batched forms'.
  std::vector<std::uint8_t> bytes(52 * 37 + 3);
  std::uint32_t seed = 5;
  for (std::uint8_t& byte : bytes) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(seed >> 16);
  }
  // Entry 1 becomes all ones and entry 2 all zeros. This holds from start 3 as well: the 48
  // checked bytes of entry 1 are then 55 to 102, still inside the filled range 52 to 103.
  std::fill(bytes.begin() + 52, bytes.begin() + 104, std::uint8_t{0xFF});
  std::fill(bytes.begin() + 104, bytes.begin() + 156, std::uint8_t{0});
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{37}}) {
    for (const std::size_t start : {std::size_t{0}, std::size_t{3}}) {
      // One slot more than needed keeps a marker, so a batch that writes past its count is
      // noticed. With count 0 the marker is the only slot and must stay untouched.
      std::vector<std::uint32_t> together(count + 1, 0xDEADBEEFu);
      indexChecksums(bytes.data() + start, 52, count, together.data());
      for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(together[i], indexChecksum(bytes.data() + start + 52 * i, 48)) << i << " of " << count;
      }
      EXPECT_EQ(together[count], 0xDEADBEEFu) << "wrote past " << count;
    }
  }
}

TEST(PackTest, EqualBytesAreStoredOnceAlsoWhilePending) {
  test::ScratchDir dir;
  Repository repository(dir.path());
  auto& store = native(repository);
  // An empty payload is an ordinary object: its record is the 45-byte header alone, and its digest
  // is the SHA-256 of no bytes, not the zero digest.
  const Digest empty = store.store(Bytes{});
  EXPECT_EQ(toHex(empty), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(store.packEnd, 45u);
  EXPECT_TRUE(store.load(empty).empty());
  const Digest first = store.store(bytesOf("payload"));
  // The first copy is not synced yet, so the duplicate has to be found among the pending entries.
  // If it were not, packEnd would grow by another 52 bytes.
  EXPECT_EQ(store.store(bytesOf("payload")), first);
  EXPECT_EQ(store.packEnd, 45u + 45u + 7u);
  store.syncPack();
  // The same store once more, now that the entry has been written out. The file keeps its 97
  // bytes: 45 for the empty object and 45 + 7 for "payload".
  EXPECT_EQ(store.store(bytesOf("payload")), first);
  EXPECT_EQ(fs::file_size(dir.path() / "objects.pack"), 97u);
  EXPECT_EQ(repository.objectCount(), 2u);
  repository.verifyPack();
}

TEST(PackTest, SizeLimitIsSixtyFourMebibytes) {
  test::ScratchDir dir;
  Repository repository(dir.path());
  auto& store = native(repository);
  Bytes big(format::maxObjectBytes + 1, 0x61);
  EXPECT_STORAGE_ERROR(store.store(big), StorageErrorKind::LimitExceeded,
                       "content object exceeds size limit");
  // The size is checked before anything is appended, so a refused object leaves neither a partial
  // record nor a moved end.
  EXPECT_EQ(store.packEnd, 0u);
  EXPECT_EQ(fs::file_size(dir.path() / "objects.pack"), 0u);
  // One byte less is exactly the limit, which is still accepted.
  big.pop_back();
  const Digest digest = store.store(big);
  EXPECT_EQ(store.load(digest).size(), format::maxObjectBytes);
}

TEST(PackTest, LoadRefusesTheEmptyTreeAndUnknownDigests) {
  test::ScratchDir dir;
  Repository repository(dir.path());
  auto& store = native(repository);
  // The zero digest stands for the empty tree, which has no record. Asking for it gets its own
  // message instead of being reported as missing content.
  EXPECT_STORAGE_ERROR(store.load(Digest{}), StorageErrorKind::Corruption,
                       "attempted to load empty tree hash");
  Digest unknown{};
  unknown[0] = 1;
  EXPECT_STORAGE_ERROR(store.load(unknown), StorageErrorKind::Corruption,
                       "referenced content is missing from pack");
  store.store(bytesOf("x"));
  // Asked again with an entry in the table, since the first time the lookup had nothing to compare
  // with.
  EXPECT_STORAGE_ERROR(store.load(unknown), StorageErrorKind::Corruption,
                       "referenced content is missing from pack");
}

TEST(PackTest, SidecarPositionsAreChecked) {
  test::ScratchDir dir;
  Repository repository(dir.path());
  auto& store = native(repository);
  // Entries start at 8, 60, 112 and so on. The offset 7 lies inside the header, 9 is one past the
  // first entry's start and 59 is one short of the second's.
  for (std::uint64_t offset : {7u, 9u, 59u}) {
    EXPECT_STORAGE_ERROR(store.indexEntry(Digest{}, offset), StorageErrorKind::Corruption,
                         "misaligned sidecar entry location");
  }
  std::uint8_t entry[52];
  // Ordinal 0 is refused as the empty one. Ordinal 3 is refused because this repository holds no
  // entries at all, neither written nor pending.
  EXPECT_STORAGE_ERROR(store.readIndexedEntry(0, entry), StorageErrorKind::Corruption,
                       "invalid empty sidecar ordinal");
  EXPECT_STORAGE_ERROR(store.readIndexedEntry(3, entry), StorageErrorKind::Corruption,
                       "physical index points outside pending sidecar entries");
}

TEST(PackTest, SlotTableGrowsAtSevenTenths) {
  test::ScratchDir dir;
  Repository repository(dir.path());
  auto& store = native(repository);
  for (int i = 0; i < 10; ++i) {
    store.store(bytesOf("object " + std::to_string(i)));
  }
  EXPECT_EQ(store.indexSlots.size(), 16u);
  // The eleventh object doubles the table: seven tenths of 16 slots is 11, rounded down.
  store.store(bytesOf("object 10"));
  EXPECT_EQ(store.indexSlots.size(), 32u);
  // Each object stored before the growth must still be reachable in the larger table.
  for (int i = 0; i <= 10; ++i) {
    const std::string text = "object " + std::to_string(i);
    EXPECT_EQ(store.load(sha256(bytesOf(text))), bytesOf(text));
  }
}

TEST(PackTest, DigestsSharingAFingerprintAreToldApartByTheirEntries) {
  // Search payloads whose digests share a 32-bit fingerprint (a birthday search).
  std::unordered_map<std::uint32_t, int> seen;
  std::optional<std::pair<int, int>> pair;
  // Among 400000 digests about 18 pairs are expected to share a 32-bit fingerprint, so the search
  // practically cannot fail. The payloads are fixed, so each run finds the same pair.
  for (int i = 0; i < 400000 && !pair; ++i) {
    const auto fingerprint = detail::NativeStore::indexFingerprint(sha256(bytesOf(std::to_string(i))));
    // A failed emplace leaves the older value in place, so it->second is the earlier payload of
    // the pair.
    auto [it, inserted] = seen.emplace(fingerprint, i);
    if (!inserted) {
      pair.emplace(it->second, i);
    }
  }
  ASSERT_TRUE(pair) << "no fingerprint collision found";
  test::ScratchDir dir;
  {
    Repository repository(dir.path());
    auto& store = native(repository);
    store.store(bytesOf(std::to_string(pair->first)));
    // Only the first payload is stored here. An index that trusted the fingerprint alone would
    // claim to hold the second, and its store would then be skipped as a duplicate.
    EXPECT_FALSE(store.containsIndex(sha256(bytesOf(std::to_string(pair->second)))));
    store.store(bytesOf(std::to_string(pair->second)));
    store.syncPack();
  }
  // A new handle has to fill its table from the sidecar, so the pair must be told apart on that
  // path too.
  Repository reopened(dir.path());
  for (int which : {pair->first, pair->second}) {
    EXPECT_EQ(native(reopened).load(sha256(bytesOf(std::to_string(which)))), bytesOf(std::to_string(which)));
  }
  EXPECT_EQ(reopened.objectCount(), 2u);
}

TEST(PackTest, ALaterEntryOfOneDigestWinsAndDropsTheCachedLocation) {
  test::ScratchDir dir;
  Repository repository(dir.path());
  auto& store = native(repository);
  const Digest digest = store.store(bytesOf("abc"));
  store.syncPack();
  ASSERT_EQ(store.indexLocation(digest)->offset, 45u);  // now cached
  const auto entry = encodeIndexEntry(digest, 999, 3);
  // Positions run on from the sidecar's end through the pending bytes. This one must be taken
  // before the insert, which makes the pending bytes longer.
  const std::uint64_t position = store.indexEnd + store.pendingIndexEntries.size();
  store.pendingIndexEntries.insert(store.pendingIndexEntries.end(), entry.begin(), entry.end());
  // The digest is already known, so the entry replaces the old one and the count stays at 1.
  // Offset 999 lies beyond the pack, which does no harm because nothing is loaded from it.
  store.indexEntry(digest, position);
  EXPECT_EQ(store.indexCount, 1u);
  EXPECT_EQ(store.indexLocation(digest)->offset, 999u);
}

TEST(PackTest, PublicCountsSyncPendingRecords) {
  test::ScratchDir dir;
  Repository repository(dir.path());
  native(repository).store(bytesOf("pending"));
  EXPECT_EQ(fs::file_size(dir.path() / "objects.idx"), 8u);
  // Asking for the size writes the pending entry out: the pack holds 45 + 7 = 52 bytes, and the
  // sidecar grows from 8 to 60.
  EXPECT_EQ(repository.packSize(), 52u);
  EXPECT_EQ(fs::file_size(dir.path() / "objects.idx"), 60u);
  EXPECT_EQ(repository.objectCount(), 1u);
}

TEST(PackTest, ActivePointerSelectsAGenerationAndRebuildsItsMissingSidecar) {
  test::ScratchDir dir;
  const std::string generation = "0123456789abcdef0123456789abcdef";
  {
    Repository repository(dir.path());
    native(repository).store(bytesOf("in the initial pack"));
    native(repository).syncPack();
  }
  // Only the pack is copied under the generation's name. Its sidecar is left out, so the open
  // below has to build it from the records.
  fs::copy_file(dir.path() / "objects.pack", dir.path() / ("objects." + generation + ".pack"));
  test::writeFile(dir.path() / "objects.current", "PACK1 " + generation + "\n");
  Repository repository(dir.path());
  EXPECT_EQ(native(repository).packGeneration, generation);
  EXPECT_EQ(repository.objectCount(), 1u);
  // The rebuilt sidecar holds the header and one entry, 8 + 52 bytes.
  EXPECT_EQ(readFile(packPath(dir.path(), generation, true)).size(), 60u);
  // An empty generation names the initial pack; the last argument chooses between the sidecar
  // (true) and the pack (false).
  EXPECT_EQ(packPath(dir.path(), "", false), dir.path() / "objects.pack");
}

}  // namespace
}  // namespace velto::zofta
