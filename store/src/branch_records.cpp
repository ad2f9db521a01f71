/*
 * Keeps each branch as a small text record under refs/heads, in a file named by the branch id, and
 * checks the records strictly when reading them back. For writing, encodeStoredBranch picks a
 * layout from the fields that are set, and publishStoredBranch stages, syncs and then links or
 * renames the text into place. For reading, readStoredBranches walks the directory and hands each
 * file's text to parseStoredBranch, which chooses the parser by the version digit. One namesSeen
 * set runs through a whole listing, which is how two files claiming the same name are caught.
 */
#include "branch_records.h"

#include "scratch_files.h"
#include "store_io.h"

#include <velto/store/zofta_sys.h>

#include <algorithm>
#include <cerrno>

namespace velto::zofta {
namespace {

// "VELTO-BRANCH-" fills bytes 0 to 12, the version digit is byte 13 and the LF is byte 14.
constexpr std::size_t headerBytes = 15;
// The shortest record is version 4 with a one-byte name: 15 for the header, 2 for the name line
// and 4 for the two dash lines.
constexpr std::int64_t minRecordBytes = 21;
// Metadata takes much of this room: a 512-byte description becomes 1024 hex digits, and 12 tags of
// 32 bytes become 768 digits plus 11 commas.
constexpr std::int64_t maxRecordBytes = 4096;

[[noreturn]] void corrupt(const char* message) {
  throw StorageError(StorageErrorKind::Corruption, message);
}

std::filesystem::path headsDirectory(const std::filesystem::path& root) {
  return root / "refs" / "heads";
}

// Takes the text up to the next LF off the front of `rest`; nothing when there is no LF.
std::optional<std::string_view> takeLine(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  if (end == std::string_view::npos) {
    // `rest` is left untouched here; the parsers treat a line without its LF as corruption.
    return std::nullopt;
  }
  const std::string_view line = rest.substr(0, end);
  rest.remove_prefix(end + 1);
  return line;
}

bool validName(std::string_view name) {
  return detail::validBranchLabel(name);
}

// Versions 2 to 5: the legacy layouts.
StoredBranch parseLegacy(const BranchId& fileId, char version, std::string_view rest,
                         std::set<std::string>& namesSeen) {
  // Fields come off the front in file order: name, head, origin (versions 3 and 5), fork (version
  // 5). Whatever is left at the end must be exactly the hash line.
  StoredBranch branch;
  branch.branchId = fileId;
  const auto name = takeLine(rest);
  if (!name) {
    corrupt("invalid UUID branch record name");
  }
  if (!validName(*name)) {
    corrupt("invalid stored branch name");
  }
  branch.name = std::string(*name);
  if (version == '4') {
    // An unborn branch has no head, so after its name only two dash lines may follow, and the
    // comparison also rules out trailing bytes.
    if (rest != "-\n-\n" || namesSeen.count(branch.name) != 0) {
      corrupt("invalid unborn UUIDv7 branch record");
    }
    namesSeen.insert(branch.name);
    return branch;
  }
  const auto head = takeLine(rest);
  if (!head) {
    corrupt("missing branch revision UUID");
  }
  branch.revision = RevisionId::parse(*head);
  if (!branch.revision) {
    corrupt("noncanonical UUIDv7 branch HEAD");
  }
  if (version == '3' || version == '5') {
    const auto origin = takeLine(rest);
    if (!origin) {
      corrupt("missing creation origin in UUID branch record");
    }
    // A dash leaves the origin empty. Version 3 accepts that, while version 5 refuses it below,
    // since a fork revision needs a source branch.
    if (*origin != "-") {
      branch.originBranchId = BranchId::parse(*origin);
      if (!branch.originBranchId || *branch.originBranchId == fileId) {
        corrupt("invalid or self-referential creation origin");
      }
    }
  }
  if (version == '5') {
    const auto fork = takeLine(rest);
    if (!fork) {
      corrupt("missing immutable fork revision");
    }
    branch.forkRevisionId = RevisionId::parse(*fork);
    if (!branch.forkRevisionId || !branch.originBranchId) {
      corrupt("invalid immutable fork revision or missing source branch");
    }
  }
  // 64 hex digits and one LF; a missing digit or an extra line changes the size and is refused.
  if (rest.size() != 65 || rest.back() != '\n') {
    corrupt("invalid UUID branch record HEAD");
  }
  // The bad text came from disk, so a StorageError from fromHex is turned into Corruption.
  try {
    branch.recordHash = fromHex(rest.substr(0, 64));
  } catch (const StorageError&) {
    corrupt("invalid UUID branch HEAD hash");
  }
  if (isZero(branch.recordHash) || namesSeen.count(branch.name) != 0) {
    corrupt("zero HEAD or duplicate branch name");
  }
  namesSeen.insert(branch.name);
  return branch;
}

// Splits the whole record before judging it, so a wrong number of fields is refused first. The
// seven lines are name, head, origin, fork, head hash, description and tags. The last two may be
// empty, but their LFs must be present.
StoredBranch parseMetadataRecord(const BranchId& fileId, std::string_view rest,
                                 std::set<std::string>& namesSeen) {
  std::vector<std::string_view> lines;
  while (!rest.empty()) {
    const auto line = takeLine(rest);
    if (!line) {
      corrupt("truncated branch metadata record");
    }
    lines.push_back(*line);
  }
  if (lines.size() != 7) {
    corrupt("invalid branch metadata record fields");
  }
  StoredBranch branch;
  branch.branchId = fileId;
  if (!validName(lines[0])) {
    corrupt("invalid stored branch name");
  }
  branch.name = std::string(lines[0]);
  const bool hasHead = lines[1] != "-";
  const bool hasOrigin = lines[2] != "-";
  const bool hasFork = lines[3] != "-";
  if (hasHead) {
    branch.revision = RevisionId::parse(lines[1]);
  }
  if (hasOrigin) {
    branch.originBranchId = BranchId::parse(lines[2]);
  }
  if (hasFork) {
    branch.forkRevisionId = RevisionId::parse(lines[3]);
  }
  // Each id that is present must parse, the origin must be another branch, and a fork needs an
  // origin. The hash line is a dash exactly when the head line is one. A missing head does not
  // rule out an origin.
  const bool referencesValid = (!hasHead || branch.revision) &&
                               (!hasOrigin || (branch.originBranchId && *branch.originBranchId != fileId)) &&
                               (!hasFork || (branch.forkRevisionId && hasOrigin)) &&
                               ((lines[4] == "-") == !hasHead) && namesSeen.count(branch.name) == 0;
  if (!referencesValid) {
    corrupt("invalid branch metadata references");
  }
  if (hasHead) {
    if (lines[4].size() != 64) {
      corrupt("invalid metadata HEAD hash");
    }
    try {
      branch.recordHash = fromHex(lines[4]);
    } catch (const StorageError&) {
      corrupt("invalid metadata HEAD hash");
    }
    if (isZero(branch.recordHash)) {
      corrupt("zero committed HEAD hash");
    }
  }
  // Decoding and the limit checks also run on caller input, where they can report InvalidInput;
  // for stored bytes the same failures become Corruption.
  try {
    branch.metadata.description = metadataUnhex(lines[5]);
    std::string_view tags = lines[6];
    // "6162,63" gives the tags "ab" and "c", and an empty line gives none. An empty piece between
    // two commas decodes to an empty tag, which validateBranchMetadata refuses.
    while (!tags.empty()) {
      const std::size_t comma = tags.find(',');
      branch.metadata.tags.push_back(metadataUnhex(tags.substr(0, comma)));
      if (comma == std::string_view::npos) {
        break;
      }
      tags.remove_prefix(comma + 1);
    }
    validateBranchMetadata(branch.metadata);
  } catch (const StorageError&) {
    corrupt("invalid stored branch metadata");
  }
  namesSeen.insert(branch.name);
  return branch;
}

// Reads one record file, closing it on every path.
std::string readRecordFile(const std::filesystem::path& path) {
  const int fd = sys::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // With O_NOFOLLOW, opening a symbolic link fails with ELOOP, which is reported as a damaged
    // store and not as a system error.
    if (errno == ELOOP) {
      corrupt("symlinked UUID branch record");
    }
    throwSystemError("open UUID branch record");
  }
  std::string text;
  try {
    sys::Stat status;
    if (sys::fstat(fd, &status) != 0) {
      throwSystemError("stat UUID branch record");
    }
    // Checked on the open descriptor, so type and size belong to the very file being read, and the
    // buffer stays within 4096 bytes.
    if (!S_ISREG(status.st_mode) || status.st_size < minRecordBytes || status.st_size > maxRecordBytes) {
      corrupt("invalid UUID branch record file type or length");
    }
    text.resize(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    while (done < text.size()) {
      const std::int64_t got = sys::read(fd, text.data() + done, text.size() - done);
      if (got < 0) {
        if (errno == EINTR) {
          continue;
        }
        throwSystemError("read UUID branch record");
      }
      // The file became shorter after its size was taken.
      if (got == 0) {
        corrupt("truncated UUID branch record");
      }
      done += static_cast<std::size_t>(got);
    }
  } catch (...) {
    sys::close(fd);
    throw;
  }
  // This close stands outside the try block, so a failure here cannot lead to a second close of
  // the same descriptor.
  if (sys::close(fd) != 0) {
    throwSystemError("close UUID branch record");
  }
  return text;
}

}  // namespace

// Applies the same name rule as the parsers, but blames the caller with InvalidInput instead of
// reporting Corruption.
void checkBranch(const std::string& name) {
  require(StorageErrorKind::InvalidInput, detail::validBranchLabel(name), "invalid branch name");
}

// Runs before each publish and after each metadata record is decoded, so both sides hold to the
// same limits. Sizes count bytes, not characters.
void validateBranchMetadata(const BranchMetadata& metadata) {
  require(StorageErrorKind::InvalidInput, metadata.description.size() <= 512,
          "branch description exceeds 512 UTF-8 bytes");
  require(StorageErrorKind::InvalidInput, metadata.tags.size() <= 12, "branch has more than 12 tags");
  for (std::size_t i = 0; i < metadata.tags.size(); ++i) {
    const std::string& tag = metadata.tags[i];
    // The search covers only the tags before this one, so ending at position i means no duplicate.
    // The explicit length 3 is needed because the literal starts with a NUL, which would otherwise
    // end it at once.
    const bool valid =
        !tag.empty() && tag.size() <= 32 &&
        tag.find_first_of(std::string_view("\0\n\r", 3)) == std::string::npos &&
        std::find(metadata.tags.begin(), metadata.tags.begin() + static_cast<std::ptrdiff_t>(i), tag) ==
            metadata.tags.begin() + static_cast<std::ptrdiff_t>(i);
    require(StorageErrorKind::InvalidInput, valid, "invalid or duplicate branch tag");
  }
}

// Hex keeps LFs and commas out of the stored text, so a description with line breaks or a tag with
// a comma cannot upset the line layout.
std::string metadataHex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (char c : bytes) {
    // Where char is signed, a byte such as 0xC3 would be negative and index outside the digits; as
    // unsigned it gives "c3".
    const auto byte = static_cast<unsigned char>(c);
    text += digits[byte >> 4];
    text += digits[byte & 0xF];
  }
  return text;
}

