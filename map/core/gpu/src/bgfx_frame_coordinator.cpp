/*
 * Records which client holds which contiguous range of views and lets the holders run work that
 * ends in a present or a flush. reserve() and release() maintain the record, and submitWork()
 * checks a batch against it before running anything. renderAndPresent(), present() and flush() all
 * go through submitWork() with different finishing functions, so its re-entry flag covers them
 * together.
 */
#include <velto/map/bgfx_frame_coordinator.h>

#include <algorithm>
#include <utility>

namespace velto::map {

BgfxFrameCoordinator::BgfxFrameCoordinator(std::uint16_t capacity, std::function<void()> present,
                                           std::function<void()> flush)
    : capacity_(capacity), present_(std::move(present)), flush_(std::move(flush)) {}

const BgfxFrameCoordinator::Reservation* BgfxFrameCoordinator::find(const void* client) const {
  auto it = std::find_if(reservations_.begin(), reservations_.end(),
                         [&](const Reservation& r) { return r.client == client; });
  return it != reservations_.end() ? &*it : nullptr;
}

// An empty range means refusal: a bad count, a null client, a client that already holds views, or
// no gap large enough.
BgfxFrameCoordinator::ViewRange BgfxFrameCoordinator::reserve(const void* client, std::uint16_t count) {
  if (client == nullptr || count == 0 || count > capacity_ || refusing_) {
    return {};
  }
  if (const Reservation* held = find(client); held != nullptr && held->count != 0) {
    return {};
  }
  // First fit over the unsorted reservations: restart the scan after every move.
  unsigned start = 0;
  bool moved = true;
  while (moved) {
    moved = false;
    for (const Reservation& r : reservations_) {
      // Computed as unsigned, so the sum cannot wrap at 16 bits.
      const unsigned end = start + count;
      // Overlap of half-open ranges. With views 0 to 3 and 4 to 5 taken, a request for 3 tries 0,
      // moves to 4, then to 6, and gets 6 to 8.
      if (r.first < end && start < static_cast<unsigned>(r.first) + r.count) {
        start = static_cast<unsigned>(r.first) + r.count;
        if (start + count > capacity_) {
          return {};
        }
        moved = true;
        // The new start may collide with a reservation already passed, as the list is unsorted.
        // The start only grows, so the scan ends.
        break;
      }
    }
  }
  reservations_.push_back({client, static_cast<std::uint16_t>(start), count});
  return {static_cast<std::uint16_t>(start), count};
}

bool BgfxFrameCoordinator::release(const void* client) {
  auto it = std::find_if(reservations_.begin(), reservations_.end(),
                         [&](const Reservation& r) { return r.client == client; });
  if (it == reservations_.end()) {
    return false;
  }
  reservations_.erase(it);
  return true;
}

BgfxFrameCoordinator::ViewRange BgfxFrameCoordinator::views(const void* client) const {
  const Reservation* r = find(client);
  return r != nullptr ? ViewRange{r->first, r->count} : ViewRange{};
}

// Also true when nothing is reserved.
bool BgfxFrameCoordinator::onlyClient(const void* client) const {
  return std::all_of(reservations_.begin(), reservations_.end(),
                     [&](const Reservation& r) { return r.client == client; });
}

bool BgfxFrameCoordinator::submitWork(const std::vector<RenderWork>& works,
                                      const std::function<void()>& finish) {
  if (works.empty() || !finish || submitting_) {
    return false;
  }
  // The whole batch is checked before any work runs, so a refused one has drawn nothing. A client
  // must hold views and may appear only once.
  for (std::size_t i = 0; i < works.size(); ++i) {
    const Reservation* r = find(works[i].client);
    if (r == nullptr || r->count == 0) {
      return false;
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (works[j].client == works[i].client) {
        return false;
      }
    }
  }
  // Clears the flag on a throw as well; otherwise later submissions would be refused until
  // reset().
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{submitting_};
  submitting_ = true;
  for (const RenderWork& w : works) {
    // An empty function is allowed; present() and flush() rely on it to finish a frame without
    // drawing.
    if (w.work) {
      w.work();
    }
  }
  finish();
  return true;
}

bool BgfxFrameCoordinator::renderAndPresent(const std::vector<RenderWork>& works) {
  const bool presented = submitWork(works, present_);
  presented_ += presented ? 1 : 0;
  return presented;
}

bool BgfxFrameCoordinator::present(const void* client) {
  // Needs exactly one reservation, and submitWork() then checks that it belongs to this client.
  if (reservations_.size() != 1) {
    return false;
  }
  const bool presented = submitWork({{client, {}}}, present_);
  presented_ += presented ? 1 : 0;
  return presented;
}

bool BgfxFrameCoordinator::flush(const void* client) {
  if (!flush_ || reservations_.size() != 1) {
    return false;
  }
  return submitWork({{client, {}}}, flush_);
}

void BgfxFrameCoordinator::reset() {
  // The count of presented frames and the refusing switch survive a reset.
  reservations_.clear();
  submitting_ = false;
}

}  // namespace velto::map
