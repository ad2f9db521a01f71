// The repository's history operations: commits and the incoming-reference index, branch
// operations and creation, first-parent history with display notes, the revision graph, diff
// and scan, and revision ancestry verification.

#include "history_test_support.h"

#include <velto/store/repository.h>

namespace velto::zofta {
namespace {

using test::commitBy;
using test::erase;
using test::modelKey;
using test::put;

// Each test gets its own directory and repository, bound to one fixed project id that the helpers
// pass on.
class HistoryTest : public testing::Test {
protected:
  // The directory is declared before the repository because the repository is built from its path.
  // Members are destroyed in reverse order, so the repository goes first.
  test::ScratchDir dir{"velto-history"};
  Repository repository{dir.path()};
  const ProjectId project = *ProjectId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000b1");

  // An unborn branch "main".
  void unborn(const std::string& name = "main") {
    repository.createUnbornBranch(project, name, std::nullopt, {});
  }

  // Passes no expected head and leaves exact matching off, so the commit lands on whatever head
  // the branch has. The guard test calls the repository directly where the head matters.
  RevisionId commitModel(const std::string& branch, std::vector<ModelChange> changes) {
    return repository.commitModel(project, branch, std::move(changes), commitBy(), std::nullopt, false,
                                  std::nullopt);
  }

  // The value is stored as the record and also used as the commit message, which is how the
  // history test knows the messages of its revisions.
  RevisionId commitRaw(const std::string& branch, std::uint32_t n, const std::string& value) {
    return repository.commit(project, branch, {{modelKey(n), test::bytesOf(value)}}, commitBy(value),
                             std::nullopt);
  }

