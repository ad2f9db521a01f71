// The draft directory on disk: reading a draft without locks, publishing a new state by one
// meta record rename, removing a draft, listing drafts and tidying at start-up.

#include "working_copy_files.h"

#include "hydraulic_action_replay.h"
#include "project_files.h"
#include "store_io.h"

#include <velto/model/sha256.h>
#include <velto/store/project_service.h>
#include <velto/store/zofta_crypto.h>
#include <velto/store/zofta_sys.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <unordered_map>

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

// What a draft's data file looked like when its bytes were read or written: a file changed by
// anyone since (another process, a torn rewrite, a restored copy) shows a different identity.
struct DraftFileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;

  friend bool operator==(const DraftFileIdentity&, const DraftFileIdentity&) = default;
};

std::optional<DraftFileIdentity> draftFileIdentity(const fs::path& path) {
  sys::Stat status;
  if (sys::lstat(path, &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  return DraftFileIdentity{status.st_dev, status.st_ino, status.st_size, status.st_mtime_ns,
                           status.st_ctime_ns};
}

bool sameCandidateReference(const DraftFiles& a, const DraftFiles& b) {
  return a.candidate == b.candidate && a.candidateCount == b.candidateCount &&
         a.candidateBytes == b.candidateBytes && a.candidateDigest == b.candidateDigest;
}

bool sameJournalReference(const DraftFiles& a, const DraftFiles& b) {
  return a.journal == b.journal && a.journalBytes == b.journalBytes && a.journalDigest == b.journalDigest;
}

// The journal as last read or written: its event ids, and the verified events once known.
struct CachedDraftJournal {
  std::optional<DraftFileIdentity> file;  // none for "-"
  std::vector<std::string> ids;
  std::optional<std::vector<WorkingCopyEvent>> events;
};

// The decoded data files of one draft, valid while the meta record names the same references
// and the files still show the identities recorded here. The meta record itself is always read
// from disk: it is small and it alone decides the draft's state.
// The SHA-256 stream of a candidate's first `offset` bytes.
struct CandidateDigestMark {
  std::uint64_t offset = 0;
  std::shared_ptr<const model::Sha256Stream> stream;
};

// Marks are kept every this many bytes of a candidate: a save that leaves the bytes before its
// first change as they were hashes from the last mark before it.
constexpr std::uint64_t candidateDigestMarkBytes = 128 * 1024;

// The digest of `bytes`, continuing from the last of `from` (marks of a candidate whose first
// `unchanged` bytes are these bytes' too) at or before `unchanged`; `marks` gets the marks of
// `bytes`.
Digest markedCandidateDigest(const Bytes& bytes, const std::vector<CandidateDigestMark>& from,
                             std::uint64_t unchanged, std::vector<CandidateDigestMark>& marks) {
  marks.clear();
  for (const CandidateDigestMark& mark : from) {
    if (mark.offset > unchanged || mark.offset > bytes.size()) {
      break;
    }
    marks.push_back(mark);
  }
  std::unique_ptr<model::Sha256Stream> stream =
      marks.empty() ? std::make_unique<model::Sha256Stream>() : marks.back().stream->clone();
  std::uint64_t at = marks.empty() ? 0 : marks.back().offset;
  while (at < bytes.size()) {
    const std::uint64_t next =
        std::min<std::uint64_t>((at / candidateDigestMarkBytes + 1) * candidateDigestMarkBytes, bytes.size());
    stream->addData(
        QByteArrayView(reinterpret_cast<const char*>(bytes.data() + at), static_cast<qsizetype>(next - at)));
    at = next;
    if (at < bytes.size()) {
      marks.push_back({at, stream->clone()});
    }
  }
  const QByteArray result = stream->result();
  Digest digest{};
  std::memcpy(digest.data(), result.constData(), digest.size());
  return digest;
}

struct CachedDraftState {
  DraftFiles files;
  std::optional<DraftFileIdentity> candidate;  // none for "-"
  std::vector<ModelChange> changes;
  // The candidate file's bytes and digest marks, when this process wrote them: the next save
  // copies what it leaves as it was. Never taken from a read: another writer's bytes need not be
  // the ones this process would encode.
  std::shared_ptr<const Bytes> encoded;
  std::vector<CandidateDigestMark> marks;
  // Shared between the states of successive reads: a read that finds it unchanged copies no event.
  std::shared_ptr<const CachedDraftJournal> journal;
  std::size_t bytes = 0;
};

std::size_t cachedDraftBytes(const CachedDraftState& state) {
  std::size_t bytes = sizeof(CachedDraftState) + (state.encoded ? state.encoded->size() : 0) +
                      state.marks.size() * (sizeof(CandidateDigestMark) + sizeof(model::Sha256Stream));
  for (const ModelChange& change : state.changes) {
    bytes += sizeof(ModelChange);
    if (change.record) {
      bytes += change.record->payload.size() + change.record->references.size() * sizeof(ModelKey);
    }
  }
  if (state.journal) {
    bytes += state.journal->ids.size() * (sizeof(std::string) + 40);
    if (state.journal->events) {
      for (const WorkingCopyEvent& event : *state.journal->events) {
        bytes += sizeof(WorkingCopyEvent) + event.frame.size() + 40;
      }
    }
  }
  return bytes;
}

// The process's decoded drafts, least recently used out first.
class DraftStateCache {
public:
  std::shared_ptr<const CachedDraftState> find(const std::string& key) {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(key);
    if (found == entries_.end()) {
      return nullptr;
    }
    order_.splice(order_.begin(), order_, found->second.second);
    return found->second.first;
  }

  std::shared_ptr<const CachedDraftState> take(const std::string& key) {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(key);
    if (found == entries_.end()) {
      return nullptr;
    }
    // Copied, not moved: the drop counts off the bytes of the state it removes.
    std::shared_ptr<const CachedDraftState> state = found->second.first;
    dropLocked(found);
    return state;
  }

  void put(const std::string& key, std::shared_ptr<CachedDraftState> state) {
    state->bytes = cachedDraftBytes(*state);
    const std::lock_guard lock(mutex_);
    if (const auto found = entries_.find(key); found != entries_.end()) {
      dropLocked(found);
    }
    if (state->bytes > maxCachedDraftBytes) {
      return;
    }
    order_.push_front(key);
    bytes_ += state->bytes;
    entries_.emplace(key, std::make_pair(std::move(state), order_.begin()));
    while (!order_.empty() && (entries_.size() > maxCachedDrafts || bytes_ > maxCachedDraftBytes)) {
      dropLocked(entries_.find(order_.back()));
    }
  }

  // Returns a state `take` handed out, counted as it was.
  void putBack(const std::string& key, std::shared_ptr<const CachedDraftState> state) {
    const std::lock_guard lock(mutex_);
    if (const auto found = entries_.find(key); found != entries_.end()) {
      dropLocked(found);
    }
    order_.push_front(key);
    bytes_ += state->bytes;
    entries_.emplace(key, std::make_pair(std::move(state), order_.begin()));
    while (!order_.empty() && (entries_.size() > maxCachedDrafts || bytes_ > maxCachedDraftBytes)) {
      dropLocked(entries_.find(order_.back()));
    }
  }

  void erase(const std::string& key) {
    const std::lock_guard lock(mutex_);
    if (const auto found = entries_.find(key); found != entries_.end()) {
      dropLocked(found);
    }
  }

  void eraseUnder(const std::string& directory) {
    const std::lock_guard lock(mutex_);
    for (auto entry = entries_.begin(); entry != entries_.end();) {
      const auto next = std::next(entry);
      if (entry->first.starts_with(directory)) {
        dropLocked(entry);
      }
      entry = next;
    }
  }

  CachedDraftUse use() {
    const std::lock_guard lock(mutex_);
    return {entries_.size(), bytes_};
  }

private:
  using Entries = std::unordered_map<
      std::string, std::pair<std::shared_ptr<const CachedDraftState>, std::list<std::string>::iterator>>;

  void dropLocked(Entries::iterator entry) {
    bytes_ -= entry->second.first ? entry->second.first->bytes : 0;
    order_.erase(entry->second.second);
    entries_.erase(entry);
  }

  std::mutex mutex_;
  std::list<std::string> order_;  // most recently used first
  Entries entries_;
  std::size_t bytes_ = 0;
};

DraftStateCache& draftStateCache() {
  static DraftStateCache cache;
  return cache;
}

// Per draft directory, one candidate file that no meta record names any more, kept for the
// draft's next candidate to be written over. Creating a fresh file and removing the old one on
// every save makes some file systems search past every recently freed inode for a new one, at a
// cost that grows with the rate of saves. A spare forgotten here (bound, crash) is removed at
// the next start like any unreferenced file.
struct SpareDraftCandidate {
  std::string name;
  // Its bytes and identity when it was this process's last candidate but one: a candidate
  // written over it then writes only where the two differ.
  std::shared_ptr<const Bytes> bytes;
  std::optional<DraftFileIdentity> identity;
  // The digest this process worked out for `bytes`, with its marks: a candidate that comes back
  // (an undo after a save) hashes only from where it differs from them, or not at all.
  std::string digest;
  std::vector<CandidateDigestMark> marks;
};

class SpareDraftCandidates {
public:
  std::optional<SpareDraftCandidate> take(const std::string& key) {
    const std::lock_guard lock(mutex_);
    const auto found = spares_.find(key);
    if (found == spares_.end()) {
      return std::nullopt;
    }
    SpareDraftCandidate spare = std::move(found->second);
    spares_.erase(found);
    return spare;
  }

  void put(const std::string& key, SpareDraftCandidate spare) {
    const std::lock_guard lock(mutex_);
    spares_.erase(key);
    if (spares_.size() >= maxSpares) {
      spares_.erase(spares_.begin());
    }
    std::size_t held = spare.bytes ? spare.bytes->size() : 0;
    for (const auto& [other, kept] : spares_) {
      held += kept.bytes ? kept.bytes->size() : 0;
    }
    if (held > maxSpareBytes) {
      spare.bytes.reset();  // written over whole
      spare.digest.clear();
      spare.marks.clear();
    }
    spares_.emplace(key, std::move(spare));
  }

  void eraseUnder(const std::string& directory) {
    const std::lock_guard lock(mutex_);
    std::erase_if(spares_, [&](const auto& entry) { return entry.first.starts_with(directory); });
  }

private:
  // Their bytes count: a spare's are the kept bytes of a draft's earlier candidate.
  static constexpr std::size_t maxSpares = maxCachedDrafts;
  static constexpr std::size_t maxSpareBytes = maxCachedDraftBytes / 4;
  std::mutex mutex_;
  std::unordered_map<std::string, SpareDraftCandidate> spares_;
};

SpareDraftCandidates& spareDraftCandidates() {
  static SpareDraftCandidates spares;
  return spares;
}

std::string draftCacheKey(const fs::path& draftDirectory) {
  return draftDirectory.lexically_normal().string();
}

// A record's references as its stored image holds them: sorted, without repeats.
std::vector<ModelChange> changesAsStored(std::vector<ModelChange> changes) {
  std::vector<ModelChange> stored = std::move(changes);
  for (ModelChange& change : stored) {
    // Most records come as stored already: only those that do not are sorted.
    if (change.record &&
        std::adjacent_find(change.record->references.begin(), change.record->references.end(),
                           [](const ModelKey& a, const ModelKey& b) { return !(a < b); }) !=
            change.record->references.end()) {
      std::vector<ModelKey>& references = change.record->references;
      std::sort(references.begin(), references.end());
      references.erase(std::unique(references.begin(), references.end()), references.end());
    }
  }
  return stored;
}

// One attempt of `readDraft`; nothing when a referenced file vanished under it. With `useCache`,
// data files whose references and identities match the cached state are not read again, and
// what is read and verified is kept.
std::optional<std::optional<StoredDraft>> readAttempt(const fs::path& directory, DraftLoad load,
                                                      std::vector<std::string>* eventIds, bool useCache) {
  std::optional<StoredDraft> draft = readDraftMeta(directory);
  const std::string key = useCache ? draftCacheKey(directory) : std::string();
  if (!draft) {
    if (useCache) {
      draftStateCache().erase(key);
    }
    return draft;
  }
  if (load == DraftLoad::Meta) {
    return draft;
  }
  const DraftFiles& files = draft->files;
  const std::shared_ptr<const CachedDraftState> cached = useCache ? draftStateCache().find(key) : nullptr;
  auto fresh = std::make_shared<CachedDraftState>();
  fresh->files = files;
  bool cacheable = useCache;
  bool readFromDisk = false;
  bool candidateKnown = false;
  if (cached && sameCandidateReference(cached->files, files)) {
    if (files.candidate == "-") {
      candidateKnown = true;
    } else if (const std::optional<DraftFileIdentity> now = draftFileIdentity(directory / files.candidate);
               now && now == cached->candidate) {
      draft->info.changes = cached->changes;
      fresh->candidate = cached->candidate;
      fresh->encoded = cached->encoded;
      fresh->marks = cached->marks;
      candidateKnown = true;
    }
  }
  if (!candidateKnown && files.candidate != "-") {
    const fs::path path = directory / files.candidate;
    const std::optional<DraftFileIdentity> before = draftFileIdentity(path);
    std::optional<Bytes> bytes;
    try {
      bytes = readPrefix(path, files.candidateBytes);
      require(StorageErrorKind::Corruption, !bytes || hexOf(sha256(*bytes)) == files.candidateDigest,
              "draft candidate file digest mismatch");
    } catch (const StorageError& error) {
      // A writer that published since this read began may be writing over the file as its next
      // candidate: the read starts again. Under the same meta record it is corruption.
      const std::optional<StoredDraft> now = readDraftMeta(directory);
      if (error.kind() == StorageErrorKind::Corruption && (!now || now->files != files)) {
        return std::nullopt;
      }
      throw;
    }
    if (!bytes) {
      return std::nullopt;
    }
    draft->info.changes = decodeCandidate(*bytes, files.candidateCount);
    cacheable = cacheable && before && before == draftFileIdentity(path);
    fresh->candidate = before;
    readFromDisk = true;
  }
  // Copied only when this read is kept: a read answered from the kept state leaves it as it is.
  const auto keep = [&] {
    if (cacheable && readFromDisk) {
      fresh->changes = draft->info.changes;
      draftStateCache().put(key, std::move(fresh));
    }
  };
  if (eventIds == nullptr && load != DraftLoad::Events) {
    if (cached && cached->journal && sameJournalReference(cached->files, files)) {
      fresh->journal = cached->journal;
    }
    keep();
    return draft;
  }
  if (eventIds != nullptr) {
    eventIds->clear();
  }
  if (files.journal == "-") {
    fresh->journal = std::make_shared<const CachedDraftJournal>(
        CachedDraftJournal{std::nullopt, {}, std::vector<WorkingCopyEvent>{}});
    readFromDisk = readFromDisk || !(cached && cached->journal && sameJournalReference(cached->files, files));
    keep();
    return draft;
  }
  const fs::path journalPath = directory / files.journal;
  if (cached && cached->journal && sameJournalReference(cached->files, files) &&
      (load != DraftLoad::Events || cached->journal->events)) {
    if (const std::optional<DraftFileIdentity> now = draftFileIdentity(journalPath);
        now && now == cached->journal->file) {
      if (eventIds != nullptr) {
        *eventIds = cached->journal->ids;
      }
      if (load == DraftLoad::Events) {
        draft->info.events = *cached->journal->events;
      }
      fresh->journal = cached->journal;
      keep();
      return draft;
    }
  }
  const std::optional<DraftFileIdentity> before = draftFileIdentity(journalPath);
  const std::optional<Bytes> bytes = readPrefix(journalPath, files.journalBytes);
  if (!bytes) {
    return std::nullopt;
  }
  const std::vector<JournalRecord> records = parseJournal(*bytes, draft->info.eventCount);
  CachedDraftJournal journal;
  journal.file = before;
  for (const JournalRecord& record : records) {
    journal.ids.push_back(record.id);
  }
  if (eventIds != nullptr) {
    *eventIds = journal.ids;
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
    if (cacheable) {
      journal.events = events;
    }
  }
  cacheable = cacheable && before && before == draftFileIdentity(journalPath);
  fresh->journal = std::make_shared<const CachedDraftJournal>(std::move(journal));
  readFromDisk = true;
  keep();
  return draft;
}

// Writes the `size` bytes at `data` at `offset`, repeating interrupted and short writes.
void writeDraftBytesAt(int fd, const std::uint8_t* data, std::uint64_t size, std::uint64_t offset,
                       std::string_view step) {
  std::uint64_t done = 0;
  while (done < size) {
    const std::int64_t put =
        sys::pwrite(fd, data + done, size - done, static_cast<std::int64_t>(offset + done));
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put == 0) {
      errno = EIO;
    }
    syscallChecked(put > 0, step);
    done += static_cast<std::uint64_t>(put);
  }
}

void appendToJournal(const fs::path& path, std::uint64_t validBytes, const Bytes& append) {
  Descriptor file(sys::open(path, O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
  syscallChecked(file.get() >= 0, "open draft journal");
  syscallChecked(sys::ftruncate(file.get(), static_cast<std::int64_t>(validBytes)) == 0,
                 "truncate draft journal tail");
  writeDraftBytesAt(file.get(), append.data(), append.size(), validBytes, "append draft journal");
  syscallChecked(sys::fsync(file.get()) == 0, "sync draft journal");
  syscallChecked(file.close(), "close draft journal");
}

// Renames the unreferenced candidate file `spare` to `path` and writes `bytes` over it, as
// durable as a new file before any meta record names it: only where they differ from the
// spare's, when it still is the file of those. A spare that is those bytes already is left
// unflushed: it was flushed when it was written and its identity shows no change since, and the
// meta's directory flush makes its new name durable. False, with nothing changed, when the spare
// is no longer there to be taken.
bool writeOverSpareCandidate(const fs::path& directory, const SpareDraftCandidate& spare,
                             const fs::path& path, const Bytes& bytes) {
  const fs::path from = directory / spare.name;
  const std::optional<DraftFileIdentity> identity = draftFileIdentity(from);
  if (!identity || sys::rename(from, path) != 0) {
    return false;
  }
  Descriptor file(sys::open(path, O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
  syscallChecked(file.get() >= 0, "open draft file");
  sys::Stat status;
  syscallChecked(sys::fstat(file.get(), &status) == 0, "stat draft file");
  require(StorageErrorKind::Corruption, S_ISREG(status.st_mode), "unsafe spare draft file");
  bool written = false;
  if (spare.bytes && spare.identity == identity &&
      spare.bytes->size() == static_cast<std::uint64_t>(identity->size)) {
    // Page by page: runs of pages that differ are written, the rest is already there.
    constexpr std::size_t page = 4096;
    const Bytes& was = *spare.bytes;
    const std::size_t common = std::min(was.size(), bytes.size());
    std::optional<std::size_t> runStart;
    for (std::size_t at = 0; at < common; at += page) {
      const std::size_t length = std::min(page, common - at);
      if (std::memcmp(bytes.data() + at, was.data() + at, length) != 0) {
        runStart = runStart.value_or(at);
      } else if (runStart) {
        writeDraftBytesAt(file.get(), bytes.data() + *runStart, at - *runStart, *runStart,
                          "write draft file");
        runStart.reset();
        written = true;
      }
    }
    const std::size_t from = runStart.value_or(common);
    writeDraftBytesAt(file.get(), bytes.data() + from, bytes.size() - from, from, "write draft file");
    written = written || from < bytes.size() || was.size() != bytes.size();
  } else {
    writeDraftBytesAt(file.get(), bytes.data(), bytes.size(), 0, "write draft file");
    written = true;
  }
  if (written) {
    syscallChecked(sys::ftruncate(file.get(), static_cast<std::int64_t>(bytes.size())) == 0,
                   "truncate draft file");
    syscallChecked(sys::fsync(file.get()) == 0, "sync draft file");
  }
  syscallChecked(file.close(), "close draft file");
  return true;
}

bool spareCandidateName(std::string_view name) {
  return name != "-" && fileReference(name, "candidate-");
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

namespace {

std::optional<StoredDraft> readDraftAttempts(const fs::path& draftDirectory, DraftLoad load,
                                             std::vector<std::string>* eventIds, bool useCache) {
  for (int attempt = 0; attempt < maxReadAttempts; ++attempt) {
    if (std::optional<std::optional<StoredDraft>> result =
            readAttempt(draftDirectory, load, eventIds, useCache)) {
      return std::move(*result);
    }
  }
  throw StorageError(StorageErrorKind::Busy, "draft changed repeatedly while reading");
}

}  // namespace

std::optional<StoredDraft> readDraft(const fs::path& draftDirectory, DraftLoad load,
                                     std::vector<std::string>* eventIds) {
  return readDraftAttempts(draftDirectory, load, eventIds, true);
}

std::optional<StoredDraft> readDraftFromDisk(const fs::path& draftDirectory, DraftLoad load,
                                             std::vector<std::string>* eventIds) {
  return readDraftAttempts(draftDirectory, load, eventIds, false);
}

CachedDraftUse cachedDraftUse() {
  return draftStateCache().use();
}

void forgetCachedDrafts(const fs::path& root) {
  draftStateCache().eraseUnder(draftCacheKey(workingCopyDirectory(root)) + "/");
  hydraulic::forgetKeptHydraulicJournals(root);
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

StoredDraft loadDraftForSave(const fs::path& root, std::string_view draftId,
                             std::vector<std::string>& eventIds) {
  const fs::path directory = workingCopyDirectory(root) / std::string(draftId);
  const std::string key = draftCacheKey(directory);
  if (std::shared_ptr<const CachedDraftState> kept = draftStateCache().take(key)) {
    // Held by nobody else (a reader that found it earlier would still copy from it), naming the
    // files the meta record names, each still the file it was.
    std::optional<StoredDraft> draft;
    if (kept.use_count() == 1 && kept->journal) {
      draft = readDraftMeta(directory);
    }
    const auto sameFile = [&](const std::string& name, const std::optional<DraftFileIdentity>& identity) {
      return name == "-" || draftFileIdentity(directory / name) == identity;
    };
    if (draft && sameCandidateReference(kept->files, draft->files) &&
        sameJournalReference(kept->files, draft->files) &&
        sameFile(draft->files.candidate, kept->candidate) &&
        sameFile(draft->files.journal, kept->journal->file)) {
      auto state = std::const_pointer_cast<CachedDraftState>(std::move(kept));
      draft->info.changes = std::move(state->changes);
      state->changes.clear();
      eventIds = state->journal->ids;
      draft->taken = std::move(state);
      return std::move(*draft);
    }
    draftStateCache().putBack(key, std::move(kept));
  }
  return loadDraft(root, draftId, DraftLoad::Changes, &eventIds);
}

bool patchKeptCandidate(const StoredDraft& stored, DraftUpdate& update) {
  if (!stored.taken || !update.changes || !update.changedKeys) {
    return false;
  }
  const auto& state = *std::static_pointer_cast<const CachedDraftState>(stored.taken);
  if (!state.encoded || !sameCandidateReference(state.files, stored.files) || stored.files.candidate == "-") {
    return false;
  }
  const Bytes& base = *state.encoded;
  const std::vector<ModelKey>& changed = *update.changedKeys;
  if (base.size() < candidateHeader.size() ||
      !std::equal(candidateHeader.begin(), candidateHeader.end(), base.begin())) {
    return false;
  }
  // Both run in key order: every entry of the kept candidate stays in the merged one, either as
  // it was (its bytes copied, in runs) or changed (encoded again).
  Bytes bytes;
  bytes.reserve(base.size() + 4096);
  std::size_t position = candidateHeader.size();
  std::size_t runStart = 0;
  std::optional<std::uint64_t> firstChange;
  const auto flushRun = [&](std::size_t end) {
    bytes.insert(bytes.end(), base.begin() + static_cast<std::ptrdiff_t>(runStart),
                 base.begin() + static_cast<std::ptrdiff_t>(end));
    runStart = end;
  };
  const auto baseKeyIs = [&](const ModelKey& key) {
    return position + key.size() <= base.size() &&
           std::memcmp(base.data() + position, key.data(), key.size()) == 0;
  };
  auto nextChanged = changed.begin();
  for (const ModelChange& change : *update.changes) {
    const ModelKey& key = change.key;
    while (nextChanged != changed.end() && *nextChanged < key) {
      ++nextChanged;
    }
    const bool again = nextChanged != changed.end() && *nextChanged == key;
    const bool kept = position < base.size() && baseKeyIs(key);
    if (!again && !kept) {
      return false;  // the kept candidate is not this one's base
    }
    const std::optional<std::size_t> end =
        kept ? candidateEntryEnd(base, position) : std::optional<std::size_t>(position);
    if (!end) {
      return false;
    }
    if (again) {
      flushRun(position);
      if (!firstChange) {
        firstChange = bytes.size();
      }
      appendCandidateEntry(bytes, change);
      runStart = *end;
    }
    position = *end;
  }
  if (position != base.size()) {
    return false;  // an entry of the kept candidate went missing
  }
  flushRun(position);
  require(StorageErrorKind::LimitExceeded, bytes.size() <= maxDraftFileBytes,
          "draft candidate exceeds the 8 MiB storage limit");
  update.unchangedCandidateBytes = firstChange.value_or(bytes.size());
  update.candidateBytes = std::move(bytes);
  return true;
}

void returnTakenDraft(const fs::path& root, StoredDraft& draft, bool copyRecords) noexcept {
  if (!draft.taken) {
    return;
  }
  try {
    const std::shared_ptr<CachedDraftState> state = std::static_pointer_cast<CachedDraftState>(draft.taken);
    draft.taken.reset();
    if (copyRecords) {
      state->changes = draft.info.changes;
    } else {
      state->changes = std::move(draft.info.changes);
      draft.info.changes.clear();
    }
    draftStateCache().putBack(draftCacheKey(workingCopyDirectory(root) / draft.info.draftId), state);
  } catch (...) {
    // Read from disk next time.
  }
}

WorkingCopyInfo readWorkingCopy(const fs::path& draftDirectory, DraftLoad load) {
  std::optional<StoredDraft> draft = readDraft(draftDirectory, load);
  if (!draft) {
    throw ProjectError(ProjectErrorKind::NotFound, "working copy not found");
  }
  return std::move(draft->info);
}

namespace {

// The cached state a draft update starts from, and which of its files still match the meta's.
struct PriorDraftState {
  std::shared_ptr<const CachedDraftState> state;
  bool recordsTaken = false;  // the save's read took the state's records: they come in the update
  bool candidate = false;
  bool journal = false;
};

// The cached state leaves the cache for the write: a failed or torn write leaves nothing that
// could outlive it, and the next read proves the files again.
PriorDraftState takePriorState(const fs::path& draftDirectory, const std::string& key, StoredDraft& stored) {
  PriorDraftState prior;
  prior.state = draftStateCache().take(key);
  // A state the save's read took holds its records no more: they come back in `update`.
  prior.recordsTaken = stored.taken != nullptr;
  if (prior.recordsTaken) {
    prior.state = std::static_pointer_cast<const CachedDraftState>(std::move(stored.taken));
    stored.taken.reset();
  }
  const std::shared_ptr<const CachedDraftState>& state = prior.state;
  prior.candidate = state && sameCandidateReference(state->files, stored.files) &&
                    (stored.files.candidate == "-" ||
                     draftFileIdentity(draftDirectory / stored.files.candidate) == state->candidate);
  prior.journal = state && state->journal && sameJournalReference(state->files, stored.files) &&
                  (stored.files.journal == "-" ||
                   draftFileIdentity(draftDirectory / stored.files.journal) == state->journal->file);
  return prior;
}

// Taken for this write: one the meta record names again (another writer's) is never written over.
std::optional<SpareDraftCandidate> takeSpareCandidate(const std::string& key, const DraftFiles& files) {
  std::optional<SpareDraftCandidate> spare = spareDraftCandidates().take(key);
  if (spare && (spare->name == files.candidate || spare->name == files.historySourceCandidate ||
                !spareCandidateName(spare->name))) {
    spare.reset();
  }
  return spare;
}

// One draft update in flight: the files its meta will name, the files it leaves behind and the
// state it caches once published.
struct DraftWrite {
  DraftFiles files;
  std::vector<std::string> obsolete;
  std::shared_ptr<CachedDraftState> next = std::make_shared<CachedDraftState>();
  bool candidateKnown = false;
  bool journalKnown = false;
  CachedDraftJournal journal;
};

void clearHistorySource(DraftWrite& write) {
  if (write.files.historySourceCandidate != "-") {
    write.obsolete.push_back(write.files.historySourceCandidate);
  }
  write.files.historySourceCandidate = "-";
  write.files.historySourceCandidateCount = 0;
  write.files.historySourceCandidateBytes = 0;
  write.files.historySourceCandidateDigest = "-";
}

// The candidate a history operation started from stays while that operation goes on: it is the
// stored candidate when the operation's first step follows it directly.
void carryHistorySource(const WorkingCopyInfo& before, const WorkingCopyInfo& info, const DraftFiles& stored,
                        DraftWrite& write) {
  if (!info.historyOperationId) {
    clearHistorySource(write);
  } else if (before.historyOperationId == info.historyOperationId) {
    if (info.generation != before.generation) {
      clearHistorySource(write);
    }
  } else if (info.historySourceGeneration == before.generation && before.generation != UINT64_MAX &&
             info.generation == before.generation + 1) {
    clearHistorySource(write);
    write.files.historySourceCandidate = stored.candidate;
    write.files.historySourceCandidateCount = stored.candidateCount;
    write.files.historySourceCandidateBytes = stored.candidateBytes;
    write.files.historySourceCandidateDigest = stored.candidateDigest;
  } else {
    clearHistorySource(write);
  }
}

// How many leading bytes `left` and `right` share.
std::uint64_t commonPrefixBytes(const Bytes& left, const Bytes& right) {
  constexpr std::size_t block = 4096;
  const std::size_t common = std::min(left.size(), right.size());
  std::size_t at = 0;
  while (at < common) {
    const std::size_t length = std::min(block, common - at);
    if (std::memcmp(left.data() + at, right.data() + at, length) != 0) {
      return static_cast<std::uint64_t>(
          std::mismatch(left.data() + at, left.data() + at + length, right.data() + at).first - left.data());
    }
    at += length;
  }
  return common;
}

// The digest of the update's candidate bytes and their marks, hashed on from the longest prefix
// known: that of the kept candidate they were patched from, or that of the spare's bytes, whose
// digest serves whole when the bytes are the same.
std::string candidateDigest(const DraftUpdate& update, const PriorDraftState& prior,
                            const std::optional<SpareDraftCandidate>& spare,
                            std::vector<CandidateDigestMark>& marks) {
  const Bytes& bytes = update.candidateBytes;
  const std::vector<CandidateDigestMark> noMarks;
  const std::vector<CandidateDigestMark>* fromMarks = &noMarks;
  std::uint64_t unchanged = 0;
  if (prior.recordsTaken && prior.state && update.unchangedCandidateBytes > 0) {
    fromMarks = &prior.state->marks;
    unchanged = update.unchangedCandidateBytes;
  }
  if (spare && spare->bytes && !spare->digest.empty() && unchanged < bytes.size()) {
    const std::uint64_t shared = commonPrefixBytes(*spare->bytes, bytes);
    if (shared == bytes.size() && spare->bytes->size() == bytes.size()) {
      marks = spare->marks;
      return spare->digest;
    }
    if (shared > unchanged) {
      fromMarks = &spare->marks;
      unchanged = shared;
    }
  }
  return hexOf(markedCandidateDigest(bytes, *fromMarks, unchanged, marks));
}

// Writes the update's new candidate, over the spare one where there is one. The candidate's digest
// is worked out once its bytes are written, before the meta that records it. Bytes patched from the
// kept candidate hash on from its last mark before their first change.
void writeCandidate(const fs::path& draftDirectory, DraftUpdate& update, const PriorDraftState& prior,
                    std::optional<SpareDraftCandidate>& spare, DraftWrite& write) {
  std::vector<CandidateDigestMark> marks;
  DraftFiles& files = write.files;
  if (files.candidate != "-") {
    write.obsolete.push_back(files.candidate);
  }
  files.candidate = "-";
  files.candidateCount = 0;
  files.candidateBytes = 0;
  files.candidateDigest = "-";
  if (update.changes->empty()) {
    return;
  }
  const std::string name = freshName("candidate-");
  bool overSpare = false;
  try {
    overSpare = spare &&
                writeOverSpareCandidate(draftDirectory, *spare, draftDirectory / name, update.candidateBytes);
  } catch (...) {
    // The spare, renamed to the new name, is half written and named by no meta record.
    const int error = errno;
    sys::unlink(draftDirectory / name);
    spare.reset();
    errno = error;
    throw;
  }
  if (!overSpare) {
    writeNewFile(draftDirectory / name, update.candidateBytes);
  }
  // A function of the bytes alone, whichever file holds them now.
  std::string digest = candidateDigest(update, prior, spare, marks);
  spare.reset();
  write.next->candidate = draftFileIdentity(draftDirectory / name);
  files.candidate = name;
  files.candidateCount = update.changes->size();
  files.candidateBytes = update.candidateBytes.size();
  files.candidateDigest = std::move(digest);
  write.next->encoded = std::make_shared<const Bytes>(std::move(update.candidateBytes));
  write.next->marks = std::move(marks);
}

// The candidate records the state caches: the update's new ones, or the kept candidate's.
void keepCandidateState(DraftUpdate& update, const PriorDraftState& prior, DraftWrite& write) {
  if (update.changes) {
    write.candidateKnown = update.changes->empty() || write.next->candidate.has_value();
    write.next->changes = changesAsStored(std::move(*update.changes));
  } else if (prior.candidate && (!prior.recordsTaken || update.unchangedCandidate)) {
    const CachedDraftState& state = *prior.state;
    write.next->changes =
        prior.recordsTaken ? changesAsStored(std::move(*update.unchangedCandidate)) : state.changes;
    write.next->candidate = state.candidate;
    write.next->encoded = state.encoded;
    write.next->marks = state.marks;
    write.candidateKnown = true;
  }
}

// Resets the journal or appends the update's events to it, chaining its digest on.
void writeJournal(const fs::path& draftDirectory, const DraftUpdate& update, const PriorDraftState& prior,
                  DraftWrite& write) {
  DraftFiles& files = write.files;
  CachedDraftJournal& journal = write.journal;
  if (update.resetJournal) {
    journal.events.emplace();
    write.journalKnown = true;
  } else if (prior.journal) {
    journal = *prior.state->journal;
    write.journalKnown = true;
  }
  if (update.resetJournal) {
    if (files.journal != "-") {
      write.obsolete.push_back(files.journal);
    }
    files.journal = "-";
    files.journalBytes = 0;
    files.journalDigest = "-";
  }
  if (update.events.empty()) {
    return;
  }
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
  journal.file = draftFileIdentity(draftDirectory / files.journal);
  write.journalKnown = write.journalKnown && journal.file.has_value();
  for (const WorkingCopyEvent& event : update.events) {
    WorkingCopyEvent appended = event;
    appended.eventId = UuidV7::parse(event.eventId)->toString();
    journal.ids.push_back(appended.eventId);
    if (journal.events) {
      journal.events->push_back(std::move(appended));
    }
  }
  files.journalBytes += update.journalAppend.size();
  files.journalDigest = hexOf(digest);
}

// Publication; `renamed` tells a failure after the new meta took the name (unconfirmed) from one
// before it, which published nothing.
void publishDraftMeta(const fs::path& draftDirectory, const WorkingCopyInfo& info, const DraftFiles& files,
                      bool& renamed) {
  const std::string body = metaBody(info, files);
  const fs::path temporary = draftDirectory / freshName(".meta-");
  writeNewFile(temporary, Bytes(body.begin(), body.end()));
  try {
    syscallChecked(sys::rename(temporary, draftDirectory / "meta") == 0, "publish draft meta");
  } catch (...) {
    sys::unlink(temporary);
    throw;
  }
  renamed = true;
  project_files::syncProjectDirectory(draftDirectory);
}

// After an update that published nothing (a full disk): the data files it wrote, and the spare it
// took, are named by no meta record and would hold their room until the next start.
void removeUnpublishedFiles(const fs::path& draftDirectory, const DraftFiles& stored,
                            const DraftFiles& written, const std::optional<SpareDraftCandidate>& spare) {
  const int error = errno;
  const auto kept = [&](const std::string& name) {
    return name == "-" || name == stored.candidate || name == stored.historySourceCandidate ||
           name == stored.journal;
  };
  for (const std::string& name : {written.candidate, written.journal}) {
    if (!kept(name)) {
      sys::unlink(draftDirectory / name);
    }
  }
  if (spare && !kept(spare->name)) {
    sys::unlink(draftDirectory / spare->name);
  }
  errno = error;
}

// The records stay with the caller's `info`: `stored` takes the fields, not a copy of them.
void keepPublishedInfo(StoredDraft& stored, WorkingCopyInfo& info) {
  std::vector<ModelChange> changes = std::move(info.changes);
  std::vector<WorkingCopyEvent> events = std::move(info.events);
  stored.info.changes.clear();
  stored.info.events.clear();
  try {
    stored.info = info;
  } catch (...) {
    info.changes = std::move(changes);
    info.events = std::move(events);
    throw;
  }
  info.changes = std::move(changes);
  info.events = std::move(events);
}

// Removes the files the published meta no longer names, keeping one old candidate as the spare.
void settleObsoleteFiles(const fs::path& draftDirectory, const std::string& key, const DraftWrite& write,
                         const std::string& previousCandidate, const PriorDraftState& prior,
                         std::optional<SpareDraftCandidate> spare) {
  const DraftFiles& files = write.files;
  // The candidate just replaced comes first: its bytes are known, and an undo after a save writes
  // them again.
  std::vector<std::string> obsolete = write.obsolete;
  std::stable_partition(obsolete.begin(), obsolete.end(),
                        [&](const std::string& name) { return name == previousCandidate; });
  for (const std::string& name : obsolete) {
    if (name != files.candidate && name != files.historySourceCandidate && name != files.journal) {
      // Kept only for a draft that goes on with a candidate: one committed or emptied leaves none.
      if (!spare && files.candidate != "-" && spareCandidateName(name)) {
        spare = SpareDraftCandidate{name, nullptr, std::nullopt, {}, {}};
        if (name == previousCandidate && prior.candidate && prior.state->encoded) {
          spare->bytes = prior.state->encoded;
          spare->identity = prior.state->candidate;
          if (prior.state->files.candidate == name) {
            spare->digest = prior.state->files.candidateDigest;
            spare->marks = prior.state->marks;
          }
        }
      } else {
        sys::unlink(draftDirectory / name);
      }
    }
  }
  if (spare && files.candidate == "-") {
    sys::unlink(draftDirectory / spare->name);
    spare.reset();
  }
  if (spare) {
    spareDraftCandidates().put(key, std::move(*spare));
  }
}

}  // namespace

void updateDraft(const fs::path& draftDirectory, StoredDraft& stored, WorkingCopyInfo& info,
                 DraftUpdate& update) {
  DraftWrite write;
  write.files = stored.files;
  const std::string key = draftCacheKey(draftDirectory);
  const PriorDraftState prior = takePriorState(draftDirectory, key, stored);
  const std::string previousCandidate = stored.files.candidate;
  std::optional<SpareDraftCandidate> spare = takeSpareCandidate(key, stored.files);
  carryHistorySource(stored.info, info, stored.files, write);
  bool renamed = false;
  try {
    if (update.changes) {
      writeCandidate(draftDirectory, update, prior, spare, write);
    }
    keepCandidateState(update, prior, write);
    writeJournal(draftDirectory, update, prior, write);
    publishDraftMeta(draftDirectory, info, write.files, renamed);
  } catch (...) {
    if (!renamed) {
      removeUnpublishedFiles(draftDirectory, stored.files, write.files, spare);
    }
    throw;
  }
  keepPublishedInfo(stored, info);
  stored.files = write.files;
  if (write.candidateKnown) {
    write.next->files = write.files;
    if (write.journalKnown) {
      write.next->journal = std::make_shared<const CachedDraftJournal>(std::move(write.journal));
    }
    draftStateCache().put(key, std::move(write.next));
  }
  settleObsoleteFiles(draftDirectory, key, write, previousCandidate, prior, std::move(spare));
}

void deleteDraft(const fs::path& root, std::string_view draftId) {
  const fs::path directory = workingCopyDirectory(root);
  draftStateCache().erase(draftCacheKey(directory / std::string(draftId)));
  spareDraftCandidates().take(draftCacheKey(directory / std::string(draftId)));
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
  // A database opened again proves every draft from disk once; the tidy below removes the spares.
  forgetCachedDrafts(root);
  spareDraftCandidates().eraseUnder(draftCacheKey(workingCopyDirectory(root)) + "/");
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
