#pragma once

// The publish-once map from revision UUID to record hash. Inside a repository directory:
//   revision-v2/project    "PRJ" 0x02 + project UUID (20 bytes), published once
//   revision-v2/lock       whole-file lock held for every operation, across processes
//   revision-v2/ids/<id>   "RID" 0x02 + revision UUID + project UUID + record hash (68 bytes),
//                          published once by hard link and never rewritten
// Every read re-verifies the stored record against its binding, its UUID, its project and the
// bindings of its parents. One resolver serves one repository operation on one thread.

#include <velto/store/object_id.h>
#include <velto/store/revision_record.h>
#include <velto/store/storage_error.h>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace velto::zofta {

// The stored object with a digest, or nothing when the store lacks it. Its answers are hashed
// again, not trusted, unless the reader proves every answer by its hash itself (`Hashed`).
using ObjectReader = std::function<std::optional<Bytes>(const Digest&)>;
enum class ReaderAnswers : std::uint8_t { Unproven, Hashed };

struct ResolvedRevision {
  RevisionRecord record;
  Digest recordHash{};
};

// The 68 bytes of a revision binding.
std::array<std::uint8_t, 68> bindingBytes(const RevisionId& revision, const ProjectId& project,
                                          const Digest& recordHash);

class RevisionResolver {
public:
  // Opens or creates the layout for `project`; a repository bound to another project is a
  // `Conflict`.
  RevisionResolver(const std::filesystem::path& repositoryDirectory, const ProjectId& project);
  ~RevisionResolver();
  RevisionResolver(const RevisionResolver&) = delete;
  RevisionResolver& operator=(const RevisionResolver&) = delete;

  const ProjectId& project() const { return project_; }

  // True when the revision has a well-formed binding.
  bool contains(const RevisionId& revision);
  // The verified revision, or nothing when it has no binding.
  std::optional<ResolvedRevision> resolve(const RevisionId& revision, const ObjectReader& reader);
  // `resolve` of `from` and of its first parents after it, at most `limit`, under one lock: the run
  // ends at the root, after a revision with several parents or before one without a binding. Each
  // binding is read once: the parent's, read to verify its child, serves the parent's own read.
  std::vector<ResolvedRevision> resolveFirstParentRun(const RevisionId& from, std::size_t limit,
                                                      const ObjectReader& reader,
                                                      ReaderAnswers answers = ReaderAnswers::Unproven);
  // Binds the record's UUID to the hash of `recordBytes` once (the same record again is a
  // verified no-op). The record must be stored and its parents bound already.
  Digest publish(const Bytes& recordBytes, const ObjectReader& reader);
  // `publish` of each record in order (parents first), stopping at the first failure, but the
  // bindings' files are flushed together and the directory entries are made durable only by
  // `syncPublished` (one flush for the batch). The names survive a power cut as a prefix of their
  // order, so bindings published parents first stay parents first. Returns the records' hashes.
  std::vector<Digest> publishAllUnsynced(const std::vector<Bytes>& records, const ObjectReader& reader);
  void syncPublished();

private:
  using Binding = std::array<std::uint8_t, 68>;
  // The hashes of a batch's bindings staged but not linked yet, which its later records' parents
  // may name.
  using StagedHashes = std::map<RevisionId, Digest>;
  // The record of `recordBytes`, which must belong to this resolver's project.
  RevisionRecord decodeForPublication(const Bytes& recordBytes) const;
  // The binding to write for a record not bound yet; nothing for one bound to it already (verified
  // again). Another hash bound to its UUID is a `Conflict`.
  std::optional<Binding> checkPublicationLocked(const RevisionRecord& record, const Digest& hash,
                                                const ObjectReader& reader,
                                                const StagedHashes* staged = nullptr);
  std::optional<Digest> readBindingLocked(const RevisionId& revision);
  // The hash bound to the revision, or staged for it in `staged` (when given).
  std::optional<Digest> boundLocked(const RevisionId& revision, const StagedHashes* staged);
  RevisionRecord loadVerifiedLocked(const RevisionId& revision, const Digest& recordHash,
                                    const ObjectReader& reader, const char* mismatch,
                                    const StagedHashes* staged = nullptr,
                                    ReaderAnswers answers = ReaderAnswers::Unproven);

  ProjectId project_;
  int directoryFd_ = -1;
  int identitiesFd_ = -1;
  int lockFd_ = -1;
  bool unsyncedNames_ = false;
};

}  // namespace velto::zofta
