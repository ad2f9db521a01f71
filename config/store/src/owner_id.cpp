/*
 * Turns text into an OwnerId in one pass over its characters, or reports InvalidOwner. Nothing is
 * trimmed or folded, so "Abc" is refused, not lowercased.
 */
#include <velto/config/owner_id.h>

namespace velto::config {
namespace {

bool isLowerLetter(char c) {
  return c >= 'a' && c <= 'z';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

Result<OwnerId> OwnerId::parse(std::string_view text) {
  // The empty test comes first because front() needs at least one character.
  if (text.empty() || text.size() > 63 || !isLowerLetter(text.front())) {
    return makeError(ErrorCode::InvalidOwner,
                     "Owner ID must start with a lowercase ASCII letter and be at most 63 characters");
  }
  char previous = '\0';
  for (const char c : text) {
    // "a--b" fails at its second hyphen, while the last hyphen of "a-" passes here and is left to
    // the check after the loop.
    const bool accepted = isLowerLetter(c) || isDigit(c) || (c == '-' && previous != '-');
    if (!accepted) {
      return makeError(ErrorCode::InvalidOwner,
                       "Owner ID must use lowercase ASCII letters, digits and single interior hyphens");
    }
    previous = c;
  }
  if (text.back() == '-') {
    return makeError(ErrorCode::InvalidOwner, "Owner ID cannot end with a hyphen");
  }
  return OwnerId(std::string(text));
}

}  // namespace velto::config