  // The default size is the largest page allowed, so one call returns the whole chain of the short
  // histories used here.
  std::vector<RevisionId> historyIds(const std::string& branch, std::uint64_t size = 1000,
                                     std::optional<RevisionId> cursor = std::nullopt) {
    std::vector<RevisionId> ids;
    for (const auto& entry : repository.history(project, branch, size, cursor)) {
      ids.push_back(entry.id);
    }
    return ids;
  }
};

TEST_F(HistoryTest, ModelCommitsKeepTheIncomingReferenceIndexTheInverseOfTheReferences) {
  unborn();
  // Works out the inverse from the records themselves and compares it with the index. Keys 1 to 6
  // include ones without referrers and ones never stored, for which the index must answer with an
  // empty list.
  const auto check = [&](const RevisionId& revision) {
    const auto inverse = test::inverseReferences(repository, project, revision);
    for (std::uint32_t n = 1; n <= 6; ++n) {
      const auto found = inverse.find(modelKey(n));
      EXPECT_EQ(repository.referencingModelAtRevision(project, revision, modelKey(n)),
                found == inverse.end() ? std::vector<ModelKey>{} : found->second)
          << "target " << n;
    }
  };
  // Given out of order, with a repeated reference: stored once, ascending.
  const RevisionId first = commitModel("main", {put(3, {2, 1, 2}), put(1), put(2), put(4, {1})});
  EXPECT_EQ(repository.getModelAtRevision(project, first, modelKey(3))->references,
            (std::vector<ModelKey>{modelKey(1), modelKey(2)}));
  check(first);
  // Record 4 moves its reference from 1 to 2, so its old entry under 1 must go as well as the new
  // one appear. Record 5 adds two targets, and key 6 was never stored, so erasing it must change
  // nothing.
  const RevisionId second = commitModel("main", {put(4, {2}), put(5, {3, 4}), erase(6)});
  check(second);
  EXPECT_EQ(repository.referencingModelAtRevision(project, second, modelKey(2)),
            (std::vector<ModelKey>{modelKey(3), modelKey(4)}));
  // The index is read per revision: key 5 came with the second commit and has no referrers in the
  // first.
  EXPECT_TRUE(repository.referencingModelAtRevision(project, first, modelKey(5)).empty());

  const auto before = test::fingerprint(repository);
  // Record 5 still refers to 4 at this point, so deleting 4 alone would leave a reference without
  // its target.
  EXPECT_STORAGE_ERROR(commitModel("main", {erase(4)}), StorageErrorKind::InvalidInput,
                       "cannot delete referenced model UUID");
  EXPECT_EQ(test::fingerprint(repository), before) << "a refused commit wrote something";
  // A record deleted together with all its referrers.
  const RevisionId third = commitModel("main", {erase(5), erase(4)});
  check(third);
  // The deletion holds from the third revision on, while the second one still returns the record.
  EXPECT_FALSE(repository.getModelAtRevision(project, third, modelKey(4)));
  EXPECT_TRUE(repository.getModelAtRevision(project, second, modelKey(4)));
}

TEST_F(HistoryTest, BatchedModelReadsAnswerAsSingleReadsAndLeaveFailedKeysToThem) {
  unborn();
  const RevisionId first = commitModel("main", {put(1), put(2, {1}, "batched-target-payload"), put(3)});
  const RevisionId second = commitModel("main", {put(3, {}, "changed"), erase(2)});
  // Out of order, with key 3 twice and key 9 never stored. Answers must match the request position
  // by position, so the batch may neither sort nor merge what it returns.
  const std::vector<ModelKey> keys{modelKey(3), modelKey(2), modelKey(9), modelKey(1), modelKey(3)};
  for (const RevisionId& revision : {first, second}) {
    const auto batch = repository.getModelsAtRevision(project, revision, keys);
    ASSERT_EQ(batch.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // The outer optional tells whether the batch answered this key, the inner one whether a
      // record exists. Key 9 is answered, with no record.
      ASSERT_TRUE(batch[i]) << i;
      EXPECT_EQ(*batch[i], repository.getModelAtRevision(project, revision, keys[i])) << i;
    }
  }
  // An erased key is an answered absence and not a failed read.
  EXPECT_FALSE((*repository.getModelsAtRevision(project, second, {modelKey(2)}).front()));
  unborn("raw");
  const RevisionId raw = repository.commit(project, "raw", {}, commitBy(), std::nullopt);
  EXPECT_STORAGE_ERROR(repository.getModelsAtRevision(project, raw, keys), StorageErrorKind::InvalidInput,
                       "model records require a model-indexed revision");

  // A damaged record fails alone; the others of the batch are still answered.
  std::string generation;
  // The path of the pack depends on the current generation, which is taken from objects.current
  // when that file exists: 32 characters starting at offset 6.
  if (std::filesystem::exists(dir.path() / "objects.current")) {
    generation = test::readFile(dir.path() / "objects.current").substr(6, 32);
  }
  const std::filesystem::path pack = packPath(dir.path(), generation, false);
  std::string bytes = test::readFile(pack);
  // The payload is a distinctive text, so its bytes can be found in the pack without knowing the
  // pack's layout.
  const std::size_t at = bytes.find("batched-target-payload");
  ASSERT_NE(at, std::string::npos);
  // One flipped bit leaves the length and all offsets alone, so the content check is what has to
  // notice it.
  bytes[at] ^= 0x01;
  test::writeFile(pack, bytes);
  // A new repository object reads the altered file from disk and cannot answer from anything the
  // first one still holds.
  Repository reopened(dir.path());
  const auto batch = reopened.getModelsAtRevision(project, first, {modelKey(1), modelKey(2), modelKey(3)});
  EXPECT_TRUE(batch[0] && *batch[0]);
  // The damaged key is left unanswered and raises no error for the batch. The single read below is
  // how a caller learns the reason.
  EXPECT_FALSE(batch[1]);
  EXPECT_TRUE(batch[2] && *batch[2]);
  EXPECT_STORAGE_ERROR(reopened.getModelAtRevision(project, first, modelKey(2)), StorageErrorKind::Corruption,
                       "content checksum mismatch during read");
}

TEST_F(HistoryTest, RefusedModelBatchesWriteNothing) {
  unborn();
  // The cases build on these records: 2 refers to 1, while nothing refers to 3.
  commitModel("main", {put(1), put(2, {1}), put(3)});
  struct Case {
    const char* name;
    std::vector<ModelChange> changes;
    std::string message;
  };
  // Each batch breaks one rule. Record 3 exists and has no referrer, so deleting it would normally
  // work; it fails because record 4 starts to refer to it in the same commit. Record 1 cannot go
  // because the unchanged record 2 names it.
  std::vector<Case> cases = {
      {"null key", {{ModelKey{}, test::modelRecord(1, {}, "p")}}, "null model UUID is not allowed"},
      {"same key twice", {put(4), put(4)}, "duplicate model UUID in commit"},
      {"kind 0", {put(4, {}, "p", 0)}, "model kind must be nonzero"},
      {"own key", {put(4, {4})}, "invalid model UUID reference"},
      {"null reference", {{modelKey(4), ModelRecord{1, {ModelKey{}}, {}}}}, "invalid model UUID reference"},
      {"target deleted alongside", {put(4, {3}), erase(3)}, "model reference target deleted by same commit"},
      {"missing target", {put(4, {9})}, "model reference target does not exist"},
      {"referenced by an unchanged record", {erase(1)}, "cannot delete referenced model UUID"},
  };
  // Taken after the setup commit and compared after all refusals, so one comparison covers every
  // case.
  const auto before = test::fingerprint(repository);
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STORAGE_ERROR(commitModel("main", std::move(c.changes)), StorageErrorKind::InvalidInput,
                         c.message);
  }
  // A value past the pack's limit is refused too, but the references are checked first: the first
  // failure in the order of the checks is the one reported.
  const ModelChange large = put(5, {}, std::string(std::size_t{64} << 20, 'x'));
  EXPECT_STORAGE_ERROR(commitModel("main", {large}), StorageErrorKind::LimitExceeded,
                       "encoded model value exceeds pack limit");
  EXPECT_STORAGE_ERROR(commitModel("main", {put(4, {9}), large}), StorageErrorKind::InvalidInput,
                       "model reference target does not exist");
  EXPECT_EQ(test::fingerprint(repository), before);
  // A target put in the same batch, and the deletion of a key never stored, are fine.
  EXPECT_NO_THROW(commitModel("main", {put(5, {6}), put(6), erase(77)}));
}

TEST_F(HistoryTest, CommitsGuardTheirHeadAndKeepRawAndModelHistoriesApart) {
  unborn("raw");
  // A commit without changes still creates a revision. Its empty tree is what later lets a model
  // commit follow it.
  const RevisionId empty = repository.commit(project, "raw", {}, commitBy(), std::nullopt);
  // Raw commits check an expected head only when one is given; the commit above passed none. A
  // newly generated id cannot be the head.
  EXPECT_STORAGE_ERROR(repository.commit(project, "raw", {}, commitBy(), RevisionId::generate()),
                       StorageErrorKind::Conflict, "branch HEAD changed before commit");
  // A repeated raw key keeps the last value.
  const RevisionId raw = repository.commit(
      project, "raw", {{modelKey(1), test::bytesOf("a")}, {modelKey(1), test::bytesOf("b")}}, commitBy(),
      empty);
  EXPECT_EQ(repository.getAtRevision(project, raw, modelKey(1)), test::bytesOf("b"));
  // The raw branch now holds a record that no reference index covers, so a model commit on top of
  // it is refused.
  EXPECT_STORAGE_ERROR(commitModel("raw", {put(1)}), StorageErrorKind::InvalidInput,
                       "cannot enable model indexing on a populated raw branch");
  EXPECT_STORAGE_ERROR(repository.getModelAtRevision(project, raw, modelKey(1)),
                       StorageErrorKind::InvalidInput, "model records require a model-indexed revision");

  // The first model commit may follow a raw HEAD with an empty tree.
  repository.createBranchAtRevision(project, "model", "raw", empty);
  const RevisionId model = commitModel("model", {put(1)});
  EXPECT_EQ(repository.history(project, "model", 1, std::nullopt).front().parents.front().id, empty);
  // Separation also holds the other way: once a revision has a model index, even a raw commit
  // without changes is refused.
  EXPECT_STORAGE_ERROR(repository.commit(project, "model", {}, commitBy(), std::nullopt),
                       StorageErrorKind::InvalidInput, "raw edits cannot modify a model-indexed revision");

  // Exact HEAD matching: no expected HEAD matches only an unborn branch.
  const auto exact = [&](const std::string& branch, std::optional<RevisionId> expected,
                         std::optional<ReservedRevision> reservation = std::nullopt) {
    return repository.commitModel(project, branch, {put(2)}, commitBy(), expected, true, reservation);
  };
  EXPECT_STORAGE_ERROR(exact("model", std::nullopt), StorageErrorKind::Conflict,
                       "branch HEAD changed since model edit was prepared");
  unborn("fresh");
  const ReservedRevision reserved{RevisionId::generate(), 1234567};
  // A reserved id without its commit time is refused before the branch gains a head, so the same
  // reservation succeeds in the next call.
  EXPECT_STORAGE_ERROR(exact("fresh", std::nullopt, ReservedRevision{reserved.id, 0}),
                       StorageErrorKind::InvalidInput, "a reserved revision needs its commit time");
  EXPECT_EQ(exact("fresh", std::nullopt, reserved), reserved.id);
  const auto entry = repository.history(project, "fresh", 1, std::nullopt).front();
  // The revision takes both its id and its commit time from the reservation.
  EXPECT_EQ(entry.committedAtMs, 1234567);
  EXPECT_TRUE(entry.parents.empty());
  EXPECT_NO_THROW(exact("model", model));
  EXPECT_STORAGE_ERROR(repository.commit(project, "none", {}, commitBy(), std::nullopt),
                       StorageErrorKind::NotFound, "branch not found");
}

// One story told in order: main has the chain root, a, b; side forks at b and is later renamed,
// extended and cut back. Later checks depend on the state that earlier steps leave behind.
TEST_F(HistoryTest, BranchesAreCreatedRenamedTruncatedAndDeletedWithTheirGuards) {
  EXPECT_STORAGE_ERROR(repository.createBranch(project, "x", std::nullopt), StorageErrorKind::InvalidInput,
                       "a new branch needs a source branch; the first branch is created unborn");
  const RevisionId rootRevision = repository.createRootBranch(project, "main", commitBy("root"));
  EXPECT_STORAGE_ERROR(repository.createRootBranch(project, "other", commitBy()),
                       StorageErrorKind::InvalidInput,
                       "new branch requires a source once project has a root revision");
  const RevisionId a = commitRaw("main", 1, "a");
  const RevisionId b = commitRaw("main", 2, "b");
  const CreatedBranch side = repository.createBranchWithIdentity(project, "side", "main");
  // A new branch has no commits of its own, so its head and its fork revision are both the
  // source's head b.
  EXPECT_EQ(side.revision, b);
  EXPECT_EQ(side.forkRevisionId, b);
  EXPECT_EQ(side.originBranchId, repository.branchId("main"));
  EXPECT_STORAGE_ERROR(repository.createBranch(project, "side", "main"), StorageErrorKind::Conflict,
                       "branch already exists");
  // A branch may start only at a revision in the source's history, and a newly generated id is in
  // none.
  EXPECT_STORAGE_ERROR(repository.createBranchAtRevision(project, "late", "main", RevisionId::generate()),
                       StorageErrorKind::InvalidInput, "revision is not reachable from source branch");

  // Created from an id: repeatable, returning the fork revision even after later commits.
  const BranchId chosen = BranchId::generate();
  // Revision a was committed on main, but it is also reachable from side, which makes side a valid
  // source for it.
  const CreatedBranch fromId = repository.createBranchFromId(project, "at-a", side.branchId, a, chosen);
  commitRaw("at-a", 3, "c");
  EXPECT_EQ(repository.createBranchFromId(project, "at-a", side.branchId, a, chosen), fromId);
  // Same name and id, but another revision: this is not a repeat of the first request, so it must
  // not return the existing branch.
  EXPECT_STORAGE_ERROR(repository.createBranchFromId(project, "at-a", side.branchId, b, chosen),
                       StorageErrorKind::Conflict, "branch UUIDv7 already identifies a different branch");
  EXPECT_STORAGE_ERROR(
      repository.createBranchFromId(project, "y", BranchId::generate(), a, BranchId::generate()),
      StorageErrorKind::NotFound, "source branch UUIDv7 not found");
  // Names come back sorted. None of the refused creations, such as "late" or "y", left a branch
  // behind.
  EXPECT_EQ(repository.listBranches(), (std::vector<std::string>{"at-a", "main", "side"}));

  // Rename and properties.
  EXPECT_STORAGE_ERROR(repository.renameBranch(project, "side", "side2", a), StorageErrorKind::Conflict,
                       "branch HEAD advanced before rename");
  EXPECT_STORAGE_ERROR(repository.renameBranch(project, "side", "main", b), StorageErrorKind::Conflict,
                       "new branch name already exists");
  repository.renameBranch(project, "side", "feature", b);
  const BranchMetadata metadata{"desc", {"t1", "t2"}};
  // The update names both the current and the new name. The branch is already called "feature", so
  // "side" is outdated even though the branch id still matches.
  EXPECT_STORAGE_ERROR(repository.updateBranchProperties(project, side.branchId, "side", "feature", metadata),
                       StorageErrorKind::Conflict, "branch name changed before update");
  EXPECT_STORAGE_ERROR(repository.updateBranchProperties(project, side.branchId, "feature", "main", metadata),
                       StorageErrorKind::Conflict, "branch name already exists");
  // Giving the same name twice changes the metadata alone.
  repository.updateBranchProperties(project, side.branchId, "feature", "feature", metadata);
  // The id survives the rename, so the branch is looked up with the value received when it was
  // created.
  const auto head = repository.branchById(project, side.branchId);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->metadata, metadata);
  EXPECT_EQ(head->revision, b);

