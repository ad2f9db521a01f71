#pragma once

// The seam between the owner store and its storage. A backend stores and
// returns bytes only; the envelope inside an entry and every check of
// identifiers, revisions and payloads belong to the store. Entries of objects
// are named by the object's identifier text followed by ".json".

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <velto/config/error.h>
#include <velto/config/object_id.h>
#include <velto/config/open_options.h>

namespace velto::config::detail {

// One opened collection, used only while its owner session lives and by one
// thread at a time.
class CollectionSession {
public:
  virtual ~CollectionSession() = default;
  // The names of all object entries (ending in ".json"), whole, in any order.
  virtual Result<std::vector<std::string>> entryNames() const = 0;
  // The exact bytes last written for the object; NotFound when absent.
  virtual Result<std::string> readEntry(const ObjectId& id) const = 0;
  // Replaces the entry as a whole: readers see the old or the new bytes, never
  // a mixture, and a failed write leaves the old bytes. exclusive refuses an
  // existing entry with Conflict; read-only backends give PermissionDenied.
  virtual Result<bool> writeEntry(const ObjectId& id, std::string_view bytes, bool exclusive) = 0;
  // NotFound when absent; read-only backends give PermissionDenied.
  virtual Result<bool> removeEntry(const ObjectId& id) = 0;
};

// A held owner lock; destroying it releases the lock.
class OwnerSessionImpl {
public:
  virtual ~OwnerSessionImpl() = default;
  // Opens a collection for the life of the session. A collection that does not
  // exist behaves as an empty one. create is true for the writing operations.
  virtual Result<std::unique_ptr<CollectionSession>> collection(std::string_view name, bool create) = 0;
};

// Immutable once made and shared (as const) by stores, sessions and handles.
class OwnerBackend {
public:
  virtual ~OwnerBackend() = default;
  // The owner's exclusive lock, tried for at most the backend's lock timeout;
  // Locked afterwards. Not re-entrant: a second lock while a session of the same
  // owner lives waits and fails, also within one thread. Read-only backends hand
  // out sessions without excluding anybody.
  virtual Result<std::unique_ptr<OwnerSessionImpl>> lock() const = 0;
  virtual BackendMode mode() const = 0;
};

struct MemoryState;

// The file backend of this platform on the owner directory (absolute path).
// Only validates the path; touches no directory.
Result<std::shared_ptr<const OwnerBackend>> openNativeBackend(const std::filesystem::path& ownerDirectory,
                                                              BackendMode mode,
                                                              std::chrono::milliseconds lockTimeout);

// The in-memory backend over shared state; cannot fail.
std::shared_ptr<const OwnerBackend> openMemoryBackend(std::shared_ptr<MemoryState> state, BackendMode mode,
                                                      std::chrono::milliseconds lockTimeout);

// Sizes shared by the backends: the largest stored object they read.
inline constexpr std::size_t maxStoredObjectBytes = 8388608;

}  // namespace velto::config::detail
