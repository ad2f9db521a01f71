#pragma once

// The one owner of a database root: its project catalogue, the root's repository identity,
// role, remote registry and remote-tracking refs, and the gate through which every project-scoped
// operation reaches the project's cached `Repository`.
//
// Root layout:
//   catalogue.lock         locked exclusively for the service's whole life
//   repository.id          the root's identity, published once
//   repository.tracking    role, remote registry and remote-tracking refs
//   projects/<uuid>/       "project.meta" and the project's "repository"
//
// The service keeps no threads running. Lock order: a project's operation mutex, then its repository
// mutex, then the `Repository`'s own locks; the service mutex is taken last and held briefly,
// except that catalogue and tracking changes hold it across their file writes. Whatever the
// service published but could not confirm makes it uncertain: health-checked operations then
// refuse until a new service is constructed on the root.

#include <velto/store/action_history.h>
#include <velto/store/history_checkpoint.h>
#include <velto/store/history_types.h>
#include <velto/store/local_commit.h>
#include <velto/store/object_id.h>
#include <velto/store/repository.h>
#include <velto/store/revision_record.h>
#include <velto/store/storage_error.h>
#include <velto/store/working_copy.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace velto::model {
struct ModelEditTransaction;
}  // namespace velto::model

namespace velto::zofta {

// The numbers are a contract with the HTTP layer.
enum class ProjectErrorKind : std::uint32_t {
  Invalid = 0,
  NotFound = 1,
  Conflict = 2,
  Unavailable = 3,
  Busy = 4,
};

class ProjectError : public std::runtime_error {
public:
  ProjectError(ProjectErrorKind kind, const std::string& message)
      : std::runtime_error(message), kind_(kind) {}

  ProjectErrorKind kind() const noexcept { return kind_; }

private:
  ProjectErrorKind kind_;
};

// Why a database root cannot be opened while another process holds it: the one start failure that
// mends itself, once that process has gone.
inline constexpr const char* kRootOwnedElsewhereMessage = "another database server owns this project root";

// A `StorageError` of kind invalid input, not found, conflict or unavailable rethrown as the
// matching `ProjectError` with the same message; every other kind is rethrown unchanged.
[[noreturn]] void rethrowTranslated(const StorageError& error);

// The service's clocks; an empty function selects the system clock.
struct LeaseClock {
  std::function<std::uint64_t()> wallClock;  // milliseconds since the Unix epoch
  std::function<std::chrono::steady_clock::time_point()> steadyClock;
};

struct ProjectInfo {
  std::string id;    // canonical UUIDv7 text
  std::string name;  // 1 to 200 bytes of UTF-8 without control characters

  friend bool operator==(const ProjectInfo&, const ProjectInfo&) = default;
};

// Chosen once: unconfigured until private or shared is set, then fixed.
enum class RepositoryRole : std::uint8_t {
  Unconfigured = 0,
  Private = 1,
  Shared = 2,
};

struct RemoteRepository {
  std::string repositoryId;  // canonical UUIDv7 text, never the local id
  std::string endpoint;      // see `validRemoteEndpoint`

  friend bool operator==(const RemoteRepository&, const RemoteRepository&) = default;
};

struct RemoteTrackingRef {
  std::string remoteRepositoryId;
  std::string projectId;
  std::string branchId;
  std::optional<RevisionId> observedHeadRevisionId;

  friend bool operator==(const RemoteTrackingRef&, const RemoteTrackingRef&) = default;
};

using TrackingKey = std::tuple<std::string, std::string, std::string>;

struct TrackingStateOnDisk {
  RepositoryRole role = RepositoryRole::Unconfigured;
  std::map<std::string, RemoteRepository> remotes;
  std::map<TrackingKey, RemoteTrackingRef> trackingRefs;
};

// The limits of the remote registry and of the refs.
inline constexpr std::size_t maxRemoteRepositories = 64;
inline constexpr std::size_t maxRemoteTrackingRefs = 10000;

// 7 to 2048 printable ASCII bytes beginning "http://" or "https://" with a host, or "file:///";
// no '#', '@' or '\'.
bool validRemoteEndpoint(std::string_view endpoint);

struct ActionPathIndex;

// Verified archive coverages of immutable revisions (hydraulic_action_coverage.cpp).
class RevisionCoverageMemo;

class ProjectService {
  struct Project;

public:
  // A reservation of one of a project's pending-operation slots, released when destroyed.
  class Operation {
  public:
    Operation() = default;
    Operation(Operation&& other) noexcept : project_(std::move(other.project_)) {}
    Operation& operator=(Operation&& other) noexcept;
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;
    ~Operation();

