// Pages of edit actions along a branch's active action path. The path runs from the HEAD (or a
// forked draft's fork revision) through logical parents: the first parent, or the archived fork
// source of a local commit made from a forked draft, of which only the actions before the fork
// position stay active. A merge ends what History can undo.

#include <velto/store/project_service.h>

#include "action_path_links.h"
#include "local_commit_records.h"
#include "service_checks.h"
#include "working_copy_files.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace velto::zofta {
using namespace service_checks;

// The logical parent of every revision a walk has checked, with the fork position it carries on.
// Revisions and the outcomes of their local commits never change, so a later walk may step over
// a known revision without reading it again: a page after a deep cursor does not read the whole
// path above it. Each project's links are read from its link file on first use and the links
// walks prove are appended to it, so that this holds after a restart too. Bounded: past
// `capacity` links it starts afresh, reading the files again.
struct ActionPathIndex {
  using Link = action_paths::Link;

  ActionPathIndex(std::filesystem::path projectsRoot, std::string repositoryId)
      : projectsRoot_(std::move(projectsRoot)), repositoryId_(std::move(repositoryId)) {}

  std::optional<Link> find(std::string_view project, const RevisionId& revision) {
    const std::lock_guard lock(mutex_);
    ProjectLinks& links = projectLinks(project);
    const auto link = links.links.find(revision);
    return link == links.links.end() ? std::nullopt : std::optional<Link>(link->second);
  }

  // Keeps a link a walk proved; `persist` writes it.
  void insert(std::string_view project, const RevisionId& revision, const Link& link) {
    const std::lock_guard lock(mutex_);
    if (size_ >= capacity) {
      projects_.clear();
      size_ = 0;
    }
    ProjectLinks& links = projectLinks(project);
    const auto [at, added] = links.links.try_emplace(revision, link);
    if (added) {
      ++size_;
      links.queued.push_back(action_paths::encodeLink(revision, link));
    } else {
      at->second = link;
    }
  }

  // Appends the project's new links to its file. The file only saves later walks their reads, so
  // a failure to write it fails nothing: the links stay in memory and the next start proves them
  // again.
  void persist(std::string_view project) noexcept {
    const std::lock_guard lock(mutex_);
    const auto found = projects_.find(project);
    if (found == projects_.end() || found->second.queued.empty()) {
      return;
    }
    ProjectLinks& links = found->second;
    std::vector<action_paths::LinkRecord> queued = std::move(links.queued);
    links.queued.clear();
    if (!links.file) {
      return;
    }
    const std::string header = action_paths::linkFileHeader(repositoryId_, project);
    if (links.fileRecords + queued.size() > action_paths::maxFileLinks) {
      // Start the file afresh with every link known now.
      queued.clear();
      for (const auto& [revision, link] : links.links) {
        queued.push_back(action_paths::encodeLink(revision, link));
      }
      links.fileRecords = 0;
      links.soundBytes = 0;
      if (queued.size() > action_paths::maxFileLinks) {
        queued.resize(static_cast<std::size_t>(action_paths::maxFileLinks));
      }
    }
    try {
      links.soundBytes =
          action_paths::appendLinks(*links.file, header, links.soundBytes, links.fileBytes, queued);
      links.fileBytes = links.soundBytes;
      links.fileRecords += queued.size();
    } catch (const std::exception& error) {
      std::cerr << "VELTO database: action path index " << links.file->string()
                << " not written: " << error.what() << "\n";
      links.file.reset();
    }
  }

  static constexpr std::size_t capacity = std::size_t{1} << 20;

private:
  struct ProjectLinks {
    action_paths::Links links;
    std::vector<action_paths::LinkRecord> queued;
    std::optional<std::filesystem::path> file;  // none: kept in memory only
    std::uint64_t fileRecords = 0;
    std::uint64_t soundBytes = 0;
    std::uint64_t fileBytes = 0;
  };

  ProjectLinks& projectLinks(std::string_view project) {
    auto found = projects_.find(project);
    if (found != projects_.end()) {
      return found->second;
    }
    ProjectLinks links;
    const std::optional<ProjectId> id = ProjectId::parse(project);
    if (id && id->toString() == project && !repositoryId_.empty()) {
      links.file = projectsRoot_ / std::string(project) / action_paths::linkFileName;
      action_paths::LoadedLinks loaded =
          action_paths::readLinkFile(*links.file, action_paths::linkFileHeader(repositoryId_, project));
      links.links = std::move(loaded.links);
      links.fileRecords = loaded.records;
      links.soundBytes = loaded.soundBytes;
      links.fileBytes = loaded.fileBytes;
      size_ += links.links.size();
    }
    return projects_.emplace(std::string(project), std::move(links)).first->second;
  }

