// Feeds arbitrary bytes to the revision record decoder. Nothing may crash; every failure is a
// corruption; a record that decodes encodes to exactly the bytes it came from.

#include <velto/store/revision_record.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velto::zofta;
  const Bytes bytes(data, data + size);
  RevisionRecord record;
  try {
    record = decodeRevisionRecord(bytes);
  } catch (const StorageError& error) {
    if (error.kind() != StorageErrorKind::Corruption) {
      std::abort();
    }
    return 0;
  }
  if (encodeRevisionRecord(record) != bytes) {
    std::abort();
  }
  return 0;
}
