#pragma once

// The validity of a result timeline, decided from its results and its blocking diagnostics; the
// timeline's status is never looked at.

#include <velto/simulation/hydraulic_simulation_result_timeline.h>
#include <velto/simulation/hydraulic_simulation_status.h>
#include <velto/simulation/water_quality_simulation_result_timeline.h>

#include <QList>

namespace velto::simulation {

// Severity Error or Fatal at a stage other than closing, saving, report generation or clean-up.
bool isBlockingEpanetDiagnostic(const HydraulicSimulationDiagnostic& diagnostic);
bool hasBlockingEpanetDiagnostic(const QList<HydraulicSimulationDiagnostic>& diagnostics);

// No results: Invalid; a blocking diagnostic: Partial; else Valid.
void finalizeEpanetHydraulicResultValidity(HydraulicSimulationResultTimeline& timeline);
// No results: Invalid; else Partial.
void markEpanetHydraulicResultCancelled(HydraulicSimulationResultTimeline& timeline);

// Analysis None: None; no results: NoResults; a blocking diagnostic: Partial; else Complete.
void finalizeEpanetQualityResultValidity(WaterQualitySimulationResultTimeline& timeline);
// No results: NoResults; else Partial (the analysis type is not looked at).
void markEpanetQualityResultCancelled(WaterQualitySimulationResultTimeline& timeline);

}  // namespace velto::simulation
