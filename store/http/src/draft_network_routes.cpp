// The hydraulic networks of a draft: the summary and the canonical image of each network as the
// draft stands after its last save, and the first network of an unborn draft, imported whole or
// created empty.

#include "network_forms.h"
#include "payload_forms.h"

#include <velto/model/model_codec.h>
#include <velto/store/hydraulic_history.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace velto::zofta::http::detail {
namespace {

// The draft's changes, sorted by key (as its candidate file keeps them), looked up in place:
// a Net6 draft holds thousands of records, too many to copy into a map per request.
using ChangeMap = std::vector<ModelChange>;

const ChangeMap& changeMapOf(const WorkingCopyInfo& draft) {
  for (std::size_t i = 1; i < draft.changes.size(); ++i) {
    requireInput(draft.changes[i - 1].key < draft.changes[i].key, "duplicate draft candidate model record");
  }
  return draft.changes;
}

// The saved draft: its own changes over its base revision's records (`base`, absent for an
// unborn draft).
hydraulic::RecordLookup draftLookup(const ChangeMap& changes, const hydraulic::RecordLookup* base) {
  return [&changes, base](const ModelKey& key) -> std::optional<ModelRecord> {
    const auto found =
        std::lower_bound(changes.begin(), changes.end(), key,
                         [](const ModelChange& change, const ModelKey& k) { return change.key < k; });
    if (found != changes.end() && found->key == key) {
      return found->record;
    }
    return base != nullptr ? (*base)(key) : std::nullopt;
  };
}

// Runs `read` with the saved draft's record lookup and its base revision's records (none for
// an unborn draft). A base revision's records are read in one scan and kept for the next request.
template <typename Read>
void readSavedDraft(ProjectService& service, const WorkingCopyInfo& draft, const ChangeMap& changes,
                    Read&& read) {
  if (!draft.baseRevision) {
    read(draftLookup(changes, nullptr), nullptr);
    return;
  }
  const std::optional<ProjectId> project = ProjectId::parse(draft.projectId);
  requireInput(project.has_value(), "invalid private draft project UUIDv7");
  const std::shared_ptr<const hydraulic::RevisionRecords> records =
      service.withRepository(draft.projectId, [&](Repository& repository) {
        return hydraulic::keptRevisionRecords(repository, *project, *draft.baseRevision);
      });
  const hydraulic::RecordLookup base = hydraulic::keptRecordLookup(records);
  read(draftLookup(changes, &base), records.get());
}

void draftSummary(ProjectService& service, Call& call) {
  const WorkingCopyInfo draft = service.workingCopy(pathParam(call, "draft"), false);
  const ChangeMap& changes = changeMapOf(draft);
  QJsonArray networks;
  const auto summarize = [&](const hydraulic::RecordLookup& lookup, const hydraulic::RevisionRecords* base) {
    std::set<ModelKey> roots;
    if (base != nullptr) {
      for (const auto& [key, record] : *base) {
        if (record.kind == hydraulic::kNetworkRootKind) {
          roots.insert(key);
        }
      }
    }
    for (const ModelChange& change : changes) {
      if (change.record && change.record->kind == hydraulic::kNetworkRootKind) {
        roots.insert(change.key);
      } else {
        roots.erase(change.key);
      }
    }
    for (const ModelKey& key : roots) {
      const std::optional<model::NetworkHydraulic> network =
          hydraulic::loadDraftHydraulicNetwork(lookup, hydraulic::uuidFromKey(key));
      if (!network) {
        throw ProjectError(ProjectErrorKind::Unavailable,
                           "saved draft hydraulic network could not be loaded");
      }
      networks.append(hydraulicNetworkSummaryJson(*network));
    }
  };
  readSavedDraft(service, draft, changes, summarize);
  send(call.response, okReply({{QStringLiteral("scope"), QStringLiteral("working-copy")},
                               {QStringLiteral("draftId"), qtext(draft.draftId)},
                               {QStringLiteral("generation"), QString::number(draft.generation)},
                               {QStringLiteral("networkCount"), static_cast<qint64>(networks.size())},
                               {QStringLiteral("networks"), networks}}));
}

void draftNetworkImage(ProjectService& service, Call& call) {
  const WorkingCopyInfo draft = service.workingCopy(pathParam(call, "draft"), false);
  const std::string networkText = pathParam(call, "network");
  requireInput(UuidV7::parse(networkText).has_value(), "networkId must be UUIDv7");
  const ChangeMap& changes = changeMapOf(draft);
  const QUuid networkId = QUuid::fromString(qtext(networkText));
  // The network of the same base and records, kept from the last load or navigation, is this one.
  std::optional<model::NetworkHydraulic> network =
      hydraulic::keptDraftHydraulicNetwork(service, draft, networkId);
  if (!network) {
    readSavedDraft(service, draft, changes,
                   [&](const hydraulic::RecordLookup& lookup, const hydraulic::RevisionRecords*) {
                     network = hydraulic::loadDraftHydraulicNetwork(lookup, networkId);
                   });
    if (!network) {
      throw ProjectError(ProjectErrorKind::NotFound, "hydraulic network not found in draft");
    }
    hydraulic::keepDraftHydraulicNetwork(service, draft, *network);
  }
  const QByteArray image = model::ModelCodec<model::NetworkHydraulic>::encode(*network);
  if (static_cast<std::uint64_t>(image.size()) > kLargeBody) {
    throw StorageError(StorageErrorKind::LimitExceeded, "draft hydraulic network exceeds HTTP payload limit");
  }
  sendWithPayload(call.response,
                  {{QStringLiteral("draftId"), qtext(draft.draftId)},
                   {QStringLiteral("generation"), QString::number(draft.generation)},
                   {QStringLiteral("networkId"), qtext(networkText)}},
                  image);
}

struct LeaseFence {
  std::string sessionId;
  std::string fencingToken;
  std::uint64_t expectedGeneration = 0;
};

LeaseFence leaseFence(const QJsonObject& body) {
  LeaseFence fence;
  fence.sessionId = requiredString(body, "sessionId");
  fence.fencingToken = requiredString(body, "fencingToken");
  fence.expectedGeneration = strictUint64(body, "expectedGeneration");
  return fence;
}

void importNetwork(ProjectService& service, Call& call) {
  const QJsonObject body = parseBody(call, kLargeBody);
  requireKeys(body, {"sessionId", "fencingToken", "expectedGeneration", "payloadBase64"});
  const LeaseFence fence = leaseFence(body);
  const QByteArray payload = decodePayload(body, "payloadBase64");
  QString error;
  const std::optional<model::NetworkHydraulic> network =
      model::ModelCodec<model::NetworkHydraulic>::decode(payload, &error);
  if (!network) {
    throw ProjectError(ProjectErrorKind::Invalid,
                       "invalid canonical imported hydraulic network: " + utf8(error));
  }
  if (model::ModelCodec<model::NetworkHydraulic>::encode(*network) != payload) {
    throw ProjectError(ProjectErrorKind::Invalid, "invalid canonical imported hydraulic network: ");
  }
  requireInput(UuidV7::parse(utf8(uuidText(network->uuid))).has_value(),
               "imported hydraulic network UUID must be UUIDv7");
  const std::vector<ModelChange> changes = hydraulic::fullDraftHydraulicNetworkChanges(*network);
  const std::string draftId = pathParam(call, "draft");
  const WorkingCopyInfo draft = service.workingCopy(draftId, false);
  if (draft.baseRevision || !draft.changes.empty() || draft.eventCount != 0) {
    throw ProjectError(ProjectErrorKind::Conflict,
                       "import requires a new empty unborn draft; existing network data cannot be replaced");
  }
  if (draft.generation != fence.expectedGeneration) {
    throw ProjectError(ProjectErrorKind::Conflict, "working copy generation changed");
  }
  const WorkingCopyInfo saved = service.saveWorkingCopyChanges(draftId, fence.sessionId, fence.fencingToken,
                                                               fence.expectedGeneration, changes);
  send(call.response, okReply(workingCopyJson(saved, true)));
}

// An initialization whose reply was lost: the draft stands one generation ahead, under the same
// lease, holding exactly the root this request would write.
bool alreadyInitialized(const ProjectService& service, const WorkingCopyInfo& draft, const LeaseFence& fence,
                        const ModelChange& root) {
  if (fence.expectedGeneration == UINT64_MAX || !service.workingCopyLeaseLive(draft) ||
      draft.generation != fence.expectedGeneration + 1) {
    return false;
  }
  return draft.leaseSessionId == fence.sessionId && draft.fencingToken == fence.fencingToken &&
         draft.eventCount == 0 && draft.changes.size() == 1 && draft.changes[0].key == root.key &&
         draft.changes[0].record && root.record && *draft.changes[0].record == *root.record;
}

void initializeNetwork(ProjectService& service, Call& call) {
  const QJsonObject body = parseBody(call, kSmallBody);
  requireKeys(body, {"sessionId", "fencingToken", "expectedGeneration", "networkId", "name"});
  const LeaseFence fence = leaseFence(body);
  const std::string networkId = requiredString(body, "networkId");
  requireInput(UuidV7::parse(networkId).has_value(), "new network identity must be UUIDv7");
  const QJsonValue nameValue = body.value(QLatin1String("name"));
  const QString name = nameValue.toString();
  requireInput(nameValue.isString() && !name.trimmed().isEmpty() && name.size() <= 255,
               "invalid new hydraulic network name");
  const ModelChange root =
      hydraulic::emptyDraftHydraulicNetworkRoot(QUuid::fromString(qtext(networkId)), name);
  const std::string draftId = pathParam(call, "draft");
  const WorkingCopyInfo draft = service.workingCopy(draftId, false);
  requireInput(!draft.baseRevision.has_value(),
               "first-network initialization requires an unborn working copy");
  if (alreadyInitialized(service, draft, fence, root)) {
    send(call.response, okReply(workingCopyJson(draft, true)));
    return;
  }
  if (draft.generation != fence.expectedGeneration || !draft.changes.empty() || draft.eventCount != 0) {
    throw ProjectError(ProjectErrorKind::Conflict, "first network requires an untouched working copy");
  }
  const WorkingCopyInfo saved = service.saveWorkingCopyChanges(draftId, fence.sessionId, fence.fencingToken,
                                                               fence.expectedGeneration, {root});
  send(call.response, okReply(workingCopyJson(saved, true)));
}

}  // namespace

void addDraftNetworkRoutes(RouteList& routes, ProjectService& service) {
  routes.push_back(
      {"GET", "/zofta/v1/working-copies/:draft/networks/summary", 0, guardedRoute(service, draftSummary)});
  routes.push_back({"GET", "/zofta/v1/working-copies/:draft/networks/:network", 0,
                    guardedRoute(service, draftNetworkImage)});
  routes.push_back({"POST", "/zofta/v1/working-copies/:draft/import-network", kLargeBody,
                    guardedRoute(service, importNetwork)});
  routes.push_back({"POST", "/zofta/v1/working-copies/:draft/initialize-network", kSmallBody,
                    guardedRoute(service, initializeNetwork)});
}

}  // namespace velto::zofta::http::detail
