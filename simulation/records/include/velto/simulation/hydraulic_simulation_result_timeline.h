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

namespace velto::simulation {

enum class HydraulicSimulationResultValidity : qint32 {
  Valid = 0,    // results and no blocking diagnostic
  Partial = 1,  // results, but a blocking diagnostic or a cancel
  Invalid = 2,  // no results
};

// "Valid", "Partial"; "Invalid" for every other value.
QString hydraulicSimulationResultValidityText(HydraulicSimulationResultValidity validity);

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
  QDateTime start_time;                    // UTC start of the whole run
  HydraulicSimulationResultSteps results;  // strictly increasing time_s
};

}  // namespace velto::simulation
