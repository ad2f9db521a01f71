/*
 * Converts a bundle header to and from its bytes, and gives each import status its text name. The
 * eighth byte of the magic, '1' to '4', holds the two form flags, and those flags fix the header's
 * size. A reader calls decodeForm first, then headerBytes to learn how much to read, then
 * decodeHeader, which takes the flags again and checks nothing itself.
 */
#include "revision_bundle_format.h"

#include "store_io.h"

#include <velto/store/revision_bundle.h>

#include <cstring>

namespace velto::zofta {

std::string_view bundleImportStatusName(BundleImportStatus status) {
  switch (status) {
    case BundleImportStatus::created:
      return "created";
    case BundleImportStatus::fastForward:
      return "fast_forward";
    case BundleImportStatus::upToDate:
      return "up_to_date";
  }
  return "up_to_date";
}

namespace bundle {
namespace {

// Only seven characters are written and compared; the form digit takes the place of the
// terminating zero.
constexpr char magicBase[] = "VELREV2";

void putUuid(Bytes& out, std::uint64_t offset, const UuidV7& id) {
  std::memcpy(out.data() + offset, id.bytes.data(), 16);
}

UuidV7 getUuid(const std::uint8_t* in) {
  UuidV7 id;
  std::memcpy(id.bytes.data(), in, 16);
  return id;
}

}  // namespace

std::uint64_t headerBytes(bool incremental, bool fork) {
  return 96 + (incremental ? 48 : 0) + (fork ? 32 : 0);
}

Bytes encodeHeader(const Header& header) {
  const std::uint64_t size = headerBytes(header.incremental, header.fork);
  Bytes out(size, 0);
  std::memcpy(out.data(), magicBase, 7);
  // One bit for each flag, added to '1': plain is '1', incremental '2', fork '3', both '4'.
  out[7] = static_cast<std::uint8_t>('1' + (header.incremental ? 1 : 0) + (header.fork ? 2 : 0));
  putUuid(out, 8, header.project);
  putUuid(out, 24, header.branch);
  putUuid(out, 40, header.head);
  std::memcpy(out.data() + 56, header.tip.data(), 32);
  putBigEndian64(out.data() + 88, header.count);
  if (header.incremental) {
    putUuid(out, 96, header.base);
    std::memcpy(out.data() + 112, header.baseDigest.data(), 32);
  }
  if (header.fork) {
    // Counted from the end, as the incremental fields may or may not come before: offset 96
    // without them, 144 with them.
    putUuid(out, size - 32, header.origin);
    putUuid(out, size - 16, header.forkRevision);
  }
  return out;
}

void decodeForm(const std::uint8_t* magic, bool& incremental, bool& fork) {
  require(StorageErrorKind::InvalidInput,
          std::memcmp(magic, magicBase, 7) == 0 && magic[7] >= '1' && magic[7] <= '4',
          "unsupported UUIDv7 revision replication format");
  // '4' gives 3, so both flags are set.
  const int form = magic[7] - '1';
  incremental = (form & 1) != 0;
  fork = (form & 2) != 0;
}

Header decodeHeader(const std::uint8_t* bytes, bool incremental, bool fork) {
  Header header;
  header.incremental = incremental;
  header.fork = fork;
  const std::uint64_t size = headerBytes(incremental, fork);
  header.project = getUuid(bytes + 8);
  header.branch = getUuid(bytes + 24);
  header.head = getUuid(bytes + 40);
  std::memcpy(header.tip.data(), bytes + 56, 32);
  header.count = getBigEndian64(bytes + 88);
  if (incremental) {
    header.base = getUuid(bytes + 96);
    std::memcpy(header.baseDigest.data(), bytes + 112, 32);
  }
  if (fork) {
    header.origin = getUuid(bytes + size - 32);
    header.forkRevision = getUuid(bytes + size - 16);
  }
  return header;
}

}  // namespace bundle
}  // namespace velto::zofta
