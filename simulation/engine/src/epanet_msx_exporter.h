#pragma once

// The EPANET-MSX input text of a network's multi-species model: validated first, every UUID
// reference resolved to the text identifier the engine knows, amounts converted out of the
// model's units (mg or mmol, per litre or per square metre) into the units the file declares.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_status.h>
#include <velto/simulation/msx_run_options.h>

#include <QString>

namespace velto::simulation {

// The factor from the model's amounts to the file's for one species: the mass factor of its
// units (MG 1, UG 1000, MOLE 0.001, MMOL 1) times, for wall species only, the area factor (FT2
// 0.09290304, M2 1, CM2 0.0001), multiplied in double precision.
double epanetMsxConcentrationScale(const velto::model::MultiSpeciesSpecies& species,
                                   velto::model::MultiSpeciesAreaUnits areaUnits);

// makeEpanetSuccess() with the whole text in `text` (lines joined by a line feed, none after the
// last); otherwise the first failure of the model or run-request validation, unchanged, or of an
// unresolved reference, with `text` empty. A pure, reentrant function of its arguments.
HydraulicSimulationStatus retrieveEpanetMsxText(const velto::model::NetworkHydraulic& network,
                                                const MultiSpeciesRunOptions& options, QString& text);

}  // namespace velto::simulation
