#include "velto/app/projects/personal_repository_storage.h"

#include "velto/app/projects/zofta_identity.h"

#include <QUrl>

namespace velto::app {

namespace {

bool endpointAcceptable(const QString& endpoint) {
  const QUrl url(endpoint, QUrl::TolerantMode);
  if (!url.isValid()) {
    return false;
  }
  const QString scheme = url.scheme();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
    return false;
  }
  if (url.host().isEmpty() || !url.userInfo().isEmpty() || !url.userName().isEmpty() ||
      !url.password().isEmpty()) {
    return false;
  }
  // A bare "?" or "#" still counts as a query or fragment.
  if (url.hasQuery() || url.hasFragment()) {
    return false;
  }
  const QString path = url.path(QUrl::FullyDecoded);
  return path.isEmpty() || path == QLatin1String("/") || path == QLatin1String("/zofta/v1") ||
         path == QLatin1String("/zofta/v1/");
}

}  // namespace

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
