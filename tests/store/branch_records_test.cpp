// Branch records: the record each kind of branch is written as, reading them back, the name
// rule, and publication that never leaves a half record.

#include "branch_records.h"
#include "store_test_support.h"

namespace velto::zofta {
namespace {

using test::readFile;
using test::writeFile;
namespace fs = std::filesystem;

const BranchId branchFileId = *BranchId::parse("0190f5a7-3b2c-7d4e-8f01-23456789abcd");
const RevisionId head = *RevisionId::parse("0190f5a7-3b2c-7d4e-8f01-000000000001");
const BranchId origin = *BranchId::parse("0190f5a7-3b2c-7d4e-8f01-000000000002");
const RevisionId fork = *RevisionId::parse("0190f5a7-3b2c-7d4e-8f01-000000000003");
const std::string recordHashHex = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

// Builds the in-memory branch for a table row. HEAD and its hash are set together, because
// publication refuses one without the other. Origin and fork can be set without a HEAD, which the
// tests use to see what a record leaves out.
StoredBranch branchWith(bool withHead, bool withOrigin, bool withFork, BranchMetadata metadata = {}) {
  StoredBranch branch;
  branch.branchId = branchFileId;
  branch.name = "main";
  if (withHead) {
    branch.revision = head;
    branch.recordHash = fromHex(recordHashHex);
  }
  if (withOrigin) {
    branch.originBranchId = origin;
  }
  if (withFork) {
    branch.forkRevisionId = fork;
  }
  branch.metadata = std::move(metadata);
  return branch;
}

// Gives each test its own repository directory with an empty refs/heads. The directory must exist
// before a test writes raw files into it.
class BranchRecordTest : public ::testing::Test {
protected:
  test::ScratchDir dir;
  fs::path heads() const { return dir.path() / "refs" / "heads"; }
  void SetUp() override { fs::create_directories(heads()); }

