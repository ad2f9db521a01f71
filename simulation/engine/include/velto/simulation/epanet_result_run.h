#pragma once

// Everything one run gives back, and what INP text retrieval gives back. Plain values, owned by
// whoever holds them.

#include <velto/simulation/hydraulic_simulation_result_timeline.h>
#include <velto/simulation/hydraulic_simulation_status.h>
#include <velto/simulation/msx_run_options.h>
#include <velto/simulation/msx_simulation_result.h>
#include <velto/simulation/water_quality_simulation_result_timeline.h>
#include <velto/simulation/water_quality_solver_options.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace velto::simulation {

// The state of a run, of each analysis in it and of the multi-species stage.
enum class EpanetRunState : qint32 {
  Pending = 0,
  Running = 1,
  Succeeded = 2,
  SucceededWithWarnings = 3,
  Failed = 4,
  Cancelled = 5,
  Skipped = 6,  // never executed: an earlier step failed, input was missing, or nothing to run
};

struct EpanetQualityResult {
  WaterQualitySolverOptions options;  // the request entry this answers, unchanged
  WaterQualitySimulationResultTimeline timeline;
  QStringList report_lines;  // begin with the hydraulic report's header lines
  QString report_text;       // report_lines joined with a line feed
  EpanetRunState state = EpanetRunState::Pending;
};

struct EpanetMultiSpeciesResult {
  MultiSpeciesRunOptions options;
  MultiSpeciesSimulationResultTimeline timeline;
  EpanetRunState state = EpanetRunState::Pending;
};

struct EpanetResultRun {
  HydraulicSimulationResultTimeline hydraulics;
  QList<EpanetQualityResult> quality_results;  // one per requested analysis, same order
  std::optional<EpanetMultiSpeciesResult> multi_species;
  HydraulicSimulationStatus status;  // success, or the first failure that ended or spoiled the run
  QList<HydraulicSimulationDiagnostic> diagnostics;  // de-duplicated
  QStringList report_lines;
  QString report_text;
  EpanetRunState state = EpanetRunState::Pending;
  bool cancelled = false;
};

struct EpanetResultInp {
  QString inp_text;  // empty when a step before the export failed
  HydraulicSimulationStatus status;
  QStringList report_lines;
  QStringList warnings;  // model texts changed so that the file reads back as written
};

}  // namespace velto::simulation