  // Truncation: cutting back keeps the branch, reaching its fork or root removes it.
  const RevisionId c = commitRaw("feature", 4, "d");
  const RevisionId d = commitRaw("feature", 5, "e");
  // The head is passed first and the selected revision second. The head is d, so a confirmation
  // given for c no longer holds.
  EXPECT_STORAGE_ERROR(repository.truncateBranch(project, side.branchId, c, d, true),
                       StorageErrorKind::Conflict, "branch HEAD changed since deletion confirmation");
  EXPECT_STORAGE_ERROR(repository.truncateBranch(project, side.branchId, d, RevisionId::generate(), true),
                       StorageErrorKind::InvalidInput,
                       "selected revision is not on branch first-parent history");
  const auto before = test::fingerprint(repository);
  // The last argument asks for a dry run, and the result tells whether the branch would be
  // removed. Cutting from d leaves c on the branch, so false; cutting from c goes back to the fork
  // b and leaves nothing of its own, so true.
  EXPECT_FALSE(repository.truncateBranch(project, side.branchId, d, d, true));
  EXPECT_TRUE(repository.truncateBranch(project, side.branchId, d, c, true));
  EXPECT_EQ(test::fingerprint(repository), before) << "a dry run wrote something";
  EXPECT_FALSE(repository.truncateBranch(project, side.branchId, d, d, false));
  EXPECT_EQ(repository.head(project, "feature"), c);
  // The branch consists of c alone after the first cut, so selecting c reaches the fork and the
  // branch disappears.
  EXPECT_TRUE(repository.truncateBranch(project, side.branchId, c, c, false));
  EXPECT_FALSE(repository.hasBranch("feature"));
  EXPECT_TRUE(repository.readRevision(project, c)) << "a removed branch took its revisions along";
  // Main has no fork, so its root revision takes that part. As a dry run, this leaves main in
  // place.
  EXPECT_TRUE(repository.truncateBranch(project, repository.branchId("main"), b, rootRevision, true));

