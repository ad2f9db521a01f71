#include "epanet_quality_solver.h"

#include "epanet_project.h"
#include "epanet_quality_result_reader.h"
#include "epanet_status_helpers.h"

#include <velto_epanet.h>

#include <utility>

namespace velto::simulation {
namespace {

namespace E = HydraulicSimulationStatusEnums;
using Severity = HydraulicSimulationDiagnosticSeverity;

constexpr qint64 kNoTime = -1;

void collectQualityFailure(WaterQualitySimulationResultTimeline& timeline, HydraulicSimulationStatus status,
                           HydraulicSimulationStatus& firstFailure, Severity severity, qint64 timeS) {
  if (status.success) {
    return;
  }
  if (timeS >= 0) {
    status.details.append(QStringLiteral("Simulation time: %1 s").arg(timeS));
  }
  timeline.diagnostics.append(epanetDiagnosticFromStatus(status, severity));
  if (firstFailure.success) {
    firstFailure = status;
  }
}

HydraulicSimulationStatus toolkitStatus(const EpanetProject& project, int code, E::Stage stage,
                                        E::Operation operation, const char* call, const char* message) {
  if (code == 0) {
    return makeEpanetSuccess();
  }
  return processEpanetReturnCode(project, code, stage, operation, QString::fromLatin1(call),
                                 E::EntityType::QualitySolver, QString(), QString::fromLatin1(message));
}

HydraulicSimulationStatus solverFailure(E::Operation operation, const char* message) {
  return makeEpanetStatus(E::Stage::RunQuality, operation, E::EntityType::QualitySolver, QString(),
                          QString::fromLatin1(message));
}

}  // namespace

EpanetQualitySolver::EpanetQualitySolver(EpanetProject& project,
                                         const velto::model::NetworkHydraulic& network,
                                         const EpanetQualityResultReader& reader)
    : project_(project), network_(network), reader_(reader) {}

HydraulicSimulationStatus EpanetQualitySolver::run(WaterQualitySimulationResultTimeline& timeline,
                                                   const EpanetCancelCallback& cancel, bool& cancelled) {
  cancelled = false;
  if (epanetCancelRequested(cancel)) {
    cancelled = true;
    return makeEpanetSuccess();
  }
  EN_Project ph = project_.handle();
  HydraulicSimulationStatus firstFailure = makeEpanetSuccess();
  HydraulicSimulationStatus status =
      toolkitStatus(project_, EN_openQ(ph), E::Stage::RunQuality, E::Operation::OpenQuality, "EN_openQ",
                    "Failed to open EPANET water-quality analysis");
  if (!status.success) {
    collectQualityFailure(timeline, status, firstFailure, Severity::Fatal, kNoTime);
    timeline.status = firstFailure;
    return firstFailure;
  }
  status =
      toolkitStatus(project_, EN_initQ(ph, EN_SAVE), E::Stage::RunQuality, E::Operation::InitializeQuality,
                    "EN_initQ", "Failed to initialize EPANET water-quality analysis");
  if (!status.success) {
    collectQualityFailure(timeline, status, firstFailure, Severity::Fatal, kNoTime);
    collectQualityFailure(
        timeline,
        toolkitStatus(project_, EN_closeQ(ph), E::Stage::CloseQuality, E::Operation::CloseQuality,
                      "EN_closeQ",
                      "Failed to close EPANET water-quality analysis after initialization failure"),
        firstFailure, Severity::Error, kNoTime);
    timeline.status = firstFailure;
    return firstFailure;
  }
  long t = 0;
  long left = 0;
  qint64 previous = kNoTime;
  auto recordState = [&](qint64 time) {
    WaterQualitySimulationResult record;
    record.time_s = time;
    const HydraulicSimulationStatus read = reader_.read(record);
    if (read.success) {
      record.status = makeEpanetSuccess();
      timeline.results.append(std::move(record));
    } else {
      collectQualityFailure(timeline, read, firstFailure, Severity::Error, time);
    }
  };
  for (;;) {
    if (epanetCancelRequested(cancel)) {
      cancelled = true;
      break;
    }
    const int runCode = EN_runQ(ph, &t);
    if (epanetCancelRequested(cancel)) {
      cancelled = true;
      break;
    }
    status = toolkitStatus(project_, runCode, E::Stage::RunQuality, E::Operation::RunQuality, "EN_runQ",
                           "EPANET water-quality analysis returned a diagnostic");
    if (!status.success) {
      collectQualityFailure(timeline, status, firstFailure, Severity::Fatal, t);
      break;
    }
    if (t < 0) {
      collectQualityFailure(
          timeline,
          solverFailure(E::Operation::RunQuality, "EPANET returned a negative water-quality simulation time"),
          firstFailure, Severity::Fatal, kNoTime);
      break;
    }
    if (previous >= 0 && t <= previous) {
      HydraulicSimulationStatus stalled =
          solverFailure(E::Operation::RunQuality, "EPANET water-quality simulation time did not advance");
      stalled.details = {QStringLiteral("Previous simulation time: %1 s").arg(previous),
                         QStringLiteral("Current simulation time: %1 s").arg(static_cast<qint64>(t))};
      collectQualityFailure(timeline, stalled, firstFailure, Severity::Fatal, kNoTime);
      break;
    }
    recordState(static_cast<qint64>(t));
    if (epanetCancelRequested(cancel)) {
      cancelled = true;
      break;
    }
    if (network_.duration_s == 0) {
      long unused = 0;
      collectQualityFailure(
          timeline,
          toolkitStatus(project_, EN_nextQ(ph, &unused), E::Stage::RunQuality, E::Operation::StepQuality,
                        "EN_nextQ", "Failed to finalize steady-state EPANET water-quality analysis"),
          firstFailure, Severity::Fatal, t);
      break;
    }
    status = toolkitStatus(project_, EN_stepQ(ph, &left), E::Stage::RunQuality, E::Operation::StepQuality,
                           "EN_stepQ", "Failed to advance EPANET water-quality timestep");
    if (!status.success) {
      collectQualityFailure(timeline, status, firstFailure, Severity::Fatal, t);
      break;
    }
    if (left < 0) {
      HydraulicSimulationStatus negative = solverFailure(
          E::Operation::StepQuality, "EPANET returned a negative remaining water-quality simulation time");
      negative.details.append(QStringLiteral("Time left: %1 s").arg(static_cast<qint64>(left)));
      collectQualityFailure(timeline, negative, firstFailure, Severity::Fatal, t);
      break;
    }
    if (left == 0) {
      // The last advance ends at the end of the run, whose state no later EN_runQ reports.
      const auto end = static_cast<qint64>(network_.duration_s);
      if (end > static_cast<qint64>(t)) {
        recordState(end);
      }
      break;
    }
    previous = static_cast<qint64>(t);
  }
  collectQualityFailure(
      timeline,
      toolkitStatus(project_, EN_closeQ(ph), E::Stage::CloseQuality, E::Operation::CloseQuality, "EN_closeQ",
                    "Failed to close EPANET water-quality analysis"),
      firstFailure, Severity::Error, t);
  if (cancelled) {
    timeline.status = makeEpanetSuccess();
    return timeline.status;
  }
  timeline.status = firstFailure;
  return firstFailure;
}

}  // namespace velto::simulation
