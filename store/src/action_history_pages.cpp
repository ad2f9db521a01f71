// Pages of edit actions along a branch's active action path. The path runs from the HEAD (or a
// forked draft's fork revision) through logical parents: the first parent, or the archived fork
// source of a local commit made from a forked draft, of which only the actions before the fork
// position stay active. A merge ends what History can undo.

#include <velto/store/project_service.h>

#include "local_commit_records.h"
#include "service_checks.h"
#include "working_copy_files.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace velto::zofta {
using namespace service_checks;

namespace {

std::optional<RevisionId> firstParent(const RevisionGraphRevision& revision) {
  if (revision.parents.empty()) {
    return std::nullopt;
  }
  return revision.parents.front().id;
}

}  // namespace

BranchActionHistoryPage ProjectService::branchActionHistory(
    std::string_view projectId, std::string_view branch, std::uint64_t limit,
    const std::optional<RevisionId>& after, std::optional<std::string_view> draftId,
    std::uint64_t draftOffset, std::optional<std::uint64_t> expectedDraftGeneration) {
  const bool draftArguments =
      draftId ? working_copy::validUuidV7(*draftId) &&
                    (draftOffset == 0 || (expectedDraftGeneration && draftOffset <= maxActionPageOffset))
              : draftOffset == 0 && !expectedDraftGeneration;
  requireArguments(limit >= 1 && limit <= maxActionHistoryCommits && draftArguments,
                   "invalid history page size, draft or draft offset");
  checkHealthy();
  const auto branchNow = [&] {
    std::optional<BranchId> id;
    try {
      id = branchId(projectId, branch);
    } catch (const ProjectError& error) {
      if (error.kind() != ProjectErrorKind::NotFound) {
        throw;
      }
    }
    if (!id) {
      throw ProjectError(ProjectErrorKind::NotFound, "history branch not found");
    }
    return *id;
  };
  const BranchId id = branchNow();
  const std::optional<RevisionGraphHead> head = branchById(projectId, id.toString());
  if (!head) {
    throw ProjectError(ProjectErrorKind::NotFound, "history branch not found");
  }
  std::optional<RevisionId> cur = head->revision;
  // The actions the path keeps of the next revision: all, or those before a carried fork position.
  std::uint64_t activeLimit = UINT64_MAX;
  if (draftId) {
    const WorkingCopyInfo draft = workingCopy(*draftId, false);
    conflictUnless(draft.projectId == projectId && draft.branchId == id.toString() &&
                       draft.baseRevision == head->revision,
                   "History fork draft belongs to a different HEAD or branch");
    if (draft.forkRevisionId) {
      const std::optional<RevisionId> fork = RevisionId::parse(*draft.forkRevisionId);
      conflictUnless(fork && draft.forkActionPosition, "History fork has an invalid source coordinate");
      cur = fork;
      activeLimit = *draft.forkActionPosition;
    }
  }
  BranchActionHistoryPage page;
  bool collecting = !after;
  std::set<RevisionId> visited;
  for (std::uint64_t steps = 0; cur && steps < actionPathBudget; ++steps) {
    conflictUnless(visited.insert(*cur).second, "history fork origin cycle");
    const RevisionGraphRevision current = revision(projectId, *cur);
    std::optional<PersistedLocalCommit> record =
        local_commit::indexedLocalCommit(root_, repositoryId_, projectId, *cur);
    if (record && record->state == LocalCommitState::Pending) {
      localCommitStatus(record->operationId);
      record = local_commit::indexedLocalCommit(root_, repositoryId_, projectId, *cur);
    }
    if (record && record->state != LocalCommitState::Succeeded) {
      throw StorageError(StorageErrorKind::Corruption, "indexed published revision has no succeeded Commit");
    }
    bool listed = false;
    if (collecting) {
      if (page.commits.size() == limit) {
        page.nextCursor = page.commits.back().revision.id;
        break;
      }
      BranchActionHistoryEntry entry;
      entry.revision = current;
      if (record) {
        entry.operationId = record->operationId;
        const std::size_t active =
            static_cast<std::size_t>(std::min<std::uint64_t>(record->actions.size(), activeLimit));
        for (std::size_t i = 0; i < active; ++i) {
          entry.actions.push_back(record->actions[i].eventId);
        }
      }
      page.commits.push_back(std::move(entry));
      listed = true;
    } else if (cur == after) {
      collecting = true;
    }
    conflictUnless(current.parents.size() <= 1, "merge revision is a checkpoint-only History boundary");
    std::optional<RevisionId> next = firstParent(current);
    activeLimit = UINT64_MAX;
    if (record) {
      activeLimit = record->forkPosition.value_or(UINT64_MAX);
      if (record->forkRevision) {
        const std::optional<RevisionId> fork = RevisionId::parse(*record->forkRevision);
        conflictUnless(fork && record->forkOperation && record->forkPosition && *fork != *cur,
                       "incomplete archived fork source");
        std::optional<RevisionId> candidate = next;
        for (std::uint64_t read = 0;; ++read) {
          conflictUnless(candidate && read < actionPathBudget, "archived fork source is not an ancestor");
          if (*candidate == *fork) {
            break;
          }
          const RevisionGraphRevision ancestor = revision(projectId, *candidate);
          conflictUnless(ancestor.parents.size() <= 1, "archived fork source is not an ancestor");
          candidate = firstParent(ancestor);
        }
        next = fork;
      }
    }
    if (listed && next) {
      page.commits.back().logicalParentRevisionId = next->toString();
    }
    cur = next;
  }
  requireArguments(collecting, "history cursor is not on the active action path");
  if (draftId) {
    const WorkingCopyInfo draft = workingCopy(*draftId, true);
    conflictUnless(draft.projectId == projectId && draft.branchId == branchNow().toString(),
                   "history draft belongs to another project or branch");
    conflictUnless(!expectedDraftGeneration || *expectedDraftGeneration == draft.generation,
                   "draft history generation changed; restart pagination");
    requireArguments(draftOffset <= draft.events.size(), "draft history offset exceeds current journal");
    page.draftId = draft.draftId;
    page.draftGeneration = draft.generation;
    page.draftJournalCount = draft.eventCount;
    const std::uint64_t end =
        draftOffset + std::min<std::uint64_t>(maxDraftActionPageEvents, draft.events.size() - draftOffset);
    for (std::uint64_t i = draftOffset; i < end; ++i) {
      page.draftActions.push_back(draft.events[i].eventId);
      page.draftActionDetails.push_back(draft.events[i]);
    }
    if (end < draft.events.size()) {
      page.draftNextOffset = end;
    }
  }
  return page;
}

