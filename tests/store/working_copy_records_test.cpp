// The draft file formats, byte for byte: the meta record, the candidate file, journal records
// and their chain, edit-event frames; the save fingerprint and the merged candidate; and the
// refusal of every malformed input with its own message.

#include "store_io.h"
#include "working_copy_files.h"
#include "working_copy_support.h"

#include <velto/store/project_service.h>

#include <gtest/gtest.h>

namespace velto::zofta {
namespace {

using namespace working_copy;
using test::captureStorageError;

// Distinct last digits let an id that ends up in the wrong field show as an unequal value. All of
// them are canonical lowercase version 7 UUIDs, the one form the parsers take; several refusals
// below come from changing only letter case or shape.
const std::string draftText = "0190f5a7-3b2c-7d4e-8f01-000000000001";
const std::string projectText = "0190f5a7-3b2c-7d4e-8f01-000000000002";
const std::string branchText = "0190f5a7-3b2c-7d4e-8f01-000000000003";
const std::string sessionText = "0190f5a7-3b2c-7d4e-8f01-000000000004";
const std::string tokenText = "0190f5a7-3b2c-7d4e-8f01-000000000005";
const std::string candidateName = "candidate-0190f5a7-3b2c-7d4e-8f01-000000000006";
const std::string journalName = "journal-0190f5a7-3b2c-7d4e-8f01-000000000007";
const std::string eventText = "0190f5a7-3b2c-7d4e-8f01-000000000008";
// Placeholders of the right form, not digests of any content. The meta parser gets only text and a
// draft id, so it can check that a digest is 64 lowercase hex digits but not that it matches a
// file.
const std::string digestA(64, 'a');
const std::string digestB(64, 'b');
const std::string fingerprint(64, 'c');

// A draft of an unborn branch with a lease, one change and one journalled event.
std::pair<WorkingCopyInfo, DraftFiles> smallDraft() {
  // The values depend on each other: a nonzero candidate count goes with `dirty`, the event with a
  // journal reference and a save fingerprint, and the lease session with a token and an expiry.
  // Changing one alone gives a record the parser refuses, which is how many of the malformed cases
  // are made.
  WorkingCopyInfo info;
  info.draftId = draftText;
  info.projectId = projectText;
  info.branchId = branchText;
  info.sessionId = sessionText;
  info.generation = 2;
  info.dirty = true;
  info.eventCount = 1;
  info.lastSaveFingerprint = fingerprint;
  info.leaseSessionId = sessionText;
  info.fencingToken = tokenText;
  info.leaseExpiresAtMs = 1800000030000;
  DraftFiles files;
  files.candidate = candidateName;
  files.candidateCount = 1;
  files.candidateBytes = 42;
  files.candidateDigest = digestA;
  files.journal = journalName;
  // One journal record for a frame with a one-byte extra: 16 bytes of event id, 4 of length and a
  // 58-byte frame make 78.
  files.journalBytes = 78;
  files.journalDigest = digestB;
  return {info, files};
}

// Written out by hand, so that an error shared by the encoder and the parser cannot hide in a
// round trip. Fields have a fixed order, a tab after the name and `-` for an absent value. The
// event count stands in the journal line between the file name and its byte length, although it is
// a member of `info` and not of `files`.
const std::string smallDraftMeta =
    "VELTO-WORKING-COPY-10\n"
    "project\t0190f5a7-3b2c-7d4e-8f01-000000000002\n"
    "branch\t0190f5a7-3b2c-7d4e-8f01-000000000003\n"
    "base\t-\n"
    "session\t0190f5a7-3b2c-7d4e-8f01-000000000004\n"
    "generation\t2\n"
    "dirty\t1\n"
    "validation\tunvalidated\n"
    "lease-session\t0190f5a7-3b2c-7d4e-8f01-000000000004\n"
    "lease-token\t0190f5a7-3b2c-7d4e-8f01-000000000005\n"
    "lease-expires\t1800000030000\n"
    "candidate\tcandidate-0190f5a7-3b2c-7d4e-8f01-000000000006\t1\t42\t"
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n"
    "history-source-candidate\t-\t0\t0\t-\n"
    "journal\tjournal-0190f5a7-3b2c-7d4e-8f01-000000000007\t1\t78\t"
    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
    "last-save\tcccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc\n"
    "history-revision\t-\n"
    "history-operation\t-\n"
    "history-source-generation\t-\n"
    "history-action-position\t-\n"
    "history-archive-operation\t-\n"
    "draft-action-position\t-\n"
    "fork-revision\t-\n"
    "fork-action-position\t-\n"
    "fork-archive-operation\t-\n";

// A marker line and twenty-three field lines, compared in both directions. The draft id is not
// among them: the caller passes it to the parser, which puts it into the parsed `info`.
TEST(WorkingCopyRecordsTest, MetaRecordOfASmallDraftIsExactlyItsTwentyThreeLines) {
  const auto [info, files] = smallDraft();
  EXPECT_EQ(metaBody(info, files), smallDraftMeta);
  const StoredDraft parsed = parseDraftMeta(smallDraftMeta, draftText);
  EXPECT_EQ(parsed.info, info);
  EXPECT_EQ(parsed.files, files);
}

// Fills the optional cursors that the small draft leaves at `-`. Here a history cursor is accepted
// beside a journalled event because base, fork and draft positions are set with it; the malformed
// cases show the bare history triple refused.
TEST(WorkingCopyRecordsTest, HistoryAndForkCursorsRoundTrip) {
  auto [info, files] = smallDraft();
  info.baseRevision = RevisionId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000a0");
  info.forkRevisionId = "0190f5a7-3b2c-7d4e-8f01-0000000000a1";
  info.forkActionPosition = 4096;
  info.forkOperationId = "0190f5a7-3b2c-7d4e-8f01-0000000000a2";
  // Zero is a real position and must come back as zero, not as the absent value that is written
  // `-`.
  info.draftActionPosition = 0;
  info.historyRevisionId = "0190f5a7-3b2c-7d4e-8f01-0000000000a3";
  info.historyActionPosition = 7;
  info.historyArchiveOperationId = "0190f5a7-3b2c-7d4e-8f01-0000000000a4";
  info.historyOperationId = "0190f5a7-3b2c-7d4e-8f01-0000000000a5";
  // The source generation lies below the draft's own generation, which is 2.
  info.historySourceGeneration = 1;
  // A source candidate needs the history cursor set above; alone it is refused as orphaned.
  files.historySourceCandidate = "candidate-0190f5a7-3b2c-7d4e-8f01-0000000000a6";
  files.historySourceCandidateCount = 3;
  files.historySourceCandidateBytes = 99;
  files.historySourceCandidateDigest = digestA;
  const StoredDraft parsed = parseDraftMeta(metaBody(info, files), draftText);
  EXPECT_EQ(parsed.info, info);
  EXPECT_EQ(parsed.files, files);
}

// `smallDraftMeta` with `from` replaced by `to` (the first occurrence).
std::string edited(std::string_view from, std::string_view to) {
  std::string text = smallDraftMeta;
  // A missing `from` would leave the record valid and the case meaningless. The expectation names
  // the text that was not found, and `replace` at `npos` then throws `std::out_of_range`, so the
  // test cannot go on with an unedited record.
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

TEST(WorkingCopyRecordsTest, MalformedMetaRecordsAreRefusedEachWithItsMessage) {
  // Rebuilt whole because the count to be changed is not unique in the record as a bare number.
  const std::string journalLine = "journal\t" + journalName + "\t1\t78\t" + digestB + "\n";
  // Each entry breaks one rule of an otherwise valid record, so the message shows which check
  // caught it. Numeric limits are passed by one: 4097 events, 20001 changes, 8388609 bytes against
  // 8 MiB, and 18446744073709551616 against the largest 64-bit value. Others break agreement
  // between fields, such as `dirty` 0 beside a candidate of one change, or a lease session without
  // its token. A missing final newline is reported as a marker error, an extra one as trailing
  // content.
  const std::pair<std::string, std::string> cases[] = {
      {edited("dirty\t1\n", "dirty\t1\r\n"), "invalid draft dirty state"},
      {edited("generation\t2\n", "generation\t02\n"), "invalid draft decimal field"},
      {edited("generation\t2\n", "generation\t18446744073709551616\n"), "invalid draft decimal field"},
      {edited("dirty\t1\n", "dirty 1\n"), "invalid working-copy record field: dirty"},
      {edited("base\t-\n", ""), "invalid working-copy record field: base"},
      {smallDraftMeta + "fork-archive-operation\t-\n", "trailing working-copy record content"},
      {smallDraftMeta + "\n", "trailing working-copy record content"},
      {smallDraftMeta.substr(0, smallDraftMeta.size() - 1), "invalid working-copy record marker"},
      {edited("VELTO-WORKING-COPY-10", "VELTO-WORKING-COPY-11"), "invalid working-copy record marker"},
      {edited("validation\tunvalidated", "validation\tvalidated"), "invalid draft validation state"},
      {edited("lease-token\t" + tokenText, "lease-token\t-"), "invalid draft lease record"},
      {edited("lease-expires\t1800000030000", "lease-expires\t0"), "invalid draft lease record"},
      {edited(journalLine, "journal\t" + journalName + "\t4097\t78\t" + digestB + "\n"),
       "invalid draft journal reference"},
      {edited(digestB, std::string(64, 'B')), "invalid draft journal reference"},
      {edited("\t1\t42\t", "\t0\t42\t"), "invalid draft candidate reference"},
      {edited("\t1\t42\t", "\t20001\t42\t"), "invalid draft candidate reference"},
      {edited("\t1\t42\t", "\t1\t8388609\t"), "invalid draft candidate reference"},
      {edited(candidateName, "candidate-x"), "invalid draft candidate reference"},
      {edited("dirty\t1", "dirty\t0"), "invalid draft dirty/change mismatch"},
      {edited("last-save\t" + fingerprint, "last-save\t-"), "inconsistent draft journal metadata"},
      {edited("last-save\t" + fingerprint, "last-save\tC"), "invalid last-save fingerprint"},
      {edited("project\t" + projectText, "project\tnot-a-uuid"),
       "invalid working-copy project, branch or session identity"},
      {edited("base\t-", "base\t0190F5A7-3b2c-7d4e-8f01-000000000009"), "invalid working-copy base revision"},
      {edited("history-revision\t-\nhistory-operation\t-\nhistory-source-generation\t-",
              "history-revision\t0190f5a7-3b2c-7d4e-8f01-0000000000a3\nhistory-operation\t"
              "0190f5a7-3b2c-7d4e-8f01-0000000000a5\nhistory-source-generation\t1"),
       "invalid history navigation generation or journal state"},
      {edited("fork-revision\t-", "fork-revision\t0190f5a7-3b2c-7d4e-8f01-0000000000a1"),
       "invalid archived source of forked draft journal"},
      {edited("draft-action-position\t-", "draft-action-position\t2"),
       "invalid active/suspended draft history cursor"},
      {edited("history-action-position\t-", "history-action-position\t1"),
       "incomplete action-level history cursor in draft meta"},
      {edited("history-operation\t-", "history-operation\t0190f5a7-3b2c-7d4e-8f01-0000000000a5"),
       "incomplete history navigation cursor in draft meta"},
      {edited("history-source-candidate\t-\t0\t0\t-",
              "history-source-candidate\tcandidate-0190f5a7-3b2c-7d4e-8f01-0000000000a6\t1\t9\t" + digestA),
       "orphaned history source candidate reference"},
  };
  for (const auto& [text, message] : cases) {
    // The init-capture gives the lambda an ordinary reference, since not every compiler accepts
    // capturing a structured binding directly.
    const StorageError error = captureStorageError([&, &text = text] { parseDraftMeta(text, draftText); });
    // A stored record that does not parse counts as corruption of the store, not as a bad request
    // by the caller.
    EXPECT_EQ(error.kind(), StorageErrorKind::Corruption) << message;
    EXPECT_EQ(std::string(error.what()), message);
  }
  // A history revision needs a base: the record is otherwise whole.
  auto [info, files] = smallDraft();
  // The journal has to go first, with its count, fingerprint, name, length and digest together.
  // With an event still present the same history triple is refused for its journal state, and the
  // check for a base would not be reached.
  info.eventCount = 0;
  info.lastSaveFingerprint.reset();
  files.journal = "-";
  files.journalBytes = 0;
  files.journalDigest = "-";
  info.historyRevisionId = "0190f5a7-3b2c-7d4e-8f01-0000000000a3";
  info.historyOperationId = "0190f5a7-3b2c-7d4e-8f01-0000000000a5";
  info.historySourceGeneration = 1;
  // Goes through `metaBody`, which writes the inconsistent record without complaint; the
  // consistency rules are applied on parsing.
  EXPECT_EQ(std::string(captureStorageError([&, &files = files, &info = info] {
                          parseDraftMeta(metaBody(info, files), draftText);
                        }).what()),
            "history cursor requires a committed draft base");
}

// One value has one accepted spelling, so a record that parses can be written back byte for byte.
TEST(WorkingCopyRecordsTest, FieldParsersAcceptOnlyCanonicalText) {
  EXPECT_EQ(decimalField("0"), 0u);
  // The largest value has twenty digits, as do both overflowing inputs below, so a check on length
  // alone could not tell them apart.
  EXPECT_EQ(decimalField("18446744073709551615"), UINT64_MAX);
  // Covers the empty string, leading zeros, a sign, a trailing blank, the first value past 64 bits
  // and a larger one.
  for (const char* bad : {"", "00", "007", "-1", "1 ", "18446744073709551616", "99999999999999999999"}) {
    EXPECT_EQ(std::string(captureStorageError([&] { decimalField(bad); }).what()),
              "invalid draft decimal field")
        << bad;
  }
  EXPECT_EQ(unhexBytes("00ff10"), (Bytes{0x00, 0xff, 0x10}));
  // An uppercase digit is refused although it has a clear value; odd length has a message of its
  // own.
  EXPECT_EQ(std::string(captureStorageError([&] { unhexBytes("0A"); }).what()),
            "invalid draft hexadecimal digit");
  EXPECT_EQ(std::string(captureStorageError([&] { unhexBytes("abc"); }).what()),
            "invalid draft model record encoding");
  // `-` stands for no file and passes whatever the prefix; a name must carry the prefix asked for
  // and a lowercase UUID.
  EXPECT_TRUE(fileReference("-", "journal-"));
  EXPECT_TRUE(fileReference(journalName, "journal-"));
  EXPECT_FALSE(fileReference(journalName, "candidate-"));
  EXPECT_FALSE(fileReference("journal-0190F5A7-3b2c-7d4e-8f01-000000000007", "journal-"));
}

Bytes bytesFrom(std::initializer_list<int> values) {
  // Taking `int` lets character literals, small numbers and 0xff stand in one list without
  // narrowing errors; the cast keeps the low eight bits.
  Bytes bytes;
  for (const int value : values) {
    bytes.push_back(static_cast<std::uint8_t>(value));
  }
  return bytes;
}

// The expected file has 62 bytes: a 5-byte header, 16 + 4 + 17 for the put and 16 + 4 for the
// removal. Integers are big-endian.
TEST(WorkingCopyRecordsTest, CandidateFileIsHeaderThenSortedKeyedRecords) {
  // Sixteen different bytes, 1 to 16, would show a key written in the wrong order, which a filled
  // key such as the second cannot.
  ModelKey first{};
  for (int i = 0; i < 16; ++i) {
    first[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 1);
  }
  ModelKey second{};
  second.fill(0x20);
  const std::vector<ModelChange> changes{test::putChange(first, "ab"), test::removeChange(second)};
  Bytes expected = bytesFrom({'V', 'E', 'L', 'C', 1});
  expected.insert(expected.end(), first.begin(), first.end());
  // The length 17 covers the envelope after it: four letters and a 1, the kind 3 in two bytes, the
  // payload length 2 in eight bytes, and the payload `ab`.
  const Bytes record =
      bytesFrom({0, 0, 0, 17, 'V', 'E', 'M', 'D', 1, 0, 3, 0, 0, 0, 0, 0, 0, 0, 2, 'a', 'b'});
  expected.insert(expected.end(), record.begin(), record.end());
  expected.insert(expected.end(), second.begin(), second.end());
  // A removal has this marker in place of a length and no record after it. Length zero is
  // therefore free to be an error, as the empty image below shows.
  const Bytes removal = bytesFrom({0xff, 0xff, 0xff, 0xff});
  expected.insert(expected.end(), removal.begin(), removal.end());
  EXPECT_EQ(encodeCandidate(changes), expected);
  // The file does not hold its number of records; the count comes from the meta record and must
  // match the content exactly.
  EXPECT_EQ(decodeCandidate(expected, 2), changes);

  // 0x20 before 0x01: both records are well formed and only their order is wrong.
  Bytes unsorted = bytesFrom({'V', 'E', 'L', 'C', 1});
  unsorted.insert(unsorted.end(), second.begin(), second.end());
  unsorted.insert(unsorted.end(), removal.begin(), removal.end());
  unsorted.insert(unsorted.end(), first.begin(), first.end());
  unsorted.insert(unsorted.end(), removal.begin(), removal.end());
  // Keys must strictly increase, so an equal neighbour fails the same check as a smaller one.
  Bytes duplicate = bytesFrom({'V', 'E', 'L', 'C', 1});
  for (int i = 0; i < 2; ++i) {
    duplicate.insert(duplicate.end(), first.begin(), first.end());
    duplicate.insert(duplicate.end(), removal.begin(), removal.end());
  }
  // Four zero bytes after the key claim a put with an empty record, which is too short to hold an
  // envelope.
  Bytes emptyImage = bytesFrom({'V', 'E', 'L', 'C', 1});
  emptyImage.insert(emptyImage.end(), first.begin(), first.end());
  emptyImage.insert(emptyImage.end(), 4, 0);
  // The cut at 30 bytes leaves header, key and length (5 + 16 + 4 = 25) and 5 of the 17 record
  // bytes. The other cut takes one byte from the removal marker. With the whole file, a count of 1
  // leaves content over and a count of 3 runs off the end.
  const std::tuple<Bytes, std::uint64_t, std::string> cases[] = {
      {bytesFrom({'V', 'E', 'L', 'C'}), 0, "invalid draft candidate file header"},
      {bytesFrom({'V', 'E', 'L', 'C', 2}), 0, "invalid draft candidate file header"},
      {Bytes(expected.begin(), expected.end() - 1), 2, "truncated draft candidate record"},
      {Bytes(expected.begin(), expected.begin() + 30), 1, "truncated draft candidate record"},
      {expected, 1, "trailing draft candidate content"},
      {expected, 3, "truncated draft candidate record"},
      {unsorted, 2, "unsorted or duplicate draft changes"},
      {duplicate, 2, "unsorted or duplicate draft changes"},
      {emptyImage, 1, "invalid native model record envelope"},
  };
  for (const auto& [bytes, count, message] : cases) {
    const StorageError error =
        captureStorageError([&, &bytes = bytes, &count = count] { decodeCandidate(bytes, count); });
    EXPECT_EQ(error.kind(), StorageErrorKind::Corruption) << message;
    EXPECT_EQ(std::string(error.what()), message);
  }
}

// The frame is 9 bytes of header, the payload and a 32-byte SHA-256 of the payload. With one extra
// byte the payload is 16 + 1 = 17 bytes and the frame 58.
TEST(WorkingCopyRecordsTest, EditFramesAreCheckedForShapeLengthDigestAndId) {
  const UuidV7 id = *UuidV7::parse(eventText);
  const Bytes frame = test::editFrame(id, "x");
  ASSERT_EQ(frame.size(), 58u);
  EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 9), bytesFrom({'V', 'E', 'L', 'E', 1, 0, 0, 0, 17}));
  // The event's id is read out of the payload, and the frame is kept unchanged because journal and
  // fingerprint are computed from its exact bytes.
  const WorkingCopyEvent event = verifiedEditEvent(frame);
  EXPECT_EQ(event.eventId, eventText);
  EXPECT_EQ(event.frame, frame);

