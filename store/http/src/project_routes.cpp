// Repository identity, role and readiness, and the project catalogue.

#include "http_support.h"

#include <velto/model/model_codec_fingerprint.h>

namespace velto::zofta::http::detail {
namespace {

using model::kModelCodecFingerprint;

QString roleText(RepositoryRole role) {
  switch (role) {
    case RepositoryRole::Private:
      return QStringLiteral("private");
    case RepositoryRole::Shared:
      return QStringLiteral("shared");
    default:
      return QStringLiteral("unconfigured");
  }
}

QJsonObject projectJson(const ProjectInfo& project) {
  return QJsonObject{{QStringLiteral("id"), qtext(project.id)},
                     {QStringLiteral("name"), qtext(project.name)}};
}

void repositoryIdentity(ProjectService& service, Call& call) {
  send(call.response,
       okReply({{QStringLiteral("modelCodecFingerprint"), QLatin1String(kModelCodecFingerprint)},
                {QStringLiteral("repositoryId"), qtext(service.repositoryId())}}));
}

void repositoryTracking(ProjectService& service, Call& call) {
  const RepositoryRole role = service.repositoryRole();
  QJsonArray remotes;
  for (const RemoteRepository& remote : service.remoteRepositories()) {
    remotes.append(QJsonObject{{QStringLiteral("endpoint"), qtext(remote.endpoint)},
                               {QStringLiteral("repositoryId"), qtext(remote.repositoryId)}});
  }
  QJsonArray tracking;
  for (const RemoteTrackingRef& ref : service.remoteTrackingRefs()) {
    std::optional<std::string> observed;
    if (ref.observedHeadRevisionId) {
      observed = ref.observedHeadRevisionId->toString();
    }
    tracking.append(QJsonObject{{QStringLiteral("branchId"), qtext(ref.branchId)},
                                {QStringLiteral("observedHeadRevisionId"), optionalText(observed)},
                                {QStringLiteral("projectId"), qtext(ref.projectId)},
                                {QStringLiteral("remoteRepositoryId"), qtext(ref.remoteRepositoryId)}});
  }
  send(call.response,
       okReply({{QStringLiteral("modelCodecFingerprint"), QLatin1String(kModelCodecFingerprint)},
                {QStringLiteral("remotes"), remotes},
                {QStringLiteral("repositoryId"), qtext(service.repositoryId())},
                {QStringLiteral("role"), roleText(role)},
                {QStringLiteral("tracking"), tracking}}));
}

void configureRole(ProjectService& service, Call& call) {
  const QJsonObject body = parseBody(call, kSmallBody);
  requireKeys(body, {"expectedRepositoryId", "role"});
  const std::string expected = requiredString(body, "expectedRepositoryId");
  requireInput(UuidV7::parse(expected).has_value(), "expectedRepositoryId must be a UUIDv7");
  const std::string role = requiredString(body, "role");
  requireInput(role == "private" || role == "shared", "role must be private or shared");
  if (expected != service.repositoryId()) {
    throw ProjectError(ProjectErrorKind::Conflict, "repository identity changed");
  }
  service.configureRepositoryRole(role == "private" ? RepositoryRole::Private : RepositoryRole::Shared);
  send(call.response, okReply({{QStringLiteral("repositoryId"), qtext(service.repositoryId())},
                               {QStringLiteral("role"), qtext(role)}}));
}

void ready(ProjectService& service, Call& call) {
  (void)service.listProjects();
  service.checkReady();
  send(call.response, okReply({{QStringLiteral("status"), QStringLiteral("ready")}}));
}

void listProjects(ProjectService& service, Call& call) {
  QJsonArray projects;
  for (const ProjectInfo& project : service.listProjects()) {
    projects.append(projectJson(project));
  }
  send(call.response, okReply({{QStringLiteral("projects"), projects}}));
}

void createProject(ProjectService& service, Call& call) {
  if (pinRefused(service, call)) {
    return;
  }
  const QJsonObject body = parseBody(call, kSmallBody);
  requireKeys(body, {"name", "unborn", "id", "author", "message"});
  const bool hasUnborn = body.contains(QLatin1String("unborn"));
  requireInput(!hasUnborn || body.value(QLatin1String("unborn")).isBool(), "unborn must be a boolean");
  const bool unborn = hasUnborn && body.value(QLatin1String("unborn")).toBool();
  const std::string name = requiredString(body, "name");
  requireInput(
      !unborn || (!body.contains(QLatin1String("author")) && !body.contains(QLatin1String("message"))),
      "an unborn project has no first revision to give an author or message");
  ProjectInfo project;
  if (body.contains(QLatin1String("id"))) {
    requireInput(unborn, "a caller-chosen project id requires unborn: true");
    const std::string id = requiredString(body, "id");
    project = service.createUnbornProject(name, id);
  } else if (unborn) {
    project = service.createUnbornProject(name);
  } else {
    const CommitMetadata metadata = parseCommitMetadata(body, "Create project " + name);
    project = service.createProject(name, metadata);
  }
  send(call.response, okReply(projectJson(project), 201));
}

void cloneTarget(ProjectService& service, Call& call) {
  const QJsonObject body = parseBody(call, kSmallBody);
  requireKeys(body, {"projectId", "name"});
  const std::string projectId = requiredString(body, "projectId");
  const std::string name = requiredString(body, "name");
  send(call.response, okReply(projectJson(service.provisionCloneTarget(projectId, name))));
}

void unbornCheckout(ProjectService& service, Call& call) {
  const QJsonObject body = parseBody(call, kSmallBody);
  requireKeys(body, {"branchId", "name"});
  const std::string projectId = pathParam(call, "id");
  const std::string branchId = requiredString(body, "branchId");
  const std::string name = requiredString(body, "name");
  service.provisionUnbornBranch(projectId, name, branchId);
  send(call.response, okReply({{QStringLiteral("branch"), qtext(name)},
                               {QStringLiteral("branchId"), qtext(branchId)},
                               {QStringLiteral("revision"), QJsonValue(QJsonValue::Null)}}));
}

void readProject(ProjectService& service, Call& call) {
  send(call.response, okReply(projectJson(service.project(pathParam(call, "id")))));
}

void renameProject(ProjectService& service, Call& call) {
  if (pinRefused(service, call)) {
    return;
  }
  const QJsonObject body = parseBody(call, kSmallBody);
  requireKeys(body, {"name", "expectedName"});
  const std::string name = requiredString(body, "name");
  const std::string expectedName = requiredString(body, "expectedName");
  const std::string projectId = pathParam(call, "id");
  send(call.response, okReply(projectJson(service.renameProject(projectId, expectedName, name))));
}

}  // namespace

RouteHandler guardedRoute(ProjectService& service, void (*route)(ProjectService&, Call&)) {
  return [&service, route](Call& call) { guarded(call.response, [&] { route(service, call); }); };
}

void addRepositoryRoutes(RouteList& routes, ProjectService& service) {
  routes.push_back({"GET", "/zofta/v1/repository", 0, guardedRoute(service, repositoryIdentity)});
  routes.push_back({"GET", "/zofta/v1/repository/tracking", 0, guardedRoute(service, repositoryTracking)});
  routes.push_back({"POST", "/zofta/v1/repository/role", kSmallBody, guardedRoute(service, configureRole)});
  routes.push_back({"GET", "/zofta/v1/ready", 0, guardedRoute(service, ready)});
}

void addProjectRoutes(RouteList& routes, ProjectService& service) {
  routes.push_back({"GET", "/zofta/v1/projects", 0, guardedRoute(service, listProjects)});
  routes.push_back({"POST", "/zofta/v1/projects", kSmallBody, guardedRoute(service, createProject)});
  routes.push_back(
      {"POST", "/zofta/v1/projects/clone-target", kSmallBody, guardedRoute(service, cloneTarget)});
  routes.push_back(
      {"POST", "/zofta/v1/projects/:id/unborn-checkout", kSmallBody, guardedRoute(service, unbornCheckout)});
  routes.push_back({"GET", "/zofta/v1/projects/:id", 0, guardedRoute(service, readProject)});
  routes.push_back({"PATCH", "/zofta/v1/projects/:id", kSmallBody, guardedRoute(service, renameProject)});
}

}  // namespace velto::zofta::http::detail
