/*
 * Turns the stored database records into an ordered list of profiles and writes an edited list
 * back as the complete set. Loading repairs or skips odd records, while saving refuses a bad list
 * outright before it takes the lock. A save matches profiles to existing records, updates or
 * creates as needed, and finally erases the own records that no profile matched, so callers must
 * pass the full list and not a selection. ensureDefaultLocalZoftaProfile works on a list the
 * caller holds and saves it itself when it changed something. The WireGuard count reads the raw
 * records of all services.
 */
#include "velto/app/projects_client/project_server_profile_storage.h"

#include "connection_records.h"
#include "velto/app/projects_client/zofta_identity.h"

#include <velto/map_server/embedded_zofta_host.h>

#include <QDebug>
#include <QDir>
#include <QJsonArray>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace velto::app {

namespace {

using connection_records::compactJson;
using connection_records::connections;
using connection_records::errorText;
using connection_records::integerValue;
using connection_records::payloadObject;
using velto::config::ObjectSnapshot;
using velto::config::StoredObject;

const QString kLocalConnection = QStringLiteral("local");
const QString kUnsupportedTransport = QStringLiteral("unsupported-transport");

// The position serves to sort the loaded records and is then dropped; a save numbers the profiles
// afresh by list index, so stored positions 5 and 9 become 0 and 1.
struct LoadedProfile {
  ProjectServerProfile profile;
  qint32 position = 0;
};

// The loader and the writer share this test, so a record that is not recognised here, such as one
// with another version number, is neither listed nor erased.
bool ownRecord(const QJsonObject& payload) {
  return integerValue(payload.value(QLatin1String("connection_version"))) == 1 &&
         payload.value(QLatin1String("service_type")).toString() == QLatin1String("zofta");
}

// Applied on loading and on saving alike; an id accepted by only one side would produce records
// that vanish on the next load.
bool validProfileId(const QString& id) {
  return id == QLatin1String("preview-local") || id == QLatin1String("preview-remote") ||
         ZoftaIdentity::isUuidV7(id);
}

QString stringValue(const QJsonObject& payload, const char* key) {
  return payload.value(QLatin1String(key)).toString();
}

bool boolValue(const QJsonObject& payload, const char* key, bool fallback) {
  const QJsonValue value = payload.value(QLatin1String(key));
  // A value of another type, such as the string "true" or the number 1, gives the fallback as
  // well.
  return value.isBool() ? value.toBool() : fallback;
}

// Only a remote profile reads its transport; a type other than "direct" without a profile id gets
// an id that names no profile, so that it fails to connect instead of going direct.
QString transportProfileId(const QJsonObject& payload) {
  const QJsonObject transport = payload.value(QLatin1String("transport")).toObject();
  const QJsonValue typeValue = transport.value(QLatin1String("type"));
  const QString type = typeValue.isString() ? typeValue.toString() : QStringLiteral("direct");
  if (type == QLatin1String("direct")) {
    return QString();
  }
  QString id;
  if (type == QLatin1String("wireguard")) {
    id = transport.value(QLatin1String("profile_id")).toString().trimmed();
  }
  return id.isEmpty() ? kUnsupportedTransport : id;
}

// Rejects nothing: unknown values are replaced by defaults, and the loader judges the identity and
// the name afterwards. Names, endpoints, paths and the repository id are trimmed, the description
// and the tags are kept as stored.
LoadedProfile readProfile(const StoredObject& object, const QJsonObject& payload) {
  LoadedProfile loaded;
  ProjectServerProfile& profile = loaded.profile;
  loaded.position = integerValue(payload.value(QLatin1String("position")));
  profile.id = QString::fromStdString(object.id.text());
  profile.repositoryId = stringValue(payload, "repository_id").trimmed();
  profile.pending = boolValue(payload, "pending", false);
  profile.name = stringValue(payload, "name").trimmed();
  profile.endpoint = stringValue(payload, "endpoint").trimmed();
  profile.description = stringValue(payload, "description");
  for (const QJsonValue& tag : payload.value(QLatin1String("tags")).toArray()) {
    if (tag.isString()) {
      profile.tags.append(tag.toString());
    }
  }
  const QString authMode = stringValue(payload, "auth_mode");
  // An unknown mode becomes "None"; likewise, below, any connection type other than "local" is
  // read as "remote".
  profile.authMode = authMode == QLatin1String("API token") || authMode == QLatin1String("User login")
                         ? authMode
                         : QStringLiteral("None");
  profile.connectionType = stringValue(payload, "connection_type") == kLocalConnection
                               ? kLocalConnection
                               : QStringLiteral("remote");
  profile.localPath = stringValue(payload, "local_path").trimmed();
  profile.visible = boolValue(payload, "visible", true);
  profile.personal = boolValue(payload, "personal", false);
  if (profile.connectionType != kLocalConnection) {
    profile.wireGuardProfileId = transportProfileId(payload);
  }
  return loaded;
}

QByteArray serializeProfile(const ProjectServerProfile& profile, int position) {
  QJsonObject transport{{QStringLiteral("type"), QStringLiteral("direct")}};
  // A local profile is written as direct whatever WireGuard id it holds. The placeholder id for an
  // unsupported transport is written as a WireGuard id, so after a save and a reload the profile
  // still does not go direct.
  if (profile.connectionType == QLatin1String("remote") && !profile.wireGuardProfileId.isEmpty()) {
    transport = QJsonObject{{QStringLiteral("type"), QStringLiteral("wireguard")},
                            {QStringLiteral("profile_id"), profile.wireGuardProfileId}};
  }
  const QJsonObject payload{
      {QStringLiteral("connection_version"), 1},
      {QStringLiteral("service_type"), QStringLiteral("zofta")},
      {QStringLiteral("position"), position},
      {QStringLiteral("repository_id"), profile.repositoryId},
      {QStringLiteral("pending"), profile.pending},
      {QStringLiteral("name"), profile.name},
      {QStringLiteral("endpoint"), profile.endpoint},
      {QStringLiteral("description"), profile.description},
      {QStringLiteral("tags"), QJsonArray::fromStringList(profile.tags)},
      {QStringLiteral("auth_mode"), profile.authMode},
      {QStringLiteral("connection_type"), profile.connectionType},
      {QStringLiteral("local_path"), profile.localPath},
      {QStringLiteral("transport"), transport},
      {QStringLiteral("visible"), profile.visible},
      {QStringLiteral("personal"), profile.personal},
  };
  return compactJson(payload);
}

// The list may be written: identities valid and distinct, at most one personal profile, and that
// one confirmed. Names are the loader's business.
bool savable(const QList<ProjectServerProfile>& profiles) {
  QSet<QString> identities;
  int personal = 0;
  for (const ProjectServerProfile& profile : profiles) {
    if (!validProfileId(profile.repositoryId) || identities.contains(profile.repositoryId)) {
      return false;
    }
    identities.insert(profile.repositoryId);
    if (profile.personal) {
      // A pending personal profile is refused at once, because its identity is not confirmed yet;
      // otherwise the second personal one is.
      if (profile.pending || ++personal > 1) {
        return false;
      }
    }
  }
  return true;
}

// The own records of a snapshot, by object id and by raw repository id (first in store order).
struct OwnRecords {
  // The pointers refer to the snapshot's objects, so the index must not outlive the snapshot. This
  // list holds the own records without exception, also those that share a repository id.
  std::vector<const StoredObject*> inOrder;
  std::map<std::string, const StoredObject*> byId;
  std::map<QString, const StoredObject*> byRepository;
};

OwnRecords indexOwnRecords(const ObjectSnapshot& snapshot) {
  OwnRecords records;
  for (const StoredObject& object : snapshot.objects) {
    const QJsonObject payload = payloadObject(object);
    if (!ownRecord(payload)) {
      continue;
    }
    records.inOrder.push_back(&object);
    records.byId.emplace(object.id.text(), &object);
    const QString repositoryId = stringValue(payload, "repository_id");
    if (!repositoryId.isEmpty()) {
      // emplace keeps the first record of a repeated repository id; later ones can be matched by
      // object id only.
      records.byRepository.emplace(repositoryId, &object);
    }
  }
  return records;
}

// Writes the list over the snapshot's own records; false after the first failed write.
bool writeProfiles(const velto::config::ObjectCollection& collection,
                   const velto::config::OwnerSession& session, const OwnRecords& records,
                   QList<ProjectServerProfile>& profiles) {
  // A record may be reused by one profile at most; without this, two profiles could overwrite the
  // same record.
  std::set<const StoredObject*> claimed;
  auto unclaimed = [&](const auto& index, const auto& key) -> const StoredObject* {
    const auto found = index.find(key);
    return found != index.end() && !claimed.count(found->second) ? found->second : nullptr;
  };
  for (qsizetype i = 0; i < profiles.size(); ++i) {
    ProjectServerProfile& profile = profiles[i];
    // The object id is tried first, so a profile whose repository id has changed keeps its record.
    // The repository id then catches a profile that carries no known object id, such as one built
    // anew for a database already stored.
    const StoredObject* reused = unclaimed(records.byId, profile.id.toStdString());
    if (reused == nullptr) {
      reused = unclaimed(records.byRepository, profile.repositoryId);
    }
    // The list index becomes the position, so moving a profile also rewrites the records whose
    // index shifted: A, B, C reordered to C, A, B updates all three.
    const QByteArray payload = serializeProfile(profile, static_cast<int>(i));
    if (reused != nullptr) {
      claimed.insert(reused);
      // Set before the comparison, so that a profile whose record needs no write still learns its
      // id.
      profile.id = QString::fromStdString(reused->id.text());
      if (reused->payload == payload.toStdString()) {
        continue;
      }
      auto updated = collection.update(session, reused->id, payload.toStdString(), reused->revision);
      if (!updated) {
        qWarning() << "Unable to update connection" << profile.id << errorText(updated.error());
        return false;
      }
      continue;
    }
    auto created = collection.create(session, payload.toStdString());
    if (!created) {
      qWarning() << "Unable to create connection" << errorText(created.error());
      return false;
    }
    // Reported at once: if a later write fails, the list already names this record, and saving it
    // again matches the record by id instead of creating another.
    profile.id = QString::fromStdString(created->id.text());
  }
  // Erasing comes last, so a failed update or create has not removed anything. Own records that
  // the loader skipped as invalid or duplicate go here too, unless a profile claimed them.
  for (const StoredObject* record : records.inOrder) {
    if (claimed.count(record)) {
      continue;
    }
    auto erased = collection.erase(session, record->id, record->revision);
    if (!erased) {
      qWarning() << "Unable to delete connection" << QString::fromStdString(record->id.text())
                 << errorText(erased.error());
      return false;
    }
  }
  return true;
}

// "Local database", or "Local database (N)" with the first N from 2 that no profile uses.
QString freeBuiltinName(const QList<ProjectServerProfile>& profiles) {
  // Compared case-folded like the loader's check for duplicate names, since a clash would make one
  // of the two records disappear on the next load. With "local database" and "Local database (2)"
  // taken, the result is "Local database (3)".
  QSet<QString> taken;
  for (const ProjectServerProfile& profile : profiles) {
    taken.insert(profile.name.toCaseFolded());
  }
  QString name = QStringLiteral("Local database");
  for (int counter = 2; taken.contains(name.toCaseFolded()); ++counter) {
    name = QStringLiteral("Local database (%1)").arg(counter);
  }
  return name;
}

ProjectServerProfile newBuiltinProfile(const QList<ProjectServerProfile>& profiles, const QString& path) {
  ProjectServerProfile profile;
  QString repositoryId;
  const QString baseUrl = velto::map_server::embeddedZoftaEndpoint(path, false, &repositoryId, nullptr);
  if (!baseUrl.isEmpty() && ZoftaIdentity::isUuidV7(repositoryId)) {
    profile.repositoryId = repositoryId;
  } else {
    // Without a usable identity from the host, a newly generated one keeps the profile valid for
    // saving. The pending flag marks it as provisional until makeBuiltinPersonal puts the reported
    // identity in its place.
    profile.repositoryId = ZoftaIdentity::newUuidV7();
    profile.pending = true;
  }
  profile.name = freeBuiltinName(profiles);
  profile.connectionType = kLocalConnection;
  profile.authMode = QStringLiteral("None");
  profile.localPath = path;
  return profile;
}

// True when the stored collection can be read completely and no record of any service is
// personal: only then may the built-in database become the personal one.
bool storeHasNoPersonalRecord() {
  const auto collection = connections(nullptr);
  if (!collection) {
    return false;
  }
  auto snapshot = collection->readAll();
  // An unreadable record might be the personal one, so it counts as a no.
  if (!snapshot || !snapshot->unreadable.empty()) {
    return false;
  }
  // Looks at the raw records, because the loader skips some and clears the personal flag on others
  // (pending ones, or a second personal one), so a loaded list does not show them all.
  return std::none_of(snapshot->objects.begin(), snapshot->objects.end(), [](const StoredObject& object) {
    return payloadObject(object).value(QLatin1String("personal")).toBool(false);
  });
}

BuiltinPersonalFallback makeBuiltinPersonal(QList<ProjectServerProfile>& profiles, qsizetype builtin) {
  // The profile is changed only after the checks below have passed; with any outcome other than
  // Applied the list is left as it was.
  ProjectServerProfile& profile = profiles[builtin];
  QString repositoryId;
  QString error;
  const QString baseUrl =
      velto::map_server::embeddedZoftaEndpoint(profile.localPath, false, &repositoryId, &error);
  if (baseUrl.isEmpty() || !ZoftaIdentity::isUuidV7(repositoryId)) {
    qWarning() << "Built-in ZOFTA unavailable as personal database:" << error;
    return BuiltinPersonalFallback::Unavailable;
  }
  // The same call with false has just succeeded, so an empty endpoint with true is taken to mean
  // that the database is configured as shared.
  if (velto::map_server::embeddedZoftaEndpoint(profile.localPath, true, &repositoryId, nullptr).isEmpty()) {
    return BuiltinPersonalFallback::SharedRepository;
  }
  // Another profile may already carry the identity the host reported. Taking it over would give
  // the list two equal identities, which savable refuses.
  for (qsizetype i = 0; i < profiles.size(); ++i) {
    if (i != builtin && profiles[i].repositoryId == repositoryId) {
      return BuiltinPersonalFallback::Unavailable;
    }
  }
  profile.repositoryId = repositoryId;
  profile.pending = false;
  profile.personal = true;
  return BuiltinPersonalFallback::Applied;
}

}  // namespace

