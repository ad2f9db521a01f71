#pragma once

// The typed collection "wireguard" of an owner store: WireGuard tunnel profiles
// (a name, a description and the text of a WireGuard configuration file). The
// configuration text holds the tunnel's private key; it is stored unchanged in
// the payload and is protected by the store's user-only files (0600 in 0700
// directories). Nothing here logs, and no error message ever carries a
// profile's texts.
//
// Every operation exists inside a held OwnerSession of the same store and in a
// form that takes the owner lock itself for the duration of the call.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <velto/config/object_store.h>

namespace velto::config {

struct WireGuardProfileInput {
  std::string name;           // UTF-8, 1 to 256 bytes, not blank, no line break or NUL
  std::string description;    // UTF-8, at most 4096 bytes, no NUL; may be empty
  std::string configuration;  // UTF-8, 1 byte to 2 MiB, no NUL
};

struct WireGuardProfile {
  ObjectId id;
  std::string revision;
  std::string name;
  std::string description;
  std::string configuration;
};

// A profile without its configuration text.
struct WireGuardProfileSummary {
  ObjectId id;
  std::string revision;
  std::string name;
  std::string description;
};

struct WireGuardProfileListing {
  std::vector<WireGuardProfileSummary> profiles;  // ascending identifier
  std::vector<UnreadableObject> unreadable;       // ascending entry name
};

// Counts the configured services that use a profile; supplied by the caller of
// a deletion. May be empty, which refuses the deletion.
using WireGuardReferenceCounter = std::function<Result<std::uint64_t>(const OwnerSession&, const ObjectId&)>;

class WireGuardProfiles {
public:
  // The collection "wireguard" of the store (created in a read-write store).
  static Result<WireGuardProfiles> open(const OwnerStore& store);

  Result<WireGuardProfile> read(const OwnerSession& session, const ObjectId& id) const;
  Result<WireGuardProfile> read(const ObjectId& id) const;

  // The configuration text, byte for byte as imported.
  Result<std::string> exportText(const OwnerSession& session, const ObjectId& id) const;
  Result<std::string> exportText(const ObjectId& id) const;

  // A new profile; names need not be unique.
  Result<WireGuardProfile> importText(const OwnerSession& session, const WireGuardProfileInput& input) const;
  Result<WireGuardProfile> importText(const WireGuardProfileInput& input) const;

  // Never overwrites a profile that cannot be decoded.
  Result<WireGuardProfile> update(const OwnerSession& session, const ObjectId& id,
                                  std::string_view expectedRevision,
                                  const WireGuardProfileInput& input) const;
  Result<WireGuardProfile> update(const ObjectId& id, std::string_view expectedRevision,
                                  const WireGuardProfileInput& input) const;

  // Refused with InUse while the counter reports users.
  Result<bool> erase(const OwnerSession& session, const ObjectId& id, std::string_view expectedRevision,
                     const WireGuardReferenceCounter& counter) const;
  Result<bool> erase(const ObjectId& id, std::string_view expectedRevision,
                     const WireGuardReferenceCounter& counter) const;

  // Removes an entry that cannot be read or decoded because it is damaged;
  // profiles of a newer version stay.
  Result<bool> eraseUnreadable(const OwnerSession& session, const ObjectId& id,
                               const WireGuardReferenceCounter& counter) const;
  Result<bool> eraseUnreadable(const ObjectId& id, const WireGuardReferenceCounter& counter) const;

  Result<WireGuardProfileListing> list(const OwnerSession& session) const;
  Result<WireGuardProfileListing> list() const;

private:
  explicit WireGuardProfiles(ObjectCollection collection) : collection_(std::move(collection)) {}

  template <typename Work>
  auto withLock(Work&& work) const -> decltype(work(std::declval<const OwnerSession&>()));

  ObjectCollection collection_;
};

}  // namespace velto::config
