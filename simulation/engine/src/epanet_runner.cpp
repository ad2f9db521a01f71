/*
 * Runs one request through the toolkit and folds every outcome, including cancellation, exhausted
 * memory and a thread that cannot start, into one result record with its report text. Control
 * passes from the runner to `runEpanetRequest`, which guards memory and exceptions, then to
 * `runRequest`, which prepares the project, hands it to the quality executor and adds the
 * multi-species stage. An early exit goes through `failedRun` or `cancelledRun`, which settle the
 * analyses still pending before the report text is built, because that text depends on their
 * states. INP retrieval takes a shorter path that configures a project in the same way but stops
 * at the first failing step and exports text instead of solving. INP imports are passed straight
 * on.
 */
#include <velto/simulation/epanet_runner.h>

#include <velto/simulation/epanet_inp_export.h>
#include "checked_list_detach.h"
#include "epanet_diagnostic_helpers.h"
#include "epanet_hydraulic_run_configurator.h"
#include "epanet_msx_project.h"
#include "epanet_msx_validator.h"
#include "epanet_multi_quality_run_executor.h"
#include "epanet_network_validator.h"
#include "epanet_prepared_project.h"
#include "epanet_quality_run_configurator.h"
#include "epanet_report_configurator.h"
#include "epanet_result_finalizer.h"
#include "epanet_runner_thread_start.h"
#include "epanet_status_helpers.h"
#include "run_memory_reserve.h"

#include <velto/simulation/run_result_heap_policy.h>

#include <QDateTime>
#include <QThread>

#include <algorithm>
#include <new>
#include <system_error>

