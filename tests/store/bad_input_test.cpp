// Every stored format refuses malformed input with its kind and message: model envelopes, pack
// records, the active pack pointer, tree nodes, branch records, revision records and bindings,
// and the project manifest.

#include "branch_records.h"
#include "store_io.h"
#include "store_test_support.h"

#include <velto/store/model_record.h>
#include <velto/store/revision_record.h>
#include <velto/store/revision_resolver.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>

namespace velto::zofta {
namespace {

using test::bytesOf;
using test::writeFile;
namespace fs = std::filesystem;

// This lower-case UUIDv7 names the branch file in readBranch and supplies the 16 identity bytes in
// manifest(). Its byte 6 is 0x7d, whose high four bits carry the version, and byte 8 is 0x8f,
// whose top two bits carry the variant.
const std::string fileId = "0190f5a7-3b2c-7d4e-8f01-23456789abcd";
const std::string headId = "0190f5a7-3b2c-7d4e-8f01-000000000001";
const std::string originId = "0190f5a7-3b2c-7d4e-8f01-000000000002";
// A well-formed hash of 64 lower-case digits that is not zero, so a row that uses it is refused
// for some other field.
const std::string hashHex = std::string(63, 'a') + "1";

// Builds an envelope with the seven bytes the decoder accepts: four of magic, one of version, two
// of kind. The explicit length 7 is needed because the kind holds a NUL, at which a plain C string
// would end. After these come a four-byte reference count, 16 bytes per reference, a four-byte
// payload length and the payload, so the shortest envelope has 7 + 4 + 4 = 15 bytes and the
// 14-byte row falls one short.
std::string vemd(std::string_view tail) {
  return std::string("VEMD\x01\x00\x07", 7) + std::string(tail);
}

// The decoded record is dropped, since the error thrown on the way is all that a row looks at.
void decodeText(const std::string& bytes) {
  decodeModelRecord(bytesOf(bytes));
}

// A pack whose first record is damaged as `damage` says, followed by a valid record.
void openPackWithDamagedFirstRecord(const fs::path& dir, const std::function<void(std::string&)>& damage) {
  // Both records are built whole before the damage, so the digest and length in the first header
  // match its payload until `damage` changes a byte. A record is a 45-byte header (4 magic, 1
  // version, 32 digest, 8 length) and its payload. Hence p[4] is the version and p[37], at 4 + 1 +
  // 32, is the first byte of the length.
  std::string pack;
  for (std::string_view payload : {"first", "second"}) {
    const Digest digest = sha256(bytesOf(payload));
    const auto header = encodeRecordHeader(digest, payload.size());
    pack += std::string(header.begin(), header.end()) + std::string(payload);
  }
  damage(pack);
  writeFile(dir / "objects.pack", pack);
  // Opening the repository is what scans the pack, so the expected error comes out of this
  // constructor.
  Repository repository(dir);
}

// A valid pointer has 39 bytes: "PACK1 ", 32 lower-case hex digits and a line feed. The CRLF row
// makes 40. The row without a line feed uses 33 digits to keep the length at 39, so the missing
// last byte is what gets it refused. A valid pointer to an absent pack gives an Io error instead
// of Corruption, as its text is in order.
void openWithPointer(const fs::path& dir, const std::string& pointer) {
  writeFile(dir / "objects.current", pointer);
  Repository repository(dir);
}

void readNodeOf(const fs::path& dir, const Bytes& node) {
  Repository repository(dir);
  // The store takes bytes of any shape under their digest, so a malformed node can be put in; it
  // is readNode that checks the form.
  const Digest digest = test::native(repository).store(node);
  test::native(repository).readNode(digest);
}

// Builds a branch node of 530 bytes: tag, depth, 16 further bytes, then 16 child slots of 32 bytes
// each from offset 18 (18 + 16 * 32 = 530). `children` must not exceed 16, or the loop writes past
// the end. Depth 3 with two children passes the checks, so a row changes one thing at a time.
Bytes branchNode(std::uint8_t depth, int children) {
  Bytes node(530, 0);
  node[0] = 'B';
  node[1] = depth;
  for (int j = 0; j < children; ++j) {
    // One nonzero byte makes a slot count as a child, and a slot of zeros counts as absent. Child
    // 0 sets byte 49 and child 1 sets byte 81.
    node[18 + 32 * j + 31] = 1;
  }
  return node;
}

// The file name is a parameter because the reader takes the branch's ID from it and refuses a name
// that is not a canonical UUIDv7. The text is written raw, past the checks made when a branch is
// published.
void readBranchFile(const fs::path& dir, const std::string& name, const std::string& text) {
  fs::create_directories(dir / "refs" / "heads");
  writeFile(dir / "refs" / "heads" / name, text);
  readStoredBranches(dir);
}

// Uses a valid file name, so what is refused is the text. A record that gives fileId as its origin
// therefore names itself.
void readBranch(const fs::path& dir, const std::string& text) {
  readBranchFile(dir, fileId, text);
}

// The sample revision's bytes (one parent when asked), changed by `damage` and decoded.
void decodeRevision(const std::function<void(Bytes&)>& damage, bool withParent = false) {
  RevisionRecord record = test::sampleRevision();
  if (withParent) {
    // The parent goes in before encoding, right after the parent count at byte 99: its ID fills
    // bytes 100 to 115 and its digest bytes 116 to 147. Everything behind it moves by 48 bytes, so
    // authorNameAt and messageAt do not hold for a record with a parent. Digest{1} is nonzero, as
    // a zero parent digest is refused by itself.
    record.parents.push_back({*RevisionId::parse("0190f5a7-3b2c-7d4e-8f01-00000000000a"), Digest{1}});
  }
  Bytes bytes = encodeRevisionRecord(record);
  damage(bytes);
  decodeRevisionRecord(bytes);
}

// Offsets in the sample revision's bytes (no parents).
constexpr std::size_t authorNameAt = 126;
// Without parents the commit time is at 100 to 107, the author ID at 108 to 123, the name's length
// at 124 and 125, the name at 126, the message length at 127 to 130 and the message from 131. The
// sample's author name is thus one byte long; a longer one would move this offset and break the
// rows built on it.
constexpr std::size_t messageAt = 131;

// Stores and binds the sample revision, lets `damage` change its binding bytes (an emptied
// binding is not written again), then resolves it through a new resolver.
void resolveDamaged(const fs::path& dir,
                    const std::function<void(const fs::path&, std::string&, detail::NativeStore&)>& damage) {
  Repository repository(dir);
  detail::NativeStore& store = test::native(repository);
  const RevisionRecord root = test::sampleRevision();
  const Bytes bytes = encodeRevisionRecord(root);
  store.store(bytes);
  // Publishing through the resolver creates the project manifest and a valid binding, so each row
  // starts from a layout that would resolve and then spoils one thing.
  RevisionResolver(dir, root.project).publish(bytes, store.objectReader());
  const fs::path binding = dir / "revision-v2" / "ids" / root.id.toString();
  std::string text = test::readFile(binding);
  // The path is freed before the damage so that a callback can put a symbolic link, a directory or
  // a FIFO there.
  fs::remove(binding);
  damage(binding, text, store);
  // Writing to such a special entry would follow the link, fail on the directory, or block on the
  // FIFO until something reads it. Callbacks that create one therefore clear the text.
  if (!text.empty()) {
    writeFile(binding, text);
  }
  // A second resolver carries nothing over from the one that published, so the answer has to come
  // from the files.
  RevisionResolver(dir, root.project).resolve(root.id, store.objectReader());
}

// For rows that change only the binding's bytes. A binding has 68: three of magic, the version at
// 3, the revision ID at 4 to 19, the project ID at 20 to 35 and the record's digest at 36 to 67.
// Flipping a bit in t[19] or t[35] therefore touches the last byte of one ID and leaves it a
// UUIDv7.
void damageBinding(const fs::path& dir, const std::function<void(std::string&)>& damage) {
  resolveDamaged(dir, [&](const fs::path&, std::string& text, detail::NativeStore&) { damage(text); });
}

// The constructor alone checks the directory layout, so nothing has to be published or resolved
// for these rows.
void openResolver(const fs::path& dir) {
  RevisionResolver resolver(dir, test::sampleRevision().project);
}

// Puts the manifest in place by hand, without a resolver, so that persistedProject meets exactly
// these bytes.
void readManifest(const fs::path& dir, const std::string& bytes) {
  fs::create_directories(dir / "revision-v2");
  writeFile(dir / "revision-v2" / "project", bytes);
  persistedProject(dir);
}

// Builds the 20 bytes of a manifest: "PRJ", one version byte and the 16 bytes of the UUID.
// manifest(2, 7) is valid, which is why adding one "x" to it tests the length alone.
std::string manifest(std::uint8_t version, std::uint8_t uuidVersionNibble) {
  std::string bytes = std::string("PRJ") + static_cast<char>(version);
  const UuidV7 id = *UuidV7::parse(fileId);
  bytes += std::string(id.bytes.begin(), id.bytes.end());
  // Byte 6 of the UUID sits at 4 + 6 = 10. Only its high four bits are replaced: nibble 4 turns
  // 0x7d into 0x4d, a version-4 UUID, while nibble 7 leaves the byte as it was.
  bytes[4 + 6] = static_cast<char>(uuidVersionNibble << 4 | (id.bytes[6] & 0x0F));
  return bytes;
}

// An incoming-reference object with `count` in its header and one key per entry of `lastBytes`
// (a key of zeros but its last byte).
Bytes referrers(std::string_view magic, std::uint32_t count, std::initializer_list<std::uint8_t> lastBytes) {
  Bytes bytes(magic.begin(), magic.end());
  // Writes the count with its highest byte first, so 2 becomes 00 00 00 02. The count is
  // independent of the number of keys, which lets a row claim two keys and supply one.
  for (int shift = 24; shift >= 0; shift -= 8) {
    bytes.push_back(static_cast<std::uint8_t>(count >> shift));
  }
  for (std::uint8_t last : lastBytes) {
    bytes.insert(bytes.end(), 15, 0);
    bytes.push_back(last);
  }
  return bytes;
}

// One row of the table: `run` gets a scratch directory of its own and must throw a storage error
// with this kind and this message. Rows that only decode bytes ignore the directory.
struct Case {
  const char* name;
  std::function<void(const fs::path&)> run;
  StorageErrorKind kind;
  std::string message;
};

const auto C = StorageErrorKind::Corruption;
// Offset 50 is the 45-byte header plus the five bytes of "first". A change to that payload or to
// the header's size changes this text.
const std::string repairRefused =
    "corrupt content pack record at offset 0 is followed by a valid record at offset 50; refusing automatic "
    "repair (restore from backup)";

// Comparing the message as well as the kind matters because nearly all rows expect Corruption; the
// text tells which check refused the input. An input that breaks two rules pins down the order of
// the checks too.
TEST(BadInputTest, EachFormatRefusesMalformedBytes) {
  // Thirteen tags, one above the limit of 12. They are all different, t0 to t12, because a
  // repeated tag would be refused for another reason.
  const std::string thirteenTags = [] {
    std::string line;
    for (int i = 0; i < 13; ++i) {
      line += (i == 0 ? "" : ",") + metadataHex("t" + std::to_string(i));
    }
    return line;
  }();
  const std::vector<Case> cases = {
      // Model record envelopes.
      {"VEMD of 14 bytes", [](auto&) { decodeText(vemd(std::string(7, '\0')).substr(0, 14)); }, C,
       "invalid native model record envelope"},
      {"VEMD wrong magic", [](auto&) { decodeText("VEMX" + vemd(std::string(8, '\0')).substr(4)); }, C,
       "invalid native model record envelope"},
      {"VEMD version 2", [](auto&) { decodeText(std::string("VEMD\x02\x00\x07", 7) + std::string(8, '\0')); },
       C, "invalid native model record envelope"},
      {"VEMD kind 0", [](auto&) { decodeText(std::string("VEMD\x01\x00\x00", 7) + std::string(8, '\0')); }, C,
       "model record kind must be nonzero"},
      {"VEMD count beyond the bytes", [](auto&) { decodeText(vemd(std::string("\0\0\0\x01\0\0\0\0", 8))); },
       C, "truncated native model references"},
      {"VEMD huge count", [](auto&) { decodeText(vemd(std::string("\xff\xff\xff\xff\0\0\0\0", 8))); }, C,
       "truncated native model references"},
      {"VEMD cut inside the payload length",
       [](auto&) {
         // One whole 16-byte reference is present, but just three of the four bytes of the payload
         // length, so the failure comes after the references and has its own message.
         decodeText(vemd(std::string("\0\0\0\x01", 4) + std::string(16, 'k') + std::string(3, '\0')));
       },
       C, "truncated native model record"},
      {"VEMD byte after the payload",
       [](auto&) { decodeText(vemd(std::string("\0\0\0\0\0\0\0\x01xy", 10))); }, C,
       "invalid native model payload length"},
      {"VEMD payload cut short", [](auto&) { decodeText(vemd(std::string("\0\0\0\0\0\0\0\x03xy", 10))); }, C,
       "invalid native model payload length"},
      // Pack records: damage followed by a valid record is never cut away.
      {"pack record wrong magic",
       [](auto& dir) { openPackWithDamagedFirstRecord(dir, [](std::string& p) { p[0] = 'X'; }); }, C,
       repairRefused},
      {"pack record version 2",
       [](auto& dir) { openPackWithDamagedFirstRecord(dir, [](std::string& p) { p[4] = 2; }); }, C,
       repairRefused},
      {"pack record oversized length",
       [](auto& dir) { openPackWithDamagedFirstRecord(dir, [](std::string& p) { p[37] = 1; }); }, C,
       repairRefused},
      // Active pack pointer.
      {"pointer with CRLF", [](auto& dir) { openWithPointer(dir, "PACK1 " + std::string(32, 'a') + "\r\n"); },
       C, "invalid active pack pointer"},
      {"pointer with upper-case hex",
       [](auto& dir) { openWithPointer(dir, "PACK1 " + std::string(31, 'a') + "A\n"); }, C,
       "invalid active pack generation"},
      {"pointer with other prefix",
       [](auto& dir) { openWithPointer(dir, "PACK2 " + std::string(32, 'a') + "\n"); }, C,
       "invalid active pack pointer"},
      {"pointer without line feed", [](auto& dir) { openWithPointer(dir, "PACK1 " + std::string(33, 'a')); },
       C, "invalid active pack pointer"},
      {"pointer naming a missing pack",
       [](auto& dir) { openWithPointer(dir, "PACK1 " + std::string(32, 'a') + "\n"); }, StorageErrorKind::Io,
       "open active content pack: No such file or directory"},
      // Tree nodes.
      {"empty node", [](auto& dir) { readNodeOf(dir, {}); }, C, "empty tree node"},
      {"leaf of 48 bytes", [](auto& dir) { readNodeOf(dir, bytesOf("L" + std::string(47, 'x'))); }, C,
       "invalid leaf node size"},
      {"leaf with zero digest",
       [](auto& dir) { readNodeOf(dir, bytesOf("L" + std::string(16, 'k') + std::string(32, '\0'))); }, C,
       "leaf references zero content hash"},
      {"branch of 529 bytes",
       [](auto& dir) {
         Bytes node = branchNode(3, 2);
         // The contents stay valid and one byte is missing from the end, so the size check is what
         // fails.
         node.pop_back();
         readNodeOf(dir, node);
       },
       C, "invalid branch node size"},
      {"branch of depth 32", [](auto& dir) { readNodeOf(dir, branchNode(32, 2)); }, C,
       "invalid trie branch depth"},
      {"branch with one child", [](auto& dir) { readNodeOf(dir, branchNode(3, 1)); }, C,
       "trie branch must have at least two children"},
      {"unknown node tag", [](auto& dir) { readNodeOf(dir, bytesOf("X0123")); }, C, "invalid tree node tag"},
      // Branch records.
      {"record version 7", [](auto& dir) { readBranch(dir, "VELTO-BRANCH-7\nmain\n-\n-\n"); }, C,
       "unsupported branch record format"},
      {"record name with a slash", [](auto& dir) { readBranch(dir, "VELTO-BRANCH-4\nma/in\n-\n-\n"); }, C,
       "invalid stored branch name"},
      {"record name with a trailing space",
       [](auto& dir) { readBranch(dir, "VELTO-BRANCH-4\nmain \n-\n-\n"); }, C, "invalid stored branch name"},
      {"unborn record with more lines", [](auto& dir) { readBranch(dir, "VELTO-BRANCH-4\nmain\n-\n-\n-\n"); },
       C, "invalid unborn UUIDv7 branch record"},
      {"record HEAD in capitals",
       [&](auto& dir) {
         // The same ID as headId apart from its case. Stored IDs must be in the one canonical
         // spelling, even though the capitals name the same value.
         readBranch(dir, "VELTO-BRANCH-2\nmain\n0190F5A7-3B2C-7D4E-8F01-000000000001\n" + hashHex + "\n");
       },
       C, "noncanonical UUIDv7 branch HEAD"},
      {"record hash in capitals",
       [&](auto& dir) {
         readBranch(dir, "VELTO-BRANCH-2\nmain\n" + headId + "\n" + std::string(64, 'A') + "\n");
       },
       C, "invalid UUID branch HEAD hash"},
      {"record with zero hash",
       [&](auto& dir) {
         // 64 zeros are well-formed hex, so this passes the check on the digits and is refused for
         // its value.
         readBranch(dir, "VELTO-BRANCH-2\nmain\n" + headId + "\n" + std::string(64, '0') + "\n");
       },
       C, "zero HEAD or duplicate branch name"},
      {"record hash without line feed",
       [&](auto& dir) { readBranch(dir, "VELTO-BRANCH-2\nmain\n" + headId + "\n" + hashHex); }, C,
       "invalid UUID branch record HEAD"},
      {"record originating from itself",
       [&](auto& dir) {
         // Version 3 puts the origin between HEAD and hash. Here the origin equals the name of the
         // file, which is the branch's own ID.
         readBranch(dir, "VELTO-BRANCH-3\nmain\n" + headId + "\n" + fileId + "\n" + hashHex + "\n");
       },
       C, "invalid or self-referential creation origin"},
      {"record with fork but no origin",
       [&](auto& dir) {
         // Version 5 holds HEAD, origin, fork and hash in that order. A fork revision is accepted
         // only together with the branch it was forked from, and "-" says there is none.
         readBranch(dir, "VELTO-BRANCH-5\nmain\n" + headId + "\n-\n" + headId + "\n" + hashHex + "\n");
       },
       C, "invalid immutable fork revision or missing source branch"},
      {"metadata record of six lines",
       [&](auto& dir) { readBranch(dir, "VELTO-BRANCH-6\nmain\n-\n-\n-\n-\n6162\n"); }, C,
       "invalid branch metadata record fields"},
      {"metadata record cut in its last line",
       [&](auto& dir) { readBranch(dir, "VELTO-BRANCH-6\nmain\n-\n-\n-\n-\n6162\n6364"); }, C,
       "truncated branch metadata record"},
      {"metadata record with hash but no HEAD",
       [&](auto& dir) { readBranch(dir, "VELTO-BRANCH-6\nmain\n-\n-\n-\n" + hashHex + "\n6162\n\n"); }, C,
       "invalid branch metadata references"},
      {"metadata record with zero hash",
       [&](auto& dir) {
         // Version 6 has seven lines after its header: name, HEAD, origin, fork, hash, description
         // and tags, the last two in hex. This row has them all, so the zero hash is what is left
         // to refuse.
         readBranch(dir,
                    "VELTO-BRANCH-6\nmain\n" + headId + "\n-\n-\n" + std::string(64, '0') + "\n6162\n\n");
       },
       C, "zero committed HEAD hash"},
      {"metadata tag of 33 bytes",
       [&](auto& dir) {
         // The description line is empty and the one tag has 33 bytes, one more than a tag may
         // have. It is encoded properly, so the limit on the decoded tag is what refuses it.
         readBranch(dir, "VELTO-BRANCH-6\nmain\n-\n-\n-\n-\n\n" + metadataHex(std::string(33, 't')) + "\n");
       },
       C, "invalid stored branch metadata"},
      {"metadata with 13 tags",
       [&](auto& dir) { readBranch(dir, "VELTO-BRANCH-6\nmain\n-\n-\n-\n-\n\n" + thirteenTags + "\n"); }, C,
       "invalid stored branch metadata"},
      {"metadata tags starting with a comma",
       [&](auto& dir) { readBranch(dir, "VELTO-BRANCH-6\nmain\n-\n-\n-\n-\n\n,6162\n"); }, C,
       "invalid stored branch metadata"},
      {"metadata description in capitals",
       [&](auto& dir) { readBranch(dir, "VELTO-BRANCH-6\nmain\n-\n-\n-\n-\n6A\n\n"); }, C,
       "invalid stored branch metadata"},
      {"record of 4097 bytes",
       [&](auto& dir) {
         // The header line, name and four dashes take 15 + 5 + 8 = 28 bytes, and the two line
         // feeds at the end take 2, so 28 + 4067 + 2 = 4097. The description would be far too long
         // as well; the message shows that the file's size is checked first.
         readBranch(dir, "VELTO-BRANCH-6\nmain\n-\n-\n-\n-\n" + std::string(4096 - 29, 'a') + "\n\n");
       },
       C, "invalid UUID branch record file type or length"},
      {"record of 20 bytes", [&](auto& dir) { readBranch(dir, "VELTO-BRANCH-4\n-\n-\n-"); }, C,
       "invalid UUID branch record file type or length"},
      {"record file named in capitals",
       [&](auto& dir) {
         // The text is a valid unborn record, so the file name is the reason for the refusal.
         readBranchFile(dir, "0190F5A7-3B2C-7D4E-8F01-23456789ABCD", "VELTO-BRANCH-4\nmain\n-\n-\n");
       },
       C, "unsupported branch-ref format: expected UUIDv7 filename"},
      {"record file that is a directory",
       [&](auto& dir) {
         // The directory has a valid branch file name, so the reader gets as far as checking what
         // kind of entry it is.
         fs::create_directories(dir / "refs" / "heads" / fileId);
         readStoredBranches(dir);
       },
       C, "symlink or special UUID branch record"},
      // Revision records.
      {"revision of no bytes", [](auto&) { decodeRevision([](Bytes& b) { b.clear(); }); }, C,
       "unsupported revision record header"},
      {"revision of one byte", [](auto&) { decodeRevision([](Bytes& b) { b.resize(1); }); }, C,
       "unsupported revision record header"},
      {"revision with tag U", [](auto&) { decodeRevision([](Bytes& b) { b[0] = 'U'; }); }, C,
       "unsupported revision record header"},
      {"revision version 2", [](auto&) { decodeRevision([](Bytes& b) { b[1] = 2; }); }, C,
       "unsupported revision record header"},
      {"revision of 99 bytes", [](auto&) { decodeRevision([](Bytes& b) { b.resize(99); }); }, C,
       "truncated revision record"},
      {"revision with three parents", [](auto&) { decodeRevision([](Bytes& b) { b[99] = 3; }); }, C,
       "invalid revision parent count"},
      {"revision with indexing flag 2", [](auto&) { decodeRevision([](Bytes& b) { b[98] = 2; }); }, C,
       "invalid indexing flag"},
      {"revision claiming a parent it lacks", [](auto&) { decodeRevision([](Bytes& b) { b[99] = 1; }); }, C,
       "truncated revision record"},
      {"revision cut before the author length",
       [](auto&) { decodeRevision([](Bytes& b) { b.resize(125); }); }, C, "truncated revision record"},
      {"revision id of version 4", [](auto&) { decodeRevision([](Bytes& b) { b[2 + 6] = 0x4d; }); }, C,
       "non-UUIDv7 revision identifier"},
      {"project id of variant 0", [](auto&) { decodeRevision([](Bytes& b) { b[18 + 8] = 0x0f; }); }, C,
       "non-UUIDv7 revision identifier"},
      {"parent id of version 4", [](auto&) { decodeRevision([](Bytes& b) { b[100 + 6] = 0x4d; }, true); }, C,
       "non-UUIDv7 revision identifier"},
      {"revision cut inside the author name",
       [](auto&) {
         decodeRevision([](Bytes& b) {
           // The length now claims three bytes while the cut leaves two of them, at offsets 126
           // and 127.
           b[authorNameAt - 1] = 3;
           b.resize(authorNameAt + 2);
         });
       },
       C, "truncated revision author"},
      {"revision cut before the message length",
       [](auto&) { decodeRevision([](Bytes& b) { b.resize(authorNameAt + 4); }); }, C,
       "truncated revision author"},
      {"revision with a trailing byte", [](auto&) { decodeRevision([](Bytes& b) { b.push_back('x'); }); }, C,
       "invalid revision record length"},
      {"revision cut inside the message", [](auto&) { decodeRevision([](Bytes& b) { b.pop_back(); }); }, C,
       "invalid revision record length"},
      {"revision with a huge message length",
       [](auto&) { decodeRevision([](Bytes& b) { std::fill_n(b.begin() + messageAt - 4, 4, 0xff); }); }, C,
       "invalid revision record length"},
      {"raw revision with references", [](auto&) { decodeRevision([](Bytes& b) { b[97] = 1; }); }, C,
       "raw revision cannot contain model references"},
      {"revision that is its own parent",
       [](auto&) { decodeRevision([](Bytes& b) { std::copy_n(b.begin() + 2, 16, b.begin() + 100); }, true); },
       C, "revision is its own parent"},
      {"parent with zero hash",
       [](auto&) { decodeRevision([](Bytes& b) { std::fill_n(b.begin() + 116, 32, 0); }, true); }, C,
       "zero parent revision digest"},
      {"author id of version 4", [](auto&) { decodeRevision([](Bytes& b) { b[108 + 6] = 0x4d; }); }, C,
       "commit author ID must be a UUIDv7"},
      {"author name with a line feed",
       [](auto&) { decodeRevision([](Bytes& b) { b[authorNameAt] = '\n'; }); }, C,
       "commit author name must be 1..200 bytes of UTF-8 without control characters"},
      {"empty author name",
       [](auto&) {
         decodeRevision([](Bytes& b) {
           b[authorNameAt - 1] = 0;
           // The name's single byte is removed along with its length, so the message length
           // follows directly and the record stays consistent. Without this the fields behind the
           // name would be read one byte off.
           b.erase(b.begin() + authorNameAt);
         });
       },
       C, "commit author name must be 1..200 bytes of UTF-8 without control characters"},
      {"message with a carriage return", [](auto&) { decodeRevision([](Bytes& b) { b[messageAt] = '\r'; }); },
       C,
       "commit message must be 1..65536 bytes of UTF-8; tab and newline are the only allowed control "
       "characters"},
      {"revision without commit time",
       [](auto&) { decodeRevision([](Bytes& b) { std::fill_n(b.begin() + 100, 8, 0); }); }, C,
       "revision has no commit time"},
      // Incoming-reference index objects.
      {"INR1 empty", [](auto&) { decodeReferrers({}); }, C, "invalid incoming-reference index object"},
      {"INR1 wrong magic", [](auto&) { decodeReferrers(referrers("INR2", 1, {1})); }, C,
       "invalid incoming-reference index object"},
      {"INR1 count 0", [](auto&) { decodeReferrers(referrers("INR1", 0, {})); }, C,
       "invalid incoming-reference index size"},
      {"INR1 count beyond its keys", [](auto&) { decodeReferrers(referrers("INR1", 2, {1})); }, C,
       "invalid incoming-reference index size"},
      {"INR1 key beyond its count",
       [](auto&) {
         // The count says one key and the object holds two, so leftover bytes are refused just as
         // missing ones are.
         decodeReferrers(referrers("INR1", 1, {1, 2}));
       },
       C, "invalid incoming-reference index size"},
      {"INR1 unsorted",
       [](auto&) {
         decodeReferrers(referrers("INR1", 2, {2, 1}));
       },
       C, "incoming-reference index is not canonical"},
      {"INR1 repeated key",
       [](auto&) {
         // Keys must strictly ascend, so an equal neighbour is refused like one out of order.
         decodeReferrers(referrers("INR1", 2, {3, 3}));
       },
       C, "incoming-reference index is not canonical"},
      {"INR1 zero key", [](auto&) { decodeReferrers(referrers("INR1", 1, {0})); }, C,
       "incoming-reference index is not canonical"},
      // Revision bindings and the resolver's layout.
      {"binding of 67 bytes", [](auto& dir) { damageBinding(dir, [](std::string& t) { t.pop_back(); }); }, C,
       "bad revision resolver entry size or type"},
      {"binding of 69 bytes", [](auto& dir) { damageBinding(dir, [](std::string& t) { t += 'x'; }); }, C,
       "bad revision resolver entry size or type"},
      {"binding version 1", [](auto& dir) { damageBinding(dir, [](std::string& t) { t[3] = 1; }); }, C,
       "invalid revision resolver binding version"},
      {"binding of another revision",
       [](auto& dir) { damageBinding(dir, [](std::string& t) { t[19] ^= 1; }); }, C,
       "wrong UUID or project in revision resolver binding"},
      {"binding of another project",
       [](auto& dir) { damageBinding(dir, [](std::string& t) { t[35] ^= 1; }); }, C,
       "wrong UUID or project in revision resolver binding"},
      {"binding with zero hash",
       [](auto& dir) {
         // Only the digest at 36 to 67 is cleared; the version and both IDs still match, so the
         // check of the digest is reached.
         damageBinding(dir, [](std::string& t) { std::fill(t.begin() + 36, t.end(), '\0'); });
       },
       C, "zero revision SHA-256 binding"},
      {"binding naming another revision's record",
       [](auto& dir) {
         // The binding keeps the right revision and project IDs but points to a stored, valid
         // record of another revision. The mismatch shows only once that record has been read and
         // its own ID compared.
         resolveDamaged(dir, [](const fs::path&, std::string& t, detail::NativeStore& store) {
           RevisionRecord other = test::sampleRevision();
           other.id = *RevisionId::parse("0190f5a7-3b2c-7d4e-8f01-000000000040");
           const Digest hash = store.store(encodeRevisionRecord(other));
           std::copy(hash.begin(), hash.end(), t.begin() + 36);
         });
       },
       C, "resolved revision UUID or project mismatch"},
      {"binding that is a symbolic link",
       [](auto& dir) {
         resolveDamaged(dir, [](const fs::path& binding, std::string& t, detail::NativeStore&) {
           t.clear();
           // The link's target does not exist. The error is still "unsafe" and not a missing file,
           // so the link itself is examined and not followed.
           fs::create_symlink("elsewhere", binding);
         });
       },
       C, "unsafe revision resolver entry"},
      {"binding that is a directory",
       [](auto& dir) {
         resolveDamaged(dir, [](const fs::path& binding, std::string& t, detail::NativeStore&) {
           t.clear();
           fs::create_directory(binding);
         });
       },
       C, "bad revision resolver entry size or type"},
      {"binding that is a FIFO",
       [](auto& dir) {
         resolveDamaged(dir, [](const fs::path& binding, std::string& t, detail::NativeStore&) {
           t.clear();
           // ASSERT_EQ leaves only this lambda when it fails; resolveDamaged goes on and resolves
           // without a binding. The resolver has to find out the entry's type without a blocking
           // open, or the test would hang here.
           ASSERT_EQ(::mkfifo(binding.c_str(), 0600), 0);
         });
       },
       C, "bad revision resolver entry size or type"},
      {"resolver identities without a manifest",
       [](auto& dir) {
         // An ids directory shows that an index existed, so a missing manifest is an error and not
         // a reason to start a new project.
         fs::create_directories(dir / "revision-v2" / "ids");
         openResolver(dir);
       },
       C, "revision project manifest missing from existing index"},
      {"resolver directory that is a symbolic link",
       [](auto& dir) {
         fs::create_directory(dir / "elsewhere");
         // The target is a real, empty directory, so being reached through a link is the reason
         // for the refusal.
         fs::create_directory_symlink(dir / "elsewhere", dir / "revision-v2");
         openResolver(dir);
       },
       C, "unsafe revision resolver directory"},
      {"resolver repository that is a symbolic link",
       [](auto& dir) {
         // The link leads back to the scratch directory itself, which keeps everything inside what
         // the test cleans up.
         fs::create_directory_symlink(dir, dir / "link");
         openResolver(dir / "link");
       },
       C, "symlinked revision repository"},
      // Project identity manifest.
      {"manifest of 21 bytes", [](auto& dir) { readManifest(dir, manifest(2, 7) + "x"); }, C,
       "invalid project identity manifest"},
      {"manifest version 1", [](auto& dir) { readManifest(dir, manifest(1, 7)); }, C,
       "invalid project identity manifest"},
      {"manifest holding a version-4 UUID", [](auto& dir) { readManifest(dir, manifest(2, 4)); }, C,
       "invalid project UUID"},
      {"identities without a manifest",
       [](auto& dir) {
         // The same layout as in the resolver row above, but read through persistedProject, which
         // reports it with its own message.
         fs::create_directories(dir / "revision-v2" / "ids");
         persistedProject(dir);
       },
       C, "missing project identity manifest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory per row keeps the packs, pointers and bindings of one row from reaching the
    // next, so the rows do not depend on their order.
    test::ScratchDir dir("velto-store-bad-input");
    EXPECT_STORAGE_ERROR(c.run(dir.path()), c.kind, c.message);
  }
}

}  // namespace
}  // namespace velto::zofta
