// The history delta writer.

#include "history_delta.h"

#include "network_forms.h"
#include "payload_forms.h"

#include <velto/model/model_codec.h>
#include <velto/model/network_image_pieces.h>

#include <QHash>
#include <QList>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace velto::zofta::http::detail {
namespace {

QJsonValue imageValue(const std::optional<QByteArray>& image) {
  return image ? QJsonValue(encodePayload(*image)) : QJsonValue(QJsonValue::Null);
}

// The images come with the pieces of each state, most of them taken over from an earlier state
// rather than written again, so only the entities that changed cost their encoding here.
template <class T>
void collectionDelta(const QList<T>& source, const QList<QByteArray>& sourceImages,
                     const QList<T>& destination, const QList<QByteArray>& destinationImages,
                     QJsonArray& edits, QJsonArray& moves) {
  const QString type = model::ModelCodec<T>::typeName();
  const bool sameMembers = std::equal(source.begin(), source.end(), destination.begin(), destination.end(),
                                      [](const T& a, const T& b) { return a.uuid == b.uuid; });
  if (sameMembers) {
    for (qsizetype i = 0; i < source.size(); ++i) {
      if (sourceImages[i] != destinationImages[i]) {
        edits.append(historyImageChange(type, source[i].uuid, sourceImages[i], destinationImages[i]));
      }
    }
    return;
  }
  QHash<QUuid, qsizetype> sourceAt;
  QHash<QUuid, qsizetype> destinationAt;
  QList<QUuid> working;
  QList<QUuid> order;
  sourceAt.reserve(source.size());
  destinationAt.reserve(destination.size());
  for (qsizetype i = 0; i < source.size(); ++i) {
    sourceAt.insert(source[i].uuid, i);
    working.append(source[i].uuid);
  }
  for (qsizetype i = 0; i < destination.size(); ++i) {
    destinationAt.insert(destination[i].uuid, i);
    order.append(destination[i].uuid);
  }
  for (const QUuid& uuid : working) {
    const QByteArray& before = sourceImages[sourceAt.value(uuid)];
    const auto after = destinationAt.constFind(uuid);
    if (after == destinationAt.constEnd()) {
      edits.append(historyImageChange(type, uuid, before, std::nullopt));
    } else if (destinationImages[*after] != before) {
      edits.append(historyImageChange(type, uuid, before, destinationImages[*after]));
    }
  }
  for (const QUuid& uuid : order) {
    if (!sourceAt.contains(uuid)) {
      edits.append(
          historyImageChange(type, uuid, std::nullopt, destinationImages[destinationAt.value(uuid)]));
      working.append(uuid);
    }
  }
  for (qsizetype i = working.size() - 1; i >= 0; --i) {
    if (!destinationAt.contains(working[i])) {
      working.removeAt(i);
    }
  }
  // A forward pass: each mismatch pulls the wanted entity to its place.
  for (qsizetype i = 0; i < order.size(); ++i) {
    if (i < working.size() && working[i] == order[i]) {
      continue;
    }
    const qsizetype found = working.indexOf(order[i], i + 1);
    requireInput(found > i, "History membership ordering is inconsistent");
    working.move(found, i);
    moves.append(QJsonObject{{QStringLiteral("type"), type},
                             {QStringLiteral("id"), uuidText(order[i])},
                             {QStringLiteral("position"), static_cast<qint64>(i)}});
  }
  requireInput(working == order, "History membership move verification failed");
}

}  // namespace

// A few states of the two most recent networks. The next state of a network, most often one step
// from its latest, takes over the images of its unchanged entities; a state that comes back (an
// undo after its redo) takes over its digest. Every image taken over is of an entity compared
// equal first, and every digest of a state compared equal image by image.
class KeptNetworkImages {
public:
  struct State {
    std::shared_ptr<const model::NetworkImagePieces> pieces;
    std::string digest;
  };

  // The pieces of the latest state kept for `networkId`, or none.
  std::shared_ptr<const model::NetworkImagePieces> latest(const QUuid& networkId) {
    const std::lock_guard lock(mutex_);
    for (const State& kept : states_) {
      if (kept.pieces->network().uuid == networkId) {
        return kept.pieces;
      }
    }
    return nullptr;
  }

  // The digest of a kept state with the image of `pieces`, which becomes its network's latest;
  // empty when none is kept.
  std::string digestOf(const model::NetworkImagePieces& pieces) {
    const std::lock_guard lock(mutex_);
    for (auto kept = states_.begin(); kept != states_.end(); ++kept) {
      if (kept->pieces->network().uuid == pieces.network().uuid && kept->pieces->sameImage(pieces)) {
        std::rotate(states_.begin(), kept, kept + 1);
        return states_.front().digest;
      }
    }
    return {};
  }