// Each pair of digits makes one byte: "4f" is 4 * 16 + 15 = 79. An odd length and a bad digit
// raise different error kinds, which parseMetadataRecord folds into one.
std::string metadataUnhex(std::string_view text) {
  require(StorageErrorKind::Corruption, text.size() % 2 == 0, "invalid branch metadata hex");
  auto value = [](char c) {
    const int digit = hexDigitValue(c);
    require(StorageErrorKind::InvalidInput, digit >= 0, "invalid SHA-256 hex digit");
    return digit;
  };
  std::string bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    bytes += static_cast<char>(value(text[i]) << 4 | value(text[i + 1]));
  }
  return bytes;
}

// Metadata forces version 6, which has a line for each field. Without it the head, origin and fork
// are tested in that order, so a branch with a head and an origin but no fork is written as
// version 3. The line order must match what the parsers take off.
std::string encodeStoredBranch(const StoredBranch& branch) {
  auto idOrDash = [](const auto& id) { return id ? id->toString() : std::string("-"); };
  std::string text;
  if (!branch.metadata.empty()) {
    text = "VELTO-BRANCH-6\n" + branch.name + "\n" + idOrDash(branch.revision) + "\n" +
           idOrDash(branch.originBranchId) + "\n" + idOrDash(branch.forkRevisionId) + "\n" +
           (branch.revision ? toHex(branch.recordHash) : std::string("-")) + "\n" +
           metadataHex(branch.metadata.description) + "\n";
    for (std::size_t i = 0; i < branch.metadata.tags.size(); ++i) {
      text += (i == 0 ? "" : ",") + metadataHex(branch.metadata.tags[i]);
    }
    text += "\n";
  } else if (!branch.revision) {
    text = "VELTO-BRANCH-4\n" + branch.name + "\n-\n-\n";
  } else if (!branch.originBranchId) {
    text = "VELTO-BRANCH-2\n" + branch.name + "\n" + branch.revision->toString() + "\n" +
           toHex(branch.recordHash) + "\n";
  } else if (!branch.forkRevisionId) {
    text = "VELTO-BRANCH-3\n" + branch.name + "\n" + branch.revision->toString() + "\n" +
           branch.originBranchId->toString() + "\n" + toHex(branch.recordHash) + "\n";
  } else {
    text = "VELTO-BRANCH-5\n" + branch.name + "\n" + branch.revision->toString() + "\n" +
           branch.originBranchId->toString() + "\n" + branch.forkRevisionId->toString() + "\n" +
           toHex(branch.recordHash) + "\n";
  }
  return text;
}

