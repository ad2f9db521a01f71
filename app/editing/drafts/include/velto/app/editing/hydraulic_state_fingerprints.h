#pragma once

// The fingerprints of the last states of one network, kept with their images entity by entity. A
// state compared equal to a kept one, image by image, takes over its fingerprint instead of being
// encoded and hashed whole (the undo of a saved edit reaches the state before it); any other is
// written from the entities that differ from the latest kept state only, then hashed. Shared by
// the GUI thread and the thread pool: every call may run on any thread.

#include <velto/model/network_hydraulic.h>
#include <velto/model/network_image_pieces.h>

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

namespace velto::app {

class HydraulicStateFingerprints {
public:
  // HydraulicHistoryDelta::digest(network), and the state kept as the latest; empty (and nothing
  // kept) when the network cannot be encoded.
  QString fingerprint(const model::NetworkHydraulic& network);

private:
  struct State {
    std::shared_ptr<const model::NetworkImagePieces> pieces;
    QString sha256;
  };

  static constexpr std::size_t kKeptStates = 2;

  std::mutex mutex_;
  std::vector<State> states_;  // the latest first
};

}  // namespace velto::app
