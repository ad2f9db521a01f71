// The formats of a draft: the meta record text, edit-event frames, the journal chain and the
// candidate file; the save fingerprint and the merged candidate. Pure functions.

#include "working_copy_files.h"

#include "project_files.h"
#include "store_io.h"

#include <velto/model/edit_frame_format.h>
#include <velto/store/model_record.h>
#include <velto/store/project_service.h>
#include <velto/store/zofta_crypto.h>

#include <algorithm>
#include <array>
#include <map>

namespace velto::zofta {
namespace working_copy {
namespace {

// The smallest frame has a payload that is just the transaction id. The maximum payload below
// counts that id too, so only the minimum names it separately.
constexpr std::size_t minFrameBytes =
    model::kEditFrameHeaderBytes + model::kEditFrameTransactionIdBytes + model::kEditFrameDigestBytes;
constexpr std::size_t maxFrameBytes =
    model::kEditFrameHeaderBytes + model::kEditFrameMaximumPayloadBytes + model::kEditFrameDigestBytes;
// Stands in a candidate entry's length field to mark a removal, so a real record image must be
// shorter than this value; appendCandidateEntry checks that.
constexpr std::uint32_t removalLength = 0xFFFFFFFF;

// Used for stored data that breaks the format. Being noreturn, it lets callers use a checked value
// right after the if, with no return of their own.
[[noreturn]] void corrupt(const std::string& message) {
  throw StorageError(StorageErrorKind::Corruption, message);
}

// A bad event frame is reported as an invalid project request, not as storage corruption, so
// callers can tell the two apart by exception type.
[[noreturn]] void invalidEvent(const char* message) {
  throw ProjectError(ProjectErrorKind::Invalid, message);
}

// An absent value is written as "-" so that its line still exists; the parser reads a fixed
// sequence and has no notion of an optional line.
std::string optionalText(const std::optional<std::string>& value) {
  return value ? *value : "-";
}

std::string optionalNumber(const std::optional<std::uint64_t>& value) {
  return value ? std::to_string(*value) : "-";
}

// Writes the four tab-separated pieces that parseFileRef splits again: name, count, bytes, digest.
// An unused file must come out as "-", 0, 0, "-" to be accepted on reading.
std::string fileLine(std::string_view name, std::uint64_t count, std::uint64_t bytes,
                     std::string_view digest) {
  return std::string(name) + '\t' + std::to_string(count) + '\t' + std::to_string(bytes) + '\t' +
         std::string(digest);
}

struct FileRef {
  std::string name;
  std::uint64_t count = 0;
  std::uint64_t bytes = 0;
  std::string digest;
};

// Keeps empty pieces and returns at least one, so "a\t\tb" gives three pieces. A doubled or
// missing tab therefore shows up in the caller's count of pieces.
std::vector<std::string_view> splitTabs(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = text.find('\t', start);
    if (tab == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, tab - start));
    start = tab + 1;
  }
}

// Accepts a reference in two forms only: wholly empty or wholly named. The prefix keeps a journal
// name out of a candidate field and the reverse, and message tells the caller's field apart in the
// error.
FileRef parseFileRef(std::string_view value, std::string_view prefix, std::uint64_t maxCount,
                     const char* message) {
  const std::vector<std::string_view> pieces = splitTabs(value);
  if (pieces.size() != 4 || !fileReference(pieces[0], prefix)) {
    corrupt(message);
  }
  FileRef ref{std::string(pieces[0]), decimalField(pieces[1]), decimalField(pieces[2]),
              std::string(pieces[3])};
  // A mix of the two forms, such as the name "-" with count 3, matches neither and is corrupt. A
  // named file must hold at least one entry and carry a digest.
  const bool empty = ref.name == "-" && ref.count == 0 && ref.bytes == 0 && ref.digest == "-";
  const bool named = ref.name != "-" && ref.count >= 1 && lowerHex64(ref.digest);
  if (ref.count > maxCount || ref.bytes > maxDraftFileBytes || !(empty || named)) {
    corrupt(message);
  }
  return ref;
}

bool validRevisionText(std::string_view text) {
  return RevisionId::parse(text).has_value();
}

// Reads the record's lines in their fixed order.
class MetaLines {
public:
  // Keeps only a view, and the values returned by next() are views into the same text, so that
  // text must outlive both.
  explicit MetaLines(std::string_view body) : rest_(body) {}

