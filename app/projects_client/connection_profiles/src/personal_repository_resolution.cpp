#include "velto/app/projects_client/database_refusal.h"
#include "velto/app/projects_client/personal_repository_storage.h"
#include "velto/app/projects_client/project_server_profile_storage.h"
#include "velto/app/projects_client/zofta_identity.h"

#include <velto/map_server/embedded_zofta_host.h>

#include <QDir>

#include <algorithm>

namespace velto::app {

PersonalRepositoryTarget resolvePersonalRepositoryTarget() {
  const QList<ProjectServerProfile> profiles = loadProjectServerProfiles();
  // The loader keeps at most one personal profile; only that one is tried.
  const auto personal =
      std::find_if(profiles.begin(), profiles.end(), [](const ProjectServerProfile& profile) {
        return profile.personal && !profile.pending && ZoftaIdentity::isUuidV7(profile.repositoryId);
      });
  if (personal == profiles.end()) {
    return {};
  }
  PersonalRepositoryTarget target;
  if (personal->connectionType == QLatin1String("local")) {
    if (QDir::isRelativePath(personal->localPath)) {
      return {};
    }
    QString repositoryId;
    QString error;
    const QString baseUrl =
        velto::map_server::embeddedZoftaEndpoint(personal->localPath, true, &repositoryId, &error);
    // The identity the running database reports wins over the one stored in the profile.
    if (baseUrl.isEmpty() || !ZoftaIdentity::isUuidV7(repositoryId)) {
      // The user has a personal database: it is not missing, it refuses (a stopped one most often).
      target.unavailable = databaseRefusalText(error, QString(), QDir::cleanPath(personal->localPath));
      return target;
    }
    target.kind = PersonalRepositoryTarget::Local;
    target.localPath = QDir::cleanPath(personal->localPath);
    target.profile = {baseUrl, repositoryId};
    return target;
  }
  const PersonalRepositoryProfile remote{personal->endpoint, personal->repositoryId};
  if (!validatePersonalRepositoryProfile(remote)) {
    return {};
  }
  target.kind = PersonalRepositoryTarget::Remote;
  target.profile = remote;
  target.wireGuardProfileId = personal->wireGuardProfileId;
  return target;
}

}  // namespace velto::app
