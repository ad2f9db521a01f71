// The local commit record: its text, its verified reader and its once-only publication.

#include "local_commit_records.h"

#include "project_files.h"
#include "store_io.h"
#include "working_copy_files.h"

#include <velto/store/model_record.h>
#include <velto/store/project_service.h>
#include <velto/store/zofta_crypto.h>
#include <velto/store/zofta_sys.h>

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <set>

namespace velto::zofta {

// `revision` is the reserved id whatever the state, so a pending or rejected commit shows one too.
// Changes, actions, metadata and the request digest are left out of the summary.
LocalCommitInfo localCommitInfo(const PersistedLocalCommit& record) {
  LocalCommitInfo info;
  info.operationId = record.operationId;
  info.repository = record.repository;
  info.project = record.project;
  info.branch = record.branch;
  info.draft = record.draft;
  info.expected = record.expected;
  info.revision = record.reserved;
  info.generation = record.generation;
  info.forkRevision = record.forkRevision;
  info.forkPosition = record.forkPosition;
  info.forkOperation = record.forkOperation;
  info.payloadDigest = record.payloadDigest;
  info.state = record.state;
  info.rejection = record.rejection;
  return info;
}

std::string localDigest(std::string_view text) {
  return toHex(crypto::sha256(text.data(), text.size()));
}

namespace local_commit {
namespace fs = std::filesystem;
using project_files::hexBytes;
using project_files::syscallChecked;
using working_copy::validUuidV7;

namespace {

constexpr std::uint64_t maxForkPosition = 4096;

[[noreturn]] void corrupt(const std::string& message) {
  throw StorageError(StorageErrorKind::Corruption, message);
}

// For a record about to be written: a failure here is the caller's input, whereas `corrupt` speaks
// of what was found on disk.
void invalidUnless(bool ok, const char* message) {
  if (!ok) {
    throw StorageError(StorageErrorKind::InvalidInput, message);
  }
}

// Free text goes into records as hex, so a tab or line feed in a name or message cannot split a
// line or a field.
std::string hexOf(std::string_view text) {
  return hexBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string textOf(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// `readLocalCommitFields` compares against these same words, so a new state needs both places. A
// value outside the enum throws instead of reaching the disk.
std::string stateWord(LocalCommitState state) {
  switch (state) {
    case LocalCommitState::Pending:
      return "pending";
    case LocalCommitState::Succeeded:
      return "succeeded";
    case LocalCommitState::Rejected:
      return "rejected";
  }
  throw ProjectError(ProjectErrorKind::Invalid, "invalid local commit state");
}

// The lines after the marker; the text ends with a line feed, so every line has one.
class Lines {
public:
  // Lines are handed out as views into `text`, which must outlive them.
  explicit Lines(std::string_view text) : rest_(text) {}

  bool more() const { return !rest_.empty(); }
  std::string_view next() {
    const std::size_t end = rest_.find('\n');
    const std::string_view line = rest_.substr(0, end);
    // When no line feed is left, the rest of the text is the line and nothing remains after it.
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return line;
  }
  std::string_view field(std::string_view key) {
    if (!more()) {
      corrupt("invalid local commit field: " + std::string(key));
    }
    const std::string_view line = next();
    // The length test comes first so that `line[key.size()]` exists. The tab test keeps a key from
    // matching a longer one: asked for "action", the line "actions\t3" fails because an "s" stands
    // where the tab should be. An empty value passes, and its check is left to the caller.
    if (line.size() <= key.size() || !line.starts_with(key) || line[key.size()] != '\t') {
      corrupt("invalid local commit field: " + std::string(key));
    }
    return line.substr(key.size() + 1);
  }

private:
  std::string_view rest_;
};

// The text must hold two digits for each key byte; the caller has already found the tab at 32. The
// pair "7f" gives 7 << 4 | 15, that is 127.
std::optional<ModelKey> modelKeyOf(std::string_view text) {
  ModelKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) {
    const int high = hexDigitValue(text[2 * i]);
    const int low = hexDigitValue(text[2 * i + 1]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    key[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return key;
}

// A regular file read whole, no link followed; nothing when it cannot be read.
std::optional<std::string> readRegularFile(const fs::path& path, std::uint64_t size) {
  const int fd = sys::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return std::nullopt;
  }
  std::string text(static_cast<std::size_t>(size), '\0');
  std::size_t done = 0;
  bool ok = true;
  while (ok) {
    // Once the measured size is read, one more byte is asked for: the file is accepted when that
    // read reports its end.
    if (done == text.size()) {
      char extra = 0;
      const std::int64_t more = sys::read(fd, &extra, 1);
      if (more < 0 && errno == EINTR) {
        continue;
      }
      ok = more == 0;  // a file that grew since it was measured is not read half
      break;
    }
    const std::int64_t got = sys::read(fd, text.data() + done, text.size() - done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // Zero bytes here means the file became shorter than it was measured, which is refused like a
    // read error.
    ok = got > 0;
    done += ok ? static_cast<std::size_t>(got) : 0;
  }
  sys::close(fd);
  if (!ok) {
    return std::nullopt;
  }
  return text;
}

// The size of a regular file that is no symbolic link, or nothing.
std::optional<std::uint64_t> regularFileSize(const fs::path& path) {
  sys::Stat status;
  if (sys::lstat(path, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(status.st_size);
}

// Removes a staging name after a failure, keeping the failure's errno.
void removeStaging(const fs::path& staging) {
  const int error = errno;
  sys::unlink(staging);
  errno = error;
}

// Creates a store directory of the root when nothing is there, then refuses anything but a
// plain directory.
void requireStoreDirectory(const fs::path& root, const fs::path& directory, std::string_view createStep,
                           const char* unsafeMessage) {
  if (!project_files::entryExists(directory)) {
    // EEXIST is accepted because another process may create the directory between the test and
    // this call; the check for a plain directory below covers that one too.
    syscallChecked(sys::mkdir(directory, 0700) == 0 || errno == EEXIST, createStep);
    // Syncing the parent makes the new directory's own name durable before files are published
    // inside it.
    project_files::syncProjectDirectory(root);
  }
  if (!project_files::plainDirectory(directory)) {
    corrupt(unsafeMessage);
  }
}

// One "key<TAB>value" line of a local commit record.
void appendRecordLine(std::string& text, std::string_view key, std::string_view value) {
  // The value is written as it is, so it must hold no line feed; free text has to be hex by now.
  text.append(key);
  text += '\t';
  text.append(value);
  text += '\n';
}

}  // namespace

// Writer and reader both take the chain from here, so the `action-chain` line can be compared as
// text.
std::string actionChain(const std::vector<WorkingCopyEvent>& actions) {
  return toHex(working_copy::chainJournal(Digest{}, actions));
}

// Binds the changes and actions to the request they were made for. State and rejection stay
// outside the digest, so recording an outcome does not alter it.
std::string payloadDigest(const PersistedLocalCommit& record) {
  return localDigest(record.requestDigest + "\n" + saveBatchFingerprint(record.changes, record.actions) +
                     "\n");
}

std::string requestDigest(std::string_view repositoryId, std::string_view draftId, std::string_view sessionId,
                          std::string_view fencingToken, std::uint64_t expectedGeneration,
                          const std::optional<RevisionId>& expectedHead, const CommitMetadata& metadata) {
  // One item per line, in a fixed order: moving, adding or dropping one changes the digest of the
  // same request. Hex keeps the borders firm: as plain text, the name "a\nb" with message "c"
  // would give the same lines as the name "a" with message "b\nc".
  std::string text = "VELTO-LOCAL-COMMIT-REQUEST-2\n";
  for (const std::string& item :
       {std::string(repositoryId), std::string(draftId), std::string(sessionId), std::string(fencingToken),
        std::to_string(expectedGeneration), expectedHead ? expectedHead->toString() : std::string("-"),
        metadata.authorId.toString(), hexOf(metadata.authorName), hexOf(metadata.message)}) {
    text += item;
    text += '\n';
  }
  return localDigest(text);
}

// Makes the largest part of a record: the changes, then the actions with their chain digest. The
// same limits and ordering are tested here as on reading, so that what would be refused later is
// not written. The result can be handed to `persistLocalCommit` again when the outcome is
// recorded, as it depends on neither state nor rejection.
std::string localCommitPayload(const PersistedLocalCommit& record) {
  std::string text;
  text.reserve(4096);
  const auto line = [&text](std::string_view key, std::string_view value) {
    appendRecordLine(text, key, value);
  };
  line("changes", std::to_string(record.changes.size()));
  invalidUnless(record.changes.size() <= maxRecordChanges, "local commit has too many changes");
  Bytes image;
  for (std::size_t i = 0; i < record.changes.size(); ++i) {
    const ModelChange& change = record.changes[i];
    // Strictly ascending, so equal keys fail as well and a model has one change at most.
    invalidUnless(i == 0 || record.changes[i - 1].key < change.key, "unordered local commit changes");
    text.append("change\t");
    project_files::appendHex(text, change.key.data(), change.key.size());
    text += '\t';
    // A change without a record is written as "-", which the reader turns back into an empty
    // optional.
    if (change.record) {
      image.clear();
      appendModelRecord(image, *change.record);
      project_files::appendHex(text, image.data(), image.size());
    } else {
      text += '-';
    }
    text += '\n';
    // Tested after each row, so a record that is too large stops one row past the limit instead of
    // being built whole.
    invalidUnless(text.size() <= maxRecordBytes, "local commit record exceeds size limit");
  }
  invalidUnless(record.actions.size() <= maxRecordActions, "local Commit action archive has too many events");
  line("actions", std::to_string(record.actions.size()));
  line("action-chain", actionChain(record.actions));
  std::set<std::string> seen;
  std::uint64_t budget = 0;
  for (const WorkingCopyEvent& action : record.actions) {
    // The frame is decoded again instead of relying on the event beside it: the row's id and the
    // id inside the frame must agree, or the reader would refuse the record.
    const WorkingCopyEvent decoded = working_copy::verifiedEditEvent(action.frame);
    invalidUnless(decoded.eventId == action.eventId && seen.insert(action.eventId).second,
                  "invalid or duplicate archived Commit action ID");
    // Counted just as `readLocalCommitActions` does, frame bytes plus 20: a frame of 300 bytes
    // uses 320 of the budget.
    budget += action.frame.size() + 20;
    invalidUnless(budget <= maxActionBytes, "local Commit action archive exceeds journal budget");
    text.append("action\t");
    text.append(action.eventId);
    text += '\t';
    project_files::appendHex(text, action.frame.data(), action.frame.size());
    text += '\n';
    invalidUnless(text.size() <= maxRecordBytes, "local commit record exceeds size limit");
  }
  return text;
}

namespace {

// The lines before the payload.
std::string localCommitHead(const PersistedLocalCommit& record) {
  const std::string state = stateWord(record.state);
  std::string text;
  text.reserve(4096);
  const auto line = [&text](std::string_view key, std::string_view value) {
    appendRecordLine(text, key, value);
  };
  // `readLocalCommitFields` asks for these lines by key in this very order, so the two functions
  // have to change together.
  text.append(recordMagic);
  text += '\n';
  line("repository", record.repository);
  line("project", record.project);
  line("branch", record.branch);
  line("draft", record.draft);
  line("generation", std::to_string(record.generation));
  // "-" stands for no expected HEAD, since the reader wants the line in either case.
  line("expected", record.expected ? record.expected->toString() : "-");
  line("reserved", record.reserved);
  line("committed-at", std::to_string(record.committedAt));
  line("author-id", record.metadata.authorId.toString());
  line("author-name", hexOf(record.metadata.authorName));
  line("message", hexOf(record.metadata.message));
  line("request-digest", record.requestDigest);
  line("payload-digest", record.payloadDigest);
  line("state", state);
  line("rejection", record.rejection.empty() ? "-" : record.rejection);
  return text;
}

// The lines after the payload: the fork provenance, if any.
std::string localCommitTail(const PersistedLocalCommit& record) {
  std::string text;
  // The fork lines are written together or left out together: the reader takes any text after the
  // actions as the start of a fork and then demands all three.
  if (record.forkRevision) {
    invalidUnless(record.forkPosition && record.forkOperation, "incomplete archived fork provenance");
    appendRecordLine(text, "fork-revision", *record.forkRevision);
    appendRecordLine(text, "fork-position", std::to_string(*record.forkPosition));
    appendRecordLine(text, "fork-operation", *record.forkOperation);
  }
  return text;
}

// A record's text in its three parts; the payload is the caller's when it gave one, else made
// here, so that a large payload is not copied again.
struct LocalCommitText {
  std::string head;
  std::string made;
  const std::string* payload = nullptr;
  std::string tail;
};

// A given payload must be the text `localCommitPayload` makes for this same record; it is not
// compared with the record here.
LocalCommitText localCommitText(const PersistedLocalCommit& record, const std::string* payload) {
  LocalCommitText text;
  text.head = localCommitHead(record);
  if (!payload) {
    text.made = localCommitPayload(record);
    payload = &text.made;
  }
  text.payload = payload;
  invalidUnless(text.head.size() + payload->size() <= maxRecordBytes,
                "local commit record exceeds size limit");
  text.tail = localCommitTail(record);
  return text;
}

}  // namespace

// Joining the parts copies the payload once more, which `persistLocalCommit` avoids by writing
// them one after the other.
std::string localCommitBody(const PersistedLocalCommit& record, const std::string* payload) {
  const LocalCommitText text = localCommitText(record, payload);
  return text.head + *text.payload + text.tail;
}

namespace {

// The record's own fields, from its repository to its rejection; returns the expected HEAD's field
// (checked with the identities once the whole record is read).
std::string_view readLocalCommitFields(Lines& lines, PersistedLocalCommit& record) {
  // Each call takes the next line and demands its key, so a missing, repeated or misplaced line is
  // corruption. The identities are taken over unchecked here and tested in
  // `checkLocalCommitRecord`.
  record.repository = std::string(lines.field("repository"));
  record.project = std::string(lines.field("project"));
  record.branch = std::string(lines.field("branch"));
  record.draft = std::string(lines.field("draft"));
  record.generation = working_copy::decimalField(lines.field("generation"));
  const std::string_view expected = lines.field("expected");
  record.reserved = std::string(lines.field("reserved"));
  record.committedAt = working_copy::decimalField(lines.field("committed-at"));
  const std::optional<UuidV7> author = UuidV7::parse(lines.field("author-id"));
  if (!author) {
    corrupt("invalid local commit author UUIDv7");
  }
  record.metadata.authorId = *author;
  record.metadata.authorName = textOf(working_copy::unhexBytes(lines.field("author-name")));
  record.metadata.message = textOf(working_copy::unhexBytes(lines.field("message")));
  try {
    // The validator raises its own error for bad input; since this text came from disk, it is
    // reported as corruption instead.
    validateCommitMetadata(record.metadata);
  } catch (const StorageError&) {
    corrupt("invalid local commit author or message");
  }
  if (record.committedAt == 0) {
    corrupt("local commit has no reserved commit time");
  }
  record.requestDigest = std::string(lines.field("request-digest"));
  record.payloadDigest = std::string(lines.field("payload-digest"));
  const std::string_view state = lines.field("state");
  if (state == "pending") {
    record.state = LocalCommitState::Pending;
  } else if (state == "succeeded") {
    record.state = LocalCommitState::Succeeded;
  } else if (state == "rejected") {
    record.state = LocalCommitState::Rejected;
  } else {
    corrupt("invalid local commit status");
  }
  const std::string_view rejection = lines.field("rejection");
  // Turns the writer's "-" back into an empty reason, which the last check compares with the
  // state.
  record.rejection = rejection == "-" ? std::string() : std::string(rejection);
  return expected;
}

// The candidate changes: at least one, ascending by model UUID.
void readLocalCommitChanges(Lines& lines, PersistedLocalCommit& record) {
  const std::uint64_t changeCount = working_copy::decimalField(lines.field("changes"));
  if (changeCount < 1 || changeCount > maxRecordChanges) {
    corrupt("invalid local commit candidate count");
  }
  // The count is held to its limit before it sizes the allocation.
  record.changes.reserve(static_cast<std::size_t>(changeCount));
  for (std::uint64_t i = 0; i < changeCount; ++i) {
    const std::string_view value = lines.field("change");
    // The key's 32 hex digits must be followed by the row's one tab. Finding it at 32 also proves
    // the row long enough for both `substr` calls below.
    if (value.find('\t') != 32 || value.find('\t', 33) != std::string_view::npos) {
      corrupt("invalid local commit candidate row");
    }
    const std::optional<ModelKey> key = modelKeyOf(value.substr(0, 32));
    if (!key) {
      corrupt("invalid local commit model UUID");
    }
    // The same strict order as on writing, which also rules out a second change to one model.
    if (!record.changes.empty() && !(record.changes.back().key < *key)) {
      corrupt("unsorted local commit candidate");
    }
    ModelChange change{*key, std::nullopt};
    const std::string_view image = value.substr(33);
    if (image != "-") {
      change.record = decodeModelRecord(working_copy::unhexBytes(image));
    }
    record.changes.push_back(std::move(change));
  }
}

// The archived actions, each a verified edit frame, and the chain digest over them.
void readLocalCommitActions(Lines& lines, PersistedLocalCommit& record) {
  const std::uint64_t actionCount = working_copy::decimalField(lines.field("actions"));
  // Unlike the changes, the actions may be none at all.
  if (actionCount > maxRecordActions) {
    corrupt("invalid local Commit action count");
  }
  // The digest stands before the rows it covers, so it is held until the last action is read.
  const std::string_view chain = lines.field("action-chain");
  if (!working_copy::lowerHex64(chain)) {
    corrupt("invalid local Commit action chain digest");
  }
  // The ids are views into the record's text, which outlives this function.
  std::set<std::string_view> seen;
  std::uint64_t budget = 0;
  record.actions.reserve(static_cast<std::size_t>(actionCount));
  for (std::uint64_t i = 0; i < actionCount; ++i) {
    const std::string_view value = lines.field("action");
    // Same shape as a change row, with the 36 characters of a UUID in front of the tab.
    if (value.find('\t') != 36 || value.find('\t', 37) != std::string_view::npos) {
      corrupt("invalid local Commit action row");
    }
    const std::string_view id = value.substr(0, 36);
    if (!validUuidV7(id) || !seen.insert(id).second) {
      corrupt("invalid or duplicate archived Commit action identity");
    }
    Bytes frame = working_copy::unhexBytes(value.substr(37));
    budget += frame.size() + 20;
    if (budget > maxActionBytes) {
      corrupt("oversized local Commit action archive");
    }
    WorkingCopyEvent event;
    try {
      // The event comes from the frame itself; the row adds just the id, compared below.
      event = working_copy::verifiedEditEvent(frame);
    } catch (const ProjectError&) {
      corrupt("invalid archived Commit MODEL event frame");
    }
    // Without this match the duplicate test above would speak for the row ids but not for the
    // events kept.
    if (event.eventId != id) {
      corrupt("archived Commit event identity mismatches frame");
    }
    record.actions.push_back(std::move(event));
  }
  if (actionChain(record.actions) != chain) {
    corrupt("archived Commit action chain integrity failure");
  }
}

// The fork source, when the record ends with one.
void readLocalCommitFork(Lines& lines, PersistedLocalCommit& record) {
  // No text left means the commit has no fork source, which is valid.
  if (lines.more()) {
    const std::string_view fork = lines.next();
    if (fork.size() < 14 || !fork.starts_with("fork-revision\t")) {
      corrupt("invalid archived fork revision field");
    }
    // The prefix with its tab is 14 characters long, so the value starts there.
    record.forkRevision = std::string(fork.substr(14));
    record.forkPosition = working_copy::decimalField(lines.field("fork-position"));
    record.forkOperation = std::string(lines.field("fork-operation"));
    if (!RevisionId::parse(*record.forkRevision) || *record.forkPosition > maxForkPosition ||
        !validUuidV7(*record.forkOperation)) {
      corrupt("invalid archived fork source");
    }
    // A record ends with the fork or with the actions; further lines are refused so that no
    // content goes unread.
    if (lines.more()) {
      corrupt("trailing local commit fields");
    }
  }
}

// The identities, the expected HEAD, the payload digest and the rejection, once all is read.
void checkLocalCommitRecord(PersistedLocalCommit& record, std::string_view expected) {
  // Runs last because the payload digest needs the changes and actions. The operation id is not
  // among these: it comes from the file name and was tested before the first line was read.
  if (!validUuidV7(record.repository) || !validUuidV7(record.draft) || !ProjectId::parse(record.project) ||
      !BranchId::parse(record.branch) || !RevisionId::parse(record.reserved)) {
    corrupt("invalid local commit UUID identity");
  }
  if (expected != "-") {
    record.expected = RevisionId::parse(expected);
    if (!record.expected) {
      corrupt("invalid expected local HEAD");
    }
  }
  // The digest is computed again from what was decoded, so a change row altered on disk without
  // its digest is found here.
  if (!working_copy::lowerHex64(record.requestDigest) || !working_copy::lowerHex64(record.payloadDigest) ||
      record.payloadDigest != payloadDigest(record)) {
    corrupt("local commit payload digest mismatch");
  }
  const bool rejected = record.state == LocalCommitState::Rejected;
  const bool knownReason = record.rejection == "conflict" || record.rejection == "invalid-input" ||
                           record.rejection == "not-found";
  // A reason must be present exactly when the state is rejected. A pending record with "conflict"
  // gives false != true and fails; a rejected one with "-" gives true != false and fails. A
  // rejected record with an unlisted word is caught by the second half.
  if (rejected != !record.rejection.empty() || (rejected && !knownReason)) {
    corrupt("invalid local commit rejection");
  }
}

}  // namespace

// Reads one record strictly from front to back: the helpers share `lines`, each starting where the
// one before stopped, so their calls cannot be reordered. The operation id is no part of the text
// and has to come from the caller.
PersistedLocalCommit parseLocalCommit(std::string_view text, std::string_view operationId) {
  if (!validUuidV7(operationId)) {
    corrupt("invalid local commit operation ID");
  }
  // Demanding the final line feed refuses a text cut off in the middle of its last line.
  if (text.size() <= 20 || !text.starts_with(recordMagic) || text[recordMagic.size()] != '\n' ||
      text.back() != '\n') {
    corrupt("invalid local commit record marker");
  }
  PersistedLocalCommit record;
  record.operationId = std::string(operationId);
  Lines lines(text.substr(recordMagic.size() + 1));
  const std::string_view expected = readLocalCommitFields(lines, record);
  readLocalCommitChanges(lines, record);
  readLocalCommitActions(lines, record);
  readLocalCommitFork(lines, record);
  checkLocalCommitRecord(record, expected);
  return record;
}

// Writes the whole record under a staging name, then gives it its real name: by a link when
// creating, by a rename when updating. A reader that opens the target therefore does not meet a
// half-written record.
void persistLocalCommit(const fs::path& root, const PersistedLocalCommit& record, bool creating,
                        const std::string* payload) {
  const fs::path directory = working_copy::localCommitDirectory(root);
  requireStoreDirectory(root, directory, "create local commit operation directory",
                        "unsafe local commit directory");
  const fs::path target = directory / record.operationId;
  // A fresh UUID keeps two writers apart, and the leading word keeps a leftover from passing as a
  // record, as `readLocalCommit` wants a bare UUID for a name.
  const fs::path staging =
      directory / ((creating ? ".creating-" : ".updating-") + UuidV7::generate().toString());
  // Written in its three parts: the payload, most of the record, is not copied again.
  const LocalCommitText text = localCommitText(record, payload);
  project_files::writeNewFile(staging, {text.head, *text.payload, text.tail},
                              {"stage local commit operation", "write local commit operation",
                               "sync local commit operation", "close local commit operation"},
                              true);
  try {
    if (creating) {
      // A link never replaces a name: an operation id is published at most once.
      syscallChecked(sys::link(staging, target) == 0, "publish new local commit operation");
      // The published name is synced before the staging name goes, so a crash between the two
      // steps cannot lose both.
      project_files::syncProjectDirectory(directory);
      syscallChecked(sys::unlink(staging) == 0, "remove local commit staging record");
    } else {
      // A rename replaces the old record in one step: a reader finds the earlier state or the new
      // one, whole in both cases.
      syscallChecked(sys::rename(staging, target) == 0, "publish local commit operation outcome");
    }
    project_files::syncProjectDirectory(directory);
  } catch (...) {
    // This removes the staging name alone. When a step after the link fails, the target stays, so
    // an exception here does not prove that the record was not published.
    removeStaging(staging);
    throw;
  }
}

PersistedLocalCommit readLocalCommit(const fs::path& path) {
  const std::optional<std::uint64_t> size = regularFileSize(path);
  // The size is bounded before a buffer of that size is made.
  if (!size || *size > maxRecordBytes) {
    corrupt("unsafe or oversized local commit record");
  }
  // The file name is the operation id, so a renamed file reads as another operation or is refused.
  const std::string name = path.filename().string();
  if (!validUuidV7(name)) {
    corrupt("invalid local commit operation ID");
  }
  const std::optional<std::string> text = readRegularFile(path, *size);
  if (!text) {
    corrupt("cannot read local commit record");
  }
  return parseLocalCommit(*text, name);
}

// The revision index.

fs::path revisionIndexDirectory(const fs::path& root) {
  return root / "local-commit-revisions";
}

// Gives the entry as six lines: the marker, four ids and a digest. The parser renders its result
// through here as well, so the tests on the ids hold for entries written and read.
std::string localRevisionIndexBody(const LocalRevisionIndex& index) {
  if (!validUuidV7(index.repositoryId) || !validUuidV7(index.projectId) || !validUuidV7(index.operationId) ||
      !RevisionId::parse(index.revisionId)) {
    corrupt("invalid local revision index identity");
  }
  std::string text(revisionIndexMagic);
  text += '\n';
  for (const std::string* field :
       {&index.repositoryId, &index.projectId, &index.revisionId, &index.operationId}) {
    text += *field;
    text += '\n';
  }
  // The digest covers the marker and the four ids with their line feeds, but not its own line.
  return text + localDigest(text) + "\n";
}

LocalRevisionIndex parseLocalRevisionIndex(std::string_view text, std::string_view fileName) {
  std::string_view lines[6];
  std::size_t position = 0;
  for (std::string_view& line : lines) {
    if (position >= text.size()) {
      corrupt("invalid local revision index record");
    }
    // With no line feed left the line runs to the end of the text, so the last line counts with or
    // without one.
    const std::size_t end = std::min(text.find('\n', position), text.size());
    line = text.substr(position, end - position);
    position = end + 1;
  }
  // Text beyond the sixth line is refused, and the revision inside must be the one the file is
  // named after.
  if (position < text.size() || lines[0] != revisionIndexMagic || lines[3] != fileName) {
    corrupt("invalid local revision index record");
  }
  const LocalRevisionIndex index{std::string(lines[1]), std::string(lines[2]), std::string(lines[3]),
                                 std::string(lines[4])};
  // Rendering the ids again and comparing the whole text checks the digest and the layout in one
  // step.
  const std::string rendered = localRevisionIndexBody(index);
  std::string read;
  for (const std::string_view line : lines) {
    read.append(line);
    read += '\n';
  }
  if (rendered != read) {
    corrupt("local revision index checksum mismatch");
  }
  return index;
}

LocalRevisionIndex readLocalRevisionIndex(const fs::path& path) {
  const std::optional<std::uint64_t> size = regularFileSize(path);
  if (!size || *size > maxRevisionIndexBytes) {
    corrupt("unsafe local revision index file");
  }
  const std::optional<std::string> text = readRegularFile(path, *size);
  if (!text) {
    corrupt("cannot read local revision index");
  }
  return parseLocalRevisionIndex(*text, path.filename().string());
}

void publishLocalRevisionIndex(const fs::path& root, const LocalRevisionIndex& index) {
  const fs::path directory = revisionIndexDirectory(root);
  requireStoreDirectory(root, directory, "create revision index directory",
                        "unsafe revision index directory");
  const std::string text = localRevisionIndexBody(index);
  const fs::path target = directory / index.revisionId;
  // Publishing the same entry twice is accepted, so a caller may repeat the call after an
  // interruption. The same revision under another operation, repository or project is refused and
  // the existing entry stays.
  if (project_files::entryExists(target)) {
    const LocalRevisionIndex existing = readLocalRevisionIndex(target);
    if (existing.operationId != index.operationId || existing.repositoryId != index.repositoryId ||
        existing.projectId != index.projectId) {
      corrupt("revision index UUID collision");
    }
    return;
  }
  const fs::path staging = directory / (".creating-" + UuidV7::generate().toString());
  project_files::writeNewFile(staging, text,
                              {"stage local revision index", "write local revision index",
                               "sync local revision index", "close local revision index"},
                              true);
  try {
    // Should another process publish the name after the test above, the link fails instead of
    // replacing its entry.
    syscallChecked(sys::link(staging, target) == 0, "publish local revision index");
    project_files::syncProjectDirectory(directory);
    syscallChecked(sys::unlink(staging) == 0, "remove local revision index staging");
    project_files::syncProjectDirectory(directory);
  } catch (...) {
    removeStaging(staging);
    throw;
  }
}

void withdrawLocalRevisionIndex(const fs::path& root, std::string_view revisionId) {
  const fs::path directory = revisionIndexDirectory(root);
  // A missing entry is no error, and neither a failed removal nor a failed sync is reported to the
  // caller.
  if (sys::unlink(directory / std::string(revisionId)) == 0) {
    (void)sys::syncDirectory(directory);
  }
}

// True means that the entry may exist and has to be looked up; false is given once a full listing
// lacks the name. Until then each call is counted, and the count decides when listing pays off.
bool RevisionIndexNames::mayHave(const RevisionId& revision) {
  // Lookups before the directory is weighed: a short walk never lists it.
  constexpr std::uint64_t firstWeighing = 16;
  if (!listed_) {
    ++asked_;
    // The sixteenth lookup weighs the directory, and `list` either reads it at once or sets
    // `listAt_` to the lookup that will.
    if (asked_ == firstWeighing) {
      list();
    } else if (listAt_ != 0 && asked_ == listAt_) {
      list();
    }
    if (!listed_) {
      return true;
    }
  }
  // The answer comes from the names as they were when the directory was listed.
  return names_.contains(revision);
}

void RevisionIndexNames::list() {
  const fs::path directory = revisionIndexDirectory(root_);
  const int fd = sys::open(directory, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // No directory, no index; any other failure leaves the lookups, which report nothing either.
    listed_ = errno == ENOENT;
    // No count of lookups gets this far, so the listing is not tried again. With the directory
    // absent, `listed_` is set and the empty set of names denies every revision.
    listAt_ = UINT64_MAX;
    return;
  }
  if (listAt_ == 0) {
    // Listing a name costs some 40 times less than looking up a missing one, and a name takes
    // about 64 bytes of the directory's size: list once the lookups reach a 32nd of its names.
    sys::Stat status;
    const std::uint64_t size =
        sys::fstat(fd, &status) == 0 && status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    // A directory of 4096 bytes gives 2, so the sixteenth lookup lists it now. One of 1 MiB gives
    // 512: the calls up to the 511th answer true, and the 512th lists.
    listAt_ = std::max<std::uint64_t>(asked_, size / 2048);
    if (listAt_ > asked_) {
      sys::close(fd);
      return;
    }
  }
  // Set before the reading starts, so a listing that fails is not repeated and lookups simply go
  // on one by one.
  listAt_ = UINT64_MAX;
  // On success the stream owns the descriptor and `closedir` closes it; on failure it is still
  // ours to close.
  DIR* listing = ::fdopendir(fd);
  if (listing == nullptr) {
    sys::close(fd);
    return;
  }
  std::unordered_set<RevisionId, ObjectIdHash> names;
  for (;;) {
    // `readdir` returns null at the end and on an error alike, and errno tells them apart if it
    // was zero before the call.
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) {
      break;
    }
    // The lookups ask for the canonical name, which is all that parses.
    if (const std::optional<RevisionId> named = RevisionId::parse(entry->d_name)) {
      names.insert(*named);
    }
  }
  // Taken before `closedir`, which may change errno.
  const bool complete = errno == 0;
  ::closedir(listing);
  if (complete) {
    // A partial listing is dropped: a name missing from it would make `mayHave` deny an entry that
    // exists.
    names_ = std::move(names);
    listed_ = true;
  }
}

// Finds the commit that reserved a revision by way of its index entry. No entry gives an empty
// result, while an entry that is damaged or disagrees with its record throws. Without `names` the
// directory is asked directly.
std::optional<PersistedLocalCommit> indexedLocalCommit(const fs::path& root, std::string_view repositoryId,
                                                       std::string_view projectId, const RevisionId& revision,
                                                       RevisionIndexNames* names) {
  if (names != nullptr && !names->mayHave(revision)) {
    return std::nullopt;
  }
  const std::string revisionText = revision.toString();
  const fs::path entry = revisionIndexDirectory(root) / revisionText;
  if (!project_files::entryExists(entry)) {
    return std::nullopt;
  }
  const LocalRevisionIndex index = readLocalRevisionIndex(entry);
  if (index.repositoryId != repositoryId || index.projectId != projectId ||
      index.revisionId != revisionText) {
    corrupt("indexed local revision belongs to another repository or project");
  }
  // A record that cannot be read throws here, so it has to stay on disk for as long as an entry
  // names it.
  PersistedLocalCommit record = readLocalCommit(working_copy::localCommitDirectory(root) / index.operationId);
  // The record must name the same revision, repository and project in turn, so an entry pointing
  // at some other valid commit is refused.
  if (record.repository != repositoryId || record.project != projectId || record.reserved != revisionText ||
      record.operationId != index.operationId) {
    corrupt("revision index disagrees with local Commit archive");
  }
  return record;
}

}  // namespace local_commit
}  // namespace velto::zofta
