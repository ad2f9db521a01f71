// The project service: one owner per root, health, pending-operation slots, the cached
// repositories, the catalogue and its manifests, and the root's identity, role, remotes and
// tracking refs.

#include "project_files.h"
#include "project_service_support.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <future>
#include <iterator>
#include <thread>
#include <vector>

namespace velto::zofta {
namespace {

namespace fs = std::filesystem;
using test::freshId;
using Kind = ProjectErrorKind;

class ProjectServiceTest : public ::testing::Test {
protected:
  fs::path root() const { return dir_.path() / "db"; }
  std::unique_ptr<ProjectService> open(std::uint64_t maxPending = 4, LeaseClock clock = {}) {
    return std::make_unique<ProjectService>(root(), maxPending, std::move(clock));
  }

  test::ScratchDir dir_{"velto-project-service"};
};

TEST_F(ProjectServiceTest, NewRootIsCreatedLockedAndEmpty) {
  EXPECT_PROJECT_ERROR(open(0), Kind::Invalid, "at least one pending operation per project is required");
  EXPECT_FALSE(fs::exists(root())) << "a refused construction created the root";

  auto service = open();
  EXPECT_TRUE(fs::is_directory(root() / "projects"));
  EXPECT_TRUE(fs::is_regular_file(root() / "catalogue.lock"));
  EXPECT_TRUE(service->listProjects().empty());
  EXPECT_FALSE(fs::exists(root() / "repository.tracking"));
  EXPECT_EQ(service->repositoryRole(), RepositoryRole::Unconfigured);
  EXPECT_TRUE(service->remoteRepositories().empty());
  EXPECT_TRUE(service->remoteTrackingRefs().empty());
  EXPECT_EQ(service->maxPendingOperations(), 4u);

  const std::string id = service->repositoryId();
  EXPECT_TRUE(ProjectService::validProjectId(id));
  EXPECT_EQ(test::readFile(root() / "repository.id"), "VELTO-REPOSITORY-1\n" + id + "\n");
  service.reset();
  EXPECT_EQ(open()->repositoryId(), id) << "the identity changed on a second start";
}

TEST_F(ProjectServiceTest, SecondOwnerInThisOrAnotherProcessIsRefusedAndChangesNothing) {
  auto first = open();
  const ProjectInfo info = first->provisionCloneTarget(freshId(), "kept");
  const auto before = test::treeOf(root());

  EXPECT_PROJECT_ERROR(open(), Kind::Conflict, "another database server owns this project root");

  const pid_t child = ::fork();
  if (child == 0) {
    try {
      ProjectService second(root(), 4);
      ::_exit(1);
    } catch (const ProjectError& error) {
      const bool expected = error.kind() == Kind::Conflict &&
                            std::string(error.what()) == "another database server owns this project root";
      ::_exit(expected ? 0 : 2);
    } catch (...) {
      ::_exit(3);
    }
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the second process was not refused as a conflict";

  EXPECT_EQ(test::treeOf(root()), before);
  EXPECT_EQ(first->project(info.id), info) << "the first owner stopped working";
  first.reset();
  EXPECT_EQ(open()->listProjects(), std::vector<ProjectInfo>{info});
}

TEST_F(ProjectServiceTest, PendingOperationCapRefusesOnlyTheSaturatedProject) {
  auto service = open(2);
  const std::string busyId = service->provisionCloneTarget(freshId(), "busy").id;
  const std::string otherId = service->provisionCloneTarget(freshId(), "other").id;

  // Two calls hold their slots: one runs (and waits), the other waits for the operation mutex.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> entered{0};
  auto holder = [&] {
    service->withRepository(busyId, [&](Repository&) {
      ++entered;
      released.wait();
    });
  };
  std::thread a(holder);
  std::thread b(holder);
  while (service->pendingOperations(busyId) < 2) {
    std::this_thread::yield();
  }
  EXPECT_PROJECT_ERROR(service->withRepository(busyId, [](Repository&) {}), Kind::Busy,
                       "project has too many pending operations; retry later");
  EXPECT_PROJECT_ERROR(service->reserveOperation(busyId), Kind::Busy,
                       "project has too many pending operations; retry later");
  EXPECT_EQ(service->pendingOperations(busyId), 2u) << "a refused reservation kept its slot";
  EXPECT_EQ(service->withRepository(otherId, [](Repository& repository) { return repository.objectCount(); }),
            0u);
  release.set_value();
  a.join();
  b.join();
  EXPECT_EQ(entered.load(), 2);
  EXPECT_EQ(service->pendingOperations(busyId), 0u);

  // A throwing function releases its slot and its error passes unchanged.
  for (const auto kind : {StorageErrorKind::Busy, StorageErrorKind::Corruption}) {
    EXPECT_STORAGE_ERROR(
        service->withRepository(busyId, [&](Repository&) { throw StorageError(kind, "from fn"); }), kind,
        "from fn");
  }
  EXPECT_EQ(service->pendingOperations(busyId), 0u);

  ProjectService::Operation reserved = service->reserveOperation(busyId);
  ProjectService::Operation moved = std::move(reserved);
  EXPECT_PROJECT_ERROR(service->withRepository(reserved, [](Repository&) {}), Kind::Invalid,
                       "operation reservation was moved from");
  EXPECT_EQ(service->pendingOperations(busyId), 1u);
  moved = ProjectService::Operation();
  EXPECT_EQ(service->pendingOperations(busyId), 0u) << "a replaced reservation kept its slot";
}

TEST_F(ProjectServiceTest, UncertainServiceRefusesHealthCheckedCallsButRunsAReservedSlot) {
  auto service = open();
  const std::string id = service->provisionCloneTarget(freshId(), "p").id;
  ProjectService::Operation reserved = service->reserveOperation(id);
  service->markUncertain();

  const char* message = "catalogue publication status is uncertain; restart the database server";
  EXPECT_PROJECT_ERROR(service->listProjects(), Kind::Unavailable, message);
  EXPECT_PROJECT_ERROR(service->project(id), Kind::Unavailable, message);
  EXPECT_PROJECT_ERROR(service->reserveOperation(id), Kind::Unavailable, message);
  EXPECT_PROJECT_ERROR(service->pendingOperations(id), Kind::Unavailable, message);
  EXPECT_PROJECT_ERROR(service->withRepository(id, [](Repository&) {}), Kind::Unavailable, message);
  EXPECT_PROJECT_ERROR(service->provisionCloneTarget(freshId(), "q"), Kind::Unavailable, message);
  EXPECT_PROJECT_ERROR(service->renameProject(id, "p", "r"), Kind::Unavailable, message);
  EXPECT_PROJECT_ERROR(service->repositoryRole(), Kind::Unavailable, message);
  EXPECT_PROJECT_ERROR(service->configureRepositoryRole(RepositoryRole::Private), Kind::Unavailable, message);
  EXPECT_PROJECT_ERROR(service->registerRemoteRepository(freshId(), "file:///r"), Kind::Unavailable, message);
  EXPECT_PROJECT_ERROR(service->remoteTrackingRefs(), Kind::Unavailable, message);
  EXPECT_PROJECT_ERROR(service->requirePrivateRepository("needs private"), Kind::Unavailable, message);
  // An invalid id is refused as such before the health check.
  EXPECT_PROJECT_ERROR(service->reserveOperation("nope"), Kind::Invalid, "invalid project UUID");

  bool ran = false;
  service->withRepository(reserved, [&](Repository&) { ran = true; });
  EXPECT_TRUE(ran) << "a slot reserved before the flag did not run";
  EXPECT_FALSE(service->repositoryId().empty());

  service.reset();
  EXPECT_EQ(open()->listProjects().size(), 1u) << "a new service did not start healthy";
}

TEST_F(ProjectServiceTest, MissingRepositoryDirectoryIsCorruptionUntilItIsBack) {
  auto service = open();
  const std::string id = service->provisionCloneTarget(freshId(), "p").id;
  const fs::path repository = root() / "projects" / id / "repository";
  fs::rename(repository, root() / "aside");
  EXPECT_STORAGE_ERROR(service->withRepository(id, [](Repository&) {}), StorageErrorKind::Corruption,
                       "project repository directory is unavailable");
  fs::create_directory_symlink(root() / "aside", repository);
  EXPECT_STORAGE_ERROR(service->withRepository(id, [](Repository&) {}), StorageErrorKind::Corruption,
                       "project repository directory is unavailable");
  fs::remove(repository);
  fs::rename(root() / "aside", repository);
  EXPECT_NO_THROW(service->withRepository(id, [](Repository&) {}));
  EXPECT_EQ(service->pendingOperations(id), 0u);
}

TEST_F(ProjectServiceTest, TornPackTailIsReportedOnceOnFirstUse) {
  std::string id;
  {
    auto service = open();
    id = service->provisionCloneTarget(freshId(), "p").id;
  }
  {
    std::ofstream pack(root() / "projects" / id / "repository" / "objects.pack",
                       std::ios::binary | std::ios::app);
    pack << "VEBJ\x01torn";
  }
  auto service = open();
  ::testing::internal::CaptureStderr();
  service->withRepository(id, [](Repository&) {});
  service->withRepository(id, [](Repository&) {});
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log, "VELTO database: project " + id +
                     " discarded 9 bytes of an unpublished torn pack tail; a copy is in " +
                     (root() / "projects" / id / "repository" / "recovered-pack-tails").string() + "\n");
}

// The descriptors this process holds now.
std::size_t openDescriptors() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

TEST_F(ProjectServiceTest, ManyProjectsInUseAtOnceKeepBoundedDescriptorsAndEveryCommit) {
  auto service = open(8);
  const CommitMetadata author{*UuidV7::parse("0190f5a7-3b2c-7d4e-8f01-0000000000aa"), "Engineer", "change"};
  constexpr int kProjects = 90;
  constexpr int kThreads = 4;
  std::vector<std::string> ids;
  for (int i = 0; i < kProjects; ++i) {
    ids.push_back(service->createProject("network", author).id);
  }
  const std::size_t before = openDescriptors();
  // Each thread commits to every project in its own order and reads its history, so that
  // repositories close while others of the same project are still in use and open again.
  std::atomic<int> failures{0};
  std::atomic<std::size_t> mostDescriptors{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kProjects; ++i) {
        // Strides prime to the count: every thread visits every project once.
        constexpr int kStrides[kThreads] = {1, 7, 11, 13};
        const std::string& id = ids[static_cast<std::size_t>((i * kStrides[t] + 7 * t) % kProjects)];
        try {
          ModelChange change{{}, ModelRecord{7, {}, Bytes{static_cast<std::uint8_t>(t)}}};
          change.key[0] = static_cast<std::uint8_t>(t + 1);
          change.key[1] = static_cast<std::uint8_t>(i);
          service->commitModel(id, "main", {change}, author, std::nullopt);
          (void)service->history(id, "main", 100, std::nullopt);
        } catch (const std::exception&) {
          ++failures;
        }
        std::size_t seen = mostDescriptors;
        const std::size_t now = openDescriptors();
        while (now > seen && !mostDescriptors.compare_exchange_weak(seen, now)) {
        }
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(failures, 0);
  // 32 repositories of four files stay open; those closed while in use and a commit's own files
  // come on top, a few for each thread.
  EXPECT_LE(mostDescriptors.load(), before + 32 * 4 + kThreads * 12);
  for (const std::string& id : ids) {
    EXPECT_EQ(service->history(id, "main", 100, std::nullopt).size(), 1U + kThreads) << id;
  }
}

TEST_F(ProjectServiceTest, WallClockOfZeroIsRefused) {
  auto service = open(4, LeaseClock{[] { return std::uint64_t{0}; }, {}});
  EXPECT_STORAGE_ERROR(service->wallClockMs(), StorageErrorKind::Unavailable, "invalid system clock");
  service.reset();
  EXPECT_GT(open()->wallClockMs(), 1600000000000u) << "the default wall clock is not in milliseconds";
}

// Catalogue.

TEST_F(ProjectServiceTest, ProjectNamesFollowTheByteRule) {
  struct Case {
    std::string name;
    bool valid;
  };
  const Case cases[] = {
      {std::string(200, 'n'), true},
      {std::string(201, 'n'), false},
      {"", false},
      {"tab\there", false},
      {"del\x7f", false},
      {"\xc3\xbc", true},
      {"end \xc3", false},
      {"\xc0\x80", false},
      {"\xed\xa0\x80", false},
      {"\xf4\x90\x80\x80", false},
      {"\xf4\x8f\xbf\xbf", true},
      {"\xc2\x80 C1 control", true},
      {"\xe0\x9f\xbf", false},
      {"\xf0\x8f\xbf\xbf", false},
      {"\xf5\x80\x80\x80", false},
  };
  auto service = open();
  for (const Case& c : cases) {
    SCOPED_TRACE(project_files::encodeName(c.name));
    EXPECT_EQ(project_files::validName(c.name), c.valid);
    if (c.valid) {
      const ProjectInfo info = service->provisionCloneTarget(freshId(), c.name);
      EXPECT_EQ(info.name, c.name);
    } else {
      EXPECT_PROJECT_ERROR(service->provisionCloneTarget(freshId(), c.name), Kind::Invalid,
                           "project name must contain 1..200 non-control bytes");
    }
  }
  const auto listed = service->listProjects();
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(),
                             [](const ProjectInfo& a, const ProjectInfo& b) { return a.id < b.id; }));
  service.reset();
  EXPECT_EQ(open()->listProjects(), listed) << "names did not survive a restart";
}

TEST_F(ProjectServiceTest, CloneTargetsAreIdempotentAndWrittenAsManifests) {
  auto service = open();
  const std::string id = freshId();
  const ProjectInfo info = service->provisionCloneTarget(id, "abc");
  EXPECT_EQ(info, (ProjectInfo{id, "abc"}));
  EXPECT_EQ(test::readFile(root() / "projects" / id / "project.meta"),
            "VELTO-PROJECT-1\n" + id + "\npack\n616263\n");
  EXPECT_EQ(service->provisionCloneTarget(id, "abc"), info);
  EXPECT_EQ(service->listProjects().size(), 1u);
  EXPECT_PROJECT_ERROR(service->provisionCloneTarget(id, "abd"), Kind::Conflict,
                       "project UUID already has a different name");
  std::string upper = freshId();
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  EXPECT_PROJECT_ERROR(service->provisionCloneTarget(upper, "x"), Kind::Invalid,
                       "clone target project must be UUIDv7");

  const std::string pending = freshId();
  fs::create_directory(root() / "projects" / (".creating-" + pending));
  EXPECT_PROJECT_ERROR(service->provisionCloneTarget(pending, "x"), Kind::Busy,
                       "project publication is pending");

  // A clone target's repository has no branch and is bound to no project yet.
  EXPECT_FALSE(service->withRepository(id, [](Repository& repository) { return repository.projectId(); }));
  EXPECT_TRUE(fs::is_empty(root() / "projects" / id / "repository" / "refs" / "heads"));

  EXPECT_PROJECT_ERROR(service->project("not-a-uuid"), Kind::Invalid, "invalid project UUID");
  EXPECT_PROJECT_ERROR(service->project(freshId()), Kind::NotFound, "project not found");
  service.reset();
  test::writeFile(root() / "projects" / ".creating-file", "x");
  test::writeFile(root() / "projects" / id / ".project-meta-updating-x", "half");
  test::writeFile(root() / ".repository-id-creating-x", "half");
  service = open();
  EXPECT_FALSE(fs::exists(root() / "projects" / (".creating-" + pending)))
      << "the staged project survived a start";
  EXPECT_FALSE(fs::exists(root() / "projects" / ".creating-file"));
  EXPECT_FALSE(fs::exists(root() / "projects" / id / ".project-meta-updating-x"));
  EXPECT_FALSE(fs::exists(root() / ".repository-id-creating-x"));
  EXPECT_EQ(service->project(id), info);
}

TEST_F(ProjectServiceTest, FailedCreationLeavesNoStagingAndNoProject) {
  auto service = open();
  const std::string id = freshId();
  {
    // The manifest's flush fails before anything is published: a plain failure.
    test::FailingSyncBackend full;
    full.failEverySync(ENOSPC);
    const test::InstalledBackend installed(full);
    EXPECT_STORAGE_ERROR(service->provisionCloneTarget(id, "full"), StorageErrorKind::ResourceExhausted,
                         std::string("sync project manifest: ") + std::strerror(ENOSPC));
  }
  EXPECT_TRUE(fs::is_empty(root() / "projects"));
  EXPECT_TRUE(service->listProjects().empty());
  EXPECT_NO_THROW(service->provisionCloneTarget(id, "full"))
      << "a failed creation left the service unhealthy";
}

TEST_F(ProjectServiceTest, RenameReplacesTheManifestWhenTheExpectedNameHolds) {
  auto service = open();
  const std::string id = service->provisionCloneTarget(freshId(), "old").id;
  const fs::path manifest = root() / "projects" / id / "project.meta";
  const std::string before = test::readFile(manifest);

  EXPECT_EQ(service->renameProject(id, "old", "old"), (ProjectInfo{id, "old"}));
  EXPECT_PROJECT_ERROR(service->renameProject(id, "stale", "new"), Kind::Conflict,
                       "project name was changed by another client");
  EXPECT_EQ(test::readFile(manifest), before);
  EXPECT_PROJECT_ERROR(service->renameProject(id, "old", ""), Kind::Invalid, "invalid project ID or name");
  EXPECT_PROJECT_ERROR(service->renameProject("x", "old", "new"), Kind::Invalid,
                       "invalid project ID or name");
  EXPECT_PROJECT_ERROR(service->renameProject(freshId(), "old", "new"), Kind::NotFound, "project not found");

  EXPECT_EQ(service->renameProject(id, "old", "new"), (ProjectInfo{id, "new"}));
  EXPECT_EQ(service->project(id).name, "new");
  service.reset();
  EXPECT_EQ(open()->project(id).name, "new");
  for (const auto& entry : fs::directory_iterator(root() / "projects" / id)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".project-meta-updating-"));
  }
}

