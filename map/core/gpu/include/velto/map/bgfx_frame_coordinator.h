#pragma once

// Hands out ranges of the device's views to its clients and submits frames. Clients are opaque
// pointers; nothing is called through them. GUI thread only; re-entry is refused.

#include <cstdint>
#include <functional>
#include <vector>

namespace velto::map {

class BgfxFrameCoordinator {
public:
  struct ViewRange {
    std::uint16_t first = 0;
    std::uint16_t count = 0;
    bool empty() const { return count == 0; }
    friend bool operator==(const ViewRange&, const ViewRange&) = default;
  };
  struct RenderWork {
    const void* client = nullptr;
    std::function<void()> work;
  };

  BgfxFrameCoordinator(std::uint16_t capacity, std::function<void()> present,
                       std::function<void()> flush = {});

  ViewRange reserve(const void* client, std::uint16_t count);
  bool release(const void* client);
  ViewRange views(const void* client) const;
  bool onlyClient(const void* client) const;
  bool submitWork(const std::vector<RenderWork>& works, const std::function<void()>& finish);
  bool renderAndPresent(const std::vector<RenderWork>& works);
  bool present(const void* client);
  bool flush(const void* client);
  void reset();

  std::uint16_t capacity() const { return capacity_; }
  // A coordinator that grants no view, for tests of what clients do then.
  void setRefusingReservations(bool refusing) { refusing_ = refusing; }
  // Frames presented by renderAndPresent and present.
  std::uint64_t presentedFrames() const { return presented_; }

private:
  struct Reservation {
    const void* client;
    std::uint16_t first;
    std::uint16_t count;
  };
  const Reservation* find(const void* client) const;

  std::uint16_t capacity_;
  std::function<void()> present_;
  std::function<void()> flush_;
  std::vector<Reservation> reservations_;
  bool submitting_ = false;
  bool refusing_ = false;
  std::uint64_t presented_ = 0;
};

}  // namespace velto::map
