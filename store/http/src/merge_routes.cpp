// Generic and hydraulic three-way merges of two branches and key-by-key differences of two
// revisions.

#include "payload_forms.h"

#include <velto/store/hydraulic_network_merge.h>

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

// A client may settle at most this many fields and entities in advance.
constexpr qsizetype kMaxHydraulicChoices = 128;

MergeChoiceSide choiceSide(const QJsonObject& choice) {
  return mergeSide(choice.value(QLatin1String("side"))) ? MergeChoiceSide::source : MergeChoiceSide::target;
}

QUuid choiceEntity(const QJsonObject& choice) {
  return QUuid::fromRfc4122(QByteArrayView(parseUuid(requiredString(choice, "entityUuid"))));
}

QJsonArray choiceList(const QJsonObject& body, const char* key, const char* refusal) {
  const QJsonValue value = body.value(QLatin1String(key));
  requireInput(value.isUndefined() || value.isArray(), refusal);
  return value.toArray();
}

void hydraulicMerge(ProjectService& service, Call& call) {
  const ProjectId project = requestProject(call);
  const QJsonObject body = parseBody(call, kMergeBody);
  requireKeys(body, {"target", "source", "expectedTargetHead", "expectedSourceHead", "fieldChoices",
                     "objectChoices", "author", "message"});
  const std::string target = requiredString(body, "target");
  const std::string source = requiredString(body, "source");
  requireInput(target != source, "hydraulic merge requires different branches");
  const CommitMetadata metadata = parseCommitMetadata(body, "Merge " + source + " into " + target);
  hydraulic::HydraulicMergeSelections selections;
  selections.expectedTargetHead = parseRevisionId(requiredString(body, "expectedTargetHead"));
  selections.expectedSourceHead = parseRevisionId(requiredString(body, "expectedSourceHead"));
  const QJsonArray fields = choiceList(body, "fieldChoices", "fieldChoices must be an array");
  const QJsonArray objects = choiceList(body, "objectChoices", "objectChoices must be an array");
  requireInput(fields.size() + objects.size() <= kMaxHydraulicChoices,
               "too many hydraulic resolution choices");
  for (const QJsonValue& value : fields) {
    requireInput(value.isObject(), "field choice must be an object");
    const QJsonObject choice = value.toObject();
    requireKeys(choice, {"entityUuid", "field", "side"});
    const QUuid entity = choiceEntity(choice);
    const QString field = QString::fromStdString(requiredString(choice, "field"));
    selections.fieldChoices.append({entity, field, choiceSide(choice)});
  }
  for (const QJsonValue& value : objects) {
    requireInput(value.isObject(), "object choice must be an object");
    const QJsonObject choice = value.toObject();
    requireKeys(choice, {"entityUuid", "side"});
    const QUuid entity = choiceEntity(choice);
    selections.objectChoices.append({entity, choiceSide(choice)});
  }
  const MergeResult result = service.withRepository(pathParam(call, "id"), [&](Repository& repository) {
    return hydraulic::mergeHydraulicBranches(repository, project, target, source, selections, metadata);
  });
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

void addHydraulicMergeRoutes(RouteList& routes, ProjectService& service) {
  routes.push_back(
      {"POST", "/zofta/v1/projects/:id/hydraulic-merges", kMergeBody, guardedRoute(service, hydraulicMerge)});
}

}  // namespace velto::zofta::http::detail
