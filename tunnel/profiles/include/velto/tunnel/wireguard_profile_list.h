#pragma once

// The WireGuard profiles of the GUI's owner store (collection "wireguard"), as the screens that
// offer a profile list them. Every function takes an optional error text that receives the reason
// on failure and is left untouched on success.

#include <velto/config/wireguard_profiles.h>

#include <QList>
#include <QString>

namespace velto::network {

struct WireGuardProfileEntry {
  QString id;    // the profile's object id
  QString name;  // its display name
};

// The process's accessor of the GUI store's collection "wireguard", opened on first success and
// kept until exit; null on failure. Thread-safe.
const velto::config::WireGuardProfiles* guiWireGuardProfiles(QString* error = nullptr);

// Every readable profile, sorted by name ignoring case, then by id; empty on failure. Unreadable
// entries are left out.
QList<WireGuardProfileEntry> listWireGuardProfiles(QString* error = nullptr);

}  // namespace velto::network
