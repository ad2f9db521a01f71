// The index of a network's node or link IDs: the IDs with their indices in one array, in the
// order they were added, and a table of positions into it found by a hash of the ID. Reading a
// file looks up an ID for nearly every line; a table of nodes allocated one by one (with a
// division to find each bucket) was a fifth of reading a thousand-junction file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velto::epanet {

// IDs are short (at most 31 bytes): eight bytes at a time, each mixed in by a multiply.
inline std::uint64_t idHash(std::string_view id) noexcept {
  constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15u;
  std::uint64_t h = id.size() * kMix;
  const char* c = id.data();
  std::size_t n = id.size();
  for (; n >= 8; c += 8, n -= 8) {
    std::uint64_t w = 0;
    std::memcpy(&w, c, 8);
    h = (h ^ w) * kMix;
    h ^= h >> 29;
  }
  std::uint64_t w = 0;
  if (n > 0)
    std::memcpy(&w, c, n);
  h = (h ^ w) * kMix;
  return h ^ (h >> 32);
}

class IdIndex {
public:
  using Entry = std::pair<std::string, int>;

  // The entry of `id`, or nullptr. Entries move when others are added or erased.
  const Entry* find(std::string_view id) const {
    const std::size_t slot = slotOf(id, idHash(id));
    return slots_.empty() || slots_[slot].entry < 0 ? nullptr
                                                    : &entries_[static_cast<std::size_t>(slots_[slot].entry)];
  }

  // Adds `id` with `value` unless it is there; gives its entry and whether it was added.
  std::pair<Entry*, bool> try_emplace(std::string id, int value) {
    const std::uint64_t hash = idHash(id);
    std::size_t slot = slotOf(id, hash);
    if (!slots_.empty() && slots_[slot].entry >= 0)
      return {&entries_[static_cast<std::size_t>(slots_[slot].entry)], false};
    if (2 * (entries_.size() + 1) > slots_.size()) {
      rehash(slots_.empty() ? 16 : 2 * slots_.size());
      slot = slotOf(id, hash);
    }
    slots_[slot] = {static_cast<std::uint32_t>(hash), static_cast<std::int32_t>(entries_.size())};
    entries_.emplace_back(std::move(id), value);
    return {&entries_.back(), true};
  }

  int& operator[](std::string_view id) { return try_emplace(std::string(id), 0).first->second; }

  // Removes `id` if it is there; the last entry takes its place in the array.
  void erase(std::string_view id) {
    if (slots_.empty())
      return;
    const std::size_t slot = slotOf(id, idHash(id));
    const std::int32_t entry = slots_[slot].entry;
    if (entry < 0)
      return;
    removeSlot(slot);
    const auto last = static_cast<std::int32_t>(entries_.size()) - 1;
    if (entry != last) {
      const std::string& moved = entries_.back().first;
      slots_[slotOf(moved, idHash(moved))].entry = entry;
      entries_[static_cast<std::size_t>(entry)] = std::move(entries_.back());
    }
    entries_.pop_back();
  }

  void clear() {
    entries_.clear();
    std::fill(slots_.begin(), slots_.end(), Slot{});
  }

  // Room for `count` IDs without moving the table.
  void reserve(std::size_t count) {
    entries_.reserve(count);
    std::size_t slotCount = 16;
    while (slotCount < 2 * count)
      slotCount *= 2;
    if (slotCount > slots_.size())
      rehash(slotCount);
  }

  // Room for one more ID, growing as additions do, so that the next try_emplace of a new ID
  // (its string made beforehand) cannot fail: an edit reserves before it changes anything.
  void reserveOneMore() {
    if (entries_.size() == entries_.capacity())
      entries_.reserve(entries_.empty() ? 16 : 2 * entries_.size());
    if (2 * (entries_.size() + 1) > slots_.size())
      rehash(slots_.empty() ? 16 : 2 * slots_.size());
  }

  // Gives `id`, already here, a new value without allocating; false when it is not here.
  bool assign(std::string_view id, int value) {
    const Entry* entry = find(id);
    if (entry == nullptr)
      return false;
    entries_[static_cast<std::size_t>(entry - entries_.data())].second = value;
    return true;
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

private:
  struct Slot {
    std::uint32_t hash = 0;   // the low bits of the ID's hash
    std::int32_t entry = -1;  // -1 for none
  };

  // The slot holding `id`, or the empty slot where it would go (linear probing; the table is at
  // most half full). Only with a table.
  std::size_t slotOf(std::string_view id, std::uint64_t hash) const {
    if (slots_.empty())
      return 0;
    const std::size_t mask = slots_.size() - 1;
    const auto low = static_cast<std::uint32_t>(hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot s = slots_[i];
      if (s.entry < 0 || (s.hash == low && entries_[static_cast<std::size_t>(s.entry)].first == id))
        return i;
    }
  }

  void rehash(std::size_t slotCount) {
    std::vector<Slot> table(slotCount, Slot{});
    const std::size_t mask = slotCount - 1;
    for (const Slot s : slots_) {
      if (s.entry < 0)
        continue;
      // The table never outgrows 32 bits: the kept bits of the hash give the home slot.
      std::size_t i = s.hash & mask;
      while (table[i].entry >= 0)
        i = (i + 1) & mask;
      table[i] = s;
    }
    slots_ = std::move(table);
  }

  // Empties a slot and moves later slots of its run back, so that every ID stays reachable from
  // its home slot without markers of removed ones.
  void removeSlot(std::size_t hole) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = (hole + 1) & mask; slots_[i].entry >= 0; i = (i + 1) & mask) {
      const std::size_t home = slots_[i].hash & mask;
      // The entry at i may fill the hole unless its home lies cyclically in (hole, i].
      if (((i - home) & mask) >= ((i - hole) & mask)) {
        slots_[hole] = slots_[i];
        hole = i;
      }
    }
    slots_[hole] = Slot{};
  }

  std::vector<Entry> entries_;
  std::vector<Slot> slots_;  // a power of two in size, or none
};

}  // namespace velto::epanet
