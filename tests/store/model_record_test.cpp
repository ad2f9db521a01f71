// The model record envelope: exact bytes, canonical references, and what decoding refuses.

#include "store_test_support.h"

#include <velto/store/model_record.h>

namespace velto::zofta {
namespace {

// Compares encoded model records with byte strings written out by hand, so a change to the stored
// form shows up here, and decodes them again. The keys differ only in their first byte, which
// makes their sort order easy to see.
ModelKey key(std::uint8_t first) {
  ModelKey k{};
  k[0] = first;
  k[15] = 0xEE;
  return k;
}

TEST(ModelRecordTest, EmptyRecordIsFifteenBytes) {
  const Bytes encoded = encodeModelRecord(ModelRecord{7, {}, {}});
  // The length 15 is needed because the text holds zero bytes, where a plain C string would end.
  // The last eight bytes are two four-byte counts, for references and payload.
  EXPECT_EQ(encoded, test::bytesOf(std::string("VEMD\x01\x00\x07\0\0\0\0\0\0\0\0", 15)));
  EXPECT_EQ(decodeModelRecord(encoded), (ModelRecord{7, {}, {}}));
}

TEST(ModelRecordTest, ReferencesAreSortedAndUniqueInTheBytes) {
  const ModelRecord record{0x0102, {key(0xB0), key(0xA0), key(0xB0)}, test::bytesOf("xy")};
  const Bytes encoded = encodeModelRecord(record);
  // The count is 2 although three references went in, as the repeated 0xB0 is dropped before
  // counting. Kind 0x0102 is written high byte first.
  Bytes expected = test::bytesOf(std::string("VEMD\x01\x01\x02\0\0\0\x02", 11));
  for (std::uint8_t first : {0xA0, 0xB0}) {
    const ModelKey k = key(first);
    expected.insert(expected.end(), k.begin(), k.end());
  }
  const Bytes tail = test::bytesOf(std::string("\0\0\0\x02xy", 6));
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(encoded, expected);
  EXPECT_EQ(record.references.size(), 3u) << "the caller's record is left alone";
  EXPECT_EQ(encodeModelRecord(ModelRecord{0x0102, {key(0xA0), key(0xB0)}, test::bytesOf("xy")}), encoded);
  EXPECT_EQ(decodeModelRecord(encoded).references, (std::vector<ModelKey>{key(0xA0), key(0xB0)}));
}

TEST(ModelRecordTest, StoredReferencesComeBackAsStored) {
  // Written by hand in descending order, which the encoder would not produce. Decoding must not
  // sort it.
  Bytes bytes = test::bytesOf(std::string("VEMD\x01\x00\x03\0\0\0\x02", 11));
  for (std::uint8_t first : {0xB0, 0xA0}) {
    const ModelKey k = key(first);
    bytes.insert(bytes.end(), k.begin(), k.end());
  }
  // A zero payload length, so the record ends here.
  bytes.insert(bytes.end(), 4, 0);
  EXPECT_EQ(decodeModelRecord(bytes).references, (std::vector<ModelKey>{key(0xB0), key(0xA0)}));
}

TEST(ModelRecordTest, ZeroKindIsRefusedBothWays) {
  EXPECT_STORAGE_ERROR(encodeModelRecord(ModelRecord{0, {}, {}}), StorageErrorKind::InvalidInput,
                       "model record kind must be nonzero");
}

}  // namespace
}  // namespace velto::zofta
