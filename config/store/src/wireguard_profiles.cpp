/*
 * Keeps WireGuard configurations as JSON payloads in one collection of an owner store. Input is
 * checked and encoded before a write, and what the collection returns is decoded again, so writes
 * and reads give a profile by the same path. The operations on profiles come in pairs: one works
 * in the caller's session, the other takes the store lock and runs the first under it. Deletion
 * asks a counter supplied by the caller whether the profile is in use, and has separate paths for
 * readable and corrupt profiles.
 */
#include <velto/config/wireguard_profiles.h>

#include <velto/config/json.h>
#include <velto/config/json_string.h>

#include <algorithm>
#include <optional>

namespace velto::config {
namespace {

using detail::quoteJsonString;

constexpr std::string_view collectionName = "wireguard";
// Includes the quotes, because it is compared with the raw JSON text of the member and not with an
// unquoted string.
constexpr std::string_view profileType = "\"wireguard-profile\"";
constexpr std::size_t maxNameBytes = 256;
constexpr std::size_t maxDescriptionBytes = 4096;
constexpr std::size_t maxConfigurationBytes = 2097152;

Error invalidInput(std::string_view message) {
  return makeError(ErrorCode::InvalidInput, message);
}
Error corrupt(std::string_view message) {
  return makeError(ErrorCode::CorruptObject, message);
}

// True for empty text as well. A line feed is not in the set, but validInput refuses it in a name
// anyway.
bool isBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\r' || c == ' '; });
}

// Tests for any single one of the given bytes, not for the sequence.
bool contains(std::string_view text, std::string_view bytes) {
  return text.find_first_of(bytes) != std::string_view::npos;
}

Result<bool> validInput(const WireGuardProfileInput& input) {
  const std::string_view name = input.name;
  // Sizes are counted in bytes, so 256 is reached sooner with characters that need several bytes
  // in UTF-8. The explicit length 3 is needed because the NUL would otherwise end the literal.
  if (name.empty() || isBlank(name) || name.size() > maxNameBytes ||
      contains(name, std::string_view("\n\r\0", 3))) {
    return invalidInput("Invalid profile name or description");
  }
  if (input.description.size() > maxDescriptionBytes ||
      contains(input.description, std::string_view("\0", 1))) {
    return invalidInput("Invalid profile name or description");
  }
  // This object is built only to be checked: the JSON validator sees the strings in the same
  // quoted form in which encodeProfile will store them.
  const std::string metadata = "{\"name\":" + quoteJsonString(input.name) +
                               ",\"description\":" + quoteJsonString(input.description) + "}";
  if (!validateJsonObject(metadata)) {
    return invalidInput("Profile metadata must be valid UTF-8");
  }
  if (input.configuration.empty() || input.configuration.size() > maxConfigurationBytes) {
    return invalidInput("WireGuard configuration is empty or exceeds the 2 MiB size limit");
  }
  if (contains(input.configuration, std::string_view("\0", 1)) ||
      !validateJsonObject("{\"text\":" + quoteJsonString(input.configuration) + "}")) {
    return invalidInput("WireGuard configuration must be valid UTF-8 text without NUL");
  }
  return true;
}

// Expects input that has passed validInput. The members stand in the order of profileKeys, and the
// version is a bare number, as decodeProfile compares it with the text 1.
std::string encodeProfile(const WireGuardProfileInput& input) {
  return "{\"type\":" + std::string(profileType) +
         ",\"profile_version\":1,\"name\":" + quoteJsonString(input.name) +
         ",\"description\":" + quoteJsonString(input.description) +
         ",\"configuration\":" + quoteJsonString(input.configuration) + "}";
}

// The payload's five members, each at most once, in this order.
constexpr std::array<std::string_view, 5> profileKeys{"type", "profile_version", "name", "description",
                                                      "configuration"};
// The values index the result of namedMembers, so they must follow the order of profileKeys: Type
// is 0 and Configuration is 4. A change to one needs the same change to the other.
enum ProfileField { Type, Version, Name, Description, Configuration };

// A missing member and one that is not a valid JSON string lead to the same CorruptObject error.
Result<std::string> unquoted(const std::optional<std::string_view>& raw) {
  if (!raw) {
    return corrupt("WireGuard profile has invalid string fields");
  }
  auto text = detail::unquoteJsonString(*raw);
  if (!text) {
    return corrupt("WireGuard profile has invalid string fields");
  }
  return text;
}

Result<WireGuardProfile> decodeProfile(const StoredObject& object) {
  auto parsed = detail::parseJsonObject(object.payload);
  if (!parsed) {
    return corrupt("WireGuard profile JSON is invalid");
  }
  const auto members = detail::namedMembers(parsed.value(), profileKeys);
  if (!members) {
    return corrupt("WireGuard profile fields are invalid or duplicated");
  }
  // The type is tested before the version, so a foreign object is called corrupt and not an
  // unsupported profile. An absent type compares unequal too.
  if ((*members)[Type] != profileType) {
    return corrupt("Object is not a WireGuard profile");
  }
  // Compares raw text, so 2, "1" in quotes and an absent version all give UnsupportedVersion. That
  // code keeps eraseUnreadable from deleting the object.
  if ((*members)[Version] != "1") {
    return makeError(ErrorCode::UnsupportedVersion, "Unsupported WireGuard profile version");
  }
  auto name = unquoted((*members)[Name]);
  auto description = unquoted((*members)[Description]);
  auto configuration = unquoted((*members)[Configuration]);
  if (!name || !description || !configuration) {
    return corrupt("WireGuard profile has invalid string fields");
  }
  return WireGuardProfile{object.id, object.revision, std::move(name).value(), std::move(description).value(),
                          std::move(configuration).value()};
}

// Succeeds only if the counter ran and found no user. A missing counter refuses the deletion
// instead of counting as zero, and an error from the counter is passed on.
Result<bool> checkedReferences(const OwnerSession& session, const ObjectId& id,
                               const WireGuardReferenceCounter& counter) {
  if (!counter) {
    return makeError(ErrorCode::ReferenceCheckRequired,
                     "WireGuard profile deletion requires a configured-service reference check");
  }
  // The counter gets the caller's session, so it can look up references without taking the lock a
  // second time.
  auto users = counter(session, id);
  if (!users) {
    return std::move(users).error();
  }
  if (users.value() != 0) {
    return makeError(ErrorCode::InUse, "WireGuard profile is used by configured services");
  }
  return true;
}

// Shared last step of reading, creating and updating: passes on a storage error, decodes the
// object and lets project pick the part to return. T follows from the function given, for example
// std::string with configurationOf.
template <typename T>
Result<T> decodedOr(Result<StoredObject> stored, T (*project)(WireGuardProfile&&)) {
  if (!stored) {
    return std::move(stored).error();
  }
  auto profile = decodeProfile(stored.value());
  if (!profile) {
    return std::move(profile).error();
  }
  return project(std::move(profile).value());
}

WireGuardProfile wholeProfile(WireGuardProfile&& profile) {
  return std::move(profile);
}
// Moves the text out of the profile, which saves a copy of up to 2 MiB.
std::string configurationOf(WireGuardProfile&& profile) {
  return std::move(profile.configuration);
}

}  // namespace