  // Deletion, also of an unborn branch.
  unborn("empty");
  // The two readers treat an unborn branch differently: one returns nothing, the other throws
  // Unavailable.
  EXPECT_FALSE(repository.optionalHead(project, "empty"));
  EXPECT_STORAGE_ERROR(repository.head(project, "empty"), StorageErrorKind::Unavailable,
                       "branch is unborn (no committed HEAD)");
  EXPECT_STORAGE_ERROR(repository.deleteBranch(project, repository.branchId("empty"), a),
                       StorageErrorKind::Conflict, "branch HEAD changed since deletion confirmation");
  // For a branch without commits, no value is the correct expected head, just as a revision is for
  // the others.
  repository.deleteBranch(project, repository.branchId("empty"), std::nullopt);
  EXPECT_STORAGE_ERROR(repository.branchId("empty"), StorageErrorKind::NotFound, "branch does not exist");
}

TEST_F(HistoryTest, UnbornBranchesAreCreatedOnceUnderAChosenIdentity) {
  const BranchId id = BranchId::generate();
  const BranchMetadata metadata{"d", {"x"}};
  EXPECT_EQ(repository.createUnbornBranch(project, "main", id, metadata), id);
  const auto before = test::fingerprint(repository);
  // An exact repeat returns the same id and writes nothing, so a caller can retry after losing the
  // first answer.
  EXPECT_EQ(repository.createUnbornBranch(project, "main", id, metadata), id);
  EXPECT_EQ(test::fingerprint(repository), before);
  EXPECT_STORAGE_ERROR(repository.createUnbornBranch(project, "main", id, {}), StorageErrorKind::Conflict,
                       "branch UUID already belongs to another name or metadata");
  // Without a chosen id the call cannot be recognised as a repeat, so the taken name alone
  // decides.
  EXPECT_STORAGE_ERROR(repository.createUnbornBranch(project, "main", std::nullopt, {}),
                       StorageErrorKind::Conflict, "branch name already exists");
  // 513 bytes is one more than the limit.
  EXPECT_STORAGE_ERROR(repository.createUnbornBranch(project, "x", std::nullopt, {std::string(513, 'd'), {}}),
                       StorageErrorKind::InvalidInput, "branch description exceeds 512 UTF-8 bytes");
  // Provisioning: a no-op for the identical unborn branch (metadata not compared), else refused.
  repository.provisionUnbornBranch(project, "main", id);
  EXPECT_STORAGE_ERROR(repository.provisionUnbornBranch(project, "main", BranchId::generate()),
                       StorageErrorKind::Conflict,
                       "unborn checkout requires an empty target project or the identical unborn branch");
  // The repository belongs to the project that first used it, so another project id is refused
  // whatever the branch name.
  EXPECT_STORAGE_ERROR(repository.createUnbornBranch(ProjectId::generate(), "y", std::nullopt, {}),
                       StorageErrorKind::Conflict, "revision repository project UUID mismatch");
}

