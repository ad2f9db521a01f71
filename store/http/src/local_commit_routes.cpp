// Local commits: a saved draft becomes one revision per client-chosen operation id, and the
// outcome of an operation can be asked for after a lost reply.

#include "working_copy_routes.h"

#include <velto/store/local_commit.h>

namespace velto::zofta::http::detail {
namespace {

// A rejection is an outcome, not a failure: it travels in the object with 409.
Reply localCommitReply(const LocalCommitInfo& info, bool statusByState) {
  const char* state = "pending";
  int status = 202;
  if (info.state == LocalCommitState::Succeeded) {
    state = "succeeded";
    status = 200;
  } else if (info.state == LocalCommitState::Rejected) {
    state = "rejected";
    status = 409;
  }
  const bool succeeded = info.state == LocalCommitState::Succeeded;
  return okReply({{QStringLiteral("operationId"), qtext(info.operationId)},
                  {QStringLiteral("state"), QLatin1String(state)},
                  {QStringLiteral("revision"), succeeded ? QJsonValue(qtext(info.revision)) : QJsonValue()},
                  {QStringLiteral("reason"),
                   info.state == LocalCommitState::Rejected ? qtext(info.rejection) : QString()}},
                 statusByState ? status : 200);
}

bool whitespaceOnly(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

void commitDraft(ProjectService& service, Call& call) {
  const QJsonObject body = parseBody(call, kMergeBody);
  requireKeys(body, {"operationId", "draftId", "sessionId", "fencingToken", "expectedGeneration",
                     "expectedHead", "author", "message"});
  const QJsonValue head = body.value(QLatin1String("expectedHead"));
  requireInput(head.isString() || head.isNull(), "expectedHead must be a revision UUID or null");
  std::optional<RevisionId> expectedHead;
  if (head.isString()) {
    expectedHead = parseRevisionId(requiredString(body, "expectedHead"));
  }
  const CommitMetadata metadata = parseCommitMetadata(body, std::nullopt);
  requireInput(!whitespaceOnly(metadata.message), "commit message cannot be whitespace only");
  const std::uint64_t expectedGeneration = strictUint64(body, "expectedGeneration");
  const std::string fencingToken = requiredString(body, "fencingToken");
  const std::string sessionId = requiredString(body, "sessionId");
  const std::string draftId = requiredString(body, "draftId");
  const std::string operationId = requiredString(body, "operationId");
  const LocalCommitInfo info = service.commitWorkingCopy(operationId, draftId, sessionId, fencingToken,
                                                         expectedGeneration, expectedHead, metadata);
  send(call.response, localCommitReply(info, true));
}

void localCommitStatus(ProjectService& service, Call& call) {
  send(call.response, localCommitReply(service.localCommitStatus(pathParam(call, "operationId")), false));
}

}  // namespace velto::zofta::http::detail
