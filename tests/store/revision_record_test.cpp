// Revision records: the documented bytes, round trips of every shape, the rules refused when
// encoding, and the UTF-8 rules shared by author names, commit messages and branch labels.
// Malformed stored records are in the bad-input table.

#include "store_test_support.h"

#include <velto/store/branch_metadata.h>
#include <velto/store/revision_record.h>

#include <functional>
#include <limits>
#include <set>

namespace velto::zofta {
namespace {

using test::sampleRevision;

// Reads two digits per byte: "5403" becomes 0x54, 0x03. Testing `i + 1` against the size keeps an
// empty string from wrapping around and leaves out an unpaired last digit. A pair that does not
// start with a number makes `std::stoi` throw.
Bytes hexBytes(std::string_view hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

// Different fill bytes give digests that are easy to tell apart, and any non-zero byte avoids the
// all-zero digest that parents may not have.
Digest filled(std::uint8_t byte) {
  Digest digest;
  digest.fill(byte);
  return digest;
}

// `last` completes the final group, so 'a' gives an id ending in 10a. It must be a hex digit,
// because the parse result is dereferenced without a check.
RevisionId revisionId(char last) {
  return *RevisionId::parse(std::string("0190f5a7-3b2c-7d4e-8f01-00000000010") + last);
}

// A valid record that uses the optional parts: a references root, two distinct parents with
// non-zero hashes, and texts with a multi-byte letter, a tab and a newline. The refusal cases each
// start from it and break something, so it must itself stay valid.
RevisionRecord mergeRevision() {
  RevisionRecord record = sampleRevision();
  record.modelIndexed = true;
  record.referencesRoot = filled(0x22);
  record.parents = {{revisionId('a'), filled(0x33)}, {revisionId('b'), filled(0x44)}};
  record.commit.authorName = "Zo\xc3\xab";
  record.commit.message = "merge\tof two\nbranches";
  // Negative times are legal and must survive the signed round trip; only zero is refused as a
  // missing time.
  record.committedAtMs = -2;
  return record;
}

TEST(RevisionRecordTest, EncodesTheDocumentedBytes) {
  // The time's eight bytes all differ, so a wrong byte order would show. The name is preceded by a
  // two-byte length and the message by a four-byte one, both big-endian.
  const std::string hex = std::string("5403") +                 // tag, version
                          "0190f5a73b2c7d4e8f01000000000001" +  // id
                          "0190f5a73b2c7d4e8f01000000000002" +  // project
                          std::string(64, '1') +                // root
                          std::string(64, '0') +                // references root
                          "00" + "00" +                         // raw, no parents
                          "0102030405060708" +                  // time
                          "0190f5a73b2c7d4e8f01000000000003" +  // author
                          "0001" + "41" + "00000001" + "6d";    // "A", "m"
  const Bytes golden = hexBytes(hex);
  ASSERT_EQ(golden.size(), 132u);
  EXPECT_EQ(encodeRevisionRecord(sampleRevision()), golden);
  EXPECT_EQ(decodeRevisionRecord(golden), sampleRevision());
  // The record hash is plain SHA-256 over the complete encoding, tag and version included, so any
  // change to the layout changes every record hash.
  EXPECT_EQ(hashRevisionRecord(sampleRevision()), sha256(golden));
}

TEST(RevisionRecordTest, RoundTripsEveryShape) {
  RevisionRecord oneParent = sampleRevision();
  oneParent.parents = {{revisionId('a'), filled(0x33)}};
  RevisionRecord twoParentsShortTexts = mergeRevision();
  twoParentsShortTexts.commit.authorName = "A";
  twoParentsShortTexts.commit.message = "m";
  RevisionRecord longestTexts = mergeRevision();
  // 198 letters plus one two-byte letter make exactly 200 bytes, the longest name allowed. The
  // limit counts bytes, not characters. The message below likewise reaches its limit, 65535 + 1 =
  // 65536.
  longestTexts.commit.authorName = std::string(198, 'n') + "\xc3\xab";
  longestTexts.commit.message = std::string(65535, '\n') + "x";
  // An indexed record may have an all-zero references root; the reverse, a raw record with
  // references, is refused.
  RevisionRecord modelWithoutReferences = sampleRevision();
  modelWithoutReferences.modelIndexed = true;
  RevisionRecord earliestTime = sampleRevision();
  earliestTime.committedAtMs = std::numeric_limits<std::int64_t>::min();

  // Sizes follow 130 fixed bytes, plus 48 per parent (16 for the id, 32 for the hash), plus both
  // texts. The merge record has 130 + 96 + 4 + 21 = 251, as its four-character-wide name "Zoë"
  // takes 4 bytes.
  const std::vector<std::pair<RevisionRecord, std::size_t>> cases = {
      {sampleRevision(), 132},
      {oneParent, 180},
      {twoParentsShortTexts, 228},
      {mergeRevision(), 251},
      {longestTexts, 130 + 96 + 200 + 65536},
      {modelWithoutReferences, 132},
      {earliestTime, 132},
  };
  std::set<Digest> hashes;
  for (const auto& [record, size] : cases) {
    const Bytes bytes = encodeRevisionRecord(record);
    EXPECT_EQ(bytes.size(), size);
    const RevisionRecord decoded = decodeRevisionRecord(bytes);
    EXPECT_EQ(decoded, record);
    // Encoding the decoded record again must give the same bytes, since the hash is taken over
    // them.
    EXPECT_EQ(encodeRevisionRecord(decoded), bytes);
    hashes.insert(hashRevisionRecord(decoded));
  }
  // Several cases have the same size and differ from the sample in a single field, such as the
  // indexed flag or the time. Distinct hashes show that each such field reaches the encoding.
  EXPECT_EQ(hashes.size(), cases.size());
}

TEST(RevisionRecordTest, EncodingRefusesEachBrokenRuleInOrder) {
  UuidV7 notV7 = *UuidV7::parse("0190f5a7-3b2c-7d4e-8f01-000000000009");
  // The high half of byte 6 holds the UUID version. It is overwritten after parsing, turning 0x7d
  // into 0x4d, so the id types carry a value the encoder itself has to refuse.
  notV7.bytes[6] = 0x4d;  // version 4
  const std::string nameRule = "commit author name must be 1..200 bytes of UTF-8 without control characters";
  const std::string messageRule =
      "commit message must be 1..65536 bytes of UTF-8; tab and newline are the only allowed control "
      "characters";
  struct Case {
    const char* name;
    std::function<void(RevisionRecord&)> change;
    std::string message;
    // True when the rule concerns the commit metadata alone, so that `validateCommitMetadata` must
    // refuse it too with the same message.
    bool commitRule;
  };
  const std::vector<Case> cases = {
      {"revision id of version 4", [&](auto& r) { r.id.value = notV7; }, "invalid revision or project UUIDv7",
       false},
      {"project id of version 4", [&](auto& r) { r.project.value = notV7; },
       "invalid revision or project UUIDv7", false},
      {"three parents",
       [](auto& r) {
         // The added parent has its own id and a non-zero hash, so the count is the only rule
         // broken.
         r.parents.push_back({revisionId('c'), filled(0x55)});
       },
       "revision has too many parents", false},
      {"raw with references", [](auto& r) { r.modelIndexed = false; },
       "raw revision cannot contain model references", false},
      {"parent of version 4", [&](auto& r) { r.parents[1].id.value = notV7; }, "invalid parent UUIDv7",
       false},
      {"parent is the revision", [](auto& r) { r.parents[0].id = r.id; }, "revision is its own parent",
       false},
      {"own parent with zero hash wins",
       [](auto& r) {
         // Breaks two rules at once to pin their order: the self-reference is reported ahead of
         // the zero hash.
         r.parents[0].id = r.id;
         r.parents[0].recordHash = {};
       },
       "revision is its own parent", false},
      {"duplicate parent", [](auto& r) { r.parents[1].id = r.parents[0].id; }, "duplicate revision parent",
       false},
      {"zero parent hash", [](auto& r) { r.parents[1].recordHash = {}; }, "zero parent revision digest",
       false},
      {"author of version 4", [&](auto& r) { r.commit.authorId = notV7; },
       "commit author ID must be a UUIDv7", true},
      {"empty author name", [](auto& r) { r.commit.authorName.clear(); }, nameRule, true},
      {"author name of 201 bytes", [](auto& r) { r.commit.authorName = std::string(201, 'n'); }, nameRule,
       true},
      {"author name with tab", [](auto& r) { r.commit.authorName = "a\tb"; }, nameRule, true},
      {"author name with U+0085", [](auto& r) { r.commit.authorName = "a\xc2\x85"; }, nameRule, true},
      {"empty message", [](auto& r) { r.commit.message.clear(); }, messageRule, true},
      {"message of 65537 bytes", [](auto& r) { r.commit.message = std::string(65537, 'm'); }, messageRule,
       true},
      {"message with carriage return", [](auto& r) { r.commit.message = "a\r\nb"; }, messageRule, true},
      {"message with DEL", [](auto& r) { r.commit.message = "a\x7f"; }, messageRule, true},
      {"message with U+0085", [](auto& r) { r.commit.message = "a\xc2\x85"; }, messageRule, true},
      {"zero time", [](auto& r) { r.committedAtMs = 0; }, "revision has no commit time", false},
      {"bad author before bad message",
       [](auto& r) {
         r.commit.authorName.clear();
         r.commit.message.clear();
       },
       nameRule, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so one case's damage cannot cause the next one's error.
    RevisionRecord record = mergeRevision();
    c.change(record);
    EXPECT_STORAGE_ERROR(encodeRevisionRecord(record), StorageErrorKind::InvalidInput, c.message);
    // Hashing must refuse the same records with the same message, so no hash can be obtained for a
    // record that cannot be encoded.
    EXPECT_STORAGE_ERROR(hashRevisionRecord(record), StorageErrorKind::InvalidInput, c.message);
    if (c.commitRule) {
      EXPECT_STORAGE_ERROR(validateCommitMetadata(record.commit), StorageErrorKind::InvalidInput, c.message);
    } else {
      // The commit part is still valid in these cases; the fault lies in ids, parents, roots or
      // the time, which this function is not given.
      EXPECT_NO_THROW(validateCommitMetadata(record.commit));
    }
  }
}

TEST(RevisionRecordTest, Utf8RulesOfNamesMessagesAndLabels) {
  struct Case {
    // A `std::string` rather than a C string, because one case holds a NUL byte. That case passes
    // its length, 3; without it the text would end at "a" and count as valid.
    std::string text;
    bool name;
    bool message;
    bool label;
  };
  // Many cases sit on either side of a limit: U+009F is the last C1 control and U+00A0 the first
  // character after it; U+D7FF is followed by the surrogates; F4 8F BF BF is the highest code
  // point, while F4 90 80 80 would be U+110000.
  const std::vector<Case> cases = {
      {"plain text", true, true, true},
      {"a\tb", false, true, false},
      {"a\nb", false, true, false},
      {"a\rb", false, false, false},
      {"a\x7f", false, false, false},
      {std::string("a\0b", 3), false, false, false},
      {"a#b", true, true, false},
      {"\xc2\x85", false, false, true},  // C1 control: a label may hold it
      {"\xc2\x9f", false, false, true},
      {"\xc2\xa0", true, true, true},          // no-break space
      {"\xed\x9f\xbf", true, true, true},      // U+D7FF
      {"\xf0\x9f\x98\x80", true, true, true},  // U+1F600
      {"\xf4\x8f\xbf\xbf", true, true, true},  // U+10FFFF
      {"\xe0\x80\x80", false, false, false},   // overlong
      {"\xed\xa0\x80", false, false, false},   // surrogate
      {"\xf0\x80\x80\x80", false, false, false},
      {"\xf4\x90\x80\x80", false, false, false},  // above U+10FFFF
      {"\xc0\x80", false, false, false},
      {"\xf5\x80\x80\x80", false, false, false},
      {"\x80", false, false, false},
      {"a\xe2\x82", false, false, false},     // cut short
      {"\xe2\x28\xa1", false, false, false},  // bad continuation
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(validUtf8(c.text, false), c.name);
    // The flag admits tab and newline and nothing more: those are the only two cases where the
    // name and message columns differ.
    EXPECT_EQ(validUtf8(c.text, true), c.message);
    // Labels follow a rule of their own, neither stricter nor looser throughout: they refuse '#',
    // which names and messages accept, but accept C1 controls, which those refuse. Malformed UTF-8
    // fails all three.
    EXPECT_EQ(detail::validBranchLabel(c.text), c.label);
  }
}

}  // namespace
}  // namespace velto::zofta
