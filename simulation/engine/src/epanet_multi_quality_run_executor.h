#pragma once

// The engine's part of one simulation on a prepared project: the hydraulics once (configured,
// run, saved inside the toolkit and reported), then every requested water-quality analysis on
// those saved hydraulics, each with a report of its own; finally the run's state. Two or more
// analyses run at once when the executor may use several threads: each on a project of its own
// built from the network the run's project derived, which solves and saves the same hydraulics
// without reading them while the run's project reads its own; their outcomes are merged in request
// order exactly as one after another would give them.
// Optionally the hydraulics are also kept as a reusable file with the configured project's INP
// text beside it, for a multi-species run afterwards.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/epanet_cancel_callback.h>
#include <velto/simulation/epanet_result_run.h>
#include <velto/simulation/hydraulic_simulation_status.h>

#include <QString>

#include <memory>

#include "epanet_thread_start.h"

namespace velto::simulation {

class EpanetPreparedProject;
class ScratchFolder;

class EpanetMultiQualityRunExecutor {
public:
  // The prepared project must outlive the executor. With `concurrentAnalyses` and more than one
  // thread, analyses run concurrently on at most `qualityThreads` threads; otherwise on
  // `prepared`, one by one. Their threads are started through `startThread`.
  EpanetMultiQualityRunExecutor(EpanetPreparedProject& prepared, bool persistReusableHydraulics,
                                bool concurrentAnalyses = false, int qualityThreads = 1,
                                EpanetThreadStart startThread = startEpanetThread);
  ~EpanetMultiQualityRunExecutor();
  EpanetMultiQualityRunExecutor(const EpanetMultiQualityRunExecutor&) = delete;
  EpanetMultiQualityRunExecutor& operator=(const EpanetMultiQualityRunExecutor&) = delete;

  // Fills the run's hydraulic timeline, quality results, status, diagnostics, report lines,
  // state and cancel flag. A failed analysis does not stop the next one.
  EpanetResultRun run(EpanetResultRun run, const EpanetCancelCallback& cancel);

  // Saves the hydraulics inside the toolkit; with the flag also writes "hydraulics.hyd" into a
  // fresh temporary folder and keeps the configured project's INP text. Called by `run`.
  HydraulicSimulationStatus saveHydraulics();

  // The reusable hydraulics stay until the next run or the executor's destruction.
  bool hasHydraulicFile() const;
  QString hydraulicFilePath() const { return hydraulicFilePath_; }
  QString hydraulicInpText() const { return hydraulicInpText_; }

private:
  void resetReusableHydraulics() noexcept;
  bool runHydraulicPhase(EpanetResultRun& run, const EpanetCancelCallback& cancel);
  bool runQualityAnalysis(EpanetResultRun& run, qsizetype index, const EpanetCancelCallback& cancel);
  bool runWithConcurrentQualityAnalyses(EpanetResultRun& run, const EpanetCancelCallback& cancel,
                                        int threads);
  int concurrentQualityThreads(const EpanetResultRun& run) const;

  EpanetPreparedProject& prepared_;
  bool persistReusableHydraulics_;
  bool concurrentAnalyses_;
  int qualityThreads_;
  EpanetThreadStart startThread_;
  std::unique_ptr<ScratchFolder> temporaryDir_;
  QString hydraulicFilePath_;
  QString hydraulicInpText_;
};

}  // namespace velto::simulation
