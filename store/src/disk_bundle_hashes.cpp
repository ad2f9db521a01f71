#include "disk_bundle_hashes.h"

#include "store_io.h"

#include <velto/store/bundle_limits.h>
#include <velto/store/zofta_sys.h>

#include <cerrno>
#include <vector>

namespace velto::zofta {

namespace {

constexpr std::uint64_t chunkSlots = 256;

std::uint64_t homeSlot(const Digest& hash, std::uint64_t capacity) {
  return getBigEndian64(hash.data()) & (capacity - 1);
}

}  // namespace

DiskBundleHashes::DiskBundleHashes(std::filesystem::path scratchDirectory)
    : directory_(std::move(scratchDirectory)) {
  resize(initialCapacity, "export-visited");
}

std::pair<std::uint64_t, bool> DiskBundleHashes::slot(const Digest& hash, int fd, std::uint64_t capacity) {
  std::uint64_t index = homeSlot(hash, capacity);
  Digest stored;
  for (std::uint64_t probe = 0; probe < capacity; ++probe) {
    readExact(fd, stored.data(), 32, index * 32);
    if (isZero(stored)) {
      return {index, false};
    }
    if (stored == hash) {
      return {index, true};
    }
    index = (index + 1) & (capacity - 1);
  }
  throw StorageError(StorageErrorKind::Internal, "full export hash table exhausted");
}

bool DiskBundleHashes::contains(const Digest& hash) {
  return slot(hash, file_.fd(), capacity_).second;
}

bool DiskBundleHashes::insert(const Digest& hash) {
  auto [index, present] = slot(hash, file_.fd(), capacity_);
  if (present) {
    return false;
  }
  require(StorageErrorKind::LimitExceeded, count_ <= bundleHardMaxObjects - 1,
          "bundle transfer limit: object count exceeded");
  if (count_ >= capacity_ / 2) {
    require(StorageErrorKind::LimitExceeded, capacity_ < (std::uint64_t{1} << 57),
            "temporary export hash table exceeds file size limit");
    resize(capacity_ * 2, "export-visited-grow");
    index = slot(hash, file_.fd(), capacity_).first;
  }
  file_.write(hash.data(), 32, index * 32);
  ++count_;
  return true;
}

void DiskBundleHashes::resize(std::uint64_t capacity, const char* purpose) {
  require(StorageErrorKind::LimitExceeded, capacity < (std::uint64_t{1} << 58),
          "temporary export hash table exceeds file size limit");
  AccountedScratchFile grown(createScratchFile(directory_, purpose));
  grown.allocate(32 * capacity, "size export visited table");
  if (sys::ftruncate(grown.fd(), static_cast<std::int64_t>(32 * capacity)) != 0) {
    throwSystemError("size export visited table");
  }
  if (capacity_ != 0) {
    forEach([&](const Digest& hash) {
      const std::uint64_t index = slot(hash, grown.fd(), capacity).first;
      grown.write(hash.data(), 32, index * 32);
    });
  }
  file_ = std::move(grown);
  capacity_ = capacity;
}

void DiskBundleHashes::forEach(const std::function<void(const Digest&)>& fn) {
  std::vector<Digest> chunk(chunkSlots);
  for (std::uint64_t first = 0; first < capacity_; first += chunkSlots) {
    const std::uint64_t n = std::min(chunkSlots, capacity_ - first);
    readExact(file_.fd(), chunk.data(), n * 32, first * 32);
    for (std::uint64_t i = 0; i < n; ++i) {
      if (!isZero(chunk[i])) {
        fn(chunk[i]);
      }
    }
  }
}

}  // namespace velto::zofta
