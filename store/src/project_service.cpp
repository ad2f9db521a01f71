// The service's spine: opening and locking the root, start-up clean-up, health, the
// pending-operation slots and the cached repository of each project.

#include <velto/store/project_service.h>

#include "history_deletion_intents.h"
#include "hydraulic_action_replay.h"
#include "project_files.h"
#include "store_io.h"
#include "working_copy_files.h"

#include <velto/store/branch_metadata.h>
#include <velto/store/zofta_sys.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <list>
#include <system_error>

namespace velto::zofta {
namespace fs = std::filesystem;
using namespace project_files;

// Keeps the catalogue of projects under one database root and lends out their repositories. The
// constructor locks the root, clears what interrupted writes left, loads the manifests and
// completes pending history deletions. An operation then reserves a slot, and runOnRepository
// calls its function under the project's operationMutex on a repository that openRepository reuses
// or opens. Locks nest in the order operationMutex, repositoryMutex, openRepositoriesMutex_, while
// serviceMutex_ guards the project map, the names and the uncertain state. Catalogue changes are
// staged, flushed and published by rename; a failure after the rename marks the service uncertain,
// and catalogue calls are refused until a restart.
struct ProjectService::Project : std::enable_shared_from_this<Project> {
  explicit Project(ProjectInfo projectInfo) : info(std::move(projectInfo)) {}

  ProjectInfo info;  // the name is guarded by the service mutex
  // Serialises opening the repository; what is open is guarded by the open-repositories mutex.
  std::mutex repositoryMutex;
  // Null while the repository is closed.
  std::shared_ptr<Repository> repository;
  // This project's node in openRepositories_, meaningful only while `repository` is set.
  std::list<std::weak_ptr<Project>>::iterator openPosition;
  // Held for the whole callback in runOnRepository, so operations on one project run one after
  // another.
  std::mutex operationMutex;
  // Reserved slots, counting operations that still wait for operationMutex. Atomic because an
  // Operation gives its slot back without taking a lock.
  std::atomic<std::uint64_t> pending{0};
};

// Never returns: four storage kinds become the matching ProjectError, and others, such as
// Corruption, leave as a StorageError.
void rethrowTranslated(const StorageError& error) {
  switch (error.kind()) {
    case StorageErrorKind::InvalidInput:
      throw ProjectError(ProjectErrorKind::Invalid, error.what());
    case StorageErrorKind::NotFound:
      throw ProjectError(ProjectErrorKind::NotFound, error.what());
    case StorageErrorKind::Conflict:
      throw ProjectError(ProjectErrorKind::Conflict, error.what());
    case StorageErrorKind::Unavailable:
      throw ProjectError(ProjectErrorKind::Unavailable, error.what());
    default:
      throw error;
  }
}

namespace {

std::uint64_t systemEpochMs() {
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  // Anything under one millisecond would divide to 0, which wallClockMs treats as invalid, and a
  // negative time would wrap to a huge number. 1000000 ns is the first accepted value and gives 1.
  if (nanoseconds <= 999999) {
    throw StorageError(StorageErrorKind::Unavailable, "invalid system clock");
  }
  return static_cast<std::uint64_t>(nanoseconds) / 1000000;
}

// Removes the entries of `directory` whose names begin with one of `prefixes`; directories only
// when `removeDirectories`. True when anything was removed.
bool removePrefixed(const fs::path& directory, std::initializer_list<std::string_view> prefixes,
                    bool removeDirectories) {
  // A folder that does not exist yet simply has no remnants, and a symbolic link in its place is
  // not followed.
  if (!plainDirectory(directory)) {
    return false;
  }
  bool removed = false;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    bool staged = false;
    for (const std::string_view prefix : prefixes) {
      staged = staged || name.starts_with(prefix);
    }
    if (!staged) {
      continue;
    }
    if (plainDirectory(entry.path())) {
      if (removeDirectories) {
        fs::remove_all(entry.path());
        removed = true;
      }
      continue;
    }
    // An entry that has already gone counts as removed. A symbolic link arrives here as well, and
    // unlink takes the link without touching its target.
    syscallChecked(sys::unlink(entry.path()) == 0 || errno == ENOENT, "remove staged catalogue entry");
    removed = true;
  }
  return removed;
}

void removeRemnantsIn(const fs::path& directory, std::initializer_list<std::string_view> prefixes,
                      bool removeDirectories) {
  // The flush makes the removals durable and is skipped when nothing was removed.
  if (removePrefixed(directory, prefixes, removeDirectories)) {
    syncProjectDirectory(directory);
  }
}

// What interrupted durable writes of the root's stores left behind.
void removeCatalogueRemnants(const fs::path& root) {
  // Runs with the catalogue lock held, so these files cannot belong to a write in progress in
  // another service on the same root.
  removeRemnantsIn(root, {".repository-id-creating-"}, false);
  removeRemnantsIn(root / "local-commits", {".creating-", ".updating-"}, false);
  removeRemnantsIn(root / "local-commit-revisions", {".creating-"}, false);
  removeRemnantsIn(root / "history-deletions", {".creating-"}, false);
  const fs::path projects = root / "projects";
  // Staged projects are whole directories, hence the only call that removes directories.
  removeRemnantsIn(projects, {".creating-"}, true);
  if (!plainDirectory(projects)) {
    return;
  }
  for (const auto& entry : fs::directory_iterator(projects)) {
    if (plainDirectory(entry.path())) {
      removeRemnantsIn(entry.path(), {".project-meta-updating-"}, false);
    }
  }
}

}  // namespace

