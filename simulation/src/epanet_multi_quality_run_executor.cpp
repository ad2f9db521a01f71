/*
 * Runs one hydraulic simulation on a prepared EPANET project, then works through the requested
 * water quality analyses in list order on that same project. The hydraulic phase must succeed
 * first, because a failure there marks the pending analyses as skipped. A failed quality analysis
 * does not stop the next one, while a cancel request ends the run. Diagnostics travel from the
 * project into a timeline through checkpoints, and from the timeline into the run, whose final
 * state is derived from them. A phase that returns false has already settled that final state, so
 * the caller just hands the run back.
 */
#include "epanet_multi_quality_run_executor.h"

#include <velto/simulation/epanet_inp_export.h>
#include "epanet_diagnostic_helpers.h"
#include "epanet_hydraulic_run_configurator.h"
#include "epanet_hydraulic_solver.h"
#include "epanet_network_validator.h"
#include "epanet_prepared_project.h"
#include "epanet_quality_result_reader.h"
#include "epanet_quality_run_configurator.h"
#include "epanet_quality_solver.h"
#include "epanet_result_finalizer.h"
#include "epanet_result_reader.h"
#include "epanet_status_helpers.h"

#include <velto_epanet.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace velto::simulation {
namespace {

namespace E = HydraulicSimulationStatusEnums;
using Severity = HydraulicSimulationDiagnosticSeverity;
using Diagnostics = QList<HydraulicSimulationDiagnostic>;

// An empty list gives false, so a run without diagnostics counts as having neither errors nor
// warnings.
bool hasSeverity(const Diagnostics& list, std::initializer_list<Severity> severities) {
  return std::any_of(list.begin(), list.end(), [&](const HydraulicSimulationDiagnostic& d) {
    return std::find(severities.begin(), severities.end(), d.severity) != severities.end();
  });
}

bool hasErrorDiagnostic(const Diagnostics& list) {
  return hasSeverity(list, {Severity::Error, Severity::Fatal});
}

// Keeps the first failure: the run status is replaced while it still reads as success, and later
// failures are added as diagnostics. A successful status changes nothing, so callers may pass a
// result without testing it.
void recordFailureStatus(EpanetResultRun& run, const HydraulicSimulationStatus& status) {
  if (status.success) {
    return;
  }
  if (run.status.success) {
    run.status = status;
  }
  appendEpanetDiagnosticIfUnique(run.diagnostics, epanetDiagnosticFromStatus(status));
}

// Touches entries that are still Pending, so analyses that already finished, failed or were
// cancelled keep their own state.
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
  // Marks where the new report lines begin. With 40 lines collected before EN_report and 55 after
  // it, `lines` receives all 55 but the last 15 are scanned for diagnostics, so earlier text is
  // not reported again.
  const qsizetype before = prepared.reportCollector().lines().size();
  const EpanetDiagnosticCheckpoint checkpoint(prepared.project().diagnostics());
  const int code = EN_report(prepared.project().handle());
  lines = prepared.reportCollector().lines();
  HydraulicSimulationStatus result = makeEpanetSuccess();
  // A non-zero code is not yet a failure, since EPANET also returns warning codes. The processed
  // status decides, and its `success` flag is tested separately.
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
  // The size test gives an empty list when the report added no lines.
  appendEpanetReportDiagnostics(diagnostics, before < lines.size() ? lines.mid(before) : QStringList());
  return result;
}

// Derives the final run state and must come last on each path, after the diagnostics and quality
// states are in place. Cancellation is tested first and so outranks failures and warnings found
// before it.
void finalizeRunState(EpanetResultRun& run, const EpanetPreparedProject& prepared) {
  // Exits taken before a report was generated have no lines yet, so whatever the collector holds
  // by then is used.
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
  // One failed analysis or one error diagnostic fails the whole run, and failure outranks
  // warnings. With one analysis Failed and another SucceededWithWarnings, the run ends as Failed.
  const bool failed = !run.hydraulics.status.success || hasErrorDiagnostic(run.diagnostics) ||
                      hasErrorDiagnostic(run.hydraulics.diagnostics) || qualityIn(EpanetRunState::Failed);
  const bool warnings = hasSeverity(run.diagnostics, {Severity::Warning}) ||
                        hasSeverity(run.hydraulics.diagnostics, {Severity::Warning}) ||
                        qualityIn(EpanetRunState::SucceededWithWarnings);
  run.state = failed     ? EpanetRunState::Failed
              : warnings ? EpanetRunState::SucceededWithWarnings
                         : EpanetRunState::Succeeded;
  // An empty backend is read as a status that has not been filled in. A status that names its
  // backend is left alone, which preserves a recorded failure.
  if (run.status.backend.isEmpty()) {
    run.status = makeEpanetSuccess();
  }
}

