// The hydraulic networks of a branch: summaries, whole images, collection members and single
// entities at a committed revision; whole-network saves and batches of entity edits as commits.

#include "network_forms.h"
#include "payload_forms.h"

#include <velto/model/model_codec.h>
#include <velto/store/hydraulic_network_edit.h>
#include <velto/store/revision_record.h>

#include <set>

namespace velto::zofta::http::detail {
namespace {

QUuid pathUuid(const Call& call, const char* name) {
  return QUuid::fromRfc4122(QByteArrayView(parseUuid(pathParam(call, name))));
}

void requireModelIndexed(Repository& repository, const ProjectId& project, const RevisionId& revision) {
  const std::optional<Bytes> bytes = repository.readRevision(project, revision);
  if (!bytes) {
    throw StorageError(StorageErrorKind::NotFound, "revision UUID not found");
  }
  const RevisionRecord record = decodeRevisionRecord(*bytes);
  if (record.modelIndexed) {
    return;
  }
  if (record.root == Digest{}) {
    throw ProjectError(ProjectErrorKind::NotFound, "hydraulic network not found");
  }
  throw ProjectError(ProjectErrorKind::Invalid, "revision is not model-indexed");
}

// The revision a read route works on, proven to carry hydraulic networks.
RevisionId indexedRevision(Repository& repository, const ProjectId& project, const Call& call) {
  const std::string branch = pathParam(call, "branch");
  const RevisionId revision = revisionForRead(repository, project, branch, call.request);
  requireModelIndexed(repository, project, revision);
  return revision;
}

QString revisionText(const RevisionId& revision) {
  return qtext(revisionIdString(revision));
}

void branchSummary(ProjectService& service, Call& call) {
  const ProjectId project = requestProject(call);
  const QJsonObject reply = service.withRepository(pathParam(call, "id"), [&](Repository& repository) {
    const std::string branch = pathParam(call, "branch");
    requireBranch(repository, branch);
    QJsonArray networks;
    if (!repository.optionalHead(project, branch)) {
      if (queryValue(call.request, "revision")) {
        throw ProjectError(ProjectErrorKind::NotFound, "unborn branch has no committed revision");
      }
      return QJsonObject{{QStringLiteral("scope"), QStringLiteral("committed")},
                         {QStringLiteral("revision"), QJsonValue(QJsonValue::Null)},
                         {QStringLiteral("networkCount"), 0},
                         {QStringLiteral("networks"), networks}};
    }
    const RevisionId revision = revisionForRead(repository, project, branch, call.request);
    requireModelIndexed(repository, project, revision);
    for (const auto& [key, bytes] : repository.scanAtRevision(project, revision)) {
      if (decodeModelRecord(bytes).kind != hydraulic::kNetworkRootKind) {
        continue;
      }
      const std::optional<model::NetworkHydraulic> network = hydraulic::loadHydraulicNetworkAtRevision(
          repository, project, revision, hydraulic::uuidFromKey(key));
      if (!network) {
        throw ProjectError(ProjectErrorKind::Unavailable, "hydraulic network root could not be loaded");
      }
      networks.append(hydraulicNetworkSummaryJson(*network));
    }
    return QJsonObject{{QStringLiteral("scope"), QStringLiteral("committed")},
                       {QStringLiteral("revision"), revisionText(revision)},
                       {QStringLiteral("networkCount"), static_cast<qint64>(networks.size())},
                       {QStringLiteral("networks"), networks}};
  });
  send(call.response, okReply(reply));
}

void branchNetworkImage(ProjectService& service, Call& call) {
  const ProjectId project = requestProject(call);
  const QUuid network = pathUuid(call, "network");
  QByteArray image;
  const RevisionId revision = service.withRepository(pathParam(call, "id"), [&](Repository& repository) {
    const RevisionId read = indexedRevision(repository, project, call);
    const std::optional<model::NetworkHydraulic> loaded =
        hydraulic::loadHydraulicNetworkAtRevision(repository, project, read, network);
    if (!loaded) {
      throw ProjectError(ProjectErrorKind::NotFound, "hydraulic network not found");
    }
    image = model::ModelCodec<model::NetworkHydraulic>::encode(*loaded);
    return read;
  });
  sendWithPayload(
      call.response,
      {{QStringLiteral("revision"), revisionText(revision)}, {QStringLiteral("uuid"), uuidText(network)}},
      image);
}

void branchEntityIds(ProjectService& service, Call& call) {
  const ProjectId project = requestProject(call);
  const QUuid network = pathUuid(call, "network");
  const std::optional<std::string> typeText = queryValue(call.request, "type");
  bool ok = false;
  const uint type = typeText ? qtext(*typeText).toUInt(&ok, 10) : 0;
  requireInput(ok && type < hydraulic::kCollectionCount, "entity type must be integer in 0..17");
  const QJsonObject reply = service.withRepository(pathParam(call, "id"), [&](Repository& repository) {
    const RevisionId revision = indexedRevision(repository, project, call);
    const std::optional<QList<QUuid>> members = hydraulic::listHydraulicEntityIdsAtRevisionLimited(
        repository, project, revision, network, static_cast<hydraulic::HydraulicEntityType>(type), 10000);
    if (!members) {
      throw ProjectError(ProjectErrorKind::NotFound, "hydraulic network not found");
    }
    QJsonArray uuids;
    for (const QUuid& member : *members) {
      uuids.append(uuidText(member));
    }
    return QJsonObject{{QStringLiteral("revision"), revisionText(revision)},
                       {QStringLiteral("type"), static_cast<int>(type)},
                       {QStringLiteral("uuids"), uuids}};
  });
  send(call.response, okReply(reply));
}

void branchEntityImage(ProjectService& service, Call& call) {
  const ProjectId project = requestProject(call);
  const QUuid network = pathUuid(call, "network");
  const QUuid entity = pathUuid(call, "entity");
  const QJsonObject reply = service.withRepository(pathParam(call, "id"), [&](Repository& repository) {
    const RevisionId revision = indexedRevision(repository, project, call);
    const std::optional<hydraulic::HydraulicEntity> loaded =
        hydraulic::loadHydraulicEntityAtRevision(repository, project, revision, network, entity);
    if (!loaded) {
      throw ProjectError(ProjectErrorKind::NotFound, "hydraulic entity not found");
    }
    return QJsonObject{{QStringLiteral("revision"), revisionText(revision)},
                       {QStringLiteral("uuid"), uuidText(entity)},
                       {QStringLiteral("type"), static_cast<int>(loaded->index())},
                       {QStringLiteral("payloadBase64"), encodePayload(encodeEntity(*loaded))}};
  });
  send(call.response, okReply(reply));
}

void saveBranchNetwork(ProjectService& service, Call& call) {
  const ProjectId project = requestProject(call);
  const QJsonObject body = parseBody(call, kLargeBody);
  requireKeys(body, {"expectedHead", "payloadBase64", "author", "message"});
  const RevisionId expectedHead = parseRevisionId(requiredString(body, "expectedHead"));
  const CommitMetadata metadata = parseCommitMetadata(body, std::nullopt);
  const QByteArray payload = decodePayload(body, "payloadBase64");
  QString error;
  const std::optional<model::NetworkHydraulic> network =
      model::ModelCodec<model::NetworkHydraulic>::decode(payload, &error);
  if (!network) {
    throw ProjectError(ProjectErrorKind::Invalid,
                       "invalid canonical hydraulic network payload: " + utf8(error));
  }
  requireInput(!network->uuid.isNull(), "hydraulic network UUID is null");
  const RevisionId revision = service.withRepository(pathParam(call, "id"), [&](Repository& repository) {
    const std::string branch = pathParam(call, "branch");
    requireBranch(repository, branch);
    return hydraulic::saveHydraulicNetwork(repository, project, branch, *network, expectedHead, metadata);
  });
  send(call.response, okReply({{QStringLiteral("id"), revisionText(revision)}}, 201));
}

hydraulic::HydraulicEntityChange editChange(const QJsonValue& value, std::set<QUuid>& seen) {
  requireInput(value.isObject(), "edit change must be an object");
  const QJsonObject change = value.toObject();
  requireKeys(change, {"uuid", "delete", "type", "payloadBase64"});
  const QUuid uuid = QUuid::fromRfc4122(QByteArrayView(parseUuid(requiredString(change, "uuid"))));
  requireInput(seen.insert(uuid).second, "duplicate entity UUID in edit batch");
  const QJsonValue deletion = change.value(QLatin1String("delete"));
  if (deletion.isBool() && deletion.toBool()) {
    requireInput(!change.contains(QLatin1String("type")) && !change.contains(QLatin1String("payloadBase64")),
                 "delete must not include an entity payload");
    return {uuid, std::nullopt};
  }
  requireInput(!change.contains(QLatin1String("delete")), "delete must be true or omitted");
  const QJsonValue type = change.value(QLatin1String("type"));
  requireInput(type.isDouble(), "missing entity type");
  const double number = type.toDouble();
  requireInput(number >= 0 && number < double(hydraulic::kCollectionCount) && number == double(int(number)),
               "invalid entity type");
  hydraulic::HydraulicEntity entity =
      decodeEntity(static_cast<std::uint64_t>(number), decodePayload(change, "payloadBase64"));
  requireInput(entityUuid(entity) == uuid, "entity payload UUID differs from edit UUID");
  return {uuid, std::move(entity)};
}

void editBranchNetwork(ProjectService& service, Call& call) {
  const ProjectId project = requestProject(call);
  const QUuid network = pathUuid(call, "network");
  const QJsonObject body = parseBody(call, kLargeBody);
  const RevisionId expectedHead = parseRevisionId(requiredString(body, "expectedHead"));
  requireKeys(body, {"expectedHead", "changes", "author", "message"});
  const QJsonValue changes = body.value(QLatin1String("changes"));
  requireInput(changes.isArray(), "missing changes array");
  const QJsonArray array = changes.toArray();
  requireInput(array.size() <= qsizetype(hydraulic::kMaximumEditBatch),
               "hydraulic edit batch exceeds 128 entities");
  std::vector<hydraulic::HydraulicEntityChange> batch;
  std::set<QUuid> seen;
  for (const QJsonValue& value : array) {
    batch.push_back(editChange(value, seen));
  }
  const CommitMetadata metadata = parseCommitMetadata(body, std::nullopt);
  const RevisionId revision = service.withRepository(pathParam(call, "id"), [&](Repository& repository) {
    const std::string branch = pathParam(call, "branch");
    requireBranch(repository, branch);
    return hydraulic::editHydraulicNetwork(repository, project, branch, network, batch, expectedHead,
                                           metadata);
  });
  send(call.response, okReply({{QStringLiteral("id"), revisionText(revision)}}));
}

}  // namespace

void addBranchNetworkRoutes(RouteList& routes, ProjectService& service) {
  // The summary comes before the network image, whose ":network" it would match.
  routes.push_back({"GET", "/zofta/v1/projects/:id/branches/:branch/networks/summary", 0,
                    guardedRoute(service, branchSummary)});
  routes.push_back({"GET", "/zofta/v1/projects/:id/branches/:branch/networks/:network", 0,
                    guardedRoute(service, branchNetworkImage)});
  routes.push_back({"GET", "/zofta/v1/projects/:id/branches/:branch/networks/:network/entities", 0,
                    guardedRoute(service, branchEntityIds)});
  routes.push_back({"GET", "/zofta/v1/projects/:id/branches/:branch/networks/:network/entities/:entity", 0,
                    guardedRoute(service, branchEntityImage)});
  routes.push_back({"POST", "/zofta/v1/projects/:id/branches/:branch/networks", kLargeBody,
                    guardedRoute(service, saveBranchNetwork)});
  routes.push_back({"POST", "/zofta/v1/projects/:id/branches/:branch/networks/:network/edits", kLargeBody,
                    guardedRoute(service, editBranchNetwork)});
}

}  // namespace velto::zofta::http::detail
