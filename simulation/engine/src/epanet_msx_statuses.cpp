/*
 * Builds the status values of a multi-species run and records its failures on the timeline. The
 * failure builders are layered: msxErrorStatus starts from msxAdapterErrorStatus, which starts
 * from makeEpanetStatus, and each adds its own fields on top. appendMsxFailure collects a failure
 * and lets the run go on, while failTimeline makes a status the outcome of the whole run.
 */
#include "epanet_msx_statuses.h"

#include "epanet_status_helpers.h"

#include <velto_epanet_legacy.h>
#include <velto_epanetmsx.h>

#include <array>

namespace velto::simulation {
namespace {

const QString& msxBackendName() {
  static const QString name = QStringLiteral("EPANET-MSX");
  return name;
}

}  // namespace

HydraulicSimulationStatus msxSuccessStatus() {
  HydraulicSimulationStatus status;
  status.success = true;
  status.backend = msxBackendName();
  return status;
}

HydraulicSimulationStatus msxAdapterErrorStatus(HydraulicSimulationStatusEnums::Stage stage,
                                                HydraulicSimulationStatusEnums::Operation operation,
                                                HydraulicSimulationStatusEnums::EntityType entityType,
                                                const QString& entityId, const QUuid& entityUuid,
                                                const QString& message) {
  HydraulicSimulationStatus status =
      makeEpanetStatus(stage, operation, entityType, entityId, entityUuid, message);
  // Set after the call, so that it replaces whatever backend makeEpanetStatus filled in.
  status.backend = msxBackendName();
  return status;
}

HydraulicSimulationStatus msxErrorStatus(int code, HydraulicSimulationStatusEnums::Stage stage,
                                         HydraulicSimulationStatusEnums::Operation operation,
                                         const QString& backendOperation,
                                         HydraulicSimulationStatusEnums::EntityType entityType,
                                         const QString& entityId, const QUuid& entityUuid,
                                         const QString& message, bool fromEpanet) {
  HydraulicSimulationStatus status =
      msxAdapterErrorStatus(stage, operation, entityType, entityId, entityUuid, message);
  status.backend_code = code;
  status.backend_operation = backendOperation;
  // 255 characters asked for, room for the terminating zero and one spare byte.
  std::array<char, 257> buffer{};
  // The toolkit and the MSX library number their errors separately, so a code has to be looked up
  // in the library that returned it.
  if (fromEpanet) {
    ENgeterror(code, buffer.data(), 255);
  } else {
    MSXgeterror(code, buffer.data(), 255);
  }
  // fromUtf8 reads up to the first zero, and this one bounds it whatever the library wrote. If
  // nothing was written, the zeroed buffer gives an empty text.
  buffer.back() = '\0';
  status.backend_message = QString::fromUtf8(buffer.data());
  return status;
}

void appendMsxFailure(MultiSpeciesSimulationResultTimeline& timeline, const HydraulicSimulationStatus& status,
                      HydraulicSimulationStatus& firstFailure,
                      HydraulicSimulationDiagnosticSeverity severity) {
  if (status.success) {
    return;
  }
  timeline.diagnostics.append(epanetDiagnosticFromStatus(status, severity));
  // Later failures still add their diagnostics above but do not displace the first.
  if (firstFailure.success) {
    firstFailure = status;
  }
}

void failTimeline(MultiSpeciesSimulationResultTimeline& timeline, const HydraulicSimulationStatus& status) {
  timeline.status = status;
  timeline.validity = MultiSpeciesSimulationResultValidity::NoResults;
  timeline.diagnostics.append(
      epanetDiagnosticFromStatus(status, HydraulicSimulationDiagnosticSeverity::Fatal));
}

}  // namespace velto::simulation
