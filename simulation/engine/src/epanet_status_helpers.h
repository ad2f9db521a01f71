#pragma once

// Building statuses and turning them into diagnostics. The engine never throws for a simulation
// problem: these are the only ways a step reports its outcome. Every builder writes the backend
// "EPANET".

#include <velto/simulation/hydraulic_simulation_status.h>

#include <QString>
#include <QUuid>

namespace velto::simulation {

class EpanetProject;

// Toolkit return codes: 1 to 99 are warnings; 100 and above, and every negative code (the code is
// compared as unsigned), are errors.
bool isEpanetWarningCode(int code);
bool isEpanetErrorCode(int code);

// A failure detected by the system itself (validation, refusals, impossible values): backend code
// 0, no backend operation or message, no details.
HydraulicSimulationStatus makeEpanetStatus(HydraulicSimulationStatusEnums::Stage stage,
                                           HydraulicSimulationStatusEnums::Operation operation,
                                           HydraulicSimulationStatusEnums::EntityType entityType,
                                           const QString& entityId, const QString& message);
HydraulicSimulationStatus makeEpanetStatus(HydraulicSimulationStatusEnums::Stage stage,
                                           HydraulicSimulationStatusEnums::Operation operation,
                                           HydraulicSimulationStatusEnums::EntityType entityType,
                                           const QString& entityId, const QUuid& entityUuid,
                                           const QString& message);

// A failed toolkit call: makeEpanetStatus plus the code, the toolkit call as the caller names it
// ("EN_setoption(EN_HEADLOSSFORM)") and the project's text for the code.
HydraulicSimulationStatus makeEpanetError(const EpanetProject& project, int code,
                                          HydraulicSimulationStatusEnums::Stage stage,
                                          HydraulicSimulationStatusEnums::Operation operation,
                                          const QString& backendOperation,
                                          HydraulicSimulationStatusEnums::EntityType entityType,
                                          const QString& entityId, const QString& message);
HydraulicSimulationStatus makeEpanetError(const EpanetProject& project, int code,
                                          HydraulicSimulationStatusEnums::Stage stage,
                                          HydraulicSimulationStatusEnums::Operation operation,
                                          const QString& backendOperation,
                                          HydraulicSimulationStatusEnums::EntityType entityType,
                                          const QString& entityId, const QUuid& entityUuid,
                                          const QString& message);

// The return-code rule of every checked toolkit call: 0 is success; a warning (1 to 99) is
// recorded on the project as a Warning diagnostic carrying the error fields and the caller goes on
// with a plain success; any other code gives the error status and leaves the project's
// diagnostics alone.
HydraulicSimulationStatus processEpanetReturnCode(const EpanetProject& project, int code,
                                                  HydraulicSimulationStatusEnums::Stage stage,
                                                  HydraulicSimulationStatusEnums::Operation operation,
                                                  const QString& backendOperation,
                                                  HydraulicSimulationStatusEnums::EntityType entityType,
                                                  const QString& entityId, const QUuid& entityUuid,
                                                  const QString& message);
HydraulicSimulationStatus processEpanetReturnCode(const EpanetProject& project, int code,
                                                  HydraulicSimulationStatusEnums::Stage stage,
                                                  HydraulicSimulationStatusEnums::Operation operation,
                                                  const QString& backendOperation,
                                                  HydraulicSimulationStatusEnums::EntityType entityType,
                                                  const QString& entityId, const QString& message);

// success true, backend "EPANET", everything else empty.
HydraulicSimulationStatus makeEpanetSuccess();

// Every field copied, the given severity in place of the success flag.
HydraulicSimulationDiagnostic epanetDiagnosticFromStatus(const HydraulicSimulationStatus& status,
                                                         HydraulicSimulationDiagnosticSeverity severity);
// Severity from the backend code: Warning for 1 to 99, Error for every other code (0 included).
HydraulicSimulationDiagnostic epanetDiagnosticFromStatus(const HydraulicSimulationStatus& status);

}  // namespace velto::simulation
