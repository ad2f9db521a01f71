// Model change lists and the key and payload texts shared by the routes.

#include "model_change_text.h"

#include <velto/store/hydraulic_network_persistence.h>

#include <QJsonArray>
#include <QJsonValue>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <set>

namespace velto::zofta::http::detail {
namespace {

// A JSON number that is an integer within 0..max.
bool integralWithin(const QJsonValue& value, double max) {
  const double number = value.toDouble();
  return std::isfinite(number) && number >= 0 && number <= max && std::floor(number) == number;
}

Bytes bytesOf(const QByteArray& bytes) {
  return Bytes(bytes.begin(), bytes.end());
}

ModelRecord parseRecord(const QJsonObject& entry) {
  const QJsonValue kind = entry.value(QLatin1String("kind"));
  requireInput(kind.isDouble(), "missing model record kind");
  requireInput(integralWithin(kind, 65535), "model record kind must be uint16");
  const QJsonValue references = entry.value(QLatin1String("references"));
  requireInput(references.isArray(), "missing model references");
  const QJsonArray referenceList = references.toArray();
  requireInput(referenceList.size() <= 65535, "too many model references");
  ModelRecord record;
  record.kind = static_cast<std::uint16_t>(kind.toDouble());
  record.references.reserve(static_cast<std::size_t>(referenceList.size()));
  for (const QJsonValue& reference : referenceList) {
    requireInput(reference.isString(), "model reference must be a UUID");
    record.references.push_back(parseModelKey(utf8(reference.toString())));
  }
  const QJsonValue payload = entry.value(QLatin1String("payloadBase64"));
  requireInput(payload.isString(), "missing model payloadBase64");
  const QString text = payload.toString();
  requireInput(text.size() <= kPayloadTextLimit, "model payloadBase64 exceeds size limit");
  const std::optional<QByteArray> bytes = strictBase64(text);
  requireInput(bytes.has_value(), "invalid model payloadBase64");
  record.payload = bytesOf(*bytes);
  return record;
}

}  // namespace

std::vector<ModelChange> parseModelChanges(const QJsonObject& body, bool forCommit, bool allowEmpty) {
  const QJsonValue member = body.value(QLatin1String("changes"));
  requireInput(member.isArray(), "missing changes array");
  const QJsonArray entries = member.toArray();
  requireInput((allowEmpty || !entries.isEmpty()) && entries.size() <= qsizetype(kMaxListedChanges),
               forCommit ? "model commit requires 1..128 changes" : "model save requires 1..128 changes");
  std::vector<ModelChange> changes;
  changes.reserve(static_cast<std::size_t>(entries.size()));
  std::set<ModelKey> seen;
  for (const QJsonValue& value : entries) {
    requireInput(value.isObject(), "model change must be an object");
    const QJsonObject entry = value.toObject();
    requireKeys(entry, {"uuid", "delete", "kind", "references", "payloadBase64"});
    ModelChange change;
    change.key = parseModelKey(requiredString(entry, "uuid"));
    requireInput(seen.insert(change.key).second,
                 forCommit ? "duplicate model UUID in commit" : "duplicate model UUID in save");
    const QJsonValue remove = entry.value(QLatin1String("delete"));
    if (remove.isBool() && remove.toBool()) {
      requireInput(entry.size() == 2, "deletion may only contain uuid and delete");
    } else {
      requireInput(remove.isUndefined(), "delete must be true or absent");
      change.record = parseRecord(entry);
    }
    changes.push_back(std::move(change));
  }
  return changes;
}

void refuseServerOwnedRecords(const std::vector<ModelChange>& changes) {
  for (const ModelChange& change : changes) {
    requireInput(!change.record || (change.record->kind != hydraulic::kNetworkRootKind &&
                                    change.record->kind != hydraulic::kMembershipChunkKind),
                 "native hydraulic manifest/chunk writes are server-owned");
  }
}

ModelKey parseModelKey(std::string_view text) {
  requireInput(text.size() == 36, "model key must be a canonical UUID");
  const QByteArray latin(text.data(), static_cast<qsizetype>(text.size()));
  const QUuid uuid = QUuid::fromString(QLatin1String(latin));
  requireInput(!uuid.isNull() && uuid.toByteArray(QUuid::WithoutBraces) == latin, "invalid model key UUID");
  const QByteArray bytes = uuid.toRfc4122();
  ModelKey key{};
  std::copy(bytes.begin(), bytes.end(), key.begin());
  return key;
}

std::optional<QByteArray> strictBase64(const QString& text) {
  const QByteArray latin = text.toLatin1();
  const QByteArray::FromBase64Result decoded =
      QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.toBase64() != latin) {
    return std::nullopt;
  }
  return decoded.decoded;
}

QJsonObject modelChangeJson(const ModelChange& change) {
  const QString key = qtext(modelKeyString(change.key));
  if (!change.record) {
    return QJsonObject{{QStringLiteral("uuid"), key}, {QStringLiteral("delete"), true}};
  }
  QJsonArray references;
  for (const ModelKey& reference : change.record->references) {
    references.append(qtext(modelKeyString(reference)));
  }
  return QJsonObject{{QStringLiteral("uuid"), key},
                     {QStringLiteral("kind"), static_cast<int>(change.record->kind)},
                     {QStringLiteral("references"), references},
                     {QStringLiteral("payloadBase64"), encodePayload(change.record->payload)}};
}

}  // namespace velto::zofta::http::detail
