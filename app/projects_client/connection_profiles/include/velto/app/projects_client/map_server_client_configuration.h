#pragma once

// How the application reaches a map server over HTTP: one record of the GUI store's collection
// "connections" (service "map-server"), beside the database profiles. A fresh copy on every read,
// or a process-wide cached copy that successful saves keep equal to the store and whose changes
// are told to observers. GUI thread; messages go to the log untranslated.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

namespace velto::app {

struct MapServerClientConfiguration {
  QString baseUrl = QStringLiteral("http://velto-map.localhost:80");  // empty: map server disabled
  QByteArray apiKey;                                                  // UTF-8; empty means none
  QByteArray deleteApiKey;                                            // UTF-8; for deletions
  QString wireGuardProfileId;                                         // empty: direct transport

  friend bool operator==(const MapServerClientConfiguration&, const MapServerClientConfiguration&) = default;
};

// The cached record, loaded on the first call.
const MapServerClientConfiguration& mapServerClientConfiguration();
// A freshly loaded record; the cache is not touched. The defaults when the store cannot be read.
MapServerClientConfiguration readMapServerClientConfiguration();
// True when the stored record equals the argument's payload afterwards (written or already
// equal). A change of the stored record replaces the cache and tells the observers.
bool saveMapServerClientConfiguration(const MapServerClientConfiguration& configuration);

// Calls `callback` after every change of the cached record for as long as `receiver` lives.
void onMapServerClientConfigurationChanged(QObject* receiver, std::function<void()> callback);
// Calls every live observer without any change, so clients reconnect.
void reconnectMapServerClients();

}  // namespace velto::app
