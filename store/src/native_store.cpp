// The repository's history operations over revisions and branches: writing and reading
// revisions, the branch operations and creation, first-parent history with display notes, and
// the revision graph, diff and scan.

#include "history_support.h"
#include "logical_graph_verification.h"
#include "scratch_files.h"
#include "store_io.h"

#include <velto/store/repository.h>
#include <velto/store/zofta_sys.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <set>

namespace velto::zofta {

namespace detail {

// Wraps a raw value in its stored form: one leading tag byte, then the value unchanged. A 3-byte
// value becomes a 4-byte object and an empty value becomes the tag alone, so even an empty value
// has a non-empty object. valueBytes reverses this.
Bytes valueObject(const Bytes& value) {
  Bytes object;
  object.reserve(value.size() + 1);
  object.push_back(valueTag);
  object.insert(object.end(), value.begin(), value.end());
  return object;
}

// Checks the tag and strips it, giving back what valueObject was handed. An empty object or a
// different first byte counts as corruption, reported with the caller's message so that the error
// names the kind of read that failed. An object holding just the tag yields an empty value.
Bytes valueBytes(Bytes object, const char* message) {
  require(StorageErrorKind::Corruption, !object.empty() && object.front() == valueTag, message);
  object.erase(object.begin());
  return object;
}

// Removes the value envelope first, since the record decoder expects the payload without its tag
// byte.
ModelRecord modelValue(Bytes object, const char* message) {
  return decodeModelRecord(valueBytes(std::move(object), message));
}

// Works on the caller's buffer in place, skipping the tag by offset instead of copying the payload
// as valueBytes does. The size is tested before data[0] is read, so a zero-length buffer is
// reported as corruption and not dereferenced.
std::vector<ModelKey> modelValueReferences(const std::uint8_t* data, std::size_t size, const char* message) {
  require(StorageErrorKind::Corruption, size != 0 && data[0] == valueTag, message);
  return decodeModelRecordReferences(data + 1, size - 1);
}

ResolvedRevision verifiedHead(RevisionResolver& resolver, const ObjectReader& reader,
                              const StoredBranch& branch) {
  std::optional<ResolvedRevision> resolved;
  if (branch.revision) {
    resolved = resolver.resolve(*branch.revision, reader);
  }
  require(StorageErrorKind::Corruption, resolved && resolved->recordHash == branch.recordHash,
          "branch UUIDv7 HEAD does not match immutable revision SHA-256");
  return std::move(*resolved);
}

StoredBranch requireBranch(const std::filesystem::path& root, const std::string& name) {
  std::optional<StoredBranch> branch = findStoredBranch(root, name);
  require(StorageErrorKind::NotFound, branch.has_value(), "branch not found");
  return std::move(*branch);
}

// Replaces the HEAD id and its hash together, because verifiedHead compares the two and a branch
// with just one of them updated would read as corrupt. The identity, name, origin, fork point and
// metadata carry over from the branch passed in.
StoredBranch movedBranch(StoredBranch branch, const RevisionId& head, const Digest& recordHash) {
  branch.revision = head;
  branch.recordHash = recordHash;
  return branch;
}

}  // namespace detail

namespace {

using detail::OperationLock;

// Lets readers tell a store that has no revisions yet from one that cannot be read: a missing
// entry gives false, while another stat failure throws. The link itself is examined, not its
// target, so an entry of whatever type counts as present.
bool revisionDirectoryPresent(const std::filesystem::path& root) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(root / "revision-v2", error);
  if (error && error != std::errc::no_such_file_or_directory) {
    throwFilesystemError("stat revision directory", error);
  }
  return std::filesystem::exists(status);
}

std::optional<StoredBranch> branchWithId(const std::filesystem::path& root, const BranchId& id) {
  for (StoredBranch& branch : readStoredBranches(root)) {
    if (branch.branchId == id) {
      return std::move(branch);
    }
  }
  return std::nullopt;
}

// Removes a branch's record file after checking it is a regular file.
void removeBranchRecord(const std::filesystem::path& root, const BranchId& id) {
  const std::filesystem::path heads = root / "refs" / "heads";
  const std::filesystem::path path = heads / id.toString();
  // lstat looks at the entry itself, so a symbolic link placed under this name fails the
  // regular-file test below.
  sys::Stat status;
  if (sys::lstat(path, &status) != 0) {
    throwSystemError("validate branch ref before removal");
  }
  if (!S_ISREG(status.st_mode)) {
    // lstat succeeded, so errno holds nothing useful at this point; it is set by hand to give the
    // system error a meaningful cause.
    errno = EINVAL;
    throwSystemError("validate branch ref before removal");
  }
  if (sys::unlink(path) != 0) {
    throwSystemError("delete branch ref");
  }
  // The unlink changes the directory, not the file, so the directory is what has to be synced for
  // the removal to survive a crash.
  syncDirectory(heads);
}

// Both absent, or both present and equal.
bool sameHead(const std::optional<RevisionId>& a, const std::optional<RevisionId>& b) {
  return a == b;
}

// Fills the result by position, so the order here must follow the member order of
// RevisionGraphHead. The HEAD is copied as recorded, without resolving it; callers that need it
// proven do that themselves.
RevisionGraphHead graphHead(const StoredBranch& branch) {
  return {branch.branchId,       branch.name,           branch.revision, branch.recordHash,
          branch.originBranchId, branch.forkRevisionId, branch.metadata};
}

// Gives wall-clock milliseconds since 1970, rounded down. The bound of 999999 ns makes the
// smallest accepted time 1000000 ns, which yields 1, so a commit time of zero or below cannot come
// from here.
std::int64_t clockMilliseconds() {
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  require(StorageErrorKind::Unavailable, nanoseconds > 999999, "system clock is before 1970");
  return nanoseconds / 1000000;
}

// Owns one file descriptor and closes it on scope exit, including when an exception passes
// through. A negative descriptor from a failed open is accepted and left alone, so the caller
// still has to check get(). Copying is disabled because two owners would close the same number
// twice.
class NoteFile {
public:
  explicit NoteFile(int fd) : fd_(fd) {}
  ~NoteFile() {
    if (fd_ >= 0) {
      sys::close(fd_);
    }
  }
  NoteFile(const NoteFile&) = delete;
  NoteFile& operator=(const NoteFile&) = delete;
  int get() const { return fd_; }
  // Gives up ownership and leaves -1 behind, so the destructor does nothing afterwards. writeNote
  // uses it to close the file itself and see the result of that close.
  int release() { return std::exchange(fd_, -1); }

private:
  int fd_;
};

// Publishes a note by writing a complete temporary file beside its destination and renaming it
// into place, so a reader finds either the previous note or the whole new one. The order is write,
// fsync, close, rename, directory sync; renaming before the fsync could leave a published name
// with missing content after a crash.
void writeNote(const std::filesystem::path& root, const RevisionId& revision, const std::string& message) {
  const std::filesystem::path refs = root / "refs";
  const std::filesystem::path notes = refs / "revision-messages";
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::symlink_status(notes, error))) {
    // EEXIST is accepted because the directory may have appeared between the check and this call.
    // Whatever now bears the name is examined again below.
    if (sys::mkdir(notes, 0700) != 0 && errno != EEXIST) {
      throwSystemError("create revision note directory");
    }
    syncDirectory(refs);
  }
  // The status is taken again without following links, so a symbolic link or plain file in place
  // of the directory is refused before anything is written through it.
  const auto status = std::filesystem::symlink_status(notes, error);
  require(StorageErrorKind::Corruption, !error && std::filesystem::is_directory(status),
          "unsafe revision note directory");
  // The stage sits in the same directory as the final note because rename replaces a file
  // atomically only within one filesystem. A fresh UUID in the name, together with O_EXCL, keeps
  // two writers from sharing a stage.
  const std::filesystem::path stage = notes / (".stage-" + UuidV7::generate().toString());
  NoteFile fd(sys::open(stage, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) {
    throwSystemError("create revision note stage");
  }
  try {
    std::size_t done = 0;
    // write may accept fewer bytes than asked, so the loop continues from the count done so far.
    // If 100 bytes are wanted and 60 are taken, the next call offers the remaining 40 from offset
    // 60. An interrupted call is simply repeated.
    while (done < message.size()) {
      const std::int64_t wrote = sys::write(fd.get(), message.data() + done, message.size() - done);
      if (wrote < 0 && errno == EINTR) {
        continue;
      }
      if (wrote <= 0) {
        // A zero return sets no errno, so one is supplied; otherwise the thrown error would report
        // a stale cause. Treating zero as a failure also keeps the loop from spinning without
        // progress.
        if (wrote == 0) {
          errno = EIO;
        }
        throwSystemError("write revision note");
      }
      done += static_cast<std::size_t>(wrote);
    }
    if (sys::fsync(fd.get()) != 0) {
      throwSystemError("sync revision note");
    }
    // The descriptor is released before closing so that the NoteFile destructor does not close it
    // again, even when this close reports an error. A late write error can surface here, which is
    // why the result is checked.
    if (sys::close(fd.release()) != 0) {
      throwSystemError("close revision note");
    }
  } catch (...) {
    // A failed write must not leave its stage file in the notes directory. The original exception
    // then continues to the caller.
    sys::unlink(stage);
    throw;
  }
  if (sys::rename(stage, notes / revision.toString()) != 0) {
    // unlink may overwrite errno, so the cause of the failed rename is kept across the cleanup and
    // restored for the exception.
    const int saved = errno;
    sys::unlink(stage);
    errno = saved;
    throwSystemError("publish revision note");
  }
  syncDirectory(notes);
}

