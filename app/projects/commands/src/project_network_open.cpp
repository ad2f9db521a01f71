/*
 * Checks the selected project, branch and personal target before a network is opened and gathers
 * the values that opening needs. A request that cannot go ahead comes back with a translated
 * failure text instead of an exception, so callers look at that field before using the rest.
 */
#include <velto/app/projects/project_network_open.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/map_server/embedded_zofta_host.h>

#include <QCoreApplication>

namespace velto::app {

namespace {

QString openText(const char* source) {
  return QCoreApplication::translate("ProjectsWidget", source);
}

}  // namespace

// Cuts off the project key and the one separator character after it: with project key p1, branch
// key p1/b7 gives b7. The prefix is not compared, so both keys must belong together; a branch key
// that is too short gives an empty id.
QString branchIdFromKey(const QString& projectKey, const QString& branchKey) {
  return branchKey.mid(projectKey.size() + 1);
}

NetworkOpenRequest networkOpenRequest(const NetworkOpenProject& project,
                                      const PersonalRepositoryTarget& target,
                                      const QList<ProjectServerProfile>& profiles) {
  NetworkOpenRequest request;
  if (target.kind == PersonalRepositoryTarget::None) {
    request.failure =
        openText(QT_TRANSLATE_NOOP("ProjectsWidget", "Select a personal ZOFTA in the Server Inspector."));
    return request;
  }
  request.workingName = openText(QT_TRANSLATE_NOOP("ProjectsWidget", "♛ Personal database"));
  // The first personal profile supplies the name, and the generic title above remains when there
  // is none.
  for (const ProjectServerProfile& profile : profiles)
    if (profile.personal) {
      request.workingName = openText(QT_TRANSLATE_NOOP("ProjectsWidget", "♛ %1")).arg(profile.name);
      break;
    }
  // True when the project lives in a repository other than the personal target.
  request.remoteCheckout = target.profile.repositoryId != project.repositoryId;
  return request;
}

NetworkOpenArguments prepareNetworkOpenArguments(const NetworkOpenProject* project,
                                                 const NetworkOpenBranch* branch,
                                                 const PersonalRepositoryTarget& target,
                                                 const QList<ProjectServerProfile>& profiles) {
  NetworkOpenArguments arguments;
  // The pointers may be null when the selection has gone; testing them first keeps the later reads
  // valid.
  if (!project || !branch || !project->databaseBacked) {
    arguments.failure =
        openText(QT_TRANSLATE_NOOP("ProjectsWidget", "Project or branch changed. Select it again."));
    return arguments;
  }
  const QString branchId = branchIdFromKey(project->key, branch->key);
  // An empty head revision is accepted, as a branch without commits has none; one that is present
  // has to be a UUIDv7 like the other ids.
  if (target.kind == PersonalRepositoryTarget::None || !ZoftaIdentity::isUuidV7(project->projectId) ||
      !ZoftaIdentity::isUuidV7(branchId) ||
      (!branch->headRevisionId.isEmpty() && !ZoftaIdentity::isUuidV7(branch->headRevisionId))) {
    arguments.failure = openText(QT_TRANSLATE_NOOP(
        "ProjectsWidget", "Cannot open: personal ZOFTA or canonical UUIDv7 identity is unavailable."));
    return arguments;
  }
  // Profiles are matched on the project's databaseKey, while the repositoryId is handed on
  // separately below. Without a match the source profile and endpoint stay unset, and this is not
  // reported as a failure.
  for (const ProjectServerProfile& profile : profiles)
    if (profile.repositoryId == project->databaseKey) {
      arguments.sourceProfile = profile;
      break;
    }
  if (arguments.sourceProfile) {
    const ProjectServerProfile& source = *arguments.sourceProfile;
    if (source.connectionType == QLatin1String("remote"))
      arguments.sourceEndpoint = source.endpoint;
    else if (source.connectionType == QLatin1String("local"))
      arguments.sourceEndpoint =
          map_server::embeddedZoftaEndpoint(source.localPath, source.personal, nullptr, nullptr);
  }
  arguments.projectId = project->projectId;
  arguments.branchId = branchId;
  arguments.branchName = branch->name;
  arguments.headRevisionId = branch->headRevisionId;
  arguments.sourceRepositoryId = project->repositoryId;
  arguments.projectName = project->name;
  return arguments;
}

}  // namespace velto::app
