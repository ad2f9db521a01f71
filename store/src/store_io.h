#pragma once

// Small helpers of the store engine: the error guard, big-endian fields, exact positional
// transfers, file-region hashing and the sidecar entry codec.

#include <velto/store/storage_error.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace velto::zofta {

// Throws `StorageError` of `kind` with `message` unless `condition` holds.
inline void require(StorageErrorKind kind, bool condition, const char* message) {
  if (!condition) {
    throw StorageError(kind, message);
  }
}

// The value of a lower-case hexadecimal digit, or -1 (capitals are not digits here).
inline int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

inline void putBigEndian64(std::uint8_t* out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) {
    out[i] = static_cast<std::uint8_t>(value >> (8 * (7 - i)));
  }
}
inline std::uint64_t getBigEndian64(const std::uint8_t* in) {
  std::uint64_t value = 0;
  for (int i = 0; i < 8; ++i) {
    value = value << 8 | in[i];
  }
  return value;
}
inline void putBigEndian32(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<std::uint8_t>(value >> (8 * (3 - i)));
  }
}
inline std::uint32_t getBigEndian32(const std::uint8_t* in) {
  return std::uint32_t{in[0]} << 24 | std::uint32_t{in[1]} << 16 | std::uint32_t{in[2]} << 8 | in[3];
}

// A failure of the platform's file-system library, as `throwSystemError` words it: `context`,
// ": " and the system's text; ENOSPC gives `ResourceExhausted`, anything else `Io`.
[[noreturn]] void throwFilesystemError(std::string_view context, const std::error_code& error);

// Reads exactly `n` bytes at `offset`; end of file is `Corruption` "unexpected EOF reading
// content pack", whatever the file.
// Creates `directory` and each missing parent with mode 0700, whatever the umask; returns whether
// `directory` itself was made. A failure throws as `throwSystemError(step)`.
bool makeOwnerDirectories(const std::filesystem::path& directory, const char* step);

void readExact(int fd, void* buffer, std::uint64_t n, std::uint64_t offset);
// Writes exactly `n` bytes at `offset`.
void writeExact(int fd, const void* buffer, std::uint64_t n, std::uint64_t offset);
// SHA-256 of a file region, streamed in 64 KiB pieces.
Digest sha256FileRegion(int fd, std::uint64_t offset, std::uint64_t length);
// The 32 bytes at `position`; `Corruption` "truncated hash" when fewer remain.
Digest readHash(const Bytes& bytes, std::uint64_t position);

// CRC-32/ISO-HDLC (zlib's).
std::uint32_t indexChecksum(const std::uint8_t* data, std::size_t length);
// `indexChecksum` of the first 48 bytes of `count` entries `stride` bytes apart, into `out`.
void indexChecksums(const std::uint8_t* data, std::size_t stride, std::size_t count, std::uint32_t* out);

using IndexEntry = std::array<std::uint8_t, 52>;
IndexEntry encodeIndexEntry(const Digest& digest, std::uint64_t offset, std::uint64_t length);

// The 45-byte record header of a payload.
std::array<std::uint8_t, 45> encodeRecordHeader(const Digest& digest, std::uint64_t length);

}  // namespace velto::zofta
