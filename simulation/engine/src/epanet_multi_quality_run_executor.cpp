#include "epanet_multi_quality_run_executor.h"

#include <velto/simulation/epanet_inp_export.h>
#include "checked_list_detach.h"
#include "epanet_diagnostic_helpers.h"
#include "epanet_hydraulic_run_configurator.h"
#include "epanet_hydraulic_solver.h"
#include "epanet_network_validator.h"
#include "epanet_prepared_project.h"
#include "epanet_quality_result_reader.h"
#include "epanet_quality_run_configurator.h"
#include "epanet_quality_solver.h"
#include "epanet_report_configurator.h"
#include "epanet_result_finalizer.h"
#include "epanet_result_reader.h"
#include "epanet_status_helpers.h"
#include "run_memory_reserve.h"
#include "scratch_folder.h"

#include <velto_epanet.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace velto::simulation {
namespace {

using velto::model::NetworkHydraulic;
namespace E = HydraulicSimulationStatusEnums;
using Severity = HydraulicSimulationDiagnosticSeverity;
using Diagnostics = QList<HydraulicSimulationDiagnostic>;

bool hasSeverity(const Diagnostics& list, std::initializer_list<Severity> severities) {
  return std::any_of(list.begin(), list.end(), [&](const HydraulicSimulationDiagnostic& d) {
    return std::find(severities.begin(), severities.end(), d.severity) != severities.end();
  });
}

bool hasErrorDiagnostic(const Diagnostics& list) {
  return hasSeverity(list, {Severity::Error, Severity::Fatal});
}

void recordFailureStatus(EpanetResultRun& run, const HydraulicSimulationStatus& status) {
  if (status.success) {
    return;
  }
  if (run.status.success) {
    run.status = status;
  }
  appendEpanetDiagnosticIfUnique(run.diagnostics, epanetDiagnosticFromStatus(status));
}

void markPendingQualityRuns(EpanetResultRun& run, EpanetRunState state) {
  for (EpanetQualityResult& quality : run.quality_results) {
    if (quality.state == EpanetRunState::Pending) {
      quality.state = state;
    }
  }
}

// One EN_report through the collector into `lines`; its report lines that mention errors or
// warnings become diagnostics of `diagnostics`.
HydraulicSimulationStatus generateReport(EpanetPreparedProject& prepared, QStringList& lines,
                                         Diagnostics& diagnostics) {
  const qsizetype before = prepared.reportCollector().lines().size();
  const EpanetDiagnosticCheckpoint checkpoint(prepared.project().diagnostics());
  const int code = EN_report(prepared.project().handle());
  lines = prepared.reportCollector().lines();
  HydraulicSimulationStatus result = makeEpanetSuccess();
  if (code != 0) {
    result = processEpanetReturnCode(prepared.project(), code, E::Stage::GenerateReport,
                                     E::Operation::GenerateReport, QStringLiteral("EN_report"),
                                     E::EntityType::Report, QString(),
                                     QStringLiteral("Failed to generate EPANET report"));
    if (!result.success) {
      appendEpanetDiagnosticIfUnique(diagnostics, epanetDiagnosticFromStatus(result));
    }
  }
  checkpoint.appendSince(diagnostics, prepared.project().diagnostics());
  appendEpanetReportDiagnostics(diagnostics,
                                before < lines.size() ? checkedMid(lines, before) : QStringList());
  return result;
}

void finalizeRunState(EpanetResultRun& run, const EpanetPreparedProject& prepared) {
  if (run.report_lines.isEmpty()) {
    run.report_lines = prepared.reportCollector().lines();
  }
  if (run.cancelled) {
    run.state = EpanetRunState::Cancelled;
    markPendingQualityRuns(run, EpanetRunState::Cancelled);
    return;
  }
  const auto qualityIn = [&](EpanetRunState state) {
    return std::any_of(run.quality_results.begin(), run.quality_results.end(),
                       [state](const EpanetQualityResult& q) { return q.state == state; });
  };
  const bool failed = !run.hydraulics.status.success || hasErrorDiagnostic(run.diagnostics) ||
                      hasErrorDiagnostic(run.hydraulics.diagnostics) || qualityIn(EpanetRunState::Failed);
  const bool warnings = hasSeverity(run.diagnostics, {Severity::Warning}) ||
                        hasSeverity(run.hydraulics.diagnostics, {Severity::Warning}) ||
                        qualityIn(EpanetRunState::SucceededWithWarnings);
  run.state = failed     ? EpanetRunState::Failed
              : warnings ? EpanetRunState::SucceededWithWarnings
                         : EpanetRunState::Succeeded;
  if (run.status.backend.isEmpty()) {
    run.status = makeEpanetSuccess();
  }
}

void hydraulicFailureExit(EpanetResultRun& run, const EpanetPreparedProject& prepared,
                          const HydraulicSimulationStatus& status) {
  HydraulicSimulationResultTimeline& timeline = run.hydraulics;
  timeline.status = status;
  appendEpanetDiagnosticIfUnique(timeline.diagnostics, epanetDiagnosticFromStatus(status));
  finalizeEpanetHydraulicResultValidity(timeline);
  appendEpanetDiagnostics(run.diagnostics, timeline.diagnostics, 0, -1);
  recordFailureStatus(run, status);
  markPendingQualityRuns(run, EpanetRunState::Skipped);
  finalizeRunState(run, prepared);
}

void cancelExit(EpanetResultRun& run, const EpanetPreparedProject& prepared) {
  run.cancelled = true;
  finalizeRunState(run, prepared);
}

void hydraulicCancelExit(EpanetResultRun& run, const EpanetPreparedProject& prepared,
                         const HydraulicSimulationStatus& status) {
  run.hydraulics.status = status;
  markEpanetHydraulicResultCancelled(run.hydraulics);
  appendEpanetDiagnostics(run.diagnostics, run.hydraulics.diagnostics, 0, -1);
  cancelExit(run, prepared);
}

// What an analysis does to the run, in order: nothing stands for appending its timeline's
// diagnostics, a status for recording that failure. Kept apart from the run so that analyses on
// other threads can be merged later in request order.
using RunEffects = QList<std::optional<HydraulicSimulationStatus>>;

struct QualityAnalysisEnd {
  RunEffects effects;
  bool cancelled = false;
};

// Applies an analysis's effects to the run; false (with the cancel exit taken) when it was
// cancelled.
bool applyQualityAnalysisEnd(EpanetResultRun& run, const EpanetPreparedProject& prepared, qsizetype index,
                             const QualityAnalysisEnd& end) {
  for (const std::optional<HydraulicSimulationStatus>& effect : end.effects) {
    if (effect) {
      recordFailureStatus(run, *effect);
    } else {
      appendEpanetDiagnostics(run.diagnostics, run.quality_results.at(index).timeline.diagnostics, 0, -1);
    }
  }
  if (end.cancelled) {
    cancelExit(run, prepared);
    return false;
  }
  return true;
}

// An analysis that ended before its time loop: the failure is its status and one of its
// diagnostics, its report is the header.
QualityAnalysisEnd failQualityAnalysis(EpanetQualityResult& quality, const EpanetPreparedProject& prepared,
                                       const HydraulicSimulationStatus& failure) {
  WaterQualitySimulationResultTimeline& timeline = quality.timeline;
  timeline.status = failure;
  appendEpanetDiagnosticIfUnique(timeline.diagnostics, epanetDiagnosticFromStatus(failure));
  finalizeEpanetQualityResultValidity(timeline);
  quality.report_lines = prepared.reportCollector().lines();
  quality.state = EpanetRunState::Failed;
  return {checkedListOf<std::optional<HydraulicSimulationStatus>>({std::nullopt, failure}), false};
}

EpanetRunState settledQualityState(const WaterQualitySimulationResultTimeline& timeline) {
  if (timeline.analysis_type == WaterQualityAnalysisType::None) {
    return EpanetRunState::Skipped;
  }
  if (!timeline.status.success || hasErrorDiagnostic(timeline.diagnostics)) {
    return EpanetRunState::Failed;
  }
  if (hasSeverity(timeline.diagnostics, {Severity::Warning})) {
    return EpanetRunState::SucceededWithWarnings;
  }
  return EpanetRunState::Succeeded;
}

bool isRegularFile(const QString& path) {
  if (path.isEmpty()) {
    return false;
  }
  const QFileInfo info(path);
  return info.exists() && info.isFile();
}

// One analysis on `prepared`, whose hydraulics are saved; the run is touched only through the
// returned effects.
QualityAnalysisEnd analyseQuality(EpanetPreparedProject& prepared, EpanetQualityResult& quality,
                                  const EpanetCancelCallback& cancel) {
  WaterQualitySimulationResultTimeline& timeline = quality.timeline;
  if (quality.options.analysis_type == WaterQualityAnalysisType::None) {
    timeline.status = makeEpanetSuccess();
    timeline.validity = WaterQualitySimulationResultValidity::None;
    quality.state = EpanetRunState::Skipped;
    return {};
  }
  if (epanetCancelRequested(cancel)) {
    return {{}, true};
  }
  EpanetProject& project = prepared.project();
  prepared.reportCollector().restartFromHeader();
  quality.state = EpanetRunState::Running;
  QList<HydraulicSimulationStatus> failures;
  const HydraulicSimulationStatus valid =
      validateEpanetQualityRun(prepared.network(), quality.options, &failures);
  if (!valid.success) {
    for (const HydraulicSimulationStatus& failure : failures) {
      appendEpanetDiagnosticIfUnique(timeline.diagnostics, epanetDiagnosticFromStatus(failure));
    }
    return failQualityAnalysis(quality, prepared, valid);
  }
  const EpanetDiagnosticCheckpoint checkpoint(project.diagnostics());
  const HydraulicSimulationStatus configured =
      configureEpanetQualityRun(project, prepared.network(), prepared.indices(), quality.options);
  checkpoint.appendSince(timeline.diagnostics, project.diagnostics());
  if (!configured.success) {
    return failQualityAnalysis(quality, prepared, configured);
  }
  const EpanetQualityResultReader reader(project, prepared.network(), prepared.indices(),
                                         quality.options.analysis_type, EpanetRecordContent::ValuesOnly);
  EpanetQualitySolver solver(project, prepared.network(), reader);
  bool cancelled = false;
  const HydraulicSimulationStatus solved = solver.run(timeline, cancel, cancelled);
  checkpoint.appendSince(timeline.diagnostics, project.diagnostics());
  if (!solved.success) {
    appendEpanetDiagnosticIfUnique(timeline.diagnostics, epanetDiagnosticFromStatus(solved));
  }
  timeline.status = solved;
  if (cancelled || epanetCancelRequested(cancel)) {
    markEpanetQualityResultCancelled(timeline);
    quality.report_lines = prepared.reportCollector().lines();
    quality.state = EpanetRunState::Cancelled;
    return {checkedListOf<std::optional<HydraulicSimulationStatus>>({std::nullopt}), true};
  }
  QualityAnalysisEnd end;
  finalizeEpanetQualityResultValidity(timeline);
  const HydraulicSimulationStatus report =
      generateReport(prepared, quality.report_lines, timeline.diagnostics);
  if (!report.success) {
    timeline.status = report;
    end.effects.append(report);
  }
  finalizeEpanetQualityResultValidity(timeline);
  quality.state = settledQualityState(timeline);
  end.effects.append(std::nullopt);
  end.effects.append(solved);
  return end;
}

// The same analysis on a project of its own, built from the network the run project derived and
// validated, and taken through the run project's steps: configured, its hydraulics solved and
// saved (none read) and reported. The hydraulics of one network and configuration are the same on
// every project, so the analysis sees what it would see on the run's project; its report starts
// with the run project's `header`. `abandon` stops it when the run's own hydraulics fail.
QualityAnalysisEnd analyseQualityApart(const NetworkHydraulic& derived, const QStringList& header,
                                       EpanetQualityResult& quality, const EpanetCancelCallback& cancel,
                                       const std::atomic<bool>& abandon, std::mutex& building) {
  EpanetPreparedProject own;
  if (quality.options.analysis_type == WaterQualityAnalysisType::None) {
    return analyseQuality(own, quality, cancel);
  }
  const EpanetCancelCallback stop = [&] { return abandon.load() || epanetCancelRequested(cancel); };
  HydraulicSimulationStatus status;
  {
    // One build at a time: a build takes its memory in one burst, and builds that ran short
    // together would leave the memory reserve too little for all of them to reach their check.
    const std::lock_guard<std::mutex> lock(building);
    if (stop()) {
      return {{}, true};
    }
    status = own.prepareDerived(derived);
  }
  own.reportCollector().adoptHeader(header);
  bool cancelled = stop();
  if (status.success && !cancelled) {
    status = configureEpanetHydraulicRun(own.project(), own.network(), own.indices());
  }
  if (status.success && !cancelled) {
    status = EpanetHydraulicSolver(own.project(), own.network()).solve(stop, cancelled);
  }
  if (status.success && !cancelled) {
    if (const int code = EN_saveH(own.project().handle()); code != 0) {
      status =
          processEpanetReturnCode(own.project(), code, E::Stage::SaveHydraulics, E::Operation::SaveHydraulics,
                                  QStringLiteral("EN_saveH"), E::EntityType::HydraulicSolver, QString(),
                                  QStringLiteral("Failed to save EPANET hydraulic results"));
    }
  }
  if (cancelled) {
    return {{}, true};
  }
  if (status.success) {
    QStringList hydraulicReport;
    Diagnostics unused;
    status = generateReport(own, hydraulicReport, unused);
  }
  if (!status.success) {
    return failQualityAnalysis(quality, own, status);
  }
  return analyseQuality(own, quality, cancel);
}

}  // namespace

