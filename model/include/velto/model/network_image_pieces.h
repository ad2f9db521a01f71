#pragma once

// A network's whole image kept piece by piece: the root's bytes around the collections and each
// entity's own image. The image (and fingerprint) of a later state is then made from the pieces
// of an earlier one, writing only the entities whose image differs from the earlier state's, so
// that its cost follows what changed rather than the size of the network.

#include <velto/model/hydraulic_collections.h>
#include <velto/model/network_hydraulic.h>

#include <QByteArray>
#include <QList>

#include <array>
#include <optional>

namespace velto::model {

class NetworkImagePieces {
public:
  // The pieces of `network`. An entity of `reference` with the same UUID and the same image gives
  // its bytes instead of being written again. Nothing when a value of the network cannot be
  // written (ModelCodec<NetworkHydraulic>::encode would give no image).
  static std::optional<NetworkImagePieces> of(const NetworkHydraulic& network,
                                              const NetworkImagePieces* reference = nullptr);

  const NetworkHydraulic& network() const { return network_; }
  // hydraulicRootImage(network()).
  const QByteArray& rootImage() const { return root_; }
  // The image of each entity of collection `collection` (with its header, as
  // ModelCodec<Record>::encode gives it), in the network's order.
  const QList<QByteArray>& entityImages(std::size_t collection) const { return entities_[collection]; }
  // Whether the entities of collection `collection` have distinct, non-null UUIDs.
  bool distinctIdentities(std::size_t collection) const { return distinct_[collection]; }

  // Whether both give the same whole image (compared piece by piece, without joining them).
  bool sameImage(const NetworkImagePieces& other) const;

  // ModelCodec<NetworkHydraulic>::encode(network()), and its SHA-256, without writing it again.
  QByteArray image() const;
  QByteArray sha256() const;

private:
  template <class Sink>
  void feed(Sink& sink) const;

  NetworkHydraulic network_;
  QByteArray root_;
  qsizetype rootPrefix_ = 0;  // the root's bytes before its first collection
  QByteArray rootSuffix_;     // the root's fields after its last collection
  std::array<QList<QByteArray>, kHydraulicCollectionCount> entities_;
  std::array<bool, kHydraulicCollectionCount> distinct_{};
};

}  // namespace velto::model
