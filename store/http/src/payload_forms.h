#pragma once

// The text forms of model keys and binary payloads, and the working-copy object, shared by the
// draft and network routes.

#include "http_support.h"

#include <velto/store/working_copy.h>

#include <QByteArray>

namespace velto::zofta::http::detail {

inline constexpr qsizetype kPayloadTextLimit = 8388608;

// 36 characters, lower-case hexadecimal in the 8-4-4-4-12 grouping; any version.
std::string modelKeyString(const ModelKey& key);
// Standard base64 with padding; empty for empty bytes.
QString encodePayload(const QByteArray& bytes);
QString encodePayload(const Bytes& bytes);
// The base64 member `name` of `object`, decoded strictly: only the canonical text of its bytes
// (standard alphabet, "=" padding, no white space, zero trailing bits) is accepted.
QByteArray decodePayload(const QJsonObject& object, const char* name);

// Sends `body` with "payloadBase64" added: the base64 of `payload`, spliced into the serialised
// object, since a JSON value of megabytes costs more to build than to send.
void sendWithPayload(httplib::Response& response, QJsonObject body, const QByteArray& payload,
                     int status = 200);

// The working-copy object; `detailed` adds the saved changes and the journal's events.
QJsonObject workingCopyJson(const WorkingCopyInfo& info, bool detailed);

}  // namespace velto::zofta::http::detail