  // Publishes the branch and returns the bytes of its record.
  std::string publish(const StoredBranch& branch, bool createOnly) {
    // `createOnly` selects the mode: true demands that no record for this ID exists, false demands
    // that one does. The file is named by the branch ID and not by the branch name.
    publishStoredBranch(dir.path(), branch, createOnly);
    return readFile(heads() / branch.branchId.toString());
  }
};

TEST_F(BranchRecordTest, EachKindOfBranchHasItsRecord) {
  const std::string h = head.toString(), o = origin.toString(), f = fork.toString();
  struct Case {
    StoredBranch branch;
    std::string bytes;
    StoredBranch readBack;
  };
  // The writer picks the version from the fields present: 2 for a HEAD alone, 3 with an origin, 5
  // with origin and fork, 4 without a HEAD, and 6 as soon as there is metadata. Some input is not
  // kept: a fork without an origin is written as version 2, and an unborn branch loses both origin
  // and fork. That is why readBack is given separately from branch.
  const std::vector<Case> cases = {
      {branchWith(true, false, false), "VELTO-BRANCH-2\nmain\n" + h + "\n" + recordHashHex + "\n",
       branchWith(true, false, false)},
      {branchWith(true, false, true), "VELTO-BRANCH-2\nmain\n" + h + "\n" + recordHashHex + "\n",
       branchWith(true, false, false)},
      {branchWith(true, true, false), "VELTO-BRANCH-3\nmain\n" + h + "\n" + o + "\n" + recordHashHex + "\n",
       branchWith(true, true, false)},
      {branchWith(false, true, true), "VELTO-BRANCH-4\nmain\n-\n-\n", branchWith(false, false, false)},
      {branchWith(true, true, true),
       "VELTO-BRANCH-5\nmain\n" + h + "\n" + o + "\n" + f + "\n" + recordHashHex + "\n",
       branchWith(true, true, true)},
      {branchWith(true, true, true, {"ab", {"x", "yz"}}),
       "VELTO-BRANCH-6\nmain\n" + h + "\n" + o + "\n" + f + "\n" + recordHashHex + "\n6162\n78,797a\n",
       branchWith(true, true, true, {"ab", {"x", "yz"}})},
      {branchWith(false, false, false, {"", {"t"}}), "VELTO-BRANCH-6\nmain\n-\n-\n-\n-\n\n74\n",
       branchWith(false, false, false, {"", {"t"}})},
  };
  bool exists = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // All rows share one branch ID, so the first creates the record and each later one replaces
    // it. This also shows that a record can change from one version to another.
    EXPECT_EQ(publish(c.branch, !exists), c.bytes);
    exists = true;
    const auto branches = readStoredBranches(dir.path());
    ASSERT_EQ(branches.size(), 1u);
    EXPECT_EQ(branches[0], c.readBack);
  }
}

TEST_F(BranchRecordTest, SmallestRecordIsTwentyOneBytes) {
  StoredBranch branch = branchWith(false, false, false);
  branch.name = "m";
  // 15 bytes of header line, 2 for "m" and its line feed, and 2 for each of the two dashes make
  // 21. This is the lower size limit of the reader, which refuses 20 bytes.
  EXPECT_EQ(publish(branch, true).size(), 21u);
  EXPECT_EQ(readStoredBranches(dir.path()).at(0).name, "m");
}

TEST_F(BranchRecordTest, MetadataRecordWithEmptyLinesReadsAsEmptyMetadata) {
  writeFile(heads() / branchFileId.toString(), "VELTO-BRANCH-6\nmain\n-\n-\n-\n-\n\n\n");
  const auto branches = readStoredBranches(dir.path());
  ASSERT_EQ(branches.size(), 1u);
  EXPECT_TRUE(branches[0].metadata.empty());
  // A comma after the last tag is accepted and adds no empty tag, whereas a comma before the first
  // tag makes the record corrupt.
  writeFile(heads() / branchFileId.toString(), "VELTO-BRANCH-6\nmain\n-\n-\n-\n-\n\n6162,\n");
  EXPECT_EQ(readStoredBranches(dir.path()).at(0).metadata.tags, std::vector<std::string>{"ab"});
}

TEST_F(BranchRecordTest, RecordsAreSortedByNameAndNamesAreUnique) {
  // "zeta" is published before "alpha", so the order of creation cannot pass for the sorted order.
  StoredBranch b = branchWith(false, false, false);
  b.name = "zeta";
  publish(b, true);
  StoredBranch a = branchWith(true, false, false);
  a.branchId = BranchId::generate();
  a.name = "alpha";
  publish(a, true);
  // Names that start with .stage- are skipped by the reader, so a staging file left behind does
  // not make the branches unreadable.
  writeFile(heads() / ".stage-whatever", "not a record");
  const auto branches = readStoredBranches(dir.path());
  ASSERT_EQ(branches.size(), 2u);
  EXPECT_EQ(branches[0].name, "alpha");
  EXPECT_EQ(findStoredBranch(dir.path(), "zeta")->branchId, branchFileId);
  EXPECT_FALSE(findStoredBranch(dir.path(), "other"));
  // The name is checked before the lookup: an invalid one is an InvalidInput error, while a valid
  // name that no branch has gives an empty result.
  EXPECT_STORAGE_ERROR(findStoredBranch(dir.path(), "a/b"), StorageErrorKind::InvalidInput,
                       "invalid branch name");

  // The record of `a` already exists under its ID, so changing the name means replacing it.
  // Publication accepts the second "zeta"; the reader is what finds the duplicate.
  a.name = "zeta";
  publish(a, false);
  // Which message appears depends on the record read second, and the order of directory entries is
  // unspecified. If the unborn branch comes second its own message is given, otherwise the one for
  // a record with a HEAD.
  const auto error = test::captureStorageError([&] { readStoredBranches(dir.path()); });
  EXPECT_EQ(error.kind(), StorageErrorKind::Corruption);
  const std::string message = error.what();
  EXPECT_TRUE(message == "zero HEAD or duplicate branch name" ||
              message == "invalid unborn UUIDv7 branch record")
      << message;
}

TEST_F(BranchRecordTest, FailedPublicationChangesNothingAndLeavesNoStagingFile) {
  const StoredBranch branch = branchWith(true, false, false);
  // Replacing demands an existing record, so the very first publication has to use createOnly.
  EXPECT_STORAGE_ERROR(publishStoredBranch(dir.path(), branch, false), StorageErrorKind::Io,
                       "validate UUID branch record before replace: No such file or directory");
  const std::string first = publish(branch, true);
  EXPECT_STORAGE_ERROR(publishStoredBranch(dir.path(), branchWith(false, false, false), true),
                       StorageErrorKind::Io,
                       "publish new UUID branch record without replacement: File exists");
  EXPECT_EQ(readFile(heads() / branchFileId.toString()), first);
  StoredBranch mismatched = branch;
  // A HEAD with a zero digest breaks the caller's duty to give both or neither, hence Internal and
  // not Corruption, as nothing stored is damaged.
  mismatched.recordHash = Digest{};
  EXPECT_STORAGE_ERROR(publishStoredBranch(dir.path(), mismatched, false), StorageErrorKind::Internal,
                       "branch record needs both a UUIDv7 HEAD and its digest, or neither");
  StoredBranch tooManyTags = branch;
  tooManyTags.metadata.tags.assign(13, "t");
  EXPECT_STORAGE_ERROR(publishStoredBranch(dir.path(), tooManyTags, false), StorageErrorKind::InvalidInput,
                       "branch has more than 12 tags");
  // Directory iteration includes names that start with a dot, so a count of one proves that none
  // of the four failures left a staging file.
  EXPECT_EQ(std::distance(fs::directory_iterator(heads()), fs::directory_iterator()), 1);
}

TEST(BranchLabelTest, FollowsTheNameRule) {
  // The length limit of 96 counts bytes, so "\xc3\xa9t\xc3\xa9" counts as 5 and not 3. The
  // overlong rows matter for the banned characters too: "\xc0\xaf" and "\xe0\x80\xaf" would both
  // decode to the forbidden slash in a lax decoder. "\xf4\x90\x80\x80" would be U+110000, the
  // first value past the end of Unicode.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"main", true},
      {"feature one", true},
      {std::string(96, 'a'), true},
      {"\xc3\xa9t\xc3\xa9", true},
      {"\xf0\x9f\x92\xa7", true},
      {"", false},
      {std::string(97, 'a'), false},
      {".", false},
      {"..", false},
      {" main", false},
      {"main ", false},
      {"a#b", false},
      {"a%b", false},
      {"a/b", false},
      {"a?b", false},
      {"a\\b", false},
      {"a\tb", false},
      {"a\x7f", false},
      {"\xc0\xaf", false},          // overlong
      {"\xe0\x80\xaf", false},      // overlong
      {"\xed\xa0\x80", false},      // surrogate
      {"\xf4\x90\x80\x80", false},  // above U+10FFFF
      {"\xf0\x8f\xbf\xbf", false},  // overlong
      {"ab\xc3", false},            // cut off
      {"\x80", false},
  };
  for (const auto& [label, valid] : cases) {
    EXPECT_EQ(detail::validBranchLabel(label), valid) << label;
  }
}

