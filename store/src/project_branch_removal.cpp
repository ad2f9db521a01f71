// Deleting and truncating a branch by id, after confirming the head the caller saw, together
// with the drafts made on it. A durable intent is published before anything changes and its
// replay does the removal, so that a stopped removal is completed at the next start.

#include <velto/store/project_service.h>

#include "history_deletion_intents.h"

namespace velto::zofta {
namespace {

using history_deletion::HistoryDeletionIntent;

struct RemovalTarget {
  ProjectId project;
  BranchId branch;
};

RemovalTarget removalTarget(std::string_view projectId, std::string_view branchId) {
  const std::optional<ProjectId> project = ProjectId::parse(projectId);
  const std::optional<BranchId> branch = BranchId::parse(branchId);
  if (!project || !branch) {
    throw ProjectError(ProjectErrorKind::Invalid, "UUIDv7 project and branch required");
  }
  return {*project, *branch};
}

// The mutexes of the drafts to discard, tried and never waited for: a save in progress makes
// the removal fail at once rather than queue behind the edit.
class HeldDrafts {
public:
  void tryHold(const std::shared_ptr<std::mutex>& mutex) {
    std::unique_lock lock(*mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
      throw ProjectError(ProjectErrorKind::Busy, "working copy is being edited; retry deletion");
    }
    mutexes_.push_back(mutex);
    locks_.push_back(std::move(lock));
  }

private:
  std::vector<std::shared_ptr<std::mutex>> mutexes_;  // outlive the locks below
  std::vector<std::unique_lock<std::mutex>> locks_;
};

// Under the project's operation mutex, so the head cannot move between the check and the
// removal. True when the branch no longer exists afterwards.
bool removeHistory(ProjectService& service, Repository& repository, std::string_view projectId,
                   std::string_view branchId, const std::optional<RevisionId>& expectedHead,
                   const std::optional<RevisionId>& firstRemoved, bool discardWorkingCopies) {
  const RemovalTarget target = removalTarget(projectId, branchId);
  const std::optional<RevisionGraphHead> head = repository.branchById(target.project, target.branch);
  if (!head) {
    throw ProjectError(ProjectErrorKind::NotFound, "branch not found");
  }
  if (head->revision != expectedHead) {
    throw ProjectError(ProjectErrorKind::Conflict, "branch HEAD changed since confirmation");
  }
  if (firstRemoved) {
    try {
      repository.truncateBranch(target.project, target.branch, expectedHead, *firstRemoved, true);
    } catch (const StorageError& error) {
      rethrowTranslated(error);
    }
  }
  HistoryDeletionIntent intent{std::string(projectId), std::string(branchId), expectedHead, firstRemoved, {}};
  for (const WorkingCopyInfo& draft : service.listWorkingCopies()) {
    if (draft.projectId == projectId && draft.branchId == branchId) {
      intent.workingCopyIds.push_back(draft.draftId);
    }
  }
  HeldDrafts held;
  if (!intent.workingCopyIds.empty()) {
    if (!discardWorkingCopies) {
      throw ProjectError(ProjectErrorKind::Conflict,
                         "branch has a saved working copy; confirm deletion with discardWorkingCopies");
    }
    for (const std::string& draftId : intent.workingCopyIds) {
      held.tryHold(service.draftLock(draftId));
    }
  }
  history_deletion::historyDeletionBody(intent);  // refuses an intent no reader would accept
  try {
    history_deletion::persistHistoryDeletion(service.root(), intent);
    history_deletion::replayHistoryDeletion(service.root(), repository, intent);
    for (const std::string& draftId : intent.workingCopyIds) {
      service.forgetLease(draftId);
    }
  } catch (...) {
    service.markUncertain();
    throw;
  }
  return !firstRemoved || !repository.branchById(target.project, target.branch);
}

}  // namespace

void ProjectService::deleteBranch(std::string_view projectId, std::string_view branchId,
                                  const std::optional<RevisionId>& expectedHead, bool discardWorkingCopies) {
  removalTarget(projectId, branchId);
  withRepository(projectId, [&](Repository& repository) {
    removeHistory(*this, repository, projectId, branchId, expectedHead, std::nullopt, discardWorkingCopies);
  });
}

bool ProjectService::truncateBranch(std::string_view projectId, std::string_view branchId,
                                    const std::optional<RevisionId>& expectedHead,
                                    const RevisionId& firstRemoved, bool discardWorkingCopies) {
  removalTarget(projectId, branchId);
  return withRepository(projectId, [&](Repository& repository) {
    return removeHistory(*this, repository, projectId, branchId, expectedHead, firstRemoved,
                         discardWorkingCopies);
  });
}

}  // namespace velto::zofta
