#pragma once

// Keeps a diagnostics list free of equivalent entries in time linear in the number added: a file
// can carry tens of thousands of warnings, and comparing each new one with all before it made
// such an import take minutes.

#include <velto/simulation/hydraulic_simulation_status.h>

#include <QList>
#include <QMultiHash>

#include <cstddef>

namespace velto::simulation {

class EpanetDiagnosticIndex {
public:
  // Appends the diagnostic unless an equivalent one is in the list (the first one is kept); true
  // when it appended. Entries that reached the list otherwise are taken in first, so the list may
  // be appended to by other means between calls; it must not be changed otherwise.
  bool appendIfUnique(QList<HydraulicSimulationDiagnostic>& list,
                      const HydraulicSimulationDiagnostic& diagnostic);

private:
  void takeIn(const QList<HydraulicSimulationDiagnostic>& list);

  QMultiHash<std::size_t, qsizetype> positions_;
  qsizetype indexed_ = 0;
};

}  // namespace velto::simulation