    bool empty() const { return project_ == nullptr; }

  private:
    friend class ProjectService;
    explicit Operation(std::shared_ptr<Project> project) : project_(std::move(project)) {}
    void release() noexcept;

    std::shared_ptr<Project> project_;
  };

  // Opens the root (creating it when absent), locks it, removes what interrupted writes left,
  // loads the identity, the tracking state and the catalogue. Repositories open on first use.
  // Fails with `ProjectError` conflict when another service owns the root; a failed
  // construction leaves the root unlocked.
  ProjectService(const std::filesystem::path& root, std::uint64_t maxPendingOperations,
                 LeaseClock clock = {});
  ~ProjectService();
  ProjectService(const ProjectService&) = delete;
  ProjectService& operator=(const ProjectService&) = delete;

  const std::filesystem::path& root() const { return root_; }

  // Health.
  void ensureHealthy() const;  // callers hold the service mutex
  void checkHealthy() const;
  // Called while a failure is being handled: its file call's error number is kept as the cause.
  void markUncertain();
  // Why the service stopped: the error number of the file call whose failure stopped it (0 when
  // none is known), or nothing while it is healthy.
  std::optional<int> stopCause() const;
  // `ProjectError` unavailable when the process cannot open the few files one operation needs
  // (its descriptors are used up).
  void checkReady() const;

  // Milliseconds since the epoch; `StorageError` unavailable "invalid system clock" for 0.
  std::uint64_t wallClockMs() const;
  std::chrono::steady_clock::time_point steadyNow() const { return clock_.steadyClock(); }

  // Slots and repositories.
  Operation reserveOperation(std::string_view projectId);
  std::uint64_t pendingOperations(std::string_view projectId) const;
  std::uint64_t maxPendingOperations() const { return maxPendingOperations_; }
  static bool validProjectId(std::string_view text);

  // Runs `fn(Repository&)` under the reserved slot and the project's operation mutex and
  // returns what it returns. Opening the repository is translated (`rethrowTranslated`);
  // whatever `fn` throws passes unchanged.
  template <typename Fn>
  std::invoke_result_t<Fn, Repository&> withRepository(const Operation& operation, Fn&& fn) {
    return runReturning(std::forward<Fn>(fn), [&](const std::function<void(Repository&)>& body) {
      runOnRepository(operation, body);
    });
  }
  // The same under a slot reserved for the call and released on every way out.
  template <typename Fn>
  std::invoke_result_t<Fn, Repository&> withRepository(std::string_view projectId, Fn&& fn) {
    return runReturning(std::forward<Fn>(fn), [&](const std::function<void(Repository&)>& body) {
      const Operation operation = reserveOperation(projectId);
      runOnRepository(operation, body);
    });
  }

  // Catalogue. A new project's branch "main" starts with a first revision (`createProject`) or
  // unborn (`createUnbornProject`); a clone target has no branch until a bundle fills it. With
  // a requested id, creating again under the same name returns the project unchanged.
  std::vector<ProjectInfo> listProjects() const;
  ProjectInfo project(std::string_view projectId) const;
  ProjectInfo createProject(std::string_view name, const CommitMetadata& metadata);
  ProjectInfo createUnbornProject(std::string_view name,
                                  std::optional<std::string_view> requestedId = std::nullopt);
  ProjectInfo provisionCloneTarget(std::string_view projectId, std::string_view name);
  ProjectInfo renameProject(std::string_view projectId, std::string_view expectedName,
                            std::string_view newName);
  static bool validBranchName(std::string_view name);

  // Identity, role, remotes and tracking.
  std::string repositoryId() const { return repositoryId_; }
  RepositoryRole repositoryRole() const;
  // `ProjectError` conflict with `message` unless the role is private.
  void requirePrivateRepository(const char* message) const;
  void configureRepositoryRole(RepositoryRole role);
  std::vector<RemoteRepository> remoteRepositories() const;
  std::vector<RemoteTrackingRef> remoteTrackingRefs() const;
  void registerRemoteRepository(std::string_view repositoryId, std::string_view endpoint);
  // Create mode without `expectedObservedHead`; with it, a compare-and-set on the stored head
  // (an empty inner value stands for a ref without a head).
  void recordRemoteTrackingRef(const RemoteTrackingRef& ref,
                               const std::optional<std::optional<RevisionId>>& expectedObservedHead);