EpanetMultiQualityRunExecutor::EpanetMultiQualityRunExecutor(EpanetPreparedProject& prepared,
                                                             bool persistReusableHydraulics,
                                                             bool concurrentAnalyses, int qualityThreads,
                                                             EpanetThreadStart startThread)
    : prepared_(prepared),
      persistReusableHydraulics_(persistReusableHydraulics),
      concurrentAnalyses_(concurrentAnalyses),
      qualityThreads_(qualityThreads),
      startThread_(std::move(startThread)) {}

EpanetMultiQualityRunExecutor::~EpanetMultiQualityRunExecutor() {
  resetReusableHydraulics();
}

bool EpanetMultiQualityRunExecutor::hasHydraulicFile() const {
  return isRegularFile(hydraulicFilePath_);
}

// Asks no memory and throws nothing: the destructor calls it, also on a run's way out once its
// memory ran out.
void EpanetMultiQualityRunExecutor::resetReusableHydraulics() noexcept {
  hydraulicFilePath_.clear();
  hydraulicInpText_.clear();
  temporaryDir_.reset();
}

HydraulicSimulationStatus EpanetMultiQualityRunExecutor::saveHydraulics() {
  EpanetProject& project = prepared_.project();
  if (const int code = EN_saveH(project.handle()); code != 0) {
    return processEpanetReturnCode(project, code, E::Stage::SaveHydraulics, E::Operation::SaveHydraulics,
                                   QStringLiteral("EN_saveH"), E::EntityType::HydraulicSolver, QString(),
                                   QStringLiteral("Failed to save EPANET hydraulic results"));
  }
  if (!persistReusableHydraulics_) {
    return makeEpanetSuccess();
  }
  auto failure = [this](E::EntityType type, const char* message) {
    resetReusableHydraulics();
    return makeEpanetStatus(E::Stage::SaveHydraulics, E::Operation::SaveHydraulics, type, QString(),
                            QString::fromLatin1(message));
  };
  temporaryDir_ = std::make_unique<ScratchFolder>("velto-epanet-hydraulics");
  if (!temporaryDir_->isValid()) {
    const QString why = temporaryDir_->error();
    resetReusableHydraulics();
    return makeEpanetStatus(
        E::Stage::SaveHydraulics, E::Operation::SaveHydraulics, E::EntityType::HydraulicSolver, QString(),
        QStringLiteral("Failed to create a temporary directory for reusable EPANET hydraulic results: %1")
            .arg(why));
  }
  hydraulicFilePath_ = temporaryDir_->filePath(QStringLiteral("hydraulics.hyd"));
  if (const int code = EN_savehydfile(project.handle(), QFile::encodeName(hydraulicFilePath_).constData());
      code != 0) {
    const HydraulicSimulationStatus status =
        processEpanetReturnCode(project, code, E::Stage::SaveHydraulics, E::Operation::SaveHydraulics,
                                QStringLiteral("EN_savehydfile"), E::EntityType::HydraulicSolver, QString(),
                                QStringLiteral("Failed to persist reusable EPANET hydraulic results"));
    resetReusableHydraulics();
    return status;
  }
  if (!isRegularFile(hydraulicFilePath_)) {
    return failure(
        E::EntityType::HydraulicSolver,
        "EPANET reported success while persisting hydraulics, but no reusable hydraulic file was created");
  }
  const HydraulicSimulationStatus status =
      retrieveEpanetInpText(project, prepared_.network(), hydraulicInpText_);
  if (!status.success) {
    resetReusableHydraulics();
    return status;
  }
  if (hydraulicInpText_.trimmed().isEmpty()) {
    return failure(E::EntityType::Project,
                   "EPANET produced an empty configured INP snapshot for reusable hydraulics");
  }
  return makeEpanetSuccess();
}

