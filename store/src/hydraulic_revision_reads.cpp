/*
 * Answers record lookups at fixed revisions from memory where it can. A set that finds the
 * revision's whole scan already kept reads from that; otherwise `prefetch` fills a map in batches
 * and `find` asks the service for a key still missing. Absent records are remembered as well, so
 * asking for one again costs no store operation. `RevisionReads` makes one set per revision on
 * first use.
 */
#include "hydraulic_revision_reads.h"

#include "hydraulic_network_format.h"

#include <algorithm>

namespace velto::zofta::hydraulic {
namespace {

// Keys per store operation: a batch holds the repository's lock, so other callers wait at most
// this many reads.
constexpr std::size_t kBatchKeys = 4096;
// Reads of a kept scan before it is indexed by hash.
constexpr std::size_t kScannedWalksBeforeIndex = 1024;

}  // namespace

RevisionReadSet::RevisionReadSet(ProjectService& service, std::string_view project,
                                 const RevisionId& revision)
    : service_(service), project_(project), revision_(revision) {
  // A project that does not parse leaves `scanned_` null, and reads then go to the service.
  if (const std::optional<ProjectId> id = ProjectId::parse(project)) {
    scanned_ = service_.withRepository(project_, [&](Repository& repository) {
      return alreadyKeptRevisionRecords(repository, *id, revision_);
    });
  }
}

void RevisionReadSet::prefetch(const std::vector<ModelKey>& keys) {
  if (scanned_) {
    return;
  }
  std::vector<ModelKey> missing;
  for (const ModelKey& key : keys) {
    if (records_.count(key) == 0) {
      missing.push_back(key);
    }
  }
  std::sort(missing.begin(), missing.end());
  missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
  // With 5000 missing keys the first batch takes 4096 and the second 904.
  for (std::size_t begin = 0; begin < missing.size(); begin += kBatchKeys) {
    const std::vector<ModelKey> batch(
        missing.begin() + std::ptrdiff_t(begin),
        missing.begin() + std::ptrdiff_t(std::min(missing.size(), begin + kBatchKeys)));
    std::vector<std::optional<std::optional<ModelRecord>>> answers;
    try {
      answers = service_.getModelsAtRevision(project_, revision_, batch);
    } catch (const std::exception&) {
      // Whatever failed the batch fails the first single read the same way.
      return;
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
      // The outer optional tells whether the batch answered at all, the inner one whether the
      // revision has the record. An unanswered key stays out of the map, so `find` reads it alone.
      if (answers[i]) {
        records_.emplace(batch[i], std::move(*answers[i]));
      }
    }
  }
}

void RevisionReadSet::prefetchNetwork(const QUuid& network) {
  if (scanned_) {
    return;
  }
  const ModelKey rootKey = keyFromUuid(network);
  prefetch({rootKey});
  const auto root = records_.find(rootKey);
  if (root == records_.end() || !root->second || root->second->kind != kNetworkRootKind) {
    return;
  }
  // The loop below looks in the map without loading, so the chunks must be fetched before it.
  prefetch(root->second->references);
  std::vector<ModelKey> members;
  for (const ModelKey& chunkKey : root->second->references) {
    const auto chunk = records_.find(chunkKey);
    if (chunk != records_.end() && chunk->second && chunk->second->kind == kMembershipChunkKind) {
      members.insert(members.end(), chunk->second->references.begin(), chunk->second->references.end());
    }
  }
  prefetch(members);
}

const ModelRecord* RevisionReadSet::find(const ModelKey& key) {
  if (scanned_) {
    // A step that reads a few records walks the tree; one that reads many pays for the index once.
    if (scannedIndex_.empty() && ++scannedWalks_ > kScannedWalksBeforeIndex) {
      // Reached on the 1025th read. The index points into the scan, which `scanned_` keeps alive.
      // An empty scan leaves the index empty, and the tree lookup below still answers.
      scannedIndex_.reserve(scanned_->size());
      for (const auto& [recordKey, record] : *scanned_) {
        scannedIndex_.emplace(recordKey, &record);
      }
    }
    if (scannedIndex_.empty()) {
      const auto found = scanned_->find(key);
      return found != scanned_->end() ? &found->second : nullptr;
    }
    const auto found = scannedIndex_.find(key);
    return found != scannedIndex_.end() ? found->second : nullptr;
  }
  auto found = records_.find(key);
  if (found == records_.end()) {
    // When the read throws, nothing is kept, so a later call asks again.
    found = records_.emplace(key, service_.getModelAtRevision(project_, revision_, key)).first;
  }
  // Map nodes do not move, so the pointer survives later insertions.
  return found->second ? &*found->second : nullptr;
}

std::optional<ModelRecord> RevisionReadSet::read(const ModelKey& key) {
  const ModelRecord* record = find(key);
  return record ? std::optional<ModelRecord>(*record) : std::nullopt;
}

RecordLookup RevisionReadSet::lookup() {
  return [this](const ModelKey& key) { return read(key); };
}

RevisionReads::RevisionReads(ProjectService& service, std::string_view project)
    : service_(service), project_(project) {}

RevisionReadSet& RevisionReads::at(const RevisionId& revision) {
  std::unique_ptr<RevisionReadSet>& set = sets_[revision];
  if (!set) {
    set = std::make_unique<RevisionReadSet>(service_, project_, revision);
  }
  return *set;
}

}  // namespace velto::zofta::hydraulic
