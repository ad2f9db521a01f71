#pragma once

// The records of one revision read for one verification call. A revision's records never change,
// so an answer kept for the call is the one a repeated lookup would give; batches take one store
// operation for many keys, and a key a batch could not answer is read alone, so that its failure
// is the one a single lookup reports. When the revision's whole records are kept in memory (one
// scan, see `keptRevisionRecords`) they answer every read instead. Nothing else outlives the call
// that made the set.

#include <velto/store/hydraulic_history.h>
#include <velto/store/hydraulic_network_persistence.h>
#include <velto/store/project_service.h>

#include <QUuid>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace velto::zofta::hydraulic {

// Record keys are UUIDs: their last eight bytes are random enough to hash.
struct RevisionReadKeyHash {
  std::size_t operator()(const ModelKey& key) const noexcept {
    std::uint64_t tail = 0;
    std::memcpy(&tail, key.data() + 8, sizeof tail);
    return std::size_t(tail);
  }
};

class RevisionReadSet {
public:
  RevisionReadSet(ProjectService& service, std::string_view project, const RevisionId& revision);
  RevisionReadSet(const RevisionReadSet&) = delete;
  RevisionReadSet& operator=(const RevisionReadSet&) = delete;

  // Reads the keys not yet known in batches.
  void prefetch(const std::vector<ModelKey>& keys);
  // The root of `network`, its membership chunks and their members, level by level.
  void prefetchNetwork(const QUuid& network);
  std::optional<ModelRecord> read(const ModelKey& key);
  // The record as the set holds it, without a copy; null when the revision has none. The set
  // must outlive the pointer.
  const ModelRecord* find(const ModelKey& key);
  // `read` as a lookup; the set must outlive it.
  RecordLookup lookup();

private:
  ProjectService& service_;
  std::string project_;
  RevisionId revision_;
  std::shared_ptr<const RevisionRecords> scanned_;  // the revision whole, when kept
  // `scanned_` by key once the set has read it often: a hashed look-up instead of a walk down the
  // tree.
  std::unordered_map<ModelKey, const ModelRecord*, RevisionReadKeyHash> scannedIndex_;
  std::size_t scannedWalks_ = 0;
  std::map<ModelKey, std::optional<ModelRecord>> records_;
};

// The read sets of one call, one per revision it reads, so that a proof and the plan built on it
// read each record of a revision once.
class RevisionReads {
public:
  RevisionReads(ProjectService& service, std::string_view project);
  RevisionReadSet& at(const RevisionId& revision);

private:
  ProjectService& service_;
  std::string project_;
  std::map<RevisionId, std::unique_ptr<RevisionReadSet>> sets_;
};

// `verifyHydraulicRevisionActionCoverage` reading through the caller's `reads` (of `project`).
std::optional<VerifiedHydraulicRevisionCoverage> verifyHydraulicRevisionActionCoverage(
    RevisionReads& reads, ProjectService& service, std::string_view project, std::string_view branch,
    const RevisionId& revision, QString* error);

// A network as a whole load at the revision gives it, when the caller holds one loaded so from the
// revision's very records (a clean draft on it); nothing otherwise.
using LoadedAtRevision = std::function<std::optional<model::NetworkHydraulic>(const QUuid&)>;

// The same proof as the service keeps it, shared instead of copied; nothing, with the reason set,
// when refused. A proof made now takes the revision's networks from `loaded` where it has them.
std::shared_ptr<const VerifiedHydraulicRevisionCoverage> keptHydraulicRevisionCoverage(
    RevisionReads& reads, ProjectService& service, std::string_view project, std::string_view branch,
    const RevisionId& revision, QString* error, const LoadedAtRevision& loaded = nullptr);

// How many networks at a revision this process's proofs took from a caller's load instead of
// loading them (a diagnostic).
std::uint64_t revisionNetworksTakenAsLoaded();
// How many proofs this process made with a parent network taken from the revision's own and the
// records the revision changed instead of loaded whole (a diagnostic).
std::uint64_t parentNetworksFromRevisionDelta();

}  // namespace velto::zofta::hydraulic
