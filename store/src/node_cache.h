#pragma once

// Tree nodes as stored, kept by digest between operations. A node is a leaf of 49 bytes or a
// branch of 530, so each size has its own slab of fixed-size cells (digest, then bytes), with a
// free list: a node a commit replaces gives its cell to one the commit makes, and the cache holds
// the nodes of the trees in use instead of filling up with replaced ones. One open-addressing
// table of cell numbers finds them; there is no allocation per node.

#include "kept_objects.h"
#include "large_table_allocator.h"

#include <velto/store/storage_error.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace velto::zofta::detail {

// A kept node's bytes; `data` is null for a node not kept. Valid until the next `insert`, `erase`,
// `reset` or `clear`.
struct NodeView {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  explicit operator bool() const { return data != nullptr; }
};

class NodeCache {
public:
  static constexpr std::size_t leafBytes = 49;
  static constexpr std::size_t branchBytes = 530;

  explicit NodeCache(std::uint64_t budget) : budget_(budget) {}

  NodeView find(const Digest& digest) const {
    if (slots_.empty()) {
      return {};
    }
    const std::uint32_t cell = cellIn(slots_[slotOf(digest)]);
    return cell == 0 ? NodeView{} : viewOf(cell);
  }
  bool contains(const Digest& digest) const { return static_cast<bool>(find(digest)); }
  // Asks the processor for the digest's first slot ahead of a `find`.
  void prefetch(const Digest& digest) const {
    if (!slots_.empty()) {
      __builtin_prefetch(&slots_[homeOf(digest) & (slots_.size() - 1)]);
    }
  }

  // Asks for a kept node's bytes ahead of a `find`: best once its slot was asked for by `prefetch`
  // a while before, since the slot is read here.
  void prefetchNode(const Digest& digest) const { prefetchCell(digest, branchBytes + 32); }

  // Keeps the node (49 or 530 bytes; other sizes are not kept and give an empty view) and returns
  // its kept bytes; a node kept already is left as it is. Past the budget everything kept goes
  // first.
  NodeView insert(const Digest& digest, const std::uint8_t* data, std::size_t size) {
    if (size != leafBytes && size != branchBytes) {
      return {};
    }
    if (slots_.empty()) {
      slots_.assign(initialSlots, 0);
    }
    std::size_t slot = slotOf(digest);
    if (slots_[slot] != 0) {
      return viewOf(cellIn(slots_[slot]));
    }
    Slab& slab = size == leafBytes ? leaves_ : branches_;
    if (bytes_ + slab.stride > budget_) {
      reset();
      slot = slotOf(digest);
    }
    if (2 * (count_ + 1) > slots_.size()) {
      grow();
      slot = slotOf(digest);
    }
    const std::uint32_t index = slab.take();
    slab.prefetchNext();
    std::uint8_t* cell = slab.cell(index);
    std::memcpy(cell, digest.data(), 32);
    std::memcpy(cell + 32, data, size);
    const std::uint32_t tagged = (size == leafBytes ? 0 : branchTag) | (index + 1);
    slots_[slot] = std::uint64_t{fingerprintOf(digest)} << 32 | tagged;
    ++count_;
    bytes_ += slab.stride;
    return NodeView{cell + 32, size};
  }

  // Forgets the node if kept (its cell goes to the next node of its size).
  void erase(const Digest& digest) {
    if (slots_.empty()) {
      return;
    }
    std::size_t hole = slotOf(digest);
    const std::uint32_t cell = cellIn(slots_[hole]);
    if (cell == 0) {
      return;
    }
    Slab& slab = slabOf(cell);
    slab.release((cell & ~branchTag) - 1);
    bytes_ -= slab.stride;
    --count_;
    slots_[hole] = 0;
    // Linear probing: later entries of the run move back over the hole unless their home lies
    // after it (cyclically), so that every entry stays reachable from its home.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t next = (hole + 1) & mask; slots_[next] != 0; next = (next + 1) & mask) {
      const std::size_t home = homeIn(slots_[next]) & mask;
      const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
      if (!stays) {
        slots_[hole] = slots_[next];
        slots_[next] = 0;
        hole = next;
      }
    }
  }

  // Forgets many nodes, each one's slot and first bytes asked for a few nodes ahead: they lie
  // apart in large tables.
  void eraseAll(const std::vector<Digest>& digests) {
    constexpr std::size_t slotAhead = 8;
    constexpr std::size_t cellAhead = 4;
    for (std::size_t i = 0; i < digests.size(); ++i) {
      if (i + slotAhead < digests.size()) {
        prefetch(digests[i + slotAhead]);
      }
      if (i + cellAhead < digests.size()) {
        prefetchCell(digests[i + cellAhead], 64);
      }
      erase(digests[i]);
    }
  }

  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  std::uint64_t bytes() const { return bytes_; }
  // Forgets every node but keeps the memory for the next ones.
  void reset() {
    std::fill(slots_.begin(), slots_.end(), 0);
    leaves_.reset();
    branches_.reset();
    count_ = 0;
    bytes_ = 0;
  }
  // Forgets every node and frees the memory.
  void clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    leaves_ = Slab(leaves_.stride);
    branches_ = Slab(branches_.stride);
    count_ = 0;
    bytes_ = 0;
  }