// Ends the run after a failed hydraulic step. The status and its diagnostic go into the timeline
// before the timeline is copied to the run, and the pending analyses are marked Skipped before the
// final state is computed. The run also receives the diagnostic through recordFailureStatus, where
// the uniqueness check prevents a second copy.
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

// The flag has to be set before finalizeRunState, which reads it to choose the Cancelled state and
// to cancel the pending analyses.
void cancelExit(EpanetResultRun& run, const EpanetPreparedProject& prepared) {
  run.cancelled = true;
  finalizeRunState(run, prepared);
}

// The status passed in may be a success, because a cancel request can be noticed after the solver
// or the save step returned normally. The result is therefore marked cancelled explicitly instead
// of relying on the status.
void hydraulicCancelExit(EpanetResultRun& run, const EpanetPreparedProject& prepared,
                         const HydraulicSimulationStatus& status) {
  run.hydraulics.status = status;
  markEpanetHydraulicResultCancelled(run.hydraulics);
  appendEpanetDiagnostics(run.diagnostics, run.hydraulics.diagnostics, 0, -1);
  cancelExit(run, prepared);
}

// An analysis that ended before its time loop: the failure is its status and one of its
// diagnostics, its report is the header.
void failQualityAnalysis(EpanetResultRun& run, EpanetQualityResult& quality,
                         const EpanetPreparedProject& prepared, const HydraulicSimulationStatus& failure) {
  WaterQualitySimulationResultTimeline& timeline = quality.timeline;
  timeline.status = failure;
  appendEpanetDiagnosticIfUnique(timeline.diagnostics, epanetDiagnosticFromStatus(failure));
  // Runs after the status and diagnostic are stored, so that validity is settled on the failed
  // timeline.
  finalizeEpanetQualityResultValidity(timeline);
  quality.report_lines = prepared.reportCollector().lines();
  quality.state = EpanetRunState::Failed;
  appendEpanetDiagnostics(run.diagnostics, timeline.diagnostics, 0, -1);
  recordFailureStatus(run, failure);
}

// Maps a finished timeline to a state, strictest test first. An error diagnostic gives Failed even
// if the status is a success, and a warning counts once errors are ruled out.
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

// Directories and missing paths give false. The empty path is refused up front, as it means that
// no file was kept.
bool isRegularFile(const QString& path) {
  if (path.isEmpty()) {
    return false;
  }
  const QFileInfo info(path);
  return info.exists() && info.isFile();
}

}  // namespace

// The flag decides whether saveHydraulics also keeps a hydraulic file and an INP snapshot for
// reuse after the run.
EpanetMultiQualityRunExecutor::EpanetMultiQualityRunExecutor(EpanetPreparedProject& prepared,
                                                             bool persistReusableHydraulics)
    : prepared_(prepared), persistReusableHydraulics_(persistReusableHydraulics) {}

// Dropping the QTemporaryDir removes the directory and its file, so the hydraulic file does not
// outlive this executor unless it is copied first.
EpanetMultiQualityRunExecutor::~EpanetMultiQualityRunExecutor() {
  resetReusableHydraulics();
}

// Looks at the disk on each call, so the answer also turns false if the file has been removed from
// outside.
bool EpanetMultiQualityRunExecutor::hasHydraulicFile() const {
  return isRegularFile(hydraulicFilePath_);
}

// Clears the path, the snapshot and the directory together, so that no path is left pointing into
// a deleted directory.
void EpanetMultiQualityRunExecutor::resetReusableHydraulics() {
  hydraulicFilePath_.clear();
  hydraulicInpText_.clear();
  temporaryDir_.reset();
}