QList<ProjectServerProfile> loadProjectServerProfiles() {
  QString error;
  const auto collection = connections(&error);
  if (!collection) {
    qWarning() << "Unable to load configured connections:" << error;
    return {};
  }
  auto snapshot = collection->readAll();
  if (!snapshot) {
    qWarning() << "Unable to load configured connections:" << errorText(snapshot.error());
    return {};
  }
  for (const auto& unreadable : snapshot->unreadable) {
    qWarning() << "Skipping unreadable connection record" << QString::fromStdString(unreadable.entryName)
               << errorText(unreadable.error);
  }
  std::vector<LoadedProfile> loaded;
  for (const StoredObject& object : snapshot->objects) {
    const QJsonObject payload = payloadObject(object);
    if (!ownRecord(payload)) {
      // Map server records are expected in this collection and have a reader of their own, so they
      // are passed over without a warning.
      if (payload.value(QLatin1String("service_type")).toString() != QLatin1String("map-server")) {
        qWarning() << "Skipping connection record of an unsupported version or service"
                   << QString::fromStdString(object.id.text());
      }
      continue;
    }
    loaded.push_back(readProfile(object, payload));
  }
  // Stable, so records with equal positions keep their store order; a missing position counts as 0
  // and sorts with the first ones.
  std::stable_sort(loaded.begin(), loaded.end(),
                   [](const LoadedProfile& a, const LoadedProfile& b) { return a.position < b.position; });

  QSet<QString> identities;
  QSet<QString> names;
  bool personalKept = false;
  QList<ProjectServerProfile> profiles;
  for (LoadedProfile& item : loaded) {
    ProjectServerProfile& profile = item.profile;
    const QString foldedName = profile.name.toCaseFolded();
    // A skipped record reserves neither its identity nor its name. For (A, "Main"), (A, "Work"),
    // (B, "work") the second is dropped as a repeated identity, and the third is kept because
    // "work" was not recorded.
    if (!validProfileId(profile.repositoryId) || profile.name.isEmpty() ||
        identities.contains(profile.repositoryId) || names.contains(foldedName)) {
      qWarning() << "Skipping invalid or duplicate connection record" << profile.id;
      continue;
    }
    if (profile.personal) {
      // The first confirmed personal profile in display order wins. A pending or later one stays
      // in the list as an ordinary profile, and a pending one does not use up the place.
      profile.personal = !profile.pending && !personalKept;
      personalKept = personalKept || profile.personal;
    }
    identities.insert(profile.repositoryId);
    names.insert(foldedName);
    profiles.append(std::move(profile));
  }
  return profiles;
}

