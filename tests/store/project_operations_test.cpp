// The service's project creation, branch, revision, commit and merge operations: argument
// checks in their order, the translation of storage errors, and the slot rules.

#include "branch_records.h"
#include "project_service_support.h"

#include <future>
#include <thread>
#include <variant>

namespace velto::zofta {
namespace {

namespace fs = std::filesystem;
using test::freshId;
using Kind = ProjectErrorKind;

// Shared by all tests here. The message "change" matters: the first revision's history entry and
// the later display message update both expect exactly this text.
const CommitMetadata author{*UuidV7::parse("0190f5a7-3b2c-7d4e-8f01-0000000000aa"), "Engineer", "change"};

// Keys differ only in their first byte. Two branches that both write `keyOf(1)` therefore touch
// the same record, which is how the tests provoke a merge conflict.
ModelKey keyOf(std::uint8_t n) {
  ModelKey key{};
  key[0] = n;
  return key;
}

// Builds a change list with one written record. The first field is nonzero on purpose of the call:
// a default-built `ModelRecord` is the input that the "commitModel kind 0" case expects to be
// refused.
std::vector<ModelChange> putRecord(std::uint8_t key, std::string_view payload) {
  return {ModelChange{keyOf(key), ModelRecord{7, {}, Bytes(payload.begin(), payload.end())}}};
}

// Gives each test its own database with one project, whose main branch already holds one revision.
class ProjectOperationsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // With this limit two pending operations fill a project, which the saturation test relies on
    // when it starts exactly two holders.
    service_ = std::make_unique<ProjectService>(dir_.path() / "db", 2);
    id_ = service_->createProject("network", author).id;
  }
  // Lets a test open the same repository without the service, or place a damaged file in it.
  fs::path repositoryDir(const std::string& id) const {
    return dir_.path() / "db" / "projects" / id / "repository";
  }

  // Declared before the service so that it is destroyed after it: the directory has to outlive the
  // service that works in it.
  test::ScratchDir dir_{"velto-project-ops"};
  std::unique_ptr<ProjectService> service_;
  std::string id_;
};

// Covers three starting states: a created project has a first revision without parents, an unborn
// one lists main but has no HEAD, and a clone target has no branch at all.
TEST_F(ProjectOperationsTest, ProjectsStartWithARevisionUnbornOrEmpty) {
  ProjectService& service = *service_;
  EXPECT_EQ(service.listBranches(id_), std::vector<std::string>{"main"});
  const auto history = service.history(id_, "main", 10, std::nullopt);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].message, "change");
  EXPECT_TRUE(history[0].parents.empty());
  EXPECT_EQ(service.head(id_, "main"), history[0].id);

  const std::string requested = freshId();
  const ProjectInfo unborn = service.createUnbornProject("plan", requested);
  EXPECT_EQ(unborn, (ProjectInfo{requested, "plan"}));
  // Asking again with the same ID and name returns the same project, so a caller can repeat the
  // request. The same ID with another name is a conflict.
  EXPECT_EQ(service.createUnbornProject("plan", requested), unborn);
  EXPECT_PROJECT_ERROR(service.createUnbornProject("other", requested), Kind::Conflict,
                       "project UUID already has a different name");
  EXPECT_EQ(service.listBranches(requested), std::vector<std::string>{"main"});
  // An unborn branch is an empty answer for `optionalHead` but an Unavailable error for `head`.
  EXPECT_FALSE(service.optionalHead(requested, "main"));
  EXPECT_PROJECT_ERROR(service.head(requested, "main"), Kind::Unavailable,
                       "branch is unborn (no committed HEAD)");
  EXPECT_TRUE(ProjectService::validProjectId(service.createUnbornProject("fresh").id));

  std::string upper = freshId();
  // Only the letter case changes here, so the refusal shows that a requested ID has to be in its
  // lower-case form.
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  EXPECT_PROJECT_ERROR(service.createUnbornProject("x", upper), Kind::Invalid,
                       "requested project ID must be UUIDv7");

  const std::string clone = service.provisionCloneTarget(freshId(), "clone").id;
  EXPECT_TRUE(service.listBranches(clone).empty());

  CommitMetadata noAuthor = author;
  noAuthor.authorName.clear();
  EXPECT_PROJECT_ERROR(service.createProject("bad", noAuthor), Kind::Invalid,
                       "commit author name must be 1..200 bytes of UTF-8 without control characters");
  // The four are "network" from the setup, "plan", "fresh" and "clone". The repeated "plan" and
  // the three refused requests must not add an entry.
  EXPECT_EQ(service.listProjects().size(), 4u);
  // Neither the successful creations nor the refused ones may leave a temporary directory behind.
  for (const auto& entry : fs::directory_iterator(dir_.path() / "db" / "projects")) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".creating-"));
  }
  // The old service has to be gone before the new one opens the same directory; a plain assignment
  // would build the new one first. The local reference `service` is invalid from here on, so the
  // last check goes through the pointer.
  service_.reset();
  service_ = std::make_unique<ProjectService>(dir_.path() / "db", 2);
  EXPECT_EQ(service_->head(id_, "main"), history[0].id) << "the first revision did not survive a restart";
}

