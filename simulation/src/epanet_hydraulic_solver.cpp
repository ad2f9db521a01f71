/*
 * Steps the EPANET hydraulic engine through a run and appends a record to the timeline for each
 * step that was solved and read. After opening and initializing, run() repeats EN_runH, the result
 * reader and EN_nextH until the toolkit returns a zero step, a fatal failure occurs or the caller
 * cancels. Failures from the opening on pass through collectHydraulicFailure, which files a
 * diagnostic with the project and keeps the first one as the return value. Energy and flow totals
 * are weighted by the step length, known only after EN_nextH, and go into the last record at the
 * end.
 */
#include "epanet_hydraulic_solver.h"

#include "epanet_hydraulic_accounting.h"
#include "epanet_project.h"
#include "epanet_report_configurator.h"
#include "epanet_result_reader.h"
#include "epanet_status_helpers.h"

#include <velto_epanet.h>

#include <utility>

namespace velto::simulation {
namespace {

namespace E = HydraulicSimulationStatusEnums;
using Severity = HydraulicSimulationDiagnosticSeverity;

// The toolkit found no solution of the hydraulic equations for this step; the run goes on.
constexpr int kNoHydraulicSolution = 110;
// Negative on purpose: it marks a failure without a simulation time, and a loop that has no
// previous step yet.
constexpr qint64 kNoTime = -1;

// Does nothing for a success, so callers can pass a status unchecked. The status is a copy, and
// the time line added to it reaches both the diagnostic and the kept failure.
void collectHydraulicFailure(const EpanetProject& project, HydraulicSimulationStatus status,
                             HydraulicSimulationStatus& firstFailure, Severity severity, qint64 timeS) {
  if (status.success) {
    return;
  }
  if (timeS >= 0) {
    status.details.append(QStringLiteral("Simulation time: %1 s").arg(timeS));
  }
  project.appendDiagnostic(epanetDiagnosticFromStatus(status, severity));
  // Later failures become diagnostics only. If a step finds no solution and closing then fails as
  // well, both are reported and the first is returned.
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
                                 E::EntityType::HydraulicSolver, QString(), QString::fromLatin1(message));
}

// For faults this loop detects itself, where there is no toolkit return code to process.
HydraulicSimulationStatus solverFailure(E::Operation operation, const char* message) {
  return makeEpanetStatus(E::Stage::RunHydraulics, operation, E::EntityType::HydraulicSolver, QString(),
                          QString::fromLatin1(message));
}

// The six next-event fields of a stored step, replaced when the toolkit's actual step differs from
// the reader's forecast.
void correctNextEvent(HydraulicSimulationResult& stored, qint64 tstep) {
  // An equal duration confirms the forecast, and its tank or control stays. If 1800 s were
  // forecast and the toolkit steps 900 s, the named event does not end this step, so it becomes a
  // plain hydraulic step of 900 s.
  if (stored.next_event_duration_s != tstep) {
    stored.next_event_type = HydraulicTimestepEventType::HydraulicStep;
    stored.next_event_tank_id.clear();
    stored.next_event_control_id.clear();
    stored.next_event_tank_uuid = QUuid();
    stored.next_event_control_uuid = QUuid();
    stored.next_event_duration_s = tstep;
  }
}

}  // namespace

EpanetHydraulicSolver::EpanetHydraulicSolver(EpanetProject& project,
                                             const velto::model::NetworkHydraulic& network,
                                             const EpanetResultReader& reader)
    : project_(project), network_(network), reader_(reader) {}

