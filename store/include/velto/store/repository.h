#pragma once

// The on-disk store of one project: an append-only, content-addressed pack of immutable objects
// with a CRC-protected sidecar index, record trees stored as such objects, scratch files and
// the branch records.
//
// Directory of one repository:
//   maintenance.lock     held shared by every open handle for its whole life
//   repo.lock            held exclusively for the length of one operation
//   objects.current      active pack pointer ("PACK1 " + 32 hex digits + LF), after compaction
//   objects.pack/.idx    pack and sidecar of the initial generation
//   objects.<gen>.pack/.idx
//   tmp/                 scratch files
//   refs/heads/          one branch record per branch, named by its UUIDv7
//   revision-v2/         revision bindings and the project identity manifest
//   recovered-pack-tails/  preserved copies of discarded torn pack tails
//
// Every public operation takes the handle's mutex, then repo.lock, and brings the index up to
// date with what other handles (also in other processes) appended. Every operation runs on the
// calling thread; the handle starts no threads.

#include <velto/store/history_types.h>
#include <velto/store/object_id.h>
#include <velto/store/revision_bundle.h>
#include <velto/store/revision_resolver.h>
#include <velto/store/scratch_file.h>
#include <velto/store/storage_error.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velto::zofta {

namespace detail {
class NativeStore;
struct RepositoryAccess;
}  // namespace detail

// One key whose digest differs between two trees: added (no `before`), removed (no `after`) or
// changed (both, different).
struct Difference {
  std::array<std::uint8_t, 16> key{};
  std::optional<Digest> before;
  std::optional<Digest> after;

  friend bool operator==(const Difference&, const Difference&) = default;
};

class Repository {
public:
  // Opens the repository in `rootDirectory`, creating it and its base files when missing,
  // repairing what a crash can leave (a torn pack tail, a damaged sidecar, staging files) and
  // checking every branch record. Throws `StorageError`; on a throw nothing stays open.
  explicit Repository(std::filesystem::path rootDirectory);
  // Releases the locks; writes nothing.
  ~Repository();
  Repository(const Repository&) = delete;
  Repository& operator=(const Repository&) = delete;

  const std::filesystem::path& rootDirectory() const;

  // The project the repository is bound to, or nothing before its first revision.
  std::optional<ProjectId> projectId();

  // Checks every record of the pack against its digest and the index (`Corruption`).
  void verifyPack();
  // Distinct objects indexed, after bringing the index up to date.
  std::uint64_t objectCount();
  // Bytes of whole records in the pack, after bringing the index up to date.
  std::uint64_t packSize();
  // Bytes that this handle discarded as torn pack tails (copies under "recovered-pack-tails").
  std::uint64_t recoveredPackTailBytes();
  // True once an append to the pack could not be written: the handle refuses every operation
  // from then on and a new one must be opened (it starts from what is on disk).
  bool needsReopening();

  const std::filesystem::path& scratchDirectory() const;
  // A client scratch file without a name on disk, not charged to the scratch budget.
  ScratchFile createScratchFile() const;

  // --- Revisions. Operations named "...Locked", `readReferrers` and `objectLoader` expect the
  // caller to hold the handle's mutex and repo.lock; every other operation takes both itself
  // and brings the index up to date first.

  // Stores the record, syncs the pack and binds the revision (the binding names only durable
  // records). Moves no branch.
  RevisionId writeRevisionLocked(const ProjectId& project, const Digest& root, const Digest& referencesRoot,
                                 bool modelIndexed, const std::vector<RevisionId>& parents,
                                 const CommitMetadata& commit,
                                 const std::optional<ReservedRevision>& reservation = std::nullopt);
  RevisionId writeRevision(const ProjectId& project, const Digest& root, const Digest& referencesRoot,
                           bool modelIndexed, const CommitMetadata& commit,
                           const std::vector<RevisionId>& parents);
  // The stored record bytes, or nothing (also when no revision was ever written).
  std::optional<Bytes> readRevision(const ProjectId& project, const RevisionId& revision);
  // The verified records of `from` and of its first parents after it, at most `limit`, in one
  // operation: the run ends at the root, after a revision with several parents, or before a
  // revision that cannot be read (which a later single read then reports).
  std::vector<ResolvedRevision> readFirstParentRun(const ProjectId& project, const RevisionId& from,
                                                   std::size_t limit);
  std::optional<Bytes> getAtRevision(const ProjectId& project, const RevisionId& revision,
                                     const ModelKey& key);
  std::optional<ModelRecord> getModelAtRevision(const ProjectId& project, const RevisionId& revision,
                                                const ModelKey& key);
  // `getModelAtRevision` for many keys of one revision in one operation, in order; an entry is
  // empty where reading that key failed, so that a caller can read it alone for the error.
  std::vector<std::optional<std::optional<ModelRecord>>> getModelsAtRevision(
      const ProjectId& project, const RevisionId& revision, const std::vector<ModelKey>& keys);
  std::vector<ModelKey> referencingModelAtRevision(const ProjectId& project, const RevisionId& revision,
                                                   const ModelKey& key);
  std::vector<ModelKey> readReferrers(const Digest& referencesRoot, const ModelKey& key);
  bool revisionReachableFrom(const ProjectId& project, const RevisionId& from, const RevisionId& target);
  ObjectReader objectLoader();

