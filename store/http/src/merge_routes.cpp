// Generic three-way merges of two branches and key-by-key differences of two revisions.

#include "payload_forms.h"

namespace velto::zofta::http::detail {
namespace {

QJsonValue revisionOrNull(const std::optional<RevisionId>& revision) {
  std::optional<std::string> text;
  if (revision) {
    text = revisionIdString(*revision);
  }
  return optionalText(text);
}

QJsonValue hashOrNull(const std::optional<Digest>& digest) {
  std::optional<std::string> text;
  if (digest) {
    text = hashString(*digest);
  }
  return optionalText(text);
}

const char* statusText(MergeStatus status) {
  switch (status) {
    case MergeStatus::fastForward:
      return "fast_forward";
    case MergeStatus::merged:
      return "merged";
    case MergeStatus::conflicts:
      return "conflicts";
    case MergeStatus::upToDate:
    default:
      return "up_to_date";
  }
}

void merge(ProjectService& service, Call& call) {
  const QJsonObject body = parseBody(call, kMergeBody);
  requireKeys(body, {"target", "source", "expectedTargetHead", "expectedSourceHead", "author", "message"});
  const std::string target = requiredString(body, "target");
  const std::string source = requiredString(body, "source");
  requireInput(target != source, "merge branches must differ");
  const CommitMetadata metadata = parseCommitMetadata(body, "Merge " + source + " into " + target);
  const RevisionId expectedTarget = parseRevisionId(requiredString(body, "expectedTargetHead"));
  const RevisionId expectedSource = parseRevisionId(requiredString(body, "expectedSourceHead"));
  const MergeResult result =
      service.mergeBranches(pathParam(call, "id"), target, source, metadata, expectedTarget, expectedSource);
  send(call.response, okReply(mergeJson(result), result.status == MergeStatus::conflicts ? 409 : 200));
}

void diff(ProjectService& service, Call& call) {
  const std::optional<std::string> fromText = queryValue(call.request, "from");
  const std::optional<std::string> toText = queryValue(call.request, "to");
  requireInput(fromText && toText, "diff requires from and to UUIDv7 revisions");
  const RevisionId from = parseRevisionId(*fromText);
  const RevisionId to = parseRevisionId(*toText);
  const std::string projectId = pathParam(call, "id");
  const std::optional<ProjectId> project = ProjectId::parse(projectId);
  requireInput(project.has_value(), "project ID must be UUIDv7");
  const QJsonArray changes = service.withRepository(projectId, [&](Repository& repository) {
    QJsonArray list;
    for (const Difference& difference : repository.diffRevisions(*project, from, to, 1000)) {
      list.append(QJsonObject{{QStringLiteral("uuid"), qtext(modelKeyString(difference.key))},
                              {QStringLiteral("before"), hashOrNull(difference.before)},
                              {QStringLiteral("after"), hashOrNull(difference.after)}});
    }
    return list;
  });
  send(call.response, okReply({{QStringLiteral("from"), qtext(revisionIdString(from))},
                               {QStringLiteral("to"), qtext(revisionIdString(to))},
                               {QStringLiteral("changes"), changes}}));
}

}  // namespace

QJsonObject mergeJson(const MergeResult& result) {
  QJsonArray conflicts;
  for (const MergeConflict& conflict : result.conflicts) {
    conflicts.append(QJsonObject{{QStringLiteral("uuid"), qtext(modelKeyString(conflict.key))},
                                 {QStringLiteral("base"), hashOrNull(conflict.base)},
                                 {QStringLiteral("target"), hashOrNull(conflict.target)},
                                 {QStringLiteral("source"), hashOrNull(conflict.source)},
                                 {QStringLiteral("reason"), qtext(conflict.reason)}});
  }
  return {{QStringLiteral("status"), QLatin1String(statusText(result.status))},
          {QStringLiteral("base"), revisionOrNull(result.base)},
          {QStringLiteral("targetBefore"), revisionOrNull(result.targetBefore)},
          {QStringLiteral("sourceHead"), revisionOrNull(result.sourceHead)},
          {QStringLiteral("head"), revisionOrNull(result.head)},
          {QStringLiteral("conflicts"), conflicts}};
}

bool mergeSide(const QJsonValue& value) {
  requireInput(value.isString() && (value.toString() == QLatin1String("target") ||
                                    value.toString() == QLatin1String("source")),
               "merge side must be target or source");
  return value.toString() == QLatin1String("source");
}

void addMergeRoutes(RouteList& routes, ProjectService& service) {
  routes.push_back({"POST", "/zofta/v1/projects/:id/merges", kMergeBody, guardedRoute(service, merge)});
  routes.push_back({"GET", "/zofta/v1/projects/:id/diff", 0, guardedRoute(service, diff)});
}

}  // namespace velto::zofta::http::detail
