/*
 * Opens the standalone settings store, reads the cascade and lists the upstreams whose profile id
 * is not empty; the list is cleared first and filled only after a successful read, so a failure
 * leaves it empty.
 */
#include "velto/map_server/map_upstream_wireguard_references.h"

#include <velto/map_server/settings_repository.h>

#include <QUrl>

namespace velto::map_server {

bool readMapUpstreamWireGuardReferences(QList<MapUpstreamWireGuardReference>* references, QString* error) {
  references->clear();
  QString failure;
  MapCascadeConfig cascade;
  bool read = false;
  {
    // The handle goes before the answer in every case.
    const std::unique_ptr<SettingsRepository> repository =
        SettingsRepository::openStandaloneForCurrentUser(&failure);
    // Opening and reading share one failure string, and a null repository short-circuits the read,
    // so the message comes from the step that failed.
    read = repository != nullptr && repository->readCascade(&cascade, nullptr, &failure);
  }
  if (!read) {
    if (error != nullptr) {
      *error = failure.isEmpty() ? QStringLiteral("MAP cascade settings unavailable") : failure;
    }
    return false;
  }
  for (const MapCascadeUpstream& upstream : cascade.upstreams) {
    if (!upstream.wireGuardProfileId.isEmpty()) {
      references->append(
          {upstream.name, upstream.url.toString(QUrl::FullyEncoded), upstream.wireGuardProfileId});
    }
  }
  return true;
}

}  // namespace velto::map_server
