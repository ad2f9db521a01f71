#pragma once

// The references of model values by value digest, as a commit needs them for its changed keys'
// old values: one open-addressing table of entry numbers over flat arrays, no allocation per
// value. Bounded; past the bound everything goes and the memory stays for the next values.

#include "kept_objects.h"

#include <velto/store/model_record.h>
#include <velto/store/storage_error.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace velto::zofta::detail {

class ValueReferences {
public:
  explicit ValueReferences(std::size_t capacity) : capacity_(capacity) {}

  // Whether the value is kept; its references go to `out` when it is.
  bool find(const Digest& value, std::vector<ModelKey>& out) const {
    if (slots_.empty()) {
      return false;
    }
    const std::uint32_t at = entryIn(slots_[slotOf(value)]);
    if (at == 0) {
      return false;
    }
    const Entry& entry = entries_[at - 1];
    out.assign(references_.begin() + entry.first, references_.begin() + entry.first + entry.count);
    return true;
  }
  void insert(const Digest& value, const std::vector<ModelKey>& references) {
    if (slots_.empty()) {
      slots_.assign(initialSlots, 0);
    }
    if (entries_.size() >= capacity_ || references_.size() + references.size() > 0xFFFFFFFFu) {
      reset();
    }
    std::size_t slot = slotOf(value);
    if (slots_[slot] != 0) {
      return;
    }
    if (2 * (entries_.size() + 1) > slots_.size()) {
      grow();
      slot = slotOf(value);
    }
    entries_.push_back({value, static_cast<std::uint32_t>(references_.size()),
                        static_cast<std::uint32_t>(references.size())});
    references_.insert(references_.end(), references.begin(), references.end());
    slots_[slot] = std::uint64_t{fingerprintOf(value)} << 32 | static_cast<std::uint32_t>(entries_.size());
  }
  // Asks the processor for the value's first slot ahead of a `find` or an `insert`.
  void prefetch(const Digest& value) const {
    if (!slots_.empty()) {
      __builtin_prefetch(&slots_[fingerprintOf(value) & (slots_.size() - 1)]);
    }
  }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  // Forgets every value but keeps the memory.
  void reset() {
    std::fill(slots_.begin(), slots_.end(), 0);
    entries_.clear();
    references_.clear();
  }
  // Forgets every value and frees the memory.
  void clear() {
    slots_ = {};
    entries_ = {};
    references_ = {};
  }

private:
  struct Entry {
    Digest value;
    std::uint32_t first;
    std::uint32_t count;
  };
  static constexpr std::size_t initialSlots = 1 << 12;

  // A slot holds an entry number and, above it, the first 32 bits of the entry's digest (uniform,
  // as digests are), which place the slot: a probe passes another digest's slot, and a growth
  // moves an entry, without reading the entry.
  static std::uint32_t fingerprintOf(const Digest& value) {
    std::uint32_t fingerprint;
    std::memcpy(&fingerprint, value.data(), sizeof fingerprint);
    return fingerprint;
  }
  static std::uint32_t entryIn(std::uint64_t slot) { return static_cast<std::uint32_t>(slot); }
  std::size_t slotOf(const Digest& value) const {
    const std::uint32_t fingerprint = fingerprintOf(value);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = fingerprint & mask;; slot = (slot + 1) & mask) {
      const std::uint64_t held = slots_[slot];
      if (held == 0 || (static_cast<std::uint32_t>(held >> 32) == fingerprint &&
                        sameDigest(entries_[entryIn(held) - 1].value, value))) {
        return slot;
      }
    }
  }
  void grow() {
    std::vector<std::uint64_t> old(slots_.size() * 2, 0);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint64_t held : old) {
      if (held == 0) {
        continue;
      }
      std::size_t slot = static_cast<std::size_t>(held >> 32) & mask;
      while (slots_[slot] != 0) {
        slot = (slot + 1) & mask;
      }
      slots_[slot] = held;
    }
  }

  std::size_t capacity_;
  std::vector<std::uint64_t> slots_;
  std::vector<Entry> entries_;
  std::vector<ModelKey> references_;
};

}  // namespace velto::zofta::detail
