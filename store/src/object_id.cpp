/*
 * Converts UUIDv7 values between text and 16 bytes, and generates new ones. An id carries a 48-bit
 * millisecond timestamp followed by a 74-bit counter, split into 12 high and 62 low bits around
 * the version and variant bits. UuidV7Generator seeds the counter with random bits when the clock
 * passes the last timestamp used, and otherwise counts up from the last id. That state sits behind
 * a mutex, so ids from one generator in one process strictly increase.
 */
#include "store_io.h"

#include <velto/store/object_id.h>
#include <velto/store/zofta_crypto.h>
#include <velto/store/zofta_sys.h>

#include <chrono>
#include <stdexcept>

namespace velto::zofta {
namespace {

constexpr std::uint64_t maxTimestamp = (std::uint64_t{1} << 48) - 1;
constexpr std::uint64_t maxCounterLow = (std::uint64_t{1} << 62) - 1;
constexpr std::uint16_t maxCounterHigh = 4095;

bool dashAt(std::size_t position) {
  return position == 8 || position == 13 || position == 18 || position == 23;
}

std::uint64_t systemMilliseconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  // Truncation toward zero maps the last millisecond before the epoch to 0.
  if (nanoseconds <= -1000000) {
    throw std::runtime_error("UUIDv7 requires time since Unix epoch");
  }
  return nanoseconds < 0 ? 0 : static_cast<std::uint64_t>(nanoseconds / 1000000);
}

}  // namespace

std::optional<UuidV7> UuidV7::parse(std::string_view text) {
  if (text.size() != 36) {
    return std::nullopt;
  }
  UuidV7 id;
  std::size_t byte = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (dashAt(i)) {
      if (text[i] != '-') {
        return std::nullopt;
      }
      ++i;
      continue;
    }
    // Both digits are in range: dashes sit at fixed places, so pairs start at 0, 2, 4, 6, 9 and so
    // on up to 34, and yield exactly 16 bytes.
    const int high = hexDigitValue(text[i]);
    const int low = hexDigitValue(text[i + 1]);
    if (high < 0 || low < 0 || dashAt(i + 1)) {
      return std::nullopt;
    }
    id.bytes[byte++] = static_cast<std::uint8_t>(high << 4 | low);
    i += 2;
  }
  if (!id.isVersion7()) {
    return std::nullopt;
  }
  return id;
}

std::string UuidV7::toString() const {
  std::string text(36, '\0');
  writeText(text.data());
  return text;
}

void UuidV7::writeText(char* out) const {
  static constexpr char digits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) {
      *out++ = '-';
    }
    *out++ = digits[bytes[i] >> 4];
    *out++ = digits[bytes[i] & 0xF];
  }
}

std::uint64_t UuidV7::unixMilliseconds() const {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 6; ++i) {
    value = value << 8 | bytes[i];
  }
  return value;
}

UuidV7 UuidV7::generate() {
  // One generator serves the whole process, so callers on different threads share its order; its
  // initialization is thread-safe by the language.
  static UuidV7Generator generator;
  return generator.generate();
}

UuidV7Generator::UuidV7Generator(Clock clock)
    : clock_(clock ? std::move(clock) : Clock(systemMilliseconds)) {}

UuidV7 UuidV7Generator::generate() {
  std::lock_guard lock(mutex_);
  const std::uint64_t now = clock_();
  if (now > maxTimestamp) {
    throw std::runtime_error("UUIDv7 timestamp overflow");
  }
  const std::int64_t process = sys::getpid();
  // A clock that stands still or steps back also lands here: with 1000 last used and 990 now, the
  // id keeps 1000 and the counter rises by one. A forked child has another process id and reseeds,
  // or it would repeat its parent's ids.
  if (seeded_ && process == seedProcess_ && lastTimestamp_ >= now) {
    if (counterLow_ < maxCounterLow) {
      ++counterLow_;
    } else if (counterHigh_ < maxCounterHigh) {
      ++counterHigh_;
      counterLow_ = 0;
    } else if (lastTimestamp_ == maxTimestamp) {
      throw std::runtime_error("UUIDv7 space exhausted");
    } else {
      // The timestamp may now run ahead of the clock; later calls keep counting here until the
      // clock passes it.
      ++lastTimestamp_;
      counterHigh_ = 0;
      counterLow_ = 0;
    }
  } else {
    std::uint8_t random[10];
    if (!crypto::secureRandomBytes(random, sizeof random)) {
      throw std::runtime_error("cryptographic UUIDv7 randomness unavailable");
    }
    std::uint64_t low = 0;
    for (std::size_t i = 2; i < 10; ++i) {
      low = low << 8 | random[i];
    }
    // State changes only once the random bytes are there, so a failed draw leaves the generator as
    // it was.
    lastTimestamp_ = now;
    seedProcess_ = process;
    seeded_ = true;
    counterHigh_ = static_cast<std::uint16_t>((random[0] * 256 + random[1]) & 0x0FFF);
    counterLow_ = low & maxCounterLow;
  }
  UuidV7 id;
  for (std::size_t i = 0; i < 6; ++i) {
    id.bytes[i] = static_cast<std::uint8_t>(lastTimestamp_ >> (8 * (5 - i)));
  }
  id.bytes[6] = static_cast<std::uint8_t>(0x70 | (counterHigh_ >> 8));
  id.bytes[7] = static_cast<std::uint8_t>(counterHigh_ & 0xFF);
  // The low counter has at most 62 bits, so this shift leaves six and the variant bits 10 stay
  // intact: the byte ranges from 0x80 to 0xBF.
  id.bytes[8] = static_cast<std::uint8_t>(0x80 | (counterLow_ >> 56));
  for (std::size_t i = 9; i < 16; ++i) {
    id.bytes[i] = static_cast<std::uint8_t>(counterLow_ >> (8 * (15 - i)));
  }
  return id;
}

}  // namespace velto::zofta
