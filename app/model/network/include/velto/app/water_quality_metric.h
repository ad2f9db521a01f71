#pragma once

// Which water-quality result a map metric shows, and which value of it: the chemical's
// concentration, the traced share and the water age each come from the run's analysis of that
// kind. The second trace metric has no analysis of its own: a run traces from one node.

#include <velto/app/network_symbology_settings.h>
#include <velto/simulation/water_quality_simulation_result.h>
#include <velto/simulation/water_quality_solver_options.h>

#include <optional>

namespace velto::app {

struct WaterQualityMetricField {
  simulation::WaterQualityAnalysisType analysis;
  double simulation::WaterQualitySimulationResultNode::*node;
  double simulation::WaterQualitySimulationResultLink::*link;
};

inline std::optional<WaterQualityMetricField> waterQualityMetricField(
    simulation::WaterQualityAnalysisType analysis) {
  using simulation::WaterQualitySimulationResultLink;
  using simulation::WaterQualitySimulationResultNode;
  switch (analysis) {
    case simulation::WaterQualityAnalysisType::Chemical:
      return WaterQualityMetricField{analysis,
                                     &WaterQualitySimulationResultNode::chemical_concentration_mg_per_l,
                                     &WaterQualitySimulationResultLink::chemical_concentration_mg_per_l};
    case simulation::WaterQualityAnalysisType::WaterAge:
      return WaterQualityMetricField{analysis, &WaterQualitySimulationResultNode::water_age_h,
                                     &WaterQualitySimulationResultLink::water_age_h};
    case simulation::WaterQualityAnalysisType::SourceTrace:
      return WaterQualityMetricField{analysis, &WaterQualitySimulationResultNode::source_trace_percent,
                                     &WaterQualitySimulationResultLink::source_trace_percent};
    case simulation::WaterQualityAnalysisType::None:
      break;
  }
  return std::nullopt;
}

inline std::optional<WaterQualityMetricField> waterQualityMetricField(VisualNode metric) {
  switch (metric) {
    case VisualNode::Chlorine:
      return waterQualityMetricField(simulation::WaterQualityAnalysisType::Chemical);
    case VisualNode::RiverWater:
      return waterQualityMetricField(simulation::WaterQualityAnalysisType::SourceTrace);
    case VisualNode::WaterAge:
      return waterQualityMetricField(simulation::WaterQualityAnalysisType::WaterAge);
    default:
      return std::nullopt;
  }
}

inline std::optional<WaterQualityMetricField> waterQualityMetricField(VisualLink metric) {
  switch (metric) {
    case VisualLink::Chlorine:
      return waterQualityMetricField(simulation::WaterQualityAnalysisType::Chemical);
    case VisualLink::RiverWater:
      return waterQualityMetricField(simulation::WaterQualityAnalysisType::SourceTrace);
    case VisualLink::WaterAge:
      return waterQualityMetricField(simulation::WaterQualityAnalysisType::WaterAge);
    default:
      return std::nullopt;
  }
}

}  // namespace velto::app