  std::filesystem::path projectsRoot_;
  std::string repositoryId_;
  std::mutex mutex_;
  std::map<std::string, ProjectLinks, std::less<>> projects_;
  std::size_t size_ = 0;
};

std::shared_ptr<ActionPathIndex> ProjectService::actionPathIndex() const {
  const std::lock_guard lock(actionPathsMutex_);
  if (!actionPaths_) {
    actionPaths_ = std::make_shared<ActionPathIndex>(projectsRoot_, repositoryId_);
  }
  return actionPaths_;
}

namespace {

std::optional<RevisionId> firstParent(const RevisionGraphRevision& revision) {
  if (revision.parents.empty()) {
    return std::nullopt;
  }
  return revision.parents.front().id;
}

[[noreturn]] void noSucceededCommit() {
  throw StorageError(StorageErrorKind::Corruption, "indexed published revision has no succeeded Commit");
}

// What a pending local commit met on the path becomes: settled through its status, or refused by
// a read that holds the project's and a draft's mutex, since settling takes them in its own order.
enum class PendingCommits : std::uint8_t { Settle, Refuse };

// The local commit that published `revision`, which must have succeeded; nothing without one.
// `names`, when given, answers for revisions without one.
std::optional<PersistedLocalCommit> succeededCommit(ProjectService& service, std::string_view projectId,
                                                    const RevisionId& revision, PendingCommits pending,
                                                    local_commit::RevisionIndexNames* names = nullptr) {
  std::optional<PersistedLocalCommit> record =
      local_commit::indexedLocalCommit(service.root(), service.repositoryId(), projectId, revision, names);
  if (record && record->state == LocalCommitState::Pending) {
    conflictUnless(pending == PendingCommits::Settle,
                   "history action window reaches an unsettled local Commit; query its status and retry");
    service.localCommitStatus(record->operationId);
    record = local_commit::indexedLocalCommit(service.root(), service.repositoryId(), projectId, revision);
    if (!record) {
      noSucceededCommit();
    }
  }
  if (record && record->state != LocalCommitState::Succeeded) {
    noSucceededCommit();
  }
  return record;
}

// One revision of the path with the local commit that made it.
struct PathNode {
  RevisionGraphRevision revision;
  std::optional<PersistedLocalCommit> commit;
  std::uint64_t activeLimit = UINT64_MAX;  // a carried fork position cuts the archive

  std::size_t activeCount() const {
    return commit ? static_cast<std::size_t>(std::min<std::uint64_t>(commit->actions.size(), activeLimit))
                  : 0;
  }
};

// The active action path, newest first: `read` reads the current revision and its local commit,
// `advance` checks it (merge boundary, archived fork source) and moves on to its logical parent.
// The walk ends at the root or after `actionPathBudget` revisions.
class PathWalk {
public:
  PathWalk(ProjectService& service, std::shared_ptr<ActionPathIndex> index, std::string_view projectId,
           PendingCommits pending, std::optional<RevisionId> start, std::uint64_t activeLimit)
      : service_(service),
        index_(std::move(index)),
        projectId_(projectId),
        pending_(pending),
        cur_(std::move(start)),
        activeLimit_(activeLimit),
        indexNames_(service.root()) {}
  // What the walk proved is written however it ends.
  ~PathWalk() { index_->persist(projectId_); }
  PathWalk(const PathWalk&) = delete;
  PathWalk& operator=(const PathWalk&) = delete;

  const std::optional<RevisionId>& current() const { return cur_; }

  // Steps over the current revision without reading it when an earlier walk checked it; false
  // when it has to be read.
  bool skipKnown() {
    if (!cur_ || steps_ >= actionPathBudget) {
      return false;
    }
    const std::optional<ActionPathIndex::Link> link = index_->find(projectId_, *cur_);
    if (!link) {
      return false;
    }
    conflictUnless(visited_.insert(*cur_).second, "history fork origin cycle");
    cur_ = link->next;
    activeLimit_ = link->nextLimit;
    ++steps_;
    return true;
  }