TEST_F(ProjectServiceTest, UnconfirmedPublicationMakesTheServiceUncertain) {
  auto service = open();
  const char* message = "catalogue publication status is uncertain; restart the database server";
  const std::string id = freshId();
  {
    test::FailingSyncBackend backend;
    const test::InstalledBackend installed(backend);
    backend.failSyncAfterNextRename();
    EXPECT_STORAGE_ERROR(service->provisionCloneTarget(id, "published"), StorageErrorKind::Io,
                         std::string("sync project directory: ") + std::strerror(EIO));
  }
  EXPECT_PROJECT_ERROR(service->listProjects(), Kind::Unavailable, message);
  EXPECT_PROJECT_ERROR(service->renameProject(id, "published", "x"), Kind::Unavailable, message);
  service.reset();
  service = open();
  EXPECT_EQ(service->project(id).name, "published") << "the published project was lost";

  // The same for a rename and for a tracking write.
  {
    test::FailingSyncBackend backend;
    const test::InstalledBackend installed(backend);
    backend.failSyncAfterNextRename();
    EXPECT_THROW(service->renameProject(id, "published", "renamed"), StorageError);
  }
  EXPECT_PROJECT_ERROR(service->project(id), Kind::Unavailable, message);
  service.reset();
  service = open();
  EXPECT_EQ(service->project(id).name, "renamed");
  {
    test::FailingSyncBackend backend;
    const test::InstalledBackend installed(backend);
    backend.failSyncAfterNextRename();
    EXPECT_THROW(service->configureRepositoryRole(RepositoryRole::Shared), StorageError);
  }
  EXPECT_PROJECT_ERROR(service->repositoryRole(), Kind::Unavailable, message);
  EXPECT_PROJECT_ERROR(service->withRepository(id, [](Repository&) {}), Kind::Unavailable, message);
  service.reset();
  EXPECT_EQ(open()->repositoryRole(), RepositoryRole::Shared);
}