TEST_F(HistoryTest, HistoryPagesFollowFirstParentsAndShowDisplayNotes) {
  unborn();
  std::vector<RevisionId> chain;
  for (int i = 0; i < 5; ++i) {
    // New revisions go to the front, so the chain runs like a history page: chain[0] is "v4",
    // chain[1] is "v3" and chain[4] is "v0".
    chain.insert(chain.begin(), commitRaw("main", static_cast<std::uint32_t>(i), "v" + std::to_string(i)));
  }
  EXPECT_EQ(historyIds("main", 2), (std::vector<RevisionId>{chain[0], chain[1]}));
  // The cursor names the last revision already seen and is not returned again: after chain[1] the
  // page starts at chain[2].
  EXPECT_EQ(historyIds("main", 2, chain[1]), (std::vector<RevisionId>{chain[2], chain[3]}));
  EXPECT_EQ(historyIds("main", 5), chain);
  // A cursor on the oldest revision is valid and gives an empty page, which is how a caller
  // reaches the end.
  EXPECT_TRUE(historyIds("main", 5, chain[4]).empty());
  for (std::uint64_t size : {0, 1001}) {
    EXPECT_STORAGE_ERROR(repository.history(project, "main", size, std::nullopt),
                         StorageErrorKind::InvalidInput, "history page size must be between 1 and 1000");
  }
  EXPECT_STORAGE_ERROR(repository.history(project, "main", 2, RevisionId::generate()),
                       StorageErrorKind::InvalidInput, "history cursor is not on branch first-parent chain");
  unborn("empty");
  EXPECT_TRUE(historyIds("empty").empty());
  // An unborn branch gives an empty page when no cursor is passed, but a cursor on it can never be
  // valid, so that is an error and not an empty page.
  EXPECT_STORAGE_ERROR(repository.history(project, "empty", 1, chain[0]), StorageErrorKind::InvalidInput,
                       "unborn branch cannot have a history cursor");

  // Display notes replace the shown message, never the record's.
  EXPECT_FALSE(repository.revisionDisplayMessage(project, chain[1]));
  repository.updateRevisionDisplayMessage(project, chain[1], "v3", "v3");
  EXPECT_FALSE(repository.revisionDisplayMessage(project, chain[1])) << "an unchanged message wrote a note";
  repository.updateRevisionDisplayMessage(project, chain[1], "v3", "better");
  // The caller passes the message it last saw. The shown one is now "better", so an edit based on
  // "v3" would overwrite a change the caller has not seen.
  EXPECT_STORAGE_ERROR(repository.updateRevisionDisplayMessage(project, chain[1], "v3", "again"),
                       StorageErrorKind::Conflict, "revision display message changed");
  EXPECT_STORAGE_ERROR(repository.updateRevisionDisplayMessage(project, chain[1], "better", " \t"),
                       StorageErrorKind::InvalidInput, "commit message cannot be whitespace only");
  EXPECT_STORAGE_ERROR(repository.updateRevisionDisplayMessage(project, RevisionId::generate(), "a", "b"),
                       StorageErrorKind::NotFound, "revision not found");
  const auto page = repository.history(project, "main", 2, std::nullopt);
  // The record keeps "v3" and the note is returned beside it, so both texts stay available.
  EXPECT_EQ(page[1].message, "v3");
  EXPECT_EQ(page[1].displayMessage, "better");
  EXPECT_FALSE(page[0].displayMessage);
  // An empty note file is not read as no note. It fails the whole page, because skipping it would
  // quietly show the older message.
  test::writeFile(dir.path() / "refs" / "revision-messages" / chain[0].toString(), "");
  EXPECT_STORAGE_ERROR(repository.history(project, "main", 2, std::nullopt), StorageErrorKind::Corruption,
                       "invalid revision note");
}