bool saveProjectServerProfiles(QList<ProjectServerProfile>& profiles) {
  // Checked before the lock and the first write, so a refused list leaves the store untouched.
  if (!savable(profiles)) {
    return false;
  }
  // Held from the read to the last write, so no other writer's change falls in between.
  const auto locked = connection_records::lockedConnections("Unable to save configured connections:");
  if (!locked) {
    return false;
  }
  // The index points into locked->snapshot, which lives until this function returns, as does the
  // session needed for the writes.
  if (!writeProfiles(locked->collection, locked->session, indexOwnRecords(locked->snapshot), profiles)) {
    qWarning() << "Unable to save configured connections";
    return false;
  }
  return true;
}

bool saveProjectServerProfiles(const QList<ProjectServerProfile>& profiles) {
  QList<ProjectServerProfile> copy = profiles;
  // The copy is not const, so this calls the other overload and not itself.
  return saveProjectServerProfiles(copy);
}

QString defaultLocalZoftaPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/velto-standalone-zofta");
}

bool isBuiltinLocalZoftaProfile(const ProjectServerProfile& profile) {
  // Both sides are cleaned, so a stored path with a trailing slash or a "." segment still matches.
  // Only the text is compared; symbolic links are not resolved.
  return profile.connectionType == kLocalConnection &&
         QDir::cleanPath(profile.localPath) == QDir::cleanPath(defaultLocalZoftaPath());
}

