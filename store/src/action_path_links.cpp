/*
 * Turns links into checksummed records of fixed size and back, and keeps them in an index file
 * that grows by appending. readLinkFile loads the sound prefix into a map and reports where it
 * ends and how long the file is; appendLinks takes those two numbers and puts new records right
 * behind the last sound one. encodeLink and decodeLink must agree on each offset, because decoding
 * refuses a record whose unused bytes are not zero.
 */
#include "action_path_links.h"

#include "project_files.h"
#include "store_io.h"

#include <velto/store/zofta_sys.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace velto::zofta::action_paths {
namespace fs = std::filesystem;

namespace {

constexpr std::uint8_t linkHasNext = 1;
constexpr std::uint8_t linkHasLimit = 2;

bool allZero(const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (bytes[i] != 0) {
      return false;
    }
  }
  return true;
}

// Closes the descriptor however the scope is left.
struct LinkFileDescriptor {
  int fd = -1;
  ~LinkFileDescriptor() {
    if (fd >= 0) {
      sys::close(fd);
    }
  }
};

}  // namespace

std::string linkFileHeader(std::string_view repositoryId, std::string_view projectId) {
  std::string header = "VELTO-ACTION-PATHS-1\n";
  header.append(repositoryId).append("\n").append(projectId).append("\n");
  return header;
}

LinkRecord encodeLink(const RevisionId& revision, const Link& link) {
  // The zero fill matters: absent fields and the three spare bytes are never written below, and
  // decodeLink requires them to be zero.
  LinkRecord record{};
  std::memcpy(record.data(), revision.value.bytes.data(), 16);
  std::uint8_t flags = 0;
  if (link.next) {
    flags |= linkHasNext;
    std::memcpy(record.data() + 20, link.next->value.bytes.data(), 16);
  }
  if (link.nextLimit != UINT64_MAX) {
    flags |= linkHasLimit;
    putBigEndian64(record.data() + 36, link.nextLimit);
  }
  record[16] = flags;
  putBigEndian32(record.data() + 44, indexChecksum(record.data(), 44));
  return record;
}

// The outputs may already be overwritten when this returns false, so they are usable only after
// true.
bool decodeLink(const std::uint8_t* record, RevisionId& revision, Link& link) {
  if (indexChecksum(record, 44) != getBigEndian32(record + 44)) {
    return false;
  }
  const std::uint8_t flags = record[16];
  if ((flags & ~(linkHasNext | linkHasLimit)) != 0 || !allZero(record + 17, 3)) {
    return false;
  }
  std::memcpy(revision.value.bytes.data(), record, 16);
  if (!revision.value.isVersion7()) {
    return false;
  }
  link = Link{};
  if ((flags & linkHasNext) != 0) {
    RevisionId next;
    std::memcpy(next.value.bytes.data(), record + 20, 16);
    // A revision that continues with itself would be a cycle of one step.
    if (!next.value.isVersion7() || next == revision) {
      return false;
    }
    link.next = next;
  } else if (!allZero(record + 20, 16)) {
    return false;
  }
  if ((flags & linkHasLimit) != 0) {
    link.nextLimit = getBigEndian64(record + 36);
    // UINT64_MAX is the in-memory mark for no limit, so a record that sets the flag and stores
    // that value contradicts itself.
    return link.nextLimit != UINT64_MAX;
  }
  return allZero(record + 36, 8);
}

LoadedLinks readLinkFile(const fs::path& file, std::string_view header) {
  LoadedLinks loaded;
  LinkFileDescriptor descriptor{sys::open(file, O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
  sys::Stat info;
  if (descriptor.fd < 0 || sys::fstat(descriptor.fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size < 0) {
    return loaded;
  }
  loaded.fileBytes = static_cast<std::uint64_t>(info.st_size);
  // Caps the buffer at the header plus 1048576 * 48 = 50331648 bytes, however long the file is.
  // fileBytes still keeps the full length.
  const std::uint64_t wanted =
      std::min<std::uint64_t>(loaded.fileBytes, header.size() + maxFileLinks * linkRecordBytes);
  std::string bytes(static_cast<std::size_t>(wanted), '\0');
  std::uint64_t have = 0;
  while (have < wanted) {
    const std::int64_t got =
        sys::pread(descriptor.fd, bytes.data() + have, wanted - have, static_cast<std::int64_t>(have));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // The file can end before its measured size if it shrank meanwhile; from here on only `have`
    // bytes count.
    if (got <= 0) {
      break;
    }
    have += static_cast<std::uint64_t>(got);
  }
  if (have < header.size() || std::string_view(bytes.data(), header.size()) != header) {
    return loaded;
  }
  std::uint64_t offset = header.size();
  loaded.links.reserve(static_cast<std::size_t>((have - offset) / linkRecordBytes));
  RevisionId revision;
  Link link;
  // With 100 bytes after the header, two records are decoded, soundBytes is the header size plus
  // 96, and the last 4 bytes are left out.
  for (; offset + linkRecordBytes <= have; offset += linkRecordBytes) {
    const auto* record = reinterpret_cast<const std::uint8_t*>(bytes.data() + offset);
    if (!decodeLink(record, revision, link)) {
      break;
    }
    // A later record for the same revision replaces the earlier one, yet both are counted, so
    // `records` can exceed links.size().
    loaded.links.insert_or_assign(revision, link);
    ++loaded.records;
  }
  loaded.soundBytes = offset;
  return loaded;
}

std::uint64_t appendLinks(const fs::path& file, std::string_view header, std::uint64_t soundBytes,
                          std::uint64_t fileBytes, const std::vector<LinkRecord>& records) {
  LinkFileDescriptor descriptor{sys::open(file, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)};
  project_files::syscallChecked(descriptor.fd >= 0, "open action path index");
  std::string bytes;
  // No usable header means the file restarts from nothing, with the header leading the same write
  // as the records.
  if (soundBytes < header.size()) {
    soundBytes = 0;
    bytes.assign(header);
  }
  // Cutting comes before writing; otherwise a short append could leave old bytes behind it that a
  // later read would take for records.
  if (fileBytes != soundBytes) {
    project_files::syscallChecked(sys::ftruncate(descriptor.fd, static_cast<std::int64_t>(soundBytes)) == 0,
                                  "cut action path index");
  }
  for (const LinkRecord& record : records) {
    bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
  }
  // A kill or power cut part way leaves a torn record at the end, which the next read stops at.
  writeExact(descriptor.fd, bytes.data(), bytes.size(), soundBytes);
  return soundBytes + bytes.size();
}

}  // namespace velto::zofta::action_paths