  // Branches and revisions. Reads go straight to the cached repository; changes take a slot
  // and the project's operation mutex. Argument texts are checked first, each operation with
  // its own message; storage errors are translated (`rethrowTranslated`) except where noted.
  std::optional<BranchId> branchId(std::string_view projectId, std::string_view branch) const;
  std::optional<RevisionId> optionalHead(std::string_view projectId, std::string_view branch) const;
  RevisionId head(std::string_view projectId, std::string_view branch) const;
  std::vector<RevisionGraphRevision> history(std::string_view projectId, std::string_view branch,
                                             std::uint64_t pageSize,
                                             const std::optional<RevisionId>& cursor) const;
  RevisionGraphPage revisionGraph(std::string_view projectId, std::uint64_t pageSize,
                                  std::optional<RevisionGraphCursor> cursor) const;
  std::optional<ModelRecord> getModelAtRevision(std::string_view projectId, const RevisionId& revision,
                                                const ModelKey& key) const;
  // Many keys of one revision in one read; see `Repository::getModelsAtRevision`.
  std::vector<std::optional<std::optional<ModelRecord>>> getModelsAtRevision(
      std::string_view projectId, const RevisionId& revision, const std::vector<ModelKey>& keys) const;
  // The record without its display message.
  RevisionGraphRevision revision(std::string_view projectId, const RevisionId& revision) const;
  // `revision` of `from` and of its first parents after it, at most `limit`, read in one operation;
  // see `Repository::readFirstParentRun` for where the run ends.
  std::vector<RevisionGraphRevision> firstParentRun(std::string_view projectId, const RevisionId& from,
                                                    std::size_t limit) const;
  std::vector<std::string> listBranches(std::string_view projectId) const;
  ScratchFile createScratchFile(std::string_view projectId) const;

  // Storage errors pass unchanged.
  void provisionUnbornBranch(std::string_view projectId, std::string_view branch, std::string_view branchId);
  BranchId createUnbornBranch(std::string_view projectId, std::string_view branch,
                              std::optional<std::string_view> branchId, const BranchMetadata& metadata);
  CreatedBranch createBranchWithIdentity(std::string_view projectId, std::string_view branch,
                                         std::optional<std::string_view> sourceBranch);
  RevisionId createBranch(std::string_view projectId, std::string_view branch,
                          std::optional<std::string_view> sourceBranch);
  CreatedBranch createBranchFromId(std::string_view projectId, std::string_view branch,
                                   std::string_view sourceBranchId,
                                   const std::optional<RevisionId>& forkRevision,
                                   std::string_view newBranchId);
  CreatedBranch createBranchAtRevisionWithIdentity(std::string_view projectId, std::string_view branch,
                                                   std::string_view sourceBranch, const RevisionId& revision);
  RevisionId createBranchAtRevision(std::string_view projectId, std::string_view branch,
                                    std::string_view sourceBranch, const RevisionId& revision);
  void renameBranch(std::string_view projectId, std::string_view branch, std::string_view newName,
                    const RevisionId& expectedHead);
  // Storage errors pass unchanged.
  void updateBranchProperties(std::string_view projectId, std::string_view branchId,
                              std::string_view expectedName, std::string_view name,
                              const BranchMetadata& metadata);
  std::optional<RevisionGraphHead> branchById(std::string_view projectId, std::string_view branchId);
  // Remove a branch whose head is still `expectedHead` (none: unborn), or its first-parent
  // history from `firstRemoved` on; `truncateBranch` is true when the branch itself is gone.
  // `discardWorkingCopies` confirms losing the branch's saved working copies.
  void deleteBranch(std::string_view projectId, std::string_view branchId,
                    const std::optional<RevisionId>& expectedHead, bool discardWorkingCopies);
  bool truncateBranch(std::string_view projectId, std::string_view branchId,
                      const std::optional<RevisionId>& expectedHead, const RevisionId& firstRemoved,
                      bool discardWorkingCopies);
  // Storage errors pass unchanged.
  std::optional<std::string> revisionDisplayMessage(std::string_view projectId, std::string_view revisionId);
  void updateRevisionDisplayMessage(std::string_view projectId, std::string_view revisionId,
                                    std::string_view expectedMessage, std::string_view message);

