#pragma once

// The display units an imported epanet-js project was written in: its resolved project units
// placed on the unit system's quantities, and the built-in flow template that equals them.

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace velto::epanet_js::EpanetJsUnitProfile {

// Quantity key to unit code; each project unit that fits no quantity is listed in *unmapped as
// "<key> = <unit text>".
QJsonObject selections(const QJsonObject& projectUnits, QStringList* unmapped = nullptr);
// The unit system's code for an epanet-js unit text; the trimmed text when none is known.
QString normalizeUnit(const QString& text);
void assignSelection(const QJsonObject& projectUnits, QJsonObject& selection, QStringList* unmapped,
                     const QString& projectKey, const QStringList& quantityKeys);
// The id of the flow template profile the selection equals ("GPM", ...), else empty.
QString matchingBuiltinId(const QJsonObject& selection);

}  // namespace velto::epanet_js::EpanetJsUnitProfile
