/*
 * Compares, merges and collects diagnostics so that equivalent ones are stored once. Single
 * appends scan the list, while the bulk functions use a local EpanetDiagnosticIndex to avoid a
 * scan per entry. Report lines are first turned into diagnostics and then take the same path, and
 * a checkpoint merges the tail of a list through appendEpanetDiagnostics.
 */
#include "epanet_diagnostic_helpers.h"

#include <velto/simulation/epanet_diagnostic_index.h>

#include <algorithm>

namespace velto::simulation {

bool epanetDiagnosticsEquivalent(const HydraulicSimulationDiagnostic& a,
                                 const HydraulicSimulationDiagnostic& b) {
  return a.stage == b.stage && a.operation == b.operation && a.entity_uuid == b.entity_uuid &&
         a.entity_type == b.entity_type && a.backend_code == b.backend_code &&
         a.backend_operation == b.backend_operation && a.message == b.message && a.details == b.details &&
         a.backend_message == b.backend_message;
}

void appendEpanetDiagnosticIfUnique(QList<HydraulicSimulationDiagnostic>& list,
                                    const HydraulicSimulationDiagnostic& diagnostic) {
  // A linear scan, meant for single appends; merging many entries goes through the index instead.
  const bool known = std::any_of(list.cbegin(), list.cend(), [&](const HydraulicSimulationDiagnostic& entry) {
    return epanetDiagnosticsEquivalent(entry, diagnostic);
  });
  if (!known) {
    list.append(diagnostic);
  }
}

void appendEpanetDiagnostics(QList<HydraulicSimulationDiagnostic>& target,
                             const QList<HydraulicSimulationDiagnostic>& source, qint64 first, qint64 last) {
  const qint64 size = source.size();
  const qint64 begin = std::max<qint64>(first, 0);
  // With five source entries, first 3 and last -1 give the range 3 to 5, so entries 3 and 4 are
  // merged. A first at or past the end merges nothing.
  const qint64 end = last < 0 ? size : std::min(last, size);
  // Starts empty; its first append takes in the whole target, so entries already there count as
  // known.
  EpanetDiagnosticIndex index;
  for (qint64 at = begin; at < end; ++at) {
    index.appendIfUnique(target, source.at(at));
  }
}

std::optional<HydraulicSimulationDiagnostic> epanetReportLineDiagnostic(const QString& line) {
  const QString trimmed = line.trimmed();
  HydraulicSimulationDiagnostic diagnostic;
  // Tested before WARNING, so a line holding both words, such as "WARNING: error in pump", becomes
  // an Error.
  if (trimmed.contains(QLatin1String("ERROR"), Qt::CaseInsensitive)) {
    diagnostic.severity = HydraulicSimulationDiagnosticSeverity::Error;
  } else if (trimmed.contains(QLatin1String("WARNING"), Qt::CaseInsensitive)) {
    diagnostic.severity = HydraulicSimulationDiagnosticSeverity::Warning;
  } else {
    return std::nullopt;
  }
  diagnostic.stage = HydraulicSimulationStatusEnums::Stage::GenerateReport;
  diagnostic.operation = HydraulicSimulationStatusEnums::Operation::GenerateReport;
  diagnostic.entity_type = HydraulicSimulationStatusEnums::EntityType::Report;
  diagnostic.message = trimmed;
  diagnostic.backend = QStringLiteral("EPANET");
  diagnostic.backend_operation = QStringLiteral("report callback");
  return diagnostic;
}

void appendEpanetReportDiagnostics(QList<HydraulicSimulationDiagnostic>& list, const QStringList& lines) {
  EpanetDiagnosticIndex index;
  for (const QString& line : lines) {
    if (const std::optional<HydraulicSimulationDiagnostic> diagnostic = epanetReportLineDiagnostic(line)) {
      index.appendIfUnique(list, *diagnostic);
    }
  }
}

EpanetDiagnosticCheckpoint::EpanetDiagnosticCheckpoint(const QList<HydraulicSimulationDiagnostic>& list)
    : count_(list.size()) {}

void EpanetDiagnosticCheckpoint::appendSince(QList<HydraulicSimulationDiagnostic>& target,
                                             const QList<HydraulicSimulationDiagnostic>& source) const {
  // If the source has become shorter than the stored length, the range is empty and nothing is
  // copied.
  appendEpanetDiagnostics(target, source, std::max<qint64>(count_, 0), -1);
}

}  // namespace velto::simulation