// False when the run has ended (failure or cancel exit taken).
bool EpanetMultiQualityRunExecutor::runHydraulicPhase(EpanetResultRun& run,
                                                      const EpanetCancelCallback& cancel) {
  EpanetProject& project = prepared_.project();
  HydraulicSimulationResultTimeline& timeline = run.hydraulics;
  const EpanetDiagnosticCheckpoint checkpoint(project.diagnostics());
  HydraulicSimulationStatus status =
      configureEpanetHydraulicRun(project, prepared_.network(), prepared_.indices());
  checkpoint.appendSince(timeline.diagnostics, project.diagnostics());
  if (!status.success) {
    hydraulicFailureExit(run, prepared_, status);
    return false;
  }
  const EpanetResultReader reader(project, prepared_.network(), prepared_.indices(),
                                  EpanetRecordContent::ValuesOnly);
  EpanetHydraulicSolver solver(project, prepared_.network(), reader);
  bool cancelled = false;
  status = solver.run(timeline, cancel, cancelled);
  checkpoint.appendSince(timeline.diagnostics, project.diagnostics());
  if (cancelled || epanetCancelRequested(cancel)) {
    hydraulicCancelExit(run, prepared_, status);
    return false;
  }
  if (!status.success) {
    hydraulicFailureExit(run, prepared_, status);
    return false;
  }
  status = saveHydraulics();
  checkpoint.appendSince(timeline.diagnostics, project.diagnostics());
  if (epanetCancelRequested(cancel)) {
    hydraulicCancelExit(run, prepared_, status);
    return false;
  }
  if (!status.success) {
    hydraulicFailureExit(run, prepared_, status);
    return false;
  }
  timeline.status = makeEpanetSuccess();
  finalizeEpanetHydraulicResultValidity(timeline);
  const HydraulicSimulationStatus report = generateReport(prepared_, run.report_lines, timeline.diagnostics);
  if (!report.success) {
    timeline.status = report;
    recordFailureStatus(run, report);
  }
  finalizeEpanetHydraulicResultValidity(timeline);
  appendEpanetDiagnostics(run.diagnostics, timeline.diagnostics, 0, -1);
  return true;
}