  // `known`: the succeeded local commit of the current revision as its caller holds it, read in
  // its place.
  std::optional<PathNode> read(const PersistedLocalCommit* known = nullptr) {
    if (!cur_ || steps_ >= actionPathBudget) {
      return std::nullopt;
    }
    conflictUnless(visited_.insert(*cur_).second, "history fork origin cycle");
    PathNode node;
    node.revision = readRevision(*cur_);
    if (known) {
      node.commit = *known;
    } else {
      node.commit = succeededCommit(service_, projectId_, *cur_, pending_, &indexNames_);
    }
    node.activeLimit = activeLimit_;
    return node;
  }

  std::optional<RevisionId> advance(const PathNode& node) {
    conflictUnless(node.revision.parents.size() <= 1, "merge revision is a checkpoint-only History boundary");
    std::optional<RevisionId> next = firstParent(node.revision);
    activeLimit_ = UINT64_MAX;
    if (node.commit) {
      const PersistedLocalCommit& record = *node.commit;
      activeLimit_ = record.forkPosition.value_or(UINT64_MAX);
      if (record.forkRevision) {
        const std::optional<RevisionId> fork = RevisionId::parse(*record.forkRevision);
        conflictUnless(fork && record.forkOperation && record.forkPosition && *fork != node.revision.id,
                       "incomplete archived fork source");
        requireAncestor(next, *fork);
        next = fork;
      }
    }
    index_->insert(projectId_, node.revision.id, {next, activeLimit_});
    cur_ = next;
    ++steps_;
    return next;
  }

private:
  // The revision, from the run read ahead of the walk when it holds it. The path follows first
  // parents (an archived fork source is a first-parent ancestor too), so a run read in one store
  // operation answers the next reads; runs double from one revision, so that a page near the
  // HEAD reads little more than it lists and a walk deep down the path reads in a few operations.
  RevisionGraphRevision readRevision(const RevisionId& id) {
    // The run's revisions come in the walk's order; an archived fork source lies further on.
    auto ahead = std::find_if(ahead_.begin() + static_cast<std::ptrdiff_t>(aheadNext_), ahead_.end(),
                              [&](const RevisionGraphRevision& revision) { return revision.id == id; });
    if (ahead == ahead_.end()) {
      ahead_ = service_.firstParentRun(projectId_, id, aheadRun_);
      aheadRun_ = std::min<std::size_t>(aheadRun_ * 2, maxAheadRun);
      ahead = ahead_.begin();
      if (ahead == ahead_.end() || ahead->id != id) {
        // Not readable in a run: the single read reports why.
        ahead_.clear();
        aheadNext_ = 0;
        return service_.revision(projectId_, id);
      }
    }
    aheadNext_ = static_cast<std::size_t>(ahead - ahead_.begin()) + 1;
    return std::move(*ahead);
  }

  // `fork` on the first-parent line from `candidate`.
  void requireAncestor(std::optional<RevisionId> candidate, const RevisionId& fork) {
    for (std::uint64_t read = 0;; ++read) {
      conflictUnless(candidate && read < actionPathBudget, "archived fork source is not an ancestor");
      if (*candidate == fork) {
        return;
      }
      const RevisionGraphRevision ancestor = service_.revision(projectId_, *candidate);
      conflictUnless(ancestor.parents.size() <= 1, "archived fork source is not an ancestor");
      candidate = firstParent(ancestor);
    }
  }

  ProjectService& service_;
  std::shared_ptr<ActionPathIndex> index_;
  std::string_view projectId_;
  PendingCommits pending_;
  std::optional<RevisionId> cur_;
  std::uint64_t activeLimit_;
  std::uint64_t steps_ = 0;
  std::unordered_set<RevisionId, ObjectIdHash> visited_;
  static constexpr std::size_t maxAheadRun = 1024;
  std::size_t aheadRun_ = 1;
  std::vector<RevisionGraphRevision> ahead_;
  std::size_t aheadNext_ = 0;  // the first of `ahead_` not taken yet
  // Asked only about the start and its ancestors, read after it.
  local_commit::RevisionIndexNames indexNames_;
};

// The active count of `revision` as a search page by page (ten revisions a page, each page
// checked to its end) finds it; nothing when the path ends first.
std::optional<std::size_t> activeCountOnPath(PathWalk& walk, const RevisionId& revision) {
  std::optional<std::size_t> found;
  for (std::uint64_t listed = 0;; ++listed) {
    if (!found && walk.current() != revision && walk.skipKnown()) {
      continue;
    }
    const std::optional<PathNode> node = walk.read();
    if (!node || (found && listed % maxActionHistoryCommits == 0)) {
      return found;
    }
    if (node->revision.id == revision) {
      found = node->activeCount();
    }
    walk.advance(*node);
  }
}

}  // namespace

