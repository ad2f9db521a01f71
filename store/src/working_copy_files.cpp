// The draft directory on disk: reading a draft without locks, publishing a new state by one
// meta record rename, removing a draft, listing drafts and tidying at start-up.

#include "working_copy_files.h"

#include "project_files.h"
#include "store_io.h"

#include <velto/store/project_service.h>
#include <velto/store/zofta_crypto.h>
#include <velto/store/zofta_sys.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <system_error>

namespace velto::zofta::working_copy {
namespace fs = std::filesystem;
using project_files::syscallChecked;

namespace {

constexpr int maxReadAttempts = 32;

// Closes a descriptor on every way out.
class Descriptor {
public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      sys::close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now; false (errno set) when closing failed.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return sys::close(fd) == 0;
  }

private:
  int fd_;
};

// Reads `length` bytes from offset 0, repeating interrupted reads; false at end of file.
bool readFully(int fd, std::uint8_t* buffer, std::uint64_t length, std::string_view step) {
  std::uint64_t done = 0;
  while (done < length) {
    const std::int64_t got = sys::pread(fd, buffer + done, length - done, static_cast<std::int64_t>(done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    syscallChecked(got >= 0, step);
    if (got == 0) {
      return false;
    }
    done += static_cast<std::uint64_t>(got);
  }
  return true;
}

std::string hexOf(const Digest& digest) {
  return toHex(digest);
}

// The parsed journal: event ids and frame positions.
struct JournalRecord {
  std::string id;
  std::size_t frameOffset = 0;
  std::uint32_t frameLength = 0;
};

std::vector<JournalRecord> parseJournal(const Bytes& bytes, std::uint64_t expectedCount) {
  std::vector<JournalRecord> records;
  std::set<std::string> seen;
  std::size_t position = 0;
  while (position < bytes.size()) {
    if (bytes.size() - position < 20) {
      throw StorageError(StorageErrorKind::Corruption, "truncated draft journal frame");
    }
    UuidV7 id;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(position), 16, id.bytes.begin());
    const std::uint32_t length = getBigEndian32(bytes.data() + position + 16);
    if (bytes.size() - position - 20 < length) {
      throw StorageError(StorageErrorKind::Corruption, "truncated draft journal frame");
    }
    JournalRecord record{id.toString(), position + 20, length};
    if (!seen.insert(record.id).second) {
      throw StorageError(StorageErrorKind::Corruption, "duplicate draft journal event");
    }
    records.push_back(std::move(record));
    position += 20 + length;
  }
  if (records.size() != expectedCount) {
    throw StorageError(StorageErrorKind::Corruption, "draft journal event count mismatch");
  }
  return records;
}

// One attempt of `readDraft`; nothing when a referenced file vanished under it.
std::optional<std::optional<StoredDraft>> readAttempt(const fs::path& directory, DraftLoad load,
                                                      std::vector<std::string>* eventIds) {
  std::optional<StoredDraft> draft = readDraftMeta(directory);
  if (!draft || load == DraftLoad::Meta) {
    return draft;
  }
  const DraftFiles& files = draft->files;
  if (files.candidate != "-") {
    const std::optional<Bytes> bytes = readPrefix(directory / files.candidate, files.candidateBytes);
    if (!bytes) {
      return std::nullopt;
    }
    require(StorageErrorKind::Corruption, hexOf(sha256(*bytes)) == files.candidateDigest,
            "draft candidate file digest mismatch");
    draft->info.changes = decodeCandidate(*bytes, files.candidateCount);
  }
  if (eventIds == nullptr && load != DraftLoad::Events) {
    return draft;
  }
  if (eventIds != nullptr) {
    eventIds->clear();
  }
  if (files.journal == "-") {
    return draft;
  }
  const std::optional<Bytes> bytes = readPrefix(directory / files.journal, files.journalBytes);
  if (!bytes) {
    return std::nullopt;
  }
  const std::vector<JournalRecord> records = parseJournal(*bytes, draft->info.eventCount);
  if (eventIds != nullptr) {
    for (const JournalRecord& record : records) {
      eventIds->push_back(record.id);
    }
  }
  if (load == DraftLoad::Events) {
    std::vector<WorkingCopyEvent>& events = draft->info.events;
    events.reserve(records.size());
    for (const JournalRecord& record : records) {
      const auto begin = bytes->begin() + static_cast<std::ptrdiff_t>(record.frameOffset);
      WorkingCopyEvent event = verifiedEditEvent(Bytes(begin, begin + record.frameLength));
      require(StorageErrorKind::Corruption, event.eventId == record.id, "draft journal frame UUID mismatch");
      events.push_back(std::move(event));
    }
    require(StorageErrorKind::Corruption, hexOf(chainJournal(Digest{}, events)) == files.journalDigest,
            "draft journal digest mismatch");
  }
  return draft;
}

void appendToJournal(const fs::path& path, std::uint64_t validBytes, const Bytes& append) {
  Descriptor file(sys::open(path, O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
  syscallChecked(file.get() >= 0, "open draft journal");
  syscallChecked(sys::ftruncate(file.get(), static_cast<std::int64_t>(validBytes)) == 0,
                 "truncate draft journal tail");
  std::uint64_t done = 0;
  while (done < append.size()) {
    const std::int64_t put = sys::pwrite(file.get(), append.data() + done, append.size() - done,
                                         static_cast<std::int64_t>(validBytes + done));
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put == 0) {
      errno = EIO;
    }
    syscallChecked(put > 0, "append draft journal");
    done += static_cast<std::uint64_t>(put);
  }
  syscallChecked(sys::fsync(file.get()) == 0, "sync draft journal");
  syscallChecked(file.close(), "close draft journal");
}

std::string freshName(std::string_view prefix) {
  return std::string(prefix) + UuidV7::generate().toString();
}

void removeTree(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

// Removes the data files of one draft that its meta record does not name.
void tidyDraft(const fs::path& draftDirectory) {
  if (!validUuidV7(draftDirectory.filename().string())) {
    return;
  }
  const std::optional<StoredDraft> draft = readDraftMeta(draftDirectory);
  if (!draft) {
    return;
  }
  const DraftFiles& files = draft->files;
  bool removed = false;
  for (const auto& inner : fs::directory_iterator(draftDirectory)) {
    const std::string file = inner.path().filename().string();
    const bool stale =
        (file.starts_with("candidate-") && file != files.candidate && file != files.historySourceCandidate) ||
        (file.starts_with("journal-") && file != files.journal) || file.starts_with(".meta-");
    if (stale && project_files::plainFile(inner.path())) {
      syscallChecked(sys::unlink(inner.path()) == 0 || errno == ENOENT, "remove stale draft file");
      removed = true;
    }
  }
  if (removed) {
    project_files::syncProjectDirectory(draftDirectory);
  }
}

}  // namespace

void writeNewFile(const fs::path& path, const Bytes& bytes) {
  project_files::writeNewFile(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
      {"create draft file", "write draft file", "sync draft file", "close draft file"}, true);
}

std::optional<Bytes> readPrefix(const fs::path& path, std::uint64_t length) {
  Descriptor file(sys::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (file.get() < 0 && errno == ENOENT) {
    return std::nullopt;
  }
  syscallChecked(file.get() >= 0, "open draft file");
  sys::Stat status;
  syscallChecked(sys::fstat(file.get(), &status) == 0, "stat draft file");
  require(StorageErrorKind::Corruption,
          S_ISREG(status.st_mode) && static_cast<std::uint64_t>(status.st_size) >= length,
          "draft file is shorter than its meta record");
  Bytes bytes(static_cast<std::size_t>(length));
  require(StorageErrorKind::Corruption, readFully(file.get(), bytes.data(), length, "read draft file"),
          "truncated draft file");
  return bytes;
}

std::optional<StoredDraft> readDraftMeta(const fs::path& draftDirectory) {
  const std::string name = draftDirectory.filename().string();
  require(StorageErrorKind::Corruption, validUuidV7(name), "invalid working-copy UUIDv7");
  sys::Stat status;
  if (sys::lstat(draftDirectory, &status) != 0) {
    return std::nullopt;
  }
  if (!S_ISDIR(status.st_mode)) {
    throw StorageError(
        StorageErrorKind::Corruption,
        "unsupported working-copy record (expected a draft directory): " + draftDirectory.string());
  }
  Descriptor file(sys::open(draftDirectory / "meta", O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (file.get() < 0 && errno == ENOENT) {
    return std::nullopt;
  }
  syscallChecked(file.get() >= 0, "open working-copy meta");
  syscallChecked(sys::fstat(file.get(), &status) == 0, "stat working-copy meta");
  require(StorageErrorKind::Corruption,
          S_ISREG(status.st_mode) && status.st_size >= 1 &&
              static_cast<std::uint64_t>(status.st_size) <= maxDraftMetaBytes,
          "invalid working-copy meta file");
  std::string text(static_cast<std::size_t>(status.st_size), '\0');
  require(StorageErrorKind::Corruption,
          readFully(file.get(), reinterpret_cast<std::uint8_t*>(text.data()), text.size(),
                    "read working-copy meta"),
          "truncated working-copy meta");
  return parseDraftMeta(text, name);
}

std::optional<StoredDraft> readDraft(const fs::path& draftDirectory, DraftLoad load,
                                     std::vector<std::string>* eventIds) {
  for (int attempt = 0; attempt < maxReadAttempts; ++attempt) {
    if (std::optional<std::optional<StoredDraft>> result = readAttempt(draftDirectory, load, eventIds)) {
      return std::move(*result);
    }
  }
  throw StorageError(StorageErrorKind::Busy, "draft changed repeatedly while reading");
}

StoredDraft loadDraft(const fs::path& root, std::string_view draftId, DraftLoad load,
                      std::vector<std::string>* eventIds) {
  std::optional<StoredDraft> draft =
      readDraft(workingCopyDirectory(root) / std::string(draftId), load, eventIds);
  if (!draft) {
    throw ProjectError(ProjectErrorKind::NotFound, "working copy not found");
  }
  return std::move(*draft);
}

WorkingCopyInfo readWorkingCopy(const fs::path& draftDirectory, DraftLoad load) {
  std::optional<StoredDraft> draft = readDraft(draftDirectory, load);
  if (!draft) {
    throw ProjectError(ProjectErrorKind::NotFound, "working copy not found");
  }
  return std::move(draft->info);
}

void updateDraft(const fs::path& draftDirectory, StoredDraft& stored, const WorkingCopyInfo& info,
                 DraftUpdate& update) {
  DraftFiles files = stored.files;
  std::vector<std::string> obsolete;
  const WorkingCopyInfo& before = stored.info;
  const auto clearSource = [&] {
    if (files.historySourceCandidate != "-") {
      obsolete.push_back(files.historySourceCandidate);
    }
    files.historySourceCandidate = "-";
    files.historySourceCandidateCount = 0;
    files.historySourceCandidateBytes = 0;
    files.historySourceCandidateDigest = "-";
  };
  if (!info.historyOperationId) {
    clearSource();
  } else if (before.historyOperationId == info.historyOperationId) {
    if (info.generation != before.generation) {
      clearSource();
    }
  } else if (info.historySourceGeneration == before.generation && before.generation != UINT64_MAX &&
             info.generation == before.generation + 1) {
    clearSource();
    files.historySourceCandidate = stored.files.candidate;
    files.historySourceCandidateCount = stored.files.candidateCount;
    files.historySourceCandidateBytes = stored.files.candidateBytes;
    files.historySourceCandidateDigest = stored.files.candidateDigest;
  } else {
    clearSource();
  }
  if (update.changes) {
    if (files.candidate != "-") {
      obsolete.push_back(files.candidate);
    }
    files.candidate = "-";
    files.candidateCount = 0;
    files.candidateBytes = 0;
    files.candidateDigest = "-";
    if (!update.changes->empty()) {
      const std::string name = freshName("candidate-");
      writeNewFile(draftDirectory / name, update.candidateBytes);
      files.candidate = name;
      files.candidateCount = update.changes->size();
      files.candidateBytes = update.candidateBytes.size();
      files.candidateDigest = hexOf(sha256(update.candidateBytes));
    }
  }
  if (update.resetJournal) {
    if (files.journal != "-") {
      obsolete.push_back(files.journal);
    }
    files.journal = "-";
    files.journalBytes = 0;
    files.journalDigest = "-";
  }
  if (!update.events.empty()) {
    Digest seed{};
    if (files.journalDigest != "-") {
      const Bytes stored32 = unhexBytes(files.journalDigest);
      require(StorageErrorKind::Corruption, stored32.size() == seed.size(), "invalid draft digest");
      std::copy(stored32.begin(), stored32.end(), seed.begin());
    }
    const Digest digest = chainJournal(seed, update.events);
    if (files.journal == "-") {
      const std::string name = freshName("journal-");
      writeNewFile(draftDirectory / name, update.journalAppend);
      files.journal = name;
    } else {
      appendToJournal(draftDirectory / files.journal, files.journalBytes, update.journalAppend);
    }
    files.journalBytes += update.journalAppend.size();
    files.journalDigest = hexOf(digest);
  }
  // Publication: data files written before a failure stay unreferenced until the next start.
  const std::string body = metaBody(info, files);
  const fs::path temporary = draftDirectory / freshName(".meta-");
  writeNewFile(temporary, Bytes(body.begin(), body.end()));
  try {
    syscallChecked(sys::rename(temporary, draftDirectory / "meta") == 0, "publish draft meta");
  } catch (...) {
    sys::unlink(temporary);
    throw;
  }
  project_files::syncProjectDirectory(draftDirectory);
  stored.info = info;
  stored.files = files;
  for (const std::string& name : obsolete) {
    if (name != files.candidate && name != files.historySourceCandidate && name != files.journal) {
      sys::unlink(draftDirectory / name);
    }
  }
}

void deleteDraft(const fs::path& root, std::string_view draftId) {
  const fs::path directory = workingCopyDirectory(root);
  const fs::path removed = directory / freshName(".deleting-");
  syscallChecked(sys::rename(directory / std::string(draftId), removed) == 0, "discard working-copy record");
  project_files::syncProjectDirectory(directory);
  removeTree(removed);
}

std::vector<std::string> publishedDraftIds(const fs::path& workingCopies) {
  sys::Stat status;
  if (sys::lstat(workingCopies, &status) != 0) {
    return {};
  }
  require(StorageErrorKind::Corruption, S_ISDIR(status.st_mode), "invalid working-copy directory");
  std::vector<std::string> ids;
  for (const auto& entry : fs::directory_iterator(workingCopies)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".creating-") || name.starts_with(".deleting-")) {
      require(StorageErrorKind::Corruption,
              validUuidV7(std::string_view(name).substr(10)) && project_files::plainDirectory(entry.path()),
              "unsafe staged working-copy directory");
      continue;
    }
    ids.push_back(name);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

void removeDraftRemnants(const fs::path& root) {
  const fs::path directory = workingCopyDirectory(root);
  if (!project_files::entryExists(directory)) {
    return;
  }
  require(StorageErrorKind::Corruption, project_files::plainDirectory(directory),
          "invalid working-copy directory");
  bool removedStaged = false;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".creating-") || name.starts_with(".deleting-")) {
      removeTree(entry.path());
      removedStaged = true;
    }
  }
  if (removedStaged) {
    project_files::syncProjectDirectory(directory);
  }
  for (const std::string& id : publishedDraftIds(directory)) {
    try {
      tidyDraft(directory / id);
    } catch (const StorageError&) {
      // That draft stays as it is; it is refused again when it is asked for.
    } catch (const fs::filesystem_error&) {
    }
  }
}

}  // namespace velto::zofta::working_copy
