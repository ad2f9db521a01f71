#pragma once

// The statuses of a multi-species run, all under the backend "EPANET-MSX", and how its failures
// are recorded on the run's timeline.

#include <velto/simulation/hydraulic_simulation_status.h>
#include <velto/simulation/msx_simulation_result.h>

#include <QString>
#include <QUuid>

namespace velto::simulation {

// Success, every other field empty, backend "EPANET-MSX".
HydraulicSimulationStatus msxSuccessStatus();

// A failure the run detects itself: makeEpanetStatus under the backend "EPANET-MSX".
HydraulicSimulationStatus msxAdapterErrorStatus(HydraulicSimulationStatusEnums::Stage stage,
                                                HydraulicSimulationStatusEnums::Operation operation,
                                                HydraulicSimulationStatusEnums::EntityType entityType,
                                                const QString& entityId, const QUuid& entityUuid,
                                                const QString& message);

// A failed library call: the code, the call's name and the library's text for the code (at most
// 255 characters), from the toolkit's ENgeterror when fromEpanet, else from MSXgeterror.
HydraulicSimulationStatus msxErrorStatus(int code, HydraulicSimulationStatusEnums::Stage stage,
                                         HydraulicSimulationStatusEnums::Operation operation,
                                         const QString& backendOperation,
                                         HydraulicSimulationStatusEnums::EntityType entityType,
                                         const QString& entityId, const QUuid& entityUuid,
                                         const QString& message, bool fromEpanet);

// A failure adds its diagnostic to the timeline and becomes `firstFailure` while that is still a
// success; a success changes nothing.
void appendMsxFailure(MultiSpeciesSimulationResultTimeline& timeline, const HydraulicSimulationStatus& status,
                      HydraulicSimulationStatus& firstFailure,
                      HydraulicSimulationDiagnosticSeverity severity);

// The failure decides the run: the timeline's status, NoResults, and a Fatal diagnostic. The
// results are left as they are.
void failTimeline(MultiSpeciesSimulationResultTimeline& timeline, const HydraulicSimulationStatus& status);

}  // namespace velto::simulation