// A cancelled run also returns success, so the caller has to look at cancelled before trusting the
// status. Records stored before a cancel or failure stay in the timeline.
HydraulicSimulationStatus EpanetHydraulicSolver::run(HydraulicSimulationResultTimeline& timeline,
                                                     const EpanetCancelCallback& cancel, bool& cancelled) {
  cancelled = false;
  if (epanetCancelRequested(cancel)) {
    cancelled = true;
    return makeEpanetSuccess();
  }
  HydraulicSimulationStatus status = configureEpanetReport(project_, network_);
  if (!status.success) {
    return status;
  }
  // The last point where leaving needs no EN_closeH, because the hydraulics are not open yet.
  if (epanetCancelRequested(cancel)) {
    cancelled = true;
    return makeEpanetSuccess();
  }
  EN_Project ph = project_.handle();
  HydraulicSimulationStatus firstFailure = makeEpanetSuccess();
  status = toolkitStatus(project_, EN_openH(ph), E::Stage::RunHydraulics, E::Operation::OpenHydraulics,
                         "EN_openH", "Failed to open EPANET hydraulics");
  if (!status.success) {
    collectHydraulicFailure(project_, status, firstFailure, Severity::Fatal, kNoTime);
    return firstFailure;
  }
  status =
      toolkitStatus(project_, EN_initH(ph, EN_SAVE_AND_INIT), E::Stage::RunHydraulics,
                    E::Operation::InitializeHydraulics, "EN_initH", "Failed to initialize EPANET hydraulics");
  if (!status.success) {
    collectHydraulicFailure(project_, status, firstFailure, Severity::Fatal, kNoTime);
    // The hydraulics were opened, so they are closed here too. The initialization failure was
    // collected first and remains the one returned.
    collectHydraulicFailure(
        project_,
        toolkitStatus(project_, EN_closeH(ph), E::Stage::CloseHydraulics, E::Operation::CloseHydraulics,
                      "EN_closeH", "Failed to close EPANET hydraulics after initialization failure"),
        firstFailure, Severity::Error, kNoTime);
    return firstFailure;
  }
  long t = 0;
  long tstep = 0;
  // A cancel seen here skips the loop but still reaches EN_closeH below. For the same reason the
  // loop is left by break and never by return.
  cancelled = epanetCancelRequested(cancel);
  QList<PumpEnergyAccumulator> pumps(network_.links_pumps.size());
  SystemEnergyAccumulator system;
  FlowBalanceAccumulator flow;
  qint64 previous = kNoTime;
  while (!cancelled) {
    if (epanetCancelRequested(cancel)) {
      cancelled = true;
      break;
    }
    const int runCode = EN_runH(ph, &t);
    // A cancel during the solve drops this step before it is read.
    if (epanetCancelRequested(cancel)) {
      cancelled = true;
      break;
    }
    bool readable = true;
    status = toolkitStatus(project_, runCode, E::Stage::RunHydraulics, E::Operation::RunHydraulics, "EN_runH",
                           "EPANET hydraulic analysis returned a diagnostic");
    if (!status.success) {
      // Only the no-solution code lets the run continue: the step gets no record, yet EN_nextH
      // still advances past it. Any other failure ends the loop.
      const bool noSolution = status.backend_code == kNoHydraulicSolution;
      collectHydraulicFailure(project_, status, firstFailure, noSolution ? Severity::Error : Severity::Fatal,
                              t);
      if (!noSolution) {
        break;
      }
      readable = false;
    }
    if (t < 0) {
      collectHydraulicFailure(
          project_,
          solverFailure(E::Operation::RunHydraulics, "EPANET returned a negative elapsed simulation time"),
          firstFailure, Severity::Fatal, kNoTime);
      break;
    }
    // Time must grow strictly, or the loop might never end: after a step at 3600 s, another at
    // 3600 s stops the run. The first pass has no previous time and skips the test.
    if (previous >= 0 && t <= previous) {
      HydraulicSimulationStatus stalled =
          solverFailure(E::Operation::RunHydraulics, "EPANET hydraulic simulation time did not advance");
      stalled.details = {QStringLiteral("Previous simulation time: %1 s").arg(previous),
                         QStringLiteral("Current simulation time: %1 s").arg(static_cast<qint64>(t))};
      collectHydraulicFailure(project_, stalled, firstFailure, Severity::Fatal, kNoTime);
      break;
    }
    HydraulicSimulationResult record;
    record.next_event_type = HydraulicTimestepEventType::HydraulicStep;
    bool stored = false;
    if (readable) {
      record.time_s = static_cast<qint64>(t);
      const HydraulicSimulationStatus read = reader_.read(record);
      if (!read.success) {
        // A step that cannot be read is left out, and the run goes on to the next one.
        collectHydraulicFailure(project_, read, firstFailure, Severity::Error, t);
      } else {
        record.currency_iso4217 = network_.options_energy.currency_iso4217;
        // The record is moved from here, so later code reaches it through timeline.results.last().
        timeline.results.append(std::move(record));
        stored = true;
      }
    }
    if (epanetCancelRequested(cancel)) {
      cancelled = true;
      break;
    }
    status = toolkitStatus(project_, EN_nextH(ph, &tstep), E::Stage::RunHydraulics,
                           E::Operation::AdvanceHydraulics, "EN_nextH",
                           "EPANET hydraulic timestep advance returned a diagnostic");
    if (!status.success) {
      collectHydraulicFailure(project_, status, firstFailure, Severity::Fatal, t);
      break;
    }
    if (tstep < 0) {
      HydraulicSimulationStatus negative =
          solverFailure(E::Operation::AdvanceHydraulics, "EPANET returned a negative hydraulic timestep");
      negative.details.append(QStringLiteral("Hydraulic timestep: %1 s").arg(static_cast<qint64>(tstep)));
      collectHydraulicFailure(project_, negative, firstFailure, Severity::Fatal, t);
      break;
    }
    // Without a record for this step, last() would be an earlier step and would wrongly take this
    // step's duration and weight.
    if (stored) {
      HydraulicSimulationResult& last = timeline.results.last();
      correctNextEvent(last, static_cast<qint64>(tstep));
      if (tstep > 0) {
        // Pump energy is weighted in hours and the flow balance in seconds: a step of 1800 s
        // counts as 0.5 and 1800.
        accumulatePumpEnergy(network_, last, static_cast<double>(tstep) / 3600.0, pumps, system);
        accumulateFlowBalance(last, static_cast<double>(tstep), flow);
      } else if (network_.duration_s == 0) {
        // A run of zero duration has a single step of length 0, which would otherwise add nothing
        // to the totals; it gets a weight of 1. The closing zero step of a longer run is not
        // counted.
        accumulatePumpEnergy(network_, last, 1.0, pumps, system);
        accumulateFlowBalance(last, 1.0, flow);
      }
    }
    if (epanetCancelRequested(cancel)) {
      cancelled = true;
      break;
    }
    // A zero step is the toolkit's sign that the simulation has reached its end.
    if (tstep == 0) {
      break;
    }
    previous = static_cast<qint64>(t);
  }
  // Every way out of the loop passes here, so the opened hydraulics are closed once.
  collectHydraulicFailure(
      project_,
      toolkitStatus(project_, EN_closeH(ph), E::Stage::CloseHydraulics, E::Operation::CloseHydraulics,
                    "EN_closeH", "Failed to close EPANET hydraulics"),
      firstFailure, Severity::Error, t);
  // No summary is written for a cancelled run, and failures collected before the cancel remain
  // only as diagnostics.
  if (cancelled) {
    return makeEpanetSuccess();
  }
  // A run that failed part way still gets its summary, covering the steps that were stored.
  if (!timeline.results.isEmpty()) {
    writeEpanetRunSummary(network_, flow, pumps, system, timeline.results.last());
  }
  // Still a success when nothing was collected.
  return firstFailure;
}

}  // namespace velto::simulation
