// Feeds arbitrary bytes to the model record decoder. Nothing may crash; what decodes must
// encode again, and the canonical encoding must decode to the same record with its references
// sorted and unique.

#include <velto/store/model_record.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velto::zofta;
  const Bytes bytes(data, data + size);
  ModelRecord record;
  try {
    record = decodeModelRecord(bytes);
  } catch (const StorageError& error) {
    check(error.kind() == StorageErrorKind::Corruption);
    return 0;
  }
  const Bytes canonical = encodeModelRecord(record);
  ModelRecord sorted = record;
  std::sort(sorted.references.begin(), sorted.references.end());
  sorted.references.erase(std::unique(sorted.references.begin(), sorted.references.end()),
                          sorted.references.end());
  check(decodeModelRecord(canonical) == sorted);
  check((canonical == bytes) == (sorted.references == record.references));
  return 0;
}
