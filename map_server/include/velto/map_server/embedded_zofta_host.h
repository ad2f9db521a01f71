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

}  // namespace velto::map_server