// Identity, role, remotes and tracking.

TEST_F(ProjectServiceTest, RoleIsChosenOnce) {
  auto service = open();
  EXPECT_PROJECT_ERROR(service->requirePrivateRepository("draft requires a private repository"),
                       Kind::Conflict, "draft requires a private repository");
  EXPECT_PROJECT_ERROR(service->configureRepositoryRole(RepositoryRole::Unconfigured), Kind::Invalid,
                       "choose private or shared role explicitly");
  service->configureRepositoryRole(RepositoryRole::Private);
  const fs::path tracking = root() / "repository.tracking";
  EXPECT_EQ(test::readFile(tracking), "VELTO-TRACKING-1\nrole\tprivate\n");
  const auto written = fs::last_write_time(tracking);
  const auto inode = [&] {
    struct ::stat status {};
    ::stat(tracking.c_str(), &status);
    return status.st_ino;
  };
  const auto firstInode = inode();
  service->configureRepositoryRole(RepositoryRole::Private);
  EXPECT_EQ(inode(), firstInode) << "configuring the same role rewrote the file";
  EXPECT_EQ(fs::last_write_time(tracking), written);
  EXPECT_PROJECT_ERROR(service->configureRepositoryRole(RepositoryRole::Shared), Kind::Conflict,
                       "repository role already configured");
  EXPECT_PROJECT_ERROR(service->configureRepositoryRole(RepositoryRole::Unconfigured), Kind::Invalid,
                       "choose private or shared role explicitly");
  EXPECT_NO_THROW(service->requirePrivateRepository("x"));
  service.reset();
  service = open();
  EXPECT_EQ(service->repositoryRole(), RepositoryRole::Private);
  EXPECT_PROJECT_ERROR(service->configureRepositoryRole(RepositoryRole::Shared), Kind::Conflict,
                       "repository role already configured");
}

