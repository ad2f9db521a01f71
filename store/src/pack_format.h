#pragma once

// Byte layouts of the content pack, its sidecar index and the active pack pointer, shared by
// the writer, the readers and the recovery.
//
// Pack record: "VEBJ", version 1, 32-byte SHA-256 of the payload, 8-byte big-endian payload
// length (at most 64 MiB), payload. No file header; the first record starts at 0.
// Sidecar: "VEIDX01\0", then 52-byte entries in pack order: digest, payload offset (8 bytes
// big-endian), payload length (8), CRC-32 (zlib's) of the first 48 bytes (4, big-endian).
// Pointer "objects.current": "PACK1 " + 32 lower-case hex digits + LF, 39 bytes.

#include <cstdint>
#include <string_view>

namespace velto::zofta::format {

inline constexpr std::string_view recordMagic{"VEBJ", 4};
inline constexpr std::uint8_t recordVersion = 1;
inline constexpr std::uint64_t recordHeaderBytes = 45;
inline constexpr std::uint64_t maxObjectBytes = 67108864;

inline constexpr std::string_view indexMagic{"VEIDX01\0", 8};
inline constexpr std::uint64_t indexHeaderBytes = 8;
inline constexpr std::uint64_t indexEntryBytes = 52;
inline constexpr std::uint64_t maxOrdinal = 4294967295u;

inline constexpr std::string_view pointerPrefix{"PACK1 ", 6};
inline constexpr std::uint64_t pointerBytes = 39;

}  // namespace velto::zofta::format