// The graph is a diamond: c is the root, a follows it on main, b follows it on side, and m merges
// b into main with a as its first parent.
TEST_F(HistoryTest, RevisionGraphPagesListEveryRevisionOnceInFirstParentPreorder) {
  EXPECT_TRUE(repository.revisionGraph(project, 10, std::nullopt).heads.empty());
  unborn();
  const RevisionId c = commitModel("main", {put(1)});
  repository.createBranch(project, "side", "main");
  const RevisionId a = commitModel("main", {put(2)});
  const RevisionId b = commitModel("side", {put(3)});
  const MergeResult merged = repository.mergeBranches(project, "main", "side", commitBy("merge"), a, b, {});
  ASSERT_EQ(merged.status, MergeStatus::merged);
  const RevisionId m = *merged.head;
  unborn("unborn");

  const RevisionGraphPage whole = repository.revisionGraph(project, 1000, std::nullopt);
  // Heads are sorted by name, and the unborn branch is listed too, without a revision.
  ASSERT_EQ(whole.heads.size(), 3u);
  EXPECT_EQ(whole.heads[0].name, "main");
  EXPECT_FALSE(whole.heads[2].revision);
  std::vector<RevisionId> order;
  for (const auto& revision : whole.revisions) {
    order.push_back(revision.id);
  }
  // The walk starts at main's head and follows first parents down to the root, giving m, a, c.
  // Then b, the merge's second parent, follows. Revision c is not repeated below b.
  EXPECT_EQ(order, (std::vector<RevisionId>{m, a, c, b}));
  EXPECT_FALSE(whole.next);

  // Pages of 3 then 1; the second page is computed against the first page's heads even after
  // a branch moved.
  RevisionGraphPage first = repository.revisionGraph(project, 3, std::nullopt);
  ASSERT_TRUE(first.next);
  // The cursor counts the revisions already returned and carries the heads they were walked from.
  EXPECT_EQ(first.next->skip, 3u);
  // This commit would change a walk from the live heads. The second page must still hold b alone,
  // or a reader would miss revisions or see them twice.
  commitModel("side", {put(4)});
  const RevisionGraphPage second = repository.revisionGraph(project, 3, first.next);
  ASSERT_EQ(second.revisions.size(), 1u);
  EXPECT_EQ(second.revisions[0].id, b);
  EXPECT_FALSE(second.next);
  RevisionGraphCursor beyond = *first.next;
  // The captured heads reach four revisions, so a skip of 4 has nothing left to return and is
  // refused.
  beyond.skip = 4;
  EXPECT_STORAGE_ERROR(repository.revisionGraph(project, 3, beyond), StorageErrorKind::InvalidInput,
                       "graph cursor is beyond captured history");
  // The cursor comes back from the caller, so its heads are checked again: they must be in their
  // sorted order, and a head with a revision needs its record hash.
  RevisionGraphCursor unsorted = *first.next;
  std::swap(unsorted.heads[0], unsorted.heads[1]);
  EXPECT_STORAGE_ERROR(repository.revisionGraph(project, 3, unsorted), StorageErrorKind::InvalidInput,
                       "invalid graph cursor heads");
  RevisionGraphCursor hashless = *first.next;
  hashless.heads[0].recordHash = Digest{};
  EXPECT_STORAGE_ERROR(repository.revisionGraph(project, 3, hashless), StorageErrorKind::InvalidInput,
                       "invalid graph cursor heads");
  RevisionGraphCursor wrongHash = *first.next;
  // The cursor is well formed here and only disagrees with the stored record, so the error is
  // Corruption and not InvalidInput.
  wrongHash.heads[0].recordHash[0] ^= 1;
  EXPECT_STORAGE_ERROR(repository.revisionGraph(project, 3, wrongHash), StorageErrorKind::Corruption,
                       "graph HEAD UUID/SHA mismatch");
  EXPECT_STORAGE_ERROR(repository.revisionGraph(project, 3, RevisionGraphCursor{{}, 250001}),
                       StorageErrorKind::InvalidInput, "invalid graph cursor bounds");
  // 250000 is the largest skip accepted. With no heads captured the page is simply empty, and the
  // error for a cursor beyond the history does not apply.
  EXPECT_TRUE(repository.revisionGraph(project, 3, RevisionGraphCursor{{}, 250000}).revisions.empty());
  for (std::uint64_t size : {0, 1001}) {
    EXPECT_STORAGE_ERROR(repository.revisionGraph(project, size, std::nullopt),
                         StorageErrorKind::InvalidInput, "graph page size must be between 1 and 1000");
  }
}