RevisionActionPage ProjectService::revisionActionPage(std::string_view projectId, std::string_view branch,
                                                      const RevisionId& revision, std::uint64_t offset,
                                                      std::uint64_t limit,
                                                      std::optional<std::string_view> draftId) {
  requireArguments(limit >= 1 && limit <= maxActionPageEvents && offset <= maxActionPageOffset,
                   "invalid archived action page size or offset");
  checkHealthy();
  history(projectId, branch, 1, revision);
  RevisionActionPage page;
  page.revisionId = revision.toString();
  std::optional<PersistedLocalCommit> record =
      local_commit::indexedLocalCommit(root_, repositoryId_, projectId, revision);
  if (!record) {
    return page;
  }
  if (record->state == LocalCommitState::Pending) {
    localCommitStatus(record->operationId);
    record = local_commit::indexedLocalCommit(root_, repositoryId_, projectId, revision);
  }
  if (!record || record->state != LocalCommitState::Succeeded) {
    throw StorageError(StorageErrorKind::Corruption, "indexed published revision has no succeeded Commit");
  }
  // The active count is what the path keeps of the archive.
  std::optional<std::uint64_t> total;
  std::optional<RevisionId> after;
  constexpr std::uint64_t maxPathPages = actionPathBudget / maxActionHistoryCommits + 1;
  for (std::uint64_t calls = 0; !total && calls < maxPathPages; ++calls) {
    const BranchActionHistoryPage path =
        branchActionHistory(projectId, branch, maxActionHistoryCommits, after, draftId, 0, std::nullopt);
    for (const BranchActionHistoryEntry& entry : path.commits) {
      if (entry.revision.id == revision) {
        total = entry.actions.size();
        break;
      }
    }
    if (!path.nextCursor) {
      break;
    }
    after = path.nextCursor;
  }
  conflictUnless(total.has_value(), "revision is outside the active History action path");
  requireArguments(offset <= *total, "archive offset exceeds active History action count");
  page.operationId = record->operationId;
  page.total = *total;
  const std::uint64_t count = std::min(limit, *total - offset);
  page.actions.assign(record->actions.begin() + static_cast<std::ptrdiff_t>(offset),
                      record->actions.begin() + static_cast<std::ptrdiff_t>(offset + count));
  if (offset + count < *total) {
    page.nextOffset = offset + count;
  }
  return page;
}

}  // namespace velto::zofta
