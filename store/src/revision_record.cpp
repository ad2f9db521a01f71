/*
 * Turns revision records into a fixed binary layout and back, hashes that layout with SHA-256, and
 * walks a revision's parents to confirm the stored digests. Encoding and decoding apply the same
 * record rules, reported as InvalidInput on the way out and Corruption on the way in. A child
 * stores each parent's ID together with the digest of that parent's encoded bytes, so the ancestry
 * walk needs only a callback that fetches bytes by ID. The UTF-8 scanner underneath serves both
 * commit text and branch labels, which differ in the control characters they accept.
 */
#include "store_io.h"

#include <velto/store/branch_metadata.h>
#include <velto/store/revision_record.h>

#include <cstring>
#include <map>
#include <set>

namespace velto::zofta {
namespace {

// Tag, version, two 16-byte IDs, two 32-byte digests, the indexing flag and the parent count: 1 +
// 1 + 32 + 64 + 1 + 1 = 100. The literal offsets in the encoder and decoder depend on this sum.
constexpr std::size_t fixedBytes = 100;
// A 16-byte parent ID followed by its 32-byte record digest.
constexpr std::size_t parentBytes = 48;
constexpr std::size_t maxAuthorNameBytes = 200;
constexpr std::size_t maxMessageBytes = 65536;

// The length of the multi-byte UTF-8 sequence starting at `bytes[0]` (a byte of 0x80 or more),
// or 0 when it is malformed: a bad lead, cut short, a bad continuation, an overlong form, a
// surrogate or a code point above U+10FFFF.
std::size_t multiByteSequence(const unsigned char* bytes, std::size_t remaining) noexcept {
  const unsigned char lead = bytes[0];
  std::size_t length = 0;
  // These bounds apply to the second byte only, where a lead can narrow the usual 80..BF. E0 needs
  // at least A0, or the value would fit in two bytes; ED stops at 9F because ED A0 begins the
  // surrogates at U+D800; F0 90 starts at U+10000 and F4 8F ends at U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : low;
    high = lead == 0xED ? 0x9F : high;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : low;
    high = lead == 0xF4 ? 0x8F : high;
  } else {
    return 0;
  }
  // The length test must come first, since it keeps bytes[1] and the loop below inside the text.
  if (remaining < length || bytes[1] < low || bytes[1] > high) {
    return 0;
  }
  for (std::size_t k = 2; k < length; ++k) {
    if (bytes[k] < 0x80 || bytes[k] > 0xBF) {
      return 0;
    }
  }
  return length;
}

void validateCommit(const CommitMetadata& commit, StorageErrorKind kind) {
  require(kind, commit.authorId.isVersion7(), "commit author ID must be a UUIDv7");
  require(kind,
          !commit.authorName.empty() && commit.authorName.size() <= maxAuthorNameBytes &&
              validUtf8(commit.authorName, false),
          "commit author name must be 1..200 bytes of UTF-8 without control characters");
  require(
      kind,
      !commit.message.empty() && commit.message.size() <= maxMessageBytes && validUtf8(commit.message, true),
      "commit message must be 1..65536 bytes of UTF-8; tab and newline are the only allowed control "
      "characters");
}

// Rules shared by both directions; `kind` decides whether a breach is blamed on the caller or on
// stored data.
void validateRecord(const RevisionRecord& record, StorageErrorKind kind) {
  require(kind, record.id.value.isVersion7() && record.project.value.isVersion7(),
          "invalid revision or project UUIDv7");
  require(kind, record.parents.size() <= 2, "revision has too many parents");
  // Applies one way only: an indexed revision may still carry a zero references root.
  require(kind, record.modelIndexed || isZero(record.referencesRoot),
          "raw revision cannot contain model references");
  for (std::size_t i = 0; i < record.parents.size(); ++i) {
    const RevisionParent& parent = record.parents[i];
    require(kind, parent.id.value.isVersion7(), "invalid parent UUIDv7");
    require(kind, parent.id != record.id, "revision is its own parent");
    // Comparing with the first parent is enough because the count is already limited to two.
    require(kind, i == 0 || record.parents[0].id != parent.id, "duplicate revision parent");
    require(kind, !isZero(parent.recordHash), "zero parent revision digest");
  }
  validateCommit(record.commit, kind);
  require(kind, record.committedAtMs != 0, "revision has no commit time");
}

// The caller must have checked that 16 bytes exist at `offset`; the copy does no bounds check.
// digestAt relies on the same for its 32 bytes.
UuidV7 uuidAt(const Bytes& bytes, std::size_t offset) {
  UuidV7 id;
  std::memcpy(id.bytes.data(), bytes.data() + offset, id.bytes.size());
  return id;
}

Digest digestAt(const Bytes& bytes, std::size_t offset) {
  Digest digest;
  std::memcpy(digest.data(), bytes.data() + offset, digest.size());
  return digest;
}

template <typename Array>
void append(Bytes& out, const Array& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

bool validUtf8(std::string_view text, bool allowTabAndLineFeed) noexcept {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char byte = bytes[i];
    if (byte < 0x80) {
      const bool allowedControl = allowTabAndLineFeed && (byte == 0x09 || byte == 0x0A);
      if ((byte < 0x20 || byte == 0x7F) && !allowedControl) {
        return false;
      }
      ++i;
      continue;
    }
    const std::size_t length = multiByteSequence(bytes + i, text.size() - i);
    // U+0080..U+009F are the C1 control characters.
    if (length == 0 || (byte == 0xC2 && bytes[i + 1] < 0xA0)) {
      return false;
    }
    i += length;
  }
  return true;
}

void validateCommitMetadata(const CommitMetadata& commit) {
  validateCommit(commit, StorageErrorKind::InvalidInput);
}

// The header and parents are written at fixed offsets, then the variable tail is appended in
// order: time, author ID, name length, name, message length, message. With one parent, a 3-byte
// name and a 5-byte message the result is 100 + 48 + 30 + 3 + 5 = 186 bytes. Any change here
// alters record digests and must be mirrored in the decoder.
Bytes encodeRevisionRecord(const RevisionRecord& record) {
  validateRecord(record, StorageErrorKind::InvalidInput);
  const std::size_t n = record.parents.size();
  Bytes out(fixedBytes + parentBytes * n, 0);
  // The 30 covers the fixed-size tail fields: 8 for time, 16 for author ID, 2 and 4 for the
  // lengths.
  out.reserve(out.size() + 30 + record.commit.authorName.size() + record.commit.message.size());
  out[0] = revisionRecordTag;
  out[1] = revisionRecordVersion;
  std::memcpy(out.data() + 2, record.id.value.bytes.data(), 16);
  std::memcpy(out.data() + 18, record.project.value.bytes.data(), 16);
  std::memcpy(out.data() + 34, record.root.data(), 32);
  std::memcpy(out.data() + 66, record.referencesRoot.data(), 32);
  out[98] = record.modelIndexed ? 1 : 0;
  out[99] = static_cast<std::uint8_t>(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::memcpy(out.data() + fixedBytes + parentBytes * i, record.parents[i].id.value.bytes.data(), 16);
    std::memcpy(out.data() + fixedBytes + parentBytes * i + 16, record.parents[i].recordHash.data(), 32);
  }
  std::array<std::uint8_t, 8> time{};
  putBigEndian64(time.data(), static_cast<std::uint64_t>(record.committedAtMs));
  append(out, time);
  append(out, record.commit.authorId.bytes);
  // Validation capped the name at 200 bytes, so the narrowing loses nothing.
  const auto nameLength = static_cast<std::uint16_t>(record.commit.authorName.size());
  append(out, std::array<std::uint8_t, 2>{static_cast<std::uint8_t>(nameLength >> 8),
                                          static_cast<std::uint8_t>(nameLength)});
  append(out, record.commit.authorName);
  std::array<std::uint8_t, 4> messageLength{};
  putBigEndian32(messageLength.data(), static_cast<std::uint32_t>(record.commit.message.size()));
  append(out, messageLength);
  append(out, record.commit.message);
  return out;
}

RevisionRecord decodeRevisionRecord(const Bytes& bytes) {
  constexpr auto C = StorageErrorKind::Corruption;
  require(C, isRevisionRecord(bytes), "unsupported revision record header");
  require(C, bytes.size() >= fixedBytes, "truncated revision record");
  const std::size_t n = bytes[99];
  require(C, n <= 2, "invalid revision parent count");
  require(C, bytes[98] <= 1, "invalid indexing flag");
  // Start of the tail. The 26 bytes required next reach through the name length, which keeps the
  // later subtraction from nameStart from wrapping.
  const std::size_t p = fixedBytes + parentBytes * n;
  require(C, bytes.size() >= p + 26, "truncated revision record");

  RevisionRecord record;
  record.id = RevisionId{uuidAt(bytes, 2)};
  record.project = ProjectId{uuidAt(bytes, 18)};
  bool identifiersValid = record.id.value.isVersion7() && record.project.value.isVersion7();
  for (std::size_t i = 0; i < n; ++i) {
    const RevisionParent parent{RevisionId{uuidAt(bytes, fixedBytes + parentBytes * i)},
                                digestAt(bytes, fixedBytes + parentBytes * i + 16)};
    identifiersValid = identifiersValid && parent.id.value.isVersion7();
    record.parents.push_back(parent);
  }
  require(C, identifiersValid, "non-UUIDv7 revision identifier");
  record.root = digestAt(bytes, 34);
  record.referencesRoot = digestAt(bytes, 66);
  record.modelIndexed = bytes[98] == 1;
  record.committedAtMs = static_cast<std::int64_t>(getBigEndian64(bytes.data() + p));
  record.commit.authorId = uuidAt(bytes, p + 8);
  const std::size_t nameLength = std::size_t{bytes[p + 24]} << 8 | bytes[p + 25];
  const std::size_t nameStart = p + 26;
  require(C, bytes.size() - nameStart >= nameLength + 4, "truncated revision author");
  const std::size_t messageLength = getBigEndian32(bytes.data() + nameStart + nameLength);
  const std::size_t messageStart = nameStart + nameLength + 4;
  // Equality rejects trailing bytes as well as missing ones. In the 186-byte example p is 148,
  // nameStart 174 and messageStart 181, leaving exactly 5.
  require(C, bytes.size() - messageStart == messageLength, "invalid revision record length");
  const auto* text = reinterpret_cast<const char*>(bytes.data());
  record.commit.authorName.assign(text + nameStart, nameLength);
  record.commit.message.assign(text + messageStart, messageLength);
  validateRecord(record, C);
  return record;
}

// Encoding validates first, so an invalid record fails instead of yielding a digest.
Digest hashRevisionRecord(const RevisionRecord& record) {
  return sha256(encodeRevisionRecord(record));
}

// Depth-first walk with an explicit stack, so a long history does not deepen the call stack.
// Returns the digest of `recordBytes`, which is not compared with anything here. `known` may be
// empty; `fetch` may not.
Digest verifyRevisionAncestry(const Bytes& recordBytes, const RevisionFetch& fetch, std::uint64_t budget,
                              const KnownRevision& known) {
  require(StorageErrorKind::InvalidInput, static_cast<bool>(fetch), "missing revision resolver");
  require(StorageErrorKind::InvalidInput, budget != 0, "zero revision traversal budget");
  struct Frame {
    RevisionRecord record;
    Digest hash;
    std::size_t nextParent = 0;
  };
  std::vector<Frame> stack;
  stack.push_back({decodeRevisionRecord(recordBytes), sha256(recordBytes), 0});
  // Copied out now because the stack is empty by the time the walk returns.
  const Digest result = stack.front().hash;
  const ProjectId project = stack.front().record.project;
  // IDs on the current path, kept apart from finished ones: meeting the former again is a cycle,
  // meeting the latter is an ordinary shared ancestor, as when both parents of a merge descend
  // from one revision.
  std::set<RevisionId> onPath{stack.front().record.id};
  std::map<RevisionId, Digest> verified;
  std::uint64_t decoded = 1;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.nextParent == top.record.parents.size()) {
      verified.emplace(top.record.id, top.hash);
      onPath.erase(top.record.id);
      stack.pop_back();
      continue;
    }
    // Taken by value, and `top` is not used after the push below, which may reallocate the stack.
    const RevisionParent parent = top.record.parents[top.nextParent++];
    require(StorageErrorKind::Corruption, onPath.count(parent.id) == 0, "cycle in revision ancestry");
    if (const auto found = verified.find(parent.id); found != verified.end()) {
      // A shared ancestor is not fetched twice, but each child must name it with the same digest.
      require(StorageErrorKind::Corruption, found->second == parent.recordHash,
              "conflicting revision identity binding");
      continue;
    }
    // An accepted parent ends the walk on that branch: it is neither fetched nor charged to the
    // budget, and its digest is remembered for later children.
    if (known && known(parent)) {
      verified.emplace(parent.id, parent.recordHash);
      continue;
    }
    // The starting record counts as one. With a budget of 3, a chain of three records passes and a
    // fourth fails before being fetched.
    require(StorageErrorKind::LimitExceeded, decoded < budget, "revision ancestry budget exceeded");
    const std::optional<Bytes> bytes = fetch(parent.id);
    require(StorageErrorKind::Corruption, bytes.has_value(), "missing parent revision");
    const Digest hash = sha256(*bytes);
    require(StorageErrorKind::Corruption, hash == parent.recordHash, "parent revision SHA-256 mismatch");
    RevisionRecord record = decodeRevisionRecord(*bytes);
    // The digest covers the parent's bytes, not the ID the child paired with it, so that pairing
    // needs its own check.
    require(StorageErrorKind::Corruption, record.id == parent.id, "resolver returned wrong revision UUID");
    require(StorageErrorKind::Corruption, record.project == project, "cross-project revision parent");
    // Must precede the push, which moves `record` away.
    onPath.insert(record.id);
    stack.push_back({std::move(record), hash, 0});
    ++decoded;
  }
  return result;
}

namespace detail {

// The limit is 96 bytes, not characters, so 32 three-byte characters fill it. Spaces are refused
// only at the ends, and dots only when the whole label is "." or "..", so "a..b" passes. The empty
// test guards front() and back().
bool validBranchLabel(std::string_view label) noexcept {
  if (label.empty() || label.size() > 96 || label == "." || label == ".." || label.front() == ' ' ||
      label.back() == ' ') {
    return false;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(label.data());
  for (std::size_t i = 0; i < label.size();) {
    const unsigned char byte = bytes[i];
    if (byte < 0x80) {
      if (byte <= 0x1F || byte == 0x7F || byte == '#' || byte == '%' || byte == '/' || byte == '?' ||
          byte == '\\') {
        return false;
      }
      ++i;
      continue;
    }
    // A label is a display name: C1 code points are allowed.
    const std::size_t length = multiByteSequence(bytes + i, label.size() - i);
    if (length == 0) {
      return false;
    }
    i += length;
  }
  return true;
}

}  // namespace detail
}  // namespace velto::zofta
