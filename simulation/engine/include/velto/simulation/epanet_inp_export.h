#pragma once

// A built and configured project as the text of an EPANET input file, written by the toolkit's
// own writer in a temporary folder and then rewritten where the writer cannot say what the model
// holds: rule fill and drain times, demand categories, the absence of a default demand pattern,
// preserved report directives, the friction-factor report field, map labels and the backdrop.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_status.h>
#include <velto/simulation/water_quality_solver_options.h>

#include <QList>

#include <QString>
#include <QStringList>

namespace velto::simulation {

class EpanetProject;

// Empties `text`, then fills it with the document. Without a default demand pattern in the
// project, [OPTIONS] names an unused pattern ID, so that reading the file back does not pick a
// default pattern of its own. Every failure has stage and operation GenerateReport and entity
// type Project. The project stays usable. Model texts that had to be changed to stay on one line
// are listed in `warnings` when given.
HydraulicSimulationStatus retrieveEpanetInpText(EpanetProject& project,
                                                const velto::model::NetworkHydraulic& network, QString& text,
                                                QStringList* warnings = nullptr);

// The water-quality analyses to export `network` with: `runs` when one of them is not None (a file
// holds one analysis, and more are refused with the export's message); without one, a chemical
// analysis when the network holds initial concentrations or chemical sources (the network keeps
// no analysis of its own, and a file without one would lose them); otherwise none.
QList<WaterQualitySolverOptions> exportQualityRuns(const velto::model::NetworkHydraulic& network,
                                                   const QList<WaterQualitySolverOptions>& runs);

}  // namespace velto::simulation