// The text is complete, synced and closed under a staging name before the target name refers to
// it, so a reader finds the former record or the whole new one. With createOnly the branch must
// not exist yet; without it the record must already be there.
void publishStoredBranch(const std::filesystem::path& repositoryDirectory, const StoredBranch& branch,
                         bool createOnly) {
  require(StorageErrorKind::Internal, branch.revision.has_value() == !isZero(branch.recordHash),
          "branch record needs both a UUIDv7 HEAD and its digest, or neither");
  validateBranchMetadata(branch.metadata);
  const std::string text = encodeStoredBranch(branch);
  const std::filesystem::path directory = headsDirectory(repositoryDirectory);
  // The staging file sits in the target's directory because link and rename work only within one
  // file system. readStoredBranches skips the prefix, so a file left by a crash does no harm to a
  // listing.
  const std::filesystem::path staging = directory / (".stage-" + UuidV7::generate().toString());
  const std::filesystem::path target = directory / branch.branchId.toString();

  int fd = sys::open(staging, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    throwSystemError("create UUID branch staging record");
  }
  try {
    writeExact(fd, text.data(), text.size(), 0);
    if (sys::fsync(fd) != 0) {
      throwSystemError("sync UUID branch staging record");
    }
    // Clearing fd before the close keeps the catch block from closing the descriptor again if this
    // close fails.
    const int closing = fd;
    fd = -1;
    if (sys::close(closing) != 0) {
      throwSystemError("close UUID branch staging record");
    }
    if (createOnly) {
      // link fails when the target name exists, where rename would silently replace the record.
      if (sys::link(staging, target) != 0) {
        throwSystemError("publish new UUID branch record without replacement");
      }
    } else {
      sys::Stat status;
      // A missing target fails here, so an update never creates a branch. lstat looks at the entry
      // itself, so a symbolic link is refused too.
      if (sys::lstat(target, &status) != 0) {
        throwSystemError("validate UUID branch record before replace");
      }
      if (!S_ISREG(status.st_mode)) {
        // lstat succeeded, so errno holds nothing useful and is set by hand for the report.
        errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        throwSystemError("validate UUID branch record before replace");
      }
      if (sys::rename(staging, target) != 0) {
        throwSystemError("atomically update UUID branch record");
      }
    }
    // Makes the new directory entry durable. If this throws, the record already stands under its
    // final name although the call fails.
    syncDirectory(directory);
  } catch (...) {
    if (fd >= 0) {
      sys::close(fd);
    }
    sys::unlink(staging);
    throw;
  }
  // After link this removes the second name of the same file; after rename the staging name is
  // already gone and the failure is ignored.
  sys::unlink(staging);
}

