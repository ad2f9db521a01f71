// The texts of local commits, their revision index and history deletion intents: exact layouts
// of small examples (digests computed independently of the store), round trips, and each
// defect refused with its own message.

#include "local_commit_records.h"
#include "history_deletion_intents.h"
#include "working_copy_files.h"
#include "working_copy_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace velto::zofta {
namespace {

namespace fs = std::filesystem;
using namespace local_commit;
using test::captureStorageError;

// The first 34 characters of a UUIDv7; two more hex digits complete the 36, so prefix + "06" is a
// whole identity. The version digit 7 sits at index 14, which the defect cases rely on when they
// swap it for a 6.
const std::string prefix = "0190f5a7-3b2c-7d4e-8f01-0000000000";

CommitMetadata annFix() {
  return CommitMetadata{*UuidV7::parse(prefix + "06"), "Ann", "Fix"};
}

// One removal of key 00..01, no actions, no fork, pending.
PersistedLocalCommit smallRecord() {
  // The base example for the tests below. The fields must be filled before the two digests that
  // are computed from them, and the literal digests in the exact-layout test hold for just these
  // values, so changing a field here means new literals there.
  PersistedLocalCommit record;
  record.operationId = prefix + "a1";
  record.repository = prefix + "01";
  record.project = prefix + "02";
  record.branch = prefix + "03";
  record.draft = prefix + "04";
  record.generation = 7;
  record.reserved = prefix + "05";
  record.committedAt = 1800000000000;
  record.metadata = annFix();
  // The session and the fencing token (07 and 08) go into this digest but get no line of their own
  // in the record, so the digest is what is left of them for comparing a repeated request.
  record.requestDigest = requestDigest(record.repository, record.draft, prefix + "07", prefix + "08", 7,
                                       std::nullopt, record.metadata);
  // byteKey takes the first and the last byte of the key: (0, 1) gives 00..01, while byteKey(1)
  // below gives 01 followed by zeros.
  record.changes = {test::removeChange(test::byteKey(0, 1))};
  record.payloadDigest = payloadDigest(record);
  return record;
}

// Two changes, two archived actions and a fork provenance.
PersistedLocalCommit fullRecord() {
  // Starts from the small record and keeps its request digest, although an expected head is now
  // set. Reading still succeeds, because the record lacks the session and token needed to compute
  // that digest again.
  PersistedLocalCommit record = smallRecord();
  record.expected = RevisionId::parse(prefix + "09");
  // The keys must rise strictly, here 01.. before 02.., or reader and writer refuse the record.
  // The first change carries a payload and the second is a removal, so both kinds of row are
  // covered.
  record.changes = {test::putChange(test::byteKey(1), "pipe"), test::removeChange(test::byteKey(2))};
  record.actions = {
      working_copy::verifiedEditEvent(test::editFrame(*UuidV7::parse(prefix + "c1"), "first")),
      working_copy::verifiedEditEvent(test::editFrame(*UuidV7::parse(prefix + "c2"), "second"))};
  // The three fork fields go together: with one of them missing the writer refuses the record as
  // incomplete.
  record.forkRevision = prefix + "0a";
  record.forkPosition = 3;
  record.forkOperation = prefix + "0b";
  record.state = LocalCommitState::Rejected;
  record.rejection = "conflict";
  // The digest copied from the small record no longer fits the new changes, actions and fork, so
  // it is computed again after the last of them is set.
  record.payloadDigest = payloadDigest(record);
  return record;
}

TEST(LocalCommitRecordsTest, SmallRecordIsExactlyItsTwentyLines) {
  const PersistedLocalCommit record = smallRecord();
  // Checked on its own first, so that a change in how requests are digested shows here and not
  // just as a difference somewhere in the long text below.
  EXPECT_EQ(record.requestDigest, "68a30ab16b52188d5565f0a537039831e81aec07c672164e8cae4317db829348");
  // A dash stands for an absent value: no expected head, no rejection, and no content for a
  // removed key. Author name and message are written in hex ("Ann" is 41 6e 6e), so a tab or
  // newline in them cannot break the line format. With no fork there are no fork lines, and with
  // no actions the chain is 64 zeros.
  const std::string expected =
      "VELTO-LOCAL-COMMIT-3\n"
      "repository\t" +
      prefix +
      "01\n"
      "project\t" +
      prefix +
      "02\n"
      "branch\t" +
      prefix +
      "03\n"
      "draft\t" +
      prefix +
      "04\n"
      "generation\t7\n"
      "expected\t-\n"
      "reserved\t" +
      prefix +
      "05\n"
      "committed-at\t1800000000000\n"
      "author-id\t" +
      prefix +
      "06\n"
      "author-name\t416e6e\n"
      "message\t466978\n"
      "request-digest\t68a30ab16b52188d5565f0a537039831e81aec07c672164e8cae4317db829348\n"
      "payload-digest\t4d8a7cf2835eb33591b35100cc00365f4d9cd1203544348924c33d6276a06d00\n"
      "state\tpending\n"
      "rejection\t-\n"
      "changes\t1\n"
      "change\t00000000000000000000000000000001\t-\n"
      "actions\t0\n"
      "action-chain\t" +
      std::string(64, '0') + "\n";
  // Writer and reader are held to the same literal text. A round trip alone would still pass if
  // both changed in the same way, and records already on disk would then become unreadable.
  EXPECT_EQ(localCommitBody(record), expected);
  EXPECT_EQ(parseLocalCommit(expected, record.operationId), record);
}

TEST(LocalCommitRecordsTest, ActionsForkAndOutcomeRoundTripThroughAFile) {
  test::ScratchDir dir("velto-lc-records");
  const PersistedLocalCommit record = fullRecord();
  // The last argument chooses between creating a record that must not exist yet (true) and
  // replacing the one that does (false).
  persistLocalCommit(dir.path(), record, true);
  const fs::path path = working_copy::localCommitDirectory(dir.path()) / record.operationId;
  EXPECT_EQ(readLocalCommit(path), record);
  EXPECT_EQ(test::readFile(path), localCommitBody(record));
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // Published once: a second creation is refused by the link and leaves the record as it was.
  PersistedLocalCommit other = record;
  // One changed field is enough: had the second creation got through, the read after it would
  // return generation 8 and not 7.
  other.generation = 8;
  const StorageError again = captureStorageError([&] { persistLocalCommit(dir.path(), other, true); });
  // rfind with position 0 tests for a prefix; what follows it in the message is left open.
  EXPECT_EQ(std::string(again.what()).rfind("publish new local commit operation: ", 0), 0u) << again.what();
  EXPECT_EQ(readLocalCommit(path), record);
  // The outcome replaces it; no staging name is left beside it.
  PersistedLocalCommit settled = record;
  // Only the outcome changes, and the payload digest is not computed again. The record still reads
  // back, so state and rejection are not covered by that digest. Settling an operation depends on
  // this.
  settled.state = LocalCommitState::Succeeded;
  // A succeeded record must have no rejection; the defect cases below show the reader refusing
  // "succeeded" together with "conflict".
  settled.rejection.clear();
  // The part of the text that the outcome does not touch can be handed in ready made. The file
  // must come out the same as a body built from scratch, which is compared below.
  const std::string payload = localCommitPayload(settled);
  persistLocalCommit(dir.path(), settled, false, &payload);
  EXPECT_EQ(readLocalCommit(path), settled);
  EXPECT_EQ(test::readFile(path), localCommitBody(settled));
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
}

// Replaces the first occurrence of `from` in the body of `fullRecord`.
std::string edited(const std::string& from, const std::string& to) {
  // The digests in the text stay as they were, so a case expects the message of the check that is
  // reached first. If `from` is missing, the expectation fails without stopping, and replace then
  // throws out_of_range because the position is npos.
  std::string text = localCommitBody(fullRecord());
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

TEST(LocalCommitRecordsTest, DefectiveRecordsAreRefusedEachWithItsMessage) {
  const PersistedLocalCommit record = fullRecord();
  const std::string body = localCommitBody(record);
  const std::string firstAction = "action\t" + record.actions[0].eventId + "\t";
  // The first 80 hex digits of the first archived frame, which are its first 40 bytes.
  const std::string frameHex = body.substr(body.find(firstAction) + firstAction.size(), 80);
  std::string flipped = frameHex;
  // The 80th digit is swapped for another valid digit. Length and hex form stay right, so the
  // refusal has to come from verifying the frame and not from decoding the text.
  flipped[79] = flipped[79] == '0' ? '1' : '0';
  const std::string payload = "payload-digest\t" + record.payloadDigest;
  // The expected messages also fix the order of the checks. A changed count or row is reported as
  // such and not as a digest mismatch, so the fields are parsed before the payload digest is
  // compared. The limits show as well: 0 and 20001 changes are refused, and so are 4097 actions
  // and fork position 4097.
  const std::pair<std::string, std::string> cases[] = {
      {edited("VELTO-LOCAL-COMMIT-3", "VELTO-LOCAL-COMMIT-2"), "invalid local commit record marker"},
      {body.substr(0, body.size() - 1), "invalid local commit record marker"},
      {edited("repository\t", "project\t"), "invalid local commit field: repository"},
      {edited("generation\t7", "generation\t07"), "invalid draft decimal field"},
      {edited(payload, payload.substr(0, payload.size() - 1) + (payload.back() == '0' ? "1" : "0")),
       "local commit payload digest mismatch"},
      {edited("state\trejected", "state\tdone"), "invalid local commit status"},
      {edited("rejection\tconflict", "rejection\t-"), "invalid local commit rejection"},
      {edited("state\trejected", "state\tsucceeded"), "invalid local commit rejection"},
      {edited("rejection\tconflict", "rejection\tlost"), "invalid local commit rejection"},
      {edited("committed-at\t1800000000000", "committed-at\t0"), "local commit has no reserved commit time"},
      {edited("author-id\t" + prefix + "06", "author-id\t" + prefix + "0G"),
       "invalid local commit author UUIDv7"},
      {edited("author-name\t416e6e", "author-name\t"), "invalid local commit author or message"},
      {edited("changes\t2", "changes\t0"), "invalid local commit candidate count"},
      {edited("changes\t2", "changes\t20001"), "invalid local commit candidate count"},
      {edited("change\t01000000000000000000000000000000\t", "change\t0100000000000000000000000000000\t"),
       "invalid local commit candidate row"},
      {edited("change\t02000000000000000000000000000000", "change\t01000000000000000000000000000000"),
       "unsorted local commit candidate"},
      {edited("change\t01000000000000000000000000000000", "change\t0100000000000000000000000000000g"),
       "invalid local commit model UUID"},
      {edited("actions\t2", "actions\t4097"), "invalid local Commit action count"},
      {edited("action\t" + record.actions[1].eventId + "\t", firstAction),
       "invalid or duplicate archived Commit action identity"},
      {edited(frameHex, flipped), "invalid archived Commit MODEL event frame"},
      {edited("fork-revision", "\nfork-revision"), "invalid archived fork revision field"},
      {edited("fork-position\t3", "fork-position\t4097"), "invalid archived fork source"},
      {edited("fork-position\t3\n", ""), "invalid local commit field: fork-position"},
      {body + "\n", "trailing local commit fields"},
      {edited("reserved\t" + prefix + "05",
              "reserved\t" + prefix.substr(0, 14) + "6" + prefix.substr(15) + "05"),
       "invalid local commit UUID identity"},
      {edited("expected\t" + prefix + "09", "expected\tnone"), "invalid expected local HEAD"},
  };
  // Before C++20 a lambda could not capture a structured binding, so the init-capture binds an
  // ordinary reference to the same text.
  for (const auto& [text, message] : cases) {
    const StorageError error =
        captureStorageError([&, &text = text] { parseLocalCommit(text, record.operationId); });
    EXPECT_EQ(error.kind(), StorageErrorKind::Corruption) << message;
    EXPECT_EQ(std::string(error.what()), message);
  }
  // A tampered frame whose digest still fits breaks the chain.
  PersistedLocalCommit swapped = record;
  // The rows now stand as c2, c1, while the chain line put in below is the one for c1, c2. Each
  // row is valid by itself; it is the chain, which depends on the order, that gives the swap away.
  std::swap(swapped.actions[0], swapped.actions[1]);
  std::string reordered = localCommitBody(swapped);
  const std::string chain = "action-chain\t" + actionChain(swapped.actions);
  reordered.replace(reordered.find(chain), chain.size(), "action-chain\t" + actionChain(record.actions));
  EXPECT_EQ(std::string(captureStorageError([&] { parseLocalCommit(reordered, record.operationId); }).what()),
            "archived Commit action chain integrity failure");
}

TEST(LocalCommitRecordsTest, WriterRefusesRecordsOverItsLimits) {
  test::ScratchDir dir("velto-lc-limits");
  PersistedLocalCommit record = smallRecord();
  // Tries to create the record and returns the message. The kind is InvalidInput, where the reader
  // reports Corruption: here the caller's data is at fault and not a file on disk.
  const auto refused = [&](const PersistedLocalCommit& candidate) {
    const StorageError error = captureStorageError([&] { persistLocalCommit(dir.path(), candidate, true); });
    EXPECT_EQ(error.kind(), StorageErrorKind::InvalidInput);
    return std::string(error.what());
  };
  record.changes.clear();
  // The index is split over the first and last key byte, so 300 becomes 1 and 44. The keys are
  // distinct and rising, and the largest first byte is 20000 >> 8 = 78, so the count is the one
  // thing wrong.
  for (int i = 0; i < 20001; ++i) {
    record.changes.push_back(
        test::removeChange(test::byteKey(static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i))));
  }
  EXPECT_EQ(refused(record), "local commit has too many changes");
  // Exactly 20000 changes pass the count check. With 1100 bytes each they carry 22,000,000 bytes
  // of payload, and it is now the size limit that refuses the record.
  record.changes.resize(20000);
  const std::string large(1100, 'x');
  for (ModelChange& change : record.changes) {
    change = test::putChange(change.key, large);
  }
  EXPECT_EQ(refused(record), "local commit record exceeds size limit");
  // Equal keys count as unordered: the order is strict, so a key can occur only once in a record.
  record.changes = {test::removeChange(test::byteKey(1)), test::removeChange(test::byteKey(1))};
  EXPECT_EQ(refused(record), "unordered local commit changes");
  record = fullRecord();
  record.actions[1].eventId = record.actions[0].eventId;
  EXPECT_EQ(refused(record), "invalid or duplicate archived Commit action ID");
  record = fullRecord();
  record.forkOperation.reset();
  EXPECT_EQ(refused(record), "incomplete archived fork provenance");
  EXPECT_FALSE(fs::exists(working_copy::localCommitDirectory(dir.path()) / record.operationId));
  // is_empty throws when the directory is missing, so this also needs the writer to have created
  // it. None of the refused records left a staging file there.
  EXPECT_TRUE(fs::is_empty(working_copy::localCommitDirectory(dir.path())));
}

TEST(LocalCommitRecordsTest, ReaderAndWritersRefuseUnsafePlaces) {
  test::ScratchDir dir("velto-lc-unsafe");
  const fs::path root = dir.path() / "db";
  fs::create_directories(root);
  fs::create_directories(dir.path() / "elsewhere");
  // Both store directories are links to a real, writable directory. Without a check on the link
  // itself, the writes would succeed outside the root.
  fs::create_directory_symlink(dir.path() / "elsewhere", root / "local-commits");
  fs::create_directory_symlink(dir.path() / "elsewhere", revisionIndexDirectory(root));
  EXPECT_STORAGE_ERROR(persistLocalCommit(root, smallRecord(), true), StorageErrorKind::Corruption,
                       "unsafe local commit directory");
  const LocalRevisionIndex index{prefix + "01", prefix + "02", prefix + "05", prefix + "a1"};
  EXPECT_STORAGE_ERROR(publishLocalRevisionIndex(root, index), StorageErrorKind::Corruption,
                       "unsafe revision index directory");
  EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere"));

  // The content is a valid record and the link has a valid operation ID as its name, so being a
  // symbolic link is the one defect.
  test::writeFile(dir.path() / "elsewhere" / "x", localCommitBody(smallRecord()));
  fs::create_symlink(dir.path() / "elsewhere" / "x", dir.path() / (prefix + "a1"));
  EXPECT_STORAGE_ERROR(readLocalCommit(dir.path() / (prefix + "a1")), StorageErrorKind::Corruption,
                       "unsafe or oversized local commit record");
  // Now an ordinary file with a valid body whose name is no UUID. The reader takes the operation
  // ID from the file name, so the name has to be valid too.
  test::writeFile(dir.path() / "not-an-id", localCommitBody(smallRecord()));
  EXPECT_STORAGE_ERROR(readLocalCommit(dir.path() / "not-an-id"), StorageErrorKind::Corruption,
                       "invalid local commit operation ID");
}

TEST(LocalCommitRecordsTest, RevisionIndexIsSixLinesWithItsChecksum) {
  const LocalRevisionIndex index{prefix + "01", prefix + "02", prefix + "05", prefix + "a1"};
  const std::string text = "VELTO-LOCAL-REVISION-INDEX-1\n" + prefix + "01\n" + prefix + "02\n" + prefix +
                           "05\n" + prefix + "a1\n" +
                           "8d8dc12a3a8760679e655db1541c925fe0aa3000cde1bbc6c422015b04d03d6e\n";
  ASSERT_EQ(localRevisionIndexBody(index), text);
  EXPECT_EQ(text.size(), 242u);
  const std::string name = prefix + "05";
  EXPECT_EQ(parseLocalRevisionIndex(text, name), index);
  // The last newline may be missing, but an extra one is refused in the cases below.
  EXPECT_EQ(parseLocalRevisionIndex(text.substr(0, text.size() - 1), name), index);

  std::string upper = text;
  // Upper-case hex is refused as an identity before the checksum, which no longer fits either, is
  // compared.
  upper.replace(upper.find("0190f5a7"), 8, "0190F5A7");
  std::string digest = text;
  // The text ends in a newline, so the last checksum digit is at size - 2.
  digest[text.size() - 2] = digest[text.size() - 2] == '0' ? '1' : '0';
  const std::pair<std::string, std::string> cases[] = {
      {text + "\n", "invalid local revision index record"},
      {text.substr(0, text.find(prefix + "a1")), "invalid local revision index record"},
      {"VELTO-LOCAL-REVISION-INDEX-2" + text.substr(28), "invalid local revision index record"},
      {upper, "invalid local revision index identity"},
      {digest, "local revision index checksum mismatch"},
  };
  for (const auto& badCase : cases) {
    EXPECT_STORAGE_ERROR(parseLocalRevisionIndex(badCase.first, name), StorageErrorKind::Corruption,
                         badCase.second);
  }
  // The text is intact; it is the file name that differs. An index entry has to be stored under
  // the revision it names.
  EXPECT_STORAGE_ERROR(parseLocalRevisionIndex(text, prefix + "06"), StorageErrorKind::Corruption,
                       "invalid local revision index record");

  test::ScratchDir dir("velto-lc-index");
  // 242 + 78 = 320 bytes are still read and then refused as malformed. One byte more, 321, is
  // refused for its size with a different message.
  test::writeFile(dir.path() / name, text + std::string(78, 'x'));
  EXPECT_STORAGE_ERROR(readLocalRevisionIndex(dir.path() / name), StorageErrorKind::Corruption,
                       "invalid local revision index record");
  test::writeFile(dir.path() / name, text + std::string(79, 'x'));
  EXPECT_STORAGE_ERROR(readLocalRevisionIndex(dir.path() / name), StorageErrorKind::Corruption,
                       "unsafe local revision index file");
}

TEST(LocalCommitRecordsTest, RevisionIndexIsPublishedOnceAndCollisionsAreCorruption) {
  test::ScratchDir dir("velto-lc-index-publish");
  const LocalRevisionIndex index{prefix + "01", prefix + "02", prefix + "05", prefix + "a1"};
  publishLocalRevisionIndex(dir.path(), index);
  // Publishing the same entry again is no error, so a repeated attempt can pass through this step;
  // the directory still holds one file.
  publishLocalRevisionIndex(dir.path(), index);
  const fs::path directory = revisionIndexDirectory(dir.path());
  EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 1);
  EXPECT_EQ(readLocalRevisionIndex(directory / index.revisionId), index);
  LocalRevisionIndex other = index;
  // The same revision claimed by another operation is refused, and the entry already there is not
  // replaced.
  other.operationId = prefix + "a2";
  EXPECT_STORAGE_ERROR(publishLocalRevisionIndex(dir.path(), other), StorageErrorKind::Corruption,
                       "revision index UUID collision");
  other = index;
  other.revisionId = prefix + "0c";
  // The link points to nothing, so a check that follows links would see a free name. The publisher
  // has to notice the link itself.
  fs::create_symlink(dir.path() / "nowhere", directory / other.revisionId);
  EXPECT_STORAGE_ERROR(publishLocalRevisionIndex(dir.path(), other), StorageErrorKind::Corruption,
                       "unsafe local revision index file");
}