TEST_F(HistoryTest, DiffAndScanReadWholeRevisions) {
  unborn();
  const RevisionId one = repository.commit(
      project, "main", {{modelKey(2), test::bytesOf("b")}, {modelKey(1), test::bytesOf("a")}}, commitBy(),
      std::nullopt);
  const RevisionId two =
      repository.commit(project, "main", {{modelKey(1), std::nullopt}, {modelKey(3), test::bytesOf("")}},
                        commitBy(), std::nullopt);
  const auto scan = repository.scanAtRevision(project, two);
  // Key 1 is gone and key 3 is present with an empty value: an empty value is a stored record and
  // not a deletion.
  ASSERT_EQ(scan.size(), 2u);
  EXPECT_EQ(scan[0], std::make_pair(modelKey(2), test::bytesOf("b")));
  EXPECT_EQ(scan[1], std::make_pair(modelKey(3), Bytes{}));
  const auto diff = repository.diffRevisions(project, one, two, 10);
  // Key 2 is the same in both revisions and does not appear. A removal has a before and no after.
  ASSERT_EQ(diff.size(), 2u);
  EXPECT_EQ(diff[0].key, modelKey(1));
  EXPECT_TRUE(diff[0].before && !diff[0].after);
  EXPECT_EQ(diff[1].key, modelKey(3));
  // A limit of 0 is acceptable when nothing differs.
  EXPECT_TRUE(repository.diffRevisions(project, two, two, 0).empty());
  // Two differences against a limit of 1 raise an error. The list is not cut short, which could be
  // mistaken for a complete answer.
  EXPECT_STORAGE_ERROR(repository.diffRevisions(project, one, two, 1), StorageErrorKind::LimitExceeded,
                       "difference exceeds the requested limit");
  EXPECT_STORAGE_ERROR(repository.diffRevisions(project, one, RevisionId::generate(), 10),
                       StorageErrorKind::NotFound, "UUIDv7 diff revision not found in project");
  EXPECT_STORAGE_ERROR(repository.scanAtRevision(project, RevisionId::generate()), StorageErrorKind::NotFound,
                       "revision UUID not found");
  // The starting revision comes first and the ancestor second: one is reachable from two, not the
  // reverse.
  EXPECT_TRUE(repository.revisionReachableFrom(project, two, one));
  EXPECT_FALSE(repository.revisionReachableFrom(project, one, two));
  EXPECT_EQ(logicalRevisionFrom(*repository.readRevision(project, one), project).size(), 67u);
}

// Reading must not create storage. A missing revision gives an empty result in two of the readers
// and NotFound in the third, but none of them leaves a directory behind.
TEST(RevisionReadingTest, ReadersLeaveAnUnusedRepositoryAsItWas) {
  test::ScratchDir dir("velto-history-empty");
  Repository repository(dir.path());
  const ProjectId project = ProjectId::generate();
  EXPECT_FALSE(repository.readRevision(project, RevisionId::generate()));
  EXPECT_FALSE(repository.getModelAtRevision(project, RevisionId::generate(), modelKey(1)));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "revision-v2"));
  EXPECT_STORAGE_ERROR(repository.getAtRevision(project, RevisionId::generate(), modelKey(1)),
                       StorageErrorKind::NotFound, "revision UUID not found");
}

// --- Ancestry verification over records held in memory.

class AncestryTest : public testing::Test {
protected:
  const ProjectId project = *ProjectId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000b1");
  std::map<RevisionId, Bytes> records;
  // Counts calls to the resolver. Tests set it back to zero before a walk they want to measure.
  int fetches = 0;

  // Stores the encoded record and returns its id with the hash of exactly those bytes, which is
  // how a child names its parent. Parents therefore have to be added before their children.
  RevisionParent add(std::vector<RevisionParent> parents, std::optional<ProjectId> other = std::nullopt) {
    RevisionRecord record;
    record.id = RevisionId::generate();
    record.project = other.value_or(project);
    record.parents = std::move(parents);
    record.commit = commitBy();
    record.committedAtMs = 1;
    records[record.id] = encodeRevisionRecord(record);
    return {record.id, sha256(records[record.id])};
  }