// The text checks of every operation, in their order, before any lookup.
TEST_F(ProjectOperationsTest, ArgumentTextsAreCheckedFirstWithEachOperationsMessage) {
  ProjectService& s = *service_;
  const std::string p = id_;
  const std::string bad = "not-a-uuid";
  // A single "b" is accepted as a branch name in another test, so here only the length of 97 is
  // wrong.
  const std::string badBranch(97, 'b');
  // This ID and the revision below are well formed but unknown to the project. An error about the
  // text of another argument therefore cannot come from looking them up.
  const std::string b = freshId();
  const RevisionId r = RevisionId::generate();
  using Call = std::function<void()>;
  // Where a case passes two bad arguments, the expected message tells which one is checked first.
  struct Case {
    const char* label;
    Call call;
    Kind kind;
    const char* message;
  };
  // Some pairs fix the order. `createBranchWithIdentity` gets a bad project and a bad source name
  // and must complain about the name. `commitModelAtExpectedHead` must name the repository role
  // even though both its texts are bad. The role case of `provisionUnbornBranch` uses an unknown
  // project and still expects Conflict, so the role comes before the lookup. The last case has
  // valid texts and is the one that gets as far as NotFound.
  const Case cases[] = {
      {"branchId bad project", [&] { s.branchId(bad, "main"); }, Kind::Invalid, "invalid project UUID"},
      {"branchId bad branch", [&] { s.branchId(bad, badBranch); }, Kind::Invalid, "invalid branch name"},
      {"optionalHead bad project", [&] { s.optionalHead(bad, "main"); }, Kind::Invalid,
       "UUIDv7 project required"},
      {"optionalHead bad branch", [&] { s.optionalHead(bad, badBranch); }, Kind::Invalid,
       "invalid branch name"},
      {"head", [&] { s.head(bad, "main"); }, Kind::Invalid, "UUIDv7 project required"},
      {"history", [&] { s.history(p, "", 1, std::nullopt); }, Kind::Invalid, "invalid branch name"},
      {"revisionGraph", [&] { s.revisionGraph(bad, 1, std::nullopt); }, Kind::Invalid,
       "UUIDv7 project required"},
      {"getModelAtRevision", [&] { s.getModelAtRevision(bad, r, keyOf(1)); }, Kind::Invalid,
       "UUIDv7 project required"},
      {"revision", [&] { s.revision(bad, r); }, Kind::Invalid, "UUIDv7 project required"},
      {"listBranches", [&] { s.listBranches(bad); }, Kind::Invalid, "invalid project UUID"},
      {"createScratchFile", [&] { s.createScratchFile(bad); }, Kind::Invalid, "invalid project UUID"},
      {"provisionUnbornBranch", [&] { s.provisionUnbornBranch(p, "main", "x"); }, Kind::Invalid,
       "unborn checkout requires valid project, branch and name"},
      {"provisionUnbornBranch role", [&] { s.provisionUnbornBranch(freshId(), "main", b); }, Kind::Conflict,
       "unborn checkout requires a private repository"},
      {"createUnbornBranch", [&] { s.createUnbornBranch(p, "a/b", std::nullopt, {}); }, Kind::Invalid,
       "unborn branch requires a valid project UUID and name"},
      {"createUnbornBranch id", [&] { s.createUnbornBranch(p, "x", "B", {}); }, Kind::Invalid,
       "new branch ID must be UUIDv7"},
      {"createBranchWithIdentity source", [&] { s.createBranchWithIdentity(bad, "x", "a?"); }, Kind::Invalid,
       "invalid branch name"},
      {"createBranch", [&] { s.createBranch(bad, "x", "main"); }, Kind::Invalid, "UUIDv7 project required"},
      {"createBranchFromId name", [&] { s.createBranchFromId(bad, "#", "x", std::nullopt, "y"); },
       Kind::Invalid, "invalid branch name"},
      {"createBranchFromId ids", [&] { s.createBranchFromId(p, "x", b, std::nullopt, "y"); }, Kind::Invalid,
       "UUIDv7 project, source branch and new branch required"},
      {"createBranchAtRevision", [&] { s.createBranchAtRevision(p, "x", "", r); }, Kind::Invalid,
       "invalid branch name"},
      {"createBranchAtRevisionWithIdentity",
       [&] { s.createBranchAtRevisionWithIdentity(bad, "x", "main", r); }, Kind::Invalid,
       "UUIDv7 project required"},
      {"renameBranch new", [&] { s.renameBranch(p, "main", "..", r); }, Kind::Invalid, "invalid branch name"},
      {"renameBranch project", [&] { s.renameBranch(bad, "main", "x", r); }, Kind::Invalid,
       "UUIDv7 project required"},
      {"updateBranchProperties", [&] { s.updateBranchProperties(p, "main", "main", "x", {}); }, Kind::Invalid,
       "invalid branch identity"},
      {"branchById", [&] { s.branchById(bad, b); }, Kind::Invalid, "UUIDv7 project and branch required"},
      {"revisionDisplayMessage", [&] { s.revisionDisplayMessage(p, "r"); }, Kind::Invalid,
       "invalid revision identity"},
      {"updateRevisionDisplayMessage", [&] { s.updateRevisionDisplayMessage(bad, r.toString(), "", "m"); },
       Kind::Invalid, "invalid revision identity"},
      {"commitModel branch", [&] { s.commitModel(p, badBranch, {}, author, std::nullopt); }, Kind::Invalid,
       "invalid branch name"},
      {"commitModel project", [&] { s.commitModel(bad, "main", {}, author, std::nullopt); }, Kind::Invalid,
       "UUIDv7 project required"},
      {"commitModelAtExpectedHead role first",
       [&] { s.commitModelAtExpectedHead(bad, badBranch, {}, author, r); }, Kind::Conflict,
       "local commit requires a private repository"},
      {"mergeBranches source", [&] { s.mergeBranches(p, "main", "x\\", author, std::nullopt, std::nullopt); },
       Kind::Invalid, "invalid branch name"},
      {"mergeBranches project",
       [&] { s.mergeBranches(bad, "main", "x", author, std::nullopt, std::nullopt); }, Kind::Invalid,
       "UUIDv7 project required"},
      {"unknown project", [&] { s.optionalHead(freshId(), "main"); }, Kind::NotFound, "project not found"},
  };
  // Taken once before the loop: a call that throws the right error but has already written
  // something would pass its own case and fail the comparison at the end.
  const auto before = test::treeOf(dir_.path() / "db");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_PROJECT_ERROR(c.call(), c.kind, c.message);
  }
  EXPECT_EQ(test::treeOf(dir_.path() / "db"), before) << "a refused call changed the root";
}