// False when the run has ended (cancel exit taken).
bool EpanetMultiQualityRunExecutor::runQualityAnalysis(EpanetResultRun& run, qsizetype index,
                                                       const EpanetCancelCallback& cancel) {
  return applyQualityAnalysisEnd(run, prepared_, index,
                                 analyseQuality(prepared_, run.quality_results[index], cancel));
}

// Analyses that were requested and run at once, if it is worth a thread: zero otherwise.
int EpanetMultiQualityRunExecutor::concurrentQualityThreads(const EpanetResultRun& run) const {
  const auto analyses = std::count_if(
      run.quality_results.begin(), run.quality_results.end(),
      [](const EpanetQualityResult& q) { return q.options.analysis_type != WaterQualityAnalysisType::None; });
  if (!concurrentAnalyses_ || qualityThreads_ < 2 || analyses < 2) {
    return 0;
  }
  return static_cast<int>(std::min<qsizetype>(qualityThreads_, analyses));
}

// The hydraulic phase on the run's project while the analyses run on projects of their own, at
// most `threads` at once. False when the run has ended (failure or cancel exit taken). The first
// cancelled analysis in request order ends the run as it would one by one.
bool EpanetMultiQualityRunExecutor::runWithConcurrentQualityAnalyses(EpanetResultRun& run,
                                                                     const EpanetCancelCallback& cancel,
                                                                     int threads) {
  // The analyses work on copies: the hydraulic phase may still settle the run's own entries.
  std::vector<EpanetQualityResult> analyses(run.quality_results.begin(), run.quality_results.end());
  const std::size_t count = analyses.size();
  std::vector<QualityAnalysisEnd> ends(count);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> abandon{false};
  const QStringList header = prepared_.reportCollector().header();
  // Taken before the threads start: the hydraulic phase works on the run project's own.
  const NetworkHydraulic derived = prepared_.network();
  std::mutex building;
  // What a thread throws (memory running out) is thrown again on the calling thread, as it would
  // be one after another, once every thread has stopped.
  std::vector<std::exception_ptr> thrown(static_cast<std::size_t>(threads));
  // The analyses' threads work for the run of the thread that starts them: their memory is its.
  RunMemoryReserve* const memory = currentRunMemoryReserve();
  const auto work = [&](std::size_t thread) {
    const RunMemoryReserve::ThreadBinding bound(memory);
    try {
      for (std::size_t i = next++; i < count; i = next++) {
        ends[i] = analyseQualityApart(derived, header, analyses[i], cancel, abandon, building);
      }
    } catch (...) {
      thrown[thread] = std::current_exception();
      abandon = true;
    }
  };
  std::vector<std::thread> pool;
  const auto joinAll = [&] {
    for (std::thread& thread : pool) {
      thread.join();
    }
  };
  bool hydraulicsDone = false;
  // A thread that cannot start (no memory, no thread left) stops those already started before the
  // failure leaves: a running thread must never be dropped unjoined.
  try {
    pool.reserve(static_cast<std::size_t>(threads));
    for (std::size_t t = 0; t < thrown.size(); ++t) {
      pool.push_back(startThread_([&work, t] { work(t); }));
    }
    hydraulicsDone = runHydraulicPhase(run, cancel);
  } catch (...) {
    abandon = true;
    joinAll();
    throw;
  }
  if (!hydraulicsDone) {
    abandon = true;
  }
  joinAll();
  for (const std::exception_ptr& exception : thrown) {
    if (exception) {
      std::rethrow_exception(exception);
    }
  }
  if (!hydraulicsDone) {
    return false;
  }
  // Those after a cancelled one keep their pending entries, which the cancel exit settles.
  for (std::size_t i = 0; i < count; ++i) {
    const auto index = static_cast<qsizetype>(i);
    run.quality_results[index] = std::move(analyses[i]);
    if (!applyQualityAnalysisEnd(run, prepared_, index, ends[i])) {
      return false;
    }
  }
  return true;
}

EpanetResultRun EpanetMultiQualityRunExecutor::run(EpanetResultRun run, const EpanetCancelCallback& cancel) {
  resetReusableHydraulics();
  run.state = EpanetRunState::Running;
  if (const int threads = concurrentQualityThreads(run); threads > 0) {
    if (!runWithConcurrentQualityAnalyses(run, cancel, threads)) {
      return run;
    }
  } else {
    if (!runHydraulicPhase(run, cancel)) {
      return run;
    }
    for (qsizetype i = 0; i < run.quality_results.size(); ++i) {
      if (!runQualityAnalysis(run, i, cancel)) {
        return run;
      }
    }
  }
  appendEpanetDiagnostics(run.diagnostics, prepared_.project().diagnostics(), 0, -1);
  finalizeRunState(run, prepared_);
  return run;
}

}  // namespace velto::simulation
