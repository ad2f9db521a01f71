#pragma once

// The byte budget that revision bundle transfers stage against: every transfer reserves the
// whole per-transfer limit while it runs, so capacity / limit transfers are staged at once.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace velto::zofta::http {

class TransferStagingBudget {
public:
  struct State {
    std::mutex mutex;
    const std::uint64_t capacityBytes;
    std::uint64_t reservedBytes = 0;  // never above `capacityBytes`

    explicit State(std::uint64_t capacity) : capacityBytes(capacity) {}
  };

  // Holds `bytes` of the budget until destroyed; stays valid after the budget is gone.
  class Reservation {
  public:
    Reservation(Reservation&& other) noexcept : state_(std::move(other.state_)), bytes_(other.bytes_) {
      other.bytes_ = 0;
    }
    Reservation& operator=(Reservation&& other) noexcept;
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;
    ~Reservation() { release(); }

    std::uint64_t bytes() const { return bytes_; }

  private:
    friend class TransferStagingBudget;
    Reservation(std::shared_ptr<State> state, std::uint64_t bytes)
        : state_(std::move(state)), bytes_(bytes) {}
    void release() noexcept;

    std::shared_ptr<State> state_;
    std::uint64_t bytes_ = 0;
  };

  // `std::invalid_argument` "staging budget must be positive" for 0.
  explicit TransferStagingBudget(std::uint64_t capacityBytes);

  std::uint64_t capacityBytes() const { return state_->capacityBytes; }
  std::uint64_t reservedBytes() const;
  // A reservation of `bytes` when that much is free; else nothing, and nothing changes.
  std::optional<Reservation> tryReserve(std::uint64_t bytes);

private:
  std::shared_ptr<State> state_;
};

}  // namespace velto::zofta::http
