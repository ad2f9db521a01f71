#include <velto/model/model_codec.h>
#include <velto/model/model_image_equality.h>
#include <velto/model/network_image_pieces.h>
#include <velto/model/sha256.h>

#include <QHash>
#include <QSet>
#include <QtEndian>

namespace velto::model {
namespace {

// The bytes of T's image header, which an entity's bare fields follow.
template <class T>
qsizetype headerSize() {
  static const qsizetype size = [] {
    ModelImageWriter writer;
    writer.writeHeader(ModelCodec<T>::typeName());
    return writer.take().size();
  }();
  return size;
}

bool distinctUuids(const auto& list) {
  QSet<QUuid> seen;
  seen.reserve(list.size());
  for (const auto& entity : list) {
    if (entity.uuid.isNull() || seen.contains(entity.uuid)) {
      return false;
    }
    seen.insert(entity.uuid);
  }
  return true;
}

// The images of `list`, taken from `reference` (the same collection of an earlier state, with
// its images) for every entity whose image is the same there; false when one cannot be written.
template <class T>
bool collectionImages(const QList<T>& list, const QList<T>* reference,
                      const QList<QByteArray>* referenceImages, bool referenceDistinct,
                      QList<QByteArray>& images, bool& distinct) {
  images.clear();
  images.reserve(list.size());
  // A list that shares its elements with the reference's is that very list.
  if (reference != nullptr && reference->constData() == list.constData() &&
      reference->size() == list.size()) {
    images = *referenceImages;
    distinct = referenceDistinct;
    return true;
  }
  bool sameOrder = reference != nullptr && referenceDistinct && reference->size() == list.size();
  std::optional<QHash<QUuid, qsizetype>> byUuid;
  for (qsizetype i = 0; i < list.size(); ++i) {
    const T& entity = list[i];
    qsizetype match = -1;
    if (reference != nullptr) {
      if (i < reference->size() && (*reference)[i].uuid == entity.uuid) {
        match = i;
      } else {
        sameOrder = false;
        if (!byUuid) {
          byUuid.emplace();
          byUuid->reserve(reference->size());
          for (qsizetype j = 0; j < reference->size(); ++j) {
            byUuid->insert((*reference)[j].uuid, j);
          }
        }
        match = byUuid->value(entity.uuid, -1);
      }
    }
    if (match >= 0 && sameModelImage((*reference)[match], entity)) {
      images.append((*referenceImages)[match]);
      continue;
    }
    QByteArray image = ModelCodec<T>::encode(entity);
    if (image.isEmpty()) {
      return false;
    }
    images.append(std::move(image));
  }
  // The same UUIDs in the same order as a reference whose UUIDs are distinct are distinct.
  distinct = sameOrder || distinctUuids(list);
  return true;
}

struct ImageSink {
  QByteArray bytes;
  void add(QByteArrayView data) { bytes.append(data); }
};

}  // namespace

std::optional<NetworkImagePieces> NetworkImagePieces::of(const NetworkHydraulic& network,
                                                         const NetworkImagePieces* reference) {
  NetworkImagePieces pieces;
  pieces.network_ = network;
  pieces.root_ = hydraulicRootImage(network);
  if (pieces.root_.isEmpty()) {
    return std::nullopt;
  }
  // An empty root holds each collection as a zero count, followed by the fields after them.
  pieces.rootSuffix_ = encodeModelField(network.map_backdrop);
  pieces.rootPrefix_ =
      pieces.root_.size() - pieces.rootSuffix_.size() - qsizetype(kHydraulicCollectionCount * sizeof(qint32));
  bool written = true;
  forEachHydraulicCollectionIndex([&](auto index) {
    constexpr std::size_t i = decltype(index)::value;
    if (!written) {
      return;
    }
    const auto& list = hydraulicCollectionAt<i>(network);
    const auto* earlier = reference != nullptr ? &hydraulicCollectionAt<i>(reference->network_) : nullptr;
    written = collectionImages(list, earlier, reference != nullptr ? &reference->entities_[i] : nullptr,
                               reference != nullptr && reference->distinct_[i], pieces.entities_[i],
                               pieces.distinct_[i]);
  });
  if (!written) {
    return std::nullopt;
  }
  return pieces;
}

template <class Sink>
void NetworkImagePieces::feed(Sink& sink) const {
  sink.add(QByteArrayView(root_).first(rootPrefix_));
  forEachHydraulicCollectionIndex([&](auto index) {
    constexpr std::size_t i = decltype(index)::value;
    const qsizetype skip = headerSize<HydraulicCollectionRecord<i>>();
    const QList<QByteArray>& images = entities_[i];
    const qint32 count = qToBigEndian(qint32(images.size()));
    sink.add(QByteArrayView(reinterpret_cast<const char*>(&count), sizeof(count)));
    for (const QByteArray& image : images) {
      sink.add(QByteArrayView(image).sliced(skip));
    }
  });
  sink.add(rootSuffix_);
}

bool NetworkImagePieces::sameImage(const NetworkImagePieces& other) const {
  return root_ == other.root_ && entities_ == other.entities_;
}

QByteArray NetworkImagePieces::image() const {
  ImageSink sink;
  qsizetype size = root_.size();
  for (const QList<QByteArray>& images : entities_) {
    for (const QByteArray& image : images) {
      size += image.size();
    }
  }
  sink.bytes.reserve(size);
  feed(sink);
  return std::move(sink.bytes);
}

QByteArray NetworkImagePieces::sha256() const {
  // Hashed in one piece: the stream's per-call cost over thousands of small images is more than
  // copying them together.
  return model::sha256(image());
}

}  // namespace velto::model
