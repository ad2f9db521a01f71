// The archived edit actions of a branch's commits and of a draft's journal, paged, with labels
// read from their edit-transaction frames.

#include "payload_forms.h"

#include <velto/store/http/zofta_http_routes.h>

#include <velto/model/model_edit_transaction.h>
#include <velto/store/action_history.h>

namespace velto::zofta::http {
namespace detail {
namespace {

// 1 to `digits` ASCII digits whose value is at most `max`; the default when absent.
std::optional<std::uint64_t> digitParameter(const std::optional<std::string>& text, std::size_t digits,
                                            std::uint64_t max, std::uint64_t fallback) {
  if (!text) {
    return fallback;
  }
  if (text->empty() || text->size() > digits || text->find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const char c : *text) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) {
      return std::nullopt;
    }
    value = value * 10 + digit;
  }
  return value <= max ? std::optional<std::uint64_t>(value) : std::nullopt;
}

QJsonValue offsetOrNull(const std::optional<std::uint64_t>& offset) {
  return offset ? QJsonValue(static_cast<qint64>(*offset)) : QJsonValue(QJsonValue::Null);
}

QJsonObject commitJson(const BranchActionHistoryEntry& entry) {
  QJsonArray actions;
  for (const std::string& action : entry.actions) {
    actions.append(qtext(action));
  }
  return {{QStringLiteral("revision"), revisionJson(entry.revision)},
          {QStringLiteral("operationId"), optionalText(entry.operationId)},
          {QStringLiteral("actions"), actions},
          {QStringLiteral("actionCount"), static_cast<qint64>(entry.actions.size())},
          {QStringLiteral("logicalParentRevisionId"), optionalText(entry.logicalParentRevisionId)},
          {QStringLiteral("checkpointOnly"), entry.actions.empty()}};
}

QJsonObject draftJson(const BranchActionHistoryPage& page) {
  QJsonArray actions;
  for (const std::string& action : page.draftActions) {
    actions.append(qtext(action));
  }
  QJsonArray details;
  for (const WorkingCopyEvent& event : page.draftActionDetails) {
    details.append(historyActionJson(event, false));
  }
  return {{QStringLiteral("id"), qtext(*page.draftId)},
          {QStringLiteral("generation"), QString::number(page.draftGeneration)},
          {QStringLiteral("journalCount"), QString::number(page.draftJournalCount)},
          {QStringLiteral("actions"), actions},
          {QStringLiteral("actionDetails"), details},
          {QStringLiteral("nextOffset"), offsetOrNull(page.draftNextOffset)}};
}

void actionHistory(ProjectService& service, Call& call) {
  const std::optional<std::uint32_t> limit = pageSize(queryValue(call.request, "limit"), 5, 10);
  requireInput(limit.has_value(), "invalid action-history limit");
  std::optional<RevisionId> after;
  if (const std::optional<std::string> text = queryValue(call.request, "after")) {
    after = parseRevisionId(*text);
  }
  const std::optional<std::string> draftId = queryValue(call.request, "draftId");
  std::optional<std::uint64_t> expectedGeneration;
  if (const std::optional<std::string> text = queryValue(call.request, "expectedDraftGeneration")) {
    expectedGeneration = digitParameter(text, 20, UINT64_MAX, 0);
    requireInput(expectedGeneration.has_value(), "invalid expected draft generation");
  }
  const std::optional<std::uint64_t> draftOffset =
      digitParameter(queryValue(call.request, "draftOffset"), 5, maxActionPageOffset, 0);
  requireInput(draftOffset.has_value(), "invalid draft offset");
  const std::string branch = pathParam(call, "branch");
  const std::string projectId = pathParam(call, "id");
  std::optional<std::string_view> draft;
  if (draftId) {
    draft = *draftId;
  }
  const BranchActionHistoryPage page =
      service.branchActionHistory(projectId, branch, *limit, after, draft, *draftOffset, expectedGeneration);
  QJsonArray commits;
  for (const BranchActionHistoryEntry& entry : page.commits) {
    commits.append(commitJson(entry));
  }
  std::optional<std::string> next;
  if (page.nextCursor) {
    next = revisionIdString(*page.nextCursor);
  }
  send(call.response, okReply({{QStringLiteral("commits"), commits},
                               {QStringLiteral("nextCursor"), optionalText(next)},
                               {QStringLiteral("draft"),
                                page.draftId ? QJsonValue(draftJson(page)) : QJsonValue(QJsonValue::Null)}}));
}

void revisionActions(ProjectService& service, Call& call) {
  const std::optional<std::uint64_t> offset =
      digitParameter(queryValue(call.request, "offset"), 5, maxActionPageOffset, 0);
  requireInput(offset.has_value(), "invalid action frame pagination parameter");
  const std::optional<std::uint64_t> limit =
      digitParameter(queryValue(call.request, "limit"), 5, maxActionPageEvents, maxActionPageEvents);
  requireInput(limit.has_value(), "invalid action frame pagination parameter");
  requireInput(*limit > 0, "invalid action frame page limit");
  const std::optional<std::string> draftId = queryValue(call.request, "draftId");
  const RevisionId revision = parseRevisionId(pathParam(call, "revisionId"));
  const std::string branch = pathParam(call, "branch");
  const std::string projectId = pathParam(call, "id");
  std::optional<std::string_view> draft;
  if (draftId) {
    draft = *draftId;
  }
  const RevisionActionPage page =
      service.revisionActionPage(projectId, branch, revision, *offset, *limit, draft);
  QJsonArray actions;
  for (const WorkingCopyEvent& event : page.actions) {
    actions.append(historyActionJson(event, true));
  }
  send(call.response, okReply({{QStringLiteral("revisionId"), qtext(page.revisionId)},
                               {QStringLiteral("operationId"), optionalText(page.operationId)},
                               {QStringLiteral("total"), static_cast<qint64>(page.total)},
                               {QStringLiteral("actions"), actions},
                               {QStringLiteral("nextOffset"), offsetOrNull(page.nextOffset)}}));
}

}  // namespace