  // Alters a copy, so the cases stay independent of each other.
  const auto changed = [&](std::size_t at, std::uint8_t value) {
    Bytes copy = frame;
    copy[at] = value;
    return copy;
  };
  // Puts version 4 in the high half of byte 6. `editFrame` computes a matching digest for it,
  // which leaves the UUID version as the only thing to refuse.
  UuidV7 version4 = id;
  version4.bytes[6] = 0x41;
  // The shortest possible frame has 57 bytes, 9 + 16 + 32, so 56 fails on shape. A length of 15 is
  // too small for an id, and 18 disagrees with the frame's size. The payload takes bytes 9 to 25,
  // so offsets 26 and 30 both lie in the stored digest.
  const std::pair<Bytes, std::string> cases[] = {
      {Bytes(frame.begin(), frame.begin() + 56), "invalid edit event frame"},
      {changed(0, 'W'), "invalid edit event frame"},
      {changed(4, 2), "invalid edit event frame"},
      {changed(8, 15), "invalid edit event length"},
      {changed(8, 18), "invalid edit event length"},
      {changed(30, static_cast<std::uint8_t>(frame[30] ^ 0x01)), "edit event digest mismatch"},
      {changed(9 + 17, static_cast<std::uint8_t>(frame[9 + 17] ^ 0x80)), "edit event digest mismatch"},
      {test::editFrame(version4, "x"), "invalid edit event UUIDv7"},
  };
  for (const auto& [bytes, message] : cases) {
    const ProjectError error = test::captureProjectError([&, &bytes = bytes] { verifiedEditEvent(bytes); });
    // Frames come from the caller, hence a `ProjectError` of kind `Invalid`, where a damaged
    // stored record gives `Corruption`.
    EXPECT_EQ(error.kind(), ProjectErrorKind::Invalid) << message;
    EXPECT_EQ(std::string(error.what()), message);
  }
}

// The bytes appended to the journal and the digest chained over it are different things: a record
// repeats the id and length before the frame, while the chain takes the frame alone.
TEST(WorkingCopyRecordsTest, JournalRecordsAndChainFollowTheFrames) {
  const WorkingCopyEvent first = verifiedEditEvent(test::editFrame(*UuidV7::parse(eventText), "x"));
  const WorkingCopyEvent second = verifiedEditEvent(test::freshFrame("second"));
  StoredDraft stored;
  // With events but no changes, `prepareDraftUpdate` fills `journalAppend` and leaves
  // `candidateBytes` empty, so there is no new candidate to write.
  DraftUpdate update;
  update.events = {first};
  prepareDraftUpdate(stored, update);
  const UuidV7 eventId = *UuidV7::parse(eventText);
  Bytes expected(eventId.bytes.begin(), eventId.bytes.end());
  // The frame's size, 58, as a big-endian 32-bit number; it counts neither itself nor the id.
  const Bytes length = bytesFrom({0, 0, 0, 58});
  expected.insert(expected.end(), length.begin(), length.end());
  expected.insert(expected.end(), first.frame.begin(), first.frame.end());
  EXPECT_EQ(update.journalAppend, expected);
  EXPECT_TRUE(update.candidateBytes.empty());

  // One link is the SHA-256 of the previous digest followed by the frame. The first link takes 32
  // zero bytes as its previous digest.
  Bytes seeded(32, 0);
  seeded.insert(seeded.end(), first.frame.begin(), first.frame.end());
  const Digest one = sha256(seeded);
  EXPECT_EQ(chainJournal(Digest{}, {first}), one);
  // Continuing from a stored head gives the chain over the whole journal; order matters.
  EXPECT_EQ(chainJournal(one, {second}), chainJournal(Digest{}, {first, second}));
  EXPECT_NE(chainJournal(Digest{}, {first, second}), chainJournal(Digest{}, {second, first}));
}

TEST(WorkingCopyRecordsTest, PreparedUpdatesStayWithinTheFileLimits) {
  StoredDraft stored;
  stored.files.journal = journalName;
  // Leaves room for 100 bytes. The file itself need not exist, as the check adds the recorded
  // length to that of the new records.
  stored.files.journalBytes = maxDraftFileBytes - 100;
  DraftUpdate update;
  update.events = {verifiedEditEvent(test::freshFrame(std::string(40, 'e')))};  // 20 + 41 + 56 bytes
  const StorageError full = captureStorageError([&] { prepareDraftUpdate(stored, update); });
  EXPECT_EQ(full.kind(), StorageErrorKind::LimitExceeded);
  EXPECT_EQ(std::string(full.what()), "draft event journal exceeds the 8 MiB storage limit");
  // A reset journal starts again from nothing, so the recorded length no longer counts and the
  // same 117 bytes fit.
  update.resetJournal = true;
  EXPECT_NO_THROW(prepareDraftUpdate(stored, update));

  // The payload alone fills the limit; file header, key, length and envelope add 40 bytes and take
  // it over.
  DraftUpdate big;
  big.changes =
      std::vector<ModelChange>{test::putChange(test::byteKey(1), std::string(maxDraftFileBytes, 'p'))};
  const StorageError tooBig = captureStorageError([&] { prepareDraftUpdate(stored, big); });
  EXPECT_EQ(tooBig.kind(), StorageErrorKind::LimitExceeded);
  EXPECT_EQ(std::string(tooBig.what()), "draft candidate exceeds the 8 MiB storage limit");

  // By this point ids should have come from `verifiedEditEvent`, so a malformed one is an internal
  // error and not an invalid request.
  DraftUpdate badId;
  badId.events = {WorkingCopyEvent{"not-a-uuid", test::freshFrame()}};
  EXPECT_EQ(captureStorageError([&] { prepareDraftUpdate(stored, badId); }).kind(),
            StorageErrorKind::Internal);
}

// The hashed stream is the number of changes, each change in key order, the number of events, and
// each frame in the order given. Counts and lengths are 64-bit big-endian.
TEST(WorkingCopyRecordsTest, FingerprintIsOverSortedChangesAndOrderedEvents) {
  // No changes and no events: two zero counts.
  EXPECT_EQ(saveBatchFingerprint({}, {}), toHex(sha256(Bytes(16, 0))));
  const ModelChange a = test::putChange(test::byteKey(1), "a");
  const ModelChange b = test::removeChange(test::byteKey(2));
  const WorkingCopyEvent e1 = verifiedEditEvent(test::freshFrame("1"));
  const WorkingCopyEvent e2 = verifiedEditEvent(test::freshFrame("2"));
  // Order among changes carries no meaning, so a repeated request may list them differently and
  // still be recognised. Edit events are a sequence, and swapping them makes another batch.
  EXPECT_EQ(saveBatchFingerprint({a, b}, {e1, e2}), saveBatchFingerprint({b, a}, {e1, e2}));
  EXPECT_NE(saveBatchFingerprint({a, b}, {e1, e2}), saveBatchFingerprint({a, b}, {e2, e1}));
  // A removal: its key and a zero length.
  Bytes stream = bytesFrom({0, 0, 0, 0, 0, 0, 0, 1});
  stream.insert(stream.end(), b.key.begin(), b.key.end());
  // Sixteen zeros are two fields: the removal's image length and the number of events.
  stream.insert(stream.end(), 16, 0);
  EXPECT_EQ(saveBatchFingerprint({b}, {}), toHex(sha256(stream)));
  EXPECT_PROJECT_ERROR(saveBatchFingerprint({a, a}, {}), ProjectErrorKind::Invalid,
                       "duplicate key in event save");
  // The equal keys are not neighbours in the input, so comparing adjacent entries before sorting
  // would miss them.
  EXPECT_PROJECT_ERROR(saveBatchFingerprint({b, a, b}, {}), ProjectErrorKind::Invalid,
                       "duplicate key in event save");
  // A batch of several hundred KiB, out of order, against the stream written out whole: each
  // put is its key, its image's length and its image.
  std::vector<ModelChange> large;
  // Keys run down from 9 to 1 and those divisible by 3 are removals. The six puts carry 446,919
  // payload bytes in all, each with its own size and letter, so swapped or cut images change the
  // hash.
  for (int i = 9; i >= 1; --i) {
    large.push_back(i % 3 == 0 ? test::removeChange(test::byteKey(static_cast<std::uint8_t>(i)))
                               : test::putChange(test::byteKey(static_cast<std::uint8_t>(i)),
                                                 std::string(70'000 + 997 * i, static_cast<char>('a' + i))));
  }
  Bytes whole;
  const auto putCount = [&whole](std::uint64_t count) {
    Bytes field(8);
    putBigEndian64(field.data(), count);
    whole.insert(whole.end(), field.begin(), field.end());
  };
  putCount(9);
  for (int i = 1; i <= 9; ++i) {
    // Undoes the descending order: key 1 is at index 8 and key 9 at index 0.
    const ModelChange& change = large[static_cast<std::size_t>(9 - i)];
    whole.insert(whole.end(), change.key.begin(), change.key.end());
    // An absent record gives an empty image, so a removal and a put go through the same three
    // steps.
    const Bytes image = change.record ? encodeModelRecord(*change.record) : Bytes{};
    putCount(image.size());
    whole.insert(whole.end(), image.begin(), image.end());
  }
  // The event part starts with its own count even when it follows directly on an image; without it
  // the border between the parts would be ambiguous.
  putCount(2);
  for (const WorkingCopyEvent* event : {&e1, &e2}) {
    putCount(event->frame.size());
    whole.insert(whole.end(), event->frame.begin(), event->frame.end());
  }
  EXPECT_EQ(saveBatchFingerprint(large, {e1, e2}), toHex(sha256(whole)));
}

// The result is sorted by key whatever the order of the batch, as the candidate file requires.
TEST(WorkingCopyRecordsTest, MergedCandidateKeepsTheLastChangeOfEachKey) {
  const ModelKey k1 = test::byteKey(1);
  const ModelKey k2 = test::byteKey(2);
  const ModelKey k3 = test::byteKey(3);
  EXPECT_TRUE(mergedCandidate({}, {}).empty());
  const std::vector<ModelChange> candidate{test::putChange(k1, "one"), test::removeChange(k3)};
  // The batch touches key 1 twice and the later put wins. Key 3 turns from a removal into a put.
  // The removal of key 2 is kept although the candidate had no entry for it, because a candidate
  // records changes and not just present records.
  const std::vector<ModelChange> merged =
      mergedCandidate(candidate, {test::putChange(k3, "back"), test::removeChange(k2),
                                  test::putChange(k1, "x"), test::putChange(k1, "last")});
  EXPECT_EQ(merged, (std::vector<ModelChange>{test::putChange(k1, "last"), test::removeChange(k2),
                                              test::putChange(k3, "back")}));

  std::vector<ModelChange> full;
  for (std::uint32_t i = 0; i < maxDraftChanges; ++i) {
    // High and low byte of `i` go into the first and last key byte, which gives 20000 different
    // keys in ascending order.
    full.push_back(
        test::removeChange(test::byteKey(static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i))));
  }
  // The limit applies to the merged result, not to the sum of both inputs: replacing a key of a
  // full candidate leaves its size as it was.
  EXPECT_EQ(mergedCandidate(full, {test::putChange(full[5].key, "again")}).size(), maxDraftChanges);
  // The first key byte of the full set ends at 78 (19999 >> 8), so a key starting with 0xff is
  // certain to be new.
  const StorageError error = captureStorageError(
      [&] { mergedCandidate(full, {test::putChange(test::byteKey(0xff, 0xff), "new")}); });
  EXPECT_EQ(error.kind(), StorageErrorKind::LimitExceeded);
  EXPECT_EQ(std::string(error.what()), "draft candidate has too many changes");
}

}  // namespace
}  // namespace velto::zofta