Result<WireGuardProfiles> WireGuardProfiles::open(const OwnerStore& store) {
  auto collection = store.collection(collectionName);
  if (!collection) {
    return std::move(collection).error();
  }
  return WireGuardProfiles(std::move(collection).value());
}

// Runs work inside a session of its own. The session lives until work has returned its result, so
// a read and the write that depends on it share one lock. Code that already has a session should
// call the overload that takes it.
template <typename Work>
auto WireGuardProfiles::withLock(Work&& work) const -> decltype(work(std::declval<const OwnerSession&>())) {
  auto session = collection_.store().lock();
  if (!session) {
    return std::move(session).error();
  }
  return work(session.value());
}

Result<WireGuardProfile> WireGuardProfiles::read(const OwnerSession& session, const ObjectId& id) const {
  return decodedOr(collection_.read(session, id), &wholeProfile);
}

Result<WireGuardProfile> WireGuardProfiles::read(const ObjectId& id) const {
  return withLock([&](const OwnerSession& session) { return read(session, id); });
}

Result<std::string> WireGuardProfiles::exportText(const OwnerSession& session, const ObjectId& id) const {
  return decodedOr(collection_.read(session, id), &configurationOf);
}

Result<std::string> WireGuardProfiles::exportText(const ObjectId& id) const {
  return withLock([&](const OwnerSession& session) { return exportText(session, id); });
}

Result<WireGuardProfile> WireGuardProfiles::importText(const OwnerSession& session,
                                                       const WireGuardProfileInput& input) const {
  // Checked before the collection is touched, so refused input leaves no trace in the store.
  if (auto valid = validInput(input); !valid) {
    return std::move(valid).error();
  }
  // The new ID and revision come from the stored object that create returns.
  return decodedOr(collection_.create(session, encodeProfile(input)), &wholeProfile);
}

Result<WireGuardProfile> WireGuardProfiles::importText(const WireGuardProfileInput& input) const {
  return withLock([&](const OwnerSession& session) { return importText(session, input); });
}

