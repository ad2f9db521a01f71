#include <velto/model/hydraulic_collections.h>
#include <velto/model/model_codec.h>
#include <velto/model/network_hydraulic.h>

namespace velto::model {
namespace {

// The eighteen entity collections, which are never part of the root.
template <class Visit>
void forEachCollection(Visit&& visit) {
  forEachHydraulicCollectionEntry([&](const auto& entry) { visit(entry.member); });
}

}  // namespace

QByteArray hydraulicRootImage(const NetworkHydraulic& network) {
  NetworkHydraulic root = network;
  clearHydraulicRootCollections(root);
  return ModelCodec<NetworkHydraulic>::encode(root);
}

std::optional<NetworkHydraulic> decodeHydraulicRootImage(const QByteArray& image, QString* error) {
  std::optional<NetworkHydraulic> root = ModelCodec<NetworkHydraulic>::decode(image);
  // Only the canonical bytes of an entity-free network count: a root has exactly one image.
  if (!root || root->uuid.isNull() || hydraulicRootImage(*root) != image ||
      ModelCodec<NetworkHydraulic>::encode(*root) != image) {
    if (error != nullptr) {
      *error = QString::fromLatin1(kInvalidRootImageMessage);
    }
    return std::nullopt;
  }
  return root;
}

bool applyHydraulicRootMetadata(NetworkHydraulic& target, const NetworkHydraulic& source) {
  if (target.uuid != source.uuid) {
    return false;
  }
  NetworkHydraulic merged = source;  // the lists are shared, not copied
  forEachCollection([&](auto collection) { merged.*collection = std::move(target.*collection); });
  target = std::move(merged);
  return true;
}

void clearHydraulicRootCollections(NetworkHydraulic& network) {
  forEachCollection([&](auto collection) { (network.*collection).clear(); });
}

}  // namespace velto::model