TEST_F(ProjectServiceTest, SharedRoleRefusesPrivateOperations) {
  auto service = open();
  service->configureRepositoryRole(RepositoryRole::Shared);
  EXPECT_PROJECT_ERROR(service->requirePrivateRepository("unborn checkout requires a private repository"),
                       Kind::Conflict, "unborn checkout requires a private repository");
}

TEST(RemoteEndpointTest, EndpointRule) {
  const std::pair<std::string, bool> cases[] = {
      {"http://", false},
      {"https://", false},
      {"http:///x", false},
      {"http://?x", false},
      {"https://:80", false},
      {"HTTP://h", false},
      {"http://u@h", false},
      {"http://h#f", false},
      {"http://h\\x", false},
      {"http://h x", false},
      {"http://h\x80", false},
      {"ftp://host", false},
      {"file:///", true},
      {"http://h", true},
      {"https://host.example:8443/db?x=1", true},
      {"file:///d", true},
      {"file://h/x", false},
      {"http://h\x7f", false},
      {"http://" + std::string(2041, 'h'), true},
      {"http://" + std::string(2042, 'h'), false},
  };
  for (const auto& [endpoint, valid] : cases) {
    EXPECT_EQ(validRemoteEndpoint(endpoint), valid) << endpoint;
  }
}