bool ensureDefaultLocalZoftaProfile(QList<ProjectServerProfile>& profiles,
                                    BuiltinPersonalFallback* fallback) {
  BuiltinPersonalFallback outcome = BuiltinPersonalFallback::Unchanged;
  const QString path = QDir::cleanPath(defaultLocalZoftaPath());
  auto builtin = std::find_if(profiles.begin(), profiles.end(), isBuiltinLocalZoftaProfile);
  const bool inserted = builtin == profiles.end();
  // Kept as an index because prepending invalidates the iterator; a new profile goes to the front,
  // hence 0.
  qsizetype builtinIndex = inserted ? 0 : builtin - profiles.begin();
  if (inserted) {
    profiles.prepend(newBuiltinProfile(profiles, path));
  }
  // Taken after the insertion but before the personal flag is set, so the rollback below undoes
  // the flag and the identity yet keeps the inserted profile.
  const QList<ProjectServerProfile> before = profiles;
  const bool anyPersonal = std::any_of(profiles.begin(), profiles.end(),
                                       [](const ProjectServerProfile& profile) { return profile.personal; });
  // The store is consulted besides the list, since the list may lack a personal record that was
  // skipped on loading or added since.
  if (!anyPersonal && storeHasNoPersonalRecord()) {
    outcome = makeBuiltinPersonal(profiles, builtinIndex);
  }
  // Nothing is written when the profile was already there and did not become personal. If saving a
  // merely inserted profile fails, it stays in the caller's list and the outcome is not changed.
  if (inserted || outcome == BuiltinPersonalFallback::Applied) {
    if (!saveProjectServerProfiles(profiles)) {
      qWarning() << "Unable to persist default local ZOFTA profile";
      if (outcome == BuiltinPersonalFallback::Applied) {
        profiles = before;
        outcome = BuiltinPersonalFallback::Unavailable;
      }
    }
  }
  if (fallback != nullptr) {
    *fallback = outcome;
  }
  return true;
}

