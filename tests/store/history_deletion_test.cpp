// Deleting and truncating branches together with their drafts: the refusals that change
// nothing, the intent published first and replayed until done (also when a removal is stopped
// at any file call, or the disk loses what was not flushed), and the start-up recovery that
// clears every kind of remnant before the first call while published data stays untouched.

#include "history_deletion_intents.h"
#include "local_commit_records.h"
#include "local_commit_support.h"
#include "power_loss_backend.h"
#include "working_copy_files.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <random>
#include <set>
#include <thread>

namespace velto::zofta {
namespace {

namespace fs = std::filesystem;
using Kind = ProjectErrorKind;
using history_deletion::HistoryDeletionIntent;
using test::DraftRoot;
using test::freshId;

std::set<std::string> draftIds(const fs::path& root) {
  const std::vector<std::string> ids =
      working_copy::publishedDraftIds(working_copy::workingCopyDirectory(root));
  return {ids.begin(), ids.end()};
}

fs::path deletions(const fs::path& root) {
  return history_deletion::historyDeletionDirectory(root);
}

// "main" with revisions r1 <- r2, "side" forked at r2 with r3; drafts on each branch.
struct Branches {
  explicit Branches(const fs::path& path, LeaseClock clock = {}) : root(path, std::move(clock)) {
    ProjectService& service = *root.service;
    r1 = service.commitModel(root.projectId, "main", test::numberedChanges(1, 2), test::commitAuthor("r1"),
                             std::nullopt);
    r2 = service.commitModel(root.projectId, "main", test::numberedChanges(3, 2), test::commitAuthor("r2"),
                             r1);
    const CreatedBranch created = service.createBranchWithIdentity(root.projectId, "side", "main");
    side = created.branchId.toString();
    r3 = service.commitModel(root.projectId, "side", test::numberedChanges(5, 1), test::commitAuthor("r3"),
                             r2);
    mainDrafts = {draft(root.branchId, r2), draft(root.branchId, r2)};
    sideDraft = draft(side, r3);
  }
  std::string draft(const std::string& branch, const RevisionId& base) {
    return test::savedDraft(*root.service, root.projectId, branch, base, test::numberedChanges(9, 1)).draftId;
  }

