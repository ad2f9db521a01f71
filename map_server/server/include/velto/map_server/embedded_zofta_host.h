#pragma once

// The embedded database host: one database service per local data directory, served over HTTP
// on the IPv4 loopback address at a port the system assigns, started on first use and kept
// until the process exits.

#include <QString>

namespace velto::map_server {

// The base URL ("http://127.0.0.1:<port>") of the database in `dataDirectory`, starting it when
// needed; a null string on failure, with the reason in `error`. A `personal` caller needs a
// private database: an unconfigured one becomes private, a shared one is refused.
// `repositoryId` receives the database's identity on success. Any thread may call.
QString embeddedZoftaEndpoint(const QString& dataDirectory, bool personal, QString* repositoryId,
                              QString* error);

// What stopped the database of `dataDirectory` from taking changes, named as its replies name it
// ("disk_full", "read_only_storage", "too_many_open_files", "io"); a null string while it takes
// changes or when this process serves no database there.
QString embeddedZoftaStopCause(const QString& dataDirectory);

// Whether a start's `error` says that another process holds the data directory: the only start
// failure that a later try can mend.
bool embeddedZoftaStartAwaitsOwner(const QString& error);

// The access credential of the embedded database serving `url` (its base URL or any URL below
// it), made afresh at each start; a null string when no database of this process serves it.
// The application's clients send it with every request to an embedded database as
// "Authorization: Bearer <credential>". Each start also writes it, with the port and base URL, as JSON to
// "loopback-access" in the data directory (mode 0600, replaced whole), for the user's own
// scripts and processes.
QString embeddedZoftaCredential(const QString& url);

// Ends every database service this process started, as the program's exit does; the next
// `embeddedZoftaEndpoint` starts each anew, as the program's next start does. For tests of a
// restart: nothing may still use a service.
void stopEmbeddedZoftaServices();
// The same for the one database service of `dataDirectory`.
void stopEmbeddedZoftaService(const QString& dataDirectory);

}  // namespace velto::map_server
