#pragma once

// Payloads an operation has read and checked, kept by digest for its later passes: one
// open-addressing table of positions in an append-only list, with no allocation per lookup and no
// node per object. Kept payloads do not move while the table lives (until `clear`).

#include "large_table_allocator.h"

#include <velto/store/storage_error.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velto::zofta {

// Whether two digests are equal, compared a word at a time in place (`==` on the arrays becomes a
// library call per comparison).
inline bool sameDigest(const Digest& a, const Digest& b) {
  std::uint64_t x[4];
  std::uint64_t y[4];
  std::memcpy(x, a.data(), sizeof x);
  std::memcpy(y, b.data(), sizeof y);
  return ((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3])) == 0;
}

class KeptObjects {
public:
  using Entry = std::pair<Digest, Bytes>;

  const Entry* find(const Digest& digest) const {
    const std::optional<std::size_t> position = positionOf(digest);
    return position ? &entryAt(*position) : nullptr;
  }
  // The position (in the order kept) of the entry under `digest`, or nothing.
  std::optional<std::size_t> positionOf(const Digest& digest) const {
    const std::uint32_t at = slots_.empty() ? 0 : positionIn(slots_[slotOf(digest)]);
    return at == 0 ? std::nullopt : std::optional<std::size_t>(at - 1);
  }
  // Keeps `length` bytes at `data` under `digest`; false when it is kept already.
  bool emplace(const Digest& digest, const std::uint8_t* data, std::uint64_t length) {
    if (!makeSlot(digest)) {
      return false;
    }
    append(digest, Bytes(data, data + length));
    slots_[slotOf(digest)] = slotValue(digest, size_);
    return true;
  }
  bool emplace(const Digest& digest, const Bytes& bytes) {
    return emplace(digest, bytes.data(), bytes.size());
  }
  bool emplace(const Digest& digest, Bytes&& bytes) {
    if (!makeSlot(digest)) {
      return false;
    }
    append(digest, std::move(bytes));
    slots_[slotOf(digest)] = slotValue(digest, size_);
    return true;
  }
  // The entry kept under `digest`; when there is none and `room`, a copy of `length` bytes at
  // `data` is kept now (one probe for both), else null.
  const Entry* findOrEmplace(const Digest& digest, const std::uint8_t* data, std::uint64_t length,
                             bool room) {
    if (slots_.empty()) {
      slots_.assign(initialSlots, 0);
    }
    std::size_t slot = slotOf(digest);
    if (slots_[slot] != 0) {
      return &entryAt(positionIn(slots_[slot]) - 1);
    }
    if (!room) {
      return nullptr;
    }
    if (2 * (size_ + 1) > slots_.size()) {
      grow();
      slot = slotOf(digest);
    }
    Entry& entry = append(digest, Bytes(data, data + length));
    slots_[slot] = slotValue(digest, size_);
    return &entry;
  }
  // Makes the table large enough for `count` entries at once (no rebuild on the way there).
  void reserve(std::size_t count) {
    std::size_t wanted = slots_.empty() ? initialSlots : slots_.size();
    while (wanted < 2 * (count + 1)) {
      wanted *= 2;
    }
    if (wanted != slots_.size()) {
      if (slots_.empty()) {
        slots_.assign(wanted, 0);
      } else {
        rebuild(wanted);
      }
    }
  }
  bool contains(const Digest& digest) const { return find(digest) != nullptr; }
  // Asks the processor for the digest's first slot ahead of a `find`.
  void prefetch(const Digest& digest) const {
    if (!slots_.empty()) {
      std::size_t start;
      std::memcpy(&start, digest.data(), sizeof start);
      __builtin_prefetch(&slots_[start & (slots_.size() - 1)]);
    }
  }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  // The entries in the order they were kept.
  const Entry& at(std::size_t position) const { return entryAt(position); }
  void clear() {
    chunks_.clear();
    chunks_.shrink_to_fit();
    size_ = 0;
    slots_.clear();
    slots_.shrink_to_fit();
  }
  // Empties the table but keeps its slots for as many entries as it held.
  void reset() {
    chunks_.clear();
    size_ = 0;
    std::fill(slots_.begin(), slots_.end(), 0);
  }

private:
  // Whether `digest` is new; if so, room is made for it.
  bool makeSlot(const Digest& digest) {
    if (slots_.empty()) {
      slots_.assign(initialSlots, 0);
    }
    if (slots_[slotOf(digest)] != 0) {
      return false;
    }
    if (2 * (size_ + 1) > slots_.size()) {
      grow();
    }
    return true;
  }
  void grow() { rebuild(slots_.size() * 2); }
  void rebuild(std::size_t slotCount) {
    Slots grown(slotCount, 0);
    slots_.swap(grown);
    for (std::size_t i = 0; i < size_; ++i) {
      slots_[slotOf(entryAt(i).first)] = slotValue(entryAt(i).first, i + 1);
    }
  }
  // Entries live in chunks of a power-of-two count that never move: finding one by position is
  // a shift and a mask, not the division a deque's blocks of 56-byte entries take.
  static constexpr unsigned chunkBits = 8;
  static constexpr std::size_t chunkEntries = std::size_t{1} << chunkBits;
  const Entry& entryAt(std::size_t position) const {
    return chunks_[position >> chunkBits][position & (chunkEntries - 1)];
  }
  template <typename B>
  Entry& append(const Digest& digest, B&& bytes) {
    if ((size_ & (chunkEntries - 1)) == 0) {
      chunks_.push_back(std::make_unique<Entry[]>(chunkEntries));
    }
    Entry& entry = chunks_[size_ >> chunkBits][size_ & (chunkEntries - 1)];
    entry.first = digest;
    entry.second = std::forward<B>(bytes);
    ++size_;
    return entry;
  }

  static constexpr std::size_t initialSlots = 1 << 12;
  static std::uint64_t slotValue(const Digest& digest, std::size_t position) {
    std::uint64_t first;
    std::memcpy(&first, digest.data(), sizeof first);
    return (first >> 32) << 32 | static_cast<std::uint32_t>(position);
  }
  static std::uint32_t positionIn(std::uint64_t held) { return static_cast<std::uint32_t>(held); }
  // The slot holding `digest`, or the empty slot where it belongs (digests are uniform: their
  // first word places them).
  std::size_t slotOf(const Digest& digest) const {
    std::size_t start;
    std::memcpy(&start, digest.data(), sizeof start);
    const std::size_t mask = slots_.size() - 1;
    const auto fingerprint = static_cast<std::uint32_t>(start >> 32);
    for (std::size_t slot = start & mask;; slot = (slot + 1) & mask) {
      const std::uint64_t held = slots_[slot];
      if (held == 0 || (static_cast<std::uint32_t>(held >> 32) == fingerprint &&
                        sameDigest(entryAt(positionIn(held) - 1).first, digest))) {
        return slot;
      }
    }
  }

  std::vector<std::unique_ptr<Entry[]>> chunks_;
  std::size_t size_ = 0;
  // A slot holds an entry's position + 1 and, above it, the upper half of its digest's first
  // word (bits no table size here uses for the home), so that a probe passes other digests'
  // slots without reading their entries. On huge pages where the system gives them: the passes
  // of an operation probe all over a table of megabytes.
  using Slots = std::vector<std::uint64_t, detail::LargeTableAllocator<std::uint64_t>>;
  Slots slots_;
};

}  // namespace velto::zofta
