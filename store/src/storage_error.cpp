/*
 * Turns failures into `StorageError` values and digests into text and back. System failures go
 * through `throwSystemError`, which picks the kind from `errno`, and `fromHex` accepts just the
 * lower-case form that `toHex` writes.
 */
#include "store_io.h"

#include <velto/store/storage_error.h>
#include <velto/store/zofta_crypto.h>

#include <cerrno>
#include <cstring>

namespace velto::zofta {

std::string_view storageErrorKindName(StorageErrorKind kind) {
  switch (kind) {
    case StorageErrorKind::InvalidInput:
      return "invalid_input";
    case StorageErrorKind::NotFound:
      return "not_found";
    case StorageErrorKind::Conflict:
      return "conflict";
    case StorageErrorKind::LimitExceeded:
      return "limit_exceeded";
    case StorageErrorKind::Unavailable:
      return "unavailable";
    case StorageErrorKind::Busy:
      return "busy";
    case StorageErrorKind::Corruption:
      return "corruption";
    case StorageErrorKind::ResourceExhausted:
      return "resource_exhausted";
    case StorageErrorKind::Io:
      return "io";
    // Also catches values outside the enumeration, so that a name is returned in every case.
    default:
      return "internal";
  }
}

// Only the generic and system categories carry system error numbers; another category's value
// could be mistaken for one, so it gives 0.
int systemErrorNumber(const std::error_code& code) {
  return code.category() == std::generic_category() || code.category() == std::system_category()
             ? code.value()
             : 0;
}

void throwSystemError(std::string_view context) {
  // Saved before anything else, since building the message may itself change `errno`.
  const int error = errno;
  std::string message(context);
  message += ": ";
  message += std::strerror(error);
  throw StorageError(error == ENOSPC ? StorageErrorKind::ResourceExhausted : StorageErrorKind::Io, message,
                     error);
}

std::string toHex(const Digest& digest) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text(64, '0');
  for (std::size_t i = 0; i < digest.size(); ++i) {
    text[2 * i] = digits[digest[i] >> 4];
    text[2 * i + 1] = digits[digest[i] & 0xF];
  }
  return text;
}

Digest fromHex(std::string_view text) {
  if (text.size() != 64) {
    throw StorageError(StorageErrorKind::InvalidInput, "SHA-256 hex must be 64 characters");
  }
  Digest digest{};
  for (std::size_t i = 0; i < digest.size(); ++i) {
    // A digit's value is 0 to 15, so -1 marks a bad one. The first character is the high half:
    // "a7" gives 10 << 4 | 7 = 167.
    const int high = hexDigitValue(text[2 * i]);
    const int low = hexDigitValue(text[2 * i + 1]);
    if (high < 0 || low < 0) {
      throw StorageError(StorageErrorKind::InvalidInput, "invalid SHA-256 hex digit");
    }
    digest[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return digest;
}

Digest sha256(const Bytes& bytes) {
  return crypto::sha256(bytes.data(), bytes.size());
}

}  // namespace velto::zofta
