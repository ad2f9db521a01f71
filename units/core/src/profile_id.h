#pragma once

#include <string>
#include <string_view>

#include <QUuid>

namespace velto::units::detail {

// The id of the built-in canonical profile.
inline constexpr std::string_view kCanonicalProfileId = "canonical";

// What a value that is not there shows: an em dash.
inline constexpr char16_t kMissingValueDash = u'\u2014';

// A fresh identity for a custom profile: a random UUID, 36 lower-case characters
// without braces.
inline std::string newProfileId() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

}  // namespace velto::units::detail
