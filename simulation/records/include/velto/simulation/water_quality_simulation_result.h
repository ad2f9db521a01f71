#pragma once

// The water quality of every node and link after one water-quality step. Only the field of the
// run's analysis type is filled; the other two stay 0.

#include <velto/simulation/hydraulic_simulation_status.h>

#include <QList>
#include <QString>
#include <QUuid>
#include <QtGlobal>

namespace velto::simulation {

struct WaterQualitySimulationResultNode {
  QString id;
  QUuid uuid;
  double chemical_concentration_mg_per_l = 0.0;
  double water_age_h = 0.0;
  double source_trace_percent = 0.0;         // share of the water that comes from the trace node
  double source_mass_flow_mg_per_min = 0.0;  // read only for nodes with a quality source
};

struct WaterQualitySimulationResultLink {
  QString id;
  QUuid uuid;
  double chemical_concentration_mg_per_l = 0.0;
  double water_age_h = 0.0;
  double source_trace_percent = 0.0;
};

// The three node kinds and the three link kinds share their fields.
using WaterQualitySimulationResultNodeJunction = WaterQualitySimulationResultNode;
using WaterQualitySimulationResultNodeReservoir = WaterQualitySimulationResultNode;
using WaterQualitySimulationResultNodeTank = WaterQualitySimulationResultNode;
using WaterQualitySimulationResultLinkPipe = WaterQualitySimulationResultLink;
using WaterQualitySimulationResultLinkPump = WaterQualitySimulationResultLink;
using WaterQualitySimulationResultLinkValve = WaterQualitySimulationResultLink;

struct WaterQualitySimulationResult {
  qint64 time_s = 0;
  HydraulicSimulationStatus status;
  QList<WaterQualitySimulationResultNodeJunction> junctions;
  QList<WaterQualitySimulationResultNodeReservoir> reservoirs;
  QList<WaterQualitySimulationResultNodeTank> tanks;
  QList<WaterQualitySimulationResultLinkPipe> pipes;
  QList<WaterQualitySimulationResultLinkPump> pumps;
  QList<WaterQualitySimulationResultLinkValve> valves;
  double mass_balance_ratio = 0.0;  // cumulative, at this step
};

}  // namespace velto::simulation
