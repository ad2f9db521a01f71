#pragma once

// The options of one water-quality analysis of a run. The record holds the three tolerances side
// by side; the analysis type decides which one the toolkit receives, and all three are checked.

#include <QString>
#include <QUuid>
#include <QtGlobal>

namespace velto::simulation {

enum class WaterQualityAnalysisType : qint32 { None = 0, Chemical = 1, WaterAge = 2, SourceTrace = 3 };

struct WaterQualitySolverOptions {
  WaterQualityAnalysisType analysis_type = WaterQualityAnalysisType::None;
  QString chemical_name;         // of a Chemical analysis
  QUuid source_trace_node_uuid;  // the node whose water a SourceTrace analysis follows
  double chemical_tolerance_mg_per_l = 0.01;
  double water_age_tolerance_h = 0.01;
  double source_trace_tolerance_percent = 0.01;
  double relative_diffusivity = 1.0;  // molecular diffusivity relative to chlorine's
};

}  // namespace velto::simulation
