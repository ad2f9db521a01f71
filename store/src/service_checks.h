#pragma once

// The argument and state checks of the service's draft operations.

#include <velto/store/project_service.h>
#include <velto/store/storage_error.h>
#include <velto/store/working_copy.h>

#include <cstdint>
#include <string>

namespace velto::zofta::service_checks {

inline void requireArguments(bool ok, const char* message) {
  if (!ok) {
    throw ProjectError(ProjectErrorKind::Invalid, message);
  }
}

inline void conflictUnless(bool ok, const char* message) {
  if (!ok) {
    throw ProjectError(ProjectErrorKind::Conflict, message);
  }
}

// A draft holds at most `maxDraftChanges` records: past it, the refusal names both numbers, so
// that the user learns which limit was hit and by how much.
inline void requireDraftRecordLimit(std::uint64_t records, const char* what) {
  if (records > maxDraftChanges) {
    throw StorageError(StorageErrorKind::LimitExceeded, std::string(what) + " of " + std::to_string(records) +
                                                            " records exceeds the limit of " +
                                                            std::to_string(maxDraftChanges) +
                                                            " records a draft holds");
  }
}

// `fn()` with its storage errors translated (`rethrowTranslated`).
template <typename Fn>
auto translated(Fn&& fn) -> decltype(fn()) {
  try {
    return fn();
  } catch (const StorageError& error) {
    rethrowTranslated(error);
  }
}

}  // namespace velto::zofta::service_checks
