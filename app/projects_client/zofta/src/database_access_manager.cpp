/*
 * Puts a bearer credential on outgoing requests when the embedded database host has one for their
 * URL; requests without one pass through as they came.
 */
#include <velto/app/projects_client/database_access_manager.h>

#include <velto/map_server/embedded_zofta_host.h>

namespace velto::app {

QNetworkRequest DatabaseAccessManager::authorized(const QNetworkRequest& request) {
  // An Authorization header the caller set itself is kept, without asking for a credential.
  if (request.hasRawHeader("Authorization")) {
    return request;
  }
  const QString credential = map_server::embeddedZoftaCredential(request.url().toString());
  if (credential.isEmpty()) {
    return request;
  }
  QNetworkRequest copy = request;
  copy.setRawHeader("Authorization", "Bearer " + credential.toLatin1());
  return copy;
}

QNetworkReply* DatabaseAccessManager::createRequest(Operation operation, const QNetworkRequest& request,
                                                    QIODevice* outgoingData) {
  return QNetworkAccessManager::createRequest(operation, authorized(request), outgoingData);
}

}  // namespace velto::app