TEST(LocalCommitRecordsTest, IndexedLookupCrossChecksIndexAndRecord) {
  test::ScratchDir dir("velto-lc-lookup");
  const PersistedLocalCommit record = smallRecord();
  const RevisionId reserved = *RevisionId::parse(record.reserved);
  // No index entry means an empty result and not an error; disagreement between files that do
  // exist is what counts as corruption.
  EXPECT_FALSE(indexedLocalCommit(dir.path(), record.repository, record.project, reserved));
  publishLocalRevisionIndex(dir.path(),
                            {record.repository, record.project, record.reserved, record.operationId});
  persistLocalCommit(dir.path(), record, true);
  EXPECT_EQ(indexedLocalCommit(dir.path(), record.repository, record.project, reserved), record);
  EXPECT_STORAGE_ERROR(indexedLocalCommit(dir.path(), record.repository, prefix + "0d", reserved),
                       StorageErrorKind::Corruption,
                       "indexed local revision belongs to another repository or project");
  // An index naming an operation that reserved another revision.
  const RevisionId stray = *RevisionId::parse(prefix + "0e");
  // The entry is well formed and leads to an existing record, but it is stored for revision 0e
  // while the record reserved 05. The lookup must compare the two and not just follow the index.
  publishLocalRevisionIndex(dir.path(),
                            {record.repository, record.project, stray.toString(), record.operationId});
  EXPECT_STORAGE_ERROR(indexedLocalCommit(dir.path(), record.repository, record.project, stray),
                       StorageErrorKind::Corruption, "revision index disagrees with local Commit archive");
}