namespace velto::simulation {
namespace {

using namespace velto::model;
namespace E = HydraulicSimulationStatusEnums;

// Changes only entries still Pending, so an analysis that already ended keeps its own outcome when
// the rest of the run is stopped.
void markPendingQualityRuns(EpanetResultRun& result, EpanetRunState state) {
  for (EpanetQualityResult& quality : result.quality_results) {
    if (quality.state == EpanetRunState::Pending) {
      quality.state = state;
    }
  }
}

// Does nothing when the request had no multi-species run, as the optional is then empty.
void markPendingMultiSpecies(EpanetResultRun& result, EpanetRunState state) {
  if (result.multi_species && result.multi_species->state == EpanetRunState::Pending) {
    result.multi_species->state = state;
  }
}

// The label of a source-trace origin: the first junction, reservoir or tank with the UUID and a
// non-empty id.
QString traceOriginLabel(const NetworkHydraulic& network, const QUuid& uuid) {
  // Answered before searching, because a node whose own UUID is null would otherwise match and be
  // named as the origin.
  if (uuid.isNull()) {
    return QStringLiteral("not set");
  }
  QString label;
  auto search = [&](const auto& list) {
    for (const auto& node : list) {
      if (node.uuid == uuid) {
        if (!node.id.isEmpty()) {
          label = node.id;
        }
        // Leaves the lambda only: the first match ends the search of this list even if its id is
        // empty. The label then stays empty and the next list is tried, so a junction without an
        // id still lets a reservoir with the same UUID give the name.
        return;
      }
    }
  };
  search(network.nodes_junctions);
  if (label.isEmpty()) {
    search(network.nodes_reservoirs);
  }
  if (label.isEmpty()) {
    search(network.nodes_tanks);
  }
  // Reached with an empty label when no list has the UUID or each match lacks an id; the UUID
  // itself is then shown so the origin can still be traced.
  return label.isEmpty() ? QStringLiteral("unresolved UUID %1").arg(uuid.toString(QUuid::WithoutBraces))
                         : label;
}

QString qualityHeader(const WaterQualitySolverOptions& options, const NetworkHydraulic& network) {
  switch (options.analysis_type) {
    case WaterQualityAnalysisType::None:
      return QStringLiteral("=== Water quality: None ===");
    case WaterQualityAnalysisType::Chemical:
      return options.chemical_name.isEmpty()
                 ? QStringLiteral("=== Water quality: Chemical ===")
                 : QStringLiteral("=== Water quality: Chemical (%1) ===").arg(options.chemical_name);
    case WaterQualityAnalysisType::WaterAge:
      return QStringLiteral("=== Water quality: Water age ===");
    case WaterQualityAnalysisType::SourceTrace:
      return QStringLiteral("=== Water quality: Source trace (origin: %1) ===")
          .arg(traceOriginLabel(network, options.source_trace_node_uuid));
    // Catches a value outside the enumerators above, so a section always gets a header.
    default:
      return QStringLiteral("=== Water quality: Unknown ===");
  }
}

// An analysis's report without the lines it shares with the beginning of the hydraulic report.
QStringList qualityBodyLines(const QStringList& lines, const QStringList& hydraulic) {
  // Counts equal leading lines and stops at the first difference or at the end of the shorter
  // list. With A, B, C against A, B, D the count is 2 and only C is kept; equal lines after the
  // first difference stay in the body.
  qsizetype shared = 0;
  while (shared < lines.size() && shared < hydraulic.size() && lines[shared] == hydraulic[shared]) {
    ++shared;
  }
  return checkedMid(lines, shared);
}

// Builds the run's text from the report lines and each analysis's status and state, so these must
// be final before the call. `report_lines` must already hold the hydraulic report, since each
// analysis is compared with it to drop the repeated beginning. An analysis's own `report_text`
// keeps the full report; only its section in the combined text is shortened.
void finalizeReportText(EpanetResultRun& result, const NetworkHydraulic& network) {
  const QString lineFeed = QStringLiteral("\n");
  QStringList sections;
  if (!result.report_lines.isEmpty()) {
    sections.append(QStringLiteral("=== Hydraulics ===\n\n") + result.report_lines.join(lineFeed));
  }
  for (EpanetQualityResult& quality : result.quality_results) {
    quality.report_text = quality.report_lines.join(lineFeed);
    QStringList body = qualityBodyLines(quality.report_lines, result.report_lines);
    const HydraulicSimulationStatus& status = quality.timeline.status;
    // A failed status is looked at before the state, so an analysis that carries both a failure
    // and Cancelled is reported as an error.
    if (!status.success) {
      QStringList error =
          checkedListOf({QStringLiteral("ERROR: %1")
                             .arg(status.message.isEmpty() ? QStringLiteral("The water-quality run failed.")
                                                           : status.message)});
      if (!status.backend_message.isEmpty()) {
        error.append(QStringLiteral("EPANET error: %1").arg(status.backend_message));
      }
      for (const QString& detail : status.details) {
        error.append(QStringLiteral("  - %1").arg(detail));
      }
      // The error lines are joined into one entry and put after what the toolkit reported, so
      // partial output stays readable above the reason.
      body.append(error.join(lineFeed));
    } else if (quality.state == EpanetRunState::Cancelled) {
      body.append(QStringLiteral("CANCELLED: The water-quality run was cancelled."));
    } else if (quality.state == EpanetRunState::Skipped) {
      body.append(QStringLiteral("SKIPPED: The water-quality run was not executed."));
    }
    // An analysis that succeeded and whose lines all repeat the hydraulic report leaves an empty
    // body and gets no section.
    if (!body.isEmpty()) {
      sections.append(qualityHeader(quality.options, network) + QStringLiteral("\n\n") + body.join(lineFeed));
    }
  }
  result.report_text = sections.join(QStringLiteral("\n\n"));
}

// Turns a partly filled result into a failed one. It takes the result by value and callers move
// theirs in, so what was gathered so far is kept. `prepared` must still be alive, as its report
// lines and diagnostics are copied here.
EpanetResultRun failedRun(EpanetResultRun result, const HydraulicSimulationStatus& failure,
                          const EpanetPreparedProject& prepared, const NetworkHydraulic& network) {
  result.status = failure;
  result.state = EpanetRunState::Failed;
  HydraulicSimulationResultTimeline& timeline = result.hydraulics;
  timeline.status = failure;
  result.report_lines = prepared.reportCollector().lines();
  appendEpanetDiagnostics(timeline.diagnostics, prepared.project().diagnostics(), 0, -1);
  // The status is added after the project's diagnostics and only if unique, so a failure the
  // toolkit has already recorded is not listed twice.
  if (!failure.success) {
    appendEpanetDiagnosticIfUnique(timeline.diagnostics, epanetDiagnosticFromStatus(failure));
  }
  appendEpanetReportDiagnostics(timeline.diagnostics, result.report_lines);
  // Comes after every source of hydraulic diagnostics has been appended and before they are copied
  // to the run, so both see the complete list.
  finalizeEpanetHydraulicResultValidity(timeline);
  appendEpanetDiagnostics(result.diagnostics, timeline.diagnostics, 0, -1);
  // Must precede the report text: an analysis left Pending would match neither the cancelled nor
  // the skipped case there and would get no such line.
  markPendingQualityRuns(result, EpanetRunState::Skipped);
  markPendingMultiSpecies(result, EpanetRunState::Skipped);
  finalizeReportText(result, network);
  return result;
}

// Leaves `status` as it was, which for the callers here is the success set at the start. A
// cancelled run is therefore recognised by `state` or `cancelled`, not by a failed status.
EpanetResultRun cancelledRun(EpanetResultRun result, const EpanetPreparedProject& prepared,
                             const NetworkHydraulic& network) {
  result.cancelled = true;
  result.state = EpanetRunState::Cancelled;
  markPendingQualityRuns(result, EpanetRunState::Cancelled);
  markPendingMultiSpecies(result, EpanetRunState::Cancelled);
  appendEpanetDiagnostics(result.diagnostics, prepared.project().diagnostics(), 0, -1);
  result.report_lines = prepared.reportCollector().lines();
  finalizeReportText(result, network);
  return result;
}

// Requires `result.multi_species` to be set, as it is dereferenced at once. It runs after the
// executor because it works from the hydraulic file and INP text the executor provides, so the
// executor must outlive the call.
void runMultiSpeciesStage(EpanetResultRun& result, const NetworkHydraulic& network,
                          const EpanetMultiQualityRunExecutor& executor, const EpanetCancelCallback& cancel,
                          const QDateTime& start) {
  EpanetMultiSpeciesResult& multi = *result.multi_species;
  if (result.cancelled) {
    markPendingMultiSpecies(result, EpanetRunState::Cancelled);
    return;
  }
  // Only over hydraulics and quality analyses that all succeeded, and a saved hydraulics file.
  if (!result.status.success || !result.hydraulics.status.success || !executor.hasHydraulicFile()) {
    markPendingMultiSpecies(result, EpanetRunState::Skipped);
    return;
  }
  multi.state = EpanetRunState::Running;
  bool cancelled = false;
  const HydraulicSimulationStatus status =
      EpanetMsxProject().run(network, multi.options, executor.hydraulicInpText(),
                             executor.hydraulicFilePath(), multi.timeline, cancel, cancelled);
  // Set again after the run, so the timeline carries the same start as the other analyses whatever
  // the stage wrote into it.
  multi.timeline.start_time = start;
  appendEpanetDiagnostics(result.diagnostics, multi.timeline.diagnostics, 0, -1);
  // Cancellation is tested before success: a request that arrives just as the stage finishes still
  // marks it Cancelled, and a failure that coincides with a request is not reported as a failure.
  if (cancelled || epanetCancelRequested(cancel)) {
    multi.state = EpanetRunState::Cancelled;
    result.state = EpanetRunState::Cancelled;
    result.cancelled = true;
  } else if (status.success) {
    multi.state = EpanetRunState::Succeeded;
  } else {
    multi.state = EpanetRunState::Failed;
    if (result.status.success) {
      result.status = status;
    }
    appendEpanetDiagnosticIfUnique(result.diagnostics, epanetDiagnosticFromStatus(status));
    result.state = EpanetRunState::Failed;
  }
}

// Common exit of INP retrieval. The report lines are collected here, at the end, so they include
// what every step up to the failure or success reported.
EpanetResultInp finishInp(EpanetResultInp result, const HydraulicSimulationStatus& status,
                          const EpanetPreparedProject& prepared) {
  result.status = status;
  result.report_lines = prepared.reportCollector().lines();
  return result;
}

// The run itself; memory or a thread that cannot be had is thrown out of it.
EpanetResultRun runRequest(const EpanetRunRequest& request, const EpanetCancelCallback& cancel,
                           int qualityThreads, const EpanetThreadStart& startThread) {
  const QDateTime start = QDateTime::currentDateTimeUtc();
  EpanetResultRun result;
  result.status = makeEpanetSuccess();
  result.hydraulics.start_time = start;
  // The entries are made before any work, in the order of the request, so an early failure or
  // cancel still returns one entry for each analysis asked for.
  for (const WaterQualitySolverOptions& options : request.quality_runs) {
    EpanetQualityResult quality;
    quality.options = options;
    quality.timeline.analysis_type = options.analysis_type;
    quality.timeline.start_time = start;
    result.quality_results.append(quality);
  }
  EpanetPreparedProject prepared;
  if (epanetCancelRequested(cancel)) {
    return cancelledRun(std::move(result), prepared, request.network);
  }
  if (request.multi_species_run) {
    EpanetMultiSpeciesResult multi;
    multi.options = *request.multi_species_run;
    multi.timeline.start_time = start;
    // Stored before validation so that a refused setup still appears in the result, where
    // `failedRun` can mark it skipped. Validating ahead of `prepare` spares building the project
    // for a setup that cannot run.
    result.multi_species = multi;
    const HydraulicSimulationStatus valid =
        validateEpanetMultiSpeciesRun(request.network, *request.multi_species_run);
    if (!valid.success) {
      return failedRun(std::move(result), valid, prepared, request.network);
    }
  }
  const HydraulicSimulationStatus prepared_status = prepared.prepare(request.network);
  // Asked before the preparation status is examined, so a preparation that failed while a cancel
  // was requested ends as cancelled, not failed.
  if (epanetCancelRequested(cancel)) {
    return cancelledRun(std::move(result), prepared, request.network);
  }
  if (!prepared_status.success) {
    return failedRun(std::move(result), prepared_status, prepared, request.network);
  }
  appendEpanetDiagnostics(result.diagnostics, prepared.project().diagnostics(), 0, -1);
  // Declared after `prepared`, which it is built on, so it is destroyed first on every way out,
  // including an exception.
  EpanetMultiQualityRunExecutor executor(prepared, request.multi_species_run.has_value(), true,
                                         qualityThreads, startThread);
  result = executor.run(std::move(result), cancel);
  if (request.multi_species_run && result.multi_species) {
    runMultiSpeciesStage(result, request.network, executor, cancel, start);
  }
  finalizeReportText(result, request.network);
  return result;
}

// Whether a toolkit's answer was that it had no memory: the toolkit's and the multi-species
// stage's project's 101, the multi-species engine's 501. A toolkit takes what it can of its
// memory without the new handler (Qt's strings and lists, malloc), so it may run out with the
// run's reserve untouched.
bool saysOutOfMemory(const QString& backend, int code) {
  // The number alone is not enough for 501, which counts only with the multi-species backend name;
  // 101 counts for any backend.
  return code == 101 || (code == 501 && backend == QLatin1String("EPANET-MSX"));
}

// Looks through every status and diagnostic list of the run, because a toolkit may report
// exhaustion in a single analysis only. A run that is not Failed is never reclassified, so a
// cancelled one stays cancelled even if a diagnostic carries 101.
bool ranOutOfMemory(const EpanetResultRun& run) {
  if (run.state != EpanetRunState::Failed) {
    return false;
  }
  const auto status = [](const HydraulicSimulationStatus& s) {
    return !s.success && saysOutOfMemory(s.backend, s.backend_code);
  };
  const auto anyDiagnostic = [](const QList<HydraulicSimulationDiagnostic>& list) {
    return std::any_of(list.begin(), list.end(), [](const HydraulicSimulationDiagnostic& d) {
      return saysOutOfMemory(d.backend, d.backend_code);
    });
  };
  if (status(run.status) || status(run.hydraulics.status) || anyDiagnostic(run.diagnostics) ||
      anyDiagnostic(run.hydraulics.diagnostics)) {
    return true;
  }
  if (run.multi_species && (status(run.multi_species->timeline.status) ||
                            anyDiagnostic(run.multi_species->timeline.diagnostics))) {
    return true;
  }
  return std::any_of(run.quality_results.begin(), run.quality_results.end(),
                     [&](const EpanetQualityResult& q) {
                       return status(q.timeline.status) || anyDiagnostic(q.timeline.diagnostics);
                     });
}

// A run that memory or a thread failed: every analysis skipped, the reason as its failure. The
// run's projects and threads are gone by now, and what they held is handed back, so this and the
// next run have it again.
EpanetResultRun exhaustedRun(const EpanetRunRequest& request, const QString& reason) {
  // Done first, so the memory freed by the failed run is available for the allocations below.
  releaseFreedHeap();
  EpanetResultRun result;
  // Rebuilt from the request, since the partial result is already discarded; each analysis still
  // gets its entry, in the same order, but with no results.
  for (const WaterQualitySolverOptions& options : request.quality_runs) {
    EpanetQualityResult quality;
    quality.options = options;
    quality.timeline.analysis_type = options.analysis_type;
    result.quality_results.append(quality);
  }
  if (request.multi_species_run) {
    EpanetMultiSpeciesResult multi;
    multi.options = *request.multi_species_run;
    result.multi_species = multi;
  }
  // `failedRun` reads report lines and diagnostics from a prepared project. This one was never
  // prepared and only fills that parameter; the reason comes from the status.
  const EpanetPreparedProject unused;
  return failedRun(
      std::move(result),
      makeEpanetStatus(E::Stage::RunHydraulics, E::Operation::RunHydraulics, E::EntityType::Network,
                       request.network.name, request.network.uuid, reason),
      unused, request.network);
}

}  // namespace

// Zero or a negative count means the number is chosen here: 0 on a process allowed 8 cores gives
// 8, while 2 gives 2. The lower bound keeps at least one thread.
EpanetRunner::EpanetRunner(int qualityThreads)
    // The cores this process may run on (a container's or taskset's share), not every core the
    // machine has: an analysis beyond them solves the hydraulics again for nothing.
    : qualityThreads_(qualityThreads > 0 ? qualityThreads : std::max(1, QThread::idealThreadCount())) {}

// The empty callback gives the caller no way to cancel, but exhausted memory can still stop the
// run through the check `runEpanetRequest` adds.
EpanetResultRun EpanetRunner::run(const EpanetRunRequest& request) const {
  return run(request, EpanetCancelCallback());
}

EpanetResultRun EpanetRunner::run(const EpanetRunRequest& request, const EpanetCancelCallback& cancel) const {
  return runEpanetRequest(request, cancel, qualityThreads_, startEpanetThread);
}

// Takes the way threads are started as a parameter, so the same guarded run works with another
// starter than the runner's. A failed allocation or thread start inside the run becomes a failed
// result instead of an exception.
EpanetResultRun runEpanetRequest(const EpanetRunRequest& request, const EpanetCancelCallback& cancel,
                                 int qualityThreads, const EpanetThreadStart& startThread) {
  const QString outOfMemory = QStringLiteral(
      "The run ran out of memory and was stopped. Close other programs or run fewer analyses at "
      "once, then run it again.");
  // A failed allocation that the reserve made good stops the run at its next check, as a cancel.
  const RunMemoryReserve memory;
  // Without the reserve there would be nothing to fall back on when an allocation fails, so the
  // run is refused before it starts.
  if (!memory.armed()) {
    return exhaustedRun(request, outOfMemory);
  }
  // Holds `memory` and `cancel` by reference, which is sound because it is used only within this
  // call. Everything below sees a single cancel signal and cannot tell a spent reserve from the
  // caller's request.
  const EpanetCancelCallback stop = [&] { return memory.spent() || epanetCancelRequested(cancel); };
  try {
    EpanetResultRun result = runRequest(request, stop, qualityThreads, startThread);
    // Separates the two again. A run stopped by the spent reserve comes back looking cancelled, so
    // it is replaced by an out-of-memory failure; a run the caller cancelled with the reserve
    // intact is returned as it is.
    if (!memory.spent() && !ranOutOfMemory(result)) {
      return result;
    }
    result = EpanetResultRun();  // what it held goes back before the failed run is made
    return exhaustedRun(request, outOfMemory);
  } catch (const std::bad_alloc&) {
    // By the time a handler runs, unwinding has destroyed the run's project and executor, so their
    // memory can be reused for the failed result.
    return exhaustedRun(request, outOfMemory);
  } catch (const std::system_error& error) {
    return exhaustedRun(request,
                        QStringLiteral("The run could not start a thread (%1) and was stopped. Close "
                                       "other programs, then run it again.")
                            .arg(QString::fromLocal8Bit(error.what())));
  }
}

// Builds and configures a project as a run would, without solving it, and exports it as text. Each
// step relies on the one before, so the first failure ends the work and its status is returned
// with the report lines so far. It takes no cancel callback and sets up no memory reserve.
EpanetResultInp EpanetRunner::retrieveInp(const EpanetRunRequest& request) const {
  EpanetResultInp result;
  EpanetPreparedProject prepared;
  const NetworkHydraulic& network = request.network;
  // Both refusals come before `prepare`, so a request that one INP file cannot express costs no
  // project setup.
  if (request.multi_species_run) {
    return finishInp(
        std::move(result),
        makeEpanetStatus(E::Stage::ConfigureOptions, E::Operation::ConfigureMultiSpecies,
                         E::EntityType::MultiSpeciesSolver, network.name, network.uuid,
                         QStringLiteral("A multi-species (MSX) run cannot be represented in a single "
                                        "EPANET INP file; retrieveInp() does not support multi_species_run")),
        prepared);
  }
  if (request.quality_runs.size() > 1) {
    return finishInp(
        std::move(result),
        makeEpanetStatus(E::Stage::ConfigureOptions, E::Operation::ConfigureQuality,
                         E::EntityType::QualitySolver, network.name, network.uuid,
                         QStringLiteral("An EPANET INP file can contain only one water-quality analysis "
                                        "configuration")),
        prepared);
  }
  HydraulicSimulationStatus status = prepared.prepare(network);
  if (!status.success) {
    return finishInp(std::move(result), status, prepared);
  }
  status = configureEpanetHydraulicRun(prepared.project(), prepared.network(), prepared.indices());
  if (!status.success) {
    return finishInp(std::move(result), status, prepared);
  }
  // No analysis in the request means default options, so validation and configuration below follow
  // one path for zero or one analysis.
  const WaterQualitySolverOptions options =
      request.quality_runs.isEmpty() ? WaterQualitySolverOptions() : request.quality_runs.first();
  status = validateEpanetQualityRun(prepared.network(), options);
  if (!status.success) {
    return finishInp(std::move(result), status, prepared);
  }
  status = configureEpanetQualityRun(prepared.project(), prepared.network(), prepared.indices(), options);
  if (!status.success) {
    return finishInp(std::move(result), status, prepared);
  }
  status = configureEpanetReport(prepared.project(), prepared.network());
  if (!status.success) {
    return finishInp(std::move(result), status, prepared);
  }
  // Text and warnings are written directly into `result`, while the status is kept apart and
  // stored by `finishInp`; the result must therefore not be moved before this call returns.
  status = retrieveEpanetInpText(prepared.project(), prepared.network(), result.inp_text, &result.warnings);
  return finishInp(std::move(result), status, prepared);
}

EpanetResultImport EpanetRunner::importInp(const QString& path) const {
  return importEpanetInp(path);
}

EpanetResultImport EpanetRunner::importInp(const QString& path, const EpanetCancelCallback& cancel) const {
  return importEpanetInp(path, cancel);
}

// Takes the bytes by value and moves them on, so a caller that moves its buffer in avoids a copy.
EpanetResultImport EpanetRunner::importInpText(const QString& fileName, QByteArray bytes,
                                               const EpanetCancelCallback& cancel) const {
  return importEpanetInpText(fileName, std::move(bytes), cancel);
}

}  // namespace velto::simulation