// Each failing repository call is first made on a bare `Repository` of the same directory;
// through the service the same failure arrives translated (invalid input, not found,
// conflict, unavailable) or unchanged (every other kind, and every kind of the operations that
// pass storage errors through).
TEST_F(ProjectOperationsTest, StorageErrorsAreTranslatedAsTheTableSays) {
  ProjectService& s = *service_;
  const std::string p = id_;
  const ProjectId project = *ProjectId::parse(p);
  const RevisionId first = s.head(p, "main");
  // Exists but has no revision, which separates the "unborn" cases from those with a missing
  // branch.
  s.createUnbornBranch(p, "empty", std::nullopt, {});
  // Has to fork before the next commit on main, so that both branches then change the same key
  // from a common base.
  const CreatedBranch side = s.createBranchWithIdentity(p, "side", "main");
  // Moves main past `first`, which from now on serves as the outdated HEAD in the stale cases.
  const RevisionId onMain = s.commitModel(p, "main", putRecord(1, "main"), author, std::nullopt);
  s.commitModel(p, "side", putRecord(1, "side"), author, std::nullopt);

  using BareCall = std::function<void(Repository&)>;
  using ServiceCall = std::function<void()>;
  // Both calls of a case have to fail for the same reason. `translated` says whether the service
  // operation converts storage errors at all; it is false for branch properties and display
  // messages.
  struct Case {
    const char* label;
    BareCall bare;
    ServiceCall viaService;
    bool translated;
  };
  // Well formed but not in the repository.
  const RevisionId stranger = RevisionId::generate();
  const std::vector<Case> cases = {
      {"head unborn", [&](Repository& r) { r.head(project, "empty"); }, [&] { s.head(p, "empty"); }, true},
      {"head missing", [&](Repository& r) { r.head(project, "nope"); }, [&] { s.head(p, "nope"); }, true},
      {"branchId missing", [&](Repository& r) { r.branchId("nope"); }, [&] { s.branchId(p, "nope"); }, true},
      {"history missing", [&](Repository& r) { r.history(project, "nope", 5, std::nullopt); },
       [&] { s.history(p, "nope", 5, std::nullopt); }, true},
      {"createBranch without source",
       [&](Repository& r) { r.createBranchWithIdentity(project, "x", std::nullopt); },
       [&] { s.createBranch(p, "x", std::nullopt); }, true},
      {"createBranch name taken", [&](Repository& r) { r.createBranchWithIdentity(project, "side", "main"); },
       [&] { s.createBranchWithIdentity(p, "side", "main"); }, true},
      {"createBranchFromId unknown source",
       [&](Repository& r) {
         // The random source ID differs from the one in the service call. That is fine as long as
         // the error text does not contain the ID, since kind and message are compared.
         r.createBranchFromId(project, "x", BranchId::generate(), std::nullopt, side.branchId);
       },
       [&] { s.createBranchFromId(p, "x", freshId(), std::nullopt, side.branchId.toString()); }, true},
      {"renameBranch stale head", [&](Repository& r) { r.renameBranch(project, "main", "trunk", first); },
       [&] { s.renameBranch(p, "main", "trunk", first); }, true},
      {"commitModel stale head",
       [&](Repository& r) {
         // `first` is the expected HEAD while main is already at `onMain`. The last two arguments
         // exist only on the repository's method; the service call has no counterpart for them.
         r.commitModel(project, "main", putRecord(2, "x"), author, first, false, std::nullopt);
       },
       [&] { s.commitModel(p, "main", putRecord(2, "x"), author, first); }, true},
      {"commitModel missing branch",
       [&](Repository& r) {
         r.commitModel(project, "nope", putRecord(2, "x"), author, std::nullopt, false, std::nullopt);
       },
       [&] { s.commitModel(p, "nope", putRecord(2, "x"), author, std::nullopt); }, true},
      {"commitModel kind 0",
       [&](Repository& r) {
         // The default-built record is what makes this commit invalid; branch and HEAD are in
         // order.
         r.commitModel(project, "main", {ModelChange{keyOf(3), ModelRecord{}}}, author, std::nullopt, false,
                       std::nullopt);
       },
       [&] {
         s.commitModel(p, "main", {ModelChange{keyOf(3), ModelRecord{}}}, author, std::nullopt);
       },
       true},
      {"mergeBranches missing target",
       [&](Repository& r) {
         r.mergeBranches(project, "nope", "side", author, std::nullopt, std::nullopt, {});
       },
       [&] { s.mergeBranches(p, "nope", "side", author, std::nullopt, std::nullopt); }, true},
      {"mergeBranches unborn source",
       [&](Repository& r) {
         // The source branch exists, so the failure comes from its missing HEAD and not from its
         // name.
         r.mergeBranches(project, "main", "empty", author, std::nullopt, std::nullopt, {});
       },
       [&] { s.mergeBranches(p, "main", "empty", author, std::nullopt, std::nullopt); }, true},
      {"mergeBranches stale target",
       [&](Repository& r) { r.mergeBranches(project, "main", "side", author, first, std::nullopt, {}); },
       [&] { s.mergeBranches(p, "main", "side", author, first, std::nullopt); }, true},
      {"updateBranchProperties name taken",
       [&](Repository& r) { r.updateBranchProperties(project, side.branchId, "side", "main", {}); },
       [&] { s.updateBranchProperties(p, side.branchId.toString(), "side", "main", {}); }, false},
      {"updateBranchProperties missing",
       [&](Repository& r) { r.updateBranchProperties(project, BranchId::generate(), "side", "x", {}); },
       [&] { s.updateBranchProperties(p, freshId(), "side", "x", {}); }, false},
      {"updateRevisionDisplayMessage stale",
       [&](Repository& r) { r.updateRevisionDisplayMessage(project, onMain, "old", "new"); },
       [&] { s.updateRevisionDisplayMessage(p, onMain.toString(), "old", "new"); }, false},
      {"revisionDisplayMessage unknown", [&](Repository& r) { r.revisionDisplayMessage(project, stranger); },
       [&] { s.revisionDisplayMessage(p, stranger.toString()); }, false},
  };
  // Works on the same directory as the running service, so both sides see the same state. A case
  // must fail without changing anything, or the service call and later cases would start from
  // something else.
  Repository bare(repositoryDir(p));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::optional<StorageError> expected;
    try {
      c.bare(bare);
    } catch (const StorageError& error) {
      expected = error;
    }
    // Without a failure there is nothing to compare, so the case is reported and skipped while the
    // rest of the table still runs.
    if (!expected) {
      ADD_FAILURE() << "the case does not make the repository fail";
      continue;
    }
    // Both conditions are needed: an operation that translates, and one of the four kinds that
    // have a translation.
    const bool becomesProjectError = c.translated && (expected->kind() == StorageErrorKind::InvalidInput ||
                                                      expected->kind() == StorageErrorKind::NotFound ||
                                                      expected->kind() == StorageErrorKind::Conflict ||
                                                      expected->kind() == StorageErrorKind::Unavailable);
    try {
      c.viaService();
      ADD_FAILURE() << "the service call succeeded where the repository failed: " << expected->what();
    } catch (const ProjectError& error) {
      EXPECT_TRUE(becomesProjectError) << "translated: " << error.what();
      // The numbers of both enums are compared: storage kind 4 must arrive as 3, any other
      // translated kind keeps its number. Changing the order of either enum therefore shows up
      // here.
      EXPECT_EQ(static_cast<std::uint32_t>(error.kind()), static_cast<std::uint32_t>(expected->kind()) == 4
                                                              ? 3u
                                                              : static_cast<std::uint32_t>(expected->kind()));
      // Translation changes the type and the kind but must keep the message word for word.
      EXPECT_STREQ(error.what(), expected->what());
    } catch (const StorageError& error) {
      // Arriving here is right only for an operation or a kind that is not translated; then kind
      // and message must be the repository's own.
      EXPECT_FALSE(becomesProjectError) << "not translated: " << error.what();
      EXPECT_EQ(error.kind(), expected->kind());
      EXPECT_STREQ(error.what(), expected->what());
    }
  }

  // Kinds beyond the four pass unchanged also through translated operations: a damaged branch
  // record is corruption for every read.
  test::writeFile(repositoryDir(p) / "refs" / "heads" / freshId(), "garbage");
  // The inner handler checks the kind and throws on, so that the outer macro can still confirm the
  // type. The damaged record is written after the table because it would make the table's calls
  // fail as well.
  EXPECT_THROW(
      {
        try {
          s.listBranches(p);
        } catch (const StorageError& error) {
          EXPECT_EQ(error.kind(), StorageErrorKind::Corruption) << error.what();
          throw;
        }
      },
      StorageError);
  EXPECT_THROW(
      {
        try {
          // The commit goes to main, whose own record is intact; the damaged record of another
          // branch is enough to refuse it.
          s.commitModel(p, "main", putRecord(4, "y"), author, std::nullopt);
        } catch (const StorageError& error) {
          EXPECT_EQ(error.kind(), StorageErrorKind::Corruption) << error.what();
          throw;
        }
      },
      StorageError);
}

