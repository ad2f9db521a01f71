#pragma once

// Every stored step of one water-quality analysis with its outcome. A plain value: the GUI keeps
// one per analysis. The steps are kept compact (see result_step_list.h): of the three quality
// fields only the one the analysis fills takes room.

#include <velto/simulation/hydraulic_simulation_status.h>
#include <velto/simulation/result_step_list.h>
#include <velto/simulation/water_quality_simulation_result.h>
#include <velto/simulation/water_quality_solver_options.h>

#include <QDateTime>
#include <QList>
#include <QtGlobal>

namespace velto::simulation {

enum class WaterQualitySimulationResultValidity : qint32 {
  None = 0,      // a timeline of no analysis
  Complete = 1,  // results and no blocking diagnostic
  Partial = 2,   // results, but a blocking diagnostic or a cancel
  NoResults = 3,
};

template <>
struct ResultStepLayout<WaterQualitySimulationResult> {
  static const ResultKindLayout<WaterQualitySimulationResultNode>& node();
  static const ResultKindLayout<WaterQualitySimulationResultLink>& link();

  template <typename Visit>
  static void forEachKind(Visit&& visit) {
    visit(
        0, [](auto& r) -> auto& { return r.junctions; }, node());
    visit(
        1, [](auto& r) -> auto& { return r.reservoirs; }, node());
    visit(
        2, [](auto& r) -> auto& { return r.tanks; }, node());
    visit(
        3, [](auto& r) -> auto& { return r.pipes; }, link());
    visit(
        4, [](auto& r) -> auto& { return r.pumps; }, link());
    visit(
        5, [](auto& r) -> auto& { return r.valves; }, link());
  }
};

using WaterQualitySimulationResultSteps = ResultStepList<WaterQualitySimulationResult>;

struct WaterQualitySimulationResultTimeline {
  WaterQualityAnalysisType analysis_type = WaterQualityAnalysisType::None;
  HydraulicSimulationStatus status;
  WaterQualitySimulationResultValidity validity = WaterQualitySimulationResultValidity::None;
  QList<HydraulicSimulationDiagnostic> diagnostics;
  QDateTime start_time;  // UTC start of the whole run
  WaterQualitySimulationResultSteps results;
};

}  // namespace velto::simulation