private:
  static constexpr std::uint32_t branchTag = 0x80000000u;
  static constexpr std::size_t initialSlots = 1 << 12;
  static constexpr std::size_t chunkBytes = std::size_t{2} << 20;

  // Cells of one size in chunks of 2 MiB (a huge page each) that never move.
  struct Slab {
    explicit Slab(std::size_t cellBytes) : stride((cellBytes + 7) & ~std::size_t{7}) {}
    std::size_t stride;
    std::vector<std::unique_ptr<std::uint8_t, LargeBlockDeleter>> chunks;
    std::uint32_t used = 0;  // cells handed out at least once since the last reset
    std::vector<std::uint32_t> free;

    std::size_t perChunk() const { return chunkBytes / stride; }
    std::uint8_t* cell(std::uint32_t index) const {
      return chunks[index / perChunk()].get() + (index % perChunk()) * stride;
    }
    std::uint32_t take() {
      if (!free.empty()) {
        const std::uint32_t index = free.back();
        free.pop_back();
        return index;
      }
      if (used / perChunk() == chunks.size()) {
        chunks.emplace_back(static_cast<std::uint8_t*>(allocateLarge(chunkBytes)));
      }
      return used++;
    }
    void release(std::uint32_t index) { free.push_back(index); }
    // A freed cell was last touched long ago: the one after next is asked for ahead of its write.
    void prefetchNext() const {
      if (free.size() >= 2) {
        const std::uint8_t* next = cell(free[free.size() - 2]);
        for (std::size_t line = 0; line < stride; line += 64) {
          __builtin_prefetch(next + line, 1);
        }
      }
    }
    void reset() {
      used = 0;
      free.clear();
    }
  };

  // The first `bytes` of the cell in the digest's home slot, when the slot's fingerprint is the
  // digest's (the slot is read).
  void prefetchCell(const Digest& digest, std::size_t bytes) const {
    if (slots_.empty()) {
      return;
    }
    const std::uint64_t held = slots_[homeOf(digest) & (slots_.size() - 1)];
    if (held != 0 && static_cast<std::uint32_t>(held >> 32) == fingerprintOf(digest)) {
      const std::uint32_t cell = cellIn(held);
      const std::uint8_t* start = cellOf(cell);
      const std::size_t end = std::min(bytes, slabOf(cell).stride);
      for (std::size_t line = 0; line < end; line += 64) {
        __builtin_prefetch(start + line);
      }
    }
  }

  const Slab& slabOf(std::uint32_t cell) const { return (cell & branchTag) != 0 ? branches_ : leaves_; }
  Slab& slabOf(std::uint32_t cell) { return (cell & branchTag) != 0 ? branches_ : leaves_; }
  const std::uint8_t* cellOf(std::uint32_t cell) const { return slabOf(cell).cell((cell & ~branchTag) - 1); }
  NodeView viewOf(std::uint32_t cell) const {
    return NodeView{cellOf(cell) + 32, (cell & branchTag) != 0 ? branchBytes : leafBytes};
  }
  // A slot holds a cell number and, above it, the first 32 bits of its digest (uniform, as
  // digests are), which place the slot: a probe passes a slot of another digest, and an erase or
  // a growth moves an entry, without reading that digest's cell.
  static std::uint32_t fingerprintOf(const Digest& digest) {
    std::uint32_t fingerprint;
    std::memcpy(&fingerprint, digest.data(), sizeof fingerprint);
    return fingerprint;
  }
  static std::size_t homeOf(const Digest& digest) { return fingerprintOf(digest); }
  static std::uint32_t cellIn(std::uint64_t slot) { return static_cast<std::uint32_t>(slot); }
  static std::size_t homeIn(std::uint64_t slot) { return static_cast<std::size_t>(slot >> 32); }
  bool holds(std::uint32_t cell, const Digest& digest) const {
    Digest kept;
    std::memcpy(kept.data(), cellOf(cell), 32);
    return sameDigest(kept, digest);
  }
  // The slot holding `digest`, or the empty slot where it belongs.
  std::size_t slotOf(const Digest& digest) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t fingerprint = fingerprintOf(digest);
    for (std::size_t slot = homeOf(digest) & mask;; slot = (slot + 1) & mask) {
      const std::uint64_t held = slots_[slot];
      if (held == 0 ||
          (static_cast<std::uint32_t>(held >> 32) == fingerprint && holds(cellIn(held), digest))) {
        return slot;
      }
    }
  }
  void grow() {
    std::vector<std::uint64_t, LargeTableAllocator<std::uint64_t>> old(slots_.size() * 2, 0);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint64_t held : old) {
      if (held == 0) {
        continue;
      }
      std::size_t slot = homeIn(held) & mask;
      while (slots_[slot] != 0) {
        slot = (slot + 1) & mask;
      }
      slots_[slot] = held;
    }
  }

  std::uint64_t budget_;
  std::vector<std::uint64_t, LargeTableAllocator<std::uint64_t>> slots_;
  Slab leaves_{leafBytes + 32};
  Slab branches_{branchBytes + 32};
  std::size_t count_ = 0;
  std::uint64_t bytes_ = 0;
};

}  // namespace velto::zofta::detail