// Builds the graph entry and attaches the display note beside it. The commit's own message stays
// in entry.message, so a caller can tell the two apart; displayMessage is empty when no note
// exists.
RevisionGraphRevision displayedRevision(const std::filesystem::path& root, const ResolvedRevision& resolved) {
  RevisionGraphRevision entry = graphRevision(resolved);
  entry.displayMessage = readRevisionDisplayNote(root, resolved.record.id);
  return entry;
}

}  // namespace

// Decodes the list of models that refer to one key: a 4-byte marker, a big-endian 32-bit count,
// then 16-byte keys. Two keys take 8 + 16 * 2 = 40 bytes, and any other length is corruption. An
// empty list is refused as well, because a key without referrers has no index object at all.
std::vector<ModelKey> decodeReferrers(const Bytes& object) {
  require(StorageErrorKind::Corruption, object.size() >= 8 && std::memcmp(object.data(), "INR1", 4) == 0,
          "invalid incoming-reference index object");
  // The count is widened to 64 bits before it is multiplied, so even the largest 32-bit value
  // cannot wrap the expected size and slip past the length check. That check also runs before the
  // vector is allocated, which ties the allocation to bytes really present.
  const std::uint64_t count = getBigEndian32(object.data() + 4);
  require(StorageErrorKind::Corruption, count != 0 && object.size() == 8 + 16 * count,
          "invalid incoming-reference index size");
  std::vector<ModelKey> keys(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    std::memcpy(keys[i].data(), object.data() + 8 + 16 * i, 16);
    // Keys must be non-zero and strictly ascending, which rules out duplicates too. One set of
    // referrers thus has a single accepted byte form, which matters where objects are identified
    // by their hash.
    const bool nonZero = std::any_of(keys[i].begin(), keys[i].end(), [](std::uint8_t b) { return b != 0; });
    require(StorageErrorKind::Corruption, nonZero && (i == 0 || keys[i - 1] < keys[i]),
            "incoming-reference index is not canonical");
  }
  return keys;
}

// Decodes a revision record and turns it into its logical form, after making sure that it belongs
// to the expected project. A record from another project is refused as corruption instead of being
// converted.
Bytes logicalRevisionFrom(const Bytes& recordBytes, const ProjectId& project) {
  const RevisionRecord record = decodeRevisionRecord(recordBytes);
  require(StorageErrorKind::Corruption, record.project == project,
          "bundle revision belongs to a different project");
  return logicalRevisionRecord(record);
}

// Copies the fields shown in a graph from a resolved revision. The hash comes from the resolver's
// result and not from the record, which has no field for its own hash. displayMessage is left
// unset; displayedRevision adds it.
RevisionGraphRevision graphRevision(const ResolvedRevision& revision) {
  const RevisionRecord& r = revision.record;
  RevisionGraphRevision entry;
  entry.id = r.id;
  entry.recordHash = revision.recordHash;
  entry.root = r.root;
  entry.referencesRoot = r.referencesRoot;
  entry.modelIndexed = r.modelIndexed;
  entry.parents = r.parents;
  entry.authorId = r.commit.authorId;
  entry.authorName = r.commit.authorName;
  entry.message = r.commit.message;
  entry.committedAtMs = r.committedAtMs;
  return entry;
}