  // Unknown ids are counted as well and give no value, which the walk reports as a missing parent.
  RevisionFetch fetch() {
    return [this](const RevisionId& id) -> std::optional<Bytes> {
      ++fetches;
      const auto found = records.find(id);
      return found == records.end() ? std::nullopt : std::optional<Bytes>(found->second);
    };
  }

  // The starting record is handed over directly, so it never appears in the fetch count.
  Digest verify(const RevisionParent& start, std::uint64_t budget, const KnownRevision& known = {}) {
    return verifyRevisionAncestry(records.at(start.id), fetch(), budget, known);
  }
};

TEST_F(AncestryTest, WalksEachAncestorOnceWithinItsBudget) {
  const RevisionParent root = add({});
  // A revision without parents needs a budget of 1 and no fetch.
  EXPECT_EQ(verify(root, 1), root.recordHash);
  EXPECT_EQ(fetches, 0);
  const RevisionParent left = add({root});
  const RevisionParent right = add({root});
  const RevisionParent merge = add({left, right});
  // The diamond has four revisions: the merge, its two parents and the shared root. A budget of 3
  // is one short, and 4 is enough because the root is counted once.
  EXPECT_STORAGE_ERROR(verify(merge, 3), StorageErrorKind::LimitExceeded,
                       "revision ancestry budget exceeded");
  fetches = 0;
  EXPECT_EQ(verify(merge, 4), merge.recordHash);
  EXPECT_EQ(fetches, 3) << "the shared ancestor was fetched twice";
  fetches = 0;
  // Both parents are reported as known, so the walk stops at them: nothing is fetched, the root is
  // never visited and a budget of 2 is enough.
  EXPECT_EQ(verify(merge, 2, [&](const RevisionParent& p) { return p == left || p == right; }),
            merge.recordHash);
  EXPECT_EQ(fetches, 0);
  // The resolver is required up front, even for a root that would never call it.
  EXPECT_STORAGE_ERROR(verifyRevisionAncestry(records.at(root.id), {}, 1, {}), StorageErrorKind::InvalidInput,
                       "missing revision resolver");
  EXPECT_STORAGE_ERROR(verify(root, 0), StorageErrorKind::InvalidInput, "zero revision traversal budget");
}

TEST_F(AncestryTest, RefusesEveryInconsistentAncestry) {
  const RevisionParent root = add({});
  // A second root gets its own id, so its bytes and its hash differ from the first root's. The
  // cases below use its hash where a wrong one is needed.
  const RevisionParent other = add({});
  const RevisionParent foreign = add({}, ProjectId::generate());
  struct Case {
    const char* name;
    std::vector<RevisionParent> parents;
    std::string message;
  };
  // Each parent entry is wrong in one respect. The foreign parent exists and its hash matches, so
  // nothing but the project inside its record gives it away.
  const std::vector<Case> cases = {
      {"unknown parent", {{RevisionId::generate(), root.recordHash}}, "missing parent revision"},
      {"hash of other bytes", {{root.id, other.recordHash}}, "parent revision SHA-256 mismatch"},
      {"foreign project", {foreign}, "cross-project revision parent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STORAGE_ERROR(verify(add(c.parents), 10), StorageErrorKind::Corruption, c.message);
  }
  // A record fetched for the wrong UUID, and one parent UUID named with two hashes.
  const RevisionId alias = RevisionId::generate();
  // The hash fits the bytes stored under the alias, so the hash check passes and the id inside the
  // record has to reveal the mix-up.
  records[alias] = records.at(other.id);
  EXPECT_STORAGE_ERROR(verify(add({{alias, other.recordHash}}), 10), StorageErrorKind::Corruption,
                       "resolver returned wrong revision UUID");
  const RevisionParent first = add({root});
  // The first parent names the root with its true hash and the twin names it with another. The
  // walk must compare a revision it meets again with the hash seen before, and not just skip it as
  // visited.
  const RevisionParent twin = add({{root.id, other.recordHash}});
  EXPECT_STORAGE_ERROR(verify(add({first, twin}), 10), StorageErrorKind::Corruption,
                       "conflicting revision identity binding");
  // A parent whose record names the child back.
  const RevisionId child = RevisionId::generate();
  // Each of the two records would have to contain the other's hash, so a loop with correct hashes
  // cannot be built. This link carries the root's hash instead, and the expected message shows
  // that the loop is noticed before that hash is compared.
  const RevisionParent back = add({{child, root.recordHash}});
  RevisionRecord looping;
  looping.id = child;
  looping.project = project;
  looping.parents = {back};
  looping.commit = commitBy();
  looping.committedAtMs = 1;
  records[child] = encodeRevisionRecord(looping);
  EXPECT_STORAGE_ERROR(verify({child, sha256(records[child])}, 10), StorageErrorKind::Corruption,
                       "cycle in revision ancestry");
}

}  // namespace
}  // namespace velto::zofta
