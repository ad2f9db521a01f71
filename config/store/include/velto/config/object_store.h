#pragma once

// The public face of the configuration store: an owner's store, the session that
// proves its holder has the owner's exclusive lock, and named collections of
// versioned JSON objects with optimistic concurrency on their revision.
//
// Every collection operation exists in two forms: one that runs inside a held
// OwnerSession (for several operations that must see a consistent store) and
// one that takes the owner lock itself for the duration of the call. The lock is
// not re-entrant: code that holds a session must use the session forms, or the
// self-locking call waits for the lock timeout and fails with Locked.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <velto/config/config_root.h>
#include <velto/config/error.h>
#include <velto/config/object_id.h>
#include <velto/config/open_options.h>

namespace velto::config {

class MemoryStorage;

namespace detail {
class OwnerBackend;
class OwnerSessionImpl;
class CollectionSession;
}  // namespace detail

// Largest payload that create and update accept (8 MiB minus 512).
inline constexpr std::size_t maxPayloadBytes = 8388096;

// One stored object: its identifier, its current revision (32 lower-case
// hexadecimal digits) and the caller's JSON object text.
struct StoredObject {
  ObjectId id;
  std::string revision;
  std::string payload;
};

// One entry of a collection that failed to load, reported on its own.
struct UnreadableObject {
  std::string entryName;       // as the backend listed it, suffix included
  std::optional<ObjectId> id;  // when the name without its suffix is an identifier
  Error error;
};

struct ObjectSnapshot {
  std::vector<StoredObject> objects;         // ascending identifier text
  std::vector<UnreadableObject> unreadable;  // ascending entry name
};

struct ObjectSummary {
  ObjectId id;
  std::string revision;
};

struct ObjectListing {
  std::vector<ObjectSummary> objects;
  std::vector<UnreadableObject> unreadable;
};

// Proof that its holder has the owner's exclusive lock. Move-only; destroying it
// (or assigning another session over it) releases the lock.
class OwnerSession {
public:
  OwnerSession(OwnerSession&& other) noexcept;
  OwnerSession& operator=(OwnerSession&& other) noexcept;
  OwnerSession(const OwnerSession&) = delete;
  OwnerSession& operator=(const OwnerSession&) = delete;
  ~OwnerSession();

  // False for a moved-from session.
  bool holdsLock() const noexcept { return impl_ != nullptr; }

private:
  friend class OwnerStore;
  friend class ObjectCollection;
  OwnerSession(std::shared_ptr<const detail::OwnerBackend> backend,
               std::unique_ptr<detail::OwnerSessionImpl> impl);

  // Declared in this order so that the lock (impl_) is released before the
  // backend reference is dropped.
  std::shared_ptr<const detail::OwnerBackend> backend_;
  std::unique_ptr<detail::OwnerSessionImpl> impl_;
};

class ObjectCollection;

// The opened store of one owner. Copies share one backend; two stores opened
// separately on the same owner directory have different backends (and a session
// of one is refused by the other's collections).
class OwnerStore {
public:
  // Opens the owner's directory and probes the owner lock once (in read-write
  // mode this creates the directory and its lock file).
  static Result<OwnerStore> open(const ConfigRoot& root, const OpenOptions& options);
  // A store on in-memory storage; never fails.
  static Result<OwnerStore> openInMemory(const MemoryStorage& storage, const OpenOptions& options);

  Result<OwnerSession> lock() const;
  // Validates the name, and creates the collection in a read-write store.
  Result<ObjectCollection> collection(std::string_view name) const;
  AccessMode mode() const;

  // True for copies of one opened store (they share its backend).
  friend bool operator==(const OwnerStore& a, const OwnerStore& b) noexcept {
    return a.backend_ == b.backend_;
  }

private:
  friend class ObjectCollection;
  explicit OwnerStore(std::shared_ptr<const detail::OwnerBackend> backend) : backend_(std::move(backend)) {}

  std::shared_ptr<const detail::OwnerBackend> backend_;
};

// A named collection of one owner. Cheap to copy; all operations are const and
// may be used from several threads at once.
class ObjectCollection {
public:
  const std::string& name() const noexcept { return name_; }

  Result<StoredObject> read(const OwnerSession& session, const ObjectId& id) const;
  Result<StoredObject> read(const ObjectId& id) const;

  // Stores a new object with a fresh identifier and revision.
  Result<StoredObject> create(const OwnerSession& session, std::string_view payload) const;
  Result<StoredObject> create(std::string_view payload) const;

  // Replaces the payload when the stored revision equals expectedRevision
  // (Conflict otherwise) and gives the object a new revision.
  Result<StoredObject> update(const OwnerSession& session, const ObjectId& id, std::string_view payload,
                              std::string_view expectedRevision) const;
  Result<StoredObject> update(const ObjectId& id, std::string_view payload,
                              std::string_view expectedRevision) const;

  Result<bool> erase(const OwnerSession& session, const ObjectId& id,
                     std::string_view expectedRevision) const;
  Result<bool> erase(const ObjectId& id, std::string_view expectedRevision) const;

  // Removes an entry that cannot be loaded because it is damaged (CorruptObject);
  // a readable object gives Conflict, other failures are returned unchanged.
  Result<bool> eraseCorrupt(const OwnerSession& session, const ObjectId& id) const;
  Result<bool> eraseCorrupt(const ObjectId& id) const;

  // Reads and verifies every entry; a damaged entry is listed among the
  // unreadable ones and never fails the listing.
  Result<ObjectListing> list(const OwnerSession& session) const;
  Result<ObjectListing> list() const;
  Result<ObjectSnapshot> readAll(const OwnerSession& session) const;
  Result<ObjectSnapshot> readAll() const;

  // The store this collection belongs to (for taking its lock).
  OwnerStore store() const;

private:
  friend class OwnerStore;
  ObjectCollection(std::shared_ptr<const detail::OwnerBackend> backend, std::string name)
      : backend_(std::move(backend)), name_(std::move(name)) {}

  Result<bool> checkSession(const OwnerSession& session) const;
  Result<ObjectSnapshot> snapshot(const OwnerSession& session, bool includePayloads) const;
  template <typename Work>
  auto withLock(Work&& work) const -> decltype(work(std::declval<const OwnerSession&>()));

  std::shared_ptr<const detail::OwnerBackend> backend_;
  std::string name_;
};

}  // namespace velto::config