  // Keeps `state`, of an image none of the kept states has, as its network's latest.
  void keep(State state) {
    std::vector<State> dropped;  // released after the lock
    const std::lock_guard lock(mutex_);
    const QUuid networkId = state.pieces->network().uuid;
    states_.insert(states_.begin(), std::move(state));
    std::vector<QUuid> networks;
    std::size_t ofThis = 0;
    for (auto kept = states_.begin(); kept != states_.end();) {
      const QUuid id = kept->pieces->network().uuid;
      auto at = std::find(networks.begin(), networks.end(), id);
      if (at == networks.end()) {
        at = networks.insert(networks.end(), id);
      }
      if (at - networks.begin() >= std::ptrdiff_t(kNetworks) ||
          (id == networkId && ++ofThis > kStatesPerNetwork)) {
        dropped.push_back(std::move(*kept));
        kept = states_.erase(kept);
      } else {
        ++kept;
      }
    }
  }

private:
  static constexpr std::size_t kNetworks = 2;
  static constexpr std::size_t kStatesPerNetwork = 2;

  std::mutex mutex_;
  std::vector<State> states_;  // the most recently kept first
};

std::shared_ptr<KeptNetworkImages> newKeptNetworkImages() {
  return std::make_shared<KeptNetworkImages>();
}

namespace {

// The pieces of `network`, made from `reference`, or from the latest kept state of the same
// network when none is given; `ProjectError` invalid when it cannot be encoded, with
// `invalidRoot` or `invalidEntity` for the part that cannot.
std::shared_ptr<const model::NetworkImagePieces> networkPieces(KeptNetworkImages& kept,
                                                               const model::NetworkHydraulic& network,
                                                               const model::NetworkImagePieces* reference,
                                                               const char* invalidRoot,
                                                               const char* invalidEntity) {
  std::shared_ptr<const model::NetworkImagePieces> latest;
  if (reference == nullptr) {
    latest = kept.latest(network.uuid);
    reference = latest.get();
  }
  std::optional<model::NetworkImagePieces> pieces = model::NetworkImagePieces::of(network, reference);
  if (!pieces) {
    requireInput(!model::hydraulicRootImage(network).isEmpty(), invalidRoot);
    requireInput(false, invalidEntity);
  }
  return std::make_shared<const model::NetworkImagePieces>(std::move(*pieces));
}

// The lower-case hexadecimal digest of the state, kept with it.
std::string keptDigest(KeptNetworkImages& kept, std::shared_ptr<const model::NetworkImagePieces> pieces) {
  std::string digest = kept.digestOf(*pieces);
  if (digest.empty()) {
    digest = pieces->sha256().toHex().toStdString();
    kept.keep({std::move(pieces), digest});
  }
  return digest;
}

}  // namespace

QJsonObject historyImageChange(const QString& type, const QUuid& id, const std::optional<QByteArray>& before,
                               const std::optional<QByteArray>& after) {
  return {{QStringLiteral("type"), type},
          {QStringLiteral("id"), uuidText(id)},
          {QStringLiteral("beforeBase64"), imageValue(before)},
          {QStringLiteral("afterBase64"), imageValue(after)}};
}

std::string historyNetworkDigest(KeptNetworkImages& kept, const model::NetworkHydraulic& network) {
  constexpr char kNoncanonical[] = "noncanonical History network state";
  return keptDigest(kept, networkPieces(kept, network, nullptr, kNoncanonical, kNoncanonical));
}

QJsonObject verifiedHistoryNetworkDelta(KeptNetworkImages& kept, const model::NetworkHydraulic& source,
                                        const model::NetworkHydraulic& destination) {
  requireInput(!source.uuid.isNull() && source.uuid == destination.uuid,
               "History network identity changed during navigation");
  constexpr char kInvalidRoot[] = "History network metadata is not canonical";
  const std::shared_ptr<const model::NetworkImagePieces> from =
      networkPieces(kept, source, nullptr, kInvalidRoot, "invalid History source entity image");
  const std::shared_ptr<const model::NetworkImagePieces> to =
      networkPieces(kept, destination, from.get(), kInvalidRoot, "invalid History destination entity image");
  QJsonArray edits;
  QJsonArray moves;
  if (from->rootImage() != to->rootImage()) {
    edits.append(historyImageChange(QString::fromLatin1(model::kNetworkHydraulicRootEntityType), source.uuid,
                                    from->rootImage(), to->rootImage()));
  }
  hydraulic::forEachCollection([&](auto index) {
    constexpr std::size_t i = decltype(index)::value;
    requireInput(from->distinctIdentities(i), "duplicate History source entity UUID");
    requireInput(to->distinctIdentities(i), "duplicate History destination entity UUID");
    collectionDelta(hydraulic::collectionAt<i>(source), from->entityImages(i),
                    hydraulic::collectionAt<i>(destination), to->entityImages(i), edits, moves);
  });
  // The destination, kept last, is the state the next step leaves from.
  const std::string fromSha256 = keptDigest(kept, from);
  const std::string toSha256 = keptDigest(kept, to);
  return {{QStringLiteral("version"), 1},
          {QStringLiteral("networkId"), uuidText(source.uuid)},
          {QStringLiteral("fromSha256"), qtext(fromSha256)},
          {QStringLiteral("toSha256"), qtext(toSha256)},
          {QStringLiteral("edits"), edits},
          {QStringLiteral("moves"), moves}};
}

}  // namespace velto::zofta::http::detail
