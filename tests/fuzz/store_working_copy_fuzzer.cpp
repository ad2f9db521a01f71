// Feeds arbitrary bytes to the draft readers: the first byte picks the meta record reader or the
// candidate decoder (whose record count is the next two bytes). Nothing may crash; every refusal
// is a corruption; an accepted meta record writes back to exactly its text, and an accepted
// candidate encodes to a file that decodes to the same changes.

#include "working_copy_files.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velto::zofta;
  using namespace velto::zofta::working_copy;
  if (size == 0) {
    return 0;
  }
  if (data[0] % 2 == 0) {
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (text.size() > maxDraftMetaBytes) {
      return 0;
    }
    StoredDraft draft;
    try {
      draft = parseDraftMeta(text, "0190f5a7-3b2c-7d4e-8f01-000000000001");
    } catch (const StorageError& error) {
      check(error.kind() == StorageErrorKind::Corruption);
      return 0;
    }
    check(metaBody(draft.info, draft.files) == text);
    return 0;
  }
  if (size < 3) {
    return 0;
  }
  const std::uint64_t count = std::uint64_t{data[1]} << 8 | data[2];
  const Bytes bytes(data + 3, data + size);
  std::vector<ModelChange> changes;
  try {
    changes = decodeCandidate(bytes, count);
  } catch (const StorageError& error) {
    check(error.kind() == StorageErrorKind::Corruption);
    return 0;
  }
  check(changes.size() == count);
  const std::vector<ModelChange> again = decodeCandidate(encodeCandidate(changes), count);
  check(again.size() == changes.size());
  for (std::size_t i = 0; i < again.size(); ++i) {
    check(again[i].key == changes[i].key && again[i].record.has_value() == changes[i].record.has_value());
  }
  return 0;
}
