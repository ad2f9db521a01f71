#pragma once

#include <QString>

#include <velto/config/object_store.h>

// The GUI's owner store (owner "gui"), opened once per process in the folder
// velto/gui of the writable generic configuration location (the XDG config
// home). Every GUI component that keeps stored objects shares it: the grouped
// preferences, the unit profiles, the connection profiles and the WireGuard
// profiles.
//
// Returns null when the store cannot be opened; the error text is then written
// to *error when error is not null (it is left untouched on success), and a
// warning is logged. A failure is not remembered: the next call tries again.
// The pointer stays valid until the process exits. Thread-safe.
velto::config::OwnerStore* guiConfigStore(QString* error = nullptr);

// Makes store the GUI's owner store of the process in place of the one on disk,
// e.g. a store on the in-memory backend in tests. Not owned: it must outlive
// every use. Null goes back to the store on disk. Callers that cache stored
// values (velto::config::GuiPreferences) must reload them.
void setGuiConfigStore(velto::config::OwnerStore* store);

// The folder of the GUI's owner store, with native separators, for messages
// that tell the user where settings live. Does not open the store.
QString guiConfigStoreLocation();