// Stores the solved hydraulics with EN_saveH and, if persistence is on, also writes a hydraulic
// file and the matching INP text. The two are kept as a pair: a failure in writing, checking or
// taking the snapshot resets both.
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
  // QTemporaryDir replaces the XXXXXX with a unique suffix, so executors running side by side do
  // not share the fixed file name used below.
  temporaryDir_ =
      std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/velto-epanet-hydraulics-XXXXXX"));
  if (!temporaryDir_->isValid()) {
    return failure(E::EntityType::HydraulicSolver,
                   "Failed to create a temporary directory for reusable EPANET hydraulic results");
  }
  hydraulicFilePath_ = temporaryDir_->filePath(QStringLiteral("hydraulics.hyd"));
  // The encoded name is a temporary that lives until this call returns, which is long enough for
  // EPANET to read the pointer.
  if (const int code = EN_savehydfile(project.handle(), QFile::encodeName(hydraulicFilePath_).constData());
      code != 0) {
    const HydraulicSimulationStatus status =
        processEpanetReturnCode(project, code, E::Stage::SaveHydraulics, E::Operation::SaveHydraulics,
                                QStringLiteral("EN_savehydfile"), E::EntityType::HydraulicSolver, QString(),
                                QStringLiteral("Failed to persist reusable EPANET hydraulic results"));
    resetReusableHydraulics();
    return status;
  }
  // A zero return code is not taken as proof. The file must exist on disk before it is offered for
  // reuse.
  if (!isRegularFile(hydraulicFilePath_)) {
    return failure(
        E::EntityType::HydraulicSolver,
        "EPANET reported success while persisting hydraulics, but no reusable hydraulic file was created");
  }
  // Taken before the quality analyses of this run configure the same project, so the text
  // describes the setup that produced the saved hydraulics.
  const HydraulicSimulationStatus status =
      retrieveEpanetInpText(project, prepared_.network(), hydraulicInpText_);
  if (!status.success) {
    resetReusableHydraulics();
    return status;
  }
  // Text made of nothing but white space counts as empty here.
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
  // Taken before configuration, because the same checkpoint serves after configuring, solving and
  // saving. A later start would lose the configuration messages.
  const EpanetDiagnosticCheckpoint checkpoint(project.diagnostics());
  HydraulicSimulationStatus status =
      configureEpanetHydraulicRun(project, prepared_.network(), prepared_.indices());
  checkpoint.appendSince(timeline.diagnostics, project.diagnostics());
  if (!status.success) {
    hydraulicFailureExit(run, prepared_, status);
    return false;
  }
  const EpanetResultReader reader(project, prepared_.network(), prepared_.indices());
  EpanetHydraulicSolver solver(project, prepared_.network(), reader);
  bool cancelled = false;
  status = solver.run(timeline, cancel, cancelled);
  checkpoint.appendSince(timeline.diagnostics, project.diagnostics());
  // Asks the callback again in addition to the solver's flag, which catches a request that arrived
  // as the solver finished. The test stands before the success test, so a cancelled run is not
  // reported as a failed one.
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
  // The same order applies after saving: if the save failed and a cancel is requested, the run
  // ends as cancelled.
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
  // A failed report does not end the phase, and the quality analyses still run. The failed
  // timeline status does make finalizeRunState settle on Failed at the end.
  if (!report.success) {
    timeline.status = report;
    recordFailureStatus(run, report);
  }
  // Validity is computed a second time because the report step may have changed the status or
  // added diagnostics.
  finalizeEpanetHydraulicResultValidity(timeline);
  appendEpanetDiagnostics(run.diagnostics, timeline.diagnostics, 0, -1);
  return true;
}