TEST_F(ProjectOperationsTest, CommitsAndMergesThroughTheService) {
  ProjectService& s = *service_;
  const std::string p = id_;
  const RevisionId first = s.head(p, "main");
  const RevisionId second = s.commitModel(p, "main", putRecord(1, "one"), author, std::nullopt);
  // Passes the HEAD it expects, which is the revision just made, so the check succeeds.
  const RevisionId third = s.commitModel(p, "main", putRecord(2, "two"), author, second);
  EXPECT_EQ(s.head(p, "main"), third);
  // `second` was right one commit ago and is now outdated. The check after it confirms that the
  // refused commit did not move the branch.
  EXPECT_PROJECT_ERROR(s.commitModel(p, "main", putRecord(3, "x"), author, second), Kind::Conflict,
                       "branch HEAD changed since model edit was prepared");
  EXPECT_EQ(s.head(p, "main"), third);
  // Key 1 was written in `second` and not touched in `third`, so reading it at `third` shows that
  // a revision carries over the records of its parent.
  const auto record = s.getModelAtRevision(p, third, keyOf(1));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->payload, Bytes({'o', 'n', 'e'}));

  // The revision read carries no display message even when one is set.
  s.updateRevisionDisplayMessage(p, third.toString(), "change", "shown");
  // The update named "change" as the current text, which is the commit message, so before the
  // first update that message is what the caller has to expect.
  EXPECT_EQ(s.revisionDisplayMessage(p, third.toString()), "shown");
  const RevisionGraphRevision read = s.revision(p, third);
  EXPECT_EQ(read.id, third);
  EXPECT_FALSE(read.displayMessage);
  ASSERT_EQ(read.parents.size(), 1u);
  EXPECT_EQ(read.parents[0].id, second);
  // The newest entry of main is `third`, so both ways of reading the same revision must agree on
  // its hash.
  EXPECT_EQ(read.recordHash, s.history(p, "main", 1, std::nullopt).at(0).recordHash);
  EXPECT_PROJECT_ERROR(s.revision(p, RevisionId::generate()), Kind::NotFound, "revision not found");

  // Private commits at an exact HEAD.
  s.configureRepositoryRole(RepositoryRole::Private);
  s.createUnbornBranch(p, "fresh", std::nullopt, {});
  // Here an empty expected HEAD means that the branch must be unborn, so it fails on main. For
  // `commitModel` the same empty value means no check, as the first commit of this test shows.
  EXPECT_PROJECT_ERROR(s.commitModelAtExpectedHead(p, "main", putRecord(5, "x"), author, std::nullopt),
                       Kind::Conflict, "branch HEAD changed since model edit was prepared");
  // On a branch without a HEAD the empty expectation holds, and the commit becomes its first
  // revision.
  const RevisionId born = s.commitModelAtExpectedHead(p, "fresh", putRecord(5, "x"), author, std::nullopt);
  EXPECT_EQ(s.optionalHead(p, "fresh"), born);

  // Merges: up to date with itself, conflicts without writing, fast forward.
  const CreatedBranch side = s.createBranchWithIdentity(p, "side", "main");
  EXPECT_EQ(side.revision, third);
  EXPECT_EQ(side.forkRevisionId, third);
  EXPECT_EQ(s.mergeBranches(p, "main", "main", author, std::nullopt, std::nullopt).status,
            MergeStatus::upToDate);
  // This commit and the next write key 1 on both sides after the fork at `third`, which produces
  // exactly one conflict.
  s.commitModel(p, "main", putRecord(1, "main edit"), author, std::nullopt);
  s.commitModel(p, "side", putRecord(1, "side edit"), author, std::nullopt);
  // Measured after both commits, so that an equal size later proves the conflicting merge added
  // nothing to the pack.
  const std::uint64_t packBefore = s.withRepository(p, [](Repository& r) { return r.packSize(); });
  const MergeResult conflicted = s.mergeBranches(p, "main", "side", author, std::nullopt, std::nullopt);
  EXPECT_EQ(conflicted.status, MergeStatus::conflicts);
  ASSERT_EQ(conflicted.conflicts.size(), 1u);
  EXPECT_EQ(conflicted.conflicts[0].reason, "both branches changed the same UUID");
  EXPECT_EQ(s.withRepository(p, [](Repository& r) { return r.packSize(); }), packBefore);
  s.createBranch(p, "behind", "main");
  // Despite its name the branch is now one commit ahead of main. Main has not moved since the
  // fork, so the merge only advances it.
  const RevisionId ahead = s.commitModel(p, "behind", putRecord(9, "ahead"), author, std::nullopt);
  EXPECT_EQ(s.mergeBranches(p, "main", "behind", author, std::nullopt, std::nullopt).status,
            MergeStatus::fastForward);
  // A fast forward makes no merge revision: main ends at the very revision of the other branch.
  EXPECT_EQ(s.head(p, "main"), ahead);
  (void)first;
}

