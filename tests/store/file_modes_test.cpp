// The database's files are the user's alone whatever the umask, an existing root must be the
// user's own, and entries in the project catalogue that are no projects of this user are
// skipped instead of stopping the database.

#include "local_commit_support.h"
#include "owner_only_modes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace velto::zofta {
namespace {

namespace fs = std::filesystem;

using velto::test::looseEntries;
using velto::test::UmaskScope;

// Umask 0 strips nothing, so a file or folder created with too wide a mode shows up; 022 still
// lets group and others read. The files checked come from drafts, a commit, a second project and a
// reopening.
TEST(DatabaseFileModes, EveryFolderAndFileIsTheUsersAloneUnderAnyUmask) {
  for (const mode_t mask : {mode_t{0}, mode_t{022}}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    test::ScratchDir dir("velto-file-modes");
    const fs::path root = dir.path() / "data" / "db";
    UmaskScope umask(mask);
    {
      test::DraftRoot db(root);
      const test::CommitRequest commit =
          test::savedDraft(*db.service, db.projectId, db.branchId, std::nullopt, test::numberedChanges(1, 3));
      // This draft's request is dropped and never sent, so the check covers a root with both a
      // sent and an unsent draft.
      test::savedDraft(*db.service, db.projectId, db.branchId, std::nullopt, test::numberedChanges(4, 2));
      commit.send(*db.service);
      db.service->createProject("second", test::commitAuthor("first revision"));
    }
    // The inner scope has closed the first database by now, so this opens the root afresh from
    // disk.
    ProjectService reopened(root, 4);
    EXPECT_EQ(reopened.listProjects().size(), 2u);
    EXPECT_EQ(looseEntries(root), std::vector<std::string>{});
  }
}

TEST(DatabaseFileModes, StrayAndForeignCatalogueEntriesAreSkipped) {
  test::ScratchDir dir("velto-file-modes");
  const fs::path root = dir.path() / "db";
  std::string kept;
  {
    ProjectService service(root, 4);
    kept = service.createProject("kept", test::commitAuthor()).id;
  }
  test::writeFile(root / "projects" / "notes.txt", "a stray file");
  fs::create_directory(root / "projects" / "0190f5a7-3b2c-7d4e-8f01-0000000000ff");
  const fs::path foreign = root / "projects" / "0190f5a7-3b2c-7d4e-8f01-0000000000fe";
  fs::create_directory(foreign);
  // Giving a folder away usually needs root. If it fails, the folder stays an empty one of the
  // user's own, which must be skipped as well, so the checks below hold either way and only the
  // end reports a skip.
  const bool chowned = ::chown(foreign.c_str(), 65534, 65534) == 0;
  ProjectService service(root, 4);
  const std::vector<ProjectInfo> projects = service.listProjects();
  ASSERT_EQ(projects.size(), 1u);
  EXPECT_EQ(projects.front().id, kept);
  if (!chowned) {
    GTEST_SKIP() << "cannot give a folder to another user here; the foreign folder was the user's own";
  }
}

TEST(DatabaseFileModes, AnExistingRootOfAnotherUserIsRefusedWithItsReason) {
  test::ScratchDir dir("velto-file-modes");
  const fs::path root = dir.path() / "db";
  fs::create_directory(root);
  if (::chown(root.c_str(), 65534, 65534) != 0) {
    GTEST_SKIP() << "cannot give a folder to another user here (needs root)";
  }
  try {
    ProjectService service(root, 4);
    // This records a failure without throwing, so the test goes on to the check after the catch.
    ADD_FAILURE() << "a root of another user was opened";
  } catch (const StorageError& error) {
    EXPECT_EQ(std::string(error.what()), "database folder belongs to another user: " + root.string());
  }
  // The owner must be checked before anything is created in the root.
  EXPECT_FALSE(fs::exists(root / "projects")) << "the refused root was written to";
}

TEST(DatabaseFileModes, AnOpenRootOfAnEarlierStartIsClosed) {
  test::ScratchDir dir("velto-file-modes");
  const fs::path root = dir.path() / "db";
  { ProjectService service(root, 4); }
  // Unlike creation modes, chmod ignores the umask, so the folders really are 0755 and 0777 when
  // the second start finds them and has to tighten them.
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  ASSERT_EQ(::chmod((root / "projects").c_str(), 0777), 0);
  ProjectService service(root, 4);
  EXPECT_EQ(looseEntries(root), std::vector<std::string>{});
}

}  // namespace
}  // namespace velto::zofta