  // Consumes one line and returns what follows the tab: for key "dirty" the line "dirty\t1" gives
  // "1". A missing, renamed or reordered line throws, so callers must ask for keys in exactly the
  // order metaBody writes them.
  std::string_view next(std::string_view key) {
    const std::size_t end = rest_.find('\n');
    const std::string_view line = rest_.substr(0, end);
    // The size test comes before the index, so line[key.size()] exists when it is read. The tab
    // test stops a longer key that merely begins with this one from matching.
    if (end == std::string_view::npos || line.size() <= key.size() || !line.starts_with(key) ||
        line[key.size()] != '\t') {
      corrupt("invalid working-copy record field: " + std::string(key));
    }
    rest_.remove_prefix(end + 1);
    return line.substr(key.size() + 1);
  }
  bool finished() const { return rest_.empty(); }

private:
  std::string_view rest_;
};

}  // namespace

std::filesystem::path workingCopyDirectory(const std::filesystem::path& root) {
  return root / "working-copies";
}

std::filesystem::path localCommitDirectory(const std::filesystem::path& root) {
  return root / "local-commits";
}

// Sixty-four hex digits spell a 32-byte digest, the form in which file digests and the last-save
// fingerprint are stored.
bool lowerHex64(std::string_view text) {
  return text.size() == 64 &&
         std::all_of(text.begin(), text.end(), [](char c) { return hexDigitValue(c) >= 0; });
}

// Turning the parsed id back into text and comparing accepts just the spelling toString() writes,
// so one id cannot appear in a record or file name under two spellings.
bool validUuidV7(std::string_view text) {
  const std::optional<UuidV7> parsed = UuidV7::parse(text);
  return parsed && parsed->toString() == text;
}

// Accepts one spelling per number: "0" and "17" pass, while "", "+1" and "017" are corrupt. A
// rewritten record therefore reproduces its numbers exactly.
std::uint64_t decimalField(std::string_view text) {
  const bool digits =
      !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits || (text.size() > 1 && text[0] == '0') || text.size() > 20) {
    corrupt("invalid draft decimal field");
  }
  std::uint64_t value = 0;
  for (const char c : text) {
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, as unsigned overflow would wrap silently. With value
    // 1844674407370955161, digit 5 gives UINT64_MAX and passes; digit 6 lowers the bound to
    // 1844674407370955160 and is rejected.
    if (value > (UINT64_MAX - digit) / 10) {
      corrupt("invalid draft decimal field");
    }
    value = value * 10 + digit;
  }
  return value;
}

// The limit is on characters, two per byte, so at most 8388608 bytes result. An odd length is
// refused first, which keeps text[i + 1] in range.
Bytes unhexBytes(std::string_view text) {
  if (text.size() > 16777216 || text.size() % 2 != 0) {
    corrupt("invalid draft model record encoding");
  }
  Bytes bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = hexDigitValue(text[i]);
    const int low = hexDigitValue(text[i + 1]);
    if (high < 0 || low < 0) {
      corrupt("invalid draft hexadecimal digit");
    }
    bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  return bytes;
}

// "-" counts as a valid reference to no file. Otherwise the whole tail after the prefix must be a
// UUID, so a name read from a record cannot carry a directory part or an extra suffix.
bool fileReference(std::string_view text, std::string_view prefix) {
  return text == "-" || (text.starts_with(prefix) && validUuidV7(text.substr(prefix.size())));
}