TEST_F(ProjectOperationsTest, BranchesAreListedInByteOrderAndRenamed) {
  ProjectService& s = *service_;
  const std::string p = id_;
  // Created out of order, so the listing cannot match by accident of creation.
  for (const char* name : {"b", "A", "a"}) {
    s.createBranch(p, name, "main");
  }
  // Byte order puts upper case before lower case: "A" is 0x41, "a" is 0x61, "b" is 0x62, and
  // "main" comes last.
  EXPECT_EQ(s.listBranches(p), (std::vector<std::string>{"A", "a", "b", "main"}));
  const RevisionId head = s.head(p, "b");
  s.renameBranch(p, "b", "c", head);
  // Looks the branch up by its new name and then by the ID found, which must lead back to the same
  // ID.
  EXPECT_EQ(s.branchId(p, "c"), s.branchById(p, s.branchId(p, "c")->toString())->branchId);
  const BranchId id = *s.branchId(p, "c");
  // Addresses the branch by ID and states its current name "c" next to the new one; the metadata
  // is set in the same call.
  s.updateBranchProperties(p, id.toString(), "c", "d", BranchMetadata{"about", {"t"}});
  const auto entry = s.branchById(p, id.toString());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->name, "d");
  EXPECT_EQ(entry->metadata.description, "about");
  const std::string newId = freshId();
  // The caller chooses the ID of the new branch. Repeating the call with that ID returns the same
  // result, while a second creation of a taken name is otherwise a conflict.
  const CreatedBranch fromId = s.createBranchFromId(p, "e", id.toString(), std::nullopt, newId);
  EXPECT_EQ(fromId, s.createBranchFromId(p, "e", id.toString(), std::nullopt, newId))
      << "a repeat was not idempotent";
  // Nothing has been committed since the setup, so `head` is still the project's first revision
  // and also the HEAD of main.
  EXPECT_EQ(s.createBranchAtRevision(p, "f", "main", head), head);
  // `provisionUnbornBranch` needs a private repository; with the role left as it was it would end
  // in Conflict.
  s.configureRepositoryRole(RepositoryRole::Private);
  const std::string clone = s.provisionCloneTarget(freshId(), "clone").id;
  const std::string provisioned = freshId();
  s.provisionUnbornBranch(clone, "work", provisioned);
  // The branch has to carry the ID that was handed in and not a new one.
  EXPECT_EQ(s.branchId(clone, "work")->toString(), provisioned);
  EXPECT_TRUE(s.createScratchFile(p).fd() >= 0);
}

