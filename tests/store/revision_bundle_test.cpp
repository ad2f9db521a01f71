// Revision bundles: round trips of full and incremental bundles, refusal of damaged or hostile
// bundles without a trace, and the branch decisions of an import.

#include "bundle_test_support.h"
#include "revision_bundle_format.h"
#include "store_io.h"

#include <velto/store/repository.h>

namespace velto::zofta {
namespace {

using test::bundleProject;

// Each test gets a new fixture object, so nothing a test writes to `source` reaches the next one.
// `source` plays the exporting side; tests build their own importing repositories next to it or in
// a separate directory.
class RevisionBundleTest : public testing::Test {
protected:
  // Must stay declared ahead of `source`. Members are initialised in declaration order and
  // `source` reads `dir.path()`; on destruction the order reverses, so the repository is gone
  // before its directory object.
  test::ScratchDir dir{"velto-bundle"};
  Repository source{dir.path() / "source"};
  std::filesystem::path scratch() const { return dir.path(); }

  // Compares `target` with the fixture's `source`, so it suits only tests that export from
  // `source`. Beyond the head it checks the branch id, the first-parent chain, the scanned content
  // at that head and the fork data.
  void expectSameBranch(Repository& target, const std::string& branch) {
    EXPECT_EQ(target.head(bundleProject, branch), source.head(bundleProject, branch));
    EXPECT_EQ(target.branchId(branch), source.branchId(branch));
    EXPECT_EQ(test::firstParentIds(target, branch), test::firstParentIds(source, branch));
    const RevisionId head = source.head(bundleProject, branch);
    EXPECT_EQ(target.scanAtRevision(bundleProject, head), source.scanAtRevision(bundleProject, head));
    const auto sourceHead = source.branchById(bundleProject, source.branchId(branch));
    const auto targetHead = target.branchById(bundleProject, target.branchId(branch));
    // Guards the two dereferences below. A failed ASSERT returns from this helper alone; the
    // calling test carries on after it.
    ASSERT_TRUE(sourceHead && targetHead);
    EXPECT_EQ(targetHead->originBranchId, sourceHead->originBranchId);
    EXPECT_EQ(targetHead->forkRevisionId, sourceHead->forkRevisionId);
  }
};

// Each seed gets its own origin and target, so a failure under one seed leaves the others
// unaffected. The target starts empty, takes three full bundles, and is then the base holder for
// the incremental ones.
TEST_F(RevisionBundleTest, FullAndIncrementalBundlesRoundTripIntoEmptyAndBaseHoldingRepositories) {
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    test::ScratchDir round("velto-bundle-round");
    Repository origin(round.path() / "origin");
    test::seedHistory(origin, seed);
    Repository target(round.path() / "target");
    // The order matters: "main" has to go in ahead of "side", or the expectation that "side"
    // brings no new objects would not hold.
    for (const std::string branch : {"main", "side", "raw"}) {
      const RevisionId head = origin.head(bundleProject, branch);
      // The lambda keeps the scratch file alive until its content has been read. Opening it
      // through /proc/self/fd yields a fresh file position at the start, so the read does not
      // depend on where the export left the descriptor. This ties the test to Linux.
      const std::string full = [&] {
        ScratchFile file = origin.createScratchFile();
        origin.exportRevisionBundle(bundleProject, branch, file.fd(), {});
        return test::readFile("/proc/self/fd/" + std::to_string(file.fd()));
      }();
      // The eight-byte tag encodes two choices: full bundles end in 21 or 23 and incremental ones
      // in 22 or 24, where the higher of each pair belongs to "side".
      EXPECT_EQ(full.substr(0, 8), branch == "side" ? "VELREV23" : "VELREV21");
      const BundleImportResult created = test::importBundle(target, round.path(), full, branch);
      EXPECT_EQ(created.status, BundleImportStatus::created);
      EXPECT_EQ(created.head, head);
      // "side" was merged into "main": its objects are all there already.
      EXPECT_EQ(created.objectsImported > 0, branch != "side");
      EXPECT_EQ(target.head(bundleProject, branch), head);
      EXPECT_EQ(target.scanAtRevision(bundleProject, head), origin.scanAtRevision(bundleProject, head));
      EXPECT_EQ(test::firstParentIds(target, branch), test::firstParentIds(origin, branch));
      // Importing the same bytes twice must change nothing: the head stays, the object count is 0
      // and the status is no longer `created`.
      const BundleImportResult again = test::importBundle(target, round.path(), full, branch);
      EXPECT_EQ(again, (BundleImportResult{BundleImportStatus::upToDate, head, 0}));
      EXPECT_EQ(bundleImportStatusName(again.status), "up_to_date");
    }
    const RepositoryVerification verified = target.verifyRepository();
    EXPECT_EQ(verified.branches, 3u);
    EXPECT_GT(verified.modelStates, 0u);

    // Two more commits on "main" and one on "side", carried incrementally.
    const RevisionId base = origin.head(bundleProject, "main");
    const RevisionId sideBase = origin.head(bundleProject, "side");
    origin.commitModel(bundleProject, "main", {test::put(900, {1}), test::put(3, {}, "changed")},
                       test::commitBy(), std::nullopt, false, std::nullopt);
    origin.commitModel(bundleProject, "main", {test::put(901, {900})}, test::commitBy(), std::nullopt, false,
                       std::nullopt);
    origin.commitModel(bundleProject, "side", {test::put(902)}, test::commitBy(), std::nullopt, false,
                       std::nullopt);
    for (const auto& [branch, from] :
         {std::pair{std::string("main"), base}, std::pair{std::string("side"), sideBase}}) {
      const std::string delta = test::exportBundle(origin, branch, from);
      EXPECT_EQ(delta.substr(0, 8), branch == "side" ? "VELREV24" : "VELREV22");
      const BundleImportResult forward = test::importBundle(target, round.path(), delta, branch);
      EXPECT_EQ(forward.status, BundleImportStatus::fastForward);
      EXPECT_EQ(target.head(bundleProject, branch), origin.head(bundleProject, branch));
      EXPECT_EQ(test::firstParentIds(target, branch), test::firstParentIds(origin, branch));
      // The first import moved the target to the delta's head, so a second pass over the same
      // bytes finds nothing to advance.
      EXPECT_EQ(test::importBundle(target, round.path(), delta, branch).status, BundleImportStatus::upToDate);
      // Imported into a repository holding everything else, the full bundle also agrees.
      const RevisionId head = origin.head(bundleProject, branch);
      EXPECT_EQ(target.scanAtRevision(bundleProject, head), origin.scanAtRevision(bundleProject, head));
    }
    EXPECT_NO_THROW(target.verifyRepository());

    // Against base = HEAD: the header alone.
    for (const std::string branch : {"main", "side"}) {
      const RevisionId head = origin.head(bundleProject, branch);
      const std::string empty = test::exportBundle(origin, branch, head);
      // With no revisions or objects to carry, the size is that of the header: 144 bytes, or 32
      // more for "side". The target reached these heads in the loop above, hence `upToDate` with 0
      // objects.
      EXPECT_EQ(empty.size(), branch == "side" ? 176u : 144u);
      EXPECT_EQ(test::importBundle(target, round.path(), empty, branch),
                (BundleImportResult{BundleImportStatus::upToDate, head, 0}));
    }
  }
}

TEST_F(RevisionBundleTest, TheObjectDeltaHoldsWhatAHolderOfTheBaseLacks) {
  test::seedHistory(source, 7);
  Repository holder(dir.path() / "holder");
  // The holder takes "main" before the source commits again, so its head is exactly the base that
  // the first delta is exported from.
  test::importBundle(holder, scratch(), test::exportBundle(source, "main"), "main");
  // One commit past the base: exactly the changed path of each tree, the new values and the
  // record (the payloads are new to the whole repository).
  const RevisionId base = source.head(bundleProject, "main");
  source.commitModel(bundleProject, "main",
                     {test::put(500, {1}, "fresh-500"), test::put(501, {}, "fresh-501")}, test::commitBy(),
                     std::nullopt, false, std::nullopt);
  std::string delta = test::exportBundle(source, "main", base);
  std::uint64_t before = holder.objectCount();
  BundleImportResult result = test::importBundle(holder, scratch(), delta, "main");
  // The bundle states its object count as a big-endian 64-bit number at byte offset 88, inside the
  // header. Reading it from the raw bytes checks the import's own count against what was written.
  std::uint64_t count = test::getBigEndian64FromString(delta, 88);
  // For a single commit the three numbers agree: objects carried, objects imported and growth of
  // the store. An object carried needlessly would make the stated count exceed the other two.
  EXPECT_EQ(result.objectsImported, count);
  EXPECT_EQ(holder.objectCount(), before + count);
  // Two commits past the base: the older of them has no parent on the base side, so its trees
  // travel whole; the holder then lacks nothing.
  const RevisionId secondBase = source.head(bundleProject, "main");
  source.commitModel(bundleProject, "main", {test::put(502, {500}, "fresh-502")}, test::commitBy(),
                     std::nullopt, false, std::nullopt);
  source.commitModel(bundleProject, "main", {test::erase(501), test::put(503, {502}, "fresh-503")},
                     test::commitBy(), std::nullopt, false, std::nullopt);
  delta = test::exportBundle(source, "main", secondBase);
  before = holder.objectCount();
  result = test::importBundle(holder, scratch(), delta, "main");
  count = test::getBigEndian64FromString(delta, 88);
  // Whole trees may include objects the holder already has, so the carried count is only an upper
  // bound here. If a bundle carried 10 objects and 4 were present, 6 would be imported and the
  // store would grow by 6.
  EXPECT_GE(count, result.objectsImported);
  EXPECT_EQ(holder.objectCount(), before + result.objectsImported);
  EXPECT_NO_THROW(holder.verifyRepository());
  EXPECT_EQ(holder.scanAtRevision(bundleProject, result.head),
            source.scanAtRevision(bundleProject, result.head));
}

// A bundle larger than the import keeps in memory is imported all the same: the objects it could
// not keep are read again from the bundle file when they are stored, a full bundle's and an
// incremental one's alike.
TEST_F(RevisionBundleTest, ABundleLargerThanTheImportKeepsIsImportedWhole) {
  test::seedHistory(source, 11);
  // Exported before the next commit, so that importing it leaves a target at `base`. Taken
  // afterwards, it would already contain the new head and the delta would have nothing to advance.
  const std::string whole = test::exportBundle(source, "main");
  const RevisionId base = source.head(bundleProject, "main");
  source.commitModel(bundleProject, "main",
                     {test::put(700, {1}, "later-700"), test::put(701, {}, "later-701")}, test::commitBy(),
                     std::nullopt, false, std::nullopt);
  const std::string delta = test::exportBundle(source, "main", base);
  // Both bundles are built once, outside the loop, so each budget is tried on identical bytes. The
  // values are 0, which leaves no room at all, and 16 << 10 = 16384.
  for (const std::uint64_t budget : {std::uint64_t{0}, std::uint64_t{16} << 10}) {
    SCOPED_TRACE(budget);
    test::ScratchDir round("velto-bundle-bounded");
    Repository target(round.path() / "target");
    // Has to be set before the first import to affect it. The target is new in each round, so one
    // round's budget does not carry over.
    test::native(target).reuseBudget = budget;
    const BundleImportResult created = test::importBundle(target, round.path(), whole, "main");
    EXPECT_EQ(created.status, BundleImportStatus::created);
    // The target was empty, so every object the bundle states must be counted as imported,
    // including those that did not fit the budget.
    EXPECT_EQ(created.objectsImported, test::getBigEndian64FromString(whole, 88));
    const BundleImportResult advanced = test::importBundle(target, round.path(), delta, "main");
    EXPECT_EQ(advanced.status, BundleImportStatus::fastForward);
    // The delta is one commit past the base, so it carries no object the target already holds and
    // the counts match exactly.
    EXPECT_EQ(advanced.objectsImported, test::getBigEndian64FromString(delta, 88));
    expectSameBranch(target, "main");
    EXPECT_NO_THROW(target.verifyRepository());
  }
}

}  // namespace
}  // namespace velto::zofta
