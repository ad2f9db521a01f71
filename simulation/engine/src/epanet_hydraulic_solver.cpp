/*
 * Drives the toolkit's hydraulic time loop, either just to solve or to fill a result timeline.
 * Both ways go through runSteps, which sets up the report, runs EpanetTimeLoop and detects a run
 * that the toolkit halted early. While filling a timeline, store reads a step and holds it back;
 * advanced then supplies its real length for the event fields and the accounting. The summary goes
 * into the last held record before it is appended.
 */
#include "epanet_hydraulic_solver.h"

#include "checked_list_detach.h"
#include "epanet_hydraulic_accounting.h"
#include "epanet_project.h"
#include "epanet_report_configurator.h"
#include "epanet_result_reader.h"
#include "epanet_status_helpers.h"
#include "epanet_time_loop.h"

#include <velto_epanet.h>

#include <optional>
#include <utility>
#include <vector>

namespace velto::simulation {
namespace {

namespace E = HydraulicSimulationStatusEnums;
using Severity = HydraulicSimulationDiagnosticSeverity;

int initializeSavingHydraulics(EN_Project ph) {
  // The loop's table takes a function of the project alone, so the flag is bound here. It makes
  // the toolkit save the hydraulics and reset the link flows.
  return EN_initH(ph, EN_SAVE_AND_INIT);
}

// The entries are positional and must follow the field order of EpanetTimeLoopPhase.
const EpanetTimeLoopPhase kHydraulicPhase{
    E::Stage::RunHydraulics,
    E::Stage::CloseHydraulics,
    E::EntityType::HydraulicSolver,
    EN_openH,
    initializeSavingHydraulics,
    EN_runH,
    EN_closeH,
    {E::Operation::OpenHydraulics, "EN_openH", "Failed to open EPANET hydraulics"},
    {E::Operation::InitializeHydraulics, "EN_initH", "Failed to initialize EPANET hydraulics"},
    {E::Operation::RunHydraulics, "EN_runH", "EPANET hydraulic analysis returned a diagnostic"},
    {E::Operation::CloseHydraulics, "EN_closeH", "Failed to close EPANET hydraulics"},
    "Failed to close EPANET hydraulics after initialization failure",
    "EPANET returned a negative elapsed simulation time",
    "EPANET hydraulic simulation time did not advance",
    "EPANET returned a negative hydraulic timestep",
    "Hydraulic timestep: %1 s",
    // The toolkit found no solution of the hydraulic equations for this step; the run goes on.
    110,
    true,
};

// The six next-event fields of a stored step, replaced when the toolkit's actual step differs from
// the reader's forecast.
void correctNextEvent(HydraulicSimulationResult& stored, qint64 tstep) {
  // An equal length confirms the forecast, so its tank or control stays. If a tank event was
  // forecast after 1800 s but the step took 3600 s, that tank did not end the step, and the record
  // becomes a plain hydraulic step of 3600 s.
  if (stored.next_event_duration_s != tstep) {
    stored.next_event_type = HydraulicTimestepEventType::HydraulicStep;
    stored.next_event_tank_id.clear();
    stored.next_event_control_id.clear();
    stored.next_event_tank_uuid = QUuid();
    stored.next_event_control_uuid = QUuid();
    stored.next_event_duration_s = tstep;
  }
}

// What the diagnostics say of a halted run: the sentence the window shows for it.
HydraulicSimulationDiagnostic stopDiagnostic(const HydraulicSimulationStop& stop) {
  const HydraulicSimulationStatus status = makeEpanetStatus(
      E::Stage::RunHydraulics, E::Operation::RunHydraulics, E::EntityType::HydraulicSolver, QString(),
      QStringLiteral("Stopped at %1 of %2: the system was unbalanced, and the network's options stop an "
                     "unbalanced run.")
          .arg(hydraulicSimulationClockText(stop.time_s), hydraulicSimulationClockText(stop.duration_s)));
  // A Warning, since the steps up to the stop remain usable results.
  return epanetDiagnosticFromStatus(status, Severity::Warning);
}

}  // namespace

// Keeps a pointer to the reader, which must therefore outlive the solver.
EpanetHydraulicSolver::EpanetHydraulicSolver(EpanetProject& project,
                                             const velto::model::NetworkHydraulic& network,
                                             const EpanetResultReader& reader)
    : project_(project), network_(network), reader_(&reader) {}

// For solve alone: run goes through reader_, which this constructor does not set.
EpanetHydraulicSolver::EpanetHydraulicSolver(EpanetProject& project,
                                             const velto::model::NetworkHydraulic& network)
    : project_(project), network_(network) {}

HydraulicSimulationStatus EpanetHydraulicSolver::runSteps(
    const std::function<void(EpanetTimeLoop&, long, bool)>& store, const std::function<void(long)>& advanced,
    const EpanetCancelCallback& cancel, bool& cancelled) {
  // A cancelled run returns success, so callers must look at cancelled before they trust the
  // status.
  cancelled = false;
  if (epanetCancelRequested(cancel)) {
    cancelled = true;
    return makeEpanetSuccess();
  }
  HydraulicSimulationStatus status = configureEpanetReport(project_, network_);
  if (!status.success) {
    return status;
  }
  if (epanetCancelRequested(cancel)) {
    cancelled = true;
    return makeEpanetSuccess();
  }
  EpanetTimeLoop loop(project_, kHydraulicPhase,
                      [this](const HydraulicSimulationDiagnostic& d) { project_.appendDiagnostic(d); });
  EpanetTimeLoopSteps steps;
  // The toolkit ends a halted run as it ends a whole one, with a last step of none: only the time
  // that step comes at tells them apart.
  long lastTime = 0;
  bool halted = false;
  steps.store = [&](long t, bool readable) {
    // Noted for unreadable steps too, because the halt test below needs the time of the last step
    // in any case.
    lastTime = t;
    store(loop, t, readable);
  };
  steps.advanceCall = {E::Operation::AdvanceHydraulics, "EN_nextH",
                       "EPANET hydraulic timestep advance returned a diagnostic"};
  EN_Project ph = project_.handle();
  steps.advance = [ph](long& tstep) { return EN_nextH(ph, &tstep); };
  steps.advanced = [&](long tstep) {
    advanced(tstep);
    // With a duration of 86400 s, a step of 0 at 7200 s is a halt, while at 86400 s it is the
    // normal end. The sign is tested before the cast, which would turn a negative time into a huge
    // one. A steady-state run has duration 0 and is never halted.
    halted = tstep == 0 && lastTime >= 0 && static_cast<quint64>(lastTime) < network_.duration_s;
  };
  stop_.reset();
  const HydraulicSimulationStatus firstFailure = loop.run(steps, cancel, cancelled);
  // A cancelled run is not reported as stopped by the network's options.
  if (halted && !cancelled) {
    stop_ = HydraulicSimulationStop{static_cast<qint64>(lastTime), static_cast<qint64>(network_.duration_s),
                                    HydraulicSimulationStopReason::Unbalanced};
    project_.appendDiagnostic(stopDiagnostic(*stop_));
  }
  // Called for whole runs as well, with nullopt, so that no halt time of an earlier run is left
  // standing.
  project_.setHydraulicsHaltedAt(stop_ ? std::optional<qint64>(stop_->time_s) : std::nullopt);
  return cancelled ? makeEpanetSuccess() : firstFailure;
}

HydraulicSimulationStatus EpanetHydraulicSolver::solve(const EpanetCancelCallback& cancel, bool& cancelled) {
  // Nothing is read or stored, but the loop's diagnostics and the halt detection work as in run.
  return runSteps([](EpanetTimeLoop&, long, bool) {}, [](long) {}, cancel, cancelled);
}

HydraulicSimulationStatus EpanetHydraulicSolver::run(HydraulicSimulationResultTimeline& timeline,
                                                     const EpanetCancelCallback& cancel, bool& cancelled) {
  // One accumulator per pump, in network order, as accumulatePumpEnergy matches them by position.
  QList<PumpEnergyAccumulator> pumps = checkedListOfSize<PumpEnergyAccumulator>(network_.links_pumps.size());
  SystemEnergyAccumulator system;
  FlowBalanceAccumulator flow;
  // The pipes' unit head loss and friction factor follow from their length and diameter: the
  // timeline recomputes them instead of keeping them.
  std::vector<double> pipeConstants;
  pipeConstants.reserve(static_cast<std::size_t>(network_.links_pipes.size()) * 2);
  for (const auto& pipe : network_.links_pipes) {
    // Two values per pipe, length then diameter, in network order. A measured length takes
    // precedence over the calculated one.
    pipeConstants.push_back(pipe.length_measured_m.value_or(pipe.length_calculated_m));
    pipeConstants.push_back(pipe.diameter_mm);
  }
  timeline.results.setConstants(ResultEntityKind::Pipe, std::move(pipeConstants));
  // Records of values only share the network's identity, made once for the run.
  const std::shared_ptr<const ResultIdentityTable> identity =
      reader_->content() == EpanetRecordContent::ValuesOnly ? epanetResultIdentity(network_) : nullptr;
  const auto keep = [&](HydraulicSimulationResult&& record) {
    if (identity) {
      timeline.results.appendValues(std::move(record), identity);
    } else {
      timeline.results.append(std::move(record));
    }
  };
  bool stored = false;
  // The last stored step stays a whole record until the next one is stored: the toolkit's actual
  // step and the run summary are written into it first.
  std::optional<HydraulicSimulationResult> last;
  const auto store = [&](EpanetTimeLoop& loop, long t, bool readable) {
    // Cleared first, so that an unreadable or failed step leaves it false. Otherwise advanced
    // would credit that step's length to the previous record, which is still in last.
    stored = false;
    if (!readable) {
      return;
    }
    HydraulicSimulationResult record;
    record.next_event_type = HydraulicTimestepEventType::HydraulicStep;
    record.time_s = static_cast<qint64>(t);
    const HydraulicSimulationStatus read = reader_->read(record);
    if (!read.success) {
      loop.fail(read, Severity::Error, t);
      return;
    }
    record.currency_iso4217 = network_.options_energy.currency_iso4217;
    // The previous record already has its real step length by now, so it can go to the timeline.
    if (last) {
      keep(*std::move(last));
    }
    last = std::move(record);
    stored = true;
  };
  const auto advanced = [&](long tstep) {
    if (!stored) {
      return;
    }
    correctNextEvent(*last, static_cast<qint64>(tstep));
    // A step of 3600 s counts as 1 hour of pump energy and as weight 3600 in the flow balance. The
    // closing step of 0 adds nothing, except in a steady-state run, where the single step counts
    // as one hour with weight 1.
    if (tstep > 0) {
      accumulatePumpEnergy(network_, *last, static_cast<double>(tstep) / 3600.0, pumps, system);
      accumulateFlowBalance(*last, static_cast<double>(tstep), flow);
    } else if (network_.duration_s == 0) {
      accumulatePumpEnergy(network_, *last, 1.0, pumps, system);
      accumulateFlowBalance(*last, 1.0, flow);
    }
  };
  const HydraulicSimulationStatus firstFailure = runSteps(store, advanced, cancel, cancelled);
  timeline.stop = stop_;
  if (last) {
    // A cancelled run keeps its last record but gets no summary, since its sums cover just part of
    // the duration.
    if (!cancelled) {
      writeEpanetRunSummary(network_, flow, pumps, system, *last);
    }
    keep(*std::move(last));
  }
  return firstFailure;
}

}  // namespace velto::simulation