  // Commits and merges through a slot. `commitModel` commits on the branch's HEAD, which must
  // be `expectedHead` when one is given; `commitModelAtExpectedHead` needs a private root and
  // an exact match (no `expectedHead`: only an unborn branch). A merge passes no callbacks, so
  // keys both branches changed differently come back as conflicts and nothing is written.
  RevisionId commitModel(std::string_view projectId, std::string_view branch,
                         std::vector<ModelChange> changes, const CommitMetadata& metadata,
                         const std::optional<RevisionId>& expectedHead);
  RevisionId commitModelAtExpectedHead(std::string_view projectId, std::string_view branch,
                                       std::vector<ModelChange> changes, const CommitMetadata& metadata,
                                       const std::optional<RevisionId>& expectedHead);
  MergeResult mergeBranches(std::string_view projectId, std::string_view target, std::string_view source,
                            const CommitMetadata& metadata,
                            const std::optional<RevisionId>& expectedTargetHead,
                            const std::optional<RevisionId>& expectedSourceHead);

  // Working copies ("working-copies/<draft id>"), private roots only. Writers hold the draft's
  // mutex and present the lease's session, its current fencing token and the generation they
  // last saw; readers take no lock. Defined in working_copy_service.cpp.
  WorkingCopyInfo createWorkingCopyForBranch(std::string_view projectId, std::string_view branchId,
                                             const std::optional<RevisionId>& baseRevision,
                                             std::string_view sessionId,
                                             std::optional<std::string_view> draftId = std::nullopt);
  WorkingCopyInfo createWorkingCopy(std::string_view projectId, std::string_view branch,
                                    const std::optional<RevisionId>& baseRevision,
                                    std::string_view sessionId);
  WorkingCopyInfo workingCopy(std::string_view draftId, bool includeEvents) const;
  // The draft's state as its meta record gives it, its changes and events left unread (empty).
  WorkingCopyInfo workingCopyMeta(std::string_view draftId) const;
  void discardWorkingCopy(std::string_view draftId, std::string_view sessionId, std::string_view fencingToken,
                          std::uint64_t expectedGeneration);
  std::vector<WorkingCopyInfo> listWorkingCopies() const;
  WorkingCopyPage listWorkingCopies(std::optional<std::string_view> projectId, std::uint64_t pageSize,
                                    std::optional<std::string_view> cursor) const;
  WorkingCopyLease acquireWorkingCopyLease(std::string_view draftId, std::string_view sessionId,
                                           std::uint32_t seconds);
  void releaseWorkingCopyLease(std::string_view draftId, std::string_view sessionId,
                               std::string_view fencingToken);
  // `events` are "VELE" frames; `fingerprint` the client's for its logical request. `checked`,
  // when given, runs under the draft's lock against the draft as it stands at the expected
  // generation (never for a stale or retried request) and returns the records to store in place
  // of `changes`; what it throws refuses the save.
  // The reply of a first save holds the draft's records unless `reply` leaves them out (a caller
  // that answers with the draft's fields alone spares the copy of the whole candidate).
  using SaveCheck = std::function<std::vector<ModelChange>(const WorkingCopyInfo& current)>;
  enum class SaveReply : std::uint8_t { WithRecords, WithoutRecords };
  // `decoded`, when given, holds what `events` decode to (the caller decoded and checked them), so
  // that the journal kept for History reads them without decoding the frames again.
  WorkingCopyInfo saveWorkingCopyTransactions(
      std::string_view draftId, std::string_view sessionId, std::string_view fencingToken,
      std::uint64_t expectedGeneration, const std::vector<ModelChange>& changes,
      const std::vector<Bytes>& events, std::optional<std::string_view> fingerprint,
      const SaveCheck& checked = {}, SaveReply reply = SaveReply::WithRecords,
      const std::vector<model::ModelEditTransaction>* decoded = nullptr);
  // A test seam of event saves: called with `false` just before a save takes its draft's lock
  // and with `true` under the lock just before the save writes.
  void setEventSaveSeam(std::function<void(bool underLock)> seam) { eventSaveSeam_ = std::move(seam); }
  WorkingCopyInfo saveWorkingCopyChanges(std::string_view draftId, std::string_view sessionId,
                                         std::string_view fencingToken, std::uint64_t expectedGeneration,
                                         const std::vector<ModelChange>& changes);
  // Leases this process issued are timed by the steady clock, others by their stored expiry.
  bool workingCopyLeaseLive(const WorkingCopyInfo& info) const;
  std::shared_ptr<std::mutex> draftLock(std::string_view draftId) const;
  void rememberLease(const WorkingCopyInfo& info, std::uint32_t seconds);
  void forgetLease(std::string_view draftId);

