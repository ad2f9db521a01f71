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

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velto::zofta::hydraulic {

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
  // `read` as a lookup; the set must outlive it.
  RecordLookup lookup();

private:
  ProjectService& service_;
  std::string project_;
  RevisionId revision_;
  std::shared_ptr<const RevisionRecords> scanned_;  // the revision whole, when kept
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

// The same proof as the service keeps it, shared instead of copied; nothing, with the reason set,
// when refused.
std::shared_ptr<const VerifiedHydraulicRevisionCoverage> keptHydraulicRevisionCoverage(
    RevisionReads& reads, ProjectService& service, std::string_view project, std::string_view branch,
    const RevisionId& revision, QString* error);

}  // namespace velto::zofta::hydraulic