TEST_F(ProjectServiceTest, RemoteRegistryKeepsItsRules) {
  auto service = open();
  const std::string local = service->repositoryId();
  EXPECT_PROJECT_ERROR(service->registerRemoteRepository(local, "file:///self"), Kind::Invalid,
                       "invalid remote identity or endpoint");
  EXPECT_PROJECT_ERROR(service->registerRemoteRepository(freshId(), "http://"), Kind::Invalid,
                       "invalid remote identity or endpoint");
  EXPECT_PROJECT_ERROR(service->registerRemoteRepository("remote", "file:///r"), Kind::Invalid,
                       "invalid remote identity or endpoint");

  const std::string first = freshId();
  service->registerRemoteRepository(first, "file:///d");
  const std::string text = test::readFile(root() / "repository.tracking");
  EXPECT_EQ(text, "VELTO-TRACKING-1\nrole\tunconfigured\nremote\t" + first + "\t66696c653a2f2f2f64\n");
  service->registerRemoteRepository(first, "file:///d");
  EXPECT_EQ(service->remoteRepositories(), (std::vector<RemoteRepository>{{first, "file:///d"}}));
  EXPECT_PROJECT_ERROR(service->registerRemoteRepository(first, "file:///e"), Kind::Conflict,
                       "remote repository UUID already registered at another endpoint");
  EXPECT_PROJECT_ERROR(service->registerRemoteRepository(freshId(), "file:///d"), Kind::Conflict,
                       "remote endpoint already registered under another UUID");

  for (int i = 1; i < 64; ++i) {
    service->registerRemoteRepository(freshId(), "http://r" + std::to_string(i));
  }
  EXPECT_PROJECT_ERROR(service->registerRemoteRepository(freshId(), "http://r64"), Kind::Invalid,
                       "remote registry limit exceeded");
  const auto remotes = service->remoteRepositories();
  ASSERT_EQ(remotes.size(), 64u);
  EXPECT_TRUE(std::is_sorted(remotes.begin(), remotes.end(),
                             [](const auto& a, const auto& b) { return a.repositoryId < b.repositoryId; }));
  service.reset();
  EXPECT_EQ(open()->remoteRepositories(), remotes);
}

