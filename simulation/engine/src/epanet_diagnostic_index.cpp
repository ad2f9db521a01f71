/*
 * Finds duplicates by hash and confirms them with epanetDiagnosticsEquivalent, so a hash collision
 * never drops a diagnostic. The index stores positions, not entries, and catches up with the list
 * before an append.
 */
#include <velto/simulation/epanet_diagnostic_index.h>

#include "epanet_diagnostic_helpers.h"

#include <QHashFunctions>

namespace velto::simulation {
namespace {

// Over exactly the fields that epanetDiagnosticsEquivalent compares.
std::size_t diagnosticHash(const HydraulicSimulationDiagnostic& d) {
  return qHashMulti(0, static_cast<int>(d.stage), static_cast<int>(d.operation), d.entity_uuid,
                    static_cast<int>(d.entity_type), d.backend_code, d.backend_operation, d.message,
                    d.details, d.backend_message);
}

}  // namespace

void EpanetDiagnosticIndex::takeIn(const QList<HydraulicSimulationDiagnostic>& list) {
  // A shorter list invalidates the stored positions, so all are rebuilt. Other changes go
  // unnoticed: entries already indexed must stay unchanged and in place between calls.
  if (list.size() < indexed_) {
    positions_.clear();
    indexed_ = 0;
  }
  for (; indexed_ < list.size(); ++indexed_) {
    positions_.insert(diagnosticHash(list.at(indexed_)), indexed_);
  }
}

bool EpanetDiagnosticIndex::appendIfUnique(QList<HydraulicSimulationDiagnostic>& list,
                                           const HydraulicSimulationDiagnostic& diagnostic) {
  takeIn(list);
  const std::size_t hash = diagnosticHash(diagnostic);
  for (auto it = positions_.constFind(hash); it != positions_.cend() && it.key() == hash; ++it) {
    if (epanetDiagnosticsEquivalent(list.at(it.value()), diagnostic)) {
      return false;
    }
  }
  list.append(diagnostic);
  // takeIn left indexed_ equal to the old size, which is the new entry's position.
  positions_.insert(hash, indexed_++);
  return true;
}

}  // namespace velto::simulation
