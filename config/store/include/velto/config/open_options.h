#pragma once

#include <chrono>

namespace velto::config {

enum class AccessMode { ReadWrite = 0, ReadOnly = 1 };

// How a store is opened. Every store of the application uses read-write and 5 s.
struct OpenOptions {
  AccessMode mode = AccessMode::ReadWrite;
  // How long the owner lock is tried before Locked is reported; negative counts as 0.
  std::chrono::milliseconds lockTimeout{5000};
};

namespace detail {

// The backends' own copy of the access mode, fixed when a backend is made.
enum class BackendMode { ReadWrite = 0, ReadOnly = 1 };

}  // namespace detail
}  // namespace velto::config
