#pragma once

// The byte layout of a revision bundle's header, shared by the writer and the reader.

#include <velto/store/object_id.h>
#include <velto/store/storage_error.h>

#include <cstdint>
#include <optional>

namespace velto::zofta::bundle {

inline constexpr std::uint64_t minimumHeaderBytes = 96;
inline constexpr std::uint64_t entryHeadBytes = 40;

struct Header {
  bool incremental = false;
  bool fork = false;
  UuidV7 project;
  UuidV7 branch;
  UuidV7 head;
  Digest tip{};
  std::uint64_t count = 0;
  UuidV7 base;  // incremental forms
  Digest baseDigest{};
  UuidV7 origin;  // fork forms; all zero when absent
  UuidV7 forkRevision;
};

std::uint64_t headerBytes(bool incremental, bool fork);
// The header's bytes (its size from its form).
Bytes encodeHeader(const Header& header);
// The form from the magic at the start of `bytes` (8 bytes at least); `InvalidInput`
// "unsupported UUIDv7 revision replication format" for any other magic.
void decodeForm(const std::uint8_t* magic, bool& incremental, bool& fork);
// Every field of a header of the decoded form, unchecked.
Header decodeHeader(const std::uint8_t* bytes, bool incremental, bool fork);

}  // namespace velto::zofta::bundle
