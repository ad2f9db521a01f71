#pragma once

// The files of a draft: the meta record "VELTO-WORKING-COPY-10", the candidate file "VELC", the
// journal of "VELE" edit-event frames with its SHA-256 chain, and the lock-free reader and the
// one writer (`updateDraft`) of a draft directory. Nothing here locks: writers hold the draft's
// mutex, readers rely on the publication order (data files durable before the meta record that
// references them, which is replaced only by rename).

#include <velto/store/working_copy.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto::zofta::working_copy {

inline constexpr std::string_view metaMagic = "VELTO-WORKING-COPY-10";

// The file references of one meta record. Names are "-" or "candidate-"/"journal-" + UUIDv7.
struct DraftFiles {
  std::string candidate = "-";
  std::uint64_t candidateCount = 0;
  std::uint64_t candidateBytes = 0;
  std::string candidateDigest = "-";
  std::string historySourceCandidate = "-";
  std::uint64_t historySourceCandidateCount = 0;
  std::uint64_t historySourceCandidateBytes = 0;
  std::string historySourceCandidateDigest = "-";
  std::string journal = "-";
  std::uint64_t journalBytes = 0;
  std::string journalDigest = "-";

  friend bool operator==(const DraftFiles&, const DraftFiles&) = default;
};

struct StoredDraft {
  WorkingCopyInfo info;
  DraftFiles files;
  // The kept state a writer's read took out of memory (`loadDraftForSave`), its records moved to
  // `info.changes`: `updateDraft` builds the next kept state from it.
  std::shared_ptr<void> taken;
};

// How much of a draft a read takes.
enum class DraftLoad : std::uint8_t { Meta = 0, Changes = 1, Events = 2 };

// One prepared change of a draft.
struct DraftUpdate {
  std::optional<std::vector<ModelChange>> changes;  // the new candidate, sorted, unique
  // Without `changes`, the candidate's records when the read took them from the kept state.
  std::optional<std::vector<ModelChange>> unchangedCandidate;
  // Sorted: the keys whose records may differ from the kept candidate's. With a kept state taken
  // by the read, every other record's bytes are copied from the kept candidate's instead of
  // being encoded again.
  std::optional<std::vector<ModelKey>> changedKeys;
  // Filled by `prepareDraftUpdate`: how many leading bytes `candidateBytes` shares with the kept
  // candidate's (0 when encoded whole).
  std::uint64_t unchangedCandidateBytes = 0;
  std::vector<WorkingCopyEvent> events;  // appended to the journal
  bool resetJournal = false;
  Bytes candidateBytes;  // filled by `prepareDraftUpdate`
  Bytes journalAppend;   // filled by `prepareDraftUpdate`
};

std::filesystem::path workingCopyDirectory(const std::filesystem::path& root);
std::filesystem::path localCommitDirectory(const std::filesystem::path& root);

// Canonical UUIDv7 text.
bool validUuidV7(std::string_view text);
// 64 lower-case hexadecimal digits: a digest or a fingerprint.
bool lowerHex64(std::string_view text);

// Record fields.
std::uint64_t decimalField(std::string_view text);
Bytes unhexBytes(std::string_view text);
bool fileReference(std::string_view text, std::string_view prefix);

// The meta record text; checks nothing.
std::string metaBody(const WorkingCopyInfo& info, const DraftFiles& files);
// Parses and validates a meta record text of the draft `draftId` (the directory name).
StoredDraft parseDraftMeta(std::string_view text, std::string_view draftId);
// Reads "meta" of a draft directory; nothing when the draft does not exist.
std::optional<StoredDraft> readDraftMeta(const std::filesystem::path& draftDirectory);

// Edit events and the journal.
WorkingCopyEvent verifiedEditEvent(const Bytes& frame);
Digest chainJournal(const Digest& seed, const std::vector<WorkingCopyEvent>& events);

// Candidate files.
inline constexpr std::array<std::uint8_t, 5> candidateHeader{'V', 'E', 'L', 'C', 1};
Bytes encodeCandidate(const std::vector<ModelChange>& changes);
// Appends one entry (key, length, record image or the removal length), refusing a candidate
// over 8 MiB as `encodeCandidate` does.
void appendCandidateEntry(Bytes& bytes, const ModelChange& change);
// The end of the entry at `position` of candidate bytes; nothing when it runs past them.
std::optional<std::size_t> candidateEntryEnd(const Bytes& bytes, std::size_t position);
std::vector<ModelChange> decodeCandidate(const Bytes& bytes, std::uint64_t count);

