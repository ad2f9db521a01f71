#pragma once

// The immutable revision record: its in-memory value, its one canonical binary form and the
// record hash (SHA-256 of that form) by which parents, bindings and the pack name it.
//
// Binary form, big-endian; n parents, author name of L bytes, message of M bytes:
//   0 tag 'T'   1 version 3   2 id   18 project   34 root   66 referencesRoot
//   98 indexing flag (0 raw, 1 model-indexed)   99 n
//   100 + 48i parent i id, 116 + 48i parent i record hash
//   P = 100 + 48n: committedAtMs (int64), P+8 author id, P+24 L (u16), name, M (u32), message
// Exactly 130 + 48n + L + M bytes.

#include <velto/store/object_id.h>
#include <velto/store/storage_error.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto::zofta {

struct CommitMetadata {
  UuidV7 authorId;
  std::string authorName;  // 1..200 bytes of UTF-8 without control characters
  std::string message;     // 1..65536 bytes of UTF-8; tab and line feed allowed

  friend bool operator==(const CommitMetadata&, const CommitMetadata&) = default;
};

struct RevisionParent {
  RevisionId id;
  Digest recordHash{};  // of the parent's encoded record; never all zero

  friend bool operator==(const RevisionParent&, const RevisionParent&) = default;
};

struct RevisionRecord {
  RevisionId id;
  ProjectId project;
  Digest root{};            // all zero: the empty tree
  Digest referencesRoot{};  // all zero when there are none; always for a raw revision
  bool modelIndexed = false;
  std::vector<RevisionParent> parents;  // at most two; histories follow the first
  CommitMetadata commit;
  std::int64_t committedAtMs = 0;  // milliseconds since the Unix epoch; never 0

  friend bool operator==(const RevisionRecord&, const RevisionRecord&) = default;
};

// The first two bytes of every encoded record: its tag and format version.
inline constexpr std::uint8_t revisionRecordTag = 0x54;
inline constexpr std::uint8_t revisionRecordVersion = 0x03;
// Whether `size` bytes at `data` open as an encoded record does (they may still not decode):
// how a pass over objects of every kind tells the revision records.
inline bool isRevisionRecord(const std::uint8_t* data, std::size_t size) {
  return size >= 2 && data[0] == revisionRecordTag && data[1] == revisionRecordVersion;
}
inline bool isRevisionRecord(const Bytes& bytes) {
  return isRevisionRecord(bytes.data(), bytes.size());
}

// Validates (`InvalidInput`) and writes the binary form.
Bytes encodeRevisionRecord(const RevisionRecord& record);
// Reads stored or received bytes; every refusal is `Corruption`.
RevisionRecord decodeRevisionRecord(const Bytes& bytes);
// The SHA-256 of the record's encoding; validates like `encodeRevisionRecord`.
Digest hashRevisionRecord(const RevisionRecord& record);

// Proves the ancestry of an encoded record before it is trusted: every parent is fetched (or
// trusted through `known`), hashes to what its child states, carries the asked UUID and the
// same project, and no parent link closes a cycle. At most `budget` records are decoded, the
// starting one included. Returns the starting record's hash; writes nothing.
using RevisionFetch = std::function<std::optional<Bytes>(const RevisionId&)>;
using KnownRevision = std::function<bool(const RevisionParent&)>;
Digest verifyRevisionAncestry(const Bytes& recordBytes, const RevisionFetch& fetch, std::uint64_t budget,
                              const KnownRevision& known);

// The author and message rules alone, as `InvalidInput`; run before anything is written.
void validateCommitMetadata(const CommitMetadata& commit);

// Well-formed UTF-8 without control characters (C0, DEL, C1; carriage return always refused);
// `allowTabAndLineFeed` admits 0x09 and 0x0A. Never throws.
bool validUtf8(std::string_view text, bool allowTabAndLineFeed) noexcept;

}  // namespace velto::zofta
