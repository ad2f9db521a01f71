#include <velto/store/http/transfer_staging_budget.h>

#include <stdexcept>

namespace velto::zofta::http {

TransferStagingBudget::TransferStagingBudget(std::uint64_t capacityBytes) {
  if (capacityBytes == 0) {
    throw std::invalid_argument("staging budget must be positive");
  }
  state_ = std::make_shared<State>(capacityBytes);
}

std::uint64_t TransferStagingBudget::reservedBytes() const {
  std::lock_guard lock(state_->mutex);
  return state_->reservedBytes;
}

std::optional<TransferStagingBudget::Reservation> TransferStagingBudget::tryReserve(std::uint64_t bytes) {
  std::lock_guard lock(state_->mutex);
  // A subtraction, never a sum: it cannot overflow.
  if (state_->capacityBytes - state_->reservedBytes < bytes) {
    return std::nullopt;
  }
  state_->reservedBytes += bytes;
  return Reservation(state_, bytes);
}

TransferStagingBudget::Reservation& TransferStagingBudget::Reservation::operator=(
    Reservation&& other) noexcept {
  if (this != &other) {
    release();
    state_ = std::move(other.state_);
    bytes_ = other.bytes_;
    other.bytes_ = 0;
  }
  return *this;
}

void TransferStagingBudget::Reservation::release() noexcept {
  if (state_) {
    std::lock_guard lock(state_->mutex);
    state_->reservedBytes -= bytes_;
  }
  bytes_ = 0;
  state_.reset();
}

}  // namespace velto::zofta::http