  // Local commits ("local-commits/<operation id>"). A draft's saved candidate becomes exactly one
  // revision of its branch per operation id, however often the request is repeated; a status
  // query settles a pending operation from the branch without committing. Defined in
  // local_commit_service.cpp.
  LocalCommitInfo commitWorkingCopy(std::string_view operationId, std::string_view draftId,
                                    std::string_view sessionId, std::string_view fencingToken,
                                    std::uint64_t expectedGeneration,
                                    const std::optional<RevisionId>& expectedHead,
                                    const CommitMetadata& metadata);
  LocalCommitInfo localCommitStatus(std::string_view operationId);
  LocalCommitActionArchive localCommitActionHistory(std::string_view operationId);

  // History navigation of drafts: a draft stays based on its branch HEAD while its candidate
  // shows an earlier revision or action position. Each navigation is published once per operation
  // id and keeps the candidate it replaced, so a lost reply can be recovered. Defined in
  // history_checkpoint_service.cpp.
  HistoryCheckpointPlan planHistoryCheckpoint(std::string_view draftId, const RevisionId& target,
                                              std::uint64_t expectedGeneration);
  WorkingCopyInfo navigateHistoryCheckpoint(std::string_view operationId, std::string_view draftId,
                                            std::string_view sessionId, std::string_view fencingToken,
                                            std::uint64_t expectedGeneration, const RevisionId& expectedHead,
                                            const RevisionId& target);
  WorkingCopyInfo historyNavigationSource(std::string_view draftId, std::string_view operationId,
                                          std::uint64_t sourceGeneration) const;
  WorkingCopyInfo publishVerifiedHistoryActionNavigation(
      std::string_view operationId, std::string_view draftId, std::string_view sessionId,
      std::string_view fencingToken, std::uint64_t expectedGeneration, const RevisionId& expectedHead,
      const RevisionId& target, std::string_view archiveOperationId, std::uint64_t actionPosition,
      const std::vector<ModelChange>& overlay);
  WorkingCopyInfo publishVerifiedDraftActionNavigation(std::string_view operationId, std::string_view draftId,
                                                       std::string_view sessionId,
                                                       std::string_view fencingToken,
                                                       std::uint64_t expectedGeneration,
                                                       const std::optional<RevisionId>& expectedHead,
                                                       std::uint64_t actionPosition,
                                                       const std::vector<ModelChange>& overlay);
  // Pages of edit actions along the branch's active action path, newest first; a named draft
  // starts the path at its fork and adds one page of its journal. Defined in action_history_pages.cpp.
  BranchActionHistoryPage branchActionHistory(std::string_view projectId, std::string_view branch,
                                              std::uint64_t limit, const std::optional<RevisionId>& after,
                                              std::optional<std::string_view> draftId,
                                              std::uint64_t draftOffset,
                                              std::optional<std::uint64_t> expectedDraftGeneration);
  RevisionActionPage revisionActionPage(std::string_view projectId, std::string_view branch,
                                        const RevisionId& revision, std::uint64_t offset, std::uint64_t limit,
                                        std::optional<std::string_view> draftId);
  // The active archived actions of `revision` before `boundary`, newest first, for a draft that
  // still follows its branch HEAD; the project's and then the draft's mutex are held throughout.
  HistoryReverseActionWindow readHistoryReverseActionWindow(std::string_view draftId,
                                                            const RevisionId& revision,
                                                            std::uint64_t boundary,
                                                            std::uint64_t expectedGeneration,
                                                            std::uint64_t windowSize);
  // The archived actions of the local commit that made `revision`, proven against the revision's
  // own changes to its first parent.
  RevisionNativeActionWitness verifiedRevisionNativeActionWitness(std::string_view projectId,
                                                                  std::string_view branch,
                                                                  const RevisionId& revision);