  DraftRoot root;
  RevisionId r1;
  RevisionId r2;
  RevisionId r3;
  std::string side;
  std::vector<std::string> mainDrafts;
  std::string sideDraft;
};

TEST(HistoryDeletionTest, RefusalsChangeNothing) {
  test::ScratchDir dir("velto-hd-refusals");
  Branches branches(dir.path() / "db");
  ProjectService& service = *branches.root.service;
  const std::string& project = branches.root.projectId;
  const auto tree = test::treeOf(branches.root.root);
  EXPECT_PROJECT_ERROR(service.deleteBranch(project, "side", branches.r3, true), Kind::Invalid,
                       "UUIDv7 project and branch required");
  EXPECT_PROJECT_ERROR(service.deleteBranch(project, freshId(), branches.r3, true), Kind::NotFound,
                       "branch not found");
  EXPECT_PROJECT_ERROR(service.deleteBranch(project, branches.side, branches.r2, true), Kind::Conflict,
                       "branch HEAD changed since confirmation");
  EXPECT_PROJECT_ERROR(service.deleteBranch(project, branches.side, std::nullopt, true), Kind::Conflict,
                       "branch HEAD changed since confirmation");
  EXPECT_PROJECT_ERROR(service.deleteBranch(project, branches.side, branches.r3, false), Kind::Conflict,
                       "branch has a saved working copy; confirm deletion with discardWorkingCopies");
  EXPECT_PROJECT_ERROR(
      service.truncateBranch(project, branches.root.branchId, branches.r2, branches.r3, true), Kind::Invalid,
      "selected revision is not on branch first-parent history");

  // A save in progress holds the draft: the removal fails at once instead of waiting.
  std::mutex gate;
  std::condition_variable changed;
  bool holding = false;
  bool release = false;
  std::thread editor([&] {
    const std::shared_ptr<std::mutex> draft = service.draftLock(branches.sideDraft);
    const std::lock_guard held(*draft);
    std::unique_lock lock(gate);
    holding = true;
    changed.notify_all();
    changed.wait(lock, [&] { return release; });
  });
  {
    std::unique_lock lock(gate);
    changed.wait(lock, [&] { return holding; });
  }
  EXPECT_PROJECT_ERROR(service.deleteBranch(project, branches.side, branches.r3, true), Kind::Busy,
                       "working copy is being edited; retry deletion");
  {
    const std::lock_guard lock(gate);
    release = true;
  }
  changed.notify_all();
  editor.join();
  EXPECT_EQ(test::treeOf(branches.root.root), tree);
}

TEST(HistoryDeletionTest, RemovalTakesTheBranchDraftsOnlyAndLeavesNoIntent) {
  test::ScratchDir dir("velto-hd-remove");
  Branches branches(dir.path() / "db");
  ProjectService& service = *branches.root.service;
  const std::string& project = branches.root.projectId;
  // Truncating main's r2 cuts it back to r1 and discards main's drafts.
  EXPECT_FALSE(service.truncateBranch(project, branches.root.branchId, branches.r2, branches.r2, true));
  EXPECT_EQ(service.head(project, "main"), branches.r1);
  EXPECT_EQ(draftIds(branches.root.root), std::set<std::string>{branches.sideDraft});
  EXPECT_TRUE(fs::is_empty(deletions(branches.root.root)));

  // Truncating side at its own first revision leaves nothing of its own: the branch goes.
  EXPECT_TRUE(service.truncateBranch(project, branches.side, branches.r3, branches.r3, true));
  EXPECT_FALSE(service.branchById(project, branches.side));
  EXPECT_TRUE(draftIds(branches.root.root).empty());

  // An unborn branch: deleted with no confirmed head, never truncated.
  const BranchId unborn = service.createUnbornBranch(project, "empty", std::nullopt, BranchMetadata{});
  EXPECT_PROJECT_ERROR(service.truncateBranch(project, unborn.toString(), std::nullopt, branches.r1, true),
                       Kind::Invalid, "unborn branch has no revision to truncate");
  service.deleteBranch(project, unborn.toString(), std::nullopt, false);
  EXPECT_FALSE(service.branchById(project, unborn.toString()));
  EXPECT_TRUE(fs::is_empty(deletions(branches.root.root)));
}

TEST(HistoryDeletionTest, FailedIntentMakesTheServiceUncertainAndNothingHappens) {
  test::ScratchDir dir("velto-hd-full");
  const fs::path path = dir.path() / "db";
  std::string side;
  RevisionId r3;
  std::string project;
  {
    Branches branches(path);
    side = branches.side;
    r3 = branches.r3;
    project = branches.root.projectId;
  }
  {
    test::FailingSyncBackend backend;
    std::unique_ptr<ProjectService> service = std::make_unique<ProjectService>(path, 4);
    ASSERT_TRUE(service->branchById(project, side));  // the repository is open and its index current
    {
      const test::InstalledBackend installed(backend);
      backend.failEverySync(ENOSPC);
      const StorageError error =
          test::captureStorageError([&] { service->deleteBranch(project, side, r3, true); });
      EXPECT_EQ(error.kind(), StorageErrorKind::ResourceExhausted) << error.what();
      EXPECT_EQ(std::string(error.what()).rfind("sync project directory: ", 0), 0u) << error.what();
    }
    EXPECT_PROJECT_ERROR(service->listProjects(), Kind::Unavailable,
                         "catalogue publication status is uncertain; restart the database server");
  }
  ProjectService restarted(path, 4);
  EXPECT_EQ(restarted.optionalHead(project, "side"), r3);
  EXPECT_EQ(draftIds(path).size(), 3u);
}

// The branch and its drafts are there as before, or all gone: never half.
void expectWholeOrNothing(const fs::path& root, Branches& before, bool truncation) {
  ProjectService service(root, 4);
  const std::string& project = before.root.projectId;
  const std::set<std::string> drafts = draftIds(root);
  EXPECT_TRUE(drafts.contains(before.sideDraft));
  const bool mainDraftsKept = drafts.contains(before.mainDrafts[0]) && drafts.contains(before.mainDrafts[1]);
  const bool mainDraftsGone =
      !drafts.contains(before.mainDrafts[0]) && !drafts.contains(before.mainDrafts[1]);
  if (truncation) {
    const RevisionId head = service.head(project, "main");
    EXPECT_TRUE((head == before.r2 && mainDraftsKept) || (head == before.r1 && mainDraftsGone))
        << "head " << head.toString() << " with " << drafts.size() << " drafts";
  } else {
    const bool branch = service.branchById(project, before.root.branchId).has_value();
    EXPECT_TRUE((branch && mainDraftsKept) || (!branch && mainDraftsGone))
        << (branch ? "branch kept" : "branch gone") << " with " << drafts.size() << " drafts";
  }
  EXPECT_TRUE(!fs::exists(deletions(root)) || fs::is_empty(deletions(root)));
}

TEST(HistoryDeletionTest, RemovalStoppedAtAnyCallIsCompletedOrNeverHappened) {
  test::ManualClock clock;
  test::ScratchDir dir("velto-hd-crash");
  const fs::path pristine = dir.path() / "pristine";
  std::optional<Branches> prepared;
  prepared.emplace(pristine, clock.leaseClock());
  prepared->root.service.reset();
  Branches& before = *prepared;
  std::mt19937 random(0xDE1);
  const test::PowerLossBackend::Loss modes[] = {test::PowerLossBackend::Loss::Prefix,
                                                test::PowerLossBackend::Loss::Subset,
                                                test::PowerLossBackend::Loss::TornLast};
  for (const bool truncation : {false, true}) {
    const auto remove = [&](ProjectService& service) {
      if (truncation) {
        service.truncateBranch(before.root.projectId, before.root.branchId, before.r2, before.r2, true);
      } else {
        service.deleteBranch(before.root.projectId, before.root.branchId, before.r2, true);
      }
    };
    std::uint64_t opening = 0;
    std::uint64_t total = 0;
    for (std::uint64_t cut = 0; cut == 0 || cut <= total; ++cut) {
      SCOPED_TRACE(std::string(truncation ? "truncation" : "deletion") + " stopped at call " +
                   std::to_string(cut));
      const fs::path root = dir.path() / "round";
      fs::remove_all(root);
      fs::remove_all(dir.path() / "shadow");
      fs::copy(pristine, root, fs::copy_options::recursive);
      test::PowerLossBackend backend(root, dir.path() / "shadow");
      backend.cutPowerAt(cut == 0 ? 0 : opening + cut);
      {
        const test::InstalledBackend installed(backend);
        try {
          ProjectService service(root, 4, clock.leaseClock());
          opening = backend.mutatingCalls();
          remove(service);
        } catch (const std::exception& error) {
          EXPECT_TRUE(backend.powerIsOff()) << error.what();
        }
      }
      if (cut == 0) {
        total = backend.mutatingCalls() - opening;
        ASSERT_GT(total, 5u);
      } else {
        ASSERT_TRUE(backend.powerIsOff());
        if (cut % 4 != 0) {
          backend.losePower(modes[cut % 3], random);
        }
      }
      expectWholeOrNothing(root, before, truncation);
      if (HasFailure()) {
        return;
      }
    }
  }
}

TEST(HistoryDeletionTest, ReplayAtStartCompletesIntentsAndRefusesInconsistentOnes) {
  test::ScratchDir dir("velto-hd-replay");
  Branches branches(dir.path() / "db");
  const fs::path root = branches.root.root;
  const std::string project = branches.root.projectId;
  branches.root.service.reset();
  const auto withIntent = [&](const HistoryDeletionIntent& intent) {
    history_deletion::persistHistoryDeletion(root, intent);
  };

  // Published and stopped before the branch changed: completed at start, a missing draft skipped.
  withIntent({project, branches.side, branches.r3, std::nullopt, {freshId(), branches.sideDraft}});
  branches.root.restart();
  EXPECT_FALSE(branches.root.service->branchById(project, branches.side));
  EXPECT_FALSE(draftIds(root).contains(branches.sideDraft));
  EXPECT_TRUE(fs::is_empty(deletions(root)));
  branches.root.service.reset();

  // A truncation whose branch moved has happened: only the drafts and the record go.
  withIntent({project, branches.root.branchId, branches.r1, branches.r1, {branches.mainDrafts[0]}});
  branches.root.restart();
  EXPECT_EQ(branches.root.service->head(project, "main"), branches.r2);
  EXPECT_FALSE(draftIds(root).contains(branches.mainDrafts[0]));
  EXPECT_TRUE(fs::is_empty(deletions(root)));
  branches.root.service.reset();

  const auto refusedAtStart = [&](const std::string& message) {
    const StorageError error = test::captureStorageError([&] { ProjectService service(root, 4); });
    EXPECT_EQ(error.kind(), StorageErrorKind::Corruption);
    EXPECT_EQ(std::string(error.what()), message);
  };
  // A deletion whose branch moved, a draft that changed hands, a project that does not exist:
  // each stops the start and stays for repair.
  withIntent({project, branches.root.branchId, branches.r1, std::nullopt, {}});
  refusedAtStart("deleted branch changed identity during recovery");
  fs::remove(deletions(root) / branches.root.branchId);

  const std::string stranger = freshId();
  withIntent({project, stranger, std::nullopt, std::nullopt, {branches.mainDrafts[1]}});
  refusedAtStart("history deletion draft changed ownership");
  EXPECT_TRUE(draftIds(root).contains(branches.mainDrafts[1]));
  fs::remove(deletions(root) / stranger);

  withIntent({freshId(), stranger, std::nullopt, std::nullopt, {}});
  refusedAtStart("history deletion refers to missing project");
  fs::remove(deletions(root) / stranger);
  test::writeFile(deletions(root) / stranger, "VELTO-HISTORY-DELETION-1\r\n");
  refusedAtStart("malformed history deletion intent");
  fs::remove(deletions(root) / stranger);

  ProjectService service(root, 4);  // the catalogue lock was released by every failed start
  EXPECT_EQ(service.head(project, "main"), branches.r2);
}

TEST(HistoryDeletionTest, StartUpClearsEveryRemnantAndTouchesNoPublishedFile) {
  test::ScratchDir dir("velto-hd-startup");
  Branches branches(dir.path() / "db");
  const fs::path root = branches.root.root;
  const std::string project = branches.root.projectId;
  // Published data: a succeeded local commit with its index entry, drafts with their files.
  const test::CommitRequest request = test::savedDraft(*branches.root.service, project, branches.side,
                                                       branches.r3, test::numberedChanges(20, 2));
  const LocalCommitInfo committed = request.send(*branches.root.service);
  ASSERT_EQ(committed.state, LocalCommitState::Succeeded);
  branches.root.service.reset();
  const auto published = test::treeOf(root);
  const fs::path draft = working_copy::workingCopyDirectory(root) / branches.mainDrafts[0];
  const working_copy::StoredDraft stored = *working_copy::readDraftMeta(draft);

  const std::vector<fs::path> remnants = {
      root / ".repository-id-creating-x",
      working_copy::localCommitDirectory(root) / (".creating-" + freshId()),
      working_copy::localCommitDirectory(root) / (".updating-" + freshId()),
      local_commit::revisionIndexDirectory(root) / (".creating-" + freshId()),
      root / "projects" / (".creating-" + freshId()),
      root / "projects" / project / (".project-meta-updating-" + freshId()),
      draft / ("journal-" + freshId()),
      draft / ("candidate-" + freshId()),
      draft / (".meta-" + freshId()),
  };
  for (const fs::path& file : remnants) {
    test::writeFile(file, "remnant");
  }
  const std::vector<fs::path> stagedDirectories = {
      root / "projects" / (".creating-" + freshId()),
      working_copy::workingCopyDirectory(root) / (".creating-" + freshId()),
      working_copy::workingCopyDirectory(root) / (".deleting-" + freshId()),
  };
  for (const fs::path& directory : stagedDirectories) {
    fs::create_directories(directory / "inner");
    test::writeFile(directory / "inner" / "file", "remnant");
  }
  fs::create_directories(deletions(root));
  test::writeFile(deletions(root) / (".creating-" + freshId()), "VELTO-HISTORY-DELETION-1\nnot read\n");
  // A pending removal of "side" with its (now rebased) draft.
  history_deletion::persistHistoryDeletion(
      root,
      {project, branches.side, RevisionId::parse(committed.revision), std::nullopt, {branches.sideDraft}});
  // A draft whose meta record cannot be read is left as it is.
  const fs::path broken = working_copy::workingCopyDirectory(root) / freshId();
  fs::create_directories(broken);
  test::writeFile(broken / "meta", "VELTO-WORKING-COPY-10\n");
  test::writeFile(broken / (".meta-" + freshId()), "kept");

  branches.root.restart();
  for (const fs::path& remnant : remnants) {
    EXPECT_FALSE(fs::exists(remnant)) << remnant;
  }
  for (const fs::path& directory : stagedDirectories) {
    EXPECT_FALSE(fs::exists(directory)) << directory;
  }
  EXPECT_TRUE(fs::is_empty(deletions(root)));
  EXPECT_FALSE(branches.root.service->branchById(project, branches.side));
  EXPECT_EQ(std::distance(fs::directory_iterator(broken), fs::directory_iterator()), 2);
  const working_copy::StoredDraft tidied = *working_copy::readDraftMeta(draft);
  EXPECT_EQ(tidied.info, stored.info);
  EXPECT_EQ(tidied.files, stored.files);

  // Everything published before is still there byte for byte, but for what the intent removed.
  std::vector<std::pair<std::string, std::intmax_t>> expected;
  const std::string sideRef = "working-copies/" + branches.sideDraft;
  for (const auto& entry : published) {
    if (!entry.first.starts_with(sideRef) &&
        !entry.first.starts_with("projects/" + project + "/repository")) {
      expected.push_back(entry);
    }
  }
  std::vector<std::pair<std::string, std::intmax_t>> now;
  for (const auto& entry : test::treeOf(root)) {
    if (!entry.first.starts_with("projects/" + project + "/repository") &&
        !entry.first.starts_with("history-") &&
        !entry.first.starts_with("working-copies/" + broken.filename().string())) {
      now.push_back(entry);
    }
  }
  EXPECT_EQ(now, expected);
}

}  // namespace
}  // namespace velto::zofta