// Fills the update's encoded bytes and enforces the 8 MiB limits before anything is written.
void prepareDraftUpdate(const StoredDraft& stored, DraftUpdate& update);
// The candidate bytes of `update.changes` from the kept candidate of the state `stored` took,
// copying what `update.changedKeys` leaves as it was; false (nothing filled) without one.
bool patchKeptCandidate(const StoredDraft& stored, DraftUpdate& update);

// File helpers of the draft directory.
void writeNewFile(const std::filesystem::path& path, const Bytes& bytes);
std::optional<Bytes> readPrefix(const std::filesystem::path& path, std::uint64_t length);

// The decoded and proved data files of recently used drafts are kept in memory, per draft
// directory, and reused while the meta record names the same files (name, length, digest) and
// each file still shows the device, inode, size and change times recorded when it was read or
// written here; anything else is read and proved again. Bounded, least recently used out.
inline constexpr std::size_t maxCachedDrafts = 64;
inline constexpr std::size_t maxCachedDraftBytes = std::size_t{256} << 20;

struct CachedDraftUse {
  std::size_t drafts = 0;
  std::size_t bytes = 0;
};
CachedDraftUse cachedDraftUse();
// Drops the kept state of every draft of the database at `root`.
void forgetCachedDrafts(const std::filesystem::path& root);

// The lock-free reader: at most 32 attempts while writers replace files underneath.
std::optional<StoredDraft> readDraft(const std::filesystem::path& draftDirectory, DraftLoad load,
                                     std::vector<std::string>* eventIds = nullptr);
// The same read without the decoded state kept in memory: every referenced file is read and
// proved.
std::optional<StoredDraft> readDraftFromDisk(const std::filesystem::path& draftDirectory, DraftLoad load,
                                             std::vector<std::string>* eventIds = nullptr);
StoredDraft loadDraft(const std::filesystem::path& root, std::string_view draftId, DraftLoad load,
                      std::vector<std::string>* eventIds = nullptr);
WorkingCopyInfo readWorkingCopy(const std::filesystem::path& draftDirectory, DraftLoad load);

// The read of a save: `loadDraft` at `DraftLoad::Changes` with the event ids, except that a kept
// state that still matches the files is taken out of memory and its records moved, not copied.
// `returnTakenDraft` puts it back when the save ends without publishing.
StoredDraft loadDraftForSave(const std::filesystem::path& root, std::string_view draftId,
                             std::vector<std::string>& eventIds);
// Puts back the state `loadDraftForSave` took, with the records of `draft.info.changes`, which
// must be those it moved out: moved back, or copied when the caller still needs them. Never
// throws: a state that cannot go back is read from disk again.
void returnTakenDraft(const std::filesystem::path& root, StoredDraft& draft, bool copyRecords) noexcept;

// Gives the kept state a writer's read took back to memory when the writer ends before it
// publishes (or hands the records on and clears `active`).
struct TakenDraftReturn {
  const std::filesystem::path& root;
  StoredDraft& draft;
  bool active = true;
  TakenDraftReturn(const std::filesystem::path& databaseRoot, StoredDraft& taken)
      : root(databaseRoot), draft(taken) {}
  TakenDraftReturn(const TakenDraftReturn&) = delete;
  TakenDraftReturn& operator=(const TakenDraftReturn&) = delete;
  ~TakenDraftReturn() {
    if (active) {
      returnTakenDraft(root, draft, false);
    }
  }
};

// Publishes `info` with the file work of `update` (prepared; its changes are taken to be kept in
// memory); `stored` follows on success with the fields and files of `info`, without its records
// and events (`info` keeps them).
void updateDraft(const std::filesystem::path& draftDirectory, StoredDraft& stored, WorkingCopyInfo& info,
                 DraftUpdate& update);

// Removes a draft directory: renamed away first, so it is gone for readers at once.
void deleteDraft(const std::filesystem::path& root, std::string_view draftId);

// The published draft ids of "working-copies", ascending.
std::vector<std::string> publishedDraftIds(const std::filesystem::path& workingCopies);

// Start-up: removes staged and deleted drafts and the files no meta record references. A draft
// whose meta record cannot be read is left as it is.
void removeDraftRemnants(const std::filesystem::path& root);

}  // namespace velto::zofta::working_copy
