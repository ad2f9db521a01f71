// The whole-repository integrity check: pack and index, the published revision identities,
// every branch head against its binding, and the logical graph of every published revision.

#include "branch_records.h"
#include "logical_graph_verification.h"
#include "native_store.h"
#include "published_audit.h"
#include "store_io.h"

#include <velto/store/repository.h>

namespace velto::zofta {

RepositoryVerification Repository::verifyRepository() {
  detail::NativeStore& store = *store_;
  const std::lock_guard guard(store.mutex);
  const ScopedFileLock fileLock(store.repoLockFd);
  store.dropReadCaches();
  const auto stampBefore = store.currentStamp();
  // The pack check hashes every payload; the graph check then reads them from memory.
  const detail::ObjectReuse reuse(store);
  store.verifyPackLocked();
  require(StorageErrorKind::Unavailable, !store.compactionInterrupted,
          "repository must be reopened after interrupted compaction");
  store.refreshIndex();
  const PublishedAudit audit = auditPublished(store.rootDirectory, store.objectReader());
  std::vector<Digest> roots = audit.recordHashes;
  const std::vector<StoredBranch> branches = readStoredBranches(store.rootDirectory);
  for (const StoredBranch& branch : branches) {
    if (branch.revision) {
      const auto bound = audit.revisionIds.find(branch.recordHash);
      require(StorageErrorKind::Corruption,
              bound != audit.revisionIds.end() && bound->second == *branch.revision,
              "branch HEAD UUID/SHA does not match the published revision");
    }
    if (!isZero(branch.recordHash)) {
      roots.push_back(branch.recordHash);
    }
  }
  const LogicalObjectLoader loader = [&](const Digest& digest) -> Bytes {
    if (const auto it = audit.records.find(digest); it != audit.records.end()) {
      return it->second;
    }
    return store.load(digest);
  };
  LogicalGraphSummary summary;
  try {
    // The graph holds at most the indexed objects.
    summary = verifyLogicalGraph(roots, loader, store.scratchPath, {}, nullptr, {}, {}, store.indexCount);
  } catch (...) {
    rethrowWithContext("logical repository verification failed: ");
  }
  store.markVerifiedClosures(roots, stampBefore);
  // This check takes the locks itself: the stamp that keeps the marks is recorded here.
  store.recordCacheStamp();
  RepositoryVerification result;
  result.indexedObjects = store.indexCount;
  result.objects = summary.objects;
  result.branches = branches.size();
  result.revisions = summary.revisions;
  result.treeNodes = summary.treeNodes;
  result.modelStates = summary.modelStates;
  return result;
}

}  // namespace velto::zofta
