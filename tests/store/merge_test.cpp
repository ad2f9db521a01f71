// The three-way branch merge: its trivial outcomes, key decisions, callbacks, reference checks
// and refusals; every refusal leaves pack, bindings and branch records as they were.

#include "history_test_support.h"

#include <velto/store/repository.h>

namespace velto::zofta {
namespace {

using test::commitBy;
using test::erase;
using test::modelKey;
using test::put;

// Runs real merges on a repository in a scratch directory and checks what they report and what
// they leave behind. A test first calls fork(), which gives "main" a base state and starts "side"
// there, then moves the branches apart with commit() and joins "side" into "main" with merge().
// Results are read back through at() and reasons(). Refusals are checked by taking a fingerprint
// after the last commit and comparing it once the merge has been refused.
class MergeTest : public testing::Test {
protected:
  // Declared before the repository, which is built from its path; members are destroyed in
  // reverse, so the repository closes before the directory object goes.
  test::ScratchDir dir{"velto-merge"};
  Repository repository{dir.path()};
  // Dereferenced without a check, so the literal must stay an id that parse() accepts.
  const ProjectId project = *ProjectId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000b2");

  // "main" with the base state, and "side" created from it.
  RevisionId fork(std::vector<ModelChange> base) {
    // The base is committed before "side" is created, so both branches start at the returned
    // revision. Tests use that id as the merge base they expect.
    repository.createUnbornBranch(project, "main", std::nullopt, {});
    const RevisionId head = commit("main", std::move(base));
    repository.createBranch(project, "side", "main");
    return head;
  }

  RevisionId commit(const std::string& branch, std::vector<ModelChange> changes) {
    return repository.commitModel(project, branch, std::move(changes), commitBy(), std::nullopt, false,
                                  std::nullopt);
  }

  // "main" is the target and "side" the source. The two nullopts are the heads the caller expects
  // for target and source, so these merges accept whatever the heads are; the first test fills
  // them in.
  MergeResult merge(const MergeOptions& options = {}) {
    return repository.mergeBranches(project, "main", "side", commitBy("merge"), std::nullopt, std::nullopt,
                                    options);
  }

  // Gives an empty optional for a key the revision doesn't hold, which is how the tests check
  // deletions.
  std::optional<ModelRecord> at(const RevisionId& revision, std::uint32_t n) {
    return repository.getModelAtRevision(project, revision, modelKey(n));
  }