void addActionHistoryRoutes(RouteList& routes, ProjectService& service) {
  routes.push_back({"GET", "/zofta/v1/projects/:id/branches/:branch/action-history", 0,
                    guardedRoute(service, actionHistory)});
  routes.push_back({"GET", "/zofta/v1/projects/:id/branches/:branch/action-history/:revisionId/events", 0,
                    guardedRoute(service, revisionActions)});
}

}  // namespace detail

QJsonObject historyActionJson(const WorkingCopyEvent& event, bool withFrame) {
  QJsonObject object{
      {QStringLiteral("id"), detail::qtext(event.eventId)},
      {QStringLiteral("operation"), QJsonValue(QJsonValue::Null)},
      {QStringLiteral("description"), QJsonValue(QJsonValue::Null)},
      {QStringLiteral("label"), QStringLiteral("Action ") + detail::qtext(event.eventId.substr(0, 8))},
      {QStringLiteral("editCount"), QJsonValue(QJsonValue::Null)}};
  if (withFrame) {
    object.insert(QStringLiteral("frameBase64"), detail::encodePayload(event.frame));
  }
  const std::optional<model::ModelEditTransaction> transaction =
      model::ModelEditTransactionCodec::decode(QByteArrayView(
          reinterpret_cast<const char*>(event.frame.data()), static_cast<qsizetype>(event.frame.size())));
  if (!transaction ||
      transaction->transactionUuid.toString(QUuid::WithoutBraces).toStdString() != event.eventId) {
    return object;
  }
  object.insert(QStringLiteral("operation"), transaction->operation);
  if (transaction->label.isEmpty()) {
    object.insert(QStringLiteral("label"), transaction->operation);
  } else {
    object.insert(QStringLiteral("description"), transaction->label);
    object.insert(QStringLiteral("label"), transaction->label);
  }
  object.insert(QStringLiteral("editCount"), static_cast<qint64>(transaction->edits.size()));
  return object;
}

}  // namespace velto::zofta::http
