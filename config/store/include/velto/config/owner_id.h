#pragma once

#include <string>
#include <string_view>

#include <velto/config/error.h>

namespace velto::config {

// A validated owner name ("gui", "standalone-map"): 1 to 63 bytes of lower-case
// ASCII letters, digits and single interior hyphens, starting with a letter.
// Collection names follow the same rules.
class OwnerId {
public:
  static Result<OwnerId> parse(std::string_view text);

  const std::string& text() const noexcept { return text_; }

  friend bool operator==(const OwnerId&, const OwnerId&) = default;

private:
  explicit OwnerId(std::string text) : text_(std::move(text)) {}

  std::string text_;
};

}  // namespace velto::config
