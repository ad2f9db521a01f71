#pragma once

// Diagnostics lists never hold two equivalent entries: these helpers compare, merge and collect
// diagnostics, and turn the toolkit's report lines into diagnostics.

#include <velto/simulation/hydraulic_simulation_status.h>

#include <QList>
#include <QStringList>

#include <optional>

namespace velto::simulation {

// Equal stage, operation, entity UUID, entity type, backend code, backend operation, message,
// details (element by element) and backend message. Severity, property, entity id, entity index
// and backend take no part: diagnostics that differ only there are duplicates.
bool epanetDiagnosticsEquivalent(const HydraulicSimulationDiagnostic& a,
                                 const HydraulicSimulationDiagnostic& b);

// Appends the diagnostic unless an equivalent one is already in the list (the first one is kept).
void appendEpanetDiagnosticIfUnique(QList<HydraulicSimulationDiagnostic>& list,
                                    const HydraulicSimulationDiagnostic& diagnostic);

// Unique-appends source[first, last): first is clamped at 0, a negative last means the source's
// length, a last beyond it is cut to it. Pass 0 and -1 to merge a whole list.
void appendEpanetDiagnostics(QList<HydraulicSimulationDiagnostic>& target,
                             const QList<HydraulicSimulationDiagnostic>& source, qint64 first, qint64 last);

// A report line that contains "ERROR" (any case) as an Error diagnostic, else one that contains
// "WARNING" as a Warning diagnostic, of the report stage, its message the trimmed line; no
// diagnostic for other lines.
std::optional<HydraulicSimulationDiagnostic> epanetReportLineDiagnostic(const QString& line);

// Each report line's diagnostic (see epanetReportLineDiagnostic), unique-appended.
void appendEpanetReportDiagnostics(QList<HydraulicSimulationDiagnostic>& list, const QStringList& lines);

// Remembers the length of a diagnostics list so that a step can later copy only what a sub-step
// added to that shared list into its own list.
class EpanetDiagnosticCheckpoint {
public:
  explicit EpanetDiagnosticCheckpoint(const QList<HydraulicSimulationDiagnostic>& list);

  // Unique-appends source[stored length, end) to the target.
  void appendSince(QList<HydraulicSimulationDiagnostic>& target,
                   const QList<HydraulicSimulationDiagnostic>& source) const;

  qint64 count() const { return count_; }

private:
  qint64 count_ = 0;
};

}  // namespace velto::simulation