TEST_F(ProjectOperationsTest, SaturatedSlotsRefuseChangesWhileDirectReadsProceed) {
  ProjectService& s = *service_;
  const std::string p = id_;
  std::promise<void> release;
  // A shared future lets both holders wait for the same signal.
  std::shared_future<void> released = release.get_future().share();
  // Nothing between here and the joins may return early: destroying a thread that is still
  // joinable terminates the process.
  std::vector<std::thread> holders;
  for (int i = 0; i < 2; ++i) {
    // The callback blocks inside `withRepository`, so each holder keeps its slot until the
    // release.
    holders.emplace_back([&] { s.withRepository(p, [&](Repository&) { released.wait(); }); });
  }
  // Waits until both holders are counted. Without this the refusals below could be tested while a
  // slot is still free.
  while (s.pendingOperations(p) < 2) {
    std::this_thread::yield();
  }
  const char* busy = "project has too many pending operations; retry later";
  // The refusal has to come at once. If the commit waited for a slot, the test would hang, since
  // this same thread gives the release later.
  EXPECT_PROJECT_ERROR(s.commitModel(p, "main", putRecord(1, "x"), author, std::nullopt), Kind::Busy, busy);
  EXPECT_PROJECT_ERROR(s.mergeBranches(p, "main", "main", author, std::nullopt, std::nullopt), Kind::Busy,
                       busy);
  EXPECT_PROJECT_ERROR(s.createBranch(p, "x", "main"), Kind::Busy, busy);
  // The holders own the operation mutex; direct reads take neither a slot nor that mutex.
  EXPECT_EQ(s.listBranches(p), std::vector<std::string>{"main"});
  EXPECT_EQ(s.history(p, "main", 5, std::nullopt).size(), 1u);
  EXPECT_TRUE(s.optionalHead(p, "main"));
  // Must come before the joins, as the holders do not finish without it.
  release.set_value();
  for (auto& holder : holders) {
    holder.join();
  }
  // The same commit that was refused now succeeds, which shows that finished operations give their
  // slots back.
  EXPECT_NO_THROW(s.commitModel(p, "main", putRecord(1, "x"), author, std::nullopt));
}

