#pragma once

// Rewrites of the input text the toolkit writes, for what its writer cannot say the way the model
// holds it. Each is a pure function of the text (lines split at line feeds; a line starting "["
// after trimming is a section header, matched ignoring case); a missing section leaves the text as
// it is. Model texts that would break a line or a quoted field are made safe, and each such change
// is added to `warnings` when given.

#include <velto/model/network_hydraulic.h>

#include <QString>
#include <QStringList>

namespace velto::simulation {

// The key under which a report directive replaces another in [REPORT].
QString reportCommandKey(const QString& line);

// Rule premises on tank fill and drain times, written as clock times, back to decimal hours.
QString normalizeSavedRuleFillDrainTimes(QString text);
// [DEMANDS] rebuilt from the junctions' demand categories with their names and patterns.
QString preserveDemandCategories(QString text, const velto::model::NetworkHydraulic& network,
                                 QStringList* warnings = nullptr);
// The preserved report directives merged into [REPORT], each replacing the lines of its key.
QString mergePreservedReportDirectives(QString text, const QStringList& directives,
                                       QStringList* warnings = nullptr);
// F-FACTOR directives of [REPORT] rebuilt from the model's friction-factor field.
QString preserveFrictionReportField(QString text,
                                    const velto::model::HydraulicSimulationReportOptions& reportOptions);
// The status word of every simple control the model turns on or off: the toolkit writes a pump's
// OPEN and CLOSED as the speeds 1 and 0, which would read back as settings.
QString preserveControlActions(QString text, const velto::model::NetworkHydraulic& network);
// [REACTIONS] global values and per-pipe and per-tank lines as the model holds them: the toolkit
// has no global coefficients of its own and writes every pipe's value.
QString preserveReactionSections(QString text, const velto::model::NetworkHydraulic& network);
// [LABELS] and [BACKDROP] rebuilt from the model's map labels and backdrop, in degrees.
QString preserveMapLayoutSections(QString text, const velto::model::NetworkHydraulic& network,
                                  QStringList* warnings = nullptr);

// The ID of the one-period pattern that keeps a demand without time pattern constant when the
// network has a default pattern: the first of "__VELTO_CONSTANT", "__VELTO_CONSTANT_1", ... that
// names no pattern of the network.
QString constantDemandPatternId(const velto::model::NetworkHydraulic& network);

}  // namespace velto::simulation