// Writes each field on its own line, present or not. The draft id is not among them:
// parseDraftMeta takes it as an argument. The journal's count comes from info.eventCount, since
// DraftFiles holds no journal count.
std::string metaBody(const WorkingCopyInfo& info, const DraftFiles& files) {
  // The order here is part of the format. Moving, adding or renaming a line needs the same change
  // in the parser's sequence of next() calls, or records written here will be rejected.
  const std::pair<std::string_view, std::string> lines[] = {
      {"project", info.projectId},
      {"branch", info.branchId},
      {"base", info.baseRevision ? info.baseRevision->toString() : "-"},
      {"session", info.sessionId},
      {"generation", std::to_string(info.generation)},
      {"dirty", info.dirty ? "1" : "0"},
      {"validation", "unvalidated"},
      {"lease-session", optionalText(info.leaseSessionId)},
      {"lease-token", optionalText(info.fencingToken)},
      {"lease-expires", std::to_string(info.leaseExpiresAtMs)},
      {"candidate",
       fileLine(files.candidate, files.candidateCount, files.candidateBytes, files.candidateDigest)},
      {"history-source-candidate",
       fileLine(files.historySourceCandidate, files.historySourceCandidateCount,
                files.historySourceCandidateBytes, files.historySourceCandidateDigest)},
      {"journal", fileLine(files.journal, info.eventCount, files.journalBytes, files.journalDigest)},
      {"last-save", optionalText(info.lastSaveFingerprint)},
      {"history-revision", optionalText(info.historyRevisionId)},
      {"history-operation", optionalText(info.historyOperationId)},
      {"history-source-generation", optionalNumber(info.historySourceGeneration)},
      {"history-action-position", optionalNumber(info.historyActionPosition)},
      {"history-archive-operation", optionalText(info.historyArchiveOperationId)},
      {"draft-action-position", optionalNumber(info.draftActionPosition)},
      {"fork-revision", optionalText(info.forkRevisionId)},
      {"fork-action-position", optionalNumber(info.forkActionPosition)},
      {"fork-archive-operation", optionalText(info.forkOperationId)},
  };
  std::string body(metaMagic);
  body += '\n';
  for (const auto& [key, value] : lines) {
    body += key;
    body += '\t';
    body += value;
    body += '\n';
  }
  return body;
}