TEST_F(ProjectServiceTest, TrackingRefsAreCreatedOnceAndUpdatedByCompareAndSet) {
  auto service = open();
  const std::string remote = freshId();
  service->registerRemoteRepository(remote, "https://peer");
  RemoteTrackingRef ref{remote, freshId(), freshId(), std::nullopt};

  RemoteTrackingRef unregistered = ref;
  unregistered.remoteRepositoryId = freshId();
  const char* invalid = "tracking ref must target a registered repository and UUIDv7 project/branch";
  EXPECT_PROJECT_ERROR(service->recordRemoteTrackingRef(unregistered, std::nullopt), Kind::Invalid, invalid);
  RemoteTrackingRef badBranch = ref;
  badBranch.branchId = "main";
  EXPECT_PROJECT_ERROR(service->recordRemoteTrackingRef(badBranch, std::nullopt), Kind::Invalid, invalid);
  EXPECT_PROJECT_ERROR(service->recordRemoteTrackingRef(ref, std::optional<RevisionId>()), Kind::Conflict,
                       "remote tracking HEAD changed");

  service->recordRemoteTrackingRef(ref, std::nullopt);
  EXPECT_PROJECT_ERROR(service->recordRemoteTrackingRef(ref, std::nullopt), Kind::Conflict,
                       "remote tracking ref already exists");
  const RevisionId head = RevisionId::generate();
  RemoteTrackingRef moved = ref;
  moved.observedHeadRevisionId = head;
  EXPECT_PROJECT_ERROR(service->recordRemoteTrackingRef(moved, std::optional<RevisionId>(head)),
                       Kind::Conflict, "remote tracking HEAD changed");
  service->recordRemoteTrackingRef(moved, std::optional<RevisionId>());
  const std::string afterMove = test::readFile(root() / "repository.tracking");
  EXPECT_NE(afterMove.find("\t" + head.toString() + "\n"), std::string::npos);
  service->recordRemoteTrackingRef(moved, std::optional<RevisionId>(head));
  EXPECT_EQ(service->remoteTrackingRefs(), std::vector<RemoteTrackingRef>{moved});
  service.reset();
  EXPECT_EQ(open()->remoteTrackingRefs(), std::vector<RemoteTrackingRef>{moved});
}

