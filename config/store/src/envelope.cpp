/*
 * Turns a stored object into one JSON record and back, and makes the revisions such records carry.
 * Encoding joins fixed envelope pieces around the id, revision and payload. Loading reads an entry
 * through the collection session, then checks syntax, member names, version, identity and payload
 * kind in that order, stopping at the first failure. The kind of error matters to callers:
 * CorruptObject marks an entry as damaged, while a read failure, TooLarge or UnsupportedVersion is
 * kept distinct from damage.
 */
#include "envelope.h"

#include <velto/config/json.h>

#include <optional>

namespace velto::config::detail {
namespace {

Error corrupt(std::string_view message) {
  return makeError(ErrorCode::CorruptObject, message);
}

bool isLowerHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool allDigits(std::string_view text) {
  if (text.empty()) {
    return false;
  }
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

// The envelope's four members, each at most once, in this order.
constexpr std::array<std::string_view, 4> envelopeKeys{"envelope_version", "id", "revision", "payload"};
enum EnvelopeField { Version, Id, Revision, Payload };
using EnvelopeFields = std::array<std::optional<std::string_view>, 4>;

Result<EnvelopeFields> envelopeFields(const std::vector<JsonMember>& members) {
  const auto fields = namedMembers(members, envelopeKeys);
  if (!fields) {
    return corrupt("Stored object has invalid or duplicate fields");
  }
  const EnvelopeFields& f = *fields;
  if (!f[Version] || !f[Id] || !f[Revision] || !f[Payload] || f[Id]->size() < 2 || f[Revision]->size() < 2) {
    return corrupt("Stored object is missing required fields");
  }
  return f;
}

// Compares the raw JSON text, so 1 passes, 2 gives UnsupportedVersion, and 1.0, -1 or a quoted "1"
// gives CorruptObject.
Result<bool> checkVersion(std::string_view version) {
  if (version == "1") {
    return true;
  }
  if (allDigits(version)) {
    unsigned long long value = 0;
    bool fits = true;
    for (const char c : version) {
      value = value * 10 + static_cast<unsigned long long>(c - '0');
      // The limit is the largest 32-bit unsigned number; 4294967296 therefore counts as corrupt.
      // Stopping here also keeps the 64-bit value from overflowing on a long run of digits.
      if (value > 4294967295ULL) {
        fits = false;
        break;
      }
    }
    if (fits) {
      return makeError(ErrorCode::UnsupportedVersion, "Stored object uses an unsupported schema version");
    }
  }
  return corrupt("Stored object has an invalid schema version");
}

bool isQuoted(std::string_view raw) {
  return raw.size() >= 2 && raw.front() == '"' && raw.back() == '"';
}

// 34 bytes are 32 digits and two quotes. The quotes themselves are not looked at, so isQuoted must
// have passed first.
bool validRevisionText(std::string_view raw) {
  if (raw.size() != 34) {
    return false;
  }
  for (const char c : raw.substr(1, 32)) {
    if (!isLowerHex(c)) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string encodeRecord(const StoredObject& object) {
  std::string record;
  record.reserve(object.payload.size() + 160);
  record += envelopeHead;
  record += object.id.text();
  record += envelopeRevision;
  record += object.revision;
  record += envelopePayload;
  // The payload goes in as raw JSON, neither escaped nor checked, so it must already be a valid
  // object.
  record += object.payload;
  record += envelopeTail;
  return record;
}

Result<StoredObject> loadRecord(const CollectionSession& collection, const ObjectId& id) {
  auto bytes = collection.readEntry(id);
  if (!bytes) {
    return std::move(bytes).error();
  }
  // The payload object is itself a member value here, one level deeper than
  // when it was validated on its own.
  auto members = parseJsonObject(bytes.value(), maxJsonDepth + 1);
  if (!members) {
    if (members.error().code == ErrorCode::TooLarge) {
      return std::move(members).error();
    }
    return corrupt("Stored object is not valid JSON");
  }
  auto fields = envelopeFields(members.value());
  if (!fields) {
    return std::move(fields).error();
  }
  // Checked before the identity, so a record of another version with the same four members is
  // reported as unsupported even if its id or revision has another form.
  auto version = checkVersion(*(*fields)[Version]);
  if (!version) {
    // Copied, not moved: GCC 12 at -O2 misreads the move of the error out of a Result<bool>
    // (-Wstringop-overread) on this error path.
    return version.error();
  }
  const std::string_view rawId = *(*fields)[Id];
  const std::string_view rawRevision = *(*fields)[Revision];
  if (!isQuoted(rawId) || !isQuoted(rawRevision)) {
    return corrupt("Stored object identity fields are not strings");
  }
  auto storedId = ObjectId::parse(rawId.substr(1, rawId.size() - 2));
  // An intact record stored under another object's id is refused too.
  if (!storedId || storedId.value() != id || !validRevisionText(rawRevision)) {
    return corrupt("Stored object identity or revision is invalid");
  }
  const std::string_view payload = *(*fields)[Payload];
  // The parser has already accepted the value, so it is not empty and its first byte settles its
  // type.
  if (payload.front() != '{') {
    return corrupt("Stored object payload must be a JSON object");
  }
  return StoredObject{id, std::string(rawRevision.substr(1, 32)), std::string(payload)};
}

// Drops the four hyphens of a fresh 36-character identifier, which leaves the 32 lower-case
// hexadecimal digits that validRevisionText demands.
Result<std::string> newRevision() {
  auto id = ObjectId::generate();
  if (!id) {
    return std::move(id).error();
  }
  std::string revision;
  revision.reserve(32);
  for (const char c : id->text()) {
    if (c != '-') {
      revision.push_back(c);
    }
  }
  return revision;
}

}  // namespace velto::config::detail
