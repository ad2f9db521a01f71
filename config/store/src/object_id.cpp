/*
 * Parses and generates UUIDv7 identifiers in lowercase text form. Generation takes 16 random
 * bytes, overwrites the first six with the time in milliseconds and sets the version and variant
 * bits, then formats the result and puts it through parse, so both ways in share one check. The
 * last identifier is kept in process-wide statics under a mutex, which makes later ones sort after
 * earlier ones across threads.
 */
#include <velto/config/object_id.h>

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace velto::config {
namespace {

bool isLowerHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

Error invalidId() {
  return makeError(ErrorCode::InvalidObjectId, "Expected a lowercase UUIDv7 object ID");
}

// Fills the buffer from the kernel's random source (getrandom(2)), retrying
// short reads and interruptions.
bool fillRandom(std::array<unsigned char, 16>& bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    filled += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

Result<ObjectId> ObjectId::parse(std::string_view text) {
  if (text.size() != 36) {
    return invalidId();
  }
  // Index 14 holds the version digit and index 19 the variant, whose top two bits are 10, hence 8,
  // 9, a or b. Uppercase is refused, so an ID has just one spelling.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    bool valid = false;
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      valid = c == '-';
    } else if (i == 14) {
      valid = c == '7';
    } else if (i == 19) {
      valid = c == '8' || c == '9' || c == 'a' || c == 'b';
    } else {
      valid = isLowerHex(c);
    }
    if (!valid) {
      return invalidId();
    }
  }
  return ObjectId(std::string(text));
}

Result<ObjectId> ObjectId::generate() {
  std::array<unsigned char, 16> bytes{};
  if (!fillRandom(bytes)) {
    return makeError(ErrorCode::SystemFailure, "Operating-system random source unavailable");
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::uint64_t millis =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  // Identifiers made by this process increase in the order they are made: within one millisecond
  // (or when the clock steps back) the next one is the previous one plus one in its 74 random
  // bits, so that "the first record" by identifier is the first one written.
  std::uint64_t randA = (std::uint64_t(bytes[6] & 0x0F) << 8) | bytes[7];
  std::uint64_t randB = std::uint64_t(bytes[8] & 0x3F);
  for (std::size_t i = 9; i < 16; ++i) {
    randB = (randB << 8) | bytes[i];
  }
  {
    static std::mutex mutex;
    static std::uint64_t lastMillis = 0;
    static std::uint64_t lastRandA = 0;
    static std::uint64_t lastRandB = 0;
    // Covers the comparison and the update as one step; otherwise two threads could build on the
    // same last value and return equal IDs.
    const std::lock_guard lock(mutex);
    if (millis <= lastMillis) {
      millis = lastMillis;
      randA = lastRandA;
      randB = lastRandB + 1;
      // A carry out of 62 bits moves into randA, and one out of its 12 bits (0xFFF + 1) moves the
      // time one millisecond ahead. Later calls build on that time until the clock passes it.
      if (randB >> 62 != 0) {
        randB = 0;
        if (++randA >> 12 != 0) {
          randA = 0;
          ++millis;
        }
      }
    }
    lastMillis = millis;
    lastRandA = randA;
    lastRandB = randB;
  }
  for (int i = 0; i < 6; ++i) {
    bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>((millis >> (8 * (5 - i))) & 0xFF);
  }
  // The version goes above the top four bits of randA: 0xABC becomes 7A BC. The variant bits do
  // the same for randB, whose top byte is at most 0x3F.
  bytes[6] = static_cast<unsigned char>(0x70 | (randA >> 8));
  bytes[7] = static_cast<unsigned char>(randA & 0xFF);
  bytes[8] = static_cast<unsigned char>(0x80 | (randB >> 56));
  for (std::size_t i = 9; i < 16; ++i) {
    bytes[i] = static_cast<unsigned char>((randB >> (8 * (15 - i))) & 0xFF);
  }

  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) {
      text.push_back('-');
    }
    text.push_back(digits[bytes[i] >> 4]);
    text.push_back(digits[bytes[i] & 0x0F]);
  }
  return parse(text);
}

}  // namespace velto::config