TEST(LocalCommitRecordsTest, HistoryDeletionIntentIsPlainLinesAndDefectsAreRefused) {
  using namespace history_deletion;
  // The lines are project, branch, head and truncation revision, then one line for each draft. The
  // absent head is written as a dash, and the file is named after the branch.
  const HistoryDeletionIntent intent{prefix + "02",
                                     prefix + "03",
                                     std::nullopt,
                                     RevisionId::parse(prefix + "05"),
                                     {prefix + "04", prefix + "0f"}};
  const std::string text = "VELTO-HISTORY-DELETION-1\n" + prefix + "02\n" + prefix + "03\n-\n" + prefix +
                           "05\n" + prefix + "04\n" + prefix + "0f\n";
  ASSERT_EQ(historyDeletionBody(intent), text);
  const std::string name = prefix + "03";
  EXPECT_EQ(parseHistoryDeletion(text, name), intent);
  EXPECT_EQ(parseHistoryDeletion(text.substr(0, text.size() - 1), name), intent);
  std::string crlf;
  // Every line end becomes CR LF, which is refused as malformed and not trimmed.
  for (const char c : text) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  // An extra newline reads as an empty draft line and is refused, although a missing last newline
  // is accepted above. In the last case the identities are well formed, but branch 0c does not
  // match the file name 03.
  const std::pair<std::string, std::string> cases[] = {
      {crlf, "malformed history deletion intent"},
      {text.substr(0, text.find("-\n")), "malformed history deletion intent"},
      {text + "\n", "invalid deletion working-copy identity"},
      {text + "draft\n", "invalid deletion working-copy identity"},
      {"VELTO-HISTORY-DELETION-1\n" + prefix + "02\n" + prefix + "03\nhead\n-\n", "invalid deletion HEAD"},
      {"VELTO-HISTORY-DELETION-1\n" + prefix + "02\n" + prefix + "03\n-\n0\n", "invalid truncation revision"},
      {"VELTO-HISTORY-DELETION-1\n" + prefix + "02\n" + prefix + "0c\n-\n-\n",
       "invalid history deletion identity"},
  };
  for (const auto& badCase : cases) {
    EXPECT_STORAGE_ERROR(parseHistoryDeletion(badCase.first, name), StorageErrorKind::Corruption,
                         badCase.second);
  }
}

}  // namespace
}  // namespace velto::zofta
