#pragma once

// Model change lists as requests carry them and as replies write them, and the strict reading of
// base64 text (model key text and payload members: payload_forms.h). Every failure is a
// `ProjectError` invalid (`requireInput`).

#include "http_support.h"
#include "payload_forms.h"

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

// The "changes" array of `body`, in array order. `forCommit` picks the wording of the count and
// duplicate refusals; `allowEmpty` admits an empty list.
std::vector<ModelChange> parseModelChanges(const QJsonObject& body, bool forCommit, bool allowEmpty);

// Refuses records of the kinds that only the server writes: a network's root and its membership
// chunks. Removals pass.
void refuseServerOwnedRecords(const std::vector<ModelChange>& changes);

// Canonical lower-case 8-4-4-4-12 text of any UUID version but the nil one.
ModelKey parseModelKey(std::string_view text);
// Standard base64 that re-encodes to exactly `text` (padding present, no white space); nothing
// otherwise. The empty text decodes to no bytes.
std::optional<QByteArray> strictBase64(const QString& text);

// The canonical object of one change: {"uuid", "delete": true} or {"uuid", "kind",
// "references", "payloadBase64"}.
QJsonObject modelChangeJson(const ModelChange& change);

}  // namespace velto::zofta::http::detail
