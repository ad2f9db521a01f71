#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include <velto/config/error.h>

namespace velto::config {

// True when the text is one JSON object of the store's strict grammar (UTF-8,
// at most 8 MiB, values nested at most 64 levels below the object); otherwise
// the parser's error (InvalidJson or TooLarge).
Result<bool> validateJsonObject(std::string_view text);

namespace detail {

// Largest JSON text the parser accepts (payloads and whole records).
inline constexpr std::size_t maxJsonTextBytes = 8388608;
// Deepest nesting of values below the top-level object (its members are depth 1).
inline constexpr int maxJsonDepth = 64;

// One member of a parsed object: the raw bytes between the key's quotes (escapes
// not decoded) and the raw bytes of the value from its first to its last byte.
// Both view into the parsed text, which must outlive them.
struct JsonMember {
  std::string_view key;
  std::string_view value;
};

// Validates the text as one JSON object and returns its members in document
// order, duplicates kept. No document tree is built and no value is converted.
Result<std::vector<JsonMember>> parseJsonObject(std::string_view text);
// The same with another nesting limit. The envelope holds its payload one level
// deeper than the payload's own validation saw it, so records are read with one
// level more (every payload that create accepts stays readable).
Result<std::vector<JsonMember>> parseJsonObject(std::string_view text, int maxDepth);

// The raw values of the members with the given names (compared as raw bytes), in
// the order of names; nothing when a member has another name or occurs twice.
template <std::size_t N>
std::optional<std::array<std::optional<std::string_view>, N>> namedMembers(
    const std::vector<JsonMember>& members, const std::array<std::string_view, N>& names) {
  std::array<std::optional<std::string_view>, N> values;
  for (const JsonMember& member : members) {
    const auto found = std::find(names.begin(), names.end(), member.key);
    if (found == names.end()) {
      return std::nullopt;
    }
    std::optional<std::string_view>& value = values[static_cast<std::size_t>(found - names.begin())];
    if (value) {
      return std::nullopt;
    }
    value = member.value;
  }
  return values;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);

}  // namespace detail
}  // namespace velto::config