velto::config::Result<std::uint64_t> countConnectionsUsingWireGuardProfile(
    const velto::config::OwnerSession& session, const QString& profileId) {
  QString error;
  const auto collection = connections(&error);
  if (!collection) {
    return velto::config::makeError(velto::config::ErrorCode::ReferenceCheckRequired, error.toStdString());
  }
  // Reads within the session the caller already holds; lockedConnections would try to take the
  // lock a second time.
  auto snapshot = collection->readAll(session);
  if (!snapshot) {
    return std::move(snapshot).error();
  }
  // A record that cannot be read might use the profile: fail closed.
  if (!snapshot->unreadable.empty()) {
    return velto::config::makeError(
        velto::config::ErrorCode::ReferenceCheckRequired,
        "Some connection records cannot be read, so WireGuard profile usage is unknown");
  }
  std::uint64_t users = 0;
  for (const StoredObject& object : snapshot->objects) {
    const QJsonObject transport = payloadObject(object).value(QLatin1String("transport")).toObject();
    // The stored id is trimmed but the argument is compared as given, so callers pass it without
    // surrounding spaces. Service and version are not examined, which makes map server records
    // count too.
    if (transport.value(QLatin1String("type")).toString() == QLatin1String("wireguard") &&
        transport.value(QLatin1String("profile_id")).toString().trimmed() == profileId) {
      ++users;
    }
  }
  return users;
}

}  // namespace velto::app
