/*
 * Runs one water-quality analysis through the time loop it shares its phase description with. The
 * run method supplies two steps: one stores a record for a reported time, the other advances the
 * toolkit by EN_nextQ in a steady-state run or EN_stepQ otherwise. Both work on the time last
 * stored, which decides whether the final state still needs a record.
 */
#include "epanet_quality_solver.h"

#include "epanet_project.h"
#include "epanet_quality_result_reader.h"
#include "epanet_status_helpers.h"
#include "epanet_time_loop.h"

#include <velto_epanet.h>

#include <utility>

namespace velto::simulation {
namespace {

namespace E = HydraulicSimulationStatusEnums;
using Severity = HydraulicSimulationDiagnosticSeverity;

// Fixes the save flag, so that the function fits a hook that takes only the project; EN_SAVE has
// the toolkit save the quality results to its output file.
int initializeSavingQuality(EN_Project ph) {
  return EN_initQ(ph, EN_SAVE);
}

// Filled by position, so the entries must stay in the order of the struct's fields.
const EpanetTimeLoopPhase kQualityPhase{
    E::Stage::RunQuality,
    E::Stage::CloseQuality,
    E::EntityType::QualitySolver,
    EN_openQ,
    initializeSavingQuality,
    EN_runQ,
    EN_closeQ,
    {E::Operation::OpenQuality, "EN_openQ", "Failed to open EPANET water-quality analysis"},
    {E::Operation::InitializeQuality, "EN_initQ", "Failed to initialize EPANET water-quality analysis"},
    {E::Operation::RunQuality, "EN_runQ", "EPANET water-quality analysis returned a diagnostic"},
    {E::Operation::CloseQuality, "EN_closeQ", "Failed to close EPANET water-quality analysis"},
    "Failed to close EPANET water-quality analysis after initialization failure",
    "EPANET returned a negative water-quality simulation time",
    "EPANET water-quality simulation time did not advance",
    "EPANET returned a negative remaining water-quality simulation time",
    "Time left: %1 s",
    0,
    false,
};

}  // namespace

EpanetQualitySolver::EpanetQualitySolver(EpanetProject& project,
                                         const velto::model::NetworkHydraulic& network,
                                         const EpanetQualityResultReader& reader)
    : project_(project), network_(network), reader_(reader) {}

HydraulicSimulationStatus EpanetQualitySolver::run(WaterQualitySimulationResultTimeline& timeline,
                                                   const EpanetCancelCallback& cancel, bool& cancelled) {
  cancelled = false;
  // Cancelled before anything is opened: the timeline is left untouched and the call counts as a
  // success.
  if (epanetCancelRequested(cancel)) {
    cancelled = true;
    return makeEpanetSuccess();
  }
  EpanetTimeLoop loop(project_, kQualityPhase, [&timeline](const HydraulicSimulationDiagnostic& d) {
    timeline.diagnostics.append(d);
  });
  // Lies below any valid time, so even an end at 0 s would count as not yet stored.
  qint64 lastStored = -1;
  // Records of values only share the network's identity, made once for the analysis.
  const std::shared_ptr<const ResultIdentityTable> identity =
      reader_.content() == EpanetRecordContent::ValuesOnly ? epanetResultIdentity(network_) : nullptr;
  auto recordState = [&](qint64 time) {
    WaterQualitySimulationResult record;
    record.time_s = time;
    // Noted before the read, so a time whose read failed is not tried again at the end of the run.
    lastStored = time;
    const HydraulicSimulationStatus read = reader_.read(record);
    if (read.success) {
      record.status = makeEpanetSuccess();
      if (identity) {
        timeline.results.appendValues(std::move(record), identity);
      } else {
        timeline.results.append(std::move(record));
      }
    } else {
      loop.fail(read, Severity::Error, time);
    }
  };
  EpanetTimeLoopSteps steps;
  steps.store = [&](long t, bool /*readable*/) { recordState(static_cast<qint64>(t)); };
  EN_Project ph = project_.handle();
  if (network_.duration_s == 0) {
    // A steady-state analysis ends after its one period.
    steps.advanceCall = {E::Operation::StepQuality, "EN_nextQ",
                         "Failed to finalize steady-state EPANET water-quality analysis"};
    // Reports nothing left, whatever EN_nextQ returns as its step, so the single period is also
    // the last.
    steps.advance = [ph](long& left) {
      long unused = 0;
      left = 0;
      return EN_nextQ(ph, &unused);
    };
  } else {
    steps.advanceCall = {E::Operation::StepQuality, "EN_stepQ",
                         "Failed to advance EPANET water-quality timestep"};
    // Hydraulics halted before the duration end the analysis where they end.
    const qint64 end = project_.hydraulicsHaltedAt().value_or(static_cast<qint64>(network_.duration_s));
    steps.advance = [&, ph, end](long& left) {
      const int code = EN_stepQ(ph, &left);
      // The last advance ends at the end of the run, whose state no later EN_runQ reports.
      if (code == 0 && left == 0 && end > lastStored)
        recordState(end);
      return code;
    };
  }
  steps.advanced = [](long) {};
  const HydraulicSimulationStatus firstFailure = loop.run(steps, cancel, cancelled);
  // Cancelling is not a failure: the records stored so far stay, and only the cancelled flag tells
  // the run was cut short.
  timeline.status = cancelled ? makeEpanetSuccess() : firstFailure;
  return timeline.status;
}

}  // namespace velto::simulation