TEST_F(ProjectServiceTest, TrackingRefLimitHoldsOnReadAndWrite) {
  std::string local;
  { local = open()->repositoryId(); }
  const std::string remote = freshId();
  std::string text = "VELTO-TRACKING-1\nrole\tshared\n";
  // A ref line before its remote's line is accepted.
  for (std::size_t i = 0; i < maxRemoteTrackingRefs; ++i) {
    text += "ref\t" + remote + "\t" + freshId() + "\t" + freshId() + "\t-\n";
  }
  text += "remote\t" + remote + "\t" + project_files::encodeName("http://peer") + "\n";
  test::writeFile(root() / "repository.tracking", text);
  auto service = open();
  EXPECT_EQ(service->remoteTrackingRefs().size(), maxRemoteTrackingRefs);
  EXPECT_PROJECT_ERROR(
      service->recordRemoteTrackingRef({remote, freshId(), freshId(), std::nullopt}, std::nullopt),
      Kind::Invalid, "remote tracking ref limit exceeded");
  service.reset();
  test::writeFile(root() / "repository.tracking",
                  text + "ref\t" + remote + "\t" + freshId() + "\t" + freshId() + "\t-\n");
  EXPECT_STORAGE_ERROR(open(), StorageErrorKind::Corruption, "duplicate or excessive remote tracking refs");
}

