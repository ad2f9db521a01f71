// Where a private draft stands in its edit history: the cursor with the undo and redo targets, the
// reconciliation receipt a client checks after a lost reply, and the verified navigation itself,
// answered with the history delta of the network the client holds.

#include "history_delta.h"
#include "payload_forms.h"

#include <velto/store/action_history.h>
#include <velto/store/hydraulic_history.h>
#include <velto/store/hydraulic_network_persistence.h>

#include <map>

namespace velto::zofta::http::detail {
namespace {

constexpr std::uint64_t kSearchPageSize = 10;
constexpr int kSearchPageLimit = 256;
constexpr std::uint64_t kJournalLimit = 4096;

using Reference = std::optional<QJsonObject>;

QJsonObject draftReference(std::uint64_t position) {
  return {{QStringLiteral("selectionKind"), QStringLiteral("draft")},
          {QStringLiteral("revisionId"), QJsonValue(QJsonValue::Null)},
          {QStringLiteral("actionPosition"), QString::number(position)}};
}

QJsonObject archivedReference(const std::string& revision, std::uint64_t position) {
  return {{QStringLiteral("selectionKind"), QStringLiteral("archived")},
          {QStringLiteral("revisionId"), qtext(revision)},
          {QStringLiteral("actionPosition"), QString::number(position)}};
}

QJsonValue referenceJson(const Reference& reference) {
  return reference ? QJsonValue(*reference) : QJsonValue(QJsonValue::Null);
}

QJsonValue optionalNumber(const std::optional<std::uint64_t>& value) {
  return value ? QJsonValue(QString::number(*value)) : QJsonValue(QJsonValue::Null);
}

QJsonValue optionalRevision(const std::optional<RevisionId>& revision) {
  return revision ? QJsonValue(qtext(revisionIdString(*revision))) : QJsonValue(QJsonValue::Null);
}

bool eligible(const BranchActionHistoryEntry& entry) {
  return entry.operationId.has_value() && !entry.actions.empty();
}

std::string entryRevision(const BranchActionHistoryEntry& entry) {
  return revisionIdString(entry.revision.id);
}

// The draft's branch when its head is still the draft's base revision.
std::optional<RevisionGraphHead> branchAtBase(ProjectService& service, const WorkingCopyInfo& draft) {
  std::optional<RevisionGraphHead> head = service.branchById(draft.projectId, draft.branchId);
  if (!head || head->revision != draft.baseRevision) {
    return std::nullopt;
  }
  return head;
}

// Pages the branch's action history newest first until `visit` returns true.
template <typename Visit>
void walkActionHistory(ProjectService& service, const WorkingCopyInfo& draft, const RevisionGraphHead& head,
                       std::optional<std::string_view> draftId, Visit&& visit) {
  std::optional<RevisionId> after;
  for (int page = 0; page < kSearchPageLimit; ++page) {
    const BranchActionHistoryPage read = service.branchActionHistory(
        draft.projectId, head.name, kSearchPageSize, after, draftId, 0, std::nullopt);
    for (const BranchActionHistoryEntry& entry : read.commits) {
      if (visit(entry)) {
        return;
      }
    }
    if (!read.nextCursor) {
      return;
    }
    after = read.nextCursor;
  }
}

struct Neighbours {
  std::optional<BranchActionHistoryEntry> newer;
  std::optional<BranchActionHistoryEntry> found;
  std::optional<BranchActionHistoryEntry> older;
};

Neighbours searchHistory(ProjectService& service, const WorkingCopyInfo& draft, const RevisionGraphHead& head,
                         const std::string& target) {
  Neighbours around;
  walkActionHistory(service, draft, head, std::nullopt, [&](const BranchActionHistoryEntry& entry) {
    if (around.found) {
      around.older = entry;
      return true;
    }
    if (entryRevision(entry) == target) {
      around.found = entry;
    } else {
      around.newer = entry;
    }
    return false;
  });
  return around;
}

struct Adjacent {
  Reference previous;
  Reference next;
};

// Undo and redo targets of a draft at an archived position (`archived` set) or at the start of
// a journal based on a clean base revision.
Adjacent adjacentInHistory(ProjectService& service, const WorkingCopyInfo& draft, const std::string& target,
                           const std::optional<std::uint64_t>& archived) {
  Adjacent adjacent;
  const std::optional<RevisionGraphHead> head = branchAtBase(service, draft);
  if (!head) {
    return adjacent;
  }
  const Neighbours around = searchHistory(service, draft, *head, target);
  if (!around.found || !around.found->operationId) {
    return adjacent;
  }
  const std::uint64_t n = around.found->actions.size();
  if (!archived) {
    if (n > 0) {
      adjacent.previous = archivedReference(target, n - 1);
    }
    return adjacent;
  }
  const std::uint64_t k = *archived;
  if (k > n) {
    return adjacent;
  }
  if (k > 0) {
    adjacent.previous = archivedReference(target, k - 1);
  } else if (around.older && eligible(*around.older)) {
    adjacent.previous = archivedReference(entryRevision(*around.older), around.older->actions.size() - 1);
  }
  const std::uint64_t e = draft.eventCount;
  const bool atBase = draft.baseRevision && target == revisionIdString(*draft.baseRevision);
  if (e > 0 && draft.forkRevisionId == target && draft.forkActionPosition == k) {
    adjacent.next = draftReference(1);
  } else if (k < n) {
    adjacent.next =
        e > 0 && !around.newer && atBase && k + 1 == n ? draftReference(0) : archivedReference(target, k + 1);
  } else if (around.newer) {
    if (eligible(*around.newer)) {
      adjacent.next = archivedReference(entryRevision(*around.newer), 1);
    }
  } else if (e > 0 && atBase) {
    adjacent.next = draftReference(1);
  }
  return adjacent;
}

// Previous action of a journal forked at the start of an archived revision: the last action of
// the first eligible commit listed after the fork revision.
Reference previousBeforeFork(ProjectService& service, const WorkingCopyInfo& draft) {
  Reference previous;
  const std::optional<RevisionGraphHead> head = branchAtBase(service, draft);
  if (!head) {
    return previous;
  }
  bool passed = false;
  walkActionHistory(service, draft, *head, draft.draftId, [&](const BranchActionHistoryEntry& entry) {
    if (passed && eligible(entry)) {
      previous = archivedReference(entryRevision(entry), entry.actions.size() - 1);
      return true;
    }
    passed = passed || entryRevision(entry) == *draft.forkRevisionId;
    return false;
  });
  return previous;
}

Adjacent adjacentActions(ProjectService& service, const WorkingCopyInfo& draft) {
  const std::uint64_t e = draft.eventCount;
  const std::uint64_t p = draft.draftActionPosition.value_or(e);
  const std::optional<RevisionId>& base = draft.baseRevision;
  Adjacent adjacent;
  if (draft.historyRevisionId) {
    if (draft.historyActionPosition && base && (e == 0 || draft.draftActionPosition == 0u)) {
      adjacent = adjacentInHistory(service, draft, *draft.historyRevisionId, draft.historyActionPosition);
    }
  } else if (e == 0) {
    if (base && !draft.dirty) {
      adjacent = adjacentInHistory(service, draft, revisionIdString(*base), std::nullopt);
    }
  } else if (p > 0) {
    adjacent.previous = draftReference(p - 1);
    if (p < e) {
      adjacent.next = draftReference(p + 1);
    }
  } else {
    adjacent.next = draftReference(1);
    if (draft.forkRevisionId && draft.forkActionPosition) {
      adjacent.previous =
          *draft.forkActionPosition > 0
              ? Reference(archivedReference(*draft.forkRevisionId, *draft.forkActionPosition - 1))
              : previousBeforeFork(service, draft);
    } else if (base && !draft.dirty && !draft.forkRevisionId) {
      const std::optional<RevisionGraphHead> head = branchAtBase(service, draft);
      if (head) {
        const BranchActionHistoryPage page = service.branchActionHistory(
            draft.projectId, head->name, 1, std::nullopt, std::nullopt, 0, std::nullopt);
        if (!page.commits.empty() && page.commits.front().revision.id == *base &&
            eligible(page.commits.front())) {
          adjacent.previous =
              archivedReference(revisionIdString(*base), page.commits.front().actions.size() - 1);
        }
      }
    }
  }
  return adjacent;
}

// The journal position a reference names, when it is a canonical decimal.
std::optional<unsigned long long> referencePosition(const Reference& reference) {
  const std::string text = utf8(reference->value(QLatin1String("actionPosition")).toString());
  if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stoull(text);
}

// The journal targets of an unborn draft stay only while a verified plan reaches them; the
// journal is proven once for both.
void keepVerifiedDraftTargets(ProjectService& service, const WorkingCopyInfo& draft, Adjacent& adjacent) {
  std::vector<Reference*> kept;
  std::vector<unsigned long long> positions;
  for (Reference* reference : {&adjacent.previous, &adjacent.next}) {
    if (!*reference) {
      continue;
    }
    const std::optional<unsigned long long> position = referencePosition(*reference);
    if (!position) {
      reference->reset();
      continue;
    }
    kept.push_back(reference);
    positions.push_back(*position);
  }
  if (positions.empty()) {
    return;
  }
  const std::vector<bool> reached =
      hydraulic::verifiedHydraulicDraftActionTargets(service, draft.draftId, positions, draft.generation);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (!reached[i]) {
      kept[i]->reset();
    }
  }
}

// Archived targets stay only while their revision's archive is proven (the proof of a revision
// is kept once made) and holds the position: the cursor offers no step navigation would refuse.
void keepNavigableArchiveTargets(ProjectService& service, const WorkingCopyInfo& draft, Adjacent& adjacent) {
  std::optional<RevisionGraphHead> head;
  for (Reference* reference : {&adjacent.previous, &adjacent.next}) {
    if (!*reference ||
        (*reference)->value(QLatin1String("selectionKind")).toString() != QLatin1String("archived")) {
      continue;
    }
    if (!head) {
      head = service.branchById(draft.projectId, draft.branchId);
    }
    const std::optional<unsigned long long> position = referencePosition(*reference);
    const std::optional<RevisionId> revision =
        RevisionId::parse(utf8((*reference)->value(QLatin1String("revisionId")).toString()));
    const std::optional<std::uint64_t> actions =
        head && position && revision
            ? hydraulic::verifiedHydraulicRevisionActionCount(service, draft.projectId, head->name, *revision)
            : std::nullopt;
    if (!actions || *position > *actions) {
      reference->reset();
    }
  }
}

bool samePosition(const WorkingCopyInfo& a, const WorkingCopyInfo& b) {
  return a.generation == b.generation && a.baseRevision == b.baseRevision &&
         a.historyRevisionId == b.historyRevisionId && a.historyActionPosition == b.historyActionPosition &&
         a.draftActionPosition == b.draftActionPosition && a.eventCount == b.eventCount;
}

void historyCursor(ProjectService& service, Call& call) {
  const WorkingCopyInfo draft = service.workingCopy(pathParam(call, "draft"), false);
  Adjacent adjacent = adjacentActions(service, draft);
  if (!draft.baseRevision && !draft.historyRevisionId) {
    keepVerifiedDraftTargets(service, draft, adjacent);
  }
  keepNavigableArchiveTargets(service, draft, adjacent);
  // Only the position is compared: the meta record alone gives it.
  const WorkingCopyInfo again = service.workingCopyMeta(draft.draftId);
  const std::optional<RevisionGraphHead> head = service.branchById(draft.projectId, draft.branchId);
  if (!head || head->revision != draft.baseRevision || !samePosition(draft, again)) {
    throw ProjectError(ProjectErrorKind::Conflict, "history cursor changed while resolving adjacent actions");
  }
  const std::uint64_t e = draft.eventCount;
  const std::uint64_t p = draft.draftActionPosition.value_or(e);
  const bool archivedMode = draft.historyRevisionId && draft.historyActionPosition;
  QString kind = QStringLiteral("draft");
  if (draft.historyActionPosition) {
    kind = QStringLiteral("archived");
  } else if (draft.historyRevisionId) {
    kind = QStringLiteral("checkpoint");
  }
  send(
      call.response,
      okReply({{QStringLiteral("draftId"), qtext(draft.draftId)},
               {QStringLiteral("generation"), QString::number(draft.generation)},
               {QStringLiteral("baseRevision"), optionalRevision(draft.baseRevision)},
               {QStringLiteral("journalCount"), QString::number(e)},
               {QStringLiteral("actionPosition"), QString::number(p)},
               {QStringLiteral("hasPreviousDraftAction"), !archivedMode && p > 0},
               {QStringLiteral("hasNextDraftAction"), !archivedMode && p < e},
               {QStringLiteral("canBranchFromHistory"), draft.historyArchiveOperationId.has_value()},
               {QStringLiteral("forkRevisionId"), optionalText(draft.forkRevisionId)},
               {QStringLiteral("forkActionPosition"), optionalNumber(draft.forkActionPosition)},
               {QStringLiteral("previousAction"), referenceJson(adjacent.previous)},
               {QStringLiteral("nextAction"), referenceJson(adjacent.next)},
               {QStringLiteral("selectionKind"), kind},
               {QStringLiteral("archivedRevisionId"), optionalText(draft.historyRevisionId)},
               {QStringLiteral("archivedActionPosition"), optionalNumber(draft.historyActionPosition)},
               {QStringLiteral("archiveCommitOperationId"), optionalText(draft.historyArchiveOperationId)}}));
}

// The network `networkId` as the draft's changes over its base revision give it.
model::NetworkHydraulic historyNetworkAtDraft(ProjectService& service, const WorkingCopyInfo& draft,
                                              const QUuid& networkId) {
  // The cursor's proof or the last navigation loaded the network of these very records.
  if (std::optional<model::NetworkHydraulic> kept =
          hydraulic::keptDraftHydraulicNetwork(service, draft, networkId)) {
    return std::move(*kept);
  }
  std::map<ModelKey, std::optional<ModelRecord>> changes;
  for (const ModelChange& change : draft.changes) {
    requireInput(changes.emplace(change.key, change.record).second,
                 "duplicate native records in History draft candidate");
  }
  const hydraulic::RecordLookup lookup = [&](const ModelKey& key) -> std::optional<ModelRecord> {
    if (const auto found = changes.find(key); found != changes.end()) {
      return found->second;
    }
    if (draft.baseRevision) {
      return service.getModelAtRevision(draft.projectId, *draft.baseRevision, key);
    }
    return std::nullopt;
  };
  std::optional<model::NetworkHydraulic> network = hydraulic::loadDraftHydraulicNetwork(lookup, networkId);
  if (!network) {
    throw ProjectError(ProjectErrorKind::Conflict,
                       "History network is unavailable at the selected candidate");
  }
  hydraulic::keepDraftHydraulicNetwork(service, draft, *network);
  return std::move(*network);
}

QUuid networkUuid(const std::string& text) {
  parseUuid(text);
  return QUuid::fromString(qtext(text));
}

void historyReconcile(ProjectService& service, KeptNetworkImages& kept, Call& call) {
  for (const auto& [name, value] : call.request.params) {
    requireInput(name == "networkId", "unknown History reconciliation query parameter");
  }
  const std::optional<std::string> networkText = queryValue(call.request, "networkId");
  requireInput(networkText.has_value(), "missing History reconciliation networkId");
  const QUuid networkId = networkUuid(*networkText);
  const std::string draftId = pathParam(call, "draft");
  const WorkingCopyInfo draft = service.workingCopy(draftId, false);
  const std::string digest = historyNetworkDigest(kept, historyNetworkAtDraft(service, draft, networkId));
  const WorkingCopyInfo again = service.workingCopy(draftId, false);
  if (!samePosition(draft, again) || draft.historyOperationId != again.historyOperationId) {
    throw ProjectError(ProjectErrorKind::Conflict, "History candidate changed during reconciliation");
  }
  const bool archived = draft.historyRevisionId && draft.historyActionPosition;
  QString kind = QStringLiteral("draft");
  if (draft.historyRevisionId) {
    kind = archived ? QStringLiteral("archived") : QStringLiteral("checkpoint");
  }
  const std::uint64_t position =
      archived ? *draft.historyActionPosition : draft.draftActionPosition.value_or(draft.eventCount);
  send(call.response,
       okReply({{QStringLiteral("draftId"), qtext(draft.draftId)},
                {QStringLiteral("sessionId"), qtext(draft.sessionId)},
                {QStringLiteral("networkId"), networkId.toString(QUuid::WithoutBraces)},
                {QStringLiteral("networkSha256"), qtext(digest)},
                {QStringLiteral("generation"), QString::number(draft.generation)},
                {QStringLiteral("baseRevision"), optionalRevision(draft.baseRevision)},
                {QStringLiteral("journalCount"), QString::number(draft.eventCount)},
                {QStringLiteral("selectionKind"), kind},
                {QStringLiteral("revisionId"),
                 archived ? optionalText(draft.historyRevisionId) : QJsonValue(QJsonValue::Null)},
                {QStringLiteral("actionPosition"), QString::number(position)},
                {QStringLiteral("lastNavigationOperationId"), optionalText(draft.historyOperationId)},
                {QStringLiteral("lastNavigationSourceGeneration"),
                 optionalNumber(draft.historySourceGeneration)}}));
}

struct NavigationRequest {
  std::string operationId;
  std::optional<RevisionId> expectedHead;
  std::uint64_t actionPosition = 0;
  std::optional<RevisionId> revision;
  std::string draftId;
  std::string sessionId;
  std::string fencingToken;
  std::uint64_t expectedGeneration = 0;
  std::optional<QUuid> networkId;
};

NavigationRequest navigationRequest(const Call& call, const QJsonObject& body) {
  NavigationRequest request;
  request.operationId = requiredString(body, "operationId");
  requireInput(UuidV7::parse(request.operationId).has_value(),
               "history navigation operationId must be UUIDv7");
  const QJsonValue head = body.value(QLatin1String("expectedHead"));
  requireInput(head.isNull() || head.isString(), "expectedHead must be a revision UUIDv7 or null");
  if (head.isString()) {
    request.expectedHead = parseRevisionId(requiredString(body, "expectedHead"));
  }
  request.actionPosition = strictUint64(body, "actionPosition");
  requireInput(request.actionPosition <= kJournalLimit, "draft actionPosition exceeds journal limit");
  if (body.contains(QLatin1String("revisionId"))) {
    requireInput(body.value(QLatin1String("revisionId")).isString(),
                 "revisionId must be a revision UUIDv7 when provided");
    requireInput(request.expectedHead.has_value(),
                 "archived action navigation requires a committed expectedHead");
    request.revision = parseRevisionId(requiredString(body, "revisionId"));
  }
  request.draftId = pathParam(call, "draft");
  request.sessionId = requiredString(body, "sessionId");
  request.fencingToken = requiredString(body, "fencingToken");
  request.expectedGeneration = strictUint64(body, "expectedGeneration");
  if (body.contains(QLatin1String("networkId"))) {
    request.networkId = networkUuid(requiredString(body, "networkId"));
  }
  return request;
}

// The network as the client holds it before this navigation: the draft's current state, or the
// retained source state when the request repeats a navigation that already took effect. `read`
// gets the draft as read whole, for the step to take.
std::optional<model::NetworkHydraulic> navigationSource(ProjectService& service,
                                                        const NavigationRequest& request,
                                                        WorkingCopyInfo& read) {
  read = service.workingCopy(request.draftId, true);
  const WorkingCopyInfo& draft = read;
  if (draft.generation == request.expectedGeneration) {
    return historyNetworkAtDraft(service, draft, *request.networkId);
  }
  if (draft.historyOperationId == request.operationId &&
      draft.historySourceGeneration == request.expectedGeneration) {
    return historyNetworkAtDraft(
        service,
        service.historyNavigationSource(request.draftId, request.operationId, request.expectedGeneration),
        *request.networkId);
  }
  return std::nullopt;
}

void historyNavigate(ProjectService& service, KeptNetworkImages& kept, Call& call) {
  if (pinRefused(service, call)) {
    return;
  }
  const QJsonObject body = parseBody(call, kSmallBody);
  requireKeys(body, {"operationId", "sessionId", "fencingToken", "expectedGeneration", "expectedHead",
                     "actionPosition", "revisionId", "networkId"});
  const NavigationRequest request = navigationRequest(call, body);
  std::optional<model::NetworkHydraulic> source;
  std::optional<WorkingCopyInfo> read;
  if (request.networkId) {
    source = navigationSource(service, request, read.emplace());
  }
  QString error;
  std::optional<model::NetworkHydraulic> published;
  const std::optional<WorkingCopyInfo> result =
      request.revision ? hydraulic::navigateVerifiedHydraulicAction(
                             service, request.operationId, request.draftId, request.sessionId,
                             request.fencingToken, *request.expectedHead, *request.revision,
                             request.actionPosition, request.expectedGeneration, &error)
                       : hydraulic::navigateVerifiedHydraulicDraftAction(
                             service, request.operationId, request.draftId, request.sessionId,
                             request.fencingToken, request.expectedHead, request.actionPosition,
                             request.expectedGeneration, &error, &published, read ? &*read : nullptr);
  if (!result) {
    send(call.response,
         errorReply(409, "history_not_navigable",
                    QStringLiteral("Action navigation is stale, unsupported or failed MODEL verification")));
    return;
  }
  QJsonObject reply = workingCopyJson(*result, false);
  if (request.networkId && source) {
    // A new draft navigation's plan already read its published changes back as a network.
    if (!published || published->uuid != *request.networkId) {
      published = historyNetworkAtDraft(service, *result, *request.networkId);
    }
    reply.insert(QStringLiteral("historyDelta"), verifiedHistoryNetworkDelta(kept, *source, *published));
  } else if (request.networkId) {
    reply.insert(QStringLiteral("deltaRecoveryRequired"), true);
  }
  send(call.response, okReply(reply));
}

}  // namespace

void addHistoryRoutes(RouteList& routes, ProjectService& service) {
  // The states the last deltas and digests were made for, this server's own: freed with its routes.
  const std::shared_ptr<KeptNetworkImages> kept = newKeptNetworkImages();
  const auto withKept = [&service, kept](void (*route)(ProjectService&, KeptNetworkImages&, Call&)) {
    return RouteHandler([&service, kept, route](Call& call) {
      guarded(call.response, [&] { route(service, *kept, call); });
    });
  };
  routes.push_back(
      {"GET", "/zofta/v1/working-copies/:draft/history/cursor", 0, guardedRoute(service, historyCursor)});
  routes.push_back(
      {"GET", "/zofta/v1/working-copies/:draft/history/reconcile", 0, withKept(historyReconcile)});
  routes.push_back(
      {"POST", "/zofta/v1/working-copies/:draft/history/navigate", kSmallBody, withKept(historyNavigate)});
}

}  // namespace velto::zofta::http::detail