Result<WireGuardProfile> WireGuardProfiles::update(const OwnerSession& session, const ObjectId& id,
                                                   std::string_view expectedRevision,
                                                   const WireGuardProfileInput& input) const {
  if (auto valid = validInput(input); !valid) {
    return std::move(valid).error();
  }
  // The old profile must be decodable before it is replaced. An object of another type or with an
  // unsupported version gives its error here and is not overwritten. The value read is not used
  // further.
  if (auto current = read(session, id); !current) {
    return std::move(current).error();
  }
  return decodedOr(collection_.update(session, id, encodeProfile(input), expectedRevision), &wholeProfile);
}

Result<WireGuardProfile> WireGuardProfiles::update(const ObjectId& id, std::string_view expectedRevision,
                                                   const WireGuardProfileInput& input) const {
  return withLock([&](const OwnerSession& session) { return update(session, id, expectedRevision, input); });
}

Result<bool> WireGuardProfiles::erase(const OwnerSession& session, const ObjectId& id,
                                      std::string_view expectedRevision,
                                      const WireGuardReferenceCounter& counter) const {
  auto current = read(session, id);
  if (!current) {
    return std::move(current).error();
  }
  // Comes before the reference check, so an outdated request gets Conflict even if the profile is
  // also in use, and the counter is not run for it.
  if (current->revision != expectedRevision) {
    return makeError(ErrorCode::Conflict, "WireGuard profile changed since it was read");
  }
  if (auto checked = checkedReferences(session, id, counter); !checked) {
    return checked;
  }
  // The revision is handed on, so the collection gets the same condition that was tested above.
  return collection_.erase(session, id, expectedRevision);
}

Result<bool> WireGuardProfiles::erase(const ObjectId& id, std::string_view expectedRevision,
                                      const WireGuardReferenceCounter& counter) const {
  return withLock([&](const OwnerSession& session) { return erase(session, id, expectedRevision, counter); });
}

// Deletes a profile that cannot be read and for which the caller therefore has no revision. A
// readable profile is refused with Conflict, so this is no way around the revision check of erase.
Result<bool> WireGuardProfiles::eraseUnreadable(const OwnerSession& session, const ObjectId& id,
                                                const WireGuardReferenceCounter& counter) const {
  auto stored = collection_.read(session, id);
  if (!stored) {
    // Only corruption opens this path; for other errors, such as a missing object, nothing is
    // deleted.
    if (stored.error().code != ErrorCode::CorruptObject) {
      return std::move(stored).error();
    }
    if (auto checked = checkedReferences(session, id, counter); !checked) {
      return checked;
    }
    return collection_.eraseCorrupt(session, id);
  }
  // The stored object itself could be read, so what remains to be judged is its payload.
  auto profile = decodeProfile(stored.value());
  if (profile) {
    return makeError(ErrorCode::Conflict, "WireGuard profile is readable; erase it with its revision");
  }
  if (profile.error().code != ErrorCode::CorruptObject) {
    return std::move(profile).error();  // a newer profile version stays in place
  }
  if (auto checked = checkedReferences(session, id, counter); !checked) {
    return checked;
  }
  // The payload is corrupt but the object has a revision, so the ordinary erase is used with the
  // revision just read.
  return collection_.erase(session, id, stored->revision);
}

Result<bool> WireGuardProfiles::eraseUnreadable(const ObjectId& id,
                                                const WireGuardReferenceCounter& counter) const {
  return withLock([&](const OwnerSession& session) { return eraseUnreadable(session, id, counter); });
}

// One bad object does not make the listing fail: it is reported among the unreadable ones while
// the rest are listed. The summaries leave out the configuration text, which exportText returns.
Result<WireGuardProfileListing> WireGuardProfiles::list(const OwnerSession& session) const {
  auto snapshot = collection_.readAll(session);
  if (!snapshot) {
    return std::move(snapshot).error();
  }
  WireGuardProfileListing listing;
  listing.unreadable = std::move(snapshot->unreadable);
  for (const StoredObject& object : snapshot->objects) {
    auto profile = decodeProfile(object);
    if (!profile) {
      // The entry name is rebuilt from the ID, so that it sorts together with the names the
      // collection reported.
      listing.unreadable.push_back(
          UnreadableObject{object.id.text() + ".json", object.id, std::move(profile).error()});
      continue;
    }
    listing.profiles.push_back(WireGuardProfileSummary{object.id, object.revision, std::move(profile->name),
                                                       std::move(profile->description)});
  }
  // The list joins two sources, entries the collection could not read and payloads that did not
  // decode. Sorting by name gives one order for both.
  std::sort(listing.unreadable.begin(), listing.unreadable.end(),
            [](const UnreadableObject& a, const UnreadableObject& b) { return a.entryName < b.entryName; });
  return listing;
}

Result<WireGuardProfileListing> WireGuardProfiles::list() const {
  return withLock([&](const OwnerSession& session) { return list(session); });
}

}  // namespace velto::config