namespace {

// The generation, the dirty and validation states and the lease.
void readDraftState(MetaLines& lines, WorkingCopyInfo& info) {
  info.generation = decimalField(lines.next("generation"));
  const std::string_view dirty = lines.next("dirty");
  if (dirty != "0" && dirty != "1") {
    corrupt("invalid draft dirty state");
  }
  info.dirty = dirty == "1";
  if (lines.next("validation") != "unvalidated") {
    corrupt("invalid draft validation state");
  }
  const std::string_view leaseSession = lines.next("lease-session");
  const std::string_view leaseToken = lines.next("lease-token");
  info.leaseExpiresAtMs = decimalField(lines.next("lease-expires"));
  // The lease is all or nothing: both ids with a nonzero expiry, or two "-" with 0. Whether the
  // expiry has passed is not looked at here.
  const bool noLease = leaseSession == "-" && leaseToken == "-" && info.leaseExpiresAtMs == 0;
  const bool fullLease = validUuidV7(leaseSession) && validUuidV7(leaseToken) && info.leaseExpiresAtMs != 0;
  if (!noLease && !fullLease) {
    corrupt("invalid draft lease record");
  }
  if (fullLease) {
    info.leaseSessionId = std::string(leaseSession);
    info.fencingToken = std::string(leaseToken);
  }
}

// The candidate, history source and journal files, and the last save's fingerprint.
void readDraftFiles(MetaLines& lines, StoredDraft& draft) {
  WorkingCopyInfo& info = draft.info;
  DraftFiles& files = draft.files;
  const FileRef candidate = parseFileRef(lines.next("candidate"), "candidate-", maxDraftChanges,
                                         "invalid draft candidate reference");
  const FileRef source = parseFileRef(lines.next("history-source-candidate"), "candidate-", maxDraftChanges,
                                      "invalid history source candidate reference");
  const FileRef journal =
      parseFileRef(lines.next("journal"), "journal-", maxDraftEvents, "invalid draft journal reference");
  // Filled by position, so the order must follow the members of DraftFiles. The journal's count
  // has no place there and goes to info.eventCount, which the cursor checks read later.
  files = DraftFiles{candidate.name, candidate.count, candidate.bytes, candidate.digest,
                     source.name,    source.count,    source.bytes,    source.digest,
                     journal.name,   journal.bytes,   journal.digest};
  info.eventCount = journal.count;
  const std::string_view lastSave = lines.next("last-save");
  if (lastSave != "-") {
    if (!lowerHex64(lastSave)) {
      corrupt("invalid last-save fingerprint");
    }
    info.lastSaveFingerprint = std::string(lastSave);
  }
}

// The history and fork cursor fields as they stand in the record ("-" where absent).
struct DraftCursorFields {
  std::string_view hr;   // history revision
  std::string_view ho;   // history operation
  std::string_view hsg;  // history source generation
  std::string_view hap;  // history action position
  std::string_view hao;  // history archive operation
  std::string_view dap;  // draft action position
  std::string_view fr;   // fork revision
  std::string_view fap;  // fork action position
  std::string_view fao;  // fork archive operation
};

DraftCursorFields readDraftCursorFields(MetaLines& lines) {
  DraftCursorFields c;
  c.hr = lines.next("history-revision");
  c.ho = lines.next("history-operation");
  c.hsg = lines.next("history-source-generation");
  c.hap = lines.next("history-action-position");
  c.hao = lines.next("history-archive-operation");
  c.dap = lines.next("draft-action-position");
  c.fr = lines.next("fork-revision");
  c.fap = lines.next("fork-action-position");
  c.fao = lines.next("fork-archive-operation");
  return c;
}

// The fork source and the history cursors, each complete or absent and agreeing with the journal
// and the generation.
void applyDraftCursors(const DraftCursorFields& c, StoredDraft& draft) {
  WorkingCopyInfo& info = draft.info;
  const DraftFiles& files = draft.files;
  // The names bind by position, not by name, so they must keep the declaration order of
  // DraftCursorFields. Two swapped names would still compile, as all members have the same type.
  const auto [hr, ho, hsg, hap, hao, dap, fr, fap, fao] = c;
  const bool noFork = fr == "-" && fap == "-" && fao == "-";
  // A fork needs its revision, position and archive operation together, and a journal with at
  // least one event. Testing fap against "-" before decimalField keeps a missing position under
  // this message.
  if (!noFork && !(validRevisionText(fr) && fap != "-" && validUuidV7(fao) &&
                   decimalField(fap) <= maxDraftEvents && info.eventCount >= 1)) {
    corrupt("invalid archived source of forked draft journal");
  }
  if (fr != "-") {
    info.forkRevisionId = std::string(fr);
    info.forkActionPosition = decimalField(fap);
    info.forkOperationId = std::string(fao);
  }
  if (dap != "-") {
    info.draftActionPosition = decimalField(dap);
    // An active cursor has no history revision or archive and may stand anywhere from 0 to
    // eventCount. A suspended one stands at 0 while a complete archived position is being viewed.
    // With 3 events, position 2 is valid only when active.
    const bool active = hr == "-" && hap == "-" && hao == "-";
    const bool suspended =
        *info.draftActionPosition == 0 && validRevisionText(hr) && hap != "-" && validUuidV7(hao);
    if (info.eventCount < 1 || *info.draftActionPosition > info.eventCount || !(active || suspended)) {
      corrupt("invalid active/suspended draft history cursor");
    }
  }
  // The archived position and its archive operation come as a pair and need a history revision; a
  // revision alone, without the pair, is allowed.
  if (!(hap == "-" && hao == "-") && !(hap != "-" && validUuidV7(hao) && hr != "-")) {
    corrupt("incomplete action-level history cursor in draft meta");
  }
  if (hap != "-") {
    info.historyActionPosition = decimalField(hap);
    if (*info.historyActionPosition > maxDraftEvents) {
      corrupt("history action position is out of range");
    }
    info.historyArchiveOperationId = std::string(hao);
  }
  // Any navigation at all needs an operation id and a source generation, plus a revision or a
  // draft position to say where it points. An operation id on its own is rejected.
  const bool noNavigation = hr == "-" && ho == "-" && hsg == "-" && dap == "-";
  if (!noNavigation && !(validUuidV7(ho) && hsg != "-" && (validRevisionText(hr) || dap != "-"))) {
    corrupt("incomplete history navigation cursor in draft meta");
  }
  if (hr != "-") {
    info.historyRevisionId = std::string(hr);
  }
  if (hr != "-" || dap != "-") {
    info.historyOperationId = std::string(ho);
    info.historySourceGeneration = decimalField(hsg);
    // The cursor holds only for the generation right after its source: source 4 needs generation
    // 5. UINT64_MAX is excluded first because adding one would wrap to 0.
    const bool follows =
        *info.historySourceGeneration != UINT64_MAX && *info.historySourceGeneration + 1 == info.generation;
    // With a draft position there must be events, and a history revision may accompany it only at
    // position 0. Without one, the journal must be empty and no save fingerprint may remain.
    const bool journalState = dap != "-"
                                  ? info.eventCount >= 1 && (hr == "-" || *info.draftActionPosition == 0)
                                  : info.eventCount == 0 && !info.lastSaveFingerprint;
    if (!follows || !journalState) {
      corrupt("invalid history navigation generation or journal state");
    }
  }
  // A source candidate is kept only for a navigation step, so it needs an operation and a source
  // generation directly before the current one. Without them nothing in the record would account
  // for the file.
  if (files.historySourceCandidate != "-" && !(info.historyOperationId && info.historySourceGeneration &&
                                               *info.historySourceGeneration != UINT64_MAX &&
                                               *info.historySourceGeneration + 1 == info.generation)) {
    corrupt("orphaned history source candidate reference");
  }
}

}  // namespace