// Threads create, rename and list projects and commit to their own and to shared branches at
// once; every acknowledged commit is in a history and every name is the last one set.
TEST(ProjectServiceConcurrencyTest, CatalogueChangesAndCommitsInterleaveSafely) {
  test::ScratchDir dir("velto-project-threads");
  ProjectService service(dir.path() / "db", 4);
  const std::string shared = service.createProject("shared", author).id;
  constexpr int threads = 4;
  constexpr int rounds = 6;
  // One entry per thread, sized in advance. Each worker writes only its own entry and the outer
  // vector does not grow, so no lock is needed; the same holds for `created`.
  std::vector<std::vector<RevisionId>> committed(threads);
  std::vector<ProjectInfo> created(threads);
  std::vector<std::thread> workers;
  std::atomic<int> failures{0};
  for (int t = 0; t < threads; ++t) {
    // The index is captured by value because the loop changes it while the workers run.
    workers.emplace_back([&, t] {
      // An exception that leaves a thread function terminates the process, so it is turned into a
      // test failure and counted.
      try {
        ProjectInfo mine = service.createProject("p" + std::to_string(t), author);
        const std::string branch = "t" + std::to_string(t);
        // The branch starts at whatever main holds at this moment, which may include commits of
        // other threads.
        service.createBranch(shared, branch, "main");
        for (int i = 0; i < rounds; ++i) {
          // Each rename states the current name, so `mine` has to be refreshed every time. Thread
          // 2 goes from "p2" to "p2-0" and ends at "p2-5".
          mine = service.renameProject(mine.id, mine.name, "p" + std::to_string(t) + "-" + std::to_string(i));
          // Nobody else commits to this branch, so the IDs collected here must later appear in its
          // history without a gap.
          committed[static_cast<std::size_t>(t)].push_back(service.commitModel(
              shared, branch, putRecord(static_cast<std::uint8_t>(10 + t), std::to_string(i)), author,
              std::nullopt));
          service.commitModel(mine.id, "main", putRecord(1, std::to_string(i)), author, std::nullopt);
          // Main is shared by the workers. Busy means that nothing was committed and the call may
          // be repeated; any other error goes to the outer handler and ends this worker.
          for (;;) {
            try {
              service.commitModel(shared, "main",
                                  putRecord(static_cast<std::uint8_t>(100 + t), std::to_string(i)), author,
                                  std::nullopt);
              break;
            } catch (const ProjectError& error) {
              if (error.kind() != Kind::Busy) {
                throw;
              }
              std::this_thread::yield();
            }
          }
          // The shared project and the worker's own one exist by now; how many others there are
          // depends on timing.
          EXPECT_GE(service.listProjects().size(), 2u);
        }
        created[static_cast<std::size_t>(t)] = mine;
      } catch (const std::exception& error) {
        ADD_FAILURE() << "thread " << t << ": " << error.what();
        ++failures;
      }
    });
  }
  for (auto& worker : workers) {
    worker.join();
  }
  // Stops here if a worker failed, because its lists would be incomplete and the indexing below
  // relies on full ones.
  ASSERT_EQ(failures.load(), 0);
  // The first revision plus 4 times 6 commits gives 25. A lower count would mean that one commit
  // overwrote another.
  EXPECT_EQ(service.history(shared, "main", 1000, std::nullopt).size(), 1u + threads * rounds);
  for (int t = 0; t < threads; ++t) {
    // The branch's own commits, newest first, on top of what main held when it branched (other
    // threads may have committed to main by then).
    const auto history = service.history(shared, "t" + std::to_string(t), 1000, std::nullopt);
    const auto& mine = committed[static_cast<std::size_t>(t)];
    // At least the first revision and the six own commits, so 7. The upper limit adds all 24
    // commits of main, 31 in total, which is generous but does not depend on timing.
    ASSERT_GE(history.size(), 1u + rounds);
    ASSERT_LE(history.size(), 1u + rounds + threads * rounds);
    for (int i = 0; i < rounds; ++i) {
      // History runs newest first and `mine` oldest first, so entry 0 is compared with `mine[5]`
      // and entry 5 with `mine[0]`.
      EXPECT_EQ(history[static_cast<std::size_t>(i)].id, mine[static_cast<std::size_t>(rounds - 1 - i)]);
    }
    // The catalogue must show the ID with the name from the last rename of that thread.
    EXPECT_EQ(service.project(created[static_cast<std::size_t>(t)].id), created[static_cast<std::size_t>(t)]);
  }
}

}  // namespace
}  // namespace velto::zofta
