// Deleting and truncating a branch by id, after confirming the head the caller saw.

#include <velto/store/project_service.h>

namespace velto::zofta {
namespace {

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

// Under the project's operation mutex, so the head cannot move between this check and the
// removal. The branch's saved working copies are not looked at yet: they stay behind.
void confirmHead(Repository& repository, const RemovalTarget& target,
                 const std::optional<RevisionId>& expectedHead) {
  const std::optional<RevisionGraphHead> head = repository.branchById(target.project, target.branch);
  if (!head) {
    throw ProjectError(ProjectErrorKind::NotFound, "branch not found");
  }
  if (head->revision != expectedHead) {
    throw ProjectError(ProjectErrorKind::Conflict, "branch HEAD changed since confirmation");
  }
}

}  // namespace

void ProjectService::deleteBranch(std::string_view projectId, std::string_view branchId,
                                  const std::optional<RevisionId>& expectedHead, bool discardWorkingCopies) {
  (void)discardWorkingCopies;
  const RemovalTarget target = removalTarget(projectId, branchId);
  changeTranslated(projectId, [&](Repository& repository) {
    confirmHead(repository, target, expectedHead);
    repository.deleteBranch(target.project, target.branch, expectedHead);
  });
}

bool ProjectService::truncateBranch(std::string_view projectId, std::string_view branchId,
                                    const std::optional<RevisionId>& expectedHead,
                                    const RevisionId& firstRemoved, bool discardWorkingCopies) {
  (void)discardWorkingCopies;
  const RemovalTarget target = removalTarget(projectId, branchId);
  return changeTranslated(projectId, [&](Repository& repository) {
    confirmHead(repository, target, expectedHead);
    return repository.truncateBranch(target.project, target.branch, expectedHead, firstRemoved, false);
  });
}

}  // namespace velto::zofta
