#pragma once

// Which stored map cascade upstreams reach their map server through which WireGuard profile, read
// straight from the stored cascade of the owner "standalone-map": every stored upstream that names
// a profile, whether or not its tunnel runs and whatever the settings holder makes of the cascade.
// The WireGuard settings page lists them under their profile and counts them before it deletes
// one. GUI thread; each call opens and closes its own handle on the store.

#include <QList>
#include <QString>

namespace velto::map_server {

struct MapUpstreamWireGuardReference {
  QString name;       // as stored
  QString url;        // fully encoded
  QString profileId;  // as stored, never empty
};

// Replaces *references with the stored upstreams that name a profile, in stored order, and returns
// true. Returns false with an empty list and the store's message (or "MAP cascade settings
// unavailable" when it gave none) when the store cannot be opened or its cascade cannot be read.
bool readMapUpstreamWireGuardReferences(QList<MapUpstreamWireGuardReference>* references,
                                        QString* error = nullptr);

}  // namespace velto::map_server