// Either returns a draft whose fields agree with each other or throws. It checks the text of the
// record alone: the files it names are not opened, so their sizes and digests are not compared
// here.
StoredDraft parseDraftMeta(std::string_view text, std::string_view draftId) {
  // The size test guards the index after the marker. Requiring a final newline rejects a record
  // cut off in its last line.
  if (text.size() < metaMagic.size() + 1 || !text.starts_with(metaMagic) || text[metaMagic.size()] != '\n' ||
      text.back() != '\n') {
    corrupt("invalid working-copy record marker");
  }
  StoredDraft draft;
  WorkingCopyInfo& info = draft.info;
  DraftFiles& files = draft.files;
  info.draftId = std::string(draftId);
  MetaLines lines(text.substr(metaMagic.size() + 1));
  const std::string_view project = lines.next("project");
  const std::string_view branch = lines.next("branch");
  const std::string_view base = lines.next("base");
  const std::string_view session = lines.next("session");
  readDraftState(lines, info);
  readDraftFiles(lines, draft);
  // Comes after the two readers above for two reasons: the cursor lines follow theirs in the text,
  // and the checks use values those readers set.
  applyDraftCursors(readDraftCursorFields(lines), draft);
  if (!lines.finished()) {
    corrupt("trailing working-copy record content");
  }
  // Events and a save fingerprint exist together or not at all, and a draft with events has
  // reached at least generation 1.
  const bool journalConsistent = (info.eventCount == 0 && !info.lastSaveFingerprint) ||
                                 (info.eventCount >= 1 && info.lastSaveFingerprint && info.generation >= 1);
  if (!journalConsistent) {
    corrupt("inconsistent draft journal metadata");
  }
  if (!ProjectId::parse(project) || !BranchId::parse(branch) || !validUuidV7(session)) {
    corrupt("invalid working-copy project, branch or session identity");
  }
  info.projectId = std::string(project);
  info.branchId = std::string(branch);
  info.sessionId = std::string(session);
  if (base != "-") {
    const std::optional<RevisionId> revision = RevisionId::parse(base);
    if (!revision) {
      corrupt("invalid working-copy base revision");
    }
    info.baseRevision = *revision;
  }
  if (info.historyRevisionId && !info.baseRevision) {
    corrupt("history cursor requires a committed draft base");
  }
  // The dirty flag repeats what the candidate count says, so a disagreement between them means a
  // damaged record: dirty "1" with 0 candidate changes is rejected.
  if (info.dirty != (files.candidateCount >= 1)) {
    corrupt("invalid draft dirty/change mismatch");
  }
  return draft;
}

// Checks the size, marker, version, length, digest and id in that order, each step making the next
// one's reads valid. The returned event takes its id from the frame itself, so the two cannot
// disagree.
WorkingCopyEvent verifiedEditEvent(const Bytes& frame) {
  if (frame.size() < minFrameBytes || frame.size() > maxFrameBytes ||
      !std::equal(frame.begin(), frame.begin() + model::kEditFrameMagicBytes, model::kEditFrameMagic) ||
      frame[model::kEditFrameMagicBytes] != model::kEditFrameVersion) {
    invalidEvent("invalid edit event frame");
  }
  constexpr std::size_t header = model::kEditFrameHeaderBytes;
  const std::uint32_t length = getBigEndian32(frame.data() + model::kEditFrameMagicBytes + 1);
  // The length covers the payload, transaction id included, and must account for the frame
  // exactly, leaving no spare bytes. The sum is done in 64 bits so that a huge length cannot wrap
  // to a matching size.
  if (length < model::kEditFrameTransactionIdBytes ||
      std::uint64_t{length} + header + model::kEditFrameDigestBytes != frame.size()) {
    invalidEvent("invalid edit event length");
  }
  // The digest covers the payload only; the header fields are checked by the comparisons above.
  const Digest digest = crypto::sha256(frame.data() + header, length);
  if (!std::equal(digest.begin(), digest.end(), frame.begin() + header + length)) {
    invalidEvent("edit event digest mismatch");
  }
  UuidV7 id;
  std::copy_n(frame.begin() + header, model::kEditFrameTransactionIdBytes, id.bytes.begin());
  const std::string text = id.toString();
  if (!validUuidV7(text)) {
    invalidEvent("invalid edit event UUIDv7");
  }
  return WorkingCopyEvent{text, frame};
}