  // --- Branches (names in ascending byte order; no index refresh for the first three).
  std::vector<std::string> listBranches();
  bool hasBranch(const std::string& name);
  BranchId branchId(const std::string& name);
  RevisionId head(const ProjectId& project, const std::string& name);
  std::optional<RevisionId> optionalHead(const ProjectId& project, const std::string& name);
  std::optional<RevisionGraphHead> branchById(const ProjectId& project, const BranchId& branch);
  void renameBranch(const ProjectId& project, const std::string& name, const std::string& newName,
                    const RevisionId& expectedHead);
  void updateBranchProperties(const ProjectId& project, const BranchId& branch,
                              const std::string& expectedName, const std::string& newName,
                              const BranchMetadata& metadata);
  // True when the branch is (or, with `dryRun`, would be) removed, false when cut back.
  bool truncateBranch(const ProjectId& project, const BranchId& branch,
                      const std::optional<RevisionId>& confirmedHead, const RevisionId& selectedRevision,
                      bool dryRun);
  void deleteBranch(const ProjectId& project, const BranchId& branch,
                    const std::optional<RevisionId>& confirmedHead);
  RevisionRecord branchRevisionLocked(const ProjectId& project, const std::string& name);
  std::optional<BranchId> branchIdLocked(const std::string& name);

  // --- Branch creation.
  BranchId createUnbornBranch(const ProjectId& project, const std::string& name,
                              const std::optional<BranchId>& requestedId, const BranchMetadata& metadata);
  void provisionUnbornBranch(const ProjectId& project, const std::string& name, const BranchId& branch);
  // The id of the new root revision.
  RevisionId createRootBranch(const ProjectId& project, const std::string& name,
                              const CommitMetadata& commit);
  CreatedBranch createBranchWithIdentity(const ProjectId& project, const std::string& name,
                                         const std::optional<std::string>& sourceName);
  RevisionId createBranch(const ProjectId& project, const std::string& name,
                          const std::optional<std::string>& sourceName);
  CreatedBranch createBranchAtRevisionWithIdentity(const ProjectId& project, const std::string& name,
                                                   const std::string& sourceName, const RevisionId& revision);
  RevisionId createBranchAtRevision(const ProjectId& project, const std::string& name,
                                    const std::string& sourceName, const RevisionId& revision);
  CreatedBranch createBranchFromId(const ProjectId& project, const std::string& name, const BranchId& source,
                                   const std::optional<RevisionId>& revision, const BranchId& newBranchId);
  CreatedBranch createBranchLocked(const ProjectId& project, const std::string& name,
                                   const std::optional<std::string>& sourceName, const BranchId& newBranchId,
                                   const CommitMetadata* rootCommit);
  CreatedBranch createBranchAtRevisionLocked(const ProjectId& project, const std::string& name,
                                             const std::string& sourceName, const RevisionId& revision,
                                             const BranchId& newBranchId);

  // --- First-parent history and display notes.
  std::vector<RevisionGraphRevision> history(const ProjectId& project, const std::string& name,
                                             std::uint64_t pageSize, const std::optional<RevisionId>& cursor);
  void updateRevisionDisplayMessage(const ProjectId& project, const RevisionId& revision,
                                    const std::string& expectedMessage, const std::string& newMessage);
  std::optional<std::string> revisionDisplayMessage(const ProjectId& project, const RevisionId& revision);

  // --- Whole revisions: the paged revision graph, tree differences and full scans.
  RevisionGraphPage revisionGraph(const ProjectId& project, std::uint64_t limit,
                                  std::optional<RevisionGraphCursor> cursor);
  std::vector<Difference> diffRevisions(const ProjectId& project, const RevisionId& from,
                                        const RevisionId& to, std::uint64_t limit);
  std::vector<std::pair<ModelKey, Bytes>> scanAtRevision(const ProjectId& project,
                                                         const RevisionId& revision);

