/*
 * Checks a personal database's profile: first the form of its endpoint, then its repository id;
 * the first failure gives the message.
 */
#include "velto/app/projects_client/personal_repository_storage.h"

#include "velto/app/projects_client/zofta_identity.h"
#include "zofta_rest_support.h"

#include <QUrl>

namespace velto::app {

namespace {

bool endpointAcceptable(const QString& endpoint) {
  if (!rest::acceptableEndpoint(endpoint)) {
    return false;
  }
  const QUrl url(endpoint, QUrl::TolerantMode);
  const QString path = url.path(QUrl::FullyDecoded);
  // Only the bare root or the API base passes: "/zofta/v1/" is accepted, "/zofta/v1/projects" is
  // not.
  return path.isEmpty() || path == QLatin1String("/") || path == QLatin1String("/zofta/v1") ||
         path == QLatin1String("/zofta/v1/");
}

}  // namespace

// The error pointer may be null; its text is written only on failure and left alone on success.
bool validatePersonalRepositoryProfile(const PersonalRepositoryProfile& profile, QString* error) {
  if (!endpointAcceptable(profile.endpoint)) {
    if (error) {
      *error = QStringLiteral("Use an HTTP(S) ZOFTA root without credentials, query or fragment.");
    }
    return false;
  }
  if (!ZoftaIdentity::isUuidV7(profile.repositoryId)) {
    if (error) {
      *error = QStringLiteral(
          "Personal ZOFTA identity has not been verified. Select it in Projects → Server "
          "Inspector.");
    }
    return false;
  }
  return true;
}

}  // namespace velto::app