StoredBranch parseStoredBranch(const BranchId& fileId, std::string_view text,
                               std::set<std::string>& namesSeen) {
  // The length test has to come first, because the later ones read bytes 13 and 14.
  if (text.size() < headerBytes || !text.starts_with("VELTO-BRANCH-") || text[14] != '\n' || text[13] < '2' ||
      text[13] > '6') {
    corrupt("unsupported branch record format");
  }
  const char version = text[13];
  text.remove_prefix(headerBytes);
  return version == '6' ? parseMetadataRecord(fileId, text, namesSeen)
                        : parseLegacy(fileId, version, text, namesSeen);
}

std::vector<StoredBranch> readStoredBranches(const std::filesystem::path& repositoryDirectory) {
  const std::filesystem::path directory = headsDirectory(repositoryDirectory);
  std::error_code error;
  // symlink_status does not follow links, so a heads directory that is itself a symbolic link is
  // refused.
  const auto status = std::filesystem::symlink_status(directory, error);
  if (error || !std::filesystem::is_directory(status)) {
    corrupt("unsafe UUID branch directory");
  }
  std::vector<StoredBranch> branches;
  std::set<std::string> namesSeen;
  for (const auto& entry : listDirectory(directory, "list UUID branch directory")) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".stage-")) {
      continue;
    }
    // Apart from staging files, an entry whose name is not a branch id fails the whole listing
    // instead of being skipped.
    const std::optional<BranchId> id = BranchId::parse(name);
    if (!id) {
      corrupt("unsupported branch-ref format: expected UUIDv7 filename");
    }
    const auto entryStatus = entry.symlink_status(error);
    if (error || !std::filesystem::is_regular_file(entryStatus)) {
      corrupt("symlink or special UUID branch record");
    }
    branches.push_back(parseStoredBranch(*id, readRecordFile(entry.path()), namesSeen));
  }
  // Directory order is unspecified, so sorting gives callers a stable result; names are unique by
  // now, so no ties arise.
  std::sort(branches.begin(), branches.end(),
            [](const StoredBranch& a, const StoredBranch& b) { return a.name < b.name; });
  return branches;
}

// Files are named by id, so finding a name means reading all the records. One corrupt record
// therefore fails the lookup even when another branch was asked for.
std::optional<StoredBranch> findStoredBranch(const std::filesystem::path& repositoryDirectory,
                                             const std::string& name) {
  checkBranch(name);
  for (StoredBranch& branch : readStoredBranches(repositoryDirectory)) {
    if (branch.name == name) {
      // `branch` refers to an element of the temporary list, so the move avoids copying its
      // strings and tags.
      return std::move(branch);
    }
  }
  return std::nullopt;
}

}  // namespace velto::zofta
