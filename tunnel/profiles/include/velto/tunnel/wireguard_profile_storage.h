#pragma once

// Reading one stored WireGuard profile's configuration text and storing a new profile under a
// name made unique, both on the GUI's owner store. The error text, when given, receives the reason
// on failure and is left untouched on success.

#include <QByteArray>
#include <QString>

namespace velto::network {

// The stored configuration text byte for byte. Thread-safe: the tunnel pool reads on a worker.
bool readWireGuardProfileText(const QString& profileId, QByteArray* text, QString* error = nullptr);

// Stores the bytes unchanged as a new profile. The name is trimmed, a blank one becomes
// "WireGuard profile", and a name already taken (ignoring case) gains " (2)", " (3)", ... The
// listing, naming and storing happen under one owner lock, so two processes never pick one name.
bool importWireGuardProfile(const QString& name, const QByteArray& configuration, QString* newId = nullptr,
                            QString* error = nullptr);

}  // namespace velto::network