// Each digest hashes the previous one followed by the frame: d1 = SHA-256(seed, f1), d2 =
// SHA-256(d1, f2). New events can thus be chained from the last digest without rereading old
// frames, and reordering frames changes the result. No events return the seed.
Digest chainJournal(const Digest& seed, const std::vector<WorkingCopyEvent>& events) {
  Digest digest = seed;
  for (const WorkingCopyEvent& event : events) {
    crypto::Sha256 hash;
    hash.update(digest.data(), digest.size());
    hash.update(event.frame.data(), event.frame.size());
    digest = hash.finish();
  }
  return digest;
}

Bytes encodeCandidate(const std::vector<ModelChange>& changes) {
  // Sized once for all the records: a whole candidate is rewritten on each save that changes it.
  std::size_t bound = 5;
  for (const ModelChange& change : changes) {
    bound += change.key.size() + 4;
    if (change.record) {
      bound += 15 + 16 * change.record->references.size() + change.record->payload.size();
    }
  }
  Bytes bytes;
  // The bound only saves reallocations; the vector would still grow if it were short. The cap
  // avoids reserving far beyond what appendCandidateEntry lets through.
  bytes.reserve(std::min<std::size_t>(bound, maxDraftFileBytes + 64));
  bytes.assign(candidateHeader.begin(), candidateHeader.end());
  // Entries are written in the order given, unsorted, while decodeCandidate demands strictly
  // ascending keys, so the caller must pass them that way.
  for (const ModelChange& change : changes) {
    appendCandidateEntry(bytes, change);
  }
  return bytes;
}

// Appends the key, a four-byte big-endian length and the record image; a removal has the marker
// length and no image. On a limit error the bytes already appended stay in the buffer.
void appendCandidateEntry(Bytes& bytes, const ModelChange& change) {
  bytes.insert(bytes.end(), change.key.begin(), change.key.end());
  std::array<std::uint8_t, 4> length{};
  if (change.record) {
    // Kept as an index because appending the record may reallocate the buffer and leave a pointer
    // dangling.
    const std::size_t lengthAt = bytes.size();
    bytes.insert(bytes.end(), length.begin(), length.end());
    appendModelRecord(bytes, *change.record);
    const std::size_t image = bytes.size() - lengthAt - length.size();
    require(StorageErrorKind::LimitExceeded, image < removalLength,
            "draft candidate exceeds the 8 MiB storage limit");
    putBigEndian32(bytes.data() + lengthAt, static_cast<std::uint32_t>(image));
  } else {
    putBigEndian32(length.data(), removalLength);
    bytes.insert(bytes.end(), length.begin(), length.end());
  }
  // Measures the whole buffer, header and earlier entries included, so the limit applies to the
  // file and not to one entry.
  require(StorageErrorKind::LimitExceeded, bytes.size() <= maxDraftFileBytes,
          "draft candidate exceeds the 8 MiB storage limit");
}

// Finds where an entry ends without decoding its record. From position 5, a removal ends at 25 and
// a 30-byte image at 55; nullopt means the entry does not fit in the bytes.
std::optional<std::size_t> candidateEntryEnd(const Bytes& bytes, std::size_t position) {
  if (position > bytes.size() || bytes.size() - position < 20) {
    return std::nullopt;
  }
  const std::uint32_t length = getBigEndian32(bytes.data() + position + 16);
  if (length == removalLength) {
    return position + 20;
  }
  // Compares by subtraction, which cannot wrap since the 20 fixed bytes are known to be there.
  if (bytes.size() - position - 20 < length) {
    return std::nullopt;
  }
  return position + 20 + length;
}

