#pragma once

// Version-7 UUIDs (RFC 9562), the only identities the store hands out, and typed wrappers that
// keep project, branch and revision ids apart.

#include <array>
#include <compare>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace velto::zofta {

struct UuidV7 {
  // RFC 9562 byte order: 48-bit Unix milliseconds, version 7, 74 counter bits, variant 10.
  std::array<std::uint8_t, 16> bytes{};

  // Only the canonical lower-case text of a version-7, variant-10 UUID parses; never throws.
  static std::optional<UuidV7> parse(std::string_view text);
  // The next id of the process-wide generator; strictly greater than every earlier one.
  static UuidV7 generate();

  // 36 characters, lower case, for any bytes.
  std::string toString() const;
  // The same characters, written to `out`, which has room for them (no terminator).
  void writeText(char* out) const;
  std::uint64_t unixMilliseconds() const;
  // Version 7 with the RFC variant, the only ids the store accepts.
  bool isVersion7() const { return (bytes[6] >> 4) == 7 && (bytes[8] >> 6) == 2; }

  friend auto operator<=>(const UuidV7&, const UuidV7&) = default;
};

// Makes strictly increasing ids: a 74-bit counter that starts at a random value in every new
// millisecond and counts up within it, running ahead of the clock when it must. The failures
// are `std::runtime_error`s and leave the state unchanged.
class UuidV7Generator {
public:
  using Clock = std::function<std::uint64_t()>;

  // An empty clock means the system wall clock in milliseconds.
  explicit UuidV7Generator(Clock clock = {});

  UuidV7 generate();

private:
  Clock clock_;
  std::mutex mutex_;
  std::uint64_t lastTimestamp_ = 0;
  std::int64_t seedProcess_ = 0;
  std::uint16_t counterHigh_ = 0;
  std::uint64_t counterLow_ = 0;
  bool seeded_ = false;
};

struct ProjectIdTag {};
struct BranchIdTag {};
struct RevisionIdTag {};

// A UUIDv7 that means one kind of thing; ids of different tags never convert.
template <typename Tag>
struct ObjectId {
  UuidV7 value;

  static std::optional<ObjectId> parse(std::string_view text) {
    if (auto parsed = UuidV7::parse(text)) {
      return ObjectId{*parsed};
    }
    return std::nullopt;
  }
  static ObjectId generate() { return ObjectId{UuidV7::generate()}; }
  std::string toString() const { return value.toString(); }

  friend auto operator<=>(const ObjectId&, const ObjectId&) = default;
};

using ProjectId = ObjectId<ProjectIdTag>;
using BranchId = ObjectId<BranchIdTag>;
using RevisionId = ObjectId<RevisionIdTag>;

// For unordered containers of ids: the low bytes of a UUIDv7 are random.
struct ObjectIdHash {
  template <typename Tag>
  std::size_t operator()(const ObjectId<Tag>& id) const noexcept {
    std::uint64_t word = 0;
    std::memcpy(&word, id.value.bytes.data() + 8, sizeof(word));
    return static_cast<std::size_t>(word);
  }
};

}  // namespace velto::zofta
