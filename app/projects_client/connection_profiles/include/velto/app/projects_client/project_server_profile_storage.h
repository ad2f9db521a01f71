#pragma once

// The database connection profiles: the databases the application can open (the built-in local
// one served in-process, other local data directories, remote databases reached directly or
// through a WireGuard tunnel), kept as records of the GUI store's collection "connections" beside
// the records of other services, which every operation here leaves alone. Problems are logged as
// warnings; the calling screens turn the results into messages. GUI thread.

#include "velto/app/projects_client/project_server_profile.h"

#include <velto/config/object_store.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace velto::app {

enum class BuiltinPersonalFallback : qint32 {
  Unchanged = 0,         // a personal database exists, or the store could not tell
  Applied = 1,           // the built-in database became personal and the list was saved
  SharedRepository = 2,  // the built-in database is configured as shared
  Unavailable = 3,       // it did not start, has no UUIDv7 identity, is taken, or saving failed
};

// The stored profiles in display order, validated and de-duplicated; empty when the store cannot
// be read. Never fails.
QList<ProjectServerProfile> loadProjectServerProfiles();

// Replaces the stored set of database profiles with the list, in one locked session. Ids of
// created or matched records are written back into the list. False (nothing written) for an
// invalid or repeated identity, two personal profiles or a pending personal one, and false after
// a failed write (earlier writes stay).
bool saveProjectServerProfiles(QList<ProjectServerProfile>& profiles);
// The same on a copy; the assigned ids are not reported.
bool saveProjectServerProfiles(const QList<ProjectServerProfile>& profiles);

// Makes sure the list holds the built-in local database and, with no personal database anywhere,
// tries to make it the personal one. Always true; the outcome goes to `fallback` when given.
bool ensureDefaultLocalZoftaProfile(QList<ProjectServerProfile>& profiles,
                                    BuiltinPersonalFallback* fallback = nullptr);

// "velto-standalone-zofta" in the user's writable generic data location, not cleaned.
QString defaultLocalZoftaPath();
bool isBuiltinLocalZoftaProfile(const ProjectServerProfile& profile);

// Records of any service whose transport goes through the WireGuard profile, inside the
// caller's session. Error 17 (reference check required) when some record cannot be read, and
// when the collection was never opened in this process: opening it takes the owner lock, so a
// caller loads the profiles once before it takes the session.
velto::config::Result<std::uint64_t> countConnectionsUsingWireGuardProfile(
    const velto::config::OwnerSession& session, const QString& profileId);

}  // namespace velto::app