  // --- Commits. The branch record, replaced last, is the commit point.
  RevisionId commit(const ProjectId& project, const std::string& branch, const std::vector<Change>& changes,
                    const CommitMetadata& metadata, const std::optional<RevisionId>& expectedHead);
  RevisionId commitModel(const ProjectId& project, const std::string& branch,
                         std::vector<ModelChange> changes, const CommitMetadata& metadata,
                         const std::optional<RevisionId>& expectedHead, bool requireExactHead,
                         const std::optional<ReservedRevision>& reservation);
  PreparedModelCommit prepareModelCommitLocked(const Digest& root, const Digest& referencesRoot,
                                               std::vector<ModelChange> changes);
  // Stores the prepared values and the record tree's planned nodes; returns the tree's new root.
  // `modelValues`: the handle keeps the values' references.
  Digest storePreparedModelCommitLocked(PreparedModelCommit& prepared, bool modelValues);
  Digest applyEncodedChangesLocked(const Digest& root, const std::vector<Change>& changes);

  // --- Three-way merge of the source branch's HEAD into the target branch.
  MergeResult mergeBranches(const ProjectId& project, const std::string& targetBranch,
                            const std::string& sourceBranch, const CommitMetadata& metadata,
                            const std::optional<RevisionId>& expectedTargetHead,
                            const std::optional<RevisionId>& expectedSourceHead, const MergeOptions& options);

  // --- Revision bundles (layout in revision_bundle.h). Each takes the mutex and repo.lock
  // for its whole run. The export writes into an empty regular file (truncated again when
  // writing fails) after checking every object; the path forms publish a new file through a
  // private temporary name and a hard link. An incremental bundle holds what a recipient at
  // `baseRevision` lacks.
  void exportRevisionBundle(const ProjectId& project, const std::string& branch, int fd,
                            const BundleLimits& limits, BundleExportProfile* profile = nullptr);
  void exportIncrementalRevisionBundle(const ProjectId& project, const std::string& branch,
                                       const RevisionId& baseRevision, int fd, const BundleLimits& limits);
  void exportRevisionBundle(const ProjectId& project, const std::string& branch,
                            const std::filesystem::path& path, const BundleLimits& limits);
  void exportIncrementalRevisionBundle(const ProjectId& project, const std::string& branch,
                                       const RevisionId& baseRevision, const std::filesystem::path& path,
                                       const BundleLimits& limits);
  void exportRevisionBundleLocked(const ProjectId& project, const std::string& branch,
                                  const std::optional<RevisionId>& baseRevision, int fd,
                                  const BundleLimits& limits, BundleExportProfile* profile = nullptr);
  // Verifies the whole bundle (read from the regular file `fd`) before it stores anything, then
  // stores its objects, publishes its revisions parents first and creates or fast-forwards
  // `branch`. A damaged bundle is `InvalidInput` (corruption found in it carries the prefix
  // "invalid replication bundle: "); a bundle that does not fit the local history `Conflict`.
  BundleImportResult importRevisionBundle(const ProjectId& project, int fd, const std::string& branch,
                                          const BundleLimits& limits, BundleImportProfile* profile = nullptr);

  // --- Integrity and maintenance.
  // Checks the pack, the published revision identities, every branch head and the logical
  // graph of every published revision; changes nothing. `Corruption` at the first fault.
  RepositoryVerification verifyRepository();
  // Rewrites the pack with only the objects reachable from branch heads and published
  // revisions, switching generations through "objects.current". Refused (`Conflict`) while any
  // other handle is open on the directory, in any process.
  CompactionResult compact();

private:
  friend struct detail::RepositoryAccess;
  std::unique_ptr<detail::NativeStore> store_;
};

// The pack (`index` false) or sidecar of a pack generation ("" for the initial one).
std::filesystem::path packPath(const std::filesystem::path& rootDirectory, const std::string& generation,
                               bool index);

// The referring keys of an "INR1" incoming-reference object (`Corruption` when malformed).
std::vector<ModelKey> decodeReferrers(const Bytes& object);
// The comparable core of a revision for bundle transfer: "S", roots, flag, parent record hashes.
Bytes logicalRevisionFrom(const Bytes& recordBytes, const ProjectId& project);
// The graph entry of a verified revision, without display message.
RevisionGraphRevision graphRevision(const ResolvedRevision& revision);
// The revision's display note ("refs/revision-messages/<id>"), or nothing; callers hold the locks.
std::optional<std::string> readRevisionDisplayNote(const std::filesystem::path& rootDirectory,
                                                   const RevisionId& revision);

// The project bound to the repository in `rootDirectory` ("revision-v2/project"), or nothing.
std::optional<ProjectId> persistedProject(const std::filesystem::path& rootDirectory);

}  // namespace velto::zofta
