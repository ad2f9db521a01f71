#pragma once

// Helpers of the local commit tests: a leased draft with a saved candidate and journal, and one
// commit request that can be sent again unchanged.

#include "working_copy_support.h"

#include <velto/store/local_commit.h>
#include <velto/store/project_service.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velto::zofta::test {

inline CommitMetadata commitAuthor(std::string message = "commit the draft") {
  return CommitMetadata{*UuidV7::parse("0190f5a7-3b2c-7d4e-8f01-0000000000aa"), "Engineer",
                        std::move(message)};
}

struct CommitRequest {
  std::string operationId;
  std::string draftId;
  std::string sessionId;
  std::string fencingToken;
  std::uint64_t expectedGeneration = 0;
  std::optional<RevisionId> expectedHead;
  CommitMetadata metadata = commitAuthor();

  LocalCommitInfo send(ProjectService& service) const {
    return service.commitWorkingCopy(operationId, draftId, sessionId, fencingToken, expectedGeneration,
                                     expectedHead, metadata);
  }
};

// Changes of the keys numbered `first`..`first + count - 1`, each `payload` long.
inline std::vector<ModelChange> numberedChanges(int first, int count, std::size_t payload = 8) {
  std::vector<ModelChange> changes;
  for (int i = first; i < first + count; ++i) {
    changes.push_back(
        putChange(byteKey(static_cast<std::uint8_t>(0x10 + (i >> 8)), static_cast<std::uint8_t>(i)),
                  std::string(payload, static_cast<char>('a' + i % 26))));
  }
  return changes;
}

// A draft of `branchId` based on `base`, leased, with `changes` and `events` edit events saved;
// the request that commits it under a fresh operation id.
inline CommitRequest savedDraft(ProjectService& service, const std::string& projectId,
                                const std::string& branchId, const std::optional<RevisionId>& base,
                                const std::vector<ModelChange>& changes, int events = 2) {
  const std::string session = freshId();
  const WorkingCopyInfo draft = service.createWorkingCopyForBranch(projectId, branchId, base, session);
  const WorkingCopyLease lease = service.acquireWorkingCopyLease(draft.draftId, session, 120);
  std::vector<Bytes> frames;
  for (int i = 0; i < events; ++i) {
    frames.push_back(freshFrame("event " + std::to_string(i)));
  }
  const WorkingCopyInfo saved =
      frames.empty()
          ? service.saveWorkingCopyChanges(draft.draftId, session, lease.token, lease.generation, changes)
          : service.saveWorkingCopyTransactions(draft.draftId, session, lease.token, lease.generation,
                                                changes, frames, std::nullopt);
  return CommitRequest{freshId(),        draft.draftId, session,       lease.token,
                       saved.generation, base,          commitAuthor()};
}

}  // namespace velto::zofta::test
