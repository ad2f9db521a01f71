#pragma once

// The results of one multi-species run: per completed step the concentration of each reported
// species at every node and link, and each species' mass-balance ratio on the last step.

#include <velto/simulation/hydraulic_simulation_status.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <QtGlobal>

namespace velto::simulation {

enum class MultiSpeciesSimulationResultValidity : qint32 {
  None = 0,       // cancelled before the first step result, or not run
  Complete = 1,   // every step ran (also when only closing failed afterwards)
  Partial = 2,    // stopped early after at least one step result
  NoResults = 3,  // failed without any step result
};

// Milligrams or millimoles per litre for bulk species, per square metre for wall species.
struct MultiSpeciesResultValue {
  QUuid species_uuid;
  double value = 0.0;
};

struct MultiSpeciesMassBalanceRatio {
  QUuid species_uuid;
  double ratio = 0.0;
};

// One entity's values, in the engine's species order (wall species on pipes only).
struct MultiSpeciesSimulationResultEntry {
  QString id;
  QUuid uuid;
  QList<MultiSpeciesResultValue> values;
};

using MultiSpeciesSimulationResultNodeJunction = MultiSpeciesSimulationResultEntry;
using MultiSpeciesSimulationResultNodeReservoir = MultiSpeciesSimulationResultEntry;
using MultiSpeciesSimulationResultNodeTank = MultiSpeciesSimulationResultEntry;
using MultiSpeciesSimulationResultLinkPipe = MultiSpeciesSimulationResultEntry;
using MultiSpeciesSimulationResultLinkPump = MultiSpeciesSimulationResultEntry;
using MultiSpeciesSimulationResultLinkValve = MultiSpeciesSimulationResultEntry;

struct MultiSpeciesSimulationResult {
  double time_s = 0.0;
  HydraulicSimulationStatus status;
  QList<MultiSpeciesSimulationResultNodeJunction> junctions;
  QList<MultiSpeciesSimulationResultNodeReservoir> reservoirs;
  QList<MultiSpeciesSimulationResultNodeTank> tanks;
  QList<MultiSpeciesSimulationResultLinkPipe> pipes;
  QList<MultiSpeciesSimulationResultLinkPump> pumps;
  QList<MultiSpeciesSimulationResultLinkValve> valves;
  QList<MultiSpeciesMassBalanceRatio> mass_balance;  // last step only
};

struct MultiSpeciesSimulationResultTimeline {
  HydraulicSimulationStatus status;
  MultiSpeciesSimulationResultValidity validity = MultiSpeciesSimulationResultValidity::None;
  QList<HydraulicSimulationDiagnostic> diagnostics;
  QDateTime start_time;
  QList<MultiSpeciesSimulationResult> results;
};

}  // namespace velto::simulation