  // What proofs of revisions' archives found, kept (least recently used out) because a revision
  // and its archive never change.
  std::shared_ptr<RevisionCoverageMemo> revisionCoverageMemo() const;

private:
  // `markUncertain` for a caller that holds the service mutex.
  void markUncertainLocked();
  // `fn(Repository&)` on the project's cached repository without a slot, translated.
  template <typename Fn>
  std::invoke_result_t<Fn, Repository&> readDirect(std::string_view projectId, Fn&& fn) const {
    const std::shared_ptr<Project> found = findProject(projectId);
    try {
      const std::shared_ptr<Repository> repository = openRepository(*found);
      return fn(*repository);
    } catch (const StorageError& error) {
      rethrowTranslated(error);
    }
  }
  // `fn(Repository&)` through a slot, its storage errors translated.
  template <typename Fn>
  std::invoke_result_t<Fn, Repository&> changeTranslated(std::string_view projectId, Fn&& fn) {
    return withRepository(projectId, [&](Repository& repository) -> std::invoke_result_t<Fn, Repository&> {
      try {
        return fn(repository);
      } catch (const StorageError& error) {
        rethrowTranslated(error);
      }
    });
  }

  std::shared_ptr<Project> findProject(std::string_view projectId) const;
  std::shared_ptr<Repository> openRepository(Project& project) const;
  void runOnRepository(const Operation& operation, const std::function<void(Repository&)>& fn);
  // Creates a project under `requestedId` or a fresh id; `createBranch` (when set) makes its
  // first branch in the staged repository before publication.
  ProjectInfo createProjectImpl(std::string_view name, std::optional<std::string> requestedId,
                                const std::function<void(Repository&, const ProjectId&)>& createBranch);
  void recoverAtStartup();
  std::shared_ptr<ActionPathIndex> actionPathIndex() const;
  // Proves and keeps where the active action path goes on from a revision just committed;
  // `committed`, when given, is the succeeded local commit that published it, as just persisted
  // (its changes and actions may be left out), so that it is not read back.
  void rememberCommittedLink(std::string_view projectId, const RevisionId& revision,
                             const PersistedLocalCommit* committed = nullptr) noexcept;
  void persistTrackingMetadata();

  template <typename Fn, typename Run>
  static std::invoke_result_t<Fn, Repository&> runReturning(Fn&& fn, Run&& run) {
    using Result = std::invoke_result_t<Fn, Repository&>;
    if constexpr (std::is_void_v<Result>) {
      run([&](Repository& repository) { fn(repository); });
    } else {
      std::optional<Result> result;
      run([&](Repository& repository) { result.emplace(fn(repository)); });
      return std::move(*result);
    }
  }

  std::filesystem::path root_;
  std::string repositoryId_;
  RepositoryRole role_ = RepositoryRole::Unconfigured;
  std::map<std::string, RemoteRepository> remotes_;
  std::map<TrackingKey, RemoteTrackingRef> trackingRefs_;
  std::filesystem::path projectsRoot_;
  int catalogueLock_ = -1;
  std::uint64_t maxPendingOperations_ = 0;
  mutable std::mutex serviceMutex_;
  LeaseClock clock_;
  bool uncertain_ = false;
  int stopCause_ = 0;  // the error number that set `uncertain_`
  std::map<std::string, std::shared_ptr<Project>> projects_;
  mutable std::mutex leaseMutex_;
  std::map<std::string, std::pair<std::string, std::chrono::steady_clock::time_point>> leases_;
  std::function<void(bool)> eventSaveSeam_;
  mutable std::mutex draftLocksMutex_;
  mutable std::map<std::string, std::weak_ptr<std::mutex>> draftLocks_;
  // What action path walks learnt of each revision they checked (action_history_pages.cpp).
  mutable std::mutex actionPathsMutex_;
  mutable std::shared_ptr<ActionPathIndex> actionPaths_;
  mutable std::mutex coverageMemoMutex_;
  mutable std::shared_ptr<RevisionCoverageMemo> coverageMemo_;
  // The projects whose repositories are open, most recently used first (project_service.cpp).
  static constexpr std::size_t kOpenRepositories = 32;
  mutable std::mutex openRepositoriesMutex_;
  mutable std::list<std::weak_ptr<Project>> openRepositories_;
};

}  // namespace velto::zofta
