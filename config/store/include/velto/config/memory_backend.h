#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <velto/config/error.h>

namespace velto::config {

namespace detail {
struct MemoryState;
}

// The in-memory counterpart of an owner directory. Every store opened on the
// same storage, or on a copy of it, sees the same collections and competes for
// the same owner lock. Raw entries bypass envelopes and revisions, so tests can
// seed prepared or damaged entries and inspect the exact bytes a store wrote.
class MemoryStorage {
public:
  MemoryStorage();

  // Stores bytes under any entry name (not empty, no slash, no NUL) of a valid
  // collection. Works while a session is held and under read-only stores.
  Result<bool> writeRawEntry(std::string_view collection, std::string_view entryName,
                             std::string_view bytes) const;
  Result<std::string> readRawEntry(std::string_view collection, std::string_view entryName) const;

  const std::shared_ptr<detail::MemoryState>& state() const noexcept { return state_; }

private:
  std::shared_ptr<detail::MemoryState> state_;
};

}  // namespace velto::config
