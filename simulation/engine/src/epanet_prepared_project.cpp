/*
 * Takes a network from its source form to a built toolkit project in a fixed order: derive,
 * create, initialise, build. prepare derives network_ itself, while prepareDerived copies a
 * finished one. Both end in build, where each step needs the one before it and the first failure
 * ends the work.
 */
#include "epanet_prepared_project.h"

#include "epanet_network_advisories.h"
#include "epanet_network_builder.h"
#include "epanet_network_preparer.h"
#include "epanet_project_initializer.h"
#include "epanet_status_helpers.h"

namespace velto::simulation {

HydraulicSimulationStatus EpanetPreparedProject::prepare(const velto::model::NetworkHydraulic& source) {
  QList<HydraulicSimulationStatus> failures;
  HydraulicSimulationStatus status = prepareEpanetNetwork(source, network_, &failures);
  // appendDiagnostic needs no toolkit handle, so this can run before build has created one.
  for (const HydraulicSimulationStatus& failure : failures) {
    project_.appendDiagnostic(epanetDiagnosticFromStatus(failure));
  }
  for (const HydraulicSimulationDiagnostic& advisory : collectEpanetNetworkAdvisories(source)) {
    project_.appendDiagnostic(advisory);
  }
  if (!status.success) {
    return status;
  }
  return build();
}

HydraulicSimulationStatus EpanetPreparedProject::prepareDerived(
    const velto::model::NetworkHydraulic& derived) {
  network_ = derived;
  return build();
}

HydraulicSimulationStatus EpanetPreparedProject::build() {
  HydraulicSimulationStatus status = project_.create();
  if (!status.success) {
    return status;
  }
  status = initializeEpanetProject(project_, network_, collector_);
  if (!status.success) {
    return status;
  }
  EpanetNetworkBuilder builder(project_, indices_);
  return builder.build(network_);
}

}  // namespace velto::simulation
