// The service's branch, revision, commit and merge operations: the text forms of the arguments
// are checked first, then the project's repository does the work.

#include <velto/store/project_service.h>

#include "project_files.h"

namespace velto::zofta {
namespace {

// Turns a failed argument check into an `Invalid` error. The methods below call it before they ask
// for the repository, so malformed text is refused without touching the project.
void requireValid(bool ok, const char* message) {
  if (!ok) {
    throw ProjectError(ProjectErrorKind::Invalid, message);
  }
}

bool label(std::string_view name) {
  return detail::validBranchLabel(name);
}

// The typed id of a text already checked to parse.
template <typename Id>
Id parsed(std::string_view text) {
  // Dereferences the parse result without testing it, which is undefined behaviour for text that
  // does not parse. The checks go through `UuidV7::parse` while this uses the parser of the typed
  // id, so both must accept the same texts. A new method has to check each id before its lambda
  // uses this.
  return *Id::parse(text);
}

// The checks shared by operations on a branch of a project named by text.
void checkBranchAndProject(std::string_view projectId, std::string_view branch) {
  // The name is tested first, so a call with both arguments wrong reports the branch name.
  requireValid(label(branch), "invalid branch name");
  requireValid(UuidV7::parse(projectId).has_value(), "UUIDv7 project required");
}

}  // namespace

// The metadata is validated before `createProjectImpl` is called, so a bad author or message is
// reported before any work on the project begins. The root branch is then made in the callback,
// with the repository and id that `createProjectImpl` supplies.
ProjectInfo ProjectService::createProject(std::string_view name, const CommitMetadata& metadata) {
  try {
    validateCommitMetadata(metadata);
  } catch (const StorageError& error) {
    // Nothing after the handler expects to run with invalid metadata: `rethrowTranslated` has to
    // leave by throwing, here as in the other places that use it.
    rethrowTranslated(error);
  }
  // No id is requested, in contrast to `createUnbornProject`, where the caller may bring one.
  return createProjectImpl(name, std::nullopt, [&](Repository& repository, const ProjectId& id) {
    repository.createRootBranch(id, "main", metadata);
  });
}

// Makes a project whose "main" branch has no revision yet. An absent `requestedId` is fine and is
// passed on as absent; one that is present must parse. The project name is passed on as given.
ProjectInfo ProjectService::createUnbornProject(std::string_view name,
                                                std::optional<std::string_view> requestedId) {
  if (requestedId && !UuidV7::parse(*requestedId)) {
    throw ProjectError(ProjectErrorKind::Invalid, "requested project ID must be UUIDv7");
  }
  std::optional<std::string> id;
  // The view is copied into an owned string because `createProjectImpl` takes the id by value,
  // apart from the caller's buffer.
  if (requestedId) {
    id = std::string(*requestedId);
  }
  return createProjectImpl(name, std::move(id), [](Repository& repository, const ProjectId& project) {
    // The empty third argument is the branch id: none is requested for "main".
    // `createUnbornBranch` below fills the same place when its caller names one.
    repository.createUnbornBranch(project, "main", std::nullopt, BranchMetadata{});
  });
}

// Direct reads.

std::optional<BranchId> ProjectService::branchId(std::string_view projectId, std::string_view branch) const {
  // Only the branch name is checked here. The project text goes to `readDirect` as it came, and
  // since the lookup takes no project id, `parsed` is not needed.
  requireValid(label(branch), "invalid branch name");
  return readDirect(projectId, [&](Repository& repository) -> std::optional<BranchId> {
    return repository.branchId(std::string(branch));
  });
}

// The result can be empty, so this is the form for callers that must cope with a branch without a
// revision, such as one just made by `createUnbornBranch`. `head` returns a plain id and has no
// way to say that there is none.
std::optional<RevisionId> ProjectService::optionalHead(std::string_view projectId,
                                                       std::string_view branch) const {
  checkBranchAndProject(projectId, branch);
  return readDirect(projectId, [&](Repository& repository) {
    return repository.optionalHead(parsed<ProjectId>(projectId), std::string(branch));
  });
}

RevisionId ProjectService::head(std::string_view projectId, std::string_view branch) const {
  checkBranchAndProject(projectId, branch);
  return readDirect(projectId, [&](Repository& repository) {
    return repository.head(parsed<ProjectId>(projectId), std::string(branch));
  });
}

// Page size and cursor are passed on untouched; only the two text arguments are checked at this
// level.
std::vector<RevisionGraphRevision> ProjectService::history(std::string_view projectId,
                                                           std::string_view branch, std::uint64_t pageSize,
                                                           const std::optional<RevisionId>& cursor) const {
  checkBranchAndProject(projectId, branch);
  return readDirect(projectId, [&](Repository& repository) {
    return repository.history(parsed<ProjectId>(projectId), std::string(branch), pageSize, cursor);
  });
}

RevisionGraphPage ProjectService::revisionGraph(std::string_view projectId, std::uint64_t pageSize,
                                                std::optional<RevisionGraphCursor> cursor) const {
  requireValid(UuidV7::parse(projectId).has_value(), "UUIDv7 project required");
  return readDirect(projectId, [&](Repository& repository) {
    // The cursor is moved out of the parameter, so this lambda is good for a single run; a second
    // would pass on a moved-from cursor.
    return repository.revisionGraph(parsed<ProjectId>(projectId), pageSize, std::move(cursor));
  });
}

std::optional<ModelRecord> ProjectService::getModelAtRevision(std::string_view projectId,
                                                              const RevisionId& revision,
                                                              const ModelKey& key) const {
  requireValid(UuidV7::parse(projectId).has_value(), "UUIDv7 project required");
  return readDirect(projectId, [&](Repository& repository) {
    return repository.getModelAtRevision(parsed<ProjectId>(projectId), revision, key);
  });
}

// Both layers of optional come back exactly as the repository gave them. A caller has to test the
// outer one and then the inner one before reading a record.
std::vector<std::optional<std::optional<ModelRecord>>> ProjectService::getModelsAtRevision(
    std::string_view projectId, const RevisionId& revision, const std::vector<ModelKey>& keys) const {
  requireValid(UuidV7::parse(projectId).has_value(), "UUIDv7 project required");
  return readDirect(projectId, [&](Repository& repository) {
    return repository.getModelsAtRevision(parsed<ProjectId>(projectId), revision, keys);
  });
}

namespace {

// `recordHash` is the record's hash, which the caller has.
RevisionGraphRevision graphRevisionOf(RevisionRecord record, const Digest& recordHash) {
  // The record is taken by value so that its parents, author name and message can be moved rather
  // than copied. Nothing here checks that `recordHash` belongs to the record; a wrong one would be
  // reported as the revision's hash.
  RevisionGraphRevision result;
  result.id = record.id;
  result.recordHash = recordHash;
  result.root = record.root;
  result.referencesRoot = record.referencesRoot;
  result.modelIndexed = record.modelIndexed;
  result.parents = std::move(record.parents);
  result.authorId = record.commit.authorId;
  result.authorName = std::move(record.commit.authorName);
  result.message = std::move(record.commit.message);
  result.committedAtMs = record.committedAtMs;
  return result;
}

RevisionGraphRevision graphRevisionFromRecordBytes(const Bytes& bytes) {
  RevisionRecord record = decodeRevisionRecord(bytes);
  // The hash must be taken before the next line, which moves the record away. Hashing in the same
  // call would leave the order of the two to the compiler.
  const Digest hash = hashRevisionRecord(record);
  return graphRevisionOf(std::move(record), hash);
}

}  // namespace

// Reads the stored bytes of one revision and decodes them. The hash is computed from the decoded
// record, since this read returns bytes alone; `firstParentRun` is spared that work because its
// read returns the hashes too.
RevisionGraphRevision ProjectService::revision(std::string_view projectId, const RevisionId& revision) const {
  requireValid(UuidV7::parse(projectId).has_value(), "UUIDv7 project required");
  return readDirect(projectId, [&](Repository& repository) {
    const std::optional<Bytes> bytes = repository.readRevision(parsed<ProjectId>(projectId), revision);
    // A missing revision becomes a `NotFound` error here, so the decoder is never given an absent
    // value.
    if (!bytes) {
      throw ProjectError(ProjectErrorKind::NotFound, "revision not found");
    }
    return graphRevisionFromRecordBytes(*bytes);
  });
}

// Converts the run in the order in which the repository returns it. `limit` is passed on
// unchecked, and an empty run gives an empty vector rather than an error.
std::vector<RevisionGraphRevision> ProjectService::firstParentRun(std::string_view projectId,
                                                                  const RevisionId& from,
                                                                  std::size_t limit) const {
  requireValid(UuidV7::parse(projectId).has_value(), "UUIDv7 project required");
  return readDirect(projectId, [&](Repository& repository) {
    std::vector<ResolvedRevision> resolved =
        repository.readFirstParentRun(parsed<ProjectId>(projectId), from, limit);
    std::vector<RevisionGraphRevision> run;
    run.reserve(resolved.size());
    // The records were read under the hashes their bindings name, and a record has one encoding,
    // so those are their hashes.
    for (ResolvedRevision& revision : resolved) {
      // Only the `record` member is moved from; `recordHash` is a separate member and stays
      // readable in the same call. The loop variable must stay a non-const reference, or the move
      // would quietly become a copy.
      run.push_back(graphRevisionOf(std::move(revision.record), revision.recordHash));
    }
    return run;
  });
}

// The project text is not checked here but goes straight to `readDirect`, as in `branchId`.
std::vector<std::string> ProjectService::listBranches(std::string_view projectId) const {
  return readDirect(projectId, [](Repository& repository) { return repository.listBranches(); });
}

// Takes the same route as the reads although it creates a file, which is why it can be const. The
// scratch file is returned by value to the caller.
ScratchFile ProjectService::createScratchFile(std::string_view projectId) const {
  return readDirect(projectId, [](Repository& repository) { return repository.createScratchFile(); });
}

// Changes through a slot.

void ProjectService::provisionUnbornBranch(std::string_view projectId, std::string_view branch,
                                           std::string_view branchId) {
  // One message covers all three arguments, so the caller cannot tell from it which one was wrong.
  // These checks come before the test for a private repository.
  requireValid(UuidV7::parse(projectId) && UuidV7::parse(branchId) && label(branch),
               "unborn checkout requires valid project, branch and name");
  requirePrivateRepository("unborn checkout requires a private repository");
  withRepository(projectId, [&](Repository& repository) {
    repository.provisionUnbornBranch(parsed<ProjectId>(projectId), std::string(branch),
                                     parsed<BranchId>(branchId));
  });
}

BranchId ProjectService::createUnbornBranch(std::string_view projectId, std::string_view branch,
                                            std::optional<std::string_view> branchId,
                                            const BranchMetadata& metadata) {
  requireValid(UuidV7::parse(projectId) && label(branch),
               "unborn branch requires a valid project UUID and name");
  // Stays empty when the caller names no id. A given id is parsed once and the typed result kept,
  // so the lambda needs `parsed` only for the project.
  std::optional<BranchId> requested;
  if (branchId) {
    requested = BranchId::parse(*branchId);
    requireValid(requested.has_value(), "new branch ID must be UUIDv7");
  }
  return changeTranslated(projectId, [&](Repository& repository) {
    return repository.createUnbornBranch(parsed<ProjectId>(projectId), std::string(branch), requested,
                                         metadata);
  });
}

CreatedBranch ProjectService::createBranchWithIdentity(std::string_view projectId, std::string_view branch,
                                                       std::optional<std::string_view> sourceBranch) {
  // A missing source is allowed and skips its check; the test for presence comes first, so an
  // empty optional is never dereferenced. The absence is passed on, leaving the repository to
  // settle what the branch starts from.
  requireValid(label(branch) && (!sourceBranch || label(*sourceBranch)), "invalid branch name");
  requireValid(UuidV7::parse(projectId).has_value(), "UUIDv7 project required");
  // An owned copy, because the repository takes an optional string and a view does not convert to
  // one by itself.
  std::optional<std::string> source;
  if (sourceBranch) {
    source = std::string(*sourceBranch);
  }
  return changeTranslated(projectId, [&](Repository& repository) {
    return repository.createBranchWithIdentity(parsed<ProjectId>(projectId), std::string(branch), source);
  });
}

// Same work and same checks as `createBranchWithIdentity`, for callers that need only the
// revision. The rest of the result is dropped.
RevisionId ProjectService::createBranch(std::string_view projectId, std::string_view branch,
                                        std::optional<std::string_view> sourceBranch) {
  return createBranchWithIdentity(projectId, branch, sourceBranch).revision;
}

// The source is named by id, so the call does not depend on what that branch is called at the
// moment. The caller also chooses the id of the new branch, and `forkRevision` is passed on as
// given, including when it is empty.
CreatedBranch ProjectService::createBranchFromId(std::string_view projectId, std::string_view branch,
                                                 std::string_view sourceBranchId,
                                                 const std::optional<RevisionId>& forkRevision,
                                                 std::string_view newBranchId) {
  requireValid(label(branch), "invalid branch name");
  // All three ids must be tested here, since the lambda dereferences each of them through
  // `parsed`.
  requireValid(UuidV7::parse(projectId) && UuidV7::parse(sourceBranchId) && UuidV7::parse(newBranchId),
               "UUIDv7 project, source branch and new branch required");
  return changeTranslated(projectId, [&](Repository& repository) {
    return repository.createBranchFromId(parsed<ProjectId>(projectId), std::string(branch),
                                         parsed<BranchId>(sourceBranchId), forkRevision,
                                         parsed<BranchId>(newBranchId));
  });
}

// Unlike `createBranchWithIdentity`, the source branch is required here and the starting revision
// is given by the caller. Whether the two belong together is not examined at this level.
CreatedBranch ProjectService::createBranchAtRevisionWithIdentity(std::string_view projectId,
                                                                 std::string_view branch,
                                                                 std::string_view sourceBranch,
                                                                 const RevisionId& revision) {
  requireValid(label(branch) && label(sourceBranch), "invalid branch name");
  requireValid(UuidV7::parse(projectId).has_value(), "UUIDv7 project required");
  return changeTranslated(projectId, [&](Repository& repository) {
    return repository.createBranchAtRevisionWithIdentity(parsed<ProjectId>(projectId), std::string(branch),
                                                         std::string(sourceBranch), revision);
  });
}

RevisionId ProjectService::createBranchAtRevision(std::string_view projectId, std::string_view branch,
                                                  std::string_view sourceBranch, const RevisionId& revision) {
  return createBranchAtRevisionWithIdentity(projectId, branch, sourceBranch, revision).revision;
}

// `expectedHead` is not optional, so the caller has to name a revision even though only the name
// changes. `updateBranchProperties` finds the branch by id and takes the expected name instead.
void ProjectService::renameBranch(std::string_view projectId, std::string_view branch,
                                  std::string_view newName, const RevisionId& expectedHead) {
  requireValid(label(branch) && label(newName), "invalid branch name");
  requireValid(UuidV7::parse(projectId).has_value(), "UUIDv7 project required");
  changeTranslated(projectId, [&](Repository& repository) {
    repository.renameBranch(parsed<ProjectId>(projectId), std::string(branch), std::string(newName),
                            expectedHead);
  });
}

void ProjectService::updateBranchProperties(std::string_view projectId, std::string_view branchId,
                                            std::string_view expectedName, std::string_view name,
                                            const BranchMetadata& metadata) {
  // Only the two ids are checked at this level. Both names reach the repository as given, unlike
  // in `renameBranch`, where they must pass `label` first.
  requireValid(UuidV7::parse(projectId) && UuidV7::parse(branchId), "invalid branch identity");
  withRepository(projectId, [&](Repository& repository) {
    repository.updateBranchProperties(parsed<ProjectId>(projectId), parsed<BranchId>(branchId),
                                      std::string(expectedName), std::string(name), metadata);
  });
}

// A lookup, yet it runs through `changeTranslated` like the changes and not through `readDirect`,
// so it is not const. An unknown branch comes back as an empty result and is not turned into an
// error here.
std::optional<RevisionGraphHead> ProjectService::branchById(std::string_view projectId,
                                                            std::string_view branchId) {
  requireValid(UuidV7::parse(projectId) && UuidV7::parse(branchId), "UUIDv7 project and branch required");
  return changeTranslated(projectId, [&](Repository& repository) {
    return repository.branchById(parsed<ProjectId>(projectId), parsed<BranchId>(branchId));
  });
}

std::optional<std::string> ProjectService::revisionDisplayMessage(std::string_view projectId,
                                                                  std::string_view revisionId) {
  // The revision is also given as text here, so it needs the same check as the project before
  // `parsed` is used on it.
  requireValid(UuidV7::parse(projectId) && UuidV7::parse(revisionId), "invalid revision identity");
  return withRepository(projectId, [&](Repository& repository) {
    return repository.revisionDisplayMessage(parsed<ProjectId>(projectId), parsed<RevisionId>(revisionId));
  });
}

// The expected message travels with the new one, and nothing is compared at this level. A caller
// should therefore pass the text it last saw, not the text it wants.
void ProjectService::updateRevisionDisplayMessage(std::string_view projectId, std::string_view revisionId,
                                                  std::string_view expectedMessage,
                                                  std::string_view message) {
  requireValid(UuidV7::parse(projectId) && UuidV7::parse(revisionId), "invalid revision identity");
  withRepository(projectId, [&](Repository& repository) {
    repository.updateRevisionDisplayMessage(parsed<ProjectId>(projectId), parsed<RevisionId>(revisionId),
                                            std::string(expectedMessage), std::string(message));
  });
}

// Commits and merges.

RevisionId ProjectService::commitModel(std::string_view projectId, std::string_view branch,
                                       std::vector<ModelChange> changes, const CommitMetadata& metadata,
                                       const std::optional<RevisionId>& expectedHead) {
  checkBranchAndProject(projectId, branch);
  const RevisionId revision = changeTranslated(projectId, [&](Repository& repository) {
    // The `false` is the only argument that differs from `commitModelAtExpectedHead`, which passes
    // `true`. The changes are moved out, so this lambda must not be run twice.
    return repository.commitModel(parsed<ProjectId>(projectId), std::string(branch), std::move(changes),
                                  metadata, expectedHead, false, std::nullopt);
  });
  // Reached only when the commit has returned its revision; if it throws, nothing is remembered.
  // It needs that revision, so it cannot move ahead of the commit.
  rememberCommittedLink(projectId, revision);
  return revision;
}

RevisionId ProjectService::commitModelAtExpectedHead(std::string_view projectId, std::string_view branch,
                                                     std::vector<ModelChange> changes,
                                                     const CommitMetadata& metadata,
                                                     const std::optional<RevisionId>& expectedHead) {
  // Tested before the arguments, so a repository that is not private is reported even when the
  // branch name is wrong too. `provisionUnbornBranch` tests in the opposite order.
  requirePrivateRepository("local commit requires a private repository");
  checkBranchAndProject(projectId, branch);
  const RevisionId revision = changeTranslated(projectId, [&](Repository& repository) {
    return repository.commitModel(parsed<ProjectId>(projectId), std::string(branch), std::move(changes),
                                  metadata, expectedHead, true, std::nullopt);
  });
  rememberCommittedLink(projectId, revision);
  return revision;
}

// Takes an expected head for each side, either of which may be empty, and passes both on without
// comparing them. The merge uses default options. Unlike the two commit methods, it returns the
// result directly and does not call `rememberCommittedLink`.
MergeResult ProjectService::mergeBranches(std::string_view projectId, std::string_view target,
                                          std::string_view source, const CommitMetadata& metadata,
                                          const std::optional<RevisionId>& expectedTargetHead,
                                          const std::optional<RevisionId>& expectedSourceHead) {
  requireValid(label(target) && label(source), "invalid branch name");
  requireValid(UuidV7::parse(projectId).has_value(), "UUIDv7 project required");
  return changeTranslated(projectId, [&](Repository& repository) {
    return repository.mergeBranches(parsed<ProjectId>(projectId), std::string(target), std::string(source),
                                    metadata, expectedTargetHead, expectedSourceHead, MergeOptions{});
  });
}

}  // namespace velto::zofta
