/*
 * Sorts keys through a min-heap that holds the next key of each unfinished run. Calls go in one
 * order: `append` for each key, `finalize` once, then `next` until it gives nothing. `finalize`
 * settles how keys are read back: with no run written, `next` walks the sorted buffer, otherwise
 * it merges from the mapped file. The two derived sorters differ only in the profile they pass,
 * which sets the buffer size and the messages.
 */
#include "sorted_reference_edges.h"

#include "store_io.h"

#include <velto/store/zofta_sys.h>

#include <algorithm>
#include <cstring>

namespace velto::zofta {

namespace {

// At 32 bytes a key this makes 2^63 - 32 bytes, so positions in the scratch file fit a signed
// 64-bit offset.
constexpr std::uint64_t maxSpilledKeys = (std::uint64_t{1} << 58) - 1;

// The standard heap calls keep the greatest element in front; under this reversed order that is
// the smallest key.
bool heapGreater(const SortKey& a, const SortKey& b) {
  return a > b;
}

const ExternalSortProfile referenceEdgeProfile{
    SortedReferenceEdges::bufferEdges,
    "reference-edges",
    "cannot append to finalized reference sorter",
    "reference sorter finalized twice",
    "reference sorter must be finalized",
    "temporary model reference sorter exceeds file size limit",
    "sorted references exceed addressable memory",
    "map sorted model references",
};

const ExternalSortProfile bundleHashProfile{
    SortedBundleHashes::bufferHashes,
    "export-sort",
    "cannot append to finalized export sorter",
    "export sorter finalized twice",
    "export sorter must be finalized",
    "temporary export sorter exceeds file size limit",
    "temporary export sorter exceeds file size limit",
    "map sorted export hashes",
};

}  // namespace

ExternalKeySorter::ExternalKeySorter(std::filesystem::path directory, const ExternalSortProfile& profile)
    : directory_(std::move(directory)), profile_(profile) {
  buffer_.reserve(profile_.bufferKeys);
}

ExternalKeySorter::~ExternalKeySorter() {
  release();
}

// Unmaps the same length that `finalize` mapped. A sorter that has spilled cannot be read with
// `next` afterwards, because the merge copies keys out of the mapping.
void ExternalKeySorter::release() noexcept {
  if (mapping_ != nullptr) {
    sys::munmap(const_cast<std::uint8_t*>(mapping_), spilled_ * 32);
    mapping_ = nullptr;
  }
  file_.reset();
}

void ExternalKeySorter::append(const SortKey& key) {
  require(StorageErrorKind::Internal, !finalized_, profile_.appendAfterFinalize);
  buffer_.push_back(key);
  if (buffer_.size() >= profile_.bufferKeys) {
    flush();
  }
}

void ExternalKeySorter::flush() {
  if (buffer_.empty()) {
    return;
  }
  std::sort(buffer_.begin(), buffer_.end());
  if (file_.fd() < 0) {
    file_ = AccountedScratchFile(createScratchFile(directory_, profile_.scratchPrefix));
  }
  require(StorageErrorKind::LimitExceeded, spilled_ + buffer_.size() <= maxSpilledKeys, profile_.tooManyKeys);
  file_.write(buffer_.data(), buffer_.size() * 32, spilled_ * 32);
  // Recorded only once the write has succeeded: if it throws, `spilled_` and the buffered keys
  // still stand, and no run points at unwritten bytes.
  runs_.push_back({spilled_, buffer_.size(), 0});
  spilled_ += buffer_.size();
  buffer_.clear();
}

void ExternalKeySorter::finalize() {
  require(StorageErrorKind::Internal, !finalized_, profile_.finalizedTwice);
  finalized_ = true;
  if (runs_.empty()) {
    std::sort(buffer_.begin(), buffer_.end());
    return;
  }
  // The rest of the buffer becomes the last run, so that the merge reads from the file alone:
  // 20,000 reference edges give runs of 8,192, 8,192 and 3,616 keys.
  flush();
  // 2^59 keys would take 2^64 bytes, and the mapping's length would wrap to 0.
  require(StorageErrorKind::LimitExceeded, (spilled_ >> 59) == 0, profile_.tooLargeToMap);
  void* view = sys::mmap(nullptr, spilled_ * 32, PROT_READ, MAP_SHARED, file_.fd(), 0);
  if (view == MAP_FAILED) {
    throwSystemError(profile_.mapFailure);
  }
  mapping_ = static_cast<const std::uint8_t*>(view);
  heap_.reserve(runs_.size());
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    HeapEntry entry;
    std::memcpy(entry.key.data(), mapping_ + runs_[i].first * 32, 32);
    entry.run = i;
    push(entry);
  }
}

void ExternalKeySorter::push(const HeapEntry& entry) {
  heap_.push_back(entry);
  std::push_heap(heap_.begin(), heap_.end(),
                 [](const HeapEntry& a, const HeapEntry& b) { return heapGreater(a.key, b.key); });
}

ExternalKeySorter::HeapEntry ExternalKeySorter::pop() {
  std::pop_heap(heap_.begin(), heap_.end(),
                [](const HeapEntry& a, const HeapEntry& b) { return heapGreater(a.key, b.key); });
  HeapEntry entry = heap_.back();
  heap_.pop_back();
  return entry;
}

std::optional<SortKey> ExternalKeySorter::next() {
  require(StorageErrorKind::Internal, finalized_, profile_.notFinalized);
  if (runs_.empty()) {
    if (position_ < buffer_.size()) {
      return buffer_[position_++];
    }
    return std::nullopt;
  }
  if (heap_.empty()) {
    return std::nullopt;
  }
  const HeapEntry smallest = pop();
  Run& run = runs_[smallest.run];
  ++run.consumed;
  // The run that gave the smallest key supplies its successor: runs {1, 4} and {2, 3} start the
  // heap with 1 and 2, then 1 leaves and 4 enters. Equal keys are returned as often as they were
  // appended.
  if (run.consumed < run.count) {
    HeapEntry entry;
    std::memcpy(entry.key.data(), mapping_ + (run.first + run.consumed) * 32, 32);
    entry.run = smallest.run;
    push(entry);
  }
  return smallest.key;
}

SortedReferenceEdges::SortedReferenceEdges(std::filesystem::path directory)
    : ExternalKeySorter(std::move(directory), referenceEdgeProfile) {}

SortedBundleHashes::SortedBundleHashes(std::filesystem::path directory)
    : ExternalKeySorter(std::move(directory), bundleHashProfile) {}

}  // namespace velto::zofta