// Files of a root that a start must refuse, each with its own message; the root stays unlocked.
TEST_F(ProjectServiceTest, BadRootFilesStopTheConstructor) {
  std::string local;
  std::string id;
  {
    auto service = open();
    local = service->repositoryId();
    id = service->provisionCloneTarget(freshId(), "abc").id;
  }
  const fs::path manifest = root() / "projects" / id / "project.meta";
  const std::string goodManifest = test::readFile(manifest);
  const std::string remote = freshId();
  const std::string remoteLine = "remote\t" + remote + "\t" + project_files::encodeName("http://peer") + "\n";
  const std::string head = "VELTO-TRACKING-1\nrole\tprivate\n";
  const std::string refLine = "ref\t" + remote + "\t" + freshId() + "\t" + freshId() + "\t-\n";

  struct Case {
    std::string label;
    std::string file;  // relative to the root
    std::string content;
    std::string message;
  };
  const std::string meta = "projects/" + id + "/project.meta";
  const std::string manifestPath = (root() / meta).string();
  std::string upperHexManifest = goodManifest;
  upperHexManifest.replace(upperHexManifest.size() - 7, 6, "61626C");
  const std::string otherId = freshId();
  std::string upperId = local;
  std::transform(upperId.begin(), upperId.end(), upperId.begin(), ::toupper);
  const std::vector<Case> cases = {
      {"manifest magic", meta, "VELTO-PROJECT-2\n" + id + "\npack\n616263\n",
       "invalid project manifest format"},
      {"manifest fifth line", meta, goodManifest + "x\n", "invalid project manifest format"},
      {"manifest without final line feed", meta, goodManifest.substr(0, goodManifest.size() - 1),
       "invalid project manifest format"},
      {"manifest CR", meta, "VELTO-PROJECT-1\r\n" + id + "\npack\n616263\n",
       "invalid project manifest format"},
      {"manifest other id", meta, "VELTO-PROJECT-1\n" + otherId + "\npack\n616263\n",
       "project manifest UUID mismatch"},
      {"manifest format", meta, "VELTO-PROJECT-1\n" + id + "\nsqlite\n616263\n",
       "unsupported project storage format"},
      {"manifest upper-case hex", meta, upperHexManifest, "invalid project metadata name encoding"},
      {"manifest odd hex", meta, "VELTO-PROJECT-1\n" + id + "\npack\n61626\n",
       "invalid project metadata name encoding"},
      {"manifest control name", meta, "VELTO-PROJECT-1\n" + id + "\npack\n0a\n",
       "invalid project metadata name"},
      {"manifest oversized", meta, goodManifest + std::string(600, 'x'),
       "oversized project manifest: " + manifestPath},
      {"identity CRLF", "repository.id", "VELTO-REPOSITORY-1\r\n" + local + "\n",
       "invalid ZOFTA repository identity format"},
      {"identity short", "repository.id", "VELTO-REPOSITORY-1\n" + local.substr(1) + "\n",
       "invalid ZOFTA repository identity format"},
      {"identity upper case", "repository.id", "VELTO-REPOSITORY-1\n" + upperId + "\n",
       "invalid ZOFTA repository UUIDv7"},
      {"identity version 4", "repository.id", "VELTO-REPOSITORY-1\n0190f5a7-3b2c-4d4e-8f01-000000000001\n",
       "invalid ZOFTA repository UUIDv7"},
      {"identity oversized", "repository.id", std::string(81, 'x'),
       "oversized ZOFTA repository identity: " + (root() / "repository.id").string()},
      {"tracking empty", "repository.tracking", "", "truncated repository tracking metadata"},
      {"tracking truncated last line", "repository.tracking",
       head + remoteLine.substr(0, remoteLine.size() - 1), "truncated repository tracking metadata"},
      {"tracking marker", "repository.tracking", "VELTO-TRACKING-2\nrole\tprivate\n",
       "invalid repository tracking metadata marker"},
      {"tracking no role", "repository.tracking", "VELTO-TRACKING-1\n", "missing repository tracking role"},
      {"tracking role case", "repository.tracking", "VELTO-TRACKING-1\nrole\tPrivate\n",
       "invalid repository tracking role"},
      {"tracking unknown record", "repository.tracking", head + "branch\tx\n",
       "unknown repository tracking record"},
      {"tracking blank line", "repository.tracking", head + "\n", "unknown repository tracking record"},
      {"tracking fourth field", "repository.tracking",
       head + remoteLine.substr(0, remoteLine.size() - 1) + "\t\n", "unknown repository tracking record"},
      {"tracking upper-case endpoint", "repository.tracking",
       head + "remote\t" + remote + "\t" + "687474703A2F2F70" + "\n", "invalid remote endpoint encoding"},
      {"tracking odd endpoint", "repository.tracking", head + "remote\t" + remote + "\t687\n",
       "invalid remote endpoint encoding"},
      {"tracking long endpoint", "repository.tracking",
       head + "remote\t" + remote + "\t" + std::string(4098, '6') + "\n", "invalid remote endpoint encoding"},
      {"tracking empty endpoint", "repository.tracking", head + "remote\t" + remote + "\t\n",
       "invalid stored remote endpoint"},
      {"tracking local id", "repository.tracking",
       head + "remote\t" + local + "\t" + project_files::encodeName("http://me") + "\n",
       "invalid remote repository UUID in tracking registry"},
      {"tracking duplicate remote", "repository.tracking", head + remoteLine + remoteLine,
       "duplicate or excessive remote registry entries"},
      {"tracking shared endpoint", "repository.tracking",
       head + remoteLine + "remote\t" + freshId() + "\t" + project_files::encodeName("http://peer") + "\n",
       "remote endpoint assigned to multiple repository UUIDs"},
      {"tracking bad ref", "repository.tracking", head + remoteLine + "ref\t" + remote + "\tp\tb\t-\n",
       "invalid qualified remote tracking ref"},
      {"tracking unregistered ref", "repository.tracking", head + refLine,
       "tracking ref references an unregistered repository"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path file = root() / c.file;
    const std::string original = fs::exists(file) ? test::readFile(file) : std::string();
    const bool existed = fs::exists(file);
    test::writeFile(file, c.content);
    EXPECT_STORAGE_ERROR(open(), StorageErrorKind::Corruption, c.message);
    if (existed) {
      test::writeFile(file, original);
    } else {
      fs::remove(file);
    }
    EXPECT_NO_THROW(open()) << "the root stayed locked or damaged";
  }

  // Unsafe entries: a directory or a dangling link as identity, a directory as staged tracking
  // file.
  const std::string identity = test::readFile(root() / "repository.id");
  fs::remove(root() / "repository.id");
  fs::create_symlink(root() / "nowhere", root() / "repository.id");
  EXPECT_STORAGE_ERROR(open(), StorageErrorKind::Corruption,
                       "unsafe ZOFTA repository identity file: " + (root() / "repository.id").string());
  EXPECT_FALSE(fs::exists(root() / "nowhere")) << "a new identity was created through the link";
  fs::remove(root() / "repository.id");
  test::writeFile(root() / "repository.id", identity);
  fs::create_directory(root() / "repository.tracking.tmp");
  EXPECT_STORAGE_ERROR(open(), StorageErrorKind::Corruption, "unsafe stale tracking staging file");
  fs::remove(root() / "repository.tracking.tmp");
  // A stray entry in the catalogue is skipped: the database starts without it.
  const std::vector<ProjectInfo> listed = open()->listProjects();
  for (const std::string stray : {"notes.txt", "0190F5A7-3B2C-7D4E-8F01-000000000001"}) {
    fs::create_directory(root() / "projects" / stray);
    EXPECT_EQ(open()->listProjects(), listed) << stray;
    fs::remove(root() / "projects" / stray);
  }
  test::writeFile(root() / "repository.tracking.tmp", "half");
  auto service = open();
  EXPECT_FALSE(fs::exists(root() / "repository.tracking.tmp"))
      << "the staged tracking file was not discarded";
  EXPECT_EQ(service->repositoryId(), local);
}

}  // namespace
}  // namespace velto::zofta
