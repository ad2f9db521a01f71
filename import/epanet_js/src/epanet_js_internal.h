#pragma once

// Shared inside the epanet-js import only.

#include <velto/epanet_js/epanet_js_conversion.h>

#include <QJsonObject>
#include <QSet>

#include <cmath>
#include <optional>

namespace velto::epanet_js {

// Completes the project's "units" object from aliases and the flow unit's family, with a warning
// for each assumed unit; the driver stores the result as the settings' "units".
QJsonObject resolveProjectUnits(const QJsonObject& units, const QJsonObject& simulationSettings,
                                velto::model::HydraulicHeadlossFormula formula,
                                EpanetJsProjectConversionResult& result);

// The row's registered id, when the row is the first of its table with that id (a repeated id is
// reported once by the registration and converted from its first row only).
std::optional<qint64> firstRegisteredRowId(const EpanetJsRow& row, const QString& table,
                                           const EpanetJsProjectConversionResult& result, QSet<qint64>& seen);

// The product when it is finite: a finite value that a unit's factor takes out of the range of a
// double is refused as one that is not finite is.
inline std::optional<double> epanetJsFiniteProduct(double value, double factor) {
  const double product = value * factor;
  return std::isfinite(product) ? std::optional<double>(product) : std::nullopt;
}

namespace EpanetJsLabels {
// Gives every node, link, pattern and curve whose label the run cannot take as its EPANET ID (not
// valid, not text, or repeated within its name space) a generated id, with a warning each.
void settleRunnableLabels(const EpanetJsProjectSnapshot& snapshot, EpanetJsProjectConversionResult& result);
}  // namespace EpanetJsLabels

// The cell as text; absent or NULL gives an empty text.
QString epanetJsCellText(const EpanetJsRow& row, const QString& column);
// Absent or NULL.
bool epanetJsCellMissing(const EpanetJsRow& row, const QString& column);
// The unit text of one key of the resolved units, read as a JSON string and trimmed.
QString epanetJsUnitText(const QJsonObject& units, const QString& key);

inline void appendEpanetJsError(EpanetJsProjectConversionResult& result, const QString& code,
                                const QString& message, const QString& table,
                                std::optional<qint64> id = std::nullopt) {
  EpanetJsConversionCommon::appendDiagnostic(result, EpanetJsConversionDiagnosticSeverity::Error, code,
                                             message, table, id);
}

inline void appendEpanetJsWarning(EpanetJsProjectConversionResult& result, const QString& code,
                                  const QString& message, const QString& table,
                                  std::optional<qint64> id = std::nullopt) {
  EpanetJsConversionCommon::appendDiagnostic(result, EpanetJsConversionDiagnosticSeverity::Warning, code,
                                             message, table, id);
}

}  // namespace velto::epanet_js
