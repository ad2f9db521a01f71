#pragma once

// Every stored hydraulic step of one run with the phase's outcome. A plain value: the GUI keeps
// the one of the last run. The steps are kept compact (see result_step_list.h).

#include <velto/simulation/hydraulic_simulation_result.h>
#include <velto/simulation/hydraulic_simulation_status.h>
#include <velto/simulation/result_step_list.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto::simulation {

enum class HydraulicSimulationResultValidity : qint32 {
  Valid = 0,    // results and no blocking diagnostic
  Partial = 1,  // results, but a blocking diagnostic or a cancel
  Invalid = 2,  // no results
};

// "Valid", "Partial"; "Invalid" for every other value.
QString hydraulicSimulationResultValidityText(HydraulicSimulationResultValidity validity);

// Why a run ended before its duration. The toolkit halts a run for one reason only: a step it could
// not balance while the network's options say to stop then.
enum class HydraulicSimulationStopReason : qint32 {
  Unbalanced = 0,
};

// A run that ended before its duration: its steps reach time_s and no further.
struct HydraulicSimulationStop {
  qint64 time_s = 0;
  qint64 duration_s = 0;  // what the run was asked for
  HydraulicSimulationStopReason reason = HydraulicSimulationStopReason::Unbalanced;
};

// A time of a run as an input file writes it: hours and minutes, and the seconds when there are
// any ("24:00", "12:32:34").
QString hydraulicSimulationClockText(qint64 seconds);

template <>
struct ResultStepLayout<HydraulicSimulationResult> {
  static const ResultKindLayout<HydraulicSimulationResultNodeJunction>& junction();
  static const ResultKindLayout<HydraulicSimulationResultNodeReservoir>& reservoir();
  static const ResultKindLayout<HydraulicSimulationResultNodeTank>& tank();
  static const ResultKindLayout<HydraulicSimulationResultLinkPipe>& pipe();
  static const ResultKindLayout<HydraulicSimulationResultLinkPump>& pump();
  static const ResultKindLayout<HydraulicSimulationResultLinkValve>& valve();

  template <typename Visit>
  static void forEachKind(Visit&& visit) {
    visit(
        0, [](auto& r) -> auto& { return r.junctions; }, junction());
    visit(
        1, [](auto& r) -> auto& { return r.reservoirs; }, reservoir());
    visit(
        2, [](auto& r) -> auto& { return r.tanks; }, tank());
    visit(
        3, [](auto& r) -> auto& { return r.pipes; }, pipe());
    visit(
        4, [](auto& r) -> auto& { return r.pumps; }, pump());
    visit(
        5, [](auto& r) -> auto& { return r.valves; }, valve());
  }
};

using HydraulicSimulationResultSteps = ResultStepList<HydraulicSimulationResult>;

struct HydraulicSimulationResultTimeline {
  HydraulicSimulationStatus status;
  HydraulicSimulationResultValidity validity = HydraulicSimulationResultValidity::Invalid;
  QList<HydraulicSimulationDiagnostic> diagnostics;
  QDateTime start_time;                         // UTC start of the whole run
  HydraulicSimulationResultSteps results;       // strictly increasing time_s
  std::optional<HydraulicSimulationStop> stop;  // set when the run ended before its duration
};

}  // namespace velto::simulation
