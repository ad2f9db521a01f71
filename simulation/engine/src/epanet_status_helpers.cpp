/*
 * Builds the statuses that report how a step went and turns them into diagnostics. The overloads
 * without a UUID pass a null one to the fuller overload, so each kind of status is assembled in
 * one place. makeEpanetError builds on makeEpanetStatus, and processEpanetReturnCode uses
 * makeEpanetError and decides from the code whether the caller sees success or the error. No state
 * is kept here; the lasting effect is a warning appended to the project passed in.
 */
#include "epanet_status_helpers.h"
#include "epanet_project.h"

namespace velto::simulation {

namespace {
const QString kBackend = QStringLiteral("EPANET");
}  // namespace

// The cast keeps negative codes out of the range: with a 32-bit int, -1 becomes 4294967295, far
// above 99. Code 0 is no warning either.
bool isEpanetWarningCode(int code) {
  const auto value = static_cast<unsigned int>(code);
  return value >= 1U && value <= 99U;
}

// Together with isEpanetWarningCode this covers each code except 0 exactly once: 99 is a warning,
// 100 an error, and -1 wraps to a large value and is an error.
bool isEpanetErrorCode(int code) {
  return static_cast<unsigned int>(code) >= 100U;
}

HydraulicSimulationStatus makeEpanetStatus(HydraulicSimulationStatusEnums::Stage stage,
                                           HydraulicSimulationStatusEnums::Operation operation,
                                           HydraulicSimulationStatusEnums::EntityType entityType,
                                           const QString& entityId, const QString& message) {
  return makeEpanetStatus(stage, operation, entityType, entityId, QUuid(), message);
}

HydraulicSimulationStatus makeEpanetStatus(HydraulicSimulationStatusEnums::Stage stage,
                                           HydraulicSimulationStatusEnums::Operation operation,
                                           HydraulicSimulationStatusEnums::EntityType entityType,
                                           const QString& entityId, const QUuid& entityUuid,
                                           const QString& message) {
  HydraulicSimulationStatus status;
  // A fresh status counts as success, so the failure has to be set here. Fields not assigned
  // below, such as backend_code and details, keep their defaults.
  status.success = false;
  status.stage = stage;
  status.operation = operation;
  status.entity_type = entityType;
  status.entity_id = entityId;
  status.entity_uuid = entityUuid;
  status.message = message;
  status.backend = kBackend;
  return status;
}

HydraulicSimulationStatus makeEpanetError(const EpanetProject& project, int code,
                                          HydraulicSimulationStatusEnums::Stage stage,
                                          HydraulicSimulationStatusEnums::Operation operation,
                                          const QString& backendOperation,
                                          HydraulicSimulationStatusEnums::EntityType entityType,
                                          const QString& entityId, const QString& message) {
  return makeEpanetError(project, code, stage, operation, backendOperation, entityType, entityId, QUuid(),
                         message);
}

HydraulicSimulationStatus makeEpanetError(const EpanetProject& project, int code,
                                          HydraulicSimulationStatusEnums::Stage stage,
                                          HydraulicSimulationStatusEnums::Operation operation,
                                          const QString& backendOperation,
                                          HydraulicSimulationStatusEnums::EntityType entityType,
                                          const QString& entityId, const QUuid& entityUuid,
                                          const QString& message) {
  HydraulicSimulationStatus status =
      makeEpanetStatus(stage, operation, entityType, entityId, entityUuid, message);
  status.backend_code = code;
  status.backend_operation = backendOperation;
  status.backend_message = project.errorMessage(code);
  return status;
}

HydraulicSimulationStatus processEpanetReturnCode(const EpanetProject& project, int code,
                                                  HydraulicSimulationStatusEnums::Stage stage,
                                                  HydraulicSimulationStatusEnums::Operation operation,
                                                  const QString& backendOperation,
                                                  HydraulicSimulationStatusEnums::EntityType entityType,
                                                  const QString& entityId, const QUuid& entityUuid,
                                                  const QString& message) {
  if (code == 0) {
    return makeEpanetSuccess();
  }
  // Built ahead of the warning test because both outcomes need it: as the source of the diagnostic
  // for a warning, and as the return value for an error.
  HydraulicSimulationStatus error = makeEpanetError(project, code, stage, operation, backendOperation,
                                                    entityType, entityId, entityUuid, message);
  if (isEpanetWarningCode(code)) {
    // appendDiagnostic can be called through a const reference, so the project gains a diagnostic
    // here although the parameter is const. With code 6 the caller gets success and the project
    // one Warning; with code 110 the error is returned and nothing is appended.
    project.appendDiagnostic(
        epanetDiagnosticFromStatus(error, HydraulicSimulationDiagnosticSeverity::Warning));
    return makeEpanetSuccess();
  }
  return error;
}

HydraulicSimulationStatus processEpanetReturnCode(const EpanetProject& project, int code,
                                                  HydraulicSimulationStatusEnums::Stage stage,
                                                  HydraulicSimulationStatusEnums::Operation operation,
                                                  const QString& backendOperation,
                                                  HydraulicSimulationStatusEnums::EntityType entityType,
                                                  const QString& entityId, const QString& message) {
  return processEpanetReturnCode(project, code, stage, operation, backendOperation, entityType, entityId,
                                 QUuid(), message);
}

HydraulicSimulationStatus makeEpanetSuccess() {
  // Relies on a default-constructed status having success true; changing that default would turn
  // good calls into failures.
  HydraulicSimulationStatus status;
  status.backend = kBackend;
  return status;
}

HydraulicSimulationDiagnostic epanetDiagnosticFromStatus(const HydraulicSimulationStatus& status,
                                                         HydraulicSimulationDiagnosticSeverity severity) {
  // The copy is field by field, so a field added to the status reaches diagnostics only if a line
  // is added here too. A success status would be converted just the same, so callers must filter
  // it out first, as EpanetTimeLoop::fail does.
  HydraulicSimulationDiagnostic diagnostic;
  diagnostic.severity = severity;
  diagnostic.stage = status.stage;
  diagnostic.operation = status.operation;
  diagnostic.property = status.property;
  diagnostic.entity_type = status.entity_type;
  diagnostic.entity_id = status.entity_id;
  diagnostic.entity_uuid = status.entity_uuid;
  diagnostic.entity_index = status.entity_index;
  diagnostic.message = status.message;
  diagnostic.details = status.details;
  diagnostic.backend = status.backend;
  diagnostic.backend_code = status.backend_code;
  diagnostic.backend_operation = status.backend_operation;
  diagnostic.backend_message = status.backend_message;
  return diagnostic;
}

HydraulicSimulationDiagnostic epanetDiagnosticFromStatus(const HydraulicSimulationStatus& status) {
  // A failure the engine found itself has code 0 and so becomes an Error. Callers that need
  // another severity, such as Fatal, use the two-argument overload.
  const auto severity = isEpanetWarningCode(status.backend_code)
                            ? HydraulicSimulationDiagnosticSeverity::Warning
                            : HydraulicSimulationDiagnosticSeverity::Error;
  return epanetDiagnosticFromStatus(status, severity);
}

}  // namespace velto::simulation
