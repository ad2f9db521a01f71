#pragma once

// The stored-object envelope: exactly
//   {"envelope_version":1,"id":"<36>","revision":"<32>","payload":<payload>}\n
// that is 124 bytes plus the payload, written without whitespace. The payload is
// the caller's text, byte for byte; no document tree is ever built.

#include <string>

#include <velto/config/backend.h>
#include <velto/config/object_store.h>

namespace velto::config::detail {

inline constexpr std::string_view envelopeHead = "{\"envelope_version\":1,\"id\":\"";
inline constexpr std::string_view envelopeRevision = "\",\"revision\":\"";
inline constexpr std::string_view envelopePayload = "\",\"payload\":";
inline constexpr std::string_view envelopeTail = "}\n";

std::string encodeRecord(const StoredObject& object);
// Reads and verifies the entry of id; CorruptObject marks a damaged entry.
Result<StoredObject> loadRecord(const CollectionSession& collection, const ObjectId& id);
// A fresh revision: a new UUIDv7 without its hyphens.
Result<std::string> newRevision();

}  // namespace velto::config::detail
