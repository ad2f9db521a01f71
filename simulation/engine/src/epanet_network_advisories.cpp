/*
 * Compares each enabled tank's level limits and turns an unusable pair into a status, which is
 * then converted to a diagnostic of Warning severity. The network is only read and no toolkit
 * project is involved, so nothing here depends on a build or a run. The public function owns the
 * list and passes it by reference to the tank check, which appends to it.
 */
#include "epanet_network_advisories.h"
#include "epanet_diagnostic_helpers.h"
#include "epanet_status_helpers.h"

namespace velto::simulation {

using velto::model::HydraulicNodeTank;
using velto::model::NetworkHydraulic;

namespace {

void collectTankStorageRangeAdvisories(const NetworkHydraulic& network,
                                       QList<HydraulicSimulationDiagnostic>& advisories) {
  // A tank with both levels at 3 m is reported, since 3 > 3 is false; one with 1 m and 4 m is
  // skipped.
  for (const HydraulicNodeTank& tank : network.nodes_tanks) {
    // Written as the passing condition so that a level that is not a number is reported too.
    if (!tank.metadata.enabled || tank.water_level_maximum_m > tank.water_level_minimum_m) {
      continue;
    }
    HydraulicSimulationStatus status =
        makeEpanetStatus(HydraulicSimulationStatusEnums::Stage::BuildNetwork,
                         HydraulicSimulationStatusEnums::Operation::SetEntityMetadata,
                         HydraulicSimulationStatusEnums::EntityType::Tank, tank.id, tank.uuid,
                         QStringLiteral("Tank %1 has no usable storage range").arg(tank.id));
    // Each arg call fills the lowest marker still open, so the minimum has to be passed before the
    // maximum.
    status.details.append(
        QStringLiteral(
            "MinLevel (%1 m) is not below MaxLevel (%2 m), so the tank cannot rise or fall between them. "
            "It will behave as a fixed-head node for the whole run and any link that would need to fill "
            "or drain it stays closed. This is occasionally intentional, but usually means MaxLevel (or "
            "MinLevel) was never set to the tank's real operating range.")
            .arg(tank.water_level_minimum_m)
            .arg(tank.water_level_maximum_m));
    appendEpanetDiagnosticIfUnique(
        advisories, epanetDiagnosticFromStatus(status, HydraulicSimulationDiagnosticSeverity::Warning));
  }
}

}  // namespace

QList<HydraulicSimulationDiagnostic> collectEpanetNetworkAdvisories(const NetworkHydraulic& network) {
  QList<HydraulicSimulationDiagnostic> advisories;
  collectTankStorageRangeAdvisories(network, advisories);
  return advisories;
}

}  // namespace velto::simulation