// Reads the note file named after the revision; nullopt means that there is none and the commit
// message applies. It takes no lock and does not check that the revision exists, so the public
// methods do both before calling.
std::optional<std::string> readRevisionDisplayNote(const std::filesystem::path& rootDirectory,
                                                   const RevisionId& revision) {
  const std::filesystem::path path = rootDirectory / "refs" / "revision-messages" / revision.toString();
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    return std::nullopt;
  }
  // O_NOFOLLOW refuses a symbolic link as the last path component, and O_NONBLOCK keeps the open
  // from hanging on a FIFO. The type is then checked with fstat on the opened descriptor, so the
  // file tested is the very one that is read.
  NoteFile fd(sys::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    throwSystemError("open revision display note");
  }
  sys::Stat status;
  // The accepted size is 1 to 65536 bytes and is checked before the buffer is allocated, so an
  // oversized file cannot force a large allocation. An empty file is corruption, not an absent
  // note.
  require(StorageErrorKind::Corruption,
          sys::fstat(fd.get(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= 1 &&
              status.st_size <= 65536,
          "invalid revision note");
  std::string text(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    const std::int64_t got = sys::read(fd.get(), text.data() + done, text.size() - done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // Reaching end of file before the size reported by fstat means that the file shrank or is
    // damaged, so a partial note is never returned.
    require(StorageErrorKind::Corruption, got > 0, "truncated revision note");
    done += static_cast<std::size_t>(got);
  }
  return text;
}

// --- Revisions.

ObjectReader Repository::objectLoader() {
  return store_->objectReader();
}

// Writes one revision and returns its id without touching a branch; moving a HEAD to it is the
// caller's task. The caller must already hold the operation lock, as this method takes none.
// Validation and parent lookups come before the store call, so rejected input adds no record to
// the pack.
RevisionId Repository::writeRevisionLocked(const ProjectId& project, const Digest& root,
                                           const Digest& referencesRoot, bool modelIndexed,
                                           const std::vector<RevisionId>& parents,
                                           const CommitMetadata& commit,
                                           const std::optional<ReservedRevision>& reservation) {
  validateCommitMetadata(commit);
  // A model-indexed revision may have a reference index or a zero digest for it, but a raw
  // revision must have the zero digest.
  require(StorageErrorKind::InvalidInput, modelIndexed || isZero(referencesRoot),
          "raw revision cannot contain a reference index");
  require(StorageErrorKind::InvalidInput, parents.size() <= 2, "revision has too many parents");
  // Reads the top node of both trees so that a revision cannot name a root the store is unable to
  // load. A zero digest has no node behind it and is skipped, as for the first revision of a
  // project.
  for (const Digest* tree : {&root, &referencesRoot}) {
    if (!isZero(*tree)) {
      store_->readNode(*tree);
    }
  }
  RevisionResolver resolver(store_->rootDirectory, project);
  const ObjectReader reader = objectLoader();
  RevisionRecord record;
  // A reservation fixes the id and the commit time together, letting a caller know both before the
  // revision is written. Without one, both are made here.
  record.id = reservation ? reservation->id : RevisionId::generate();
  record.project = project;
  record.root = root;
  record.referencesRoot = referencesRoot;
  record.modelIndexed = modelIndexed;
  record.commit = commit;
  record.committedAtMs = reservation ? reservation->committedAtMs : clockMilliseconds();
  for (const RevisionId& parent : parents) {
    const std::optional<ResolvedRevision> resolved = resolver.resolve(parent, reader);
    require(StorageErrorKind::NotFound, resolved.has_value(), "parent revision UUID was not found");
    // The parent is recorded with the hash it resolves to now, not just its id. This binds the
    // child to the parent's exact content, and the child's own hash covers it. The order of the
    // parents is kept, and the first one forms the first-parent history.
    record.parents.push_back({parent, resolved->recordHash});
  }
  const Bytes bytes = encodeRevisionRecord(record);
  const Digest stored = store_->store(bytes);
  // The pack is synced before the id is published, so after a crash a published id does not point
  // to record bytes that were lost. Swapping the two steps would break that.
  store_->syncPack();
  // The store and the resolver each derive a hash from the same bytes. A difference means that the
  // id would be bound to something other than the stored object, so the write fails instead of
  // returning the id.
  require(StorageErrorKind::Internal, resolver.publish(bytes, reader) == stored,
          "pack hash differs from resolver");
  return record.id;
}

RevisionId Repository::writeRevision(const ProjectId& project, const Digest& root,
                                     const Digest& referencesRoot, bool modelIndexed,
                                     const CommitMetadata& commit, const std::vector<RevisionId>& parents) {
  const OperationLock lock(*store_, true);
  return writeRevisionLocked(project, root, referencesRoot, modelIndexed, parents, commit);
}

// Returns the encoded record bytes, not the decoded record. The resolver maps the id to a hash and
// the bytes are then loaded by that hash. A store without a revision directory and an unknown id
// both give nullopt.
std::optional<Bytes> Repository::readRevision(const ProjectId& project, const RevisionId& revision) {
  const OperationLock lock(*store_, true);
  if (!revisionDirectoryPresent(store_->rootDirectory)) {
    return std::nullopt;
  }
  RevisionResolver resolver(store_->rootDirectory, project);
  const std::optional<ResolvedRevision> resolved = resolver.resolve(revision, objectLoader());
  if (!resolved) {
    return std::nullopt;
  }
  return store_->load(resolved->recordHash);
}

// Returns resolved revisions along the chain of first parents beginning at the given one, with the
// limit handed to the resolver. A store without a revision directory gives an empty run.
std::vector<ResolvedRevision> Repository::readFirstParentRun(const ProjectId& project, const RevisionId& from,
                                                             std::size_t limit) {
  const OperationLock lock(*store_, true);
  if (!revisionDirectoryPresent(store_->rootDirectory)) {
    return {};
  }
  RevisionResolver resolver(store_->rootDirectory, project);
  // The pack proves every object it loads by its hash. The records are not kept in the object
  // cache: the run hands them over whole, and a long run would only fill it.
  const ObjectReader reader = [this](const Digest& digest) -> std::optional<Bytes> {
    // The zero digest stands for no object, so it is answered directly without asking the pack.
    return isZero(digest) ? std::nullopt : store_->loadIndexed(digest, false);
  };
  return resolver.resolveFirstParentRun(from, limit, reader, ReaderAnswers::Hashed);
}

namespace {

// Turns an unresolved id into NotFound with the caller's wording. It suits ids supplied from
// outside; where an id was read from stored history, the callers report a failed lookup as
// corruption instead.
ResolvedRevision resolveOrThrow(RevisionResolver& resolver, const ObjectReader& reader,
                                const RevisionId& revision, const char* message) {
  std::optional<ResolvedRevision> resolved = resolver.resolve(revision, reader);
  require(StorageErrorKind::NotFound, resolved.has_value(), message);
  return std::move(*resolved);
}

}  // namespace

// Looks the key up in the revision's tree and returns the raw value. Nullopt means that the
// revision exists but lacks the key; an unknown revision throws NotFound.
std::optional<Bytes> Repository::getAtRevision(const ProjectId& project, const RevisionId& revision,
                                               const ModelKey& key) {
  const OperationLock lock(*store_, true);
  RevisionResolver resolver(store_->rootDirectory, project);
  const ResolvedRevision resolved =
      resolveOrThrow(resolver, objectLoader(), revision, "revision UUID not found");
  const std::optional<Digest> digest = store_->lookup(resolved.record.root, key);
  if (!digest) {
    return std::nullopt;
  }
  return detail::valueBytes(store_->load(*digest), "invalid value object");
}

// Differs from getAtRevision in decoding the value as a model record, which requires a
// model-indexed revision. In a store without a revision directory the answer is nullopt, whereas
// an unknown id in a store that has one throws NotFound.
std::optional<ModelRecord> Repository::getModelAtRevision(const ProjectId& project,
                                                          const RevisionId& revision, const ModelKey& key) {
  const OperationLock lock(*store_, true);
  if (!revisionDirectoryPresent(store_->rootDirectory)) {
    return std::nullopt;
  }
  RevisionResolver resolver(store_->rootDirectory, project);
  const ResolvedRevision resolved =
      resolveOrThrow(resolver, objectLoader(), revision, "revision UUID not found");
  require(StorageErrorKind::InvalidInput, resolved.record.modelIndexed,
          "model records require a model-indexed revision");
  const std::optional<Digest> digest = store_->lookup(resolved.record.root, key);
  if (!digest) {
    return std::nullopt;
  }
  return detail::modelValue(store_->load(*digest), "invalid model object envelope");
}

// Answers many keys under one lock and one revision lookup, with results in the order of the keys.
// Each slot has three states: an empty outer optional means that reading the key failed, an empty
// inner one means that the key is absent, and otherwise the record is there. Problems with the
// revision itself still throw for the whole call.
std::vector<std::optional<std::optional<ModelRecord>>> Repository::getModelsAtRevision(
    const ProjectId& project, const RevisionId& revision, const std::vector<ModelKey>& keys) {
  const OperationLock lock(*store_, true);
  std::vector<std::optional<std::optional<ModelRecord>>> records(keys.size());
  if (!revisionDirectoryPresent(store_->rootDirectory)) {
    for (auto& record : records) {
      // Fills the outer optional with an empty inner one, which reports the key as absent and not
      // as failed.
      record.emplace();
    }
    return records;
  }
  RevisionResolver resolver(store_->rootDirectory, project);
  const ResolvedRevision resolved =
      resolveOrThrow(resolver, objectLoader(), revision, "revision UUID not found");
  require(StorageErrorKind::InvalidInput, resolved.record.modelIndexed,
          "model records require a model-indexed revision");
  for (std::size_t i = 0; i < keys.size(); ++i) {
    try {
      const std::optional<Digest> digest = store_->lookup(resolved.record.root, keys[i]);
      // The record is loaded and decoded before emplace runs, so an exception leaves this slot
      // empty and the loop goes on. With keys A, B and C where B is damaged, A and C still get
      // their answers.
      records[i].emplace(digest ? std::optional<ModelRecord>(detail::modelValue(
                                      store_->load(*digest), "invalid model object envelope"))
                                : std::nullopt);
    } catch (const StorageError&) {
      // Left empty: reads are pure, so the key's own read reports the failure.
    }
  }
  return records;
}

// Lists the models that refer to the key as of this revision, read from the stored index instead
// of scanning the models. Here a missing revision directory is NotFound, not an empty list,
// because an empty list would claim that nothing refers to the key.
std::vector<ModelKey> Repository::referencingModelAtRevision(const ProjectId& project,
                                                             const RevisionId& revision,
                                                             const ModelKey& key) {
  const OperationLock lock(*store_, true);
  require(StorageErrorKind::NotFound, revisionDirectoryPresent(store_->rootDirectory),
          "revision UUID not found");
  RevisionResolver resolver(store_->rootDirectory, project);
  const ResolvedRevision resolved =
      resolveOrThrow(resolver, objectLoader(), revision, "revision UUID not found");
  require(StorageErrorKind::InvalidInput, resolved.record.modelIndexed,
          "reverse references require a model-indexed revision");
  return readReferrers(resolved.record.referencesRoot, key);
}

// A key absent from the index has no referrers and gives an empty list. The caller holds the lock
// and has checked that the revision is model-indexed.
std::vector<ModelKey> Repository::readReferrers(const Digest& referencesRoot, const ModelKey& key) {
  const std::optional<Digest> digest = store_->lookup(referencesRoot, key);
  if (!digest) {
    return {};
  }
  return decodeReferrers(store_->load(*digest));
}

// Walks back from one revision through all parents, merges included, until the target turns up. A
// revision reaches itself, so equal ids give true. An unknown start is an error, while an unknown
// target is just unreachable and gives false without a walk.
bool Repository::revisionReachableFrom(const ProjectId& project, const RevisionId& from,
                                       const RevisionId& target) {
  const OperationLock lock(*store_, true);
  RevisionResolver resolver(store_->rootDirectory, project);
  require(StorageErrorKind::NotFound, resolver.contains(from), "ancestry revision not found");
  if (!resolver.contains(target)) {
    return false;
  }
  const ObjectReader reader = objectLoader();
  std::vector<RevisionId> stack{from};
  std::set<RevisionId> visited;
  while (!stack.empty()) {
    const RevisionId id = stack.back();
    stack.pop_back();
    // Histories that fork and merge again offer the same ancestor more than once. The visited set
    // expands it a single time, which keeps the work proportional to the number of revisions and
    // not to the number of paths.
    if (!visited.insert(id).second) {
      continue;
    }
    if (id == target) {
      return true;
    }
    const std::optional<ResolvedRevision> resolved = resolver.resolve(id, reader);
    // The start was checked above, so an id that fails to resolve here was named as a parent in
    // stored history and its absence is corruption, not a bad request.
    require(StorageErrorKind::Corruption, resolved.has_value(), "ancestry revision is missing");
    for (const RevisionParent& parent : resolved->record.parents) {
      stack.push_back(parent.id);
    }
  }
  return false;
}

// --- Branches.

std::vector<std::string> Repository::listBranches() {
  const OperationLock lock(*store_, false);
  std::vector<std::string> names;
  for (const StoredBranch& branch : readStoredBranches(store_->rootDirectory)) {
    names.push_back(branch.name);
  }
  return names;
}

bool Repository::hasBranch(const std::string& name) {
  const OperationLock lock(*store_, false);
  return findStoredBranch(store_->rootDirectory, name).has_value();
}

BranchId Repository::branchId(const std::string& name) {
  const OperationLock lock(*store_, false);
  const std::optional<StoredBranch> branch = findStoredBranch(store_->rootDirectory, name);
  require(StorageErrorKind::NotFound, branch.has_value(), "branch does not exist");
  return branch->branchId;
}

// For callers that already hold the operation lock. A missing name is an ordinary answer here,
// unlike in branchId, which throws NotFound.
std::optional<BranchId> Repository::branchIdLocked(const std::string& name) {
  const std::optional<StoredBranch> branch = findStoredBranch(store_->rootDirectory, name);
  if (!branch) {
    return std::nullopt;
  }
  return branch->branchId;
}

// Loads the branch's HEAD record with its hash verified. Other methods also call it just for this
// check before they rename, delete or fork a branch. An unborn branch is reported as Unavailable,
// distinct from NotFound for an unknown name, so callers that allow unborn branches test for that
// first.
RevisionRecord Repository::branchRevisionLocked(const ProjectId& project, const std::string& name) {
  const StoredBranch branch = detail::requireBranch(store_->rootDirectory, name);
  require(StorageErrorKind::Unavailable, branch.revision.has_value(), "branch is unborn (no committed HEAD)");
  RevisionResolver resolver(store_->rootDirectory, project);
  return detail::verifiedHead(resolver, objectLoader(), branch).record;
}

RevisionId Repository::head(const ProjectId& project, const std::string& name) {
  const OperationLock lock(*store_, true);
  return branchRevisionLocked(project, name).id;
}

// Returns the HEAD, or nullopt for an unborn branch, and keeps the answer so that repeated calls
// can skip the lookup. An unknown branch throws and is not remembered.
std::optional<RevisionId> Repository::optionalHead(const ProjectId& project, const std::string& name) {
  detail::NativeStore& store = *store_;
  const std::string key = project.value.toString() + '/' + name;
  // The outer optional says whether an answer was kept, the inner one is the answer. An unborn
  // branch is therefore a cache hit holding an empty value. This path returns before the operation
  // lock is taken.
  if (const std::optional<std::optional<RevisionId>> kept = store.cachedHead(key)) {
    return *kept;
  }
  const OperationLock lock(store, true);
  // The stamp is read before the branch and the revision, so what is remembered is not labelled
  // with a state later than the one it was read from.
  const auto packStamp = store.currentStamp();
  const StoredBranch branch = detail::requireBranch(store.rootDirectory, name);
  const std::filesystem::path heads = store.rootDirectory / "refs" / "heads";
  // Collects the paths this answer rests on: the directory of branch records, the branch's own
  // record, and below them the id bindings of the HEAD and its parents. Code that makes the answer
  // depend on a further file must add that file here.
  std::vector<std::filesystem::path> sources{heads, heads / branch.branchId.toString()};
  std::optional<RevisionId> head;
  if (branch.revision) {
    // The branch records are listed once, not again to resolve the head.
    RevisionResolver resolver(store.rootDirectory, project);
    const ResolvedRevision resolved = detail::verifiedHead(resolver, objectLoader(), branch);
    const std::filesystem::path bindings = store.rootDirectory / "revision-v2" / "ids";
    sources.push_back(bindings / resolved.record.id.toString());
    for (const RevisionParent& parent : resolved.record.parents) {
      sources.push_back(bindings / parent.id.toString());
    }
    head = resolved.record.id;
  }
  store.rememberHead(key, std::move(sources), packStamp, head);
  return head;
}

// Finds a branch by its UUID, which stays the same across renames. A born branch has its HEAD
// verified through branchRevisionLocked before it is returned; an unborn one comes back with an
// empty revision.
std::optional<RevisionGraphHead> Repository::branchById(const ProjectId& project, const BranchId& id) {
  const OperationLock lock(*store_, true);
  const std::optional<StoredBranch> branch = branchWithId(store_->rootDirectory, id);
  if (!branch) {
    return std::nullopt;
  }
  RevisionGraphHead head = graphHead(*branch);
  if (branch->revision) {
    head.revision = branchRevisionLocked(project, branch->name).id;
  }
  return head;
}

// Renames a branch if its HEAD is still the one the caller saw. The checks and the write happen
// under one lock, so neither the HEAD nor the new name can change between them through another
// locked operation. An unborn branch fails, as there is no HEAD to compare.
void Repository::renameBranch(const ProjectId& project, const std::string& name, const std::string& newName,
                              const RevisionId& expectedHead) {
  const OperationLock lock(*store_, true);
  checkBranch(newName);
  require(StorageErrorKind::Conflict, name != newName, "branch rename must change the name");
  const RevisionRecord head = branchRevisionLocked(project, name);
  require(StorageErrorKind::Conflict, head.id == expectedHead, "branch HEAD advanced before rename");
  require(StorageErrorKind::Conflict, !findStoredBranch(store_->rootDirectory, newName),
          "new branch name already exists");
  std::optional<StoredBranch> branch = findStoredBranch(store_->rootDirectory, name);
  require(StorageErrorKind::Internal, branch && branch->revision, "branch disappeared");
  branch->name = newName;
  // The final argument is false wherever an existing branch record is rewritten and true wherever
  // a new branch is created. The branch id is unchanged, so this updates the same branch under its
  // new name.
  publishStoredBranch(store_->rootDirectory, *branch, false);
}

// Changes name and metadata together, guarded by the name the caller last saw. Unlike renameBranch
// it finds the branch by UUID, asks for no HEAD and so also works on an unborn branch.
void Repository::updateBranchProperties(const ProjectId& project, const BranchId& id,
                                        const std::string& expectedName, const std::string& newName,
                                        const BranchMetadata& metadata) {
  const OperationLock lock(*store_, true);
  checkBranch(newName);
  validateBranchMetadata(metadata);
  const RevisionResolver resolver(store_->rootDirectory, project);
  std::optional<StoredBranch> target;
  for (StoredBranch& branch : readStoredBranches(store_->rootDirectory)) {
    if (branch.branchId == id) {
      target = std::move(branch);
    } else {
      // The name clash is tested against the other branches and not the target, so a metadata
      // change may keep the current name.
      require(StorageErrorKind::Conflict, branch.name != newName, "branch name already exists");
    }
  }
  require(StorageErrorKind::NotFound, target.has_value(), "branch UUID not found");
  require(StorageErrorKind::Conflict, target->name == expectedName, "branch name changed before update");
  // Nothing differs, so the record is not rewritten.
  if (target->name == newName && target->metadata == metadata) {
    return;
  }
  target->name = newName;
  target->metadata = metadata;
  publishStoredBranch(store_->rootDirectory, *target, false);
}

// Removes the branch record after comparing the HEAD with the one the caller confirmed; for an
// unborn branch the caller confirms with nullopt. The revisions themselves are not touched.
void Repository::deleteBranch(const ProjectId& project, const BranchId& id,
                              const std::optional<RevisionId>& confirmedHead) {
  const OperationLock lock(*store_, true);
  const std::optional<StoredBranch> branch = branchWithId(store_->rootDirectory, id);
  require(StorageErrorKind::NotFound, branch.has_value(), "branch UUID not found");
  require(StorageErrorKind::Conflict, sameHead(branch->revision, confirmedHead),
          "branch HEAD changed since deletion confirmation");
  if (branch->revision) {
    // Called for its checks alone: a HEAD that does not resolve or whose hash differs throws here,
    // and the branch record stays in place.
    branchRevisionLocked(project, branch->name);
  }
  removeBranchRecord(store_->rootDirectory, id);
}

// Drops the selected revision and those after it on the first-parent chain by moving HEAD to the
// selected revision's first parent. When nothing of the branch's own would remain, the branch
// record is removed instead. The result says whether the branch is removed; a dry run computes the
// same answer and changes nothing.
bool Repository::truncateBranch(const ProjectId& project, const BranchId& id,
                                const std::optional<RevisionId>& confirmedHead,
                                const RevisionId& selectedRevision, bool dryRun) {
  const OperationLock lock(*store_, true);
  const std::optional<StoredBranch> branch = branchWithId(store_->rootDirectory, id);
  require(StorageErrorKind::NotFound, branch.has_value(), "branch UUID not found");
  require(StorageErrorKind::Conflict, sameHead(branch->revision, confirmedHead),
          "branch HEAD changed since deletion confirmation");
  require(StorageErrorKind::InvalidInput, branch->revision.has_value(),
          "unborn branch has no revision to truncate");
  branchRevisionLocked(project, branch->name);
  RevisionResolver resolver(store_->rootDirectory, project);
  const ObjectReader reader = objectLoader();
  RevisionId current = *branch->revision;
  std::optional<ResolvedRevision> selected;
  // Walks from HEAD along first parents to the selected revision. The count starts at 1 for HEAD,
  // so the revision at exactly the budgeted position can still be selected. Running out of parents
  // or of budget means that the selection is refused as invalid input.
  for (std::uint64_t resolvedCount = 1;; ++resolvedCount) {
    std::optional<ResolvedRevision> resolved = resolver.resolve(current, reader);
    require(StorageErrorKind::Corruption, resolved.has_value(), "branch first-parent ancestry missing");
    if (current == selectedRevision) {
      selected = std::move(resolved);
      break;
    }
    require(StorageErrorKind::InvalidInput,
            !resolved->record.parents.empty() && resolvedCount < detail::ancestryBudget,
            "selected revision is not on branch first-parent history");
    current = resolved->record.parents.front().id;
  }
  const std::vector<RevisionParent>& parents = selected->record.parents;
  // Take R1, R2, R3 with HEAD at R3 and the fork at R1. Selecting R3 leaves R2 as HEAD. Selecting
  // R2 would leave just the fork point R1, which belongs to the source, so the branch goes.
  // Selecting a revision without parents also removes the branch, as no HEAD would remain.
  const bool removed =
      parents.empty() || (branch->forkRevisionId && (*branch->forkRevisionId == selectedRevision ||
                                                     *branch->forkRevisionId == parents.front().id));
  if (dryRun) {
    return removed;
  }
  if (removed) {
    removeBranchRecord(store_->rootDirectory, id);
    return true;
  }
  // The parent is resolved before it becomes HEAD, so the branch record gets a hash that has been
  // looked up and not merely copied from the child.
  const std::optional<ResolvedRevision> remaining = resolver.resolve(parents.front().id, reader);
  require(StorageErrorKind::Corruption, remaining.has_value(), "remaining revision missing");
  publishStoredBranch(store_->rootDirectory,
                      detail::movedBranch(*branch, remaining->record.id, remaining->recordHash), false);
  return false;
}

// --- Branch creation.

BranchId Repository::createUnbornBranch(const ProjectId& project, const std::string& name,
                                        const std::optional<BranchId>& requestedId,
                                        const BranchMetadata& metadata) {
  validateBranchMetadata(metadata);
  const OperationLock lock(*store_, true);
  checkBranch(name);
  const RevisionResolver resolver(store_->rootDirectory, project);
  for (const StoredBranch& branch : readStoredBranches(store_->rootDirectory)) {
    if (requestedId && branch.branchId == *requestedId) {
      require(StorageErrorKind::Conflict, branch.name == name && branch.metadata == metadata,
              "branch UUID already belongs to another name or metadata");
      return branch.branchId;
    }
    require(StorageErrorKind::Conflict, branch.name != name, "branch name already exists");
  }
  StoredBranch created;
  // The revision, record hash, origin and fork point keep their defaults, which is what marks the
  // branch as unborn.
  created.branchId = requestedId ? *requestedId : BranchId::generate();
  created.name = name;
  created.metadata = metadata;
  publishStoredBranch(store_->rootDirectory, created, true);
  return created.branchId;
}

// Prepares a project for a checkout of an unborn branch whose id was chosen elsewhere. It succeeds
// on a project with no branches, or does nothing when the sole branch is the same one and still
// unborn, so a repeated call is harmless. Any other content is a conflict.
void Repository::provisionUnbornBranch(const ProjectId& project, const std::string& name,
                                       const BranchId& id) {
  const OperationLock lock(*store_, true);
  checkBranch(name);
  const RevisionResolver resolver(store_->rootDirectory, project);
  const std::vector<StoredBranch> branches = readStoredBranches(store_->rootDirectory);
  if (branches.size() == 1) {
    const StoredBranch& only = branches.front();
    if (only.branchId == id && only.name == name && !only.revision && isZero(only.recordHash) &&
        !only.originBranchId && !only.forkRevisionId) {
      return;
    }
  }
  require(StorageErrorKind::Conflict, branches.empty(),
          "unborn checkout requires an empty target project or the identical unborn branch");
  StoredBranch created;
  created.branchId = id;
  created.name = name;
  publishStoredBranch(store_->rootDirectory, created, true);
}

// Creates a branch at the HEAD of a source or, without a source, as the first branch with a new
// root revision. The caller holds the lock and has already passed the name to checkBranch, which
// is not repeated here. A null rootCommit means that the caller does not permit a root.
CreatedBranch Repository::createBranchLocked(const ProjectId& project, const std::string& name,
                                             const std::optional<std::string>& sourceName,
                                             const BranchId& newBranchId, const CommitMetadata* rootCommit) {
  const std::filesystem::path& root = store_->rootDirectory;
  require(StorageErrorKind::Conflict, !findStoredBranch(root, name), "branch already exists");
  const std::vector<StoredBranch> branches = readStoredBranches(root);
  StoredBranch created;
  created.branchId = newBranchId;
  created.name = name;
  if (sourceName) {
    const RevisionRecord head = branchRevisionLocked(project, *sourceName);
    created.revision = head.id;
    // The record came from branchRevisionLocked, which matched its hash against the source branch,
    // so hashing it again gives the new branch the value verifiedHead will later compare.
    created.recordHash = hashRevisionRecord(head);
    created.originBranchId = detail::requireBranch(root, *sourceName).branchId;
    created.forkRevisionId = head.id;
  } else {
    require(StorageErrorKind::InvalidInput, rootCommit != nullptr,
            "a new branch needs a source branch; the first branch is created unborn");
    // A second root would start a history unrelated to the existing one, so this path needs a
    // project without branches; even an unborn branch blocks it.
    require(StorageErrorKind::InvalidInput, branches.empty(),
            "new branch requires a source once project has a root revision");
    // The root revision has zero digests for both trees, no parents and no model index. It is
    // written before the branch record, so the branch is published with a HEAD that already
    // resolves.
    const RevisionId revision = writeRevisionLocked(project, Digest{}, Digest{}, false, {}, *rootCommit);
    RevisionResolver resolver(root, project);
    const std::optional<ResolvedRevision> resolved = resolver.resolve(revision, objectLoader());
    require(StorageErrorKind::Internal, resolved.has_value(), "new root revision did not resolve");
    created.revision = revision;
    created.recordHash = resolved->recordHash;
  }
  publishStoredBranch(root, created, true);
  return {created.branchId, *created.revision, created.originBranchId, created.forkRevisionId};
}

// Creates a branch at an older revision, which must be reachable from the source's HEAD through
// any parent, not just the first. Unlike createBranchLocked it checks the name itself. The caller
// holds the lock.
CreatedBranch Repository::createBranchAtRevisionLocked(const ProjectId& project, const std::string& name,
                                                       const std::string& sourceName,
                                                       const RevisionId& revision,
                                                       const BranchId& newBranchId) {
  const std::filesystem::path& root = store_->rootDirectory;
  checkBranch(name);
  require(StorageErrorKind::Conflict, !findStoredBranch(root, name), "branch already exists");
  const RevisionRecord head = branchRevisionLocked(project, sourceName);
  RevisionResolver resolver(root, project);
  const ObjectReader reader = objectLoader();
  std::vector<RevisionId> stack{head.id};
  std::set<RevisionId> visited;
  std::optional<Digest> found;
  // The walk stops once the revision is found, and its resolved hash becomes the new branch's
  // record hash. Reachability is proven from the verified HEAD downwards, so an existing revision
  // from some unrelated history is refused.
  while (!stack.empty() && !found) {
    const RevisionId id = stack.back();
    stack.pop_back();
    if (!visited.insert(id).second) {
      continue;
    }
    const std::optional<ResolvedRevision> resolved = resolver.resolve(id, reader);
    require(StorageErrorKind::Corruption, resolved.has_value(), "branch ancestry is missing a revision");
    if (id == revision) {
      found = resolved->recordHash;
    }
    for (const RevisionParent& parent : resolved->record.parents) {
      stack.push_back(parent.id);
    }
  }
  require(StorageErrorKind::InvalidInput, found.has_value(), "revision is not reachable from source branch");
  StoredBranch created;
  created.branchId = newBranchId;
  created.name = name;
  created.revision = revision;
  created.recordHash = *found;
  created.originBranchId = detail::requireBranch(root, sourceName).branchId;
  created.forkRevisionId = revision;
  publishStoredBranch(root, created, true);
  return {newBranchId, revision, created.originBranchId, revision};
}

// Creates the first branch together with its root commit. Passing the commit is what unlocks the
// root path in createBranchLocked; the metadata is checked up front, before the lock is taken.
RevisionId Repository::createRootBranch(const ProjectId& project, const std::string& name,
                                        const CommitMetadata& commit) {
  validateCommitMetadata(commit);
  const OperationLock lock(*store_, true);
  checkBranch(name);
  return createBranchLocked(project, name, std::nullopt, BranchId::generate(), &commit).revision;
}

// Passes no root commit, so leaving out the source name leads to InvalidInput from
// createBranchLocked and not to a new root.
CreatedBranch Repository::createBranchWithIdentity(const ProjectId& project, const std::string& name,
                                                   const std::optional<std::string>& sourceName) {
  const OperationLock lock(*store_, true);
  checkBranch(name);
  return createBranchLocked(project, name, sourceName, BranchId::generate(), nullptr);
}

RevisionId Repository::createBranch(const ProjectId& project, const std::string& name,
                                    const std::optional<std::string>& sourceName) {
  return createBranchWithIdentity(project, name, sourceName).revision;
}

CreatedBranch Repository::createBranchAtRevisionWithIdentity(const ProjectId& project,
                                                             const std::string& name,
                                                             const std::string& sourceName,
                                                             const RevisionId& revision) {
  const OperationLock lock(*store_, true);
  return createBranchAtRevisionLocked(project, name, sourceName, revision, BranchId::generate());
}

RevisionId Repository::createBranchAtRevision(const ProjectId& project, const std::string& name,
                                              const std::string& sourceName, const RevisionId& revision) {
  return createBranchAtRevisionWithIdentity(project, name, sourceName, revision).revision;
}

// Creates a branch from a source named by UUID, under an id the caller has chosen. Without a
// revision the fork is at the source's HEAD. The chosen id makes the call repeatable after a lost
// reply.
CreatedBranch Repository::createBranchFromId(const ProjectId& project, const std::string& name,
                                             const BranchId& source,
                                             const std::optional<RevisionId>& revision,
                                             const BranchId& newBranchId) {
  const OperationLock lock(*store_, true);
  checkBranch(name);
  std::optional<std::string> sourceName;
  for (const StoredBranch& branch : readStoredBranches(store_->rootDirectory)) {
    if (branch.branchId == newBranchId) {
      // The id is already in use, so this is either a repeat or a clash. A repeat must match in
      // name, source and, if one was given, fork revision. The answer carries the fork point and
      // not the current HEAD, so it equals the first reply even after later commits. Returning
      // here also lets a repeat succeed once the source is gone.
      require(StorageErrorKind::Conflict,
              branch.name == name && branch.originBranchId == source && branch.forkRevisionId &&
                  (!revision || *branch.forkRevisionId == *revision),
              "branch UUIDv7 already identifies a different branch");
      return {branch.branchId, *branch.forkRevisionId, branch.originBranchId, branch.forkRevisionId};
    }
    if (branch.branchId == source) {
      sourceName = branch.name;
    }
  }
  require(StorageErrorKind::NotFound, sourceName.has_value(), "source branch UUIDv7 not found");
  if (revision) {
    return createBranchAtRevisionLocked(project, name, *sourceName, *revision, newBranchId);
  }
  return createBranchLocked(project, name, sourceName, newBranchId, nullptr);
}

// --- First-parent history and display notes.

std::vector<RevisionGraphRevision> Repository::history(const ProjectId& project, const std::string& name,
                                                       std::uint64_t pageSize,
                                                       const std::optional<RevisionId>& cursor) {
  const OperationLock lock(*store_, true);
  require(StorageErrorKind::InvalidInput, pageSize >= 1 && pageSize <= 1000,
          "history page size must be between 1 and 1000");
  const StoredBranch branch = detail::requireBranch(store_->rootDirectory, name);
  if (!branch.revision) {
    require(StorageErrorKind::InvalidInput, !cursor, "unborn branch cannot have a history cursor");
    return {};
  }
  const RevisionRecord head = branchRevisionLocked(project, name);
  RevisionResolver resolver(store_->rootDirectory, project);
  const ObjectReader reader = objectLoader();
  std::uint64_t steps = 0;
  // Resolves one revision and charges it to a budget shared by the search for the cursor and the
  // filling of the page, so a cursor deep in the history leaves less for the page itself.
  const auto step = [&](const RevisionId& id) {
    require(StorageErrorKind::LimitExceeded, ++steps <= detail::ancestryBudget,
            "first-parent ancestry traversal budget exceeded");
    std::optional<ResolvedRevision> resolved = resolver.resolve(id, reader);
    require(StorageErrorKind::Corruption, resolved.has_value(), "missing first-parent revision");
    return std::move(*resolved);
  };
  RevisionId current = head.id;
  if (cursor) {
    // The search starts at HEAD again on each call, which proves that the cursor still lies on
    // this branch's chain. Commits added since the last page do not disturb it, as they are walked
    // past.
    for (;;) {
      const ResolvedRevision resolved = step(current);
      if (current == *cursor) {
        if (resolved.record.parents.empty()) {
          return {};
        }
        current = resolved.record.parents.front().id;
        break;
      }
      require(StorageErrorKind::InvalidInput, !resolved.record.parents.empty(),
              "history cursor is not on branch first-parent chain");
      current = resolved.record.parents.front().id;
    }
  }
  std::vector<RevisionGraphRevision> page;
  page.reserve(pageSize);
  for (;;) {
    const ResolvedRevision resolved = step(current);
    page.push_back(displayedRevision(store_->rootDirectory, resolved));
    if (page.size() == pageSize || resolved.record.parents.empty()) {
      return page;
    }
    current = resolved.record.parents.front().id;
  }
}

// Returns the note alone; nullopt tells the caller to show the commit message. The revision is
// resolved first so that an unknown id is NotFound and not mistaken for a revision without a note.
std::optional<std::string> Repository::revisionDisplayMessage(const ProjectId& project,
                                                              const RevisionId& revision) {
  const OperationLock lock(*store_, true);
  RevisionResolver resolver(store_->rootDirectory, project);
  resolveOrThrow(resolver, objectLoader(), revision, "revision not found");
  return readRevisionDisplayNote(store_->rootDirectory, revision);
}

// Changes what is shown for a revision without altering its record, whose hash identifies it and
// is held by its children and branches. The caller states the text it last saw, and a mismatch is
// a conflict, so one edit cannot silently replace another.
void Repository::updateRevisionDisplayMessage(const ProjectId& project, const RevisionId& revision,
                                              const std::string& expectedMessage,
                                              const std::string& newMessage) {
  // The new text goes through the same validation as a commit message. The generated id and the
  // fixed author name just fill the other fields and are not stored.
  validateCommitMetadata({UuidV7::generate(), "display message", newMessage});
  require(StorageErrorKind::InvalidInput,
          std::any_of(newMessage.begin(), newMessage.end(),
                      [](char c) { return c != '\t' && c != '\n' && c != '\r' && c != ' '; }),
          "commit message cannot be whitespace only");
  const OperationLock lock(*store_, true);
  RevisionResolver resolver(store_->rootDirectory, project);
  const ResolvedRevision resolved = resolveOrThrow(resolver, objectLoader(), revision, "revision not found");
  // Without a note, the commit message counts as the current text, so the first edit must state
  // that message as its expected value.
  const std::string current =
      readRevisionDisplayNote(store_->rootDirectory, revision).value_or(resolved.record.commit.message);
  require(StorageErrorKind::Conflict, current == expectedMessage, "revision display message changed");
  if (newMessage != current) {
    writeNote(store_->rootDirectory, revision, newMessage);
  }
}

// --- Revision graph, diff and scan.

RevisionGraphPage Repository::revisionGraph(const ProjectId& project, std::uint64_t limit,
                                            std::optional<RevisionGraphCursor> cursor) {
  constexpr std::size_t maxHeads = 1024;
  const OperationLock lock(*store_, true);
  require(StorageErrorKind::InvalidInput, limit >= 1 && limit <= 1000,
          "graph page size must be between 1 and 1000");
  RevisionGraphPage page;
  std::uint64_t skip = 0;
  if (cursor) {
    require(StorageErrorKind::InvalidInput,
            cursor->heads.size() <= maxHeads && cursor->skip <= detail::ancestryBudget,
            "invalid graph cursor bounds");
    std::set<BranchId> ids;
    for (std::size_t i = 0; i < cursor->heads.size(); ++i) {
      const RevisionGraphHead& head = cursor->heads[i];
      checkBranch(head.name);
      // Cursor heads come from the caller, so they must look like a captured list: names strictly
      // ascending, branch ids unique, and a hash that is non-zero exactly when the head has a
      // revision.
      require(StorageErrorKind::InvalidInput,
              (i == 0 || cursor->heads[i - 1].name < head.name) &&
                  head.revision.has_value() == !isZero(head.recordHash) && ids.insert(head.branchId).second,
              "invalid graph cursor heads");
    }
    // Moving the heads out leaves the optional itself engaged, so the later test of cursor still
    // tells a continued page from a first one.
    page.heads = std::move(cursor->heads);
    skip = cursor->skip;
  } else {
    const std::vector<StoredBranch> branches = readStoredBranches(store_->rootDirectory);
    require(StorageErrorKind::LimitExceeded, branches.size() <= maxHeads,
            "graph exceeds branch snapshot limit");
    for (const StoredBranch& branch : branches) {
      page.heads.push_back(graphHead(branch));
    }
  }
  if (page.heads.empty()) {
    return page;
  }
  RevisionResolver resolver(store_->rootDirectory, project);
  const ObjectReader reader = objectLoader();
  std::map<RevisionId, ResolvedRevision> cache;
  // Resolves a revision once and keeps it for the rest of the call, as heads are looked up here
  // and again in the walk. The returned reference stays valid while more entries are added,
  // because std::map does not move its elements on insertion.
  const auto resolve = [&](const RevisionId& id) -> const ResolvedRevision& {
    auto found = cache.find(id);
    if (found == cache.end()) {
      std::optional<ResolvedRevision> resolved = resolver.resolve(id, reader);
      require(StorageErrorKind::Corruption, resolved.has_value(), "missing graph revision");
      found = cache.emplace(id, std::move(*resolved)).first;
    }
    return found->second;
  };
  for (const RevisionGraphHead& head : page.heads) {
    if (head.revision) {
      // The head's id and hash may come from the caller's cursor, so the pair is checked against
      // the stored revision before the walk relies on it.
      require(StorageErrorKind::Corruption, resolve(*head.revision).recordHash == head.recordHash,
              "graph HEAD UUID/SHA mismatch");
    }
  }
  std::vector<RevisionId> stack;
  // Heads are pushed in reverse so that the first one is popped first. Parents are treated the
  // same way below: for parents A and B, B is pushed and then A, so the walk follows A, the first
  // parent. A change in this order would make the positions in existing cursors point to other
  // revisions.
  for (auto head = page.heads.rbegin(); head != page.heads.rend(); ++head) {
    if (head->revision) {
      stack.push_back(*head->revision);
    }
  }
  std::set<RevisionId> visited;
  std::uint64_t count = 0;
  while (!stack.empty()) {
    const RevisionId id = stack.back();
    stack.pop_back();
    if (!visited.insert(id).second) {
      continue;
    }
    require(StorageErrorKind::LimitExceeded, count < detail::ancestryBudget,
            "graph exceeds revision traversal budget");
    const ResolvedRevision& resolved = resolve(id);
    const std::vector<RevisionParent>& parents = resolved.record.parents;
    for (auto parent = parents.rbegin(); parent != parents.rend(); ++parent) {
      stack.push_back(parent->id);
    }
    // Positions count distinct revisions, including skipped ones. With five revisions and a limit
    // of 2, the first page takes positions 0 and 1, the next 2 and 3, and the last takes 4.
    const std::uint64_t position = count++;
    if (position < skip) {
      continue;
    }
    // The page is closed on meeting one more revision after it is full, so a next cursor is given
    // just when something remains. If the history ends exactly at the limit, the loop ends by
    // itself and next stays empty.
    if (page.revisions.size() == limit) {
      page.next = RevisionGraphCursor{page.heads, skip + limit};
      break;
    }
    page.revisions.push_back(displayedRevision(store_->rootDirectory, resolved));
  }
  // A cursor issued above points to a revision that was seen, so its position is below the count.
  // One that reaches past the end is refused instead of giving an empty page.
  require(StorageErrorKind::InvalidInput, !cursor || skip < count, "graph cursor is beyond captured history");
  return page;
}

// Compares the trees of two revisions by their root hashes, leaving the limit to the tree
// comparison. The revisions need not be related; the order of the arguments sets the direction of
// the differences.
std::vector<Difference> Repository::diffRevisions(const ProjectId& project, const RevisionId& from,
                                                  const RevisionId& to, std::uint64_t limit) {
  const OperationLock lock(*store_, true);
  RevisionResolver resolver(store_->rootDirectory, project);
  const ObjectReader reader = objectLoader();
  const char* missing = "UUIDv7 diff revision not found in project";
  const ResolvedRevision older = resolveOrThrow(resolver, reader, from, missing);
  const ResolvedRevision newer = resolveOrThrow(resolver, reader, to, missing);
  std::vector<Difference> differences;
  store_->diffHashes(older.record.root, newer.record.root, differences, limit);
  // Sorting by key gives callers an order that does not depend on how the trees were walked.
  std::sort(differences.begin(), differences.end(),
            [](const Difference& a, const Difference& b) { return a.key < b.key; });
  return differences;
}

// Returns the whole content of a revision in key order, with the tag removed from each value.
// Everything is held in memory at once, and one damaged value fails the entire scan, unlike
// getModelsAtRevision, which isolates failures by key.
std::vector<std::pair<ModelKey, Bytes>> Repository::scanAtRevision(const ProjectId& project,
                                                                   const RevisionId& revision) {
  const OperationLock lock(*store_, true);
  RevisionResolver resolver(store_->rootDirectory, project);
  const ResolvedRevision resolved =
      resolveOrThrow(resolver, objectLoader(), revision, "revision UUID not found");
  std::vector<std::pair<TreeKey, Digest>> hashes;
  store_->listHashes(resolved.record.root, hashes);
  // The hashes are sorted before loading, so the small key and digest pairs are moved around and
  // not the loaded values.
  std::sort(hashes.begin(), hashes.end());
  std::vector<std::pair<ModelKey, Bytes>> entries;
  entries.reserve(hashes.size());
  for (const auto& [key, digest] : hashes) {
    entries.emplace_back(key, detail::valueBytes(store_->load(digest), "invalid value object"));
  }
  return entries;
}

}  // namespace velto::zofta
