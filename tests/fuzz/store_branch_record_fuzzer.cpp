// Feeds arbitrary text to the branch record reader. Nothing may crash; every failure is a
// corruption; a record that reads is written again as a record that reads back with the same
// name, HEAD and metadata.

#include "branch_records.h"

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
  static const BranchId fileId = *BranchId::parse("0190f5a7-3b2c-7d4e-8f01-23456789abcd");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::set<std::string> names;
  StoredBranch branch;
  try {
    branch = parseStoredBranch(fileId, text, names);
  } catch (const StorageError& error) {
    check(error.kind() == StorageErrorKind::Corruption);
    return 0;
  }
  check(names.count(branch.name) == 1);
  check(branch.revision.has_value() == !isZero(branch.recordHash));
  const std::string written = encodeStoredBranch(branch);
  check(written.size() >= 21 && written.size() <= 4096);
  std::set<std::string> again;
  const StoredBranch reread = parseStoredBranch(fileId, written, again);
  check(reread.name == branch.name && reread.revision == branch.revision &&
        reread.recordHash == branch.recordHash && reread.metadata == branch.metadata);
  return 0;
}
