/*
 * Keeps a short list of recently hashed network images, newest first, so that a network whose
 * image matches a kept one gets its SHA-256 without a new hash.
 */
#include <velto/app/editing/hydraulic_state_fingerprints.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace velto::app {

QString HydraulicStateFingerprints::fingerprint(const model::NetworkHydraulic& network) {
  std::shared_ptr<const model::NetworkImagePieces> latest;
  {
    const std::lock_guard lock(mutex_);
    if (!states_.empty() && states_.front().pieces->network().uuid == network.uuid) {
      latest = states_.front().pieces;
    }
  }
  // Runs outside the lock, so other callers need not wait for it; the shared pointer keeps the
  // earlier pieces alive even if another call drops them meanwhile.
  std::optional<model::NetworkImagePieces> pieces = model::NetworkImagePieces::of(network, latest.get());
  if (!pieces) {
    return {};
  }
  {
    const std::lock_guard lock(mutex_);
    for (auto kept = states_.begin(); kept != states_.end(); ++kept) {
      if (kept->pieces->network().uuid == network.uuid && kept->pieces->sameImage(*pieces)) {
        // Moves the hit to the front, so the trimming below drops the least recently used state.
        std::rotate(states_.begin(), kept, kept + 1);
        return states_.front().sha256;
      }
    }
  }
  State state{std::make_shared<const model::NetworkImagePieces>(std::move(*pieces)), {}};
  state.sha256 = QString::fromLatin1(state.pieces->sha256().toHex());
  const QString sha256 = state.sha256;
  std::vector<State> dropped;  // released after the lock
  const std::lock_guard lock(mutex_);
  states_.insert(states_.begin(), std::move(state));
  while (states_.size() > kKeptStates) {
    dropped.push_back(std::move(states_.back()));
    states_.pop_back();
  }
  return sha256;
}

}  // namespace velto::app
