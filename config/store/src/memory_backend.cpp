/*
 * Keeps stored objects in nested maps in memory, behind the same session and collection interfaces
 * that OwnerStore uses for other storage. A backend's lock yields a session, the session yields
 * collections, and all of them hold the same MemoryState by shared_ptr, so the data lasts as long
 * as any of them. Read-write sessions exclude one another through a flag that stays set until the
 * session is destroyed; read-only sessions skip it. MemoryStorage also offers raw access that goes
 * around sessions and takes just the data mutex.
 */
#include <velto/config/memory_backend.h>

#include <velto/config/backend.h>
#include <velto/config/owner_id.h>

#include "backend_errors.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace velto::config {
namespace detail {

// The shared state behind MemoryStorage. sessionMutex is held by one read-write
// session for its whole life and is always taken before dataMutex, which guards
// each single operation on the data. The session lock is a flag rather than a
// std::mutex so that a session moved to another thread may still release it, and
// so that a second attempt from the holding thread simply fails.
struct MemoryState {
  std::atomic_flag sessionMutex;
  std::mutex dataMutex;
  std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> collections;
};

namespace {

std::string entryName(const ObjectId& id) {
  return id.text() + std::string(entrySuffix);
}

// Does not hold the session lock itself, so in read-write mode a run of operations is shielded
// from other sessions only while the session that handed it out is alive.
class MemoryCollection final : public CollectionSession {
public:
  MemoryCollection(std::shared_ptr<MemoryState> state, std::string name, BackendMode mode)
      : state_(std::move(state)), name_(std::move(name)), mode_(mode) {}

  Result<std::vector<std::string>> entryNames() const override {
    std::lock_guard data(state_->dataMutex);
    std::vector<std::string> names;
    const auto collection = state_->collections.find(name_);
    // A collection nobody has created reads as empty, not as an error; a read-only session cannot
    // create it.
    if (collection == state_->collections.end()) {
      return names;
    }
    for (const auto& [name, bytes] : collection->second) {
      // Raw entries under other names stay hidden here. The map keeps the names in byte order.
      if (name.size() >= entrySuffix.size() && name.ends_with(entrySuffix)) {
        names.push_back(name);
      }
    }
    return names;
  }

  Result<std::string> readEntry(const ObjectId& id) const override {
    std::lock_guard data(state_->dataMutex);
    const auto collection = state_->collections.find(name_);
    if (collection == state_->collections.end()) {
      return objectMissing();
    }
    const auto entry = collection->second.find(entryName(id));
    if (entry == collection->second.end()) {
      return objectMissing();
    }
    if (entry->second.size() > maxStoredObjectBytes) {
      return makeError(ErrorCode::TooLarge, "Stored object exceeds size limit");
    }
    return entry->second;
  }

  Result<bool> writeEntry(const ObjectId& id, std::string_view bytes, bool exclusive) override {
    if (mode_ == BackendMode::ReadOnly) {
      return readOnlyWrite();
    }
    std::lock_guard data(state_->dataMutex);
    auto& entries = state_->collections[name_];
    const std::string name = entryName(id);
    const auto existing = entries.find(name);
    if (existing != entries.end()) {
      if (exclusive) {
        return makeError(ErrorCode::Conflict, "Object ID already exists");
      }
      existing->second.assign(bytes);
    } else {
      entries.emplace(name, std::string(bytes));
    }
    return true;
  }

  Result<bool> removeEntry(const ObjectId& id) override {
    if (mode_ == BackendMode::ReadOnly) {
      return readOnlyWrite();
    }
    std::lock_guard data(state_->dataMutex);
    auto& entries = state_->collections[name_];
    if (entries.erase(entryName(id)) == 0) {
      return objectMissing();
    }
    return true;
  }

private:
  std::shared_ptr<MemoryState> state_;
  std::string name_;
  BackendMode mode_;
};

class MemoryOwnerSession final : public OwnerSessionImpl {
public:
  MemoryOwnerSession(std::shared_ptr<MemoryState> state, bool holdsLock, BackendMode mode)
      : state_(std::move(state)), holdsLock_(holdsLock), mode_(mode) {}

  ~MemoryOwnerSession() override {
    // Only the session that set the flag may clear it; a read-only session clearing it would let a
    // second writer in beside the first. The release order pairs with the acquire in lock, so the
    // next holder sees this one's writes.
    if (holdsLock_) {
      state_->sessionMutex.clear(std::memory_order_release);
    }
  }

  // A copy would clear the flag a second time, perhaps while another session holds it.
  MemoryOwnerSession(const MemoryOwnerSession&) = delete;
  MemoryOwnerSession& operator=(const MemoryOwnerSession&) = delete;

