/*
 * Implements a store of JSON objects with optimistic concurrency on top of a locking backend.
 * OwnerStore opens the backend and hands out sessions and collections; an ObjectCollection opens
 * its named collection inside a session, loads and verifies records from it, and writes new ones
 * as encoded envelopes. The overloads without a session take the lock for that one call and
 * forward to those with one, so a caller needing several steps as one unit locks once and passes
 * the same session to each. Update and erase require the revision last read, and create and update
 * assign a new one.
 */
#include <velto/config/object_store.h>

#include <velto/config/backend.h>
#include <velto/config/json.h>
#include <velto/config/memory_backend.h>
#include <velto/config/owner_id.h>

#include <algorithm>

#include "envelope.h"

namespace velto::config {
namespace {

using detail::BackendMode;
using detail::CollectionSession;

BackendMode backendMode(AccessMode mode) {
  return mode == AccessMode::ReadOnly ? BackendMode::ReadOnly : BackendMode::ReadWrite;
}

constexpr std::size_t entrySuffixLength = 5;  // ".json"

bool validRevision(std::string_view revision) {
  return revision.size() == 32 && std::all_of(revision.begin(), revision.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// The size is tested first so that an oversized payload is not parsed. The text must be a single
// JSON object; a bare array or number fails.
Result<bool> checkPayload(std::string_view payload) {
  if (payload.size() > maxPayloadBytes) {
    return makeError(ErrorCode::TooLarge, "Object payload exceeds size limit");
  }
  return validateJsonObject(payload);
}

// Opens the collection for a write and checks that the object is stored at
// the expected revision (the shared start of update and erase).
Result<std::unique_ptr<CollectionSession>> collectionAtRevision(detail::OwnerSessionImpl& session,
                                                                const std::string& name, const ObjectId& id,
                                                                std::string_view expectedRevision) {
  // An empty or malformed revision ends here as Conflict, before storage is touched.
  if (!validRevision(expectedRevision)) {
    return makeError(ErrorCode::Conflict, "A valid expected revision is required");
  }
  auto collection = session.collection(name, true);
  if (!collection) {
    return std::move(collection).error();
  }
  auto current = detail::loadRecord(*collection.value(), id);
  if (!current) {
    return std::move(current).error();
  }
  // The comparison holds for the write that follows only because the caller's session keeps other
  // writers out in between. If two callers read the same revision and the first one updates, the
  // second finds a new revision here and gets Conflict instead of overwriting.
  if (current->revision != expectedRevision) {
    return makeError(ErrorCode::Conflict, "Object changed since it was read");
  }
  return collection;
}

// One bad entry does not fail the whole listing: it goes into unreadable with its error, and the
// loop goes on. Only a failure to get the names is returned as an error.
Result<ObjectSnapshot> enumerate(const CollectionSession& collection, bool includePayloads) {
  auto names = collection.entryNames();
  if (!names) {
    return std::move(names).error();
  }
  ObjectSnapshot snapshot;
  for (std::string& name : names.value()) {
    // A UUID filename has 36 + 5 = 41 characters and leaves 36. A name shorter than the suffix is
    // used whole, as the subtraction would wrap, and parse then refuses it.
    const std::string_view idText = name.size() < entrySuffixLength
                                        ? std::string_view(name)
                                        : std::string_view(name).substr(0, name.size() - entrySuffixLength);
    auto id = ObjectId::parse(idText);
    if (!id) {
      snapshot.unreadable.push_back(UnreadableObject{
          std::move(name), std::nullopt,
          makeError(ErrorCode::CorruptObject, "Collection entry is not a UUIDv7 object filename")});
      continue;
    }
    auto object = detail::loadRecord(collection, id.value());
    // Covers every load error, not just CorruptObject. The ID is known here, unlike above, so the
    // caller can pass it to eraseCorrupt.
    if (!object) {
      snapshot.unreadable.push_back(
          UnreadableObject{std::move(name), std::move(id).value(), std::move(object).error()});
      continue;
    }
    // The record has been loaded and verified in full by now, so leaving payloads out does not
    // spare any reading.
    if (!includePayloads) {
      object->payload.clear();
    }
    snapshot.objects.push_back(std::move(object).value());
  }
  // Sorting makes the result independent of the backend's order. With UUIDv7 IDs it also follows
  // the creation time.
  std::sort(snapshot.objects.begin(), snapshot.objects.end(),
            [](const StoredObject& a, const StoredObject& b) { return a.id < b.id; });
  std::sort(snapshot.unreadable.begin(), snapshot.unreadable.end(),
            [](const UnreadableObject& a, const UnreadableObject& b) { return a.entryName < b.entryName; });
  return snapshot;
}

}  // namespace

// --- OwnerSession ----------------------------------------------------------

OwnerSession::OwnerSession(std::shared_ptr<const detail::OwnerBackend> backend,
                           std::unique_ptr<detail::OwnerSessionImpl> impl)
    : backend_(std::move(backend)), impl_(std::move(impl)) {}

OwnerSession::OwnerSession(OwnerSession&& other) noexcept = default;

OwnerSession& OwnerSession::operator=(OwnerSession&& other) noexcept {
  if (this != &other) {
    impl_.reset();  // release the lock held so far before taking the other one over
    impl_ = std::move(other.impl_);
    backend_ = std::move(other.backend_);
  }
  return *this;
}

OwnerSession::~OwnerSession() = default;

// --- OwnerStore --------------------------------------------------------------

Result<OwnerStore> OwnerStore::open(const ConfigRoot& root, const OpenOptions& options) {
  auto backend =
      detail::openNativeBackend(root.ownerDirectory(), backendMode(options.mode), options.lockTimeout);
  if (!backend) {
    return std::move(backend).error();
  }
  // An error from the first lock thus shows up at opening, not in a later call. The probe is
  // released before returning, so that an open store holds no lock.
  auto probe = backend.value()->lock();
  if (!probe) {
    return std::move(probe).error();
  }
  probe.value().reset();
  return OwnerStore(std::move(backend).value());
}

// Each call makes a separate backend, even for the same storage. Such stores share their data, but
// a session from one is refused by the collections of another.
Result<OwnerStore> OwnerStore::openInMemory(const MemoryStorage& storage, const OpenOptions& options) {
  return OwnerStore(
      detail::openMemoryBackend(storage.state(), backendMode(options.mode), options.lockTimeout));
}

Result<OwnerSession> OwnerStore::lock() const {
  auto impl = backend_->lock();
  if (!impl) {
    return std::move(impl).error();
  }
  return OwnerSession(backend_, std::move(impl).value());
}

Result<ObjectCollection> OwnerStore::collection(std::string_view name) const {
  if (!OwnerId::parse(name)) {
    return makeError(ErrorCode::InvalidCollection, "Invalid collection name");
  }
  // The lock is held just long enough to open the collection and ends with this local session; the
  // returned ObjectCollection holds none. With the memory backend in read-write mode, calling this
  // while holding a session runs into the timeout and gives Locked.
  auto session = backend_->lock();
  if (!session) {
    return std::move(session).error();
  }
  auto opened = session.value()->collection(name, true);
  if (!opened) {
    return std::move(opened).error();
  }
  return ObjectCollection(backend_, std::string(name));
}

AccessMode OwnerStore::mode() const {
  return backend_->mode() == BackendMode::ReadOnly ? AccessMode::ReadOnly : AccessMode::ReadWrite;
}

// --- ObjectCollection ----------------------------------------------------------

OwnerStore ObjectCollection::store() const {
  return OwnerStore(backend_);
}

Result<bool> ObjectCollection::checkSession(const OwnerSession& session) const {
  // Compares backend identity, not directories or contents. A null impl_ is what a moved-from
  // session is left with.
  if (session.backend_.get() != backend_.get() || !session.impl_) {
    return makeError(ErrorCode::WrongSession, "Session belongs to a different configuration store");
  }
  return true;
}

// The session is a local, so the lock lasts until work has built its result. work must call
// overloads that take a session: one without would try to lock again and, with the memory backend
// in read-write mode, fail with Locked.
template <typename Work>
auto ObjectCollection::withLock(Work&& work) const -> decltype(work(std::declval<const OwnerSession&>())) {
  auto impl = backend_->lock();
  if (!impl) {
    return std::move(impl).error();
  }
  const OwnerSession session(backend_, std::move(impl).value());
  return work(session);
}

Result<StoredObject> ObjectCollection::read(const OwnerSession& session, const ObjectId& id) const {
  if (auto valid = checkSession(session); !valid) {
    return std::move(valid).error();
  }
  auto collection = session.impl_->collection(name_, false);
  if (!collection) {
    return std::move(collection).error();
  }
  return detail::loadRecord(*collection.value(), id);
}

Result<StoredObject> ObjectCollection::read(const ObjectId& id) const {
  return withLock([&](const OwnerSession& session) { return read(session, id); });
}

Result<StoredObject> ObjectCollection::create(const OwnerSession& session, std::string_view payload) const {
  if (auto valid = checkSession(session); !valid) {
    return std::move(valid).error();
  }
  // The payload, ID and revision are settled before the collection is opened, so a refused payload
  // does not even create the collection.
  if (auto checked = checkPayload(payload); !checked) {
    return std::move(checked).error();
  }
  auto id = ObjectId::generate();
  if (!id) {
    return std::move(id).error();
  }
  auto revision = detail::newRevision();
  if (!revision) {
    return std::move(revision).error();
  }
  auto collection = session.impl_->collection(name_, true);
  if (!collection) {
    return std::move(collection).error();
  }
  StoredObject object{std::move(id).value(), std::move(revision).value(), std::string(payload)};
  // true makes the write exclusive, so an ID already in use ends in Conflict instead of replacing
  // its entry.
  auto written = collection.value()->writeEntry(object.id, detail::encodeRecord(object), true);
  if (!written) {
    return std::move(written).error();
  }
  return object;
}

Result<StoredObject> ObjectCollection::create(std::string_view payload) const {
  return withLock([&](const OwnerSession& session) { return create(session, payload); });
}

Result<StoredObject> ObjectCollection::update(const OwnerSession& session, const ObjectId& id,
                                              std::string_view payload,
                                              std::string_view expectedRevision) const {
  if (auto valid = checkSession(session); !valid) {
    return std::move(valid).error();
  }
  if (auto checked = checkPayload(payload); !checked) {
    return std::move(checked).error();
  }
  auto collection = collectionAtRevision(*session.impl_, name_, id, expectedRevision);
  if (!collection) {
    return std::move(collection).error();
  }
  // The ID stays and only the revision and payload change. The new revision is what the caller
  // must present next time, and it travels back in the returned object.
  auto revision = detail::newRevision();
  if (!revision) {
    return std::move(revision).error();
  }
  StoredObject object{id, std::move(revision).value(), std::string(payload)};
  auto written = collection.value()->writeEntry(id, detail::encodeRecord(object), false);
  if (!written) {
    return std::move(written).error();
  }
  return object;
}

Result<StoredObject> ObjectCollection::update(const ObjectId& id, std::string_view payload,
                                              std::string_view expectedRevision) const {
  return withLock(
      [&](const OwnerSession& session) { return update(session, id, payload, expectedRevision); });
}

Result<bool> ObjectCollection::erase(const OwnerSession& session, const ObjectId& id,
                                     std::string_view expectedRevision) const {
  if (auto valid = checkSession(session); !valid) {
    return std::move(valid).error();
  }
  // Check and removal share one session, so in read-write mode what is removed is the revision
  // that was checked.
  auto collection = collectionAtRevision(*session.impl_, name_, id, expectedRevision);
  if (!collection) {
    return std::move(collection).error();
  }
  return collection.value()->removeEntry(id);
}

Result<bool> ObjectCollection::erase(const ObjectId& id, std::string_view expectedRevision) const {
  return withLock([&](const OwnerSession& session) { return erase(session, id, expectedRevision); });
}

Result<bool> ObjectCollection::eraseCorrupt(const OwnerSession& session, const ObjectId& id) const {
  if (auto valid = checkSession(session); !valid) {
    return std::move(valid).error();
  }
  auto collection = session.impl_->collection(name_, true);
  if (!collection) {
    return std::move(collection).error();
  }
  auto current = detail::loadRecord(*collection.value(), id);
  // Refuses to delete a readable object, which would bypass the revision check. A missing entry or
  // another error is passed on, since just CorruptObject shows the content itself to be damaged.
  if (current) {
    return makeError(ErrorCode::Conflict, "Object is readable; erase it with its revision");
  }
  if (current.error().code != ErrorCode::CorruptObject) {
    return std::move(current).error();
  }
  return collection.value()->removeEntry(id);
}

Result<bool> ObjectCollection::eraseCorrupt(const ObjectId& id) const {
  return withLock([&](const OwnerSession& session) { return eraseCorrupt(session, id); });
}

Result<ObjectSnapshot> ObjectCollection::snapshot(const OwnerSession& session, bool includePayloads) const {
  if (auto valid = checkSession(session); !valid) {
    return std::move(valid).error();
  }
  auto collection = session.impl_->collection(name_, false);
  if (!collection) {
    return std::move(collection).error();
  }
  return enumerate(*collection.value(), includePayloads);
}

Result<ObjectSnapshot> ObjectCollection::readAll(const OwnerSession& session) const {
  return snapshot(session, true);
}

Result<ObjectSnapshot> ObjectCollection::readAll() const {
  return withLock([&](const OwnerSession& session) { return readAll(session); });
}

// Builds on snapshot, so damaged entries are reported here too and the ID order carries over.
Result<ObjectListing> ObjectCollection::list(const OwnerSession& session) const {
  auto objects = snapshot(session, false);
  if (!objects) {
    return std::move(objects).error();
  }
  ObjectListing listing;
  listing.objects.reserve(objects->objects.size());
  for (StoredObject& object : objects->objects) {
    listing.objects.push_back(ObjectSummary{std::move(object.id), std::move(object.revision)});
  }
  listing.unreadable = std::move(objects->unreadable);
  return listing;
}

Result<ObjectListing> ObjectCollection::list() const {
  return withLock([&](const OwnerSession& session) { return list(session); });
}

}  // namespace velto::config
