#pragma once

// The argument and state checks of the service's draft operations.

#include <velto/store/project_service.h>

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