void ProjectService::rememberCommittedLink(std::string_view projectId, const RevisionId& revision,
                                           const PersistedLocalCommit* committed) noexcept {
  // Proven as a walk proves it, so that the first page after a restart steps over the new
  // revision too. Only a warm start: whatever stops it here (an archived fork source, whose
  // search a commit need not wait for, or a failed read) is met and reported by the next walk.
  try {
    PathWalk walk(*this, actionPathIndex(), projectId, PendingCommits::Refuse, revision, UINT64_MAX);
    const std::optional<PathNode> node =
        walk.read(committed && committed->state == LocalCommitState::Succeeded &&
                          committed->reserved == revision.toString()
                      ? committed
                      : nullptr);
    if (node && node->revision.parents.size() <= 1 && !(node->commit && node->commit->forkRevision)) {
      walk.advance(*node);
    }
  } catch (const std::exception&) {
  }
}

namespace {

// The id of the branch named `branch`; "history branch not found" when it has none.
BranchId historyBranchId(const ProjectService& service, std::string_view projectId, std::string_view branch) {
  std::optional<BranchId> id;
  try {
    id = service.branchId(projectId, branch);
  } catch (const ProjectError& error) {
    if (error.kind() != ProjectErrorKind::NotFound) {
      throw;
    }
  }
  if (!id) {
    throw ProjectError(ProjectErrorKind::NotFound, "history branch not found");
  }
  return *id;
}

// Where the active action path of a branch, or of a draft of it, begins.
struct PathStart {
  BranchId branchId;
  std::optional<RevisionId> revision;
  std::uint64_t activeLimit = UINT64_MAX;
};

PathStart actionPathStart(ProjectService& service, std::string_view projectId, std::string_view branch,
                          std::optional<std::string_view> draftId) {
  const BranchId id = historyBranchId(service, projectId, branch);
  const std::optional<RevisionGraphHead> head = service.branchById(projectId, id.toString());
  if (!head) {
    throw ProjectError(ProjectErrorKind::NotFound, "history branch not found");
  }
  PathStart start{id, head->revision, UINT64_MAX};
  if (draftId) {
    const WorkingCopyInfo draft = service.workingCopy(*draftId, false);
    conflictUnless(draft.projectId == projectId && draft.branchId == id.toString() &&
                       draft.baseRevision == head->revision,
                   "History fork draft belongs to a different HEAD or branch");
    if (draft.forkRevisionId) {
      const std::optional<RevisionId> fork = RevisionId::parse(*draft.forkRevisionId);
      conflictUnless(fork && draft.forkActionPosition, "History fork has an invalid source coordinate");
      start.revision = fork;
      start.activeLimit = *draft.forkActionPosition;
    }
  }
  return start;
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
  const PathStart start = actionPathStart(*this, projectId, branch, draftId);
  BranchActionHistoryPage page;
  bool collecting = !after;
  PathWalk walk(*this, actionPathIndex(), projectId, PendingCommits::Settle, start.revision,
                start.activeLimit);
  for (;;) {
    // Above the cursor nothing is listed: what earlier walks checked is stepped over unread.
    if (!collecting && walk.current()) {
      const bool atCursor = walk.current() == after;
      if (walk.skipKnown()) {
        collecting = atCursor;
        continue;
      }
    }
    const std::optional<PathNode> node = walk.read();
    if (!node) {
      break;
    }
    bool listed = false;
    if (collecting) {
      if (page.commits.size() == limit) {
        page.nextCursor = page.commits.back().revision.id;
        break;
      }
      BranchActionHistoryEntry entry;
      entry.revision = node->revision;
      if (node->commit) {
        entry.operationId = node->commit->operationId;
        const std::size_t active = node->activeCount();
        for (std::size_t i = 0; i < active; ++i) {
          entry.actions.push_back(node->commit->actions[i].eventId);
        }
      }
      page.commits.push_back(std::move(entry));
      listed = true;
    } else if (node->revision.id == after) {
      collecting = true;
    }
    const std::optional<RevisionId> next = walk.advance(*node);
    if (listed && next) {
      page.commits.back().logicalParentRevisionId = next->toString();
    }
  }
  requireArguments(collecting, "history cursor is not on the active action path");
  if (draftId) {
    const WorkingCopyInfo draft = workingCopy(*draftId, true);
    conflictUnless(draft.projectId == projectId &&
                       draft.branchId == historyBranchId(*this, projectId, branch).toString(),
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
  const std::optional<PersistedLocalCommit> record =
      succeededCommit(*this, projectId, revision, PendingCommits::Settle);
  if (!record) {
    return page;
  }
  // The active count is what the path keeps of the archive.
  const PathStart start = actionPathStart(*this, projectId, branch, draftId);
  PathWalk walk(*this, actionPathIndex(), projectId, PendingCommits::Settle, start.revision,
                start.activeLimit);
  const std::optional<std::size_t> total = activeCountOnPath(walk, revision);
  conflictUnless(total.has_value(), "revision is outside the active History action path");
  requireArguments(offset <= *total, "archive offset exceeds active History action count");
  page.operationId = record->operationId;
  page.total = *total;
  const std::uint64_t count = std::min<std::uint64_t>(limit, *total - offset);
  page.actions.assign(record->actions.begin() + static_cast<std::ptrdiff_t>(offset),
                      record->actions.begin() + static_cast<std::ptrdiff_t>(offset + count));
  if (offset + count < *total) {
    page.nextOffset = offset + count;
  }
  return page;
}

HistoryReverseActionWindow ProjectService::readHistoryReverseActionWindow(std::string_view draftId,
                                                                          const RevisionId& revision,
                                                                          std::uint64_t boundary,
                                                                          std::uint64_t expectedGeneration,
                                                                          std::uint64_t windowSize) {
  requireArguments(working_copy::validUuidV7(draftId) && windowSize >= 1 &&
                       windowSize <= maxActionPageEvents && boundary <= maxActionPageOffset,
                   "invalid history action boundary or window size");
  requirePrivateRepository("history action windows require a private repository");
  // The project's operation mutex comes before the draft's, as in a commit of the draft: with both
  // held neither the draft nor its branch can move, so the window is read once.
  const std::string project =
      working_copy::loadDraft(root_, draftId, working_copy::DraftLoad::Meta).info.projectId;
  requireArguments(ProjectId::parse(project).has_value(), "invalid project or branch in history draft");
  return withRepository(project, [&](Repository& repository) {
    const std::shared_ptr<std::mutex> mutex = draftLock(draftId);
    const std::lock_guard guard(*mutex);
    const WorkingCopyInfo draft = working_copy::loadDraft(root_, draftId, working_copy::DraftLoad::Meta).info;
    conflictUnless(draft.generation == expectedGeneration,
                   "history draft generation changed; restart action navigation");
    const std::optional<ProjectId> projectId = ProjectId::parse(draft.projectId);
    const std::optional<BranchId> branchId = BranchId::parse(draft.branchId);
    requireArguments(projectId && branchId, "invalid project or branch in history draft");
    const std::optional<RevisionGraphHead> head =
        translated([&] { return repository.branchById(*projectId, *branchId); });
    conflictUnless(
        draft.projectId == project && head && head->revision && draft.baseRevision == head->revision,
        "history draft no longer follows current branch HEAD");
    // Only its refusal matters: a revision off the first-parent line fails here.
    translated([&] { return repository.history(*projectId, head->name, 1, revision); });
    const std::optional<PersistedLocalCommit> record =
        succeededCommit(*this, project, revision, PendingCommits::Refuse);
    std::uint64_t total = 0;
    if (record) {
      PathWalk walk(*this, actionPathIndex(), project, PendingCommits::Refuse, head->revision, UINT64_MAX);
      const std::optional<std::size_t> active = activeCountOnPath(walk, revision);
      conflictUnless(active.has_value(), "revision is outside the active History action path");
      total = *active;
    }
    requireArguments(boundary <= total, "history action boundary exceeds archived action count");
    HistoryReverseActionWindow window;
    window.draftId = draft.draftId;
    window.revisionId = revision.toString();
    if (record) {
      window.operationId = record->operationId;
    }
    window.baseRevision = draft.baseRevision;
    window.generation = draft.generation;
    window.total = total;
    window.boundary = boundary;
    const std::uint64_t start = windowSize < boundary ? boundary - windowSize : 0;
    for (std::uint64_t position = boundary; position > start; --position) {
      window.actions.push_back(record->actions[static_cast<std::size_t>(position - 1)]);
    }
    if (start > 0) {
      window.nextBoundary = start;
    }
    return window;
  });
}

}  // namespace velto::zofta
