#pragma once

// What the revision bundle transfer, the repository verification and the compaction of a
// `Repository` return. A revision bundle ("revision-bundle-v2", media type
// "application/vnd.velto.revision-bundle-v2") carries one branch of one project: a header that
// pins project, branch, HEAD and the SHA-256 of the HEAD record (plus, for an incremental bundle,
// the base revision the recipient holds, and the branch's fork provenance when it has one),
// then content-addressed objects in ascending hash order. Layout:
//   0 magic "VELREV21" full, "VELREV22" incremental, "VELREV23" full + fork,
//     "VELREV24" incremental + fork
//   8 project UUID   24 branch UUID   40 HEAD revision UUID   56 tip digest   88 object count
//   incremental: 96 base revision UUID, 112 base digest
//   fork forms: H-32 origin branch UUID, H-16 fork revision UUID (zero: none)
//   header size H = 96, 144, 128 or 176; then per object: hash (32), length (8), bytes.
// All numbers big-endian and unsigned.

#include <velto/store/bundle_limits.h>
#include <velto/store/object_id.h>

#include <cstdint>
#include <string_view>

namespace velto::zofta {

enum class BundleImportStatus : std::uint32_t {
  created = 0,      // the branch did not exist and was created
  fastForward = 1,  // the branch moved forward to the bundle's HEAD
  upToDate = 2,     // nothing changed
};

// "created", "fast_forward" or "up_to_date".
std::string_view bundleImportStatusName(BundleImportStatus status);

struct BundleImportResult {
  BundleImportStatus status = BundleImportStatus::created;
  // The bundle's HEAD; the local HEAD when the local branch is already ahead of the bundle.
  RevisionId head;
  std::uint64_t objectsImported = 0;  // newly stored in the pack

  friend bool operator==(const BundleImportResult&, const BundleImportResult&) = default;
};

// Where an export spent its time (milliseconds): the collection of the objects (reading and
// hashing them included), their checks, the graph verification of a full bundle, and the
// sorting, writing and flushing, one after the other on the calling thread.
struct BundleExportProfile {
  double collectMs = 0;
  double checkMs = 0;
  double verifyMs = 0;
  double writeMs = 0;
};

// Where an import spent its time (milliseconds) and what it read before storing.
struct BundleImportProfile {
  double readMs = 0;
  double verifyMs = 0;
  double verifyRevisionsMs = 0;
  double reachabilityMs = 0;
  double branchCheckMs = 0;
  double storeMs = 0;
  double publishMs = 0;
  double totalMs = 0;
  std::uint64_t bundleObjectsRead = 0;
  std::uint64_t bundleBytesRead = 0;
  std::uint64_t localObjectsRead = 0;
  std::uint64_t localBytesRead = 0;
};

// What `Repository::verifyRepository` checked.
struct RepositoryVerification {
  std::uint64_t indexedObjects = 0;
  std::uint64_t objects = 0;
  std::uint64_t branches = 0;
  std::uint64_t revisions = 0;
  std::uint64_t treeNodes = 0;
  std::uint64_t modelStates = 0;

  friend bool operator==(const RepositoryVerification&, const RepositoryVerification&) = default;
};

// What `Repository::compact` did.
struct CompactionResult {
  std::uint64_t objectsBefore = 0;
  std::uint64_t objectsAfter = 0;
  std::uint64_t packBytesBefore = 0;
  std::uint64_t packBytesAfter = 0;
  std::uint64_t indexBytesBefore = 0;
  std::uint64_t indexBytesAfter = 0;
  std::uint64_t staleFilesRemoved = 0;

  friend bool operator==(const CompactionResult&, const CompactionResult&) = default;
};

}  // namespace velto::zofta
