#pragma once

// The text forms of raw model data that requests and replies carry: model change lists, model
// key text and base64 payloads. Every failure is a `ProjectError` invalid (`requireInput`).

#include "http_support.h"

#include <velto/store/history_types.h>
#include <velto/store/model_record.h>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace velto::zofta::http::detail {

inline constexpr std::size_t kMaxListedChanges = 128;
inline constexpr qsizetype kMaxPayloadText = 8388608;

// The "changes" array of `body`, in array order. `forCommit` picks the wording of the count and
// duplicate refusals; `allowEmpty` admits an empty list.
std::vector<ModelChange> parseModelChanges(const QJsonObject& body, bool forCommit, bool allowEmpty);

// Refuses records of the kinds that only the server writes: a network's root and its membership
// chunks. Removals pass.
void refuseServerOwnedRecords(const std::vector<ModelChange>& changes);

// Canonical lower-case 8-4-4-4-12 text of any UUID version but the nil one.
ModelKey parseModelKey(std::string_view text);
std::string modelKeyString(const ModelKey& key);

// Standard base64 with "=" padding; empty for empty input.
QString encodePayload(const QByteArray& bytes);
QString encodePayload(const Bytes& bytes);
// The string member `name` of `object`, decoded strictly.
QByteArray decodePayload(const QJsonObject& object, const char* name);
// Standard base64 that re-encodes to exactly `text` (padding present, no white space); nothing
// otherwise. The empty text decodes to no bytes.
std::optional<QByteArray> strictBase64(const QString& text);

// The canonical object of one change: {"uuid", "delete": true} or {"uuid", "kind",
// "references", "payloadBase64"}.
QJsonObject modelChangeJson(const ModelChange& change);

}  // namespace velto::zofta::http::detail
