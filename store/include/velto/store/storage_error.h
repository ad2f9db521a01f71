#pragma once

// The one exception type of the store layers, the digest type and its text form.

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace velto::zofta {

// The kinds are a contract with the HTTP layer, which maps them to statuses and stable
// error codes: the numbers never change. Readers treat every value above 8 as `Internal`.
enum class StorageErrorKind : std::uint32_t {
  InvalidInput = 0,
  NotFound = 1,
  Conflict = 2,
  LimitExceeded = 3,
  Unavailable = 4,
  Busy = 5,
  Corruption = 6,
  ResourceExhausted = 7,
  Io = 8,
  Internal = 9,
};

// The lower-case name of a kind ("invalid_input", ...), as log lines print it.
std::string_view storageErrorKindName(StorageErrorKind kind);

// Thrown by value, caught by reference. The message is final text for the client.
class StorageError : public std::runtime_error {
public:
  StorageError(StorageErrorKind kind, const std::string& message, int systemError = 0)
      : std::runtime_error(message), kind_(kind), systemError_(systemError) {}

  StorageErrorKind kind() const noexcept { return kind_; }
  // The operating system's error number of a failed file call (EROFS, EMFILE, ...); 0 otherwise.
  int systemError() const noexcept { return systemError_; }

private:
  StorageErrorKind kind_;
  int systemError_;
};

// A SHA-256 digest; byte 0 is the first byte of the hash output.
using Digest = std::array<std::uint8_t, 32>;
using Bytes = std::vector<std::uint8_t>;

// Call right after a failed file-layer call, while errno still holds its error. The message is
// `context` + ": " + strerror(errno); ENOSPC gives `ResourceExhausted`, anything else `Io`.
[[noreturn]] void throwSystemError(std::string_view context);

// The operating system's error number that `code` holds; 0 for a code of another category.
int systemErrorNumber(const std::error_code& code);

// 64 lower-case hexadecimal digits.
std::string toHex(const Digest& digest);
// The inverse of `toHex`; anything else fails with `InvalidInput`.
Digest fromHex(std::string_view text);

// The SHA-256 of the bytes.
Digest sha256(const Bytes& bytes);

// True when every byte is zero (the empty tree). Inline and a word at a time: tree walks ask it
// of every child slot.
inline bool isZero(const Digest& digest) {
  std::uint64_t words[4];
  std::memcpy(words, digest.data(), sizeof words);
  return (words[0] | words[1] | words[2] | words[3]) == 0;
}

}  // namespace velto::zofta