// False when the run has ended (cancel exit taken).
bool EpanetMultiQualityRunExecutor::runQualityAnalysis(EpanetResultRun& run, qsizetype index,
                                                       const EpanetCancelCallback& cancel) {
  EpanetQualityResult& quality = run.quality_results[index];
  WaterQualitySimulationResultTimeline& timeline = quality.timeline;
  // Handled before the cancel test, so an entry without an analysis ends as Skipped even while a
  // cancel is requested. The next real analysis then notices the request.
  if (quality.options.analysis_type == WaterQualityAnalysisType::None) {
    timeline.status = makeEpanetSuccess();
    timeline.validity = WaterQualitySimulationResultValidity::None;
    quality.state = EpanetRunState::Skipped;
    return true;
  }
  // Tested while this entry is still Pending, so cancelExit marks it Cancelled together with those
  // that follow.
  if (epanetCancelRequested(cancel)) {
    cancelExit(run, prepared_);
    return false;
  }
  EpanetProject& project = prepared_.project();
  // Gives this analysis a report of its own, without the lines of the hydraulic phase or of the
  // previous analysis. Those were already copied out by generateReport or failQualityAnalysis.
  prepared_.reportCollector().restartFromHeader();
  quality.state = EpanetRunState::Running;
  QList<HydraulicSimulationStatus> failures;
  const HydraulicSimulationStatus valid =
      validateEpanetQualityRun(prepared_.network(), quality.options, &failures);
  if (!valid.success) {
    // Validation can find several problems at once. Each becomes a diagnostic, while the combined
    // status becomes the result of the analysis.
    for (const HydraulicSimulationStatus& failure : failures) {
      appendEpanetDiagnosticIfUnique(timeline.diagnostics, epanetDiagnosticFromStatus(failure));
    }
    failQualityAnalysis(run, quality, prepared_, valid);
    // True means that the run goes on: this analysis has failed, but the next one may still
    // succeed.
    return true;
  }
  // A new checkpoint for each analysis keeps messages from the hydraulic phase and earlier
  // analyses out of this timeline.
  const EpanetDiagnosticCheckpoint checkpoint(project.diagnostics());
  const HydraulicSimulationStatus configured =
      configureEpanetQualityRun(project, prepared_.network(), prepared_.indices(), quality.options);
  checkpoint.appendSince(timeline.diagnostics, project.diagnostics());
  if (!configured.success) {
    failQualityAnalysis(run, quality, prepared_, configured);
    return true;
  }
  const EpanetQualityResultReader reader(project, prepared_.network(), prepared_.indices(),
                                         quality.options.analysis_type);
  EpanetQualitySolver solver(project, prepared_.network(), reader);
  bool cancelled = false;
  const HydraulicSimulationStatus solved = solver.run(timeline, cancel, cancelled);
  checkpoint.appendSince(timeline.diagnostics, project.diagnostics());
  // A failed solve does not return here. Its report is still generated below, and the failure
  // reaches the run status at the end.
  if (!solved.success) {
    appendEpanetDiagnosticIfUnique(timeline.diagnostics, epanetDiagnosticFromStatus(solved));
  }
  timeline.status = solved;
  if (cancelled || epanetCancelRequested(cancel)) {
    markEpanetQualityResultCancelled(timeline);
    quality.report_lines = prepared_.reportCollector().lines();
    // Set by hand because the entry is Running by now, and cancelExit changes Pending entries
    // alone.
    quality.state = EpanetRunState::Cancelled;
    appendEpanetDiagnostics(run.diagnostics, timeline.diagnostics, 0, -1);
    cancelExit(run, prepared_);
    return false;
  }
  finalizeEpanetQualityResultValidity(timeline);
  const HydraulicSimulationStatus report =
      generateReport(prepared_, quality.report_lines, timeline.diagnostics);
  // The report status replaces the solve status in the timeline. If the solve failed too, that
  // failure stays visible through the diagnostic added above.
  if (!report.success) {
    timeline.status = report;
    recordFailureStatus(run, report);
  }
  finalizeEpanetQualityResultValidity(timeline);
  // Has to follow the report step, since the state depends on the final status and the complete
  // diagnostics.
  quality.state = settledQualityState(timeline);
  appendEpanetDiagnostics(run.diagnostics, timeline.diagnostics, 0, -1);
  recordFailureStatus(run, solved);
  return true;
}

// Takes the run by value with its quality entries already listed, fills it in and returns it.
// Hydraulics kept from a previous call are dropped first, so a run that fails early cannot leave
// an older file behind as its own.
EpanetResultRun EpanetMultiQualityRunExecutor::run(EpanetResultRun run, const EpanetCancelCallback& cancel) {
  resetReusableHydraulics();
  run.state = EpanetRunState::Running;
  if (!runHydraulicPhase(run, cancel)) {
    return run;
  }
  for (qsizetype i = 0; i < run.quality_results.size(); ++i) {
    if (!runQualityAnalysis(run, i, cancel)) {
      return run;
    }
  }
  // Brings in the project's diagnostics as a last sweep. It comes before finalizeRunState because
  // an error found here must still count towards the final state.
  appendEpanetDiagnostics(run.diagnostics, prepared_.project().diagnostics(), 0, -1);
  finalizeRunState(run, prepared_);
  return run;
}

}  // namespace velto::simulation
