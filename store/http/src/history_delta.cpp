// The history delta writer.

#include "history_delta.h"

#include "network_forms.h"
#include "payload_forms.h"

#include <velto/model/model_codec.h>
#include <velto/model/sha256.h>

#include <QHash>
#include <QList>

namespace velto::zofta::http::detail {
namespace {

QJsonValue imageValue(const std::optional<QByteArray>& image) {
  return image ? QJsonValue(encodePayload(*image)) : QJsonValue(QJsonValue::Null);
}

template <class T>
void collectionDelta(const QList<T>& source, const QList<T>& destination, QJsonArray& edits,
                     QJsonArray& moves) {
  const QString type = model::ModelCodec<T>::typeName();
  QHash<QUuid, QByteArray> sourceImages;
  QHash<QUuid, QByteArray> destinationImages;
  QList<QUuid> working;
  QList<QUuid> order;
  sourceImages.reserve(source.size());
  destinationImages.reserve(destination.size());
  for (const T& entity : source) {
    requireInput(!entity.uuid.isNull() && !sourceImages.contains(entity.uuid),
                 "duplicate History source entity UUID");
    QByteArray image = model::ModelCodec<T>::encode(entity);
    requireInput(!image.isEmpty(), "invalid History source entity image");
    sourceImages.insert(entity.uuid, std::move(image));
    working.append(entity.uuid);
  }
  for (const T& entity : destination) {
    requireInput(!entity.uuid.isNull() && !destinationImages.contains(entity.uuid),
                 "duplicate History destination entity UUID");
    QByteArray image = model::ModelCodec<T>::encode(entity);
    requireInput(!image.isEmpty(), "invalid History destination entity image");
    destinationImages.insert(entity.uuid, std::move(image));
    order.append(entity.uuid);
  }
  for (const QUuid& uuid : working) {
    const QByteArray& before = sourceImages[uuid];
    const auto after = destinationImages.constFind(uuid);
    if (after == destinationImages.constEnd()) {
      edits.append(historyImageChange(type, uuid, before, std::nullopt));
    } else if (*after != before) {
      edits.append(historyImageChange(type, uuid, before, *after));
    }
  }
  for (const QUuid& uuid : order) {
    if (!sourceImages.contains(uuid)) {
      edits.append(historyImageChange(type, uuid, std::nullopt, destinationImages[uuid]));
      working.append(uuid);
    }
  }
  for (qsizetype i = working.size() - 1; i >= 0; --i) {
    if (!destinationImages.contains(working[i])) {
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

QByteArray rootImage(const model::NetworkHydraulic& network) {
  model::NetworkHydraulic root = network;
  model::clearHydraulicRootCollections(root);
  return model::ModelCodec<model::NetworkHydraulic>::encode(root);
}

}  // namespace

QJsonObject historyImageChange(const QString& type, const QUuid& id, const std::optional<QByteArray>& before,
                               const std::optional<QByteArray>& after) {
  return {{QStringLiteral("type"), type},
          {QStringLiteral("id"), uuidText(id)},
          {QStringLiteral("beforeBase64"), imageValue(before)},
          {QStringLiteral("afterBase64"), imageValue(after)}};
}

std::string historyNetworkDigest(const model::NetworkHydraulic& network) {
  const QByteArray image = model::ModelCodec<model::NetworkHydraulic>::encode(network);
  requireInput(!image.isEmpty(), "noncanonical History network state");
  return model::sha256(image).toHex().toStdString();
}

QJsonObject verifiedHistoryNetworkDelta(const model::NetworkHydraulic& source,
                                        const model::NetworkHydraulic& destination) {
  requireInput(!source.uuid.isNull() && source.uuid == destination.uuid,
               "History network identity changed during navigation");
  const QByteArray sourceRoot = rootImage(source);
  const QByteArray destinationRoot = rootImage(destination);
  requireInput(!sourceRoot.isEmpty() && !destinationRoot.isEmpty(),
               "History network metadata is not canonical");
  QJsonArray edits;
  QJsonArray moves;
  if (sourceRoot != destinationRoot) {
    edits.append(historyImageChange(QString::fromLatin1(model::kNetworkHydraulicRootEntityType), source.uuid,
                                    sourceRoot, destinationRoot));
  }
  hydraulic::forEachCollection([&](auto index) {
    constexpr std::size_t i = decltype(index)::value;
    collectionDelta(hydraulic::collectionAt<i>(source), hydraulic::collectionAt<i>(destination), edits,
                    moves);
  });
  const std::string from = historyNetworkDigest(source);
  const std::string to = historyNetworkDigest(destination);
  return {{QStringLiteral("version"), 1},
          {QStringLiteral("networkId"), uuidText(source.uuid)},
          {QStringLiteral("fromSha256"), qtext(from)},
          {QStringLiteral("toSha256"), qtext(to)},
          {QStringLiteral("edits"), edits},
          {QStringLiteral("moves"), moves}};
}

}  // namespace velto::zofta::http::detail
