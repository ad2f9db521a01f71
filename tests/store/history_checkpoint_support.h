#pragma once

// A private root whose branch "main" holds three revisions made by local commits, and a leased
// clean draft on its HEAD.

#include "local_commit_support.h"

#include <velto/store/project_service.h>

#include <string>
#include <vector>

namespace velto::zofta::test {

inline ModelChange rootChange(int key) {
  return putChange(byteKey(static_cast<std::uint8_t>(key)), "network", 100);
}

inline ModelChange keyed(int key, std::string_view value) {
  return value.empty() ? removeChange(byteKey(static_cast<std::uint8_t>(key)))
                       : putChange(byteKey(static_cast<std::uint8_t>(key)), value);
}

struct CommittedHistory {
  explicit CommittedHistory(const std::filesystem::path& path) : drafts(path) {
    ProjectService& service = *drafts.service;
    // First revision: keys 1..4 and a network root under 7.
    commit(service, std::nullopt, {keyed(1, "a"), keyed(2, "a"), keyed(3, "a"), keyed(4, "a"), rootChange(7)},
           2);
    // Removes 2 and the root 7, changes 3, adds 5 and a root under 8.
    commit(service, revisions[0], {keyed(2, ""), keyed(3, "b"), keyed(5, "c"), keyed(7, ""), rootChange(8)},
           3);
    commit(service, revisions[1], {keyed(1, "d"), keyed(6, "e")}, 1);
  }

  void commit(ProjectService& service, const std::optional<RevisionId>& base,
              const std::vector<ModelChange>& changes, int events) {
    const CommitRequest request =
        savedDraft(service, drafts.projectId, drafts.branchId, base, changes, events);
    const LocalCommitInfo info = request.send(service);
    revisions.push_back(*RevisionId::parse(info.revision));
    operations.push_back(info.operationId);
  }

  // A clean draft on HEAD with a live lease.
  struct Writer {
    std::string draftId;
    std::string session;
    std::string token;
    std::uint64_t generation = 0;

    // Saves `changes` with `frames` as journal events.
    void save(ProjectService& service, const std::vector<ModelChange>& changes,
              const std::vector<Bytes>& frames) {
      generation =
          service
              .saveWorkingCopyTransactions(draftId, session, token, generation, changes, frames, std::nullopt)
              .generation;
    }
    // Commits the draft on `base`; the draft moves onto the new revision.
    LocalCommitInfo commit(ProjectService& service, const RevisionId& base) {
      const LocalCommitInfo info =
          CommitRequest{freshId(), draftId, session, token, generation, base}.send(service);
      generation = service.workingCopy(draftId, false).generation;
      return info;
    }
  };
  Writer leasedDraft() {
    Writer writer;
    writer.session = freshId();
    writer.draftId =
        drafts.service->createWorkingCopyForBranch(drafts.projectId, drafts.branchId, head(), writer.session)
            .draftId;
    const WorkingCopyLease lease =
        drafts.service->acquireWorkingCopyLease(writer.draftId, writer.session, 120);
    writer.token = lease.token;
    writer.generation = lease.generation;
    return writer;
  }
  const RevisionId& head() const { return revisions.back(); }

  DraftRoot drafts;
  std::vector<RevisionId> revisions;
  std::vector<std::string> operations;
};

}  // namespace velto::zofta::test