  // The create argument has no effect: read-write mode makes the collection if it is missing,
  // read-only mode never does.
  Result<std::unique_ptr<CollectionSession>> collection(std::string_view name, bool /*create*/) override {
    if (mode_ == BackendMode::ReadWrite) {
      std::lock_guard data(state_->dataMutex);
      state_->collections.try_emplace(std::string(name));
    }
    return std::unique_ptr<CollectionSession>(
        std::make_unique<MemoryCollection>(state_, std::string(name), mode_));
  }

private:
  std::shared_ptr<MemoryState> state_;
  bool holdsLock_;
  BackendMode mode_;
};

class MemoryBackend final : public OwnerBackend {
public:
  // A negative timeout counts as zero, which still allows one attempt.
  MemoryBackend(std::shared_ptr<MemoryState> state, BackendMode mode, std::chrono::milliseconds lockTimeout)
      : state_(std::move(state)),
        mode_(mode),
        lockTimeout_(std::max(lockTimeout, std::chrono::milliseconds(0))) {}

  // Read-only sessions wait for nobody, so a writer may change data between two of their reads,
  // though each single read is whole.
  Result<std::unique_ptr<OwnerSessionImpl>> lock() const override {
    if (mode_ == BackendMode::ReadOnly) {
      return session(false);
    }
    const auto deadline = std::chrono::steady_clock::now() + lockTimeout_;
    // test_and_set returns the old value, so true means another session holds the flag. Trying
    // before looking at the clock gives at least one attempt; after that it polls about every
    // millisecond until the deadline.
    while (state_->sessionMutex.test_and_set(std::memory_order_acquire)) {
      if (std::chrono::steady_clock::now() >= deadline) {
        return makeError(ErrorCode::Locked, "Configuration is locked by another session; retry later");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return session(true);
  }

  BackendMode mode() const override { return mode_; }

private:
  Result<std::unique_ptr<OwnerSessionImpl>> session(bool holdsLock) const {
    return std::unique_ptr<OwnerSessionImpl>(std::make_unique<MemoryOwnerSession>(state_, holdsLock, mode_));
  }

  std::shared_ptr<MemoryState> state_;
  BackendMode mode_;
  std::chrono::milliseconds lockTimeout_;
};

// Applies the rules of OwnerId to collection names, as OwnerStore::collection does, so raw access
// cannot reach names the store would refuse.
Result<std::string> checkedCollection(std::string_view name) {
  if (!OwnerId::parse(name)) {
    return makeError(ErrorCode::InvalidCollection, "Invalid collection name");
  }
  return std::string(name);
}

}  // namespace

std::shared_ptr<const OwnerBackend> openMemoryBackend(std::shared_ptr<MemoryState> state, BackendMode mode,
                                                      std::chrono::milliseconds lockTimeout) {
  return std::make_shared<const MemoryBackend>(std::move(state), mode, lockTimeout);
}

}  // namespace detail

MemoryStorage::MemoryStorage() : state_(std::make_shared<detail::MemoryState>()) {}

// Takes the full entry name, suffix included, and overwrites without looking at the session lock
// or an access mode. The bytes are not checked, so an entry written here need not be a valid
// record.
Result<bool> MemoryStorage::writeRawEntry(std::string_view collection, std::string_view entryName,
                                          std::string_view bytes) const {
  auto name = detail::checkedCollection(collection);
  if (!name) {
    return std::move(name).error();
  }
  if (entryName.empty() || entryName.find('/') != std::string_view::npos ||
      entryName.find('\0') != std::string_view::npos) {
    return makeError(ErrorCode::UnsafeStorage, "Invalid raw entry name");
  }
  std::lock_guard data(state_->dataMutex);
  state_->collections[name.value()].insert_or_assign(std::string(entryName), std::string(bytes));
  return true;
}

// Unlike readEntry this sets no size limit. A missing collection and a missing entry give the same
// NotFound.
Result<std::string> MemoryStorage::readRawEntry(std::string_view collection,
                                                std::string_view entryName) const {
  auto name = detail::checkedCollection(collection);
  if (!name) {
    return std::move(name).error();
  }
  std::lock_guard data(state_->dataMutex);
  const auto found = state_->collections.find(name.value());
  if (found != state_->collections.end()) {
    const auto entry = found->second.find(entryName);
    if (entry != found->second.end()) {
      return entry->second;
    }
  }
  return makeError(ErrorCode::NotFound, "Raw entry does not exist");
}

}  // namespace velto::config