std::vector<ModelChange> decodeCandidate(const Bytes& bytes, std::uint64_t count) {
  if (bytes.size() < 5 || !std::equal(bytes.begin(), bytes.begin() + 4, "VELC") || bytes[4] != 1) {
    corrupt("invalid draft candidate file header");
  }
  std::vector<ModelChange> changes;
  // The count comes from the caller, so the reservation is capped; an oversized count then fails
  // as truncated instead of first asking for a huge allocation.
  changes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, maxDraftChanges)));
  std::size_t position = 5;
  for (std::uint64_t i = 0; i < count; ++i) {
    // position never passes the end here, because it is advanced only after the remaining bytes
    // have been checked, so the subtraction cannot wrap.
    if (bytes.size() - position < 20) {
      corrupt("truncated draft candidate record");
    }
    ModelChange change;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(position), 16, change.key.begin());
    // Strict order rules out duplicates as well, and it is what lets mergedCandidate take its
    // single-pass route.
    if (!changes.empty() && !(changes.back().key < change.key)) {
      corrupt("unsorted or duplicate draft changes");
    }
    const std::uint32_t length = getBigEndian32(bytes.data() + position + 16);
    position += 20;
    if (length != removalLength) {
      if (bytes.size() - position < length) {
        corrupt("truncated draft candidate record");
      }
      const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(position);
      change.record = decodeModelRecord(Bytes(begin, begin + length));
      position += length;
    }
    changes.push_back(std::move(change));
  }
  if (position != bytes.size()) {
    corrupt("trailing draft candidate content");
  }
  return changes;
}

// Fills the output fields of update from its changes and events. They are cleared first, so
// preparing the same update again does not append twice.
void prepareDraftUpdate(const StoredDraft& stored, DraftUpdate& update) {
  update.candidateBytes.clear();
  update.journalAppend.clear();
  update.unchangedCandidateBytes = 0;
  // The order of the tests matters: patchKeptCandidate is tried only when there are changes, and a
  // full encoding follows only if it returns false. An empty change list leaves candidateBytes
  // empty.
  if (update.changes && !update.changes->empty() && !patchKeptCandidate(stored, update)) {
    update.candidateBytes = encodeCandidate(*update.changes);
  }
  for (const WorkingCopyEvent& event : update.events) {
    const std::optional<UuidV7> id = UuidV7::parse(event.eventId);
    if (!id || !id->isVersion7()) {
      throw StorageError(StorageErrorKind::Internal, "invalid journal event UUIDv7");
    }
    std::array<std::uint8_t, 4> length{};
    putBigEndian32(length.data(), static_cast<std::uint32_t>(event.frame.size()));
    // A journal entry is the 16-byte id, a four-byte length and the frame, so a 100-byte frame
    // adds 120 bytes.
    update.journalAppend.insert(update.journalAppend.end(), id->bytes.begin(), id->bytes.end());
    update.journalAppend.insert(update.journalAppend.end(), length.begin(), length.end());
    update.journalAppend.insert(update.journalAppend.end(), event.frame.begin(), event.frame.end());
  }
  // A reset replaces the old journal, so its bytes do not count towards the limit.
  const std::uint64_t existing = update.resetJournal ? 0 : stored.files.journalBytes;
  require(StorageErrorKind::LimitExceeded, existing + update.journalAppend.size() <= maxDraftFileBytes,
          "draft event journal exceeds the 8 MiB storage limit");
}

}  // namespace working_copy

// The order of the changes does not affect the result, but the order of the events does. Changing
// the layout hashed here would stop new fingerprints from matching ones already stored in draft
// records.
std::string saveBatchFingerprint(const std::vector<ModelChange>& changes,
                                 const std::vector<WorkingCopyEvent>& events) {
  // In key order; a batch already ascending (a draft's candidate, a commit's changes) is taken
  // as it stands.
  std::vector<const ModelChange*> ordered;
  ordered.reserve(changes.size());
  bool ascending = true;
  for (const ModelChange& change : changes) {
    // Equal keys also clear this flag, so duplicates in an otherwise sorted batch still reach the
    // check below: keys 1, 2, 2 are sorted and then rejected.
    ascending = ascending && (ordered.empty() || ordered.back()->key < change.key);
    ordered.push_back(&change);
  }
  if (!ascending) {
    std::sort(ordered.begin(), ordered.end(),
              [](const ModelChange* a, const ModelChange* b) { return a->key < b->key; });
    for (std::size_t i = 1; i < ordered.size(); ++i) {
      if (ordered[i - 1]->key == ordered[i]->key) {
        throw ProjectError(ProjectErrorKind::Invalid, "duplicate key in event save");
      }
    }
  }
  // Hashed as it is written, through a buffer of a few hundred KiB, instead of one stream of
  // the whole batch.
  constexpr std::size_t piece = 256 << 10;
  crypto::Sha256 hash;
  Bytes stream;
  stream.reserve(piece + 4096);
  // Flushes only between whole entries, so one large record can take the buffer past the piece
  // size. How the stream is cut does not alter the hash.
  const auto drain = [&](bool all) {
    if (all || stream.size() >= piece) {
      hash.update(stream.data(), stream.size());
      stream.clear();
    }
  };
  const auto putCount = [&](std::uint64_t value) {
    std::array<std::uint8_t, 8> field{};
    putBigEndian64(field.data(), value);
    stream.insert(stream.end(), field.begin(), field.end());
  };
  putCount(ordered.size());
  for (const ModelChange* change : ordered) {
    stream.insert(stream.end(), change->key.begin(), change->key.end());
    if (change->record) {
      // The image's length goes before it: its place is kept and filled once it is written.
      const std::size_t lengthAt = stream.size();
      putCount(0);
      appendModelRecord(stream, *change->record);
      // Subtracts the eight bytes of the length field itself. For the first change lengthAt is 24,
      // the count plus the key; a 40-byte image ends at 72, and 72 - 24 - 8 = 40. No drain may
      // come in between, as it would invalidate lengthAt.
      putBigEndian64(stream.data() + lengthAt, stream.size() - lengthAt - 8);
    } else {
      putCount(0);
    }
    drain(false);
  }
  // The counts and lengths mark where each part ends, so different splits of the same bytes into
  // changes and events do not feed the hash the same stream.
  putCount(events.size());
  for (const WorkingCopyEvent& event : events) {
    putCount(event.frame.size());
    stream.insert(stream.end(), event.frame.begin(), event.frame.end());
    drain(false);
  }
  drain(true);
  return toHex(hash.finish());
}