TEST(BranchMetadataTest, LimitsAreCheckedInOrder) {
  // This input breaks the limits on both description and tags, so the message shows that the
  // description is checked first.
  EXPECT_STORAGE_ERROR(validateBranchMetadata({std::string(513, 'd'), std::vector<std::string>(13, "t")}),
                       StorageErrorKind::InvalidInput, "branch description exceeds 512 UTF-8 bytes");
  // Exactly 512 and 32 bytes are allowed; an exception here would fail the test.
  validateBranchMetadata({std::string(512, 'd'), {std::string(32, 't')}});
  // The tag with a NUL needs its explicit length of 3, or it would be cut to the valid tag "a".
  for (const std::vector<std::string>& tags : std::vector<std::vector<std::string>>{
           {""}, {std::string(33, 't')}, {"a\nb"}, {"a\rb"}, {std::string("a\0b", 3)}, {"x", "x"}}) {
    EXPECT_STORAGE_ERROR(validateBranchMetadata({"", tags}), StorageErrorKind::InvalidInput,
                         "invalid or duplicate branch tag");
  }
  // The round trip covers a NUL and a byte above 0x7f, so neither ends the text early nor suffers
  // from a signed char.
  EXPECT_EQ(metadataUnhex(metadataHex(std::string("\0\xff", 2))), std::string("\0\xff", 2));
  EXPECT_STORAGE_ERROR(metadataUnhex("abc"), StorageErrorKind::Corruption, "invalid branch metadata hex");
  // An odd number of digits is Corruption, but a bad digit is InvalidInput from the digit parser.
  // When a stored record holds such a digit, the record reader reports Corruption instead.
  EXPECT_STORAGE_ERROR(metadataUnhex("AB"), StorageErrorKind::InvalidInput, "invalid SHA-256 hex digit");
}

}  // namespace
}  // namespace velto::zofta
