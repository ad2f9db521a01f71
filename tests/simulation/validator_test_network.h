#pragma once

// A small network that passes every validator rule, stable UUIDs by name, and a readable form of
// a status for comparisons.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_status.h>
#include "epanet_network_validator_support.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <string>

namespace velto::simulation::test {

// The same name always gives the same UUID.
QUuid uuidOf(const char* name);
// Its text form without braces, as validator texts write it.
QString uuidTextOf(const char* name);

// Reservoir R1, junctions J1 to J6, tank T1; pipes P1 (R1-J1), P2 (J1-J2), P3 (J2-T1); pump PU1
// (J2-J3, curve based); valves V1 PRV (J3-J4), V2 GPV (J4-J5), V3 PCV (J5-J6); pattern PAT1; one
// curve of each kind (CT1, CH1, CE1, CV1, CC1, CG1); control C1 (tank level), rule RL1; map
// label L1 anchored at J1 and a backdrop. The network is named "net".
velto::model::NetworkHydraulic validNetwork();

// The expected form of a failure.
struct ExpectedFailure {
  HydraulicSimulationStatusEnums::Stage stage;
  HydraulicSimulationStatusEnums::Operation operation;
  HydraulicSimulationStatusEnums::EntityType entity_type;
  QString entity_id;
  QUuid entity_uuid;
  QString message;
  QStringList details;
};

// One line naming every field a validator fills, for exact comparisons with a readable diff.
std::string describe(const HydraulicSimulationStatus& status);
std::string describe(const ExpectedFailure& expected);
std::string describe(const QList<HydraulicSimulationStatus>& statuses);
std::string describe(const QList<ExpectedFailure>& expected);

// The numeric failure of an entity: "<id> contains an invalid numeric value" with "<path>: <reason>".
ExpectedFailure numericFailure(HydraulicSimulationStatusEnums::EntityType type,
                               HydraulicSimulationStatusEnums::Operation operation, const QString& id,
                               const QUuid& uuid, const QString& fieldPath, const QString& reason);

}  // namespace velto::simulation::test