std::vector<ModelChange> mergedCandidate(const std::vector<ModelChange>& candidate,
                                         const std::vector<ModelChange>& changes) {
  // The explicit copy is a temporary and so selects the rvalue overload; passing candidate itself
  // would call this function again without end.
  return mergedCandidate(std::vector<ModelChange>(candidate), changes);
}

// Uses up the candidate's records by moving them. Removals in the batch stay in the result as
// changes without a record; they do not drop the key.
std::vector<ModelChange> mergedCandidate(std::vector<ModelChange>&& candidate,
                                         const std::vector<ModelChange>& changes) {
  // The batch's last change of a key wins; the candidate keeps its first.
  std::map<ModelKey, std::optional<ModelRecord>> batch;
  for (const ModelChange& change : changes) {
    batch[change.key] = change.record;
  }
  // Looks for a neighbouring pair that is not strictly ascending, so a repeated key also sends the
  // candidate down the map route.
  const bool sortedCandidate =
      std::adjacent_find(candidate.begin(), candidate.end(), [](const ModelChange& a, const ModelChange& b) {
        return !(a.key < b.key);
      }) == candidate.end();
  std::vector<ModelChange> result;
  if (sortedCandidate) {
    // A stored candidate is sorted without repeats: one pass merges the batch into it, at the
    // cost of copying the candidate rather than of sorting it again.
    result.reserve(candidate.size() + batch.size());
    // Both sides ascend, so each is walked once. Candidate keys 1, 3, 5 with batch keys 3, 4 give
    // 1, 3, 4, 5, where 3 carries the batch's record.
    auto next = batch.begin();
    for (ModelChange& change : candidate) {
      for (; next != batch.end() && next->first < change.key; ++next) {
        result.push_back(ModelChange{next->first, std::move(next->second)});
      }
      if (next != batch.end() && next->first == change.key) {
        result.push_back(ModelChange{next->first, std::move(next->second)});
        ++next;
      } else {
        result.push_back(std::move(change));
      }
    }
    for (; next != batch.end(); ++next) {
      result.push_back(ModelChange{next->first, std::move(next->second)});
    }
  } else {
    std::map<ModelKey, std::optional<ModelRecord>> merged;
    for (ModelChange& change : candidate) {
      // emplace leaves an existing key alone, which keeps the candidate's first change; the
      // assignment in the next loop overwrites, so the batch wins over both.
      merged.emplace(change.key, std::move(change.record));
    }
    for (auto& [key, record] : batch) {
      merged[key] = std::move(record);
    }
    result.reserve(merged.size());
    for (auto& [key, record] : merged) {
      result.push_back(ModelChange{key, std::move(record)});
    }
  }
  // Checked on the merged result, so a batch that only replaces existing keys still passes when
  // the candidate is already at the limit.
  require(StorageErrorKind::LimitExceeded, result.size() <= maxDraftChanges,
          "draft candidate has too many changes");
  return result;
}

}  // namespace velto::zofta
