/*
 * Grades a timeline by whether it holds results and, unless it was cancelled, whether a diagnostic
 * casts doubt on them. The finalize and mark functions write nothing but `validity`, so they
 * belong after the last result and diagnostic have been added; later additions do not change the
 * grade.
 */
#include "epanet_result_finalizer.h"

#include <algorithm>

namespace velto::simulation {

using Stage = HydraulicSimulationStatusEnums::Stage;

bool isBlockingEpanetDiagnostic(const HydraulicSimulationDiagnostic& diagnostic) {
  const bool severe = diagnostic.severity == HydraulicSimulationDiagnosticSeverity::Error ||
                      diagnostic.severity == HydraulicSimulationDiagnosticSeverity::Fatal;
  // Failures while closing, saving, reporting or cleaning up leave the computed steps intact.
  const bool afterTheFact = diagnostic.stage == Stage::CloseHydraulics ||
                            diagnostic.stage == Stage::CloseQuality ||
                            diagnostic.stage == Stage::SaveHydraulics ||
                            diagnostic.stage == Stage::GenerateReport || diagnostic.stage == Stage::Cleanup;
  // An Error at Cleanup does not block, while the same Error at ReadPipeResults does.
  return severe && !afterTheFact;
}

bool hasBlockingEpanetDiagnostic(const QList<HydraulicSimulationDiagnostic>& diagnostics) {
  // An empty list gives false.
  return std::any_of(diagnostics.cbegin(), diagnostics.cend(), isBlockingEpanetDiagnostic);
}

void finalizeEpanetHydraulicResultValidity(HydraulicSimulationResultTimeline& timeline) {
  // Tested first, so a run without results is Invalid whatever `stop` and the diagnostics say.
  if (timeline.results.isEmpty()) {
    timeline.validity = HydraulicSimulationResultValidity::Invalid;
  } else if (timeline.stop || hasBlockingEpanetDiagnostic(timeline.diagnostics)) {
    // A run that stopped early has results up to the stop only.
    timeline.validity = HydraulicSimulationResultValidity::Partial;
  } else {
    timeline.validity = HydraulicSimulationResultValidity::Valid;
  }
}

void markEpanetHydraulicResultCancelled(HydraulicSimulationResultTimeline& timeline) {
  // Diagnostics are not consulted: a cancelled run is never graded Valid, however many steps it
  // holds.
  timeline.validity = timeline.results.isEmpty() ? HydraulicSimulationResultValidity::Invalid
                                                 : HydraulicSimulationResultValidity::Partial;
}

void finalizeEpanetQualityResultValidity(WaterQualitySimulationResultTimeline& timeline) {
  // Takes precedence over results and diagnostics, even if the timeline holds some.
  if (timeline.analysis_type == WaterQualityAnalysisType::None) {
    timeline.validity = WaterQualitySimulationResultValidity::None;
  } else if (timeline.results.isEmpty()) {
    timeline.validity = WaterQualitySimulationResultValidity::NoResults;
  } else if (hasBlockingEpanetDiagnostic(timeline.diagnostics)) {
    timeline.validity = WaterQualitySimulationResultValidity::Partial;
  } else {
    timeline.validity = WaterQualitySimulationResultValidity::Complete;
  }
}

void markEpanetQualityResultCancelled(WaterQualitySimulationResultTimeline& timeline) {
  timeline.validity = timeline.results.isEmpty() ? WaterQualitySimulationResultValidity::NoResults
                                                 : WaterQualitySimulationResultValidity::Partial;
}

}  // namespace velto::simulation