  // Keeps the order of the conflicts, so comparing with a one-element vector checks their number
  // as well as the text.
  std::vector<std::string> reasons(const MergeResult& result) {
    std::vector<std::string> texts;
    for (const MergeConflict& conflict : result.conflicts) {
      texts.push_back(conflict.reason);
    }
    return texts;
  }
};

TEST_F(MergeTest, ContainedSourcesAreUpToDateAndDescendantsFastForward) {
  const RevisionId base = fork({put(1)});
  // Both branches still stand at the base here, so there is nothing to bring over.
  MergeResult same = merge();
  EXPECT_EQ(same.status, MergeStatus::upToDate);
  EXPECT_EQ(same.base, base);
  // Now "main" is ahead and "side" is still at the base. The source is an ancestor of the target,
  // so the result names the target's own head and the base stays the source's head.
  const RevisionId ahead = commit("main", {put(2)});
  MergeResult behind = merge();
  EXPECT_EQ(behind.status, MergeStatus::upToDate);
  EXPECT_EQ(behind.base, base);
  EXPECT_EQ(behind.head, ahead);

  // The other way round: "main" moves to the source's HEAD without a new revision.
  const auto before = test::fingerprint(repository);
  // The expected heads are given and both match: "side" is at base and "main" at ahead.
  const MergeResult forward =
      repository.mergeBranches(project, "side", "main", commitBy(), base, ahead, MergeOptions{});
  EXPECT_EQ(forward.status, MergeStatus::fastForward);
  EXPECT_EQ(forward.base, base);
  EXPECT_EQ(forward.head, ahead);
  EXPECT_EQ(repository.head(project, "side"), ahead);
  // Only the bindings are compared, because the branch record of "side" has to change when its
  // head moves.
  EXPECT_EQ(test::fingerprint(repository).bindings, before.bindings);

  // Base is out of date for both branches by now: "main" left it with the second commit and "side"
  // with the fast-forward. The second check therefore depends on the fast-forward above having
  // moved "side".
  EXPECT_STORAGE_ERROR(
      repository.mergeBranches(project, "main", "side", commitBy(), base, std::nullopt, MergeOptions{}),
      StorageErrorKind::Conflict, "target HEAD advanced before merge");
  EXPECT_STORAGE_ERROR(
      repository.mergeBranches(project, "main", "side", commitBy(), std::nullopt, base, MergeOptions{}),
      StorageErrorKind::Conflict, "source HEAD advanced before merge");
}

TEST_F(MergeTest, FastForwardValidationSeesTheSourceSnapshotAndMayRefuse) {
  // "main" gets no commit after the fork, so without a validator this merge would simply move it
  // to the head of "side".
  fork({put(1)});
  commit("side", {put(2, {1})});
  std::vector<ModelKey> seen;
  MergeOptions options;
  // Returned text refuses the merge and becomes the reason of the conflict; nullopt would let it
  // go on.
  options.validate = [&](const MergeCandidate& candidate) -> std::optional<std::string> {
    candidate.forEach([&](const ModelKey& key, const ModelRecord&) { seen.push_back(key); });
    EXPECT_TRUE(candidate.lookup(modelKey(2)));
    return "network does not balance";
  };
  const auto before = test::fingerprint(repository);
  const MergeResult refused = merge(options);
  EXPECT_EQ(refused.status, MergeStatus::conflicts);
  EXPECT_EQ(reasons(refused), std::vector<std::string>{"network does not balance"});
  // The refusal is about the snapshot as a whole, so the conflict names no model.
  EXPECT_EQ(refused.conflicts[0].key, ModelKey{});
  // Model 2 exists only on "side", so seeing it shows that the validator was given the source's
  // state and not the target's.
  EXPECT_EQ(seen, (std::vector<ModelKey>{modelKey(1), modelKey(2)}));
  EXPECT_EQ(test::fingerprint(repository), before);
}

TEST_F(MergeTest, KeysChangedOnOneSideMergeAndKeysChangedOnBothConflictWithoutWriting) {
  // Each key plays one case. 1 changes on the target only and 3 on the source only; 2 is deleted
  // by the target but changed by the source; 4 is deleted by the source only; 5 stays untouched; 6
  // is added alike on both sides; 7 is added with different payloads.
  const RevisionId base = fork({put(1), put(2), put(3), put(4), put(5)});
  const RevisionId target = commit("main", {put(1, {}, "t"), erase(2), put(6, {}, "same"), put(7, {}, "t7")});
  const RevisionId source =
      commit("side", {put(3, {}, "s"), put(6, {}, "same"), erase(4), put(2, {}, "s2"), put(7, {}, "s7")});
  const auto before = test::fingerprint(repository);
  const MergeResult conflicted = merge();
  EXPECT_EQ(conflicted.status, MergeStatus::conflicts);
  // Key 6 is no conflict although both sides added it, because the two records are equal. That
  // leaves 2 and 7, reported in key order.
  ASSERT_EQ(conflicted.conflicts.size(), 2u);
  EXPECT_EQ(conflicted.conflicts[0].key, modelKey(2)) << "deleted on one side, changed on the other";
  EXPECT_FALSE(conflicted.conflicts[0].target);
  EXPECT_TRUE(conflicted.conflicts[0].base && conflicted.conflicts[0].source);
  EXPECT_EQ(conflicted.conflicts[1].key, modelKey(7));
  EXPECT_EQ(conflicted.conflicts[1].reason, "both branches changed the same UUID");
  EXPECT_EQ(conflicted.base, base);
  EXPECT_EQ(test::fingerprint(repository), before) << "a merge with conflicts wrote something";

  // Settled by the caller: keep the target's deletion, take the source's addition.
  MergeOptions options;
  // Asked about each conflict that is still open, here keys 2 and 7. The reason it is handed is
  // worded differently from the one reported for key 7 when nobody settles it.
  options.chooseSide = [&](const MergeConflict& conflict) -> std::optional<MergeChoiceSide> {
    EXPECT_EQ(conflict.reason, "concurrent changes to the same UUID");
    // Choosing a side that has no record means choosing the deletion: key 2 takes the target's
    // side and stays absent, while key 7 takes the payload "s7".
    return conflict.key == modelKey(2) ? MergeChoiceSide::target : MergeChoiceSide::source;
  };
  const MergeResult merged = merge(options);
  ASSERT_EQ(merged.status, MergeStatus::merged);
  const RevisionId m = *merged.head;
  EXPECT_EQ(repository.head(project, "main"), m);
  // A limit of 1 gives just the newest entry, the merge revision. Its parents are ordered, target
  // first and source second.
  const auto entry = repository.history(project, "main", 1, std::nullopt).front();
  ASSERT_EQ(entry.parents.size(), 2u);
  EXPECT_EQ(entry.parents[0].id, target);
  EXPECT_EQ(entry.parents[1].id, source);
  EXPECT_EQ(at(m, 1)->payload, test::bytesOf("t"));
  EXPECT_FALSE(at(m, 2));
  EXPECT_EQ(at(m, 3)->payload, test::bytesOf("s"));
  EXPECT_FALSE(at(m, 4));
  EXPECT_EQ(at(m, 6)->payload, test::bytesOf("same"));
  EXPECT_EQ(at(m, 7)->payload, test::bytesOf("s7"));
  EXPECT_EQ(repository.head(project, "side"), source) << "the source moved";
}

TEST_F(MergeTest, ResolversSettleKeysAndReconcileAndValidateSeeTheMergedSnapshot) {
  // Key 1 is in the base and changed on both sides, so it goes to the three-way resolver. Key 2
  // was added on both sides without a base record, so it goes to the two-way one. Keys 3 and 5
  // exist on one side only and need no resolver.
  fork({put(1, {}, "base")});
  commit("main", {put(1, {}, "target"), put(2, {}, "t2"), put(5)});
  commit("side", {put(1, {}, "source"), put(2, {}, "s2"), put(3)});
  MergeOptions options;
  options.resolveThreeWay = [](const ModelKey&, const ModelRecord& base, const ModelRecord& target,
                               const ModelRecord& source) {
    EXPECT_EQ(base.payload, test::bytesOf("base"));
    EXPECT_EQ(target.payload, test::bytesOf("target"));
    EXPECT_EQ(source.payload, test::bytesOf("source"));
    return MergeResolution{test::modelRecord(1, {}, "both"), {}};
  };
  // No record in the resolution means the key stays open. For a two-way conflict the field names
  // don't reach the reason, which stays the general one; the next test shows a three-way conflict
  // listing them.
  options.resolveTwoWay = [](const ModelKey&, const ModelRecord&, const ModelRecord&) {
    return MergeResolution{std::nullopt, {"diameter", "roughness"}};
  };
  const MergeResult twoWay = merge(options);
  EXPECT_EQ(reasons(twoWay), std::vector<std::string>{"both branches changed the same UUID"});

  options.resolveTwoWay = [](const ModelKey&, const ModelRecord&, const ModelRecord&) {
    return MergeResolution{test::modelRecord(1, {}, "added"), {}};
  };
  std::vector<ModelKey> mergedKeys;
  // Runs once the keys are settled, so the candidate already holds the resolver's "both" for key
  // 1. The two lookups still show each branch as it was: key 5 is found in the target and not in
  // the source.
  options.reconcile = [&](const MergeCandidate& merged, const MergeSetter& set, const MergeLookup& target,
                          const MergeLookup& source) -> std::optional<std::string> {
    EXPECT_EQ(merged.lookup(modelKey(1))->payload, test::bytesOf("both"));
    EXPECT_TRUE(target(modelKey(5)) && !source(modelKey(5)));
    set(modelKey(4), test::modelRecord(2, {3}, "reconciled"));
    set(modelKey(5), std::nullopt);
    // Walked after the two set() calls on purpose: the candidate must show them at once, with key
    // 4 present and key 5 gone.
    merged.forEach([&](const ModelKey& key, const ModelRecord&) { mergedKeys.push_back(key); });
    return std::nullopt;
  };
  int validated = 0;
  // Must run after reconcile, since it expects key 4 as reconcile wrote it and key 5 removed.
  options.validate = [&](const MergeCandidate& merged) -> std::optional<std::string> {
    ++validated;
    EXPECT_EQ(merged.lookup(modelKey(4))->payload, test::bytesOf("reconciled"));
    EXPECT_FALSE(merged.lookup(modelKey(5)));
    return std::nullopt;
  };
  const MergeResult merged = merge(options);
  ASSERT_EQ(merged.status, MergeStatus::merged)
      << (merged.conflicts.empty() ? "" : merged.conflicts[0].reason);
  // Key 4 was set last but still comes in key order, and the removed key 5 is not visited.
  EXPECT_EQ(mergedKeys, (std::vector<ModelKey>{modelKey(1), modelKey(2), modelKey(3), modelKey(4)}));
  EXPECT_EQ(validated, 1);
  EXPECT_EQ(at(*merged.head, 1)->payload, test::bytesOf("both"));
  EXPECT_EQ(at(*merged.head, 2)->payload, test::bytesOf("added"));
  // The record that reconcile added refers to model 3, so the reverse lookup has to find it just
  // as it would a committed one.
  EXPECT_EQ(repository.referencingModelAtRevision(project, *merged.head, modelKey(3)),
            std::vector<ModelKey>{modelKey(4)});
  EXPECT_FALSE(at(*merged.head, 5));
}

TEST_F(MergeTest, CallbackRefusalsAndUnusedChoicesStopTheMerge) {
  fork({put(1, {}, "base")});
  commit("main", {put(1, {}, "target")});
  commit("side", {put(1, {}, "source")});
  const auto before = test::fingerprint(repository);
  MergeOptions options;
  options.resolveThreeWay = [](const ModelKey&, const ModelRecord&, const ModelRecord&, const ModelRecord&) {
    return MergeResolution{std::nullopt, {"diameter", "roughness"}};
  };
  // The field names are joined with a comma into one reason, so two fields still make one
  // conflict.
  EXPECT_EQ(reasons(merge(options)),
            std::vector<std::string>{"conflicting model fields: diameter, roughness"});
  // Emptying the resolver hands key 1 to chooseSide, which settles it. Only then does the merge
  // get as far as reconcile, whose text is the next refusal.
  options.resolveThreeWay = {};
  options.chooseSide = [](const MergeConflict&) { return MergeChoiceSide::source; };
  options.reconcile = [](const MergeCandidate&, const MergeSetter&, const MergeLookup&, const MergeLookup&) {
    return std::optional<std::string>("pattern missing");
  };
  EXPECT_EQ(reasons(merge(options)), std::vector<std::string>{"pattern missing"});
  options.reconcile = {};
  // chooseSide still settles key 1 and reconcile is off, so this callback alone stops the merge.
  // Its text is thrown as an InvalidInput error instead of coming back as a conflict.
  options.unusedChoices = [] { return std::optional<std::string>("choice for an unknown pipe"); };
  EXPECT_STORAGE_ERROR(merge(options), StorageErrorKind::InvalidInput, "choice for an unknown pipe");
  // One comparison at the end covers all three refusals, as none of them may write.
  EXPECT_EQ(test::fingerprint(repository), before);
}

TEST_F(MergeTest, MergedModelsMayNotBreakReferences) {
  fork({put(1), put(2), put(3)});
  // The target starts referencing 1 and drops 3; the source deletes 1 and references 3.
  commit("main", {put(4, {1}), erase(3)});
  commit("side", {erase(1), put(5, {3})});
  const auto before = test::fingerprint(repository);
  const MergeResult result = merge();
  EXPECT_EQ(result.status, MergeStatus::conflicts);
  // No key was changed on both sides, so these conflicts come only from checking references in the
  // merged state. A deletion that model 4 still needs is reported on the deleted key 1, while a
  // reference to the missing model 3 is reported on model 5, which holds it.
  ASSERT_EQ(result.conflicts.size(), 2u);
  EXPECT_EQ(result.conflicts[0].key, modelKey(1));
  EXPECT_EQ(result.conflicts[0].reason, "merged deletion leaves a surviving incoming reference");
  EXPECT_EQ(result.conflicts[1].key, modelKey(5));
  EXPECT_EQ(result.conflicts[1].reason, "merged record has an invalid reference target");
  EXPECT_EQ(test::fingerprint(repository), before);
}

TEST_F(MergeTest, HistoriesWithoutOneMergeBaseAreRefused) {
  fork({put(1)});
  // Criss-cross: each side merges the other's first change.
  commit("main", {put(2)});
  commit("side", {put(3)});
  // Keeps the head "main" had before the merge. Merging "main" itself into "side" afterwards would
  // only fast-forward, as "main" would already contain "side"; the copy forces a second, separate
  // merge of the same two commits.
  repository.createBranch(project, "main-copy", "main");
  ASSERT_EQ(merge().status, MergeStatus::merged);
  ASSERT_EQ(repository.mergeBranches(project, "side", "main-copy", commitBy(), std::nullopt, std::nullopt, {})
                .status,
            MergeStatus::merged);
  commit("main", {put(4)});
  commit("side", {put(5)});
  // Both heads now descend from the commit of model 2 and from that of model 3, and neither of
  // those contains the other, so there is no single base to compare against.
  EXPECT_STORAGE_ERROR(merge(), StorageErrorKind::Conflict,
                       "multiple independent merge bases require recursive merging");

  // Created unborn instead of from "main", so its first commit has no ancestor in common with the
  // other branches.
  repository.createUnbornBranch(project, "island", std::nullopt, {});
  commit("island", {put(9)});
  EXPECT_STORAGE_ERROR(
      repository.mergeBranches(project, "main", "island", commitBy(), std::nullopt, std::nullopt, {}),
      StorageErrorKind::Conflict, "branches have no common revision ancestor");
  repository.createUnbornBranch(project, "raw", std::nullopt, {});
  // commit() stores plain bytes here, not model records. Such branches merge too when the sides
  // touch different keys: 1 is shared, 2 and 3 come from one side each, which makes the three
  // entries counted below.
  repository.commit(project, "raw", {{modelKey(1), test::bytesOf("x")}}, commitBy(), std::nullopt);
  repository.createBranch(project, "raw-side", "raw");
  repository.commit(project, "raw", {{modelKey(2), test::bytesOf("y")}}, commitBy(), std::nullopt);
  repository.commit(project, "raw-side", {{modelKey(3), test::bytesOf("z")}}, commitBy(), std::nullopt);
  const MergeResult raw =
      repository.mergeBranches(project, "raw", "raw-side", commitBy(), std::nullopt, std::nullopt, {});
  ASSERT_EQ(raw.status, MergeStatus::merged);
  EXPECT_EQ(repository.scanAtRevision(project, *raw.head).size(), 3u);
}

}  // namespace
}  // namespace velto::zofta