ProjectService::Operation& ProjectService::Operation::operator=(Operation&& other) noexcept {
  if (this != &other) {
    // The slot held so far is given back before the other one is taken over. The moved-from
    // operation is left empty, so its destructor releases nothing.
    release();
    project_ = std::move(other.project_);
  }
  return *this;
}

ProjectService::Operation::~Operation() {
  release();
}

void ProjectService::Operation::release() noexcept {
  if (project_) {
    project_->pending.fetch_sub(1);
    // Emptying the pointer makes a second release harmless, so a slot is counted down once.
    project_.reset();
  }
}

namespace {

// An existing root must be this user's own folder; its catalogue is then closed to others, as a
// root made by an earlier version under a lax umask may not be.
void requireOwnDatabaseRoot(const fs::path& root) {
  struct stat info {};
  // stat follows a link, so the root itself may be a symbolic link to a folder; the lstat on the
  // catalogue below does not follow one.
  if (::stat(root.c_str(), &info) != 0) {
    if (errno == ENOENT) {
      makeOwnerDirectories(root, "create database folder");
      return;
    }
    throwSystemError("inspect database folder");
  }
  if (!S_ISDIR(info.st_mode)) {
    throw StorageError(StorageErrorKind::Unavailable, "database folder is not a folder: " + root.string());
  }
  if (info.st_uid != ::geteuid()) {
    throw StorageError(StorageErrorKind::Unavailable,
                       "database folder belongs to another user: " + root.string());
  }
  // The mask picks the group and other bits: 0755 & 077 is 055, so the folder is set to 0700,
  // while 0700 gives 0 and is left as it is.
  if ((info.st_mode & 077) != 0 && ::chmod(root.c_str(), 0700) != 0) {
    throwSystemError("restrict database folder");
  }
  const fs::path projects = root / "projects";
  if (::lstat(projects.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
      (info.st_mode & 077) != 0 && ::chmod(projects.c_str(), 0700) != 0) {
    throwSystemError("restrict project catalogue");
  }
}

}  // namespace

// The order is essential: recovery deletes staged files, so it may start only once the catalogue
// lock is held. A constructor that throws gets no destructor call, so each failure after the lock
// file is opened must close the descriptor here.
ProjectService::ProjectService(const fs::path& root, std::uint64_t maxPendingOperations, LeaseClock clock)
    : root_(fs::absolute(root).lexically_normal()),
      projectsRoot_(root_ / "projects"),
      maxPendingOperations_(maxPendingOperations),
      clock_(std::move(clock)) {
  if (!clock_.wallClock) {
    clock_.wallClock = systemEpochMs;
  }
  if (!clock_.steadyClock) {
    clock_.steadyClock = [] { return std::chrono::steady_clock::now(); };
  }
  if (maxPendingOperations_ == 0) {
    throw ProjectError(ProjectErrorKind::Invalid, "at least one pending operation per project is required");
  }
  requireOwnDatabaseRoot(root_);
  makeOwnerDirectories(projectsRoot_, "create project catalogue");
  // Makes a newly created "projects" entry durable in the root.
  syncProjectDirectory(root_);
  catalogueLock_ = sys::open(root_ / "catalogue.lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  syscallChecked(catalogueLock_ >= 0, "open project catalogue lock");
  // LOCK_NB makes a second service on this root fail at once instead of waiting for the first to
  // end.
  if (sys::flock(catalogueLock_, LOCK_EX | LOCK_NB) != 0) {
    sys::close(catalogueLock_);
    catalogueLock_ = -1;
    throw ProjectError(ProjectErrorKind::Conflict, kRootOwnedElsewhereMessage);
  }
  try {
    recoverAtStartup();
  } catch (...) {
    // Replaying deletions may have opened repositories, so the projects are dropped before another
    // service can obtain the lock.
    projects_.clear();
    sys::flock(catalogueLock_, LOCK_UN);
    sys::close(catalogueLock_);
    catalogueLock_ = -1;
    throw;
  }
}

ProjectService::~ProjectService() {
  // A save's journal hand-off not yet run refers to this database: it goes unrun.
  hydraulic::dropJournalHandOffs(root_);
  // The service lets go of its projects and their repositories while it still holds the lock.
  openRepositories_.clear();
  projects_.clear();
  if (catalogueLock_ != -1) {
    sys::flock(catalogueLock_, LOCK_UN);
    sys::close(catalogueLock_);
  }
}

// The steps build on each other: remnants go before anything is read, the tracking state needs the
// repository's own identity, and deletions are replayed only when every project has been loaded.
void ProjectService::recoverAtStartup() {
  removeCatalogueRemnants(root_);
  working_copy::removeDraftRemnants(root_);
  repositoryId_ = loadRepositoryIdentity(root_);
  TrackingStateOnDisk tracking = loadTrackingState(root_, repositoryId_);
  role_ = tracking.role;
  remotes_ = std::move(tracking.remotes);
  trackingRefs_ = std::move(tracking.trackingRefs);
  for (const auto& entry : fs::directory_iterator(projectsRoot_)) {
    const std::string name = entry.path().filename().string();
    // What is not a project of this user is left alone: another program's file, or a folder that
    // another user planted while the catalogue was open to them, must not stop the database.
    const char* skipped = nullptr;
    struct stat info {};
    // The order of the tests matters: `info` is filled only for a real directory with a valid id,
    // and the manifest is looked for only in a folder this user owns.
    if (!validProjectId(name) || !plainDirectory(entry.path())) {
      skipped = "not a project folder";
    } else if (::lstat(entry.path().c_str(), &info) != 0 || info.st_uid != ::geteuid()) {
      skipped = "owned by another user";
    } else if (!entryExists(entry.path() / "project.meta")) {
      skipped = "no project manifest";
    }
    if (skipped != nullptr) {
      std::cerr << "VELTO database: skipped unexpected entry in project catalogue " << entry.path().string()
                << ": " << skipped << "\n";
      continue;
    }
    // From here on there is no skipping: a damaged manifest throws and stops the start.
    projects_.emplace(name, std::make_shared<Project>(readManifest(entry.path())));
  }
  // Removals of branch history stopped after their intent was published are completed first.
  history_deletion::forEachHistoryDeletion(root_, [&](const history_deletion::HistoryDeletionIntent& intent) {
    // Skipped folders are not in the map, so an intent that names one of them also stops the
    // start.
    if (!projects_.contains(intent.projectId)) {
      throw StorageError(StorageErrorKind::Corruption, "history deletion refers to missing project");
    }
    withRepository(intent.projectId, [&](Repository& repository) {
      history_deletion::replayHistoryDeletion(root_, repository, intent);
    });
  });
}

// The caller must hold serviceMutex_, which guards `uncertain_`.
void ProjectService::ensureHealthy() const {
  if (uncertain_) {
    throw ProjectError(ProjectErrorKind::Unavailable,
                       "catalogue publication status is uncertain; restart the database server");
  }
}

void ProjectService::checkHealthy() const {
  const std::lock_guard lock(serviceMutex_);
  ensureHealthy();
}

void ProjectService::checkReady() const {
  // Opening a repository and committing to it take a few descriptors at once.
  constexpr int kOperationDescriptors = 8;
  std::vector<int> held;
  int failure = 0;
  // The descriptors are held together on purpose. Opening and closing one at a time would prove
  // only that a single one is free.
  while (held.size() < kOperationDescriptors) {
    const int fd = sys::open(projectsRoot_, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      // Kept at once, because the closes below may change errno.
      failure = errno;
      break;
    }
    held.push_back(fd);
  }
  for (const int fd : held) {
    sys::close(fd);
  }
  if (failure != 0) {
    throw ProjectError(ProjectErrorKind::Unavailable,
                       std::string("the database cannot open its files: ") + std::strerror(failure));
  }
}

namespace {

// The error number of the failure being handled, when it is a failed file call.
int currentSystemError() {
  const std::exception_ptr current = std::current_exception();
  if (!current) {
    return 0;
  }
  try {
    std::rethrow_exception(current);
  } catch (const StorageError& error) {
    // An exhausted resource reported without an error number is taken as a full disk.
    return error.kind() == StorageErrorKind::ResourceExhausted && error.systemError() == 0
               ? ENOSPC
               : error.systemError();
  } catch (const std::filesystem::filesystem_error& error) {
    return systemErrorNumber(error.code());
  } catch (...) {
    return 0;
  }
}

}  // namespace

void ProjectService::markUncertain() {
  const std::lock_guard lock(serviceMutex_);
  markUncertainLocked();
}

// For callers that already hold serviceMutex_, such as createProjectImpl and renameProject;
// markUncertain takes the lock itself.
void ProjectService::markUncertainLocked() {
  // The first failure stays the recorded cause, since later ones may only follow from it.
  if (!uncertain_) {
    stopCause_ = currentSystemError();
  }
  uncertain_ = true;
}

std::optional<int> ProjectService::stopCause() const {
  const std::lock_guard lock(serviceMutex_);
  // Nothing means the service has not stopped; 0 means it stopped for a cause without a system
  // error number.
  return uncertain_ ? std::optional<int>(stopCause_) : std::nullopt;
}

std::uint64_t ProjectService::wallClockMs() const {
  const std::uint64_t now = clock_.wallClock();
  // Checked here as well, because a clock passed to the constructor may also return 0.
  if (now == 0) {
    throw StorageError(StorageErrorKind::Unavailable, "invalid system clock");
  }
  return now;
}

bool ProjectService::validProjectId(std::string_view text) {
  const std::optional<UuidV7> parsed = UuidV7::parse(text);
  // The round trip accepts only the canonical spelling, so an id has one form and can be compared
  // directly with map keys and folder names.
  return parsed && parsed->toString() == text;
}

std::shared_ptr<ProjectService::Project> ProjectService::findProject(std::string_view projectId) const {
  if (!validProjectId(projectId)) {
    throw ProjectError(ProjectErrorKind::Invalid, "invalid project UUID");
  }
  const std::lock_guard lock(serviceMutex_);
  ensureHealthy();
  const auto found = projects_.find(std::string(projectId));
  if (found == projects_.end()) {
    throw ProjectError(ProjectErrorKind::NotFound, "project not found");
  }
  // The shared pointer keeps the project alive after serviceMutex_ is released.
  return found->second;
}

ProjectService::Operation ProjectService::reserveOperation(std::string_view projectId) {
  std::shared_ptr<Project> project = findProject(projectId);
  // Counting and testing in one atomic step keeps two callers from both taking the last slot. With
  // a maximum of 4 and 4 pending, fetch_add returns 4, the call is refused and the count goes back
  // from 5 to 4.
  if (project->pending.fetch_add(1) >= maxPendingOperations_) {
    project->pending.fetch_sub(1);
    throw ProjectError(ProjectErrorKind::Busy, "project has too many pending operations; retry later");
  }
  return Operation(std::move(project));
}

std::uint64_t ProjectService::pendingOperations(std::string_view projectId) const {
  return findProject(projectId)->pending.load();
}

// repositoryMutex is held throughout, so two callers cannot open the same repository twice.
// openRepositoriesMutex_ is taken only for the short list updates, so a slow open does not hold up
// other projects.
std::shared_ptr<Repository> ProjectService::openRepository(Project& project) const {
  const std::lock_guard lock(project.repositoryMutex);
  std::shared_ptr<Repository> failed;
  {
    const std::lock_guard open(openRepositoriesMutex_);
    if (project.repository && !project.repository->needsReopening()) {
      // Moves the node to the front as the most recently used; splice keeps `openPosition` valid.
      openRepositories_.splice(openRepositories_.begin(), openRepositories_, project.openPosition);
      return project.repository;
    }
    // A handle whose pack append failed (a full disk) is given up for one opened from the disk
    // again, so that the project works once there is room without a restart of the service.
    if (project.repository) {
      failed = std::move(project.repository);
      openRepositories_.erase(project.openPosition);
    }
  }
  // The old handle is let go before the same directory is opened again, and outside
  // openRepositoriesMutex_ because closing may take time.
  failed.reset();
  const fs::path repoDir = projectsRoot_ / project.info.id / "repository";
  if (!plainDirectory(repoDir)) {
    throw StorageError(StorageErrorKind::Corruption, "project repository directory is unavailable");
  }
  auto repository = std::make_shared<Repository>(repoDir);
  if (const std::uint64_t discarded = repository->recoveredPackTailBytes(); discarded != 0) {
    std::cerr << "VELTO database: project " << project.info.id << " discarded " << discarded
              << " bytes of an unpublished torn pack tail; a copy is in "
              << (repoDir / "recovered-pack-tails").string() << '\n';
  }
  // A repository keeps its locks and pack files open: only the most recently used stay open, so
  // that the descriptors the database holds do not grow with its projects. One closed here while
  // an operation still uses it closes when that operation ends; the next use opens it again.
  std::vector<std::shared_ptr<Repository>> closing;
  {
    const std::lock_guard open(openRepositoriesMutex_);
    // Reached only when opening succeeded. After a failure the project stays without a repository
    // and the next use tries again.
    project.repository = repository;
    openRepositories_.push_front(project.weak_from_this());
    project.openPosition = openRepositories_.begin();
    while (openRepositories_.size() > kOpenRepositories) {
      // A project that no longer exists leaves an expired pointer, and its node is simply dropped.
      if (const std::shared_ptr<Project> least = openRepositories_.back().lock()) {
        // Moved into `closing`, which outlives the locked block, so that the repositories are
        // closed after openRepositoriesMutex_ is released.
        closing.push_back(std::move(least->repository));
        least->repository.reset();
      }
      openRepositories_.pop_back();
    }
  }
  return repository;
}

void ProjectService::runOnRepository(const Operation& operation, const std::function<void(Repository&)>& fn) {
  if (operation.empty()) {
    throw ProjectError(ProjectErrorKind::Invalid, "operation reservation was moved from");
  }
  const std::shared_ptr<Project> project = operation.project_;
  const std::lock_guard lock(project->operationMutex);
  std::shared_ptr<Repository> repository;
  try {
    repository = openRepository(*project);
  } catch (const StorageError& error) {
    // Only failures to open are translated; what `fn` throws passes through unchanged.
    rethrowTranslated(error);
  }
  fn(*repository);
}

// Catalogue.

std::vector<ProjectInfo> ProjectService::listProjects() const {
  const std::lock_guard lock(serviceMutex_);
  ensureHealthy();
  std::vector<ProjectInfo> list;
  list.reserve(projects_.size());
  for (const auto& [id, project] : projects_) {
    // A copy, because renameProject may change the name as soon as the lock is released.
    list.push_back(project->info);
  }
  return list;
}

ProjectInfo ProjectService::project(std::string_view projectId) const {
  if (!validProjectId(projectId)) {
    throw ProjectError(ProjectErrorKind::Invalid, "invalid project UUID");
  }
  const std::lock_guard lock(serviceMutex_);
  ensureHealthy();
  const auto found = projects_.find(std::string(projectId));
  if (found == projects_.end()) {
    throw ProjectError(ProjectErrorKind::NotFound, "project not found");
  }
  return found->second->info;
}

bool ProjectService::validBranchName(std::string_view name) {
  return detail::validBranchLabel(name);
}

// Can be repeated: the same id and name return the existing project, while another name for that
// id is a conflict. The empty function means that no branch is created.
ProjectInfo ProjectService::provisionCloneTarget(std::string_view projectId, std::string_view name) {
  if (!UuidV7::parse(projectId)) {
    throw ProjectError(ProjectErrorKind::Invalid, "clone target project must be UUIDv7");
  }
  return createProjectImpl(name, std::string(projectId), {});
}

// serviceMutex_ is held through all the disk work, so other catalogue calls wait until the project
// is published or has failed.
ProjectInfo ProjectService::createProjectImpl(
    std::string_view name, std::optional<std::string> requestedId,
    const std::function<void(Repository&, const ProjectId&)>& createBranch) {
  const std::lock_guard lock(serviceMutex_);
  ensureHealthy();
  if (!validName(name)) {
    throw ProjectError(ProjectErrorKind::Invalid, "project name must contain 1..200 non-control bytes");
  }
  std::string id;
  if (requestedId) {
    id = std::move(*requestedId);
    if (const auto found = projects_.find(id); found != projects_.end()) {
      if (found->second->info.name == name) {
        return found->second->info;
      }
      throw ProjectError(ProjectErrorKind::Conflict, "project UUID already has a different name");
    }
    if (entryExists(projectsRoot_ / (".creating-" + id))) {
      throw ProjectError(ProjectErrorKind::Busy, "project publication is pending");
    }
  } else {
    // Draws again until neither a published nor a staged project uses the id.
    do {
      try {
        id = UuidV7::generate().toString();
      } catch (const std::runtime_error& error) {
        throw StorageError(StorageErrorKind::Internal,
                           std::string("failed to generate secure UUIDv7 project ID: ") + error.what());
      }
    } while (entryExists(projectsRoot_ / id) || entryExists(projectsRoot_ / (".creating-" + id)));
  }
  const ProjectInfo info{id, std::string(name)};
  const fs::path staging = projectsRoot_ / (".creating-" + id);
  const fs::path final = projectsRoot_ / id;
  // Fails when the staging directory already exists. It stands before the try block so that the
  // clean-up cannot remove a directory this call did not create.
  syscallChecked(sys::mkdir(staging, 0700) == 0, "stage project directory");
  try {
    writeManifest(staging / "project.meta", info);
    {
      // The inner block closes the repository before its directory is flushed and renamed.
      Repository repository(staging / "repository");
      if (createBranch) {
        const std::optional<ProjectId> projectId = ProjectId::parse(id);
        if (!projectId) {
          throw StorageError(StorageErrorKind::Internal, "new project UUIDv7 did not validate");
        }
        createBranch(repository, *projectId);
      }
    }
    // Flushed from the deepest directory upwards and before the rename, so that a crash cannot
    // leave a published project whose directory entries were never stored.
    syncProjectDirectory(staging / "repository" / "refs" / "heads");
    syncProjectDirectory(staging / "repository" / "refs");
    syncProjectDirectory(staging / "repository");
    syncProjectDirectory(staging);
    syscallChecked(sys::rename(staging, final) == 0, "publish project directory");
  } catch (...) {
    std::error_code ignored;
    // Errors are ignored so that the original exception goes on. What remains keeps its
    // ".creating-" prefix and is removed at the next start.
    fs::remove_all(staging, ignored);
    throw;
  }
  // The rename has already published the project. If the flush or the insertion fails, disk and
  // memory may disagree, so the service stops instead of guessing.
  try {
    syncProjectDirectory(projectsRoot_);
    projects_.emplace(id, std::make_shared<Project>(info));
  } catch (...) {
    markUncertainLocked();
    throw;
  }
  return info;
}

ProjectInfo ProjectService::renameProject(std::string_view projectId, std::string_view expectedName,
                                          std::string_view newName) {
  const std::lock_guard lock(serviceMutex_);
  ensureHealthy();
  if (!validProjectId(projectId) || !validName(newName)) {
    throw ProjectError(ProjectErrorKind::Invalid, "invalid project ID or name");
  }
  const auto found = projects_.find(std::string(projectId));
  if (found == projects_.end()) {
    throw ProjectError(ProjectErrorKind::NotFound, "project not found");
  }
  Project& project = *found->second;
  // Guards against lost updates: if a client read "A" and another has since renamed the project to
  // "B", the first one gets a conflict and overwrites nothing.
  if (project.info.name != expectedName) {
    throw ProjectError(ProjectErrorKind::Conflict, "project name was changed by another client");
  }
  if (project.info.name == newName) {
    return project.info;
  }
  const ProjectInfo renamed{project.info.id, std::string(newName)};
  const fs::path dir = projectsRoot_ / project.info.id;
  // Staged in the project's own folder, so the rename stays within one file system and replaces
  // the manifest in one step. The prefix is the one removeCatalogueRemnants looks for.
  const fs::path staged = dir / (".project-meta-updating-" + UuidV7::generate().toString());
  try {
    writeManifest(staged, renamed);
    syscallChecked(sys::rename(staged, dir / "project.meta") == 0, "publish renamed project manifest");
  } catch (...) {
    // The result is ignored, as the staged file may never have been created.
    sys::unlink(staged);
    throw;
  }
  try {
    syncProjectDirectory(dir);
    // The name in memory changes only after the new manifest is durable. A failure in this block
    // leaves the outcome unknown and marks the service uncertain.
    project.info.name = renamed.name;
  } catch (...) {
    markUncertainLocked();
    throw;
  }
  return renamed;
}

}  // namespace velto::zofta
