// What the configuration backends have in common: the entry file suffix and their two plain
// refusals.
#pragma once

#include <velto/config/error.h>

#include <string_view>

namespace velto::config::detail {

inline constexpr std::string_view entrySuffix = ".json";

inline Error readOnlyWrite() {
  return makeError(ErrorCode::PermissionDenied, "Configuration store is opened read-only");
}

inline Error objectMissing() {
  return makeError(ErrorCode::NotFound, "Object does not exist");
}

}  // namespace velto::config::detail
