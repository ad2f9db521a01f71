#pragma once

#include <compare>
#include <string>
#include <string_view>

#include <velto/config/error.h>

namespace velto::config {

// The identifier of a stored object: a lower-case UUID version 7 in its
// 36-character text form. Equality and ordering are those of the text, so
// identifiers sort by creation time to the millisecond, and those one process
// makes sort in the order it made them.
class ObjectId {
public:
  static Result<ObjectId> parse(std::string_view text);
  // A new identifier from the wall clock and the operating system's random
  // source; SystemFailure when the random source fails.
  static Result<ObjectId> generate();

  const std::string& text() const noexcept { return text_; }

  friend bool operator==(const ObjectId&, const ObjectId&) = default;
  friend std::strong_ordering operator<=>(const ObjectId& a, const ObjectId& b) {
    return a.text_.compare(b.text_) <=> 0;
  }

private:
  explicit ObjectId(std::string text) : text_(std::move(text)) {}

  std::string text_;
};

}  // namespace velto::config
