#pragma once

// The input of the field merge fuzzer, shared with its seed writer: one byte choosing the entity
// type key (the eighteen keys in order, then one no key names), the entity UUID (16 bytes), the
// base, ours and theirs images (each a 32-bit big-endian length, cut to what remains, then the
// bytes), then resolution entries to the end (a name length byte, the Latin-1 name, a choice byte
// whose lowest bit picks theirs).

#include <velto/model/hydraulic_entity_types.h>
#include <velto/model/model_field_merge.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <tuple>

namespace velto::fuzz {

struct FieldMergeInput {
  quint8 type = 0;
  QUuid entity;
  QByteArray base;
  QByteArray ours;
  QByteArray theirs;
  QMap<QString, bool> resolutions;
};

// The eighteen keys in the order of the type byte.
inline const std::array<const char*, std::tuple_size_v<model::HydraulicEntityRecordTypes>>& entityTypeKeys() {
  static const auto keys = []<class... T>(std::type_identity<std::tuple<T...>>) {
    return std::array<const char*, sizeof...(T)>{model::HydraulicEntityType<T>::key...};
  }(std::type_identity<model::HydraulicEntityRecordTypes>{});
  return keys;
}

inline QString entityTypeKey(quint8 type) {
  const auto& keys = entityTypeKeys();
  const std::size_t index = type % (keys.size() + 1);
  return index < keys.size() ? QString::fromLatin1(keys[index]) : QStringLiteral("hydraulic.network");
}

inline QByteArray encodeFieldMergeInput(const FieldMergeInput& input) {
  QByteArray bytes(1, char(input.type));
  bytes.append(input.entity.toRfc4122());
  for (const QByteArray* image : {&input.base, &input.ours, &input.theirs}) {
    const quint32 size = qToBigEndian(quint32(image->size()));
    bytes.append(reinterpret_cast<const char*>(&size), 4).append(*image);
  }
  for (auto it = input.resolutions.cbegin(); it != input.resolutions.cend(); ++it) {
    const QByteArray name = it.key().toLatin1().left(255);
    bytes.append(char(name.size())).append(name).append(char(it.value() ? 1 : 0));
  }
  return bytes;
}

inline FieldMergeInput decodeFieldMergeInput(QByteArrayView bytes) {
  FieldMergeInput input;
  const auto take = [&bytes](qsizetype count) {
    const QByteArrayView taken = bytes.first(std::min(count, bytes.size()));
    bytes = bytes.sliced(taken.size());
    return taken;
  };
  const QByteArrayView type = take(1);
  input.type = type.isEmpty() ? 0 : quint8(type[0]);
  const QByteArrayView uuid = take(16);
  input.entity = uuid.size() == 16 ? QUuid::fromRfc4122(uuid) : QUuid();
  for (QByteArray* image : {&input.base, &input.ours, &input.theirs}) {
    const QByteArrayView size = take(4);
    *image =
        size.size() == 4 ? take(qsizetype(qFromBigEndian<quint32>(size.data()))).toByteArray() : QByteArray();
  }
  while (!bytes.isEmpty()) {
    const QByteArrayView name = take(quint8(take(1)[0]));
    const QByteArrayView choice = take(1);
    input.resolutions.insert(QString::fromLatin1(name), !choice.isEmpty() && (choice[0] & 1) != 0);
  }
  return input;
}

}  // namespace velto::fuzz
