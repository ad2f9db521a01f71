#pragma once

// Payloads an operation has read and checked, kept by digest for its later passes: one
// open-addressing table of positions in an append-only list, with no allocation per lookup and no
// node per object. Kept payloads do not move while the table lives (until `clear`).

#include <velto/store/storage_error.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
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
    const std::uint32_t at = slots_.empty() ? 0 : slots_[slotOf(digest)];
    return at == 0 ? nullptr : &entries_[at - 1];
  }
  // Keeps `length` bytes at `data` under `digest`; false when it is kept already.
  bool emplace(const Digest& digest, const std::uint8_t* data, std::uint64_t length) {
    if (!makeSlot(digest)) {
      return false;
    }
    entries_.emplace_back(digest, Bytes(data, data + length));
    slots_[slotOf(digest)] = static_cast<std::uint32_t>(entries_.size());
    return true;
  }
  bool emplace(const Digest& digest, const Bytes& bytes) {
    return emplace(digest, bytes.data(), bytes.size());
  }
  bool emplace(const Digest& digest, Bytes&& bytes) {
    if (!makeSlot(digest)) {
      return false;
    }
    entries_.emplace_back(digest, std::move(bytes));
    slots_[slotOf(digest)] = static_cast<std::uint32_t>(entries_.size());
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
      return &entries_[slots_[slot] - 1];
    }
    if (!room) {
      return nullptr;
    }
    if (2 * (entries_.size() + 1) > slots_.size()) {
      grow();
      slot = slotOf(digest);
    }
    entries_.emplace_back(digest, Bytes(data, data + length));
    slots_[slot] = static_cast<std::uint32_t>(entries_.size());
    return &entries_.back();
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
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  // The entries in the order they were kept.
  const Entry& at(std::size_t position) const { return entries_[position]; }
  void clear() {
    entries_.clear();
    entries_.shrink_to_fit();
    slots_.clear();
    slots_.shrink_to_fit();
  }
  // Empties the table but keeps its slots for as many entries as it held.
  void reset() {
    entries_.clear();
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
    if (2 * (entries_.size() + 1) > slots_.size()) {
      grow();
    }
    return true;
  }
  void grow() {
    std::vector<std::uint32_t> grown(slots_.size() * 2, 0);
    slots_.swap(grown);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      slots_[slotOf(entries_[i].first)] = static_cast<std::uint32_t>(i + 1);
    }
  }

  static constexpr std::size_t initialSlots = 1 << 12;
  // The slot holding `digest`, or the empty slot where it belongs (digests are uniform: their
  // first word places them).
  std::size_t slotOf(const Digest& digest) const {
    std::size_t start;
    std::memcpy(&start, digest.data(), sizeof start);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = start & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t at = slots_[slot];
      if (at == 0 || sameDigest(entries_[at - 1].first, digest)) {
        return slot;
      }
    }
  }

  std::deque<Entry> entries_;
  std::vector<std::uint32_t> slots_;
};

}  // namespace velto::zofta
